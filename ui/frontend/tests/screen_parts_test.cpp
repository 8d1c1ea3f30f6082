// The colour tweak's conversions and file, the video test's choices and its
// dialog, video playback through the outside player, the loadout's weapon
// list and the model views, on the sample data set.
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/window.h"
#include "foundation/platform/winmain.h"
#include "foundation/text/str.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "terrain_fx/sky/sky.h"
#include "ui/frontend/colortweak.h"
#include "ui/frontend/credits.h"
#include "ui/frontend/loadout.h"
#include "ui/frontend/tests/frontend_fixture.h"
#include "ui/frontend/video.h"
#include "ui/frontend/vidtest.h"
#include "world/weapons/wpnslots.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class ScreenParts : public fronttest::FrontScreens {
protected:
    void TearDown() override
    {
        if (menus_Running)
            menus_Stop();
        // The model cache and the views outlive a screen; the next test renews the heap they sit on.
        modelview_FreeAll();
        model_Shutdown();
        plat_SetDisplayModes(nullptr, 0);
        FrontScreens::TearDown();
    }
    // The front end as its own start leaves it, on the fixture's library.
    void startFrontEnd()
    {
        menus_FrontEnd.started = 1;
        menus_FrontEnd.initialised = 1;
        menus_MainMenuState.init();
        render();
    }
};

std::string fileText(const char* name)
{
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------- colour tweak

struct HsvCase {
    int32_t r, g, b, h, s, v;
};
// Worked out by hand from the hexcone formulas.
const HsvCase kHsv[] =
    {
        {255, 0, 0, 0, 255, 255},     {0, 0, 255, 240, 255, 255}, {0, 255, 0, 120, 255, 255},
        {255, 255, 0, 60, 255, 255},  {128, 128, 128, 0, 0, 128}, {0, 0, 0, 0, 0, 0},
        {255, 0, 128, 329, 255, 255}, // (r - g) / d is negative: 360 - 30.1
};

TEST(ColourTweak, rgb_and_hsv_convert_by_the_hexcone)
{
    for (const HsvCase& c : kHsv) {
        int32_t h, s, v;
        tw_RgbToHsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
    const struct {
        int32_t h, s, v, r, g, b;
    } back[] = {{0, 255, 255, 255, 0, 0},
                {240, 255, 255, 0, 0, 255},
                {360, 255, 255, 255, 0, 0},
                {90, 0, 77, 77, 77, 77},
                {120, 255, 255, 0, 255, 0}};
    for (const auto& c : back) {
        int32_t r, g, b;
        tw_HsvToRgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.h;
        EXPECT_EQ(g, c.g) << c.h;
        EXPECT_EQ(b, c.b) << c.h;
    }
}

// The environment is program-wide: the next test's world is lit by the one left here.
struct KeepEnvironment {
    const decltype(sky_Env) saved = sky_Env;
    ~KeepEnvironment() { sky_Env = saved; }
};

TEST_P(ScreenParts, the_colour_file_has_nine_lines_without_the_fog)
{
    // The colours of a loaded map (the getters give the current ones).
    const KeepEnvironment keep;
    sky_SetWaterColor(0x102030);
    sky_Env.sun.current = 0xFFEE00;
    sky_Env.fog.current = 0x777777;
    ASSERT_EQ(tweak_WriteFile("envcolor.txt"), 0);
    const std::string t = fileText("envcolor.txt");
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 9);
    EXPECT_EQ(t.find("water_rgb\t16,32,48\n"), 0u);
    EXPECT_NE(t.find("\nsun_rgb\t255,238,0\n"), std::string::npos);
    EXPECT_EQ(t.find("fog_rgb\t"), t.find("skyfog_rgb\t") + 3); // only inside "skyfog_rgb"
    EXPECT_EQ(t.substr(t.rfind('\n', t.size() - 2) + 1, 11), "skyfog_rgb\t");
    EXPECT_EQ(tweak_GetColor(8), 0u); // kinds 8 and 9 do not exist
    tweak_SetColor(9, 0xFFFFFF);
}

TEST_P(ScreenParts, the_tweak_overlay_edits_a_colour_live_and_cancel_puts_it_back)
{
    mnu_Shutdown();
    ASSERT_EQ(menus_OpenInGameMenu("swadbgov.mnu", tweak_Setup), 1);
    render();
    const KeepEnvironment keep;
    sky_Env.sky.base = sky_Env.sky.current = 0x204080;
    MnuButton* sky = mnu_FindButton("twSky");
    ASSERT_NE(sky, nullptr);
    ASSERT_TRUE(sky->onActivate.bound());
    tw_choice(sky, 1);
    EXPECT_EQ(tweak_State.kind, 3);
    EXPECT_STREQ(mnu_FindText("TXT_RGB_VALUE")->buffer, "( 32, 64,128)");
    render();
    MnuScrollBar* red = mnu_FindScrollBar("SCROLL_R");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->position, 32);
    tw_Scroll(red, 200);                    // the red slider moved to 200
    EXPECT_EQ(sky_Env.sky.base, 0xC84080u); // the weather eases the sky toward it
    // The HSV sliders followed without calling back: V is the maximum, 200.
    EXPECT_EQ(mnu_FindScrollBar("SCROLL_V")->position, 200);
    tw_accept(mnu_FindButton("twCancel"), 2);
    EXPECT_EQ(sky_Env.sky.base, 0x204080u);
    menus_CloseInGameMenu();
}

