// Colours, fonts, strings, text fields with keyboard entry, lists and the menu sound set.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/text.h"
#include "glib2/resources/gfont.h"
#include "ui/menulib/mnu_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// A line of a wrapped text: [begin, end), and where the next one starts.
struct WrapLine {
    const char* begin;
    const char* end;
    // Equals end at the terminating zero, where a loop testing *next stops. Otherwise it is one
    // past end, stepping over the line feed, the space or the overflowing character, so a scan
    // from a non-empty position moves forward with each call.
    const char* next;
};

// Breaks the line that starts at p: at a line feed, at the end, or where the
// width passes `width` (at the last space when there is one; a word wider than
// the field ends the line before the character that overflows, which is left out).
WrapLine breakLine(const char* p, const MnuFont* font, int32_t width, float scale)
{
    // Summed in 64 bits because a field without a width limit may scan a very long line before
    // anything ends it.
    int64_t lineWidth = 0;
    const char* lastSpace = nullptr;
    for (const char* q = p;; ++q) {
        if (*q == 0)
            return WrapLine{p, q, q};
        if (*q == '\n')
            return WrapLine{p, q, q + 1};
        // The width is added before the space is noted, so a space that itself overflows still
        // becomes the break. With glyphs 10 wide and a field of 30, "abc de" reaches 40 at the
        // space: the line is "abc" and the next one starts at "de". Without a space, "abcd" ends
        // as "abc" and the scan goes on after the "d".
        lineWidth += mnu_GlyphWidth(font, uint8_t(*q), scale);
        if (*q == ' ')
            lastSpace = q;
        if (lineWidth > width) {
            if (lastSpace)
                return WrapLine{p, lastSpace, lastSpace + 1};
            return WrapLine{p, q, q + 1};
        }
    }
}

// A copy of [begin, end) that a draw call can take.
struct LineText {
    // A wrapped line has no zero at its end inside the source text, so it is copied to get one. A
    // line longer than 1023 bytes is cut when drawn, while the scan still goes on from
    // WrapLine::next.
    char text[1024];
    LineText(const char* begin, const char* end)
    {
        size_t n = std::min<size_t>(size_t(end - begin), sizeof text - 1);
        std::memcpy(text, begin, n);
        text[n] = 0;
    }
};

// The height of a space stands for each line of a wrapped text, so lines are evenly spaced
// whatever glyphs they hold. Without a usable font it is 0.
int32_t lineHeight(const MnuFont* font, float scale)
{
    int32_t w = 0, h = 0;
    mnu_MeasureText(" ", font, &w, &h, scale);
    return h;
}

// Leaves out 0..31 and 127..159, the control codes of Latin-1. Backspace, Enter and Escape
// therefore fail this test and reach the key code checks in mnu_TextEntryKeys.
bool typable(uint8_t c) { return (c >= 32 && c < 127) || c >= 160; }

} // namespace

// ---------------------------------------------------------------- colours and fonts

int32_t mnu_MakeColor(MnuBlock* b)
{
    auto* c = static_cast<MnuColor*>(mnu_Alloc(sizeof(MnuColor)));
    if (!c)
        return 0;
    mnu_CopyField(c->name, b->name);
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "RED"))
            c->red = mnu_ReadInt(p.value);
        else if (mnu_Equal(p.key, "GREEN"))
            c->green = mnu_ReadInt(p.value);
        else if (mnu_Equal(p.key, "BLUE"))
            c->blue = mnu_ReadInt(p.value);
    }
    // Until the list has accepted c it still belongs to this function, so a failed add frees it
    // here. The null destroyer fits a colour, which holds nothing that needs releasing.
    if (!mnu_ListAdd(&g_mnu.colors, b->name, c, MNU_KIND_COLOR, nullptr)) {
        mnu_Free(c);
        return 0;
    }
    return 1;
}

MnuColor* mnu_FindColor(const char* name)
{
    return static_cast<MnuColor*>(mnu_FindTraced(&g_mnu.colors, name, "[RGB]"));
}

uint32_t mnu_ColorValue(const MnuColor* c)
{
    if (!c)
        return 0;
    // Packs the channels as 0xRRGGBB: 128, 128, 128 gives 0x808080. Channels are expected in
    // 0..255; a larger one carries into its neighbour, so green 256 alone gives 0x010000, which is
    // red 1.
    return (uint32_t(c->red) * 256u + uint32_t(c->green)) * 256u + uint32_t(c->blue);
}

