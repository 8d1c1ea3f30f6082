// The flight model against its formulas (fixed point, worked out by hand), the
// systems' timing, and a whole flight flown by recorded pilot commands.
#include "ai/heli/tests/heli_fixture.h"

#include "foundation/text/def.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace helitest;

struct StepCase {
    int32_t value, target, step, upper, lower;
    int32_t expectValue, expectResult;
};

class StepLimited : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepLimited, moves_by_the_step_and_clamps)
{
    const StepCase& c = GetParam();
    int32_t v = c.value;
    EXPECT_EQ(heli_StepLimited(&v, c.target, c.step, c.upper, c.lower), c.expectResult);
    EXPECT_EQ(v, c.expectValue);
}

INSTANTIATE_TEST_SUITE_P(Table, StepLimited,
                         ::testing::Values(StepCase{0, 100, 10, 1000, -1000, 10, 0},
                                           StepCase{95, 100, 10, 1000, -1000, 100, 1},
                                           StepCase{0, -100, 30, 1000, -1000, -30, 0},
                                           StepCase{0, 500, 0x7FFFFF80, 200, -200, 200, -1},
                                           StepCase{0, -500, 0x7FFFFF80, 200, -200, -200, -1},
                                           StepCase{-2000000000, 2000000000, 0x7FFFFF80, 0x7FFFFFFF,
                                                    INT32_MIN, 147483520, 0}));

using Flight = Heli;

// Gravity with the engine off: 0x538 per update, kept at 240/256 each update.
TEST_F(Flight, engine_off_helicopter_sinks_by_the_gravity_step)
{
    dcb* h = spawn(0, 0, 50);
    board(h);
    state(h)->heliFlags &= ~HELI_ENGINE;
    const int32_t z0 = h->pos.pos.z;
    heli_FlightModel(h);
    // (-1336 x 240) >> 8 = floor(-1252.5)
    EXPECT_EQ(h->velocity.z, -1253);
    EXPECT_EQ(state(h)->displacement.z, -1253);
    EXPECT_EQ(h->pos.pos.z, z0); // the flight model only plans the motion
    heli_FlightModel(h);
    // (-1253 - 1336) x 240 >> 8 = floor(-2427.19)
    EXPECT_EQ(h->velocity.z, -2428);
}

// The update function runs once per game update and applies the whole motion
// in four quarter-steps (the tick pass does not run vehicles).
TEST_F(Flight, one_update_applies_the_motion_in_four_quarters)
{
    dcb* h = spawn(0, 0, 50);
    board(h);
    state(h)->heliFlags &= ~HELI_ENGINE;
    update(h);
    // four times (-1253 + 2) >> 2 = 4 x floor(-312.75)
    EXPECT_EQ(h->pos.pos.z, 50 * U - 1252);
    update(h);
    EXPECT_EQ(h->pos.pos.z, 50 * U - 1252 - 4 * 607); // (-2428 + 2) >> 2 = -607 (floor -606.5)
}

TEST_F(Flight, high_altitude_preset_targets_2048_and_steps_by_three_on_the_ground)
{
    dcb* h = spawn(0, 0, 2);
    board(h);
    heli_Controls.mode = 15;
    heli_FlightModel(h);
    EXPECT_EQ(state(h)->collectiveTarget, 4915200 / 2400);
    EXPECT_EQ(state(h)->collectiveTarget, 2048);
    EXPECT_EQ(state(h)->collective, 3);
}

TEST_F(Flight, belly_landing_costs_25_once_and_lands)
{
    dcb* h = spawn(0, 0, 2); // no model: a clearance of 2.0 over flat ground at 0
    board(h);
    HeliState* s = state(h);
    s->heliFlags &= ~(HELI_GEAR_DOWN | HELI_ENGINE);
    heli_FlightModel(h);
    EXPECT_EQ(h->hp, 640 - 25);
    EXPECT_TRUE(s->heliFlags & HELI_LANDED);
    heli_FlightModel(h);
    EXPECT_EQ(h->hp, 640 - 25);
}

TEST_F(Flight, hard_touchdown_costs_impact_over_1024_and_damages_the_gear)
{
    dcb* h = spawn(0, 0, 2);
    board(h);
    HeliState* s = state(h);
    s->heliFlags &= ~HELI_ENGINE;
    h->velocity = {0x8000, 0, 0};
    heli_FlightModel(h);
    // impact = 0x8000 + 11/32 x (1253 >> 2): 32875 >> 10 = 32
    EXPECT_EQ(h->hp, 640 - 32);
    EXPECT_TRUE(s->damageFlags & HELI_DMG_GEAR);
    const uint32_t gear = s->heliFlags & HELI_GEAR_DOWN;
    heli_Controls.command = 0x20;
    heli_FlightModel(h);
    EXPECT_EQ(s->heliFlags & HELI_GEAR_DOWN, gear);
}

TEST_F(Flight, failing_tail_rotor_yaws_only_in_the_air)
{
    dcb* h = spawn(0, 0, 50);
    board(h);
    HeliState* s = state(h);
    h->hp = (640 * 3) >> 6; // 30
    heli_FlightModel(h);
    EXPECT_TRUE(s->damageFlags & HELI_DMG_TAIL);
    // r = -60 + 0; r -= (r + 4) >> 3 -> -60 - (-7) = -53
    EXPECT_EQ(s->rudder, -53);
    s->rudder = 0;
    s->heliFlags |= HELI_LANDED;
    h->pos.pos.z = h->matrix.m[2][3] = 2 * U;
    heli_FlightModel(h);
    EXPECT_EQ(s->rudder, 0);
}

// 298261600 / 434 = 687238 per update: 434 updates leave 308 short.
TEST_F(Flight, rotor_spins_up_in_seven_seconds_and_down_in_sixteen)
{
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    for (int32_t i = 0; i < 434; ++i)
        heli_UpdateSystems(h);
    EXPECT_EQ(s->rotorSpeed, 434u * 687238u);
    heli_UpdateSystems(h);
    EXPECT_EQ(s->rotorSpeed, HELI_ROTOR_FULL);
    s->heliFlags &= ~HELI_ENGINE;
    // 298261600 / 992 = 300666, 928 left after 992 updates
    for (int32_t i = 0; i < 992; ++i)
        heli_UpdateSystems(h);
    EXPECT_EQ(s->rotorSpeed, 928u);
    heli_UpdateSystems(h);
    EXPECT_EQ(s->rotorSpeed, 0u);
}

TEST_F(Flight, gear_rises_in_three_stages_of_1598)
{
    dcb* h = spawn(0, 0, 50);
    HeliState* s = state(h);
    s->heliFlags &= ~HELI_GEAR_DOWN;
    heli_UpdateSystems(h);
    EXPECT_EQ(s->gearB, 65535 - 1598);
    EXPECT_EQ(s->gear, 65535);
    // ceil(65535 / 1598) = 42 updates a stage
    for (int32_t i = 1; i < 3 * 42; ++i)
        heli_UpdateSystems(h);
    EXPECT_EQ(s->gearB, 0);
    EXPECT_EQ(s->gear, 0);
    EXPECT_EQ(s->gearDoors, 0);
}

struct ConfigCase {
    const char* line;
    int32_t HeliFlightParams::*field;
    int32_t expect;
};

