// The bird class "sgul" (flocks that follow a leader), the searchlight class
// "slgt" (sweeps, finds and follows persons) and the penguin class "peng"
// (walks, dives into the water and comes out again). Their thinks run on the host;
// clients only wait for the host's state. Sightings are not yet reported to the
// mission events.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/view/target.h"

namespace {

constexpr int32_t kUnit = 0x10000;

int32_t mul22(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); }

bool living(const dcb* o) { return o->item && !(o->flags & DCB_DEAD) && o->hp > 0; }

// The bird's place among the living birds of its group and item, in pool order (0 = the leader).
int32_t flockPlace(const dcb* o, dcb** leader)
{
    dcb* pool = dcb_Pools.pool[1];
    int32_t before = 0;
    *leader = nullptr;
    for (int32_t i = 0; pool && i < dcb_Pools.count[1]; ++i) {
        dcb* b = &pool[i];
        if (b == o)
            break;
        if (living(b) && b->group == o->group && b->item == o->item) {
            if (!*leader)
                *leader = b;
            ++before;
        }
    }
    return before;
}

BinAngle headingTo(int32_t dx, int32_t dy)
{
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    return static_cast<BinAngle>(static_cast<int64_t>(a * 2147483648.0 / 3.14159265358979323846));
}

// The animals' common start: a client only waits for the host's state, a dead
// one waits too (marked moved when asked). True when the think goes on.
bool thinksHere(dcb* o, bool deadMoved)
{
    if (!o)
        return false;
    if (!net_OwnsSimulation || (o->flags & DCB_DEAD)) {
        o->thinkDelay = 1024;
        if (net_OwnsSimulation && deadMoved)
            o->flags |= DCB_MOVED;
        return false;
    }
    return true;
}
// Hit points run out: dead, husk and moved; it waits from now on.
void runOut(dcb* o)
{
    o->flags |= 0x10c;
    cls_TargetSpeed(o) = 0;
    o->thinkDelay = 1024;
}

} // namespace

void objclass_SgulEvent(dcb* o, int32_t, int32_t)
{
    if (!thinksHere(o, true))
        return;
    if (o->hp < 1) {
        runOut(o);
        gull_Formation(o) = 0;
        return;
    }
    dcb* leader = nullptr;
    const int32_t place = flockPlace(o, &leader);
    gull_Turning(o) = 0;
    if (place == 0 || !leader) {
        cls_TargetHeading(o) += 0x1000000u; // the leader circles
        cls_TargetSpeed(o) = 3 * kUnit;
        gull_Formation(o) = 0x400000;
    } else {
        const int32_t k = (place + 1) >> 1, s = (place & 1) ? -k : k;
        const int32_t vx = leader->velocity.x, vy = leader->velocity.y;
        const int32_t ax = leader->pos.pos.x + 16 * vx - o->pos.pos.x + 64 * (vy * s - vx * k);
        const int32_t ay = leader->pos.pos.y + 16 * vy - o->pos.pos.y - 64 * (vy * k + vx * s);
        const int32_t az = leader->pos.pos.z - o->pos.pos.z;
        gull_Formation(o) = gull_Formation(leader);
        // The approximate length takes the sizes of the components.
        const int32_t d = math_ApproxLength(std::abs(ax), std::abs(ay), std::abs(az));
        if (d < 3 * kUnit) {
            cls_TargetHeading(o) = leader->pos.ang[0];
            cls_TargetSpeed(o) = static_cast<uint32_t>(cls_Speed(leader) - cls_Speed(leader) / 64);
        } else {
            int64_t ts = int64_t(4) * d;
            if (ts > 6 * kUnit)
                ts = 6 * kUnit;
            BinAngle h = headingTo(ax, ay);
            const int32_t off = static_cast<int32_t>(h - o->pos.ang[0]);
            if (off > 0x40000000 || off < -0x40000000) {
                gull_Turning(o) = 1;
                for (int32_t n = 0; n < 2 && d < 4 * ts; ++n)
                    ts /= 2;
                if (d < 6 * kUnit)
                    ts = 0x6000;
                h = leader->pos.ang[0];
            }
            cls_TargetSpeed(o) = static_cast<uint32_t>(ts);
            cls_TargetHeading(o) = h;
        }
    }
    const int32_t target = static_cast<int32_t>(cls_TargetSpeed(o));
    int32_t& speed = cls_Speed(o);
    if (target > speed + 0x8000)
        speed += 0x8000;
    else if (target < speed - 0x8000)
        speed -= 0x8000;
    else
        speed = target;
    Fixed22 sn, cs;
    math_SinCosFast(o->pos.ang[0], &sn, &cs);
    o->velocity.x = mul22(speed, cs) >> 6;
    o->velocity.y = mul22(speed, sn) >> 6;
    o->flags |= DCB_MOVED;
    o->thinkDelay = 16;
}

