// A mission file laid out by hand, byte by byte at the offsets the format
// fixes: the loader must give exactly the values those bytes stand for, and
// the datakit writer must give the same bytes for the same content.
#include "testsupport/mission.h"

#include "tools/datakit/bms_writer.h"

#include <cstring>
#include <string>

using namespace worldtest;

namespace {

// One world unit in 16.16 fixed point, the scale of positions in the file.
constexpr int32_t U = 65536;

// Writes the low size bytes of v, lowest first: 0x1234 over 4 bytes becomes 34 12 00 00. An offset
// past the buffer throws through at() and does not spoil memory.
void put(std::vector<uint8_t>& b, size_t at, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Writes no terminator. Shorter texts end at the zeros the buffer was created with.
void putText(std::vector<uint8_t>& b, size_t at, const char* s)
{
    for (size_t i = 0; s[i]; ++i)
        b.at(at + i) = static_cast<uint8_t>(s[i]);
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& part)
{
    out.insert(out.end(), part.begin(), part.end());
}

// Bytes the reader must not look at: filled with a pattern when junk is on.
void fill(std::vector<uint8_t>& b, size_t at, size_t n, bool junk)
{
    // The pattern starts A5, A4, A7, so a loader that takes one of these bytes gets a value the
    // tests can tell from zero. With junk off the bytes stay zero, as the comparison with the
    // writer needs.
    for (size_t i = 0; junk && i < n; ++i)
        b.at(at + i) = static_cast<uint8_t>(0xA5 ^ i);
}

// Builds the 616-byte header. Fields get values that differ from their neighbours where possible,
// so a reader that is off by one field fails a check.
std::vector<uint8_t> header(bool junk, int8_t version)
{
    std::vector<uint8_t> h(616, 0);
    putText(h, 0, "BMS");
    // The version is the fourth byte, directly after the three letters.
    put(h, 3, static_cast<uint8_t>(version), 1);
    putText(h, 4, "Hand Made");
    putText(h, 68, "hand.trn");
    putText(h, 84, "hand.lwf");
    putText(h, 116, "hand.ldo");
    put(h, 132, 2, 4);
    put(h, 136, 0x10000F, 4);
    fill(h, 140, 8, junk);
    put(h, 148, 3, 4);
    put(h, 152, 0x1234, 4);
    put(h, 156, 5, 4);
    put(h, 160, 0x102030, 4);
    // These four counts must match the records that handFile appends, and in the same order;
    // otherwise what follows the lists is read from the wrong place.
    put(h, 164, 1, 4); // items
    put(h, 168, 1, 4); // decorations
    put(h, 172, 2, 4); // markers
    put(h, 176, 1, 4); // organics
    put(h, 180, 77, 4);
    put(h, 184, 2, 4);
    // Three tables of eight bytes starting at 10, 20 and 30, so both a wrong table and a wrong
    // index show: winMsg[7] must be 17 and winPoints[3] must be 33.
    for (int i = 0; i < 8; ++i) {
        put(h, 188 + i, 10 + i, 1);
        put(h, 196 + i, 20 + i, 1);
        put(h, 556 + i, 30 + i, 1);
    }
    fill(h, 204, 16, junk);
    putText(h, 220, "second.env");
    put(h, 251, 1, 1);
    put(h, 252, 12, 4);
    put(h, 256, 270, 4);
    fill(h, 260, 2, junk);
    put(h, 262, 0x81, 1);
    put(h, 263, 0x42, 1);
    // Stored in two's complement as FE FF FF FF; the test expects -2 back, so the field must be
    // read as signed.
    put(h, static_cast<size_t>(264), static_cast<uint32_t>(-2), 4);
    put(h, 268, 3, 4);
    put(h, 272, 4, 4);
    put(h, 276, 6, 4);
    putText(h, 280, "map01.pcx");
    fill(h, 312, 244, junk);
    fill(h, 564, 52, junk);
    return h;
}

// A person with every AI field set.
std::vector<uint8_t> personRecord(bool junk)
{
    // Object records are 176 bytes whatever their kind; the kinds differ in which offsets carry a
    // meaning.
    std::vector<uint8_t> r(176, 0);
    put(r, 0, 1000, 4);
    put(r, 4, 0, 4);
    put(r, 8, 4242, 4);
    put(r, 12, 0x1 | 0x4 | 0x100 | 0x4000 | 0x40000, 4);
    put(r, 16, static_cast<uint32_t>(10 * U), 4);
    put(r, 20, static_cast<uint32_t>(-20 * U), 4);
    put(r, 24, static_cast<uint32_t>(3 * U), 4);
    // The expected results are a scale of 2.0, which is 100 / 50, and a complement of 50.
    put(r, 32, 50, 4);  // AI percentage
    put(r, 36, 40, 4);  // sight
    put(r, 40, 50, 4);  // value 2
    put(r, 44, 0, 4);   // range 2: the base range
    put(r, 48, 100, 4); // base range
    put(r, 52, 0, 2);   // heading 0: a quarter turn
    put(r, 54, 45, 2);  // pitch
    put(r, 56, 90, 2);  // field of view
    // Times 1 to 4 are 16-bit values in a row. The fifth is a 32-bit value apart from them, at
    // offset 84.
    for (int i = 0; i < 4; ++i)
        put(r, 58 + 2 * i, i + 1, 2);
    put(r, 66, 2, 1); // alert
    put(r, 67, 1, 1); // team
    put(r, 68, 8, 1);
    put(r, 69, 2, 1);
    put(r, 70, static_cast<uint8_t>(-3), 1);
    put(r, 71, 4, 1);
    put(r, 72, 2, 1);  // group
    put(r, 73, 1, 1);  // path
    put(r, 74, 1, 1);  // path point
    // Degrees in the file. The object holds 64, a quarter of a 256-step circle.
    put(r, 75, 90, 1); // AI angle
    put(r, 76, static_cast<uint8_t>(-5), 1);
    fill(r, 77, 7, junk);
    put(r, 84, 5, 4); // AI time 5
    fill(r, 92, 5, junk);
    fill(r, 101, 8, junk);
    put(r, 109, 0x11223344, 4);
    put(r, 113, 0x55667788, 4);
    fill(r, 148, 1, junk);
    put(r, 149, 7, 1); // link
    put(r, 150, 9, 1); // score target
    fill(r, 151, 5, junk);
    put(r, 156, 30, 4); // AI range 1
    fill(r, 160, 16, junk);
    return r;
}

// The common base of the simple records: item id and heading, with the rest zero apart from the
// junk ranges. Callers write their own fields on top.
std::vector<uint8_t> plainRecord(int32_t id, int16_t heading, bool junk)
{
    std::vector<uint8_t> r(176, 0);
    put(r, 0, static_cast<uint32_t>(id), 4);
    put(r, 52, static_cast<uint16_t>(heading), 2);
    fill(r, 77, 7, junk);
    fill(r, 160, 16, junk);
    return r;
}

std::vector<uint8_t> waypointRecord(bool junk)
{
    std::vector<uint8_t> r = plainRecord(6005, 90, junk);
    put(r, 28, 0, 4);  // radius 0: one unit
    // The marker is expected to hold 186, which is 3 seconds at 62 steps each.
    put(r, 58, 3, 2);  // wait time in seconds
    put(r, 88, 12, 4); // waypoint number
    put(r, 97, 0xCAFEBABE, 4);
    return r;
}

std::vector<uint8_t> signRecord(bool junk)
{
    std::vector<uint8_t> r = plainRecord(6088, 90, junk);
    // The byte that holds the path point in a person's record; for this sign it is expected as the
    // class number.
    put(r, 74, 4, 1);
    putText(r, 117, "Sign text here");
    return r;
}

// Joins the sections in file order. They carry no offsets of their own, so a section of the wrong
// size would shift those after it.
std::vector<uint8_t> handFile(bool junk, int8_t version = 16)
{
    std::vector<uint8_t> f = header(junk, version);
    append(f, plainRecord(2000, 180, junk)); // item
    append(f, plainRecord(3000, 90, junk));  // decoration: a building with 3 doors
    append(f, waypointRecord(junk));
    append(f, signRecord(junk));
    append(f, personRecord(junk));
    // 128 paths of 136 bytes are present however few are used. In each, the count stands at offset
    // 4 and the marker numbers start at offset 8.
    std::vector<uint8_t> paths(128 * 136, 0);
    put(paths, 4, 1, 4); // path 0: one point, marker 0
    put(paths, 136 + 4, 2, 4);
    put(paths, 136 + 8, 0, 4);
    put(paths, 136 + 12, 1, 4);
    append(f, paths);
    // 64 groups of 32 bytes. Three words of the first are set, at offsets 0, 8 and 12, with junk
    // around them to show that the gaps are not read.
    std::vector<uint8_t> groups(64 * 32, 0);
    put(groups, 0, 0xA1, 4);
    fill(groups, 4, 4, junk);
    put(groups, 8, 0xB2, 4);
    put(groups, 12, 0xC3, 4);
    fill(groups, 16, 16, junk);
    append(f, groups);
    std::vector<uint8_t> skipped(32 * 20, 0);
    fill(skipped, 0, skipped.size(), junk);
    append(f, skipped);
    // Events: one event and one trigger, stepped over by the object loader.
    std::vector<uint8_t> events(12 + 24 + 32, 0);
    // The two counts account for the 24 and 32 bytes behind the 12-byte head. Stepping over them
    // by a wrong amount would spoil the box checks.
    put(events, 0, 1, 4);
    put(events, 4, 1, 4);
    append(f, events);
    std::vector<uint8_t> boxes(4 + 2 * 36, 0);
    put(boxes, 0, 2, 4);
    // Two corners, (10, 20, 30) and (0, 40, 5). The loader must order each axis by itself: x
    // becomes 0 to 10, y stays 20 to 40 and z becomes 5 to 30.
    const int32_t box0[6] = {10 * U, 20 * U, 30 * U, 0, 40 * U, 5 * U}; // x and z swapped
    for (int i = 0; i < 6; ++i)
        put(boxes, 4 + 4 * i, static_cast<uint32_t>(box0[i]), 4);
    put(boxes, 4 + 24, 3, 4);
    // Eight letters fill the text field to the end of the 36-byte record, leaving no terminator in
    // the file. The string comparison in the test needs one in the loaded box.
    putText(boxes, 4 + 28, "ABCDEFGH");
    // The second box starts at 40, after the 4-byte count and one record. Its first value lies
    // where the first box has its text.
    put(boxes, 40 + 24, 1, 4);
    put(boxes, 40 + 28, 0x10, 4);
    append(f, boxes);
    return f;
}

struct BmsBytes : World {
    int32_t load(const std::vector<uint8_t>& b)
    {
        return bms_LoadBytes(b.data(), static_cast<uint32_t>(b.size()), "hand.bms");
    }
};

TEST_F(BmsBytes, header_fields_come_from_their_offsets)
{
    // Loaded with junk on, so the checks also show that the filled ranges do not leak into the
    // fields. A failed load ends the test here.
    ASSERT_EQ(load(handFile(true)), 1);
    const BmsHeader& h = bms_Header;
    EXPECT_EQ(h.version, 16);
    EXPECT_STREQ(h.name, "Hand Made");
    EXPECT_STREQ(h.terrain, "hand.trn");
    EXPECT_STREQ(h.sound, "hand.lwf");
    EXPECT_STREQ(h.loadout, "hand.ldo");
    EXPECT_EQ(h.camo, 2);
    EXPECT_EQ(h.flags, 0x10000Fu);
    EXPECT_EQ(h.fireMissions, 3);
    EXPECT_EQ(h.terrainValue, 0x1234);
    EXPECT_EQ(h.fogLevel, 5);
    EXPECT_EQ(h.fogColour, 0x102030u);
    EXPECT_EQ(h.decoCount, 1);
    EXPECT_EQ(h.markerCount, 2);
    EXPECT_EQ(h.organicCount, 1);
    EXPECT_EQ(h.tuneMax, 77);
    EXPECT_EQ(h.precip, 2);
    EXPECT_EQ(h.winMsg[7], 17);
    EXPECT_EQ(h.loseMsg[0], 20);
    EXPECT_EQ(h.winPoints[3], 33);
    EXPECT_STREQ(h.terrain2, "second.env");
    EXPECT_EQ(h.quorum, 1);
    EXPECT_EQ(h.windSpeed, 12);
    EXPECT_EQ(h.windHeading, 270);
    EXPECT_EQ(h.winMask, 0x81);
    EXPECT_EQ(h.loseMask, 0x42);
    EXPECT_EQ(h.hpRate, -2);
    EXPECT_EQ(h.manaRate, 3);
    EXPECT_EQ(h.music1, 4);
    EXPECT_EQ(h.reverb, 6);
    EXPECT_STREQ(h.mapImage, "map01.pcx");
}

TEST_F(BmsBytes, header_packs_back_to_the_same_616_bytes)
{
    // The header travels whole to network clients: unread bytes included.
    std::vector<uint8_t> h = header(true, 16);
    BmsHeader parsed;
    bms_ParseHeader(h.data(), &parsed);
    // Starts from zeros, so a byte that packing leaves out differs from the junk pattern in h.
    std::vector<uint8_t> packed(616, 0);
    bms_PackHeader(&parsed, packed.data());
    EXPECT_EQ(packed, h);
}

TEST_F(BmsBytes, version_above_16_still_loads)
{
    // Version 16 is the lowest accepted here: 17 loads with the same layout, while 15 is refused
    // with 0.
    EXPECT_EQ(load(handFile(false, 17)), 1);
    EXPECT_EQ(load(handFile(false, 15)), 0);
}

TEST_F(BmsBytes, object_records_become_objects_with_their_values)
{
    ASSERT_EQ(load(handFile(true)), 1);
    // Items go to pool 1, decorations to 2, markers to 3 and persons to 0. The counts are asserted
    // first because the records are indexed below.
    ASSERT_EQ(dcb_Pools.count[1], 1);
    ASSERT_EQ(dcb_Pools.count[2], 1);
    ASSERT_EQ(dcb_Pools.count[3], 2);
    ASSERT_EQ(dcb_Pools.count[0], 1);
    EXPECT_EQ(dcb_Pools.pool[1][0].itemDef, items_Get(index(2000)));
    EXPECT_EQ(dcb_Pools.pool[1][0].pos.ang[0], 0xC0000000u); // heading 180: 90 - 180 = -90 degrees
    EXPECT_EQ(dcb_Pools.pool[2][0].pos.ang[0], 0u);

    const dcb& p = dcb_Pools.pool[0][0];
    EXPECT_EQ(p.missionId, 4242u);
    EXPECT_EQ(p.pos.pos.x, 10 * U);
    EXPECT_EQ(p.pos.pos.y, -20 * U);
    EXPECT_EQ(p.pos.pos.z, 3 * U);
    // Angles are 90 degrees minus the file's heading, so heading 0 gives 0x40000000, a quarter of
    // the 32-bit circle. The pitch keeps its sign: 45 gives 0x20000000, an eighth.
    EXPECT_EQ(p.pos.ang[0], 0x40000000u);
    EXPECT_EQ(p.pos.ang[1], 0x20000000u);
    EXPECT_EQ(p.team, 1);
    EXPECT_EQ(p.group, 2);
    EXPECT_EQ(p.link, 7);
    EXPECT_EQ(p.scoreTarget, 9);
    EXPECT_EQ(p.missionValue, -5);
    ASSERT_NE(p.aidata, nullptr);
    const Aidata& a = *p.aidata;
    EXPECT_EQ(a.aiScale, 2 * U);
    EXPECT_EQ(a.aiComplement, 50);
    // 26214 is 40 percent of 65536 and 9830 is 15 percent, both cut down, which leaves 16384.
    EXPECT_EQ(a.sightFactor, 26214 - 9830); // lowered by flag 0x100000
    EXPECT_EQ(a.value2, U / 2);
    EXPECT_EQ(a.baseRange, 100 * U);
    // The record has 0 for range 2, so it takes the base range of 100. Range 1 is given and keeps
    // its own 30.
    EXPECT_EQ(a.range2, 100 * U);
    EXPECT_EQ(a.range1, 30 * U);
    // 90 of 360 degrees on a 65536-step circle.
    EXPECT_EQ(a.fov, 16384u);
    // Seconds 1 to 5 at 62 steps each; the last shows that the separate fifth field joins the same
    // array.
    const int32_t times[5] = {62, 124, 186, 248, 310};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.time[i], times[i]) << i;
    EXPECT_EQ(a.alert, 2);
    EXPECT_EQ(a.byte1, -3);
    EXPECT_EQ(a.byte2, 4);
    EXPECT_EQ(a.angle, 64);
    EXPECT_EQ(a.wordA, 0x11223344u);
    EXPECT_EQ(a.wordB, 0x55667788u);
    EXPECT_EQ(a.flags, 0x1u | 0x8u | 0x10u | 0x40000u | 0x80000u);
    EXPECT_EQ(a.followPath, 1u);
    EXPECT_EQ(a.path, 1);
    EXPECT_EQ(a.pathPoint, 1);

    const dcb& w = dcb_Pools.pool[3][0];
    // The file's radius of 0 stands for one unit.
    EXPECT_EQ(w.radius, U);
    EXPECT_EQ(w.moveState, 12);
    EXPECT_EQ(w.markerWait, 186);
    EXPECT_EQ(w.markerWord, 0xCAFEBABEu);
    const dcb& s = dcb_Pools.pool[3][1];
    EXPECT_EQ(s.classNumber, 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.classBytes), "Sign text here");
}

// Checks the record parser without loading a mission. Values arrive here unconverted: range 1 is
// 30, not 30 units in fixed point.
TEST_F(BmsBytes, record_reader_takes_the_player_limits)
{
    std::vector<uint8_t> r = personRecord(true);
    BmsObject o;
    bms_ParseObject(r.data(), &o);
    EXPECT_EQ(o.maxPlayers, 8);
    EXPECT_EQ(o.minPlayers, 2);
    EXPECT_EQ(o.aiTime5, 5);
    EXPECT_EQ(o.aiRange1, 30);
}

TEST_F(BmsBytes, paths_groups_and_boxes_come_after_the_lists)
{
    ASSERT_EQ(load(handFile(true)), 1);
    ASSERT_NE(bms_GetPath(0), nullptr);
    EXPECT_EQ(bms_GetPath(0)->count, 1u);
    // The file stores only a count and marker numbers for these paths, so the 1 here is set by the
    // loader for path 0 and not for path 1.
    EXPECT_EQ(bms_GetPath(0)->flags, 1u);
    EXPECT_EQ(bms_GetPath(1)->count, 2u);
    EXPECT_EQ(bms_GetPath(1)->flags, 0u);
    EXPECT_EQ(bms_GetPath(1)->marker[1], 1u);
    EXPECT_EQ(group_Table[0].fileWord, 0xA1u);
    EXPECT_EQ(group_Table[0].fileWords[0], 0xB2u);
    EXPECT_EQ(group_Table[0].fileWords[1], 0xC3u);
    ASSERT_EQ(bms_BoxCount(), 2);
    const ZoneBox* b = bms_GetBox(0);
    EXPECT_EQ(b->min.x, 0);
    EXPECT_EQ(b->max.x, 10 * U);
    EXPECT_EQ(b->min.y, 20 * U);
    EXPECT_EQ(b->max.y, 40 * U);
    EXPECT_EQ(b->min.z, 5 * U);
    EXPECT_EQ(b->max.z, 30 * U);
    EXPECT_EQ(b->kind, 3u);
    EXPECT_STREQ(b->mission, "ABCDEFGH");
    EXPECT_EQ(bms_GetBox(1)->kind, 1u);
    EXPECT_EQ(bms_GetBox(1)->value[0], 0x10u);
}

