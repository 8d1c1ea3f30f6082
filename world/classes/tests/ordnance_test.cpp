// Guided ordnance and flares: the targeting geometry, each class's launch and
// guidance, the projectile state on the wire, and a heat seeker drawn off by a flare.
#include "ai/heli/heli.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "world/classes/classfn.h"
#include "world/classes/tests/ordnance_fixture.h"

#include <cmath>
#include <cstring>

namespace {

using ordtest::SKY;
using ordtest::U;

// 2^32 / 360 truncated: binary angles spread a full turn over 32 bits, so adding or subtracting
// them wraps round without special handling.
constexpr uint32_t kDegree = 11930464;

// Places objects at flying height with health and heat already set. By default soldiers are team 1
// and helicopters team 2, so a soldier's shot at a helicopter crosses teams unless a test passes
// another team.
class Guided : public ordtest::Ordnance {
protected:
    dcb* soldier(int32_t x, int32_t y, uint8_t team = 1)
    {
        dcb* s = at(ordtest::ID_SOLDIER, x, y, SKY, team);
        s->hp = 100;
        return s;
    }
    // The heat signature of 900 lies far below the air flare's 30000, which lets a flare win the
    // heat contest in the last test.
    dcb* heli(int32_t x, int32_t y, uint8_t team = 2)
    {
        dcb* h = at(ordtest::ID_HELI, x, y, SKY, team);
        h->hp = 300;
        h->heatSig = 900;
        return h;
    }
    // Turns the placement into a matrix and measures the point in that frame, so the result is
    // relative to where the placement looks, not to the world axes.
    static OrdAngles angles(const Placement& from, const GameVector& point)
    {
        GameMatrix m;
        math_AnglesToMatrix(&m, &from);
        OrdAngles a{};
        ordnance_TargetAngles(&a, &m, &point);
        return a;
    }
};

TEST_F(Guided, target_angles_give_whole_unit_ranges_and_the_offsets_of_the_point)
{
    // Horizontal leaves z out, range includes it, and ranges are cut to whole units: (100, 0, 100)
    // is 141.42 away and must give 141. Positive yaw is toward +y, a quarter turn is 0x40000000,
    // and a point straight behind must come out at the negative end, not as the largest positive
    // angle.
    const struct {
        int32_t x, y, z; // whole units, from a frame at the origin looking along +x
        int32_t horizontal, range;
        int32_t yaw, pitch;
    } rows[] = {
        {100, 0, 0, 100, 100, 0, 0},
        {0, 100, 0, 100, 100, 0x40000000, 0},
        {0, -100, 0, 100, 100, -0x40000000, 0},
        {100, 0, 100, 100, 141, 0, 0x20000000},
        {-100, 0, 0, 100, 100, int32_t(0x80000000u), 0},
        {3, 4, 12, 5, 13, 633866811, 803876323}, // atan2(4, 3), atan2(12, 5)
    };
    for (const auto& r : rows) {
        const OrdAngles a = angles(Placement{}, GameVector{r.x * U, r.y * U, r.z * U});
        EXPECT_EQ(a.horizontal, r.horizontal * U) << r.x << " " << r.y << " " << r.z;
        EXPECT_EQ(a.range, r.range * U) << r.x << " " << r.y << " " << r.z;
        EXPECT_NEAR(a.yaw, r.yaw, 2) << r.x << " " << r.y << " " << r.z;
        EXPECT_NEAR(a.pitch, r.pitch, 2) << r.x << " " << r.y << " " << r.z;
    }
    // Turned a quarter left and moved, the frame sees the point ahead.
    const Placement turned{{10 * U, 10 * U, 0}, {0x40000000u, 0, 0}};
    // The point lies 100 units along +y from the frame's origin, which is where a yaw of a quarter
    // turn looks. The yaw tolerance is an eighth of a degree here, against 2 angle units in the
    // table.
    const OrdAngles a = angles(turned, GameVector{10 * U, 110 * U, 0});
    EXPECT_EQ(a.range, 100 * U);
    EXPECT_NEAR(a.yaw, 0, int32_t(kDegree / 8));
}

TEST_F(Guided, the_lead_is_the_targets_motion_over_the_flight_time_and_none_without_speed)
{
    // The target's motion is per update, so ten updates of flight give 10 x (1, 2, -0.5) units.
    const GameVector from{0, 0, 0}, to{100 * U, 0, 0}, v{U, 2 * U, -U / 2};
    GameVector lead{};
    // 620 units a second is 10 units an update: 100 units take 10 updates.
    ordnance_Intercept(&lead, &from, &v, &to, ammodef_Get(ordtest::A_ROCKET));
    EXPECT_EQ(lead.x, 10 * U);
    EXPECT_EQ(lead.y, 20 * U);
    EXPECT_EQ(lead.z, -5 * U);
    // Non-zero values go in first, so the zeros checked afterwards must have been written by the
    // call. With a velocity of 0 there is no flight time to divide out, and the lead has to be
    // cleared.
    lead = {1, 1, 1};
    ordnance_Intercept(&lead, &from, &v, &to, ammodef_Get(ordtest::A_STILL));
    EXPECT_EQ(lead.x, 0);
    EXPECT_EQ(lead.y, 0);
    EXPECT_EQ(lead.z, 0);
    // A null ammunition record is accepted too and gives no lead.
    ordnance_Intercept(&lead, &from, &v, &to, nullptr);
    EXPECT_EQ(lead.y, 0);
}

TEST_F(Guided, steering_turns_within_the_limits_and_onto_a_small_offset)
{
    // STINGER sets no turn rates in its ammunition, so this round steers with the default limits.
    dcb* r = fire(ordtest::A_STINGER, nullptr, 0, 0);
    ASSERT_NE(r, nullptr);
    // Offsets go in as pitch, then yaw, while pos.ang holds yaw at 0 and pitch at 1. Swapping them
    // would still turn the round, but about the wrong axes. Both offsets are 22.5 degrees, well
    // beyond one update's limit.
    const int32_t big[2] = {0x10000000, -0x10000000};
    ordnance_Steer(r, big, 10 * U);
    // 0x66C43E is 6734910, or 35 x 192426: 35 degrees a second spread over 62 updates. The yaw
    // turns the other way, so it is the same amount below zero, wrapped.
    EXPECT_EQ(r->pos.ang[1], 0x66C43Eu);
    EXPECT_EQ(r->pos.ang[0], 0u - 0x66C43Eu);
    // The third argument of the steering call is the speed: the velocity is rebuilt along the new
    // heading with that length, 10 units an update.
    const double len = std::sqrt(double(r->velocity.x) * r->velocity.x + double(r->velocity.y) * r->velocity.y +
                                 double(r->velocity.z) * r->velocity.z);
    EXPECT_NEAR(len, 10.0 * U, 10.0);
    // The Hellfire's own limits: 1 degree of pitch and 2 of yaw a second.
    dcb* h = fire(ordtest::A_HELLFIRE, nullptr, 0, 0);
    // 310 units a second over 62 updates is 5 units an update.
    ordnance_Steer(h, big, 5 * U);
    // Turn rates are degrees a second: 192426.84375 a degree an update.
    EXPECT_EQ(h->pos.ang[1], 192426u);
    // 2 x 192426.84375 is 384853.6875, so the fraction is dropped after the multiplication.
    // Doubling the truncated one-degree step would give 384852.
    EXPECT_EQ(h->pos.ang[0], 0u - 384853u);
    // A point a little off the nose is straight ahead after one step.
    dcb* s = fire(ordtest::A_STINGER, nullptr, 0, 0);
    // The point is 100 units ahead, 0.75 to the left and 0.5 below: about 0.43 degrees of yaw and
    // 0.29 of pitch. Both are under the 0.56 degrees that 35 degrees a second allows in one
    // update, so a single step can close them.
    const GameVector p{100 * U, 3 * U / 4, SKY * U - U / 2};
    OrdAngles a = angles(s->pos, p);
    const int32_t off[2] = {a.pitch, a.yaw};
    ordnance_Steer(s, off, 10 * U);
    a = angles(s->pos, p);
    EXPECT_LT(std::abs(a.yaw), int32_t(kDegree / 50));
    EXPECT_LT(std::abs(a.pitch), int32_t(kDegree / 50));
    // The velocity must follow the nose: still forward, now slightly left and down.
    EXPECT_GT(s->velocity.x, 0);
    EXPECT_GT(s->velocity.y, 0);
    EXPECT_LT(s->velocity.z, 0);
}

TEST_F(Guided, each_class_starts_its_round_as_its_init_says)
{
    // An arbitrary count, so that the artillery's stored start update can be told from a cleared
    // field.
    obj_WorldUpdateCounter = 77;
    dcb* rocket = fire(ordtest::A_ROCKET, nullptr, 0, 0);
    EXPECT_EQ(ord_State(rocket), 0u);
    EXPECT_EQ(ord_Phase(rocket), 0u);
    EXPECT_EQ(rocket->event, ordnance_Event);
    EXPECT_EQ(fire(ordtest::A_STINGER, nullptr, 0, 0)->classArea[9], 15u);
    // In a network game, a machine that does not own the simulation starts the seeker with a
    // countdown of -1. Both globals are put back before the artillery is fired, since the launch
    // code reads them.
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 0;
    EXPECT_EQ(ord_Countdown(fire(ordtest::A_STINGER, nullptr, 0, 0)), -1);
    net_MultiplayerGame = 0;
    net_OwnsSimulation = 1;
    dcb* arty = fire(ordtest::A_ARTY, nullptr, 0, 0);
    EXPECT_EQ(arty_StartUpdate(arty), 77u);
    EXPECT_EQ(arty_ShellsLeft(arty), 10);
    // Ages in seconds become updates at 62 a second: max_age 20 gives 1240 and arm_age 5 gives
    // 310.
    EXPECT_EQ(arty_Life(arty), 20 * 62);
    EXPECT_EQ(arty_Delay(arty), 5 * 62);
    EXPECT_EQ(arty_Payload(arty), uint32_t(ordtest::A_ARTYRND));
    dcb* nade = fire(ordtest::A_GRENADE, nullptr, 0, 0);
    // The grenade starts tumbling at one degree an update about all three axes; a bounce later
    // reverses the second.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(nade->spin[k], kDegree);
    dcb* air = fire(ordtest::A_AFLARE, nullptr, 0, 0);
    // The air flare is pushed down at 1336 and the ground flare up at the same speed, 0x538. With
    // no shooter there is no motion to inherit, so x stays 0.
    EXPECT_EQ(air->velocity.z, -1336);
    EXPECT_EQ(air->velocity.x, 0);
    dcb* ground = fire(ordtest::A_GFLARE, nullptr, 0, 0);
    EXPECT_EQ(ground->velocity.z, 0x538);
    rocket->thinkDelay = 5;
    // Calls the handler directly. A think event must push the next think far into the future
    // instead of leaving the delay at 5.
    rocket->event(rocket, OBJEV_THINK, 0);
    EXPECT_EQ(rocket->thinkDelay, 0x1000000);
}

TEST_F(Guided, a_rocket_flies_straight_without_gravity_or_drag)
{
    dcb* r = fire(ordtest::A_ROCKET, nullptr, 0, 0);
    // Taken before the first update, so that a loss to drag or a pull from gravity in any of the
    // three steps would show as a difference.
    const GameVector v = r->velocity;
    updates(3);
    EXPECT_EQ(ord_Phase(r), 1u);
    EXPECT_EQ(r->velocity.x, v.x);
    EXPECT_EQ(r->velocity.z, v.z);
    EXPECT_EQ(r->pos.pos.z, SKY * U);
    EXPECT_EQ(r->pos.pos.x, 3 * v.x);
}

TEST_F(Guided, a_heat_seeker_locks_on_its_users_target_and_detonates_when_it_falls_behind)
{
    withTerrain();
    dcb* shooter = soldier(0, 0);
    // 40 units to the side at 300 is about 7.6 degrees off the nose, inside the ammunition's
    // boresight_maxang of 30 and its detection range of 1000.
    dcb* target = heli(300, 40);
    // The seeker gets its first target from the shooter's aidata, so this must be set before the
    // round's first update.
    shooter->aidata->target = target;
    dcb* r = fire(ordtest::A_STINGER, shooter, 2, 0);
    updates(1);
    EXPECT_EQ(ord_State(r) & (ORD_LOCKED | ORD_LAUNCHED), uint32_t(ORD_LOCKED | ORD_LAUNCHED));
    EXPECT_EQ(ord_Target(r), target);
    // The lock is made on the first update, which also leaves 15 on the countdown.
    EXPECT_EQ(ord_Countdown(r), 15);
    updates(5);
    EXPECT_GT(int32_t(r->pos.ang[0]), 0); // turning left toward it
    EXPECT_GT(r->velocity.y, 0);
    // The target jumps behind: the seeker finishes and detonates.
    target->pos.pos = {r->pos.pos.x - 100 * U, r->pos.pos.y, SKY * U};
    // One update is enough: a target behind the nose ends the flight at once instead of making the
    // seeker turn round.
    updates(1);
    EXPECT_TRUE(ord_State(r) & ORD_FINISHED);
    EXPECT_TRUE(round_Flags(r) & ROUND_DETONATE);
}

TEST_F(Guided, a_heat_seeker_drops_a_dead_target_and_reaching_the_point_detonates)
{
    withTerrain();
    game_StartSettings.updateNumber = 1000; // the target was never destroyed: long dead by the clock
    dcb* shooter = soldier(0, 0);
    dcb* target = heli(300, 0);
    shooter->aidata->target = target;
    dcb* r = fire(ordtest::A_STINGER, shooter, 2, 0);
    updates(3);
    ASSERT_EQ(ord_Target(r), target);
    // Health alone marks the target dead here; the object stays in the world, so the seeker has to
    // look at hp and not just at its pointer.
    target->hp = 0;
    updates(1);
    EXPECT_EQ(ord_Target(r), nullptr);
    EXPECT_FALSE(ord_State(r) & ORD_LOCKED);
    // Unlocked with a stored point: it flies there and detonates on arrival.
    ord_SetVec(r, ORD_TARGET_POS, GameVector{r->pos.pos.x + 5 * U / 2, r->pos.pos.y, r->pos.pos.z});
    // A running countdown holds off the next search during the loop. The stored point is 2.5 units
    // ahead and the round covers 10 an update, so it is reached in the first step.
    ord_Countdown(r) = 10;
    for (int i = 0; i < 3 && !(ord_State(r) & ORD_FINISHED); ++i)
        updates(1);
    EXPECT_TRUE(round_Flags(r) & ROUND_DETONATE);
}

TEST_F(Guided, a_missile_homing_on_the_local_player_warns_the_hud)
{
    withTerrain();
    dcb* shooter = soldier(0, 0);
    dcb* target = heli(300, 0);
    // The warning depends on the target being the local player's object, so this precedes the
    // launch.
    obj_Player = target;
    shooter->aidata->target = target;
    dcb* r = fire(ordtest::A_STINGER, shooter, 2, 0);
    updates(3);
    // 31 updates is half a second at 62 a second.
    EXPECT_EQ(hud_MissileWarning, 31);
    ASSERT_EQ(hud_TrackedCount(), 1);
    EXPECT_EQ(hud_Tracked(0), r);
}

TEST_F(Guided, a_hellfire_guides_only_under_its_helicopter_and_lofts_from_a_launch_range_of_300)
{
    withTerrain();
    dcb* copter = heli(0, 0, 1);
    // Guidance depends on the shooter's update function being the helicopter's, which is why the
    // second half of the test clears it.
    ASSERT_EQ(copter->update, heli_Move);
    dcb* target = heli(200, 0, 2);
    copter->aidata->target = target;
    dcb* r = fire(ordtest::A_HELLFIRE, copter, 2, 0);
    // The round flies its first six updates without guidance; the seventh takes the target and
    // enters phase 1.
    updates(6);
    EXPECT_EQ(ord_Phase(r), 0u);
    EXPECT_EQ(ord_Countdown(r), 6);
    updates(1);
    EXPECT_EQ(ord_Phase(r), 1u);
    // The target is only 200 units from the helicopter, yet 300 is stored. The climb is worked out
    // from the stored figure, so a short shot still lofts by 150 units.
    EXPECT_EQ(ord_LaunchRange(r), 300 * U);
    EXPECT_EQ(ord_Target(r), target);
    EXPECT_EQ(ord_Vec(r, ORD_AIM_POINT).x, 200 * U);
    EXPECT_FALSE(ord_State(r) & ORD_PHASED);
    // Phase 1 climbs at 0.5 x 300 units over the aim point.
    EXPECT_EQ(ord_Vec(r, ORD_TARGET_POS).z, SKY * U + 150 * U);
    // Angles are unsigned, so a nose pointing down would read above 0xC0000000. The two bounds
    // together mean a climb of less than a quarter turn.
    EXPECT_GT(r->pos.ang[1], 0u);
    EXPECT_LT(r->pos.ang[1], 0x40000000u);
    uint32_t highest = 1;
    // The phase is sampled after each update because the highest value is wanted, whatever the
    // round holds when it finishes. 200 updates at 5 units cover 1000 units and stay well under
    // the round's life of 1240 updates.
    for (int i = 0; i < 200 && !(ord_State(r) & ORD_FINISHED); ++i) {
        updates(1);
        highest = std::max(highest, ord_Phase(r));
    }
    EXPECT_EQ(highest, 4u);

    dcb* idle = fire(ordtest::A_HELLFIRE, copter, 2, 0);
    // The shooter still exists but is no longer flown as a helicopter: the countdown runs out and
    // the round stays in phase 0. With no shooter at all, the round below finishes on its first
    // update.
    copter->update = nullptr;
    updates(10);
    EXPECT_EQ(ord_Countdown(idle), 0);
    EXPECT_EQ(ord_Phase(idle), 0u);
    dcb* orphan = fire(ordtest::A_HELLFIRE, nullptr, 2, 0);
    updates(1);
    EXPECT_TRUE(ord_State(orphan) & ORD_FINISHED);
}

// The generator of the artillery's scatter, worked out apart from the game's.
uint32_t scatterStep(uint32_t s)
{
    // Rotates left by 11, adds the old value with wrap-around, then rotates left by 4 and flips
    // the lowest bit. That flip keeps a seed of 0 from sticking: 0 becomes 1.
    uint32_t v = ((s << 11) | (s >> 21)) + s;
    return ((v << 4) | (v >> 28)) ^ 1u;
}

TEST_F(Guided, artillery_fires_one_shell_every_32_updates_after_its_delay_at_its_roll_phase)
{
    obj_WorldUpdateCounter = 1000;
    // The angles of a strike carry its settings: yaw is the base heading, pitch is the seed of the
    // scatter, and the upper half of roll is the phase within the 32-update cycle.
    Placement p{{100 * U, 200 * U, 50 * U}, {0x10000000u, 0x1234u, 7u << 16}};
    const int32_t slot = round_Fire(&p, nullptr, ordtest::A_ARTY, ROUND_NO_SPREAD, 0);
    ASSERT_GE(slot, 0);
    dcb* arty = round_GetSlots() + slot;
    arty->pos.ang[2] = 7u << 16; // the roll phase of this strike
    // Collects the live shells by ammunition index, which leaves out the artillery round itself.
    // The pointers refer to fixed slots, so they stay readable across updates.
    auto shells = [] {
        std::vector<dcb*> out;
        for (int32_t i = 0; i < ROUND_SLOTS; ++i)
            if (round_IsLive(i) && round_GetSlots()[i].ammo == uint32_t(ordtest::A_ARTYRND))
                out.push_back(&round_GetSlots()[i]);
        return out;
    };
    // Elapsed counts run 1, 2, ...: the first above 310 with (elapsed & 31) = 7 is 327.
    updates(326);
    EXPECT_TRUE(shells().empty());
    updates(1);
    std::vector<dcb*> first = shells();
    ASSERT_EQ(first.size(), 1u);
    // Each shell uses two steps of the generator, the first for distance and the second for
    // heading; taking them in the other order would land it elsewhere.
    const uint32_t s1 = scatterStep(0x1234u), s2 = scatterStep(s1);
    // The low 17 bits are a fraction from 0 to just under 2, and 3276800 is 50 units, so shells
    // land less than 100 units out. The product can pass 32 bits, hence int64_t.
    const double distance = double((int64_t(s1 & 0x1FFFF) * 3276800) >> 16);
    // The low 16 bits of the second value become the upper half of an angle, which covers the full
    // circle. It is subtracted from the strike's yaw with unsigned wrap-around.
    const double heading = double(uint32_t(0x10000000u - (s2 << 16))) / 4294967296.0 * 2 * M_PI;
    const dcb* shell = first[0];
    // The fast sine table does not interpolate: within a unit at 100 units.
    EXPECT_NEAR(shell->pos.pos.x, 100 * U + distance * std::cos(heading), U);
    EXPECT_NEAR(shell->pos.pos.y, 200 * U + distance * std::sin(heading), U);
    // No terrain: the coarse height is 0; the shell has made its first step down.
    EXPECT_NEAR(shell->pos.pos.z, 700 * U, 2 * U);
    // Straight down is 0xC0000000; the shell's pitch is 0xC0 angle units past it, far less than a
    // thousandth of a degree.
    EXPECT_EQ(shell->pos.ang[1], 0xBFFFFF40u);
    // The next shell is due at 327 + 32 = 359 elapsed updates. After these 31 the count is 358, so
    // there is still one shell. The first lives 310 updates and is still counted when the second
    // appears.
    updates(31);
    EXPECT_EQ(shells().size(), 1u);
    updates(1);
    EXPECT_EQ(shells().size(), 2u);
    EXPECT_EQ(arty_ShellsLeft(arty), 8);
    EXPECT_EQ(arty->velocity.x, 0);
}

TEST_F(Guided, a_grenade_bounces_off_the_ground_and_detonates_with_two_updates_left)
{
    sky_WaterLevel = -1000 * U; // the ground (0 without terrain) must lie above the water
    // Fired from 1 unit up, 22.5 degrees down, at 5 units an update: it drops about 1.9 units in
    // the first step and so meets the ground at once.
    dcb* g = fire(ordtest::A_GRENADE, nullptr, 0, 0, 1, 0, 0xF0000000u);
    ASSERT_NE(g, nullptr);
    // 0.1 seconds is 6.2 updates, cut to 6.
    ASSERT_EQ(g->thinkDelay, 6);
    int32_t bounces = 0;
    for (int i = 0; i < 4; ++i) {
        // The speed before the update is needed, because gravity of 167 and the bounce are both
        // applied inside it.
        const int32_t vz = g->velocity.z;
        updates(1);
        if (ord_Bounces(g) > bounces) {
            bounces = ord_Bounces(g);
            EXPECT_EQ(g->pos.pos.z, 0);
            // Dragged, then (167 - vz) / 4 upward, then 1/32 lost in the bounce.
            const int32_t up = (167 - (vz - 167)) >> 2;
            // For a fall of about 125398 an update, up is 125732 / 4 = 31433, and losing 982
            // leaves 30451.
            EXPECT_EQ(g->velocity.z, up - (up >> 5));
            EXPECT_EQ(g->spin[1], 0u - kDegree);
        }
    }
    // The rebound of nearly half a unit an update loses only 167 each time, so the grenade is
    // still rising when the loop ends.
    EXPECT_EQ(bounces, 1);
    EXPECT_FALSE(round_Flags(g) & ROUND_DETONATE);
    // Detonating and freeing are separate steps: the fifth update sets the flag while the slot
    // stays live, and the sixth releases it.
    updates(1);
    EXPECT_TRUE(round_Flags(g) & ROUND_DETONATE);
    EXPECT_TRUE(round_IsLive(int32_t(g - round_GetSlots())));
    updates(1);
    EXPECT_FALSE(round_IsLive(int32_t(g - round_GetSlots())));
}

TEST_F(Guided, flares_leave_from_alternate_sides_and_fade)
{
    dcb* copter = heli(0, 0, 2);
    copter->velocity = {U, 0, 0};
    dcb* a = fire(ordtest::A_AFLARE, copter, 0, 0);
    dcb* b = fire(ordtest::A_AFLARE, copter, 0, 0);
    // Only the size is checked for the first flare, since which side comes first depends on
    // earlier launches; the second must then go the opposite way.
    EXPECT_EQ(std::abs(a->velocity.y), 0x79EB);
    EXPECT_EQ(a->velocity.y, -b->velocity.y);
    EXPECT_EQ(a->velocity.x, U);
    EXPECT_EQ(a->heatSig, 30000);
    EXPECT_EQ(a->item, 0xFFFFFFFFu);
    EXPECT_EQ(round_IsAirFlare(a), 1);
    dcb* ground = fire(ordtest::A_GFLARE, copter, 0, 0);
    EXPECT_EQ(ground->velocity.z, 0x538);
    EXPECT_EQ(ground->velocity.x, U);
    EXPECT_EQ(round_IsAirFlare(ground), 0);
    EXPECT_EQ(round_IsAirFlare(nullptr), 0);
    const int32_t vy = a->velocity.y, vz = a->velocity.z;
    updates(1);
    // 62914 / 65536 is 0.96, applied to the sideways speed as well. The vertical speed takes
    // gravity only.
    EXPECT_EQ(a->velocity.x, 62914); // 0.96 of one unit an update
    EXPECT_EQ(a->velocity.y, int32_t((int64_t(vy) * 62914) >> 16));
    EXPECT_EQ(a->velocity.z, vz - 167);
    // 64880 / 65536 is about 0.99: 30000 falls to 29699 in the first update.
    EXPECT_EQ(a->heatSig, (int64_t(30000) * 64880) >> 16);
    // The flare's own update enters it in the decoy list, which is how seekers come to find it.
    ASSERT_NE(decoy_EntryOf(a), nullptr);
    EXPECT_EQ(decoy_EntryOf(a)->owner, a);
    EXPECT_EQ(decoy_EntryOf(a)->remaining, 9); // 10, then aged once by the same pass
}

TEST_F(Guided, a_flare_dies_after_eight_bounces)
{
    sky_WaterLevel = -1000 * U;
    dcb* f = fire(ordtest::A_GFLARE, nullptr, 0, 0, 0);
    // The normal life of 10 seconds is 620 updates. 5000 is beyond the loop's limit of 3000, so
    // the flare cannot end by age within the loop, only by its bounces.
    f->thinkDelay = 5000;
    int32_t i = 0;
    for (; i < 3000 && round_IsLive(int32_t(f - round_GetSlots())); ++i)
        updates(1);
    EXPECT_LT(i, 3000);
    // The slot's memory is still readable after the round has died, so the count can be checked
    // afterwards.
    EXPECT_LE(ord_Bounces(f), 8);
    EXPECT_GE(ord_Bounces(f), 1);
}

// One message kind and its exact bytes. An empty list means that the host sends nothing for that
// kind.
struct NetRow {
    uint32_t kind;
    std::vector<uint8_t> bytes; // what the host writes for the state below
};

class ProjectileState : public Guided, public ::testing::WithParamInterface<NetRow> {};

// The host's round is written to a buffer and compared with the row, then the same bytes are read
// into a second round whose state differs, so both changed and untouched fields show.
TEST_P(ProjectileState, the_projectile_state_crosses_byte_for_byte_and_sets_the_clients_round)
{
    const NetRow& row = GetParam();
    // The soldier must be the first object in pool 0, because the lock message carries its index
    // and the expected bytes are four zeros.
    dcb* target = soldier(5, 5, 2); // pool 0, index 0
    ASSERT_EQ(dcb_Index(target), 0);
    dcb* r = fire(ordtest::A_STINGER, nullptr, 0, 0);
    ord_Phase(r) = 3;
    ord_SetTarget(r, target);
    ord_SetVec(r, ORD_TARGET_POS, GameVector{U, 2 * U, 3 * U});
    ord_SetVec(r, ORD_AIM_POINT, GameVector{4 * U, 5 * U, 6 * U});
    uint8_t buf[32];
    // The filler shows a write beyond the message: the byte after the last one must keep it.
    std::memset(buf, 0xEE, sizeof buf);
    ObjNetContext w{buf, 32, buf + 32, buf, r, OBJNET_SERVER_WRITES, row.kind, nullptr};
    ASSERT_EQ(ordnance_NetState(&w), 0);
    ASSERT_EQ(w.cursor - buf, std::ptrdiff_t(row.bytes.size()));
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + row.bytes.size()), row.bytes);
    EXPECT_EQ(buf[row.bytes.size()], 0xEE);

    // The client's copy of the round, locked on something else and counting.
    dcb* c = fire(ordtest::A_STINGER, nullptr, 0, 0);
    dcb* other = soldier(9, 9, 2);
    ord_State(c) = ORD_LOCKED;
    ord_SetTarget(c, other);
    ord_Countdown(c) = 7;
    // Received state is applied only on a machine that does not own the simulation, so this goes
    // before the read.
    net_OwnsSimulation = 0;
    ObjNetContext rd{buf,    int32_t(row.bytes.size()), buf + row.bytes.size(), buf, c, OBJNET_CLIENT_READS, row.kind,
                     nullptr};
    ASSERT_EQ(ordnance_NetState(&rd), 0);
    EXPECT_EQ(rd.cursor - buf, std::ptrdiff_t(row.bytes.size()));
    const GameVector pos = ord_Vec(c, ORD_TARGET_POS);
    switch (row.kind) {
    case ORDNET_DETONATE:
        EXPECT_TRUE(ord_State(c) & ORD_FINISHED);
        EXPECT_TRUE(round_Flags(c) & ROUND_DETONATE);
        break;
    // Both kinds drop the lock and stop the countdown with -1; only the aim point brings a
    // position with it.
    case ORDNET_LOCK_LOST:
    case ORDNET_AIM_POINT:
        EXPECT_FALSE(ord_State(c) & ORD_LOCKED);
        EXPECT_EQ(ord_Target(c), nullptr);
        EXPECT_EQ(ord_Countdown(c), -1);
        if (row.kind == ORDNET_AIM_POINT) {
            EXPECT_EQ(pos.z, 3 * U);
        }
        break;
    case ORDNET_LOCKED:
        EXPECT_TRUE(ord_State(c) & ORD_LOCKED);
        EXPECT_EQ(ord_Target(c), target);
        EXPECT_EQ(ord_Countdown(c), -1);
        break;
    case ORDNET_PHASE:
        EXPECT_EQ(ord_Phase(c), 3u);
        EXPECT_EQ(pos.x, U);
        EXPECT_EQ(pos.y, 2 * U);
        EXPECT_EQ(pos.z, 3 * U);
        break;
    default: // keep alive: nothing from the server
        EXPECT_EQ(ord_Target(c), other);
        EXPECT_EQ(ord_Countdown(c), 7);
        break;
    }
}

