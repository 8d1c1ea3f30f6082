// The visibility pass: draw lists, portal traversal of buildings and the
// occluder test.
#include "render/world/render_vis.h"
#include "terrain_fx/marks/scar.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "render/models/model.h"
#include "render/models/model_occluder.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj_move.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

RenderListEntry g_objects[RENDER_MAX_OBJECTS];
RenderListEntry g_persons[RENDER_MAX_PERSONS];
RenderListEntry g_buildings[RENDER_MAX_BUILDINGS];
int32_t g_objectCount = 0, g_personCount = 0, g_buildingCount = 0;

// One word per building of pool 2: the low 28 bits name the cells that can be seen, the bits above
// them hold flags such as RENDER_CELL_VIEWTHRU. render_BuildingVisibility clears and refills the
// table, and the object collector and the building drawer read it.
uint32_t g_cellMask[RENDER_CELL_MASKS];
// Filled by render_CollectBuildings, then sorted and cut by render_SortOccluders;
// traverseFromOutside later writes the view-through ranges into the entries that were kept.
RenderOccluderEntry g_occluders[RENDER_MAX_OCCLUDERS];
int32_t g_occluderCount = 0;

// A list of frustums sharing one plane store.
struct FrustumSet {
    // Each range names a run of rows in planes. The runs are packed in the order they were added,
    // so setting both counts to 0 empties the set.
    struct Range {
        int32_t first, count;
    } frustums[RENDER_MAX_FRUSTUMS];
    float planes[RENDER_MAX_FRUSTUM_PLANES][4];
    int32_t frustumCount, planeCount;
};
// g_global holds the frustums that lead out of the buildings the camera stands in, g_thru those
// that pass right through a building seen from outside.
FrustumSet g_global, g_thru;

// The traversal of one building.
struct Traversal {
    float eye[3];
    D3DMATRIX world;
    const Occluder* records;
    int32_t recordCount;
    uint32_t bits;
    int32_t depth;
    int32_t cameraCell;
    bool inside, fromOutside, collectThru;
};
// Shared by every level of the render_VPT recursion: bits gathers the cells reached, depth counts
// the open calls, and inside and collectThru decide where a frustum that leaves the building is
// stored. It is reset before each building.
Traversal g_t;
bool g_cameraInside = false, g_outsideSeen = false;
float g_eye[3];
ViewRecord* g_view = nullptr;

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Positive on the side the normal points to; for a unit normal this is the distance. Frustum
// planes in this code keep what is positive, silhouette planes of an occluder what is negative.
float planeValue(const float p[4], const float x[3]) { return p[0] * x[0] + p[1] * x[1] + p[2] * x[2] + p[3]; }

void eyeOf(const ViewRecord* view, float out[3]) { math_GameToD3DVector(out, &view->pos); }

D3DMATRIX worldOf(const dcb* o)
{
    GameMatrix g;
    dcb_BuildMatrix(&g, o);
    D3DMATRIX m;
    math_GameToD3DMatrix(&m, &g);
    return m;
}

// The object's own radius wins over its model's; with neither the result is 0.
Fixed16 radiusOf(const dcb& o, const ModelRecord* m)
{
    if (o.radius > 0)
        return o.radius;
    return m ? m->header.radius : 0;
}

// The range test of the collectors: both horizontal distances within range + radius.
bool inRange(const ViewRecord* view, const GameVector& p, Fixed16 radius)
{
    // Worked in 64 bits, since the sum and the differences of two positions can exceed 32 bits.
    const int64_t range = static_cast<int64_t>(sky_FogDistance) + radius;
    return std::llabs(static_cast<int64_t>(p.x) - view->pos.x) <= range &&
        std::llabs(static_cast<int64_t>(p.y) - view->pos.y) <= range;
}

