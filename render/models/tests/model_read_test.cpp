// The 3DI reader against files laid out by hand.
#include "foundation/memory/mem.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/models/tests/model_bytes.h"
#include "testsupport/case_name.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace mbytes;

// Owns one record and frees it on destruction, also after a refused read, so model_Free has to
// cope with a record that was filled only in part. The result starts at -1, so a read that never
// ran cannot pass for a success.
struct Loaded {
    ModelRecord rec{};
    int32_t result = -1;
    ~Loaded() { model_Free(&rec); }
};

// The tests pass a temporary byte vector that is gone once this call's statement ends, and look at
// the record afterwards. Whatever the reader keeps must therefore be its own copy, not a pointer
// into the file bytes. The unique_ptr keeps one owner, as a copied Loaded would free the same
// record twice.
std::unique_ptr<Loaded> read(const std::vector<uint8_t>& bytes)
{
    auto l = std::make_unique<Loaded>();
    l->result = model_ReadMemory(&l->rec, bytes.data(), uint32_t(bytes.size()));
    return l;
}

// No graphics library is started, so reading must work without one. The part variant and the tint
// are settings of the model module, not of a record, and would carry over from one test to the
// next without this reset.
class ModelRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        model_SetPartVariant(0);
        model_SetAmbientTint(0);
    }
};

// One header and the result it must give; kindValue is compared for accepted headers only, so the
// refused rows leave it 0.
struct HeaderCase {
    const char* what;
    char kind;
    uint8_t version;
    int32_t revision;
    char magic1;
    int32_t expected;
    uint32_t kindValue;
};

class HeaderChecks : public ModelRead, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderChecks, take_only_version_2_up_to_revision_0x103_of_the_three_kinds)
{
    const HeaderCase& c = GetParam();
    ModelSpec m;
    m.h.kind = c.kind;
    m.h.version = c.version;
    m.h.revision = c.revision;
    // With no LODs the file needs no parts, which leaves the header alone to decide the result.
    m.h.lods = 0;
    std::vector<uint8_t> bytes = model(m);
    // Byte 1 is the second character of the file's magic: the accepted rows put 'P' there, and one
    // refused row puts 'Q'.
    bytes[1] = uint8_t(c.magic1);
    auto l = read(bytes);
    EXPECT_EQ(l->result, c.expected);
    if (c.expected == 0) {
        EXPECT_EQ(l->rec.kind, c.kindValue);
        // Kind 1, the letter 'M', is the unskinned one; 'S' and 'P' read as 2 and 3 and both count
        // as skinned.
        EXPECT_EQ(l->rec.skinned, c.kindValue == 1 ? 0u : 1u);
    }
}

