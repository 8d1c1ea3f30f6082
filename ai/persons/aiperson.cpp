/*
 * Drives two kinds of AI person, chosen by the org1 argument of aiperson_Think. Each has a decide
 * step, run on phases divisible by 16, that sets the desired heading and pitch and picks an
 * animation, and a turn step, run on each call, that eases the real angles toward them. The org1
 * decision is a small state machine: it works out a mode, a goal and a move distance, lets the
 * route step act on them, and stores the mode for the next decision. Launches, the ground step and
 * the vertical step are separate entry points that read what the decisions left in the dcb and its
 * Aidata.
 */
#include "ai/persons/aiperson.h"

#include "ai/nav/ainav.h"
#include "ai/persons/aictl.h"
#include "foundation/math/fixmath.h"
#include "mission/events/trigger.h"
#include "mission/script/script.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model_point.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/particles/part.h"
#include "world/anim/animmap.h"
#include "world/classes/classthink.h"
#include "world/classes/classwords.h"
#include "world/classes/mount.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/player/player.h"
#include "world/route/route.h"
#include "world/view/target.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Animation ids by name, looked up once (the name table never changes).
struct Ids {
    int32_t idle, idle2, idle3, attack, attack2, attack3, attack4, coverAttack, coverAttack2, preAttack, postAttack,
        reload, guard, holdRope, hover, idle7, idle8, idle9, walk, run, jog, swimFwd, swimIdle, swimAttack, coverIdle,
        coverRun, runAttack, runAway, washWalk, washRun, washIdle, burn[4], jumpLoop;
};

// The lookup runs on the first call and its result is kept from then on, so the animation names
// must be loaded before the first org1 decision or ground step.
const Ids& ids()
{
    static const Ids t = [] {
        auto n = [](const char* s) { return animmap_NameToId(s); };
        Ids i{};
        i.idle = n("anim_idle");
        i.idle2 = n("anim_idle_2");
        i.idle3 = n("anim_idle_3");
        i.attack = n("anim_attack");
        i.attack2 = n("anim_attack_2");
        i.attack3 = n("anim_attack_3");
        i.attack4 = n("anim_attack_4");
        i.coverAttack = n("anim_cover_attack");
        i.coverAttack2 = n("anim_cover_attack_2");
        i.preAttack = n("anim_pre_attack");
        i.postAttack = n("anim_post_attack");
        i.reload = n("anim_reload");
        i.guard = n("anim_guard");
        i.holdRope = n("anim_hold_rope");
        i.hover = n("anim_hover");
        i.idle7 = n("anim_idle_7");
        i.idle8 = n("anim_idle_8");
        i.idle9 = n("anim_idle_9");
        i.walk = n("anim_walk_forward");
        i.run = n("anim_run_forward");
        i.jog = n("anim_jog_forward");
        i.swimFwd = n("anim_swim_forward");
        i.swimIdle = n("anim_swim_idle");
        i.swimAttack = n("anim_swim_attack");
        i.coverIdle = n("anim_cover_idle");
        i.coverRun = n("anim_cover_run");
        i.runAttack = n("anim_run_attack");
        i.runAway = n("anim_run_away");
        i.washWalk = n("anim_wash_walk");
        i.washRun = n("anim_wash_run");
        i.washIdle = n("anim_wash_idle");
        i.burn[0] = n("anim_burn");
        i.burn[1] = n("anim_burn_2");
        i.burn[2] = n("anim_burn_3");
        i.burn[3] = n("anim_burn_4");
        i.jumpLoop = n("anim_jump_loop");
        return i;
    }();
    return t;
}

// Bits of Aidata::flags. kHoldsPosition shuts off the attack and chase choices of decideOrg1 and
// sends the person through mode 5 instead; kAdvancedRocket picks the ammo in aiperson_Launch.
constexpr uint32_t kHoldsPosition = 0x10000;
constexpr uint32_t kAdvancedRocket = 0x80000;
constexpr uint32_t kSearchPoint = 0xFFFFFFFFu; // last known target "-1"

int32_t absDiff(int32_t a, int32_t b)
{
    // Two coordinates can lie up to 2^32 - 1 apart, so the difference is taken in 64 bits and
    // capped at INT32_MAX instead of wrapping.
    const int64_t d = std::llabs(int64_t(a) - b);
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

// The behaviours' distance: z counts half.
Fixed16 distanceTo(const GameVector& a, const GameVector& b)
{
    return math_ApproxLength(absDiff(a.x, b.x), absDiff(a.y, b.y), absDiff(a.z, b.z) / 2);
}

BinAngle headingTo(const GameVector& from, const GameVector& to)
{
    // The factor is 2^31 / pi: a half turn becomes 0x80000000 and a full turn 2^32. The cast goes
    // through int64_t because converting a negative double straight to an unsigned type is
    // undefined; this way -90 degrees wraps to 0xC0000000.
    const double a = std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x);
    return static_cast<BinAngle>(static_cast<int64_t>(a * 683565275.5764316));
}

BinAngle elevationTo(const GameVector& from, const GameVector& to)
{
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    const double a = std::atan2(static_cast<double>(to.z) - from.z, std::sqrt(dx * dx + dy * dy));
    return static_cast<BinAngle>(static_cast<int64_t>(a * 683565275.5764316));
}

