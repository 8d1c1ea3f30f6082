/*
 * Checks the fixed-point and float matrix, vector, quaternion and Euler routines with plain and
 * parameterised GoogleTest cases. Many cases compare two routes to one result: a placement turned
 * straight into a float matrix against the same placement built in fixed point and then exchanged,
 * or a conversion against its inverse. The rest compare with small values worked out by hand. The
 * sine table is filled by a namespace-scope object before main runs, so no test has to set it up
 * or depend on another test having done so.
 */
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "testsupport/case_name.h"

#include <gtest/gtest.h>
#include <string>

#include <cstdio>

#include <cmath>

namespace {

struct TableInit {
    TableInit() { math_InitSinTable(); }
};
const TableInit g_tableInit;

// A tolerance of 0 demands equal values but still accepts -0.0 against 0.0, so a sign flip on a
// zero element does not fail a test.
void expectMatrixNear(const D3DMATRIX& a, const D3DMATRIX& b, float tol)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << "," << j;
}

D3DMATRIX identityF()
{
    D3DMATRIX m;
    math_MatrixIdentityF(&m);
    return m;
}

} // namespace

struct ExchangeCase {
    // Components are fixed point with 65536 as 1.0. For {-32768, 98304, 16384} the D3D side is -y
    // = -1.5, z = 0.25, x = -0.5.
    GameVector game;
    float d3d[3];
};
class AxisExchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(AxisExchange, d3d_is_minus_y_z_x_over_65536_and_back)
{
    const ExchangeCase& c = GetParam();
    float f[3];
    math_GameToD3DVector(f, &c.game);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(f[i], c.d3d[i]);
    GameVector back;
    math_D3DToGameVector(&back, f);
    // Exact equality is fair here because the case values are binary fractions that a float holds
    // without rounding.
    EXPECT_EQ(back.x, c.game.x);
    EXPECT_EQ(back.y, c.game.y);
    EXPECT_EQ(back.z, c.game.z);
}

// The first three cases move one axis each, so a wrong swap or sign shows up alone; the last mixes
// all three with fractions.
INSTANTIATE_TEST_SUITE_P(Vectors, AxisExchange,
                         ::testing::Values(ExchangeCase{{65536, 0, 0}, {0, 0, 1}},
                                           ExchangeCase{{0, 65536, 0}, {-1, 0, 0}},
                                           ExchangeCase{{0, 0, 65536}, {0, 1, 0}},
                                           ExchangeCase{{-32768, 98304, 16384}, {-1.5f, 0.25f, -0.5f}}),
                         [](const ::testing::TestParamInfo<ExchangeCase>& i) {
                             return test_CaseText(i.index, "%d_%d_%d", i.param.game.x, i.param.game.y, i.param.game.z);
                         });

TEST(GameToD3D, identity_maps_to_float_identity)
{
    GameMatrix g;
    math_MatrixIdentity(&g);
    D3DMATRIX d;
    math_GameToD3DMatrix(&d, &g);
    // The exchange reorders and negates rows and columns alike, so the -1 factors cancel on the
    // diagonal and the identity must come out exactly.
    expectMatrixNear(d, identityF(), 0.0f);
}

TEST(GameToD3D, quarter_turn_about_vertical_is_d3d_rotation_about_y_by_minus_90)
{
    GameMatrix g;
    // 0x400000 is a quarter turn in this call's angle unit. The exchange has determinant -1 and so
    // swaps handedness, which is why the expected D3D angle is negative.
    math_MatrixAxisRotation(&g, 2, 0, 0x400000);
    D3DMATRIX d, ry;
    math_GameToD3DMatrix(&d, &g);
    math_MatrixRotationYF(&ry, static_cast<float>(-M_PI / 2));
    expectMatrixNear(d, ry, 1e-6f);
}

TEST(GameToD3D, round_trip_keeps_rotation_exactly_and_zeroes_row_three)
{
    Placement p{{65536 * 100 + 3, -65536 * 5, 777}, {0x12345678, 0x0F000000, 0xE0000000}};
    GameMatrix g, back;
    math_AnglesToMatrix(&g, &p);
    D3DMATRIX d;
    math_GameToD3DMatrix(&d, &g);
    math_D3DToGameMatrix(&back, &d);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(back.m[i][j], g.m[i][j]);
        // Column 3 holds the translation, which may come back one fixed-point unit off, while the
        // rotation part above has to match exactly.
        EXPECT_NEAR(back.m[i][3], g.m[i][3], 1);
    }
    // back was never initialised, so zeros here show that the conversion writes the last row
    // itself.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(back.m[3][j], 0);
}

