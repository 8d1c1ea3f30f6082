// The loading screen: the meter and the seven-segment number drawn on a real
// device and read back, the redraw rules, the picture choice, and the game
// fonts chosen by the screen width.
#include "mission/session/game_loading.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/standin.h"
#include "glib2/tests/ghw_fixture.h"
#include "mission/session/game.h"
#include "render/draw2d/draw2d.h"
#include "tools/datakit/pcx.h"

#include <gtest/gtest.h>

#include <cstring>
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

// What the 2D record shows of one call: its name's notes in order.
std::vector<int32_t> notesOf(const char* name)
{
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < standin_Count(); ++i) {
        StandinCall c = standin_Get(i);
        if (std::strcmp(c.name, name) == 0)
            v.push_back(c.value);
    }
    return v;
}

TEST(GameFonts, loading_frees_then_loads_the_three_for_the_width)
{
    standin_Clear();
    game_LoadFonts(1280);
    ASSERT_EQ(standin_Count(), 4u);
    EXPECT_STREQ(standin_Get(0).name, "draw2d fonts free");
    EXPECT_STREQ(standin_Get(1).name, "arial16b.fnt");
    EXPECT_STREQ(standin_Get(2).name, "Serpen24.fnt");
    EXPECT_STREQ(standin_Get(3).name, "Serpe36b.fnt");
    EXPECT_EQ(standin_Get(3).value, 2);
}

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
    }
    void TearDown() override
    {
        game_ReleaseLoadingScreen();
        Drawing::TearDown();
    }
    static void write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> picture(uint32_t w, uint32_t h)
    {
        return dkpcx_Build(w, h, std::vector<uint8_t>(w * h, 1), std::vector<uint8_t>(768, 40));
    }
};

TEST_F(LoadingScreen, picture_is_the_missions_own_else_the_shared_one_else_none)
{
    write("loadscrn.pcx", picture(8, 6));
    standin_Clear();
    game_OpenLoadingScreen();
    EXPECT_EQ(game_LoadingScreenUp(), 1);
    write("m1.pcx", picture(4, 2));
    game_OpenLoadingScreen(); // the previous picture is released first
    EXPECT_EQ(game_LoadingScreenUp(), 1);
    EXPECT_EQ(notesOf("draw2d picture create"), (std::vector<int32_t>{0x40600, 0x40600}));
    EXPECT_EQ(notesOf("draw2d picture release").size(), 1u);
    std::filesystem::remove("m1.pcx");
    std::filesystem::remove("loadscrn.pcx");
    game_OpenLoadingScreen();
    EXPECT_EQ(game_LoadingScreenUp(), 0);
    game_AddLoadingLine("text", 0xFFFFFFFF, 30);
    EXPECT_TRUE(notesOf("draw2d picture draw").empty());
}

TEST_F(LoadingScreen, redraw_is_skipped_only_for_the_same_progress_within_500_ms)
{
    write("loadscrn.pcx", picture(8, 6));
    game_OpenLoadingScreen();
    game_ResetLoadingClock();
    standin_Clear();
    for (int32_t p : {5, 10, 25, 20, 20, 20})
        game_AddLoadingLine("", 0, p);
    EXPECT_EQ(notesOf("draw2d picture draw"), (std::vector<int32_t>{5, 10, 25, 20}));
    EXPECT_EQ(game_LoadingProgress(), 20);
    EXPECT_EQ(game_LoadingFrame(), 1); // the first redraw came 500 ms after the reset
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
    std::vector<uint32_t> px = pixels();
    uint32_t busy = game_BusyColours[1];
    for (int x = 27; x <= 35; ++x)
        EXPECT_EQ(rgb(px[44 * kW + x]), busy) << x;
    EXPECT_EQ(rgb(px[44 * kW + 36]), 0x000000u);
    EXPECT_EQ(rgb(px[42 * kW + 25]), 0xC0C0C0u);
}

} // namespace
