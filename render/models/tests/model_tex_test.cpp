// Model textures, section materials and pass tables.
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "render/models/model_shader.h"
#include "render/models/tests/model_fixture.h"
#include "testsupport/case_name.h"
#include "tools/datakit/dktga.h"

#include <cstring>

namespace {

using modeltest::Models;
using modeltest::plainModel;
using modeltest::skinModel;
using modeltest::writeModel;

// ---- material flags: the section's fields against the flag table, worked out by hand ----

struct FlagCase {
    // The text becomes the case name in the test output. The rows below fill the fields by
    // position, so a new field has to be added to every row in the same place.
    const char* what;
    uint8_t colourMode, alphaMode, blend;
    uint32_t sectionFlags;
    bool extensionClamped;
    uint32_t expected;
};

class MaterialFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(MaterialFlags, follow_the_section)
{
    const FlagCase& c = GetParam();
    // Two sections are needed because an extension is looked up in the section after its owner.
    // Everything is built in memory: the flags depend on these structs alone, so no device or file
    // takes part.
    PartSection sections[2] = {};
    sections[0].colourMode = c.colourMode;
    sections[0].alphaMode = c.alphaMode;
    sections[0].blendMode = c.blend;
    sections[0].flags = c.sectionFlags;
    sections[0].extension = c.extensionClamped ? 1 : 0;
    // Section flag 0x8 asks for clamping. Set on the second section it must show up as 0x2000000
    // in the first one's flags, whereas on the first itself it gives 0x1000000.
    sections[1].flags = c.extensionClamped ? 0x8 : 0;
    RenderPart part{};
    part.sections = sections;
    part.materialCount = 2;
    ModelRecord rec{};
    // All bits set, so the mask removes nothing and the table shows the bare result.
    rec.flagMask = 0xFFFFFFFFu;
    EXPECT_EQ(model_MaterialFlags(&rec, &part, &sections[0]), c.expected);
}

// Each row changes one thing against the plain or coloured one. Blend modes 2 to 6 add 0x100000
// for no depth writes; the fog bit 0x20000 stays for blend 0 and 2 and drops out for 3 to 6. The
// low four bits hold the resulting blend: 2 gives 1, 3 gives 11, 4 gives 2, 5 gives 8 and 6 gives
// 0.
const FlagCase kFlags[] = {
    {"plain", 0, 0, 0, 0, false, 0x20 | 0x20000},
    {"colour", 1, 1, 0, 0, false, 0x200 | 0x20 | 0x20000},
    {"textured colour and alpha", 2, 2, 0, 0, false, 0x600 | 0x50 | 0x20000},
    {"alpha mode 3", 1, 3, 0, 0, false, 0x200 | 0x20000},
    {"blend 2: fog, no depth writes", 1, 1, 2, 0, false, 0x200 | 0x20 | 1 | 0x100000 | 0x20000},
    {"blend 3: no depth writes, no fog", 1, 1, 3, 0, false, 0x200 | 0x20 | 11 | 0x100000},
    {"blend 4", 1, 1, 4, 0, false, 0x200 | 0x20 | 2 | 0x100000},
    {"blend 5", 1, 1, 5, 0, false, 0x200 | 0x20 | 8 | 0x100000},
    {"blend 6", 1, 1, 6, 0, false, 0x200 | 0x20 | 0x100000},
    {"alpha test", 1, 1, 0, 0x4, false, 0x200 | 0x20 | 0x20000 | 0x40000},
    {"clamp and no culling", 1, 1, 0, 0x9, false, 0x200 | 0x20 | 0x20000 | 0x1000000 | 0x400000},
    {"clamped extension", 1, 1, 0, 0, true, 0x200 | 0x20 | 0x20000 | 0x2000000},
};

INSTANTIATE_TEST_SUITE_P(Sections, MaterialFlags, ::testing::ValuesIn(kFlags),
                         [](const ::testing::TestParamInfo<FlagCase>& i) {
                             // The descriptions contain spaces and commas, which gtest doesn't
                             // accept in a case name, and names must be unique within the suite,
                             // so text and index are combined here.
                             return test_CaseName(i.index, i.param.what);
                         });

// Fixes the order of the two steps. Blend 3 sets 0x100000, the mask removes it and the load flags
// bring it back along with 0x200000, giving 0x30062B. With the load flags added before the mask,
// the bit would be lost and the result would be 0x20062B.
TEST(MaterialFlagsOfModel, the_mask_keeps_and_the_load_flags_add)
{
    PartSection s{};
    s.colourMode = 2;
    s.blendMode = 3;
    RenderPart part{};
    part.sections = &s;
    part.materialCount = 1;
    ModelRecord rec{};
    rec.flagMask = ~0x100000u;
    rec.loadFlags = 0x300000;
    EXPECT_EQ(model_MaterialFlags(&rec, &part, &s), ((0x600u | 0x20 | 11) & ~0x100000u) | 0x300000u);
}

// ---- textures ----

void writeTga(const std::string& name, int w, int h)
{
    // A file of one solid colour, since the tests ask which texture was found and not what it
    // shows. The stream is a temporary that closes at the end of its statement, so the file is
    // complete before anything loads it.
    std::vector<uint8_t> b = dktga_Build(uint32_t(w), uint32_t(h), std::vector<uint32_t>(size_t(w * h), 0xFF336699));
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Dk3diSection textured(int8_t id, uint8_t mode = 0, uint32_t flags = 0)
{
    // All three texture slots name the same id, so the choice of slot can't change which texture a
    // section ends up with.
    Dk3diSection s;
    s.colourMode = 2;
    s.tex[0] = s.tex[1] = s.tex[2] = id;
    s.shaderMode = mode;
    s.flags = flags;
    return s;
}

// A model with tangents and these sections over the textures a.tga (1) and b.tga (2).
Dk3diModel withSections(std::vector<Dk3diSection> sections)
{
    // The section count is read here, before the vector is moved into the part further down; after
    // the move it could no longer be relied on.
    Dk3diModel m = plainModel(4, int(sections.size()));
    m.tangents = true;
    // The tests that use this helper write neither file, so their sections run on substitute
    // textures. The passes under test don't depend on the picture.
    m.textures = {{"a.tga", "", 1, 0, 8, 8}, {"b.tga", "", 2, 0, 8, 8}};
    m.parts[0].sections = std::move(sections);
    return m;
}

// Written, loaded and given its textures; the first section's set-up.
const PartSection* setUp(const Dk3diModel& m, ModelRecord** out = nullptr)
{
    // The file name is fixed, so each call replaces the model before it. The returned pointer is
    // the start of the whole section array inside the loaded record: callers may index further
    // sections, but only while the record is loaded.
    writeModel("m.3di", m);
    int32_t loaded = 0;
    ModelRecord* r = model_Load("m", &loaded);
    EXPECT_NE(r, nullptr);
    // An EXPECT only notes the failure and carries on, so the null case has to leave by itself.
    // Callers then stop at their own ASSERT.
    if (!r)
        return nullptr;
    model_LoadAllTextures();
    if (out)
        *out = r;
    return r->header.parts[0]->sections;
}

// Two different missing names with the same size must lead to one texture, found under a name made
// from the size and not from the file.
TEST_F(Models, missing_textures_share_one_checkerboard_of_their_size)
{
    Dk3diModel m = plainModel(4, 2);
    m.textures = {{"gone1.tga", "", 1, 0, 64, 32}, {"gone2.tga", "", 2, 0, 64, 32}};
    m.parts[0].sections = {textured(1), textured(2)};
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    model_SetTextureClamp(0);
    model_LoadAllTextures();
    GTexture* a = r->partTextures[0].texture[0];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, r->partTextures[1].texture[0]);
    EXPECT_EQ(ghw_FindTexture("S0W64H32"), a);
    // Rows of 64 pixels, so pixel (x, y) is at y * 64 + x. For (4, 0) the XOR is 4, which is
    // light; for (4, 4) it is 0, which is dark again.
    std::vector<uint32_t> px(64 * 32);
    ASSERT_EQ(ghw_ReadTexturePixels(a, px.data(), 0), 0);
    // 4 x 4 checks: light where (x XOR y) AND 4 is set.
    EXPECT_EQ(px[0], 0xFF303030u);
    EXPECT_EQ(px[4], 0xFF505050u);
    EXPECT_EQ(px[4 * 64], 0xFF505050u);
    EXPECT_EQ(px[4 * 64 + 4], 0xFF303030u);
}

TEST_F(Models, the_clamp_limits_a_substitute_to_256)
{
    Dk3diModel m = plainModel(4);
    m.textures = {{"gone.tga", "", 1, 0, 512, 512}};
    m.parts[0].sections = {textured(1)};
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    // Set before the textures are loaded, because the size of a substitute is decided when it is
    // made.
    model_SetTextureClamp(1);
    model_LoadAllTextures();
    int32_t w = 0, h = 0;
    ASSERT_EQ(ghw_GetTextureSize(r->partTextures[0].texture[0], &w, &h), 0);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    // The record must hold the limited size too, not the 512 the model asked for.
    EXPECT_EQ(r->partTextures[0].substituteWidth, 256);
}

// Follows a second texture from its file to the material. It is kept in the record of the
// extension section, index 1, in layer place 1, and the owner's base material picks it up from
// there.
TEST_F(Models, a_found_texture_and_its_second_texture_from_the_next_section)
{
    writeTga("base.tga", 4, 4);
    writeTga("detail.tga", 4, 4);
    Dk3diModel m = plainModel(4, 1);
    m.textures = {{"base.tga", "", 1, 0, 8, 8}, {"detail.tga", "", 2, 0, 8, 8}};
    Dk3diSection first = textured(1);
    first.extension = 1;
    m.parts[0].sections = {first, textured(2)};
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    model_LoadAllTextures();
    EXPECT_EQ(r->partTextures[0].texture[0], ghw_FindTexture("base.tga:1"));
    EXPECT_EQ(r->partTextures[1].texture[1], ghw_FindTexture("detail.tga:2"));
    // Needed beside the comparison above: if the texture had not been found, both sides would be
    // null and still be equal.
    EXPECT_NE(r->partTextures[1].texture[1], nullptr);
    // The extension section is its owner's: it gets no pass table of its own.
    const RenderPart* p = r->header.parts[0];
    ASSERT_NE(p->sections[0].passTable, nullptr);
    EXPECT_EQ(p->sections[1].passTable, nullptr);
    EXPECT_EQ(model_PassTableCount(), 1);
    // The base material holds both layers.
    GMaterial* mat = p->sections[0].passTable->entries[0].material;
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->layer[0], r->partTextures[0].texture[0]);
    EXPECT_EQ(mat->layer[1], r->partTextures[1].texture[1]);
}

