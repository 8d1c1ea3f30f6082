// The multiplayer menus' handlers and the pre-game machine, called as the menu library
// calls them (refresh with 0, press with the row's argument).
#include "ui/frontend/mpmenu.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/memory/mem.h"
#include "foundation/platform/winmain.h"
#include "foundation/text/config.h"
#include "mission/session/game.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/wirebox.h"
#include "platform/wirelink.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/menulist.h"
#include "ui/frontend/pregame.h"
#include "ui/menulib/mnu.h"

namespace {

// Google Test runs this once before the first test, so the heap is ready for every fixture here.
class Heaps : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(mem_InitAux2(), 0); }
};
// The call has to run before main starts the tests, which the initialiser of a namespace-scope
// constant achieves. Google Test owns the object from then on and deletes it, so nothing here may.
const auto* const kHeaps = ::testing::AddGlobalTestEnvironment(new Heaps);

// Builds a zeroed button with the two text parameters of a menu row. The handlers take their step
// or row number from param1 as text, so "-5" in a case below is a step of minus five.
MnuButton button(const char* p1, const char* p2 = "")
{
    MnuButton b{};
    std::snprintf(b.param1, sizeof b.param1, "%s", p1);
    std::snprintf(b.param2, sizeof b.param2, "%s", p2);
    return b;
}

// The handlers work on global settings, lists and session state, so each test begins from defaults
// and leaves defaults behind.
class MpMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_SetDefaults();
        menus_ClearList();
        pregame_State = PreGameState{};
        game_StartSettings = GameStartSettings{};
        // Kept before a test body can change it, and put back first in TearDown.
        lanOnly = sys_LanOnly;
    }
    void TearDown() override
    {
        sys_LanOnly = lanOnly;
        MnuButton find = button("");
        // A press on the search button toggles the search, so it is pressed only while one is
        // running; otherwise this cleanup would start a new one.
        if (mp_SearchActive())
            searchgames(&find, 1);
        net_ClearSessions();
        menus_ClearList();
        config_SetDefaults();
        game_StartSettings = GameStartSettings{};
        net_ApplySession(); // a hosted session's words do not outlive the test
    }
    int32_t lanOnly = 0;
};

TEST_F(MpMenus, connection_type_stays_lan_in_the_lan_build_and_alternates_in_the_full_build)
{
    MnuButton b = button("", "1");
    sys_LanOnly = 1;
    // Starts away from the LAN's value 2, so the check below proves that initmp changed it.
    config_Block.mp_service = 1;
    initmp(nullptr);
    EXPECT_EQ(config_Block.mp_service, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(connecttype(&b, 1), 2);
    // The LAN half left the service at 2, so three presses of the full build give 1, 2, 1.
    sys_LanOnly = 0;
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; ++i)
        seen.push_back(connecttype(&b, 1));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 1}));
}

// One press of a stepping button: the field is set to from, the handler is called with arg and the
// step text, and the field must then be to. The pointer to member lets one test body serve every
// setting.
struct StepCase {
    const char* what;
    int32_t (*handler)(MnuButton*, int32_t);
    // For hostgame_option this picks the setting: 2 is the time limit, 3 the score and 8 the team
    // lives. It must not be 0, which would be a refresh.
    int32_t arg;
    int32_t ConfigBlock::*field;
    const char* step;
    int32_t from, to;
};
class HostSteps : public MpMenus, public ::testing::WithParamInterface<StepCase> {};

TEST_P(HostSteps, a_step_past_either_end_wraps_or_stops)
{
    const StepCase& c = GetParam();
    config_Block.*c.field = c.from;
    MnuButton b = button(c.step);
    c.handler(&b, c.arg);
    EXPECT_EQ(config_Block.*c.field, c.to) << c.what;
}

