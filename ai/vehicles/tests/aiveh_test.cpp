// AI vehicles in a small world of our own items and profiles: set-up, events,
// movement rules, combat services and the states, driven through the object pass.
#include "ai/core/ai.h"
#include "ai/core/ai_combat.h"
#include "ai/vehicles/aiveh.h"
#include "foundation/math/fixmath.h"
#include "render/models/model.h"
#include "render/models/model_point.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/models.h"
#include "testsupport/mission.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkaiveh.h"
#include "world/objects/bms.h"
#include "world/objects/obj.h"
#include "world/rounds/round.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Positions, heights and speeds are 16.16 fixed point, so 65536 is one world unit. Speeds count
// per update: a speed of U / 2 covers half a unit each update.
constexpr int32_t U = 65536;

// The ids in these texts are 100000 higher than the ids the tests pass: the text "id 102101" is
// reached as 2101, "id 101000" as 1000 and "id 106005" as 6005. A new item must keep this offset
// or make() and find() will look for the wrong number.
std::vector<DkItem> vehicleItems()
{
    // The profile name may be given with or without its extension: GUNSHIP says "gunship.aip"
    // while JEEP says just "jeep", and the set-up test expects the latter to resolve to
    // "jeep.aip".
    return {
        {"DUMMY", {"id 100000"}},
        {"GUNSHIP",
         {"id 102100", "type vehicle", "hp 300", "attrib: Aidata", "default_aip gunship.aip", "ai_function CHel",
          "move_function CHel", "heatsig 500", "radarsig 500"}},
        {"JEEP",
         {"id 102101", "type vehicle", "hp 200", "attrib: Aidata", "default_aip jeep", "ai_function cveh",
          "move_function cveh", "heatsig 500", "radarsig 500"}},
        {"BOAT",
         {"id 102102", "type vehicle", "hp 100", "attrib: Aidata", "default_aip patrolboat", "ai_function cbot",
          "move_function cbot"}},
        {"TRAIN",
         {"id 102103", "type vehicle", "hp 900", "attrib: Aidata", "default_aip train", "ai_function ctrn",
          "move_function ctrn"}},
        {"PLAYERHELO", {"id 102104", "type vehicle", "hp 500", "ai_function tlvk", "heatsig 500", "radarsig 500"}},
        {"PLANE",
         {"id 102105", "type vehicle", "hp 150", "attrib: Aidata", "default_aip plane", "ai_function cpln",
          "move_function cpln"}},
        // Vehicles with models: a truck whose box reaches half a unit below its origin and
        // whose husk a quarter, the same model on a boat, and a gun carrier with two mounts.
        {"TRUCK",
         {"id 102106", "type vehicle", "graphic boxveh", "husk boxhusk", "hp 200", "attrib: Aidata",
          "default_aip jeep", "ai_function cveh", "move_function cveh"}},
        {"BOXBOAT",
         {"id 102107", "type vehicle", "graphic boxveh", "hp 100", "attrib: Aidata", "default_aip patrolboat",
          "ai_function cbot", "move_function cbot"}},
        {"CARRIER",
         {"id 102108", "type vehicle", "graphic carrier", "hp 300", "attrib: Aidata", "default_aip jeep",
          "ai_function cveh", "move_function cveh"}},
        {"LINKGUN", {"id 102109", "type object", "hp 50"}},
        {"WAYPOINT", {"id 106005", "type marker"}},
        {"PERSON", {"id 101000", "type person", "hp 100"}},
    };
}

std::vector<std::string> jeepProfile(const std::string& extra = "")
{
    std::vector<std::string> l = {"type GROUND",    "default_state GROUND_FOLLOWWP", "patrol_speed 40",
                                  "combat_speed 60", "turn_rate 90",                  "view_fov 120",
                                  "view_dist 150",   "priority_air 1",                "priority_ground 3"};
    if (!extra.empty())
        l.push_back(extra);
    return l;
}

