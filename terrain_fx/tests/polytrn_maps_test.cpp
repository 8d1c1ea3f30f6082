// Loading the terrain's maps from files written by datakit.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/platform/errqueue.h"
#include "glib2/device/ghw.h"
#include "glib2/device/ghw_internal.h"
#include "render/image/image.h"
#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "terrain_fx/tests/trn_fixture.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/sample.h"

namespace {

// The tests write small map files, name them in a definition record and let polytrn_LoadMaps build
// heights, min/max pyramid, shadows, surface maps and tile records in the shared polytrn_data.
// Results are then read straight from those arrays or through the query functions. Positions are
// 16.16 fixed point, with U as one unit; columns grow with x and rows with negative y, so row 200
// lies at y = -200 * U. A test that loads twice calls polytrn_Free in between. Failures to load
// show as absent maps, default answers or one queued error text.
constexpr int32_t U = 65536;

class TrnMaps : public TrnFiles {
protected:
    // The test's own record, so a test can set a field directly without going through a definition
    // file.
    PolytrnDef def{};
    PolytrnData& T = polytrn_data;

    void SetUp() override
    {
        TrnFiles::SetUp();
        def = PolytrnDef{};
        def.scale = 128;
        // Zero would mean no terrain in a sector, so all of them get the value 1 and the whole
        // grid is covered.
        for (auto& row : def.sectors)
            for (int32_t& s : row)
                s = 1;
    }
    // Tile records are loaded only when owns is not 0.
    void load(int owns = 1) { polytrn_LoadMaps(&def, owns); }
    // The heights are 1024 rows of 1024 samples; i is the row, j the column, and neither is
    // wrapped here.
    uint16_t sample(int i, int j) const { return T.depth[i * 1024 + j]; }
};

// The texture paths follow the card: multi-stream with vertex streams, pixel shaders beside them.
struct CardCase {
    const char* what;
    // What the device reports; the two flags after it are what the load must make of that.
    uint32_t streams, pixelShaderVersion;
    int32_t multiStream, pixelShader;
};
class TrnCard : public TrnMaps, public ::testing::WithParamInterface<CardCase> {};

TEST_P(TrnCard, multi_stream_and_pixel_shader_flags_come_from_the_device_caps)
{
    // The recording backend needs no real card. It has to be started first, because the adapter
    // that takes the made-up caps exists only after ghw_Startup; then the Ghw table is filled and
    // the load can ask it.
    ghw_SetStartupBackend(GPU_BACKEND_RECORD);
    ASSERT_EQ(ghw_Startup(), 0);
    GpuAdapterId id{};
    GpuCaps caps{};
    caps.maxStreams = GetParam().streams;
    caps.pixelShaderVersion = GetParam().pixelShaderVersion;
    g_ghwDevice.d3d->SetRecordedAdapter(&id, &caps);
    std::memset(&Ghw, 0, sizeof Ghw);
    GLib_GetInterface(&Ghw, 3);
    load();
    EXPECT_EQ(T.multiStream, GetParam().multiStream);
    EXPECT_EQ(T.pixelShader, GetParam().pixelShader);
    // Undo the setup so that later tests find an empty table, no Direct3D object and the GL
    // backend again.
    std::memset(&Ghw, 0, sizeof Ghw);
    ghw_ReleaseDirect3D();
    ghw_SetStartupBackend(GPU_BACKEND_GL);
}

// The last case shows that the shader flag depends on the streams: a card with pixel shaders but
// no streams gets neither path.
INSTANTIATE_TEST_SUITE_P(Cards, TrnCard,
                         ::testing::Values(CardCase{"no_streams", 0, 0, 0, 0},
                                           CardCase{"streams_without_shaders", 1, 0, 1, 0},
                                           CardCase{"streams_and_shaders", 4, 0xFFFF0101u, 1, 1},
                                           CardCase{"shaders_without_streams", 0, 0xFFFF0101u, 0, 0}),
                         [](const ::testing::TestParamInfo<CardCase>& i) { return std::string(i.param.what); });

TEST_F(TrnMaps, without_a_graphics_table_neither_path_is_taken)
{
    std::memset(&Ghw, 0, sizeof Ghw);
    // Neither 0 nor 1, so the checks below prove that the load wrote both flags and did not just
    // leave them alone.
    T.multiStream = T.pixelShader = 7;
    load();
    EXPECT_EQ(T.multiStream, 0);
    EXPECT_EQ(T.pixelShader, 0);
}

TEST_F(TrnMaps, depth_bytes_are_scaled_and_smoothed_inside_each_quadrant)
{
    // Smoothing weighs a sample 4, its side neighbours 2 and its diagonal neighbours 1, over 16. A
    // lone byte 16 at scale 128 is 2048 before it; that leaves 512 at its own place, 256 beside
    // it, 128 diagonally and 0 two steps away.
    DkBytes bytes(1024 * 1024, 0);
    bytes[100 * 1024 + 100] = 16;
    bytes[1 * 1024 + 1] = 16;           // edge rows keep their value
    bytes[500 * 1024 + 500] = 16;       // so do rows and columns 500..511
    bytes[(512 + 3) * 1024 + 515] = 16; // another quadrant smooths on its own
    put("d.dep", bytes);
    std::strcpy(def.depthMap, "d.dep");
    load();
    ASSERT_TRUE(T.depth);
    struct Case {
        int i, j;
        uint16_t want;
    } cases[] = {
        {100, 100, 4 * 16 * 128 / 16},
        {100, 101, 2 * 16 * 128 / 16},
        {101, 101, 16 * 128 / 16},
        {102, 102, 0},
        {1, 1, 16 * 128},
        {2, 2, 16 * 128 / 16},
        {500, 500, 16 * 128},
        {499, 499, 16 * 128 / 16},
        {515, 515, 4 * 16 * 128 / 16},
    };
    // The pairs (1, 1) with (2, 2) and (500, 500) with (499, 499) pin the border of the smoothed
    // area: the outer sample keeps 2048, while the inner one already takes its diagonal share of
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(sample(c.i, c.j), c.want) << c.i << "," << c.j;
}

TEST_F(TrnMaps, heights_too_large_for_their_field_saturate)
{
    put("d.dep", DkBytes(1024 * 1024, 255));
    std::strcpy(def.depthMap, "d.dep");
    def.scale = 300; // 76500 does not fit 16 bits
    load();
    ASSERT_TRUE(T.depth && T.mips);
    // One sample from the unsmoothed edge and one from the smoothed inside: both must stop at
    // 65535 and not wrap to 76500 - 65536 = 10964.
    EXPECT_EQ(sample(0, 0), 65535);
    EXPECT_EQ(sample(200, 200), 65535);
    EXPECT_EQ(T.mipLevel[0][1], 255); // (65535 + 127) >> 7 = 512 saturates in the byte
    // The minimum is rounded down, 65535 >> 7 = 511, and that does not fit the byte either.
    EXPECT_EQ(T.mipLevel[0][0], 255);
}

TEST_F(TrnMaps, byte_255_at_scale_128_is_127_and_a_half_units_and_fills_the_pyramid_byte)
{
    put("d.dep", DkBytes(1024 * 1024, 255));
    std::strcpy(def.depthMap, "d.dep");
    load();
    ASSERT_TRUE(T.depth && T.mips);
    // 255 * 128 = 32640, and smoothing a flat field leaves it unchanged because the weights add up
    // to 16 of 16.
    EXPECT_EQ(sample(200, 200), 32640);
    // A stored step is 1/256 unit, so 32640 is 127.5 units. Halfway between two equal samples the
    // blend is exact.
    EXPECT_EQ(polytrn_GetHeight(200 * U + U / 2, -200 * U), 127 * U + U / 2);
    // Each weighted term is truncated on its own: a third of the way in loses one.
    EXPECT_EQ(polytrn_GetHeight(200 * U + U / 3, -200 * U), 127 * U + U / 2 - 1);
    EXPECT_EQ(T.mipLevel[0][0], 255);
    EXPECT_EQ(T.mipLevel[0][1], 255); // (32640 + 127) >> 7: the largest maximum that fits
}

TEST_F(TrnMaps, short_depth_map_is_refused_and_heights_stay_zero)
{
    // 1000 bytes where 1024 * 1024 are needed. The height array is still allocated, so queries
    // work and see flat ground at zero, with none of the 200s taken over.
    put("d.dep", DkBytes(1000, 200));
    std::strcpy(def.depthMap, "d.dep");
    load();
    ASSERT_TRUE(T.depth);
    EXPECT_EQ(sample(0, 0), 0);
}

TEST_F(TrnMaps, pyramid_holds_cell_minima_and_maxima)
{
    DkBytes bytes(1024 * 1024, 10);
    bytes[1 * 1024 + 6] = 40; // row 1 is not smoothed; level-0 cell (0, 3) holds it
    bytes[0 * 1024 + 0] = 2;  // reached by the last cells through the wrap
    put("d.dep", bytes);
    std::strcpy(def.depthMap, "d.dep");
    load();
    ASSERT_TRUE(T.mips);
    // A cell is two bytes, the minimum at k = 0 and the maximum at k = 1. The side passed in must
    // fit the level: 512 at level 0, half of that at each level above, down to 1 at level 9.
    auto cell = [&](int level, int side, int i, int j, int k) { return T.mipLevel[level][2 * (i * side + j) + k]; };
    const int s10 = 10 * 128, s40 = 40 * 128, s2 = 2 * 128;
    EXPECT_EQ(cell(0, 512, 0, 3, 0), s10 >> 7);
    // Minima round down and maxima round up, so a cell never claims less than the range it covers.
    // Here 5120 + 127 = 5247, and 5247 >> 7 = 40.
    EXPECT_EQ(cell(0, 512, 0, 3, 1), (s40 + 127) >> 7);
    // The last cell reaches one sample past its own two in each direction, to row and column 1024,
    // which wrap to 0. That is how it sees the byte 2 in the corner.
    EXPECT_EQ(cell(0, 512, 511, 511, 0), s2 >> 7);
    EXPECT_EQ(cell(0, 512, 100, 100, 1), (s10 + 127) >> 7);
    EXPECT_EQ(cell(9, 1, 0, 0, 0), s2 >> 7);
    EXPECT_EQ(cell(9, 1, 0, 0, 1), (s40 + 127) >> 7);
    // Cell (0, 1) of level 1 covers columns 2 and 3 of level 0, so it must carry up the maximum
    // found in cell (0, 3).
    EXPECT_EQ(cell(1, 256, 0, 1, 1), (s40 + 127) >> 7);
}

TEST_F(TrnMaps, shadow_falls_toward_increasing_columns_behind_a_wall)
{
    DkBytes bytes(1024 * 1024, 0);
    for (int r = 0; r < 1024; ++r)
        bytes[r * 1024 + 300] = 200; // 100 units high; outside the smoothed rows it keeps its value
    put("d.dep", bytes);
    std::strcpy(def.depthMap, "d.dep");
    load();
    ASSERT_TRUE(T.shadow);
    // The checks read row 1, which is not smoothed. In a smoothed row the wall would keep only (2
    // + 4 + 2) / 16 of its height, half of 25600.
    auto shd = [&](int i, int j) { return T.shadow[i * 1024 + j]; };
    // The wall top (sample 25600) casts a line falling 256 per 0.7 columns, in
    // steps of the ray's 256: gone 70 columns on.
    struct Case {
        int col;
        uint16_t want;
    } cases[] = {{290, 0},     {299, 0},    {300, 25600}, {301, 25088}, {305, 23552},
                 {320, 18176}, {360, 3584}, {370, 0},     {380, 0}};
    // Each started step counts in full. Column 305 is 5 / 0.7 = 7.14 steps on, so 8 steps of 256
    // are taken off: 25600 - 2048 = 23552. Before the wall, and from column 370 on, the value is
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(shd(1, c.col), c.want) << c.col;
    // A point on the ground just behind the wall is in shadow, one before it is lit.
    EXPECT_EQ(polytrn_GetShadow(290 * U, -1 * U, 0), 0);
    EXPECT_GT(polytrn_GetShadow(305 * U, -1 * U, 0), 0);
}

struct MapSize {
    int side, height;
    bool loads;
    // The power of two that gives the side, 8 for 256; it is not looked at for the sizes that are
    // refused.
    int shift;
};

class TrnCharMap : public TrnMaps, public ::testing::WithParamInterface<MapSize> {};

TEST_P(TrnCharMap, surface_map_must_be_a_square_power_of_two_up_to_1024)
{
    const MapSize& m = GetParam();
    // Both maps hold one value throughout, so the lookups below give the same answer whichever
    // cell they hit, and differ only by whether the map was taken.
    put("c.pcx", dkterrain_Pcx8(m.side, m.height, std::vector<uint8_t>((size_t)m.side * m.height, TSD_SNOW)));
    put("f.pcx", dkterrain_Pcx8(m.side, m.height, std::vector<uint8_t>((size_t)m.side * m.height, 6)));
    std::strcpy(def.charMap, "c.pcx");
    std::strcpy(def.foliageMap, "f.pcx");
    load();
    EXPECT_EQ(T.charmap != nullptr, m.loads);
    EXPECT_EQ(T.foliagemap != nullptr, m.loads);
    // A refused map is no error to the caller: the surface falls back to dirt and the foliage
    // density to 1.
    EXPECT_EQ(polytrn_GetSurface(700 * U, -900 * U), m.loads ? TSD_SNOW : TSD_DIRT);
    EXPECT_EQ(polytrn_GetFoliageDensity(1023 * U, -1023 * U), m.loads ? 6 : 1);
    if (m.loads) {
        EXPECT_EQ(T.charPitch, m.side);
        EXPECT_EQ(T.charShift, m.shift);
    }
}

// The refused sizes each break one rule: 256x128 is not square, 48 is no power of two and 2048 is
// too large.
INSTANTIATE_TEST_SUITE_P(Sizes, TrnCharMap,
                         ::testing::Values(MapSize{256, 256, true, 8}, MapSize{2, 2, true, 1},
                                           MapSize{1024, 1024, true, 10}, MapSize{256, 128, false, 0},
                                           MapSize{48, 48, false, 0}, MapSize{2048, 2048, false, 0}),
                         [](const ::testing::TestParamInfo<MapSize>& info) {
                             return std::to_string(info.param.side) + "x" + std::to_string(info.param.height);
                         });

TEST_F(TrnMaps, tile_record_file_loads_on_the_owning_machine_only)
{
    put("t.TIL", dkterrain_Til({{10 * U, -10 * U, 3, 0}, {40 * U, -40 * U, 4, 1}}));
    std::strcpy(def.tileInfo, "t");
    load(0);
    // Starts at a value that no case expects, so a 0 afterwards was written by the call.
    uint32_t n = 99;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, 0u);
    // Drop the first load before loading again as the owner, so the records found next come from
    // the second load.
    polytrn_Free();
    load(1);
    const TileRecord* r = polytrn_GetTileRecords(&n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(r[1].x, 40 * U);
    EXPECT_EQ(r[1].y, -40 * U);
    EXPECT_EQ(r[1].cell, 4);
    EXPECT_EQ(r[1].orient, 1);
}

TEST_F(TrnMaps, mission_tile_record_file_comes_first)
{
    put("t.TIL", dkterrain_Til({{10 * U, -10 * U, 3, 0}}));
    // Three records against one in the other file: the count alone tells which file was read.
    put("m.TIL", dkterrain_Til({{1 * U, -1 * U, 1, 0}, {2 * U, -2 * U, 1, 0}, {3 * U, -3 * U, 1, 0}}));
    std::strcpy(def.tileInfo, "t");
    std::strcpy(def.missionTileInfo, "m.TIL");
    load();
    uint32_t n = 0;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, 3u);
}

