// The tile geometry cache on a real device: slot counts, requests with their
// budget and eviction order, fetches by strip number, failed locks, and the
// release and restore of a device reset.
#include <vector>

#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/terrain/lodcache.h"
#include "terrain_fx/tests/trn_fixture.h"
#include "testsupport/screen.h"
#include "tools/datakit/dkterrain.h"

namespace {

// A tile of four corners whose strip k holds k + 1 triangles; `strips` of them.
DkLodTile stripsTile(int side, int strips)
{
    DkLodTile t;
    t.vertices = {{0, 0}, {side, 0}, {0, side}, {side, side}};
    for (int k = 0; k < strips; ++k) {
        DkLodStrip s;
        for (int n = 0; n <= k; ++n)
            s.indices.insert(s.indices.end(), {0, 2, 1});
        t.strips.push_back(s);
    }
    t.shared = true;
    return t;
}

// Levels 0..2 with eight strips, level 3 with three, level 4 with none.
DkBytes cacheStream()
{
    return dkterrain_LodStreamOf(
        {{stripsTile(1024, 8)}, {stripsTile(512, 8)}, {stripsTile(256, 8)}, {stripsTile(128, 3)}, {stripsTile(64, 0)}});
}

class GeometryCache : public ::testing::Test {
protected:
    screentest::Device dev;
    std::vector<uint16_t> heights = std::vector<uint16_t>(1024 * 1024, 512);

    void SetUp() override
    {
        ASSERT_TRUE(dev.start(64, 64)) << "no graphics device";
        if (!mem_MainHeap()->base) {
            ASSERT_EQ(mem_Init(), 0);
        }
        file_Init();
        open(cacheStream());
    }
    void TearDown() override
    {
        lodcache_Release();
        lod_Close();
        dev.stop();
    }
    void open(const DkBytes& s)
    {
        lodcache_Release();
        lod_Open(1024, 64, heights.data(), "");
        ASSERT_EQ(lod_ReadStreamBytes(s.data(), (uint32_t)s.size()), LOD_OK);
    }
    static uint32_t key(int k) { return (uint32_t)k << 10; } // sector bits only: the same tile, distinct keys
    static bool resident(int level, uint32_t k)
    {
        TileGeometryRef r{};
        return lodcache_Fetch(level, k, 0, &r) == 0;
    }
};

struct SlotCase {
    float density;
    int level, slots;
};

class GeometrySlots : public GeometryCache, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(GeometrySlots, slot_count_follows_level_and_clamped_density)
{
    lodcache_Init(GetParam().density);
    EXPECT_EQ(lodcache_GetLevel(GetParam().level)->slotCount, GetParam().slots);
}

INSTANTIATE_TEST_SUITE_P(Cases, GeometrySlots,
                         ::testing::Values(SlotCase{1.0f, 0, 3}, SlotCase{1.0f, 1, 12}, SlotCase{1.0f, 2, 44},
                                           SlotCase{0.0f, 2, 12}, SlotCase{0.0f, 0, 3}, SlotCase{1.7f, 2, 44},
                                           SlotCase{-0.5f, 2, 12}, SlotCase{0.5f, 3, 28}));

TEST_F(GeometryCache, slots_stop_before_the_vertices_outgrow_sixteen_bit_indices)
{
    DkLodTile big;
    big.vertices.assign(2000, {0, 0});
    DkLodStrip s;
    s.indices = {0, 1, 2};
    big.strips = {s};
    big.shared = true;
    open(dkterrain_LodStreamOf({{stripsTile(1024, 8)}, {stripsTile(512, 8)}, {big}}));
    lodcache_Init(1.0f);
    // 32 x 2000 = 64000 vertices; a 33rd tile would pass 65534.
    EXPECT_EQ(lodcache_GetLevel(2)->slotCount, 32);
    EXPECT_EQ(lodcache_GetLevel(2)->vb->length(), 32u * 2000u * 32u);
}

TEST_F(GeometryCache, requests_decode_each_missing_key_once_within_their_budget)
{
    lodcache_Init(1.0f);
    const uint32_t twice[] = {key(1), key(1)};
    EXPECT_EQ(lodcache_Request(2, twice, 2, 999), 1);
    EXPECT_EQ(lodcache_Request(2, twice, 1, 999), 0); // already resident
    const uint32_t b[] = {key(2)};
    EXPECT_EQ(lodcache_Request(2, b, 1, 0), 0); // budget 0 decodes nothing
    EXPECT_FALSE(resident(2, key(2)));
    const uint32_t three[] = {key(3), key(4), key(5)};
    EXPECT_EQ(lodcache_Request(2, three, 3, 2), 2); // the first ones in list order
    EXPECT_TRUE(resident(2, key(3)));
    EXPECT_TRUE(resident(2, key(4)));
    EXPECT_FALSE(resident(2, key(5)));
    EXPECT_EQ(lodcache_Request(2, three, 3, 2), 1); // the rest waited
    EXPECT_TRUE(resident(2, key(5)));
    // Out of range and absent levels decode nothing and fetch nothing.
    EXPECT_EQ(lodcache_Request(8, b, 1, 9), 0);
    EXPECT_EQ(lodcache_Request(-1, b, 1, 9), 0);
    EXPECT_EQ(lodcache_Request(5, b, 1, 9), 0);
    TileGeometryRef r{};
    EXPECT_EQ(lodcache_Fetch(8, key(1), 0, &r), -1);
}

TEST_F(GeometryCache, the_least_recently_asked_for_tile_is_evicted_first)
{
    lodcache_Init(1.0f); // level 0: three slots
    const uint32_t first[] = {key(1), key(2), key(3)};
    ASSERT_EQ(lodcache_Request(0, first, 3, 9), 3);
    const uint32_t again[] = {key(1)};
    EXPECT_EQ(lodcache_Request(0, again, 1, 9), 0);
    const uint32_t fourth[] = {key(4)};
    EXPECT_EQ(lodcache_Request(0, fourth, 1, 9), 1);
    // key 1 was asked for last, keys 2 and 3 tie and the first of them goes.
    EXPECT_TRUE(resident(0, key(1)));
    EXPECT_FALSE(resident(0, key(2)));
    EXPECT_TRUE(resident(0, key(3)));
    EXPECT_TRUE(resident(0, key(4)));
}

TEST_F(GeometryCache, without_an_older_slot_every_further_tile_lands_in_slot_zero)
{
    lodcache_Init(1.0f);
    const uint32_t five[] = {key(1), key(2), key(3), key(4), key(5)};
    EXPECT_EQ(lodcache_Request(0, five, 5, 9), 5);
    TileGeometryRef r{};
    ASSERT_EQ(lodcache_Fetch(0, key(5), 0, &r), 0);
    EXPECT_EQ(r.baseVertex, 0);
    EXPECT_FALSE(resident(0, key(1)));
    EXPECT_FALSE(resident(0, key(4)));
    EXPECT_TRUE(resident(0, key(2)));
    EXPECT_TRUE(resident(0, key(3)));
}

TEST_F(GeometryCache, strip_numbers_map_in_pairs_onto_the_strips_a_tile_has)
{
    lodcache_Init(1.0f);
    const uint32_t k8[] = {key(1)};
    ASSERT_EQ(lodcache_Request(2, k8, 1, 9), 1);
    ASSERT_EQ(lodcache_Request(3, k8, 1, 9), 1);
    // Strip k of these tiles holds 3 (k + 1) indices.
    struct {
        int level, number, indices;
    } rows[] = {{2, 0, 3}, {2, 1, 3}, {2, 2, 6}, {2, 14, 24}, {2, 15, 24}, {3, 0, 3}, {3, 5, 3}, {3, 6, 6}, {3, 15, 9}};
    for (const auto& row : rows) {
        TileGeometryRef r{};
        ASSERT_EQ(lodcache_Fetch(row.level, key(1), row.number, &r), 0);
        EXPECT_EQ(r.indexCount, row.indices) << row.level << " " << row.number;
        EXPECT_EQ(r.vertexRange, 4);
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.vb, lodcache_GetLevel(row.level)->vb);
        EXPECT_EQ(r.ib, lodcache_GetLevel(row.level)->ib);
    }
    // The strips of one slot follow each other in its index range.
    TileGeometryRef a{}, b{};
    lodcache_Fetch(2, key(1), 0, &a);
    lodcache_Fetch(2, key(1), 2, &b);
    EXPECT_EQ(b.firstIndex, a.firstIndex + 3);
}