// Numbers are little-endian 32-bit words, so one unit, 0x00010000, is 0, 0, 1, 0. Kind 7 is the
// phase followed by x, y, z. Kind 8 sends the target position (1, 2, 3 units), not the separate
// aim point (4, 5, 6).
INSTANTIATE_TEST_SUITE_P(Kinds, ProjectileState,
                         ::testing::Values(NetRow{4, {0}}, NetRow{5, {0}}, NetRow{6, {0, 0, 0, 0}},
                                           NetRow{7, {3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0}},
                                           NetRow{8, {0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0}}, NetRow{9, {}}));

TEST_F(Guided, a_clients_keep_alive_carries_its_aim_point)
{
    dcb* r = fire(ordtest::A_HELLFIRE, nullptr, 0, 0);
    ord_SetVec(r, ORD_AIM_POINT, GameVector{4 * U, 5 * U, -6 * U});
    uint8_t buf[12];
    ObjNetContext w{buf, 12, buf + 12, buf, r, OBJNET_CLIENT_WRITES, ORDNET_KEEP_ALIVE, nullptr};
    ASSERT_EQ(ordnance_NetState(&w), 0);
    // -6 units is 0xFFFA0000, so its low half comes first as two zeros, then FA and FF.
    const uint8_t expect[12] = {0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 0xFA, 0xFF};
    EXPECT_EQ(std::memcmp(buf, expect, 12), 0);
    // Reading is for the machines that do not own the simulation; the host leaves it.
    dcb* s = fire(ordtest::A_HELLFIRE, nullptr, 0, 0);
    ObjNetContext rd{buf, 12, buf + 12, buf, s, OBJNET_SERVER_READS, ORDNET_KEEP_ALIVE, nullptr};
    ASSERT_EQ(ordnance_NetState(&rd), 0);
    EXPECT_EQ(ord_Vec(s, ORD_AIM_POINT).x, 0);
    net_OwnsSimulation = 0;
    // The cursor has to go back to the start before the context is used for a second read.
    rd.cursor = buf;
    ASSERT_EQ(ordnance_NetState(&rd), 0);
    EXPECT_EQ(ord_Vec(s, ORD_AIM_POINT).z, -6 * U);
}

