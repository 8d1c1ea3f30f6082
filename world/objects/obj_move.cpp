// Movement, ground and collision of objects.
#include "world/objects/obj_move.h"

#include "ai/nav/ainav.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/objects/ray.h"
#include "world/player/player.h"
#include "world/rounds/roundray.h"
#include "world/route/route.h"
#include "world/view/target.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/powerup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

// Keeps objects out of models, finds the ground under them, moves falling ones and tells whether a
// line between two points is free. The model tests take world spheres into the space of each
// collision node, measure how deep they sit in its convex pieces and turn the result back into a
// world push, which callers subtract. Room bits and room values pass between functions through
// shared variables, so a caller clears them before a collecting pass and reads them before the
// next one. obj_Collide joins these parts: pushes and contacts first, then crowding between
// persons, then the ground height.
uint32_t obj_PlayerContactBits;

namespace {

constexpr Fixed16 ONE = 0x10000;
constexpr uint32_t ITEM_BUILDING = 5;

// obj_SpheresHitModel clears this on entry, so after it the bits belong to that one object.
// obj_SpheresInRooms only adds to it, which lets roomsAt gather over many buildings.
uint32_t g_roomBits;      // room contact bits of the current test
uint32_t g_roomValues[4]; // collected room values
// Unlike the bits, the count is cleared by none of the model tests. Whoever starts a collecting
// pass sets it to 0, or values of an earlier pass stay in front.
int32_t g_roomCount;

// The product is formed in 64 bits, so two large 16.16 factors do not overflow before the shift.
// The shift rounds towards minus infinity.
int32_t mul16(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }

// acc += value x n (a plane value times its normal).
void addScaled(GameVector& acc, int32_t value, const GameVector& n)
{
    acc.x += mul16(value, n.x);
    acc.y += mul16(value, n.y);
    acc.z += mul16(value, n.z);
}

// out += the node push turned into world space.
void addRotated(GameVector* out, const GameMatrix& world, const GameVector& v)
{
    GameVector w;
    math_RotateVector(&world, &v, &w);
    out->x += w.x;
    out->y += w.y;
    out->z += w.z;
}

bool isBuilding(const dcb* o) { return o->itemDef && o->itemDef->type == ITEM_BUILDING; }

// An object without an item definition is left with no update function at all.
void restoreItemUpdate(dcb* o) { o->update = o->itemDef ? o->itemDef->update : nullptr; }

// The collision data of the object's shown model and its node frames; `enter`
// makes world and inv those of one node (false for a hidden node).
struct ModelView {
    const CollisionPart* c;
    RayFrames frames;
    GameMatrix world, inv;
    bool enter(const dcb* o, int32_t n)
    {
        // On false, world and inv still hold the node entered before, so the caller must skip the
        // node and not use them.
        if (frames.hidden(o, n))
            return false;
        world = frames.matrix(n);
        math_MatrixInvertRigid(&world, &inv);
        return true;
    }
};

// Fails for objects with no model, no collision part, no nodes or no volumes; the frames are then
// not filled. After true, the caller can walk nodes and volumes without checking them again.
bool viewModel(dcb* o, ModelView* v)
{
    const ModelRecord* m = dcb_GetModel(o);
    v->c = m ? m->header.collision : nullptr;
    if (!v->c || !v->c->nodes || v->c->nodeCount <= 0 || v->c->volumeCount <= 0 || !v->c->volumes)
        return false;
    ray_GetFrames(o, m, &v->frames);
    return true;
}

// Compares per axis, so it tests a cube around the object and passes some corners that a sphere
// test would refuse. The sums are 64-bit because far apart positions would overflow 32 bits.
bool coarse(const dcb* o, const GameVector& c, Fixed16 r)
{
    int64_t lim = int64_t(o->radius) + r;
    return std::llabs(int64_t(c.x) - o->pos.pos.x) <= lim && std::llabs(int64_t(c.y) - o->pos.pos.y) <= lim &&
        std::llabs(int64_t(c.z) - o->pos.pos.z) <= lim;
}

// Inside test of a centre (node space) against a piece grown by r: true with
// the largest plane value (below 0) and that plane's normal.
bool insidePiece(const CollisionPart* c, const CollisionVolume& v, const GameVector& p, Fixed16 r, int32_t* best,
                 GameVector* normal)
{
    // The box holds low and high bounds in turn for x, y and z. Growing it by r matches the planes
    // below, which are moved out by the same r.
    if (p.x < v.box[0] - r || p.x > v.box[1] + r || p.y < v.box[2] - r || p.y > v.box[3] + r || p.z < v.box[4] - r ||
        p.z > v.box[5] + r)
        return false;
    if (v.planes.count <= 0)
        return false;
    // The largest negative value belongs to the plane nearest to the centre, the shortest way out.
    // With values of -0x8000 at a side and -0x2000 at the top, the top wins and the push is 0x2000
    // along its normal.
    int64_t top = INT64_MIN;
    for (int32_t k = 0; k < v.planes.count; k++) {
        const CollisionPlane& pl = c->planes[v.planes.first + k];
        int64_t val = ((int64_t(pl.n[0]) * p.x + int64_t(pl.n[1]) * p.y + int64_t(pl.n[2]) * p.z) >> 16) + pl.d - r;
        // One plane with the centre on or outside it settles the matter. The normal may already
        // have been written by then, while best is set only on true.
        if (val >= 0)
            return false;
        if (val > top) {
            top = val;
            *normal = {pl.n[0], pl.n[1], pl.n[2]};
        }
    }
    *best = static_cast<int32_t>(top);
    return true;
}

void addRoomValue(dcb* building, int32_t roomIndex)
{
    // Values past the fourth are dropped, and so is a room number past the building's stored
    // values. The order in which buildings and rooms are met thus decides which ones are kept.
    if (g_roomCount < 4 && roomIndex < OBJ_ROOM_VALUES)
        g_roomValues[g_roomCount++] = obj_RoomValues(building)[roomIndex];
}

// Gives the contact bit of the kinds that only report being touched. A result of 0 sends the
// caller on to its own handling of rooms, doors and solid pieces.
uint32_t pieceBit(uint32_t type)
{
    switch (type) {
    case 4:
        return CONTACT_CLIMB;
    case 6:
        return CONTACT_KIND6;
    case 7:
        return CONTACT_KIND7;
    case 10:
        return CONTACT_TEAM;
    case 16:
        return CONTACT_HEAVY;
    case 17:
        return CONTACT_MEDIUM;
    case 18:
        return CONTACT_LIGHT;
    default:
        return 0;
    }
}

bool anyCoarse(const dcb* o, const GameVector* centres, const Fixed16* radii, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (coarse(o, centres[i], radii[i]))
            return true;
    return false;
}

// Counts rooms in the same way as obj_SpheresHitModel: roomBase holds the rooms of the nodes
// walked before, rank the room within the node. If the first node has two rooms, the first room of
// the second is number 2. Both functions must number alike, as the number indexes the building's
// stored values.
void collectRooms(const GameVector* centres, const Fixed16* radii, int32_t count, dcb* building, bool* any)
{
    ModelView mv;
    if (!viewModel(building, &mv))
        return;
    int32_t roomBase = 0;
    for (int32_t n = 0; n < mv.c->nodeCount; n++) {
        if (!mv.enter(building, n))
            continue;
        const CollisionRun& run = mv.c->nodes[n].volumes;
        for (int32_t i = 0; i < count; i++) {
            GameVector p;
            math_TranslateThenRotate(&mv.inv, &centres[i], &p);
            int32_t rank = 0;
            for (int32_t k = 0; k < run.count; k++) {
                const CollisionVolume& v = mv.c->volumes[run.first + k];
                if (v.kind != 8)
                    continue;
                int32_t best;
                GameVector nrm;
                if (insidePiece(mv.c, v, p, radii[i], &best, &nrm)) {
                    // The xor flips bits 1 and 2 of the stored value. A value of 0 gives 6, whose
                    // bit 0x2 later sets DCB_ONBUILDING; a value of 2 gives 4 and does not.
                    g_roomBits |= v.value ^ 6;
                    addRoomValue(building, roomBase + rank);
                    *any = true;
                }
                rank++;
            }
        }
        for (int32_t k = 0; k < run.count; k++)
            roomBase += mv.c->volumes[run.first + k].kind == 8;
    }
}

} // namespace

