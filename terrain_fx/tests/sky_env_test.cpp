// The environment keys of the terrain and environment files, their defaults,
// the map-load steps, the setters and the water-level crossing.
#include <cstring>
#include <string>
#include <vector>

#include "terrain_fx/sky/sky.h"
#include "terrain_fx/tests/trn_fixture.h"
#include "tools/datakit/dkterrain.h"

namespace {

// Writes small terrain and environment files, loads them through sky_LoadEnvironment and compares
// the global sky_Env with the values worked out by hand. Loading fills the file values.
// sky_ResetBaseColours and then sky_ApplyBaseColours carry them on to the current values that the
// getters return, and setters called between or after these two steps change the outcome. The sky
// state is global and outlives a load, so read() restores the defaults before it loads. The
// water-level cases need no files: they set sky_WaterLevel themselves and put it back.
class SkyEnv : public TrnFiles {
protected:
    // A reference to the live settings, so a test that calls read() several times sees the latest
    // load through the same name.
    const EnvSettings& e = sky_Env;
    // Returns the loader's result, 0 on success. env must not be null, since its first character
    // is read to decide whether an environment file is written. Resetting the defaults before the
    // load keeps the keys of one call from leaking into the next.
    int32_t read(const std::vector<std::string>& lines, const char* env = "",
                 const std::vector<std::string>& envLines = {})
    {
        put("map.trn", dkterrain_Lines(lines));
        if (env[0])
            put(std::string(env) + ".env", dkterrain_Lines(envLines));
        sky_SetDefaults();
        return sky_LoadEnvironment("map", env, nullptr);
    }
};

TEST_F(SkyEnv, file_without_environment_keys_gives_the_defaults)
{
    // The file holds a key that sets none of the checked values, so the load succeeds and what is
    // compared are the defaults alone.
    ASSERT_EQ(read({"polytrn_colormap c.tga"}), 0);
    struct {
        uint32_t got, want;
    } colours[] = {
        {e.fog.file, 0xC0C0FF},    {e.skyFog.file, 0xC0C0FF},  {e.sun.file, 0x646440},     {e.sky.file, 0x404064},
        {e.ground.file, 0x202020}, {e.cloud.file, 0x808080},   {e.ceiling.file, 0x333640}, {e.floor.file, 0x2E1A1A},
        {e.gain.file, 0x404040},   {e.dimming.file, 0x404040}, {e.lightning, 0x808080},    {e.terrain, 0xFFFFFF},
        {e.terrainComp, 0x808080}, {e.vertex, 0x808080},       {e.water, 0x4080C0},        {e.murk, 0x308080},
    };
    for (size_t i = 0; i < std::size(colours); ++i)
        EXPECT_EQ(colours[i].got, colours[i].want) << "colour row " << i;
    // Distances, heights and angles are fixed point with 16 fraction bits, so 1000 units are
    // stored as 1000 * 65536.
    EXPECT_EQ(e.fogDistance.file, 1000 * 65536);
    EXPECT_EQ(e.fogType, 1);
    EXPECT_EQ(e.fov.file, 80 * 65536);
    EXPECT_EQ(e.cloudHeight.file, 200 * 65536);
    EXPECT_EQ(e.cloudSpeed.file, 0);
    EXPECT_EQ(e.waterLevel, 0);
    EXPECT_EQ(e.fogLimit, 1024 * 65536);
    EXPECT_EQ(e.windGain, 256);
    EXPECT_EQ(e.sunSlope, 60);
    EXPECT_STREQ(e.cloudMap1, "cld_day1.pcx");
    EXPECT_STREQ(e.cloudMap2, "cld_day1b.pcx");
    EXPECT_STREQ(e.sunModel, "fsun.3di");
    EXPECT_STREQ(e.glareModel, "fglare.3di");
    EXPECT_STREQ(e.starModel, "fstar.3di");
}

TEST_F(SkyEnv, colour_keys_store_r_g_b_with_carries)
{
    // The second key is in capitals with commas between its numbers, and must read like the
    // lower-case, blank-separated ones.
    ASSERT_EQ(read({"sun_rgb 1 2 3", "SKY_RGB 10,20,30", "cloud_rgb 0 0 256", "ceiling_rgb 4 5 6", "floor_rgb 7 8 9",
                    "lightning_rgb 255 255 255", "vertex_rgb 1 1 1", "water_rgb 0 64 128", "murk_rgb 9 9 9"}),
              0);
    EXPECT_EQ(e.sun.file, 0x010203u);
    EXPECT_EQ(e.sky.file, 0x0A141Eu);
    EXPECT_EQ(e.cloud.file, 0x000100u); // 256 carries into green
    EXPECT_EQ(e.ceiling.file, 0x040506u);
    EXPECT_EQ(e.floor.file, 0x070809u);
    EXPECT_EQ(e.lightning, 0xFFFFFFu);
    EXPECT_EQ(e.vertex, 0x010101u);
    EXPECT_EQ(e.water, 0x004080u);
    EXPECT_EQ(e.murk, 0x090909u);
}

TEST_F(SkyEnv, ambient_and_ground_write_the_same_colour_the_later_wins)
{
    ASSERT_EQ(read({"ambient_rgb 1 1 1", "ground_rgb 2 2 2"}), 0);
    EXPECT_EQ(e.ground.file, 0x020202u);
    ASSERT_EQ(read({"ground_rgb 2 2 2", "ambient_rgb 1 1 1"}), 0);
    EXPECT_EQ(e.ground.file, 0x010101u);
}

TEST_F(SkyEnv, fog_colour_also_sets_an_untouched_sky_fog)
{
    ASSERT_EQ(read({"fog_rgb 10 20 30"}), 0);
    EXPECT_EQ(e.fog.file, 0x0A141Eu);
    EXPECT_EQ(e.skyFog.file, 0x0A141Eu);
    // The order matters: the sky fog already differs from its default when fog_rgb is read, so it
    // keeps its own colour.
    ASSERT_EQ(read({"skyfog_rgb 1 2 3", "fog_rgb 10 20 30"}), 0);
    EXPECT_EQ(e.skyFog.file, 0x010203u);
    // A sky fog written as the default colour is taken for untouched.
    ASSERT_EQ(read({"skyfog_rgb 192 192 255", "fog_rgb 10 20 30"}), 0);
    EXPECT_EQ(e.skyFog.file, 0x0A141Eu);
}

// Each channel of the compensation is 32640 / channel, and 32640 is 255 x 128. A full channel
// therefore gives 128, which is why the default white terrain goes with 0x808080.
TEST_F(SkyEnv, terrain_colour_gives_its_compensation)
{
    ASSERT_EQ(read({"terrain_rgb 0 64 255"}), 0);
    EXPECT_EQ(e.terrain, 0x0040FFu);
    // 0 gives 128, 32640 / 64 = 510 is held at 255, 32640 / 255 = 128.
    EXPECT_EQ(e.terrainComp, 0x80FF80u);
}

TEST_F(SkyEnv, number_keys_scale_as_written)
{
    ASSERT_EQ(read({"water_height 10", "sky_height 300", "sky_speed 3", "fog_level 700", "fog_type 2", "sun_slope 45",
                    "water_opacity 0.5"}),
              0);
    EXPECT_EQ(e.waterLevel, 5 * 65536); // half units
    EXPECT_EQ(e.cloudHeight.file, 300 * 65536);
    // One unit of sky_speed is 1024, a 64th of a whole fixed-point unit.
    EXPECT_EQ(e.cloudSpeed.file, 3 * 1024);
    EXPECT_EQ(e.fogDistance.file, 700 * 65536);
    EXPECT_EQ(e.fogType, 2);
    EXPECT_EQ(e.sunSlope, 45);
    EXPECT_EQ(e.waterOpacity, 32768);
}

TEST_F(SkyEnv, names_take_their_extension_and_long_ones_are_refused)
{
    ASSERT_EQ(read({"sky_map1 night", "sky_map2 stars.tga", "sun_3di moon.3di", "glare_3di g",
                    "star_3di abcdefghijklmnop.3di"}),
              0);
    EXPECT_STREQ(e.cloudMap1, "night.pcx");
    // For the cloud maps a written extension is replaced by .pcx, while the model names below stay
    // as written, even without an extension.
    EXPECT_STREQ(e.cloudMap2, "stars.pcx");
    EXPECT_STREQ(e.sunModel, "moon.3di");
    EXPECT_STREQ(e.glareModel, "g");
    EXPECT_STREQ(e.starModel, "fstar.3di"); // 20 characters do not fit 15
    ASSERT_EQ(read({"sky_map1 abcdefghijkl"}), 0);
    EXPECT_STREQ(e.cloudMap1, "cld_day1.pcx"); // with ".pcx" it passes 15
}

TEST_F(SkyEnv, environment_file_follows_the_terrain_file)
{
    ASSERT_EQ(read({"sun_rgb 1 1 1", "sky_rgb 2 2 2"}, "night", {"sun_rgb 3 3 3"}), 0);
    EXPECT_EQ(e.sun.file, 0x030303u);
    EXPECT_EQ(e.sky.file, 0x020202u);
}

TEST_F(SkyEnv, missing_files_fail_keeping_what_was_read)
{
    sky_SetDefaults();
    EXPECT_EQ(sky_LoadEnvironment("absent", "", nullptr), -1);
    // The terrain file now exists and only the environment file is absent: the call fails, yet the
    // sun colour from the terrain file stays.
    put("map.trn", dkterrain_Lines({"sun_rgb 1 1 1"}));
    EXPECT_EQ(sky_LoadEnvironment("map", "absent", nullptr), -1);
    EXPECT_EQ(e.sun.file, 0x010101u);
    // 75 characters and ".trn" fill the 80-character name; one more is refused.
    const std::string fits(75, 'a');
    put(fits + ".trn", dkterrain_Lines({"sun_rgb 2 2 2"}));
    EXPECT_EQ(sky_LoadEnvironment(fits.c_str(), "", nullptr), 0);
    EXPECT_EQ(e.sun.file, 0x020202u);
    // 76 characters, the 4 of ".trn" and the terminating zero make 81, one more than the name
    // holds.
    const std::string longName(76, 'a');
    EXPECT_EQ(sky_LoadEnvironment(longName.c_str(), "", nullptr), -1);
}

// The handler gets no context argument, so its count lives outside the test, which sets it to 0
// before loading.
int32_t g_terrainLines = 0;
// A nonzero result claims the line; 0 leaves it to the environment reader.
int32_t takeSunLines(DefTokens* t, int32_t)
{
    ++g_terrainLines;
    return std::strcmp(t->token[0], "sun_rgb") == 0;
}

TEST_F(SkyEnv, a_line_the_terrain_handler_takes_is_not_read_again)
{
    put("map.trn", dkterrain_Lines({"sun_rgb 1 1 1", "sky_rgb 2 2 2"}));
    sky_SetDefaults();
    g_terrainLines = 0;
    ASSERT_EQ(sky_LoadEnvironment("map", nullptr, takeSunLines), 0);
    // Both lines were offered to the handler, but only the sun line was claimed, so the sun keeps
    // its default while the sky colour is read.
    EXPECT_EQ(g_terrainLines, 2);
    EXPECT_EQ(e.sun.file, 0x646440u);
    EXPECT_EQ(e.sky.file, 0x020202u);
}

TEST_F(SkyEnv, setters_reach_the_getters_only_through_the_weather_step)
{
    ASSERT_EQ(read({"sun_rgb 0 0 0"}), 0);
    sky_ResetBaseColours();
    sky_ApplyBaseColours();
    EXPECT_EQ(sky_GetSunColor(), 0u);
    sky_SetSunColor(0x0000FF);
    EXPECT_EQ(sky_GetSunColor(), 0u);
    sky_WeatherStep();
    // Only a change is asked for, not the full 0x0000FF after a single step.
    EXPECT_NE(sky_GetSunColor(), 0u);
    // Lightning and water have one value.
    sky_SetWaterColor(0x123456);
    EXPECT_EQ(sky_GetWaterColor(), 0x123456u);
    sky_SetLightningColor(0x654321);
    EXPECT_EQ(sky_GetLightningColor(), 0x654321u);
}

TEST_F(SkyEnv, apply_settles_the_currents_on_the_bases)
{
    ASSERT_EQ(read({"sky_rgb 10 20 30", "fog_level 500", "sky_height 100"}), 0);
    sky_ResetBaseColours();
    // The file's 10 20 30 loses, because this call comes after the reset has taken the file values
    // and before the apply step.
    sky_SetSkyColor(0x405060); // the script's start-up commands land between the two steps
    sky_ApplyBaseColours();
    EXPECT_EQ(sky_GetSkyColor(), 0x405060u);
    EXPECT_EQ(sky_FogDistance, 500 * 65536);
    EXPECT_EQ(e.cloudHeight.current, 100 * 65536);
    EXPECT_EQ(sky_Weather.random != 0x12333333u, true);
}

TEST_F(SkyEnv, header_fog_replaces_the_file_values)
{
    ASSERT_EQ(read({"fog_level 500", "fog_rgb 1 2 3"}), 0);
    // Set after the load and before the reset, the header's 300 wins over the file's 500.
    sky_SetHeaderFogLevel(300);
    sky_SetHeaderFogColour(0x203040);
    sky_ResetBaseColours();
    sky_ApplyBaseColours();
    EXPECT_EQ(sky_FogDistance, 300 * 65536);
    EXPECT_EQ(sky_GetFogColor(), 0x203040u);
}

struct CrossCase {
    const char* name;
    GameVector a, b;
    bool crosses;
    // Read only when crosses is true; otherwise the output must keep its preset.
    GameVector want;
};

class WaterCrossing : public ::testing::TestWithParam<CrossCase> {};

TEST_P(WaterCrossing, meets_the_water_plane_or_leaves_out)
{
    const CrossCase& c = GetParam();
    const Fixed16 keep = sky_WaterLevel;
    sky_WaterLevel = 10 * 65536;
    // No case has these numbers as its crossing point, so an output that was written by mistake
    // shows up.
    const GameVector preset{111, 222, 333};
    GameVector out = preset;
    sky_IntersectWaterLevel(&c.a, &c.b, &out);
    // Restored before the checks, so the changed level reaches no later test.
    sky_WaterLevel = keep;
    const GameVector want = c.crosses ? c.want : preset;
    EXPECT_EQ(out.x, want.x);
    EXPECT_EQ(out.y, want.y);
    EXPECT_EQ(out.z, want.z);
}

constexpr int32_t U = 65536;
// The crossing is a + (b - a) x (level - a.z) / (b.z - a.z), with the level at 10 units. Downward
// from 20 to 0 that is 10 / 20, so x is half of 10 and y half of -20. An end on the plane counts
// as a crossing, a segment lying in it does not. In the last case x and y are raw steps of 1 and
// -1: a third of each becomes 0, where rounding down would turn y into -1.
INSTANTIATE_TEST_SUITE_P(
    Segments, WaterCrossing,
    ::testing::Values(
        CrossCase{"downward_halfway", {0, 0, 20 * U}, {10 * U, -20 * U, 0}, true, {5 * U, -10 * U, 10 * U}},
        CrossCase{"upward_quarter", {0, 0, 0}, {40 * U, 0, 40 * U}, true, {10 * U, 0, 10 * U}},
        CrossCase{"both_above", {0, 0, 11 * U}, {5 * U, 0, 30 * U}, false, {}},
        CrossCase{"both_below", {0, 0, 0}, {5 * U, 0, 9 * U}, false, {}},
        CrossCase{"horizontal_on_the_plane", {0, 0, 10 * U}, {5 * U, 0, 10 * U}, false, {}},
        CrossCase{"ends_on_the_plane", {0, 0, 0}, {7 * U, 3 * U, 10 * U}, true, {7 * U, 3 * U, 10 * U}},
        // a truncated quotient toward zero: 10 x 1 / 3 = 3.33 units
        CrossCase{"truncates", {0, 0, 0}, {1, -1, 30 * U}, true, {0, 0, 10 * U}}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