// The view test: false when culled; the entry's size, clip flags and view position otherwise.
bool viewTest(ViewRecord* view, const GameVector& world, Fixed16 radius, RenderListEntry* e)
{
    GameVector p;
    math_TransformVector(&view->toView, &world, &p);
    if (view_CullSphere(view, &p, radius) == VIEW_OUTSIDE) {
        if (!render_CullingOff)
            return false;
        // Unculled, what lies outside the view is drawn at the size its distance gives.
        const double dist = std::max(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z),
                                     std::max(double(radius), 65536.0));
        // The distance is never taken as less than the radius or one unit, which avoids a division
        // by zero. A radius of 2 units at 100 units with view->d at 400 gives 524288, or 8.0 in
        // 16.16; the cap keeps the cast within range.
        e->size = static_cast<Fixed16>(std::min(double(radius) * view->d * 65536.0 / dist, 2147483647.0));
        e->clip = VIEW_LEFT | VIEW_TOP;
        e->viewX = e->viewY = 0;
        e->viewZ = p.x;
        return true;
    }
    // view_CullSphere leaves its results in the view record, so they are copied before the next
    // test replaces them.
    e->size = view->projectedRadius;
    e->clip = view->cullResult;
    e->viewX = static_cast<int16_t>(p.x >> 16);
    e->viewY = static_cast<int16_t>(p.y >> 16);
    e->viewZ = p.z;
    return true;
}

// Gives -1 for an object outside pool 2 or past the end of the mask table, so callers must check
// before indexing g_cellMask.
int32_t buildingIndex(const dcb* o)
{
    const int64_t i = o - dcb_Pools.pool[2];
    return i >= 0 && i < dcb_Pools.count[2] && i < RENDER_CELL_MASKS ? static_cast<int32_t>(i) : -1;
}

// A link word names a building (bits 20-31) and its cell (bits 12-16).
dcb* linkedBuilding(uint32_t link, int32_t* cell)
{
    // The word 0x00503000 names building 5, cell 3. The cell is written even when the building
    // turns out not to exist.
    const uint32_t index = link >> 20;
    *cell = static_cast<int32_t>((link >> 12) & 31);
    if (index >= static_cast<uint32_t>(dcb_Pools.count[2]) || index >= RENDER_CELL_MASKS)
        return nullptr;
    dcb* b = &dcb_Pools.pool[2][index];
    return b->item ? b : nullptr;
}

// Cell bits stop below the flag bits: a cell past 27 names no bit.
uint32_t cellBit(int32_t cell) { return cell >= 0 && cell < 28 ? 1u << cell : 0u; }

// Any occluder record of a kind other than 0 counts as a sign of rooms, the same rule by which
// render_CollectBuildings marks an entry as interior.
bool hasInterior(const dcb* b)
{
    const ModelRecord* m = dcb_GetModel(b);
    for (int32_t k = 0; m && m->header.occluders && k < m->header.occluderCount; ++k)
        if (m->header.occluders[k].kind != 0)
            return true;
    return false;
}

// A link into a building without rooms (or a word that names none) hides nothing.
bool linkVisible(const dcb& o)
{
    for (uint32_t link : o.contact) {
        int32_t cell = 0;
        if (!link)
            continue;
        dcb* b = linkedBuilding(link, &cell);
        // One visible link is enough, so an object in a doorway between two cells shows when
        // either is seen. The index cannot be -1 here, because linkedBuilding has already checked
        // it against the pool and the mask table.
        if (!b || !hasInterior(b) || (g_cellMask[buildingIndex(b)] & cellBit(cell)))
            return true;
    }
    return false;
}

bool hasLink(const dcb& o) { return o.contact[0] || o.contact[1] || o.contact[2] || o.contact[3]; }

// Returns false and leaves the set as it was when either table has no room; each table keeps its
// last slot free.
bool appendFrustum(FrustumSet* set, const float (*planes)[4], int32_t count, const char* what)
{
    if (set->frustumCount >= RENDER_MAX_FRUSTUMS - 1) {
        char line[96];
        std::snprintf(line, sizeof line, "render_VPT() : too many global %s generated! [%ld]\n", what,
                      static_cast<long>(set->frustumCount));
        ghw_WriteLog(line);
        return false;
    }
    if (set->planeCount + count > RENDER_MAX_FRUSTUM_PLANES - 1) {
        char line[96];
        std::snprintf(line, sizeof line, "render_VPT() : too many global %s planes generated! [%ld]\n",
                      std::strcmp(what, "frustums") == 0 ? "frustum" : "viewthru", static_cast<long>(set->planeCount));
        ghw_WriteLog(line);
        return false;
    }
    set->frustums[set->frustumCount++] = {set->planeCount, count};
    std::memcpy(set->planes[set->planeCount], planes, sizeof(float) * 4 * static_cast<size_t>(count));
    set->planeCount += count;
    return true;
}

