/*
 * Checks the fixed-point maths with GoogleTest: the sine table, lengths and cross products, the
 * random streams, and the 4x4 matrices with their vector transforms. Results that must repeat bit
 * for bit are compared word for word with reference numbers. Round trips and inverses, which lose
 * a little in the table and in the shifts, get a tolerance. The sine table is filled during static
 * initialisation, before a test body runs, and the angle functions depend on that. The random
 * generators keep state between calls, so each test that draws from them sets that state first.
 */
#include "foundation/math/fixmath.h"
#include "testsupport/case_name.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The constructor exists for its side effect: a namespace-scope object of this type fills the
// table before main starts the tests. The parameter lists hold plain numbers or functions called
// later, so they don't depend on when this runs.
struct TableInit {
    TableInit() { math_InitSinTable(); }
};
const TableInit g_tableInit;

// 1.0 with 22 fraction bits, the scale of sines, cosines and rotation words. Positions and vectors
// use 65536 as one instead.
constexpr int32_t ONE22 = 0x400000;

// The unsigned difference wraps, and the cast reads it as a signed turn, so angles on either side
// of zero come out close: 0x10 - 0xFFFFFFF0 gives 32, not nearly a full turn.
int32_t angleDiff(BinAngle a, BinAngle b) { return static_cast<int32_t>(a - b); }

// Covers the upper 3x3 words only. Callers that care about the translation column or row three
// must check them separately. A tolerance of 0 demands equal words.
void expectRotationNear(const GameMatrix& a, const GameMatrix& b, int32_t tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << "," << j;
}

// Presets all sixteen words to a recognisable value, so that a word the tested function leaves
// alone can be told from one it writes.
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

// The wanted words are sin(index * 2pi / 1024) * 2^22 cut toward zero. Entry 1 is 25735.8, stored
// as 25735, and entry 1023 is its exact negative, where a floor would give -25736.
TEST_P(SinTableEntries, entry_matches_truncated_sine) { EXPECT_EQ(math_SinTable[GetParam().index], GetParam().value); }

// The indices run past the full turn of 1024 steps because the cosine view starts 256 entries in:
// its step 1024, the upper neighbour when interpolating from step 1023, is entry 1280 here.
INSTANTIATE_TEST_SUITE_P(Table, SinTableEntries,
                         ::testing::Values(SinEntry{0, 0}, SinEntry{1, 25735}, SinEntry{255, 4194225},
                                           SinEntry{256, 4194304}, SinEntry{512, 0}, SinEntry{768, -4194304},
                                           SinEntry{1023, -25735}, SinEntry{1024, 0}, SinEntry{1280, 4194304}),
                         [](const ::testing::TestParamInfo<SinEntry>& i) {
                             return "entry_" + std::to_string(i.param.index);
                         });

TEST(SinTable, cosine_view_starts_a_quarter_turn_in)
{
    // Compares addresses, not values: cosine shares the sine storage, since cos(a) = sin(a +
    // quarter turn) and a quarter turn is 256 of 1024 steps.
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
    // Neither preset is a wanted value in the cases below, so an output that was never written
    // fails the test.
    Fixed22 s = 12345, co = 12345;
    if (c.fast)
        math_SinCosFast(c.angle, &s, &co);
    else
        math_SinCos(c.angle, &s, &co);
    EXPECT_EQ(s, c.sin);
    EXPECT_EQ(co, c.cos);
}

