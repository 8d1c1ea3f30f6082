// The map symbol batches: a batch is drawn before it would pass its 512
// vertices, so no symbol of a crowded map is lost.
#include "testsupport/screen.h"
#include "ui/hud/hud.h"

#include <vector>

namespace {

// Feeds small vertex lists to the map's triangle and line batches and checks the batch counts, or
// the pixels read back from the device. The batches are global, so whatever one test leaves in
// them would turn up in a later one. The symbol and footprint tests must flush between begin and
// end, because the last symbols added reach the picture only then. The footprint fixture also
// needs a loaded model, a map view and a clip rectangle before it draws.
GhwScreenVertex corner(float x, float y, uint32_t colour)
{
    return GhwScreenVertex{x, y, 0.5f, 1.0f, colour, 0, 0, 0, 0, 0};
}

// Two triangles covering the 6 x 6 cell at (x, y).
void quad(std::vector<GhwScreenVertex>& out, float x, float y, uint32_t colour)
{
    const GhwScreenVertex a = corner(x, y, colour), b = corner(x + 6, y, colour), c = corner(x + 6, y + 6, colour),
                          d = corner(x, y + 6, colour);
    // Both triangles share the diagonal from a to c, so a cell costs six vertices. For (10, 10)
    // they are (10, 10), (16, 10), (16, 16) and (10, 10), (16, 16), (10, 16).
    out.insert(out.end(), {a, b, c, a, c, d});
}

TEST(HudMapBatch, a_batch_that_would_pass_512_vertices_is_flushed_first)
{
    std::memset(&Ghw, 0, sizeof Ghw); // no device: flushing only empties the batches
    hud_MapFlush();
    std::vector<GhwScreenVertex> v;
    // 85 cells of 6 vertices give 510, the most whole cells that fit in 512, which leaves room for
    // exactly two vertices more.
    for (int i = 0; i < 85; ++i)
        quad(v, 0, 0, 0xFFFFFFFFu);
    ASSERT_EQ(v.size(), 510u);
    ASSERT_TRUE(hud_MapAddTriangles(v.data(), 510));
    EXPECT_EQ(hud_MapTriangleCount(), 510u);
    ASSERT_TRUE(hud_MapAddTriangles(v.data(), 2));
    EXPECT_EQ(hud_MapTriangleCount(), 512u) << "exactly 512 still fits";
    // 512 + 24 would pass the limit, so the 512 are flushed and the 24 start an empty batch.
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
    // The 86th symbol would make 516 vertices, so 85 symbols go out inside the loop and this flush
    // draws the other 15. Without it they would miss the frame.
    hud_MapFlush();
    dev.end();
    const std::vector<uint32_t> p = dev.pixels();
    int32_t lit = 0;
    for (int i = 0; i < 100; ++i)
        lit += at(p, 13 + (i % 10) * 10, 13 + (i / 10) * 10) != 0;
    EXPECT_EQ(lit, 100);
    // Cells are 6 wide and 10 apart, so 16 to 20 stays ground on both axes.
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
    // The bars span 64 to 80 across and 48 to 96 along, so 50 is just inside an end and 44 is past
    // it.
    EXPECT_EQ(at(p, 72, 72), 0xFF0000u) << "the middle";
    EXPECT_EQ(at(p, 72, 50), 0xFF0000u) << "the upright, inside its inset";
    EXPECT_EQ(at(p, 50, 72), 0xFF0000u) << "the cross-bar";
    EXPECT_EQ(at(p, 72, 44), 0xFFFFFFu) << "above the upright's inset";
    EXPECT_EQ(at(p, 44, 44), 0xFFFFFFu) << "a corner of the square";
    EXPECT_EQ(at(p, 20, 20), 0u) << "outside";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudMedicCross, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "glib2/resources/gimage.h"
#include "render/models/model.h"
#include "render/models/model_file.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "tools/datakit/dkmodel.h"
#include "world/objects/dcb.h"

namespace {

// A building whose model has a solid occluder 4 units across (its sideways axis), 2 deep and 3
// high, and a portal beside it. On a north-up map of 0.1 units a pixel centred on the building,
// the occluder's roof covers the 20 x 40 pixels round the middle.
class HudFootprint : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        math_InitSinTable();
        ScreenTest::SetUp();
        Dk3diModel m;
        std::vector<DkModelImage> images;
        std::string why;
        // Sizes run across, up, deep: the solid box stands on the ground, 0 to 3 high, and the
        // portal's middle lies 5 units aside, which is 50 pixels on the map.
        ASSERT_TRUE(dkmodel_Parse("model foot kind M\n"
                                  "lod 10\n"
                                  "  material wall colour 100 100 100\n"
                                  "  box wall centre 0 1.5 0 size 4 3 2\n"
                                  "occluder 0 box centre 0 1.5 0 size 4 3 2\n"
                                  "occluder 2 cells 0 1 box centre 5 1 0 size 1 2 1\n",
                                  &m, &images, &why))
            << why;
        const std::vector<uint8_t> bytes = dk3di_Build(m);
        ASSERT_EQ(model_ReadMemory(&model, bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        // With both occluders in the loaded model, a missing portal footprint later means the
        // drawing passed it over, not that the file lost it.
        ASSERT_EQ(model.header.occluderCount, 2);
        building.model = &model;
        building.team = 1;
        const GameVector centre{0, 0, 0};
        const float rect[4] = {0, 0, static_cast<float>(W), static_cast<float>(H)};
        // 0x40000000 is a quarter of a full 32-bit turn; under this view the model's 4 units run
        // up the screen.
        polytrn_SetMapView(&centre, rect, 0.1f, 0x40000000u);
        ghw_SetClipRect(rect[0], rect[1], rect[2], rect[3]);
        hud_MapFlush();
    }
    void TearDown() override
    {
        model_Free(&model);
        ghw_SetClipRect(0, 0, 0, 0);
        ScreenTest::TearDown();
    }
    std::vector<uint32_t> drawn()
    {
        dev.begin(0xFFFFFFFFu);
        hud_MapDrawFootprint(&building);
        hud_MapFlush();
        dev.end();
        return dev.pixels();
    }
    ModelRecord model{};
    dcb building{};
};

TEST_P(HudFootprint, the_roof_of_a_solid_occluder_is_filled_in_the_team_colour_and_outlined)
{
    const std::vector<uint32_t> p = drawn();
    const int32_t cx = W / 2, cy = H / 2;
    EXPECT_EQ(at(p, cx, cy), 0x4040FFu) << "the blue team's footprint";
    // (5, 10) lies on the line between the opposite corners (-10, -20) and (10, 20), where two
    // triangles of the roof would meet.
    EXPECT_EQ(at(p, cx + 5, cy + 10), 0x4040FFu) << "the roof's inner edge has no outline";
    EXPECT_EQ(at(p, cx - 5, cy - 10), 0x4040FFu);
    EXPECT_EQ(at(p, cx + 14, cy), 0xFFFFFFu) << "two units deep: 20 pixels";
    EXPECT_EQ(at(p, cx, cy - 24), 0xFFFFFFu) << "four across: 40 pixels";
    EXPECT_EQ(at(p, cx, cy + 50), 0xFFFFFFu) << "a portal has no footprint";
    // The outline, half black, along the roof's edge.
    bool outlined = false;
    // The roof's edge is at cy - 20, and two rows either side allow for where the line lands. A
    // blended pixel is neither fill nor ground.
    for (int32_t y = cy - 22; y <= cy - 18; ++y)
        outlined = outlined || (at(p, cx, y) != 0x4040FFu && at(p, cx, y) != 0xFFFFFFu);
    EXPECT_TRUE(outlined);
}

TEST_P(HudFootprint, the_red_team_and_others_have_their_own_fill_and_the_turn_follows_the_building)
{
    building.team = 2;
    EXPECT_EQ(at(drawn(), W / 2, H / 2), 0xFF4040u);
    building.team = 0;
    EXPECT_EQ(at(drawn(), W / 2, H / 2), 0xA0A0A0u);
    // A quarter turn lays the four units across the map's width.
    building.pos.ang[0] = 0x40000000u;
    const std::vector<uint32_t> p = drawn();
    // Turned, the roof reaches 20 pixels sideways and 10 up, so 15 is inside one way and outside
    // the other.
    EXPECT_EQ(at(p, W / 2 + 15, H / 2), 0xA0A0A0u);
    EXPECT_EQ(at(p, W / 2, H / 2 - 15), 0xFFFFFFu);
}

TEST_P(HudFootprint, a_footprint_across_the_maps_edge_is_cut_there)
{
    // The roof spans W / 2 - 10 to W / 2 + 10. The cut at + 4 runs through it, so the column at +
    // 7 would be filled without the clip.
    ghw_SetClipRect(0, 0, static_cast<float>(W / 2 + 4), static_cast<float>(H));
    const std::vector<uint32_t> p = drawn();
    EXPECT_EQ(at(p, W / 2 - 5, H / 2 + 15), 0x4040FFu) << "inside the map";
    EXPECT_EQ(at(p, W / 2 + 7, H / 2 - 15), 0xFFFFFFu) << "past its edge";
    for (int32_t y = H / 2 - 22; y <= H / 2 + 22; ++y)
        ASSERT_EQ(at(p, W / 2 + 7, y), 0xFFFFFFu) << "no outline past the edge either, row " << y;
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudFootprint, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
