// 2D drawing on the virtual screen: scaling, the integer line clip, and every
// shape read back by pixel at both screen sizes.
#include "render/draw2d/tests/draw2d_fixture.h"
#include "testsupport/case_name.h"

#include <cmath>

namespace {

using draw2dtest::box;
using draw2dtest::join;
using draw2dtest::Pixels;
using draw2dtest::Screen2D;

// ---------------------------------------------------------------- scaling

struct ScaleCase {
    // Screen size, virtual point, and the pixel expected for it.
    int32_t width, height, x, y, sx, sy;
};

// Each result is (x * width + 384) / 1024 or (y * height + 384) / 768, cut toward zero. For x =
// -1024 on 640 columns that is -654976 / 1024 = -639.6, so -639. The last row needs products wider
// than 32 bits.
const ScaleCase kScales[] = {
    {640, 480, 1024, 768, 640, 480},
    {640, 480, 1, 1, 1, 1},
    {640, 480, 0, 1, 0, 1}, // (1 x 480 + 384) / 768 = 1
    {640, 480, 512, 384, 320, 240},
    {640, 480, -1, -1, 0, 0}, // toward zero
    {640, 480, -1024, -768, -639, -479},
    {1024, 768, 517, 300, 517, 300},
    {800, 600, 1, 1, 1, 1},
    {1024, 768, 2147483647, -2147483647, 2147483647, -2147483646}, // -2147483646.5, toward zero
};

class Scaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scaling, virtual_points_map_to_the_screen_with_the_384_bias)
{
    const ScaleCase& c = GetParam();
    ScreenRect r{c.width, c.height, 0, 0, 0, 0};
    int32_t x = c.x, y = c.y;
    draw2d_ScaleXY(&r, &x, &y);
    EXPECT_EQ(x, c.sx);
    EXPECT_EQ(y, c.sy);
}

// The case number goes into the name as well, because several rows share a screen size.
INSTANTIATE_TEST_SUITE_P(Points, Scaling, ::testing::ValuesIn(kScales), [](const auto& info) {
    return test_CaseText(info.index, "%dx%d", info.param.width, info.param.height);
});

TEST(Unscaling, screen_points_map_back_truncating)
{
    const int32_t rows[][6] = {{640, 480, 640, 480, 1024, 768},
                               {640, 480, 1, 1, 1, 1},
                               {640, 480, 320, 240, 512, 384},
                               {640, 480, 639, 479, 1022, 766},
                               {1024, 768, 77, 55, 77, 55}};
    for (const auto& r : rows) {
        ScreenRect s{r[0], r[1], 0, 0, 0, 0};
        int32_t x = r[2], y = r[3];
        draw2d_UnscaleXY(&s, &x, &y);
        EXPECT_EQ(x, r[4]) << r[2];
        EXPECT_EQ(y, r[5]) << r[3];
    }
}

TEST(Viewport, the_full_viewport_clips_to_the_last_column_and_row)
{
    // The clip starts at 5 on every side, so a side that draw2d_FullViewport left alone would show
    // up.
    ScreenRect r{640, 480, 5, 5, 5, 5};
    draw2d_FullViewport(&r);
    EXPECT_EQ(r.clipLeft, 0);
    EXPECT_EQ(r.clipTop, 0);
    EXPECT_EQ(r.clipRight, 639);
    EXPECT_EQ(r.clipBottom, 479);
    draw2d_SetClip(&r, 1, 2, 3, 4);
    EXPECT_EQ(r.clipLeft + r.clipTop + r.clipRight + r.clipBottom, 10);
}

// ---------------------------------------------------------------- the line clip

struct ClipCase {
    // Becomes part of the test's name through test_CaseName.
    const char* what;
    // Both ends as x0, y0, x1, y1; out has the same order.
    int32_t in[4];
    bool drawn;
    // Compared only when drawn is true, so the refused cases leave it empty.
    int32_t out[4];
};

