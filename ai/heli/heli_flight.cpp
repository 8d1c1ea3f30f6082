/*
 * Flies a helicopter for one game update and applies the motion. heli_Move is the entry: it runs
 * heli_Update, which either eases the object toward its last network state or runs
 * heli_FlightModel and then heli_UpdateSystems. The flight model turns heli_Controls and HeliState
 * into velocity, turn rates in spin, a displacement and view changes, but leaves the object where
 * it was; heli_Move then applies these in four quarter-steps. During the flight model the
 * translation in o->matrix is the working position while o->pos.pos keeps the starting one, so the
 * two must agree on entry.
 */
#include "ai/heli/heli.h"

#include "ai/heli/heli_internal.h"
#include "ai/heli/heli_state.h"
#include "ai/heli/heliblock.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "mission/events/action.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"
#include "net/client.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Lengths and speeds are 16.16 fixed point, so 65536 is one unit; speeds are in units per update.
constexpr Fixed16 kUnit = 65536;
// Taken from the vertical speed once per update in step 26: 1336, about 0.02 units.
constexpr int32_t kGravity = 0x538;

// spin holds the turn rates per update in the order yaw, pitch, roll, with 2^32 to a full turn.
// The signed view makes a turn the other way a negative number, which the shifts and limits below
// rely on.
int32_t& yawRate(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[0]); }
int32_t& pitchRate(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[1]); }
int32_t& rollRate(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[2]); }

int32_t pitchOf(const dcb* o) { return static_cast<int32_t>(o->pos.ang[1]); }
int32_t rollOf(const dcb* o) { return static_cast<int32_t>(o->pos.ang[2]); }