// The sphere must pass all planes of a frustum, but one frustum is enough. An empty range gives
// false.
bool insideAnyFrustum(const FrustumSet& set, int32_t first, int32_t count, const float c[3], float r)
{
    for (int32_t i = first; i < first + count && i < set.frustumCount; ++i)
        if (render_SphereInside(&set.planes[set.frustums[i].first], set.frustums[i].count, c, r))
            return true;
    return false;
}

void transformPoint(const D3DMATRIX& m, const float in[3], float out[3]) { math_TransformPointF(&m, in, out); }

// The object's centre in Direct3D world units and its radius.
void sphereOf(const dcb* o, float c[3], float* r)
{
    // Persons are tested around their position and everything else around its bound centre, as in
    // render_CollectObjects, so both tests see the same sphere.
    GameVector centre = o->pos.pos;
    if (!o->itemDef || o->itemDef->type != ITEM_PERSON)
        dcb_GetBoundCentre(&centre, o);
    math_GameToD3DVector(c, &centre);
    *r = static_cast<float>(radiusOf(*o, dcb_GetModel(o))) / 65536.0f;
}

// The eight corners of the object's collision box, in world space; false without one.
bool cornersOf(const dcb* o, float out[8][3])
{
    const ModelRecord* m = dcb_GetModel(o);
    if (!m || !m->header.collision)
        return false;
    const int32_t* b = m->header.collision->box; // game axes: min x, max x, min y, max y, min z, max z
    const D3DMATRIX w = worldOf(o);
    // Bits 0, 1 and 2 of i choose the maximum in x, y and z: corner 5 is max x, min y, max z. The
    // corners are turned with the object, so they fit a rotated box exactly.
    for (int i = 0; i < 8; ++i) {
        const GameVector g{b[(i & 1) ? 1 : 0], b[(i & 2) ? 3 : 2], b[(i & 4) ? 5 : 4]};
        float local[3];
        math_GameToD3DVector(local, &g);
        transformPoint(w, local, out[i]);
    }
    return true;
}

// Silhouette planes face out of the shadow volume, whatever way the model's
// faces are wound: the occluder's own centre lies behind each of them.
void orientSilhouette(float (*planes)[4], int32_t count, const Occluder& o, const D3DMATRIX& world)
{
    float c[3];
    transformPoint(world, o.centre, c);
    // Negating all four numbers turns the normal round without moving the plane.
    for (int32_t i = 0; i < count; ++i)
        if (planeValue(planes[i], c) > 0)
            for (int k = 0; k < 4; ++k)
                planes[i][k] = -planes[i][k];
}

// A record the collectors look at: in use, active, with a model, within range.
const ModelRecord* candidate(const ViewRecord* view, const dcb& o, Fixed16* radius)
{
    if (!o.item || (o.flags & 2) || !o.itemDef)
        return nullptr;
    const ModelRecord* m = dcb_GetModel(&o);
    if (!m)
        return nullptr;
    *radius = radiusOf(o, m);
    return inRange(view, o.pos.pos, *radius) ? m : nullptr;
}

} // namespace

// While this is not 0, viewTest keeps what lies outside the view, all cells of the buildings
// handled count as visible and render_TOC removes nothing but entries that are already empty.
int32_t render_CullingOff = 0;

// With radius 1, a centre at -0.5 passes a plane and one at -1.5 fails it. The test errs towards
// visible: a sphere near the corner of two planes can pass both while lying outside the frustum.
// With no planes everything is inside.
bool render_SphereInside(const float (*planes)[4], int32_t count, const float centre[3], float radius)
{
    for (int32_t i = 0; i < count; ++i)
        if (planeValue(planes[i], centre) < -radius)
            return false;
    return true;
}

// Reads the tag like a link word and checks it against the masks of the last
// render_BuildingVisibility; an index past the table gives 0.
int32_t render_RegionVisible(uint32_t tag)
{
    const uint32_t index = tag >> 20;
    return index < RENDER_CELL_MASKS && (g_cellMask[index] & cellBit(static_cast<int32_t>((tag >> 12) & 31))) ? 1 : 0;
}

// A word of 0 means no link and is sorted out first, because its bits would otherwise name
// building 0, cell 0.
dcb* render_LinkedBuilding(uint32_t link, int32_t* cell)
{
    int32_t c = 0;
    dcb* b = link ? linkedBuilding(link, &c) : nullptr;
    if (cell)
        *cell = b ? c : 0;
    return b;
}

// The cell masks and the frustums are not touched here; render_BuildingVisibility resets those
// itself.
void render_ClearLists()
{
    g_objectCount = g_personCount = g_buildingCount = 0;
    g_occluderCount = 0;
}