// Fixture that gives a test a fresh world with the items above and five profiles on disk. Tests
// either call the movement and event functions directly, to measure one step in isolation, or run
// update() to let thinking, movement and messages act together.
class Vehicles : public worldtest::World {
protected:
    // The order matters: the item file has to exist before items_Load reads it, the class
    // functions are bound once the definitions are loaded, and the profiles are written before
    // ai_Init. A failed load is a fatal failure, after which GoogleTest does not run the test
    // body.
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        items_Free();
        dir.write("items.def", dkitems_Build(vehicleItems(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        world_Reset();
        profile("gunship.aip", dkaiveh_HeloProfile());
        profile("jeep.aip", jeepProfile());
        profile("patrolboat.aip", dkaiveh_BoatProfile());
        profile("train.aip", {"type GROUND", "subtype TRAIN", "default_state GROUND_FOLLOWWP", "patrol_speed 30",
                              "turn_rate 20", "priority_ground 0"});
        profile("plane.aip", {"type HELO", "subtype PLANE", "default_state HELO_FOLLOWWP", "patrol_speed 200",
                              "combat_speed 300", "turn_rate 30", "priority_air 0", "priority_ground 0"});
        ai_Init();
        // Water lies 1000 units down, far below the ground at about height 0, so it plays no part
        // unless a test sets a level of its own.
        sky_WaterLevel = -1000 * U;
        // The counter is a global that outlives a test. Phase checks depend on its value, so it
        // starts from 0 for every test in this fixture.
        game_StartSettings.updateNumber = 0;
    }
    void TearDown() override
    {
        // The water level and the AI state are globals as well, and they are put back before the
        // base world is torn down.
        sky_WaterLevel = 0;
        ai_Init();
        World::TearDown();
    }
    void profile(const char* name, const std::vector<std::string>& lines)
    {
        // The text is built with the seed that def_GetSeed returns at this moment, so a change of
        // that seed between writing and loading would matter.
        dir.write(name, dkdef_Build(dkdef_Lines(lines), def_GetSeed()));
    }
    // A vehicle made and set up as a mission start does.
    dcb* vehicle(int32_t id, int32_t x, int32_t y, int32_t z = 0, uint8_t team = 2)
    {
        dcb* v = make(id, x, y, z);
        if (!v)
            return nullptr;
        v->team = team;
        // The hit points are a flat 100, whatever the item's own "hp" says. Tests that care about
        // other values set them afterwards.
        v->hp = 100;
        bms_SetupDcb(v);
        // An item without a class function has no init to call, so the vehicle then gets the
        // general set-up and nothing more. The general set-up comes first, as in modelled()
        // further down.
        if (v->itemDef && v->itemDef->init)
            v->itemDef->init(v);
        return v;
    }
    // One update of the object pass with the mission counter.
    void update(int32_t n = 1)
    {
        for (int32_t i = 0; i < n; ++i) {
            // The counter goes up before the pass, so the first pass after SetUp runs with update
            // number 1, not 0.
            ++game_StartSettings.updateNumber;
            obj_UpdateAll(game_StartSettings.updateNumber);
        }
    }
    // A player far away, so that the pass runs.
    dcb* bystander(int32_t x = -5000, int32_t y = -5000)
    {
        dcb* p = make(1000, x, y, 0);
        obj_Player = p;
        return p;
    }
};

// The start delay is the vehicle's turn modulo 16: the sixteenth vehicle gets 15 and the
// seventeenth starts again at 0. This keeps a large group from thinking in the same update.
TEST_F(Vehicles, twenty_vehicles_get_think_delays_spread_over_sixteen_updates)
{
    std::vector<int32_t> delays;
    for (int32_t i = 0; i < 20; ++i) {
        dcb* v = vehicle(2101, 100 + 10 * i, 100);
        ASSERT_NE(v, nullptr);
        ASSERT_NE(v->aiBlock, nullptr);
        delays.push_back(v->thinkDelay);
    }
    const std::vector<int32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3};
    EXPECT_EQ(delays, expected);
}

TEST_F(Vehicles, set_up_takes_the_profile_speeds_rounds_and_enters_the_default_state)
{
    dcb* jeep = vehicle(2101, 100, 100);
    dcb* heli = vehicle(2100, 200, 100, 50);
    ASSERT_TRUE(jeep && jeep->aiBlock && heli && heli->aiBlock);
    EXPECT_STREQ(jeep->aiBlock->profile->name, "jeep.aip");
    EXPECT_EQ(jeep->aiBlock->state, AI_GROUND_FOLLOWWP);
    EXPECT_EQ(jeep->aiBlock->patrolSpeed, 11650); // 40 km/h: 40000 m / 225000 updates x 65536
    EXPECT_EQ(jeep->aiBlock->thinkInterval, 16);
    EXPECT_EQ(heli->aiBlock->state, AI_HELO_FOLLOWWP);
    // The helicopter's phase is a whole number of units from 0 to 19, hence no remainder after
    // division by U and a bound of 20 * U.
    EXPECT_EQ(heli->aiBlock->phase % U, 0);
    EXPECT_LT(heli->aiBlock->phase, 20 * U);
}

// An event compares the requested alert with the level already held. Only a rise, here from the
// profile's level to 2, forces the evasion state.
TEST_F(Vehicles, a_raised_alert_forces_one_evasion_and_then_stays_at_red)
{
    dcb* jeep = vehicle(2101, 100, 100);
    ASSERT_TRUE(jeep && jeep->aiBlock);
    AiBlock* b = jeep->aiBlock;
    aiveh_EventGround(jeep, 0, 0);
    EXPECT_EQ(b->state, AI_GROUND_FOLLOWWP) << "a profile's own alert level forces nothing";
    b->alertRequest = 2;
    aiveh_EventGround(jeep, 0, 0);
    EXPECT_EQ(b->alertLevel, 2);
    EXPECT_EQ(b->state, AI_GROUND_EVADE);
    // Both fields are set by hand so that no state change is left pending. The alert level stays
    // at 2, and that is what the next event must notice to leave the route state alone.
    b->nextState = b->state = AI_GROUND_FOLLOWWP;
    aiveh_EventGround(jeep, 0, 0);
    EXPECT_EQ(b->state, AI_GROUND_FOLLOWWP) << "no second forced evasion";
}

TEST_F(Vehicles, a_hit_queues_a_message_naming_the_shooter)
{
    dcb* jeep = vehicle(2101, 100, 100);
    dcb* shooter = make(1000, 10, 10, 0);
    ASSERT_TRUE(jeep && shooter);
    const int32_t before = ai_MessageCount();
    // The last hit is one shared record, from which the event reads the shooter. It is cleared
    // again before the messages are processed, so the check on lastAttacker also shows that the
    // queued message carries the shooter itself and does not look the record up later.
    round_GetLastHit()->shooter = shooter;
    aiveh_EventGround(jeep, 1, 0);
    round_GetLastHit()->shooter = nullptr;
    ASSERT_EQ(ai_MessageCount(), before + 1);
    ai_ProcessMessages();
    EXPECT_EQ(jeep->aiBlock->lastAttacker, shooter);
}

// Two vehicles made one after the other take neighbouring pool slots, so their phases differ by
// one and periodic work falls on different updates.
TEST_F(Vehicles, the_phase_of_a_vehicle_is_its_pool_index)
{
    dcb* a = vehicle(2101, 100, 100);
    dcb* b = vehicle(2101, 120, 100);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(aiveh_Phase(b), aiveh_Phase(a) + 1);
    EXPECT_EQ(aiveh_Phase(a), static_cast<uint32_t>(dcb_Index(a)));
    int32_t due = 0;
    // Eight updates in a row hold two full periods of 4, so the work is due twice whatever the
    // slot. With phase 5, for example, it is due at updates 3 and 7, where the sum is 8 and 12.
    for (uint32_t n = 0; n < 8; ++n) {
        game_StartSettings.updateNumber = n;
        due += aiveh_PhaseDue(a, 4, 0);
    }
    EXPECT_EQ(due, 2);
}

// The movement function is called directly, so no think can change the demanded speed in between.
// The demand equals the present heading, which leaves out any turning.
TEST_F(Vehicles, a_ground_vehicle_accelerates_by_at_most_128_an_update)
{
    dcb* jeep = vehicle(2101, 100, 100);
    ASSERT_TRUE(jeep && jeep->aiBlock);
    AiBlock* b = jeep->aiBlock;
    b->veh.goalSpeed = 0x10000;
    b->veh.goalHeading = jeep->pos.ang[0];
    aiveh_MoveGround(jeep);
    EXPECT_EQ(b->veh.groundSpeed, 0x80);
    // At 128 an update the speed could reach 65536 in 512 updates, so 3000 leave ample room for a
    // slower approach near the end. The check inside the loop forbids any overshoot on the way.
    for (int32_t i = 0; i < 3000; ++i) {
        ++game_StartSettings.updateNumber;
        aiveh_MoveGround(jeep);
        ASSERT_LE(b->veh.groundSpeed, 0x10000);
    }
    EXPECT_GT(b->veh.groundSpeed, 0x10000 - 0x800) << "close to the demand";
}

TEST_F(Vehicles, a_hard_fall_onto_the_ground_kills_the_vehicle)
{
    dcb* jeep = vehicle(2101, 100, 100, 0);
    ASSERT_TRUE(jeep && jeep->aiBlock);
    // The ground probes of an update of its phase find it just under the ground, falling fast.
    while (!aiveh_PhaseDue(jeep, 4, 0))
        ++game_StartSettings.updateNumber;
    jeep->pos.pos.z = -1000;
    // This is 20480 / 65536, about 0.31 units an update downwards. The next test lands at 0x1000,
    // about 0.06, and survives, so the deadly limit lies between the two.
    jeep->velocity.z = -0x5000;
    const int32_t before = ai_MessageCount();
    aiveh_MoveGround(jeep);
    // The fall does not change the state itself: it queues one message, and the vehicle is dead
    // only after the messages have been processed.
    EXPECT_EQ(ai_MessageCount(), before + 1);
    ai_ProcessMessages();
    EXPECT_EQ(jeep->aiBlock->state, AI_GROUND_DEAD);
}

TEST_F(Vehicles, a_slow_landing_does_not_kill)
{
    dcb* jeep = vehicle(2101, 100, 100, 0);
    ASSERT_TRUE(jeep && jeep->aiBlock);
    // The start height is 0.05 units, less than one update's fall at the speed below, so contact
    // comes at once.
    jeep->pos.pos.z = 3277;
    jeep->velocity.z = -0x1000;
    const int32_t before = ai_MessageCount();
    // Eight updates include two probe updates for any phase, so the landing cannot slip between
    // probes.
    for (int32_t i = 0; i < 8; ++i) {
        ++game_StartSettings.updateNumber;
        aiveh_MoveGround(jeep);
    }
    EXPECT_EQ(ai_MessageCount(), before);
}

// The bobbing depends on the sum of x and y, here 500 for both boats, and not on the pool slot,
// which differs between them.
TEST_F(Vehicles, two_boats_at_the_same_x_plus_y_bob_in_step)
{
    sky_WaterLevel = 10 * U;
    dcb* a = vehicle(2102, 300, 200);
    dcb* b = vehicle(2102, 200, 300);
    ASSERT_TRUE(a && a->aiBlock && b && b->aiBlock);
    a->aiBlock->state = b->aiBlock->state = AI_GROUND_FOLLOWWP;
    for (int32_t i = 0; i < 40; ++i) {
        ++game_StartSettings.updateNumber;
        aiveh_MoveBoat(a);
        aiveh_MoveBoat(b);
        ASSERT_EQ(a->pos.pos.z, b->pos.pos.z) << "update " << i;
        // The rest height is 1024 below the water level. With a tolerance of 1224 the boat may
        // range from 2248 below the level to 200 above it.
        ASSERT_LE(std::abs(a->pos.pos.z - (10 * U - 1024)), 1224);
    }
}

TEST_F(Vehicles, a_parked_helicopter_spins_down_and_stays_on_the_ground)
{
    dcb* heli = vehicle(2100, 100, 100, 0);
    ASSERT_TRUE(heli && heli->aiBlock);
    AiBlock* b = heli->aiBlock;
    b->state = AI_HELO_PRETTY;
    b->veh.rotorSpeed = 0xCCCCCC0;
    b->veh.spinRate = 186413;
    EXPECT_EQ(aiveh_SpinRotor(heli, b, AI_HELO_PRETTY, 0), 0);
    // Spinning down takes a quarter of the spin rate per call: 186413 / 4 is 46603 after rounding
    // down.
    EXPECT_EQ(b->veh.rotorSpeed, 0xCCCCCC0u - 46603u);
    b->state = AI_HELO_FOLLOWWP;
    int32_t updates = 0;
    // The loop counts calls that return 0, meaning the rotor is not yet at full speed. The missing
    // 46603 is less than one step of 186413, so the first call already succeeds, the speed is
    // capped at its full value and the count stays 0.
    while (aiveh_SpinRotor(heli, b, AI_HELO_PRETTY, 0) == 0 && updates < 100)
        ++updates;
    EXPECT_EQ(b->veh.rotorSpeed, 0xCCCCCC0u);
    EXPECT_EQ(updates, 0) << "one spin-up step reaches full speed again";
}

// The roll runs from 0 to 99 in three bands, and the rows test both ends of each one, where an
// error of one would show.
TEST_F(Vehicles, spin_up_rates_by_roll)
{
    struct Row {
        int32_t roll;
        uint32_t rate;
    };
    for (const Row& r : {Row{0, 186413}, Row{33, 186413}, Row{34, 163110}, Row{66, 163110}, Row{67, 139809},
                         Row{99, 139809}})
        EXPECT_EQ(aiveh_SpinRate(r.roll), r.rate) << r.roll;
}

TEST_F(Vehicles, a_helicopter_wreck_falling_into_water_splashes_once_and_sinks)
{
    sky_WaterLevel = 0;
    dcb* heli = vehicle(2100, 100, 100, 20);
    ASSERT_TRUE(heli);
    heli->velocity = {0, 0, 0};
    aiveh_DestroyHeli(heli, 1, 0);
    // Destruction swaps the object's update function for the falling one. The loop below then
    // calls that function directly, without an object pass.
    ASSERT_EQ(heli->update, aiveh_FallWreck);
    int32_t crossings = 0;
    int32_t lastVz = 0;
    for (int32_t i = 0; i < 2000 && heli->pos.pos.z > -50 * U; ++i) {
        const Fixed16 before = heli->pos.pos.z;
        aiveh_FallWreck(heli);
        // A crossing is a step that starts above the water and ends at or below it. A count of one
        // means the wreck never rises out of the water and falls in again.
        if (before > 0 && heli->pos.pos.z <= 0)
            ++crossings;
        lastVz = heli->velocity.z;
    }
    EXPECT_EQ(crossings, 1);
    // Under water the speed settles at 0x800, which is 1/32 of a unit per update, so 50 units of
    // sinking take 1600 updates and fit within the loop's limit.
    EXPECT_EQ(lastVz, -0x800);
    EXPECT_NE(heli->flags & DCB_HUSK, 0u);
}

// The think function is called straight from the state table, so it can only ask for a change
// through nextState. The state itself changes when ai_ApplyStateChange runs.
TEST_F(Vehicles, ground_evasion_ends_on_the_second_think_after_the_turn)
{
    dcb* jeep = vehicle(2101, 100, 100);
    ASSERT_TRUE(jeep && jeep->aiBlock);
    AiBlock* b = jeep->aiBlock;
    b->nextState = AI_GROUND_EVADE;
    ai_ApplyStateChange(b);
    ASSERT_EQ(b->state, AI_GROUND_EVADE);
    // Angles use the full unsigned 32-bit range for one turn, so this is half a turn less one
    // step, and the sum may wrap.
    EXPECT_EQ(b->veh.goalHeading, jeep->pos.ang[0] + 0x7fffffffu);
    jeep->pos.ang[0] = b->veh.goalHeading; // the turn is done
    // The first think that finds the heading reached still asks for no change. The request for
    // combat comes with the second one.
    ai_StateTable[AI_GROUND_EVADE].think(jeep);
    EXPECT_EQ(b->nextState, AI_GROUND_EVADE);
    ai_StateTable[AI_GROUND_EVADE].think(jeep);
    EXPECT_EQ(b->nextState, AI_GROUND_COMBAT);
}

TEST_F(Vehicles, a_landing_helicopter_settles_and_parks)
{
    dcb* heli = vehicle(2100, 100, 100, 0);
    ASSERT_TRUE(heli && heli->aiBlock);
    AiBlock* b = heli->aiBlock;
    b->nextState = AI_HELO_LAND;
    ai_ApplyStateChange(b);
    EXPECT_EQ(b->thinkInterval, 8);
    heli->pos.pos.z = 321126; // 4.9 units above
    ai_StateTable[AI_HELO_LAND].think(heli);
    // 2114 is 2 * U / 62 rounded down, about 0.03 units an update.
    EXPECT_EQ(b->veh.climbRate, 2114);
    heli->pos.pos.z = 0;
    ai_StateTable[AI_HELO_LAND].think(heli);
    EXPECT_EQ(b->nextState, AI_HELO_PRETTY);
}

TEST_F(Vehicles, a_destroyed_vehicle_rolling_dies_once_it_has_stopped)
{
    bystander();
    dcb* jeep = vehicle(2101, 100, 100);
    ASSERT_TRUE(jeep && jeep->aiBlock);
    AiBlock* b = jeep->aiBlock;
    jeep->hp = 0;
    // The velocity and the vehicle's own ground speed have to agree at the start, both 131072 / 62
    // = 2114, so that the wreck really is rolling when the dying state begins.
    jeep->velocity = {2 * U / 62, 0, 0};
    b->veh.groundSpeed = 2 * U / 62;
    b->nextState = AI_GROUND_DYING;
    ai_ApplyStateChange(b);
    ASSERT_EQ(b->state, AI_GROUND_DYING);
    // Movement and thinking both run in the object pass here, because the state ends only when
    // friction has slowed the wreck and a think has noticed it.
    for (int32_t i = 0; i < 3000 && b->state != AI_GROUND_DEAD; ++i)
        update();
    EXPECT_EQ(b->state, AI_GROUND_DEAD);
    // The limit 1057 is U / 62, half the starting speed. Death must not come while the wreck still
    // rolls faster than that.
    EXPECT_LT(math_ApproxLength(std::abs(jeep->velocity.x), std::abs(jeep->velocity.y), 0), 1057);
}

// ---- combat services

TEST(AiTargetScore, distance_cone_and_crowding_factors)
{
    struct Row {
        int32_t d, r, cone, t, favoured, score;
    };
    // At distance 10 the base score is 6553600 / 10 = 655360. It is scaled by 1 - r / cone and
    // then by the crowding factor: 655360 x 0.75 = 491520 for two targeters. One targeter lowers
    // the score more than two do, so the factor does not simply fall with the count.
    const Row rows[] = {
        {0, 0, 64, 0, 0, 6553600},   // at distance 0 the full factor
        {10, 0, 64, 0, 0, 655360},   // on the cone's axis
        {10, 32, 64, 0, 0, 327680},  // half way to the edge: half
        {10, 0, 64, 1, 0, 327680},   // one targeter: 0.5
        {10, 0, 64, 2, 0, 491520},   // two: 0.75
        {10, 0, 64, 16, 0, 0},       // sixteen: none
        {10, 0, 64, 0, 1, 3932160},  // flag 0x4000: six times
        {10, 64, 64, 0, 0, 0},       // outside the cone
    };
    for (const Row& r : rows)
        EXPECT_EQ(ai_TargetScore(r.d, r.r, r.cone, r.t, r.favoured), r.score) << r.d << " " << r.r << " " << r.t;
}

// With rounds left the mount is the remainder, so 5 rounds on 3 mounts give 2. With none left the
// index comes from the caller's cycle counter, which is why that is passed by pointer and steps
// down through 2, 1, 0.
TEST(AiHardpointIndex, rounds_pick_by_remainder_and_the_empty_cycle_never_goes_negative)
{
    int32_t cycle = 0;
    EXPECT_EQ(ai_HardpointIndex(&cycle, 5, 3), 2);
    EXPECT_EQ(ai_HardpointIndex(&cycle, 3, 3), 0);
    std::vector<int32_t> picks;
    for (int32_t i = 0; i < 5; ++i)
        picks.push_back(ai_HardpointIndex(&cycle, 0, 3));
    EXPECT_EQ(picks, (std::vector<int32_t>{2, 1, 0, 2, 1}));
    // Just above the lowest int32 value, a plain countdown would overflow at the second call, and
    // a remainder of a negative number is negative in C++. The result must still be a valid index
    // for 4 mounts.
    cycle = INT32_MIN + 1;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t k = ai_HardpointIndex(&cycle, -7, 4);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 4);
    }
}

// Setting a target has to release the old one as well: when a moves from x to y, x drops from 2 to
// 1 and y rises to 1.
TEST_F(Vehicles, targeted_by_counts_follow_every_change_and_never_go_below_zero)
{
    dcb* a = vehicle(2101, 100, 100);
    dcb* b = vehicle(2101, 110, 100);
    dcb* x = make(1000, 150, 100, 0);
    dcb* y = make(1000, 160, 100, 0);
    ASSERT_TRUE(a && b && x && y);
    ai_SetTargetNotify(a, x);
    ai_SetTargetNotify(b, x);
    EXPECT_EQ(ai_TargetedBy(x), 2);
    ai_SetTargetNotify(a, y);
    EXPECT_EQ(ai_TargetedBy(x), 1);
    EXPECT_EQ(ai_TargetedBy(y), 1);
    EXPECT_EQ(a->aidata->target, y);
    ai_DropTargetedBy(x);
    // The second drop finds the count at 0 and must leave it there. Vehicle b still points at x,
    // so clearing its target afterwards asks for one more decrease, which must not go below zero
    // either.
    ai_DropTargetedBy(x);
    EXPECT_EQ(ai_TargetedBy(x), 0);
    ai_SetTargetNotify(b, nullptr);
    EXPECT_EQ(ai_TargetedBy(x), 0);
}

TEST_F(Vehicles, allies_within_100_units_are_alerted)
{
    dcb* caller = vehicle(2101, 100, 100);
    // The distances to the caller are 99 and 102 units, one on either side of the limit. The enemy
    // is only 20 away and is left out by its team alone.
    dcb* near = vehicle(2101, 199, 100);
    dcb* far = vehicle(2101, 202, 100);
    dcb* enemy = vehicle(2101, 120, 100, 0, 1);
    ASSERT_TRUE(caller && near && far && enemy);
    ai_AlertAllies(caller, 100 * U);
    EXPECT_EQ(near->aiBlock->alertRequest, 2);
    EXPECT_EQ(near->aidata->alert, 2);
    EXPECT_EQ(far->aiBlock->alertRequest, 0);
    EXPECT_EQ(enemy->aiBlock->alertRequest, 0);
}

TEST_F(Vehicles, waypoints_by_route_kind)
{
    dcb* jeep = vehicle(2101, 100, 100);
    ASSERT_TRUE(jeep && jeep->aiBlock);
    AiBlock* b = jeep->aiBlock;
    // No route at all gives -1, while kinds 2 and 3 give 0, and none of them sets a waypoint. A
    // caller therefore can't take a result of 0 as proof that there is a waypoint.
    for (int32_t kind : {0, 2, 3}) {
        b->followPath = kind;
        b->path = 1;
        EXPECT_EQ(ai_GetWaypoint(b, jeep), kind == 0 ? -1 : 0) << kind;
        EXPECT_EQ(b->veh.waypoint, nullptr) << kind;
    }
    // For a route along a path, both path number 0 and a path without points count as having no
    // waypoint.
    b->followPath = 1;
    b->path = 0;
    EXPECT_EQ(ai_GetWaypoint(b, jeep), -1);
    b->path = 5; // no points
    EXPECT_EQ(ai_GetWaypoint(b, jeep), -1);
}

// ---- scenes of a mission: routes, patrols and combat

class Scene : public Vehicles {
protected:
    // Coordinates come in whole units and are turned into fixed point here. Team and path keep
    // their defaults, so callers set them on the returned object before loading.
    DkBmsObject placed(int32_t id, uint32_t missionId, int32_t x, int32_t y, int32_t z = 0)
    {
        DkBmsObject o;
        o.itemId = id;
        o.missionId = missionId;
        o.x = x * U;
        o.y = y * U;
        o.z = z * U;
        return o;
    }
    // A mission of the vehicles given and one path of waypoints (radius 6).
    void load(std::vector<DkBmsObject> items, const std::vector<std::pair<int32_t, int32_t>>& points,
              uint32_t pathFlags = 0)
    {
        DkBmsMission m;
        m.name = "Vehicles";
        for (size_t i = 0; i < points.size(); ++i) {
            DkBmsObject w = placed(6005, 100 + static_cast<uint32_t>(i), points[i].first, points[i].second);
            w.radius = 6;
            m.markers.push_back(w);
        }
        m.items = std::move(items);
        // Path 0 means no path, so the points go into path 1 and the vehicles ask for that number.
        m.paths.resize(2);
        m.paths[1].flags = pathFlags;
        // A path names its markers by their position in the marker list, not by the mission ids
        // 100, 101 and so on given above.
        for (size_t i = 0; i < points.size(); ++i)
            m.paths[1].markers.push_back(static_cast<uint32_t>(i));
        // In a helper like this a fatal failure leaves only load(), and the test goes on. The
        // tests therefore check the pointer from find() before using it.
        ASSERT_EQ(loadMission(m), 1);
        ai_Init();
        // Hit points as the mission start's item binding gives them.
        for (int32_t pool = 0; pool < 3; ++pool)
            for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
                if (dcb* o = &dcb_Pools.pool[pool][i]; o->item && o->itemDef)
                    o->hp = o->itemDef->hp;
        bms_SetupAllDcbs();
    }
    // This looks through pool 1, where the vehicles are, and returns the first one with that item,
    // so a scene needs different items for vehicles it wants to tell apart.
    dcb* find(int32_t id)
    {
        const int32_t item = items_FindById(id);
        for (int32_t i = 0; i < dcb_Pools.count[1]; ++i)
            if (dcb_Pools.pool[1][i].item == static_cast<uint32_t>(item))
                return &dcb_Pools.pool[1][i];
        return nullptr;
    }
    // The result is an approximate length in fixed point across the ground, with height left out.
    // Compare it with values multiplied by U.
    static Fixed16 distanceTo(const dcb* o, int32_t x, int32_t y)
    {
        return math_ApproxLength(std::abs(o->pos.pos.x - x * U), std::abs(o->pos.pos.y - y * U), 0);
    }
};

