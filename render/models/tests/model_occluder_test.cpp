// Occluder view planes, against planes worked out by hand.
#include "render/models/model_occluder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Shape {
    std::vector<float> points; // x, y, z each
    std::vector<float> planes; // nx, ny, nz, d each
    std::vector<OccluderFace> faces;
    Occluder occ{};
    Occluder& make()
    {
        occ.pointCount = int32_t(points.size() / 3);
        occ.points = reinterpret_cast<const float(*)[3]>(points.data());
        occ.planeCount = int32_t(planes.size() / 4);
        occ.planes = reinterpret_cast<const float(*)[4]>(planes.data());
        occ.faceCount = int32_t(faces.size());
        occ.faces = faces.data();
        return occ;
    }
};

// The triangle (0,0,0), (1,0,0), (0,1,0) facing -z, with edges 0-1, 1-2, 2-0.
Shape triangle()
{
    Shape s;
    s.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    s.planes = {0, 0, -1, 0};
    s.faces = {OccluderFace{0, 0, {0x0100, 0x0201, 0x0002}}};
    return s;
}

void expectPlane(const float* got, float nx, float ny, float nz, float d)
{
    EXPECT_NEAR(got[0], nx, 1e-6f);
    EXPECT_NEAR(got[1], ny, 1e-6f);
    EXPECT_NEAR(got[2], nz, 1e-6f);
    EXPECT_NEAR(got[3], d, 1e-6f);
}

TEST(OccluderPlanes, a_triangle_facing_the_eye_gives_its_three_edges)
{
    Shape s = triangle();
    const float eye[3] = {0, 0, -5};
    float sil[MODEL_OCCLUDER_LIST][4], away[MODEL_OCCLUDER_LIST][4];
    int32_t ns = -1, na = -1;
    model_GetOccluderPlanes(&s.make(), kIdentity, eye, sil, &ns, away, &na);
    ASSERT_EQ(ns, 3);
    EXPECT_EQ(na, 0);
    // Edge 0-1: u = (1,0,0), w = eye - A = (0,0,-5); w x u = (0,-5,0) -> (0,-1,0), d = 0.
    expectPlane(sil[0], 0, -1, 0, 0);
    // Edge 1-2: A = (1,0,0), u = (-1,1,0), w = (-1,0,-5); w x u = (5,5,-1) / sqrt(51); d = -(A . n).
    float k = 1.0f / std::sqrt(51.0f);
    expectPlane(sil[1], 5 * k, 5 * k, -k, -5 * k);
    // Edge 2-0: A = (0,1,0), u = (0,-1,0), w = (0,-1,-5); w x u = (-5,0,0) -> (-1,0,0), d = 0.
    expectPlane(sil[2], -1, 0, 0, 0);
}

TEST(OccluderPlanes, seen_from_behind_a_triangle_gives_its_own_plane)
{
    Shape s = triangle();
    const float eye[3] = {0.2f, 0.2f, 4};
    float sil[MODEL_OCCLUDER_LIST][4], away[MODEL_OCCLUDER_LIST][4];
    int32_t ns = -1, na = -1;
    model_GetOccluderPlanes(&s.make(), kIdentity, eye, sil, &ns, away, &na);
    EXPECT_EQ(ns, 0);
    ASSERT_EQ(na, 1);
    expectPlane(away[0], 0, 0, -1, 0);
}

TEST(OccluderPlanes, the_world_matrix_moves_and_turns_the_planes)
{
    Shape s = triangle();
    // A half turn about y, then 10 along x: the triangle faces +z at x = 10.
    const float world[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 10, 0, 0, 1};
    const float eye[3] = {10, 0, -5};
    float sil[MODEL_OCCLUDER_LIST][4], away[MODEL_OCCLUDER_LIST][4];
    int32_t ns = -1, na = -1;
    model_GetOccluderPlanes(&s.make(), world, eye, sil, &ns, away, &na);
    EXPECT_EQ(ns, 0);
    ASSERT_EQ(na, 1);
    // Normal (0,0,-1) turned to (0,0,1); the point (10,0,0) gives d = 0.
    expectPlane(away[0], 0, 0, 1, 0);
}

TEST(OccluderPlanes, an_edge_shared_by_two_visible_faces_cancels)
{
    Shape s;
    s.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    s.planes = {0, 0, -1, 0};
    // Triangles 0-1-2 and 1-3-2 share the edge 1-2 (the second with the other orientation).
    s.faces = {OccluderFace{0, 0, {0x0100, 0x0201, 0x0002}}, OccluderFace{1, 0, {0x0301, 0x0203, 0x8201}}};
    const float eye[3] = {0.5f, 0.5f, -5};
    float sil[MODEL_OCCLUDER_LIST][4], away[MODEL_OCCLUDER_LIST][4];
    int32_t ns = -1, na = -1;
    model_GetOccluderPlanes(&s.make(), kIdentity, eye, sil, &ns, away, &na);
    EXPECT_EQ(ns, 4);
    EXPECT_EQ(na, 0);
}

TEST(OccluderPlanes, a_degenerate_edge_gives_a_zero_normal)
{
    Shape s;
    s.points = {0, 0, 0, 0, 0, 0, 0, 1, 0};
    s.planes = {0, 0, -1, 0};
    s.faces = {OccluderFace{0, 0, {0x0100, 0x0201, 0x0002}}};
    const float eye[3] = {0, 0, -5};
    float sil[MODEL_OCCLUDER_LIST][4], away[MODEL_OCCLUDER_LIST][4];
    int32_t ns = -1, na = -1;
    model_GetOccluderPlanes(&s.make(), kIdentity, eye, sil, &ns, away, &na);
    ASSERT_EQ(ns, 3);
    expectPlane(sil[0], 0, 0, 0, 0);
}

TEST(OccluderPlanes, faces_past_the_working_lists_are_dropped)
{
    // 200 faces seen from behind, each with a plane of its own: 128 are kept.
    Shape s;
    s.points = {0, 0, 0};
    std::vector<OccluderFace> faces;
    for (int i = 0; i < 200; i++) {
        s.planes.insert(s.planes.end(), {0, 0, -1, float(i)});
        faces.push_back(OccluderFace{0, uint8_t(i), {0, 0, 0}});
    }
    s.faces = faces;
    const float eye[3] = {0, 0, 5};
    float sil[MODEL_OCCLUDER_LIST][4], away[MODEL_OCCLUDER_LIST][4];
    int32_t ns = -1, na = -1;
    model_GetOccluderPlanes(&s.make(), kIdentity, eye, sil, &ns, away, &na);
    EXPECT_EQ(na, MODEL_OCCLUDER_LIST);
    // A face whose plane is already listed adds nothing.
    Shape t = triangle();
    t.faces.push_back(OccluderFace{1, 0, {0, 0, 0}});
    const float behind[3] = {0.2f, 0.2f, 4};
    model_GetOccluderPlanes(&t.make(), kIdentity, behind, sil, &ns, away, &na);
    EXPECT_EQ(na, 1);
}

} // namespace
