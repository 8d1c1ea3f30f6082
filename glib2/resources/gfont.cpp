// Fonts: the FNT0 reader, the system-face rasteriser and the text drawing.
#include "glib2/resources/gfont.h"

#include "foundation/math/fmath.h"
#include "glib2/device/ghw_internal.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "platform/fontface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// Loads glyph tables and pixel pages from FNT0 data or rasterises them from a system face, then
// measures and draws text with them. Both ways release the old pages first, fill the glyph table
// and pass each page's pixels to makePage, which creates its texture and material. Glyph
// rectangles are fractions of a page, turned into pixels by a factor of 256, and scale then maps
// them to the font's size. Live fonts form a linked list that starts here: creation adds to its
// front and destruction unlinks.
GFont* g_fonts = nullptr;

const uint32_t kPageTextureFlags = GTEX_16BIT_4444 | GTEX_ONE_MIP | GTEX_CLAMP; // 0x140001
const uint32_t kPageMaterialFlags = 0x651; // alpha blend, texture x diffuse in both
// Has to stay a multiple of 6, the vertices of one glyph: DrawString flushes when the count equals
// this value, and 192 / 6 = 32 glyphs fill it exactly.
const int32_t kBatchVertices = 192;        // 32 glyphs a draw

// Puts the bytes together one by one, so neither the host's byte order nor the alignment of p
// matters.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// These codes take no width and draw nothing. The gap at 127 to 129 matches the codes that
// ghw_RasteriseFont leaves out.
bool skipped(uint8_t c) { return c < 32 || (c >= 127 && c <= 129); }

// Makes page `page` of the font from 256x256 pixels.
void makePage(GFont* f, int32_t page, const uint32_t* pixels)
{
    // The font's address and the page number make the name, so pages of two live fonts differ;
    // page 3 ends in ":03".
    char name[64];
    std::snprintf(name, sizeof name, "GFONT%8llX:%02d", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(f)),
                  page);
    GTexture* tex = ghw_CreateTextureFromPixels(name, pixels, GFONT_PAGE_SIDE, GFONT_PAGE_SIDE, 0, kPageTextureFlags);
    f->pageTexture[page] = tex;
    // Without a texture the material stays null, and DrawString passes over such a page.
    f->pageMaterial[page] = tex ? ghw_CreateMaterial(tex, kPageMaterialFlags) : nullptr;
    if (f->style & GFONT_KEEP_PAGES) {
        const size_t count = size_t(GFONT_PAGE_SIDE) * GFONT_PAGE_SIDE;
        // A failed allocation leaves the copy null and the font still works; readers of pageCopy
        // have to allow for that.
        f->pageCopy[page] = new (std::nothrow) uint32_t[count];
        if (f->pageCopy[page])
            std::memcpy(f->pageCopy[page], pixels, count * 4);
    }
}

// The width in page pixels at scale 1: u from 0.125 to 0.25 gives 0.125 * 256 = 32.
float glyphWidth(const FontGlyph& g) { return (g.uRight - g.uLeft) * 256.0f; }

// The largest pen value of one line (no line feed inside), unscaled.
float lineWidth(const GFont* f, const char* begin, const char* end)
{
    // Spacing can be negative and move the pen back, so the largest value is kept apart from the
    // current one.
    float pen = 0, widest = 0;
    for (const char* p = begin; p < end; p++) {
        uint8_t c = uint8_t(*p);
        if (c == 9) {
            if (f->tabWidth > 0) {
                // Moves on to the next tab stop, even from a stop: with tabWidth 32 a pen at 40
                // goes to 64, and one at 64 goes to 96. The widest value isn't touched, so a tab
                // at the end of a line adds no width.
                pen = (std::floor(pen / float(f->tabWidth)) + 1.0f) * float(f->tabWidth);
                continue;
            }
            c = ' ';
        }
        if (skipped(c))
            continue;
        // Each glyph advances by one pixel less than its width plus spacing: width 20 with spacing
        // 0 moves the pen by 19.
        pen += glyphWidth(f->Glyph(c)) + float(f->spacing) - 1.0f;
        widest = std::max(widest, pen);
    }
    return widest;
}

