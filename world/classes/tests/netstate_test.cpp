// The class network states byte for byte: layouts written out by hand, read
// back on the other side, short states refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "testsupport/mission.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/person.h"

namespace {

using Bytes = std::vector<uint8_t>;
using NetFn = int32_t (*)(ObjNetContext*);

// Low byte first, cut to n bytes: 0x1234 in two bytes is 34 12. Negative values come in as their
// unsigned bit pattern, so -3 units ends in FD FF.
void le(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// What the writer stores, in a room of the given size (the cursor's advance in used).
Bytes write(NetFn fn, dcb* o, uint32_t mode, uint32_t section = 0, int32_t room = 200, int32_t* result = nullptr,
            int32_t* used = nullptr)
{
    // The 0xEE filling makes a byte that was skipped stand out from a written 0. The eight spare
    // bytes lie beyond the room the writer is told of.
    Bytes buf(static_cast<size_t>(room) + 8, 0xEE);
    ObjNetContext c{};
    c.start = buf.data();
    c.length = room;
    c.end = c.start + room;
    c.cursor = c.start;
    c.object = o;
    c.mode = mode;
    c.flags = section;
    const int32_t r = fn(&c);
    if (result)
        *result = r;
    // The cursor counts what the state needs, which can exceed the room, as 25 bytes in a room of
    // 13. The result below is therefore cut to the smaller of the two.
    const int32_t n = static_cast<int32_t>(c.cursor - c.start);
    if (used)
        *used = n;
    buf.resize(static_cast<size_t>(n < room ? n : room));
    return buf;
}

int32_t read(NetFn fn, dcb* o, uint32_t mode, const Bytes& b, uint32_t section = 0, ClientSlot* slot = nullptr)
{
    Bytes copy = b;
    copy.resize(b.size() + 64, 0); // the padding objdata gives its readers
    ObjNetContext c{};
    c.start = copy.data();
    // Length and end describe the real bytes without the padding, so a reader can tell a short
    // state although the memory behind it is readable.
    c.length = static_cast<int32_t>(b.size());
    c.end = c.start + b.size();
    c.cursor = c.start;
    c.object = o;
    c.mode = mode;
    c.flags = section;
    c.slot = slot;
    return fn(&c);
}

// One world unit in 16.16 fixed point, the scale of positions and offsets below.
constexpr int32_t U = 65536;

class NetState : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        // The vehicle tests compare against math_SinCos, so the table has to be filled before they
        // run.
        math_InitSinTable();
        // These two decide whether the host takes a client player's movement; both are cleared so
        // that a test starts from a running game.
        server_GameOver = 0;
        server_StartDelay = 0;
    }
    void TearDown() override
    {
        // Tests clear this flag to act as a client. Restoring it here also covers a test that
        // stops early at a failed ASSERT.
        net_OwnsSimulation = 1;
        World::TearDown();
    }
    // The AI data is part of the setup because the host refuses to write the object state without
    // it.
    dcb* person(int32_t x, int32_t y, int32_t z)
    {
        dcb* p = make(1000, x, y, z);
        p->aidata = bms_AllocAidata(p);
        return p;
    }
};