// Returns 1 only when a solid piece is met, yet the bits can be set with a result of 0, as for a
// room, a door or a ladder piece. Callers therefore look at the bits in either case. The push sums
// each overlap of each sphere in each node and is to be subtracted from the position.
int32_t obj_SpheresHitModel(const GameVector* centres, const Fixed16* radii, int32_t count, dcb* o, GameVector* push,
                            uint32_t* bits)
{
    *bits = 0;
    *push = {0, 0, 0};
    g_roomBits = 0;
    if (!o || !o->radius || !anyCoarse(o, centres, radii, count))
        return 0;
    ModelView mv;
    if (!viewModel(o, &mv))
        return 0;
    bool building = isBuilding(o);
    // The door bits show the latest test that came near this building, so they are read right
    // after the call, as the door event in obj_Collide does.
    if (building)
        obj_DoorTouchBits(o) = 0;
    bool solid = false;
    int32_t roomBase = 0;
    for (int32_t n = 0; n < mv.c->nodeCount; n++) {
        if (!mv.enter(o, n))
            continue;
        const CollisionRun& run = mv.c->nodes[n].volumes;
        GameVector np{0, 0, 0};
        for (int32_t i = 0; i < count; i++) {
            GameVector p;
            math_TranslateThenRotate(&mv.inv, &centres[i], &p);
            int32_t rank = 0;
            for (int32_t k = 0; k < run.count; k++) {
                const CollisionVolume& v = mv.c->volumes[run.first + k];
                // The rank goes up before the inside test, because rooms that are missed must
                // count too for the numbers to stay true.
                int32_t room = v.kind == 8 ? rank++ : -1;
                int32_t best;
                GameVector nrm;
                if (!insidePiece(mv.c, v, p, radii[i], &best, &nrm))
                    continue;
                if (uint32_t b = pieceBit(v.kind)) {
                    *bits |= b;
                } else if (v.kind == 8) {
                    *bits |= CONTACT_ROOM;
                    if (building) {
                        g_roomBits |= v.value ^ 6;
                        addRoomValue(o, roomBase + room);
                    }
                } else if (v.kind == 9) {
                    *bits |= CONTACT_DOOR;
                    // Only door nodes from the item's first door on have a bit.
                    int32_t door = n - (o->itemDef ? item_FirstDoor(o->itemDef) : 0);
                    // Node 5 with a first door of 3 is door 2 and sets bit 0x4. Nodes before the
                    // first door and doors from 32 on report CONTACT_DOOR without a bit, as the
                    // shift would leave the 32-bit word.
                    if (building && door >= 0 && door < 32)
                        obj_DoorTouchBits(o) |= 1u << door;
                } else if (v.kind == 5) {
                    // Kind 5 counts as a solid hit but adds no push, so the result can be 1 with a
                    // push of zero.
                    solid = true;
                } else {
                    solid = true;
                    addScaled(np, best, nrm);
                }
            }
        }
        for (int32_t k = 0; k < run.count; k++)
            roomBase += mv.c->volumes[run.first + k].kind == 8;
        // The node's sum is in node space and has to be turned with that node's own matrix before
        // the next node is entered. A later node without a hit adds a zero vector.
        if (solid)
            addRotated(push, mv.world, np);
    }
    return solid ? 1 : 0;
}

