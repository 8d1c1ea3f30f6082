// Hit marks: the kind table, the flat marks' ring and their edge directions,
// the panes that rounds and blasts break, and the model-following marks with
// the giving up of the oldest when the decal heap is full.
#include "terrain_fx/tests/scar_fixture.h"

#include "world/view/view.h"

#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "world/rounds/impact.h"

#include <cstdlib>

namespace {

using scartest::Buildings;
using scartest::U;

// Places sample buildings, aims hits at chosen faces and checks the marks that result in two
// separate stores. Flat marks from scar_AddDecal go into one ring of SCAR_RING slots shared by all
// objects, while model-following marks from scar_AddMeshDecal hang in a list on their object and
// draw on a common heap. scar_ApplyHit chooses between the two by kind, and the glass functions
// lay a model-following mark on a pane's point. The fixture clears the marks after a test, so the
// next one can expect its first flat mark in slot 0.
struct KindCase {
    int32_t kind;
    int32_t found, first, last;
    Fixed16 size;
};
class KindTable : public ::testing::TestWithParam<KindCase> {};

// Kind 257 is 0x101, whose low byte is 1, so it must find the same row as kind 1. Kinds 0, 5 and 6
// have no row and give null.
TEST_P(KindTable, a_kind_is_found_by_its_low_byte)
{
    const KindCase& k = GetParam();
    const ScarKind* r = scar_FindKind(k.kind);
    ASSERT_EQ(r != nullptr, k.found != 0);
    if (!r)
        return;
    EXPECT_EQ(r->first, k.first);
    EXPECT_EQ(r->last, k.last);
    EXPECT_EQ(r->size, k.size);
}

// Sizes: 0.125, 20.0, 4.72 and 4.0 units as Fixed16.
INSTANTIATE_TEST_SUITE_P(Table, KindTable,
                         ::testing::Values(KindCase{1, 1, 0, 3, 8192}, KindCase{257, 1, 0, 3, 8192},
                                           KindCase{11, 1, 19, 20, 1310720}, KindCase{14, 1, 17, 18, 309329},
                                           KindCase{17, 1, 26, 26, 262144}, KindCase{5, 0, 0, 0, 0},
                                           KindCase{0, 0, 0, 0, 0}, KindCase{6, 0, 0, 0, 0}));

TEST(ScarTables, the_pane_table_holds_one_row_per_model_and_class)
{
    const GlassPane* p = scar_Pane(0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->model, "eurhr2");
    EXPECT_STREQ(p->point, "GLASS");
    EXPECT_EQ(p->kind, 3);
    EXPECT_EQ(p->reach, 2 * U);
    EXPECT_STREQ(scar_Pane(22)->model, "airtowr1");
    EXPECT_STREQ(scar_Pane(22)->point, "GLASS01");
    EXPECT_STREQ(scar_Pane(34)->glassClass, "GLASS4");
    EXPECT_STREQ(scar_Pane(34)->model, "atrm1c");
    EXPECT_EQ(scar_Pane(35), nullptr);
    EXPECT_STREQ(scar_Texture(26)->name, "atgls6a.tga");
}

// The normal is in units where 16384 is 1, while the expected edge directions are Fixed16, where U
// = 65536 is 1.
struct BasisCase {
    int16_t nx, ny, nz;
    Fixed16 t[3], b[3];
};
class FlatBasis : public Buildings, public ::testing::WithParamInterface<BasisCase> {};

TEST_P(FlatBasis, an_unturned_flat_mark_lies_along_the_face)
{
    const BasisCase& c = GetParam();
    dcb* o = place(0, 500, 500);
    const RoundRay hit = hitFacing(house, c.nx, c.ny, c.nz);
    ASSERT_EQ(scar_AddDecal(o, &hit, 500 * U, 500 * U, 2 * U, 1, 0), 1);
    const ScarDecal* d = scar_Slot(0);
    // The fixed-point normalisation stops just under unit length.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(d->t[i], c.t[i], 256) << i;
        EXPECT_NEAR(d->b[i], c.b[i], 256) << i;
    }
    EXPECT_EQ(d->size, 8192);
    EXPECT_EQ(d->object, o);
}

// Normal (0, 0, 1): T = (0, 1, 0), B = (1, 0, 0); normal (1, 0, 0): T = (0, 0, 1), B = (0, 1, 0).
INSTANTIATE_TEST_SUITE_P(Table, FlatBasis,
                         ::testing::Values(BasisCase{0, 0, 16384, {0, U, 0}, {U, 0, 0}},
                                           BasisCase{16384, 0, 0, {0, 0, U}, {0, U, 0}}));

