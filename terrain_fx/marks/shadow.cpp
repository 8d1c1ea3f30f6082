/*
 * Keeps a table of shadow casters and works out, for those near the camera, which light throws the
 * shadow and where it meets the terrain. A reset must come first, since it loads the sun direction
 * that new casters start with. Adding fills a record, updates copy the object's position, and the
 * sort ranks those positions, hands grid slots to the nearest and builds their grids. Light and
 * ground point are computed only for a caster holding a slot, so they first appear in an update
 * after a sort.
 */
#include "terrain_fx/marks/shadow.h"

#include "foundation/math/fmath.h"
#include "mission/session/game_objects.h"
#include "render/gsys/gsys.h"
#include "render/gsys/light.h"
#include "render/world/render.h"
#include "terrain_fx/shadows/shadow.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

ShadowCaster g_casters[SHADOW_MAX_CASTERS];
int32_t g_count = 0;
float g_sun[3] = {0.0f, -1.0f, 0.0f};
// Nonzero while a caster holds the slot; it must agree with hasSlot and slot in the records.
int32_t g_slotHeld[SHADOW_GRID_SLOTS];

struct Ranked {
    int32_t caster;
    int32_t distance;
};
Ranked g_ranking[SHADOW_MAX_CASTERS];

constexpr Fixed16 kUnit = 65536;

// A zero vector is left unchanged, so the result is not always unit length.
void normalize(float v[3])
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= len;
}

// Also drops the remembered grid origin, since another caster may have used the slot's vertices
// before this one gets a slot again.
void freeSlot(ShadowCaster& c)
{
    if (c.hasSlot && c.slot >= 0 && c.slot < SHADOW_GRID_SLOTS)
        g_slotHeld[c.slot] = 0;
    c.hasSlot = 0;
    c.slot = 0;
    c.vertexBase = 0;
    c.lastOriginX = c.lastOriginY = -1;
}

// The top bit tells record 0 from no handle: 0x8000 is index 0, while plain 0 gives null.
ShadowCaster* fromHandle(uint16_t handle)
{
    if (!(handle & SHADOW_HANDLE_BIT))
        return nullptr;
    const int32_t i = handle & 0x7FFF;
    return i < g_count ? &g_casters[i] : nullptr;
}

bool inDimArea(const dcb* o)
{
    for (uint32_t tag : o->contact)
        if (tag && (game_ZoneFlags[tag & 0xFFF] & 0x10))
            return true;
    return false;
}

// The strongest dynamic light above the threshold reaching the object, else the sun.
void chooseLight(ShadowCaster& c, const dcb* o)
{
    std::memcpy(c.lightDir, g_sun, sizeof c.lightDir);
    c.light = 0;
    // Inside a building area flagged 0x10 any light at all throws the shadow.
    float threshold = inDimArea(o) ? 0.0f : 0.1f;
    const Fixed16 r = o->radius;
    const GameVector mn{o->pos.pos.x - r, o->pos.pos.y - r, o->pos.pos.z - r};
    const GameVector mx{o->pos.pos.x + r, o->pos.pos.y + r, o->pos.pos.z + r};
    int32_t n = 0;
    const LightHandle* lights = light_SelectForObject(&mn, &mx, &n);
    for (int32_t i = 0; lights && i < n; ++i) {
        float p[4], colour[4], att[4];
        if (light_GetShaderParams(lights[i], p, colour, att) != 0)
            continue;
        float d[3] = {c.pos[0] - p[0], c.pos[1] - p[1], c.pos[2] - p[2]};
        const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const float den = att[0] + att[2] * d2;
        if (den <= 0.0f)
            continue;
        // Weighted brightness divided by the attenuation at this distance. White light with att[0]
        // = 1 and att[2] = 0.01 at a squared distance of 100 gives 1 / 2 = 0.5, which the next
        // light must then exceed.
        const float strength = (0.3f * colour[0] + 0.6f * colour[1] + 0.1f * colour[2]) / den;
        if (strength > threshold) {
            // A light exactly at the object has no direction; the zero vector makes marchToGround
            // leave the shadow under the object.
            if (d2 > 0.0f)
                normalize(d);
            else
                d[0] = d[1] = d[2] = 0.0f;
            std::memcpy(c.lightDir, d, sizeof d);
            c.light = lights[i];
            threshold = strength;
        }
    }
}

