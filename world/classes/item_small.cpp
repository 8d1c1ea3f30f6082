// Update functions of the small scenery and prop classes (ambient sounds,
// railway cars and locomotives, elevators, descending objects, attached
// objects, searchlights, gulls, penguins, fish) and the door step.
#include <cstdint>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"

namespace {

// The product is formed in 64 bits and shifted back by 22, so b counts as a fraction with 1 << 22
// as 1.0; that value of b returns a unchanged.
int32_t mul22(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); }
// Kind word 1 (the speed step) and kind word 2 (the turn step).
int32_t speedStep(const dcb* o) { return o->itemDef ? item_KindWord(o->itemDef, 0) : 0; }
int32_t turnStep(const dcb* o) { return o->itemDef ? item_KindWord(o->itemDef, 1) : 0; }

// value moves toward target by at most step (landing on it when closer).
int32_t toward(int32_t value, int32_t target, int32_t step)
{
    // The difference is taken in 64 bits because two far-apart 32-bit values would overflow. step
    // must not be negative: with value equal to target and step -5, the first test would pass and
    // move the value away.
    const int64_t d = int64_t(target) - value;
    if (d > step)
        return value + step;
    if (d < -int64_t(step))
        return value - step;
    return target;
}
// An angle turned toward a target by at most step, the short way round.
BinAngle turnToward(BinAngle a, BinAngle target, uint32_t step, int32_t* moved = nullptr)
{
    // A full turn is 2^32, so the unsigned subtraction wraps and its signed reading is the short
    // way round. From 0xF0000000 to 0x10000000 it gives +0x20000000, an eighth of a turn forward
    // across zero.
    const int32_t d = static_cast<int32_t>(target - a);
    int32_t m = d;
    if (d > static_cast<int32_t>(step))
        m = static_cast<int32_t>(step);
    else if (d < -static_cast<int32_t>(step))
        m = -static_cast<int32_t>(step);
    // Reports the signed turn really made, after limiting; callers keep it in spin[0].
    if (moved)
        *moved = m;
    return a + static_cast<uint32_t>(m);
}

dcb* leaderOf(dcb* o)
{
    // Link 0 stands for no leader, so the object with index 0 cannot be one.
    const uint32_t i = dcb_TrainLink(o, 0);
    return i == 0 ? nullptr : dcb_FromIndex(static_cast<int32_t>(i));
}

// Velocity along the heading at speed (Fixed16 units per 64 updates).
void headingVelocity(dcb* o, int32_t speed)
{
    // Only x and y are written here, so a vertical speed kept by the caller survives both paths.
    if (speed == 0) {
        o->velocity.x = o->velocity.y = 0;
        return;
    }
    Fixed22 s, c;
    math_SinCosFast(o->pos.ang[0], &s, &c);
    // The shift by 6 turns speed into the distance of one update: 0x8000 with a cosine of 1.0
    // gives 512.
    o->velocity.x = mul22(speed, c) >> 6;
    o->velocity.y = mul22(speed, s) >> 6;
}

} // namespace

// Moves a door one step between 0 (closed) and 0x10000 (fully open). State 1 opens and ends in 2,
// state 3 closes and ends in 0; other states leave the record untouched.
void door_Step(DoorRecord* e)
{
    if (!e)
        return;
    // Worked on as a signed value so that closing past zero shows up as negative and can be
    // clamped.
    int32_t opening = static_cast<int32_t>(e->opening);
    bool reached = false;
    if (e->state == 1) {
        opening += e->openRate;
        if (opening >= 0x10000) {
            opening = 0x10000;
            e->state = 2;
            reached = true;
        }
    } else if (e->state == 3) {
        opening -= e->openRate;
        if (opening <= 0) {
            opening = 0;
            e->state = 0;
            reached = true;
        }
    } else
        return;
    e->opening = static_cast<uint32_t>(opening);
    // Sent only on the step that reaches an end, and only where the simulation is owned, so a
    // moving door causes no message per step.
    if (reached && net_OwnsSimulation && e->building)
        server_SendDoorState(e->building, static_cast<int32_t>(e->door));
}

void item_EnvSoundUpdate(dcb* o)
{
    if (!o || !o->itemDef)
        return;
    // Empty slots are skipped, but each loop keeps its own slot number i, whichever slots before
    // it are empty.
    for (uint32_t i = 0; i < 7; ++i)
        if (const SoundSet* s = o->itemDef->loopSet[i])
            sound_StartLoop(o, s, &o->pos.pos, i, i < 2 ? 372 : 124, 0x10000, 0xFFFF, nullptr);
}

