// Image records loaded through the file manager from files our writers made.
#include "render/image/image.h"
#include "render/image/tests/imgfixture.h"
#include "testsupport/case_name.h"

#include "foundation/files/tests/fixture.h"
#include "tools/datakit/dkdds.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"

#include <gtest/gtest.h>

#include <cstring>

using filetest::writeBytes;

namespace {

// Loads small generated pictures through the image record API and checks sizes, names, flags,
// pixels and error codes. A test writes a file into the folder that InFolder supplies, calls a
// loader on a record cleared beforehand, and compares the result with the data it wrote. The
// fixture's two records are shared by the steps of a test, so a later load works on a record that
// already holds a picture. The size and error tests are parameterised and use local records
// instead.
class ImageFiles : public filetest::InFolder {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown. Clearing gives both records a defined
        // state, which the frees in TearDown need even when a test stops at an ASSERT before
        // loading anything.
        filetest::InFolder::SetUp();
        image_Clear(&rec);
        image_ClearIndexed(&idx);
    }
    void TearDown() override
    {
        image_Free(&rec);
        image_FreeIndexed(&idx);
        filetest::InFolder::TearDown();
    }
    uint32_t px(int i) const { return static_cast<const uint32_t*>(rec.pixels)[i]; }
    ImageRecord rec;
    IndexedImageRecord idx;
};

} // namespace

TEST_F(ImageFiles, tga_keeps_32_bit_alpha_and_gives_24_bit_alpha_255)
{
    std::vector<uint32_t> p = imgtest::pattern(4, 2);
    writeBytes("art/colour.tga", dktga_Build(4, 2, p));
    ASSERT_EQ(image_LoadTGA(&rec, "art\\colour.tga"), IMAGE_OK);
    EXPECT_STREQ(rec.name, "colour");
    EXPECT_EQ(rec.width, 4);
    EXPECT_EQ(rec.height, 2);
    EXPECT_EQ(rec.pixelCount, 8);
    // Eight pixels of four bytes make 32, so this compares alpha as well as colour, in the
    // writer's top-first row order.
    EXPECT_EQ(std::memcmp(rec.pixels, p.data(), 32), 0);
    DkTgaOptions o;
    o.bits = 24;
    o.type = 10;
    writeBytes("longername.tga", dktga_Build(4, 2, p, o));
    ASSERT_EQ(image_LoadTGA(&rec, "longername.tga"), IMAGE_OK);
    // The record name holds eight characters at most, so "longername" loses its last two. The
    // extension is dropped too, as "colour" shows above.
    EXPECT_STREQ(rec.name, "longerna");
    EXPECT_EQ(px(5), p[5] | 0xFF000000u);
}

TEST_F(ImageFiles, tga_type_9_loads_at_its_size_with_all_pixels_0)
{
    DkTgaOptions o;
    o.type = 9;
    o.bits = 8;
    // The nine indices all select map entry 0, which is 0x123456. A loader that did apply the map
    // would give non-zero pixels, so the zeros below really show that type 9 is not decoded.
    writeBytes("mapped.tga", dktga_Build(3, 3, {}, o, {0x123456}, std::vector<uint8_t>(9, 0)));
    ASSERT_EQ(image_LoadTGA(&rec, "mapped.tga"), IMAGE_OK);
    EXPECT_EQ(rec.width, 3);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(px(i), 0u);
}

struct Pow2Case {
    int32_t w, h;
    uint16_t lw, lh;
    uint32_t xm, ym, flag;
};
class ImagePow2 : public ::testing::TestWithParam<Pow2Case> {};

TEST_P(ImagePow2, power_of_two_fields)
{
    const Pow2Case& c = GetParam();
    ImageRecord r;
    image_Clear(&r);
    r.width = int16_t(c.w);
    r.height = int16_t(c.h);
    // The name runs from the last backslash to the first dot, so "pic.name.pcx" gives "pic". The
    // remaining fields are derived from the width and height set just above.
    image_SetInfoShort(&r, "a\\b\\pic.name.pcx");
    EXPECT_STREQ(r.name, "pic");
    EXPECT_EQ(r.log2Width, c.lw);
    EXPECT_EQ(r.log2Height, c.lh);
    EXPECT_EQ(r.xMask, c.xm);
    EXPECT_EQ(r.yMask, c.ym);
    EXPECT_EQ(r.flags & IMAGE_FLAG_POW2, c.flag);
}

