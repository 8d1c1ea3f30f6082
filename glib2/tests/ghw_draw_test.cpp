// Drawing through the Ghw table on a real device, read back pixel by pixel.
#include "glib2/resources/material.h"
#include "glib2/tests/ghw_fixture.h"

#include <cmath>

namespace {

using ghwtest::Library;

// Each test gets its own started library on the GL backend and a 64 by 48 target, so it must clear
// before drawing and may leave any state behind.
class GhwPixels : public Library {
protected:
    // A fatal failure inside start makes gtest skip the test body, so the tests use Ghw and device
    // without checking them.
    void SetUp() override { start(GPU_BACKEND_GL); }
    // The ASSERT inside leaves only this helper when a clear fails; the calling test goes on.
    // Colour and depth stay set afterwards, so a later Ghw.Clear in the same test reuses them
    // unless it sets new ones.
    void clearTo(uint32_t c)
    {
        Ghw.SetClearColor(c);
        Ghw.SetClearDepth(1.0f);
        ASSERT_EQ(Ghw.Clear(nullptr, 3), 0);
    }
    // Drops the top byte, so a comparison doesn't depend on the alpha the target hands back.
    static uint32_t rgb(uint32_t p) { return p & 0xFFFFFF; }
    // Shifts of 16, 8 and 0 pick red, green and blue. For 0xFF336699 a shift of 8 gives 0x66,
    // which is 102.
    static int channel(uint32_t p, int shift) { return int((p >> shift) & 255); }
};

TEST_F(GhwPixels, clear_without_rectangle_fills_the_viewport_and_with_one_only_the_rectangle)
{
    clearTo(0xFF102030);
    Ghw.SetClearColor(0xFFA0B0C0);
    // Left, top, right, bottom, with the last two exclusive: 10 columns by 14 rows, so 140 pixels
    // change and the other 2932 keep the first colour.
    int32_t rect[4] = {5, 6, 15, 20};
    ASSERT_EQ(Ghw.Clear(rect, 1), 0);
    std::vector<uint32_t> px = pixels();
    // ASSERT stops at the first wrong pixel, so a bad clear prints one coordinate and not up to
    // 3072.
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            bool in = x >= 5 && x < 15 && y >= 6 && y < 20;
            ASSERT_EQ(rgb(px[y * kW + x]), in ? 0xA0B0C0u : 0x102030u) << x << "," << y;
        }
}

TEST_F(GhwPixels, screen_triangle_through_ghw_covers_the_top_left_rule_pixels)
{
    clearTo(0xFF000000);
    Ghw.BeginScene();
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    // (0,0),(10,0),(0,10): 55 pixels, the hypotenuse's centres left out.
    GhwScreenVertex v[3] = {sv(0, 0, 0xFFFFFFFF), sv(10, 0, 0xFFFFFFFF), sv(0, 10, 0xFFFFFFFF)};
    ASSERT_EQ(Ghw.DrawPrimitive(GPU_PT_TRIANGLELIST, v, 3), 0);
    Ghw.EndScene();
    std::vector<uint32_t> px = pixels();
    int drawn = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            // Pixel centres lie on whole coordinates. (9,0) gives 9 and is filled, while (10,0)
            // and (5,5) give 10, lie on the hypotenuse and stay black. The rows hold 10, 9, down
            // to 1 pixels.
            bool want = x + y < 10;
            bool got = rgb(px[y * kW + x]) == 0xFFFFFF;
            // EXPECT lets the loop finish, so a wrong fill rule shows its whole pattern of misses.
            EXPECT_EQ(got, want) << x << "," << y;
            drawn += got;
        }
    EXPECT_EQ(drawn, 55);
}

