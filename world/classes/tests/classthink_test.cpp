// The class think and event functions on their events: the host decides and
// reports, a client only shows what the host reported; doors, shooting targets,
// towers, flags, persons and players.
#include <gtest/gtest.h>

#include <bit>

#include <cstring>

#include "foundation/math/fixmath.h"
#include "foundation/platform/standin.h"
#include "mission/events/trigger.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/server.h"
#include "testsupport/mission.h"
#include "world/classes/classfn.h"
#include "world/classes/classthink.h"
#include "world/classes/classwords.h"
#include "world/objects/tests/collision_models.h"
#include "world/rounds/impact.h"
#include "world/rounds/round.h"
#include "world/rounds/zone.h"

namespace {

constexpr int32_t U = 65536;
// Written into thinkDelay before an event. If it is still there afterwards, the handler set no
// delay.
constexpr int32_t kUntouched = 7777;

std::vector<DkItem> classItems()
{
    std::vector<DkItem> items = worldtest::testItems();
    // The ids written here are 100000 above the ones the tests ask for: 109001 is made as 9001.
    // Items that share a class differ in the one property under test, such as C_TOWER1 with a
    // single section or C_STUBBORN with NoDismember.
    const std::vector<DkItem> mine = {
        {"C_NULL", {"id 109000", "type object", "ai_function null"}},
        {"C_BLDG", {"id 109001", "type building", "hp 100", "ai_function bldg"}},
        {"C_IBOM", {"id 109002", "type object", "hp 10", "ai_function ibom"}},
        {"C_BRRL", {"id 109003", "type object", "hp 10", "ai_function brrl"}},
        {"C_CLAY", {"id 109004", "type object", "hp 10", "ai_function clay"}},
        {"C_CLY2", {"id 109005", "type object", "hp 10", "ai_function cly2"}},
        {"C_SCHG", {"id 109006", "type object", "hp 10", "ai_function schg"}},
        {"C_SMOK", {"id 109007", "type object", "hp 10", "ai_function smok"}},
        {"C_ENVS", {"id 109008", "type decoration", "ai_function envs"}},
        {"C_TREE", {"id 109009", "type decoration", "hp 10", "ai_function tree"}},
        {"C_GNRC", {"id 109010", "type object", "hp 10", "ai_function gnrc"}},
        {"C_GNRL", {"id 109011", "type object", "hp 10", "ai_function gnrl"}},
        {"C_GNL2", {"id 109012", "type object", "hp 10", "ai_function gnl2"}},
        {"C_DOOR", {"id 109013", "type building", "num_doors 1", "ai_function door"}},
        {"C_NODOOR", {"id 109014", "type building", "ai_function door"}},
        {"C_TARGET", {"id 109015", "type building", "num_doors 4", "first_door 2", "ai_function target"}},
        {"C_TARGET3", {"id 109016", "type building", "num_doors 4", "first_door 4", "ai_function target"}},
        {"C_TOWER", {"id 109017", "type building", "hp 100", "husk_sub_parts 3", "ai_function towr"}},
        {"C_TOWER1", {"id 109018", "type building", "hp 100", "husk_sub_parts 1", "ai_function towr"}},
        {"C_FLAG", {"id 109019", "type object", "attrib: Aidata", "ai_function flag"}},
        {"C_LOCO", {"id 109020", "type vehicle", "hp 10", "ai_function loco"}},
        {"C_BLD2", {"id 109023", "type building", "hp 10", "ai_function bld2"}},
        {"C_LOCOA", {"id 109024", "type vehicle", "hp 10", "attrib: Aidata", "ai_function loco"}},
        {"C_PERSON", {"id 109022", "type person", "hp 100", "attrib: Aidata", "ai_function org0"}},
        {"C_STUBBORN", {"id 109021", "type person", "hp 100", "attrib: Aidata NoDismember", "ai_function org0"}},
    };
    items.insert(items.end(), mine.begin(), mine.end());
    return items;
}

// Gives each test a fresh world with the class items loaded and their functions bound. One client
// sits in slot 1, and what the host sends is read from that slot's queue.
class ClassThink : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        dir.write("items.def", dkitems_Build(classItems(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        // Binding goes over the loaded items, so it has to follow the load.
        items_BindClassFunctions();
        world_Reset();
        math_InitSinTable();
        server_Init();
        server_Slots[1].inUse = 1;
        // The slot is marked as in the game so that messages from the host are queued for it;
        // queued() looks at no other slot.
        server_Slots[1].state = SLOT_IN_GAME;
        round_ResetAll();
        impact_ResetQueue();
        standin_Clear();
    }
    void TearDown() override
    {
        // Several tests play the client by setting this to 0. It is put back first, in case a test
        // ended before restoring it.
        net_OwnsSimulation = 1;
        round_ResetAll();
        server_Shutdown();
        World::TearDown();
    }
    int32_t queued(uint8_t type)
    {
        const NetMsgQueue& q = server_Slots[1].queue;
        int32_t n = 0;
        // The send list is linked by entry index and ends at a negative one. Counting removes
        // nothing, so the numbers add up over a test.
        for (int16_t e = q.sendList.first; e >= 0; e = q.entries[e].next)
            n += q.entries[e].type == type;
        return n;
    }
    // Door entries for the object's doors, all closed.
    void giveDoors(dcb* o, int32_t count)
    {
        for (int32_t k = 0; k < count; ++k) {
            const int32_t slot = items_AllocDoorSlot();
            ASSERT_GE(slot, 0);
            // The first slot goes into classArea[0] and door() adds the door number to it, so the
            // slots handed out in this loop have to be consecutive.
            if (k == 0)
                o->classArea[0] = static_cast<uint32_t>(slot);
            // A cleared entry has state 0, which is a closed door.
            items_Doors[slot] = {};
            items_Doors[slot].building = o;
            // Door numbers count from 1, while k and door() count from 0.
            items_Doors[slot].door = static_cast<uint32_t>(k + 1);
        }
    }
    DoorRecord& door(dcb* o, int32_t k) { return items_Doors[o->classArea[0] + static_cast<uint32_t>(k)]; }
    // An object with its item's hit points.
    dcb* obj(int32_t id, int32_t x = 0, int32_t y = 0, int32_t z = 0)
    {
        dcb* o = make(id, x, y, z);
        if (o)
            dcb_SetBaseHitPoints(o);
        return o;
    }
    int32_t countOf(int32_t id)
    {
        int32_t n = 0;
        for (int32_t pool = 0; pool < DCB_COUNTED_POOLS; ++pool)
            for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
                n += dcb_Pools.pool[pool][i].item && dcb_Pools.pool[pool][i].itemDef &&
                    dcb_Pools.pool[pool][i].itemDef->id == id;
        return n;
    }
};

// One event on one object and what must be left afterwards. Event 0 is a think, 1 a hit and 4 the
// host's report of a destroyed object.
struct ClassCase {
    const char* name;
    int32_t id;
    bool host;
    int16_t hp;
    uint32_t flags;
    int32_t event;
    // Dead is 4 and the husk 8, so 12 means both.
    uint32_t flagsAfter;
    // kUntouched where the handler must leave the delay alone, and 0x1000000 where the object is
    // not to think again.
    int32_t delayAfter;
    // When set, the two expectations above are not checked, because the object is gone.
    bool removed;
    // The number of blast messages that the single event must queue for the client.
    int32_t blasts;
};

// The rows follow the class table: host or client, intact, out of hit points,
// dead (flag 4) or with the husk shown (flags 12).
const ClassCase kClassCases[] = {
    {"null_never_thinks_again", 9000, true, 10, 0, 1, 0, 0x1000000, false, 0},
    {"bldg_client_waits", 9001, false, 0, 0, 0, 0, 1024, false, 0},
    {"bldg_alive_does_nothing", 9001, true, 100, 0, 0, 0, kUntouched, false, 0},
    {"bldg_out_is_destroyed_with_husk", 9001, true, 0, 0, 0, 12, 1024, false, 0},
    {"bldg_dead_waits", 9001, true, 0, 4, 0, 4, 1024, false, 0},
    {"ibom_client_never", 9002, false, 10, 0, 0, 0, 0x1000000, false, 0},
    {"ibom_alive_32", 9002, true, 10, 0, 0, 0, 32, false, 0},
    {"ibom_out_blasts", 9002, true, 0, 0, 0, 4, kUntouched, false, 1},
    {"ibom_dead_never", 9002, true, 0, 4, 0, 4, 0x1000000, false, 0},
    {"brrl_alive_idles", 9003, true, 10, 0, 0, 0, 1920, false, 0},
    {"brrl_out_waits_10", 9003, true, 0, 0, 0, 4, 10, false, 0},
    {"brrl_dead_blasts_and_goes", 9003, true, 0, 4, 0, 0, 0, true, 1},
    {"clay_client_waits", 9004, false, 0, 0, 0, 0, 1024, false, 0},
    {"clay_alive_waits", 9004, true, 10, 0, 0, 0, 1024, false, 0},
    {"clay_out_blasts_in_2", 9004, true, 0, 0, 0, 4, 2, false, 1},
    {"clay_dead_goes", 9004, true, 0, 4, 0, 0, 0, true, 0},
    {"cly2_alive_untripped_32", 9005, true, 10, 0, 0, 0, 32, false, 0},
    {"schg_out_blasts", 9006, true, 0, 0, 0, 4, 2, false, 1},
    {"smok_alive_idles", 9007, true, 10, 0, 0, 0, 1920, false, 0},
    {"smok_out_32", 9007, true, 0, 0, 0, 4, 32, false, 0},
    {"smok_dead_shows_husk", 9007, true, 0, 4, 0, 12, 32, false, 0},
    {"smok_husk_waits", 9007, true, 0, 12, 0, 12, 1024, false, 0},
    {"smok_client_shows_the_report", 9007, false, 10, 0, 4, 12, 1024, false, 0},
    {"smok_client_think_nothing", 9007, false, 10, 0, 0, 0, kUntouched, false, 0},
    {"gnrc_alive_waits", 9010, true, 10, 0, 0, 0, 1024, false, 0},
    {"gnrc_out_4", 9010, true, 0, 0, 0, 4, 4, false, 0},
    {"gnrc_dead_wrecks", 9010, true, 0, 4, 0, 12, 32, false, 0},
    {"gnrc_husk_waits", 9010, true, 0, 12, 0, 12, 1024, false, 0},
    {"gnrc_client_shows_the_report", 9010, false, 10, 0, 4, 12, 1024, false, 0},
    {"gnrl_alive_idles", 9011, true, 10, 0, 0, 0, 1920, false, 0},
    {"gnrl_out_burns_with_husk", 9011, true, 0, 0, 0, 12, 32, false, 0},
    {"gnrl_dead_32", 9011, true, 0, 4, 0, 12, 32, false, 0},
    {"gnrl_client_shows_the_report", 9011, false, 10, 0, 4, 12, 1024, false, 0},
    {"gnl2_alive_idles", 9012, true, 10, 0, 0, 0, 1920, false, 0},
    {"gnl2_out_dead_only", 9012, true, 0, 0, 0, 4, 32, false, 0},
    {"gnl2_dead_blasts", 9012, true, 0, 4, 0, 12, 32, false, 1},
};

TEST_F(ClassThink, every_class_row_acts_on_its_event)
{
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(c.name);
        world_Reset();
        // Restarting the server empties the queue, so a blast from one row is not counted in the
        // next.
        server_Shutdown();
        server_Init();
        server_Slots[1].inUse = 1;
        server_Slots[1].state = SLOT_IN_GAME;
        dcb* o = make(c.id, 10, 20, 0);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(o->event, nullptr);
        // The row's state is written straight into the object, which lets a dead or husked case
        // start there without playing the steps that lead to it.
        o->hp = c.hp;
        o->flags = c.flags;
        o->thinkDelay = kUntouched;
        net_OwnsSimulation = c.host ? 1 : 0;
        o->event(o, c.event, 0);
        // Back to host before the checks, so the next row builds its object as the host.
        net_OwnsSimulation = 1;
        if (c.removed) {
            // Removal is seen by the cleared item number; the object's memory belongs to its pool
            // and can still be read.
            EXPECT_EQ(o->item, 0u);
        } else {
            EXPECT_NE(o->item, 0u);
            // Only the low byte is compared. Handlers may also set higher flags, such as the 0x100
            // of a burning building.
            EXPECT_EQ(o->flags & 0xFFu, c.flagsAfter);
            EXPECT_EQ(o->thinkDelay, c.delayAfter);
        }
        EXPECT_EQ(queued(SmBlast::kType), c.blasts);
    }
}

TEST_F(ClassThink, a_destroyed_object_keeps_the_first_destroy_time)
{
    // The update number serves as the clock. The object is destroyed at 500, and the second think
    // at 900 finds it already dead and must not stamp it again.
    game_StartSettings.updateNumber = 500;
    dcb* o = obj(9011);
    o->hp = 0;
    o->event(o, 0, 0);
    EXPECT_EQ(o->destroyTime, 500u);
    game_StartSettings.updateNumber = 900;
    o->event(o, 0, 0);
    EXPECT_EQ(o->destroyTime, 500u);
}

TEST_F(ClassThink, a_sound_source_waits_its_base_time_and_an_added_time_below_65536_adds_nothing)
{
    dcb* o = obj(9008);
    uint8_t* k = items_Get(static_cast<int32_t>(o->item))->kind;
    const int32_t base = 100, small = 65535, large = 10 * 65536;
    // The item's class bytes hold two 32-bit numbers: the base time in bytes 0 to 3 and the added
    // time in bytes 4 to 7. They are copied bytewise because the field is a byte array.
    std::memcpy(k, &base, 4);
    std::memcpy(k + 4, &small, 4);
    for (int i = 0; i < 20; ++i) {
        o->event(o, 0, 0);
        EXPECT_EQ(o->thinkDelay, 100);
    }
    std::memcpy(k + 4, &large, 4);
    // The added part varies from think to think, hence the repeats: 10 * 65536 may add 0 to 9, so
    // the delay lies from 100 to 109.
    for (int i = 0; i < 20; ++i) {
        o->event(o, 0, 0);
        EXPECT_GE(o->thinkDelay, 100);
        EXPECT_LT(o->thinkDelay, 110);
    }
    o->thinkDelay = kUntouched;
    o->event(o, 1, 0);
    EXPECT_EQ(o->thinkDelay, kUntouched) << "only a think plays";
}

TEST_F(ClassThink, a_tree_thinks_every_5_to_8_times_64_updates_and_shatters_when_shot_down)
{
    dcb* t = obj(9009);
    for (int i = 0; i < 20; ++i) {
        t->event(t, 0, 0);
        // 5, 6, 7 and 8 times 64. The choice varies, so each of 20 thinks is held against all four
        // values.
        EXPECT_TRUE(t->thinkDelay == 320 || t->thinkDelay == 384 || t->thinkDelay == 448 || t->thinkDelay == 512)
            << t->thinkDelay;
    }
    t->hp = 0;
    t->event(t, 0, 0);
    EXPECT_EQ(t->flags & 0xFu, 12u);
    EXPECT_EQ(t->thinkDelay, 1024);
    // The client hears of the shattered tree through one object state message.
    EXPECT_EQ(queued(SmObjectState::kType), 1);
}

TEST_F(ClassThink, a_tripped_charge_loses_its_hit_points_and_blasts_on_its_next_think)
{
    dcb* c = obj(9005, 0, 0, 0);
    c->pos.ang[0] = 0; // facing +x
    // The person starts ahead of the charge but out of its reach, then is moved to 5 units on the
    // same line, so distance is the only thing that changes.
    dcb* p = obj(1001, 40, 0, 0);
    ASSERT_NE(p, nullptr);
    c->event(c, 0, 0);
    EXPECT_EQ(c->hp, 10) << "40 units away: not tripped";
    p->pos.pos.x = 5 * U;
    c->event(c, 0, 0);
    EXPECT_EQ(c->hp, 0);
    EXPECT_EQ(c->thinkDelay, 32);
    // Tripping just takes the hit points. The blast belongs to the think that finds them gone, 32
    // updates later.
    EXPECT_EQ(queued(SmBlast::kType), 0);
    c->event(c, 0, 0);
    EXPECT_TRUE(c->flags & DCB_DEAD);
    EXPECT_EQ(queued(SmBlast::kType), 1);
}

TEST_F(ClassThink, a_charge_is_not_tripped_beside_its_heading_or_by_a_slow_vehicle)
{
    dcb* c = obj(9005, 0, 0, 0);
    dcb* p = obj(1001, 0, 5, 0); // a quarter turn off the heading
    c->event(c, 0, 0);
    EXPECT_EQ(c->hp, 10);
    // The person is removed so that the vehicle is the one thing near the charge.
    dcb_Free(p);
    dcb* v = obj(2000, 5, 0, 0);
    // The two speeds lie on either side of the limit: 0x3000 is about 0.19 units and 0x3400 about
    // 0.20. The person in the test above trips the charge while standing still.
    v->velocity = {0x3000, 0, 0};
    EXPECT_EQ(objclass_ClayTripped(c), 0);
    v->velocity = {0x3400, 0, 0};
    EXPECT_EQ(objclass_ClayTripped(c), 1);
}

// A door is closed at 0, opening at 1, open at 2 and closing at 3. Opening a closing door turns it
// round, 3 to 1, and closing an opening one does the same, 1 to 3. A toggle acts on a resting door
// and leaves a moving one to finish.
struct DoorCase {
    uint32_t state;
    int32_t event;
    uint32_t after;
};
// open 7, close 8, toggle 6 on each of the four states.
const DoorCase kDoorCases[] = {
    {0, 6, 1}, {1, 6, 1}, {2, 6, 3}, {3, 6, 3}, {0, 7, 1}, {1, 7, 1},
    {2, 7, 2}, {3, 7, 1}, {0, 8, 0}, {1, 8, 3}, {2, 8, 3}, {3, 8, 3},
};

TEST_F(ClassThink, doors_move_by_the_event_and_every_door_in_the_mask_is_reported_changed_or_not)
{
    for (const DoorCase& c : kDoorCases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " event " << c.event);
        world_Reset();
        server_Shutdown();
        server_Init();
        server_Slots[1].inUse = 1;
        server_Slots[1].state = SLOT_IN_GAME;
        dcb* o = obj(9013);
        giveDoors(o, 1);
        door(o, 0).state = c.state;
        // Bit 0 selects the object's first door, the only one it has here.
        objclass_DoorMask(o) = 1;
        o->event(o, c.event, 0);
        EXPECT_EQ(door(o, 0).state, c.after);
        // The report is due even where the state stays as it was, as for an open door told to
        // open.
        EXPECT_EQ(queued(SmDoorState::kType), 1);
        EXPECT_EQ(o->thinkDelay, 1920);
        EXPECT_EQ(objclass_IsDoorOpen(o), c.after == 2 ? 1 : 0);
    }
}

