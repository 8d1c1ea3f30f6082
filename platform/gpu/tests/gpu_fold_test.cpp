// Pass groups: a batch's passes drawn as one draw give what the passes give drawn one by one.
#include "platform/gpu/tests/gpu_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TexVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};

const GpuDeclElement kDecl[] = {{GPU_VSREG_POSITION, GPU_DECL_FLOAT3},
                                {GPU_VSREG_DIFFUSE, GPU_DECL_D3DCOLOR},
                                {GPU_VSREG_TEXCOORD0, GPU_DECL_FLOAT2}};

// The passes of the group: how each blends, tests depth and alpha, and what it runs.
struct PassCase {
    const char* name;
    uint32_t passes;
    uint32_t src1, dst1; // pass 1's blend (ONE, ZERO: none)
    uint32_t zfunc1;
    bool loop1;      // pass 1 adds three lights in one loop
    bool alphaTest0; // pass 0 alpha tested
    bool fog;        // vertex fog in every pass
    bool folds;
    bool otherPlacing = false; // pass 1's shader places its vertices with statements of its own
};

const PassCase kCases[] = {
    {"sun_lights_and_multiply", 3, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_CMP_LESSEQUAL, true, false, false, true},
    {"fogged_passes", 3, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_CMP_EQUAL, true, false, true, true},
    {"alpha_blended_second_pass", 2, GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA, GPU_CMP_LESSEQUAL, false, false, false,
     true},
    {"replacing_second_pass", 2, GPU_BLEND_ONE, GPU_BLEND_ZERO, GPU_CMP_EQUAL, false, false, false, true},
    {"alpha_tested_first_pass", 3, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_CMP_LESSEQUAL, true, true, false, false},
    {"second_pass_that_ignores_depth", 2, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_CMP_ALWAYS, false, false, false, false},
    {"saturating_blend", 2, GPU_BLEND_SRCALPHASAT, GPU_BLEND_ONE, GPU_CMP_LESSEQUAL, false, false, false, false},
    {"second_pass_placed_its_own_way", 2, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_CMP_LESSEQUAL, false, false, false, false,
     true},
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class PassGroups : public GpuDeviceTest<32, 24>, public ::testing::WithParamInterface<PassCase> {
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        // Two triangles: the far one half covered by the near one, colours varying across both.
        const TexVertex v[6] = {{-1, -1, 0.6f, 0xFFFF2040u, 0, 0}, {3, -1, 0.6f, 0xFF20FF80u, 4, 0},
                                {-1, 3, 0.6f, 0xC04080FFu, 0, 4},  {-1, -1, 0.2f, 0xFF8080FFu, 0, 0},
                                {1, -1, 0.2f, 0x80FF8020u, 2, 0},  {-1, 1, 0.2f, 0xFF20C040u, 0, 2}};
        ASSERT_EQ(dev->CreateVertexBuffer(sizeof v, 0, 0, GPU_POOL_MANAGED, &vb), GPU_OK);
        uint8_t* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), GPU_OK);
        std::memcpy(p, v, sizeof v);
        ASSERT_EQ(vb->Unlock(), GPU_OK);
        // The near triangle first: the far one is drawn behind it.
        const uint16_t idx[6] = {3, 4, 5, 0, 1, 2};
        ASSERT_EQ(dev->CreateIndexBuffer(sizeof idx, 0, GPU_FMT_INDEX16, GPU_POOL_MANAGED, &ib), GPU_OK);
        ASSERT_EQ(ib->Lock(0, 0, &p, 0), GPU_OK);
        std::memcpy(p, idx, sizeof idx);
        ASSERT_EQ(ib->Unlock(), GPU_OK);
        ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &tex), GPU_OK);
        uint32_t px[16];
        for (int i = 0; i < 16; i++)
            px[i] = ((i + i / 4) & 1) ? 0xFFE0C0A0u : 0x60406080u;
        ASSERT_EQ(tex->UploadLevelARGB(0, px, 16), GPU_OK);
        sun = shader("vs.1.1\noPos = v0;\noD0 = v5;\noD1 = vec4(0.1, 0.05, 0.0, 0.0);\noT0 = v7;\n"
                     "oFog = c[20].x;\n");
        lights = shader("vs.1.1\noPos = v0;\noD0 = v5 * c[21];\noD1 = c[22];\noFog = c[20].y;\n");
        placed = shader("vs.1.1\noPos = v0 * 1.0;\noD0 = v5 * c[21];\noD1 = c[22];\n");
        unlit = shader("vs.1.1\noPos = v0;\noD0 = vec4(0.9, 0.7, 0.8, 1.0);\noT0 = v7;\noFog = c[20].z;\n");
        const float fog[4] = {0.8f, 0.5f, 0.3f, 0};
        dev->SetVertexShaderConstant(20, fog, 1);
        dev->SetVertexShaderConstant(21, &kLights[0][0][0], 2);
        dev->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_TRUE);
        dev->SetRenderState(GPU_RS_FOGCOLOR, 0x00402010u);
        dev->SetRenderState(GPU_RS_ALPHAREF, 0x90);
        dev->SetRenderState(GPU_RS_ALPHAFUNC, GPU_CMP_GREATER);
        dev->SetStreamSource(0, vb, sizeof(TexVertex));
        dev->SetIndices(ib, 0);
    }
    void TearDown() override
    {
        for (uint32_t h : {sun, lights, unlit, placed})
            if (h)
                dev->DeleteVertexShader(h);
        if (tex)
            tex->Release();
        if (vb)
            vb->Release();
        if (ib)
            ib->Release();
        GpuDeviceTest::TearDown();
    }
    uint32_t shader(const char* text)
    {
        GpuShaderCode* code = nullptr;
        std::string why;
        EXPECT_EQ(gpu_AssembleShader(text, uint32_t(std::strlen(text)), &code, &why), GPU_OK) << why;
        uint32_t h = 0;
        EXPECT_EQ(dev->CreateVertexShader(kDecl, 3, code, 0, &h), GPU_OK);
        gpu_ReleaseShaderCode(code);
        return h;
    }
    void stage0(uint32_t op, uint32_t arg1, GpuTexture* t)
    {
        dev->SetTexture(0, t);
        dev->SetTextureStageState(0, GPU_TSS_COLOROP, op);
        dev->SetTextureStageState(0, GPU_TSS_COLORARG1, arg1);
        dev->SetTextureStageState(0, GPU_TSS_COLORARG2, GPU_TA_DIFFUSE);
        dev->SetTextureStageState(0, GPU_TSS_ALPHAOP, op);
        dev->SetTextureStageState(0, GPU_TSS_ALPHAARG1, arg1);
        dev->SetTextureStageState(0, GPU_TSS_ALPHAARG2, GPU_TA_DIFFUSE);
    }
    void blend(uint32_t src, uint32_t dst)
    {
        bool on = !(src == GPU_BLEND_ONE && dst == GPU_BLEND_ZERO);
        dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, on ? 1 : 0);
        dev->SetRenderState(GPU_RS_SRCBLEND, src);
        dev->SetRenderState(GPU_RS_DESTBLEND, dst);
    }
    void draw() { ASSERT_EQ(dev->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, 6, 0, 2), GPU_OK); }
    // The passes of the case as a model's batch has them.
    void passes(const PassCase& c)
    {
        dev->SetRenderState(GPU_RS_FOGENABLE, c.fog ? 1 : 0);
        // 0: opaque, textured, writing depth.
        dev->SetVertexShader(sun);
        stage0(GPU_TOP_MODULATE, GPU_TA_TEXTURE, tex);
        dev->SetRenderState(GPU_RS_SPECULARENABLE, 1);
        blend(GPU_BLEND_ONE, GPU_BLEND_ZERO);
        dev->SetRenderState(GPU_RS_ZFUNC, GPU_CMP_LESSEQUAL);
        dev->SetRenderState(GPU_RS_ZWRITEENABLE, 1);
        dev->SetRenderState(GPU_RS_ALPHATESTENABLE, c.alphaTest0 ? 1 : 0);
        draw();
        dev->SetRenderState(GPU_RS_ALPHATESTENABLE, 0);
        dev->SetRenderState(GPU_RS_SPECULARENABLE, 0);
        // 1: the lights, on the same depth.
        dev->SetVertexShader(c.otherPlacing ? placed : lights);
        stage0(GPU_TOP_MODULATE, GPU_TA_SPECULAR, nullptr);
        blend(c.src1, c.dst1);
        dev->SetRenderState(GPU_RS_ZFUNC, c.zfunc1);
        dev->SetRenderState(GPU_RS_ZWRITEENABLE, 0);
        if (c.loop1) {
            ASSERT_EQ(dev->SetConstantLoop(21, 2, 3, GPU_LOOP_D0 | GPU_LOOP_D1, loopSets), GPU_OK);
        }
        draw();
        ASSERT_EQ(dev->SetConstantLoop(0, 0, 0, 0, nullptr), GPU_OK);
        if (c.passes < 3)
            return;
        // 2: the texture multiplied in.
        dev->SetVertexShader(unlit);
        stage0(GPU_TOP_MODULATE, GPU_TA_TEXTURE, tex);
        blend(GPU_BLEND_DESTCOLOR, GPU_BLEND_ZERO);
        dev->SetRenderState(GPU_RS_ZFUNC, GPU_CMP_LESSEQUAL);
        draw();
    }
    std::vector<uint32_t> frame(const PassCase& c, bool grouped)
    {
        dev->SetPassFolding(grouped);
        EXPECT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0xFF305070u, 1, 0), GPU_OK);
        EXPECT_EQ(dev->BeginPassGroup(), GPU_OK);
        passes(c);
        EXPECT_EQ(dev->EndPassGroup(), GPU_OK);
        std::vector<uint32_t> px(size_t(kW) * kH);
        EXPECT_EQ(dev->ReadPixels(0, 0, kW, kH, px.data()), GPU_OK);
        return px;
    }
    // Colour and specular of each light; the third saturates green with the first two.
    static constexpr float kLights[3][2][4] = {{{0.5f, 0.25f, 0.1f, 1}, {0.1f, 0.0f, 0.2f, 0}},
                                               {{0.3f, 0.6f, 0.2f, 1}, {0.0f, 0.1f, 0.0f, 0}},
                                               {{0.9f, 0.5f, 0.4f, 1}, {0.2f, 0.2f, 0.1f, 0}}};
    const float* loopSets = &kLights[0][0][0]; // the light loop's sets
    GpuVertexBuffer* vb = nullptr;
    GpuIndexBuffer* ib = nullptr;
    GpuTexture* tex = nullptr;
    uint32_t sun = 0, lights = 0, unlit = 0, placed = 0;
};