// A car has no drive of its own: it copies the leader's y velocity and stands still without a
// leader. If the leader is updated later in the same pass, the car follows with the velocity of
// the update before.
void item_CarUpdate(dcb* o)
{
    if (!o)
        return;
    o->velocity = {0, 0, 0};
    o->spin[0] = 0; // the turn amount of this update
    dcb* leader = leaderOf(o);
    if (!leader)
        return;
    o->velocity.y = leader->velocity.y;
    o->pos.pos.y += o->velocity.y;
    Fixed22 s, c;
    // The shift by 11 maps 0x200000 of y, which is 32 units, to a full turn. The phase comes from
    // the position and not from a counter, so a stopped car holds its tilt. The roll peaks at 4 *
    // 2^22, or 1/256 of a turn.
    math_SinCos(static_cast<uint32_t>(o->pos.pos.y) << 11, &s, &c);
    // Rocks once per 32 units travelled.
    o->pos.ang[2] = static_cast<uint32_t>(4 * c);
}

void item_LocoUpdate(dcb* o)
{
    if (!o)
        return;
    // The heading snaps to one of the two directions along y: the lower half of the circle becomes
    // a quarter turn (+y), the upper half three quarters (-y).
    o->pos.ang[0] = o->pos.ang[0] < 0x80000000u ? 0x40000000u : 0xC0000000u;
    const int32_t dir = o->pos.ang[0] == 0x40000000u ? 1 : -1;
    const int32_t speed = cls_Speed(o);
    if (speed != 0) {
        // The shift comes before the sign, so both directions cover the same distance; shifting a
        // negative number would round it away from zero.
        o->velocity.y = dir * (speed >> 6);
        o->pos.pos.y += o->velocity.y;
    } else if (dcb* leader = leaderOf(o); leader && leader->velocity.y != 0) {
        o->velocity.y = leader->velocity.y;
        o->pos.pos.y += o->velocity.y;
    } else if (!leaderOf(o))
        o->velocity.y = 0;
    int32_t step = speedStep(o);
    if (o->flags & DCB_DEAD)
        step *= 2;
    // The new speed is stored after the move and so counts from the next update. The step is
    // passed as a magnitude because toward() needs one: a kind word of -300 on a dead object
    // becomes 600.
    cls_Speed(o) = toward(speed, static_cast<int32_t>(cls_TargetSpeed(o)), step < 0 ? -step : step);
}

void elevator_Update(dcb* o)
{
    if (!o)
        return;
    const int32_t state = static_cast<int32_t>(ele_State(o));
    // The state codes the direction: 0 gives -1024 (down), 1 gives 0 (at rest) and 2 gives +1024
    // (up).
    const int32_t step = 1024 * (state - 1);
    o->prevPos = o->pos;
    o->velocity.z = step;
    o->pos.pos.z += step;
    // The offset adds up the same steps as z, so it holds the net travel that the state choice
    // below relies on.
    ele_Offset(o) += static_cast<uint32_t>(step);
    const int32_t offset = static_cast<int32_t>(ele_Offset(o));
    // Unless the parent's own parent is this elevator, it sinks until the offset is no longer
    // above 0 and then rests. With that mutual link it rises to 0x80000 and rests there; from 0
    // this takes 512 steps of 1024.
    uint32_t next = offset > 0 ? 0 : 1;
    if (o->parent && o->parent->parent == o)
        next = offset >= 0x80000 ? 1 : 2;
    ele_State(o) = next;
    // Everything below runs on a change of state only, so the stop sound plays once per stop and
    // not on each update at rest.
    if (next == ele_LastState(o))
        return;
    ele_LastState(o) = next;
    if (next == 1 && o->itemDef && o->itemDef->interruptSound[0])
        sound_PlayAt(sndtrig_FindSet(o->itemDef->interruptSound, sound_MissionTriggerFile()), &o->pos.pos, o);
    if (net_LocalPlayerExists)
        sound_UpdateObjectLoop(o, 0, 0x10000);
}

void elevator_Think(dcb* o, int32_t, int32_t)
{
    if (!o)
        return;
    if (net_OwnsSimulation) {
        o->flags |= DCB_MOVED;
        o->thinkDelay = 62;
    } else
        o->thinkDelay = 15;
}

