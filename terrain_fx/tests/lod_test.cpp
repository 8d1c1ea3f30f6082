// The LOD storage stream: the index pass, the decoders and the checks that
// keep a damaged stream from being read past its end.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/tests/trn_fixture.h"
#include "tools/datakit/dkterrain.h"

namespace {

// Heights that differ at every sample, so a wrong row or column shows.
uint16_t heightAt(int row, int col) { return (uint16_t)(row * 61 + col * 7 + 3); }

DkLodTile tileOf(std::vector<std::pair<int, int>> vertices, std::vector<DkLodStrip> strips, int groupSize = 16)
{
    DkLodTile t;
    t.vertices = std::move(vertices);
    t.strips = std::move(strips);
    t.groupSize = groupSize;
    return t;
}

DkLodStrip strip(std::vector<uint16_t> indices, int kind = 0)
{
    DkLodStrip s;
    s.indices = std::move(indices);
    s.kind = kind;
    return s;
}

// A tile of four corners of a side, with one list strip of two triangles.
DkLodTile quad(int side, bool shared = false)
{
    DkLodTile t = tileOf({{0, 0}, {side, 0}, {0, side}, {side, side}}, {strip({0, 2, 1, 1, 2, 3})});
    t.shared = shared;
    return t;
}

// Levels 0 and 1 with their own records: one tile, then four.
std::vector<std::vector<DkLodTile>> twoLevels()
{
    std::vector<DkLodTile> l1;
    for (int k = 0; k < 4; ++k)
        l1.push_back(
            tileOf({{0, 0}, {5, 3}, {512, 512}, {k, 0}}, {strip({0, 1, 2}), strip({}), strip({3, 2, 1, 0}, 1)}));
    return {{quad(1024)}, l1};
}

class LodStream : public ::testing::Test {
protected:
    std::vector<uint16_t> heights = std::vector<uint16_t>(1024 * 1024);

    void SetUp() override
    {
        if (!mem_MainHeap()->base) {
            ASSERT_EQ(mem_Init(), 0);
        }
        file_Init();
        for (int r = 0; r < 1024; ++r)
            for (int c = 0; c < 1024; ++c)
                heights[r * 1024 + c] = heightAt(r, c);
        // No file by that name: the array and the five levels are kept, nothing read.
        ASSERT_EQ(lod_Open(1024, 64, heights.data(), "no such stream"), LOD_MISSING);
        lod_SetLocks(0, 0, 0, 0, 0, 0, 0, 0);
        lod_SetDetailDensity(128);
    }
    void TearDown() override { lod_Close(); }

    std::vector<LodVertex> vertices(int level, uint32_t packed, uint32_t room = 64)
    {
        std::vector<uint8_t> raw(room * lod_VertexBytes);
        int n = lod_ReadVertices(lod_GetLevel(level), packed, raw.data(), room);
        std::vector<LodVertex> out(n > 0 ? (size_t)n : 0);
        if (n > 0)
            std::memcpy(out.data(), raw.data(), out.size() * sizeof(LodVertex));
        return out;
    }
};

TEST_F(LodStream, vertices_take_their_heights_and_coordinates_from_the_tile)
{
    DkBytes s = dkterrain_LodStreamOf(twoLevels());
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    ASSERT_TRUE(lod_HasLevel(0) && lod_HasLevel(1));
    EXPECT_FALSE(lod_HasLevel(2));
    // Level 1, the tile in rows 512.., columns 512..: its second vertex at (u 5, v 3).
    std::vector<LodVertex> v = vertices(1, 512u | 512u << 16);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].x, 3.0f); // local to the quadrant
    EXPECT_FLOAT_EQ(v[1].z, 5.0f);
    EXPECT_FLOAT_EQ(v[1].y, heightAt(515, 517) / 256.0f);
    EXPECT_EQ(v[1].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[1].u0, 5.0f / 512.0f);
    EXPECT_FLOAT_EQ(v[1].v0, 3.0f / 512.0f);
    EXPECT_FLOAT_EQ(v[1].u1, 517.0f * 0.25f); // density 128: a quarter per sample
    EXPECT_FLOAT_EQ(v[1].v1, 515.0f * 0.25f);
    // Its fourth vertex tells the tiles apart: the tile of rows 512.., columns 512.. is the fourth record.
    EXPECT_FLOAT_EQ(v[3].z, 512.0f + 3.0f - 512.0f);
    // The far corner runs on into the next quadrant without locks: row 1024 is row 0.
    EXPECT_FLOAT_EQ(v[2].y, heightAt(0, 0) / 256.0f);
    // A flat tile lies at height 0 and has no first coordinates.
    std::vector<LodVertex> f = vertices(1, 512u | lod_FlatBit);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_FLOAT_EQ(f[1].y, 0.0f);
    EXPECT_FLOAT_EQ(f[1].u0, 0.0f);
    EXPECT_FLOAT_EQ(f[1].v1, 515.0f * 0.25f);
    // The largest counts of the level size the cache's slots.
    EXPECT_EQ(lod_GetMaxVertices(1), 4u);
    EXPECT_EQ(lod_GetMaxIndices(1), 7u);
    EXPECT_EQ(lod_GetMaxIndices(0), 6u);
}