// The version must be exactly 2, as both 1 and 3 are refused. The revision has only an upper
// limit: 0, 0x100 and 0x103 pass and 0x104 does not.
const HeaderCase kHeaders[] = {
    {"M v2 r103", 'M', 2, 0x103, 'P', 0, 1}, {"S", 'S', 2, 0x100, 'P', 0, 2},       {"P", 'P', 2, 0, 'P', 0, 3},
    {"r104", 'M', 2, 0x104, 'P', -1, 0},     {"v3", 'M', 3, 0x103, 'P', -1, 0},     {"v1", 'M', 1, 0x103, 'P', -1, 0},
    {"magic", 'M', 2, 0x103, 'Q', -1, 0},    {"kind X", 'X', 2, 0x103, 'P', -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Headers, HeaderChecks, ::testing::ValuesIn(kHeaders),
                         [](const ::testing::TestParamInfo<HeaderCase>& i) {
                             // Test names may hold only letters, digits and underscores, while
                             // these descriptions contain spaces, so they go through test_CaseName
                             // together with the index.
                             return test_CaseName(i.index, i.param.what);
                         });

TEST_F(ModelRead, header_fields_points_and_part_textures_are_decoded)
{
    ModelSpec m = simpleModel();
    m.h.points = 2;
    // The second name fills its 16-byte field and leaves no room for a terminator, so the reader
    // has to add one.
    m.points = {point(0x10000, -0x20000, 0x30000, -1, "EYE"), point(1, 2, 3, 0, "A_NAME_OF_16_CHR")};
    // The negative id shows that ids are read as signed numbers, and the empty name that a record
    // may have an alpha name alone.
    m.textures = {partTexture("body.tga", "body_a.pcx", 7, 0x100, 512, 128), partTexture("", "alpha.PCX", -3, 8, 1, 2)};
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const ModelFileHeader& h = l->rec.header;
    EXPECT_EQ(h.kindLetter, 'M');
    EXPECT_EQ(h.revision, 0x103);
    EXPECT_STREQ(h.name, "testmodel");
    EXPECT_EQ(h.lodCount, 1);
    EXPECT_EQ(h.lodThreshold[0], 0x100000);
    EXPECT_EQ(h.lodThreshold[3], 0x20000);
    EXPECT_EQ(h.classCode[0], 0x6f726730u);
    EXPECT_EQ(h.radius, 0x30000);
    EXPECT_EQ(h.vertexCount, 4);
    ASSERT_EQ(h.pointCount, 2);
    EXPECT_EQ(h.points[0].pos[1], -0x20000);
    EXPECT_EQ(h.points[0].dir[2], 0x60000);
    EXPECT_EQ(h.points[0].group, -1);
    EXPECT_STREQ(h.points[0].name, "EYE");
    EXPECT_STREQ(h.points[1].name, "A_NAME_OF_16_CHR"); // all 16 bytes, still ended
    EXPECT_EQ(h.points[1].raw[28], 0x44);               // a byte not read, carried through
    ASSERT_EQ(l->rec.partTextureCount, 2);
    const PartTexture& t = l->rec.partTextures[0];
    EXPECT_STREQ(t.name, "body.tga");
    EXPECT_STREQ(t.alphaName, "body_a.pcx");
    EXPECT_EQ(t.id, 7);
    EXPECT_EQ(t.flags, 0x100);
    EXPECT_EQ(t.substituteWidth, 512);
    EXPECT_EQ(t.substituteHeight, 128);
    // The file's runtime words are not taken as handles.
    EXPECT_EQ(t.texture[0], nullptr);
    EXPECT_EQ(t.texture[1], nullptr);
    EXPECT_EQ(t.alphaColour, nullptr);
    EXPECT_EQ(t.normalMap, nullptr);
    EXPECT_EQ(l->rec.partTextures[1].id, -3);
    // The model has one LOD, so the next part slot stays null.
    EXPECT_EQ(h.parts[1], nullptr);
    ASSERT_NE(h.parts[0], nullptr);
    EXPECT_FLOAT_EQ(h.parts[0]->groups[0].pivot[1], 1.5f);
    EXPECT_FLOAT_EQ(h.parts[0]->groups[0].pivot[2], -2.0f);
}

struct TintCase {
    const char* what;
    char kind;
    uint32_t tint, colour, expected;
};

class Tint : public ModelRead, public ::testing::WithParamInterface<TintCase> {};

TEST_P(Tint, colours_of_models_read_afterwards)
{
    const TintCase& c = GetParam();
    ModelSpec m;
    m.h.kind = c.kind;
    m.h.lods = 0;
    m.h.vertices = 2;
    const uint8_t palette[4] = {0, 1, 2, 3};
    // Vertex layouts differ by kind, so the vertices must be built by the helper that matches the
    // header's letter.
    m.vertices = c.kind == 'M' ? segVertices(2, c.colour)
        : c.kind == 'S'        ? skinOldVertices(2, c.colour)
                               : skinVertices(2, c.colour, palette);
    // The tint is worked into the vertex colours while the model is read, so it has to be set
    // before the read. It is put back before the assertion below, which could leave the function
    // early.
    model_SetAmbientTint(c.tint);
    auto l = read(model(m));
    model_SetAmbientTint(0);
    ASSERT_EQ(l->result, 0);
    // Byte offset of the colour within a vertex: 24 for 'M', 28 for 'S' and 40 for 'P'.
    uint32_t at = c.kind == 'M' ? 24 : c.kind == 'S' ? 28 : 40;
    uint32_t stride = model_VertexBytes(int32_t(l->rec.kind));
    for (int v = 0; v < 2; v++) {
        const uint8_t* p = l->rec.header.vertices + v * stride + at;
        // Put together byte by byte, lowest first, so the comparison depends neither on alignment
        // nor on the machine's byte order.
        uint32_t got = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        // Alpha is never tinted. For 'M' with tint 0xFF, 0x40 gives 64 * 255 >> 7 = 127 = 0x7F,
        // and 0xFF passes 255 and is clamped. For 'P' with the same tint, 0xFF gives 255 * 255 >>
        // 8 = 254 = 0xFE, so even white darkens by one step.
        EXPECT_EQ(got, c.expected);
    }
}

// Worked out from the rule: segmented and old skins min(255, c x t >> 7), palette skins c x t >> 8.
const TintCase kTints[] = {
    {"M half keeps", 'M', 0x808080, 0x80FF4010, 0x80FF4010},
    {"M doubles and clamps", 'M', 0xFFFFFF, 0x7FFF4010, 0x7FFF7F1F},
    {"M per channel", 'M', 0x400080, 0xFF808080, 0xFF400080},
    {"S like M", 'S', 0x808080, 0x11223344, 0x11223344},
    {"P white", 'P', 0xFFFFFF, 0xFFFFFFFF, 0xFFFEFEFE},
    {"P half", 'P', 0x808080, 0x00804020, 0x00402010},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Tint, ::testing::ValuesIn(kTints), [](const ::testing::TestParamInfo<TintCase>& i) {
    return test_CaseName(i.index, i.param.what);
});

TEST_F(ModelRead, palette_bytes_above_15_refuse_the_model)
{
    // Both sides of the limit are read: 15 is the highest palette byte accepted and 16 is refused.
    // The model has no parts, so the check must be made on the vertices themselves.
    for (uint8_t bone : {uint8_t(15), uint8_t(16)}) {
        ModelSpec m;
        m.h.kind = 'P';
        m.h.lods = 0;
        m.h.vertices = 3;
        const uint8_t palette[4] = {0, bone, 1, 2};
        m.vertices = skinVertices(3, 0xFFFFFFFF, palette);
        EXPECT_EQ(read(model(m))->result, bone == 15 ? 0 : -1) << int(bone);
    }
}

TEST_F(ModelRead, light_info_of_revision_255_is_skipped_and_the_vertex_stream_still_read)
{
    ModelSpec m = simpleModel(4);
    // Bit 0x1 announces a light info block and bit 0x2 a vertex stream; they follow in that order
    // in the tail.
    m.h.blockFlags = 0x3;
    Bytes& t = m.tail;
    t.i32(255);
    // The size counts the bytes after these two words. A reader that skips the block must still
    // step over all 108 of them, or it would take zeros for the stream's header.
    t.i32(60 + 48);
    t.zeros(60 + 48);
    t.u32(0xA);
    // Four vertices of 24 bytes each, written below as 24 floats.
    t.u32(96); // data size
    t.u32(0xC);
    t.u32(0xD);
    for (int i = 0; i < 24; i++)
        t.f32(float(i) + 0.5f);
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    EXPECT_EQ(l->rec.header.lightInfo, nullptr);
    const VertexStream* vs = l->rec.header.vertexStream;
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->words[0], 0xAu);
    EXPECT_EQ(vs->dataSize, 96u);
    EXPECT_EQ(vs->words[3], 0xDu);
    float f;
    // The last float starts at byte 92 and holds 23 + 0.5. It is copied out because the data is a
    // byte array with no promise of float alignment.
    std::memcpy(&f, vs->data + 92, 4);
    EXPECT_FLOAT_EQ(f, 23.5f);
}

