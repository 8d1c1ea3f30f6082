// The TCP/IP driver table over real loopback sockets: the game's driver on one side, a
// session link of the layer below on the other.
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "net/netdrv.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/wirebox.h"
#include "platform/wirelink.h"

namespace {

const uint32_t kLo = pnet_Address(127, 0, 0, 1);
using Link = std::unique_ptr<WlinkLink, void (*)(WlinkLink*)>;

// Binds port 0, reads which port the system chose and closes the socket again. Nothing reserves
// the number afterwards; it was merely free at that moment.
uint16_t freePort()
{
    const PlatSocket s = pnet_OpenUdp(kLo, 0);
    const uint16_t p = pnet_LocalPort(s);
    pnet_Close(s);
    return p;
}

// The log keeps the callbacks as text in the order they ran, so one vector comparison checks kind,
// player and order together. The data field holds the join data of the latest player who brought
// some.
struct Calls {
    std::vector<std::string> log;
    std::string data;
};
Calls g_calls;
// The callback takes no arguments and reads the player from net_State, copying what it needs. A
// null newPlayerData leaves the earlier data in place, and the size is passed explicitly because
// join data may contain zero bytes.
void added()
{
    g_calls.log.push_back("added " + std::to_string(net_State.senderId));
    if (net_State.newPlayerData)
        g_calls.data.assign(static_cast<const char*>(net_State.newPlayerData), net_State.newPlayerSize);
}
void removed() { g_calls.log.push_back("removed " + std::to_string(net_State.senderId)); }
void serverLeft() { g_calls.log.push_back("server left"); }
void lost() { g_calls.log.push_back("lost"); }

class TcpDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pnet_Startup(), 0);
        // The tick count is held before the driver starts, so the driver does not see time pass at
        // the machine's own pace. TearDown releases it again, or later tests would inherit the
        // held clock.
        plat_HoldTickCount(500000);
        g_calls = Calls{};
        net_SelectDriver(1);
        ASSERT_EQ(net_Init(), 0);
        net_SetPlayerAddedCB(added);
        net_SetPlayerRemovedCB(removed);
        net_SetServerLeftCB(serverLeft);
        net_SetSessionLostCB(lost);
        gamePort = freePort();
    }
    void TearDown() override
    {
        net_CloseSession();
        net_CloseConnection();
        net_Shutdown();
        net_SetPlayerAddedCB(nullptr);
        net_SetPlayerRemovedCB(nullptr);
        net_SetServerLeftCB(nullptr);
        net_SetSessionLostCB(nullptr);
        wirebox_SetSearchAddress(nullptr);
        // Destroying the links runs their deleters, which has to happen before pnet_Cleanup ends
        // the socket layer.
        peers.clear();
        plat_ReleaseTickCount();
        pnet_Cleanup();
    }
    // The game hosts on the loopback game port.
    void hostGame(const char* password)
    {
        ASSERT_EQ(net_SetPorts(gamePort, gamePort), 0);
        const NetAddressRecord addr{"255.255.255.255"};
        wirebox_SetSearchAddress("127.0.0.1");
        ASSERT_EQ(net_OpenTCPIP(&addr), 0);
        EXPECT_EQ(net_State.connKind, 2u);
        ASSERT_EQ(net_HostSession("Sandbar", "Host", 8, password, 1, 2, 3, 4), 0);
        EXPECT_EQ(net_State.hostFlag, 1u);
        ASSERT_EQ(net_CreatePlayer("Host", 1, nullptr, 0), 0);
        // The host is its own server: after it creates its player, both ids are the same.
        EXPECT_EQ(net_State.serverId, net_State.ownId);
    }
    // A peer that finds the game and joins it with its join data.
    uint32_t peerJoins(const char* password, const char* name, const std::string& data, int32_t* result = nullptr)
    {
        // The link stays in peers whether or not the join succeeds, so a refused peer also takes
        // up an index. The raw pointer stays valid when the vector grows, because only the owning
        // pointers move.
        peers.push_back(wlink_Open(0, kLo, gamePort));
        WlinkLink* c = peers.back().get();
        std::vector<WlinkSessionInfo> found;
        // The lambda captures nothing and so can serve as a plain function pointer; the vector to
        // fill travels through ctx.
        auto add = [](const WlinkSessionInfo& s, void* ctx) {
            static_cast<std::vector<WlinkSessionInfo>*>(ctx)->push_back(s);
        };
        // Both sides run on this one thread. The peer's call sends or reads, net_GameCycleNotify
        // gives the game its turn to answer, and the next round picks the answer up, so no sleep
        // is needed.
        for (int i = 0; i < 4 && found.empty(); ++i) {
            wlink_Enumerate(c, net_AppId, add, &found);
            net_GameCycleNotify();
        }
        if (found.empty())
            return 0;
        int32_t r = wlink_Join(c, found[0].sessionId, net_AppId, password);
        for (int i = 0; i < 10 && r == WLINK_CONNECTING; ++i) {
            net_GameCycleNotify();
            r = wlink_Join(c, found[0].sessionId, net_AppId, password);
        }
        // The result is stored before the early return so that a caller can see why a join was
        // refused. If no session was found, it is left untouched.
        if (result)
            *result = r;
        if (r != WLINK_OK)
            return 0;
        uint32_t id = wlink_CreatePlayer(c, name, data.data(), static_cast<uint32_t>(data.size()), 0);
        // An id of 0 means that the player does not exist yet, so the same request is repeated
        // after the game has had a turn. If all three retries fail, 0 goes back to the caller.
        for (int i = 0; i < 3 && !id; ++i) {
            net_GameCycleNotify();
            id = wlink_CreatePlayer(c, name, data.data(), static_cast<uint32_t>(data.size()), 0);
        }
        return id;
    }

    uint16_t gamePort = 0;
    std::vector<Link> peers;
};

