// The DirectPlay driver table: IPX carried over UDP on the loopback, modem and serial absent.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "net/netdrv.h"
#include "platform/clock.h"
#include "platform/dplay.h"
#include "platform/net.h"
#include "platform/wirelink.h"

namespace {

// Runs the net layer as host through driver 0 and plays the joining side with a bare wlink link to
// the same loopback port. Both ends share the test's thread, so the test alternates a peer call
// with GetMessageCount, which makes the host read its socket. Joins and leaves come back through
// two callbacks that write to a shared log.
const uint32_t kLo = pnet_Address(127, 0, 0, 1);
using Link = std::unique_ptr<WlinkLink, void (*)(WlinkLink*)>;

std::vector<std::string> g_log;
void added()
{
    // The callback takes no arguments and reads the event from net_State. The player data is cut
    // by its size, not by a closing zero.
    g_log.push_back("added " + std::to_string(net_State.senderId) + " " +
                    std::string(static_cast<const char*>(net_State.newPlayerData), net_State.newPlayerSize));
}
void removed() { g_log.push_back("removed " + std::to_string(net_State.senderId)); }

class DplayDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pnet_Startup(), 0);
        plat_HoldTickCount(700000);
        g_log.clear();
        // Port 0 lets the system pick a free port. The number is read back and the socket closed,
        // so that the driver can open that port itself.
        const PlatSocket s = pnet_OpenUdp(kLo, 0);
        lanPort = pnet_LocalPort(s);
        pnet_Close(s);
        pdplay_SetLanPort(lanPort);
        wlink_SetSearchAddress("127.0.0.1");
        net_SelectDriver(0);
        ASSERT_EQ(net_Init(), 0);
        net_SetPlayerAddedCB(added);
        net_SetPlayerRemovedCB(removed);
    }
    void TearDown() override
    {
        // The layers come down from the inside out: session, connection, driver, then the sockets
        // under them. This also runs after a failed assertion or a test that hosted nothing, so
        // each call has to cope with there being nothing to close.
        net_CloseSession();
        net_CloseConnection();
        net_Shutdown();
        net_SetPlayerAddedCB(nullptr);
        net_SetPlayerRemovedCB(nullptr);
        pdplay_SetLanPort(0);
        wlink_SetSearchAddress(nullptr);
        plat_ReleaseTickCount();
        pnet_Cleanup();
    }
    uint16_t lanPort = 0;
};

TEST_F(DplayDriverTest, modem_and_serial_links_fail_and_say_why)
{
    const NetAddressRecord phone{"5550100"};
    const NetSerialSettings serial{1, 57600, 0, 0, 0};
    EXPECT_EQ(net_OpenModem(&phone), 1);
    EXPECT_NE(std::string(pdplay_LastText()).find("modem"), std::string::npos);
    EXPECT_EQ(net_OpenSerial(&serial), 1);
    EXPECT_NE(std::string(pdplay_LastText()).find("serial"), std::string::npos);
    // Neither failure may leave a connection kind behind, and IPX must still open afterwards.
    EXPECT_EQ(net_State.connKind, 0u);
    ASSERT_EQ(net_OpenIPX(), 0);
    EXPECT_EQ(net_State.connKind, 1u);
}

TEST_F(DplayDriverTest, ipx_host_tells_a_joining_player_the_server_id_and_counts_its_sends)
{
    ASSERT_EQ(net_OpenIPX(), 0);
    ASSERT_EQ(net_HostSession("Reef", "Host", 4, "pw", 2, 0, 0, 8), 0);
    ASSERT_EQ(net_CreatePlayer("Host", 1, nullptr, 0), 0);
    const uint32_t serverId = net_State.serverId;
    ASSERT_NE(serverId, 0u);

    Link peer = wlink_Open(0, kLo, lanPort);
    std::vector<WlinkSessionInfo> found;
    // The lambda captures nothing because it is passed as a plain function pointer; the list
    // travels through ctx.
    auto add = [](const WlinkSessionInfo& s, void* ctx) {
        static_cast<std::vector<WlinkSessionInfo>*>(ctx)->push_back(s);
    };
    // The host cannot answer before it has read the request, so the first pass finds nothing and a
    // later one picks up the reply.
    for (int i = 0; i < 4 && found.empty(); ++i) {
        wlink_Enumerate(peer.get(), net_AppId, add, &found);
        net_CurrentDriver()->GetMessageCount(); // the host reads its socket
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].flags & 8u, 8u);
    int32_t r = wlink_Join(peer.get(), found[0].sessionId, net_AppId, "pw");
    // Joining takes several calls: each one returns WLINK_CONNECTING until the host's answer has
    // arrived, and the host answers only when it is made to read.
    for (int i = 0; i < 10 && r == WLINK_CONNECTING; ++i) {
        net_CurrentDriver()->GetMessageCount();
        r = wlink_Join(peer.get(), found[0].sessionId, net_AppId, "pw");
    }
    ASSERT_EQ(r, WLINK_OK);
    uint32_t id = wlink_CreatePlayer(peer.get(), "Gull", "jd", 2, 0);
    for (int i = 0; i < 3 && !id; ++i) {
        net_CurrentDriver()->GetMessageCount();
        id = wlink_CreatePlayer(peer.get(), "Gull", "jd", 2, 0);
    }
    ASSERT_NE(id, 0u);

    // Taken before net_GetMessage, because handling the join there sends the new player a notice,
    // which counts as a send.
    const uint32_t sendsBefore = net_State.sendCount;
    // The join goes to the callback and is not returned as a message, hence the null.
    EXPECT_EQ(net_GetMessage(), nullptr); // only the join waited
    EXPECT_EQ(g_log, std::vector<std::string>{"added " + std::to_string(id) + " jd"});
    EXPECT_EQ(net_State.sendCount, sendsBefore + 1); // the server notice
    EXPECT_EQ(net_SendToClient("go", 2, id), 0);
    EXPECT_EQ(net_State.sendCount, sendsBefore + 2);
    EXPECT_STREQ(net_GetPlayerName(id), "Gull");

    wlink_Poll(peer.get());
    WlinkEvent kind;
    uint32_t sender = 0, player = 0;
    uint8_t buf[16];
    // The size is the buffer's room on the way in and the message's length on the way out, so it
    // is set again before the second read.
    uint32_t size = sizeof buf;
    ASSERT_TRUE(wlink_Next(peer.get(), &kind, &sender, &player, buf, &size));
    ASSERT_EQ(size, 8u);
    // Four fixed bytes, then the server id with its lowest byte first: 0x12345678 would be sent as
    // 78 56 34 12.
    const uint8_t notice[8] = {0x01,
                               0x40,
                               0,
                               0,
                               static_cast<uint8_t>(serverId),
                               static_cast<uint8_t>(serverId >> 8),
                               static_cast<uint8_t>(serverId >> 16),
                               static_cast<uint8_t>(serverId >> 24)};
    EXPECT_EQ(std::memcmp(buf, notice, 8), 0);
    size = sizeof buf;
    // The notice has to come out ahead of "go", so the peer knows the server id before any game
    // data reaches it.
    ASSERT_TRUE(wlink_Next(peer.get(), &kind, &sender, &player, buf, &size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), "go");

    wlink_CloseSession(peer.get());
    // The leave is handled like the join: reading messages runs the callback and returns null.
    EXPECT_EQ(net_GetMessage(), nullptr);
    EXPECT_EQ(g_log.back(), "removed " + std::to_string(id));
}

} // namespace
