// The message catalogue: every record written from values to the bytes the
// catalogue fixes, read back to the same values, refused when the room or the
// payload is one byte short; and the readers' bounds on counts, indices and texts.
#include "net/gmsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/tests/net_bytes.h"
#include "testsupport/case_name.h"

namespace {

using nettest::Bytes;

// Says how the truncation loop treats a row. With fail, each proper prefix of the payload must be
// refused. With emptyOk, the zero-length prefix is left out because an empty payload is itself a
// valid message. With skip, the loop is not run, because a shorter payload can be a valid message
// of its own.
enum class Prefix { fail, emptyOk, skip };

// One catalogue entry with the message type erased. The closures hide which record type they work
// on, so a single parameterised test can run over records that share no base class. The bytes are
// spelled out by hand in each row and not produced by the writer, which is what makes them an
// independent check.
struct Row {
    std::string name;
    std::vector<uint8_t> bytes;
    // Takes the buffer and the room in it, and returns the number of bytes written, or -1 when
    // they do not fit.
    std::function<int32_t(uint8_t*, int32_t)> write;
    std::function<bool(const uint8_t*, int32_t)> readsBack; // read and compare with the values
    // Kept apart from readsBack because the truncation loop must see the reader refuse. A false
    // from readsBack could just as well mean that the read succeeded with other values.
    std::function<bool(const uint8_t*, int32_t)> reads;     // read only
    Prefix prefix = Prefix::fail;
};

// Builds a row from a record and its expected bytes. T picks the gmsg_Write and gmsg_Read
// overloads, so the message number in the name is a label and plays no part in the layout. T needs
// a copy constructor and operator==, and a field that operator== leaves out would go unchecked
// here.
template <class T> Row row(const char* name, const T& value, const Bytes& b, Prefix prefix = Prefix::fail)
{
    Row r;
    r.name = name;
    r.bytes = b.v;
    // The record is captured by value, because the one passed in is a temporary that is gone long
    // before the test runs.
    r.write = [value](uint8_t* buf, int32_t room) { return gmsg_Write(buf, room, value); };
    r.readsBack = [value](const uint8_t* p, int32_t n) {
        // Being static, this record is shared by the rows of the same T and still holds the last
        // one read. When 7_person_cleared follows 7_person in one process, the comparison holds
        // only if the reader also resets the fields that the short payload does not carry.
        static T got; // records of a few KB
        return gmsg_Read(p, n, &got) == 0 && got == value;
    };
    r.reads = [](const uint8_t* p, int32_t n) {
        // A separate object from the static in readsBack, as each lambda has its own. Nothing
        // compares it, so what a refused read leaves here has no effect.
        static T got;
        return gmsg_Read(p, n, &got) == 0;
    };
    r.prefix = prefix;
    return r;
}

// Starts from a zeroed record, so a row names only the fields that matter and the rest are 0 on
// both sides of the comparison. T must be given explicitly, since it cannot be deduced from a
// lambda. A filler that assigns a whole braced list replaces the entire record, so any single
// field has to be set after it.
template <class T> T make(std::function<void(T&)> fill)
{
    T m{};
    fill(m);
    return m;
}

// The text and its terminator must fit the destination field, as no length is passed. Literals
// used in new rows have to be kept within the size of the field they fill.
void copy(char* dst, const char* src) { std::strcpy(dst, src); }

// Rows for the messages sent to the server. The number at the front of a name is the type number
// that gmsg_Check takes with GMSG_TO_SERVER, for example 25 for the pick-up. Values are chosen so
// that width, sign and order show up in the bytes.
std::vector<Row> clientRows()
{
    std::vector<Row> rows;
    rows.push_back(row("2_ping", make<CmPing>([](auto& m) { m = {0x11223344, 1}; }), Bytes{}.u32(0x11223344).u8(1)));
    // The payload is 35 bytes. Here the weapon takes two bytes and both angles take four, and the
    // shooter comes first. The server's 3_round carries similar fields in other widths and another
    // order, so neither layout can be derived from the other.
    rows.push_back(row("3_fired_round", make<CmFiredRound>([](auto& m) {
                           m.shooter = 0x0102;
                           m.fireFlags = 3;
                           m.weapon = 0x0A0B;
                           m.random = 0xDEADBEEF;
                           m.x = 0x00010000;
                           m.y = 0x00020000;
                           m.z = 0xFFFF0000;
                           m.heading = 0x4000;
                           m.pitch = 0xF000;
                           // The field is signed in the record and 16 bits wide in the payload, so
                           // -1 is sent as 0xFFFF and must come back as -1, not 65535.
                           m.target = -1;
                           m.roundId = 0x2201;
                           m.weaponSelection = 7;
                           m.scope = 1;
                       }),
                       Bytes{}
                           .u16(0x0102)
                           .u8(3)
                           .u16(0x0A0B)
                           .u32(0xDEADBEEF)
                           .u32(0x00010000)
                           .u32(0x00020000)
                           .u32(0xFFFF0000)
                           .u32(0x4000)
                           .u32(0xF000)
                           .u16(0xFFFF)
                           .u16(0x2201)
                           .u8(7)
                           .u8(1)));
    // Bytes above 0x7F must pass through a text unchanged. The space after \x92 also ends the
    // escape, since a hex escape takes in as many hex digits as follow it.
    rows.push_back(row("4_word", make<CmWord>([](auto& m) {
                           m.code = 5;
                           copy(m.text, "\x91\x92 rest");
                       }),
                       Bytes{}.u8(5).text("\x91\x92 rest")));
    rows.push_back(row("5_clock_answer", make<CmClockAnswer>([](auto& m) {
                           m = {7, 0x01020304};
                       }),
                       Bytes{}.u32(7).u32(0x01020304)));
    // The outer braces are the record and the inner ones its array of six values, sent as six u32,
    // 24 bytes in all.
    rows.push_back(row("6_join_request", make<CmJoinRequest>([](auto& m) {
                           m = {{1, 1, 1, 0, 6, 0x4204}};
                       }),
                       Bytes{}.u32(1).u32(1).u32(1).u32(0).u32(6).u32(0x4204)));
    // Both texts are variable in length: ten characters and a terminator make 11 bytes each, so
    // the first checksum starts at offset 22 and the payload is 30 bytes long.
    rows.push_back(row("9_map_check", make<CmMapCheck>([](auto& m) {
                           copy(m.mission, "c01m02.bms");
                           copy(m.mission2, "c01m02.bms");
                           m.crc1 = 0xA1B2C3D4;
                           m.crc2 = 0x01;
                       }),
                       Bytes{}.text("c01m02.bms").text("c01m02.bms").u32(0xA1B2C3D4).u32(1)));
    // The length is not sent. The seven bytes are the whole payload, and the reader has to recover
    // length = 7 from the payload size. A cut payload is therefore not recognisable as cut by its
    // size, which is why the row is marked skip.
    rows.push_back(row("10_object_data", make<CmObjectData>([](auto& m) {
                           m.length = 7;
                           // The raw bytes also show the byte order of the builder: 0x05, 0 is
                           // u16(5) and 0xB0, 0x0F is u16(0x0FB0), low byte first.
                           const uint8_t d[7] = {0x05, 0, 0xB0, 0x0F, 1, 9, 8};
                           std::memcpy(m.data, d, 7);
                       }),
                       Bytes{}.u16(5).u16(0x0FB0).u8(1).u8(9).u8(8), Prefix::skip));
    rows.push_back(row("11_chat", make<CmChat>([](auto& m) {
                           m.kind = 2;
                           copy(m.text, "hello team");
                       }),
                       Bytes{}.u8(2).text("hello team")));
    rows.push_back(row("12_start_over", make<CmStartOver>([](auto& m) { m.spawn = 2655; }), Bytes{}.u16(2655)));
    rows.push_back(row("13_full_record_ask", make<CmFullRecordAsk>([](auto& m) { m.index = 300; }), Bytes{}.u16(300)));
    rows.push_back(row("15_thrown_item", make<CmThrownItem>([](auto& m) {
                           m.itemId = 4126;
                           m.word = 0x55;
                           m.x = 0x00640000;
                           m.y = 0x00C80000;
                           // The angles are signed single bytes in this message: -64 is sent as
                           // 256 - 64 = 192, which is 0xC0.
                           m.heading = -64;
                           m.pitch = 16;
                           m.flags = 3;
                       }),
                       Bytes{}.u16(4126).u32(0x55).u32(0x00640000).u32(0x00C80000).u8(0xC0).u8(16).u8(3)));
    // A negative coordinate in 16 bits: -5 becomes 65536 - 5 = 65531, or 0xFFFB.
    rows.push_back(row("17_map_point", make<CmMapPoint>([](auto& m) { m = {-5, 700}; }), Bytes{}.u16(0xFFFB).u16(700)));
    rows.push_back(row("19_choice", make<CmChoice>([](auto& m) { m.choice = 10; }), Bytes{}.u16(10)));
    // Slot 16 is the highest the reader takes; filter_slot_17 in the bad payloads is the same
    // message one step further.
    rows.push_back(row("20_receive_filter", make<CmReceiveFilter>([](auto& m) { m = {16, 2}; }), Bytes{}.u8(16).u8(2)));
    rows.push_back(row("21_team_tag", make<CmTeamTag>([](auto& m) { copy(m.tag, "HPHF"); }), Bytes{}.text("HPHF")));
    rows.push_back(row("22_loadall", make<CmLoadall>([](auto& m) { m.zero = 0; }), Bytes{}.u32(0)));
    // Target 65535 lies far outside the slots and must still be read, while relay_to_slot_17 is
    // refused. A plain upper bound on this field would break the row.
    rows.push_back(row("23_mark_relay", make<CmMarkRelay>([](auto& m) {
                           m.target = 65535;
                           copy(m.name, "TRUCK");
                           m.x = 1;
                           m.y = 2;
                           m.z = 3;
                       }),
                       Bytes{}.u16(65535).text("TRUCK").u32(1).u32(2).u32(3)));
    // Widths change within the record: item, weapon and the six ammo counts are u16, the owner,
    // category and weapon object are u32, and the angles and flags are single bytes. The total is
    // 47 bytes.
    rows.push_back(row("24_dropped_item", make<CmDroppedItem>([](auto& m) {
                           m.itemId = 4200;
                           m.weaponId = 3;
                           for (int i = 0; i < 6; ++i)
                               m.ammo[i] = static_cast<int16_t>(10 * (i + 1));
                           m.owner = 4;
                           // Sent as a full u32, so -1 must appear as 0xFFFFFFFF and not as 0xFFFF
                           // like the 16-bit fields above it in the payload.
                           m.category = -1;
                           m.weaponObject = 0;
                           m.x = 0x10000;
                           m.y = 0x20000;
                           m.z = 0x30000;
                           m.heading = 0x40;
                           m.pitch = 0x80;
                           m.flags = 2;
                           m.lifetime = 11160;
                       }),
                       Bytes{}
                           .u16(4200)
                           .u16(3)
                           .u16(10)
                           .u16(20)
                           .u16(30)
                           .u16(40)
                           .u16(50)
                           .u16(60)
                           .u32(4)
                           .u32(0xFFFFFFFF)
                           .u32(0)
                           .u32(0x10000)
                           .u32(0x20000)
                           .u32(0x30000)
                           .u8(0x40)
                           .u8(0x80)
                           .u8(2)
                           .u32(11160)));
    // 3295 is the highest index this message accepts; pick_up_past_the_pools sends 3296 and must
    // fail.
    rows.push_back(row("25_pick_up", make<CmPickUp>([](auto& m) { m.index = 3295; }), Bytes{}.u32(3295)));
    rows.push_back(row("26_door", make<CmDoor>([](auto& m) { m = {1500, 2, 3}; }), Bytes{}.u16(1500).u16(2).u8(3)));
    rows.push_back(
        row("28_char_check", make<CmCharCheck>([](auto& m) { m.value = 0x9ABCDEF0; }), Bytes{}.u32(0x9ABCDEF0)));
    rows.push_back(row("29_stance", make<CmStance>([](auto& m) { m.command = 171; }), Bytes{}.u16(171)));
    // The leading space belongs to the text and has to survive the round trip, so neither side may
    // trim.
    rows.push_back(row("30_stat", make<CmStat>([](auto& m) { copy(m.text, " all"); }), Bytes{}.text(" all")));
    rows.push_back(row("32_weapon_check", make<CmWeaponCheck>([](auto& m) {
                           m = {255, 0x12345678};
                       }),
                       Bytes{}.u8(255).u32(0x12345678)));
    rows.push_back(row("33_ammo_check", make<CmAmmoCheck>([](auto& m) {
                           m = {4, 0xCAFEBABE, 0};
                       }),
                       Bytes{}.u8(4).u32(0xCAFEBABE).u32(0)));
    rows.push_back(row("34_roster_ask", make<CmRosterAsk>([](auto& m) { m = {16, 7}; }), Bytes{}.u8(16).u8(7)));
    rows.push_back(
        row("36_server_text", make<CmServerText>([](auto& m) { copy(m.text, "kick 3"); }), Bytes{}.text("kick 3")));
    rows.push_back(row("37_weapon_state", make<CmWeaponState>([](auto& m) {
                           m = {12, 255};
                       }),
                       Bytes{}.u16(12).u8(255)));
    rows.push_back(row("38_mount_attach", make<CmMountAttach>([](auto& m) {
                           m.rider = 1;
                           m.object = 300;
                           m.point = 2;
                           m.kind = 2;
                       }),
                       Bytes{}.u16(1).u16(300).u8(2).u8(2)));
    // The layout is that of the attach message. The byte in the place of the point is sent as 0,
    // although the filler sets nothing for it, and it keeps kind at offset 5.
    rows.push_back(row("39_mount_release", make<CmMountRelease>([](auto& m) {
                           m.rider = 1;
                           m.object = 300;
                           m.kind = 1;
                       }),
                       Bytes{}.u16(1).u16(300).u8(0).u8(1)));
    rows.push_back(row("40_removed_ask", make<CmRemovedAsk>([](auto& m) {
                           m = {64, 0, 32};
                       }),
                       Bytes{}.u32(64).u32(0).u16(32)));
    rows.push_back(row("41_team_change_ask", make<CmTeamChangeAsk>([](auto& m) { m.index = 3; }), Bytes{}.u16(3)));
    rows.push_back(row("42_link_ask", make<CmLinkAsk>([](auto& m) { m.object = 257; }), Bytes{}.u16(257)));
    return rows;
}

// Rows for the messages sent to a client, numbered as gmsg_Check takes them with GMSG_TO_CLIENT. A
// number appears more than once where a field decides how much follows, with one row for each
// form: a full person and a cleared one, a verdict that accepts and one that refuses.
std::vector<Row> serverRows()
{
    std::vector<Row> rows;
    // Two texts of 13 and 7 bytes, twelve u32 values and eight single bytes make 76 bytes. Since
    // the texts vary in length, the numbers behind them have no fixed offset.
    rows.push_back(row("2_settings", make<SmSettings>([](auto& m) {
                           copy(m.mission, "Desert Storm");
                           copy(m.mission2, "c02m01");
                           m.timeLimit = 20;
                           m.kothLimit = 300;
                           m.maxPlayers = 16;
                           m.replay = 1;
                           m.gameType = 7;
                           m.maxTeamLives = 0;
                           m.maxKills = 25;
                           m.timeout = 10;
                           m.startDelay = 2;
                           m.destroyBuildings = 1;
                           m.deathMessages = 1;
                           m.attribOptions = 0x4204;
                           // Alternating 0 and 1 gives 0 1 0 1 0 1 0, so a reader or writer that
                           // is off by one flag produces a different pattern.
                           for (int i = 0; i < 7; ++i)
                               m.allow[i] = static_cast<uint8_t>(i & 1);
                           // A signed byte right behind the seven flags: -1 is sent as 0xFF.
                           m.difficulty = -1;
                       }),
                       Bytes{}
                           .text("Desert Storm")
                           .text("c02m01")
                           .u32(20)
                           .u32(300)
                           .u32(16)
                           .u32(1)
                           .u32(7)
                           .u32(0)
                           .u32(25)
                           .u32(10)
                           .u32(2)
                           .u32(1)
                           .u32(1)
                           .u32(0x4204)
                           .u8(0)
                           .u8(1)
                           .u8(0)
                           .u8(1)
                           .u8(0)
                           .u8(1)
                           .u8(0)
                           .u8(0xFF)));
    // A compact form of 27 bytes: weapon in one byte and angles in two, with the shooter behind
    // the angles.
    rows.push_back(row("3_round", make<SmRound>([](auto& m) {
                           m.fireFlags = 1;
                           m.weapon = 9;
                           m.random = 0x76543210;
                           m.x = 0x1000;
                           m.y = 0x2000;
                           m.z = 0x3000;
                           m.heading = 0x8000;
                           m.pitch = 0x0100;
                           m.shooter = 17;
                           m.roundId = 0x0E05;
                           m.scope = 0;
                       }),
                       Bytes{}
                           .u8(1)
                           .u8(9)
                           .u32(0x76543210)
                           .u32(0x1000)
                           .u32(0x2000)
                           .u32(0x3000)
                           .u16(0x8000)
                           .u16(0x0100)
                           .u16(17)
                           .u16(0x0E05)
                           .u8(0)));
    rows.push_back(row("4_pong", make<SmPong>([](auto& m) { m = {123456, 0}; }), Bytes{}.u32(123456).u8(0)));
    rows.push_back(row("5_status", make<SmStatus>([](auto& m) {
                           m.flags = 0x05;
                           // Fields whose name ends in 1 hold an object index plus one, so 301
                           // means object 300. That is why their upper bound is 3296 while a plain
                           // index stops at 3295.
                           m.carried1 = 301;
                           m.used1 = 0;
                           m.t1 = 10;
                           m.t2 = 60;
                           m.t3 = 30;
                           m.underwater = 2;
                           m.hitPoints = 100;
                           m.mana = 20;
                           // The largest value of the u16 field, which must not come back as -1.
                           m.timeLeft = 65535;
                       }),
                       Bytes{}.u8(5).u16(301).u16(0).u8(10).u8(60).u8(30).u8(2).u16(100).u16(20).u16(65535)));
    {
        // The header is copied as plain bytes, so its content only has to make misplaced bytes
        // visible. Multiples of 7 cut to eight bits do not repeat within 256 positions, as 7 is
        // odd: i = 36 gives 252 and i = 37 would give 259 - 256 = 3.
        SmMissionHeader h{};
        for (int i = 0; i < GMSG_MISSION_HEADER; ++i)
            h.bytes[i] = static_cast<uint8_t>(i * 7);
        Bytes b;
        for (int i = 0; i < GMSG_MISSION_HEADER; ++i)
            b.u8(static_cast<uint8_t>(i * 7));
        rows.push_back(row("6_mission_header", h, b));
    }
    rows.push_back(row("7_person", make<SmPerson>([](auto& m) {
                           m.index = 3;
                           // Any type but 0 announces the rest of the record. With 0 the message
                           // ends after this byte, as the cleared row below shows.
                           m.itemType = 3;
                           m.itemId = 4999;
                           m.netId = 0x00010203;
                           copy(m.name, "Kowalski");
                           m.flags = 0x0101;
                           m.x = 10;
                           m.y = 20;
                           m.z = 30;
                           m.heading = 0x40000000;
                           m.team = 2;
                           // One signed byte: -3 is sent as 256 - 3 = 253, or 0xFD.
                           m.colour = -3;
                           m.charClass = 5;
                           for (int i = 0; i < 7; ++i)
                               m.ai[i] = static_cast<uint8_t>(0x60 + i);
                           m.spare = 0;
                           m.playerSlot = 4;
                           m.link = 1;
                           m.link2 = 2;
                           m.used1 = 301;
                       }),
                       Bytes{}
                           .u16(3)
                           .u8(3)
                           .u16(4999)
                           .u32(0x00010203)
                           .text("Kowalski")
                           .u16(0x0101)
                           .u32(10)
                           .u32(20)
                           .u32(30)
                           .u32(0x40000000)
                           .u8(2)
                           .u8(0xFD)
                           .u8(5)
                           .u8(0x60)
                           .u8(0x61)
                           .u8(0x62)
                           .u8(0x63)
                           .u8(0x64)
                           .u8(0x65)
                           .u8(0x66)
                           .u8(0)
                           .u8(4)
                           .u8(1)
                           .u8(2)
                           .u16(301)));
    // Item type 0 ends the payload after three bytes. Index 255 is the last slot that is accepted,
    // since person_slot_256 is refused.
    rows.push_back(row("7_person_cleared", make<SmPerson>([](auto& m) { m.index = 255; }), Bytes{}.u16(255).u8(0)));
    rows.push_back(row("8_item", make<SmItem>([](auto& m) {
                           // The last record of its pool; item_past_its_pool uses 1200 and is
                           // refused.
                           m.index = 1199;
                           m.itemId = 4114;
                           copy(m.name, "Pilot");
                           m.flags = 0x80004;
                           m.x = 1;
                           m.y = 2;
                           m.z = 3;
                           m.doorBits = 5;
                           m.heading = 0x4000;
                           m.pitch = -2;
                           m.team = 1;
                           m.user1 = 0;
                           // The highest value an index-plus-one field may have, standing for
                           // object 3295.
                           m.ref1 = 3296;
                           m.typeValue = 9;
                           m.markerKind = -1;
                           m.pending[0] = 0x11;
                           m.pending[1] = 0x22;
                           m.link = 3;
                           m.link2 = 4;
                       }),
                       Bytes{}
                           .u16(1199)
                           .u16(4114)
                           .text("Pilot")
                           .u32(0x80004)
                           .u32(1)
                           .u32(2)
                           .u32(3)
                           .u32(5)
                           .u16(0x4000)
                           .u16(0xFFFE)
                           .u8(1)
                           .u16(0)
                           .u16(3296)
                           .u8(9)
                           .u8(0xFF)
                           .u32(0x11)
                           .u32(0x22)
                           .u8(3)
                           .u8(4)));
    {
        // The order is position, three u16 angles, one u32 per carried kind, then a count and that
        // many points. The count precedes the points, so a payload cut inside them is recognised
        // as short.
        SmEntry e{};
        e.x = 0x10000;
        e.y = 0x20000;
        e.z = 0x30000;
        e.heading = 1;
        e.pitch = 2;
        e.roll = 3;
        for (int i = 0; i < GMSG_CARRIED; ++i)
            e.rounds[i] = static_cast<uint32_t>(i * 10);
        e.count = 2;
        e.points[0] = {40, 1};
        // 511 is the last marker index a point may name. The bad payloads try 512.
        e.points[1] = {511, 2};
        Bytes b;
        b.u32(0x10000).u32(0x20000).u32(0x30000).u16(1).u16(2).u16(3);
        for (int i = 0; i < GMSG_CARRIED; ++i)
            b.u32(static_cast<uint32_t>(i * 10));
        b.u16(2).u16(40).u16(1).u16(511).u16(2);
        rows.push_back(row("10_entry", e, b));
    }
    // The run covers slots first to first + count - 1, here 1190 and 1191. An empty slot costs
    // only its two-byte item id, a filled one 27 bytes, so the payload is 4 + 2 + 27 = 33 bytes.
    rows.push_back(row("11_buildings", make<SmBuildings>([](auto& m) {
                           m.first = 1190;
                           m.count = 2;
                           // Item id 0 marks the slot as empty. The other fields have to be 0 as
                           // well, because they are not sent and the reader gives them back as 0.
                           m.rec[0] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                           m.rec[1] = {3003, 5, 6, 7, 0x100, -0x100, 0x7, 2, -1, 9, 1, 2};
                       }),
                       Bytes{}
                           .u16(1190)
                           .u16(2)
                           .u16(0)
                           .u16(3003)
                           .u32(5)
                           .u32(6)
                           .u32(7)
                           .u16(0x100)
                           .u16(0xFF00)
                           .u32(7)
                           .u8(2)
                           .u8(0xFF)
                           .u8(9)
                           .u8(1)
                           .u8(2)));
    rows.push_back(row("13_remove", make<SmRemove>([](auto& m) { m.index = 42; }), Bytes{}.u16(42)));
    rows.push_back(row("14_destroyed", make<SmDestroyed>([](auto& m) { m.index = 2000; }), Bytes{}.u16(2000)));
    rows.push_back(row("15_chat", make<SmChat>([](auto& m) {
                           m.kind = 7;
                           copy(m.text, "Delay set to 50ms");
                       }),
                       Bytes{}.u8(7).text("Delay set to 50ms")));
    // The move state takes 16 bits and the three angles 32 bits each; the angle values 0x80000000
    // and 0xFFFFFFFF use the top bit, so a conversion through a narrower type would show.
    rows.push_back(row("16_respawn", make<SmRespawn>([](auto& m) {
                           m.index = 5;
                           m.moveState = -1;
                           m.x = 1;
                           m.y = 2;
                           m.z = 3;
                           m.ang[0] = 0x80000000;
                           m.ang[1] = 0;
                           m.ang[2] = 0xFFFFFFFF;
                       }),
                       Bytes{}.u16(5).u16(0xFFFF).u32(1).u32(2).u32(3).u32(0x80000000).u32(0).u32(0xFFFFFFFF)));
    rows.push_back(row("17_score_board", make<SmScoreBoard>([](auto& m) {
                           m.flags = 1;
                           m.rows = 2;
                           m.row[0] = {1, 5, 12, -1};
                           m.row[1] = {16, 20, 0, 3};
                           // Holds the number of team entries minus one, so 1 means that two
                           // follow. Each takes six bytes and each player row seven, which gives 2
                           // + 14 + 1 + 12 = 29 bytes.
                           m.teamsLess1 = 1;
                           m.team[0] = {30, 40, 1, -2};
                           // Team values can be negative: -30 is sent as 65536 - 30 = 65506, or
                           // 0xFFE2.
                           m.team[1] = {-30, 0, 0, 7};
                       }),
                       Bytes{}
                           .u8(1)
                           .u8(2)
                           .u8(1)
                           .u16(5)
                           .u16(12)
                           .u16(0xFFFF)
                           .u8(16)
                           .u16(20)
                           .u16(0)
                           .u16(3)
                           .u8(1)
                           .u16(30)
                           .u16(40)
                           .u8(1)
                           .u8(0xFE)
                           .u16(0xFFE2)
                           .u16(0)
                           .u8(0)
                           .u8(7)));
    // -1 is the form without team entries. Read as an unsigned 255 it would announce 256 entries,
    // so the reader must treat the byte as signed.
    rows.push_back(row("17_score_board_no_teams", make<SmScoreBoard>([](auto& m) {
                           m.flags = 0;
                           m.rows = 0;
                           m.teamsLess1 = -1;
                       }),
                       Bytes{}.u8(0).u8(0).u8(0xFF)));
    rows.push_back(row("18_object_data", make<SmObjectData>([](auto& m) {
                           m.length = 5;
                           const uint8_t d[5] = {1, 0, 2, 0, 0};
                           std::memcpy(m.data, d, 5);
                       }),
                       Bytes{}.u16(1).u16(2).u8(0), Prefix::skip));
    // Close to the person message but not the same: the flags and angles are 16 bits wide, and six
    // squad bytes stand where the person has seven ai bytes. Sharing one reader between the two
    // would shift all that follows.
    rows.push_back(row("19_full_record", make<SmFullRecord>([](auto& m) {
                           m.index = 260;
                           m.itemId = 3002;
                           // Decides the length: with 1 the whole record follows, with 0 the
                           // payload ends here after five bytes, as in the next row.
                           m.present = 1;
                           m.team = 2;
                           m.flags = 0x8100;
                           m.netId = 77;
                           copy(m.name, "Jeep");
                           m.user1 = 4;
                           m.ref1 = 0;
                           m.used1 = 0;
                           m.x = 100;
                           m.y = 200;
                           m.z = 300;
                           m.heading = -0x4000;
                           m.pitch = 0x10;
                           m.colour = 1;
                           m.charClass = 0;
                           for (int i = 0; i < 6; ++i)
                               m.squad[i] = static_cast<uint8_t>(i + 1);
                           m.spare = 0;
                           m.playerSlot = 0xFF;
                           m.link = 5;
                           m.link2 = 6;
                       }),
                       Bytes{}
                           .u16(260)
                           .u16(3002)
                           .u8(1)
                           .u8(2)
                           .u16(0x8100)
                           .u32(77)
                           .text("Jeep")
                           .u16(4)
                           .u16(0)
                           .u16(0)
                           .u32(100)
                           .u32(200)
                           .u32(300)
                           .u16(0xC000)
                           .u16(0x10)
                           .u8(1)
                           .u8(0)
                           .u8(1)
                           .u8(2)
                           .u8(3)
                           .u8(4)
                           .u8(5)
                           .u8(6)
                           .u8(0)
                           .u8(0xFF)
                           .u8(5)
                           .u8(6)));
    // Present stays 0, so index and item id are all that is kept. The fields of a record read
    // earlier must not show through.
    rows.push_back(row("19_full_record_freed", make<SmFullRecord>([](auto& m) {
                           m.index = 260;
                           m.itemId = 3002;
                       }),
                       Bytes{}.u16(260).u16(3002).u8(0)));
    rows.push_back(row("20_ready_tick", make<SmReadyTick>([](auto& m) { m.tick = 99; }), Bytes{}.u32(99)));
    rows.push_back(row("21_start", make<SmStart>([](auto& m) { m.value = 100; }), Bytes{}.u32(100)));
    rows.push_back(row("22_delay", make<SmDelay>([](auto& m) { m.ms = 50; }), Bytes{}.u32(50)));
    rows.push_back(
        row("23_attrib_options", make<SmAttribOptions>([](auto& m) { m.word = 0x3FFF; }), Bytes{}.u32(0x3FFF)));
    rows.push_back(
        row("24_report", make<SmReport>([](auto& m) {
                m.winningTeam = 2;
                m.count = 1;
                m.row[0].index = 7;
                copy(m.row[0].name, "Ace");
                // An empty text still costs one byte, its terminator. Leaving it out would make
                // the reader take the score for a clan name.
                copy(m.row[0].clan, "");
                m.row[0].score = 9;
                m.row[0].points = 12;
                m.row[0].hitValue = 300;
                m.row[0].kills = 9;
                m.row[0].deaths = 2;
                m.row[0].flagsSaved = 1;
                m.row[0].team = 2;
            }),
            Bytes{}.u8(2).u8(1).u16(7).text("Ace").text("").u16(9).u16(12).u16(300).u16(9).u16(2).u16(1).u8(2)));
    rows.push_back(row("25_canned", make<SmCanned>([](auto& m) {
                           // 44 is the last code accepted; both 45 and 0 are among the bad
                           // payloads. The fourth value is signed: -100 is sent as 0xFF9C.
                           m = {44, 3, 250, -100, 1023};
                       }),
                       Bytes{}.u8(44).u8(3).u8(250).u16(0xFF9C).u16(1023)));
    // Verdict 1 carries three more bytes. The slot bound applies to the second of them, here 5, as
    // verdict_slot_17 shows, while the third may well be 17. A cut after the first four bytes must
    // fail, so the reader has to go by the verdict and not by the size.
    rows.push_back(row("26_verdict_accepted", make<SmVerdict>([](auto& m) {
                           m = {1, 2, 5, 17};
                       }),
                       Bytes{}.u32(1).u8(2).u8(5).u8(17)));
    // A refusal is the four verdict bytes and nothing else: -7 is sent as 0xFFFFFFF9.
    rows.push_back(
        row("26_verdict_refused", make<SmVerdict>([](auto& m) { m.verdict = -7; }), Bytes{}.u32(0xFFFFFFF9)));
    rows.push_back(row("27_time_left", make<SmTimeLeft>([](auto& m) { m.seconds = 600; }), Bytes{}.u16(600)));
    {
        // A marker record is 2 + 12 + 4 + 1 + 4 + 1 + 4 = 28 bytes. The sum is 4 for the head, 2 *
        // 28 for the filled records, 3 * 28 for the unused ones and 140 of padding: 4 + 56 + 84 +
        // 140 = 284. Marked skip because the reader needs only the records the count names, here
        // 60 bytes.
        SmMarkers mk{};
        mk.first = 500;
        mk.count = 2;
        mk.rec[0] = {6026, 1, 2, 3, 0x4000, 0, 0x50000, 5, 77};
        mk.rec[1] = {6027, 4, 5, 6, 0x8000, 0, 0x60000, 6, 78};
        Bytes b;
        b.u16(500).u16(2);
        b.u16(6026).u32(1).u32(2).u32(3).u32(0x4000).u8(0).u32(0x50000).u8(5).u32(77);
        b.u16(6027).u32(4).u32(5).u32(6).u32(0x8000).u8(0).u32(0x60000).u8(6).u32(78);
        b.fill(3 * 28, 0); // five records always
        b.fill(140, 0);    // and the message padded to 284 bytes
        rows.push_back(row("28_markers", mk, b, Prefix::skip));
    }
    rows.push_back(row("29_blast", make<SmBlast>([](auto& m) {
                           // Kind 2 is still accepted, kind 3 is not.
                           m.kind = 2;
                           m.strength = 51;
                           m.source = -1;
                           m.x = 1;
                           m.y = 2;
                           m.z = 0x3333;
                           m.radius = 200;
                       }),
                       Bytes{}.u8(2).u8(51).u16(0xFFFF).u32(1).u32(2).u32(0x3333).u16(200)));
    // The single zero byte between item id and flags is an empty text that the filler does not
    // set. The three ammo entries are three bytes each, a u16 amount and a u8, so none of them may
    // be written with padding.
    rows.push_back(row("30_announced_item", make<SmAnnouncedItem>([](auto& m) {
                           m.index = 270;
                           m.itemId = 4133;
                           m.flags = 0x20000000;
                           m.x = 8;
                           m.y = 9;
                           m.z = 10;
                           m.heading = 0xC000;
                           m.pitch = 0x10;
                           m.team = 1;
                           m.owner1 = 5;
                           m.ref1 = 0;
                           m.ammo[0] = {30, 1};
                           m.ammo[1] = {0, 0};
                           m.ammo[2] = {500, 2};
                           m.weaponId = 12;
                       }),
                       Bytes{}
                           .u16(270)
                           .u16(4133)
                           .text("")
                           .u32(0x20000000)
                           .u32(8)
                           .u32(9)
                           .u32(10)
                           .u16(0xC000)
                           .u16(0x10)
                           .u8(1)
                           .u16(5)
                           .u16(0)
                           .u16(30)
                           .u8(1)
                           .u16(0)
                           .u8(0)
                           .u16(500)
                           .u8(2)
                           .u16(12)));
    rows.push_back(row("31_fire_verdict", make<SmFireVerdict>([](auto& m) { m.granted = 1; }), Bytes{}.u8(1)));
    rows.push_back(row("32_fire_count", make<SmFireCount>([](auto& m) { m.count = 8; }), Bytes{}.u8(8)));
    rows.push_back(row("34_object_state", make<SmObjectState>([](auto& m) {
                           m = {1600, -5};
                       }),
                       Bytes{}.u16(1600).u16(0xFFFB)));
    rows.push_back(row("35_effect", make<SmEffect>([](auto& m) {
                           m.x = 1;
                           m.y = 2;
                           m.z = 3;
                           m.effect = 17;
                           copy(m.sound, "EXPLODE_BIG");
                       }),
                       Bytes{}.u32(1).u32(2).u32(3).u16(17).text("EXPLODE_BIG")));
    rows.push_back(row("36_dialog_line", make<SmDialogLine>([](auto& m) {
                           copy(m.name, "intro");
                           m.id = 4;
                       }),
                       Bytes{}.text("intro").u16(4)));
    rows.push_back(row("37_team_colour", make<SmTeamColour>([](auto& m) {
                           m = {200, 2, 0x85};
                       }),
                       Bytes{}.u8(200).u8(2).u8(0x85)));
    rows.push_back(row("38_word", make<SmWord>([](auto& m) {
                           m.code = 3;
                           m.length = 4;
                           // The character field has a fixed eight bytes and no terminator, so the
                           // message is 10 bytes whatever the length says. Unused places are sent
                           // as 0 and compared as such.
                           const uint8_t c[8] = {0xA1, 0xA2, 0xA3, 0xA4, 0, 0, 0, 0};
                           std::memcpy(m.chars, c, 8);
                       }),
                       Bytes{}.u8(3).u8(4).u8(0xA1).u8(0xA2).u8(0xA3).u8(0xA4).fill(4, 0)));
    rows.push_back(row("40_names", make<SmNames>([](auto& m) {
                           copy(m.game, "Friday Night");
                           copy(m.second, "c03m04");
                       }),
                       Bytes{}.text("Friday Night").text("c03m04")));
    rows.push_back(row("41_choice_sound", make<SmChoiceSound>([](auto& m) {
                           m.index = 2;
                           copy(m.sound, "MACRO_07");
                       }),
                       Bytes{}.u16(2).text("MACRO_07")));
    rows.push_back(row("42_kick", make<SmKick>([](auto& m) { m.one = 1; }), Bytes{}.u8(1)));
    // Five values in three widths: u16, u8 and three u32, 15 bytes without padding between them.
    rows.push_back(row("43_flag_position", make<SmFlagPosition>([](auto& m) {
                           m = {7, 0x10, 1, 2, 3};
                       }),
                       Bytes{}.u16(7).u8(0x10).u32(1).u32(2).u32(3)));
    rows.push_back(row("44_weapon_challenge", make<SmWeaponChallenge>([](auto& m) {
                           m = {255, 0xBEEF};
                       }),
                       Bytes{}.u8(255).u16(0xBEEF)));
    rows.push_back(row("45_ammo_challenge", make<SmAmmoChallenge>([](auto& m) { m = {6, 0}; }), Bytes{}.u8(6).u16(0)));
    rows.push_back(row("46_team_tag", make<SmTeamTag>([](auto& m) {
                           m.person = 255;
                           copy(m.tag, "None");
                       }),
                       Bytes{}.u16(255).text("None")));
    rows.push_back(row("47_player_notice", make<SmPlayerNotice>([](auto& m) {
                           m.kind = 1;
                           copy(m.name, "Rookie");
                           m.team = 21;
                       }),
                       Bytes{}.u8(1).text("Rookie").u8(21)));
    rows.push_back(row("48_mark_relay", make<SmMarkRelay>([](auto& m) {
                           copy(m.text, "Bunker");
                           m.x = 1;
                           m.y = 2;
                           m.z = 3;
                           m.sender = 4;
                       }),
                       Bytes{}.text("Bunker").u32(1).u32(2).u32(3).u16(4)));
    // Kind 1 carries a position behind the text, in 16 bits per axis: -200 is sent as 65536 - 200
    // = 65336, or 0xFF38.
    rows.push_back(row("49_sound_at_point", make<SmSound>([](auto& m) {
                           m.kind = 1;
                           copy(m.sound, "SPLASH");
                           m.x = 100;
                           m.y = -200;
                           m.z = 5;
                       }),
                       Bytes{}.u8(1).text("SPLASH").u16(100).u16(0xFF38).u16(5)));
    // With kind 0 the payload ends behind the text, and the position reads back as 0.
    rows.push_back(row("49_sound_unpositioned", make<SmSound>([](auto& m) { copy(m.sound, "ALARM"); }),
                       Bytes{}.u8(0).text("ALARM")));
    rows.push_back(row("50_weapon_move", make<SmWeaponMove>([](auto& m) { m = {3, 280}; }), Bytes{}.u32(3).u32(280)));
    rows.push_back(row("51_drop_weapon", make<SmDropWeapon>([](auto& m) { m.index = 9; }), Bytes{}.u32(9)));
    rows.push_back(row("52_door_state", make<SmDoorState>([](auto& m) {
                           m = {1500, 2, 1};
                       }),
                       Bytes{}.u16(1500).u16(2).u8(1)));
    rows.push_back(row("53_drop_answer", make<SmDropAnswer>([](auto& m) {
                           m = {4, 0x1234};
                       }),
                       Bytes{}.u32(4).u32(0x1234)));
    rows.push_back(
        row("54_char_challenge", make<SmCharChallenge>([](auto& m) { m.value = 0x55AA; }), Bytes{}.u32(0x55AA)));
    rows.push_back(row("57_stance", make<SmStance>([](auto& m) { m = {12, 173}; }), Bytes{}.u16(12).u16(173)));
    rows.push_back(row("58_leave", make<SmLeave>([](auto& m) { m.value = 0; }), Bytes{}.u32(0)));
    rows.push_back(row("60_person_marker",
                       make<SmPersonMarker>([](auto& m) { m = {10, 5, 0x81, 1, 2, 3, 0x40, 0xF0}; }),
                       Bytes{}.u16(10).u8(5).u8(0x81).u32(1).u32(2).u32(3).u8(0x40).u8(0xF0)));
    rows.push_back(row("61_map_marker", make<SmMapMarker>([](auto& m) {
                           m = {3000, 8, 1};
                       }),
                       Bytes{}.u16(3000).u8(8).u8(1)));
    rows.push_back(row("62_attrib_off", make<SmAttribOff>([](auto& m) { m.attribute = 9; }), Bytes{}.u8(9)));
    rows.push_back(row("63_options", make<SmOptions>([](auto& m) { m.bits = 0x2A5; }), Bytes{}.u16(0x2A5)));
    rows.push_back(row("64_clock_request", make<SmClockRequest>([](auto& m) { m.value = 3; }), Bytes{}.u32(3)));
    // Sent without its length, like the two object data messages, so the size of the payload is
    // the length.
    rows.push_back(row("65_projectile_data", make<SmProjectileData>([](auto& m) {
                           m.length = 6;
                           const uint8_t d[6] = {4, 0, 0x34, 0x12, 5, 0xEE};
                           std::memcpy(m.data, d, 6);
                       }),
                       Bytes{}.u16(4).u16(0x1234).u8(5).u8(0xEE), Prefix::skip));
    // The chunk has neither head nor length. The reader takes up to 200 bytes, as the bad payload
    // of 201 shows.
    rows.push_back(row("66_tile_chunk", make<SmTileChunk>([](auto& m) {
                           m.length = 3;
                           m.data[0] = 9;
                           m.data[1] = 8;
                           m.data[2] = 7;
                       }),
                       Bytes{}.u8(9).u8(8).u8(7), Prefix::skip));
    rows.push_back(row("67_roster_row", make<SmRosterRow>([](auto& m) {
                           m.slot = 4;
                           m.person = 4;
                           // A bit mask of the fields that follow. 15 sets four bits, and name,
                           // clan, team and countdown are all sent.
                           m.fields = 15;
                           copy(m.name, "Sarge");
                           copy(m.clan, "");
                           m.team = 1;
                           m.countdown = 60;
                       }),
                       Bytes{}.u8(4).u8(4).u8(15).text("Sarge").text("").u8(1).u8(60)));
    // Mask 4 selects the team alone, so the payload is four bytes and name, clan and countdown
    // stay empty in the record.
    rows.push_back(row("67_roster_row_team_only", make<SmRosterRow>([](auto& m) {
                           m.slot = 2;
                           m.person = 9;
                           m.fields = 4;
                           m.team = 2;
                       }),
                       Bytes{}.u8(2).u8(9).u8(4).u8(2)));
    rows.push_back(row("67_roster_row_empty", make<SmRosterRow>([](auto& m) {
                           m.slot = 16;
                           m.person = 0;
                           // -1 marks an empty row and ends the payload. It has to be told apart
                           // before the bits are looked at, since as a mask it has all of them set
                           // and would call for fields that are not there.
                           m.fields = -1;
                       }),
                       Bytes{}.u8(16).u8(0).u8(0xFF)));
    rows.push_back(
        row("68_goto", make<SmGoto>([](auto& m) { copy(m.text, "GOTO 100 200 5"); }), Bytes{}.text("GOTO 100 200 5")));
    // Each triple takes 12 bytes behind a u16 count, here 2 + 2 * 12 = 26 bytes.
    rows.push_back(row("69_triples", make<SmTriples>([](auto& m) {
                           m.count = 2;
                           m.v[0][0] = 1;
                           m.v[0][1] = 2;
                           m.v[0][2] = 3;
                           m.v[1][0] = 4;
                           m.v[1][1] = 5;
                           m.v[1][2] = 6;
                       }),
                       Bytes{}.u16(2).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6)));
    rows.push_back(row("70_weapon_state", make<SmWeaponState>([](auto& m) { m = {6, 2}; }), Bytes{}.u16(6).u8(2)));
    rows.push_back(row("71_mount_attached", make<SmMountAttached>([](auto& m) {
                           m.rider = 2;
                           m.object = 290;
                           m.point = 1;
                           m.kind = 0;
                       }),
                       Bytes{}.u16(2).u16(290).u8(1).u8(0)));
    // As in the message to the server, a zero byte stands where the attach form has its point.
    rows.push_back(row("72_mount_released", make<SmMountReleased>([](auto& m) {
                           m.rider = 2;
                           m.object = 290;
                           m.kind = 2;
                       }),
                       Bytes{}.u16(2).u16(290).u8(0).u8(2)));
    // A count and then pairs of u8 slot and u16 value, three bytes each. The value may be -1, sent
    // as 0xFFFF; the slot and the count may not be negative.
    rows.push_back(row("73_row_list", make<SmRowList>([](auto& m) {
                           m.count = 2;
                           m.pair[0] = {0, 3};
                           m.pair[1] = {16, -1};
                       }),
                       Bytes{}.u8(2).u8(0).u16(3).u8(16).u16(0xFFFF)));
    rows.push_back(row("74_client_entered", make<SmClientEntered>([](auto& m) {
                           m = {5000, 3};
                       }),
                       Bytes{}.u32(5000).u8(3)));
    rows.push_back(row("75_removed_list", make<SmRemovedList>([](auto& m) {
                           m.next = 64;
                           // Not part of the payload. The reader gets it from the size: (8 - 2) /
                           // 2 = 3. Cutting off a whole index leaves a valid shorter list, so
                           // prefixes are not tried.
                           m.count = 3;
                           m.index[0] = 300;
                           m.index[1] = 301;
                           m.index[2] = 3295;
                       }),
                       Bytes{}.u16(64).u16(300).u16(301).u16(3295), Prefix::skip));
    {
        SmStats s{};
        // Presence is not sent either: a payload with content means present, an empty one means
        // absent. This is why the three rows of this message use emptyOk.
        s.present = 1;
        s.player = 3;
        copy(s.name, "Gunny");
        copy(s.rank, "Sergeant");
        // Counting from 100 here and from 200 for the team keeps the two blocks apart, so swapped
        // or shifted counters give wrong values.
        for (int i = 0; i < GMSG_STAT_COUNTERS; ++i)
            s.counters[i] = static_cast<uint32_t>(100 + i);
        s.teamPresent = 1;
        s.team = 2;
        for (int i = 0; i < GMSG_STAT_COUNTERS; ++i)
            s.teamCounters[i] = static_cast<uint32_t>(200 + i);
        Bytes b;
        b.u8(3).text("Gunny").text("Sergeant");
        for (int i = 0; i < GMSG_STAT_COUNTERS; ++i)
            b.u32(static_cast<uint32_t>(100 + i));
        b.u8(1).u8(2);
        for (int i = 0; i < GMSG_STAT_COUNTERS; ++i)
            b.u32(static_cast<uint32_t>(200 + i));
        rows.push_back(row("76_stats", s, b, Prefix::emptyOk));
        // Without a team the message ends at the flag byte 0, and no team number or team counters
        // follow. The rank is left empty and costs its terminator.
        SmStats alone{};
        alone.present = 1;
        alone.player = 1;
        copy(alone.name, "Solo");
        Bytes c;
        c.u8(1).text("Solo").text("").fill(4 * GMSG_STAT_COUNTERS, 0).u8(0);
        rows.push_back(row("76_stats_without_team", alone, c, Prefix::emptyOk));
        // The default record writes no bytes at all. In the test n is then 0, so the short-buffer
        // step is passed over and the prefix loop has nothing to run on; what remains is that the
        // write returns 0 and the empty payload reads back as the default record.
        rows.push_back(row("76_stats_freed", SmStats{}, Bytes{}, Prefix::emptyOk));
    }
    rows.push_back(row("77_team_changed", make<SmTeamChanged>([](auto& m) { m = {4, 0}; }), Bytes{}.u16(4).u8(0)));
    rows.push_back(row("78_team_change_entry", make<SmTeamChangeEntry>([](auto& m) {
                           m = {0, 4, 2};
                       }),
                       Bytes{}.u16(0).u16(4).u8(2)));
    rows.push_back(row("79_death_point", make<SmDeathPoint>([](auto& m) {
                           m = {7, 8, 9};
                       }),
                       Bytes{}.u32(7).u32(8).u32(9)));
    rows.push_back(row("80_team_pending", make<SmTeamPending>([](auto& m) {
                           m = {4, 0, 2, 3, 10};
                       }),
                       Bytes{}.u16(4).u8(0).u8(2).u8(3).u8(10)));
    rows.push_back(row("81_roster_countdown", make<SmRosterCountdown>([](auto& m) {
                           m = {4, 60};
                       }),
                       Bytes{}.u16(4).u8(60)));
    rows.push_back(row("82_link_state", make<SmLinkState>([](auto& m) {
                           m = {290, 3, 0, 3};
                       }),
                       Bytes{}.u16(290).u16(3).u16(0).u16(3)));
    return rows;
}

