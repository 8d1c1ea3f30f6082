// The particle image: TGA decoding, the row flip, header-only loads, bad files;
// and the pointer list.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "terrain_fx/particles/ptrlist.h"
#include "terrain_fx/particles/tgaimage.h"
#include "tools/datakit/dktga.h"

namespace {

void writeFile(const char* name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Pixel (x, y) of a loaded image as 0xAARRGGBB.
uint32_t px(const TgaImage& img, int x, int y)
{
    const uint8_t* p = img.pixels.get() + (size_t(y) * img.width + x) * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The first stored row is the file's bottom row when it is stored bottom-up;
// loading always flips, so a bottom-up file comes out top row first.
TEST(TgaImage, a_bottom_up_24_bit_file_comes_out_top_row_first_with_full_alpha)
{
    // datakit takes the picture top row first and stores it bottom-up.
    writeFile("a.tga", dktga_Build(2, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC}, {2, 24}));
    TgaImage img;
    ASSERT_EQ(img.Load("a.tga", 0), 1);
    EXPECT_EQ(img.state, 2);
    EXPECT_EQ(px(img, 0, 0), 0xFF112233u);
    EXPECT_EQ(px(img, 1, 0), 0xFF445566u);
    EXPECT_EQ(px(img, 0, 1), 0xFF778899u);
    EXPECT_EQ(px(img, 1, 1), 0xFFAABBCCu);
}

struct FlipCase {
    uint32_t w, h;
};
class TgaFlip : public ::testing::TestWithParam<FlipCase> {};

// Stored top-down, the flip turns it upside down whatever the descriptor says.
TEST_P(TgaFlip, rows_are_exchanged_around_the_middle)
{
    const auto [w, h] = GetParam();
    std::vector<uint32_t> pic(w * h);
    for (uint32_t i = 0; i < pic.size(); ++i)
        pic[i] = 0x80000000u | (i + 1);
    writeFile("f.tga", dktga_Build(w, h, pic, {2, 32, true}));
    TgaImage img;
    ASSERT_EQ(img.Load("f.tga", 0), 1);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            EXPECT_EQ(px(img, int(x), int(y)), pic[(h - 1 - y) * w + x]) << x << "," << y;
}
INSTANTIATE_TEST_SUITE_P(Sizes, TgaFlip, ::testing::Values(FlipCase{3, 1}, FlipCase{1, 3}, FlipCase{2, 4}));

TEST(TgaImage, grey_mapped_and_run_length_files_decode)
{
    writeFile("g.tga", dktga_Build(2, 1, {0x10, 0xF0}, {3, 8, true}));
    TgaImage g;
    ASSERT_EQ(g.Load("g.tga", 0), 1);
    EXPECT_EQ(px(g, 0, 0), 0xFF101010u);
    EXPECT_EQ(px(g, 1, 0), 0xFFF0F0F0u);

    writeFile("m.tga", dktga_Build(3, 1, {}, {1, 8, true}, {0x0000FF, 0x00FF00}, {1, 0, 1}));
    TgaImage m;
    ASSERT_EQ(m.Load("m.tga", 0), 1);
    EXPECT_EQ(px(m, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(px(m, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(px(m, 2, 0), 0xFF00FF00u);

    std::vector<uint32_t> run(6, 0x40102030u);
    run[5] = 0x40AABBCCu;
    writeFile("r.tga", dktga_Build(3, 2, run, {10, 32, true}));
    TgaImage r;
    ASSERT_EQ(r.Load("r.tga", 0), 1);
    EXPECT_EQ(px(r, 0, 1), 0x40102030u);
    EXPECT_EQ(px(r, 2, 0), 0x40AABBCCu); // the last stored pixel ends in the top row
}

// Builds a header by hand: type, depth, size, then the given data bytes.
std::vector<uint8_t> rawTga(uint8_t type, uint8_t bits, uint16_t w, uint16_t h, std::vector<uint8_t> data,
                            uint16_t mapCount = 0, uint8_t mapBits = 0)
{
    std::vector<uint8_t> f(18 + data.size(), 0);
    f[1] = mapCount ? 1 : 0;
    f[2] = type;
    f[5] = uint8_t(mapCount);
    f[6] = uint8_t(mapCount >> 8);
    f[7] = mapBits;
    f[12] = uint8_t(w);
    f[13] = uint8_t(w >> 8);
    f[14] = uint8_t(h);
    f[15] = uint8_t(h >> 8);
    f[16] = bits;
    for (size_t i = 0; i < data.size(); ++i)
        f[18 + i] = data[i];
    return f;
}

TEST(TgaImage, damaged_files_never_read_past_their_end)
{
    // A run that would write 128 pixels into a 2 x 1 image is cut at the last pixel.
    writeFile("cut.tga", rawTga(10, 24, 2, 1, {0xFF, 1, 2, 3}));
    TgaImage cut;
    ASSERT_EQ(cut.Load("cut.tga", 0), 1);
    EXPECT_EQ(px(cut, 1, 0), 0xFF030201u);

    // Short pixel data: what is there is decoded, the rest stays zero.
    writeFile("short.tga", rawTga(2, 32, 2, 2, {1, 2, 3, 4, 5}));
    TgaImage s;
    ASSERT_EQ(s.Load("short.tga", 0), 1);
    EXPECT_EQ(px(s, 0, 1), 0x04030201u);
    EXPECT_EQ(px(s, 1, 1), 0u);
    EXPECT_EQ(px(s, 0, 0), 0u);

    // Indices past the colour map, and a map longer than the file.
    writeFile("map.tga", rawTga(1, 8, 2, 1, {9, 8, 7, 0, 5}, 1, 24));
    TgaImage m;
    ASSERT_EQ(m.Load("map.tga", 0), 1);
    EXPECT_EQ(px(m, 0, 0), 0xFF070809u);
    EXPECT_EQ(px(m, 1, 0), 0u);
    writeFile("bigmap.tga", rawTga(1, 8, 1, 1, {1, 2, 3}, 300, 24));
    TgaImage bm;
    ASSERT_EQ(bm.Load("bigmap.tga", 0), 1);
    EXPECT_EQ(px(bm, 0, 0), 0u);

    // Run-length grey and unknown types load as zeros with success.
    writeFile("t11.tga", rawTga(11, 8, 1, 1, {0x80, 0x55}));
    TgaImage t;
    ASSERT_EQ(t.Load("t11.tga", 0), 1);
    EXPECT_EQ(px(t, 0, 0), 0u);

    // A file shorter than its header, or a size no page takes, fails.
    writeFile("tiny.tga", {2, 0, 2});
    TgaImage tiny;
    EXPECT_EQ(tiny.Load("tiny.tga", 0), 0);
    EXPECT_EQ(tiny.state, 0);
    writeFile("huge.tga", rawTga(2, 32, 65535, 65535, {}));
    TgaImage huge;
    EXPECT_EQ(huge.Load("huge.tga", 0), 0);
    EXPECT_EQ(huge.state, 0);
}

TEST(TgaImage, a_header_only_load_knows_size_and_name_but_has_no_pixels)
{
    writeFile("h.tga", dktga_Build(5, 3, std::vector<uint32_t>(15, 1)));
    TgaImage img;
    ASSERT_EQ(img.Load("h.tga", 1), 1);
    EXPECT_EQ(img.pixels, nullptr);
    TgaImageInfo info{};
    EXPECT_EQ(img.GetInfo(&info), 1);
    EXPECT_EQ(info.state, 1);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_STREQ(info.name, "h.tga");
}

TEST(TgaImage, a_missing_path_without_a_separator_fails_and_stays_empty)
{
    TgaImage img;
    EXPECT_EQ(img.Load("nowhere.tga", 0), 0);
    TgaImageInfo info{};
    EXPECT_EQ(img.GetInfo(&info), 0);
    EXPECT_EQ(info.state, 0);
}

TEST(PtrList, append_index_remove_and_clear)
{
    int a = 1, b = 2;
    PtrList list;
    EXPECT_EQ(list.cursor, &list.head);
    list.Append(&a);
    list.Append(&b);
    EXPECT_EQ(list.cursor, &list.head); // a new list's cursor stays at the head
    ASSERT_NE(list.GetNth(0), nullptr);
    EXPECT_EQ(list.GetNth(0)->item, &a);
    EXPECT_EQ(list.GetNth(-3)->item, &a);
    EXPECT_EQ(list.GetNth(1)->item, &b);
    EXPECT_EQ(list.GetNth(2), nullptr);
    EXPECT_EQ(list.Find(&b), list.GetNth(1));
    EXPECT_EQ(list.Find(&list), nullptr);

    list.cursor = list.GetNth(0);
    EXPECT_EQ(list.Remove(list.GetNth(0)), &a);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.cursor, nullptr);
    EXPECT_EQ(list.Remove(&list.head), nullptr); // sentinels are not removable

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.cursor, nullptr);
    EXPECT_EQ(list.GetNth(0), nullptr);
    list.Append(&b);
    EXPECT_EQ(list.cursor, list.GetNth(0));
}

TEST(PtrList, insert_before_a_node_keeps_order)
{
    int a = 1, b = 2, c = 3;
    PtrList list;
    list.Append(&a);
    list.Append(&c);
    list.InsertBefore(&b, list.Find(&c));
    list.InsertBefore(&c, nullptr);
    std::vector<void*> order;
    for (PtrListNode* n = list.First(); !n->sentinel; n = n->next)
        order.push_back(n->item);
    EXPECT_EQ(order, (std::vector<void*>{&a, &b, &c, &c}));
}

} // namespace