TEST_F(Scene, a_jeep_follows_its_route_round_and_round)
{
    DkBmsObject jeep = placed(2101, 1, 100, 100);
    jeep.team = 2;
    jeep.path = 1;
    load({jeep}, {{140, 100}, {140, 140}});
    bystander();
    dcb* j = find(2101);
    ASSERT_TRUE(j && j->aiBlock);
    ASSERT_EQ(j->aiBlock->followPath, 1);
    bool reachedSecond = false;
    int32_t laps = 0;
    for (int32_t i = 0; i < 20000 && laps < 1; ++i) {
        update();
        // The route starts at point 0, so returning there counts as a lap only after point 1 has
        // been the goal. At the patrol speed of 11650, a leg of 40 units takes about 225 updates.
        if (j->aiBlock->pathPoint == 1)
            reachedSecond = true;
        if (reachedSecond && j->aiBlock->pathPoint == 0)
            ++laps;
    }
    EXPECT_TRUE(reachedSecond);
    EXPECT_EQ(laps, 1) << "back to point 0 after the last";
    EXPECT_EQ(j->aiBlock->state, AI_GROUND_FOLLOWWP);
}

TEST_F(Scene, a_jeep_stops_its_route_to_fight_a_target_it_sees)
{
    DkBmsObject jeep = placed(2101, 1, 100, 100);
    jeep.team = 2;
    jeep.path = 1;
    DkBmsObject enemy = placed(2104, 2, 160, 100);
    enemy.team = 1;
    load({jeep, enemy}, {{140, 100}, {140, 140}});
    bystander();
    dcb* j = find(2101);
    dcb* e = find(2104);
    ASSERT_TRUE(j && j->aiBlock && e);
    e->hp = 100;
    // The loop stops at the first update in combat, so the target and its count are read before a
    // longer fight can change them.
    for (int32_t i = 0; i < 2000 && j->aiBlock->state != AI_GROUND_COMBAT; ++i)
        update();
    EXPECT_EQ(j->aiBlock->state, AI_GROUND_COMBAT);
    EXPECT_EQ(j->aiBlock->target, e);
    EXPECT_EQ(ai_TargetedBy(e), 1);
}

TEST_F(Scene, a_train_follows_its_track_to_the_end)
{
    DkBmsObject train = placed(2103, 1, 100, 100);
    train.team = 2;
    train.path = 1;
    load({train}, {{130, 100}, {160, 100}, {190, 100}}, 1);
    bystander();
    dcb* t = find(2103);
    ASSERT_TRUE(t && t->aiBlock);
    for (int32_t i = 0; i < 20000 && t->aiBlock->followPath == 1; ++i)
        update();
    EXPECT_EQ(t->aiBlock->followPath, 0) << "a stop-at-end path ends the route";
    // A waypoint counts as reached from within its radius of 6, so the train may stop short of the
    // last point. The limit of 8 allows for that and for a little movement.
    EXPECT_LT(distanceTo(t, 190, 100), 8 * U);
}

TEST_F(Scene, a_helicopter_patrols_its_waypoints_and_engages_the_players_helicopter)
{
    DkBmsObject gunship = placed(2100, 1, 100, 100);
    gunship.team = 2;
    gunship.path = 1;
    load({gunship}, {{200, 100}, {200, 200}});
    bystander();
    dcb* h = find(2100);
    ASSERT_TRUE(h && h->aiBlock);
    bool flew = false;
    for (int32_t i = 0; i < 8000 && h->aiBlock->pathPoint == 0; ++i) {
        update();
        flew = flew || h->pos.pos.z > 10 * U;
    }
    EXPECT_TRUE(flew);
    EXPECT_EQ(h->aiBlock->pathPoint, 1) << "the first waypoint reached";
    EXPECT_EQ(h->aiBlock->state, AI_HELO_FOLLOWWP);
    dcb* player = make(2104, 0, 0, 0);
    ASSERT_NE(player, nullptr);
    // The position is copied from the helicopter first and then shifted, so the player is 60 units
    // away along x at the same height, wherever the patrol has got to.
    player->pos.pos = h->pos.pos;
    player->pos.pos.x += 60 * U;
    player->team = 1;
    player->hp = 500;
    bms_SetupDcb(player);
    // This replaces the distant bystander as the player, so from here on the pass runs around the
    // new helicopter.
    obj_Player = player;
    for (int32_t i = 0; i < 400 && h->aiBlock->state != AI_HELO_COMBAT; ++i)
        update();
    EXPECT_EQ(h->aiBlock->state, AI_HELO_COMBAT);
    EXPECT_EQ(h->aiBlock->target, player);
}

