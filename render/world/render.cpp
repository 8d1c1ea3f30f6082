/*
 * Draws one camera's world: a visibility pass fills the draw lists, then each entry is lit, given
 * a level of detail and drawn. render_World and render_WorldReflection both begin with
 * setLodScale, whose result drawModel multiplies every projected size by. Which nodes of a model
 * show travels through render_HiddenNodes, and the reflection's water fade through
 * g_underwaterObjects and g_waterMatrix, so these must be set before a draw and put back after it.
 * Lights, projectors and the light owner filter are shared state as well, which makes the order of
 * calls around each draw matter.
 */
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
#include "render/world/render_vis.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/effects/debris_draw.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/view/target.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

ViewRecord render_MainView;
uint32_t render_HiddenNodes = 0;
uint32_t render_DebugFlags = 0;

namespace {

float g_lodScale = 1.0f;
ViewRecord* g_view = nullptr;

void toFloats(float out[3], uint32_t rgb)
{
    out[0] = static_cast<float>((rgb >> 16) & 255) / 255.0f;
    out[1] = static_cast<float>((rgb >> 8) & 255) / 255.0f;
    out[2] = static_cast<float>(rgb & 255) / 255.0f;
}

// Builds the sun, sky and ground colours and sends them in one call. While the night flag is set,
// sky and ground drop to a quarter and gain nightLift, so 0.4 becomes 0.2 with the default lift;
// the sun changes by sunScale alone.
void applyLights(bool sunOn, float sunScale, uint32_t sky, uint32_t ground, float nightLift = 0.1f)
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
            l.sky[i] = l.sky[i] * 0.25f + nightLift;
            l.ground[i] = l.ground[i] * 0.25f + nightLift;
        }
    l.hemisphere = 1.0f;
    gsys_SetLights(&l);
}

// The box is a cube around the object's position with the radius as half its side.
void selectLightsFor(const dcb* o)
{
    const Fixed16 r = o->radius;
    const GameVector mn{o->pos.pos.x - r, o->pos.pos.y - r, o->pos.pos.z - r};
    const GameVector mx{o->pos.pos.x + r, o->pos.pos.y + r, o->pos.pos.z + r};
    light_SelectForBox(&mn, &mx);
}

// Covers the viewport under whatever material the caller has selected. The corners run top left,
// top right, bottom left, bottom right, the order in which a strip of four vertices fills a
// rectangle.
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

// Both inputs are clamped, so the share stays between 0.1 and 1. Two clear rays at shadow level
// 32768 give 3/5 x 49152/65536 = 0.45.
float render_SunShare(int32_t clearRays, int32_t shadowLevel)
{
    const int32_t rays = std::clamp(clearRays, 0, 4);
    const int32_t shadow = std::clamp(shadowLevel, 0, 65536);
    return static_cast<float>(1 + rays) / 5.0f * static_cast<float>(65536 - shadow / 2) / 65536.0f;
}

// The steps add up to starts at (0, 0), (0.5, 0.5), (-0.5, 0.5) and (0, 1) in y and z: a diamond
// one unit high standing on the object's position. Each ray's end moves with its start, so the
// four are parallel. Without an object all four count as clear.
int32_t render_ClearSunRays(dcb* object)
{
    if (!object)
        return 4;
    constexpr int32_t kUnit = 65536, kHalf = kUnit / 2;
    // Each ray starts where the previous one did, moved by these steps.
    const GameVector steps[4] = {{0, 0, 0}, {0, kHalf, kHalf}, {0, -kUnit, 0}, {0, kHalf, kHalf}};
    GameVector from = object->pos.pos;
    int32_t clear = 0;
    for (const GameVector& s : steps) {
        from = GameVector{from.x + s.x, from.y + s.y, from.z + s.z};
        const GameVector to{from.x - 50 * kUnit, from.y, from.z + 100 * kUnit};
        clear += target_ClearLineNear(object, nullptr, &from, &to) ? 1 : 0;
    }
    return clear;
}

// The night lift is 0.16 here instead of the default 0.1, so objects outdoors get slightly
// brighter sky and ground light at night than the scene lights give.
void render_SetObjectLights(dcb* object, int32_t shadowLevel)
{
    const int32_t clearRays = render_ClearSunRays(object);
    applyLights(true, render_SunShare(clearRays, shadowLevel), sky_GetSkyColor(), sky_GetGroundColor(), 0.16f);
}