// Adds to the shared room bits and values without clearing them, so that calls for several
// buildings build up one result.
int32_t obj_SpheresInRooms(const GameVector* centres, const Fixed16* radii, int32_t count, dcb* building)
{
    if (!building || !isBuilding(building) || !building->radius || !anyCoarse(building, centres, radii, count))
        return 0;
    bool any = false;
    collectRooms(centres, radii, count, building, &any);
    return any ? 1 : 0;
}

namespace {

// Tests the point against every building of pool 2 but one.
void roomsAt(const GameVector* point, const dcb* except)
{
    dcb* pool = dcb_Pools.pool[2];
    if (!pool)
        return;
    const Fixed16 r = 0x8000;
    for (int32_t i = 0; i < dcb_Pools.count[2]; i++) {
        dcb* b = pool + i;
        // A slot whose item is 0 holds no object, so it is passed over.
        if (b->item && b != except && isBuilding(b))
            obj_SpheresInRooms(point, &r, 1, b);
    }
}

} // namespace

// Serves a bare point, so no object's flags or contacts change. Unused entries of values are set
// to 0, and count tells how many are real.
void obj_BuildingContactAt(const GameVector* point, uint32_t values[4], int32_t* count)
{
    g_roomBits = 0;
    g_roomCount = 0;
    roomsAt(point, nullptr);
    for (int32_t i = 0; i < 4; i++)
        values[i] = i < g_roomCount ? g_roomValues[i] : 0;
    *count = g_roomCount;
}

void obj_BuildingContacts(dcb* o)
{
    if (!o)
        return;
    bool player = o == obj_Player;
    o->flags &= ~DCB_ONBUILDING;
    if (player)
        obj_PlayerContactBits = 0;
    g_roomBits = 0;
    g_roomCount = 0;
    // A building puts its own first room value in slot 0 ahead of the others and is then left out
    // of the search. This adds no room bits, so it does not by itself set DCB_ONBUILDING.
    if (isBuilding(o))
        addRoomValue(o, 0);
    roomsAt(&o->pos.pos, o);
    for (int32_t i = 0; i < 4; i++)
        o->contact[i] = i < g_roomCount ? g_roomValues[i] : 0;
    if (player)
        obj_PlayerContactBits |= g_roomBits;
    if (g_roomBits & 0x2)
        o->flags |= DCB_ONBUILDING;
}

// Like obj_SpheresHitModel, but only kind 1 pieces count and no contact bits, door bits or room
// values are touched, so it can be called in the middle of a collecting pass.
int32_t obj_PointsHitModel(const GameVector* centres, const Fixed16* radii, int32_t count, dcb* o, GameVector* push)
{
    *push = {0, 0, 0};
    if (!o || !o->radius || !anyCoarse(o, centres, radii, count))
        return 0;
    ModelView mv;
    if (!viewModel(o, &mv))
        return 0;
    bool touched = false;
    for (int32_t n = 0; n < mv.c->nodeCount; n++) {
        if (!mv.enter(o, n))
            continue;
        const CollisionRun& run = mv.c->nodes[n].volumes;
        GameVector np{0, 0, 0};
        bool nodeTouched = false;
        for (int32_t i = 0; i < count; i++) {
            GameVector p;
            math_TranslateThenRotate(&mv.inv, &centres[i], &p);
            for (int32_t k = 0; k < run.count; k++) {
                const CollisionVolume& v = mv.c->volumes[run.first + k];
                int32_t best;
                GameVector nrm;
                if (v.kind != 1 || !insidePiece(mv.c, v, p, radii[i], &best, &nrm))
                    continue;
                nodeTouched = true;
                addScaled(np, best, nrm);
            }
        }
        if (nodeTouched) {
            touched = true;
            addRotated(push, mv.world, np);
        }
    }
    return touched ? 1 : 0;
}

// Expects the centres in order from the top down, as obj_GroundHeight builds them, and looks for
// the first one inside a kind 1 piece. The surface is written only when the result is 1.
int32_t obj_PointsOnFloor(const GameVector* centres, Fixed16 radius, int32_t count, dcb* o, GameVector* surface)
{
    if (!o || count <= 0)
        return 0;
    // Leading spheres that cannot reach the object are dropped by the cheap test, before any model
    // data is fetched.
    int32_t first = 0;
    while (first < count && !coarse(o, centres[first], radius))
        first++;
    if (first == count)
        return 0;
    ModelView mv;
    if (!viewModel(o, &mv))
        return 0;
    int32_t result = 0, b = count - 1, mergedB = -1;
    GameVector M{0, 0, 0};
    for (int32_t n = 0; n < mv.c->nodeCount; n++) {
        if (!mv.enter(o, n))
            continue;
        const CollisionRun& run = mv.c->nodes[n].volumes;
        GameVector N{0, 0, 0};
        for (int32_t j = first; j <= b; j++) {
            GameVector p;
            math_TranslateThenRotate(&mv.inv, &centres[j], &p);
            for (int32_t k = 0; k < run.count; k++) {
                const CollisionVolume& v = mv.c->volumes[run.first + k];
                int32_t best;
                GameVector nrm;
                if (v.kind != 1 || !insidePiece(mv.c, v, p, radius, &best, &nrm))
                    continue;
                result = 1;
                GameVector vn{mul16(best, nrm.x), mul16(best, nrm.y), mul16(best, nrm.z)};
                // A hit above the present limit lowers b to j, which ends the sphere loop and
                // keeps later nodes from testing anything further down. The pushes gathered for
                // the lower sphere are thrown away.
                if (j < b) {
                    b = j;
                    N = vn;
                    M = {0, 0, 0};
                } else if (vn.z > N.z) {
                    N.x += vn.x;
                    N.y += vn.y;
                    N.z += vn.z;
                }
            }
        }
        if (result) {
            GameVector w;
            math_RotateVector(&mv.world, &N, &w);
            // When a further node concerns the same sphere, the sideways parts add up, but for
            // height the lowest value counts, which gives the highest surface.
            if (b == mergedB) {
                M.x += w.x;
                M.y += w.y;
                M.z = std::min(M.z, w.z);
            } else {
                M = w;
            }
            mergedB = b;
        }
    }
    // Taking off the push and the radius gives back the floor itself. With a floor at 2.0, a
    // radius of 0.5 and a centre at 2.25, the plane value is -0.25 and the result is 2.25 + 0.25 -
    // 0.5 = 2.0.
    if (result)
        *surface = {centres[b].x - M.x, centres[b].y - M.y, centres[b].z - M.z - radius};
    return result;
}

