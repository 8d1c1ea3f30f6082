// The small classes' update steps: doors, locomotives and cars, elevators,
// attached objects, a flock of one bird, searchlights, penguins and fish,
// scenery with effects and object groups.
#include <gtest/gtest.h>

#include <string>

#include "foundation/math/fixmath.h"
#include "mission/events/trigger.h"
#include "render/world/render.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/mission.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/obj_move.h"
#include "world/objects/person.h"
#include "world/rounds/impact.h"

namespace {

// Shared fixture for this file's tests. On top of the base world it builds the sine table and a
// server with one occupied slot, so that code which reports to players has a queue to write to.
// The tests step one object at a time by calling its update or event function directly, then read
// the object's fields, that queue or the impact queue.
class SmallItems : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        // Slot 1 must be in use and in the game before a test steps anything, because queued()
        // reads this slot's queue to see what the host reported.
        server_Init();
        server_Slots[1].inUse = 1;
        server_Slots[1].state = SLOT_IN_GAME;
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the server first, then the world beneath it.
        server_Shutdown();
        World::TearDown();
    }
    // Counts the messages of one type waiting for slot 1. The send list is linked by entry index
    // and a negative index ends it, so an empty queue gives 0. Nothing is removed, so repeated
    // calls see a running total.
    int32_t queued(uint8_t type)
    {
        const NetMsgQueue& q = server_Slots[1].queue;
        int32_t n = 0;
        for (int16_t e = q.sendList.first; e >= 0; e = q.entries[e].next)
            n += q.entries[e].type == type;
        return n;
    }
    // The kind words that "basetime" and "addtime" set: the speed and turn steps.
    void steps(dcb* o, int32_t speed, int32_t turn)
    {
        // The words belong to the item definition, not to the object, so they apply to whatever
        // else uses the same definition. Speed takes bytes 0 to 3 and turn bytes 4 to 7; memcpy
        // avoids any alignment or aliasing trouble in the byte array.
        uint8_t* k = items_Get(static_cast<int32_t>(o->item))->kind;
        std::memcpy(k, &speed, 4);
        std::memcpy(k + 4, &turn, 4);
    }
};

TEST_F(SmallItems, a_door_that_reaches_the_end_exactly_is_open_and_reported_once)
{
    dcb* b = make(3000);
    DoorRecord e{};
    e.state = 1;
    // One step lands exactly on the end: 0xC000 + 0x4000 = 0x10000, which is fully open. This must
    // count as arrived (state 2) without needing a further step.
    e.opening = 0xC000;
    e.openRate = 0x4000;
    e.building = b;
    e.door = 1;
    door_Step(&e);
    EXPECT_EQ(e.state, 2u);
    EXPECT_EQ(e.opening, 0x10000u);
    // The extra step on an open door must not queue a second report.
    door_Step(&e);
    EXPECT_EQ(queued(SmDoorState::kType), 1);
    e.state = 3;
    // Closing by 0x6000 does not divide 0x10000 evenly: 0x10000, 0xA000, 0x4000, then a step
    // larger than what is left. The opening must stop at 0 rather than wrap below it, and the
    // closed state brings the second report.
    e.openRate = 0x6000;
    door_Step(&e);
    door_Step(&e);
    EXPECT_EQ(e.opening, 0x4000u);
    door_Step(&e);
    EXPECT_EQ(e.state, 0u);
    EXPECT_EQ(e.opening, 0u);
    EXPECT_EQ(queued(SmDoorState::kType), 2);
    // Without ownership of the simulation the door still moves and changes state, but the message
    // count stays at 2. The flag is global, so it is set back at the end; the EXPECT checks in
    // between do not leave the test early.
    net_OwnsSimulation = 0;
    e.state = 1;
    e.openRate = 0x10000;
    door_Step(&e);
    EXPECT_EQ(e.state, 2u);
    EXPECT_EQ(queued(SmDoorState::kType), 2) << "only the host reports";
    net_OwnsSimulation = 1;
}

