// The view volume: projection distances, the transforms of a level camera,
// sphere tests against each plane, and the refused fields of view.
#include "world/view/view.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "terrain_fx/sky/sky.h"

#include <gtest/gtest.h>

namespace {

constexpr Fixed16 kUnit = 65536;

CameraDesc camera(int32_t width, int32_t height, Fixed16 fov)
{
    CameraDesc c{};
    c.target[0] = width;
    c.target[1] = height;
    c.right = width - 1;
    c.bottom = height - 1;
    c.fov = fov;
    return c;
}

class ViewVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        math_InitSinTable();
        fog = sky_FogDistance;
        sky_FogDistance = 1000 * kUnit;
    }
    void TearDown() override { sky_FogDistance = fog; }
    Fixed16 fog = 0;
};

TEST_F(ViewVolume, projection_distance_follows_width_and_field_of_view)
{
    struct Case {
        int32_t width, height;
        Fixed16 fov;
        int32_t d, cx, cy;
    } cases[] = {
        {640, 480, 0x5A0000, 320, 320, 240},
        {256, 256, 0x5A0000, 128, 128, 128},
        // 60 degrees: 400 / tan 30 = 692.8
        {800, 600, 0x3C0000, 693, 400, 300},
    };
    for (const Case& c : cases) {
        CameraDesc desc = camera(c.width, c.height, c.fov);
        ViewRecord v;
        ASSERT_EQ(view_Setup(&v, &desc), 0);
        EXPECT_EQ(v.d, c.d) << c.width;
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        EXPECT_EQ(v.centreX, c.cx);
        EXPECT_EQ(v.centreY, c.cy);
        EXPECT_EQ(v.centreX16, c.cx << 16);
    }
}

TEST_F(ViewVolume, level_camera_is_a_pure_translation_in_both_forms)
{
    CameraDesc desc = camera(640, 480, 0x5A0000);
    desc.pos = {100 * kUnit, -20 * kUnit, 7 * kUnit};
    ViewRecord v;
    ASSERT_EQ(view_Setup(&v, &desc), 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(v.toView.m[r][c], r == c ? 0x400000 : 0) << r << c;
    EXPECT_EQ(v.toView.m[0][3], -100 * kUnit);
    EXPECT_EQ(v.toView.m[1][3], 20 * kUnit);
    EXPECT_EQ(v.toView.m[2][3], -7 * kUnit);
    // The camera in Direct3D axes (-y, z, x) lands on the origin.
    const float eye[3] = {20.0f, 7.0f, 100.0f};
    float out[3];
    math_TransformPointF(&v.d3dView, eye, out);
    for (float f : out)
        EXPECT_NEAR(f, 0.0f, 1e-4f);
    // A point 10 units ahead (world x) is 10 along the view's z.
    const float ahead[3] = {20.0f, 7.0f, 110.0f};
    math_TransformPointF(&v.d3dView, ahead, out);
    EXPECT_NEAR(out[2], 10.0f, 1e-4f);
    // The fifth world plane passes through the camera; the point ahead is inside all five.
    for (int i = 0; i < 5; ++i) {
        const float* p = v.worldPlanes[i];
        EXPECT_GE(p[0] * ahead[0] + p[1] * ahead[1] + p[2] * ahead[2] + p[3], 0.0f) << i;
    }
    EXPECT_NEAR(v.worldPlanes[4][0] * eye[0] + v.worldPlanes[4][1] * eye[1] + v.worldPlanes[4][2] * eye[2] +
                    v.worldPlanes[4][3],
                0.0f, 1e-3f);
}

TEST_F(ViewVolume, turned_camera_sees_along_its_heading)
{
    CameraDesc desc = camera(640, 480, 0x5A0000);
    desc.angle[0] = 0x40000000; // a quarter turn about z: ahead is world +y
    ViewRecord v;
    ASSERT_EQ(view_Setup(&v, &desc), 0);
    GameVector p{0, 10 * kUnit, 0}, out;
    math_TransformVector(&v.toView, &p, &out);
    EXPECT_NEAR(out.x, 10 * kUnit, 64);
    EXPECT_NEAR(out.y, 0, 64);
}

TEST_F(ViewVolume, spheres_against_the_planes)
{
    CameraDesc desc = camera(640, 480, 0x5A0000);
    ViewRecord v;
    ASSERT_EQ(view_Setup(&v, &desc), 0);
    struct Case {
        const char* what;
        GameVector centre;
        Fixed16 radius;
        int32_t answer;
    } cases[] = {
        {"ahead", {10 * kUnit, 0, 0}, kUnit, 0},
        // y is to the left; the left edge at 90 degrees is y = x.
        {"straddles left", {10 * kUnit, 10 * kUnit, 0}, kUnit, 4},
        {"straddles right", {10 * kUnit, -10 * kUnit, 0}, kUnit, 8},
        {"fully left", {10 * kUnit, 20 * kUnit, 0}, kUnit, 1},
        {"behind", {-10 * kUnit, 0, 0}, kUnit, 1},
        {"past the fog", {1100 * kUnit, 0, 0}, kUnit, 1},
        {"around the viewer", {kUnit / 2, 0, 0}, kUnit, 62},
    };
    for (const Case& c : cases) {
        GameVector p = c.centre;
        EXPECT_EQ(view_CullSphere(&v, &p, c.radius), c.answer) << c.what;
    }
    GameVector p{kUnit / 2, 0, 0};
    view_CullSphere(&v, &p, kUnit);
    EXPECT_EQ(v.cullResult, 62);
    EXPECT_EQ(v.projectedRadius, 1024 * kUnit);
}

TEST_F(ViewVolume, sphere_ahead_projects_to_the_centre_with_its_depth)
{
    CameraDesc desc = camera(640, 480, 0x5A0000);
    ViewRecord v;
    ASSERT_EQ(view_Setup(&v, &desc), 0);
    GameVector p{10 * kUnit, 0, 0};
    ASSERT_EQ(view_CullSphere(&v, &p, kUnit), 0);
    EXPECT_EQ(p.x, 320 * kUnit);
    EXPECT_EQ(p.y, 240 * kUnit);
    EXPECT_EQ(p.z, 10 * kUnit);
    // One unit at ten units with d = 320: 32 pixels (within the truncated reciprocal's 1/256 pixel).
    EXPECT_NEAR(v.projectedRadius, 32 * kUnit, 256);
    // A point one unit to the left lands 32 pixels left of the centre.
    GameVector q{10 * kUnit, kUnit, 0};
    view_CullSphere(&v, &q, kUnit / 8);
    EXPECT_NEAR(q.x, 288 * kUnit, 256);
}

TEST_F(ViewVolume, degenerate_fields_of_view_are_refused)
{
    for (Fixed16 fov : {0, -0x5A0000, 180 * kUnit, 200 * kUnit}) {
        CameraDesc desc = camera(640, 480, fov);
        ViewRecord v{};
        v.d = 77;
        EXPECT_EQ(view_Setup(&v, &desc), -1) << fov;
        EXPECT_EQ(v.d, 77);
    }
}

} // namespace
