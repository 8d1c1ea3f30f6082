// Flares (air and ground) and thrown grenades: their own motion, the decoys
// that flares leave for seekers, and the bounces of grenades.
#include "foundation/math/fixmath.h"
#include "render/models/model.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/classfn.h"
#include "world/classes/ordnance.h"
#include "world/objects/obj.h"
#include "world/objects/ray.h"
#include "world/rounds/decoy.h"
#include "world/rounds/round.h"
#include "world/rounds/roundray.h"
#include "world/weapons/ammodef.h"

#include <cmath>

namespace {

// Taken from the z velocity once per update, so velocities here are 16.16 distances per update.
// 167 is about 0.0025 units.
constexpr int32_t kGravity = 167;
constexpr int32_t kObjectPools[2] = {2, 1}; // buildings, then items and vehicles
int32_t g_side = -1;                        // alternates the side an aircraft's flares leave from

// Null when the index, read as signed, is negative or past the table. flareMove then only skips
// its effect, while nade_Update does nothing at all.
const AmmoDef* ammoOf(const dcb* r)
{
    const int32_t n = static_cast<int32_t>(r->ammo);
    return n >= 0 && n < ammodef_Count() ? ammodef_Get(n) : nullptr;
}

// The product is widened to 64 bits first. The shift rounds down, so a small negative speed does
// not decay to 0: mul16(-1, 62914) is -1, but mul16(1, 62914) is 0.
int32_t mul16(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 16); }

void heatFromItem(dcb* o) { o->heatSig = o->itemDef ? static_cast<uint16_t>(o->itemDef->heatSig) : 0; }

void flareMove(dcb* r)
{
    GameVector& v = r->velocity;
    // 62914 / 65536 is 0.96, so 4% of the horizontal speed goes each update. The fall is not
    // damped.
    v.x = mul16(v.x, 62914);
    v.y = mul16(v.y, 62914);
    v.z -= kGravity;
    r->pos.pos.x += v.x;
    r->pos.pos.y += v.y;
    r->pos.pos.z += v.z;
    const AmmoDef* a = ammoOf(r);
    // A new effect is spawned on each update and its result dropped, so the flare holds no
    // attached effect as a grenade does.
    if (a && a->moveEffect) {
        SpawnRecord s{};
        s.flags = 1;
        s.effect = static_cast<EffectId>(a->moveEffect);
        s.pos = r->pos.pos;
        s.dir = v;
        (void)part_SpawnEffect(&s, 0);
    }
    DecoyEntry* e = decoy_Record(r, decoy_EntryOf(r), 10);
    decoy_SetEntry(r, e);
    // Cools by about 1% per update: 1000 becomes 989. The largest 16-bit heat times 64880 still
    // fits 32 bits.
    r->heatSig = static_cast<uint16_t>((uint32_t(r->heatSig) * 64880) >> 16);
    // Another decoy took the entry over: this flare is spent.
    if (!e)
        r->thinkDelay = -1;
    // Without horizontal motion the ground below cannot change, so the stored height stays valid.
    if (v.x || v.y)
        ord_Ground(r) = polytrn_GetHeight(r->pos.pos.x, r->pos.pos.y);
    Fixed16& z = r->pos.pos.z;
    // Once below the water level the flare falls on without touching the ground.
    if (z >= sky_WaterLevel && z < ord_Ground(r)) {
        z = ord_Ground(r);
        // Eight bounces are allowed, each halving the speed on all axes; the next contact ends the
        // flare. A fall of -1000 turns into a rise of 500.
        if (ord_Bounces(r) < 8) {
            v.x >>= 1;
            v.y >>= 1;
            v.z = -v.z >> 1;
            ++ord_Bounces(r);
        } else {
            r->thinkDelay = -1;
        }
        if (v.z == 0)
            r->thinkDelay = -1;
    }
}

} // namespace

void flare_InitAir(dcb* o)
{
    if (dcb* u = o->user) {
        // One counter serves all aircraft, so sides alternate from flare to flare and not per
        // aircraft. The first flare sees -2 (even, y kept), the second -3 (odd, y negated).
        --g_side;
        GameVector launch{0, 0x79EB, 0x1A21};
        if (g_side & 1)
            launch.y = -launch.y;
        GameMatrix m;
        math_AnglesToMatrix(&m, &u->pos);
        GameVector w;
        math_RotateVector(&m, &launch, &w);
        // Only the horizontal part of the rotated launch vector is added; z keeps the value the
        // round came with.
        o->velocity.x = u->velocity.x + w.x;
        o->velocity.y = u->velocity.y + w.y;
        heatFromItem(o);
        o->item = 0xFFFFFFFFu;
    } else {
        o->velocity = {0, 0, -1336};
    }
    // The first height must be read here: a flare without a user has no horizontal speed, so
    // flareMove never reads it again.
    ord_Ground(o) = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
}

