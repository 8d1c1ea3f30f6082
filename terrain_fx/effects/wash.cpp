/*
 * Simulates rotor downwash with a fixed table of emitters, in 16.16 fixed point. wash_Register
 * appends a record, wash_Update gives it a place and a box, and wash_Frame fades neglected
 * records, casts their rays and moves the ground effects and wakes. The queries scan the same
 * table, skipping weak records, and wash_PushParticle goes straight to the record its handle
 * names. While a ray hit is being handled, a shared current handle overrides the search in
 * wash_FindEmitterAt.
 */
#include "terrain_fx/effects/wash.h"

#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

WashEmitter g_table[WASH_MAX];
int32_t g_count = 0;
// Handle of the emitter whose ray hit is being handled, 0 otherwise. A lookup made during the
// effect calls in castRays thus gets this emitter even if another is nearer.
uint32_t g_current = 0;

bool active(const WashEmitter& w) { return w.strength >= WASH_MIN_STRENGTH; }

bool inBox(const WashEmitter& w, const GameVector* p)
{
    return p->x >= w.boxMin.x && p->x <= w.boxMax.x && p->y >= w.boxMin.y && p->y <= w.boxMax.y && p->z >= w.boxMin.z &&
        p->z <= w.boxMax.z;
}

GameVector downAxis(const WashEmitter& w)
{
    // The matrix has 22 fraction bits and the result 16, hence the shift by 6: an m[2][2] of 1 <<
    // 22 gives a z of -65536, one unit straight down.
    return {-(w.matrix.m[2][0] >> 6), -(w.matrix.m[2][1] >> 6), -(w.matrix.m[2][2] >> 6)};
}

int32_t mul16(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }

// The axis point level with p and the offset from it to p.
struct AxisOffset {
    // Signed position along the down direction: negative for a point below the emitter, so 10
    // units straight below gives -10 << 16.
    int32_t t;
    GameVector o;
    // Length of the x and y parts of o only; its z part is left out.
    int32_t dist;
    GameVector unit;
};
// Projects p onto the axis through the emitter, then measures the sideways offset from that axis
// point.
AxisOffset offsetFrom(const WashEmitter& w, const GameVector* p)
{
    const GameVector d = downAxis(w);
    AxisOffset a{};
    const GameVector rel{w.pos.x - p->x, w.pos.y - p->y, w.pos.z - p->z};
    a.t = mul16(d.x, rel.x) + mul16(d.y, rel.y) + mul16(d.z, rel.z);
    const GameVector q{w.pos.x - mul16(d.x, a.t), w.pos.y - mul16(d.y, a.t), w.pos.z - mul16(d.z, a.t)};
    a.o = {p->x - q.x, p->y - q.y, p->z - q.z};
    // Each square drops 16 bits, so the root comes out with 8 fraction bits and the factor 256
    // restores 16. An offset of 3 units: 196608 squared >> 16 is 589824, its root 768, times 256
    // is 196608.
    const int64_t sum = ((int64_t(a.o.x) * a.o.x) >> 16) + ((int64_t(a.o.y) * a.o.y) >> 16);
    a.dist = static_cast<int32_t>(std::llround(std::sqrt(double(sum)) * 256.0));
    // On the axis dist can be 0, so there is no division here. The direction shrinks towards zero
    // instead: an offset of 256 gives 4096, a sixteenth of full length.
    if (a.dist <= 256)
        a.unit = {a.o.x * 16, a.o.y * 16, a.o.z * 16};
    else {
        // A 16.16 reciprocal: for a distance of 2 units inv is 32768, and an x offset of 2 units
        // becomes 65536.
        const int64_t inv = (int64_t(1) << 32) / a.dist;
        a.unit = {static_cast<int32_t>((a.o.x * inv) >> 16), static_cast<int32_t>((a.o.y * inv) >> 16),
                  static_cast<int32_t>((a.o.z * inv) >> 16)};
    }
    return a;
}

// Coarse bounds that let the queries skip far emitters before any square root. They depend on pos,
// reach and rayLength, so those must be set first.
void setBox(WashEmitter& w)
{
    const Fixed16 r = w.reach + w.rayLength;
    w.boxMin = {w.pos.x - r, w.pos.y - r, w.pos.z - r};
    w.boxMax = {w.pos.x + r, w.pos.y + r, w.pos.z + r};
}

// A restart in place kills every effect: the record must not keep pointing at
// it, and forgets its id so that the next hit spawns the effect again.
void effectEnded(EffectInstance* instance, uint32_t index)
{
    // The pointer test lets a report about an effect the record no longer holds pass without
    // clearing its successor.
    if (index < WASH_MAX && g_table[index].effect == instance) {
        g_table[index].effect = nullptr;
        g_table[index].effectId = 0;
    }
}