TEST_F(GhwPixels, line_to_draws_from_the_pen_and_leaves_it_at_the_end)
{
    clearTo(0xFF000000);
    Ghw.BeginScene();
    Ghw.SetDrawColor(0xFFFF0000);
    Ghw.SetDrawDepth(0.5f);
    Ghw.MoveTo(10, 10);
    ASSERT_EQ(Ghw.LineTo(40, 10), 0);
    EXPECT_EQ(ghw_GetPen().x, 40);
    EXPECT_EQ(ghw_GetPen().y, 10);
    // No MoveTo comes between, so this line has to start at (40,10), where the first one left the
    // pen.
    ASSERT_EQ(Ghw.LineTo(40, 30), 0);
    Ghw.EndScene();
    std::vector<uint32_t> px = pixels();
    // The end pixels 10, 39 and 40 are left out, so the test doesn't fix whether a line draws its
    // last pixel or how the corner is shared.
    for (int x = 11; x < 39; x++)
        EXPECT_EQ(rgb(px[10 * kW + x]), 0xFF0000u) << x;
    for (int y = 12; y < 29; y++)
        EXPECT_EQ(rgb(px[y * kW + 40]), 0xFF0000u) << y;
    // Black rows 9 and 11 show that the line is one pixel thick, and black at x = 5 that nothing
    // is drawn before the pen's start.
    EXPECT_EQ(rgb(px[9 * kW + 20]), 0u);
    EXPECT_EQ(rgb(px[11 * kW + 20]), 0u);
    EXPECT_EQ(rgb(px[10 * kW + 5]), 0u);
}

TEST_F(GhwPixels, alpha_test_keeps_only_alpha_above_the_reference)
{
    clearTo(0xFF000000);
    Ghw.BeginScene();
    Ghw.SetAlphaRef(128);
    // Alpha from the vertex colour, colour from the vertex colour, alpha test on.
    GMaterial* m = Ghw.CreateMaterial(nullptr, 0x40220);
    Ghw.SelectMaterial(m, 0x300000);
    // Alpha 0x81 is 129, one above the reference of 128, so this square is drawn. The next one has
    // 0x80, exactly 128, and is dropped: the comparison is strict.
    GhwScreenVertex a[4] = {sv(0, 0, 0x81FFFFFF), sv(20, 0, 0x81FFFFFF), sv(0, 20, 0x81FFFFFF), sv(20, 20, 0x81FFFFFF)};
    GhwScreenVertex b[4] = {sv(30, 0, 0x80FFFFFF), sv(50, 0, 0x80FFFFFF), sv(30, 20, 0x80FFFFFF),
                            sv(50, 20, 0x80FFFFFF)};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, a, 4);
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, b, 4);
    // A negative reference keeps alpha at or below it.
    Ghw.SetAlphaRef(-127);
    // The material is selected again after the reference changes, so the next square is drawn with
    // both in force.
    Ghw.SelectMaterial(m, 0x300000);
    // Alpha 0x7F is 127, equal to the reference without its sign, so this case tests the inclusive
    // edge. The square sits below the dropped one and doesn't overlap it.
    GhwScreenVertex c[4] = {sv(30, 25, 0x7FFFFFFF), sv(50, 25, 0x7FFFFFFF), sv(30, 45, 0x7FFFFFFF),
                            sv(50, 45, 0x7FFFFFFF)};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, c, 4);
    Ghw.EndScene();
    std::vector<uint32_t> px = pixels();
    EXPECT_EQ(rgb(px[10 * kW + 10]), 0xFFFFFFu);
    EXPECT_EQ(rgb(px[10 * kW + 40]), 0u);
    EXPECT_EQ(rgb(px[35 * kW + 40]), 0xFFFFFFu);
    Ghw.ReleaseMaterial(m);
}

TEST_F(GhwPixels, source_alpha_blending_mixes_with_the_target)
{
    clearTo(0xFF0000FF);
    Ghw.BeginScene();
    // Default material 2: blend by source alpha, alpha and colour from the vertices.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    GhwScreenVertex v[4] = {sv(0, 0, 0x80FF0000), sv(32, 0, 0x80FF0000), sv(0, 32, 0x80FF0000), sv(32, 32, 0x80FF0000)};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v, 4);
    Ghw.EndScene();
    uint32_t p = pixels()[10 * kW + 10];
    // Source alpha is 128/255, about 0.502. Red becomes 255 x 0.502 = 128 and the blue of the
    // target keeps 255 x 0.498 = 127; the tolerance takes up rounding.
    EXPECT_NEAR(channel(p, 16), 128, 2);
    EXPECT_NEAR(channel(p, 8), 0, 1);
    EXPECT_NEAR(channel(p, 0), 127, 2);
}

