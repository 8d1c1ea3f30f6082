// Terrain files laid out by hand from the formats' own rules: the definition
// lines, the depth map, the surface table, the tile records and the slices
// that carry them to a client. The readers must give exactly the values
// those bytes stand for, and the datakit writers the same bytes.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/def.h"
#include "terrain_fx/tests/trn_fixture.h"
#include "tools/datakit/dkterrain.h"

namespace {

// One world unit in 16.16 fixed point, so 16 * U is sixteen units and 3 * U / 2 is one and a half
// (98304).
constexpr int32_t U = 65536;

// Appends v low byte first, whatever the host's byte order. Negative coordinates come in cast to
// unsigned and keep their two's complement bits: -32 * U is 0xFFE00000 and goes out as 00 00 E0
// FF.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Shared by the reader and writer tests, and held without line ends because handTrn adds them. The
// lines mix the forms the reader has to take: a keyword in capitals, a quoted name, remarks, and
// numbers parted by blanks, commas or a tab. Changing a line means changing the expected fields
// below.
const std::vector<std::string> kTrnLines = {
    "; hand terrain",
    "POLYTRN_COLORMAP col.tga",
    "polytrn_detailmap \"detail map.tga\"",
    "/ a remark line: polytrn_scale 7",
    "polytrn_polydata map.lod ; the stream",
    "polytrn_depthmap map.dep",
    "polytrn_charmap map_chr.pcx",
    "polytrn_foliagemap map_fol.pcx",
    "polytrn_tileinfo map",
    "polytrn_tilestrip roads.tga",
    "polytrn_wrapx 1",
    "polytrn_scale 100",
    "polytrn_detaildensity 64",
    "polytrn_origin -2,3",
    "lock_topleft 1 0",
    "lock_bottomright 0,1",
    "polytrn_sectorcount 2",
    "polytrn_sectors 1, 3",
    "polytrn_sectors 2\t4",
    "foliage",
    "graphic grass.tga",
    "color_lower 16",
    "color_upper 255",
    "match 1 2 3 4 5 6",
    "stampdown_file stamp.pcx",
    "stampdown_color 7",
    "stampdown_radius 1.5",
    "attrib none forceon",
    "end",
};

// Ends each line with CR LF, the last one too. The writer test compares whole byte arrays, so a
// missing final line end would fail it.
std::string handTrn()
{
    std::string s;
    for (const std::string& l : kTrnLines)
        s += l + "\r\n";
    return s;
}

TEST_F(TrnFiles, hand_made_definition_fills_the_record)
{
    putText("map.trn", handTrn());
    // The name is given without its extension, and a null return means success. The assert stops
    // the test here, since the checks below read the global record this call fills.
    ASSERT_EQ(polytrn_ReadDef("map", "", nullptr), nullptr);
    const PolytrnDef& d = polytrn_Def;
    EXPECT_STREQ(d.colorMap, "col.tga");
    // The quotes are dropped and the blank inside them is kept.
    EXPECT_STREQ(d.detailMap, "detail map.tga");
    EXPECT_STREQ(d.polyData, "map.lod");
    EXPECT_STREQ(d.depthMap, "map.dep");
    EXPECT_STREQ(d.charMap, "map_chr.pcx");
    EXPECT_STREQ(d.foliageMap, "map_fol.pcx");
    EXPECT_STREQ(d.tileInfo, "map");
    EXPECT_STREQ(d.tileStrip, "roads.tga");
    // No line names this file: it comes from the tile strip's name, with the extension replaced by
    // TSD in capitals.
    EXPECT_STREQ(d.tileStripTsd, "roads.TSD");
    EXPECT_EQ(d.wrapX, 1);
    // No line sets wrap y, so it stays 0.
    EXPECT_EQ(d.wrapY, 0);
    EXPECT_EQ(d.scale, 100);
    EXPECT_EQ(d.detailDensity, 64);
    EXPECT_EQ(d.originX, -2);
    EXPECT_EQ(d.originY, 3);
    EXPECT_EQ(d.lockTL[0], 1);
    EXPECT_EQ(d.lockTL[1], 0);
    EXPECT_EQ(d.lockBR[1], 1);
    EXPECT_EQ(d.sectorCount, 2);
    EXPECT_EQ(d.sectorLineCount, 2);
    // Wrap x repeats the two given columns; rows 2..15 extend row 1.
    const int32_t row0[4] = {1, 3, 1, 3}, row1[4] = {2, 4, 2, 4};
    // The first index is the row, the second the column. Columns 12..15 must match 0..3 because
    // the pattern repeats every two columns and 12 is even.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(d.sectors[0][c], row0[c]) << c;
        EXPECT_EQ(d.sectors[1][c], row1[c]) << c;
        EXPECT_EQ(d.sectors[15][c + 12], row1[c]) << c;
    }
    const FoliageDef& f = d.foliage[0];
    EXPECT_STREQ(f.graphic, "grass.tga");
    EXPECT_EQ(f.colorLower, 16u);
    EXPECT_EQ(f.colorUpper, 255u);
    const uint8_t match[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(f.match, match, 4), 0);
    EXPECT_STREQ(f.stampdownFile, "stamp.pcx");
    EXPECT_EQ(f.stampdownColor, 7u);
    // 1.5 is stored in 16.16, as 98304.
    EXPECT_EQ(f.stampdownRadius, 3 * U / 2);
    EXPECT_EQ(f.attrib, 1u);
    // One foliage block fills one entry; an empty graphic name shows that the next was left alone.
    EXPECT_EQ(d.foliage[1].graphic[0], 0);
}

