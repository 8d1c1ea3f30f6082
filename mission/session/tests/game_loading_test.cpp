// The loading screen: the meter and the seven-segment number drawn on a real
// device and read back, the whole screen at both sizes against its picture,
// the redraw rules, the picture choice, the error lines, the menu-reload
// picture, and the game fonts chosen by the screen width.
#include "mission/session/game_loading.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/errqueue.h"
#include "foundation/text/errlog.h"
#include "glib2/resources/gfont.h"
#include "glib2/resources/gimage.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "platform/clock.h"
#include "mission/session/game.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "render/image/image.h"
#include "testsupport/fontfixture.h"
#include "testsupport/screen.h"
#include "tools/datakit/pcx.h"
#include "tools/datakit/sample.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct FontCase {
    int32_t font, width;
    const char* file;
    int32_t scale; // 16.16, worked out by hand: width x 65536 / divisor, truncated
};

class GameFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(GameFonts, file_and_scale_follow_the_screen_width)
{
    const FontCase& c = GetParam();
    GameFontChoice got = game_ChooseFont(c.font, c.width);
    EXPECT_STREQ(got.file, c.file);
    EXPECT_EQ(got.scale, c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, GameFonts,
    ::testing::Values(FontCase{0, 640, "arial12b.fnt", 65536}, FontCase{0, 320, "arial12b.fnt", 32768},
                      FontCase{0, 800, "arial14b.fnt", 65536}, FontCase{0, 1024, "arial16b.fnt", 65536},
                      FontCase{0, 1280, "arial16b.fnt", 81920}, // 1.25
                      FontCase{0, 1600, "arial16b.fnt", 102400},
                      // between 641 and 1023 other than 800: the 640 font, divisor 640
                      FontCase{0, 641, "arial12b.fnt", 65638}, FontCase{0, 768, "arial12b.fnt", 78643},
                      FontCase{0, 801, "arial12b.fnt", 82022}, FontCase{0, 1023, "arial12b.fnt", 104755},
                      FontCase{1, 800, "Serpen24.fnt", 65536}, FontCase{1, 1024, "Serpen24.fnt", 83886},
                      FontCase{2, 640, "Serpe36b.fnt", 52428}, FontCase{2, 1280, "Serpe36b.fnt", 104857}));

class Drawing : public ghwtest::Library {
protected:
    void SetUp() override
    {
        start(GPU_BACKEND_GL);
        clear(0xFF102030);
    }
    void clear(uint32_t c)
    {
        Ghw.SetClearColor(c);
        Ghw.SetClearDepth(1.0f);
        ASSERT_EQ(Ghw.Clear(nullptr, 3), 0);
    }
    static uint32_t rgb(uint32_t p) { return p & 0xFFFFFF; }
    // Every pixel against the expected colour of its position.
    void expectPixels(const std::function<uint32_t(int, int)>& want)
    {
        std::vector<uint32_t> px = pixels();
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (rgb(px[y * kW + x]) != want(x, y) && ++wrong < 8)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << rgb(px[y * kW + x])
                                  << " instead of " << want(x, y);
        EXPECT_EQ(wrong, 0);
    }
    static bool in(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    // A number in white on black, read back.
    std::vector<uint32_t> drawNumber(int x, int y, int w, int h, int value)
    {
        clear(0xFF000000);
        Ghw.BeginScene();
        Ghw.SetDrawColor(0xFFFFFFFF);
        game_DrawSegmentNumber(x, y, w, h, value);
        Ghw.EndScene();
        return pixels();
    }
};

// The frame of a meter at (L, T) of width w and height h: black outside, the
// grey ring, black inside, the background beyond.
uint32_t framePixel(int x, int y, int L, int T, int w, int h, uint32_t background)
{
    if (!(x >= L && x < L + w + 6 && y >= T && y < T + h + 6))
        return background;
    if (!(x >= L + 1 && x < L + w + 5 && y >= T + 1 && y < T + h + 5))
        return 0x000000;
    if (!(x >= L + 2 && x < L + w + 4 && y >= T + 2 && y < T + h + 4))
        return 0xC0C0C0;
    return 0x000000;
}

TEST_F(Drawing, meter_at_half_fills_half_the_inner_width_inside_the_grey_ring)
{
    Ghw.BeginScene();
    game_DrawMeter(10, 5, 40, 10, 0, 50, 0x112233);
    Ghw.EndScene();
    // Fill ends at 10 + 4 + 42 x 50 / 100 = 35: columns 13..33, rows 8..17.
    expectPixels([](int x, int y) {
        if (in(x, y, 13, 8, 34, 18))
            return 0x112233u;
        return framePixel(x, y, 10, 5, 40, 10, 0x102030);
    });
}

struct MeterCase {
    const char* what;
    int32_t percent;
    uint32_t colour; // the fill's colour, 0 = blinking red
    int32_t fillEnd; // first column past the fill
};

class MeterColours : public Drawing, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(MeterColours, colour_0_picks_by_the_percent_and_the_fill_stops_at_the_inner_edge)
{
    const MeterCase& c = GetParam();
    Ghw.BeginScene();
    game_DrawMeter(2, 2, 40, 10, 0, c.percent, 0);
    Ghw.EndScene();
    std::vector<uint32_t> px = pixels();
    auto at = [&](int x, int y) { return rgb(px[y * kW + x]); };
    if (c.fillEnd > 5) {
        uint32_t got = at(5, 6);
        if (c.colour)
            EXPECT_EQ(got, c.colour);
        else
            EXPECT_TRUE(got == 0xFF4040 || got == 0xA02020) << std::hex << got;
        EXPECT_EQ(at(c.fillEnd - 1, 6), got);
    }
    EXPECT_EQ(at(c.fillEnd, 6), 0x000000u);
}

// Inner width 42 from column 6 (L + 4); the fill runs from column 5 to E - 2.
INSTANTIATE_TEST_SUITE_P(Percents, MeterColours,
                         ::testing::Values(MeterCase{"zero_draws_no_fill", 0, 0, 5},
                                           MeterCase{"negative_counts_as_zero", -20, 0, 5},
                                           MeterCase{"green_up_to_90", 90, 0x00FF00, 42}, // E = 6 + 37 = 43
                                           MeterCase{"yellow_above_90", 91, 0xE0E000, 43},
                                           MeterCase{"yellow_at_100", 100, 0xE0E000, 45}, // E 48 cut to 46
                                           MeterCase{"red_above_100", 101, 0xFF0000, 45},
                                           MeterCase{"red_at_150", 150, 0xFF0000, 45},
                                           MeterCase{"blinking_above_150", 151, 0, 45}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(Drawing, marker_sets_the_100_percent_point_and_draws_its_line)
{
    Ghw.BeginScene();
    game_DrawMeter(10, 5, 40, 10, 20, 100, 0x2040F0);
    Ghw.EndScene();
    // E = 10 + 4 + 20 = 34: fill columns 13..32; the marker line at 10 + 3 + 20 = 33.
    std::vector<uint32_t> px = pixels();
    auto at = [&](int x, int y) { return rgb(px[y * kW + x]); };
    EXPECT_EQ(at(13, 10), 0x2040F0u);
    EXPECT_EQ(at(32, 10), 0x2040F0u);
    for (int y = 8; y < 18; ++y)
        EXPECT_EQ(at(33, y), 0xA0A0A0u) << y;
    EXPECT_EQ(at(34, 10), 0x000000u);
}

TEST_F(Drawing, meter_is_placed_from_the_viewport_origin)
{
    GpuViewport vp{8, 4, 40, 30, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&vp), GPU_OK);
    Ghw.BeginScene();
    game_DrawMeter(2, 2, 20, 4, 0, 100, 0x00FFFF);
    Ghw.EndScene();
    std::vector<uint32_t> px = pixels();
    EXPECT_EQ(rgb(px[(4 + 2) * kW + (8 + 2)]), 0x000000u); // the outer corner moved by the origin
    EXPECT_EQ(rgb(px[(4 + 2 + 1) * kW + (8 + 2 + 1)]), 0xC0C0C0u);
    EXPECT_EQ(rgb(px[(4 + 2 + 3) * kW + (8 + 2 + 3)]), 0x00FFFFu);
}

// Segment bits as the test reads them: top, upper right, lower right, bottom,
// lower left, upper left, middle.
const char* const kPatterns[10] = {"T UR LR B LL UL",   "UR LR",         "T UR M LL B",    "T UR M LR B",
                                   "UL M UR LR",        "T UL M LR B",   "T UL M LL LR B", "T UR LR",
                                   "T UR LR B LL UL M", "T UL UR M LR B"};

bool hasSegment(const char* pattern, const char* seg)
{
    std::string p = std::string(" ") + pattern + " ";
    return p.find(std::string(" ") + seg + " ") != std::string::npos;
}

TEST_F(Drawing, each_digit_lights_its_seven_segment_pattern)
{
    const int W = 6, H = 12;
    for (int digit = 0; digit < 10; ++digit) {
        std::vector<uint32_t> px = drawNumber(20, 10, W, H, digit);
        auto lit = [&](int x, int y) { return rgb(px[y * kW + x]) == 0xFFFFFF; };
        // The tens digit (0) comes first; the ones digit follows W + 2 to the
        // right. The middle of each of its segments, away from the ends.
        const int x = 20 + W + 2, y = 10;
        struct {
            const char* seg;
            int px, py;
        } probes[] = {{"T", x + W / 2, y},     {"UR", x + W, y + W / 2},       {"LR", x + W, y + W + (H - W) / 2},
                      {"B", x + W / 2, y + H}, {"LL", x, y + W + (H - W) / 2}, {"UL", x, y + W / 2},
                      {"M", x + W / 2, y + W}};
        for (const auto& p : probes)
            EXPECT_EQ(lit(p.px, p.py), hasSegment(kPatterns[digit], p.seg)) << digit << " " << p.seg;
    }
}

TEST_F(Drawing, number_leaves_out_a_zero_hundreds_digit_and_keeps_the_tens)
{
    const int W = 4, H = 8;
    auto litColumns = [&](int value) {
        std::vector<uint32_t> px = drawNumber(4, 4, W, H, value);
        std::string cols;
        for (int x = 0; x < 24; ++x) {
            bool any = false;
            for (int y = 0; y < kH; ++y)
                any |= rgb(px[y * kW + x]) == 0xFFFFFF;
            cols += any ? '#' : '.';
        }
        return cols;
    };
    // Digits 6 pixels apart (width 4, 2 between) from column 4: an 8 or a 0
    // fills its five columns, a 1 only its right one, a 7 all but its left one.
    EXPECT_EQ(litColumns(100), "........#.#####.#####...");
    EXPECT_EQ(litColumns(81), "....#####.....#.........");
    EXPECT_EQ(litColumns(1), "....#####.....#........."); // "01": the tens digit is always drawn
    EXPECT_EQ(litColumns(7), "....#####..####.........");
}

class LoadingScreen : public Drawing {
protected:
    void SetUp() override
    {
        Drawing::SetUp();
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        game_StartSettings = GameStartSettings{};
        std::strcpy(game_StartSettings.missionFile, "m1.bms");
        draw2d_Screen = ScreenRect{kW, kH, 0, 0, kW, kH};
        presents.clear();
        watching = this;
        realPresent = Ghw.Present;
        Ghw.Present = present;
    }
    void TearDown() override
    {
        game_ReleaseLoadingScreen();
        game_FreeFonts();
        Ghw.Present = realPresent;
        watching = nullptr;
        Drawing::TearDown();
    }
    static void write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A picture of one colour (palette entry 1).
    static std::vector<uint8_t> picture(uint32_t w, uint32_t h, uint32_t rgb = 0x282828)
    {
        std::vector<uint8_t> palette(768, 0);
        palette[3] = uint8_t(rgb >> 16);
        palette[4] = uint8_t(rgb >> 8);
        palette[5] = uint8_t(rgb);
        return dkpcx_Build(w, h, std::vector<uint8_t>(w * h, 1), palette);
    }
    // Each present: the pixels it showed.
    static int32_t present()
    {
        watching->presents.push_back(watching->pixels());
        return watching->realPresent();
    }
    // The meter's fill at 64 x 48: the meter at (24, 41), 16 x 2 (the virtual
    // 384, 656, 256, 32 scaled); its fill from column 27 in row 44.
    static int32_t fillOf(const std::vector<uint32_t>& px)
    {
        int32_t n = 0;
        while (27 + n < kW && rgb(px[44 * kW + 27 + n]) != 0)
            ++n;
        return n;
    }
    std::vector<std::vector<uint32_t>> presents;
    int32_t (*realPresent)() = nullptr;
    static inline LoadingScreen* watching = nullptr;
};

TEST_F(LoadingScreen, picture_is_the_missions_own_else_the_shared_one_else_none)
{
    write("loadscrn.pcx", picture(8, 6, 0x204060));
    game_OpenLoadingScreen();
    ASSERT_EQ(game_LoadingScreenUp(), 1);
    game_ResetLoadingClock();
    game_AddLoadingLine("", 0, 10);
    write("m1.pcx", picture(4, 2, 0x60A040));
    game_OpenLoadingScreen(); // the previous picture is released first
    EXPECT_EQ(game_LoadingScreenUp(), 1);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), 1u);
    game_AddLoadingLine("", 0, 20);
    ASSERT_EQ(presents.size(), 2u);
    // Over the whole screen: the top corners and the middle show the picture
    // (the bottom rows blend toward the tile's empty rows below it).
    for (int32_t at : {0, kW - 1, kH / 2 * kW + kW / 2})
        EXPECT_NEAR(int(rgb(presents[0][size_t(at)]) >> 8 & 255), 0x40, 2) << at;
    EXPECT_NEAR(int(rgb(presents[1][0]) >> 8 & 255), 0xA0, 2);
    std::filesystem::remove("m1.pcx");
    std::filesystem::remove("loadscrn.pcx");
    game_OpenLoadingScreen();
    EXPECT_EQ(game_LoadingScreenUp(), 0);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), 0u);
    game_AddLoadingLine("text", 0xFFFFFFFF, 30);
    EXPECT_EQ(presents.size(), 2u); // no picture, no redraw
}

