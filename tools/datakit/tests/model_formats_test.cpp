// The model writers read back with the game's own 3DI reader.
#include "foundation/memory/mem.h"
#include "render/models/model.h"
#include "testsupport/case_name.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "tools/datakit/sample.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

// Reads a model from memory and frees it at the end of the scope, also when reading failed. result
// has to be checked before the record is used. The vector may be a temporary, as in Read
// r(dk3di_Build(m)), gone by the next statement, so the tests lean on the record holding no
// pointer into those bytes.
struct Read {
    ModelRecord rec{};
    int32_t result;
    explicit Read(const std::vector<uint8_t>& b) { result = model_ReadMemory(&rec, b.data(), uint32_t(b.size())); }
    ~Read() { model_Free(&rec); }
};

// The variant and the tint are set without naming a record, so they outlive a model; without the
// reset a value left by an earlier test would reach the next one.
class ModelWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        model_SetPartVariant(0);
        model_SetAmbientTint(0);
    }
};

// Sets the section and the indices and leaves the rest at its defaults; a test that needs a
// primitive, a palette or bones sets them afterwards.
Dk3diBatch batch(int section, std::vector<uint16_t> idx)
{
    Dk3diBatch b;
    b.section = section;
    b.indices = std::move(idx);
    return b;
}