// The top 10 bits of an angle pick the step and the low 22 bits are the fraction. For 0xFFFFFFFF
// the sine is -25735 + floor(25734.99) = -1, while 0x7FFFFFFF reaches exactly 0 because 25735 +
// floor(-25734.99) rounds the negative product down. The fast form adds half a step, 0x200000, and
// takes the nearest entry: 0x1FFFFF stays at step 0, 0x200000 goes to step 1, and 0xFFE00000 wraps
// round to step 0.
INSTANTIATE_TEST_SUITE_P(
    Angles, SinCosValues,
    ::testing::Values(SinCosCase{0, false, 0, ONE22}, SinCosCase{0x40000000, false, ONE22, 0},
                      SinCosCase{0x80000000, false, 0, -ONE22},
                      // between steps 1023 and 1024: floor products pull both just below the step
                      SinCosCase{0xFFFFFFFF, false, -1, 4194303},
                      // half a step: T[0] + ((2^21 * 25735) >> 22)
                      SinCosCase{0x200000, false, 12867, 4194304 + ((0x200000LL * (4194225 - 4194304)) >> 22)},
                      SinCosCase{0xFFF00000, true, 0, ONE22}, SinCosCase{0x40000000, true, ONE22, 0},
                      SinCosCase{0x1FFFFF, true, 0, ONE22}, SinCosCase{0x200000, true, 25735, 4194225},
                      // reference values: interpolation with floor products, rounding of the fast form
                      SinCosCase{0x12345678, false, 1812293, 3782548},
                      SinCosCase{0x9ABCDEF0, false, -2559132, -3323100}, SinCosCase{0x7FFFFFFF, false, 0, -ONE22},
                      SinCosCase{0xC0000001, false, -ONE22, 0}, SinCosCase{0x12345678, true, 1816527, 3780531},
                      SinCosCase{0xFFE00000, true, 0, ONE22}, SinCosCase{0xFFDFFFFF, true, -25735, 4194225}),
    [](const ::testing::TestParamInfo<SinCosCase>& i) {
        // The flag has to be part of the name: several angles, such as 0x12345678, appear once for
        // each form, and GoogleTest needs unique names within a suite.
        return test_CaseText(i.index, "%s_%08x", i.param.fast ? "fast" : "interpolated", i.param.angle);
    });

struct LengthCase {
    int32_t a, b, c, want;
};
class ApproxLengths : public ::testing::TestWithParam<LengthCase> {};

// For 100000, 50000, 20000 the sum is 100000 + 17187.5 + 5000, and the fraction is dropped to give
// 122187. For 3, 2, 1 both smaller terms are below one and vanish, leaving 3.
TEST_P(ApproxLengths, max_plus_eleven_32nds_mid_plus_quarter_min_in_any_order)
{
    const LengthCase& t = GetParam();
    std::array<int32_t, 3> v{t.a, t.b, t.c};
    // All six orders are tried because the weights go by size, not by argument position, so the
    // function has to sort out the largest, middle and smallest itself.
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& p : perms)
        EXPECT_EQ(math_ApproxLength(v[p[0]], v[p[1]], v[p[2]]), t.want);
}

INSTANTIATE_TEST_SUITE_P(Values, ApproxLengths,
                         ::testing::Values(LengthCase{65536, 0, 0, 65536}, LengthCase{65536, 65536, 65536, 104448},
                                           LengthCase{0, 0, 0, 0}, LengthCase{3, 2, 1, 3},
                                           LengthCase{100000, 50000, 20000, 122187}),
                         [](const ::testing::TestParamInfo<LengthCase>& i) {
                             return test_CaseText(i.index, "%d_%d_%d", i.param.a, i.param.b, i.param.c);
                         });