TEST_F(LoadingScreen, picture_tiles_modulate_the_draw_colour_and_keep_one_mip_level)
{
    write("loadscrn.pcx", picture(8, 6));
    game_OpenLoadingScreen();
    const GImage* im = game_LoadingPicture();
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->width, 8u);
    EXPECT_EQ(im->height, 6u);
    ASSERT_NE(im->tiles[0].material, nullptr);
    EXPECT_EQ(im->tiles[0].material->flags, 0x600u);
    EXPECT_EQ(im->tiles[0].texture->flags, 0x40001u); // one mip level, clamped
    game_ReleaseLoadingScreen();
    EXPECT_EQ(game_LoadingPicture(), nullptr);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), 0u);
}

TEST_F(LoadingScreen, damaged_or_empty_picture_means_no_loading_screen)
{
    std::vector<uint8_t> good = picture(8, 6);
    const std::vector<uint8_t> cases[] = {
        {},                                                    // empty file
        std::vector<uint8_t>(good.begin(), good.begin() + 60), // cut inside the header
        std::vector<uint8_t>(good.begin(), good.end() - 700),  // cut inside the palette
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        write("loadscrn.pcx", bytes);
        game_OpenLoadingScreen();
        EXPECT_EQ(game_LoadingScreenUp(), 0) << bytes.size();
        EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), 0u) << bytes.size();
    }
}

