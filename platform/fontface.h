#pragma once
// Font faces of the system (fontconfig finds them, FreeType draws them), behind
// our own names. A face is opened at an em height in pixels and draws single
// characters, antialiased, as grey coverage into a caller's 32-bit sheet.
// Characters are Unicode code points. Main thread only.
#include <cstdint>
#include <string>

struct PlatFontFace; // opaque

enum : uint32_t { PLATFONT_BOLD = 0x1, PLATFONT_ITALIC = 0x2 };

// The installed face that best matches a family name and style. A family that
// nothing matches gets the default sans face, as a Windows font mapper does.
// synthesise: the style bits the matched file lacks (to be made by platfont_Open).
// False only when no face at all is installed.
bool platfont_Match(const char* family, uint32_t style, std::string* path, int32_t* index, uint32_t* synthesise);

// Opens face index of a font file at an em height of emPixels (1 to 4096);
// synthesise emboldens and slants outlines. NULL when the file holds no such face.
PlatFontFace* platfont_Open(const char* path, int32_t index, int32_t emPixels, uint32_t synthesise);
void platfont_Close(PlatFontFace* face);

// The height of a line of text (ascent plus descent) and the ascent, in pixels.
int32_t platfont_LineHeight(const PlatFontFace* face);
int32_t platfont_Ascent(const PlatFontFace* face);
// The advance of one character, in whole pixels, as a text extent measures it.
int32_t platfont_Advance(PlatFontFace* face, uint32_t code);
// Draws one character whose line box starts at (x, y) (baseline at y + ascent):
// coverage c becomes the grey 0x00cccccc where it is brighter than the sheet.
// Parts outside the sheet are cut off.
void platfont_DrawChar(PlatFontFace* face, uint32_t code, uint32_t* sheet, int32_t width, int32_t height, int32_t x,
                       int32_t y);