struct TilBytes {
    const char* what;
    DkBytes bytes;
    // The count that must be reported; 0 where the file is refused as a whole.
    uint32_t records;
};

class TrnTilFile : public TrnMaps, public ::testing::WithParamInterface<TilBytes> {};

TEST_P(TrnTilFile, tile_record_file_is_checked_against_its_size)
{
    put("t.TIL", GetParam().bytes);
    std::strcpy(def.tileInfo, "t.til");
    load();
    uint32_t n = 99;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, GetParam().records) << GetParam().what;
}

DkBytes tilWithCount(uint32_t count, int records)
{
    std::vector<DkTile> tiles(records, DkTile{0, 0, 1, 0});
    DkBytes b = dkterrain_Til(tiles);
    // Overwrite the count in bytes 4 to 7, lowest byte first, and leave the records as written, so
    // header and contents can disagree.
    for (int k = 0; k < 4; ++k)
        b[4 + k] = (uint8_t)(count >> (8 * k));
    return b;
}

// A count larger than the file can hold refuses all of it, including the three records that are
// there, while a smaller count is accepted and limits what is read. The huge count would wrap if
// it were multiplied by the record size in 32 bits.
INSTANTIATE_TEST_SUITE_P(Files, TrnTilFile,
                         ::testing::Values(TilBytes{"good", tilWithCount(3, 3), 3},
                                           TilBytes{"count beyond the bytes", tilWithCount(4, 3), 0},
                                           TilBytes{"huge count", tilWithCount(0xFFFFFFFFu, 3), 0},
                                           TilBytes{"fewer than the bytes", tilWithCount(2, 3), 2},
                                           TilBytes{"no magic",
                                                    DkBytes{'x', 'l', 'i', 't', 1, 0, 0, 0, 28, 0, 0, 0, 0, 0,
                                                            0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0, 0},
                                                    0},
                                           TilBytes{"header cut short", DkBytes{'0', 'l', 'i', 't', 0, 0}, 0}),
                         [](const ::testing::TestParamInfo<TilBytes>& info) { return trn_CaseName(info.param.what); });

