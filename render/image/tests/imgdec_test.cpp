// Image decoders: round trips through our writers, the variants each format
// takes, and damaged or short files (every prefix of a good file is refused).
#include "render/image/dds.h"
#include "render/image/imgdec.h"
#include "render/image/tests/imgfixture.h"

#include "platform/jpeg.h"
#include "platform/png.h"
#include "tools/datakit/dkdds.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using imgtest::opaque;
using imgtest::pattern;

namespace {

// Builds pictures in memory with the project's writers, decodes them, and compares pixels, error
// codes and leftover output. A table of formats drives two parameterised tests, one for the full
// round trip and one that cuts the file at each possible length. The tests after it patch single
// header or data bytes to reach one particular rule of a format. The DDS tests at the end also
// call the parser and the block decoder directly. Pixels are 0xAARRGGBB with the top row first
// throughout.
std::vector<uint32_t> greyOf(const std::vector<uint32_t>& p)
{
    std::vector<uint32_t> g(p.size());
    // The low byte, blue, is copied into the three colour channels: 0x11223344 becomes 0xFF444444.
    // One byte times 0x010101 cannot carry into its neighbour.
    for (size_t i = 0; i < p.size(); i++)
        g[i] = 0xFF000000u | (p[i] & 0xFF) * 0x010101u;
    return g;
}

// One row of the format table. The write function turns the pattern into a file, and expect gives
// what should come back, since some formats lose alpha or colour on the way.
struct RoundTrip {
    const char* name;
    std::function<std::vector<uint8_t>(const std::vector<uint32_t>&)> write;
    std::function<std::vector<uint32_t>(const std::vector<uint32_t>&)> expect;
    ImgKind kind;
};

// The sides are uneven on purpose of coverage: a 24-bit row of 9 pixels takes 27 bytes, which BMP
// pads to 28, and unequal sides expose swapped width and height.
const uint32_t kW = 9, kH = 6;

std::vector<RoundTrip> roundTrips()
{
    auto same = [](const std::vector<uint32_t>& p) { return p; };
    auto tga = [](uint32_t type, uint32_t bits, bool top) {
        // The captures are copies because this function outlives the call that made it; references
        // to type, bits and top would dangle.
        return [=](const std::vector<uint32_t>& p) {
            DkTgaOptions o;
            o.type = type;
            o.bits = bits;
            o.topDown = top;
            // A non-empty id field moves the data from offset 18 to 21, so a decoder that ignores
            // the id length reads wrong pixels.
            o.idLength = 3;
            return dktga_Build(kW, kH, p, o);
        };
    };
    // The 5:6:5 row expects its colours back exactly, so the pattern must contain just colours
    // that 5:6:5 can hold. A change to the pattern has to keep that.
    return {
        {"tga32", tga(2, 32, false), same, IMG_TGA},
        {"tga24", tga(2, 24, false), opaque, IMG_TGA},
        {"tga32_top_down", tga(2, 32, true), same, IMG_TGA},
        {"tga32_rle", tga(10, 32, false), same, IMG_TGA},
        {"tga24_rle_top_down", tga(10, 24, true), opaque, IMG_TGA},
        {"tga_grey", tga(3, 8, false), greyOf, IMG_TGA},
        {"tga_grey_rle", tga(11, 8, false), greyOf, IMG_TGA},
        {"dds_argb", [](const std::vector<uint32_t>& p) { return dkdds_Build(kW, kH, DKDDS_A8R8G8B8, p); }, same,
         IMG_DDS},
        {"dds_xrgb", [](const std::vector<uint32_t>& p) { return dkdds_Build(kW, kH, DKDDS_X8R8G8B8, p); }, opaque,
         IMG_DDS},
        {"dds_565", [](const std::vector<uint32_t>& p) { return dkdds_Build(kW, kH, DKDDS_R5G6B5, p); }, opaque,
         IMG_DDS},
        {"pcx24", [](const std::vector<uint32_t>& p) { return imgtest::pcx24(kW, kH, p); }, opaque, IMG_PCX},
        {"bmp24", [](const std::vector<uint32_t>& p) { return imgtest::bmp24(kW, kH, p); }, opaque, IMG_BMP},
        {"png", [](const std::vector<uint32_t>& p) { return platpng_Encode(p.data(), kW, kH); }, same, IMG_PNG},
    };
}

class ImgRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

} // namespace