TEST_F(NetState, a_person_s_state_is_the_documented_25_bytes)
{
    dcb* p = person(1, 2, 3);
    // Just the top byte of the yaw is sent, 0x40; the full-precision heading travels separately as
    // desiredHeading.
    p->pos.ang[0] = 0x40123456;
    p->flags |= DCB_MOVED | 0x41;
    p->desiredHeading = 0x12345678;
    person_DesiredPitch(p) = 0x0ABCDEF0;
    p->moveState = 64;
    Bytes want;
    le(want, 1 * U, 4);
    le(want, 2 * U, 4);
    le(want, 3 * U, 4);
    le(want, 0x40, 1);
    le(want, 0x41, 1);
    le(want, 0x12345678, 4);
    le(want, 0x0ABCDEF0, 4);
    le(want, 64, 1);
    // What the person stands on: record number plus one, so 0 means nothing. The fields add up to
    // 12 + 1 + 1 + 4 + 4 + 1 + 2 = 25.
    le(want, 0, 2);
    EXPECT_EQ(write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES), want);

    // A client takes it: position, previous position, heading, pitch, animation and the flags byte.
    net_OwnsSimulation = 0;
    dcb* q = person(9, 9, 9);
    q->flags |= DCB_INACTIVE;
    // A value the state does not carry; the read is expected to set it to 0 all the same.
    q->classNumber = 7;
    ASSERT_EQ(read(objclass_NetStateObject, q, OBJNET_CLIENT_READS, want), 0);
    EXPECT_EQ(q->pos.pos.x, 1 * U);
    EXPECT_EQ(q->pos.pos.z, 3 * U);
    EXPECT_EQ(q->prevPos.pos.y, 2 * U);
    EXPECT_EQ(q->desiredHeading, 0x12345678u);
    EXPECT_EQ(person_DesiredPitch(q), 0x0ABCDEF0u);
    EXPECT_EQ(q->moveState, 64);
    EXPECT_EQ(q->classNumber, 0);
    EXPECT_EQ(q->flags & 0xFF, 0x41u);
    EXPECT_EQ(q->pos.ang[0], 0u) << "the yaw is sent, not applied";
}

TEST_F(NetState, an_object_that_is_no_person_sends_16_bytes)
{
    dcb* v = make(2000, 4, 5, 6);
    v->aidata = bms_AllocAidata(v);
    Bytes b = write(objclass_NetStateObject, v, OBJNET_SERVER_WRITES);
    // 25 less the nine bytes a person adds: heading 4, pitch 4, animation 1. The last two bytes
    // are again what the object stands on, here nothing.
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(b[14], 0);
    EXPECT_EQ(b[15], 0);
}

TEST_F(NetState, the_host_refuses_objects_without_ai_data_dead_ones_and_writes_nothing_on_a_client)
{
    int32_t r = 0;
    dcb* thing = make(4130);
    write(objclass_NetStateObject, thing, OBJNET_SERVER_WRITES, 0, 200, &r);
    EXPECT_EQ(r, -1);
    dcb* p = person(0, 0, 0);
    p->flags |= DCB_DEAD;
    write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES, 0, 200, &r);
    EXPECT_EQ(r, -1);
    // The dead bit is taken off again so that the next refusal has a single cause, the missing
    // ownership of the simulation.
    p->flags &= ~DCB_DEAD;
    net_OwnsSimulation = 0;
    write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES, 0, 200, &r);
    EXPECT_EQ(r, -1);
    net_OwnsSimulation = 1;
    write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES, 2, 200, &r);
    EXPECT_EQ(r, -1) << "an unknown section";
}

// Independent of the code under test: the world offset turned into the frame of a yaw.
GameVector intoYaw(BinAngle yaw, int32_t dx, int32_t dy)
{
    Fixed22 s, c;
    math_SinCos(yaw, &s, &c);
    // The product is formed in 64 bits because 2 units times a cosine of 1.0 is already 2^17 *
    // 2^22 = 2^39; the shift then takes the 22 fraction bits of the sine off again.
    auto m = [](int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); };
    // Turns by minus yaw. At a quarter turn the offset (0, 2) becomes (2, 0).
    return {m(c, dx) + m(s, dy), m(c, dy) - m(s, dx), 0};
}
GameVector outOfYaw(BinAngle yaw, int32_t x, int32_t y)
{
    Fixed22 s, c;
    math_SinCos(yaw, &s, &c);
    auto m = [](int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); };
    // The inverse of intoYaw for the same yaw. At a half turn (2, 0) becomes (-2, 0).
    return {m(c, x) - m(s, y), m(s, x) + m(c, y), 0};
}

