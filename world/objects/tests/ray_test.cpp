// Segment tests against hulls and model polygons.
#include "world/objects/ray.h"

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "world/objects/dcb.h"
#include "world/objects/tests/collision_models.h"

#include <gtest/gtest.h>

#include <vector>

using collide::U;

namespace {

class Ray : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        math_InitSinTable();
        // A 2-unit cube hull (kind 1) about the model's origin.
        cube = collide::make("collision 1 box centre 0 0 0 size 2 2 2", 2);
        // A hull of another kind only: the segment tests do not see it.
        solid = collide::make("collision 2 box centre 0 0 0 size 2 2 2", 2);
    }
    // Objects placed at whole-unit positions along a run.
    dcb& place(int32_t i, ModelRecord* m, int32_t x, int32_t y, int32_t z)
    {
        if (run.size() <= size_t(i))
            run.resize(size_t(i) + 1);
        dcb& o = run[size_t(i)];
        o = {};
        o.item = 1;
        o.model = m;
        o.radius = 3 * U;
        o.pos.pos = {x * U, y * U, z * U};
        return o;
    }
    RaySegment seg(GameVector a, GameVector b)
    {
        RaySegment s;
        EXPECT_EQ(ray_Init(&s, &a, &b), 0);
        return s;
    }
    std::unique_ptr<collide::Model> cube, solid;
    std::vector<dcb> run;
};

TEST_F(Ray, init_fills_length_direction_and_box)
{
    RaySegment s = seg({U, 2 * U, 0}, {4 * U, 6 * U, 0});
    EXPECT_EQ(s.length, 5 * U);
    // 2^32 / 327680 = 13107; 196608 x 13107 >> 16 and 262144 x 13107 >> 16.
    EXPECT_EQ(s.direction.x, 39321);
    EXPECT_EQ(s.direction.y, 52428);
    EXPECT_EQ(s.direction.z, 0);
    EXPECT_EQ(s.boxMin.x, U);
    EXPECT_EQ(s.boxMax.y, 6 * U);
    EXPECT_EQ(s.hit, 0u);
}

TEST_F(Ray, ends_under_one_unit_apart_are_refused_and_cleared)
{
    RaySegment s;
    s.hit = 7;
    GameVector a{0, 0, 0}, b{U / 2, 0, 0}, c{U - 1, 0, 0};
    EXPECT_EQ(ray_Init(&s, &a, &b), 1);
    EXPECT_EQ(s.hit, 0u);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(ray_Init(&s, &a, &c), 1);
}

TEST_F(Ray, a_segment_through_a_hull_reports_the_object_at_its_centre_distance)
{
    place(0, &cube->rec, 10, 0, 0);
    RaySegment s = seg({0, 0, 0}, {20 * U, 0, 0});
    EXPECT_EQ(ray_TestObjectModel(run.data(), 1, &s), 0);
    EXPECT_EQ(s.hit, 1u);
    // The object's position along the direction, not the crossing: the unit
    // direction of a 20-unit segment is 1310720 x (2^32 / 1310720 = 3276) >> 16
    // = 65520, so 10 units come out as 655360 x 65520 >> 16.
    EXPECT_EQ(s.hitDistance, 655200);
    EXPECT_EQ(s.hitIndex, 0);
}

TEST_F(Ray, within_the_radius_but_outside_the_hulls_is_clear)
{
    place(0, &cube->rec, 10, 0, 0).radius = 8 * U;
    // Passes 1.5 units beside the centre: inside the bounding radius of 2, outside the cube.
    RaySegment s = seg({0, U + U / 2, 0}, {20 * U, U + U / 2, 0});
    EXPECT_EQ(ray_TestObjectModel(run.data(), 1, &s), 1);
    EXPECT_EQ(s.hit, 0u);
    EXPECT_EQ(s.hitDistance, s.length);
}

TEST_F(Ray, a_segment_that_starts_inside_a_hull_hits_it)
{
    place(0, &cube->rec, 0, 0, 0);
    RaySegment s = seg({U / 4, 0, 0}, {9 * U, 0, 0});
    EXPECT_EQ(ray_TestObjectModel(run.data(), 1, &s), 0);
    EXPECT_EQ(s.hitIndex, 0);
}

TEST_F(Ray, the_earlier_object_of_the_run_is_reported_not_the_nearer)
{
    place(0, &cube->rec, 15, 0, 0);
    place(1, &cube->rec, 5, 0, 0);
    RaySegment s = seg({0, 0, 0}, {20 * U, 0, 0});
    EXPECT_EQ(ray_TestObjectModel(run.data(), 2, &s), 0);
    EXPECT_EQ(s.hitIndex, 0);
    EXPECT_EQ(s.hitDistance, 982800); // 983040 x 65520 >> 16
}

TEST_F(Ray, skipped_inactive_free_hidden_and_other_kinds_are_never_hit)
{
    place(0, &cube->rec, 4, 0, 0);
    place(1, &cube->rec, 8, 0, 0).flags = DCB_INACTIVE;
    place(2, &cube->rec, 12, 0, 0).item = 0;
    place(3, &cube->rec, 16, 0, 0).words3[0] = 1; // node 0 left out
    place(4, &solid->rec, 20, 0, 0);
    place(5, nullptr, 24, 0, 0);
    RaySegment s = seg({0, 0, 0}, {30 * U, 0, 0});
    s.skip[2] = &run[0];
    EXPECT_EQ(ray_TestObjectModel(run.data(), 6, &s), 1);
    // The same run without the skip reports the first.
    s.skip[2] = nullptr;
    EXPECT_EQ(ray_TestObjectModel(run.data(), 6, &s), 0);
    EXPECT_EQ(s.hitIndex, 0);
}

