#pragma once
// Fonts of the graphics library: 8-bit text from glyphs packed into 256x256
// texture pages, one texture and one material per page. A font comes from a
// "FNT0" file image or is rasterised from a system face at four times the page
// resolution. A font owns its pages until GFont::ReleasePages; destroying a
// font does not release them. Fonts are not destroyed by Ghw.Shutdown or
// Ghw.DestroyAllObjects. Main thread only.
#include "glib2/device/ghw.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GTexture;
class GMaterial;

// FontFlags
enum : uint32_t {
    GFONT_BOLD = 0x1, // weight 700, else 400
    GFONT_ITALIC = 0x2,
    GFONT_THICKEN = 0x4,
    GFONT_SHADOW = 0x8,
    GFONT_KEEP_PAGES = 0x100, // keep a copy of every page's pixels
};

// Alignment and depth flags of GFont::DrawString.
enum : uint32_t { GFONT_CENTRE = 0x1, GFONT_RIGHT = 0x2, GFONT_DEPTH_TEST = 0x4 };

enum : int32_t {
    GFONT_MAX_PAGES = 16,
    GFONT_PAGE_SIDE = 256,
    GFONT_GLYPHS = 224, // characters 32 to 255
    GFONT_FNT0_HEADER = 4512,
    GFONT_FNT0_PAGE_BYTES = 256 * 256 * 4,
    GFONT_SHEET_SIDE = 1024, // rasterising resolution
    GFONT_FACE_NAME = 80,
};
// CreateFromSystemFont's failure (no font could be made).
inline constexpr int32_t GFONT_ERR_CREATE = int32_t(0x80004005u);

// 20 bytes in the file: the page and the glyph cell's texture rectangle (0..1).
struct FontGlyph {
    int32_t page;
    float uLeft, vTop, uRight, vBottom;
};

// Pixel size of a text or a glyph.
struct GFontSize {
    int32_t width, height;
};

class GFont {
public:
    GResource res;
    char faceName[GFONT_FACE_NAME] = {}; // system face name (empty for file fonts)
    int32_t height = 0;                  // twice the point size asked for
    uint32_t style = 0;                  // FontFlags
    GTexture* pageTexture[GFONT_MAX_PAGES] = {};
    GMaterial* pageMaterial[GFONT_MAX_PAGES] = {};
    uint32_t* pageCopy[GFONT_MAX_PAGES] = {}; // 256x256 pixels, kept with GFONT_KEEP_PAGES
    int32_t pageCount = 0;
    int32_t spacing = 0;  // extra advance per glyph in page pixels
    int32_t tabWidth = 0; // 0: a tab counts as a space
    FontGlyph glyphs[GFONT_GLYPHS] = {};
    float scale = 1.0f;
    GFont* next = nullptr;

    // A FNT0 file image of size bytes: 0, or -1 when it is not a whole, sound
    // FNT0 file (the font is then left empty). Pages held before are released.
    int32_t InitFromMemory(const void* data, size_t size);
    // Rasterises a system face (found by fontconfig; an unknown name gets the
    // default sans face): 0, or GFONT_ERR_CREATE with no pages kept.
    int32_t CreateFromSystemFont(const char* face, int32_t pointSize, uint32_t flags);
    // Releases every page's material and texture and any page copies; 0.
    int32_t ReleasePages();
    // Screen pixels; flags GFONT_CENTRE or GFONT_RIGHT, GFONT_DEPTH_TEST. 0, or -1 without a device.
    int32_t DrawString(float x, float y, uint32_t colour, const char* text, float xScale, float yScale, uint32_t flags,
                       float z);
    // Widest line and total height, in font units (the font's scale applied); 0 or -1.
    int32_t MeasureString(const char* text, GFontSize* size);
    // 0, or -1 for codes below 32 (other than a tab) or a null output.
    int32_t GetGlyphSize(uint8_t ch, GFontSize* size);

    const FontGlyph& Glyph(uint8_t ch) const { return glyphs[ch < 32 ? 0 : ch - 32]; }
};

GFont* ghw_CreateFont();              // an empty font in the list, or 0
int32_t ghw_DestroyFont(GFont* font); // unlinks and frees (pages must be released); 0, -1 for null
int32_t ghw_LoadFont(GFont* font, const void* data, size_t size); // GFont::InitFromMemory; -1 for null
int32_t ghw_ReleaseFontPages(GFont* font);
int32_t ghw_DrawText(GFont* font, float x, float y, uint32_t colour, const char* text, float xScale, float yScale,
                     uint32_t flags); // z 0.5
int32_t ghw_MeasureText(GFont* font, const char* text, GFontSize* size);
int32_t ghw_GetGlyphSize(GFont* font, uint8_t ch, GFontSize* size);
int32_t ghw_IsFont(const GFont* font);

// ---- the FNT0 file ----
struct GFontFile {
    uint32_t referenceSize; // scale = 800 / this
    int32_t pageCount, spacing;
    FontGlyph glyphs[GFONT_GLYPHS];
    const uint8_t* pages; // pageCount x 256 x 256 A8R8G8B8 words, little-endian
};
// Reads and checks a FNT0 file image: the magic, a non-zero reference size, at
// most 16 pages that the file holds whole, and every glyph on a page it has
// with a rectangle inside the page. 0, or -1 (with the fault in *why).
int32_t ghw_ParseFnt0(const uint8_t* data, size_t size, GFontFile* out, const char** why);

// ---- the rasteriser (also used by the data tools) ----
struct PlatFontFace;
struct GFontRaster {
    FontGlyph glyphs[GFONT_GLYPHS] = {};
    std::vector<std::vector<uint32_t>> pages; // 256x256 white-plus-alpha pixels
    int32_t spacing = 0;
};
// Rasterises characters 32 to 254 (not 127-129) of a face opened at the em
// height of `height` (twice the point size) on 1024x1024 sheets, thickened or
// shadowed by the style, reduced to 256x256 pages. 0, or GFONT_ERR_CREATE when a
// glyph's cell does not fit a sheet. At most 16 pages are made: the characters
// past them keep empty glyphs.
int32_t ghw_RasteriseFont(PlatFontFace* face, int32_t height, uint32_t style, GFontRaster* out);
// The em height in pixels that a Windows font of this height gets (96 dots an inch).
int32_t ghw_FontEmPixels(int32_t height);
// The Unicode character of an 8-bit code of the Windows Latin code page.
uint32_t ghw_FontCodePoint(uint8_t ch);

// Finishing steps of a 1024x1024 sheet (white text on black, alpha 0).
void ghw_ThickenGlyphs(uint32_t* sheet, int32_t side);
// 2x2 to 1: grey = mean of the blues, alpha = (sum of alphas & ~3) / 4.
void ghw_HalveGreyAlpha(const uint32_t* src, int32_t side, uint32_t* dst);
// The whole finish: thicken or shadow, reduce to 256x256, un-premultiply.
void ghw_FinishFontSheet(uint32_t* sheet, uint32_t style, std::vector<uint32_t>* page);