// The subtraction wraps, so the result is the shorter signed way round: from 0xF0000000 to
// 0x10000000 gives +0x20000000 (45 degrees), not a turn almost all the way back.
int32_t turnOf(uint32_t to, uint32_t from) { return static_cast<int32_t>(to - from); }

int32_t clampTurn(int64_t v, int32_t limit) { return static_cast<int32_t>(std::clamp<int64_t>(v, -limit, limit)); }

bool has(const dcb* p, int32_t id) { return person_AnimDefined(p, id); }

// The place an org1 person last saw its target, or a search point, laid over classArea from word
// 4. Word 11 says what it means: 0 is nothing known, kSearchPoint a bare position, any other value
// a dcb index plus one.
GameVector& lastPos(dcb* p) { return *reinterpret_cast<GameVector*>(&p->classArea[4]); }
uint32_t& lastKnownWord(dcb* p) { return p->classArea[11]; }

const dcb* pathMarker(const Aidata* a, int32_t point)
{
    const BmsPath* path = bms_GetPath(a->path);
    // The point is checked against the path's own count and against the array size, and the marker
    // index against the pool size. A null result makes decideOrg1 stop following the path.
    if (!path || point < 0 || static_cast<uint32_t>(point) >= path->count ||
        static_cast<uint32_t>(point) >= BMS_PATH_POINTS || !dcb_Pools.pool[3] ||
        path->marker[point] >= static_cast<uint32_t>(DCB_POOL_SIZE[3]))
        return nullptr;
    return &dcb_Pools.pool[3][path->marker[point]];
}

// The path point was reached: the mission facts, then the next point. true when a
// walked-once path ended.
bool reachPoint(dcb* p, Aidata* a)
{
    // Both flags name the point just reached, so they must be set before pathPoint moves on.
    event_SetGroupFlag(p->group, a->path, a->pathPoint);
    event_SetObjectFlag(static_cast<int32_t>(p->missionId), a->path, a->pathPoint);
    const BmsPath* path = bms_GetPath(a->path);
    ++a->pathPoint;
    if (!path || a->pathPoint < static_cast<int32_t>(path->count))
        return false;
    // Past the last point the index returns to 0. A path without bit 0 then starts another round,
    // and the false result keeps the person walking.
    a->pathPoint = 0;
    return (path->flags & 1) != 0;
}

// The pose of a launch point (1-based model point, 0 = the eye) aimed along the upper body.
Placement launchPose(dcb* p, int32_t which)
{
    Placement pose{};
    // Only the position is taken from the model point. The direction stays that of pos.ang, so a
    // round flies where the upper body aims whatever the attach point's own orientation is.
    pose.ang[0] = p->pos.ang[0];
    pose.ang[1] = p->pos.ang[1];
    const uint8_t index = person_LaunchPoint(p, which);
    const ModelRecord* model = p->model ? p->model : (p->itemDef ? p->itemDef->model : nullptr);
    const ModelPoint* point = index && model ? model_PointAt(model, index) : nullptr;
    if (point) {
        GameMatrix m;
        dcb_BuildMatrix(&m, p);
        Placement at;
        model_GetAttachPos(&at, &m, nullptr, p, point, model);
        pose.pos = at.pos;
    } else {
        pose.pos = {p->pos.pos.x + static_cast<int32_t>(p->eye[0]), p->pos.pos.y + static_cast<int32_t>(p->eye[1]),
                    p->pos.pos.z + static_cast<int32_t>(p->eye[2])};
    }
    return pose;
}

void launch(dcb* p, int32_t which, int32_t ammo)
{
    const Placement pose = launchPose(p, which);
    weapon_LaunchRound(&pose, p, ammo);
}

// Environment substitutions shared by both behaviours' tables.
bool inWash(const dcb* p)
{
    int32_t strength = 0;
    GameVector dir{};
    return wash_ForceAtPoint(&p->pos.pos, &strength, &dir) != 0;
}

// Each test sees the result of the one before, so the order sets the priority. Animation 37 in
// water becomes 131, which neither the cover nor the wash lists contain; falling puts 14 over any
// water choice.
int32_t substituteOrg0(const dcb* p, int32_t anim)
{
    auto any = [](int32_t v, std::initializer_list<int32_t> l) { return std::find(l.begin(), l.end(), v) != l.end(); };
    if (p->flags & PERSON_IN_WATER) {
        if (any(anim, {37, 64}))
            anim = 131;
        else if (any(anim, {1, 2}))
            anim = 130;
        else if (any(anim, {19, 20}))
            anim = 136;
    }
    if (p->flags & PERSON_FALLING)
        anim = 14;
    if (person_CoverTimer(const_cast<dcb*>(p))) {
        if (any(anim, {37, 64}))
            anim = 138;
        else if (any(anim, {1, 2}))
            anim = 137;
    }
    if (inWash(p)) {
        if (anim == 64)
            anim = 133;
        else if (anim == 37)
            anim = 134;
        else if (anim == 1)
            anim = 132;
    }
    return anim;
}

