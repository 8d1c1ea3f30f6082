// Font records: loading with a scale, the colour rule, measuring, line
// cutting and word-wrapped boxes, read back by pixel.
#include "render/draw2d/tests/draw2d_fixture.h"
#include "testsupport/case_name.h"

#include <cstring>
#include <string>

namespace {

using draw2dtest::box;
using draw2dtest::join;
using draw2dtest::Pixels;
using draw2dtest::Screen2D;

// The row 0x01010101 shows that a channel's lowest bit does not leak into its neighbour; the last
// row shows an alpha of 0x80 replaced by 255 and both 2 and 3 halved to 1.
TEST(FontColour, red_green_and_blue_are_halved_and_alpha_is_always_255)
{
    const uint32_t rows[][2] = {{0x008040FFu, 0xFF40207Fu},
                                {0xFFFFFFFFu, 0xFF7F7F7Fu},
                                {0, 0xFF000000u},
                                {0x01010101u, 0xFF000000u},
                                {0x80FE0203u, 0xFF7F0101u}};
    for (const auto& r : rows)
        EXPECT_EQ(font_GameColour(r[0]), r[1]) << std::hex << r[0];
}

// The block font's advances: space 9, A 10, I 5, B 8, W 31; line 16.
class FontRecords : public Screen2D {};

TEST_P(FontRecords, a_scale_of_0x18000_gives_both_scales_1_5_and_the_sizes_follow)
{
    FontRecord r{};
    ASSERT_EQ(font_Load("blocks.fnt", &r, 0x18000), 0);
    EXPECT_EQ(r.xScale, 1.5f);
    EXPECT_EQ(r.yScale, 1.5f);
    EXPECT_EQ(font_TextWidth("AB", &r), 27);
    EXPECT_EQ(font_CharHeight('A', &r), 24);
    int32_t w = 0, h = 0;
    // The width is that of the wider line, 18 * 1.5 = 27; the height covers both lines, 2 * 16 *
    // 1.5 = 48.
    font_TextSize("AB\nA", &r, &w, &h);
    EXPECT_EQ(w, 27);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(font_TextWidth("AB", nullptr), 0);
    // Counted just before the release, so the differences belong to this font alone: two textures
    // and one font. The fixture's own blocks font stays alive.
    uint32_t textures = ghw_GetLiveCount(GHW_TYPE_TEXTURE), fonts = ghw_GetLiveCount(GHW_TYPE_FONT);
    EXPECT_EQ(font_Free(&r), 0);
    EXPECT_EQ(r.font, nullptr);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures - 2);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_FONT), fonts - 1);
}

TEST_P(FontRecords, a_missing_or_damaged_file_leaves_the_record_empty)
{
    std::vector<uint8_t> cut = fontfixture::blocksFile();
    // The file is still found and loaded, so the failure comes from InitFromMemory, after
    // font_Load has made a font.
    cut.resize(cut.size() - 100);
    folder.write("cut.fnt", cut);
    uint32_t fonts = ghw_GetLiveCount(GHW_TYPE_FONT);
    for (const char* name : {"nothing.fnt", "cut.fnt"}) {
        FontRecord r{};
        EXPECT_EQ(font_Load(name, &r, 0x10000), -1) << name;
        EXPECT_EQ(r.font, nullptr) << name;
        // An unchanged count shows that the half-made font was destroyed.
        EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_FONT), fonts) << name;
    }
}

TEST_P(FontRecords, the_game_colour_is_drawn_and_the_device_doubles_it)
{
    dev.begin(0xFF000000);
    font_DrawLeft(&blocks, 50, 50, "A", 0x008040FFu, 0);
    dev.end();
    // A point inside the A, whose block covers 50 to 58 by 50 to 65. Blue goes from 0xFF to 0x7F
    // and doubles to 0xFE, since the halving lost its lowest bit.
    uint32_t p = at(dev.pixels(), 54, 58);
    EXPECT_NEAR(int(p >> 16), 0x80, 2);
    EXPECT_NEAR(int((p >> 8) & 255), 0x40, 2);
    EXPECT_NEAR(int(p & 255), 0xFE, 2);
}

TEST_P(FontRecords, virtual_forms_scale_the_point_on_the_whole_screen)
{
    dev.begin(0xFF000000);
    // These colours have an alpha of 0 and must show all the same, because the colour rule sets it
    // to 255.
    font_DrawLeftV(&blocks, 512, 384, "A", 0xFFFFFF, 0);
    font_DrawRightV(&blocks, 512, 100, "A", 0xFFFFFF, 0);
    font_DrawCenteredV(&blocks, 256, 600, "AB", 0xFFFFFF, 0);
    dev.end();
    int32_t x = 512, y = 384, ry = 100, cx = 256, cy = 600;
    draw2d_ScaleXY(&draw2d_Screen, &x, &y);
    // A fresh 512, since x already holds pixels after the call above.
    int32_t rx = 512;
    draw2d_ScaleXY(&draw2d_Screen, &rx, &ry);
    draw2d_ScaleXY(&draw2d_Screen, &cx, &cy);
    // The advance of A is 10 but its block is 9 wide, so right-aligned text ends at rx - 2 and
    // leaves column rx - 1 empty.
    Pixels want = join(box(x, y, x + 8, y + 15), box(rx - 10, ry, rx - 2, ry + 15));
    want = join(want, join(box(cx - 9, cy, cx - 1, cy + 15), box(cx + 1, cy, cx + 7, cy + 15)));
    EXPECT_EQ(lit(), want);
}

struct WrapCase {
    const char* text;
    // maxWidth and start are in font units; start is where the pen stands on the first line.
    int32_t maxWidth, start, lines;
    const char* after; // '|' where a zero byte was written
};

// In the second row the text measures 69 against 50. The pen gets to 33, 43 after the space, then
// 54, so the space is cut; the rest measures 30 and is the second line. In the last row the pen is
// at 20 + 11 = 31 after one A, over 30 with no space yet, so nothing is cut.
const WrapCase kWraps[] = {
    {"AAA AAA", 100, 0, 1, "AAA AAA"},
    {"AAA AAA", 50, 0, 2, "AAA|AAA"},
    {"AAAAAA", 30, 0, 1, "AAAAAA"},
    {"AA AA AA AA", 40, 0, 3, "AA|AA|AA AA"},
    {"AAAA", 30, 20, 1, "AAAA"},
    {"AAAA AA", 30, 20, 1, "AAAA AA"}, // the pen starts past the indent: no space before it overflows
};

class Wrapping : public Screen2D {};

TEST_P(Wrapping, font_wrap_line_cuts_at_spaces_with_a_two_space_indent)
{
    for (const WrapCase& c : kWraps) {
        std::string text = c.text;
        // The string's own buffer is edited. Its length does not change, so the comparison below
        // also covers what follows a written zero.
        EXPECT_EQ(font_WrapLine(&blocks, text.data(), c.maxWidth, c.start), c.lines) << c.text << " " << c.maxWidth;
        std::string after = c.after;
        for (char& ch : after)
            if (ch == '|')
                ch = 0;
        EXPECT_EQ(text, after) << c.text << " " << c.maxWidth;
    }
    char none[] = "AAA";
    EXPECT_EQ(font_WrapLine(nullptr, none, 10, 0), 0);
}

// Lines of "A" blocks at pen steps of 10 from x.
Pixels aRow(int32_t x, int32_t y, int n)
{
    // Each block is 9 wide and 16 high, with one empty column before the next.
    Pixels p;
    for (int i = 0; i < n; i++)
        p = join(p, box(x + 10 * i, y, x + 10 * i + 8, y + 15));
    return p;
}

TEST_P(Wrapping, a_long_text_stops_at_the_box_and_goes_on_from_the_line_returned)
{
    char text[] = "AAA AAA AAA";
    dev.begin(0xFF000000);
    // The limit is 50, which holds "AAA" but not "AAA AA" at 59. After two lines y is 132, and 132
    // + 16 passes the bottom at 140, so 2 is returned.
    EXPECT_EQ(font_DrawWrapped(text, &blocks, 100, 100, 150, 140, 0, 0xFFFFFF, 0), 2);
    dev.end();
    EXPECT_EQ(lit(), join(aRow(100, 100, 3), aRow(100, 116, 3)));
    EXPECT_STREQ(text, "AAA AAA AAA");
    dev.begin(0xFF000000);
    EXPECT_EQ(font_DrawWrapped(text, &blocks, 100, 100, 150, 140, 0, 0xFFFFFF, 2), 0);
    dev.end();
    EXPECT_EQ(lit(), aRow(100, 100, 3));
}

TEST_P(Wrapping, lines_step_by_the_glyph_height_at_the_record_scale)
{
    FontRecord big{};
    ASSERT_EQ(font_Load("blocks.fnt", &big, 0x20000), 0); // glyphs 18 x 32, advance 20
    char text[] = "AA AA";
    dev.begin(0xFF000000);
    // The limit is the box in font units: 60 / 2 = 30 holds "AA" (20) but not "AA " (29) + "A".
    EXPECT_EQ(font_DrawWrapped(text, &big, 100, 100, 160, 300, 0, 0xFFFFFF, 0), 0);
    dev.end();
    Pixels want;
    // Line step 32 and glyph step 20, both twice the unscaled values.
    for (int32_t y : {100, 132})
        for (int32_t x : {100, 120})
            want = join(want, box(x, y, x + 17, y + 31));
    EXPECT_EQ(lit(), want);
    font_Free(&big);
}

TEST_P(Wrapping, a_word_wider_than_the_box_is_broken_and_nothing_is_lost)
{
    char wide[] = "WWW", narrow[] = "WW";
    dev.begin(0xFF000000);
    // W advances 31 and the limit is 40, so the second W would reach 62 and each line holds one.
    // In the next call the limit of 10 is below a single W, which is drawn past the box's right
    // edge.
    EXPECT_EQ(font_DrawWrapped(wide, &blocks, 100, 100, 140, 400, 0, 0xFFFFFF, 0), 0);   // two W do not fit
    EXPECT_EQ(font_DrawWrapped(narrow, &blocks, 300, 100, 310, 400, 0, 0xFFFFFF, 0), 0); // not even one
    dev.end();
    Pixels want = join(join(box(100, 100, 129, 115), box(100, 116, 129, 131)), box(100, 132, 129, 147));
    want = join(want, join(box(300, 100, 329, 115), box(300, 116, 329, 131)));
    EXPECT_EQ(lit(), want);
}

TEST_P(Wrapping, cr_lf_breaks_at_the_cr_and_the_next_line_starts_after_the_lf)
{
    char text[] = "AA\r\nAB";
    dev.begin(0xFF000000);
    EXPECT_EQ(font_DrawWrapped(text, &blocks, 100, 100, 300, 300, 0, 0xFFFFFF, 0), 0);
    dev.end();
    // B follows A at x = 110 on the second row, so the line feed took no space and made no empty
    // line.
    EXPECT_EQ(lit(), join(aRow(100, 100, 2), join(aRow(100, 116, 1), box(110, 116, 116, 131))));
}

TEST_P(Wrapping, a_box_at_the_screen_edge_is_drawn_and_alignments_4_and_5_stay_inside)
{
    char a[] = "A", ab1[] = "AB", ab2[] = "AB";
    dev.begin(0xFF000000);
    EXPECT_EQ(font_DrawWrapped(a, &blocks, 0, 0, 100, 100, 0, 0xFFFFFF, 0), 0);
    EXPECT_EQ(font_DrawWrapped(ab1, &blocks, 100, 200, 200, 240, 4, 0xFFFFFF, 0), 0);
    EXPECT_EQ(font_DrawWrapped(ab2, &blocks, 100, 300, 200, 340, 5, 0xFFFFFF, 0), 0);
    dev.end();
    auto ab = [](int32_t x, int32_t y) { return join(box(x, y, x + 8, y + 15), box(x + 10, y, x + 16, y + 15)); };
    // "AB" is 18 wide: centred on 150 it starts at 141, set against 200 it starts at 182.
    EXPECT_EQ(lit(), join(box(0, 0, 8, 15), join(ab(141, 200), ab(182, 300))));
    // Called after the frame has ended, as a missing record or text must return before any
    // drawing.
    EXPECT_EQ(font_DrawWrapped(a, nullptr, 10, 10, 100, 100, 0, 0xFFFFFF, 0), 0);
    EXPECT_EQ(font_DrawWrapped(nullptr, &blocks, 10, 10, 100, 100, 0, 0xFFFFFF, 0), 0);
}

TEST_P(Wrapping, paging_goes_on_through_boxes_lower_than_a_line_and_lines_of_no_height)
{
    DkFont flat = fontfixture::blocks();
    flat.glyphs[0].vBottom = 0.0f; // the space glyph gives every glyph's height
    folder.write("flat.fnt", dkfont_WriteFnt0(flat));
    FontRecord r{};
    ASSERT_EQ(font_Load("flat.fnt", &r, 0x10000), 0);
    char text[] = "A A A";
    int32_t first = 0, calls = 0;
    do {
        // The limit of 15 holds one A. The lines have no height, so y moves by the minimum of one
        // pixel, to 11; another step would pass the bottom at 10 and the page ends after each
        // line.
        first = font_DrawWrapped(text, &r, 10, 10, 25, 10, 0, 0xFFFFFF, first);
        calls++;
    } while (first != 0 && calls < 10);
    // Three lines take three calls; the bound of 10 stops the loop if the returned line ever fails
    // to advance.
    EXPECT_EQ(calls, 3);
    font_Free(&r);
    // A box lower than one line: each call draws one line and moves on.
    char words[] = "AAA AAA AAA";
    std::vector<int32_t> firsts;
    first = 0;
    do {
        first = font_DrawWrapped(words, &blocks, 10, 10, 60, 20, 0, 0xFFFFFF, first);
        firsts.push_back(first);
    } while (first != 0 && firsts.size() < 10);
    EXPECT_EQ(firsts, (std::vector<int32_t>{1, 2, 0}));
}

// Both suites run once for each screen size; Wrapping needs its own line because it is a separate
// class.
INSTANTIATE_TEST_SUITE_P(Screens, FontRecords, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Screens, Wrapping, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
