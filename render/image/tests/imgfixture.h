/*
 * Builds small pictures in memory as 0xAARRGGBB words, top row first, and wraps such pixels in
 * complete PCX or BMP file images. The pixels handed to a writer must number at least width times
 * height, because both writers index them by row and column without a check. Both file forms drop
 * the alpha byte, so opaque yields the picture that a decoded file can be compared with.
 */
#pragma once
// Small pictures and file images for the image tests.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/datakit/pcx.h"

namespace imgtest {

// A width x height pattern with distinct, 5:6:5-exact colours and varying alpha.
inline std::vector<uint32_t> pattern(uint32_t w, uint32_t h, bool alpha = true)
{
    std::vector<uint32_t> p(size_t(w) * h);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            // The masks keep the top 5, 6 and 5 bits; the next lines copy the top bits into the
            // cleared low ones, as 5:6:5 expansion does. Red 0x88 becomes 0x8C.
            uint32_t r = (x * 37 + y * 11) & 0xF8, g = (x * 13 + y * 29) & 0xFC, b = (x * 7 + y * 51) & 0xF8;
            r |= r >> 5;
            g |= g >> 6;
            b |= b >> 5;
            // Because 17 is odd, 256 consecutive pixels get 256 different alphas: pixel 0 has 0,
            // pixel 15 has 255, pixel 16 has 16.
            uint32_t a = alpha ? ((x + y * w) * 17) & 255 : 255;
            p[size_t(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return p;
}

inline std::vector<uint8_t> greyPalette()
{
    std::vector<uint8_t> p(768);
    // Three equal bytes make one grey, from entry 0 white to entry 255 black.
    for (int i = 0; i < 768; i++)
        p[i] = uint8_t(255 - i / 3);
    return p;
}

// A 24-bit PCX of three planes (red, green, blue lines of bytesPerLine each).
inline std::vector<uint8_t> pcx24(uint32_t w, uint32_t h, const std::vector<uint32_t>& px)
{
    // PCX lines have an even length: width 5 gives 6, and the spare byte stays 0.
    uint32_t bpl = w + (w & 1);
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // The header holds the last column and row, not the size, so both must be at least 1.
    out[8] = uint8_t(w - 1);
    out[9] = uint8_t((w - 1) >> 8);
    out[10] = uint8_t(h - 1);
    out[11] = uint8_t((h - 1) >> 8);
    out[65] = 3;
    out[66] = uint8_t(bpl);
    out[67] = uint8_t(bpl >> 8);
    std::vector<uint8_t> line(size_t(bpl) * 3, 0);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            uint32_t v = px[size_t(y) * w + x];
            line[x] = uint8_t(v >> 16);
            line[bpl + x] = uint8_t(v >> 8);
            line[2 * bpl + x] = uint8_t(v);
        }
        std::vector<uint8_t> enc = dkpcx_EncodeRow(line.data(), uint32_t(line.size()));
        out.insert(out.end(), enc.begin(), enc.end());
    }
    return out;
}

// A 24-bit bottom-up BMP with padded rows.
inline std::vector<uint8_t> bmp24(uint32_t w, uint32_t h, const std::vector<uint32_t>& px)
{
    // Rows are rounded up to a multiple of 4 bytes: width 5 needs 15 and takes 16.
    uint32_t stride = (w * 3 + 3) & ~3u;
    std::vector<uint8_t> o(54, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            o[at + i] = uint8_t(v >> (8 * i));
    };
    o[0] = 'B';
    o[1] = 'M';
    put32(2, 54 + stride * h);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    o[26] = 1;
    o[28] = 24;
    for (uint32_t y = 0; y < h; y++) {
        std::vector<uint8_t> row(stride, 0);
        for (uint32_t x = 0; x < w; x++) {
            // A positive height means bottom row first, so file row 0 is picture row h - 1.
            uint32_t v = px[size_t(h - 1 - y) * w + x];
            row[x * 3] = uint8_t(v);
            row[x * 3 + 1] = uint8_t(v >> 8);
            row[x * 3 + 2] = uint8_t(v >> 16);
        }
        o.insert(o.end(), row.begin(), row.end());
    }
    return o;
}

inline std::vector<uint32_t> opaque(std::vector<uint32_t> p)
{
    for (uint32_t& v : p)
        v |= 0xFF000000u;
    return p;
}

} // namespace imgtest
