// Line tests of target acquisition: what blocks a line of sight or fire, and
// what a segment or an aim hits first.
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "render/models/model.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/ray.h"
#include "world/rounds/roundray.h"
#include "world/view/target.h"

#include <cmath>
#include <cstdlib>

namespace {

int32_t mul16(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }

// The three products are summed at full width and shifted once, so the result is rounded once and
// not per axis. It stays 64-bit; callers narrow it themselves.
int64_t dot16(const GameVector& a, const GameVector& b)
{
    return (int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z) >> 16;
}

// The clip loop passes addresses of records, so an empty (null) slot matches nothing.
bool skipped(const RaySegment* s, const dcb* o)
{
    return o == s->skip[0] || o == s->skip[1] || o == s->skip[2] || o == s->skip[3];
}

bool polygonTest() { return (game_StartSettings.debugOptions & 0x8000) != 0; }

// The cut segment's box and a coarse length (squares >> 22, root, << 11).
void recompute(RaySegment* s)
{
    // For 10 units along one axis, 655360 squared and shifted by 22 is 102400; its root is 320,
    // and 320 << 11 is 655360 again. Dropping the root's fraction makes the length a multiple of
    // 2048, or 1/32 unit, rounded down. The direction is left as it was.
    const int64_t dx = int64_t(s->end.x) - s->start.x, dy = int64_t(s->end.y) - s->start.y,
                  dz = int64_t(s->end.z) - s->start.z;
    const double sq = double((dx * dx) >> 22) + double((dy * dy) >> 22) + double((dz * dz) >> 22);
    s->length = static_cast<Fixed16>(int64_t(std::sqrt(sq)) << 11);
    s->boxMin = {std::min(s->start.x, s->end.x), std::min(s->start.y, s->end.y), std::min(s->start.z, s->end.z)};
    s->boxMax = {std::max(s->start.x, s->end.x), std::max(s->start.y, s->end.y), std::max(s->start.z, s->end.z)};
}

// Clips a model-space segment by a convex hull; true when a piece stays inside
// (a and b become that piece).
bool clipHull(const CollisionPart* c, const CollisionVolume& v, GameVector* a, GameVector* b)
{
    // A point is outside a plane when its signed distance is positive; zero counts as inside. Each
    // plane trims the piece left by the planes before it, so the order of planes does not matter
    // to whether a piece remains, apart from rounding.
    for (int32_t k = 0; k < v.planes.count; ++k) {
        const int32_t pi = v.planes.first + k;
        if (pi < 0 || pi >= c->planeCount)
            return false;
        const CollisionPlane& pl = c->planes[pi];
        const GameVector n{pl.n[0], pl.n[1], pl.n[2]};
        const int64_t d0 = dot16(n, *a) + pl.d, d1 = dot16(n, *b) + pl.d;
        if (d0 > 0 && d1 > 0)
            return false;
        if (d0 <= 0 && d1 <= 0)
            continue;
        // The crossing point is weighted by the two distances: with d0 = 2 and d1 = -6 units, q0 /
        // sum is 2/8, so x lies a quarter of the way from a to b. The end that was outside is
        // moved there.
        const int64_t q0 = std::llabs(d0), sum = std::max<int64_t>(1, q0 + std::llabs(d1));
        const GameVector x{static_cast<int32_t>(a->x + (int64_t(b->x) - a->x) * q0 / sum),
                           static_cast<int32_t>(a->y + (int64_t(b->y) - a->y) * q0 / sum),
                           static_cast<int32_t>(a->z + (int64_t(b->z) - a->z) * q0 / sum)};
        if (d0 > 0)
            *a = x;
        else
            *b = x;
    }
    return true;
}

// The object's hulls in its shown, visible nodes cut the segment: true when one
// is entered, the segment's end moved to where it enters.
bool clipToHulls(dcb* o, RaySegment* s)
{
    const ModelRecord* m = ray_ShownModel(o);
    const CollisionPart* c = m ? m->header.collision : nullptr;
    // An object with no shown model, or whose model lacks one of the collision tables, cuts
    // nothing.
    if (!c || !c->nodes || !c->planes || !c->volumes)
        return false;
    RayFrames frames;
    ray_GetFrames(o, m, &frames);
    bool entered = false;
    // Each node clips in its own space; the cut end is carried in world space.
    for (int32_t n = 0; n < c->nodeCount; ++n) {
        if (frames.hidden(o, n))
            continue;
        GameMatrix inv;
        const GameMatrix* world = &frames.matrix(n);
        math_MatrixInvertRigid(world, &inv);
        GameVector ls, le;
        math_TranslateThenRotate(&inv, &s->start, &ls);
        math_TranslateThenRotate(&inv, &s->end, &le);
        bool cut = false;
        const CollisionRun& run = c->nodes[n].volumes;
        for (int32_t k = 0; k < run.count; ++k) {
            const int32_t vi = run.first + k;
            if (vi < 0 || vi >= c->volumeCount || c->volumes[vi].kind != 1)
                continue;
            // Each hull gets fresh copies, because clipHull trims its arguments even when a later
            // plane makes it return false.
            GameVector a = ls, b = le;
            if (clipHull(c, c->volumes[vi], &a, &b)) {
                le = a; // later hulls test only the part before this one
                cut = true;
            }
        }
        if (cut) {
            math_TransformVector(world, &le, &s->end);
            entered = true;
        }
    }
    return entered;
}

dcb* records(int32_t pool) { return dcb_Pools.pool[pool]; }

// Where the segment met the object: a person's foot on the line, else the cut end.
GameVector hitPoint(const RaySegment* s, const dcb* o)
{
    // Clipping at a person moves the end to the person's centre, which may lie off the line. Start
    // plus direction times hitDistance gives the point on the line beside that centre.
    if (!o->itemDef || o->itemDef->type != ITEM_PERSON)
        return s->end;
    return {s->start.x + mul16(s->direction.x, s->hitDistance), s->start.y + mul16(s->direction.y, s->hitDistance),
            s->start.z + mul16(s->direction.z, s->hitDistance)};
}
int32_t used(int32_t pool) { return records(pool) ? dcb_Pools.count[pool] : 0; }

// Persons come last because hitPoint reads hitDistance for them, and each ray_ClipToSolids call
// resets that field. For the other pools the hit point is the cut end, which is carried in the
// segment.
constexpr int32_t kHitOrder[3] = {2, 1, 0}; // buildings, items and vehicles, persons

// The nearest object of the three pools whose mesh polygons the segment crosses.
dcb* nearestPolygonHit(RaySegment* s)
{
    dcb* best = nullptr;
    Fixed16 nearest = s->length;
    for (int32_t p : kHitOrder) {
        // A return of 0 means a hit. hitIndex counts within its own pool, so it is turned into a
        // pointer before the next pool is tested. On equal distances the later pool wins.
        if (!ray_HitModelPolygons(records(p), used(p), s) && s->hitDistance <= nearest) {
            nearest = s->hitDistance;
            best = records(p) + s->hitIndex;
        }
    }
    return best;
}

} // namespace

