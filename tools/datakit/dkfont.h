#pragma once
// Writer of FNT0 font files, and fonts rasterised from a TrueType face file
// through the platform's face layer and the graphics library's rasteriser.
#include <cstdint>
#include <string>
#include <vector>

struct DkFontGlyph {
    int32_t page = 0;
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
};

struct DkFont {
    uint32_t referenceSize = 800; // the reader's scale is 800 / this
    int32_t spacing = 0;
    DkFontGlyph glyphs[224];                  // characters 32 to 255
    std::vector<std::vector<uint32_t>> pages; // 256 x 256 A8R8G8B8 each
};

// The file image: header, glyph records, pages (a page of another size is
// written cut or padded with zeros to 256 x 256).
std::vector<uint8_t> dkfont_WriteFnt0(const DkFont& font);

// Rasterises a face file at a point size with FontFlags (bold and italic are
// synthesised only when synthesise is set; pick the face file of the style
// otherwise). 0, or -1 with the reason in *error.
int dkfont_FromFaceFile(const std::string& path, int32_t pointSize, uint32_t style, bool synthesise, DkFont* out,
                        std::string* error);

// A face file of the installed Debian DejaVu set ("DejaVuSans-Bold.ttf"), or
// the file fontconfig matches for the family when the set is not where Debian
// puts it; empty when neither exists.
std::string dkfont_DejaVuPath(const char* fileName, const char* family, uint32_t style);