TEST_F(NetState, a_person_on_a_turned_vehicle_reappears_on_it_after_it_turned_again)
{
    dcb* truck = make(2000, 10, 0, 0);
    truck->pos.ang[0] = 0x40000000; // a quarter turn
    dcb* p = person(10, 2, 0);
    // With a parent set, the position goes out relative to it and in its frame, in the same 12
    // bytes that otherwise hold the world position.
    p->parent = truck;
    Bytes b = write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES);
    ASSERT_EQ(b.size(), 25u);
    const GameVector off = intoYaw(0x40000000, 0, 2 * U);
    int32_t x, y;
    // Copied out instead of read through a cast pointer, since the byte buffer promises no
    // alignment for an int32_t.
    std::memcpy(&x, b.data(), 4);
    std::memcpy(&y, b.data() + 4, 4);
    EXPECT_EQ(x, off.x);
    EXPECT_EQ(y, off.y);
    EXPECT_NEAR(x, 2 * U, 2) << "in the truck's frame the person stands ahead of it";
    const uint16_t ref = static_cast<uint16_t>(dcb_Index(truck) + 1);
    EXPECT_EQ(b[23] | (b[24] << 8), ref);

    // On the client the truck has turned half round and moved on.
    net_OwnsSimulation = 0;
    truck->pos.ang[0] = 0x80000000;
    truck->pos.pos = {20 * U, 0, 0};
    // The tie is cut so that the parent checked below can come from nowhere but the message.
    p->parent = nullptr;
    ASSERT_EQ(read(objclass_NetStateObject, p, OBJNET_CLIENT_READS, b), 0);
    EXPECT_EQ(p->parent, truck);
    const GameVector w = outOfYaw(0x80000000, off.x, off.y);
    EXPECT_EQ(p->pos.pos.x, 20 * U + w.x);
    EXPECT_EQ(p->pos.pos.y, w.y);
    // The truck is at 20 and faces the other way, so standing 2 ahead of it means 20 - 2 = 18. The
    // tolerance leaves room for rounding in both turns.
    EXPECT_NEAR(p->pos.pos.x, 18 * U, 4);
}

TEST_F(NetState, a_dead_person_takes_nothing_but_what_it_stands_on)
{
    dcb* truck = make(2000, 10, 0, 0);
    dcb* p = person(1, 1, 1);
    p->parent = truck;
    Bytes b = write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES);
    net_OwnsSimulation = 0;
    dcb* q = person(5, 5, 5);
    q->flags |= DCB_DEAD;
    q->moveState = 200;
    ASSERT_EQ(read(objclass_NetStateObject, q, OBJNET_CLIENT_READS, b), 0);
    // The reference is the last field of the state, yet it is taken, while position and animation
    // before it are read past and left alone.
    EXPECT_EQ(q->parent, truck);
    EXPECT_EQ(q->pos.pos.x, 5 * U);
    EXPECT_EQ(q->moveState, 200);
}

TEST_F(NetState, a_short_state_changes_nothing_and_a_number_past_the_pools_stands_on_nothing)
{
    dcb* p = person(1, 1, 1);
    Bytes b = write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES);
    net_OwnsSimulation = 0;
    dcb* q = person(5, 5, 5);
    // 24 of 25 bytes. The position would still be complete, so the unchanged x shows that the
    // length is checked before anything is applied.
    Bytes cut(b.begin(), b.end() - 1);
    EXPECT_EQ(read(objclass_NetStateObject, q, OBJNET_CLIENT_READS, cut), -1);
    EXPECT_EQ(q->pos.pos.x, 5 * U);
    b[23] = 0xFF;
    b[24] = 0xFF; // record 65534
    ASSERT_EQ(read(objclass_NetStateObject, q, OBJNET_CLIENT_READS, b), 0);
    EXPECT_EQ(q->parent, nullptr);
    // The rest of the state still counts. With nothing to stand on, the sent position is taken as
    // a world position.
    EXPECT_EQ(q->pos.pos.x, 1 * U);
}