TEST_F(TrnMaps, colour_block_needs_a_1024_square_map)
{
    std::vector<uint32_t> small(512 * 512, 0xFFFFFFFFu);
    // A block of the wrong size is refused with -1 and colour queries answer 0.
    EXPECT_EQ(polytrn_FillColorBlock(small.data(), 512, 512), -1);
    EXPECT_EQ(polytrn_GetColorRaw(0, 0), 0u);
    std::vector<uint32_t> full(1024 * 1024, 0x80FF4020u);
    ASSERT_EQ(polytrn_FillColorBlock(full.data(), 1024, 1024), 0);
    // Each channel is multiplied by alpha / 256 and rounded down: 255 * 128 / 256 gives 127, or
    // 0x7F, 0x40 gives 0x20 and 0x20 gives 0x10. The alpha itself stays 0x80.
    EXPECT_EQ(polytrn_GetColorRaw(7 * U, -9 * U), 0x807F2010u); // premultiplied by alpha
}

struct NoMemory {
    const char* item;
    // Given back in blocks of 64 KB, so it is a multiple of 0x10000.
    uint32_t room; // bytes left in the main heap
    bool depth, mips, shadow;
};

class TrnNoMemory : public TrnMaps, public ::testing::WithParamInterface<NoMemory> {};

