// Programmable shaders: the assembler's checks, declarations read by shaders
// and by the fixed-function pipeline, constants, pixel shaders with the fog and
// alpha test that follow them, validation, and the recording backend.
#include "platform/gpu/tests/gpu_fixture.h"
#include "testsupport/case_name.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The kind is compared only for accepted texts: 1 in the vertex shader rows, 2 in the pixel shader
// rows. Refused rows carry 0 as a filler.
struct AssembleCase {
    const char* text;
    bool ok;
    uint32_t kind;
};

class Assemble : public ::testing::TestWithParam<AssembleCase> {};

TEST_P(Assemble, takes_only_well_formed_texts)
{
    const AssembleCase& c = GetParam();
    GpuShaderCode* code = nullptr;
    std::string why;
    GpuResult r = gpu_AssembleShader(c.text, uint32_t(std::strlen(c.text)), &code, &why);
    if (c.ok) {
        ASSERT_EQ(r, GPU_OK) << why;
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->kind, c.kind);
    } else {
        // A refusal must leave the code pointer null and give a reason, so that a caller can
        // report why and has nothing to release.
        EXPECT_EQ(r, GPU_ERR_INVALIDCALL);
        EXPECT_EQ(code, nullptr);
        EXPECT_FALSE(why.empty());
    }
    // Both outcomes come through here, so after a refused text this call gets the null pointer.
    gpu_ReleaseShaderCode(code);
}

// Accepted rows also cover CRLF line ends and cube and volume declarations that come in descending
// order and are not sampled. In the refused row that closes the function, the braces balance in
// number, so a check that only counted them would let it through; the closing one comes first. The
// last row has a version line with nothing but blanks after it.
const AssembleCase kAssembleCases[] = {
    {"vs.1.1\noPos = v0;\n", true, 1},
    {"vs.1.1\r\noPos = v0;\r\n", true, 1},
    {"ps.1.1\ndcl_2d t0\nr0 = texture(s0, tc0.xy);\n", true, 2},
    {"ps.1.1\nr0 = v0;\n", true, 2},
    {"ps.1.1\ndcl_cube t3\ndcl_volume t2\nr0 = v0;\n", true, 2},
    {"oPos = v0;\n", false, 0},                  // no version line
    {"vs.2.0\noPos = v0;\n", false, 0},          // a version we do not have
    {"ps.1.1\ndcl_2d t4\nr0 = v0;\n", false, 0}, // texture 4 does not exist
    {"ps.1.1\ndcl_rect t0\nr0 = v0;\n", false, 0},
    {"vs.1.1\noPos = v0; }\nvoid f() {\n", false, 0}, // closes our function
    {"vs.1.1\noPos = (v0;\n", false, 0},
    {"vs.1.1\n#define x\noPos = v0;\n", false, 0},
    {"vs.1.1\n  \n", false, 0},
};

// Case names come from the row index because gtest wants unique names without punctuation, which
// shader texts cannot give. A row added in the middle therefore shifts the index of those behind
// it.
INSTANTIATE_TEST_SUITE_P(Texts, Assemble, ::testing::ValuesIn(kAssembleCases),
                         [](const ::testing::TestParamInfo<AssembleCase>& i) { return test_CaseName(i.index, ""); });

// The caller owns the returned code and hands it to gpu_ReleaseShaderCode. A failure is recorded
// with EXPECT, since a gtest ASSERT cannot be used in a function that returns a value; the test
// then goes on with whatever pointer came back.
GpuShaderCode* assemble(const char* text)
{
    GpuShaderCode* code = nullptr;
    std::string why;
    EXPECT_EQ(gpu_AssembleShader(text, uint32_t(std::strlen(text)), &code, &why), GPU_OK) << why;
    return code;
}

// The fields must keep the order and types of kClipDecl: three floats, then the packed colour at
// byte 12, 16 bytes in all. The draw calls pass sizeof(ClipVertex) as the stride.
struct ClipVertex {
    float x, y, z;
    uint32_t diffuse;
};

