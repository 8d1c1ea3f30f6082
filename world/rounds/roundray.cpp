// Segment tests of rounds against bones, model faces and the water level.
#include "world/rounds/roundray.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/text/errlog.h"
#include "render/models/model.h"
#include "terrain_fx/sky/sky.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/person_pose.h"
#include "world/objects/ray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Margin used by inPreBox on x and y only; in Fixed16 0x800000 is 128 x 65536.
constexpr int32_t kPreBox = 0x800000; // 128 units
constexpr int32_t kFarHit = 0x40000000;

// The products are summed in 64 bits and shifted once, which brings Fixed16 times Fixed16 back to
// Fixed16. With a unit direction as b the result is how far a reaches along it: (3, 4, 0) units
// against (1, 0, 0) gives 3 units, negative when a points backwards.
int32_t dot16(const GameVector& a, const GameVector& b)
{
    return static_cast<int32_t>((int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z) >> 16);
}

// The point t along dir from start. The products need 64 bits: 1.0 times 2.5 units is 0x10000 x
// 0x28000, already past 32 bits before the shift.
GameVector along(const GameVector& start, const GameVector& dir, int64_t t)
{
    return {static_cast<int32_t>(start.x + ((int64_t(dir.x) * t) >> 16)),
            static_cast<int32_t>(start.y + ((int64_t(dir.y) * t) >> 16)),
            static_cast<int32_t>(start.z + ((int64_t(dir.z) * t) >> 16))};
}

int32_t approxDistance(const GameVector& a, const GameVector& b)
{
    return math_ApproxLength(std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z));
}

// The segment box widened by r on every axis holds p.
bool inBox(const RoundRay* s, const GameVector& p, int64_t r)
{
    // r is 64 bits wide, so the widened limits are computed without wrapping even near the edge of
    // the coordinate range. A box lets corners through that lie outside the radius; the callers'
    // finer tests sort those out.
    return p.x >= s->boxMin.x - r && p.x <= s->boxMax.x + r && p.y >= s->boxMin.y - r && p.y <= s->boxMax.y + r &&
        p.z >= s->boxMin.z - r && p.z <= s->boxMax.z + r;
}

// Height is ignored here, so an object far above or below passes and is left to the radius box
// that testObject applies next.
bool inPreBox(const RoundRay* s, const GameVector& p)
{
    return p.x >= s->boxMin.x - kPreBox && p.x <= s->boxMax.x + kPreBox && p.y >= s->boxMin.y - kPreBox &&
        p.y <= s->boxMax.y + kPreBox;
}

// The object's own scale wins over its item definition's. 0 means no scale is given, and
// testObject then keeps the model radius as it is and uses the rigid inverse.
Fixed16 scaleOf(const dcb* o) { return o->scale ? o->scale : (o->itemDef ? o->itemDef->scale : 0); }

// The filter every model test starts with; the model the object shows, or none.
const ModelRecord* filtered(const RoundRay* s, const dcb* o)
{
    if (!o->item || (o->flags & DCB_INACTIVE))
        return nullptr;
    if (o == s->skip[0] || o == s->skip[1] || o == s->skip[2])
        return nullptr;
    // An object sharing its link with the second skipped object is left out too. Testing o->link
    // first matters: otherwise two objects without a link would compare equal and be skipped.
    if (o->link && s->skip[1] && o->link == s->skip[1]->link)
        return nullptr;
    return ray_ShownModel(o);
}

// Checked once per object so that the face loop can index nodes, polygons, vertices and normals
// without testing the arrays again.
bool hasMesh(const CollisionPart* c)
{
    return c && c->nodes && c->nodeCount > 0 && c->polygons && c->vertices && c->normals;
}

// Which crossing directions count. frontOnly and twoSidedOrFront are handled alike: a two-sided
// face counts from both sides under either.
enum class Sides { loose, frontOnly, twoSidedOrFront, any };

