/*
 * Turns 0xAARRGGBB pixels into a complete DDS image in memory: the 128-byte header first, then the
 * mip levels from largest to smallest. Each level is written as plain pixels or cut into 4x4
 * blocks for the block encoder, and the next level is then averaged from it. The encoder picks its
 * endpoints from the block's own pixels and searches a small palette for the nearest entry. The
 * order in which two endpoints are stored matters, since decoders choose the palette mode from it.
 */
#include "tools/datakit/dkdds.h"

#include <cstddef>

namespace {

void put32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        o.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}

bool compressed(uint32_t f) { return f == DKDDS_DXT1 || f == DKDDS_DXT3 || f == DKDDS_DXT5; }

// Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040 becomes 0xFC08.
uint32_t to565(uint32_t c) { return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31); }
// Refills the low bits with copies of the high ones, so 31 widens to 255 and 0 stays 0. Passing
// the result through to565 gives the same code back.
uint32_t from565(uint32_t c)
{
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}
// Squared distance over the three colour bytes, alpha left out. Its maximum of 195075 stays well
// below the 1 << 30 that the searches start from.
int dist(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8) {
        int x = int((a >> s) & 255) - int((b >> s) & 255);
        d += x * x;
    }
    return d;
}
// The weights must add up to div, so that each channel stays within 8 bits: 255 and 0 weighted 2
// to 1 over 3 give 170. The top byte of the result is zero.
uint32_t mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div)
{
    uint32_t r = 0;
    for (int s = 0; s < 24; s += 8)
        r |= ((((a >> s) & 255) * wa + ((b >> s) & 255) * wb) / div) << s;
    return r;
}

// Averages 2x2 pixels, alpha included, rounding down. A side of 1 stays 1 and reads its single row
// or column twice; an odd side loses its last one, so width 5 gives 2 columns from source columns
// 0 to 3.
std::vector<uint32_t> halve(const std::vector<uint32_t>& src, uint32_t w, uint32_t h)
{
    uint32_t ow = w > 1 ? w / 2 : 1, oh = h > 1 ? h / 2 : 1;
    std::vector<uint32_t> out(size_t(ow) * oh);
    for (uint32_t y = 0; y < oh; y++)
        for (uint32_t x = 0; x < ow; x++) {
            uint32_t x0 = x * 2 < w ? x * 2 : w - 1, y0 = y * 2 < h ? y * 2 : h - 1;
            uint32_t x1 = x0 + 1 < w ? x0 + 1 : x0, y1 = y0 + 1 < h ? y0 + 1 : y0;
            uint32_t p[4] = {src[size_t(y0) * w + x0], src[size_t(y0) * w + x1], src[size_t(y1) * w + x0],
                             src[size_t(y1) * w + x1]};
            uint32_t r = 0;
            for (int s = 0; s < 32; s += 8) {
                uint32_t t = 0;
                for (uint32_t v : p)
                    t += (v >> s) & 255;
                r |= (t / 4) << s;
            }
            out[size_t(y) * ow + x] = r;
        }
    return out;
}

} // namespace