// Lists the buildings in view and, for the near ones, gathers the occluders worth testing. It adds
// to the lists, so render_ClearLists has to run first. The view and eye it stores are used by the
// later steps.
void render_CollectBuildings(ViewRecord* view, uint32_t)
{
    g_view = view;
    eyeOf(view, g_eye);
    // STANDIN(terraindraw): no terrain line-of-sight throttle yet; every building in the view is listed.
    for (int32_t i = 0; i < dcb_Pools.count[2] && g_buildingCount < RENDER_MAX_BUILDINGS; ++i) {
        dcb& o = dcb_Pools.pool[2][i];
        Fixed16 r = 0;
        const ModelRecord* m = candidate(view, o, &r);
        if (!m || o.itemDef->type != ITEM_BUILDING)
            continue;
        GameVector centre = o.pos.pos;
        dcb_GetBoundCentre(&centre, &o);
        RenderListEntry e{&o, 0, 0, 0, 0, 0, 0};
        if (!viewTest(view, centre, r, &e))
            continue;
        const ModelFileHeader& h = m->header;
        const bool near =
            std::llabs(static_cast<int64_t>(o.pos.pos.x) - view->pos.x) < RENDER_OCCLUDER_RANGE * 65536LL &&
            std::llabs(static_cast<int64_t>(o.pos.pos.y) - view->pos.y) < RENDER_OCCLUDER_RANGE * 65536LL;
        for (int32_t k = 0; k < h.occluderCount && h.occluders; ++k)
            if (h.occluders[k].kind != 0)
                e.interior = 1;
        if (near && h.occluders) {
            const D3DMATRIX w = worldOf(&o);
            for (int32_t k = 0; k < h.occluderCount && g_occluderCount < RENDER_MAX_OCCLUDERS; ++k) {
                const Occluder& oc = h.occluders[k];
                // Kinds 2 and 3 are the portals render_VPT walks through; kinds 0 and 1 are the
                // ones that can hide things.
                if (oc.kind > 1)
                    continue;
                float c[3];
                transformPoint(w, oc.centre, c);
                GameVector cg, cv;
                math_D3DToGameVector(&cg, c);
                math_TransformVector(&view->toView, &cg, &cv);
                if (view_CullSphere(view, &cv, static_cast<Fixed16>(oc.radius * 65536.0f)) == VIEW_OUTSIDE)
                    continue;
                const float d[3] = {c[0] - g_eye[0], c[1] - g_eye[1], c[2] - g_eye[2]};
                const float dist2 = dot3(d, d);
                // The squared ratio of radius to distance stands for the apparent size: radius 5
                // at distance 50 gives 0.01 and is dropped, at distance 25 it gives 0.04 and
                // stays. An eye exactly at the centre gets a very large ratio instead of a
                // division by zero.
                const float ratio = dist2 > 0 ? oc.radius * oc.radius / dist2 : 1e6f;
                if (ratio <= 0.01f)
                    continue;
                // A ratio of 0.04 with flatness 0.5 gives a priority of about 335544; the cap
                // keeps the cast from overflowing.
                const double p = std::min(static_cast<double>(ratio) * oc.flatness * 16777216.0, 2147483647.0);
                g_occluders[g_occluderCount++] = {&o, &oc, static_cast<int32_t>(p), 0, 0};
            }
        }
        g_buildings[g_buildingCount++] = e;
    }
}

// Keeps the occluders with the highest priority, which bounds the work of render_TOC, as it may
// try every kept one for each object. It must run before render_BuildingVisibility, which marks
// buildings and stores ranges by the entries of this array.
void render_SortOccluders()
{
    std::stable_sort(
        g_occluders, g_occluders + g_occluderCount,
        [](const RenderOccluderEntry& a, const RenderOccluderEntry& b) { return a.priority > b.priority; });
    g_occluderCount = std::min<int32_t>(g_occluderCount, RENDER_KEPT_OCCLUDERS);
}