// The ends differ by setting. Players go 16 + 1 = 17, past the end, to 1; time goes 100 + 10 = 110
// to 0; score goes 500 + 5 = 505 to 1, as 0 is not in its range. Lives do not wrap: 3 - 5 = -2
// stops at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostSteps,
    ::testing::Values(StepCase{"players up from 16", hostgame_inc_players, 1, &ConfigBlock::maxplayers, "1", 16, 1},
                      StepCase{"players down from 1", hostgame_inc_players, 1, &ConfigBlock::maxplayers, "-1", 1, 16},
                      StepCase{"time up from 100", hostgame_option, 2, &ConfigBlock::time_limit, "10", 100, 0},
                      StepCase{"time down from 0", hostgame_option, 2, &ConfigBlock::time_limit, "-10", 0, 100},
                      StepCase{"score up from 500", hostgame_option, 3, &ConfigBlock::max_kills, "5", 500, 1},
                      StepCase{"score down from 1", hostgame_option, 3, &ConfigBlock::max_kills, "-5", 1, 500},
                      StepCase{"lives stay at least 1", hostgame_option, 8, &ConfigBlock::max_team_lives, "-5", 3, 1},
                      StepCase{"difficulty up from 1", hostgame_diff, 1, &ConfigBlock::mp_difficulty, "1", 1, -1},
                      StepCase{"difficulty down from -1", hostgame_diff, 1, &ConfigBlock::mp_difficulty, "-1", -1, 1},
                      StepCase{"replay wraps to 0", set_replay, 1, &ConfigBlock::replay, "1", 2, 0},
                      StepCase{"delay steps by a decimal", set_delay, 1, &ConfigBlock::startdelay, "2.9", 3, 1}));

TEST_F(MpMenus, time_limit_zero_shows_the_infinite_text)
{
    // The first press takes 100 past its end to 0, which is shown as a word; the second goes from
    // 0 to 10 and shows the number again.
    config_Block.time_limit = 100;
    MnuButton b = button("10");
    hostgame_option(&b, 2);
    // No front-end string table here: the key shows between question marks.
    EXPECT_STREQ(menus_Texts.timeLimit, "??INFINITE??");
    hostgame_option(&b, 2);
    EXPECT_STREQ(menus_Texts.timeLimit, "10");
}

TEST_F(MpMenus, cooperative_refresh_lowers_the_player_limit_to_four)
{
    config_Block.mp_gametype = 2;
    config_Block.maxplayers = 12;
    MnuButton b = button("1");
    // The argument 0 is a refresh, so the step "1" is not added: 12 becomes 4, not 13, and the
    // shown text follows the lowered value.
    hostgame_inc_players(&b, 0);
    EXPECT_EQ(config_Block.maxplayers, 4);
    EXPECT_STREQ(menus_Texts.playerLimit, "4");
}

