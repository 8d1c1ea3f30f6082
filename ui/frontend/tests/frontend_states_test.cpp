// The front end's action table and states: the rows as the table lists them,
// the post-game state by end code and its way back to the screen a game was
// started from, the quit code in the menu state, the in-game menu's toggle, the
// campaign's preselection, and the mission entries.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "mission/session/game_start.h"
#include "tools/datakit/strtab.h"
#include "ui/frontend/loadout.h"
#include "ui/frontend/mainact.h"
#include "ui/frontend/newgame.h"
#include "ui/frontend/tests/frontend_fixture.h"

#include <set>

namespace {

// Finds a row by name, ignoring case, and gives nullptr when the table has none. Most callers here
// use the result unchecked, so they must ask for names that are in the table.
const MenuAction* row(const char* name)
{
    // The row with the empty name ends the table; without it the walk would run past the array.
    for (const MenuAction* r = MenuActionTable; r->name[0]; ++r)
        if (str_EqualNoCase(r->name, name))
            return r;
    return nullptr;
}

TEST(MenuActions, the_table_holds_191_rows_of_distinct_names_then_the_empty_row)
{
    // Names are compared in upper case because row() ignores case: of two names that differ only
    // in case, it would find just the first.
    std::set<std::string> names;
    int32_t n = 0;
    for (; MenuActionTable[n].name[0]; ++n) {
        std::string upper = MenuActionTable[n].name;
        // toupper is undefined for negative values, which a plain char can hold, hence the cast.
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(upper).second) << upper;
    }
    // Adding or removing a row changes this count and the last index below, which is one less.
    EXPECT_EQ(n, 191);
    EXPECT_STREQ(MenuActionTable[0].name, "initloadgame");
    EXPECT_STREQ(MenuActionTable[190].name, "credits_pump");
}

// One row of the action table and the argument its handler is to be given.
struct RowCase {
    const char* name;
    int32_t argument;
};

class MenuActionRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(MenuActionRows, the_row_passes_its_argument)
{
    const MenuAction* r = row(GetParam().name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->argument, GetParam().argument);
    EXPECT_TRUE(r->handler.bound());
}

