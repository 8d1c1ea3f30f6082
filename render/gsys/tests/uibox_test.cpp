// UI box styles: the table, building from TGA files, and drawing read back by
// pixel; the sample "stdbox" against reference pictures.
#include "render/gsys/uibox.h"

#include "glib2/resources/texture.h"
#include "render/draw2d/tests/draw2d_fixture.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/sample.h"

#include <cmath>
#include <cstring>

namespace {

using draw2dtest::Screen2D;

// Checks the style table by itself, then styles built from small TGA files and drawn to a test
// screen whose pixels are read back. cellBorder paints every border cell in its own colour and
// cellOf turns a drawn pixel back into its cell, so the placement tests compare cells instead of
// colours. The table is global, so both fixtures empty it in TearDown; styles left behind would
// change the counts and use up slots for the next test. The Boxes tests run once for each screen
// size in screentest::kSizes, and the last one compares a whole frame with a stored picture.
class BoxTable : public ::testing::Test {
protected:
    void TearDown() override { uibox_FreeAll(); }
};

TEST_F(BoxTable, styles_are_found_by_name_in_any_case)
{
    UiBoxStyle* s = uibox_Add("stdbox");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "stdbox");
    EXPECT_EQ(uibox_Find("STDBOX"), s);
    EXPECT_EQ(uibox_Find("stdbox2"), nullptr);
    EXPECT_EQ(uibox_Find(nullptr), nullptr);
    // 40 characters go into a 32-byte field: 31 are kept and the last byte stays zero to end the
    // string.
    std::string longName(40, 'n');
    UiBoxStyle* l = uibox_Add(longName.c_str());
    EXPECT_EQ(std::strlen(l->name), 31u);
    EXPECT_EQ(uibox_Count(), 2);
}

