// Images: cutting into tiles, drawing at a position, into a rectangle and as
// clipped quadrilaterals (read back by pixel), frames of strips, and the 2D
// clipping of screen triangles.
#include "glib2/resources/gimage.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "testsupport/screen.h"

#include <cmath>

namespace {

using ghwtest::Library;

// A picture whose every pixel is different and opaque.
std::vector<uint32_t> picture(uint32_t w, uint32_t h)
{
    // Red and green hold the low eight bits of x and y, and blue the higher ones, so columns 256
    // apart still differ: in row 0, x = 0 gives blue 8 and x = 256 gives 72. That works up to 1024
    // pixels a side. The constant 8 keeps pixel (0, 0) from being black like a cleared screen.
    std::vector<uint32_t> p(size_t(w) * h);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
            p[size_t(y) * w + x] = 0xFF000000u | (x & 255) << 16 | (y & 255) << 8 | ((x >> 8) * 64 + (y >> 8) * 16 + 8);
    return p;
}

// A vertical strip of frames, each one solid colour.
uint32_t frameColour(uint32_t i) { return 0xFF000000u | (i * 37 % 256) << 16 | (255 - i * 17 % 256) << 8 | i * 11; }
std::vector<uint32_t> strip(uint32_t w, uint32_t frameH, uint32_t frames)
{
    // Frame i starts at pixel i * w * frameH. frameColour does not mask i * 11, which stays inside
    // the blue byte up to i = 23 (253).
    std::vector<uint32_t> p(size_t(w) * frameH * frames);
    for (uint32_t i = 0; i < frames; i++)
        for (size_t k = 0; k < size_t(w) * frameH; k++)
            p[size_t(i) * w * frameH + k] = frameColour(i);
    return p;
}

// Colour = the texture, no blending.
const uint32_t kPlain = 0x400;

TEST(ImageTiles, tile_sides_are_powers_of_two_within_the_limits)
{
    // A side is rounded up to a power of two, then held to the largest power of two within the
    // limit: 640 becomes 1024 under 4096, while 400 under 300 becomes 256. A zero size still gives
    // a side of 1.
    const uint32_t rows[][6] = {
        // width, height, limit x, limit y, tile width, tile height
        {300, 200, 256, 256, 256, 256},    {1, 1, 256, 256, 1, 1},           {0, 0, 256, 256, 1, 1},
        {640, 480, 4096, 4096, 1024, 512}, {5000, 10, 4096, 4096, 4096, 16}, {64, 64, 300, 300, 64, 64},
        {400, 400, 300, 300, 256, 256},    {1024, 768, 256, 256, 256, 256},  {3, 5, 2048, 2048, 4, 8},
    };
    for (const auto& r : rows) {
        uint32_t tw = 0, th = 0;
        ghw_ChooseTileSize(r[0], r[1], r[2], r[3], &tw, &th);
        EXPECT_EQ(tw, r[4]) << r[0] << "x" << r[1];
        EXPECT_EQ(th, r[5]) << r[0] << "x" << r[1];
    }
}

class Images : public Library {
protected:
    void SetUp() override { start(GPU_BACKEND_GL); }
};

TEST_F(Images, a_300x200_picture_becomes_two_256_tiles_the_right_one_44_wide)
{
    std::vector<uint32_t> px = picture(300, 200);
    GImage* im = ghw_CreateImage();
    ASSERT_EQ(im->InitTiled(px.data(), 300, 200, kPlain, 0x40000, 256, 256), 0);
    EXPECT_EQ(im->initialised, 1u);
    EXPECT_EQ(im->columns, 2u);
    EXPECT_EQ(im->rows, 1u);
    // The second column holds the remaining 300 - 256 = 44 pixels. Its texture is still a full 256
    // x 256; the used sizes tell how much of it is picture.
    const GImageTile& right = im->tiles[1];
    EXPECT_EQ(right.tileWidth, 256u);
    EXPECT_EQ(right.tileHeight, 256u);
    EXPECT_EQ(right.usedWidth, 44u);
    EXPECT_EQ(right.usedHeight, 200u);
    EXPECT_EQ(im->tiles[0].usedWidth, 256u);
    char name[64];
    // A tile's texture is registered under the image's address and the tile's index. The name is
    // built while the image lives, because it is looked up again after the destroy.
    std::snprintf(name, sizeof name, "GIMG:%p:%ld", static_cast<void*>(im), 1L);
    ASSERT_EQ(ghw_FindTexture(name), right.texture);
    EXPECT_EQ(right.texture->flags, 0x40001u); // clamped
    EXPECT_EQ(right.material->flags, kPlain);
    // The tile holds its part of the picture at its top-left corner, zeros beyond.
    std::vector<uint32_t> tile(256 * 256);
    ASSERT_EQ(ghw_ReadTexturePixels(right.texture, tile.data(), 0), 0);
    // The last used texel, column 43 of row 199, is picture column 256 + 43 = 299. Column 44 and
    // row 200 are the first ones beyond the picture.
    EXPECT_EQ(tile[0], px[256]);
    EXPECT_EQ(tile[199 * 256 + 43], px[199 * 300 + 299]);
    EXPECT_EQ(tile[44], 0u);
    EXPECT_EQ(tile[200 * 256], 0u);
    EXPECT_EQ(ghw_DestroyImage(im), 0);
    EXPECT_EQ(ghw_FindTexture(name), nullptr);
}

TEST_F(Images, pictures_that_need_more_than_32_tiles_are_refused)
{
    // The rows sit on both sides of the limit: 8192 x 1 needs 32 tiles and 8193 x 1 needs 33; 1024
    // x 2048 needs 4 x 8 = 32 and 2000 x 2000 needs 8 x 8 = 64.
    const struct {
        uint32_t w, h;
        int32_t result;
    } rows[] = {{256 * 32, 1, 0}, {256 * 32 + 1, 1, GHW_ERR_RANGE}, {2000, 2000, GHW_ERR_RANGE}, {1024, 2048, 0}};
    for (const auto& r : rows) {
        std::vector<uint32_t> px(size_t(r.w) * r.h, 0xFF102030u);
        GImage* im = ghw_CreateImage();
        // Counted before the init, so textures left behind by a refused picture would show as a
        // higher count.
        uint32_t textures = ghw_GetLiveCount(GHW_TYPE_TEXTURE);
        EXPECT_EQ(im->InitTiled(px.data(), r.w, r.h, kPlain, 0, 256, 256), r.result) << r.w << "x" << r.h;
        EXPECT_EQ(im->initialised, r.result == 0 ? 1u : 0u);
        if (r.result != 0) {
            EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures);
            int32_t rect[4] = {0, 0, 10, 10};
            EXPECT_EQ(im->Draw(rect, 0xFFFFFFFF), -1);
        }
        ghw_DestroyImage(im);
    }
}

TEST_F(Images, a_second_init_replaces_the_tiles_and_shutdown_destroys_what_is_left)
{
    uint32_t images = ghw_GetLiveCount(GHW_TYPE_IMAGE), textures = ghw_GetLiveCount(GHW_TYPE_TEXTURE);
    GImage* im = ghw_CreateImage();
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), images + 1);
    std::vector<uint32_t> a = picture(300, 20), b = picture(20, 20);
    ASSERT_EQ(im->InitTiled(a.data(), 300, 20, kPlain, 0, 256, 256), 0);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures + 2);
    // 20 x 20 fits in one tile, so the count falls from two textures to one, which shows that the
    // first picture's tiles were released.
    ASSERT_EQ(ghw_InitImageEx(im, b.data(), 20, 20, 5, kPlain, 0), 0);
    EXPECT_EQ(im->frameHeight, 5u);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures + 1);
    // 20 rounds up to a 32-pixel tile, so row 1, column 1 is index 33 in the tile but 21 in the
    // 20-wide source.
    std::vector<uint32_t> tile(32 * 32);
    ASSERT_EQ(ghw_ReadTexturePixels(im->tiles[0].texture, tile.data(), 0), 0);
    EXPECT_EQ(tile[33], b[21]);
    EXPECT_EQ(ghw_InitImage(im, nullptr, 4, 4, kPlain, 0), -1);
    EXPECT_EQ(im->initialised, 0u);
    // The image is left for Shutdown to destroy, so im must not be used after it.
    Ghw.Shutdown();
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), 0u);
    EXPECT_EQ(ghw_DestroyImage(nullptr), -1);
}

