/*
 * Turns message records into payload bytes and back, with one io function per record that names
 * its fields in wire order. The same io runs with Out to write and with In to read, so both
 * directions share one layout; Out counts the bytes needed, In remembers the first fault.
 * writeRecord and readRecord wrap io, judge the outcome and update gmsg_Counters. The list
 * GMSG_RECORDS expands into the gmsg_Write and gmsg_Read overloads and into the table that
 * gmsg_Check searches by direction and type.
 */
#include "net/gmsg.h"

#include <concepts>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "foundation/text/errlog.h"
#include "world/objects/dcb.h"

// Totals over all message types. gmsg_Check raises malformed too, because it really reads the
// payload.
GmsgCounters gmsg_Counters = {};

namespace {

constexpr int32_t kObjects = DCB_TOTAL;
// The four pool sizes bound indices counted within one pool, such as SmItem.index; kObjects bounds
// indices that run across the pools.
constexpr int32_t kPersons = DCB_POOL_SIZE[0];
constexpr int32_t kItems = DCB_POOL_SIZE[1];
constexpr int32_t kBuildings = DCB_POOL_SIZE[2];
constexpr int32_t kMarkers = DCB_POOL_SIZE[3];

// Writing: a field that would pass the room is not stored, the position still moves
// (so the caller learns the length it needed).
struct Out {
    // With a null buf nothing is stored but the position still moves, so the length needed comes
    // out all the same.
    uint8_t* buf;
    int32_t room;
    int32_t pos = 0;
    bool bad = false; // a count beyond its table

    // Stores the low n bytes, lowest first. Signed values arrive widened with their sign, and the
    // cut brings them back: an int16_t of -1 becomes FFFFFFFF and goes out as FF FF. Once one
    // field misses the room, pos lies beyond it, so no later field is stored either.
    void put(uint32_t v, int32_t n)
    {
        if (buf && pos + n <= room)
            for (int32_t i = 0; i < n; ++i)
                buf[pos + i] = static_cast<uint8_t>(v >> (8 * i));
        pos += n;
    }
    template <class T> void u8(const T& v) { put(static_cast<uint32_t>(v), 1); }
    template <class T> void u16(const T& v) { put(static_cast<uint32_t>(v), 2); }
    template <class T> void u32(const T& v) { put(static_cast<uint32_t>(v), 4); }
    void text(const char* t, size_t size)
    {
        // At most size - 1 characters are looked at, so a field without a terminator is cut, and
        // one is still written. The field is not padded: "ab" takes 3 bytes whatever its size.
        const size_t n = strnlen(t, size - 1);
        for (size_t i = 0; i < n; ++i)
            put(static_cast<uint8_t>(t[i]), 1);
        put(0, 1);
    }
    void bytes(const uint8_t* p, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            put(p[i], 1);
    }
    // Bytes to the end of the payload.
    void rest(const uint8_t* p, const uint16_t& n, int32_t cap)
    {
        // No length is written; the reader takes it from the size of the payload. So rest must be
        // the last field of its record.
        if (n > cap)
            bad = true;
        else
            bytes(p, n);
    }
    template <class T> void count8(const T& v, int32_t lo, int32_t hi)
    {
        if (v < lo || v > hi)
            bad = true;
        u8(v);
    }
    template <class T> void count16(const T& v, int32_t lo, int32_t hi)
    {
        if (v < lo || v > hi)
            bad = true;
        u16(v);
    }
    // The index checks in the io functions act on reading only; a writer's out-of-range index goes
    // out as it stands and is refused by the reader.
    void expect(bool) {}
    bool reading() const { return false; }
    int32_t left() const { return 0; }
};

// Reading: every field must lie inside the payload.
struct In {
    const uint8_t* p;
    int32_t len;
    int32_t pos = 0;
    bool bad = false;

