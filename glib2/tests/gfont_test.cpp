// Fonts: the FNT0 reader's checks, measuring, drawing read back by pixel, and
// the system-face rasteriser with its finishing steps.
#include "glib2/resources/gfont.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "testsupport/case_name.h"
#include "testsupport/fontfixture.h"
#include "testsupport/screen.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using ghwtest::Library;

// Overwrites four bytes at a byte offset, lowest byte first, the order in which the FNT0 reader
// takes its numbers. The vector must already reach at + 4. Floats go through it as their bit
// patterns.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        f[at + i] = uint8_t(v >> (8 * i));
}
// Byte offset of one glyph field: a 32-byte head, then 20 bytes for each code from 32 on. The five
// fields are page, left, top, right and bottom. For 'A' (65) and field 3 that is 32 + 660 + 12 =
// 704; the last field of code 255 starts at 4508 and ends the header at 4512.
size_t glyphAt(uint8_t ch, int field) { return 32 + 20 * size_t(ch - 32) + 4 * size_t(field); }

// ---------------------------------------------------------------- the file's checks

struct FileCase {
    // Also gives the test case its name.
    const char* what;
    // Applied to a sound two-page file, so each case differs from a good one by a single change.
    void (*damage)(std::vector<uint8_t>&);
    int32_t result;
};

// Offset 4 holds the reference size and offset 8 the page count. Surplus bytes after the pages are
// accepted, while one missing byte is not. The glyph cases show that page numbers start at 0 and
// must be below the page count, that edges must be ordered and lie within 0 to 1, and that a value
// which is not a number is refused.
const FileCase kFileCases[] = {
    {"whole file", [](std::vector<uint8_t>&) {}, 0},
    {"longer than its pages", [](std::vector<uint8_t>& f) { f.resize(f.size() + 7, 0); }, 0},
    {"header cut short", [](std::vector<uint8_t>& f) { f.resize(4511); }, -1},
    {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, -1},
    {"other magic", [](std::vector<uint8_t>& f) { f[3] = '1'; }, -1},
    {"reference size 0", [](std::vector<uint8_t>& f) { put32(f, 4, 0); }, -1},
    {"17 pages", [](std::vector<uint8_t>& f) { put32(f, 8, 17); }, -1},
    {"negative page count", [](std::vector<uint8_t>& f) { put32(f, 8, 0xFFFFFFFFu); }, -1},
    {"three pages declared, two held", [](std::vector<uint8_t>& f) { put32(f, 8, 3); }, -1},
    {"last page one byte short", [](std::vector<uint8_t>& f) { f.pop_back(); }, -1},
    {"glyph on page 2 of 2", [](std::vector<uint8_t>& f) { put32(f, glyphAt('A', 0), 2); }, -1},
    {"glyph on page -1", [](std::vector<uint8_t>& f) { put32(f, glyphAt('A', 0), 0xFFFFFFFFu); }, -1},
    {"glyph right of its page",
     [](std::vector<uint8_t>& f) { put32(f, glyphAt('A', 3), std::bit_cast<uint32_t>(1.5f)); }, -1},
    {"glyph right edge left of its left edge",
     [](std::vector<uint8_t>& f) { put32(f, glyphAt('A', 3), std::bit_cast<uint32_t>(0.01f)); }, -1},
    {"glyph top not a number",
     [](std::vector<uint8_t>& f) {
         put32(f, glyphAt('W', 2), std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()));
     },
     -1},
    {"last glyph below its page",
     [](std::vector<uint8_t>& f) { put32(f, glyphAt(255, 4), std::bit_cast<uint32_t>(1.0001f)); }, -1},
};

class Fnt0Checks : public ::testing::TestWithParam<FileCase> {};

