#pragma once
// Menu screens on the game's own window and device at each test size: the
// window made by the game, the display mode set by the game, input arriving
// as real SDL events through the window layer, pixels read back. The
// solid-block font is "blocks.fnt" (advances: space 9, A 10, I 5, B 8, W 31;
// lines 16 high).
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/window.h"
#include "glib2/device/ghw.h"
#include "platform/window.h"
#include "testsupport/fontfixture.h"
#include "testsupport/screen.h"
#include "testsupport/sdlinput.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/strtab.h"
#include "ui/menulib/tests/mnu_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace mnutest {

// The test font with a caret: "_" a block 6 wide on page 1.
inline std::vector<uint8_t> menuFont()
{
    DkFont f = fontfixture::blocks();
    DkFontGlyph& g = f.glyphs['_' - 32];
    g.page = 1;
    g.uLeft = 16.0f / 256.0f;
    g.uRight = 22.0f / 256.0f;
    g.vTop = 0.0f;
    g.vBottom = float(fontfixture::kLineHeight) / 256.0f;
    for (int32_t y = 0; y < fontfixture::kLineHeight; ++y)
        for (int32_t x = 16; x < 22; ++x)
            f.pages[1][size_t(y) * 256 + size_t(x)] = 0xFFFFFFFFu;
    return dkfont_WriteFnt0(f);
}

class MenuScreen : public ::testing::TestWithParam<screentest::ScreenSize> {
protected:
    void SetUp() override
    {
        sys_ClearBlock();
        sys_ClearClock();
        startFoundation();
        kbd_Init();
        mouse_Reset();
        sys_Block.windowStyle = SYS_WINDOW_STYLE;
        sys_Block.windowed = 1;
        sys_Block.active.store(1);
        sys_Block.timerPeriod = 33;
        sys_Clock.tickStep = 1;
        plat_SetWindowProc(sys_WindowProc);
        ASSERT_EQ(sys_CreateWindow(0, 1), 1);
        ASSERT_EQ(gfx_InitDeviceList(), 1) << "no graphics device";
        ASSERT_EQ(vid_SetMode(GetParam().width == 640 ? 4 : 6), 1);
        W = vid_ScreenWidth;
        H = vid_ScreenHeight;
        ASSERT_EQ(W, GetParam().width);
        drain();
        ASSERT_EQ(mnu_Init(W, H), 1);
        drain();
        g_trace.clear();
        folder.write("blocks.fnt", menuFont());
    }
    void TearDown() override
    {
        // Nothing held down is left for the next test.
        sdlinput::leftButton(false, 0, 0);
        drain();
        mnu_Shutdown();
        mnu_SetTrace(nullptr);
        mnu_SetSoundHook(nullptr);
        if (Ghw.Shutdown)
            Ghw.Shutdown();
        ghw_ReleaseDirect3D();
        if (sys_Block.window)
            plat_DestroyWindow(sys_Block.window);
        mouse_FreeHandlers();
        PlatMsg m;
        while (plat_PeekMessage(&m, 0, 0, true)) {
        }
        kbd_Init();
        file_Init();
    }

    static void drain()
    {
        for (int i = 0; i < 3; ++i)
            sys_PumpMessages();
    }
    // Writes the script and loads it.
    void load(const std::string& script)
    {
        folder.write("test.mnu", script);
        ASSERT_EQ(mnu_LoadMenuFile("test.mnu"), 1);
    }
    void strings(const std::vector<std::pair<std::string, std::string>>& keys)
    {
        folder.write("s.bin", dkstr_Build({{"Menu", keys}}));
    }
    // A TGA of the pixels, top row first.
    void picture(const char* name, int32_t w, int32_t h, const std::vector<uint32_t>& px)
    {
        DkTgaOptions o;
        o.type = 2;
        o.bits = 32;
        folder.write(name, dktga_Build(uint32_t(w), uint32_t(h), px, o));
    }

    // Design units to pixels as the design space defines it: v x size / 800 + 0.5, cut.
    int32_t px(double v) const { return int32_t(std::trunc(v * W / 800.0 + 0.5)); }
    int32_t py(double v) const { return int32_t(std::trunc(v * H / 600.0 + 0.5)); }

    // The pointer, the left button and frames, through SDL and the window.
    void pointAt(double x, double y)
    {
        sdlinput::mouseMove(px(x), py(y));
        drain();
    }
    void left(bool down, double x, double y)
    {
        sdlinput::leftButton(down, px(x), py(y));
        drain();
    }
    void frames(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            drain();
            mnu_Pump();
        }
    }
    std::vector<uint32_t> render(uint32_t clear = 0xFF000000u)
    {
        Ghw.SetClearColor(clear);
        Ghw.SetClearDepth(1.0f);
        Ghw.Clear(nullptr, 3);
        Ghw.BeginScene();
        mnu_Render();
        Ghw.EndScene();
        std::vector<uint32_t> p(size_t(W) * size_t(H));
        ghw_GetDevice()->ReadPixels(0, 0, W, H, p.data());
        return p;
    }
    uint32_t at(const std::vector<uint32_t>& p, int32_t x, int32_t y) const { return p[size_t(y) * W + x] & 0xFFFFFF; }
    // The pixel at a design point.
    uint32_t atDesign(const std::vector<uint32_t>& p, double x, double y) const { return at(p, px(x), py(y)); }

    TempDir folder{"mnuscreen"};
    int32_t W = 0, H = 0;
};

// Colours near enough: every channel within 3.
inline bool near(uint32_t a, uint32_t b) { return screentest::channelDiff(a, b) <= 3; }

} // namespace mnutest