// Negating through unsigned avoids signed overflow for the lowest int; that one value comes back
// unchanged and still negative.
int32_t iabs(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

// Adds to the strength that shake() reads, up to 255, so several hits in one update build up
// without passing the limit.
void shakeUp(int32_t amount)
{
    int32_t& s = player_State.flash[PLAYER_FLASH_A];
    s = std::min(255, s + amount);
}

int32_t playVolume() { return config_Block.rotor_volume; }

// Ground clearance: the lowest model point below the origin, 2.0 without a model.
Fixed16 clearanceOf(const dcb* o)
{
    const ModelRecord* m = o->itemDef ? o->itemDef->model : nullptr;
    if (!m)
        return 2 * kUnit;
    // Starting at zero means that points above the origin do not count; a model with none below it
    // has clearance 0.
    Fixed16 low = 0;
    for (int32_t i = 0; m->header.points && i < m->header.pointCount; ++i)
        low = std::min(low, m->header.points[i].pos[2]);
    return iabs(low);
}

// Compares the hit points with 16, 11 and 3 sixty-fourths of the full value. For a full value of
// 1000 the limits are 250, 171 and 46. A stage already flagged is not entered again, so its voice
// message does not repeat.
void damageStateStep(dcb* o, HeliState* h)
{
    const int32_t m = o->itemDef ? o->itemDef->hp : 0;
    if (o->hp < 1)
        h->damageFlags = HELI_DMG_DESTROYED;
    if (!(h->damageFlags & HELI_DMG_ENGINE) && o->hp <= (m * 16) >> 6) {
        h->damageFlags |= HELI_DMG_ENGINE;
        heli_Voice(o, "OCV_ENGINESDMG");
    }
    if (!(h->damageFlags & HELI_DMG_LOW) && o->hp <= (m * 11) >> 6)
        h->damageFlags |= HELI_DMG_LOW;
    if (!(h->damageFlags & HELI_DMG_TAIL) && o->hp <= (m * 3) >> 6) {
        h->damageFlags |= HELI_DMG_TAIL;
        heli_Voice(o, "OCV_FANTAILDMG");
    }
}

// Throws off both wings as debris and strips the outer stations. The debris must be placed while
// the helicopter's model and pose are still at hand.
void jettisonWings(dcb* o, HeliState* h)
{
    ModelRecord* model = o->itemDef ? o->itemDef->model : nullptr;
    const struct {
        int32_t part, node, point;
        Fixed16 side;
    } wings[2] = {{12, 13, 34, 0x1084}, {13, 12, 30, -0x1084}};
    for (const auto& w : wings) {
        GameVector at;
        heli_GetModelPoint(o, &at, w.node, w.point);
        // The sideways speed is given in the helicopter's own axes, opposite for the two wings,
        // and turned into world space so they part to either side at any heading.
        GameVector v{0, w.side, 0}, world;
        math_RotateVector(&o->matrix, &v, &world);
        Placement place = o->pos;
        place.pos = at;
        if (model)
            debris_Spawn(model, w.part, &world, &place);
    }
    h->heliFlags &= ~HELI_WINGS;
    // Clears the rounds and keeps the kind, so 0x45 becomes 0x05.
    for (int32_t i = 6; i < HELI_STATIONS; ++i)
        h->stations[i] &= 0x0F;
    heli_PlayAt(o, "EFAMS_OFF");
    if (heli_IsPlayers(o))
        heliblock_Local.jettisonPulse = 255;
}

// The lift demand of step 19.
int32_t liftDemand(const HeliState* h, int32_t z, Fixed16 floorLevel, bool full)
{
    const bool engine = (h->heliFlags & HELI_ENGINE) != 0;
    // The collective asks for a height: each step is 2400, so 0x200 means 18.75 units and the top
    // value 0x1FFF almost 300, the height that full asks for outright.
    int64_t d = engine ? int64_t(h->collective) * 2400 : 0;
    if (full)
        d = 300 * int64_t(kUnit);
    int64_t t = d;
    // Up to 160 units the asked height is squeezed between the floor and 160, so high ground does
    // not add its whole height. With the floor at 40 and 80 asked, t is 60 and the goal lies at
    // 100.
    if (!engine || d <= 160 * int64_t(kUnit))
        t = (160 * int64_t(kUnit) - floorLevel) * d / (160 * int64_t(kUnit));
    // Lift grows with the distance below the goal and is at its limit 10 units below. With the
    // rotor at full fraction it balances gravity about 5.2 units below the goal.
    int64_t demand = std::clamp<int64_t>((t + floorLevel - z) >> 8, 0, 0xA00);
    // A weaker lift toward at most 15 units above the floor. It matters over high ground: with the
    // floor at 120, 15 asked and the helicopter at floor level, the first formula gives 960 and
    // this one 1280.
    const int64_t hover = std::clamp<int64_t>((std::min<int64_t>(d, 15 * int64_t(kUnit)) + floorLevel - z) >> 9, 0, 0x500);
    demand = std::max(demand, hover);
    // Lift thins out above 180 units: half is left at 340 and none at 500.
    if (z > 180 * kUnit && demand > 0)
        demand = demand * (500 * int64_t(kUnit) - z) / (320 * int64_t(kUnit));
    return static_cast<int32_t>(demand);
}

// Tests spheres on the rotor and the body against the nearby objects. Body contact pushes the
// helicopter out; rotor contact also costs speed and hit points and swings the tail. sn and cs
// belong to the heading at the start of the update.
void rotorStrikes(dcb* o, HeliState* h, int32_t sn, int32_t cs)
{
    if (!o->nearList || o->nearCount <= 0)
        return;
    // Taken once on entry, so pushes from one object do not shift the spheres tested against the
    // next.
    GameVector hub{o->matrix.m[0][3], o->matrix.m[1][3], o->matrix.m[2][3]};
    auto off = [&](int32_t fx, int32_t fy, Fixed16 dz) {
        return GameVector{hub.x + static_cast<int32_t>(fx), hub.y + static_cast<int32_t>(fy), hub.z + dz};
    };
    const int32_t b = static_cast<int32_t>((int64_t(sn) * (4 * kUnit + kUnit / 4)) >> 22);
    const int32_t c = static_cast<int32_t>((int64_t(cs) * (4 * kUnit + kUnit / 4)) >> 22);
    // Left, right, front and hub. The first two lie 4.25 units out, across the heading; the order
    // matters because blades are thrown from these two alone.
    const GameVector rotor[4] = {off(-b, c, -kUnit / 4), off(b, -c, -kUnit / 4), off(c, b, -kUnit / 4),
                                 off(0, 0, -kUnit / 4)};
    const Fixed16 rotorR[4] = {kUnit + kUnit / 2, kUnit + kUnit / 2, kUnit + kUnit / 4, kUnit + kUnit / 4};
    const int32_t tx = static_cast<int32_t>((int64_t(cs) * (7 * kUnit + kUnit / 4)) >> 22);
    const int32_t ty = static_cast<int32_t>((int64_t(sn) * (7 * kUnit + kUnit / 4)) >> 22);
    // The tail, 7.25 units back, and the nose, 4.25 units ahead, both below the rotor.
    const GameVector body[2] = {off(-tx, -ty, -(kUnit + kUnit / 8)), off(c, b, -(kUnit + kUnit / 4))};
    const Fixed16 bodyR[2] = {kUnit + 3 * kUnit / 4, kUnit + kUnit / 4};
    for (int32_t n = 0; n < o->nearCount; ++n) {
        dcb* other = o->nearList[n];
        if (!other || !other->itemDef || other == o)
            continue;
        // Objects with this attribute get a touch call instead of acting as a solid obstacle.
        const bool touch = (other->itemDef->attrib & ATTR_MOVECB) != 0;
        GameVector push{};
        if (obj_PointsHitModel(body, bodyR, 2, other, &push)) {
            if (touch) {
                obj_HandleTouch(o, other);
            } else {
                o->matrix.m[0][3] -= push.x;
                o->matrix.m[1][3] -= push.y;
                o->matrix.m[2][3] -= push.z;
            }
        }
        for (int32_t r = 0; r < 4; ++r) {
            GameVector p{};
            if (!obj_PointsHitModel(&rotor[r], &rotorR[r], 1, other, &p))
                continue;
            if (touch) {
                obj_HandleTouch(o, other);
                continue;
            }
            o->matrix.m[0][3] -= p.x;
            o->matrix.m[1][3] -= p.y;
            // Limits the kick to the speed after the position has already been corrected in full.
            // At most two halvings: a push of 4 units along x becomes 1.
            for (int32_t k = 0; k < 2 && iabs(p.x) + iabs(p.y) > kUnit; ++k) {
                p.x /= 2;
                p.y /= 2;
            }
            o->velocity.x = (o->velocity.x >> 1) - 2 * p.x;
            o->velocity.y = (o->velocity.y >> 1) - 2 * p.y;
            // Adds to the rudder while it is below 12000, so repeated strikes cannot drive it past
            // 15999.
            if (h->rudder < 12000)
                h->rudder = static_cast<int16_t>(h->rudder + 4000);
            if (!(h->damageFlags & HELI_DMG_ROTOR)) {
                h->damageFlags |= HELI_DMG_ROTOR;
                heli_Voice(o, "OCV_ROTORDMG");
            }
            heli_Damage(o, game_StartSettings.rotorDamage ? 100 : 6);
            shakeUp(100);
            part_SpawnEffectAt(o, nullptr, &rotor[r], part_FindEffect("Effect_BullVMud"));
            const int32_t ammo = ammodef_FindByName("ROTOR_BLADE");
            // Blades fly off from the left and right spheres, a quarter turn to either side of the
            // heading.
            if (ammo > 0 && r < 2) {
                Placement blade{};
                blade.pos = rotor[r];
                blade.ang[0] = o->pos.ang[0] + (r == 0 ? 0x40000000u : 0xC0000000u);
                client_SendRoundFired(&blade, o, 0, 1, ammo);
            }
            heli_PlayAt(o, "IMP_ROTOR_THING");
        }
    }
}

// Shakes the player's view by changing the angles in o->pos, not the matrix. Later steps of the
// flight model see the changed pitch and roll, but heli_Move takes the angles from the matrix
// again, so the shaking does not add up from update to update.
void shake(dcb* o)
{
    const int32_t s = player_State.flash[PLAYER_FLASH_A];
    if (!s || !heli_IsPlayers(o))
        return;
    // At the full strength of 255 the amplitude is about 0.7 degrees.
    const double amp = double(s) * 32768.0;
    const double u = double(obj_WorldUpdateCounter);
    o->pos.ang[0] += static_cast<uint32_t>(static_cast<int32_t>(std::sin(s * 0.4) * amp));
    o->pos.ang[1] += static_cast<uint32_t>(static_cast<int32_t>(std::sin(s * 0.2857143) * amp));
    o->pos.ang[2] += static_cast<uint32_t>(static_cast<int32_t>(std::sin(s * 0.18181819) * amp));
    // These two swing with the update counter at a quarter of the amplitude; the three above
    // depend on the strength alone and change just when it does.
    o->pos.ang[1] -= static_cast<uint32_t>(static_cast<int32_t>(std::sin(u * 0.7352941) * amp) >> 2);
    o->pos.ang[2] -= static_cast<uint32_t>(static_cast<int32_t>(std::cos(u * 0.862069) * amp) >> 2);
}

void lowHitPoints(dcb* o)
{
    if (o->hp >= 128)
        return;
    // The wobble grows from nothing at 128 hit points to its full size as they run out. The limit
    // is a fixed number, not a share of the item's full value.
    const double d = 128 - o->hp, u = double(obj_WorldUpdateCounter);
    // The sum goes through unsigned because turn rates wrap, and signed overflow would be
    // undefined.
    auto add = [](int32_t& rate, double v) { rate = static_cast<int32_t>(uint32_t(rate) + uint32_t(int32_t(v))); };
    add(rollRate(o), std::sin(u * 0.2197802) * 2958 * d);
    add(pitchRate(o), std::sin(u * 0.19417475) * 2700 * d);
    add(rollRate(o), std::cos(u * 1.25) * 4740 * d);
    add(pitchRate(o), std::cos(u * 1.4285715) * 4500 * d);
    add(rollRate(o), std::cos(u * 0.625) * 4740 * d);
    add(pitchRate(o), std::sin(u * 0.6666667) * 4500 * d);
}

// Scales by k/65536 with rounding; the product needs 64 bits. 0xFE00 keeps about 99.2 percent of
// the speed.
int32_t drag(int32_t v, int32_t k) { return static_cast<int32_t>((int64_t(v) * k + 0x8000) >> 16); }

// Step 33: airborne drag, or the contact with the ground.
void groundContact(dcb* o, HeliState* h, Fixed16 groundLevel, bool uneven, int32_t slopePitch, int32_t slopeRoll,
                   int32_t& recentre)
{
    GameVector& v = o->velocity;
    // Strictly above the ground counts as flying. Wings, open bays and a lowered gear each add
    // drag on top of the common one.
    if (o->matrix.m[2][3] > groundLevel) {
        h->heliFlags &= ~HELI_LANDED;
        if (h->heliFlags & HELI_WINGS) {
            v.x = drag(v.x, 0xFFA0);
            v.y = drag(v.y, 0xFFA0);
        }
        if (h->heliFlags & HELI_BAYS_OPEN) {
            v.x = drag(v.x, 0xFFE0);
            v.y = drag(v.y, 0xFFE0);
        }
        if (h->heliFlags & HELI_GEAR_DOWN) {
            v.x = drag(v.x, 0xFFE8);
            v.y = drag(v.y, 0xFFE8);
        }
        v.x = drag(v.x, 0xFE00);
        v.y = drag(v.y, 0xFE00);
        // Sideways motion is applied here, after drag; the height was already moved in step 31.
        // The ground branch below does not add the helicopter's own sideways speed, so contact
        // stops it within the update.
        o->matrix.m[0][3] += v.x;
        o->matrix.m[1][3] += v.y;
        return;
    }
    // Vertical speed counts a quarter, so a drop is forgiven more than a slide at the same speed.
    const int32_t impact = math_ApproxLength(iabs(v.x), iabs(v.y), iabs(v.z) >> 2);
    const bool gearUp = !(h->heliFlags & HELI_GEAR_DOWN);
    auto bayDamage = [&] {
        if ((h->heliFlags & HELI_BAYS_OPEN) && !(h->damageFlags & HELI_DMG_BAYS)) {
            h->damageFlags |= HELI_DMG_BAYS;
            heli_Voice(o, "OCV_BAYDMG");
        }
    };
    // Touching down with the gear up costs up to 25 hit points. The landed flag keeps this from
    // being charged again while the helicopter rests there.
    if (gearUp && !(h->heliFlags & HELI_LANDED)) {
        heli_Damage(o, std::min<int32_t>(25, o->hp));
        if (v.z < -0x1000) {
            heli_PlayAt(o, "IMP_TLVKE_GRND");
            bayDamage();
        }
        shakeUp(100);
    }
    // Above a quarter unit per update. An impact of 0x8000 costs 32 hit points, but no more than
    // are left.
    if (impact > 0x4000) {
        heli_Damage(o, std::min<int32_t>(impact >> 10, o->hp));
        heli_PlayAt(o, uneven ? "IMP_ROTOR_THING" : "IMP_TLVKE_GRND");
        if (gearUp) {
            bayDamage();
        } else if (!(h->damageFlags & HELI_DMG_GEAR)) {
            h->damageFlags |= HELI_DMG_GEAR;
            heli_Voice(o, "OCV_GEARDMG");
        }
        shakeUp(100);
    }
    o->matrix.m[2][3] = groundLevel;
    constexpr int32_t k15 = 178956971; // 15 degrees
    // Within 15 degrees of level it can settle. A fall faster than 0x2000 bounces up at half
    // speed, so -0x4000 becomes 0x2000, and a slower one stops. Landed is set just when no
    // vertical speed is left.
    if (iabs(rollOf(o)) < k15 && iabs(pitchOf(o)) < k15) {
        v.x = v.y = 0;
        if (v.z < -0x2000)
            v.z = static_cast<int32_t>(std::llabs(int64_t(v.z) * 64) >> 7);
        else if (v.z < 0)
            v.z = 0;
        if (v.z == 0) {
            h->heliFlags |= HELI_LANDED;
            h->heliFlags &= ~HELI_GEAR_CMD;
        }
    } else {
        v.x = static_cast<int32_t>(std::llabs(int64_t(v.x) * 120) >> 7);
        v.y = static_cast<int32_t>(std::llabs(int64_t(v.y) * 120) >> 7);
        v.z = static_cast<int32_t>(std::llabs(int64_t(v.z) * 120) >> 7);
    }
    constexpr int32_t k2 = 23860929; // 2 degrees
    // Sets the rates instead of adding to them: a quarter of the way per update toward 2 degrees
    // of pitch less the slope, and toward the slope in roll. This overrides the pilot's pitch and
    // roll on the ground.
    pitchRate(o) = static_cast<int32_t>((int64_t(k2) - pitchOf(o) - slopePitch) >> 2);
    yawRate(o) = (yawRate(o) + 2) >> 2;
    // Without this cut-off rounding would leave a tiny turn going on.
    if (iabs(yawRate(o)) < 0x40000)
        yawRate(o) = 0;
    rollRate(o) = static_cast<int32_t>((int64_t(-2) - rollOf(o) - slopeRoll) >> 2);
    recentre = (recentre + 2) >> 2;
    // Resting on a moving object: take on its velocity, turn about its position by its yaw rate,
    // and then add its rates. The rates must be added after the ground values above, which would
    // otherwise replace them.
    if (dcb* p = o->parent) {
        o->matrix.m[0][3] += p->velocity.x;
        o->matrix.m[1][3] += p->velocity.y;
        o->matrix.m[2][3] += p->velocity.z;
        const int32_t turn = static_cast<int32_t>(p->spin[0]);
        if (turn) {
            Fixed22 s, c;
            math_SinCos(static_cast<BinAngle>(turn), &s, &c);
            const int64_t dx = int64_t(o->matrix.m[0][3]) - p->pos.pos.x, dy = int64_t(o->matrix.m[1][3]) - p->pos.pos.y;
            o->matrix.m[0][3] = static_cast<int32_t>(p->pos.pos.x + ((dx * c - dy * s) >> 22));
            o->matrix.m[1][3] = static_cast<int32_t>(p->pos.pos.y + ((dx * s + dy * c) >> 22));
        }
        yawRate(o) += static_cast<int32_t>(p->spin[0]);
        pitchRate(o) += static_cast<int32_t>(p->spin[1]);
        rollRate(o) += static_cast<int32_t>(p->spin[2]);
    }
}

// Angles of step 5, in BinAngle units.
constexpr int64_t degrees(int64_t d) { return d * 0x100000000LL / 360; }

} // namespace

int32_t heli_StepLimited(int32_t* value, int32_t target, int32_t step, int32_t upper, int32_t lower)
{
    // Worked in 64 bits so that neither the distance to the target nor the step can overflow, even
    // for angles at opposite ends of the range.
    int64_t v = *value;
    int32_t result = 0;
    const int64_t d = int64_t(target) - v;
    if (d > step)
        v += step;
    else if (d < -int64_t(step))
        v -= step;
    else {
        v = target;
        result = 1;
    }
    // The limits come last and override a target reached: from 90 toward 120 with step 50 and
    // upper limit 100 the value is 100 and the result -1.
    if (v > upper) {
        v = upper;
        result = -1;
    } else if (v < lower) {
        v = lower;
        result = -1;
    }
    *value = static_cast<int32_t>(v);
    return result;
}

void heli_Damage(dcb* o, int32_t amount)
{
    if (!o || amount <= 0)
        return;
    // The machine that owns the simulation takes the points off, not below zero;
    // heli_UpdateSystems then notices zero. Elsewhere the amount is added to a report that stops
    // at 65535 and the hit points stay.
    if (net_OwnsSimulation) {
        o->hp = static_cast<int16_t>(std::max(0, o->hp - amount));
    } else {
        const int32_t r = heli_Globals.damageReport + amount;
        heli_Globals.damageReport = static_cast<uint16_t>(std::min(r, 0xFFFF));
    }
}

// Computes one update of flight in numbered steps whose order matters: the lift needs the ground
// probes, the thrust needs the slip, and ground contact comes after all forces. Results go to
// velocity, spin, displacement and the view deltas for heli_Move to apply.
void heli_FlightModel(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    PilotControls& pc = heli_Controls;
    const bool players = heli_IsPlayers(o);
    const int32_t maxHp = o->itemDef ? o->itemDef->hp : 0;
    GameVector& v = o->velocity;
    // 1
    int32_t collAxis = pc.collective;
    // A keyed step stands in for the axis and sets the mode bit that step 16 tests.
    if (pc.collectiveStep != 0) {
        pc.mode |= 0x100;
        collAxis = pc.collectiveStep;
    }
    // 2
    const int16_t keptYaw = h->pilotYaw, keptPitch = h->pilotPitch;
    // 3
    damageStateStep(o, h);
    // 4
    h->copilotPitch = static_cast<int16_t>(o->pos.ang[0] >> 16);
    h->groundClearance = clearanceOf(o);
    // Kept before steps 15 to 17 change the collective, because step 24 derives engine load from
    // the difference.
    h->previousCollective = h->collective;
    // 5
    const bool firstPerson = players && camera_View.mode == CAMERA_FIRST;
    // View angles are 16-bit with 65536 to a turn. Widened to 64 bits, a look past the limit is
    // clamped instead of wrapping to the other side.
    int64_t p = (int64_t(h->pilotPitch) + pc.lookPitch) << 16;
    const int64_t pLow = firstPerson && (game_StartSettings.viewMode & 1) ? -degrees(21) : -degrees(35);
    p = std::clamp<int64_t>(p, pLow, degrees(35));
    h->pilotPitch = static_cast<int16_t>((p + 0x8000) >> 16);
    int64_t y = std::clamp<int64_t>((int64_t(h->pilotYaw) + pc.lookTurn) << 16, -degrees(100), degrees(100));
    h->pilotYaw = static_cast<int16_t>((y + 0x8000) >> 16);
    // 6
    if (pc.mode & 0x10)
        h->heliFlags ^= HELI_FREE_LOOK;
    // 7
    int32_t recentre = 0;
    if (!(h->heliFlags & HELI_FREE_LOOK)) {
        // From an outside view the helicopter follows the look direction: an eighth of the angle
        // per update, at most about 3.5 degrees. recentre turns the view back by the same amount,
        // so the look direction stays put while the nose comes round. At 16 degrees both are 2
        // degrees.
        if (players && camera_View.mode != CAMERA_FIRST) {
            y = std::clamp<int64_t>((y + 4) >> 3, -0x2800000, 0x2800000);
            recentre = -static_cast<int32_t>((y + 0x8000) >> 16);
        }
    } else {
        y = 0;
    }
    // 8
    if (o->hp <= (maxHp * 3) >> 6 && !(h->heliFlags & HELI_LANDED))
        h->rudder = static_cast<int16_t>(h->rudder - 60);
    // The rudder loses an eighth per update, so a steady input settles near seven times its size:
    // 1000 leads to about 7000. The tail failure's -60 per update likewise builds up to a lasting
    // pull of about -420.
    int32_t r = h->rudder + pc.rudder;
    r -= (r + 4) >> 3;
    h->rudder = static_cast<int16_t>(std::clamp(r, -32768, 32767));
    // The larger of the two turns wins; they are not added. A rudder of 7000 gives about 1.8
    // degrees per update.
    if (std::llabs(y) < std::llabs(int64_t(r) * 3072))
        y = int64_t(r) * 3072;
    yawRate(o) = static_cast<int32_t>(y);
    // 9
    if (pc.command & 0x10) {
        // The command bit toggles the engine; the start sound plays just on the change to running.
        h->heliFlags ^= HELI_ENGINE;
        if (h->heliFlags & HELI_ENGINE) {
            const GameVector at = o->pos.pos;
            sound_PlayPosVolume(heli_Sound("ENG_TLVK_STRT"), &at, static_cast<uint32_t>(playVolume()));
        }
    }
    // 10, 11, 12
    if (pc.command & 0x20) {
        // With the gear damaged the command is refused and answered by voice, so the gear stays as
        // it is.
        if (h->damageFlags & HELI_DMG_GEAR)
            heli_Voice(o, "OCV_GEARDMG");
        else
            h->heliFlags = (h->heliFlags ^ HELI_GEAR_DOWN) | HELI_GEAR_CMD;
    }
    if (pc.command & 0x40) {
        if (h->damageFlags & HELI_DMG_BAYS)
            heli_Voice(o, "OCV_BAYDMG");
        else
            h->heliFlags ^= HELI_BAYS_OPEN;
    }
    if ((pc.command & 0x80) && (h->heliFlags & HELI_WINGS))
        jettisonWings(o, h);
    // 13
    Fixed22 sn, cs;
    // Sine and cosine of the heading have 22 fraction bits. Forward is (cs, sn), left is (-sn,
    // cs); the steps below share them.
    math_SinCos(o->pos.ang[0], &sn, &cs);
    auto mul = [](int32_t f22, Fixed16 v16) { return static_cast<int32_t>((int64_t(f22) * v16) >> 22); };
    const Fixed16 longR = 5 * kUnit + kUnit / 2, sideR = kUnit + 3 * kUnit / 8;
    const Fixed16 top = 2 * kUnit;
    // Ground under four points: 5.5 units ahead and behind, 1.375 to the left and right.
    const Fixed16 F = obj_GroundHeight(o, mul(cs, longR), mul(sn, longR), top, kUnit, 0);
    const Fixed16 B = obj_GroundHeight(o, -mul(cs, longR), -mul(sn, longR), top, kUnit, 0);
    const Fixed16 L = obj_GroundHeight(o, -mul(sn, sideR), mul(cs, sideR), top, kUnit, 0);
    const Fixed16 R = obj_GroundHeight(o, mul(sn, sideR), -mul(cs, sideR), top, kUnit, 0);
    // Scales a height difference to an angle: one unit between back and front gives 5.625 degrees,
    // and the clamp ends it at 56.25. The roll line does the same at 22.5 degrees a unit for the
    // narrower spacing.
    int32_t slopePitch = static_cast<int32_t>(std::clamp<int64_t>(int64_t(B) - F, -10 * kUnit, 10 * kUnit) * 1024);
    int32_t slopeRoll =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t(R) - L, -(2 * kUnit + kUnit / 2), 2 * kUnit + kUnit / 2) << 12);
    Fixed16 G = static_cast<Fixed16>((int64_t(F) + B + L + R + 2) >> 2);
    bool uneven = false;
    // The average hides a single high point, so a probe more than 2 units above it becomes the
    // ground. With 8 ahead and 0 elsewhere the average is 2, and G rises to 8. The later tests
    // compare with the raised value.
    if (G + 2 * kUnit < F) {
        slopePitch -= static_cast<int32_t>(degrees(2));
        G = F;
        uneven = true;
    }
    if (G + 2 * kUnit < B) {
        slopePitch += static_cast<int32_t>(degrees(2));
        G = B;
        uneven = true;
    }
    if (G + 2 * kUnit < L) {
        G = L;
        uneven = true;
    }
    if (G + 2 * kUnit < R) {
        G = R;
        uneven = true;
    }
    // 14
    const Fixed16 x0 = o->pos.pos.x, y0 = o->pos.pos.y;
    // Includes the water and the terrain 8 units to each side, so lift reacts to rising ground
    // before the helicopter is over it. Contact uses groundLevel, which leaves these out.
    Fixed16 H = std::max({G, sky_Env.waterLevel, polytrn_GetHeight(x0 + 8 * kUnit, y0), polytrn_GetHeight(x0 - 8 * kUnit, y0),
                          polytrn_GetHeight(x0, y0 + 8 * kUnit), polytrn_GetHeight(x0, y0 - 8 * kUnit)});
    const Fixed16 groundLevel = G + h->groundClearance;
    const Fixed16 floorLevel = H + h->groundClearance;
    // 15
    const uint32_t cmd = pc.mode & 15;
    // After a keyed setting the axis is ignored until it moves by more than 100 from its last
    // value; otherwise a resting lever would undo the key at once.
    auto disengage = [&] { h->heliFlags &= ~HELI_COLL_AXIS; };
    if (cmd >= 1 && cmd <= 8) {
        // Eight fixed settings from 0 for command 1 up to 5733 for command 8, about 70 percent of
        // the range.
        h->collective = static_cast<int32_t>(cmd) * 0x333 - 0x333;
        h->collectiveTarget = 0;
        disengage();
        pc.collectiveStep = 0;
    } else if (cmd == 9 || cmd == 10) {
        const int32_t d = h->collective < 0x200 ? 15 : 25;
        h->collective = std::clamp(h->collective + (cmd == 9 ? d : -d), 0, 0x1FFF);
        h->collectiveTarget = 0;
        disengage();
    } else if (cmd == 11 || cmd == 12) {
        // The finer pair of commands: 12 raises, 11 lowers, in steps of 6 or 5 by vertical speed,
        // and 3 near the bottom of the range.
        int32_t d = iabs(v.z) < 0x43BB ? 6 : 5;
        if (h->collective < 0x200)
            d = 3;
        h->collective = std::clamp(h->collective + (cmd == 12 ? d : -d), 0, 0x1FFF);
        h->collectiveTarget = 0;
        disengage();
        pc.collectiveStep = 0;
    } else if (cmd >= 13) {
        const Fixed16 alt = cmd == 13 ? heli_Params.lowAlt : cmd == 14 ? heli_Params.medAlt : heli_Params.highAlt;
        // Undoes the 2400 per step of liftDemand, so a height of 50 units becomes a target of
        // 1365.
        h->collectiveTarget = alt / 2400;
        disengage();
        pc.collectiveStep = 0;
    }
    // 16
    if (pc.mode & 0x100) {
        if (!(h->heliFlags & HELI_COLL_AXIS) && iabs(collAxis - h->lastCollectiveAxis) > 100)
            h->heliFlags |= HELI_COLL_AXIS;
        if (h->heliFlags & HELI_COLL_AXIS) {
            int32_t s = 125;
            // A larger divisor makes the lever finer at low collective. A positive axis lowers the
            // collective. At collective 0 an axis of -1000 uses 150 and raises it by 6; from 0x200
            // on it uses 125 and raises it by 7.
            if (h->collective < 0x200)
                s = std::min(((0x200 - h->collective) * 140 >> 8) + 125, collAxis > 0 ? 450 : 150);
            h->lastCollectiveAxis = collAxis;
            h->collective = std::clamp(h->collective - ((s >> 1) + collAxis) / s, 0, 0x1FFF);
            h->collectiveTarget = 0;
        }
    }
    // 17
    if (h->collectiveTarget != 0) {
        if (h->collectiveTarget == h->collective) {
            h->collectiveTarget = 0;
        } else {
            // The collective moves faster with more height, about three quarters of a step per
            // unit, between 3 and 9. In a descent two thirds apply without the lower limit: at 8
            // units that is 4 instead of 6.
            const int64_t hh = int64_t(o->pos.pos.z) - groundLevel;
            int64_t rate = (hh >> 18) + (hh >> 17);
            if (v.z < -0x1FF)
                rate = std::min<int64_t>(rate * 2 / 3, 9);
            else
                rate = rate <= 2 ? 3 : std::min<int64_t>(rate, 9);
            const int32_t step = static_cast<int32_t>(std::max<int64_t>(rate, 0));
            heli_StepLimited(&h->collective, h->collectiveTarget, step, 0x1FFF, 0);
        }
    }
    // 18
    if (o->aidata)
        o->aidata->flags &= ~0x6u;
    {
        int32_t gy = 0, gp = 0;
        // Turns the gun to the aim angles within the weapon's limits; without a weapon record the
        // whole range is open. The two aidata bits, cleared just above, are decided afresh: 0x4
        // when a limit stopped the gun, 0x2 when a target is aimed at and both angles were
        // reached.
        const int32_t aimed = heli_AimSolution(o, &gy, &gp);
        const WeaponDef* wd = weapon_GetDef(h->currentWeapon);
        const int32_t yawMax = wd ? static_cast<int32_t>(wd->targetYawMax) : 0x7FFFFFFF;
        const int32_t yawMin = wd ? static_cast<int32_t>(wd->targetYawMin) : INT32_MIN;
        const int32_t pMax = wd ? static_cast<int32_t>(wd->targetPitchMax) : 0x7FFFFFFF;
        const int32_t pMin = wd ? static_cast<int32_t>(wd->targetPitchMin) : INT32_MIN;
        int32_t cy = int32_t(uint32_t(uint16_t(h->gunYaw)) << 16), cp = int32_t(uint32_t(uint16_t(h->gunPitch)) << 16);
        // The step is almost half a turn, so the gun practically arrives in one update. The max
        // and min calls accept limits given in either order.
        const int32_t ry = heli_StepLimited(&cy, gy, 0x7FFFFF80, std::max(yawMax, yawMin), std::min(yawMax, yawMin));
        const int32_t rp = heli_StepLimited(&cp, gp, 0x7FFFFF80, std::max(pMax, pMin), std::min(pMax, pMin));
        h->gunYaw = static_cast<int16_t>(cy >> 16);
        h->gunPitch = static_cast<int16_t>(cp >> 16);
        if (o->aidata) {
            if (ry < 0 || rp < 0)
                o->aidata->flags |= 0x4;
            else if (aimed && ry == 1 && rp == 1)
                o->aidata->flags |= 0x2;
        }
    }
    // 19
    const bool full = (pc.mode & 0x200) != 0;
    const int32_t z = o->matrix.m[2][3];
    int32_t demand = liftDemand(h, z, floorLevel, full);
    // 20
    // Half a turn comes out as +2^31, past int: taken through 64 bits it wraps to the same angle.
    const int32_t course = static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<int64_t>(std::atan2(double(v.y), double(v.x)) / (2 * M_PI) * 4294967296.0)));
    // Angle from the course to the nose, wrapped to plus or minus half a turn.
    const int32_t slip = static_cast<int32_t>(o->pos.ang[0] - static_cast<uint32_t>(course));
    int32_t slip16 = slip >> 16;
    // Beyond 90 degrees a fixed 67.5 to the same side is used, so the copilot's view does not
    // swing fully backwards. Slow flight reduces it further below, since the course means little
    // then.
    if (slip > degrees(90))
        slip16 = 0x3000;
    else if (slip < -degrees(90))
        slip16 = static_cast<int16_t>(0xD000);
    int32_t S = math_ApproxLength(iabs(v.x), iabs(v.y), 0);
    if (S < 0x800)
        slip16 >>= 2;
    if (S < 0x400)
        slip16 >>= 2;
    h->copilotYaw = static_cast<int16_t>(h->copilotYaw + ((static_cast<int16_t>(slip16) - h->copilotYaw + 8) >> 4));
    // Speed is capped at one unit per update for the sideways and forward shares that follow.
    S = std::min(S, kUnit);
    Fixed22 ss, sc;
    math_SinCos(static_cast<BinAngle>(slip), &ss, &sc);
    const int32_t lateral = mul(ss, S), forward = mul(sc, S);
    // 21
    const bool slipCtl = game_StartSettings.slipControl != 0, limitCyc = game_StartSettings.cyclicLimit != 0;
    if (!slipCtl) {
        int64_t sl = slip;
        if (sl > degrees(90))
            sl = degrees(180) - sl;
        else if (sl < -degrees(90))
            sl += degrees(180);
        sl = std::clamp<int64_t>(sl, -degrees(45), degrees(45));
        // Without slip control the nose turns back toward the course by itself, faster with speed:
        // a 32 degree slip at one unit per update gives half a degree.
        yawRate(o) = static_cast<int32_t>(yawRate(o) - ((((sl + 0x20) >> 6) * S) >> 16));
    } else {
        o->pos.ang[2] += static_cast<uint32_t>(lateral * 0x2000);
    }
    int32_t sideDamping = (lateral >> 7) + (lateral >> 6);
    // 22
    const int64_t above = (int64_t(z) - groundLevel) >> 16;
    if (full && demand > 0) {
        // Forward speed adds lift in this mode, halved above 16, 32 and 48 units. At one unit per
        // update it is 3072 near the ground and 768 at 40 units.
        int32_t u = (iabs(forward) >> 6) + (iabs(forward) >> 5);
        for (int32_t lim : {16, 32, 48})
            if (above > lim)
                u >>= 1;
        demand += u;
    }
    // 23
    Fixed22 ps, pcs;
    math_SinCos(o->pos.ang[1], &ps, &pcs);
    int32_t pl = mul(ps, forward);
    // Negative values pull the helicopter down, and this is softened near the ground: -16000
    // becomes -4000 above 40 units but -1000 below 20, before the last quartering.
    if (pl < 0) {
        if (above < 20)
            pl >>= 1;
        if (above < 40)
            pl >>= 1;
        pl >>= 2;
    }
    demand += pl >> 2;
    // 24
    const int32_t fraction = static_cast<int32_t>(h->rotorSpeed / 4551);
    // Rests at 65, rises with sideways drift and a growing collective, and scales with rotor
    // speed. The stored load follows by at most 3 per update, so the value does not jump.
    int32_t load = iabs(sideDamping >> 6) + (h->collective - h->previousCollective) * 6 + 65 + (pl >> 8);
    load = full ? 100 : std::clamp(load, 35, 100);
    const int32_t loadTarget = static_cast<int32_t>((int64_t(load) * fraction) >> 16);
    h->engineLoad = static_cast<uint16_t>(
        std::clamp<int32_t>(h->engineLoad + std::clamp((loadTarget - h->engineLoad + 4) >> 3, -3, 3), 0, 100));
    // 25
    uint32_t pitchA = o->pos.ang[1], rollA = o->pos.ang[2];
    // Without the cyclic limit the thrust sees half the angles, while step 27 multiplies the turn
    // rates by 2.0625. Change these together: the helicopter leans further for about the same
    // push.
    if (!limitCyc) {
        pitchA = static_cast<uint32_t>(static_cast<int32_t>(pitchA) / 2);
        if (!slipCtl)
            rollA = static_cast<uint32_t>(static_cast<int32_t>(rollA) / 2);
    }
    Fixed22 rs, rc, ps2, pc2;
    math_SinCos(rollA, &rs, &rc);
    math_SinCos(pitchA, &ps2, &pc2);
    const int64_t cr = (int64_t(rc) * rc) >> 22;
    int64_t cp = pc2;
    // Three squarings give the eighth power of the pitch's cosine: side thrust is full when level
    // and one sixteenth at 45 degrees.
    for (int32_t i = 0; i < 3; ++i)
        cp = (cp * cp) >> 22;
    // Nose down is negative pitch and gives forward thrust; the squared cosine of the roll takes
    // it away in a steep bank.
    const int32_t fwdThrust = static_cast<int32_t>((-((int64_t(ps2) * 0xD0C) >> 22) * cr) >> 22);
    if (!slipCtl && !limitCyc)
        sideDamping >>= 3;
    const int32_t side = static_cast<int32_t>(((((int64_t(rs) * 0x9C9) >> 22) * cp) >> 22) - sideDamping);
    // 26
    v.x += mul(sn, side) + mul(cs, fwdThrust);
    v.y += mul(sn, fwdThrust) - mul(cs, side);
    // Lift scales with rotor speed but gravity does not, so with the rotor stopped the helicopter
    // just falls.
    v.z += static_cast<int32_t>((int64_t(demand) * fraction) >> 16) - kGravity;
    // 27
    rollRate(o) = pc.roll * (slipCtl ? (1 << 15) : (1 << 13));
    pitchRate(o) = pc.pitch * (1 << 14);
    if (!limitCyc) {
        if (!slipCtl)
            rollRate(o) = static_cast<int32_t>((int64_t(rollRate(o)) * 0x21000) >> 16);
        pitchRate(o) = static_cast<int32_t>((int64_t(pitchRate(o)) * 0x21000) >> 16);
    }
    if (full)
        pitchRate(o) -= (pitchOf(o) + 8) >> 4;
    // 28
    rotorStrikes(o, h, sn, cs);
    // 29
    shake(o);
    // 30
    const Fixed16 water = sky_Env.waterLevel;
    // Low over or in the water: sideways speed keeps 216/256 per update, sinking is halved, and
    // pitch, yaw and roll are damped.
    if (o->matrix.m[2][3] < h->groundClearance + water) {
        v.x = (v.x * 216 + 128) >> 8;
        v.y = (v.y * 216 + 128) >> 8;
        v.z = v.z < 0 ? ((v.z + 1) * 128) >> 8 : (v.z * 192 + 128) >> 8;
        pitchRate(o) -= (pitchOf(o) + 4) >> 3;
        yawRate(o) -= (yawRate(o) + 1) >> 1;
        recentre -= (recentre + 1) >> 1;
        rollRate(o) -= (rollOf(o) + 8) >> 4;
        // Half a unit deeper it loses one hit point per update for as long as it stays there.
        if (o->matrix.m[2][3] < h->groundClearance + water - kUnit / 2) {
            heli_Damage(o, 1);
            if (players)
                shakeUp(6);
        }
        if (iabs(v.x) > 0x1000 || iabs(v.y) > 0x1000) {
            const GameVector at{o->pos.pos.x, o->pos.pos.y, water};
            part_SpawnEffectAt(o, nullptr, &at, part_FindEffect("Effect_sboatwake"));
        }
    }
    // 31
    pitchRate(o) -= (pitchOf(o) + 4) >> 3;
    v.z = (v.z * 240) >> 8;
    rollRate(o) -= (rollOf(o) + 8) >> 4;
    // The height moves before groundContact, which compares it with the ground.
    o->matrix.m[2][3] += v.z;
    // 32
    lowHitPoints(o);
    // 33
    groundContact(o, h, groundLevel, uneven, slopePitch, slopeRoll, recentre);
    // 34
    if (!(o->aidata && o->aidata->target && (o->aidata->flags & 0x2))) {
        // A gun held on a target keeps its angle; otherwise it turns back together with the view.
        h->gunYaw = static_cast<int16_t>(h->gunYaw + recentre);
    }
    h->pilotYaw = static_cast<int16_t>(h->pilotYaw + recentre);
    // Everything is turned into differences and the old values are put back, because heli_Move
    // adds the differences in quarters. Leaving the new values in place would apply the motion
    // twice.
    h->displacement = {o->matrix.m[0][3] - o->pos.pos.x, o->matrix.m[1][3] - o->pos.pos.y,
                       o->matrix.m[2][3] - o->pos.pos.z};
    o->matrix.m[0][3] = o->pos.pos.x;
    o->matrix.m[1][3] = o->pos.pos.y;
    o->matrix.m[2][3] = o->pos.pos.z;
    h->pilotYawDelta = static_cast<int16_t>(h->pilotYaw - keptYaw);
    h->pilotYaw = keptYaw;
    h->pilotPitchDelta = static_cast<int16_t>(h->pilotPitch - keptPitch);
    h->pilotPitch = keptPitch;
    // 35
    if (obj_WorldUpdateCounter - h->lastOrtho >= 311) {
        // The many small rotations in heli_Move let rounding errors grow in the matrix, so it is
        // squared up every 311 updates.
        math_MatrixOrthonormalize(&o->matrix);
        h->lastOrtho = obj_WorldUpdateCounter;
    }
    // 36
    if (o->classFlags & 0x800)
        h->cannonCountdown = 12;
    // 37
    heli_SoundLayers(o);
    if (players) {
        heliblock_Local.pitch = static_cast<int32_t>(o->pos.ang[1]);
        heliblock_Local.roll = static_cast<int32_t>(o->pos.ang[2]);
        heliblock_Local.yaw = static_cast<int32_t>(o->pos.ang[0]);
    }
    // 38
    if (h->cannonCountdown != 0 && --h->cannonCountdown == 0)
        heli_PlayAt(o, "GS_20MMTAIL");
}

// Steps the gear, bay doors and rotor, for helicopters flown here as well as those followed over
// the network. It runs after the flight model, so damage from this update can destroy the
// helicopter at once.
void heli_UpdateSystems(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // 1
    if (o->flags & DCB_DEAD) {
        // A wreck noses over a little more with each update, and its engine is held off so the
        // rotor runs down.
        pitchRate(o) -= 0x100000;
        h->heliFlags &= ~HELI_ENGINE;
    } else if (o->hp < 1 && net_OwnsSimulation) {
        heli_Destroy(o);
    }
    const bool ended = game_EndCode != 0;
    const bool players = heli_IsPlayers(o);
    // 2
    constexpr int32_t kGearStep = 1598;
    // Computed as int and clamped before storing, because the 16-bit values would wrap past either
    // end and restart the stage.
    auto raise = [](uint16_t& s, int32_t d) { s = static_cast<uint16_t>(std::clamp<int32_t>(s + d, 0, 65535)); };
    if (h->heliFlags & HELI_GEAR_DOWN) {
        if (h->gearDoors < 65535) {
            if (h->gearDoors == 0)
                heli_PlayAt(o, "TLVKE_GEAR_DOWN");
            raise(h->gearDoors, kGearStep);
        } else if (h->gear < 65535) {
            raise(h->gear, kGearStep);
        } else if (h->gearB < 65535) {
            raise(h->gearB, kGearStep);
            if (h->gearB == 65535 && !ended)
                heli_Voice(o, "OCV_GEARDOWN");
        }
    } else {
        if (h->gearB > 0) {
            // The starting sound needs the fully extended position, so a reversal halfway does not
            // play it.
            if (h->gearB == 65535)
                heli_PlayAt(o, "TLVKE_GEAR_UP");
            raise(h->gearB, -kGearStep);
        } else if (h->gear > 0) {
            raise(h->gear, -kGearStep);
        } else if (h->gearDoors > 0) {
            raise(h->gearDoors, -kGearStep);
            if (h->gearDoors == 0 && !ended)
                heli_Voice(o, "OCV_GEARUP");
        }
    }
    // 3
    if (players) {
        const bool down = (h->heliFlags & HELI_GEAR_DOWN) != 0;
        // 1 while lowering, 255 while raising, 0 at rest. The stop pulse is set in the update in
        // which the motion ends and cleared when it begins again.
        const uint8_t moving = down && h->gearB < 65535 ? 1 : (!down && h->gearDoors != 0 ? 255 : 0);
        if (moving)
            heliblock_Local.gearStopPulse = 0;
        else if (heliblock_Local.gearMoving)
            heliblock_Local.gearStopPulse = 255;
        heliblock_Local.gearMoving = moving;
    }
    // 4
    constexpr int32_t kBayStep = 2114;
    const bool open = (h->heliFlags & HELI_BAYS_OPEN) != 0;
    if (open && h->bayDoors > 0) {
        if (h->bayDoors == 65535)
            heli_PlayAt(o, "TLVKE_BAY_OPEN");
        raise(h->bayDoors, -kBayStep);
        if (h->bayDoors == 0 && !ended)
            heli_Voice(o, "OCV_BAYOPEN");
    } else if (!open && h->bayDoors < 65535) {
        if (h->bayDoors == 0)
            heli_PlayAt(o, "TLVKE_BAY_CLOSE");
        raise(h->bayDoors, kBayStep);
        if (h->bayDoors == 65535 && !ended)
            heli_Voice(o, "OCV_BAYCLOSED");
    }
    if (players) {
        const uint8_t moving = open && h->bayDoors > 0 ? 1 : (!open && h->bayDoors < 65535 ? 255 : 0);
        if (moving)
            heliblock_Local.bayStopPulse = 0;
        else if (heliblock_Local.bayMoving)
            heliblock_Local.bayStopPulse = 255;
        heliblock_Local.bayMoving = moving;
    }
    // 5: the times have a floor of one second, so a 0 in the control file does not divide.
    if ((h->heliFlags & HELI_ENGINE) && o->hp > 0) {
        // The time is in seconds at 62 updates each: 10 seconds spread the full speed over 620
        // updates.
        const uint32_t up = HELI_ROTOR_FULL / (static_cast<uint32_t>(std::max(1, heli_Params.spinUp)) * 62u);
        h->rotorSpeed = std::min(HELI_ROTOR_FULL, h->rotorSpeed + up);
    } else if (h->rotorSpeed != 0) {
        const uint32_t dn = HELI_ROTOR_FULL / (static_cast<uint32_t>(std::max(1, heli_Params.spinDown)) * 62u);
        h->rotorSpeed -= dn;
        // The subtraction may pass below zero and wrap to a huge unsigned number; read as signed
        // it is negative and becomes zero.
        if (static_cast<int32_t>(h->rotorSpeed) < 0)
            h->rotorSpeed = 0;
        else if (o->hp <= 0)
            h->rotorSpeed = std::min<uint32_t>(h->rotorSpeed * 2, 0x7FFFFFFFu);
    }
    // From 12.5 degrees per update the angle advances at half the rate. heli_Draw changes its
    // cockpit rotor part at the same speed.
    h->rotorAngle += h->rotorSpeed < 149130801u ? h->rotorSpeed : h->rotorSpeed >> 1;
}

void heli_Update(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // 1
    heli_UpdateSignatures(o);
    const bool players = heli_IsPlayers(o);
    if (!players && !heli_FlyLocally) {
        // 2: another machine flies it; follow its last state.
        if (!(o->flags & DCB_DEAD)) {
            // Carries the last received placement on with the velocity, so the goal keeps moving
            // between network messages.
            h->netPlacement.pos.x += o->velocity.x;
            h->netPlacement.pos.y += o->velocity.y;
            h->netPlacement.pos.z += o->velocity.z;
            h->aimPoint.x += o->velocity.x;
            h->aimPoint.y += o->velocity.y;
            h->aimPoint.z += o->velocity.z;
            auto toward = [](int32_t& value, int32_t target) {
                // Closes a sixteenth of the gap per update: 16 units off moves by 1. The unsigned
                // difference wraps, so an angle goes the short way, 20 degrees from 350 to 10.
                value = static_cast<int32_t>(uint32_t(value) + uint32_t(static_cast<int32_t>(uint32_t(target) - uint32_t(value)) >> 4));
            };
            toward(o->pos.pos.x, h->netPlacement.pos.x);
            toward(o->pos.pos.y, h->netPlacement.pos.y);
            toward(o->pos.pos.z, h->netPlacement.pos.z);
            for (int32_t i = 0; i < 3; ++i) {
                int32_t a = static_cast<int32_t>(o->pos.ang[i]);
                toward(a, static_cast<int32_t>(h->netPlacement.ang[i]));
                o->pos.ang[i] = static_cast<uint32_t>(a);
            }
            // heli_Move returns early for this helicopter, so its matrix must be built here.
            dcb_BuildMatrix(&o->matrix, o);
            o->flags |= DCB_STATIC;
        }
        heli_UpdateSystems(o);
        if (o->classFlags & 0x800)
            h->cannonCountdown = 10;
        heli_SoundLayers(o);
        if (h->cannonCountdown != 0 && --h->cannonCountdown == 0)
            heli_PlayAt(o, "GS_20MMTAIL");
    } else {
        // 3
        sound_QueueVoice(o, nullptr);
        // The flight model goes first and therefore works with the rotor speed and gear of the
        // previous update.
        heli_FlightModel(o);
        heli_UpdateSystems(o);
        const int32_t fraction = static_cast<int32_t>(h->rotorSpeed / 4551);
        // A handle of 0 means none; registration is tried again at the next update until one is
        // given.
        if (!h->washHandle)
            h->washHandle = static_cast<uint16_t>(wash_Register(o, 12 * kUnit, 15 * kUnit, fraction));
        if (h->washHandle)
            wash_Update(h->washHandle, o, &o->matrix, 30 * kUnit, fraction);
        if (players) {
            heliblock_Local.rotorFraction = fraction;
            heli_StepWeapons(o);
        }
    }
    // 4
    if (o->light) {
        const bool lit = !(o->flags & (DCB_INACTIVE | DCB_DEAD));
        // The light follows the last gear stage, dark with gearB at 0 and close to full at 65535.
        light_SetIntensity(o->light, lit ? float(h->gearB) / 65536.0f : 0.0f);
        if (lit) {
            const GameVector at{o->pos.pos.x, o->pos.pos.y, o->pos.pos.z - (2 * kUnit + kUnit / 4)};
            light_SetPosition(o->light, &at);
        }
    }
    // 5: the think is raised by the object pass when the delay runs out.
}

