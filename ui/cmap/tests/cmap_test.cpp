// The command map's arithmetic and its tab texts, without a device: grid
// labels, the transform and picking to whole units, the zoom and scroll
// limits, scroll bars (an empty range included), the tab table's opening,
// the settings page of each game type, briefings without braces, plans sent
// to the server, and the team names the HUD uses.
#include "foundation/platform/gamerun.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netmsg.h"
#include "render/draw2d/draw2d.h"
#include "ui/cmap/cmap.h"
#include "ui/input/input.h"
#include "ui/input/keys.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One world unit in 16.16 fixed point. Adding or taking a raw 1 therefore moves a point by 1/65536
// of a unit, which the boundary cases below use to fall just past a grid line.
constexpr Fixed16 kUnit = 0x10000;

struct LabelCase {
    const char* what;
    int64_t x, y; // 16.16
    const char* label;
};
// Columns and rows are 100 units wide, counted from 1000 units west and 1000 units north. x = 0
// gives column (0 + 1000) / 100 = 10, the letter K counting from A = 0; y = 0 gives row (1000 - 0)
// / 100 + 1 = 11. Column 26 starts the double letters with AA. Division rounds down, so a raw 1
// west of A is column -1, which wraps to ZZ, and a raw 1 north of row 1 wraps to 100.
class GridLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(GridLabel, names_the_column_letters_and_the_row_number)
{
    char out[8];
    cmap_GridLabel(static_cast<Fixed16>(GetParam().x), static_cast<Fixed16>(GetParam().y), out, sizeof out);
    EXPECT_STREQ(out, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Points, GridLabel,
                         ::testing::Values(LabelCase{"origin", 0, 0, "K11"},
                                           LabelCase{"thousand_west", -1000 * kUnit, 0, "A11"},
                                           LabelCase{"last_single_letter", 1599 * kUnit, 0, "Z11"},
                                           LabelCase{"first_double_letter", 1600 * kUnit, 0, "AA11"},
                                           LabelCase{"west_of_the_grid_wraps", -1001 * kUnit, 0, "ZZ11"},
                                           LabelCase{"part_of_a_unit_west", -1000 * kUnit - 1, 0, "ZZ11"},
                                           LabelCase{"one_row_south", 0, -100 * kUnit, "K12"},
                                           LabelCase{"the_north_edge", 0, 1000 * kUnit, "K1"},
                                           LabelCase{"north_of_the_edge_wraps", 0, 1000 * kUnit + 1, "K100"}),
                         [](const auto& i) { return std::string(i.param.what); });

// Fixes what the map code reads from other modules: the screen size, the player and the zoom. The
// expected pixel values in the tests hold just for the 1024 x 768 screen set here.
class CmapLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = draw2d_Screen;
        // Width and height, then left, top, right and bottom. The right and bottom edges are the
        // last pixels, so they are one less than the size.
        draw2d_Screen = ScreenRect{1024, 768, 0, 0, 1023, 767};
        obj_Player = nullptr;
        input_MapZoom = 0x10000;
        cmap_Init();
    }
    void TearDown() override
    {
        // The map is reset on the way out as well, so controls, scroll bars and view offsets made
        // by one test do not reach the next.
        cmap_Init();
        draw2d_Screen = saved;
        input_MapZoom = 0x10000;
    }
    ScreenRect saved{};
};

