// Every field of the mission file at its byte offset: the writer puts it there
// and the reader takes it from there.
#include "testsupport/mission.h"

#include "tools/datakit/bms_writer.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

using namespace worldtest;

namespace {

// Little-endian bytes at offset.
uint64_t at(const std::vector<uint8_t>& b, uint32_t offset, uint32_t size)
{
    // The bounds-checked at() throws when the offset runs past the buffer, so a record that comes
    // out too short fails the test instead of reading foreign memory. The bytes 0x34 0x12 0x00
    // 0x00 at offset 152 give 0x1234. The size must not exceed 8, the width of the result.
    uint64_t v = 0;
    for (uint32_t i = 0; i < size; ++i)
        v |= uint64_t(b.at(offset + i)) << (8 * i);
    return v;
}

// The bytes a value of that size is stored as.
uint64_t stored(int64_t value, uint32_t size)
{
    // Cutting to the field's width lets a negative value be compared with raw bytes: -5 in 4 bytes
    // is 0xFFFFFFFB and -45 in 1 byte is 0xD3. Size 8 takes its own branch because shifting a
    // 64-bit one by 64 is undefined.
    return static_cast<uint64_t>(value) & (size < 8 ? (uint64_t(1) << (8 * size)) - 1 : ~uint64_t(0));
}

// Stops at the first zero byte or after size bytes, so a field filled to its last byte without a
// terminator still gives its full text and does not run into the next field.
std::string textAt(const std::vector<uint8_t>& b, uint32_t offset, uint32_t size)
{
    std::string s;
    for (uint32_t i = 0; i < size && b.at(offset + i); ++i)
        s += static_cast<char>(b[offset + i]);
    return s;
}

bool zeroAt(const std::vector<uint8_t>& b, uint32_t offset, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        if (b.at(offset + i))
            return false;
    return true;
}

// One numeric field of a record: where its bytes lie, what the filled record holds there, and how
// to read it from the parsed struct R.
template <class R> struct Field {
    const char* name;
    uint32_t offset, size;
    // 64 bits wide so that one table can hold both -5 and 0xDEADBEEF unchanged.
    int64_t value;
    // The member is widened to 64 bits by its own type, so a signed member where the table expects
    // an unsigned one fails: 0xDEADBEEF would come back negative.
    std::function<int64_t(const R&)> get;
};

// GoogleTest finds this by argument lookup, which is why it sits in the same namespace as Field.
// Failure messages then show the field's name and offset instead of a dump of the struct's bytes.
template <class R> void PrintTo(const Field<R>& f, std::ostream* os) { *os << f.name << " at " << f.offset; }

// The counterpart of Field for characters. The getter may return a pointer into the parsed record,
// so that record has to outlive the comparison.
template <class R> struct Text {
    const char* name;
    uint32_t offset, size;
    const char* value;
    std::function<const char*(const R&)> get;
};

// The values here are repeated as expected values in kHeaderFields and kHeaderTexts, so a change
// on one side needs the same change on the other. The version is not set here, yet the table
// expects 16, which is the writer's default.
DkBmsMission fullHeader()
{
    DkBmsMission m;
    m.name = "Header Fields";
    m.terrain = "terrain01.trn";
    m.sound = "mission01.lwf";
    m.loadout = "loadout01.def";
    m.terrain2 = "second01";
    m.mapImage = "map01.pcx";
    m.camo = 2;
    m.flags = 0x10001F;
    m.fireMissions = 3;
    m.terrainValue = 0x1234;
    m.fogLevel = 77;
    m.fogColour = 0xA0B0C0;
    // The overrides put these numbers into the header's count fields although the object lists are
    // empty. That is enough for parsing the header alone. The order is items, decorations,
    // markers, organics, at offsets 164 to 176.
    m.countOverride[0] = 11;
    m.countOverride[1] = 12;
    m.countOverride[2] = 13;
    m.countOverride[3] = 14;
    m.tuneMax = 9;
    m.precip = 2;
    // The arrays get the runs 1 to 8, 11 to 18 and 21 to 28. The tables check the first and last
    // element of each, which pins both the start and the one-byte step: 188 holds 1 and 195 holds
    // 8.
    for (uint8_t i = 0; i < 8; ++i) {
        m.winMsg[i] = static_cast<uint8_t>(1 + i);
        m.loseMsg[i] = static_cast<uint8_t>(11 + i);
        m.winPoints[i] = static_cast<uint8_t>(21 + i);
    }
    m.quorum = 1;
    m.windSpeed = 12;
    m.windHeading = 270;
    m.winMask = 0x81;
    m.loseMask = 0x42;
    // Negative on purpose, like reverb below: the reader has to bring back the sign from the four
    // stored bytes.
    m.hpRate = -5;
    m.manaRate = 6;
    m.music1 = 4;
    m.reverb = -1;
    return m;
}

template <class R> void PrintTo(const Text<R>& f, std::ostream* os) { *os << f.name << " at " << f.offset; }

using H = BmsHeader;
// Columns are name, offset, size, expected value and getter. The offsets are written out as
// numbers and not taken from the struct, so a reordered or padded BmsHeader cannot shift the
// expectation along with it.
const Field<H> kHeaderFields[] = {
    {"version", 3, 1, 16, [](const H& h) { return h.version; }},
    {"camouflage", 132, 4, 2, [](const H& h) { return h.camo; }},
    {"flags", 136, 4, 0x10001F, [](const H& h) { return h.flags; }},
    {"fire_missions", 148, 4, 3, [](const H& h) { return h.fireMissions; }},
    {"terrain_value", 152, 4, 0x1234, [](const H& h) { return h.terrainValue; }},
    {"fog_level", 156, 4, 77, [](const H& h) { return h.fogLevel; }},
    {"fog_colour", 160, 4, 0xA0B0C0, [](const H& h) { return h.fogColour; }},
    {"items", 164, 4, 11, [](const H& h) { return h.itemCount; }},
    {"decorations", 168, 4, 12, [](const H& h) { return h.decoCount; }},
    {"markers", 172, 4, 13, [](const H& h) { return h.markerCount; }},
    {"organics", 176, 4, 14, [](const H& h) { return h.organicCount; }},
    {"tuning_bound", 180, 4, 9, [](const H& h) { return h.tuneMax; }},
    {"precipitation", 184, 4, 2, [](const H& h) { return h.precip; }},
    {"win_message_1", 188, 1, 1, [](const H& h) { return h.winMsg[0]; }},
    {"win_message_8", 195, 1, 8, [](const H& h) { return h.winMsg[7]; }},
    {"lose_message_1", 196, 1, 11, [](const H& h) { return h.loseMsg[0]; }},
    {"lose_message_8", 203, 1, 18, [](const H& h) { return h.loseMsg[7]; }},
    {"quorum", 251, 1, 1, [](const H& h) { return h.quorum; }},
    {"wind_speed", 252, 4, 12, [](const H& h) { return h.windSpeed; }},
    {"wind_heading", 256, 4, 270, [](const H& h) { return h.windHeading; }},
    {"win_mask", 262, 1, 0x81, [](const H& h) { return h.winMask; }},
    {"lose_mask", 263, 1, 0x42, [](const H& h) { return h.loseMask; }},
    {"hit_point_rate", 264, 4, -5, [](const H& h) { return h.hpRate; }},
    {"mana_rate", 268, 4, 6, [](const H& h) { return h.manaRate; }},
    {"music_value", 272, 4, 4, [](const H& h) { return h.music1; }},
    {"reverb", 276, 4, -1, [](const H& h) { return h.reverb; }},
    {"win_points_1", 556, 1, 21, [](const H& h) { return h.winPoints[0]; }},
    {"win_points_8", 563, 1, 28, [](const H& h) { return h.winPoints[7]; }},
};

// The magic has no terminator, because the version byte follows it directly at offset 3. Its
// getter therefore compares exactly three characters and returns a literal, while the other
// getters hand out the parsed member itself.
const Text<H> kHeaderTexts[] = {
    {"magic", 0, 3, "BMS", [](const H& h) { return std::string(h.magic, 3) == "BMS" ? "BMS" : ""; }},
    {"name", 4, 64, "Header Fields", [](const H& h) { return h.name; }},
    {"terrain", 68, 16, "terrain01.trn", [](const H& h) { return h.terrain; }},
    {"sound", 84, 32, "mission01.lwf", [](const H& h) { return h.sound; }},
    {"loadout", 116, 16, "loadout01.def", [](const H& h) { return h.loadout; }},
    {"terrain2", 220, 31, "second01", [](const H& h) { return h.terrain2; }},
    {"map_image", 280, 32, "map01.pcx", [](const H& h) { return h.mapImage; }},
};

// The header bytes that the game never reads.
const uint32_t kHeaderGaps[][2] = {{140, 8}, {204, 16}, {260, 2}, {312, 244}, {564, 52}};

// The writer put the value at the offset and the reader took it from there.
template <class R> void expectField(const std::vector<uint8_t>& bytes, const R& parsed, const Field<R>& f)
{
    // Comparing the raw bytes with the table first catches a wrong offset that writer and reader
    // share; a plain round trip through both would hide it. The second check then covers the
    // reader's offset, width and sign.
    EXPECT_EQ(at(bytes, f.offset, f.size), stored(f.value, f.size));
    EXPECT_EQ(f.get(parsed), f.value);
}

// An empty fixture that turns each table row into a test of its own, so one misplaced field does
// not hide the others.
class HeaderFields : public ::testing::TestWithParam<Field<H>> {};

TEST_P(HeaderFields, sit_at_their_offsets)
{
    std::vector<uint8_t> b = dkbms_Build(fullHeader());
    BmsHeader h;
    // The parser is given no length, so the buffer must hold at least the 616 header bytes. The
    // writer's whole file does.
    bms_ParseHeader(b.data(), &h);
    expectField(b, h, GetParam());
}

// The row's name becomes the test's name, so it has to be unique in its table and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bms, HeaderFields, ::testing::ValuesIn(kHeaderFields),
                         [](const auto& info) { return std::string(info.param.name); });

class HeaderTexts : public ::testing::TestWithParam<Text<H>> {};

TEST_P(HeaderTexts, sit_at_their_offsets)
{
    std::vector<uint8_t> b = dkbms_Build(fullHeader());
    BmsHeader h;
    bms_ParseHeader(b.data(), &h);
    const Text<H>& f = GetParam();
    // The left side is a std::string, so this compares characters. The parsed member is a plain
    // character pointer and needs EXPECT_STREQ, since comparing pointers would fail for equal
    // texts.
    EXPECT_EQ(textAt(b, f.offset, f.size), f.value);
    EXPECT_STREQ(f.get(h), f.value);
}

INSTANTIATE_TEST_SUITE_P(Bms, HeaderTexts, ::testing::ValuesIn(kHeaderTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmsHeaderLayout, is_616_bytes_with_its_unread_bytes_kept_as_they_are)
{
    std::vector<uint8_t> b = dkbms_Build(fullHeader());
    // Cuts off the body that follows the header, so the final comparison covers exactly the 616
    // bytes that bms_PackHeader writes.
    b.resize(BMS_HEADER_SIZE);
    // The gaps must be zero as written, before the next loop fills them. Together with the header
    // fields and texts they account for the whole header, which means a writer that strays out of
    // a field is noticed here.
    for (const auto& gap : kHeaderGaps)
        EXPECT_TRUE(zeroAt(b, gap[0], gap[1])) << gap[0];
    // Bytes the game does not read still travel whole to the clients.
    for (const auto& gap : kHeaderGaps)
        for (uint32_t i = 0; i < gap[1]; ++i)
            b[gap[0] + i] = static_cast<uint8_t>(gap[0] + i);
    // Each gap byte now holds the low byte of its own offset, for example 0x38 at 312, so bytes
    // that are dropped or moved by the parse and pack below show up as a difference.
    BmsHeader h;
    bms_ParseHeader(b.data(), &h);
    // Starts as zeros, so a gap that the packer leaves out stays zero and fails the comparison.
    std::vector<uint8_t> again(BMS_HEADER_SIZE);
    bms_PackHeader(&h, again.data());
    EXPECT_EQ(again, b);
}

// Like fullHeader, this is paired with a table, kObjectFields. Several values probe width and
// sign: link is 200, which a signed byte would turn into -56, aiTime5 is 70000, which does not fit
// in 16 bits, and y and several small fields are negative.
DkBmsObject fullObject()
{
    DkBmsObject r;
    r.itemId = 6005;
    r.nameNumber = 17;
    r.missionId = 4242;
    r.placeFlags = 0x1A0F3F;
    r.x = 0x123456;
    r.y = -0x234567;
    r.z = 0x345678;
    r.radius = 6;
    r.aiPercent = 80;
    r.aiSight = 150;
    r.aiValue2 = 250;
    r.aiRange2 = 40;
    r.aiBaseRange = 120;
    r.heading = -30;
    r.pitch = 15;
    r.aiFov = 120;
    r.aiTime[0] = 2;
    r.aiTime[1] = 3;
    r.aiTime[2] = 4;
    r.aiTime[3] = -5;
    r.alert = 2;
    r.team = 3;
    r.maxPlayers = 12;
    r.minPlayers = 4;
    r.aiByte1 = -7;
    r.aiByte2 = 8;
    r.group = 9;
    r.path = 10;
    r.pathPoint = 11;
    r.aiAngle = -45;
    r.missionValue = -3;
    r.aiTime5 = 70000;
    r.waypoint = 33;
    r.markerWord = 0xDEADBEEF;
    r.aiWordA = 0x01020304;
    r.aiWordB = 0xA1B2C3D4;
    r.markerText = "Marker text of the record";
    r.link = 200;
    r.scoreTarget = 1;
    r.aiRange1 = 55;
    return r;
}

using O = BmsObject;
// Some four-byte fields lie at odd offsets, such as marker_word at 97 and ai_word_a at 109, so the
// record cannot be laid over a struct with normal alignment. The byte-wise at() reads them without
// trouble.
const Field<O> kObjectFields[] = {
    {"item_id", 0, 4, 6005, [](const O& r) { return r.itemId; }},
    {"name_number", 4, 4, 17, [](const O& r) { return r.nameNumber; }},
    {"mission_id", 8, 4, 4242, [](const O& r) { return r.missionId; }},
    {"placement_flags", 12, 4, 0x1A0F3F, [](const O& r) { return r.placeFlags; }},
    {"x", 16, 4, 0x123456, [](const O& r) { return r.pos.x; }},
    {"y", 20, 4, -0x234567, [](const O& r) { return r.pos.y; }},
    {"z", 24, 4, 0x345678, [](const O& r) { return r.pos.z; }},
    {"radius", 28, 4, 6, [](const O& r) { return r.radius; }},
    {"ai_percentage", 32, 4, 80, [](const O& r) { return r.aiPercent; }},
    {"ai_sight", 36, 4, 150, [](const O& r) { return r.aiSight; }},
    {"ai_value_2", 40, 4, 250, [](const O& r) { return r.aiValue2; }},
    {"ai_range_2", 44, 4, 40, [](const O& r) { return r.aiRange2; }},
    {"ai_base_range", 48, 4, 120, [](const O& r) { return r.aiBaseRange; }},
    {"heading", 52, 2, -30, [](const O& r) { return r.heading; }},
    {"pitch", 54, 2, 15, [](const O& r) { return r.pitch; }},
    {"ai_fov", 56, 2, 120, [](const O& r) { return r.aiFov; }},
    {"ai_time_1", 58, 2, 2, [](const O& r) { return r.aiTime[0]; }},
    {"ai_time_2", 60, 2, 3, [](const O& r) { return r.aiTime[1]; }},
    {"ai_time_3", 62, 2, 4, [](const O& r) { return r.aiTime[2]; }},
    {"ai_time_4", 64, 2, -5, [](const O& r) { return r.aiTime[3]; }},
    {"alert", 66, 1, 2, [](const O& r) { return r.alert; }},
    {"team", 67, 1, 3, [](const O& r) { return r.team; }},
    {"max_players", 68, 1, 12, [](const O& r) { return r.maxPlayers; }},
    {"min_players", 69, 1, 4, [](const O& r) { return r.minPlayers; }},
    {"ai_byte_1", 70, 1, -7, [](const O& r) { return r.aiByte1; }},
    {"ai_byte_2", 71, 1, 8, [](const O& r) { return r.aiByte2; }},
    {"group", 72, 1, 9, [](const O& r) { return r.group; }},
    {"path", 73, 1, 10, [](const O& r) { return r.path; }},
    {"path_point", 74, 1, 11, [](const O& r) { return r.pathPoint; }},
    {"ai_angle", 75, 1, -45, [](const O& r) { return r.aiAngle; }},
    {"mission_value", 76, 1, -3, [](const O& r) { return r.missionValue; }},
    {"ai_time_5", 84, 4, 70000, [](const O& r) { return r.aiTime5; }},
    {"waypoint", 88, 4, 33, [](const O& r) { return r.waypoint; }},
    {"marker_word", 97, 4, 0xDEADBEEF, [](const O& r) { return r.markerWord; }},
    {"ai_word_a", 109, 4, 0x01020304, [](const O& r) { return r.aiWordA; }},
    {"ai_word_b", 113, 4, 0xA1B2C3D4, [](const O& r) { return r.aiWordB; }},
    {"link", 149, 1, 200, [](const O& r) { return r.link; }},
    {"score_target", 150, 1, 1, [](const O& r) { return r.scoreTarget; }},
    {"ai_range_1", 156, 4, 55, [](const O& r) { return r.aiRange1; }},
};

// Bytes outside the known fields. With kObjectFields and the 31 text bytes from 117 they cover the
// 176 bytes without overlap, so a field added to the table has to be taken out of a gap.
const uint32_t kObjectGaps[][2] = {{77, 7}, {92, 5}, {101, 8}, {148, 1}, {151, 5}, {160, 16}};

class ObjectFields : public ::testing::TestWithParam<Field<O>> {};

TEST_P(ObjectFields, sit_at_their_offsets)
{
    // Builds a single bare record, so the table's offsets count from its first byte and not from
    // the start of a mission file.
    std::vector<uint8_t> b = dkbms_Object(fullObject());
    BmsObject r;
    bms_ParseObject(b.data(), &r);
    expectField(b, r, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bms, ObjectFields, ::testing::ValuesIn(kObjectFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmsObjectLayout, is_176_bytes_with_31_characters_of_marker_text_at_117)
{
    DkBmsObject r = fullObject();
    // Nine characters more than fit. The gap check at 148 shows that the 32nd character is not
    // written behind the field.
    r.markerText = std::string(40, 'M');
    std::vector<uint8_t> b = dkbms_Object(r);
    // An assertion that ends the test, because the code below indexes the buffer up to its last
    // byte.
    ASSERT_EQ(b.size(), BMS_OBJECT_SIZE);
    for (const auto& gap : kObjectGaps)
        EXPECT_TRUE(zeroAt(b, gap[0], gap[1])) << gap[0];
    EXPECT_EQ(textAt(b, 117, 31), std::string(31, 'M'));
    // The byte after the text is not part of it, whatever it holds.
    b[148] = 'X';
    // With an X at 148 the stored text has no zero after it, so the reader must stop at 31
    // characters and add the terminator itself.
    BmsObject back;
    bms_ParseObject(b.data(), &back);
    EXPECT_EQ(std::string(back.markerText), std::string(31, 'M'));
}

// Uses the World fixture because the last part loads the bytes into the game's global tables.
struct Sections : World {};

TEST_F(Sections, follow_the_object_lists_in_file_order)
{
    DkBmsMission m;
    m.items = {DkBmsObject{}};
    m.markers.resize(3);
    for (DkBmsObject& mark : m.markers)
        mark.itemId = 6013;
    // Six paths are given, but the file holds 128 slots of 136 bytes whatever the number used, and
    // the groups start behind the last slot. Filling slot 5 checks the slot size as well as the
    // start.
    m.paths.resize(6);
    m.paths[5].flags = 0x20;
    // Out of order on purpose: the markers must be stored in the order given, not sorted.
    m.paths[5].markers = {2, 0, 1};
    // Three parallel arrays that end up interleaved in the file: for group 7 the words land at
    // bytes 0, 8 and 12 of its 32-byte entry.
    for (auto& words : m.groupWords)
        words.resize(8);
    m.groupWords[0][7] = 0x11111111;
    m.groupWords[1][7] = 0x22222222;
    m.groupWords[2][7] = 0x33333333;
    m.events = 2;
    m.triggers = 1;
    m.actions = 3;
    DkBmsBox box;
    box.min[0] = 5;
    box.max[0] = 6;
    box.kind = 4;
    box.value[0] = 0x99;
    box.value[1] = 0x77;
    m.boxes = {box};
    std::vector<uint8_t> b = dkbms_Build(m);

    // One item and three markers make four records, so the paths start at 616 + 704 = 1320 and
    // path 5 at 1320 + 680 = 2000.
    const uint32_t paths = 616 + 4 * 176;
    const uint32_t path5 = paths + 5 * 136;
    EXPECT_EQ(at(b, path5, 4), 0x20u);
    EXPECT_EQ(at(b, path5 + 4, 4), 3u);
    EXPECT_EQ(at(b, path5 + 8, 4), 2u);
    EXPECT_EQ(at(b, path5 + 16, 4), 1u);
    const uint32_t groups = paths + 128 * 136;
    const uint32_t group7 = groups + 7 * 32;
    EXPECT_EQ(at(b, group7, 4), 0x11111111u);
    EXPECT_EQ(at(b, group7 + 8, 4), 0x22222222u);
    EXPECT_EQ(at(b, group7 + 12, 4), 0x33333333u);
    // Behind the 64 groups come another 640 bytes, which puts the three counts at 18728 + 2048 +
    // 640 = 21416.
    const uint32_t events = groups + 64 * 32 + 32 * 20;
    EXPECT_EQ(at(b, events, 4), 2u);
    EXPECT_EQ(at(b, events + 4, 4), 1u);
    EXPECT_EQ(at(b, events + 8, 4), 3u);
    // The event, trigger and action records follow their counts, here 48 + 32 + 96 bytes, so the
    // box count is at 21604. A wrong record size for one of them would move it.
    const uint32_t boxes = events + 12 + 2 * 24 + 1 * 32 + 3 * 32;
    EXPECT_EQ(at(b, boxes, 4), 1u);
    EXPECT_EQ(at(b, boxes + 4, 4), 5u);
    EXPECT_EQ(at(b, boxes + 4 + 12, 4), 6u);
    EXPECT_EQ(at(b, boxes + 4 + 24, 4), 4u);
    EXPECT_EQ(at(b, boxes + 4 + 32, 4), 0x77u);
    // A 4-byte count and one 36-byte box end the file, at 21644 bytes; nothing may follow.
    EXPECT_EQ(b.size(), boxes + 4 + 36);

    // The checks below read global state that this load fills, so they make no sense after a
    // failure.
    ASSERT_EQ(bms_LoadBytes(b.data(), static_cast<uint32_t>(b.size()), "sections.bms"), 1);
    const BmsPath* p = bms_GetPath(5);
    EXPECT_EQ(p->flags, 0x20u);
    EXPECT_EQ(p->count, 3u);
    EXPECT_EQ(p->marker[0], 2u);
    EXPECT_EQ(group_Table[7].fileWord, 0x11111111u);
    EXPECT_EQ(group_Table[7].fileWords[0], 0x22222222u);
    EXPECT_EQ(group_Table[7].fileWords[1], 0x33333333u);
    ASSERT_EQ(bms_BoxCount(), 1);
    EXPECT_EQ(bms_GetBox(0)->kind, 4u);
    EXPECT_EQ(bms_GetBox(0)->value[1], 0x77u);
}

} // namespace