// The step is 0x1000 per update, or 0x2000 once destroyed, and the speed may not pass its target.
// From 0 to 0x800 it stops at 0x800; from 0x3000 to 0x4800 when destroyed, a full step would give
// 0x5000, so it stops at 0x4800.
TEST_F(SmallItems, a_locomotive_closes_on_its_target_speed_twice_as_fast_when_destroyed)
{
    dcb* loco = make(2000);
    steps(loco, 0x1000, 0);
    struct Case {
        int32_t speed, target;
        bool destroyed;
        int32_t want;
    };
    for (const Case& c : {Case{0, 0x800, false, 0x800}, Case{0, 0x5000, false, 0x1000}, Case{0x5000, 0, false, 0x4000},
                          Case{0, 0x5000, true, 0x2000}, Case{0x3000, 0x4800, true, 0x4800}}) {
        cls_Speed(loco) = c.speed;
        cls_TargetSpeed(loco) = static_cast<uint32_t>(c.target);
        loco->flags = c.destroyed ? uint32_t{DCB_DEAD} : 0u;
        // Starts on a wrong heading on purpose: the update must set it to 0x40000000, a quarter
        // turn, whatever it was.
        loco->pos.ang[0] = 0x10000000;
        loco->pos.pos.y = 0;
        item_LocoUpdate(loco);
        EXPECT_EQ(cls_Speed(loco), c.want) << c.speed << "->" << c.target;
        EXPECT_EQ(loco->pos.ang[0], 0x40000000u);
        // The move uses the speed from before the update, at 1/64 per update. A start speed of
        // 0x5000 moves it 0x140, although the speed is already 0x4000 afterwards.
        EXPECT_EQ(loco->pos.pos.y, c.speed >> 6);
    }
}

TEST_F(SmallItems, a_car_without_a_leader_stays_and_keeps_its_roll)
{
    dcb* car = make(2000, 3, 4, 0);
    car->pos.ang[2] = 0x1234;
    // A leftover velocity must not carry an unlinked car away: the update clears the y part and
    // leaves the position alone.
    car->velocity = {5, 6, 7};
    item_CarUpdate(car);
    EXPECT_EQ(car->pos.pos.y, 4 * 65536);
    EXPECT_EQ(car->pos.ang[2], 0x1234u);
    EXPECT_EQ(car->velocity.y, 0);
    dcb* loco = make(2000, 3, 10, 0);
    loco->velocity.y = 0x400;
    // Link 0 holds the leader's index, not a pointer. Once it is set, the car moves by the
    // leader's own y velocity, 0x400, and keeps its distance of six units instead of jumping to
    // the leader.
    dcb_TrainLink(car, 0) = static_cast<uint32_t>(dcb_Index(loco));
    item_CarUpdate(car);
    EXPECT_EQ(car->pos.pos.y, 4 * 65536 + 0x400);
}

TEST_F(SmallItems, an_elevator_with_a_rider_rises_to_8_units_and_returns_without_one)
{
    dcb* lift = make(4130);
    ele_State(lift) = 1;
    ele_LastState(lift) = 1;
    dcb* rider = make(1000);
    // Lift and rider point at each other. Clearing the rider's side alone, further down, is enough
    // to send the lift back.
    lift->parent = rider;
    rider->parent = lift;
    int32_t updates = 0;
    elevator_Update(lift); // starts rising next update
    // State 2 is rising. The limit of 2000 keeps a lift that never arrives from hanging the test.
    // The rise is 0x80000 in steps of 0x400, which makes 512 updates.
    while (ele_State(lift) == 2 && updates < 2000) {
        elevator_Update(lift);
        ++updates;
    }
    EXPECT_EQ(updates, 512) << "8 units at 1/64 unit per update";
    EXPECT_EQ(static_cast<int32_t>(ele_Offset(lift)), 0x80000);
    EXPECT_EQ(lift->pos.pos.z, 0x80000);
    rider->parent = nullptr;
    updates = 0;
    // State 1 is at rest at the bottom, so the loop runs until the lift has come all the way down,
    // and both offset and height must be back at exactly 0.
    do {
        elevator_Update(lift);
        ++updates;
    } while (ele_State(lift) != 1 && updates < 2000);
    EXPECT_EQ(static_cast<int32_t>(ele_Offset(lift)), 0);
    EXPECT_EQ(lift->pos.pos.z, 0);
}

