#include "foundation/math/fixmath.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>

namespace {

struct TableInit {
    TableInit() { math_InitSinTable(); }
};
const TableInit g_tableInit;

constexpr int32_t ONE22 = 0x400000;

int32_t angleDiff(BinAngle a, BinAngle b) { return static_cast<int32_t>(a - b); }

void expectRotationNear(const GameMatrix& a, const GameMatrix& b, int32_t tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << "," << j;
}

GameMatrix filled(int32_t v)
{
    GameMatrix m;
    for (auto& r : m.m)
        for (auto& e : r)
            e = v;
    return m;
}

} // namespace

struct SinEntry {
    int index;
    int32_t value;
};
class SinTableEntries : public ::testing::TestWithParam<SinEntry> {};

TEST_P(SinTableEntries, entry_matches_truncated_sine)
{
    EXPECT_EQ(math_SinTable[GetParam().index], GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, SinTableEntries,
                         ::testing::Values(SinEntry{0, 0}, SinEntry{1, 25735}, SinEntry{255, 4194225},
                                           SinEntry{256, 4194304}, SinEntry{512, 0}, SinEntry{768, -4194304},
                                           SinEntry{1023, -25735}, SinEntry{1024, 0}, SinEntry{1280, 4194304}));

TEST(SinTable, cosine_view_starts_a_quarter_turn_in)
{
    EXPECT_EQ(math_CosTable, math_SinTable + 256);
    EXPECT_EQ(math_CosTable[0], ONE22);
}

struct SinCosCase {
    BinAngle angle;
    bool fast;
    int32_t sin, cos;
};
class SinCosValues : public ::testing::TestWithParam<SinCosCase> {};

TEST_P(SinCosValues, gives_table_values)
{
    const SinCosCase& c = GetParam();
    Fixed22 s = 12345, co = 12345;
    if (c.fast)
        math_SinCosFast(c.angle, &s, &co);
    else
        math_SinCos(c.angle, &s, &co);
    EXPECT_EQ(s, c.sin);
    EXPECT_EQ(co, c.cos);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, SinCosValues,
    ::testing::Values(SinCosCase{0, false, 0, ONE22}, SinCosCase{0x40000000, false, ONE22, 0},
                      SinCosCase{0x80000000, false, 0, -ONE22},
                      // between steps 1023 and 1024: floor products pull both just below the step
                      SinCosCase{0xFFFFFFFF, false, -1, 4194303},
                      // half a step: T[0] + ((2^21 * 25735) >> 22)
                      SinCosCase{0x200000, false, 12867, 4194304 + ((0x200000LL * (4194225 - 4194304)) >> 22)},
                      SinCosCase{0xFFF00000, true, 0, ONE22}, SinCosCase{0x40000000, true, ONE22, 0},
                      SinCosCase{0x1FFFFF, true, 0, ONE22}, SinCosCase{0x200000, true, 25735, 4194225}));

struct LengthCase {
    int32_t a, b, c, want;
};
class ApproxLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ApproxLengths, max_plus_eleven_32nds_mid_plus_quarter_min_in_any_order)
{
    const LengthCase& t = GetParam();
    std::array<int32_t, 3> v{t.a, t.b, t.c};
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& p : perms)
        EXPECT_EQ(math_ApproxLength(v[p[0]], v[p[1]], v[p[2]]), t.want);
}

INSTANTIATE_TEST_SUITE_P(Values, ApproxLengths,
                         ::testing::Values(LengthCase{65536, 0, 0, 65536}, LengthCase{65536, 65536, 65536, 104448},
                                           LengthCase{0, 0, 0, 0}, LengthCase{3, 2, 1, 3},
                                           LengthCase{100000, 50000, 20000, 122187}));

TEST(ApproxDistance, uses_absolute_component_differences)
{
    GameVector p{65536, 0, -65536}, q{0, 65536, 0};
    EXPECT_EQ(math_ApproxDistance(&p, &q), 104448);
    EXPECT_EQ(math_ApproxDistance(&q, &p), 104448);
    GameVector far1{INT32_MIN, 0, 0}, far2{INT32_MAX, 0, 0};
    EXPECT_EQ(math_ApproxDistance(&far1, &far2), 1); // wrap-around difference, no overflow
}

struct NormCase {
    GameVector in, want;
};
class Normalize : public ::testing::TestWithParam<NormCase> {};

TEST_P(Normalize, divides_by_rounded_length_with_half_step)
{
    GameVector v = GetParam().in;
    math_NormalizeFixed(&v.x, &v.y, &v.z);
    EXPECT_EQ(v.x, GetParam().want.x);
    EXPECT_EQ(v.y, GetParam().want.y);
    EXPECT_EQ(v.z, GetParam().want.z);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Normalize,
                         ::testing::Values(NormCase{{0, 0, 0}, {0, 0, 0}}, NormCase{{196608, 0, 0}, {65493, 0, 0}},
                                           NormCase{{65536, 0, 0}, {65408, 0, 0}},
                                           NormCase{{0, -65536, 0}, {0, -65408, 0}},
                                           NormCase{{0, 0, 65536 * 2}, {0, 0, 65472}}));