void item_ParaUpdate(dcb* o)
{
    if (!o)
        return;
    // 64 bits are needed because thinkDelay may be 0x0FFFFFFF, set below, and n * 100 is then
    // about 80 thousand million.
    const int64_t n = int64_t(3) * o->thinkDelay;
    // The pitch follows thinkDelay: n * 1638400 would reach a quarter turn where n * 100 reaches
    // 65536. The largest delay in this branch is 218 (n = 654), just short of that; longer delays
    // hold the quarter turn and sink three times as fast.
    if (n * 100 <= 65536) {
        o->pos.ang[1] = static_cast<uint32_t>(n * 1638400);
        o->pos.pos.z -= 1024;
    } else {
        o->pos.ang[1] = 0x40000000u;
        o->pos.pos.z -= 3072;
    }
    if (o->pos.pos.z < -0x100000)
        o->thinkDelay = 0x0FFFFFFF;
}

void item_AttachedUpdate(dcb* o)
{
    if (!o)
        return;
    dcb_BuildMatrix(&o->matrix, o);
    const dcb* parent = o->parent;
    const int32_t id = o->itemDef ? o->itemDef->id : 0;
    // Once the parent is dead the object is handed to obj_FallUpdate, which replaces this function
    // from the next update on. The ids 1415 and 1416 are exempt and stay attached.
    if (parent && (parent->flags & DCB_DEAD) && id != 1415 && id != 1416) {
        o->velocity.z -= 167;
        o->classByte = 1;
        o->update = obj_FallUpdate;
        o->tick = nullptr;
    }
}

// Turns toward the target heading with a speed that ramps up and down, and toward the target pitch
// at a constant rate. The speed is counted in the upper 16 bits of an angle. The caller must pass
// a valid object.
void item_SearchlightTurn(dcb* o)
{
    const int32_t k = turnStep(o);
    const int32_t step = k / 8;
    int32_t& speed = reinterpret_cast<int32_t&>(slgt_TurnSpeed(o));
    // The turn below uses the speed from before this update's change; the changed speed counts
    // from the next update.
    const int32_t last = speed;
    const int32_t diff = static_cast<int32_t>(cls_TargetHeading(o) - o->pos.ang[0]) >> 16;
    const int32_t far = diff < 0 ? -diff : diff;
    // Braking starts within 8 * k of the target and stops while some speed is left, so the light
    // can still creep the last part. With k = 80 the step is 10: inside 640 the speed falls from
    // 80 to 10 and stays there.
    if (far <= 8 * k) {
        if (speed > step)
            speed -= step;
    } else if (speed < k)
        speed += step;
    int32_t moved = 0;
    o->pos.ang[0] = turnToward(o->pos.ang[0], cls_TargetHeading(o), static_cast<uint32_t>(last) << 16, &moved);
    o->spin[0] = static_cast<uint32_t>(moved);
    o->pos.ang[1] = turnToward(o->pos.ang[1], slgt_TargetPitch(o), static_cast<uint32_t>(k) << 16);
}

void item_SearchlightUpdate(dcb* o)
{
    if (!o || (o->flags & DCB_DEAD))
        return;
    if (!net_OwnsSimulation) {
        item_SearchlightTurn(o);
        return;
    }
    // A base heading of 0 counts as not set, and the owner then leaves the light still.
    if (slgt_BaseHeading(o) == 0)
        return;
    const BinAngle before = o->pos.ang[0];
    item_SearchlightTurn(o);
    // An unchanged heading means the turn has ended, so before must be read ahead of the turn. The
    // sweep then flips sign: base 0x40000000 with sweep 0x10000000 swings between 0x30000000 and
    // 0x50000000. A target suspends this.
    if ((!o->aidata || !o->aidata->target) && o->pos.ang[0] == before) {
        slgt_Sweep(o) = 0u - slgt_Sweep(o);
        cls_TargetHeading(o) = slgt_BaseHeading(o) + slgt_Sweep(o);
        slgt_TargetPitch(o) = slgt_BasePitch(o);
        o->flags |= DCB_MOVED;
    }
}