int32_t mnu_MakeFont(MnuBlock* b)
{
    // The order must match the MNU_NORM_FG, MNU_LIT_FG and MNU_DIS_FG indexes, because the
    // position of a key here is also its index in colorName and color, which mnu_StateColor reads.
    static const char* const kKeys[MNU_FONT_COLORS] = {"NORM_FG", "NORM_BG", "LIT_FG", "LIT_BG", "DIS_FG", "DIS_BG"};
    auto* f = static_cast<MnuFont*>(mnu_Alloc(sizeof(MnuFont)));
    if (!f)
        return 0;
    mnu_CopyField(f->name, b->name);
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "FILE"))
            mnu_CopyField(f->file, p.value);
        for (int32_t k = 0; k < MNU_FONT_COLORS; ++k)
            if (mnu_Equal(p.key, kKeys[k]))
                mnu_CopyField(f->colorName[k], p.value);
    }
    // Colour names are looked up now and not at first use, so a colour has to be in g_mnu.colors
    // before its font is made. A lookup that gives null leaves 0, black. The mask drops what an
    // oversized red would put above 24 bits.
    for (int32_t k = 0; k < MNU_FONT_COLORS; ++k)
        f->color[k] = mnu_ColorValue(mnu_FindColor(f->colorName[k])) & 0xFFFFFF;
    // A font without FILE, or whose file does not load, is still registered, so fields that name
    // it find an entry.
    f->font = ghw_CreateFont();
    if (f->font && f->file[0]) {
        if (void* data = file_LoadFileEx(f->file)) {
            ghw_LoadFont(f->font, data, file_GetLastSize());
            mem_FreeMem(data);
        }
    }
    // When the add fails the list will not run the destroyer, so both steps are done by hand:
    // mnu_DestroyFont releases what f holds, then mnu_Free releases f itself.
    if (!mnu_ListAdd(&g_mnu.fonts, b->name, f, MNU_KIND_FONT, mnu_DestroyFont)) {
        mnu_DestroyFont(f);
        mnu_Free(f);
        return 0;
    }
    return 1;
}

// Releases the pages before the font they belong to. The MnuFont itself is left for the caller to
// free. Clearing the pointer makes a second call do nothing and makes measuring and drawing treat
// the font as absent.
void mnu_DestroyFont(void* element)
{
    auto* f = static_cast<MnuFont*>(element);
    if (f->font) {
        ghw_ReleaseFontPages(f->font);
        ghw_DestroyFont(f->font);
        f->font = nullptr;
    }
}

MnuFont* mnu_FindFont(const char* name) { return static_cast<MnuFont*>(mnu_FindTraced(&g_mnu.fonts, name, "[FONT]")); }

// Lit and pressed share one colour, and a state not named here falls back to normal. A null font
// gives black.
uint32_t mnu_StateColor(const MnuFont* font, int32_t state)
{
    if (!font)
        return 0;
    switch (state) {
    case MNU_STATE_LIT:
    case MNU_STATE_PRESSED:
        return font->color[MNU_LIT_FG];
    case MNU_STATE_DISABLED:
        return font->color[MNU_DIS_FG];
    default:
        return font->color[MNU_NORM_FG];
    }
}

int32_t mnu_GlyphWidth(const MnuFont* font, uint8_t ch, float scale)
{
    if (!font || !font->font)
        return 0;
    GFontSize s{};
    if (ghw_GetGlyphSize(font->font, ch, &s) != 0)
        return 0;
    // Each glyph is scaled and cut to a whole number by itself, so a sum of glyph widths can be
    // below the width of the whole text: two glyphs 9 wide at scale 0.5 give 4 + 4 = 8, where a
    // text 18 wide gives 9.
    return int32_t(float(s.width) * scale);
}

// ---------------------------------------------------------------- drawing text

void mnu_MeasureText(const char* text, const MnuFont* font, int32_t* width, int32_t* height, float scale)
{
    // Starts at zero, so a missing font or a null text reports 0 by 0 and callers need no check of
    // their own. Either output pointer may be null.
    GFontSize s{};
    if (font && font->font && text)
        ghw_MeasureText(font->font, text, &s);
    if (width)
        *width = int32_t(float(s.width) * scale);
    if (height)
        *height = int32_t(float(s.height) * scale);
}

void mnu_DrawString(const char* text, const MnuFont* font, int32_t x, int32_t y, uint32_t color, float scale)
{
    if (!font || !font->font || !text || !text[0])
        return;
    // x and y are menu coordinates and become pixels here. The text scale is multiplied by the
    // screen factor of each axis, so glyphs stretch together with the layout around them.
    ghw_DrawText(font->font, float(mnu_PixelX(x)), float(mnu_PixelY(y)), mnu_DeviceColor(color & 0xFFFFFF), text,
                 g_mnu.toScreenX * scale, g_mnu.toScreenY * scale, 0);
}

// *x comes in as the anchor and goes out as the left edge of the text, which mnu_DrawTextField
// needs to place its cursor. A text 18 wide centred on 200 starts at 191, and aligned right it
// starts at 182. Other alignments leave *x alone. The unnamed parameter, where callers pass the
// intensity, has no effect.
void mnu_DrawAlignedText(const char* text, const MnuFont* font, int32_t* x, int32_t y, int32_t state, int32_t alignment,
                         int32_t, float scale)
{
    if (!text || !x)
        return;
    if (alignment == MNU_ALIGN_CENTER || alignment == MNU_ALIGN_RIGHT) {
        int32_t w = 0;
        mnu_MeasureText(text, font, &w, nullptr, scale);
        *x -= alignment == MNU_ALIGN_CENTER ? w / 2 : w;
    }
    mnu_DrawString(text, font, *x, y, mnu_StateColor(font, state), scale);
}

void mnu_DrawWrappedText(const char* text, const MnuFont* font, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t state, int32_t alignment, int32_t, float scale, int32_t firstLine)
{
    if (!text || !font)
        return;
    // Zero means no limit; 65536 stands in for it so that the comparisons below need no special
    // case.
    if (width == 0)
        width = 65536;
    if (height == 0)
        height = 65536;
    const int32_t step = lineHeight(font, scale);
    const uint32_t color = mnu_StateColor(font, state);
    int32_t top = y;
    const char* p = text;
    for (int32_t line = 0; *p; ++line) {
        WrapLine l = breakLine(p, font, width, scale);
        // Advanced before the test on firstLine, so skipped lines are still broken the same way
        // and the numbering matches mnu_CountWrappedLines. They do not move y, so the first line
        // shown sits at the top of the field.
        p = l.next;
        if (line < firstLine)
            continue;
        // A line is drawn when it fits whole. With a step of 16 and a height of 40, lines at
        // offsets 0 and 16 are drawn, and the third would end at 48, so drawing stops.
        if (int64_t(y) + step > int64_t(top) + height)
            break;
        LineText t(l.begin, l.end);
        int32_t lx = x;
        // For these two alignments x is the centre or the right edge, and each line is measured
        // and shifted by itself. The other alignments start each line at x.
        if (alignment == MNU_ALIGN_MULTI_CENTER || alignment == MNU_ALIGN_MULTI_RIGHT) {
            int32_t w = 0;
            mnu_MeasureText(t.text, font, &w, nullptr, scale);
            lx -= alignment == MNU_ALIGN_MULTI_CENTER ? w / 2 : w;
        }
        mnu_DrawString(t.text, font, lx, y, color, scale);
        y += step;
    }
}

void mnu_CountWrappedLines(const char* text, const MnuFont* font, int32_t width, int32_t height, float scale,
                           int32_t* fitting, int32_t* total)
{
    int32_t fit = 0, lines = 0;
    if (text && font) {
        if (width == 0)
            width = 65536;
        if (height == 0)
            height = 65536;
        const int64_t step = lineHeight(font, scale);
        // Uses the same breaks, limits and step as mnu_DrawWrappedText, so the counts agree with
        // what is drawn. Five lines of step 16 in a height of 40 give fitting 2 and total 5;
        // firstLine 3 then shows the last two.
        for (const char* p = text; *p; p = breakLine(p, font, width, scale).next) {
            ++lines;
            if (lines * step <= height)
                fit = lines;
        }
    }
    if (fitting)
        *fitting = fit;
    if (total)
        *total = lines;
}

// ---------------------------------------------------------------- strings

