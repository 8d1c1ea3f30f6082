// The model cache, the drawing paths, the buffers of all models, and their
// life across a device reset.
#include "foundation/platform/sysblock.h"
#include "render/models/model_shader.h"
#include "render/models/tests/model_fixture.h"
#include "testsupport/case_name.h"

#include <algorithm>
#include <filesystem>

namespace {

using modeltest::Models;
using modeltest::plainModel;
using modeltest::skinModel;
using modeltest::writeModel;

// The key is the upper-case name with everything from the first dot replaced by .3DI, so
// "Crate.x.y" finds CRATE.3DI. The loaded flag is 1 only for the call that made the record, and a
// later hit must set it back to 0.
TEST_F(Models, a_name_in_any_letter_case_or_extension_is_one_model)
{
    writeModel("crate.3di", plainModel(4));
    int32_t loaded = -1;
    ModelRecord* a = model_Load("CRATE.3di", &loaded);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(loaded, 1);
    EXPECT_STREQ(a->name, "CRATE.3DI");
    const char* others[] = {"crate.3DI", "crate", "Crate.x.y", "crate.3di"};
    for (const char* n : others) {
        EXPECT_EQ(model_Load(n, &loaded), a) << n;
        EXPECT_EQ(loaded, 0) << n;
    }
    EXPECT_EQ(model_Count(), 1);
}

// Flags set for the next load are used up by the next load that succeeds, not by the next attempt.
// The missing file leaves them pending, crate takes them, and box gets the defaults again. The
// second argument names bits to clear, so 0x4 is kept as the mask 0xFFFFFFFB.
TEST_F(Models, a_missing_file_gives_nothing_and_the_pending_flags_wait)
{
    writeModel("crate.3di", plainModel(4));
    writeModel("box.3di", plainModel(4));
    model_SetLoadFlags(0x300000, 0x4);
    int32_t loaded = -1;
    EXPECT_EQ(model_Load("missing", &loaded), nullptr);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(model_Count(), 0);
    ModelRecord* r = load("crate");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->loadFlags, 0x300000u);
    EXPECT_EQ(r->flagMask, ~0x4u);
    ModelRecord* s = load("box");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->loadFlags, 0u);
    EXPECT_EQ(s->flagMask, 0xFFFFFFFFu);
    EXPECT_EQ(model_First(), s); // newest first
}

// With its extension the first name has 27 + 4 = 31 characters and is accepted; the second has 28
// + 4 = 32 and is refused although its file exists. A shortened key could make two different names
// share one record.
TEST_F(Models, names_too_long_for_the_key_are_refused_not_cut)
{
    std::string stem31(27, 'a'), stem32(28, 'b');
    writeModel(stem31 + ".3DI", plainModel(4));
    writeModel(stem32 + ".3DI", plainModel(4));
    ModelRecord* r = load(stem31);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), stem31 + ".3DI");
    EXPECT_EQ(load(stem32), nullptr);
}

// 20000 + 12000 = 32000 vertices fit one buffer, but another 1000 would make 33000, which is over
// the limit, so the third model opens a second pair of buffers.
TEST_F(Models, models_share_buffers_of_at_most_32766_vertices)
{
    writeModel("big.3di", plainModel(20000));
    writeModel("mid.3di", plainModel(12000));
    writeModel("small.3di", plainModel(1000));
    ModelRecord* big = load("big");
    ModelRecord* mid = load("mid");
    ModelRecord* small = load("small");
    ASSERT_TRUE(big && mid && small);
    model_CreateVBs();
    ASSERT_EQ(model_VertexBufferCount(), 2);
    ASSERT_EQ(model_IndexBufferCount(), 2);
    EXPECT_EQ(model_VertexBuffer(0)->length(), 32000u * 44);
    EXPECT_EQ(model_VertexBuffer(1)->length(), 1000u * 44);
    // Each of the two models brings three 16-bit indices, which is also why the second one starts
    // at index 3.
    EXPECT_EQ(model_IndexBuffer(0)->length(), 6u * 2);
    EXPECT_EQ(model_VertexBuffer(0)->fvf(), 0x252u);
    EXPECT_EQ(model_VertexBuffer(0)->pool(), uint32_t(GPU_POOL_DEFAULT));
    // Buffers are filled in load order, the first model loaded at vertex 0, although model_First
    // returns the newest record.
    EXPECT_EQ(big->slots.primary.vb, model_VertexBuffer(0));
    EXPECT_EQ(big->slots.primary.baseVertex, 0u);
    EXPECT_EQ(mid->slots.primary.vb, model_VertexBuffer(0));
    EXPECT_EQ(mid->slots.primary.baseVertex, 20000u);
    EXPECT_EQ(mid->slots.primary.baseIndex, 3u);
    EXPECT_EQ(small->slots.primary.vb, model_VertexBuffer(1));
    EXPECT_EQ(small->slots.primary.baseVertex, 0u);
    EXPECT_EQ(small->slots.primary.stride, 44u);
    EXPECT_EQ(small->slots.primary.software, 0u);
    EXPECT_EQ(small->slots.vertexFormat, 0x252u);
    // With hardware vertex shaders both slots are video memory: the same buffers.
    EXPECT_EQ(mid->slots.secondary.vb, mid->slots.primary.vb);
    // A second call adds only new models, and makes the skinning pair afresh.
    uint32_t live = device->liveDefaultPoolObjects();
    // An unchanged number of live objects shows that the old skinning buffers were released before
    // the new ones were made.
    model_CreateVBs();
    EXPECT_EQ(model_VertexBufferCount(), 2);
    EXPECT_EQ(device->liveDefaultPoolObjects(), live);
}