// Whether a face crossed with plane values d1 (start) and d2 (end) counts.
bool counts(uint32_t flags, int64_t d1, int64_t d2, Sides sides)
{
    // A crossing starts in front when the start has a positive plane value. testObject has already
    // dropped segments with both ends on one side, so false here means a crossing from behind.
    const bool fromFront = d1 > 0 && d2 <= 0;
    switch (sides) {
    case Sides::any:
        return true;
    case Sides::loose:
        // FACE_TWOSIDED outranks FACE_FRONTONLY: from behind, flags 0x801 count, 0x800 do not, and
        // 0 does, since loose takes plain faces from both sides.
        if (flags & FACE_TWOSIDED)
            return true;
        return (flags & FACE_FRONTONLY) ? fromFront : true;
    case Sides::frontOnly:
    case Sides::twoSidedOrFront:
        return (flags & FACE_TWOSIDED) ? true : fromFront;
    }
    return false;
}

// Settings that turn the one face loop into the four public model tests. Those tests fill it by
// position, so a change in the order of the fields must be made in their initializers as well.
struct FaceTest {
    Sides sides;
    bool scaledRadius;  // ray_HitModels scales the model radius
    bool preBox;        // the 128-unit x/y box instead of the radius boxes
    bool closest;       // the closest-approach test against the model radius
    uint32_t skipFlags; // faces left out
    bool overflowCheck; // log and push away a face distance that overflowed
    bool firstHit;      // stop at the first face found
};

