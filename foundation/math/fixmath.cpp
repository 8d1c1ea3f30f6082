/*
 * Implements the simulation's integer maths: table sines, approximate lengths, 3x4 matrices, angle
 * conversion and random streams. Angles go through math_SinCos into Fixed22 rotation terms, which
 * the private helpers combine into matrices that the vector functions then apply to Fixed16
 * positions. math_InitSinTable must run first, since the sine lookups read its table. The order of
 * multiplying, shifting and adding is part of the result, so an algebraically equal rewrite can
 * change low bits.
 */
#include "foundation/math/fixmath.h"

#include <cmath>

// 1281 entries are a full turn of 1024 steps, a quarter turn more so that the cosine can read 256
// entries ahead, and one last entry for interpolation. The highest index used is 1023 + 1 + 256 =
// 1280.
Fixed22 math_SinTable[MATH_SIN_ENTRIES];
uint32_t math_RandomState;

namespace {

uint32_t g_random2, g_random3;

// 32-bit wrap-around arithmetic without signed overflow.
inline int32_t add32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// The most negative value has no positive counterpart and comes back unchanged.
inline int32_t neg32(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int32_t shl32(int32_t a, int n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << n); }

// Multiplies by a Fixed22 factor and keeps the other operand's format: 0x400000 is 1.0 and returns
// b as it is. The shift rounds down, not toward zero, so a product of -1 gives -1. That is why
// callers negate an operand before the product rather than the result after it.
inline int32_t P22(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 22); }
inline int32_t P16(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16); }

// Three products summed in 64 bits (wrapping, as the hardware does), one shift.
inline int32_t D22(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2)
{
    // Summing before the shift keeps the fractions: three products of 0x200000 add up to 0x600000
    // and give 1, while three separate P22 calls would give 0.
    uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(a0) * b0) +
        static_cast<uint64_t>(static_cast<int64_t>(a1) * b1) + static_cast<uint64_t>(static_cast<int64_t>(a2) * b2);
    return static_cast<int32_t>(static_cast<int64_t>(s) >> 22);
}

// n must be 1 to 31, because at 0 the right shift would be by 32, which is undefined.
inline uint32_t rotl32(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t random_Step(uint32_t* s)
{
    // Advances the state and returns its low 16 bits. The final xor keeps a zero state from
    // staying zero: from 0 the first draw is 1, then 2048 + 1 = 2049 rotated by 4 is 32784, and
    // the xor makes it 32785.
    uint32_t v = rotl32(*s, 11) + *s;
    v = rotl32(v, 4) ^ 1u;
    *s = v;
    return v & 0xFFFFu;
}

// Truncates toward zero and keeps the low 32 bits, as a 64-bit conversion would.
inline BinAngle angle_FromDouble(double v)
{
    // Written as a negated test so that NaN, which fails both comparisons, also ends up here. The
    // limits lie just inside the 64-bit range, outside which the cast is undefined.
    if (!(v > -9.2e18 && v < 9.2e18))
        return 0;
    // Negative angles wrap to the same direction on the unsigned circle: -0x40000000, a quarter
    // turn back, becomes 0xC0000000.
    return static_cast<BinAngle>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

// Values beyond 32 bits lose their high part here instead of being clamped, unlike in
// math_TruncToInt32.
inline int32_t trunc_ToInt(double v)
{
    if (!(v > -9.2e18 && v < 9.2e18))
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(v));
}

// 2^32 / (2 * pi): a full turn covers the whole 32-bit range, so a wrapping addition of angles is
// also a correct one.
constexpr double ANGLE_PER_RADIAN = 683565275.5764316;

// Step 9 of the placement rotation, with the first matrix already in r.
void rotate_YThenZ(int32_t r[3][3], BinAngle a0, BinAngle a1)
{
    // Multiplies the Y rotation onto r from the left by mixing rows 0 and 2 in place, then does
    // the same for Z with rows 0 and 1. Swapping the two blocks would give a different
    // orientation. Both old values of a column are read first, as the first store overwrites one
    // of them.
    if (a1 != 0) {
        Fixed22 s, c;
        math_SinCos(a1, &s, &c);
        for (int j = 0; j < 3; ++j) {
            int32_t m0 = r[0][j], m2 = r[2][j];
            r[0][j] = add32(P22(c, m0), P22(neg32(s), m2));
            r[2][j] = add32(P22(s, m0), P22(c, m2));
        }
    }
    if (a0 != 0) {
        Fixed22 s, c;
        math_SinCos(a0, &s, &c);
        for (int j = 0; j < 3; ++j) {
            int32_t m0 = r[0][j], m1 = r[1][j];
            r[0][j] = add32(P22(c, m0), P22(neg32(s), m1));
            r[1][j] = add32(P22(s, m0), P22(c, m1));
        }
    }
}

// Builds Rz * Ry * Rx from the right. The X rotation meets only the identity, so its four terms
// are stored directly without a multiplication and its rounding.
void rotation_FromAngles(int32_t r[3][3], BinAngle a0, BinAngle a1, BinAngle a2)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = i == j ? 0x400000 : 0;
    if (a2 != 0) {
        Fixed22 s, c;
        math_SinCos(a2, &s, &c);
        r[1][1] = c;
        r[1][2] = neg32(s);
        r[2][1] = s;
        r[2][2] = c;
    }
    rotate_YThenZ(r, a0, a1);
}