TEST_F(NetState, section_one_carries_the_ai_target)
{
    dcb* p = person(0, 0, 0);
    dcb* t = person(3, 0, 0);
    p->aidata->target = t;
    Bytes want;
    // The target goes as a plain record number in four bytes, with -1 for none, unlike the
    // two-byte plus-one form used for what a person stands on.
    le(want, static_cast<uint32_t>(dcb_Index(t)), 4);
    EXPECT_EQ(write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES, 1), want);
    p->aidata->target = nullptr;
    EXPECT_EQ(write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES, 1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    dcb* q = person(0, 0, 0);
    net_OwnsSimulation = 0;
    ASSERT_EQ(read(objclass_NetStateObject, q, OBJNET_CLIENT_READS, want, 1), 0);
    EXPECT_EQ(q->aidata->target, t);
    ASSERT_EQ(read(objclass_NetStateObject, q, OBJNET_CLIENT_READS, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, 1), 0);
    EXPECT_EQ(q->aidata->target, nullptr);
}

TEST_F(NetState, a_field_that_does_not_fit_is_dropped_and_the_cursor_still_moves)
{
    dcb* p = person(1, 2, 3);
    int32_t used = 0;
    // Room for the 12 position bytes and the yaw byte; the flags and what follows find no place.
    Bytes b = write(objclass_NetStateObject, p, OBJNET_SERVER_WRITES, 0, 13, nullptr, &used);
    EXPECT_EQ(used, 25);
    ASSERT_EQ(b.size(), 13u);
    // The yaw is 0, which differs from the 0xEE filling, so the byte was really written.
    EXPECT_EQ(b[12], 0x00) << "the yaw byte fits exactly";
}

// ---- the player

class PlayerNet : public NetState {
protected:
    // Values carry low bits that the message drops, so both the cut and the restored value can be
    // checked. No AI data is given: the player's state is written without it.
    dcb* player()
    {
        dcb* p = make(4999, 7, 8, 9);
        p->pos.ang[0] = 0x12345678;
        p->pos.ang[1] = 0xF0001234;
        p->velocity.z = -0x1234;
        // Bits 16 to 23, here 0xAB, are what travels; the 0x1234 below them stays behind.
        person_SetStateWord(p, 0x00AB0000 | 0x1234);
        p->flags |= 0x1;
        p->moveState = 37;
        dcb_WeaponNumber(p) = 3;
        return p;
    }
};

TEST_F(PlayerNet, the_host_s_layout_and_the_client_s_layout)
{
    dcb* p = player();
    dcb* gun = make(2600, 1, 1, 1);
    p->used = gun;
    dcb* flag = make(4091);
    p->carried = flag;
    Bytes head;
    le(head, 7 * U, 4);
    le(head, 8 * U, 4);
    le(head, 9 * U, 4);
    le(head, 0x1234, 2);
    le(head, 0xF000, 2);
    le(head, static_cast<uint16_t>(-0x1234), 2);
    le(head, 0xAB, 1);
    Bytes host = head;
    le(host, 0x11, 1); // flags low byte with the flag carrier's bit
    le(host, 37, 1);
    le(host, 3, 1);
    le(host, 0, 2);
    // The gun in use, as record number plus one. Host layout: 19 bytes of head, then 1 + 1 + 1 + 2
    // + 2, 26 in all.
    le(host, static_cast<uint32_t>(dcb_Index(gun) + 1), 2);
    EXPECT_EQ(write(objclass_NetStatePlayer, p, OBJNET_SERVER_WRITES), host);
    EXPECT_TRUE(flag->flags & DCB_MOVED) << "the carried object is sent too";
    // The client's layout leaves out the flags byte and the gun in use, which makes 23 bytes and
    // moves the fields after the head one byte forward.
    Bytes client = head;
    le(client, 37, 1);
    le(client, 3, 1);
    le(client, 0, 2);
    EXPECT_EQ(write(objclass_NetStatePlayer, p, OBJNET_CLIENT_WRITES), client);

    dcb* q = make(4999);
    ASSERT_EQ(read(objclass_NetStatePlayer, q, OBJNET_CLIENT_READS, host), 0);
    EXPECT_EQ(q->pos.pos.y, 8 * U);
    // The two bytes come back as the upper half and the lower half is zero; the same heading is
    // also stored as the desired one.
    EXPECT_EQ(q->pos.ang[0], 0x12340000u);
    EXPECT_EQ(q->desiredHeading, 0x12340000u);
    EXPECT_EQ(q->pos.ang[1], 0xF0000000u);
    // Sent as 0xEDCC; the reader has to extend the sign, or the fall would turn into a rise.
    EXPECT_EQ(q->velocity.z, -0x1234);
    EXPECT_EQ((person_StateWord(q) >> 16) & 0xFF, 0xABu);
    EXPECT_EQ(q->flags & 0xFF, 0x11u);
    EXPECT_EQ(q->moveState, 37);
    EXPECT_EQ(dcb_WeaponNumber(q), 3u);
    EXPECT_EQ(q->used, gun);
}

