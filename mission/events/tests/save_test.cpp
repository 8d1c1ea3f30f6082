// Mission save slots: the file written field by field at its offsets, applied
// over the same mission freshly read, refused when it belongs to another
// mission, pilot or mission file or is damaged; and the saved-games rows.
#include "mission/events/tests/events_fixture.h"

#include "foundation/files/bytes.h"
#include "foundation/text/config.h"
#include "foundation/text/crc.h"
#include "mission/session/mission_save.h"
#include "ui/frontend/mainact.h"
#include "ui/frontend/menulist.h"
#include "world/player/player.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

using namespace eventtest;

namespace {

// Four objects carry mission ids (11, 12, 21 and 31), so the header test expects four object
// records; the box markers keep id 0 and get none. Event 0 asks the load parity and event 1 asks
// switch 2. Each has one trigger, so event 1's trigger run starts at index 1. Its repeat flag and
// its delay of 300 are looked up again in the saved record.
DkBmsMission saveMission()
{
    DkBmsMission m;
    m.organics = {object(kPerson, 11, 5, 5, 5), object(kPerson, 12, 5, 50, 50)};
    m.items = {object(kVehicle, 21, 6, 20, 20)};
    m.decorations = {object(kBuilding, 31, 6, 60, 60)};
    m.markers = {marker(kBoxMarker, 1, 0, 0), marker(kBoxMarker, 1, 10, 10)};
    m.eventList = {event({trig(5, 0)}, {setSwitch(1)}), event({trig(4, 0, 2)}, {setSwitch(3)}, EVENT_REPEAT)};
    m.eventList[1].delay = 300;
    return m;
}

// Each test starts with m01.bms in the temporary folder, the same mission loaded and pilot 0
// configured. The usual course is to change the running state, write a save, restart with start()
// and read the save back, so that a value that comes back must have come from the file.
struct Saves : Events {
    using worldtest::World::dir; // the refusal cases rewrite the save in it

    // The base set-up goes first, since it resets the world and loads the items that the mission's
    // objects refer to. The mission name and the pilot index are then set because a save is
    // accepted only under the same two, as the refusal cases show.
    void SetUp() override
    {
        Events::SetUp();
        config_Block.player_index = 0;
        std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "m01.bms");
        writeMission(saveMission());
        ASSERT_TRUE(start());
    }
    // Keeps three forms of one mission in step: the description for start(), the built bytes for
    // the checksum test and the file on disk that a save reads. Calling it again with a changed
    // mission makes earlier saves stale, since their stored checksum no longer matches.
    void writeMission(const DkBmsMission& m)
    {
        mission = m;
        bytes = dkbms_Build(m);
        dir.write("m01.bms", bytes);
    }
    // The mission freshly read from its file, as a restart leaves it.
    bool start()
    {
        // load() takes the mission by reference and replaces its event list, so it gets a copy and
        // the member stays as it was written.
        DkBmsMission m = mission;
        std::vector<DkBmsEvent> events = m.eventList;
        return load(m, events) == 1;
    }
    std::vector<uint8_t> file(const char* name) { return dir.read(name); }
    DkBmsMission mission;
    std::vector<uint8_t> bytes;
};

