#include "tools/faultcast/session/qjpacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/case_name.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes text(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}
template <class F> Bytes written(F write)
{
    Bytes buf(QJPKT_MAX);
    const int32_t n = write(std::span<uint8_t>(buf));
    EXPECT_GT(n, 0);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

const Bytes kId = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

TEST(QjPacket, fixed_packets_are_written_byte_for_byte)
{
    QjConnectReply ok;
    ok.cookie = 0x11223344;
    ok.replyCookie = 0xAABBCCDD;
    EXPECT_EQ(written([&](auto o) { return qjpacket_WriteConnectReply(o, ok); }),
              (Bytes{1, 2, 0, 0x82, 0x44, 0x33, 0x22, 0x11, 0x00, 0xDD, 0xCC, 0xBB, 0xAA}));
    QjConnectReply wait;
    wait.cookie = 0x11223344;
    wait.status = QJCONNECT_VALIDATING;
    EXPECT_EQ(written([&](auto o) { return qjpacket_WriteConnectReply(o, wait); }),
              (Bytes{1, 2, 0, 0x82, 0x44, 0x33, 0x22, 0x11, 0x01}));
    QjConnectReply no;
    no.cookie = 0x11223344;
    no.status = QJCONNECT_FAILURE;
    no.code = QJERR_BADPASSWORD;
    no.detail = 7;
    EXPECT_EQ(written([&](auto o) { return qjpacket_WriteConnectReply(o, no); }),
              (Bytes{1, 2, 0, 0x82, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0}));
    EXPECT_EQ(written([&](auto o) {
                  return qjpacket_WriteHeartbeat(o, QJPKT_GUESTHEARTBEAT, {0x01020304, 1});
              }),
              (Bytes{1, 2, 0, 4, 4, 3, 2, 1, 1}));
    EXPECT_EQ(written([&](auto o) { return qjpacket_WriteDisconnect(o, QJPKT_HOSTDISCONNECT, 0x0A0B0C0D); }),
              (Bytes{1, 2, 0, 0x85, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(written([&](auto o) {
                  return qjpacket_WriteData(o, QJPKT_HOSTDATA, {0x01020304, 5, 0x100});
              }),
              (Bytes{1, 2, 0, 0x83, 4, 3, 2, 1, 5, 0, 0, 0, 0, 1, 0, 0}));
    QjSessionInfoRequest q;
    q.include = QJREQ_VERSION | QJREQ_QJID;
    q.version = QJ_LIBRARY_VERSION;
    std::copy(kId.begin(), kId.end(), q.qjid);
    EXPECT_EQ(written([&](auto o) { return qjpacket_WriteSessionInfoRequest(o, q); }),
              concat({{1, 2, 0, 1, 3, 0, 0, 0, 2, 0, 0, 0}, kId}));
}

// Every field of a connect request, in bit order.
const Bytes kFullRequest = concat({{1, 2, 0, 2, 0xFF, 0x01, 0, 0},
                                   kId,
                                   text("tango"),
                                   {0x21, 0x43, 0x65, 0x87},
                                   {0x01, 0, 0, 0x80},
                                   text("Hawk"),
                                   {7, 0, 0, 0},
                                   {0x39, 0x30, 0, 0},
                                   {4, 0, 'N', 'M', 0, 0},
                                   {2, 0, 'X', 'X'}});

TEST(QjPacket, a_connect_request_reads_every_field_it_includes)
{
    QjConnectRequest r;
    ASSERT_EQ(qjpacket_ReadConnectRequest(kFullRequest, &r), 0);
    EXPECT_EQ(r.include, 0x1FFu);
    EXPECT_EQ(Bytes(r.qjid, r.qjid + 16), kId);
    EXPECT_EQ(r.password, "tango");
    EXPECT_EQ(r.connectCookie, 0x87654321u);
    EXPECT_EQ(r.sessionCookie, 0x80000001u);
    EXPECT_EQ(r.guestName, "Hawk");
    EXPECT_EQ(r.protocolVersion, 7u);
    EXPECT_EQ(r.skyloomId, 12345u);
    EXPECT_EQ(Bytes(r.login.begin(), r.login.end()), (Bytes{'N', 'M', 0, 0}));
    EXPECT_EQ(Bytes(r.connect.begin(), r.connect.end()), (Bytes{'X', 'X'}));
    // And the writer puts the same fields back in the same places.
    EXPECT_EQ(written([&](auto o) { return qjpacket_WriteConnectRequest(o, r); }), kFullRequest);
}

TEST(QjPacket, a_connect_request_without_the_version_bit_has_version_zero)
{
    const Bytes p = concat({{1, 2, 0, 2, 0x10, 0, 0, 0}, text("Hawk")});
    QjConnectRequest r;
    ASSERT_EQ(qjpacket_ReadConnectRequest(p, &r), 0);
    EXPECT_EQ(r.protocolVersion, 0u);
    EXPECT_EQ(r.guestName, "Hawk");
    EXPECT_TRUE(r.password.empty());
}

TEST(QjPacket, session_information_with_only_the_name_reads_everything_else_as_zero)
{
    const Bytes p = concat({{1, 2, 0, 0x81, 0x02, 0, 0, 0}, text("Range")});
    QjSessionInfo s;
    ASSERT_EQ(qjpacket_ReadSessionInfo(p, &s), 0);
    EXPECT_EQ(s.name, "Range");
    EXPECT_EQ(Bytes(s.qjid, s.qjid + 16), Bytes(16, 0));
    EXPECT_EQ(s.infoFlags, 0u);
    EXPECT_EQ(s.usersMax, 0u);
    EXPECT_EQ(s.users, 0u);
    EXPECT_EQ(s.user[3], 0u);
    EXPECT_EQ(s.connectCookie, 0u);
}

TEST(QjPacket, full_session_information_reads_in_bit_order)
{
    const Bytes p = concat({{1, 2, 0, 0x81, 0xFF, 0x03, 0, 0},
                            kId,
                            text("Range"),
                            {6, 0, 0, 0},
                            {8, 0, 0, 0},
                            {3, 0, 0, 0},
                            {1, 0, 0, 0},
                            {2, 0, 0, 0},
                            {3, 0, 0, 0},
                            {4, 0, 0, 0},
                            {0x78, 0x56, 0x34, 0x12}});
    QjSessionInfo s;
    ASSERT_EQ(qjpacket_ReadSessionInfo(p, &s), 0);
    EXPECT_EQ(s.name, "Range");
    EXPECT_EQ(s.infoFlags, 6u);
    EXPECT_EQ(s.usersMax, 8u);
    EXPECT_EQ(s.users, 3u);
    EXPECT_EQ(s.user[0], 1u);
    EXPECT_EQ(s.user[3], 4u);
    EXPECT_EQ(s.connectCookie, 0x12345678u);
    EXPECT_EQ(written([&](auto o) { return qjpacket_WriteSessionInfo(o, s); }), p);
}

struct HeaderCase {
    const char* what;
    Bytes packet;
    int32_t result;
};

class QjPacketHeaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(QjPacketHeaderCases, the_header_decides_what_is_dropped)
{
    QjPacketHeader h;
    EXPECT_EQ(qjpacket_ReadHeader(GetParam().packet, &h), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QjPacketHeaderCases,
    ::testing::Values(HeaderCase{"three bytes", {1, 2, 0}, -1}, HeaderCase{"format 2", {2, 2, 0, 1}, -1},
                      HeaderCase{"version 1", {1, 1, 0, 1}, -1}, HeaderCase{"type 0", {1, 2, 0, 0}, -1},
                      HeaderCase{"type 0x86", {1, 2, 0, 0x86}, -1}, HeaderCase{"flags set", {1, 2, 0xFF, 0x84}, 0},
                      HeaderCase{"type 1", {1, 2, 0, 1}, 0}, HeaderCase{"type 0x85", {1, 2, 0, 0x85}, 0}),
    [](const auto& info) { return test_CaseName(info.index, info.param.what); });

// Bodies that run past the packet: each reader gives -1.
struct ShortCase {
    const char* what;
    Bytes packet;
    int (*read)(const Bytes&);
};

class QjPacketShortCases : public ::testing::TestWithParam<ShortCase> {};

TEST_P(QjPacketShortCases, a_body_that_runs_past_the_end_is_refused)
{
    EXPECT_EQ(GetParam().read(GetParam().packet), -1);
}

int readRequest(const Bytes& p)
{
    QjSessionInfoRequest r;
    return qjpacket_ReadSessionInfoRequest(p, &r);
}
int readConnect(const Bytes& p)
{
    QjConnectRequest r;
    return qjpacket_ReadConnectRequest(p, &r);
}
int readInfo(const Bytes& p)
{
    QjSessionInfo s;
    return qjpacket_ReadSessionInfo(p, &s);
}
int readReply(const Bytes& p)
{
    QjConnectReply r;
    return qjpacket_ReadConnectReply(p, &r);
}
int readData(const Bytes& p)
{
    QjDataPacket d;
    return qjpacket_ReadData(p, &d);
}
int readBeat(const Bytes& p)
{
    QjHeartbeat h;
    return qjpacket_ReadHeartbeat(p, &h);
}
int readBye(const Bytes& p)
{
    uint32_t c;
    return qjpacket_ReadDisconnect(p, &c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QjPacketShortCases,
    ::testing::Values(
        ShortCase{"request without its flags", {1, 2, 0, 1, 3, 0, 0}, readRequest},
        ShortCase{"request id cut short", concat({{1, 2, 0, 1, 2, 0, 0, 0}, Bytes(15, 1)}), readRequest},
        ShortCase{"connect password without its zero", {1, 2, 0, 2, 2, 0, 0, 0, 'a', 'b'}, readConnect},
        ShortCase{"connect login longer than the packet", {1, 2, 0, 2, 0x80, 0, 0, 0, 5, 0, 1, 2, 3, 4}, readConnect},
        ShortCase{"connect data length cut", {1, 2, 0, 2, 0x00, 1, 0, 0, 5}, readConnect},
        ShortCase{"session name without its zero", {1, 2, 0, 0x81, 2, 0, 0, 0, 'R'}, readInfo},
        ShortCase{"session cookie missing", {1, 2, 0, 0x81, 0, 2, 0, 0, 1, 2, 3}, readInfo},
        ShortCase{"reply without a status", {1, 2, 0, 0x82, 1, 2, 3, 4}, readReply},
        ShortCase{"success without its cookie", {1, 2, 0, 0x82, 1, 2, 3, 4, 0, 9, 9, 9}, readReply},
        ShortCase{"failure without its detail", {1, 2, 0, 0x82, 1, 2, 3, 4, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF}, readReply},
        ShortCase{"an unknown status", {1, 2, 0, 0x82, 1, 2, 3, 4, 2}, readReply},
        ShortCase{"data of 15 bytes", Bytes{1, 2, 0, 3, 1, 2, 3, 4, 1, 0, 0, 0, 1, 0, 0}, readData},
        ShortCase{"heartbeat of 8 bytes", {1, 2, 0, 4, 1, 2, 3, 4}, readBeat},
        ShortCase{"disconnect of 7 bytes", {1, 2, 0, 5, 1, 2, 3}, readBye}),
    [](const auto& info) { return test_CaseName(info.index, info.param.what); });

TEST(QjPacket, the_walk_reads_each_message_and_the_eight_bit_fields_win)
{
    const Bytes p = concat({Bytes{1, 2, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
                            // both length bits: the u8 length (2) wins
                            {0x18, 9, 2, 'h', 'i'},
                            // both age bits: the u8 age (200) wins; tagged 0x1234; system
                            {0xE4, 1, 0x34, 0x12, 200},
                            // a u16 length of 3 and a u16 age of 300
                            {0x90, 7, 3, 0, 0x2C, 0x01, 'a', 'b', 'c'}});
    QjMessageWalk walk{p};
    QjMessage m;
    ASSERT_EQ(qjpacket_NextMessage(&walk, &m), 1);
    EXPECT_EQ(m.offset, 16);
    EXPECT_EQ(m.type, 9);
    EXPECT_EQ(m.headerBytes, 3);
    EXPECT_EQ(std::string(m.payload.begin(), m.payload.end()), "hi");
    ASSERT_EQ(qjpacket_NextMessage(&walk, &m), 1);
    EXPECT_EQ(m.offset, 21);
    EXPECT_EQ(m.tag, 0x1234);
    EXPECT_EQ(m.age, 200);
    EXPECT_EQ(m.headerBytes, 5);
    EXPECT_TRUE(m.payload.empty());
    ASSERT_EQ(qjpacket_NextMessage(&walk, &m), 1);
    EXPECT_EQ(m.age, 300);
    EXPECT_EQ(m.headerBytes, 6);
    EXPECT_EQ(std::string(m.payload.begin(), m.payload.end()), "abc");
    EXPECT_EQ(qjpacket_NextMessage(&walk, &m), 0);
}

TEST(QjPacket, a_message_past_the_end_ends_the_walk)
{
    const Bytes p = concat({Bytes(16, 0), {0x08, 1, 1, 'a'}, {0x08, 2, 5, 'a', 'b'}, {0x00, 3}});
    QjMessageWalk walk{p};
    QjMessage m;
    ASSERT_EQ(qjpacket_NextMessage(&walk, &m), 1);
    EXPECT_EQ(qjpacket_NextMessage(&walk, &m), -1);
    EXPECT_EQ(qjpacket_NextMessage(&walk, &m), 0); // the message behind it is never read
}

struct MessageCase {
    const char* what;
    uint8_t flags;
    uint16_t tag;
    int32_t age;
    int32_t length;
    Bytes header; // flags, type 5 and the fields
};

class QjPacketMessageCases : public ::testing::TestWithParam<MessageCase> {};

TEST_P(QjPacketMessageCases, the_fields_follow_from_the_values)
{
    const MessageCase& c = GetParam();
    const Bytes payload(static_cast<size_t>(c.length), 0xAB);
    Bytes out(400);
    const int32_t n = qjpacket_WriteMessage(out, c.flags, 5, c.tag, c.age, payload);
    ASSERT_EQ(n, static_cast<int32_t>(c.header.size()) + c.length);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.header.size())), c.header);
}

INSTANTIATE_TEST_SUITE_P(Table, QjPacketMessageCases,
                         ::testing::Values(MessageCase{"empty", 0, 0, -1, 0, {0x00, 5}},
                                           MessageCase{"255 bytes", 0, 0, -1, 255, {0x08, 5, 0xFF}},
                                           MessageCase{"256 bytes", 0, 0, -1, 256, {0x10, 5, 0x00, 0x01}},
                                           MessageCase{"tagged", 0, 0x0102, -1, 1, {0x28, 5, 1, 0x02, 0x01}},
                                           MessageCase{"age 255", 0, 0, 255, 0, {0x40, 5, 0xFF}},
                                           MessageCase{"age 256", 0, 0, 256, 0, {0x80, 5, 0x00, 0x01}},
                                           MessageCase{"age capped", 0, 0, 70000, 0, {0x80, 5, 0xFF, 0xFF}},
                                           // the sender's own bits and the system bit stay, the rest is made
                                           MessageCase{"own bits kept", 0xFF, 0, -1, 0, {0x07, 5}}),
                         [](const auto& info) { return test_CaseName(info.index, info.param.what); });

TEST(QjPacket, a_message_that_does_not_fit_is_not_written)
{
    Bytes out(6); // flags, type, u8 length and 3 bytes
    const Bytes payload(4, 1);
    EXPECT_EQ(qjpacket_WriteMessage(out, 0, 1, 0, -1, payload), -1);
    EXPECT_EQ(qjpacket_WriteMessage(out, 0, 1, 0, -1, std::span(payload).first(3)), 6);
}

TEST(QjPacket, records_are_found_by_tag_up_to_their_end)
{
    const Bytes data = {'N', 'M', 3, 0, 'a', 'b', 'c', 'P', 'W', 0, 0, 'X', 'X', 0, 0, 'Z', 'Z', 1, 0, 'z'};
    std::span<const uint8_t> r;
    ASSERT_EQ(qjpacket_FindRecord(data, "NM", &r), 0);
    EXPECT_EQ(std::string(r.begin(), r.end()), "abc");
    ASSERT_EQ(qjpacket_FindRecord(data, "PW", &r), 0);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(qjpacket_FindRecord(data, "ZZ", &r), -1); // behind the end record
    const Bytes cut = {'N', 'M', 9, 0, 'a'};
    EXPECT_EQ(qjpacket_FindRecord(cut, "NM", &r), -1);
    Bytes out(8);
    EXPECT_EQ(qjpacket_WriteRecord(out, "NM", Bytes{'a', 'b', 'c'}), 7);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), (Bytes{'N', 'M', 3, 0, 'a', 'b', 'c'}));
}

TEST(QjPacket, job_sub_packets_read_by_kind)
{
    QjJobData j;
    const Bytes fresh = {0, 0x34, 0x12, 9, 2, 0, 0, 0, 0x00, 0x04, 0, 0, 'h', 'd'};
    ASSERT_EQ(qjpacket_ReadJobData(fresh, &j), 0);
    EXPECT_EQ(j.kind, QJJOB_NEW);
    EXPECT_EQ(j.tag, 0x1234);
    EXPECT_EQ(j.jobType, 9);
    EXPECT_EQ(j.headerLength, 2u);
    EXPECT_EQ(j.bulkLength, 1024u);
    EXPECT_EQ(std::string(j.bytes.begin(), j.bytes.end()), "hd");
    ASSERT_EQ(qjpacket_ReadJobData(Bytes{1, 1, 0, 0xFF}, &j), 0);
    EXPECT_EQ(j.status, -1);
    ASSERT_EQ(qjpacket_ReadJobData(Bytes{2, 1, 0, 'a', 'b'}, &j), 0);
    EXPECT_EQ(j.bytes.size(), 2u);
    ASSERT_EQ(qjpacket_ReadJobData(Bytes{2, 1, 0}, &j), 0);
    EXPECT_TRUE(j.bytes.empty());
    // A header longer than what follows, an unknown kind and a cut tag are refused.
    EXPECT_EQ(qjpacket_ReadJobData(Bytes{0, 1, 0, 9, 3, 0, 0, 0, 0, 0, 0, 0, 'h', 'd'}, &j), -1);
    EXPECT_EQ(qjpacket_ReadJobData(Bytes{5, 1, 0}, &j), -1);
    EXPECT_EQ(qjpacket_ReadJobData(Bytes{3, 1}, &j), -1);
    EXPECT_EQ(qjpacket_ReadJobData(Bytes{4, 1, 0}, &j), -1);
}

TEST(QjPacket, refusal_and_type_names)
{
    EXPECT_STREQ(qjpacket_RefusalName(-1), "UNKNOWN");
    EXPECT_STREQ(qjpacket_RefusalName(-7), "BADLOGINCREDENTIALS");
    EXPECT_STREQ(qjpacket_RefusalName(-10), "VALIDATIONABORTED");
    EXPECT_EQ(qjpacket_RefusalName(-11), nullptr);
    EXPECT_EQ(qjpacket_RefusalName(0), nullptr);
    EXPECT_STREQ(qjpacket_TypeName(1), "GUESTSESSIONINFOREQUEST");
    EXPECT_STREQ(qjpacket_TypeName(0x85), "HOSTDISCONNECT");
    EXPECT_EQ(qjpacket_TypeName(6), nullptr);
}

} // namespace