TEST_F(GeometryCache, a_tile_without_strips_is_never_drawn)
{
    // Level 4 has no indices at all, so it has no buffers and counts as absent.
    lodcache_Init(1.0f);
    const uint32_t k[] = {key(1)};
    EXPECT_EQ(lodcache_Request(4, k, 1, 9), 0);
    EXPECT_FALSE(resident(4, key(1)));
    // A level whose first tile has strips and whose second has none.
    DkLodTile none = stripsTile(512, 0), some = stripsTile(512, 2);
    none.shared = some.shared = false;
    open(dkterrain_LodStreamOf({{stripsTile(1024, 8)}, {some, none, some, some}}));
    lodcache_Init(1.0f);
    const uint32_t tiles[] = {0u, 512u << 16};
    EXPECT_EQ(lodcache_Request(1, tiles, 2, 9), 2);
    EXPECT_TRUE(resident(1, 0u));
    EXPECT_FALSE(resident(1, 512u << 16));
}

TEST_F(GeometryCache, a_failed_lock_leaves_the_slot_empty_for_a_later_request)
{
    lodcache_Init(1.0f);
    GpuVertexBuffer* vb = lodcache_GetLevel(2)->vb;
    uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GPU_OK);
    const uint32_t k[] = {key(7)};
    EXPECT_EQ(lodcache_Request(2, k, 1, 9), 1); // counted as decoded
    EXPECT_FALSE(resident(2, key(7)));
    vb->Unlock();
    EXPECT_EQ(lodcache_Request(2, k, 1, 9), 1);
    EXPECT_TRUE(resident(2, key(7)));
}

TEST_F(GeometryCache, release_empties_every_level_until_restored)
{
    lodcache_Init(0.25f);
    const uint32_t k[] = {key(1)};
    ASSERT_EQ(lodcache_Request(2, k, 1, 9), 1);
    ASSERT_GT(lodcache_GetBytes(), 0u);
    lodcache_Release();
    EXPECT_FALSE(resident(2, key(1)));
    EXPECT_EQ(lodcache_Request(2, k, 1, 9), 0);
    EXPECT_EQ(lodcache_GetBytes(), 0u);
    lodcache_Restore();
    EXPECT_EQ(lodcache_GetLevel(2)->slotCount, 20); // the stored density: 12 + 8
    EXPECT_FALSE(resident(2, key(1)));              // every slot starts empty
    EXPECT_EQ(lodcache_Request(2, k, 1, 9), 1);
}

} // namespace
