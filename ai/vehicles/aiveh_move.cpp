// AI vehicle movement: each kind flies or drives the goal its states left in
// the block; clients only follow the state the host sends.
#include "ai/core/ai.h"
#include "ai/core/ai_combat.h"
#include "ai/nav/ainav.h"
#include "ai/vehicles/aiveh.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One world unit in 16.16 fixed point. Positions, heights and speeds per update are in this scale,
// so a speed of 0x1000 is 1/16 unit per update.
constexpr Fixed16 U = 65536;
constexpr int32_t kTurretStep = 34636833; // 2.9 degrees
// One degree when a full circle is 2^32, as for the 32-bit angles here.
constexpr int32_t kDeg = 11930464;

// The subtraction wraps, so the signed result is the short way round: from 350 to 10 degrees gives
// +20, not -340.
int32_t diffAngle(uint32_t to, uint32_t from) { return static_cast<int32_t>(to - from); }
int32_t clampI(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::clamp(v, lo, hi)); }
// The sine has 22 fraction bits (1.0 is 1 << 22); mul22 with a 16.16 length gives a 16.16 length
// again.
int32_t sinOf(uint32_t a)
{
    Fixed22 s, c;
    math_SinCos(a, &s, &c);
    return s;
}
int32_t cosOf(uint32_t a)
{
    Fixed22 s, c;
    math_SinCos(a, &s, &c);
    return c;
}
// The product is taken in 64 bits and saturates instead of wrapping. The shift rounds down, so a
// tiny negative product gives -1, not 0.
int32_t mul22(int64_t a, int64_t b) { return clampI((a * b) >> 22, INT32_MIN, INT32_MAX); }
int32_t mul16(int64_t a, int64_t b) { return clampI((a * b) >> 16, INT32_MIN, INT32_MAX); }
// Fixed-point scaling by n/256 with rounding.
int32_t scale256(int32_t v, int32_t n) { return clampI((int64_t(v) * n + 128) >> 8, INT32_MIN, INT32_MAX); }
// A signed right shift of an angle difference, as the movement rules write them.
int32_t sra(int64_t v, int s) { return static_cast<int32_t>(v >> s); }

uint32_t updateCounter() { return game_StartSettings.updateNumber; }

// The engine's layer 0: pitch 8 x speed + 1 and the volume speed x volumeFactor, each at most 65535.
void engineSound(dcb* v, int32_t speed, int32_t volumeFactor)
{
    // Reverse speed counts as 0, which gives volume 0; callers that want reversing to be heard
    // pass the absolute speed.
    const int64_t s = std::max<int64_t>(speed, 0);
    aiveh_SoundLayer(v, 0, 0, static_cast<uint32_t>(std::min<int64_t>(8 * s, 65535) + 1),
                     static_cast<uint32_t>(std::min<int64_t>(volumeFactor * s, 65535)));
}

// The engine of a boat or plane follows its speed demand: pitch and volume demand << 9.
void demandSound(dcb* v, int32_t demand)
{
    // The cap is reached early: a demand of 128 shifted by 9 is 65536, so 128 and above all sound
    // at full volume.
    const int64_t d = std::min<int64_t>(int64_t(std::max(demand, 0)) << 9, 65535);
    aiveh_SoundLayer(v, 0, 0, static_cast<uint32_t>(d + 1), static_cast<uint32_t>(d));
}

int32_t horizontalSpeed(const dcb* v)
{
    // Widened to 64 bits before abs, because the absolute value of INT32_MIN doesn't fit in 32
    // bits.
    return math_ApproxLength(std::min(std::abs(static_cast<int64_t>(v->velocity.x)), int64_t(INT32_MAX)),
                             std::min(std::abs(static_cast<int64_t>(v->velocity.y)), int64_t(INT32_MAX)), 0);
}

// Dead reckoning and 1/16 of the way to the host's placement each update.
void follow(dcb* v, AiBlock* b)
{
    // On a client, home holds the host's placement. It is moved on by the velocity first, so the
    // target keeps travelling between two host updates and the vehicle doesn't lag and jerk.
    b->home.pos.x += v->velocity.x;
    b->home.pos.y += v->velocity.y;
    b->home.pos.z += v->velocity.z;
    // A gap of 1600 closes by 100. The shift rounds down, so a positive gap under 16 stays while a
    // negative one closes fully.
    v->pos.pos.x += sra(int64_t(b->home.pos.x) - v->pos.pos.x, 4);
    v->pos.pos.y += sra(int64_t(b->home.pos.y) - v->pos.pos.y, 4);
    v->pos.pos.z += sra(int64_t(b->home.pos.z) - v->pos.pos.z, 4);
    for (int i = 0; i < 3; ++i)
        v->pos.ang[i] += static_cast<uint32_t>(diffAngle(b->home.ang[i], v->pos.ang[i]) >> 4);
    b->turretYaw += diffAngle(static_cast<uint32_t>(b->aimYaw), static_cast<uint32_t>(b->turretYaw)) >> 4;
    b->turretPitch += diffAngle(static_cast<uint32_t>(b->aimPitch), static_cast<uint32_t>(b->turretPitch)) >> 4;
}