// Only the first contact word decides whether the object counts as indoors. Indoors the sun is off
// and the building's projectors apply; outdoors the sun is scaled by the clear rays and the
// terrain shadow under the object.
void render_LightObject(dcb* object)
{
    int32_t cell = 0;
    dcb* building = render_LinkedBuilding(object->contact[0], &cell);
    const ModelRecord* model = building ? dcb_GetModel(building) : nullptr;
    // Projectors gathered for the object drawn before would otherwise still fall on this one.
    gsys_ClearProjectors();
    if (model) {
        GameMatrix g;
        dcb_BuildMatrix(&g, building);
        D3DMATRIX world;
        math_GameToD3DMatrix(&world, &g);
        render_SetInteriorLights();
        // The building's projected lights fall on what stands inside it.
        gsys_CollectProjectors(&model->header, &world);
        light_SetOwnerFilter(building, static_cast<uint32_t>(cell));
    } else {
        const GameVector& p = object->pos.pos;
        render_SetObjectLights(object, polytrn_GetShadow(p.x, p.y, p.z));
        // Clears the filter that an earlier object indoors may have left set.
        light_SetOwnerFilter(nullptr, 0);
    }
    selectLightsFor(object);
}

// A scaled size of 0.75 (0xC000) or less draws nothing. With thresholds of 100, 50 and 20 units, a
// size of 30 picks LOD 2; a model with two LODs turns that into 1, and if part 1 is empty the loop
// below goes on to 0.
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
    // An empty slot falls back to the next finer part; when even part 0 is empty the result is -1.
    while (lod > 0 && !h.parts[lod])
        --lod;
    return h.parts[lod] ? lod : -1;
}

namespace {

// Level of detail and the model's draw operation for it (its class's pose
// callback fills the part matrices and draws); the LOD drawn, or -1.
int32_t drawModel(dcb* object, const ModelRecord* model, Fixed16 size)
{
    const int32_t lod = render_ChooseLod(model, static_cast<int32_t>(static_cast<float>(size) * g_lodScale));
    if (lod < 0)
        return -1;
    const RenderPart* part = model->header.parts[lod];
    const PoseProc draw = pose_ModelDraw(model, lod);
    if (!part || !draw)
        return -1;
    draw(part, 0, object, lod);
    return lod;
}

// The glow sprites of a model's lights; the sky draws them at its "L" points.
void drawGlows(dcb* object, ModelRecord* model)
{
    if (model->header.lightInfo)
        sky_DrawLightGlows(object, model);
}

} // namespace

void render_DrawPendingModel(dcb* object, Fixed16 size, int32_t)
{
    ModelRecord* pending = object ? object->thirdModel : nullptr;
    if (pending && drawModel(object, pending, size) >= 0)
        drawGlows(object, pending);
}

// Picks the husk when flag 8 is set and there is one, else the model dcb_GetModel gives under flag
// 1, else the object's own. The destruction channels are set before the model is drawn because its
// pieces read them while posing.
void render_DrawObject(dcb* object, Fixed16 size, int32_t clip)
{
    ModelRecord* model = (object->flags & 8) && object->huskModel
        ? object->huskModel
        : (object->flags & 1 ? dcb_GetModel(object) : object->model);
    if (!model)
        return;
    if ((object->flags & 8) && object->thirdModel) {
        // The husk goes over to its pending model by the item's two swap values.
        const float t = render_SetDestroyChannels(object);
        const float a = object->itemDef ? object->itemDef->huskSwapTime : 0.0f;
        const float b = object->itemDef ? object->itemDef->huskSwap : 0.0f;
        bool swap = false, both = false;
        // With no swap time and a fraction b of 0.5, progress 0.3 draws the husk alone, 0.6 draws
        // both and 1.0 swaps. With a of 100 and b of 20, update 90 draws the husk alone, 110 both,
        // and 120 swaps.
        if (a == 0.0f) {
            swap = t >= 1.0f;
            both = !swap && t >= b;
        } else if (const int32_t e = render_DestroyFrames(object); static_cast<float>(e) >= a) {
            swap = static_cast<float>(e) - a >= b;
            both = !swap;
        }
        if (swap) {
            // Emptying the pending slot makes the swap happen once: from the next draw on the
            // object takes the branch with render_SetFadeChannels.
            object->huskModel = object->thirdModel;
            object->thirdModel = nullptr;
            model = object->huskModel;
        } else if (both) {
            render_DrawPendingModel(object, size, clip);
        }
    } else {
        // The destruction channels are the object's own (all 0 while it stands).
        render_SetFadeChannels(object);
    }
    gsys_AnimFrames[4] = object->textureFrame;
    const int32_t lod = drawModel(object, model, size);
    // A model too small to draw gets neither decals nor glows.
    if (lod < 0)
        return;
    scar_DrawObjectDecals(object, lod);
    // Every drawn model shows its lights' glows, not only a pending one.
    drawGlows(object, model);
}