// Runs the update and then moves the object, if this machine flies it. Both matrix and placement
// are current on return.
void heli_Move(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // The object pass runs vehicles once per update and the tick pass only
    // ticks persons, so the update's motion is applied here in four quarter-steps.
    const bool players = heli_IsPlayers(o);
    // A helicopter nobody flies falls and lands under the flight model with its
    // controls at rest, where this machine owns the simulation.
    const bool unmanned = !players && net_OwnsSimulation && !o->user;
    if (unmanned) {
        // The flight model reads the one shared set of controls, so the pilot's set is put aside,
        // neutral controls take its place, and everything but the input mode comes back
        // afterwards. heli_FlyLocally sends heli_Update down the flight branch and must be cleared
        // again, or followed helicopters would take it too.
        const PilotControls kept = heli_Controls;
        heli_Controls = PilotControls{};
        heli_Controls.inputMode = kept.inputMode;
        heli_FlyLocally = true;
        heli_Update(o);
        heli_FlyLocally = false;
        heli_Controls = kept;
    } else {
        heli_Update(o);
        // Several commands toggle by XOR, so a bit still set at the next update would undo the
        // change.
        if (players)
            heli_ClearControls();
    }
    if (!players && !unmanned)
        return;
    o->flags &= ~DCB_STATIC;
    // Rounded quarters: a change of 10 is applied as four times 3 and one of 5 as four times 1, so
    // the sum can differ by up to 2. Small turns in the order yaw, pitch, roll come close to
    // turning about all axes at once.
    for (int32_t q = 0; q < 4; ++q) {
        h->pilotYaw = static_cast<int16_t>(h->pilotYaw + ((h->pilotYawDelta + 2) >> 2));
        h->pilotPitch = static_cast<int16_t>(h->pilotPitch + ((h->pilotPitchDelta + 2) >> 2));
        o->matrix.m[0][3] += (h->displacement.x + 2) >> 2;
        o->matrix.m[1][3] += (h->displacement.y + 2) >> 2;
        o->matrix.m[2][3] += (h->displacement.z + 2) >> 2;
        math_MatrixFromAngleList(&o->matrix, static_cast<BinAngle>((yawRate(o) + 2) >> 2), 0, 0);
        math_MatrixFromAngleList(&o->matrix, 0, static_cast<BinAngle>((pitchRate(o) + 2) >> 2), 0);
        math_MatrixFromAngleList(&o->matrix, 0, 0, static_cast<BinAngle>((rollRate(o) + 2) >> 2));
    }
    const Placement before = o->pos;
    // The matrix is now the truth; angles and position are read back from it, which also drops the
    // shaking added to the angles.
    math_MatrixToAngles(&o->pos, &o->matrix);
    o->pos.pos = {o->matrix.m[0][3], o->matrix.m[1][3], o->matrix.m[2][3]};
    o->prevPos = before;
    o->flags |= DCB_STATIC | DCB_MOVED;
    // Keeps the followed state in step, so easing toward it later would start from the present
    // place.
    h->netPlacement = o->pos;
    if (players)
        mission_UpdateSoundListener();
}