TEST_F(BoxTable, a_ninth_style_is_refused_and_freeing_empties_the_table)
{
    for (int i = 0; i < 8; i++)
        EXPECT_NE(uibox_Add(("box" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_EQ(uibox_Add("box8"), nullptr);
    EXPECT_EQ(uibox_Find("box8"), nullptr);
    // The refused ninth add must leave the last slot, box7, findable.
    EXPECT_NE(uibox_Find("BOX7"), nullptr);
    uibox_FreeAll();
    EXPECT_EQ(uibox_Count(), 0);
    EXPECT_EQ(uibox_Find("box0"), nullptr);
    // With the count back at 0 the first slot is handed out again.
    EXPECT_NE(uibox_Add("again"), nullptr);
}

// A border of 4 x 4 cells, each its own colour: red and green grow with the
// cell's column and row, blue is the same everywhere, so a drawn pixel names
// its cell by its red and green against its blue, whatever the drawing scales.
uint32_t cellColour(int col, int row)
{
    // Cell (2, 1) is red 50, green 30, blue 40.
    return 0xFF000000u | uint32_t(10 + 20 * col) << 16 | uint32_t(10 + 20 * row) << 8 | 40;
}

// side must be a multiple of 4. With 18, cell is 4 and x / cell reaches 4 at the right edge, a
// column that does not exist; under 4, cell is 0 and the division fails.
std::vector<uint32_t> cellBorder(int side)
{
    std::vector<uint32_t> px(size_t(side) * side);
    int cell = side / 4;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            px[size_t(y) * side + x] = cellColour(x / cell, y / cell);
    return px;
}

struct Cell {
    int col, row;
    bool operator==(const Cell&) const = default;
};
// Stands for a pixel that no border cell covered, such as the black background.
const Cell kNone{-1, -1};

// Lets a failed EXPECT_EQ print the column and row of both cells.
std::ostream& operator<<(std::ostream& o, const Cell& c) { return o << "cell(" << c.col << "," << c.row << ")"; }

// Undoes cellColour through ratios to blue, so an even dimming cancels out. Cell (2, 1) drawn at
// half brightness is 25, 15, 20: 25 / 20 * 40 = 50 gives column 2, and 15 / 20 * 40 = 30 gives row
// 1.
Cell cellOf(uint32_t p)
{
    double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // Near-black pixels have no usable ratio, and a blue of 0 would divide by zero.
    if (b < 8)
        return kNone;
    return Cell{int(std::lround((r / b * 40.0 - 10.0) / 20.0)), int(std::lround((g / b * 40.0 - 10.0) / 20.0))};
}

class Boxes : public Screen2D {
protected:
    void SetUp() override
    {
        Screen2D::SetUp();
        // The side sets the cell size: 16 gives cells of 4 pixels, 256 gives 64, and the 3 of
        // tiny.tga gives 0, which uibox_Build refuses.
        folder.write("border.tga", dktga_Build(16, 16, cellBorder(16)));
        folder.write("big.tga", dktga_Build(256, 256, cellBorder(256)));
        folder.write("tile.tga", dktga_Build(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFFu)));
        folder.write("mono.tga", dktga_Build(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu)));
        folder.write("tiny.tga", dktga_Build(3, 3, std::vector<uint32_t>(9, 0xFFFFFFFFu)));
    }
    void TearDown() override
    {
        // Textures and materials are released before the base fixture tears down, the reverse of
        // the order in SetUp.
        uibox_FreeAll();
        Screen2D::TearDown();
    }
    Cell cellAt(const std::vector<uint32_t>& px, int32_t x, int32_t y) { return cellOf(at(px, x, y)); }
    // The small cell border built with the monogram file given, drawn into the rectangle.
    std::vector<uint32_t> drawBox(const char* monogram, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t title,
                                  float scale)
    {
        UiBoxStyle* s = uibox_Add("stdbox");
        uibox_Build(s, "border.tga", "tile.tga", monogram);
        // Cleared to black so that cellOf reports undrawn pixels as kNone.
        dev.begin(0xFF000000);
        int32_t rect[4] = {x0, y0, x1, y1};
        uibox_Draw(s, rect, title, scale);
        dev.end();
        return dev.pixels();
    }
};

TEST_P(Boxes, pieces_are_the_border_cells_at_their_pixel_centres)
{
    UiBoxStyle* s = uibox_Add("stdbox");
    uibox_Build(s, "big.tga", "tile.tga", "mono.tga");
    ASSERT_NE(s->frameMaterial, nullptr);
    // Piece number, then its column and row in the border. Row 3 holds the title pieces 8 to 10,
    // piece 11 is the centre, and column 3 is used by no piece.
    const struct {
        int piece, col, row;
    } rows[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 0, 1}, {4, 2, 1},  {5, 0, 2},
                {6, 1, 2}, {7, 2, 2}, {8, 0, 3}, {9, 1, 3}, {10, 2, 3}, {11, 1, 1}};
    for (const auto& r : rows) {
        const UiBoxPiece& p = s->pieces[r.piece];
        EXPECT_EQ(p.width, 64) << r.piece;
        EXPECT_EQ(p.height, 64) << r.piece;
        // Both edges sit half a texel in: for piece 2, uL is 128.5 / 256 and uR is 192.5 / 256.
        EXPECT_FLOAT_EQ(p.uL, (r.col * 64 + 0.5f) / 256.0f) << r.piece;
        EXPECT_FLOAT_EQ(p.vT, (r.row * 64 + 0.5f) / 256.0f) << r.piece;
        EXPECT_FLOAT_EQ(p.uR, ((r.col + 1) * 64 + 0.5f) / 256.0f) << r.piece;
        EXPECT_FLOAT_EQ(p.vB, ((r.row + 1) * 64 + 0.5f) / 256.0f) << r.piece;
    }
    EXPECT_EQ(s->tileWidth, 8.0f);
    EXPECT_EQ(s->tileHeight, 8.0f);
    const int32_t margins[4] = {16, 24, 16, 24};
    EXPECT_EQ(std::memcmp(s->margins, margins, sizeof margins), 0);
    // The centre texture is cell (1, 1) alone.
    std::vector<uint32_t> centre(64 * 64);
    ASSERT_EQ(ghw_ReadTexturePixels(s->centreTexture, centre.data(), 0), 0);
    EXPECT_EQ(centre, std::vector<uint32_t>(64 * 64, cellColour(1, 1)));
    // Rebuilds the name uibox_Build makes from the style's address, so the lookup must give the
    // same texture.
    char name[64];
    std::snprintf(name, sizeof name, "BoxTexA%p", static_cast<void*>(s));
    EXPECT_EQ(ghw_FindTexture(name), s->borderTexture);
}