// ---------------------------------------------------------------- drawn and read back

class ImagePixels : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ghw_SetClipRect(0, 0, float(W - 1), float(H - 1));
    }
};

TEST_P(ImagePixels, drawn_at_its_size_every_pixel_of_both_tiles_is_the_picture)
{
    std::vector<uint32_t> src = picture(300, 200);
    GImage* im = ghw_CreateImage();
    ASSERT_EQ(im->InitTiled(src.data(), 300, 200, kPlain, 0x40000, 256, 256), 0);
    dev.begin(0xFF000000);
    // 300 by 200, the picture's own size, so each texel lands on one pixel and the colours can be
    // compared exactly.
    int32_t rect[4] = {20, 30, 320, 230};
    ASSERT_EQ(ghw_DrawImage(im, rect, 0xFFFFFFFF), 0);
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    int bad = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 300; x++)
            bad += at(px, 20 + x, 30 + y) != (src[size_t(y) * 300 + x] & 0xFFFFFF);
    EXPECT_EQ(bad, 0);
    // Right and bottom are exclusive: the last column drawn is 319, so 320 keeps the black
    // background, as do row 230 and column 19.
    EXPECT_EQ(at(px, 320, 100), 0u);
    EXPECT_EQ(at(px, 100, 230), 0u);
    EXPECT_EQ(at(px, 19, 100), 0u);
    ghw_DestroyImage(im);
}

// 300 pixels wide in 256-pixel tiles: the left tile red, the right one blue.
GImage* twoTileImage(uint32_t h)
{
    std::vector<uint32_t> src(300 * size_t(h));
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < 300; x++)
            src[size_t(y) * 300 + x] = x < 256 ? 0xFFFF0000u : 0xFF0000FFu;
    GImage* im = ghw_CreateImage();
    // EXPECT is used because gtest's ASSERT macros need a function returning void. The caller owns
    // the image and must destroy it.
    EXPECT_EQ(im->InitTiled(src.data(), 300, h, kPlain, 0, 256, 256), 0);
    return im;
}

// Red from `left` to the seam, blue from it to `right`, nothing at `right`.
void expectSeam(const screentest::ScreenTest* t, const std::vector<uint32_t>& px, int32_t y, int32_t left, int32_t seam,
                int32_t right)
{
    auto at = [&](int32_t x) { return px[size_t(y) * t->GetParam().width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(left), 0xFF0000u);
    // Checking both seam - 1 and seam pins the colour change to one exact pixel.
    EXPECT_EQ(at(seam - 1), 0xFF0000u);
    EXPECT_EQ(at(seam), 0x0000FFu);
    EXPECT_EQ(at(right - 1), 0x0000FFu);
    EXPECT_EQ(at(right), 0u);
}

TEST_P(ImagePixels, scaled_into_a_rectangle_the_tiles_meet_where_the_scale_puts_them)
{
    GImage* im = twoTileImage(8);
    dev.begin(0xFF000000);
    // 300 picture pixels go into 150, so the 256-pixel left tile covers 128 and the seam falls at
    // 138.
    int32_t rect[4] = {10, 10, 160, 14};
    ASSERT_EQ(ghw_DrawImage(im, rect, 0xFFFFFFFF), 0);
    dev.end();
    expectSeam(this, dev.pixels(), 12, 10, 10 + 256 / 2, 160); // half size
    ghw_DestroyImage(im);
}

TEST_P(ImagePixels, the_colour_tints_a_picture_whose_material_modulates)
{
    // A white texture leaves only the tint to see, and doubling turns 0x40, 0x20 and 0x10 into
    // 0x80, 0x40 and 0x20. The tolerance of 2 allows for rounding.
    std::vector<uint32_t> src(16 * 16, 0xFFFFFFFFu);
    GImage* im = ghw_CreateImage();
    // Texture times diffuse, doubled (the loading screen's flags).
    ASSERT_EQ(ghw_InitImage(im, src.data(), 16, 16, 0x600, 0x40000), 0);
    dev.begin(0xFF000000);
    int32_t rect[4] = {40, 40, 56, 56};
    ASSERT_EQ(ghw_DrawImage(im, rect, 0xFF402010), 0);
    dev.end();
    uint32_t p = at(dev.pixels(), 48, 48);
    EXPECT_NEAR(int(p >> 16), 0x80, 2);
    EXPECT_NEAR(int((p >> 8) & 255), 0x40, 2);
    EXPECT_NEAR(int(p & 255), 0x20, 2);
    ghw_DestroyImage(im);
}

struct FrameCase {
    uint32_t width, frameHeight, frames;
    int32_t frame, result;
};

// The first strip is 512 rows, two full tile rows, and frame 4 begins at 4 * 64 = 256. The second
// is 300 rows, so its second tile row uses 44 of 256. Frames 15 and -1 lie just outside 0 to 14.
const FrameCase kFrames[] = {
    {64, 64, 8, 0, 0},
    {64, 64, 8, 4, 0}, // starts exactly at the second tile row
    {64, 64, 8, 7, 0},
    {16, 20, 15, 13, 0}, // rows 260-279 in the last, partly used row
    {16, 20, 15, 14, 0},
    {16, 20, 15, 15, GHW_ERR_RANGE},
    {16, 20, 15, -1, GHW_ERR_RANGE},
};

class FramePixels : public screentest::ScreenTest {};

TEST_P(FramePixels, each_frame_of_a_strip_draws_into_a_rectangle_and_onto_a_quadrilateral)
{
    ghw_SetClipRect(0, 0, float(W - 1), float(H - 1));
    for (const FrameCase& c : kFrames) {
        std::vector<uint32_t> src = strip(c.width, c.frameHeight, c.frames);
        GImage* im = ghw_CreateImage();
        // One mip level: the rectangle is narrower than the picture.
        ASSERT_EQ(im->InitTiled(src.data(), c.width, c.frameHeight * c.frames, kPlain, 0x40000, 256, 256), 0);
        // InitTiled takes no frame height, so it is set by hand before a frame is asked for.
        im->frameHeight = c.frameHeight;
        dev.begin(0xFF000000);
        // As tall as a frame: scaled, the half-texel offset would reach into the next frame.
        const int32_t bottom = 10 + int32_t(c.frameHeight);
        int32_t rect[4] = {10, 10, 50, bottom};
        EXPECT_EQ(im->DrawToRect(rect, 0xFFFFFFFF, c.frame), c.result) << c.frame;
        // Corners run clockwise from the top left and cover the rectangle's area moved 90 pixels
        // right, so both drawings share one set of sample points.
        float quad[8] = {100, 10, 140, 10, 140, float(bottom), 100, float(bottom)};
        EXPECT_EQ(im->DrawClipped(quad, 0xFFFFFFFF, c.frame), c.result) << c.frame;
        dev.end();
        std::vector<uint32_t> px = dev.pixels();
        // A refused frame must leave the background black.
        uint32_t want = c.result == 0 ? frameColour(uint32_t(c.frame)) & 0xFFFFFF : 0u;
        for (int32_t x : {10, 30, 49})
            for (int32_t y : {10, (10 + bottom) / 2, bottom - 1}) {
                EXPECT_EQ(at(px, x, y), want) << "frame " << c.frame << " rect " << x << "," << y;
                EXPECT_EQ(at(px, x + 90, y), want) << "frame " << c.frame << " quad " << x + 90 << "," << y;
            }
        ghw_DestroyImage(im);
    }
}

TEST_P(FramePixels, a_quadrilateral_is_cut_by_the_clip_rectangle)
{
    std::vector<uint32_t> src(32 * 32, 0xFF20C040u);
    GImage* im = ghw_CreateImage();
    ASSERT_EQ(ghw_InitImage(im, src.data(), 32, 32, kPlain, 0), 0);
    ghw_SetClipRect(120, 110, 140, 150);
    dev.begin(0xFF000000);
    float quad[8] = {100, 100, 164, 100, 164, 164, 100, 164};
    ASSERT_EQ(ghw_DrawImageClipped(im, quad, 0xFFFFFFFF, 0), 0);
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    // The box starts inverted, so if nothing was drawn it keeps x0 = W and x1 = -1 and the checks
    // below fail.
    int32_t x0 = W, y0 = H, x1 = -1, y1 = -1;
    // The scan reaches beyond the quadrilateral's 100 to 164 on all sides, so pixels drawn outside
    // the clip rectangle would widen the box.
    for (int32_t y = 90; y < 180; y++)
        for (int32_t x = 90; x < 180; x++)
            if (at(px, x, y)) {
                EXPECT_EQ(at(px, x, y), 0x20C040u);
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // Pixel centres inside the clipped polygon's edges (the right and bottom ones left out).
    EXPECT_EQ(x0, 120);
    EXPECT_EQ(y0, 110);
    EXPECT_EQ(x1, 139);
    EXPECT_EQ(y1, 149);
    ghw_DestroyImage(im);
}

TEST_P(FramePixels, the_columns_of_a_wide_picture_share_the_quadrilateral)
{
    GImage* im = twoTileImage(4);
    ghw_SetClipRect(0, 0, float(W - 1), float(H - 1));
    dev.begin(0xFF000000);
    // The shape is 300 wide like the picture, so the first column takes 256 pixels of it and the
    // second the last 44.
    float quad[8] = {10, 200, 310, 200, 310, 230, 10, 230};
    ASSERT_EQ(im->DrawClipped(quad, 0xFFFFFFFF, 0), 0);
    dev.end();
    expectSeam(this, dev.pixels(), 215, 10, 10 + 256, 310);
    ghw_DestroyImage(im);
}

INSTANTIATE_TEST_SUITE_P(Screens, ImagePixels, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Screens, FramePixels, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

// ---------------------------------------------------------------- clipping triangles

GhwScreenVertex vtx(float x, float y, float u = 0, float rhw = 1, uint32_t diffuse = 0xFFFFFFFF)
{
    // All vertices share z = 0.5, so a cut vertex must come out at that depth too.
    return GhwScreenVertex{x, y, 0.5f, rhw, diffuse, 0xFF000000u, u, 0, u, 0};
}

double area(const GhwScreenVertex* v, const uint16_t* idx, int n)
{
    // The shoelace sum: for a 10 x 10 square at the origin the cross products are 0, 100, 100 and
    // 0, and half of 200 is 100. The modulo closes the polygon, and fabs makes the winding
    // direction irrelevant.
    double a = 0;
    for (int i = 0; i < n; i++) {
        const GhwScreenVertex& p = v[idx[i]];
        const GhwScreenVertex& q = v[idx[(i + 1) % n]];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

class ClipTriangles : public ::testing::Test {
protected:
    // The clip rectangle is global state, so TearDown sets it to zeros and later tests do not
    // inherit this one.
    void SetUp() override { ghw_SetClipRect(0, 0, 10, 10); }
    void TearDown() override { ghw_SetClipRect(0, 0, 0, 0); }
};

TEST_F(ClipTriangles, a_triangle_inside_or_on_the_edges_comes_back_as_its_indices)
{
    // Vertices 0 to 2 lie inside, and 3 to 5 exactly on corners of the clip square, which must
    // count as inside. The array is larger than count because a clip appends the vertices it
    // makes.
    GhwScreenVertex v[16] = {vtx(1, 1), vtx(5, 1), vtx(1, 5), vtx(0, 0), vtx(10, 0), vtx(0, 10)};
    int32_t count = 6;
    const uint16_t in[2][3] = {{2, 0, 1}, {3, 4, 5}};
    for (const auto& idx : in) {
        uint16_t out[8] = {};
        ASSERT_EQ(ghw_ClipTriangle(v, &count, idx, out, 0), 3);
        EXPECT_EQ(out[0], idx[0]);
        EXPECT_EQ(out[1], idx[1]);
        EXPECT_EQ(out[2], idx[2]);
        EXPECT_EQ(count, 6);
    }
}

TEST_F(ClipTriangles, nothing_comes_back_for_a_triangle_outside_or_bad_indices)
{
    GhwScreenVertex v[16] = {vtx(-5, 1), vtx(-1, 1), vtx(-3, 5), vtx(20, 20)};
    int32_t count = 4;
    uint16_t out[8];
    // The first triangle has every x below 0. In the second, index 4 equals count, the first index
    // past the vertices in use.
    const uint16_t left[3] = {0, 1, 2}, past[3] = {0, 1, 4};
    EXPECT_EQ(ghw_ClipTriangle(v, &count, left, out, 0), 0);
    EXPECT_EQ(ghw_ClipTriangle(v, &count, past, out, 0), 0);
    EXPECT_EQ(count, 4);
}

TEST_F(ClipTriangles, a_triangle_over_several_sides_becomes_the_convex_part_inside)
{
    // Covers the whole clip square: its sides cross the top and both lower corners' sides.
    GhwScreenVertex v[16] = {vtx(-10, 0), vtx(20, 0), vtx(5, 15)};
    // The slanted sides run along y = x + 10 and y = 20 - x, so they pass exactly through the
    // corners (0, 10) and (10, 10), and the part inside is the whole square.
    int32_t count = 3;
    const uint16_t idx[3] = {0, 1, 2};
    uint16_t out[8];
    int32_t n = ghw_ClipTriangle(v, &count, idx, out, 3);
    ASSERT_GE(n, 4);
    // Each of the four clip sides can add at most one vertex to a convex polygon, hence 3 + 4 = 7.
    // Only four vertices are made, so a longer result names some corner more than once.
    ASSERT_LE(n, 7);
    EXPECT_EQ(count - 3, 4); // the square's four corners, each made once
    for (int i = 0; i < n; i++) {
        EXPECT_GE(out[i], 3);
        EXPECT_GE(v[out[i]].x, 0.0f);
        EXPECT_LE(v[out[i]].x, 10.0f);
        EXPECT_GE(v[out[i]].y, 0.0f);
        EXPECT_LE(v[out[i]].y, 10.0f);
    }
    EXPECT_NEAR(area(v, out, n), 100.0, 1e-3);

    // A second clip of the same triangle finds the vertices made the first time.
    uint16_t again[8];
    int32_t before = count;
    EXPECT_EQ(ghw_ClipTriangle(v, &count, idx, again, 3), n);
    EXPECT_EQ(count, before);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(again[i], out[i]);
}

TEST_F(ClipTriangles, a_cut_vertex_interpolates_the_texture_by_its_depth_and_keeps_the_previous_colour)
{
    ghw_SetClipRect(0, 0, 100, 100);
    GhwScreenVertex v[16] = {vtx(-10, 0, 0.0f, 1.0f, 0xFF0000FF), vtx(10, 0, 1.0f, 0.25f, 0xFF00FF00),
                             vtx(10, 10, 1.0f, 0.25f, 0xFFFF0000)};
    int32_t count = 3;
    const uint16_t idx[3] = {0, 1, 2};
    uint16_t out[8];
    // The side x = 0 removes vertex 0 and cuts its two edges at (0, 0) and (0, 5); with vertices 1
    // and 2 that makes four.
    int32_t n = ghw_ClipTriangle(v, &count, idx, out, 3);
    ASSERT_EQ(n, 4);
    const GhwScreenVertex* cut = nullptr;
    for (int i = 0; i < n; i++)
        if (v[out[i]].x == 0.0f && v[out[i]].y == 0.0f)
            cut = &v[out[i]];
    ASSERT_NE(cut, nullptr);
    // Halfway along the edge: 1/w = 0.625, u = (0 x 1 x 0.5 + 1 x 0.25 x 0.5) / 0.625.
    EXPECT_FLOAT_EQ(cut->rhw, 0.625f);
    // 0.125 / 0.625 = 0.2, where plain screen-space interpolation would give 0.5.
    EXPECT_FLOAT_EQ(cut->u0, 0.2f);
    EXPECT_FLOAT_EQ(cut->z, 0.5f);
    EXPECT_EQ(cut->diffuse, 0xFF0000FFu); // the edge runs from the outside vertex
}

} // namespace