// Fields not set here keep the defaults of DkBmsObject, which must come out as the zeros of
// plainRecord for the byte comparison to hold.
DkBmsObject dk(int32_t id, int16_t heading)
{
    DkBmsObject o;
    o.itemId = id;
    o.heading = heading;
    return o;
}

// Describes the same mission as handFile through the writer's fields. A value changed in one of
// the two must be changed in the other, or the comparison fails.
TEST_F(BmsBytes, writer_gives_the_hand_made_bytes)
{
    DkBmsMission m;
    m.name = "Hand Made";
    m.terrain = "hand.trn";
    m.sound = "hand.lwf";
    m.loadout = "hand.ldo";
    m.terrain2 = "second.env";
    m.mapImage = "map01.pcx";
    m.camo = 2;
    m.flags = 0x10000F;
    m.fireMissions = 3;
    m.terrainValue = 0x1234;
    m.fogLevel = 5;
    m.fogColour = 0x102030;
    m.tuneMax = 77;
    m.precip = 2;
    for (int i = 0; i < 8; ++i) {
        m.winMsg[i] = static_cast<uint8_t>(10 + i);
        m.loseMsg[i] = static_cast<uint8_t>(20 + i);
        m.winPoints[i] = static_cast<uint8_t>(30 + i);
    }
    m.quorum = 1;
    m.windSpeed = 12;
    m.windHeading = 270;
    m.winMask = 0x81;
    m.loseMask = 0x42;
    m.hpRate = -2;
    m.manaRate = 3;
    m.music1 = 4;
    m.reverb = 6;
    m.items = {dk(2000, 180)};
    m.decorations = {dk(3000, 90)};
    DkBmsObject wp = dk(6005, 90);
    // The first AI time shares its offset, 58, with the waypoint's wait in seconds.
    wp.aiTime[0] = 3;
    wp.waypoint = 12;
    wp.markerWord = 0xCAFEBABE;
    DkBmsObject sign = dk(6088, 90);
    sign.pathPoint = 4;
    sign.markerText = "Sign text here";
    m.markers = {wp, sign};
    DkBmsObject p = dk(1000, 0);
    p.missionId = 4242;
    p.placeFlags = 0x1 | 0x4 | 0x100 | 0x4000 | 0x40000;
    p.x = 10 * U;
    p.y = -20 * U;
    p.z = 3 * U;
    p.aiPercent = 50;
    p.aiSight = 40;
    p.aiValue2 = 50;
    p.aiBaseRange = 100;
    p.pitch = 45;
    p.aiFov = 90;
    for (int i = 0; i < 4; ++i)
        p.aiTime[i] = static_cast<int16_t>(i + 1);
    p.alert = 2;
    p.team = 1;
    p.maxPlayers = 8;
    p.minPlayers = 2;
    p.aiByte1 = -3;
    p.aiByte2 = 4;
    p.group = 2;
    p.path = 1;
    p.pathPoint = 1;
    p.aiAngle = 90;
    p.missionValue = -5;
    p.aiTime5 = 5;
    p.aiWordA = 0x11223344;
    p.aiWordB = 0x55667788;
    p.link = 7;
    p.scoreTarget = 9;
    p.aiRange1 = 30;
    m.organics = {p};
    DkBmsPath one;
    one.markers = {0};
    DkBmsPath two;
    two.markers = {0, 1};
    m.paths = {one, two};
    // Indexed by word first and group second: these are three words of group 0, which land at
    // offsets 0, 8 and 12 of its record.
    m.groupWords[0] = {0xA1};
    m.groupWords[1] = {0xB2};
    m.groupWords[2] = {0xC3};
    m.events = 1;
    m.triggers = 1;
    // max[0] is left at its default, matching the 0 in the hand-made corner. The corners stay
    // unordered, since ordering them is the loader's work.
    DkBmsBox b0;
    b0.min[0] = 10 * U;
    b0.min[1] = 20 * U;
    b0.min[2] = 30 * U;
    b0.max[1] = 40 * U;
    b0.max[2] = 5 * U;
    b0.kind = 3;
    dkbms_SetBoxMission(b0, "ABCDEFGH");
    DkBmsBox b1;
    b1.kind = 1;
    b1.value[0] = 0x10;
    m.boxes = {b0, b1};

    // Junk is off because the writer leaves the unread ranges zero.
    std::vector<uint8_t> want = handFile(false);
    std::vector<uint8_t> got = dkbms_Build(m);
    // Equal sizes are asserted first, so the loop cannot index past the shorter buffer. The loop
    // then stops at the first differing byte and names its offset.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "first difference at byte " << i;
}

} // namespace