// Fills one model by hand and looks for its values in the record read back. Numbers that refer to
// other lists have to agree: section numbers count within their own part, and vertex indices stay
// below the 5 vertices made here.
TEST_F(ModelWriters, every_block_of_the_writer_reads_back)
{
    Dk3diModel m;
    m.name = "full";
    m.radius = 0x28000;
    m.thresholds[0] = 0x50000;
    m.classCodes[1] = 0x6b76646c;
    m.points.push_back({{1, 2, 3}, {4, 5, 6}, 1, "TOP", "L"});
    m.textures.push_back({"full.tga", "full_a.pcx", 3, 0x100, 128, 64});
    m.collision.box[1] = 0x10000;
    m.collision.vertices = {{{1, 2, 3, 0}}, {{4, 5, 6, 0}}, {{7, 8, 9, 0}}};
    m.collision.normals = {{{0, 0, 16384, 1}}};
    Dk3diPolygon poly;
    poly.v[0] = 0;
    poly.v[1] = 1;
    poly.v[2] = 2;
    poly.material = 77;
    m.collision.polygons = {poly};
    m.collision.nodes = {{3, 1, 1, 1}};
    m.collision.planes = {{{65536, 0, 0, -65536}}};
    Dk3diVolume vol;
    vol.kind = 8;
    vol.value = 3;
    vol.planes = 1;
    m.collision.volumes = {vol};
    for (int i = 0; i < 5; i++) {
        Dk3diVertex v;
        v.pos[0] = float(i);
        // The low byte tells the vertices apart: the fifth has 0xFF000004, and its 4 is looked for
        // at byte 4 * 44 + 24 = 200, with 44 bytes to a vertex.
        v.colour = 0xFF000000u | uint32_t(i);
        v.tangent[1] = float(i);
        m.vertices.push_back(v);
    }
    // Asks for the separate stream of 24 bytes per vertex that starts with the tangent. tangent[1]
    // of vertex 3 therefore lies at 3 * 24 + 4 = 76.
    m.tangents = true;
    Dk3diPart lod0;
    lod0.entries = {{{1, 2, 3}}};
    lod0.groups.resize(2);
    lod0.groups[0].pivot[1] = 2.5f;
    lod0.groups[0].lists = {Dk3diList{{batch(0, {0, 1, 2})}, {batch(1, {2, 3, 4})}}};
    lod0.groups[1].lists = {Dk3diList{{batch(1, {4, 3, 2, 1})}, {}}};
    lod0.groups[1].lists[0].first[0].primitive = 1;
    Dk3diSection s0, s1;
    s1.shaderMode = 2;
    s1.colourMode = 2;
    // 3 is the number full.tga was given above, not its place in the list: the reader resolves it
    // to partTextures[0].
    s1.tex[0] = 3;
    s1.u.op = 0x71;
    // Counts within this model's own ctrlRegs. The reader replaces it with its number for that
    // name, so what comes back is 40 and not 0.
    s1.u.arg = 0;
    lod0.sections = {s0, s1};
    Dk3diNodeAnim a0, a1;
    a1.parent = 0;
    a1.source = 1;
    a1.flags = 0x3;
    a1.spinRates = true;
    a1.spin[0] = 0.5f;
    lod0.nodeAnims = {a0, a1};
    Dk3diMirror mir;
    // Mirror indices share the index buffer with the lists and follow them. The lists of this part
    // take 3 + 3 + 4 = 10, so the mirror starts at 10 and the next part at 13, whose 3 indices
    // bring the total to 16.
    mir.batch = batch(0, {0, 2, 4});
    lod0.mirrors = {mir};
    Dk3diProjector proj;
    proj.section = 1;
    lod0.projectors = {proj};
    Dk3diPart lod1;
    lod1.groups.resize(1);
    lod1.groups[0].lists = {Dk3diList{{batch(0, {1, 2, 3})}, {}}};
    lod1.sections = {s0};
    m.parts = {lod0, lod1};
    m.ctrlRegs = {"HELO_ROTOR"};
    m.matrices = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}}};
    m.lightInfo = true;
    Dk3diLight light;
    light.radius = 9;
    light.owner = 2;
    m.lights = {light};
    Dk3diOccluder occ;
    occ.kind = 3;
    occ.points = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    occ.planes = {{{0, 0, 1, 0}}};
    occ.faces = {Dk3diOccFace{0, 0, {0x0100, 0x0201, 0x0002}}};
    m.occluders = {occ};

    Read r(dk3di_Build(m));
    ASSERT_EQ(r.result, 0);
    const ModelFileHeader& h = r.rec.header;
    EXPECT_STREQ(h.name, "full");
    EXPECT_EQ(h.radius, 0x28000);
    EXPECT_EQ(h.lodThreshold[0], 0x50000);
    EXPECT_EQ(h.classCode[1], 0x6b76646cu);
    EXPECT_EQ(h.lodCount, 2);
    ASSERT_EQ(h.pointCount, 1);
    EXPECT_EQ(h.points[0].dir[2], 6);
    EXPECT_EQ(h.points[0].group, 1);
    EXPECT_EQ(h.points[0].raw[28], uint8_t('L')); // the type code in the word after the group
    EXPECT_STREQ(r.rec.partTextures[0].alphaName, "full_a.pcx");
    EXPECT_EQ(r.rec.partTextures[0].substituteHeight, 64);
    ASSERT_NE(h.collision, nullptr);
    EXPECT_EQ(h.collision->box[1], 0x10000);
    EXPECT_EQ(h.collision->polygons[0].material, 77u);
    EXPECT_EQ(h.collision->volumes[0].kind, 8u);
    EXPECT_EQ(h.collision->volumes[0].planes.count, 1);
    EXPECT_EQ(h.collision->nodes[0].vertices.count, 3);
    EXPECT_EQ(h.vertexCount, 5);
    EXPECT_EQ(h.vertices[4 * 44 + 24], 4); // the colour's blue byte of the fifth vertex
    const RenderPart* p = h.parts[0];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->entryCount, 1);
    EXPECT_FLOAT_EQ(p->groups[0].pivot[1], 2.5f);
    EXPECT_EQ(p->groups[0].batchLists[0].second[0].material, &p->sections[1]);
    // The span runs from 0 to the highest index, not from the lowest: 4, 3, 2, 1 give 4 + 1 = 5,
    // though they touch four vertices.
    EXPECT_EQ(p->groups[1].batchLists[0].first[0].vertexSpan, 5);
    EXPECT_EQ(p->sections[1].partTexture, &r.rec.partTextures[0]);
    EXPECT_EQ(p->sections[1].animU.arg, 40); // register 0 is HELO_ROTOR
    EXPECT_FLOAT_EQ(p->nodeAnims[1].spin[0], 0.5f);
    EXPECT_EQ(p->mirrors[0].batch.firstIndex, 10u);
    EXPECT_EQ(p->projectors[0].section, &p->sections[1]);
    EXPECT_EQ(h.parts[1]->batches[0].firstIndex, 13u);
    EXPECT_EQ(r.rec.indexTotal, 16u);
    EXPECT_FLOAT_EQ(h.matrices[0][13], 6.0f);
    ASSERT_NE(h.lightInfo, nullptr);
    EXPECT_FLOAT_EQ(h.lightInfo->points[0].radius, 9.0f);
    EXPECT_EQ(h.lightInfo->points[0].owner, 2);
    ASSERT_NE(h.vertexStream, nullptr);
    float ty;
    std::memcpy(&ty, h.vertexStream->data + 3 * 24 + 4, 4);
    EXPECT_FLOAT_EQ(ty, 3.0f);
    ASSERT_NE(h.occluders, nullptr);
    EXPECT_EQ(h.occluders[0].kind, 3);
    EXPECT_EQ(h.occluders[0].faceCount, 1);
}

