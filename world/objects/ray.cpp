// Segment tests against the hulls and polygons of object models.
#include "world/objects/ray.h"

#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "render/models/model.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/rounds/roundray.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fixed16 product, widened to 64 bits before the shift: 0x18000 (1.5) times 0x20000 (2.0) gives
// 0x30000 (3.0).
int32_t mul16(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }

// The three products are summed before the single shift, so the fractions are cut once and not
// three times.
int32_t dot16(const GameVector& a, const GameVector& b)
{
    return static_cast<int32_t>((int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z) >> 16);
}

// Empty skip entries are null and match no object of a run.
bool isSkipped(const RaySegment* s, const dcb* o)
{
    return o == s->skip[0] || o == s->skip[1] || o == s->skip[2] || o == s->skip[3];
}

// Box of the segment against the cube position +- r, then the distance of the
// centre from the segment's line; d is the centre's distance along it.
bool nearLine(const RaySegment* s, const GameVector& p, int32_t r, int32_t* d)
{
    // The segment's box is compared first because this needs no multiplication. It also bounds the
    // line test below, which by itself would accept objects beyond either end. On this return d is
    // not written.
    if (s->boxMax.x < p.x - r || s->boxMin.x > p.x + r || s->boxMax.y < p.y - r || s->boxMin.y > p.y + r ||
        s->boxMax.z < p.z - r || s->boxMin.z > p.z + r)
        return false;
    GameVector rel{p.x - s->start.x, p.y - s->start.y, p.z - s->start.z};
    *d = dot16(rel, s->direction);
    // The foot of the perpendicular from the centre. The distance d is not clamped, so it can be
    // negative or exceed the segment's length.
    GameVector foot{s->start.x + mul16(s->direction.x, *d), s->start.y + mul16(s->direction.y, *d),
                    s->start.z + mul16(s->direction.z, *d)};
    return math_ApproxLength(std::abs(foot.x - p.x), std::abs(foot.y - p.y), std::abs(foot.z - p.z)) <= r;
}

// Clips the segment (model space) against a convex hull: true when a piece stays inside.
bool clipHull(const CollisionPart* c, const CollisionVolume& v, GameVector s, GameVector e)
{
    // Cuts the segment down plane by plane, each plane judging what the earlier ones left. A
    // positive distance is outside. A volume without planes leaves the segment whole and counts as
    // a hit.
    for (int32_t k = 0; k < v.planes.count; k++) {
        const CollisionPlane& pl = c->planes[v.planes.first + k];
        GameVector n{pl.n[0], pl.n[1], pl.n[2]};
        int64_t ds = int64_t(dot16(n, s)) + pl.d, de = int64_t(dot16(n, e)) + pl.d;
        // The hull is convex, so a segment wholly outside one plane cannot touch it.
        if (ds > 0 && de > 0)
            return false;
        if (ds <= 0 && de <= 0)
            continue;
        // Quartering the distances leaves the 64-bit products below more headroom. With ds = 300
        // and de = -100 the parts are 75 and 25, and the cut lies three quarters of the way from s
        // to e.
        int64_t qs = std::llabs(ds) / 4, qe = std::llabs(de) / 4;
        GameVector x;
        if (qs + qe == 0) {
            // Both ends within a few 1/65536 of the plane: the crossing is the inside end.
            x = ds > 0 ? e : s;
        } else {
            x = {static_cast<int32_t>(s.x + (int64_t(e.x) - s.x) * qs / (qs + qe)),
                 static_cast<int32_t>(s.y + (int64_t(e.y) - s.y) * qs / (qs + qe)),
                 static_cast<int32_t>(s.z + (int64_t(e.z) - s.z) * qs / (qs + qe))};
        }
        // The end that was outside moves to the crossing; the inside end stays.
        if (ds > 0)
            s = x;
        else
            e = x;
    }
    return true;
}

// ray_TestObjectModel reads nodes, volumes and planes without further checks, so a model lacking
// them is passed over here.
bool hasHulls(const ModelRecord* m)
{
    const CollisionPart* c = m ? m->header.collision : nullptr;
    return c && c->volumeCount > 0 && c->planeCount > 0 && c->nodes && c->nodeCount > 0;
}

} // namespace

// Writes into the object's own matrix and returns a pointer to it, so a later call for a moved
// object changes what an earlier pointer shows. For a static object the stored matrix must already
// be right.
const GameMatrix* ray_WorldMatrix(dcb* o)
{
    if (o->flags & DCB_STATIC)
        return &o->matrix;
    // The object's own scale comes before its item's; zero in both means an unscaled matrix.
    Fixed16 s = o->scale ? o->scale : (o->itemDef ? o->itemDef->scale : 0);
    if (s)
        math_AnglesToMatrixEx(&o->matrix, &o->pos, s);
    else
        math_AnglesToMatrix(&o->matrix, &o->pos);
    return &o->matrix;
}