// Object a gets slot 0 and b fills the other slots, so the next slot wraps to 0 and one more mark
// overwrites a's. After that b owns the whole ring, which is why removing it must report SCAR_RING
// marks and leave none.
TEST_F(Buildings, the_1025th_flat_mark_replaces_the_first_and_a_freed_object_loses_its_marks)
{
    dcb* a = place(0, 500, 500);
    dcb* b = place(1, 520, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    ASSERT_EQ(scar_AddDecal(a, &hit, 500 * U, 500 * U, 4 * U, 1, 1), 1);
    for (int32_t i = 1; i < SCAR_RING; ++i)
        ASSERT_EQ(scar_AddDecal(b, &hit, 520 * U, 500 * U + i, 4 * U, 1, 1), 1);
    EXPECT_EQ(scar_NextSlot(), 0);
    EXPECT_EQ(scar_Slot(0)->object, a);
    ASSERT_EQ(scar_AddDecal(b, &hit, 520 * U, 499 * U, 4 * U, 1, 1), 1);
    EXPECT_EQ(scar_Slot(0)->object, b);
    EXPECT_EQ(scar_NextSlot(), 1);
    EXPECT_EQ(scar_RemoveObject(b), SCAR_RING);
    EXPECT_EQ(ringMarks(), 0);
}

TEST_F(Buildings, a_mark_of_an_area_tagged_object_is_listed_only_while_its_area_is_seen)
{
    dcb* a = place(0, 500, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    ASSERT_EQ(scar_AddDecal(a, &hit, 500 * U, 500 * U, 4 * U, 1, 0), 1);
    // From 20 units toward -x, 6 units up, looking along +x and down at the mark.
    CameraDesc c{};
    c.pos = {480 * U, 500 * U, 10 * U};
    c.angle[1] = BinAngle(-int32_t(0x04000000)); // about 17 degrees down
    c.target[0] = 64;
    c.target[1] = 64;
    c.right = c.bottom = 63;
    c.fov = 70 * U;
    ViewRecord v{};
    ASSERT_EQ(view_Setup(&v, &c), 0);
    sky_FogDistance = 1000 * U;
    scar_CollectVisible(&v);
    EXPECT_EQ(scar_VisibleCount(), 1) << "an object without area tags";
    // In cell 3 of building 0, whose cells the renderer saw none of this frame.
    a->contact[2] = (0u << 20) | (3u << 12) | 7u;
    // The same view is collected again: the count falls from 1 to 0, so the call rebuilds the list
    // and does not add to it.
    scar_CollectVisible(&v);
    EXPECT_EQ(scar_VisibleCount(), 0);
    a->contact[2] = 0;
}

// Each rejected call differs from a valid one in a single respect, and a rejected mark must not
// use up a ring slot: scar_NextSlot is still 0 at the end.
TEST_F(Buildings, a_flat_mark_needs_a_face_of_the_model_above_the_water)
{
    dcb* o = place(0, 500, 500);
    RoundRay hit = hitFacing(house, 0, 0, 16384);
    RoundRay badFace = hit;
    badFace.hitFace = 9999;
    RoundRay badNode = hit;
    badNode.hitNode = 7;
    EXPECT_EQ(scar_AddDecal(o, &badFace, 500 * U, 500 * U, 4 * U, 1, 1), 0);
    EXPECT_EQ(scar_AddDecal(o, &badNode, 500 * U, 500 * U, 4 * U, 1, 1), 0);
    EXPECT_EQ(scar_AddDecal(o, nullptr, 500 * U, 500 * U, 4 * U, 1, 1), 0);
    // The level equals the mark's height of 4 units, so equality already counts as under water. It
    // goes back to 0 before the next call, which would otherwise be refused for the water and not
    // for its kind.
    sky_WaterLevel = 4 * U;
    EXPECT_EQ(scar_AddDecal(o, &hit, 500 * U, 500 * U, 4 * U, 1, 1), 0) << "at the water level";
    sky_WaterLevel = 0;
    EXPECT_EQ(scar_AddDecal(o, &hit, 500 * U, 500 * U, 4 * U, 5, 1), 0) << "a kind without textures";
    EXPECT_EQ(scar_NextSlot(), 0);
    EXPECT_EQ(ringMarks(), 0);
}

struct HitCase {
    int32_t kind;
    int32_t flat, mesh;
};
class RoundHits : public Buildings, public ::testing::WithParamInterface<HitCase> {};

// The hit at (501, 501) is out of the pane's reach: the pane's point is at x = 500 - 3.06 =
// 496.94, which is 4.06 units away on that axis against a reach of 2. What is left to test is the
// choice by kind.
TEST_P(RoundHits, a_round_away_from_the_pane_makes_the_mark_of_its_kind)
{
    dcb* o = place(0, 500, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    scar_ApplyHit(o, &hit, 501 * U, 501 * U, 4 * U, GetParam().kind);
    EXPECT_EQ(ringMarks(), GetParam().flat);
    EXPECT_EQ(meshMarks(o), GetParam().mesh);
    if (GetParam().flat) {
        // Subtracting the table's first entry turns the texture pointer into an index. Kind 17 has
        // texture 26 in the kind table, so an index of at most 3 shows that scar_ApplyHit laid a
        // kind 1 mark for it instead.
        EXPECT_LE(scar_Slot(0)->texture - scar_Texture(0), 3) << "the small scorches of kind 1";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RoundHits,
                         ::testing::Values(HitCase{2, 0, 1}, HitCase{17, 1, 0}, HitCase{5, 1, 0}, HitCase{1, 1, 0},
                                           HitCase{0, 0, 0}));

struct ReachCase {
    float dx, dy, dz;
    int32_t broken;
};
class PaneReach : public Buildings, public ::testing::WithParamInterface<ReachCase> {};

// Reach is tested per axis, as a box: 1.9 units off on all three axes is about 3.3 in a straight
// line and still breaks the pane, while 2.1 on a single axis does not.
TEST_P(PaneReach, a_round_breaks_the_pane_within_its_reach_on_every_axis)
{
    dcb* o = place(0, 500, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    const GameVector p = paneOf(500, 500);
    const ReachCase& c = GetParam();
    const int32_t broken =
        scar_HitGlass("GLASS1", o, &hit, p.x + Fixed16(c.dx * U), p.y + Fixed16(c.dy * U), p.z + Fixed16(c.dz * U), 1);
    EXPECT_EQ(broken, c.broken);
    EXPECT_EQ(meshMarks(o), c.broken);
    if (c.broken) {
        const ScarMeshDecal* m = scar_ObjectDecals(o)->first;
        EXPECT_EQ(m->pos.x, p.x) << "the mark lies on the pane's point";
        // Indexes 5 to 8 lie outside the 0 to 3 of the hit's kind 1, so the pane's mark does not
        // take its texture from the hit's kind.
        EXPECT_GE(m->texture - scar_Texture(0), 5);
        EXPECT_LE(m->texture - scar_Texture(0), 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PaneReach,
                         ::testing::Values(ReachCase{1.9f, 1.9f, 1.9f, 1}, ReachCase{-1.9f, 1.9f, -1.9f, 1},
                                           ReachCase{2.1f, 0.0f, 0.0f, 0}, ReachCase{0.0f, 0.0f, -2.1f, 0}));

TEST_F(Buildings, other_glass_classes_and_other_models_break_nothing)
{
    dcb* o = place(0, 500, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    const GameVector p = paneOf(500, 500);
    EXPECT_EQ(scar_HitGlass("GLASS2", o, &hit, p.x, p.y, p.z, 1), 0);
    EXPECT_EQ(scar_HitGlass("GLASS1", o, &hit, p.x, p.y, p.z, 5), 0) << "the hit's kind is not in the table";
    ModelRecord* bunker = load("bunker1");
    ASSERT_NE(bunker, nullptr);
    dcb* b = place(1, 600, 500, bunker);
    // The point is shifted by the same 100 units as the bunker, to where a house standing there
    // would have its pane, so the refusal comes from the model and not from the distance.
    EXPECT_EQ(scar_HitGlass("GLASS1", b, &hit, p.x + 100 * U, p.y, p.z, 1), 0);
}

TEST_F(Buildings, a_blast_breaks_each_pane_once)
{
    dcb* o = place(0, 500, 500);
    const GameVector p = paneOf(500, 500);
    ImpactEvent e{};
    e.point = {p.x, p.y - 3 * U, p.z};
    scar_BreakGlassInRadius(o, &e, 2 * U, "GLASS1");
    EXPECT_EQ(meshMarks(o), 0) << "3 units away, reach 2";
    scar_BreakGlassInRadius(o, &e, 4 * U, "GLASS1");
    EXPECT_EQ(meshMarks(o), 1);
    scar_BreakGlassInRadius(o, &e, 4 * U, "GLASS1");
    EXPECT_EQ(meshMarks(o), 1) << "the pane already carries its mark";
}

TEST_F(Buildings, a_model_following_mark_copies_each_level_and_a_second_at_the_same_point_is_refused)
{
    dcb* o = place(0, 500, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    obj_WorldUpdateCounter = 77;
    ASSERT_EQ(scar_AddMeshDecal(o, &hit, 500 * U, 500 * U, 4 * U, 2, 1), 1);
    EXPECT_EQ(scar_AddMeshDecal(o, &hit, 500 * U, 500 * U, 4 * U, 2, 1), 0);
    EXPECT_EQ(meshMarks(o), 1);
    EXPECT_EQ(scar_LastMarked(o), 77u);
    const ScarMeshDecal* m = scar_ObjectDecals(o)->first;
    ASSERT_EQ(m->levels, 2);
    for (int32_t l = 0; l < 2; ++l) {
        EXPECT_GT(m->faceCount[l], 0) << l;
        EXPECT_GT(m->vertexCount[l], 2) << l;
        // There are three indexes per face, each below the mark's own vertex count: the copied
        // faces refer to the copied vertices, not to the model's numbering.
        for (int32_t f = 0; f < 3 * m->faceCount[l]; ++f)
            EXPECT_LT(m->faces[l][f], m->vertexCount[l]);
    }
}

// Setting DCB_DEAD removes nothing by itself; the next scar_DrawObjectDecals drops the list. The
// draw before it is the control: a living object keeps its mark.
TEST_F(Buildings, an_object_that_dies_loses_its_marks_when_next_drawn)
{
    dcb* o = place(0, 500, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    ASSERT_EQ(scar_AddMeshDecal(o, &hit, 500 * U, 500 * U, 4 * U, 2, 1), 1);
    scar_DrawObjectDecals(o, 0);
    EXPECT_EQ(meshMarks(o), 1);
    o->flags |= DCB_DEAD;
    scar_DrawObjectDecals(o, 0);
    EXPECT_EQ(scar_ObjectDecals(o), nullptr);
}

// The update counter at marking time is the age that decides who gives up marks. The three objects
// are stamped 1, 2 and 3, so the first must lose its mark while the second keeps its own.
TEST_F(Buildings, a_full_heap_gives_up_the_marks_of_the_object_marked_longest_ago)
{
    dcb* oldest = place(0, 500, 500);
    dcb* older = place(1, 520, 500);
    dcb* busy = place(2, 540, 500);
    const RoundRay hit = hitFacing(house, 0, 0, 16384);
    obj_WorldUpdateCounter = 1;
    ASSERT_EQ(scar_AddMeshDecal(oldest, &hit, 500 * U, 500 * U, 4 * U, 2, 1), 1);
    obj_WorldUpdateCounter = 2;
    ASSERT_EQ(scar_AddMeshDecal(older, &hit, 520 * U, 500 * U, 4 * U, 2, 1), 1);
    obj_WorldUpdateCounter = 3;
    // Marks on one object at points a little apart, until the heap had to give something up.
    int32_t made = 0;
    // Points lie on a grid of 1/16 unit, 50 to a row, because a second mark at the same point is
    // refused: i = 120 gives 20 * 4096 = 1.25 units in x and 2 * 4096 = 0.125 in y. The loop ends
    // once the oldest object has lost its marks; 20000 is the limit if that never happens.
    for (int32_t i = 0; i < 20000 && scar_ObjectDecals(oldest); ++i)
        made += scar_AddMeshDecal(busy, &hit, 540 * U + (i % 50) * 4096, 500 * U + (i / 50) * 4096, 4 * U, 2, 1);
    EXPECT_EQ(scar_ObjectDecals(oldest), nullptr) << "the heap never filled";
    EXPECT_EQ(meshMarks(older), 1) << "only the oldest gave its marks up";
    EXPECT_EQ(meshMarks(busy), made) << "never the object being marked";
}

TEST_F(Buildings, a_mark_over_a_dense_model_is_cut_at_the_mark_buffer_and_still_drawn)
{
    // 144 small boxes a unit apart: 1152 corners, all inside a kind-11 mark of 20 units.
    std::string text = "model dense kind M class bldg\nlod 20\n  material wall colour 200 200 200\n";
    for (int32_t i = 0; i < 12; ++i)
        for (int32_t j = 0; j < 12; ++j)
            text += "  box wall centre " + std::to_string(i - 5.5) + " 2 " + std::to_string(j - 5.5) +
                " size 0.5 0.5 0.5\n";
    text += "collision 2 box centre 0 2 0 size 12 4 12\n";
    Dk3diModel model;
    std::vector<DkModelImage> images;
    std::string error;
    ASSERT_TRUE(dkmodel_Parse(text, &model, &images, &error)) << error;
    folder.write("dense.3di", dk3di_Build(model));
    ModelRecord* dense = load("dense");
    ASSERT_NE(dense, nullptr);
    dcb* o = place(0, 500, 500, dense);
    const RoundRay hit = hitFacing(dense, 0, 0, 16384);
    ASSERT_EQ(scar_AddMeshDecal(o, &hit, 500 * U, 500 * U, 2 * U, 11, 1), 1);
    const ScarMeshDecal* m = scar_ObjectDecals(o)->first;
    // The mark covers more corners than it may hold, so it is shortened to the limit and not
    // refused: the add above still returned 1.
    EXPECT_EQ(m->vertexCount[0], SCAR_MESH_VERTICES);
    scar_LoadTextures();
    scar_DrawObjectDecals(o, 0); // ends: the cut mark fits one lock
    EXPECT_EQ(meshMarks(o), 1);
}

} // namespace