class Programs : public GpuDeviceTest<32, 24> {
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        // Stage 0 hands the vertex alpha through unchanged. Tests that draw without a pixel shader
        // and blend by source alpha depend on it.
        dev->SetTextureStageState(0, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1);
        dev->SetTextureStageState(0, GPU_TSS_ALPHAARG1, GPU_TA_DIFFUSE);
        // Registers 0-3 give the identity transform: positions are given in clip space.
        const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The count is in registers of four floats, so 4 covers all 16 values. kPassThrough reads
        // these registers; a test that overwrites c[0] to c[3] moves its geometry.
        dev->SetVertexShaderConstant(0, id, 4);
    }
    // A null text makes a shader from the declaration alone, which the fixed-function pipeline
    // then draws. The assembled code is released as soon as the handle exists, so the handle has
    // to work without the caller's reference to it.
    uint32_t vertexShader(const GpuDeclElement* decl, uint32_t n, const char* text)
    {
        GpuShaderCode* code = text ? assemble(text) : nullptr;
        uint32_t h = 0;
        EXPECT_EQ(dev->CreateVertexShader(decl, n, code, 0, &h), GPU_OK);
        gpu_ReleaseShaderCode(code);
        return h;
    }
    // One triangle over the whole target.
    GpuResult cover(uint32_t diffuse = 0xFF808080u)
    {
        // The long edge runs from (3, -1) to (-1, 3) and passes exactly through (1, 1), so the
        // whole clip square from -1 to 1 lies inside and no second triangle is needed.
        ClipVertex v[3] = {{-1, -1, 0.5f, diffuse}, {3, -1, 0.5f, diffuse}, {-1, 3, 0.5f, diffuse}};
        return dev->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, v, sizeof(ClipVertex));
    }
    uint32_t centre()
    {
        uint32_t px = 0;
        // Reads one pixel, (16, 12) on the 32 by 24 target. Alpha is masked off, so the expected
        // values are plain RRGGBB.
        EXPECT_EQ(dev->ReadPixels(kW / 2, kH / 2, 1, 1, &px), GPU_OK);
        return px & 0xFFFFFF;
    }
};

// Shader texts see these two elements as v0 and v5. A text that reads another register does not
// match this declaration.
const GpuDeclElement kClipDecl[] = {{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}, {GPU_VSREG_DIFFUSE, GPU_DECL_D3DCOLOR}};

// Each dot product is one row of the transform held in c[0] to c[3]. Position is declared with
// three floats and its missing w reads as 1, so with the identity rows oPos equals the vertex
// position with w = 1.
const char* kPassThrough = "vs.1.1\n"
                           "oPos = vec4(dot(v0, c[0]), dot(v0, c[1]), dot(v0, c[2]), dot(v0, c[3]));\n"
                           "oD0 = v5;\n";

TEST_F(Programs, vertex_shader_draws_with_the_fixed_function_stages)
{
    uint32_t h = vertexShader(kClipDecl, 2, kPassThrough);
    // SetVertexShader takes vertex layout codes as well as handles, and the low bit is what tells
    // a handle apart.
    ASSERT_EQ(h & 1, 1u); // never a vertex layout
    dev->SetVertexShader(h);
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000u, 1, 0);
    ASSERT_EQ(cover(0xFF4080C0u), GPU_OK);
    EXPECT_EQ(centre(), 0x4080C0u);
    uint32_t passes = 0;
    EXPECT_EQ(dev->ValidateDevice(&passes), GPU_OK);
}