TEST(ApproxDistance, uses_absolute_component_differences)
{
    // The differences are -65536, 65536 and -65536. With their signs dropped they give the same
    // 104448 as three equal sides of one, whichever point comes first.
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

// The vector is normalised in place. The wanted words fit a length counted in steps of 256,
// rounded, with half a step added: 65536 is 256 steps, so the divisor is 256.5 * 256 = 65664 and
// 65536 * 65536 / 65664 gives 65408. Unit vectors therefore come out slightly shorter than 65536,
// and callers must not expect exactly one. A zero vector stays zero.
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
                                           NormCase{{0, 0, 65536 * 2}, {0, 0, 65472}}),
                         [](const ::testing::TestParamInfo<NormCase>& i) {
                             return test_CaseText(i.index, "%d_%d_%d", i.param.in.x, i.param.in.y, i.param.in.z);
                         });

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
    // Set directly, because the generator's state outlives a test and another test may already
    // have drawn from it.
    math_RandomState = 0;
    EXPECT_EQ(math_Random(), 1);
    EXPECT_EQ(math_Random(), 32785); // rotl(rotl(1,11)+1, 4) ^ 1
    math_SeedRandom2(0x1A10101A);
    math_SeedRandom3(0x1A10101A);
    // Draws in pairs, so streams two and three must advance separately from equal seeds. Each
    // result has to stay within 16 unsigned bits.
    for (int i = 0; i < 100; ++i) {
        int32_t a = math_Random2();
        EXPECT_EQ(a, math_Random3());
        EXPECT_GE(a, 0);
        EXPECT_LE(a, 65535);
    }
    // Zero is an accepted seed and leads to the same first draw, 1, as a zero state in the first
    // stream.
    math_SeedRandom2(0);
    EXPECT_EQ(math_Random2(), 1);
}

TEST(Matrix, construction_writes_all_words)
{
    // The preset shows that these constructors write the whole matrix, including row three, which
    // they set to zero. Even the last diagonal word is 0, not one. The matrix is refilled before
    // each constructor so that nothing carries over from the one before.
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
    // Cosine and sine are simply placed in the matrix, so small unrelated numbers are enough to
    // show which word goes where and with which sign.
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
    // Unlike the constructors above, building from angles leaves row three as it was, so a caller
    // who needs that row must set it beforehand.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(m.m[3][j], 99);
}

TEST(Matrix, heading_quarter_turn_is_rz)
{
    GameMatrix m, rz;
    Placement p{{0, 0, 0}, {0x40000000, 0, 0}};
    math_AnglesToMatrix(&m, &p);
    // A quarter turn has cosine 0 and sine one. Both are exact table entries, which is why a
    // tolerance of 0 holds.
    math_MatrixAxisRotation(&rz, 2, 0, ONE22);
    expectRotationNear(m, rz, 0);
}

// The parameter holds the three angles in the order of Placement::ang. The reference words show
// the first turning about z and the second about y.
class PlacementAngles : public ::testing::TestWithParam<std::array<BinAngle, 3>> {};

TEST_P(PlacementAngles, angles_to_matrix_and_back_round_trip)
{
    const auto& a = GetParam();
    Placement p{{5, 6, 7}, {a[0], a[1], a[2]}}, back;
    GameMatrix m;
    math_AnglesToMatrix(&m, &p);
    math_MatrixToAngles(&back, &m);
    // 8192 is about 0.0007 degrees, as 2^32 is a full turn. It leaves room for the table's
    // interpolation and the rounded matrix words.
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(angleDiff(back.ang[i], a[i])), 8192) << "angle " << i;
    EXPECT_EQ(back.pos.x, 5);
    EXPECT_EQ(back.pos.z, 7);
}

// All three matrices start from the same preset and all sixteen words are compared, so the
// functions must also agree on row three. The scale 65536 is one in 16 fraction bits and must not
// change a single word.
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
    // The inverse has to be applied by the function that adds the translation column before
    // rotating, giving back = R^T * (w - position). math_TransformVector rotates first, so it
    // would not undo the placement with this matrix.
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
    // 131072 is a scale of two. The inverse must be given the same scale the matrix was built
    // with, since it is passed in separately.
    math_AnglesToMatrixEx(&m, &p, 131072);
    math_MatrixInverseScaled(&m, &inv, 131072);
    EXPECT_EQ(inv.m[3][3], ONE22);
    math_MatrixMultiply(&inv, &m, &prod);
    GameMatrix id;
    math_MatrixIdentity(&id);
    expectRotationNear(prod, id, 256); // the table's rounding, twice over
}

// Starting from a pure translation, the product with the new rotation is that rotation itself, so
// the words must be equal and the position must stay put.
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