EffectId effectFor(bool water, const GameVector& p)
{
    if (water)
        return Effect_RwWater;
    switch (polytrn_GetSurface(p.x, p.y)) {
    case TSD_GRASS:
        return Effect_RwGrass;
    case TSD_SNOW:
        return Effect_RwSnow;
    case TSD_SAND:
        return Effect_RwSand;
    default:
        return Effect_RwDust;
    }
}

void castRays(WashEmitter& w, int32_t index, int32_t e)
{
    // The random part rounds the ray count up or down by chance. A strength of 40000 gives one ray
    // for certain and a second about 22% of the time (7232 of 32768); a negative e gives none.
    int32_t n = (e + (math_Random3() & 0x7FFF)) >> 15;
    BinAngle angle = static_cast<BinAngle>((uint32_t(math_Random3()) + obj_WorldUpdateCounter * 16384u) * 4096u);
    const GameVector step = downAxis(w);
    for (; n > 0; --n) {
        // Adding half the 32-bit range twice wraps back to the start, so the rays of one call
        // alternate between two angles and differ otherwise by their random radius and length.
        angle = static_cast<BinAngle>(uint32_t(angle) + 0x80000000u);
        // Start radius from 5 units to just under inner minus 1: an inner of 20 gives 5 to 19.
        const int32_t r =
            (5 << 16) + static_cast<int32_t>((int64_t(math_Random3() & 0xFFFF) * (w.inner - (6 << 16))) >> 16);
        Fixed22 s, c;
        math_SinCos(angle, &s, &c);
        const int32_t lx = static_cast<int32_t>((int64_t(r) * c) >> 22),
                      ly = static_cast<int32_t>((int64_t(r) * s) >> 22);
        GameVector p;
        const GameMatrix& m = w.matrix;
        // lx and ly lie in the plane of the first two matrix columns; the shift by 22 removes the
        // matrix fraction, and the fourth column is already 16.16.
        p.x = static_cast<int32_t>((int64_t(m.m[0][0]) * lx + int64_t(m.m[0][1]) * ly) >> 22) + m.m[0][3];
        p.y = static_cast<int32_t>((int64_t(m.m[1][0]) * lx + int64_t(m.m[1][1]) * ly) >> 22) + m.m[1][3];
        p.z = static_cast<int32_t>((int64_t(m.m[2][0]) * lx + int64_t(m.m[2][1]) * ly) >> 22) + m.m[2][3];
        const int32_t half = w.rayLength / 2;
        // One step is one unit long, so this is a whole number of units between half and just
        // under the full ray length: 20 to 39 for a length of 40.
        const int32_t steps = (half + static_cast<int32_t>((int64_t(math_Random3() & 0xFFFF) * half) >> 16)) >> 16;
        for (int32_t k = 0; k < steps; ++k) {
            p.x += step.x;
            p.y += step.y;
            p.z += step.z;
            const Fixed16 terrain = polytrn_GetHeightPoint(&p);
            // A water level of 0 means there is no water.
            const bool water = sky_WaterLevel != 0 && sky_WaterLevel > terrain;
            const Fixed16 ground = water ? sky_WaterLevel : terrain;
            if (ground <= p.z)
                continue;
            // Goes back to the last point before the hit, so the effect does not start below the
            // surface.
            p.x -= step.x;
            p.y -= step.y;
            p.z -= step.z;
            // Must be set before the effect calls below and cleared after them. The handle bit
            // keeps it nonzero for record 0.
            g_current = uint32_t(index) | WASH_HANDLE_BIT;
            const EffectId id = effectFor(water, p);
            // While the kind of surface stays the same the one effect is only moved; a new kind
            // stops the old effect and spawns another.
            if (id != w.effectId) {
                if (w.effect)
                    part_StopEmitting(w.effect);
                w.effect = nullptr;
                if (id > 0) {
                    w.effect = part_SpawnEffectAt(nullptr, nullptr, &p, id);
                    part_SetEffectParams(w.effect, effectEnded, uint32_t(index));
                }
                w.effectId = id;
            }
            if (w.effect)
                part_SetEffectPosDir(w.effect, &p, nullptr);
            g_current = 0;
            break;
        }
    }
}

} // namespace

const WashEmitter* wash_Table() { return g_table; }
int32_t wash_Count() { return g_count; }

