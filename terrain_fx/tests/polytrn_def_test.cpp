// The terrain definition file: line grammar, keys, foliage blocks, checks.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/config.h"
#include "terrain_fx/tests/trn_fixture.h"
#include "tools/datakit/dkterrain.h"

namespace {

// Each test writes a small definition to a file, has polytrn_ReadDef parse it and compares the
// shared record polytrn_Def with what the lines should have set. A null return means that the
// definition passed its checks; otherwise the returned text names the first check that failed. The
// three lines here name the maps that the checks insist on, so a test lists just the keys it is
// about. Broken definitions run as a table of cases, and polytrn_LoadDef is tried on its own
// because it ends the program instead of returning the text.
const std::vector<std::string> kRequired = {
    "polytrn_colormap c.tga",
    "polytrn_detailmap d.tga",
    "polytrn_polydata p.lod",
};

class TrnDef : public TrnFiles {
protected:
    // A reference, not a copy: after each read it shows what that read left in the global record,
    // so a test that reads twice must check the first result before the second read.
    const PolytrnDef& d = polytrn_Def;
    const char* read(std::vector<std::string> lines, bool required = true)
    {
        // The required lines go in front of the test's own, so a foliage block left open or a
        // reader that stops early cannot hide them.
        if (required)
            lines.insert(lines.begin(), kRequired.begin(), kRequired.end());
        put("map.trn", dkterrain_Lines(lines));
        return polytrn_ReadDef("map", "", nullptr);
    }
};

TEST_F(TrnDef, keys_fill_the_record)
{
    // Covers the line grammar in one read: keys match in any case, tabs and commas separate
    // values, and quotes keep a space inside a name. An unknown key does no harm, and the line
    // beginning with "/" is ignored, so the scale stays 64 and not 9.
    ASSERT_EQ(read({"POLYTRN_DEPTHMAP \"deep map.raw\"", "polytrn_charmap ch.pcx", "polytrn_tileinfo tiles",
                    "polytrn_tilestrip strip.tga", "\tpolytrn_wrapx\t1",
                    "polytrn_foliagemap \"f;g.pcx\"", // a ";" ends the line even inside quotes
                    "polytrn_origin -2, 3", "polytrn_scale 64", "polytrn_detaildensity 256", "lock_topleft 1 0",
                    "lock_bottomright 0, 1", "unknown_key 5 ; comment", "/polytrn_scale 9"}),
              nullptr);
    EXPECT_STREQ(d.depthMap, "deep map.raw");
    EXPECT_STREQ(d.colorMap, "c.tga");
    EXPECT_STREQ(d.charMap, "ch.pcx");
    EXPECT_STREQ(d.tileInfo, "tiles");
    EXPECT_STREQ(d.foliageMap, "f");
    EXPECT_STREQ(d.tileStrip, "strip.tga");
    // No line sets this name; it is the tile strip's name with its extension replaced by TSD.
    EXPECT_STREQ(d.tileStripTsd, "strip.TSD");
    EXPECT_EQ(d.wrapX, 1);
    EXPECT_EQ(d.originX, -2);
    EXPECT_EQ(d.originY, 3);
    EXPECT_EQ(d.scale, 64);
    EXPECT_EQ(d.detailDensity, 256);
    EXPECT_EQ(d.lockTL[0], 1);
    EXPECT_EQ(d.lockBR[1], 1);
}

TEST_F(TrnDef, defaults_are_scale_and_density_128)
{
    ASSERT_EQ(read({}), nullptr);
    EXPECT_EQ(d.scale, 128);
    EXPECT_EQ(d.detailDensity, 128);
    EXPECT_EQ(d.sectors[7][7], 0); // no sector lines: no terrain
}

TEST_F(TrnDef, sector_rows_repeat_with_wraps_and_extend_without)
{
    // Two lines of four values for a table of 16 by 16; the wrap settings decide how the other
    // cells are filled.
    const std::vector<std::string> lines = {"polytrn_sectorcount 4", "polytrn_sectors 1 2 3 4",
                                            "polytrn_sectors 2 3 4 1"};
    std::vector<std::string> wrapped = lines;
    wrapped.push_back("polytrn_wrapx 1");
    wrapped.push_back("polytrn_wrapy 1");
    ASSERT_EQ(read(wrapped), nullptr);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(d.sectors[r][c], (r % 2 == 0 ? 1 + c % 4 : 1 + (c + 1) % 4)) << r << "," << c;

    // The same lines without the wrap keys: a read must start from the defaults, or the wraps of
    // the read before would still apply.
    ASSERT_EQ(read(lines), nullptr);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            int row = r < 1 ? 0 : 1, col = c < 4 ? c : 3;
            ASSERT_EQ(d.sectors[r][c], row == 0 ? 1 + col : 1 + (col + 1) % 4) << r << "," << c;
        }
}