TEST_F(ModelRead, light_points_of_a_used_light_info_block)
{
    ModelSpec m = simpleModel();
    m.h.blockFlags = 0x1;
    Bytes& t = m.tail;
    // Revision 256 is used, where 255 in the test above is skipped.
    t.i32(256);
    // The body is a 60-byte head (36 + 4 + 20) followed by 48 bytes for each point.
    t.i32(60 + 2 * 48);
    t.zeros(36);
    t.u32(2); // point count at 36
    t.zeros(20);
    for (int i = 0; i < 2; i++) {
        // A point takes 48 bytes: the wave op at 0, the position at 12, the radius at 28 and the
        // owner at 32. The two points differ in op, x and owner, so a wrong stride shows up.
        t.u8(i ? 0x31 : 0);
        t.zeros(11);
        t.f32(1.0f + i);
        t.f32(2.0f);
        t.f32(3.0f);
        t.zeros(4);
        t.f32(12.5f);
        t.u8(i ? 7 : 0);
        t.zeros(15);
    }
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const LightInfo* li = l->rec.header.lightInfo;
    ASSERT_NE(li, nullptr);
    ASSERT_EQ(li->pointCount, 2u);
    EXPECT_FLOAT_EQ(li->points[1].pos[0], 2.0f);
    EXPECT_FLOAT_EQ(li->points[1].radius, 12.5f);
    EXPECT_EQ(li->points[1].owner, 7);
    EXPECT_EQ(li->points[1].wave.op, 0x31);
    EXPECT_EQ(li->points[0].wave.op, 0);
}

TEST_F(ModelRead, section_texture_and_colour_follow_the_part_variant)
{
    for (int variant : {0, 1, 2}) {
        ModelSpec m = simpleModel();
        // Two records share id 6, so the lookup has to settle on one of them.
        m.textures = {partTexture("a.tga", "", 5, 0, 8, 8), partTexture("b.tga", "", 6, 0, 8, 8),
                      partTexture("c.tga", "", 6, 0, 8, 8)};
        SectionSpec s;
        s.colourMode = 2;
        s.tex[0] = 5;
        s.tex[1] = 6;
        s.tex[2] = 9; // no such record
        m.parts[0].sections = {s};
        model_SetPartVariant(variant);
        auto l = read(model(m));
        ASSERT_EQ(l->result, 0);
        const PartSection& sec = l->rec.header.parts[0]->sections[0];
        // Each variant takes its own three bytes of the section's colours: (10, 20, 30), then (40,
        // 50, 60), then (70, 80, 90).
        const uint32_t colours[3] = {0x0A141E, 0x28323C, 0x46505A};
        EXPECT_EQ(sec.colour, colours[variant]);
        const PartTexture* want[3] = {&l->rec.partTextures[0], &l->rec.partTextures[1], nullptr}; // the first of id 6
        // An id that no record has leaves the pointer null and does not refuse the model, as
        // variant 2 with id 9 shows.
        EXPECT_EQ(sec.partTexture, want[variant]) << variant;
    }
    // An assertion that leaves the loop early skips this line, but SetUp sets the variant to 0
    // again for the next test.
    model_SetPartVariant(0);
}

TEST_F(ModelRead, section_texture_by_alpha_mode_or_none)
{
    struct Case {
        uint8_t colourMode, alphaMode;
        int8_t tex0, tex2;
        // Colour mode 2 takes tex[0], and alpha mode 2 takes tex2. With both modes at 1 valid ids
        // go unused. In the last row tex[0] is -1, and tex2 does not step in for it because the
        // alpha mode is 1.
        bool textured;
    } cases[] = {{2, 1, 5, 6, true}, {1, 2, 9, 5, true}, {1, 1, 5, 5, false}, {2, 1, -1, 5, false}};
    for (const Case& c : cases) {
        ModelSpec m = simpleModel();
        m.textures = {partTexture("a.tga", "", 5, 0, 8, 8)};
        SectionSpec s;
        s.colourMode = c.colourMode;
        s.alphaMode = c.alphaMode;
        s.tex[0] = c.tex0;
        s.tex2 = c.tex2;
        m.parts[0].sections = {s};
        auto l = read(model(m));
        ASSERT_EQ(l->result, 0);
        const PartSection& sec = l->rec.header.parts[0]->sections[0];
        EXPECT_EQ(sec.partTexture != nullptr, c.textured) << int(c.colourMode) << int(c.alphaMode);
    }
}

TEST_F(ModelRead, old_skin_batches_become_a_palette_of_two)
{
    ModelSpec m;
    m.h.kind = 'S';
    m.h.vertices = 120;
    m.vertices = skinOldVertices(120, 0xFFFFFFFF);
    PartSpec p;
    p.skin = true;
    p.skinGroups = 8;
    BatchSpec b;
    // Old skin batches name their two bones in two separate words. The reader turns them into the
    // same palette form that the newer kind uses.
    b.word24 = 3;
    b.word28 = 5;
    // The highest vertex the batch uses, not a count, so the span becomes 99 + 1 = 100.
    b.last = 99;
    b.indices = {0, 99, 50};
    p.skinFirst = {b};
    SectionSpec s;
    s.blend = 4;
    s.alphaRef = 0x77;
    p.sections = {s};
    m.parts = {p};
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const RenderPart* part = l->rec.header.parts[0];
    ASSERT_NE(part->skin, nullptr);
    ASSERT_EQ(part->skin->batchListCount, 1);
    const IndexBatch& ib = part->skin->batchLists[0].first[0];
    EXPECT_EQ(ib.palette[0], 3);
    EXPECT_EQ(ib.palette[1], 5);
    EXPECT_EQ(ib.paletteCount, 2);
    EXPECT_EQ(ib.vertexSpan, 100);
    // The section behind the batch reads as written.
    EXPECT_EQ(part->sections[0].blendMode, 4);
    EXPECT_EQ(part->sections[0].alphaRef, 0x77);
    EXPECT_EQ(ib.material, &part->sections[0]);
    // The function takes no record, so its value may come from another model too; the test asks
    // only that it covers this batch's 100 vertices.
    EXPECT_GE(model_SkinMaxVertices(), 100u);
}