// Moves an object, the fact tables, the win and lose masks, the clock, an event, a trigger and a
// group away from their start values, then saves, restarts and loads.
TEST_F(Saves, a_save_applied_over_the_fresh_mission_brings_the_mission_back)
{
    byId(11)->pos.pos = {7 * U, 8 * U, 9 * U};
    byId(11)->hp = 42;
    // A reference to another object: after the load it must point at whatever object has id 12 in
    // the restarted mission.
    byId(11)->aidata->target = byId(12);
    byId(21)->team = 3;
    event_NoteObjectHitObject(11, 21);
    // Group 5, list 2, number 7: with 128 words for a group this is word 5 * 128 + 2 = 642, bit 7,
    // which is read back directly after the load.
    event_SetGroupFlag(5, 2, 7);
    event_WinMask = 1u << 3;
    event_LoseMask = 1u << 1;
    game_StartSettings.playClock = 4321;
    // A delay that has run down from 300 to 236 must go on from 236 and not start over.
    ev(1).delayCountdown = 236;
    ev(1).fired = 1;
    event_Blocks.triggers[1].a = 9; // a trigger record comes back whole
    group_Table[5].alert = GROUP_RED;
    const uint32_t parity = event_LoadParity;
    ASSERT_EQ(mission_WriteSave("0_m01_1.bmx", "before the bridge"), 1);

    ASSERT_TRUE(start());
    // Full health shows that the restart dropped the 42. Without this check the test could pass on
    // a load that did nothing.
    ASSERT_EQ(byId(11)->hp, 100);
    ASSERT_EQ(mission_ReadSave("0_m01_1.bmx", 0), 1);
    EXPECT_EQ(byId(11)->pos.pos.x, 7 * U);
    EXPECT_EQ(byId(11)->pos.pos.z, 9 * U);
    EXPECT_EQ(byId(11)->hp, 42);
    EXPECT_EQ(byId(11)->aidata->target, byId(12));
    EXPECT_EQ(byId(21)->team, 3);
    // The hit is asked for through a hand-built trigger of class 2, sub-type 17, so the restored
    // table is checked the way events use it.
    MissionTrigger hit{};
    hit.kind = 2;
    hit.sub = 17;
    hit.a = 11;
    hit.b = 21;
    EXPECT_EQ(trigger_Evaluate(&hit), 1);
    EXPECT_EQ(trigger_FactWords(FACT_GROUP_WAYPOINTS)[5 * 128 + 2], 1u << 7);
    EXPECT_EQ(event_WinMask, 1u << 3);
    EXPECT_EQ(event_LoseMask, 1u << 1);
    EXPECT_EQ(event_LoadParity, parity);
    EXPECT_EQ(game_StartSettings.playClock, 4321u);
    EXPECT_EQ(ev(1).delayCountdown, 236);
    EXPECT_EQ(ev(1).fired, 1);
    // This is an index into the trigger array. Event 0 has one trigger, so event 1 begins at 1.
    EXPECT_EQ(ev(1).firstTrigger, 1u);
    EXPECT_EQ(event_Blocks.triggers[1].a, 9);
    EXPECT_EQ(group_Table[5].alert, GROUP_RED);
}

TEST_F(Saves, the_header_holds_its_fields_at_their_offsets)
{
    std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "m01.bms");
    ASSERT_EQ(mission_WriteSave("h.bmx", "a title longer than twenty-three"), 1);
    const std::vector<uint8_t> f = file("h.bmx");
    // Asserted first because the reads below index straight into the bytes.
    ASSERT_GE(f.size(), 340u);
    EXPECT_EQ(bytes_GetU32(&f[0]), 340u);
    EXPECT_EQ(std::memcmp(&f[4], "spkm", 4), 0);
    EXPECT_EQ(bytes_GetU32(&f[8]), 236u);
    EXPECT_EQ(bytes_GetU32(&f[12]), 4u); // 11, 12, 21, 31: no player, no markers (mission id 0)
    EXPECT_EQ(bytes_GetU32(&f[16]), 2108u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&f[20]), "m01.bms");
    // The field keeps 23 characters and a terminating zero, so this title of 32 characters ends
    // after "twe".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[44])), "a title longer than twe");
    // The fact tables follow the records in their data order; the header's slots differ.
    const uint32_t first = 340 + 2108 + 236 + 4 * 236;
    // Here first is 340 + 2108 + 236 + 944 = 3628. A table's slot is a pair: the offset, and four
    // bytes later the size.
    EXPECT_EQ(bytes_GetU32(&f[72]), first); // group spotted group
    EXPECT_EQ(bytes_GetU32(&f[76]), 512u);
    // This table starts at 8236 and the next one checked at 11308, yet its slot at 144 lies behind
    // the other's at 120. Code that reads a save must go by the stored offsets, not by the order
    // of the slots.
    EXPECT_EQ(bytes_GetU32(&f[144]), first + 3 * 512 + 3 * 1024); // object spotted group
    EXPECT_EQ(bytes_GetU32(&f[120]), first + 3 * 512 + 6 * 1024); // object spotted object
    EXPECT_EQ(bytes_GetU32(&f[176 + 4]), 65536u);
    const uint32_t events = first + 3 * 512 + 6 * 1024 + 3 * 2048 + 32768 + 65536;
    // The events begin where the last fact table ends, at 115756. Two records of 24 bytes later,
    // at 115804, comes the next block.
    EXPECT_EQ(bytes_GetU32(&f[196]), events);
    EXPECT_EQ(bytes_GetU32(&f[200]), 2u);
    EXPECT_EQ(bytes_GetU32(&f[204]), 24u);
    EXPECT_EQ(bytes_GetU32(&f[208]), events + 2 * 24);
    EXPECT_EQ(bytes_GetU32(&f[240]), 38400u);
    EXPECT_EQ(bytes_GetU32(&f[252]), 64u);
    EXPECT_EQ(bytes_GetU32(&f[256]), 64u);
    // The checksum covers the mission file's bytes, not the save's own. It ties a save to one
    // exact mission file.
    EXPECT_EQ(bytes_GetU32(&f[272]), crc_Block(bytes.data(), static_cast<uint32_t>(bytes.size())));
    // The second event's record: the file's layout, with its trigger run as an index.
    const uint8_t* e = &f[events + 24];
    EXPECT_EQ(e[0], EVENT_REPEAT);
    EXPECT_EQ(bytes_GetU32(e + 4), 1u);
    EXPECT_EQ(bytes_GetU32(e + 8), 1u);
    EXPECT_EQ(bytes_GetU16(e + 18), 300u);
    EXPECT_EQ(e[21], 1);
}