TEST_F(TrnDef, sector_lines_before_the_count_are_counted_but_store_nothing)
{
    // The first sector line comes while the count is still unset, so it uses up row 0 without
    // storing a value. The line after the count therefore lands in row 1, and the line total of 2
    // passes the power of two check.
    ASSERT_EQ(read({"polytrn_sectors 4 4", "polytrn_sectorcount 2", "polytrn_sectors 3 1"}), nullptr);
    EXPECT_EQ(d.sectorLineCount, 2);
    EXPECT_EQ(d.sectors[0][0], 0);
    EXPECT_EQ(d.sectors[1][0], 3);
    EXPECT_EQ(d.sectors[1][1], 1);
}

struct Fault {
    std::vector<std::string> lines;
    // False leaves out kRequired, which the cases about a missing map name need.
    bool required;
    const char* text;
};

class TrnDefFault : public TrnDef, public ::testing::WithParamInterface<Fault> {};

TEST_P(TrnDefFault, broken_definition_gives_its_polytrn_text)
{
    EXPECT_STREQ(read(GetParam().lines, GetParam().required), GetParam().text);
}

std::vector<std::string> sectorLines(int n)
{
    // One column and n lines, so the number of lines is the only thing that can be wrong: 17 is
    // over the limit, and 3 is within it but not a power of two.
    std::vector<std::string> v = {"polytrn_sectorcount 1"};
    for (int k = 0; k < n; ++k)
        v.push_back("polytrn_sectors 1");
    return v;
}

// Some cases also settle which check wins. 17 lines are reported as too many although 17 is no
// power of two either, while a count of -8 is not over 16 and so falls to the power of two check.
INSTANTIATE_TEST_SUITE_P(
    Checks, TrnDefFault,
    ::testing::Values(Fault{{"polytrn_detailmap d", "polytrn_polydata p"}, false, "!Polytrn Color Map not specified"},
                      Fault{{"polytrn_colormap c", "polytrn_polydata p"}, false, "!Polytrn Detail Map not specified"},
                      Fault{{"polytrn_colormap c", "polytrn_detailmap d"}, false, "!Polytrn PolyData not specified"},
                      Fault{sectorLines(17), true, "!Polytrn Sectors exceed 16 lines"},
                      Fault{{"polytrn_sectorcount 32"}, true, "!Polytrn Sector Count exceeds 16"},
                      Fault{sectorLines(3), true, "!Polytrn Sector linecount not power of 2"},
                      Fault{{"polytrn_sectorcount 6"}, true, "!Polytrn Sector Count not power of 2"},
                      Fault{{"polytrn_sectorcount -8"}, true, "!Polytrn Sector Count not power of 2"}),
    [](const ::testing::TestParamInfo<Fault>& info) {
        // Adding 9 skips "!Polytrn " at the start of the text. The index in front keeps the names
        // unique, since two cases expect the same text.
        return std::to_string(info.index) + "_" + trn_CaseName(info.param.text + 9);
    });

TEST_F(TrnDef, missing_file_fails_the_first_check)
{
    // With no file to read, all three names stay empty, and the colour map is the first one
    // checked.
    EXPECT_STREQ(polytrn_ReadDef("nothere", "", nullptr), "!Polytrn Color Map not specified");
}

TEST_F(TrnDef, line_feed_only_file_is_one_line)
{
    // The carriage return and line feed pair comes only at the very end, so the reader sees one
    // line with a single key, and the other two names are never set.
    putText("lf.trn", "polytrn_colormap c.tga\npolytrn_detailmap d\npolytrn_polydata p\r\n");
    EXPECT_STREQ(polytrn_ReadDef("lf", "", nullptr), "!Polytrn Detail Map not specified");
    // The line feeds are not separators either: they stay inside the token.
    EXPECT_STREQ(d.colorMap, "c.tga\npolytrn_detailmap");
    EXPECT_STREQ(d.detailMap, "");
}

