// The AI vehicles' states: helicopters and planes (HELO_*) and ground
// vehicles, boats and trains (GROUND_*). A handler only writes the goal into
// the block and fires through the combat services; the movement flies it.
#include "ai/core/ai.h"
#include "ai/core/ai_combat.h"
#include "ai/nav/ainav.h"
#include "ai/vehicles/aiveh.h"
#include "foundation/math/fixmath.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/sky/sky.h"
#include "world/classes/mount.h"
#include "world/classes/wreck.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/rounds/round.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cstdlib>

namespace {

// 1.0 in 16.16 fixed point; distances and heights below are written as multiples of it.
constexpr Fixed16 U = 65536;
constexpr uint32_t kQuarter = 0x3fffffc0; // 90 degrees
constexpr uint32_t kAway = 0x7fffff80;    // turned away from a bearing

// Enter and think handlers use the result unchecked, so they must run only for objects that own a
// block. stateMessage and deadOnly do check it.
AiBlock* blockOf(dcb* o) { return o ? o->aiBlock : nullptr; }
// Without a profile the zero table stands in, so callers can index it unchecked and read
// altitudes, climb rates and speeds of 0. The same slots mean different things for helicopters and
// ground vehicles, hence the two sets of index names.
const int32_t* tail(const AiBlock* b)
{
    static const int32_t zero[14] = {};
    return b->profile ? b->profile->tail : zero;
}
uint32_t combatFlags(const AiBlock* b) { return b->profile ? b->profile->combatFlags : 0; }
uint32_t evadeFlags(const AiBlock* b) { return b->profile ? b->profile->evadeFlags : 0; }
// Planes run through the HELO states; this test picks out the places where they must fly
// differently.
bool plane(const AiBlock* b) { return b->profile && b->profile->subtype == AI_SUB_PLANE; }

// Reports a change of condition to the block's own message handler. Code 3 leads to the dying
// state, 4 to the dead state, and 5 to the dead state from PRETTY only. The state changes when the
// handler accepts the code, not here.
void post(AiBlock* b, uint32_t code)
{
    AiMessage m{};
    m.code = code;
    m.block = static_cast<uint16_t>(ai_BlockIndex(b));
    ai_PostMessage(&m);
}

// Both heights are zeroed, so a target far above or below still counts as near in the radar and
// chase ranges.
Fixed16 horizontalDistance(const dcb* a, const dcb* t)
{
    return ainav_Distance(GameVector{a->pos.pos.x, a->pos.pos.y, 0}, GameVector{t->pos.pos.x, t->pos.pos.y, 0});
}
BinAngle bearingTo(const dcb* a, const dcb* t)
{
    // Widened before subtracting, because two far apart 32-bit coordinates can differ by more than
    // 32 bits hold.
    return ainav_Bearing(int64_t(t->pos.pos.x) - a->pos.pos.x, int64_t(t->pos.pos.y) - a->pos.pos.y);
}
// Reduces a full-circle angle to its unsigned size in 1/256 turns: 64 is 90 degrees, 128 is
// directly behind. A difference of 0xF0000000 gives 240, which folds to 16, the same as 0x10000000
// on the other side.
int32_t fold(uint32_t a)
{
    const int32_t t = static_cast<int32_t>(a >> 24);
    return t > 128 ? 256 - t : t;
}
// 0..128 of the target seen from the object's heading.
int32_t relativeBearing(const dcb* o, const dcb* t) { return fold(bearingTo(o, t) - o->pos.ang[0]); }

Fixed16 horizontalSpeed(const dcb* o)
{
    return math_ApproxLength(std::abs(o->velocity.x), std::abs(o->velocity.y), 0);
}

// Raises the object, its block and its group, then allies within 100 units. alertsOff undoes only
// the object's and block's part; the group and the allies stay alerted.
void alertRed(dcb* o, AiBlock* b)
{
    if (o->aidata)
        o->aidata->alert = 2;
    b->alertLevel = b->alertRequest = 2;
    group_SetAlertRed(o->group);
    ai_AlertAllies(o, 100 * U);
}
void alertsOff(dcb* o, AiBlock* b)
{
    if (o->aidata)
        o->aidata->alert = 0;
    b->alertLevel = b->alertRequest = 0;
}

// Holds the present spot and heading. It leaves goalZ alone, so the caller has to choose the
// height, and it overwrites goalHeading and goalSpeed, so a caller wanting other values must set
// them afterwards.
void hover(dcb* o, AiBlock* b)
{
    b->veh.goalX = o->pos.pos.x;
    b->veh.goalY = o->pos.pos.y;
    b->veh.goalHeading = o->pos.ang[0];
    b->veh.goalSpeed = 0;
}

// Drops flares while the alarm runs, then counts the alarm down by the given ticks, not below 0.
// The drop comes first, so an alarm shorter than one think still gets its flares.
void flares(dcb* o, AiBlock* b, int32_t down)
{
    if ((evadeFlags(b) & AI_COUNTER) && b->alarmTimer >= 1)
        ai_DropFlares(o);
    b->alarmTimer = std::max(0, b->alarmTimer - down);
}

// Mission triggers can ask about groups or single objects on either side, so each sighting is
// recorded in all four pairings.
void note(dcb* o, dcb* t, bool engaged)
{
    const int32_t g = o->group, tg = t->group;
    if (!engaged) {
        event_NoteGroupSpottedGroup(g, tg);
        event_NoteObjectSpottedGroup(o->missionId, tg);
        event_NoteGroupSpottedObject(g, t->missionId);
        event_NoteObjectSpottedObject(o->missionId, t->missionId);
    } else {
        event_NoteGroupEngagedGroup(g, tg);
        event_NoteObjectEngagedGroup(o->missionId, tg);
        event_NoteGroupEngagedObject(g, t->missionId);
        event_NoteObjectEngagedObject(o->missionId, t->missionId);
    }
}

// Takes a new target and restarts the engagement clock. A combatState of 0 means the vehicle is
// already in combat and keeps its state. The second random stream is used only when asked for and
// when the target has no AI block.
void acquire(dcb* o, AiBlock* b, dcb* t, int32_t combatState, bool secondStream)
{
    note(o, t, false);
    ai_SetTargetNotify(o, t);
    b->veh.engageTimer = 0;
    const int32_t roll = secondStream && !t->aiBlock ? math_Random2() : math_Random();
    // The delay is the profile's reaction time plus less than 62 ticks. With a reactTime of 30 and
    // a roll of 100 it is 30 + 38 = 68, which slowTick brings to 0 in five steps of 16.
    b->veh.reactCountdown = (b->profile ? b->profile->reactTime : 0) + roll % 62;
    if (combatState)
        b->nextState = combatState;
    note(o, t, true);
}

// The ordered state, clearing the target.
void giveUp(dcb* o, AiBlock* b)
{
    ai_SetTargetNotify(o, nullptr);
    b->nextState = b->orderedState;
}

// The hit-message attacker, by object index.
void recordAttacker(AiBlock* b, const AiMessage* m)
{
    // An index that yields no object, or one without an item, leaves the earlier attacker in
    // place.
    if (dcb* a = dcb_FromIndex(static_cast<int32_t>(m->argument)); a && a->item)
        b->lastAttacker = a;
}

// ---- route step, shared by both kinds

// Fetches and advances the waypoint; 0 with none (or at a stop-at-end path's end).
bool routeWaypoint(dcb* o, AiBlock* b)
{
    if (ai_GetWaypoint(b, o) != 0 || !b->veh.waypoint || b->followPath != 1)
        return false;
    // Arrival is being inside the waypoint's radius. The mission flags are set before the index
    // moves, so they name the point just reached.
    if (b->veh.wpDistance < b->veh.wpRadius) {
        event_SetGroupFlag(o->group, b->path, b->pathPoint);
        event_SetObjectFlag(static_cast<int32_t>(o->missionId), b->path, b->pathPoint);
        const BmsPath* path = bms_GetPath(b->path);
        // The count is capped at the path table's size, so a larger stored count cannot lead past
        // its points. A missing path counts as 0 points and sends the index back to 0.
        const int32_t count = path ? static_cast<int32_t>(std::min<uint32_t>(path->count, BMS_PATH_POINTS)) : 0;
        // After the last point the path either ends or starts over: with 4 points, index 3 goes
        // back to 0 unless flag 1 is set. Clearing followPath makes every later call fail at the
        // first test, until something sets it to 1 again.
        if (b->pathPoint + 1 >= count) {
            if (path && (path->flags & 1)) {
                b->followPath = 0;
                return false;
            }
            b->pathPoint = 0;
        } else {
            ++b->pathPoint;
        }
        // The index has changed, so the waypoint is fetched again before the caller reads its
        // position and bearing.
        if (ai_GetWaypoint(b, o) != 0)
            return false;
    }
    return true;
}

// Halves the speed when the edge of the waypoint's radius is less than one think away. At 2 units
// per tick and an interval of 16 that begins 32 units out. Combat thinks every tick, so it uses a
// fixed 16 to keep the same braking distance. The product is 64-bit because fixed-point speed
// times ticks can overflow.
Fixed16 slowed(const AiBlock* b, Fixed16 speed, bool combat)
{
    const int64_t remaining = int64_t(b->veh.wpDistance) - b->veh.wpRadius;
    const int64_t near = int64_t(combat ? 16 : std::max(1, b->thinkInterval)) * speed;
    return remaining < near ? speed / 2 : speed;
}

void heloRouteStep(dcb* o, AiBlock* b)
{
    AiVehicle& s = b->veh;
    // With no waypoint to fly to, it holds its position at the present height; hover does not set
    // goalZ.
    if (!routeWaypoint(o, b)) {
        hover(o, b);
        s.goalZ = o->pos.pos.z;
        return;
    }
    const int32_t* t = tail(b);
    // Only FOLLOWWP uses patrol values. FORMATION shares this step but flies at combat speed,
    // altitude and climb.
    const bool patrol = b->state == AI_HELO_FOLLOWWP;
    const Fixed16 speed = patrol ? b->patrolSpeed : b->combatSpeed;
    const Fixed16 alt = patrol ? t[AI_HELO_PATROL_ALT] : t[AI_HELO_COMBAT_ALT];
    s.climbRate = patrol ? t[AI_HELO_PATROL_CLIMB] : t[AI_HELO_COMBAT_CLIMB];
    s.goalSpeed = slowed(b, speed, b->state == AI_HELO_COMBAT);
    s.goalX = s.waypoint->pos.pos.x;
    s.goalY = s.waypoint->pos.pos.y;
    s.goalHeading = s.wpBearing;
    s.goalAttitude[0] = s.goalAttitude[1] = 0;
    if (!b->useWaypointZ) {
        // A plane's cruise altitude is absolute, a helicopter's is added to the highest ground;
        // the minimum clearance binds both. With ground 40, altitude 30 and clearance 20, a plane
        // aims for max(30, 60) = 60 and a helicopter for max(70, 60) = 70.
        const Fixed16 high = plane(b) ? 0 : ai_HighestGround(o);
        s.goalZ = std::max(alt + high, ai_HighestGround(o) + t[AI_HELO_MIN_AGL]);
    } else {
        // The waypoint's own height is used, but raised where the ground reaches above it.
        s.goalZ = std::max(s.waypoint->pos.pos.z, ai_GroundHeight(o, 5 * U));
    }
}

// Like the helicopter's step, but without a goal height, and with the speeds split the other way:
// only GROUND_COMBAT uses combat speed, so FORMATION drives at patrol speed.
void groundRouteStep(dcb* o, AiBlock* b)
{
    AiVehicle& s = b->veh;
    if (!routeWaypoint(o, b)) {
        hover(o, b);
        return;
    }
    const bool combat = b->state == AI_GROUND_COMBAT;
    s.goalSpeed = slowed(b, combat ? b->combatSpeed : b->patrolSpeed, combat);
    s.goalX = s.waypoint->pos.pos.x;
    s.goalY = s.waypoint->pos.pos.y;
    s.goalHeading = s.wpBearing;
    s.goalAttitude[0] = s.goalAttitude[1] = 0;
}

// ---- firing

int32_t substitute(const dcb* target, int32_t ammo)
{
    // Only shots at a network player are exchanged. Ammunition found in the vehicle table becomes
    // the LAW entry at skill 0 and the Stinger entry at skill 2; other skills keep the original
    // round.
    if (!(target->flags & DCB_NETPLAYER))
        return ammo;
    for (int32_t k = 0; k < AIVEH_AMMO_COUNT; ++k) {
        // The test for nonzero ammo keeps an empty weapon from matching a table entry that is 0.
        if (aiveh_Ammo(k) == ammo && ammo) {
            const int32_t skill = ewep_AiSkill();
            return skill == 0 ? aiveh_Ammo(AIVEH_AI_LAW) : skill == 2 ? aiveh_Ammo(AIVEH_AI_STINGER) : ammo;
        }
    }
    return ammo;
}

// Fires the primary (weapon 0) or secondary (1): 1 when a round left.
int32_t fire(dcb* o, AiBlock* b, int32_t weapon, int32_t turret)
{
    // The profile is read without a check, here and in ready, so firing needs a block with a
    // profile.
    const AiWeaponProfile& w = weapon == 0 ? b->profile->primary : b->profile->secondary;
    int32_t& left = weapon == 0 ? b->primaryLeft : b->secondaryLeft;
    if (!b->target)
        return 0;
    const int32_t ammo = substitute(b->target, w.ammo);
    Placement pose = o->pos;
    // Aiming starts from the turret's direction, not the hull's. ai_AimWeapon gets this copy by
    // pointer, and the round leaves from the copy; the object's own placement is not turned.
    pose.ang[0] += static_cast<uint32_t>(b->turretYaw);
    if (!ai_AimWeapon(o, &pose, b->hardpointCount[weapon], b->hardpoint[weapon], &w, left, turret))
        return 0;
    // Counted only after aiming has succeeded. A negative count is left untouched and still passes
    // ready, so it acts as unlimited ammunition.
    if (left > 0)
        --left;
    // Turns skill into aiming error: fewer than 6 steps off at skill 0, fewer than 2 at skill 4.
    // The clamp keeps the divisor between 2 and 6, so an out-of-range skill cannot make it zero.
    const int32_t skill = std::clamp(b->aimSkill, 0, 4);
    pose.ang[0] -= static_cast<uint32_t>(math_Random() % (6 - skill)) * 8947848u;
    pose.ang[1] -= static_cast<uint32_t>(math_Random() % (6 - skill)) * 8947848u;
    weapon_LaunchRound(&pose, o, ammo);
    return 1;
}

// A weapon can fire when it has an ammunition type, rounds left (negative is unlimited) and has
// waited out its rate. The timers count ticks since its last shot and are advanced in slowTick.
bool ready(const AiBlock* b, int32_t weapon)
{
    const AiWeaponProfile& w = weapon == 0 ? b->profile->primary : b->profile->secondary;
    const int32_t left = weapon == 0 ? b->primaryLeft : b->secondaryLeft;
    const int32_t timer = b->veh.fireTimer[weapon];
    return w.ammo && left != 0 && timer >= w.rate;
}

// Between slow ticks: the burst goes on, or only the turret turns.
void continueBurst(dcb* o, AiBlock* b)
{
    AiVehicle& s = b->veh;
    // burstWeapon holds the weapon number plus one, so 0 becomes -1 and means no burst.
    const int32_t w = s.burstWeapon - 1;
    if (w == 0 || w == 1) {
        if (ready(b, w) && fire(o, b, w, 1)) {
            s.fireTimer[w] = 0;
            if (w == 0)
                s.fireFlags |= 0x40;
        }
        // A running burst keeps the turret to itself even in thinks where the weapon is still
        // reloading.
        return;
    }
    // No burst: the aim call is made only to turn the turret, and the resulting pose is discarded.
    // If both weapons sit on turrets, the primary one decides.
    Placement pose = o->pos;
    pose.ang[0] += static_cast<uint32_t>(b->turretYaw);
    const AiProfile* p = b->profile;
    if (p->primary.flags & AI_WEAPON_TURRET)
        ai_AimWeapon(o, &pose, b->hardpointCount[0], b->hardpoint[0], &p->primary, b->primaryLeft, 1);
    else if (p->secondary.flags & AI_WEAPON_TURRET)
        ai_AimWeapon(o, &pose, b->hardpointCount[1], b->hardpoint[1], &p->secondary, b->secondaryLeft, 1);
    s.fireFlags = 0;
}

// Inside the view cone: the primary, else the secondary, without turret aiming.
void fireInCone(dcb* o, AiBlock* b)
{
    AiVehicle& s = b->veh;
    // Half the view angle, in the units of fold. A viewFov of 0x40000000 (90 degrees) gives 64,
    // then 64 | 2 = 66, halved to 33, about 46 degrees to each side. The smallest view still gives
    // 3 / 2 = 1, so the cone does not close completely.
    const int32_t cone = ((std::max<int32_t>(1, static_cast<int32_t>(b->profile->viewFov >> 24))) | 2) / 2;
    if (relativeBearing(o, b->target) <= cone) {
        for (int32_t w = 0; w < 2; ++w) {
            if (ready(b, w) && fire(o, b, w, 0)) {
                s.fireTimer[w] = 0;
                // Remembered so that continueBurst goes on with this weapon until the next slow
                // tick. The return gives at most one shot per call, with the primary tried first.
                s.burstWeapon = w + 1;
                s.fireFlags = w == 0 ? 0x40 : s.fireFlags;
                return;
            }
        }
    }
    // Out of the cone, or nothing could fire: the burst ends here, and the thinks up to the next
    // slow tick only turn the turret.
    s.fireFlags = 0;
    s.burstWeapon = 0;
}

// Lets combat think every tick for its bursts while decisions are made every 16 ticks. The fire
// timers advance on each call, the other clocks only when this returns true. At an interval of 1
// that is the 16th call; at 16 or more it is every call.
bool slowTick(dcb* o, AiBlock* b)
{
    AiVehicle& s = b->veh;
    s.slowTick += b->thinkInterval;
    s.fireTimer[0] += b->thinkInterval;
    s.fireTimer[1] += b->thinkInterval;
    if (s.slowTick <= 15)
        return false;
    if ((evadeFlags(b) & AI_COUNTER) && b->alarmTimer >= 1)
        ai_DropFlares(o);
    // The clock moves in steps of 16, so limits compared with it take effect at the next multiple:
    // a limit of 620 is first exceeded at 624.
    s.engageTimer += 16;
    s.reactCountdown = std::max(0, s.reactCountdown - 16);
    b->alarmTimer = std::max(0, b->alarmTimer - 16);
    s.reevalCounter += 16;
    s.slowTick = 0;
    return true;
}

// Shared by all helicopters, so that neighbours break apart; renewed with the state table.
int32_t s_sideToggle;

// Gives a vehicle its side once and keeps it, as 0 means not yet chosen. After installation the
// toggle goes to -1 (odd, side -1), then -2 (even, side 1), so successive callers alternate.
void chooseSide(AiVehicle& s)
{
    if (s.evadeSide == 0) {
        --s_sideToggle;
        s.evadeSide = (s_sideToggle & 1) ? -1 : 1;
    }
}

// The steps of a combat think with a target that both kinds share: the target's
// death, the burst between slow ticks, the reaction time and the re-evaluation.
// False when the think ends here.
bool combatWithTarget(dcb* o, AiBlock* b, bool slow, void (*routeStep)(dcb*, AiBlock*))
{
    AiVehicle& s = b->veh;
    // A dead target is dropped but the state is kept; the following think takes the branch without
    // a target and searches from there.
    if (b->target->hp < 1) {
        ai_SetTargetNotify(o, nullptr);
        return false;
    }
    // An unarmed vehicle has no burst to continue, so it goes on to the steps below on every
    // think.
    if (!slow && !s.unarmed) {
        continueBurst(o, b);
        return false;
    }
    // Until the reaction time has run out it neither chases nor fires; only a vehicle ordered to
    // keep to its route moves on.
    if (s.reactCountdown != 0) {
        if (combatFlags(b) & AI_FOLLOW_WP)
            routeStep(o, b);
        return false;
    }
    // The counter grows by 16, so the search is repeated at 256, every 16th slow tick once the
    // vehicle has reacted. It may replace or clear the target, so callers must read b->target
    // after this function, not before.
    if (s.reevalCounter > 248) {
        s.reevalCounter = 0;
        const bool helo = b->profile && b->profile->type == AI_TYPE_HELO;
        ai_SetTargetNotify(o, helo ? ai_FindTargetHelo(o) : ai_FindTargetGround(o));
        if (!b->target)
            return false;
    }
    return true;
}

// ---- helicopter states

void heloCrashCheck(dcb* o, AiBlock* b)
{
    // Destroyed in the air it starts dying (3); already below the ground there is no fall left, so
    // it is dead at once (4).
    if (o->hp < 1)
        post(b, o->pos.pos.z < ai_GroundHeight(o, 0) ? 4 : 3);
}

// The messages of the active states of both kinds: orders, hits, dying and death.
int32_t stateMessage(dcb* o, const AiMessage* m, bool helo)
{
    AiBlock* b = blockOf(o);
    if (!b)
        return 0;
    // Orders are offered first, and one that is accepted does not reach the codes below. Wingman
    // orders go to helicopters only.
    if (ai_HandleOrderMessage(o, m) || (helo && ai_HandleWingmanOrder(o, m)))
        return 1;
    switch (m->code) {
    case 1:
        // A hit only records who did it; this handler changes no state for it.
        recordAttacker(b, m);
        return 1;
    case 3:
        b->nextState = helo ? AI_HELO_DYING : AI_GROUND_DYING;
        return 1;
    case 4:
        b->nextState = helo ? AI_HELO_DEAD : AI_GROUND_DEAD;
        return 1;
    default:
        return 0;
    }
}
int32_t heloMessage(dcb* o, const AiMessage* m) { return stateMessage(o, m, true); }
// For states that accept a single code: dying waits for 4, PRETTY for 5. Other codes are reported
// as unhandled.
int32_t deadOnly(dcb* o, const AiMessage* m, int32_t code, int32_t state)
{
    AiBlock* b = blockOf(o);
    if (b && m->code == static_cast<uint32_t>(code)) {
        b->nextState = state;
        return 1;
    }
    return 0;
}
int32_t heloDyingMessage(dcb* o, const AiMessage* m) { return deadOnly(o, m, 4, AI_HELO_DEAD); }
int32_t heloPrettyMessage(dcb* o, const AiMessage* m)
{
    if (ai_HandleOrderMessage(o, m) || ai_HandleWingmanOrder(o, m))
        return 1;
    return deadOnly(o, m, 5, AI_HELO_DEAD);
}
// A dead helicopter or vehicle claims every message, so neither orders nor hits set a new state
// through its handler.
int32_t consumeAll(dcb*, const AiMessage*) { return 1; }

void heloLandEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    alertsOff(o, b);
    b->thinkInterval = 8;
    hover(o, b);
    b->veh.goalZ = ai_GroundHeight(o, 0);
    b->veh.climbRate = tail(b)[AI_HELO_PATROL_CLIMB] / 2;
    // More than a quarter unit below the ground counts as crashed; less is tolerated.
    if (int64_t(o->pos.pos.z) < int64_t(b->veh.goalZ) - 16384)
        post(b, 4);
}
void heloLandThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    const Fixed16 ground = ai_GroundHeight(o, 0);
    s.goalZ = ground;
    s.goalHeading = o->pos.ang[0];
    s.goalAttitude[0] = s.goalAttitude[1] = 0;
    s.goalSpeed = 0;
    // The descent has two stages: half the patrol climb rate from 5 units up, then 2114 for the
    // last stretch. Only a height exactly equal to the ground ends the landing and moves on to
    // PRETTY. A helicopter sunk by less than a quarter unit keeps the ground as its goal.
    const int64_t above = int64_t(o->pos.pos.z) - ground;
    if (above < -16384)
        post(b, 4);
    else if (above == 0) {
        s.climbRate = 0;
        b->nextState = AI_HELO_PRETTY;
    } else if (above < 5 * U)
        s.climbRate = 2114;
    else
        s.climbRate = tail(b)[AI_HELO_PATROL_CLIMB] / 2;
}

void interval16(dcb* o) { blockOf(o)->thinkInterval = 16; }

// FOLLOWWP and FORMATION of both kinds: a target found ends the route for combat.
void followThink(dcb* o, bool helo)
{
    AiBlock* b = blockOf(o);
    if (o->hp < 1) {
        if (helo)
            heloCrashCheck(o, b);
        else
            post(b, horizontalSpeed(o) < 1057 ? 4 : 3);
        return;
    }
    // Under AI_NO_ACTION no search is made, so the vehicle stays on its route whatever is near it.
    dcb* t = (combatFlags(b) & AI_NO_ACTION) ? nullptr : helo ? ai_FindTargetHelo(o) : ai_FindTargetGround(o);
    flares(o, b, b->thinkInterval);
    if (t) {
        // The route step is skipped in this think, so the goals stay as they were until the combat
        // state sets its own.
        acquire(o, b, t, helo ? AI_HELO_COMBAT : AI_GROUND_COMBAT, !helo);
        return;
    }
    if (helo)
        heloRouteStep(o, b);
    else
        groundRouteStep(o, b);
}
void heloFollowThink(dcb* o) { followThink(o, true); }

// The turn away from the target (out of ammunition or fleeing).
void turnAway(dcb* o, AiBlock* b, BinAngle bearing)
{
    const int32_t* t = tail(b);
    AiVehicle& s = b->veh;
    // The opposite bearing, wrapping in 32 bits: 0x20000000 becomes 0x9fffff80.
    s.goalHeading = bearing + kAway;
    const Fixed16 high = ai_HighestGround(o);
    // The same height rule as on a route, with the vehicle's phase added to the cruise altitude
    // but not to the minimum clearance.
    s.goalZ = std::max(t[AI_HELO_COMBAT_ALT] + b->phase + (plane(b) ? 0 : high), high + t[AI_HELO_MIN_AGL]);
    s.goalSpeed = b->combatSpeed;
    s.climbRate = t[AI_HELO_COMBAT_CLIMB];
}