// A kind-'M' model with a normal-mapped section and its tangents.
Dk3diModel tangentModel()
{
    // Both parts are needed for the shader path: the section flag 0x200 and the tangents. The flag
    // alone leaves the model on the fixed path. The three texture slots hold 1, the number given
    // to t.tga.
    Dk3diModel m = plainModel(8);
    Dk3diSection& s = m.parts[0].sections[0];
    s.flags = 0x200;
    s.colourMode = 2;
    s.tex[0] = s.tex[1] = s.tex[2] = 1;
    m.textures.push_back({"t.tga", "", 1, 0, 16, 16});
    m.tangents = true;
    return m;
}

// One device and model combination with the expected results. The mask takes abilities away from
// the test device: 0 leaves it complete, 1 is the case without transform and lighting, 2 the one
// without hardware shaders.
struct PathCase {
    const char* what;
    uint32_t mask;
    bool normalMapped;
    uint32_t primary, secondary;
    uint8_t fixedPath, shaderPath;
    uint32_t stride; // of the primary buffer
};

// Replaces the fixture's own start, because the device has to be created with the mask of the
// current case before any model is loaded.
class Paths : public Models, public ::testing::WithParamInterface<PathCase> {
protected:
    void SetUp() override { startModels(GetParam().mask); }
};

TEST_P(Paths, follow_the_device_and_the_sections)
{
    const PathCase& c = GetParam();
    writeModel("m.3di", c.normalMapped ? tangentModel() : plainModel(8));
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->primaryPlacement, c.primary);
    EXPECT_EQ(r->secondaryPlacement, c.secondary);
    EXPECT_EQ(r->header.parts[0]->groups[0].fixedPath, c.fixedPath);
    EXPECT_EQ(r->header.parts[0]->groups[0].shaderPath, c.shaderPath);
    model_CreateVBs();
    ASSERT_NE(r->slots.primary.vb, nullptr);
    EXPECT_EQ(r->slots.primary.stride, c.stride);
    EXPECT_EQ(r->slots.primary.software, c.primary == MODEL_PLACE_SYSTEM ? 1u : 0u);
    // A second buffer is needed only if the secondary slot is used and lies in another kind of
    // memory. Video with system gives two; video with video shares one, and so does system with
    // system.
    bool two = c.primary != c.secondary && c.secondary != MODEL_PLACE_NONE;
    EXPECT_EQ(model_VertexBufferCount(), two ? 2 : 1);
    if (c.secondary == MODEL_PLACE_NONE) {
        EXPECT_EQ(r->slots.secondary.vb, nullptr);
    } else {
        EXPECT_NE(r->slots.secondary.vb, nullptr);
    }
    // Only the 68-byte layout carries tangents. The normal-mapped model on the device without
    // transform and lighting has a stride of 44, so it must not be expected to use the tangent
    // declaration.
    if (c.stride == 68) {
        EXPECT_EQ(r->slots.vertexFormat, VS_DeclTangent);
    }
}

// The columns follow PathCase. The first and the last row use the same model and differ only in
// the device, which moves it from the shader path in video memory to the fixed path in system
// memory.
const PathCase kPaths[] = {
    {"full device, normal map", 0, true, MODEL_PLACE_VIDEO, MODEL_PLACE_VIDEO, 0, 1, 68},
    {"full device, plain", 0, false, MODEL_PLACE_VIDEO, MODEL_PLACE_VIDEO, 1, 0, 44},
    {"no hardware shaders, normal map", 2, true, MODEL_PLACE_VIDEO, MODEL_PLACE_SYSTEM, 1, 1, 68},
    {"no hardware shaders, plain", 2, false, MODEL_PLACE_VIDEO, MODEL_PLACE_NONE, 1, 0, 44},
    {"no transform and lighting", 1, true, MODEL_PLACE_SYSTEM, MODEL_PLACE_SYSTEM, 1, 0, 44},
};