// Both kinds get the same batch, with palette {2, 1} and bones {1, 2} in opposite order, so the
// first entry read back tells which was written: 2 from the palette for 'P', 1 from the bones for
// 'S'.
TEST_F(ModelWriters, skin_kinds_read_back_with_their_palettes)
{
    for (char kind : {'S', 'P'}) {
        Dk3diModel m;
        m.kind = kind;
        for (int i = 0; i < 4; i++) {
            Dk3diVertex v;
            v.palette[0] = uint8_t(i % 2);
            m.vertices.push_back(v);
        }
        Dk3diPart part;
        part.skin = true;
        part.groups.resize(3);
        Dk3diBatch b = batch(0, {0, 1, 2, 3});
        b.palette = {2, 1};
        b.bones[0] = 1;
        b.bones[1] = 2;
        part.skinLists = {Dk3diList{{b}, {}}};
        part.sections.resize(1);
        m.parts = {part};
        Read r(dk3di_Build(m));
        ASSERT_EQ(r.result, 0) << kind;
        const IndexBatch& ib = r.rec.header.parts[0]->skin->batchLists[0].first[0];
        EXPECT_EQ(ib.paletteCount, 2);
        EXPECT_EQ(ib.palette[0], kind == 'P' ? 2 : 1);
        EXPECT_EQ(ib.vertexSpan, 4);
    }
}

// Several tests work out their expected numbers from this text, so a change here moves them. A
// shape goes to the node declared last before it: the box to body, the cylinder to wheel. The
// point stands after lod 2, which declares no node, yet finds wheel, the second node of lod 10,
// and gets group 1.
const char kJeep[] = "# a test vehicle\n"
                     "model tjeep kind M class cveh\n"
                     "image tj.tga checks 8 8 112233 445566\n"
                     "texture 1 tj.tga size 8 8\n"
                     "tangents\n"
                     "lod 10\n"
                     "  material body colour 10 20 30 texture 1 normalmap\n"
                     "  material tyre colour 5 5 5\n"
                     "  node body pivot 0 1 0\n"
                     "  box body centre 0 1 0 size 2 1 4\n"
                     "  node wheel parent body pivot 1 0.5 1 spin x VEHICLE_WHEELS\n"
                     "  cylinder tyre centre 1 0.5 1 radius 0.5 length 0.2 axis x sides 8\n"
                     "lod 2\n"
                     "  material body colour 10 20 30\n"
                     "  lathe body centre 0 0 0 sides 6 profile 1 0 1 2 0 2.5\n"
                     "point GUNMOUNT 1 2 3 node wheel dir 0 0 1\n"
                     "light 0 2 0 radius 4 owner 1\n"
                     "collision 2 box centre 0 1 0 size 2 1 4\n"
                     "occluder 0 box centre 0 1 0 size 2 1 4\n";

