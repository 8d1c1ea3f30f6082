// Two processes on one machine over real loopback sockets, both through the game's TCP/IP
// driver: this test joins, a second run of the test program hosts.
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "net/netdrv.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/wirebox.h"
#include "testsupport/testargs.h"

namespace {

// Counted per process: the host runs as a second process with its own copies, so its checks see
// its own callbacks alone.
int32_t g_added = 0, g_removed = 0, g_serverLeft = 0;
void added() { ++g_added; }
void removed() { ++g_removed; }
void serverLeft() { ++g_serverLeft; }

// Shared by both processes. It returns void because the ASSERT macros leave the function with a
// plain return.
void openLan(uint32_t port)
{
    net_SelectDriver(1);
    ASSERT_EQ(net_Init(), 0);
    net_SetPlayerAddedCB(added);
    net_SetPlayerRemovedCB(removed);
    net_SetServerLeftCB(serverLeft);
    wirebox_SetSearchAddress("127.255.255.255");
    ASSERT_EQ(net_SetDynamicPortUsage(1), 0);
    ASSERT_EQ(net_SetPorts(port, port), 0);
    const NetAddressRecord lan{"255.255.255.255"};
    ASSERT_EQ(net_OpenTCPIP(&lan), 0);
}

// The callbacks are cleared after net_Shutdown, so events raised while closing still find them
// set.
void closeAll()
{
    net_CloseSession();
    net_CloseConnection();
    net_Shutdown();
    net_SetPlayerAddedCB(nullptr);
    net_SetPlayerRemovedCB(nullptr);
    net_SetServerLeftCB(nullptr);
    wirebox_SetSearchAddress(nullptr);
}

// The hosting side, run only as the child of the test below: echoes what its player sends
// and ends when the player has left.
TEST(TcpTwoProcess, DISABLED_host_side)
{
    const std::string port = testargs::value("swa_port");
    ASSERT_FALSE(port.empty());
    openLan(static_cast<uint32_t>(std::stoul(port)));
    ASSERT_EQ(net_HostSession("Harbour", "Host", 4, "tide", 1, 0, 0, 8), 0);
    ASSERT_EQ(net_CreatePlayer("Host", 1, nullptr, 0), 0);
    int32_t echoed = 0;
    // net_GetMessage is also what runs the callbacks, so it must be called for g_removed to
    // change. The bound of 20000 rounds with a 1 ms sleep, at least 20 seconds, ends the process
    // even if nobody joins.
    for (int i = 0; i < 20000 && g_removed == 0; ++i) {
        while (const uint8_t* m = net_GetMessage()) {
            // Messages carry no terminator, so the length comes from net_State.lastMsgSize: the 4
            // bytes "ping" become the 9 bytes "echo:ping".
            std::string reply = "echo:" + std::string(reinterpret_cast<const char*>(m), net_State.lastMsgSize);
            EXPECT_EQ(net_SendToClient(reply.data(), static_cast<uint32_t>(reply.size()), net_State.senderId), 0);
            ++echoed;
        }
        plat_Sleep(1);
    }
    EXPECT_EQ(g_added, 1);
    EXPECT_EQ(g_removed, 1);
    EXPECT_EQ(echoed, 1);
    closeAll();
}

TEST(TcpTwoProcess, a_second_process_hosts_and_this_one_finds_it_joins_with_the_password_and_talks)
{
    // Needed before the probe below, which opens a socket ahead of net_Init; pnet_Cleanup at the
    // end pairs with it.
    ASSERT_EQ(pnet_Startup(), 0);
    // Port 0 lets the system pick a free port. The probe is closed at once so that the host can
    // bind that number.
    const PlatSocket probe = pnet_OpenUdp(0, 0);
    const uint16_t port = pnet_LocalPort(probe);
    pnet_Close(probe);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string portArg = "--swa_port=" + std::to_string(port);
    // The array borrows its pointers from self and portArg, which must outlive the child thread.
    // The second flag is needed because of the DISABLED_ prefix.
    const char* argv[] = {self.c_str(), "--gtest_filter=TcpTwoProcess.DISABLED_host_side",
                          "--gtest_also_run_disabled_tests", portArg.c_str(), nullptr};
    int exitCode = -1, started = -1;
    std::thread child([&] { started = plat_SpawnProcess(self.c_str(), argv, true, &exitCode); });

    openLan(port);
    // The host takes a moment to start: search until it answers.
    for (int i = 0; i < 10000 && net_State.sessionCount == 0; ++i) {
        ASSERT_EQ(net_EnumSessions(), 0);
        plat_Sleep(1);
    }
    ASSERT_EQ(net_State.sessionCount, 1);
    NetSession* s = net_State.first;
    EXPECT_STREQ(s->name, "Harbour");
    EXPECT_EQ(s->passwordRequired, 1u);
    EXPECT_EQ(s->user[3], 8u);

    // A result of 1 means still pending, so the same call is repeated until it changes. The
    // refusal, -2, leaves s usable for the second attempt.
    int32_t r = 1;
    for (int i = 0; i < 10000 && r == 1; ++i, plat_Sleep(1))
        r = net_JoinSession(s, "reef");
    EXPECT_EQ(r, -2);
    r = 1;
    for (int i = 0; i < 10000 && r == 1; ++i, plat_Sleep(1))
        r = net_JoinSession(s, "tide");
    ASSERT_EQ(r, 0);
    ASSERT_EQ(net_CreatePlayer("Rook", 0, "jd", 2), 0);
    ASSERT_EQ(net_GetServerId(), 0);
    ASSERT_EQ(net_SendToServer("ping", 4), 0);
    std::string got;
    for (int i = 0; i < 10000 && got.empty(); ++i, plat_Sleep(1))
        if (const uint8_t* m = net_GetMessage()) {
            got.assign(reinterpret_cast<const char*>(m), net_State.lastMsgSize);
            EXPECT_EQ(net_State.senderId, net_State.serverId);
        }
    EXPECT_EQ(got, "echo:ping");
    closeAll(); // the host hears this player leave and ends
    // closeAll must come first, as the host loops until its player is removed. The thread writes
    // started and exitCode, so they are read after the join.
    child.join();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(exitCode, 0);
    pnet_Cleanup();
}

} // namespace