// Turns the yaw by a fixed step and leaves the pitch alone until the yaw is within one step; then
// both snap to the aim. A turret 10 degrees off takes three full steps and snaps on the fourth
// update.
void turret(AiBlock* b)
{
    const int32_t d = diffAngle(static_cast<uint32_t>(b->aimYaw), static_cast<uint32_t>(b->turretYaw));
    if (std::abs(static_cast<int64_t>(d)) >= kTurretStep) {
        b->turretYaw = static_cast<int32_t>(static_cast<uint32_t>(b->turretYaw) +
                                            static_cast<uint32_t>(d > 0 ? kTurretStep : -kTurretStep));
    } else {
        b->turretYaw = b->aimYaw;
        b->turretPitch = b->aimPitch;
    }
}

void rebuildMatrix(dcb* v)
{
    // Static objects keep the matrix they have.
    if (!(v->flags & DCB_STATIC))
        math_AnglesToMatrix(&v->matrix, &v->pos);
}

// A client only follows the host's state: true when it did.
bool clientFollows(dcb* v, AiBlock* b)
{
    if (net_OwnsSimulation)
        return false;
    // A dead vehicle is no longer pulled to the host's placement, but the result is still true, so
    // the caller skips its simulation on a client in either case.
    if (!(v->flags & DCB_DEAD))
        follow(v, b);
    rebuildMatrix(v);
    return true;
}

// A vehicle at rest has no direction of travel, so its heading stands in and the slip angle worked
// out from it is 0.
BinAngle course(const dcb* v) { return v->velocity.x || v->velocity.y ? ainav_Bearing(v->velocity.x, v->velocity.y) : v->pos.ang[0]; }

// Pushes the vehicle away from other live vehicles of pool 1 closer than reach.
void separate(dcb* v, Fixed16 reach, int shift, int playerShift, bool skipPlayer)
{
    // The push is added to the velocity and is horizontal only; height just decides who is near.
    // The caller chooses whether the push lasts: planes keep it, ground vehicles restore their
    // velocity afterwards.
    dcb* first = dcb_Pools.pool[1];
    auto push = [&](const dcb* o, int s) {
        const int64_t dx = int64_t(v->pos.pos.x) - o->pos.pos.x, dy = int64_t(v->pos.pos.y) - o->pos.pos.y;
        const int64_t dz = int64_t(v->pos.pos.z) - o->pos.pos.z;
        // The box test is cheap and also bounds the differences, so the casts to 32 bits below
        // lose nothing.
        if (std::llabs(dx) >= reach || std::llabs(dy) >= reach || std::llabs(dz) >= reach)
            return;
        const int32_t d = math_ApproxLength(static_cast<int32_t>(std::llabs(dx)), static_cast<int32_t>(std::llabs(dy)), 0);
        if (d >= reach)
            return;
        const BinAngle away = ainav_Bearing(dx, dy);
        // The push grows as the gap closes: with a reach of 8 units and a shift of 4, a neighbour
        // 4 units away adds 0.25 unit per update.
        const int32_t amount = (reach - d) >> s;
        v->velocity.x += mul22(cosOf(away), amount);
        v->velocity.y += mul22(sinOf(away), amount);
    };
    for (int32_t i = 0; first && i < dcb_Pools.count[1]; ++i) {
        const dcb* o = &first[i];
        // Empty records, wrecks and the vehicle's own attached children don't push it.
        if (o == v || !o->item || (o->flags & DCB_DEAD) || o->hp <= 0 || o->parent == v)
            continue;
        push(o, shift);
    }
    if (!skipPlayer && obj_Player && obj_Player != v && !(obj_Player->flags & DCB_DEAD))
        push(obj_Player, playerShift);
}

} // namespace

uint32_t aiveh_Phase(const dcb* v)
{
    // The pool index, not the record's address: the same on every run and machine.
    const int32_t i = dcb_Index(v);
    return i < 0 ? 0u : static_cast<uint32_t>(i);
}

