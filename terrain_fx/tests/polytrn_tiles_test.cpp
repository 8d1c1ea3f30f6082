// Surface table, tile strip atlas and the multiplayer tile slices.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/def.h"
#include "terrain_fx/tests/trn_fixture.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkterrain.h"

namespace {

constexpr int32_t U = 65536;

using TrnTiles = TrnFiles;

TEST_F(TrnTiles, surface_table_lines_set_their_cells)
{
    // Two lines hold names the loader cannot use and two hold unusable keys or values, yet the
    // load still returns 0: bad entries are passed over one by one. The lower-case index_5 line
    // checks that matching ignores case.
    put("s.TSD",
        dkdef_Build(dkdef_Lines({"INDEX_3 TSD_GRASS", "index_5 tsd_wood", "INDEX_300 TSD_MUD", "INDEX_7 TSD_NOPE",
                                 "OTHER_9 TSD_ICE", "INDEX_255 TSD_FLESH"}),
                    def_GetSeed()));
    ASSERT_EQ(polytrn_LoadSurfaceTable("s.TSD"), 0);
    EXPECT_EQ(polytrn_GetCellSurface(3), TSD_GRASS);
    EXPECT_EQ(polytrn_GetCellSurface(5), TSD_WOOD);
    // An unknown surface name still writes its cell, with TSD_NULL, whereas a line with another
    // key, such as OTHER_9, is ignored.
    EXPECT_EQ(polytrn_GetCellSurface(7), TSD_NULL);
    EXPECT_EQ(polytrn_GetCellSurface(9), 0);
    EXPECT_EQ(polytrn_GetCellSurface(255), TSD_FLESH);
    // 44 is 300 modulo 256, the cell that would be hit if the index were cut to eight bits instead
    // of refused.
    EXPECT_EQ(polytrn_GetCellSurface(44), 0); // 300 changed nothing
    // A missing table leaves it cleared.
    EXPECT_EQ(polytrn_LoadSurfaceTable("none.TSD"), 1);
    // Cell 5 held TSD_WOOD after the first load, so zero here shows that a failed load also drops
    // the old entries.
    EXPECT_EQ(polytrn_GetCellSurface(5), 0);
}

TEST_F(TrnTiles, surface_table_writer_names_every_code)
{
    std::vector<DkTsdEntry> all;
    // The offset of 10 keeps cell and code different, so a loader that mixed them up would fail.
    // The highest cell, polytrn_SurfaceCount + 9, has to stay within 255.
    for (int k = 0; k < polytrn_SurfaceCount; ++k)
        all.push_back({k + 10, k});
    for (uint32_t seed : {def_GetSeed(), 0u}) {
        uint32_t was = def_GetSeed();
        // The seed is global state, so it is set to the value the file is written with before the
        // load, and put back afterwards for the code that follows.
        def_SetSeed(seed);
        put("all.TSD", dkterrain_Tsd(all, seed));
        ASSERT_EQ(polytrn_LoadSurfaceTable("all.TSD"), 0);
        for (int k = 0; k < polytrn_SurfaceCount; ++k)
            EXPECT_EQ(polytrn_GetCellSurface(k + 10), k) << polytrn_SurfaceNames[k] << " seed " << seed;
        def_SetSeed(was);
    }
}

// One case: a strip size in pixels, a cell number, and the corner and extent expected for that
// cell as fractions of the texture.
struct Atlas {
    int width, height;
    int cell;
    float u0, v0, du, dv;
};

class TrnAtlas : public TrnFiles, public ::testing::WithParamInterface<Atlas> {};

TEST_P(TrnAtlas, atlas_cells_map_to_texture_squares)
{
    const Atlas& a = GetParam();
    // The layout follows from the size alone, so no texture is needed, but the size must be set
    // before a cell is looked up.
    polytrn_SetTileStripSize(a.width, a.height);
    float u0, v0, du, dv;
    polytrn_GetTileCellUV(a.cell, &u0, &v0, &du, &dv);
    EXPECT_FLOAT_EQ(u0, a.u0);
    EXPECT_FLOAT_EQ(v0, a.v0);
    EXPECT_FLOAT_EQ(du, a.du);
    EXPECT_FLOAT_EQ(dv, a.dv);
}

// Cells are 64 pixels square and numbered row by row. A 256 x 128 strip has 4 columns and 2 rows,
// so cell 5 is column 1, row 1, at (0.25, 0.5). A side shorter than 64 counts as one cell spanning
// it all, hence dv = 1 for height 48.
INSTANTIATE_TEST_SUITE_P(Sizes, TrnAtlas,
                         ::testing::Values(Atlas{256, 128, 5, 0.25f, 0.5f, 0.25f, 0.5f},
                                           Atlas{256, 128, 0, 0, 0, 0.25f, 0.5f},
                                           Atlas{32, 32, 0, 0, 0, 1, 1}, // under one cell: one row, one column
                                           Atlas{256, 48, 2, 0.5f, 0, 0.25f, 1}),
                         [](const ::testing::TestParamInfo<Atlas>& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores; the cell number tells the two 256 x 128 cases apart.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                 "_cell" + std::to_string(info.param.cell);
                         });

TEST_F(TrnTiles, tile_strip_loads_its_layout_from_the_tga)
{
    put("strip.tga", dkterrain_Tga32(256, 128, std::vector<uint32_t>(256 * 128, 0xFF808080u)));
    // Six bytes are fewer than the 18 of a TGA header, so the size cannot be read.
    put("cut.tga", DkBytes{0, 0, 2, 0, 0, 0});
    ASSERT_EQ(polytrn_LoadTileStrip("strip.tga"), 0);
    EXPECT_EQ(polytrn_data.stripWidth, 256);
    EXPECT_EQ(polytrn_data.stripHeight, 128);
    float u0, v0, du, dv;
    polytrn_GetTileCellUV(5, &u0, &v0, &du, &dv);
    EXPECT_FLOAT_EQ(u0, 0.25f);
    EXPECT_FLOAT_EQ(v0, 0.5f);
    EXPECT_EQ(polytrn_data.stripMaterial, nullptr); // no graphics device in the tests
    // A missing or unreadable strip leaves one column and no layout.
    for (const char* name : {"none.tga", "cut.tga", ""}) {
        // The good strip was loaded just before, so the zero width below shows that a failure
        // clears the former layout.
        EXPECT_EQ(polytrn_LoadTileStrip(name), 1) << name;
        polytrn_GetTileCellUV(1, &u0, &v0, &du, &dv);
        EXPECT_FLOAT_EQ(du, 1.0f) << name;
        EXPECT_EQ(polytrn_data.stripWidth, 0) << name;
    }
}

class TrnSlices : public TrnFiles {
protected:
    std::vector<DkTile> tiles(int n)
    {
        std::vector<DkTile> t;
        // Position, cell and orientation all derive from k, so a record that lands at the wrong
        // index shows up.
        for (int k = 0; k < n; ++k)
            t.push_back({k * 16 * U, -k * 16 * U, (uint8_t)k, (uint8_t)(k & 7)});
        return t;
    }
    // Every slice the server writes for the block now held, at room bytes.
    std::vector<DkBytes> send(uint32_t room)
    {
        std::vector<DkBytes> out;
        uint32_t cursor = 0, len = 0;
        DkBytes buf(room);
        // The cursor carries the progress from call to call and must start at 0 to get the header
        // slice. The buffer is reused, so just the len bytes written are copied out. A non-zero
        // return ends the loop.
        while (polytrn_WriteMPTileData(buf.data(), room, &cursor, &len) == 0)
            out.emplace_back(buf.begin(), buf.begin() + len);
        EXPECT_EQ(len, 0u);
        return out;
    }
};

TEST_F(TrnSlices, thirty_one_records_go_in_two_slices_and_arrive_whole)
{
    DkBytes til = dkterrain_Til(tiles(31));
    ASSERT_EQ(polytrn_SetTileData(til.data(), (uint32_t)til.size()), 0);
    std::vector<DkBytes> slices = send(200);
    ASSERT_EQ(slices.size(), 2u);
    // The header slice spends 4 bytes on its range and 16 on the block header, leaving 180 of 200
    // for 15 records. The next has 196 left, enough for 16, so 31 records fill exactly two slices.
    EXPECT_EQ(slices[0].size(), 20u + 15 * 12);
    // A first index of 0xFFFF marks the header slice, whose records start at 0. The end index is
    // exclusive: 15 here, then 15 to 31 in the second slice.
    EXPECT_EQ(slices[0][0], 0xFF);
    EXPECT_EQ(slices[0][1], 0xFF);
    EXPECT_EQ(slices[0][2], 15);
    EXPECT_EQ(slices[1][0], 15);
    EXPECT_EQ(slices[1][2], 31);
    EXPECT_EQ(slices[1].size(), 4u + 16 * 12);

    polytrn_Free(); // now the client, with nothing
    for (const DkBytes& s : slices)
        EXPECT_EQ(polytrn_MPTileData(s.data(), (uint32_t)s.size()), 0);
    uint32_t n = 0;
    const TileRecord* r = polytrn_GetTileRecords(&n);
    ASSERT_EQ(n, 31u);
    EXPECT_EQ(r[30].x, 30 * 16 * U);
    EXPECT_EQ(r[30].y, -30 * 16 * U);
    EXPECT_EQ(r[30].cell, 30);
    EXPECT_EQ(r[30].orient, 30 & 7);
}

TEST_F(TrnSlices, client_without_the_header_slice_refuses_the_rest)
{
    DkBytes til = dkterrain_Til(tiles(31));
    ASSERT_EQ(polytrn_SetTileData(til.data(), (uint32_t)til.size()), 0);
    std::vector<DkBytes> slices = send(200);
    polytrn_Free();
    // Without the header the client has no record count to check the range against, so the slice
    // is refused and nothing is stored.
    EXPECT_EQ(polytrn_MPTileData(slices[1].data(), (uint32_t)slices[1].size()), 1);
    uint32_t n = 9;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, 0u);
}

