// A joining machine's world from the server's messages: buildings with their doors, door
// states, persons, full records, rounds and respawns, each payload written here byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/math/fixmath.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/tests/net_bytes.h"
#include "net/tests/net_world.h"
#include "platform/clock.h"
#include "testsupport/sample_weapons.h"
#include "tools/datakit/items_writer.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/rounds/round.h"

namespace {

// Feeds hand-built payloads to the client's message handlers and checks the object pools, door
// table, rounds and send queue they change. The fixture loads the item table, resets the world and
// marks the machine as one that does not own the simulation, since the handlers leave the world
// alone on one that does. Each test builds a payload, passes it through deliver to the handler
// registered for its type, then reads the shared globals. Those globals outlive a test, so set-up
// and tear-down put them back.
enum : int32_t { kGate = 3010 };

using nettest::Bytes;

void deliver(uint8_t type, const Bytes& p)
{
    // The type is passed apart from the payload, so the bytes begin with the message's first
    // field. A failed assertion here leaves only this helper; the calling test runs on.
    const MsgHandlerRow* row = netmsg_FindHandler(&client_HandlerIndex, type);
    ASSERT_NE(row, nullptr);
    row->handler(nullptr, p.v.data(), static_cast<int32_t>(p.v.size()));
}

std::vector<int32_t> queued()
{
    std::vector<int32_t> v;
    // The send list is linked by index through the entries, and a negative index ends it. The
    // result holds the types in list order, so a test can check both what was queued and how
    // often.
    for (int16_t e = client_Queue.sendList.first; e >= 0; e = client_Queue.entries[e].next)
        v.push_back(client_Queue.entries[e].type);
    return v;
}

class ClientWorld : public nettest::NetWorld {
protected:
    void SetUp() override
    {
        nettest::NetWorld::SetUp();
        std::vector<DkItem> all = nettest::items();
        // The file's id 103010 is found as 3010, which fits the 16-bit item field of the messages.
        // Three doors let a test change the middle one and see that its neighbours stay as they
        // were.
        all.push_back({"GATE", {"id 103010", "type building", "hp 400", "num_doors 3", "open_rate 1"}});
        dir.write("items.def", dkitems_Build(all, 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        // The item table must be loaded first, because this hook is set on the loaded entries. It
        // records the calls that the object data test counts.
        for (int32_t id : {nettest::kSoldier, nettest::kTruck})
            items_Get(items_FindById(id))->netState = nettest::testNetState;
        world_Reset();
        plat_HoldTickCount(1000);
        client_Reset();
        net_MultiplayerGame = 1;
        net_OwnsSimulation = 0; // a machine that joins
    }
    void TearDown() override
    {
        netmsg_ResetQueue(&client_Queue, 0); // the next test finds nothing queued
        client_Shutdown();
        plat_ReleaseTickCount();
        nettest::NetWorld::TearDown();
    }
    // Message 11 with one empty record and one gate: doors 1 and 3 open.
    static Bytes buildingRun()
    {
        Bytes p;
        p.u16(4).u16(2); // records 4 and 5 of the building pool
        p.u16(0);        // record 4: empty, two bytes
        // Positions are 16.16 fixed point, so 10 * 65536 is 10 units. The angles are sent as their
        // upper 16 bits: 0x4000 becomes 0x40000000 in the object.
        p.u16(kGate).u32(10 * 65536).u32(20 * 65536).u32(3 * 65536).u16(0x4000).u16(0x0100);
        // Bit n - 1 stands for door n, so binary 101 opens doors 1 and 3. The byte after it is the
        // team.
        p.u32(0b101).u8(2).u8(0).u8(0).u8(0).u8(0);
        return p;
    }
    dcb* gateRecord() { return &dcb_Pools.pool[2][5]; }
    // Doors count from 1, while classArea[0] holds the index of the building's first entry in the
    // shared table; door 3 is that index plus 2. It holds good only once the building run has been
    // delivered.
    DoorRecord& door(int32_t n) { return items_Doors[gateRecord()->classArea[0] + static_cast<uint32_t>(n) - 1]; }
};

TEST_F(ClientWorld, a_building_run_makes_its_buildings_with_their_doors_and_steps_over_an_empty_record)
{
    deliver(11, buildingRun());
    EXPECT_EQ(dcb_Pools.pool[2][4].item, 0u);
    dcb* g = gateRecord();
    ASSERT_NE(g->itemDef, nullptr);
    EXPECT_EQ(g->itemDef->id, kGate);
    EXPECT_EQ(g->pos.pos.x, 10 * 65536);
    EXPECT_EQ(g->pos.pos.y, 20 * 65536);
    EXPECT_EQ(g->pos.pos.z, 3 * 65536);
    EXPECT_EQ(g->pos.ang[0], 0x40000000u);
    EXPECT_EQ(g->pos.ang[1], 0x01000000u);
    EXPECT_EQ(g->team, 2);
    EXPECT_EQ(g->isNew, 1);
    // The count is one past the highest record used, not the number of buildings: record 5 makes
    // it 6 although record 4 is empty.
    EXPECT_EQ(dcb_Pools.count[2], 6);
    ASSERT_EQ(items_DoorCount, 3);
    const uint32_t want[3][2] = {{2, 65536}, {0, 0}, {2, 65536}}; // state, opening
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(door(n).building, g) << n;
        EXPECT_EQ(door(n).door, static_cast<uint32_t>(n));
        EXPECT_EQ(door(n).state, want[n - 1][0]) << n;
        EXPECT_EQ(door(n).opening, want[n - 1][1]) << n;
        // In whole numbers 65536 / 62 is 1057, so 62 steps add up to 65534.
        EXPECT_EQ(door(n).openRate, 65536 / 62) << n; // one second to open
    }
    EXPECT_EQ(client_State.loadingStage, 2u);
}

struct DoorCase {
    const char* name;
    int32_t door, state;
    uint32_t wantState[3], wantOpening[3];
};
class DoorStates : public ClientWorld, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(DoorStates, set_the_door_entry_of_the_building)
{
    const DoorCase& c = GetParam();
    deliver(11, buildingRun());
    // A value between shut and open shows whether a message moves the opening to an end or leaves
    // it. The building run itself only gives 0 or 65536.
    door(2).state = 1;
    door(2).opening = 30000; // half open
    deliver(52,
            Bytes{}
                .u16(static_cast<uint32_t>(dcb_Index(gateRecord())))
                .u16(static_cast<uint32_t>(c.state))
                .u8(static_cast<uint32_t>(c.door)));
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(door(n).state, c.wantState[n - 1]) << n;
        EXPECT_EQ(door(n).opening, c.wantOpening[n - 1]) << n;
    }
}

// State 2 sets the opening to 65536 and state 0 sets it to 0, while state 3 keeps the 30000
// already there. Doors 0 and 4 lie just outside the range 1 to 3; taken as indexes they would
// reach entries that are not this building's.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoorStates,
    ::testing::Values(DoorCase{"open", 2, 2, {2, 2, 2}, {65536, 65536, 65536}},
                      DoorCase{"closed", 1, 0, {0, 1, 2}, {0, 30000, 65536}},
                      DoorCase{"closing_keeps_the_opening", 2, 3, {2, 3, 2}, {65536, 30000, 65536}},
                      DoorCase{"door_0_is_ignored", 0, 0, {2, 1, 2}, {65536, 30000, 65536}},
                      DoorCase{"a_door_past_the_count_is_ignored", 4, 0, {2, 1, 2}, {65536, 30000, 65536}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientWorld, the_hosting_machine_keeps_its_own_world)
{
    // The same building run fills record 5 in the first test, so this flag alone accounts for the
    // empty pool here.
    net_OwnsSimulation = 1;
    deliver(11, buildingRun());
    deliver(7, Bytes{}.u16(0).u8(ITEM_PERSON).u16(nettest::kSoldier).u32(0).u8(0)); // a soldier, no name, short
    EXPECT_EQ(gateRecord()->item, 0u);
    EXPECT_EQ(items_DoorCount, 0);
    EXPECT_EQ(dcb_Pools.pool[0][0].item, 0u);
}

// Message 7 for person slot 3: the soldier "Kim" at (5, 6, 7), team 2.
Bytes personRecord(uint32_t itemType = ITEM_PERSON)
{
    Bytes p;
    p.u16(3).u8(itemType);
    // An item type of 0 ends the record after three bytes, the slot and the type.
    if (!itemType)
        return p;
    p.u16(nettest::kSoldier).u32(77);
    p.text("Kim");
    p.u16(0).u32(5 * 65536).u32(6 * 65536).u32(7 * 65536).u32(0x12345678u).u8(2).u8(3).u8(1);
    for (int i = 0; i < 7; ++i)
        p.u8(0);
    p.u8(0).u8(255).u8(0).u8(0).u16(0);
    return p;
}

TEST_F(ClientWorld, a_person_record_fills_a_free_slot_and_never_erases_one_in_use)
{
    deliver(7, personRecord());
    dcb* o = &dcb_Pools.pool[0][3];
    ASSERT_EQ(o->itemDef, items_Get(items_FindById(nettest::kSoldier)));
    EXPECT_STREQ(o->name, "Kim");
    EXPECT_EQ(o->netId, 77u);
    EXPECT_EQ(o->pos.pos.y, 6 * 65536);
    EXPECT_EQ(o->pos.ang[0], 0x12345678u);
    EXPECT_EQ(o->team, 2);
    EXPECT_EQ(o->charClass, 1);
    EXPECT_EQ(o->playerSlot, -1);
    EXPECT_NE(o->aidata, nullptr);
    // Slot 3 raises the count to 4 even though slots 0 to 2 were never filled.
    EXPECT_EQ(dcb_Pools.count[0], 4);

    // The record carries team 2, so a team of 1 afterwards proves that nothing was written over.
    o->team = 1; // the record in use must stay as it is
    deliver(7, personRecord());
    EXPECT_EQ(o->team, 1);
    EXPECT_EQ(msg_RecentCount() > 0 ? std::string(msg_RecentLine(msg_RecentCount() - 1)) : std::string(),
              "ERROR! Tried to erase a DCB!!");

    // The refusal covers only a record that names an item. Type 0 does empty a slot in use, and
    // its AI data must be given back with it.
    deliver(7, personRecord(0)); // item type 0: the slot is cleared
    EXPECT_EQ(o->item, 0u);
    EXPECT_EQ(dcb_AidataInUse(), 0);
}

TEST_F(ClientWorld, a_full_record_replaces_the_object_and_an_absent_one_frees_it)
{
    dcb* truck = make(nettest::kTruck, 1);
    const int32_t index = dcb_Index(truck);
    Bytes p;
    p.u16(static_cast<uint32_t>(index)).u16(nettest::kTruck).u8(1).u8(3).u16(0).u32(5);
    p.text("T");
    p.u16(0).u16(0).u16(0).u32(40 * 65536).u32(41 * 65536).u32(2 * 65536).u16(0x2000).u16(0);
    p.u8(0).u8(0);
    for (int i = 0; i < 6; ++i)
        p.u8(0);
    p.u8(0).u8(255).u8(0).u8(0);
    // The object is rebuilt in the same pool slot, so the pointer taken before the message still
    // reads the new contents.
    deliver(19, p);
    EXPECT_EQ(truck->pos.pos.x, 40 * 65536);
    EXPECT_EQ(truck->pos.ang[0], 0x20000000u);
    EXPECT_EQ(truck->team, 3);
    EXPECT_EQ(truck->hp, 200); // the item type's
    EXPECT_STREQ(truck->name, "T");

    // The byte after the item type says whether the object is present. With 0 the message ends
    // there, after five bytes.
    deliver(19, Bytes{}.u16(static_cast<uint32_t>(index)).u16(nettest::kTruck).u8(0));
    EXPECT_EQ(truck->item, 0u);
}

TEST_F(ClientWorld, object_data_by_index_reaches_the_class_of_the_object_it_names)
{
    dcb* truck = make(nettest::kTruck, 1);
    deliver(
        18,
        Bytes{}.u16(static_cast<uint32_t>(dcb_Index(truck))).u16(nettest::kTruck).u8(1).u32(0x01020304u).u16(55).u8(9));
    EXPECT_EQ(nettest::seen().calls, 1);
    EXPECT_EQ(nettest::seen().object, truck);
    EXPECT_EQ(nettest::seen().mode, static_cast<uint32_t>(OBJNET_CLIENT_READS));
    EXPECT_EQ(nettest::seen().flags, 1u);
    EXPECT_EQ(nettest::seen().word, 0x01020304u);
    EXPECT_EQ(nettest::seen().half, 55);
    deliver(65, Bytes{}.u16(0).u16(0x0123).u8(0).u32(1)); // no round of that id: nothing
    EXPECT_EQ(nettest::seen().calls, 1);
}

int32_t liveRounds()
{
    int32_t n = 0;
    // Adding the results gives a count only as long as round_IsLive returns 0 or 1.
    for (int32_t i = 0; i < ROUND_SLOTS; ++i)
        n += round_IsLive(i);
    return n;
}

TEST_F(ClientWorld, a_fired_round_takes_the_servers_random_state_and_only_a_present_shooter_fires)
{
    sample_LoadWeapons(dir); // ammunition class 4 exists
    dcb* shooter = make(nettest::kSoldier, 1);
    auto round = [&](int32_t who, uint32_t flags) {
        Bytes p;
        p.u8(flags).u8(4).u32(0xCAFEF00Du).u32(1).u32(2).u32(3).u16(0x4000).u16(0).u16(static_cast<uint32_t>(who));
        p.u16(0x0123).u8(0);
        deliver(3, p);
    };
    round_ResetAll();
    // A known starting value shows whether the handler took the random state from the message.
    // With no shooter it must stay 1, so the shooter has to be checked before the state is stored.
    math_RandomState = 1;
    round(250, 1); // nobody in that slot
    EXPECT_EQ(math_RandomState, 1u);
    EXPECT_EQ(liveRounds(), 0);
    round(dcb_Index(shooter), 1);
    EXPECT_NE(math_RandomState, 1u); // the server's state, then whatever the spread drew from it
    EXPECT_EQ(liveRounds(), 1);
    round(dcb_Index(shooter), 0); // neither bit: nothing fired
    EXPECT_EQ(liveRounds(), 1);
    round_ResetAll();
}

TEST_F(ClientWorld, a_respawn_places_the_dead_local_player_answers_and_brings_the_camera_back)
{
    dcb* me = make(nettest::kSoldier, 1);
    obj_Player = me;
    camera_Clear();
    me->flags |= DCB_DEAD | DCB_HUSK;
    me->hp = 0;
    me->velocity = {9, 9, 9};
    client_State.notPlaced = 1;
    player_State.crouchRequest = player_State.proneRequest = 1; // it died lying down
    standin_Clear();
    Bytes p;
    p.u16(static_cast<uint32_t>(dcb_Index(me))).u16(0).u32(50 * 65536).u32(51 * 65536).u32(52 * 65536);
    p.u32(0x10000000u).u32(0).u32(0);
    deliver(16, p);
    EXPECT_EQ(me->flags & (DCB_DEAD | DCB_HUSK), 0u);
    // The payload holds only the index, a zero word, the position and the angles, so the health of
    // 100 is filled in by the handler.
    EXPECT_EQ(me->hp, 100);
    EXPECT_EQ(me->pos.pos.z, 52 * 65536);
    EXPECT_EQ(me->pos.ang[0], 0x10000000u);
    EXPECT_EQ(me->velocity.x, 0);
    EXPECT_EQ(client_State.notPlaced, 0);
    EXPECT_EQ(player_State.crouchRequest, 0);
    EXPECT_EQ(player_State.proneRequest, 0);
    EXPECT_EQ(queued(), std::vector<int32_t>{31});
    EXPECT_EQ(camera_GetTarget(), me) << "the camera follows the player again";

    // The dead flag decides whether a respawn is acted on. The first delivery cleared it, so the
    // repeat must not queue a second answer of type 31.
    deliver(16, p); // alive now: nothing more
    EXPECT_EQ(queued(), std::vector<int32_t>{31});
    // The player pointer refers to an object of this test's world and must not be carried into the
    // next test.
    obj_Player = nullptr;
    camera_Clear();
}

} // namespace