void turnOrg0(dcb* p)
{
    // Half of the remaining turn, at most 0x4000000 (5.6 degrees) per call. With 0x10000000 left
    // the cap applies; with 0x6000000 left the step is 0x3000000. The 64-bit sum keeps the
    // rounding term from overflowing.
    p->pos.ang[0] += static_cast<uint32_t>(clampTurn((int64_t{turnOf(p->desiredHeading, p->pos.ang[0])} + 1) >> 1,
                                                     0x4000000));
    // The aim offset loses an eighth and the lean a sixteenth per call. The rounding lets the aim
    // come to rest between -4 and 3 rather than exactly at 0.
    const int32_t aim = static_cast<int32_t>(p->prevPos.ang[2]);
    p->prevPos.ang[2] = static_cast<uint32_t>(aim - ((aim + 4) >> 3));
    const int32_t lean = static_cast<int32_t>(p->spin[3]);
    p->spin[3] = static_cast<uint32_t>(lean - ((lean + 8) >> 4));
    // The lower body follows the same heading at a sixteenth of the remaining turn, so it trails
    // the upper body.
    p->prevPos.ang[0] += static_cast<uint32_t>(
        clampTurn((int64_t{turnOf(p->desiredHeading, p->prevPos.ang[0])} + 8) >> 4, 0x4000000));
    p->pos.ang[1] += static_cast<uint32_t>((int64_t{turnOf(person_DesiredPitch(p), p->pos.ang[1])} + 4) >> 3);
}

void decideOrg0(dcb* p)
{
    Aidata* a = p->aidata;
    if (a && a->followPath) {
        BinAngle heading = 0;
        Fixed16 distance = 0, speed = 0;
        if (!objclass_PathTarget(p, &heading, &distance, &speed, nullptr)) {
            a->followPath = 0;
        } else {
            // Closer than one step counts as arrived. The heading is then fetched again, since the
            // one in hand still points at the marker just reached.
            if (distance <= speed) {
                if (reachPoint(p, a)) {
                    a->followPath = 0;
                    a->path = 0;
                } else {
                    objclass_PathTarget(p, &heading, nullptr, nullptr, nullptr);
                }
            }
            // The soldier walks its path unless a squad task steers it.
            if (a->followPath)
                p->desiredHeading = heading;
        }
    }
    int32_t anim = ROUTE_ANIM_RUN;
    // Runs after the path step so that a squad task can replace both the heading and the default
    // run animation.
    if (a && a->squadMember)
        aictl_UpdateMember(a->squadMember, &anim);
    // On a climb link each decision lifts the person by 0xc000 (three quarters of a unit) and
    // clears the vertical speed that aiperson_VerticalStep has built up. The falling bit has to go
    // first, or substituteOrg0 would turn animation 34 into 14.
    if ((p->flags & PERSON_CLIMBING) && !(p->flags & DCB_DEAD)) {
        p->flags &= ~PERSON_FALLING;
        p->velocity.z = 0;
        p->pos.pos.z += 0xc000;
        anim = 34;
    }
    person_DesiredPitch(p) = aiperson_Lean(p);
    anim = substituteOrg0(p, anim);
    if (anim != p->moveState)
        person_ChooseAnim(p, anim, false);
}

// ---- "org1"

void forget(dcb* p) { lastKnownWord(p) = 0; }

// The stand-alone person's stuck flag and height correction step, in the AI's own Aidata words.
uint32_t* stuckWord(const dcb* p) { return p && p->aidata ? &p->aidata->ai[13] : nullptr; }
uint32_t* correctionWord(const dcb* p) { return p && p->aidata ? &p->aidata->ai[14] : nullptr; }

// True when the flag was set; it is cleared either way.
bool takeStuck(dcb* p)
{
    uint32_t* w = stuckWord(p);
    const bool was = w && *w;
    if (w)
        *w = 0;
    return was;
}

void turnOrg1(dcb* p)
{
    const int32_t aim = static_cast<int32_t>(p->prevPos.ang[2]);
    p->prevPos.ang[2] = static_cast<uint32_t>(aim - ((aim + 4) >> 3));
    const int32_t lean = static_cast<int32_t>(p->spin[3]);
    p->spin[3] = static_cast<uint32_t>(lean - ((lean + 8) >> 4));
    // A seated person's lower body stays put; only the upper body turns.
    if (!(p->aidata && (p->aidata->flags & PERSON_SEATED)))
        p->prevPos.ang[0] += static_cast<uint32_t>(
            clampTurn(int64_t{turnOf(p->desiredHeading, p->prevPos.ang[0])} >> 4, 0x2000000));
    p->pos.ang[0] +=
        static_cast<uint32_t>(clampTurn(int64_t{turnOf(p->desiredHeading, p->pos.ang[0])} >> 1, 0x4000000));
    // The upper body may be at most 90 degrees off the lower one. This is checked after both have
    // turned, so the limit holds for the angles that leave this method.
    const int32_t off = turnOf(p->pos.ang[0], p->prevPos.ang[0]);
    if (off > 0x40000000)
        p->pos.ang[0] = p->prevPos.ang[0] + 0x40000000u;
    else if (off < -0x40000000)
        p->pos.ang[0] = p->prevPos.ang[0] - 0x40000000u;
    p->pos.ang[1] += static_cast<uint32_t>(int64_t{turnOf(person_DesiredPitch(p), p->pos.ang[1])} >> 3);
}

