/*
 * Builds small missions in memory with the datakit writer, loads them and checks the global state
 * the loader leaves behind: the object pools, paths, zone boxes, doors and the error log. Network
 * and start settings are read during the load, so a test sets them first. Records keep their
 * place: one that is not made leaves an empty slot that still counts, which lets the tests find an
 * object by its position in the mission's list. Other tests call the object builder directly, or
 * feed damaged files and expect a refusal.
 */
#include "testsupport/mission.h"

#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/strtab.h"

#include <cstring>
#include <iterator>
#include <string>

using namespace worldtest;

namespace {

// One world unit in 16.16 fixed point.
constexpr int32_t U = 65536;

// Takes the position in whole units, so load results are compared with multiples of U. Fields not
// named here keep the writer's defaults.
DkBmsObject record(int32_t id, int32_t x = 0, int32_t y = 0)
{
    DkBmsObject r;
    r.itemId = id;
    r.x = x * U;
    r.y = y * U;
    return r;
}

// Shared by the tests below. The pool helper returns the address of a slot without checking the
// range, and also for a slot that holds no object; tests look at the slot's item, which is 0 when
// empty.
struct Bms : World {
    int32_t load(const DkBmsMission& m) { return loadMission(m); }
    dcb* pool(int32_t p, int32_t i) { return &dcb_Pools.pool[p][i]; }
    std::string logText()
    {
        std::vector<uint8_t> bytes = dir.read("_errlog.txt");
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(Bms, lists_become_objects_in_their_pools)
{
    DkBmsMission m;
    m.items = {record(2000, 1, 2), record(2000)};
    m.decorations = {record(3000)};
    m.markers = {record(6013), record(6013), record(6013)};
    m.organics = {record(1000)};
    ASSERT_EQ(load(m), 1);
    // The pool numbers do not follow the order of the file's lists: organics go to pool 0, items
    // to 1, decorations to 2 and markers to 3.
    EXPECT_EQ(dcb_Pools.count[1], 2);
    EXPECT_EQ(dcb_Pools.count[2], 1);
    EXPECT_EQ(dcb_Pools.count[3], 3);
    EXPECT_EQ(dcb_Pools.count[0], 1);
    EXPECT_EQ(pool(1, 0)->itemDef, items_Get(index(2000)));
    EXPECT_EQ(pool(1, 0)->pos.pos.y, 2 * U);
    EXPECT_NE(pool(0, 0)->aidata, nullptr);
    EXPECT_STREQ(bms_Header.name, "Mission");
}

TEST_F(Bms, headings_turn_from_compass_degrees)
{
    DkBmsMission m;
    for (int16_t h : {90, 0, 180}) {
        DkBmsObject r = record(2000);
        r.heading = h;
        r.pitch = 45;
        m.items.push_back(r);
    }
    ASSERT_EQ(load(m), 1);
    // Compass degrees run clockwise from north, while the stored angle is 90 minus the heading,
    // with a full turn as 2^32. So 90 gives 0, 0 gives a quarter turn, and 180 gives -90, which
    // wraps to 0xC0000000. Pitch is scaled but not turned: 45 is an eighth, 0x20000000.
    EXPECT_EQ(pool(1, 0)->pos.ang[0], 0u);
    EXPECT_EQ(pool(1, 1)->pos.ang[0], 0x40000000u);
    EXPECT_EQ(pool(1, 2)->pos.ang[0], 0xC0000000u);
    EXPECT_EQ(pool(1, 0)->pos.ang[1], 0x20000000u);
}

TEST_F(Bms, think_delays_are_staggered_by_11_modulo_60)
{
    DkBmsMission m;
    // Eight objects are needed to see the wrap: the seventh would get 66 and gets 6.
    for (int i = 0; i < 8; ++i)
        m.items.push_back(record(2000));
    ASSERT_EQ(load(m), 1);
    const int32_t expected[8] = {0, 11, 22, 33, 44, 55, 6, 17};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pool(1, i)->thinkDelay, expected[i]) << i;
}

TEST_F(Bms, a_single_player_record_is_skipped_in_multiplayer)
{
    DkBmsMission m;
    DkBmsObject r = record(1000);
    r.placeFlags = 0x40;
    m.organics = {r, record(1000)};
    net_MultiplayerGame = 1;
    ASSERT_EQ(load(m), 1);
    // The skipped record's slot stays empty and the next record still goes to slot 1, so numbers
    // that refer to list positions remain right.
    EXPECT_EQ(pool(0, 0)->item, 0u);
    EXPECT_NE(pool(0, 1)->item, 0u);
    EXPECT_EQ(dcb_Pools.count[0], 2);
}

// Which records a game makes, by placement flags, team and the "4Team" attribute.
struct PlaceCase {
    // Becomes the name of the test, so it has to be unique and made of letters, digits and
    // underscores.
    const char* what;
    int32_t id;
    // In the cases below 0x10 applies the player minimum, 0x20 the maximum, 0x40 limits a record
    // to single player and 0x80 to multiplayer.
    uint32_t flags;
    uint8_t team;
    int8_t minPlayers, maxPlayers;
    int32_t multiplayer, playerLimit, numTeams, gameType;
    bool made;
};

// Bms is already a fixture, so the parameter comes in through WithParamInterface; TestWithParam
// would bring in a second test base class.
class Placement : public Bms, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placement, decides_whether_a_record_is_made)
{
    const PlaceCase& c = GetParam();
    DkBmsMission m;
    DkBmsObject r = record(c.id);
    r.placeFlags = c.flags;
    r.team = c.team;
    r.minPlayers = c.minPlayers;
    r.maxPlayers = c.maxPlayers;
    m.items = {r};
    // These globals decide which records are made, so they have to be set before the load.
    net_MultiplayerGame = c.multiplayer;
    net_GameType = c.gameType;
    game_StartSettings.playerLimit = c.playerLimit;
    game_StartSettings.numTeams = c.numTeams;
    ASSERT_EQ(load(m), 1);
    EXPECT_EQ(pool(1, 0)->item != 0, c.made);
    // Holds in both outcomes: a refused record still counts.
    EXPECT_EQ(dcb_Pools.count[1], 1);
}

// In multiplayer the player limit is compared inclusively: 8 meets a minimum or maximum of 8, but
// misses a minimum of 9 and passes a maximum of 7. In single player a record with a minimum is not
// made, while a maximum is ignored, as 16 over 0 shows. Item 2800 is made in multiplayer with four
// teams and game type 3, but not with type 2.
const PlaceCase kPlaceCases[] = {
    {"plain_in_single_player", 2000, 0, 0, 0, 0, 0, 16, 2, 0, true},
    {"multiplayer_minimum_met", 2000, 0x10, 0, 8, 0, 1, 8, 2, 1, true},
    {"multiplayer_minimum_missed", 2000, 0x10, 0, 9, 0, 1, 8, 2, 1, false},
    {"minimum_in_single_player", 2000, 0x10, 0, 0, 0, 0, 16, 2, 0, false},
    {"multiplayer_maximum_met", 2000, 0x20, 0, 0, 8, 1, 8, 2, 1, true},
    {"multiplayer_maximum_passed", 2000, 0x20, 0, 0, 7, 1, 8, 2, 1, false},
    {"maximum_in_single_player", 2000, 0x20, 0, 0, 0, 0, 16, 2, 0, true},
    {"single_player_only_in_multiplayer", 2000, 0x40, 0, 0, 0, 1, 16, 2, 1, false},
    {"multiplayer_only_in_single_player", 2000, 0x80, 0, 0, 0, 0, 16, 2, 0, false},
    {"multiplayer_only_in_multiplayer", 2000, 0x80, 0, 0, 0, 1, 16, 2, 1, true},
    {"team_3_without_four_teams", 2000, 0, 3, 0, 0, 1, 16, 2, 1, false},
    {"team_4_with_four_teams", 2000, 0, 4, 0, 0, 1, 16, 4, 1, true},
    {"four_team_item_in_team_game_of_four", 2800, 0, 0, 0, 0, 1, 16, 4, 3, true},
    {"four_team_item_in_game_type_2", 2800, 0, 0, 0, 0, 1, 16, 4, 2, false},
    {"four_team_item_with_two_teams", 2800, 0, 0, 0, 0, 1, 16, 2, 8, false},
    {"four_team_item_in_single_player", 2800, 0, 0, 0, 0, 0, 16, 4, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Bms, Placement, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Bms, placement_flags_map_to_the_ai_behaviour_flags)
{
    // Pairs of placement bit and resulting behaviour flag. Most bits move, and 0x4 and 0x8 trade
    // places, so the value cannot be copied through. 0x10 and 0x80 are absent because a
    // single-player game makes no record from them.
    const uint32_t map[][2] = {{0x1, 0x1},         {0x2, 0x2},         {0x4, 0x8},          {0x8, 0x4},
                               {0x100, 0x10},      {0x200, 0x20},      {0x400, 0x100},      {0x800, 0x200},
                               {0x1000, 0x400},    {0x2000, 0x800},    {0x4000, 0x40000},   {0x8000, 0x8000},
                               {0x10000, 0x10000}, {0x40000, 0x80000}, {0x80000, 0x100000}, {0x100000, 0x200000}};
    DkBmsMission m;
    for (const auto& row : map) {
        DkBmsObject r = record(1000);
        r.placeFlags = row[0];
        m.organics.push_back(r);
    }
    DkBmsObject other = record(1000);
    // Bits that set no behaviour flag. 0x20 and 0x40 do not stop the record in single player, so
    // the object exists and its flags must be zero, while the class fields are changed.
    other.placeFlags = 0x20000 | 0x20 | 0x40;
    m.organics.push_back(other);
    ASSERT_EQ(load(m), 1);
    for (size_t i = 0; i < std::size(map); ++i)
        EXPECT_EQ(pool(0, static_cast<int32_t>(i))->aidata->flags, map[i][1]) << std::hex << map[i][0];
    dcb* last = pool(0, static_cast<int32_t>(std::size(map)));
    // Stops here if the slot is empty, since the next line follows its aidata pointer.
    ASSERT_NE(last->item, 0u);
    EXPECT_EQ(last->aidata->flags, 0u);
    EXPECT_EQ(last->classArea[0], 0x14000000u);
    EXPECT_EQ(last->classNumber, 65536);
}

TEST_F(Bms, the_player_start_makes_nothing_with_option_bit_0x20)
{
    DkBmsMission m;
    m.organics = {record(5305)};
    // The same record without bit 0x20 makes an object in the next test, so the bit is what leaves
    // the slot empty here.
    game_StartSettings.optionWord = 0x4204 | 0x20;
    ASSERT_EQ(load(m), 1);
    EXPECT_EQ(pool(0, 0)->item, 0u);
    EXPECT_EQ(dcb_Pools.count[0], 1);
}

TEST_F(Bms, the_player_start_becomes_the_body_of_the_class)
{
    DkBmsMission m;
    m.organics = {record(5305)};
    ASSERT_EQ(load(m), 1);
    EXPECT_EQ(pool(0, 0)->itemDef, items_Get(index(4999)));
    // The second load runs over the first one's result. The slot must end up empty, so the loader
    // has to clear the old object as well as skip the record.
    net_MultiplayerGame = 1;
    ASSERT_EQ(load(m), 1);
    EXPECT_EQ(pool(0, 0)->item, 0u);
}

TEST_F(Bms, attached_weapons_follow_the_items_with_the_parents_link)
{
    DkBmsMission m;
    m.items = {record(2000), record(2500, 4, 5)};
    ASSERT_EQ(load(m), 1);
    // The file holds two items, but the loaded header's count grows by the two weapons, so code
    // that goes by this count reaches them too.
    EXPECT_EQ(bms_Header.itemCount, 4);
    EXPECT_EQ(dcb_Pools.count[1], 4);
    dcb* parent = pool(1, 1);
    EXPECT_NE(parent->link, 0);
    // The weapons come after the last item of the file, in slots 2 and 3, so the positions of the
    // file's own items do not move. Their attach slots count from 0 and they start at the parent's
    // position.
    for (int i = 2; i < 4; ++i) {
        dcb* gun = pool(1, i);
        EXPECT_EQ(gun->itemDef, items_Get(index(2600)));
        EXPECT_EQ(gun->parent, parent);
        EXPECT_EQ(gun->link, parent->link);
        EXPECT_EQ(gun->attachSlot, i - 2);
        EXPECT_EQ(gun->pos.pos.x, 4 * U);
    }
}

TEST_F(Bms, paths_of_one_point_stop_and_bad_paths_are_skipped)
{
    DkBmsMission m;
    m.markers = {record(6013), record(6013)};
    m.paths.resize(4);
    m.paths[1].markers = {1};
    m.paths[2].markers = {0, 1};
    // The stored count claims 40 markers although two are given. A path refused for its count or
    // for a marker like 600 below ends up with count 0, and the load itself still succeeds.
    m.paths[2].countOverride = 40;
    m.paths[3].markers = {0, 600};
    ASSERT_EQ(load(m), 1);
    // A path with a single point is kept, but gets flag bit 1.
    EXPECT_EQ(bms_GetPath(1)->flags & 1, 1u);
    EXPECT_EQ(bms_GetPath(1)->count, 1u);
    EXPECT_EQ(bms_GetPath(2)->count, 0u);
    EXPECT_EQ(bms_GetPath(3)->count, 0u);
    // Path numbers run from 0 to 127; the first one beyond gives null.
    EXPECT_EQ(bms_GetPath(128), nullptr);
}

TEST_F(Bms, bad_group_and_path_numbers_are_dropped)
{
    DkBmsMission m;
    DkBmsObject r = record(1000);
    r.group = 70;
    r.path = -3;
    r.pathPoint = 5;
    DkBmsObject good = record(1000);
    good.group = 9;
    good.path = 2;
    good.pathPoint = 1;
    m.organics = {r, good};
    m.markers = {record(6013)};
    m.paths.resize(3);
    // Makes path 2 itself bad. The second record may still refer to it, because its path number is
    // in range: the checks below expect followPath 1 and path 2.
    m.paths[2].markers = {0, 700};
    // Logging is switched on just for the load, whose messages are then read from the log file.
    errlog_Enable(1);
    ASSERT_EQ(load(m), 1);
    errlog_Enable(0);
    const std::string log = logText();
    EXPECT_NE(log.find("group 70 skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("path -3 point 5 skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("path 2 skipped"), std::string::npos) << log;
    // A bad number costs the object its group or path, not its existence.
    EXPECT_EQ(pool(0, 0)->group, 0);
    EXPECT_EQ(pool(0, 0)->aidata->followPath, 0u);
    EXPECT_EQ(pool(0, 1)->group, 9);
    EXPECT_EQ(pool(0, 1)->aidata->followPath, 1u);
    EXPECT_EQ(pool(0, 1)->aidata->path, 2);
    EXPECT_EQ(pool(0, 1)->aidata->pathPoint, 1);
}

TEST_F(Bms, ai_fields_come_from_the_record)
{
    DkBmsMission m;
    m.flags = BMSF_LOW_SIGHT;
    DkBmsObject r = record(1000);
    r.aiPercent = 50;
    r.aiSight = 100;
    r.aiBaseRange = 30;
    r.aiRange1 = 0;
    r.aiRange2 = 12;
    r.aiFov = 90;
    r.aiTime[0] = 2;
    r.aiAngle = 90;
    r.placeFlags = 0x4 | 0x4000;
    DkBmsObject zero = record(1000);
    m.organics = {r, zero};
    ASSERT_EQ(load(m), 1);
    const Aidata* a = pool(0, 0)->aidata;
    // The scale is 65536 * 100 / percent, so 50 gives twice 65536, and the complement is 100 - 50.
    EXPECT_EQ(a->aiScale, 131072);
    EXPECT_EQ(a->aiComplement, 50);
    // 9830 is 15 per cent of 65536, so the result stands at about 85 per cent.
    EXPECT_EQ(a->sightFactor, 65536 - 9830);
    EXPECT_EQ(a->baseRange, 30 * U);
    // A range1 of 0 in the record falls back to the base range of 30; range2 has its own value and
    // keeps it.
    EXPECT_EQ(a->range1, 30 * U);
    EXPECT_EQ(a->range2, 12 * U);
    // Angles are scaled to the width of their target: 90 degrees is a quarter of 65536 here and a
    // quarter of 256 for angle below. Times are multiplied by 62, so 2 becomes 124.
    EXPECT_EQ(a->fov, 16384u);
    EXPECT_EQ(a->time[0], 124);
    EXPECT_EQ(a->angle, 64);
    EXPECT_EQ(a->flags, 0x8u | 0x40000u);
    const Aidata* z = pool(0, 1)->aidata;
    // A percentage of 0 gives the neutral scale of 65536, where the formula would divide by zero.
    // The complement still follows the rule: 100 - 0.
    EXPECT_EQ(z->aiScale, 65536);
    EXPECT_EQ(z->aiComplement, 100);
}

TEST_F(Bms, markers_keep_their_numbers_and_texts)
{
    DkBmsMission m;
    DkBmsObject wp = record(6013);
    wp.pathPoint = 7;
    m.markers = {wp};
    ASSERT_EQ(load(m), 1);
    // For a marker the record's path point becomes its number.
    EXPECT_EQ(pool(3, 0)->classNumber, 7);
}

TEST_F(Bms, names_from_a_string_table_are_cut_to_15_characters)
{
    // The keys carry the number with three digits: name number 7 looks up STRNAME007, waypoint 3
    // looks up STRWPNAME003 in its own section.
    std::vector<uint8_t> table = dkstr_Build(
        {{"PeopleNames", {{"STRNAME007", "Sergeant Averyverylongname"}}}, {"WPNames", {{"STRWPNAME003", "Bridge"}}}});
    // A view into the vector's bytes, not a copy, so the vector must live as long as the table is
    // used.
    const auto* t = reinterpret_cast<const TextTable*>(table.data());
    dcb o{};
    BmsObject r{};
    r.itemId = 1000;
    r.nameNumber = 7;
    bms_MakeDcb(&o, &r, t);
    EXPECT_STREQ(o.name, "Sergeant Averyv");
    // Resets the record so that name number 7 does not carry over. The object is reused as it is,
    // which also shows that the builder replaces the old name.
    r = {};
    r.itemId = 6005;
    r.waypoint = 3;
    r.aiTime[0] = 2;
    r.markerWord = 9;
    bms_MakeDcb(&o, &r, t);
    EXPECT_STREQ(o.name, "Bridge");
    EXPECT_EQ(o.markerWait, 124);
    EXPECT_EQ(o.markerWord, 9u);
    // The record's radius is 0 here, and the object gets one whole unit.
    EXPECT_EQ(o.radius, 65536);
    EXPECT_EQ(o.moveState, 3);
    // No entry exists for number 8, so the name must become empty instead of keeping "Bridge".
    r.nameNumber = 8;
    r.itemId = 2000;
    bms_MakeDcb(&o, &r, t);
    EXPECT_STREQ(o.name, "");
}

TEST_F(Bms, zone_boxes_are_stored_in_order_with_terminated_names)
{
    DkBmsMission m;
    DkBmsBox box;
    // The x corners are swapped and the z corners are in order. The loader sorts each axis by
    // itself, so x turns into 2 to 10 and z stays as it is.
    box.min[0] = 10 * U;
    box.max[0] = 2 * U;
    box.min[2] = 5;
    box.max[2] = 9;
    box.kind = 3;
    // Must run before the box is copied into the mission. Eight characters of the name survive,
    // followed by a terminator.
    dkbms_SetBoxMission(box, "mission2xyz");
    m.boxes = {box};
    ASSERT_EQ(load(m), 1);
    ASSERT_EQ(bms_BoxCount(), 1);
    const ZoneBox* z = bms_GetBox(0);
    EXPECT_EQ(z->min.x, 2 * U);
    EXPECT_EQ(z->max.x, 10 * U);
    EXPECT_EQ(z->min.z, 5);
    EXPECT_STREQ(z->mission, "mission2");
    EXPECT_EQ(bms_GetBox(1), nullptr);
}

TEST_F(Bms, at_most_128_boxes_are_kept)
{
    DkBmsMission m;
    // Two more than are kept. The surplus is dropped and the load still succeeds. The events and
    // trigger set below place records before the boxes that the loader has to step over first.
    m.boxes.resize(130);
    m.events = 2;
    m.triggers = 1;
    ASSERT_EQ(load(m), 1);
    EXPECT_EQ(bms_BoxCount(), 128);
}

TEST_F(Bms, a_building_with_doors_takes_door_entries)
{
    DkBmsMission m;
    m.decorations = {record(3000), record(3000)};
    ASSERT_EQ(load(m), 1);
    // Item 3000 brings three doors, so two buildings take six entries. The second building's first
    // entry is 3, and entry 4 is its door number 2, as doors count from 1.
    EXPECT_EQ(items_DoorCount, 6);
    EXPECT_EQ(pool(2, 1)->classArea[0], 3u);
    EXPECT_EQ(items_Doors[4].building, pool(2, 1));
    EXPECT_EQ(items_Doors[4].door, 2u);
    EXPECT_EQ(items_Doors[4].openRate, 65536 / 62);
}

TEST_F(Bms, a_newer_version_loads_but_its_header_alone_is_refused)
{
    DkBmsMission m;
    m.version = 17;
    m.items = {record(2000)};
    std::vector<uint8_t> bytes = dkbms_Build(m);
    dir.write("v17.bms", bytes);
    // The full load takes version 17 with either value of the second argument, while reading the
    // header alone accepts 16 and refuses 17. Version 15 is refused by the load.
    EXPECT_EQ(bms_Load("v17.bms", 0), 1);
    EXPECT_EQ(bms_Load("v17.bms", 1), 1);
    BmsHeader h;
    EXPECT_EQ(bms_ReadHeader("v17.bms", &h), 0);
    // A refused header has its magic cleared, so a caller that looks at the struct does not take
    // it for a valid one.
    EXPECT_EQ(h.magic[0], 0);
    m.version = 16;
    dir.write("v16.bms", dkbms_Build(m));
    EXPECT_EQ(bms_ReadHeader("v16.bms", &h), 1);
    EXPECT_EQ(h.itemCount, 1);
    EXPECT_EQ(bms_ReadHeader("missing.bms", &h), 0);
    m.version = 15;
    dir.write("v15.bms", dkbms_Build(m));
    EXPECT_EQ(bms_Load("v15.bms", 0), 0);
}

// The list index follows the header's order of counts: items, decorations, markers, organics. The
// expected value is the result of bms_CheckCounts.
struct CountCase {
    int list;
    int32_t count;
    int32_t expected;
};

class Counts : public Bms, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Counts, over_a_pool_are_refused)
{
    DkBmsMission m;
    // Changes the count in the header without adding records, so the refusal has to come from the
    // number itself.
    m.countOverride[GetParam().list] = GetParam().count;
    std::vector<uint8_t> bytes = dkbms_Build(m);
    dir.write("c.bms", bytes);
    EXPECT_EQ(bms_CheckCounts("c.bms", 1), GetParam().expected);
    // What the check refuses, the load must refuse as well.
    if (GetParam().expected == 0) {
        EXPECT_EQ(bms_Load("c.bms", 1), 0);
    }
}

std::string countName(const ::testing::TestParamInfo<CountCase>& info)
{
    static const char* const lists[] = {"items", "decorations", "markers", "organics"};
    const int32_t c = info.param.count;
    // Test names may not contain a minus sign, so -2 for organics becomes "organics_minus2".
    return std::string(lists[info.param.list]) + "_" + (c < 0 ? "minus" : "") + std::to_string(c < 0 ? -c : c);
}

// A negative count must be refused explicitly; it would pass a plain comparison with the upper
// limit.
INSTANTIATE_TEST_SUITE_P(Bms, Counts,
                         ::testing::Values(CountCase{0, 0, 1}, CountCase{0, 1201, 0}, CountCase{1, 1201, 0},
                                           CountCase{2, 513, 0}, CountCase{3, 257, 0}, CountCase{3, -2, 0}),
                         countName);

TEST_F(Bms, a_truncated_file_is_refused_at_every_cut)
{
    DkBmsMission m;
    m.items = {record(2000)};
    m.markers = {record(6013)};
    m.events = 1;
    m.boxes.resize(2);
    std::vector<uint8_t> whole = dkbms_Build(m);
    // The cuts fall before the header, one byte short of its end, inside the first record, among
    // the paths, in the event just before the box count, after the first of two boxes, and one
    // byte before the end.
    for (size_t cut : {size_t(0), size_t(615), size_t(616 + 100), size_t(616 + 352 + 5000), whole.size() - 80,
                       whole.size() - 36, whole.size() - 1}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        EXPECT_EQ(bms_LoadBytes(part.data(), static_cast<uint32_t>(part.size()), "cut.bms"), 0) << cut;
        // A refusal must leave no half-loaded mission: the count is zero and the slot is empty,
        // even when the cut comes long after the items.
        EXPECT_EQ(dcb_Pools.count[1], 0) << cut;
        EXPECT_EQ(dcb_Pools.pool[1][0].item, 0u) << cut;
    }
    // Shows that the cuts caused the refusals and that a failed load does not hinder the next one.
    EXPECT_EQ(bms_LoadBytes(whole.data(), static_cast<uint32_t>(whole.size()), "whole.bms"), 1);
}

TEST_F(Bms, a_huge_event_count_is_refused)
{
    DkBmsMission m;
    std::vector<uint8_t> b = dkbms_Build(m);
    // With no objects, the event count follows the header, the paths, the groups and 640 more
    // bytes. Setting its top byte makes it 0xFF000000; times 24 bytes per event this exceeds 32
    // bits, so a size computed in 32 bits would wrap.
    size_t at = 616 + 128 * 136 + 64 * 32 + 640;
    b[at + 3] = 0xFF;
    EXPECT_EQ(bms_LoadBytes(b.data(), static_cast<uint32_t>(b.size()), "huge.bms"), 0);
}

TEST_F(Bms, setup_completes_every_object)
{
    // The setup builds rotation matrices, so the sine table has to be filled first.
    math_InitSinTable();
    DkBmsMission m;
    DkBmsObject dead = record(2700);
    m.items = {dead};
    m.organics = {record(1000, 3, 4)};
    ASSERT_EQ(load(m), 1);
    // Gives the organic hit points before the setup runs. The item gets none here and must come
    // out flagged as dead and as a husk.
    pool(0, 0)->hp = 5;
    net_Difficulty = -1;
    bms_SetupAllDcbs();
    dcb* v = pool(1, 0);
    EXPECT_EQ(v->flags & (DCB_DEAD | DCB_HUSK), DCB_DEAD | DCB_HUSK);
    EXPECT_EQ(v->attachSlot, 255);
    EXPECT_EQ(v->heatSig, 20);
    EXPECT_EQ(v->radarSig, 10);
    dcb* p = pool(0, 0);
    // The setup copies the start position into the places later movement reads: the pending
    // position, the previous position and the last column of the matrix.
    EXPECT_EQ(p->aidata->pendingPos.x, 3 * U);
    EXPECT_EQ(p->prevPos.pos.y, 4 * U);
    EXPECT_EQ(p->matrix.m[0][3], 3 * U);
    EXPECT_FALSE(p->flags & DCB_STATIC);
}

} // namespace