// ---------------------------------------------------------------- video test

TEST(VideoTest, game_resolution_recommendation_and_names_follow_the_capabilities)
{
    GhwCaps none{}, tl{}, full{}, dx8{}, multi{};
    tl.hwTransformLight = 1;
    full.hwTransformLight = full.hwVertexShaders = full.hwPixelShaders = 1;
    dx8.dx8Driver = 1;
    multi.maxSimultaneousTextures = 2;
    EXPECT_EQ(vidtest_GameRes(&none), 4);
    EXPECT_EQ(vidtest_GameRes(&tl), 5);
    EXPECT_EQ(vidtest_GameRes(&full), 6);
    GhwCaps both = dx8;
    both.maxSimultaneousTextures = 4;
    const GhwCaps* list1[] = {&multi, &dx8, &both};
    EXPECT_EQ(vidtest_Recommend(list1, 3), 2);
    const GhwCaps* list2[] = {&multi, &dx8};
    EXPECT_EQ(vidtest_Recommend(list2, 2), 1);
    const GhwCaps* list3[] = {&none, &multi};
    EXPECT_EQ(vidtest_Recommend(list3, 2), 1);
    const GhwCaps* list4[] = {&none};
    EXPECT_EQ(vidtest_Recommend(list4, 1), -1);
    EXPECT_STREQ(vidtest_ModeName(6), "1024x768");
    EXPECT_STREQ(vidtest_ModeName(11), "Unknown");
    const uint8_t g[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_STREQ(vidtest_FormatGuid(g), "12345678-9ABC-DEF0-0102030405060708");
}

TEST_P(ScreenParts, the_video_test_records_the_modes_the_display_shows_and_writes_the_configuration)
{
    // The test runs with no menu up (start-up, or the display screen's stopped front end).
    mnu_Shutdown();
    std::filesystem::remove("_VIDTEST.TXT"); // the sample set's, which skips the test
    // Up to 800x600 fits the display; 1024x768 and 1280x1024 do not.
    const PlatDisplayMode modes[] = {{800, 600, 32}};
    plat_SetDisplayModes(modes, 1);
    config_Block.resMask = 0xFF;
    config_Block.game_res = 9;
    vidtest_Run();
    EXPECT_EQ(vidtest_Ran, 1);
    EXPECT_EQ(config_Block.resMask & 0x18u, 0u); // 1024x768 and 1280x1024 failed
    EXPECT_EQ(config_Block.resMask & 0xE0u, 0u); // the modes above are not tested: cleared
    EXPECT_LE(vidtest_HighestMode, 5);
    EXPECT_EQ(config_Block.game_res, vidtest_GameRes(gfx_GetConfigCaps()));
    const std::string cfg = fileText("swa.cfg");
    EXPECT_NE(cfg.find("hw3d_res1024x768"), std::string::npos);
    // With "_VIDTEST.TXT" there the test does nothing more.
    folder.write("_VIDTEST.TXT", std::string("x"));
    config_Block.resMask = 0xFF;
    vidtest_Run();
    EXPECT_EQ(config_Block.resMask, 0xFFu);
    // The test leaves no device behind; the game sets its mode afterwards.
    plat_SetDisplayModes(nullptr, 0);
    ASSERT_EQ(vid_SetMode(4), 1);
}

TEST(VideoTest, the_device_dialog_shows_the_choice_and_its_report_on_a_display)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    PlatChoiceDialog d{};
    d.title = "Select Device";
    d.prompt = "Choose the 3D display device.";
    d.choices[0] = "First card";
    d.choices[1] = "Second card";
    d.count = 2;
    d.bold = 1;
    d.describe = [](int32_t choice, char* text, uint32_t size, void*) {
        std::snprintf(text, size, "\r\nDevice %d:\r\n", static_cast<int>(choice));
    };
    d.autoChoice = 1;
    d.autoButton = 1;
    EXPECT_EQ(plat_RunChoiceDialog(&d), 1);
    EXPECT_EQ(d.selected, 1);
    EXPECT_STREQ(d.shownInfo, "\r\nDevice 1:\r\n");
    d.autoChoice = 0;
    d.autoButton = 2;
    EXPECT_EQ(plat_RunChoiceDialog(&d), 0);
}