TEST_F(TcpDriverTest, set_ports_reaches_the_layer_with_its_two_ports_exchanged)
{
    const uint16_t first = freePort(), second = freePort();
    // With equal ports the exchange would not show. With 40001 and 40002, for instance, the test
    // expects 40002 before hosting and 40001 after.
    ASSERT_NE(first, second);
    ASSERT_EQ(net_SetDynamicPortUsage(0), 0);
    ASSERT_EQ(net_SetPorts(first, second), 0);
    const NetAddressRecord addr{"127.0.0.1"};
    ASSERT_EQ(net_OpenTCPIP(&addr), 0);
    // The layer binds its second port (the game's second argument) until it hosts,
    // then the first, its game port.
    uint32_t port = 0;
    ASSERT_EQ(net_GetRecvPort(&port), 0);
    EXPECT_EQ(port, second);
    ASSERT_EQ(net_HostSession("s", "p", 4, nullptr, 0, 0, 0, 0), 0);
    ASSERT_EQ(net_GetRecvPort(&port), 0);
    EXPECT_EQ(port, first);
}

TEST_F(TcpDriverTest, hosting_on_a_taken_port_is_reported_as_a_failure)
{
    // Address 0 takes the port on all interfaces. Opening the connection still succeeds; the clash
    // shows up when hosting, as -1 with hostFlag left at 0.
    const PlatSocket squatter = pnet_OpenUdp(0, gamePort);
    ASSERT_NE(squatter, PNET_NO_SOCKET);
    ASSERT_EQ(net_SetPorts(gamePort, gamePort), 0);
    const NetAddressRecord addr{"127.0.0.1"};
    ASSERT_EQ(net_OpenTCPIP(&addr), 0);
    EXPECT_EQ(net_HostSession("s", "p", 4, nullptr, 0, 0, 0, 0), -1);
    EXPECT_EQ(net_State.hostFlag, 0u);
    pnet_Close(squatter);
}

TEST_F(TcpDriverTest, an_unknown_address_leaves_the_connection_closed)
{
    // The top-level domain "invalid" is reserved and never resolves, so the lookup fails on any
    // network.
    const NetAddressRecord addr{"no-such-host.invalid"};
    EXPECT_EQ(net_OpenTCPIP(&addr), 1);
    EXPECT_EQ(net_State.connKind, 0u);
}