// Every set keeps its middle angle within a quarter turn of zero. The triple (a + half, half - b,
// c + half) describes the same rotation as (a, b, c), so a larger middle angle could come back as
// the other triple and fail the round trip. The third set is about 20, 40 and 60 degrees.
INSTANTIATE_TEST_SUITE_P(Angles, PlacementAngles,
                         ::testing::Values(std::array<BinAngle, 3>{0, 0, 0}, std::array<BinAngle, 3>{0x40000000, 0, 0},
                                           std::array<BinAngle, 3>{23860928u * 10, 23860928u * 20, 23860928u * 30},
                                           std::array<BinAngle, 3>{0xC0000000, 0x10000000, 0x70000000},
                                           std::array<BinAngle, 3>{0x12345678, 0xF0000000, 0x87654321}),
                         [](const ::testing::TestParamInfo<std::array<BinAngle, 3>>& i) {
                             return test_CaseText(i.index, "%08x_%08x_%08x", i.param[0], i.param[1], i.param[2]);
                         });

TEST(Matrix, multiply_may_write_over_its_input_and_keeps_row_three)
{
    Placement p{{65536, 0, 0}, {0x20000000, 0, 0}};
    GameMatrix a, b, ref;
    math_AnglesToMatrix(&a, &p);
    a.m[3][0] = 42;
    b = a;
    // The reference product goes to a separate matrix first, because the next call destroys its
    // own left operand.
    math_MatrixMultiply(&a, &b, &ref);
    math_MatrixMultiply(&a, &b, &a);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(a.m[i][j], ref.m[i][j]);
    EXPECT_EQ(a.m[3][0], 42);
    // two eighth-turns make a quarter turn about z, translated twice over
    EXPECT_NEAR(a.m[0][1], -ONE22, 8);
    // The eighth-turn moves the second offset of 65536 along x to 65536 * 0.7071 = 46341, and the
    // first offset is added to that.
    EXPECT_NEAR(a.m[0][3], 65536 + 46341, 8);
}

TEST(Matrix, x_axis_is_first_column_in_fixed16)
{
    GameMatrix m;
    math_MatrixIdentity(&m);
    // A negative word in the column checks the sign through the change of scale from 22 to 16
    // fraction bits: -4194304 / 64 = -65536.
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
    // Pushes two words off by less than one percent of one, which spoils both the column lengths
    // and the right angles between columns.
    m.m[0][1] += 30000;
    m.m[2][2] -= 20000;
    math_MatrixOrthonormalize(&m);
    for (int j = 0; j < 3; ++j) {
        // The squares add up to about 2^44, far beyond 32 bits, so the sum is kept in double.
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
    // Input and output are the same vector. Were x stored before y was computed, the quarter turn
    // would read the new x of 100 and give y = 300 instead of 65736.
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
    // Adding the position 100, 200, 300 first cancels this vector, and rotating zero gives zero.
    // Rotating first would leave a remainder.
    GameVector u{-100, -200, -300};
    math_TranslateThenRotate(&m, &u, &u);
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, 0);
    EXPECT_EQ(u.z, 0);
}

// Words computed apart from this code from the rules of the maths (separately
// rounded products for the placement rotations, one shift of the summed
// products for the matrix product, floor shifts throughout).
namespace {

const Placement P1{{100, -200, 300}, {0x12345678, 0xF0000000, 0x87654321}};
const Placement P2{{0, 0, 0}, {0xC0000000, 0x10000000, 0x70000000}};
const Placement P3{{65536 * 5, 0, -1}, {0, 0x2AAAAAAA, 0}};

struct MatrixCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to only because they
    // capture nothing. They reach the placements above as namespace-scope constants.
    void (*fill)(GameMatrix& m);
    int32_t rows[12]; // rows 0 to 2, four words each
};