TEST_F(ClassThink, a_door_event_without_doors_or_another_event_only_waits)
{
    // This item has no door count, so an open event finds nothing to move and just sets the usual
    // wait.
    dcb* none = obj(9014);
    none->event(none, 7, 0);
    EXPECT_EQ(none->thinkDelay, 1920);
    dcb* o = obj(9013);
    giveDoors(o, 1);
    // A think is not a door event: the door stays closed and nothing is reported.
    o->event(o, 0, 0);
    EXPECT_EQ(o->thinkDelay, 1920);
    EXPECT_EQ(door(o, 0).state, 0u);
    EXPECT_EQ(queued(SmDoorState::kType), 0);
}

// A hit on a part of a target and the door it must open. The rows fit door = part + 1 -
// first_door: with first_door 2, part 2 opens door 1, and with first_door 4 the same part gives -1
// and opens none.
struct TargetCase {
    const char* name;
    int32_t id;
    int32_t part;
    int32_t openedDoor; // -1: none
};
const TargetCase kTargetCases[] = {
    {"part_2_opens_its_door", 9015, 2, 1},
    {"part_1_opens_the_first", 9015, 1, 0},
    {"part_0_is_no_part", 9015, 0, -1},
    {"part_31_is_past_the_parts", 9015, 31, -1},
    {"a_part_past_the_door_count_has_no_door", 9015, 5, -1},
    {"a_shift_below_0_is_refused", 9016, 2, -1},
};