    // The fault is sticky: after the first short field every later get returns 0 and pos stands
    // still, so an io function can run to its end without testing each field.
    uint32_t get(int32_t n)
    {
        // Comparing with the bytes left, not with pos + n, keeps the sum from overflowing.
        if (bad || n > len - pos) {
            bad = true;
            return 0;
        }
        uint32_t v = 0;
        for (int32_t i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(p[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
    // Narrowing to the field's type keeps the low bits (signed fields take their sign).
    template <class T> void u8(T& v) { v = static_cast<T>(get(1)); }
    // Passing through uint16_t first lets an int16_t field take its sign from bit 15: FF FF reads
    // as -1.
    template <class T> void u16(T& v) { v = static_cast<T>(static_cast<uint16_t>(get(2))); }
    template <class T> void u32(T& v) { v = static_cast<T>(get(4)); }
    void text(char* t, size_t size)
    {
        // The whole field is cleared, so the bytes behind the terminator are 0 and two records
        // with equal texts compare equal.
        std::memset(t, 0, size);
        if (bad)
            return;
        // The terminator must lie inside the payload; with no bytes left the search finds nothing
        // and the payload is bad.
        const void* end = std::memchr(p + pos, 0, static_cast<size_t>(len - pos));
        if (!end) {
            bad = true;
            return;
        }
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - (p + pos));
        // Only the copy is cut, not the step in the payload: 20 characters for a 16-byte field
        // keep 15, and pos still moves by 21, so the next field is read from its proper place.
        std::memcpy(t, p + pos, n < size - 1 ? n : size - 1);
        pos += static_cast<int32_t>(n) + 1;
    }
    void bytes(uint8_t* out, int32_t n)
    {
        if (bad || n > len - pos) {
            bad = true;
            return;
        }
        std::memcpy(out, p + pos, static_cast<size_t>(n));
        pos += n;
    }
    void rest(uint8_t* out, uint16_t& n, int32_t cap)
    {
        // All the bytes not yet read belong to this field. More than cap makes the payload bad
        // instead of cutting the data, and none at all is a valid length of 0.
        const int32_t left = bad ? 0 : len - pos;
        if (left > cap) {
            bad = true;
            return;
        }
        n = static_cast<uint16_t>(left);
        bytes(out, left);
    }
    // A count outside its table makes the payload bad and reads as 0, so no loop runs on it.
    template <class T> void count8(T& v, int32_t lo, int32_t hi)
    {
        // Reading the count before the test matters for signed types: a byte of FF is -1 there and
        // fails a lower bound of 0.
        u8(v);
        if (v < lo || v > hi) {
            bad = true;
            v = 0;
        }
    }
    template <class T> void count16(T& v, int32_t lo, int32_t hi)
    {
        u16(v);
        if (v < lo || v > hi) {
            bad = true;
            v = 0;
        }
    }
    void expect(bool ok)
    {
        if (!ok)
            bad = true;
    }
    bool reading() const { return true; }
    int32_t left() const { return bad ? 0 : len - pos; }
};

// An object index field: 0..3295; isObjectOrNone also takes a negative one (none).
template <class T> bool isObjectOrNone(T v) { return static_cast<int64_t>(v) < kObjects; }
// Negative means no object here, so it is refused. Unsigned fields need no lower test: a 65535
// stays 65535 in the wider compare and fails the upper bound.
template <class T> bool isObject(T v)
{
    if constexpr (std::is_signed_v<T>)
        if (v < 0)
            return false;
    return isObjectOrNone(v);
}
// An index + 1 field: 0 none, else 1..3296.
template <class T> bool isObjectPlus1(T v) { return static_cast<int64_t>(v) <= kObjects; }

// On writing M is deduced as a const record, on reading as a plain one; dropping the const lets
// one io function match both while still accepting no other record type.
template <class M, class T>
concept RecordOf = std::same_as<std::remove_const_t<M>, T>;
// Opens the io function of one record: S is Out or In, and the body that follows lists the fields.
// The order of the calls is the wire format, so moving a line changes the protocol.
#define IO(T)                                                                                                          \
    template <class S, class M>                                                                                        \
    requires RecordOf<M, T>                                                                                            \
    void io(S& s, M& m)

// Twelve bytes, shared by the records that have these three words.
void xyz(auto& s, auto& m)
{
    s.u32(m.x);
    s.u32(m.y);
    s.u32(m.z);
}

// ---- client to server

IO(CmPing)
{
    s.u32(m.tick);
    s.u8(m.flag);
}
// 2 + 1 + 2 + 4 + 12 + 4 + 4 + 2 + 2 + 1 + 1 = 35 bytes.
IO(CmFiredRound)
{
    s.u16(m.shooter);
    s.u8(m.fireFlags);
    s.u16(m.weapon);
    s.u32(m.random);
    xyz(s, m);
    s.u32(m.heading);
    s.u32(m.pitch);
    s.u16(m.target);
    s.u16(m.roundId);
    s.u8(m.weaponSelection);
    s.u8(m.scope);
    s.expect(isObjectOrNone(m.shooter) && isObjectOrNone(m.target));
}
IO(CmWord)
{
    s.u8(m.code);
    s.text(m.text, sizeof m.text);
}
IO(CmClockAnswer)
{
    s.u32(m.value);
    s.u32(m.tick);
}
IO(CmJoinRequest)
{
    for (auto& w : m.word)
        s.u32(w);
}
IO(CmMapCheck)
{
    s.text(m.mission, sizeof m.mission);
    s.text(m.mission2, sizeof m.mission2);
    s.u32(m.crc1);
    s.u32(m.crc2);
}
// Length is not a field of its own: the payload is the data and nothing else, so length is the
// payload's size and may be 0.
template <class S, class M> void objectData(S& s, M& m) { s.rest(m.data, m.length, GMSG_OBJDATA); }
IO(CmObjectData) { objectData(s, m); }
IO(CmChat)
{
    s.u8(m.kind);
    s.text(m.text, sizeof m.text);
}
IO(CmStartOver)
{
    s.u16(m.spawn);
    s.expect(isObject(m.spawn));
}
IO(CmFullRecordAsk)
{
    s.u16(m.index);
    s.expect(isObject(m.index));
}
IO(CmThrownItem)
{
    s.u16(m.itemId);
    s.u32(m.word);
    s.u32(m.x);
    s.u32(m.y);
    s.u8(m.heading);
    s.u8(m.pitch);
    s.u8(m.flags);
}
IO(CmMapPoint)
{
    s.u16(m.x);
    s.u16(m.y);
}
IO(CmChoice) { s.u16(m.choice); }
// The check lets slots 0 to 16 pass and leaves kind to the receiver.
IO(CmReceiveFilter)
{
    s.u8(m.slot);
    s.u8(m.kind);
    s.expect(m.slot < GMSG_CLIENT_SLOTS);
}
IO(CmTeamTag) { s.text(m.tag, sizeof m.tag); }
IO(CmLoadall) { s.u32(m.zero); }
// The text has no fixed length, so the words behind it have no fixed offset and can only be found
// by reading in order.
IO(CmMarkRelay)
{
    s.u16(m.target);
    s.text(m.name, sizeof m.name);
    xyz(s, m);
    s.expect(m.target < GMSG_CLIENT_SLOTS || m.target == 65535);
}
// 2 + 2 + 12 + 4 + 4 + 4 + 12 + 1 + 1 + 1 + 4 = 47 bytes. Only owner is tested as an object index;
// weaponObject is not one.
IO(CmDroppedItem)
{
    s.u16(m.itemId);
    s.u16(m.weaponId);
    for (auto& a : m.ammo)
        s.u16(a);
    s.u32(m.owner);
    s.u32(m.category);
    s.u32(m.weaponObject);
    xyz(s, m);
    s.u8(m.heading);
    s.u8(m.pitch);
    s.u8(m.flags);
    s.u32(m.lifetime);
    s.expect(isObject(m.owner));
}
IO(CmPickUp)
{
    s.u32(m.index);
    s.expect(isObject(m.index));
}
IO(CmDoor)
{
    s.u16(m.building);
    s.u16(m.state);
    s.u8(m.door);
    s.expect(isObject(m.building));
}
IO(CmCharCheck) { s.u32(m.value); }
IO(CmStance) { s.u16(m.command); }
IO(CmStat) { s.text(m.text, sizeof m.text); }
IO(CmWeaponCheck)
{
    s.u8(m.index);
    s.u32(m.value);
}
IO(CmAmmoCheck)
{
    s.u8(m.index);
    s.u32(m.value);
    s.u32(m.challenge);
}
IO(CmRosterAsk)
{
    s.u8(m.slot);
    s.u8(m.mask);
    s.expect(m.slot < GMSG_CLIENT_SLOTS);
}
IO(CmServerText) { s.text(m.text, sizeof m.text); }
IO(CmWeaponState)
{
    s.u16(m.index);
    s.u8(m.state);
    s.expect(isObject(m.index));
}
// One layout for the four mount messages; rider and object must both be real objects, so neither
// can say "none".
template <class S, class M> void mount(S& s, M& m)
{
    s.u16(m.rider);
    s.u16(m.object);
    s.u8(m.point);
    s.u8(m.kind);
    s.expect(isObject(m.rider) && isObject(m.object));
}
IO(CmMountAttach) { mount(s, m); }
IO(CmMountRelease) { mount(s, m); }
IO(CmRemovedAsk)
{
    s.u32(m.position);
    s.u32(m.second);
    s.u16(m.count);
}
IO(CmTeamChangeAsk) { s.u16(m.index); }
IO(CmLinkAsk)
{
    s.u16(m.object);
    s.expect(isObject(m.object));
}

// ---- server to client

IO(SmSettings)
{
    s.text(m.mission, sizeof m.mission);
    s.text(m.mission2, sizeof m.mission2);
    // The list of pointers fixes the order of the twelve words on the wire, 48 bytes, and works
    // for const and plain records alike.
    for (auto* w : {&m.timeLimit, &m.kothLimit, &m.maxPlayers, &m.replay, &m.gameType, &m.maxTeamLives, &m.maxKills,
                    &m.timeout, &m.startDelay, &m.destroyBuildings, &m.deathMessages, &m.attribOptions})
        s.u32(*w);
    for (auto& a : m.allow)
        s.u8(a);
    s.u8(m.difficulty);
}
// 1 + 1 + 4 + 12 + 2 + 2 + 2 + 2 + 1 = 27 bytes.
IO(SmRound)
{
    s.u8(m.fireFlags);
    s.u8(m.weapon);
    s.u32(m.random);
    xyz(s, m);
    s.u16(m.heading);
    s.u16(m.pitch);
    s.u16(m.shooter);
    s.u16(m.roundId);
    s.u8(m.scope);
    s.expect(isObjectOrNone(m.shooter));
}
IO(SmPong)
{
    s.u32(m.tick);
    s.u8(m.flag);
}
// 1 + 2 + 2 + 1 + 1 + 1 + 1 + 2 + 2 + 2 = 15 bytes.
IO(SmStatus)
{
    s.u8(m.flags);
    s.u16(m.carried1);
    s.u16(m.used1);
    s.u8(m.t1);
    s.u8(m.t2);
    s.u8(m.t3);
    s.u8(m.underwater);
    s.u16(m.hitPoints);
    s.u16(m.mana);
    s.u16(m.timeLeft);
    s.expect(isObjectPlus1(m.carried1) && isObjectPlus1(m.used1));
}
IO(SmMissionHeader) { s.bytes(m.bytes, GMSG_MISSION_HEADER); }
IO(SmPerson)
{
    s.u16(m.index);
    s.u8(m.itemType);
    // Tested before the early return, so a message that clears a slot must name a valid one too.
    s.expect(m.index >= 0 && m.index < kPersons);
    if (m.itemType == 0)
        return; // the slot is cleared; nothing follows
    s.u16(m.itemId);
    s.u32(m.netId);
    s.text(m.name, sizeof m.name);
    s.u16(m.flags);
    xyz(s, m);
    s.u32(m.heading);
    s.u8(m.team);
    s.u8(m.colour);
    s.u8(m.charClass);
    for (auto& a : m.ai)
        s.u8(a);
    s.u8(m.spare);
    s.u8(m.playerSlot);
    s.u8(m.link);
    s.u8(m.link2);
    s.u16(m.used1);
    s.expect(isObjectPlus1(m.used1));
}
// The index counts within the item pool, while user1 and ref1 are index + 1 over all objects,
// hence the two kinds of check.
IO(SmItem)
{
    s.u16(m.index);
    s.u16(m.itemId);
    s.text(m.name, sizeof m.name);
    s.u32(m.flags);
    xyz(s, m);
    s.u32(m.doorBits);
    s.u16(m.heading);
    s.u16(m.pitch);
    s.u8(m.team);
    s.u16(m.user1);
    s.u16(m.ref1);
    s.u8(m.typeValue);
    s.u8(m.markerKind);
    s.u32(m.pending[0]);
    s.u32(m.pending[1]);
    s.u8(m.link);
    s.u8(m.link2);
    s.expect(m.index >= 0 && m.index < kItems && isObjectPlus1(m.user1) && isObjectPlus1(m.ref1));
}
IO(SmEntryPoint)
{
    s.u16(m.marker);
    s.u16(m.waypoint);
    s.expect(m.marker >= 0 && m.marker < kMarkers);
}
// A fixed part of 12 + 6 + 84 + 2 = 104 bytes, then 4 bytes for each entry point, up to 168 bytes.
IO(SmEntry)
{
    xyz(s, m);
    s.u16(m.heading);
    s.u16(m.pitch);
    s.u16(m.roll);
    for (auto& r : m.rounds)
        s.u32(r);
    // Must come before the loop: on reading, a count outside 0 to 16 has become 0 by then, so the
    // points array is not overrun.
    s.count16(m.count, 0, GMSG_ENTRY_POINTS);
    for (int32_t i = 0; i < m.count; ++i)
        io(s, m.points[i]);
}
// A used slot takes 27 bytes and an empty one 2, so the records of a run cannot be found by
// multiplying.
IO(SmBuildingRec)
{
    s.u16(m.itemId);
    if (m.itemId == 0)
        return; // an empty slot: two bytes
    xyz(s, m);
    s.u16(m.heading);
    s.u16(m.pitch);
    s.u32(m.doorBits);
    s.u8(m.team);
    s.u8(m.flags);
    s.u8(m.markerKind);
    s.u8(m.link);
    s.u8(m.link2);
}
IO(SmBuildings)
{
    s.u16(m.first);
    s.count16(m.count, 0, GMSG_BUILDING_RUN);
    // The whole run must lie inside the building pool, not just its first slot. The sum is made in
    // int, so two int16_t values cannot overflow it.
    s.expect(m.first >= 0 && m.first + m.count <= kBuildings);
    for (int32_t i = 0; i < m.count; ++i)
        io(s, m.rec[i]);
}
IO(SmRemove)
{
    s.u16(m.index);
    s.expect(isObject(m.index));
}
IO(SmDestroyed)
{
    s.u16(m.index);
    s.expect(isObject(m.index));
}
IO(SmChat)
{
    s.u8(m.kind);
    s.text(m.text, sizeof m.text);
}
IO(SmRespawn)
{
    s.u16(m.index);
    s.u16(m.moveState);
    xyz(s, m);
    for (auto& a : m.ang)
        s.u32(a);
    s.expect(isObject(m.index));
}
IO(SmBoardRow)
{
    s.u8(m.slot);
    s.u16(m.index);
    s.u16(m.score);
    s.u16(m.counter);
    s.expect(m.slot < GMSG_CLIENT_SLOTS && isObjectOrNone(m.index));
}
IO(SmBoardTeam)
{
    s.u16(m.a);
    s.u16(m.b);
    s.u8(m.c);
    s.u8(m.d);
}
// Two lists with their own count bytes; the second starts behind the last row sent, so its place
// depends on the number of rows.
IO(SmScoreBoard)
{
    s.u8(m.flags);
    s.count8(m.rows, 0, GMSG_BOARD_ROWS);
    for (int32_t i = 0; i < m.rows; ++i)
        io(s, m.row[i]);
    // The byte holds the number of teams less one: -1 for none, 15 for sixteen.
    s.count8(m.teamsLess1, -1, GMSG_BOARD_TEAMS - 1);
    // The bound is inclusive because of that. A bad count was set to 0 on reading, so one pass
    // still runs, but its fields read as 0 and the record is cleared afterwards.
    for (int32_t i = 0; i <= m.teamsLess1; ++i)
        io(s, m.team[i]);
}
IO(SmObjectData) { objectData(s, m); }
IO(SmFullRecord)
{
    s.u16(m.index);
    s.u16(m.itemId);
    s.u8(m.present);
    // Checked ahead of the return, as the index also says which object to free.
    s.expect(isObject(m.index));
    if (m.present == 0)
        return; // the object is freed; nothing follows
    s.u8(m.team);
    s.u16(m.flags);
    s.u32(m.netId);
    s.text(m.name, sizeof m.name);
    s.u16(m.user1);
    s.u16(m.ref1);
    s.u16(m.used1);
    xyz(s, m);
    s.u16(m.heading);
    s.u16(m.pitch);
    s.u8(m.colour);
    s.u8(m.charClass);
    for (auto& q : m.squad)
        s.u8(q);
    s.u8(m.spare);
    s.u8(m.playerSlot);
    s.u8(m.link);
    s.u8(m.link2);
    s.expect(isObjectPlus1(m.user1) && isObjectPlus1(m.ref1) && isObjectPlus1(m.used1));
}
IO(SmReadyTick) { s.u32(m.tick); }
IO(SmStart) { s.u32(m.value); }
IO(SmDelay) { s.u32(m.ms); }
IO(SmAttribOptions) { s.u32(m.word); }
IO(SmReportRow)
{
    s.u16(m.index);
    s.text(m.name, sizeof m.name);
    s.text(m.clan, sizeof m.clan);
    // Six 16-bit values in the order of the list, 12 bytes.
    for (auto* v : {&m.score, &m.points, &m.hitValue, &m.kills, &m.deaths, &m.flagsSaved})
        s.u16(*v);
    s.u8(m.team);
    s.expect(isObject(m.index));
}
IO(SmReport)
{
    s.u8(m.winningTeam);
    s.count8(m.count, 0, GMSG_REPORT_ROWS);
    for (int32_t i = 0; i < m.count; ++i)
        io(s, m.row[i]);
}
IO(SmCanned)
{
    s.u8(m.code);
    s.u8(m.personA);
    s.u8(m.personB);
    s.u16(m.x);
    s.u16(m.y);
    s.expect(m.code >= 1 && m.code <= 44);
}
// Four bytes for a verdict below 1, otherwise 7. The test uses the value just read, so verdict has
// to come first.
IO(SmVerdict)
{
    s.u32(m.verdict);
    if (m.verdict < 1)
        return;
    s.u8(m.difficulty);
    s.u8(m.slot);
    s.u8(m.rows);
    s.expect(m.slot < GMSG_CLIENT_SLOTS && m.rows <= GMSG_CLIENT_SLOTS);
}
IO(SmTimeLeft) { s.u16(m.seconds); }
// Each record takes 28 bytes, also an unused one with item id 0, unlike the building records.
IO(SmMarkerRec)
{
    s.u16(m.itemId);
    xyz(s, m);
    s.u32(m.heading);
    s.u8(m.team);
    s.u32(m.radius);
    s.u8(m.markerKind);
    s.u32(m.missionId);
}
// The sender's message has one fixed size whatever the count, while a reader accepts a payload
// that ends after count records.
IO(SmMarkers)
{
    s.u16(m.first);
    s.count16(m.count, 0, GMSG_MARKER_RUN);
    s.expect(m.first >= 0 && m.first + m.count <= kMarkers);
    // The sender always fills the five records and pads the message to its 284 bytes;
    // a reader needs only count of them.
    const int32_t n = s.reading() ? m.count : int32_t{GMSG_MARKER_RUN};
    for (int32_t i = 0; i < n; ++i)
        io(s, m.rec[i]);
    // Only the writer pads; a reader leaves the padding as bytes behind the fields. The branch is
    // chosen at compile time because In cannot read into the const pad.
    if constexpr (std::is_const_v<M>) {
        const uint8_t pad = 0;
        // Starts at 4 + 5 * 28 = 144, so 140 zero bytes bring the message to 284.
        for (int32_t i = 4 + GMSG_MARKER_RUN * 28; i < GMSG_MARKER_RUN_BYTES; ++i)
            s.u8(pad);
    }
}
// 1 + 1 + 2 + 12 + 2 = 18 bytes.
IO(SmBlast)
{
    s.u8(m.kind);
    s.u8(m.strength);
    s.u16(m.source);
    xyz(s, m);
    s.u16(m.radius);
    s.expect(m.kind >= 0 && m.kind <= 2 && isObjectOrNone(m.source));
}
IO(SmAmmoPair)
{
    s.u16(m.amount);
    s.u8(m.count);
}
IO(SmAnnouncedItem)
{
    s.u16(m.index);
    s.u16(m.itemId);
    s.text(m.name, sizeof m.name);
    s.u32(m.flags);
    xyz(s, m);
    s.u16(m.heading);
    s.u16(m.pitch);
    s.u8(m.team);
    s.u16(m.owner1);
    s.u16(m.ref1);
    for (auto& a : m.ammo)
        io(s, a);
    s.u16(m.weaponId);
    s.expect(isObject(m.index) && isObjectPlus1(m.owner1) && isObjectPlus1(m.ref1));
}
IO(SmFireVerdict) { s.u8(m.granted); }
IO(SmFireCount) { s.u8(m.count); }
IO(SmObjectState)
{
    s.u16(m.index);
    s.u16(m.state);
    s.expect(isObject(m.index));
}
IO(SmEffect)
{
    xyz(s, m);
    s.u16(m.effect);
    s.text(m.sound, sizeof m.sound);
}
IO(SmDialogLine)
{
    s.text(m.name, sizeof m.name);
    s.u16(m.id);
}
IO(SmTeamColour)
{
    s.u8(m.person);
    s.u8(m.team);
    s.u8(m.colour);
}
// The eight characters travel in full whatever the length says, so the message has 10 bytes even
// for an empty word.
IO(SmWord)
{
    s.u8(m.code);
    s.count8(m.length, 0, 8);
    s.bytes(m.chars, 8);
}
IO(SmNames)
{
    s.text(m.game, sizeof m.game);
    s.text(m.second, sizeof m.second);
}
IO(SmChoiceSound)
{
    s.u16(m.index);
    s.text(m.sound, sizeof m.sound);
    s.expect(isObject(m.index));
}
IO(SmKick) { s.u8(m.one); }
IO(SmFlagPosition)
{
    s.u16(m.index);
    s.u8(m.flags);
    xyz(s, m);
    s.expect(m.index < kItems);
}
IO(SmWeaponChallenge)
{
    s.u8(m.index);
    s.u16(m.challenge);
}
IO(SmAmmoChallenge)
{
    s.u8(m.index);
    s.u16(m.challenge);
}
IO(SmTeamTag)
{
    s.u16(m.person);
    s.text(m.tag, sizeof m.tag);
    s.expect(m.person < kPersons);
}
IO(SmPlayerNotice)
{
    s.u8(m.kind);
    s.text(m.name, sizeof m.name);
    s.u8(m.team);
}
IO(SmMarkRelay)
{
    s.text(m.text, sizeof m.text);
    xyz(s, m);
    s.u16(m.sender);
    s.expect(isObjectOrNone(m.sender));
}
// A kind other than 1 ends behind the sound name; kind 1 adds 6 bytes.
IO(SmSound)
{
    s.u8(m.kind);
    s.text(m.sound, sizeof m.sound);
    if (m.kind != 1)
        return;
    s.u16(m.x);
    s.u16(m.y);
    s.u16(m.z);
}
IO(SmWeaponMove)
{
    s.u32(m.taker);
    s.u32(m.item);
    s.expect(isObject(m.taker) && isObject(m.item));
}
IO(SmDropWeapon)
{
    s.u32(m.index);
    s.expect(isObject(m.index));
}
IO(SmDoorState)
{
    s.u16(m.building);
    s.u16(m.state);
    s.u8(m.door);
    s.expect(isObject(m.building));
}
IO(SmDropAnswer)
{
    s.u32(m.category);
    s.u32(m.object);
}
IO(SmCharChallenge) { s.u32(m.value); }
IO(SmStance)
{
    s.u16(m.person);
    s.u16(m.command);
    s.expect(m.person < kPersons);
}
IO(SmLeave) { s.u32(m.value); }
IO(SmPersonMarker)
{
    s.u16(m.person);
    s.u8(m.kind);
    s.u8(m.flags);
    xyz(s, m);
    s.u8(m.turn);
    s.u8(m.pitch);
    s.expect(m.person < kPersons);
}
IO(SmMapMarker)
{
    s.u16(m.index);
    s.u8(m.kind);
    s.u8(m.flags);
    s.expect(isObject(m.index));
}
IO(SmAttribOff) { s.u8(m.attribute); }
IO(SmOptions) { s.u16(m.bits); }
IO(SmClockRequest) { s.u32(m.value); }
IO(SmProjectileData) { objectData(s, m); }
IO(SmTileChunk) { s.rest(m.data, m.length, GMSG_TILE_CHUNK); }
// The fields byte says which parts follow, in the order of the bits. With fields 5, for example,
// name and team follow, while clan and countdown stay 0 in the record read.
IO(SmRosterRow)
{
    s.u8(m.slot);
    s.u8(m.person);
    s.u8(m.fields);
    s.expect(m.slot < GMSG_CLIENT_SLOTS);
    // Has to come before the bit tests: -1 has all its bits set and would otherwise ask for every
    // part.
    if (m.fields < 0)
        return; // an empty row
    if (m.fields & 1)
        s.text(m.name, sizeof m.name);
    if (m.fields & 2)
        s.text(m.clan, sizeof m.clan);
    if (m.fields & 4)
        s.u8(m.team);
    if (m.fields & 8)
        s.u8(m.countdown);
}
IO(SmGoto) { s.text(m.text, sizeof m.text); }
// Twelve bytes for each triple behind the 2-byte count.
IO(SmTriples)
{
    s.count16(m.count, 0, GMSG_TRIPLES);
    for (int32_t i = 0; i < m.count; ++i)
        for (auto& w : m.v[i])
            s.u32(w);
}
IO(SmWeaponState)
{
    s.u16(m.index);
    s.u8(m.state);
    s.expect(isObject(m.index));
}
IO(SmMountAttached) { mount(s, m); }
IO(SmMountReleased) { mount(s, m); }
IO(SmRowPair)
{
    s.u8(m.slot);
    s.u16(m.index);
    s.expect(m.slot >= 0 && m.slot < GMSG_CLIENT_SLOTS && isObjectOrNone(m.index));
}
// Three bytes a pair, so a full list of 127 takes 382 bytes.
IO(SmRowList)
{
    s.count8(m.count, 0, GMSG_ROW_PAIRS);
    for (int32_t i = 0; i < m.count; ++i)
        io(s, m.pair[i]);
}
IO(SmClientEntered)
{
    s.u32(m.tick);
    s.u8(m.slot);
    s.expect(m.slot < GMSG_CLIENT_SLOTS);
}
// The count is not sent: reading works it out from the bytes behind next, writing takes it from
// the record.
IO(SmRemovedList)
{
    s.u16(m.next);
    if constexpr (!std::is_const_v<M>) {
        const int32_t left = s.left();
        // Each index takes two bytes, so an odd remainder is malformed, as is a list longer than
        // the table. Ten bytes left, for example, give a count of 5.
        s.expect(left % 2 == 0 && left / 2 <= GMSG_REMOVED);
        // With a fault already found the count becomes 0, so the loop below does not run past the
        // table.
        m.count = static_cast<uint16_t>(s.bad ? 0 : left / 2);
    } else if (m.count > GMSG_REMOVED) {
        // The writer leaves before the loop, which would otherwise read behind the index table.
        s.bad = true;
        return;
    }
    for (int32_t i = 0; i < m.count; ++i) {
        s.u16(m.index[i]);
        s.expect(isObject(m.index[i]));
    }
}
IO(SmStats)
{
    // Presence has no byte of its own: a reader takes one byte or more as a record. This must run
    // before the first field is read, while left still shows the whole payload.
    if constexpr (!std::is_const_v<M>)
        m.present = s.left() > 0 ? 1 : 0;
    if (!m.present)
        return; // an empty payload
    s.u8(m.player);
    s.text(m.name, sizeof m.name);
    s.text(m.rank, sizeof m.rank);
    for (auto& c : m.counters)
        s.u32(c);
    // Unlike present, this flag does travel, as a byte of 0 or 1; other values make the payload
    // bad.
    s.count8(m.teamPresent, 0, 1);
    if (!m.teamPresent)
        return;
    s.u8(m.team);
    for (auto& c : m.teamCounters)
        s.u32(c);
}
IO(SmTeamChanged)
{
    s.u16(m.index);
    s.u8(m.team);
    s.expect(isObject(m.index));
}
IO(SmTeamChangeEntry)
{
    s.u16(m.index);
    s.u16(m.object);
    s.u8(m.team);
    s.expect(isObject(m.object));
}
IO(SmDeathPoint) { xyz(s, m); }
IO(SmTeamPending)
{
    s.u16(m.object);
    s.u8(m.team);
    s.u8(m.requested);
    s.u8(m.waited);
    s.u8(m.toWait);
    s.expect(isObject(m.object));
}
IO(SmRosterCountdown)
{
    s.u16(m.object);
    s.u8(m.seconds);
    s.expect(isObject(m.object));
}
IO(SmLinkState)
{
    s.u16(m.object);
    s.u16(m.used1);
    s.u16(m.parent1);
    s.u16(m.user1);
    s.expect(isObject(m.object) && isObjectPlus1(m.used1) && isObjectPlus1(m.parent1) && isObjectPlus1(m.user1));
}

#undef IO

// Returns the bytes used, or -1 after logging the length the record needs and the room it was
// given. The io function runs to its end even when the room is too small, since only then is that
// length known: a CmFiredRound with room 30 logs 35. Fields that did fit are already in buf by
// then, so a failed call leaves part of a message there.
template <class T> int32_t writeRecord(uint8_t* buf, int32_t room, const T& m)
{
    // A negative room, such as a failed result handed on, counts as none.
    Out s{buf, room < 0 ? 0 : room};
    io(s, m);
    // Filling the room exactly is a success.
    if (s.bad || s.pos > s.room) {
        errlog_Printf("gmsg_Write(): message %i (%s) does not fit: %i bytes, room %i", T::kType,
                      T::kDir == GMSG_TO_SERVER ? "to the server" : "to a client", s.pos, room);
        ++gmsg_Counters.oversize;
        return -1;
    }
    return s.pos;
}

// Clears the record before reading, so fields that an io function skips, as after item type 0 in
// SmPerson, come out as 0 and not as leftovers. On a fault it clears again, so the caller gets no
// half-read record.
template <class T> int32_t readRecord(const uint8_t* payload, int32_t length, T* m)
{
    *m = T{};
    static const uint8_t kNothing = 0; // an empty payload may come without a pointer
    // A null payload counts as length 0 whatever length says, and a negative length counts as 0
    // too. Messages that may be empty, such as SmStats, then read well; others fail at their first
    // field.
    In s{payload ? payload : &kNothing, payload ? (length < 0 ? 0 : length) : 0};
    io(s, *m);
    if (s.bad) {
        *m = T{};
        ++gmsg_Counters.malformed;
        return -1;
    }
    return 0;
}

// One table row per record: the two keys, and a function that hides the record type so that a loop
// can call it.
struct CheckRow {
    GmsgDir dir;
    uint8_t type;
    int32_t (*check)(const uint8_t*, int32_t);
};
template <class T> int32_t checkRecord(const uint8_t* p, int32_t n)
{
    // One record per type, overwritten by each check. Two threads must not check the same type at
    // the same time.
    static T m; // records up to a few KB: kept off the stack
    return readRecord(p, n, &m);
}
#define GMSG_ROW(T) {T::kDir, T::kType, checkRecord<T>},
// Built from the same list as the public overloads, so a record added there can be checked without
// further work here.
const CheckRow kRows[] = {GMSG_RECORDS(GMSG_ROW)};
#undef GMSG_ROW

} // namespace

#define GMSG_DEFINE(T)                                                                                                 \
    int32_t gmsg_Write(uint8_t* buf, int32_t room, const T& m) { return writeRecord(buf, room, m); }                   \
    int32_t gmsg_Read(const uint8_t* payload, int32_t length, T* m) { return readRecord(payload, length, m); }
// Gives each record in the list its public pair of functions. Parts such as SmEntryPoint have no
// message number and no pair; they travel inside their parent record.
GMSG_RECORDS(GMSG_DEFINE)
#undef GMSG_DEFINE

int32_t gmsg_Repeat(int32_t n, int32_t interval) { return interval > 0 ? n / interval : 0; }

// Both outputs are set for the four forms. With an interval of 4, repeat62 gives 15 and repeat310
// gives 77; an interval above 62 makes the first of them 0. The count of -1 belongs to the
// reliable form alone.
void gmsg_QueueArgs(GmsgQueue q, int32_t interval, int32_t* reliable, int32_t* sendCount)
{
    switch (q) {
    case GmsgQueue::once:
        *reliable = 0;
        *sendCount = 0;
        break;
    case GmsgQueue::reliable:
        *reliable = 1;
        *sendCount = -1;
        break;
    case GmsgQueue::repeat62:
        *reliable = 1;
        *sendCount = gmsg_Repeat(62, interval);
        break;
    case GmsgQueue::repeat310:
        *reliable = 1;
        *sendCount = gmsg_Repeat(310, interval);
        break;
    }
}

bool gmsg_IsEmptyType(GmsgDir dir, int32_t type)
{
    static const uint8_t kToServer[] = {7, 8, 14, 16, 27, 31, 35};
    static const uint8_t kToClient[] = {1, 12, 33, 39, 55, 56, 59};
    const uint8_t* begin = dir == GMSG_TO_SERVER ? kToServer : kToClient;
    // Both tables hold seven numbers and the loop counts on it; adding a type to one of them means
    // changing this bound and the other table's length.
    for (int i = 0; i < 7; ++i)
        if (begin[i] == type)
            return true;
    return false;
}

// A pass means that the fields can be read, not that the values make sense to the game.
int32_t gmsg_Check(GmsgDir dir, int32_t type, const uint8_t* payload, int32_t length)
{
    // Asked first because these types have no row in kRows and would end as -2.
    if (gmsg_IsEmptyType(dir, type))
        return 0;
    // The number alone is not enough: 10 names a different record in each direction. A number that
    // has no row, such as 18 to the server, falls through to -2.
    for (const CheckRow& r : kRows)
        if (r.dir == dir && r.type == type)
            return r.check(payload, length) == 0 ? 0 : -1;
    return -2;
}
