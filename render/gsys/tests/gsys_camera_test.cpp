// Viewports, cameras and projections, fog, and the animated values.
#include "render/gsys/gsys_camera.h"

#include "foundation/math/fmath.h"
#include "glib2/tests/ghw_fixture.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model_channel.h"
#include "testsupport/case_name.h"

#include <cmath>
#include <cstring>

namespace {

// Each test starts its own GL device through the library fixture, sets state with gsys calls and
// reads it back from the gsys getters or from the device. Expected numbers therefore lean on what
// SetUp leaves: a far plane of 1000 and a 1024 x 768 viewport, from which the field of view tests
// take their aspect.
class Camera : public ghwtest::Library {
protected:
    void SetUp() override
    {
        start(GPU_BACKEND_GL);
        // gsys_Init keeps the capability mask, so the mask is cleared first; otherwise one set
        // earlier in the process would still hold here.
        gsys_DisableCaps(0);
        gsys_Init(1000);
        gsys_SetViewport(0, 0, 1024, 768);
    }
    static D3DMATRIX identity()
    {
        D3DMATRIX m;
        math_MatrixIdentityF(&m);
        return m;
    }
    // A camera-space point through the stage's texture transform (row vector, w = 1).
    void texOf(uint32_t stage, const float c[3], float out[2])
    {
        GpuMatrix t;
        device->GetTransform(GPU_TS_TEXTURE0 + stage, &t);
        // Only the first two columns are worked out, as they give u and v. The fourth row is the
        // offset, added whole because w is 1.
        for (int j = 0; j < 2; j++)
            out[j] = c[0] * t.m[0][j] + c[1] * t.m[1][j] + c[2] * t.m[2][j] + t.m[3][j];
    }
};

TEST_F(Camera, viewports_take_their_depth_ranges)
{
    gsys_SetViewport(0, 0, kW, kH);
    GpuViewport vp{};
    device->GetViewport(&vp);
    uint32_t bits;
    // Compared as bits to pin the exact far depth: 0x3F7FFE00 lies 512 float steps below 1, which
    // is 1 - 1/32768, about 0.99997.
    std::memcpy(&bits, &vp.maxZ, 4);
    EXPECT_EQ(bits, 0x3F7FFE00u);
    EXPECT_EQ(vp.width, uint32_t(kW));
    // The near viewport squeezes its depths into 0 to 0.1, the front tenth of the range, and
    // gsys_Viewport() then reports this smaller rectangle.
    gsys_SetViewportNear(10, 20, 30, 20);
    device->GetViewport(&vp);
    EXPECT_FLOAT_EQ(vp.minZ, 0.0f);
    EXPECT_FLOAT_EQ(vp.maxZ, 0.1f);
    EXPECT_EQ(vp.x, 10u);
    EXPECT_EQ(gsys_Viewport().height, 20u);
}

// wf and hf are the fractions of the viewport's width and height that the view covers. The
// expected aspect and tangent come from the covered size in pixels: half the width gives 512 x
// 768, so the aspect is 512 / 768 and the tangent 768 / 512 = 1.5.
struct FovCase {
    const char* what;
    float wf, hf;
    float aspect, tanHalfVertical;
};
class Projection : public Camera, public ::testing::WithParamInterface<FovCase> {};

TEST_P(Projection, vertical_field_follows_the_horizontal_one)
{
    const FovCase& c = GetParam();
    D3DMATRIX v = identity();
    gsys_SetViewMatrixAspect(&v, 90.0f, c.wf, c.hf);
    const D3DMATRIX& p = gsys_ProjectionMatrix();
    // 90 degrees across: the vertical half-angle's tangent is H / W.
    EXPECT_NEAR(p.m[1][1], 1.0f / c.tanHalfVertical, 1e-4);
    // Across, 90 degrees means a half-angle tangent of 1, so this cell comes to 1 in both cases:
    // 1.3333 / 1.3333 for the full screen and 0.6667 / 0.6667 for the half width.
    EXPECT_NEAR(p.m[0][0], p.m[1][1] / c.aspect, 1e-4);
    // The near plane is the default that gsys_Init sets and the far plane is the fixture's. With
    // these cells view z 0.2 maps to depth 0 and view z 1000 to depth 1, and m[2][3] = 1 carries
    // view z into w for the perspective divide.
    float n = 0.2f, f = 1000.0f;
    EXPECT_NEAR(p.m[2][2], f / (f - n), 1e-5);
    EXPECT_NEAR(p.m[3][2], -n * f / (f - n), 1e-5);
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
}
const FovCase kFovs[] = {
    {"full screen", 1.0f, 1.0f, 1024.0f / 768.0f, 0.75f},
    {"half width", 0.5f, 1.0f, 512.0f / 768.0f, 1.5f},
};
INSTANTIATE_TEST_SUITE_P(Cameras, Projection, ::testing::ValuesIn(kFovs),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST_F(Camera, a_camera_keeps_its_matrices_and_ends_with_the_default_lighting)
{
    SceneLights l{};
    l.sky[0] = l.sky[1] = l.sky[2] = 0.4f;
    l.ground[0] = l.ground[1] = l.ground[2] = 0.2f;
    // The lights go in before the camera because setting the view sends the default material,
    // whose ambient is the mid colour: (0.4 + 0.2) / 2 = 0.3.
    gsys_ApplyLights(&l);
    D3DMATRIX v = identity();
    v.m[3][0] = 5; // the camera at x = -5
    gsys_SetViewMatrix(&v, 80.0f);
    EXPECT_FLOAT_EQ(gsys_InverseViewMatrix().m[3][0], -5.0f);
    const D3DMATRIX& vp = gsys_ViewProjMatrix();
    const D3DMATRIX& p = gsys_ProjectionMatrix();
    // View times projection with row vectors: the translation of 5 is scaled by the projection's x
    // cell. The transposed copy holds the same number with row and column swapped.
    EXPECT_NEAR(vp.m[3][0], 5.0f * p.m[0][0], 1e-5);
    EXPECT_FLOAT_EQ(gsys_ViewProjTransposed().m[0][3], vp.m[3][0]);
    GpuMaterial m{};
    device->GetMaterial(&m);
    EXPECT_FLOAT_EQ(m.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(m.ambient.g, 0.3f);
    EXPECT_FLOAT_EQ(m.ambient.a, 0.1f);
    uint32_t emissive = 0, lighting = 0, ambient = 0;
    device->GetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, &emissive);
    device->GetRenderState(GPU_RS_LIGHTING, &lighting);
    device->GetRenderState(GPU_RS_AMBIENT, &ambient);
    EXPECT_EQ(emissive, uint32_t(GPU_MCS_COLOR1));
    EXPECT_EQ(lighting, 1u);
    EXPECT_EQ(ambient, 0xFFFFFFu);
    GpuMatrix dv;
    device->GetTransform(GPU_TS_VIEW, &dv);
    EXPECT_FLOAT_EQ(dv.m[3][0], 5.0f);
    // A new start clears the kept matrices; the cell checked here was not zero a few lines above.
    gsys_Init(1000);
    EXPECT_FLOAT_EQ(gsys_ViewProjTransposed().m[0][3], 0.0f);
}

TEST_F(Camera, orthographic_view_maps_its_half_size_to_the_edges)
{
    // The direction is not of unit length: it slants down and forward at 45 degrees.
    const float slant[3] = {0, -1, 1};
    gsys_SetOrthoView(slant, 50.0f);
    const D3DMATRIX& p = gsys_ProjectionMatrix();
    // 1 / 50 = 0.02, so a point 50 units off the axis reaches the edge of the view. No perspective
    // cell is involved, as depth runs linearly with view z.
    EXPECT_FLOAT_EQ(p.m[0][0], 0.02f);
    EXPECT_FLOAT_EQ(p.m[2][2], 0.0002f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.00004f);
    // The view is pushed 100 units along its depth axis, so geometry up to 99.8 units in front of
    // the origin plane still gets a depth of 0 or more. Had the inverse been taken after the push,
    // the camera's height would come out near 70.7 and not 0.
    EXPECT_FLOAT_EQ(gsys_ViewMatrix().m[3][2], 100.0f);
    // The inverse was taken before the depth offset: the camera sits on the origin plane.
    EXPECT_NEAR(gsys_InverseViewMatrix().m[3][1], 0.0f, 1e-5);
    // A point 0.2 units in front (view z 0.2) has depth 0.
    EXPECT_NEAR(0.2f * p.m[2][2] + p.m[3][2], 0.0f, 1e-7);
}

TEST_F(Camera, light_direction_view_rows)
{
    const float d[3] = {3, 0, 4}; // normalised (0.6, 0, 0.8)
    gsys_SetLightDirView(d, 10.0f);
    const D3DMATRIX& v = gsys_ViewMatrix();
    // Read as row vectors: world x goes to minus view y, world z goes to view x, and height slides
    // a point along the light. A point raised by 10 units moves by 8 in view x and by -6 in view
    // y.
    EXPECT_FLOAT_EQ(v.m[0][1], -1.0f);
    EXPECT_FLOAT_EQ(v.m[1][0], 0.8f);
    EXPECT_FLOAT_EQ(v.m[1][1], -0.6f);
    EXPECT_FLOAT_EQ(v.m[2][0], 1.0f);
    EXPECT_FLOAT_EQ(v.m[3][2], 0.1f);
    EXPECT_FLOAT_EQ(gsys_ProjectionMatrix().m[2][2], 0.0005f);
}

TEST_F(Camera, texture_projection_maps_the_square_round_the_centre)
{
    D3DMATRIX v = identity();
    v.m[3][1] = -3; // camera 3 units up
    gsys_SetViewMatrix(&v, 80.0f);
    const float down[3] = {0.3f, -1, 0.2f}, p[3] = {10, 0, 20}, depth[3] = {0, -1, 0.5f};
    gsys_SetTexProjection(down, 4.0f, p, depth);
    // World points to camera space: + the view's translation.
    auto camera = [](float x, float y, float z, float out[3]) {
        // The view holds only a translation, so taking 3 off y is the whole transform. The texture
        // matrices start from camera space, which means they must undo the view themselves.
        out[0] = x;
        out[1] = y - 3.0f;
        out[2] = z;
    };
    float c[3], t[2];
    camera(10, 0, 20, c);
    texOf(0, c, t);
    EXPECT_NEAR(t[0], 0.5f, 1e-4);
    EXPECT_NEAR(t[1], 0.5f, 1e-4);
    // Four units across the first axis of the basis reaches the edge.
    const D3DMATRIX* basis = math_DirectionToMatrixF(down);
    // The axes of the basis are the columns of the matrix, so the first axis is gathered down the
    // rows. Moving along it by the half size of 4 adds 4 / (2 x 4) = 0.5 to the centre's 0.5.
    float axis[3] = {basis->m[0][0], basis->m[1][0], basis->m[2][0]};
    camera(10 + 4 * axis[0], 4 * axis[1], 20 + 4 * axis[2], c);
    texOf(0, c, t);
    EXPECT_NEAR(t[0], 1.0f, 1e-4);
    uint32_t index = 0;
    device->GetTextureStageState(1, GPU_TSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(index, uint32_t(GPU_TCI_CAMERASPACEPOSITION));
    // Stage 1: the depth along the second direction from the centre, 0.5 there.
    camera(10, 0, 20, c);
    texOf(1, c, t);
    EXPECT_NEAR(t[0], 0.5f, 1e-4);
}

TEST_F(Camera, world_matrix_and_mirror_culling)
{
    D3DMATRIX w = identity();
    w.m[3][2] = 7;
    gsys_SetWorldMatrix(&w);
    GpuMatrix g;
    device->GetTransform(GPU_TS_WORLD, &g);
    EXPECT_FLOAT_EQ(g.m[3][2], 7.0f);
    // The flag is kept in gsys and also passed on to the library's cull order; both have to agree
    // or mirrored geometry would show its back faces.
    gsys_SetMirrorCull(1);
    EXPECT_EQ(gsys_MirrorCull(), 1);
    EXPECT_EQ(ghw_GetCullReverse(), 1);
    gsys_SetMirrorCull(0);
    EXPECT_EQ(ghw_GetCullReverse(), 0);
}

// Mode 2 starts the fog at half the end distance (400 / 2 = 200) and mode 3 at a quarter (400 / 4
// = 100). Modes 0 and 1 keep the given start, and the end is kept in all four cases.
struct FogCase {
    float start, end;
    int32_t mode;
    float expectStart;
};
class Fog : public Camera, public ::testing::WithParamInterface<FogCase> {};
TEST_P(Fog, mode_sets_the_start)
{
    const FogCase& c = GetParam();
    gsys_SetFogMode(c.start, c.end, c.mode);
    EXPECT_FLOAT_EQ(gsys_FogStart(), c.expectStart);
    EXPECT_FLOAT_EQ(gsys_FogEnd(), c.end);
}
INSTANTIATE_TEST_SUITE_P(Modes, Fog,
                         ::testing::Values(FogCase{10, 400, 2, 200}, FogCase{10, 400, 3, 100}, FogCase{10, 400, 0, 10},
                                           FogCase{10, 400, 1, 10}));

TEST(AnimatedValues, waveform_phase_runs_one_period_in_256_over_speed_seconds)
{
    // At speed 0 the clock plays no part, whatever it holds: the phase is the start value times
    // 256, here 3 x 256 = 768.
    gsys_ModelClock = 12345;
    EXPECT_EQ(gsys_WavePhase(3, 0), 768u);
    gsys_ModelClock = 500; // 128 x 256 = half a period at speed 256
    EXPECT_EQ(gsys_WavePhase(0, 256), 32768u);
    // One second at speed 256 is a whole period of 65536, which wraps to 0 and leaves only the
    // start value, 1 x 256.
    gsys_ModelClock = 1000;
    EXPECT_EQ(gsys_WavePhase(1, 256), 256u);
    gsys_ModelClock = 0;
}

struct ControllerCase {
    const char* what;
    AnimValue value;
    int32_t channel17;
    float expected;
};
class Controllers : public ::testing::TestWithParam<ControllerCase> {};
TEST_P(Controllers, evaluate_by_op)
{
    const ControllerCase& c = GetParam();
    gsys_ModelClock = 0;
    // Channel values are fractions with 0x10000 as one. The table is global, so the slot is put
    // back to 0 for the tests that follow.
    model_ChannelValues[17] = c.channel17;
    EXPECT_FLOAT_EQ(gsys_EvalController(&c.value), c.expected);
    model_ChannelValues[17] = 0;
}
// The last two numbers of a value are its low and high ends, and results are in 256ths. Channel 17
// at one with ends 2 and 6 gives (2 + 4) x 256 = 1536; at a half with ends 0 and 256 it gives 128
// x 256 = 32768. The square wave's high level is 65280, a little under a full 65536, so it adds
// 255 and not 256.
const ControllerCase kControllers[] = {
    {"off", {0x05, 0, 0, 3, 9}, 0, 0.0f},
    {"constant", {0x18, 0, 0, 3, 9}, 0, 768.0f},
    {"channel half way", {0x71, 17, 0, 0, 256}, 0x8000, 32768.0f + 0.0f},
    {"channel with a low", {0x71, 17, 0, 2, 6}, 0x10000, 1024.0f + 512.0f},
    {"op 72 is a channel too", {0x72, 17, 0, 0, 256}, 0x4000, 16384.0f},
    // Ramp up (table 4) at phase 0x40 x 256: 64 x 256.
    {"waveform ramp", {0x34, 0x40, 0, 0, 256}, 0, 16384.0f},
    {"waveform square high", {0x11, 0x10, 0, 1, 2}, 0, 256.0f + 65280.0f / 256.0f},
};
INSTANTIATE_TEST_SUITE_P(Ops, Controllers, ::testing::ValuesIn(kControllers),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST(AnimatedValues, colour_controllers_between_two_colours)
{
    AnimColour c{0x18, 0, 0, 0x00FF8000u, 0};
    float out[3];
    gsys_EvalColourController(out, &c);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[1], 0.502f, 1e-3);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    // The blend is cut down to whole bytes before it becomes a float: half of 255 is 127.5, which
    // gives 127 / 255.
    AnimColour ch{0x71, 9, 0, 0x00000000u, 0x00FF00FFu};
    model_ChannelValues[9] = 0x8000;
    gsys_EvalColourController(out, &ch);
    EXPECT_NEAR(out[0], 127.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    model_ChannelValues[9] = 0;
    // Both colours are white here, so the black result can only come from the op being off.
    AnimColour off{0x02, 0, 0, 0xFFFFFF, 0xFFFFFF};
    gsys_EvalColourController(out, &off);
    EXPECT_FLOAT_EQ(out[0] + out[1] + out[2], 0.0f);
}

struct PackCase {
    float r, g, b;
    uint32_t expected;
};
class Pack : public ::testing::TestWithParam<PackCase> {};
TEST_P(Pack, truncates_and_keeps_each_channel_to_a_byte)
{
    const PackCase& c = GetParam();
    EXPECT_EQ(gsys_PackColour(c.r, c.g, c.b), c.expected);
}
// Each channel is multiplied by 255 and truncated: 0.5 gives 127 (0x7F), 0.25 gives 63 (0x3F) and
// 0.999 gives 254 (0xFE). Values above 1 stop at 0xFF; negative ones and NaN become 0, and the top
// byte stays clear.
INSTANTIATE_TEST_SUITE_P(Colours, Pack,
                         ::testing::Values(PackCase{1.0f, 0.5f, 0.0f, 0xFF7F00u},
                                           PackCase{2.0f, -1.0f, 0.25f, 0xFF003Fu},
                                           PackCase{std::nanf(""), 1.5f, 0.999f, 0x00FFFEu}));

} // namespace
