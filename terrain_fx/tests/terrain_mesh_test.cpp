// The terrain mesh over the sample terrain: patch selection by distance, the
// geometry and tile texture caches as the camera moves across tile and level
// boundaries, flat patches of empty sectors, and the view's limits.
#include <algorithm>
#include <set>
#include <tuple>

#include "terrain_fx/tests/terrain_draw_fixture.h"

namespace {

using terraintest::TerrainScene;
using terraintest::viewFrom;

class TerrainMesh : public TerrainScene {
protected:
    std::vector<TerrainPatch> drawList()
    {
        int32_t n = 0;
        const TerrainPatch* p = polytrn_GetDrawList(&n);
        return std::vector<TerrainPatch>(p, p + n);
    }
    // The slot of a level that holds the key, or -1.
    static int slotOf(int level, uint32_t key)
    {
        const TileGeometryCache* c = lodcache_GetLevel(level);
        for (int s = 0; s < c->slotCount; ++s)
            if (c->slots[s].key == key)
                return s;
        return -1;
    }
};

TEST_P(TerrainMesh, moving_across_tiles_and_levels_keeps_every_drawn_tile_in_its_own_levels_buffer)
{
    uint32_t decodes0 = lodcache_GetDecodeCount(), builds0 = polytrn_GetTileBuilds();
    uint32_t stepDecodes = 0, stepBuilds = 0, patches = 0;
    std::set<int> depths;
    for (int step = 0; step < 40; ++step) {
        // Low over the ground, along the columns, across the sector edge at 512.
        float z = 100.0f + 20.0f * (float)step;
        TerrainView v = viewFrom(300.0f, 90.0f, z, 320.0f, 70.0f, z + 200.0f);
        uint32_t d = lodcache_GetDecodeCount(), b = polytrn_GetTileBuilds();
        polytrn_BuildView(&v);
        if (step > 0) {
            stepDecodes += lodcache_GetDecodeCount() - d;
            stepBuilds += polytrn_GetTileBuilds() - b;
        }
        std::vector<TerrainPatch> list = drawList();
        ASSERT_FALSE(list.empty()) << step;
        for (const TerrainPatch& p : list) {
            ASSERT_GE(p.depth, 1);
            ASSERT_LE(p.depth, 4);
            ASSERT_EQ(p.node->size, 1024 >> p.depth);
            ASSERT_EQ(p.packed & 0xFFFF, (uint32_t)p.node->firstRow);
            ASSERT_GE(p.strip, 0);
            ASSERT_LE(p.strip, 15);
            depths.insert(p.depth);
            TileGeometryRef g{};
            ASSERT_EQ(lodcache_Fetch(p.depth, p.packed, p.strip, &g), 0) << step << " depth " << p.depth;
            // The geometry comes from the slot of this tile in this level's buffers.
            const TileGeometryCache* c = lodcache_GetLevel(p.depth);
            EXPECT_EQ(g.vb, c->vb);
            EXPECT_EQ(g.ib, c->ib);
            int s = slotOf(p.depth, p.packed);
            ASSERT_GE(s, 0);
            EXPECT_EQ(g.baseVertex, s * c->verticesPerTile);
            EXPECT_GE(g.firstIndex, s * c->indicesPerTile);
            EXPECT_LE(g.firstIndex + g.indexCount, (s + 1) * c->indicesPerTile);
            // Every drawn patch has its tile texture, keyed by its place.
            EXPECT_GE(polytrn_FindTileTexture(p.depth, p.packed, p.sectorX, p.sectorZ), 0);
            ++patches;
        }
        // The patch nearest the eye is of the finest drawn level.
        float best = 1e30f;
        int nearest = 0;
        for (const TerrainPatch& p : list) {
            float x0 = (float)(p.sectorX + (p.node->firstRow & 511)),
                  z0 = (float)(p.sectorZ + (p.node->firstColumn & 511));
            float size = (float)p.node->size;
            float dx = std::max({x0 - v.eye[0], v.eye[0] - (x0 + size), 0.0f});
            float dz = std::max({z0 - v.eye[2], v.eye[2] - (z0 + size), 0.0f});
            if (dx * dx + dz * dz < best) {
                best = dx * dx + dz * dz;
                nearest = p.depth;
            }
        }
        EXPECT_EQ(nearest, 4) << step;
    }
    EXPECT_EQ(depths, (std::set<int>{1, 2, 3, 4}));
    // Moving 20 units a frame, most tiles and tile textures are hits; some are
    // evicted and made again (more tiles were decoded than the caches hold).
    EXPECT_LT(stepBuilds * 4, patches);
    EXPECT_GT(stepDecodes, 0u);
    EXPECT_GT(lodcache_GetDecodeCount() - decodes0, (uint32_t)lodcache_GetLevel(4)->slotCount);
    EXPECT_GT(polytrn_GetTileBuilds() - builds0, (uint32_t)polytrn_TileTextures);
}

TEST_P(TerrainMesh, a_second_build_from_the_same_camera_decodes_and_builds_nothing)
{
    TerrainView v = viewFrom(200.0f, 120.0f, 40.0f, 900.0f, 110.0f, 800.0f);
    polytrn_BuildView(&v);
    uint32_t d = lodcache_GetDecodeCount(), b = polytrn_GetTileBuilds();
    polytrn_BuildView(&v);
    EXPECT_EQ(lodcache_GetDecodeCount(), d);
    EXPECT_EQ(polytrn_GetTileBuilds(), b);
}

TEST_P(TerrainMesh, a_tenth_of_the_detail_draws_whole_quadrants_but_near_the_eye)
{
    TerrainView v = viewFrom(300.0f, 90.0f, 300.0f, 320.0f, 70.0f, 600.0f);
    v.lodMultiplier = 0.1f;
    polytrn_BuildView(&v);
    int quadrants = 0, fine = 0;
    std::vector<TerrainPatch> list = drawList();
    for (const TerrainPatch& p : list) {
        quadrants += p.depth == 1;
        fine += p.depth == 4;
    }
    EXPECT_GT(quadrants * 2, (int)list.size());
    EXPECT_LE(fine, 4);
    // At full detail the same view has more and finer patches.
    v.lodMultiplier = 1.0f;
    polytrn_BuildView(&v);
    int fineFull = 0;
    for (const TerrainPatch& p : drawList())
        fineFull += p.depth == 4;
    EXPECT_GT(fineFull, fine);
}

TEST_P(TerrainMesh, empty_sectors_draw_flat_patches_sharing_one_tile_texture)
{
    for (auto& row : polytrn_data.sectors)
        for (uint32_t& s : row)
            s = 0;
    TerrainView v = viewFrom(300.0f, 90.0f, 300.0f, 320.0f, 70.0f, 600.0f);
    polytrn_BuildView(&v);
    std::vector<TerrainPatch> list = drawList();
    ASSERT_FALSE(list.empty());
    for (const TerrainPatch& p : list)
        EXPECT_NE(p.packed & lod_FlatBit, 0u);
    int used = 0;
    for (int k = 0; k < polytrn_TileTextures; ++k)
        used += polytrn_GetTileTextures()[k].packed != 0xFFFFFFFFu;
    EXPECT_EQ(used, 1);
    EXPECT_GE(polytrn_FindTileTexture(0, lod_FlatBit, 0, 0), 0);
    // Flat patches lie at height 0.
    TileGeometryRef g{};
    EXPECT_EQ(lodcache_Fetch(list[0].depth, list[0].packed, list[0].strip, &g), 0);
    // The water reflection's clip mode skips sectors without terrain.
    v.clipMode = 1;
    polytrn_BuildView(&v);
    EXPECT_TRUE(drawList().empty());
}

TEST_P(TerrainMesh, nothing_beyond_the_far_distance_is_selected)
{
    TerrainView v = viewFrom(300.0f, 420.0f, 300.0f, 320.0f, 0.0f, 340.0f, 1400.0f);
    polytrn_BuildView(&v);
    EXPECT_FALSE(drawList().empty());
    v.farDistance = 50.0f; // the ground is more than 300 units below
    polytrn_BuildView(&v);
    EXPECT_TRUE(drawList().empty());
}

TEST_P(TerrainMesh, the_reset_hooks_release_and_remake_the_geometry_and_empty_the_tile_textures)
{
    TerrainView v = viewFrom(300.0f, 90.0f, 300.0f, 320.0f, 70.0f, 600.0f);
    polytrn_BuildView(&v);
    ASSERT_NE(lodcache_GetLevel(4)->vb, nullptr);
    polytrn_PreResetCB();
    EXPECT_EQ(lodcache_GetLevel(4)->vb, nullptr);
    EXPECT_EQ(lodcache_GetBytes(), 0u);
    polytrn_PostResetCB();
    EXPECT_NE(lodcache_GetLevel(4)->vb, nullptr);
    for (int k = 0; k < polytrn_TileTextures; ++k) {
        EXPECT_EQ(polytrn_GetTileTextures()[k].packed, 0xFFFFFFFFu);
        EXPECT_EQ(polytrn_GetTileTextures()[k].level, -1);
    }
    // The next build decodes and composes again.
    uint32_t d = lodcache_GetDecodeCount();
    polytrn_BuildView(&v);
    EXPECT_GT(lodcache_GetDecodeCount(), d);
    EXPECT_FALSE(drawList().empty());
}

TEST_P(TerrainMesh, the_tile_geometry_cache_stays_within_its_budget)
{
    // Every level's buffers: at most 44 slots, each the level's largest tile.
    uint32_t budget = 0;
    for (int l = 0; l < lodcache_Levels; ++l)
        if (lod_HasLevel(l)) {
            uint32_t slots = l == 0 ? 3 : l == 1 ? 12 : 44;
            budget += slots * (lod_GetMaxVertices(l) * 32 + lod_GetMaxIndices(l) * 2);
        }
    EXPECT_GT(lodcache_GetBytes(), 0u);
    EXPECT_LE(lodcache_GetBytes(), budget);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerrainMesh, ::testing::Values(screentest::ScreenSize{640, 480}), screentest::sizeName);

} // namespace