TEST_F(ClassThink, a_shot_target_part_opens_its_closed_door)
{
    for (const TargetCase& c : kTargetCases) {
        SCOPED_TRACE(c.name);
        world_Reset();
        dcb* o = obj(c.id);
        giveDoors(o, 4);
        // The handler takes the part from the shared last-hit record, not from the event's
        // arguments. The record outlives the world reset, so it is cleared after the loop.
        round_GetLastHit()->hitPart = c.part;
        o->event(o, 1, 0);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(door(o, k).state, k == c.openedDoor ? 1u : 0u) << k;
    }
    round_GetLastHit()->hitPart = 0;
}

TEST_F(ClassThink, a_target_part_whose_door_is_not_closed_does_nothing_and_other_events_go_to_the_doors)
{
    dcb* o = obj(9015);
    giveDoors(o, 4);
    // Part 2 belongs to door 1, which is already open: the hit must neither move it nor report it.
    door(o, 1).state = 2;
    round_GetLastHit()->hitPart = 2;
    o->event(o, 1, 0);
    EXPECT_EQ(door(o, 1).state, 2u);
    EXPECT_EQ(queued(SmDoorState::kType), 0);
    o->event(o, 8, 0);
    EXPECT_EQ(door(o, 1).state, 3u);
    // Closing reaches all four doors. The three that were closed stay so and are still reported.
    EXPECT_EQ(queued(SmDoorState::kType), 4);
    round_GetLastHit()->hitPart = 0;
}

