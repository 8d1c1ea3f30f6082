// The lobby: the post-address query against a gateway on the loopback, and the reports
// and withdraws that reach a lobby listener through the TCP/IP transport.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/text/errlog.h"
#include "foundation/text/text.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/gateway/gate.h"
#include "net/gateway/tests/gate_peer.h"
#include "net/lobby.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "tools/datakit/strtab.h"
#include "world/objects/bms.h"

namespace {

using gatetest::GatewayPeer;
using gatetest::kLoopback;

// The whole error log as text, or an empty string when no log was written.
std::string errorLog()
{
    std::ifstream f("_errlog.txt");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the query with short waits and the error log switched on. The settings and the answer are
// globals, so TearDown puts them back for the other tests.
class PostAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A log left by an earlier test could satisfy the searches for an error line, so it goes
        // before logging is enabled.
        std::remove("_errlog.txt");
        errlog_Enable(1);
        slgate_ResendMs = 50;
        slgate_TimeoutMs = 3000;
    }
    void TearDown() override
    {
        errlog_Enable(0);
        gate_ServerAddress[0] = 0;
        gate_ServerPort = 0;
        slgate_ResendMs = 2000;
        slgate_TimeoutMs = 20000;
        slgate_Answer = LobbyAnswer{};
        // Checked after every test of this fixture, so failed and timed-out queries must release
        // their session just as a successful one does.
        EXPECT_EQ(gate_OpenCount(), 0) << "a gateway session was left open";
    }
    // Directs the query at the peer's port on the loopback. A test that skips this runs with the
    // empty address and port 0.
    void point(const GatewayPeer& peer)
    {
        std::snprintf(gate_ServerAddress, sizeof gate_ServerAddress, "127.0.0.1");
        gate_ServerPort = peer.port;
    }
};

TEST_F(PostAddress, reads_the_lobby_address_port_and_both_headers)
{
    // One header is quoted and holds a blank, the other is bare. The quotes must not reach the
    // stored value, while the square brackets belong to it.
    GatewayPeer peer(
        "VAR POSTIPADDRESS 10.0.0.7\r\nVAR POSTIPPORT 27900\r\nVAR CUS \"[cus hdr]\"\r\nVAR PVT [pvt]\r\n");
    point(peer);
    EXPECT_EQ(slgate_PostAddress(), 0);
    EXPECT_EQ(slgate_Answer.postAddress, pnet_Address(10, 0, 0, 7));
    EXPECT_EQ(slgate_Answer.postPort, 27900u);
    EXPECT_STREQ(slgate_Answer.cus, "[cus hdr]");
    EXPECT_STREQ(slgate_Answer.pvt, "[pvt]");
    std::lock_guard<std::mutex> lock(peer.m);
    ASSERT_FALSE(peer.payloads.empty());
    // The request is the text "tmrd:cus2" with its terminating zero. The expected bytes come from
    // the test helpers' own scrambler, using the key the query left in gate_Scrambler.
    const std::vector<uint8_t> want = {'t', 'm', 'r', 'd', ':', 'c', 'u', 's', '2', 0};
    EXPECT_EQ(peer.payloads[0], gatetest::reference().scramble(want, gate_Scrambler.key));
}

TEST_F(PostAddress, a_missing_variable_fails_and_keeps_what_was_read_before_it)
{
    // The lines end in a bare LF here, unlike the CRLF reply above, and PVT is absent. The fields
    // read earlier stay filled despite the -1, so only the return value tells a complete answer
    // from a partial one.
    GatewayPeer peer("VAR POSTIPADDRESS 10.0.0.7\nVAR POSTIPPORT 27900\nVAR CUS c\n");
    point(peer);
    EXPECT_EQ(slgate_PostAddress(), -1);
    EXPECT_EQ(slgate_Answer.postPort, 27900u);
    EXPECT_STREQ(slgate_Answer.cus, "c");
    EXPECT_STREQ(slgate_Answer.pvt, "");
}

TEST_F(PostAddress, a_silent_gateway_times_out_and_its_session_is_released)
{
    GatewayPeer peer("");
    point(peer);
    // Short enough to keep the test quick, yet four times the 50 ms resend interval, so the query
    // can resend before it gives up.
    slgate_TimeoutMs = 200;
    EXPECT_EQ(slgate_PostAddress(), -1);
    EXPECT_EQ(gate_OpenCount(), 0);
    EXPECT_NE(errorLog().find("slgate: timeout!"), std::string::npos);
}