TEST_F(ModelRead, palette_skin_batches_keep_their_palette)
{
    ModelSpec m;
    m.h.kind = 'P';
    m.h.vertices = 10;
    const uint8_t pal[4] = {0, 1, 0, 0};
    m.vertices = skinVertices(10, 0xFFFFFFFF, pal);
    PartSpec p;
    p.skin = true;
    p.skinGroups = 4;
    BatchSpec b;
    // Base 2 plus a span of 8 ends exactly at the model's 10 vertices, the furthest a batch may
    // reach.
    b.base = 2;
    // For this kind the field is already a count, so the span stays 8 and 7 is the highest index
    // allowed. Adding one, as for old skins, would give 9 and run past the vertices.
    b.last = 8; // the vertex count itself
    b.indices = {0, 7, 3};
    b.palette = {3, 1, 2};
    p.skinFirst = {b};
    p.sections = {SectionSpec{}};
    m.parts = {p};
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const IndexBatch& ib = l->rec.header.parts[0]->batches[0];
    EXPECT_EQ(ib.paletteCount, 3);
    EXPECT_EQ(ib.palette[0], 3);
    EXPECT_EQ(ib.palette[2], 2);
    EXPECT_EQ(ib.vertexSpan, 8);
    EXPECT_EQ(ib.baseVertex, 2);
}

TEST_F(ModelRead, indices_are_numbered_over_all_batches_lods_and_mirrors)
{
    ModelSpec m = simpleModel(6);
    BatchSpec a, b, c, mir;
    // The highest index of a six-vertex model, so that no batch is refused for its span.
    a.last = b.last = c.last = mir.last = 5;
    a.indices = {0, 1, 2, 3, 4, 5};
    b.indices = {2, 3, 4};
    c.indices = {5, 4, 3, 2};
    c.primitive = 1;
    mir.indices = {1, 2, 3};
    m.parts[0].groupFirst = {{a}, {c}};
    m.parts[0].groupSecond = {{b}};
    m.parts[0].mirrors = {mir};
    // The second LOD starts as a copy of the first and is cut down to one batch of three indices.
    PartSpec lod1 = m.parts[0];
    lod1.mirrors.clear();
    lod1.groupFirst = {{b}};
    lod1.groupSecond.clear();
    m.parts.push_back(lod1);
    m.h.lods = 2;
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const RenderPart* p0 = l->rec.header.parts[0];
    ASSERT_EQ(p0->batchCount, 3);
    // Group 0's first list, its second list, then group 1; the mirror last.
    EXPECT_EQ(p0->groups[0].batchLists[0].first[0].firstIndex, 0u);
    EXPECT_EQ(p0->groups[0].batchLists[0].second[0].firstIndex, 6u);
    EXPECT_EQ(p0->groups[1].batchLists[0].first[0].firstIndex, 9u);
    EXPECT_EQ(p0->groups[1].batchLists[0].first[0].primitive, 1u);
    EXPECT_EQ(p0->mirrors[0].batch.firstIndex, 13u);
    EXPECT_EQ(l->rec.header.parts[1]->batches[0].firstIndex, 16u);
    // First indices are running totals over the whole model: the counts 6, 3, 4, 3 and 3 give
    // starts at 0, 6, 9, 13 and 16, and 19 in total. The second LOD goes on from the first LOD's
    // mirror and does not start again at 0.
    EXPECT_EQ(l->rec.indexTotal, 6u + 3 + 4 + 3 + 3);
    EXPECT_EQ(p0->mirrors[0].kind, 1u);
    EXPECT_FLOAT_EQ(p0->mirrors[0].normal[1], 1.0f);
}

TEST_F(ModelRead, channel_driven_values_are_bound_to_their_registers_channels)
{
    ModelSpec m = simpleModel();
    SectionSpec s;
    // For a driven value the argument in the file is a register number. The reader replaces it
    // with the channel that the register's name stands for.
    s.animOp[0] = 0x71; // driven: register 1
    s.animArg[0] = 1;
    s.animOp[1] = 0x18; // constant: its argument stays
    s.animArg[1] = 1;
    s.animOp[3] = 0x72;
    s.animArg[3] = 0;
    m.parts[0].sections = {s};
    m.h.ctrlRegs = 2;
    m.ctrlRegs = {"door_03", "HELO_ROTOR"};
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    EXPECT_EQ(l->rec.header.ctrlRegs[0].channel, 17u);
    EXPECT_EQ(l->rec.header.ctrlRegs[1].channel, 40u);
    const PartSection& sec = l->rec.header.parts[0]->sections[0];
    // Argument 1 leads to register 1, HELO_ROTOR, and so to channel 40; the alpha value's argument
    // 0 leads to door_03 and channel 17. The V value also has argument 1, but its op is not a
    // driven one, so the 1 stays.
    EXPECT_EQ(sec.animU.arg, 40);
    EXPECT_EQ(sec.animV.arg, 1);
    EXPECT_EQ(sec.animAlpha.arg, 17);
    EXPECT_EQ(sec.animU.speed, 100);
    EXPECT_EQ(sec.animU.low, -5);
    EXPECT_EQ(sec.animColour.colourB, 0xFF00FF00u);
}

