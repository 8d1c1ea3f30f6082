// Rigid model drawing: node matrices, the material of a section for a pass,
// the per-node loop, translucent batches, mirrors and projected lights.
#include "render/world/gsys_draw.h"

#include "foundation/math/fmath.h"
#include "glib2/resources/material.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model_channel.h"
#include "render/models/tests/model_fixture.h"
#include "render/world/gsys_translucent.h"
#include "testsupport/case_name.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using modeltest::writeModel;

D3DMATRIX identity()
{
    D3DMATRIX m;
    math_MatrixIdentityF(&m);
    return m;
}

// Direct3D matrices here act on row vectors, so the offset goes into row 3. Element [3][3] keeps
// the identity's 1, which matters because a node matrix with 0 there counts as hidden.
D3DMATRIX translation(float x, float y, float z)
{
    D3DMATRIX m = identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Multiplies the row vector (x, y, z, 1) by the matrix, without a divide by w. With
// translation(10, 0, 0) the point (3, 0, 0) comes out as (13, 0, 0).
void point(const D3DMATRIX& m, float x, float y, float z, float out[3])
{
    for (int j = 0; j < 3; j++)
        out[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
}

// A model of `groups` nodes, each with one opaque triangle batch of section
// `firstSection + node` and, when asked, one translucent batch of the last section.
Dk3diModel nodesModel(int groups, int sections, bool translucent = false)
{
    Dk3diModel m;
    // Three vertices for each node, none shared, so each triangle has its own range of the buffer.
    m.vertices.resize(size_t(3 * groups));
    for (size_t i = 0; i < m.vertices.size(); i++)
        m.vertices[i].pos[0] = float(i);
    Dk3diPart p;
    p.groups.resize(size_t(groups));
    for (int g = 0; g < groups; g++) {
        p.groups[size_t(g)].lists.resize(1);
        Dk3diBatch b;
        // Sections are handed out in turn: three nodes over two sections get 0, 1, 0. The section
        // count must be at least 1, or the remainder divides by zero.
        b.section = g % sections;
        // The indices count from this base, so 0, 1, 2 of node 1 mean vertices 3 to 5.
        b.base = 3 * g;
        b.indices = {0, 1, 2};
        p.groups[size_t(g)].lists[0].first.push_back(b);
        if (translucent) {
            // Same triangle as the opaque batch. Only the section and the list it is put in
            // differ, and the second list holds the translucent batches.
            Dk3diBatch t = b;
            t.section = sections - 1;
            p.groups[size_t(g)].lists[0].second.push_back(t);
        }
    }
    p.sections.resize(size_t(sections));
    m.parts = {p};
    return m;
}

// Shared fixture: sets up gsys with a known viewport, camera and clock, and offers helpers that
// load a model and read back the device calls a draw makes.
class Drawing : public modeltest::Models {
protected:
    void SetUp() override
    {
        Models::SetUp();
        gsys_DisableCaps(0);
        gsys_Init(1000);
        gsys_CreateGlobalTextures();
        gsys_SetViewport(0, 0, kW, kH);
        // Moves the world 10 units along +z in view space, so a node at the origin lies in front
        // of the camera at depth 10.
        D3DMATRIX v = translation(0, 0, 10);
        gsys_SetViewMatrix(&v, 90.0f);
        // The translucent list, frame counters, channel values and clock are global and outlive a
        // test. Resetting them here keeps a test from depending on the ones run before it.
        gsys_ClearTranslucent();
        gsys_ClearAnimFrames();
        std::memset(model_ChannelValues, 0, sizeof model_ChannelValues);
        gsys_ModelClock = 0;
    }
    void TearDown() override
    {
        gsys_ClearTranslucent();
        // The callback is a bare function pointer that draws g_mirrorPart, so it must be gone
        // before the base fixture is torn down and another test draws a mirror.
        gsys_SetMirrorCallback(nullptr, 0, 0);
        Models::TearDown();
    }
    // Writes, loads and readies a model: buffers, textures and pass tables.
    const RenderPart* ready(const Dk3diModel& m, const char* name = "test.3di")
    {
        writeModel(name, m);
        ModelRecord* r = load(name);
        // An ASSERT needs a function returning void, so a failed load is reported here and handed
        // on as null for the caller to check.
        EXPECT_NE(r, nullptr);
        if (!r)
            return nullptr;
        model_CreateVBs();
        model_LoadAllTextures();
        return r->header.parts[0];
    }
    // The start indices of the indexed draws recorded while f runs.
    template <class F> std::vector<uint32_t> drawsOf(F f)
    {
        // Clearing the record once recording has started leaves only the calls made by f. The
        // starts come back in draw order, so tests can check both how often and when a batch was
        // drawn.
        device->StartRecording();
        device->record().clear();
        f();
        device->StopRecording();
        std::vector<uint32_t> starts;
        for (const std::string& line : device->record()) {
            // The fourth number is the start index: "DrawIndexedPrimitive 4 0 3 3 1" adds 3. Lines
            // of other calls do not yield five numbers and are passed over.
            unsigned type, minIndex, count, start, prims;
            if (std::sscanf(line.c_str(), "DrawIndexedPrimitive %u %u %u %u %u", &type, &minIndex, &count, &start,
                            &prims) == 5)
                starts.push_back(start);
        }
        return starts;
    }
    // Works after StopRecording, since the record is kept until it is cleared. Callers end a
    // prefix with a space so that, for example, stage 1 does not also match stage 10.
    int recorded(const char* prefix) { return device->CountRecorded(prefix); }
    // The draw calls take a bare pointer without a count, so the array must hold one matrix for
    // each node of the part.
    std::vector<D3DMATRIX> nodes(const RenderPart* p, const D3DMATRIX& m = identity())
    {
        return std::vector<D3DMATRIX>(size_t(p->groupCount), m);
    }
};

TEST_F(Drawing, a_hidden_node_draws_none_of_its_batches)
{
    const RenderPart* p = ready(nodesModel(2, 1));
    ASSERT_NE(p, nullptr);
    std::vector<D3DMATRIX> n = nodes(p);
    // Draws both nodes first, so the later single draw can be matched to node 0 by its start
    // index.
    std::vector<uint32_t> both = drawsOf([&] { gsys_DrawModel(p, n.data()); });
    ASSERT_EQ(both.size(), 2u);
    // A zero in [3][3] is the mark that hides a node. The rest of the matrix stays as it was.
    n[1].m[3][3] = 0.0f;
    std::vector<uint32_t> one = drawsOf([&] { gsys_DrawModel(p, n.data()); });
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], both[0]);
    // And it stays hidden with an object matrix applied after it.
    D3DMATRIX object = translation(1, 2, 3);
    const D3DMATRIX* m = gsys_ComputeNodeMatrices(p, n.data(), &object);
    EXPECT_EQ(m[1].m[3][3], 0.0f);
    EXPECT_FLOAT_EQ(m[0].m[3][1], 2.0f);
}