// The sign does not follow the word in the name: ScrollMisUp passes -1, while Main_Volup and
// Map_listUP pass 1. The last lambda makes each row name part of the test's name, so names listed
// here must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Text, MenuActionRows,
    ::testing::Values(RowCase{"initloadgame", 0}, RowCase{"change_screen", 1}, RowCase{"game_exit", 2},
                      RowCase{"loadgame_slct", 3}, RowCase{"initcampaign", 0}, RowCase{"ScrollMisUp", -1},
                      RowCase{"ScrollMisDown", 1}, RowCase{"newgame_Start", 1}, RowCase{"SMSense_dn", -1},
                      RowCase{"Main_Volup", 1}, RowCase{"Main_Voldn", -1}, RowCase{"CB_TextureQuality", -1},
                      RowCase{"Input_remapJAX", 8}, RowCase{"Map_listUP", 1}, RowCase{"Map_listDOWN", -1},
                      RowCase{"hostgame_inc_BulletSprd", 16}, RowCase{"hostgame_inc_auto", 15}, RowCase{"initmp", 0},
                      RowCase{"render_3di", 0}, RowCase{"wd_accept", 2}, RowCase{"wd_cs_grenade", 4},
                      RowCase{"tw_cancel", 2}, RowCase{"tw_slider_v", 6}, RowCase{"exitOptions", 1},
                      RowCase{"credits_pump", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuActions, rows_of_one_behaviour_share_their_handler_and_differ_by_argument)
{
    // For these pairs the argument alone tells the handler what to do: Main_Volup passes 1 and
    // Main_Voldn -1 to the same function.
    const std::pair<const char*, const char*> shared[] = {
        {"Main_Volup", "Main_Voldn"}, {"ScrollMisUp", "ScrollMisDown"}, {"menus_BackAccept", "menus_accept"}};
    for (auto [a, b] : shared) {
        EXPECT_EQ(row(a)->handler.kind, row(b)->handler.kind) << a;
        EXPECT_EQ(row(a)->handler.fn.plain, row(b)->handler.fn.plain) << a;
    }
    // Names accepted that do nothing: the program's empty function.
    for (const char* name : {"browser", "credits_pump", "tw_slider_r", "tw_slider_v"}) {
        // An argument in the table does not mean that a row does something: tw_slider_v carries 6
        // and still has the empty function.
        EXPECT_EQ(row(name)->handler.kind, MnuHandlerKind::Plain) << name;
        EXPECT_EQ(row(name)->handler.fn.plain, mnu_NullProc) << name;
    }
    // The options' leave button counts as on.
    MnuButton b{};
    EXPECT_EQ(row("exitOptions")->handler.fn.button(&b, 0), 1);
}

using fronttest::FrontScreens;
// A suite of its own, so that these tests get the fixture's screens but run at one window size
// instead of all of them.
class FrontStates : public FrontScreens {};

struct EndCase {
    const char* name;
    int32_t code;
    // False means that the program ends, which shows as no pending state.
    bool backToMenus;
};

TEST_P(FrontStates, the_main_menu_comes_back_to_the_screen_the_game_was_started_from)
{
    click(400, 220);
    click(200, 119);
    const uint32_t archive = state_GetHistoryIndex();
    click(540, 490); // Start Mission: "Game Loop" pending
    ASSERT_EQ(state_GetPending(), &game_LoopState);
    // No main loop runs in this test, so it calls the states' exit, update and init itself, in the
    // order a game's start and end would.
    menus_MainMenuState.exit();
    // The game ran and ended for the post-game menu.
    state_Set(nullptr);
    game_EndCode = 3;
    // This update also starts the front end again, so the menu state's init below finds it already
    // running.
    EXPECT_EQ(menus_PostMenuState.update(), 1);
    EXPECT_EQ(state_GetPending(), &menus_MainMenuState);
    EXPECT_EQ(menus_FrontEnd.returnFlag, 1);
    EXPECT_EQ(menus_FrontEnd.started, 1); // restarted quietly
    state_Set(nullptr);
    // With returnFlag set, init goes back to the history entry kept in returnIndex instead of
    // opening the main menu, and clears the flag so that the return happens once.
    menus_MainMenuState.init();
    render();
    EXPECT_EQ(state_GetHistoryIndex(), archive);
    EXPECT_STREQ(menu(), "SP_Archive");
    EXPECT_TRUE(mnu_FindWindow("archive")->visible);
    EXPECT_FALSE(mnu_FindWindow("mainmenu")->visible);
    EXPECT_EQ(menus_FrontEnd.returnFlag, 0);
    menus_Stop();
}

TEST_P(FrontStates, quit_code_2_ends_the_menu_state_in_the_same_update)
{
    // A state is set first, so that the empty pending state checked below can only come from the
    // update.
    state_Set(&menus_MainMenuState);
    game_EndCode = 2;
    EXPECT_EQ(menus_MainMenuState.update(), 1);
    EXPECT_EQ(state_GetPending(), nullptr);
}

TEST_P(FrontStates, post_menu_ends_the_program_for_codes_2_and_6_and_goes_back_to_the_menus_for_others)
{
    const EndCase cases[] = {{"leave", 1, true},
                             {"quit", 2, false},
                             {"game_over", 3, true},
                             {"clock_check", 6, false},
                             {"restart", 4, true}};
    for (const EndCase& c : cases) {
        // Something other than either expected result is made pending, so a case cannot pass on
        // what the one before it left. The flag is cleared for the same reason: "leave" sets it to
        // 1 and "quit" must then find it still 0.
        state_Set(&game_LoopState);
        menus_FrontEnd.returnFlag = 0;
        game_EndCode = c.code;
        EXPECT_EQ(menus_PostMenuState.update(), 1) << c.name;
        EXPECT_EQ(state_GetPending(), c.backToMenus ? &menus_MainMenuState : nullptr) << c.name;
        EXPECT_EQ(menus_FrontEnd.returnFlag, c.backToMenus ? 1 : 0) << c.name;
        // Going back to the menus starts the front end, so it is stopped before the next case.
        menus_Stop();
    }
}

TEST_P(FrontStates, the_overlay_menu_command_opens_it_and_the_same_command_closes_it)
{
    // In a mission the front end is stopped: the library is empty.
    mnu_Shutdown();
    // Lets the script written into the test's folder be found as a loose file, ahead of the
    // mounted archive.
    file_SetLooseFirst(1);
    folder.write("swaovrly.mnu",
                 std::string("WND ovr { X 0; Y 0; }\nBUTTON ovrDone { WND ovr; X 10; Y 10; "
                             "WIDTH 50; HEIGHT 20; CALLBACK wd_accept; }\n"
                             "SCREEN Startup { WND ovr; }\n"));
    // The same call opens or closes, depending on whether the overlay is open at that moment.
    menus_ToggleInGameMenu("swaovrly.mnu", loadout_Setup);
    EXPECT_EQ(menus_IsInGameMenuOpen(), 1);
    ASSERT_NE(mnu_FindButton("ovrDone"), nullptr);
    EXPECT_TRUE(mnu_FindWindow("ovr")->visible);
    // The overlay's own script load must bind callbacks too; the registration done in SetUp was
    // for the front end's script.
    EXPECT_TRUE(mnu_FindButton("ovrDone")->onActivate.bound());
    menus_ToggleInGameMenu("swaovrly.mnu", loadout_Setup);
    EXPECT_EQ(menus_IsInGameMenuOpen(), 0);
    // Closing empties the library rather than just hiding the window, so no button of the overlay
    // is left registered.
    EXPECT_EQ(mnu_GetRegistry(MNU_KIND_BUTTON)->count, 0);
    // A script that is not there opens nothing.
    EXPECT_EQ(menus_OpenInGameMenu("nosuch.mnu", nullptr), 0);
    EXPECT_EQ(menus_IsInGameMenuOpen(), 0);
}

struct PreselectCase {
    const char* name;
    uint32_t campaign;    // the pilot's current campaign
    uint32_t lastDone;    // a result stored for this mission number (0 none)
    uint32_t campaignEnd; // asks for the last entry
    // Index into the mission list, or -1 for no choice. The sample has a single mission, so 0 is
    // both the first entry and the last.
    int32_t selected;
};

TEST_P(FrontStates, the_campaign_preselects_the_pilots_next_mission_when_its_briefing_scrolls)
{
    // Only the screen is new: its windows and scroll bar are those of the sample script, which
    // stays loaded. It fills the list through initcampaign instead of the archive's own callback.
    folder.write("camp.mnu",
                 std::string("SCREEN SP_Camp { INIT_CALLBACK initcampaign; INIT_DATA bArc_Mis; "
                             "UNINIT_CALLBACK uninitnewgame; WND background; WND archive; "
                             "WND briefbox; SCROLL briefbar; }\n"));
    file_SetLooseFirst(1);
    ASSERT_EQ(mnu_LoadMenuFile("camp.mnu"), 1);
    // Registered again after the load, in the fixture's order, so that the new screen's init and
    // uninit callbacks get their handlers.
    mnu_RegisterActions(MenuActionTable);
    // Campaign 1 with no result stored leaves mission 1 as the next one, entry 0. With that
    // mission done, or with campaign 0, nothing is chosen. The campaign's end takes the last entry
    // even with campaign 0.
    const PreselectCase cases[] = {{"next_of_campaign_1", 1, 0, 0, 0},
                                   {"another_campaign", 0, 0, 0, -1},
                                   {"mission_1_done", 1, 1, 0, -1},
                                   {"campaign_ended_takes_the_last", 0, 0, 1, 0}};
    mnu_LeaveScreen("Startup");
    for (const PreselectCase& c : cases) {
        pilot_Current->campaignState = c.campaign;
        // Indexed by mission number, not by list row: the sample mission is number 1 and sits in
        // row 0.
        pilot_Current->missionResult[1] = c.lastDone;
        pilot_Current->campaignEnd = c.campaignEnd;
        mnu_EnterScreen("SP_Camp", 0);
        // Entering the screen is not enough: the choice is made as the briefing scrolls, so frames
        // are drawn before it is checked.
        render();
        render();
        EXPECT_EQ(menus_List.selected, c.selected) << c.name;
        // An empty name in the second case also shows that the mission chosen in the first did not
        // linger in the settings.
        EXPECT_STREQ(game_StartSettings.missionFile, c.selected == 0 ? "sptmr_12.bms" : "") << c.name;
        mnu_LeaveScreen("SP_Camp");
    }
}

TEST_P(FrontStates, a_mission_without_its_table_in_the_first_archive_shows_its_base_name_and_no_briefing)
{
    // A table lying beside the archive is not the archive's, even when loose files come first.
    file_SetLooseFirst(1);
    folder.write("loose_01.bin", dkstr_Build({{"Info", {{"TITLE", "Loose"}, {"BRIEFING", "Loose text"}}}}));
    const std::pair<const char*, const char*> cases[] = {{"nomiss.bms", "nomiss"}, {"loose_01.bms", "loose_01"}};
    for (auto [file, shown] : cases) {
        MenuListEntry e{};
        menus_FillMissionEntry(&e, file);
        EXPECT_STREQ(e.file, file);
        EXPECT_STREQ(e.display, shown);
        EXPECT_EQ(e.title, nullptr);
        // No table means nothing for the caller to free, unlike the sample mission's entry below.
        EXPECT_EQ(e.table, nullptr);
        ASSERT_NE(e.briefing, nullptr);
        EXPECT_STREQ(e.briefing, "There is no briefing for this mission.");
        // The entry's text is its title when there is one and its display name otherwise.
        EXPECT_STREQ(menus_EntryText(&e), shown);
    }
    MenuListEntry e{};
    menus_FillMissionEntry(&e, "sptmr_12.bms");
    // When the table is found, display holds the table's file name, not the bare base name used
    // above.
    EXPECT_STREQ(e.display, "sptmr_12.bin");
    EXPECT_STREQ(e.title, "Stonewatch Ridge");
    EXPECT_STREQ(menus_EntryText(&e), "Stonewatch Ridge");
    // The table loaded for an entry is the caller's to free, and that is done after the last read
    // of the entry.
    mem_FreeMem(e.table);
}

TEST_P(FrontStates, game_exit_leaves_with_nothing_pending_and_queues_the_page_its_param_names)
{
    struct ExitCase {
        const char* param1;
        int32_t queued;
        const char* url;
    };
    // Page numbers in the param start at 1 and the array at 0, so GOTO_WEB1 queues
    // menus_WebPages[0]. The lower-case spelling shows that case is ignored.
    const ExitCase cases[] = {{"", 0, ""}, {"GOTO_WEB1", 1, menus_WebPages[0]}, {"goto_web2", 1, menus_WebPages[1]}};
    for (const ExitCase& c : cases) {
        menus_QueuedWebPage = MenusWebPage{};
        menus_FrontEnd.leave = 0;
        state_Set(&menus_MainMenuState);
        MnuButton b{};
        std::snprintf(b.param1, sizeof b.param1, "%s", c.param1);
        row("game_exit")->handler.fn.button(&b, row("game_exit")->argument);
        EXPECT_EQ(menus_FrontEnd.leave, 1) << c.param1;
        // Leaving with no state pending ends the program, whereas starting a mission leaves with
        // "Game Loop" pending.
        EXPECT_EQ(state_GetPending(), nullptr) << c.param1;
        EXPECT_EQ(menus_QueuedWebPage.queued, c.queued) << c.param1;
        EXPECT_STREQ(menus_QueuedWebPage.url, c.url) << c.param1;
    }
    // The queued page is a global that TearDown does not reset, so it is cleared here for the
    // tests that follow.
    menus_QueuedWebPage = MenusWebPage{};
    // "DISABLE" turns the button off when it is asked.
    MnuButton off{};
    std::snprintf(off.param1, sizeof off.param1, "DISABLE");
    // Argument 0 asks for the button's state, while the row's own argument, 2, does the leaving.
    row("game_exit")->handler.fn.button(&off, 0);
    EXPECT_EQ(off.state, MNU_STATE_DISABLED);
}

TEST_P(FrontStates, a_missing_text_shows_its_key_between_double_question_marks)
{
    TextTable* t = text_LoadTable("gametext.bin", TEXT_ID_STARTUP);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(menus_LookupText(t, "Misc", "YES"), "Yes");
    EXPECT_STREQ(menus_LookupText(t, "Misc", "NOPE"), "??NOPE??");
    // A null table counts as a missing text. The key must be copied as plain text: used as a
    // format string, its %s and %n would read and write through arguments that were never passed.
    EXPECT_STREQ(menus_LookupText(nullptr, "Misc", "%s%n"), "??%s%n??");
    mem_FreeMem(t);
}

// No pictures are compared in this suite, so the first size is enough.
INSTANTIATE_TEST_SUITE_P(Size, FrontStates, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace
