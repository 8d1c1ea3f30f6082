// Automatic lob aiming: private copies of rounds flown ahead of the shot, one
// straight to find where the shooter looks, then lobbed ones at trial pitches.
#include "world/weapons/charattr.h"

#include "foundation/math/fixmath.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"
#include "world/rounds/round.h"
#include "world/rounds/roundray.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Updates the straight look copy may fly; replaces the maxAge that charattr_SimInit gave it, so it
// bounds how far ahead a target is found.
constexpr int32_t kAimLife = 100;
constexpr BinAngle kFirstStep = 95443712; // 8 degrees
constexpr int32_t kTrials = 12;
constexpr int64_t kNearHalfUnits = 60; // 30 units
// Compared with a miss that is a multiple of 32768 (half units shifted left by 15), so it is met
// when the rounded distance is zero half units.
constexpr int64_t kCloseEnough = 512;

// contact and ended both finish a flight, but ended means nothing was touched and no contact point
// is written.
enum class Step { moved, contact, ended };

// A copy's own life counter (updates left).
int32_t& life(dcb& c) { return c.thinkDelay; }

// Unsigned because three squares of full-range components reach 3 * 2^62, which passes the signed
// 64-bit limit but fits here.
uint64_t speedSquared(const GameVector& v)
{
    auto sq = [](int32_t c) { return uint64_t(std::llabs(c)) * uint64_t(std::llabs(c)); };
    return sq(v.x) + sq(v.y) + sq(v.z);
}

// Distance in half units: each difference shifted right by 15, squared and summed, the root rounded.
int64_t halfUnits(const GameVector& a, const GameVector& b)
{
    // Positions carry 16 fraction bits, so a shift by 15 leaves half units: 30 units apart is
    // 1966080, which becomes 60.
    const int64_t dx = (int64_t{a.x} - b.x) >> 15, dy = (int64_t{a.y} - b.y) >> 15, dz = (int64_t{a.z} - b.z) >> 15;
    return std::llround(std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)));
}

} // namespace

void charattr_SimInit(dcb* shooter, dcb* copy, const Placement* pose, int32_t ammo)
{
    // Clearing comes before the checks: with an unknown ammunition or no pose the copy keeps a
    // life of 0, and its first step ends the flight. It also wipes what an earlier trial left when
    // a copy is reused.
    std::memset(copy, 0, sizeof(dcb));
    const AmmoDef* a = ammodef_Get(ammo);
    if (!a || !pose)
        return;
    copy->user = shooter;
    copy->pos.pos = pose->pos;
    copy->pos.ang[0] = pose->ang[0];
    copy->pos.ang[1] = pose->ang[1];
    Fixed22 sy, cy, sp, cp;
    math_SinCos(pose->ang[0] & 0xFFFF0000u, &sy, &cy);
    math_SinCos(pose->ang[1] & 0xFFFF0000u, &sp, &cp);
    // Units per second become 16.16 units per update at 62 updates a second: a velocity of 620
    // gives 655360, ten units a step. The sines have 22 fraction bits, hence the shifts by 22
    // after each product.
    const int64_t speed = int64_t{a->velocity} * 65536 / 62;
    copy->velocity = {static_cast<int32_t>((speed * ((int64_t{cy} * cp) >> 22)) >> 22),
                      static_cast<int32_t>((speed * ((int64_t{sy} * cp) >> 22)) >> 22),
                      static_cast<int32_t>((speed * sp) >> 22)};
    round_Flags(copy) = a->flags;
    life(*copy) = a->maxAge;
    round_MaxAge(copy) = a->maxAge;
    round_BulletRadius(copy) = a->radius;
    round_BulletMass(copy) = static_cast<uint32_t>(a->mass);
    copy->ammo = static_cast<uint32_t>(ammo);
    if (a->flags & AMMO_TGRENADE)
        life(*copy) -= static_cast<int32_t>((pose->ang[0] >> 16) & 0x7F);
}

