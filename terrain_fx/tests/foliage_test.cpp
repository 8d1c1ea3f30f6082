// The foliage sets on the sample terrain: slots sized to the 16-bit indices,
// patches built the same every time from their coordinate, a least-recently
// used cache of patch slots with its edge cases, and the grass drawn on the
// valley's meadows against its reference picture.
#include "terrain_fx/tests/terrain_draw_fixture.h"

#include "render/models/model.h"
#include "terrain_fx/terrain/foliage.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using terraintest::TerrainScene;

// The slots a set gets: as many patches as stay below 65535 vertices, at most 128.
TEST(FoliageSlots, patch_slots_keep_every_vertex_within_16_bit_indices)
{
    struct Row {
        int32_t modelVertices, slots;
    };
    // 36 copies a patch: 1820 x 36 = 65520 fits once, 1821 x 36 = 65556 never.
    const Row rows[] = {{1, 128}, {14, 128}, {15, 121}, {48, 37}, {910, 2}, {1820, 1}, {1821, 0}, {5000, 0}, {0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(foliage_CountSlots(r.modelVertices * 36), r.slots) << r.modelVertices << " vertices";
}

// The grass tuft of the sample set as set 0, on the meadows (foliage map value 3).
class FoliageScene : public TerrainScene {
protected:
    void SetUp() override
    {
        TerrainScene::SetUp();
        if (HasFatalFailure())
            return;
        SampleSet set;
        sample_Models(set);
        for (const SampleFile& f : set)
            if (f.name == "grass01.3di")
                terraintest::SampleTerrain::folder.write(f.name, f.bytes);
        terraintest::startModels();
        FoliageDef defs[foliage_Sets] = {};
        std::strcpy(defs[0].graphic, "grass01.3di");
        defs[0].match[0] = 3;
        defs[0].colorLower = 0;
        defs[0].colorUpper = 1;
        std::strcpy(defs[2].graphic, "nothere.3di"); // a set whose model does not load
        defs[2].match[0] = 3;
        foliage_SetDefs(defs);
        foliage_Load();
        model_LoadAllTextures();
        ASSERT_GT(foliage_SlotCount(0), 2);
    }
    void TearDown() override
    {
        foliage_ReleaseBuffers();
        foliage_SetDefs(nullptr);
        foliage_Load(); // no set keeps a model of this test
        model_FreeAllTextures();
        model_Shutdown();
        TerrainScene::TearDown();
    }
    // A patch of the first sector: its first array row and column.
    static uint32_t patch(int32_t row, int32_t column) { return uint32_t(row) | uint32_t(column) << 16; }
    static int32_t slotOf(uint32_t packed)
    {
        FoliagePatchRef f{};
        if (foliage_GetPatch(0, packed, &f) != 0)
            return -1;
        return f.baseVertex / foliage_VerticesPerPatch(0);
    }
    // Some patch where grass grows, found by building along the first row of sector 0.
    uint32_t grassyPatch()
    {
        std::vector<uint8_t> v(size_t(foliage_VerticesPerPatch(0)) * foliage_VertexBytes);
        std::vector<uint16_t> ix(size_t(foliage_IndicesPerPatch(0)));
        for (int32_t r = 16; r < 512; r += 16)
            for (int32_t c = 16; c < 512; c += 16) {
                int32_t nv = 0, ni = 0;
                foliage_BuildPatch(0, patch(r, c), v.data(), ix.data(), &nv, &ni);
                if (nv > 0)
                    return patch(r, c);
            }
        return 0xFFFFFFFFu;
    }
};

TEST_P(FoliageScene, a_patch_is_built_from_its_coordinate_alone)
{
    const uint32_t p = grassyPatch();
    ASSERT_NE(p, 0xFFFFFFFFu) << "no grass on the sample meadows";
    const size_t vbytes = size_t(foliage_VerticesPerPatch(0)) * foliage_VertexBytes;
    const size_t icount = size_t(foliage_IndicesPerPatch(0));
    std::vector<uint8_t> a(vbytes, 0xAB), b(vbytes, 0xCD);
    std::vector<uint16_t> ia(icount), ib(icount);
    int32_t nva = 0, nia = 0, nvb = 0, nib = 0;
    foliage_BuildPatch(0, p, a.data(), ia.data(), &nva, &nia);
    foliage_BuildPatch(0, patch(64, 64), b.data(), ib.data(), &nvb, &nib); // another patch between
    foliage_BuildPatch(0, p, b.data(), ib.data(), &nvb, &nib);
    ASSERT_EQ(nva, nvb);
    ASSERT_EQ(nia, nib);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), size_t(nva) * foliage_VertexBytes), 0);
    EXPECT_EQ(std::memcmp(ia.data(), ib.data(), size_t(nia) * 2), 0);
    // Whole copies of the model, each index list shifted by the copies before it.
    const int32_t mv = foliage_ModelVertexCount(0), mi = foliage_ModelIndexCount(0);
    ASSERT_EQ(nva % mv, 0);
    const int32_t copies = nva / mv;
    EXPECT_EQ(nia, copies * mi);
    EXPECT_LE(copies, 36);
    for (int32_t k = 1; k < copies; ++k)
        EXPECT_EQ(ia[size_t(k * mi)], uint16_t(ia[0] + k * mv));
    // Every copy stands inside its patch, within the 16 x 16 units of its sector position.
    const float row0 = float(p & 511), col0 = float((p >> 16) & 511);
    for (int32_t i = 0; i < nva; ++i) {
        float pos[3];
        std::memcpy(pos, a.data() + size_t(i) * foliage_VertexBytes, sizeof pos);
        EXPECT_GT(pos[0], row0 - 1.0f);
        EXPECT_LT(pos[0], row0 + 17.0f);
        EXPECT_GT(pos[2], col0 - 1.0f);
        EXPECT_LT(pos[2], col0 + 17.0f);
    }
}

