// Skinned models: the sample soldier drawn from node matrices of our own on
// the vertex-shader path and on the processor path, read back by pixels; the
// path a device takes; and the processor path's refusals.
#include "render/world/gsys_skinned.h"

#include "glib2/device/ghw.h"
#include "render/gsys/gsys_light.h"
#include "render/world/tests/model_draw_fixture.h"
#include "testsupport/case_name.h"

#include <cmath>
#include <cstdio>

namespace {

using drawtest::lookAt;
using drawtest::ModelScene;
using drawtest::placed;

// The soldier's nodes in the order its description gives them (the person skeleton's).
enum { ARM_R = 5, FOREARM_R = 9, HAND_R = 16, NODES = 17 };

class SkinnedSoldier : public ModelScene {
protected:
    void startSoldier(uint32_t mask)
    {
        startPath(mask, {"soldier1", "jeep01"});
        soldier = models[0]->header.parts[0];
        ASSERT_NE(soldier, nullptr);
        ASSERT_EQ(soldier->kind, int32_t(MODEL_KIND_SKIN));
        ASSERT_EQ(soldier->groupCount, int32_t(NODES));
        D3DMATRIX view = lookAt(0.0f, 1.2f, -4.0f, 0.0f, 1.2f, 0.0f);
        gsys_SetViewMatrix(&view, 70.0f);
        nodes.assign(NODES, placed(0.0f, 0.0f, 0.0f, 0.0f));
    }
    std::vector<uint32_t> render()
    {
        dev.begin(kSky);
        gsys_DrawModel(soldier, nodes.data());
        dev.end();
        return dev.pixels();
    }
    // Where a point of the world (Direct3D axes) lands on the screen, through
    // the camera's own matrices.
    void screenOf(float x, float y, float z, int32_t* sx, int32_t* sy) const
    {
        const D3DMATRIX& m = gsys_ViewProjMatrix();
        const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        const float cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        *sx = int32_t(std::lround((cx / cw * 0.5f + 0.5f) * float(W)));
        *sy = int32_t(std::lround((0.5f - cy / cw * 0.5f) * float(H)));
    }
    bool bodyAt(const std::vector<uint32_t>& px, float x, float y, float z) const
    {
        int32_t sx = 0, sy = 0;
        screenOf(x, y, z, &sx, &sy);
        EXPECT_TRUE(sx >= 0 && sx < W && sy >= 0 && sy < H) << x << "," << y;
        return screentest::channelDiff(at(px, sx, sy), kSky & 0xFFFFFF) > 24;
    }
    const RenderPart* soldier = nullptr;
    std::vector<D3DMATRIX> nodes;
};

struct PathCase {
    const char* name;
    uint32_t mask;
};
// 0: vertex shaders; 2: no vertex shaders but hardware transform (the processor).
const PathCase kPaths[] = {{"shaders", 0}, {"processor", 2}};

class SkinnedPaths : public SkinnedSoldier {
public:
    void forEachPath(void (SkinnedPaths::*check)())
    {
        for (const PathCase& p : kPaths) {
            SCOPED_TRACE(p.name);
            if (!models.empty()) {
                light_Shutdown();
                model_FreeAllTextures();
                model_Shutdown();
                gsys_FreeEnvMaps();
                models.clear();
            }
            startSoldier(p.mask);
            (this->*check)();
        }
    }
    void standsWhereItsBoxesAre()
    {
        std::vector<uint32_t> px = render();
        EXPECT_TRUE(bodyAt(px, 0.0f, 1.3f, 0.0f));   // spine box
        EXPECT_TRUE(bodyAt(px, 0.0f, 1.7f, 0.0f));   // head
        EXPECT_TRUE(bodyAt(px, -0.1f, 0.45f, 0.0f)); // a leg
        EXPECT_FALSE(bodyAt(px, 0.9f, 1.25f, 0.0f)); // beside it
        EXPECT_FALSE(bodyAt(px, 0.0f, 2.1f, 0.0f));  // above the head
    }
    void aBoneMovesOnlyItsOwnBox()
    {
        // The right arm (upper arm, forearm and hand) turned a quarter about its
        // shoulder (the node's pivot, 0.26 1.5): (x, y) -> (-y, x) about it, so
        // the arm points out along +x.
        for (int32_t n : {ARM_R, FOREARM_R, HAND_R}) {
            D3DMATRIX& arm = nodes[size_t(n)];
            arm.m[0][0] = 0.0f;
            arm.m[0][1] = 1.0f;
            arm.m[1][0] = -1.0f;
            arm.m[1][1] = 0.0f;
        }
        std::vector<uint32_t> px = render();
        EXPECT_FALSE(bodyAt(px, 0.3f, 1.1f, 0.0f)); // where the hanging arm was
        EXPECT_TRUE(bodyAt(px, 0.65f, 1.5f, 0.0f)); // the arm held out
        EXPECT_TRUE(bodyAt(px, -0.3f, 1.1f, 0.0f)); // the left arm stays
        EXPECT_TRUE(bodyAt(px, 0.0f, 1.3f, 0.0f));
    }
};

TEST_P(SkinnedPaths, the_soldier_stands_where_its_boxes_are_on_both_paths)
{
    forEachPath(&SkinnedPaths::standsWhereItsBoxesAre);
}

TEST_P(SkinnedPaths, a_bone_matrix_moves_only_the_vertices_bound_to_it)
{
    forEachPath(&SkinnedPaths::aBoneMovesOnlyItsOwnBox);
}

TEST_P(SkinnedSoldier, a_failed_lock_of_the_skin_buffer_draws_nothing)
{
    startSoldier(2);
    uint32_t start = 0;
    void* held = nullptr;
    ASSERT_EQ(model_SkinVB()->Lock(1, &start, &held), 0); // a second lock is refused
    std::vector<uint32_t> px = render();
    model_SkinVB()->Unlock();
    EXPECT_FALSE(bodyAt(px, 0.0f, 1.3f, 0.0f));
    EXPECT_FALSE(bodyAt(px, 0.0f, 1.7f, 0.0f));
}

TEST_P(SkinnedSoldier, a_rigid_part_given_to_the_skinned_drawer_draws_nothing)
{
    startSoldier(0);
    const RenderPart* jeep = models[1]->header.parts[0];
    std::vector<D3DMATRIX> n(size_t(jeep->groupCount), placed(0.0f, 0.0f, 2.0f, 0.0f));
    GpuDevice* d = ghw_GetDevice();
    d->record().clear();
    d->StartRecording();
    dev.begin(kSky);
    gsys_DrawModelSkinned(jeep, n.data());
    dev.end();
    d->StopRecording();
    EXPECT_EQ(d->CountRecorded("DrawIndexedPrimitive"), 0);
}

TEST_P(SkinnedSoldier, a_batch_reaching_past_the_models_vertices_is_not_skinned)
{
    startSoldier(2);
    IndexBatch b = soldier->skin->batchLists[0].first[0];
    const ModelFileHeader& h = models[0]->header;
    uint32_t first = 0;
    EXPECT_EQ(gsys_SkinBatchSoftware(&b, nodes.data(), NODES, h.vertices, h.vertexCount, soldier->skin->slots, &first),
              0);
    b.baseVertex = h.vertexCount - b.vertexSpan + 1;
    EXPECT_EQ(gsys_SkinBatchSoftware(&b, nodes.data(), NODES, h.vertices, h.vertexCount, soldier->skin->slots, &first),
              -1);
    b.baseVertex = -1;
    EXPECT_EQ(gsys_SkinBatchSoftware(&b, nodes.data(), NODES, h.vertices, h.vertexCount, soldier->skin->slots, &first),
              -1);
}

// A person inside a building takes the building's projected lights: after the
// lit base, one pass for each light, then the sections' own materials; each
// pass draws every batch once, and the state stack ends where it began.
TEST_P(SkinnedSoldier, each_projected_light_of_the_building_adds_one_pass)
{
    startSoldier(0);
    ProjectorRecord lights[2] = {};
    for (ProjectorRecord& r : lights) {
        r.direction[1] = -1.0f;
        for (int i = 0; i < 4; i++)
            r.projection[i * 5] = 1.0f;
    }
    RenderPart shell{};
    shell.projectors = lights;
    ModelFileHeader building{};
    building.parts[0] = &shell;
    const D3DMATRIX at = placed(0.0f, 0.0f, 0.0f, 0.0f);
    GpuDevice* d = ghw_GetDevice();
    auto drawsWith = [&](int32_t count) {
        gsys_ClearProjectors();
        shell.projectorCount = count;
        gsys_CollectProjectors(&building, &at);
        d->record().clear();
        d->StartRecording();
        render();
        d->StopRecording();
        EXPECT_EQ(gsys_StackDepth(), 0) << count;
        return d->CountRecorded("DrawIndexedPrimitive");
    };
    const int32_t plain = drawsWith(0);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(drawsWith(1), 3 * plain);
    EXPECT_EQ(drawsWith(2), 4 * plain);
    gsys_ClearProjectors();
    // The soldier still shows where it stands.
    EXPECT_TRUE(bodyAt(render(), 0.0f, 1.3f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SkinnedSoldier, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, SkinnedPaths, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

struct ModeCase {
    const char* what;
    uint32_t hwTL, shaders, palette;
    int32_t shaderNode, mode;
};
const ModeCase kModes[] = {
    {"vertex shaders", 1, 1, 1, 0, GSYS_BLEND_SHADER},     {"a node marked for shaders", 1, 0, 0, 1, GSYS_BLEND_SHADER},
    {"indexed blending", 1, 0, 1, 0, GSYS_BLEND_INDEXED},  {"transform and lighting alone", 1, 0, 0, 0, GSYS_BLEND_CPU},
    {"none of the three", 0, 0, 0, 0, GSYS_BLEND_INDEXED},
};
class SkinModes : public ::testing::TestWithParam<ModeCase> {};
TEST_P(SkinModes, the_device_decides_the_skinning_path)
{
    const ModeCase& c = GetParam();
    GhwCaps caps{};
    caps.hwTransformLight = c.hwTL;
    caps.hwVertexShaders = c.shaders;
    caps.paletteSkinning = c.palette;
    EXPECT_EQ(gsys_ChooseSkinMode(caps, c.shaderNode), c.mode);
}
INSTANTIATE_TEST_SUITE_P(Cases, SkinModes, ::testing::ValuesIn(kModes),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

} // namespace