TEST_F(TrnSlices, no_block_gives_nothing_to_send)
{
    uint8_t buf[200];
    uint32_t cursor = 0, len = 7;
    EXPECT_EQ(polytrn_WriteMPTileData(buf, sizeof buf, &cursor, &len), 1);
    EXPECT_EQ(len, 0u);
}

TEST_F(TrnSlices, room_for_no_record_gives_nothing_to_send)
{
    DkBytes til = dkterrain_Til(tiles(3));
    ASSERT_EQ(polytrn_SetTileData(til.data(), (uint32_t)til.size()), 0);
    // 31 bytes hold the header slice's 20 but no record; 15 hold no later record.
    EXPECT_TRUE(send(31).empty());
    uint8_t buf[40];
    // A cursor past 0 asks for a slice without the header, which needs 4 + 12 = 16 bytes for one
    // record. With 15 the cursor must stay put, so no record is skipped.
    uint32_t cursor = 1, len = 7;
    EXPECT_EQ(polytrn_WriteMPTileData(buf, 15, &cursor, &len), 1);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(send(32).size(), 2u); // the header and record 0, then records 1 and 2
}

// Builds a slice by hand, low byte first. The record count is separate from first and end so that
// a case can claim more records than it carries. Record bytes count up from 0, which makes the
// cell of record 0, at byte 8, equal to 8.
DkBytes slice(uint16_t first, uint16_t end, const DkBytes& header, int records)
{
    DkBytes b(4 + header.size() + (size_t)records * 12);
    b[0] = (uint8_t)first;
    b[1] = (uint8_t)(first >> 8);
    b[2] = (uint8_t)end;
    b[3] = (uint8_t)(end >> 8);
    std::copy(header.begin(), header.end(), b.begin() + 4);
    for (int k = 0; k < records * 12; ++k)
        b[4 + header.size() + k] = (uint8_t)k;
    return b;
}