TEST_F(Programs, constants_reach_the_vertex_shader_and_persist_across_shaders)
{
    const float grey[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The constant is set before either shader exists, and another shader draws before the one
    // that reads it. It must survive both, because the registers belong to the device and not to a
    // shader.
    dev->SetVertexShaderConstant(10, grey, 1);
    uint32_t h = vertexShader(kClipDecl, 2, "vs.1.1\noPos = v0;\noD0 = c[10];\n");
    uint32_t other = vertexShader(kClipDecl, 2, kPassThrough);
    dev->SetVertexShader(other);
    ASSERT_EQ(cover(), GPU_OK);
    dev->SetVertexShader(h);
    ASSERT_EQ(cover(), GPU_OK);
    uint32_t px = centre();
    // 0.25, 0.5, 0.75 of 255, within a step of rounding.
    EXPECT_NEAR(int((px >> 16) & 255), 64, 1);
    EXPECT_NEAR(int((px >> 8) & 255), 128, 1);
    EXPECT_NEAR(int(px & 255), 191, 1);
}

TEST_F(Programs, packed_colour_indices_arrive_in_z_y_x_w_order)
{
    // Bytes 0-3 of the register are 1, 2, 3, 4 (x 51): a colour read gives them as b, g, r, a.
    struct V {
        // The index bytes sit where a packed colour would, directly behind the position, so the
        // second element can be declared as D3DCOLOR.
        float x, y, z;
        uint8_t idx[4];
    };
    const GpuDeclElement decl[] = {{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}, {GPU_VSREG_BLENDINDICES, GPU_DECL_D3DCOLOR}};
    // As a colour, the bytes 51, 102, 153 are blue, green, red, so v2.xyz is (153, 102, 51).
    // Reading zyx turns them back into memory order: 0x33, 0x66, 0x99.
    uint32_t h = vertexShader(decl, 2, "vs.1.1\noPos = v0;\noD0 = vec4(v2.zyx, 1.0);\n");
    dev->SetVertexShader(h);
    V v[3] = {
        {-1, -1, 0.5f, {51, 102, 153, 204}}, {3, -1, 0.5f, {51, 102, 153, 204}}, {-1, 3, 0.5f, {51, 102, 153, 204}}};
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, v, sizeof(V)), GPU_OK);
    // v2.zyx = bytes 0, 1, 2 as red, green, blue.
    EXPECT_EQ(centre(), 0x336699u);
}

TEST_F(Programs, a_declaration_alone_feeds_the_fixed_function_pipeline)
{
    // The 68-byte rigid layout: colour at 24, texture pairs at 28 and 36, two vectors behind.
    struct V {
        float pos[3], normal[3];
        uint32_t colour;
        float t0[2], t1[2], tangent[3], binormal[3];
    };
    // The declaration holds no offsets; they follow from the sizes of the elements in order: 12 +
    // 12 + 4 + 8 + 8 + 12 + 12 = 68. Padding in the struct would make the pipeline read the wrong
    // bytes.
    static_assert(sizeof(V) == 68);
    // The bare numbers are vertex registers. They skip some values, but the data in the stream is
    // packed without gaps.
    const GpuDeclElement decl[] = {{0, GPU_DECL_FLOAT3}, {3, GPU_DECL_FLOAT3}, {5, GPU_DECL_D3DCOLOR},
                                   {7, GPU_DECL_FLOAT2}, {8, GPU_DECL_FLOAT2}, {9, GPU_DECL_FLOAT3},
                                   {10, GPU_DECL_FLOAT3}};
    uint32_t h = vertexShader(decl, 7, nullptr);
    dev->SetVertexShader(h);
    GpuMatrix id;
    gpu_MatrixIdentity(&id);
    // Without a vertex shader the constants in c[0] to c[3] play no part. The three matrices place
    // the vertices, and identity keeps them in clip space.
    dev->SetTransform(GPU_TS_WORLD, &id);
    dev->SetTransform(GPU_TS_VIEW, &id);
    dev->SetTransform(GPU_TS_PROJECTION, &id);
    V v[3] = {};
    const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
    for (int i = 0; i < 3; i++) {
        v[i].pos[0] = corners[i][0];
        v[i].pos[1] = corners[i][1];
        v[i].pos[2] = 0.5f;
        v[i].colour = 0xFF20A060u;
    }
    // The count is taken just before the draw because the program is generated when the draw needs
    // it, not when the declaration is created or set.
    uint32_t before = dev->programCount();
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, v, sizeof(V)), GPU_OK);
    EXPECT_EQ(centre(), 0x20A060u);
    EXPECT_EQ(dev->programCount(), before + 1); // a generated program, no shader of ours
}

