// The map symbol batches: a batch is drawn before it would pass its 512
// vertices, so no symbol of a crowded map is lost.
#include "testsupport/screen.h"
#include "ui/hud/hud.h"

#include <vector>

namespace {

GhwScreenVertex corner(float x, float y, uint32_t colour)
{
    return GhwScreenVertex{x, y, 0.5f, 1.0f, colour, 0, 0, 0, 0, 0};
}

// Two triangles covering the 6 x 6 cell at (x, y).
void quad(std::vector<GhwScreenVertex>& out, float x, float y, uint32_t colour)
{
    const GhwScreenVertex a = corner(x, y, colour), b = corner(x + 6, y, colour), c = corner(x + 6, y + 6, colour),
                          d = corner(x, y + 6, colour);
    out.insert(out.end(), {a, b, c, a, c, d});
}

TEST(HudMapBatch, a_batch_that_would_pass_512_vertices_is_flushed_first)
{
    std::memset(&Ghw, 0, sizeof Ghw); // no device: flushing only empties the batches
    hud_MapFlush();
    std::vector<GhwScreenVertex> v;
    for (int i = 0; i < 85; ++i)
        quad(v, 0, 0, 0xFFFFFFFFu);
    ASSERT_EQ(v.size(), 510u);
    ASSERT_TRUE(hud_MapAddTriangles(v.data(), 510));
    EXPECT_EQ(hud_MapTriangleCount(), 510u);
    ASSERT_TRUE(hud_MapAddTriangles(v.data(), 2));
    EXPECT_EQ(hud_MapTriangleCount(), 512u) << "exactly 512 still fits";
    ASSERT_TRUE(hud_MapAddTriangles(v.data(), 24));
    EXPECT_EQ(hud_MapTriangleCount(), 24u) << "the full batch went out before the footprint";
    ASSERT_TRUE(hud_MapAddLines(v.data(), 16));
    EXPECT_EQ(hud_MapLineCount(), 16u);
    EXPECT_EQ(hud_MapTriangleCount(), 24u) << "lines have their own batch";
    EXPECT_FALSE(hud_MapAddTriangles(v.data(), 513)) << "more than a batch holds is refused";
    hud_MapFlush();
    EXPECT_EQ(hud_MapTriangleCount(), 0u);
    EXPECT_EQ(hud_MapLineCount(), 0u);
}

class HudMapDrawn : public screentest::ScreenTest {};

TEST_P(HudMapDrawn, every_symbol_of_a_crowded_map_reaches_the_screen)
{
    // 100 symbols (600 vertices) in a 10 x 10 grid, added one at a time as the map does.
    dev.begin(0xFF000000u);
    for (int i = 0; i < 100; ++i) {
        std::vector<GhwScreenVertex> v;
        quad(v, 10.0f + (i % 10) * 10, 10.0f + (i / 10) * 10, 0xFF20E040u);
        ASSERT_TRUE(hud_MapAddTriangles(v.data(), 6));
    }
    hud_MapFlush();
    dev.end();
    const std::vector<uint32_t> p = dev.pixels();
    int32_t lit = 0;
    for (int i = 0; i < 100; ++i)
        lit += at(p, 13 + (i % 10) * 10, 13 + (i / 10) * 10) != 0;
    EXPECT_EQ(lit, 100);
    EXPECT_EQ(at(p, 18, 18), 0u) << "between the symbols";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudMapDrawn, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace

namespace {

class HudMedicCross : public screentest::ScreenTest {};

TEST_P(HudMedicCross, a_white_square_carries_a_red_cross_a_quarter_wide)
{
    dev.begin(0xFF000000u);
    hud_DrawMedicCross(40, 40, 104, 104, 0); // 64 pixels: bars 16 wide, inset by 8
    dev.end();
    const std::vector<uint32_t> p = dev.pixels();
    EXPECT_EQ(at(p, 72, 72), 0xFF0000u) << "the middle";
    EXPECT_EQ(at(p, 72, 50), 0xFF0000u) << "the upright, inside its inset";
    EXPECT_EQ(at(p, 50, 72), 0xFF0000u) << "the cross-bar";
    EXPECT_EQ(at(p, 72, 44), 0xFFFFFFu) << "above the upright's inset";
    EXPECT_EQ(at(p, 44, 44), 0xFFFFFFu) << "a corner of the square";
    EXPECT_EQ(at(p, 20, 20), 0u) << "outside";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudMedicCross, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