// ---- planes

TEST_F(Vehicles, a_plane_below_its_altitude_climbs_and_noses_up)
{
    bystander();
    dcb* p = vehicle(2105, 100, 100, 50);
    ASSERT_TRUE(p && p->aiBlock);
    AiVehicle& s = p->aiBlock->veh;
    p->velocity = {};
    // With pitch starting at 0, the values below can be followed exactly: (-1638400 + 16) >> 5
    // rounds down to -51200, and subtracting that brings the nose 51200 back towards level.
    p->pos.ang[1] = p->pos.ang[2] = 0;
    s.goalZ = 150 * U;
    s.goalSpeed = 0;
    // Ten units an update is far above the 48000 expected, so the limit has no effect in the first
    // step. It is lowered later to show the clamp.
    s.climbRate = 10 * U;
    s.goalHeading = p->pos.ang[0];
    aiveh_MovePlane(p);
    // vz: (100.0 + 64) >> 7 = 51200, then x 240/256 = 48000
    EXPECT_EQ(p->velocity.z, 48000);
    // The position moves by the speed worked out in this same call, not by that of the update
    // before.
    EXPECT_EQ(p->pos.pos.z, 50 * U + 48000);
    // pitch: -32 x 51200 = -1638400, then less (pitch + 16) >> 5
    EXPECT_EQ(static_cast<int32_t>(p->pos.ang[1]), -1638400 + 51200);
    EXPECT_EQ(p->pos.ang[2], 0u) << "no roll without speed";
    // The climb limit holds the vertical speed.
    s.climbRate = 1000;
    aiveh_MovePlane(p);
    EXPECT_EQ(p->velocity.z, 1000);
}

TEST_F(Vehicles, two_airborne_planes_push_apart_by_a_sixteenth_of_the_gap_on_odd_updates)
{
    bystander();
    dcb* a = vehicle(2105, 100, 100, 80);
    dcb* b = vehicle(2105, 110, 100, 80);
    ASSERT_TRUE(a && a->aiBlock && b && b->aiBlock);
    // Both planes hold their height and heading and want no speed, so any sideways velocity
    // afterwards comes from the push alone.
    for (dcb* p : {a, b}) {
        AiVehicle& s = p->aiBlock->veh;
        p->flags |= 0x2000; // airborne
        p->velocity = {};
        s.goalZ = p->pos.pos.z;
        s.goalSpeed = 0;
        s.climbRate = 10 * U;
        s.goalHeading = p->pos.ang[0];
    }
    // Due when (update + the plane's own value + 1) is even.
    game_StartSettings.updateNumber = aiveh_Phase(a) % 2 == 0 ? 1 : 2;
    ASSERT_EQ(aiveh_PhaseDue(a, 2, 1), 1);
    aiveh_MovePlane(a);
    // 10.0 apart: (17.0 - 10.0) >> 4 = 28672 away from b, along -x
    EXPECT_EQ(a->velocity.x, -28672);
    EXPECT_EQ(a->velocity.y, 0);
    ++game_StartSettings.updateNumber;
    // The push from the first call is cleared, otherwise its remainder could be mistaken for a new
    // one.
    a->velocity = {};
    aiveh_MovePlane(a);
    EXPECT_EQ(a->velocity.x, 0) << "even updates push nothing";
}

// ---- model heights and linked guns

class ModelVehicles : public Vehicles {
protected:
    // The model files must exist before the item types are enabled, because modelled() then takes
    // the model pointers from the item definitions. The bottoms of -32768 and -16384 are the
    // depths the height test expects back.
    void SetUp() override
    {
        Vehicles::SetUp();
        model_Init(0);
        write("boxveh.3di", boxed(-U / 2, {}));
        write("boxhusk.3di", boxed(-U / 4, {}));
        // Two mounts on either side and one point that is no mount.
        write("carrier.3di", boxed(0, {point("agun_l", 0, 3, 1), point("light", 0, 0, 2), point("AGUN_R", 0, -3, 1)}));
        items_ResetPerMission();
        for (int32_t id : {2106, 2107, 2108})
            dcb_EnableItemType(items_FindById(id));
    }
    void TearDown() override
    {
        // The items are reset while the model system still runs, and the base fixture goes last,
        // in the reverse order of SetUp.
        items_ResetPerMission();
        model_Shutdown();
        Vehicles::TearDown();
    }
    static Dk3diPoint point(const char* name, int32_t x, int32_t y, int32_t z)
    {
        Dk3diPoint p;
        p.name = name;
        p.pos[0] = x * U;
        p.pos[1] = y * U;
        p.pos[2] = z * U;
        return p;
    }
    // The box is given as low and high for x, y and z in turn, so bottom is the lowest z. The rest
    // comes from the test triangle.
    static Dk3diModel boxed(int32_t bottom, std::vector<Dk3diPoint> points)
    {
        Dk3diModel m = testmodel_Triangle();
        const int32_t box[6] = {-2 * U, 2 * U, -U, U, bottom, 2 * U};
        std::memcpy(m.collision.box, box, sizeof box);
        // The node says it has one volume, so exactly one volume has to follow. Change the two
        // together.
        m.collision.nodes.resize(1);
        m.collision.nodes[0].volumes = 1;
        m.collision.volumes.resize(1);
        m.points = std::move(points);
        return m;
    }
    void write(const char* name, const Dk3diModel& m) { dir.write(name, dk3di_Build(m)); }
    // A vehicle with its item's models, as the mission start gives them, then set up.
    dcb* modelled(int32_t id, int32_t x, int32_t y)
    {
        dcb* v = make(id, x, y, 0);
        if (!v || !v->itemDef)
            return nullptr;
        // The models go in before the set-up calls, because the height offsets are worked out from
        // them there. Unlike vehicle(), this helper needs an item that has an init function.
        v->model = v->itemDef->model;
        v->huskModel = v->itemDef->huskModel;
        v->thirdModel = v->itemDef->thirdModel;
        v->team = 2;
        v->hp = 100;
        bms_SetupDcb(v);
        v->itemDef->init(v);
        return v;
    }
};