// Both masks ask for all of their bits, so 0 lets everything through. Objects with links need the
// cell masks of this view, so render_BuildingVisibility has to run first.
void render_CollectObjects(ViewRecord* view, int32_t pool, uint32_t attributes, uint32_t flags)
{
    g_view = view;
    eyeOf(view, g_eye);
    for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
        dcb& o = dcb_Pools.pool[pool][i];
        Fixed16 r = 0;
        if (!candidate(view, o, &r) || (o.flags & flags) != flags || (o.itemDef->attrib & attributes) != attributes)
            continue;
        // What stands in rooms nobody can see is dropped here, before the costlier view test.
        if (hasLink(o) && !linkVisible(o))
            continue;
        if (o.itemDef->type == ITEM_BUILDING)
            continue;
        GameVector centre = o.pos.pos;
        if (o.itemDef->type != ITEM_PERSON)
            dcb_GetBoundCentre(&centre, &o);
        RenderListEntry e{&o, 0, 0, 0, 0, 0, 0};
        if (!viewTest(view, centre, r, &e))
            continue;
        if (o.itemDef->type == ITEM_PERSON) {
            // A person at a projected size of 0.75 (0xC000) or less is left out, before any LOD
            // scale is applied.
            if (e.size > 0xC000 && g_personCount < RENDER_MAX_PERSONS)
                g_persons[g_personCount++] = e;
        } else if (g_objectCount < RENDER_MAX_OBJECTS) {
            g_objects[g_objectCount++] = e;
        }
    }
}

// Walks from a cell through each portal that the current planes do not rule out, marks the cell
// behind it and goes on with a narrower frustum. Cell 0 is the outside: kind 2 portals join it to
// a cell, kind 3 portals join two cells. The planes are in world space, with the visible side
// positive.
int32_t render_VPT(int32_t cell, const float (*planes)[4], int32_t n)
{
    // Nothing records which cells were already visited, so this limit is what ends the recursion
    // where cells connect in a ring.
    if (g_t.depth > RENDER_MAX_DEPTH)
        return 0;
    for (int32_t k = 0; k < g_t.recordCount; ++k) {
        const Occluder& o = g_t.records[k];
        if (o.kind != 2 && o.kind != 3)
            continue;
        if (cell == 0 ? o.kind != 2 : (o.kind == 3 && o.cellA != cell && o.cellB != cell))
            continue;
        if (cell != 0 && o.kind == 2 && o.cellA != cell && o.cellB != cell)
            continue;
        // The tests below need at least one point: with none, the combined out-code would stay all
        // ones.
        if (o.pointCount < 1 || o.faceCount < 1 || !o.points || !o.planes || !o.faces)
            continue;
        // Facing: a flat portal by its plane, seen from the side the traversal
        // comes from; a portal with a volume faces away while the eye stands in it.
        float n0[3], p0[3];
        math_RotateVectorF(&g_t.world, o.planes[o.faces[0].plane], n0);
        transformPoint(g_t.world, o.points[o.faces[0].point], p0);
        float facing = 0;
        if (o.planeCount > 1) {
            bool in = true;
            for (int32_t i = 0; i < o.planeCount && in; ++i) {
                const float* lp = o.planes[i];
                const float onPlane[3] = {-lp[3] * lp[0], -lp[3] * lp[1], -lp[3] * lp[2]};
                float n[3], q[3];
                math_RotateVectorF(&g_t.world, lp, n);
                transformPoint(g_t.world, onPlane, q);
                const float toEye[3] = {g_t.eye[0] - q[0], g_t.eye[1] - q[1], g_t.eye[2] - q[2]};
                in = dot3(n, toEye) <= 0;
            }
            facing = in ? 1.0f : -1.0f;
        } else {
            const float toPortal[3] = {p0[0] - g_t.eye[0], p0[1] - g_t.eye[1], p0[2] - g_t.eye[2]};
            facing = dot3(n0, toPortal);
            if (cell != 0 && cell == o.cellA)
                facing = -facing;
        }
        // Out-codes of the portal's points against the current planes.
        uint64_t all = ~0ull, any = 0;
        // A bit left in all means that every point lies outside that one plane, so the portal
        // cannot be seen. Codes 01 and 11 leave 01 and skip the portal; codes 01 and 10 leave 0 in
        // all and 11 in any, so it is kept and both planes are passed on.
        for (int32_t v = 0; v < o.pointCount; ++v) {
            float p[3];
            transformPoint(g_t.world, o.points[v], p);
            uint64_t code = 0;
            for (int32_t i = 0; i < n && i < 64; ++i)
                if (planeValue(planes[i], p) < 0)
                    code |= 1ull << i;
            all &= code;
            any |= code;
        }
        if (all)
            continue;
        const int32_t behind = cell == o.cellA ? o.cellB : o.cellA;
        g_t.bits |= cellBit(behind);
        // The new frustum: planes through the eye and the portal's outline,
        // the current planes that clipped it, and the portal's own plane.
        float side[MODEL_OCCLUDER_LIST][4], back[MODEL_OCCLUDER_LIST][4];
        int32_t ns = 0, nb = 0;
        model_GetOccluderPlanes(&o, &g_t.world.m[0][0], g_t.eye, side, &ns, back, &nb);
        // After this the side planes point outwards whatever the winding, which is why they are
        // added below with their sign reversed.
        orientSilhouette(side, ns, o, g_t.world);
        float fr[RENDER_MAX_PORTAL_PLANES][4];
        int32_t nf = 0;
        bool overflow = false;
        auto add = [&](const float* p, float sign) {
            if (nf >= RENDER_MAX_PORTAL_PLANES - 1) {
                overflow = true;
                return;
            }
            for (int c = 0; c < 4; ++c)
                fr[nf][c] = p[c] * sign;
            ++nf;
        };
        for (int32_t i = 0; i < ns; ++i)
            add(side[i], -1.0f); // inside the outline is inside the frustum
        // A plane with every portal point on its visible side is not carried on, which keeps the
        // plane count from growing at each portal.
        for (int32_t i = 0; i < n && i < 64; ++i)
            if (any & (1ull << i))
                add(planes[i], 1.0f);
        // The portal's own plane, facing away from the eye: for a volume the
        // far face that looks most along the line of sight.
        float own[4] = {n0[0], n0[1], n0[2], -dot3(n0, p0)};
        if (o.planeCount > 1 && nb > 0) {
            float c[3];
            transformPoint(g_t.world, o.centre, c);
            const float los[3] = {c[0] - g_t.eye[0], c[1] - g_t.eye[1], c[2] - g_t.eye[2]};
            int32_t best = 0;
            for (int32_t i = 1; i < nb; ++i)
                if (dot3(back[i], los) > dot3(back[best], los))
                    best = i;
            std::memcpy(own, back[best], sizeof own);
        }
        // The eye has to end up on the negative side, so that only what lies beyond the portal
        // passes this plane.
        if (planeValue(own, g_t.eye) > 0)
            for (float& c : own)
                c = -c;
        add(own, 1.0f);
        // A frustum that lost planes is wider, not narrower, so it lets more through rather than
        // hiding something visible.
        if (overflow)
            ghw_WriteLog("render_VPT() : too many planes generated!\n");
        // A kind 2 portal reached from within a cell leads outside and ends the walk there. Its
        // frustum is kept for render_TOC: in g_global when the camera is in this building, in
        // g_thru when the view entered from outside and view-throughs are wanted.
        if (cell == 0 || o.kind == 3) {
            ++g_t.depth;
            render_VPT(behind, fr, nf);
            --g_t.depth;
        } else if (g_t.inside) {
            appendFrustum(&g_global, fr, nf, "frustums");
        } else if (g_t.collectThru) {
            appendFrustum(&g_thru, fr, nf, "viewthrus");
        }
    }
    return 0;
}