// The mask has 32 bits, so nodes from 32 up count as shown.
int32_t ray_NodeHidden(const dcb* o, int32_t node) { return node < 32 && ((o->words3[0] >> node) & 1) ? 1 : 0; }

int32_t ray_Init(RaySegment* s, const GameVector* start, const GameVector* end)
{
    std::memset(s, 0, sizeof *s);
    // Taken in 64 bits, since two 32-bit coordinates can lie further apart than 32 bits hold. The
    // squares go through double for the same reason.
    int64_t dx = int64_t(end->x) - start->x, dy = int64_t(end->y) - start->y, dz = int64_t(end->z) - start->z;
    double len = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy) + double(dz) * double(dz));
    int64_t length = std::llround(len);
    // Shorter than 1.0 in Fixed16. The record was cleared above and stays zero.
    if (length < 0x10000)
        return 1;
    if (length > INT32_MAX)
        length = INT32_MAX;
    // A reciprocal in place of three divisions, cut downwards. For 10 units along x, length is
    // 655360 and inv 6553, so direction.x becomes 65530, just under 65536.
    int64_t inv = (int64_t(1) << 32) / length;
    s->start = *start;
    s->end = *end;
    s->direction = {static_cast<int32_t>((dx * inv) >> 16), static_cast<int32_t>((dy * inv) >> 16),
                    static_cast<int32_t>((dz * inv) >> 16)};
    s->length = static_cast<int32_t>(length);
    s->boxMin = {std::min(start->x, end->x), std::min(start->y, end->y), std::min(start->z, end->z)};
    s->boxMax = {std::max(start->x, end->x), std::max(start->y, end->y), std::max(start->z, end->z)};
    return 0;
}

int32_t ray_TestObjectModel(dcb* first, int32_t count, RaySegment* s)
{
    // Each test resets the result, so one segment serves many runs. hitIndex is not reset and
    // means something only while hit is 1.
    s->hit = 0;
    s->hitDistance = s->length;
    for (int32_t i = 0; i < count; i++) {
        dcb* o = first + i;
        if (!o->item || (o->flags & DCB_INACTIVE) || isSkipped(s, o))
            continue;
        const ModelRecord* m = dcb_GetModel(o);
        if (!hasHulls(m))
            continue;
        int32_t d;
        if (!nearLine(s, o->pos.pos, m->header.radius, &d))
            continue;
        RayFrames frames;
        ray_GetFrames(o, m, &frames);
        const CollisionPart* c = m->header.collision;
        bool hit = false;
        for (int32_t n = 0; n < c->nodeCount && !hit; n++) {
            if (frames.hidden(o, n))
                continue;
            // The segment is moved into the node's space once, so the hull planes can be used as
            // stored.
            GameMatrix inv;
            math_MatrixInvertRigid(&frames.matrix(n), &inv);
            GameVector ls, le;
            math_TranslateThenRotate(&inv, &s->start, &ls);
            math_TranslateThenRotate(&inv, &s->end, &le);
            const CollisionRun& run = c->nodes[n].volumes;
            for (int32_t k = 0; k < run.count && !hit; k++) {
                const CollisionVolume& v = c->volumes[run.first + k];
                if (v.kind == 1 && clipHull(c, v, ls, le))
                    hit = true;
            }
        }
        if (hit) {
            s->hit = 1;
            // The object's centre projected on the line, not the point where the hull is entered;
            // it is negative when the centre lies behind the start.
            s->hitDistance = d;
            s->hitIndex = i;
            return 0;
        }
    }
    return 1;
}

// Counts the triangle edges crossed by a line running from the point towards larger u. Flags other
// than 1, 2 and 4 give 0.
int32_t tri_PointInside(const GameVector* p, const int16_t index[3], const CollisionVector* vtx, uint32_t flags)
{
    int a, b;
    if (flags == 1)
        a = 0, b = 1;
    else if (flags == 2)
        a = 0, b = 2;
    else if (flags == 4)
        a = 1, b = 2;
    else
        return 0;
    const int32_t pc[3] = {p->x, p->y, p->z};
    int64_t pu = pc[a], pv = pc[b];
    int64_t u[3], v[3];
    for (int k = 0; k < 3; k++) {
        // Brings 1/256 units to Fixed16: a vertex value of 256 becomes 65536, the scale of the
        // point.
        u[k] = int64_t(vtx[index[k]].v[a]) * 256;
        v[k] = int64_t(vtx[index[k]].v[b]) * 256;
    }
    int crossings = 0;
    for (int k = 0; k < 3; k++) {
        int j = (k + 1) % 3;
        // Only edges with ends on different sides of pv go on. A vertex exactly at pv is thus not
        // counted twice, and the division below cannot meet equal v values.
        if ((v[k] >= pv) == (v[j] >= pv))
            continue;
        bool ak = u[k] >= pu, aj = u[j] >= pu;
        if (ak && aj)
            crossings++;
        else if (ak || aj) {
            // For an edge from (0,0) to (4,4) and a point at u 2, v 1, the edge is met at u = 1,
            // left of the point, and is not counted.
            int64_t cu = u[k] + (pv - v[k]) * (u[j] - u[k]) / (v[j] - v[k]);
            if (cu >= pu)
                crossings++;
        }
    }
    // A line from outside crosses no edge or two. A point on the left edge counts two and is
    // outside; on the right edge it counts one and is inside.
    return crossings == 1 ? 1 : 0;
}