// The faces of one object against the segment; true when the test should stop.
bool testObject(RoundRay* s, dcb* o, uint32_t index, const FaceTest& f)
{
    // The tests run from cheap to costly: filter, boxes, closest approach, and only then the node
    // matrices and faces. An object dropped early never has its pose computed.
    const ModelRecord* m = filtered(s, o);
    if (!m)
        return false;
    const Fixed16 scale = scaleOf(o);
    // The pre-box path does not look at the object's own radius, so an object with radius 0 can
    // still be hit there; the other path drops it.
    if (f.preBox) {
        if (!inPreBox(s, o->pos.pos))
            return false;
    } else if (!o->radius || !inBox(s, o->pos.pos, o->radius)) {
        return false;
    }
    // Held in 64 bits for the scaling product: a radius of 2 units at scale 0x18000 (1.5) becomes
    // 3 units. The box test below applies with either pre-test.
    int64_t radius = m->header.radius;
    if (f.scaledRadius && scale)
        radius = (radius * scale) >> 16;
    if (!inBox(s, o->pos.pos, radius))
        return false;
    if (f.closest) {
        GameVector rel{o->pos.pos.x - s->start.x, o->pos.pos.y - s->start.y, o->pos.pos.z - s->start.z};
        // t is not limited to the segment, so this measures the distance to the whole line; the
        // box test before it has already kept the object near the segment.
        const int32_t t = dot16(rel, s->direction);
        if (approxDistance(along(s->start, s->direction, t), o->pos.pos) > radius)
            return false;
    }
    const CollisionPart* c = m->header.collision;
    if (!hasMesh(c))
        return false;
    RayNode nodes[RAY_MAX_NODES];
    const int32_t count = ray_NodeMatrices(o, m, nodes);
    if (count <= 0)
        return false;
    // count never exceeds c->nodeCount, so n is a valid index both for the matrices and for the
    // collision nodes.
    for (int32_t n = 0; n < count; n++) {
        if (nodes[n].flags & RAYNODE_LEFTOUT)
            continue;
        // The segment is taken into node space once, instead of taking every vertex of the node
        // out to the world. The scaled inverse is needed when there is a scale, as the faces are
        // stored unscaled.
        GameMatrix inv;
        if (scale)
            math_MatrixInverseScaled(&nodes[n].matrix, &inv, scale);
        else
            math_MatrixInvertRigid(&nodes[n].matrix, &inv);
        LocalSegment local;
        ray_ToNodeSpace(&inv, s->start, s->end, s->direction, &local);
        const GameVector &ls = local.start, &le = local.end, &ld = local.dir;
        const int32_t *lo = local.lo, *hi = local.hi;
        const CollisionNode& node = c->nodes[n];
        for (int32_t k = 0; k < node.polygons.count; k++) {
            const CollisionPolygon& face = c->polygons[node.polygons.first + k];
            // The face box holds minimum and maximum in turn for x, y and z. Boxes that only touch
            // still go on to the plane test.
            if (face.box[1] < lo[0] || face.box[0] > hi[0] || face.box[3] < lo[1] || face.box[2] > hi[1] ||
                face.box[5] < lo[2] || face.box[4] > hi[2])
                continue;
            if (face.flags & f.skipFlags)
                continue;
            // The index counts within the node's own run of normals; a face pointing outside it is
            // passed over before anything is read.
            if (face.normal < 0 || face.normal >= node.normals.count)
                continue;
            const CollisionVector& nv = c->normals[node.normals.first + face.normal];
            // Signed distance of p from the face's plane. The shift by 14 makes a normal component
            // of 0x4000 count as 1: normal (0x4000, 0, 0), p.x of 3 units and an offset of -2
            // units give 1 unit in front.
            auto plane = [&](const GameVector& p) {
                return ((int64_t(nv.v[0]) * p.x + int64_t(nv.v[1]) * p.y + int64_t(nv.v[2]) * p.z) >> 14) +
                    face.planeOffset;
            };
            const int64_t d1 = plane(ls), d2 = plane(le);
            // A value of exactly 0 counts as behind. A step that ends on the plane from the front
            // therefore crosses it, and the next step, going on behind from that point, does not
            // cross it again.
            if ((d1 > 0 && d2 > 0) || (d1 <= 0 && d2 <= 0))
                continue;
            if (!counts(face.flags, d1, d2, f.sides))
                continue;
            const int64_t a = std::llabs(d1), sum = a + std::llabs(d2);
            int64_t t;
            if (f.overflowCheck && a > sum) {
                errlog_Printf("Rounds Divide Error: %i / %i", static_cast<int32_t>(a), static_cast<int32_t>(sum));
                t = kFarHit;
            } else {
                // The crossing divides the length in the ratio of the two plane distances: length
                // 10 units, d1 = 3 and d2 = -2 give 10 x 3 / 5 = 6 units. Only the ratio matters,
                // so node-space plane values still give a distance in world length.
                t = int64_t(s->length) * a / sum; // sum > 0: the two ends lie on opposite sides
            }
            // hitDistance starts at the segment length and shrinks with every accepted face, which
            // leaves the nearest. An equal distance passes, so of two faces at the same distance
            // the later one tested is kept.
            if (t > s->hitDistance)
                continue;
            bool ok = true;
            // Vertex indices are relative to the node's run and must be checked before
            // tri_PointInside reads through them.
            for (int j = 0; j < 3; j++)
                if (face.vertex[j] < 0 || face.vertex[j] >= node.vertices.count)
                    ok = false;
            // The crossing point is built in node space because the triangle's vertices are stored
            // there.
            const GameVector at = along(ls, ld, t);
            if (!ok ||
                !tri_PointInside(&at, face.vertex, c->vertices + node.vertices.first, static_cast<uint16_t>(nv.v[3])))
                continue;
            // The hit is written only after the last test has passed, so these fields always
            // describe one and the same face.
            s->faceFlags = face.flags;
            s->surface = face.material & 0xFF;
            s->hit = 1;
            s->hitDistance = static_cast<int32_t>(t);
            s->hitIndex = index;
            s->hitNode = static_cast<uint32_t>(n);
            s->hitFace = static_cast<uint32_t>(k);
            if (f.firstHit)
                return true;
        }
    }
    // False only means that the search goes on; a hit found here is already recorded in s.
    return false;
}

// Runs one kind of face test over the array. Distance and hit mark are reset first, so one
// RoundRay can serve several tests in turn, but the caller must take out a hit before the next
// test. The other hit fields are not cleared and mean something only when 0 is returned.
int32_t testModels(dcb* objects, int32_t count, RoundRay* s, const FaceTest& f)
{
    s->hitDistance = s->length;
    s->hit = 0;
    if (!objects)
        return 1;
    for (int32_t i = 0; i < count; i++)
        if (testObject(s, objects + i, static_cast<uint32_t>(i), f))
            break;
    return s->hit ? 0 : 1;
}

} // namespace