namespace {

void traverseFromOutside(dcb* b, int32_t index, const ModelRecord* m, bool collectThru)
{
    g_t = Traversal{};
    std::memcpy(g_t.eye, g_eye, sizeof g_eye);
    g_t.world = worldOf(b);
    g_t.records = m->header.occluders;
    g_t.recordCount = m->header.occluders ? m->header.occluderCount : 0;
    g_t.bits = 1;
    g_t.fromOutside = true;
    g_t.collectThru = collectThru;
    // If g_thru held 3 frustums and the walk adds 2, the building's kind 1 occluders get first 3
    // and count 2.
    const int32_t thruBefore = g_thru.frustumCount;
    render_VPT(0, g_view->worldPlanes, 5);
    // Or-ing keeps the view-through flag set earlier. The from-outside flag is what lets
    // render_TOC use the building's kind 1 occluders.
    g_cellMask[index] |= g_t.bits | RENDER_CELL_FROM_OUTSIDE;
    if (collectThru)
        for (int32_t k = 0; k < g_occluderCount; ++k)
            if (g_occluders[k].building == b && g_occluders[k].occluder->kind == 1) {
                g_occluders[k].thruFirst = thruBefore;
                g_occluders[k].thruCount = g_thru.frustumCount - thruBefore;
            }
}

// Handles every listed building except those already walked from the inside. View-through frustums
// are collected only when withThru is set, which is when the camera is in no building.
void handleOutside(bool withThru, const dcb* const* skip, int32_t skipCount)
{
    for (int32_t i = 0; i < g_buildingCount; ++i) {
        RenderListEntry& e = g_buildings[i];
        if (!e.object || std::find(skip, skip + skipCount, e.object) != skip + skipCount)
            continue;
        const int32_t index = buildingIndex(e.object);
        if (index < 0)
            continue;
        if (render_CullingOff) {
            g_cellMask[index] |= RENDER_CELLS_ALL;
            continue;
        }
        // A hidden building has its list entry cleared by this call, so it is neither walked nor
        // drawn.
        if (render_TOC(&e))
            continue;
        const ModelRecord* m = dcb_GetModel(e.object);
        const bool thru = (g_cellMask[index] & RENDER_CELL_VIEWTHRU) != 0;
        // With no rooms and no kind 1 occluder there is nothing to walk through, so all cells
        // count as visible.
        if (!e.interior && !thru) {
            g_cellMask[index] |= RENDER_CELLS_ALL;
            continue;
        }
        if (m)
            traverseFromOutside(e.object, index, m, withThru && thru);
    }
}

} // namespace