TEST_F(CmapLogic, the_transform_maps_world_units_to_pixels_and_back_to_whole_units)
{
    // 1024 wide at zoom 1.0: one unit a pixel; the map's middle is (344, 428).
    const CmapTransform t = cmap_MakeTransform(&draw2d_Screen, 100 * kUnit, 50 * kUnit, 0x10000, 48, 200, 592, 456, 0);
    EXPECT_EQ(t.k, 0x10000);
    // The four numbers after the zoom are left, top, width and height, not two corners: 48 + 592 /
    // 2 = 344 and 200 + 456 / 2 = 428.
    EXPECT_EQ(t.sx, 344);
    EXPECT_EQ(t.sy, 428);
    // Half the map's width in pixels plus one, times k, so it is a world distance in 16.16.
    EXPECT_EQ(t.h, (296 + 1) * int64_t{0x10000});
    EXPECT_EQ(t.iconSize, 5);
    int32_t px, py;
    cmap_WorldToScreen(t, 110 * kUnit, 45 * kUnit, &px, &py);
    // The point lies 10 units east and 5 units south of the centre (100, 50): 344 + 10 = 354 and
    // 428 + 5 = 433.
    EXPECT_EQ(px, 354);
    EXPECT_EQ(py, 433); // north is up
    // 640 wide: 1.6 units a pixel; three pixels right is 4.8 units, picked as 4.
    ScreenRect small{640, 480, 0, 0, 639, 479};
    const CmapTransform s = cmap_MakeTransform(&small, 0, 0, 0x10000, 48, 200, 592, 456, 0);
    // 1024 / 640 = 1.6 units a pixel; 1.6 x 65536 = 104857.6, cut to a whole number.
    EXPECT_EQ(s.k, 104857);
    Fixed16 wx, wy;
    cmap_ScreenToWorld(s, s.sx + 3, s.sy - 3, &wx, &wy);
    EXPECT_EQ(wx, 4 * kUnit);
    EXPECT_EQ(wy, 4 * kUnit);
    cmap_ScreenToWorld(s, s.sx - 3, s.sy + 3, &wx, &wy);
    // Picking rounds down, not towards zero: three pixels left is -4.8 units, which becomes -5.
    // Rounding towards zero would give -4 and make the units around the centre twice as wide.
    EXPECT_EQ(wx, -5 * kUnit);
    EXPECT_EQ(wy, -5 * kUnit);
}

TEST_F(CmapLogic, the_buttons_zoom_within_their_limits_while_command_361_goes_further)
{
    // A hundred steps are more than either limit needs, so the checks see the limit and not the
    // size of a step. Zooming in lowers the value, since it scales the units each pixel covers:
    // 0x4000 is 0.25.
    for (int i = 0; i < 100; ++i)
        cmap_ZoomIn();
    EXPECT_EQ(input_MapZoom, 0x4000);
    for (int i = 0; i < 100; ++i)
        cmap_ZoomOut();
    // Just under 3.6 in 16.16, the buttons' own upper limit. Command 361 starts from this value
    // and goes on to 0x40000, which is 4.0.
    EXPECT_EQ(input_MapZoom, 0x39999);
    keys_ResetCommandTable();
    keys_IndexCommandTable();
    for (int i = 0; i < 100; ++i)
        cmd_Execute(361, 0, 0, 0, 0);
    EXPECT_EQ(input_MapZoom, 0x40000);
}

TEST_F(CmapLogic, scrolling_stops_at_1024_units_each_way_and_recentring_clears_it)
{
    cmap_MoveView(0x3000000, -0x3000000);
    EXPECT_EQ(cmap_View.offsetX, 0x3000000);
    cmap_MoveView(0x3000000, -0x3000000);
    // 0x3000000 is 768 units. Twice that is 1536, which is held at 1024 (0x4000000).
    EXPECT_EQ(cmap_View.offsetX, 0x4000000);
    EXPECT_EQ(cmap_View.offsetY, -0x4000000);
    // The largest and smallest 32-bit values are added to offsets already at their limits. A plain
    // 32-bit sum, 0x4000000 + 0x7FFFFFFF, would wrap to a negative number and throw the view to
    // the opposite edge.
    cmap_MoveView(0x7FFFFFFF, static_cast<Fixed16>(0x80000000u));
    EXPECT_EQ(cmap_View.offsetX, 0x4000000);
    EXPECT_EQ(cmap_View.offsetY, -0x4000000);
    cmap_Recentre();
    EXPECT_EQ(cmap_View.offsetX, 0);
    EXPECT_EQ(cmap_View.offsetY, 0);
}

// Shared by the scroll tests through countChange, so a test that checks the count must set it to
// zero first.
int g_changes = 0;
void countChange(int32_t) { ++g_changes; }

TEST_F(CmapLogic, scroll_bars_step_page_and_keep_within_their_range)
{
    g_changes = 0;
    // The bar starts at y = 100 and is 216 pixels high. Its up and down buttons take 20 pixels
    // each, which leaves a track of 176 from y = 120.
    const int32_t bar = cmap_CreateScroll(&draw2d_Screen, 600, 100, 216, countChange);
    ASSERT_GE(bar, 0);
    cmap_SetScrollRange(bar, 0, 64, 24, 0);
    // A reference, not a copy: the checks below read the position as each click leaves it.
    const CmapScroll& s = cmap_Scrolls[bar];
    // The thumb spans page / range of the track: 24 / 64 of 216 - 2 x 20.
    EXPECT_EQ(cmap_Controls[s.thumb].top, 120);
    // 176 x 24 / 64 = 66, so the thumb ends at 186.
    EXPECT_EQ(cmap_Controls[s.thumb].bottom, 120 + 176 * 24 / 64);
    cmap_ScrollClick(s.up, 0);
    EXPECT_EQ(s.position, 0); // already at the top: no change
    cmap_ScrollClick(s.below, 0);
    EXPECT_EQ(s.position, 24);
    cmap_ScrollClick(s.below, 0);
    // A page down from 24 would reach 48, but the last position is 64 - 24 = 40, where the final
    // page is just in full view.
    EXPECT_EQ(s.position, 40); // maximum - page
    cmap_ScrollClick(s.down, 0);
    EXPECT_EQ(s.position, 40);
    cmap_ScrollClick(s.up, 0);
    EXPECT_EQ(s.position, 39);
    cmap_ScrollClick(s.above, 0);
    EXPECT_EQ(s.position, 15);
    // The moves to 24, 40, 39 and 15. A click that finds the bar already at its end does not call
    // back, and neither does setting the range.
    EXPECT_EQ(g_changes, 4);
}

TEST_F(CmapLogic, an_empty_range_or_a_tiny_track_never_divides_by_zero)
{
    // A height of 40 is used up by the two 20-pixel buttons, so the track has no length. The range
    // below is 0 too, which would be the divisor in the thumb's page / range.
    const int32_t bar = cmap_CreateScroll(&draw2d_Screen, 600, 100, 40, countChange);
    ASSERT_GE(bar, 0);
    cmap_SetScrollRange(bar, 0, 0, 1, 0);
    const CmapScroll& s = cmap_Scrolls[bar];
    // The thumb covers the whole (empty) track.
    EXPECT_EQ(cmap_Controls[s.thumb].top, cmap_Controls[s.above].bottom);
    EXPECT_EQ(cmap_Controls[s.thumb].bottom, cmap_Controls[s.below].top);
    // The first click, with 0, presses the thumb at y = 100; the second, with 1, holds it 30
    // pixels lower. With nothing to scroll through, the position must stay at 0.
    cmap_State.cursorY = 100;
    cmap_ScrollClick(s.thumb, 0);
    cmap_State.cursorY = 130;
    cmap_ScrollClick(s.thumb, 1); // dragging a thumb along a track shorter than 4 pixels
    EXPECT_EQ(s.position, 0);
}

TEST_F(CmapLogic, controls_take_the_last_free_slot_and_none_past_256)
{
    // Slots are handed out from 255 downwards. The leading "!" is not kept in the label, as the
    // check on slot 255 shows.
    EXPECT_EQ(cmap_CreateControl(&draw2d_Screen, "!A", 0, 0, nullptr), 255);
    EXPECT_EQ(cmap_CreateControl(&draw2d_Screen, "!B", 0, 0, nullptr), 254);
    for (int i = 0; i < 254; ++i)
        EXPECT_GE(cmap_CreateControl(&draw2d_Screen, "!C", 0, 0, nullptr), 0);
    // 2 + 254 controls fill all 256 slots. One more is refused with -1 and the count stays put.
    EXPECT_EQ(cmap_CreateControl(&draw2d_Screen, "!D", 0, 0, nullptr), -1);
    EXPECT_EQ(cmap_ControlCount(), 256);
    EXPECT_STREQ(cmap_Controls[255].label, "A");
    cmap_Open(3); // a new tab empties them
    EXPECT_EQ(cmap_ControlCount(), 0);
    EXPECT_EQ(cmap_State.tab, 3);
}

TEST_F(CmapLogic, opening_the_map_tab_recentres_the_view)
{
    cmap_Open(2);
    // Gives the view an offset that can be lost, so the next two calls can be told apart:
    // reopening tab 2 keeps it, opening tab 0 clears it.
    cmap_MoveView(5 * kUnit, 5 * kUnit);
    cmap_Open(2); // the same tab: nothing happens
    EXPECT_EQ(cmap_View.offsetX, 5 * kUnit);
    cmap_Open(0);
    EXPECT_EQ(cmap_View.offsetX, 0);
    cmap_Open(9); // no such tab
    EXPECT_EQ(cmap_State.tab, 0);
}

struct SettingsCase {
    const char* what;
    int32_t gameType;
    const char* text;
};
// Fills the client's settings with known values and puts the shared text table back afterwards.
class Settings : public ::testing::TestWithParam<SettingsCase> {
protected:
    void SetUp() override
    {
        table = game_TextTable;
        game_TextTable = nullptr;
        game_StartSettings.debugOptions = 0;
        client_Settings = ClientGameSettings{};
        std::snprintf(client_Settings.mission, sizeof client_Settings.mission, "hill.BMS");
        // The time limit, player limit, kill limit, timeout and start delay all differ, so a value
        // printed on the wrong line fails the comparison.
        client_Settings.timeLimit = 20;
        client_Settings.maxPlayers = 8;
        client_Settings.maxKills = 25;
        client_Settings.timeout = 3;
        client_Settings.startDelay = 1;
        client_Settings.replay = 2;
        client_Settings.destroyBuildings = 1;
        client_Settings.attribOptions = 0x1 | 0x2 | 0x40;
        std::snprintf(client_State.gameName, sizeof client_State.gameName, "Host");
    }
    void TearDown() override
    {
        game_TextTable = table;
        client_Settings = ClientGameSettings{};
        client_State.gameName[0] = 0;
    }
    TextTable* table = nullptr;
};

TEST_P(Settings, the_page_lists_the_game_types_lines_with_their_values)
{
    char text[2048];
    // The text is a heading, then lines that begin with a space and end in "\r". The mission name
    // loses its extension, even in capitals. A type such as 9 or -1 leaves the heading alone.
    cmap_BuildSettingsText(GetParam().gameType, text, sizeof text);
    EXPECT_STREQ(text, GetParam().text);
}

// Without a text table every label is its own id.
INSTANTIATE_TEST_SUITE_P(
    Types, Settings,
    ::testing::Values(
        SettingsCase{"outside_the_types", 9, "CMAP_SETTINGS\r"}, SettingsCase{"negative", -1, "CMAP_SETTINGS\r"},
        SettingsCase{"deathmatch", 0,
                     "CMAP_SETTINGS\r CMAP_SS_DM\r CMAP_SS_GAME hill\r CMAP_SS_HOST Host\r CMAP_SS_TIMELIMIT 20\r"
                     " CMAP_SS_MAXPLRS 8\r CMAP_SS_REPLAY Cycle\r CMAP_SS_MAXKILLS 25\r CMAP_SS_TIMEOUT 3\r"
                     " CMAP_SS_STARTDELAY 1\r CMAP_SS_DSTRYBLD No\r CMAP_SS_DEATHMSG Yes\r CMAP_SS_TRACERS Yes\r"
                     " CMAP_SS_EXTERNALVIEW Yes\r CMAP_SS_BLTSPRD Yes\r"},
        SettingsCase{"cooperative", 2,
                     "CMAP_SETTINGS\r CMAP_SS_COOP\r CMAP_SS_GAME hill\r CMAP_SS_HOST Host\r CMAP_SS_REPLAY Cycle\r"
                     " CMAP_SS_TIMEOUT 3\r CMAP_SS_STARTDELAY 1\r CMAP_SS_TRACERS Yes\r CMAP_SS_IFF No\r"
                     " CMAP_SS_BREAKX No\r CMAP_SS_EXTERNALVIEW Yes\r CMAP_SS_FFIRE Yes\r CMAP_SS_FTAGS No\r"
                     " CMAP_SS_BLTSPRD Yes\r"}),
    [](const auto& i) { return std::string(i.param.what); });

struct BraceCase {
    const char* what;
    const char* in;
    const char* out;
};
// A group goes together with its braces, but the spaces around it stay, hence the two spaces in
// "Take  hill". Up to 35 characters may stand inside; a group of 36, or one never closed, is left
// as it is.
class Braces : public ::testing::TestWithParam<BraceCase> {};

TEST_P(Braces, groups_in_braces_leave_the_briefing)
{
    char text[128];
    // The braces are removed in place, so the literal is first copied to a buffer that can be
    // written.
    std::snprintf(text, sizeof text, "%s", GetParam().in);
    cmap_StripBraces(text);
    EXPECT_STREQ(text, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Braces,
    ::testing::Values(BraceCase{"a_word", "Take {the} hill", "Take  hill"}, BraceCase{"two_groups", "{a}b{c}", "b"},
                      BraceCase{"unclosed", "Hold {fast", "Hold {fast"},
                      BraceCase{"thirty_five_inside", "x{12345678901234567890123456789012345}y", "xy"},
                      BraceCase{"thirty_six_inside_stays", "x{123456789012345678901234567890123456}y",
                                "x{123456789012345678901234567890123456}y"}),
    [](const auto& i) { return std::string(i.param.what); });

// The last message of the client's queue: its type and payload.
std::string lastSent(int32_t* type)
{
    const NetMsgQueue& q = client_Queue;
    // With nothing queued the result is empty and *type keeps the caller's value.
    if (q.sendList.last < 0)
        return "";
    const NetMsgEntry& e = q.entries[q.sendList.last];
    *type = e.type;
    // Built from the stored length, so the payload's closing zero byte is part of the result. The
    // expected strings count it too: "Runner" is 7 bytes.
    return std::string(reinterpret_cast<const char*>(e.payload), e.length);
}

TEST_F(CmapLogic, a_role_then_a_position_send_the_plan_alone_then_joined)
{
    // Empties the queue first, so the entry read by lastSent comes from this test.
    client_Reset();
    cmap_ChooseRole(1);
    int32_t type = 0;
    EXPECT_EQ(lastSent(&type), std::string("Runner", 7));
    EXPECT_EQ(type, 21);
    cmap_ChoosePosition(1);
    EXPECT_EQ(lastSent(&type), std::string("Runner, Left", 13));
    cmap_ChooseRole(0);
    // Role 0 means no role: the position is sent alone, without the separator.
    EXPECT_EQ(lastSent(&type), std::string("Left", 5));
    EXPECT_STREQ(cmap_PlanText(), "Left");
    client_Reset();
}

TEST(CmapTeams, the_tabs_name_teams_as_the_hud_does)
{
    // The key numbers follow no sequence (19, 5, 6, 17, 18, 1), so they cannot be worked out from
    // the team number and each one is checked.
    EXPECT_STREQ(cmap_TeamKey(0), "strcli19");
    EXPECT_STREQ(cmap_TeamKey(1), "strcli05");
    EXPECT_STREQ(cmap_TeamKey(2), "strcli06");
    EXPECT_STREQ(cmap_TeamKey(3), "strcli17");
    EXPECT_STREQ(cmap_TeamKey(4), "strcli18");
    EXPECT_STREQ(cmap_TeamKey(5), "strcli01");
}

} // namespace