int32_t mnu_MakeStrings(MnuBlock* b)
{
    const char* file = mnu_BlockValue(b, "FILE");
    if (!file || !file[0]) {
        mnu_Tracef("ERROR - [STRING_RESOURCE] resource file not defined.");
        return 0;
    }
    char name[MNU_FILE_SIZE];
    mnu_CopyField(name, file);
    TextTable* table = text_LoadTable(name, TEXT_ID_MENUS);
    if (!table) {
        mnu_Tracef("ERROR - [STRING_RESOURCE] file (%s) could not be loaded.", name);
        return 0;
    }
    uint32_t n = text_GetCount(table);
    for (uint32_t i = 0; i < n; ++i) {
        const char* key = text_GetKeyName(table, i);
        const char* entry = text_GetEntry(table, i);
        auto* s = static_cast<MnuString*>(mnu_Alloc(sizeof(MnuString)));
        char* copy = s ? mnu_CopyText(entry) : nullptr;
        // Strings added before the failure stay in the list. They hold their own copies, so the
        // table can be freed. The failed one is not in the list, so its copy and its struct are
        // released here.
        if (!copy || !mnu_ListAdd(&g_mnu.strings, key, s, MNU_KIND_STRING, mnu_DestroyString)) {
            mnu_Free(copy);
            mnu_Free(s);
            mem_FreeMem(table);
            return 0;
        }
        mnu_CopyField(s->name, key);
        s->index = int32_t(i);
        s->text = copy;
        s->hot = -1;
        // hot is the index of the marked letter once the marker is gone, and -1 when there is
        // none. "Qu{hot}it" becomes "Quit" with hot 2. The two ranges overlap, hence memmove, and
        // the + 1 brings the terminating zero along. The first marker is the one removed.
        if (char* hot = std::strstr(copy, "{hot}")) {
            s->hot = int32_t(hot - copy);
            std::memmove(hot, hot + 5, std::strlen(hot + 5) + 1);
        }
    }
    // The strings are copies; the table is kept while they live all the same.
    if (g_mnu.tableCount < MNU_MAX_TABLES)
        g_mnu.tables[g_mnu.tableCount++] = table;
    else
        mem_FreeMem(table);
    return 1;
}

void mnu_DestroyString(void* element)
{
    auto* s = static_cast<MnuString*>(element);
    // Frees the text and leaves the struct to the caller. Unbound text fields point straight at
    // this text after mnu_ResolveText, so they must not be drawn once it is gone.
    mnu_Free(s->text);
    s->text = nullptr;
}

MnuString* mnu_FindString(const char* name)
{
    return static_cast<MnuString*>(mnu_FindTraced(&g_mnu.strings, name, "[STRING]"));
}

// ---------------------------------------------------------------- text fields

int32_t mnu_MakeText(MnuBlock* b)
{
    auto* t = static_cast<MnuText*>(mnu_Alloc(sizeof(MnuText)));
    if (!t)
        return 0;
    mnu_CopyField(t->name, b->name);
    // Set before the pairs are read, so a block may leave these keys out. A scale of 0 would
    // measure and draw the text at no size.
    t->scale = 1.0f;
    t->intensity = 0x10000;
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "WND"))
            mnu_CopyField(t->windowName, p.value);
        else if (mnu_Equal(p.key, "X"))
            t->x = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "Y"))
            t->y = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "WIDTH"))
            t->width = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "HEIGHT"))
            t->height = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "STRING"))
            mnu_CopyField(t->stringName, p.value);
        else if (mnu_Equal(p.key, "FONT"))
            mnu_CopyField(t->fontName, p.value);
        else if (mnu_Equal(p.key, "SCALE"))
            t->scale = mnu_ReadFloat(p.value);
        else if (mnu_Equal(p.key, "INTENSITY"))
            t->intensity = mnu_ReadFixed(p.value);
        else if (mnu_Equal(p.key, "ALIGNMENT")) {
            // Tested by "contains", in this order, each match overwriting the last.
            static const char* const kNames[] = {"LEFT",       "CENTER",       "RIGHT",      "MULTI",
                                                 "MULTI_LEFT", "MULTI_CENTER", "MULTI_RIGHT"};
            // The longer names come last so that they win. "MULTI_CENTER" matches CENTER (1), then
            // MULTI (3), then MULTI_CENTER (4), and ends as 4. MULTI and MULTI_LEFT share 3.
            // Unlike the key comparisons, strstr is sensitive to case.
            static const int32_t kValues[] = {0, 1, 2, 3, 3, 4, 5};
            t->alignment = 0;
            for (int32_t k = 0; k < 7; ++k)
                if (std::strstr(p.value, kNames[k]))
                    t->alignment = kValues[k];
        }
    }
    if (!mnu_ListAdd(&g_mnu.texts, b->name, t, MNU_KIND_TEXT, nullptr)) {
        mnu_Free(t);
        return 0;
    }
    // The window has to exist already for the field to become its child; if it is not found, the
    // field is just listed in g_mnu.texts. When this second add fails, t is not freed, because the
    // first list already holds it.
    if (auto* w = static_cast<MnuWindow*>(mnu_ListFind(&g_mnu.windows, t->windowName)))
        if (!mnu_ListAdd(&w->children, t->name, t, MNU_KIND_TEXT, nullptr))
            return 0;
    return 1;
}

