// The model shaders on the device: every one builds, every pass pairs its
// vertex shader with the fragment stage it is drawn with, and a few blocks
// draw the colours worked out by hand.
#include "glib2/resources/material.h"
#include "render/models/model_shader.h"
#include "render/models/tests/model_fixture.h"

#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace {

using modeltest::Models;
using modeltest::writeModel;

// The names serve both as keys for model_FindShader and as labels in failure messages. The totals
// asserted below depend on the lengths of the two lists: 23 here and 8 in the next make 31. A name
// added to either list also has to turn up in a pass of the pairing test further down.
const char* const kVertexShaders[] = {
    "VS_BumpSun",       "VS_SpecSun",       "VS_SpecSun1",      "VS_SpecPoint",   "VS_SpecPoint1",    "VS_BumpPoint",
    "VS_BumpSunObject", "VS_SpecSunObject", "VS_AttenPoint",    "VS_BumpSunB",    "VS_BumpSunB3",     "VS_Unlit",
    "VS_IllumMap",      "VS_Reflect",       "VS_SkinLit0",      "VS_SkinLit1",    "VS_SkinLit2",      "VS_SkinLit3",
    "VS_SkinUnlit",     "VS_SkinBumpSun",   "VS_SkinBumpPoint", "VS_SkinSpecSun", "VS_SkinSpecPoint",
};
const char* const kPixelShaders[] = {"PS_BumpDiffuse", "PS_BumpDiffuseDetail", "PS_BumpLightMap",  "PS_IllumGradient",
                                     "PS_ReflectTint", "PS_Reflect",           "PS_AlphaToColour", "PS_BumpSpecGloss"};

// Checks the full life of the shader handles: each is built, odd where it names a vertex shader,
// and distinct. Shutdown must then both release the device objects and set the globals back to 0,
// so that a stale handle can't be drawn with later.
TEST_F(Models, every_shader_is_built_and_released)
{
    std::set<uint32_t> handles;
    for (const char* n : kVertexShaders) {
        ASSERT_NE(model_FindShader(n), nullptr) << n;
        EXPECT_NE(*model_FindShader(n), 0u) << n;
        EXPECT_EQ(*model_FindShader(n) & 1, 1u) << n; // a handle, not a vertex format
        handles.insert(*model_FindShader(n));
        // rfind with start position 0 can only match at the very beginning, so this is a prefix
        // test: the text has to open with its version line.
        EXPECT_EQ(std::string(model_ShaderText(n)).rfind("vs.1.1\n", 0), 0u) << n;
    }
    for (const char* n : kPixelShaders) {
        EXPECT_NE(*model_FindShader(n), 0u) << n;
        // The top bit keeps pixel shader numbers apart from vertex shader numbers in the one set.
        // Without it, a pixel shader that shared its number with a vertex shader would merge with
        // it and the count of 31 would fall short.
        handles.insert(*model_FindShader(n) | 0x80000000u);
    }
    EXPECT_EQ(handles.size(), 31u);
    EXPECT_NE(VS_DeclTangent, 0u);
    EXPECT_NE(VS_DeclSkin, 0u);
    // The 31 shaders plus the two declarations, VS_DeclTangent and VS_DeclSkin, which take device
    // handles too.
    EXPECT_EQ(device->liveShaderCount(), 33u);
    model_Shutdown();
    EXPECT_EQ(device->liveShaderCount(), 0u);
    EXPECT_EQ(VS_BumpSun, 0u);
    EXPECT_EQ(PS_Reflect, 0u);
}

struct Created {
    // The fields of one recorded creation, in the order of the text line. The handle and the usage
    // are written in hexadecimal, the count and the code in decimal.
    uint32_t handle, count, code, usage;
};

std::vector<Created> createdShaders(GpuDevice* dev)
{
    std::vector<Created> out;
    // Keeps the order of the calls and skips every other kind of line. The prefix with its
    // trailing space is 19 characters long, which is where the cut below starts.
    for (const std::string& line : dev->record()) {
        if (line.rfind("CreateVertexShader ", 0) != 0)
            continue;
        std::istringstream s(line.substr(19));
        Created c{};
        // The number base of a stream stays set until it is changed, so it is switched before each
        // group. Reading the count as hexadecimal would turn 10 into 16 without any error.
        s >> std::hex >> c.handle >> std::dec >> c.count >> c.code >> std::hex >> c.usage;
        out.push_back(c);
    }
    return out;
}