// The scaled cases multiply the rotation but not the position: at scale 1.5 the offsets stay 100,
// -200, 300. Their words need not be the unscaled ones times the scale, as each product is rounded
// on its own: 3494618 * 1.5 is 5241927, but the wanted word is 5241926.
const MatrixCase MATRIX_CASES[] = {
    {"angles_p1",
     [](GameMatrix& m) { math_AnglesToMatrix(&m, &P1); },
     {3494618, 1521207, -1750884, 100, 1674340, -3845586, 680, -200, -1605090, -699514, -3811353, 300}},
    {"angles_p2",
     [](GameMatrix& m) { math_AnglesToMatrix(&m, &P2); },
     {0, -3875031, -1605090, 0, -3875031, 614242, -1482909, 0, 1605090, 1482909, -3580062, 0}},
    {"angles_p3_only_angle1",
     [](GameMatrix& m) { math_AnglesToMatrix(&m, &P3); },
     {2097143, 0, -3632357, 327680, 0, 4194304, 0, 0, 3632357, 0, 2097143, -1}},
    {"angles_ex_p1_scale_1_5",
     [](GameMatrix& m) { math_AnglesToMatrixEx(&m, &P1, 98304); },
     {5241926, 2281811, -2626325, 100, 2511509, -5768379, 1020, -200, -2407635, -1049271, -5717030, 300}},
    {"angles_ex_p2_scale_0_75",
     [](GameMatrix& m) { math_AnglesToMatrixEx(&m, &P2, 49152); },
     {0, -2906274, -1203818, 0, -2906273, 460681, -1112182, 0, 1203817, 1112181, -2685047, 0}},
    {"multiply_p1_p2",
     [](GameMatrix& m) {
         GameMatrix a, b;
         math_AnglesToMatrix(&a, &P1);
         math_AnglesToMatrix(&b, &P2);
         math_MatrixMultiply(&a, &b, &m);
     },
     {-2075446, -3624861, -380687, 100, 3553117, -2109822, 718296, -200, -812275, 32952, 4114749, 300}},
    {"inverse_scaled_p1",
     [](GameMatrix& m) {
         GameMatrix a;
         math_AnglesToMatrixEx(&a, &P1, 98304);
         // The wanted rotation is the transpose divided by the scale squared: 5241926 / 2.25 gives
         // 2329744, and 2511509 from row one moves to row zero as 1116226. The translation is just
         // the negated position, neither rotated nor scaled, so it must be added before rotating.
         math_MatrixInverseScaled(&a, &m, 98304);
     },
     {2329744, 1116226, -1070060, -100, 1014138, -2563724, -466343, 200, -1167256, 453, -2540903, -300}},
    {"orthonormalize_skewed_p2",
     [](GameMatrix& m) {
         math_AnglesToMatrix(&m, &P2);
         m.m[0][1] += 30000;
         m.m[2][2] -= 20000;
         m.m[1][0] -= 77777;
         // The third column of the result is the skewed one brought back to unit length within a
         // few words, for example -1605090 to -1598579. The first two columns are the ones turned
         // to fit it.
         math_MatrixOrthonormalize(&m);
     },
     {-2937, -3877721, -1598579, 0, -3877717, 611781, -1476893, 0, 1598588, 1476884, -3585458, 0}},
    {"rotate_angles_p3_by_p1",
     [](GameMatrix& m) {
         math_AnglesToMatrix(&m, &P3);
         // The new rotation multiplies from the right. Row one of the starting matrix is the plain
         // y axis, so row one of the result equals row one of the P1 rotation: 1674340, -3845586,
         // 680.
         math_MatrixRotateAngles(&m, P1.ang[0], P1.ang[1], P1.ang[2]);
     },
     {3137343, 1366394, 2425274, 327680, 1674340, -3845586, 680, 0, 2223872, 967642, -3421972, -1}},
};

} // namespace

class MatrixWords : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixWords, match_the_reference_word_for_word_and_leave_row_three)
{
    GameMatrix m = filled(-7);
    GetParam().fill(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], GetParam().rows[4 * i + j]) << "element " << i << "," << j;
    // A prefix test on the case name. The scaled inverse is the one case here that writes into row
    // three, where it sets the last word to one, and the others must leave the preset -7 in place.
    if (std::string(GetParam().name).rfind("inverse_scaled", 0) == 0)
        EXPECT_EQ(m.m[3][3], ONE22);
    else
        EXPECT_EQ(m.m[3][0], -7);
}

INSTANTIATE_TEST_SUITE_P(Reference, MatrixWords, ::testing::ValuesIn(MATRIX_CASES),
                         [](const ::testing::TestParamInfo<MatrixCase>& i) { return std::string(i.param.name); });

TEST(Reference, vector_transforms_cross_and_angles_match_word_for_word)
{
    GameMatrix m;
    math_AnglesToMatrix(&m, &P1);
    GameVector v{-123457, 98765, -3}, out;
    math_TransformVector(&m, &v, &out);
    EXPECT_EQ(out.x, -66941);
    EXPECT_EQ(out.y, -140037);
    EXPECT_EQ(out.z, 31075);
    // Same matrix and vector as the call before, but the position is added before the rotation, so
    // every component differs.
    math_TranslateThenRotate(&m, &v, &out);
    EXPECT_EQ(out.x, -67155);
    EXPECT_EQ(out.y, -139614);
    EXPECT_EQ(out.z, 30498);
    GameVector a{-70000, 123456, -4567}, b{5, -65537, 99999}, c;
    // The two products of a component are shifted separately before the subtraction: for x, 188377
    // - 4567 = 183810, while one shift of the difference would give 183809.
    math_CrossFixed(&c, &a, &b);
    EXPECT_EQ(c.x, 183810);
    EXPECT_EQ(c.y, 106810);
    EXPECT_EQ(c.z, 69992);
    // The length is about 141994, or 554.7 steps of 256, rounded to 555. With the half step the
    // divisor is 142208, so x becomes -70000 * 65536 / 142208 = -32259, cut toward zero.
    math_NormalizeFixed(&a.x, &a.y, &a.z);
    EXPECT_EQ(a.x, -32259);
    EXPECT_EQ(a.y, 56894);
    EXPECT_EQ(a.z, -2104);
    Placement back;
    math_MatrixToAngles(&back, &m);
    // The angles don't return bit for bit. The first is 64 units below the 0x12345678 it was built
    // from, and these exact words pin down the rounding along the way.
    EXPECT_EQ(back.ang[0], 0x12345638u);
    EXPECT_EQ(back.ang[1], 0xEFFFFAA1u);
    EXPECT_EQ(back.ang[2], 0x876540BEu);
    math_AnglesToMatrix(&m, &P2);
    math_MatrixToAngles(&back, &m);
    EXPECT_EQ(back.ang[0], 0xC0000000u);
    EXPECT_EQ(back.ang[1], 0x0FFFFFC4u);
    EXPECT_EQ(back.ang[2], 0x6FFFFFFDu);
}

struct StreamCase {
    uint32_t seed;
    int32_t first[5];
};
class RandomStreams : public ::testing::TestWithParam<StreamCase> {};

// The draws are interleaved on purpose: if two streams shared one state, each would push the other
// forward and the sequences would no longer match.
TEST_P(RandomStreams, all_three_streams_give_the_same_sequence_from_a_state)
{
    math_RandomState = GetParam().seed;
    math_SeedRandom2(GetParam().seed);
    math_SeedRandom3(GetParam().seed);
    for (int32_t want : GetParam().first) {
        EXPECT_EQ(math_Random(), want);
        EXPECT_EQ(math_Random2(), want);
        EXPECT_EQ(math_Random3(), want);
    }
}

// From 0, and from the two mission-start seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomStreams,
                         ::testing::Values(StreamCase{0, {1, 32785, 33041, 45341, 45725}},
                                           StreamCase{0x1A10101A, {3752, 16128, 15381, 21181, 53626}},
                                           StreamCase{0x10101010, {2312, 38148, 23242, 64142, 56805}}),
                         [](const ::testing::TestParamInfo<StreamCase>& i) {
                             return test_CaseText(i.index, "seed_%08x", i.param.seed);
                         });