TEST_F(TcpDriverTest, joins_leaves_and_data_reach_the_game_through_its_callbacks)
{
    hostGame("pw");
    const uint32_t joinsBefore = net_State.joinCount; // counted since start-up
    const uint32_t sendsBefore = net_State.sendCount;
    int32_t refused = 0;
    EXPECT_EQ(peerJoins("nope", "Bad", "", &refused), 0u);
    EXPECT_EQ(refused, WLINK_BAD_PASSWORD);
    // Drops the refused link, so that peers[0] and peers[1] below are the two players who got in.
    peers.clear();

    // The length is given because the data contains zero bytes, at which a plain C string would
    // end: 7 letters, 5 zeros and 12 further bytes make 24.
    const std::string joinData("squadpw\0\0\0\0\0\x85\x01\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 24);
    const uint32_t a = peerJoins("pw", "Rook", joinData);
    const uint32_t b = peerJoins("pw", "Kite", "kd");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    WlinkLink* pa = peers[0].get();
    WlinkLink* pb = peers[1].get();
    // Two joins, one leave and one game message: three callbacks, then the message.
    wlink_CloseSession(pb);
    ASSERT_EQ(wlink_Send(pa, 0, "hello", 5, false), WLINK_OK);
    // The joins were already answered through net_GameCycleNotify, but their events still wait for
    // net_GetMessage. One call therefore takes in four: two joins, one leave and the message it
    // returns.
    const uint32_t recvBefore = net_State.recvCount;
    const uint8_t* m = net_GetMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), net_State.lastMsgSize), "hello");
    EXPECT_EQ(net_State.senderId, a);
    EXPECT_EQ(net_State.recvCount, recvBefore + 4);
    EXPECT_EQ(net_State.sendCount, sendsBefore); // this transport does not count sends
    EXPECT_EQ(net_State.joinCount, joinsBefore + 2);
    const std::vector<std::string> want = {"added " + std::to_string(a), "added " + std::to_string(b),
                                           "removed " + std::to_string(b)};
    EXPECT_EQ(g_calls.log, want);
    EXPECT_EQ(g_calls.data, "kd"); // the last join's
    EXPECT_EQ(net_GetMessage(), nullptr);

    const char* name = net_GetPlayerName(a);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Rook");
    // Player b has left, and each lookup reports that in its own way: a null name here, 4 for the
    // address and 1 for the send.
    EXPECT_EQ(net_GetPlayerName(b), nullptr);
    uint32_t address = 0;
    uint16_t port = 0;
    EXPECT_EQ(net_GetPlayerIPAddressAndPort(a, &address, &port), 0);
    EXPECT_EQ(address, kLo);
    EXPECT_EQ(port, wlink_LocalPort(pa));
    EXPECT_EQ(net_GetPlayerIPAddressAndPort(b, &address, &port), 4);

    EXPECT_EQ(net_SendToClient("back", 4, a), 0);
    EXPECT_EQ(net_State.sendCount, sendsBefore);
    EXPECT_EQ(net_SendToClient("back", 4, b), 1);
    wlink_Poll(pa);
    WlinkEvent kind;
    // The size goes in as the room in buf, 16, and comes out as the length of the event's data, 4
    // for "back".
    uint32_t sender = 0, player = 0, size = 16;
    uint8_t buf[16];
    ASSERT_TRUE(wlink_Next(pa, &kind, &sender, &player, buf, &size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), "back");
    EXPECT_EQ(sender, net_State.serverId);
}