TEST_F(Programs, pixel_shader_result_is_fogged_and_alpha_tested_after_it)
{
    uint32_t vs = vertexShader(kClipDecl, 2, "vs.1.1\noPos = v0;\noD0 = v5;\noFog = 0.0;\n");
    GpuShaderCode* code = assemble("ps.1.1\nr0 = v0 * c[4];\n");
    uint32_t ps = 0;
    ASSERT_EQ(dev->CreatePixelShader(code, &ps), GPU_OK);
    gpu_ReleaseShaderCode(code);
    const float half[4] = {0.5f, 1.0f, 0.0f, 1.0f};
    dev->SetPixelShaderConstant(4, half, 1);
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000u, 1, 0);
    // Red is 255 * 0.5, about 128; green is 0x80 * 1 = 128; blue is 0x40 * 0 = 0.
    ASSERT_EQ(cover(0xFFFF8040u), GPU_OK);
    uint32_t px = centre();
    EXPECT_NEAR(int((px >> 16) & 255), 128, 1);
    EXPECT_NEAR(int((px >> 8) & 255), 128, 1);
    EXPECT_EQ(px & 255, 0u);
    // Vertex fog 0 is all fog colour.
    dev->SetRenderState(GPU_RS_FOGENABLE, 1);
    // The shader's own blue is 0 here, so a fully blue pixel can only come from fog applied to the
    // shader's result.
    dev->SetRenderState(GPU_RS_FOGCOLOR, 0xFF0000FFu);
    ASSERT_EQ(cover(0xFFFF8040u), GPU_OK);
    EXPECT_EQ(centre(), 0x0000FFu);
    // Fog has to be off before the alpha test is checked. With it on, a pixel that wrongly passed
    // would also come out as fog blue, and the last check could not tell the difference.
    dev->SetRenderState(GPU_RS_FOGENABLE, 0);
    // Alpha 0.25 fails a greater-than test against 128: the target keeps its colour.
    dev->SetRenderState(GPU_RS_ALPHATESTENABLE, 1);
    dev->SetRenderState(GPU_RS_ALPHAFUNC, GPU_CMP_GREATER);
    dev->SetRenderState(GPU_RS_ALPHAREF, 128);
    // c[4] has alpha 1, so the vertex alpha 0x40 = 64 reaches the test, and 64 is not greater than
    // 128. A pixel that passed would show about 0x80FF00 instead of blue.
    ASSERT_EQ(cover(0x40FFFFFFu), GPU_OK);
    EXPECT_EQ(centre(), 0x0000FFu);
    uint32_t passes = 0;
    EXPECT_EQ(dev->ValidateDevice(&passes), GPU_OK);
}

TEST_F(Programs, changing_only_the_pixel_shader_changes_the_program)
{
    // The vertex shader and the states stay the same through all three draws. If the device chose
    // its program without looking at the pixel shader, the second draw would come out red again.
    uint32_t vs = vertexShader(kClipDecl, 2, "vs.1.1\noPos = v0;\noD0 = v5;\n");
    uint32_t red = 0, blue = 0;
    GpuShaderCode* a = assemble("ps.1.1\nr0 = vec4(1.0, 0.0, 0.0, 1.0);\n");
    GpuShaderCode* b = assemble("ps.1.1\nr0 = vec4(0.0, 0.0, 1.0, 1.0);\n");
    ASSERT_EQ(dev->CreatePixelShader(a, &red), GPU_OK);
    ASSERT_EQ(dev->CreatePixelShader(b, &blue), GPU_OK);
    gpu_ReleaseShaderCode(a);
    gpu_ReleaseShaderCode(b);
    dev->SetVertexShader(vs);
    dev->SetPixelShader(red);
    ASSERT_EQ(cover(), GPU_OK);
    EXPECT_EQ(centre(), 0xFF0000u);
    dev->SetPixelShader(blue);
    ASSERT_EQ(cover(), GPU_OK);
    EXPECT_EQ(centre(), 0x0000FFu);
    dev->SetPixelShader(0); // back to the stages: the vertex colour
    ASSERT_EQ(cover(0xFF00FF00u), GPU_OK);
    EXPECT_EQ(centre(), 0x00FF00u);
}