void ray_InitRound(RoundRay* s, const GameVector* start, const GameVector* end, const GameVector* direction,
                   Fixed16 length)
{
    // This also clears the skip list, so the objects to skip must be set after this call.
    std::memset(s, 0, sizeof *s);
    s->start = *start;
    s->end = *end;
    // Direction and length are taken as given, not derived from the ends. They must agree with
    // start and end, since hit distances are measured with them.
    s->direction = *direction;
    s->length = length;
    s->boxMin = {std::min(start->x, end->x), std::min(start->y, end->y), std::min(start->z, end->z)};
    s->boxMax = {std::max(start->x, end->x), std::max(start->y, end->y), std::max(start->z, end->z)};
}

const ModelRecord* ray_ShownModel(const dcb* o)
{
    if ((o->flags & DCB_HUSK) && o->huskModel)
        return o->huskModel;
    return o->model;
}

// Fills out[0] up to the returned count, so out needs room for RAY_MAX_NODES entries. With a bound
// pose, 3 parts and 5 nodes, nodes 0 to 2 get part matrices and nodes 3 and 4 the object's world
// matrix.
int32_t ray_NodeMatrices(dcb* o, const ModelRecord* m, RayNode* out)
{
    const CollisionPart* c = m ? m->header.collision : nullptr;
    if (!c || !c->nodes || c->nodeCount <= 0)
        return 0;
    const int32_t count = std::min<int32_t>(c->nodeCount, RAY_MAX_NODES);
    const GameMatrix world = *ray_WorldMatrix(o);
    const RenderPart* mesh = m->header.parts[0];
    // The upper limit keeps parts within the pose array below. Without a render mesh parts is 0,
    // and neither a pose class nor a skeleton is asked for.
    const int32_t parts = mesh ? std::clamp<int32_t>(mesh->groupCount, 0, POSE_MAX_PARTS) : 0;
    // A model bound to a pose class gives its parts' matrices, hidden ones marked in the
    // last word; an unbound person is posed by its skeleton; any other node moves with
    // the object, so that an unbound model stays hittable.
    const PoseMatricesProc callback = parts ? pose_ModelMatrices(m) : nullptr;
    const GameMatrix* bound = callback ? callback(mesh, o) : nullptr;
    int32_t posed = 0;
    D3DMATRIX pose[POSE_MAX_PARTS];
    if (!bound && o->itemDef && o->itemDef->type == ITEM_PERSON && parts > 0) {
        objclass_PoseSkeletonPart(pose, o, mesh, nullptr);
        posed = parts;
    }
    for (int32_t n = 0; n < count; n++) {
        uint32_t hidden = ray_NodeHidden(o, n) ? 1u : 0u;
        if (bound && n < parts) {
            out[n].matrix = bound[n];
            // The pose class marks a hidden part in the low bit of m[3][3]. The mark moves into
            // the flags and the word is cleared, so that it does not take part in later matrix
            // work.
            hidden |= static_cast<uint32_t>(bound[n].m[3][3]) & 1u;
            out[n].matrix.m[3][3] = 0;
        } else if (n < posed) {
            math_D3DToGameMatrix(&out[n].matrix, &pose[n]);
        } else {
            out[n].matrix = world;
        }
        out[n].flags = hidden;
    }
    return count;
}

// The ends are points and are moved as well as turned, while the direction is only turned. The box
// must be built anew from the local ends, because a rotation can swap which end is smaller on an
// axis.
void ray_ToNodeSpace(const GameMatrix* inv, const GameVector& start, const GameVector& end, const GameVector& dir,
                     LocalSegment* out)
{
    math_TranslateThenRotate(inv, &start, &out->start);
    math_TranslateThenRotate(inv, &end, &out->end);
    math_RotateVector(inv, &dir, &out->dir);
    const GameVector &a = out->start, &b = out->end;
    out->lo[0] = std::min(a.x, b.x);
    out->lo[1] = std::min(a.y, b.y);
    out->lo[2] = std::min(a.z, b.z);
    out->hi[0] = std::max(a.x, b.x);
    out->hi[1] = std::max(a.y, b.y);
    out->hi[2] = std::max(a.z, b.z);
}