class PlacementF : public ::testing::TestWithParam<Placement> {};

TEST_P(PlacementF, placement_matrix_equals_exchanged_game_matrix)
{
    const Placement& p = GetParam();
    GameMatrix g;
    math_AnglesToMatrix(&g, &p);
    D3DMATRIX want, out;
    math_GameToD3DMatrix(&want, &g);
    const D3DMATRIX* r = math_PlacementToD3DMatrix(&out, &p);
    // The tolerance works out at 2e-3 and covers rotation and translation alike, since the
    // expected matrix has been through fixed-point rounding.
    expectMatrixNear(out, want, 2e-5f * 100);
    // Compares contents only: the returned pointer must lead to the same matrix but need not be
    // the address of out.
    expectMatrixNear(*r, out, 0.0f);
}

TEST_P(PlacementF, pivot_matrix_keeps_the_position_fixed)
{
    const Placement& p = GetParam();
    D3DMATRIX m;
    math_PlacementToD3DPivotMatrix(&m, &p);
    float pos[3], out[3];
    math_GameToD3DVector(pos, &p.pos);
    // Turning about the object's own position must map that position onto itself, whatever the
    // angles are.
    math_TransformPointF(&m, pos, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], pos[i], 1e-3f);
}

TEST_P(PlacementF, scaled_matrix_rows_have_the_scale_as_length)
{
    D3DMATRIX m;
    // The scale is fixed point too, so 3 * 65536 is 3.0. Rotation rows have length 1, which leaves
    // the scale as the length of each scaled row.
    math_PlacementToD3DMatrixScaled(&m, &GetParam(), 3 * 65536);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::sqrt(m.m[i][0] * m.m[i][0] + m.m[i][1] * m.m[i][1] + m.m[i][2] * m.m[i][2]), 3.0f, 1e-4f);
}

TEST_P(PlacementF, inverse_times_matrix_is_identity)
{
    D3DMATRIX m;
    math_PlacementToD3DMatrix(&m, &GetParam());
    // The inverse is copied out of the returned pointer before the next call, so the check does
    // not depend on how long that storage keeps its value.
    D3DMATRIX inv = *math_MatrixInverseF(&m);
    expectMatrixNear(*math_MatrixMultiplyF(&m, &inv), identityF(), 1e-4f);
}

// Covers no rotation, a single angle, three mixed angles, and angles with the top bit set at a
// zero position.
INSTANTIATE_TEST_SUITE_P(Placements, PlacementF,
                         ::testing::Values(Placement{{65536 * 2, 65536 * 3, 65536 * 4}, {0, 0, 0}},
                                           Placement{{65536, -65536, 0}, {0x40000000, 0, 0}},
                                           Placement{{-65536 * 7, 0, 65536 * 9}, {0x11111111, 0x0A000000, 0x33333333}},
                                           Placement{{0, 0, 0}, {0xF0000000, 0xF8000000, 0x80000000}}),
                         [](const ::testing::TestParamInfo<Placement>& i) {
                             return test_CaseText(i.index, "%08x_%08x_%08x", i.param.ang[0], i.param.ang[1],
                                                  i.param.ang[2]);
                         });

// The parameterised cases register as Placements/PlacementF, so this plain test can carry the
// suite name without using the fixture.
TEST(PlacementF, zero_angles_give_pure_translation_by_exchanged_position)
{
    Placement p{{65536 * 2, 65536 * 3, 65536 * 4}, {0, 0, 0}};
    D3DMATRIX m, want;
    math_PlacementToD3DMatrix(&m, &p);
    // Position (2, 3, 4) becomes (-y, z, x) = (-3, 4, 2).
    math_MatrixTranslationF(&want, -3, 4, 2);
    expectMatrixNear(m, want, 0.0f);
}

