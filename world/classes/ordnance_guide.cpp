// The guidance of the rocket, the heat seeker, the Hellfire and the artillery strike.
#include "ai/core/ai.h"
#include "ai/heli/heli.h"
#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "terrain_fx/terrain/polytrn.h"
#include "ui/hud/hudtrack.h"
#include "world/classes/classfn.h"
#include "world/classes/ordnance.h"
#include "world/objects/obj.h"
#include "world/rounds/round.h"
#include "world/view/target.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kTwoDegrees = 0x16C16C0;
// 90 times the whole BinAngle degree 11930464, a hair under a quarter turn.
constexpr uint32_t kBehind = 0x3FFFFFC0;
constexpr uint32_t kPassed = 0x471C7180; // 100 degrees
constexpr Fixed16 kReached = 0x8000;     // 0.5 units

// The Hellfire's loft: the fraction of the launch range below which a phase
// ends, and how high above the aim point (times the launch range) it climbs.
constexpr Fixed16 kLoftThreshold[5] = {0x10000, 0x8CCC, 0x8000, 0x4CCC, 0x2666};
// Indexed by phase, like the thresholds. At a launch range of 1000 units, phase 1 aims 500 units
// above the aim point and ends below 550 units of horizontal range; phase 2 aims 400 above and
// ends below 500; phase 3 aims 150 above and ends below 300.
constexpr Fixed16 kLoftClimb[5] = {0x9999, 0x8000, 0x6666, 0x2666, 0};

const AmmoDef* ammoOf(const dcb* r)
{
    const int32_t n = static_cast<int32_t>(r->ammo);
    return n >= 0 && n < ammodef_Count() ? ammodef_Get(n) : nullptr;
}

// The result is a 16.16 distance per update: a velocity of 620 gives 655360, or 10 units.
int32_t speedOf(const AmmoDef* a) { return static_cast<int32_t>((int64_t(a->velocity) << 16) / 62); }

// Negating as unsigned also handles the half turn 0x80000000, which has no positive int32_t.
uint32_t uabs(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// ORD_FINISHED makes later updates of the heat seeker and the Hellfire return before they steer.
void detonate(dcb* r)
{
    ord_State(r) |= ORD_FINISHED;
    round_Flags(r) |= ROUND_DETONATE;
    ordnance_Send(r, ORDNET_DETONATE);
}

// The matrix is built anew from the placement's angles, so the offsets are relative to the current
// heading.
OrdAngles anglesTo(dcb* r, const GameVector& point)
{
    GameMatrix m;
    math_AnglesToMatrix(&m, &r->pos);
    OrdAngles a{};
    ordnance_TargetAngles(&a, &m, &point);
    return a;
}

// The user's item target function: the placement and object it gives, or false.
bool askTarget(dcb* user, int32_t word, Placement* place, dcb** target)
{
    if (!user || !user->itemDef || !user->itemDef->target)
        return false;
    // True only says that the function was asked; the target may still be null, so callers test it
    // themselves.
    user->itemDef->target(user, word, place, target);
    return true;
}

// The generator of math_Random run on a word of its own.
uint32_t randomStep(uint32_t s)
{
    // Depends on its argument alone, so the same start word repeats the same sequence, and 0 steps
    // on to 1.
    const uint32_t v = ((s << 11) | (s >> 21)) + s;
    return ((v << 4) | (v >> 28)) ^ 1u;
}

} // namespace

// Searches from the round's own placement, so the cone turns with it. The result may be a flare,
// which callers must tell apart before locking.
dcb* stng_ChooseTarget(dcb* r)
{
    const AmmoDef* a = ammoOf(r);
    Seeker s{};
    s.placement = &r->pos;
    s.owner = r;
    s.flags = SEEK_NARROW | SEEK_PERSONS | SEEK_ITEMS | SEEK_DECOYS | SEEK_NOT_USER;
    s.scoring = net_MultiplayerGame ? 11 : 6;
    s.narrowRange = a ? static_cast<Fixed16>(static_cast<uint32_t>(a->heatDetectRange) << 16) : 0;
    s.narrowAngle = a ? a->boresightMaxAngle : 0;
    // The user's team counts while there is a user, else the one stored in the round.
    s.team = r->user ? r->user->team : r->team;
    return target_Acquire(&s, nullptr, 0);
}

// Nothing is steered here; the phase goes from 0 to 1 once and then stays.
void rokt_Update(dcb* r)
{
    if (ord_Phase(r) == 0)
        ord_Phase(r) = 1;
}

void stng_Update(dcb* r)
{
    const AmmoDef* a = ammoOf(r);
    uint32_t& state = ord_State(r);
    if (!a || (state & ORD_FINISHED))
        return;
    // Above 0 it counts down to the next search, 0 means search now, and -1 stays put and means no
    // search.
    int32_t& countdown = ord_Countdown(r);
    if (countdown > 0)
        --countdown;
    const bool host = net_OwnsSimulation != 0;
    const bool mp = net_MultiplayerGame != 0;
    if (mp && r->thinkDelay == -1)
        ordnance_Send(r, ORDNET_DETONATE);

    // The first two updates only take over the launcher's target; steering begins after them.
    if (round_MaxAge(r) - r->thinkDelay < 2) {
        if (!(state & ORD_LAUNCHED)) {
            state |= ORD_LAUNCHED;
            Placement place{};
            dcb* target = nullptr;
            if (askTarget(r->user, 0, &place, &target)) {
                // The position is kept even without a target object, so the round can steer for a
                // bare point.
                ord_SetVec(r, ORD_TARGET_POS, place.pos);
                for (int32_t k = 0; k < 3; ++k)
                    ord_TargetAngle(r, k) = place.ang[k];
            }
            if (target) {
                state |= ORD_LOCKED;
                ord_SetTarget(r, target);
                // A client does not search by itself, so its countdown is switched off.
                countdown = mp && !host ? -1 : 15;
            } else {
                countdown = mp ? -1 : 15;
            }
        }
        return;
    }

    dcb* target = ord_Target(r);
    if ((state & ORD_LOCKED) && target && target->hp < 1) {
        ord_SetTarget(r, nullptr);
        target = nullptr;
        // With 0 the host searches again in this same update, a few lines below.
        countdown = host ? 0 : -1;
        if (host)
            ordnance_Send(r, ORDNET_LOCK_LOST);
    }
    if (host && countdown == 0) {
        countdown = 15;
        if (dcb* chosen = stng_ChooseTarget(r)) {
            if (!round_IsAirFlare(chosen)) {
                state |= ORD_LOCKED;
                ord_SetTarget(r, chosen);
                target = chosen;
                ordnance_Send(r, ORDNET_LOCKED);
            } else {
                // A flare draws the seeker to where it is; it is never locked.
                ord_SetVec(r, ORD_TARGET_POS, chosen->pos.pos);
                for (int32_t k = 0; k < 3; ++k)
                    ord_TargetAngle(r, k) = chosen->pos.ang[k];
                ord_SetTarget(r, nullptr);
                target = nullptr;
                ordnance_Send(r, ORDNET_AIM_POINT);
            }
        }
    }

    // Keeps the rule that ORD_LOCKED implies a target, which the code below relies on when it uses
    // the pointer.
    if (!target)
        state &= ~uint32_t(ORD_LOCKED);
    GameVector aim = ord_Vec(r, ORD_TARGET_POS);
    if (state & ORD_LOCKED) {
        dcb_GetTargetPoint(&aim, target);
        // Storing the point each update lets the round fly on to the last known place after the
        // lock is lost.
        ord_SetVec(r, ORD_TARGET_POS, aim);
    } else if (aim.x == 0 && aim.y == 0 && aim.z == 0) {
        // All zero means that no aim point was ever given, and the round flies on unguided.
        return;
    }
    const OrdAngles ang = anglesTo(r, aim);

    if (host) {
        const uint32_t ay = uabs(ang.yaw), ap = uabs(ang.pitch);
        // Holds off the next search while the round is still turning in: 15 updates in a row
        // within two degrees must pass first.
        if (ay > kTwoDegrees || ap > kTwoDegrees)
            countdown = 15;
        // Taken without wrapping: an unlimited boresight (all bits set) never loses the lock.
        const uint64_t lose = uint64_t(a->boresightMaxAngle) * 8;
        // The lock holds out to eight times the boresight angle: with 3 degrees it breaks beyond
        // 24. The countdown of 0 then starts a search on the next update.
        if ((state & ORD_LOCKED) && (ay > lose || ap > lose)) {
            state &= ~uint32_t(ORD_LOCKED);
            ord_SetTarget(r, nullptr);
            target = nullptr;
            countdown = 0;
            ordnance_Send(r, ORDNET_LOCK_LOST);
        }
        if (ap > kBehind || ay > kBehind)
            detonate(r);
        ord_LastRange(r) = ang.range;
        if (ang.range < kReached) {
            detonate(r);
            return;
        }
        // The AI of the target is told on every update in which the locked round is within 400
        // units horizontally.
        if ((state & ORD_LOCKED) && target->aiBlock && ang.horizontal < 400 * 65536) {
            AiMessage m{};
            m.code = 12;
            m.block = static_cast<uint16_t>(ai_BlockIndex(target->aiBlock));
            ai_PostMessage(&m);
        }
    }
    if ((state & ORD_LOCKED) && obj_Player && target == obj_Player) {
        hud_MissileWarning = 31;
        hud_TrackObject(r);
    }
    if (state & ORD_LOCKED)
        heli_WarnMissile(target);
    // Steering takes pitch first, while OrdAngles stores yaw first.
    const int32_t offsets[2] = {ang.pitch, ang.yaw};
    ordnance_Steer(r, offsets, speedOf(a));
}

void hlfr_Update(dcb* r)
{
    uint32_t& state = ord_State(r);
    dcb* user = r->user;
    if (!user) {
        state |= ORD_FINISHED;
        return;
    }
    const AmmoDef* a = ammoOf(r);
    // Guidance pauses while the launcher is not moved by heli_Move. ORD_FINISHED is not set for
    // that, so it can resume.
    if (!a || (state & ORD_FINISHED) || user->update != heli_Move)
        return;
    uint32_t& phase = ord_Phase(r);
    int32_t& countdown = ord_Countdown(r);
    OrdAngles ang{};
    bool keepLast = false;
    // Raised above the aim point by the phase's climb times the launch range.
    auto lofted = [&](GameVector p, int32_t row) {
        p.z += static_cast<int32_t>((int64_t(kLoftClimb[row]) * ord_LaunchRange(r)) >> 16);
        return p;
    };
    auto fraction = [&](const OrdAngles& g) {
        const Fixed16 l = ord_LaunchRange(r);
        // A launch range of 0 yields 1.0, which avoids the division and is under none of the
        // thresholds tested.
        return g.horizontal == l || l == 0 ? 0x10000 : static_cast<int32_t>((int64_t(g.horizontal) << 16) / l);
    };
    // The launcher's target function answers where the target is; without one a
    // locked target is followed by its fire point, else the stored aim point holds.
    auto retarget = [&] {
        Placement place{};
        dcb* t = nullptr;
        GameVector p = ord_Vec(r, ORD_AIM_POINT);
        if (askTarget(user, 5, &place, &t)) {
            p = place.pos;
            // May store no target, which clears the earlier one.
            ord_SetTarget(r, t);
        } else if (dcb* locked = (state & ORD_LOCKED) ? ord_Target(r) : nullptr) {
            dcb_GetTargetPoint(&p, locked);
        }
        ord_SetVec(r, ORD_TARGET_POS, p);
    };

    if (phase == 0) {
        // The countdown runs upward in this phase: starting from 0, six updates pass without
        // guidance.
        if (countdown < 6) {
            ++countdown;
            return;
        }
        if (!(state & ORD_LAUNCHED)) {
            state |= ORD_LAUNCHED;
            if (user->aidata && user->aidata->target) {
                dcb* t = user->aidata->target;
                state |= ORD_LOCKED;
                ord_SetTarget(r, t);
                GameVector p;
                dcb_GetTargetPoint(&p, t);
                ord_SetVec(r, ORD_TARGET_POS, p);
            } else {
                Placement place{};
                dcb* t = nullptr;
                if (askTarget(user, 5, &place, &t)) {
                    ord_SetVec(r, ORD_TARGET_POS, place.pos);
                    ord_SetTarget(r, t);
                }
            }
        }
        ang = anglesTo(r, ord_Vec(r, ORD_TARGET_POS));
        if (ang.horizontal == 0) {
            detonate(r);
            return;
        }
        // Held between 300 and 1000 units. A target 150 units away counts as 300, so phase 1 still
        // aims 150 units above it.
        ord_LaunchRange(r) = std::clamp(ang.horizontal, Fixed16(0x12C0000), Fixed16(0x3E80000));
        // Phases 1 and 2 overwrite the target position with the raised point. Raising this
        // untouched copy each time keeps the climb from adding up.
        ord_SetVec(r, ORD_AIM_POINT, ord_Vec(r, ORD_TARGET_POS));
        ordnance_Send(r, ORDNET_KEEP_ALIVE);
        state |= ORD_PHASED;
        phase = 1;
    }
    if (phase == 1 || phase == 2) {
        const GameVector p = lofted(ord_Vec(r, ORD_AIM_POINT), static_cast<int32_t>(phase));
        ord_SetVec(r, ORD_TARGET_POS, p);
        ang = anglesTo(r, p);
        if (fraction(ang) < kLoftThreshold[phase]) {
            ++phase;
            state |= ORD_PHASED;
        }
    } else if (phase == 3) {
        // From here on the target is followed again; the two phases before flew by the point
        // stored at launch.
        retarget();
        const GameVector p = lofted(ord_Vec(r, ORD_TARGET_POS), 3);
        ang = anglesTo(r, p);
        if (fraction(ang) < kLoftThreshold[3]) {
            state |= ORD_PHASED;
            phase = 4;
            ord_LastRange(r) = 0x7FFFFFFF;
            countdown = 0;
            keepLast = true; // the first update of the last phase cannot count as passing
        }
    } else {
        retarget();
        ang = anglesTo(r, ord_Vec(r, ORD_TARGET_POS));
        // Both signs are needed: a large angle alone may be a turn still under way, and a growing
        // range alone may come from a fleeing target.
        if ((uabs(ang.yaw) > kPassed || uabs(ang.pitch) > kPassed) && ang.range > ord_LastRange(r)) {
            detonate(r);
            return;
        }
    }
    if (state & ORD_PHASED) {
        state &= ~uint32_t(ORD_PHASED);
        ordnance_Send(r, ORDNET_PHASE);
    }
    if (!keepLast)
        ord_LastRange(r) = ang.range;
    const int32_t base = speedOf(a);
    // The limits are 1.5 times the ammunition's speed and a quarter of that: at 10 units per
    // update, 15 and 3.75.
    const int32_t top = static_cast<int32_t>((int64_t(base) * 0x18000) >> 16);
    const int32_t low = static_cast<int32_t>((int64_t(top) * 0x4000) >> 16);
    const GameVector& v = r->velocity;
    const double sq = double((int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z) >> 16);
    // The sum was shifted down by 16, so its root has 8 fraction bits and the shift restores 16:
    // 65536 gives 256, then 65536 again.
    const int32_t speed = static_cast<int32_t>(std::llround(std::sqrt(sq)) << 8);
    const int32_t offsets[2] = {ang.pitch, ang.yaw};
    ordnance_Steer(r, offsets, std::clamp(speed, low, top));
    // Must follow the steering, which sets the velocity. The next update reads the speed back from
    // it, so a dive gains speed and a climb loses it.
    r->velocity.z -= 167;
}

void arty_Update(dcb* r)
{
    r->velocity = GameVector{};
    const uint32_t start = arty_StartUpdate(r);
    if (start && arty_ShellsLeft(r) > 0) {
        const uint32_t elapsed = obj_WorldUpdateCounter - start;
        // After the delay one update in 32 may fire, chosen by bits 16 to 20 of ang[2]. With 5
        // there and a delay of 40, shells leave at 69, 101 and so on.
        if (int64_t(elapsed) > arty_Delay(r) && ((r->pos.ang[2] >> 16) & 31) == (elapsed & 31)) {
            const uint32_t s1 = randomStep(r->pos.ang[1]);
            const uint32_t s2 = randomStep(s1);
            // ang[1] holds the strike's random word between shells; without storing it back, all
            // shells would fall on one spot.
            r->pos.ang[1] = s2;
            Placement shell = r->pos;
            Fixed22 sn, cs;
            math_SinCosFast(shell.ang[0] - (s2 << 16), &sn, &cs);
            // From 0 to just under 100 units: a masked value of 0x10000 gives 50.
            const int64_t distance = (int64_t(s1 & 0x1FFFF) * 3276800) >> 16;
            shell.pos.x += static_cast<int32_t>((distance * cs) >> 22);
            shell.pos.y += static_cast<int32_t>((distance * sn) >> 22);
            // 45875200 is 700 units above the coarse ground.
            shell.pos.z = polytrn_GetCoarseHeight(shell.pos.x, shell.pos.y) + 45875200;
            // 270 degrees, replacing the random word that came along with the copied placement.
            shell.ang[1] = 0xBFFFFF40u;
            weapon_LaunchRound(&shell, r->user, static_cast<int32_t>(arty_Payload(r)));
            --arty_ShellsLeft(r);
        }
    }
    ordnance_Send(r, ORDNET_KEEP_ALIVE);
}