// Marks the buildings that have kind 1 occluders, walks the ones the camera stands in from its
// cell, then the rest from outside. It works on the building and occluder lists, so both must be
// complete and sorted.
void render_BuildingVisibility(ViewRecord* view)
{
    g_view = view;
    eyeOf(view, g_eye);
    std::memset(g_cellMask, 0, sizeof g_cellMask);
    for (int32_t k = 0; k < g_occluderCount; ++k)
        if (g_occluders[k].occluder->kind == 1) {
            const int32_t index = buildingIndex(g_occluders[k].building);
            if (index >= 0)
                g_cellMask[index] |= RENDER_CELL_VIEWTHRU;
        }
    uint32_t links[4] = {};
    int32_t linkCount = 0;
    obj_BuildingContactAt(&view->pos, links, &linkCount);
    g_global.frustumCount = g_global.planeCount = 0;
    g_thru.frustumCount = g_thru.planeCount = 0;
    g_cameraInside = g_outsideSeen = false;
    const dcb* traversed[4] = {};
    int32_t traversedCount = 0;
    for (int32_t l = 0; l < linkCount && l < 4; ++l) {
        int32_t cell = 0;
        dcb* b = links[l] ? linkedBuilding(links[l], &cell) : nullptr;
        const ModelRecord* m = b ? dcb_GetModel(b) : nullptr;
        // A cell number without a mask bit (28 or more) is treated as if the camera were not in
        // that building.
        if (!m || !cellBit(cell))
            continue;
        g_cameraInside = true;
        g_t = Traversal{};
        std::memcpy(g_t.eye, g_eye, sizeof g_eye);
        g_t.world = worldOf(b);
        g_t.records = m->header.occluders;
        g_t.recordCount = m->header.occluders ? m->header.occluderCount : 0;
        g_t.bits = cellBit(cell);
        g_t.inside = true;
        g_t.cameraCell = cell;
        render_VPT(cell, view->worldPlanes, 5);
        // Or-ing matters when two contacts name different cells of the same building: the cells
        // seen from both add up.
        g_cellMask[buildingIndex(b)] |= render_CullingOff ? RENDER_CELLS_ALL : g_t.bits;
        traversed[traversedCount++] = b;
    }
    // Runs last because its calls to render_TOC test against the frustums that the walks above
    // have put in g_global.
    handleOutside(!g_cameraInside, traversed, traversedCount);
}