TEST_P(PassGroups, one_draw_gives_what_the_passes_give_one_by_one)
{
    const PassCase& c = GetParam();
    std::vector<uint32_t> single = frame(c, false);
    uint32_t before = dev->foldedDraws();
    std::vector<uint32_t> grouped = frame(c, true);
    EXPECT_EQ(dev->foldedDraws() - before, c.folds ? 1u : 0u);
    EXPECT_LE(gpuTest_WorstChannel(single, grouped), c.folds ? 1 : 0);
    // Both triangles show: the near one bottom left, the far one top right.
    const size_t nearPx = size_t(kH - 3) * kW + 2, farPx = size_t(2) * kW + kW - 3;
    EXPECT_NE(single[nearPx], single[farPx]);
    EXPECT_NE(single[farPx], 0xFF305070u);
    // A second frame draws the same: nothing of the group stays behind.
    EXPECT_EQ(gpuTest_WorstChannel(grouped, frame(c, true)), 0);
}

INSTANTIATE_TEST_SUITE_P(Passes, PassGroups, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.name); });

// Held groups: those that fold to one opaque depth-writing draw wait in a scene
// and are drawn together; what a frame shows stays what the plain order shows.
class HeldGroups : public PassGroups {
protected:
    // Six screen vertices of two triangles, depth z, colour c, shifted right by dx.
    GpuVertexBuffer* screenTriangles(float z, uint32_t c, float dx)
    {
        const TlVertex v[6] = {{dx + 2, 2, z, 1, c}, {dx + 20, 2, z, 1, c}, {dx + 2, 20, z, 1, c},
                               {dx + 8, 8, z, 1, c}, {dx + 30, 8, z, 1, c}, {dx + 8, 22, z, 1, c}};
        GpuVertexBuffer* b = nullptr;
        EXPECT_EQ(dev->CreateVertexBuffer(sizeof v, 0, 0, GPU_POOL_MANAGED, &b), GPU_OK);
        uint8_t* p = nullptr;
        EXPECT_EQ(b->Lock(0, 0, &p, 0), GPU_OK);
        std::memcpy(p, v, sizeof v);
        EXPECT_EQ(b->Unlock(), GPU_OK);
        return b;
    }
    // A fixed-function draw of screen triangles: opaque and depth-writing, or blended without depth writes.
    void screenDraw(GpuVertexBuffer* b, bool blended)
    {
        dev->SetVertexShader(GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE);
        stage0(GPU_TOP_SELECTARG2, GPU_TA_TEXTURE, nullptr);
        dev->SetRenderState(GPU_RS_FOGENABLE, 0);
        blend(blended ? GPU_BLEND_SRCALPHA : GPU_BLEND_ONE, blended ? GPU_BLEND_INVSRCALPHA : GPU_BLEND_ZERO);
        dev->SetRenderState(GPU_RS_ZFUNC, GPU_CMP_LESSEQUAL);
        dev->SetRenderState(GPU_RS_ZWRITEENABLE, blended ? 0 : 1);
        dev->SetStreamSource(0, b, sizeof(TlVertex));
        dev->SetIndices(ib, 0);
        draw();
    }
    void group(GpuVertexBuffer* b, uint32_t baseVertex, const PassCase& c = kCases[0])
    {
        dev->SetStreamSource(0, b, sizeof(TexVertex));
        dev->SetIndices(ib, baseVertex);
        ASSERT_EQ(dev->BeginPassGroup(), GPU_OK);
        passes(c);
        ASSERT_EQ(dev->EndPassGroup(), GPU_OK);
    }
    std::vector<uint32_t> read()
    {
        std::vector<uint32_t> px(size_t(kW) * kH);
        EXPECT_EQ(dev->ReadPixels(0, 0, kW, kH, px.data()), GPU_OK);
        return px;
    }
};