TEST_P(ImgRoundTrip, decodes_what_the_writer_stored)
{
    const RoundTrip& c = GetParam();
    std::vector<uint32_t> px = pattern(kW, kH);
    std::vector<uint8_t> file = c.write(px);
    EXPECT_EQ(imgdec_Detect(file.data(), file.size()), c.kind);
    ImgPixels out;
    ASSERT_EQ(imgdec_Decode(file.data(), file.size(), &out), IMGDEC_OK);
    EXPECT_EQ(out.width, kW);
    EXPECT_EQ(out.height, kH);
    EXPECT_EQ(out.pixels, c.expect(px));
}

TEST_P(ImgRoundTrip, every_shorter_prefix_is_refused)
{
    const RoundTrip& c = GetParam();
    std::vector<uint8_t> file = c.write(pattern(kW, kH));
    // Counting from 0 includes the empty file, whose data pointer may be null.
    for (size_t n = 0; n < file.size(); n++) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + long(n)); // exact size: the sanitizer sees over-reads
        ImgPixels out;
        // TGA has no signature, so it goes straight to its own decoder. The refusal then comes
        // from the decoder's length checks and not from a failed format detection.
        int32_t r = c.kind == IMG_TGA ? imgdec_DecodeTga(cut.data(), cut.size(), TGA_FULL, &out)
                                      : imgdec_Decode(cut.data(), cut.size(), &out);
        // a PNG's trailing chunk end is not needed for its pixels
        if (c.kind == IMG_PNG && r == IMGDEC_OK)
            continue;
        EXPECT_NE(r, IMGDEC_OK) << c.name << " cut at " << n;
        // A decoder that fails halfway must also drop the pixels it has already produced.
        EXPECT_TRUE(out.pixels.empty()) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImgRoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const ::testing::TestParamInfo<RoundTrip>& i) { return std::string(i.param.name); });

TEST(ImgTga, colour_mapped_picture_takes_its_map_entries)
{
    std::vector<uint32_t> map = {0x102030, 0xA0B0C0, 0xFFFFFF};
    std::vector<uint8_t> idx = {0, 1, 2, 1, 0, 2};
    DkTgaOptions o;
    o.type = 1;
    o.bits = 8;
    std::vector<uint8_t> f = dktga_Build(3, 2, {}, o, map, idx);
    // Both rule sets take type 1 with a 24-bit map and must agree on it, with alpha set to 255.
    for (TgaRules rules : {TGA_FULL, TGA_GAME}) {
        ImgPixels out;
        ASSERT_EQ(imgdec_DecodeTga(f.data(), f.size(), rules, &out), IMGDEC_OK);
        std::vector<uint32_t> want = {0xFF102030, 0xFFA0B0C0, 0xFFFFFFFF, 0xFFA0B0C0, 0xFF102030, 0xFFFFFFFF};
        EXPECT_EQ(out.pixels, want);
    }
}

// Each map has two entries, so valid indices are 0 and 1. The run-length type 9 is tried with
// index 5 under the full rules. The game rules turn type 9 into zeros without looking at indices,
// so they are tested with type 1 and index 2, the first one out of range.
TEST(ImgTga, index_outside_the_colour_map_is_damage)
{
    DkTgaOptions o;
    o.type = 9;
    o.bits = 8;
    std::vector<uint8_t> f = dktga_Build(4, 1, {}, o, {0x10, 0x20}, {0, 1, 5, 1});
    ImgPixels out;
    EXPECT_EQ(imgdec_DecodeTga(f.data(), f.size(), TGA_FULL, &out), IMGDEC_ERR_DAMAGED);
    o.type = 1;
    f = dktga_Build(4, 1, {}, o, {0x10, 0x20}, {0, 1, 2, 1});
    EXPECT_EQ(imgdec_DecodeTga(f.data(), f.size(), TGA_GAME, &out), IMGDEC_ERR_DAMAGED);
}

