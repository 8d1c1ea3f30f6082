// Terrain queries over a height field built in memory.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/memory/mem.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"

namespace {

constexpr int32_t U = 65536; // one world unit

class TerrainQuery : public ::testing::Test {
protected:
    std::vector<uint16_t> depth = std::vector<uint16_t>(1024 * 1024);
    std::vector<uint16_t> shadow;
    std::vector<uint8_t> chars;
    std::vector<uint32_t> colour;
    PolytrnData& T = polytrn_data;

    void SetUp() override
    {
        if (!mem_MainHeap()->base)
            mem_Init();
        T = PolytrnData{};
        T.depth = depth.data();
        T.maskX = T.maskY = -16;
        T.terrainColor = 0x808080;
        setAllSectors(1);
    }
    void TearDown() override
    {
        if (T.mips)
            mem_FreeMem(T.mips);
        T = PolytrnData{};
    }
    void setAllSectors(uint32_t v)
    {
        for (auto& row : T.sectors)
            for (uint32_t& s : row)
                s = v;
    }
    uint16_t& at(int i, int j) { return depth[i * 1024 + j]; }
    void flat(uint16_t v) { std::fill(depth.begin(), depth.end(), v); }
    void buildMips() { polytrn_BuildHeightMips(); }
    void surfaceMap(int pitch, int shift, uint8_t fill)
    {
        chars.assign(pitch * pitch, fill);
        T.charmap = chars.data();
        T.charPitch = pitch;
        T.charShift = shift;
    }
};

TEST_F(TerrainQuery, height_is_bilinear_over_the_cell)
{
    at(0, 0) = 100;
    at(0, 1) = 200;
    at(1, 0) = 300;
    at(1, 1) = 400;
    struct Case {
        Fixed16 x, y, want;
    } cases[] = {
        {0, 0, 100 * 256},          {U / 2, 0, 150 * 256},      {0, -U / 2, 200 * 256},
        {U / 2, -U / 4, 200 * 256}, {U / 2, -U / 2, 250 * 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polytrn_GetHeight(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(TerrainQuery, sector_value_picks_the_quadrant)
{
    // Quadrant k filled with 1000 x (k + 1): k bit 0 is the lower half of the rows.
    for (int i = 0; i < 1024; ++i)
        for (int j = 0; j < 1024; ++j)
            at(i, j) = (uint16_t)(1000 * (1 + (i >= 512 ? 1 : 0) + (j >= 512 ? 2 : 0)));
    for (uint32_t v = 1; v <= 4; ++v) {
        setAllSectors(v);
        EXPECT_EQ(polytrn_GetHeight(10 * U, -10 * U), (int32_t)(1000 * v * 256)) << v;
        EXPECT_EQ(polytrn_GetHeightPoint(10 * U, -10 * U), (int32_t)(1000 * v * 256)) << v;
    }
}

TEST_F(TerrainQuery, sector_without_terrain_gives_zero_height_shadow_and_underwater)
{
    flat(500);
    std::vector<uint16_t> shd(1024 * 1024, 60000);
    T.shadow = shd.data();
    surfaceMap(4, 2, TSD_GRASS);
    T.sectors[0][1] = 0; // x 512..1024, first row of sectors
    const Fixed16 x = 600 * U, y = -10 * U;
    EXPECT_EQ(polytrn_GetHeight(x, y), 0);
    EXPECT_EQ(polytrn_GetHeightPoint(x, y), 0);
    EXPECT_EQ(polytrn_GetShadow(x, y, 0), 0);
    EXPECT_EQ(polytrn_GetSurface(x, y), TSD_UNDERWATER);
    int32_t gx = 77, gy = 88;
    polytrn_GetSlope(x, y, &gx, &gy);
    EXPECT_EQ(gx, 77);
    EXPECT_EQ(gy, 88);
    EXPECT_EQ(polytrn_GetSurface(10 * U, y), TSD_GRASS);
}

TEST_F(TerrainQuery, quadrant_edge_interpolates_by_its_lock)
{
    at(0, 511) = 100;
    at(0, 0) = 300;   // the quadrant's first column
    at(0, 512) = 500; // the next quadrant's
    const Fixed16 x = 511 * U + U / 2;
    EXPECT_EQ(polytrn_GetHeight(x, 0), 300 * 256); // runs on into column 512
    T.locks[0][0] = 1;
    EXPECT_EQ(polytrn_GetHeight(x, 0), 200 * 256); // wraps to column 0
    // Rows likewise by the lock y of the quadrant.
    at(511, 0) = 100;
    at(512, 0) = 500;
    const Fixed16 y = -(511 * U + U / 2);
    EXPECT_EQ(polytrn_GetHeight(0, y), 300 * 256); // runs on into row 512
    T.locks[0][1] = 1;
    EXPECT_EQ(polytrn_GetHeight(0, y), 200 * 256); // wraps to row 0
    // The array's last column runs on to its first.
    setAllSectors(3);
    at(0, 1023) = 100;
    T.locks[1][0] = 0;
    EXPECT_EQ(polytrn_GetHeight(x, 0), 200 * 256);
}

TEST_F(TerrainQuery, points_beyond_the_grid_clamp_or_wrap_by_axis)
{
    for (int i = 0; i < 1024; ++i)
        for (int j = 0; j < 1024; ++j)
            at(i, j) = (uint16_t)(1 + (j >= 512 ? 2 : 0) + (i >= 512 ? 1 : 0));
    setAllSectors(1);
    for (int c = 0; c < 16; ++c)
        T.sectors[0][c] = c == 15 ? 3 : c == 1 ? 4 : 1;
    const Fixed16 y = -10 * U;
    // Column 17 on a clamped axis is column 15; on a wrapping axis column 1.
    EXPECT_EQ(polytrn_GetHeightPoint(17 * 512 * U + 5 * U, y), 3 * 256);
    T.maskX = 0;
    EXPECT_EQ(polytrn_GetHeightPoint(17 * 512 * U + 5 * U, y), 4 * 256);
    // Negative columns: clamped to 0, or wrapped to 15.
    T.maskX = -16;
    EXPECT_EQ(polytrn_GetHeightPoint(-3 * U, y), 1 * 256);
    T.maskX = 0;
    EXPECT_EQ(polytrn_GetHeightPoint(-3 * U, y), 3 * 256);
    // The origin moves the grid.
    T.maskX = -16;
    T.originX = -1;
    EXPECT_EQ(polytrn_GetHeightPoint(5 * U, y), 4 * 256);
    // Rows likewise: row 17 (toward negative y) is row 15 clamped, row 1 wrapped.
    T.originX = 0;
    setAllSectors(1);
    T.sectors[15][0] = 3;
    T.sectors[1][0] = 4;
    const Fixed16 row17 = -(17 * 512 * U + 5 * U);
    EXPECT_EQ(polytrn_GetHeightPoint(5 * U, row17), 3 * 256);
    T.maskY = 0;
    EXPECT_EQ(polytrn_GetHeightPoint(5 * U, row17), 4 * 256);
}

TEST_F(TerrainQuery, array_height_interpolates_without_sectors)
{
    setAllSectors(0);
    at(0, 0) = 100;
    at(0, 1) = 200;
    at(1, 0) = 300;
    at(1, 1) = 400;
    EXPECT_EQ(polytrn_GetArrayHeight(U / 2, U / 2), 250 * 256);
    EXPECT_EQ(polytrn_GetArrayHeight(1024 * U, 1024 * U), 100 * 256); // modulo 1024
    T.depth = nullptr;
    EXPECT_EQ(polytrn_GetArrayHeight(0, 0), 0);
}

TEST_F(TerrainQuery, coarse_height_is_the_interpolated_maximum)
{
    flat(1000); // max byte (1000 + 127) >> 7 = 8
    buildMips();
    EXPECT_EQ(polytrn_GetCoarseHeight(300 * U, -300 * U), 8 * 32768);
    // Shifted 16 units back, (300, -300) is 3/4 into the 16-unit cells (17, 17) .. (18, 18):
    // with the column-17 maxima at 0 it reads 3/4 of 8 x 32768.
    uint8_t* level3 = T.mipLevel[3];
    level3[2 * (17 * 64 + 17) + 1] = 0;
    level3[2 * (18 * 64 + 17) + 1] = 0;
    EXPECT_EQ(polytrn_GetCoarseHeight(300 * U, -300 * U), 6 * 32768);
    setAllSectors(0);
    EXPECT_EQ(polytrn_GetCoarseHeight(300 * U, -300 * U), 0);
}

TEST_F(TerrainQuery, slope_is_the_central_difference_times_64)
{
    for (int i = 0; i < 1024; ++i)
        for (int j = 0; j < 1024; ++j)
            at(i, j) = (uint16_t)(10 * (j & 511) + 3 * (i & 511));
    int32_t gx = 0, gy = 0;
    polytrn_GetSlope(100 * U, -100 * U, &gx, &gy);
    EXPECT_EQ(gx, 20 * 64);
    EXPECT_EQ(gy, 6 * 64);
    // On the quadrant's first column the left neighbour is the array's last
    // column, or with lock x the quadrant's last.
    flat(0);
    at(5, 1023) = 7;
    at(5, 511) = 3;
    polytrn_GetSlope(U / 2, -(5 * U + U / 2), &gx, &gy);
    EXPECT_EQ(gx, -7 * 64);
    EXPECT_EQ(gy, 0);
    T.locks[0][0] = 1;
    polytrn_GetSlope(U / 2, -(5 * U + U / 2), &gx, &gy);
    EXPECT_EQ(gx, -3 * 64);
}

TEST_F(TerrainQuery, surface_comes_from_map_or_covering_tile_record)
{
    EXPECT_EQ(polytrn_GetSurface(0, 0), TSD_DIRT); // no surface map
    surfaceMap(4, 2, TSD_GRASS);
    chars[0 * 4 + 1] = TSD_SNOW; // rows 0..255, columns 256..511
    EXPECT_EQ(polytrn_GetSurface(300 * U, -10 * U), TSD_SNOW);
    EXPECT_EQ(polytrn_GetSurface(10 * U, -10 * U), TSD_GRASS);

    TileRecord rec{100 * U, -50 * U, 7, 0};
    T.tiles = &rec;
    T.tileCount = 1;
    T.surfaceTable[7] = TSD_WOOD;
    struct Case {
        Fixed16 x, y;
        int want;
    } cases[] = {
        {108 * U, -58 * U, TSD_WOOD},      {116 * U, -58 * U, TSD_WOOD}, // right edge
        {108 * U, -66 * U, TSD_WOOD},                                    // bottom edge
        {100 * U, -50 * U, TSD_WOOD},                                    // top-left corner
        {116 * U + 1, -58 * U, TSD_GRASS},                               // just outside
        {108 * U, -66 * U - 1, TSD_GRASS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polytrn_GetSurface(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(TerrainQuery, foliage_density_reads_the_map_modulo_1024)
{
    EXPECT_EQ(polytrn_GetFoliageDensity(5 * U, 5 * U), 1);
    std::vector<uint8_t> fol(2 * 2, 0);
    fol[1 * 2 + 0] = 9; // rows 512..1023, columns 0..511
    T.foliagemap = fol.data();
    T.foliagePitch = 2;
    T.foliageShift = 1;
    EXPECT_EQ(polytrn_GetFoliageDensity(5 * U, -600 * U), 9);
    EXPECT_EQ(polytrn_GetFoliageDensity(1029 * U, -1624 * U), 9);
    EXPECT_EQ(polytrn_GetFoliageDensity(5 * U, -5 * U), 0);
}

TEST_F(TerrainQuery, shadow_level_grows_below_the_shadow_surface)
{
    std::vector<uint16_t> shd(1024 * 1024, 10 * 256); // 10 units
    T.shadow = shd.data();
    struct Case {
        Fixed16 z;
        int32_t want;
    } cases[] = {{12 * U, 0}, {10 * U, 0}, {6 * U, 32768}, {2 * U, 65536}, {-50 * U, 65536}};
    for (const Case& c : cases)
        EXPECT_EQ(polytrn_GetShadow(20 * U, -20 * U, c.z), c.want) << c.z;
}

TEST_F(TerrainQuery, line_of_sight_over_flat_ground)
{
    flat(10 * 256); // 10 units
    struct Case {
        GameVector from, to;
        int want;
    } cases[] = {
        {{10 * U, -10 * U, 20 * U}, {200 * U, -150 * U, 20 * U}, 1},
        {{10 * U, -10 * U, 20 * U}, {200 * U, -150 * U, 5 * U}, 0},
        {{10 * U, -10 * U, 10 * U}, {200 * U, -10 * U, 10 * U}, 0}, // grazing: sample x 256 = z
        {{10 * U, -10 * U, 10 * U + 1}, {200 * U, -10 * U, 10 * U + 1}, 1},
        {{10 * U, -10 * U, 11 * U}, {11 * U, -11 * U, 11 * U}, 1}, // short: end samples only
        {{10 * U, -10 * U, 9 * U}, {11 * U, -11 * U, 11 * U}, 0},
    };
    for (const Case& c : cases) {
        GameVector hit{};
        EXPECT_EQ(polytrn_LineOfSight(&c.from, &c.to, &hit), c.want) << c.to.x << "," << c.to.z;
    }
}

TEST_F(TerrainQuery, blocked_sight_reports_where_it_met_the_ground)
{
    flat(0);
    for (int j = 100; j < 110; ++j)
        for (int i = 0; i < 512; ++i)
            at(i, j) = 50 * 256; // a wall 50 units high, columns 100..109
    buildMips();
    // 256 units along x: every step is exactly one unit (four for the coarse test).
    const GameVector from{10 * U, -20 * U, 20 * U}, to{266 * U, -20 * U, 20 * U};
    struct Case {
        const char* what;
        int (*test)(const GameVector*, const GameVector*, GameVector*);
        Fixed16 x;
    } cases[] = {
        // The fine test reads the sample one unit on: the wall's column 100 is met from x = 99.
        {"fine", polytrn_LineOfSight, 99 * U},
        // The coarse one steps 11, 15, ... in array units; the 4-unit cell 100..103 is met at 103.
        {"coarse", polytrn_Intersect, 102 * U},
        // Refined: forward to the rising ground at 99.5, then bisected to where it reaches z = 20.
        {"refined", polytrn_TraceSegment, 99 * U + 26240},
    };
    for (const Case& c : cases) {
        GameVector hit{};
        ASSERT_EQ(c.test(&from, &to, &hit), 0) << c.what;
        EXPECT_EQ(hit.x, c.x) << c.what;
        EXPECT_EQ(hit.y, -20 * U) << c.what;
        EXPECT_EQ(hit.z, 20 * U) << c.what;
    }
}

TEST_F(TerrainQuery, sight_across_a_sector_without_terrain_is_blocked_only_at_height_zero)
{
    flat(0);
    T.sectors[0][1] = 0; // x 512..1024 has no terrain
    GameVector from{100 * U, -20 * U, 5 * U}, to{900 * U, -20 * U, 5 * U};
    EXPECT_EQ(polytrn_LineOfSight(&from, &to, nullptr), 1);
    // Down from 15 to -5 units over 1024: z reaches 0 after 768 steps, at x = 868, over no terrain.
    GameVector high{100 * U, -20 * U, 15 * U}, down{1124 * U, -20 * U, -5 * U}, hit{};
    EXPECT_EQ(polytrn_LineOfSight(&high, &down, &hit), 0);
    EXPECT_EQ(hit.x, 868 * U);
    EXPECT_EQ(hit.y, -20 * U);
    EXPECT_EQ(hit.z, 0);
}

TEST_F(TerrainQuery, segment_tests_without_their_data_are_blocked_without_contact)
{
    T.depth = nullptr;
    GameVector from{10 * U, -10 * U, 20 * U}, to{200 * U, -10 * U, 20 * U}, hit{1, 2, 3};
    EXPECT_EQ(polytrn_LineOfSight(&from, &to, &hit), 0);
    EXPECT_EQ(polytrn_Intersect(&from, &to, &hit), 0);
    EXPECT_EQ(hit.x, 1);
    EXPECT_EQ(hit.z, 3);
}

TEST_F(TerrainQuery, segment_starting_at_negative_coordinates_wraps_like_the_same_one_a_period_on)
{
    for (int i = 0; i < 1024; ++i)
        for (int j = 0; j < 1024; ++j)
            at(i, j) = (uint16_t)((i * 7 + j * 13) % 4000);
    T.maskX = T.maskY = 0;
    const int32_t period = 8192 * U; // 16 sectors
    GameVector from{-700 * U, 300 * U, 12 * U}, to{-100 * U, 900 * U, 10 * U};
    GameVector from2{from.x + period, from.y - period, from.z}, to2{to.x + period, to.y - period, to.z};
    GameVector a{}, b{};
    int ra = polytrn_LineOfSight(&from, &to, &a), rb = polytrn_LineOfSight(&from2, &to2, &b);
    EXPECT_EQ(ra, rb);
    if (ra == 0 && rb == 0) {
        EXPECT_EQ(a.x + period, b.x);
        EXPECT_EQ(a.y - period, b.y);
    }
    EXPECT_EQ(polytrn_GetHeight(from.x, from.y), polytrn_GetHeight(from2.x, from2.y));
}

TEST_F(TerrainQuery, coarse_intersect_is_blocked_at_or_below_the_cells_lowest_ground)
{
    flat(8 * 256); // min byte 16 -> 8 units
    buildMips();
    GameVector from{10 * U, -10 * U, 9 * U}, to{300 * U, -10 * U, 9 * U};
    EXPECT_EQ(polytrn_Intersect(&from, &to, nullptr), 1);
    GameVector low{10 * U, -10 * U, 8 * U}, low2{300 * U, -10 * U, 8 * U};
    EXPECT_EQ(polytrn_Intersect(&low, &low2, nullptr), 0);
}

TEST_F(TerrainQuery, clear_trace_is_returned_unrefined)
{
    flat(0);
    GameVector from{10 * U, -10 * U, 20 * U}, to{200 * U, -10 * U, 20 * U}, hit{5, 6, 7};
    EXPECT_EQ(polytrn_TraceSegment(&from, &to, &hit), 1);
    EXPECT_EQ(hit.x, 5);
}

TEST_F(TerrainQuery, tile_record_near_counts_touching_squares)
{
    TileRecord rec{100 * U, -50 * U, 0, 0}; // columns 100..116, rows 50..66
    T.tiles = &rec;
    T.tileCount = 1;
    EXPECT_EQ(polytrn_HasTileRecordNear(108 * U, 58 * U, U), 1);
    EXPECT_EQ(polytrn_HasTileRecordNear(120 * U, 58 * U, 4 * U), 1); // touches x = 116
    EXPECT_EQ(polytrn_HasTileRecordNear(121 * U, 58 * U, 4 * U), 0);
    EXPECT_EQ(polytrn_HasTileRecordNear(108 * U, 45 * U, 4 * U), 0);
    T.tileCount = 0;
    EXPECT_EQ(polytrn_HasTileRecordNear(108 * U, 58 * U, U), 0);
}

TEST_F(TerrainQuery, colour_is_modulated_by_the_terrain_colour)
{
    colour.assign(1024 * 1024, 0);
    colour[3 * 1024 + 5] = 0x80402010u;
    T.colorBlock = colour.data();
    EXPECT_EQ(polytrn_GetColorRaw(5 * U, -3 * U), 0x80402010u);
    EXPECT_EQ(polytrn_GetColor(5 * U, -3 * U), 0x80402010u); // 128: unchanged
    polytrn_SetVertexColor(0xFF0040);
    EXPECT_EQ(polytrn_GetColor(5 * U, -3 * U), 0x807F0008u);
    colour[3 * 1024 + 5] = 0xFFF0F0F0u;
    EXPECT_EQ(polytrn_GetColor(5 * U, -3 * U), 0xFFFF0078u); // clamped to 255
}

} // namespace

namespace {

TEST_F(TerrainQuery, short_blocked_trace_keeps_its_start_after_a_long_one)
{
    flat(10 * 256);
    GameVector from{10 * U, -10 * U, 5 * U}, to{300 * U, -10 * U, 5 * U}, hit{};
    ASSERT_EQ(polytrn_TraceSegment(&from, &to, &hit), 0); // leaves a step of about a unit
    GameVector a{50 * U, -50 * U, 5 * U}, b{51 * U, -50 * U, 5 * U}, got{};
    ASSERT_EQ(polytrn_TraceSegment(&a, &b, &got), 0);
    EXPECT_EQ(got.x, a.x);
    EXPECT_EQ(got.y, a.y);
    EXPECT_EQ(got.z, a.z);
}

} // namespace