// Back at the home pose with full supplies; false when no lives are left (freed).
bool comeBack(dcb* p)
{
    // The count is lowered before the test: with 1 life left the person returns with 0, and with 0
    // it drops to -1 and is freed. After a false result p must not be touched, which is why
    // aiperson_Think returns 1 at once.
    const int16_t lives = static_cast<int16_t>(person_Lives(p) - 1);
    person_SetLives(p, lives);
    if (lives < 0) {
        dcb_Free(p);
        return false;
    }
    const ItemDef* d = p->itemDef;
    p->classNumber = 0; // the queued animation
    if (p->aidata)
        p->aidata->target = nullptr;
    p->brokenParts = 0;
    p->flags &= ~DCB_DEAD;
    person_CoverTimer(p) = 0;
    // With the alert timer at 0 and no target, the next decision also forgets the last known
    // target from before the death.
    person_AlertTimer(p) = 0;
    if (d) {
        person_SetClipRounds(p, static_cast<int16_t>(item_KindWord(d, 2)));
        p->hp = d->hp;
        p->mana = d->mana;
    }
    // Four words: x, y, z and heading. The heading goes to upper body, lower body and desired
    // heading alike, so the person doesn't start with a turn.
    const uint32_t* home = person_Home(p);
    p->pos.pos = {static_cast<int32_t>(home[0]), static_cast<int32_t>(home[1]), static_cast<int32_t>(home[2])};
    p->pos.ang[0] = p->prevPos.ang[0] = p->desiredHeading = home[3];
    p->prevPos.ang[1] = 0;
    p->pos.ang[2] = 0;
    if (p->effect)
        part_StopEffect(p->effect);
    person_Appear(p); // stores the home pose again, the rising animation and the spawn effect
    // The person has jumped to another place, so the near lists are cleared and built again for
    // each object with an item in pools 0 and 1.
    obj_ResetNearLists();
    for (int32_t pool = 0; pool < 2; ++pool)
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
            if (dcb_Pools.pool[pool] && dcb_Pools.pool[pool][i].item)
                obj_BuildNearList(&dcb_Pools.pool[pool][i]);
    return true;
}

void sendTarget(dcb* p)
{
    if (!net_MultiplayerGame)
        return;
    uint8_t buf[1024];
    const int32_t n = server_PackObjectData(buf, sizeof buf, p, 1);
    // An update rate of 0 would divide by zero, so it sends 0 instead; a rate of 10 gives 310000 /
    // 10000 = 31.
    const int32_t rate = client_UpdateRate;
    server_SetFilter(SEND_IN_GAME);
    server_SendMsg(18, 1, rate ? 310000 / (1000 * rate) : 0, buf, n);
}

// Later blocks overrule earlier ones: path, then target or last known place, then aiming,
// hovering, mode 5, reload and seat. Modes: 1 chases the target, 2 goes to the last known place, 3
// and 4 walk the path, 5 is the cover or hold-position move, 6 goes to a seat, 7 attacks or faces
// the target, 8 has reached the last known place, 0 stands. A nonzero moveDist is what starts the
// route step, so a block that wants the person to stand must clear it.
void decideOrg1(dcb* p, uint32_t phase)
{
    const Ids& I = ids();
    Aidata* a = p->aidata;
    // standOff < sight is the condition for going after a target at all; otherwise the person
    // neither chases nor searches.
    const Fixed16 sight = a->baseRange, attackRange = a->range1, standOff = a->range2;
    // Counts decisions until the next attack. It is the same field that aiperson_Think tests
    // before a dead person comes back.
    int32_t& attackDelay = p->markerWait;
    int32_t anim = (person_AlertTimer(p) || a->alert) ? I.idle2 : I.idle;
    int32_t mode = 0;
    Fixed16 moveDist = 0;
    GameVector goal = p->pos.pos;
    const uint8_t lastMode = person_ModeByte(p);

    if (a->followPath) {
        const dcb* m = pathMarker(a, a->pathPoint);
        if (!m) {
            a->followPath = 0;
        } else {
            auto aimAt = [&](const dcb* mark) {
                goal = {mark->pos.pos.x, mark->pos.pos.y, mark->pos.pos.z + 0x4000};
                moveDist = distanceTo(p->pos.pos, goal);
            };
            aimAt(m);
            mode = 3;
            // On arrival the next marker becomes the goal within the same decision, so the person
            // doesn't pause at each point. Mode 4 marks that decision.
            if (moveDist < m->radius) {
                if (reachPoint(p, a)) {
                    a->followPath = 0;
                    mode = 0;
                    moveDist = 0;
                } else if (const dcb* next = pathMarker(a, a->pathPoint)) {
                    aimAt(next);
                    mode = 4;
                }
            }
        }
    }
    person_DesiredPitch(p) = aiperson_Lean(p);
    // While seated, the desired heading drifts a quarter of the way back to the lower body, unless
    // the aiming below sets a new one.
    if (a->flags & PERSON_SEATED)
        p->desiredHeading += static_cast<uint32_t>((int64_t{turnOf(p->prevPos.ang[0], p->desiredHeading)} + 2) >> 2);

    dcb* target = a->target;
    if (!target) {
        // What was last known is kept only while the alert timer runs; when it reaches 0 the
        // search ends here.
        if (!person_AlertTimer(p) || lastKnownWord(p) == 0) {
            forget(p);
        } else if (standOff < sight) {
            dcb* known = aiperson_LastKnown(p);
            const bool deadKnown = known && (known->flags & DCB_DEAD);
            // A dead last known target is worth walking to only for a person with a post-attack
            // animation, which then plays once it is within 2 units.
            if (deadKnown) {
                if (has(p, I.postAttack))
                    lastPos(p) = known->pos.pos;
                else
                    forget(p);
            }
            if (lastKnownWord(p) != 0) {
                const Fixed16 d = distanceTo(p->pos.pos, lastPos(p));
                if (d < 0x20000) {
                    anim = deadKnown && has(p, I.postAttack) ? I.postAttack : I.idle2;
                    mode = 8;
                } else {
                    goal = lastPos(p);
                    mode = 2;
                    moveDist = d;
                }
            }
        }
    } else {
        const Fixed16 d = distanceTo(p->pos.pos, target->pos.pos);
        // A target closer than 3 units is attacked without waiting, provided no path is being
        // walked.
        if (d < 0x30000 && moveDist == 0)
            attackDelay = 0;
        if (!(a->flags & kHoldsPosition)) {
            if (d < attackRange && attackDelay <= 0) {
                const bool cover = person_CoverTimer(p) != 0;
                // The last pick whose condition holds and whose animation exists wins. At 2 units,
                // under cover and with a living target, attack, coverAttack, attack3 and attack2
                // are chosen in turn and coverAttack2 remains.
                auto pick = [&](bool when, int32_t id) {
                    if (when && has(p, id))
                        anim = id;
                };
                pick(true, I.attack);
                pick(cover, I.coverAttack);
                pick(p->itemDef && p->hp < p->itemDef->hp / 2, I.attack4);
                pick(d < 0x90000, I.attack3);
                pick(d < 0x30000, I.attack2);
                pick(d < 0x30000 && cover, I.coverAttack2);
                // An alerted person stores 9, 10 or 11 in place of 0, 3 and 4, so the pre-attack
                // animation comes only when the previous decision was still a calm one.
                pick(lastMode == 0 || lastMode == 3 || lastMode == 4, I.preAttack);
                pick((target->flags & DCB_DEAD) && d < 0x30000, I.postAttack);
                // The time is divided by 16 because this runs on every 16th phase. A time of 160
                // gives 10, already 9 when this decision ends, so the next attack comes ten
                // decisions later.
                attackDelay = a->time[0] / 16;
                mode = 7;
            } else if (standOff < sight) {
                if (d < standOff) {
                    anim = I.idle3;
                    mode = 7;
                } else {
                    goal = target->pos.pos;
                    mode = 1;
                    moveDist = d;
                }
            }
        }
        if (attackDelay > 0)
            --attackDelay;
        // Cover or holding position overrides an attack chosen above. The 10 isn't a distance,
        // only a nonzero value that leads into the route step, with the person's own position as
        // the goal.
        if ((person_CoverTimer(p) || (a->flags & kHoldsPosition)) && standOff < sight) {
            goal = p->pos.pos;
            mode = 5;
            moveDist = 10;
        }
    }

    if (dcb* known = aiperson_LastKnown(p)) {
        const bool aims = (anim >= 19 && anim <= 23) || (anim >= 3 && anim <= 6) || anim == 129 || anim == 136 ||
            anim == 137 || anim == 139 || anim == 140 || anim == 146;
        if (aims) {
            // The aim error grows with byte1: 0.125 degrees plus 0.1 per step, so 5 gives 0.625
            // degrees either way.
            const int64_t spread = int64_t{a->byte1} * 0x123456 + 0x16c16c;
            // ph rises by one every 32 phases, and the factor 32 - (ph & 63) sweeps from 32 down
            // to -31. The aim thus swings from +spread to almost -spread in 2048 phases and jumps
            // back. The pitch adds phase >> 9, so the two errors drift apart instead of moving
            // along one line.
            const uint32_t ph = phase >> 5;
            p->desiredHeading =
                headingTo(p->pos.pos, known->pos.pos) + static_cast<uint32_t>(((32 - int64_t(ph & 63)) * spread) >> 5);
            person_DesiredPitch(p) = elevationTo(p->pos.pos, known->pos.pos) +
                static_cast<uint32_t>(((32 - int64_t(((phase >> 9) + ph) & 63)) * spread) >> 5);
            // Clearing moveDist stops a person on its path so that it can attack; otherwise the
            // route step would put a walking animation over the chosen one.
            if (mode != 5 && mode != 1) {
                mode = 7;
                moveDist = 0;
            }
        }
    }
    if ((p->moveState == I.hover || (p->moveState >= I.idle7 && p->moveState <= I.idle9)) && obj_Player) {
        p->desiredHeading = headingTo(p->pos.pos, obj_Player->pos.pos);
        person_DesiredPitch(p) = elevationTo(p->pos.pos, obj_Player->pos.pos);
        mode = 0;
        moveDist = 0;
    }
    // Mode 5 holds itself from one decision to the next. It ends when something below sets another
    // mode, such as a reload, a seat or a failed route.
    if (lastMode == 5) {
        goal = p->pos.pos;
        mode = 5;
        moveDist = 10;
    }
    // The clip is full again as soon as the reload is chosen, not when its animation ends; without
    // this the next decision would choose the reload again.
    if (p->itemDef && item_KindWord(p->itemDef, 2) > 0 && has(p, I.reload) && person_ClipRounds(p) <= 0) {
        anim = I.reload;
        mode = 0;
        moveDist = 0;
        person_SetClipRounds(p, static_cast<int16_t>(item_KindWord(p->itemDef, 2)));
    }
    // True on every fourth decision, so the cover and alert timers count in steps of 64 phases.
    // The target is searched for at the same pace and sent only when it changes.
    if ((phase & 63) == 0) {
        person_CoverTimer(p) = std::max(0, person_CoverTimer(p) - 1);
        person_AlertTimer(p) = std::max(0, person_AlertTimer(p) - 1);
        dcb* found = person_LookForTarget(p, sight);
        if (found != a->target) {
            a->target = found;
            sendTarget(p);
        }
        if (found) {
            aiperson_SetLastKnown(p, found);
            lastPos(p) = found->pos.pos;
            a->flags &= ~PERSON_SEATED;
        }
        p->flags &= ~PERSON_FIRED;
        // Lowered first, then topped up: while a target stays in view the timer falls from 23 to
        // 12, and at 11 it goes back to 23. Once the target is lost, at least 12 steps of alert
        // remain.
        if (found && person_AlertTimer(p) < 12)
            person_AlertTimer(p) += 12;
    }
    // Comes after the target search, which clears the seated bit on a find, so a person that has
    // just seen someone isn't put back into the guard pose.
    if (a->flags & PERSON_SEATED) {
        anim = has(p, I.guard) ? I.guard : I.idle;
        mode = 0;
    }
    // The script's debug animation overrides the choice and is requested at once.
    if (const int32_t forced = script_ForcedAnim()) {
        anim = forced;
        p->moveState = forced;
        mode = 0;
    }

    // The mission script's debug setting forces one animation on every stand-alone person.
    const int32_t forced = script_ForcedAnim();
    if (forced > 0) {
        anim = forced;
        mode = 0;
    }

    dcb* seat = person_GetSeat(p);
    if (!seat && moveDist != 0) {
        person_FlyingHeight(p) = goal.z;
        anim = I.walk;
        if (person_AlertTimer(p) || a->alert || person_CoverTimer(p))
            anim = I.run;
        // Mode 2 moves only from 2 units on, so the jog covers the stretch between 4 and 2 units
        // before the last known place.
        if (mode == 2 && moveDist < 0x40000)
            anim = I.jog;
        const int32_t routeMode = mode == 5 ? ((a->flags & kHoldsPosition) ? 2 : 1) : 0;
        const bool routed = person_FollowNavRoute(p, &goal, static_cast<uint32_t>(lastMode), &anim, routeMode, nullptr);
        // A person the last ground step held against a wall gives the move up as when no route exists.
        const bool stuck = takeStuck(p);
        // The stuck flag was read into a variable before this test, so it is cleared even when the
        // route has failed. Read inside the condition it could survive and break off the next
        // move.
        if (!routed || stuck) {
            switch (mode) {
            case 1:
                anim = I.idle2;
                // Only the target is dropped. Its last known place stays, so while the alert timer
                // runs the next decision can still head there in mode 2; if that fails too, the
                // case below forgets it.
                a->target = nullptr;
                mode = 0;
                break;
            case 2:
                anim = I.idle2;
                forget(p);
                mode = 0;
                break;
            case 3:
            case 4:
            case 6: {
                // A search point 4 to 20 units away in a direction of the phase.
                const int32_t r = 16 * static_cast<int32_t>((phase & 0xffff) + 0x4000);
                Fixed22 s, c;
                math_SinCos(phase << 21, &s, &c);
                lastPos(p) = {p->pos.pos.x + static_cast<int32_t>((int64_t{r} * s) >> 22),
                              p->pos.pos.y + static_cast<int32_t>((int64_t{r} * c) >> 22), p->pos.pos.z};
                lastKnownWord(p) = kSearchPoint;
                // Limits the search to about five timer steps. followPath stays set, so the person
                // returns to its path once the point is forgotten.
                person_AlertTimer(p) = 5;
                anim = I.idle2;
                mode = 0;
                break;
            }
            case 5:
                // Storing 0 is what releases the person from mode 5, which would otherwise renew
                // itself.
                mode = 0;
                break;
            default:
                break;
            }
        }
    } else if (seat) {
        const GameVector at = person_SeatPoint(seat, person_SeatIndex(p));
        // From one unit away the person stands up and walks to its seat; nearer than that it takes
        // the seat's heading with a level pitch.
        if (distanceTo(p->pos.pos, at) > 0xffff) {
            a->flags &= ~PERSON_SEATED;
            anim = I.walk;
            person_FollowNavRoute(p, &at, static_cast<uint32_t>(lastMode), &anim, 0, nullptr);
            mode = 6;
        } else {
            anim = I.holdRope;
            p->desiredHeading = seat->pos.ang[0];
            person_DesiredPitch(p) = 0;
            mode = 0;
        }
    }

    // Alert variants of the calm modes: 0 becomes 9, 3 becomes 10 and 4 becomes 11. The next
    // decision reads them as lastMode.
    if (person_AlertTimer(p)) {
        if (mode == 0 || mode == 3 || mode == 4)
            mode = mode == 0 ? 9 : mode + 7;
    } else if (mode == 5 && anim == I.idle) {
        mode = 0;
    }
    person_ModeByte(p) = static_cast<uint8_t>(mode);

    // Swaps the animation only if the person has the replacement. The calls below work on each
    // other's results, so a run in water becomes swimFwd and no longer matches the cover, chase or
    // wash rows.
    auto sub = [&](bool when, std::initializer_list<int32_t> from, int32_t to) {
        if (when && has(p, to) && std::find(from.begin(), from.end(), anim) != from.end())
            anim = to;
    };
    const bool water = (p->flags & PERSON_IN_WATER) != 0, cover = person_CoverTimer(p) != 0, wash = inWash(p);
    sub(water, {I.run, I.jog, I.walk}, I.swimFwd);
    sub(water, {I.idle, I.idle2, I.idle3}, I.swimIdle);
    sub(water, {I.attack, I.attack2}, I.swimAttack);
    sub(cover, {I.idle, I.idle2}, I.coverIdle);
    sub(cover, {I.run, I.jog}, I.coverRun);
    sub(mode == 1, {I.run}, I.runAttack);
    sub(mode == 5, {I.run}, I.runAway);
    sub(wash, {I.walk}, I.washWalk);
    sub(wash, {I.run, I.jog}, I.washRun);
    sub(wash, {I.idle, I.idle2}, I.washIdle);
    // A one-time request for burn animation 1 to 4. It is cleared even when the person lacks that
    // animation, so it can't come up again later.
    if (uint8_t& b = person_SecondaryAnim(p); b >= 1 && b <= 4) {
        if (has(p, I.burn[b - 1]))
            anim = I.burn[b - 1];
        b = 0;
    }
    if ((p->flags & PERSON_FALLING) && !(a->flags & PERSON_SEATED) && has(p, I.jumpLoop))
        anim = I.jumpLoop;
    // The route step and the substitutions may have replaced the animation since it was forced, so
    // a positive forced id is put in again here.
    person_ChooseAnim(p, forced > 0 ? forced : anim, true);
}

} // namespace

uint32_t aiperson_Lean(const dcb* p)
{
    const int32_t low = static_cast<int32_t>(p->missionId & 31);
    // Mission id 20 has the low bits 20, read as -12, which gives about -8.4 degrees. Both decide
    // methods use this as the pitch of a person that isn't aiming.
    return static_cast<uint32_t>((low >= 16 ? low - 32 : low) * 0x800000);
}

dcb* aiperson_LastKnown(dcb* p)
{
    const uint32_t w = lastKnownWord(p);
    if (w == 0 || w == kSearchPoint)
        return nullptr;
    return dcb_FromIndex(static_cast<int32_t>(w) - 1);
}

void aiperson_SetLastKnown(dcb* p, dcb* target)
{
    // The index is stored plus one so that 0 can mean none. A null target, or one with a negative
    // index, clears the word; the position has to be stored separately by the caller.
    const int32_t i = target ? dcb_Index(target) : -1;
    lastKnownWord(p) = i < 0 ? 0 : static_cast<uint32_t>(i + 1);
}

int32_t aiperson_Think(dcb* p, bool org1, uint32_t phase)
{
    if (!p || !net_OwnsSimulation)
        return 0;
    const bool dead = (p->flags & DCB_DEAD) != 0;
    if (!org1) {
        if ((phase & 15) == 0 && !(p->flags & PERSON_FALLING) && !(p->flags & DCB_DEAD))
            decideOrg0(p);
        turnOrg0(p);
        return 0;
    }
    // A dead org1 person waits until markerWait has run out. The death bit is read anew further
    // down because comeBack clears it, so a person that has just returned can decide in the same
    // call.
    if (dead && p->markerWait < 1 && !comeBack(p))
        return 1;
    const bool flies = p->aidata && (p->aidata->flags & PERSON_FLIES);
    // Falling suspends decisions, except for persons that fly.
    if (!(p->flags & DCB_DEAD) && p->aidata && p->anim && (phase & 15) == 0 &&
        (!(p->flags & PERSON_FALLING) || flies))
        decideOrg1(p, phase);
    turnOrg1(p);
    return 0;
}

// For org1 persons the close attack (0x4) is a launched round from point 0; for the others it
// takes hit points directly. The rocket events use point 1 and the marker events point 2.
void aiperson_Launch(dcb* p, bool org1, uint32_t events)
{
    if (!p)
        return;
    Aidata* a = p->aidata;
    dcb* target = a ? a->target : nullptr;
    const bool netTarget = target && (target->flags & DCB_NETPLAYER);
    if (org1) {
        if ((events & 0x4) && person_CloseAttackAmmo(p))
            launch(p, 0, static_cast<int32_t>(person_CloseAttackAmmo(p)));
        if (events & 0x8) {
            const bool advanced = (a && (a->flags & kAdvancedRocket)) || (netTarget && ewep_AiSkill() == 2);
            const int32_t ammo = advanced ? person_AdvancedRocketAmmo(p) : person_EasyRocketAmmo(p);
            if (ammo) {
                launch(p, 1, ammo);
                // The rounds counted down here are what makes decideOrg1 choose a reload at 0.
                person_SetClipRounds(p, static_cast<int16_t>(std::max(0, person_ClipRounds(p) - 1)));
            }
        }
        if ((events & 0x10) && person_MarkerAmmo(p))
            launch(p, 2, person_MarkerAmmo(p));
        return;
    }
    if (events & 0x10)
        launch(p, 2, person_MarkerAmmo(p));
    if (events & 0x8) {
        bool advanced = a && (a->flags & kAdvancedRocket);
        if (netTarget && ewep_AiSkill() == 2)
            advanced = true;
        launch(p, 1, advanced ? person_AdvancedRocketAmmo(p) : person_EasyRocketAmmo(p));
    }
    // Hit points are decided only where the simulation is owned; clients learn of them from the host.
    if ((events & 0x4) && target && net_OwnsSimulation) {
        // The sum of the three axis distances, not a true length, must be under 2.75 units. It is
        // formed in 64 bits because three capped differences can exceed 32. A hit takes 200 points
        // and stops at 0, so 150 becomes 0.
        const int64_t reach = int64_t{absDiff(p->pos.pos.x, target->pos.pos.x)} +
            absDiff(p->pos.pos.y, target->pos.pos.y) + absDiff(p->pos.pos.z, target->pos.pos.z);
        if (reach < 0x2c000) {
            target->hp = static_cast<int16_t>(std::max(0, target->hp - 200));
            if (target == obj_Player)
                player_HurtFlash();
        }
    }
}