// The Windows Latin code page's characters 0x80 to 0x9F (unassigned ones keep their code).
const uint16_t kLatin80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                               0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// ---------------------------------------------------------------- objects

GFont* ghw_CreateFont()
{
    GFont* f = new (std::nothrow) GFont;
    if (!f)
        return nullptr;
    ghw_RegisterObject(&f->res, GHW_TYPE_FONT);
    f->next = g_fonts;
    g_fonts = f;
    return f;
}

int32_t ghw_IsFont(const GFont* font)
{
    // Compares addresses without reading through font, so the question may be asked about a
    // pointer whose font is already gone.
    for (GFont* f = g_fonts; f; f = f->next)
        if (f == font)
            return 1;
    return 0;
}

int32_t ghw_DestroyFont(GFont* font)
{
    if (!font)
        return GHW_ERR_FAIL;
    // Walks the links rather than the fonts, so the head of the list and a font in the middle are
    // unlinked by the same assignment.
    for (GFont** p = &g_fonts; *p; p = &(*p)->next)
        if (*p == font) {
            *p = font->next;
            break;
        }
    ghw_UnregisterObject(&font->res);
    for (uint32_t*& copy : font->pageCopy)
        delete[] copy;
    delete font;
    return 0;
}

int32_t ghw_LoadFont(GFont* font, const void* data, size_t size)
{
    return font ? font->InitFromMemory(data, size) : GHW_ERR_FAIL;
}

int32_t ghw_ReleaseFontPages(GFont* font) { return font ? font->ReleasePages() : GHW_ERR_FAIL; }

int32_t ghw_DrawText(GFont* font, float x, float y, uint32_t colour, const char* text, float xScale, float yScale,
                     uint32_t flags)
{
    // Supplies the fixed depth 0.5 that DrawString takes as its last argument.
    return font ? font->DrawString(x, y, colour, text, xScale, yScale, flags, 0.5f) : GHW_ERR_FAIL;
}

int32_t ghw_MeasureText(GFont* font, const char* text, GFontSize* size)
{
    return font ? font->MeasureString(text, size) : GHW_ERR_FAIL;
}

int32_t ghw_GetGlyphSize(GFont* font, uint8_t ch, GFontSize* size)
{
    return font ? font->GetGlyphSize(ch, size) : GHW_ERR_FAIL;
}

int32_t GFont::ReleasePages()
{
    for (int32_t i = 0; i < GFONT_MAX_PAGES; i++) {
        // The material was created from the texture, so it is let go first.
        if (pageMaterial[i])
            ghw_ReleaseMaterial(pageMaterial[i]);
        if (pageTexture[i])
            ghw_ReleaseTexture(pageTexture[i]);
        delete[] pageCopy[i];
        // Clearing the pointers makes a second call find nothing to release, and lets makePage
        // fill the slots afresh.
        pageMaterial[i] = nullptr;
        pageTexture[i] = nullptr;
        pageCopy[i] = nullptr;
    }
    pageCount = 0;
    return 0;
}

// ---------------------------------------------------------------- FNT0

int32_t ghw_ParseFnt0(const uint8_t* data, size_t size, GFontFile* out, const char** why)
{
    const char* fault = nullptr;
    if (!data || !out)
        fault = "no file";
    else if (size < size_t(GFONT_FNT0_HEADER))
        fault = "shorter than its header";
    else if (std::memcmp(data, "FNT0", 4) != 0)
        fault = "not a FNT0 file";
    if (!fault) {
        out->referenceSize = le32(data + 4);
        // Read as signed, so a huge stored count turns negative. The range test has to come before
        // the size test, where a negative count would become an enormous size_t.
        out->pageCount = int32_t(le32(data + 8));
        out->spacing = int32_t(le32(data + 12));
        if (out->referenceSize == 0)
            fault = "reference size 0";
        else if (out->pageCount < 0 || out->pageCount > GFONT_MAX_PAGES)
            fault = "page count out of range";
        else if (size - size_t(GFONT_FNT0_HEADER) < size_t(out->pageCount) * size_t(GFONT_FNT0_PAGE_BYTES))
            fault = "pages cut short";
    }
    // Stops at the first faulty glyph. Fields and glyphs read up to then remain in out, so its
    // contents count only when the result is 0.
    for (int32_t i = 0; !fault && i < GFONT_GLYPHS; i++) {
        // Glyph records of 20 bytes start at byte 32: record 33, the letter A, lies at 32 + 660 =
        // 692.
        const uint8_t* g = data + 32 + 20 * i;
        FontGlyph& o = out->glyphs[i];
        o.page = int32_t(le32(g));
        o.uLeft = std::bit_cast<float>(le32(g + 4));
        o.vTop = std::bit_cast<float>(le32(g + 8));
        o.uRight = std::bit_cast<float>(le32(g + 12));
        o.vBottom = std::bit_cast<float>(le32(g + 16));
        // A font without pages may still carry (empty) glyphs on page 0.
        if (o.page < 0 || o.page >= std::max(out->pageCount, 1))
            fault = "glyph on a page the file lacks";
        // Written so that NaN fails every test.
        else if (!(o.uLeft >= 0.0f && o.uLeft <= o.uRight && o.uRight <= 1.0f && o.vTop >= 0.0f &&
                   o.vTop <= o.vBottom && o.vBottom <= 1.0f))
            fault = "glyph outside its page";
    }
    if (why)
        *why = fault;
    if (fault)
        return GHW_ERR_FAIL;
    // Points into the caller's data and copies nothing, so the pages can be read only while that
    // buffer lives.
    out->pages = data + GFONT_FNT0_HEADER;
    return 0;
}

int32_t GFont::InitFromMemory(const void* data, size_t size)
{
    // Pages named after this font would otherwise come back unchanged.
    ReleasePages();
    GFontFile file;
    const char* why = nullptr;
    // The old pages are gone by this point: a refused file leaves the font without pages, though
    // its earlier glyph table and scale remain.
    if (ghw_ParseFnt0(static_cast<const uint8_t*>(data), size, &file, &why) != 0) {
        ghw_Logf("GFont::InitFromMemory(): %s\n", why);
        return GHW_ERR_FAIL;
    }
    // A reference size of 800 gives scale 1 and 1600 gives 0.5. The parser has refused 0, so the
    // division is defined.
    scale = 800.0f / float(file.referenceSize);
    spacing = file.spacing;
    std::memcpy(glyphs, file.glyphs, sizeof glyphs);
    std::vector<uint32_t> px(size_t(GFONT_PAGE_SIDE) * GFONT_PAGE_SIDE);
    for (int32_t p = 0; p < file.pageCount; p++) {
        const uint8_t* src = file.pages + size_t(p) * GFONT_FNT0_PAGE_BYTES;
        for (size_t i = 0; i < px.size(); i++)
            px[i] = le32(src + 4 * i);
        makePage(this, p, px.data());
    }
    // Set after the pages exist, since DrawString uses it as the bound of its page loop.
    pageCount = file.pageCount;
    return 0;
}

// ---------------------------------------------------------------- rasteriser

int32_t ghw_FontEmPixels(int32_t height)
{
    // MulDiv(height, 96, 72), rounded half away from zero.
    int64_t v = int64_t(height) * 96;
    // Adding half the divisor before dividing rounds to nearest: height 20 gives (1920 + 36) / 72
    // = 27. The 64-bit product can't overflow for any 32-bit height, and the sign test mirrors the
    // rounding for negative ones.
    return int32_t(v >= 0 ? (v + 36) / 72 : (v - 36) / 72);
}

// Codes 0x80 to 0x9F go through the table, so 0x80 becomes 0x20AC; the others are their own code
// point.
uint32_t ghw_FontCodePoint(uint8_t ch) { return ch >= 0x80 && ch < 0xA0 ? kLatin80[ch - 0x80] : ch; }

void ghw_ThickenGlyphs(uint32_t* sheet, int32_t side)
{
    // Sums are taken from this copy while the sheet is written. Reading the sheet itself would let
    // a filled block fill its neighbours in the same pass and smear right and down.
    std::vector<uint32_t> copy(sheet, sheet + size_t(side) * side);
    // Stops one row short, as the column loop does, because each step also reads and writes the
    // next row and column.
    for (int32_t y = 0; y + 1 < side; y++) {
        const uint32_t* r0 = &copy[size_t(y) * side];
        const uint32_t* r1 = r0 + side;
        for (int32_t x = 0; x + 1 < side; x++) {
            uint32_t sum = (r0[x] & 255) + (r0[x + 1] & 255) + (r1[x] & 255) + (r1[x + 1] & 255);
            // Four pixels of 64 sum to 256 and turn the whole block opaque white; four of 60 sum
            // to 240 and leave it as it was.
            if (sum >= 255) {
                uint32_t* d = &sheet[size_t(y) * side + x];
                d[0] = d[1] = d[side] = d[side + 1] = 0xFFFFFFFFu;
            }
        }
    }
}

void ghw_HalveGreyAlpha(const uint32_t* src, int32_t side, uint32_t* dst)
{
    int32_t half = side / 2;
    for (int32_t y = 0; y < half; y++) {
        const uint32_t* r0 = src + size_t(y) * 2 * side;
        const uint32_t* r1 = r0 + side;
        for (int32_t x = 0; x < half; x++) {
            uint32_t p[4] = {r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]};
            uint32_t grey = 0, alpha = 0;
            for (uint32_t v : p) {
                grey += v & 255;
                alpha += v >> 24;
            }
            grey /= 4;
            alpha = (alpha & ~3u) / 4;
            // Multiplying by 0x010101 copies the grey into the three colour bytes: 0x7F becomes
            // 0x7F7F7F.
            dst[size_t(y) * half + x] = alpha << 24 | grey * 0x010101u;
        }
    }
}

void ghw_FinishFontSheet(uint32_t* sheet, uint32_t style, std::vector<uint32_t>* page)
{
    const int32_t side = GFONT_SHEET_SIDE;
    const size_t count = size_t(side) * side;
    if (style & GFONT_THICKEN) {
        // Thickening comes before the shadow step, so the shadow is grown from the thickened
        // shapes.
        ghw_ThickenGlyphs(sheet, side);
        ghw_ThickenGlyphs(sheet, side);
    }
    if (style & GFONT_SHADOW) {
        // The grown copy supplies the alpha and the sheet keeps the colour. The ring between the
        // two shapes is therefore black, and it gets half the alpha: 255 becomes 127.
        std::vector<uint32_t> b(sheet, sheet + count);
        for (int i = 0; i < 4; i++)
            ghw_ThickenGlyphs(b.data(), side);
        for (size_t i = 0; i < count; i++) {
            uint32_t colour = sheet[i] & 0xFFFFFF, alpha = b[i] >> 24;
            sheet[i] = colour | (colour ? alpha : alpha >> 1) << 24;
        }
    } else {
        // Without a shadow the colour is white everywhere and the coverage moves into the alpha: a
        // low byte of 0x80 gives 0x80FFFFFF.
        for (size_t i = 0; i < count; i++)
            sheet[i] = 0xFFFFFFu | (sheet[i] & 255) << 24;
    }
    std::vector<uint32_t> mid(count / 4);
    ghw_HalveGreyAlpha(sheet, side, mid.data());
    // Two halvings leave a quarter of the side and a sixteenth of the pixels, which has to match
    // the page size that makePage reads.
    page->assign(count / 16, 0);
    ghw_HalveGreyAlpha(mid.data(), side / 2, page->data());
    for (uint32_t& p : *page) {
        // Averaging mixed black, transparent pixels into the grey; dividing by the alpha takes
        // that darkening out again. Grey 32 at alpha 64 becomes 127, and a quotient above 255 is
        // capped. Alpha 0 is left out because it would divide by zero.
        uint32_t a = p >> 24, grey = p & 255;
        if (a > 0)
            grey = std::min(255u, grey * 255 / a);
        p = a << 24 | grey * 0x010101u;
    }
}