namespace {

// One step of a copy; on a contact the copy stands at the contact point.
Step simStep(dcb& c, bool lobbed)
{
    const uint32_t flags = round_Flags(&c);
    const bool tgrenade = flags & AMMO_TGRENADE;
    const int64_t speed = std::llround(std::sqrt(static_cast<double>(speedSquared(c.velocity))));
    GameVector& p = c.pos.pos;
    // The flight ends without contact when life is spent, below -1 unit unless the round ignores
    // collision, when the next step would pass -1000 units, or when a round other than a tgrenade
    // is under water and slower than a quarter unit per update.
    if (life(c) <= 0 || (!(flags & AMMO_NOCOLLIDE) && p.z < -65536) || int64_t{p.z} + c.velocity.z < -1000LL * 65536 ||
        (p.z < sky_WaterLevel && speed < 0x4000 && !tgrenade))
        return Step::ended;
    Step result = Step::moved;
    if (speed > 0) {
        // Scales the velocity to a 16.16 direction of length one. For a velocity of 655360 along
        // x, inv is 6553 and dir.x 65530, just under 65536 from truncation. A speed of 0 must not
        // get here, as it is the divisor.
        const int64_t inv = (int64_t{1} << 32) / speed;
        const GameVector dir{static_cast<int32_t>((c.velocity.x * inv) >> 16),
                             static_cast<int32_t>((c.velocity.y * inv) >> 16),
                             static_cast<int32_t>((c.velocity.z * inv) >> 16)};
        const GameVector end{static_cast<int32_t>(int64_t{p.x} + c.velocity.x),
                             static_cast<int32_t>(int64_t{p.y} + c.velocity.y),
                             static_cast<int32_t>(int64_t{p.z} + c.velocity.z)};
        RoundRay ray;
        ray_InitRound(&ray, &p, &end, &dir, static_cast<Fixed16>(std::min<int64_t>(speed, INT32_MAX)));
        // The copy starts at the shooter's own position, so the shooter is left out of the ray.
        ray.skip[0] = c.user;
        int64_t best = INT64_MAX;
        // Models, persons and water are tested with a fresh copy of the same ray, and a result of
        // 0 means a hit. The smallest distance wins, so the order of the tests does not decide
        // what is touched.
        for (const int32_t pool : {2, 1}) {
            if (!dcb_Pools.pool[pool] || dcb_Pools.count[pool] <= 0)
                continue;
            RoundRay m = ray;
            const int32_t clear = lobbed ? ray_HitModelsOneSided(dcb_Pools.pool[pool], dcb_Pools.count[pool], &m)
                                         : ray_HitModelsAnySide(dcb_Pools.pool[pool], dcb_Pools.count[pool], &m);
            if (clear == 0 && m.hitDistance < best)
                best = m.hitDistance;
        }
        if (dcb_Pools.pool[0]) {
            RoundRay m = ray;
            if (ray_HitPersons(&m, round_BulletRadius(&c)) == 0 && m.hitDistance < best)
                best = m.hitDistance;
        }
        {
            RoundRay m = ray;
            if (ray_HitWaterLevel(&m) == 0 && m.hitDistance < best)
                best = m.hitDistance;
        }
        if (best != INT64_MAX) {
            // Stops short of the surface, by 1/8 unit for a tgrenade and 1/64 unit for others. A
            // hit nearer than that gives a negative value and puts the copy slightly behind its
            // start.
            const int64_t back = best - (tgrenade ? 0x2000 : 0x400);
            p = {static_cast<int32_t>(p.x + ((dir.x * back) >> 16)), static_cast<int32_t>(p.y + ((dir.y * back) >> 16)),
                 static_cast<int32_t>(p.z + ((dir.z * back) >> 16))};
            result = Step::contact;
        } else {
            p = end;
        }
    }
    // The move above used the old velocity; gravity and then drag shape the next step. 167 per
    // update is about 9.8 units per second squared (167 * 62 * 62 / 65536). Straight flights skip
    // both and keep their speed.
    if (lobbed && result != Step::contact) {
        if (!(flags & AMMO_NOGRAVITY))
            c.velocity.z -= tgrenade && p.z < sky_WaterLevel ? 20 : 167;
        round_ApplyDrag(&c);
    }
    --life(c);
    return result;
}

// Flies a copy until it touches something: true with the contact point.
bool simFly(dcb& c, bool lobbed, GameVector* contact)
{
    // Every step spends one update of life, so this ends within it.
    for (;;) {
        const Step s = simStep(c, lobbed);
        if (s == Step::ended)
            return false;
        if (s == Step::contact) {
            *contact = c.pos.pos;
            return true;
        }
    }
}

} // namespace

int32_t charattr_SimTrace(dcb* copy, GameVector* contact) { return copy && contact && simFly(*copy, false, contact); }
int32_t charattr_SimLob(dcb* copy, GameVector* contact) { return copy && contact && simFly(*copy, true, contact); }

int32_t charattr_AutoLobAim(dcb* shooter, BinAngle* pitch)
{
    if (!shooter || !pitch)
        return 0;
    *pitch = shooter->pos.ang[1];
    const WeaponDef* def = shooter->weapon ? shooter->weapon->def : nullptr;
    const AmmoDef* ammo = def ? ammodef_Get(def->roundType) : nullptr;
    if (!ammo || !(ammo->flags & (AMMO_M406HE | AMMO_FGRENADE | AMMO_TGRENADE)))
        return 0;
    if (!charattr_HasAttribute(shooter->charClass, CHARATTR_AUTOLOB))
        return 0;
    dcb copy; // the aim's own round copy, never a live round
    const Placement from{shooter->pos.pos, {shooter->pos.ang[0], shooter->pos.ang[1], 0}};
    // The look copy flies as ammunition 0 whatever the weapon fires, along the shooter's yaw and
    // pitch.
    charattr_SimInit(shooter, &copy, &from, 0);
    life(copy) = kAimLife;
    GameVector aim{};
    if (!simFly(copy, false, &aim) || halfUnits(aim, shooter->pos.pos) < kNearHalfUnits)
        return 0;
    Placement trial = from;
    int32_t step = static_cast<int32_t>(kFirstStep);
    bool found = false;
    BinAngle best = shooter->pos.ang[1];
    int64_t previous = INT64_MAX;
    // Walks the pitch in steps while each trial lands nearer than the one before, else turns back
    // with half the step. With misses of 40, 20 and 30 half units at P, P+8 and P+16 degrees, the
    // step becomes -4 and the next trial is at P+12.
    for (int32_t i = 0; i < kTrials; ++i) {
        charattr_SimInit(shooter, &copy, &trial, def->roundType);
        GameVector hit{};
        // A trial without contact leaves the pitch where it was, so every later one would repeat it.
        if (!simFly(copy, true, &hit))
            break;
        const int64_t miss = halfUnits(hit, aim) << 15;
        if (miss < previous) {
            best = trial.ang[1];
            found = true;
        }
        if (miss <= kCloseEnough)
            break;
        if (miss >= previous)
            step = -(step / 2);
        trial.ang[1] += static_cast<BinAngle>(step);
        previous = miss;
    }
    *pitch = found ? best : shooter->pos.ang[1];
    return 1;
}