TEST(CrossFixed, x_cross_y_is_z)
{
    GameVector x{65536, 0, 0}, y{0, 65536, 0}, out;
    math_CrossFixed(&out, &x, &y);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 65536);
    math_CrossFixed(&out, &y, &x);
    EXPECT_EQ(out.z, -65536);
}

TEST(Random, streams_start_at_one_and_repeat_when_seeded_alike)
{
    math_RandomState = 0;
    EXPECT_EQ(math_Random(), 1);
    EXPECT_EQ(math_Random(), 32785); // rotl(rotl(1,11)+1, 4) ^ 1
    math_SeedRandom2(0x1A10101A);
    math_SeedRandom3(0x1A10101A);
    for (int i = 0; i < 100; ++i) {
        int32_t a = math_Random2();
        EXPECT_EQ(a, math_Random3());
        EXPECT_GE(a, 0);
        EXPECT_LE(a, 65535);
    }
    math_SeedRandom2(0);
    EXPECT_EQ(math_Random2(), 1);
}

TEST(Matrix, construction_writes_all_words)
{
    GameMatrix m = filled(77);
    math_MatrixIdentity(&m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], (i == j && i < 3) ? ONE22 : 0);
    m = filled(77);
    math_MatrixTranslation(&m, 1, 2, 3);
    EXPECT_EQ(m.m[0][3], 1);
    EXPECT_EQ(m.m[2][3], 3);
    EXPECT_EQ(m.m[3][3], 0);
    m = filled(77);
    math_MatrixAxisRotation(&m, 1, 10, 20);
    EXPECT_EQ(m.m[0][0], 10);
    EXPECT_EQ(m.m[0][2], -20); // positive angles tilt x toward +z
    EXPECT_EQ(m.m[2][0], 20);
    EXPECT_EQ(m.m[1][1], ONE22);
    EXPECT_EQ(m.m[3][3], 0);
}

TEST(Matrix, zero_angles_give_identity_with_position_and_keep_row_three)
{
    GameMatrix m = filled(99);
    Placement p{{10, -20, 30}, {0, 0, 0}};
    math_AnglesToMatrix(&m, &p);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.m[i][j], i == j ? ONE22 : 0);
    EXPECT_EQ(m.m[0][3], 10);
    EXPECT_EQ(m.m[1][3], -20);
    EXPECT_EQ(m.m[2][3], 30);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(m.m[3][j], 99);
}

TEST(Matrix, heading_quarter_turn_is_rz)
{
    GameMatrix m, rz;
    Placement p{{0, 0, 0}, {0x40000000, 0, 0}};
    math_AnglesToMatrix(&m, &p);
    math_MatrixAxisRotation(&rz, 2, 0, ONE22);
    expectRotationNear(m, rz, 0);
}

class PlacementAngles : public ::testing::TestWithParam<std::array<BinAngle, 3>> {};

TEST_P(PlacementAngles, angles_to_matrix_and_back_round_trip)
{
    const auto& a = GetParam();
    Placement p{{5, 6, 7}, {a[0], a[1], a[2]}}, back;
    GameMatrix m;
    math_AnglesToMatrix(&m, &p);
    math_MatrixToAngles(&back, &m);
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(angleDiff(back.ang[i], a[i])), 8192) << "angle " << i;
    EXPECT_EQ(back.pos.x, 5);
    EXPECT_EQ(back.pos.z, 7);
}

TEST_P(PlacementAngles, placement_and_unit_scale_forms_match_word_for_word)
{
    const auto& a = GetParam();
    Placement p{{1, 2, 3}, {a[0], a[1], a[2]}};
    GameMatrix m1 = filled(5), m2 = filled(5), m3 = filled(5);
    math_AnglesToMatrix(&m1, &p);
    math_PlacementToMatrix(&m2, &p);
    math_AnglesToMatrixEx(&m3, &p, 65536);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(m1.m[i][j], m2.m[i][j]);
            EXPECT_EQ(m1.m[i][j], m3.m[i][j]);
        }
}

TEST_P(PlacementAngles, rigid_inverse_undoes_transform)
{
    const auto& a = GetParam();
    Placement p{{65536 * 40, -65536 * 7, 12345}, {a[0], a[1], a[2]}};
    GameMatrix m, inv;
    math_AnglesToMatrix(&m, &p);
    math_MatrixInvertRigid(&m, &inv);
    GameVector v{65536 * 3, 65536 * -2, 777}, w, back;
    math_TransformVector(&m, &v, &w);
    math_TranslateThenRotate(&inv, &w, &back);
    EXPECT_NEAR(back.x, v.x, 64);
    EXPECT_NEAR(back.y, v.y, 64);
    EXPECT_NEAR(back.z, v.z, 64);
}