TEST(ImgTga, game_rules_read_bottom_up_and_zero_other_types)
{
    std::vector<uint32_t> px = pattern(4, 3);
    DkTgaOptions o;
    o.topDown = true; // the origin bit is not consulted
    std::vector<uint8_t> f = dktga_Build(4, 3, px, o);
    ImgPixels out;
    ASSERT_EQ(imgdec_DecodeTga(f.data(), f.size(), TGA_GAME, &out), IMGDEC_OK);
    // The file stores its top row first, but the game rules take the first stored row as the
    // bottom one. The picture comes out flipped: output row 0 is source row 2, and output row 2 is
    // source row 0.
    EXPECT_EQ(out.pixels[0], px[2 * 4]);
    EXPECT_EQ(out.pixels[2 * 4 + 3], px[3]);

    o = DkTgaOptions();
    o.type = 9;
    o.bits = 8;
    f = dktga_Build(5, 7, {}, o, {0x10}, std::vector<uint8_t>(35, 0));
    ASSERT_EQ(imgdec_DecodeTga(f.data(), f.size(), TGA_GAME, &out), IMGDEC_OK);
    EXPECT_EQ(out.width, 5u);
    EXPECT_EQ(out.height, 7u);
    // The output object still held the 4x3 picture, so this also shows that its old contents are
    // replaced.
    EXPECT_EQ(out.pixels, std::vector<uint32_t>(35, 0));
}

TEST(ImgTga, run_past_the_last_pixel_stops_at_the_full_image)
{
    // one repeat packet of 128 pixels for a 2x2 picture
    std::vector<uint8_t> f = dktga_Build(2, 2, {}, DkTgaOptions());
    // This keeps the bare 18-byte header. Type 10 with 24 bits is then patched in, and the packet
    // is added by hand.
    f.resize(18);
    f[2] = 10;
    f[16] = 24;
    // The high bit of 0xFF marks a repeat packet and the low seven bits give 127 + 1 = 128 pixels.
    // The bytes 1, 2, 3 are blue, green and red, hence 0xFF030201. Four pixels fill the picture
    // and the other 124 are ignored without an error.
    f.insert(f.end(), {0xFF, 1, 2, 3});
    ImgPixels out;
    ASSERT_EQ(imgdec_DecodeTga(f.data(), f.size(), TGA_FULL, &out), IMGDEC_OK);
    EXPECT_EQ(out.pixels, std::vector<uint32_t>(4, 0xFF030201));
}

TEST(ImgTga, huge_header_on_little_data_is_refused_before_allocating)
{
    std::vector<uint8_t> f = dktga_Build(1, 1, {0}, DkTgaOptions());
    // 0x3F3F is 16191, just under the default limit of 16384, so the first call gets past the size
    // check and fails on the missing data. Such a picture would need about 1 GB of pixels. With a
    // limit of 1024 the size error is reported before the short data.
    f[12] = f[13] = f[14] = f[15] = 0x3F; // 16191 x 16191
    ImgPixels out;
    EXPECT_EQ(imgdec_DecodeTga(f.data(), f.size(), TGA_FULL, &out), IMGDEC_ERR_SHORT);
    EXPECT_EQ(imgdec_DecodeTga(f.data(), f.size(), TGA_FULL, &out, 1024), IMGDEC_ERR_SIZE);
}

TEST(ImgPcx, padding_byte_of_odd_widths_is_dropped)
{
    std::vector<uint8_t> idx(33 * 2);
    // The last two values are 192 and 195. PCX reads bytes from 0xC0 up as run headers, so these
    // have to be stored as runs of one and are covered here too.
    for (size_t i = 0; i < idx.size(); i++)
        idx[i] = uint8_t(i * 3);
    std::vector<uint8_t> f = dkpcx_Build(33, 2, idx, imgtest::greyPalette());
    ImgPixels out;
    ASSERT_EQ(imgdec_DecodePcx(f.data(), f.size(), &out), IMGDEC_OK);
    ASSERT_EQ(out.width, 33u);
    for (size_t i = 0; i < idx.size(); i++) {
        uint32_t g = 255 - idx[i];
        ASSERT_EQ(out.pixels[i], 0xFF000000u | g * 0x010101u) << i;
    }
    uint32_t w, h;
    std::vector<uint8_t> got;
    uint8_t pal[768];
    ASSERT_EQ(imgdec_DecodePcxIndexed(f.data(), f.size(), &w, &h, &got, pal), IMGDEC_OK);
    EXPECT_EQ(got, idx);
    // Byte 3 is the red of entry 1, and the grey palette counts down from 255.
    EXPECT_EQ(pal[3], 254);
}