int32_t aiveh_PhaseDue(const dcb* v, uint32_t n, uint32_t k)
{
    // Spreads costly steps over the updates: with n = 4 and k = 0, the vehicle at index 5 runs
    // when the update number is 3, 7, 11 and so on. An n of 0 gives 0 without dividing.
    return n && (updateCounter() + aiveh_Phase(v) + k) % n == 0 ? 1 : 0;
}

void aiveh_MoveGround(dcb* v)
{
    AiBlock* b = v ? v->aiBlock : nullptr;
    if (!b || b->state == AI_GROUND_DEAD)
        return;
    AiVehicle& s = b->veh;
    // Saved before anything moves the vehicle, so prevPos is the placement at the start of this
    // update.
    v->prevPos = v->pos;
    ai_StepAnimChannels(v);
    // Clients don't use clientFollows here because wheels, wakes and engine sound must also be
    // derived from the followed velocity.
    if (!net_OwnsSimulation) {
        if (v->flags & DCB_DEAD)
            return;
        follow(v, b);
        const int32_t speed = horizontalSpeed(v);
        if (speed > 0x100) {
            // One unit of travel turns the wheel by 2^29, an eighth of a circle, so a full turn
            // takes 8 units.
            s.wheelAngle += static_cast<uint32_t>(speed) * 0x2000u;
        } else {
            s.wheelAngle = 0;
            s.steerAngle = 0;
        }
        if (speed > 0x1000 && updateCounter() % 4 == 0) {
            aiveh_SpawnHardpointEffects(v, "FX00", "Effect_snowmobilewake");
            aiveh_SpawnHardpointEffects(v, "FX01", "Effect_DirtWake");
        }
        engineSound(v, horizontalSpeed(v), 8);
        rebuildMatrix(v);
        return;
    }
    if (b->state == AI_GROUND_PRETTY)
        return;
    v->flags |= DCB_MOVED;
    // The limit must not be negative, since it is used as both ends of a clamp. Without a profile
    // it is 0 and the vehicle can't turn.
    const int32_t turn = b->profile ? std::abs(b->profile->tail[AI_GROUND_TURN_RATE]) : 0;
    int32_t yawRate = 0;
    // A vehicle with no speed demand doesn't turn on the spot. Otherwise it closes 1/64 of the
    // heading gap, up to the turn limit.
    if (s.goalSpeed != 0)
        yawRate = clampI(sra(int64_t(diffAngle(s.goalHeading, v->pos.ang[0])) + 32, 6), -turn, turn);
    v->pos.ang[0] += static_cast<uint32_t>(yawRate);
    // The rates live in the unsigned spin fields and carry over to the next update; the references
    // let them be handled as signed values.
    int32_t& rollRate = reinterpret_cast<int32_t&>(v->spin[2]);
    int32_t& pitchRate = reinterpret_cast<int32_t&>(v->spin[1]);
    // The position serves as the source of a small shake, so no random generator is advanced. Each
    // term is at most 65536, about 0.005 degrees per update.
    const uint32_t p = static_cast<uint32_t>(v->pos.pos.x + static_cast<uint32_t>(v->pos.pos.y)) * 0x4000u;
    rollRate += (static_cast<int32_t>(p ^ 0x16968000u) >> 15) + (yawRate >> 3);
    pitchRate += static_cast<int32_t>(p ^ 0x29690000u) >> 15;
    // Only speeding up is capped at 128; braking takes 1/64 of the gap. From 0 to a goal of 16384
    // the step is 128, from 16384 to 0 it is -256.
    const int32_t step = std::min<int64_t>(sra(int64_t(s.goalSpeed) - s.groundSpeed + 32, 6), 128);
    s.groundSpeed += step;
    // Stops the last creep. It also sets a threshold for starting: from rest, a positive goal
    // below 4064 gives a step below 64, which is cleared again here.
    if (std::abs(static_cast<int64_t>(s.groundSpeed)) < 64)
        s.groundSpeed = 0;
    GameVector axis{};
    // Needs the new yaw, so it follows the turn. The axis tilts with the body, which lowers the
    // horizontal speed on slopes; the vertical speed comes from the ground probes instead.
    math_AnglesToMatrix(&v->matrix, &v->pos);
    math_MatrixXAxis(&v->matrix, &axis);
    v->velocity.x = mul16(axis.x, s.groundSpeed);
    v->velocity.y = mul16(axis.y, s.groundSpeed);
    s.steerAngle = yawRate * -12;
    s.wheelAngle += static_cast<uint32_t>(s.groundSpeed) * 0x2000u;
    // The four ground probes run on one update in four; the rates and vertical speed they set
    // carry the vehicle through the updates between.
    if (aiveh_PhaseDue(v, 4, 0)) {
        const BinAngle yaw = v->pos.ang[0];
        const int32_t c = cosOf(yaw), sn = sinOf(yaw);
        // Rotates an offset from the vehicle's frame into the world by the yaw alone.
        auto probe = [&](Fixed16 ahead, Fixed16 left) {
            const Fixed16 dx = mul22(c, ahead) - mul22(sn, left), dy = mul22(sn, ahead) + mul22(c, left);
            return obj_GroundHeight(v, dx, dy, 8 * U, U, 0);
        };
        const Fixed16 ahead = 180224, side = 45056; // 2.75 and 0.6875
        // The order must match the enum below.
        const Fixed16 h[4] = {probe(ahead, side), probe(-ahead, side), probe(ahead, -side), probe(-ahead, -side)};
        // The lowest corner is ignored and the body rests on the other three, so one wheel over a
        // hole doesn't tip it. With FL at 0 and the rest at 3, pitch and roll differences are 0
        // and the level is 3.
        int32_t low = 0;
        for (int32_t i = 1; i < 4; ++i)
            if (h[i] < h[low])
                low = i;
        enum { FL, BL, FR, BR };
        const bool lowLeft = low == FL || low == BL, lowFront = low == FL || low == FR;
        // Pitch is taken from the side, and roll from the end, that doesn't hold the lowest
        // corner.
        const int64_t pitchDiff = lowLeft ? int64_t(h[FR]) - h[BR] : int64_t(h[FL]) - h[BL];
        const int64_t rollDiff = lowFront ? int64_t(h[BL]) - h[BR] : int64_t(h[FL]) - h[FR];
        const int32_t pitchTarget = clampI(std::clamp<int64_t>(pitchDiff, -5 * U, 5 * U) * 0x800 >> 16, INT32_MIN, INT32_MAX);
        const int32_t rollTarget = clampI(std::clamp<int64_t>(rollDiff, -81920, 81920) * 0x2000 >> 16, INT32_MIN, INT32_MAX);
        // Each probe steers the rate by a quarter of the remaining angle, with the rate held
        // within 1.4 degrees per update.
        pitchRate = clampI(int64_t(pitchRate) + sra(int64_t(pitchTarget) - static_cast<int32_t>(v->pos.ang[1]) + 4, 2),
                           -0x1000000, 0x1000000);
        rollRate = clampI(int64_t(rollRate) + sra(int64_t(rollTarget) - static_cast<int32_t>(v->pos.ang[2]) + 4, 2),
                          -0x1000000, 0x1000000);
        int64_t sum = 0;
        for (int32_t i = 0; i < 4; ++i)
            if (i != low)
                sum += h[i];
        const Fixed16 level = static_cast<Fixed16>(sum / 3);
        // The downward pull is at most 0xA70 per probe, so a vehicle driven over an edge falls
        // gradually; the next line limits the climb to 0x7D4 per update.
        v->velocity.z += std::max(sra(int64_t(level) - v->pos.pos.z + 2, 2), -0xA70);
        v->velocity.z = std::min(v->velocity.z, 0x7D4);
        // At most 3/16 unit below the level, however fast the ground rises.
        v->pos.pos.z = std::max(v->pos.pos.z, level - 12288);
        // A hard landing, falling faster than 0x1E00 per update, puts the vehicle on the level and
        // reports it to its own AI block as message 4.
        if (v->pos.pos.z < level && v->velocity.z < -0x1E00) {
            v->pos.pos.z = level;
            AiMessage m{};
            m.code = 4;
            m.block = static_cast<uint16_t>(ai_BlockIndex(b));
            ai_PostMessage(&m);
        }
        // Turning and slopes cost speed: a yaw rate of 1 degree gives cos 16 degrees, a loss of
        // about 4% per probe.
        s.groundSpeed = mul22(mul22(s.groundSpeed, cosOf(static_cast<uint32_t>(yawRate) * 16u)), cosOf(v->pos.ang[1]));
    }
    v->pos.ang[2] += static_cast<uint32_t>(rollRate);
    v->pos.pos.z += v->velocity.z;
    v->pos.ang[1] += static_cast<uint32_t>(pitchRate);
    const int32_t tilt = 671088640; // 56.25 degrees
    // Clamped as signed values, since a small negative angle is a huge unsigned one.
    v->pos.ang[1] = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v->pos.ang[1]), -tilt, tilt));
    v->pos.ang[2] = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v->pos.ang[2]), -tilt, tilt));
    v->velocity.z = scale256(v->velocity.z, 249);
    // Shifting first keeps the product within 32 bits; about 5% of the rate is lost per update.
    rollRate = (rollRate >> 8) * 242;
    pitchRate = (pitchRate >> 8) * 242;
    v->pos.pos.x += v->velocity.x;
    v->pos.pos.y += v->velocity.y;
    // Runs two updates after the probes, so the two costly steps don't share an update.
    if (aiveh_PhaseDue(v, 4, 2) && !(v->flags & DCB_INACTIVE)) {
        const GameVector before = v->velocity;
        // With the velocity cleared, separate leaves only the push in it. That is applied to the
        // position once and the driving velocity is put back, so pushes don't build up.
        v->velocity = {};
        separate(v, 8 * U, 4, 4, true);
        v->pos.pos.x += v->velocity.x;
        v->pos.pos.y += v->velocity.y;
        v->velocity = before;
    }
    if (s.goalSpeed > 0x1000 && updateCounter() % 4 == 0) {
        aiveh_SpawnHardpointEffects(v, "FX00", "Effect_snowmobilewake");
        aiveh_SpawnHardpointEffects(v, "FX01", "Effect_DirtWake");
    }
    turret(b);
    engineSound(v, static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t(s.groundSpeed)), INT32_MAX)), 16);
    rebuildMatrix(v);
}