class Catalogue : public ::testing::TestWithParam<Row> {};

// Runs one row through four steps: write into ample room and compare the bytes, read an exact copy
// back, write with one byte too little, and read the proper prefixes. The first step guards the
// others, since they rely on n and r.bytes agreeing.
TEST_P(Catalogue, writes_the_bytes_reads_them_back_and_refuses_one_byte_less)
{
    const Row& r = GetParam();
    // The room has to exceed the longest record in the catalogue. The fill value makes a byte that
    // the writer counts but does not set differ from the expected one, unless that byte happens to
    // be 0xCC.
    std::vector<uint8_t> buf(4096, 0xCC);
    const int32_t n = r.write(buf.data(), static_cast<int32_t>(buf.size()));
    // Fatal on purpose: with n = -1 the range built below from begin() + n would be invalid.
    ASSERT_EQ(n, static_cast<int32_t>(r.bytes.size()));
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + n), r.bytes);
    // An exact-size copy, so a reader that takes one byte too many is caught.
    std::vector<uint8_t> exact(r.bytes);
    EXPECT_TRUE(r.readsBack(exact.data(), static_cast<int32_t>(exact.size())));
    // An empty message has no size one below its own; n - 1 would be -1 and turn into a huge
    // size_t.
    if (n > 0) {
        std::vector<uint8_t> small(static_cast<size_t>(n - 1), 0xCC);
        // The counter is global and runs on across tests, so only its increase can be checked. One
        // refused write must raise it by exactly one.
        const uint32_t before = gmsg_Counters.oversize;
        EXPECT_EQ(r.write(small.data(), n - 1), -1);
        EXPECT_EQ(gmsg_Counters.oversize, before + 1);
    }
    if (r.prefix == Prefix::skip)
        return;
    // Tries each length from 0 to one below the full size. For the 7-byte accepted verdict these
    // are the lengths 0 to 6.
    for (size_t k = 0; k < r.bytes.size(); ++k) {
        if (k == 0 && r.prefix == Prefix::emptyOk)
            continue;
        // A fresh vector of k bytes rather than the full buffer with a smaller count, so that a
        // memory checker can see a read behind the cut.
        std::vector<uint8_t> cut(r.bytes.begin(), r.bytes.begin() + static_cast<std::ptrdiff_t>(k));
        EXPECT_FALSE(r.reads(cut.data(), static_cast<int32_t>(k))) << "a prefix of " << k << " bytes read";
    }
}