TEST_P(PlacementAngles, scaled_inverse_times_scaled_matrix_is_identity)
{
    const auto& a = GetParam();
    Placement p{{0, 0, 0}, {a[0], a[1], a[2]}};
    GameMatrix m, inv = filled(3), prod;
    math_AnglesToMatrixEx(&m, &p, 131072);
    math_MatrixInverseScaled(&m, &inv, 131072);
    EXPECT_EQ(inv.m[3][3], ONE22);
    math_MatrixMultiply(&inv, &m, &prod);
    GameMatrix id;
    math_MatrixIdentity(&id);
    expectRotationNear(prod, id, 256); // the table's rounding, twice over
}

TEST_P(PlacementAngles, rotate_angles_applies_rotation_in_own_frame_and_keeps_translation)
{
    const auto& a = GetParam();
    GameMatrix m, r;
    math_MatrixTranslation(&m, 100, 200, 300);
    math_MatrixRotateAngles(&m, a[0], a[1], a[2]);
    Placement p{{100, 200, 300}, {a[0], a[1], a[2]}};
    math_AnglesToMatrix(&r, &p);
    expectRotationNear(m, r, 0);
    EXPECT_EQ(m.m[0][3], 100);
    EXPECT_EQ(m.m[2][3], 300);
}

INSTANTIATE_TEST_SUITE_P(Angles, PlacementAngles,
                         ::testing::Values(std::array<BinAngle, 3>{0, 0, 0},
                                           std::array<BinAngle, 3>{0x40000000, 0, 0},
                                           std::array<BinAngle, 3>{23860928u * 10, 23860928u * 20, 23860928u * 30},
                                           std::array<BinAngle, 3>{0xC0000000, 0x10000000, 0x70000000},
                                           std::array<BinAngle, 3>{0x12345678, 0xF0000000, 0x87654321}));

TEST(Matrix, multiply_may_write_over_its_input_and_keeps_row_three)
{
    Placement p{{65536, 0, 0}, {0x20000000, 0, 0}};
    GameMatrix a, b, ref;
    math_AnglesToMatrix(&a, &p);
    a.m[3][0] = 42;
    b = a;
    math_MatrixMultiply(&a, &b, &ref);
    math_MatrixMultiply(&a, &b, &a);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(a.m[i][j], ref.m[i][j]);
    EXPECT_EQ(a.m[3][0], 42);
    // two eighth-turns make a quarter turn about z, translated twice over
    EXPECT_NEAR(a.m[0][1], -ONE22, 8);
    EXPECT_NEAR(a.m[0][3], 65536 + 46341, 8);
}

TEST(Matrix, x_axis_is_first_column_in_fixed16)
{
    GameMatrix m;
    math_MatrixIdentity(&m);
    m.m[2][0] = -ONE22;
    GameVector v;
    math_MatrixXAxis(&m, &v);
    EXPECT_EQ(v.x, 65536);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, -65536);
}

TEST(Matrix, orthonormalize_keeps_identity_and_repairs_a_skewed_rotation)
{
    GameMatrix m;
    math_MatrixIdentity(&m);
    m.m[0][3] = 9;
    GameMatrix id = m;
    math_MatrixOrthonormalize(&m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], id.m[i][j]);

    Placement p{{0, 0, 0}, {0x11111111, 0x08000000, 0x22222222}};
    math_AnglesToMatrix(&m, &p);
    m.m[0][1] += 30000;
    m.m[2][2] -= 20000;
    math_MatrixOrthonormalize(&m);
    for (int j = 0; j < 3; ++j) {
        double len2 = 0;
        for (int i = 0; i < 3; ++i)
            len2 += static_cast<double>(m.m[i][j]) * m.m[i][j];
        EXPECT_NEAR(std::sqrt(len2), 4194304.0, 4.0);
    }
    double dot01 = 0;
    for (int i = 0; i < 3; ++i)
        dot01 += static_cast<double>(m.m[i][0]) * m.m[i][1];
    EXPECT_NEAR(dot01 / 4194304.0 / 4194304.0, 0.0, 1e-5);
}

TEST(Vector, transforms_read_input_before_writing)
{
    Placement p{{100, 200, 300}, {0x40000000, 0, 0}};
    GameMatrix m;
    math_AnglesToMatrix(&m, &p);
    GameVector v{65536, 0, 0};
    math_TransformVector(&m, &v, &v);
    EXPECT_EQ(v.x, 100);
    EXPECT_EQ(v.y, 200 + 65536);
    EXPECT_EQ(v.z, 300);
    GameVector r{65536, 0, 0};
    math_RotateVector(&m, &r, &r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 65536);
    GameVector t{-100, -200, -300};
    math_TransformVectorT(&m, &t, &t);
    GameVector u{-100, -200, -300};
    math_TranslateThenRotate(&m, &u, &u);
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, 0);
    EXPECT_EQ(u.z, 0);
}