namespace {

// One draw list: entries the occluder test keeps, each lit and drawn. Objects
// inside a building were listed through its visible cells and skip the test.
bool g_underwaterObjects = false;
float g_waterMatrix[16] = {};

void drawList(int32_t which)
{
    int32_t n = 0;
    RenderListEntry* list = render_ListEntries(which, &n);
    for (int32_t i = 0; i < n; ++i) {
        dcb* o = list[i].object;
        // render_TOC clears the entry it culls, so a null object here can also be one removed by
        // an earlier test.
        if (!o || (!(o->contact[0] | o->contact[1] | o->contact[2] | o->contact[3]) && render_TOC(&list[i])))
            continue;
        render_LightObject(o);
        // In the reflection, what reaches below the water fades with its depth under it.
        const bool under = which == 0 && g_underwaterObjects && render_ReachesUnderWater(o, false);
        // Pushed for this one object and popped right after it, or the water fade would carry over
        // to the objects that follow.
        if (under)
            gsys_PushStateProjected(g_waterMatrix);
        render_DrawObject(o, list[i].size, list[i].clip);
        if (under)
            gsys_PopStateProjected();
    }
}

void beginWaterState(bool underwaterObjects)
{
    render_WaterHeightMatrix(g_waterMatrix);
    g_underwaterObjects = underwaterObjects;
}

} // namespace

// Objects come first, then persons. The projectors are cleared at the end so that those of the
// last object's building do not fall on what is drawn next.
void render_DrawObjects()
{
    render_HiddenNodes = 0;
    drawList(0);
    drawList(1);
    gsys_ClearProjectors();
}

void render_WaterHeightMatrix(float out[16])
{
    // Camera space back to the world, then u = height above the water + 0.5.
    D3DMATRIX h{};
    // With row vectors u is the world's y (the height in Direct3D axes) plus the constant in row
    // 3. At a water level of 2.0 a point at height 3.0 gets 1.5, and one on the surface 0.5.
    h.m[1][0] = 1.0f;
    h.m[3][0] = 0.5f - static_cast<float>(sky_WaterLevel) / 65536.0f;
    h.m[3][3] = 1.0f;
    const D3DMATRIX m = *math_MatrixMultiplyF(&gsys_InverseViewMatrix(), &h);
    std::memcpy(out, &m.m[0][0], sizeof(float) * 16);
}

bool render_ReachesUnderWater(const dcb* o, bool building)
{
    // The difference is taken in 64 bits, so a position near the end of the 32-bit range cannot
    // wrap around.
    if (!building)
        return static_cast<int64_t>(o->pos.pos.z) - o->radius < sky_WaterLevel;
    const ModelRecord* m = dcb_GetModel(o);
    const int64_t bottom =
        static_cast<int64_t>(o->pos.pos.z) + (m && m->header.collision ? m->header.collision->box[4] : 0);
    return bottom < static_cast<int64_t>(sky_WaterLevel) - 0x4000;
}

// Three cells give 0xFFFFFFF8, the bits of nodes 3 to 31; no cells give 0.
uint32_t render_NodesBeyondCells(int32_t cellCount)
{
    // A shift of 32 or more is no shift at all on the processor: no nodes lie past 32 cells.
    return cellCount > 0 && cellCount < 32 ? ~0u << cellCount : 0u;
}

namespace {

// The caller sets the scene lights and render_HiddenNodes first; the same building may go through
// here twice with different values of both.
void drawBuildingPass(dcb* o, const RenderListEntry& e)
{
    const bool under = g_underwaterObjects && render_ReachesUnderWater(o, true);
    if (under)
        gsys_PushStateProjected(g_waterMatrix);
    selectLightsFor(o);
    render_DrawObject(o, e.size, e.clip);
    if (under)
        gsys_PopStateProjected();
}

} // namespace

