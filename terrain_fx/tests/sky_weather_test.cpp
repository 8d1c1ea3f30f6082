// The weather step (easing, flashes, fade, wind histories), the wind vector and
// the precipitation drops, against values worked out from their rules.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/math/fixmath.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"

namespace {

// Steps the global weather state from a known start and compares it with exact integers, so
// rounding and shifts are part of what is checked. Weather tests write the base values in sky_Env
// or the counters in sky_Weather, call sky_WeatherStep once per update and read back the current,
// flash or drawn values. Wind and drop tests work on the weather_ globals instead and need the
// sine table made first. All of this state outlives a test, so the fixtures and the weather_Clear
// calls put it back.
constexpr int32_t U = 65536;

class WeatherStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        sky_SetDefaults();
        sky_ResetBaseColours();
        sky_ApplyBaseColours();
        sky_ResetBaseColours(); // the random state and the counters back to their start
    }
    void TearDown() override
    {
        // The fade test sets both the flash and its decay by hand, so they are cleared here and a
        // test that fails halfway cannot darken the next one.
        sky_WorldFlash = sky_WorldFlashDecay = 0;
        sky_SetDefaults();
    }
};

TEST_F(WeatherStep, first_random_number_from_the_reset_state_is_1572)
{
    sky_Env.windGain = 0;
    sky_WeatherStep();
    // 0x12333333 turned left by 9 is 0x66666624: top bit clear, nothing added.
    EXPECT_EQ(sky_Weather.random, 0x66666624u);
    sky_Env.windGain = 256;
    // The step above already moved the random state on. Putting the start value back makes this
    // step draw 0x66666624 again, whose low bits 0x624 are the 1572 of the test's name.
    sky_Weather.random = 0x12333333;
    sky_Weather.prevNoise = 0;
    sky_WeatherStep();
    // v = ((1572^2 >> 8) + 0) x 256 >> 12 = 9653 x 256 >> 12 = 603.
    EXPECT_EQ(sky_Weather.prevNoise, 603);
    // The phase still points at the entry the step has just written: 65535 - 1206 = 64329.
    EXPECT_EQ(sky_FlickerTable[sky_FlickerPhase], 65535 - 2 * 603);
}

TEST_F(WeatherStep, no_wind_gain_fills_the_flicker_and_settles_the_spring)
{
    sky_Env.windGain = 0;
    for (int i = 0; i < 3000; ++i)
        sky_WeatherStep();
    // Below 32768 the velocity (v + ((32768 - p) >> 4)) x 63 >> 6 stays 0 once the
    // pull is at most 1 (p above 32736); the floored swing filter (31 s + p) >> 5
    // stops up to 31 below the position.
    const int32_t p = sky_Weather.springPos;
    EXPECT_GT(p, 32736);
    EXPECT_LE(p, 32768);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sky_FlickerTable[i], 65535) << i;
        // With s = p - 31 the filter's sum is 32 s + 31, and the shift by 5 gives s again, so the
        // filter can rest anywhere from p - 31 to p.
        EXPECT_GE(sky_SwingTable[i], p - 31) << i;
        EXPECT_LE(sky_SwingTable[i], p) << i;
    }
}

TEST_F(WeatherStep, a_huge_wind_gain_keeps_every_value_bounded)
{
    for (int32_t gain : {300, 100000, -100000}) {
        sky_Env.windGain = gain;
        for (int i = 0; i < 5000; ++i)
            sky_WeatherStep();
        for (int i = 0; i < 256; ++i) {
            EXPECT_GE(sky_FlickerTable[i], 0);
            EXPECT_LE(sky_FlickerTable[i], 65535);
            EXPECT_GE(sky_SwingTable[i], 0);
            EXPECT_LE(sky_SwingTable[i], 65535);
        }
        // Back to rest, so the next gain is judged from a clean start and not from the extremes
        // the last one left.
        sky_Weather.prevNoise = sky_Weather.springPos = sky_Weather.springVel = sky_Weather.swingFilter = 0;
    }
}