// ---------------------------------------------------------------- video playback

TEST_P(ScreenParts, a_missing_player_or_video_is_logged_and_nothing_stops)
{
    const VideoCounters before = video_Counters;
    std::snprintf(video_PlayerCommand, sizeof video_PlayerCommand, "no-such-player -fs");
    video_Play("swaINTRO.BIK");
    std::snprintf(video_PlayerCommand, sizeof video_PlayerCommand, "sh -c true");
    video_Play("no-such-video.bik");
    EXPECT_EQ(video_Counters.missing, before.missing + 2);
    EXPECT_EQ(video_Counters.started, before.started);
    EXPECT_EQ(menus_FrontEnd.started, 0); // the fixture's library was never stopped by a play
    std::snprintf(video_PlayerCommand, sizeof video_PlayerCommand, "ffplay -autoexit -fs");
}

TEST_P(ScreenParts, the_player_runs_with_its_arguments_and_the_front_end_comes_back_on_its_screen)
{
    // A player of our own in the data-set folder's "swaSETUP": it writes its arguments down.
    std::filesystem::create_directories("swaSETUP");
    folder.write("swaSETUP/fakeplay", std::string("#!/bin/sh\necho \"$@\" > played.txt\nexit 3\n"));
    std::filesystem::permissions("swaSETUP/fakeplay", std::filesystem::perms::owner_all);
    folder.write("swaWIN.BIK", std::string("video"));
    std::snprintf(video_PlayerCommand, sizeof video_PlayerCommand, "fakeplay -autoexit -fs");
    const char saved[3] = {sys_DataSetFolder[0], sys_DataSetFolder[1], sys_DataSetFolder[2]};
    std::snprintf(sys_DataSetFolder, sizeof sys_DataSetFolder, ".");
    startFrontEnd();
    click(400, 332); // Options
    ASSERT_STREQ(menu(), "Options");
    const VideoCounters before = video_Counters;
    vid_ResolutionCode = 4;
    video_Play("swaWIN.BIK");
    std::memcpy(sys_DataSetFolder, saved, sizeof saved);
    std::snprintf(video_PlayerCommand, sizeof video_PlayerCommand, "ffplay -autoexit -fs");
    EXPECT_EQ(video_Counters.started, before.started + 1);
    EXPECT_EQ(video_Counters.exitCode, 3);
    const std::string args = fileText("played.txt");
    EXPECT_EQ(args.substr(0, 13), "-autoexit -fs");
    EXPECT_NE(args.find("swaWIN.BIK"), std::string::npos);
    EXPECT_EQ(menus_FrontEnd.started, 1);
    EXPECT_STREQ(menu(), "Options");
}

// ---------------------------------------------------------------- loadout

TEST_P(ScreenParts, the_loadout_list_holds_the_choices_and_the_knife_however_large_a_family)
{
    weapon_ClearDefs();
    ASSERT_EQ(weapon_LoadDefs("weapon.def"), 0);
    loadout_Setup();
    LoadoutState& s = loadout_State;
    // Every weapon of the sample offered as a primary, and one family for all 24 numbers.
    s.lists[0].count = 0;
    for (int32_t i = 1; i <= 24; ++i)
        if (weapon_GetDef(i))
            s.lists[0].def[s.lists[0].count++] = i;
    ASSERT_GT(s.lists[0].count, 0);
    s.lists[1].count = s.lists[2].count = 0;
    s.grenades = 0;
    uint8_t list[WPNLIST_BYTES];
    const int32_t n = loadout_BuildList(list, [](int32_t) { return 1; });
    EXPECT_LE(n, WPNLIST_ENTRIES);
    EXPECT_EQ(list[WPNLIST_BYTES - 1], 0); // nothing written past the 25 entries
    const char* last = reinterpret_cast<const char*>(list + (n - 1) * WPNLIST_ENTRY + 1);
    EXPECT_STREQ(last, "WPN_KNIFE");
    EXPECT_STREQ(reinterpret_cast<const char*>(list + 1), weapon_GetDef(s.lists[0].def[0])->name);
    // No family: the choice and the knife alone; a grenade counts only from 1.
    const int32_t alone = loadout_BuildList(list, loadout_WeaponFamily);
    EXPECT_EQ(alone, 2);
    weapon_ClearDefs();
}

