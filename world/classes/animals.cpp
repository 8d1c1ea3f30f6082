// The bird class "sgul" (flocks that follow a leader), the searchlight class
// "slgt" (sweeps, finds and follows persons), the penguin class "peng"
// (walks, dives into the water and comes out again) and the fish class "prnh"
// (swims under the surface and bites persons in the water). Their thinks run on
// the host; clients only wait for the host's state.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/math/fixmath.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/classfn.h"
#include "world/classes/classthink.h"
#include "world/classes/classwords.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/rounds/blast.h"
#include "world/rounds/impact.h"
#include "world/view/target.h"

namespace {

// One world unit in 16.16 fixed point. Positions, speeds and scores below are written as multiples
// of it.
constexpr int32_t kUnit = 0x10000;

// Multiplies by a factor with 22 fraction bits, where 0x400000 is 1.0. The product is formed in 64
// bits because it outgrows 32: 3 units times 0x200000 (one half) gives 0x18000, or 1.5 units.
int32_t mul22(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); }

// A pool slot without an item does not count, so pool loops can pass over it with this test.
bool living(const dcb* o) { return o->item && !(o->flags & DCB_DEAD) && o->hp > 0; }

// The bird's place among the living birds of its group and item, in pool order (0 = the leader).
int32_t flockPlace(const dcb* o, dcb** leader)
{
    dcb* pool = dcb_Pools.pool[1];
    int32_t before = 0;
    *leader = nullptr;
    for (int32_t i = 0; pool && i < dcb_Pools.count[1]; ++i) {
        dcb* b = &pool[i];
        // Counting stops at the bird itself, so its place depends on the living birds before it.
        // When the leader dies, the next living bird finds nobody ahead, gets place 0 and takes
        // over without any message.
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

// Gives the direction as a binary angle in which the full 32-bit range is one turn, counted from
// +x towards +y: (0, 1) becomes 0x40000000, a quarter turn. The step through int64_t holds
// negative angles and the half turn before they wrap to 32 bits. Equal points give 0.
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
// A watcher spotting a person, in the four pairings of the mission facts.
void noteSighting(const dcb* w, const dcb* p)
{
    event_NoteGroupSpottedGroup(w->group, p->group);
    event_NoteObjectSpottedGroup(w->missionId, p->group);
    event_NoteGroupSpottedObject(w->group, p->missionId);
    event_NoteObjectSpottedObject(w->missionId, p->missionId);
}

// Hit points run out: dead, husk and moved; it waits from now on.
void runOut(dcb* o)
{
    // Once the dead flag is set, thinksHere turns later thinks away, so the death branch of a
    // bird, light or penguin is passed once on the host.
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
        // Moves the wanted heading on by 1/256 of a turn per think, so a full circle takes 256
        // thinks.
        cls_TargetHeading(o) += 0x1000000u; // the leader circles
        cls_TargetSpeed(o) = 3 * kUnit;
        gull_Formation(o) = 0x400000;
    } else {
        // Places alternate between two sides and step back in pairs: places 1 and 2 get k = 1 with
        // s = -1 and 1, places 3 and 4 get k = 2 with s = -2 and 2. This makes a V behind the
        // leader.
        const int32_t k = (place + 1) >> 1, s = (place & 1) ? -k : k;
        const int32_t vx = leader->velocity.x, vy = leader->velocity.y;
        // The offset to the bird's slot in the V. 16 * v leads the leader by one think delay, and
        // 64 * v undoes the >> 6 used when velocity is made, so the slot lies k speed-lengths
        // behind and s to the side. A faster flock therefore spreads wider.
        const int32_t ax = leader->pos.pos.x + 16 * vx - o->pos.pos.x + 64 * (vy * s - vx * k);
        const int32_t ay = leader->pos.pos.y + 16 * vy - o->pos.pos.y - 64 * (vy * k + vx * s);
        const int32_t az = leader->pos.pos.z - o->pos.pos.z;
        gull_Formation(o) = gull_Formation(leader);
        // The approximate length takes the sizes of the components.
        const int32_t d = math_ApproxLength(std::abs(ax), std::abs(ay), std::abs(az));
        if (d < 3 * kUnit) {
            cls_TargetHeading(o) = leader->pos.ang[0];
            // Close to its slot the bird flies parallel to the leader, slower by 1/64.
            cls_TargetSpeed(o) = static_cast<uint32_t>(cls_Speed(leader) - cls_Speed(leader) / 64);
        } else {
            int64_t ts = int64_t(4) * d;
            if (ts > 6 * kUnit)
                ts = 6 * kUnit;
            BinAngle h = headingTo(ax, ay);
            const int32_t off = static_cast<int32_t>(h - o->pos.ang[0]);
            // The slot is more than a quarter turn off the bird's nose, so the bird has overshot.
            // It takes the leader's heading and slows down until the slot comes past, instead of
            // turning back. From 6 units of speed, a distance of 20 units halves it once to 3, and
            // 10 units halves it twice to 1.5.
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
    // Speed changes by at most half a unit per think and then lands exactly on the target, so it
    // does not swing around it. From rest to 3 units takes six thinks.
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

// Turns an angle difference into its size in 1/256 turns, from 0 to 128, whichever side it lies
// on: 0x10000000 and 0xF0000000 both give 16, or 22.5 degrees. The low 24 bits are dropped before
// folding.
uint32_t fold256(uint32_t diff)
{
    const uint32_t o = (diff >> 24) & 0xFF;
    return o > 128 ? 256 - o : o;
}

// The two arguments differ in scale: dz is 16.16 fixed point and the horizontal distance is in
// whole units, hence the division of dz alone. A rise of 10 units over 10 gives 0x20000000, 45
// degrees.
BinAngle pitchTo(int32_t dz, int32_t horizontalUnits)
{
    const double a = std::atan2(static_cast<double>(dz) / 65536.0, static_cast<double>(horizontalUnits));
    return static_cast<BinAngle>(static_cast<int64_t>(a * 2147483648.0 / 3.14159265358979323846));
}

int32_t clampAngle(int32_t v, int32_t limit) { return v > limit ? limit : v < -limit ? -limit : v; }

// Thinks left to follow the target, kept as a signed number in the light's class area so that it
// can be tested against zero after a decrement.
int32_t& followCountdown(dcb* o) { return reinterpret_cast<int32_t&>(o->classArea[5]); }
constexpr uint32_t kLost = 0x40;

} // namespace

// Picks the living person of another team, within 1000 units and inside the beam, with the best
// score. Team 0 is passed over. The score stays 0 when nobody is found, and a null outScore is
// allowed.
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
        // The beam reaches 16/256 of a turn to each side and up and down. A person at exactly 16
        // sideways scores 0 below and so is not picked.
        if (h > 16 || v > 16)
            continue;
        // The line test comes after the distance and angle tests, so it runs for the few persons
        // who passed them.
        if (target_ClearLine(light, p, &light->pos.pos, &p->pos.pos) != 1)
            continue;
        // 100 divided by the distance, in 16.16. At 50 units and 8 steps off the middle, the
        // factor is 2.0 and the score 2.0 * 8 / 16 = 1.0. Distance 0 is handled apart to avoid a
        // division by zero and counts like distance 1.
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
        // Without aidata the factor is 1.0 and the score passes unchanged. The result is capped
        // before it narrows to 32 bits.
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
        // Works on a copy, so the blast goes off one unit above the light without moving the light
        // itself.
        Placement at = o->pos;
        at.pos.z += kUnit;
        server_SendBlastKind0(o->user, &at, 0);
        runOut(o);
        cls_TargetHeading(o) = o->pos.ang[0];
        o->velocity = {0, 0, 0};
        o->spin[0] = o->spin[1] = o->spin[2] = 0;
        return;
    }
    // A base heading of 0 means the light is not set up yet. Setting the lowest bit keeps the
    // stored value from being 0 even for a light that faces heading 0, so its base is taken once.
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
        // The countdown drops before the test, so a start value of 8 gives seven thinks of
        // following. The next one clears the target and goes straight on to a new scan, which may
        // catch the same person again.
        if (--followCountdown(o) > 0 && !(ai->flags & kLost)) {
            // A dead target is still lit in this think; the mark ends the following at the next
            // one.
            if (t->flags & DCB_DEAD)
                ai->flags |= kLost;
            ai->pendingPos = t->pos.pos; // remembered target position
            const int32_t dx = t->pos.pos.x - o->pos.pos.x, dy = t->pos.pos.y - o->pos.pos.y;
            const int32_t jitterH = (math_Random2() - 32768) * 64, jitterP = (math_Random2() - 32768) * 64;
            const int32_t h = static_cast<int32_t>(headingTo(dx, dy) - slgt_BaseHeading(o)) + jitterH;
            // The limit is taken from the base heading, not from where the light points now, so a
            // chase cannot walk it round: it stays within 45 degrees to each side, and the pitch
            // within 11.25 degrees of its base.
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
    // The score is weighed against a random draw, so a near, well-centred person is caught sooner
    // on average than one at the rim.
    if (ai && seen && score > math_Random()) {
        noteSighting(o, seen);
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
    // On a client the flags must be set before thinksHere, which returns false there.
    if (!net_OwnsSimulation && event == 4)
        o->flags |= DCB_DEAD | DCB_HUSK; // the host's notice of its death
    if (!thinksHere(o, false))
        return;
    if (o->hp < 1) {
        runOut(o);
        return;
    }
    // The mode is read once. A change made in the switch takes effect at the next think, so two
    // stages cannot run in one call.
    const uint32_t mode = peng_Mode(o);
    BinAngle heading;
    Fixed16 distance;
    if (objclass_FollowPath(o, &heading, &distance)) {
        if (mode != 2 || distance <= 6 * kUnit)
            cls_TargetHeading(o) = heading;
        else if ((math_Random() & 7) == 0) // swimming far off: it wanders
            cls_TargetHeading(o) += static_cast<uint32_t>((math_Random() & 0x7FFF) + 0x3C000) << 14;
        cls_TargetSpeed(o) = kUnit / 2;
    } else
        cls_TargetSpeed(o) = 0;
    const int32_t speed = cls_Speed(o);
    // How far ahead the ground is probed: twice the speed on foot, one and a half times while
    // swimming. At half a unit of speed that is 1 unit or 0.75.
    const int64_t ahead = mode == 2 ? int64_t(speed) * 3 / 2 : int64_t(speed) * 2;
    Fixed22 sn, cs;
    math_SinCosFast(o->pos.ang[0], &sn, &cs);
    const Fixed16 ax = o->pos.pos.x + static_cast<int32_t>((ahead * cs) >> 22);
    const Fixed16 ay = o->pos.pos.y + static_cast<int32_t>((ahead * sn) >> 22);
    const Fixed16 g = polytrn_GetHeight(ax, ay);
    const Fixed16 w = sky_WaterLevel;
    const Fixed16 under = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
    auto splash = [o]() { server_BroadcastEffect(&o->pos.pos, Effect_BigSplash, nullptr); };
    // The modes run in a ring: 0 walks until the ground ahead lies under water, 1 heads in, 2
    // swims until the ground ahead rises above the water, 3 is the way out, and 4 gets up again.
    // The change from 0 to 1 leaves out the moved flag that the others set.
    switch (mode) {
    case 0:
        if (g < w) {
            peng_Mode(o) = 1;
            peng_Countdown(o) = 4096;
        }
        break;
    case 1:
        // The dive waits for two things: ground at least a quarter unit under the surface here,
        // not just ahead, and the penguin itself 1/16 unit below the water level.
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
        // Both must hold: the countdown has run out and the penguin is within 1/16 unit of the
        // ground.
        if (static_cast<int32_t>(peng_Countdown(o)) < 1 && o->pos.pos.z <= under + 0x1000) {
            peng_Mode(o) = 4;
            o->pos.ang[1] = 0xC4000000u;
            o->flags |= DCB_MOVED;
        }
        break;
    case 4:
        // Read as signed, the pitch set on landing is negative, so this waits until the body has
        // come up to level.
        if (static_cast<int32_t>(o->pos.ang[1]) >= 0) {
            peng_Mode(o) = 0;
            o->flags |= DCB_MOVED;
        }
        // Comes after the test for getting up and overrides it, so water ahead sends the penguin
        // back in even while it is still lying down.
        if (g < w) {
            peng_Mode(o) = 1;
            peng_Countdown(o) = 4096;
            o->flags |= DCB_MOVED;
        }
        break;
    default:
        break;
    }
    // The step equals the think delay below, which keeps the timer in the same units as
    // thinkDelay. Change the two together.
    if (o->aidata)
        aidata_SightTimer(o->aidata) += 8;
    o->thinkDelay = 8;
}

// ---------------------------------------------------------------- fish

namespace {

constexpr uint32_t kSeen = 0x80;
constexpr uint32_t kCirclesBack = 0x4;
constexpr int32_t kFishDelay = 8;

int32_t& biteCountdown(Aidata* a) { return aidata_Countdown(a, 0); }

} // namespace

// Steers the vertical speed so that the object comes to rest between top and top + band; despite
// its name, top is the lower edge. Only the sign of the distance matters: outside the band it
// accelerates by 64 until the speed reaches 256, inside it brakes by 32. Without fast, these steps
// are an eighth as large.
void objclass_KeepDepth(dcb* o, Fixed16 top, Fixed16 band, bool fast)
{
    fish_Height(o) = static_cast<uint32_t>(o->pos.pos.z - polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y));
    const int64_t z = o->pos.pos.z;
    const int64_t want = z < top ? top - z : z > int64_t(top) + band ? int64_t(top) + band - z : 0;
    const int32_t vs = static_cast<int32_t>(fish_VSpeed(o));
    int32_t accel;
    if (want < 0)
        accel = vs <= -256 ? 0 : -64;
    else if (want > 0)
        accel = vs >= 256 ? 0 : 64;
    else
        accel = vs > 0 ? -32 : vs < 0 ? 32 : 0;
    fish_VAccel(o) = static_cast<uint32_t>(fast ? accel : accel / 8);
}

dcb* objclass_PrnhScan(dcb* o, Fixed16* outScore)
{
    if (outScore)
        *outScore = 0;
    dcb* pool = dcb_Pools.pool[0];
    if (!o || !pool)
        return nullptr;
    const uint32_t fov = o->aidata ? o->aidata->fov : 0;
    // Half the field of view in the 1/256 turns that fold256 gives. The bit set first keeps it at
    // 1 or more, so a fish without aidata still sees a narrow strip ahead.
    const int32_t half = static_cast<int32_t>((fov | 0x200) >> 9);
    GameVector eye = o->pos.pos;
    eye.z += kUnit;
    dcb* best = nullptr;
    int64_t bestScore = 0;
    for (int32_t i = 0; i < dcb_Pools.count[0]; ++i) {
        dcb* p = &pool[i];
        if (!p->item || p->team == 0 || (p->flags & DCB_DEAD))
            continue;
        if (p == obj_Player && (game_StartSettings.debugOptions & 0x800))
            continue;
        // Persons more than one unit above the water are out of reach. The sum is made in 64 bits
        // so it cannot overflow.
        if (int64_t(p->pos.pos.z) > int64_t(sky_WaterLevel) + kUnit)
            continue;
        const int32_t dx = p->pos.pos.x - o->pos.pos.x, dy = p->pos.pos.y - o->pos.pos.y,
                      dz = p->pos.pos.z - o->pos.pos.z;
        const int32_t off = static_cast<int32_t>(fold256(headingTo(dx, dy) - o->pos.ang[0]));
        if (off > half)
            continue;
        const int32_t d = math_ApproxLength(std::abs(dx), std::abs(dy), std::abs(dz)) >> 16;
        if (d >= 100)
            continue;
        if (target_ClearLine(o, p, &eye, &p->pos.pos) != 1)
            continue;
        // Nearer and nearer the middle of its view weigh more; a swimmer far more.
        const int64_t weight = (p->flags & PERSON_IN_WATER) ? 6 * kUnit : kUnit / 256;
        // A swimmer 50 units away and 8 steps off, with half = 15, scores 6.0 * 50 / 100 * 8 / 16
        // = 1.5. The + 1 leaves a person at the very edge of the view a share above zero.
        const int64_t score = weight * (100 - d) / 100 * (half + 1 - off) / (half + 1);
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    if (best && outScore)
        *outScore = static_cast<Fixed16>(bestScore);
    return best;
}

void objclass_PrnhChase(dcb* o)
{
    Aidata* a = o ? o->aidata : nullptr;
    if (!a || !a->target)
        return;
    dcb* t = a->target;
    bool seen = false;
    // The line test is spaced out: the timer grows by 8 per think, so it comes round after 47
    // thinks (376). In between, the kSeen flag carries the last answer.
    if (aidata_SightTimer(a) >= 373) {
        aidata_SightTimer(a) = 0;
        GameVector eye = o->pos.pos;
        eye.z += kUnit;
        seen = target_ClearLine(o, t, &eye, &t->pos.pos) == 1;
        if (seen) {
            noteSighting(o, t);
            a->flags |= kSeen;
        } else
            a->flags &= ~kSeen;
    } else
        seen = (a->flags & kSeen) != 0;
    // The remembered position follows the target while it is seen. After that it stands still, and
    // the fish swims to where the target was last seen.
    if (seen) {
        if (t->flags & DCB_DEAD)
            a->flags |= kLost;
        a->pendingPos = t->pos.pos;
    }
    const GameVector aim = a->pendingPos;
    const BinAngle h = headingTo(aim.x - o->pos.pos.x, aim.y - o->pos.pos.y);
    const int32_t d = math_ApproxDistance(&o->pos.pos, &aim);
    const int32_t off = static_cast<int32_t>(h - o->pos.ang[0]);
    if (d < 4 * kUnit && off <= 0x40000000 && off >= -0x40000000 && fish_Dive(o) < 112)
        fish_Dive(o) += 32;
    // Aims about 24 degrees beside the target, on the side the flag picks, so the approach is a
    // curve and not a straight line.
    cls_TargetHeading(o) = (a->flags & kCirclesBack) ? h - 0x11000000u : h + 0x11000000u;
    if (d < 3 * kUnit / 4) {
        // Half the difference is added to the fish's own position, since the sum of two large
        // coordinates could overflow.
        const Fixed16 mx = o->pos.pos.x + (t->pos.pos.x - o->pos.pos.x) / 2;
        const Fixed16 my = o->pos.pos.y + (t->pos.pos.y - o->pos.pos.y) / 2;
        const Fixed16 mz = o->pos.pos.z + (t->pos.pos.z - o->pos.pos.z) / 2;
        // A bite needs the countdown to have run out and then a one in eight chance. The new count
        // of 256 lasts 32 thinks.
        if (biteCountdown(a) < 1 && (math_Random() & 7) == 0) {
            impact_Queue(4, mx, my, mz, o);
            biteCountdown(a) = 256;
            const GameVector at{mx, my, mz};
            server_BroadcastEffect(&at, Effect_BullVFlesh, nullptr);
        }
        // Throws the fish backwards at this range whether or not it bit, so it has to come in
        // again for the next try.
        cls_Speed(o) = -4 * kUnit;
        o->flags |= DCB_MOVED;
    }
    // Follows the target's depth but keeps the lower edge at least half a unit under the surface;
    // with the band the fish stays a quarter unit under.
    objclass_KeepDepth(o, std::min<Fixed16>(aim.z, sky_WaterLevel - kUnit / 2), kUnit / 4, true);
}

void objclass_PrnhEvent(dcb* o, int32_t, int32_t)
{
    if (!o)
        return;
    if (!net_OwnsSimulation) {
        o->thinkDelay = 1024;
        return;
    }
    // Tested here and not through thinksHere, because a dead fish on the host has to go on
    // thinking to reach the surface.
    if (o->flags & DCB_DEAD) {
        // A dead fish drifts up to the surface and stays there.
        objclass_KeepDepth(o, sky_WaterLevel - kUnit / 256, kUnit / 256, false);
        o->flags |= DCB_MOVED;
        o->thinkDelay = 16;
        return;
    }
    if (o->hp < 1) {
        dcb_ClearScars(o);
        o->flags |= 0x10c;
        cls_TargetSpeed(o) = 0;
        // Soon again, so that the dead fish's depth keeping takes over its sinking.
        o->thinkDelay = 16;
        return;
    }
    Aidata* a = o->aidata;
    // Set before the return below, so a fish without aidata still gets its next think.
    o->thinkDelay = kFishDelay;
    if (!a)
        return;
    // The target is held only while it is in the water. Dropping it before the scan lets the fish
    // choose again in the same think.
    if (a->target && !(a->target->flags & PERSON_IN_WATER))
        a->target = nullptr;
    if (!a->target && !(a->flags & 1u)) {
        Fixed16 score = 0;
        dcb* p = objclass_PrnhScan(o, &score);
        if (p && score > math_Random()) {
            noteSighting(o, p);
            a->target = p;
            a->flags &= ~kLost;
            // The first bite has to wait 32 to 95 ticks, which is 4 to 12 thinks, so a fresh
            // target is not bitten at once.
            biteCountdown(a) = (math_Random() & 63) + 32;
            a->pendingPos = p->pos.pos;
        }
    }
    if (!a->target) {
        BinAngle heading;
        Fixed16 distance;
        if (objclass_FollowPath(o, &heading, &distance)) {
            cls_TargetHeading(o) = heading;
            cls_TargetSpeed(o) = kUnit;
            if ((math_Random() & 31) == 0)
                fish_Dive(o) = 256;
        } else {
            cls_TargetSpeed(o) = 0;
            o->flags |= DCB_MOVED;
        }
        objclass_KeepDepth(o, sky_WaterLevel - kUnit / 2, kUnit / 4, true);
        // The timer also runs while there is no target, so the first line test of a chase can come
        // early.
        aidata_SightTimer(a) += kFishDelay;
        return;
    }
    objclass_PrnhChase(o);
    // Counted down after the chase by the length of one think, so a count set by a bite just now
    // already loses its first 8.
    if (biteCountdown(a) > 0)
        biteCountdown(a) -= kFishDelay;
    aidata_SightTimer(a) += kFishDelay;
    o->flags |= DCB_MOVED;
}