// Returns 1 and clears the entry's object when it cannot be seen. First the frustums leading out
// of the camera's building are tried, then each kept occluder until one hides the object. It
// relies on the eye, masks and frustums of the last visibility pass.
int32_t render_TOC(RenderListEntry* entry)
{
    dcb* o = entry->object;
    if (!o)
        return 1;
    if (render_CullingOff)
        return 0;
    float c[3], r = 0;
    sphereOf(o, c, &r);
    bool culled = false;
    // From inside a building, the rest of the world shows only through its portals, so the sphere
    // must lie in at least one of the frustums that lead out.
    if (g_global.frustumCount > 0)
        culled = !insideAnyFrustum(g_global, 0, g_global.frustumCount, c, r);
    else
        culled = g_cameraInside && !g_outsideSeen;
    for (int32_t k = 0; !culled && k < g_occluderCount; ++k) {
        const RenderOccluderEntry& oc = g_occluders[k];
        // A building must not be hidden by its own occluders.
        if (oc.building == o)
            continue;
        const int32_t index = buildingIndex(oc.building);
        // A kind 1 occluder counts only if its building was walked from outside, since that walk
        // finds the openings one can see through it.
        if (oc.occluder->kind == 1 && (index < 0 || !(g_cellMask[index] & RENDER_CELL_FROM_OUTSIDE)))
            continue;
        const D3DMATRIX w = worldOf(oc.building);
        float side[MODEL_OCCLUDER_LIST][4], back[MODEL_OCCLUDER_LIST][4];
        int32_t ns = 0, nb = 0;
        model_GetOccluderPlanes(oc.occluder, &w.m[0][0], g_eye, side, &ns, back, &nb);
        orientSilhouette(side, ns, *oc.occluder, w);
        if (ns >= RENDER_MAX_OCCLUDER_PLANES || nb >= RENDER_MAX_OCCLUDER_PLANES) {
            ghw_WriteLog("render_TOC() : too many planes generated!\n");
            ns = std::min<int32_t>(ns, RENDER_MAX_OCCLUDER_PLANES);
            nb = std::min<int32_t>(nb, RENDER_MAX_OCCLUDER_PLANES);
        }
        bool beyond = false;
        for (int32_t i = 0; i < nb && !beyond; ++i)
            beyond = planeValue(back[i], c) > 0;
        // The centre must lie past at least one back plane, or the object may stand in front of
        // the occluder. Without side planes there is no shadow volume to be inside of.
        if (!beyond || ns == 0)
            continue;
        // With radius 2, plane values of -5 and -3 put the whole sphere in the shadow. At -5 and
        // -1 it reaches across the second plane, and all eight box corners must lie behind every
        // side plane; an object without a collision box then stays visible.
        bool inside = true;
        for (int32_t i = 0; i < ns; ++i) {
            const float v = planeValue(side[i], c);
            if (v <= -r)
                continue;
            // The sphere reaches across this plane: its centre must be behind
            // it (or an earlier one), and then its box decides.
            inside = false;
            if (v < 0 || i > 0) {
                float corners[8][3];
                if (cornersOf(o, corners)) {
                    inside = true;
                    for (int q = 0; q < 8 && inside; ++q)
                        for (int32_t j = 0; j < ns && inside; ++j)
                            inside = planeValue(side[j], corners[q]) <= 0;
                }
            }
            break;
        }
        if (!inside)
            continue;
        // An object behind the occluder stays when its sphere lies in one of the building's
        // view-through frustums; with no such frustum it is culled.
        culled = !(oc.thruCount > 0 && insideAnyFrustum(g_thru, oc.thruFirst, oc.thruCount, c, r));
    }
    if (culled)
        entry->object = nullptr;
    return culled ? 1 : 0;
}

// The order matters: occluders are sorted before the walks store ranges in them, and the cell
// masks are ready before objects are checked against them. Pool 2 is also passed to the object
// collector, which takes from it whatever is not a building.
void render_Visibility(ViewRecord* view)
{
    render_ClearLists();
    render_CollectBuildings(view, 0);
    render_SortOccluders();
    render_BuildingVisibility(view);
    render_CollectObjects(view, 2, 0, 0);
    render_CollectObjects(view, 0, 0, 0);
    render_CollectObjects(view, 1, 0, 0);
    scar_CollectVisible(view);
}

uint32_t render_CellMask(int32_t i) { return i >= 0 && i < RENDER_CELL_MASKS ? g_cellMask[i] : 0; }

const RenderOccluderEntry* render_GetOccluders(int32_t* count)
{
    *count = g_occluderCount;
    return g_occluders;
}

int32_t render_FrustumCount() { return g_global.frustumCount; }

// Returns the live array, so an object cleared by render_TOC stays cleared for later readers.
// Culling does not lower the count, so every walk over a list must skip null objects. Any value
// other than 0 or 1 gives the buildings.
RenderListEntry* render_ListEntries(int32_t which, int32_t* count)
{
    switch (which) {
    case 0:
        *count = g_objectCount;
        return g_objects;
    case 1:
        *count = g_personCount;
        return g_persons;
    default:
        *count = g_buildingCount;
        return g_buildings;
    }
}

const RenderListEntry* render_GetList(int32_t which, int32_t* count) { return render_ListEntries(which, count); }
