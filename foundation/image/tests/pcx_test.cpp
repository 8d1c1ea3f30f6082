/*
 * Writes picture files made by the data-kit builders into a test folder, loads them through
 * pcx_LoadImage and checks the pixel block and the record from pcx_GetImageInfo. Picture owns the
 * block under test and frees it before the next load and at tear-down. RefusedPicture feeds in
 * files that must give null, many of them a sound file with one thing changed. The loads share one
 * record, so a test reads it before loading again.
 */
#include "foundation/files/tests/fixture.h"
#include "foundation/image/pcx.h"
#include "tools/datakit/pcx.h"
#include "tools/datakit/pff.h"

#include <algorithm>
#include <cstring>

using filetest::writeBytes;

namespace {

// Entry n has red, green and blue all equal to n: bytes 300 to 302 hold 300 / 3 = 100.
std::vector<uint8_t> grey()
{
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 768; ++i)
        p[i] = static_cast<uint8_t>(i / 3);
    return p;
}

// A PCX with the given run data for a width x height picture.
std::vector<uint8_t> pcxWithData(uint32_t width, uint32_t height, const std::vector<uint8_t>& data)
{
    // The builder is called for its header alone: resize keeps the first 128 bytes and drops its
    // own runs and palette.
    std::vector<uint8_t> b = dkpcx_Build(width, height, std::vector<uint8_t>(width * height, 0), grey());
    b.resize(128);
    b.insert(b.end(), data.begin(), data.end());
    // The byte 12 marks the palette, which takes the last 768 bytes; the file comes to 128 + data
    // + 769.
    b.push_back(12);
    std::vector<uint8_t> pal = grey();
    b.insert(b.end(), pal.begin(), pal.end());
    return b;
}

class Picture : public filetest::InFolder {
protected:
    // The returned block stays the fixture's: a test must not free it, and it is gone at the next
    // load. A refused file leaves pixels_ null, so nothing is freed twice.
    uint8_t* load(const std::vector<uint8_t>& bytes, const char* name = "pic.pcx")
    {
        writeBytes(name, bytes);
        if (pixels_)
            mem_FreeMem(pixels_);
        pixels_ = static_cast<uint8_t*>(pcx_LoadImage(name));
        return pixels_;
    }
    void TearDown() override
    {
        if (pixels_)
            mem_FreeMem(pixels_);
        filetest::InFolder::TearDown();
    }
    uint8_t* pixels_ = nullptr;
    const PcxImageInfo& info() { return *pcx_GetImageInfo(); }
};

TEST_F(Picture, pcx_round_trip_gives_pixels_and_palette)
{
    // 0xC7 has its two top bits set, so PCX can store it only as a run; nine of them span the
    // first row and half of the second. The rest, 9 * 11 = 99 up to 17 * 11 = 187, lie below 0xC0
    // and can stand as literals.
    std::vector<uint8_t> px(6 * 3);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>(i < 9 ? 0xC7 : i * 11);
    ASSERT_NE(load(dkpcx_Build(6, 3, px, grey())), nullptr);
    EXPECT_EQ(info().width, 6u);
    EXPECT_EQ(info().height, 3u);
    EXPECT_EQ(info().byteSize, 18u);
    EXPECT_EQ(info().depth, 8u);
    EXPECT_EQ(info().sourceBits, 8u);
    EXPECT_EQ(std::memcmp(pixels_, px.data(), px.size()), 0);
    EXPECT_EQ(info().palette[100][0], 100);
    EXPECT_STREQ(mem_GetBlockName(pixels_), "PCX Image");
}

TEST_F(Picture, odd_width_pcx_reports_bytes_per_line)
{
    // PCX lines hold an even number of bytes, so 101 pixels take 102 and the record shows the
    // padded width: 102 * 2 = 204.
    ASSERT_NE(load(dkpcx_Build(101, 2, std::vector<uint8_t>(202, 5), grey())), nullptr);
    EXPECT_EQ(info().width, 102u);
    EXPECT_EQ(info().byteSize, 204u);
}

struct RunCase {
    // Becomes the test's name, so letters, digits and underscores only, and no duplicates.
    const char* what;
    std::vector<uint8_t> data;
    std::vector<uint8_t> pixels; // 4 x 2 picture
};