TEST_F(LodStream, strips_decode_in_order_with_their_counts_ranges_and_kinds)
{
    DkBytes s = dkterrain_LodStreamOf(twoLevels());
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    ASSERT_EQ(lod_BeginStrips(lod_GetLevel(1), 0), 3);
    uint16_t idx[16] = {};
    int32_t count = -1, range = -1, kind = -1;
    ASSERT_EQ(lod_ReadStrip(idx, 16, &count, &range, &kind), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(range, 4);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(idx[2], 2);
    // A strip of no indices reads no groups.
    ASSERT_EQ(lod_ReadStrip(idx, 16, &count, &range, &kind), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(lod_ReadStrip(idx, 16, &count, &range, &kind), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(idx[0], 3);
    EXPECT_EQ(idx[3], 0);
    // The tile has three strips: a fourth read is refused.
    EXPECT_EQ(lod_ReadStrip(idx, 16, &count, &range, &kind), -1);
    // A strip longer than the room given is refused, not written past it.
    ASSERT_EQ(lod_BeginStrips(lod_GetLevel(1), 0), 3);
    EXPECT_EQ(lod_ReadStrip(idx, 2, &count, &range, &kind), -1);
}

TEST_F(LodStream, groups_of_four_carry_their_own_width_and_base)
{
    // Ten indices in groups of 4, 4 and 2: bases 0, 100 and 7.
    std::vector<uint16_t> want = {0, 1, 2, 3, 100, 101, 102, 131, 7, 9};
    std::vector<std::pair<int, int>> verts(132, {0, 0});
    DkLodTile t = tileOf(verts, {strip(want)}, 4);
    t.shared = true;
    DkBytes s = dkterrain_LodStreamOf({{t}});
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    ASSERT_EQ(lod_BeginStrips(lod_GetLevel(0), 0), 1);
    uint16_t idx[16] = {};
    int32_t count = 0, range = 0, kind = 0;
    ASSERT_EQ(lod_ReadStrip(idx, 16, &count, &range, &kind), 0);
    ASSERT_EQ(count, 10);
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 10), want);
}

TEST_F(LodStream, a_shared_level_decodes_its_one_record_for_every_tile)
{
    std::vector<std::vector<DkLodTile>> levels = {
        {quad(1024)}, std::vector<DkLodTile>(4, quad(512)), {quad(256, true)}};
    DkBytes s = dkterrain_LodStreamOf(levels);
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    const LodLevel* lv = lod_GetLevel(2);
    ASSERT_TRUE(lod_HasLevel(2));
    EXPECT_EQ(lv->shared, 1u);
    EXPECT_EQ(lv->tileCount, 16u);
    for (uint32_t packed : {0u, 256u | 768u << 16, 768u | 256u << 16}) {
        std::vector<LodVertex> v = vertices(2, packed);
        ASSERT_EQ(v.size(), 4u) << packed;
        EXPECT_FLOAT_EQ(v[3].x, (float)((packed & 511) + 256)) << packed;
        EXPECT_FLOAT_EQ(v[3].y, heightAt(((packed & 1023) + 256) & 1023, ((packed >> 16) + 256) & 1023) / 256.0f);
    }
}

TEST_F(LodStream, a_header_of_three_levels_is_indexed_for_three_only)
{
    std::vector<std::vector<DkLodTile>> levels;
    for (int l = 0; l < 5; ++l)
        levels.push_back({quad(1024 >> l, true)});
    DkBytes s = dkterrain_LodStreamOf(levels, false, {}, 3);
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    EXPECT_TRUE(lod_HasLevel(2));
    EXPECT_FALSE(lod_HasLevel(3));
    EXPECT_FALSE(lod_HasLevel(4));
}

TEST_F(LodStream, a_locked_quadrant_wraps_its_columns_inside_itself)
{
    // A tile of the top-left quadrant whose vertex lies at column offset 512.
    DkLodTile t = tileOf({{512, 0}, {0, 512}}, {strip({0, 1, 1})});
    t.shared = true;
    DkBytes s = dkterrain_LodStreamOf({{quad(1024)}, {t}});
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    std::vector<LodVertex> free = vertices(1, 0);
    ASSERT_EQ(free.size(), 2u);
    EXPECT_FLOAT_EQ(free[0].y, heightAt(0, 512) / 256.0f);
    lod_SetLocks(1, 0, 0, 0, 0, 0, 0, 0);
    std::vector<LodVertex> locked = vertices(1, 0);
    EXPECT_FLOAT_EQ(locked[0].y, heightAt(0, 0) / 256.0f);
    EXPECT_FLOAT_EQ(locked[1].y, heightAt(512, 0) / 256.0f); // lock y is off
    lod_SetLocks(1, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(vertices(1, 0)[1].y, heightAt(0, 0) / 256.0f);
}

TEST_F(LodStream, a_coordinate_width_of_zero_puts_every_vertex_at_the_first_sample)
{
    DkLodTile t = tileOf({{0, 0}, {0, 0}, {0, 0}}, {strip({0, 1, 2})});
    t.width = 0;
    t.shared = true;
    DkBytes s = dkterrain_LodStreamOf({{quad(1024)}, {t}});
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    std::vector<LodVertex> v = vertices(1, 512u | 512u << 16);
    ASSERT_EQ(v.size(), 3u);
    for (const LodVertex& x : v) {
        EXPECT_FLOAT_EQ(x.x, 0.0f);
        EXPECT_FLOAT_EQ(x.z, 0.0f);
        EXPECT_FLOAT_EQ(x.y, heightAt(512, 512) / 256.0f);
    }
}

TEST_F(LodStream, a_depth_chunk_replaces_the_heights_before_the_records)
{
    DkBytes depth(0x200000);
    for (size_t k = 0; k < depth.size() / 2; ++k) {
        depth[2 * k] = (uint8_t)(k * 13);
        depth[2 * k + 1] = (uint8_t)(k >> 3);
    }
    DkBytes s = dkterrain_LodStreamOf({{quad(1024, true)}}, true, depth);
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    for (size_t k : {size_t(0), size_t(1), size_t(777777), size_t(1024 * 1024 - 1)})
        EXPECT_EQ(heights[k], (uint16_t)(depth[2 * k] | depth[2 * k + 1] << 8)) << k;
    EXPECT_TRUE(lod_HasLevel(0));
    // Chunks without a depth chunk keep the heights.
    heights[5] = 4242;
    s = dkterrain_LodStreamOf({{quad(1024, true)}}, true);
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    EXPECT_EQ(heights[5], 4242);
}

TEST_F(LodStream, closing_forgets_every_level)
{
    DkBytes s = dkterrain_LodStreamOf(twoLevels());
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    lod_Close();
    EXPECT_FALSE(lod_HasLevel(0));
    EXPECT_EQ(lod_GetMaxVertices(1), 0u);
    EXPECT_EQ(lod_ReadVertices(lod_GetLevel(1), 0, nullptr, 0), -1);
    EXPECT_EQ(lod_BeginStrips(lod_GetLevel(1), 0), -1);
}

TEST_F(LodStream, tiles_outside_the_level_and_short_rooms_are_refused)
{
    DkBytes s = dkterrain_LodStreamOf(twoLevels());
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    std::vector<uint8_t> raw(4 * lod_VertexBytes);
    EXPECT_EQ(lod_ReadVertices(lod_GetLevel(1), 0, raw.data(), 3), -1);         // four vertices, room for three
    EXPECT_EQ(lod_ReadVertices(lod_GetLevel(1), 0xFFF, raw.data(), 4), -1);     // row 4095 lies in no tile
    EXPECT_EQ(lod_ReadVertices(lod_GetLevel(3), 0, raw.data(), 4), -1);         // no such level
    EXPECT_EQ(lod_ReadVertices(lod_GetLevel(1), 512u << 16, raw.data(), 4), 4); // in range
}

// Damaged streams: every one is refused whole (the loader's test sees its error queued).
struct BadStream {
    const char* what;
    DkBytes (*make)();
};

DkBytes goodStream() { return dkterrain_LodStreamOf(twoLevels()); }
DkBytes withTile(DkLodTile t) { return dkterrain_LodStreamOf({{quad(1024)}, {t}}); }

const BadStream kBad[] = {
    {"shorter than its header", [] { return DkBytes(100, 0); }},
    {"chunks without POLY",
     [] {
         DkBytes b = dkterrain_LodStreamOf({{quad(1024, true)}}, true);
         b.resize(160);
         b.insert(b.end(), {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
         return b;
     }},
    {"a depth chunk cut short",
     [] {
         DkBytes b = dkterrain_LodStreamOf({{quad(1024, true)}}, true);
         b.resize(160);
         b.insert(b.end(), {'D', 'P', 'T', 'H'});
         b.resize(b.size() + 1000, 7);
         return b;
     }},
    {"levels the header promises but the file lacks",
     [] {
         DkBytes b = dkterrain_LodStreamOf({{quad(1024)}}, false, {}, 2);
         return b;
     }},
    {"a strip index past its vertex range",
     [] {
         return withTile(tileOf({{0, 0}, {1, 1}}, {strip({0, 1, 2})}));
     }},
    {"a vertex range past the vertex count",
     [] {
         DkLodStrip st = strip({0, 1, 0});
         st.range = 9;
         DkLodTile t = tileOf({{0, 0}, {1, 1}}, {st});
         t.shared = true;
         return withTile(t);
     }},
    {"a group size of zero",
     [] {
         DkLodTile t = tileOf({{0, 0}, {1, 1}, {2, 2}}, {strip({0, 1, 2})}, 0);
         t.shared = true;
         return withTile(t);
     }},
    {"more strips counted than written",
     [] {
         DkLodTile t = quad(512, true);
         t.stripCount = 100;
         return withTile(t);
     }},
    {"the last strip cut short",
     [] {
         DkBytes b = goodStream();
         b.resize(b.size() - 6);
         return b;
     }},
};

class LodBadStream : public LodStream, public ::testing::WithParamInterface<BadStream> {};

TEST_P(LodBadStream, is_refused_whole)
{
    DkBytes s = GetParam().make();
    EXPECT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_DAMAGED);
    for (int l = 0; l < lod_MaxLevels; ++l)
        EXPECT_FALSE(lod_HasLevel(l)) << l;
    // A good stream read next is whole again.
    DkBytes good = goodStream();
    EXPECT_EQ(lod_ReadStreamBytes(good.data(), (uint32_t)good.size()), LOD_OK);
}

INSTANTIATE_TEST_SUITE_P(Cases, LodBadStream, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return trn_CaseName(info.param.what); });

TEST_F(LodStream, every_cut_of_a_stream_is_read_or_refused_never_overrun)
{
    const DkBytes good = goodStream();
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Each cut gets a block of exactly its size, so a read past it is caught by the sanitizers.
        int r = lod_ReadStreamBytes(good.data(), (uint32_t)cut);
        ASSERT_TRUE(r == LOD_OK || r == LOD_DAMAGED) << cut;
        // The records end with the last strip (then at most 3 bytes of padding):
        // any shorter cut loses part of them.
        if (cut + 3 < good.size()) {
            EXPECT_EQ(r, LOD_DAMAGED) << cut;
        }
    }
}

TEST_F(LodStream, the_sample_stream_meets_at_tile_edges_in_every_strip_of_every_level)
{
    DkBytes s = dkterrain_LodGrid();
    ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    for (int l = 0; l < 5; ++l)
        ASSERT_TRUE(lod_HasLevel(l)) << l;
    EXPECT_FALSE(lod_HasLevel(5));
    // The edge vertices of a tile at every level: the same every 4 samples along each side.
    for (int l = 0; l < 5; ++l) {
        const int size = 1024 >> l;
        std::vector<LodVertex> v = vertices(l, 0, lod_GetMaxVertices(l));
        ASSERT_FALSE(v.empty());
        int onTop = 0;
        for (const LodVertex& x : v)
            if (x.x == 0.0f) {
                ++onTop;
                EXPECT_EQ((int)x.z % 4, 0) << l;
            }
        EXPECT_EQ(onTop, size / 4 + 1) << l;
        // Every strip covers the whole tile: its triangles' areas add up to size x size.
        ASSERT_EQ(lod_BeginStrips(lod_GetLevel(l), 0), 8);
        std::vector<uint16_t> idx(lod_GetMaxIndices(l));
        for (int k = 0; k < 8; ++k) {
            int32_t n = 0, range = 0, kind = 0;
            ASSERT_EQ(lod_ReadStrip(idx.data(), (uint32_t)idx.size(), &n, &range, &kind), 0);
            ASSERT_EQ(kind, 0);
            double area = 0;
            for (int32_t t = 0; t + 2 < n; t += 3) {
                const LodVertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
                for (int32_t i = 0; i < 3; ++i)
                    EXPECT_LT(idx[t + i], range);
                area += 0.5 * std::fabs((b.z - a.z) * (c.x - a.x) - (c.z - a.z) * (b.x - a.x));
            }
            EXPECT_DOUBLE_EQ(area, (double)size * size) << l << " " << k;
        }
    }
}

} // namespace