TEST_F(ClassThink, a_tower_of_one_section_falls_at_once)
{
    // With a single husk section there is no lower one to hold the tower up, so a plain think
    // brings it down despite its 100 hit points.
    dcb* t = obj(9018);
    t->event(t, 0, 0);
    EXPECT_TRUE(t->flags & DCB_DEAD);
    EXPECT_EQ(t->hp, 0);
    EXPECT_EQ(t->thinkDelay, 1024);
    EXPECT_EQ(queued(SmObjectState::kType), 1);
}

TEST_F(ClassThink, a_tower_stands_while_a_lower_section_holds_and_falls_when_none_does)
{
    dcb* t = obj(9017);
    LastHit* hit = round_GetLastHit();
    hit->hitPart = 2;
    hit->damage = 10;
    t->event(t, 1, 0);
    // Damage is kept per section, one byte each, indexed by the hit part. The tower's own hit
    // points stay at 100 until it falls.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(t->classArea)[2], 10);
    EXPECT_EQ(t->hp, 100);
    EXPECT_EQ(t->thinkDelay, 32);
    t->event(t, 1, 0); // 20: the section breaks, section 1 still holds
    EXPECT_TRUE(t->flags & DCB_HUSK);
    EXPECT_FALSE(t->flags & DCB_DEAD);
    // Section 1 now takes its own 10 and 10. After the first hit it still holds, and after the
    // second no lower section is left.
    hit->hitPart = 1;
    t->event(t, 1, 0);
    EXPECT_FALSE(t->flags & DCB_DEAD);
    t->event(t, 1, 0);
    EXPECT_TRUE(t->flags & DCB_DEAD);
    EXPECT_EQ(t->hp, 0);
    EXPECT_EQ(t->thinkDelay, 1024);
    // The item has 3 husk sections, so part 4 has none; the event then just sets the usual 32.
    hit->hitPart = 4; // past the husk part count
    t->flags &= ~DCB_DEAD;
    t->event(t, 1, 0);
    EXPECT_EQ(t->thinkDelay, 32);
    *hit = LastHit{};
}

TEST_F(ClassThink, a_client_counts_tower_damage_only_within_its_32_bytes)
{
    dcb* t = obj(9017);
    // The damage bytes fill words 0 to 7 of the class area. The words behind them get a pattern
    // that shows any write past byte 31.
    for (int32_t w = 8; w < 21; ++w)
        t->classArea[w] = 0xA5A5A5A5u;
    LastHit* hit = round_GetLastHit();
    hit->damage = 200;
    net_OwnsSimulation = 0;
    // 32 is the first part past the bytes, and 255 lies far beyond them.
    for (int32_t part : {40, 32, 255}) {
        hit->hitPart = part;
        t->event(t, 1, 0);
        EXPECT_EQ(t->thinkDelay, 32);
    }
    hit->hitPart = 3;
    t->event(t, 1, 0);
    hit->hitPart = 3;
    t->event(t, 1, 0); // 400 wraps at 256: 144
    net_OwnsSimulation = 1;
    for (int32_t w = 8; w < 21; ++w)
        EXPECT_EQ(t->classArea[w], 0xA5A5A5A5u) << w;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(t->classArea)[3], 144);
    *hit = LastHit{};
}

TEST_F(ClassThink, a_flag_return_setting_below_5_gives_210)
{
    game_StartSettings.flagReturnTime = 3;
    // The flag's deathAnim field holds the countdown to its return.
    dcb* f = obj(9019, 10, 0, 0);
    f->event(f, 0, 0);
    EXPECT_EQ(f->deathAnim, 210);
    EXPECT_EQ(f->thinkDelay, 64);
    // On a client the flag is told not to think again, as its return is the host's business.
    net_OwnsSimulation = 0;
    f->event(f, 0, 0);
    EXPECT_EQ(f->thinkDelay, 0x1000000);
}