// The player block goes field by field to its offsets; its references are mission
// ids or nothing, and a load keeps what belongs to the running game.
TEST_F(Saves, the_player_block_round_trips_its_fields_and_keeps_the_running_references)
{
    // player_State is a global that outlives the test, so it is copied here and put back at the
    // end.
    const PlayerState before = player_State;
    dcb* marker = nullptr;
    for (int32_t i = 0; !marker && i < DCB_POOL_SIZE[3]; ++i)
        if (dcb_Pools.pool[3][i].item)
            marker = &dcb_Pools.pool[3][i];
    ASSERT_NE(marker, nullptr);
    // Markers load with mission id 0, which does not single one out. With 77 the reference can be
    // written as a number and looked up again.
    marker->missionId = 77;
    // A reference and not a copy: it goes on naming the global after player_State is cleared
    // below.
    PlayerState& s = player_State;
    // Negative values and array elements past the first are used, so that a wrong width, element
    // size or start offset shows up in the bytes.
    s.viewRaiseOffset = -900;
    s.carried[0] = 30;
    s.carried[20] = 7;
    s.clips[9] = 5;
    s.selectedSlot = 44;
    s.cameraWord1 = 0x20000;
    s.lookPitch = 0xdfffffffu;
    s.flash[0] = 200;
    s.flash[2] = 128;
    s.weaponPlace.pos.y = -3 * U;
    s.weaponPlace.ang[2] = 0x40000000u;
    s.weaponMatrix.m[2][3] = 0x123456;
    s.recoilKick[1] = -256;
    s.nightVision = 2;
    s.marked = marker;
    s.sightStep = 2;
    s.heliControlMode = 6;
    s.teamCursor = byId(12);
    ASSERT_EQ(mission_WriteSave("pb.bmx", "pb"), 1);
    const std::vector<uint8_t> f = file("pb.bmx");
    const uint8_t* b = &f[340];
    EXPECT_EQ(bytes_GetU32(b + 0), 0u); // the body is a reference: not stored
    EXPECT_EQ(bytes_GetU32(b + 16), 0xFFFFFC7Cu);
    EXPECT_EQ(bytes_GetU32(b + 20), 30u);
    // Elements take four bytes: carried[20] lies at 20 + 80 = 100. The clips start right behind it
    // at 104, so clips[9] is at 140.
    EXPECT_EQ(bytes_GetU32(b + 20 + 80), 7u);
    EXPECT_EQ(bytes_GetU32(b + 104 + 36), 5u);
    EXPECT_EQ(bytes_GetU32(b + 1108), 44u);
    EXPECT_EQ(bytes_GetU32(b + 1232), 0u);
    EXPECT_EQ(bytes_GetU32(b + 1240), 0xdfffffffu);
    EXPECT_EQ(bytes_GetU32(b + 1252), 128u);
    EXPECT_EQ(bytes_GetU32(b + 1328), static_cast<uint32_t>(-3 * U));
    EXPECT_EQ(bytes_GetU32(b + 1344), 0x40000000u);
    // Rows of four words, 16 bytes each: m[2][3] is at 1348 + 32 + 12 = 1392.
    EXPECT_EQ(bytes_GetU32(b + 1348 + 2 * 16 + 12), 0x123456u);
    EXPECT_EQ(bytes_GetU32(b + 1400), 0xFFFFFF00u);
    EXPECT_EQ(bytes_GetU32(b + 1408), 2u);
    // The pointer to the marker is written as the marker's mission id.
    EXPECT_EQ(bytes_GetU32(b + 1416), 77u);
    EXPECT_EQ(bytes_GetU32(b + 1928), 2u);
    EXPECT_EQ(bytes_GetU32(b + 1932), 6u);
    EXPECT_EQ(bytes_GetU32(b + 1936), 0u);

    ASSERT_TRUE(start());
    for (int32_t i = 0; i < DCB_POOL_SIZE[3]; ++i)
        if (dcb_Pools.pool[3][i].item) {
            dcb_Pools.pool[3][i].missionId = 77; // the restarted marker, found again by its id
            marker = &dcb_Pools.pool[3][i];
            break;
        }
    // Cleared so that a value found below must come from the load. flash[0] and teamCursor then
    // get values other than the 200 and person 12 set before the save, which shows that the load
    // leaves these two alone.
    player_State = PlayerState{};
    s.flash[0] = 9;
    s.teamCursor = byId(11);
    ASSERT_EQ(mission_ReadSave("pb.bmx", 0), 1);
    EXPECT_EQ(s.viewRaiseOffset, -900);
    EXPECT_EQ(s.carried[20], 7);
    EXPECT_EQ(s.clips[9], 5);
    EXPECT_EQ(s.selectedSlot, 44);
    EXPECT_EQ(s.lookPitch, 0xdfffffffu);
    EXPECT_EQ(s.flash[2], 128);
    EXPECT_EQ(s.weaponPlace.ang[2], 0x40000000u);
    EXPECT_EQ(s.weaponMatrix.m[2][3], 0x123456);
    EXPECT_EQ(s.recoilKick[1], -256);
    // Id 77 is resolved among the restarted mission's objects, which is why the marker was fetched
    // and numbered again above.
    EXPECT_EQ(s.marked, marker);
    EXPECT_EQ(s.heliControlMode, 6);
    EXPECT_EQ(s.lastObjective, nullptr);
    EXPECT_EQ(s.flash[0], 9);          // kept
    EXPECT_EQ(s.teamCursor, byId(11)); // kept
    player_State = before;
}