TEST_P(TrnNoMemory, allocation_failure_is_queued_for_its_item)
{
    // Fill the main heap with 64 KB blocks, then give back what the case leaves.
    std::vector<void*> held;
    // Ask until the heap refuses, so that what is left cannot hold another 64 KB block, let alone
    // a map.
    while (void* p = mem_GetMemEx(0x10000, 16, 0, "filler"))
        held.push_back(p);
    for (uint32_t freed = 0; freed < GetParam().room && !held.empty(); freed += 0x10000) {
        mem_FreeMem(held.back());
        held.pop_back();
    }
    // Other errors may be queued already, so the new one is found at this index and the total must
    // grow by exactly one: the first failure is reported once, and the maps after it add no errors
    // of their own.
    const uint32_t queued = err_GetCount();
    load();
    EXPECT_EQ(T.depth != nullptr, GetParam().depth);
    EXPECT_EQ(T.mips != nullptr, GetParam().mips);
    EXPECT_EQ(T.shadow != nullptr, GetParam().shadow);
    ASSERT_EQ(err_GetCount(), queued + 1);
    EXPECT_STREQ(err_GetText(queued),
                 (std::string("Polytrn: Memory allocation failed - '") + GetParam().item + "'").c_str());
    // The maps that did load go first, then the filler blocks, so the next test has the heap back.
    polytrn_Free();
    for (void* p : held)
        mem_FreeMem(p);
}