TEST(ImgPcx, runs_beyond_the_data_and_bad_headers_are_refused)
{
    std::vector<uint8_t> f = dkpcx_Build(4, 4, std::vector<uint8_t>(16, 7), imgtest::greyPalette());
    ImgPixels out;
    // a run header as the very last data byte: its value byte would be the palette marker
    std::vector<uint8_t> g(f.begin(), f.begin() + 128);
    // 0xC4 announces a run of four. The last 769 bytes of the good file, the marker and 768
    // palette bytes, follow at once, so the decoder has to end the picture data before the marker
    // and not use it as the run's value.
    g.push_back(0xC4);
    g.insert(g.end(), f.end() - 769, f.end());
    EXPECT_EQ(imgdec_DecodePcx(g.data(), g.size(), &out), IMGDEC_ERR_SHORT);
    std::vector<uint8_t> narrow = f;
    // Bytes 66 and 67 hold the bytes per line, low byte first. Two bytes cannot cover a width of
    // 4.
    narrow[66] = 2; // fewer bytes per line than the width
    EXPECT_EQ(imgdec_DecodePcx(narrow.data(), narrow.size(), &out), IMGDEC_ERR_DAMAGED);
    std::vector<uint8_t> four = f;
    four[3] = 4;
    // Four bits is a real PCX depth, so the result is "unsupported" and the header still reports
    // its depth, which lets a caller tell this case from a damaged file.
    EXPECT_EQ(imgdec_DecodePcx(four.data(), four.size(), &out), IMGDEC_ERR_UNSUPPORTED);
    EXPECT_EQ(imgdec_PcxBits(four.data(), four.size()), 4);
    std::vector<uint8_t> inverted = f;
    // The width is xmax - xmin + 1, here 0 - 3 + 1 = -2. Unchecked, it would become a huge number
    // once unsigned.
    inverted[8] = 0;
    inverted[4] = 3; // xmax below xmin
    EXPECT_EQ(imgdec_DecodePcx(inverted.data(), inverted.size(), &out), IMGDEC_ERR_FORMAT);
}

TEST(ImgPcx, every_prefix_of_an_8_bit_file_is_refused)
{
    std::vector<uint8_t> idx(10 * 5);
    // The first two lines hold 0xC9, a value that itself looks like a run header, and the other
    // three hold 20 to 49, which can be stored as they are. The cuts therefore fall in both kinds
    // of data.
    for (size_t i = 0; i < idx.size(); i++)
        idx[i] = uint8_t(i < 20 ? 0xC9 : i);
    std::vector<uint8_t> f = dkpcx_Build(10, 5, idx, imgtest::greyPalette());
    for (size_t n = 0; n < f.size(); n++) {
        std::vector<uint8_t> cut(f.begin(), f.begin() + long(n));
        ImgPixels out;
        EXPECT_NE(imgdec_DecodePcx(cut.data(), cut.size(), &out), IMGDEC_OK) << n;
    }
}