// GoogleTest needs unique names without spaces or commas, so the case's index and text go through
// test_CaseName.
INSTANTIATE_TEST_SUITE_P(Devices, Paths, ::testing::ValuesIn(kPaths), [](const ::testing::TestParamInfo<PathCase>& i) {
    return test_CaseName(i.index, i.param.what);
});

// The section asks for a normal map but the file has no tangents. The model then needs no
// secondary slot and its group falls back to the fixed path.
TEST_F(Models, a_normal_map_without_tangents_draws_fixed_function)
{
    Dk3diModel m = plainModel(8);
    m.parts[0].sections[0].flags = 0x200;
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->needsSecondary, 0u);
    EXPECT_EQ(r->header.parts[0]->groups[0].shaderPath, 0);
    EXPECT_EQ(r->header.parts[0]->groups[0].fixedPath, 1);
}

TEST_F(Models, skin_models_go_to_the_skin_buffers_with_their_declaration)
{
    writeModel("s.3di", skinModel(6));
    ModelRecord* r = load("s");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->needsSecondary, 1u);
    EXPECT_EQ(r->header.parts[0]->groups[1].shaderPath, 1);
    model_CreateVBs();
    ASSERT_NE(r->slots.primary.vb, nullptr);
    EXPECT_EQ(r->slots.primary.stride, 60u);
    EXPECT_EQ(r->slots.vertexFormat, VS_DeclSkin);
    // Without this check the line above would also pass if the declaration had never been made and
    // both values were 0.
    EXPECT_NE(VS_DeclSkin, 0u);
    // The vertex capacity has a floor of 200, so this six-vertex model alone does not set it. The
    // index capacity has no such floor.
    EXPECT_EQ(model_SkinVB()->capacity(), std::max(200u, model_SkinMaxVertices())); // at least 200
    EXPECT_EQ(model_SkinIB()->capacity(), model_SkinMaxIndices());
    EXPECT_GE(model_SkinMaxIndices(), 6u);
}

// One model of each layout is loaded: tangent, plain and skin. Objects in the default pool do not
// survive a reset, so the callbacks have to release them before it and make them again afterwards.
TEST_F(Models, buffers_and_shaders_survive_a_device_reset)
{
    writeModel("t.3di", tangentModel());
    writeModel("p.3di", plainModel(30));
    writeModel("s.3di", skinModel(6));
    ModelRecord* t = load("t");
    ModelRecord* p = load("p");
    ModelRecord* s = load("s");
    ASSERT_TRUE(t && p && s);
    model_CreateVBs();
    // Fills the pass tables, which the last check of this test reads.
    model_LoadAllTextures();
    int32_t vbs = model_VertexBufferCount();
    uint32_t skinVertices = model_SkinVB()->capacity(), skinIndices = model_SkinIB()->capacity();
    uint32_t live = device->liveDefaultPoolObjects();
    ASSERT_GT(live, 0u);
    ghw_SetDeviceCallbacks(model_PreResetCB, model_PostResetCB);
    device->SimulateLoss();
    // While the device is lost, recovery has to fail and be tried again later. Only the call after
    // the regain does the reset.
    EXPECT_NE(Ghw.RecoverDevice(), 0); // still lost
    device->SimulateRegain();
    Ghw.RecoverDevice();
    EXPECT_EQ(device->TestCooperativeLevel(), GPU_OK);
    EXPECT_EQ(model_VertexBufferCount(), vbs);
    EXPECT_EQ(model_SkinVB()->capacity(), skinVertices);
    EXPECT_EQ(model_SkinIB()->capacity(), skinIndices);
    EXPECT_NE(model_SkinVB()->buffer(), nullptr);
    EXPECT_NE(model_SkinIB()->buffer(), nullptr);
    for (ModelRecord* r : {t, p, s}) {
        EXPECT_EQ(r->buffersMade, 1u);
        EXPECT_NE(r->slots.primary.vb, nullptr);
    }
    EXPECT_EQ(t->slots.vertexFormat, VS_DeclTangent);
    EXPECT_NE(VS_BumpSun, 0u);
    EXPECT_NE(PS_BumpSpecGloss, 0u);
    // The same number as before the loss means that nothing leaked and nothing was left out.
    EXPECT_EQ(device->liveDefaultPoolObjects(), live);
    // The pass tables name the shaders made again.
    ASSERT_NE(t->header.parts[0]->sections[0].passTable, nullptr);
    EXPECT_EQ(t->header.parts[0]->sections[0].passTable->entries[0].vertexShader[0], VS_BumpSun);
    // The callbacks are registered outside the fixture, so they are taken out again before the
    // test ends.
    ghw_SetDeviceCallbacks(nullptr, nullptr);
}