TEST_F(SmallItems, attached_objects_fall_with_their_destroyed_parent_but_1415_and_1416)
{
    dcb* parent = make(2000);
    dcb* thing = make(4130);
    thing->parent = parent;
    item_AttachedUpdate(thing);
    EXPECT_NE(thing->update, obj_FallUpdate);
    parent->flags |= DCB_DEAD;
    item_AttachedUpdate(thing);
    EXPECT_EQ(thing->update, obj_FallUpdate);
    EXPECT_EQ(thing->velocity.z, -167);
    // The id is changed in the item definition, which outlives this loop, so it has to be put back
    // to 4130 at the end. The update pointer is cleared on each pass, since the fall set earlier
    // would otherwise hide the result.
    ItemDef* d = items_Get(static_cast<int32_t>(thing->item));
    for (int32_t id : {1415, 1416}) {
        d->id = id;
        thing->update = nullptr;
        item_AttachedUpdate(thing);
        EXPECT_EQ(thing->update, nullptr) << id;
    }
    d->id = 4130;
}

// With nobody to follow, the bird turns its own target heading by 0x01000000 each think, 1/256 of
// a full turn, which makes it circle. It aims for a speed of 3 units but gains only half a unit
// per think.
TEST_F(SmallItems, a_flock_of_one_bird_is_its_own_leader_and_circles)
{
    dcb* bird = make(4130, 10, 10, 20);
    bird->hp = 5;
    cls_TargetHeading(bird) = 0x10000000;
    objclass_SgulEvent(bird, 0, 0);
    EXPECT_EQ(cls_TargetHeading(bird), 0x11000000u);
    EXPECT_EQ(cls_TargetSpeed(bird), 0x30000u);
    EXPECT_EQ(cls_Speed(bird), 0x8000) << "half a unit per think";
    EXPECT_EQ(bird->thinkDelay, 16);
    // A second bird of the flock follows it.
    dcb* second = make(4130, 40, 10, 20);
    second->hp = 5;
    objclass_SgulEvent(second, 0, 0);
    EXPECT_EQ(gull_Formation(second), gull_Formation(bird));
    EXPECT_EQ(cls_TargetSpeed(second), 0x60000u) << "far behind: the highest speed";
    // A machine that does not own the simulation leaves the bird to the host and only thinks again
    // after 1024.
    net_OwnsSimulation = 0;
    objclass_SgulEvent(second, 0, 0);
    EXPECT_EQ(second->thinkDelay, 1024);
    net_OwnsSimulation = 1;
}

// ---- searchlights

class Searchlight : public SmallItems {
protected:
    void SetUp() override
    {
        SmallItems::SetUp();
        light = make(4130, 0, 0, 0);
        light->aidata = bms_AllocAidata(light);
        light->aidata->sightFactor = 65536;
        light->aidata->alert = 1;
        light->team = 2;
        light->hp = 10;
    }
    dcb* personAt(int32_t x)
    {
        dcb* p = make(1000, x, 0, 0);
        p->team = 1;
        return p;
    }
    dcb* light = nullptr;
};