TEST_F(LoadingScreen, redraw_is_skipped_only_for_the_same_progress_within_500_ms)
{
    write("loadscrn.pcx", picture(8, 6));
    game_OpenLoadingScreen();
    plat_HoldTickCount(100000);
    game_ResetLoadingClock();
    game_AddLoadingLine("", 0, 5);
    EXPECT_EQ(game_LoadingFrame(), 1); // the reset counts as 500 ms ago
    plat_AdvanceTickCount(10);
    game_AddLoadingLine("", 0, 10);
    plat_AdvanceTickCount(10);
    game_AddLoadingLine("", 0, 25);
    plat_AdvanceTickCount(10);
    game_AddLoadingLine("", 0, 20);
    plat_AdvanceTickCount(489);
    game_AddLoadingLine("", 0, 20); // 489 ms after the last redraw: skipped
    plat_AdvanceTickCount(11);
    game_AddLoadingLine("", 0, 20); // 500 ms: drawn again, the next frame
    EXPECT_EQ(game_LoadingFrame(), 2);
    plat_ReleaseTickCount();
    // Fills of 18 x 5, 10, 25, 20 / 100 pixels: the meter stepped back at 20.
    std::vector<int32_t> fills;
    for (const std::vector<uint32_t>& px : presents)
        fills.push_back(fillOf(px));
    EXPECT_EQ(fills, (std::vector<int32_t>{0, 1, 4, 3, 3}));
    EXPECT_EQ(game_LoadingProgress(), 20);
}