// Besides returning the height, this sets o->parent to the object stood on, or to none for bare
// terrain. With all at 0, only objects marked ATTR_LANDABLE can carry.
Fixed16 obj_GroundHeight(dcb* o, Fixed16 dx, Fixed16 dy, Fixed16 top, Fixed16 step, int32_t all)
{
    o->parent = nullptr;
    Fixed16 x = o->pos.pos.x + dx, y = o->pos.pos.y + dy;
    // On a building the terrain is ignored and the search starts from height 0, so that a hill
    // does not reach through a floor.
    Fixed16 g = (o->flags & DCB_ONBUILDING) ? 0 : polytrn_GetHeight(x, y);
    if (!o->nearList || o->nearCount <= 0)
        return g;
    // A column of spheres, one step apart and one step in radius, so neighbours overlap and no
    // floor slips between them. At most 33 are made: a step of 4096 reaches 2 units down from the
    // top, a step of one unit reaches 32. The column ends with the first centre below the ground
    // found so far.
    GameVector col[33];
    int32_t n = 0;
    while (n < 33) {
        int64_t z = int64_t(o->pos.pos.z) + top - int64_t(n) * step;
        z = std::clamp<int64_t>(z, INT32_MIN, INT32_MAX);
        col[n++] = {x, y, static_cast<int32_t>(z)};
        if (z < g)
            break;
    }
    for (int32_t i = 0; i < o->nearCount; i++) {
        dcb* other = o->nearList[i];
        if (!other || !other->itemDef || (other->itemDef->attrib & ATTR_POWERUP))
            continue;
        if (!all && !(other->itemDef->attrib & ATTR_LANDABLE))
            continue;
        GameVector s;
        // An object level with the ground still wins, so the parent is set for a floor flush with
        // the terrain. Between equal heights the later entry of the near list is kept.
        if (obj_PointsOnFloor(col, step, n, other, &s) && s.z >= g) {
            g = s.z;
            o->parent = other;
        }
    }
    return g;
}

// Probes 5.5 units ahead and behind and 1.375 units to each side. Read as a binary angle, one unit
// between front and back gives 65536 * 1024 = 2^26, 1/64 of a turn, and one unit between the sides
// gives 1/16. The clamps to 10 and 2.5 units both end at the same angle and keep the products
// within 32 bits. Each probe rewrites o->parent, so the right one has the last word.
Fixed16 obj_GroundSlope(dcb* o, int32_t* pitch, int32_t* roll, int32_t all)
{
    Fixed22 s, c;
    math_SinCos(o->pos.ang[0], &s, &c);
    auto off = [](int32_t len, Fixed22 v) { return static_cast<int32_t>((int64_t(len) * v) >> 22); };
    const int32_t fb = 0x58000, lr = 0x16000;
    Fixed16 F = obj_GroundHeight(o, off(fb, c), off(fb, s), ONE, ONE, all);
    Fixed16 B = obj_GroundHeight(o, -off(fb, c), -off(fb, s), ONE, ONE, all);
    Fixed16 L = obj_GroundHeight(o, -off(lr, s), off(lr, c), ONE, ONE, all);
    Fixed16 R = obj_GroundHeight(o, off(lr, s), -off(lr, c), ONE, ONE, all);
    *pitch = static_cast<int32_t>(std::clamp<int64_t>(int64_t(F) - B, -10 * ONE, 10 * ONE) * 1024);
    *roll = static_cast<int32_t>(std::clamp<int64_t>(int64_t(L) - R, -(5 * ONE) / 2, (5 * ONE) / 2) * 4096);
    const ModelRecord* m = dcb_GetModel(o);
    int64_t base = m && m->header.collision ? m->header.collision->box[4] : 0;
    // The 2 rounds the mean of the four heights. The model's box[4] is taken off at 15/16: a value
    // of -0x10000 lifts the result by 0xF000 above the mean.
    return static_cast<Fixed16>((int64_t(F) + B + L + R + 2) / 4 - base * 240 / 256);
}

void obj_BounceOffModel(dcb* o, const RaySegment*, dcb* other)
{
    const ModelRecord* m = other ? dcb_GetModel(other) : nullptr;
    const CollisionPart* c = m ? m->header.collision : nullptr;
    if (c && c->nodes && c->nodeCount > 0 && c->polygons && c->normals && c->nodes[0].polygons.count > 0) {
        const CollisionNode& node = c->nodes[0];
        const CollisionPolygon& poly = c->polygons[node.polygons.first];
        if (poly.normal >= 0 && poly.normal < node.normals.count) {
            const CollisionVector& nv = c->normals[node.normals.first + poly.normal];
            // Times 4 brings a normal whose 1.0 is stored as 0x4000 to 16.16, the scale that the
            // dot product and mul16 below work in.
            GameVector local{nv.v[0] * 4, nv.v[1] * 4, nv.v[2] * 4}, n;
            RayFrames frames;
            ray_GetFrames(other, m, &frames);
            math_RotateVector(&frames.matrix(0), &local, &n);
            GameVector& v = o->velocity;
            int32_t dot = static_cast<int32_t>((int64_t(v.x) * n.x + int64_t(v.y) * n.y + int64_t(v.z) * n.z) >> 16);
            // 89784 is 1.37 and 58982 is 0.9 in 16.16. A true mirror would take off twice the dot
            // product; here a drop of -1.0 onto a flat face comes back as (-1 + 1.37) * 0.9, about
            // 0.33, while speed along the face keeps 0.9.
            int32_t k = mul16(dot, 89784);
            v.x = mul16(v.x - mul16(n.x, k), 58982);
            v.y = mul16(v.y - mul16(n.y, k), 58982);
            v.z = mul16(v.z - mul16(n.z, k), 58982);
            return;
        }
    }
    // Without a usable normal the sideways speed is simply reversed. The marker lets this happen
    // once, since a second reversal would send the object back into what it hit.
    if (obj_BounceMarker(o) == 0) {
        o->velocity.x = -o->velocity.x;
        o->velocity.y = -o->velocity.y;
        obj_BounceMarker(o) = 1;
    }
}

namespace {

// Sideways speed loses 1/64 per call. Falling speed grows by 167 and is held within one unit per
// call in both directions.
void applyDrag(GameVector& v)
{
    v.x -= static_cast<int32_t>((int64_t(v.x) * 1024) >> 16);
    v.y -= static_cast<int32_t>((int64_t(v.y) * 1024) >> 16);
    v.z = std::clamp(v.z - 167, -65535, 65534);
}

void land(dcb* o)
{
    // On the ground under the object, not at world height 0, so that nothing
    // sinks into the hills.
    Fixed16 ground = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
    if (o->pos.pos.z <= ground) {
        o->pos.pos.z = ground;
        o->velocity = {0, 0, 0};
    }
    // Looking through all the buildings is done on one play clock value in sixteen only.
    if ((game_StartSettings.playClock & 15) == 0)
        obj_BuildingContacts(o);
}

} // namespace

void obj_FallUpdate(dcb* o)
{
    GameVector& v = o->velocity;
    bool still = !v.x && !v.y && !v.z;
    // An object at rest with no bounces left gets its normal update back, which ends the falling.
    // With bounces left it stays here and waits.
    if (still && obj_BounceCounter(o) == 0)
        restoreItemUpdate(o);
    o->flags |= DCB_MOVED;
    if (still)
        return;
    GameVector end{o->pos.pos.x + v.x, o->pos.pos.y + v.y, o->pos.pos.z + v.z};
    RaySegment seg;
    if (ray_Init(&seg, &o->pos.pos, &end)) {
        // A step under one unit is not tested against objects, but the object
        // still moves and gathers speed: else a slow drop would hang in the air.
        o->pos.pos = end;
        applyDrag(v);
        land(o);
        return;
    }
    // The object's own hull would stop it where it starts.
    seg.skip[0] = o;
    Fixed16 best = seg.length;
    dcb* bestObject = nullptr;
    // The segment is used again for the next pool and its hit fields are overwritten, so the
    // nearest hit is kept as a copy.
    RaySegment bestHit = seg;
    // Pool 0 has to come last, because the distance read after the loop is the one its test leaves
    // behind.
    static const int kPools[3] = {2, 1, 0};
    for (int pool : kPools) {
        dcb* first = dcb_Pools.pool[pool];
        int32_t n = dcb_Pools.count[pool];
        if (!first || n <= 0) {
            // No test runs for an empty pool, so the distance is reset by hand; otherwise the hit
            // of the pool before would stand.
            seg.hitDistance = seg.length;
            continue;
        }
        if (ray_TestObjectModel(first, n, &seg) == 0) {
            if (pool == 0 && obj_BounceMarker(o) != 0)
                obj_BounceCounter(o)++;
            if (seg.hitDistance < best) {
                best = seg.hitDistance;
                bestObject = first + seg.hitIndex;
                bestHit = seg;
            }
        }
    }
    Fixed16 t = seg.hitDistance; // of the pool-0 test: the length when no person was hit
    if (!bestObject) {
        // Drag and gravity act only on a step that meets nothing. A hit leaves the velocity to the
        // bounce, or unchanged when no bounces are left.
        applyDrag(v);
    } else if (obj_BounceCounter(o) > 0) {
        obj_BounceOffModel(o, &bestHit, bestObject);
    }
    // From the end point, as the step has always done.
    o->pos.pos.x = seg.end.x + mul16(t, seg.direction.x);
    o->pos.pos.y = seg.end.y + mul16(t, seg.direction.y);
    o->pos.pos.z = seg.end.z + mul16(t / 2, seg.direction.z);
    if (bestObject && obj_BounceCounter(o) > 0) {
        // Each hit uses up one bounce. The last one stops the object and hands it back to its
        // item's update.
        if (--obj_BounceCounter(o) == 0) {
            v = {0, 0, 0};
            restoreItemUpdate(o);
        }
    }
    land(o);
}