// Steps from the object along the light, one unit horizontally a step, until
// the terrain is reached. A light straight above (no horizontal part) puts
// the shadow under the object; the march is bounded.
void marchToGround(ShadowCaster& c, const dcb* o)
{
    c.groundX = o->pos.pos.x;
    c.groundY = o->pos.pos.y;
    const float* l = c.lightDir;
    const float h = std::sqrt(l[0] * l[0] + l[2] * l[2]);
    if (!(h > 1e-6f))
        return;
    // Map x follows drawing z, and map y runs against drawing x. Direction (0.6, -0.8, 0) has h =
    // 0.6, so each step moves y by -65536 and z by about -87381: one unit across, 1.33 down.
    const int64_t sx = static_cast<int64_t>(l[2] / h * kUnit);
    const int64_t sy = static_cast<int64_t>(-l[0] / h * kUnit);
    // A step that does not go down becomes half a unit down.
    int64_t sz = static_cast<int64_t>(std::max(l[1] / h, -16384.0f) * kUnit);
    if (sz >= 0)
        sz = -kUnit / 2;
    int64_t x = o->pos.pos.x, y = o->pos.pos.y, z = o->pos.pos.z;
    for (int32_t step = 0; step < SHADOW_MAX_MARCH; ++step) {
        if (polytrn_GetHeightPoint(static_cast<Fixed16>(x), static_cast<Fixed16>(y)) >= z)
            break;
        // Summed in 64 bits and checked before being kept, so the casts below fit; at the range's
        // edge the last valid point stands.
        const int64_t nx = x + sx, ny = y + sy;
        if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX)
            break;
        x = nx;
        y = ny;
        z += sz;
    }
    c.groundX = static_cast<Fixed16>(x);
    c.groundY = static_cast<Fixed16>(y);
}

} // namespace

void shadow_ResetCasters()
{
    std::memset(g_casters, 0, sizeof g_casters);
    g_count = 0;
    std::memset(g_slotHeld, 0, sizeof g_slotHeld);
    float s[3];
    gsys_GetSunDirF(s);
    for (int i = 0; i < 3; ++i)
        g_sun[i] = -s[i];
    normalize(g_sun);
}

uint16_t shadow_AddCaster(dcb* object, int kind)
{
    if (g_count >= SHADOW_MAX_CASTERS)
        return 0;
    ShadowCaster& c = g_casters[g_count];
    c = ShadowCaster{};
    c.kind = kind;
    c.object = object;
    c.texture = -1;
    c.lastOriginX = c.lastOriginY = -1;
    std::memcpy(c.lightDir, g_sun, sizeof c.lightDir);
    if (kind == SHADOW_KIND_TEXTURE) {
        const ItemDef* d = object ? object->itemDef : nullptr;
        const float size = d ? std::max(d->shadow[0], d->shadow[1]) : 0.0f;
        // Truncated, then clamped: a float past the int range must not reach the cast.
        const int32_t whole = static_cast<int32_t>(std::clamp(size, -100.0f, 100.0f));
        // Size 5.9 is cut to 5 and gives 12 cells, so 13 x 13 vertices. The upper limit of 20
        // cells needs 21 x 21, exactly one slot. Without an item definition the result is 7.
        c.detail = std::clamp(whole + 7, 2, int32_t(SHADOW_MAX_DETAIL));
    } else {
        c.detail = 8;
    }
    c.side = c.detail + 1;
    return static_cast<uint16_t>(g_count++ | SHADOW_HANDLE_BIT);
}

void shadow_RemoveCaster(dcb* object)
{
    if (!object)
        return;
    ShadowCaster* c = fromHandle(object->shadow);
    if (!c)
        return;
    // The slot must be given back before the record is cleared, because the record is what says
    // which slot it was.
    freeSlot(*c);
    *c = ShadowCaster{};
}