TEST_P(Boxes, a_missing_or_too_small_image_leaves_the_style_as_it_was)
{
    UiBoxStyle* s = uibox_Add("stdbox");
    // Baseline count: the four failing builds below must return before they create or release a
    // texture.
    uint32_t textures = ghw_GetLiveCount(GHW_TYPE_TEXTURE);
    uibox_Build(s, "none.tga", "tile.tga", "mono.tga");
    uibox_Build(s, "border.tga", "none.tga", "mono.tga");
    uibox_Build(s, "tiny.tga", "tile.tga", "mono.tga"); // cells of 0 pixels
    uibox_Build(nullptr, "border.tga", "tile.tga", "mono.tga");
    EXPECT_EQ(s->frameMaterial, nullptr);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures);
    uibox_Build(s, "border.tga", "tile.tga", "none.tga"); // no monogram: a box without one
    EXPECT_NE(s->frameMaterial, nullptr);
    EXPECT_EQ(s->monogramMaterial, nullptr);
    // Border, tile and centre make three textures.
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures + 3);
    // Building again replaces every texture (they are named after the style).
    uibox_Build(s, "big.tga", "tile.tga", "mono.tga");
    // Four with the monogram. A higher count would mean that textures of the first build were
    // still alive.
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures + 4);
    EXPECT_EQ(s->pieces[0].width, 64);
    uibox_FreeAll();
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures);
}

TEST_P(Boxes, the_frame_puts_each_piece_in_its_place_round_the_centre_and_monogram)
{
    std::vector<uint32_t> px = drawBox("mono.tga", 100, 100, 200, 180, 0, 1.0f); // pieces 4 pixels, margins 16 and 24
    // A piece's texture rectangle reaches half a texel into the next cell, so
    // stretched pieces are looked at away from their far ends.
    const struct {
        // The box is 100-199 by 100-179. Corners take 4 pixels, so the top strip runs from 104 to
        // 195. The margins put the centre at 116-183 by 124-155, and the kNone rows lie in the gap
        // between frame and centre or just outside the box.
        int32_t x, y;
        Cell cell;
    } rows[] = {
        {100, 100, {0, 0}}, {103, 103, {0, 0}}, {104, 101, {1, 0}}, {170, 102, {1, 0}}, {196, 100, {2, 0}},
        {199, 103, {2, 0}}, {101, 104, {0, 1}}, {102, 150, {0, 1}}, {197, 140, {2, 1}}, {101, 176, {0, 2}},
        {150, 178, {1, 2}}, {199, 179, {2, 2}}, {116, 124, {1, 1}}, {183, 155, {1, 1}}, {120, 140, {1, 1}},
        {110, 110, kNone},  {200, 140, kNone},  {150, 180, kNone},  {115, 130, kNone},  {150, 123, kNone},
    };
    for (const auto& r : rows)
        EXPECT_EQ(cellAt(px, r.x, r.y), r.cell) << r.x << "," << r.y;
    // The monogram: a square of the centre's height, centred, added over it.
    uint32_t centre = at(px, 120, 140), mono = at(px, 150, 140);
    // The centre is 68 by 32, so the monogram's side is 32 and it starts at 116 + (68 - 32) / 2 =
    // 134. Columns 134 to 165 change, while 133 and 166 keep the plain centre colour.
    EXPECT_GT(mono & 255, centre & 255);
    EXPECT_EQ(at(px, 133, 140), centre);
    EXPECT_NE(at(px, 134, 140), centre);
    EXPECT_NE(at(px, 165, 140), centre);
    EXPECT_EQ(at(px, 166, 140), centre);
}

TEST_P(Boxes, a_title_strip_runs_its_width_after_the_title_corner)
{
    std::vector<uint32_t> px = drawBox("mono.tga", 100, 100, 200, 180, 30, 1.0f);
    // Piece 8 covers 100-103, piece 9 the 30 pixels 104-133 and piece 10 134-137. The ordinary top
    // strip takes over at 138.
    const struct {
        int32_t x;
        Cell cell;
    } rows[] = {{100, {0, 3}}, {103, {0, 3}}, {104, {1, 3}}, {118, {1, 3}}, {134, {2, 3}},
                {137, {2, 3}}, {138, {1, 0}}, {160, {1, 0}}, {196, {2, 0}}};
    for (const auto& r : rows)
        EXPECT_EQ(cellAt(px, r.x, 102), r.cell) << r.x;
}

TEST_P(Boxes, scale_2_doubles_the_pieces_and_moves_the_centre_in_by_32_and_48)
{
    // Pieces are 4 * 2 = 8 pixels, and the centre covers 132-267 by 148-251. The points checked
    // are the first and last pixels inside and their neighbours outside.
    std::vector<uint32_t> px = drawBox("none.tga", 100, 100, 300, 300, 0, 2.0f);
    EXPECT_EQ(cellAt(px, 103, 103), (Cell{0, 0}));
    EXPECT_EQ(cellAt(px, 108, 101), (Cell{1, 0}));
    EXPECT_EQ(cellAt(px, 131, 200), kNone);
    EXPECT_EQ(cellAt(px, 132, 148), (Cell{1, 1}));
    EXPECT_EQ(cellAt(px, 267, 251), (Cell{1, 1}));
    EXPECT_EQ(cellAt(px, 268, 200), kNone);
    EXPECT_EQ(cellAt(px, 200, 147), kNone);
    EXPECT_EQ(cellAt(px, 200, 252), kNone);
}

