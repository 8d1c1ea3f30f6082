// FreeType draws, fontconfig finds. One FreeType library for the program.
#include "platform/fontface.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

// Finds an installed font file for a family and style, opens it at a pixel size and draws its
// characters one by one into a 32-bit sheet. platfont_Match picks the file and reports the style
// bits it lacks; platfont_Open keeps those bits in the handle, and loadChar applies them to each
// outline before it is measured or drawn. Faces come from one FreeType library, started on first
// use. The handle owns its FT_Face until platfont_Close.
struct PlatFontFace {
    FT_Face face = nullptr;
    uint32_t synthesise = 0;
    int32_t ascent = 0, descent = 0;
};

namespace {

FT_Library g_library = nullptr;

FT_Library library()
{
    if (!g_library && FT_Init_FreeType(&g_library) != 0)
        g_library = nullptr;
    return g_library;
}

// Loads the outline of a character with the synthesised style applied; false
// when the face cannot give it.
bool loadChar(PlatFontFace* f, uint32_t code)
{
    // A character the face has no glyph for gets index 0, the face's missing-glyph shape, so it
    // still loads and has an advance.
    FT_UInt glyph = FT_Get_Char_Index(f->face, code);
    // Embedded bitmaps are kept out because the slant below works on outlines.
    if (FT_Load_Glyph(f->face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (f->synthesise & PLATFONT_ITALIC)
        FT_GlyphSlot_Oblique(f->face->glyph);
    if (f->synthesise & PLATFONT_BOLD)
        FT_GlyphSlot_Embolden(f->face->glyph);
    return true;
}

} // namespace

bool platfont_Match(const char* family, uint32_t style, std::string* path, int32_t* index, uint32_t* synthesise)
{
    if (!path || !index || !synthesise || !FcInit())
        return false;
    FcPattern* pat = FcPatternCreate();
    if (!pat)
        return false;
    if (family && family[0])
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // Second choice of every request: the default sans face.
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, (style & PLATFONT_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, (style & PLATFONT_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the user's configuration,
    // the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match)
        return false;
    // The string belongs to match, so it is copied into *path before match is destroyed and is not
    // freed on its own.
    FcChar8* file = nullptr;
    int faceIndex = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        *path = reinterpret_cast<const char*>(file);
        *index = faceIndex;
        *synthesise = 0;
        // Bold is made up only for a file lighter than demibold: a medium file gets the bit, a
        // demibold one does not.
        if ((style & PLATFONT_BOLD) && weight < FC_WEIGHT_DEMIBOLD)
            *synthesise |= PLATFONT_BOLD;
        if ((style & PLATFONT_ITALIC) && slant == FC_SLANT_ROMAN)
            *synthesise |= PLATFONT_ITALIC;
    }
    FcPatternDestroy(match);
    return ok;
}

PlatFontFace* platfont_Open(const char* path, int32_t index, int32_t emPixels, uint32_t synthesise)
{
    FT_Library lib = library();
    if (!lib || !path || emPixels < 1 || emPixels > 4096)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, index, &face) != 0)
        return nullptr;
    // The face is already open here, so a failure has to close it before returning.
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(emPixels)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    PlatFontFace* f = new PlatFontFace;
    f->face = face;
    f->synthesise = synthesise & (PLATFONT_BOLD | PLATFONT_ITALIC);
    // Scaled metrics of a scalable face are whole pixels already.
    f->ascent = int32_t((face->size->metrics.ascender + 32) >> 6);
    // FreeType gives the descender as a negative number of 1/64 pixels, hence the sign change:
    // -256 becomes (256 + 32) >> 6 = 4.
    f->descent = int32_t((-face->size->metrics.descender + 32) >> 6);
    return f;
}

void platfont_Close(PlatFontFace* face)
{
    if (!face)
        return;
    FT_Done_Face(face->face);
    delete face;
}

int32_t platfont_LineHeight(const PlatFontFace* face) { return face ? face->ascent + face->descent : 0; }

int32_t platfont_Ascent(const PlatFontFace* face) { return face ? face->ascent : 0; }

int32_t platfont_Advance(PlatFontFace* face, uint32_t code)
{
    if (!face || !loadChar(face, code))
        return 0;
    // The advance is in 1/64 pixels and is rounded to the nearest pixel: 600 gives 632 >> 6 = 9.
    return int32_t((face->face->glyph->advance.x + 32) >> 6);
}

void platfont_DrawChar(PlatFontFace* face, uint32_t code, uint32_t* sheet, int32_t width, int32_t height, int32_t x,
                       int32_t y)
{
    if (!face || !sheet || width <= 0 || height <= 0 || !loadChar(face, code))
        return;
    FT_GlyphSlot slot = face->face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer)
        return;
    // bitmap_top counts up from the baseline while the sheet's rows count down: y 100, ascent 12
    // and bitmap_top 9 put the top row at 103. The sums are 64-bit so that extreme positions do
    // not overflow.
    int64_t left = int64_t(x) + slot->bitmap_left, top = int64_t(y) + face->ascent - slot->bitmap_top;
    for (uint32_t r = 0; r < bm.rows; r++) {
        int64_t sy = top + r;
        if (sy < 0 || sy >= height)
            continue;
        // A negative pitch is an upward flow: the top row is the last in memory.
        int64_t row = bm.pitch >= 0 ? int64_t(r) : int64_t(bm.rows - 1 - r);
        const uint8_t* src = bm.buffer + row * (bm.pitch >= 0 ? bm.pitch : -bm.pitch);
        for (uint32_t c = 0; c < bm.width; c++) {
            int64_t sx = left + c;
            if (sx < 0 || sx >= width)
                continue;
            uint32_t v = src[c];
            // The low byte stands for the whole grey. Keeping the brighter value lets neighbouring
            // characters overlap without erasing each other; coverage 0x80 is written as 0x808080.
            uint32_t& dst = sheet[sy * width + sx];
            if (v > (dst & 255))
                dst = v * 0x010101u;
        }
    }
}