TEST_F(PlayerNet, weapon_numbers_that_name_no_record_are_refused)
{
    dcb* p = player();
    Bytes host = write(objclass_NetStatePlayer, p, OBJNET_SERVER_WRITES);
    Bytes client = write(objclass_NetStatePlayer, p, OBJNET_CLIENT_WRITES);
    ClientSlot slot{};
    slot.state = SLOT_IN_GAME;
    struct Case {
        uint32_t mode;
        Bytes* b;
        // Place of the weapon byte: after 19 bytes of head the host sends flags and animation
        // first, hence 21; the client sends the animation alone, hence 20.
        size_t at;
        uint8_t sent;
        uint32_t want;
    };
    // 24 is the highest number accepted here and 25 is refused. On the client 64 + 7 arrives as 7,
    // because the 64 bit is not taken as part of the number.
    for (const Case& c :
         {Case{OBJNET_CLIENT_READS, &host, 21, 24, 24}, Case{OBJNET_CLIENT_READS, &host, 21, 30, 5},
          Case{OBJNET_CLIENT_READS, &host, 21, 64 + 7, 7}, Case{OBJNET_SERVER_READS, &client, 20, 24, 24},
          Case{OBJNET_SERVER_READS, &client, 20, 25, 5}, Case{OBJNET_SERVER_READS, &client, 20, 255, 5}}) {
        dcb* q = make(4999);
        // The number held beforehand; a refused one must leave this 5 in place.
        dcb_WeaponNumber(q) = 5;
        Bytes b = *c.b;
        b[c.at] = c.sent;
        // A bad weapon number does not refuse the state as a whole: the read still returns 0.
        ASSERT_EQ(read(objclass_NetStatePlayer, q, c.mode, b, 0, &slot), 0);
        EXPECT_EQ(dcb_WeaponNumber(q), c.want) << "mode " << c.mode << " sent " << int(c.sent);
    }
}

TEST_F(PlayerNet, a_client_player_during_the_start_delay_takes_only_its_fall_and_state_bits)
{
    dcb* p = player();
    Bytes b = write(objclass_NetStatePlayer, p, OBJNET_CLIENT_WRITES);
    ASSERT_EQ(b.size(), 23u);
    ClientSlot slot{};
    slot.state = SLOT_IN_GAME;
    slot.checks.lastHeight = 0x777;
    struct Case {
        const char* what;
        int32_t startDelay, gameOver;
        uint8_t slotState;
        bool moves;
    };
    // The first row is the normal case; each of the others changes one condition, so each is shown
    // to stop the movement by itself.
    for (const Case& c : {Case{"in_game", 0, 0, SLOT_IN_GAME, true}, Case{"start_delay", 5, 0, SLOT_IN_GAME, false},
                          Case{"game_over", 0, 1, SLOT_IN_GAME, false}, Case{"slot_not_in_game", 0, 0, 3, false}}) {
        server_StartDelay = c.startDelay;
        server_GameOver = c.gameOver;
        slot.state = c.slotState;
        // Set again for each row, because a row that moves the player overwrites it.
        slot.checks.lastHeight = 0x777;
        dcb* q = make(4999, 1, 1, 1);
        ASSERT_EQ(read(objclass_NetStatePlayer, q, OBJNET_SERVER_READS, b, 0, &slot), 0);
        EXPECT_EQ(q->velocity.z, -0x1234) << c.what;
        EXPECT_EQ((person_StateWord(q) >> 16) & 0xFF, 0xABu) << c.what;
        EXPECT_EQ(q->pos.pos.x == 7 * U, c.moves) << c.what;
        EXPECT_EQ(q->moveState == 37, c.moves) << c.what;
        if (c.moves) {
            // The heights shift by one: the old last height becomes the previous one and the
            // received height, 9 units, the last.
            EXPECT_EQ(slot.checks.prevHeight, 0x777);
            EXPECT_EQ(slot.checks.lastHeight, 9 * U);
        }
    }
    server_StartDelay = 0;
    server_GameOver = 0;
}