TEST_F(TrnFiles, definition_writer_gives_the_hand_made_bytes)
{
    EXPECT_EQ(dkterrain_Lines(kTrnLines), bytesOf(handTrn()));
}

uint8_t diagonal(int row, int col) { return row == col ? static_cast<uint8_t>(row & 255) : 0; }

TEST_F(TrnFiles, depth_map_is_row_major_bytes_times_the_scale)
{
    // Row-major 1024 x 1024 bytes; edge rows and columns keep the plain product.
    std::vector<uint8_t> hand(1024 * 1024, 0);
    // Index k * 1024 + k is the diagonal cell of row k, and the value starts again every 256 rows:
    // row 505 holds 249.
    for (int k = 0; k < 1024; ++k)
        hand[static_cast<size_t>(k) * 1024 + k] = static_cast<uint8_t>(k & 255);
    EXPECT_EQ(dkterrain_DepthMap(diagonal), hand);
    // Changed only after the writer comparison above, because diagonal() gives 0 for this cell.
    hand[1 * 1024 + 700] = 200; // row 1 of the top-right quadrant: not smoothed
    put("d.dep", hand);
    PolytrnDef def{};
    def.scale = 100;
    std::strcpy(def.depthMap, "d.dep");
    // Loading both scales and smooths. At (100, 100) the weights are 4 for the cell and 1 for each
    // corner neighbour, 99 and 101; the side neighbours are 0. So (400 + 99 + 101) * 100 >> 4
    // gives 3750, where the plain product would be 10000.
    polytrn_LoadMaps(&def, 0);
    ASSERT_TRUE(polytrn_data.depth);
    EXPECT_EQ(polytrn_data.depth[1 * 1024 + 700], 20000);
    EXPECT_EQ(polytrn_data.depth[1 * 1024 + 1], 100);
    EXPECT_EQ(polytrn_data.depth[505 * 1024 + 505], (505 & 255) * 100); // columns 500..511 keep it too
    // Smoothed: the 1 2 1 weights around a lone diagonal sample.
    EXPECT_EQ(polytrn_data.depth[100 * 1024 + 100], (4 * 100 + 99 + 101) * 100 >> 4);
}

TEST_F(TrnFiles, surface_table_lines_name_cells_by_index)
{
    // The seed is state shared with other readers, so it is saved here and put back straight after
    // the load, before any check.
    uint32_t seed = def_GetSeed();
    def_SetSeed(0);
    const std::string text = "; cells\r\nINDEX_5 TSD_WOOD\r\nindex_6 tsd_metal\r\nINDEX_300 TSD_MUD\r\n"
                             "INDEX_7 TSD_FLESH\r\nINDEX_8 TSD_NOTHING\r\n";
    putText("hand.TSD", text);
    EXPECT_EQ(polytrn_LoadSurfaceTable("hand.TSD"), 0);
    def_SetSeed(seed);
    EXPECT_EQ(polytrn_GetCellSurface(5), 13);
    EXPECT_EQ(polytrn_GetCellSurface(6), 14);
    EXPECT_EQ(polytrn_GetCellSurface(7), 19);
    EXPECT_EQ(polytrn_GetCellSurface(8), 0);
    // 300 & 255 is 44: an index past 255 must not wrap round and mark cell 44 as mud.
    EXPECT_EQ(polytrn_GetCellSurface(300 & 255), 0);
    const std::string written = "; surface of each tile strip cell\r\nINDEX_5 TSD_WOOD\r\nINDEX_7 TSD_FLESH\r\n";
    EXPECT_EQ(dkterrain_Tsd({{5, 13}, {7, 19}}, 0), bytesOf(written));
}