TEST(ReflectF, points_on_the_plane_stay_and_others_mirror)
{
    // The plane is y = 2, so a point's y becomes 4 - y: 2 stays 2 and 5 becomes -1, while x and z
    // are untouched.
    float point[3] = {0, 2, 0}, normal[3] = {0, 1, 0};
    D3DMATRIX m = *math_MatrixReflectF(point, normal);
    float on[3] = {5, 2, -1}, above[3] = {1, 5, 1}, out[3];
    math_TransformPointF(&m, on, out);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    math_TransformPointF(&m, above, out);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
}

TEST(TransformF, game_vector_gets_translation_times_65536_without_exchange)
{
    D3DMATRIX m;
    math_MatrixTranslationF(&m, 1, 2, 3);
    GameVector in{10, 20, 30}, out;
    math_TransformGameVectorF(&m, &in, &out);
    // The float translation is scaled to fixed point before it is added: 1.0 becomes 65536, and x
    // = 10 ends at 65546.
    EXPECT_EQ(out.x, 10 + 65536);
    EXPECT_EQ(out.y, 20 + 2 * 65536);
    EXPECT_EQ(out.z, 30 + 3 * 65536);
    float p[3] = {1, 1, 1}, o4[4], r[3];
    math_TransformPoint4F(&m, p, o4);
    EXPECT_FLOAT_EQ(o4[3], 1.0f);
    math_RotateVectorF(&m, p, r);
    // Rotation must ignore the translation; had it been added, this would read 1 + 3 = 4.
    EXPECT_FLOAT_EQ(r[2], 1.0f);
    float t[3] = {7, 8, 9}, got[3];
    math_MatrixSetTranslationF(&m, t);
    math_MatrixGetTranslationF(&m, got);
    EXPECT_FLOAT_EQ(got[1], 8.0f);
}

TEST(DirectionF, straight_up_gives_zero_right_and_up)
{
    float up[3] = {0, 5, 0};
    D3DMATRIX m = *math_DirectionToMatrixF(up);
    // Looking along the vertical leaves no unique right vector, so columns 0 and 1 must be plain
    // zeros rather than NaN from normalising a zero length.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.m[i][0], 0.0f);
        EXPECT_EQ(m.m[i][1], 0.0f);
    }
    // Column 2 is the forward direction, normalised from length 5 to 1.
    EXPECT_FLOAT_EQ(m.m[1][2], 1.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    float fwd[3] = {0, 0, 2};
    m = *math_DirectionToMatrixF(fwd);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f); // right
    EXPECT_FLOAT_EQ(m.m[1][1], 1.0f); // up
    EXPECT_FLOAT_EQ(m.m[2][2], 1.0f); // forward
}

// A unit quaternion's matrix has trace 4w² - 1. The case with w = 0.9 therefore takes the
// positive-trace branch, and those with w = 0.05 or 0 reach the branches that pick the largest
// diagonal element.
class QuatBranches : public ::testing::TestWithParam<Quaternion> {};