TEST_F(Models, without_shaders_allowed_vertex_shaders_run_in_software_and_no_pixel_shader_is_made)
{
    // The recording encloses model_Init alone, so the list parsed below holds what this start
    // created.
    device->StartRecording();
    model_Init(6); // the "disable_shaders" option
    device->StopRecording();
    for (const char* n : kPixelShaders)
        EXPECT_EQ(*model_FindShader(n), 0u) << n;
    std::vector<Created> made = createdShaders(device);
    // 23 vertex shaders and 2 declarations. Pixel shaders are checked by their zero handles above,
    // since createdShaders only reads vertex shader lines.
    ASSERT_EQ(made.size(), 25u);
    int software = 0;
    // A code of 1 marks the creations that carry shader text. The two declarations don't, so they
    // are left out of the 23 and checked by handle in the second loop.
    for (const Created& c : made)
        if (c.code == 1) {
            EXPECT_EQ(c.usage, uint32_t(GPU_USAGE_SOFTWAREPROCESSING));
            software++;
        }
    EXPECT_EQ(software, 23);
    // The declarations alone: the tangent one in hardware (transform and lighting are),
    // the skin one in software (no indexed blending).
    for (const Created& c : made) {
        if (c.handle == VS_DeclTangent) {
            EXPECT_EQ(c.usage, 0u);
        }
        if (c.handle == VS_DeclSkin) {
            EXPECT_EQ(c.usage, uint32_t(GPU_USAGE_SOFTWAREPROCESSING));
        }
    }
}

// A rigid model with a section of every shader mode, each normal-mapped and textured.
Dk3diModel everyRigidMode()
{
    Dk3diModel m = modeltest::plainModel(8, 0);
    m.tangents = true;
    m.textures = {{"rock.tga", "", 1, 0, 16, 16}, {"detail.tga", "", 2, 0, 16, 16}};
    struct Mode {
        uint8_t mode;
        bool extension;
    } modes[] = {{0, false}, {1, false}, {8, false}, {20, false}, {2, false}, {2, true},   {3, false},
                 {4, false}, {4, true},  {5, false}, {6, true},   {7, false}, {11, false}, {12, false}};
    // These are references to the vectors themselves, not to their elements, so they stay valid
    // while the loop below makes both vectors grow.
    auto& sections = m.parts[0].sections;
    auto& batches = m.parts[0].groups[0].lists[0].first;
    for (const Mode& md : modes) {
        Dk3diSection s;
        s.flags = 0x200;
        s.shaderMode = md.mode;
        s.colourMode = 2;
        s.tex[0] = s.tex[1] = s.tex[2] = 1;
        s.extension = md.extension;
        Dk3diBatch b;
        // Read before the push, so it is the index the section is about to get. Extension sections
        // shift the later ones: the entry {2, true} becomes section 5, its extension section 6,
        // and mode 3 after it section 7.
        b.section = int32_t(sections.size());
        b.indices = {0, 1, 2};
        batches.push_back(b);
        sections.push_back(s);
        // The second texture is read from the section that follows its owner, so the extension has
        // to be pushed straight after it. It gets no batch: the 14 modes give 14 batches but 17
        // sections.
        if (md.extension) {
            Dk3diSection e;
            e.colourMode = 2;
            e.tex[0] = e.tex[1] = e.tex[2] = 2;
            sections.push_back(e);
        }
    }
    return m;
}

Dk3diModel everySkinMode()
{
    Dk3diModel m = modeltest::skinModel(8, 0);
    m.textures = {{"skin.tga", "", 1, 0, 16, 16}};
    for (uint8_t mode : {0, 8, 11, 12}) {
        Dk3diSection s;
        // Mode 0 goes without the normal map flag, which leads to the lit skin shaders that vary
        // with the number of lights. The other modes set it and so reach the bump and specular
        // ones.
        s.flags = mode ? 0x200 : 0;
        s.shaderMode = mode;
        s.colourMode = 2;
        s.tex[0] = s.tex[1] = s.tex[2] = 1;
        Dk3diBatch b;
        b.section = int32_t(m.parts[0].sections.size());
        b.indices = {0, 1, 2};
        b.palette = {0, 1};
        m.parts[0].skinLists[0].first.push_back(b);
        m.parts[0].sections.push_back(s);
    }
    return m;
}

const char* nameOf(uint32_t h, bool pixel)
{
    // Searches by handle, the reverse of model_FindShader. The caller says which kind it wants
    // because the two kinds may share numbers. Both arms build a vector since the arrays differ in
    // length and a conditional needs one type; the vector lives until the loop ends, and the
    // returned text is a literal that outlives it.
    for (const char* n : pixel ? std::vector<const char*>(std::begin(kPixelShaders), std::end(kPixelShaders))
                               : std::vector<const char*>(std::begin(kVertexShaders), std::end(kVertexShaders)))
        if (*model_FindShader(n) == h)
            return n;
    return "?";
}