// The count is taken before any model is loaded, so coming back to it proves that model_Init
// releases the buffers and does not just reset its lists.
TEST_F(Models, init_releases_the_buffers_it_forgets)
{
    uint32_t before = device->liveDefaultPoolObjects();
    writeModel("p.3di", plainModel(30));
    ASSERT_NE(load("p"), nullptr);
    model_CreateVBs();
    EXPECT_GT(device->liveDefaultPoolObjects(), before);
    model_Init(0);
    EXPECT_EQ(model_Count(), 0);
    EXPECT_EQ(model_VertexBufferCount(), 0);
    EXPECT_EQ(device->liveDefaultPoolObjects(), before);
}

// Release also clears each record's slots and its buffersMade mark. model_CreateVBs takes only
// records without that mark, so a mark left at 1 would leave the model without buffers for good.
TEST_F(Models, released_buffers_are_made_again_by_the_next_create)
{
    writeModel("p.3di", plainModel(30));
    ModelRecord* r = load("p");
    ASSERT_NE(r, nullptr);
    model_CreateVBs();
    model_ReleaseVBs();
    EXPECT_EQ(model_VertexBufferCount(), 0);
    EXPECT_EQ(r->slots.primary.vb, nullptr);
    EXPECT_EQ(r->buffersMade, 0u);
    model_CreateVBs();
    EXPECT_EQ(model_VertexBufferCount(), 1);
    EXPECT_EQ(r->slots.primary.vb, model_VertexBuffer(0));
}

// model_Free takes the record out of the list and frees its parts but leaves the record's own
// memory. The checks on it must therefore come before mem_FreeMem, and the record must not be used
// after that.
TEST_F(Models, free_unlinks_and_shutdown_empties_the_list)
{
    writeModel("a.3di", plainModel(4));
    writeModel("b.3di", plainModel(4));
    ModelRecord* a = load("a");
    ModelRecord* b = load("b");
    ASSERT_TRUE(a && b);
    model_Free(a);
    EXPECT_EQ(model_Count(), 1);
    EXPECT_EQ(model_First(), b);
    EXPECT_EQ(a->header.parts[0], nullptr);
    mem_FreeMem(a); // the record itself is the caller's
    model_Shutdown();
    EXPECT_EQ(model_Count(), 0);
    EXPECT_EQ(device->liveShaderCount(), 0u);
}

class ManyModels : public Models {
protected:
    void SetUp() override
    {
        // The size has to be set before the base class starts up. One model has 16384 vertices of
        // 44 bytes, about 720 KB, so 65 of them need some 47 MB.
        sys_Block.mainHeapSize = 64u << 20; // 65 models of 700 KB
        Models::SetUp();
    }
    void TearDown() override
    {
        // The base class finishes first, while the large heap is still in place. Then the size is
        // put back and memory is set up again, so that later tests do not inherit the 64 MB
        // setting.
        Models::TearDown();
        sys_Block.mainHeapSize = 0;
        mem_Init();
    }
};

// Two such models would need 32768 vertices, two more than a buffer may hold, so each model takes
// a buffer of its own and the 65th goes past the limit of 64.
TEST_F(ManyModels, the_65th_buffer_is_refused)
{
    // 16384 vertices: no two fit one buffer.
    writeModel("m0.3di", plainModel(16384));
    // The models are cached by name, so 65 names for one file give 65 separate records while the
    // data is on disk only once.
    for (int i = 1; i < 65; i++)
        std::filesystem::create_hard_link("m0.3di", "m" + std::to_string(i) + ".3di");
    std::vector<ModelRecord*> models;
    for (int i = 0; i < 65; i++) {
        models.push_back(load("m" + std::to_string(i)));
        ASSERT_NE(models.back(), nullptr) << i;
    }
    model_CreateVBs();
    EXPECT_EQ(model_VertexBufferCount(), 64);
    EXPECT_EQ(model_IndexBufferCount(), 64);
    // The vector is in load order, so the model left without a buffer is the one loaded last.
    for (int i = 0; i < 64; i++)
        EXPECT_NE(models[size_t(i)]->slots.primary.vb, nullptr) << i;
    // Taken for the batch that could not be made: counted as done, without buffers.
    EXPECT_EQ(models[64]->buffersMade, 1u);
    EXPECT_EQ(models[64]->slots.primary.vb, nullptr);
}

} // namespace