// Builds one 92-byte record: 12 bytes of head, six tracks of 8 bytes that share the same op and
// argument, and zeros from byte 60 on.
std::vector<uint8_t> nodeAnim(uint32_t flags, uint8_t parent, uint8_t source, int32_t pivot, uint8_t op, uint8_t arg)
{
    Bytes o;
    o.u32(flags);
    o.u8(parent);
    o.u8(source);
    o.zeros(2);
    o.i32(pivot);
    for (int k = 0; k < 6; k++) {
        o.u8(op);
        o.u8(arg);
        o.u16(7);
        o.u16(0);
        o.u16(100);
    }
    o.zeros(92 - 60);
    return o.b;
}

TEST_F(ModelRead, node_animation_is_decoded_and_bound)
{
    ModelSpec m = simpleModel();
    m.parts[0].nodeAnim = true;
    // Pivot 1 selects the second of the two matrices below, and argument 0 the one control
    // register.
    m.parts[0].nodeAnims = {nodeAnim(0x1 | 0x4 | 0x20, 0, 0, 1, 0x71, 0)};
    m.h.ctrlRegs = 1;
    m.ctrlRegs = {"HELO_TAILROTOR"};
    m.h.matrices = 2;
    Bytes mx;
    // The 32 numbers fill two matrices of 16, so the last element of the second one is 31.
    for (int k = 0; k < 32; k++)
        mx.f32(float(k));
    m.matrices = {mx};
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const RenderPart* part = l->rec.header.parts[0];
    ASSERT_NE(part->nodeAnims, nullptr);
    const NodeAnim& a = part->nodeAnims[0];
    EXPECT_EQ(a.pivotMatrix, 1);
    // HELO_TAILROTOR is channel 41. The last rotation and the last scale track are checked, so the
    // binding has to go through the tracks and not stop at the first.
    EXPECT_EQ(a.rotation[2].arg, 41);
    EXPECT_EQ(a.scale[2].arg, 41);
    EXPECT_EQ(part->matrixCount, 2);
    EXPECT_FLOAT_EQ(part->matrices[1][15], 31.0f);
    EXPECT_EQ(part->kind, 1);
}

TEST_F(ModelRead, an_animated_section_that_cannot_animate_is_a_still_one)
{
    struct Case {
        int8_t frames, counter;
        int sections;
        // The second row has no frames and the third has one frame with counter -1. The last needs
        // three frames starting at section 0 where the table has two. Such a section loses flag
        // 0x10, but the model is still accepted.
        bool animated;
    } cases[] = {{2, 3, 2, true}, {0, 3, 2, false}, {1, -1, 2, false}, {3, 0, 2, false}};
    for (const Case& c : cases) {
        ModelSpec m = simpleModel();
        SectionSpec s;
        s.flags = 0x10;
        s.frames = c.frames;
        s.counter = c.counter;
        m.parts[0].sections.assign(size_t(c.sections), SectionSpec{});
        m.parts[0].sections[0] = s;
        auto l = read(model(m));
        ASSERT_EQ(l->result, 0);
        EXPECT_EQ((l->rec.header.parts[0]->sections[0].flags & 0x10) != 0, c.animated) << int(c.frames);
    }
}

TEST_F(ModelRead, a_parts_texture_frame_count_and_time_are_the_two_halves_of_word_8)
{
    struct Case {
        uint16_t count, time;
        // Both halves are signed 16-bit numbers, so 0xFFFF reads as -1 and 0x8000 as -32768, and
        // the reader passes them on unclamped.
        int16_t wantCount, wantTime;
    } cases[] = {{2, 31, 2, 31}, {0, 0, 0, 0}, {0xFFFF, 0x8000, -1, -32768}};
    for (const Case& c : cases) {
        ModelSpec m = simpleModel();
        m.parts[0].word8[0] = c.count;
        m.parts[0].word8[1] = c.time;
        auto l = read(model(m));
        ASSERT_EQ(l->result, 0);
        EXPECT_EQ(l->rec.header.parts[0]->texFrameCount, c.wantCount) << c.count;
        EXPECT_EQ(l->rec.header.parts[0]->texFrameTime, c.wantTime) << c.time;
    }
}

TEST_F(ModelRead, projectors_point_at_their_section)
{
    ModelSpec m = simpleModel();
    m.parts[0].sections = {SectionSpec{}, SectionSpec{}};
    // The file holds a section number, which the reader turns into a pointer into the part's own
    // section table.
    m.parts[0].projectorSections = {1};
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const RenderPart* p = l->rec.header.parts[0];
    ASSERT_EQ(p->projectorCount, 1);
    EXPECT_EQ(p->projectors[0].section, &p->sections[1]);
    EXPECT_FLOAT_EQ(p->projectors[0].direction[1], -1.0f);
    EXPECT_FLOAT_EQ(p->projectors[0].projection[5], 1.0f);
    // Reading leaves the texture handle null.
    EXPECT_EQ(p->projectors[0].texture, nullptr);
}

// ---- collision data ----

struct CollisionSpec {
    int32_t verts = 4, normals = 2, polys = 2, nodes = 2, entries = 1, planes = 6, volumes = 2;
    // The counts in each column add up to the size of the array they share: 2 + 2 vertices, and 1
    // + 1 normals, polygons and volumes. The refused cases below push one of these sums or indices
    // too far.
    int32_t nodeRuns[2][4] = {{2, 1, 1, 1}, {2, 1, 1, 1}};
    // Plane counts of the two volumes, which together use up the six planes.
    int32_t volumePlanes[2] = {4, 2};
    // Polygon indices count from the start of the node's own run. With two vertices and one normal
    // a node, 1 and 0 are the highest that fit.
    int16_t polyVertex = 1, polyNormal = 0;
};