TEST_F(ModelWriters, a_description_becomes_a_model)
{
    Dk3diModel m;
    std::vector<DkModelImage> images;
    std::string error;
    ASSERT_TRUE(dkmodel_Parse(kJeep, &m, &images, &error)) << error;
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(dkmodel_ImagePixels(images[0])[0], 0xFF112233u);
    EXPECT_EQ(dkmodel_ImagePixels(images[0])[4], 0xFF445566u); // the next check, four pixels on
    Read r(dk3di_Build(m));
    ASSERT_EQ(r.result, 0);
    const ModelFileHeader& h = r.rec.header;
    EXPECT_EQ(h.lodCount, 2);
    EXPECT_EQ(h.lodThreshold[0], 10 * 65536);
    EXPECT_EQ(h.classCode[0], uint32_t('c' << 24 | 'v' << 16 | 'e' << 8 | 'h'));
    // A box is 24 vertices; a cylinder of 8 sides 2 x 9 on its side and 2 x 9 on its caps; a lathe of
    // 3 rings of 7.
    EXPECT_EQ(h.vertexCount, 24 + 36 + 21);
    const RenderPart* p = h.parts[0];
    ASSERT_EQ(p->groupCount, 2);
    EXPECT_EQ(p->groups[0].batchLists[0].first[0].indexCount, 36);
    // Two triangles for each of the 8 sides make 48 indices, and 8 triangles on each of the two
    // caps another 48, so 96.
    EXPECT_EQ(p->groups[1].batchLists[0].first[0].indexCount, 8 * 6 + 2 * 8 * 3);
    // The tyre's indices count from its own first vertex, behind the 24 of the box.
    EXPECT_EQ(p->groups[1].batchLists[0].first[0].baseVertex, 24);
    EXPECT_EQ(p->sections[0].flags & 0x200, 0x200u);
    EXPECT_EQ(p->sections[0].colourMode, 2);
    EXPECT_EQ(p->sections[0].colour, 0x0A141Eu);
    ASSERT_NE(p->nodeAnims, nullptr);
    EXPECT_EQ(p->nodeAnims[1].parent, 0);
    EXPECT_EQ(p->nodeAnims[1].flags, 0x5u);
    EXPECT_EQ(p->nodeAnims[1].rotation[1].op, 0x71); // about x: the second slot
    EXPECT_EQ(p->nodeAnims[1].rotation[1].arg, 53);  // VEHICLE_WHEELS
    // Three rings make two bands of 6 sides with 6 indices each, 72. The band that closes at
    // radius 0 keeps both triangles of a side, though one has no area.
    EXPECT_EQ(h.parts[1]->batches[0].indexCount, 2 * 6 * 6);
    // The point in game axes: (z, -x, y) of (1, 2, 3), on node 1.
    ASSERT_EQ(h.pointCount, 1);
    EXPECT_EQ(h.points[0].pos[0], 3 * 65536);
    EXPECT_EQ(h.points[0].pos[1], -1 * 65536);
    EXPECT_EQ(h.points[0].pos[2], 2 * 65536);
    EXPECT_EQ(h.points[0].dir[0], 65536);
    EXPECT_EQ(h.points[0].group, 1);
    ASSERT_NE(h.vertexStream, nullptr);
    // The stream covers the vertices of both LODs, 81 * 24 = 1944 bytes, not just those under the
    // normalmap material.
    EXPECT_EQ(h.vertexStream->dataSize, uint32_t(h.vertexCount) * 24);
    ASSERT_NE(h.lightInfo, nullptr);
    EXPECT_EQ(h.lightInfo->points[0].owner, 1);
    // The collision box: x from -2 to 2 (the box's z), y from -1 to 1, z from 0.5 to 1.5.
    const CollisionPart* c = h.collision;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->volumeCount, 1);
    // Minimum and maximum for each axis in turn, in 16.16: 32768 is 0.5 and 3 * 32768 is 1.5.
    const int32_t want[6] = {-2 * 65536, 2 * 65536, -65536, 65536, 32768, 3 * 32768};
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(c->volumes[0].box[k], want[k]) << k;
    ASSERT_EQ(c->volumes[0].planes.count, 6);
    // The plane at x = 2, facing out: n * p + d is 0 on it and -2 at the centre of the box, so the
    // inside is negative.
    EXPECT_EQ(c->planes[0].n[0], 65536);
    EXPECT_EQ(c->planes[0].d, -2 * 65536);
    EXPECT_EQ(c->polygonCount, 12);
    EXPECT_EQ(c->nodes[0].vertices.count, 8);
    // The model box takes every LOD's geometry: y up to 2.5 is game z 2.5.
    EXPECT_EQ(c->box[5], 5 * 32768);
    ASSERT_NE(h.occluders, nullptr);
    EXPECT_EQ(h.occluders[0].faceCount, 12);
}