TEST_F(Models, every_pass_pairs_its_vertex_shader_with_its_fragment_stage)
{
    writeModel("rigid.3di", everyRigidMode());
    writeModel("skin.3di", everySkinMode());
    ModelRecord* rigid = load("rigid");
    ModelRecord* skin = load("skin");
    ASSERT_TRUE(rigid && skin);
    // The buffers and the pass tables must both exist before the walk: this call fills the slots
    // drawn from, and the next one attaches a pass table to the sections' materials.
    model_CreateVBs();
    model_LoadAllTextures();
    std::set<std::string> vsSeen, psSeen;
    int pairs = 0;
    for (ModelRecord* r : {rigid, skin}) {
        const RenderPart* part = r->header.parts[0];
        const VbSlot& slot = r->slots.secondary;
        ASSERT_NE(slot.vb, nullptr);
        for (int32_t i = 0; i < part->batchCount; i++) {
            const IndexBatch& b = part->batches[i];
            const PassTable* t = b.material->passTable;
            ASSERT_NE(t, nullptr);
            for (int e = 0; e < t->count; e++) {
                const PassEntry& pe = t->entries[e];
                // The array holds one shader per light count. The set folds repeats, so a pass
                // with the same shader in every place is drawn once, while the lit skin pass is
                // drawn with each of its four.
                std::set<uint32_t> shaders(std::begin(pe.vertexShader), std::end(pe.vertexShader));
                shaders.erase(0u);
                if (!pe.material && shaders.empty())
                    continue; // an empty pass draws nothing
                if (shaders.empty())
                    shaders.insert(r->slots.vertexFormat); // the fixed-function path reads the declaration
                for (uint32_t vs : shaders) {
                    if (pe.material) {
                        ASSERT_EQ(Ghw.SelectMaterial(pe.material, 0), 0);
                    }
                    device->SetVertexShader(vs);
                    device->SetStreamSource(0, slot.vb, slot.stride);
                    // Several models can share a buffer, so the batch's own base is added to the
                    // place where the model starts in it. The first index is offset the same way
                    // in the draw below.
                    device->SetIndices(slot.ib, slot.baseVertex + uint32_t(b.baseVertex));
                    uint32_t passes = 0;
                    // The section number comes from the distance between the batch's section and
                    // the start of the part's array, so a failure names the exact section, entry
                    // and shader pair.
                    std::string what = std::string(r->name) + " section " +
                        std::to_string(b.material - part->sections) + " entry " + std::to_string(e) + " " +
                        nameOf(vs, false) + " with " +
                        (pe.material && pe.material->pixelShader ? nameOf(pe.material->pixelShader, true)
                                                                 : "the stages");
                    EXPECT_EQ(device->ValidateDevice(&passes), GPU_OK) << what;
                    EXPECT_EQ(device->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, uint32_t(b.vertexSpan),
                                                           slot.baseIndex + b.firstIndex, b.indexCount / 3),
                              GPU_OK)
                        << what;
                    // An even number is a vertex format, and an odd one that isn't in the list is
                    // a declaration. Neither counts as a shader that was seen.
                    if ((vs & 1) && std::string(nameOf(vs, false)) != "?")
                        vsSeen.insert(nameOf(vs, false));
                    if (pe.material && pe.material->pixelShader)
                        psSeen.insert(nameOf(pe.material->pixelShader, true));
                    pairs++;
                }
            }
        }
    }
    // Closes the circle: a shader that is built but reached by no mode fails here, so a new shader
    // needs a section in one of the two models above.
    for (const char* n : kVertexShaders)
        EXPECT_TRUE(vsSeen.count(n)) << n << " is in no pass";
    for (const char* n : kPixelShaders)
        EXPECT_TRUE(psSeen.count(n)) << n << " is in no pass";
    EXPECT_GT(pairs, 0);
}

// ---- blocks drawn: the colours come from the texts' formulas, worked out by hand ----

struct TangentVertex {
    // The order and sizes must agree with the declaration the rigid shaders read: 12 + 12 + 4 + 8
    // + 8 + 12 + 12 = 68 bytes. The struct is handed to the device as raw memory with its size as
    // the stride, so padding or a moved field would feed the wrong registers.
    float pos[3], normal[3];
    uint32_t colour;
    float uv0[2], uv1[2], tangent[3], binormal[3];
};
static_assert(sizeof(TangentVertex) == 68);

struct SkinVertex {
    // As above for the skin shaders: 12 + 12 + 4 + 12 + 4 + 8 + 8 = 60 bytes. The palette bytes
    // sit between the weights and the normal, each picking the bone for one weight.
    float pos[3], weights[3];
    uint8_t palette[4];
    float normal[3];
    uint32_t colour;
    float uv0[2], uv1[2];
};
static_assert(sizeof(SkinVertex) == 60);

class ShaderPixels : public Models {
protected:
    void SetUp() override
    {
        Models::SetUp();
        // Depth, culling, blending, alpha test and fog are all turned off, so the pixel read back
        // is the shader's output and nothing else.
        device->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_FALSE);
        device->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_NONE);
        device->SetRenderState(GPU_RS_ALPHABLENDENABLE, 0);
        device->SetRenderState(GPU_RS_ALPHATESTENABLE, 0);
        device->SetRenderState(GPU_RS_FOGENABLE, 0);
        // Stage 0 hands the vertex colour through untouched and stage 1 ends the chain. A test
        // that sets a pixel shader replaces these stages.
        device->SetTextureStageState(0, GPU_TSS_COLOROP, GPU_TOP_SELECTARG1);
        device->SetTextureStageState(0, GPU_TSS_COLORARG1, GPU_TA_DIFFUSE);
        device->SetTextureStageState(0, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1);
        device->SetTextureStageState(0, GPU_TSS_ALPHAARG1, GPU_TA_DIFFUSE);
        device->SetTextureStageState(1, GPU_TSS_COLOROP, GPU_TOP_DISABLE);
        device->SetPixelShader(0);
        // Clip-space positions: registers 0-3 and the world rows 4-7 are the identity.
        const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        c(0, id, 4);
        c(4, id, 4);
        set(10, 0, 0.5f, 1, 0.25f);
        set(14, -1, 1, 1, 1);
        set(20, 0, 0, 1, 0); // fog factor 1
        set(11, 0, 0, 0, 0);
        set(12, 0, 0, 0, 0);
    }
    void c(uint32_t reg, const float* v, uint32_t n) { device->SetVertexShaderConstant(reg, v, n); }
    void set(uint32_t reg, float x, float y, float z, float w)
    {
        const float v[4] = {x, y, z, w};
        c(reg, v, 1);
    }
    void rigidCover(uint32_t vs)
    {
        // One triangle larger than the screen: its corners (-1,-1), (3,-1) and (-1,3) enclose the
        // whole clip square. All corners carry the same normal, tangent and binormal, so the
        // colour is constant and any pixel may be read. Constants have to be set before the call,
        // as it draws at once.
        TangentVertex v[3] = {};
        const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
        for (int i = 0; i < 3; i++) {
            v[i].pos[0] = corners[i][0];
            v[i].pos[1] = corners[i][1];
            v[i].pos[2] = 0.5f;
            v[i].normal[1] = 1;
            v[i].tangent[0] = 1;
            v[i].binormal[2] = 1;
        }
        device->SetVertexShader(vs);
        ASSERT_EQ(device->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, v, sizeof(TangentVertex)), GPU_OK);
    }
    uint32_t at(int x, int y)
    {
        uint32_t p = 0;
        EXPECT_EQ(device->ReadPixels(x, y, 1, 1, &p), GPU_OK);
        // Drops the alpha byte, leaving red, green and blue from high to low as expectColour takes
        // them apart.
        return p & 0xFFFFFF;
    }
    static void expectColour(uint32_t got, int r, int g, int b)
    {
        // A tolerance of 2 steps per channel absorbs rounding: 0.5 x 255 is 127.5, which may
        // arrive as 127 or 128.
        EXPECT_NEAR(int((got >> 16) & 255), r, 2) << std::hex << got;
        EXPECT_NEAR(int((got >> 8) & 255), g, 2) << std::hex << got;
        EXPECT_NEAR(int(got & 255), b, 2) << std::hex << got;
    }
};

TEST_F(ShaderPixels, unlit_gives_half_grey)
{
    rigidCover(VS_Unlit);
    expectColour(at(kW / 2, kH / 2), 128, 128, 128);
}

TEST_F(ShaderPixels, the_sun_in_object_space_is_packed_into_the_colour)
{
    // -c[16] = (0.6, 0, 0.8); times c[14] = (-1, 1, 1): (-0.6, 0, 0.8) -> x 0.5 + 0.5.
    set(16, -0.6f, 0, -0.8f, 0.8f);
    rigidCover(VS_BumpSunObject);
    // Packing is v x 0.5 + 0.5: -0.6 gives 0.2 or 51, 0 gives 0.5 or 128, and 0.8 gives 0.9 or
    // 230.
    expectColour(at(kW / 2, kH / 2), 51, 128, 230);
}

TEST_F(ShaderPixels, the_sun_in_tangent_space_takes_tangent_binormal_normal)
{
    // Tangent x, binormal z, normal y: (T . -c16, B . -c16, N . -c16) = (0.6, 0.8, 0).
    set(16, -0.6f, 0, -0.8f, 0.8f);
    rigidCover(VS_BumpSun);
    // Packed as before, 0.6 gives 0.8 or 204, 0.8 gives 230 and 0 gives 128. The three values
    // differ, so swapping two of the axes would show.
    expectColour(at(kW / 2, kH / 2), 204, 230, 128);
}

TEST_F(ShaderPixels, skinning_moves_vertices_by_the_bone_of_their_palette_byte)
{
    // Bone 0 the identity; bone 1 moves one unit along x (transposed: the fourth column).
    const float bone0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Each row fills one register and is multiplied with (x, y, z, 1), so the 1 in the fourth
    // place of the first row adds 1 to x. A bone takes four registers, which puts bone 1 at 36.
    const float bone1[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    c(32, bone0, 4);
    c(36, bone1, 4);
    set(9, 1023, 1, 255, 0);
    SkinVertex v[3] = {};
    const float corners[3][2] = {{-0.9f, -0.5f}, {-0.1f, -0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 3; i++) {
        v[i].pos[0] = corners[i][0];
        v[i].pos[1] = corners[i][1];
        v[i].pos[2] = 0.5f;
        v[i].weights[0] = 1;
        v[i].palette[0] = 1; // all weight on palette byte 0, which names bone 1
    }
    // Cleared to black first, since the test also has to prove that the old place of the triangle
    // stays empty.
    device->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000u, 1, 0);
    device->SetVertexShader(VS_SkinUnlit);
    ASSERT_EQ(device->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, v, sizeof(SkinVertex)), GPU_OK);
    // Where the triangle was (x = -0.5 in clip space) nothing; one unit right of it, grey.
    EXPECT_EQ(at(kW / 4, kH / 2), 0u);
    // The triangle's middle moves from x = -0.5 to 0.5, which is three quarters across the screen.
    expectColour(at(kW * 3 / 4, kH / 2), 128, 128, 128);
}

GpuTexture* onePixel(GpuDevice* dev, uint32_t argb)
{
    // A single texel gives the same sample at any texture coordinate, so the zeroed coordinates of
    // the test vertices do no harm. The caller owns the texture and has to release it.
    GpuTexture* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(1, 1, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &t), GPU_OK);
    t->UploadLevelARGB(0, &argb, 4);
    return t;
}

TEST_F(ShaderPixels, alpha_to_colour_shows_the_alpha)
{
    // The colour is full white and only the alpha is 0x40, so a result of 64 can come from nowhere
    // but the alpha.
    GpuTexture* t = onePixel(device, 0x40FFFFFF);
    device->SetTexture(0, t);
    device->SetPixelShader(PS_AlphaToColour);
    rigidCover(VS_Unlit);
    expectColour(at(kW / 2, kH / 2), 64, 64, 64);
    // Taken off the stage before its release, so that the device isn't left with it bound for
    // later draws.
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(ShaderPixels, bump_diffuse_lights_the_texture_by_the_normal_map)
{
    // Light vector straight along the normal map's z: dot 1, so 2 x texture x sun colour.
    set(16, 0, 0, -1, 0.8f);
    const float sun[4] = {0.5f, 0.25f, 0.125f, 1};
    device->SetPixelShaderConstant(4, sun, 1);
    // The texel 80 80 FF unpacks to about (0, 0, 1). The light, (0, 0, 1) after the sign change,
    // is packed to the same colour, which gives the dot product of 1.
    GpuTexture* normal = onePixel(device, 0xFF8080FF);
    GpuTexture* white = onePixel(device, 0xFFFFFFFF);
    device->SetTexture(0, normal);
    device->SetTexture(1, white);
    device->SetPixelShader(PS_BumpDiffuse);
    rigidCover(VS_BumpSunObject);
    // With white as the texture this is twice the sun colour: 2 x 0.5 = 1 or 255, 2 x 0.25 = 0.5
    // or 128, and 2 x 0.125 = 0.25 or 64.
    expectColour(at(kW / 2, kH / 2), 255, 128, 64);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    normal->Release();
    white->Release();
}

} // namespace