TEST_F(LoadingScreen, redraw_shows_the_progress_on_the_meter_in_the_busy_colour)
{
    write("loadscrn.pcx", picture(8, 6));
    game_OpenLoadingScreen();
    game_ResetLoadingClock();
    Ghw.SetClearColor(0xFF000000);
    game_AddLoadingLine("", 0, 50);
    // 64 x 48: the meter at (24, 41), 16 x 2; fill from column 27 to
    // 24 + 4 + 18 x 50 / 100 - 2 = 35, rows 44 and 45.
    ASSERT_EQ(presents.size(), 1u);
    const std::vector<uint32_t>& px = presents[0];
    for (int x = 27; x <= 35; ++x)
        EXPECT_EQ(rgb(px[44 * kW + x]), 0x981818u) << x; // frame 1
    EXPECT_EQ(rgb(px[44 * kW + 36]), 0x000000u);
    EXPECT_EQ(rgb(px[42 * kW + 25]), 0xC0C0C0u);
}

TEST_F(LoadingScreen, menu_reload_picture_goes_into_both_buffers_over_any_depth_and_is_released)
{
    write("mnurelod.pcx", picture(8, 6, 0x80C040));
    // Depth cleared to the nearest, the picture drawn behind it: only a picture
    // drawn without the depth test shows.
    Ghw.SetClearDepth(0.0f);
    Ghw.SetDrawDepth(0.5f);
    Ghw.SetClearColor(0xFF000000);
    game_ShowMenuReloadPicture();
    ASSERT_EQ(presents.size(), 2u);
    for (const std::vector<uint32_t>& px : presents) {
        // Colour 0x7F7F7F on the doubling material: the picture as it is.
        EXPECT_NEAR(int(rgb(px[0]) >> 16), 0x80, 2);
        EXPECT_NEAR(int(rgb(px[size_t(kW - 1)]) >> 8 & 255), 0xC0, 2);
    }
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), 0u);
    std::filesystem::remove("mnurelod.pcx");
    game_ShowMenuReloadPicture();
    EXPECT_EQ(presents.size(), 2u); // no picture: nothing drawn
}

