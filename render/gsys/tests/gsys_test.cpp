// The drawing layer's state: start, capabilities, planes, the render-state
// stack, the global textures, statistics, fog presets and the sun.
#include "render/gsys/gsys.h"

#include "foundation/math/fixmath.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "render/gsys/gsys_camera.h"
#include "testsupport/case_name.h"

#include <cmath>
#include <vector>

namespace {

// Each test begins from a fresh gsys_Init with no capability masked: the state stack at its base,
// a near plane of 0.2 and a far plane of 1024. The tests then change one part of that global state
// and check what the getters, the device or the log show.
class Gsys : public ghwtest::Library {
protected:
    void SetUp() override
    {
        start(GPU_BACKEND_GL);
        gsys_DisableCaps(0);
        gsys_Init(1024);
    }
    GhwCaps deviceCaps()
    {
        // Asks the device directly, past the gsys mask, which gives the mask tests their unmasked
        // values to compare with.
        GhwCaps c{};
        Ghw.GetCaps(&c);
        return c;
    }
};

struct FarCase {
    float given, expected;
};
class GsysFar : public Gsys, public ::testing::WithParamInterface<FarCase> {};

TEST_P(GsysFar, init_keeps_the_far_plane_at_least_one)
{
    // A far plane below 1 is raised and not treated as an error: the start still returns 0 and the
    // near plane keeps its default.
    EXPECT_EQ(gsys_Init(GetParam().given), 0);
    EXPECT_FLOAT_EQ(gsys_FarPlane(), GetParam().expected);
    EXPECT_FLOAT_EQ(gsys_NearPlane(), 0.2f);
}
INSTANTIATE_TEST_SUITE_P(Planes, GsysFar, ::testing::Values(FarCase{0, 1}, FarCase{-5, 1}, FarCase{1024, 1024}));

TEST_F(Gsys, near_plane_setter_returns_the_previous_value)
{
    // The returned value lets a caller change the plane for one pass and put the old one back, as
    // the second call does.
    EXPECT_FLOAT_EQ(gsys_SetNearPlane(0.05f), 0.2f);
    EXPECT_FLOAT_EQ(gsys_SetNearPlane(0.2f), 0.05f);
    EXPECT_FLOAT_EQ(gsys_SetFarPlane(300), 1024);
}

// Bit 1 masks hardware transform and lighting, bits 2 and 4 together both shader kinds, and bit 8
// palette skinning; tl, vs, ps and skin say which of them survive. The bits in 0xF0 change none of
// the capabilities checked.
struct MaskCase {
    const char* what;
    uint32_t mask;
    bool tl, vs, ps, skin;
};
class GsysMask : public Gsys, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(GsysMask, clears_only_the_named_capabilities)
{
    const MaskCase& c = GetParam();
    GhwCaps dev = deviceCaps();
    gsys_DisableCaps(c.mask);
    gsys_Init(1024); // keeps the mask
    const GhwCaps& g = gsys_Caps();
    // A capability that is kept must equal the device's own value, not just be non-zero, and a
    // masked one reads 0.
    EXPECT_EQ(g.hwTransformLight, c.tl ? dev.hwTransformLight : 0u);
    EXPECT_EQ(g.hwVertexShaders, c.vs ? dev.hwVertexShaders : 0u);
    EXPECT_EQ(g.hwPixelShaders, c.ps ? dev.hwPixelShaders : 0u);
    EXPECT_EQ(g.paletteSkinning, c.skin ? dev.paletteSkinning : 0u);
    EXPECT_EQ(g.cubeTextures, dev.cubeTextures);
    // The mask outlives gsys_Init, so it is cleared by hand.
    gsys_DisableCaps(0);
}
const MaskCase kMasks[] = {
    {"none", 0, true, true, true, true},          {"shaders", 6, true, false, false, true},
    {"tl", 1, false, true, true, true},           {"skinning", 8, true, true, true, false},
    {"other bits", 0xF0, true, true, true, true},
};
INSTANTIATE_TEST_SUITE_P(Masks, GsysMask, ::testing::ValuesIn(kMasks),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST_F(Gsys, the_device_reports_what_the_drawing_paths_need)
{
    // Without these the shader and environment paths would not be exercised.
    GhwCaps c = deviceCaps();
    EXPECT_TRUE(c.hwTransformLight && c.hwVertexShaders && c.hwPixelShaders && c.cubeTextures && c.volumeTextures);
}

TEST_F(Gsys, init_puts_the_default_entry_at_the_base)
{
    const GsysState* s = gsys_Top();
    EXPECT_EQ(s, gsys_Base());
    EXPECT_EQ(s->animate, 1u);
    EXPECT_EQ(s->passMaterial, 1u);
    EXPECT_EQ(s->sectionMaterial, 0u);
    EXPECT_EQ(s->forced, nullptr);
    EXPECT_EQ(s->alphaTest, 1u);
    EXPECT_EQ(s->texAnim, 1u);
    EXPECT_EQ(s->colourRecord, 1u);
    EXPECT_EQ(s->skipMask, 0x10000u);
    EXPECT_EQ(s->requireMask, 0u);
    // Or-ing the three together is zero only if each is zero.
    EXPECT_EQ(s->common | s->immediate | s->projected, 0u);
}

TEST_F(Gsys, plain_push_turns_the_overrides_off_and_pop_restores)
{
    // A value of its own in requireMask shows that a plain push copies this field from the entry
    // below, while it switches the drawing options off and adds 0x20000 to the skip mask.
    gsys_Top()->requireMask = 0x44;
    GsysState before = *gsys_Top();
    gsys_PushState();
    const GsysState* s = gsys_Top();
    EXPECT_EQ(gsys_StackDepth(), 1);
    EXPECT_EQ(s->skipMask, 0x10000u | 0x20000u);
    EXPECT_EQ(s->requireMask, 0x44u);
    EXPECT_EQ(s->animate | s->passMaterial | s->sectionMaterial | s->alphaTest | s->texAnim | s->colourRecord, 0u);
    EXPECT_EQ(s->forced, nullptr);
    gsys_PopState();
    EXPECT_EQ(gsys_StackDepth(), 0);
    // The whole entry is compared, which also covers the fields this test does not name.
    EXPECT_EQ(std::memcmp(gsys_Top(), &before, sizeof before), 0);
}

TEST_F(Gsys, two_pops_after_one_push_leave_the_top_at_the_base)
{
    gsys_PushStateCommon();
    EXPECT_EQ(gsys_Top()->common, 1u);
    gsys_PopState();
    // The second pop has no push to match and must stop at the base; going below it would leave
    // gsys_Top() pointing outside the stack.
    gsys_PopState();
    EXPECT_EQ(gsys_Top(), gsys_Base());
}

TEST_F(Gsys, projected_push_and_pop_leave_stage_1_plain)
{
    float m[16];
    for (int i = 0; i < 16; i++)
        m[i] = float(i + 1);
    gsys_PushStateProjected(m);
    const GsysState* s = gsys_Top();
    EXPECT_EQ(s->common + s->immediate + s->projected, 3u);
    EXPECT_FLOAT_EQ(s->projection[5], 6.0f);
    // Gives stage 1 a generated coordinate first, so that the pop has something to undo.
    Ghw.SetTexCoordGen(1, 12, nullptr);
    gsys_PopStateProjected();
    EXPECT_EQ(gsys_StackDepth(), 0);
    // 99 is neither the index nor the flags expected, so a read that does not write its result
    // fails the checks.
    uint32_t index = 99, flags = 99;
    device->GetTextureStageState(1, GPU_TSS_TEXCOORDINDEX, &index);
    device->GetTextureStageState(1, GPU_TSS_TEXTURETRANSFORMFLAGS, &flags);
    // Index 1 is the stage's own coordinate set with no generation. With the transform off and the
    // matrix back to identity, later two-stage drawing is not projected by accident.
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(flags, uint32_t(GPU_TTFF_DISABLE));
    GpuMatrix t;
    device->GetTransform(GPU_TS_TEXTURE0 + 1, &t);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_FLOAT_EQ(t.m[i][j], i == j ? 1.0f : 0.0f);
}

TEST_F(Gsys, a_push_past_256_entries_is_refused_and_its_pop_absorbed)
{
    for (int i = 0; i < 255; i++)
        gsys_PushState();
    // The base is itself an entry, so 255 pushes fill all 256.
    EXPECT_EQ(gsys_StackDepth(), 255);
    GsysState* last = gsys_Top();
    uint32_t skip = last->skipMask;
    // A refused push still returns an entry that can be written to. It is separate from the real
    // top, so a caller that fills it in without a check does not spoil the last valid state.
    GsysState* refused = gsys_PushCopy();
    refused->skipMask = 0xDEAD;
    EXPECT_NE(refused, last);
    EXPECT_EQ(gsys_StackDepth(), 255);
    EXPECT_EQ(gsys_Top()->skipMask, skip);
    // The refused push is counted, so its pop takes nothing off. Without that, each refused push
    // would make the pops of the outer levels restore one entry too early.
    gsys_PopState(); // the refused one's
    EXPECT_EQ(gsys_StackDepth(), 255);
    // More pops than there are entries, to end at the base whatever the depth was.
    for (int i = 0; i < 300; i++)
        gsys_PopState();
    EXPECT_EQ(gsys_Top(), gsys_Base());
    EXPECT_NE(ghwtest::readLog().find("gsys_PushState()"), std::string::npos);
}

// pixel is one of the generator functions that give a texture's colour, alpha in the top byte, for
// a column x and a row y.
struct PixelCase {
    const char* what;
    uint32_t (*pixel)(int32_t, int32_t);
    int32_t x, y;
    uint32_t expected;
};
class GlobalPixels : public ::testing::TestWithParam<PixelCase> {};
TEST_P(GlobalPixels, follow_their_formulas)
{
    const PixelCase& c = GetParam();
    EXPECT_EQ(c.pixel(c.x, c.y), c.expected);
}
// The phong alpha follows the column: 128 gives 0x80, 0 gives 0 and 255 gives 0xFF. The ramp is
// opaque grey at four times the column, so it ends at 63 x 4 = 0xFC. The clip texture is white
// throughout these rows, and its alpha steps from 0 in column 1 to full in column 2.
const PixelCase kPixels[] = {
    {"phong top middle", gsys_PhongPixel, 128, 255, 0x80FFFFFFu},
    {"phong half way", gsys_PhongPixel, 0, 128, 0x00100000u},
    {"phong bottom", gsys_PhongPixel, 255, 0, 0xFF000000u},
    {"ramp start", gsys_ReflectRampPixel, 0, 3, 0xFF000000u},
    {"ramp end", gsys_ReflectRampPixel, 63, 7, 0xFFFCFCFCu},
    {"clip column 1", gsys_ClipPixel, 1, 2, 0x00FFFFFFu},
    {"clip column 2", gsys_ClipPixel, 2, 0, 0xFFFFFFFFu},
    {"clip column 3", gsys_ClipPixel, 3, 3, 0xFFFFFFFFu},
};
INSTANTIATE_TEST_SUITE_P(Textures, GlobalPixels, ::testing::ValuesIn(kPixels),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST_F(Gsys, global_textures_are_registered_with_their_pixels)
{
    gsys_CreateGlobalTextures();
    for (const char* name : {"ReflectRamp", "GSysClip", "gsys_phong"})
        EXPECT_NE(ghw_FindTexture(name), nullptr) << name;
    GTexture* ramp = gsys_ReflectRampTexture();
    ASSERT_NE(ramp, nullptr);
    std::vector<uint32_t> px(64 * 8);
    ASSERT_EQ(ghw_ReadTexturePixels(ramp, px.data(), 0), 0);
    // Pixels are stored row by row, 64 to a row. Row 5, column 10 is the grey 10 x 4 = 0x28, the
    // same as in any other row.
    EXPECT_EQ(px[5 * 64 + 10], 0xFF000000u + 10 * 0x040404u);
    EXPECT_NE(gsys_ReflectRampMaterial(), nullptr);
    for (int i = 1; i <= 4; i++)
        EXPECT_NE(gsys_EnvMaterial(i), nullptr);
    for (int i = 1; i <= 3; i++)
        EXPECT_NE(gsys_ClipMaterial(i), nullptr);
    // There are three clip materials, numbered from 1; a number past the last gives null and not a
    // neighbour.
    EXPECT_EQ(gsys_ClipMaterial(4), nullptr);
    // A second mission finds the textures again.
    gsys_CreateGlobalTextures();
    EXPECT_EQ(gsys_ReflectRampTexture(), ramp);
}

TEST_F(Gsys, statistics_after_a_frame_reset)
{
    *gsys_CurrentStats() = GsysStats{100, 50, 7, 3};
    gsys_FrameReset();
    uint32_t t = 9, v = 9, c = 9;
    gsys_GetStats(&t, &v, &c);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(v, 0u);
    // The call figure joins two counts: the list calls kept from the frame just ended and the
    // strip calls of the current one. The 3 strip calls from before the reset are gone, so it
    // reads 7, and with 2 new ones 7 + 2 = 9.
    EXPECT_EQ(c, 7u); // last frame's list calls
    gsys_CurrentStats()->stripCalls = 2;
    gsys_GetStats(&t, &v, &c);
    EXPECT_EQ(c, 9u);
    // Whatever is counted between the save and the restore is dropped, so the 1000 triangles do
    // not show in the totals.
    gsys_SaveStats();
    gsys_CurrentStats()->triangles = 1000;
    gsys_RestoreStats();
    EXPECT_EQ(gsys_CurrentStats()->triangles, 0u);
}

TEST_F(Gsys, animation_frames_clear)
{
    gsys_AnimFrames[3] = 5;
    gsys_AnimFrames[15] = -2;
    gsys_ClearAnimFrames();
    for (int32_t f : gsys_AnimFrames)
        EXPECT_EQ(f, 0);
}

TEST_F(Gsys, sun_direction_is_ten_degrees_up_at_its_heading)
{
    // The fixture does not fill the sine table, and the sun's direction is looked up in it.
    math_InitSinTable();
    Fixed16 g[3];
    gsys_GetSunDir(g);
    // The heading 0x9FFFF600 is 225 degrees less a hair; cos 10 degrees = 64540 / 65536.
    double a = double(0x9FFFF600u) / 4294967296.0 * 2.0 * 3.141592653589793;
    EXPECT_NEAR(g[0], std::sin(a) * 64540.0, 40);
    // The height is the sine of 10 degrees in 16.16 fixed point: 0.17365 x 65536 = 11380.
    EXPECT_EQ(g[1], 11380);
    EXPECT_NEAR(g[2], -std::cos(a) * 64540.0, 40);
    float f[3];
    gsys_GetSunDirF(f);
    // The float version orders its axes differently: its x is the fixed height negated (-11380 /
    // 65536 = -0.173645), its y is the fixed z and its z the fixed x. The two vectors cannot be
    // mixed without this swap.
    EXPECT_FLOAT_EQ(f[0], -0.17364502f);
    EXPECT_FLOAT_EQ(f[1], float(g[2]) / 65536.0f);
    EXPECT_FLOAT_EQ(f[2], float(g[0]) / 65536.0f);
}

TEST_F(Gsys, mirror_callback_is_kept_with_its_arguments)
{
    auto proc = [](intptr_t, intptr_t) {};
    gsys_SetMirrorCallback(proc, 11, 22);
    GsysMirrorProc p = nullptr;
    intptr_t a = 0, b = 0;
    gsys_GetMirrorCallback(&p, &a, &b);
    EXPECT_EQ(p, static_cast<GsysMirrorProc>(proc));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    // The callback is global, so it is cleared to keep later tests from calling this one's
    // function.
    gsys_SetMirrorCallback(nullptr, 0, 0);
}

// Runs on the recording backend, which lists the device calls so that a test can count them.
class GsysRecorded : public ghwtest::Library {
protected:
    void SetUp() override { start(GPU_BACKEND_RECORD); }
};

TEST_F(GsysRecorded, fog_preset_reset_sends_the_preset_again)
{
    // Sent before recording starts, so the counts below cover only the repeated call and the
    // reset.
    gsys_SetFogPreset1();
    EXPECT_EQ(gsys_CurrentFogPreset(), 1);
    device->StartRecording();
    gsys_SetFogPreset1(); // cached: nothing sent
    EXPECT_EQ(device->CountRecorded("SetRenderState 140 "), 0);
    // The reset forgets the cached preset and sends it again, which is needed when the device no
    // longer holds the states. The count of 1 is the total since recording began, so the repeated
    // call above sent nothing.
    gsys_ResetFogPreset();
    EXPECT_EQ(device->CountRecorded("SetRenderState 140 "), 1);
    EXPECT_EQ(gsys_CurrentFogPreset(), 1);
    device->StopRecording();
}

} // namespace