int32_t heloManeuver(dcb* o, AiBlock* b)
{
    const int32_t* tl = tail(b);
    AiVehicle& s = b->veh;
    dcb* T = b->target;
    if (!T) {
        // Unarmed and without a target it waits 5 units over the ground. The hover call has to
        // come before the height and heading, because it would overwrite the heading.
        if (s.unarmed) {
            s.goalSpeed = 0;
            s.climbRate = tl[AI_HELO_COMBAT_CLIMB] / 2 * 3;
            hover(o, b);
            s.goalZ = ai_GroundHeight(o, 5 * U) + 5 * U;
            // Set anew from the present heading in each think, so the goal stays half a turn away
            // and the helicopter keeps turning.
            s.goalHeading = o->pos.ang[0] + 0x7fffffffu;
            return 0;
        }
        // Search pattern by the engagement clock: turn one way below 125 ticks, fly straight up to
        // 310, then turn the other way. The goal moves along with the present heading, so each
        // turn goes on for its whole phase.
        s.goalHeading = o->pos.ang[0] + (s.engageTimer < 125 ? kQuarter : s.engageTimer > 310 ? 0u - kQuarter : 0u);
        s.goalSpeed = b->patrolSpeed;
        s.climbRate = tl[AI_HELO_PATROL_CLIMB];
        return 0;
    }
    s.rollOffset = 0;
    const BinAngle bearing = bearingTo(o, T);
    s.goalHeading = bearing;
    const Fixed16 high = ai_HighestGround(o);
    s.goalZ = tl[AI_HELO_COMBAT_ALT] + high + b->phase;
    if (s.unarmed) {
        turnAway(o, b, bearing);
        return 0;
    }
    const int32_t rel = relativeBearing(o, T), rel2 = relativeBearing(T, o);
    const Fixed16 d = horizontalDistance(o, T);
    const Fixed16 minChase = b->profile->minChaseDist, maxChase = b->profile->maxChaseDist;
    Fixed16 speed = b->combatSpeed;
    // Distance decides the behaviour: beyond maxChase close in at combat speed, between the two
    // limits creep at a quarter of it, inside minChase match the target. Being able to aim resets
    // the clock, so giving up needs a target beyond radar range and more than 620 ticks without a
    // good aim.
    if (d <= b->profile->radarDist) {
        if (d >= maxChase) {
            if (rel < 65 && ai_CanAimAtTarget(o))
                s.engageTimer = 0;
        } else {
            s.goalZ = T->pos.pos.z + b->phase;
            if (d >= minChase) {
                speed = b->combatSpeed / 4;
                // Avoids overshooting minChase. At an interval of 1, with 0.3 units left and a
                // speed of 0.5, the speed drops to 0.3. The minimum speed applied further down can
                // still raise it.
                const int64_t room = (int64_t(d) - minChase) / std::max(1, b->thinkInterval);
                if (room < int64_t(b->thinkInterval) * speed)
                    speed = static_cast<Fixed16>(room);
            } else {
                // Too close: it takes on the target's speed, and backs away at that speed when the
                // two face each other (both within about 90 degrees).
                speed = T->aiBlock ? T->aiBlock->veh.goalSpeed : horizontalSpeed(T);
                if (rel < 65 && rel2 < 65)
                    speed = -speed;
            }
            if ((d < minChase || rel < 65) && ai_CanAimAtTarget(o))
                s.engageTimer = 0;
            // Leans to the side given by chooseSide, one unit of evadeSide being 16384.
            s.rollOffset = s.evadeSide << 14;
        }
    } else if (s.engageTimer > 620) {
        giveUp(o, b);
        return 0;
    }
    // The clearance floor comes first, then the ceiling of 50 units over the highest ground. The
    // phase is added again at the ceiling, so capped helicopters keep their different heights.
    s.goalZ = std::max(s.goalZ, high + tl[AI_HELO_MIN_AGL]);
    if (s.goalZ > high + 50 * U)
        s.goalZ = high + b->phase + 50 * U;
    const Fixed16 minSpeed = tl[AI_HELO_MIN_SPEED];
    // The limits apply to the size of the speed and the sign is put back afterwards, so backing
    // away also keeps the minimum speed. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp requires.
    const int64_t mag = std::llabs(int64_t(speed));
    const int64_t held = std::clamp<int64_t>(mag, minSpeed, std::max(minSpeed, b->combatSpeed));
    s.goalSpeed = static_cast<Fixed16>(speed < 0 ? -held : held);
    s.goalX = s.goalY = 0;
    s.goalAttitude[0] = s.goalAttitude[1] = 0;
    s.climbRate = tl[AI_HELO_COMBAT_CLIMB];
    return 0;
}