MnuText* mnu_FindText(const char* name) { return static_cast<MnuText*>(mnu_FindTraced(&g_mnu.texts, name, "[TEXT]")); }

void mnu_ResolveText(MnuText* t)
{
    if (t->resolved)
        return;
    // Set before the lookups, so a name that is not found is not searched for again on each draw.
    // Resolving at first use lets a font or string be defined after the field that names it.
    t->resolved = 1;
    t->font = mnu_FindFont(t->fontName);
    t->string = mnu_FindString(t->stringName);
    // A field without a caller's buffer shows the text of its string directly, not a copy. A bound
    // field keeps its buffer, even a null one.
    if (!t->bound && t->string) {
        t->buffer = t->string->text;
        t->capacity = int32_t(std::strlen(t->string->text));
    }
}

void mnu_DrawTextField(MnuText* t, const MnuWindow* w)
{
    // Field positions are relative to the window.
    int32_t x = t->x + w->x, y = t->y + w->y;
    mnu_ResolveText(t);
    if (!t->buffer || !t->font)
        return;
    // Depends on the multi-line alignments having the highest values, 3 to 5. These fields return
    // here and show no entry cursor.
    if (t->alignment >= MNU_ALIGN_MULTI) {
        mnu_DrawWrappedText(t->buffer, t->font, x, y, t->width, t->height, t->state, t->alignment, t->intensity,
                            t->scale, t->firstLine);
        return;
    }
    mnu_DrawAlignedText(t->buffer, t->font, &x, y, t->state, t->alignment, t->intensity, t->scale);
    if (t->editing) {
        // Counts down once per draw and starts over at 32 after -32, so a full cycle shows the
        // cursor for 32 draws (32..1) and hides it for 33 (0..-32). One shared counter is enough
        // because one field is edited at a time.
        if (--g_mnu.blink < -32)
            g_mnu.blink = 32;
        if (g_mnu.blink >= 1) {
            int32_t width = 0;
            mnu_MeasureText(t->buffer, t->font, &width, nullptr, t->scale);
            // x is the left edge of the text by now, moved there by mnu_DrawAlignedText, so adding
            // the width puts the cursor right behind the last character.
            mnu_DrawString("_", t->font, x + width, y, mnu_StateColor(t->font, t->state), t->scale);
        }
    }
}

// The field works on the caller's buffer itself, which must live as long as the binding. capacity
// counts the terminating zero. A null buffer gives capacity 0: the field shows nothing and refuses
// entry.
MnuText* mnu_BindText(const char* name, char* buffer, int32_t capacity, void (*onEnter)(), void (*onEscape)())
{
    MnuText* t = mnu_FindText(name);
    if (!t)
        return nullptr;
    t->buffer = buffer;
    t->capacity = buffer ? capacity : 0;
    t->onEnter = onEnter;
    t->onEscape = onEscape;
    t->bound = 1;
    return t;
}

void mnu_SetTextString(const char* name, const char* text)
{
    auto* t = static_cast<MnuText*>(mnu_ListFind(&g_mnu.texts, name));
    if (!t) {
        mnu_Tracef("ERROR - [TEXT] Tried to set text for (%s) but was not found.", name ? name : "");
        return;
    }
    // Requires a bound buffer, since an unbound field points at the text of a shared string, which
    // must not be overwritten.
    if (!t->bound || !t->buffer || t->capacity < 1) {
        mnu_Tracef("ERROR - [TEXT] Tried to activate (%s) but was not registered.", name);
        return;
    }
    mnu_CopyField(t->buffer, text, t->capacity);
}

void mnu_SetTextState(const char* name, int32_t state)
{
    if (!name || !name[0])
        return;
    if (MnuText* t = mnu_FindText(name))
        t->state = state;
}

int32_t mnu_BeginTextEntry(const char* name)
{
    MnuText* t = mnu_FindText(name);
    if (!t)
        return 0;
    if (!t->bound || !t->buffer || t->capacity < 1) {
        mnu_Tracef("ERROR - [TEXT] Tried to activate (%s) but was not registered.", name);
        return 0;
    }
    // Has to come before the assignments below, because it clears g_mnu.entry and turns the hot
    // keys on again. It also disables this field if it was already being edited, which the new
    // state then undoes.
    mnu_EndTextEntry();
    g_mnu.entry = t;
    g_mnu.blink = 32;
    t->editing = 1;
    t->state = MNU_STATE_NORMAL;
    // Keeps typed letters from activating buttons while they go into the field.
    g_mnu.hotKeysDisabled = 1;
    return 1;
}

void mnu_EndTextEntry()
{
    const MnuList& l = g_mnu.texts;
    // Goes through all fields instead of trusting g_mnu.entry. Those that were being edited take
    // the disabled colour, and the others keep their state.
    for (int32_t i = 0; i < l.count; ++i) {
        auto* t = static_cast<MnuText*>(l.slots[i].element);
        if (t->editing) {
            t->editing = 0;
            t->state = MNU_STATE_DISABLED;
        }
    }
    g_mnu.entry = nullptr;
    g_mnu.hotKeysDisabled = 0;
}

int32_t mnu_IsTextEntryActive() { return g_mnu.entry ? 1 : 0; }
MnuText* mnu_GetTextEntry() { return g_mnu.entry; }

void mnu_TextEntryKeys()
{
    while (KeyEvent e = kbd_GetKeyEvent()) {
        // Read again for each event, because Enter, Escape or a callback may have ended the entry
        // while events were still queued.
        MnuText* t = g_mnu.entry;
        if (!t)
            return;
        mnu_ResolveText(t);
        const uint8_t ch = uint8_t(e >> 8);
        const uint32_t vk = e & 0xFF;
        const int32_t length = int32_t(std::strlen(t->buffer));
        // Bits 8..15 hold the character and the low byte the key code. The character is tested
        // first, so a typed full stop (character 46) is text, while key code 46 without a
        // character is Delete.
        if (typable(ch)) {
            // Leaves room for the terminating zero: a capacity of 8 takes 7 characters.
            if (length < t->capacity - 1) {
                t->buffer[length] = char(ch);
                t->buffer[length + 1] = 0;
                int32_t width = 0;
                mnu_MeasureText(t->buffer, t->font, &width, nullptr, t->scale);
                // The character is added first so that the whole text can be measured, then taken
                // off again if it passes the field. With a width of 0, a character of visible
                // width is refused.
                if (width > t->width)
                    t->buffer[length] = 0;
            }
        } else if (vk == 8 || vk == 46) {
            // Backspace and Delete both remove the last character, since the cursor stays at the
            // end of the text.
            if (length > 0)
                t->buffer[length - 1] = 0;
        } else if (vk == 27 || vk == 13) {
            // The callback runs while the entry is still active, so it can use mnu_GetTextEntry
            // and read the buffer. An entry that it begins itself is ended by the call that
            // follows.
            if (void (*call)() = vk == 27 ? t->onEscape : t->onEnter)
                call();
            mnu_EndTextEntry();
        }
    }
}

// ---------------------------------------------------------------- lists

int32_t mnu_MakeList(MnuBlock* b)
{
    // Read ahead of the loop because TYPE applies to each item of the block and may stand after
    // some of them.
    const char* type = mnu_BlockValue(b, "TYPE");
    const int32_t kind = type && mnu_Equal(type, "IMAGE") ? 1 : 0;
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "TYPE"))
            continue;
        auto* item = static_cast<MnuListItem*>(mnu_Alloc(sizeof(MnuListItem)));
        if (!item)
            return 0;
        mnu_CopyField(item->listName, b->name);
        item->type = kind;
        item->number = mnu_ReadInt(p.value);
        mnu_CopyField(item->element, p.key);
        // Listed under the element's name, not the list's, which is why listElement compares
        // listName. Items added before a failure stay.
        if (!mnu_ListAdd(&g_mnu.listItems, p.key, item, MNU_KIND_LISTITEM, nullptr)) {
            mnu_Free(item);
            return 0;
        }
    }
    return 1;
}

namespace {
// Searches the items of all lists; the first with this list name and number wins. When none
// matches, the given name itself comes back, so a plain string or image name also works where a
// list name is accepted.
const char* listElement(const char* list, int32_t number)
{
    const MnuList& l = g_mnu.listItems;
    for (int32_t i = 0; i < l.count; ++i) {
        auto* item = static_cast<const MnuListItem*>(l.slots[i].element);
        if (item->number == number && mnu_Equal(item->listName, list))
            return item->element;
    }
    return list;
}
} // namespace

MnuString* mnu_FindListString(const char* list, int32_t number)
{
    if (mnu_IsNone(list))
        return nullptr;
    return mnu_FindString(listElement(list, number));
}

MnuImage* mnu_FindListImage(const char* list, int32_t number)
{
    if (mnu_IsNone(list))
        return nullptr;
    return mnu_FindImage(listElement(list, number));
}

// ---------------------------------------------------------------- the sound set

int32_t mnu_MakeSound(MnuBlock* b)
{
    MnuSoundSet& s = g_mnu.sound;
    // Cleared first so that keys left out of this block do not keep the names of an earlier
    // script. The loaded flag, loadedFile and trig are untouched, since mnu_LoadSoundSet still
    // needs them to replace the old set.
    s.file[0] = s.start[0] = s.buttonDown[0] = s.hoverIn[0] = s.hoverOut[0] = s.newScreen[0] = 0;
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "FILE"))
            mnu_CopyField(s.file, p.value);
        else if (mnu_Equal(p.key, "SSTART"))
            mnu_CopyField(s.start, p.value);
        else if (mnu_Equal(p.key, "SBUTTONDOWN"))
            mnu_CopyField(s.buttonDown, p.value);
        else if (mnu_Equal(p.key, "SBUTTONHOVERIN"))
            mnu_CopyField(s.hoverIn, p.value);
        else if (mnu_Equal(p.key, "SBUTTONHOVEROUT"))
            mnu_CopyField(s.hoverOut, p.value);
        else if (mnu_Equal(p.key, "SNEWSCREEN"))
            mnu_CopyField(s.newScreen, p.value);
    }
    return 1;
}

void mnu_LoadSoundSet()
{
    MnuSoundSet& s = g_mnu.sound;
    if (!s.file[0])
        return;
    // Another script's set replaces the one loaded.
    if (s.loaded && !mnu_Equal(s.loadedFile, s.file))
        mnu_UnloadSoundSet();
    if (sndtrig_LoadFile(s.file, &s.trig)) {
        s.loaded = 1;
        // Kept apart from file, which mnu_MakeSound overwrites while the old set is still loaded;
        // comparing the two shows whether the set has changed.
        mnu_CopyField(s.loadedFile, s.file);
    }
}

void mnu_UnloadSoundSet()
{
    MnuSoundSet& s = g_mnu.sound;
    if (s.loaded)
        sndtrig_Unload(&s.trig);
    s.loaded = 0;
    s.loadedFile[0] = 0;
}

void mnu_PlaySound(const char* own, const char* fallback)
{
    // An empty own name, or one that means none, gives way to the fallback. "NO_SOUND" is a name
    // of its own here, so it is kept and silences the button instead of falling back.
    const char* name = own && own[0] && !mnu_IsNone(own) ? own : fallback;
    if (!name || !name[0] || mnu_Equal(name, "NO_SOUND") || !g_mnu.soundHook)
        return;
    g_mnu.soundHook(name, &g_mnu.sound.trig);
}

void mnu_PlayStartSound() { mnu_PlaySound(nullptr, g_mnu.sound.start); }
void mnu_PlayScreenSound() { mnu_PlaySound(nullptr, g_mnu.sound.newScreen); }
