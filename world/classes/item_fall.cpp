// Things that come down: a crane's load, the sections a tower loses and the dust
// of a tower lying on the ground; and the door owner's pose callbacks.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/math/fixmath.h"
#include "render/models/model.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/classfn.h"
#include "world/classes/pose.h"
#include "world/objects/items.h"

namespace {

constexpr Fixed16 kUnit = 0x10000;

// Lower and upper height bound of a model part: its vertex box in z.
bool partHeights(const ModelRecord* m, int32_t part, Fixed16* lo, Fixed16* hi)
{
    const CollisionPart* c = m ? m->header.collision : nullptr;
    // Missing collision data or a vertex run outside the table returns false and leaves both
    // bounds unset, so callers must test the result.
    if (!c || !c->nodes || !c->vertices || part < 0 || part >= c->nodeCount)
        return false;
    const CollisionRun& run = c->nodes[part].vertices;
    if (run.count <= 0 || run.first < 0 || run.first + run.count > c->vertexCount)
        return false;
    *lo = INT32_MAX;
    *hi = INT32_MIN;
    for (int32_t i = 0; i < run.count; ++i) {
        // Vertices carry 8 fraction bits and the result 16, so a raw 384 becomes 98304, which is
        // 1.5 units.
        const int32_t z = c->vertices[run.first + i].v[2] * 256;
        *lo = std::min(*lo, z);
        *hi = std::max(*hi, z);
    }
    return true;
}

// The tower's class words: state byte (bit 0 landed, bit 1 settled, bits 4-7 spin
// direction), landing count, pitch speed, bounce word.
uint8_t& towerState(dcb* o) { return o->classBytes[0]; }
uint8_t& towerLandings(dcb* o) { return o->classBytes[1]; }
// While the tower falls, the spin words are speeds. Once it lies down they are reused as its
// height and the position of the dust.
int32_t& towerPitchSpeed(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[0]); }
int32_t& towerBounce(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[1]); }

void spawnItemEffect(dcb* o, dcb* owner, const GameVector& at)
{
    if (o->itemDef && o->itemDef->particleFx[0])
        part_SpawnEffectNamed(owner, nullptr, at.x, at.y, at.z, o->itemDef->particleFx);
}

// A point d up the object's own z axis, in the world. It reads o->matrix, so that must be rebuilt
// after any change of position or angle.
GameVector along(dcb* o, Fixed16 d)
{
    const GameVector local{0, 0, d};
    GameVector out;
    math_TransformVector(&o->matrix, &local, &out);
    return out;
}

BinAngle toAngle(double radians) { return static_cast<BinAngle>(static_cast<int64_t>(radians * 683565275.5764316)); }

} // namespace

// The callbacks are put into the model record, so they apply to every object drawn with that model
// and not just this one.
void item_DoorUpdate(dcb* o)
{
    ModelRecord* m = o ? dcb_GetModel(o) : nullptr;
    if (!m)
        return;
    for (int32_t i = 0; i < MODEL_MAX_LODS; ++i)
        m->header.lodDraw[i] = reinterpret_cast<ModelLodFn>(&door_PoseDraw);
    m->header.firstClassFn = reinterpret_cast<ModelLodFn>(&door_PoseMatrices);
}

void item_CraneDropUpdate(dcb* o)
{
    if (!o)
        return;
    Fixed16 rest = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
    // A load hangs below: the resting height rises by its first part's height.
    if (dcb* load = o->classArea[1] ? dcb_FromIndex(static_cast<int32_t>(o->classArea[1]) - 1) : nullptr) {
        Fixed16 lo, hi;
        // A part reaching from 3 units below its origin to 1 above raises the resting height by 2.
        if (partHeights(dcb_GetModel(load), 0, &lo, &hi))
            rest += std::abs(lo) - std::abs(hi);
    }
    // The fall gains one unit of speed per update: from rest it drops 1, then 2, then 3 units.
    o->velocity.z -= kUnit;
    o->pos.pos.z += o->velocity.z;
    // Clamps the load to its resting height and hands the object over to item_EffectsUpdate, so
    // the landing happens once.
    if (o->pos.pos.z <= rest) {
        o->pos.pos.z = rest;
        o->hp = -1;
        o->thinkDelay = 0;
        o->update = item_EffectsUpdate;
        o->tick = nullptr;
    }
}