TEST_F(ModelVehicles, ground_heights_carry_the_models_depth_below_the_origin_except_on_boats)
{
    bystander();
    dcb* truck = modelled(2106, 100, 100);
    // The boat has the same model and place as the truck, so a difference in height comes only
    // from the boat's class.
    dcb* boat = modelled(2107, 100, 100);
    ASSERT_TRUE(truck && truck->aiBlock && boat && boat->aiBlock);
    // Entry 0 belongs to the intact model and entry 1 to the husk, so a destroyed truck rests a
    // quarter of a unit higher or lower by its own box.
    EXPECT_EQ(truck->aiBlock->heightOffset[0], U / 2);
    EXPECT_EQ(truck->aiBlock->heightOffset[1], U / 4);
    EXPECT_EQ(boat->aiBlock->heightOffset[0], 0);
    EXPECT_EQ(boat->aiBlock->heightOffset[1], 0);
    // Both stand on the same ground: the truck's height lies half a unit above the boat's.
    EXPECT_EQ(int64_t(ai_GroundHeight(truck, 0)) - ai_GroundHeight(boat, 0), U / 2);
}

TEST_F(ModelVehicles, three_linked_guns_on_two_mounts_take_the_nearest_and_the_third_stays)
{
    bystander();
    dcb* v = modelled(2108, 100, 100);
    ASSERT_TRUE(v && v->aiBlock && v->model);
    // The mounts' places in the world, from the model's own point placement.
    GameVector mount[2];
    int32_t index[2] = {};
    int32_t found = 0;
    // Model points count from 1, which leaves 0 free to mean no mount in linkMount. If the model
    // had fewer than two mounts, the null check would end the search.
    for (int32_t i = 1; found < 2; ++i) {
        const ModelPoint* p = model_PointAt(v->model, i);
        ASSERT_NE(p, nullptr);
        // The names "agun_l" and "AGUN_R" pass in either case, while "light" is skipped because of
        // its first letter.
        if (std::string(p->name).size() < 4 || (p->name[0] != 'a' && p->name[0] != 'A'))
            continue;
        Placement w{};
        model_GetAttachPos(&w, &v->matrix, nullptr, v, p, v->model);
        mount[found] = w.pos;
        index[found++] = i;
    }
    // The first gun lies by the second mount and the second by the first.
    dcb* g0 = make(2109, 0, 0, 0);
    dcb* g1 = make(2109, 0, 0, 0);
    dcb* g2 = make(2109, 0, 0, 0);
    ASSERT_TRUE(g0 && g1 && g2);
    g0->pos.pos = mount[1];
    // The guns start a quarter of a unit off their mounts, so that the later exact match shows
    // they were really moved there.
    g0->pos.pos.z += U / 4;
    g1->pos.pos = mount[0];
    g1->pos.pos.x += U / 4;
    g2->pos.pos = {300 * U, 300 * U, 0};
    // A shared link number is what ties the guns to their carrier.
    for (dcb* o : {v, g0, g1, g2})
        o->link = 5;
    for (dcb* g : {g0, g1, g2})
        g->hp = 50;
    aiveh_LinkParts(v);
    const AiVehicle& s = v->aiBlock->veh;
    // All three guns count as linked, even the one without a mount. A mount once taken is not
    // given out again, so the third gun gets 0 although two mounts exist.
    ASSERT_EQ(s.linkCount, 3);
    EXPECT_EQ(s.linkMount[0], index[1]);
    EXPECT_EQ(s.linkMount[1], index[0]);
    EXPECT_EQ(s.linkMount[2], 0) << "no mount left";
    EXPECT_EQ(v->update, aiveh_LinkedUpdate);
    v->update(v);
    // The mounts where the carrier stands now.
    auto mountNow = [&](int32_t k) {
        Placement w{};
        model_GetAttachPos(&w, &v->matrix, nullptr, v, model_PointAt(v->model, index[k]), v->model);
        return w.pos;
    };
    // The carrier's update may move it, so the mount places are worked out again from its present
    // matrix instead of reusing the earlier ones.
    const GameVector m0 = mountNow(0), m1 = mountNow(1);
    EXPECT_EQ(g0->pos.pos.x, m1.x);
    EXPECT_EQ(g0->pos.pos.y, m1.y);
    EXPECT_EQ(g0->pos.pos.z, m1.z);
    EXPECT_EQ(g1->pos.pos.y, m0.y);
    EXPECT_EQ(g0->pos.ang[0], v->pos.ang[0]);
    EXPECT_EQ(g0->velocity.y, v->velocity.y) << "a live gun rides along";
    EXPECT_EQ(g2->pos.pos.x, 300 * U) << "the unmounted gun is not moved";
    // The gun stays linked when its hit points run out, but the next update gives it no speed
    // instead of the carrier's.
    g1->hp = 0;
    v->update(v);
    EXPECT_EQ(g1->velocity.x, 0) << "a dead gun keeps no speed";
}

} // namespace