TEST_F(Searchlight, a_person_exactly_1000_units_away_is_never_spotted)
{
    dcb* far = personAt(1000);
    // Starts at -1 to show that a scan which finds nobody still writes the score, as 0.
    Fixed16 score = -1;
    EXPECT_EQ(objclass_SearchlightScan(light, &score), nullptr);
    EXPECT_EQ(score, 0);
    far->pos.pos.x = 999 * 65536;
    EXPECT_EQ(objclass_SearchlightScan(light, &score), far);
    // The score is 100 divided by the distance, in 16.16 fixed point: 6553600 / 999 = 6560, about
    // 0.1. The range limit excludes 1000 itself, so one unit nearer is enough to be seen.
    EXPECT_EQ(score, 100 * 65536 / 999);
    far->team = 2;
    EXPECT_EQ(objclass_SearchlightScan(light, &score), nullptr) << "its own side";
}

TEST_F(Searchlight, a_sighting_becomes_the_mission_fact_of_the_lights_group)
{
    trigger_ClearFacts();
    light->group = 3;
    dcb* p = personAt(20);
    p->group = 4;
    const uint32_t* facts = trigger_FactWords(FACT_GROUP_SPOTTED_GROUP);
    const uint32_t words = trigger_FactBytes(FACT_GROUP_SPOTTED_GROUP) / 4;
    // Accepts any set bit in the table, so the test does not depend on how the pair of groups 3
    // and 4 is laid out in it.
    auto anyFact = [&] {
        for (uint32_t i = 0; i < words; ++i)
            if (facts[i])
                return true;
        return false;
    };
    // The scan's score is about 5.0 against a random number below 1.0: it spots at once.
    objclass_SlgtEvent(light, 0, 0);
    ASSERT_EQ(light->aidata->target, p);
    EXPECT_TRUE(anyFact());
    trigger_ClearFacts();
    EXPECT_FALSE(anyFact());
}

// Losing a target takes two thinks. The first sets flag 0x40 but keeps the pointer and waits 32;
// the second clears the pointer and returns to a delay of 16.
TEST_F(Searchlight, a_target_that_dies_is_marked_lost_and_dropped_at_the_next_think)
{
    dcb* p = personAt(50);
    light->aidata->target = p;
    light->classArea[5] = 8; // the follow countdown a sighting gives
    p->flags |= DCB_DEAD;
    objclass_SlgtEvent(light, 0, 0);
    EXPECT_EQ(light->aidata->target, p);
    EXPECT_TRUE(light->aidata->flags & 0x40);
    EXPECT_EQ(light->thinkDelay, 32);
    objclass_SlgtEvent(light, 0, 0);
    EXPECT_EQ(light->aidata->target, nullptr);
    EXPECT_EQ(light->thinkDelay, 16);
}

// ---- penguins

TEST_F(SmallItems, a_penguin_walks_to_the_shore_dives_and_leaves_the_water)
{
    // The water level is global. The test moves it to drive the penguin through its modes, 0 to 4
    // and back to 0, and restores it at the end.
    const Fixed16 was = sky_WaterLevel;
    const Fixed16 ground = polytrn_GetHeight(0, 0);
    dcb* p = make(4130, 0, 0, 0);
    p->hp = 5;
    p->pos.pos.z = ground;
    // Water a unit above the ground: the walker reaches the shore, then dives.
    sky_WaterLevel = ground + 0x10000;
    objclass_PengEvent(p, 0, 0);
    EXPECT_EQ(peng_Mode(p), 1u);
    EXPECT_EQ(peng_Countdown(p), 4096u);
    objclass_PengEvent(p, 0, 0);
    EXPECT_EQ(peng_Mode(p), 2u);
    EXPECT_EQ(p->pos.ang[1], 0xC8000000u);
    EXPECT_EQ(p->thinkDelay, 8);
    // The water falls below the ground ahead: it climbs out.
    sky_WaterLevel = ground - 0x10000;
    objclass_PengEvent(p, 0, 0);
    EXPECT_EQ(peng_Mode(p), 3u);
    EXPECT_EQ(peng_Countdown(p), 7168u);
    // Runs the countdown out by hand instead of stepping through 7168; mode 3 can then pass to
    // mode 4.
    peng_Countdown(p) = 0;
    objclass_PengEvent(p, 0, 0);
    EXPECT_EQ(peng_Mode(p), 4u);
    EXPECT_EQ(p->pos.ang[1], 0xC4000000u);
    // Mode 4 ends when this angle is level again, so it is set to 0 here rather than waiting for
    // the penguin to turn back from 0xC4000000.
    p->pos.ang[1] = 0;
    objclass_PengEvent(p, 0, 0);
    EXPECT_EQ(peng_Mode(p), 0u);
    net_OwnsSimulation = 0;
    // Event 4 reports a death from the host. It must mark the penguin dead even though this
    // machine does not own the simulation and its hp is still 5.
    objclass_PengEvent(p, 4, 0);
    EXPECT_TRUE(p->flags & DCB_DEAD);
    EXPECT_EQ(p->thinkDelay, 1024);
    net_OwnsSimulation = 1;
    sky_WaterLevel = was;
}