// The heights take 1024 * 1024 * 2 bytes, 0x200000. The pyramid has ten levels from 512 down to 1
// at two bytes a cell, 699050 bytes, which does not fit in 0x20000 but does in 0xC0000. What then
// remains is far too little for the shadow map.
INSTANTIATE_TEST_SUITE_P(Items, TrnNoMemory,
                         ::testing::Values(NoMemory{"depthmap", 0, false, false, false},
                                           NoMemory{"depthmapm", 0x200000 + 0x20000, true, false, false},
                                           NoMemory{"shadowmap", 0x200000 + 0xC0000, true, true, false}),
                         [](const ::testing::TestParamInfo<NoMemory>& info) { return std::string(info.param.item); });

TEST_F(TrnMaps, free_twice_does_nothing_the_second_time)
{
    load();
    ASSERT_TRUE(T.depth);
    polytrn_Free();
    EXPECT_FALSE(T.depth || T.mips || T.shadow);
    polytrn_Free();
    // With the maps gone a height query still answers, with 0.
    EXPECT_EQ(polytrn_GetHeight(5 * U, -5 * U), 0);
}

TEST_F(TrnMaps, sample_terrain_loads_whole)
{
    // As the sample mission starts it: terrain and tile strip names from its header.
    SampleSet set;
    sample_Terrain(set);
    for (const SampleFile& f : set)
        put(f.name, f.bytes);
    const DkBmsMission mission = dkbms_Sample();
    // The mission's strip name is passed in, so it also decides the TSD file that the surface
    // table is loaded from below.
    ASSERT_EQ(polytrn_ReadDef(mission.terrain.c_str(), "", mission.mapImage.c_str()), nullptr);
    polytrn_LoadMaps(&polytrn_Def, 1);
    ASSERT_TRUE(T.depth && T.mips && T.shadow && T.charmap && T.foliagemap);
    ASSERT_EQ(polytrn_LoadSurfaceTable(polytrn_Def.tileStripTsd), 0);
    // Hills: heights vary, neighbours stay close, and the map repeats every 1024 units.
    Fixed16 lo = INT32_MAX, hi = 0;
    for (int k = 0; k < 64; ++k) {
        // 64 points spread over the map, a third of a unit off the samples, so the blend between
        // columns is exercised too.
        Fixed16 h = polytrn_GetHeight(k * 16 * U + U / 3, -k * 13 * U);
        lo = h < lo ? h : lo;
        hi = h > hi ? h : hi;
        EXPECT_LT(std::abs(polytrn_GetHeight(k * 16 * U + U, -k * 13 * U) - h), 2 * U);
        // Moving 1024 units in x must give exactly the same height, also where x turns negative.
        EXPECT_EQ(polytrn_GetHeight(k * 16 * U + U / 3 - 1024 * U, -k * 13 * U), h);
    }
    EXPECT_GT(hi - lo, 20 * U);
    uint32_t n = 0;
    polytrn_GetTileRecords(&n);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(polytrn_GetSurface(205 * U, -205 * U), TSD_CEMENT);
    EXPECT_EQ(polytrn_GetSurface(270 * U, -205 * U), TSD_WOOD);
    int s = polytrn_GetSurface(600 * U, -600 * U);
    EXPECT_TRUE(s == TSD_GRASS || s == TSD_DIRT || s == TSD_SAND) << s;
    // Both ends are 300 units up, and a 16-bit sample at 1/256 unit cannot reach 256, so no hill
    // can block the line.
    GameVector up{100 * U, -100 * U, 300 * U}, far{600 * U, -500 * U, 300 * U};
    EXPECT_EQ(polytrn_LineOfSight(&up, &far, nullptr), 1);

    // The colour map and the tile strip as the game's image reader gives them:
    // row 0 of the colour block is the top row of the picture.
    ImageRecord img{};
    ASSERT_EQ(image_LoadTGA(&img, polytrn_Def.colorMap), IMAGE_OK);
    ASSERT_EQ(polytrn_FillColorBlock((const uint32_t*)img.pixels, img.width, img.height), 0);
    // The image goes before the colours are compared, so the queries below must not depend on its
    // pixels.
    image_Free(&img);
    // Each k is row * 1024 + column: three corners of the map and some points inside it.
    for (int k : {0, 1023, 1023 * 1024, 345 * 1024 + 678, 640 * 1024 + 1, 300 * 1024 + 300}) {
        uint32_t c = dkterrain_SampleColour(k / 1024, k % 1024);
        // The writer's colours at alpha 0x80: every channel halved, rounded down.
        ASSERT_EQ(c >> 24, 0x80u);
        uint32_t want = 0x80000000u;
        // Alpha 0x80 is half of 256, so premultiplying takes each of the three colour bytes to
        // half, as the block does on filling.
        for (int s = 0; s < 24; s += 8)
            want |= (((c >> s) & 255) / 2) << s;
        EXPECT_EQ(polytrn_GetColorRaw((k % 1024) * U, -(k / 1024) * U), want) << k;
    }
    ASSERT_EQ(polytrn_LoadTileStrip(polytrn_Def.tileStrip), 0);
    EXPECT_EQ(T.stripColumns, 4);
    EXPECT_EQ(T.stripRows, 1);
}

} // namespace