namespace {

// step turns the wave phase into radians; the Bob values are frequencies and the Scale values
// angle amplitudes, where 16777216 is 1.4 degrees. A pitchScale of 0 turns off the roll bob as
// well.
struct BoatKind {
    double step, pitchBob, pitchScale, rollBob, rollScale;
    bool rotor;
};
constexpr BoatKind kBoat{1.0 / 256, 1.6, 16777216.0, 2.4, 2293760.0, false};
constexpr BoatKind kAirboat{1.0 / 210, 1.6, 3276800.0, 2.4, 393216.0, true};
constexpr BoatKind kJetBoat{1.0 / 210, 0.0, 0.0, 0.0, 0.0, false};

void moveBoat(dcb* v, const BoatKind& k)
{
    AiBlock* b = v ? v->aiBlock : nullptr;
    if (!b)
        return;
    AiVehicle& s = b->veh;
    const bool boat = b->profile && b->profile->subtype == AI_SUB_BOAT;
    if (b->state == AI_GROUND_PRETTY || b->state == AI_GROUND_DEAD) {
        if (!boat)
            return;
        s.goalSpeed = 0; // a boat keeps floating where it stopped
    }
    v->prevPos = v->pos;
    ai_StepAnimChannels(v);
    // Comes before the client check so that the rotor turns on clients too. The result isn't used:
    // the craft may move while the rotor is still spinning up.
    if (k.rotor)
        aiveh_SpinRotor(v, b, AI_GROUND_PRETTY, 0);
    if (clientFollows(v, b))
        return;
    v->flags |= DCB_MOVED;
    const int32_t turn = b->profile ? std::abs(b->profile->tail[AI_GROUND_TURN_RATE]) : 0;
    // Unlike a ground vehicle, a boat also turns without a speed demand. The step is applied at
    // the end, so everything between works with the old heading.
    const int32_t yawRate = clampI(sra(int64_t(diffAngle(s.goalHeading, v->pos.ang[0])) + 8, 4), -turn, turn);
    v->spin[1] = v->spin[2] = 0;
    const int32_t c = cosOf(v->pos.ang[0]), sn = sinOf(v->pos.ang[0]);
    // Thrust adds 1/64 of the demand and drag takes 1/64 of the speed, so the boat settles just
    // under goalSpeed. Velocity turns towards the heading only gradually, which makes it slide in
    // bends.
    v->velocity.x = scale256(v->velocity.x + sra(int64_t(mul22(c, s.goalSpeed)) + 32, 6), 252);
    v->velocity.y = scale256(v->velocity.y + sra(int64_t(mul22(sn, s.goalSpeed)) + 32, 6), 252);
    // Rounded drag alone doesn't reach 0: 31 * 252 / 256 rounds back to 31. The cutoff ends the
    // drift.
    if (s.goalSpeed == 0) {
        if (std::abs(v->velocity.x) < 384)
            v->velocity.x = 0;
        if (std::abs(v->velocity.y) < 384)
            v->velocity.y = 0;
    }
    // The cap at one unit per update bounds the shifted angles below: at most 2.8 degrees of roll
    // per update and 11.25 degrees of pitch.
    const int32_t S = std::min(horizontalSpeed(v), U);
    const uint32_t slip = v->pos.ang[0] - course(v);
    v->pos.ang[2] -= static_cast<uint32_t>((mul22(S, sinOf(slip))) << 9);
    if (s.goalSpeed > 4096 && updateCounter() % 2 == 0)
        aiveh_SpawnHardpointEffects(v, "FX00", "Effect_sboatwake");
    if (S > 2048 && updateCounter() % 2 == 0)
        aiveh_SpawnHardpointEffects(v, "FX01", "Effect_sboatwakef");
    const int32_t forward = mul22(S, cosOf(slip));
    // Pitch is set afresh, so the bob added later doesn't pile up; roll accumulates and depends on
    // the 1/32 decay below.
    v->pos.ang[1] = static_cast<uint32_t>(forward << 11);
    if (forward > s.goalSpeed) {
        v->velocity.x = scale256(v->velocity.x, 252);
        v->velocity.y = scale256(v->velocity.y, 252);
    }
    v->pos.ang[2] -= static_cast<uint32_t>((static_cast<int32_t>(v->pos.ang[2]) + 16) >> 5);
    Fixed16 h = polytrn_GetHeight(v->pos.pos.x, v->pos.pos.y);
    if (h <= sky_WaterLevel) {
        // The phase mixes place and time, so boats in different places bob out of step.
        const double ph = double((int64_t(v->pos.pos.x) + v->pos.pos.y) >> 12) + 4.0 * updateCounter();
        const double a = ph * k.step;
        if (k.pitchScale != 0.0) {
            // Cast through a signed type, because converting a negative double straight to
            // unsigned is undefined.
            v->pos.ang[1] += static_cast<uint32_t>(static_cast<int64_t>(std::cos(a * k.pitchBob) * k.pitchScale));
            v->pos.ang[2] += static_cast<uint32_t>(static_cast<int64_t>(std::sin(a * k.rollBob) * k.rollScale));
        }
        // Floats between 2248 below and 200 above the water level. Where the ground is higher than
        // the water, the boat sits on the terrain height.
        h = sky_WaterLevel - 1024 + static_cast<Fixed16>(std::trunc(1224.0 * std::sin(a * 3.1)));
    }
    v->pos.pos.x += v->velocity.x;
    v->pos.pos.y += v->velocity.y;
    // Must be taken before the height is overwritten: it records this update's rise instead of
    // causing it.
    v->velocity.z = h - v->pos.pos.z;
    v->pos.pos.z = h;
    v->pos.ang[0] += static_cast<uint32_t>(yawRate);
    turret(b);
    demandSound(v, s.goalSpeed);
    rebuildMatrix(v);
}

} // namespace

void aiveh_MoveBoat(dcb* v) { moveBoat(v, kBoat); }
void aiveh_MoveAirboat(dcb* v) { moveBoat(v, kAirboat); }
void aiveh_MoveJetBoat(dcb* v) { moveBoat(v, kJetBoat); }

namespace {

void headingStep(dcb* v, const AiBlock* b)
{
    const int32_t turn = b->profile ? std::abs(b->profile->tail[AI_HELO_TURN_RATE]) : 0;
    // Closes an eighth of the gap: 32 degrees off gives a step of 4 degrees if the turn limit
    // allows it.
    const int32_t step = clampI(sra(int64_t(diffAngle(b->veh.goalHeading, v->pos.ang[0])) + 4, 3), -turn, turn);
    v->pos.ang[0] += static_cast<uint32_t>(step);
}

void climbLimit(dcb* v, const AiBlock* b)
{
    // The absolute value keeps the clamp bounds in order; a climb rate of 0 holds the height.
    const int32_t limit = std::abs(b->veh.climbRate);
    v->velocity.z = std::clamp(v->velocity.z, -limit, limit);
}

void idleDrift(dcb* v, const AiBlock* b)
{
    if (b->veh.goalSpeed != 0)
        return;
    if (std::abs(v->velocity.x) < 384)
        v->velocity.x = 0;
    if (std::abs(v->velocity.y) < 384)
        v->velocity.y = 0;
}

void refreshGround(dcb* v, AiBlock* b)
{
    // The stored ground height may be several updates old when the height checks use it.
    if (aiveh_PhaseDue(v, 8, 1))
        b->veh.groundHeight = ai_GroundHeight(v, 0);
}

} // namespace