bool RayFrames::hidden(const dcb* o, int32_t n) const
{
    // A node past those given has no stored flags, so the object itself is asked.
    return n >= 0 && n < count ? (node[n].flags & RAYNODE_LEFTOUT) != 0 : ray_NodeHidden(o, n) != 0;
}

void ray_GetFrames(dcb* o, const ModelRecord* m, RayFrames* out)
{
    out->count = ray_NodeMatrices(o, m, out->node);
    // Filled even when the count is 0, because matrix() falls back to it for a node out of range.
    out->world = *ray_WorldMatrix(o);
}

// Vertices spanning x from -1 to 3 units give a centre of 1 and a half extent of 2 on that axis.
// The outputs are left untouched when false is returned.
bool ray_NodeSphere(const CollisionPart* c, int32_t node, GameVector* centre, Fixed16* radius)
{
    if (!c || !c->nodes || node < 0 || node >= c->nodeCount || !c->vertices)
        return false;
    const CollisionRun& run = c->nodes[node].vertices;
    // The whole run must lie inside the vertex array: first 10 with count 5 needs 15 vertices. An
    // empty run is refused too, as it would leave the extremes below unset.
    if (run.count <= 0 || run.first < 0 || run.first + run.count > c->vertexCount)
        return false;
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < run.count; i++)
        for (int a = 0; a < 3; a++) {
            // Vertices carry 8 fraction bits, so 256 times brings them to Fixed16: a stored 256
            // becomes 65536, one unit.
            const int32_t v = c->vertices[run.first + i].v[a] * 256;
            lo[a] = std::min(lo[a], v);
            hi[a] = std::max(hi[a], v);
        }
    *centre = {lo[0] + (hi[0] - lo[0]) / 2, lo[1] + (hi[1] - lo[1]) / 2, lo[2] + (hi[2] - lo[2]) / 2};
    *radius = math_ApproxLength((hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2);
    return true;
}

bool ray_NodeBreakable(const CollisionPart* c, int32_t node)
{
    if (!c || !c->nodes || !c->polygons || node < 0 || node >= c->nodeCount)
        return false;
    const CollisionRun& run = c->nodes[node].polygons;
    for (int32_t k = 0; k < run.count; k++)
        if (c->polygons[run.first + k].material == 15)
            return true;
    return false;
}

// Persons are tested as one sphere per bone, not by faces. A rough test against the whole person
// comes first, so that only persons near the line have their skeleton posed. extra widens both the
// person and the bones.
int32_t ray_HitPersons(RoundRay* s, Fixed16 extra)
{
    s->hitDistance = s->length;
    s->hit = 0;
    dcb* pool = dcb_Pools.pool[0];
    if (!pool)
        return 1;
    // Of the skip list only the first entry is used here; it also leaves out persons that share
    // its link.
    const dcb* first = s->skip[0];
    for (int32_t i = 0; i < dcb_Pools.count[0]; i++) {
        dcb* p = pool + i;
        if (!p->item)
            continue;
        const int64_t r = int64_t(p->radius) + extra;
        if (!inBox(s, p->pos.pos, r) || p == first)
            continue;
        if (p->link && first && p->link == first->link)
            continue;
        if ((p->flags & DCB_INACTIVE) || p->spawnProtect)
            continue;
        GameVector rel{p->pos.pos.x - s->start.x, p->pos.pos.y - s->start.y, p->pos.pos.z - s->start.z};
        const int32_t t = dot16(rel, s->direction);
        // A negative t puts the person's origin behind the start. The far end needs no test here,
        // as the widened box has already limited it.
        if (t < 0 || approxDistance(along(s->start, s->direction, t), p->pos.pos) > r)
            continue;
        const ModelRecord* m = p->model;
        const CollisionPart* c = m ? m->header.collision : nullptr;
        RayNode nodes[RAY_MAX_NODES];
        const int32_t count = ray_NodeMatrices(p, m, nodes);
        // Bones are tried from the last to the first, and the first that fits ends the search in
        // this person.
        for (int32_t n = count - 1; n >= 0; n--) {
            // brokenParts has 32 bits, so the bone number wraps: bone 33 is looked up in bit 1.
            // The mask also keeps the shift count below 32.
            if ((p->brokenParts >> (n & 31)) & 1u)
                continue;
            GameVector local, centre;
            Fixed16 nodeRadius;
            if (!ray_NodeSphere(c, n, &local, &nodeRadius))
                continue;
            math_TransformVector(&nodes[n].matrix, &local, &centre);
            GameVector toCentre{centre.x - s->start.x, centre.y - s->start.y, centre.z - s->start.z};
            const int32_t tb = dot16(toCentre, s->direction);
            // Bones behind the start, or beyond the best hit so far, cannot win; before a first
            // hit that limit is the segment length.
            if (tb < 0 || tb > s->hitDistance)
                continue;
            const int32_t d = approxDistance(along(s->start, s->direction, tb), centre);
            // Only 63 percent of the half diagonal counts as body: a radius of 65536 gives 41287,
            // and then extra is added in full.
            int32_t boneRadius = nodeRadius * 63 / 100 + extra;
            // The cap of 0x3000 (0.1875 units) comes after extra is added, so a wide round does
            // not enlarge these two bones beyond it.
            if ((n == 15 || n == 16) && boneRadius > 0x3000)
                boneRadius = 0x3000;
            if (d > boneRadius)
                continue;
            // No particular face is struck, so the bone's first face supplies flags and surface,
            // or 0 for a bone without faces. hitFace is not set by this test.
            const CollisionRun& faces = c->nodes[n].polygons;
            const CollisionPolygon* face = faces.count > 0 ? &c->polygons[faces.first] : nullptr;
            s->hit = 1;
            s->faceFlags = face ? face->flags : 0;
            s->surface = face ? face->material & 0xFF : 0;
            // The hit is put half a radius ahead of the closest approach: approach at 10 units and
            // radius 1 give 9.5. Later persons are measured against this value.
            s->hitDistance = tb - (nodeRadius >> 1);
            s->hitIndex = static_cast<uint32_t>(i);
            s->hitNode = static_cast<uint32_t>(n);
            break;
        }
    }
    return s->hit ? 0 : 1;
}