std::vector<uint8_t> dkdds_Header(uint32_t width, uint32_t height, uint32_t format, uint32_t mipCount)
{
    std::vector<uint8_t> o = {'D', 'D', 'S', ' '};
    // Caps, height, width and pixel format are flagged in each header. The next line adds linear
    // size for block formats or pitch for plain ones, which tells a reader how to take the field
    // after the width.
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (mipCount > 1 ? 0x20000u : 0u);
    flags |= compressed(format) ? 0x80000u : 0x8u;
    put32(o, 124);
    put32(o, flags);
    put32(o, height);
    put32(o, width);
    // Plain formats store the bytes of one row. Block formats store the size of the whole top
    // level instead: 5x5 in DXT1 is 2 x 2 blocks of 8 bytes, so 32.
    uint32_t pitch = format == DKDDS_R5G6B5 ? width * 2 : width * 4;
    if (compressed(format))
        pitch = ((width + 3) / 4) * ((height + 3) / 4) * (format == DKDDS_DXT1 ? 8 : 16);
    put32(o, pitch);
    put32(o, 0); // depth
    put32(o, mipCount > 1 ? mipCount : 0);
    for (int i = 0; i < 11; i++)
        put32(o, 0);
    put32(o, 32); // pixel format
    if (compressed(format)) {
        put32(o, 0x4);
        put32(o, format);
        for (int i = 0; i < 5; i++)
            put32(o, 0);
    } else if (format == DKDDS_R5G6B5) {
        put32(o, 0x40);
        put32(o, 0);
        put32(o, 16);
        put32(o, 0xF800);
        put32(o, 0x7E0);
        put32(o, 0x1F);
        put32(o, 0);
    } else {
        put32(o, format == DKDDS_A8R8G8B8 ? 0x41u : 0x40u);
        put32(o, 0);
        put32(o, 32);
        put32(o, 0xFF0000);
        put32(o, 0xFF00);
        put32(o, 0xFF);
        put32(o, format == DKDDS_A8R8G8B8 ? 0xFF000000u : 0u);
    }
    put32(o, 0x1000 | (mipCount > 1 ? 0x400008u : 0u)); // caps
    for (int i = 0; i < 4; i++)
        put32(o, 0);
    return o;
}

// The 16-byte formats put 8 bytes of alpha before the 8 bytes of colour; DXT1 has the colour half
// alone.
std::vector<uint8_t> dkdds_EncodeBlock(uint32_t format, const uint32_t px[16])
{
    std::vector<uint8_t> o;
    // Keeps the top four bits of each alpha, the first pixel of a pair in the low half: alphas
    // 0x80 and 0xFF make the byte 0xF8.
    if (format == DKDDS_DXT3) {
        for (int i = 0; i < 16; i += 2)
            o.push_back(uint8_t((px[i] >> 28) | ((px[i + 1] >> 28) << 4)));
    } else if (format == DKDDS_DXT5) {
        uint32_t hi = 0, lo = 255;
        for (int i = 0; i < 16; i++) {
            uint32_t a = px[i] >> 24;
            hi = a > hi ? a : hi;
            lo = a < lo ? a : lo;
        }
        uint32_t pal[8] = {hi, lo};
        // Six steps run down from hi to lo; for 255 and 0 the first is 218. Storing hi before lo
        // makes a decoder use this eight-value palette.
        for (int i = 1; i < 7; i++)
            pal[i + 1] = ((7 - i) * hi + i * lo) / 7;
        uint64_t bits = 0;
        for (int i = 0; i < 16; i++) {
            uint32_t a = px[i] >> 24, best = 0;
            int bd = 1 << 30;
            // With equal endpoints entry 0 is already exact and the decoder's palette would differ
            // from this one, so the search stops at index 0.
            for (uint32_t k = 0; k < (hi > lo ? 8u : 1u); k++) {
                int d = int(a) - int(pal[k]);
                if (d * d < bd) {
                    bd = d * d;
                    best = k;
                }
            }
            bits |= uint64_t(best) << (3 * i);
        }
        o.push_back(uint8_t(hi));
        o.push_back(uint8_t(lo));
        for (int i = 0; i < 6; i++)
            o.push_back(uint8_t(bits >> (8 * i)));
    }
    // colour endpoints: the brightest and darkest opaque colours in 5:6:5
    bool transparent = false;
    // Endpoints are compared as whole 5:6:5 numbers, so red ranks first: pure red 0xF800 counts as
    // higher than cyan 0x07FF. Pixels are skipped for low alpha in DXT1 only.
    uint32_t c0 = 0, c1 = 0xFFFF;
    bool any = false;
    for (int i = 0; i < 16; i++) {
        if (format == DKDDS_DXT1 && (px[i] >> 24) < 128) {
            transparent = true;
            continue;
        }
        uint32_t c = to565(px[i]);
        if (!any || c > c0)
            c0 = c;
        if (!any || c < c1)
            c1 = c;
        any = true;
    }
    // A block of transparent pixels alone found no endpoint, so its starting values are replaced
    // by black.
    if (!any)
        c0 = c1 = 0;
    bool three = format == DKDDS_DXT1 && transparent;
    // A DXT1 decoder reads c0 <= c1 as three colours plus a transparent index 3. Without the swap
    // the block would be taken as four opaque colours.
    if (three && c0 > c1) {
        uint32_t t = c0;
        c0 = c1;
        c1 = t;
    }
    uint32_t e0 = from565(c0), e1 = from565(c1);
    uint32_t pal[4] = {e0, e1, 0, 0};
    uint32_t n;
    if (three) {
        pal[2] = mix(e0, e1, 1, 1, 2);
        n = 3;
    } else if (c0 == c1) {
        // Equal endpoints also select the three-colour mode in DXT1, where index 3 is transparent.
        // Searching one entry keeps the indices at 0.
        n = 1;
    } else {
        pal[2] = mix(e0, e1, 2, 1, 3);
        pal[3] = mix(e0, e1, 1, 2, 3);
        n = 4;
    }
    uint32_t idx = 0;
    for (int i = 0; i < 16; i++) {
        uint32_t best = 0;
        if (three && (px[i] >> 24) < 128)
            best = 3;
        else {
            int bd = 1 << 30;
            for (uint32_t k = 0; k < n; k++) {
                int d = dist(px[i] & 0xFFFFFF, pal[k]);
                if (d < bd) {
                    bd = d;
                    best = k;
                }
            }
        }
        idx |= best << (2 * i);
    }
    put16(o, c0);
    put16(o, c1);
    put32(o, idx);
    return o;
}