// ---- fish

class Fish : public SmallItems {
protected:
    void SetUp() override
    {
        SmallItems::SetUp();
        was = sky_WaterLevel;
        ground = polytrn_GetHeight(0, 0);
        sky_WaterLevel = ground + 10 * 65536;
        fish = make(4130, 0, 0, 0);
        fish->pos.pos.z = sky_WaterLevel - 2 * 65536;
        fish->aidata = bms_AllocAidata(fish);
        fish->aidata->fov = 0x4000; // a quarter turn
        fish->hp = 5;
        impact_ResetQueue();
    }
    void TearDown() override
    {
        impact_ResetQueue();
        sky_WaterLevel = was;
        SmallItems::TearDown();
    }
    // Puts a person of team 1 at the fish's own depth with the in-water flag set, so each test can
    // spoil one condition at a time.
    dcb* swimmer(int32_t x, int32_t y)
    {
        dcb* p = make(1000, x, y, 0);
        p->pos.pos.z = fish->pos.pos.z;
        p->team = 1;
        p->flags |= PERSON_IN_WATER;
        return p;
    }
    Fixed16 was = 0, ground = 0;
    dcb* fish = nullptr;
};

// One start position and speed for the depth keeper, with the acceleration it must choose.
// zFromTop is relative to the height passed in as top.
struct DepthCase {
    const char* name;
    int32_t zFromTop; // 1/256 units
    int32_t vspeed;
    bool fast;
    int32_t accel;
};

class KeepDepth : public Fish, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(KeepDepth, steers_toward_the_band)
{
    const DepthCase c = GetParam();
    // The band runs upward from top for 0x4000, a quarter unit, which is 0 to 64 in zFromTop. So
    // -10 lies below it, 10 inside and 100 above. Multiplying by 256 turns 1/256 units into 16.16
    // fixed point.
    const Fixed16 top = sky_WaterLevel - 65536;
    fish->pos.pos.z = top + c.zFromTop * 256;
    fish_VSpeed(fish) = static_cast<uint32_t>(c.vspeed);
    objclass_KeepDepth(fish, top, 0x4000, c.fast);
    EXPECT_EQ(static_cast<int32_t>(fish_VAccel(fish)), c.accel);
    EXPECT_EQ(static_cast<int32_t>(fish_Height(fish)), fish->pos.pos.z - ground);
}

// Outside the band the fish accelerates by 64 toward it until it moves at 256, then by 0. Inside,
// it brakes by 32 against its motion. Slow mode divides by eight: 64 becomes 8.
INSTANTIATE_TEST_SUITE_P(Fish, KeepDepth,
                         ::testing::Values(DepthCase{"below_rises", -10, 0, true, 64},
                                           DepthCase{"below_at_full_rise_speed", -10, 256, true, 0},
                                           DepthCase{"above_the_band_sinks", 100, 0, true, -64},
                                           DepthCase{"above_at_full_sink_speed", 100, -256, true, 0},
                                           DepthCase{"in_the_band_rising_slows", 10, 40, true, -32},
                                           DepthCase{"in_the_band_sinking_slows", 10, -40, true, 32},
                                           DepthCase{"in_the_band_still", 10, 0, true, 0},
                                           DepthCase{"slow_mode_takes_an_eighth", -10, 0, false, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fish, sees_swimmers_ahead_within_its_view_and_range)
{
    Fixed16 score = 0;
    dcb* p = swimmer(20, 0);
    EXPECT_EQ(objclass_PrnhScan(fish, &score), p);
    EXPECT_GT(score, 65535) << "a swimmer outweighs any random number";
    p->pos.pos.x = -20 * 65536;
    EXPECT_EQ(objclass_PrnhScan(fish, &score), nullptr) << "behind it";
    p->pos.pos.x = 100 * 65536;
    EXPECT_EQ(objclass_PrnhScan(fish, &score), nullptr) << "100 units away";
    p->pos.pos.x = 20 * 65536;
    // The in-water flag is still set here, so the scan has to reject this person by height.
    p->pos.pos.z = sky_WaterLevel + 2 * 65536;
    EXPECT_EQ(objclass_PrnhScan(fish, &score), nullptr) << "two units above the water";
}

TEST_F(Fish, a_target_that_leaves_the_water_is_dropped_at_once)
{
    dcb* p = swimmer(5, 0);
    fish->aidata->flags |= 0x1; // it does not hunt again
    fish->aidata->target = p;
    // The first event shows that a swimmer in the water is kept; only the cleared flag makes the
    // second one drop him.
    objclass_PrnhEvent(fish, 0, 0);
    EXPECT_EQ(fish->aidata->target, p);
    p->flags &= ~PERSON_IN_WATER;
    objclass_PrnhEvent(fish, 0, 0);
    EXPECT_EQ(fish->aidata->target, nullptr);
    EXPECT_EQ(fish->thinkDelay, 8);
}

TEST_F(Fish, bites_a_swimmer_within_reach_then_waits_its_countdown)
{
    dcb* p = swimmer(0, 0);
    p->pos.pos.x = 0x8000; // half a unit ahead
    Aidata* a = fish->aidata;
    a->target = p;
    a->flags |= 0x80; // seen at the last test
    int32_t tries = 0;
    // The bite is random, so the chase is repeated until one lands. With a chance of one in eight,
    // 400 misses in a row are practically impossible. The countdown is zeroed before each try so
    // that it cannot hold a bite back.
    while (impact_QueueCount() == 0 && tries < 400) {
        a->ai[4] = 0; // the bite countdown has run out
        objclass_PrnhChase(fish);
        ++tries;
    }
    ASSERT_EQ(impact_QueueCount(), 1) << "a bite comes with a chance of one in eight";
    const ImpactEvent* bite = impact_QueuedEvent(0);
    EXPECT_EQ(bite->kind, 4);
    // The fish is at x 0 and the swimmer at 0x8000, so the midpoint is 0x4000.
    EXPECT_EQ(bite->point.x, 0x4000) << "between the two";
    EXPECT_EQ(static_cast<int32_t>(a->ai[4]), 256);
    EXPECT_EQ(cls_Speed(fish), -4 * 65536) << "it backs off";
    // The countdown is left alone this time, so the 256 set by the bite must hold off another one.
    for (int32_t i = 0; i < 50; ++i)
        objclass_PrnhChase(fish);
    EXPECT_EQ(impact_QueueCount(), 1) << "no bite while the countdown runs";
}

TEST_F(Fish, a_dead_fish_keeps_slowly_to_the_surface_and_a_client_waits)
{
    fish->flags |= DCB_DEAD;
    objclass_PrnhEvent(fish, 0, 0);
    EXPECT_EQ(static_cast<int32_t>(fish_VAccel(fish)), 8) << "up, at an eighth";
    EXPECT_EQ(fish->thinkDelay, 16);
    net_OwnsSimulation = 0;
    objclass_PrnhEvent(fish, 0, 0);
    EXPECT_EQ(fish->thinkDelay, 1024);
    net_OwnsSimulation = 1;
}

// ---- scenery with effects, object groups

struct FadeCase {
    uint32_t destroyTime, timing, now;
    float fraction;
};

// The fraction is the time since destruction over the timing, held at 1.0: 40 / 100 = 0.4, while
// 250 / 100 gives 1.0. A timing of 0 counts as finished and must not be divided by. A destroyTime
// of 0 expects 1.0 as well.
TEST_F(SmallItems, the_husk_fade_runs_from_destruction_over_the_first_destroy_timing)
{
    const FadeCase cases[] = {{0, 100, 500, 1.0f}, {1000, 0, 1040, 1.0f}, {1000, 100, 1040, 0.4f},
                              {1000, 100, 1100, 1.0f}, {1000, 100, 1250, 1.0f}, {1000, 100, 1000, 0.0f}};
    dcb* o = make(4130);
    for (const FadeCase& c : cases) {
        o->destroyTime = c.destroyTime;
        o->destroyTiming = c.timing;
        game_StartSettings.updateNumber = c.now;
        EXPECT_FLOAT_EQ(render_SetFadeChannels(o), c.fraction) << c.destroyTime << " " << c.timing << " " << c.now;
    }
}

TEST_F(SmallItems, a_faded_building_husk_queues_its_two_impacts_once)
{
    impact_ResetQueue();
    dcb* o = make(4130);
    o->flags |= DCB_HUSK;
    // Type 5 is the building type that the impacts depend on; the second object gets 4 and must
    // queue nothing.
    o->itemDef->type = 5;
    item_EffectsUpdate(o);
    ASSERT_EQ(impact_QueueCount(), 2);
    EXPECT_EQ(impact_QueuedEvent(0)->kind, 9);
    EXPECT_EQ(impact_QueuedEvent(1)->kind, 10);
    item_EffectsUpdate(o);
    EXPECT_EQ(impact_QueueCount(), 2) << "once per object";
    impact_ResetQueue();
    dcb* other = make(4130);
    other->flags |= DCB_HUSK;
    other->itemDef->type = 4;
    item_EffectsUpdate(other);
    EXPECT_EQ(impact_QueueCount(), 0) << "only buildings";
    impact_ResetQueue();
}

TEST_F(SmallItems, an_object_group_is_destroyed_once_and_waits_long_after)
{
    dcb* g = make(4130, 3, 4, 0);
    g->hp = 10;
    game_StartSettings.updateNumber = 777;
    tgrp_Event(g, 0, 0);
    EXPECT_EQ(g->thinkDelay, 64) << "intact";
    EXPECT_FALSE(g->flags & DCB_DEAD);
    // Damage can take hp below 0. The event sets it to 0, marks the group both dead and a husk,
    // and records the current update number, 777.
    g->hp = -3;
    tgrp_Event(g, 0, 0);
    EXPECT_EQ(g->hp, 0);
    EXPECT_EQ(g->flags & (DCB_DEAD | DCB_HUSK), DCB_DEAD | DCB_HUSK);
    EXPECT_EQ(g->destroyTime, 777u);
    EXPECT_EQ(g->thinkDelay, 1024);
    // The clock moves on so that a second destruction would show: destroyTime would change from
    // 777 to 900.
    game_StartSettings.updateNumber = 900;
    tgrp_Event(g, 0, 0);
    EXPECT_EQ(g->destroyTime, 777u) << "destroyed once";
    net_OwnsSimulation = 0;
    dcb* seen = make(4130);
    seen->hp = 10;
    // With hp still at 10, only event 4 can cause the destruction here; hp plays no part on a
    // machine that does not own the simulation.
    tgrp_Event(seen, 4, 0);
    EXPECT_EQ(seen->flags & (DCB_DEAD | DCB_HUSK), DCB_DEAD | DCB_HUSK) << "the host's report";
    EXPECT_EQ(seen->thinkDelay, 1024);
    net_OwnsSimulation = 1;
}

} // namespace
