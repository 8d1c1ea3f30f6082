// The front end's mission archive and quit screens on the sample script: the
// list rows, the briefing and its scrolling, the start's settings, and the
// drawing against reference pictures.
#include "glib2/resources/gfont.h"
#include "mission/session/game_start.h"
#include "ui/frontend/newgame.h"
#include "ui/frontend/tests/frontend_fixture.h"

namespace {

using fronttest::FrontScreens;
using mnutest::g_trace;

TEST_P(FrontScreens, the_script_loads_whole_and_binds_every_callback_it_names)
{
    for (const std::string& line : g_trace)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    // button() looks a widget up by its script name, and bound() shows that registering the action
    // table in SetUp gave its callback a handler.
    for (const char* name : {"newgame", "exit", "leave", "bArc_Mis0", "bArc_Mis9", "arcStart", "arcBack", "arcFirst",
                             "bBriefUp", "quitYes", "quitNo", "quitBack"})
        EXPECT_TRUE(button(name)->onActivate.bound()) << name;
}

TEST_P(FrontScreens, the_start_screen_has_its_hot_keys_fonts_and_pointer)
{
    // Hot keys are stored as upper-case character codes, and 27 is Escape. The "x" typed below is
    // lower case and still fires "exit", so the match ignores case.
    const std::pair<const char*, int32_t> hot[] = {{"newgame", 'N'}, {"multiplayer", 'M'}, {"options", 'O'},
                                                   {"credits", 'C'}, {"exit", 'X'},        {"leave", 27}};
    render();
    for (auto [name, key] : hot)
        EXPECT_EQ(button(name)->hotKey, key) << name;
    for (const char* font : {"title", "menu", "small"})
        EXPECT_GT(mnu_FindFont(font)->font->pageCount, 0) << font;
    EXPECT_NE(mnu_GetCursor(), nullptr);
    // Its exit key opens the quit screen, whose Escape comes back.
    sdlinput::type("x");
    frames();
    EXPECT_STREQ(menu(), "Splash");
    sdlinput::tap("Escape");
    frames();
    // EXPECT_STREQ minds case: the history holds "startup" in lower case, although the fixture
    // enters the screen as "Startup".
    EXPECT_STREQ(menu(), "startup");
}

TEST_P(FrontScreens, the_start_screen_draws_as_checked_by_eye)
{
    render();
    // The pointer rests on the second button, which lights.
    pointAt(404, 276);
    frames(2);
    // Checked ahead of the picture, so that a hover that fails can be told from a change in the
    // drawing.
    EXPECT_EQ(button("multiplayer")->state, MNU_STATE_LIT);
    std::vector<uint32_t> p = render();
    // Each window size has its own reference: a 640 by 480 run compares with startup_640x480.png.
    const std::string name = "startup_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H));
}

TEST_P(FrontScreens, a_click_whose_press_and_release_come_in_one_frame_still_opens_the_archive)
{
    // The fixture's click() runs frames between press and release, so the events are posted by
    // hand here. The move gets a pump of its own, which puts the pointer over New Game before the
    // press.
    sdlinput::mouseMove(px(400), py(220));
    menus_Pump();
    sdlinput::leftButton(true, px(400), py(220));
    sdlinput::leftButton(false, px(400), py(220));
    // Both button events are queued by now, yet this pump acts on the press only and the release
    // waits for the next one.
    menus_Pump();
    EXPECT_STREQ(menu(), "startup"); // the press alone so far
    menus_Pump();
    EXPECT_STREQ(menu(), "SP_Archive");
}

TEST_P(FrontScreens, the_archive_lists_the_one_mission_and_disables_the_other_nine_rows)
{
    click(400, 220); // New Game
    EXPECT_STREQ(menu(), "SP_Archive");
    EXPECT_EQ(menus_List.count, 1);
    EXPECT_STREQ(button("bArc_Mis0")->text, "Stonewatch Ridge");
    EXPECT_NE(button("bArc_Mis0")->state, MNU_STATE_DISABLED);
    // The ten row buttons are numbered from 0; those from menus_List.count up have no entry behind
    // them.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(button(("bArc_Mis" + std::to_string(i)).c_str())->state, MNU_STATE_DISABLED) << i;
    // Nothing is chosen yet: the prompt shows and the start is off.
    EXPECT_STREQ(mnu_FindText("tARC_MisBrief")->buffer, "Select a mission to read its briefing.");
    EXPECT_EQ(button("arcStart")->state, MNU_STATE_DISABLED);
    // SetUp emptied the settings, and opening the list must not pick a mission by itself.
    EXPECT_EQ(game_StartSettings.missionFile[0], 0);
}

TEST_P(FrontScreens, choosing_the_row_shows_its_briefing_and_readies_the_start)
{
    click(400, 220);
    click(200, 119); // the first row
    EXPECT_EQ(menus_List.selected, 0);
    // The row stays pressed after the button is released, which marks it as the chosen one.
    EXPECT_EQ(button("bArc_Mis0")->state, MNU_STATE_PRESSED);
    EXPECT_STREQ(game_StartSettings.missionFile, "sptmr_12.bms");
    const MnuText* brief = mnu_FindText("tARC_MisBrief");
    // The 30 characters are the whole literal, so the briefing's later wording can change without
    // breaking this.
    EXPECT_EQ(std::strncmp(brief->buffer, "OPERATION STONEWATCH. A patrol", 30), 0);
    EXPECT_NE(button("arcStart")->state, MNU_STATE_DISABLED);
    // The briefing is longer than its box: the bar's range is the lines past the box.
    int32_t fitting = 0, total = 0;
    // Counted with the text's own font, box and scale, so that the lines wrap as they do on the
    // screen.
    mnu_CountWrappedLines(brief->buffer, brief->font, brief->width, brief->height, brief->scale, &fitting, &total);
    const MnuScrollBar* bar = mnu_FindScrollBar("briefbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(total, fitting);
    EXPECT_EQ(bar->visible, fitting);
    // With 20 lines and room for 12, say, the range ends at 8, where the last line sits at the
    // bottom of the box.
    EXPECT_EQ(bar->max, total - fitting);
    EXPECT_EQ(brief->firstLine, 0);
}

TEST_P(FrontScreens, the_down_arrow_starts_the_briefing_three_lines_on_and_the_up_arrow_brings_it_back)
{
    click(400, 220);
    click(200, 119);
    // The arrows sit in the briefing's frame at (390, 104): down at (338, 296), up at (338, 10), 24 square.
    click(390 + 338 + 12, 104 + 296 + 12);
    // The click lands at (740, 412), the middle of the arrow. The text's first line and the bar's
    // position must move together.
    EXPECT_EQ(mnu_FindText("tARC_MisBrief")->firstLine, 3);
    EXPECT_EQ(mnu_FindScrollBar("briefbar")->position, 3);
    click(390 + 338 + 12, 104 + 10 + 12);
    EXPECT_EQ(mnu_FindText("tARC_MisBrief")->firstLine, 0);
}

TEST_P(FrontScreens, start_fills_the_single_player_settings_and_makes_the_game_pending)
{
    click(400, 220);
    click(200, 119);
    // Taken before the start, because returnIndex must name the archive's history entry for the
    // way back from the game.
    const uint32_t archive = state_GetHistoryIndex();
    click(540, 490); // Start Mission
    const GameStartSettings& g = game_StartSettings;
    EXPECT_EQ(state_GetPending(), &game_LoopState);
    EXPECT_EQ(menus_FrontEnd.leave, 1);
    EXPECT_EQ(menus_FrontEnd.returnIndex, archive);
    EXPECT_STREQ(g.missionFile, "sptmr_12.bms");
    // In the order of got, so a failure's index names the field: 4 is playerLimit, for instance. A
    // single-player game still counts as hosted, with a limit of one player.
    const int32_t want[] = {0, 0, 1, 1, 1, 1, 2};
    const int32_t got[] = {g.pendingSave, g.multiplayer, g.host, g.hostPlays, g.playerLimit, g.modeWord, g.gameType};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
    ASSERT_NE(game_CurrentMission, nullptr);
    EXPECT_EQ(game_CurrentMission->number, 1);
    // The archive screen was left: its rows are hidden.
    EXPECT_FALSE(mnu_FindWindow("archive")->visible);
}

TEST_P(FrontScreens, back_leaves_the_archive_for_the_main_menu)
{
    click(400, 220);
    click(150 + 120, 470 + 20); // Back
    EXPECT_STREQ(menu(), "startup");
    // The history's menu name alone would not show that the windows were switched too.
    EXPECT_TRUE(mnu_FindWindow("mainmenu")->visible);
    EXPECT_FALSE(mnu_FindWindow("archive")->visible);
}

TEST_P(FrontScreens, the_archive_with_a_briefing_draws_as_checked_by_eye)
{
    click(400, 220);
    click(200, 119);
    pointAt(540, 490); // over the start, which lights
    frames(2);
    std::vector<uint32_t> p = render();
    const std::string name = "archive_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H));
}

TEST_P(FrontScreens, the_quit_screen_draws_as_checked_by_eye)
{
    sdlinput::tap("Escape");
    frames(2);
    // Buttons are laid out by their first drawing, so the quit screen has to be drawn once before
    // the pointer can rest on one of them.
    render();
    EXPECT_STREQ(menu(), "Splash");
    pointAt(400, 300);
    frames(2);
    std::vector<uint32_t> p = render();
    const std::string name = "quit_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrontScreens, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