void wash_Reset()
{
    // Effects still alive must not call back into records that are reused.
    for (int32_t i = 0; i < g_count; ++i)
        if (g_table[i].effect)
            part_SetEffectParams(
                g_table[i].effect, [](EffectInstance*, uint32_t) {}, 0);
    // The records keep their old contents; the zero count hides them, and wash_Register clears
    // each one before reuse.
    g_count = 0;
    g_current = 0;
}

uint32_t wash_Register(dcb* owner, Fixed16 inner, Fixed16 outer, int32_t strength)
{
    // The table holds 128 rotors; a further one gets no emitter.
    if (g_count >= WASH_MAX)
        return 0;
    WashEmitter& w = g_table[g_count];
    // Box, position and matrix stay zero until the first wash_Update.
    w = WashEmitter{};
    w.owner = owner;
    w.inner = inner;
    w.outer = outer;
    w.reach = 3 * outer;
    w.strength = strength;
    w.stamp = obj_WorldUpdateCounter;
    return uint32_t(g_count++) | WASH_HANDLE_BIT;
}

void wash_Update(uint32_t handle, dcb* owner, const GameMatrix* matrix, Fixed16 rayLength, int32_t strength)
{
    const uint32_t i = handle & 0x7FFFu;
    // The owner test also turns away a handle kept from before a reset when its record now belongs
    // to another owner.
    if (!(handle & WASH_HANDLE_BIT) || i >= uint32_t(g_count) || g_table[i].owner != owner || !matrix)
        return;
    WashEmitter& w = g_table[i];
    w.matrix = *matrix;
    w.pos = {matrix->m[0][3], matrix->m[1][3], matrix->m[2][3]};
    w.rayLength = rayLength;
    w.strength = strength;
    // Needs the new pos and rayLength stored above.
    setBox(w);
    w.stamp = obj_WorldUpdateCounter;
}

void wash_Frame()
{
    if (config_Block.rotorwash == 0 || obj_Paused || obj_Frozen || g_count == 0)
        return;
    Placement cam;
    camera_GetPlacement(&cam);
    for (int32_t i = 0; i < g_count; ++i) {
        WashEmitter& w = g_table[i];
        if (!active(w))
            continue;
        // An emitter not updated for more than 15 counts is halved each frame. Full strength 65536
        // passes 32768, 16384 and 8192, which is still active, and drops out at 4096. This comes
        // before the distance test, so far emitters fade too.
        if (obj_WorldUpdateCounter - w.stamp > 15)
            w.strength /= 2;
        const int32_t dx = std::abs(w.pos.x - cam.pos.x), dy = std::abs(w.pos.y - cam.pos.y);
        // Approximates the distance without a root, erring on the long side: 300 by 400 units
        // gives 550 instead of 500, which is already past the limit.
        const int32_t d = std::max(dx, dy) + std::min(dx, dy) / 2;
        if (d > (544 << 16))
            continue;
        int32_t e = w.strength;
        // Costs 128 of strength per unit beyond 32, so full strength reaches 0 at 544 units, the
        // cut-off above.
        if (d >= (32 << 16))
            e -= (d - (32 << 16)) >> 9;
        castRays(w, i, e);
        // Wakes are added only on every eighth update count.
        if (sky_WaterLevel != 0 && (obj_WorldUpdateCounter & 7) == 0) {
            const int32_t h = w.pos.z - sky_WaterLevel;
            const GameVector down = downAxis(w);
            const Fixed16 x = w.pos.x + mul16(down.x, h), y = w.pos.y + mul16(down.y, h);
            // Fades with height over the water: 10 units up with a ray of 40 gives 0.75. Below the
            // surface it would pass 1 and is clamped; a zero ray length gives no wake.
            float t = w.rayLength ? 1.0f - float(h) / float(w.rayLength) : 0.0f;
            if (t > 1.0f)
                t = 1.0f;
            if (t > 0.0f)
                worldgfx_AddWake(x, y, 0, t);
        }
    }
}

uint32_t wash_ForceAtPoint(const GameVector* point, int32_t* strength, GameVector* dir)
{
    // The first match in table order wins, not the strongest. Without a match strength and dir are
    // left untouched.
    for (int32_t i = 0; i < g_count; ++i) {
        const WashEmitter& w = g_table[i];
        if (!active(w) || !inBox(w, point))
            continue;
        const AxisOffset a = offsetFrom(w, point);
        // dist is never negative, so passing this test also means reach is above 0 and can be
        // divided by. A quarter of the reach gives a strength of 49152.
        if (a.dist < w.reach) {
            *strength = 65536 - static_cast<int32_t>(int64_t(a.dist) * 65536 / w.reach);
            *dir = a.unit;
            return uint32_t(i) | WASH_HANDLE_BIT;
        }
    }
    return 0;
}

