/*
 * Converts between the game's fixed-point matrices and vectors and the float ones of Direct3D, and
 * supplies float matrix, quaternion and Euler helpers. Game x, y, z become Direct3D Z, -X, Y, and
 * matrices are transposed because Direct3D multiplies row vectors from the left. Placement
 * matrices are built by chaining math_MatrixMultiplyF calls. Functions that return a matrix
 * pointer hand out one of four shared buffers, so a result must be copied before the next call
 * that writes the same buffer.
 */
#include "foundation/math/fmath.h"

#include "foundation/math/fixmath.h"

#include <cmath>

namespace {

// 2^-22 and 2^-16, the value of the lowest bit in Fixed22 and Fixed16.
constexpr float K22 = 2.3841858e-7f;
constexpr float K16 = 1.5258789e-5f;

// One result buffer per operation. The multiply buffer is also written by the three placement
// functions, so calling one of them invalidates an earlier product.
D3DMATRIX g_multiply, g_inverse, g_reflect, g_direction;

// Flat row-major index: 14 is row 3, column 2, the Z translation.
inline float& E(D3DMATRIX* m, int i) { return m->m[i >> 2][i & 3]; }
inline float E(const D3DMATRIX* m, int i) { return m->m[i >> 2][i & 3]; }

// Widens before negating, because the most negative 32-bit value cannot be negated in 32 bits.
inline float negF(int32_t v) { return static_cast<float>(-static_cast<int64_t>(v)); }

void identity(D3DMATRIX* m)
{
    *m = D3DMATRIX{};
    m->m[0][0] = m->m[1][1] = m->m[2][2] = m->m[3][3] = 1.0f;
}

const D3DMATRIX* placement_Build(D3DMATRIX* out, const Placement* p, D3DMATRIX t)
{
    static const int axisOf[3] = {2, 1, 0}; // angle0 about game z, angle1 about y, angle2 about x
    // With row vectors the leftmost factor acts first, so t comes first, then the turns about game
    // x, y and z, and the position last. Zero angles are skipped.
    for (int step = 2; step >= 0; --step) {
        if (p->ang[step] == 0)
            continue;
        Fixed22 s, c;
        math_SinCos(p->ang[step], &s, &c);
        D3DMATRIX r;
        // The axis mapping mirrors the space, which reverses the sense of rotation, hence -s. With
        // it the result agrees, apart from rounding, with math_AnglesToMatrix followed by
        // math_GameToD3DMatrix.
        math_MatrixAxisRotationF(&r, axisOf[step], c, -s);
        t = *math_MatrixMultiplyF(&t, &r);
    }
    D3DMATRIX tr;
    math_MatrixTranslationF(&tr, negF(p->pos.y) * K16, static_cast<float>(p->pos.z) * K16,
                            static_cast<float>(p->pos.x) * K16);
    *out = *math_MatrixMultiplyF(&t, &tr);
    // The last product is still in g_multiply, so the returned pointer and *out hold the same
    // matrix until the next multiplication.
    return &g_multiply;
}

void normalize3(float v[3])
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of turning into NaN.
    if (len == 0.0f) {
        v[0] = v[1] = v[2] = 0.0f;
        return;
    }
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

} // namespace

void math_GameToD3DMatrix(D3DMATRIX* out, const GameMatrix* g)
{
    const auto& m = g->m;
    D3DMATRIX d{};
    // Direct3D rows 0, 1, 2 stand for game axes 1, 2, 0, and row and column trade places. A term
    // is negated when exactly one of its two axes is X, the mirrored one; for element 0 both are,
    // so the signs cancel.
    E(&d, 0) = static_cast<float>(m[1][1]) * K22;
    E(&d, 1) = negF(m[2][1]) * K22;
    E(&d, 2) = negF(m[0][1]) * K22;
    E(&d, 4) = negF(m[1][2]) * K22;
    E(&d, 5) = static_cast<float>(m[2][2]) * K22;
    E(&d, 6) = static_cast<float>(m[0][2]) * K22;
    E(&d, 8) = negF(m[1][0]) * K22;
    E(&d, 9) = static_cast<float>(m[2][0]) * K22;
    E(&d, 10) = static_cast<float>(m[0][0]) * K22;
    E(&d, 12) = negF(m[1][3]) * K16;
    E(&d, 13) = static_cast<float>(m[2][3]) * K16;
    E(&d, 14) = static_cast<float>(m[0][3]) * K16;
    E(&d, 15) = 1.0f;
    *out = d;
}