TEST_F(PostAddress, an_unset_gateway_fails_at_once)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(slgate_PostAddress(), -1);
    // The fixture's timeout is 3000 ms, so finishing within 2 seconds shows that the query did not
    // wait for a reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(errorLog().find("slgate: bad param, or can't allocate memory, or can't create socket"),
              std::string::npos);
}

// ---- the report, heard by a listener on the loopback

class LobbyReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pnet_Startup(), 0);
        // The clock is held so that the age in the report is exact. The value must exceed the
        // uptime subtracted below, 93784 s or 93,784,000 ms, or the unsigned start time would
        // wrap.
        plat_HoldTickCount(200000000);
        // The report's words, stored under STRKEST01 to STRKEST16. The game type is not a direct
        // index into them: type 1 reports "tdm" (STRKEST03) and type 2 "coop" (STRKEST01). Camo 1
        // gives "reg1" (STRKEST08).
        const char* words[16] = {"coop", "dm",   "tdm", "koth", "tkoth", "ctf", "reg0",  "reg1",
                                 "reg2", "none", "yes", "no",   "sd",    "ad",  "fball", "fmat"};
        std::vector<DkStrGroup> groups(1);
        groups[0].name = "Skyloom";
        for (int i = 0; i < 16; ++i) {
            char key[12];
            std::snprintf(key, sizeof key, "STRKEST%02i", i + 1);
            groups[0].keys.emplace_back(key, words[i]);
        }
        const std::vector<uint8_t> table = dkstr_Build(groups);
        {
            // The inner scope closes the file, so its contents are written out before
            // text_LoadTable reads it.
            std::ofstream f("lobbytext.bin", std::ios::binary);
            f.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
        }
        game_TextTable = text_LoadTable("lobbytext.bin", TEXT_ID_STARTUP);
        ASSERT_NE(game_TextTable, nullptr);

        listener = pnet_OpenUdp(kLoopback, 0);
        ASSERT_NE(listener, PNET_NO_SOCKET);
        // Bound to port 0, the probe is given a free port by the system. It is closed again so
        // that the transport can take that number.
        const PlatSocket probe = pnet_OpenUdp(kLoopback, 0);
        const uint16_t gamePort = pnet_LocalPort(probe);
        pnet_Close(probe);
        net_SelectDriver(1);
        ASSERT_EQ(net_Init(), 0);
        ASSERT_EQ(net_SetPorts(gamePort, gamePort), 0);
        const NetAddressRecord addr{"255.255.255.255"};
        ASSERT_EQ(net_OpenTCPIP(&addr), 0);

        // The answer is filled in by hand, so reports go to the listener without a gateway query
        // first.
        slgate_Answer = LobbyAnswer{};
        slgate_Answer.postAddress = kLoopback;
        slgate_Answer.postPort = pnet_LocalPort(listener);
        std::snprintf(slgate_Answer.cus, sizeof slgate_Answer.cus, "CUSHDR");
        std::snprintf(slgate_Answer.pvt, sizeof slgate_Answer.pvt, "PVTHDR");
        // Reports go out with connection type 1; the test that sets 2 expects silence.
        net_ConnectionType = 1;
        server_LobbyReportOff = 0;

        GameStartSettings& g = game_StartSettings;
        g = GameStartSettings{};
        g.gameType = 1;
        std::snprintf(g.gameName, sizeof g.gameName, "Sand bar=1?");
        std::snprintf(g.country, sizeof g.country, "de");
        g.ping = 1;
        g.sendPlayerList = 1;
        g.dedicated = 1;
        // Reported as 16 places, because the dedicated host that does not play takes one of the
        // 17.
        g.playerLimit = 17;
        server_HostPlays = 0;
        for (ClientSlot& s : server_Slots)
            s.inUse = 0;
        server_Slots[0].inUse = 1; // the dedicated host's own slot, not counted
        server_Slots[3].inUse = 1;
        std::snprintf(server_Slots[3].name, sizeof server_Slots[3].name, "Ann Lee");
        server_Slots[5].inUse = 1;
        std::snprintf(server_Slots[5].name, sizeof server_Slots[5].name, "Bo@b");
        std::snprintf(bms_Header.name, sizeof bms_Header.name, "Dust Bowl");
        bms_Header.camo = 1;
        game_RemainingTime = 7500; // 7500 frames of 16 ms: 2 minutes
        server_AppId = 4321;
        server_Key = 654321;
        // Up 1 day, 2 hours, 3 minutes and 4 seconds.
        server_StartTime = plat_GetTickCount() - (86400u + 7200u + 180u + 4u) * 1000u;
    }
    // The transport and the listener are closed before pnet_Cleanup ends the socket layer. The
    // text table is freed here, and its global pointer cleared so that nothing keeps the old
    // address.
    void TearDown() override
    {
        net_CloseConnection();
        net_Shutdown();
        pnet_Close(listener);
        mem_FreeMem(game_TextTable);
        game_TextTable = nullptr;
        for (ClientSlot& s : server_Slots)
            s.inUse = 0;
        bms_Header = BmsHeader{};
        game_StartSettings = GameStartSettings{};
        game_RemainingTime = 0;
        net_ConnectionType = 0;
        server_LobbyReportOff = 0;
        server_HostPlays = 0;
        slgate_Answer = LobbyAnswer{};
        plat_ReleaseTickCount();
        pnet_Cleanup();
    }
    // Every datagram that reaches the listener within a short wait.
    std::vector<std::string> heard()
    {
        std::vector<std::string> got;
        char buf[4096];
        // Each datagram restarts the 200 ms wait, and the loop ends at the first quiet spell. A
        // call therefore drains the listener, and a later call returns only what was sent since.
        while (pnet_Wait(listener, 0, 200) == 1) {
            uint32_t from = 0;
            uint16_t port = 0;
            const int32_t n = pnet_RecvFrom(listener, buf, sizeof buf, &from, &port);
            if (n >= 0)
                got.emplace_back(buf, static_cast<size_t>(n));
        }
        return got;
    }
    PlatSocket listener = PNET_NO_SOCKET;
};

