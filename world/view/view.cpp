/*
 * Builds the volume one picture is culled and projected with, then tests spheres against it.
 * view_Setup gets the projection distance from viewport width and field of view, derives the
 * vertical planes from that distance, and inverts the camera placement into a fixed-point and a
 * float transform. view_CullSphere needs a record filled this way and a centre already in view
 * space. It also leaves its answer in the record.
 */
#include "world/view/view.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "terrain_fx/sky/sky.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kDegToRad16 = 2.663160705566406e-7; // 2 pi / (360 x 65536)

// A Fixed16 times a Fixed22 gives a Fixed16; the product is formed in 64 bits and only its low 32
// bits are kept after the shift.
int32_t p22(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>((a * b) >> 22)); }
int32_t p16(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>((a * b) >> 16)); }

} // namespace

int32_t view_Setup(ViewRecord* out, const CameraDesc* cam)
{
    // A field of view at or past a half turn has no tangent to divide by.
    if (cam->fov <= 0 || cam->fov >= 180 * 65536 || cam->right < cam->left || cam->bottom < cam->top)
        return -1;
    ViewRecord v{};
    v.tag = cam->tag;
    v.pos = cam->pos;
    std::memcpy(v.angle, cam->angle, sizeof v.angle);
    v.target[0] = cam->target[0];
    v.target[1] = cam->target[1];
    v.left = cam->left;
    v.top = cam->top;
    v.right = cam->right;
    v.bottom = cam->bottom;
    v.width = v.right - v.left + 1;
    v.height = v.bottom - v.top + 1;
    v.fov = cam->fov;

    // Half the angle, still in 1/65536 degree: 0x5A0000 gives 45 degrees, so a width of 640 yields
    // d = 320 / 1 = 320.
    const double a = (cam->fov >> 1) * kDegToRad16;
    v.d = static_cast<int32_t>(v.width * 0.5 / std::tan(a) + 0.5);
    // The vertical angle below divides by d, so a very wide angle that rounds to 0 is raised to 1.
    if (v.d < 1)
        v.d = 1;
    const Fixed22 c = static_cast<Fixed22>(std::cos(a) * 4194304.0);
    const Fixed22 s = static_cast<Fixed22>(std::sin(a) * 4194304.0);
    const double b = std::atan(static_cast<double>((v.bottom - v.top + 2) >> 1) / v.d);
    const Fixed22 cb = static_cast<Fixed22>(std::cos(b) * 4194304.0);
    const Fixed22 sb = static_cast<Fixed22>(std::sin(b) * 4194304.0);
    // Normals point inward, in the order near, left, right, top, bottom. The near offset of 2048
    // (1/32 unit) is repeated as a literal in view_CullSphere, so change both together.
    v.planes[0] = {0x400000, 0, 0, 2048};
    v.planes[1] = {s, -c, 0, 0};
    v.planes[2] = {s, c, 0, 0};
    v.planes[3] = {sb, 0, -cb, 0};
    v.planes[4] = {sb, 0, cb, 0};

    v.centreX = (v.width >> 1) + v.left;
    v.centreY = (v.height >> 1) + v.top;
    v.centreX16 = static_cast<Fixed16>(static_cast<uint32_t>(v.centreX) << 16);
    v.centreY16 = static_cast<Fixed16>(static_cast<uint32_t>(v.centreY) << 16);
    for (int i = 0; i < 3; ++i)
        math_SinCos(v.angle[i], &v.cs[2 * i + 1], &v.cs[2 * i]);

    // The inverse of the placement: move the camera to the origin, then undo its turns.
    GameMatrix m, step;
    math_MatrixIdentity(&m);
    math_MatrixTranslation(&step, -v.pos.x, -v.pos.y, -v.pos.z);
    math_MatrixMultiply(&step, &m, &m);
    // angle[0] turns about axis 2 and angle[2] about axis 0; negated sines undo the turns.
    for (int axis = 2; axis >= 0; --axis) {
        const int k = 2 - axis;
        math_MatrixAxisRotation(&step, axis, v.cs[2 * k], -v.cs[2 * k + 1]);
        math_MatrixMultiply(&step, &m, &m);
    }
    v.toView = m;

    D3DMATRIX f, r;
    math_MatrixIdentityF(&f);
    math_MatrixTranslationF(&r, v.pos.y / 65536.0f, -v.pos.z / 65536.0f, -v.pos.x / 65536.0f);
    f = *math_MatrixMultiplyF(&f, &r);
    for (int axis = 2; axis >= 0; --axis) {
        const int k = 2 - axis;
        math_MatrixAxisRotationF(&r, axis, v.cs[2 * k], v.cs[2 * k + 1]);
        f = *math_MatrixMultiplyF(&f, &r);
    }
    v.d3dView = f;

    // Row 3 of the inverse is the camera position. All five world planes pass through it, and here
    // the forward plane comes last, not first as in planes.
    const D3DMATRIX inv = *math_MatrixInverseF(&f);
    const float eye[3] = {inv.m[3][0], inv.m[3][1], inv.m[3][2]};
    constexpr float k22 = 1.0f / 4194304.0f;
    const float normals[5][3] = {
        {c * k22, 0, s * k22}, {-c * k22, 0, s * k22}, {0, -cb * k22, sb * k22}, {0, cb * k22, sb * k22}, {0, 0, 1}};
    for (int i = 0; i < 5; ++i) {
        float n[3];
        math_RotateVectorF(&inv, normals[i], n);
        v.worldPlanes[i][0] = n[0];
        v.worldPlanes[i][1] = n[1];
        v.worldPlanes[i][2] = n[2];
        v.worldPlanes[i][3] = -(n[0] * eye[0] + n[1] * eye[1] + n[2] * eye[2]);
    }
    v.cullResult = 0;
    v.projectedRadius = 0;
    *out = v;
    return 0;
}