TEST_F(ClassThink, a_flag_left_away_from_home_returns_after_the_setting_and_its_carrier_lets_go)
{
    game_StartSettings.flagReturnTime = 6;
    dcb* f = obj(9019, 10, 0, 0);
    ASSERT_NE(f->aidata, nullptr);
    // pendingPos is the flag's home, 10 units away from where it lies.
    f->aidata->pendingPos = {0, 0, 0};
    dcb* carrier = obj(1001, 10, 0, 0);
    carrier->carried = f;
    // Six thinks leave the flag where it is and the seventh brings it home.
    for (int i = 0; i < 6; ++i) {
        f->event(f, 0, 0);
        EXPECT_EQ(f->pos.pos.x, 10 * U) << i;
    }
    f->event(f, 0, 0);
    EXPECT_EQ(f->pos.pos.x, 0);
    // The carrier's pointer must be cleared, or it would go on holding a flag that has returned.
    EXPECT_EQ(carrier->carried, nullptr);
}

TEST_F(ClassThink, a_carried_flag_that_keeps_moving_never_counts_down)
{
    game_StartSettings.flagReturnTime = 6;
    dcb* f = obj(9019, 10, 0, 0);
    f->aidata->pendingPos = {0, 0, 0};
    // 40 thinks would be far more than the six that bring a resting flag home, but each move
    // starts the count afresh, so it still stands at 6.
    for (int i = 0; i < 40; ++i) {
        f->pos.pos.x += U;
        f->event(f, 0, 0);
    }
    EXPECT_EQ(f->pos.pos.x, 50 * U);
    EXPECT_EQ(f->deathAnim, 6);
}

// Adds a round in flight for the person tests and names it as the source of the last hit.
class ClassThinkPerson : public ClassThink {
protected:
    void SetUp() override
    {
        ClassThink::SetUp();
        round = obj(4130, 0, 0, 0);
        ASSERT_NE(round, nullptr);
        round->velocity = {-0x40000, 0, 0};
        round->ammo = 0xFFFFFFFFu; // no ammunition
    }
    void TearDown() override
    {
        *round_GetLastHit() = LastHit{};
        // The last-hit record points at the round, so it is cleared before the world is taken
        // down.
        ClassThink::TearDown();
    }
    void hitBy(int32_t part)
    {
        LastHit* h = round_GetLastHit();
        *h = LastHit{};
        // Everything else in the record is zero, the damage included. Tests that want a killed
        // person set its hit points themselves.
        h->round = round;
        h->hitPart = part;
    }
    dcb* round = nullptr;
};

TEST_F(ClassThinkPerson, a_hit_person_is_alerted_and_raises_its_group_to_red)
{
    dcb* p = obj(9022, 5, 0, 0);
    p->group = 5;
    hitBy(2);
    p->event(p, 1, 0);
    EXPECT_EQ(p->aidata->alert, 2);
    // One hit person is enough to alert its whole group, read here from the row of group 5.
    EXPECT_EQ(group_Table[5].alert, GROUP_RED);
    EXPECT_NE(p->deathAnim, 0);
}

// The part that was hit and the mask of parts lost with it, bit n for part n. The mask holds the
// hit part and those hanging from it: part 3 takes 5 and 7 along, 0xA8, while part 7 goes alone,
// 0x80, and part 1 takes 1 to 8, 0x1FE.
struct LimbCase {
    int32_t part;
    uint32_t lost;
};
const LimbCase kLimbCases[] = {
    {1, 0x1FE},  {3, 0xA8},    {4, 0x150},   {5, 0xA0},    {6, 0x140},
    {9, 0x2A00}, {10, 0x5400}, {11, 0x2800}, {12, 0x5000}, {7, 0x80},
};

TEST_F(ClassThinkPerson, a_person_killed_by_a_hit_loses_the_limbs_of_the_part_and_leaves_them_as_a_copy)
{
    for (const LimbCase& c : kLimbCases) {
        SCOPED_TRACE(c.part);
        world_Reset();
        // The world reset has freed the round from SetUp, so each case needs a new one before
        // hitBy points at it.
        round = obj(4130, 0, 0, 0);
        round->velocity = {-0x40000, 0x20000, 0};
        round->ammo = 0xFFFFFFFFu;
        dcb* p = obj(9022, 5, 0, 0);
        p->hp = -5;
        // A number other than 0, so that the check on the copy shows it was cleared and not just
        // never set.
        p->missionId = 77;
        hitBy(c.part);
        p->event(p, 1, 0);
        EXPECT_EQ(p->brokenParts, c.lost);
        ASSERT_EQ(countOf(9022), 2);
        // The person is the first object in pool 0 of the fresh world, and the limbs take the next
        // place.
        const dcb* copy = &dcb_Pools.pool[0][1];
        // The copy lacks exactly what the body kept: for part 7 the body has 0x80 and the copy
        // 0xFFFFFF7F, so together they show each part once.
        EXPECT_EQ(copy->brokenParts, ~c.lost);
        EXPECT_EQ(copy->hp, 0);
        EXPECT_EQ(copy->missionId, 0u);
        // The limbs fly on with 1/256 of the round's velocity: -0x40000 gives -1024 and 0x20000
        // gives 512.
        EXPECT_EQ(copy->velocity.x, -0x40000 / 256);
        EXPECT_EQ(copy->velocity.y, 0x20000 / 256);
    }
}