void aiveh_MovePlane(dcb* v)
{
    AiBlock* b = v ? v->aiBlock : nullptr;
    if (!b)
        return;
    AiVehicle& s = b->veh;
    v->prevPos = v->pos;
    ai_StepAnimChannels(v);
    if (clientFollows(v, b))
        return;
    v->flags |= DCB_MOVED;
    headingStep(v, b);
    // Accelerates by 1/128 of the height gap; the 240/256 damping below keeps it from swinging
    // around goalZ.
    v->velocity.z += sra(int64_t(s.goalZ) - v->pos.pos.z + 64, 7);
    // The positive step is capped at 1/12 degree; against the 1/32 decay below, the pitch then
    // settles near 2.6 degrees.
    const int32_t pitchRate = std::min<int64_t>(int64_t(v->velocity.z) * -32, 994205);
    v->pos.ang[1] = static_cast<uint32_t>(std::min<int64_t>(int64_t(static_cast<int32_t>(v->pos.ang[1])) + pitchRate, 25 * kDeg));
    const int32_t S = std::min(horizontalSpeed(v), U);
    // Banks by the sideways speed: one unit per update straight across gives 45 degrees, which is
    // why S is capped at one unit.
    v->pos.ang[2] = static_cast<uint32_t>(-(mul22(S, sinOf(v->pos.ang[0] - course(v))) << 13));
    // A gain of 1/128 of the demand against a drag of 2/256 settles the speed just under
    // goalSpeed.
    const int32_t thrust = s.goalSpeed >> 7;
    v->velocity.x += mul22(cosOf(v->pos.ang[0]), thrust);
    v->velocity.y += mul22(sinOf(v->pos.ang[0]), thrust);
    v->pos.ang[1] -= static_cast<uint32_t>((static_cast<int32_t>(v->pos.ang[1]) + 16) >> 5);
    v->pos.ang[2] -= static_cast<uint32_t>((static_cast<int32_t>(v->pos.ang[2]) + 16) >> 5);
    v->velocity.x = clampI(int64_t(v->velocity.x) * 254 / 256, INT32_MIN, INT32_MAX);
    v->velocity.y = clampI(int64_t(v->velocity.y) * 254 / 256, INT32_MIN, INT32_MAX);
    v->velocity.z = clampI(int64_t(v->velocity.z) * 240 / 256, INT32_MIN, INT32_MAX);
    idleDrift(v, b);
    climbLimit(v, b);
    // Runs after the climb limit, so a push isn't cut by this update's limits and fades through
    // drag. The larger shift makes the player's push half as strong.
    if ((v->flags & 0x2000) && !(v->flags & DCB_INACTIVE) && aiveh_PhaseDue(v, 2, 1))
        separate(v, 17 * U, 4, 5, false);
    v->pos.pos.x += v->velocity.x;
    v->pos.pos.y += v->velocity.y;
    v->pos.pos.z += v->velocity.z;
    refreshGround(v, b);
    s.rotorAngle += s.rotorSpeed;
    demandSound(v, s.goalSpeed);
    rebuildMatrix(v);
}