// Clip (0, 0, 99, 99).
const ClipCase kClips[] = {
    {"inside unchanged", {5, 5, 90, 90}, true, {5, 5, 90, 90}},
    {"left end moved to the edge", {-10, 5, 10, 5}, true, {0, 5, 10, 5}},
    {"both ends moved", {-50, 50, 150, 50}, true, {0, 50, 99, 50}},
    {"wholly left", {-10, 5, -1, 50}, false, {}},
    {"wholly below", {10, 100, 90, 120}, false, {}},
    {"clipped to a single point", {-10, -10, 0, 0}, false, {}},
    {"a point is not drawn", {7, 7, 7, 7}, false, {}},
    {"across a corner", {-10, 110, 110, -10}, true, {1, 99, 99, 1}},
    {"divides after the product, toward zero", {-3, 10, 4, 0}, true, {0, 6, 4, 0}},
    {"positive product truncates too", {-3, 0, 4, 10}, true, {0, 4, 4, 10}},
    {"products beyond 32 bits", {-100000, -50000, 100000, 50000}, true, {0, 0, 99, 50}},
    {"passes outside a corner", {-30, 10, 10, -30}, false, {}},
    {"top then bottom", {50, -20, 60, 200}, true, {50, 0, 55, 99}},
};

class LineClip : public ::testing::TestWithParam<ClipCase> {};

// The case from (-3, 10) to (4, 0) fixes the arithmetic. At x = 0 the step in y is 3 * -10 / 7 =
// -4.28, cut to -4, which gives 6. Dividing first would give 3 * -1 and so 7; rounding down would
// give 5.
TEST_P(LineClip, integer_cohen_sutherland)
{
    const ClipCase& c = GetParam();
    // The clip's right and bottom edges are inclusive: 99 is the last column and row that may be
    // drawn.
    ScreenRect r{100, 100, 0, 0, 99, 99};
    int32_t x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
    // An assertion that stops the test, since the coordinates mean nothing once the verdict
    // differs. The line from (-30, 10) to (10, -30) is the hard refusal: its ends lie beyond
    // different edges, so no single edge rules it out at the start.
    ASSERT_EQ(draw2d_ClipLine(&r, &x0, &y0, &x1, &y1), c.drawn);
    if (!c.drawn)
        return;
    EXPECT_EQ(x0, c.out[0]);
    EXPECT_EQ(y0, c.out[1]);
    EXPECT_EQ(x1, c.out[2]);
    EXPECT_EQ(y1, c.out[3]);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineClip, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return test_CaseName(info.index, info.param.what); });

// ---------------------------------------------------------------- shapes, read back

class Shapes : public Screen2D {};

// Both ends are included, so row(5, 0, 10) is 11 pixels.
Pixels row(int32_t y, int32_t x0, int32_t x1) { return box(x0, y, x1, y); }
Pixels column(int32_t x, int32_t y0, int32_t y1) { return box(x, y0, x, y1); }

TEST_P(Shapes, a_line_is_cut_at_the_clip_and_drawn_to_both_ends)
{
    // Changes the fixture's own copy; draw2d_Screen keeps its full viewport.
    draw2d_SetClip(&screen, 0, 0, 99, 99);
    dev.begin(0xFF000000);
    draw2d_Line(&screen, -10, 5, 0, 10, 5, 0, 0xFFFFFFFF);
    draw2d_Line(&screen, 50, 90, 0, 50, 150, 0, 0xFFFFFFFF);
    draw2d_Line(&screen, 200, 5, 0, 300, 5, 0, 0xFFFFFFFF); // outside the clip
    dev.end();
    // The whole back buffer is compared, so a stray pixel anywhere fails the test, including one
    // from the line outside the clip.
    EXPECT_EQ(lit(), join(row(5, 0, 10), column(50, 90, 99)));
}

TEST_P(Shapes, outline_and_fills_cover_their_borders)
{
    dev.begin(0xFF000000);
    draw2d_Rect(&screen, 10, 10, 20, 15, 0, 0xFFFFFFFF);
    draw2d_FillRect(&screen, 30, 10, 40, 60, 0, 0xFFFFFFFF);  // taller: columns
    draw2d_FillRect(&screen, 50, 70, 100, 75, 0, 0xFFFFFFFF); // wider: rows
    dev.end();
    // Corners belong to a row and a column at once; the set keeps them once. The inside, 11 to 19
    // by 11 to 14, must stay dark.
    Pixels outline = join(join(row(10, 10, 20), row(15, 10, 20)), join(column(10, 10, 15), column(20, 10, 15)));
    EXPECT_EQ(lit(), join(outline, join(box(30, 10, 40, 60), box(50, 70, 100, 75))));
}