// The winding every shape is given: clockwise seen from outside, in left-handed axes.
TEST_F(ModelWriters, an_animated_texture_reads_back_with_its_frames_and_frame_time)
{
    Dk3diModel m;
    std::string error;
    // The part gets 2 frames with a time of 31, the first material its own 2 frames with a counter
    // of 4. The second material has none, which shows that flag 0x10 belongs to the material and
    // not to the whole part.
    ASSERT_TRUE(dkmodel_Parse("model lamp kind M\nlod 1\n  frames 2 31\n  material on colour 255 0 0 frames 2 4\n"
                              "  material off colour 40 0 0\n  box on centre 0 0 0 size 1 1 1\n",
                              &m, nullptr, &error))
        << error;
    Read r(dk3di_Build(m));
    ASSERT_EQ(r.result, 0);
    const RenderPart* p = r.rec.header.parts[0];
    EXPECT_EQ(p->texFrameCount, 2);
    EXPECT_EQ(p->texFrameTime, 31);
    ASSERT_EQ(p->materialCount, 2);
    EXPECT_EQ(p->sections[0].flags & 0x10u, 0x10u);
    EXPECT_EQ(p->sections[0].frameCount, 2);
    EXPECT_EQ(p->sections[0].frameCounter, 4);
    EXPECT_EQ(p->sections[1].flags & 0x10u, 0u);
}

// Works on the parsed model, before writing. The cross product of two edges must point the same
// way as the vertex normals; swapping two indices of a triangle would turn its sign.
TEST_F(ModelWriters, every_triangle_faces_out_of_its_shape)
{
    Dk3diModel m;
    std::string error;
    ASSERT_TRUE(dkmodel_Parse(kJeep, &m, nullptr, &error)) << error;
    int checked = 0;
    auto walk = [&](const Dk3diBatch& b) {
        // Written as t + 2 < size because size is unsigned: size - 2 would wrap to a huge number
        // on an empty batch.
        for (size_t t = 0; t + 2 < b.indices.size(); t += 3) {
            const Dk3diVertex* v[3];
            for (int k = 0; k < 3; k++)
                v[k] = &m.vertices[size_t(b.base + b.indices[t + size_t(k)])];
            float e1[3], e2[3], n[3] = {};
            for (int k = 0; k < 3; k++) {
                e1[k] = v[1]->pos[k] - v[0]->pos[k];
                e2[k] = v[2]->pos[k] - v[0]->pos[k];
                // The normals are summed, since on a round side they differ from corner to corner.
                for (int j = 0; j < 3; j++)
                    n[k] += v[j]->normal[k];
            }
            float c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            // A squared length, so 1e-12 stands for a cross product shorter than 1e-6.
            if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] < 1e-12f)
                continue; // the apex of a lathe: no area, nothing to face
            EXPECT_GT(c[0] * n[0] + c[1] * n[1] + c[2] * n[2], 0.0f) << "triangle " << t / 3;
            checked++;
        }
    };
    for (const Dk3diPart& p : m.parts)
        for (const Dk3diGroup& g : p.groups)
            for (const Dk3diList& l : g.lists)
                for (const Dk3diBatch& b : l.first)
                    walk(b);
    EXPECT_GT(checked, 0);
}

// Bit 15 of an edge code gives the direction and the low 15 bits name the edge. On a closed
// surface two triangles share an edge and run along it in opposite directions, so 12 triangles
// have 36 edge uses, 18 forward and 18 backward.
TEST_F(ModelWriters, box_occluder_edges_pair_up_with_opposite_orientations)
{
    Dk3diModel m;
    std::string error;
    ASSERT_TRUE(dkmodel_Parse(kJeep, &m, nullptr, &error)) << error;
    ASSERT_EQ(m.occluders.size(), 1u);
    std::map<uint16_t, int> forward, backward;
    for (const Dk3diOccFace& f : m.occluders[0].faces)
        for (uint16_t e : f.edge)
            ((e & 0x8000) ? backward : forward)[uint16_t(e & 0x7FFF)]++;
    EXPECT_EQ(forward.size(), 18u); // 12 edges of the box, 6 diagonals
    for (const auto& [code, n] : forward) {
        EXPECT_EQ(n, 1) << code;
        // operator[] adds a missing code with 0, so an edge without its partner fails here.
        EXPECT_EQ(backward[code], 1) << code;
    }
}

