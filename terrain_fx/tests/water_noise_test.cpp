// The water's noise: the seed plane spread over 0..255, the noise and bump
// images of one game-update counter, and the row clip of the surface grid.
#include "foundation/math/fixmath.h"
#include "render/world/render.h"
#include "terrain_fx/water/water.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int N = WATER_NOISE_SIZE;

std::vector<uint32_t> copyOf(const uint32_t* p) { return std::vector<uint32_t>(p, p + N * N); }

TEST(WaterNoise, seed_plane_spans_the_byte_range)
{
    math_SeedRandom2(12345);
    water_InitNoise();
    const uint8_t* s = water_SeedPlane();
    int lo = 255, hi = 0;
    for (int i = 0; i < N * N; ++i) {
        lo = s[i] < lo ? s[i] : lo;
        hi = s[i] > hi ? s[i] : hi;
    }
    // The divisor is range + range / 256, so the largest value maps just below 256.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
}

TEST(WaterNoise, images_depend_only_on_the_update_counter)
{
    math_SeedRandom2(777);
    water_InitNoise();
    water_AnimateNoise(40);
    const auto noise = copyOf(water_NoiseImage()), bump = copyOf(water_BumpImage());
    EXPECT_EQ(uint32_t(water_RipplePhase()), 40u * 3u * 0x1000000u);
    water_AnimateNoise(40);
    EXPECT_EQ(copyOf(water_NoiseImage()), noise);
    EXPECT_EQ(copyOf(water_BumpImage()), bump);
    // Counters 40 and 41 share h = n / 2; 42 moves the waves on.
    water_AnimateNoise(41);
    EXPECT_EQ(copyOf(water_NoiseImage()), noise);
    water_AnimateNoise(42);
    EXPECT_NE(copyOf(water_NoiseImage()), noise);
}

TEST(WaterNoise, noise_texels_are_grey_with_alpha_from_their_level_and_bump_is_their_gradient)
{
    math_SeedRandom2(99);
    water_InitNoise();
    water_AnimateNoise(10);
    const uint32_t* n = water_NoiseImage();
    const uint32_t* b = water_BumpImage();
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const uint32_t p = n[y * N + x];
            const uint32_t a = p & 255;
            ASSERT_LE(a, 128u);
            ASSERT_EQ(p & 0xFFFFFF, a * 0x010101u);
            ASSERT_EQ(p >> 24, 255 - a * a / 512);
            const auto level = [&](int xx, int yy) { return int(n[((yy + N) % N) * N + (xx + N) % N] & 255); };
            const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
            const uint32_t du = uint32_t(clamp(2 * (level(x, y) - level(x - 1, y)) + 128));
            const uint32_t dv = uint32_t(clamp(2 * (level(x, y) - level(x, y - 1)) + 128));
            ASSERT_EQ(b[y * N + x], du << 16 | dv << 8 | 0xFFu) << x << "," << y;
        }
}

TEST(WaterNoise, depth_follows_the_fog_distance_and_stays_in_range)
{
    // Fog 1000 units: q = 1000 / 999.8; z = q x 0.99997 x (1 - 0.2 / t).
    water_SetDepthConstants(1000 << 16);
    const double q = 1000.0 / 999.8 * 0.999969482421875;
    EXPECT_NEAR(water_DepthAt(100.0f), q * (1.0 - 0.002), 1e-6);
    EXPECT_NEAR(water_DepthAt(2000.0f), 0.999969482421875, 1e-7); // beyond the far plane: the limit
    EXPECT_NEAR(water_DepthAt(0.1f), 1e-7, 1e-9);                 // nearer than the near plane
}

class WaterRowClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = render_MainView;
        render_MainView.left = 0;
        render_MainView.top = 0;
        render_MainView.right = 639;
        render_MainView.bottom = 479;
    }
    void TearDown() override { render_MainView = saved; }
    ViewRecord saved{};
};

TEST_F(WaterRowClip, rows_are_cut_to_the_viewport_and_one_outside_it_is_refused)
{
    struct Case {
        float ax, ay, m;
        float x0, y0, x1, y1;
        int valid;
    };
    // Worked by hand for a 640 x 480 viewport (edges x 0..640, y 0..480).
    const Case cases[] = {
        {320, 100, 1e9f, 0, 100, 640, 100, 1}, // level row
        {320, 240, 1.0f, 80, 0, 560, 480, 1},  // 45 degrees: both ends moved onto top and bottom
        {320, 240, -2.0f, 0, 400, 640, 80, 1}, // slope -2: y = 240 -+ 160, both ends on the sides
        {320, -50, 1e9f, 0, 0, 0, 0, 0},       // above the viewport
        {320, 600, 1e9f, 0, 0, 0, 0, 0},       // below it
    };
    for (const Case& c : cases) {
        WaterRowSpan s{};
        water_ClipRow(c.ax, c.ay, c.m, &s);
        EXPECT_EQ(s.valid, c.valid) << c.ax << "," << c.ay << " m " << c.m;
        if (c.valid) {
            EXPECT_NEAR(s.x0, c.x0, 1e-3f);
            EXPECT_NEAR(s.y0, c.y0, 1e-3f);
            EXPECT_NEAR(s.x1, c.x1, 1e-3f);
            EXPECT_NEAR(s.y1, c.y1, 1e-3f);
        }
    }
}

} // namespace
