// Scene lights, section colours, texture animation, projectors, the vertex
// tint, the environment maps and the darkened screen.
#include "render/gsys/gsys_light.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "glib2/resources/target.h"
#include "glib2/tests/ghw_fixture.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/models/model_channel.h"
#include "testsupport/case_name.h"

#include <cmath>

namespace {

// Tests hand a SceneLights or a PartSection to gsys, then compare the device's lights, the colour
// record or the render states with hand-worked values. The lights, the vertex tint and the
// environment maps are global to the process, so SetUp and TearDown bring them back to neutral
// around each test. Device lights 0 and 1 are the sun and the fill, 2 and 3 the sky and ground
// halves.
class SceneLighting : public ghwtest::Library {
protected:
    void SetUp() override
    {
        start(GPU_BACKEND_GL);
        // The sun's direction is worked out from the sine table, so the table has to be filled
        // before any lights are applied.
        math_InitSinTable();
        gsys_DisableCaps(0);
        gsys_Init(1000);
        gsys_SetVertexTint(0xFFFFFF);
    }
    void TearDown() override
    {
        gsys_SetVertexTint(0xFFFFFF);
        SceneLights none{};
        gsys_ApplyLights(&none);
        // The cubes belong to the device, so they are freed before the base class takes the device
        // down.
        gsys_FreeEnvMaps();
        Library::TearDown();
    }
    GpuLight lightOf(uint32_t i)
    {
        GpuLight l{};
        device->GetLight(i, &l);
        return l;
    }
    bool enabled(uint32_t i)
    {
        int e = 0;
        device->GetLightEnable(i, &e);
        return e != 0;
    }
    // White sky over black ground: the mid colour is 0.5 whatever the factor, so a test's results
    // depend on f alone.
    static SceneLights hemisphere(float f)
    {
        SceneLights l{};
        for (int i = 0; i < 3; i++) {
            l.sky[i] = 1.0f;
            l.ground[i] = 0.0f;
        }
        l.hemisphere = f;
        return l;
    }
};

TEST_F(SceneLighting, hemisphere_lights_split_sky_and_ground_about_the_mid_colour)
{
    SceneLights l = hemisphere(0.5f);
    gsys_ApplyLights(&l);
    EXPECT_FLOAT_EQ(gsys_MidColour()[0], 0.5f);
    EXPECT_FLOAT_EQ(gsys_SceneLights().mid[1], 0.5f);
    // Each half light carries its colour's distance from the mid colour times the factor: (1 -
    // 0.5) x 0.5 = 0.25 for the sky and (0 - 0.5) x 0.5 = -0.25 for the ground. The negative
    // light, shining upwards, darkens surfaces that face down.
    EXPECT_FLOAT_EQ(lightOf(2).diffuse.r, 0.25f);
    EXPECT_FLOAT_EQ(lightOf(3).diffuse.g, -0.25f);
    EXPECT_FLOAT_EQ(lightOf(2).direction.y, -1.0f);
    EXPECT_FLOAT_EQ(lightOf(3).direction.y, 1.0f);
    EXPECT_TRUE(enabled(2) && enabled(3));
    // The upper and lower colours are the mid colour with those distances added: 0.5 + 0.25 and
    // 0.5 - 0.25.
    EXPECT_FLOAT_EQ(gsys_UpperColour()[2], 0.75f);
    EXPECT_FLOAT_EQ(gsys_LowerColour()[2], 0.25f);
}

TEST_F(SceneLighting, hemisphere_factor_above_one_acts_as_one_and_zero_switches_them_off)
{
    // The factor is held to 1, so the upper colour ends at the sky's own 1.0 and the lower at the
    // ground's 0. Unclamped, 3 would give 2.0 and -1.0.
    SceneLights l = hemisphere(3.0f);
    gsys_ApplyLights(&l);
    EXPECT_FLOAT_EQ(gsys_UpperColour()[0], 1.0f);
    EXPECT_FLOAT_EQ(gsys_LowerColour()[0], 0.0f);
    // With a factor of 0 both half lights would be black, so they are disabled, and the upper and
    // lower colours fall together on the mid colour.
    l.hemisphere = 0.0f;
    gsys_ApplyLights(&l);
    EXPECT_FALSE(enabled(2) || enabled(3));
    EXPECT_FLOAT_EQ(gsys_UpperColour()[0], 0.5f);
    EXPECT_FLOAT_EQ(gsys_LowerColour()[0], 0.5f);
}

TEST_F(SceneLighting, sun_and_fill_lights)
{
    SceneLights l{};
    l.sunOn = 1;
    l.sun[0] = 0.9f;
    l.fillOn = 1;
    l.fill[2] = 0.3f;
    gsys_ApplyLights(&l);
    // The getter's vector points towards the sun while a device light's direction is the way the
    // light travels, hence the minus signs. The vector is divided by its length because the device
    // gets a unit direction.
    float s[3];
    gsys_GetSunDirF(s);
    float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    GpuLight sun = lightOf(0);
    EXPECT_EQ(sun.type, uint32_t(GPU_LIGHT_DIRECTIONAL));
    EXPECT_NEAR(sun.direction.x, -s[0] / len, 1e-5);
    EXPECT_NEAR(sun.direction.y, -s[1] / len, 1e-5);
    EXPECT_FLOAT_EQ(sun.diffuse.r, 0.9f);
    EXPECT_FLOAT_EQ(sun.diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(sun.range, 100000.0f);
    EXPECT_FLOAT_EQ(sun.attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(gsys_SunColour()[0], 0.9f);
    GpuLight fill = lightOf(1);
    // The length of the fill light's source vector, with components 0.15, 1 and 1.2: about 1.569,
    // so the z expected below is about -0.765.
    float f = std::sqrt(0.15f * 0.15f + 1.0f + 1.2f * 1.2f);
    EXPECT_NEAR(fill.direction.z, -1.2f / f, 1e-5);
    EXPECT_FLOAT_EQ(fill.diffuse.b, 0.3f);
    // The sun's colour stays at 0.9 in the structure; the switch alone has to disable the light
    // and make gsys_SunColour() read black, so that code using the colour without the light also
    // sees no sun.
    l.sunOn = 0;
    gsys_ApplyLights(&l);
    EXPECT_FALSE(enabled(0));
    EXPECT_FLOAT_EQ(gsys_SunColour()[0], 0.0f);
    gsys_DisableSceneLights();
    EXPECT_FALSE(enabled(1));
}

TEST_F(SceneLighting, directional_light_takes_bytes_and_a_normalised_direction)
{
    // A vector of length 2 shows that the direction is normalised before it reaches the device.
    // Index 5 lies beyond the four lights the scene itself uses.
    const float d[3] = {0, 0, -2};
    gsys_SetDirLight(5, d, 0x7F7F7F);
    GpuLight l = lightOf(5);
    EXPECT_NEAR(l.diffuse.r, 127.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(l.direction.z, -1.0f);
    EXPECT_TRUE(enabled(5));
}

// A channel below 0x40 is multiplied by four, so 0x10 becomes 0x40 and 0x3F becomes 0xFC. From
// 0x40 upwards it is full, as 0x40 x 4 would no longer fit in a byte; white therefore stays white.
struct TintCase {
    uint32_t given, stored;
};
class VertexTint : public ::testing::TestWithParam<TintCase> {};
TEST_P(VertexTint, low_channels_times_four_the_rest_full)
{
    gsys_SetVertexTint(GetParam().given);
    EXPECT_EQ(gsys_VertexTint(), GetParam().stored);
    // This suite does not use the lighting fixture, so nothing else would put the global tint back
    // to white.
    gsys_SetVertexTint(0xFFFFFF);
}
INSTANTIATE_TEST_SUITE_P(Tints, VertexTint,
                         ::testing::Values(TintCase{0x102040, 0x4080FF}, TintCase{0xFFFFFF, 0xFFFFFF},
                                           TintCase{0x3F0001, 0xFC0004}));

TEST_F(SceneLighting, section_colour_of_a_tinted_plain_section)
{
    SceneLights l = hemisphere(0.0f);
    gsys_ApplyLights(&l); // mid 0.5
    PartSection s{};
    // Colour mode 1 makes the section's own colour count; in mode 0 the diffuse colour is white.
    s.colourMode = 1;
    s.colour = 0x808080;
    const ColourRecord* r = gsys_GetPartColour(&s);
    float k = 128.0f / 255.0f;
    EXPECT_FLOAT_EQ(r->material.diffuse.r, k);
    EXPECT_FLOAT_EQ(r->material.diffuse.a, 1.0f);
    // The ambient is the mid colour times the section's colour: 0.5 x 128 / 255, about 0.251.
    EXPECT_FLOAT_EQ(r->material.ambient.g, 0.5f * k);
    EXPECT_FLOAT_EQ(r->material.emissive.r + r->material.emissive.g + r->material.emissive.b, 0.0f);
    EXPECT_EQ(r->emissiveSource, uint32_t(GPU_MCS_COLOR1));
    EXPECT_EQ(r->ambientSource, uint32_t(GPU_MCS_MATERIAL));
    EXPECT_EQ(r->ambientColour, 0xFFFFFFu);
    // The flag moves the emissive term from the vertex colour to the material. The record is
    // fetched again since it reflects the lights at the time of the call.
    l.emissiveFromMaterial = 1;
    gsys_ApplyLights(&l);
    EXPECT_EQ(gsys_GetPartColour(&s)->emissiveSource, uint32_t(GPU_MCS_MATERIAL));
}

TEST_F(SceneLighting, section_colour_controllers_set_emissive_or_ambient)
{
    SceneLights l{};
    // All-black lights make the mid colour 0, so any ambient seen below comes from the controller.
    gsys_ApplyLights(&l); // mid 0
    PartSection s{};
    // A constant op writes the emissive colour and turns the emissive source to the material; left
    // on the vertex colour, the device would ignore what was written.
    s.animColour = AnimColour{0x18, 0, 0, 0x00FF0000u, 0};
    const ColourRecord* r = gsys_GetPartColour(&s);
    EXPECT_FLOAT_EQ(r->material.emissive.r, 1.0f);
    EXPECT_EQ(r->emissiveSource, uint32_t(GPU_MCS_MATERIAL));
    EXPECT_FLOAT_EQ(r->material.diffuse.r, 1.0f); // colour mode 0: white
    // 0x10000 is a full channel, so the controller gives its second colour, green. A channel op
    // feeds the ambient and leaves the emissive source on the vertex colour.
    model_ChannelValues[30] = 0x10000;
    s.animColour = AnimColour{0x72, 30, 0, 0, 0x0000FF00u};
    r = gsys_GetPartColour(&s);
    EXPECT_FLOAT_EQ(r->material.ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(r->material.emissive.g, 0.0f);
    EXPECT_EQ(r->emissiveSource, uint32_t(GPU_MCS_COLOR1));
    model_ChannelValues[30] = 0;
    // A waveform op with high nibble 5 does nothing to the colours.
    s.animColour = AnimColour{0x52, 0, 0, 0xFFFFFF, 0xFFFFFF};
    r = gsys_GetPartColour(&s);
    EXPECT_FLOAT_EQ(r->material.emissive.r, 0.0f);
    EXPECT_EQ(r->emissiveSource, uint32_t(GPU_MCS_COLOR1));
}

TEST_F(SceneLighting, section_alpha_from_its_byte_and_controller)
{
    PartSection s{};
    s.alphaMode = 1;
    s.alphaValue = 128;
    EXPECT_FLOAT_EQ(gsys_GetPartColour(&s)->material.diffuse.a, 128.0f / 255.0f);
    // The controller's value is a byte that scales the section's alpha and does not replace it: 51
    // / 255 = 0.2, times 128 / 255, about 0.1.
    s.animAlpha = AnimValue{0x18, 0, 0, 51, 0};
    EXPECT_FLOAT_EQ(gsys_GetPartColour(&s)->material.diffuse.a, 51.0f * (128.0f / 255.0f) / 255.0f);
    // A waveform that is not of high nibble 3 leaves the byte's alpha.
    s.animAlpha = AnimValue{0x44, 0, 0, 0, 255};
    EXPECT_FLOAT_EQ(gsys_GetPartColour(&s)->material.diffuse.a, 128.0f / 255.0f);
}

TEST_F(SceneLighting, a_vertex_tint_swaps_ambient_and_emissive)
{
    SceneLights l = hemisphere(0.0f);
    gsys_ApplyLights(&l);
    // Any tint but white causes the swap. The device multiplies the material's ambient by the
    // global ambient colour, so with the tint 0x4080FF placed there it scales the emissive colour
    // that was swapped in and leaves the mid colour alone.
    gsys_SetVertexTint(0x102040);
    PartSection s{};
    s.animColour = AnimColour{0x18, 0, 0, 0x00FF0000u, 0};
    const ColourRecord* r = gsys_GetPartColour(&s);
    EXPECT_FLOAT_EQ(r->material.ambient.r, 1.0f);  // the emissive colour, swapped in
    EXPECT_FLOAT_EQ(r->material.emissive.r, 0.5f); // the mid colour
    EXPECT_EQ(r->ambientSource, uint32_t(GPU_MCS_MATERIAL));
    EXPECT_EQ(r->emissiveSource, uint32_t(GPU_MCS_MATERIAL));
    EXPECT_EQ(r->ambientColour, 0x4080FFu);
}

// The first three cells make the new u and the last three the new v: u' = u x m00 + v x m10 + m20.
// Row 2 is the offset because the matrix works on two-component coordinates.
struct TexAnimCase {
    const char* what;
    AnimValue u, v;
    uint32_t clock;
    float m00, m10, m20, m01, m11, m21;
};
class TexAnim : public ::testing::TestWithParam<TexAnimCase> {};
TEST_P(TexAnim, cells_follow_the_ops)
{
    const TexAnimCase& c = GetParam();
    // Scrolls and turns read the global clock in milliseconds, so it is set per case and cleared
    // afterwards; the ramp cases run at 0 and take their phase from the value alone.
    gsys_ModelClock = c.clock;
    const D3DMATRIX* m = gsys_GetTexAnimMatrix(&c.u, &c.v);
    EXPECT_NEAR(m->m[0][0], c.m00, 1e-4);
    EXPECT_NEAR(m->m[1][0], c.m10, 1e-4);
    EXPECT_NEAR(m->m[2][0], c.m20, 1e-4);
    EXPECT_NEAR(m->m[0][1], c.m01, 1e-4);
    EXPECT_NEAR(m->m[1][1], c.m11, 1e-4);
    EXPECT_NEAR(m->m[2][1], c.m21, 1e-4);
    EXPECT_FLOAT_EQ(m->m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(m->m[3][3], 1.0f);
    gsys_ModelClock = 0;
}
const AnimValue kOff{0, 0, 0, 0, 0};
// Ends are in 256ths, so 512 means 2.0. The skew runs from 256 to 512, and half way up the ramp
// that is 1.5. A turn keeps the middle of the texture in place: with the cells 0, 1, 0 and -1, 0,
// 1 the point (0.5, 0.5) maps to u = 0.5 and v = -0.5 + 1 = 0.5.
const TexAnimCase kTexAnims[] = {
    {"both off", kOff, kOff, 0, 1, 0, 0, 0, 1, 0},
    // Speed 256: one unit a second; half a second in.
    {"scroll u", {0x10, 0, 256, 0, 0}, kOff, 500, 1, 0, 0.5f, 0, 1, 0},
    {"scroll v back", kOff, {0x11, 0, 256, 0, 0}, 250, 1, 0, 0, 0, 1, -0.25f},
    // A quarter turn a quarter second in: cos 0, sin 1, about the centre.
    {"turn", {0x20, 0, 256, 0, 0}, {0x20, 0, 256, 0, 0}, 250, 0, 1, 0, -1, 0, 1},
    {"turn back", {0x21, 0, 256, 0, 0}, {0x21, 0, 256, 0, 0}, 250, 0, -1, 1, 1, 0, 0},
    // Ramp up at phase 0x80 x 256: 128 / 65535 of the way from 0 to 2.
    {"shift u by a ramp", {0x44, 0x80, 0, 0, 512}, kOff, 0, 1, 0, 0.0 + (32768.0f / 65535.0f) * 2.0f, 0, 1, 0},
    {"set u by a ramp", {0x34, 0x80, 0, 0, 512}, kOff, 0, 0, 0, (32768.0f / 65535.0f) * 2.0f, 0, 1, 0},
    {"skew v by a ramp", kOff, {0x54, 0x80, 0, 256, 512}, 0, 1, 0, 0, 1 + (32768.0f / 65535.0f), 1, 0},
    {"scale u by a ramp", {0x64, 0x80, 0, 256, 512}, kOff, 0, 1 + (32768.0f / 65535.0f), 0, 0, 0, 1, 0},
    {"other op zeroes its column", {0x18, 0, 0, 1, 1}, kOff, 0, 0, 0, 0, 0, 1, 0},
};
INSTANTIATE_TEST_SUITE_P(Ops, TexAnim, ::testing::ValuesIn(kTexAnims),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST(TexAnimChannels, channel_ops_take_the_channel_fraction)
{
    model_ChannelValues[20] = 0x8000;
    // Both ops read channel 20 at one half. Op 0x72 shifts: u keeps its scale of 1 and gains 256 /
    // 256 = 1. Op 0x71 replaces: the scale of v becomes 0 and its offset is half way from 256 to
    // 768, which is 512 / 256 = 2.
    AnimValue u{0x72, 20, 0, 0, 512}, v{0x71, 20, 0, 256, 768};
    const D3DMATRIX* m = gsys_GetTexAnimMatrix(&u, &v);
    EXPECT_FLOAT_EQ(m->m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m->m[2][0], 1.0f);
    EXPECT_FLOAT_EQ(m->m[1][1], 0.0f);
    EXPECT_FLOAT_EQ(m->m[2][1], 2.0f);
    model_ChannelValues[20] = 0;
}

TEST_F(SceneLighting, projectors_of_the_first_lod_in_the_objects_frame)
{
    ProjectorRecord recs[10] = {};
    for (ProjectorRecord& r : recs) {
        // Every fifth element of the 4 x 4 matrix is its diagonal, so this is an identity
        // projection, and the collected matrix is then simply the inverse of the object's matrix.
        for (int i = 0; i < 4; i++)
            r.projection[i * 5] = 1.0f;
        r.direction[0] = 1.0f;
    }
    RenderPart part{};
    ModelFileHeader model{};
    model.parts[0] = &part;
    D3DMATRIX object;
    math_MatrixRotationYF(&object, 3.14159265f / 2.0f);
    object.m[3][0] = 1;
    object.m[3][1] = 2;
    object.m[3][2] = 3;
    gsys_ClearProjectors();
    gsys_CollectProjectors(&model, &object);
    // The part has no projectors yet, so collecting must add nothing.
    EXPECT_EQ(gsys_ProjectorCount(), 0);
    part.projectors = recs;
    // Ten records are enough to reach the limit, and the count must stop at GSYS_MAX_PROJECTORS.
    part.projectorCount = 10;
    gsys_CollectProjectors(&model, &object);
    ASSERT_EQ(gsys_ProjectorCount(), GSYS_MAX_PROJECTORS);
    const ProjectorEntry* e = gsys_Projector(0);
    // The inverse of the object's matrix carries the world point (1, 2, 3) to its origin.
    const D3DMATRIX& w = e->worldProjection;
    float o[3];
    // Row-vector product with w = 1, taking the object's own position through the matrix.
    for (int j = 0; j < 3; j++)
        o[j] = 1 * w.m[0][j] + 2 * w.m[1][j] + 3 * w.m[2][j] + w.m[3][j];
    EXPECT_NEAR(o[0], 0.0f, 1e-5);
    EXPECT_NEAR(o[1], 0.0f, 1e-5);
    EXPECT_NEAR(o[2], 0.0f, 1e-5);
    // Its +x direction turned back by the quarter turn about y: onto +z.
    EXPECT_NEAR(e->direction[2], 1.0f, 1e-5);
    EXPECT_NEAR(e->direction[0], 0.0f, 1e-5);
    gsys_ClearProjectors();
    EXPECT_EQ(gsys_ProjectorCount(), 0);
}

TEST_F(SceneLighting, environment_cubes_are_made_and_filled)
{
    gsys_CreateEnvMaps();
    ASSERT_NE(gsys_SkyCube(), nullptr);
    EXPECT_EQ(gsys_SkyCube()->size, 256);
    EXPECT_EQ(gsys_SunCube()->size, 64);
    EXPECT_EQ(gsys_ComputedCube()->size, 64);
    ASSERT_NE(gsys_ComputedCube()->texture, nullptr);
    // Reading a level fills a whole face, so the buffer has to hold 64 x 64 pixels, the size
    // checked above.
    std::vector<uint32_t> face(64 * 64);
    ASSERT_EQ(gsys_ComputedCube()->texture->ReadLevelARGB(0, face.data()), GPU_OK);
    // Face +x of a normalisation cube: (1, 0, 0) packed at its centre.
    uint32_t c = face[32 * 64 + 32];
    EXPECT_NEAR(int((c >> 16) & 255), 255, 2);
    EXPECT_NEAR(int((c >> 8) & 255), 128, 3);
    gsys_FreeEnvMaps();
    EXPECT_EQ(gsys_SkyCube(), nullptr);
}

TEST_F(SceneLighting, reflection_set_up_of_mode_1_on_stage_0)
{
    // The reflection set-up draws on the global textures, the cubes and the current view, so all
    // three are made before it is called.
    gsys_CreateGlobalTextures();
    gsys_CreateEnvMaps();
    D3DMATRIX v;
    math_MatrixIdentityF(&v);
    gsys_SetViewport(0, 0, kW, kH);
    gsys_SetViewMatrix(&v, 90.0f);
    PartSection s{};
    s.envColour = 0x00402010;
    gsys_SetupEnvMapping(&s, 1, nullptr);
    uint32_t index = 0, ambient = 0;
    device->GetTextureStageState(0, GPU_TSS_TEXCOORDINDEX, &index);
    device->GetRenderState(GPU_RS_AMBIENT, &ambient);
    EXPECT_EQ(index, uint32_t(GPU_TCI_CAMERASPACEREFLECTIONVECTOR));
    // The section's environment colour goes out as the global ambient colour and the material's
    // ambient is white, so the colour reaches the screen unscaled.
    EXPECT_EQ(ambient, 0x00402010u);
    GpuMaterial m{};
    device->GetMaterial(&m);
    EXPECT_FLOAT_EQ(m.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(m.ambient.r, 1.0f);
    // The sun cube's kind scales the colour by the sun.
    SceneLights l{};
    l.sunOn = 1;
    l.sun[0] = 0.5f;
    l.sun[1] = 1.0f;
    gsys_ApplyLights(&l);
    // The same mode with bit 0x40 added. Each channel is multiplied by the sun's: 0x40 x 0.5 =
    // 0x20, 0x20 x 1 = 0x20 and 0x10 x 0 = 0.
    gsys_SetupEnvMapping(&s, 0x41, nullptr);
    device->GetRenderState(GPU_RS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0x00202000u);
}

TEST_F(SceneLighting, darkened_screen_multiplies_the_frame)
{
    // Three different channel values show that each is scaled alone. 0xC0 x 0x60 / 255 is 72, 0x80
    // gives 48 and 0x40 gives 24.
    Ghw.SetClearColor(0xFFC08040u);
    Ghw.Clear(nullptr, 1);
    Ghw.BeginScene();
    gsys_DarkenScreen(kW, kH);
    Ghw.EndScene();
    uint32_t c = pixels()[size_t(kH / 2) * kW + kW / 2];
    // Each channel x 0x60 / 255.
    EXPECT_NEAR(int((c >> 16) & 255), 0xC0 * 0x60 / 255, 2);
    EXPECT_NEAR(int((c >> 8) & 255), 0x80 * 0x60 / 255, 2);
    EXPECT_NEAR(int(c & 255), 0x40 * 0x60 / 255, 2);
    // Multiplying the frame needs its own blend factors, so the usual alpha blending must be back
    // afterwards or later drawing would multiply too.
    uint32_t src = 0, dst = 0;
    device->GetRenderState(GPU_RS_SRCBLEND, &src);
    device->GetRenderState(GPU_RS_DESTBLEND, &dst);
    EXPECT_EQ(src, uint32_t(GPU_BLEND_SRCALPHA));
    EXPECT_EQ(dst, uint32_t(GPU_BLEND_INVSRCALPHA));
}

} // namespace