TEST_P(Fnt0Checks, reader_takes_only_whole_sound_files)
{
    std::vector<uint8_t> f = fontfixture::blocksFile();
    GetParam().damage(f);
    GFontFile file;
    const char* why = nullptr;
    EXPECT_EQ(ghw_ParseFnt0(f.data(), f.size(), &file, &why), GetParam().result);
    // A reason must be given exactly when the file is refused, and the pointer left null
    // otherwise.
    EXPECT_EQ(why == nullptr, GetParam().result == 0);
}

INSTANTIATE_TEST_SUITE_P(Files, Fnt0Checks, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return test_CaseName(info.index, info.param.what); });

TEST(Fnt0, a_file_without_pages_is_whole_at_its_header)
{
    DkFont font;
    std::vector<uint8_t> f = dkfont_WriteFnt0(font);
    // 32 bytes and 224 glyphs of 20 bytes each, with no page data after them.
    ASSERT_EQ(f.size(), 4512u);
    GFontFile file;
    // The reason is optional: a null pointer for it is accepted.
    EXPECT_EQ(ghw_ParseFnt0(f.data(), f.size(), &file, nullptr), 0);
    EXPECT_EQ(file.pageCount, 0);
}

// ---------------------------------------------------------------- loading and measuring

class Fonts : public Library {
protected:
    void SetUp() override { start(GPU_BACKEND_RECORD); }
    // Loads the two-page block font; with the default reference size of 800 its scale is 1, so
    // measures equal the advances in file pixels.
    GFont* load(uint32_t referenceSize = 800)
    {
        std::vector<uint8_t> f = fontfixture::blocksFile(referenceSize);
        GFont* font = ghw_CreateFont();
        EXPECT_EQ(ghw_LoadFont(font, f.data(), f.size()), 0);
        return font;
    }
    // Pages go first, while the font still holds the pointers to them.
    void drop(GFont* f)
    {
        ghw_ReleaseFontPages(f);
        ghw_DestroyFont(f);
    }
};

TEST_F(Fonts, reference_size_sets_the_scale)
{
    const struct {
        uint32_t ref;
        // 800 / ref. The sizes differ by powers of two, so the quotients are exact and can be
        // compared for equality.
        float scale;
    } rows[] = {{800, 1.0f}, {1600, 0.5f}, {400, 2.0f}, {3200, 0.25f}};
    for (const auto& r : rows) {
        GFont* f = load(r.ref);
        EXPECT_EQ(f->scale, r.scale) << r.ref;
        EXPECT_EQ(f->pageCount, 2);
        EXPECT_EQ(f->spacing, 2);
        drop(f);
    }
}

TEST_F(Fonts, pages_are_named_textures_with_their_materials_until_released)
{
    uint32_t textures = ghw_GetLiveCount(GHW_TYPE_TEXTURE), materials = ghw_GetLiveCount(GHW_TYPE_MATERIAL);
    GFont* f = load();
    char name[64];
    // A page's name is built from the font's address and the page number, which keeps pages of
    // different live fonts apart in the one texture list.
    std::snprintf(name, sizeof name, "GFONT%8llX:01", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(f)));
    EXPECT_EQ(ghw_FindTexture(name), f->pageTexture[1]);
    // GTEX_16BIT_4444, GTEX_ONE_MIP and GTEX_CLAMP together.
    EXPECT_EQ(f->pageTexture[1]->flags, 0x140001u);
    EXPECT_EQ(f->pageMaterial[0]->flags, 0x651u);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures + 2);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_MATERIAL), materials + 2);
    // Loading again replaces the pages rather than keeping the old ones beside them.
    std::vector<uint8_t> file = fontfixture::blocksFile();
    // The address is unchanged, so the new pages would bear the same names, and creating a listed
    // name returns the old texture. The old pages therefore have to leave the list before the new
    // ones are made.
    EXPECT_EQ(f->InitFromMemory(file.data(), file.size()), 0);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures + 2);
    EXPECT_EQ(f->ReleasePages(), 0);
    EXPECT_EQ(f->pageCount, 0);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_MATERIAL), materials);
    EXPECT_EQ(ghw_DestroyFont(f), 0);
    EXPECT_EQ(ghw_DestroyFont(nullptr), -1);
}