void matrix_StoreRotation(GameMatrix* out, const int32_t r[3][3], const Placement* p)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = r[i][j];
    out->m[0][3] = p->pos.x;
    out->m[1][3] = p->pos.y;
    out->m[2][3] = p->pos.z;
}

} // namespace

void math_InitSinTable()
{
    // The angle grows by repeated addition of 2 * pi / 1024. Computing i times the step instead
    // rounds differently and could move an entry across the truncation by one unit.
    double x = 0.0;
    for (int i = 0; i < MATH_SIN_ENTRIES; ++i) {
        math_SinTable[i] = static_cast<Fixed22>(std::sin(x) * 4194304.0);
        x += 0.006135923151542565;
    }
}

void math_SinCos(BinAngle a, Fixed22* sin, Fixed22* cos)
{
    // The top 10 bits select one of 1024 steps and the low 22 are the fraction between that entry
    // and the next. For 0x00200000 that is step 0 and a half: entry 1 is 25735, so the sine is
    // 12867. Either output pointer may be null.
    uint32_t i = a >> 22;
    int32_t f = static_cast<int32_t>(a & 0x3fffffu);
    const Fixed22* s = math_SinTable;
    const Fixed22* c = math_CosTable;
    if (sin)
        *sin = add32(s[i], P22(f, sub32(s[i + 1], s[i])));
    if (cos)
        *cos = add32(c[i], P22(f, sub32(c[i + 1], c[i])));
}

void math_SinCosFast(BinAngle a, Fixed22* sin, Fixed22* cos)
{
    // Adding half a step turns the truncating shift into rounding: 0x001FFFFF still gives step 0,
    // and 0x00200000 gives step 1.
    uint32_t i = (a + 0x200000u) >> 22;
    if (sin)
        *sin = math_SinTable[i];
    if (cos)
        *cos = math_CosTable[i];
}

int32_t math_ApproxLength(int32_t a, int32_t b, int32_t c)
{
    // Three swaps sort the values so that a >= b >= c: the first two bring the largest to a, the
    // third orders the rest. For 300, 400 and 0 the result is 400 + (3300 >> 5) + 0 = 503, where
    // the true length is 500.
    if (a < b) {
        int32_t t = a;
        a = b;
        b = t;
    }
    if (a < c) {
        int32_t t = a;
        a = c;
        c = t;
    }
    if (b < c) {
        int32_t t = b;
        b = c;
        c = t;
    }
    // 11 * mid in 32 bits, as the callers' range allows; wraps rather than overflows beyond it.
    int32_t mid11 = static_cast<int32_t>(static_cast<uint32_t>(b) * 11u);
    return add32(add32(a, mid11 >> 5), c >> 2);
}

int32_t math_ApproxDistance(const GameVector* p, const GameVector* q)
{
    auto absDiff = [](int32_t u, int32_t v) {
        // Subtracts unsigned so that coordinates far apart wrap instead of overflowing; the result
        // is the true distance as long as the gap fits in 31 bits.
        uint32_t d = static_cast<uint32_t>(u) - static_cast<uint32_t>(v);
        if (static_cast<int32_t>(d) < 0)
            d = 0u - d;
        return static_cast<int32_t>(d);
    };
    return math_ApproxLength(absDiff(p->x, q->x), absDiff(p->y, q->y), absDiff(p->z, q->z));
}

void math_NormalizeFixed(Fixed16* x, Fixed16* y, Fixed16* z)
{
    int32_t q = add32(add32(P16(*x, *x), P16(*y, *y)), P16(*z, *z));
    // Past 181 units the sum wraps; read it unsigned so the root stays defined.
    double root = std::sqrt(static_cast<double>(static_cast<uint32_t>(q)));
    int64_t r = std::llround(root);
    // The root of a Fixed16 square is the length times 256, so a shift by 8 brings it back to
    // Fixed16. The 0x80 stands for half of the lost low byte, and it keeps the divisor nonzero for
    // a zero vector. For (3, 4, 0) the root is 1280 and len 327808, so x becomes 39306, just below
    // 0.6 * 65536.
    int64_t len = (r << 8) | 0x80;
    *x = static_cast<Fixed16>(static_cast<int64_t>(*x) * 65536 / len);
    *y = static_cast<Fixed16>(static_cast<int64_t>(*y) * 65536 / len);
    *z = static_cast<Fixed16>(static_cast<int64_t>(*z) * 65536 / len);
}

void math_CrossFixed(GameVector* out, const GameVector* a, const GameVector* b)
{
    // out->x is stored before the other two lines read a->x and b->x, which is why out must not be
    // one of the inputs.
    out->x = sub32(P16(a->y, b->z), P16(b->y, a->z));
    out->y = sub32(P16(b->x, a->z), P16(a->x, b->z));
    out->z = sub32(P16(a->x, b->y), P16(b->x, a->y));
}

void math_MatrixIdentity(GameMatrix* m)
{
    *m = GameMatrix{};
    m->m[0][0] = m->m[1][1] = m->m[2][2] = 0x400000;
}

void math_MatrixAxisRotation(GameMatrix* m, int32_t axis, Fixed22 c, Fixed22 s)
{
    *m = GameMatrix{};
    if (axis == 0) {
        m->m[0][0] = 0x400000;
        m->m[1][1] = c;
        m->m[1][2] = neg32(s);
        m->m[2][1] = s;
        m->m[2][2] = c;
    } else if (axis == 1) {
        m->m[0][0] = c;
        // The sine signs are the reverse of the common textbook Y rotation. They match
        // rotate_YThenZ, so the two must be changed together.
        m->m[0][2] = neg32(s);
        m->m[1][1] = 0x400000;
        m->m[2][0] = s;
        m->m[2][2] = c;
    } else {
        m->m[0][0] = c;
        m->m[0][1] = neg32(s);
        m->m[1][0] = s;
        m->m[1][1] = c;
        m->m[2][2] = 0x400000;
    }
}

void math_MatrixTranslation(GameMatrix* m, Fixed16 x, Fixed16 y, Fixed16 z)
{
    math_MatrixIdentity(m);
    m->m[0][3] = x;
    m->m[1][3] = y;
    m->m[2][3] = z;
}

void math_MatrixMultiply(const GameMatrix* a, const GameMatrix* b, GameMatrix* out)
{
    // Results are gathered in t because out may be a or b. Row 3 is taken to be 0 0 0 1: it is not
    // read, and a's translation is added whole after the shift.
    int32_t t[3][4];
    for (int i = 0; i < 3; ++i) {
        const int32_t* r = a->m[i];
        for (int j = 0; j < 3; ++j)
            t[i][j] = D22(r[0], b->m[0][j], r[1], b->m[1][j], r[2], b->m[2][j]);
        t[i][3] = add32(r[3], D22(r[0], b->m[0][3], r[1], b->m[1][3], r[2], b->m[2][3]));
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = t[i][j];
}

void math_MatrixInvertRigid(const GameMatrix* a, GameMatrix* out)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = a->m[j][i];
        // The translation is only negated because math_TranslateThenRotate adds it before
        // rotating, which computes the transposed rotation of (p - t). Passing this matrix to
        // math_TransformVector would not undo a.
        out->m[i][3] = neg32(a->m[i][3]);
    }
}

void math_MatrixInverseScaled(const GameMatrix* a, GameMatrix* out, Fixed16 scale)
{
    // The matrix is k times a rotation, so its transpose must be divided by k squared to leave
    // 1/k. For scale 2.0, k is 0x800000, k2 is 0x1000000 and q is 0x100000, or 0.25; an element of
    // 2.0 then becomes 0.5.
    int32_t k = shl32(scale, 6);
    uint32_t k2 = static_cast<uint32_t>(P22(k, k));
    // A zero scale would divide by zero; it gets a zero matrix instead of a crash.
    int32_t q = k2 ? static_cast<int32_t>(static_cast<uint32_t>((uint64_t{1} << 44) / k2)) : 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = P22(q, a->m[j][i]);
        out->m[i][3] = neg32(a->m[i][3]);
    }
    out->m[3][3] = 0x400000;
}

void math_AnglesToMatrix(GameMatrix* out, const Placement* p)
{
    int32_t r[3][3];
    rotation_FromAngles(r, p->ang[0], p->ang[1], p->ang[2]);
    matrix_StoreRotation(out, r, p);
}

void math_AnglesToMatrixEx(GameMatrix* out, const Placement* p, Fixed16 scale)
{
    // Starts from k times the identity, and the later row operations carry that factor along. The
    // position is not scaled. The scale must stay below 512.0, since 512.0 shifted by 6 no longer
    // fits a signed 32-bit word.
    int32_t k = shl32(scale, 6);
    int32_t r[3][3] = {{k, 0, 0}, {0, k, 0}, {0, 0, k}};
    if (p->ang[2] != 0) {
        Fixed22 s, c;
        math_SinCos(p->ang[2], &s, &c);
        r[1][1] = P22(c, k);
        r[1][2] = P22(neg32(s), k);
        r[2][1] = P22(s, k);
        r[2][2] = P22(c, k);
    }
    rotate_YThenZ(r, p->ang[0], p->ang[1]);
    matrix_StoreRotation(out, r, p);
}

void math_PlacementToMatrix(GameMatrix* out, const Placement* p)
{
    // The full 3x4 products give the same words: the translation is overwritten by the position.
    math_AnglesToMatrix(out, p);
}

void math_MatrixToAngles(Placement* out, const GameMatrix* m)
{
    const int32_t m00 = m->m[0][0], m10 = m->m[1][0], m20 = m->m[2][0];
    const int32_t m02 = m->m[0][2], m12 = m->m[1][2], m22 = m->m[2][2];
    // Undoes the three rotations from the outside in. Column 0 is (cos a0 * cos a1, sin a0 * cos
    // a1, sin a1), so its first two entries give a0 as long as cos a1 is positive.
    BinAngle a0 = angle_FromDouble(std::atan2(-static_cast<double>(m10), static_cast<double>(m00)) * -ANGLE_PER_RADIAN);
    Fixed22 s0, c0;
    math_SinCos(a0, &s0, &c0);
    // Turning column 0 back by a0 leaves cos a1 in v. The sine and cosine come from the table at
    // the already rounded a0, so a1 and a2 are fitted to the angle that is really stored.
    int32_t v = sub32(P22(m00, c0), P22(neg32(m10), s0));
    BinAngle a1 = angle_FromDouble(std::atan2(static_cast<double>(m20), static_cast<double>(v)) * ANGLE_PER_RADIAN);
    Fixed22 s1, c1;
    math_SinCos(a1, &s1, &c1);
    // Does the same to column 2: with Z and then Y undone only the X rotation remains, and w and x
    // are its sine and cosine.
    int32_t u = sub32(P22(m02, c0), P22(neg32(m12), s0));
    int32_t w = add32(P22(m02, s0), P22(neg32(m12), c0));
    int32_t x = sub32(P22(m22, c1), P22(u, s1));
    BinAngle a2 = angle_FromDouble(std::atan2(static_cast<double>(w), static_cast<double>(x)) * ANGLE_PER_RADIAN);
    out->pos.x = m->m[0][3];
    out->pos.y = m->m[1][3];
    out->pos.z = m->m[2][3];
    out->ang[0] = a0;
    out->ang[1] = a1;
    out->ang[2] = a2;
}

void math_MatrixRotateAngles(GameMatrix* m, BinAngle a0, BinAngle a1, BinAngle a2)
{
    int32_t r[3][3];
    rotation_FromAngles(r, a0, a1, a2);
    // The zero translation of rm adds nothing to the last column of the product, so m keeps its
    // position.
    GameMatrix rm{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rm.m[i][j] = r[i][j];
    math_MatrixMultiply(m, &rm, m);
}

void math_MatrixOrthonormalize(GameMatrix* m)
{
    auto& e = m->m;
    // Replaces each column by the cross product of the other two, using columns already replaced.
    // Columns 0 and 1 become perpendicular to column 2, so column 2 keeps its line while the
    // others bend to fit it; another order would favour another column.
    e[0][0] = sub32(P22(e[1][1], e[2][2]), P22(e[2][1], e[1][2]));
    e[1][0] = sub32(P22(e[2][1], e[0][2]), P22(e[0][1], e[2][2]));
    e[2][0] = sub32(P22(e[0][1], e[1][2]), P22(e[1][1], e[0][2]));
    e[0][1] = sub32(P22(e[1][2], e[2][0]), P22(e[2][2], e[1][0]));
    e[1][1] = sub32(P22(e[2][2], e[0][0]), P22(e[0][2], e[2][0]));
    e[2][1] = sub32(P22(e[0][2], e[1][0]), P22(e[1][2], e[0][0]));
    e[0][2] = sub32(P22(e[1][0], e[2][1]), P22(e[2][0], e[1][1]));
    e[1][2] = sub32(P22(e[2][0], e[0][1]), P22(e[0][0], e[2][1]));
    e[2][2] = sub32(P22(e[0][0], e[1][1]), P22(e[1][0], e[0][1]));
    for (int j = 0; j < 3; ++j) {
        double c0 = e[0][j], c1 = e[1][j], c2 = e[2][j];
        double len = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
        // A zero column has no direction to scale, so it stays zero instead of being divided by
        // zero.
        if (len == 0.0)
            continue;
        double f = 4194304.0 / len;
        for (int i = 0; i < 3; ++i)
            e[i][j] = trunc_ToInt(e[i][j] * f);
    }
}

void math_TransformVector(const GameMatrix* m, const GameVector* in, GameVector* out)
{
    const int32_t x = in->x, y = in->y, z = in->z;
    const auto& e = m->m;
    out->x = add32(e[0][3], D22(e[0][0], x, e[0][1], y, e[0][2], z));
    out->y = add32(e[1][3], D22(e[1][0], x, e[1][1], y, e[1][2], z));
    out->z = add32(e[2][3], D22(e[2][0], x, e[2][1], y, e[2][2], z));
}

void math_RotateVector(const GameMatrix* m, const GameVector* in, GameVector* out)
{
    const int32_t x = in->x, y = in->y, z = in->z;
    const auto& e = m->m;
    out->x = D22(e[0][0], x, e[0][1], y, e[0][2], z);
    out->y = D22(e[1][0], x, e[1][1], y, e[1][2], z);
    out->z = D22(e[2][0], x, e[2][1], y, e[2][2], z);
}

void math_TranslateThenRotate(const GameMatrix* m, const GameVector* in, GameVector* out)
{
    const auto& e = m->m;
    // Adds into a local vector, so in is left untouched unless it is also out.
    GameVector v{add32(in->x, e[0][3]), add32(in->y, e[1][3]), add32(in->z, e[2][3])};
    math_RotateVector(m, &v, out);
}

void math_MatrixXAxis(const GameMatrix* m, GameVector* out)
{
    // Six bits separate the two formats: 0x400000, 1.0 in Fixed22, becomes 0x10000.
    out->x = m->m[0][0] >> 6;
    out->y = m->m[1][0] >> 6;
    out->z = m->m[2][0] >> 6;
}

// Each stream steps only its own state. A draw from this one moves math_RandomState, so an extra
// call on one machine puts it out of step with the others.
int32_t math_Random() { return static_cast<int32_t>(random_Step(&math_RandomState)); }
int32_t math_Random2() { return static_cast<int32_t>(random_Step(&g_random2)); }
int32_t math_Random3() { return static_cast<int32_t>(random_Step(&g_random3)); }
void math_SeedRandom2(uint32_t state) { g_random2 = state; }
void math_SeedRandom3(uint32_t state) { g_random3 = state; }