TEST_F(Programs, pixel_shader_samples_the_kinds_it_declares)
{
    GpuTexture* cube = nullptr;
    ASSERT_EQ(dev->CreateCubeTexture(1, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &cube), GPU_OK);
    const uint32_t faces[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    // Each face is a single texel of its own colour, so the result shows which face was sampled.
    // The last argument is the row pitch: one texel of 4 bytes.
    for (uint32_t f = 0; f < 6; f++)
        cube->UploadFaceARGB(f, 0, &faces[f], 4);
    GpuTexture* flat = nullptr;
    ASSERT_EQ(dev->CreateTexture(1, 1, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &flat), GPU_OK);
    const uint32_t grey = 0xFF808080u;
    flat->UploadLevelARGB(0, &grey, 4);
    // Texture coordinate 3 points along -y: the fourth face (yellow), modulated by the 2D texture on 0.
    uint32_t vs = vertexShader(kClipDecl, 2, "vs.1.1\noPos = v0;\noT3 = vec4(0.0, -1.0, 0.0, 1.0);\n");
    GpuShaderCode* code = assemble(
        "ps.1.1\ndcl_2d t0\ndcl_cube t3\nt0 = texture(s0, tc0.xy);\nt3 = texture(s3, tc3.xyz);\nr0 = t3 * t0;\n");
    ASSERT_NE(code, nullptr);
    // The assembler notes the kind each dcl line gives a sampler: 1 for dcl_2d on t0, 2 for
    // dcl_cube on t3.
    EXPECT_EQ(code->samplers[0], 1);
    EXPECT_EQ(code->samplers[3], 2);
    uint32_t ps = 0;
    ASSERT_EQ(dev->CreatePixelShader(code, &ps), GPU_OK);
    gpu_ReleaseShaderCode(code);
    dev->SetTexture(0, flat);
    dev->SetTexture(3, cube);
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    ASSERT_EQ(cover(), GPU_OK);
    uint32_t px = centre();
    // Yellow (255, 255, 0) times grey 128 / 255 gives about (128, 128, 0).
    EXPECT_NEAR(int((px >> 16) & 255), 128, 1);
    EXPECT_NEAR(int((px >> 8) & 255), 128, 1);
    EXPECT_EQ(px & 255, 0u);
    uint32_t passes = 0;
    EXPECT_EQ(dev->ValidateDevice(&passes), GPU_OK);
    // The stages let go of the textures before the test drops its own references, so the device is
    // not left bound to them.
    dev->SetTexture(0, nullptr);
    dev->SetTexture(3, nullptr);
    cube->Release();
    flat->Release();
}

TEST_F(Programs, a_text_that_does_not_compile_gives_no_handle)
{
    // The assembler checks only the form of a text, so an unknown name gets through it. The error
    // appears when CreateVertexShader compiles the shader.
    GpuShaderCode* code = assemble("vs.1.1\noPos = undefinedThing;\n");
    // A nonzero start value shows that the failed call itself writes 0 to the handle.
    uint32_t h = 7;
    EXPECT_EQ(dev->CreateVertexShader(kClipDecl, 2, code, 0, &h), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(h, 0u);
    gpu_ReleaseShaderCode(code);
    // A shader reading a register its declaration lacks does not compile either.
    code = assemble("vs.1.1\noPos = v0;\noD0 = v7;\n");
    // kClipDecl supplies v0 and v5 only, so the text is well formed but v7 has no source.
    EXPECT_EQ(dev->CreateVertexShader(kClipDecl, 2, code, 0, &h), GPU_ERR_INVALIDCALL);
    gpu_ReleaseShaderCode(code);
    // Neither failed call may leave a shader behind in the device's count.
    EXPECT_EQ(dev->liveShaderCount(), 0u);
}

// The array has room for two elements, and count says how many of them are passed. Rows with one
// element leave the second zeroed.
struct DeclCase {
    GpuDeclElement decl[2];
    uint32_t count;
};

// WithParamInterface adds the parameter without a second gtest Test base, which TestWithParam
// would bring in beside the one that Programs already has.
class BadDeclarations : public Programs, public ::testing::WithParamInterface<DeclCase> {};

TEST_P(BadDeclarations, are_refused)
{
    const DeclCase& c = GetParam();
    uint32_t h = 5;
    // The shader code is null, so a refusal can only be due to the declaration.
    EXPECT_EQ(dev->CreateVertexShader(c.decl, c.count, nullptr, 0, &h), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(h, 0u);
}

// The rows without a remark cover a register outside the known ones, a normal with two floats and
// a diffuse colour with four: a known register still needs a type that suits it. The last row
// holds a valid element but passes a count of 0.
const DeclCase kBadDecls[] = {
    {{{GPU_VSREG_DIFFUSE, GPU_DECL_D3DCOLOR}}, 1},                                       // no position
    {{{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}, {GPU_VSREG_POSITION, GPU_DECL_FLOAT3}}, 2}, // twice
    {{{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}, {4, GPU_DECL_FLOAT1}}, 2},                  // point size is not read
    {{{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}, {15, GPU_DECL_FLOAT2}}, 2},
    {{{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}, {GPU_VSREG_NORMAL, GPU_DECL_FLOAT2}}, 2},
    {{{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}, {GPU_VSREG_DIFFUSE, GPU_DECL_FLOAT4}}, 2},
    {{{GPU_VSREG_POSITION, 9}}, 1}, // a type we do not have
    {{{GPU_VSREG_POSITION, GPU_DECL_FLOAT3}}, 0},
};

INSTANTIATE_TEST_SUITE_P(Layouts, BadDeclarations, ::testing::ValuesIn(kBadDecls),
                         [](const ::testing::TestParamInfo<DeclCase>& i) { return test_CaseName(i.index, ""); });

TEST_F(Programs, deleting_the_current_shader_leaves_no_program_behind)
{
    uint32_t h = vertexShader(kClipDecl, 2, kPassThrough);
    dev->SetVertexShader(h);
    ASSERT_EQ(cover(), GPU_OK);
    EXPECT_EQ(dev->liveShaderCount(), 1u);
    // The shader is still set, and a program built from it has just been drawn with. Deletion must
    // work all the same and bring the live count to zero.
    EXPECT_EQ(dev->DeleteVertexShader(h), GPU_OK);
    EXPECT_EQ(dev->liveShaderCount(), 0u);
    // The handle died with the first delete, so a second one is refused. The next check does the
    // same with a pixel shader handle that was never created.
    EXPECT_EQ(dev->DeleteVertexShader(h), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(dev->DeletePixelShader(3), GPU_ERR_INVALIDCALL);
}

TEST_F(Programs, constants_outside_the_register_files_are_refused)
{
    // Sixteen floats fill four registers, the largest count passed below.
    float four[16] = {};
    // The whole range has to fit, not just its start. Vertex registers end at 95, so 92 + 4 = 96
    // fits and 93 + 4 = 97 does not. Pixel registers end at 7, so one register from 7 fits and two
    // do not.
    EXPECT_EQ(dev->SetVertexShaderConstant(92, four, 4), GPU_OK);
    EXPECT_EQ(dev->SetVertexShaderConstant(93, four, 4), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetVertexShaderConstant(96, four, 1), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetPixelShaderConstant(7, four, 1), GPU_OK);
    EXPECT_EQ(dev->SetPixelShaderConstant(7, four, 2), GPU_ERR_INVALIDCALL);
}

// This is a plain TEST because it needs a system with the recording backend, so it creates and
// releases its own system and device.
TEST(ProgramsRecorded, shaders_are_made_and_deleted_without_gl)
{
    GpuSystem* sys = gpu_CreateSystem(GPU_BACKEND_RECORD);
    ASSERT_NE(sys, nullptr);
    // The address of this int serves as the window handle; no real window is opened.
    int window = 0;
    GpuPresentParams pp = gpuTest_PresentParams(16, 16);
    GpuDevice* dev = nullptr;
    ASSERT_EQ(sys->CreateDevice(0, &window, GPU_CREATE_MIXED_VP, &pp, &dev), GPU_OK);
    // Recording has to run before the call that CountRecorded looks for below.
    dev->StartRecording();
    GpuShaderCode* code = assemble("vs.1.1\noPos = v0;\n");
    uint32_t h = 0;
    ASSERT_EQ(dev->CreateVertexShader(kClipDecl, 2, code, GPU_USAGE_SOFTWAREPROCESSING, &h), GPU_OK);
    gpu_ReleaseShaderCode(code);
    EXPECT_EQ(dev->CountRecorded("CreateVertexShader"), 1);
    EXPECT_EQ(dev->liveShaderCount(), 1u);
    EXPECT_EQ(dev->DeleteVertexShader(h), GPU_OK);
    EXPECT_EQ(dev->liveShaderCount(), 0u);
    dev->Release();
    sys->Release();
}

// Constant loops: one draw over several sets of registers adds what the sets
// would add drawn one by one with a one-one blend; where one program cannot
// stand for the draws, the device makes them one by one.
class ConstantLoop : public Programs {
protected:
    void SetUp() override
    {
        // The base goes first: it prepares the device that the buffers, the shader and the render
        // states below need.
        Programs::SetUp();
        // A triangle over the target with colours that vary across it.
        const ClipVertex v[3] = {{-1, -1, 0.5f, 0xFFFF2040u}, {3, -1, 0.5f, 0xFF20FF80u}, {-1, 3, 0.5f, 0xFF4080FFu}};
        ASSERT_EQ(dev->CreateVertexBuffer(sizeof v, 0, 0, GPU_POOL_MANAGED, &vb), GPU_OK);
        uint8_t* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), GPU_OK);
        std::memcpy(p, v, sizeof v);
        vb->Unlock();
        const uint16_t idx[3] = {0, 1, 2};
        ASSERT_EQ(dev->CreateIndexBuffer(sizeof idx, 0, GPU_FMT_INDEX16, GPU_POOL_MANAGED, &ib), GPU_OK);
        ASSERT_EQ(ib->Lock(0, 0, &p, 0), GPU_OK);
        std::memcpy(p, idx, sizeof idx);
        ib->Unlock();
        // One set is three registers: c[21] scales the colour, c[22] the specular colour and
        // c[23].x is the fog factor. These are the three outputs that drawBoth names in its loop
        // mask, so a change here must be matched there and in kSets.
        vs =
            vertexShader(kClipDecl, 2, "vs.1.1\noPos = v0;\noD0 = v5 * c[21];\noD1 = c[22] * v5.x;\noFog = c[23].x;\n");
        // Vertex fog toward a dim red: each set is fogged before it is added.
        dev->SetRenderState(GPU_RS_FOGENABLE, 1);
        dev->SetRenderState(GPU_RS_FOGCOLOR, 0x00300000u);
        // Without this state the specular output oD1 would not be added by the fixed stages, and
        // c[22] would have no effect on the frame.
        dev->SetRenderState(GPU_RS_SPECULARENABLE, 1);
        dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, 1);
        // One-one blending makes the draws a plain sum, which is the condition for a single
        // program to replace them.
        dev->SetRenderState(GPU_RS_SRCBLEND, GPU_BLEND_ONE);
        dev->SetRenderState(GPU_RS_DESTBLEND, GPU_BLEND_ONE);
    }
    void TearDown() override
    {
        // The buffers are released before the base teardown, and are null if SetUp stopped before
        // making them.
        if (vb)
            vb->Release();
        if (ib)
            ib->Release();
        Programs::TearDown();
    }
    // The call is the same with and without a constant loop. The device decides from its loop
    // state whether it stands for one set or several.
    GpuResult draw()
    {
        dev->SetVertexShader(vs);
        dev->SetStreamSource(0, vb, sizeof(ClipVertex));
        dev->SetIndices(ib, 0);
        return dev->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, 3, 0, 1);
    }
    std::vector<uint32_t> frame()
    {
        std::vector<uint32_t> px(size_t(kW) * kH);
        EXPECT_EQ(dev->ReadPixels(0, 0, kW, kH, px.data()), GPU_OK);
        return px;
    }
    // The three sets drawn one by one, then as one loop: the two frames.
    void drawBoth(std::vector<uint32_t>* single, std::vector<uint32_t>* looped)
    {
        // Both passes start from the same clear colour, since the blend adds to what is already in
        // the target.
        dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF102030u, 1, 0);
        for (int k = 0; k < 3; k++) {
            // The three registers of set k go to c[21], c[22] and c[23], the same place the loop
            // fills from its data.
            dev->SetVertexShaderConstant(21, &kSets[k][0][0], 3);
            ASSERT_EQ(draw(), GPU_OK);
        }
        *single = frame();
        dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF102030u, 1, 0);
        // Taken after the single draws, so the program they needed is already counted and only
        // programs made for the loop show up in the difference.
        programsBefore = dev->shaderProgramCount();
        // The arguments are the first register, the registers per set, the number of sets, the
        // outputs that depend on them, and the sets laid end to end.
        ASSERT_EQ(dev->SetConstantLoop(21, 3, 3, GPU_LOOP_D0 | GPU_LOOP_D1 | GPU_LOOP_FOG, &kSets[0][0][0]), GPU_OK);
        ASSERT_EQ(draw(), GPU_OK);
        // A count of zero ends the loop, so later draws use the ordinary registers again.
        ASSERT_EQ(dev->SetConstantLoop(0, 0, 0, 0, nullptr), GPU_OK);
        *looped = frame();
        loopPrograms = dev->shaderProgramCount() - programsBefore;
    }
    // Colour, specular, fog of each set; the third saturates red with the first two.
    static constexpr float kSets[3][3][4] = {{{0.5f, 0.25f, 0.1f, 1}, {0.1f, 0.0f, 0.2f, 0}, {0.75f, 0, 0, 0}},
                                             {{0.3f, 0.6f, 0.2f, 1}, {0.0f, 0.1f, 0.0f, 0}, {1.0f, 0, 0, 0}},
                                             {{0.9f, 0.1f, 0.4f, 1}, {0.2f, 0.2f, 0.1f, 0}, {0.4f, 0, 0, 0}}};
    GpuVertexBuffer* vb = nullptr;
    GpuIndexBuffer* ib = nullptr;
    uint32_t vs = 0;
    uint32_t programsBefore = 0, loopPrograms = 0; // programs the looped draw made
};