DkBytes header(const char* magic, uint32_t n)
{
    DkBytes h(16, 0);
    const uint32_t fields[3] = {n, n * 12 + 16, 0u};
    // The three fields follow the magic, low byte first. For n = 20 the second is 256, so byte 8
    // is 0 and byte 9 is 1. The magic must have at least four characters.
    for (int k = 0; k < 16; ++k)
        h[k] = k < 4 ? (uint8_t)magic[k] : (uint8_t)(fields[k / 4 - 1] >> (8 * (k % 4)));
    return h;
}

struct BadSlice {
    const char* what;
    DkBytes bytes;
};

class TrnBadSlice : public TrnSlices, public ::testing::WithParamInterface<BadSlice> {};

TEST_P(TrnBadSlice, bad_slice_is_refused_and_changes_nothing)
{
    // The client holds a header of 20 records with records 0..1 stored.
    DkBytes first = slice(0xFFFF, 2, header("0lit", 20), 2);
    ASSERT_EQ(polytrn_MPTileData(first.data(), (uint32_t)first.size()), 0);
    const DkBytes& b = GetParam().bytes;
    EXPECT_EQ(polytrn_MPTileData(b.data(), (uint32_t)b.size()), 1) << GetParam().what;
    uint32_t n = 0;
    const TileRecord* r = polytrn_GetTileRecords(&n);
    // The count reported is that of the records stored, 2, not the 20 announced by the header.
    EXPECT_EQ(n, 2u) << GetParam().what;
    EXPECT_EQ(r[0].cell, 8) << GetParam().what;
}