void math_D3DToGameMatrix(GameMatrix* out, const D3DMATRIX* d)
{
    GameMatrix g{};
    // The same index and sign pattern run backwards. A float holds 24 significant bits, so fixed
    // values beyond 2^24 may not survive a round trip exactly. Row 3 of the game matrix comes out
    // as zeros.
    g.m[0][0] = math_TruncToInt32(E(d, 10) * 4194304.0f);
    g.m[0][1] = math_TruncToInt32(E(d, 2) * -4194304.0f);
    g.m[0][2] = math_TruncToInt32(E(d, 6) * 4194304.0f);
    g.m[0][3] = math_TruncToInt32(E(d, 14) * 65536.0f);
    g.m[1][0] = math_TruncToInt32(E(d, 8) * -4194304.0f);
    g.m[1][1] = math_TruncToInt32(E(d, 0) * 4194304.0f);
    g.m[1][2] = math_TruncToInt32(E(d, 4) * -4194304.0f);
    g.m[1][3] = math_TruncToInt32(E(d, 12) * -65536.0f);
    g.m[2][0] = math_TruncToInt32(E(d, 9) * 4194304.0f);
    g.m[2][1] = math_TruncToInt32(E(d, 1) * -4194304.0f);
    g.m[2][2] = math_TruncToInt32(E(d, 5) * 4194304.0f);
    g.m[2][3] = math_TruncToInt32(E(d, 13) * 65536.0f);
    *out = g;
}

void math_GameToD3DVector(float out[3], const GameVector* v)
{
    // For example, game (1.0, 2.0, 3.0) becomes (-2, 3, 1), and math_D3DToGameVector turns that
    // back.
    const GameVector in = *v;
    out[0] = negF(in.y) / 65536.0f;
    out[1] = static_cast<float>(in.z) / 65536.0f;
    out[2] = static_cast<float>(in.x) / 65536.0f;
}

void math_D3DToGameVector(GameVector* out, const float in[3])
{
    const float X = in[0], Y = in[1], Z = in[2];
    out->x = math_TruncToInt32(Z * 65536.0f);
    out->y = math_TruncToInt32(X * -65536.0f);
    out->z = math_TruncToInt32(Y * 65536.0f);
}

void math_MatrixIdentityF(D3DMATRIX* out) { identity(out); }

void math_MatrixTranslationF(D3DMATRIX* out, float x, float y, float z)
{
    identity(out);
    E(out, 12) = x;
    E(out, 13) = y;
    E(out, 14) = z;
}

void math_MatrixRotationXF(D3DMATRIX* out, float radians)
{
    identity(out);
    // Row i is the image of axis i. At 90 degrees row 1 is (0, 0, 1), so a positive angle turns Y
    // toward Z; the next two functions turn Z toward X and X toward Y.
    float c = std::cos(radians), s = std::sin(radians);
    E(out, 5) = c;
    E(out, 6) = s;
    E(out, 9) = -s;
    E(out, 10) = c;
}

void math_MatrixRotationYF(D3DMATRIX* out, float radians)
{
    identity(out);
    float c = std::cos(radians), s = std::sin(radians);
    E(out, 0) = c;
    E(out, 2) = -s;
    E(out, 8) = s;
    E(out, 10) = c;
}

void math_MatrixRotationZF(D3DMATRIX* out, float radians)
{
    identity(out);
    float c = std::cos(radians), s = std::sin(radians);
    E(out, 0) = c;
    E(out, 1) = s;
    E(out, 4) = -s;
    E(out, 5) = c;
}

const D3DMATRIX* math_MatrixMultiplyF(const D3DMATRIX* a, const D3DMATRIX* b)
{
    // Applies a first, then b. Column 3 of the inputs is ignored and taken as 0 0 0 1, so a
    // projection matrix cannot go through here. The local r lets either input be the shared buffer
    // itself, which chained products rely on.
    D3DMATRIX r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j];
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = a->m[3][0] * b->m[0][j] + a->m[3][1] * b->m[1][j] + a->m[3][2] * b->m[2][j] + b->m[3][j];
    r.m[3][3] = 1.0f;
    g_multiply = r;
    return &g_multiply;
}

const D3DMATRIX* math_MatrixInverseF(const D3DMATRIX* m)
{
    float a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = E(m, i);
    // Divides the cofactors of the 3x3 part by its determinant. There is no test for zero, so the
    // caller must pass a matrix that can be inverted; a zero scale gives infinities or NaN.
    float det =
        (a[5] * a[10] - a[9] * a[6]) * a[0] - (a[4] * a[10] - a[8] * a[6]) * a[1] + (a[9] * a[4] - a[8] * a[5]) * a[2];
    float r = static_cast<float>(1.0 / det);
    D3DMATRIX o{};
    E(&o, 0) = (a[5] * a[10] - a[9] * a[6]) * r;
    E(&o, 1) = -(a[1] * a[10] - a[9] * a[2]) * r;
    E(&o, 2) = (a[1] * a[6] - a[2] * a[5]) * r;
    E(&o, 4) = -(a[4] * a[10] - a[8] * a[6]) * r;
    E(&o, 5) = (a[0] * a[10] - a[8] * a[2]) * r;
    E(&o, 6) = -(a[0] * a[6] - a[4] * a[2]) * r;
    E(&o, 8) = (a[9] * a[4] - a[8] * a[5]) * r;
    E(&o, 9) = -(a[9] * a[0] - a[8] * a[1]) * r;
    E(&o, 10) = (a[5] * a[0] - a[4] * a[1]) * r;
    // The translation is the old one negated and run through the inverse just computed. With a
    // scale of 2 and an x offset of 6, the diagonal becomes 0.5 and the offset -(6 * 0.5) = -3.
    for (int j = 0; j < 3; ++j)
        E(&o, 12 + j) = -(a[12] * E(&o, j) + a[13] * E(&o, 4 + j) + a[14] * E(&o, 8 + j));
    E(&o, 15) = 1.0f;
    g_inverse = o;
    return &g_inverse;
}

const D3DMATRIX* math_MatrixReflectF(const float p[3], const float n[3])
{
    // Mirrors points in the plane through p with normal n, which must have unit length. For p =
    // (0, 5, 0) and n = (0, 1, 0), d is -5, element 5 is -1 and element 13 is 10, so a point at
    // height 7 lands at -7 + 10 = 3.
    float d = -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]);
    D3DMATRIX o{};
    E(&o, 0) = 1.0f - 2.0f * n[0] * n[0];
    E(&o, 1) = E(&o, 4) = -2.0f * n[0] * n[1];
    E(&o, 2) = E(&o, 8) = -2.0f * n[0] * n[2];
    E(&o, 5) = 1.0f - 2.0f * n[1] * n[1];
    E(&o, 6) = E(&o, 9) = -2.0f * n[1] * n[2];
    E(&o, 10) = 1.0f - 2.0f * n[2] * n[2];
    E(&o, 12) = -2.0f * d * n[0];
    E(&o, 13) = -2.0f * d * n[1];
    E(&o, 14) = -2.0f * d * n[2];
    E(&o, 15) = 1.0f;
    g_reflect = o;
    return &g_reflect;
}

void math_MatrixAxisRotationF(D3DMATRIX* out, int32_t axis, Fixed22 c, Fixed22 s)
{
    identity(out);
    float cf = static_cast<float>(c) * K22, sf = static_cast<float>(s) * K22;
    // The axis number is the game's: 0 turns about Direct3D Z, 1 about X and 2 about Y. Other
    // values leave the identity, whereas math_MatrixAxisRotation treats them as z.
    if (axis == 0) {
        E(out, 0) = cf;
        E(out, 1) = sf;
        E(out, 4) = -sf;
        E(out, 5) = cf;
    } else if (axis == 1) {
        E(out, 5) = cf;
        E(out, 6) = sf;
        E(out, 9) = -sf;
        E(out, 10) = cf;
    } else if (axis == 2) {
        E(out, 0) = cf;
        E(out, 2) = -sf;
        E(out, 8) = sf;
        E(out, 10) = cf;
    }
}

const D3DMATRIX* math_PlacementToD3DMatrix(D3DMATRIX* out, const Placement* p)
{
    D3DMATRIX t;
    identity(&t);
    return placement_Build(out, p, t);
}

const D3DMATRIX* math_PlacementToD3DMatrixScaled(D3DMATRIX* out, const Placement* p, uint32_t scale)
{
    D3DMATRIX t;
    identity(&t);
    // The scale is Fixed16, so 65536 means 1. It goes in ahead of the rotations and the
    // translation, so the position is not scaled.
    float k = static_cast<float>(scale) * K16;
    t.m[0][0] = t.m[1][1] = t.m[2][2] = k;
    return placement_Build(out, p, t);
}

const D3DMATRIX* math_PlacementToD3DPivotMatrix(D3DMATRIX* out, const Placement* p)
{
    D3DMATRIX t;
    // Starts with the negated position, so points are moved to the origin, turned, and moved back
    // by placement_Build. The placement's own position therefore stays where it is.
    math_MatrixTranslationF(&t, static_cast<float>(p->pos.y) * K16, negF(p->pos.z) * K16, negF(p->pos.x) * K16);
    return placement_Build(out, p, t);
}

const D3DMATRIX* math_DirectionToMatrixF(const float dir[3])
{
    float f[3] = {dir[0], dir[1], dir[2]};
    normalize3(f);
    // This is the cross product of the up axis (0, 1, 0) with f. The direction needs a horizontal
    // part, because for a vertical one r is zero, and u with it.
    float r[3] = {f[2], 0.0f, -f[0]};
    normalize3(r);
    float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    normalize3(u);
    D3DMATRIX o{};
    // The axes go into columns, so multiplying a row vector takes its dot product with r, u and f:
    // the direction itself maps to (0, 0, 1).
    for (int i = 0; i < 3; ++i) {
        o.m[i][0] = r[i];
        o.m[i][1] = u[i];
        o.m[i][2] = f[i];
    }
    o.m[3][3] = 1.0f;
    g_direction = o;
    return &g_direction;
}

void math_TransformGameVectorF(const D3DMATRIX* m, const GameVector* in, GameVector* out)
{
    const float v[3] = {static_cast<float>(in->x), static_cast<float>(in->y), static_cast<float>(in->z)};
    int32_t r[3];
    // Works directly on raw Fixed16 numbers without remapping axes, so only the translation, which
    // is in whole units, needs the factor 65536. Coordinates beyond 256 units exceed the 24 bits
    // of a float and lose low bits.
    for (int j = 0; j < 3; ++j)
        r[j] = math_TruncToInt32(v[0] * m->m[0][j] + v[1] * m->m[1][j] + v[2] * m->m[2][j] + 65536.0f * m->m[3][j]);
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}

void math_TransformPointF(const D3DMATRIX* m, const float in[3], float out[3])
{
    const float v[3] = {in[0], in[1], in[2]};
    for (int j = 0; j < 3; ++j)
        out[j] = v[0] * m->m[0][j] + v[1] * m->m[1][j] + v[2] * m->m[2][j] + m->m[3][j];
}

void math_RotateVectorF(const D3DMATRIX* m, const float in[3], float out[3])
{
    const float v[3] = {in[0], in[1], in[2]};
    for (int j = 0; j < 3; ++j)
        out[j] = v[0] * m->m[0][j] + v[1] * m->m[1][j] + v[2] * m->m[2][j];
}

void math_TransformPoint4F(const D3DMATRIX* m, const float in[3], float out[4])
{
    const float v[3] = {in[0], in[1], in[2]};
    // Uses column 3 as well, so projection matrices work here. out[3] is the w component, and the
    // division by it is left to the caller.
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * m->m[0][j] + v[1] * m->m[1][j] + v[2] * m->m[2][j] + m->m[3][j];
}

void math_MatrixGetRow0(const D3DMATRIX* m, float out[3])
{
    for (int j = 0; j < 3; ++j)
        out[j] = m->m[0][j];
}

void math_MatrixGetRow1(const D3DMATRIX* m, float out[3])
{
    for (int j = 0; j < 3; ++j)
        out[j] = m->m[1][j];
}

void math_MatrixGetRow2(const D3DMATRIX* m, float out[3])
{
    for (int j = 0; j < 3; ++j)
        out[j] = m->m[2][j];
}

void math_MatrixGetTranslationF(D3DMATRIX* m, float v[3])
{
    for (int j = 0; j < 3; ++j)
        v[j] = m->m[3][j];
}

void math_MatrixSetTranslationF(D3DMATRIX* m, float v[3])
{
    for (int j = 0; j < 3; ++j)
        m->m[3][j] = v[j];
}

Quaternion* math_QuatClear(Quaternion* q)
{
    *q = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
    return q;
}

void math_QuatToMatrix3F(const Quaternion* q, float m[9])
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    // Expects a unit quaternion, as nothing is normalised here. The layout is for row vectors:
    // with z = w = 0.7071, row 0 becomes (0, 1, 0), a quarter turn from X to Y.
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + w * z);
    m[2] = 2.0f * (x * z - w * y);
    m[3] = 2.0f * (x * y - w * z);
    m[4] = 1.0f - 2.0f * (x * x + z * z);
    m[5] = 2.0f * (y * z + w * x);
    m[6] = 2.0f * (x * z + w * y);
    m[7] = 2.0f * (y * z - w * x);
    m[8] = 1.0f - 2.0f * (x * x + y * y);
}

Quaternion* math_Matrix3ToQuatF(const float m[9], Quaternion* q)
{
    // For a rotation the trace is 4 * w * w - 1, so s is 2 * w and k is 1 / (4 * w). The
    // differences of opposite elements are 4 * w times x, y and z, which k reduces to the
    // components.
    float tr = m[4] + m[0] + m[8];
    if (tr > 0.0f) {
        float s = std::sqrt(tr + 1.0f);
        float k = 0.5f / s;
        q->w = s / 2.0f;
        q->x = (m[5] - m[7]) * k;
        q->y = (m[6] - m[2]) * k;
        q->z = (m[1] - m[3]) * k;
        return q;
    }
    int i;
    // With w near zero, dividing by it would be inexact or impossible, so the largest diagonal
    // element picks the component to divide by. For a half turn about X the diagonal is 1, -1, -1
    // and the trace -1; branch 0 then has s = 2 and x = 1.
    if (m[0] > m[4])
        i = m[8] > m[0] ? 2 : 0;
    else
        i = m[8] > m[4] ? 2 : 1;
    if (i == 0) {
        float s = std::sqrt(m[0] - m[4] - m[8] + 1.0f);
        float k = 0.5f / s;
        q->x = s / 2.0f;
        q->y = (m[3] + m[1]) * k;
        q->z = (m[6] + m[2]) * k;
        q->w = (m[5] - m[7]) * k;
    } else if (i == 1) {
        float s = std::sqrt(m[4] - m[8] - m[0] + 1.0f);
        float k = 0.5f / s;
        q->y = s / 2.0f;
        q->z = (m[7] + m[5]) * k;
        q->x = (m[3] + m[1]) * k;
        q->w = (m[6] - m[2]) * k;
    } else {
        float s = std::sqrt(m[8] - m[0] - m[4] + 1.0f);
        float k = 0.5f / s;
        q->z = s / 2.0f;
        q->x = (m[6] + m[2]) * k;
        q->y = (m[7] + m[5]) * k;
        q->w = (m[1] - m[3]) * k;
    }
    return q;
}