TEST_F(ConstantLoop, one_draw_adds_what_the_single_draws_add)
{
    std::vector<uint32_t> single, looped;
    drawBoth(&single, &looped);
    EXPECT_EQ(loopPrograms, 1u); // a program of the loop's own
    // The single draws round to 8 bits after each blend, while the loop adds before it rounds, so
    // a channel may differ by one step.
    EXPECT_LE(gpuTest_WorstChannel(single, looped), 1);
    EXPECT_NE(single[size_t(kW) * kH / 2 + kW / 2], 0xFF102030u); // something was drawn
}

TEST_F(ConstantLoop, a_pixel_shader_is_looped_too)
{
    // v0 and v1 are the two colours that change with each set, so the pixel shader has to run once
    // per set inside the loop, with its own fog, before the results are added.
    GpuShaderCode* code = assemble("ps.1.1\nr0 = v0 * 0.75 + v1;\n");
    uint32_t ps = 0;
    ASSERT_EQ(dev->CreatePixelShader(code, &ps), GPU_OK);
    gpu_ReleaseShaderCode(code);
    dev->SetPixelShader(ps);
    std::vector<uint32_t> single, looped;
    drawBoth(&single, &looped);
    EXPECT_EQ(loopPrograms, 1u);
    EXPECT_LE(gpuTest_WorstChannel(single, looped), 1);
}