// One on/off row of the host screen. With a bit, the press must set it in mpattrib; with 0, it
// must clear the cannon permission.
struct ToggleCase {
    int32_t arg;
    uint32_t bit;         // mpattrib bit, 0 for a weapon permission
    // Some rows show the opposite of their bit: row 4 sets 0x200 and is then unchecked, while row
    // 6 sets 0x4 and is then checked.
    int32_t shownWithBit; // checked while the bit is set
};
class HostToggles : public MpMenus, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(HostToggles, a_press_toggles_the_option_and_the_check_follows)
{
    const ToggleCase& c = GetParam();
    // From an empty mask, comparing the whole word with the case's bit also proves that no other
    // bit was touched.
    config_Block.mpattrib = 0;
    config_Block.allow_cannon = 1;
    const std::string row = std::to_string(c.arg);
    MnuButton b = button(row.c_str());
    // The refresh returns the check as it stands and the press returns the new one, so the two
    // have to differ.
    const int32_t before = hostgame_option(&b, 0);
    const int32_t after = hostgame_option(&b, c.arg);
    EXPECT_NE(before, after);
    if (c.bit) {
        EXPECT_EQ(config_Block.mpattrib, c.bit);
        EXPECT_EQ(after, c.shownWithBit);
    } else {
        // The permission starts at 1 and its box shows it directly, so a press leaves both at 0.
        EXPECT_EQ(config_Block.allow_cannon, 0);
        EXPECT_EQ(after, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostToggles,
                         ::testing::Values(ToggleCase{4, 0x200, 0}, ToggleCase{5, 0x400, 0}, ToggleCase{6, 0x4, 1},
                                           ToggleCase{7, 0x8, 0}, ToggleCase{16, 0x2000, 1}, ToggleCase{9, 0, 0}));

TEST_F(MpMenus, host_list_shows_three_missions_and_its_last_two_rows_are_disabled)
{
    EXPECT_EQ(menus_BuildHostMissionList(), 3);
    EXPECT_STREQ(menus_List.entries[0].file, "TDMM_01a.bms");
    EXPECT_STREQ(menus_List.entries[2].file, "TDMM_01c.bms");
    // Five rows are refreshed against three missions, so rows 3 and 4 have no entry and must be
    // disabled.
    for (int row = 0; row < 5; ++row) {
        const std::string n = std::to_string(row);
        MnuButton b = button(n.c_str(), "tHostBrief");
        hostgame_SelMisson(&b, 0);
        EXPECT_EQ(b.state, row < 3 ? MNU_STATE_NORMAL : MNU_STATE_DISABLED) << row;
    }
    MnuButton start = button("PreGame");
    starthosting(&start, 0);
    EXPECT_EQ(start.state, MNU_STATE_DISABLED); // nothing selected
}

// The dedicated box reaches the session as both of its words: the host plays no one, and
// the server and the session's player limit see a dedicated server; ending the session
// clears it for the next game.
class HostDedicated : public MpMenus, public ::testing::WithParamInterface<int32_t> {};

TEST_P(HostDedicated, starting_to_host_hands_the_dedicated_box_to_the_session)
{
    // The list has to be built and an entry selected before the press, since the start button is
    // disabled while nothing is selected.
    ASSERT_EQ(menus_BuildHostMissionList(), 3);
    menus_List.selected = 0;
    config_Block.dedicated = GetParam();
    MnuButton start = button("PreGame");
    starthosting(&start, 1);
    EXPECT_EQ(game_StartSettings.host, 1);
    // hostPlays is the reverse of the box: dedicated 1 gives hostPlays 0.
    EXPECT_EQ(game_StartSettings.hostPlays, GetParam() ? 0 : 1);
    EXPECT_EQ(game_StartSettings.dedicated, GetParam());
    mp_EndSession();
    EXPECT_EQ(game_StartSettings.dedicated, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostDedicated, ::testing::Values(0, 1));

TEST_F(MpMenus, join_list_keeps_the_first_128_sessions_and_drops_a_selection_past_its_end)
{
    ASSERT_EQ(pnet_Startup(), 0);
    // Keeps the search on the loopback address. It is process-wide, so the end of the test sets it
    // back to null.
    wirebox_SetSearchAddress("127.0.0.1");
    config_Block.mp_service = 2;
    // Binding to port 0 lets the system choose a free port; the probe is closed again so that the
    // game can use the number. The port must be in the configuration before the search starts.
    const PlatSocket probe = pnet_OpenUdp(pnet_Address(127, 0, 0, 1), 0);
    config_Block.mp_gameport = pnet_LocalPort(probe);
    pnet_Close(probe);
    MnuButton find = button("");
    searchgames(&find, 1);
    ASSERT_EQ(mp_SearchActive(), 1);
    for (int i = 0; i < 200; ++i) {
        // The low and high bytes of i keep all 200 ids distinct, so none of the games can be taken
        // for a repeat of another.
        const uint8_t id[16] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 1};
        const std::string name = "game" + std::to_string(i);
        ASSERT_NE(net_AddSession(name.c_str(), id, net_AppId, 0, 1, 8, 1, 0, 0, 0), nullptr);
    }
    // Index 150 is valid among the 200 sessions but past the list's 128 entries, so the pump must
    // reset the selection to -1 rather than leave it pointing outside the list.
    menus_List.selected = 150;
    pumpmpgamesearch();
    EXPECT_EQ(menus_List.count, 128);
    EXPECT_STREQ(menus_List.entries[127].display, "game127");
    EXPECT_EQ(menus_List.entries[5].sessionGameType, 1u);
    EXPECT_EQ(menus_List.selected, -1);
    MnuButton join = button("bMPFind", "PreGame");
    // With the selection gone, a refresh of the join button has to disable it.
    mp_JoinSelected(&join, 0);
    EXPECT_EQ(join.state, MNU_STATE_DISABLED);
    // The second press stops the search, before the network under it is shut down.
    searchgames(&find, 1);
    EXPECT_EQ(mp_SearchActive(), 0);
    net_Shutdown();
    wirebox_SetSearchAddress(nullptr);
    pnet_Cleanup();
}

TEST_F(MpMenus, joining_a_passworded_game_without_a_password_asks_for_it_first)
{
    const uint8_t id[16] = {42};
    // The last value, 8, is the flag bit that marks a session as passworded; the sessions of the
    // list test pass 0 there.
    ASSERT_NE(net_AddSession("locked", id, net_AppId, 1, 1, 8, 1, 0, 0, 8), nullptr);
    config_Block.game_password[0] = 0;
    mp_SelectSession(0);
    // The call answers 0 although it could not join. The outcome is in pregame_State: error kind 1
    // here, where a password is missing, and 2 where there is no session to join.
    EXPECT_EQ(mp_JoinSession(), 0);
    EXPECT_EQ(pregame_State.errorKind, 1);
    EXPECT_EQ(pregame_State.needGamePassword, 1);
    EXPECT_STREQ(menus_Texts.gameStatus, "??CVNEEDPW??");
    // Nothing was opened to ask.
    EXPECT_EQ(net_State.initialised, 0u);
}

// The state's update answers 0 while it works: a non-zero answer leaves the state, and with
// nothing pending the program would end.
TEST_F(MpMenus, the_pre_game_state_stays_while_it_joins_until_the_error_shows)
{
    game_StartSettings.multiplayer = 1;
    game_StartSettings.host = 0;
    game_StartSettings.connectionType = 2;
    // The session list is empty, so even index 0 names no session and the join must fail.
    mp_SelectSession(0);
    // The first update only moves the machine to phase 2; the join is tried, and fails, in the
    // second.
    EXPECT_EQ(PreMenu_Update(), 0);
    EXPECT_EQ(pregame_State.phase, 2);
    EXPECT_EQ(PreMenu_Update(), 0); // no session to join: the error text stands
    EXPECT_EQ(pregame_State.errorKind, 2);
    EXPECT_STREQ(menus_Texts.gameStatus, "??CVUNABLETOCREATE??");
}

TEST_F(MpMenus, join_without_a_session_shows_an_error)
{
    mp_SelectSession(3);
    EXPECT_EQ(mp_JoinSession(), 0);
    EXPECT_EQ(pregame_State.errorKind, 2);
    EXPECT_STREQ(menus_Texts.gameStatus, "??CVUNABLETOCREATE??");
}

// One hosted game: the configured name and dedicated box, then the name and player limit that a
// searching client must see.
struct HostCase {
    const char* gameName;
    int32_t dedicated;
    const char* announced;
    uint32_t maxPlayers;
};
class HostAnnounce : public MpMenus, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostAnnounce, the_hosted_session_carries_its_name_and_player_limit)
{
    const HostCase& c = GetParam();
    ASSERT_EQ(pnet_Startup(), 0);
    wirebox_SetSearchAddress("127.0.0.1");
    const PlatSocket probe = pnet_OpenUdp(pnet_Address(127, 0, 0, 1), 0);
    const uint16_t port = pnet_LocalPort(probe);
    pnet_Close(probe);
    config_Block.mp_gameport = port;
    // The configured limit is 6 in both cases. The playing host announces 6 and the dedicated one
    // 7, one place more.
    config_Block.maxplayers = 6;
    config_Block.dedicated = c.dedicated;
    std::snprintf(config_Block.game_name, sizeof config_Block.game_name, "%s", c.gameName);
    config_Block.game_password[0] = 0;
    game_StartSettings.multiplayer = 1;
    game_StartSettings.host = 1;
    game_StartSettings.connectionType = 2;
    ASSERT_EQ(mp_HostSession(), 0);
    EXPECT_EQ(game_StartSettings.sendInterval, 6);
    if (c.dedicated) {
        // A dedicated host still owns a player in the session, under the fixed name "Host".
        const char* name = net_GetPlayerName(net_State.ownId);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "Host");
    }

    auto peer = wlink_Open(0, pnet_Address(127, 0, 0, 1), port);
    std::vector<WlinkSessionInfo> found;
    // The lambda captures nothing, so it can be passed as a plain callback; the vector reaches it
    // through ctx.
    auto add = [](const WlinkSessionInfo& s, void* ctx) {
        static_cast<std::vector<WlinkSessionInfo>*>(ctx)->push_back(s);
    };
    // Client and host share this thread, so each round asks once and then runs the host's network
    // cycle, which lets the host answer. Twenty rounds without an answer end the loop, and the
    // size check below fails.
    for (int i = 0; i < 20 && found.empty(); ++i) {
        wlink_Enumerate(peer.get(), net_AppId, add, &found);
        net_GameCycleNotify();
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].name, c.announced);
    EXPECT_EQ(found[0].maxPlayers, c.maxPlayers);
    EXPECT_EQ(found[0].user[3], 256u); // a LAN session without passwords
    // The client's link goes first, then the session, the connection and the network, and the
    // sockets last, so nothing is closed after what it depends on.
    peer.reset();
    net_CloseSession();
    net_CloseConnection();
    net_Shutdown();
    wirebox_SetSearchAddress(nullptr);
    pnet_Cleanup();
}

// An empty name is announced as "Untitled", a given one unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, HostAnnounce,
                         ::testing::Values(HostCase{"", 0, "Untitled", 6}, HostCase{"Dunes", 1, "Dunes", 7}));

} // namespace