// The plane's counterpart to heloManeuver: it does not hover or back away, and it is given 930
// ticks instead of 620 before giving up.
int32_t planeManeuver(dcb* o, AiBlock* b)
{
    const int32_t* tl = tail(b);
    AiVehicle& s = b->veh;
    dcb* T = b->target;
    if (!T) {
        const uint32_t sweep = 417566240u;
        s.goalHeading = o->pos.ang[0] + (s.engageTimer < 311 ? sweep : s.engageTimer >= 621 ? 0u - sweep : 0u);
        s.goalSpeed = b->patrolSpeed;
        s.climbRate = tl[AI_HELO_PATROL_CLIMB];
        return 0;
    }
    const int32_t rel = relativeBearing(o, T);
    const bool behind = rel >= 64;
    // With the target behind, the old heading is kept until the clock reaches 187, so the plane
    // gains distance before it turns back in.
    if (!behind || s.engageTimer >= 187)
        s.goalHeading = bearingTo(o, T);
    s.goalZ = b->phase + tl[AI_HELO_COMBAT_ALT];
    if (s.unarmed) {
        turnAway(o, b, bearingTo(o, T));
        return 0;
    }
    const Fixed16 d = horizontalDistance(o, T);
    Fixed16 speed = b->combatSpeed;
    if (d > b->profile->radarDist) {
        if (s.engageTimer > 930) {
            giveUp(o, b);
            return 0;
        }
    } else {
        // Only a target in the forward half that can be aimed at restarts the clock; one that
        // stays behind lets it run on.
        if (!behind && ai_CanAimAtTarget(o))
            s.engageTimer = 0;
        if (d < b->profile->maxChaseDist) {
            s.goalZ = T->pos.pos.z + b->phase;
            if (d < b->profile->minChaseDist) {
                // Inside minChase it flies straight on: at combat speed once the target is behind,
                // at the target's own speed while it is still ahead.
                s.goalHeading = o->pos.ang[0];
                speed = behind ? b->combatSpeed : (T->aiBlock ? T->aiBlock->veh.goalSpeed : horizontalSpeed(T));
            }
        }
    }
    const Fixed16 high = ai_HighestGround(o);
    s.goalZ = std::max(s.goalZ, high + tl[AI_HELO_MIN_AGL]);
    if (s.goalZ > high + 50 * U)
        s.goalZ = high + b->phase + 50 * U;
    s.goalSpeed = std::clamp(speed, tl[AI_HELO_MIN_SPEED], std::max(tl[AI_HELO_MIN_SPEED], b->combatSpeed));
    s.goalX = s.goalY = 0;
    s.goalAttitude[0] = s.goalAttitude[1] = 0;
    s.climbRate = tl[AI_HELO_COMBAT_CLIMB];
    return 0;
}

void heloCombatEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    alertRed(o, b);
    b->veh.goalSpeed = b->combatSpeed;
    // Chooses the routine for runManeuver: 5 for planes, 0 for helicopters. Evasion numbers its
    // steps in the same field, so it has to be set again on each entry.
    b->veh.maneuver = plane(b) ? 5 : 0;
    chooseSide(b->veh);
    // Bursts need a think per tick; slowTick holds the costlier decisions to every 16th.
    b->thinkInterval = 1;
}
void heloCombatExit(dcb* o)
{
    AiBlock* b = blockOf(o);
    b->veh.rollOffset = 0;
    b->lastHardpoint = 0;
}

void runManeuver(dcb* o, AiBlock* b)
{
    if (b->veh.maneuver == 5)
        planeManeuver(o, b);
    else if (b->veh.maneuver == 0)
        heloManeuver(o, b);
}

void heloCombatThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    if (o->hp < 1) {
        heloCrashCheck(o, b);
        return;
    }
    // Runs before the target test, so the engagement clock also advances while searching and can
    // end the search.
    const bool slow = slowTick(o, b);
    const int32_t* tl = tail(b);
    if (!b->target) {
        s.goalX = s.goalY = 0;
        s.goalZ = tl[AI_HELO_COMBAT_ALT] + b->phase + ai_HighestGround(o);
        s.goalAttitude[0] = s.goalAttitude[1] = 0;
        s.goalSpeed = b->combatSpeed;
        s.climbRate = tl[AI_HELO_COMBAT_CLIMB];
        if (combatFlags(b) & AI_FOLLOW_WP) {
            heloRouteStep(o, b);
        } else if (combatFlags(b) & AI_FLEE) {
            s.goalHeading = o->pos.ang[0];
            const Fixed16 high = ai_HighestGround(o);
            s.goalZ = std::max(tl[AI_HELO_COMBAT_ALT] + b->phase + (plane(b) ? 0 : high), high + tl[AI_HELO_MIN_AGL]);
        } else {
            runManeuver(o, b);
            if (dcb* t = ai_FindTargetHelo(o)) {
                // State 0 keeps the combat state. The return leaves the reaction time to start
                // with the next think.
                acquire(o, b, t, 0, false);
                return;
            }
        }
        // With steps of 16, helicopters return to their ordered state at 624 and planes at 944.
        if (s.engageTimer > (plane(b) ? 929 : 619))
            giveUp(o, b);
        return;
    }
    if (!combatWithTarget(o, b, slow, heloRouteStep))
        return;
    const BinAngle bearing = bearingTo(o, b->target);
    if (combatFlags(b) & AI_FOLLOW_WP)
        heloRouteStep(o, b);
    else if ((combatFlags(b) & AI_FLEE) || s.unarmed)
        turnAway(o, b, bearing);
    else
        runManeuver(o, b);
    // The maneuver may have given up and cleared the target, which fireInCone reads without a
    // check.
    if (b->target)
        fireInCone(o, b);
}

// ---- evasion

dcb* threat(dcb* o, AiBlock* b)
{
    // Prefers the current target, then the last attacker, then a new search, whose result also
    // becomes the target. Under AI_NO_ACTION only a target already held is returned.
    if (b->target)
        return b->target;
    if (!(combatFlags(b) & AI_NO_ACTION)) {
        if (b->lastAttacker)
            return b->lastAttacker;
        if (dcb* t = ai_FindTargetHelo(o)) {
            ai_SetTargetNotify(o, t);
            return t;
        }
    }
    return nullptr;
}

void evadeDone(AiBlock* b)
{
    b->nextState = (combatFlags(b) & AI_NO_ACTION) ? b->orderedState : AI_HELO_COMBAT;
    b->veh.result = 0;
}