TEST_F(ConstantLoop, draws_one_by_one_where_the_blend_is_not_one_one)
{
    // Each draw covers what the one before it drew: only the last set shows.
    dev->SetRenderState(GPU_RS_SRCBLEND, GPU_BLEND_SRCALPHA);
    // The vertex alpha is 255 and each set's c[21] has alpha 1, so every draw is opaque and
    // replaces the one before. A sum of the sets would give a different picture.
    dev->SetRenderState(GPU_RS_DESTBLEND, GPU_BLEND_INVSRCALPHA);
    std::vector<uint32_t> single, looped;
    drawBoth(&single, &looped);
    EXPECT_EQ(loopPrograms, 0u); // no program of the loop's own
    // The match must be exact here, because the device makes the same three draws in both passes
    // and no rounding differs.
    EXPECT_EQ(gpuTest_WorstChannel(single, looped), 0);
}

TEST_F(ConstantLoop, refuses_more_sets_or_registers_than_it_holds)
{
    // There is room for five registers in each of the most sets allowed, so the refused calls
    // below also point at enough data.
    float data[GPU_LOOP_MAX * 5][4] = {};
    EXPECT_EQ(dev->SetConstantLoop(21, 3, GPU_LOOP_MAX + 1, GPU_LOOP_D0, &data[0][0]), GPU_ERR_INVALIDCALL);
    // The register count of a set has its own limit: three are accepted below, five are not.
    EXPECT_EQ(dev->SetConstantLoop(21, 5, 2, GPU_LOOP_D0, &data[0][0]), GPU_ERR_INVALIDCALL);
    // Registers 94, 95 and 96 would be needed, and 96 is past the end of the vertex constants.
    EXPECT_EQ(dev->SetConstantLoop(94, 3, 2, GPU_LOOP_D0, &data[0][0]), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetConstantLoop(21, 3, 2, GPU_LOOP_D0, nullptr), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetConstantLoop(21, 3, GPU_LOOP_MAX, GPU_LOOP_D0, &data[0][0]), GPU_OK);
    // A null pointer is accepted with a count of zero, the call that ends a loop, though it was
    // refused above with two sets.
    EXPECT_EQ(dev->SetConstantLoop(0, 0, 0, 0, nullptr), GPU_OK);
}

} // namespace
