// The client's bounded encoders: a field that would pass the room is not written,
// and its size is counted all the same.
#include "net/client.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/objects/dcb.h"

namespace {

// Runs the client's bounded encoders from a table: a row pairs a wrapper holding fixed values with
// the room it is given, the count it must return and the buffer it must leave. The single test
// body fills a buffer with 0xEE, calls the wrapper through its function pointer and compares both
// results. A byte still at 0xEE afterwards shows that the encoder left it alone.
struct PutCase {
    const char* what;
    int32_t room;
    int32_t want;                      // bytes the encoder counts
    std::vector<uint8_t> written;      // the buffer afterwards (0xEE untouched)
    int32_t (*put)(uint8_t*, int32_t); // the encoder with its values
};

class Encoders : public ::testing::TestWithParam<PutCase> {};

TEST_P(Encoders, write_only_what_fits_and_count_it_all)
{
    const PutCase& c = GetParam();
    // The buffer is sized by the expected bytes, not by the room, so a write past the room lands
    // in memory the test owns and shows up. With room 7 and 8 bytes, the second u32 would end at
    // 8, so bytes 4 to 7 must stay 0xEE.
    std::vector<uint8_t> buf(c.written.size(), 0xEE);
    EXPECT_EQ(c.put(buf.data(), c.room), c.want);
    EXPECT_EQ(buf, c.written);
}

int32_t u16(uint8_t* b, int32_t room) { return client_PutU16(b, room, 0x1234); }
int32_t twoU32(uint8_t* b, int32_t room) { return client_PutTwoU32(b, room, 0x01020304, 0xA0B0C0D0); }
int32_t textHi(uint8_t* b, int32_t room) { return client_PutText(b, room, "hi"); }
int32_t textNone(uint8_t* b, int32_t room) { return client_PutText(b, room, nullptr); }
int32_t byteText(uint8_t* b, int32_t room) { return client_PutByteText(b, room, 7, "ab"); }
int32_t objectRef(uint8_t* b, int32_t room)
{
    // Each coordinate is a 32-bit value, low byte first: 0x00010000 becomes 0, 0, 1, 0 and -1
    // becomes four 0xFF.
    dcb o{};
    o.pos.pos = {0x00010000, -1, 0x7F};
    return client_PutObjectRef(b, room, &o);
}
int32_t noObject(uint8_t* b, int32_t room) { return client_PutObjectRef(b, room, nullptr); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Encoders,
    ::testing::Values(
        PutCase{"u16", 2, 2, {0x34, 0x12}, u16}, PutCase{"u16_no_room", 1, 2, {0xEE, 0xEE}, u16},
        PutCase{"two_u32", 8, 8, {4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0}, twoU32},
        PutCase{"two_u32_room_for_one", 7, 8, {4, 3, 2, 1, 0xEE, 0xEE, 0xEE, 0xEE}, twoU32},
        PutCase{"text", 3, 3, {'h', 'i', 0}, textHi},
        PutCase{"text_without_room_for_its_end", 2, 3, {0xEE, 0xEE, 0xEE}, textHi},
        PutCase{"no_text_is_empty", 1, 1, {0}, textNone}, PutCase{"byte_then_text", 4, 4, {7, 'a', 'b', 0}, byteText},
        PutCase{"byte_then_text_short", 3, 4, {7, 0xEE, 0xEE, 0xEE}, byteText},
        PutCase{"object_position", 12, 12, {0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0}, objectRef},
        PutCase{
            "object_position_short", 11, 12, {0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}, objectRef},
        PutCase{"no_object_is_the_origin", 12, 12, std::vector<uint8_t>(12, 0), noObject}),
    [](const auto& i) { return std::string(i.param.what); });

} // namespace