TEST_F(ClassThinkPerson, no_limb_is_lost_past_part_31_without_a_hit_part_on_a_client_or_by_a_nodismember_item)
{
    struct Case {
        const char* name;
        int32_t id, part;
        bool host;
    };
    // Part 40 has no bit in a 32-bit mask and part 0 means no part was hit. The other two use part
    // 3, which does cost limbs for the host and an ordinary item.
    for (const Case& c : {Case{"part_40", 9022, 40, true}, Case{"part_0", 9022, 0, true},
                          Case{"client", 9022, 3, false}, Case{"nodismember", 9021, 3, true}}) {
        SCOPED_TRACE(c.name);
        world_Reset();
        round = obj(4130, 0, 0, 0);
        round->ammo = 0xFFFFFFFFu;
        dcb* p = obj(c.id, 5, 0, 0);
        p->hp = -5;
        hitBy(c.part);
        net_OwnsSimulation = c.host ? 1 : 0;
        p->event(p, 1, 0);
        net_OwnsSimulation = 1;
        EXPECT_EQ(p->brokenParts, 0u);
        // A count of 1 shows that no copy with limbs was made either.
        EXPECT_EQ(countOf(c.id), 1);
    }
}

TEST_F(ClassThinkPerson, a_reported_kill_takes_the_hit_points_and_other_events_wait_62)
{
    dcb* p = obj(9022, 5, 0, 0);
    hitBy(2);
    p->event(p, 4, 0);
    // The person had its full 100, so the report alone must bring it to 0.
    EXPECT_EQ(p->hp, 0);
    EXPECT_TRUE(p->flags & 0x400);
    p->event(p, 0, 0);
    EXPECT_EQ(p->thinkDelay, 62);
}

TEST_F(ClassThinkPerson, a_player_out_of_hit_points_dies_and_a_dead_one_ignores_a_second_report)
{
    dcb* p = obj(4999, 5, 0, 0);
    p->hp = 0;
    p->event(p, 4, 0);
    // 0x204 is the dead flag 4 together with 0x200.
    EXPECT_EQ(p->flags & 0x204u, 0x204u);
    EXPECT_NE(p->deathAnim, 0);
    EXPECT_EQ(p->moveState, p->deathAnim);
    EXPECT_EQ(p->thinkDelay, 64);
    p->flags |= DCB_DEAD;
    // The delay and the move state get values the first report did not leave, so a second death
    // would show in both.
    p->thinkDelay = kUntouched;
    p->moveState = 3;
    p->event(p, 4, 0);
    EXPECT_EQ(p->thinkDelay, kUntouched);
    EXPECT_EQ(p->moveState, 3);
}

TEST_F(ClassThink, ageing_the_ai_timers_follows_the_sighting_flag)
{
    dcb* p = obj(1000);
    Aidata* a = p->aidata;
    aidata_Timer(a, 0) = 5;
    aidata_Countdown(a, 0) = 10;
    aidata_Countdown(a, 1) = 100;
    aidata_SightTimer(a) = 7;
    aidata_IdleTimer(a) = 9;
    a->flags = 0x80;
    // One step of 64 updates: timers count up, 5 to 69, and countdowns count down and stop at 0,
    // so 10 gives 0 and 100 gives 36.
    objclass_AgeAiTimers(p, 64);
    EXPECT_EQ(p->thinkDelay, 64);
    EXPECT_EQ(aidata_Timer(a, 0), 69);
    EXPECT_EQ(aidata_Timer(a, 3), 64);
    EXPECT_EQ(aidata_Countdown(a, 0), 0);
    EXPECT_EQ(aidata_Countdown(a, 1), 36);
    // While the flag 0x80 is set the sight timer grows by 48, three quarters of the step, and the
    // idle timer is held at 0. With the flag clear the two change places.
    EXPECT_EQ(aidata_SightTimer(a), 7 + 48);
    EXPECT_EQ(aidata_IdleTimer(a), 0);
    EXPECT_TRUE(p->flags & DCB_MOVED);
    a->flags = 0;
    objclass_AgeAiTimers(p, 64);
    EXPECT_EQ(aidata_SightTimer(a), 0);
    EXPECT_EQ(aidata_IdleTimer(a), 64);
}

TEST_F(ClassThink, a_wingman_order_is_kept_only_for_a_team_1_person_and_a_new_order)
{
    dcb* p = obj(1000);
    p->team = 1;
    organic_SetTeamOrder(p, 2);
    EXPECT_EQ(aidata_TeamOrder(p->aidata), 2u);
    // Order 4 is not taken and the 2 stays; below, order 3 is refused because the person is no
    // longer in team 1.
    organic_SetTeamOrder(p, 4);
    EXPECT_EQ(aidata_TeamOrder(p->aidata), 2u);
    p->team = 2;
    organic_SetTeamOrder(p, 3);
    EXPECT_EQ(aidata_TeamOrder(p->aidata), 2u);
}