void flare_InitGround(dcb* o)
{
    if (dcb* u = o->user) {
        o->velocity = {u->velocity.x, u->velocity.y, u->velocity.z + 0x538};
        heatFromItem(o);
        o->item = 0xFFFFFFFFu;
    } else {
        // 0x538 is 1336, eight times the gravity step, so the rise ends after eight updates.
        o->velocity = {0, 0, 0x538};
    }
    ord_Ground(o) = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
}

void flare_Update(dcb* r) { flareMove(r); }
void flare_UpdateGround(dcb* r) { flareMove(r); }

// One degree as a BinAngle (2^32 / 360), turned about each axis per update.
void nade_Init(dcb* o) { o->spin[0] = o->spin[1] = o->spin[2] = 11930464; }

// Finds the normal of the hit face through node and polygon, turns it into the world and removes
// the velocity along it. If a model, node, face or normal does not resolve, the velocity stays
// unchanged.
void round_SlideOnFace(dcb* r, const RoundRay* seg, dcb* o)
{
    const ModelRecord* m = o ? ray_ShownModel(o) : nullptr;
    const CollisionPart* c = m ? m->header.collision : nullptr;
    if (!c || !c->nodes || !c->polygons || !c->normals)
        return;
    RayNode nodes[RAY_MAX_NODES];
    const int32_t count = ray_NodeMatrices(o, m, nodes);
    if (seg->hitNode >= uint32_t(count) || seg->hitNode >= uint32_t(c->nodeCount))
        return;
    const CollisionNode& node = c->nodes[seg->hitNode];
    if (seg->hitFace >= uint32_t(node.polygons.count))
        return;
    const int64_t pi = int64_t(node.polygons.first) + seg->hitFace;
    if (pi < 0 || pi >= c->polygonCount)
        return;
    const int64_t ni = int64_t(node.normals.first) + c->polygons[pi].normal;
    if (ni < 0 || ni >= c->normalCount)
        return;
    const CollisionVector& nv = c->normals[ni];
    // The products below expect a normal of length 65536; times 4 brings a stored 16384 to that.
    const GameVector local{nv.v[0] * 4, nv.v[1] * 4, nv.v[2] * 4};
    GameVector n;
    math_RotateVector(&nodes[seg->hitNode].matrix, &local, &n);
    GameVector& v = r->velocity;
    // The speed along the normal. With the normal straight up, a velocity of (0x8000, 0, -0x10000)
    // gives -0x10000, and taking that out leaves (0x8000, 0, 0).
    const int32_t p = static_cast<int32_t>((int64_t(v.x) * n.x + int64_t(v.y) * n.y + int64_t(v.z) * n.z) >> 16);
    v.x -= mul16(n.x, p);
    v.y -= mul16(n.y, p);
    v.z -= mul16(n.z, p);
}