int32_t ray_ClipToSolids(dcb* objects, int32_t count, RaySegment* s)
{
    s->hit = 0;
    s->hitDistance = s->length;
    int32_t result = 1;
    for (int32_t i = 0; objects && i < count; ++i) {
        dcb* o = objects + i;
        if (!o->item || !o->itemDef || (o->flags & DCB_INACTIVE) || !o->radius || skipped(s, o))
            continue;
        const GameVector& p = o->pos.pos;
        const int32_t r = o->radius;
        // This compares against the box of what is left of the segment. The box shrinks after a
        // cut, so an object wholly outside the remaining part drops out here.
        if (s->boxMax.x < p.x - r || s->boxMin.x > p.x + r || s->boxMax.y < p.y - r || s->boxMin.y > p.y + r ||
            s->boxMax.z < p.z - r || s->boxMin.z > p.z + r)
            continue;
        const GameVector rel{p.x - s->start.x, p.y - s->start.y, p.z - s->start.z};
        // d is the distance along the direction to the point nearest the object's centre, and foot
        // is that point. With the start at the origin, the direction +x and a centre at (20, 1,
        // 0), d is 20 units and foot is (20, 0, 0).
        const int32_t d = static_cast<int32_t>(dot16(rel, s->direction));
        const GameVector foot{s->start.x + mul16(s->direction.x, d), s->start.y + mul16(s->direction.y, d),
                              s->start.z + mul16(s->direction.z, d)};
        // The line must pass through a cube of half-side r around the centre, not a sphere.
        if (std::abs(int64_t(foot.x) - p.x) > r || std::abs(int64_t(foot.y) - p.y) > r ||
            std::abs(int64_t(foot.z) - p.z) > r)
            continue;
        if (o->itemDef->type == ITEM_PERSON) {
            // A team mate of the first skipped object does not block when its centre is under 3
            // units from the start: at 2 units it is passed over, at 10 it cuts the segment.
            // Without skip[0] there is no team to compare, and a person who gets this far blocks.
            if (s->skip[0] && o->team == s->skip[0]->team) {
                const double dx = double(p.x) - s->start.x, dy = double(p.y) - s->start.y,
                             dz = double(p.z) - s->start.z;
                if (std::sqrt(dx * dx + dy * dy + dz * dz) < 3.0 * 65536)
                    continue;
                s->end = p;
            }
        } else if (!clipToHulls(o, s)) {
            continue;
        }
        // Husks and DCB_NOTARGET objects still cut the segment and make the result 0, but they do
        // not set hit. hitDistance runs to the foot beside the centre, not to the hull's surface:
        // a box 4 units wide centred at 20 moves the end to 18 but records 20.
        if (!(o->flags & (DCB_NOTARGET | DCB_HUSK))) {
            s->hit = 1;
            s->hitDistance = d;
            s->hitIndex = i;
        }
        result = 0;
        recompute(s);
    }
    return result;
}