void item_GullUpdate(dcb* o)
{
    if (!o)
        return;
    uint32_t& wing = gull_WingAngle(o);
    if (o->flags & DCB_DEAD) {
        const Fixed16 ground = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y) + 4096;
        if (o->pos.pos.z > ground) {
            o->velocity.z -= 167;
            o->pos.pos.x += o->velocity.x;
            o->pos.pos.y += o->velocity.y;
            o->pos.pos.z += o->velocity.z;
        }
        // Tested again and not as an else, because the fall above may have gone through the ground
        // in this update.
        if (o->pos.pos.z <= ground) {
            o->pos.pos.z = ground;
            // A body lying on the ground skips the fall step, so its speeds only shrink: -800
            // becomes 100, -12, 1 and then 0, as integer division drops the rest.
            o->velocity.z = -o->velocity.z / 8;
            o->velocity.x /= 4;
            o->velocity.y /= 4;
        }
        // Falling faster than 334, two updates' worth of the 167 added above, lifts the wings;
        // otherwise they settle back to 0.
        const uint32_t target = o->velocity.z >= -334 ? 0u : 0x30000000u;
        wing = static_cast<uint32_t>(toward(static_cast<int32_t>(wing), static_cast<int32_t>(target), 0x2000000));
        return;
    }
    o->pos.pos.x += o->velocity.x;
    o->pos.pos.y += o->velocity.y;
    const int32_t speed = cls_Speed(o);
    const int32_t rate = speed >> 9;
    const int32_t cruise = static_cast<int32_t>(gull_BaseHeight(o));
    // Between cruise and cruise + speed the height is left alone, so the gull does not hunt up and
    // down around one value.
    if (o->pos.pos.z < cruise)
        o->pos.pos.z += rate;
    else if (o->pos.pos.z > cruise + speed)
        o->pos.pos.z -= rate;
    const bool hurry = gull_Turning(o) != 0;
    o->pos.ang[0] = turnToward(o->pos.ang[0], cls_TargetHeading(o), hurry ? 0x800000u : 0x80000u);
    // Without the hurried turn a gull still below cruise climbs a second time, at twice the rate
    // in all.
    if (!hurry && o->pos.pos.z < cruise)
        o->pos.pos.z += rate;
    // A slow gull beats faster: one stroke spans 0x30000000, which takes 16 updates at the larger
    // step and 24 at the smaller.
    const int32_t step = speed < 0x30000 ? 0x3000000 : 0x2000000;
    if (gull_Glide(o)) {
        wing = static_cast<uint32_t>(toward(static_cast<int32_t>(wing), 0, step));
    } else {
        // Beats between +0x18000000 and -0x18000000, turning at each end.
        int32_t w = static_cast<int32_t>(wing) + (gull_WingDir(o) ? -step : step);
        if (w >= 0x18000000) {
            w = 0x18000000;
            gull_WingDir(o) = 1;
        } else if (w <= -0x18000000) {
            w = -0x18000000;
            gull_WingDir(o) = 0;
        }
        wing = static_cast<uint32_t>(w);
    }
}

void item_PenguinUpdate(dcb* o)
{
    if (!o)
        return;
    if (o->flags & DCB_DEAD) {
        for (int32_t i = 0; i < 3; ++i)
            peng_Anim(o, i) = 0;
        // The dead body tips over to a quarter turn; from 0 this takes 22 updates, the last one
        // cut short by the clamp.
        if (o->pos.ang[2] < 0x40000000u)
            o->pos.ang[2] = o->pos.ang[2] + 0x3000000u > 0x40000000u ? 0x40000000u : o->pos.ang[2] + 0x3000000u;
        return;
    }
    const uint32_t mode = peng_Mode(o);
    int32_t& speed = cls_Speed(o);
    const int32_t k1 = speedStep(o);
    const Fixed16 ground = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
    switch (mode) {
    case 0:
        speed = toward(speed, 0x8000, k1);
        o->pos.pos.z = ground + 4096;
        peng_Anim(o, 0) += 0x40000;
        // The added 16384 keeps the stride going at zero speed. At 0x8000 the word grows by
        // 0xC0000 per update, so the 0x2000000 cycle of the roll below lasts about 43 updates.
        peng_Anim(o, 1) += static_cast<uint32_t>(speed + 16384) << 4;
        peng_Anim(o, 2) += 0x60000;
        o->pos.ang[1] = 0;
        break;
    case 1:
        speed = 0x24000;
        o->pos.pos.z += o->velocity.z;
        o->velocity.z -= 167;
        // The test follows the gravity line so that it wipes that pull on each update; the height
        // is not set, the body just stops sinking.
        if (o->pos.pos.z <= sky_WaterLevel - 4096)
            o->velocity.z = 0;
        o->pos.ang[1] -= 0x2000000u;
        break;
    case 2:
        speed = toward(speed, 0x24000, k1);
        peng_Anim(o, 0) += static_cast<uint32_t>(4 * speed + 0x40000);
        peng_Anim(o, 1) += static_cast<uint32_t>(8 * speed + 0x40000);
        peng_Anim(o, 2) = 0;
        o->pos.ang[1] = 0xC8000000u;
        break;
    case 3:
        speed = 0x30000;
        o->pos.pos.z += o->velocity.z;
        o->velocity.z -= 167;
        if (o->pos.pos.z <= ground) {
            o->pos.pos.z = ground;
            // Only a downward speed is cleared, so a leap that starts at ground level keeps its
            // upward speed.
            if (o->velocity.z < 0)
                o->velocity.z = 0;
        }
        o->pos.ang[1] = 0xE0000000u;
        break;
    case 4: {
        speed = toward(speed, 0x8000, k1);
        o->pos.pos.z = ground + 8192;
        int32_t p = static_cast<int32_t>(o->pos.ang[1]);
        // Read as signed, a nose-down pitch is negative. Once the speed is down to 0x8000 it rises
        // to 0 without overshoot: from the 0xC8000000 of mode 2 in five updates.
        if (p < 0 && speed <= 0x8000)
            p = p + 0xC000000 > 0 ? 0 : p + 0xC000000;
        o->pos.ang[1] = static_cast<uint32_t>(p);
        break;
    }
    default:
        break;
    }
    // Runs after the switch so that the new speed counts at once, and leaves z alone, which modes
    // 1 and 3 integrate themselves.
    headingVelocity(o, speed);
    o->pos.pos.x += o->velocity.x;
    o->pos.pos.y += o->velocity.y;
    if (mode == 0 || mode == 2) {
        int32_t moved = 0;
        o->pos.ang[0] =
            turnToward(o->pos.ang[0], cls_TargetHeading(o), static_cast<uint32_t>(turnStep(o)) << 16, &moved);
        o->spin[0] = static_cast<uint32_t>(moved);
    }
    // The body rolls with the stride: a triangle wave.
    const uint32_t v = (peng_Anim(o, 1) - 0x400000u) & 0x1FF0000u;
    // v = 0 gives +0x4000000 (1/64 of a turn), v = 0x1000000 gives -0x4000000, and the other half
    // climbs back, so the two branches meet without a jump.
    o->pos.ang[2] = v > 0x1000000u ? static_cast<uint32_t>((0x1800000 - static_cast<int32_t>(v)) * -8)
                                   : static_cast<uint32_t>((0x800000 - static_cast<int32_t>(v)) * 8);
}

void item_FishUpdate(dcb* o)
{
    if (!o)
        return;
    o->pos.pos.z += static_cast<int32_t>(fish_VSpeed(o));
    fish_VSpeed(o) += fish_VAccel(o);
    // The nose follows the vertical speed with opposite sign: a rise of 512 per update gives a
    // pitch of -1/32 of a turn.
    o->pos.ang[1] = static_cast<uint32_t>(-static_cast<int32_t>(fish_VSpeed(o))) << 18;
    // The vertical motion above goes on for a dead fish; swimming and steering stop, and the body
    // rolls to a quarter turn in steps of 0x1000000.
    if (o->flags & DCB_DEAD) {
        if (o->pos.ang[2] < 0x40000000u) {
            o->pos.ang[2] += 0x1000000u;
            fish_Phase(o) &= 0x1FF0000u;
            if (fish_Phase(o) > 0x100000u)
                fish_Phase(o) -= 0x100000u;
        }
        return;
    }
    // Excitement decays: fast below 225, and never below 97 while a target lies ahead.
    uint32_t& excite = fish_Dive(o);
    const dcb* t = o->aidata ? o->aidata->target : nullptr;
    bool ahead = false;
    if (t) {
        // Less than a quarter turn off the heading: in front of the fish.
        Fixed22 sn, cs;
        math_SinCosFast(o->pos.ang[0], &sn, &cs);
        // The differences are widened first, since positions far apart would overflow 32 bits, as
        // would the products with the sine and cosine.
        const int64_t dx = int64_t(t->pos.pos.x) - o->pos.pos.x, dy = int64_t(t->pos.pos.y) - o->pos.pos.y;
        ahead = dx * cs + dy * sn > 0;
    }
    const uint32_t floor = ahead ? 97 : 1;
    if (excite >= floor)
        excite -= excite >= 225 ? 2 : 8;
    // The subtraction may wrap below zero: 3 less 8 reads as -5 when signed and becomes 0.
    if (static_cast<int32_t>(excite) < 0)
        excite = 0;
    int32_t& speed = cls_Speed(o);
    // Each point of excitement adds 4096 to the target speed, so 16 points add 0x10000.
    speed = toward(speed, static_cast<int32_t>(excite << 12) + static_cast<int32_t>(cls_TargetSpeed(o)), speedStep(o));
    headingVelocity(o, speed);
    o->pos.pos.x += o->velocity.x;
    o->pos.pos.y += o->velocity.y;
    const uint32_t turn = static_cast<uint32_t>(turnStep(o)) << 16;
    // With a target, whether ahead or behind, the fish may turn four times as far per update.
    o->pos.ang[0] = turnToward(o->pos.ang[0], cls_TargetHeading(o), t ? 4 * turn : turn);
    fish_Phase(o) += static_cast<uint32_t>(4 * speed + 0x20000);
}