// Each case breaks one rule and keeps the rest plausible: the slice ending at 21 really carries
// its 19 records, so just the limit of 20 can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Slices, TrnBadSlice,
    ::testing::Values(BadSlice{"bad magic", slice(0xFFFF, 1, header("lit0", 5), 1)},
                      BadSlice{"end beyond the count", slice(2, 21, {}, 19)},
                      BadSlice{"first index beyond reach", slice(0x8000, 0x8001, {}, 1)},
                      BadSlice{"shorter than its records", slice(2, 6, {}, 3)},
                      BadSlice{"header shorter than its records", slice(0xFFFF, 4, header("0lit", 8), 1)},
                      BadSlice{"header count beyond reach", slice(0xFFFF, 0, header("0lit", 0x10000), 0)},
                      BadSlice{"no room for the fields", DkBytes{2, 0, 3}},
                      BadSlice{"header cut short", DkBytes{0xFF, 0xFF, 0, 0, '0', 'l', 'i'}}),
    [](const ::testing::TestParamInfo<BadSlice>& info) { return trn_CaseName(info.param.what); });

TEST_F(TrnSlices, repeated_slices_never_count_past_the_header)
{
    DkBytes first = slice(0xFFFF, 2, header("0lit", 3), 2);
    // This overlaps the first slice at record 1. Adding up the records received would give 2 + 4 x
    // 2 = 10 after the loop, against the 3 in the header.
    DkBytes rest = slice(1, 3, {}, 2);
    ASSERT_EQ(polytrn_MPTileData(first.data(), (uint32_t)first.size()), 0);
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(polytrn_MPTileData(rest.data(), (uint32_t)rest.size()), 0);
    uint32_t n = 0;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, 3u);
}

TEST_F(TrnSlices, empty_range_is_accepted_without_storing)
{
    DkBytes first = slice(0xFFFF, 0, header("0lit", 3), 0);
    ASSERT_EQ(polytrn_MPTileData(first.data(), (uint32_t)first.size()), 0);
    // With first equal to end the slice is just its 4 range bytes, which is valid once a header is
    // held.
    DkBytes none = slice(2, 2, {}, 0);
    EXPECT_EQ(polytrn_MPTileData(none.data(), (uint32_t)none.size()), 0);
    uint32_t n = 9;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, 0u);
}

} // namespace