TEST_P(Boxes, a_box_taller_than_wide_gets_a_monogram_as_wide_as_its_centre_centred_down_it)
{
    std::vector<uint32_t> px = drawBox("mono.tga", 400, 100, 440, 300, 0, 1.0f); // centre 416-424 wide, 124-276 high
    // A centre pixel well above the monogram. Its side is 8, so it covers rows 124 + (152 - 8) / 2
    // = 196 to 203, and rows 195 and 204 must still match this colour.
    uint32_t centre = at(px, 420, 150);
    EXPECT_EQ(at(px, 420, 195), centre);
    for (int32_t x : {416, 420, 423})
        for (int32_t y : {196, 203})
            EXPECT_NE(at(px, x, y), centre) << x << "," << y;
    EXPECT_EQ(at(px, 420, 204), centre);
}

TEST_P(Boxes, nothing_is_drawn_without_a_style_or_a_frame)
{
    UiBoxStyle* s = uibox_Add("stdbox");
    dev.begin(0xFF000000);
    int32_t rect[4] = {100, 100, 200, 180};
    // Three ways to have nothing to draw: a null style, a style added but never built, and a
    // failed lookup passed straight on.
    uibox_Draw(nullptr, rect, 0, 1.0f);
    uibox_Draw(s, rect, 0, 1.0f);
    uibox_Draw(uibox_Find("missing"), rect, 0, 1.0f);
    dev.end();
    EXPECT_TRUE(lit(0).empty());
}

// The sample's own box pictures and text fonts, drawn as the game draws a
// titled panel: the scale is the screen width over 2048, the text font the
// one the game picks for the width.
TEST_P(Boxes, the_sample_stdbox_with_a_title_and_text_matches_its_picture)
{
    const char* fontName = W >= 1024 ? "arial16b.fnt" : "arial12b.fnt";
    SampleSet set;
    sample_Draw2d(set);
    // The sample's border.tga replaces the 16 x 16 one that SetUp wrote under the same name.
    for (const SampleFile& f : set)
        if (f.name == "border.tga" || f.name == "boxtile.tga" || f.name == "monogram.tga" || f.name == fontName)
            folder.write(f.name, f.bytes);
    UiBoxStyle* s = uibox_Add("stdbox");
    uibox_Build(uibox_Find("stdbox"), "border.tga", "boxtile.tga", "monogram.tga");
    FontRecord text{};
    ASSERT_EQ(font_Load(fontName, &text, 0x10000), 0);
    dev.begin(0xFF000000);
    int32_t x0 = 112, y0 = 96, x1 = 912, y1 = 672;
    draw2d_ScaleXY(&draw2d_Screen, &x0, &y0);
    draw2d_ScaleXY(&draw2d_Screen, &x1, &y1);
    int32_t rect[4] = {x0, y0, x1, y1};
    // On a screen 1024 wide the title strip is 256 pixels and the scale 0.5, which makes the
    // margins 8 and 12.
    uibox_Draw(s, rect, W / 4, float(W) / 2048.0f);
    draw2d_Text(&draw2d_Screen, 150, 100, 0, "Mission Briefing", &text, 0xFFE0A0, DRAW2D_LEFT);
    char body[] = "The convoy leaves the valley at dawn. Hold the bridge until the second "
                  "platoon crosses, then fall back to the ridge.\r\nRadio silence until contact.";
    int32_t l = 170, t = 180, r = 860, b = 640;
    draw2d_ScaleXY(&draw2d_Screen, &l, &t);
    draw2d_ScaleXY(&draw2d_Screen, &r, &b);
    font_DrawWrapped(body, &text, l, t, r, b, 0, 0xFFFFFF, 0);
    draw2d_Text(&draw2d_Screen, 512, 600, 0, "[ Continue ]", &text, 0x80FF80, DRAW2D_CENTRE);
    dev.end();
    // Each screen size has a reference picture of its own, kept beside this source.
    std::string name = "stdbox_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, dev.pixels(), W, H));
    font_Free(&text);
}

INSTANTIATE_TEST_SUITE_P(Screens, Boxes, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
