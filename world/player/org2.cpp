// The body of a player ("org2"): the state word that the input step (local body) or the
// network (other players) writes becomes animation choices, jumps, rolls, leaning,
// sprinting, climbing and motion; health and mana rates, environment zones and the aim.
#include "ai/nav/ainav.h"
#include "audio/mixer/audiomgr.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/sky/sky.h"
#include "world/anim/animmap.h"
#include "world/classes/mount.h"
#include "world/objects/bms.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/objects/objclass.h"
#include "world/objects/person.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Written by aim for the local body: the weapon's rotation without a position, the angles taken
// back from it, and the point aimed at.
GameMatrix player_ViewMatrix{};
Placement player_ViewAngles{};
Placement player_AimPoint{};
NavNode* player_NavNode = nullptr;
NavNode* player_PrevNavNode = nullptr;
int32_t player_NextMissionExists = 0;

namespace {

// The run, crouch run and crawl numbers each open a block of eight, one per move direction;
// chooseAnim computes the number within the block, so the order of a block matters.
enum : int32_t {
    ANIM_IDLE = 1,
    ANIM_IDLE_CROUCH = 11,
    ANIM_IDLE_PRONE = 12,
    ANIM_JUMP_START = 13,
    ANIM_CLIMB_IDLE = 33,
    ANIM_CLIMB_UP = 34,
    ANIM_CLIMB_RIGHT = 35,
    ANIM_CLIMB_LEFT = 36,
    ANIM_RUN = 37,
    ANIM_CROUCH_RUN = 72,
    ANIM_PRONE_CRAWL = 80,
    ANIM_SIT = 154,
    ANIM_ROLL_LEFT = 155,
    ANIM_ROLL_RIGHT = 156,
    ANIM_EMPLACED = 157,
};
// The same word holds the move direction in bits 0 to 2, in steps of 45 degrees counterclockwise,
// and the move speed in bits 19 and 20, where 0 is standing and 2 sprints.
enum : uint32_t {
    STATE_PRONE = 0x20,
    STATE_CROUCH = 0x40,
    STATE_JUMP = 0x10000,
    LEAN_LEFT = 0x20000,
    LEAN_RIGHT = 0x40000
};
// Angle steps per update: a roll turns about 5.7 degrees, a full turn in some 64 updates. The lean
// gains 4.2 degrees while held and loses a sixteenth of itself, so these two alone level off near
// 16 steps, 0x30000000 or 67.5 degrees.
constexpr int32_t kRollStep = 0x4050000;
constexpr int32_t kLeanStep = 0x3000000;
constexpr Fixed16 kAimReach = 0x2ee0000; // 750 units
enum { SOUND_FALL_DEAD = 0, SOUND_FALL_ALIVE = 1 };

int32_t mul22(int32_t a, Fixed22 b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); }

// The horizontal direction of move direction d on the heading (d x 45 degrees counterclockwise).
void moveDirection(uint32_t d, BinAngle heading, double* c, double* s)
{
    const uint32_t a = d * 0x20000000u + heading;
    const double r = static_cast<double>(a) * (2.0 * 3.14159265358979323846 / 4294967296.0);
    *c = std::cos(r);
    *s = std::sin(r);
}

// The second number is the animation queued behind the requested one, as the jump loop is behind
// the jump start. Callers that pass p->classNumber leave the queue as it is.
void setAnim(dcb* p, int32_t requested, int32_t queued)
{
    p->moveState = requested;
    p->classNumber = queued;
}

// The current node changes only once the body is horizontally inside the new node's radius, which
// is stored in 1/16 units: 32 means 2 units. Until then, or with no node found, the old one stays.
void navNode(dcb* p)
{
    NavNode* n = ainav_FindNode(&p->pos.pos);
    if (!n || n == player_NavNode)
        return;
    const Fixed16 r = static_cast<Fixed16>(n->radius) << 12;
    if (math_ApproxLength(std::abs(n->pos.x - p->pos.pos.x), std::abs(n->pos.y - p->pos.pos.y), 0) < r) {
        player_PrevNavNode = player_NavNode;
        player_NavNode = n;
    }
}