TEST_F(Guided, a_received_lock_outside_pool_0_and_bad_modes_or_kinds_change_nothing)
{
    dcb* r = fire(ordtest::A_STINGER, nullptr, 0, 0);
    dcb* keep = soldier(1, 1);
    ord_SetTarget(r, keep);
    ord_Countdown(r) = 9;
    net_OwnsSimulation = 0;
    // The values try both ends: a negative index, the largest integer and two beyond pool 0. The
    // message is still accepted with 0, but neither the target nor the countdown may change.
    for (int32_t index : {256, -1, 3000, 0x7FFFFFFF}) {
        uint8_t b[4];
        for (int k = 0; k < 4; ++k)
            b[k] = uint8_t(uint32_t(index) >> (8 * k));
        ObjNetContext rd{b, 4, b + 4, b, r, OBJNET_CLIENT_READS, ORDNET_LOCKED, nullptr};
        EXPECT_EQ(ordnance_NetState(&rd), 0);
        EXPECT_EQ(ord_Target(r), keep) << index;
        EXPECT_EQ(ord_Countdown(r), 9) << index;
    }
    uint8_t b[4] = {};
    // The valid kinds run from 4 to 9, so 3 and 10 sit just outside. Unlike a bad index, an
    // unknown kind or mode is refused with -1.
    for (uint32_t kind : {0u, 3u, 10u}) {
        ObjNetContext c{b, 4, b + 4, b, r, OBJNET_CLIENT_READS, kind, nullptr};
        EXPECT_EQ(ordnance_NetState(&c), -1) << kind;
    }
    for (uint32_t mode : {0u, 5u}) {
        ObjNetContext c{b, 4, b + 4, b, r, mode, ORDNET_PHASE, nullptr};
        EXPECT_EQ(ordnance_NetState(&c), -1) << mode;
    }
}