// One row of the refusal table. change runs after the save is written and before it is read; loads
// is the expected return of mission_ReadSave. change is a plain function pointer, so the lambdas
// cannot capture and reach what they need through the fixture.
struct Refusal {
    const char* name;
    void (*change)(Saves& f);
    int32_t loads;
};
struct Refusals : Saves, ::testing::WithParamInterface<Refusal> {};

// The save is taken at full health and 55 is set after it, so the health tells what happened: 55
// means that nothing was applied, 100 that the save was.
TEST_P(Refusals, leave_the_running_mission_untouched)
{
    ASSERT_EQ(mission_WriteSave("r.bmx", "r"), 1);
    byId(11)->hp = 55;
    GetParam().change(*this);
    EXPECT_EQ(mission_ReadSave("r.bmx", 0), GetParam().loads);
    if (!GetParam().loads)
        EXPECT_EQ(byId(11)->hp, 55);
    else
        EXPECT_EQ(byId(11)->hp, 100);
}

// Shortens the save to its first size bytes, as a write broken off midway would leave it. A size
// above the file's would pad it with zeros instead.
void cut(Saves& f, size_t size)
{
    std::vector<uint8_t> b = f.file("r.bmx");
    b.resize(size);
    f.dir.write("r.bmx", b);
}

// The first two rows must load: the name comparison ignores letter case, so M01.BMS matches the
// stored m01.bms. The rows after them each spoil one thing. The cuts fall in different blocks:
// 2748 is 64 bytes into the 236-byte block that starts at 2684, and 40000 lies between the start
// of the fact tables at 3628 and their end at 115756.
INSTANTIATE_TEST_SUITE_P(
    Events, Refusals,
    ::testing::Values(Refusal{"the_same_save", [](Saves&) {}, 1},
                      Refusal{"the_mission_name_in_other_letters",
                              [](Saves&) { std::snprintf(game_StartSettings.missionFile, 64, "M01.BMS"); }, 1},
                      Refusal{"another_mission",
                              [](Saves&) { std::snprintf(game_StartSettings.missionFile, 64, "b.bms"); }, 0},
                      Refusal{"another_pilot", [](Saves&) { config_Block.player_index = 1; }, 0},
                      Refusal{"an_edited_mission_file",
                              [](Saves& f) {
                                  // The name stays m01.bms but the bytes change, so the checksum
                                  // kept at offset 272 of the save no longer matches the file.
                                  DkBmsMission m = f.mission;
                                  m.windSpeed = 3;
                                  f.writeMission(m);
                              },
                              0},
                      Refusal{"a_wrong_magic",
                              [](Saves& f) {
                                  std::vector<uint8_t> b = f.file("r.bmx");
                                  // Offset 4 holds the first letter of "spkm".
                                  b[4] = 'X';
                                  f.dir.write("r.bmx", b);
                              },
                              0},
                      Refusal{"a_player_block_size_that_is_not_2108",
                              [](Saves& f) {
                                  std::vector<uint8_t> b = f.file("r.bmx");
                                  // The size is stored low byte first: 2108 is 0x083C, and a low
                                  // byte of 0x3B makes it 0x083B.
                                  b[16] = 0x3B; // 2107
                                  f.dir.write("r.bmx", b);
                              },
                              0},
                      Refusal{"only_the_header", [](Saves& f) { cut(f, 340); }, 0},
                      Refusal{"cut_in_the_object_records", [](Saves& f) { cut(f, 340 + 2108 + 300); }, 0},
                      Refusal{"cut_in_the_fact_tables", [](Saves& f) { cut(f, 40000); }, 0},
                      Refusal{"cut_in_the_group_block", [](Saves& f) { cut(f, f.file("r.bmx").size() - 100); }, 0},
                      Refusal{"an_event_count_that_is_not_the_missions",
                              [](Saves& f) {
                                  std::vector<uint8_t> b = f.file("r.bmx");
                                  // The saved count is 2, as in the loaded mission. A save with
                                  // another number of events must not be applied over it.
                                  b[200] = 3;
                                  f.dir.write("r.bmx", b);
                              },
                              0},
                      Refusal{"a_block_offset_past_the_end",
                              [](Saves& f) {
                                  std::vector<uint8_t> b = f.file("r.bmx");
                                  // This is the top byte of the 32-bit offset at 248, so the
                                  // offset becomes at least 0x7F000000, far past the end of the
                                  // file.
                                  b[248 + 3] = 0x7F;
                                  f.dir.write("r.bmx", b);
                              },
                              0},
                      Refusal{"a_missing_file", [](Saves& f) { std::filesystem::remove(f.dir.path / "r.bmx"); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving also reads the mission file, so it can fail for a reason that has nothing to do with the
// slot. The slot must then still hold its old bytes and not a partial file.
TEST_F(Saves, a_failed_save_keeps_the_slot_it_would_have_replaced)
{
    ASSERT_EQ(mission_WriteSave("k.bmx", "first"), 1);
    const std::vector<uint8_t> before = file("k.bmx");
    dir.write("m01.bms", std::vector<uint8_t>{}); // an empty mission file ends the save
    EXPECT_EQ(mission_WriteSave("k.bmx", "second"), 0);
    EXPECT_EQ(file("k.bmx"), before);
    // Puts the mission file back, so that the next failure comes from the folder alone.
    writeMission(mission);
    EXPECT_EQ(mission_WriteSave("no-such-folder/k.bmx", "third"), 0); // nothing can be created there
    EXPECT_FALSE(std::filesystem::exists(dir.path / "no-such-folder"));
}

// A half-open door is not stored: state 1 is written as 2 and state 3 as 0, the state in which
// each movement ends. After the load the opening agrees with the state, 0x10000 for an open door
// and 0 for a closed one.
TEST_F(Saves, a_moving_door_is_saved_at_the_end_it_moves_to)
{
    // Guards the three writes below, which index the door array directly.
    ASSERT_GE(items_DoorCount, 3);
    items_Doors[0].state = 1; // opening
    items_Doors[1].state = 3; // closing
    items_Doors[2].state = 2;
    ASSERT_EQ(mission_WriteSave("d.bmx", "d"), 1);
    const std::vector<uint8_t> f = file("d.bmx");
    // The header's word at 236 gives the start of the door block, which holds one byte for a door.
    const uint32_t at = bytes_GetU32(&f[236]);
    EXPECT_EQ(f[at], 2);
    EXPECT_EQ(f[at + 1], 0);
    EXPECT_EQ(f[at + 2], 2);
    EXPECT_EQ(f[at + 3], 0); // not in use
    ASSERT_TRUE(start());
    ASSERT_EQ(mission_ReadSave("d.bmx", 0), 1);
    EXPECT_EQ(items_Doors[0].state, 2u);
    EXPECT_EQ(items_Doors[0].opening, 0x10000u);
    EXPECT_EQ(items_Doors[1].opening, 0u);
}

// Event 0's trigger is of class 5, the load parity. Its fired mark is saved as 1 and yet comes
// back as 0, so the event can run again after the load. Event 1, which asks a switch, keeps its
// mark in the first test.
TEST_F(Saves, an_event_that_asks_the_load_parity_is_armed_again_by_a_load)
{
    ev(0).fired = 1;
    ASSERT_EQ(mission_WriteSave("p.bmx", "p"), 1);
    ASSERT_TRUE(start());
    ASSERT_EQ(mission_ReadSave("p.bmx", 0), 1);
    EXPECT_EQ(ev(0).fired, 0);
}

// The inputs of one slot name and the file name expected from them.
struct SlotName {
    int32_t pilot;
    const char* mission;
    int32_t slot;
    const char* name;
};
// The name is built from the arguments, so these cases need no loaded mission.
struct SlotNames : ::testing::TestWithParam<SlotName> {};

// Underscores keep the digits of neighbouring parts apart. The mission part ends at the first dot,
// so a.b.bms gives "a", and a name without a dot is used whole.
TEST_P(SlotNames, name_pilot_mission_and_slot_apart)
{
    char out[96];
    mission_SlotFileName(out, sizeof out, GetParam().pilot, GetParam().mission, GetParam().slot);
    EXPECT_STREQ(out, GetParam().name);
}

// "1m013" would be both pilot 1, mission m01, slot 3 and pilot 1, mission m0, slot 13.
INSTANTIATE_TEST_SUITE_P(Events, SlotNames,
                         ::testing::Values(SlotName{0, "m01.bms", 3, "0_m01_3.bmx"},
                                           SlotName{1, "m01.bms", 3, "1_m01_3.bmx"},
                                           SlotName{1, "m0.bms", 13, "1_m0_13.bmx"},
                                           SlotName{2, "a.b.bms", 9, "2_a_9.bmx"},
                                           SlotName{0, "plain", 1, "0_plain_1.bmx"}));

// A finished save or load flips the colour, so two messages in a row can be told apart. Either
// colour may come first, so the test checks the pair and the change and not a fixed start.
TEST_F(Saves, the_slot_commands_alternate_their_message_colour)
{
    obj_Player = byId(11);
    const uint32_t first = mission_SaveMessageColour();
    ASSERT_EQ(mission_SaveSlot(2, "two"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "0_m01_2.bmx"));
    const uint32_t second = mission_SaveMessageColour();
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == 0xFFFFFFFFu && second == 0xFFC0C0C0u) || (first == 0xFFC0C0C0u && second == 0xFFFFFFFFu));
    EXPECT_EQ(mission_LoadSlotAtStart("missing.bmx"), 0);
    EXPECT_EQ(mission_SaveMessageColour(), second) << "file not found does not flip it";
    EXPECT_EQ(mission_LoadSlotAtStart("0_m01_2.bmx"), 1);
    EXPECT_EQ(mission_SaveMessageColour(), first);
    // A dead player cannot save: the command returns 0 and creates no file.
    obj_Player->flags |= DCB_DEAD;
    EXPECT_EQ(mission_SaveSlot(3, "dead"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "0_m01_3.bmx"));
}

// ---- the saved-games screen

void age(const TempDir& dir, const char* name, int seconds)
{
    namespace fs = std::filesystem;
    // The time is set outright, because files written moments apart could carry the same time and
    // leave their order open.
    fs::last_write_time(dir.path / name, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

// The ages of 100, 200 and 300 seconds give an order that differs from the order of writing. The
// three-byte file still gets a row, marked by extra = 1, while a real save shows its title.
TEST_F(Saves, the_saved_games_are_listed_newest_first_with_a_file_that_is_not_a_save)
{
    ASSERT_EQ(mission_WriteSave("0_m01_1.bmx", "old"), 1);
    ASSERT_EQ(mission_WriteSave("0_m01_2.bmx", "new"), 1);
    dir.write("junk.bmx", std::vector<uint8_t>{1, 2, 3});
    age(dir, "0_m01_1.bmx", 300);
    age(dir, "0_m01_2.bmx", 100);
    age(dir, "junk.bmx", 200);
    ASSERT_EQ(menus_ScanSavedGames(), 3);
    EXPECT_STREQ(menus_List.entries[0].file, "0_m01_2.bmx");
    EXPECT_STREQ(menus_List.entries[1].file, "junk.bmx");
    EXPECT_STREQ(menus_List.entries[2].file, "0_m01_1.bmx");
    EXPECT_STREQ(menus_EntryText(&menus_List.entries[0]), "new");
    EXPECT_EQ(menus_List.entries[1].extra, 1u);
}

// With nothing selected no file goes, but the cleared list has one row again, which shows the
// rescan. Once the row is selected, the same call removes the file and the list ends up empty.
TEST_F(Saves, delete_without_a_selection_deletes_nothing_and_rescans)
{
    ASSERT_EQ(mission_WriteSave("0_m01_1.bmx", "one"), 1);
    menus_ClearList();
    MnuButton b{};
    loadgame_del(&b, 1);
    EXPECT_EQ(menus_List.count, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "0_m01_1.bmx"));
    b.listIndex = 0;
    EXPECT_EQ(loadgame_slct(&b, 0), 1);
    loadgame_slct(&b, 1);
    loadgame_del(&b, 1);
    EXPECT_EQ(menus_List.count, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "0_m01_1.bmx"));
}

// Saved, the program ended (every module's state gone), started again: the
// saved-games screen resumes the save and the mission start applies it.
TEST_F(Saves, a_mission_saved_is_resumed_from_the_saved_games_screen_after_a_restart)
{
    // Person 12 stands at x 50 in a fresh mission, so 33 after the resume can be told from a plain
    // restart.
    byId(12)->pos.pos.x = 33 * U;
    event_WinMask = 4;
    ASSERT_EQ(mission_WriteSave("0_m01_4.bmx", "resume me"), 1);
    ASSERT_EQ(mission_WriteSave("0_m01_5.bmx", "older"), 1);
    // Makes this file the older one, so it is row 1 and 0_m01_4.bmx is row 0.
    age(dir, "0_m01_5.bmx", 500);

    world_Reset();
    // This also empties the mission name, which is why it has to be taken from the save's header
    // further down.
    game_StartSettings = {};
    config_Block.player_index = 0;
    ASSERT_EQ(menus_ScanSavedGames(), 2);
    MnuButton row{};
    row.listIndex = 0;
    loadgame_slct(&row, 1);
    menus_List.entries[1].sessionId = 1; // two selected: the one further down the list is resumed
    ASSERT_EQ(loadgame_play(&row, 1), 1);
    EXPECT_STREQ(game_StartSettings.saveFile, "0_m01_5.bmx");
    EXPECT_EQ(game_StartSettings.pendingSave, 1);
    // sessionId is the row's selection mark. With row 1 cleared, row 0 is the one left, and
    // playing again replaces the pending file name.
    menus_List.entries[1].sessionId = 0;
    ASSERT_EQ(loadgame_play(&row, 1), 1);
    EXPECT_STREQ(game_StartSettings.saveFile, "0_m01_4.bmx");

    // The mission start names the mission from the save's header.
    MissionSaveHeader h{};
    // Here 0 means success, unlike the save and load calls, which return 1.
    ASSERT_EQ(mission_ProbeSave(game_StartSettings.saveFile, &h), 0);
    EXPECT_STREQ(h.title, "resume me");
    std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "%s", h.missionFile);
    ASSERT_TRUE(start());
    ASSERT_EQ(mission_LoadSlotAtStart(game_StartSettings.saveFile), 1);
    EXPECT_EQ(byId(12)->pos.pos.x, 33 * U);
    EXPECT_EQ(event_WinMask, 4u);
}

} // namespace