// Returns the height above the ground, 0 or less when at or under it, and leaves settling onto the
// ground to the caller. The object itself is moved only by the pushes, by crowding and, while it
// climbs, up to the ground.
Fixed16 obj_Collide(dcb* p, Fixed16 feet, Fixed16 head)
{
    p->flags &= ~(OBJ_CLIMBING | OBJ_KIND6);
    bool moved = false;
    bool seated = p->aidata && (p->aidata->flags & 0x2);
    bool player = p == obj_Player;
    if (p->nearList && p->nearCount > 0 && !seated) {
        // With feet 0x8000 and head 0x1C000, H is 40960 + 2048 = 43008, second is 4096 and R2 is
        // 16384. The lower sphere then sits 0.5 above the position with radius 0.25, the upper one
        // 1.1875 above it with radius about 0.66.
        int32_t H = ((head - feet) >> 1) + (feet >> 4);
        int32_t second = std::max(4096, 57344 - 2 * H);
        int32_t R2 = std::max(feet >> 1, second);
        if ((feet >> 1) < second)
            H -= 4096;
        // The bounce marker is read as a lean angle here. It widens the upper sphere by up to 3/8
        // of the height between feet and head.
        if (int32_t lean = static_cast<int32_t>(obj_BounceMarker(p))) {
            Fixed22 s, c;
            math_SinCosFast(static_cast<BinAngle>(lean), &s, &c);
            int32_t t = static_cast<int32_t>((int64_t(s) * (head - feet)) >> 22);
            H += std::abs((3 * t) >> 3);
        }
        int32_t R1 = std::max(H, 4096);
        // The centres are not renewed inside the loop. Each near object is tested against the
        // starting position, and the pushes add up.
        GameVector centres[2] = {{p->pos.pos.x, p->pos.pos.y, p->pos.pos.z + feet},
                                 {p->pos.pos.x, p->pos.pos.y, p->pos.pos.z - (feet >> 4) + R1 + feet + 4096}};
        Fixed16 radii[2] = {R2, R1};
        p->flags &= ~DCB_ONBUILDING;
        if (player)
            obj_PlayerContactBits = 0;
        g_roomCount = 0;
        for (int32_t i = 0; i < p->nearCount; i++) {
            dcb* other = p->nearList[i];
            if (!other)
                continue;
            // A living user of an object is not pushed by what it uses or by what it stands on.
            if (p->used && p->hp > 0 && (other == p->used || other == p->parent))
                continue;
            GameVector push;
            uint32_t bits;
            if (obj_SpheresHitModel(centres, radii, 2, other, &push, &bits)) {
                uint32_t attrib = other->itemDef ? other->itemDef->attrib : 0;
                if (attrib & ATTR_POWERUP) {
                    if (p->flags & DCB_NETPLAYER)
                        powerup_Touch(p, other);
                } else if (attrib & ATTR_MOVECB) {
                    obj_HandleTouch(p, other);
                } else {
                    // A push that would lift is dropped, because height is settled by the ground
                    // search at the end. If it is mostly vertical its sideways part goes too, so
                    // walking on a floor does not make the object slide.
                    if (push.z < 0) {
                        if (std::abs(push.x) + std::abs(push.y) < std::abs(push.z))
                            push.x = push.y = 0;
                        push.z = 0;
                    } else if (push.z > 0) {
                        // Meeting something overhead while falling turns the speed downwards: at
                        // once to -167 when the push is mainly vertical, else by 83 per contact
                        // until it gets there.
                        if (p->velocity.z > -167 && (p->flags & OBJ_FALLING)) {
                            if (push.z > std::abs(push.x) && push.z > std::abs(push.y))
                                p->velocity.z = -167;
                            else
                                p->velocity.z -= 83;
                        }
                    }
                    p->pos.pos.x -= push.x;
                    p->pos.pos.y -= push.y;
                    p->pos.pos.z -= push.z;
                    moved = true;
                }
            }
            // Damage and team changes happen only where the simulation is owned. The loss applies
            // per touching object and per call, and hp stops at 0. It is taken before the team
            // check, so someone killed by this contact changes nothing.
            if (net_OwnsSimulation) {
                for (auto [bit, loss] : {std::pair{CONTACT_LIGHT, 1}, {CONTACT_MEDIUM, 6}, {CONTACT_HEAVY, 50}})
                    if ((bits & bit) && p->hp > 0)
                        p->hp = static_cast<int16_t>(std::max(0, p->hp - loss));
                if ((bits & CONTACT_TEAM) && !game_StartSettings.missionOver && server_GetStartDelay() <= 0 &&
                    !(p->flags & DCB_DEAD) && p->hp >= 1)
                    server_TrackObjectChange(other, p->team);
            }
            // Only network players and AI persons with flag 0x400 can climb. Clearing the falling
            // flag here also turns off the overhead rule for the near objects still to come.
            if ((bits & CONTACT_CLIMB) && ((p->flags & DCB_NETPLAYER) || (p->aidata && (p->aidata->flags & 0x400)))) {
                p->flags |= OBJ_CLIMBING;
                p->flags &= ~OBJ_FALLING;
            }
            if (bits & CONTACT_KIND6)
                p->flags |= OBJ_KIND6;
            if (bits & CONTACT_ROOM) {
                // The shared bits are still those of this one object, so they are merged now,
                // before the next test clears them.
                if (player && (p->flags & DCB_NETPLAYER))
                    obj_PlayerContactBits |= g_roomBits;
                if (g_roomBits & 0x2)
                    p->flags |= DCB_ONBUILDING;
            }
            if ((bits & CONTACT_DOOR) && other->event)
                other->event(other, 6, 0);
        }
        for (int32_t i = 0; i < 4; i++)
            p->contact[i] = i < g_roomCount ? g_roomValues[i] : 0;
    }
    // Persons are kept apart only if no model pushed this one, so that a crowd does not press it
    // back into a wall.
    if (!moved && !(p->flags & DCB_DEAD) && !seated && dcb_Pools.pool[0]) {
        dcb* pool = dcb_Pools.pool[0];
        for (int32_t i = 0; i < dcb_Pools.count[0]; i++) {
            dcb* q = pool + i;
            if (!q->item || q == p || q == obj_Player || (q->flags & DCB_DEAD))
                continue;
            int32_t dx = p->pos.pos.x - q->pos.pos.x, dy = p->pos.pos.y - q->pos.pos.y;
            if (std::abs(dx) > ONE || std::abs(dy) > ONE)
                continue;
            if (std::abs(int64_t(q->pos.pos.z) - p->pos.pos.z - feet) > 0x12000)
                continue;
            int32_t L = math_ApproxLength(std::abs(dx), std::abs(dy), 0);
            if (L > ONE)
                continue;
            // Half a turn is 2^31, so the angle of pi lies just outside a signed 32-bit value; the
            // cast goes through 64 bits for that reason.
            double a = std::atan2(double(dy), double(dx)) * (2147483648.0 / std::numbers::pi);
            BinAngle ang = static_cast<BinAngle>(static_cast<int64_t>(a));
            Fixed22 s, c;
            math_SinCosFast(ang, &s, &c);
            // Moves away by half of what is missing to one unit: at a distance of 0.5 the step is
            // 0.25. Two persons on the same spot have angle 0, so this one moves half a unit along
            // x.
            int32_t amount = (ONE - L) / 2;
            p->pos.pos.x += static_cast<int32_t>((int64_t(c) * amount) >> 22);
            p->pos.pos.y += static_cast<int32_t>((int64_t(s) * amount) >> 22);
        }
    }
    Fixed16 g = obj_GroundHeight(p, 0, 0, feet, 4096, 1);
    Fixed16 d = p->pos.pos.z - g;
    // A climber is held by the ladder, so it has no parent and reports 0, as if standing. It is
    // only kept from sinking below the ground.
    if (p->flags & OBJ_CLIMBING) {
        p->parent = nullptr;
        if (d <= 0)
            p->pos.pos.z = g;
        return 0;
    }
    return d;
}

namespace {

// Coarse length of the line in 1/32 units; both line tests take it so.
int32_t lineLength(const GameVector* a, const GameVector* b)
{
    int64_t dx = int64_t(b->x) - a->x, dy = int64_t(b->y) - a->y, dz = int64_t(b->z) - a->z;
    // Squares of 16.16 values shifted by 22 keep 10 fraction bits, so the root has 5, and the
    // shift by 11 restores 16.16. A line of 3 by 4 units gives 9216 + 16384 = 25600, root 160,
    // result 5.0. Lines shorter than 1/32 unit come out as 0.
    int64_t sum = ((dx * dx) >> 22) + ((dy * dy) >> 22) + ((dz * dz) >> 22);
    int64_t r = static_cast<int64_t>(std::sqrt(double(sum)));
    return static_cast<int32_t>(std::min<int64_t>(r << 11, INT32_MAX));
}

void lineSegment(RaySegment* s, const GameVector* a, const GameVector* b, int32_t L)
{
    *s = {};
    s->start = *a;
    s->end = *b;
    // Divides by L, so callers must have turned away a length of 0. For 3 by 4 units inv is 13107
    // and x becomes 39321, which is 0.6.
    int64_t inv = (int64_t(1) << 32) / L;
    s->direction = {static_cast<int32_t>(((int64_t(b->x) - a->x) * inv) >> 16),
                    static_cast<int32_t>(((int64_t(b->y) - a->y) * inv) >> 16),
                    static_cast<int32_t>(((int64_t(b->z) - a->z) * inv) >> 16)};
    s->length = L;
    s->boxMin = {std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z)};
    s->boxMax = {std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z)};
}

int32_t objectsInTheWay(RaySegment* s, const GameVector* a, const GameVector* b)
{
    // Buildings and decorations are asked before pool 1, and the first pool with a hit answers,
    // even if the other has something nearer. Persons do not block. A hit returns its distance as
    // a negative number.
    for (int pool : {2, 1}) {
        dcb* first = dcb_Pools.pool[pool];
        if (first && dcb_Pools.count[pool] > 0 && ray_HitModelPolygons(first, dcb_Pools.count[pool], s) == 0)
            return -s->hitDistance;
    }
    // A water level of 0 means no water. The result 2 says that nothing blocks but one end lies at
    // or below the surface.
    if (sky_WaterLevel && (a->z <= sky_WaterLevel || b->z <= sky_WaterLevel))
        return 2;
    return 1;
}

} // namespace

// Gives 1 for a free line, 2 for one that touches water, 3 when the terrain test stops it, 0
// beyond the fog and a negative distance for an object. The cheap fog test comes first.
int32_t obj_LineOfSight(dcb* viewer, const GameVector* from, dcb* target, const GameVector* to)
{
    int32_t L = lineLength(from, to);
    if (L == 0)
        return 1;
    if (L > sky_FogDistance)
        return 0;
    RaySegment s;
    lineSegment(&s, from, to, L);
    s.skip[0] = viewer;
    s.skip[1] = target;
    s.skip[2] = viewer ? viewer->carried : nullptr;
    s.skip[3] = target ? target->carried : nullptr;
    // If either end is on a building the terrain is left out, since floors may lie below the
    // ground level around them.
    bool onBuilding = (viewer && (viewer->flags & DCB_ONBUILDING)) || (target && (target->flags & DCB_ONBUILDING));
    if (!onBuilding && polytrn_Intersect(from, to, nullptr) == 0)
        return 3;
    return objectsInTheWay(&s, from, to);
}