// The section claims an extension, but the array ends with it. The second layer must stay empty
// instead of being read from beyond the last section.
TEST_F(Models, the_last_section_extends_into_nothing)
{
    Dk3diModel m = plainModel(4, 1);
    m.textures = {{"base.tga", "", 1, 0, 8, 8}};
    Dk3diSection only = textured(1);
    only.extension = 1;
    m.parts[0].sections = {only};
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    model_LoadAllTextures();
    const PartSection& s = r->header.parts[0]->sections[0];
    ASSERT_NE(s.passTable, nullptr);
    EXPECT_EQ(s.passTable->entries[0].material->layer[1], nullptr);
}

// Tables come from one shared pool in the order of loading. Freeing has to do three things: set
// the count to 0, clear the pointers in the sections, since those tables will be handed out anew,
// and release the materials.
TEST_F(Models, the_tables_are_handed_out_from_the_first_again)
{
    Dk3diModel m = plainModel(4, 3);
    m.parts[0].sections = {Dk3diSection{}, Dk3diSection{}, Dk3diSection{}};
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    model_LoadAllTextures();
    EXPECT_EQ(model_PassTableCount(), 3);
    EXPECT_EQ(r->header.parts[0]->sections[0].passTable, model_PassTable(0));
    uint32_t materials = ghw_GetLiveCount(GHW_TYPE_MATERIAL);
    model_FreeAllTextures();
    EXPECT_EQ(model_PassTableCount(), 0);
    EXPECT_EQ(r->header.parts[0]->sections[0].passTable, nullptr);
    EXPECT_LT(ghw_GetLiveCount(GHW_TYPE_MATERIAL), materials);
    model_LoadAllTextures();
    EXPECT_EQ(r->header.parts[0]->sections[2].passTable, model_PassTable(2));
    // The same number of live materials as after the first load shows that a round of freeing and
    // loading leaves none behind.
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_MATERIAL), materials);
}

