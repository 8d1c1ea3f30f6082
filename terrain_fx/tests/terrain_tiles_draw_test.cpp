// Tile textures, scorches, the terrain's lighting colours and materials, and
// the HUD terrain map, on the sample terrain with a real device.
#include <string>

#include "foundation/platform/errqueue.h"
#include "glib2/resources/target.h"
#include "render/models/model.h"
#include "terrain_fx/tests/terrain_draw_fixture.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace {

using terraintest::TerrainScene;

// Builds tile textures on the sample terrain and inspects them either through the cache lookup or
// by reading their texels back. A tile is known by its level, packed row and column, and sector
// bases; rows run along -y and columns along x. Scorches do not touch a finished texture: they
// make the lookup miss, and the next build draws them in. Building shadows are likewise baked in
// at build time, so a tile must be rebuilt to show a change. The lighting and map tests check
// plain numbers and screen pixels.
constexpr Fixed16 U = 65536;

class TerrainTiles : public TerrainScene {
protected:
    // The tile texture of an entry, read back from the device.
    std::vector<uint32_t> texels(int entry)
    {
        const TileTexture& t = polytrn_GetTileTextures()[entry];
        std::vector<uint32_t> all((size_t)t.target->width * (size_t)t.target->height);
        EXPECT_EQ(t.target->texture->ReadLevelARGB(0, all.data()), GPU_OK);
        int x0 = 0, y0 = 0, side = 0;
        // The entry is one cell of a larger target, so the whole target is read first and this
        // square is then cut out of it.
        polytrn_GetTileCell(entry, &x0, &y0, &side);
        std::vector<uint32_t> px((size_t)side * (size_t)side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                px[(size_t)y * side + x] = all[(size_t)(y0 + y) * t.target->width + (x0 + x)];
        return px;
    }
    int build(int level, uint32_t packed, int rowBase = 0, int columnBase = 0)
    {
        // Composing a tile draws into the tile's own target, so the device's default target is
        // kept and put back around it. Asking the cache afterwards turns a build that made nothing
        // into -1.
        ghw_SaveDefaultTarget();
        polytrn_BuildTileTexture(level, packed, rowBase, columnBase);
        ghw_RestoreDefaultTarget();
        return polytrn_FindTileTexture(level, packed, rowBase, columnBase);
    }
    // The row goes in the low 16 bits and the column in the high 16: packed(192, 320) is
    // 0x014000C0.
    static uint32_t packed(int row, int column) { return (uint32_t)row | (uint32_t)column << 16; }
};

struct ScorchCase {
    int kind;
    float halfX, halfY; // units; 0: nothing added
    // Lowest and highest slot accepted. Kinds 1, 2 and 7 may land on any of 0 to 2, so the test
    // checks a range and not one value.
    int slotLow, slotHigh;
};

const ScorchCase kScorches[] = {
    {1, 0.25f, 0.25f, 0, 2}, {2, 4, 4, 0, 2}, {7, 4, 4, 0, 2}, {8, 12, 20, 4, 4}, {3, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
};

TEST_P(TerrainTiles, scorch_kinds_give_their_sizes_and_texture_slots)
{
    for (const ScorchCase& c : kScorches) {
        // Cleared for each kind, so a count of 1 can only come from the call below.
        polytrn_ClearScorches();
        polytrn_AddScorch(100 * U, -50 * U, c.kind);
        int32_t n = 0;
        const TerrainScorch* s = polytrn_GetScorches(&n);
        if (c.halfX == 0) {
            EXPECT_EQ(n, 0) << c.kind;
            continue;
        }
        ASSERT_EQ(n, 1) << c.kind;
        EXPECT_EQ(s->x0, 100 * U - (Fixed16)(c.halfX * U)) << c.kind;
        EXPECT_EQ(s->x1, 100 * U + (Fixed16)(c.halfX * U)) << c.kind;
        EXPECT_EQ(s->y0, -50 * U - (Fixed16)(c.halfY * U)) << c.kind;
        EXPECT_EQ(s->y1, -50 * U + (Fixed16)(c.halfY * U)) << c.kind;
        EXPECT_GE(s->slot, c.slotLow);
        EXPECT_LE(s->slot, c.slotHigh);
    }
    polytrn_ClearScorches();
    polytrn_AddScorchSized(0, 0, 8, 3 * U);
    // This kind adds nothing, so the count stays 1 and the record read below is the one of kind 8.
    // Its size argument is a half width: 3 units give a mark 6 wide.
    polytrn_AddScorchSized(0, 0, 5, 3 * U);
    int32_t n = 0;
    const TerrainScorch* s = polytrn_GetScorches(&n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(s->slot, 4);
    EXPECT_EQ(s->x1 - s->x0, 6 * U);
}

TEST_P(TerrainTiles, the_scorch_past_the_last_is_dropped_yet_marks_its_tiles_stale)
{
    polytrn_ClearScorches();
    ASSERT_GE(build(4, packed(192, 192)), 0);
    for (int k = 0; k < polytrn_MaxScorches; ++k)
        polytrn_AddScorchRect(0, 5000 * U, -5000 * U, U, U);
    ASSERT_GE(polytrn_FindTileTexture(4, packed(192, 192), 0, 0), 0);
    // Lies inside the tile, which covers x 192..256 and y -256..-192. The list is full and the
    // mark is not stored, yet the tile is looked up in vain afterwards.
    polytrn_AddScorchRect(0, 220 * U, -220 * U, U, U);
    int32_t n = 0;
    polytrn_GetScorches(&n);
    EXPECT_EQ(n, polytrn_MaxScorches);
    EXPECT_EQ(polytrn_FindTileTexture(4, packed(192, 192), 0, 0), -1);
    polytrn_ClearScorches();
}

TEST_P(TerrainTiles, a_scorch_across_a_sector_edge_marks_the_tiles_of_both_sectors)
{
    polytrn_ClearScorches();
    int a = build(4, packed(0, 448));       // world x 448..512
    int b = build(4, packed(0, 0), 0, 512); // the next sector: x 512..576
    // Has the same level and packed value as b and differs only in the column base. It must stay
    // valid, which shows that the base takes part in the match.
    int c = build(4, packed(0, 0));         // x 0..64
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);
    polytrn_AddScorchRect(0, 510 * U, -30 * U, 4 * U, 4 * U);
    EXPECT_EQ(polytrn_FindTileTexture(4, packed(0, 448), 0, 0), -1);
    EXPECT_EQ(polytrn_FindTileTexture(4, packed(0, 0), 0, 512), -1);
    EXPECT_GE(polytrn_FindTileTexture(4, packed(0, 0), 0, 0), 0);
    polytrn_ClearScorches();
}

TEST_P(TerrainTiles, the_next_build_of_a_scorched_tile_shows_the_mark)
{
    polytrn_ClearScorches();
    // Level 4 tile of world x 320..384, y -256..-192: 128 texels for 64 units.
    int e = build(4, packed(192, 320));
    ASSERT_GE(e, 0);
    std::vector<uint32_t> before = texels(e);
    polytrn_AddScorch(352 * U, -224 * U, 2); // 8 x 8 units in the middle
    ASSERT_EQ(polytrn_FindTileTexture(4, packed(192, 320), 0, 0), -1);
    e = build(4, packed(192, 320));
    ASSERT_GE(e, 0);
    std::vector<uint32_t> after = texels(e);
    auto sum = [](uint32_t p) { return (int)((p >> 16) & 255) + (int)((p >> 8) & 255) + (int)(p & 255); };
    // Texel 64 of 128 is the tile's middle, at two texels a unit: x 320 + 32 = 352, y -192 - 32 =
    // -224. Texel 4 is just 2 units in from the corner, far outside the 8 x 8 mark.
    EXPECT_LT(sum(after[64 * 128 + 64]), sum(before[64 * 128 + 64]) - 30);          // darkened in the middle
    EXPECT_LE(screentest::channelDiff(after[4 * 128 + 4], before[4 * 128 + 4]), 2); // untouched at the corner
    polytrn_ClearScorches();
}

TEST_P(TerrainTiles, tile_records_are_drawn_into_the_tiles_they_lie_on)
{
    // The sample's road records lie on rows 200..216 from x 200; this tile covers 192..256 both ways.
    int e = build(4, packed(192, 192));
    ASSERT_GE(e, 0);
    std::vector<uint32_t> px = texels(e);
    auto ch = [](uint32_t p, int s) { return (int)((p >> s) & 255); };
    // Row 32 and column 32 are 16 units into the tile, at 208 both ways and so on the road. Row
    // 100 is 50 units in, at 242, well past the road's last row of 216.
    uint32_t road = px[32 * 128 + 32], grass = px[100 * 128 + 20];
    EXPECT_LE(std::abs(ch(road, 16) - ch(road, 0)), 8); // grey
    EXPECT_LE(std::abs(ch(road, 8) - ch(road, 0)), 8);
    EXPECT_GT(ch(grass, 8), ch(grass, 0) + 20); // the colour map's green
}

TEST_P(TerrainTiles, a_full_cache_of_tiles_used_this_frame_builds_no_more)
{
    for (int k = 0; k < polytrn_TileTextures; ++k)
        ASSERT_GE(build(4, packed((k / 16) * 64, (k % 16) * 64)), 0) << k;
    // All entries were used in this frame, so none may be evicted and the build gives up. The tile
    // must not be among those above: it would be number 255 of the loop, so this holds while the
    // cache has at most 255 entries.
    EXPECT_EQ(build(4, packed(960, 960)), -1);
}

TEST_P(TerrainTiles, invalidating_all_tiles_flips_the_noise_and_empties_the_marks)
{
    ASSERT_GE(build(4, packed(0, 0)), 0);
    polytrn_AddScorch(0, 0, 2);
    ASSERT_EQ(polytrn_GetNoise(), 0);
    polytrn_InvalidateTiles();
    EXPECT_EQ(polytrn_GetNoise(), 1);
    // Starts at -1, so a call that left it alone would not pass for an empty list.
    int32_t n = -1;
    polytrn_GetScorches(&n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(polytrn_FindTileTexture(4, packed(0, 0), 0, 0), -1);
    // The second call brings the noise back to 0, the state the fixture started with.
    polytrn_InvalidateTiles();
    EXPECT_EQ(polytrn_GetNoise(), 0);
}

struct LightCase {
    uint32_t sun, sky;
    float r, g, b;
    uint32_t shadow;
};

TEST_P(TerrainTiles, lighting_colours_come_from_the_sun_and_the_sky)
{
    // The light per channel is 0.707 x sun + sky: for 0x64 and 0x40 that is 0.707 x 100 / 255 + 64
    // / 255 = 0.52823. The shadow colour is the sky's share of it, 0.25098 / 0.52823 x 255 = 121 =
    // 0x79, and 0 for a channel without light.
    const LightCase rows[] = {
        {0, 0, 0.0f, 0.0f, 0.0f, 0xFF000000u},
        {0xFF0000, 0x000080, 0.707f, 0.0f, 128.0f / 255.0f, 0xFF0000FFu},
        {0x646440, 0x404064, 0.52823f, 0.52823f, 0.56961f, 0xFF7979AFu},
    };
    for (const LightCase& c : rows) {
        polytrn_UpdateLighting(c.sun, c.sky);
        for (int d = 0; d < polytrn_Depths; ++d) {
            const float* l = polytrn_GetLightingColour(d);
            EXPECT_NEAR(l[0], c.r, 1e-4);
            EXPECT_NEAR(l[1], c.g, 1e-4);
            EXPECT_NEAR(l[2], c.b, 1e-4);
            EXPECT_FLOAT_EQ(l[3], 1.0f);
        }
        EXPECT_EQ(polytrn_GetShadowColour(), c.shadow) << std::hex << c.sun;
    }
    // The setting is held to 0..1 and then mapped to 0.25..1, so 0.5 gives 0.25 + 0.75 x 0.5 =
    // 0.625.
    polytrn_SetDetail(1.5f, 1, 2);
    EXPECT_FLOAT_EQ(polytrn_GetDetailFactor(), 1.0f);
    polytrn_SetDetail(-1.0f, 1, 2);
    EXPECT_FLOAT_EQ(polytrn_GetDetailFactor(), 0.25f);
    polytrn_SetDetail(0.5f, 1, 2);
    EXPECT_FLOAT_EQ(polytrn_GetDetailFactor(), 0.625f);
}

TEST_P(TerrainTiles, a_missing_colour_map_queues_its_error_and_makes_no_materials)
{
    polytrn_FreeTextures();
    std::strcpy(polytrn_data.def.colorMap, "not_here.tga");
    // The count before the call is also the index of the new message. With the queue already full
    // there is no room for one, so the text is checked only below the limit.
    const uint32_t queued = err_GetCount();
    polytrn_Init();
    if (queued < ERR_QUEUE_SIZE) {
        ASSERT_EQ(err_GetCount(), queued + 1);
        EXPECT_STREQ(err_GetText(queued), "Polytrn: Critical file not found - 'colormap'");
    }
    EXPECT_EQ(polytrn_GetMaterials().tileBase[0], nullptr);
    EXPECT_EQ(polytrn_GetMaterials().pass[0], nullptr);
}

TEST_P(TerrainTiles, the_map_transform_places_world_points_on_the_screen)
{
    const GameVector centre{100 * U, -100 * U, 0};
    const float rect[4] = {0, 0, 200, 100};
    // The scale is world units per pixel, and the centre lands in the middle of the rectangle at
    // (100, 50). A point 20 units east is 10 pixels to the right, at 110; one 20 units north is 10
    // pixels higher, at 40.
    polytrn_SetMapView(&centre, rect, 2.0f, 0x40000000u); // unturned: +y up the screen
    struct {
        int32_t x, y;
        float sx, sy;
    } rows[] = {{120, -100, 110, 50}, {100, -80, 100, 40}, {80, -120, 90, 60}};
    for (const auto& r : rows) {
        GameVector w{r.x * U, r.y * U, 0};
        // Filled with -1, so the 0 expected in the third value must have been written by the call.
        float out[3] = {-1, -1, -1};
        polytrn_WorldToMap(out, &w);
        EXPECT_NEAR(out[0], r.sx, 1e-3) << r.x;
        EXPECT_NEAR(out[1], r.sy, 1e-3) << r.y;
        EXPECT_EQ(out[2], 0.0f);
    }
    EXPECT_FLOAT_EQ(polytrn_MapScale(10 * U), 5.0f);
    // A heading of 0 turns the map a quarter: east points up the screen.
    polytrn_SetMapView(&centre, rect, 2.0f, 0);
    GameVector east{120 * U, -100 * U, 0};
    float out[3];
    polytrn_WorldToMap(out, &east);
    EXPECT_NEAR(out[0], 100.0f, 1e-3);
    EXPECT_NEAR(out[1], 40.0f, 1e-3);
}

TEST_P(TerrainTiles, the_map_draws_inside_its_rectangle_only)
{
    const GameVector centre{512 * U, -512 * U, 0};
    const float rect[4] = {100, 100, 300, 250};
    dev.begin(0xFF000000u);
    polytrn_DrawMap(&centre, rect, 4.0f, 0x40000000u, 0);
    dev.end();
    std::vector<uint32_t> px = dev.pixels();
    EXPECT_NE(at(px, 200, 175), 0u);
    EXPECT_NE(at(px, 110, 110), 0u);
    EXPECT_EQ(at(px, 90, 175), 0u);
    EXPECT_EQ(at(px, 200, 260), 0u);
    EXPECT_EQ(at(px, 310, 120), 0u);
    // A rectangle of no size shows nothing.
    const float none[4] = {200, 175, 200, 175};
    dev.begin(0xFF000000u);
    polytrn_DrawMap(&centre, none, 4.0f, 0x40000000u, 0);
    dev.end();
    px = dev.pixels();
    int lit = 0;
    for (uint32_t p : px)
        lit += (p & 0xFFFFFF) != 0;
    // One lit pixel is tolerated for the degenerate rectangle.
    EXPECT_LE(lit, 1);
}

// Buildings of pool 2 bake their shadows into the tiles they stand on: the
// sample bunker (6 x 6 units, 3.2 high) in the middle of a level-4 tile
// (world x 320..384, y -256..-192, two texels a unit), under the fixed sun:
// it stands to the west, a little north, about 44 degrees up, so shadows fall
// east and a little south.
class TileShadows : public TerrainTiles {
protected:
    void SetUp() override
    {
        TerrainTiles::SetUp();
        // A failed base set-up may have left no device or terrain, and the steps below rely on
        // both.
        if (HasFatalFailure())
            return;
        SampleSet set;
        sample_Models(set);
        for (const SampleFile& f : set)
            SampleTerrain::folder.write(f.name, f.bytes);
        // The variant is chosen before the model system starts. Loading the bunker, making its
        // vertex buffers and loading its textures then follow, as shadows are drawn from the
        // finished model.
        model_SetPartVariant(0);
        model_Init(0);
        int32_t loaded = 0;
        bunker = model_Load("bunker1", &loaded);
        ASSERT_NE(bunker, nullptr);
        model_CreateVBs();
        model_LoadAllTextures();
        ASSERT_EQ(dcb_AllocPools(), 0);
        // The second argument is the shadow mode; a 0 there, used at the end of the caster test,
        // builds tiles without object shadows.
        polytrn_SetDetail(1.0f, 1, 2);
        polytrn_UpdateLighting(0x646440, 0x404064); // shadow colour 0xFF7979AF
    }
    void TearDown() override
    {
        // The pools go first, since their records point at the bunker that model_Shutdown takes
        // away.
        dcb_FreePools();
        model_FreeAllTextures();
        model_Shutdown();
        TerrainTiles::TearDown();
    }
    dcb& place(float x, float y)
    {
        // Takes the next record of pool 2 and clears it, so the flags, the type and the husk model
        // start empty. A nonzero item marks it as in use. The reference lets a test change the
        // object before the tile is built.
        dcb& o = dcb_Pools.pool[2][dcb_Pools.count[2]++];
        o = dcb{};
        o.item = 1;
        o.model = bunker;
        o.radius = 5 * U;
        o.pos.pos = {(Fixed16)(x * U), (Fixed16)(y * U), 0};
        o.pos.pos.z = polytrn_GetHeightPoint(o.pos.pos.x, o.pos.pos.y);
        return o;
    }
    // The tile's texels, built afresh.
    std::vector<uint32_t> tile()
    {
        // Emptied first, because a tile still in the cache would be found again without the new
        // shadows.
        polytrn_EmptyTileTextures();
        int e = build(4, packed(192, 320));
        EXPECT_GE(e, 0);
        // EXPECT_GE does not stop the test, so a failed build returns black texels of the full
        // size and the indexing in texel stays within bounds.
        return e >= 0 ? texels(e) : std::vector<uint32_t>(128 * 128, 0);
    }
    static uint32_t texel(const std::vector<uint32_t>& px, float x, float y)
    {
        // Only for points of this one tile. (352, -224) gives row 64 and column 64.
        return px[(size_t)((-192.0f - y) * 2.0f) * 128 + (size_t)((x - 320.0f) * 2.0f)];
    }
    ModelRecord* bunker = nullptr;
};

TEST_P(TileShadows, a_building_darkens_its_tile_under_it_and_away_from_the_sun)
{
    const std::vector<uint32_t> bare = tile();
    EXPECT_EQ(polytrn_RenderObjectShadows(4, packed(192, 320), 0, 0), 0);
    place(352, -224);
    // The result counts the objects that cast onto the tile.
    EXPECT_EQ(polytrn_RenderObjectShadows(4, packed(192, 320), 0, 0), 1);
    EXPECT_EQ(polytrn_RenderObjectShadows(4, packed(0, 0), 0, 0), 0); // a tile far from it
    const std::vector<uint32_t> shaded = tile();
    // Under it, and 4 units east of its middle (past its east wall, in the roof's
    // shadow), the tile takes the shadow colour 79 79 AF over its own.
    for (float dx : {0.0f, 4.0f}) {
        const uint32_t was = texel(bare, 352 + dx, -224), now = texel(shaded, 352 + dx, -224);
        for (int sh : {16, 8, 0}) {
            // The shadow colour multiplies the tile's own: a red of 200 becomes 200 x 121 / 255 =
            // 94. Shift 0 is blue, the one channel with 0xAF.
            const int c = (int)((was >> sh) & 255), k = sh ? 0x79 : 0xAF;
            EXPECT_NEAR((int)((now >> sh) & 255), c * k / 255, 3) << dx << " channel " << sh;
        }
    }
    // 4 units west (toward the sun) and far off in the corner nothing changes.
    EXPECT_LE(screentest::channelDiff(texel(shaded, 348, -224), texel(bare, 348, -224)), 2);
    EXPECT_LE(screentest::channelDiff(texel(shaded, 322, -194), texel(bare, 322, -194)), 2);
}

struct CasterCase {
    const char* name;
    // Changes the placed object. The type is a blank ItemDef of the test that takes effect only if
    // the case also attaches it to the object.
    void (*change)(dcb& o, ItemDef* type);
};

const CasterCase kNoCasters[] = {
    {"inactive", [](dcb& o, ItemDef*) { o.flags |= DCB_INACTIVE; }},
    {"free_record", [](dcb& o, ItemDef*) { o.item = 0; }},
    {"no_model", [](dcb& o, ItemDef*) { o.model = nullptr; }},
    {"husk_shown_without_husk_model", [](dcb& o, ItemDef*) { o.flags |= DCB_HUSK; }},
    {"type_says_no_shadow",
     [](dcb& o, ItemDef* t) {
         t->attrib = ATTR_NOSHADOW;
         o.itemDef = t;
     }},
    {"type_with_husk_parts",
     [](dcb& o, ItemDef* t) {
         t->huskParts = 2;
         o.itemDef = t;
     }},
    {"off_the_tile", [](dcb& o, ItemDef*) { o.pos.pos.x += 80 * U; }},
};

TEST_P(TileShadows, objects_that_cast_no_shadow_leave_the_tile_as_it_was)
{
    const std::vector<uint32_t> bare = tile();
    for (const CasterCase& c : kNoCasters) {
        // Drops the last case's object, so a count of 0 speaks for this case alone.
        dcb_Pools.count[2] = 0;
        ItemDef type{};
        c.change(place(352, -224), &type);
        EXPECT_EQ(polytrn_RenderObjectShadows(4, packed(192, 320), 0, 0), 0) << c.name;
        const std::vector<uint32_t> now = tile();
        EXPECT_LE(screentest::channelDiff(texel(now, 352, -224), texel(bare, 352, -224)), 2) << c.name;
    }
    // A type that allows shadows casts one, and so does a husk shown with its own model.
    dcb_Pools.count[2] = 0;
    ItemDef type{};
    place(352, -224).itemDef = &type;
    EXPECT_EQ(polytrn_RenderObjectShadows(4, packed(192, 320), 0, 0), 1);
    dcb_Pools.count[2] = 0;
    dcb& husk = place(352, -224);
    husk.flags |= DCB_HUSK;
    husk.huskModel = bunker;
    // With no normal model left, the shadow can only come from the husk model.
    husk.model = nullptr;
    EXPECT_EQ(polytrn_RenderObjectShadows(4, packed(192, 320), 0, 0), 1);
    // Shadow mode off: the tile is built without them.
    polytrn_SetDetail(1.0f, 0, 2);
    EXPECT_LE(screentest::channelDiff(texel(tile(), 352, -224), texel(bare, 352, -224)), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TileShadows, ::testing::Values(screentest::ScreenSize{640, 480}), screentest::sizeName);

INSTANTIATE_TEST_SUITE_P(Sizes, TerrainTiles, ::testing::Values(screentest::ScreenSize{640, 480}),
                         screentest::sizeName);

} // namespace