TEST_F(HeldGroups, a_scene_with_a_blended_draw_between_groups_shows_what_the_plain_order_shows)
{
    GpuVertexBuffer* opaque = screenTriangles(0.4f, 0xFF20E040u, 0);
    GpuVertexBuffer* glass = screenTriangles(0.1f, 0x80E02020u, 2);
    auto scene = [&](bool held) {
        dev->SetDrawHolding(held);
        EXPECT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0xFF305070u, 1, 0), GPU_OK);
        EXPECT_EQ(dev->BeginScene(), GPU_OK);
        group(vb, 0);
        screenDraw(opaque, false); // passes the held group
        group(vb, 0);              // the same model again: ties with the first, pass for pass
        screenDraw(glass, true);   // blended: the held groups go first
        group(vb, 0);
        EXPECT_EQ(dev->EndScene(), GPU_OK);
        return read();
    };
    uint32_t switches = dev->programSwitches();
    const std::vector<uint32_t> plain = scene(false);
    const uint32_t plainSwitches = dev->programSwitches() - switches;
    const uint32_t before = dev->foldedDraws();
    switches = dev->programSwitches();
    const std::vector<uint32_t> held = scene(true);
    EXPECT_EQ(dev->foldedDraws() - before, 3u);
    // The first two groups were drawn together, after the opaque draw.
    EXPECT_EQ(dev->programSwitches() - switches, plainSwitches - 1);
    EXPECT_LE(gpuTest_WorstChannel(plain, held), 1);
    EXPECT_NE(plain[size_t(kH - 3) * kW + 2], 0xFF305070u); // the model shows
    opaque->Release();
    glass->Release();
}