TEST_F(Ray, a_turned_object_is_tested_in_its_own_space)
{
    // A long thin hull along the model's x; turned a quarter about z it lies along world y.
    auto bar = collide::make("collision 1 box centre 0 0 0 size 0.4 0.4 8", 4);
    place(0, &bar->rec, 10, 0, 0).pos.ang[0] = 0x40000000;
    RaySegment across = seg({10 * U, -10 * U, 0}, {10 * U + U / 2, 10 * U, 0});
    RaySegment along = seg({0, 3 * U, 0}, {20 * U, 3 * U, 0});
    EXPECT_EQ(ray_TestObjectModel(run.data(), 1, &along), 0);
    EXPECT_EQ(ray_TestObjectModel(run.data(), 1, &across), 0);
    RaySegment beside = seg({0, 5 * U, 0}, {20 * U, 5 * U, 0});
    EXPECT_EQ(ray_TestObjectModel(run.data(), 1, &beside), 1);
}

// A model bound to a pose class is tested where its class puts each node (here node 0
// lifted 1.5 units, within the model's radius of 2, or hidden); an unbound model's
// nodes move with the object.
GameMatrix g_parts[1];
bool g_hideNode = false;
GameMatrix* liftedParts(const RenderPart*, dcb* o)
{
    math_AnglesToMatrix(&g_parts[0], &o->pos);
    g_parts[0].m[2][3] += 3 * U / 2;
    g_parts[0].m[3][3] = g_hideNode ? 1 : 0;
    return g_parts;
}

TEST_F(Ray, a_bound_model_is_hit_where_its_pose_class_puts_the_node)
{
    place(0, &cube->rec, 10, 0, 0).radius = 8 * U;
    ASSERT_GT(cube->rec.header.parts[0]->groupCount, 0);
    const auto through = [&](Fixed16 z) {
        RaySegment s = seg({0, 0, z}, {20 * U, 0, z});
        return ray_TestObjectModel(run.data(), 1, &s) == 0;
    };
    const Fixed16 raised = 7 * U / 4;
    EXPECT_TRUE(through(0)) << "unbound: the node sits at the object";
    EXPECT_FALSE(through(raised));
    cube->rec.header.firstClassFn = reinterpret_cast<ModelLodFn>(&liftedParts);
    EXPECT_FALSE(through(0));
    EXPECT_TRUE(through(raised));
    g_hideNode = true;
    EXPECT_FALSE(through(raised)) << "a part the class hides is left out";
    g_hideNode = false;
    cube->rec.header.firstClassFn = nullptr;
}

TEST_F(Ray, polygons_report_the_first_face_crossed_at_its_distance)
{
    place(0, &cube->rec, 0, 0, 0).radius = 2 * U;
    RaySegment s = seg({-5 * U, U / 4, U * 3 / 10}, {5 * U, U / 4, U * 3 / 10});
    EXPECT_EQ(ray_HitModelPolygons(run.data(), 1, &s), 0);
    EXPECT_EQ(s.hit, 1u);
    // 10 units x 4 / (4 + 6): the face at x = -1.
    EXPECT_EQ(s.hitDistance, 4 * U);
    EXPECT_EQ(s.hitIndex, 0);
    EXPECT_EQ(s.hitNode, 0);
    // Beside the cube, nothing.
    RaySegment miss = seg({-5 * U, U + U / 2, 0}, {5 * U, U + U / 2, 0});
    EXPECT_EQ(ray_HitModelPolygons(run.data(), 1, &miss), 1);
    EXPECT_EQ(miss.hitDistance, miss.length);
}

TEST_F(Ray, a_segment_that_ends_before_the_face_does_not_cross_it)
{
    place(0, &cube->rec, 0, 0, 0).radius = 2 * U;
    RaySegment s = seg({-5 * U, 0, U / 8}, {-2 * U, 0, U / 8});
    EXPECT_EQ(ray_HitModelPolygons(run.data(), 1, &s), 1);
}

struct TriCase {
    uint32_t flags;
    int32_t u, v; // the point's coordinates on the plane, in 1/4 units
    int32_t inside;
};

class TriInside : public ::testing::TestWithParam<TriCase> {};

// The triangle (0,0), (4,0), (0,4) in units on each projection plane.
TEST_P(TriInside, crossing_count_decides)
{
    const TriCase& c = GetParam();
    int a = c.flags == 4 ? 1 : 0, b = c.flags == 1 ? 1 : 2;
    CollisionVector v[3] = {};
    v[1].v[a] = 4 * 256;
    v[2].v[b] = 4 * 256;
    const int16_t idx[3] = {0, 1, 2};
    int32_t p[3] = {99 * U, 99 * U, 99 * U};
    p[a] = c.u * U / 4;
    p[b] = c.v * U / 4;
    GameVector point{p[0], p[1], p[2]};
    EXPECT_EQ(tri_PointInside(&point, idx, v, c.flags), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Planes, TriInside,
                         ::testing::Values(TriCase{1, 4, 4, 1}, TriCase{1, 12, 12, 0}, TriCase{1, -4, 4, 0},
                                           TriCase{1, 4, 20, 0}, TriCase{1, 1, 14, 1}, TriCase{2, 4, 4, 1},
                                           TriCase{2, 9, 9, 0}, TriCase{4, 4, 4, 1}, TriCase{4, 17, 1, 0},
                                           TriCase{3, 4, 4, 0}));

} // namespace