struct BadText {
    const char* what;
    const char* text;
};

class BadDescriptions : public ModelWriters, public ::testing::WithParamInterface<BadText> {};

// Checks the refusal and the word "line" in the message, not which rule was broken, so a new text
// should break one rule and no other.
TEST_P(BadDescriptions, are_refused_with_their_line)
{
    Dk3diModel m;
    std::string error;
    EXPECT_FALSE(dkmodel_Parse(GetParam().text, &m, nullptr, &error));
    EXPECT_NE(error.find("line"), std::string::npos) << error;
}

// The table also shows limits: a shape needs a lod before it, a lathe more than one profile point,
// and a fifth lod or an image 1024 wide is too much.
const BadText kBadTexts[] = {
    {"unknown statement", "model a\nlod 1\n  sphere x\n"},
    {"shape before lod", "model a\nbox m centre 0 0 0 size 1 1 1\n"},
    {"unknown material", "model a\nlod 1\nmaterial m\nbox n centre 0 0 0 size 1 1 1\n"},
    {"unknown parent", "model a\nlod 1\nnode a parent b\n"},
    {"five lods", "model a\nlod 1\nlod 1\nlod 1\nlod 1\nlod 1\n"},
    {"bad kind", "model a kind Q\nlod 1\n"},
    {"box without size", "model a\nlod 1\nmaterial m\nbox m centre 0 0 0\n"},
    {"lathe of one point", "model a\nlod 1\nmaterial m\nlathe m profile 1 0\n"},
    {"point on no node", "model a\nlod 1\npoint P 0 0 0 node x\n"},
    {"image too large", "model a\nimage a.tga solid 1024 4 ffffff\nlod 1\n"},
    {"frames without a time", "model a\nlod 1\nframes 2\n"},
    {"material frames without a counter", "model a\nlod 1\nmaterial m frames 2\n"},
};

INSTANTIATE_TEST_SUITE_P(Texts, BadDescriptions, ::testing::ValuesIn(kBadTexts),
                         [](const ::testing::TestParamInfo<BadText>& i) {
                             // gtest takes letters, digits and underscores in a test name, while
                             // what contains blanks.
                             return test_CaseName(i.index, i.param.what);
                         });

// Asks for a message but not for a line in it, as no statement is wrong in itself: one is missing.
TEST_F(ModelWriters, a_description_without_a_lod_is_refused)
{
    Dk3diModel m;
    std::string error;
    EXPECT_FALSE(dkmodel_Parse("model a kind M\n", &m, nullptr, &error));
    EXPECT_FALSE(error.empty());
}

// An unreadable model ends the test at once, while missing textures are reported one after
// another. A texture has to be in the set under exactly the name the model gives.
TEST_F(ModelWriters, every_sample_model_reads_and_its_textures_are_in_the_set)
{
    SampleSet set;
    sample_Models(set);
    // Gathered before the models are read, since a texture may come later in the set than the
    // model that names it.
    std::set<std::string> names;
    for (const SampleFile& f : set)
        names.insert(f.name);
    int models = 0;
    for (const SampleFile& f : set) {
        // The length is tested first: with a name shorter than 4, size() - 4 would wrap and substr
        // would throw.
        if (f.name.size() < 4 || f.name.substr(f.name.size() - 4) != ".3di")
            continue;
        models++;
        Read r(f.bytes);
        ASSERT_EQ(r.result, 0) << f.name;
        EXPECT_LE(f.name.size(), 20u) << "an archive name holds 20 characters";
        for (int32_t i = 0; i < r.rec.partTextureCount; i++)
            EXPECT_TRUE(names.count(r.rec.partTextures[i].name)) << f.name << " " << r.rec.partTextures[i].name;
    }
    for (const char* want : {"soldier1.3di", "body01.3di", "bunker1.3di", "jeep01.3di", "heli01.3di", "rifle01.3di",
                             "flag_r.3di", "fsun.3di", "fglare.3di", "fstar.3di", "upl.3di"})
        EXPECT_TRUE(names.count(want)) << want;
    EXPECT_GT(models, 0);
}

} // namespace