// Keeps two headings apart: pos.ang[0] is where the person looks and prevPos.ang[0] is where the
// body faces. On foot the body follows the look; seated, the look is limited by the body.
void turnBody(dcb* p, bool inVehicle)
{
    BinAngle& yaw = p->prevPos.ang[0];
    if (inVehicle) {
        const dcb* v = p->used;
        yaw = v->itemDef && item_KindWord(v->itemDef, 0) == 1 ? v->pos.ang[0] : p->pos.ang[0];
        return;
    }
    const bool seated = p->aidata && (p->aidata->flags & PERSON_SEATED);
    if (p->aidata && !seated) {
        // The signed difference picks the shorter way round. A look at 0x10000000 with the body at
        // 0xF0000000 gives 0x20000000, and the body turns by an eighth of it, 0x4000000.
        const int32_t diff = static_cast<int32_t>(p->pos.ang[0] - yaw);
        yaw += static_cast<uint32_t>((diff + 4) >> 3);
        return;
    }
    // A seated look stays within 112.5 degrees to either side of the body.
    const int32_t off = std::clamp(static_cast<int32_t>(p->pos.ang[0] - yaw), -0x50000000, 0x50000000);
    p->pos.ang[0] = yaw + static_cast<uint32_t>(off);
    dcb* seat = person_GetSeat(p);
    if (!seat || !person_SeatIndex(p))
        return;
    const GameVector at = person_SeatPoint(seat, person_SeatIndex(p));
    const double dx = at.x - p->pos.pos.x, dy = at.y - p->pos.pos.y;
    // A seat index other than 0 means the person is still sliding to that seat point. Within 1/16
    // unit the index is cleared and the slide ends; before that each update covers a sixteenth of
    // the way, with the height set at once.
    if (std::sqrt(dx * dx + dy * dy) <= 0x1000) {
        person_SeatIndex(p) = 0;
        return;
    }
    p->pos.pos.x += (at.x - p->pos.pos.x + 8) >> 4;
    p->pos.pos.y += (at.y - p->pos.pos.y + 8) >> 4;
    p->pos.pos.z = at.z;
    // The body turns by a sixteenth of the way towards a quarter turn less than the seat's
    // heading. Look and desired heading turn by the same amount, so the view stays fixed relative
    // to the body.
    const uint32_t t = static_cast<uint32_t>(static_cast<int32_t>(seat->pos.ang[0] - yaw - 0x3fffffb8u) >> 4);
    yaw += t;
    p->pos.ang[0] += t;
    p->desiredHeading += t;
}

// Where the local body aims: 750 units along the weapon pose, cut where it meets the
// water and the terrain (from the weapon in first person, from the camera otherwise).
void aim(dcb* p)
{
    Placement pose;
    obj_GetWeaponPose(p, p->weapon, &pose);
    // With the position cleared the matrix is a pure rotation. The pose is fetched again below
    // because its position is needed as the start of the line.
    pose.pos = {};
    math_AnglesToMatrix(&player_ViewMatrix, &pose);
    math_MatrixToAngles(&player_ViewAngles, &player_ViewMatrix);
    obj_GetWeaponPose(p, p->weapon, &pose);
    const GameVector reach{kAimReach, 0, 0};
    GameVector ahead;
    math_RotateVector(&player_ViewMatrix, &reach, &ahead);
    const bool firstPerson = camera_View.mode == CAMERA_FIRST;
    Placement cam;
    camera_GetPlacement(&cam);
    const GameVector from = firstPerson ? pose.pos : cam.pos;
    GameVector end{pose.pos.x + ahead.x, pose.pos.y + ahead.y, pose.pos.z + ahead.z};
    player_AimPoint = Placement{};
    if (!firstPerson)
        player_AimPoint.pos = end;
    GameVector cut = end;
    if (sky_WaterLevel != 0)
        sky_IntersectWaterLevel(&from, &end, &cut);
    // Without a height array the test reports no contact: the line stays uncut.
    GameVector hit = cut;
    if (worldgfx_Intersect(&from, &cut, &hit) != 1)
        cut = hit;
    if (firstPerson)
        player_AimPoint.pos = cut;
}

void elevatorRider(dcb* p)
{
    // Looked up once, on the first call, and the result is kept, null included. An elevator is
    // recognised by its update function and gets its rider as parent.
    static const ItemFunc* elevator = itemfunc_Find("ele0");
    if (p->parent && elevator && elevator->update && p->parent->update == elevator->update)
        p->parent->parent = p;
}

// Runs every 16th update for a living body, so all rates are per 16 updates. The map's rates come
// first, then the carried items, then the zone boxes, which replace what stands so far; of several
// boxes of one kind the last one wins.
void healthAndZones(dcb* p, bool local)
{
    int32_t hpRate = bms_Header.hpRate, manaRate = bms_Header.manaRate;
    for (int32_t cls = 13; cls <= 20; ++cls)
        if (weapon_GetCarried(cls, p) > 0) {
            // Each carried class from 13 to 20 loses one per pass, but only 13 and 14 raise a
            // rate.
            weapon_TakeCarried(1, cls, p);
            if (cls == 13)
                hpRate += 10;
            else if (cls == 14)
                manaRate += 10;
        }
    int32_t reverb = bms_Header.reverb;
    int32_t music[3] = {0, 0, 0}; // music values 2, 3, 4
    if (p->contact[0]) {
        const int32_t index = static_cast<int32_t>(p->contact[0] >> 20);
        if (dcb_Pools.pool[2] && index < dcb_Pools.count[2]) {
            const dcb& b = dcb_Pools.pool[2][index];
            if (b.item && b.itemDef) {
                if (b.itemDef->reverb)
                    reverb = b.itemDef->reverb;
                if (b.itemDef->music)
                    music[0] = b.itemDef->music;
            }
        }
    }
    for (int32_t i = 0; i < bms_BoxCount(); ++i) {
        const ZoneBox* z = bms_GetBox(i);
        const GameVector& at = p->pos.pos;
        if (!z ||
            !(at.x > z->min.x && at.x < z->max.x && at.y > z->min.y && at.y < z->max.y && at.z > z->min.z &&
              at.z < z->max.z))
            continue;
        const int32_t v = static_cast<int32_t>(z->value[0]);
        switch (z->kind) {
        case 1:
            // The low 16 bits are a signed rate: 0xFFFB is -5 and drains health.
            hpRate = static_cast<int16_t>(z->value[0] & 0xFFFF);
            break;
        case 2:
            manaRate = static_cast<int16_t>(z->value[0] & 0xFFFF);
            break;
        case 3: {
            char name[16];
            // At most 8 characters are read from the box, so the name with its extension always
            // fits the 16 bytes.
            std::snprintf(name, sizeof name, "%.8s.bms", z->mission);
            std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "%s", name);
            player_NextMissionExists = file_RawExists(name) ? 1 : 0;
            game_EndCode = 8;
            break;
        }
        case 4:
            reverb = v;
            break;
        case 5:
            music[1] = v;
            break;
        case 6:
            music[2] = v;
            break;
        default:
            break;
        }
    }
    const int32_t maxHp = p->itemDef ? p->itemDef->hp : 0, maxMana = p->itemDef ? p->itemDef->mana : 0;
    // Health changes only where the simulation is owned, whereas mana is worked out for every body
    // that gets here. A rate that drains the last health raises event 1 with no attacker; the dead
    // flag keeps a body already dead from raising it again.
    if (net_OwnsSimulation) {
        if ((hpRate > 0 && p->hp < maxHp) || (hpRate < 0 && p->hp > 0)) {
            p->hp = static_cast<int16_t>(std::clamp(p->hp + hpRate, -0x8000, 0x7FFF));
            if (p->hp < 1 && !(p->flags & DCB_DEAD)) {
                p->deathAnim = dcb_PickDeathAnim(p, 0, 0, 4);
                p->lastAttacker = 0;
                if (p->event)
                    p->event(p, 1, 0);
                if (local)
                    player_HurtFlash();
            }
        }
    }
    if ((manaRate > 0 && p->mana < maxMana) || (manaRate < 0 && p->mana > 0))
        p->mana = static_cast<int16_t>(std::clamp(p->mana + manaRate, -0x8000, 0x7FFF));
    // Music and reverb belong to the listener on this machine, so other bodies must not set them.
    if (local) {
        music_SetVar(2, music[0]);
        music_SetVar(3, music[1]);
        music_SetVar(4, music[2]);
        audio_SetReverb(static_cast<uint32_t>(reverb));
        player_State.musicValue = music[0] ? music[0] : music[1];
    }
}

void chooseAnim(dcb* p, uint32_t d, uint32_t s, bool prone, bool crouched)
{
    if (s == 0) {
        if (prone)
            setAnim(p, ANIM_IDLE_PRONE, 0);
        else if (crouched)
            setAnim(p, ANIM_IDLE_CROUCH, 0);
        else {
            // Counts calls, not updates: person_UpdateOrg2 calls every fourth update, so the
            // second idle starts at the 32nd call. Any movement starts the count again.
            ++p->markerWait; // the idle counter
            setAnim(p, p->markerWait <= 31 ? int32_t{ANIM_IDLE} : int32_t{ANIM_IDLE_2}, 0);
        }
        return;
    }
    p->markerWait = 0;
    const int32_t base = prone ? ANIM_PRONE_CRAWL : crouched ? ANIM_CROUCH_RUN : ANIM_RUN;
    // Direction 0 is the base number and the others run backwards from base + 8: run with d = 2 is
    // 43, crouch run with d = 7 is 73.
    setAnim(p, d == 0 ? base : base + 8 - static_cast<int32_t>(d), 0);
}

// Looking up climbs and looking down descends, at 1/32 unit per update straight ahead and half
// that on the forward diagonals. Sideways and backward directions move only horizontally, and the
// backward ones keep the current animation.
void climb(dcb* p, bool local, uint32_t d, uint32_t s)
{
    p->flags &= ~PERSON_FALLING;
    p->velocity.z = 0;
    const uint32_t pitch = p->pos.ang[1];
    const int32_t c = pitch > 0 && pitch < 0x7fffffffu ? 1 : pitch > 0x80000000u && pitch < 0xffffffffu ? -1 : 0;
    if (s == 0) {
        if (local)
            setAnim(p, ANIM_CLIMB_IDLE, p->classNumber);
        return;
    }
    double dc, ds;
    moveDirection(d, p->pos.ang[0], &dc, &ds);
    p->pos.pos.x += static_cast<int32_t>(2048.0 * dc);
    p->pos.pos.y += static_cast<int32_t>(2048.0 * ds);
    int32_t id = 0;
    switch (d) {
    case 0:
        p->pos.pos.z += c * 0x800;
        id = ANIM_CLIMB_UP;
        break;
    case 1:
        p->pos.pos.z += c * 0x400;
        id = ANIM_CLIMB_LEFT;
        break;
    case 2:
        id = ANIM_CLIMB_LEFT;
        break;
    case 7:
        p->pos.pos.z += c * 0x400;
        id = ANIM_CLIMB_RIGHT;
        break;
    case 6:
        id = ANIM_CLIMB_RIGHT;
        break;
    default:
        break;
    }
    if (local && id)
        p->moveState = id;
}

} // namespace

