// Sockets over 127.0.0.1 only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/net.h"

namespace {

// Worked out before main runs, so pnet_Address must not depend on pnet_Startup.
const uint32_t kLocal = pnet_Address(127, 0, 0, 1);

// Pairs one start with one cleanup around each test; a test that adds a start or cleanup of its
// own must balance it.
class PlatNet : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pnet_Startup(), 0); }
    void TearDown() override { pnet_Cleanup(); }
};

TEST_F(PlatNet, udp_datagram_goes_and_comes_with_its_sender)
{
    // Port 0 lets the system pick a free port, which pnet_LocalPort then reports.
    const PlatSocket a = pnet_OpenUdp(kLocal, 0);
    const PlatSocket b = pnet_OpenUdp(kLocal, 0);
    ASSERT_NE(a, PNET_NO_SOCKET);
    ASSERT_NE(b, PNET_NO_SOCKET);
    const uint16_t pa = pnet_LocalPort(a), pb = pnet_LocalPort(b);
    ASSERT_NE(pb, 0);
    uint8_t buf[64];
    uint32_t from = 0;
    uint16_t fromPort = 0;
    // Nothing has been sent yet: a non-blocking socket answers -1 with "would block" instead of
    // waiting.
    EXPECT_EQ(pnet_RecvFrom(b, buf, sizeof buf, &from, &fromPort), -1);
    EXPECT_EQ(pnet_LastError(), PNET_EWOULDBLOCK);
    EXPECT_EQ(pnet_SendTo(a, "hello", 5, kLocal, pb), 5);
    // The second argument picks what to wait for, 0 for reading and 1 for writing; the third is
    // the limit in milliseconds. 1 means ready.
    ASSERT_EQ(pnet_Wait(b, 0, 2000), 1);
    ASSERT_EQ(pnet_RecvFrom(b, buf, sizeof buf, &from, &fromPort), 5);
    EXPECT_EQ(std::memcmp(buf, "hello", 5), 0);
    EXPECT_EQ(from, kLocal);
    EXPECT_EQ(fromPort, pa);
    pnet_Close(a);
    pnet_Close(b);
}

TEST_F(PlatNet, tcp_connects_and_carries_bytes_without_blocking)
{
    const PlatSocket l = pnet_OpenTcp();
    ASSERT_NE(l, PNET_NO_SOCKET);
    ASSERT_EQ(pnet_Listen(l, kLocal, 0, 4), 0);
    const uint16_t port = pnet_LocalPort(l);
    ASSERT_NE(port, 0);
    EXPECT_EQ(pnet_Accept(l, nullptr, nullptr), PNET_NO_SOCKET);
    EXPECT_EQ(pnet_LastError(), PNET_EWOULDBLOCK);

    const PlatSocket c = pnet_OpenTcp();
    ASSERT_NE(c, PNET_NO_SOCKET);
    // 0 means connected at once and 1 still under way. In the second case the socket becomes
    // writable when the attempt ends, and pnet_ConnectResult tells how it ended.
    int32_t r = pnet_Connect(c, kLocal, port);
    ASSERT_GE(r, 0);
    if (r == 1) {
        ASSERT_EQ(pnet_Wait(c, 1, 2000), 1);
        ASSERT_EQ(pnet_ConnectResult(c), 0);
    }
    ASSERT_EQ(pnet_Wait(l, 0, 2000), 1);
    uint32_t peer = 0;
    const PlatSocket s = pnet_Accept(l, &peer, nullptr);
    ASSERT_NE(s, PNET_NO_SOCKET);
    EXPECT_EQ(peer, kLocal);

    uint8_t buf[16];
    EXPECT_EQ(pnet_Recv(s, buf, sizeof buf), -1);
    EXPECT_EQ(pnet_LastError(), PNET_EWOULDBLOCK);
    EXPECT_EQ(pnet_Send(c, "HELO", 4), 4);
    ASSERT_EQ(pnet_Wait(s, 0, 2000), 1);
    EXPECT_EQ(pnet_Recv(s, buf, sizeof buf), 4);
    pnet_Close(c);
    // A close by the peer also makes the socket readable, and the read then gives 0, unlike the -1
    // of a socket that has nothing yet.
    ASSERT_EQ(pnet_Wait(s, 0, 2000), 1);
    EXPECT_EQ(pnet_Recv(s, buf, sizeof buf), 0); // the peer closed
    pnet_Close(s);
    pnet_Close(l);
}