class PcxRuns : public Picture, public ::testing::WithParamInterface<RunCase> {
protected:
    void TearDown() override { Picture::TearDown(); }
};

TEST_P(PcxRuns, decode_as_stored)
{
    ASSERT_NE(load(pcxWithData(4, 2, GetParam().data)), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels_, pixels_ + 8), GetParam().pixels);
}

// The low six bits of a byte from 0xC0 up are the run count. In the second case 0xFF asks for 63
// bytes with 7 left, so 7 are written and 56 dropped. In the third 0xC8 fills all 8 pixels and the
// two zero bytes behind it are left over.
INSTANTIATE_TEST_SUITE_P(Data, PcxRuns,
                         ::testing::Values(
                             // 0xC0 writes its value once, 0xC5 five times, 0xBF is a value of its own.
                             RunCase{"run_counts_and_a_literal",
                                     {0xC0, 0x37, 0xC5, 0x37, 0xBF, 0x01},
                                     {0x37, 0x37, 0x37, 0x37, 0x37, 0x37, 0xBF, 0x01}},
                             // A run past the end of the picture fills it and stops.
                             RunCase{"run_past_the_end_stops", {0x01, 0xFF, 0x09}, {0x01, 9, 9, 9, 9, 9, 9, 9}},
                             RunCase{"one_run_fills_the_picture",
                                     {0xC8, 0x42, 0x00, 0x00},
                                     {0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42}}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(Picture, bmp_rows_are_reversed_and_palette_is_bgr)
{
    // Three different values in entry 0 reveal a swap of red and blue, which a grey palette would
    // hide.
    std::vector<uint8_t> pal(256 * 3, 0);
    pal[0] = 0x30; // red
    pal[1] = 0x20;
    pal[2] = 0x10;
    // Top row first here; the writer stores them bottom-up as BMP does.
    std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> bmp = dkbmp_Build(4, 2, 8, rows, pal, 256);
    // The palette starts at 14 + 40 = 54 and takes 256 * 4 = 1024 bytes, which puts the pixels at
    // 1078.
    EXPECT_EQ(bmp[54], 0x10); // stored blue, green, red, 0
    EXPECT_EQ(bmp[56], 0x30);
    // The file's first row is the picture's bottom row.
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 1078, bmp.end()), (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));
    ASSERT_NE(load(bmp, "pic.bmp"), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels_, pixels_ + 8), rows);
    EXPECT_EQ(info().palette[0][0], 0x30);
    EXPECT_EQ(info().palette[0][1], 0x20);
    EXPECT_EQ(info().palette[0][2], 0x10);
    EXPECT_EQ(info().colourCount, 256u);
}

TEST_F(Picture, bmp_with_colour_count_zero_takes_pixels_from_1078)
{
    std::vector<uint8_t> rows = {9, 8, 7, 6};
    // The full palette is in the file although its count says 0. Taking that 0 literally would put
    // the pixels at 54 and return palette bytes.
    std::vector<uint8_t> bmp = dkbmp_Build(4, 1, 8, rows, grey(), 256, true);
    ASSERT_EQ(bmp.size(), 1078u + 4);
    ASSERT_NE(load(bmp, "pic.bmp"), nullptr);
    EXPECT_EQ(info().colourCount, 256u);
    EXPECT_EQ(std::vector<uint8_t>(pixels_, pixels_ + 4), rows);
}

TEST_F(Picture, four_bit_bmp_stays_packed)
{
    // Two pixels to a byte: 4 * 2 * 4 / 8 = 4 bytes. A row is only 2 bytes long, so this pins the
    // unpadded row layout as well.
    std::vector<uint8_t> rows = {0x12, 0x34, 0x56, 0x78};
    ASSERT_NE(load(dkbmp_Build(4, 2, 4, rows, grey(), 16), "pic.bmp"), nullptr);
    EXPECT_EQ(info().depth, 4u);
    EXPECT_EQ(info().sourceBits, 4u);
    EXPECT_EQ(info().byteSize, 4u);
    EXPECT_EQ(std::vector<uint8_t>(pixels_, pixels_ + 4), rows);
}