// The pixel list is cut or padded with zeros to width x height, so a short list gives transparent
// black at the end. Both sides must be at least 1.
std::vector<uint8_t> dkdds_Build(uint32_t width, uint32_t height, uint32_t format, const std::vector<uint32_t>& pixels,
                                 uint32_t mipCount)
{
    std::vector<uint8_t> o = dkdds_Header(width, height, format, mipCount);
    std::vector<uint32_t> cur = pixels;
    cur.resize(size_t(width) * height, 0);
    uint32_t w = width, h = height;
    uint32_t levels = mipCount ? mipCount : 1;
    for (uint32_t l = 0; l < levels; l++) {
        if (compressed(format)) {
            for (uint32_t by = 0; by < (h + 3) / 4; by++)
                for (uint32_t bx = 0; bx < (w + 3) / 4; bx++) {
                    uint32_t blk[16];
                    for (uint32_t y = 0; y < 4; y++)
                        for (uint32_t x = 0; x < 4; x++) {
                            // Blocks that overhang the level repeat its last column and row: at
                            // width 5 the second block reads column 4 four times.
                            uint32_t sx = bx * 4 + x < w ? bx * 4 + x : w - 1;
                            uint32_t sy = by * 4 + y < h ? by * 4 + y : h - 1;
                            blk[y * 4 + x] = cur[size_t(sy) * w + sx];
                        }
                    std::vector<uint8_t> b = dkdds_EncodeBlock(format, blk);
                    o.insert(o.end(), b.begin(), b.end());
                }
        } else {
            for (uint32_t v : cur) {
                if (format == DKDDS_R5G6B5)
                    put16(o, to565(v));
                else
                    put32(o, format == DKDDS_X8R8G8B8 ? (v & 0xFFFFFFu) : v);
            }
        }
        // Each level is averaged from the one before it. The new sides must follow the same rule
        // as halve, or the indexing into cur no longer fits: 8x2 goes to 4x1, then 2x1.
        if (l + 1 < levels) {
            cur = halve(cur, w, h);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return o;
}