void shadow_UpdateCaster(uint16_t handle, dcb* object)
{
    ShadowCaster* c = fromHandle(handle);
    if (!c || !object)
        return;
    c->x = object->pos.pos.x;
    c->y = object->pos.pos.y;
    math_GameToD3DVector(c->pos, &object->pos.pos);
    // Ranking needs only the position, so a caster without a slot skips the light search and the
    // march.
    if (!c->hasSlot || !c->object)
        return;
    chooseLight(*c, object);
    if (c->kind == SHADOW_KIND_TEXTURE) {
        c->groundX = object->pos.pos.x;
        c->groundY = object->pos.pos.y;
    } else {
        marchToGround(*c, object);
    }
}

void shadow_SortCasters()
{
    const GameVector cam = render_MainView.pos;
    for (int32_t i = 0; i < g_count; ++i) {
        const ShadowCaster& c = g_casters[i];
        // Removed and inactive casters rank behind the rest, whose distances are capped one below
        // this value.
        int32_t d = 0x40000000;
        if (c.object && !(c.object->flags & DCB_INACTIVE)) {
            const int64_t dx = std::llabs(int64_t(c.x) - cam.x), dy = std::llabs(int64_t(c.y) - cam.y);
            // Longer side plus half the shorter, avoiding a square root: 300 and 400 give 550,
            // where the true distance is 500.
            d = static_cast<int32_t>(std::min<int64_t>(std::max(dx, dy) + std::min(dx, dy) / 2, 0x3FFFFFFF));
        }
        g_ranking[i] = {i, d};
    }
    // Neighbours swap only when the first is strictly farther: equals keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < g_count; ++i)
            if (g_ranking[i].distance > g_ranking[i + 1].distance) {
                std::swap(g_ranking[i], g_ranking[i + 1]);
                swapped = true;
            }
    }
    // Casters that fell out of the nearest 32 give up their slots first, so the next loop finds a
    // free one for each newcomer.
    for (int32_t r = SHADOW_GRID_SLOTS; r < g_count; ++r) {
        ShadowCaster& c = g_casters[g_ranking[r].caster];
        if (c.hasSlot)
            freeSlot(c);
        if (c.kind == SHADOW_KIND_MODEL) {
            c.texture = -1;
            c.active = 0;
        }
    }
    int32_t nextTexture = 0;
    const int32_t nearest = std::min<int32_t>(g_count, SHADOW_GRID_SLOTS);
    for (int32_t r = 0; r < nearest; ++r) {
        ShadowCaster& c = g_casters[g_ranking[r].caster];
        if (!c.hasSlot)
            for (int32_t s = 0; s < SHADOW_GRID_SLOTS; ++s)
                if (!g_slotHeld[s]) {
                    g_slotHeld[s] = 1;
                    c.hasSlot = 1;
                    c.slot = s;
                    c.vertexBase = s * SHADOW_SLOT_VERTICES;
                    c.lastOriginX = c.lastOriginY = -1;
                    break;
                }
        if (c.kind != SHADOW_KIND_MODEL)
            continue;
        if (nextTexture < SHADOW_TEXTURES) {
            // Compared before being overwritten. Textures go out in rank order, so two model
            // shadows that swap ranks are both flagged.
            c.textureChanged = c.texture == nextTexture ? 0 : 1;
            c.texture = nextTexture++;
            c.active = 1;
        } else {
            c.texture = -1;
            c.active = 0;
            c.textureChanged = 0;
        }
    }
    for (int32_t r = 0; r < nearest; ++r)
        shadow_BuildGrid(&g_casters[g_ranking[r].caster]);
}

int32_t shadow_CasterCount() { return g_count; }
ShadowCaster* shadow_GetCaster(int32_t index) { return index >= 0 && index < g_count ? &g_casters[index] : nullptr; }
const float* shadow_SunDirection() { return g_sun; }

void shadow_ForgetGridOrigins()
{
    for (int32_t i = 0; i < g_count; ++i)
        g_casters[i].lastOriginX = g_casters[i].lastOriginY = -1;
}
