#include "render/world/render.h"
#include "terrain_fx/particles/part.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/text/config.h"
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/world/gsys_draw.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/sky/sky.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <algorithm>
#include <cstdlib>

ViewRecord render_MainView;

namespace {

float g_lodScale = 1.0f;
RenderListEntry g_objects[RENDER_MAX_OBJECTS];
RenderListEntry g_persons[RENDER_MAX_PERSONS];
RenderListEntry g_buildings[RENDER_MAX_BUILDINGS];
int32_t g_objectCount = 0, g_personCount = 0, g_buildingCount = 0;
ViewRecord* g_view = nullptr;

void toFloats(float out[3], uint32_t rgb)
{
    out[0] = static_cast<float>((rgb >> 16) & 255) / 255.0f;
    out[1] = static_cast<float>((rgb >> 8) & 255) / 255.0f;
    out[2] = static_cast<float>(rgb & 255) / 255.0f;
}

void applyLights(bool sunOn, float sunScale, uint32_t sky, uint32_t ground)
{
    SceneLights l{};
    l.sunOn = sunOn;
    toFloats(l.sun, sky_GetSunColor());
    for (float& c : l.sun)
        c *= sunScale;
    toFloats(l.sky, sky);
    toFloats(l.ground, ground);
    if (worldgfx_NightFlag())
        for (int i = 0; i < 3; ++i) {
            l.sky[i] = l.sky[i] * 0.25f + 0.1f;
            l.ground[i] = l.ground[i] * 0.25f + 0.1f;
        }
    l.hemisphere = 1.0f;
    gsys_SetLights(&l);
}

// The range test of the collectors: both horizontal distances within range + radius.
bool inRange(const ViewRecord* view, const GameVector& p, Fixed16 radius)
{
    const int64_t range = static_cast<int64_t>(sky_FogDistance) + radius;
    return std::llabs(static_cast<int64_t>(p.x) - view->pos.x) <= range &&
        std::llabs(static_cast<int64_t>(p.y) - view->pos.y) <= range;
}

Fixed16 radiusOf(const dcb& o, const ModelRecord* m)
{
    if (o.radius > 0)
        return o.radius;
    return m ? m->header.radius : 0;
}

// The view test: false when culled; the entry's size, clip flags and view position otherwise.
bool viewTest(ViewRecord* view, const GameVector& world, Fixed16 radius, RenderListEntry* e)
{
    GameVector p;
    math_TransformVector(&view->toView, &world, &p);
    if (view_CullSphere(view, &p, radius) == VIEW_OUTSIDE)
        return false;
    e->size = view->projectedRadius;
    e->clip = view->cullResult;
    e->viewX = static_cast<int16_t>(p.x >> 16);
    e->viewY = static_cast<int16_t>(p.y >> 16);
    e->viewZ = p.z;
    return true;
}

void collectPool(ViewRecord* view, int32_t pool)
{
    for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
        dcb& o = dcb_Pools.pool[pool][i];
        if (!o.item || (o.flags & 2) || !o.itemDef)
            continue;
        const ModelRecord* m = dcb_GetModel(&o);
        if (!m)
            continue;
        const Fixed16 r = radiusOf(o, m);
        if (!inRange(view, o.pos.pos, r))
            continue;
        GameVector centre = o.pos.pos;
        if (o.itemDef->type != ITEM_PERSON)
            dcb_GetBoundCentre(&centre, &o);
        RenderListEntry e{&o, 0, 0, 0, 0, 0, 0};
        if (!viewTest(view, centre, r, &e))
            continue;
        switch (o.itemDef->type) {
        case ITEM_PERSON:
            if (e.size > 0xC000 && g_personCount < RENDER_MAX_PERSONS)
                g_persons[g_personCount++] = e;
            break;
        case ITEM_BUILDING:
            if (g_buildingCount < RENDER_MAX_BUILDINGS) {
                e.interior = 0;
                g_buildings[g_buildingCount++] = e;
            }
            break;
        default:
            if (g_objectCount < RENDER_MAX_OBJECTS)
                g_objects[g_objectCount++] = e;
            break;
        }
    }
}

void selectLightsFor(const dcb* o)
{
    const Fixed16 r = o->radius;
    const GameVector mn{o->pos.pos.x - r, o->pos.pos.y - r, o->pos.pos.z - r};
    const GameVector mx{o->pos.pos.x + r, o->pos.pos.y + r, o->pos.pos.z + r};
    light_SelectForBox(&mn, &mx);
}

void quad(uint32_t colour)
{
    const GpuViewport& vp = gsys_Viewport();
    const float x0 = static_cast<float>(vp.x), y0 = static_cast<float>(vp.y);
    const float x1 = x0 + static_cast<float>(vp.width), y1 = y0 + static_cast<float>(vp.height);
    GhwScreenVertex v[4] = {};
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = 0.5f;
        v[i].rhw = 1.0f;
        v[i].diffuse = colour;
    }
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v, 4);
}

} // namespace