// Unlike the line of sight, this does not look at terrain or fog and does not skip carried
// objects. Its reach ends at 800 units, with exactly 800 already refused.
int32_t obj_LineOfFire(dcb* shooter, const GameVector* from, dcb* target, const GameVector* to)
{
    int32_t L = lineLength(from, to);
    if (L == 0)
        return 1;
    if (L >= 0x3200000)
        return 0;
    RaySegment s;
    lineSegment(&s, from, to, L);
    s.skip[0] = shooter;
    s.skip[1] = target;
    return objectsInTheWay(&s, from, to);
}

// The animation is set for any kind, but only kinds 1 and 2 push, and only kind 1 also lifts. The
// push is about 0.14 units per update, directed away from x, y, and adds to the speed the object
// already has.
void obj_Knockback(dcb* o, uint8_t secondaryAnim, uint8_t kind, Fixed16 x, Fixed16 y, Fixed16)
{
    if (!o)
        return;
    person_SecondaryAnim(o) = secondaryAnim;
    if (kind != 1 && kind != 2)
        return;
    if (kind == 1)
        o->velocity.z += 5120;
    const double rad = std::atan2(double(o->pos.pos.y) - y, double(o->pos.pos.x) - x);
    const auto a =
        static_cast<BinAngle>(static_cast<int64_t>(std::llround(rad * (4294967296.0 / (2 * std::numbers::pi)))));
    Fixed22 s, c;
    math_SinCos(a, &s, &c);
    o->velocity.x += static_cast<Fixed16>((int64_t(c) * 9216) >> 22);
    o->velocity.y += static_cast<Fixed16>((int64_t(s) * 9216) >> 22);
}

void obj_NoteHit(dcb* p, const AmmoDef* ammo)
{
    if (!p)
        return;
    // The checks before adding limit repeated hits: the cover timer goes from 0 to 2 or from 1 to
    // 3 and then stays, and the alert timer cannot be raised past 34 here.
    if (person_CoverTimer(p) < 2)
        person_CoverTimer(p) += 2;
    if (person_AlertTimer(p) < 25)
        person_AlertTimer(p) += 10;
    // A flash kill zone blinds the player: the screen goes white and the world lights up.
    if (ammo && ammo->killZonePhysics == 3 && p == obj_Player) {
        player_State.flash[PLAYER_FLASH_SCREEN] = 255;
        sky_WorldFlash = 40960;
        sky_WorldFlashDecay = 105;
    }
}

void obj_ClearPersonRoute(dcb* p)
{
    if (!p)
        return;
    if (p->aidata) {
        // The nodes are released while the route still lists them; the next line wipes that
        // record.
        ainav_ReleaseNodes(p);
        p->aidata->route = PersonRoute{}; // nodes, cover, jump, last position and leg state
    }
    p->flags &= ~static_cast<uint32_t>(PERSON_CLIMBING);
}

// Returns the place in pool 1, or the pool's count when no object has the id, in which case the
// old seat stays. A result of 0 is ambiguous: it also stands for no person and for a cleared seat.
int32_t obj_SetMountById(dcb* p, uint32_t id)
{
    if (!p)
        return 0;
    if (id == 0) {
        person_SeatRef(p) = 0;
        return 0;
    }
    dcb* pool = dcb_Pools.pool[1];
    const int32_t count = dcb_Pools.count[1];
    for (int32_t i = 0; pool && i < count; ++i)
        if (pool[i].item && pool[i].missionId == id) {
            // The seat reference is the object's index plus 1, because 0 is taken for no seat.
            person_SeatRef(p) = static_cast<uint32_t>(dcb_Index(&pool[i]) + 1);
            return i;
        }
    return count;
}

// Tests three parallel lines, a quarter of the person's radius to the left and right and the
// centre, and fails on the first blocked one. Without a person the three coincide. Points that
// differ only in height give 0, as they have no direction to set the sides off from.
int32_t obj_PathClearForWidth(dcb* person, const GameVector* from, const GameVector* to)
{
    if (from->x == to->x && from->y == to->y)
        return 0;
    Fixed16 ux = to->x - from->x, uy = to->y - from->y, uz = 0;
    // The normalisation squares its input: long legs are brought into its range first.
    while (std::abs(ux) >= 180 * ONE || std::abs(uy) >= 180 * ONE) {
        ux /= 2;
        uy /= 2;
    }
    math_NormalizeFixed(&ux, &uy, &uz);
    const int64_t q = person ? person->radius / 4 : 0;
    // This is the direction scaled to the offset; swapping its parts and changing one sign turns
    // it a quarter. Heading along x with a radius of one unit gives ox = 0x4000, so the left line
    // is shifted by 0x4000 in y.
    const Fixed16 ox = mul16(ux, q), oy = mul16(uy, q);
    const Fixed16 shift[3][2] = {{-oy, ox}, {oy, -ox}, {0, 0}}; // left, right, centre
    for (const auto& s : shift) {
        const GameVector a = {from->x + s[0], from->y + s[1], from->z}, b = {to->x + s[0], to->y + s[1], to->z};
        if (!target_ClearLineNear(person, nullptr, &a, &b))
            return 0;
    }
    return 1;
}
