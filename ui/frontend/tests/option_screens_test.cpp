// The option, display, pilot and credits screens of the sample script, driven
// with real input: what they change, what they write ("swa.cfg",
// "swadmplr.sav") and what they show.
#include "foundation/input/joy.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/window.h"
#include "foundation/text/text.h"
#include "platform/window.h"
#include "render/models/model.h"
#include "ui/frontend/credits.h"
#include "ui/frontend/display.h"
#include "ui/frontend/options.h"
#include "ui/frontend/pilots.h"
#include "ui/frontend/tests/frontend_fixture.h"
#include "ui/frontend/vidtest.h"
#include "ui/input/keys.h"

#include <fstream>
#include <sstream>

namespace {

class OptionScreens : public fronttest::FrontScreens {
protected:
    void SetUp() override
    {
        FrontScreens::SetUp();
        joy_Caps = JoyCaps{};
        options_Modes = OptionsModes{};
        display_Reset();
        vidtest_HighestMode = 0;
        // The menu's own start binds the game's text fields; the library runs already.
        menus_FrontEnd.started = 1;
        menus_FrontEnd.initialised = 1;
        menus_MainMenuState.init();
        // The mode in use is the configured one: accepting a screen changes no mode.
        vid_ResolutionCode = config_Block.game_res;
        vid_BitDepth = config_Block.bit_depth;
        render();
    }
    void TearDown() override
    {
        credits_Free();
        if (menus_Running)
            menus_Stop();
        // The model cache and the views outlive a screen; the next test renews the heap they sit on.
        modelview_FreeAll();
        model_Shutdown();
        plat_SetDisplayModes(nullptr, 0);
        joy_Caps = JoyCaps{};
        FrontScreens::TearDown();
    }
    // A click in the middle of a button, by its name.
    void press(const char* name)
    {
        MnuButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        const MnuWindow* w = mnu_FindWindow(b->windowName);
        ASSERT_NE(w, nullptr) << name;
        click(w->x + (b->left + b->right) / 2.0, w->y + (b->top + b->bottom) / 2.0);
        // An activated button shows its press this many frames and takes no other meanwhile.
        frames(MNU_PRESS_FRAMES + 1);
    }
    static std::string fileText(const char* name)
    {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::string text(const char* name)
    {
        const MnuText* t = mnu_FindText(name);
        return t && t->buffer ? t->buffer : "";
    }
};

TEST_P(OptionScreens, the_volume_arrows_move_their_slider_and_accept_writes_the_configuration)
{
    press("options");
    ASSERT_STREQ(menu(), "Options");
    EXPECT_EQ(text("TXTCOMP_MVOL"), "255");
    press("Main_Voldn");
    press("Main_Voldn");
    EXPECT_EQ(config_Block.windows_volume, 255 - 32);
    EXPECT_EQ(mnu_FindScrollBar("MainVol_slider")->position, 223);
    EXPECT_EQ(text("TXTCOMP_MVOL"), "223");
    press("RotorVoldn");
    EXPECT_EQ(config_Block.rotor_volume, 255 - 16);
    EXPECT_EQ(text("tCOMPRotorVol"), "239");
    EXPECT_EQ(text("tCOMPDialogVol"), "255"); // its own field, not the rotor's
    press("bOptAccept");
    const std::string cfg = fileText("swa.cfg");
    EXPECT_NE(cfg.find("windows_volume   = 223"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("rotor_volume"), std::string::npos);
    EXPECT_STREQ(menu(), "startup");
}

TEST_P(OptionScreens, difficulty_wraps_both_ways_and_is_saved_with_the_pilot)
{
    press("options");
    pilot_Current->spDifficulty = 1;
    press("bDifficulty"); // +1 from 1
    EXPECT_EQ(pilot_Current->spDifficulty, -1);
    EXPECT_EQ(button("bDifficulty")->listIndex, -1);
    MnuButton* b = button("bDifficulty");
    std::snprintf(b->param1, sizeof b->param1, "-1");
    difficulty(b, 1); // -1 from -1
    EXPECT_EQ(pilot_Current->spDifficulty, 1);
    press("bOptAccept");
    // The pilot file holds it at offset 3780 of record 0 (after the 8-byte header).
    const std::string sav = fileText("swadmplr.sav");
    ASSERT_EQ(sav.size(), size_t(PILOT_FILE_SIZE));
    const uint8_t* r = reinterpret_cast<const uint8_t*>(sav.data()) + 8 + 3780;
    EXPECT_EQ(int32_t(uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24), 1);
}

TEST_P(OptionScreens, the_flight_choices_set_their_linked_settings)
{
    MnuButton b{};
    PilotProfile& p = *pilot_Current;
    // view 5 is kept at 2 and sets the flight preset 3.
    std::snprintf(b.param1, sizeof b.param1, "5");
    view_set(&b, 1);
    EXPECT_EQ(p.viewMode, 2u);
    EXPECT_EQ(p.controlLayout, 3u);
    // flight presets 1..3 set the view 0..2; 4 keeps it; another number gives preset 0.
    const struct {
        const char* param;
        uint32_t preset, view;
    } presets[] = {{"1", 1, 0}, {"4", 4, 0}, {"3", 3, 2}, {"9", 0, 2}};
    for (const auto& c : presets) {
        std::snprintf(b.param1, sizeof b.param1, "%s", c.param);
        flightctrl_set(&b, 1);
        EXPECT_EQ(p.controlLayout, c.preset) << c.param;
        EXPECT_EQ(p.viewMode, c.view) << c.param;
    }
    // The target device goes 1, 2, then wraps to 1 (flight device 2).
    joy_Caps.flags[0] = 1;
    std::snprintf(b.param1, sizeof b.param1, "2");
    flight_control(&b, 1);
    EXPECT_EQ(p.controllerBits, 2u);
    EXPECT_EQ(p.joystickOn, 1u);
    p.controlBits = 1;
    std::snprintf(b.param1, sizeof b.param1, "1");
    target_device(&b, 1);
    EXPECT_EQ(p.controlBits, 2u);
    EXPECT_EQ(p.mouseOn, 0u); // target device 2 on an even flight device
    target_device(&b, 1);
    EXPECT_EQ(p.controlBits, 1u);
    EXPECT_EQ(p.mouseOn, 1u);
}

TEST_P(OptionScreens, without_a_controller_the_joystick_is_off_and_the_mouse_flies)
{
    PilotProfile& p = *pilot_Current;
    p.joystickOn = 1;
    p.controllerBits = 3;
    MnuButton joy{};
    std::snprintf(joy.callbackName, sizeof joy.callbackName, "joystickonoff");
    EXPECT_EQ(opt_Toggle(&joy, 0), 0);
    EXPECT_EQ(p.joystickOn, 0u);
    EXPECT_EQ(joy.state, MNU_STATE_DISABLED);
    EXPECT_EQ(opt_Toggle(&joy, 1), 0); // it cannot be turned on
    EXPECT_EQ(p.joystickOn, 0u);
    MnuButton both{}, mouse{};
    std::snprintf(both.param1, sizeof both.param1, "3");
    std::snprintf(mouse.param1, sizeof mouse.param1, "1");
    flight_control(&both, 0);
    EXPECT_EQ(p.controllerBits, 1u);
    EXPECT_EQ(both.state, MNU_STATE_DISABLED);
    flight_control(&mouse, 0);
    EXPECT_EQ(mouse.state, MNU_STATE_PRESSED);
}

TEST_P(OptionScreens, strafe_takes_the_joystick_x_axis_from_the_rudder_and_no_binding_keeps_it_twice)
{
    PilotProfile& p = *pilot_Current;
    // Three bindings of the pilot's list: the rudder holds the X axis.
    const struct {
        uint16_t id;
        const char* name;
        uint32_t flags;
    } rows[] = {{400, "rudder", 0x1000 | 0x4000}, {269, "strafe", 0x2000}, {267, "turn", 0}};
    p.keyTableWord = 3;
    for (int i = 0; i < 3; ++i) {
        KeyBinding k{};
        k.id = rows[i].id;
        k.flags = rows[i].flags;
        k.modJoy = 7;
        std::snprintf(k.name, sizeof k.name, "%s", rows[i].name);
        keys_WriteBinding(&k, p.keyBindings + i * KEYS_BINDING_SIZE);
    }
    p.rudderOn = 1;
    MnuButton strafe{};
    std::snprintf(strafe.param1, sizeof strafe.param1, "STRAFE");
    joyXaxis(&strafe, 1);
    EXPECT_EQ(p.joystickAxis, 0u);
    KeyBinding k[3];
    int holders = 0;
    for (int i = 0; i < 3; ++i) {
        keys_ReadBinding(p.keyBindings + i * KEYS_BINDING_SIZE, &k[i]);
        holders += (k[i].flags & 0x1000) ? 1 : 0;
    }
    EXPECT_EQ(holders, 1);
    EXPECT_EQ(k[1].flags, 0x1000u); // the old axis bits 0x3ff000 cleared
    EXPECT_EQ(k[0].flags, 0x4000u);
    EXPECT_EQ(k[0].modJoy, 0);
    EXPECT_EQ(strafe.state, MNU_STATE_PRESSED);
}

TEST_P(OptionScreens, init_controls_reads_the_hat_and_wheel_modes_from_the_bindings)
{
    PilotProfile& p = *pilot_Current;
    const struct {
        const char* name;
        uint8_t joy;
        uint16_t mouse;
    } rows[] = {{"collective_inc", 0x81, 0},  {"collective_dec", 0x82, 0},   {"cycleweaponP", 0x83, 2048},
                {"cycleweaponN", 0x84, 1024}, {"collectiveturbo_inc", 0, 0}, {"collectiveturbo_dec", 0, 0}};
    p.keyTableWord = 6;
    for (int i = 0; i < 6; ++i) {
        KeyBinding k{};
        k.id = uint16_t(500 + i);
        k.joyButton = rows[i].joy;
        k.mouse = rows[i].mouse;
        std::snprintf(k.name, sizeof k.name, "%s", rows[i].name);
        keys_WriteBinding(&k, p.keyBindings + i * KEYS_BINDING_SIZE);
    }
    p.controlLayout = 0;
    options_InitControls();
    EXPECT_EQ(options_Modes.hat, 2);
    EXPECT_EQ(options_Modes.wheel, 2);
    EXPECT_EQ(p.controlLayout, 2u);
}

// ---------------------------------------------------------------- display

struct ResolutionCase {
    const char* name;
    int32_t from, step, to;
};
const ResolutionCase kResolution[] = {
    {"up_wraps_through_the_top_to_640x480", 6, 1, 4},
    {"down_from_640x480_wraps_to_1024x768", 4, -1, 6},
    {"down_from_index_0_wraps_to_10_and_on", 0, -1, 6},
};

TEST_P(OptionScreens, the_resolution_steps_only_to_available_modes)
{
    for (const ResolutionCase& c : kResolution) {
        for (int32_t& f : config_ResAvailable)
            f = 0;
        config_ResAvailable[4] = config_ResAvailable[6] = 1;
        config_Block.game_res = c.from;
        MnuButton b{};
        std::snprintf(b.param1, sizeof b.param1, "%d", c.step);
        CB_Resolution(&b, 1);
        EXPECT_EQ(config_Block.game_res, c.to) << c.name;
    }
    // With nothing else available the old index stays.
    for (int32_t& f : config_ResAvailable)
        f = 0;
    config_Block.game_res = 5;
    MnuButton b{};
    std::snprintf(b.param1, sizeof b.param1, "1");
    CB_Resolution(&b, 1);
    EXPECT_EQ(config_Block.game_res, 5);
}

TEST_P(OptionScreens, gamma_depth_and_detail_steps_keep_to_their_ranges)
{
    MnuScrollBar bar{};
    Gamma_slider(&bar, 15);
    EXPECT_FLOAT_EQ(config_Block.gamma, 2.0f);
    Gamma_slider(&bar, 0);
    EXPECT_FLOAT_EQ(config_Block.gamma, 0.5f);
    MnuButton depth{};
    std::snprintf(depth.param1, sizeof depth.param1, "16");
    config_Block.bit_depth = 32;
    CB_BitDepth(&depth, 1);
    // 48 is above the highest depth this machine's preset allows (16 or 32): back to 16.
    EXPECT_EQ(config_Block.bit_depth, 16);
    MnuButton terrain{};
    std::snprintf(terrain.callbackName, sizeof terrain.callbackName, "CB_TerrainDetail");
    std::snprintf(terrain.param1, sizeof terrain.param1, "-1");
    config_Block.terrain_detail = 0;
    display_Detail(&terrain, 1);
    EXPECT_GE(config_Block.terrain_detail, 0); // wraps to the highest level, never below 0
    EXPECT_EQ(terrain.listIndex, config_Block.terrain_detail);
}

TEST_P(OptionScreens, choosing_1280x1024_disables_the_anti_alias_button)
{
    MnuButton aa{};
    config_Block.game_res = 7;
    CB_FSAntiAlias(&aa, 0);
    EXPECT_EQ(aa.state, MNU_STATE_DISABLED);
    EXPECT_EQ(aa.listIndex, 1);
}

TEST_P(OptionScreens, a_mode_the_display_lacks_falls_back_below_800x600_taking_each_failure_off_the_mask)
{
    // The display offers 640x480 only: 1280x1024 (twice), 1024x768 and 800x600 fail, 640x480 is set.
    const PlatDisplayMode small[] = {{640, 480, 32}};
    plat_SetDisplayModes(small, 1);
    config_Block.resMask = 0xFF;
    config_ApplyResolutionMask();
    config_Block.game_res = 7;
    config_Block.antialias_mode = 4;
    vidtest_HighestMode = 7;
    press("options");
    menus_ApplyDisplayMode();
    EXPECT_EQ(config_Block.game_res, 4);
    EXPECT_EQ(vid_ResolutionCode, 4);
    // 1280x1024, 1024x768 and 800x600 are taken off; 1280x1024 set anti-aliasing 1.
    EXPECT_EQ(config_Block.resMask, 0xFFu & ~0x4u & ~0x8u & ~0x10u);
    EXPECT_EQ(vidtest_HighestMode, 4);
    EXPECT_EQ(config_Block.antialias_mode, 1);
    EXPECT_EQ(config_ResAvailable[5], 0);
    EXPECT_EQ(config_ResAvailable[6], 0);
    EXPECT_EQ(config_ResAvailable[7], 0);
    EXPECT_EQ(menus_DisplayModeChanged(), 0);
    // The front end came back on the screen the player was on.
    EXPECT_STREQ(menu(), "Options");
    EXPECT_EQ(vid_ScreenWidth, 640);
}

TEST_P(OptionScreens, the_controls_screen_names_its_device_page_from_the_start)
{
    press("options");
    press("bOptControls");
    ASSERT_STREQ(menu(), "KeyRemap");
    EXPECT_EQ(text("tPage"), "Keyboard");
    press("tPage1");
    EXPECT_EQ(text("tPage"), "Mouse");
    press("tPage0");
    EXPECT_EQ(text("tPage"), "Keyboard");
}

// ---------------------------------------------------------------- pilots

TEST_P(OptionScreens, the_pilot_screen_chooses_renames_and_resets_pilots)
{
    // The game's texts name new pilots, as at the program's start.
    struct GameTexts {
        GameTexts() { game_TextTable = text_LoadTable("gametext.bin", TEXT_ID_STARTUP); }
        ~GameTexts()
        {
            if (game_TextTable)
                mem_FreeMem(game_TextTable);
            game_TextTable = nullptr;
        }
    } texts;
    ASSERT_NE(game_TextTable, nullptr);
    pilot_LoadFile();
    press("options");
    press("bOptPilots");
    ASSERT_STREQ(menu(), "Pilots");
    EXPECT_TRUE(mnu_FindWindow("wCP_SUMMARY")->visible);
    EXPECT_EQ(text("tPilot0"), "Pilot"); // new pilots take the sample's names
    EXPECT_EQ(text("tPilot1"), "Empty");
    // Statistics turns to the details page and back; the page has figures to show.
    press("bPilMode");
    EXPECT_FALSE(mnu_FindWindow("wCP_SUMMARY")->visible);
    EXPECT_TRUE(mnu_FindWindow("wCP_DETAILS")->visible);
    EXPECT_TRUE(mnu_FindWindow("wCP_STATS")->visible);
    for (const char* figure : {"tPilotsStatS_1", "tPilotsStatS_9", "tPilotsStatS_10"})
        EXPECT_EQ(text(figure), "0") << figure;
    press("bPilMode");
    EXPECT_TRUE(mnu_FindWindow("wCP_SUMMARY")->visible);
    EXPECT_FALSE(mnu_FindWindow("wCP_DETAILS")->visible);
    press("bPilot2");
    EXPECT_EQ(config_Block.player_index, 2);
    EXPECT_EQ(pilot_Current, &pilot_Profiles[2]);
    press("bRename");
    ASSERT_TRUE(mnu_IsTextEntryActive());
    sdlinput::type("Kestrel");
    sdlinput::tap("Return");
    frames(3);
    EXPECT_STREQ(pilot_Profiles[2].name, "Kestrel");
    EXPECT_EQ(text("tPilot2"), "Kestrel");
    press("bPilAccept");
    {
        const std::string sav = fileText("swadmplr.sav");
        ASSERT_EQ(sav.size(), size_t(PILOT_FILE_SIZE));
        EXPECT_EQ(sav.substr(8 + 2 * PILOT_RECORD_SIZE + 4, 8), std::string("Kestrel\0", 8));
        EXPECT_NE(fileText("swa.cfg").find("player_index\t  = 2"), std::string::npos);
    }
    // Reset makes the record new, named by the "CS_NONAME" text.
    press("bOptPilots");
    pilot_Profiles[2].spKills = 9;
    press("bDelete");
    EXPECT_STREQ(pilot_Profiles[2].name, "Empty");
    EXPECT_EQ(pilot_Profiles[2].spKills, 0u);
}

TEST_P(OptionScreens, the_statistics_show_totals_ranks_and_the_campaign_table)
{
    PilotProfile& p = *pilot_Current;
    std::memset(p.stats, 0, sizeof p.stats);
    std::memset(p.missionDifficulty, 0, sizeof p.missionDifficulty);
    p.missionDifficulty[0] = 3;
    p.missionDifficulty[4] = 2;
    // Campaign 1, mission 2: played 4 times, failed once.
    PilotMissionStat& a = p.stats[0];
    a.mission = 1;
    a.difficulty = 2;
    a.played = 4;
    a.failed = 1;
    a.bestPoints = 3000;
    a.hitCounts[0] = 5, a.hitCounts[1] = 6, a.hitCounts[2] = 7;
    a.enemyCounts[0] = 8, a.enemyCounts[1] = 9, a.enemyCounts[2] = 10;
    a.objectives = 2, a.teams = 3, a.hits14 = 11;
    // Campaign 2: its values push the 16- and 8-bit totals past their width.
    PilotMissionStat& b = p.stats[1];
    b.mission = 2;
    b.difficulty = 1;
    b.bestPoints = 2000;
    b.hitCounts[1] = 32765;
    b.objectives = 126;
    b.hits14 = 32760;
    pilot_Screen = PilotScreen{0, 1};
    pilot_BuildStatsText();
    const PilotStatTexts& t = pilot_StatTexts;
    EXPECT_STREQ(t.totals[0], "5");
    EXPECT_STREQ(t.totals[1], "5000");
    EXPECT_STREQ(t.totals[2], "127/3");                   // 2 + 126 stops at 127
    EXPECT_STREQ(t.totals[3], "32767/8");                 // 6 + 32000 stops at 32767
    EXPECT_STREQ(t.totals[4], "12/19");                   // 7 + 5, 10 + 9
    EXPECT_STREQ(t.totals[5], "32767");                   // 11 + 32760
    EXPECT_STREQ(t.totals[6], "Chief Warrant Officer 2"); // 5000 is the second rank
    // Row 1 is mission 2 of campaign 1; it has no string table: the "MISSION_UNK" text.
    EXPECT_STREQ(t.table[0][1], "Unknown mission");
    EXPECT_STREQ(t.table[1][1], "3/4");
    EXPECT_STREQ(t.table[2][1], "3000");
    EXPECT_STREQ(t.table[3][1], "2/3");
    EXPECT_STREQ(t.table[4][1], "6/8");
    EXPECT_STREQ(t.table[5][1], "12/19");
    EXPECT_STREQ(t.table[6][1], "11");
    EXPECT_STREQ(t.table[0][0], ""); // mission 1 has no results
}

TEST_P(OptionScreens, ranks_faces_and_pilot_numbers_keep_to_their_tables)
{
    const std::pair<int32_t, const char*> ranks[] = {{0, "RANK_WO"},        {4999, "RANK_WO"},   {5000, "RANK_WO2"},
                                                     {114999, "RANK_LTCO"}, {164999, "RANK_CO"}, {200000, "RANK_CO"}};
    for (auto [score, name] : ranks)
        EXPECT_STREQ(pilot_RankName(score), name) << score;
    MnuButton face{};
    std::snprintf(face.param1, sizeof face.param1, "1");
    pilot_Current->faceIndex = 2;
    changeface(&face, 1);
    EXPECT_EQ(pilot_Current->faceIndex, 0u);
    std::snprintf(face.param1, sizeof face.param1, "-1");
    changeface(&face, 1);
    EXPECT_EQ(pilot_Current->faceIndex, 2u);
    MnuButton five{};
    std::snprintf(five.param1, sizeof five.param1, "5");
    config_Block.player_index = 1;
    pilot_Current = &pilot_Profiles[1];
    change_player(&five, 1);
    EXPECT_EQ(config_Block.player_index, 1);
    EXPECT_EQ(pilot_Current, &pilot_Profiles[1]);
}

// ---------------------------------------------------------------- credits and model views

TEST_P(OptionScreens, the_credits_scroll_up_with_spaces_for_underscores_and_go_back_when_done)
{
    press("credits");
    ASSERT_STREQ(menu(), "Credits");
    // nlist.kda: the logo, two empty lines, then four texts with empty lines between, from 520 down.
    ASSERT_EQ(credits_LineCount(), 5);
    EXPECT_EQ(credits_Line(0)->window, mnu_FindWindow("wCredLogo"));
    EXPECT_STREQ(credits_Line(2)->text, "Made_by_the_data_kit");
    const float space = std::trunc(34.0f * float(H) / 600.0f);
    EXPECT_FLOAT_EQ(credits_Line(1)->y - credits_Line(0)->y, 3 * space);
    // The text draws where it has scrolled to, centred on 400 with blanks for '_'.
    const float rate = float(H) / 600.0f;
    const float before = credits_Line(4)->y;
    render();
    EXPECT_FLOAT_EQ(credits_Line(4)->y, before - rate);
    // Enough frames for the last line to pass 50 units above the top: back at the start.
    const int frames = int((before + 60.0f) / rate) + 2;
    for (int i = 0; i < frames && std::string(menu()) == "Credits"; ++i)
        render();
    EXPECT_STREQ(menu(), "startup");
    EXPECT_EQ(credits_LineCount(), 0);
}

TEST_P(OptionScreens, credits_without_lines_stay_until_the_back_button)
{
    folder.write("nlist.kda", std::string("[ENV]\r\nSCROLL_RATE = 5.0\r\n"));
    file_SetLooseFirst(1);
    press("credits");
    ASSERT_STREQ(menu(), "Credits");
    EXPECT_EQ(credits_LineCount(), 0);
    for (int i = 0; i < 200; ++i)
        render();
    EXPECT_STREQ(menu(), "Credits");
    press("bB_BackCred");
    EXPECT_STREQ(menu(), "startup");
    file_SetLooseFirst(0);
}

INSTANTIATE_TEST_SUITE_P(Size, OptionScreens, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace
