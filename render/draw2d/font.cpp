// Font records: loading, the game's colour rule, measuring, wrapping.
#include "render/draw2d/font.h"

#include "foundation/files/file.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "glib2/resources/gfont.h"
#include "render/draw2d/draw2d.h"

#include <algorithm>
#include <cstring>

namespace {

// A record emptied by font_Free or by a failed load is treated the same as a null pointer, so the
// functions below need this one test before they touch the font.
bool usable(const FontRecord* r) { return r && r->font; }

// The left, centred and right calls all end here with the caller's raw colour. The colour rule is
// applied once, in the DrawString call; applying it earlier too would halve red, green and blue
// twice.
void draw(const FontRecord* r, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags, uint32_t align)
{
    if (!usable(r) || !text)
        return;
    // Flag bits other than the depth test are dropped, such as the 1 that font_DrawWrapped passes.
    uint32_t f = align | ((flags & FONT_DEPTH_TEST) ? GFONT_DEPTH_TEST : 0u);
    r->font->DrawString(float(x), float(y), font_GameColour(colour), text, r->xScale, r->yScale, f, 0.5f);
}

int32_t glyphWidth(GFont* f, uint8_t c)
{
    GFontSize s{0, 0};
    f->GetGlyphSize(c, &s);
    return s.width;
}

// Where the line starting at p ends and where the next one starts.
struct WrappedLine {
    char* end;
    char* next;
};

// Adds up unscaled glyph widths until they pass limit; a sum equal to limit still fits. With
// advances of 10 for A and 9 for a space, "AAA AAA" at limit 50 reaches 49 at the fifth character
// and 59 at the sixth, so the line ends at the space and the next one starts after it.
WrappedLine nextLine(GFont* f, char* p, int32_t limit)
{
    int64_t sum = 0;
    char* space = nullptr;
    char* q = p;
    for (; *q && *q != '\r'; q++) {
        uint8_t c = uint8_t(*q);
        // Noted before the width is tested, so a space that itself overflows can still end the
        // line in front of it.
        if (c == ' ')
            space = q;
        sum += c < 32 ? 0 : glyphWidth(f, c);
        if (sum > limit) {
            if (space)
                return WrappedLine{space, space + 1};
            // At least one character a line, or a glyph wider than the box never moves on.
            char* end = q == p ? q + 1 : q;
            // Equal pointers tell font_DrawWrapped that no separator was used up here.
            return WrappedLine{end, end};
        }
    }
    // A carriage return is stepped over, but the terminating zero is not, so next never leaves the
    // text.
    return WrappedLine{q, *q ? q + 1 : q};
}

} // namespace

// The shift moves the lowest bit of each channel into the top bit of the channel below, and the
// mask clears it there: 0x01010101 becomes 0x00808080, then 0, then 0xFF000000.
uint32_t font_GameColour(uint32_t colour) { return ((colour >> 1) & 0x7F7F7Fu) | 0xFF000000u; }

// The record is overwritten without releasing a font it may hold, so a loaded record has to go
// through font_Free first.
int32_t font_Load(const char* name, FontRecord* record, uint32_t scale)
{
    if (!record)
        return -1;
    *record = FontRecord{nullptr, 0.0f, 0.0f};
    if (!name || file_FileSizeEx(name) < 0)
        return -1;
    void* data = file_LoadFileEx(name);
    if (!data)
        return -1;
    uint32_t size = file_GetLastSize();
    GFont* font = ghw_CreateFont();
    int32_t r = font ? font->InitFromMemory(data, size) : -1;
    // The buffer is freed whether or not the font accepted it, so nothing after this line may read
    // data.
    mem_FreeMem(data);
    if (r != 0) {
        if (font) {
            font->ReleasePages();
            ghw_DestroyFont(font);
        }
        return -1;
    }
    // 0x18000 / 65536 gives 1.5 for both scales.
    float s = float(scale) / 65536.0f;
    *record = FontRecord{font, s, s};
    return 0;
}

int32_t font_Free(FontRecord* record)
{
    if (!record)
        return 0;
    // Clearing the record below makes a second call harmless, but copies of the record would keep
    // the destroyed pointer.
    if (record->font) {
        record->font->ReleasePages();
        ghw_DestroyFont(record->font);
    }
    *record = FontRecord{nullptr, 0.0f, 0.0f};
    return 0;
}

void font_DrawLeft(const FontRecord* r, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags)
{
    draw(r, x, y, text, colour, flags, 0);
}

void font_DrawCentered(const FontRecord* r, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags)
{
    draw(r, x, y, text, colour, flags, GFONT_CENTRE);
}

void font_DrawRight(const FontRecord* r, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags)
{
    draw(r, x, y, text, colour, flags, GFONT_RIGHT);
}

void font_DrawLeftV(const FontRecord* r, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags)
{
    // x and y are this call's own copies. The position alone is scaled to the screen; the glyphs
    // keep the record's size.
    draw2d_ScaleXY(&draw2d_Screen, &x, &y);
    font_DrawLeft(r, x, y, text, colour, flags);
}

void font_DrawCenteredV(const FontRecord* r, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags)
{
    draw2d_ScaleXY(&draw2d_Screen, &x, &y);
    font_DrawCentered(r, x, y, text, colour, flags);
}

void font_DrawRightV(const FontRecord* r, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags)
{
    draw2d_ScaleXY(&draw2d_Screen, &x, &y);
    font_DrawRight(r, x, y, text, colour, flags);
}

int32_t font_TextWidth(const char* text, const FontRecord* r)
{
    GFontSize s{0, 0};
    if (!usable(r) || r->font->MeasureString(text, &s) != 0)
        return 0;
    return math_TruncToInt32(float(s.width) * r->xScale);
}

int32_t font_CharHeight(char ch, const FontRecord* r)
{
    GFontSize s{0, 0};
    if (!usable(r))
        return 0;
    r->font->GetGlyphSize(uint8_t(ch), &s);
    return math_TruncToInt32(float(s.height) * r->yScale);
}

void font_TextSize(const char* text, const FontRecord* r, int32_t* width, int32_t* height)
{
    GFontSize s{0, 0};
    if (usable(r))
        r->font->MeasureString(text, &s);
    if (width)
        *width = usable(r) ? math_TruncToInt32(float(s.width) * r->xScale) : 0;
    if (height)
        *height = usable(r) ? math_TruncToInt32(float(s.height) * r->yScale) : 0;
}

// With maxWidth 40, "AA AA AA AA" is cut twice. The pen runs 11, 22, 32, 43 and cuts at the first
// space; from the indent of 18 it runs 29, 40, 50 and cuts at the second. The rest measures 49,
// under 40 + 18, so the result is 3.
int32_t font_WrapLine(const FontRecord* r, char* text, int32_t maxWidth, int32_t startOffset)
{
    if (!usable(r) || !text)
        return 0;
    GFont* f = r->font;
    const int32_t indent = 2 * glyphWidth(f, ' ');
    int32_t lines = 0;
    int64_t start = startOffset;
    for (char* p = text;;) {
        lines++;
        GFontSize s{0, 0};
        f->MeasureString(p, &s);
        if (s.width < int64_t(maxWidth) + start)
            return lines;
        int64_t pen = start;
        char* space = nullptr;
        char* cut = nullptr;
        for (char* q = p; *q; q++) {
            if (*q == ' ')
                space = q;
            pen += glyphWidth(f, uint8_t(*q)) + 1;
            if (pen > maxWidth) {
                cut = space;
                break;
            }
        }
        // Without a space before the overflow the rest stays uncut and counts as one line.
        if (!cut)
            return lines;
        *cut = 0;
        p = cut + 1;
        start = indent;
    }
}

int32_t font_DrawWrapped(char* text, const FontRecord* r, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         int32_t alignment, uint32_t colour, int32_t firstLine)
{
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones, before the division below.
    if (!usable(r) || !text || !(r->xScale > 0.0f))
        return 0;
    GFont* f = r->font;
    // Turns the box width into font units, since nextLine adds unscaled widths: 60 pixels at scale
    // 2 give 30.
    const int32_t limit = math_TruncToInt32(double(int64_t(right) - left) / r->xScale);
    GFontSize glyphI{0, 0};
    f->GetGlyphSize('I', &glyphI);
    // Lines are drawn at the record's scale, so they step by it too (unscaled
    // steps would overlap scaled lines); at least a pixel.
    const int32_t lineHeight = std::max(1, math_TruncToInt32(float(glyphI.height) * r->yScale));
    int64_t y = top;
    int32_t line = 0;
    for (char* p = text;;) {
        WrappedLine w = nextLine(f, p, limit);
        bool ended = *w.end == 0;
        // Skipped lines are still wrapped, so a later page breaks the text at the same places as
        // the page before it.
        if (line >= firstLine) {
            // A zero is put at the line's end for the draw call and taken back afterwards, so text
            // must be writable memory.
            char keep = *w.end;
            *w.end = 0;
            if (alignment == 4)
                font_DrawCentered(r, int32_t(left + (int64_t(right) - left) / 2), int32_t(y), p, colour, 1);
            else if (alignment == 5)
                font_DrawRight(r, right, int32_t(y), p, colour, 1);
            else
                font_DrawLeft(r, left, int32_t(y), p, colour, 1);
            *w.end = keep;
            y += lineHeight;
        }
        line++;
        // Tested before the page limit, so a text whose last line just fills the box returns 0 and
        // not another page.
        if (ended)
            return 0;
        // Only a line drawn here ends the page: lines skipped to reach firstLine do
        // not move y, so a box lower than a line would return firstLine again.
        if (line > firstLine && y + lineHeight > bottom)
            return line;
        p = w.next;
        // After a break inside a word the two pointers are equal and no character is skipped.
        if (w.next != w.end && *p == '\n')
            p++;
    }
}