void nade_Update(dcb* r)
{
    const AmmoDef* a = ammoOf(r);
    if (!a)
        return;
    (void)ray_WorldMatrix(r);
    GameVector& v = r->velocity;
    const int64_t speed = std::llround(std::sqrt(double(int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z)));
    // Under 1/32 unit per update the segment tests and impact effects are skipped; only the ground
    // still stops the grenade. This also keeps the division below away from a speed of 0.
    const bool tests = speed >= 2048;
    GameVector dir{};
    if (tests) {
        // 2^32 / speed turns the velocity into a unit direction: 2048 at speed 2048 gives 65536.
        const int64_t inv = (int64_t(1) << 32) / speed;
        dir = {static_cast<int32_t>((v.x * inv) >> 16), static_cast<int32_t>((v.y * inv) >> 16),
               static_cast<int32_t>((v.z * inv) >> 16)};
    }
    if (speed < 512)
        v.x = v.y = 0;
    // The start of the tested segment, and where a hit puts the grenade back to.
    const GameVector before = r->pos.pos;
    if (v.x || v.y || v.z) {
        v.x = mul16(v.x, a->drag);
        v.y = mul16(v.y, a->drag);
        v.z -= kGravity;
        r->pos.pos.x += v.x;
        r->pos.pos.y += v.y;
        r->pos.pos.z += v.z;
        math_MatrixRotateAngles(&r->matrix, r->spin[0], r->spin[1], r->spin[2]);
    } else {
        r->spin[0] = r->spin[1] = r->spin[2];
    }
    if (v.x || v.y)
        ord_Ground(r) = polytrn_GetHeight(r->pos.pos.x, r->pos.pos.y);
    int32_t code = 0;
    bool bounced = false;
    dcb* hitObject = nullptr;
    Fixed16& z = r->pos.pos.z;
    if (z >= sky_WaterLevel && z < ord_Ground(r)) {
        code = polytrn_GetSurface(r->pos.pos.x, r->pos.pos.y);
        z = ord_Ground(r);
        v.x = mul16(v.x, a->drag);
        v.y = mul16(v.y, a->drag);
        // Rebounds with about a quarter of the fall: -1000 gives (167 + 1000) >> 2 = 291.
        v.z = (kGravity - v.z) >> 2;
        ++ord_Bounces(r);
        bounced = true;
    }
    if (tests) {
        const double dx = double(r->pos.pos.x) - before.x, dy = double(r->pos.pos.y) - before.y,
                     dz = double(r->pos.pos.z) - before.z;
        const Fixed16 length = static_cast<Fixed16>(std::llround(std::sqrt(dx * dx + dy * dy + dz * dz)));
        RoundRay base;
        ray_InitRound(&base, &before, &r->pos.pos, &dir, length);
        // The thrower is skipped, or the grenade could hit him on leaving his hand.
        base.skip[0] = r->user;
        enum class Hit { none, water, object, person } kind = Hit::none;
        RoundRay best = base;
        Fixed16 nearest = length;
        // Keeps the nearest hit within this update's path. Every test starts from a fresh copy of
        // the base segment, and on equal distance the later test wins.
        auto take = [&](const RoundRay& t, Hit k, dcb* o) {
            if (t.hitDistance <= nearest) {
                nearest = t.hitDistance;
                best = t;
                kind = k;
                hitObject = o;
            }
        };
        if (sky_WaterLevel != 0) {
            RoundRay t = base;
            if (ray_HitWaterLevel(&t) == 0)
                take(t, Hit::water, nullptr);
        }
        for (const int32_t pool : kObjectPools) {
            dcb* records = dcb_Pools.pool[pool];
            RoundRay t = base;
            if (records && ray_HitModels(records, dcb_Pools.count[pool], &t, 1) == 0)
                take(t, Hit::object, records + t.hitIndex);
        }
        if (dcb_Pools.pool[0]) {
            RoundRay t = base;
            t.skip[0] = r->user;
            if (ray_HitPersons(&t, round_BulletRadius(r)) == 0)
                take(t, Hit::person, dcb_Pools.pool[0] + t.hitIndex);
        }
        if (kind != Hit::none) {
            if (kind != Hit::water) {
                // Objects report their surface, persons a fixed code; the impact call adds 4 to
                // either.
                if (kind == Hit::object)
                    code = static_cast<int32_t>(best.surface);
                else
                    code = hitObject == obj_Player ? -2 : 19;
                // Gives back the gravity step before the slide, so it is not part of the velocity
                // projected onto the face.
                v.z += kGravity;
                round_SlideOnFace(r, &best, hitObject);
                bounced = true;
            } else {
                hitObject = nullptr;
            }
            // Any hit, water included, returns the grenade to the start of its step, less a
            // quarter unit against its flight.
            r->pos.pos = {before.x - mul16(dir.x, 0x4000), before.y - mul16(dir.y, 0x4000),
                          before.z - mul16(dir.z, 0x4000)};
        }
    }
    r->matrix.m[0][3] = r->pos.pos.x;
    r->matrix.m[1][3] = r->pos.pos.y;
    r->matrix.m[2][3] = r->pos.pos.z;
    // Spawned once with the grenade as owner, then only updated while the pointer is held.
    if (a->moveEffect && !r->effect && r->thinkDelay > 0) {
        SpawnRecord s{};
        s.flags = 1;
        s.effect = static_cast<EffectId>(a->moveEffect);
        s.owner = r;
        s.pos = r->pos.pos;
        s.dir = v;
        r->effect = part_SpawnEffect(&s, 0);
    } else if (r->effect) {
        part_UpdateAttached(r);
    }
    // The fuse fires on exactly 2, so the delay must count through that value.
    if (r->thinkDelay == 2)
        round_Flags(r) |= ROUND_DETONATE;
    // A fast bounce reverses two spin axes and costs 1/32 of the speed: 3200 becomes 3100.
    if (bounced && tests) {
        r->spin[2] = 0u - r->spin[2];
        r->spin[1] = 0u - r->spin[1];
        v.x -= v.x >> 5;
        v.y -= v.y >> 5;
        v.z -= v.z >> 5;
        if (code != 0) {
            // Only ground contacts raise the bounce count, so the sound stops after the fifth of
            // those; hits on objects do not use it up.
            ImpactFx fx{nullptr, hitObject, r->pos.pos, ord_Bounces(r) <= 5 ? 0x400u | IMPACTFX_SOUND : 0x400u};
            ammodef_PlayImpact(a, code + 4, &fx);
        }
    }
}
