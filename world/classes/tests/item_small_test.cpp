// The small classes' update steps: doors, locomotives and cars, elevators,
// attached objects, and a flock of one bird.
#include <gtest/gtest.h>

#include "foundation/math/fixmath.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/mission.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/obj_move.h"

namespace {

class SmallItems : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        server_Init();
        server_Slots[1].inUse = 1;
        server_Slots[1].state = SLOT_IN_GAME;
    }
    void TearDown() override
    {
        server_Shutdown();
        World::TearDown();
    }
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
    e.opening = 0xC000;
    e.openRate = 0x4000;
    e.building = b;
    e.door = 1;
    door_Step(&e);
    EXPECT_EQ(e.state, 2u);
    EXPECT_EQ(e.opening, 0x10000u);
    door_Step(&e);
    EXPECT_EQ(queued(SmDoorState::kType), 1);
    e.state = 3;
    e.openRate = 0x6000;
    door_Step(&e);
    door_Step(&e);
    EXPECT_EQ(e.opening, 0x4000u);
    door_Step(&e);
    EXPECT_EQ(e.state, 0u);
    EXPECT_EQ(e.opening, 0u);
    EXPECT_EQ(queued(SmDoorState::kType), 2);
    net_OwnsSimulation = 0;
    e.state = 1;
    e.openRate = 0x10000;
    door_Step(&e);
    EXPECT_EQ(e.state, 2u);
    EXPECT_EQ(queued(SmDoorState::kType), 2) << "only the host reports";
    net_OwnsSimulation = 1;
}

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
        loco->pos.ang[0] = 0x10000000;
        loco->pos.pos.y = 0;
        item_LocoUpdate(loco);
        EXPECT_EQ(cls_Speed(loco), c.want) << c.speed << "->" << c.target;
        EXPECT_EQ(loco->pos.ang[0], 0x40000000u);
        EXPECT_EQ(loco->pos.pos.y, c.speed >> 6);
    }
}

TEST_F(SmallItems, a_car_without_a_leader_stays_and_keeps_its_roll)
{
    dcb* car = make(2000, 3, 4, 0);
    car->pos.ang[2] = 0x1234;
    car->velocity = {5, 6, 7};
    item_CarUpdate(car);
    EXPECT_EQ(car->pos.pos.y, 4 * 65536);
    EXPECT_EQ(car->pos.ang[2], 0x1234u);
    EXPECT_EQ(car->velocity.y, 0);
    dcb* loco = make(2000, 3, 10, 0);
    loco->velocity.y = 0x400;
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
    lift->parent = rider;
    rider->parent = lift;
    int32_t updates = 0;
    elevator_Update(lift); // starts rising next update
    while (ele_State(lift) == 2 && updates < 2000) {
        elevator_Update(lift);
        ++updates;
    }
    EXPECT_EQ(updates, 512) << "8 units at 1/64 unit per update";
    EXPECT_EQ(static_cast<int32_t>(ele_Offset(lift)), 0x80000);
    EXPECT_EQ(lift->pos.pos.z, 0x80000);
    rider->parent = nullptr;
    updates = 0;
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
    ItemDef* d = items_Get(static_cast<int32_t>(thing->item));
    for (int32_t id : {1415, 1416}) {
        d->id = id;
        thing->update = nullptr;
        item_AttachedUpdate(thing);
        EXPECT_EQ(thing->update, nullptr) << id;
    }
    d->id = 4130;
}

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
    Fixed16 score = -1;
    EXPECT_EQ(objclass_SearchlightScan(light, &score), nullptr);
    EXPECT_EQ(score, 0);
    far->pos.pos.x = 999 * 65536;
    EXPECT_EQ(objclass_SearchlightScan(light, &score), far);
    EXPECT_EQ(score, 100 * 65536 / 999);
    far->team = 2;
    EXPECT_EQ(objclass_SearchlightScan(light, &score), nullptr) << "its own side";
}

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
    peng_Countdown(p) = 0;
    objclass_PengEvent(p, 0, 0);
    EXPECT_EQ(peng_Mode(p), 4u);
    EXPECT_EQ(p->pos.ang[1], 0xC4000000u);
    p->pos.ang[1] = 0;
    objclass_PengEvent(p, 0, 0);
    EXPECT_EQ(peng_Mode(p), 0u);
    net_OwnsSimulation = 0;
    objclass_PengEvent(p, 4, 0);
    EXPECT_TRUE(p->flags & DCB_DEAD);
    EXPECT_EQ(p->thinkDelay, 1024);
    net_OwnsSimulation = 1;
    sky_WaterLevel = was;
}

} // namespace