struct EaseCase {
    const char* name;
    uint32_t from, to;
    // 400 steps are there to reach the very end of the range. Upward, the extra 1 matters: a
    // difference under 32 shifted right by 5 is 0, so without it the value could stop at 16289 and
    // draw as 254.
    int steps;
    uint32_t want; // the drawn colour after the steps
};

class ColourEasing : public WeatherStep, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(ColourEasing, sky_colour_moves_toward_its_base)
{
    const EaseCase& c = GetParam();
    sky_Env.sky.base = c.from;
    // Applying makes the drawn colour equal to the start colour. It has to come before
    // sky_SetSkyColor, which sets only the target; the other way round there would be nothing left
    // to ease.
    sky_ApplyBaseColours();
    sky_SetSkyColor(c.to);
    for (int i = 0; i < c.steps; ++i)
        sky_WeatherStep();
    EXPECT_EQ(sky_GetSkyColor(), c.want);
}

// One step from 0 toward 128: 0 + (8192 >> 5) + 1 = 257 quarter steps, target 257 >> 6 = 4.
// From 255 toward 0: 16320 - 510 - 0 = 15810 quarter steps, 15810 >> 6 = 247.
INSTANTIATE_TEST_SUITE_P(Steps, ColourEasing,
                         ::testing::Values(EaseCase{"one_step_up", 0x000000, 0x808080, 1, 0x040404},
                                           EaseCase{"one_step_down", 0xFFFFFF, 0x000000, 1, 0xF7F7F7},
                                           EaseCase{"channels_apart", 0x000000, 0x800000, 1, 0x040000},
                                           EaseCase{"reaches_255", 0x000000, 0xFFFFFF, 400, 0xFFFFFF},
                                           EaseCase{"reaches_0", 0xFFFFFF, 0x000000, 400, 0x000000}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(WeatherStep, gain_doubles_the_drawn_colours_up_to_255)
{
    sky_Env.sky.base = 0x406090;
    // A gain of 0x80 counts as two: 0x40 becomes 0x80, 0x60 becomes 0xC0, and 0x90 would be 288
    // and is held at 255. No step is needed, as applying the bases already yields the drawn
    // colour.
    sky_Env.gain.base = 0x808080;
    sky_ApplyBaseColours();
    EXPECT_EQ(sky_GetSkyColor(), 0x80C0FFu);
}

TEST_F(WeatherStep, fade_blackens_everything_then_returns)
{
    sky_Env.sky.base = 0x808080;
    sky_ApplyBaseColours();
    // At 105 an update, 78 updates leave 40960 - 8190 = 32770, still above 32768; one more would
    // leave 32665. That is why the loop below expects black for exactly 78 updates.
    sky_WorldFlash = 40960;
    sky_WorldFlashDecay = 105;
    for (int i = 1; i <= 78; ++i) {
        sky_WeatherStep();
        ASSERT_EQ(sky_GetSkyColor(), 0u) << "update " << i;
        ASSERT_EQ(sky_Env.gain.current, 0u);
        ASSERT_EQ(sky_Env.dimming.current, 0u);
    }
    // The flash needs 391 updates in all to run out (40960 / 105 is a little over 390). These 400
    // follow the first 78, which leaves time for the colours to ease back.
    for (int i = 0; i < 400; ++i)
        sky_WeatherStep();
    EXPECT_EQ(sky_WorldFlash, 0);
    EXPECT_EQ(sky_GetSkyColor(), 0x808080u);
}

TEST_F(WeatherStep, near_flash_strengths_at_their_updates)
{
    sky_Env.lightning = 0x808080;
    // Counts down by one an update and reaches 0 at the sixteenth. Strength k is 200 at updates 6
    // and 12 and 255 at 10 and 14: 128 x 200 >> 8 = 100 = 0x64, and 128 x 255 >> 8 = 127 = 0x7F.
    sky_Weather.nearFlash = 16;
    // (update, sky flash, fog flash, ground flash): 128 x k >> 8, >> 9, >> 10.
    struct {
        int update;
        uint32_t sky, fog, ground;
    } want[] = {{6, 0x646464, 0x323232, 0x191919},
                {10, 0x7F7F7F, 0x3F3F3F, 0x1F1F1F},
                {12, 0x646464, 0x323232, 0x191919},
                {14, 0x7F7F7F, 0x3F3F3F, 0x1F1F1F},
                {16, 0, 0, 0}};
    int update = 0;
    for (const auto& w : want) {
        // The update count carries over from row to row, so the rows must stay in rising order.
        while (update < w.update) {
            sky_WeatherStep();
            ++update;
            if (update == 5) {
                EXPECT_EQ(sky_Env.sky.flash, 0u);
            }
        }
        EXPECT_EQ(sky_Env.sky.flash, w.sky) << "update " << w.update;
        EXPECT_EQ(sky_Env.fog.flash, w.fog);
        EXPECT_EQ(sky_Env.skyFog.flash, w.fog);
        EXPECT_EQ(sky_Env.ground.flash, w.ground);
        EXPECT_EQ(sky_Env.sun.flash, 0u);
    }
    EXPECT_EQ(sky_Weather.nearFlash, 0);
}

TEST_F(WeatherStep, far_flash_runs_for_32_updates)
{
    sky_Weather.farFlash = 32;
    sky_WeatherStep(); // 31: 200
    EXPECT_EQ(sky_Env.sky.flash, 0x646464u);
    for (int i = 0; i < 11; ++i)
        sky_WeatherStep(); // 20: cleared
    EXPECT_EQ(sky_Env.sky.flash, 0u);
    // 1 + 11 + 20 = 32 updates, the whole length of the flash.
    for (int i = 0; i < 20; ++i)
        sky_WeatherStep();
    EXPECT_EQ(sky_Weather.farFlash, 0);
}

TEST_F(WeatherStep, fog_distance_base_is_held_between_2_units_and_the_bound)
{
    struct {
        Fixed16 base, want;
    } rows[] = {{0, 2 * U}, {4000 * U, 1024 * U}, {500 * U, 500 * U}};
    for (const auto& r : rows) {
        // The step rewrites the base itself, not just the eased value, so an out-of-range setting
        // does not survive one update.
        sky_Env.fogDistance.base = r.base;
        sky_WeatherStep();
        EXPECT_EQ(sky_Env.fogDistance.base, r.want);
    }
}

TEST_F(WeatherStep, scalars_ease_by_a_32nd_and_clouds_scroll)
{
    sky_Env.cloudHeight.current = 0;
    sky_Env.cloudHeight.base = 32 * U;
    sky_Env.cloudSpeed.current = 0;
    sky_Env.cloudSpeed.base = 64 * 1024;
    sky_Env.cloudScroll = 0;
    sky_WeatherStep();
    EXPECT_EQ(sky_Env.cloudHeight.current, U);   // (32 U + 16) >> 5
    EXPECT_EQ(sky_Env.cloudSpeed.current, 2048); // (65536 + 31) >> 5
    // The scroll moves by the speed as eased in this same step; with the old speed it would still
    // be 0.
    EXPECT_EQ(sky_Env.cloudScroll, 2048);
}

struct WindCase {
    const char* name;
    int32_t heading, speed;
    Fixed16 x, y;
};

class Wind : public ::testing::TestWithParam<WindCase> {
protected:
    void SetUp() override { math_InitSinTable(); }
};

TEST_P(Wind, blows_away_from_its_heading)
{
    const WindCase& c = GetParam();
    // The heading names where the wind comes from, so the vector points the other way: from the
    // north (0) it runs toward -y, from the east (90) toward -x.
    weather_SetWind(c.heading, c.speed);
    EXPECT_EQ(weather_Wind.x, c.x);
    EXPECT_EQ(weather_Wind.y, c.y);
    EXPECT_EQ(weather_Wind.z, 0);
    weather_Clear();
}

// 36 x 65536000 / 60 / 60 / 65 = 10082 (the product passes 32 bits);
// 1000 gives 65536000000 / 60 / 60 / 65 = 280068.
INSTANTIATE_TEST_SUITE_P(Headings, Wind,
                         ::testing::Values(WindCase{"north", 0, 36, 0, -10082}, WindCase{"east", 90, 36, -10082, 0},
                                           WindCase{"south", 180, 36, 0, 10082}, WindCase{"calm", 45, 0, 0, 0},
                                           WindCase{"strong", 0, 1000, 0, -280068}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(WindRandom, heading_and_speed_stay_in_range)
{
    math_InitSinTable();
    for (int i = 0; i < 200; ++i) {
        weather_RandomWind();
        EXPECT_GE(weather_WindHeading, 0);
        EXPECT_LE(weather_WindHeading, 359);
        EXPECT_GE(weather_WindSpeed, 0);
        EXPECT_LE(weather_WindSpeed, 31);
    }
    weather_Clear();
}

class Drops : public ::testing::Test {
protected:
    GameVector cam{100 * U, -50 * U, 20 * U};
    void SetUp() override
    {
        math_InitSinTable();
        weather_Clear();
    }
    void TearDown() override
    {
        weather_Clear();
        // The water level belongs to the sky state, so it is set back by hand. At 0 it lies 36
        // units below the height where these drops start.
        sky_WaterLevel = 0;
    }
    int active() const
    {
        int n = 0;
        for (const PrecipDrop& d : weather_Precip.drops)
            n += d.active ? 1 : 0;
        return n;
    }
};

TEST_F(Drops, without_a_mode_nothing_falls)
{
    weather_Frame(&cam);
    EXPECT_EQ(active(), 0);
}

struct DropCase {
    const char* name;
    int32_t mode, perUpdate;
    Fixed16 fall;
};
class DropModes : public Drops, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropModes, start_16_units_up_within_64_and_fall_with_the_wind)
{
    const DropCase& c = GetParam();
    weather_SetWind(90, 36); // x = -10082
    weather_SetMode(c.mode);
    weather_Frame(&cam);
    ASSERT_EQ(active(), c.perUpdate);
    // A copy, because the next frame moves the drop in place.
    PrecipDrop first = weather_Precip.drops[0];
    EXPECT_EQ(first.z, cam.z + 16 * U);
    const double dx = double(first.x - cam.x) / U, dy = double(first.y - cam.y) / U;
    EXPECT_LE(dx * dx + dy * dy, 64.0 * 64.0);
    weather_Frame(&cam);
    EXPECT_EQ(active(), 2 * c.perUpdate);
    // The second frame moves the drops already falling and then starts perUpdate more. A new drop
    // stays at its start height for the frame that made it, which is why first.z was exact above.
    EXPECT_EQ(weather_Precip.drops[0].x, first.x - 10082);
    EXPECT_EQ(weather_Precip.drops[0].y, first.y);
    EXPECT_EQ(weather_Precip.drops[0].z, first.z + c.fall);
}

INSTANTIATE_TEST_SUITE_P(Modes, DropModes,
                         ::testing::Values(DropCase{"rain", 1, 5, -20480}, DropCase{"snow", 2, 1, -2048}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Drops, a_drop_reaching_the_water_ends_and_its_slot_is_filled_again)
{
    // One fall of 20480 from 36 units leaves the drop 512 above the water, which is 1/128 unit and
    // so counts as reaching it.
    sky_WaterLevel = 36 * U - 20480 - 512; // the first drop lands within 1/64 unit of it
    weather_SetMode(1);
    weather_Frame(&cam);
    const Fixed16 startZ = weather_Precip.drops[0].z;
    ASSERT_EQ(startZ, 36 * U);
    weather_Frame(&cam);
    // Ended by the fall and refilled at once: back at the start height.
    EXPECT_EQ(weather_Precip.drops[0].active, 1);
    EXPECT_EQ(weather_Precip.drops[0].z, startZ);
    weather_Clear();
    EXPECT_EQ(active(), 0);
    EXPECT_EQ(weather_Precip.mode, 0);
    EXPECT_EQ(weather_Wind.x, 0);
}

} // namespace