// Three block fonts told apart by their reference sizes (the font's own
// scale is 800 / reference size).
TEST_F(LoadingScreen, fonts_load_for_the_width_and_loading_again_frees_the_previous_ones)
{
    write("arial16b.fnt", fontfixture::blocksFile(800));
    write("Serpen24.fnt", fontfixture::blocksFile(400));
    write("Serpe36b.fnt", fontfixture::blocksFile(200));
    for (int round = 0; round < 2; ++round) {
        game_LoadFonts(1280);
        const float own[3] = {1.0f, 2.0f, 4.0f};
        // 1280 x 65536 / 1024 and / 800, as 16.16.
        const float scale[3] = {81920 / 65536.0f, 104857 / 65536.0f, 104857 / 65536.0f};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(game_Fonts[i].font, nullptr) << i;
            EXPECT_FLOAT_EQ(game_Fonts[i].font->scale, own[i]) << i;
            EXPECT_FLOAT_EQ(game_Fonts[i].xScale, scale[i]) << i;
            EXPECT_FLOAT_EQ(game_Fonts[i].yScale, scale[i]) << i;
        }
        EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_FONT), 3u) << round;
    }
    // 640 asks for "arial12b.fnt", which is not there: an empty record.
    game_LoadFonts(640);
    EXPECT_EQ(game_Fonts[0].font, nullptr);
    EXPECT_NE(game_Fonts[1].font, nullptr);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_FONT), 2u);
    game_FreeFonts();
    for (const FontRecord& f : game_Fonts) {
        EXPECT_EQ(f.font, nullptr);
        EXPECT_EQ(f.xScale, 0.0f);
    }
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_FONT), 0u);
}