TEST_F(Models, sections_past_4096_tables_get_none)
{
    Dk3diModel m = plainModel(4, 10);
    m.parts[0].sections.assign(10, Dk3diSection{});
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    // Each load takes ten new tables and gives none back. 409 loads use 4090, so the last has six
    // left, numbers 4090 to 4095, for sections 0 to 5.
    for (int i = 0; i < 410; i++)
        model_LoadTextures(r);
    EXPECT_EQ(model_PassTableCount(), 4096);
    EXPECT_EQ(r->header.parts[0]->sections[5].passTable, model_PassTable(4095));
    // On the load before, this section had table 4086. Null shows that the old pointer is cleared
    // when no table is left, and is not kept by accident.
    EXPECT_EQ(r->header.parts[0]->sections[6].passTable, nullptr);
    EXPECT_NE(r->header.parts[0]->sections[6].material, nullptr); // drawn with its own material
}

// ---- passes by shader mode on a device with everything ----

struct ModeCase {
    // One shader mode and the passes expected from it. Places left out of vs and ps become null
    // and mean that no shader is expected there. The count may be larger than the number of names,
    // as some passes have no shader.
    const char* what;
    uint8_t mode;
    bool extension;
    int count;
    const char* vs[3];
    const char* ps[3];
    int ownFromEntry; // -1: no own material; -2: one of its own
};

