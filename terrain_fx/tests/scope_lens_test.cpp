// The scope lens and the full-screen night view over a scope image of one known
// colour, with and without pixel shaders, on a 4:3 and a wide screen that held
// a white frame before: what shows at the centre, on the crosshair and in the
// corners, and the view the lens leaves for the frame.
#include "foundation/math/fixmath.h"
#include "glib2/device/ghw.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys.h"
#include "render/world/render.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/scope/scope_internal.h"
#include "testsupport/screen.h"

#include <gtest/gtest.h>

namespace {

struct LensCase {
    int32_t width, height;
    int32_t shaders;
};

class ScopeLens : public ::testing::TestWithParam<LensCase> {
protected:
    void SetUp() override
    {
        const LensCase c = GetParam();
        ASSERT_TRUE(dev.start(c.width, c.height)) << "no graphics device";
        W = c.width;
        H = c.height;
        math_InitSinTable();
        gsys_Init(1000.0f);
        draw2d_Screen = ScreenRect{W, H, 0, 0, 0, 0};
        draw2d_FullViewport(&draw2d_Screen);
        scope_ReadCaps();
        if (!c.shaders)
            scope_State.pixelShaders = 0;
        else if (!scope_PixelShaders())
            GTEST_SKIP() << "the device has no pixel shaders";
        scope_CreateRTargetResources();
        scope_InitShaders();
        ASSERT_NE(scope_ImageTarget(), nullptr);
        // A bright green-grey picture in every target, as if the world had been rendered.
        for (GTarget* t : {scope_ImageTarget(), scope_ProcessedTarget(), scope_RimTarget()}) {
            ASSERT_EQ(ghw_SelectTarget(t, kPicture, 1.0f), 0);
            ghw_UnselectTarget(t);
        }
    }
    void TearDown() override
    {
        scope_ReleaseShaders();
        scope_DestroyRTargetResources();
        scope_State.pixelShaders = 0;
        dev.stop();
    }
    std::vector<uint32_t> draw(int32_t frameCase)
    {
        dev.begin(0xFFFFFFFFu); // the last frame, white
        scope_DrawFrame(frameCase);
        dev.end();
        return dev.pixels();
    }
    uint32_t at(const std::vector<uint32_t>& px, int32_t x, int32_t y) const { return px[size_t(y) * W + x]; }
    static int32_t ch(uint32_t p, int s) { return int32_t((p >> s) & 255); }
    static bool dark(uint32_t p) { return ch(p, 16) < 0x20 && ch(p, 8) < 0x20 && ch(p, 0) < 0x20; }

    static constexpr uint32_t kPicture = 0xFF60C060u;
    screentest::Device dev;
    int32_t W = 0, H = 0;
};

TEST_P(ScopeLens, lens_shows_the_picture_inside_and_leaves_no_corner_of_the_last_frame)
{
    const std::vector<uint32_t> px = draw(SCOPE_FRAME_A);
    const int32_t cx = (W - 1) / 2, cy = (H - 1) / 2;
    for (const auto& [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}})
        EXPECT_TRUE(dark(at(px, x, y))) << "corner " << x << "," << y << ": " << std::hex << at(px, x, y);
    // Inside the lens, off the crosshair: the picture's green leads.
    const uint32_t inside = at(px, cx + 40, cy + 40);
    EXPECT_GT(ch(inside, 8), 0x30) << std::hex << inside;
    EXPECT_GT(ch(inside, 8), ch(inside, 16) + 0x10) << std::hex << inside;
    // The left crosshair arm is black where it meets the rim (R = 239 + 59, 0.71 R = 211 pixels out).
    EXPECT_TRUE(dark(at(px, cx - 210, cy))) << std::hex << at(px, cx - 210, cy);
    // Beyond the rings the mask darkens toward black.
    EXPECT_LT(ch(at(px, cx, cy - 235), 8), ch(inside, 8));
    // The frame's later drawing sees the scope's field of view over a centred square:
    // h = (479 - 0) >> 1 = 239 either side of the middle.
    EXPECT_EQ(render_MainView.left, W / 2 - 239);
    EXPECT_EQ(render_MainView.right, W / 2 + 239);
    EXPECT_EQ(render_MainView.fov, 0xD5555);
}

TEST_P(ScopeLens, night_views_are_green_over_the_whole_screen_or_the_lens)
{
    for (const int32_t c : {SCOPE_FRAME_B, SCOPE_FRAME_C}) {
        const std::vector<uint32_t> px = draw(c);
        const int32_t cx = (W - 1) / 2, cy = (H - 1) / 2;
        const uint32_t inside = at(px, cx + 40, cy + 40);
        EXPECT_GT(ch(inside, 8), 0x20) << c << " " << std::hex << inside;
        EXPECT_GT(ch(inside, 8), ch(inside, 16)) << c << " " << std::hex << inside;
        EXPECT_GT(ch(inside, 8), ch(inside, 0)) << c << " " << std::hex << inside;
        const uint32_t corner = at(px, 0, 0);
        if (c == SCOPE_FRAME_B) // full screen: the corner is green too
            EXPECT_GT(ch(corner, 8), ch(corner, 16)) << std::hex << corner;
        else
            EXPECT_TRUE(dark(corner)) << std::hex << corner;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScopeLens,
                         ::testing::Values(LensCase{640, 480, 1}, LensCase{854, 480, 1}, LensCase{640, 480, 0},
                                           LensCase{854, 480, 0}),
                         [](const ::testing::TestParamInfo<LensCase>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) +
                                 (i.param.shaders ? "_shaders" : "_stages");
                         });

} // namespace