// Without Aidata there is nowhere to keep the results, so the position is left as the ground step
// made it, height included.
void aiperson_GroundStepDone(dcb* p, const GameVector& before)
{
    uint32_t* stuck = stuckWord(p);
    uint32_t* step = correctionWord(p);
    if (!stuck || !step)
        return;
    const int64_t px = int64_t(p->pos.pos.x) - before.x, py = int64_t(p->pos.pos.y) - before.y;
    // Stuck means pushed sideways while not in idle2, with the lower body within 1 degree of the
    // desired heading and the push within 10 degrees of straight back. The flag stays set until a
    // decision takes it.
    if ((px || py) && p->moveState != ids().idle2) {
        const uint32_t yaw = p->prevPos.ang[0];
        const bool facing = std::llabs(int64_t{turnOf(p->desiredHeading, yaw)}) <= 0xb60b60;
        // The push points back along the heading: its reverse lies within 10 degrees of it.
        const uint32_t back = ainav_Bearing(px, py) + 0x80000000u;
        if (facing && std::llabs(int64_t{turnOf(back, p->desiredHeading)}) <= 0x71c71c0)
            *stuck = 1;
    }
    // A rise of 0x1000 becomes a step of 0x400, which four updates add up to the full height. The
    // rounding can leave up to two of the smallest units over: a change of 5 gives steps of 1, 4
    // in all.
    const int64_t change = int64_t(p->pos.pos.z) - before.z;
    *step = static_cast<uint32_t>(static_cast<int32_t>(std::clamp<int64_t>((change + 2) >> 2, INT32_MIN, INT32_MAX)));
    p->pos.pos.z = before.z;
}

void aiperson_HeightCorrection(dcb* p)
{
    // The step isn't used up here. It is added on each call until the next ground step replaces
    // it, so the calls must keep the pace of four per ground step.
    if (const uint32_t* step = correctionWord(p))
        p->pos.pos.z = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t(p->pos.pos.z) + static_cast<int32_t>(*step), INT32_MIN, INT32_MAX));
}

int32_t aiperson_Stuck(const dcb* p)
{
    const uint32_t* w = stuckWord(p);
    return w && *w ? 1 : 0;
}

int32_t aiperson_CorrectionStep(const dcb* p)
{
    const uint32_t* w = correctionWord(p);
    return w ? static_cast<int32_t>(*w) : 0;
}

// Climbing ends when the route has no next node; that call changes no speed, and the fall begins
// with the next one.
void aiperson_VerticalStep(dcb* p)
{
    if ((p->flags & PERSON_CLIMBING) && !(p->flags & DCB_DEAD)) {
        const NavNode* next = p->aidata ? p->aidata->route.next : nullptr;
        if (!next) {
            p->flags &= ~PERSON_CLIMBING;
            return;
        }
        // One 32nd of the remaining gap, so the sideways speed shrinks as the person nears the
        // node.
        p->velocity.x = static_cast<int32_t>((int64_t{next->pos.x} - p->pos.pos.x) / 32);
        p->velocity.y = static_cast<int32_t>((int64_t{next->pos.y} - p->pos.pos.y) / 32);
        p->velocity.z += 0xa7;
        return;
    }
    p->velocity.z -= 0xa7;
}