TEST(ImgBmp, palette_bitmap_and_index_outside_the_palette)
{
    std::vector<uint8_t> pal = {10, 20, 30, 40, 50, 60};
    std::vector<uint8_t> rows = {0, 1, 1, 0, 1, 1, 0, 0};
    std::vector<uint8_t> f = dkbmp_Build(4, 2, 8, rows, pal, 2);
    ImgPixels out;
    ASSERT_EQ(imgdec_DecodeBmp(f.data(), f.size(), &out), IMGDEC_OK);
    // Palette entry 0 is red 10, green 20, blue 30. The two rows begin with different indices, so
    // a wrong row order would show here.
    EXPECT_EQ(out.pixels[0], 0xFF0A141Eu);
    EXPECT_EQ(out.pixels[1], 0xFF28323Cu);
    // An 8-bit pixel can name 256 colours but this palette has two, so index 9 must be refused and
    // not read beyond the table.
    rows[3] = 9;
    f = dkbmp_Build(4, 2, 8, rows, pal, 2);
    EXPECT_EQ(imgdec_DecodeBmp(f.data(), f.size(), &out), IMGDEC_ERR_DAMAGED);
}

TEST(ImgJpeg, colour_survives_lossy_coding_roughly_and_damage_is_refused)
{
    std::vector<uint32_t> px(16 * 16, 0xFF3080C0u);
    std::vector<uint8_t> f = platjpeg_Encode(px.data(), 16, 16, 95);
    ASSERT_FALSE(f.empty());
    ImgPixels out;
    ASSERT_EQ(imgdec_Decode(f.data(), f.size(), &out), IMGDEC_OK);
    ASSERT_EQ(out.pixels.size(), px.size());
    uint32_t v = out.pixels[100];
    EXPECT_EQ(v >> 24, 255u);
    // JPEG is lossy, so each channel may be off by 4. Alpha is not stored and must be exactly 255.
    EXPECT_NEAR(double((v >> 16) & 255), 0x30, 4);
    EXPECT_NEAR(double((v >> 8) & 255), 0x80, 4);
    EXPECT_NEAR(double(v & 255), 0xC0, 4);
    std::vector<uint8_t> cut(f.begin(), f.begin() + 40);
    EXPECT_NE(imgdec_Decode(cut.data(), cut.size(), &out), IMGDEC_OK);
    EXPECT_EQ(imgdec_DecodeJpeg(f.data(), f.size(), &out, 8), IMGDEC_ERR_SIZE);
    // Cut inside the picture data: the library would pad it with grey.
    std::vector<uint32_t> busy(64 * 64);
    // The multiplier scatters the colours like noise. Noise compresses badly, so most of the file
    // is picture data and a cut at three quarters falls inside it, not in the headers.
    for (size_t i = 0; i < busy.size(); i++)
        busy[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    std::vector<uint8_t> g = platjpeg_Encode(busy.data(), 64, 64, 90);
    ASSERT_EQ(imgdec_Decode(g.data(), g.size(), &out), IMGDEC_OK);
    std::vector<uint8_t> early(g.begin(), g.begin() + std::ptrdiff_t(g.size() * 3 / 4));
    EXPECT_EQ(imgdec_Decode(early.data(), early.size(), &out), IMGDEC_ERR_DAMAGED);
    // The decode of the whole file had filled this object, so the failed call must empty it.
    EXPECT_TRUE(out.pixels.empty());
}

// PNG's chunk check value (CRC-32, reflected), so patched headers stay valid chunks.
uint32_t pngCrc(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        // Bits are taken lowest first, which is why the register shifts right and the polynomial
        // is in its reversed form.
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

TEST(ImgPng, a_header_promising_more_than_the_file_can_hold_is_damage)
{
    std::vector<uint32_t> px = pattern(20, 10);
    std::vector<uint8_t> f = platpng_Encode(px.data(), 20, 10);
    ASSERT_TRUE(platpng_FitsFile(f.data(), f.size()));
    std::vector<uint8_t> big = f;
    // The width is at offset 16 and the height at 20, high byte first. 0x3E80 is 16000, below the
    // side limit, so the refusal cannot come from the size check.
    for (int i = 16; i < 24; i += 4) {
        big[i] = 0, big[i + 1] = 0, big[i + 2] = 0x3E, big[i + 3] = 0x80; // 16000
    }
    // The check value covers the chunk type and its 13 data bytes, 17 in total from offset 12, and
    // is stored at offset 29. Without this update the chunk would be refused for a bad check value
    // and the size rule would go untested.
    uint32_t crc = pngCrc(big.data() + 12, 17);
    for (int i = 0; i < 4; i++)
        big[29 + i] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_FALSE(platpng_FitsFile(big.data(), big.size()));
    ImgPixels out;
    EXPECT_EQ(imgdec_DecodePng(big.data(), big.size(), &out), IMGDEC_ERR_DAMAGED);
    EXPECT_TRUE(out.pixels.empty());
    // A large plain picture packs tightly and still fits.
    std::vector<uint32_t> plain(1024 * 1024, 0xFF336699u);
    std::vector<uint8_t> p = platpng_Encode(plain.data(), 1024, 1024);
    // This guards the other side of the rule: about 4 MB of one colour packs into a very small
    // file, and a bound set too tight would refuse it.
    EXPECT_TRUE(platpng_FitsFile(p.data(), p.size()));
    ASSERT_EQ(imgdec_DecodePng(p.data(), p.size(), &out), IMGDEC_OK);
    EXPECT_EQ(out.pixels[12345], 0xFF336699u);
}

TEST(ImgPng, too_large_for_the_limit_and_damaged_data)
{
    std::vector<uint32_t> px = pattern(20, 10);
    std::vector<uint8_t> f = platpng_Encode(px.data(), 20, 10);
    ImgPixels out;
    // The width of 20 is over the limit while the height of 10 is not, so one side is enough.
    EXPECT_EQ(imgdec_DecodePng(f.data(), f.size(), &out, 16), IMGDEC_ERR_SIZE);
    std::vector<uint8_t> bad = f;
    // The header chunk ends at offset 33 and the closing chunk takes the last 12 bytes. Both stay
    // intact, so the damage lies between them.
    for (size_t i = 40; i < bad.size() - 12; i++)
        bad[i] ^= 0x5A;
    EXPECT_NE(imgdec_DecodePng(bad.data(), bad.size(), &out), IMGDEC_OK);
}

// ---- DDS ----

struct DxtCase {
    const char* name;
    uint32_t format;
};

class ImgDxt : public ::testing::TestWithParam<DxtCase> {};

TEST_P(ImgDxt, solid_blocks_decode_exactly_and_the_mip_chain_is_laid_out)
{
    const uint32_t format = GetParam().format;
    // 8x8: four blocks of different 5:6:5-exact colours; alpha 0xFF
    std::vector<uint32_t> px(64);
    // The last colour survives the trip through 5:6:5: red 0x84 is stored as 16 and widens to 16 *
    // 8 + 16 / 4 = 132, which is 0x84 again. A colour that did not would break the exact
    // comparison below.
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF84C310u};
    for (uint32_t y = 0; y < 8; y++)
        for (uint32_t x = 0; x < 8; x++)
            px[y * 8 + x] = colours[(y / 4) * 2 + x / 4];
    std::vector<uint8_t> f = dkdds_Build(8, 8, format, px, 4);
    DdsImage img;
    ASSERT_EQ(dds_Parse(f.data(), f.size(), &img), DDS_OK);
    EXPECT_EQ(img.format, format);
    ASSERT_EQ(img.levelCount, 4u);
    uint32_t block = format == DKDDS_DXT1 ? 8 : 16;
    EXPECT_EQ(img.levels[0].size, 4 * block);
    EXPECT_EQ(img.levels[3].width, 1u);
    // A 1x1 level still takes a whole 4x4 block. The chain 8, 4, 2, 1 therefore needs 4 + 1 + 1 +
    // 1 = 7 blocks.
    EXPECT_EQ(img.levels[3].size, block);
    // Level offsets count from the start of the file, and the last level ends exactly at its end.
    EXPECT_EQ(img.levels[3].offset + img.levels[3].size, f.size());
    std::vector<uint32_t> out;
    ASSERT_EQ(dds_DecodeLevel(&img, 0, &out), DDS_OK);
    EXPECT_EQ(out, px);
    // a chain one level short of its count
    std::vector<uint8_t> cut(f.begin(), f.end() - block);
    EXPECT_EQ(dds_Parse(cut.data(), cut.size(), &img), DDS_ERR_SHORT);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImgDxt,
                         ::testing::Values(DxtCase{"dxt1", DKDDS_DXT1}, DxtCase{"dxt3", DKDDS_DXT3},
                                           DxtCase{"dxt5", DKDDS_DXT5}),
                         [](const ::testing::TestParamInfo<DxtCase>& i) { return std::string(i.param.name); });

TEST(ImgDds, dxt1_three_colour_mode_gives_transparent_black)
{
    // c0 <= c1: index 3 is transparent, index 2 the mean
    const uint8_t block[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0, 0, 0};
    uint32_t out[16];
    // The index byte 0xE4 is 11 10 01 00 in binary. Two bits are taken per pixel from the low end,
    // so the first four pixels use indices 0, 1, 2 and 3.
    dds_DecodeBlock(1, block, out);
    EXPECT_EQ(out[0], 0xFF000000u); // index 0: c0 black
    EXPECT_EQ(out[1], 0xFFFFFFFFu); // index 1: c1 white
    EXPECT_EQ(out[2], 0xFF7F7F7Fu); // index 2: the mean
    EXPECT_EQ(out[3], 0x00000000u); // index 3: transparent
}

TEST(ImgDds, dxt3_and_dxt5_alpha)
{
    uint8_t b3[16] = {0x10, 0xF0};
    uint32_t out[16];
    // DXT3 stores four bits of alpha per pixel, low half first, widened by 17: byte 0x10 gives 0
    // and 1 * 17 = 0x11, and byte 0xF0 gives 0 and 0xFF.
    dds_DecodeBlock(3, b3, out);
    EXPECT_EQ(out[0] >> 24, 0x00u);
    EXPECT_EQ(out[1] >> 24, 0x11u);
    EXPECT_EQ(out[2] >> 24, 0x00u);
    EXPECT_EQ(out[3] >> 24, 0xFFu);
    // DXT5 eight-alpha mode: a0 = 200, a1 = 60; index 1 gives a1, index 2 (6*200 + 60) / 7
    uint8_t b5[16] = {200, 60, uint8_t(0 | 1 << 3 | 2 << 6), 0};
    // The eight-alpha mode applies because the first alpha is greater than the second. Indices are
    // three bits wide, so the third pixel's index crosses into the next byte, which is 0 here. Its
    // alpha is 1260 / 7 = 180.
    dds_DecodeBlock(5, b5, out);
    EXPECT_EQ(out[0] >> 24, 200u);
    EXPECT_EQ(out[1] >> 24, 60u);
    EXPECT_EQ(out[2] >> 24, (6u * 200 + 60) / 7);
}

TEST(ImgDds, headers_that_contradict_themselves)
{
    std::vector<uint8_t> f = dkdds_Build(4, 4, DKDDS_DXT1, std::vector<uint32_t>(16, 0xFF000000u));
    DdsImage img;
    // Each call patches a fresh copy with a low-byte-first value, so the cases don't affect each
    // other. Offsets include the four signature bytes at the start of the file.
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> g = f;
        for (int i = 0; i < 4; i++)
            g[at + i] = uint8_t(v >> (8 * i));
        return dds_Parse(g.data(), g.size(), &img);
    };
    EXPECT_EQ(with(4, 123), DDS_ERR_FORMAT);              // header size
    EXPECT_EQ(with(12, 0), DDS_ERR_FORMAT);               // height 0
    EXPECT_EQ(with(16, 70000), DDS_ERR_FORMAT);           // width over the limit
    EXPECT_EQ(with(84, 0x31545846), DDS_ERR_UNSUPPORTED); // unknown four-cc
    std::vector<uint8_t> g = f;
    g[8] |= 0x02; // mip count flag (bit 17 of the flags)
    // The flags start at byte 8, so byte 10 holds bits 16 to 23 and 0x02 there is bit 17. A 4x4
    // picture has three levels at most, 4, 2 and 1, so a count of nine contradicts its size.
    g[10] |= 0x02;
    for (int i = 0; i < 4; i++)
        g[28 + i] = uint8_t(9 >> (8 * i)); // nine levels for 4x4
    EXPECT_EQ(dds_Parse(g.data(), g.size(), &img), DDS_ERR_FORMAT);
}