void math_QuatSlerpF(const Quaternion* a, const Quaternion* b, float t, Quaternion* out)
{
    Quaternion bb = *b;
    float cosT = a->x * bb.x + a->y * bb.y + a->z * bb.z + a->w * bb.w;
    // A quaternion and its negative are the same rotation, so flipping b makes the blend take the
    // shorter way round.
    if (cosT < 0.0f) {
        cosT = -cosT;
        bb = Quaternion{-bb.x, -bb.y, -bb.z, -bb.w};
    }
    float k0, k1;
    // Within about 8 degrees sin(theta) is too small to divide by with confidence, so the weights
    // become linear. The result is not renormalised: halfway at a cosine of 0.99 its length is
    // about 0.9975.
    if (1.0f - cosT <= 0.01f) {
        k0 = 1.0f - t;
        k1 = t;
    } else {
        float theta = std::acos(cosT);
        float st = std::sin(theta);
        k0 = std::sin((1.0f - t) * theta) / st;
        k1 = std::sin(t * theta) / st;
    }
    const Quaternion aa = *a;
    out->x = k0 * aa.x + k1 * bb.x;
    out->y = k0 * aa.y + k1 * bb.y;
    out->z = k0 * aa.z + k1 * bb.z;
    out->w = k0 * aa.w + k1 * bb.w;
}

void math_Matrix3MultiplyF(const float a[9], const float b[9], float out[9])
{
    // A local result lets out be a or b.
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    for (int i = 0; i < 9; ++i)
        out[i] = r[i];
}

void math_EulerDegToMatrix3F(float m[9], float first, float second, float third)
{
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    auto turn = [m](float angle, int ca, int cb) {
        // Each turn multiplies m from the right by mixing two of its columns. The angle is
        // negated, which puts the positive sine below the diagonal, where math_Matrix3ToEulerDegF
        // looks for it.
        double theta = -static_cast<double>(angle) * 0.017453292519943295;
        float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
        for (int r = 0; r < 3; ++r) {
            float u = m[r * 3 + ca], v = m[r * 3 + cb];
            m[r * 3 + ca] = u * c - v * s;
            m[r * 3 + cb] = u * s + v * c;
        }
    };
    // The order third, second, first is what the inverse function undoes; changing it here means
    // changing it there.
    turn(third, 0, 1);
    turn(second, 1, 2);
    turn(first, 0, 2);
}

void math_Matrix3ToEulerDegF(const float m[9], float* first, float* second, float* third)
{
    constexpr double DEG = 57.29577951308232;
    // Row 2 is (sin first * cos second, sin second, cos first * cos second), so its outer elements
    // give the first angle as long as the second lies within 90 degrees of zero.
    float a = std::atan2(m[6], m[8]);
    if (first)
        *first = static_cast<float>(a * DEG);
    if (!second && !third)
        return;
    float s = std::sin(a), c = std::cos(a);
    // Turning row 2 back by the first angle leaves cos second as the other argument. The angle is
    // computed even when second is null, because third depends on it.
    float b = std::atan2(m[7], m[6] * s + m[8] * c);
    if (second)
        *second = static_cast<float>(b * DEG);
    if (third) {
        float g = std::atan2(m[3] * c - m[5] * s, m[4] * std::cos(b) - (m[5] * c + m[3] * s) * std::sin(b));
        *third = static_cast<float>(g * DEG);
    }
}

void math_Matrix3TransposeF(const float a[9], float out[9])
{
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[j * 3 + i] = a[i * 3 + j];
    for (int i = 0; i < 9; ++i)
        out[i] = r[i];
}

void math_Matrix3ToMatrix4F(const float a[9], D3DMATRIX* out)
{
    // The loop below stores a transposed: a[1] lands in row 1, column 0. For a pure rotation that
    // is the opposite turn, so a caller who wants the elements kept in place has to transpose a
    // first.
    identity(out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->m[j][i] = a[i * 3 + j];
}

int32_t math_TruncToInt32(double v)
{
    // NaN is the only value that differs from itself. It gives 0 and values out of range are
    // clamped, because casting either one directly is undefined.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}
