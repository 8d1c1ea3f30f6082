#pragma once
// The 2D layer's drawing tests: a screen of the parameter's size, the
// whole-screen record set to it, fresh heaps and file manager, the sine table,
// and the solid-block font loaded into a record.
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"
#include "glib2/resources/gfont.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "testsupport/fontfixture.h"
#include "testsupport/screen.h"

#include <set>
#include <utility>

namespace draw2dtest {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

inline Pixels box(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    Pixels p;
    for (int32_t y = y0; y <= y1; y++)
        for (int32_t x = x0; x <= x1; x++)
            p.insert({x, y});
    return p;
}
inline Pixels join(Pixels a, const Pixels& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

class Screen2D : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        mem_Init();
        mem_InitAux1();
        mem_InitAux2();
        file_Init();
        file_EnableLog(0);
        errlog_Enable(0);
        math_InitSinTable();
        draw2d_Screen = ScreenRect{W, H, 0, 0, 0, 0};
        draw2d_FullViewport(&draw2d_Screen);
        screen = draw2d_Screen;
        folder.write("blocks.fnt", fontfixture::blocksFile());
        ASSERT_EQ(font_Load("blocks.fnt", &blocks, 0x10000), 0);
    }
    void TearDown() override
    {
        font_Free(&blocks);
        file_Init();
        ScreenTest::TearDown();
    }
    // Every lit pixel (any channel above `level`) of the back buffer.
    Pixels lit(int level = 0x40)
    {
        std::vector<uint32_t> px = dev.pixels();
        Pixels out;
        for (int32_t y = 0; y < H; y++)
            for (int32_t x = 0; x < W; x++) {
                uint32_t p = px[size_t(y) * W + x];
                if (int((p >> 16) & 255) > level || int((p >> 8) & 255) > level || int(p & 255) > level)
                    out.insert({x, y});
            }
        return out;
    }
    ScreenRect screen{};
    FontRecord blocks{};
};

} // namespace draw2dtest