int32_t ghw_RasteriseFont(PlatFontFace* face, int32_t height, uint32_t style, GFontRaster* out)
{
    if (!face || !out)
        return GFONT_ERR_CREATE;
    *out = GFontRaster{};
    // The shadow widens a glyph by 12 sheet pixels, which is 3 page pixels, and -3 takes that back
    // from the advance. An italic font of height 64 gets -2.
    out->spacing = (style & GFONT_SHADOW) ? -3 : (style & GFONT_ITALIC) ? -(height / 32) : 0;
    const int32_t side = GFONT_SHEET_SIDE;
    const int32_t cy = platfont_LineHeight(face);
    if (cy < 1)
        return GFONT_ERR_CREATE;
    std::vector<uint32_t> sheet(size_t(side) * side, 0);
    int32_t x = 0, y = 0, page = 0;
    // True while the sheet holds glyphs that have not been turned into a page; it keeps the last
    // sheet from being added twice when the page limit ends the loop.
    bool open = true;
    for (int32_t code = 32; code <= 254; code++) {
        if (code >= 127 && code <= 129)
            continue;
        uint32_t cp = ghw_FontCodePoint(uint8_t(code));
        int32_t cx = platfont_Advance(face, cp);
        // Sizes are multiples of four, as are the additions below, so glyph edges fall on whole
        // pixels after the reduction to a quarter. An advance of 10 gives w = 17 & ~3 = 16.
        int32_t w = (cx + 7) & ~3, h = (cy - 1) & ~3;
        int32_t cellW = w + 12, cellH = h + 8, margin = 4;
        if (style & GFONT_ITALIC) {
            cellW += (height / 4) & ~3;
            w += (height / 8) & ~3;
        }
        if (style & GFONT_THICKEN) {
            w += 4;
            h += 4;
            cellW += 8;
            cellH += 8;
        }
        if (style & GFONT_SHADOW) {
            w += 12;
            h += 8;
            cellW += 16;
            cellH += 8;
            margin = 12;
        }
        // A cell larger than the sheet would start a page for every character.
        if (cellW > side || cellH > side)
            return GFONT_ERR_CREATE;
        // The cell height is the same for every character of a run, so stepping down by the
        // current one clears the whole row.
        if (x + cellW > side) {
            x = 0;
            y += cellH;
        }
        if (y + cellH > side) {
            out->pages.emplace_back();
            // Rewrites the sheet in place while making the page, so the sheet must be cleared
            // before more glyphs are drawn on it.
            ghw_FinishFontSheet(sheet.data(), style, &out->pages.back());
            open = false;
            if (int32_t(out->pages.size()) >= GFONT_MAX_PAGES)
                break; // the rest keep empty glyphs
            std::fill(sheet.begin(), sheet.end(), 0u);
            x = y = 0;
            page++;
            open = true;
        }
        // Drawn margin pixels to the right of the glyph's rectangle start, which leaves room on
        // the left for thickening and shadow.
        platfont_DrawChar(face, cp, sheet.data(), side, side, x + margin, y);
        FontGlyph& g = out->glyphs[code - 32];
        g.page = page;
        // Fractions of the sheet hold for the reduced page as well: a w of 40 sheet pixels
        // measures 10 on the page.
        g.uLeft = float(x) / float(side);
        g.vTop = float(y) / float(side);
        g.uRight = float(x + w) / float(side);
        g.vBottom = float(y + h) / float(side);
        x += cellW;
    }
    if (open) {
        out->pages.emplace_back();
        ghw_FinishFontSheet(sheet.data(), style, &out->pages.back());
    }
    return 0;
}

int32_t GFont::CreateFromSystemFont(const char* face, int32_t pointSize, uint32_t flags)
{
    ReleasePages();
    std::strncpy(faceName, face ? face : "", sizeof faceName - 1);
    // strncpy adds no terminator when the name fills the buffer, so the last byte is set by hand.
    faceName[sizeof faceName - 1] = 0;
    // The clamp keeps the doubling within 32 bits; sizes of zero or less are refused below. Size
    // 12 gives height 24 and an em of 32 sheet pixels, which is 8 on the page.
    height = 2 * std::clamp(pointSize, -0x100000, 0x100000);
    // Has to be set before makePage runs, which reads GFONT_KEEP_PAGES from it.
    style = flags;
    // Repeats the rule in ghw_RasteriseFont, whose spacing result isn't read here, so the two have
    // to change together.
    spacing = (flags & GFONT_SHADOW) ? -3 : (flags & GFONT_ITALIC) ? -(height / 32) : 0;
    scale = 1.0f;
    int32_t em = ghw_FontEmPixels(height);
    if (pointSize <= 0 || em < 1 || em > GFONT_SHEET_SIDE)
        return GFONT_ERR_CREATE;
    std::string path;
    int32_t index = 0;
    uint32_t synth = 0;
    uint32_t want = ((flags & GFONT_BOLD) ? PLATFONT_BOLD : 0u) | ((flags & GFONT_ITALIC) ? PLATFONT_ITALIC : 0u);
    if (!platfont_Match(faceName, want, &path, &index, &synth))
        return GFONT_ERR_CREATE;
    PlatFontFace* ff = platfont_Open(path.c_str(), index, em, synth);
    if (!ff)
        return GFONT_ERR_CREATE;
    GFontRaster raster;
    int32_t r = ghw_RasteriseFont(ff, height, flags, &raster);
    // Closed before the result is looked at, so the face is released on failure as well.
    platfont_Close(ff);
    if (r != 0) {
        ghw_Logf("GFont::CreateFromSystemFont(): %s at %d points does not fit a page\n", faceName, int(pointSize));
        return GFONT_ERR_CREATE;
    }
    std::memcpy(glyphs, raster.glyphs, sizeof glyphs);
    for (size_t p = 0; p < raster.pages.size(); p++)
        makePage(this, int32_t(p), raster.pages[p].data());
    pageCount = int32_t(raster.pages.size());
    return 0;
}

// ---------------------------------------------------------------- measuring and drawing

int32_t GFont::GetGlyphSize(uint8_t ch, GFontSize* size)
{
    if (!size)
        return GHW_ERR_FAIL;
    // The space is the first glyph, and its height serves as the line height for every character.
    const FontGlyph& space = glyphs[0];
    // Sizes saturate: a file's spacing and scale may be anything a float holds.
    int32_t h = math_TruncToInt32((space.vBottom - space.vTop) * scale * 256.0f);
    if (ch == 9) {
        if (tabWidth > 0) {
            *size = GFontSize{math_TruncToInt32(float(tabWidth) * scale), h};
            return 0;
        }
        ch = ' ';
    }
    if (ch < 32) {
        *size = GFontSize{0, 0};
        return GHW_ERR_FAIL;
    }
    // Adding 0.5 before floor rounds to the nearest pixel: width 20, spacing 0 and scale 1.5 give
    // 28.5, which becomes 29.
    float w = std::floor((glyphWidth(Glyph(ch)) + float(spacing) - 1.0f) * scale + 0.5f);
    *size = GFontSize{math_TruncToInt32(w), h};
    return 0;
}

int32_t GFont::MeasureString(const char* text, GFontSize* size)
{
    if (!text || !size)
        return GHW_ERR_FAIL;
    const FontGlyph& space = glyphs[0];
    // The total starts at one line, so an empty string is one line tall and "a\n" is two.
    float line = (space.vBottom - space.vTop) * 256.0f, total = line, widest = 0;
    const char* p = text;
    for (;;) {
        const char* end = std::strchr(p, '\n');
        if (!end)
            end = p + std::strlen(p);
        widest = std::max(widest, lineWidth(this, p, end));
        // Tested before p moves on, because end + 1 would lie beyond the terminator on the last
        // line.
        if (!*end)
            break;
        total += line;
        p = end + 1;
    }
    *size = GFontSize{math_TruncToInt32(widest * scale), math_TruncToInt32(total * scale)};
    return 0;
}

int32_t GFont::DrawString(float x, float y, uint32_t colour, const char* text, float xScale, float yScale,
                          uint32_t flags, float z)
{
    if (!ghw_GetDevice())
        return GHW_ERR_FAIL;
    if (!text)
        return GHW_ERR_FAIL;
    const float xs = xScale * scale, ys = yScale * scale;
    const uint32_t extra = 0x100000u | ((flags & GFONT_DEPTH_TEST) ? 0u : 0x200000u);
    const FontGlyph& space = glyphs[0];
    const float lineStep = (space.vBottom - space.vTop) * 256.0f * ys;
    const float advanceExtra = (float(spacing) - 1.0f) * xs;
    GhwScreenVertex v[kBatchVertices];
    // The whole text is walked once per page, so that each draw needs a single material; each pass
    // emits the glyphs that lie on its page.
    for (int32_t page = 0; page < pageCount; page++) {
        GMaterial* mat = pageMaterial[page];
        if (!mat)
            continue;
        int32_t n = 0;
        auto flush = [&]() {
            if (n == 0)
                return;
            Ghw.SelectMaterial(mat, extra);
            Ghw.DrawPrimitive(GPU_PT_TRIANGLELIST, v, n);
            n = 0;
        };
        float lineY = y;
        for (const char* p = text;;) {
            const char* end = std::strchr(p, '\n');
            if (!end)
                end = p + std::strlen(p);
            float start = x;
            if (flags & (GFONT_CENTRE | GFONT_RIGHT)) {
                // Truncates to whole pixels before applying xScale, as MeasureString does for its
                // width: 41 at scale 0.5 gives 20, and xScale 2 makes it 40, so text centred on x
                // = 100 starts at 80.
                float w = float(math_TruncToInt32(lineWidth(this, p, end) * scale)) * xScale;
                start = (flags & GFONT_CENTRE) ? x - w / 2.0f : x - w;
            }
            float pen = start;
            for (const char* q = p; q < end; q++) {
                uint8_t c = uint8_t(*q);
                if (c == 9) {
                    if (tabWidth > 0) {
                        // Tab stops count from the line's own start, not from the screen edge:
                        // with tabWidth 32, start 100 and pen 140, k is 2 and the pen moves to
                        // 164.
                        float k = std::floor((pen - start) / float(tabWidth)) + 1.0f;
                        pen = start + k * float(tabWidth);
                        continue;
                    }
                    c = ' ';
                }
                if (skipped(c))
                    continue;
                const FontGlyph& g = Glyph(c);
                float gw = glyphWidth(g) * xs;
                if (g.page == page) {
                    // The half-pixel shift lines texels up with pixels under the Direct3D
                    // convention that puts pixel centres at whole coordinates.
                    float l = pen - 0.5f, r = l + gw, t = lineY - 0.5f, b = t + (g.vBottom - g.vTop) * 256.0f * ys;
                    GhwScreenVertex* o = &v[n];
                    o[0] = {l, b, z, 1.0f, colour, 0, g.uLeft, g.vBottom, g.uLeft, g.vBottom};
                    o[1] = {l, t, z, 1.0f, colour, 0, g.uLeft, g.vTop, g.uLeft, g.vTop};
                    o[2] = {r, b, z, 1.0f, colour, 0, g.uRight, g.vBottom, g.uRight, g.vBottom};
                    o[3] = {r, t, z, 1.0f, colour, 0, g.uRight, g.vTop, g.uRight, g.vTop};
                    // The second triangle is top right, bottom right, top left, which turns the
                    // same way as the first, so both face the same side.
                    o[4] = o[2];
                    o[5] = o[1];
                    n += 6;
                    if (n == kBatchVertices)
                        flush();
                }
                // Outside the page test, so the pen also moves past glyphs of other pages and
                // every pass places its glyphs alike. Rounding keeps each glyph on a whole-pixel
                // step from the last.
                pen = std::floor(pen + gw + advanceExtra + 0.5f);
            }
            lineY += lineStep;
            if (!*end)
                break;
            p = end + 1;
        }
        // Sends the last partial batch while this page's material is still the current one; the
        // next pass starts with an empty count.
        flush();
    }
    return 0;
}