int32_t target_ClearLine(dcb* a, dcb* b, const GameVector* from, const GameVector* to)
{
    bool terrain;
    // Two objects that are both on a building skip the ground test. When either object is missing
    // the points decide: if one of them lies below the ground height, the ground is not tested.
    if (a && b)
        terrain = !((a->flags & DCB_ONBUILDING) && (b->flags & DCB_ONBUILDING));
    else
        terrain = from->z >= polytrn_GetHeightPoint(from) && to->z >= polytrn_GetHeightPoint(to);
    // Without a loaded map there is no ground to stand in the way (the coarse test
    // would call every line blocked).
    if (terrain && polytrn_data.mips && polytrn_Intersect(from, to, nullptr) != 1)
        return 0;
    RaySegment s;
    // The ground has been dealt with by now, so a segment that ray_Init turns down counts as
    // clear.
    if (ray_Init(&s, from, to) != 0)
        return 1;
    // Without these two entries the hulls of the end objects themselves could block the line
    // between them.
    s.skip[0] = a;
    s.skip[1] = b;
    if (!ray_ClipToSolids(records(2), used(2), &s))
        return 0;
    // The persons' pool is not tested, so a person standing in between leaves the line clear.
    return ray_ClipToSolids(records(1), used(1), &s) ? 1 : 0;
}

int32_t target_ClearLineNear(dcb* object, dcb* other, const GameVector* from, const GameVector* to)
{
    if (!object)
        return 1;
    RaySegment s;
    if (ray_Init(&s, from, to) != 0)
        return 1;
    s.skip[0] = object;
    s.skip[1] = other;
    for (int32_t i = 0; object->nearList && i < object->nearCount; ++i) {
        dcb* near = object->nearList[i];
        // Each near object is passed as an array of one record, so the radius test, the flag
        // filters and the team-mate rule of ray_ClipToSolids apply here too.
        if (near && near->item && !ray_ClipToSolids(near, 1, &s))
            return 0;
    }
    return 1;
}

int32_t ray_CheckLineOfFire(dcb* a, dcb* b)
{
    GameVector pa, pb;
    dcb_GetTargetPoint(&pa, a);
    dcb_GetTargetPoint(&pb, b);
    return target_ClearLine(a, b, &pa, &pb);
}

dcb* target_SegmentHit(dcb* shooter, const GameVector* from, GameVector* to)
{
    RaySegment s;
    if (ray_Init(&s, from, to) != 0)
        return nullptr;
    s.skip[0] = shooter;
    // This way out leaves "to" as the caller gave it.
    if (polygonTest())
        return nearestPolygonHit(&s);
    dcb* best = nullptr;
    // One segment is carried through the pools: a cut in one pool shortens what the next is tested
    // against, so a later hit replaces the earlier one.
    for (int32_t p : kHitOrder) {
        ray_ClipToSolids(records(p), used(p), &s);
        if (s.hit) {
            best = records(p) + s.hitIndex;
            if (p == 0)
                break;
        }
    }
    if (best)
        *to = hitPoint(&s, best);
    return best;
}

dcb* target_AimedAt(dcb* person, const GameVector* eye, GameVector* aim)
{
    RaySegment s;
    if (ray_Init(&s, eye, aim) != 0)
        return nullptr;
    s.skip[0] = person;
    if (polygonTest())
        return nearestPolygonHit(&s);
    // The full length is kept because a cut rewrites s.length. It is needed to refuse a person who
    // touches the segment's box but whose nearest point on the line is at or past the aim's end.
    const Fixed16 length = s.length;
    ray_ClipToSolids(records(0), used(0), &s);
    if (!s.hit || s.hitDistance >= length)
        return nullptr;
    dcb* hit = records(0) + s.hitIndex;
    *aim = hitPoint(&s, hit);
    return hit;
}