// One think of the evasion chosen in heloEvadeEnter; returns 1 while the current step goes on. The
// counter holds the ticks spent in the step, and climbing is at one and a half times the combat
// rate, except when climbing out.
int32_t evadeStep(dcb* o, AiBlock* b)
{
    AiVehicle& s = b->veh;
    const int32_t* tl = tail(b);
    s.counter += b->thinkInterval;
    const int32_t climb = tl[AI_HELO_COMBAT_CLIMB] / 2 * 3;
    switch (s.maneuver) {
    case 0:
    case 2: {
        const int32_t end = s.maneuver == 0 ? 248 : 434;
        s.climbRate = climb;
        s.goalAttitude[0] = s.goalAttitude[1] = 0;
        s.rollOffset = 0;
        if (s.counter < end) {
            s.goalZ = ai_HighestGround(o) + 5 * U;
            return 1;
        }
        s.maneuver = 3;
        s.counter = 0;
        return 0;
    }
    case 1: {
        s.goalSpeed = b->combatSpeed;
        s.climbRate = climb;
        if (s.counter < 372) {
            s.goalZ = ai_HighestGround(o) + 5 * U;
            // True only in the think that passes 186: at an interval of 16 the counter goes from
            // 176 to 192. It adds a second quarter turn in the same direction as the first; from
            // then on a known threat replaces that heading with its bearing.
            if (s.counter - b->thinkInterval < 186 && s.counter >= 186)
                s.goalHeading += s.side ? 0u - kQuarter : kQuarter;
            if (s.counter >= 186)
                if (dcb* t = threat(o, b))
                    s.goalHeading = bearingTo(o, t);
            return 1;
        }
        s.maneuver = 3;
        s.counter = 0;
        return 0;
    }
    case 3: {
        s.goalSpeed = 0;
        s.climbRate = climb;
        if (s.counter < 744) {
            // Called first because the heading and height below must replace what hover leaves
            // behind.
            hover(o, b);
            s.goalZ = ai_GroundHeight(o, 5 * U) + 5 * U;
            if (s.unarmed) {
                s.rollOffset = s.evadeSide << 14;
            } else {
                // Without a threat it keeps turning on the spot. With one it faces it, and after
                // 372 ticks goes to combat without waiting for the limit of 744.
                s.goalHeading = o->pos.ang[0] + 0x7fffffffu;
                s.rollOffset = 0;
                if (!(combatFlags(b) & AI_NO_ACTION))
                    if (dcb* t = threat(o, b)) {
                        s.goalHeading = bearingTo(o, t);
                        if (s.counter > 372) {
                            b->nextState = AI_HELO_COMBAT;
                            return 0;
                        }
                    }
            }
            return 1;
        }
        evadeDone(b);
        return 0;
    }
    default: // 4 climb out
        s.goalSpeed = b->combatSpeed;
        s.climbRate = tl[AI_HELO_COMBAT_CLIMB];
        s.goalZ = tl[AI_HELO_COMBAT_ALT] + b->phase;
        if (s.counter < 497)
            return 1;
        evadeDone(b);
        return 0;
    }
}

// Redirects an entered evasion at once: the redirected state's enter runs here.
void redirect(dcb* o, AiBlock* b, int32_t state)
{
    // Callers must return right after this, or the rest of their own setup, such as the slower
    // think interval, would overwrite what the other state's enter has just set.
    b->nextState = state;
    ai_StateTable[state].enter(o);
}

void heloEvadeEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    alertRed(o, b);
    s.goalSpeed = b->combatSpeed;
    // An attacker becomes the target, so that the redirect below leads to combat and not back to
    // the route.
    if (!b->target && b->lastAttacker)
        ai_SetTargetNotify(o, b->lastAttacker);
    const uint32_t ef = evadeFlags(b);
    if (ef & AI_FOLLOW_WP) {
        redirect(o, b, b->target ? AI_HELO_COMBAT : AI_HELO_FOLLOWWP);
        return;
    }
    if (ef & AI_FLEE) {
        redirect(o, b, AI_HELO_COMBAT);
        return;
    }
    if (o->hp < 1) {
        heloCrashCheck(o, b);
        return;
    }
    s.engageTimer = std::max(0, s.engageTimer);
    chooseSide(s);
    // Planes have no evasion steps of their own and fight on instead.
    if (plane(b)) {
        redirect(o, b, AI_HELO_COMBAT);
        return;
    }
    dcb* t = b->target ? b->target : b->lastAttacker;
    // Step 3, hovering, serves when there is no threat or when it is in the rear half.
    s.maneuver = 3;
    if (t) {
        const int32_t r = relativeBearing(o, t);
        // The sign of the wrapped difference tells the side: 0xF0000000 is negative, so side is 1
        // and r is 16. That selects step 0 and a quarter turn subtracted from the heading, towards
        // the threat's side.
        const int32_t side = static_cast<int32_t>(bearingTo(o, t) - o->pos.ang[0]) < 0 ? 1 : 0;
        const uint32_t quarter = side == 0 ? kQuarter : 0u - kQuarter;
        if (r < 11) {
            s.maneuver = 1;
            s.goalHeading = o->pos.ang[0] + quarter;
            s.side = side;
        } else if (r < 32) {
            s.maneuver = 0;
            s.goalHeading = o->pos.ang[0] + quarter;
        } else if (r < 64) {
            s.maneuver = 2;
            // Slightly less than half a turn, so the sign still tells which way round to go.
            s.goalHeading = o->pos.ang[0] + (side == 0 ? 0x7f49f420u : 0u - 0x7f49f420u);
        }
    }
    b->thinkInterval = 16;
    s.counter = s.result = 0;
}
void heloEvadeThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    if (plane(b)) {
        flares(o, b, b->thinkInterval);
        return;
    }
    if (o->hp < 1) {
        heloCrashCheck(o, b);
        return;
    }
    // A count of 0 leaves the alarm running, so flares keep dropping through the whole evasion.
    flares(o, b, 0);
    // A step may already have chosen the next state; the comparison keeps evadeDone from replacing
    // that choice.
    if (evadeStep(o, b) == 0 && b->nextState == AI_HELO_EVADE)
        evadeDone(b);
    // The steps aim for as little as 5 units over the ground; the profile's minimum clearance is
    // applied here, to all of them.
    b->veh.goalZ = std::max(b->veh.goalZ, ai_HighestGround(o) + tail(b)[AI_HELO_MIN_AGL]);
}
void rollOff(dcb* o) { blockOf(o)->veh.rollOffset = 0; }

void formationEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    b->thinkInterval = 16;
    alertsOff(o, b);
}

// The destruction effect once, with the server's notice to the clients.
void destruction(dcb* o, bool helo, bool airborne)
{
    // The husk flag marks an object whose destruction has been shown. Since deadCommon comes here
    // again after the dying state, this prevents a second effect.
    if (o->flags & DCB_HUSK)
        return;
    if (helo)
        aiveh_DestroyHeli(o, airborne ? 1 : 0, 0);
    else
        wreck_StartDeath(o, 0);
    // Only the side that runs the simulation sends the notice.
    if (net_MultiplayerGame && net_OwnsSimulation)
        server_SendObjectState(o, 0);
}

void heloDyingEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    const Fixed16 ground = ai_GroundHeight(o, 0);
    // Compares the first aidata word with the 20mm round. On a match the helicopter falls whole
    // and is destroyed only on reaching the dead state. The second lookup keeps an unknown name,
    // which would give 0, from matching a word of 0.
    const bool cannon = o->aidata && o->aidata->ai[0] == static_cast<uint32_t>(ammodef_FindByName("20mm")) &&
        ammodef_FindByName("20mm") != 0;
    if (!cannon && o->pos.pos.z > ground)
        destruction(o, true, true);
    alertRed(o, b);
    b->thinkInterval = 16;
    b->veh.climbRate = 1336;
    if (o->pos.pos.z < ground)
        post(b, 4);
}
void heloDyingThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    if (o->pos.pos.z > ai_GroundHeight(o, 0)) {
        // The rate grows with each think from the 1336 set on entry, to 2672, then 4008, so the
        // fall speeds up. A goal below zero keeps it descending, and the heading half a turn ahead
        // makes it spin.
        s.climbRate += 1336;
        s.goalZ = -1;
        s.goalHeading = o->pos.ang[0] + 0x7fffffffu;
        s.goalAttitude[0] = s.goalAttitude[1] = 0;
        s.goalSpeed = b->patrolSpeed;
    } else {
        post(b, 4);
    }
}

void heloPrettyEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    b->thinkInterval = 64;
    alertsOff(o, b);
}
void heloPrettyThink(dcb* o)
{
    // Code 5 skips the dying state: this one goes straight to dead.
    if (o->hp <= 0)
        post(blockOf(o), 5);
}

void deadCommon(dcb* o, AiBlock* b, bool helo)
{
    // Must come before the flags are set, since destruction does nothing for an object already
    // marked as a husk.
    destruction(o, helo, false);
    alertRed(o, b);
    if (helo)
        o->flags |= DCB_DEAD | DCB_HUSK;
    // Keeps the first time of death if the state is entered again.
    if (b->veh.deathTime == 0)
        b->veh.deathTime = game_StartSettings.updateNumber;
    ai_ForgetObject(o);
    // Reads the target, so it has to run before the target is cleared below.
    if (helo && !(combatFlags(b) & AI_NO_CAP))
        ai_DropTargetedBy(b->target);
    ai_SetTargetNotify(o, nullptr);
    b->thinkInterval = 128;
}
void heloDeadEnter(dcb* o) { deadCommon(o, blockOf(o), true); }

// Flies to a place given by the wingman orders: the player by default, the ordered target in mode
// 2, the followed object in mode 3, a placement from the orders in mode 4. Mode 1 also uses the
// player but looks for no targets.
void heloWingmanThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    if (o->hp < 1) {
        heloCrashCheck(o, b);
        return;
    }
    const int32_t* tl = tail(b);
    AiWingmanOrders* w = b->wingman;
    const int32_t mode = w ? w->mode : 0;
    const dcb* followed = obj_Player;
    // Without a player its own position is the goal, with nothing to follow.
    Placement at = obj_Player ? obj_Player->pos : o->pos;
    if (mode == 2 && b->orderedTarget)
        at = b->orderedTarget->pos, followed = b->orderedTarget;
    else if (mode == 3 && w->followed)
        at = w->followed->pos, followed = w->followed;
    else if (mode == 4 && w)
        at = w->b, followed = nullptr;
    if (mode != 1 && !(combatFlags(b) & AI_NO_ACTION)) {
        dcb* t = ai_FindTargetHelo(o);
        // The orders limit whom it may attack: in mode 2 only the ordered target, in mode 3 only
        // something that is itself targeting the followed object.
        if (t && mode == 2 && t != b->orderedTarget)
            t = nullptr;
        if (t && mode == 3 && !(t->aidata && w->followed && t->aidata->target == w->followed))
            t = nullptr;
        flares(o, b, b->thinkInterval);
        if (t) {
            acquire(o, b, t, AI_HELO_COMBAT, false);
            return;
        }
    }
    s.goalX = at.pos.x;
    s.goalY = at.pos.y;
    s.goalHeading = ainav_Bearing(int64_t(at.pos.x) - o->pos.pos.x, int64_t(at.pos.y) - o->pos.pos.y);
    const Fixed16 d = ainav_Distance(GameVector{at.pos.x, at.pos.y, 0}, GameVector{o->pos.pos.x, o->pos.pos.y, 0});
    const Fixed16 high = ai_HighestGround(o);
    // Within 25 units it takes on the leader's height and speed. Within 12.5 it moves 25 units
    // above and slows to six tenths, so a leader's speed of 10 gives 6 and it drops back.
    if (d < 25 * U && followed) {
        s.goalZ = at.pos.z;
        s.goalSpeed = followed->aiBlock ? followed->aiBlock->veh.goalSpeed : horizontalSpeed(followed);
        if (d < 819200) {
            s.goalZ = at.pos.z + 25 * U;
            s.goalSpeed = static_cast<Fixed16>(int64_t(s.goalSpeed) * 6 / 10);
        }
    } else if (d < 25 * U) {
        s.goalSpeed = 0;
        s.goalZ = at.pos.z;
    } else {
        s.goalSpeed = b->combatSpeed;
        s.goalZ = tl[AI_HELO_PATROL_ALT] + high;
    }
    s.goalZ = std::max(s.goalZ, high + tl[AI_HELO_MIN_AGL]);
    // Also lifts the stop chosen above for a fixed place to the profile's minimum speed.
    s.goalSpeed = std::clamp(s.goalSpeed, tl[AI_HELO_MIN_SPEED], std::max(tl[AI_HELO_MIN_SPEED], b->combatSpeed));
    s.climbRate = tl[AI_HELO_PATROL_CLIMB];
}

// ---- ground states

bool stopped(const dcb* o) { return horizontalSpeed(o) < 1057; }

void groundCrashCheck(dcb* o, AiBlock* b)
{
    // A wreck still rolling goes through the dying state until it stops; one already standing is
    // dead at once.
    if (o->hp < 1)
        post(b, stopped(o) ? 4 : 3);
}

int32_t groundMessage(dcb* o, const AiMessage* m) { return stateMessage(o, m, false); }
int32_t groundDyingMessage(dcb* o, const AiMessage* m) { return deadOnly(o, m, 4, AI_GROUND_DEAD); }
int32_t groundPrettyMessage(dcb* o, const AiMessage* m)
{
    if (ai_HandleOrderMessage(o, m))
        return 1;
    AiBlock* b = blockOf(o);
    // Boats report their loss in this state with 3 and go through dying; other vehicles send 5 and
    // are dead directly.
    if (m->code == 3) {
        b->nextState = AI_GROUND_DYING;
        return 1;
    }
    return deadOnly(o, m, 5, AI_GROUND_DEAD);
}

void groundFollowThink(dcb* o) { followThink(o, false); }

void groundCombatEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    alertRed(o, b);
    b->thinkInterval = 1;
}
void clearHardpoint(dcb* o) { blockOf(o)->lastHardpoint = 0; }

void groundCombatThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    if (o->hp < 1) {
        groundCrashCheck(o, b);
        return;
    }
    const bool slow = slowTick(o, b);
    if (!b->target) {
        s.goalX = s.goalY = 0;
        if (combatFlags(b) & AI_FOLLOW_WP) {
            groundRouteStep(o, b);
        } else if (combatFlags(b) & AI_FLEE) {
            s.goalHeading = o->pos.ang[0];
        } else {
            // Search pattern: turn below 125 ticks, straight on below 435, then turn again in the
            // same direction.
            s.goalHeading = o->pos.ang[0] + (s.engageTimer < 125 ? kQuarter : s.engageTimer < 435 ? 0u : kQuarter);
            s.goalAttitude[0] = s.goalAttitude[1] = 0;
            s.goalSpeed = b->patrolSpeed;
            if (dcb* t = ai_FindTargetGround(o)) {
                acquire(o, b, t, 0, true);
                return;
            }
        }
        // The clock moves in steps of 16, so the search ends at 624.
        if (s.engageTimer > 620)
            giveUp(o, b);
        return;
    }
    if (!combatWithTarget(o, b, slow, groundRouteStep))
        return;
    dcb* T = b->target;
    const BinAngle bearing = bearingTo(o, T);
    if (combatFlags(b) & AI_FOLLOW_WP) {
        groundRouteStep(o, b);
    } else if ((combatFlags(b) & AI_FLEE) || s.unarmed) {
        s.goalHeading = bearing + kAway;
    } else {
        s.goalHeading = bearing;
        const Fixed16 d = horizontalDistance(o, T);
        Fixed16 speed = b->combatSpeed;
        // Beyond radar range the clock runs on, and past 620 the chase is given up. Within it,
        // being able to aim resets the clock; inside minChase the target's speed is matched.
        if (d > b->profile->radarDist) {
            if (s.engageTimer > 620) {
                giveUp(o, b);
                return;
            }
        } else if (d < b->profile->maxChaseDist) {
            if (ai_CanAimAtTarget(o))
                s.engageTimer = 0;
            if (d < b->profile->minChaseDist)
                speed = T->aiBlock ? T->aiBlock->veh.goalSpeed : horizontalSpeed(T);
        } else if (ai_CanAimAtTarget(o)) {
            s.engageTimer = 0;
        }
        // Ground vehicles never back off.
        s.goalSpeed = std::clamp(speed, 0, std::max(0, b->combatSpeed));
        s.goalX = s.goalY = 0;
        s.goalAttitude[0] = s.goalAttitude[1] = 0;
        s.climbRate = 0;
    }
    // The target is still set here, because the branch that gives it up has returned.
    fireInCone(o, b);
}

void groundEvadeEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    alertRed(o, b);
    const uint32_t ef = evadeFlags(b);
    if (ef & AI_FOLLOW_WP) {
        redirect(o, b, b->target ? AI_GROUND_COMBAT : AI_GROUND_FOLLOWWP);
        return;
    }
    if (ef & AI_FLEE) {
        redirect(o, b, AI_GROUND_COMBAT);
        return;
    }
    if (o->hp < 1) {
        groundCrashCheck(o, b);
        return;
    }
    // Evading is a single half turn at combat speed. The active flag stays set until
    // groundEvadeThink finds the turn finished.
    s.turning = 1;
    s.headingOffset = 0x7fffffff;
    s.active = 1;
    s.goalHeading = o->pos.ang[0] + 0x7fffffffu;
    s.goalAttitude[0] = s.goalAttitude[1] = 0;
    s.goalSpeed = b->combatSpeed;
    b->thinkInterval = 16;
}
void groundEvadeThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    AiVehicle& s = b->veh;
    if (o->hp < 1) {
        groundCrashCheck(o, b);
        return;
    }
    flares(o, b, b->thinkInterval);
    // Tested before the heading, so the state is left one think after the turn was completed.
    if (s.active == 0) {
        b->nextState = (combatFlags(b) & AI_NO_ACTION) ? b->orderedState : AI_GROUND_COMBAT;
        return;
    }
    const uint32_t turn = static_cast<uint32_t>(std::abs(tail(b)[AI_GROUND_TURN_RATE]));
    const uint32_t h = o->pos.ang[0], g = s.goalHeading;
    // Close enough is within one turn rate of the goal: with a rate of 0x01000000 and a goal of
    // 0x80000000, any heading between 0x7f000000 and 0x81000000.
    if (h < g + turn && g - turn < h)
        s.active = 0;
}

void groundDyingEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    destruction(o, false, false);
    // Takes the linked parts down with the vehicle. The limit of 16 bounds the index whatever
    // linkCount says, and empty or already dead links are skipped.
    for (int32_t k = 0; k < b->veh.linkCount && k < 16; ++k) {
        dcb* part = b->veh.link[k];
        if (part && part->hp > 0) {
            part->hp = 0;
            // Cleared before the part's event runs, so the event finds no shooter in the last hit.
            if (LastHit* hit = round_GetLastHit())
                hit->shooter = nullptr;
            if (part->event)
                part->event(part, 1, 0);
        }
    }
    alertRed(o, b);
    b->thinkInterval = 16;
    if (stopped(o))
        post(b, 4);
}
void groundDyingThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    // Brakes by asking for speed 0 in each think, and reports death once the vehicle has come to
    // rest.
    if (stopped(o)) {
        post(b, 4);
        return;
    }
    b->veh.goalAttitude[0] = b->veh.goalAttitude[1] = 0;
    b->veh.goalSpeed = 0;
}

void groundPrettyEnter(dcb* o)
{
    AiBlock* b = blockOf(o);
    alertsOff(o, b);
    b->thinkInterval = 64;
}
void groundPrettyThink(dcb* o)
{
    AiBlock* b = blockOf(o);
    // A boat is held in place at the water level, set again in each think because hover leaves the
    // height alone.
    if (b->profile && b->profile->subtype == AI_SUB_BOAT) {
        if (o->hp <= 0) {
            post(b, 3);
            return;
        }
        hover(o, b);
        b->veh.goalZ = sky_WaterLevel;
    } else if (o->hp <= 0) {
        post(b, 5);
    }
}

void groundDeadEnter(dcb* o) { deadCommon(o, blockOf(o), false); }

} // namespace

// Fills the table with enter, think, exit and message handlers, in that order; a null means
// nothing to do at that point. It has to run before any state is used, as redirect also calls
// enter through the table. Resetting the toggle makes the order of sides repeat.
void aiveh_InstallStates()
{
    s_sideToggle = 0;
    AiStateHandlers* t = ai_StateTable;
    t[AI_HELO_LAND] = {heloLandEnter, heloLandThink, nullptr, heloMessage};
    t[AI_HELO_FOLLOWWP] = {interval16, heloFollowThink, nullptr, heloMessage};
    t[AI_HELO_COMBAT] = {heloCombatEnter, heloCombatThink, heloCombatExit, heloMessage};
    t[AI_HELO_EVADE] = {heloEvadeEnter, heloEvadeThink, rollOff, heloMessage};
    t[AI_HELO_FORMATION] = {formationEnter, heloFollowThink, nullptr, heloMessage};
    t[AI_HELO_DYING] = {heloDyingEnter, heloDyingThink, nullptr, heloDyingMessage};
    t[AI_HELO_PRETTY] = {heloPrettyEnter, heloPrettyThink, nullptr, heloPrettyMessage};
    t[AI_HELO_DEAD] = {heloDeadEnter, nullptr, nullptr, consumeAll};
    t[AI_HELO_WINGMAN] = {interval16, heloWingmanThink, nullptr, heloMessage};
    t[AI_GROUND_FOLLOWWP] = {interval16, groundFollowThink, nullptr, groundMessage};
    t[AI_GROUND_COMBAT] = {groundCombatEnter, groundCombatThink, clearHardpoint, groundMessage};
    t[AI_GROUND_EVADE] = {groundEvadeEnter, groundEvadeThink, nullptr, groundMessage};
    t[AI_GROUND_FORMATION] = {formationEnter, groundFollowThink, nullptr, groundMessage};
    t[AI_GROUND_DYING] = {groundDyingEnter, groundDyingThink, nullptr, groundDyingMessage};
    t[AI_GROUND_PRETTY] = {groundPrettyEnter, groundPrettyThink, nullptr, groundPrettyMessage};
    t[AI_GROUND_DEAD] = {groundDeadEnter, nullptr, nullptr, consumeAll};
}