// Moves a falling piece one step: turn, pitch, move the base, then test the top against the
// ground. The state bits written at the end steer the next update. When base and top are both
// down, the piece is laid along the terrain and item_TowerDustUpdate takes over.
void item_TowerFallUpdate(dcb* o)
{
    if (!o || !o->itemDef)
        return;
    const ModelRecord* m = dcb_GetModel(o);
    Fixed16 height = 0;
    const int32_t parts = std::min<int32_t>(o->itemDef->huskParts, 32);
    for (int32_t k = 0; k < parts; ++k) {
        Fixed16 lo, hi;
        if (!((o->brokenParts >> k) & 1u) && partHeights(m, k, &lo, &hi))
            height += hi - lo;
    }
    // Each update turns the heading by 1/256 of a circle; 0xFF000000 is the same step backwards
    // through wrap-around.
    o->pos.ang[0] += (towerState(o) & 0xF0u) ? 0xFF000000u : 0x1000000u;
    const bool settled = towerState(o) & 2u;
    if (!settled) {
        // The pitch speeds up towards a quarter turn, which is lying flat, and is slowed beyond
        // it.
        towerPitchSpeed(o) += o->pos.ang[1] <= 0x40000000u ? 0x1000000 : -0x1000000;
        o->pos.ang[1] += static_cast<BinAngle>(towerBounce(o) + towerPitchSpeed(o));
    }
    if (towerState(o) & 3u) {
        o->velocity.x >>= 1;
        o->velocity.y >>= 1;
        if (o->velocity.z < 0)
            o->velocity.z = 0;
    }
    GameVector& p = o->pos.pos;
    const Fixed16 g = polytrn_GetHeight(p.x, p.y) + 0x4000;
    bool baseDown = false;
    // The base moves only if it stays above the ground afterwards. A vertical speed of zero also
    // counts as resting.
    if (p.z + o->velocity.z > g && o->velocity.z != 0) {
        p.x += o->velocity.x;
        p.y += o->velocity.y;
        p.z += o->velocity.z;
        o->velocity.z -= 0x8000;
    } else {
        baseDown = true;
        if (towerLandings(o) == 0) {
            o->velocity.x /= 4;
            o->velocity.y /= 4;
            // The first landing turns the fall into a small rebound: 4 units down becomes half a
            // unit up.
            o->velocity.z = -o->velocity.z >> 3;
            towerLandings(o) = 1;
        }
        p.z = g;
        // The landed bit is still that of the previous update, so a resting base does not raise
        // dust each time.
        if (!(towerState(o) & 1u))
            spawnItemEffect(o, nullptr, GameVector{p.x, p.y, g});
    }
    dcb_BuildMatrix(&o->matrix, o);
    GameVector top = along(o, height);
    Fixed16 gTop = polytrn_GetHeight(top.x, top.y) + 0x4000;
    // The top is still clear of the ground, so the piece goes on toppling, with the landed bit
    // saying whether its base is down.
    if (top.z >= gTop) {
        towerState(o) = static_cast<uint8_t>((towerState(o) & ~3u) | (baseDown ? 1u : 0u));
        return;
    }
    spawnItemEffect(o, nullptr, GameVector{top.x, top.y, gTop});
    towerPitchSpeed(o) = 0;
    if (baseDown) {
        // Lay it down along the ground, twice so the top is taken where it now lies.
        for (int pass = 0; pass < 2; ++pass) {
            const double dx = double(top.x) - p.x, dy = double(top.y) - p.y, dz = double(gTop) - p.z;
            // The squares are scaled down before the root and the result scaled back, giving the
            // distance in 16.16 like dz. On level ground dz is 0 and the pitch is exactly a
            // quarter turn.
            const double r = std::round(std::sqrt(dx * dx / 65536.0 + dy * dy / 65536.0)) * 256.0;
            o->pos.ang[0] = toAngle(std::atan2(dy, dx));
            o->pos.ang[1] = 0x40000000u - toAngle(std::atan2(dz, r));
            dcb_BuildMatrix(&o->matrix, o);
            top = along(o, height);
            gTop = polytrn_GetHeight(top.x, top.y) + 0x4000;
        }
        // From here the spin words hold the length and the starting point for
        // item_TowerDustUpdate.
        towerPitchSpeed(o) = height;
        towerBounce(o) = height >> 1;
        dcb_BuildMatrix(&o->matrix, o);
        // Raises dust from the middle back towards the base: a height of 20 units gives points at
        // 10, 6 and 2.
        for (Fixed16 d = height >> 1; d > 0; d -= 4 * kUnit)
            spawnItemEffect(o, o, along(o, d));
        o->update = item_TowerDustUpdate;
        o->tick = nullptr;
    } else if (towerLandings(o) != 0) {
        // The base has touched down before but is in the air now; the settled bit stops the
        // pitching at the next update.
        towerState(o) = static_cast<uint8_t>((towerState(o) & ~3u) | 2u);
    } else {
        o->velocity.x >>= 1;
        o->velocity.y >>= 1;
        o->velocity.z = -o->velocity.z >> 3;
        // Keeps about a fifth of the bounce and reverses it.
        towerBounce(o) = -static_cast<int32_t>((int64_t(towerBounce(o)) * 0x3333) >> 16);
        ++towerLandings(o);
        towerState(o) = static_cast<uint8_t>(towerState(o) & ~3u);
    }
}

// Sends dust along the upper half of the lying tower, one puff per update. For a height of 20
// units it starts at 10, goes on at 14 and 18, then puffs once at the base and ends its own
// updates.
void item_TowerDustUpdate(dcb* o)
{
    if (!o)
        return;
    // The matrix is built once for an object that is not static, since along depends on it and the
    // tower no longer moves here.
    if (!(o->flags & DCB_STATIC) && o->classBytes[2] == 0) {
        dcb_BuildMatrix(&o->matrix, o);
        o->classBytes[2] = 1;
    }
    int32_t& at = towerBounce(o);
    const int32_t height = towerPitchSpeed(o);
    if (at < height) {
        spawnItemEffect(o, nullptr, along(o, at));
        at += 4 * kUnit;
        return;
    }
    spawnItemEffect(o, nullptr, o->pos.pos);
    o->update = nullptr;
    o->tick = nullptr;
}