float render_LodScale() { return g_lodScale; }

void render_SetLights() { applyLights(true, 1.0f, sky_GetSkyColor(), sky_GetGroundColor()); }
void render_SetInteriorLights() { applyLights(false, 1.0f, sky_GetSkyColor(), sky_GetGroundColor()); }

void render_LightObject(dcb* object)
{
    // STANDIN(environment): no sun rays or terrain shadow level yet; outdoor lights at full sun.
    applyLights(true, 1.0f, sky_GetSkyColor(), sky_GetGroundColor());
    light_SetOwnerFilter(nullptr, 0);
    selectLightsFor(object);
}

void render_Visibility(ViewRecord* view)
{
    g_objectCount = g_personCount = g_buildingCount = 0;
    // Buildings first, then the persons, then items and vehicles.
    collectPool(view, 2);
    collectPool(view, 0);
    collectPool(view, 1);
}

const RenderListEntry* render_GetList(int32_t which, int32_t* count)
{
    switch (which) {
    case 0:
        *count = g_objectCount;
        return g_objects;
    case 1:
        *count = g_personCount;
        return g_persons;
    default:
        *count = g_buildingCount;
        return g_buildings;
    }
}

int32_t render_ChooseLod(const ModelRecord* model, int32_t v)
{
    if (v <= 0xC000)
        return -1;
    const ModelFileHeader& h = model->header;
    int32_t lod = 3;
    if (h.lodCount <= 1 || v > h.lodThreshold[0])
        lod = 0;
    else if (v > h.lodThreshold[1])
        lod = 1;
    else if (v > h.lodThreshold[2])
        lod = 2;
    // A model with fewer LODs than the thresholds suggest draws its lowest real one.
    lod = std::min(lod, std::max(h.lodCount, 1) - 1);
    while (lod > 0 && !h.parts[lod])
        --lod;
    return h.parts[lod] ? lod : -1;
}

void render_DrawObject(dcb* object, Fixed16 size, int32_t)
{
    const ModelRecord* model = (object->flags & 8) && object->huskModel
        ? object->huskModel
        : (object->flags & 1 ? dcb_GetModel(object) : object->model);
    if (!model)
        return;
    const int32_t lod = render_ChooseLod(model, static_cast<int32_t>(static_cast<float>(size) * g_lodScale));
    if (lod < 0)
        return;
    // The model's draw operation for the LOD: its class's pose callback fills the part matrices and draws.
    const RenderPart* part = model->header.parts[lod];
    if (const PoseProc draw = pose_ModelDraw(model, lod); part && draw)
        draw(part, 0, object, lod);
}

void render_DrawObjects()
{
    for (int32_t i = 0; i < g_objectCount; ++i)
        if (dcb* o = g_objects[i].object) {
            render_LightObject(o);
            render_DrawObject(o, g_objects[i].size, g_objects[i].clip);
        }
    for (int32_t i = 0; i < g_personCount; ++i)
        if (dcb* o = g_persons[i].object) {
            render_LightObject(o);
            render_DrawObject(o, g_persons[i].size, g_persons[i].clip);
        }
}

void render_DrawBuildings()
{
    render_SetLights();
    for (int32_t i = 0; i < g_buildingCount; ++i)
        if (dcb* o = g_buildings[i].object) {
            light_SetOwnerFilter(o, 0);
            selectLightsFor(o);
            render_DrawObject(o, g_buildings[i].size, g_buildings[i].clip);
        }
    light_SetOwnerFilter(nullptr, 0);
}

void render_World(ViewRecord* view)
{
    g_view = view;
    g_lodScale =
        (640.0f / static_cast<float>(view->width)) * (static_cast<float>(config_Block.object_detail) * 0.33f + 0.34f);
    gsys_ClearAnimFrames();
    render_SetLights();
    render_Visibility(view);
    sky_DrawSun();
    gsys_FlushTranslucent();
    render_DrawObjects();
    render_DrawBuildings();
    render_SetLights();
    worldgfx_DrawWaterPass(0);
    gsys_FlushTranslucent();
    light_DrawSprites();
    worldgfx_DrawWaterPass(1);
    gsys_FlushTranslucent();
    part_Draw();
    if (sky_WaterLevel != 0) {
        sky_TraceSunReflection();
        gsys_FlushTranslucent();
    }
    if (sky_WaterLevel != 0 && view->pos.z <= sky_WaterLevel)
        render_UnderwaterTint(view, 0x203040, 0x80);
    sky_TraceSun();
    gsys_FlushTranslucent();
    gsys_LightingOff();
}

void render_ScreenTint(int32_t, int32_t, uint32_t colour, int32_t mode)
{
    if (mode == 0)
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(3), 0x300000);
    else if (mode == 1 || mode == 2)
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    quad(colour);
}

void render_UnderwaterTint(const ViewRecord*, uint32_t colour, uint32_t alpha)
{
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    quad(alpha << 24 | (colour & 0xFFFFFF));
}