// Moves one person by one update: headings and death first, then aim and animation choice, then
// the motion from animation and velocity, and last the collision that decides between ground and
// fall. It ends early for a freed body, for one using a vehicle and for a jump.
void person_UpdateOrg2(dcb* p)
{
    if (obj_Frozen || !p)
        return;
    const uint32_t frame = obj_WorldUpdateCounter;
    const bool local = p == obj_Player;
    const uint32_t word = person_StateWord(p);
    const uint32_t d = word & 7, s = (word >> 19) & 3;
    bool prone = (word & STATE_PRONE) != 0;
    const bool crouched = (word & STATE_CROUCH) != 0;
    const bool inVehicle = p->used && p->hp >= 1;

    if (p->aidata) {
        if (inVehicle || (p->aidata->flags & PERSON_SEATED))
            prone = false;
        if (local)
            navNode(p);
    }
    if (local && (frame & 1)) {
        obj_MountedLook();
        sound_SetListener(&p->pos.pos, p->pos.ang[0]);
    }
    turnBody(p, inVehicle);

    // Event 0 is raised in each update once the delay has run out, until something sets the delay
    // again.
    if (p->thinkDelay < 1 && p->event)
        p->event(p, 0, 0);
    --p->thinkDelay;

    // Only the position is copied. The angles of prevPos hold live state, the body's heading and
    // the fading aim pitch, and must survive.
    p->prevPos.pos = p->pos.pos;
    p->flags |= DCB_MOVED;
    if (p->hp < 1 && !(p->flags & DCB_DEAD))
        person_Die(p);
    // Read after person_Die, so a death flagged there takes effect in this same update.
    const bool dead = (p->flags & DCB_DEAD) != 0;
    if (dead) {
        person_DesiredPitch(p) = p->pos.ang[1] = p->prevPos.ang[1];
        p->pos.ang[0] = p->prevPos.ang[0];
        if (p->aidata)
            p->aidata->flags &= ~PERSON_SEATED;
        person_DeadBodyStep(p);
        if (p->markerWait < 1) {
            p->markerWait = 0;
            if (p->brokenParts & 1) {
                dcb_Free(p);
                // The object has been given back and must not be used any further.
                return;
            }
        }
    }
    if (local)
        aim(p);
    person_CarryByStandingOn(p);

    BinAngle& aimPitch = p->prevPos.ang[2];
    aimPitch -= static_cast<uint32_t>((static_cast<int32_t>(aimPitch) + 4) >> 3);
    p->spin[3] -= static_cast<uint32_t>((static_cast<int32_t>(p->spin[3]) + 8) >> 4);

    // The animation still advances, but its motion is dropped: a body using a vehicle is not moved
    // or collided here.
    if (inVehicle) {
        p->parent = p->used->parent;
        setAnim(p, ANIM_EMPLACED, p->classNumber);
        AnimMotion unused{};
        if (p->anim)
            animmap_UpdateDcb(&unused, p->anim, p);
        return;
    }
    // Taken before the animation choice, which would otherwise cut a roll short.
    const bool rolling = p->moveState == ANIM_ROLL_LEFT || p->moveState == ANIM_ROLL_RIGHT;
    person_TiltBody(p, dead, prone);
    if (p->moveState == ANIM_ROLL_LEFT)
        p->pos.ang[2] -= kRollStep;
    else if (p->moveState == ANIM_ROLL_RIGHT)
        p->pos.ang[2] += kRollStep;
    elevatorRider(p);

    if (!dead && frame % 16 == 0)
        healthAndZones(p, local);

    const bool seated = p->aidata && (p->aidata->flags & PERSON_SEATED);
    if (local && frame % 4 == 0 && !(p->flags & PERSON_FALLING) && !seated && !dead && !rolling)
        chooseAnim(p, d, s, prone, crouched);
    if (local && seated)
        setAnim(p, ANIM_SIT, 0);

    const bool climbing = (p->flags & PERSON_CLIMBING) != 0;
    if (climbing && !dead)
        climb(p, local, d, s);

    // Lying down, the lean bits start a roll instead, with the prone idle queued behind it.
    if (prone && !(p->flags & (PERSON_FALLING | PERSON_CLIMBING | PERSON_SLIDING | DCB_DEAD))) {
        if (word & LEAN_LEFT)
            setAnim(p, ANIM_ROLL_LEFT, ANIM_IDLE_PRONE);
        else if (word & LEAN_RIGHT)
            setAnim(p, ANIM_ROLL_RIGHT, ANIM_IDLE_PRONE);
    }

    AnimMotion m{};
    if (p->anim) {
        animmap_UpdateDcb(&m, p->anim, p);
        // Sprinting costs one mana per update, advances the animation twice and doubles the
        // resulting motion. At 0 mana the same state moves at single speed.
        if (s == 2 && p->mana > 0) {
            --p->mana;
            animmap_UpdateDcb(&m, p->anim, p);
            m.forward *= 2;
            m.sideways *= 2;
        }
    } else {
        // The event is a global shared by the bodies, so without an animation it is cleared lest
        // an earlier body's event remain.
        animmap_LastEvent = 0;
    }
    Fixed22 ys, yc;
    math_SinCos(p->prevPos.ang[0], &ys, &yc);
    // Forward runs along the body's heading and sideways to its left: at heading 0 they are x and
    // y.
    GameVector motion{mul22(m.forward, yc) - mul22(m.sideways, ys), mul22(m.sideways, yc) + mul22(m.forward, ys), 0};

    {
        Fixed22 ls, lc, hs, hc;
        math_SinCosFast(p->spin[3], &ls, &lc);
        math_SinCosFast(p->pos.ang[0], &hs, &hc);
        // Upright, the eye is e above the position. A lean of 30 degrees lowers that to 0.87 e and
        // shifts the eye sideways by 0.375 e, across the look heading.
        const int32_t e = m.step - m.height;
        const int32_t h = (3 * mul22(e, ls)) >> 2;
        p->eye[0] = static_cast<uint32_t>(mul22(h, hs));
        p->eye[1] = static_cast<uint32_t>(-mul22(h, hc));
        p->eye[2] = static_cast<uint32_t>(mul22(e, lc));
    }
    person_AnimEvents(p, m.height);

    // On the ground leftover velocity loses an eighth per update and stops below 8. In the air
    // steering adds 64 and a 64th is lost, which levels off near 4032, about 1/16 unit per update;
    // the animation's horizontal motion is dropped there.
    if (!(p->flags & PERSON_FALLING)) {
        for (Fixed16* v : {&p->velocity.x, &p->velocity.y}) {
            *v = (7 * *v + 4) >> 3;
            if (std::abs(*v) < 8)
                *v = 0;
        }
    } else {
        if (s) {
            double dc, ds;
            moveDirection(d, p->pos.ang[0], &dc, &ds);
            p->velocity.x += static_cast<int32_t>(64.0 * dc);
            p->velocity.y += static_cast<int32_t>(64.0 * ds);
        }
        p->velocity.x = (p->velocity.x * 63) >> 6;
        p->velocity.y = (p->velocity.y * 63) >> 6;
        motion.x = motion.y = 0;
    }

    if (!p->parent && !(p->flags & (PERSON_FALLING | PERSON_IN_WATER | PERSON_CLIMBING | DCB_ONBUILDING))) {
        int32_t sx = 0, sy = 0;
        worldgfx_GetSlope(p->pos.pos.x, p->pos.pos.y, &sx, &sy);
        // A slope of 0.7 or more on either axis replaces the walk by a slide against the slope: at
        // 1.0 it moves 0.1 unit per update.
        if (std::abs(sx) >= 0xb333 || std::abs(sy) >= 0xb333) {
            motion = {static_cast<int32_t>((int64_t(-0x1999) * sx) >> 16),
                      static_cast<int32_t>((int64_t(-0x1999) * sy) >> 16), 0};
            p->velocity.z = std::min(p->velocity.z, -0xa7);
            p->flags |= PERSON_SLIDING;
        } else {
            p->flags &= ~PERSON_SLIDING;
        }
    }

    if (!(p->flags & PERSON_CLIMBING))
        p->velocity.z -= 0xa7;
    // Falling speed is limited to a quarter unit per update.
    p->velocity.z = std::max(p->velocity.z, -0x4000);

    p->prevPos.pos = p->pos.pos;
    p->pos.pos.x += p->velocity.x + motion.x;
    p->pos.pos.y += p->velocity.y + motion.y;
    // The position is lowered by m.height for the collision test and raised again straight after
    // it.
    p->pos.pos.z += p->velocity.z - m.height + m.vertical;
    const Fixed16 above = obj_Collide(p, m.height, m.step);
    p->pos.pos.z += m.height;
    const uint32_t noFall = PERSON_FALLING | PERSON_CLIMBING | DCB_DEAD;
    const auto leaveGround = [&] {
        if (p->aidata)
            p->aidata->flags &= ~PERSON_SEATED;
        p->flags |= PERSON_FALLING;
        p->velocity.x += (3 * motion.x) >> 2;
        p->velocity.y += (3 * motion.y) >> 2;
    };
    // A negative gap means the body has sunk in, and subtracting it lifts the body out. Gaps up to
    // 15/16 unit count as steps, which gravity closes without a fall; beyond that the person
    // falls, keeping three quarters of the walking motion as velocity.
    if (above < 1) {
        p->pos.pos.z -= above;
        p->velocity.z = 0;
    } else if (above > 0xf000 && !(p->flags & noFall)) {
        leaveGround();
        setAnim(p, ANIM_JUMP_LOOP, 0);
    }

    if (!prone) {
        if (!dead && (word & LEAN_LEFT))
            p->spin[3] -= kLeanStep;
        if (!dead && (word & LEAN_RIGHT))
            p->spin[3] += kLeanStep;
        if ((word & STATE_JUMP) && !(p->flags & (noFall | PERSON_SLIDING))) {
            leaveGround();
            // With 0xa7 lost per update the body rises for 33 updates, to about 1.4 units, not
            // counting the animation's own vertical motion.
            p->velocity.z = 0x1600;
            setAnim(p, ANIM_JUMP_START, ANIM_JUMP_LOOP);
            // Leaves before the landing check: above may still be under 1 here, which would clear
            // the falling flag just set and play the landing sound.
            return;
        }
    }
    if (above < 1) {
        if (p->flags & PERSON_FALLING)
            person_PlaySound(p, dead ? SOUND_FALL_DEAD : SOUND_FALL_ALIVE);
        p->flags &= ~PERSON_FALLING;
    }
}