TEST_F(LobbyReport, reaches_the_lobby_with_every_item_in_order_and_sanitised_values)
{
    server_ReportToLobby(0);
    const std::vector<std::string> got = heard();
    ASSERT_EQ(got.size(), 1u);
    // The whole text is compared, so item order and spacing count too. "Sand bar=1?" becomes
    // "Sand+bar+1+" and "Bo@b" becomes "Bo+b". Two players are reported, from slots 3 and 5.
    EXPECT_EQ(got[0],
              "CUSHDR ServerName = Sand+bar+1+ GameType = tdm MissionName = Dust+Bowl Region = reg1"
              " Players = 2 MaxPlayers = 16 Dedicated = yes TimeLeft = 2 Password = no Country = de"
              " Port = -1 AllowPing = y Age = 1+02:03:04 AppID = 4321 GameServerBaffleKey = 654321"
              " p=Ann+Lee p=Bo+b");
}

TEST_F(LobbyReport, a_password_game_sends_the_private_header_and_never_the_password)
{
    GameStartSettings& g = game_StartSettings;
    std::snprintf(g.gamePassword, sizeof g.gamePassword, "hunter2");
    // For game type 2 the mission name comes from gameName2 instead of the map header's "Dust
    // Bowl".
    g.gameType = 2;
    std::snprintf(g.gameName2, sizeof g.gameName2, "Our coop");
    g.sendPlayerList = 0;
    g.ping = 0;
    game_RemainingTime = -1;
    // A camo value with no region word is reported as "?".
    bms_Header.camo = 5;
    server_ReportToLobby(0);
    const std::vector<std::string> got = heard();
    ASSERT_EQ(got.size(), 1u);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(got[0].rfind("PVTHDR ServerName", 0), 0u) << got[0];
    EXPECT_NE(got[0].find(" GameType = coop MissionName = Our+coop Region = ?"), std::string::npos) << got[0];
    EXPECT_NE(got[0].find(" TimeLeft = none Password = yes "), std::string::npos) << got[0];
    EXPECT_NE(got[0].find(" AllowPing = n "), std::string::npos) << got[0];
    EXPECT_EQ(got[0].find("hunter2"), std::string::npos);
    EXPECT_EQ(got[0].find(" p="), std::string::npos);
}