class ControlFile : public Heli, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ControlFile, key_converts_its_value)
{
    const ConfigCase& c = GetParam();
    DefTokens t{};
    def_Tokenize(&t, c.line);
    EXPECT_EQ(heli_ConfigKey(&t, 1), 0);
    EXPECT_EQ(heli_Params.*c.field, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlFile,
    ::testing::Values(ConfigCase{"TALV_LOW_ALT 25", &HeliFlightParams::lowAlt, 1638400},
                      ConfigCase{"talv_max_side 50", &HeliFlightParams::maxSide, 29265},
                      ConfigCase{"TALV_MAX_SIDE 50", &HeliFlightParams::minSide, -29265},
                      ConfigCase{"TALV_MAX_SIDE -1e300", &HeliFlightParams::minSide, INT32_MAX},
                      ConfigCase{"TALV_ALT_TIME 0", &HeliFlightParams::altTime, 1},
                      ConfigCase{"TALV_ALT_TIME 2", &HeliFlightParams::altTime, 124},
                      ConfigCase{"medlooppitchendp 150.9", &HeliFlightParams::medPitchEndP, 98250},
                      ConfigCase{"RotorSpinUpTime 0", &HeliFlightParams::spinUp, 1},
                      ConfigCase{"RotorSpinDnTime -3", &HeliFlightParams::spinDown, 1},
                      ConfigCase{"RotorSpinDnTime 9.7", &HeliFlightParams::spinDown, 9},
                      ConfigCase{"TALV_HIGH_ALT words", &HeliFlightParams::highAlt, 0},
                      ConfigCase{"NOT_A_KEY 5", &HeliFlightParams::lowAlt, 983040}));

TEST_F(Flight, zero_spin_up_time_from_the_file_spins_up_in_one_second)
{
    DefTokens t{};
    def_Tokenize(&t, "RotorSpinUpTime 0");
    heli_ConfigKey(&t, 1);
    dcb* h = spawn(0, 0, 2);
    // 298261600 / 62 = 4810670: 62 updates leave it 60 short
    for (int32_t i = 0; i < 62; ++i)
        heli_UpdateSystems(h);
    EXPECT_EQ(state(h)->rotorSpeed, 62u * 4810670u);
    heli_UpdateSystems(h);
    EXPECT_EQ(state(h)->rotorSpeed, HELI_ROTOR_FULL);
}

TEST_F(Flight, altitude_keys_combine_and_the_collective_lever_steps_by_128)
{
    dcb* h = spawn(0, 0, 2);
    board(h);
    EXPECT_EQ(heli_PilotInput(254, 0, 0, 0, 0), 1);
    EXPECT_EQ(heli_PilotInput(255, 0, 0, 0, 0), 1);
    EXPECT_EQ(heli_Controls.mode & 15, 15u);
    for (int32_t i = 0; i < 4; ++i)
        heli_PilotInput(271, 0, 0, 0, 0);
    EXPECT_EQ(heli_Controls.collectiveStep, -512);
    EXPECT_EQ(heli_Controls.collective, -512);
    for (int32_t i = 0; i < 20; ++i)
        heli_PilotInput(271, 0, 0, 0, 0);
    EXPECT_EQ(heli_Controls.collectiveStep, -1023);
    // Commands of a helicopter the player does not fly are not taken.
    obj_Player->used = nullptr;
    EXPECT_EQ(heli_PilotInput(254, 0, 0, 0, 0), 0);
}

// ---- a whole flight by recorded commands

struct Recorded {
    int32_t from, to; // updates, to exclusive
    int32_t id, a, b;
};

void play(const std::vector<Recorded>& script, int32_t now)
{
    for (const Recorded& r : script)
        if (now >= r.from && now < r.to)
            heli_PilotInput(r.id, r.a, r.b, 0, 0);
}

double unitsOf(int32_t v) { return v / 65536.0; }

TEST_F(Flight, takes_off_hovers_flies_a_circuit_and_lands)
{
    dcb* h = spawn(0, 0, 2);
    board(h);
    HeliState* s = state(h);
    const int32_t spinUp = 8 * 62, climb = spinUp + 6 * 62, hoverEnd = climb + 10 * 62 + 2;
    const int32_t circuitEnd = hoverEnd + 900, settle = circuitEnd + 8 * 62, end = settle + 30 * 62;
    std::vector<Recorded> script = {
        {spinUp, spinUp + 1, 255, 0, 0},          // medium altitude preset
        {hoverEnd, circuitEnd, 260, 0, 400},      // nose down: forward
        {hoverEnd, circuitEnd, 263, 0, 1020},     // rudder: the circuit's turn
        {settle, settle + 3, 272, 0, 0},          // collective lever down: descend
    };
    // Take off: the rotor spins up on the pad, the preset lifts it.
    int32_t n = 0;
    for (; n < climb; ++n) {
        play(script, n);
        update(h);
    }
    EXPECT_FALSE(s->heliFlags & HELI_LANDED);
    EXPECT_GT(unitsOf(h->pos.pos.z), 8.0);
    // Hover: ten seconds inside a box of 3.0 across and 2.0 high (slow creep from rounding only).
    const GameVector start = h->pos.pos;
    for (; n < hoverEnd; ++n) {
        play(script, n);
        update(h);
        ASSERT_LT(std::abs(unitsOf(h->pos.pos.x - start.x)), 1.5) << "update " << n;
        ASSERT_LT(std::abs(unitsOf(h->pos.pos.y - start.y)), 1.5) << "update " << n;
        ASSERT_LT(std::abs(unitsOf(h->pos.pos.z - start.z)), 1.0) << "update " << n;
    }
    // Circuit: forward under a steady turn, all the way round.
    double farthest = 0, turned = 0;
    BinAngle heading = h->pos.ang[0];
    for (; n < circuitEnd; ++n) {
        play(script, n);
        update(h);
        turned += static_cast<int32_t>(h->pos.ang[0] - heading) / 4294967296.0 * 360.0;
        heading = h->pos.ang[0];
        const double dx = unitsOf(h->pos.pos.x - start.x), dy = unitsOf(h->pos.pos.y - start.y);
        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
        ASSERT_GT(unitsOf(h->pos.pos.z), 4.0) << "update " << n;
    }
    EXPECT_GT(farthest, 10.0);
    EXPECT_GT(std::abs(turned), 360.0);
    // Land: settle, lower the collective and stop on the ground, soft enough to take no damage.
    for (; n < end && !(s->heliFlags & HELI_LANDED); ++n) {
        play(script, n);
        update(h);
    }
    ASSERT_TRUE(s->heliFlags & HELI_LANDED) << "still airborne after " << n << " updates";
    EXPECT_EQ(h->hp, 640);
    EXPECT_EQ(s->damageFlags, 0);
    EXPECT_NEAR(unitsOf(h->pos.pos.z), 2.0, 0.05);
}

} // namespace