TEST_F(HeldGroups, a_group_held_like_an_earlier_one_draws_with_its_own_constants)
{
    // The second group has the first's passes and vertices, another light colour for
    // its replacing pass; it ties with the first pass for pass, so what shows is its own.
    const PassCase& replacing = kCases[3];
    const float other[2][4] = {{0.2f, 0.9f, 0.4f, 1.0f}, {0.5f, 0.1f, 0.3f, 0.0f}};
    auto scene = [&](bool held, int groups) {
        dev->SetDrawHolding(held);
        dev->SetVertexShaderConstant(21, &kLights[0][0][0], 2);
        EXPECT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0xFF305070u, 1, 0), GPU_OK);
        EXPECT_EQ(dev->BeginScene(), GPU_OK);
        group(vb, 0, replacing);
        if (groups == 2) {
            dev->SetVertexShaderConstant(21, &other[0][0], 2);
            group(vb, 0, replacing);
        }
        EXPECT_EQ(dev->EndScene(), GPU_OK);
        return read();
    };
    const std::vector<uint32_t> plain = scene(false, 2);
    const uint32_t before = dev->foldedDraws();
    const std::vector<uint32_t> held = scene(true, 2);
    EXPECT_EQ(dev->foldedDraws() - before, 2u);
    EXPECT_LE(gpuTest_WorstChannel(plain, held), 1);
    EXPECT_GT(gpuTest_WorstChannel(scene(false, 1), held), 8) << "the second group's colour shows";
}

TEST_F(HeldGroups, a_group_held_like_an_earlier_one_keeps_its_own_light_sets_folded_or_drawn_pass_by_pass)
{
    // The second group has the first's passes, vertices and light loop, other lights.
    // A viewport moved before the held groups are drawn makes them go pass by pass,
    // each in the state it was taken in.
    const float others[3][2][4] = {{{0.1f, 0.8f, 0.9f, 1}, {0.3f, 0.0f, 0.0f, 0}},
                                   {{0.6f, 0.1f, 0.1f, 1}, {0.0f, 0.0f, 0.4f, 0}},
                                   {{0.2f, 0.2f, 0.7f, 1}, {0.1f, 0.3f, 0.1f, 0}}};
    const GpuViewport moved{0, 0, kW / 2, kH / 2, 0.0f, 1.0f};
    for (bool viewportMoves : {false, true}) {
        SCOPED_TRACE(viewportMoves ? "drawn pass by pass" : "folded");
        auto scene = [&](bool held, int groups) {
            const GpuViewport whole{0, 0, kW, kH, 0.0f, 1.0f};
            dev->SetViewport(&whole);
            dev->SetDrawHolding(held);
            EXPECT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0xFF305070u, 1, 0), GPU_OK);
            EXPECT_EQ(dev->BeginScene(), GPU_OK);
            loopSets = &kLights[0][0][0];
            group(vb, 0);
            if (groups == 2) {
                loopSets = &others[0][0][0];
                group(vb, 0);
            }
            if (viewportMoves)
                dev->SetViewport(&moved);
            EXPECT_EQ(dev->EndScene(), GPU_OK);
            dev->SetViewport(&whole);
            return read();
        };
        const std::vector<uint32_t> plain = scene(false, 2);
        const uint32_t before = dev->foldedDraws();
        const std::vector<uint32_t> held = scene(true, 2);
        EXPECT_EQ(dev->foldedDraws() - before, viewportMoves ? 0u : 2u);
        EXPECT_LE(gpuTest_WorstChannel(plain, held), 1);
        EXPECT_GT(gpuTest_WorstChannel(scene(false, 1), held), 8) << "the second group's lights show";
    }
    loopSets = &kLights[0][0][0];
}

TEST_F(HeldGroups, a_buffer_update_between_two_held_groups_shows_in_the_second_only)
{
    // Two copies of the model side by side in one buffer: the second 16 pixels right.
    TexVertex v[12];
    auto fill = [&](uint32_t colour) {
        const TexVertex base[6] = {{-1, -1, 0.6f, colour, 0, 0},    {0, -1, 0.6f, colour, 4, 0},
                                   {-1, 1, 0.6f, colour, 0, 4},     {-1, -1, 0.2f, colour, 0, 0},
                                   {-0.5f, -1, 0.2f, colour, 2, 0}, {-1, 0, 0.2f, colour, 0, 2}};
        for (int i = 0; i < 12; i++) {
            v[i] = base[i % 6];
            v[i].x += i < 6 ? 0.0f : 1.0f;
        }
    };
    GpuVertexBuffer* pair = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(sizeof v, 0, 0, GPU_POOL_MANAGED, &pair), GPU_OK);
    auto upload = [&](uint32_t colour) {
        fill(colour);
        uint8_t* p = nullptr;
        ASSERT_EQ(pair->Lock(0, 0, &p, 0), GPU_OK);
        std::memcpy(p, v, sizeof v);
        ASSERT_EQ(pair->Unlock(), GPU_OK);
    };
    auto scene = [&](bool held, bool update) {
        dev->SetDrawHolding(held);
        upload(0xFFFF2040u);
        EXPECT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0xFF305070u, 1, 0), GPU_OK);
        EXPECT_EQ(dev->BeginScene(), GPU_OK);
        group(pair, 0);
        if (update)
            upload(0xFF2040FFu);
        group(pair, 6);
        EXPECT_EQ(dev->EndScene(), GPU_OK);
        return read();
    };
    const size_t left = size_t(kH - 3) * kW + 2, right = left + 16;
    const std::vector<uint32_t> plain = scene(false, true);
    const uint32_t before = dev->foldedDraws();
    const std::vector<uint32_t> held = scene(true, true);
    EXPECT_EQ(dev->foldedDraws() - before, 2u);
    EXPECT_LE(gpuTest_WorstChannel(plain, held), 1);
    // The first copy keeps the old colour, the second has the new one.
    const std::vector<uint32_t> old = scene(true, false);
    EXPECT_EQ(held[left], old[left]);
    EXPECT_NE(held[right], old[right]);
    pair->Release();
}

class PassGroupEdges : public GpuDeviceTest<16, 16> {};

TEST_F(PassGroupEdges, a_draw_of_another_kind_inside_a_group_comes_after_the_passes_taken)
{
    // Plain vertices without a shader of ours: the group gives up and draws in order.
    dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(GPU_RS_SRCBLEND, GPU_BLEND_ONE);
    dev->SetRenderState(GPU_RS_DESTBLEND, GPU_BLEND_ZERO);
    dev->SetVertexShader(GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE);
    const TlVertex red[3] = {
        {0, 0, 0.5f, 1, 0xFFFF0000u}, {32, 0, 0.5f, 1, 0xFFFF0000u}, {0, 32, 0.5f, 1, 0xFFFF0000u}};
    const TlVertex blue[3] = {
        {0, 0, 0.5f, 1, 0xFF0000FFu}, {32, 0, 0.5f, 1, 0xFF0000FFu}, {0, 32, 0.5f, 1, 0xFF0000FFu}};
    ASSERT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000u, 1, 0), GPU_OK);
    ASSERT_EQ(dev->BeginPassGroup(), GPU_OK);
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, red, sizeof(TlVertex)), GPU_OK);
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, blue, sizeof(TlVertex)), GPU_OK);
    ASSERT_EQ(dev->EndPassGroup(), GPU_OK);
    uint32_t px = 0;
    ASSERT_EQ(dev->ReadPixels(4, 4, 1, 1, &px), GPU_OK);
    EXPECT_EQ(px & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PassGroupEdges, groups_do_not_nest_and_an_end_without_a_group_is_harmless)
{
    EXPECT_EQ(dev->EndPassGroup(), GPU_OK);
    ASSERT_EQ(dev->BeginPassGroup(), GPU_OK);
    EXPECT_EQ(dev->BeginPassGroup(), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(dev->EndPassGroup(), GPU_OK);
    EXPECT_EQ(dev->EndPassGroup(), GPU_OK);
    EXPECT_EQ(dev->foldedDraws(), 0u);
}

} // namespace