// The test framework wants names that are unique within a suite and made of letters, digits and
// underscores, so the row index goes into the name along with the label.
std::string rowName(const ::testing::TestParamInfo<Row>& i) { return test_CaseName(i.index, i.param.name.c_str()); }

// The two instantiations carry their own prefix, which keeps rows with equal numbers in both
// directions apart in the test names.
INSTANTIATE_TEST_SUITE_P(ToServer, Catalogue, ::testing::ValuesIn(clientRows()), rowName);
INSTANTIATE_TEST_SUITE_P(ToClient, Catalogue, ::testing::ValuesIn(serverRows()), rowName);

// ---- the readers' own rules

TEST(CatalogueReader, person_of_item_type_0_is_three_bytes_and_reads_nothing_else)
{
    // Index 7 and type 0, then three bytes that belong to nothing. A reader that went on would
    // store 0xBBAA as the item id, so the zeros checked below show that it stopped. Bytes left
    // over behind a message do not make it fail.
    const uint8_t p[] = {7, 0, 0, 0xAA, 0xBB, 0xCC};
    SmPerson m{};
    ASSERT_EQ(gmsg_Read(p, sizeof p, &m), 0);
    EXPECT_EQ(m.index, 7);
    EXPECT_EQ(m.itemType, 0);
    EXPECT_EQ(m.itemId, 0);
    EXPECT_EQ(m.netId, 0u);
}