// Each side has its own fields: 128x100 gives log 7 and mask 127 for the width but zeros for the
// height, and the flag stays clear because one side fails. A side of 1 has log 0 and mask 0, and
// 1x4 does not get the flag either.
INSTANTIATE_TEST_SUITE_P(Sizes, ImagePow2,
                         ::testing::Values(Pow2Case{256, 64, 8, 6, 255, 63, 0x10}, Pow2Case{300, 200, 0, 0, 0, 0, 0},
                                           Pow2Case{2, 16384 / 2, 1, 13, 1, 8191, 0x10}, Pow2Case{1, 4, 0, 2, 0, 3, 0},
                                           Pow2Case{128, 100, 7, 0, 127, 0, 0}),
                         [](const ::testing::TestParamInfo<Pow2Case>& i) {
                             return test_CaseText(i.index, "%dx%d", i.param.w, i.param.h);
                         });

TEST_F(ImageFiles, pcx_33_wide_drops_padding_and_24_bit_takes_its_planes)
{
    std::vector<uint8_t> ix(33 * 3);
    for (size_t i = 0; i < ix.size(); i++)
        ix[i] = uint8_t(i + 1);
    writeBytes("odd.pcx", dkpcx_Build(33, 3, ix, imgtest::greyPalette()));
    ASSERT_EQ(image_LoadPCX(&rec, "odd.pcx"), IMAGE_OK);
    EXPECT_EQ(rec.width, 33);
    EXPECT_STREQ(rec.name, "odd");
    // Pixel 33 is the first of the second row and holds index 34, which the grey palette turns
    // into 255 - 34 = 221. If the padding byte of the odd-width line were kept, this pixel would
    // be wrong.
    EXPECT_EQ(px(33), 0xFF000000u | uint32_t(255 - 34) * 0x010101u);

    // 24-bit PCX has no alpha, so the expected pixels are made opaque before the comparison.
    std::vector<uint32_t> p = imgtest::opaque(imgtest::pattern(5, 3));
    writeBytes("deep.pcx", imgtest::pcx24(5, 3, p));
    ASSERT_EQ(image_LoadPCX(&rec, "deep.pcx"), IMAGE_OK);
    ASSERT_EQ(rec.width, 5);
    EXPECT_EQ(std::memcmp(rec.pixels, p.data(), p.size() * 4), 0);
}

TEST_F(ImageFiles, indexed_pcx_flags_index_0_and_widens_the_palette)
{
    writeBytes("fives.pcx", dkpcx_Build(4, 4, std::vector<uint8_t>(16, 5), imgtest::greyPalette()));
    // The file lies in the folder's root. The loader must not strip the directory and find it
    // there anyway.
    ASSERT_EQ(image_LoadPCXIndexed(&idx, "maps\\fives.pcx"), IMAGE_ERR_NOTFOUND);
    ASSERT_EQ(image_LoadPCXIndexed(&idx, "fives.pcx"), IMAGE_OK);
    EXPECT_EQ(idx.image.flags & IMAGE_FLAG_USES_INDEX0, 0u);
    EXPECT_EQ(idx.image.flags & IMAGE_FLAG_POW2, IMAGE_FLAG_POW2);
    // Unlike the other PCX loader, this one keeps the extension in the name.
    EXPECT_STREQ(idx.image.name, "fives.pcx");
    // The palette lies in the same block as the pixels, right behind the 4 x 4 = 16 index bytes,
    // so it must not be freed on its own.
    ASSERT_EQ(idx.palette, static_cast<uint8_t*>(idx.image.pixels) + 16);
    const uint8_t want[4] = {250, 250, 250, 0}; // entry 5: blue, green, red, 0
    EXPECT_EQ(std::memcmp(idx.palette + 5 * 4, want, 4), 0);

    std::vector<uint8_t> withZero(16, 5);
    // A single 0 among sixteen indices is enough to set the flag.
    withZero[9] = 0;
    writeBytes("zero.pcx", dkpcx_Build(4, 4, withZero, imgtest::greyPalette()));
    ASSERT_EQ(image_LoadPCXIndexed(&idx, "zero.pcx"), IMAGE_OK);
    EXPECT_EQ(idx.image.flags & IMAGE_FLAG_USES_INDEX0, IMAGE_FLAG_USES_INDEX0);
}

struct ErrorCase {
    const char* what;
    int loader; // 0 PCX, 1 PCX indexed, 2 TGA, 3 DDS
    std::vector<uint8_t> file;
    int32_t result;
};

class ImageErrors : public filetest::InFolder, public ::testing::WithParamInterface<ErrorCase> {};

std::vector<ErrorCase> errorCases()
{
    std::vector<uint8_t> pcx = dkpcx_Build(8, 8, std::vector<uint8_t>(64, 3), imgtest::greyPalette());
    std::vector<uint8_t> pcx4 = pcx;
    // Byte 3 of a PCX header is the bits per pixel. The rest stays valid, so the loaders must
    // report the depth and not damage.
    pcx4[3] = 4;
    std::vector<uint8_t> tga = dktga_Build(8, 8, imgtest::pattern(8, 8));
    std::vector<uint8_t> dds = dkdds_Build(8, 8, DKDDS_DXT5, imgtest::pattern(8, 8));
    // The vector is taken by value, so the good files stay whole for the other cases. Lengths 100
    // and 10 end inside the 128-byte PCX and 18-byte TGA headers, while 700 ends inside the PCX
    // palette.
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(n);
        return v;
    };
    return {
        {"pcx_depth_4", 0, pcx4, IMAGE_ERR_PCXDEPTH},
        {"pcx_indexed_depth_4", 1, pcx4, IMAGE_ERR_PCXDEPTH},
        {"pcx_short", 0, cut(pcx, 700), IMAGE_ERR_DAMAGED},
        {"pcx_header_only", 1, cut(pcx, 100), IMAGE_ERR_DAMAGED},
        {"tga_short", 2, cut(tga, tga.size() - 1), IMAGE_ERR_DAMAGED},
        {"tga_header_only", 2, cut(tga, 10), IMAGE_ERR_DAMAGED},
        {"dds_short", 3, cut(dds, dds.size() - 1), IMAGE_ERR_DAMAGED},
        {"dds_empty", 3, {}, IMAGE_ERR_DAMAGED},
    };
}

TEST_P(ImageErrors, damaged_files_give_their_result_and_no_pixels)
{
    const ErrorCase& c = GetParam();
    writeBytes("bad.img", c.file);
    ImageRecord r;
    IndexedImageRecord ir;
    image_Clear(&r);
    image_ClearIndexed(&ir);
    int32_t got = c.loader == 0 ? image_LoadPCX(&r, "bad.img")
        : c.loader == 1         ? image_LoadPCXIndexed(&ir, "bad.img")
        : c.loader == 2         ? image_LoadTGA(&r, "bad.img")
                                : image_LoadDDS(&r, "bad.img");
    EXPECT_EQ(got, c.result);
    // Just one of the two records was passed to a loader. The other is still cleared, so both
    // checks hold whichever loader ran.
    EXPECT_EQ(r.pixels, nullptr);
    EXPECT_EQ(ir.image.pixels, nullptr);
    EXPECT_EQ(r.width, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageErrors, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.what); });

TEST_F(ImageFiles, missing_file_leaves_the_record_untouched)
{
    ASSERT_EQ(image_Alloc(&rec, 2, 2), IMAGE_OK);
    void* before = rec.pixels;
    EXPECT_EQ(image_LoadTGA(&rec, "none.tga"), IMAGE_ERR_NOTFOUND);
    EXPECT_EQ(image_LoadPCX(&rec, "none.pcx"), IMAGE_ERR_NOTFOUND);
    // A missing file must be noticed before the old picture is released, so a failed lookup leaves
    // the caller with the same pixel block.
    EXPECT_EQ(rec.pixels, before);
    EXPECT_EQ(rec.width, 2);
}

TEST_F(ImageFiles, dds_gives_its_first_level_and_raw_the_whole_file)
{
    std::vector<uint32_t> p = imgtest::pattern(8, 4);
    // The file holds three levels, 8x4, 4x2 and 2x1, or 42 pixels in total. The count of 32 below
    // shows that the smaller levels are left out.
    writeBytes("tex.dds", dkdds_Build(8, 4, DKDDS_A8R8G8B8, p, 3));
    ASSERT_EQ(image_LoadDDS(&rec, "tex.dds"), IMAGE_OK);
    EXPECT_EQ(rec.width, 8);
    EXPECT_EQ(rec.height, 4);
    EXPECT_EQ(rec.pixelCount, 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rec.pixels) % 16, 0u);
    EXPECT_EQ(std::memcmp(rec.pixels, p.data(), 128), 0);
    EXPECT_EQ(rec.name[0], 0);
    image_Free(&rec);

    writeBytes("blob.bin", {1, 2, 3, 4, 5});
    ASSERT_EQ(image_LoadRaw(&rec, "blob.bin"), IMAGE_OK);
    // For a raw file the count is in bytes, not in 32-bit pixels.
    EXPECT_EQ(rec.pixelCount, 5);
    EXPECT_EQ(static_cast<uint8_t*>(rec.pixels)[4], 5);
}

TEST_F(ImageFiles, alloc_gives_zeroed_aligned_pixels)
{
    ASSERT_EQ(image_Alloc(&rec, 3, 5), IMAGE_OK);
    EXPECT_EQ(rec.width, 3);
    EXPECT_EQ(rec.height, 5);
    EXPECT_EQ(rec.pixelCount, 15);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rec.pixels) % 32, 0u);
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(px(i), 0u);
    // A side of zero is reported as a failed allocation, and the earlier pixel pointer does not
    // survive it.
    EXPECT_EQ(image_Alloc(&rec, 0, 5), IMAGE_ERR_NOMEM);
    EXPECT_EQ(rec.pixels, nullptr);
}