// ---------------------------------------------------------------- searchlights

namespace {

uint32_t fold256(uint32_t diff)
{
    const uint32_t o = (diff >> 24) & 0xFF;
    return o > 128 ? 256 - o : o;
}

BinAngle pitchTo(int32_t dz, int32_t horizontalUnits)
{
    const double a = std::atan2(static_cast<double>(dz) / 65536.0, static_cast<double>(horizontalUnits));
    return static_cast<BinAngle>(static_cast<int64_t>(a * 2147483648.0 / 3.14159265358979323846));
}

int32_t clampAngle(int32_t v, int32_t limit) { return v > limit ? limit : v < -limit ? -limit : v; }

int32_t& followCountdown(dcb* o) { return reinterpret_cast<int32_t&>(o->classArea[5]); }
constexpr uint32_t kLost = 0x40;

} // namespace

dcb* objclass_SearchlightScan(dcb* light, Fixed16* outScore)
{
    if (outScore)
        *outScore = 0;
    dcb* pool = dcb_Pools.pool[0];
    if (!light || !pool)
        return nullptr;
    dcb* best = nullptr;
    int64_t bestScore = 0;
    for (int32_t i = 0; i < dcb_Pools.count[0]; ++i) {
        dcb* p = &pool[i];
        if (!p->item || p->team == 0 || p->team == light->team || (p->flags & DCB_DEAD))
            continue;
        if (p == obj_Player && (game_StartSettings.debugOptions & 0x800))
            continue;
        const int32_t dx = p->pos.pos.x - light->pos.pos.x, dy = p->pos.pos.y - light->pos.pos.y,
                      dz = p->pos.pos.z - light->pos.pos.z;
        const int32_t d = math_ApproxLength(std::abs(dx), std::abs(dy), std::abs(dz)) >> 16;
        if (d >= 1000)
            continue;
        const uint32_t h = fold256(headingTo(dx, dy) - light->pos.ang[0]);
        const uint32_t v =
            fold256(pitchTo(dz, math_ApproxLength(std::abs(dx), std::abs(dy), 0) >> 16) - light->pos.ang[1]);
        if (h > 16 || v > 16)
            continue;
        if (target_ClearLine(light, p, &light->pos.pos, &p->pos.pos) != 1)
            continue;
        const int64_t factor = d == 0 ? 100 * kUnit : (int64_t(100) * kUnit) / d;
        int64_t score = factor * (16 - static_cast<int64_t>(h)) / 16;
        if (p->flags & 0x4000)
            score *= 6;
        if (p->flags & DCB_NETPLAYER)
            score *= 2;
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    if (best && outScore) {
        const Fixed16 sight = light->aidata ? light->aidata->sightFactor : kUnit;
        int64_t s = (bestScore * sight) >> 16;
        if (light->aidata && light->aidata->alert == 0)
            s /= 4;
        *outScore = static_cast<Fixed16>(s > INT32_MAX ? INT32_MAX : s);
    }
    return best;
}

void objclass_SlgtEvent(dcb* o, int32_t, int32_t)
{
    if (!thinksHere(o, true))
        return;
    if (o->hp < 1) {
        Placement at = o->pos;
        at.pos.z += kUnit;
        server_SendBlastKind0(o->user, &at, 0);
        runOut(o);
        cls_TargetHeading(o) = o->pos.ang[0];
        o->velocity = {0, 0, 0};
        o->spin[0] = o->spin[1] = o->spin[2] = 0;
        return;
    }
    if (slgt_BaseHeading(o) == 0) {
        slgt_BaseHeading(o) = o->pos.ang[0] | 1u;
        slgt_BasePitch(o) = o->pos.ang[1];
        slgt_Sweep(o) = 0x20000000;
        cls_TargetHeading(o) = slgt_BaseHeading(o) + 0x20000000u;
        slgt_TargetPitch(o) = o->pos.ang[1];
    }
    Aidata* ai = o->aidata;
    if (ai && ai->target) {
        dcb* t = ai->target;
        if (--followCountdown(o) > 0 && !(ai->flags & kLost)) {
            if (t->flags & DCB_DEAD)
                ai->flags |= kLost;
            ai->pendingPos = t->pos.pos; // remembered target position
            const int32_t dx = t->pos.pos.x - o->pos.pos.x, dy = t->pos.pos.y - o->pos.pos.y;
            const int32_t jitterH = (math_Random2() - 32768) * 64, jitterP = (math_Random2() - 32768) * 64;
            const int32_t h = static_cast<int32_t>(headingTo(dx, dy) - slgt_BaseHeading(o)) + jitterH;
            cls_TargetHeading(o) = slgt_BaseHeading(o) + static_cast<uint32_t>(clampAngle(h, 0x20000000));
            const int32_t flat = math_ApproxLength(std::abs(dx), std::abs(dy), 0) >> 16;
            const int32_t p =
                static_cast<int32_t>(pitchTo(t->pos.pos.z - o->pos.pos.z, flat) - slgt_BasePitch(o)) + jitterP;
            slgt_TargetPitch(o) = slgt_BasePitch(o) + static_cast<uint32_t>(clampAngle(p, 0x8000000));
            o->flags |= DCB_MOVED;
            o->thinkDelay = 32;
            return;
        }
        ai->target = nullptr;
    }
    Fixed16 score = 0;
    dcb* seen = objclass_SearchlightScan(o, &score);
    if (ai && seen && score > math_Random()) {
        ai->target = seen;
        ai->flags &= ~kLost;
        followCountdown(o) = 8;
    } else if (ai)
        ai->target = nullptr;
    o->thinkDelay = 16;
}

// ---------------------------------------------------------------- penguins

void objclass_PengEvent(dcb* o, int32_t event, int32_t)
{
    if (!o)
        return;
    if (!net_OwnsSimulation && event == 4)
        o->flags |= DCB_DEAD | DCB_HUSK; // the host's notice of its death
    if (!thinksHere(o, false))
        return;
    if (o->hp < 1) {
        runOut(o);
        return;
    }
    // Path following belongs to the class think functions; without a path it stands.
    cls_TargetSpeed(o) = 0;
    const uint32_t mode = peng_Mode(o);
    const int32_t speed = cls_Speed(o);
    const int64_t ahead = mode == 2 ? int64_t(speed) * 3 / 2 : int64_t(speed) * 2;
    Fixed22 sn, cs;
    math_SinCosFast(o->pos.ang[0], &sn, &cs);
    const Fixed16 ax = o->pos.pos.x + static_cast<int32_t>((ahead * cs) >> 22);
    const Fixed16 ay = o->pos.pos.y + static_cast<int32_t>((ahead * sn) >> 22);
    const Fixed16 g = polytrn_GetHeight(ax, ay);
    const Fixed16 w = sky_WaterLevel;
    const Fixed16 under = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
    auto splash = [o]() { server_BroadcastEffect(&o->pos.pos, Effect_BigSplash, nullptr); };
    switch (mode) {
    case 0:
        if (g < w) {
            peng_Mode(o) = 1;
            peng_Countdown(o) = 4096;
        }
        break;
    case 1:
        if (under < w - 0x4000 && o->pos.pos.z <= w - 0x1000) {
            splash();
            peng_Mode(o) = 2;
            o->pos.ang[1] = 0xC8000000u;
            o->flags |= DCB_MOVED;
        }
        break;
    case 2:
        if (g > w) {
            splash();
            peng_Mode(o) = 3;
            peng_Countdown(o) = 7168;
            o->flags |= DCB_MOVED;
        }
        break;
    case 3:
        if (static_cast<int32_t>(peng_Countdown(o)) < 1 && o->pos.pos.z <= under + 0x1000) {
            peng_Mode(o) = 4;
            o->pos.ang[1] = 0xC4000000u;
            o->flags |= DCB_MOVED;
        }
        break;
    case 4:
        if (static_cast<int32_t>(o->pos.ang[1]) >= 0) {
            peng_Mode(o) = 0;
            o->flags |= DCB_MOVED;
        }
        if (g < w) {
            peng_Mode(o) = 1;
            peng_Countdown(o) = 4096;
            o->flags |= DCB_MOVED;
        }
        break;
    default:
        break;
    }
    o->thinkDelay = 8;
}