TEST_F(Drawing, default_passes_draw_once_and_count_their_statistics)
{
    const RenderPart* p = ready(nodesModel(1, 1));
    ASSERT_NE(p, nullptr);
    // Entry 1 of the default passes has no material and shader kind 0: not drawn.
    EXPECT_EQ(gsys_SelectPartMaterial(p, &p->sections[0], 1), -1);
    EXPECT_EQ(gsys_SelectPartMaterial(p, &p->sections[0], 2), -1);
    // Starts the counters from zero, so the figures below belong to the single draw: one list
    // call, one triangle, three vertices.
    gsys_FrameReset();
    std::vector<D3DMATRIX> n = nodes(p);
    EXPECT_EQ(drawsOf([&] { gsys_DrawModel(p, n.data()); }).size(), 1u);
    uint32_t t = 0, v = 0, c = 0;
    gsys_GetStats(&t, &v, &c);
    EXPECT_EQ(t, 1u);
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(gsys_CurrentStats()->listCalls, 1u);
}

TEST_F(Drawing, rigid_drawing_can_be_switched_off)
{
    const RenderPart* p = ready(nodesModel(1, 1));
    std::vector<D3DMATRIX> n = nodes(p);
    // The switch is global and flips on each call, so the second toggle also restores it for the
    // tests that follow.
    gsys_ToggleModels();
    EXPECT_EQ(gsys_ModelsOn(), 0);
    EXPECT_TRUE(drawsOf([&] { gsys_DrawModel(p, n.data()); }).empty());
    gsys_ToggleModels();
    EXPECT_EQ(drawsOf([&] { gsys_DrawModel(p, n.data()); }).size(), 1u);
}