TEST_F(ClassThink, a_burning_building_burns_64_steps_of_8_updates_then_shows_its_husk)
{
    auto model = collide::make("collision 2 box centre 0 1 0 size 12 2 6\n");
    dcb* b = obj(9023);
    // The object borrows the model, so the local that owns it has to live until the end of the
    // test.
    b->model = &model->rec;
    // classNumber counts the burning steps. The odd start value shows that catching fire resets
    // it.
    b->classNumber = 99;
    b->event(b, 1, 0);
    EXPECT_EQ(b->thinkDelay, 1920) << "intact on the host";
    b->hp = 0;
    b->event(b, 1, 0);
    EXPECT_EQ(b->flags & 0x10Cu, 0x10Cu);
    EXPECT_EQ(b->thinkDelay, 16);
    EXPECT_EQ(b->classNumber, 0);
    int32_t kinds = 0;
    for (int32_t i = 0; i < impact_QueueCount(); ++i)
        kinds |= 1 << impact_QueuedEvent(i)->kind;
    EXPECT_EQ(kinds, (1 << 9) | (1 << 10));
    EXPECT_EQ(queued(SmObjectState::kType), 1);
    const int32_t zones = dcb_ZoneCount(ZONE_LIST_A);
    for (int32_t step = 0; step < 64; ++step) {
        b->event(b, 0, 0);
        // 64 steps of 8 updates make the fire last 512 updates.
        EXPECT_EQ(b->thinkDelay, 8) << step;
    }
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), zones + 1) << "one damage zone, at the first step";
    EXPECT_EQ(b->classNumber, 64);
    // The husk flag was already set when the fire began. It is cleared by hand so that the next
    // think, after the last step, has to set it again.
    b->flags &= ~DCB_HUSK;
    b->event(b, 0, 0);
    EXPECT_TRUE(b->flags & DCB_HUSK);
    EXPECT_EQ(b->thinkDelay, 64);
    // Without a model it is no burning building.
    dcb* bare = obj(9023);
    bare->thinkDelay = kUntouched;
    bare->event(bare, 0, 0);
    EXPECT_EQ(bare->thinkDelay, kUntouched);
}

TEST_F(ClassThink, a_locomotive_notes_each_point_it_reaches_and_stops_following_at_the_end_of_a_stopping_path)
{
    // The path is run twice, first without and then with its stopping flag. Point 1 is the last,
    // so both runs go back to point 0, but only the second ends the following.
    for (uint32_t stops : {0u, 1u}) {
        SCOPED_TRACE(stops);
        DkBmsMission m;
        for (int i = 0; i < 2; ++i) {
            DkBmsObject r;
            r.itemId = 6013;
            r.x = i * 10 * U;
            // Two markers, at 0 and at 10 units along x, form path 1. Path 0 stays empty.
            m.markers.push_back(r);
        }
        DkBmsObject loco;
        loco.itemId = 9024;
        loco.path = 1;
        m.items = {loco};
        m.paths.resize(2);
        m.paths[1].markers = {0, 1};
        m.paths[1].flags = stops;
        ASSERT_EQ(loadMission(m, "loco.bms"), 1);
        dcb* l = &dcb_Pools.pool[1][0];
        ASSERT_NE(l->aidata, nullptr);
        ASSERT_EQ(l->aidata->followPath, 1u);
        l->hp = 10;
        // The facts outlive a mission load, and those of the first run would be counted in the
        // second.
        trigger_ClearFacts();
        l->event(l, 0, 0); // at point 0
        EXPECT_EQ(l->aidata->pathPoint, 1);
        l->event(l, 0, 0); // 10 units from point 1, standing still
        EXPECT_EQ(l->aidata->pathPoint, 1);
        // At 5 units a step the reach is 10, which just takes in point 1. Standing still at the
        // same distance did not.
        cls_Speed(l) = 5 * U;
        l->event(l, 0, 0); // within twice its speed
        EXPECT_EQ(l->aidata->pathPoint, 0);
        EXPECT_EQ(l->aidata->followPath, stops ? 0u : 1u);
        // Points 0 and 1 reached: two waypoint facts in the group's row.
        const uint32_t* row = trigger_FactWords(FACT_GROUP_WAYPOINTS) + int64_t{l->group} * FACT_PATHS;
        int32_t noted = 0;
        // A group's row has one word per path with a bit per point, so the bits set are the points
        // reached.
        for (int32_t w = 0; w < FACT_PATHS; ++w)
            noted += std::popcount(row[w]);
        EXPECT_EQ(noted, 2);
    }
}

TEST_F(ClassThink, a_locomotive_takes_its_group_speed_and_a_destroyed_one_blasts_and_stops)
{
    dcb* l = obj(9020);
    l->group = 4;
    // The speed is set on the group, and the locomotive must pick it up in its think.
    group_Table[4].targetSpeed = 3 * U;
    l->event(l, 0, 0);
    EXPECT_EQ(cls_TargetSpeed(l), uint32_t(3 * U));
    EXPECT_TRUE(l->flags & DCB_MOVED);
    EXPECT_EQ(l->thinkDelay, 64);
    l->hp = 0;
    l->event(l, 0, 0);
    EXPECT_EQ(l->flags & 0x104u, 0x104u);
    // The group still asks for 3 units, but a destroyed locomotive no longer takes its speed from
    // it.
    EXPECT_EQ(cls_TargetSpeed(l), 0u);
    EXPECT_EQ(l->thinkDelay, 16);
    EXPECT_EQ(queued(SmBlast::kType), 1);
    // The next think finds it dead and falls back to the long wait.
    l->event(l, 0, 0);
    EXPECT_EQ(l->thinkDelay, 1024);
}

} // namespace
