// The crosshair cycle, the command-map toggle and the triggered texts.
#include "mission/session/game_util.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/standin.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "ui/cmap/cmap.h"
#include "net/netgame.h"
#include "net/server.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/strtab.h"
#include "ui/input/msg.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The switch and the colour index together are the state of the cycle. The index moves on even
// while the switch is off (3 becomes 4), so each case gives both values before and after one step.
struct CycleCase {
    // Becomes the case's name in the test list, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* what;
    int32_t crosshairs, colour; // before
    int32_t wantCrosshairs, wantColour;
};

class CrosshairCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(CrosshairCycle, steps_colours_then_off_then_on_at_colour_0)
{
    const CycleCase& c = GetParam();
    game_StartSettings = GameStartSettings{};
    game_StartSettings.crosshairs = c.crosshairs;
    game_StartSettings.crosshairsColor = c.colour;
    game_CycleCrosshair();
    EXPECT_EQ(game_StartSettings.crosshairs, c.wantCrosshairs);
    EXPECT_EQ(game_StartSettings.crosshairsColor, c.wantColour);
}

// Colours 0 to 8 are the visible ones. A step from 8 switches off and stores 9, and that 9 is what
// lets the next step switch on again at 0. Switched off at 3, a step gives 4 and the crosshair
// stays off.
INSTANTIATE_TEST_SUITE_P(Steps, CrosshairCycle,
                         ::testing::Values(CycleCase{"colour_0_to_1", 1, 0, 1, 1},
                                           CycleCase{"colour_7_to_8", 1, 7, 1, 8},
                                           CycleCase{"past_8_goes_off_and_keeps_the_index", 1, 8, 0, 9},
                                           CycleCase{"off_above_8_comes_on_at_0", 0, 9, 1, 0},
                                           CycleCase{"off_within_the_colours_stays_off", 0, 3, 0, 4}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST(CrosshairCycle, whole_sequence_is_nine_colours_then_off)
{
    game_StartSettings = GameStartSettings{};
    game_StartSettings.crosshairs = 1;
    std::string seen;
    // The state is recorded before each step, so eleven passes show the starting colour and the
    // results of ten steps: colours 1 to 8, off, and colour 0 again.
    for (int i = 0; i < 11; ++i) {
        // One digit is enough: index 9 comes up only with the switch off, where '-' is written
        // instead.
        seen += game_StartSettings.crosshairs ? char('0' + game_StartSettings.crosshairsColor) : '-';
        game_CycleCrosshair();
    }
    EXPECT_EQ(seen, "012345678-0");
}

// The map's tab after the toggle (-1: closed).
struct Toggled {
    int32_t tab = -1;
};
// Reads the tab only while the map is open, so a value still held in cmap_State cannot pass for an
// open map.
Toggled toggled()
{
    Toggled t;
    if (game_StartSettings.commandMapOpen)
        t.tab = cmap_State.tab;
    return t;
}

struct MapCase {
    const char* what;
    uint32_t playerFlags;
    int32_t multiplayer, startDelay;
    int32_t wantTab;
};

class CommandMap : public ::testing::TestWithParam<MapCase> {
protected:
    // obj_Player was set to a record local to the test body, which is gone by now. Clearing it,
    // with the two network values, keeps a later test from reading a dead record or a leftover
    // delay.
    void TearDown() override
    {
        obj_Player = nullptr;
        net_MultiplayerGame = 0;
        server_StartDelay = 0;
    }
};

TEST_P(CommandMap, opens_at_tab_4_while_restricted_and_closes_on_the_next_toggle)
{
    const MapCase& c = GetParam();
    game_StartSettings = GameStartSettings{};
    dcb player{};
    player.flags = c.playerFlags;
    obj_Player = &player;
    net_MultiplayerGame = c.multiplayer;
    net_OwnsSimulation = 1;
    server_StartDelay = c.startDelay;
    cmap_Init();
    game_ToggleCommandMap();
    EXPECT_EQ(game_StartSettings.commandMapOpen, 1);
    Toggled open = toggled();
    EXPECT_EQ(open.tab, c.wantTab);
    standin_Clear();
    game_ToggleCommandMap();
    EXPECT_EQ(game_StartSettings.commandMapOpen, 0);
    Toggled closed = toggled();
    EXPECT_EQ(closed.tab, -1);
}

// Tab 4 is wanted for player flag 0x1000000, or for a start delay other than 0 in a multiplayer
// game. 0xFEFFFFFF sets every flag but that one and must still give tab 0, as must a delay of 62
// outside multiplayer.
INSTANTIATE_TEST_SUITE_P(Modes, CommandMap,
                         ::testing::Values(MapCase{"normal", 0, 0, 0, 0},
                                           MapCase{"player_flag_0x1000000", 0x1000000, 0, 0, 4},
                                           MapCase{"other_player_flags", 0xFEFFFFFF, 0, 0, 0},
                                           MapCase{"multiplayer_start_delay", 0, 1, 62, 4},
                                           MapCase{"multiplayer_after_the_delay", 0, 1, 0, 0},
                                           MapCase{"delay_counts_only_in_multiplayer", 0, 0, 62, 0}),
                         [](const auto& i) { return std::string(i.param.what); });

// A plain TEST does not use the CommandMap fixture, so no TearDown runs here; the test clears the
// player pointer itself.
TEST(CommandMap, without_a_player_object_opens_normally)
{
    obj_Player = nullptr;
    game_StartSettings = GameStartSettings{};
    cmap_Init();
    game_ToggleCommandMap();
    EXPECT_EQ(toggled().tab, 0);
    // Closes the map again, so that the shared settings are not left with it open.
    game_ToggleCommandMap();
}

class TriggeredText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        // ID007 has an empty text and ID006 stands in another section, so a lookup that ignored
        // either would show up in the tests below.
        dir.write("medmssn.bin",
                  dkstr_Build({{"Triggered Text", {{"ID005", "Five"}, {"ID007", ""}}},
                               {"Other", {{"ID006", "wrong section"}}}}));
        ASSERT_NE(text_LoadMissionTable("x.bms"), nullptr);
        // The message lists are global; the counts checked below are right only from an empty
        // start.
        msg_ClearAll();
    }
    void TearDown() override { text_FreeMissionTable(); }
    TempDir dir{"trigtext"};
};

// The number is padded to three digits to make the key: 5 gives "ID005".
TEST_F(TriggeredText, number_5_shows_key_ID005_in_white)
{
    standin_Clear();
    game_ShowTriggeredText(5);
    ASSERT_EQ(msg_RecentCount(), 1u);
    EXPECT_STREQ(msg_RecentLine(0), "Five");
    EXPECT_EQ(msg_GetList(MsgListKind::MessageHistory)->line[0].colour, 0xFFFFFFFFu);
}

// 7 has an empty text, 6 exists only under "Other", and 0, 999 and -1 have no entry. The one count
// at the end covers all five calls.
TEST_F(TriggeredText, empty_or_missing_text_shows_nothing)
{
    for (int32_t n : {7, 6, 0, 999, -1})
        game_ShowTriggeredText(n);
    EXPECT_EQ(msg_RecentCount(), 0u);
}

TEST(StatFlag, is_stored_as_given)
{
    game_SetStatFlag(1);
    EXPECT_EQ(game_GetStatFlag(), 1);
    game_SetStatFlag(0);
    EXPECT_EQ(game_GetStatFlag(), 0);
}

} // namespace