TEST_F(PlatNet, connect_to_a_closed_port_is_refused)
{
    // A port that was just free: bind, note it, close it.
    const PlatSocket t = pnet_OpenTcp();
    ASSERT_EQ(pnet_Listen(t, kLocal, 0, 1), 0);
    const uint16_t port = pnet_LocalPort(t);
    pnet_Close(t);
    const PlatSocket c = pnet_OpenTcp();
    int32_t r = pnet_Connect(c, kLocal, port);
    // The refusal may come from the connect call itself or after the wait; both ways must end in
    // -1 with the same error code.
    if (r == 1) {
        ASSERT_EQ(pnet_Wait(c, 1, 2000), 1);
        r = pnet_ConnectResult(c);
    }
    EXPECT_EQ(r, -1);
    EXPECT_EQ(pnet_LastError(), PNET_ECONNREFUSED);
    pnet_Close(c);
}

TEST_F(PlatNet, dotted_address_is_looked_up_without_a_name_service)
{
    uint32_t a = 0;
    ASSERT_EQ(pnet_LookupHost("127.0.0.1", &a), 0);
    EXPECT_EQ(a, kLocal);
    EXPECT_EQ(pnet_LookupHost("", &a), -1);
    EXPECT_EQ(pnet_LastError(), PNET_HOST_NOT_FOUND);
}

TEST_F(PlatNet, local_host_name_is_looked_up)
{
    uint32_t a = 0;
    ASSERT_EQ(pnet_LookupHost("localhost", &a), 0);
    EXPECT_EQ(a & 0xFF, 127u); // the loopback net, whatever address the hosts file gives
}

TEST_F(PlatNet, nothing_works_after_cleanup)
{
    pnet_Cleanup();
    EXPECT_EQ(pnet_OpenUdp(kLocal, 0), PNET_NO_SOCKET);
    EXPECT_EQ(pnet_LastError(), PNET_NOTINITIALISED);
    // Starts again so that the cleanup in TearDown has a start to match.
    ASSERT_EQ(pnet_Startup(), 0);
}

TEST_F(PlatNet, each_start_needs_its_own_cleanup)
{
    // Starts are counted: SetUp makes one, this makes two, the cleanup goes back to one, and
    // TearDown ends it.
    ASSERT_EQ(pnet_Startup(), 0); // a second user
    pnet_Cleanup();               // which stops again
    const PlatSocket s = pnet_OpenUdp(kLocal, 0);
    EXPECT_NE(s, PNET_NO_SOCKET); // the first user's start still holds
    pnet_Close(s);
}

// 192 is 0xC0 in the lowest byte, then 168 (0xA8), 1 and 2 above it, giving 0x0201A8C0.
TEST(PlatNetAddress, first_number_sits_in_the_lowest_byte) { EXPECT_EQ(pnet_Address(192, 168, 1, 2), 0x0201A8C0u); }

} // namespace

// Stands outside the fixture, so the host name must be available without pnet_Startup.
TEST(PlatNetHostName, is_the_kernels_host_name_cut_to_the_buffer)
{
    std::string expected;
    if (FILE* f = std::fopen("/proc/sys/kernel/hostname", "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, f))
            expected = line;
        std::fclose(f);
    }
    // The kernel's file ends in a newline that is not part of the name.
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    ASSERT_FALSE(expected.empty());
    char name[256];
    ASSERT_EQ(pnet_LocalHostName(name, sizeof name), 0);
    EXPECT_EQ(std::string(name), expected);
    // Room for two characters and the terminator: a longer name is cut and still counts as
    // success.
    char shortName[3];
    ASSERT_EQ(pnet_LocalHostName(shortName, sizeof shortName), 0);
    EXPECT_EQ(std::string(shortName), expected.substr(0, 2));
    // With size 0 not even the terminator fits, so this is an error.
    EXPECT_EQ(pnet_LocalHostName(shortName, 0), -1);
}