// "0lit", count, block size, 0, then 12-byte records: x, y, cell, orientation, 2 unread.
std::vector<uint8_t> handTil(uint32_t blockSizeField, bool junk)
{
    // The header takes 16 bytes, the magic and three 32-bit values. With two 12-byte records the
    // whole comes to 40 bytes.
    std::vector<uint8_t> b = {'0', 'l', 'i', 't'};
    put32(b, 2);
    put32(b, blockSizeField);
    put32(b, 0);
    put32(b, static_cast<uint32_t>(16 * U));
    put32(b, static_cast<uint32_t>(-32 * U));
    // With junk set, the first record's two unread bytes hold 0xAA and 0x55, so a reader that let
    // them into the cell or orientation would show it.
    b.insert(b.end(), {5, 6, static_cast<uint8_t>(junk ? 0xAA : 0), static_cast<uint8_t>(junk ? 0x55 : 0)});
    put32(b, static_cast<uint32_t>(-U / 2));
    put32(b, 0x7FFFFFFFu);
    b.insert(b.end(), {255, 1, 0, 0});
    return b;
}

TEST_F(TrnFiles, tile_record_file_gives_its_records)
{
    // Only the magic and the count are read: a wrong block size does not matter.
    std::vector<uint8_t> file = handTil(0x12345678, true);
    ASSERT_EQ(polytrn_SetTileData(file.data(), static_cast<uint32_t>(file.size())), 0);
    uint32_t n = 0;
    const TileRecord* r = polytrn_GetTileRecords(&n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(r[0].x, 16 * U);
    EXPECT_EQ(r[0].y, -32 * U);
    EXPECT_EQ(r[0].cell, 5);
    EXPECT_EQ(r[0].orient, 6);
    EXPECT_EQ(r[1].x, -U / 2);
    EXPECT_EQ(r[1].y, 0x7FFFFFFF);
    EXPECT_EQ(r[1].cell, 255);
    EXPECT_EQ(r[1].orient, 1);

    // The writer must put 40 in the block size field and zeros in the unread bytes, hence the
    // other arguments to handTil.
    EXPECT_EQ(dkterrain_Til({{16 * U, -32 * U, 5, 6}, {-U / 2, 0x7FFFFFFF, 255, 1}}), handTil(40, false));
}

TEST_F(TrnFiles, tile_slices_carry_header_and_records)
{
    std::vector<uint8_t> file = handTil(40, false);
    ASSERT_EQ(polytrn_SetTileData(file.data(), static_cast<uint32_t>(file.size())), 0);
    // First slice: 0xFFFF, end index, the 16-byte header, then the records.
    std::vector<uint8_t> want = {0xFF, 0xFF, 2, 0};
    // The file's own bytes can follow the four-byte prefix unchanged, because a first slice
    // carries the same header and records.
    want.insert(want.end(), file.begin(), file.end());
    std::vector<uint8_t> buf(200, 0xEE);
    uint32_t cursor = 0, len = 0;
    ASSERT_EQ(polytrn_WriteMPTileData(buf.data(), 200, &cursor, &len), 0);
    ASSERT_EQ(len, 4u + 16u + 24u);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + len), want);
    // The cursor moves on to the end index. It now equals the record count, so the next call has
    // nothing to send and returns 1.
    EXPECT_EQ(cursor, 2u);
    EXPECT_EQ(polytrn_WriteMPTileData(buf.data(), 200, &cursor, &len), 1);

    // A client: a header slice with record 0 only, then a slice of record 1.
    polytrn_Free();
    // The copied header still says 2 records while the slice ends at index 1. The count reported
    // must therefore be the records received so far, not the header's total.
    std::vector<uint8_t> first = {0xFF, 0xFF, 1, 0};
    first.insert(first.end(), file.begin(), file.begin() + 16 + 12);
    ASSERT_EQ(polytrn_MPTileData(first.data(), static_cast<uint32_t>(first.size())), 0);
    uint32_t n = 0;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, 1u);
    // A later slice has no header: just its start index 1 and end index 2, 16 bits each with the
    // low byte first, then the record. It must add to record 0, not replace it.
    std::vector<uint8_t> second = {1, 0, 2, 0};
    second.insert(second.end(), file.begin() + 16 + 12, file.end());
    ASSERT_EQ(polytrn_MPTileData(second.data(), static_cast<uint32_t>(second.size())), 0);
    const TileRecord* r = polytrn_GetTileRecords(&n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(r[0].x, 16 * U);
    EXPECT_EQ(r[1].cell, 255);
    EXPECT_EQ(r[1].y, 0x7FFFFFFF);
}

} // namespace