WashEmitter* wash_FindNearest(const GameVector* p, Fixed16 range)
{
    WashEmitter* best = nullptr;
    for (int32_t i = 0; i < g_count; ++i) {
        WashEmitter& w = g_table[i];
        if (!active(w))
            continue;
        const int64_t dx = std::llabs(int64_t(w.pos.x) - p->x), dy = std::llabs(int64_t(w.pos.y) - p->y);
        if (dx > range || dy > range)
            continue;
        // Height counts half, and an emitter below the point is rejected. At strength 32768 and
        // range 100 units the halved height may be at most 50, a real height of 100.
        const int64_t h = (int64_t(w.pos.z) - p->z) >> 1;
        if (h < 0 || h > ((int64_t(w.strength) * range) >> 16))
            continue;
        // Dropping 22 bits from each square leaves a root in steps of 2048, which the shift by 11
        // turns back into 16.16.
        const int64_t dist =
            std::llround(std::sqrt(double((dx * dx) >> 22) + double((dy * dy) >> 22) + double((h * h) >> 22))) << 11;
        if (dist < range) {
            best = &w;
            // Shrinking the range makes every later candidate beat the best one so far.
            range = static_cast<Fixed16>(dist);
        }
    }
    return best;
}

uint32_t wash_FindEmitterAt(const GameVector* p)
{
    if (g_current)
        return g_current;
    uint32_t found = 0;
    uint64_t bestDist = ~uint64_t(0);
    for (int32_t i = 0; i < g_count; ++i) {
        const WashEmitter& w = g_table[i];
        if (!active(w) || !inBox(w, p))
            continue;
        const int64_t dx = int64_t(w.pos.x) - p->x, dy = int64_t(w.pos.y) - p->y, dz = int64_t(w.pos.z) - p->z;
        const uint64_t dist = uint64_t(std::llround(std::sqrt(double((dx * dx) >> 22) + double((dy * dy) >> 22) +
                                                              double((dz * dz) >> 22))))
            << 11;
        // Here the full height counts, and the emitter may lie below the point as well as above
        // it.
        if (dist < uint64_t(uint32_t(w.reach)) && dist < bestDist) {
            bestDist = dist;
            found = uint32_t(i) | WASH_HANDLE_BIT;
        }
    }
    return found;
}

// Inside the inner radius a particle is driven down and outwards; between inner and outer it is
// drawn back in and lifted; from outer on it is left alone.
void wash_PushParticle(uint32_t handle, GameVector* pos, GameVector* vel)
{
    const uint32_t i = handle & 0x7FFFu;
    if (config_Block.rotorwash == 0 || !(handle & WASH_HANDLE_BIT) || i >= uint32_t(g_count))
        return;
    const WashEmitter& w = g_table[i];
    if (!active(w) || !inBox(w, pos))
        return;
    const AxisOffset a = offsetFrom(w, pos);
    if (a.dist < w.inner) {
        // t is negative below the rotor, so this limits only points above it; the second test
        // guards the division.
        if (a.t < w.rayLength / 2 && w.rayLength > 0) {
            // Distance along the axis in 256ths of the ray length. At full strength and a quarter
            // of the ray the ratio is 64 and the push (256 - 64) * 8 = 1536.
            const int64_t ratio = (int64_t(std::abs(a.t)) << 8) / w.rayLength;
            if (ratio <= 255)
                vel->z -= static_cast<int32_t>(((256 - ratio) * 8 * w.strength) >> 16);
        }
        if (vel->z > 0)
            vel->z -= 1024;
        const Fixed16 terrain = polytrn_GetHeightPoint(pos);
        // Particles are held a quarter unit above the terrain or water.
        const Fixed16 ground = std::max(terrain, sky_WaterLevel) + (1 << 14);
        pos->z -= 1 << 12;
        const int32_t ux = mul16(a.unit.x, w.strength), uy = mul16(a.unit.y, w.strength);
        if (pos->z > ground) {
            vel->x += ux >> 8;
            vel->y += uy >> 8;
        } else {
            // At the ground the fall stops and the outward push is four times that in the air.
            pos->z = ground;
            vel->z = 0;
            vel->x += ux >> 6;
            vel->y += uy >> 6;
        }
    } else if (a.dist < w.outer) {
        // Each call takes off a sixteenth of the sideways speed and adds up to 512 towards the
        // axis. The rise gains 128 a call until it reaches 2048, 16 calls from rest.
        vel->x = vel->x - (vel->x >> 4) - (a.unit.x >> 7);
        vel->y = vel->y - (vel->y >> 4) - (a.unit.y >> 7);
        if (vel->z < 2048)
            vel->z += 128;
    }
}