TEST_F(TcpDriverTest, client_finds_only_the_games_sessions_and_joins_with_the_password)
{
    // Two hosts of the layer below on the loopback: one of another application.
    const uint8_t otherApp[16] = {9, 9, 9};
    Link ours = wlink_Open(0, kLo, gamePort);
    const uint16_t otherPort = freePort();
    Link other = wlink_Open(0, kLo, otherPort);
    WlinkHostParams p{};
    p.appId = net_AppId;
    p.name = "Ours";
    p.password = "pw";
    p.maxPlayers = 4;
    p.user[1] = 7;
    ASSERT_EQ(wlink_Host(ours.get(), p), WLINK_OK);
    const uint32_t hostId = wlink_CreateHostPlayer(ours.get(), "Host", nullptr, 0);
    // Only the application id and the name change. Password, player limit and user values stay the
    // same, so the id is what sets the two hosts apart for the search.
    p.appId = otherApp;
    p.name = "Theirs";
    ASSERT_EQ(wlink_Host(other.get(), p), WLINK_OK);
    // The host answers on its own thread, as another machine would.
    std::atomic<bool> stop{false};
    // From here until the thread is joined, both links are polled by it alone; the test must not
    // touch them meanwhile.
    std::thread hostThread([&] {
        while (!stop) {
            wlink_Poll(ours.get());
            wlink_Poll(other.get());
            plat_Sleep(1);
        }
    });
    // A failed ASSERT returns from the test early, and destroying a thread that is still joinable
    // would terminate the program. Declared after the links, this guard is destroyed before them,
    // so polling stops before they close. The joinable check covers the normal path, where the
    // test has joined the thread itself.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& t;
        ~Joiner()
        {
            stop = true;
            if (t.joinable())
                t.join();
        }
    } joiner{stop, hostThread};

    ASSERT_EQ(net_SetPorts(gamePort, gamePort), 0);
    wirebox_SetSearchAddress("127.0.0.1");
    const NetAddressRecord addr{"255.255.255.255"};
    ASSERT_EQ(net_OpenTCPIP(&addr), 0);
    net_ClearSessions();
    for (int i = 0; i < 200 && net_State.sessionCount == 0; ++i) {
        ASSERT_EQ(net_EnumSessions(), 0);
        plat_Sleep(1);
    }
    // The other application's host is never asked (another port) and, when it answers
    // a search sent to it directly, is not listed either.
    const uint8_t search[] = {0x4D, 0x42, 0x58, 0x31, 1, 1, 0, 0, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(net_SendPacket(search, sizeof search, kLo, otherPort), 0);
    // These rounds give the unwanted answer time to arrive and be read; without them the count of
    // 1 below would prove little.
    for (int i = 0; i < 20; ++i) {
        net_EnumSessions();
        plat_Sleep(1);
    }
    ASSERT_EQ(net_State.sessionCount, 1);
    NetSession* s = net_State.first;
    EXPECT_STREQ(s->name, "Ours");
    EXPECT_EQ(s->passwordRequired, 1u);
    EXPECT_EQ(s->maxPlayers, 4u);
    EXPECT_EQ(s->user[1], 7u);

    // The join does not wait: 1 means pending, and the loop repeats the call while the host thread
    // answers.
    int32_t r = 1;
    for (int i = 0; i < 500 && r == 1; ++i) {
        r = net_JoinSession(s, "wrong");
        plat_Sleep(1);
    }
    EXPECT_EQ(r, -2);
    r = 1;
    for (int i = 0; i < 500 && r == 1; ++i) {
        r = net_JoinSession(s, "pw");
        plat_Sleep(1);
    }
    ASSERT_EQ(r, 0);
    EXPECT_EQ(net_State.hostFlag, 0u);
    ASSERT_EQ(net_CreatePlayer("Rook", 0, "jd", 2), 0);
    // Once this returns 0, net_State.serverId holds the id that wlink_CreateHostPlayer returned on
    // the other side.
    ASSERT_EQ(net_GetServerId(), 0);
    EXPECT_EQ(net_State.serverId, hostId);
    EXPECT_EQ(net_SendToServer("up", 2), 0);

    // The host goes: the client hears it as the server leaving.
    stop = true;
    // The thread must have ended before the session is closed, since this thread uses the same
    // link from here on.
    hostThread.join();
    wlink_CloseSession(ours.get());
    // The departure is no game message, so the call returns null, but it runs the callback on the
    // way. The log then holds that single entry.
    EXPECT_EQ(net_GetMessage(), nullptr);
    EXPECT_EQ(g_calls.log, std::vector<std::string>{"server left"});
}

} // namespace