TEST_P(Shapes, an_inner_fill_is_framed_in_the_border_colour)
{
    dev.begin(0xFF000000);
    draw2d_FillRectInner(&screen, 100, 10, 120, 30, 0, 0xFFFF0000, 0xFF00FF00);
    draw2d_FillRectInner(&screen, 130, 10, 170, 14, 0, 0xFFFF0000, 0xFF00FF00);
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    // The window reaches five pixels past the outer sides of the two boxes, so a border drawn too
    // far out is seen too.
    for (int32_t y = 5; y < 36; y++)
        for (int32_t x = 95; x < 176; x++) {
            // One box is a square of 21 pixels, the other is 41 by 5, leaving an inside just three
            // rows high.
            bool inA = x >= 100 && x <= 120 && y >= 10 && y <= 30, inB = x >= 130 && x <= 170 && y >= 10 && y <= 14;
            bool edge = (inA && (x == 100 || x == 120 || y == 10 || y == 30)) ||
                (inB && (x == 130 || x == 170 || y == 10 || y == 14));
            // Border before inside before background: a border pixel also lies in its box, so the
            // order of the choice matters.
            uint32_t want = edge ? 0xFF0000u : (inA || inB) ? 0x00FF00u : 0u;
            ASSERT_EQ(at(px, x, y), want) << x << "," << y;
        }
}

TEST_P(Shapes, markers_pass_through_their_corners)
{
    dev.begin(0xFF000000);
    draw2d_Plus(&screen, 450, 100, 0, 5, 0xFFFFFFFF);
    draw2d_Cross(&screen, 500, 100, 0, 5, 0xFFFFFFFF);
    dev.end();
    Pixels want = join(row(100, 445, 455), column(450, 95, 105));
    // Two diagonals of 11 pixels that share (500, 100) at i = 5, so they add 21 pixels and not 22.
    for (int32_t i = 0; i <= 10; i++)
        want.insert({{495 + i, 95 + i}, {495 + i, 105 - i}});
    EXPECT_EQ(lit(), want);
}

TEST_P(Shapes, diamond_triangle_and_octagon_have_their_corners_where_the_radius_puts_them)
{
    dev.begin(0xFF000000);
    draw2d_Diamond(&screen, 100, 100, 0, 10, 0xFFFFFFFF);
    draw2d_Triangle(&screen, 200, 100, 0, 10, 0xFFFFFFFF);
    draw2d_Octagon(&screen, 320, 200, 0, 64, 0xFFFFFFFF);
    dev.end();
    // The three shapes are read from one frame, which works because they lie apart: the triangle
    // ends at x = 210 and the octagon starts at 256.
    Pixels p = lit();
    auto has = [&](int32_t x, int32_t y) { return p.count({x, y}) == 1; };
    // Diamond: the four points, the diagonals between them, nothing inside.
    for (auto [x, y] : {std::pair{90, 100}, {100, 110}, {110, 100}, {100, 90}, {95, 105}, {105, 95}})
        EXPECT_TRUE(has(x, y)) << x << "," << y;
    EXPECT_FALSE(has(100, 100));
    // Triangle pointing right: its left side is a full column.
    for (int32_t y = 90; y <= 110; y++)
        EXPECT_TRUE(has(190, y)) << y;
    EXPECT_TRUE(has(210, 100));
    // One pixel past the tip, and in the next check the centre, must be dark: the tip sits exactly
    // at the radius and the triangle is not filled.
    EXPECT_FALSE(has(211, 100));
    EXPECT_FALSE(has(200, 100));
    // Octagon of radius 64: axis points at 64, diagonal corners 45 off each axis.
    for (auto [x, y] :
         {std::pair{256, 200}, {384, 200}, {320, 136}, {320, 264}, {275, 245}, {365, 245}, {275, 155}, {365, 155}})
        EXPECT_TRUE(has(x, y)) << x << "," << y;
    // Beyond x = 240 there is only the octagon, so each lit pixel there has to stay within 64 of
    // its centre (320, 200).
    for (const auto& [x, y] : p)
        if (x > 240) {
            EXPECT_GE(x, 256);
            EXPECT_LE(x, 384);
            EXPECT_GE(y, 136);
            EXPECT_LE(y, 264);
        }
}

