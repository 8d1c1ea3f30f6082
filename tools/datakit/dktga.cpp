/*
 * Encodes an image as TGA bytes in a single pass: header, id field, colour map, then the pixels
 * row by row. One lookup maps file rows to source rows for either orientation, and both the raw
 * and the run-length path fetch pixels through it and store them through the same helper. The two
 * paths thus differ in their packet bytes alone.
 */
#include "tools/datakit/dktga.h"

#include <cstddef>

namespace {

void put16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}

// The stored bytes of one pixel.
void pixelBytes(std::vector<uint8_t>& o, uint32_t type, uint32_t bits, uint32_t argb, uint8_t index)
{
    // Masks off the run-length bit, so types 9, 10 and 11 store pixels like 1, 2 and 3.
    uint32_t base = type & 7;
    if (base == 1) {
        o.push_back(index);
        return;
    }
    if (base == 3) {
        o.push_back(uint8_t(argb));
        return;
    }
    o.push_back(uint8_t(argb));
    o.push_back(uint8_t(argb >> 8));
    o.push_back(uint8_t(argb >> 16));
    if (bits == 32)
        o.push_back(uint8_t(argb >> 24));
}

} // namespace

std::vector<uint8_t> dktga_Build(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels,
                                 const DkTgaOptions& opt, const std::vector<uint32_t>& map,
                                 const std::vector<uint8_t>& indices)
{
    std::vector<uint8_t> o;
    uint32_t base = opt.type & 7;
    bool mapped = base == 1;
    // This byte holds 8 bits while the loop below writes the full idLength, so keep it at 255 or
    // less.
    o.push_back(uint8_t(opt.idLength));
    o.push_back(mapped ? 1 : 0);
    o.push_back(uint8_t(opt.type));
    put16(o, 0);
    put16(o, mapped ? uint32_t(map.size()) : 0);
    o.push_back(mapped ? 24 : 0);
    put16(o, 0);
    put16(o, 0);
    put16(o, width);
    put16(o, height);
    o.push_back(uint8_t(opt.bits));
    o.push_back(uint8_t((opt.bits == 32 ? 8 : 0) | (opt.topDown ? 0x20 : 0)));
    for (uint32_t i = 0; i < opt.idLength; i++)
        o.push_back('i');
    if (mapped)
        for (uint32_t c : map) {
            o.push_back(uint8_t(c));
            o.push_back(uint8_t(c >> 8));
            o.push_back(uint8_t(c >> 16));
        }
    auto at = [&](uint32_t x, uint32_t y, uint32_t* argb, uint8_t* idx) {
        // File row 0 is the last source row unless topDown is set. Pixels or indices missing from
        // short inputs read as 0.
        uint32_t sy = opt.topDown ? y : height - 1 - y;
        size_t i = size_t(sy) * width + x;
        *argb = i < pixels.size() ? pixels[i] : 0;
        *idx = i < indices.size() ? indices[i] : 0;
    };
    bool rle = (opt.type & 8) != 0;
    for (uint32_t y = 0; y < height; y++) {
        uint32_t x = 0;
        while (x < width) {
            uint32_t a;
            uint8_t ia;
            at(x, y, &a, &ia);
            if (!rle) {
                pixelBytes(o, opt.type, opt.bits, a, ia);
                x++;
                continue;
            }
            // a run of equal pixels within the row, at most 128
            uint32_t n = 1;
            while (x + n < width && n < 128) {
                uint32_t b;
                uint8_t ib;
                at(x + n, y, &b, &ib);
                // Colour and index must both match, even though one of them is not stored. Greys
                // that differ in red alone therefore do not join a run.
                if (b != a || ib != ia)
                    break;
                n++;
            }
            if (n > 1) {
                // The top bit marks a run and the low 7 bits hold n - 1, hence the limit of 128:
                // 200 equal pixels in a row become 0xFF and 0xC7 packets.
                o.push_back(uint8_t(0x80 | (n - 1)));
                pixelBytes(o, opt.type, opt.bits, a, ia);
                x += n;
                continue;
            }
            // literals until the next pair of equal pixels
            uint32_t m = 1;
            while (x + m < width && m < 128) {
                uint32_t b, c;
                uint8_t ib, ic;
                at(x + m, y, &b, &ib);
                // Stops before a pair so that the next round can store it as a run. A row A B C C
                // gives the literal packet 0x01 A B, then the run 0x81 C. The last pixel of a row
                // has no successor and is taken as a literal.
                if (x + m + 1 < width) {
                    at(x + m + 1, y, &c, &ic);
                    if (b == c && ib == ic)
                        break;
                }
                m++;
            }
            o.push_back(uint8_t(m - 1));
            for (uint32_t k = 0; k < m; k++) {
                uint32_t b;
                uint8_t ib;
                at(x + k, y, &b, &ib);
                pixelBytes(o, opt.type, opt.bits, b, ib);
            }
            x += m;
        }
    }
    return o;
}