TEST_F(Drawing, without_material_switches_the_current_material_stays)
{
    const RenderPart* p = ready(nodesModel(1, 1));
    // Changes go to a copy on top of the state stack. The matching gsys_PopState drops them, and
    // without it later draws would inherit these settings.
    GsysState* s = gsys_PushCopy();
    s->passMaterial = s->sectionMaterial = 0;
    s->forced = nullptr;
    std::vector<D3DMATRIX> n = nodes(p);
    device->StartRecording();
    device->record().clear();
    gsys_DrawParts(p, n.data(), nullptr, 0);
    device->StopRecording();
    // Selecting a material binds its textures; nothing was selected.
    EXPECT_EQ(recorded("SetTexture 0 "), 0);
    EXPECT_EQ(recorded("DrawIndexedPrimitive "), 1);
    gsys_PopState();
}

TEST_F(Drawing, a_forced_material_is_selected_for_every_section)
{
    // Two nodes over two sections give each node a section of its own, so the draw has to select a
    // material twice.
    const RenderPart* p = ready(nodesModel(2, 2));
    GMaterial* forced = gsys_ClipMaterial(1);
    ASSERT_NE(forced, nullptr);
    GsysState* s = gsys_PushCopy();
    s->passMaterial = s->sectionMaterial = 0;
    s->forced = forced;
    std::vector<D3DMATRIX> n = nodes(p);
    device->StartRecording();
    device->record().clear();
    gsys_DrawParts(p, n.data(), nullptr, 0);
    device->StopRecording();
    // The clip material's two layers are bound for each of the two sections.
    EXPECT_EQ(recorded("SetTexture 1 "), 2);
    gsys_PopState();
}

// One animated section: its frame count, the slot its counter is read from, the value put in that
// slot and the frame that should show.
struct FrameCase {
    const char* what;
    int8_t frames, slot;
    int32_t counter;
    int shown; // the section whose colour the material takes
};
class AnimatedFrames : public Drawing, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(AnimatedFrames, show_the_frame_of_their_slot)
{
    const FrameCase& c = GetParam();
    Dk3diModel m = nodesModel(1, 3);
    for (int i = 0; i < 3; i++) {
        Dk3diSection& s = m.parts[0].sections[size_t(i)];
        s.colourMode = 1;
        // Gives the sections red values of 10, 110 and 210, so the diffuse colour on the device
        // tells which section's material was taken.
        s.rgb[0][0] = uint8_t(10 + 100 * i);
    }
    Dk3diSection& first = m.parts[0].sections[0];
    first.flags = 0x10;
    first.frames = c.frames;
    first.counter = c.slot;
    const RenderPart* p = ready(m);
    ASSERT_NE(p, nullptr);
    // The cases with slots 16 and -1 write no counter, because only 0 to 15 are used as indices
    // here. They expect the first frame.
    if (c.slot >= 0 && c.slot < 16)
        gsys_AnimFrames[c.slot] = c.counter;
    ASSERT_EQ(gsys_SelectPartMaterial(p, &p->sections[0], 0), 0);
    GpuMaterial mat{};
    device->GetMaterial(&mat);
    EXPECT_FLOAT_EQ(mat.diffuse.r, float(10 + 100 * c.shown) / 255.0f);
}
// The counter is reduced to the range of the frame count: 4 with three frames gives 1, and -1
// gives 2 rather than a negative frame. With five frames, counter 4 stays 4, but the model has
// only sections 0 to 2, so the first one shows.
const FrameCase kFrames[] = {
    {"frame 2 of 3", 3, 4, 2, 2},
    {"counter past the count wraps", 3, 4, 4, 1},
    {"negative counter wraps up", 3, 4, -1, 2},
    {"slot 16 shows the first frame", 3, 16, 2, 0},
    {"negative slot shows the first frame", 3, -1, 2, 0},
    {"no frames shows the first", 0, 4, 2, 0},
    {"a frame past the materials shows the first", 5, 4, 4, 0},
};
INSTANTIATE_TEST_SUITE_P(Sections, AnimatedFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

// Expected is 0 when the section's material is selected and -1 when the section is left out.
struct MaskCase {
    const char* what;
    uint32_t sectionFlags, skip, require;
    int32_t expected;
};
class SectionMasks : public Drawing, public ::testing::WithParamInterface<MaskCase> {};
TEST_P(SectionMasks, decide_whether_a_section_draws)
{
    const MaskCase& c = GetParam();
    Dk3diModel m = nodesModel(1, 1);
    m.parts[0].sections[0].flags = c.sectionFlags;
    const RenderPart* p = ready(m);
    GsysState* s = gsys_PushCopy();
    s->skipMask = c.skip;
    s->requireMask = c.require;
    EXPECT_EQ(gsys_SelectPartMaterial(p, &p->sections[0], 0), c.expected);
    gsys_PopState();
}
// A section draws when it has none of the skip bits and all of the require bits. In the last case
// 0x20000 & 0x60000 gives 0x20000, which is not the whole mask, so one matching bit is not enough.
const MaskCase kMasks[] = {
    {"plain", 0, 0x10000, 0, 0},
    {"required sections skipped by default", 0x10000, 0x10000, 0, -1},
    {"require present", 0x30000, 0, 0x20000, 0},
    {"require missing", 0x10000, 0, 0x20000, -1},
    {"require both", 0x20000, 0, 0x60000, -1},
};
INSTANTIATE_TEST_SUITE_P(Masks, SectionMasks, ::testing::ValuesIn(kMasks),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST_F(Drawing, alpha_test_texture_animation_and_fog_of_a_section)
{
    Dk3diModel m = nodesModel(1, 2);
    // The two sections differ in flags, reference value and texture animation, so that selecting
    // one after the other shows each state being replaced.
    Dk3diSection& a = m.parts[0].sections[0];
    a.flags = 0x2 | 0x100000;
    a.alphaRef = 0x40;
    a.u = Dk3diAnim{0x10, 0, 256, 0, 0};
    Dk3diSection& b = m.parts[0].sections[1];
    b.flags = 0x4;
    b.alphaRef = 0x30;
    const RenderPart* p = ready(m);
    ASSERT_EQ(gsys_SelectPartMaterial(p, &p->sections[0], 0), 0);
    uint32_t ref = 0, func = 0, flags = 0;
    device->GetRenderState(GPU_RS_ALPHAREF, &ref);
    device->GetRenderState(GPU_RS_ALPHAFUNC, &func);
    device->GetTextureStageState(0, GPU_TSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ(ref, 0x40u);
    EXPECT_EQ(func, uint32_t(GPU_CMP_GREATER));
    EXPECT_EQ(flags, uint32_t(GPU_TTFF_COUNT2)); // coordinate mode 8
    EXPECT_EQ(gsys_CurrentFogPreset(), 2);
    // Device states persist between selections. The second section has no texture animation, so
    // selecting it must switch off the transform the first one turned on, as well as change the
    // alpha test and fog preset.
    ASSERT_EQ(gsys_SelectPartMaterial(p, &p->sections[1], 0), 0);
    device->GetRenderState(GPU_RS_ALPHAREF, &ref);
    device->GetRenderState(GPU_RS_ALPHAFUNC, &func);
    device->GetTextureStageState(0, GPU_TSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ(ref, 0x30u);
    EXPECT_EQ(func, uint32_t(GPU_CMP_LESSEQUAL));
    EXPECT_EQ(flags, uint32_t(GPU_TTFF_DISABLE));
    EXPECT_EQ(gsys_CurrentFogPreset(), 1);
}

TEST_F(Drawing, projected_stage_takes_a_clip_material_by_blend_mode)
{
    Dk3diModel m = nodesModel(1, 3);
    // Blend modes 1 and 2 are accepted under the projected stage. Mode 0 gives -1, so that section
    // is not drawn.
    m.parts[0].sections[0].blend = 1;
    m.parts[0].sections[1].blend = 2;
    m.parts[0].sections[2].blend = 0;
    const RenderPart* p = ready(m);
    float matrix[16] = {};
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
    gsys_PushStateProjected(matrix);
    EXPECT_EQ(gsys_SelectPartMaterial(p, &p->sections[0], 0), 0);
    uint32_t ref = 0, index = 0;
    device->GetRenderState(GPU_RS_ALPHAREF, &ref);
    device->GetTextureStageState(1, GPU_TSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(ref, 0x80u);
    // Stage 1 takes its coordinates from the view-space position instead of the mesh, as a
    // projected texture needs.
    EXPECT_EQ(index, uint32_t(GPU_TCI_CAMERASPACEPOSITION));
    EXPECT_EQ(gsys_SelectPartMaterial(p, &p->sections[1], 0), 0);
    EXPECT_EQ(gsys_SelectPartMaterial(p, &p->sections[2], 0), -1);
    // Preset to 1 so that the check also fails if the call leaves the variable untouched.
    int32_t active = 1;
    ghw_GetMaterialOverrideTexture(2, &active);
    EXPECT_EQ(active, 0);
    gsys_PopStateProjected();
}

TEST_F(Drawing, translucent_batches_are_queued_by_depth_and_drawn_at_the_flush)
{
    const RenderPart* p = ready(nodesModel(2, 2, true));
    std::vector<D3DMATRIX> n = nodes(p);
    // With the view offset of 10, node 0 lies at depth 10 and node 1 at depth 13, so the queued
    // batches have different depths.
    n[1] = translation(0, 0, 3);
    std::vector<uint32_t> opaque = drawsOf([&] { gsys_DrawModel(p, n.data()); });
    EXPECT_EQ(opaque.size(), 2u);
    EXPECT_EQ(gsys_TranslucentCount(), 2);
    EXPECT_EQ(drawsOf([] { gsys_FlushTranslucent(); }).size(), 2u);
    EXPECT_EQ(gsys_TranslucentCount(), 0);
    // Immediate: drawn with the opaque ones, nothing queued.
    EXPECT_EQ(drawsOf([&] { gsys_DrawParts(p, n.data(), nullptr, GSYS_DRAW_IMMEDIATE); }).size(), 4u);
    EXPECT_EQ(gsys_TranslucentCount(), 0);
    // The immediate field of the state has the same effect as the flag, but reaches
    // gsys_DrawModel, which takes no flags here: two opaque and two translucent draws make four.
    gsys_PushCopy()->immediate = 1;
    EXPECT_EQ(drawsOf([&] { gsys_DrawModel(p, n.data()); }).size(), 4u);
    gsys_PopState();
    // The frame reset empties the list.
    gsys_DrawModel(p, n.data());
    gsys_FrameReset();
    EXPECT_EQ(gsys_TranslucentCount(), 0);
}

// ---- node matrices ----

Dk3diModel animatedModel(uint32_t flags, float pivotX)
{
    Dk3diModel m = nodesModel(2, 1);
    Dk3diPart& p = m.parts[0];
    p.groups[1].pivot[0] = pivotX;
    p.nodeAnims.resize(2);
    // Node 0 is the root and names itself as parent; node 1 hangs from it and is the one that
    // moves.
    p.nodeAnims[0].parent = 0;
    p.nodeAnims[0].source = 0;
    p.nodeAnims[1].parent = 0;
    p.nodeAnims[1].source = 1;
    // The tests below join 0x1 with one more bit: 0x2 for a spin by the clock, 0x4 for a turn by a
    // channel, 0x10 for scaling and 0x100 for a billboard.
    p.nodeAnims[1].flags = flags;
    return m;
}

TEST_F(Drawing, a_spinning_node_turns_about_its_pivot_with_the_clock)
{
    Dk3diModel m = animatedModel(0x1 | 0x2, 2.0f);
    m.parts[0].nodeAnims[1].spinRates = true;
    m.parts[0].nodeAnims[1].spin[0] = 0.25f; // about y: a quarter turn a second
    const RenderPart* p = ready(m);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->nodeAnims, nullptr);
    std::vector<D3DMATRIX> n = nodes(p, translation(10, 0, 0));
    // The clock runs in milliseconds: 0.25 turns a second over 1000 ms is a quarter turn.
    gsys_ModelClock = 1000;
    const D3DMATRIX* r = gsys_ComputeNodeMatrices(p, n.data(), nullptr);
    float q[3];
    // The pivot itself stays where the object puts it.
    point(r[1], 2, 0, 0, q);
    EXPECT_NEAR(q[0], 12.0f, 1e-4);
    EXPECT_NEAR(q[2], 0.0f, 1e-4);
    // One unit beyond it along x turns onto -z (a Direct3D turn about y).
    point(r[1], 3, 0, 0, q);
    EXPECT_NEAR(q[0], 12.0f, 1e-4);
    EXPECT_NEAR(q[2], -1.0f, 1e-4);
    // The node that follows its parent is the object's matrix.
    point(r[0], 3, 0, 0, q);
    EXPECT_NEAR(q[0], 13.0f, 1e-4);
    EXPECT_NEAR(q[2], 0.0f, 1e-4);
}

TEST_F(Drawing, a_driven_node_turns_by_its_channel)
{
    Dk3diModel m = animatedModel(0x1 | 0x4, 0.0f);
    m.ctrlRegs = {"DOOR_03"};
    Dk3diAnim& y = m.parts[0].nodeAnims[1].rotation[0];
    y.op = 0x71;
    y.arg = 0;
    y.high = 16384; // a full turn at channel 1.0
    const RenderPart* p = ready(m);
    ASSERT_NE(p, nullptr);
    // Channel values are fixed point with 0x10000 as 1.0, so 0x4000 is 0.25, and 0.25 of the full
    // turn of 16384 is 4096. The register name in the model is what ties the node to channel 17.
    model_ChannelValues[17] = 0x4000; // a quarter turn
    std::vector<D3DMATRIX> n = nodes(p);
    const D3DMATRIX* r = gsys_ComputeNodeMatrices(p, n.data(), nullptr);
    float q[3];
    point(r[1], 1, 0, 0, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-4);
    EXPECT_NEAR(q[2], -1.0f, 1e-4);
    model_ChannelValues[17] = 0;
}

TEST_F(Drawing, a_uniformly_scaled_node_scales_about_its_pivot)
{
    Dk3diModel m = animatedModel(0x1 | 0x10, 1.0f);
    // 256 stands for 1.0 here. Only the first scale entry is set, yet y must double too, because
    // this kind of node scales all axes alike.
    m.parts[0].nodeAnims[1].scale[0] = Dk3diAnim{0x18, 0, 0, 512, 0}; // 2.0
    const RenderPart* p = ready(m);
    std::vector<D3DMATRIX> n = nodes(p);
    const D3DMATRIX* r = gsys_ComputeNodeMatrices(p, n.data(), nullptr);
    float q[3];
    point(r[1], 2, 1, 0, q);
    // The distance from the pivot doubles, not the coordinate: x becomes 1 + (2 - 1) * 2 = 3,
    // while y, with its pivot at 0, goes from 1 to 2.
    EXPECT_NEAR(q[0], 3.0f, 1e-4);
    EXPECT_NEAR(q[1], 2.0f, 1e-4);
}

TEST_F(Drawing, a_billboard_faces_the_camera)
{
    Dk3diModel m = animatedModel(0x1 | 0x100, 0.0f);
    const RenderPart* p = ready(m);
    D3DMATRIX view;
    // A turned camera is needed: with an unrotated view the inverse would have identity axes, and
    // a node that ignored the camera would pass as well.
    math_MatrixRotationYF(&view, 0.7f);
    gsys_SetViewMatrix(&view, 90.0f);
    std::vector<D3DMATRIX> n = nodes(p, translation(4, 5, 6));
    const D3DMATRIX* r = gsys_ComputeNodeMatrices(p, n.data(), nullptr);
    const D3DMATRIX& iv = gsys_InverseViewMatrix();
    // The node takes its axes from the inverse view matrix, that is, the camera's axes in world
    // space, while its position stays where the object puts it.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(r[1].m[i][j], iv.m[i][j], 1e-5);
    EXPECT_NEAR(r[1].m[3][0], 4.0f, 1e-5);
    EXPECT_NEAR(r[1].m[3][2], 6.0f, 1e-5);
}

TEST_F(Drawing, shared_shader_constants_load_once_per_draw)
{
    Dk3diModel m = nodesModel(2, 1);
    m.tangents = true;
    m.textures.push_back(Dk3diTexture{"", "", 1, 0, 8, 8});
    m.parts[0].sections[0].flags = 0x200; // a normal map: the shader path
    m.parts[0].sections[0].tex[0] = 1;
    m.parts[0].sections[0].colourMode = 2;
    const RenderPart* p = ready(m);
    // Both nodes must take the shader path, or the constant counts below would not show that the
    // second node reuses what the first one loaded.
    ASSERT_TRUE(p->groups[0].shaderPath && p->groups[1].shaderPath);
    std::vector<D3DMATRIX> n = nodes(p);
    device->StartRecording();
    device->record().clear();
    gsys_DrawModel(p, n.data());
    device->StopRecording();
    EXPECT_EQ(recorded("SetVertexShaderConstant 10 "), 1);
    EXPECT_EQ(recorded("SetVertexShaderConstant 20 "), 1);
    // The per-node matrices: twice, one for each node.
    EXPECT_EQ(recorded("SetVertexShaderConstant 0 4"), 2);
    // Only a lower bound: the point here is how often constants load, not how many passes a node
    // takes.
    EXPECT_GE(recorded("DrawIndexedPrimitive "), 2);
}

// ---- mirrors and projectors ----

Dk3diModel mirrorModel()
{
    Dk3diModel m = nodesModel(1, 2);
    Dk3diMirror mirror;
    // The mirror has its own section and index range but reuses the model's three vertices. Its
    // indices start at 3 and the model's at 0, which tells their draws apart in the record.
    mirror.batch.section = 1;
    mirror.batch.indices = {0, 1, 2};
    m.parts[0].mirrors.push_back(mirror);
    return m;
}

// Globals, because the callback is a plain function that gets only two integers. The test resets
// the counters before it draws.
int g_mirrorCalls = 0, g_innerReflections = 0;
const RenderPart* g_mirrorPart = nullptr;
void mirrorScene(intptr_t a, intptr_t)
{
    g_mirrorCalls++;
    // Adds up the calls that run while gsys reports a reflection. If the inner draw opened the
    // mirror again, g_mirrorCalls would pass 1.
    g_innerReflections += gsys_InMirror();
    std::vector<D3DMATRIX> n(size_t(g_mirrorPart->groupCount), identity());
    (void)a;
    gsys_DrawModel(g_mirrorPart, n.data()); // inside: reflected, and no mirrors of its own
}

TEST_F(Drawing, a_mirror_draws_the_reflection_and_the_world_behind_it_once)
{
    const RenderPart* p = ready(mirrorModel());
    ASSERT_EQ(p->mirrorCount, 1);
    // Must be set before the draw, since the callback dereferences it.
    g_mirrorPart = p;
    g_mirrorCalls = g_innerReflections = 0;
    gsys_SetMirrorCallback(mirrorScene, 7, 8);
    std::vector<D3DMATRIX> n = nodes(p);
    std::vector<uint32_t> draws = drawsOf([&] { gsys_DrawModel(p, n.data()); });
    EXPECT_EQ(g_mirrorCalls, 1);
    EXPECT_EQ(g_innerReflections, 1);
    EXPECT_EQ(gsys_InMirror(), 0);
    // The mirror steps push states of their own, and a depth of 0 shows that each push was popped.
    EXPECT_EQ(gsys_StackDepth(), 0);
    // The stencil polygon, the reflection and its near fade (the far fade
    // finds no section marked for it), the reflection in the callback, the
    // mirror surface, and the model itself.
    EXPECT_EQ(draws.size(), 6u);
    // The two draws starting at 3 are the stencil polygon and the mirror surface. The other four
    // start at 0.
    EXPECT_EQ(std::count(draws.begin(), draws.end(), 3u), 2); // the mirror batch follows the model's
    int32_t active = 1;
    ghw_GetMaterialOverride(1, &active);
    EXPECT_EQ(active, 0);
    // A reflection flips the winding of triangles. A cull reversal left on would make later draws
    // show their back faces.
    EXPECT_EQ(ghw_GetCullReverse(), 0);
}

TEST_F(Drawing, a_projector_model_draws_its_plain_sections_once_in_the_last_step)
{
    Dk3diModel m = nodesModel(2, 2);
    // Node 0 keeps section 0, which the projector lights, and node 1 gets this one, so the start
    // index separates lit from plain draws.
    m.parts[0].sections[1].flags = 0x20000;
    Dk3diProjector pr;
    pr.section = 0;
    m.parts[0].projectors.push_back(pr);
    const RenderPart* p = ready(m);
    ASSERT_EQ(p->projectorCount, 1);
    std::vector<D3DMATRIX> n = nodes(p);
    // Node 1's batch is the 0x20000 section; its indices start at 3.
    std::vector<uint32_t> draws = drawsOf([&] { gsys_DrawModel(p, n.data()); });
    EXPECT_EQ(std::count(draws.begin(), draws.end(), 3u), 1);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was drawn.
    ASSERT_FALSE(draws.empty());
    // Being last matters as well as being drawn once: the plain section waits until all three
    // draws of section 0 are done.
    EXPECT_EQ(draws.back(), 3u);
    // Section 0: the lit base, the projector (its second draw wants sections
    // marked 0x10000) and the dark pass.
    EXPECT_EQ(std::count(draws.begin(), draws.end(), 0u), 3);
    EXPECT_EQ(gsys_StackDepth(), 0);
}

} // namespace