int32_t ray_HitModels(dcb* objects, int32_t count, RoundRay* s, int32_t loose)
{
    const FaceTest f{loose ? Sides::loose : Sides::frontOnly, true, false, true, FACE_IGNORED, true, false};
    return testModels(objects, count, s, f);
}

int32_t ray_HitModelsOneSided(dcb* objects, int32_t count, RoundRay* s)
{
    const FaceTest f{Sides::twoSidedOrFront, false, true, true, FACE_IGNORED, true, false};
    return testModels(objects, count, s, f);
}

int32_t ray_HitModelsAnySide(dcb* objects, int32_t count, RoundRay* s)
{
    const FaceTest f{Sides::any, false, true, true, FACE_IGNORED, true, false};
    return testModels(objects, count, s, f);
}

int32_t round_RayHitsObjects(dcb* objects, int32_t count, RoundRay* s)
{
    // The only test without the closest approach and the only one that stops at its first face,
    // which suits a yes-or-no question: hitDistance belongs to that face, and a nearer one may
    // exist.
    const FaceTest f{Sides::any, false, true, false, FACE_IGNORED | FACE_NOROUNDS, false, true};
    return testModels(objects, count, s, f);
}

// Sets hitDistance but not the hit mark, so the return value is the only sign of a crossing.
int32_t ray_HitWaterLevel(RoundRay* s)
{
    const int64_t level = sky_WaterLevel, a = s->start.z, b = s->end.z;
    if (!((a > level && level > b) || (a < level && level < b)))
        return 1;
    // Height to cover divided by the direction's z gives the distance along the segment: 2 units
    // above the level with z = -0.5 gives 4 units.
    const int64_t rise = std::llabs(a - level);
    const int64_t dz = std::llabs(int64_t(s->direction.z));
    // A long, shallow step can round its unit direction's z to 0: take the
    // crossing from the ends instead of dividing by it.
    int64_t d = dz ? (rise << 16) / dz : int64_t(s->length) * rise / std::llabs(a - b);
    // A tiny z makes the quotient huge: a rise of 1 unit with dz = 1 gives 2^32, which would not
    // fit the 32-bit field.
    s->hitDistance = static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
    return 0;
}