void aiveh_MoveHeli(dcb* v)
{
    AiBlock* b = v ? v->aiBlock : nullptr;
    if (!b)
        return;
    AiVehicle& s = b->veh;
    if (b->state == AI_HELO_DEAD) {
        // A wreck is only kept from sinking below the last known ground.
        v->pos.pos.z = std::max(v->pos.pos.z, s.groundHeight);
        return;
    }
    v->prevPos = v->pos;
    ai_StepAnimChannels(v);
    // The call stands first so the rotor is updated on host and client alike. Only the host stops
    // while grounded; a client still has to follow.
    if (!aiveh_SpinRotor(v, b, AI_HELO_PRETTY, 1) && net_OwnsSimulation)
        return;
    if (clientFollows(v, b))
        return;
    v->flags |= DCB_MOVED;
    headingStep(v, b);
    int32_t pitch = static_cast<int32_t>(v->pos.ang[1]);
    int32_t roll = static_cast<int32_t>(v->pos.ang[2]);
    // The demand only tilts the helicopter; the horizontal thrust below comes from pitch and roll.
    pitch = clampI(int64_t(pitch) + int64_t(s.goalSpeed) * -256, INT32_MIN, INT32_MAX);
    if (std::abs(static_cast<int64_t>(s.rollOffset)) < U)
        roll = clampI(int64_t(roll) - (int64_t(s.rollOffset) << 11), INT32_MIN, INT32_MAX);
    v->velocity.z += sra(int64_t(s.goalZ) - v->pos.pos.z + 64, 7);
    const int32_t S = horizontalSpeed(v);
    const int32_t Sc = std::min(S, 4 * U);
    const uint32_t slip = v->pos.ang[0] - course(v);
    constexpr int32_t rollLimit = 805306368, pitchLimit = 671088640; // 67.5 and 56.25 degrees
    roll = clampI(int64_t(roll) - int64_t(sra(int64_t(sinOf(slip)) * Sc, 23)) * 4095, -rollLimit, rollLimit);
    const int32_t forward = sra(int64_t(cosOf(slip)) * S, 22);
    // Too fast for the demand, it tilts back to brake: with a demand of 0 and a forward speed of
    // 100, pitch gains 25600 per update.
    if (std::abs(static_cast<int64_t>(forward)) > std::abs(static_cast<int64_t>(s.goalSpeed)))
        pitch = clampI(int64_t(pitch) + (int64_t(forward) - s.goalSpeed) * 256, INT32_MIN, INT32_MAX);
    pitch = std::clamp(pitch, -pitchLimit, pitchLimit);
    int32_t q = sra(int64_t(sinOf(static_cast<uint32_t>(pitch))) * forward, 22);
    // Forward tilt at speed costs little height, backward tilt gains more: a q of -800 becomes -25
    // in the climb, +800 becomes +200.
    if (q < 0)
        q /= 8;
    v->velocity.z += q >> 2;
    // Thrust follows the sine of the tilt; sideways thrust is two thirds of forward thrust at the
    // same angle.
    const int32_t fwdThrust = -mul22(sinOf(static_cast<uint32_t>(pitch)), 2505);
    const int32_t sideThrust = mul22(sinOf(static_cast<uint32_t>(roll)), 1670);
    const int32_t sy = sinOf(v->pos.ang[0]), cy = cosOf(v->pos.ang[0]);
    v->velocity.x += mul22(sy, sideThrust) + mul22(cy, fwdThrust);
    v->velocity.y += mul22(sy, fwdThrust) - mul22(cy, sideThrust);
    const uint32_t p = static_cast<uint32_t>(v->pos.pos.x + static_cast<uint32_t>(v->pos.pos.y)) << 14;
    pitch += static_cast<int32_t>(p ^ 0x29694000u) >> 12;
    // The decay of 1/32 per update levels the craft once demand and slip stop feeding the tilt.
    pitch -= (pitch + 16) >> 5;
    roll += static_cast<int32_t>(p ^ 0x16968000u) >> 12;
    roll -= (roll + 16) >> 5;
    v->pos.ang[1] = static_cast<uint32_t>(pitch);
    v->pos.ang[2] = static_cast<uint32_t>(roll);
    v->velocity.x = clampI(int64_t(v->velocity.x) * 254 / 256, INT32_MIN, INT32_MAX);
    v->velocity.y = clampI(int64_t(v->velocity.y) * 254 / 256, INT32_MIN, INT32_MAX);
    v->velocity.z = clampI((int64_t(v->velocity.z) * 3 * 80 + 128) >> 8, INT32_MIN, INT32_MAX);
    idleDrift(v, b);
    climbLimit(v, b);
    v->pos.pos.x += v->velocity.x;
    v->pos.pos.y += v->velocity.y;
    v->pos.pos.z += v->velocity.z;
    refreshGround(v, b);
    // Five units above the ground sets flag 0x2000, the one aiveh_MovePlane requires before it
    // separates.
    if (int64_t(v->pos.pos.z) >= int64_t(s.groundHeight) + 5 * U) {
        v->flags |= 0x2000;
        s.gearBit = 1;
    } else {
        v->flags &= ~0x2000u;
        s.gearBit = 0;
    }
    if (v->pos.pos.z <= s.groundHeight) {
        v->pos.pos.z = s.groundHeight;
        // Only downward speed is removed, so a climb from the ground isn't held back.
        v->velocity.z = std::max(v->velocity.z, 0);
    }
    turret(b);
    // Runs between 0 and 65535 in 42 updates, and turns back from where it is if the bit changes
    // midway.
    s.gearValue = s.gearBit ? std::min(65535, s.gearValue + 1598) : std::max(0, s.gearValue - 1598);
    rebuildMatrix(v);
}
