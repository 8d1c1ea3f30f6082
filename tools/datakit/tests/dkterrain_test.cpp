// The terrain writers whose readers live outside the terrain: the TGA colour
// map and tile strip (read back with the game's image reader), and the LOD
// stream layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "render/image/image.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/sample.h"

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

TEST(DkTerrain, tga_is_uncompressed_32_bit_stored_bottom_row_first)
{
    DkBytes t = dkterrain_Tga32(1, 2, {0x11223344u, 0xAABBCCDDu});
    ASSERT_EQ(t.size(), 18u + 8u);
    EXPECT_EQ(t[2], 2);
    EXPECT_EQ(u16(t, 12), 1u);
    EXPECT_EQ(u16(t, 14), 2u);
    EXPECT_EQ(t[16], 32);
    EXPECT_EQ(t[17], 0x08); // origin bit clear: the rows are stored bottom-up
    EXPECT_EQ((DkBytes{t.begin() + 18, t.end()}), (DkBytes{0xDD, 0xCC, 0xBB, 0xAA, 0x44, 0x33, 0x22, 0x11}));
}

// The game's TGA reader must see the sample's colour map the right way up.
TEST(DkTerrain, sample_colour_map_reads_back_whole_with_the_game_reader)
{
    if (!mem_MainHeap()->base) {
        ASSERT_EQ(mem_Init(), 0);
    }
    TempDir dir("dkterrain");
    file_Init();
    for (const SampleFile& f : dkterrain_Hilly("sample").files)
        dir.write(f.name, f.bytes);
    DkBytes depth = dkterrain_HillyDepth();
    ImageRecord rec{};
    ASSERT_EQ(image_LoadTGA(&rec, "sample.tga"), IMAGE_OK);
    ASSERT_EQ(rec.width, 1024);
    ASSERT_EQ(rec.height, 1024);
    const uint32_t* px = (const uint32_t*)rec.pixels;
    int wrong = 0;
    for (int k = 0; k < 1024 * 1024; ++k) {
        uint32_t h = depth[k];
        wrong += px[k] != (0xFF000000u | (40 + h / 2) << 16 | (120 - h / 4) << 8 | 30);
    }
    EXPECT_EQ(wrong, 0);
    // The tile strip: road cells on the left half of every row, planks on the right.
    ASSERT_EQ(image_LoadTGA(&rec, "sample_strip.tga"), IMAGE_OK);
    ASSERT_EQ(rec.width, 256);
    ASSERT_EQ(rec.height, 64);
    px = (const uint32_t*)rec.pixels;
    EXPECT_EQ(px[0], 0xFF505050u);
    EXPECT_EQ(px[63 * 256 + 255], 0xFF806040u);
    image_Free(&rec);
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

TEST(DkTerrain, sample_mission_header_names_the_sample_terrain)
{
    std::vector<uint8_t> bms = dkbms_Build(dkbms_Sample());
    ASSERT_GT(bms.size(), 280u + 32u);
    std::string terrain((const char*)&bms[68]), strip((const char*)&bms[280]);
    SampleSet set;
    sample_Terrain(set);
    // The file layer finds names without regard to case.
    auto has = [&](std::string name) {
        for (const SampleFile& f : set)
            if (f.name.size() == name.size() &&
                std::equal(name.begin(), name.end(), f.name.begin(), [](char a, char b) {
                    return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
                }))
                return true;
        return false;
    };
    EXPECT_TRUE(has(terrain)) << terrain;
    // The header's map image replaces the definition's tile strip: the game asks
    // for it with the extensions "TGA" and "TSD".
    ASSERT_FALSE(strip.empty());
    std::string base = strip.substr(0, strip.find('.'));
    EXPECT_TRUE(has(base + ".TGA")) << base;
    EXPECT_TRUE(has(base + ".TSD")) << base;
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