TEST_P(ScreenParts, the_grenade_and_weapon_buttons_step_their_counts_and_lists)
{
    loadout_Setup();
    LoadoutState& s = loadout_State;
    s.grenades = 1;
    s.grenadeCount[0] = 0;
    MnuButton less{}, more{};
    std::snprintf(less.param1, sizeof less.param1, "-1");
    std::snprintf(more.param1, sizeof more.param1, "1");
    wd_grenade(&less, 1);
    EXPECT_EQ(s.grenadeCount[0], 0);
    wd_grenade(&more, 1);
    wd_grenade(&more, 1);
    EXPECT_STREQ(s.grenadeText[0], "2");
    s.lists[0].count = 3;
    s.lists[0].def[0] = s.lists[0].def[1] = s.lists[0].def[2] = 1;
    s.lists[0].current = 0;
    wd_weapon_change(&less, 1);
    EXPECT_EQ(s.lists[0].current, 2); // back from the first is the last
    wd_weapon_change(&more, 1);
    EXPECT_EQ(s.lists[0].current, 0);
}

// ---------------------------------------------------------------- model views

TEST_P(ScreenParts, two_images_of_one_model_share_a_view_that_outlives_the_first_release)
{
    MnuImage a{}, b{};
    std::snprintf(a.name, sizeof a.name, "viewA");
    std::snprintf(a.file, sizeof a.file, "crate01.3di");
    std::snprintf(b.name, sizeof b.name, "viewB");
    std::snprintf(b.file, sizeof b.file, "crate01.3di");
    const char* texts[] = {"CTRLREG=SLOT=SWING;TYPE=1;START=0;END=4;DELTA=2;RATE=0;LOOP=1",
                           "mouse_in_ctrlreg=SLOT=TALK;START=0;END=9;DELTA=1;RATE=0;INITIAL=5",
                           "LBUTTON_CTRLREG=SLOT=DEATH;TYPE=1;START=1;END=3;DELTA=1;RATE=0"};
    init_3di(&a, a.file, 3, texts);
    init_3di(&b, b.file, 0, nullptr);
    ModelView* v = modelview_Find("viewA");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(modelview_Find("viewB"), nullptr); // found by its own image's name only
    EXPECT_EQ(v->refs, 2);
    EXPECT_EQ(v->steady.count, 1);
    EXPECT_EQ(v->hover.count, 1);
    EXPECT_EQ(v->click.count, 1);
    const int32_t swing = model_FindChannel("SWING"), talk = model_FindChannel("TALK"),
                  death = model_FindChannel("DEATH");
    // Steady: 0, 2, 4, then past 4 it starts again at 0.
    const int32_t steady[] = {0, 2, 4, 0};
    for (int32_t i = 0; i < 4; ++i) {
        modelview_Step(v, 100u + uint32_t(i), false);
        EXPECT_EQ(model_ChannelValues[swing], steady[i] * 65536) << i;
    }
    // Hover runs while the pointer is inside; the steady list stops meanwhile.
    modelview_Step(v, 200, true);
    EXPECT_EQ(model_ChannelValues[talk], 5 * 65536);
    EXPECT_EQ(model_ChannelValues[swing], 0);
    // A left press anywhere starts the click animation at START; it stops past END.
    modelview_OnMouse(MOUSE_LDOWN, 1);
    EXPECT_EQ(v->clicking, 1);
    for (int32_t i = 0; i < 5; ++i)
        modelview_Step(v, 300u + uint32_t(i), false);
    EXPECT_EQ(model_ChannelValues[death], 3 * 65536);
    EXPECT_EQ(v->clicking, 0);
    uninit_3di(&a);
    EXPECT_EQ(modelview_Find("viewA"), v);
    uninit_3di(&b);
    EXPECT_EQ(modelview_First(), nullptr);
    std::memset(model_ChannelValues, 0, sizeof model_ChannelValues);
}

INSTANTIATE_TEST_SUITE_P(Parts, ScreenParts, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace
