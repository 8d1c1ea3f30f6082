// The terrain writers whose readers live outside the terrain: the TGA colour
// map and tile strip, and the LOD stream layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/datakit/dkterrain.h"

namespace {

uint32_t u16(const DkBytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Fields from the least significant bit of each byte on, as the stream is read.
struct Bits {
    const DkBytes& b;
    size_t pos;
    int bit = 0;
    uint32_t get(int n)
    {
        uint32_t v = 0;
        for (int k = 0; k < n; ++k) {
            v |= ((b[pos] >> bit) & 1u) << k;
            if (++bit == 8) {
                bit = 0;
                ++pos;
            }
        }
        return v;
    }
};

TEST(DkTerrain, tga_is_uncompressed_32_bit_top_row_first)
{
    DkBytes t = dkterrain_Tga32(2, 1, {0x11223344u, 0xAABBCCDDu});
    ASSERT_EQ(t.size(), 18u + 8u);
    EXPECT_EQ(t[2], 2);
    EXPECT_EQ(u16(t, 12), 2u);
    EXPECT_EQ(u16(t, 14), 1u);
    EXPECT_EQ(t[16], 32);
    EXPECT_EQ(t[17] & 0x20, 0x20);
    EXPECT_EQ((DkBytes{t.begin() + 18, t.end()}), (DkBytes{0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA}));
}

TEST(DkTerrain, lod_stream_holds_one_shared_tile_of_four_corners)
{
    DkBytes s = dkterrain_LodStream();
    ASSERT_GE(s.size(), 160u);
    EXPECT_EQ(std::string(s.begin(), s.begin() + 4), "CPT0");
    EXPECT_EQ(u16(s, 6), 1u);
    EXPECT_EQ(s.size() % 4, 0u);
    Bits r{s, 160};
    r.get(10);
    r.get(10);
    EXPECT_EQ(r.get(16), 4u);
    uint32_t w = r.get(4);
    EXPECT_EQ(r.get(7), 8u);
    EXPECT_EQ(r.get(1), 1u);
    EXPECT_EQ(r.get(8), 8u);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(r.get((int)w), (v & 1) ? 1024u : 0u);
        EXPECT_EQ(r.get((int)w), (v & 2) ? 1024u : 0u);
    }
    r.pos = (r.pos + (r.bit ? 1 : 0) + 3) & ~size_t(3);
    r.bit = 0;
    EXPECT_EQ(r.get(16), 4u); // first strip: 4 indices
    EXPECT_EQ(r.get(15), 4u);
    EXPECT_EQ(r.get(1), 1u);
}

TEST(DkTerrain, definition_lines_end_in_cr_lf)
{
    DkBytes b = dkterrain_Hilly("x").files[0].bytes;
    std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("polytrn_polydata x.lod\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\n') {
            ASSERT_EQ(text[k - 1], '\r') << k;
        }
    }
}

} // namespace