// The centre is overwritten only when the sphere is projected; the outside and too-close returns
// leave it in view space.
int32_t view_CullSphere(ViewRecord* view, GameVector* p, Fixed16 r)
{
    view->cullResult = VIEW_OUTSIDE;
    const int32_t x = p22(p->x, 0x400000) - 2048;
    if (x < -r || static_cast<int64_t>(x) - r > sky_FogDistance)
        return VIEW_OUTSIDE;
    // 1.125 times the radius: a sphere just inside a plane is still reported as crossing it.
    const int32_t r2 = static_cast<int32_t>((static_cast<int64_t>(r) * 0x12000) >> 16);
    int32_t flags = x <= r2 ? VIEW_NEAR : 0;
    for (int i = 0; i < 2; ++i) {
        const ViewPlane& n = view->planes[1 + i];
        const int64_t e = static_cast<int64_t>(p22(n.ny, p->y)) + p22(n.nx, p->x);
        if (e < -r)
            return VIEW_OUTSIDE;
        if (e <= r2)
            flags |= VIEW_LEFT << i;
    }
    for (int i = 0; i < 2; ++i) {
        const ViewPlane& n = view->planes[3 + i];
        const int64_t e = static_cast<int64_t>(p22(n.nz, p->z)) + p22(n.nx, p->x);
        if (e < -r)
            return VIEW_OUTSIDE;
        if (e <= r2)
            flags |= VIEW_TOP << i;
    }
    // Catches x = 0 before the division, and x = 1, whose reciprocal of 2^32 would lose all its
    // bits below. 62 is the five plane flags together.
    if (p->x < r || p->x < 2) {
        view->cullResult = VIEW_TOO_CLOSE;
        view->projectedRadius = 0x4000000;
        return VIEW_TOO_CLOSE;
    }
    // The Fixed16 reciprocal of the depth: 10 units gives 6553, and times d = 320 about 32 pixels
    // per unit.
    const int64_t q = (int64_t{1} << 32) / p->x;
    // P16(q, d << 16) is q x d exactly; the low 32 bits are kept.
    const int32_t f = static_cast<int32_t>(static_cast<uint32_t>(q * view->d));
    view->cullResult = flags;
    view->projectedRadius = p16(f, r);
    const int32_t depth = p->x;
    const int32_t sx = view->centreX16 - p16(f, p->y);
    const int32_t sy = view->centreY16 - p16(f, p->z);
    *p = GameVector{sx, sy, depth};
    return flags;
}