// Lays out a 136-byte header and then the arrays. The arrays are built first because the header
// holds their total size.
Bytes collision(const CollisionSpec& c)
{
    Bytes blob;
    for (int i = 0; i < c.verts; i++)
        for (int k = 0; k < 4; k++)
            blob.u16(uint16_t(i * 10 + k));
    for (int i = 0; i < c.normals; i++)
        for (int k = 0; k < 4; k++)
            blob.u16(uint16_t(16384 - k));
    for (int i = 0; i < c.polys; i++) {
        blob.u16(0);
        blob.u16(1);
        blob.u16(uint16_t(c.polyVertex));
        blob.u16(uint16_t(c.polyNormal));
        blob.i32(-0x10000);
        for (int k = 0; k < 6; k++)
            blob.i32(k * 0x1000);
        blob.u32(0x2);
        blob.u32(0x55 + i);
    }
    for (int i = 0; i < c.nodes; i++) {
        blob.u32(0);
        for (int k = 0; k < 4; k++) {
            blob.i32(c.nodeRuns[i][k]);
            // Filler where a run's start could stand. The expected starts come from adding up
            // counts, so a reader that used this word would fail.
            blob.u32(0xDEADBEEF);
        }
        // A node is 128 bytes, of which the flags and the four runs take 36.
        blob.zeros(128 - 36);
    }
    for (int i = 0; i < c.entries; i++)
        blob.zeros(12);
    for (int i = 0; i < c.planes; i++) {
        blob.i32(0x10000);
        blob.i32(0);
        blob.i32(0);
        blob.i32(-i * 0x10000);
    }
    for (int i = 0; i < c.volumes; i++) {
        blob.u32(1);
        blob.u32(9 - i);
        for (int k = 0; k < 6; k++)
            blob.i32(k);
        blob.zeros(72 - 32);
        // The plane count lies at byte 72 of a 96-byte volume.
        blob.i32(c.volumePlanes[i]);
        blob.u32(0xDEADBEEF);
        blob.zeros(96 - 80);
    }
    Bytes h;
    h.u32(0);
    h.u32(uint32_t(blob.size()));
    h.u32(0xDEADBEEF);
    h.zeros(12);
    for (int k = 0; k < 6; k++)
        h.i32((k - 3) * 0x8000); // 24-47: the box
    // The counts start at byte 48, each followed by a filler word, and end at byte 104.
    const int32_t counts[7] = {c.verts, c.normals, c.polys, c.nodes, c.entries, c.planes, c.volumes};
    for (int32_t n : counts) {
        h.i32(n);
        h.u32(0xDEADBEEF);
    }
    h.zeros(136 - 104);
    h.add(blob);
    return h;
}

TEST_F(ModelRead, collision_arrays_and_their_runs)
{
    ModelSpec m = simpleModel();
    m.collision = collision(CollisionSpec{});
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const CollisionPart* c = l->rec.header.collision;
    ASSERT_NE(c, nullptr);
    // The box is (k - 3) * 0x8000, so it runs from -0x18000 at k = 0 to 0x10000 at k = 5.
    EXPECT_EQ(c->box[0], -0x18000);
    EXPECT_EQ(c->box[5], 0x10000);
    // Vertex i is written as i * 10 + k, which makes 31 for vertex 3, component 1.
    EXPECT_EQ(c->vertices[3].v[1], 31);
    EXPECT_EQ(c->normals[1].v[0], 16384);
    EXPECT_EQ(c->polygons[1].material, 0x56u);
    EXPECT_EQ(c->polygons[0].planeOffset, -0x10000);
    EXPECT_EQ(c->polygons[0].box[5], 0x5000);
    EXPECT_EQ(c->planes[5].d, -5 * 0x10000);
    // Runs are handed out in entry order.
    EXPECT_EQ(c->nodes[1].vertices.first, 2);
    EXPECT_EQ(c->nodes[1].vertices.count, 2);
    EXPECT_EQ(c->nodes[1].polygons.first, 1);
    EXPECT_EQ(c->nodes[1].volumes.first, 1);
    // The first volume takes planes 0 to 3, so the second starts at 4.
    EXPECT_EQ(c->volumes[1].planes.first, 4);
    EXPECT_EQ(c->volumes[1].planes.count, 2);
    EXPECT_EQ(c->volumes[0].value, 9u);
    EXPECT_EQ(c->volumeCount, 2);
}

// ---- occluders ----

Bytes occluderBlock(const std::vector<std::vector<float>>& pts, int planes, const std::vector<std::vector<int>>& faces)
{
    // The head holds the kind, two cell numbers and the three counts; the rest is zeros or filler.
    // Centre, radius and flatness can therefore come only from the points.
    Bytes o;
    o.u8(1);
    o.u8(2);
    o.u8(3);
    o.u8(0);
    o.zeros(16);
    o.i32(int32_t(pts.size()));
    o.u32(0xDEADBEEF);
    o.i32(planes);
    o.u32(0xDEADBEEF);
    o.i32(int32_t(faces.size()));
    o.u32(0xDEADBEEF);
    o.zeros(16);
    for (auto& p : pts)
        for (float f : p)
            o.f32(f);
    for (int i = 0; i < planes; i++) {
        o.f32(0);
        o.f32(0);
        o.f32(1);
        o.f32(float(-i));
    }
    for (auto& f : faces) {
        // A face takes 12 bytes, with its plane number at byte 3 and three 16-bit edges from byte
        // 4. An edge holds one point number in its low byte and the other in its high byte, so
        // 0x0201 joins points 1 and 2.
        o.u8(uint8_t(f[0]));
        o.zeros(2);
        o.u8(uint8_t(f[1]));
        for (int e = 0; e < 3; e++)
            o.u16(uint16_t(f[2 + e]));
        o.zeros(2);
    }
    return o;
}