TEST_F(PlayerNet, a_short_client_state_is_refused)
{
    dcb* p = player();
    Bytes b = write(objclass_NetStatePlayer, p, OBJNET_CLIENT_WRITES);
    b.pop_back();
    ClientSlot slot{};
    slot.state = SLOT_IN_GAME;
    dcb* q = make(4999, 1, 1, 1);
    EXPECT_EQ(read(objclass_NetStatePlayer, q, OBJNET_SERVER_READS, b, 0, &slot), -1);
    // The fall speed is taken even when movement is not, so a zero here shows that the short state
    // was dropped before its first field was used.
    EXPECT_EQ(q->velocity.z, 0);
    EXPECT_EQ(q->pos.pos.x, U);
}

// ---- the small classes: hand-written bytes after the common head

struct SmallCase {
    const char* name;
    NetFn fn;
    // Sets the class's own fields on the sending object; the common head is set up by the test
    // itself.
    void (*fill)(dcb*);
    Bytes tail;
    // Compares the received fields with what survives the narrowing, which is often less than fill
    // stored.
    bool (*check)(dcb*);
};

// 12 bytes of position, the top byte of the yaw and the low byte of the flags, 14 in all; these
// classes send nothing about what they stand on. The values must match the object built in the
// test below.
Bytes head()
{
    Bytes b;
    le(b, 100 * U, 4);
    le(b, 200 * U, 4);
    le(b, static_cast<uint32_t>(-3 * U), 4);
    le(b, 0x40, 1);
    le(b, 0x05, 1);
    return b;
}

class SmallClasses : public NetState, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(SmallClasses, write_the_layout_and_read_it_back)
{
    const SmallCase& c = GetParam();
    dcb* o = make(4130, 100, 200, -3);
    // The low 24 bits are filled so that their loss shows: the reader gets 0x40000000.
    o->pos.ang[0] = 0x40FFFFFF;
    o->flags |= 0x05;
    c.fill(o);
    Bytes want = head();
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(write(c.fn, o, OBJNET_SERVER_WRITES), want);
    net_OwnsSimulation = 0;
    dcb* q = make(4130);
    ASSERT_EQ(read(c.fn, q, OBJNET_CLIENT_READS, want), 0);
    EXPECT_EQ(q->pos.pos.y, 200 * U);
    EXPECT_EQ(q->pos.pos.z, -3 * U);
    EXPECT_EQ(q->pos.ang[0], 0x40000000u);
    EXPECT_EQ(q->flags & 0xFF, 0x05u) << "a client takes the flags byte";
    EXPECT_TRUE(c.check(q));
    Bytes cut(want.begin(), want.end() - 1);
    dcb* r = make(4130);
    EXPECT_EQ(read(c.fn, r, OBJNET_CLIENT_READS, cut), -1);
    // The fresh object stays at the origin: a state one byte short is refused before the position
    // is applied.
    EXPECT_EQ(r->pos.pos.y, 0);
    int32_t res = 0;
    write(c.fn, o, OBJNET_SERVER_WRITES, 1, 200, &res);
    EXPECT_EQ(res, -1) << "no section 1";
}

