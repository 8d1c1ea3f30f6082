#pragma once
// A small FNT0 font of solid blocks, for the font and text tests: every glyph
// is a white, opaque block on its page, so drawn text shows where each glyph
// went. Line height 16; spacing 2 (each advance is the block's width + 1).
//   ' '  page 0, 8 wide (clear)     'A'  page 0, 9 wide     'I'  page 0, 4 wide
//   'B'  page 1, 7 wide             'W'  page 0, 30 wide
#include "tools/datakit/dkfont.h"

#include <cstdint>
#include <vector>

namespace fontfixture {

struct Block {
    uint8_t ch;
    int32_t page, x, width;
};
inline const Block kBlocks[] = {{' ', 0, 0, 8}, {'A', 0, 16, 9}, {'I', 0, 32, 4}, {'B', 1, 0, 7}, {'W', 0, 48, 30}};
constexpr int32_t kLineHeight = 16, kSpacing = 2;

inline DkFont blocks(uint32_t referenceSize = 800)
{
    DkFont f;
    f.referenceSize = referenceSize;
    f.spacing = kSpacing;
    f.pages.assign(2, std::vector<uint32_t>(256 * 256, 0u));
    for (const Block& b : kBlocks) {
        DkFontGlyph& g = f.glyphs[b.ch - 32];
        g.page = b.page;
        g.uLeft = float(b.x) / 256.0f;
        g.uRight = float(b.x + b.width) / 256.0f;
        g.vTop = 0.0f;
        g.vBottom = float(kLineHeight) / 256.0f;
        if (b.ch == ' ')
            continue;
        for (int32_t y = 0; y < kLineHeight; y++)
            for (int32_t x = b.x; x < b.x + b.width; x++)
                f.pages[size_t(b.page)][size_t(y) * 256 + size_t(x)] = 0xFFFFFFFFu;
    }
    return f;
}

inline std::vector<uint8_t> blocksFile(uint32_t referenceSize = 800) { return dkfont_WriteFnt0(blocks(referenceSize)); }

} // namespace fontfixture