void render_DrawBuildings()
{
    render_HiddenNodes = 0;
    render_SetLights();
    int32_t n = 0;
    RenderListEntry* list = render_ListEntries(2, &n);
    for (int32_t i = 0; i < n; ++i) {
        dcb* o = list[i].object;
        if (!o)
            continue;
        // The building's place in pool 2 is also the index under which the visibility pass stores
        // its cell mask.
        const int64_t index = o - dcb_Pools.pool[2];
        uint32_t cells = render_CellMask(static_cast<int32_t>(index));
        // The cells a building type has: the highest one its portals name.
        int32_t count = 0;
        if (const ModelRecord* m = dcb_GetModel(o)) {
            for (int32_t k = 0; k < m->header.occluderCount && m->header.occluders; ++k)
                if (m->header.occluders[k].kind != 0)
                    count = std::max<int32_t>(count,
                                              std::max(m->header.occluders[k].cellA, m->header.occluders[k].cellB) + 1);
            // Nodes past the last cell have no visibility bit of their own, so theirs are set
            // here; otherwise the inverted mask would hide them.
            cells |= render_NodesBeyondCells(count);
        }
        light_SetOwnerFilter(o, 0);
        if (!list[i].interior) {
            render_HiddenNodes = ~cells;
            drawBuildingPass(o, list[i]);
        } else {
            // The shell (node 0, when its cell shows) with the outdoor lights, then the rooms with the interior ones.
            render_HiddenNodes = ~cells | 0xFFFFFFFEu;
            drawBuildingPass(o, list[i]);
            // With cells 0 and 2 visible, the first pass leaves only node 0 showing and this one
            // only node 2, plus any nodes beyond the cells.
            render_HiddenNodes = ~cells | 1u;
            render_SetInteriorLights();
            drawBuildingPass(o, list[i]);
            // The outdoor lights are set once before the loop, so they must be restored here for
            // the next building.
            render_SetLights();
        }
    }
    render_HiddenNodes = 0;
    light_SetOwnerFilter(nullptr, 0);
}

namespace {

// The start of every world pass: the view, its LOD scale, lights and visibility.
void setLodScale(ViewRecord* view)
{
    g_view = view;
    // At detail 2 the second factor is 1.0, so a 640-wide view gets a scale of 1.0 and a 1280-wide
    // one 0.5.
    g_lodScale =
        (640.0f / static_cast<float>(view->width)) * (static_cast<float>(config_Block.object_detail) * 0.33f + 0.34f);
    if (render_DebugFlags)
        g_lodScale = 4.0f;
}

void beginWorldPass(ViewRecord* view)
{
    setLodScale(view);
    gsys_ClearAnimFrames();
    render_SetLights();
    render_Visibility(view);
}

} // namespace

// The translucent list is drained between the passes, so batches queued before a water pass are
// blended before it rather than sorted together with later ones. A water level of exactly 0 skips
// both the reflected sun and the underwater tint.
void render_World(ViewRecord* view)
{
    beginWorldPass(view);
    beginWaterState(false);
    sky_DrawSun();
    if (worldgfx_NightFlag())
        sky_DrawStars();
    gsys_FlushTranslucent();
    render_DrawObjects();
    render_DrawBuildings();
    debris_CollectVisible(view);
    debris_DrawVisible();
    render_SetLights();
    worldgfx_DrawWaterPass(0);
    gsys_FlushTranslucent();
    light_DrawSprites();
    worldgfx_DrawWaterPass(1);
    gsys_FlushTranslucent();
    scar_Render();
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

// Runs the steps of render_Visibility itself so that it can filter the objects by attribute, and
// leaves out the scar collection. The buildings' visibility must come before the objects are
// collected, because their links are checked against the cell masks.
void render_WorldReflection(int32_t allObjects)
{
    ViewRecord* view = &render_MainView;
    setLodScale(view);
    gsys_ClearAnimFrames();
    // Buildings without the line-of-sight throttle, and of the rest only what reflects unless all is asked for.
    render_ClearLists();
    render_CollectBuildings(view, RENDER_REFLECTION);
    render_SortOccluders();
    render_BuildingVisibility(view);
    const uint32_t attributes = allObjects ? 0u : static_cast<uint32_t>(ATTR_REFLECT);
    for (int32_t pool : {2, 0, 1})
        render_CollectObjects(view, pool, attributes, 0);
    render_SetLights();
    beginWaterState(true);
    render_DrawObjects();
    render_DrawBuildings();
    // Turned off again so that draws outside the reflection do not push the water state.
    g_underwaterObjects = false;
    gsys_FlushTranslucent();
    if (config_Block.object_detail > 2) {
        debris_CollectVisible(view);
        debris_DrawVisible();
        part_Draw();
        gsys_FlushTranslucent();
        light_DrawSprites();
    }
}

// Any mode other than 0, 1 or 2 draws with the material already selected.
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
    // Alpha 0x80 with colour 0x203040 gives 0x80203040; any alpha bits already in the colour are
    // dropped.
    quad(alpha << 24 | (colour & 0xFFFFFF));
}