TEST_F(LobbyReport, switching_reporting_off_withdraws_four_times_and_on_again_sends_nothing)
{
    EXPECT_EQ(server_ToggleLobbyReport(), 1);
    // The withdraws are four identical datagrams. Reading them here also empties the listener for
    // the checks that follow.
    EXPECT_EQ(heard(), std::vector<std::string>(4, "CUSHDR Port = -1 DELETE"));
    server_ReportToLobby(0); // off: nothing
    server_ReportToLobby(1);
    // Switching on again only clears the flag; the lobby hears of the game at the next report.
    EXPECT_EQ(server_ToggleLobbyReport(), 0);
    EXPECT_TRUE(heard().empty());
    server_ReportToLobby(0);
    EXPECT_EQ(heard().size(), 1u);
}

TEST_F(LobbyReport, nothing_goes_out_outside_the_online_service)
{
    net_ConnectionType = 2;
    server_ReportToLobby(0);
    server_ReportToLobby(1);
    EXPECT_TRUE(heard().empty());
}

TEST_F(LobbyReport, with_no_one_in_the_list_the_player_list_is_an_empty_item)
{
    // The host's slot 0 stays in use, yet the count must be 0. The " p=" item is still sent, with
    // nothing after it.
    server_Slots[3].inUse = 0;
    server_Slots[5].inUse = 0;
    server_ReportToLobby(0);
    const std::vector<std::string> got = heard();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find(" Players = 0 "), std::string::npos) << got[0];
    EXPECT_EQ(got[0].substr(got[0].size() - 3), " p=");
}

// ---- values and the AppID text

struct ValueCase {
    const char* in;
    const char* out;
};
class LobbyValue : public ::testing::TestWithParam<ValueCase> {};
TEST_P(LobbyValue, replaces_blanks_and_report_marks_with_plus)
{
    // Sixteen bytes hold 15 characters and the terminator, so the long name in the cases is cut to
    // "a+very+long+nam".
    char out[16];
    server_LobbyValue(out, sizeof out, GetParam().in);
    EXPECT_STREQ(out, GetParam().out);
}
// Empty and null input both give "---", so a report item built from such a value still has text.
INSTANTIATE_TEST_SUITE_P(Cases, LobbyValue,
                         ::testing::Values(ValueCase{"", "---"}, ValueCase{nullptr, "---"},
                                           ValueCase{"a b=c?d@e", "a+b+c+d+e"}, ValueCase{"plain", "plain"},
                                           ValueCase{"a very long name indeed", "a+very+long+nam"}));

// One set of start settings and the AppID text expected from them.
struct AppIdCase {
    int32_t limit, dedicated, hostPlays, gameType;
    const char* password;
    const char* text;
};
class AppId : public ::testing::TestWithParam<AppIdCase> {
protected:
    void TearDown() override
    {
        game_StartSettings = GameStartSettings{};
        server_HostPlays = 0;
    }
};
TEST_P(AppId, is_built_from_password_places_host_and_game_type)
{
    const AppIdCase c = GetParam();
    GameStartSettings& g = game_StartSettings;
    g.playerLimit = c.limit;
    g.dedicated = c.dedicated;
    g.gameType = c.gameType;
    std::snprintf(g.gamePassword, sizeof g.gamePassword, "%s", c.password);
    server_HostPlays = c.hostPlays;
    char text[32];
    server_AppIdText(text, sizeof text);
    EXPECT_STREQ(text, c.text);
}
// The text is "T4", then Q, or P with a password, the places padded to three with underscores, S
// for the dedicated cases or P for the others, the game type's code and "SW01". Limit 17 on a
// dedicated host gives "_16". No places left (1 - 1 = 0) or a number too wide for the field (1000)
// gives "___". Type 12 has no code, so that part is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppId,
    ::testing::Values(AppIdCase{8, 0, 1, 0, "", "T4Q__8P_DMSW01"}, AppIdCase{17, 1, 0, 7, "pw", "T4P_16SCTFSW01"},
                      AppIdCase{1, 1, 0, 2, "", "T4Q___SCOPSW01"}, AppIdCase{150, 0, 1, 9, "", "T4Q150P_FMSW01"},
                      AppIdCase{1000, 0, 1, 3, "", "T4Q___PTKHSW01"}, AppIdCase{4, 0, 1, 12, "", "T4Q__4PSW01"}));

} // namespace