TEST_F(TrnDef, foliage_blocks_fill_in_order)
{
    // The match line has more numbers than the four compared below. The unknown attribute x is
    // passed over and ForceOn sets bit 0, and the radius becomes 16.16 fixed point: 1.5 * 65536 =
    // 98304.
    ASSERT_EQ(read({"foliage", "graphic grass.tga", "match 1 2 3 4 5 6", "color_lower 17", "color_upper 99",
                    "stampdown_file s.pcx", "stampdown_color 5", "stampdown_radius 1.5", "attrib x, ForceOn",
                    "polytrn_scale 7", "end", "foliage", "graphic bush.tga", "end"}),
              nullptr);
    const FoliageDef& f = d.foliage[0];
    EXPECT_STREQ(f.graphic, "grass.tga");
    EXPECT_EQ(std::vector<int>(f.match, f.match + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(f.colorLower, 17u);
    EXPECT_EQ(f.colorUpper, 99u);
    EXPECT_STREQ(f.stampdownFile, "s.pcx");
    EXPECT_EQ(f.stampdownColor, 5u);
    EXPECT_EQ(f.stampdownRadius, 98304);
    EXPECT_EQ(f.attrib, 1u);
    EXPECT_EQ(d.scale, 128); // terrain keys are not read inside a block
    EXPECT_STREQ(d.foliage[1].graphic, "bush.tga");
}

TEST_F(TrnDef, unclosed_foliage_block_swallows_the_terrain_keys_after_it)
{
    // Read without the required lines, because a polydata line ahead of the block would satisfy
    // the check that this test wants to fail.
    EXPECT_STREQ(
        read({"polytrn_colormap c", "polytrn_detailmap d", "foliage", "graphic g", "polytrn_polydata p"}, false),
        "!Polytrn PolyData not specified");
    EXPECT_STREQ(d.foliage[0].graphic, "g");
}

TEST_F(TrnDef, fifth_foliage_block_ignores_the_rest_of_the_file)
{
    std::vector<std::string> lines;
    // The record takes four blocks, g0 to g3. The fifth opening line stops the reading, so the
    // scale line after it has no effect even though that block is closed.
    for (int k = 0; k < 5; ++k) {
        lines.push_back("foliage");
        lines.push_back("graphic g" + std::to_string(k));
        lines.push_back("end");
    }
    lines.push_back("polytrn_scale 9");
    ASSERT_EQ(read(lines), nullptr);
    EXPECT_STREQ(d.foliage[3].graphic, "g3");
    EXPECT_EQ(d.scale, 128);
}

TEST_F(TrnDef, mission_tile_strip_replaces_the_files)
{
    put("map.trn",
        dkterrain_Lines(
            {"polytrn_colormap c", "polytrn_detailmap d", "polytrn_polydata p", "polytrn_tilestrip own.tga"}));
    // The extension on the map name is replaced, so map.trn is found. The strip name passed in
    // wins over own.tga from the file and supplies both the TGA and the TSD name.
    ASSERT_EQ(polytrn_ReadDef("map.xyz", "", "roads"), nullptr);
    EXPECT_STREQ(d.tileStrip, "roads.TGA");
    EXPECT_STREQ(d.tileStripTsd, "roads.TSD");
}

TEST_F(TrnDef, long_names_are_cut_to_their_field)
{
    std::string longName(400, 'n');
    ASSERT_EQ(read({"polytrn_charmap " + longName, "polytrn_tilestrip " + longName + ".tga"}), nullptr);
    // 255 characters and the terminating zero fill the field; the rest of the 400 is dropped.
    EXPECT_EQ(std::strlen(d.charMap), 255u);
    EXPECT_EQ(std::strlen(d.tileStripTsd), 255u);
    EXPECT_EQ(d.scale, 128); // the field after it is untouched
}

TEST_F(TrnDef, environment_file_is_read_after_the_terrain)
{
    put("map.trn", dkterrain_Lines({"polytrn_colormap c", "polytrn_detailmap d"}));
    put("sky.env", dkterrain_Lines({"polytrn_polydata p"}));
    // The polydata name comes only from the environment file, so the checks must run after both
    // files are read, or this would fail as not specified.
    EXPECT_EQ(polytrn_ReadDef("map", "sky", nullptr), nullptr);
    EXPECT_STREQ(d.polyData, "p");
}

} // namespace

namespace {

using TrnDefDeath = TrnDef;

TEST_F(TrnDefDeath, broken_definition_ends_the_program_with_its_text)
{
    std::vector<std::string> lines = kRequired;
    lines.push_back("polytrn_sectorcount 1");
    for (int k = 0; k < 17; ++k)
        lines.push_back("polytrn_sectors 1");
    put("bad.trn", dkterrain_Lines(lines));
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the other tests. It
    // checks the exit code and looks for the text in what the child wrote to stderr.
    EXPECT_EXIT(polytrn_LoadDef("bad", "", nullptr), ::testing::ExitedWithCode(255),
                "!Polytrn Sectors exceed 16 lines");
}

} // namespace

namespace {

TEST_F(TrnDef, high_quality_follows_the_terrain_detail_setting)
{
    const int32_t was = config_Block.terrain_detail;
    config_Block.terrain_detail = 2;
    ASSERT_EQ(read({}), nullptr);
    EXPECT_EQ(polytrn_Def.highQuality, 1); // every test machine has more than 128 MB
    // The same definition read again under the lower setting must give 0, so the flag is worked
    // out at each read and does not linger from the one before.
    config_Block.terrain_detail = 1;
    ASSERT_EQ(read({}), nullptr);
    EXPECT_EQ(polytrn_Def.highQuality, 0);
    config_Block.terrain_detail = was;
}

} // namespace