// The second record starts only two bytes after the first. A reader that stepped a full 27 bytes
// for the empty slot would take the building's fields from the wrong place, and one that stopped
// at the first empty slot would miss it.
TEST(CatalogueReader, building_run_steps_two_bytes_over_an_empty_slot)
{
    // Three records: empty, a building, empty.
    const std::vector<uint8_t> p = Bytes{}
                                       .u16(10)
                                       .u16(3)
                                       .u16(0)
                                       .u16(3003)
                                       .u32(1)
                                       .u32(2)
                                       .u32(3)
                                       .u16(4)
                                       .u16(5)
                                       .u32(6)
                                       .u8(1)
                                       .u8(2)
                                       .u8(3)
                                       .u8(4)
                                       .u8(5)
                                       .u16(0)
                                       .v;
    SmBuildings m{};
    ASSERT_EQ(gmsg_Read(p.data(), static_cast<int32_t>(p.size()), &m), 0);
    // Head, empty slot, building, empty slot: 4 + 2 + 27 + 2 = 35 bytes.
    EXPECT_EQ(p.size(), 4u + 2u + 27u + 2u);
    EXPECT_EQ(m.rec[0].itemId, 0);
    EXPECT_EQ(m.rec[1].itemId, 3003);
    EXPECT_EQ(m.rec[1].doorBits, 6u);
    // The last byte of the building, so it is right only if the widths of all the fields before it
    // are.
    EXPECT_EQ(m.rec[1].link2, 5);
    EXPECT_EQ(m.rec[2].itemId, 0);
}

// Reading and writing differ here. The payload is the head and one record, 4 + 28 = 32 bytes
// without the unused records or padding, and it must still be accepted.
TEST(CatalogueReader, marker_run_reads_the_count_of_its_five_records)
{
    const std::vector<uint8_t> p =
        Bytes{}.u16(0).u16(1).u16(6092).u32(1).u32(2).u32(3).u32(4).u8(0).u32(5).u8(6).u32(7).v;
    SmMarkers m{};
    ASSERT_EQ(gmsg_Read(p.data(), static_cast<int32_t>(p.size()), &m), 0);
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.rec[0].missionId, 7u);
    // Written, the run always carries five records: 284 bytes.
    uint8_t buf[512];
    EXPECT_EQ(gmsg_Write(buf, sizeof buf, m), 284);
}

TEST(CatalogueReader, removed_list_runs_to_the_end_and_refuses_an_odd_byte)
{
    // Two bytes for next and two for each index: (6 - 2) / 2 = 2 entries.
    const std::vector<uint8_t> even = Bytes{}.u16(32).u16(300).u16(400).v;
    SmRemovedList m{};
    ASSERT_EQ(gmsg_Read(even.data(), static_cast<int32_t>(even.size()), &m), 0);
    EXPECT_EQ(m.next, 32);
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.index[1], 400);
    const std::vector<uint8_t> none = Bytes{}.u16(0).v;
    // The same record is read into again on purpose: the count of 2 from the first read must go
    // back to 0.
    ASSERT_EQ(gmsg_Read(none.data(), static_cast<int32_t>(none.size()), &m), 0);
    EXPECT_EQ(m.count, 0);
    // Seven bytes leave one over after next and two indices. Here the surplus byte is an error,
    // unlike in messages of a known size, because the list runs to the end of the payload.
    std::vector<uint8_t> odd = even;
    odd.push_back(1);
    EXPECT_EQ(gmsg_Read(odd.data(), static_cast<int32_t>(odd.size()), &m), -1);
}

TEST(CatalogueReader, a_name_longer_than_its_field_is_cut_to_15_characters)
{
    // The text has 20 letters. The first 15 are kept and the last place of the field goes to the
    // terminator, but the reader must still step over all 21 bytes to find the team.
    const std::vector<uint8_t> p = Bytes{}.u8(1).text("ABCDEFGHIJKLMNOPQRST").u8(3).v;
    SmPlayerNotice m{};
    ASSERT_EQ(gmsg_Read(p.data(), static_cast<int32_t>(p.size()), &m), 0);
    EXPECT_STREQ(m.name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(m.team, 3); // the field behind the text is found behind its terminator
}

TEST(CatalogueReader, a_text_without_its_terminator_is_refused)
{
    // The kind can be read, but the text reaches the end of the payload without a zero byte, so
    // the whole message fails.
    const uint8_t p[] = {2, 'h', 'i'};
    CmChat m{};
    EXPECT_EQ(gmsg_Read(p, sizeof p, &m), -1);
    EXPECT_EQ(m.kind, 0); // nothing is kept of a refused payload
}

// A payload that must be refused, given by direction and type number as it would arrive, not by
// record type. The label serves as the test name and so must be unique and free of spaces.
struct BadCase {
    const char* what;
    GmsgDir dir;
    int32_t type;
    std::vector<uint8_t> payload;
};

class BadPayload : public ::testing::TestWithParam<BadCase> {};

// Goes through gmsg_Check, which finds the reader by number. -1 means malformed and is distinct
// from -2 for an unknown type, so a case with a mistyped number fails here instead of passing by
// accident. The counter is compared before and after because other tests raise it too.
TEST_P(BadPayload, is_dropped_and_counted)
{
    const BadCase& c = GetParam();
    const uint32_t before = gmsg_Counters.malformed;
    EXPECT_EQ(gmsg_Check(c.dir, c.type, c.payload.data(), static_cast<int32_t>(c.payload.size())), -1);
    EXPECT_EQ(gmsg_Counters.malformed, before + 1);
}

// Long payloads are there so that the bound and not a lack of bytes causes the refusal: nine empty
// building slots are 18 bytes, three markers 84, 171 triples 171 * 12. Runs are checked by their
// end: first 1199 with count 2 reaches slot 1200, and first 510 with count 3 reaches 512. The
// pick-up of 0x80000001 would look like index 1 if it were cut to 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BadPayload,
    ::testing::Values(
        BadCase{"pick_up_past_the_pools", GMSG_TO_SERVER, 25, Bytes{}.u32(3296).v},
        BadCase{"pick_up_with_a_high_word", GMSG_TO_SERVER, 25, Bytes{}.u32(0x80000001).v},
        BadCase{"full_record_ask_past_the_pools", GMSG_TO_SERVER, 13, Bytes{}.u16(3296).v},
        BadCase{"filter_slot_17", GMSG_TO_SERVER, 20, Bytes{}.u8(17).u8(1).v},
        BadCase{"relay_to_slot_17", GMSG_TO_SERVER, 23, Bytes{}.u16(17).text("x").u32(0).u32(0).u32(0).v},
        BadCase{"remove_past_the_pools", GMSG_TO_CLIENT, 13, Bytes{}.u16(3296).v},
        BadCase{"person_slot_256", GMSG_TO_CLIENT, 7, Bytes{}.u16(256).u8(0).v},
        BadCase{"person_slot_negative", GMSG_TO_CLIENT, 7, Bytes{}.u16(0xFFFF).u8(0).v},
        BadCase{"item_past_its_pool", GMSG_TO_CLIENT, 8,
                [] {
                    Bytes b;
                    // 2 + 2 + 1 + 41 = 46 bytes is the exact size of an item with an empty name,
                    // which leaves index 1200 as the only thing wrong.
                    b.u16(1200).u16(1).text("").fill(41, 0);
                    return b.v;
                }()},
        BadCase{"building_run_of_9", GMSG_TO_CLIENT, 11, Bytes{}.u16(0).u16(9).fill(18, 0).v},
        BadCase{"building_run_past_its_pool", GMSG_TO_CLIENT, 11, Bytes{}.u16(1199).u16(2).fill(4, 0).v},
        BadCase{"marker_run_past_its_pool", GMSG_TO_CLIENT, 28, Bytes{}.u16(510).u16(3).fill(84, 0).v},
        BadCase{"entry_with_17_points", GMSG_TO_CLIENT, 10,
                [] {
                    Bytes b;
                    // Position, angles and 84 bytes of rounds come before the count. All 17 points
                    // are supplied, 17 * 4 = 68 bytes, so the count itself is what must be
                    // refused.
                    b.fill(12 + 6 + 84, 0).u16(17).fill(68, 0);
                    return b.v;
                }()},
        BadCase{"entry_point_past_the_markers", GMSG_TO_CLIENT, 10,
                [] {
                    Bytes b;
                    // A single point with a valid count; its marker index 512 is one above the
                    // last.
                    b.fill(12 + 6 + 84, 0).u16(1).u16(512).u16(0);
                    return b.v;
                }()},
        BadCase{"board_of_65_rows", GMSG_TO_CLIENT, 17, Bytes{}.u8(0).u8(65).fill(65 * 7 + 1, 0).v},
        BadCase{"board_with_16_team_entries_past_m", GMSG_TO_CLIENT, 17, Bytes{}.u8(0).u8(0).u8(16).fill(17 * 6, 0).v},
        BadCase{"report_of_65_rows", GMSG_TO_CLIENT, 24, Bytes{}.u8(0).u8(65).v},
        BadCase{"canned_code_45", GMSG_TO_CLIENT, 25, Bytes{}.u8(45).u8(0).u8(0).u16(0).u16(0).v},
        BadCase{"canned_code_0", GMSG_TO_CLIENT, 25, Bytes{}.u8(0).u8(0).u8(0).u16(0).u16(0).v},
        BadCase{"verdict_slot_17", GMSG_TO_CLIENT, 26, Bytes{}.u32(1).u8(0).u8(17).u8(1).v},
        BadCase{"blast_kind_3", GMSG_TO_CLIENT, 29, Bytes{}.u8(3).u8(0).u16(0).fill(14, 0).v},
        BadCase{"word_of_9_characters", GMSG_TO_CLIENT, 38, Bytes{}.u8(1).u8(9).fill(8, 0x41).v},
        BadCase{"roster_row_slot_17", GMSG_TO_CLIENT, 67, Bytes{}.u8(17).u8(0).u8(4).u8(1).v},
        BadCase{"triples_171", GMSG_TO_CLIENT, 69, Bytes{}.u16(171).fill(171 * 12, 0).v},
        BadCase{"triples_negative", GMSG_TO_CLIENT, 69, Bytes{}.u16(0xFFFF).v},
        BadCase{"row_list_slot_negative", GMSG_TO_CLIENT, 73, Bytes{}.u8(1).u8(0xFF).u16(0).v},
        BadCase{"row_list_count_negative", GMSG_TO_CLIENT, 73, Bytes{}.u8(0x80).v},
        BadCase{"removed_list_past_the_pools", GMSG_TO_CLIENT, 75, Bytes{}.u16(0).u16(3296).v},
        BadCase{"stats_team_flag_2", GMSG_TO_CLIENT, 76, Bytes{}.u8(1).text("a").text("b").fill(44, 0).u8(2).v},
        BadCase{"object_data_over_1024", GMSG_TO_CLIENT, 18, std::vector<uint8_t>(1025, 1)},
        BadCase{"tile_chunk_over_200", GMSG_TO_CLIENT, 66, std::vector<uint8_t>(201, 1)},
        BadCase{"link_state_used_past_the_pools", GMSG_TO_CLIENT, 82, Bytes{}.u16(1).u16(3297).u16(0).u16(0).v}),
    [](const auto& i) { return std::string(i.param.what); });

// The counterpart of the bad payloads: the highest permitted values must pass, so that a bound set
// one too low is noticed as well.
TEST(CatalogueReader, object_indices_at_the_last_record_are_taken)
{
    // 3295 is the last object of the pools; + 1 fields take 3296.
    EXPECT_EQ(gmsg_Check(GMSG_TO_SERVER, 25, Bytes{}.u32(3295).v.data(), 4), 0);
    // One flag byte, the two index-plus-one fields at their limit of 3296, and ten more bytes make
    // the 15 bytes of a status message.
    const std::vector<uint8_t> status = Bytes{}.u8(0).u16(3296).u16(3296).fill(10, 0).v;
    EXPECT_EQ(gmsg_Check(GMSG_TO_CLIENT, 5, status.data(), static_cast<int32_t>(status.size())), 0);
    // The same size with the first field one higher, so the value alone decides.
    const std::vector<uint8_t> past = Bytes{}.u8(0).u16(3297).u16(0).fill(10, 0).v;
    EXPECT_EQ(gmsg_Check(GMSG_TO_CLIENT, 5, past.data(), static_cast<int32_t>(past.size())), -1);
}

// Tells the three results apart: -2 for a number that has no entry, 0 for an entry without
// payload, and -1, not expected here, for a payload that breaks a rule. 18 and 9 are gaps inside
// the tables, 43 is the number after the last one to the server.
TEST(CatalogueReader, types_without_a_row_are_unknown_and_empty_types_take_anything)
{
    const uint8_t junk[3] = {1, 2, 3};
    EXPECT_EQ(gmsg_Check(GMSG_TO_SERVER, 18, junk, 3), -2);
    EXPECT_EQ(gmsg_Check(GMSG_TO_CLIENT, 9, junk, 3), -2);
    EXPECT_EQ(gmsg_Check(GMSG_TO_SERVER, 43, junk, 3), -2);
    // These types have no fields. A null pointer with length 0 must be accepted, and so must stray
    // bytes, which are ignored.
    for (int32_t t : {7, 8, 14, 16, 27, 31, 35}) {
        EXPECT_EQ(gmsg_Check(GMSG_TO_SERVER, t, nullptr, 0), 0) << t;
        EXPECT_EQ(gmsg_Check(GMSG_TO_SERVER, t, junk, 3), 0) << t;
    }
    for (int32_t t : {1, 12, 33, 39, 55, 56, 59})
        EXPECT_EQ(gmsg_Check(GMSG_TO_CLIENT, t, nullptr, 0), 0) << t;
}

// Only -2 counts as a failure. An empty payload is too short for many types and gives -1, which is
// fine here because it proves that the number is known. The limits 42 and 82 are written out, so a
// type added behind them is not covered until they are raised.
TEST(CatalogueReader, every_type_of_both_handler_tables_has_a_record_or_no_payload)
{
    // Server table: 2 to 42 but 18; client table: 1 to 82 but 9.
    for (int32_t t = 2; t <= 42; ++t) {
        if (t != 18) {
            EXPECT_NE(gmsg_Check(GMSG_TO_SERVER, t, nullptr, 0), -2) << "to the server " << t;
        }
    }
    for (int32_t t = 1; t <= 82; ++t) {
        if (t != 9) {
            EXPECT_NE(gmsg_Check(GMSG_TO_CLIENT, t, nullptr, 0), -2) << "to a client " << t;
        }
    }
}

// One way of queueing a message, the send interval it is asked for at, and the two values expected
// back.
struct QueueCase {
    const char* what;
    GmsgQueue q;
    int32_t interval;
    int32_t reliable, count;
};
class QueueForms : public ::testing::TestWithParam<QueueCase> {};
TEST_P(QueueForms, give_the_reliable_flag_and_the_send_count)
{
    const QueueCase& c = GetParam();
    // -9 is not an expected result in any case, so an output that is left unset makes the test
    // fail.
    int32_t reliable = -9, count = -9;
    gmsg_QueueArgs(c.q, c.interval, &reliable, &count);
    EXPECT_EQ(reliable, c.reliable);
    EXPECT_EQ(count, c.count);
}
// The repeating forms divide their span by the interval and drop the remainder: 62 / 6 = 10, 62 /
// 12 = 5, 310 / 6 = 51 and 310 / 12 = 25. Interval 0 must give a count of 0 and not a division by
// zero. The plain reliable form has the count -1, whatever the interval.
INSTANTIATE_TEST_SUITE_P(Forms, QueueForms,
                         ::testing::Values(QueueCase{"once", GmsgQueue::once, 6, 0, 0},
                                           QueueCase{"reliable", GmsgQueue::reliable, 6, 1, -1},
                                           QueueCase{"fired_round_at_lan_interval", GmsgQueue::repeat62, 6, 1, 10},
                                           QueueCase{"chat_at_lan_interval", GmsgQueue::repeat310, 6, 1, 51},
                                           QueueCase{"chat_online", GmsgQueue::repeat310, 12, 1, 25},
                                           QueueCase{"fired_round_online", GmsgQueue::repeat62, 12, 1, 5},
                                           QueueCase{"no_interval", GmsgQueue::repeat310, 0, 1, 0}),
                         [](const auto& i) { return std::string(i.param.what); });

// Protects the writer from its own caller: a count above the table in the record would make it
// read past the array, so it must be refused before any row is copied.
TEST(CatalogueWriter, a_count_beyond_its_table_writes_nothing)
{
    SmScoreBoard m{};
    m.rows = 65;
    // Room is not the reason for the refusal of the board: 65 rows of seven bytes need 455 bytes
    // plus a few for the head and team, far below 2048.
    uint8_t buf[2048];
    EXPECT_EQ(gmsg_Write(buf, sizeof buf, m), -1);
    SmRemovedList r{};
    // One more than the table holds, written with the constant so that the case follows a change
    // of the table size.
    r.count = GMSG_REMOVED + 1;
    EXPECT_EQ(gmsg_Write(buf, sizeof buf, r), -1);
}

} // namespace