TEST_P(QuatBranches, matrix_and_back_gives_q_or_minus_q)
{
    Quaternion q = GetParam();
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Case values are not unit length (0.9, 0.2, 0.1, 0.05 has squared length 0.8625), so they are
    // normalised before being compared with the result.
    q = Quaternion{q.x / n, q.y / n, q.z / n, q.w / n};
    float m[9];
    math_QuatToMatrix3F(&q, m);
    Quaternion r;
    EXPECT_EQ(math_Matrix3ToQuatF(m, &r), &r);
    // q and -q describe the same rotation and the conversion may return either, so the sign of the
    // dot product lines them up first.
    float sign = (r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(r.x * sign, q.x, 1e-5f);
    EXPECT_NEAR(r.y * sign, q.y, 1e-5f);
    EXPECT_NEAR(r.z * sign, q.z, 1e-5f);
    EXPECT_NEAR(r.w * sign, q.w, 1e-5f);
}

// Trace positive; then largest diagonal first, second, third (and third
// reached from the first-larger side).
INSTANTIATE_TEST_SUITE_P(Quats, QuatBranches,
                         ::testing::Values(Quaternion{0.1f, 0.2f, 0.3f, 0.9f}, Quaternion{0.9f, 0.2f, 0.1f, 0.05f},
                                           Quaternion{0.1f, 0.9f, 0.3f, 0.05f}, Quaternion{0.1f, 0.3f, 0.9f, 0.05f},
                                           Quaternion{0.5f, 0.1f, 0.85f, 0.05f}, Quaternion{0, 0, 1, 0}),
                         [](const ::testing::TestParamInfo<Quaternion>& i) {
                             return test_CaseText(i.index, "%.2f_%.2f_%.2f_%.2f", i.param.x, i.param.y, i.param.z,
                                                  i.param.w);
                         });

TEST(QuatSlerp, ends_return_the_inputs_and_near_inputs_blend_linearly)
{
    Quaternion a{0, 0, 0, 1}, b{0, 0.7071068f, 0, 0.7071068f}, out;
    math_QuatSlerpF(&a, &b, 0.0f, &out);
    EXPECT_NEAR(out.w, 1.0f, 1e-6f);
    math_QuatSlerpF(&a, &b, 1.0f, &out);
    EXPECT_NEAR(out.y, b.y, 1e-6f);
    EXPECT_NEAR(out.w, b.w, 1e-6f);
    // Same rotation as b but with a negative dot product against a, so the slerp has to flip one
    // input.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    math_QuatSlerpF(&a, &negB, 1.0f, &out); // the shorter way round: b again
    EXPECT_NEAR(out.y, b.y, 1e-6f);
    // The dot product with a is 0.99875, close enough to 1 for the linear blend. Halfway, w is
    // exactly the average, 0.999375; a spherical blend would give about 0.99969.
    Quaternion c{0, 0.05f, 0, 0.99875f};
    math_QuatSlerpF(&a, &c, 0.5f, &out);
    EXPECT_FLOAT_EQ(out.y, 0.025f);
    EXPECT_FLOAT_EQ(out.w, 0.5f * (1.0f + 0.99875f));
    Quaternion z;
    math_QuatClear(&z);
    // Clearing gives w = 0, which is not the identity rotation.
    EXPECT_EQ(z.w, 0.0f);
}

struct EulerCase {
    float first, second, third;
};
class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, matrix_from_degrees_gives_the_angles_back)
{
    const EulerCase& e = GetParam();
    float m[9];
    math_EulerDegToMatrix3F(m, e.first, e.second, e.third);
    float a, b, c;
    math_Matrix3ToEulerDegF(m, &a, &b, &c);
    // At a second angle of 89 degrees the terms that carry the other two shrink by cos 89 = 0.017,
    // which magnifies float rounding, hence a wider tolerance than in the single test below.
    EXPECT_NEAR(a, e.first, 2e-3f);
    EXPECT_NEAR(b, e.second, 2e-3f);
    EXPECT_NEAR(c, e.third, 2e-3f);
}

// The second angle within +-90 degrees, the others all the way round.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{0, 0, 0}, EulerCase{10, 20, 30}, EulerCase{-45, 60, 170},
                                           EulerCase{-170, -80, -5}, EulerCase{135, 89, -120}),
                         [](const ::testing::TestParamInfo<EulerCase>& i) {
                             return test_CaseText(i.index, "%g_%g_%g", i.param.first, i.param.second, i.param.third);
                         });

TEST(Euler, degrees_to_matrix_and_back_round_trip)
{
    float m[9];
    math_EulerDegToMatrix3F(m, 10, 20, 30);
    float a, b, c;
    math_Matrix3ToEulerDegF(m, &a, &b, &c);
    EXPECT_NEAR(a, 10.0f, 1e-4f);
    EXPECT_NEAR(b, 20.0f, 1e-4f);
    EXPECT_NEAR(c, 30.0f, 1e-4f);
    float only;
    // Outputs that are not wanted may be null.
    math_Matrix3ToEulerDegF(m, &only, nullptr, nullptr);
    EXPECT_NEAR(only, 10.0f, 1e-4f);
}

TEST(Matrix3, transpose_in_place_and_into_4x4)
{
    float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Source and destination are the same array, so an element must not be overwritten before its
    // mirror has been read.
    math_Matrix3TransposeF(a, a);
    EXPECT_EQ(a[1], 4.0f);
    EXPECT_EQ(a[3], 2.0f);
    D3DMATRIX m;
    math_Matrix3ToMatrix4F(a, &m); // transposes back
    EXPECT_EQ(m.m[0][1], 2.0f);
    EXPECT_EQ(m.m[1][0], 4.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, out[9];
    math_Matrix3MultiplyF(a, id, out);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], a[i]);
}