namespace {

TEST_F(TrnMaps, high_quality_doubles_the_tile_texture_and_shadow_target_sides)
{
    load();
    EXPECT_EQ(T.tileTexSide, 128);
    EXPECT_EQ(T.shadowTargetSide, 256);
    polytrn_Free();
    def.highQuality = 1;
    def.wrapX = 1;
    load();
    EXPECT_EQ(T.tileTexSide, 256);
    EXPECT_EQ(T.shadowTargetSide, 512);
    // With wrapping in x the mask is 0 and drops every bit. In y it is -16, which clears the low
    // four bits: row 5 gives 0, row 16 gives 16, so a result other than 0 marks a row outside the
    // 16 of the table.
    EXPECT_EQ(T.maskX, 0);
    EXPECT_EQ(T.maskY, -16);
}

} // namespace

namespace {

TEST_F(TrnMaps, the_maps_open_the_lod_stream_and_build_the_quadtree_and_free_both)
{
    put("t.lod", dkterrain_LodGrid(5, true));
    std::strcpy(def.polyData, "t.lod");
    def.lockTR[0] = 1;
    // Twice the default density of 128, which halves the detail scale: 128 / 256 = 0.5.
    def.detailDensity = 256;
    load();
    for (int l = 0; l < 5; ++l)
        EXPECT_TRUE(lod_HasLevel(l)) << l;
    EXPECT_FALSE(lod_HasLevel(5));
    EXPECT_FLOAT_EQ(lod_GetDetailScale(), 0.5f);
    ASSERT_NE(polytrn_GetTree(), nullptr);
    // The root's children are the four quadrants, in the order of the sector values 1..4.
    const TerrainNode* root = polytrn_GetTree();
    // The second child is the lower left quadrant and the third the upper right one, so the order
    // runs down the rows before it moves to the next columns.
    const int rows[4] = {0, 512, 0, 512}, cols[4] = {0, 0, 512, 512};
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(root->children[k], nullptr);
        EXPECT_EQ(root->children[k]->firstRow, rows[k]);
        EXPECT_EQ(root->children[k]->firstColumn, cols[k]);
        EXPECT_EQ(root->children[k]->size, 512);
    }
    // One call must both close the stream and drop the tree, so neither outlives the maps.
    polytrn_Free();
    EXPECT_FALSE(lod_HasLevel(0));
    EXPECT_EQ(polytrn_GetTree(), nullptr);
}

TEST_F(TrnMaps, a_damaged_lod_stream_is_a_load_failure_not_a_fatal_end)
{
    DkBytes lod = dkterrain_LodGrid(5, true);
    // Half of a good stream: it starts well and breaks off, and then not even level 0 may be
    // offered.
    lod.resize(lod.size() / 2);
    put("t.lod", lod);
    std::strcpy(def.polyData, "t.lod");
    const uint32_t queued = err_GetCount();
    load();
    EXPECT_FALSE(lod_HasLevel(0));
    // The maps still load; the queued error sends the mission start back to the menus.
    EXPECT_TRUE(T.depth && T.mips && T.shadow);
    // A queue that is already full has no room for another entry, so the text is checked only when
    // there was space.
    if (queued < ERR_QUEUE_SIZE) {
        ASSERT_EQ(err_GetCount(), queued + 1);
        EXPECT_STREQ(err_GetText(queued), "Polytrn: Unknown error - 'damaged polydata'");
    }
}

} // namespace