class Passes : public Models, public ::testing::WithParamInterface<ModeCase> {};

// Builds a model with one section of the given mode, plus an extension section where the row asks
// for one, and compares its whole pass table with the row.
TEST_P(Passes, by_shader_mode)
{
    const ModeCase& c = GetParam();
    Dk3diSection s = textured(1, c.mode, 0x200);
    s.extension = c.extension;
    std::vector<Dk3diSection> sections = {s};
    if (c.extension)
        sections.push_back(textured(2));
    const PartSection* first = setUp(withSections(sections));
    ASSERT_NE(first, nullptr);
    const PartSection& sec = *first;
    ASSERT_NE(sec.passTable, nullptr);
    EXPECT_EQ(sec.passTable->count, c.count);
    EXPECT_EQ(sec.passTable->inUse, 1);
    // Goes through all three entries, even past the count, so an entry that is not in use must be
    // without shaders as well.
    for (int e = 0; e < 3; e++) {
        const PassEntry& pe = sec.passTable->entries[e];
        uint32_t want = c.vs[e] ? *model_FindShader(c.vs[e]) : 0u;
        EXPECT_EQ(pe.vertexShader[0], want) << "entry " << e;
        // The first and last places of the light-count array are compared: in these modes the
        // number of lights doesn't change the shader.
        EXPECT_EQ(pe.vertexShader[3], want) << "entry " << e;
        uint32_t ps = c.ps[e] ? *model_FindShader(c.ps[e]) : 0u;
        EXPECT_EQ(pe.material ? pe.material->pixelShader : 0u, ps) << "entry " << e;
    }
    // From 0 up the number is the entry whose material the section shares. With -2 the section has
    // a material, but not the one of entry 0.
    if (c.ownFromEntry >= 0) {
        EXPECT_EQ(sec.material, sec.passTable->entries[c.ownFromEntry].material);
    } else if (c.ownFromEntry == -2) {
        EXPECT_NE(sec.material, nullptr);
        EXPECT_NE(sec.material, sec.passTable->entries[0].material);
    } else {
        EXPECT_EQ(sec.material, nullptr);
    }
}

// An extension changes only some of the shaders. In mode 2 both vertex shaders change and the
// pixel shaders stay; in mode 4 only the first pass changes. In the row for mode 20 the null holds
// the first place open, so PS_BumpLightMap is expected in entry 1 and no pixel shader in entries 0
// and 2.
const ModeCase kModes[] = {
    {"mode 0", 0, false, 3, {"VS_BumpSun", "VS_BumpPoint", "VS_Unlit"}, {}, 2},
    {"mode 8", 8, false, 3, {"VS_BumpSunObject", "VS_BumpPoint", "VS_Unlit"}, {}, 2},
    {"mode 2", 2, false, 2, {"VS_SpecSun", "VS_SpecPoint"}, {"PS_BumpSpecGloss", "PS_BumpSpecGloss"}, -1},
    {"mode 2 with a second texture",
     2,
     true,
     2,
     {"VS_SpecSun1", "VS_SpecPoint1"},
     {"PS_BumpSpecGloss", "PS_BumpSpecGloss"},
     -1},
    {"mode 3", 3, false, 2, {"VS_IllumMap"}, {"PS_IllumGradient"}, -1},
    {"mode 4", 4, false, 2, {"VS_BumpSunB", "VS_Reflect"}, {"PS_BumpDiffuse", "PS_ReflectTint"}, -1},
    {"mode 4 with a second texture",
     4,
     true,
     2,
     {"VS_BumpSunB3", "VS_Reflect"},
     {"PS_BumpDiffuseDetail", "PS_ReflectTint"},
     -1},
    {"mode 5", 5, false, 2, {"VS_Reflect", "VS_Reflect"}, {"PS_Reflect", "PS_AlphaToColour"}, -1},
    {"mode 6", 6, true, 2, {"VS_Reflect", "VS_BumpSunB"}, {"PS_Reflect", "PS_BumpDiffuse"}, -1},
    {"mode 7", 7, false, 2, {}, {}, -1},
    {"mode 11", 11, false, 1, {"VS_SpecSunObject"}, {"PS_BumpSpecGloss"}, -1},
    {"mode 20", 20, false, 3, {"VS_BumpSun", "VS_AttenPoint", "VS_Unlit"}, {nullptr, "PS_BumpLightMap"}, 2},
    {"mode 9 has no passes of its own", 9, false, 2, {}, {}, -2},
};

INSTANTIATE_TEST_SUITE_P(Modes, Passes, ::testing::ValuesIn(kModes), [](const ::testing::TestParamInfo<ModeCase>& i) {
    return test_CaseName(i.index, i.param.what);
});

TEST_F(Models, passes_carry_their_kinds_flags_sources_and_fog)
{
    // The three sections come back in this order: s[0] has mode 12, s[1] mode 4 and s[2] mode 20.
    const PartSection* s = setUp(withSections({textured(1, 12, 0x200), textured(1, 4, 0x200), textured(1, 20, 0x200)}));
    ASSERT_NE(s, nullptr);
    const PassEntry& pass = s[0].passTable->entries[0];
    EXPECT_EQ(pass.stageSource[0], 5);
    EXPECT_EQ(pass.stageSource[2], 6);
    EXPECT_EQ(pass.stageSource[3], 4);
    EXPECT_EQ(pass.fogPreset, 5);
    const PassEntry& tint = s[1].passTable->entries[1];
    EXPECT_EQ(tint.shaderKind, 0x43);
    EXPECT_EQ(tint.fogPreset, 4);
    const PassEntry& perLight = s[2].passTable->entries[1];
    EXPECT_EQ(perLight.passFlags, PASS_PER_LIGHT);
    EXPECT_EQ(perLight.stageSource[1], 1);
    EXPECT_EQ(s[2].passTable->entries[0].fogPreset, 3);
}

// Here the place in the array is the number of lights, 0 to 3, and the pass flag marks the entry
// as one with such variants. The second entry counts as a pass but has no material.
TEST_F(Models, a_skin_model_drawn_by_shaders_takes_the_lit_shader_per_light_count)
{
    Dk3diModel m = skinModel(6, 1);
    writeModel("s.3di", m);
    ModelRecord* r = load("s");
    ASSERT_NE(r, nullptr);
    model_LoadAllTextures();
    const PassTable* t = r->header.parts[0]->sections[0].passTable;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 2);
    EXPECT_EQ(t->entries[0].vertexShader[0], VS_SkinLit0);
    EXPECT_EQ(t->entries[0].vertexShader[1], VS_SkinLit1);
    EXPECT_EQ(t->entries[0].vertexShader[2], VS_SkinLit2);
    EXPECT_EQ(t->entries[0].vertexShader[3], VS_SkinLit3);
    EXPECT_EQ(t->entries[0].passFlags, PASS_LIGHT_VARIANTS);
    EXPECT_EQ(t->entries[0].fogPreset, 5);
    EXPECT_EQ(t->entries[1].material, nullptr);
}

TEST_F(Models, alpha_and_colour_texture_and_projectors)
{
    writeTga("lamp.tga", 2, 2);
    writeTga("spot.tga", 2, 2);
    Dk3diModel m = plainModel(4, 2);
    // One texture entry with two file names. The section gets a texture combined from both, with
    // both names in its key, while the projector takes the second file alone.
    m.textures = {{"lamp.tga", "spot.tga", 1, 0, 8, 8}};
    Dk3diSection s = textured(1);
    s.envKind = 2;
    s.envExtra = 1;
    m.parts[0].sections = {s, textured(1)};
    Dk3diProjector pr;
    pr.section = 1;
    m.parts[0].projectors = {pr};
    writeModel("m.3di", m);
    ModelRecord* r = load("m");
    ASSERT_NE(r, nullptr);
    model_LoadAllTextures();
    EXPECT_EQ(r->partTextures[0].alphaColour, ghw_FindTexture("lamp.tga/spot.tga:AC:1"));
    EXPECT_NE(r->partTextures[0].alphaColour, nullptr);
    const ProjectorRecord& p = r->header.parts[0]->projectors[0];
    EXPECT_EQ(p.texture, ghw_FindTexture("spot.tga:1"));
    ASSERT_NE(p.material[0], nullptr);
    // In hexadecimal the two values are 0x406 and 0x632, which is easier to set against the flag
    // table at the top.
    EXPECT_EQ(p.material[0]->flags, 1030u);
    EXPECT_EQ(p.material[1]->flags, 1586u);
    // Projector materials and the combined texture hang on records that outlive them, so freeing
    // has to null those pointers as well.
    model_FreeAllTextures();
    EXPECT_EQ(r->header.parts[0]->projectors[0].material[0], nullptr);
    EXPECT_EQ(r->partTextures[0].alphaColour, nullptr);
}

class WeakDevice : public Models {
protected:
    // Takes the place of the fixture's own SetUp and doesn't call it, so the models are started
    // once, with this option.
    void SetUp() override { startModels(4); } // no pixel shaders
};

// With pixel shaders, mode 5 gives two passes with VS_Reflect. Without them the load falls back to
// one plain pass and an empty second one, and rewrites the section itself: the mode asked for was
// 5 and reads back as 0.
TEST_F(WeakDevice, a_reflecting_section_without_pixel_shaders_gets_the_plain_passes)
{
    const PartSection* first = setUp(withSections({textured(1, 5, 0)}));
    ASSERT_NE(first, nullptr);
    const PartSection& s = *first;
    ASSERT_NE(s.passTable, nullptr);
    EXPECT_EQ(s.passTable->count, 2);
    EXPECT_EQ(s.passTable->entries[1].material, nullptr);
    EXPECT_EQ(s.passTable->entries[1].shaderKind, 1);
    EXPECT_EQ(s.envColour, 0xFFFFFFFFu);
    EXPECT_EQ(s.envExtra, 1);
    EXPECT_EQ(s.shaderMode, 0);
    ASSERT_NE(s.material, nullptr);
    // The low four bits are the blend part of the material flags, the same 8 that a section with
    // blend 5 gets in the flag table.
    EXPECT_EQ(s.material->flags & 0xF, 8u); // the own material: blend mode 8
}

class NoTransform : public Models {
protected:
    void SetUp() override { startModels(1); }
};

// The same section as the first row of the mode table, which has three passes there. Here it gets
// two, its first pass has no vertex shader, and the normal map is missing from the record
// altogether.
TEST_F(NoTransform, normal_maps_are_off_without_hardware_transform_and_lighting)
{
    // The record is needed beside the sections because the textures found for them are kept there.
    ModelRecord* r = nullptr;
    const PartSection* first = setUp(withSections({textured(1, 0, 0x200)}), &r);
    ASSERT_NE(first, nullptr);
    const PartSection& s = *first;
    EXPECT_EQ(s.passTable->count, 2);
    EXPECT_EQ(s.passTable->entries[0].vertexShader[0], 0u);
    EXPECT_EQ(r->partTextures[0].normalMap, nullptr);
}

} // namespace