// The sample loading picture on screens of both sizes, with the block font.
class Screens : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        file_EnableLog(0);
        errlog_Enable(0);
        game_StartSettings = GameStartSettings{};
        std::strcpy(game_StartSettings.missionFile, "m1.bms");
        draw2d_Screen = ScreenRect{W, H, 0, 0, W - 1, H - 1};
        folder.write("loadscrn.pcx", samplePicture());
        folder.write("blocks.fnt", fontfixture::blocksFile());
        Ghw.SetClearColor(0xFF000000);
        Ghw.SetClearDepth(1.0f);
    }
    void TearDown() override
    {
        game_ReleaseLoadingScreen();
        game_FreeFonts();
        file_Init();
        ScreenTest::TearDown();
    }
    static const std::vector<uint8_t>& samplePicture()
    {
        static const std::vector<uint8_t> bytes = [] {
            SampleSet set;
            sample_Draw2d(set);
            for (const SampleFile& f : set)
                if (f.name == "loadscrn.pcx")
                    return f.bytes;
            return std::vector<uint8_t>{};
        }();
        return bytes;
    }
    // One redraw at the progress, first after a reset (animation frame 1).
    std::vector<uint32_t> drawAt(int32_t progress)
    {
        game_OpenLoadingScreen();
        EXPECT_EQ(game_LoadingScreenUp(), 1);
        game_ResetLoadingClock();
        game_UpdateLoadingScreen(progress);
        return dev.pixels();
    }
    // Where the meter and the number are: the virtual meter 384, 656, 256 x 32
    // and digits 8 x 16 scaled by hand for each size.
    struct Layout {
        int32_t L, T, w, h;   // meter
        int32_t X, Y, dw, dh; // number
    };
    Layout layout() const
    {
        if (W == 640)
            return Layout{240, 410, 160, 20, 240 + 80 - 10, 410 + 10 - 5, 5, 10};
        return Layout{384, 656, 256, 32, 384 + 128 - 16, 656 + 16 - 8, 8, 16};
    }
};

// The reference pictures were made once from this test and checked by eye:
// the sample's dusk landscape over the whole screen, the framed meter at 47
// percent in the first busy colour step, "47" in white on it.
TEST_P(Screens, loading_screen_at_47_percent_matches_its_picture)
{
    std::vector<uint32_t> px = drawAt(47);
    std::string name = "loading_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H));
}

// Segment bits: top, upper right, lower right, bottom, lower left, upper left, middle.
const uint8_t kDigitSegments[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};

struct ProgressCase {
    int32_t progress;
    const char* digits;        // as drawn, left to right
    int32_t fill640, fill1024; // fill length: min((width + 2) x progress / 100, width)
};
const ProgressCase kProgressCases[] = {
    {0, "00", 0, 0},      {7, "07", 11, 18},      {47, "47", 76, 121},
    {99, "99", 160, 255}, {100, "100", 160, 256}, {38, "38", 61, 98},
};

TEST_P(Screens, meter_and_number_show_the_progress_in_the_busy_colour)
{
    const Layout m = layout();
    for (const ProgressCase& c : kProgressCases) {
        SCOPED_TRACE(c.progress);
        std::vector<uint32_t> px = drawAt(c.progress);
        // The frame: black, the grey ring, black inside; the fill from L + 3
        // in the colour of animation frame 1.
        EXPECT_EQ(at(px, m.L, m.T), 0u);
        EXPECT_EQ(at(px, m.L + 1, m.T + 1), 0xC0C0C0u);
        EXPECT_EQ(at(px, m.L + m.w + 4, m.T + m.h + 4), 0xC0C0C0u);
        EXPECT_EQ(at(px, m.L + 2, m.T + 2), 0u);
        const int32_t fill = W == 640 ? c.fill640 : c.fill1024;
        const int32_t row = m.T + 3; // above the digits
        for (int32_t x = m.L + 3; x < m.L + 3 + fill; ++x)
            ASSERT_EQ(at(px, x, row), 0x981818u) << x;
        EXPECT_EQ(at(px, m.L + 3 + fill, row), 0u);
        EXPECT_EQ(at(px, m.L + 3, m.T + m.h + 2), fill ? 0x981818u : 0u); // the fill's last row
        EXPECT_EQ(at(px, m.L + 3, m.T + m.h + 3), 0u);

        // Each digit's segments, probed away from their ends; nothing white
        // outside the digits' cells.
        const int32_t dw = m.dw, dh = m.dh;
        const size_t n = std::strlen(c.digits);
        for (size_t d = 0; d < n; ++d) {
            const int32_t x = m.X + int32_t(d) * (dw + 2), y = m.Y;
            const uint8_t want = kDigitSegments[c.digits[d] - '0'];
            const int32_t probes[7][2] = {
                {x + dw / 2, y},      {x + dw, y + dw / 2},        {x + dw, y + dw + (dh - dw) / 2},
                {x + dw / 2, y + dh}, {x, y + dw + (dh - dw) / 2}, {x, y + dw / 2},
                {x + dw / 2, y + dw}};
            for (int sgm = 0; sgm < 7; ++sgm)
                EXPECT_EQ(at(px, probes[sgm][0], probes[sgm][1]) == 0xFFFFFFu, ((want >> sgm) & 1) != 0)
                    << "digit " << d << " segment " << sgm;
        }
        int32_t stray = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                bool inDigits = x >= m.X && x < m.X + int32_t(n) * (dw + 2) && y >= m.Y && y <= m.Y + dh;
                stray += !inDigits && at(px, x, y) == 0xFFFFFFu;
            }
        EXPECT_EQ(stray, 0);
    }
}

