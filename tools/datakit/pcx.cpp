/*
 * Encodes indexed pictures as PCX or BMP files in memory. The PCX builder pads each row and packs
 * it on its own with dkpcx_EncodeRow, so no run crosses a row. The BMP builder copies the rows raw
 * in reverse order. Both fill a short palette with zeros.
 */
#include "tools/datakit/pcx.h"

#include "tools/datakit/pff.h"

std::vector<uint8_t> dkpcx_EncodeRow(const uint8_t* row, uint32_t count)
{
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < count;) {
        uint8_t v = row[i];
        uint32_t run = 1;
        while (i + run < count && run < 63 && row[i + run] == v)
            ++run;
        // A byte with its two top bits set is read as a run count, so even a single value from
        // 0xC0 up needs one: a lone C5 becomes C1 C5. Five times 07 becomes C5 07, and a single 07
        // stays as it is. The count has six bits, hence the limit of 63.
        if (run > 1 || v >= 0xC0) {
            out.push_back(static_cast<uint8_t>(0xC0 + run));
            out.push_back(v);
        } else {
            out.push_back(v);
        }
        i += run;
    }
    return out;
}

std::vector<uint8_t> dkpcx_Build(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
                                 const std::vector<uint8_t>& palette)
{
    const uint32_t line = width + (width & 1);
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    auto put16 = [&](uint32_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(4, 0);
    put16(6, 0);
    // The header stores the last column and row, not the size: 320 gives 319. Zero is kept from
    // wrapping.
    put16(8, width ? width - 1 : 0);
    put16(10, height ? height - 1 : 0);
    put16(12, 72);
    put16(14, 72);
    out[65] = 1;
    put16(66, line);
    put16(68, 1);
    // Reused for every row; an odd width never writes the last byte, so the pad stays 0.
    std::vector<uint8_t> row(line, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            row[x] = pixels[static_cast<size_t>(y) * width + x];
        std::vector<uint8_t> enc = dkpcx_EncodeRow(row.data(), line);
        out.insert(out.end(), enc.begin(), enc.end());
    }
    out.push_back(12);
    std::vector<uint8_t> pal(palette);
    pal.resize(768, 0);
    out.insert(out.end(), pal.begin(), pal.end());
    return out;
}

std::vector<uint8_t> dkbmp_Build(uint32_t width, uint32_t height, uint32_t bits, const std::vector<uint8_t>& rows,
                                 const std::vector<uint8_t>& palette, uint32_t colourCount, bool zeroCount)
{
    const uint32_t rowBytes = static_cast<uint32_t>(static_cast<uint64_t>(width) * bits / 8);
    const uint32_t pixelBytes = rowBytes * height;
    // 14 bytes of file header, 40 of info header and 4 per colour: 256 colours put the pixels at
    // 1078.
    const uint32_t dataOffset = 54 + 4 * colourCount;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    dk_AppendU32(out, dataOffset + pixelBytes);
    dk_AppendU32(out, 0);
    dk_AppendU32(out, dataOffset);
    dk_AppendU32(out, 40);
    dk_AppendU32(out, width);
    dk_AppendU32(out, height);
    dk_AppendU16(out, 1);
    dk_AppendU16(out, static_cast<uint16_t>(bits));
    dk_AppendU32(out, 0); // no compression
    dk_AppendU32(out, pixelBytes);
    dk_AppendU32(out, 2835);
    dk_AppendU32(out, 2835);
    // In a BMP a count of 0 means the full palette for the bit depth, and the table itself is
    // still written.
    dk_AppendU32(out, zeroCount && colourCount == 256 ? 0 : colourCount);
    dk_AppendU32(out, 0);
    for (uint32_t i = 0; i < colourCount; ++i) {
        // BMP colours are stored blue first, so the triple is read backwards.
        auto at = [&](uint32_t k) -> uint8_t { return 3 * i + k < palette.size() ? palette[3 * i + k] : 0; };
        out.push_back(at(2));
        out.push_back(at(1));
        out.push_back(at(0));
        out.push_back(0);
    }
    // Testing before the decrement lets y reach 0 without wrapping.
    for (uint32_t y = height; y-- > 0;) {
        for (uint32_t x = 0; x < rowBytes; ++x) {
            size_t i = static_cast<size_t>(y) * rowBytes + x;
            out.push_back(i < rows.size() ? rows[i] : 0);
        }
    }
    return out;
}