TEST_F(ModelRead, occluder_centre_radius_and_flatness)
{
    ModelSpec m = simpleModel();
    m.h.blockFlags = 0x4;
    m.h.occluders = 1;
    // One rectangle 2 x 1 in the x-y plane, around (1, 2, 3).
    m.tail =
        occluderBlock({{0, 1.5f, 3}, {2, 1.5f, 3}, {2, 2.5f, 3}, {0, 2.5f, 3}}, 1, {{0, 0, 0x0100, 0x0201, 0x8002}});
    auto l = read(model(m));
    ASSERT_EQ(l->result, 0);
    const Occluder* o = l->rec.header.occluders;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, 1);
    EXPECT_EQ(o->cellA, 2);
    EXPECT_EQ(o->cellB, 3);
    EXPECT_FLOAT_EQ(o->centre[0], 1.0f);
    EXPECT_FLOAT_EQ(o->centre[1], 2.0f);
    EXPECT_FLOAT_EQ(o->centre[2], 3.0f);
    // The corners lie 1 and 0.5 from the centre along x and y, and sqrt(1 + 0.25) is about 1.118.
    EXPECT_NEAR(o->radius, std::sqrt(1.25), 1e-6);
    // Largest distances from the axes through the centre: x 0.5, y 1, z sqrt(1.25).
    EXPECT_NEAR(o->flatness, 0.5 / std::sqrt(1.25), 1e-6);
    // The top bit is not part of the point number: 0x8002 joins points 2 and 0 and passes the
    // range check with four points. The stored edge keeps the bit.
    EXPECT_EQ(o->faces[0].edge[2], 0x8002);
    EXPECT_FLOAT_EQ(o->planes[0][2], 1.0f);
}

// ---- what a model that does not hold together gets ----

struct BadCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work on
    // the model they are given.
    void (*spoil)(ModelSpec*);
};

class Refused : public ModelRead, public ::testing::WithParamInterface<BadCase> {};

TEST_P(Refused, models_that_do_not_hold_together)
{
    // Starts from a model that other tests read successfully, so the refusal can be put down to
    // the one change.
    ModelSpec m = simpleModel();
    GetParam().spoil(&m);
    auto l = read(model(m));
    EXPECT_EQ(l->result, -1);
}