// The fill rows as the circle's own rule gives them, written apart from the code.
Pixels circleFill(int32_t cx, int32_t cy, int32_t r)
{
    Pixels p;
    // Starts at the top row and leaves out dy = r, so the rows are not symmetric about the centre.
    for (int64_t dy = -r; dy <= r - 1; dy++) {
        // The factor 65536 makes the square root come out in 256ths of a pixel. The 64-bit type
        // leaves room for the product.
        int64_t v = (int64_t(r) * r - dy * dy) * 65536;
        // Adding 64 is a quarter pixel before the fraction is dropped. For r = 10, dy = 2 gives
        // 2508 + 64 = 2572, a half width of 10; dy = 3 gives 2442 + 64 = 2506, a half width of 9.
        int64_t h = (std::llround(std::sqrt(double(v))) + 64) >> 8;
        // A half width of 0 draws nothing, not a single pixel; that removes the row dy = -r, where
        // the root is 0.
        if (h > 0)
            for (int64_t x = cx - h; x <= cx + h; x++)
                p.insert({int32_t(x), int32_t(cy + dy)});
    }
    return p;
}

TEST_P(Shapes, a_filled_circle_is_rows_of_the_quarter_pixel_biased_half_widths)
{
    dev.begin(0xFF000000);
    // The outline colour is 0 here and the fill colour is set; the outline test below has them the
    // other way round.
    CircleRecord c{100, 200, 0, 10, 0, 0xFFFFFFFF};
    draw2d_Circle(&screen, &c);
    CircleRecord big{300, 240, 0, 37, 0, 0xFFFFFFFF};
    draw2d_Circle(&screen, &big);
    dev.end();
    Pixels want = join(circleFill(100, 200, 10), circleFill(300, 240, 37));
    EXPECT_EQ(lit(), want);
    EXPECT_EQ(want.count({100, 210}), 0u); // the bottom row dy = r is not drawn
    // The centre row reaches the full radius: 2560 + 64 shifted down by 8 is 10.
    EXPECT_EQ(want.count({110, 200}), 1u);
}

TEST_P(Shapes, a_circle_of_radius_10_is_outlined_by_41_segments)
{
    const int32_t cx = 200, cy = 150, r = 10;
    // The 42 points of the rule, each segment that is not a single point drawn once.
    const uint32_t n = 41, step = (0x10000000u / n) * 16u + 1u;
    int32_t segments = 0, px = 0, py = 0;
    for (uint32_t i = 0; i <= n; i++) {
        Fixed22 s = 0, k = 0;
        math_SinCosFast(i * step, &s, &k);
        // The two shifts take off 22 bits together, and 0x8000 in between rounds to the nearest
        // pixel. The sine moves x and the cosine moves y, so the points start below the centre.
        int32_t x = cx + int32_t((int64_t(r) * (s >> 6) + 0x8000) >> 16);
        int32_t y = cy + int32_t((int64_t(r) * (k >> 6) + 0x8000) >> 16);
        // Point 0 only sets px and py. Neighbours that round to the same pixel make no segment, so
        // the count may be under 41.
        if (i > 0 && (x != px || y != py))
            segments++;
        px = x;
        py = y;
    }
    ghw_GetDevice()->StartRecording();
    dev.begin(0xFF000000);
    CircleRecord c{cx, cy, 0, r, 0xFFFFFFFF, 0};
    draw2d_Circle(&screen, &c);
    dev.end();
    // The space in the search text keeps out longer call names that begin the same way.
    EXPECT_EQ(ghw_GetDevice()->CountRecorded("DrawPrimitive "), segments);
    ghw_GetDevice()->StopRecording();
    // Rounded corners and straight segments leave the true circle a little, hence a ring of 1.5
    // pixels to each side.
    for (const auto& [x, y] : lit()) {
        double d = std::hypot(x - cx, y - cy);
        EXPECT_GE(d, r - 1.5) << x << "," << y;
        EXPECT_LE(d, r + 1.5) << x << "," << y;
    }
    EXPECT_EQ(lit().count({cx, cy + r}), 1u); // the first point: sine 0, cosine 1
}

TEST_P(Shapes, the_alpha_line_blends_and_the_opaque_line_takes_virtual_coordinates)
{
    // A copy, because draw2d_LineOpaque clips in virtual coordinates while the other calls here
    // need the clip in pixels.
    ScreenRect virt = screen;
    draw2d_SetClip(&virt, 0, 0, 1023, 767);
    dev.begin(0xFF000000);
    // The colour's own alpha is 0, so the separate 0x80 must be what blends: full red over black
    // comes out near 0x80.
    draw2d_LineAlpha(&screen, 10, 20, 60, 20, 0x00FF0000, 0x80);
    draw2d_LineOpaque(&virt, 100, 384, 0, 200, 384, 0, 0x0000FF00); // its own alpha of 0 is not used
    draw2d_LineOpaque(&virt, 2000, 10, 0, 3000, 10, 0, 0xFFFFFFFF); // right of the virtual clip
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    EXPECT_NEAR(int(at(px, 30, 20) >> 16), 0x80, 2);
    int32_t x0 = 100, y = 384, x1 = 200, y1 = 384;
    // The expected pixels come from the same scaling, so the test holds at each screen size. On
    // 640 by 480 the row runs from 62 to 125 at y = 240.
    draw2d_ScaleXY(&screen, &x0, &y);
    draw2d_ScaleXY(&screen, &x1, &y1);
    Pixels green;
    // Leaves out the red line at y = 20, which at about 0x80 is above the level that lit() counts.
    for (const auto& [x, yy] : lit())
        if (yy != 20)
            green.insert({x, yy});
    EXPECT_EQ(green, row(y, x0, x1));
    EXPECT_EQ(at(px, x0, y), 0x00FF00u);
}

TEST_P(Shapes, text_goes_to_the_scaled_point_left_right_or_centred)
{
    dev.begin(0xFF000000);
    draw2d_Text(&screen, 512, 100, 0, "AB", &blocks, 0xFFFFFFFF, DRAW2D_LEFT);
    draw2d_Text(&screen, 512, 200, 0, "AB", &blocks, 0xFFFFFFFF, DRAW2D_RIGHT);
    draw2d_Text(&screen, 512, 300, 0, "AB", &blocks, 0xFFFFFFFF, DRAW2D_CENTRE);
    draw2d_Text(&screen, 512, 400, 0, "AB", &blocks, 0xFFFFFFFF, 3); // no such alignment
    draw2d_TextScreen(&screen, 40, 8, 0, "A", &blocks, 0xFFFFFFFF, DRAW2D_LEFT);
    dev.end();
    int32_t x = 512, y0 = 100, y1 = 200, y2 = 300;
    draw2d_ScaleXY(&screen, &x, &y0);
    // x is already in pixels after the first call and must not be scaled again, so a throwaway
    // value takes its place.
    int32_t ignored = 512;
    draw2d_ScaleXY(&screen, &ignored, &y1);
    draw2d_ScaleXY(&screen, &ignored, &y2);
    // A is 9 wide, B 7, each advance one more: "AB" is 18 wide.
    auto ab = [](int32_t left, int32_t top) {
        return join(box(left, top, left + 8, top + 15), box(left + 10, top, left + 16, top + 15));
    };
    // Right alignment starts a full 18 before the point and centring 9 before it, counting the
    // empty column after B. Nothing is listed for alignment 3, so that call must draw nothing.
    Pixels want = join(join(ab(x, y0), ab(x - 18, y1)), join(ab(x - 9, y2), box(40, 8, 48, 23)));
    EXPECT_EQ(lit(), want);
}

// Runs each Shapes test once for every screen size in kSizes.
INSTANTIATE_TEST_SUITE_P(Screens, Shapes, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