TEST_F(GhwPixels, textured_rectangle_samples_the_texture_with_the_draw_colour)
{
    clearTo(0xFF000000);
    // Row by row from the top: red, green, then blue, white. Stretched over 32 by 32 pixels each
    // texel covers 16 by 16, so the four pixels checked below lie well inside one texel each.
    uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    GTexture* t = Ghw.CreateTextureFromPixels("quad2x2", texels, 2, 2, 0, 0x40002); // point, one level
    ASSERT_NE(t, nullptr);
    GMaterial* m = Ghw.CreateMaterial(t, 0x600); // texture x diffuse (doubled)
    Ghw.BeginScene();
    Ghw.SelectMaterial(m, 0x300000);
    // Half grey cancels the doubling in the material: 255 x 128/255 x 2 is 256, which saturates at
    // 255, and a zero channel stays zero. The texels therefore come out unchanged.
    Ghw.SetDrawColor(0xFF808080);
    float tr[4] = {0, 0, 1, 1}, sr[4] = {0, 0, 32, 32};
    Ghw.DrawTexturedRect(tr, sr);
    Ghw.EndScene();
    std::vector<uint32_t> px = pixels();
    EXPECT_EQ(rgb(px[5 * kW + 5]), 0xFF0000u);
    EXPECT_EQ(rgb(px[5 * kW + 25]), 0x00FF00u);
    EXPECT_EQ(rgb(px[25 * kW + 5]), 0x0000FFu);
    EXPECT_EQ(rgb(px[25 * kW + 25]), 0xFFFFFFu);
    Ghw.ReleaseMaterial(m);
    Ghw.ReleaseTexture(t);
}

TEST_F(GhwPixels, linear_fog_fades_with_distance_to_the_fog_colour)
{
    // The layout has to match the vertex format set below: three floats of position, then a 32-bit
    // colour, 16 bytes in all.
    struct V {
        float x, y, z;
        uint32_t c;
    };
    GpuMatrix proj, id;
    // Fog needs a distance from the eye, so this test draws untransformed vertices through real
    // matrices and not the screen vertices used elsewhere. All three depths lie between the planes
    // at 1 and 100.
    gpu_MatrixPerspectiveFovLH(&proj, 1.2f, float(kW) / kH, 1.0f, 100.0f);
    gpu_MatrixIdentity(&id);
    device->SetTransform(GPU_TS_PROJECTION, &proj);
    device->SetTransform(GPU_TS_VIEW, &id);
    device->SetTransform(GPU_TS_WORLD, &id);
    clearTo(0xFF000000);
    Ghw.SetFog(10.0f, 20.0f, 1);
    Ghw.SetFogColor(0xFF00FF00);
    Ghw.SetFogMode(1);
    GMaterial* m = Ghw.CreateMaterial(nullptr, 0x20200); // fog on, colour from the vertices
    const float depths[3] = {5.0f, 15.0f, 30.0f};
    // Fog amount is (z - 10) / (20 - 10), held between 0 and 1: depth 5 gives 0, depth 15 gives
    // 0.5 or 128, depth 30 gives 1 or 255. Red falls by what green gains.
    const int expectGreen[3] = {0, 128, 255};
    for (int i = 0; i < 3; i++) {
        Ghw.BeginScene();
        Ghw.SelectMaterial(m, 0x300000);
        // A small quad: fog is worked out at the vertices, by their distance.
        float z = depths[i], h = 0.03f * z;
        V q[4] = {{-h, -h, z, 0xFFFF0000}, {-h, h, z, 0xFFFF0000}, {h, -h, z, 0xFFFF0000}, {h, h, z, 0xFFFF0000}};
        device->SetVertexShader(GPU_FVF_XYZ | GPU_FVF_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, q, sizeof(V)), GPU_OK);
        Ghw.EndScene();
        uint32_t p = pixels()[(kH / 2) * kW + kW / 2];
        EXPECT_NEAR(channel(p, 8), expectGreen[i], 4) << "depth " << z;
        EXPECT_NEAR(channel(p, 16), 255 - expectGreen[i], 4) << "depth " << z;
    }
    Ghw.ReleaseMaterial(m);
}

TEST_F(GhwPixels, a_present_shows_the_frame_and_counts_it)
{
    clearTo(0xFF336699);
    // The count is compared with its value before the call, so earlier presents don't matter.
    uint32_t before = ghw_GetFrameCounter();
    EXPECT_EQ(Ghw.Present(), 0);
    EXPECT_EQ(ghw_GetFrameCounter(), before + 1);
    EXPECT_EQ(Ghw.RecoverDevice(), 0);
    int32_t r[4];
    Ghw.GetViewportRect(r);
    EXPECT_EQ(r[2], kW);
    EXPECT_EQ(r[3], kH);
}

TEST_F(GhwPixels, a_destroyed_window_is_refused_and_present_keeps_the_previous_destination)
{
    void* shown = gpu_CreateHiddenWindow(kW, kH);
    void* gone = gpu_CreateHiddenWindow(kW, kH);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(gone, nullptr);
    // The handle stays non-null but no longer names a window, which is the case SetWindow must
    // tell from a good one.
    gpu_DestroyHiddenWindow(gone);
    ASSERT_EQ(Ghw.SetWindow(shown), 0);
    EXPECT_EQ(Ghw.SetWindow(gone), GHW_ERR_BADWINDOW);
    // Presenting needs no valid new window: the refused call left the earlier one in place.
    clearTo(0xFF336699);
    EXPECT_EQ(Ghw.Present(), 0);
    // Still aimed at the first destination: once that goes, presents fail.
    gpu_DestroyHiddenWindow(shown);
    EXPECT_EQ(Ghw.Present(), GHW_ERR_FAIL);
    // Null gives up the dead destination, and Present works again.
    EXPECT_EQ(Ghw.SetWindow(nullptr), 0);
    EXPECT_EQ(Ghw.Present(), 0);
}

TEST_F(GhwPixels, gamma_ramp_of_one_is_the_identity_and_other_values_change_the_shown_frame)
{
    ghw_SetGamma(1.0f);
    GpuGammaRamp ramp;
    ASSERT_EQ(device->GetGammaRamp(&ramp), GPU_OK);
    // Multiplying by 257 spreads 0 to 255 evenly over 0 to 65535, since 255 x 257 = 65535.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(ramp.red[i], i * 257);
    ghw_SetGamma(2.0f);
    device->GetGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[255], 65535);
    // At gamma 2 the entry is about (128/255) squared x 65535 = 16512, far below the identity's
    // 32896; the end at 255 stays fixed.
    EXPECT_LT(ramp.red[128], 128 * 257);
    clearTo(0xFF808080);
    EXPECT_EQ(Ghw.Present(), 0); // the last pass applies it headless
    EXPECT_NE(ghwtest::readLog().find("Setting Gamma to 2.000000\n"), std::string::npos);
    // Drawing goes on normally after that pass.
    clearTo(0xFF000000);
    // If the gamma pass left its own states behind unnoticed, this triangle would come out wrong.
    // Pixel (2,2) lies inside it.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    GhwScreenVertex v[3] = {sv(0, 0, 0xFFFFFFFF), sv(10, 0, 0xFFFFFFFF), sv(0, 10, 0xFFFFFFFF)};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLELIST, v, 3);
    EXPECT_EQ(rgb(pixels()[2 * kW + 2]), 0xFFFFFFu);
}

} // namespace