const BadCase kBad[] = {
    {"five LODs", [](ModelSpec* m) { m->h.lods = 5; }},
    {"32767 vertices", [](ModelSpec* m) { m->h.vertices = 32767; }},
    {"65 groups", [](ModelSpec* m) { m->parts[0].groupCountOverride = 65; }},
    {"batch section past the table", [](ModelSpec* m) { m->parts[0].groupFirst[0][0].section = 1; }},
    {"negative batch section", [](ModelSpec* m) { m->parts[0].groupFirst[0][0].section = -1; }},
    {"index past the span",
     [](ModelSpec* m) {
         // Four vertices allow indices 0 to 3 at most.
         m->parts[0].groupFirst[0][0].indices = {0, 4, 1};
     }},
    {"span past the vertices", [](ModelSpec* m) { m->parts[0].groupFirst[0][0].last = 4; }},
    {"base past the vertices",
     [](ModelSpec* m) {
         // The span is 2 + 1 = 3, which would fit on its own, but from base 2 it ends at 5 in a
         // model of four vertices.
         m->parts[0].groupFirst[0][0].base = 2;
         m->parts[0].groupFirst[0][0].last = 2;
     }},
    {"negative base", [](ModelSpec* m) { m->parts[0].groupFirst[0][0].base = -1; }},
    {"channel value past the registers",
     [](ModelSpec* m) {
         m->parts[0].sections[0].animOp[2] = 0x71;
         // With one register, 0 is the only number a driven value may use.
         m->parts[0].sections[0].animArg[2] = 1;
         m->h.ctrlRegs = 1;
         m->ctrlRegs = {"DOOR_00"};
     }},
    {"channel value without registers",
     [](ModelSpec* m) {
         m->parts[0].sections[0].animOp[0] = 0x72;
         // Even register 0 is out of range when the model has none.
         m->parts[0].sections[0].animArg[0] = 0;
     }},
    {"node parent past the groups",
     [](ModelSpec* m) {
         m->parts[0].nodeAnim = true;
         m->parts[0].nodeAnims = {nodeAnim(0, 1, 0, 0, 0, 0)};
     }},
    {"node pivot matrix past the matrices",
     [](ModelSpec* m) {
         m->parts[0].nodeAnim = true;
         // The same pivot number is accepted in the decoding test, where the part has two
         // matrices.
         m->parts[0].nodeAnims = {nodeAnim(0, 0, 0, 1, 0, 0)};
     }},
    {"node rotation channel past the registers",
     [](ModelSpec* m) {
         m->parts[0].nodeAnim = true;
         m->parts[0].nodeAnims = {nodeAnim(0x5, 0, 0, 0, 0x71, 3)};
     }},
    {"projector section past the table", [](ModelSpec* m) { m->parts[0].projectorSections = {1}; }},
    {"skin layout with mirrors",
     [](ModelSpec* m) {
         m->parts[0].skin = true;
         BatchSpec b;
         b.last = 3;
         b.indices = {0, 1};
         m->parts[0].skinFirst = {b};
         m->parts[0].mirrors = {b};
     }},
    {"palette skin without the skin layout",
     [](ModelSpec* m) {
         m->h.kind = 'P';
         const uint8_t pal[4] = {};
         // The vertices are changed to suit the new kind, so that they are not what gets the model
         // refused; the part keeps its unskinned layout.
         m->vertices = skinVertices(4, 0, pal);
     }},
    {"skin palette entry past the groups",
     [](ModelSpec* m) {
         m->h.kind = 'P';
         const uint8_t pal[4] = {};
         m->vertices = skinVertices(4, 0, pal);
         m->parts[0].skin = true;
         BatchSpec b;
         // A count for this kind, so it covers vertices 0 to 3 and is not the fault. The palette's
         // entry 1 is.
         b.last = 4;
         b.indices = {0, 1, 2};
         b.palette = {0, 1};
         m->parts[0].skinFirst = {b};
     }},
    {"collision run past its array",
     [](ModelSpec* m) {
         CollisionSpec c;
         // The two nodes now ask for 2 + 3 = 5 vertices out of 4.
         c.nodeRuns[1][0] = 3;
         m->collision = collision(c);
     }},
    {"collision plane run past the planes",
     [](ModelSpec* m) {
         CollisionSpec c;
         // 4 + 3 = 7 planes are asked for, and there are 6.
         c.volumePlanes[1] = 3;
         m->collision = collision(c);
     }},
    {"polygon vertex past its node's run",
     [](ModelSpec* m) {
         CollisionSpec c;
         c.polyVertex = 2; // each node has two vertices
         m->collision = collision(c);
     }},
    {"polygon normal past its node's run",
     [](ModelSpec* m) {
         CollisionSpec c;
         // Each node has one normal, so 0 is the only valid index, although the whole array holds
         // two.
         c.polyNormal = 1;
         m->collision = collision(c);
     }},
    {"collision arrays larger than the blob",
     [](ModelSpec* m) {
         Bytes c = collision(CollisionSpec{});
         // At 8 bytes each, 100 vertices need 800 bytes, more than the 692 that follow the header.
         c.set32(48, 100); // vertex count
         m->collision = c;
     }},
    {"occluder face plane past its planes",
     [](ModelSpec* m) {
         m->h.blockFlags = 0x4;
         m->h.occluders = 1;
         // The face names plane 1, and the occluder has only plane 0.
         m->tail = occluderBlock({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {{0, 1, 0x0100, 0x0201, 0x0002}});
     }},
    {"occluder edge past its points",
     [](ModelSpec* m) {
         m->h.blockFlags = 0x4;
         m->h.occluders = 1;
         // The high byte of 0x0300 names point 3, one past the three points.
         m->tail = occluderBlock({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {{0, 0, 0x0300, 0x0201, 0x0002}});
     }},
    {"occluder of 257 planes",
     [](ModelSpec* m) {
         m->h.blockFlags = 0x4;
         m->h.occluders = 1;
         // A face stores its plane number in one byte, so 256 planes are the most it can tell
         // apart.
         m->tail = occluderBlock({{0, 0, 0}}, 257, {});
     }},
    {"light points past the block",
     [](ModelSpec* m) {
         m->h.blockFlags = 0x1;
         m->tail.i32(256);
         // The size has room for one point, while the count below claims two.
         m->tail.i32(60 + 48);
         m->tail.zeros(36);
         m->tail.u32(2);
         m->tail.zeros(20 + 48);
     }},
    {"vertex stream shorter than the vertices",
     [](ModelSpec* m) {
         m->h.blockFlags = 0x2;
         m->tail.u32(0);
         // Holds 24 bytes for three vertices, and the model has four.
         m->tail.u32(24 * 3);
         m->tail.u32(0);
         m->tail.u32(0);
         m->tail.zeros(24 * 3);
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, Refused, ::testing::ValuesIn(kBad), [](const ::testing::TestParamInfo<BadCase>& i) {
    return test_CaseName(i.index, i.param.what);
});

TEST_F(ModelRead, every_cut_of_a_full_model_is_refused_cleanly)
{
    // Brings together points, textures, collision data, a mirror, a projector, a register, a
    // vertex stream and an occluder, so that the cuts fall inside many different kinds of block.
    ModelSpec m = simpleModel();
    m.h.points = 1;
    m.points = {point(1, 2, 3, 0, "P")};
    m.textures = {partTexture("a.tga", "", 1, 0, 8, 8)};
    m.collision = collision(CollisionSpec{});
    m.parts[0].mirrors = {m.parts[0].groupFirst[0][0]};
    m.parts[0].projectorSections = {0};
    m.h.ctrlRegs = 1;
    m.ctrlRegs = {"SWING"};
    m.h.blockFlags = 0x6;
    m.tail.u32(0);
    m.tail.u32(24 * 4);
    m.tail.u32(0);
    m.tail.u32(0);
    m.tail.zeros(24 * 4);
    m.h.occluders = 1;
    m.tail.add(occluderBlock({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {{0, 0, 0x0100, 0x0201, 0x0002}}));
    std::vector<uint8_t> bytes = model(m);
    // The whole model must be accepted first; otherwise the refusals below would prove nothing.
    ASSERT_EQ(read(bytes)->result, 0);
    for (size_t n = 0; n < bytes.size(); n++) {
        // Each cut gets a vector of its own, so a read past the end does not find the rest of the
        // real model there. Length 0 is tried as well, and each refused record is freed before the
        // next.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
        // Stops at the first length that is wrongly accepted and prints it.
        ASSERT_EQ(read(cut)->result, -1) << n;
    }
}

TEST(ModelChannels, names_are_found_without_regard_to_case)
{
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {
        {"LOD_FRAC", 0},        {"door_03", 17}, {"Helo_Rotor", 40}, {"VEHICLE_SPECIAL2", 64}, {"OBJECT_DESTROY05", 62},
        {"NO_SUCH_CHANNEL", 0}, {"", 0},         {nullptr, 0}};
    // An unknown, empty or null name gives 0, which is also the index of LOD_FRAC, so the result
    // alone does not tell a miss from that channel.
    for (const Case& c : cases)
        EXPECT_EQ(model_FindChannel(c.name), c.index) << (c.name ? c.name : "null");
}

} // namespace