TEST_F(Guided, a_short_stream_takes_what_fits_and_the_cursor_still_advances)
{
    dcb* r = fire(ordtest::A_STINGER, nullptr, 0, 0);
    ord_Phase(r) = 2;
    ord_SetVec(r, ORD_TARGET_POS, GameVector{U, 2 * U, 3 * U});
    uint8_t buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    // Room for 6 bytes: the 4-byte phase fits, and the 2 that remain cannot hold x, which is
    // skipped whole rather than cut.
    ObjNetContext w{buf, 6, buf + 6, buf, r, OBJNET_SERVER_WRITES, ORDNET_PHASE, nullptr};
    ASSERT_EQ(ordnance_NetState(&w), 0);
    // The cursor moves by the full 16 bytes and so ends beyond the limit, which lets a caller see
    // that the message did not fit.
    EXPECT_EQ(w.cursor - buf, 16);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(buf[4], 0xEE); // the x word did not fit
    net_OwnsSimulation = 0;
    dcb* c = fire(ordtest::A_STINGER, nullptr, 0, 0);
    // Distinct values in the client's round show that words beyond the stream leave the old
    // coordinates alone, even though the phase is taken.
    ord_SetVec(c, ORD_TARGET_POS, GameVector{7, 8, 9});
    ObjNetContext rd{buf, 6, buf + 6, buf, c, OBJNET_CLIENT_READS, ORDNET_PHASE, nullptr};
    ASSERT_EQ(ordnance_NetState(&rd), 0);
    EXPECT_EQ(ord_Phase(c), 2u);
    EXPECT_EQ(ord_Vec(c, ORD_TARGET_POS).x, 7);
    EXPECT_EQ(ord_Vec(c, ORD_TARGET_POS).z, 9);
}

