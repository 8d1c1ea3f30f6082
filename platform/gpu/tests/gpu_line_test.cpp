// Lines on the device: D3D draws a line's last pixel while LASTPIXEL is on.
#include "platform/gpu/tests/gpu_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The vertices are already in screen space (XYZRHW), so the coordinates given to a line are target
// pixels, and a test can name the exact pixels it expects.
class GpuLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each ASSERT leaves SetUp at once, so a later pointer may still be null; TearDown checks
        // each one for that reason.
        sys = gpu_CreateSystem(GPU_BACKEND_GL);
        ASSERT_NE(sys, nullptr);
        win = gpu_CreateHiddenWindow(kW, kH);
        ASSERT_NE(win, nullptr);
        GpuPresentParams pp = gpuTest_PresentParams(kW, kH);
        ASSERT_EQ(sys->CreateDevice(0, win, GPU_CREATE_MIXED_VP, &pp, &dev), GPU_OK);
        gpuTest_FlatStates(dev);
        dev->SetVertexShader(GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE);
    }
    void TearDown() override
    {
        // Release runs in reverse order of creation: the device was made from the system and the
        // window, so it goes first.
        if (dev)
            dev->Release();
        if (win)
            gpu_DestroyHiddenWindow(win);
        if (sys)
            sys->Release();
    }
    // The lit pixels of row y (or column x when vertical) after drawing the vertices.
    std::vector<int> draw(uint32_t type, std::vector<TlVertex> v, int line, bool vertical)
    {
        dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // A list uses two vertices per line, a strip one more vertex than it has lines: three
        // strip vertices give 2 lines.
        uint32_t prims = type == GPU_PT_LINELIST ? uint32_t(v.size() / 2) : uint32_t(v.size() - 1);
        EXPECT_EQ(dev->DrawPrimitiveUP(type, prims, v.data(), sizeof(TlVertex)), GPU_OK);
        std::vector<uint32_t> px(kW * kH);
        EXPECT_EQ(dev->ReadPixels(0, 0, kW, kH, px.data()), GPU_OK);
        std::vector<int> lit;
        for (int i = 0; i < (vertical ? kH : kW); i++)
            if (px[vertical ? i * kW + line : line * kW + i] & 0xFFFFFF)
                lit.push_back(i);
        return lit;
    }
    static TlVertex at(float x, float y) { return TlVertex{x, y, 0.5f, 1.0f, 0xFFFFFFFFu}; }
    static std::vector<int> range(int a, int b)
    {
        std::vector<int> r;
        for (int i = a; i <= b; i++)
            r.push_back(i);
        return r;
    }
    static constexpr int kW = 64, kH = 48;
    GpuSystem* sys = nullptr;
    void* win = nullptr;
    GpuDevice* dev = nullptr;
};

TEST_F(GpuLines, the_last_pixel_is_drawn_while_lastpixel_is_on_and_left_out_when_off)
{
    EXPECT_EQ(draw(GPU_PT_LINELIST, {at(10, 5), at(20, 5)}, 5, false), range(10, 20));
    EXPECT_EQ(draw(GPU_PT_LINELIST, {at(20, 7), at(10, 7)}, 7, false), range(10, 20));
    EXPECT_EQ(draw(GPU_PT_LINESTRIP, {at(3, 2), at(3, 12), at(3, 30)}, 3, true), range(2, 30));
    EXPECT_EQ(draw(GPU_PT_LINELIST, {at(5, 41), at(5, 7)}, 5, true), range(7, 41)); // upward
    std::vector<int> two = range(1, 4), second = range(30, 40);
    two.insert(two.end(), second.begin(), second.end());
    // The two lines of this list are separate, so pixels 5 to 29 between them must stay dark.
    EXPECT_EQ(draw(GPU_PT_LINELIST, {at(1, 9), at(4, 9), at(40, 9), at(30, 9)}, 9, false), two);
    dev->SetRenderState(GPU_RS_LASTPIXEL, 0);
    EXPECT_EQ(draw(GPU_PT_LINELIST, {at(10, 5), at(20, 5)}, 5, false), range(10, 19));
    // Pixel 12 ends the first segment but also starts the second, so it stays lit; only the
    // strip's final pixel, 30, is lost.
    EXPECT_EQ(draw(GPU_PT_LINESTRIP, {at(3, 2), at(3, 12), at(3, 30)}, 3, true), range(2, 29));
    // The first pixel is drawn whichever way a line runs.
    EXPECT_EQ(draw(GPU_PT_LINELIST, {at(5, 41), at(5, 7)}, 5, true), range(8, 41));
    // Five steps along the diagonal from (40, 30) reach (35, 25), the only pixel this line has on
    // row 25.
    EXPECT_EQ(draw(GPU_PT_LINELIST, {at(40, 30), at(30, 20)}, 25, false), std::vector<int>{35});
}

} // namespace