TEST_F(Picture, second_load_replaces_size_and_palette)
{
    // Entry 1 of the grey palette is 1, so the 0 expected after the second load shows that the
    // whole palette was replaced, not just entry 0.
    ASSERT_NE(load(dkpcx_Build(2, 2, {1, 2, 3, 4}, grey())), nullptr);
    std::vector<uint8_t> red(768, 0);
    red[0] = 0xFF;
    ASSERT_NE(load(dkpcx_Build(8, 1, std::vector<uint8_t>(8, 0), red)), nullptr);
    EXPECT_EQ(info().width, 8u);
    EXPECT_EQ(info().height, 1u);
    EXPECT_EQ(info().palette[0][0], 0xFF);
    EXPECT_EQ(info().palette[1][0], 0);
}

TEST_F(Picture, picture_in_an_archive_loads)
{
    writeBytes("demores.pff", dkpff_Build({{"sky.pcx", dkpcx_Build(4, 4, std::vector<uint8_t>(16, 3), grey())}}));
    ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, "."), 0);
    // load() would write a loose file, so the loader is called directly; the name exists only
    // inside the archive, in other letter case. Keeping the result in pixels_ lets TearDown free
    // it.
    pixels_ = static_cast<uint8_t*>(pcx_LoadImage("SKY.PCX"));
    ASSERT_NE(pixels_, nullptr);
    EXPECT_EQ(pixels_[15], 3);
}

// Files the loader must refuse without reading past them.
struct BadPicture {
    const char* what;
    std::vector<uint8_t> (*make)();
};

class RefusedPicture : public Picture, public ::testing::WithParamInterface<BadPicture> {
protected:
    void TearDown() override { Picture::TearDown(); }
};

TEST_P(RefusedPicture, gives_null) { EXPECT_EQ(load(GetParam().make()), nullptr); }

// Sound 4 x 4 pictures for the cases to start from, so that a refusal comes from the one thing
// changed.
std::vector<uint8_t> goodPcx() { return dkpcx_Build(4, 4, std::vector<uint8_t>(16, 1), grey()); }
std::vector<uint8_t> goodBmp() { return dkbmp_Build(4, 4, 8, std::vector<uint8_t>(16, 1), grey(), 256); }

INSTANTIATE_TEST_SUITE_P(Files, RefusedPicture,
                         ::testing::Values(BadPicture{"one_bit_pcx",
                                                      [] {
                                                          auto b = goodPcx();
                                                          b[3] = 1;
                                                          return b;
                                                      }},
                                           BadPicture{"version_3_pcx",
                                                      [] {
                                                          auto b = goodPcx();
                                                          b[1] = 3;
                                                          return b;
                                                      }},
                                           BadPicture{"unknown_kind",
                                                      [] { return std::vector<uint8_t>{'G', 'I', 'F', '8', 0, 0}; }},
                                           BadPicture{"three_bytes",
                                                      [] {
                                                          return std::vector<uint8_t>{0x0A, 0x05, 0x01};
                                                      }},
                                           BadPicture{"empty_file", [] { return std::vector<uint8_t>{}; }},
                                           BadPicture{"pcx_shorter_than_896",
                                                      [] {
                                                          auto b = goodPcx();
                                                          // 128 for the header and 768 for the palette make
                                                          // 896, more than the 500 left here.
                                                          b.resize(500);
                                                          return b;
                                                      }},
                                           BadPicture{"pcx_data_ends_early",
                                                      [] {
                                                          // One run gives 3 of 256 pixels. The file has 128 +
                                                          // 2 + 769 = 899 bytes and passes the 896 limit, so
                                                          // the refusal has to come from decoding. The first
                                                          // 576 palette bytes, values 0 to 191, would pass for
                                                          // literals, so decoding must stop where the palette
                                                          // begins.
                                                          return pcxWithData(16, 16, {0xC3, 0x01});
                                                      }},
                                           BadPicture{"pcx_huge_header",
                                                      [] {
                                                          auto b = goodPcx();
                                                          // ymax and bytes per line are both 65535: with ymin
                                                          // 0 the height is 65536, too much for 16 bits, and
                                                          // the picture would need almost 4 GB.
                                                          b[10] = b[11] = b[66] = b[67] = 0xFF;
                                                          return b;
                                                      }},
                                           BadPicture{"pcx_ymax_below_ymin",
                                                      [] {
                                                          auto b = goodPcx();
                                                          // ymin 5 and ymax 1 give 1 - 5 + 1 = -3 rows, which
                                                          // unsigned arithmetic turns into 4294967293.
                                                          b[6] = 5;
                                                          b[10] = 1;
                                                          return b;
                                                      }},
                                           BadPicture{"pcx_zero_width",
                                                      [] {
                                                          auto b = goodPcx();
                                                          b[66] = b[67] = 0;
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_short_header",
                                                      [] {
                                                          auto b = goodBmp();
                                                          b.resize(40);
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_pixels_past_end",
                                                      [] {
                                                          auto b = goodBmp();
                                                          // 1093 bytes where 1078 + 16 = 1094 are needed: a
                                                          // single missing pixel byte is enough.
                                                          b.resize(b.size() - 1);
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_palette_over_256",
                                                      [] {
                                                          auto b = goodBmp();
                                                          dk_PutU32(b, 46, 257);
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_palette_past_end",
                                                      [] {
                                                          auto b = goodBmp();
                                                          // 255 entries end at 54 + 255 * 4 = 1074, far past a
                                                          // file cut to 300 bytes.
                                                          dk_PutU32(b, 46, 255);
                                                          b.resize(300);
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_huge_size",
                                                      [] {
                                                          auto b = goodBmp();
                                                          // The product of these two sizes wraps to 1 in 32
                                                          // bits, which would fit any file, so a 32-bit size
                                                          // check would let it through.
                                                          dk_PutU32(b, 18, 0x7FFFFFFF);
                                                          dk_PutU32(b, 22, 0x7FFFFFFF);
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_top_down",
                                                      [] {
                                                          auto b = goodBmp();
                                                          // A negative height means top row first; read as
                                                          // unsigned it is 4294967292 rows.
                                                          dk_PutU32(b, 22, static_cast<uint32_t>(-4));
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_24_bit",
                                                      [] {
                                                          auto b = goodBmp();
                                                          b[28] = 24;
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_compressed",
                                                      [] {
                                                          auto b = goodBmp();
                                                          // Offset 30 is the compression, where 1 means
                                                          // run-length coded 8-bit pixels.
                                                          dk_PutU32(b, 30, 1);
                                                          return b;
                                                      }},
                                           BadPicture{"bmp_zero_size",
                                                      [] {
                                                          auto b = goodBmp();
                                                          dk_PutU32(b, 18, 0);
                                                          return b;
                                                      }}),
                         [](const ::testing::TestParamInfo<BadPicture>& i) { return std::string(i.param.what); });

TEST_F(Picture, picture_larger_than_the_heap_shows_no_mem_and_gives_null)
{
    // 8000 x 7000 pixels, more than the main heap holds, in full runs of 63.
    const uint32_t w = 8000, h = 7000;
    // 56,000,000 pixels make 888,888 runs of 63 and a last one of 56, 2 bytes each. The file stays
    // below 1.8 MB, so it is the picture that doesn't fit.
    std::vector<uint8_t> runs;
    for (uint64_t left = uint64_t{w} * h; left > 0; left -= std::min<uint64_t>(left, 63)) {
        runs.push_back(static_cast<uint8_t>(0xC0 + std::min<uint64_t>(left, 63)));
        runs.push_back(0x11);
    }
    ASSERT_GT(uint64_t{w} * h, MEM_MAIN_HEAP_SIZE);
    std::vector<uint8_t> pcx = pcxWithData(4, 2, runs);
    // One 32-bit write covers two 16-bit fields, xmax at 8 and ymax at 10, so 6999 goes into the
    // upper half. xmax may be 0 because the width comes from bytes per line.
    dk_PutU32(pcx, 8, (h - 1) << 16);  // xmax 0, ymax h - 1
    pcx[66] = static_cast<uint8_t>(w); // bytes per line
    pcx[67] = static_cast<uint8_t>(w >> 8);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load(pcx), nullptr);
    std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Pcx loadimage: No Mem"), std::string::npos) << shown;
    // The record keeps the size of the failed load, as it is filled before the memory is asked
    // for.
    EXPECT_EQ(info().byteSize, w * h);
}

// Calls the loader directly, since load() would create the file.
TEST_F(Picture, missing_file_gives_null) { EXPECT_EQ(pcx_LoadImage("nothing.pcx"), nullptr); }

} // namespace