TEST_F(Fonts, a_damaged_file_leaves_the_font_empty_and_makes_nothing)
{
    uint32_t textures = ghw_GetLiveCount(GHW_TYPE_TEXTURE);
    std::vector<uint8_t> f = fontfixture::blocksFile();
    // One byte off the last page: the header is sound, and the fault shows only when the page
    // sizes are added up.
    f.resize(f.size() - 1);
    GFont* font = ghw_CreateFont();
    EXPECT_EQ(ghw_LoadFont(font, f.data(), f.size()), -1);
    EXPECT_EQ(font->pageCount, 0);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures);
    // The caller sees only -1; the reader's reason goes to the log.
    EXPECT_NE(ghwtest::readLog().find("GFont::InitFromMemory(): pages cut short"), std::string::npos);
    drop(font);
}

// One text with its expected size. Lines are summed in file pixels and then scaled: "AB" is 10 + 8
// = 18, or 9 at reference size 1600. A final newline opens another line, so "A\nAB\n" is three
// lines and 48 high. Codes 127 to 129 and control codes other than tab and newline add nothing.
struct MeasureCase {
    const char* text;
    uint32_t ref;
    // 0 makes a tab as wide as a space: 10 + 9 + 10 = 29. Otherwise a tab moves to the next
    // multiple: with 20, "A\tA" goes 10, 20, 30 and "AAA\tA" goes 30, 40, 50. A tab at the end of
    // a line does not widen it.
    int32_t tab;
    int32_t width, height;
};

// Advances: space 9, A 10, I 5, B 8, W 31 (block width + spacing 2 - 1); line 16.
const MeasureCase kMeasures[] = {
    {"A", 800, 0, 10, 16},
    {"AB", 800, 0, 18, 16},
    {"AB\nA", 800, 0, 18, 32},
    {"A\nAB\n", 800, 0, 18, 48},
    {"", 800, 0, 0, 16},
    {"A\tA", 800, 0, 29, 16},
    {"A\x7F\x80\x81"
     "A",
     800, 0, 20, 16},
    {"A\x01\rA", 800, 0, 20, 16},
    {"WI", 800, 0, 36, 16},
    {"AB", 1600, 0, 9, 8},
    {"AB\nA", 400, 0, 36, 64},
    {"A\tA", 800, 20, 30, 16},
    {"AAA\tA", 800, 20, 50, 16},
    {"A\t", 800, 20, 10, 16},
};

class FontMeasures : public Fonts, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(FontMeasures, widest_line_and_lines_times_the_scale)
{
    const MeasureCase& c = GetParam();
    GFont* f = load(c.ref);
    f->tabWidth = c.tab;
    // Starts at values no text can give, so a field left unwritten shows up.
    GFontSize s{-1, -1};
    EXPECT_EQ(ghw_MeasureText(f, c.text, &s), 0);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    drop(f);
}

INSTANTIATE_TEST_SUITE_P(Texts, FontMeasures, ::testing::ValuesIn(kMeasures), [](const auto& info) {
    return test_CaseText(info.index, "ref%u_tab%d", info.param.ref, info.param.tab);
});

// Halves round up: at scale 0.5 a space of 9 gives 4.5 and so 5, and W of 31 gives 15.5 and so 16.
// Control codes are refused, and the size is then set to 0 x 0 rather than left at -7.
TEST_F(Fonts, glyph_sizes_round_the_scaled_advance)
{
    GFont* f = load();
    GFont* half = load(1600);
    const struct {
        GFont* font;
        uint8_t ch;
        int32_t result, width, height;
    } rows[] = {{f, 'A', 0, 10, 16},  {f, ' ', 0, 9, 16},   {f, '\t', 0, 9, 16},  {f, 'W', 0, 31, 16},
                {f, 1, -1, 0, 0},     {f, 31, -1, 0, 0},    {half, 'A', 0, 5, 8}, {half, 'B', 0, 4, 8},
                {half, ' ', 0, 5, 8}, {half, 'W', 0, 16, 8}};
    for (const auto& r : rows) {
        GFontSize s{-7, -7};
        EXPECT_EQ(ghw_GetGlyphSize(r.font, r.ch, &s), r.result) << int(r.ch);
        EXPECT_EQ(s.width, r.width) << int(r.ch);
        EXPECT_EQ(s.height, r.height) << int(r.ch);
    }
    // With a tab width set, a lone tab measures that width instead of a space.
    f->tabWidth = 20;
    GFontSize s{};
    EXPECT_EQ(f->GetGlyphSize('\t', &s), 0);
    EXPECT_EQ(s.width, 20);
    EXPECT_EQ(f->GetGlyphSize('A', nullptr), -1);
    EXPECT_EQ(f->MeasureString(nullptr, &s), -1);
    drop(f);
    drop(half);
}

// Sizes are held at the ends of int32_t instead of wrapping. At reference size 1 the scale is 800,
// so a single glyph with spacing 0x40000000 already comes to about 8.6 x 10^11, far beyond
// 2147483647.
TEST_F(Fonts, sizes_from_a_file_of_extreme_values_saturate)
{
    DkFont wide = fontfixture::blocks(1); // scale 800
    wide.spacing = 0x40000000;
    std::vector<uint8_t> file = dkfont_WriteFnt0(wide);
    GFont* f = ghw_CreateFont();
    ASSERT_EQ(f->InitFromMemory(file.data(), file.size()), 0);
    GFontSize s{};
    EXPECT_EQ(f->MeasureString("AAAA", &s), 0);
    EXPECT_EQ(s.width, 2147483647);
    // The height does not depend on the spacing, so it stays exact at 12800.
    EXPECT_EQ(s.height, 16 * 800);
    EXPECT_EQ(f->GetGlyphSize('A', &s), 0);
    EXPECT_EQ(s.width, 2147483647);
    wide.spacing = -0x40000000;
    file = dkfont_WriteFnt0(wide);
    ASSERT_EQ(f->InitFromMemory(file.data(), file.size()), 0);
    EXPECT_EQ(f->GetGlyphSize('A', &s), 0);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(s.width, -2147483647 - 1);
    drop(f);
}

TEST_F(Fonts, drawing_without_a_device_draws_nothing)
{
    GFont* f = load();
    // Shut down after the load, so the font still has its pages and glyphs and only the device is
    // gone.
    Ghw.Shutdown();
    EXPECT_EQ(f->DrawString(0, 0, 0xFFFFFFFF, "A", 1, 1, 0, 0.5f), -1);
    drop(f);
}

// ---------------------------------------------------------------- drawing, read back

class FontPixels : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // The screen has to be up before the font makes its page textures; TearDown runs the other
        // way round.
        ScreenTest::SetUp();
        std::vector<uint8_t> f = fontfixture::blocksFile();
        font = ghw_CreateFont();
        ASSERT_EQ(ghw_LoadFont(font, f.data(), f.size()), 0);
    }
    void TearDown() override
    {
        ghw_ReleaseFontPages(font);
        ghw_DestroyFont(font);
        ScreenTest::TearDown();
    }
    // The columns of row y between x0 and x1 that are lit.
    std::vector<int32_t> litColumns(const std::vector<uint32_t>& px, int32_t y, int32_t x0, int32_t x1)
    {
        std::vector<int32_t> lit;
        for (int32_t x = x0; x <= x1; x++)
            if ((at(px, x, y) & 0xFF) > 0x80)
                lit.push_back(x);
        return lit;
    }
    // All columns from a to b, both included, followed by more; nesting two calls gives the runs
    // of two glyphs in order.
    static std::vector<int32_t> span(int32_t a, int32_t b, std::vector<int32_t> more = {})
    {
        std::vector<int32_t> v;
        for (int32_t x = a; x <= b; x++)
            v.push_back(x);
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }
    GFont* font = nullptr;
};

TEST_P(FontPixels, left_aligned_glyphs_follow_the_pen_across_both_pages)
{
    dev.begin(0xFF000000);
    // 'B' lies on the second page, drawn in its own pass at the same pen positions.
    ASSERT_EQ(ghw_DrawText(font, 100, 50, 0xFFFFFFFF, "AB", 1, 1, 0), 0);
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    // A is 9 columns wide from 100. Its advance of 10 puts B at 110, which has 7 columns; column
    // 109 is the gap between them.
    EXPECT_EQ(litColumns(px, 57, 90, 130), span(100, 108, span(110, 116)));
    EXPECT_TRUE(litColumns(px, 49, 90, 130).empty());
    // 9 + 7 columns in the last lit row. With rows 49 and 66 dark, the line covers rows 50 to 65.
    EXPECT_EQ(litColumns(px, 65, 90, 130).size(), 16u);
    EXPECT_TRUE(litColumns(px, 66, 90, 130).empty());
}

TEST_P(FontPixels, centred_lines_are_each_centred_on_x_by_their_own_width)
{
    dev.begin(0xFF000000);
    ASSERT_EQ(ghw_DrawText(font, 200, 100, 0xFFFFFFFF, "AB\nA", 1, 1, GFONT_CENTRE), 0);
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    // "AB" measures 18, so it starts at 200 - 9 = 191 and B follows at 201.
    EXPECT_EQ(litColumns(px, 108, 180, 220), span(191, 199, span(201, 207)));
    // "A" alone measures 10 and starts at 200 - 5 = 195. Row 124 lies in the second line, which
    // covers rows 116 to 131.
    EXPECT_EQ(litColumns(px, 124, 180, 220), span(195, 203));
    EXPECT_TRUE(litColumns(px, 132, 180, 220).empty());
}

TEST_P(FontPixels, right_aligned_text_ends_at_x)
{
    dev.begin(0xFF000000);
    ASSERT_EQ(ghw_DrawText(font, 300, 40, 0xFFFFFFFF, "AB", 1, 1, GFONT_RIGHT), 0);
    dev.end();
    // The pen starts at 300 - 18 = 282. B's last lit column is 298, not 299, because its advance
    // of 8 includes one empty column.
    EXPECT_EQ(litColumns(dev.pixels(), 45, 270, 310), span(282, 290, span(292, 298)));
}

TEST_P(FontPixels, the_caller_scale_stretches_glyphs_and_the_colour_tints_them)
{
    dev.begin(0xFF000000);
    // The page material doubles the colour (modulate 2x): 0x40 comes out near 0x80.
    ASSERT_EQ(ghw_DrawText(font, 100, 200, 0xFF402010, "A", 2, 2, 0), 0);
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    // A is drawn over columns 100 to 117 and rows 200 to 231, so this pixel is well inside.
    uint32_t inside = at(px, 108, 215);
    EXPECT_NEAR(int(inside >> 16), 0x80, 3);
    EXPECT_NEAR(int((inside >> 8) & 255), 0x40, 3);
    EXPECT_NEAR(int(inside & 255), 0x20, 3);
    EXPECT_EQ(at(px, 108, 233), 0u); // below 2 x 16 rows
    EXPECT_EQ(at(px, 120, 215), 0u); // right of 2 x 9 columns
    // Close to the lower right corner, which a glyph drawn at single size would not reach.
    EXPECT_NE(at(px, 116, 230), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, FontPixels, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

// ---------------------------------------------------------------- system faces

class SystemFonts : public Library {
protected:
    void SetUp() override { start(GPU_BACKEND_RECORD); }
    // Null until a test makes it, so TearDown can also run after a test that stopped early or made
    // its own fonts.
    GFont* font = nullptr;
    void TearDown() override
    {
        if (font) {
            font->ReleasePages();
            ghw_DestroyFont(font);
        }
        Library::TearDown();
    }
};

// Falling back is not an error: the call returns 0 and the font keeps the name asked for, not that
// of the face used.
TEST_F(SystemFonts, a_face_name_nothing_matches_falls_back_to_the_default_sans_face)
{
    font = ghw_CreateFont();
    ASSERT_EQ(font->CreateFromSystemFont("No Such Face At All", 12, 0), 0);
    EXPECT_STREQ(font->faceName, "No Such Face At All");
    EXPECT_EQ(font->height, 24);
    EXPECT_EQ(font->scale, 1.0f);
    EXPECT_GE(font->pageCount, 1);
    // A real glyph has width; a skipped code would have both edges at 0.
    EXPECT_GT(font->Glyph('A').uRight, font->Glyph('A').uLeft);
}

// Sheets are 1024 pixels wide and shrink four to one into 256-pixel pages, so cell edges on
// multiples of 4 fall on whole page pixels and neighbouring glyphs do not share one.
TEST_F(SystemFonts, glyph_cells_sit_on_four_pixel_steps_of_their_pages)
{
    font = ghw_CreateFont();
    ASSERT_EQ(font->CreateFromSystemFont("DejaVu Sans", 20, GFONT_BOLD | GFONT_KEEP_PAGES), 0);
    for (int ch = 32; ch <= 254; ch++) {
        if (ch >= 127 && ch <= 129)
            continue;
        const FontGlyph& g = font->Glyph(uint8_t(ch));
        ASSERT_LT(g.page, font->pageCount) << ch;
        for (float v : {g.uLeft, g.vTop, g.uRight, g.vBottom}) {
            // Scaling by a power of two is exact in a float, so the remainder can be compared with
            // 0.
            float sheet = v * 1024.0f;
            EXPECT_EQ(std::fmod(sheet, 4.0f), 0.0f) << ch;
        }
        EXPECT_GT(g.uRight, g.uLeft) << ch;
    }
    // GFONT_KEEP_PAGES leaves a copy for each page in use, and the entry after them stays null.
    for (int p = 0; p < font->pageCount; p++)
        EXPECT_NE(font->pageCopy[p], nullptr);
    EXPECT_EQ(font->pageCopy[font->pageCount], nullptr);
}

TEST_F(SystemFonts, codes_the_rasteriser_skips_keep_empty_glyphs)
{
    font = ghw_CreateFont();
    ASSERT_EQ(font->CreateFromSystemFont("DejaVu Sans", 16, 0), 0);
    for (int ch : {127, 128, 129, 255}) {
        const FontGlyph& g = font->Glyph(uint8_t(ch));
        EXPECT_EQ(g.page, 0) << ch;
        EXPECT_EQ(g.uRight, 0.0f) << ch;
        EXPECT_EQ(g.vBottom, 0.0f) << ch;
    }
    GFontSize plain{}, skipped{};
    font->MeasureString("AB", &plain);
    // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
    // the \x81 escape.
    font->MeasureString("A\x7F\x80\x81"
                        "B",
                        &skipped);
    EXPECT_EQ(skipped.width, plain.width);
}

// A shadow sets -3 whether or not the face is italic. Italic alone gives -2 at size 40 and leaves
// 0 at size 10.
TEST_F(SystemFonts, spacing_follows_the_style)
{
    const struct {
        int32_t size;
        uint32_t flags;
        int32_t spacing;
    } rows[] = {{16, 0, 0},
                {16, GFONT_SHADOW, -3},
                {40, GFONT_ITALIC, -2},
                {40, GFONT_ITALIC | GFONT_SHADOW, -3},
                {10, GFONT_ITALIC, 0}};
    for (const auto& r : rows) {
        GFont* f = ghw_CreateFont();
        ASSERT_EQ(f->CreateFromSystemFont("DejaVu Sans", r.size, r.flags), 0);
        EXPECT_EQ(f->spacing, r.spacing) << r.size << " " << r.flags;
        f->ReleasePages();
        ghw_DestroyFont(f);
    }
}

TEST_F(SystemFonts, face_names_are_cut_at_79_characters)
{
    font = ghw_CreateFont();
    std::string name(100, 'x');
    ASSERT_EQ(font->CreateFromSystemFont(name.c_str(), 10, 0), 0);
    // The kept name is 79 characters and a terminator, cut from 100 without failing the call.
    EXPECT_EQ(std::strlen(font->faceName), 79u);
}

TEST_F(SystemFonts, sizes_whose_glyphs_do_not_fit_a_sheet_are_refused)
{
    font = ghw_CreateFont();
    // Zero, negative and oversized requests are refused alike. One font object takes them in turn,
    // so each refusal must leave it empty and ready for the next call.
    for (int32_t size : {0, -4, 1000, 2000000000}) {
        EXPECT_EQ(font->CreateFromSystemFont("DejaVu Sans", size, 0), GFONT_ERR_CREATE) << size;
        EXPECT_EQ(font->pageCount, 0) << size;
    }
}

// Running out of pages is not a failure: the call returns 0 with the glyphs that fitted. Codes are
// placed in rising order, so '!' is on the first page while 254 keeps an empty glyph.
TEST_F(SystemFonts, a_font_that_needs_more_than_16_pages_keeps_16)
{
    font = ghw_CreateFont();
    // Glyphs under a sheet high, about two to a sheet.
    ASSERT_EQ(font->CreateFromSystemFont("DejaVu Sans", 300, 0), 0);
    EXPECT_EQ(font->pageCount, 16);
    EXPECT_EQ(font->Glyph(254).uRight, 0.0f);
    EXPECT_EQ(font->Glyph('!').page, 0);
}

// ---------------------------------------------------------------- finishing a sheet

TEST(FontSheet, thickening_lights_every_2x2_block_whose_blues_reach_255)
{
    const struct {
        const char* what;
        std::vector<std::pair<int, uint32_t>> set; // pixel index, value
        std::vector<int> lit;                      // indices lit after one pass
    } rows[] = {
        {"one full pixel grows to 3x3", {{12, 0x00FFFFFF}}, {6, 7, 8, 11, 12, 13, 16, 17, 18}},
        {"two halves reach 255", {{6, 0x80}, {7, 0x7F}}, {1, 2, 6, 7, 11, 12}},
        {"254 in a block stays dark", {{6, 0x7F}, {7, 0x7F}}, {}},
        {"a corner pixel lights the one block that holds it", {{24, 0xFF}}, {18, 19, 23, 24}},
    };
    for (const auto& r : rows) {
        std::vector<uint32_t> sheet(25, 0);
        for (auto [i, v] : r.set)
            sheet[i] = v;
        ghw_ThickenGlyphs(sheet.data(), 5);
        std::vector<int> lit;
        // Scans upwards, so the expected lists must be in rising order. Only pixels set to full
        // white with full alpha count as lit.
        for (int i = 0; i < 25; i++)
            if (sheet[i] == 0xFFFFFFFFu)
                lit.push_back(i);
        EXPECT_EQ(lit, r.lit) << r.what;
    }
}

// Only the blue byte of the source colour is read; its mean is written to red, green and blue
// alike.
TEST(FontSheet, halving_averages_blue_and_alpha)
{
    const uint32_t src[16] = {0xFF00000A, 0xFF000014, 0, 0, 0xFF00001E, 0xFE000029, 0, 0,
                              0x01000000, 0x02000000, 0, 0, 0x00000000, 0x01000000, 0, 0};
    uint32_t dst[4];
    ghw_HalveGreyAlpha(src, 4, dst);
    EXPECT_EQ(dst[0], 0xFE191919u); // (10+20+30+41)/4 = 25; (1019 & ~3)/4 = 254
    EXPECT_EQ(dst[1], 0u);
    EXPECT_EQ(dst[2], 0x01000000u); // alphas 1 + 2 + 0 + 1 = 4: 1
}

TEST(FontSheet, shadowed_sheet_gives_white_glyphs_in_a_half_alpha_black_halo)
{
    std::vector<uint32_t> sheet(1024 * 1024, 0);
    // An 8 x 8 block starting at a multiple of 4 fills whole page pixels, so its edges have no
    // partial coverage to blur the expected values.
    for (int y = 100; y < 108; y++)
        for (int x = 100; x < 108; x++)
            sheet[size_t(y) * 1024 + x] = 0x00FFFFFF;
    std::vector<uint32_t> page;
    ghw_FinishFontSheet(sheet.data(), GFONT_SHADOW, &page);
    ASSERT_EQ(page.size(), 65536u);
    auto p = [&](int x, int y) { return page[size_t(y) * 256 + x]; };
    // The glyph covers page pixels 25-26; four thickenings reach 96-111, pages 24-27.
    EXPECT_EQ(p(25, 25), 0xFFFFFFFFu);
    EXPECT_EQ(p(26, 26), 0xFFFFFFFFu);
    // The halo is black at about half alpha, and one page pixel wide on each side of the glyph.
    EXPECT_EQ(p(24, 25), 0x7F000000u);
    EXPECT_EQ(p(27, 24), 0x7F000000u);
    EXPECT_EQ(p(23, 25), 0u);
    EXPECT_EQ(p(28, 28), 0u);
}

TEST(FontSheet, plain_sheet_gives_white_with_the_coverage_as_alpha)
{
    std::vector<uint32_t> sheet(1024 * 1024, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            sheet[size_t(y) * 1024 + x] = 0x00808080; // coverage 128
    for (int y = 0; y < 4; y++)
        sheet[size_t(y) * 1024 + 4] = 0x00FFFFFF; // a quarter of the next page pixel
    std::vector<uint32_t> page;
    ghw_FinishFontSheet(sheet.data(), 0, &page);
    EXPECT_EQ(page[0], 0x80FFFFFFu);
    EXPECT_EQ(page[1], 0x3FFFFFFFu); // 255 x 4 / 16, rounded down
    // Uncovered pixels are white too, with alpha 0: the shape lies in the alpha alone, and
    // filtering at glyph edges does not darken the colour.
    EXPECT_EQ(page[2], 0x00FFFFFFu);
}

TEST(FontSheet, em_heights_and_code_points_of_the_windows_font_model)
{
    // Points to pixels at 96 per inch, size x 96 / 72 rounded to nearest: 40 gives 53.33 and so
    // 53, 36 gives exactly 48.
    const int32_t heights[][2] = {{40, 53}, {36, 48}, {3, 4}, {1, 1}, {9, 12}, {0, 0}};
    for (const auto& h : heights)
        EXPECT_EQ(ghw_FontEmPixels(h[0]), h[1]) << h[0];
    // Bytes are read as Windows-1252: 0x80 is the euro sign, U+20AC. 0x81 has no character there
    // and keeps its own value, as do the ASCII codes and those from 0xA0 on.
    const uint32_t codes[][2] = {{0x41, 0x41}, {0x80, 0x20AC}, {0x9F, 0x178}, {0xA0, 0xA0}, {0x81, 0x81}, {0xFF, 0xFF}};
    for (const auto& c : codes)
        EXPECT_EQ(ghw_FontCodePoint(uint8_t(c[0])), c[1]) << c[0];
}

} // namespace