TEST_F(Guided, the_host_packs_message_65_with_the_users_index_the_round_id_and_the_kind)
{
    dcb* shooter = soldier(0, 0);
    net_MultiplayerGame = 1;
    dcb* r = fire(ordtest::A_STINGER, shooter, 0, 0);
    ord_Phase(r) = 1;
    ord_SetVec(r, ORD_TARGET_POS, GameVector{0x01020304, 0, -1});
    uint8_t buf[64];
    int32_t n = 0;
    ASSERT_EQ(objdata_PackProjectile(r, buf, sizeof buf, ORDNET_PHASE, &n), 0);
    const uint16_t id = uint16_t(r->netId);
    // Two bytes of the shooter's index, two of the round's id, one of the kind, then the 16-byte
    // phase state: 21 bytes in all.
    const std::vector<uint8_t> expect{
        0, 0, uint8_t(id), uint8_t(id >> 8), 7, 1, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + n), expect);
    // A client finds the round by its id and takes the state.
    net_OwnsSimulation = 0;
    net_LocalPlayerExists = 1;
    // The same round stands in for the client's copy, so the fields are cleared first; otherwise
    // the checks would pass on the host's values.
    ord_Phase(r) = 0;
    ord_SetVec(r, ORD_TARGET_POS, GameVector{});
    objdata_UnpackById(buf, n);
    EXPECT_EQ(ord_Phase(r), 1u);
    EXPECT_EQ(ord_Vec(r, ORD_TARGET_POS).x, 0x01020304);
    EXPECT_EQ(ord_Vec(r, ORD_TARGET_POS).z, -1);
}

TEST_F(Guided, the_send_count_follows_the_send_rate)
{
    // The rate is a global that outlives the test, so it is put back at the end.
    const int32_t saved = client_UpdateRate;
    client_UpdateRate = 10;
    EXPECT_EQ(ordnance_SendCount(ORDNET_DETONATE), 12);
    EXPECT_EQ(ordnance_SendCount(ORDNET_LOCK_LOST), 31);
    EXPECT_EQ(ordnance_SendCount(ORDNET_LOCKED), 31);
    EXPECT_EQ(ordnance_SendCount(ORDNET_PHASE), 31);
    EXPECT_EQ(ordnance_SendCount(ORDNET_AIM_POINT), 6);
    EXPECT_EQ(ordnance_SendCount(ORDNET_KEEP_ALIVE), 31);
    // A rate of 0 must give a count of 0 instead of a division by zero.
    client_UpdateRate = 0;
    EXPECT_EQ(ordnance_SendCount(ORDNET_DETONATE), 0);
    client_UpdateRate = saved;
}

// A heat seeker follows a helicopter that moves across its path; the helicopter
// drops a hotter flare, and the seeker's next search takes the flare's place
// instead of the helicopter.
TEST_F(Guided, a_heat_seeker_follows_a_moving_target_until_a_flare_draws_it_off)
{
    withTerrain();
    net_MultiplayerGame = 1; // heat scoring
    dcb* shooter = soldier(0, 0);
    dcb* copter = heli(400, 0);
    copter->velocity = {0, U / 4, 0};
    shooter->aidata->target = copter;
    dcb* r = fire(ordtest::A_STINGER, shooter, 2, 0);
    // The round pass does not move the helicopter, so it is moved by hand, before the update, and
    // the seeker sees its new place in the same step.
    auto step = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            copter->pos.pos.y += copter->velocity.y;
            updates(1);
        }
    };
    // 12 updates stay within the 15 of the first countdown, so the lock is still the one made at
    // launch.
    step(12);
    ASSERT_TRUE(ord_State(r) & ORD_LOCKED);
    ASSERT_EQ(ord_Target(r), copter);
    EXPECT_GT(int32_t(r->pos.ang[0]), 0); // turned toward +y after it
    EXPECT_GT(r->pos.pos.y, 0);
    Placement drop = copter->pos;
    const int32_t slot = round_Fire(&drop, copter, ordtest::A_AFLARE, ROUND_NO_SPREAD, 0);
    ASSERT_GE(slot, 0);
    dcb* flare = round_GetSlots() + slot;
    // A long life keeps the flare burning through the seeker's next search.
    flare->thinkDelay = 500;
    bool drawn = false;
    // 20 updates are enough for the countdown of 15 to run out and a new search to happen. At 10
    // units an update, the 32 updates in all cover 320 of the 400 units, so the seeker cannot
    // arrive first.
    for (int32_t i = 0; i < 20 && !drawn; ++i) {
        step(1);
        // A flare is not locked as an object: the target becomes null, the lock flag goes, and
        // only the stored position steers the seeker.
        drawn = ord_Target(r) == nullptr && !(ord_State(r) & ORD_LOCKED);
    }
    ASSERT_TRUE(drawn);
    // The seeker took the flare's place of that update; the flare has moved on by one step since.
    const GameVector aim = ord_Vec(r, ORD_TARGET_POS);
    EXPECT_NEAR(aim.x, flare->pos.pos.x, 2 * U);
    EXPECT_NEAR(aim.y, flare->pos.pos.y, 2 * U);
    EXPECT_NEAR(aim.z, flare->pos.pos.z, 2 * U);
    // The flare left the helicopter sideways, so the stored point must also be clearly away from
    // the helicopter, which still lies near the flare.
    EXPECT_GT(std::abs(aim.y - copter->pos.pos.y), U / 2);
    EXPECT_FALSE(ord_State(r) & ORD_FINISHED);
}

} // namespace