TEST_P(FoliageScene, flat_patches_unused_sets_and_unmatched_maps_build_nothing)
{
    const uint32_t p = grassyPatch();
    ASSERT_NE(p, 0xFFFFFFFFu);
    std::vector<uint8_t> v(size_t(foliage_VerticesPerPatch(0)) * foliage_VertexBytes);
    std::vector<uint16_t> ix(size_t(foliage_IndicesPerPatch(0)));
    struct Row {
        const char* what;
        int32_t set;
        uint32_t packed;
    };
    const Row rows[] = {{"flat patch", 0, p | 0x80000000u},
                        {"model did not load", 2, p},
                        {"set never defined", 1, p},
                        {"set out of range", 7, p}};
    for (const Row& r : rows) {
        int32_t nv = -1, ni = -1;
        foliage_BuildPatch(r.set, r.packed, v.data(), ix.data(), &nv, &ni);
        EXPECT_EQ(nv, 0) << r.what;
        EXPECT_EQ(ni, 0) << r.what;
    }
    // A set whose model did not load answers no patch and ignores requests.
    foliage_Request(2, &p, 1);
    FoliagePatchRef f{};
    EXPECT_EQ(foliage_GetPatch(2, p, &f), -1);
    EXPECT_EQ(foliage_GetPatch(-1, p, &f), -1);
}

TEST_P(FoliageScene, the_slot_cache_keeps_the_most_recently_requested_patches)
{
    const int32_t slots = foliage_SlotCount(0);
    ASSERT_LT(slots, 128);
    std::vector<uint32_t> list;
    for (int32_t k = 0; k < slots + 70; ++k)
        list.push_back(patch(16 * (k % 30 + 1), 16 * (k / 30 + 1)));
    // The same coordinate twice in one list takes one slot.
    const uint32_t twice[2] = {list[0], list[0]};
    foliage_Request(0, twice, 2);
    EXPECT_EQ(slotOf(list[0]), 0);
    EXPECT_EQ(slotOf(list[1]), -1);
    // Filled in order, at most 64 missing patches a request.
    for (int32_t from = 0; from < slots; from += 64)
        foliage_Request(0, &list[size_t(from)], std::min(64, slots - from));
    for (int32_t k = 0; k < slots; ++k)
        ASSERT_EQ(slotOf(list[size_t(k)]), k);
    // Every slot stamped by this request: the one new patch overwrites slot 0,
    // although this very request asked for the patch slot 0 held.
    foliage_Request(0, list.data(), slots + 1);
    EXPECT_EQ(slotOf(list[size_t(slots)]), 0);
    EXPECT_EQ(slotOf(list[0]), -1);
    EXPECT_EQ(slotOf(list[1]), 1);
    // Later, patch 2 is asked for again; two new ones take the oldest slots, the
    // first of equals winning: 0 and 1, while 2 stays.
    foliage_Request(0, &list[2], 1);
    const uint32_t two[2] = {list[size_t(slots + 1)], list[size_t(slots + 2)]};
    foliage_Request(0, two, 2);
    EXPECT_EQ(slotOf(two[0]), 0);
    EXPECT_EQ(slotOf(two[1]), 1);
    EXPECT_EQ(slotOf(list[2]), 2);
    // 65 missing patches: the 65th waits for a later request.
    foliage_Request(0, &list[size_t(slots + 3)], 65);
    EXPECT_NE(slotOf(list[size_t(slots + 3 + 63)]), -1);
    EXPECT_EQ(slotOf(list[size_t(slots + 3 + 64)]), -1);
    foliage_Request(0, &list[size_t(slots + 3 + 64)], 1);
    EXPECT_NE(slotOf(list[size_t(slots + 3 + 64)]), -1);
}

// Two 64-sided lathes of 15 rings: 2 x 15 x 65 = 1950 vertices, past the 1820
// that one patch of 36 copies can hold under 16-bit indices.
std::string bigTuftText()
{
    std::string profile;
    for (int k = 0; k < 15; ++k)
        profile += " " + std::to_string(0.05 + 0.01 * k) + " " + std::to_string(0.1 * k);
    return "model big01 kind M class sky\nlod 1\n  material blade colour 120 170 70\n"
           "  lathe blade centre 0 0 0 sides 64 profile" +
        profile + "\n  lathe blade centre 0.3 0 0 sides 64 profile" + profile + "\n";
}

TEST_P(FoliageScene, a_set_with_no_slot_is_skipped_and_the_others_go_on)
{
    Dk3diModel big;
    std::vector<DkModelImage> images;
    std::string error;
    ASSERT_TRUE(dkmodel_Parse(bigTuftText(), &big, &images, &error)) << error;
    terraintest::SampleTerrain::folder.write("big01.3di", dk3di_Build(big));
    FoliageDef defs[foliage_Sets] = {};
    std::strcpy(defs[0].graphic, "grass01.3di");
    defs[0].match[0] = 3;
    std::strcpy(defs[1].graphic, "big01.3di");
    defs[1].match[0] = 3;
    defs[1].attrib = 1; // forceon: nothing but the slots could keep it off the meadow
    foliage_ReleaseBuffers();
    foliage_SetDefs(defs);
    foliage_Load();
    ASSERT_EQ(foliage_ModelVertexCount(1), 1950);
    EXPECT_EQ(foliage_SlotCount(1), 0);
    const uint32_t p = grassyPatch();
    ASSERT_NE(p, 0xFFFFFFFFu);
    for (int round = 0; round < 2; ++round) {
        foliage_Request(1, &p, 1);
        foliage_Request(0, &p, 1);
    }
    FoliagePatchRef f{};
    EXPECT_EQ(foliage_GetPatch(1, p, &f), -1) << "a set without slots draws nothing";
    ASSERT_EQ(foliage_GetPatch(0, p, &f), 0);
    EXPECT_GT(f.indexCount, 0);
}

TEST_P(FoliageScene, a_slot_whose_lock_failed_holds_no_patch_and_a_reset_empties_every_slot)
{
    const uint32_t a = patch(32, 32), b = patch(48, 48);
    foliage_Request(0, &a, 1);
    FoliagePatchRef f{};
    ASSERT_EQ(foliage_GetPatch(0, a, &f), 0);
    // The vertex buffer held by someone else: the slot's lock fails.
    uint8_t* held = nullptr;
    ASSERT_EQ(f.vb->Lock(0, 0, &held, 0), GPU_OK);
    foliage_Request(0, &b, 1);
    EXPECT_EQ(foliage_GetPatch(0, b, &f), -1) << "a patch that could not be written is not resident";
    f.vb->Unlock();
    foliage_Request(0, &b, 1);
    EXPECT_EQ(foliage_GetPatch(0, b, &f), 0) << "and is built at the next request";
    foliage_ReleaseBuffers();
    EXPECT_EQ(foliage_GetPatch(0, a, &f), -1);
    foliage_RestoreBuffers();
    EXPECT_EQ(foliage_GetPatch(0, b, &f), -1) << "every slot empty after a reset";
    foliage_Request(0, &b, 1);
    EXPECT_EQ(foliage_GetPatch(0, b, &f), 0);
}

// Two units above the meadow by the sample town house, looking along it.
TerrainView meadowView()
{
    auto ground = [](float gx, float gy) {
        return float(polytrn_GetHeight(Fixed16(gx * 65536.0f), Fixed16(gy * 65536.0f))) / 65536.0f;
    };
    const float ex = 486.0f, ey = 484.0f, ax = 499.0f, ay = 499.0f;
    return terraintest::viewFrom(-ey, ground(ex, ey) + 2.0f, ex, -ay, ground(ax, ay), ax);
}

TEST_P(FoliageScene, grass_grows_on_the_meadows_near_the_camera)
{
    // The day's lighting, the terrain's own (its sun and sky colours).
    foliage_UpdateTint(0x646440, 0x404064);
    const std::vector<uint32_t> px = render(meadowView());
    const std::string name = "foliage_grass_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H));
}

// The tint lights the grass alone: the terrain keeps its lighting. The same
// view under a black tint (unlit grass), a red one (sun 0, ambient red 128:
// the light's ambient is red 1.0 and nothing else) and a night one.
TEST_P(FoliageScene, the_tint_lights_the_grass_and_leaves_the_ground)
{
    const TerrainView v = meadowView();
    foliage_UpdateTint(0, 0);
    const std::vector<uint32_t> dark = render(v);
    foliage_UpdateTint(0x646440, 0x404064);
    const std::vector<uint32_t> day = render(v);
    foliage_UpdateTint(0, 0x800000);
    const std::vector<uint32_t> red = render(v);
    auto ch = [](uint32_t p, int shift) { return int((p >> shift) & 255); };
    int32_t grass = 0, redder = 0;
    for (size_t i = 0; i < dark.size(); ++i) {
        // Green and blue come only from the ground below a tuft, never from a red light.
        ASSERT_NEAR(ch(red[i], 8), ch(dark[i], 8), 1) << "pixel " << i;
        ASSERT_NEAR(ch(red[i], 0), ch(dark[i], 0), 1) << "pixel " << i;
        if (day[i] == dark[i]) {
            EXPECT_EQ(red[i], dark[i]) << "the ground at pixel " << i << " changed with the tint";
            continue;
        }
        ++grass;
        redder += ch(red[i], 16) > ch(dark[i], 16) + 8;
    }
    EXPECT_GT(grass, 2000) << "the day's tint lights the grass";
    EXPECT_GT(redder, grass / 2) << "the red tint lights most of the grass red";
    // The sample night: a faint blue moon over the darkened sky, on terrain and grass alike.
    polytrn_UpdateLighting(0x282D46, 0x1E1F23);
    foliage_UpdateTint(0x282D46, 0x1E1F23);
    const std::vector<uint32_t> night = render(v);
    const std::string name = "foliage_grass_night_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, night, W, H));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FoliageScene, ::testing::Values(screentest::ScreenSize{640, 480}),
                         screentest::sizeName);

} // namespace