int32_t ray_HitModelPolygons(dcb* first, int32_t count, RaySegment* s)
{
    s->hitDistance = s->length;
    s->hit = 0;
    for (int32_t i = 0; i < count; i++) {
        dcb* o = first + i;
        if (!o->item || !o->radius || isSkipped(s, o))
            continue;
        int32_t d;
        if (!nearLine(s, o->pos.pos, o->radius, &d))
            continue;
        const ModelRecord* m = dcb_GetModel(o);
        const CollisionPart* c = m ? m->header.collision : nullptr;
        if (!c || !c->nodes || !c->polygons || !c->vertices || !c->normals)
            continue;
        RayFrames frames;
        ray_GetFrames(o, m, &frames);
        for (int32_t n = 0; n < c->nodeCount; n++) {
            if (frames.hidden(o, n))
                continue;
            GameMatrix inv;
            math_MatrixInvertRigid(&frames.matrix(n), &inv);
            LocalSegment local;
            ray_ToNodeSpace(&inv, s->start, s->end, s->direction, &local);
            const GameVector &ls = local.start, &le = local.end, &ld = local.dir;
            const int32_t *lo = local.lo, *hi = local.hi;
            const CollisionNode& node = c->nodes[n];
            for (int32_t k = 0; k < node.polygons.count; k++) {
                const CollisionPolygon& poly = c->polygons[node.polygons.first + k];
                // The box holds minimum and maximum in turn for x, y and z. This cheap rejection
                // comes before any plane arithmetic.
                if (poly.box[1] < lo[0] || poly.box[0] > hi[0] || poly.box[3] < lo[1] || poly.box[2] > hi[1] ||
                    poly.box[5] < lo[2] || poly.box[4] > hi[2])
                    continue;
                if ((poly.flags & 0x2) || (poly.material == 16 && !s->skip[1]))
                    continue;
                // Polygon indices count from the node's own run. One outside it would read another
                // node's normals, so the polygon is passed over.
                if (poly.normal < 0 || poly.normal >= node.normals.count)
                    continue;
                const CollisionVector& nv = c->normals[node.normals.first + poly.normal];
                auto plane = [&](const GameVector& p) {
                    // Normals carry 14 fraction bits, 16384 being 1.0, so the shift returns the
                    // distance to the scale of the point.
                    return ((int64_t(nv.v[0]) * p.x + int64_t(nv.v[1]) * p.y + int64_t(nv.v[2]) * p.z) >> 14) +
                        poly.planeOffset;
                };
                int64_t d0 = plane(ls), d1 = plane(le);
                // Crossings count in both directions. A segment lying in the plane, with both
                // distances 0, does not count.
                if (!((d0 <= 0 && d1 > 0) || (d0 > 0 && d1 < 1)))
                    continue;
                int64_t a0 = std::llabs(d0), sum = a0 + std::llabs(d1);
                int64_t t;
                if (a0 > sum || sum == 0) {
                    errlog_Printf("Check Divide Error: %i / %i", static_cast<int32_t>(a0), static_cast<int32_t>(sum));
                    t = 0x40000000;
                } else {
                    // Distance in proportion to the plane distances: with d0 at 3 units, d1 at -1
                    // and a length of 8, t is 6 units.
                    t = int64_t(s->length) * a0 / sum;
                }
                GameVector at{ls.x + mul16(ld.x, t), ls.y + mul16(ld.y, t), ls.z + mul16(ld.z, t)};
                bool ok = true;
                // Checked before tri_PointInside, which reads the vertices without a range check.
                // The normal's fourth value tells it which two axes to project on.
                for (int j = 0; j < 3; j++)
                    if (poly.vertex[j] < 0 || poly.vertex[j] >= node.vertices.count)
                        ok = false;
                if (!ok ||
                    !tri_PointInside(&at, poly.vertex, c->vertices + node.vertices.first,
                                     static_cast<uint16_t>(nv.v[3])))
                    continue;
                s->hit = 1;
                // Here the distance is that of the crossing itself, unlike the hull test, which
                // gives the object's centre.
                s->hitDistance = static_cast<int32_t>(t);
                s->hitIndex = i;
                s->hitNode = n;
                s->hitPolyFlags = poly.flags;
                s->hitPolyMaterial = poly.material;
                return 0;
            }
        }
    }
    return 1;
}