TEST_P(Screens, picture_is_drawn_over_the_whole_screen_as_it_is)
{
    std::vector<uint32_t> px = drawAt(0);
    ImageRecord rec{};
    ASSERT_EQ(image_LoadPCX(&rec, "loadscrn.pcx"), IMAGE_OK);
    ASSERT_EQ(rec.width, 640);
    const uint32_t* src = static_cast<const uint32_t*>(rec.pixels);
    // Points of the sky, the hills and the ground, at the picture's own scale
    // (the sky's gradient is smooth enough that filtering keeps its values).
    int32_t worst = 0;
    for (int32_t sy : {0, 60, 200, 380, 470})
        for (int32_t sx : {0, 160, 320, 639}) {
            int32_t x = sx * W / 640, y = sy * H / 480;
            worst = std::max(worst, screentest::channelDiff(at(px, x, y), src[sy * 640 + sx]));
        }
    image_Free(&rec);
    EXPECT_LE(worst, W == 640 ? 3 : 24);
}

// The error queue keeps its records for the whole run: the screen is drawn in
// a child process. Four errors whose source "AAAA" starts each line with four
// blocks of the block font (16 rows high at scale 1): a line every 24 virtual
// pixels from (64, 172), over the loading picture.
[[noreturn]] void showFourErrors(const screentest::Device& dev, int32_t fontScale)
{
    int bad = 0;
    bad |= font_Load("blocks.fnt", &game_Fonts[0], uint32_t(fontScale)) != 0;
    for (int i = 0; i < 4; ++i)
        err_Queue(ERR_FILE_NOT_FOUND, "AAAA", "");
    bad |= (err_GetCount() != 4) << 1;
    game_OpenLoadingScreen();
    bad |= (game_LoadingScreenUp() != 1) << 2;
    game_ShowStartErrors();
    std::vector<uint32_t> px = dev.pixels();
    // The lit text rows (yellow: 0xFFFFFF7F in the game's colour rule) and
    // where the leftmost text is.
    std::string rows;
    int32_t left = dev.width;
    for (int32_t y = 0; y < dev.height; ++y) {
        bool any = false;
        for (int32_t x = 0; x < dev.width; ++x) {
            uint32_t p = px[size_t(y) * dev.width + x];
            int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (r >= 0xC0 && g >= 0xC0 && b <= 0xA0) {
                any = true;
                left = std::min(left, x);
            }
        }
        rows += any ? '#' : '.';
    }
    // 640 x 480: lines at 108, 123, 138, 153, 8 rows each (scale 0.5), from
    // x 40; 1024 x 768: at 172, 196, 220, 244, 16 rows, from x 64.
    const bool small = dev.width == 640;
    const int32_t tops[4] = {small ? 108 : 172, small ? 123 : 196, small ? 138 : 220, small ? 153 : 244};
    const int32_t height = small ? 8 : 16;
    std::string want(size_t(dev.height), '.');
    for (int32_t t : tops)
        for (int32_t y = t; y < t + height; ++y)
            want[size_t(y)] = '#';
    bad |= (rows != want) << 3;
    bad |= (left != (small ? 40 : 64)) << 4;
    if (bad)
        std::fprintf(stderr, "failed checks %x, text from x %d\nrows %s\nwant %s\n", bad, left,
                     rows.substr(100, 180).c_str(), want.substr(100, 180).c_str());
    std::exit(bad);
}

TEST_P(Screens, queued_errors_are_listed_24_virtual_pixels_apart_over_the_picture)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showFourErrors(dev, W == 640 ? 0x8000 : 0x10000), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Screens, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