// Pairs of value and width in bytes, so a row reads like the layout it describes.
Bytes bytes(std::initializer_list<std::pair<uint32_t, int>> fields)
{
    Bytes b;
    for (auto [v, n] : fields)
        le(b, v, n);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SmallClasses,
    ::testing::Values(SmallCase{"sgul", objclass_NetStateSgul,
                                [](dcb* o) {
                                    // Both speeds are sent without their low eight bits: 0x30000
                                    // becomes 0x0300 and -0x60000 becomes 0xFA00.
                                    cls_Speed(o) = 0x30000;
                                    cls_TargetSpeed(o) = static_cast<uint32_t>(-0x60000);
                                    gull_BaseHeight(o) = 0x12345678;
                                    // Scaled by 16 and not by 256: -0x100 goes out as 0xFFF0, and
                                    // the reader must restore the sign as well as the scale.
                                    gull_VerticalSpeed(o) = static_cast<uint32_t>(-0x100);
                                    cls_TargetHeading(o) = 0x80000000;
                                    gull_Glide(o) = 1;
                                },
                                bytes({{0x0300, 2}, {0xFA00, 2}, {0x12345678, 4}, {0xFFF0, 2}, {0x80, 1}, {1, 1}}),
                                [](dcb* o) {
                                    // 3.0 units per 64 updates along the received quarter turn: 3/64 unit per update on
                                    // y.
                                    return cls_Speed(o) == 0x30000 &&
                                        cls_TargetSpeed(o) == static_cast<uint32_t>(-0x60000) &&
                                        gull_BaseHeight(o) == 0x12345678 &&
                                        gull_VerticalSpeed(o) == static_cast<uint32_t>(-0x100) &&
                                        cls_TargetHeading(o) == 0x80000000u && gull_Glide(o) == 1 &&
                                        o->velocity.x >= -1 && o->velocity.x <= 1 && o->velocity.y >= 0xBFF &&
                                        o->velocity.y <= 0xC00;
                                }},
                      SmallCase{"prnh", objclass_NetStatePrnh,
                                [](dcb* o) {
                                    // The bit above the low 16 is set to show that it is lost.
                                    fish_Phase(o) = 0x0001FFFE;
                                    fish_PhaseStep(o) = 0x00008001;
                                    fish_Level(o) = 112;
                                },
                                bytes({{0xFFFE, 2}, {0x8001, 2}, {112, 1}}),
                                [](dcb* o) {
                                    // The low 16 bits come back with their sign extended, so
                                    // 0xFFFE returns as 0xFFFFFFFE and not as the 0x0001FFFE that
                                    // was stored.
                                    return fish_Phase(o) == 0xFFFFFFFEu && fish_PhaseStep(o) == 0xFFFF8001u &&
                                        fish_Level(o) == 112;
                                }},
                      SmallCase{"slgt", objclass_NetStateSlgt,
                                [](dcb* o) {
                                    cls_TargetHeading(o) = 0x20FFFFFF;
                                    slgt_TargetPitch(o) = 0xF8000000;
                                    // The middle two bytes travel: 0x123456 goes out as 0x1234 and
                                    // returns as 0x123400.
                                    slgt_TurnSpeed(o) = 0x123456;
                                },
                                bytes({{0x20, 1}, {0xF8, 1}, {0x1234, 2}}),
                                [](dcb* o) {
                                    return cls_TargetHeading(o) == 0x20000000u && slgt_TargetPitch(o) == 0xF8000000u &&
                                        slgt_TurnSpeed(o) == 0x123400u;
                                }},
                      SmallCase{"peng", objclass_NetStatePeng,
                                [](dcb* o) {
                                    // Nothing below the top byte is set, so unlike the heading of
                                    // the slgt row this one returns unchanged.
                                    cls_TargetHeading(o) = 0xC0000000;
                                    peng_Mode(o) = 3;
                                },
                                bytes({{0xC0, 1}, {3, 1}}),
                                [](dcb* o) { return cls_TargetHeading(o) == 0xC0000000u && peng_Mode(o) == 3; }}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
