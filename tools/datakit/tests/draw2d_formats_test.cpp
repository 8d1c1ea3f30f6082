// The 2D layer's part of the sample set read back with the game's own readers:
// the full-screen pictures, the "stdbox" pictures and the game fonts.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "glib2/resources/gfont.h"
#include "render/image/image.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Writes the 2D part of the sample set into a temporary folder before each test and keeps the same
// bytes in files under their names. A test can so load a picture by name with the game's reader or
// hand a font's bytes straight to the parser.
struct SampleDraw2d : ::testing::Test {
    TempDir dir{"dk_draw2d"};
    std::map<std::string, std::vector<uint8_t>> files;
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no reader runs without a
        // heap.
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        SampleSet set;
        sample_Draw2d(set);
        for (const SampleFile& f : set) {
            dir.write(f.name, f.bytes);
            files[f.name] = f.bytes;
        }
    }
};

TEST_F(SampleDraw2d, pictures_load_at_their_sizes)
{
    for (const char* name : {"loadscrn.pcx", "mnurelod.pcx"}) {
        ImageRecord r{};
        ASSERT_EQ(image_LoadPCX(&r, name), IMAGE_OK) << name;
        EXPECT_EQ(r.width, 640);
        EXPECT_EQ(r.height, 480);
        // Sky above, dark ground below.
        const uint32_t* px = static_cast<const uint32_t*>(r.pixels);
        // Rows are 640 pixels wide, so these are column 3 of row 5 and column 320 of the bottom
        // row. Blue is the low byte and red bits 16 to 23.
        uint32_t sky = px[5 * 640 + 3], ground = px[479 * 640 + 320];
        EXPECT_GT(sky & 255, (sky >> 16) & 255) << name;
        EXPECT_LT(ground & 255, 0x20u) << name;
        EXPECT_LT((ground >> 16) & 255, 0x20u) << name;
        image_Free(&r);
    }
    struct {
        const char* name;
        int16_t side;
    } boxes[] = {{"border.tga", 256}, {"boxtile.tga", 64}, {"monogram.tga", 128}};
    for (const auto& b : boxes) {
        ImageRecord r{};
        ASSERT_EQ(image_LoadTGA(&r, b.name), IMAGE_OK) << b.name;
        EXPECT_EQ(r.width, b.side);
        EXPECT_EQ(r.height, b.side);
        image_Free(&r);
    }
}

TEST_F(SampleDraw2d, the_border_has_its_frame_round_the_centre_cell_and_a_clear_inside)
{
    ImageRecord r{};
    ASSERT_EQ(image_LoadTGA(&r, "border.tga"), IMAGE_OK);
    const uint32_t* px = static_cast<const uint32_t*>(r.pixels);
    auto alpha = [&](int x, int y) { return px[y * 256 + x] >> 24; };
    EXPECT_EQ(alpha(0, 0), 255u);    // the frame's outline
    EXPECT_EQ(alpha(100, 10), 255u); // the top edge's band
    EXPECT_EQ(alpha(100, 40), 0u);   // below the band, clear
    // With four columns of 64 pixels, 96 is the middle of the second cell both ways (64 + 32), and
    // x = 200 below falls in the fourth column.
    EXPECT_EQ(alpha(96, 96), 0xD0u); // the centre panel
    EXPECT_EQ(alpha(200, 10), 0u);   // the fourth column plays no part
    image_Free(&r);
}

TEST_F(SampleDraw2d, every_game_font_is_a_whole_fnt0_file_at_reference_size_800)
{
    int32_t lastHeight = 0;
    for (const char* name :
         {"arial12b.fnt", "arial14b.fnt", "arial16b.fnt", "Serpen24.fnt", "Serpe36b.fnt", "couri20b.fnt"}) {
        // Indexing the map with a missing name would add an empty vector, so the name is looked up
        // first.
        ASSERT_TRUE(files.count(name)) << name;
        const std::vector<uint8_t>& f = files[name];
        GFontFile file;
        const char* why = nullptr;
        ASSERT_EQ(ghw_ParseFnt0(f.data(), f.size(), &file, &why), 0) << name << ": " << (why ? why : "");
        EXPECT_EQ(file.referenceSize, 800u) << name;
        EXPECT_GE(file.pageCount, 1) << name;
        // 4512 bytes stand before the pages and nothing follows them: a font of one page is 266656
        // bytes.
        EXPECT_EQ(f.size(), size_t(4512) + size_t(file.pageCount) * 262144) << name;
        // The glyphs start at the blank, character 32, so 'A' (65) is glyph 33.
        const FontGlyph& a = file.glyphs['A' - 32];
        EXPECT_GT(a.uRight, a.uLeft) << name;
        // The cast drops fractions, so each text font must be at least one whole unit taller than
        // the one before. That also ties the check to the order of the list above.
        int32_t height = int32_t((file.glyphs[0].vBottom - file.glyphs[0].vTop) * 256.0f);
        if (std::string(name).rfind("arial", 0) == 0) {
            EXPECT_GT(height, lastHeight) << name; // the text fonts grow with the screen
            lastHeight = height;
        }
    }
    // The shadowed display fonts overlap their margins.
    GFontFile serpent;
    ASSERT_EQ(ghw_ParseFnt0(files["Serpe36b.fnt"].data(), files["Serpe36b.fnt"].size(), &serpent, nullptr), 0);
    EXPECT_EQ(serpent.spacing, -3);
}

} // namespace
