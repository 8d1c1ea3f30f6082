// The terrain mesh: the quadtree over the height pyramid, the per-frame patch
// selection of the 11 x 11 sectors around the eye, the geometry requests and
// look-ahead prefetch, and the draw passes of the selected patches.
#include <cmath>
#include <cstring>

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/target.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "terrain_fx/terrain/foliage.h"
#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/terrain/lodcache.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"

namespace {

PolytrnData& T = polytrn_data;

// A 1024-unit root split down to 16-unit cells has 1 + 4 + 16 + 64 + 256 + 1024 + 4096 = 5461
// nodes, so the pool fits that tree exactly.
constexpr int kNodes = 5461;
// Serves twice: as the number of new prefetch requests allowed after a view build starts, and as
// the budget handed to the cache for each depth of the visible patches.
constexpr int kRequestBudget = 999;

// Nodes are handed out in sequence and never freed one by one. Building a new tree reuses the same
// storage, so node pointers from an earlier tree then refer to different nodes.
TerrainNode g_nodes[kNodes];
int g_nodeCount;
TerrainNode* g_root;
int g_deepest;
// Inward normals of the four side planes in camera space. A point is inside a plane when its dot
// product with the normal is zero or more.
float g_planes[4][3];

// The result of one selection. The lists have fixed capacity and further entries are dropped
// without an error. Patches point into the node pool, so the lists must not outlive the tree.
struct Lists {
    TerrainPatch draw[polytrn_MaxPatches];
    int32_t drawCount;
    TerrainPatch prefetch[polytrn_MaxPatches];
    int32_t prefetchCount;
    uint32_t requests[polytrn_Depths][polytrn_MaxRequests];
    int32_t requestCount[polytrn_Depths];
    TerrainPatch detail[polytrn_MaxDetail];
    int32_t detailCount;
    uint32_t foliage[polytrn_MaxDetail];
    int32_t foliageCount;
};
Lists L;

uint32_t g_frame;
float g_lodScale = 1.0f;
// Keeps its last value when a view brings no positive far distance.
float g_far = 2000.0f;
int32_t g_requestsLeft;
float g_prevEye[3];
float g_prevView[16];
bool g_havePrev;

// The sector being selected.
int32_t g_sectorX, g_sectorZ;
// Set while an empty sector is handled. Node heights then count as zero, and bit 31 of the packed
// key tells the flat tile from the terrain tile of the same node.
bool g_flat;

// Transforms a node's centre to camera space as a row vector, with the translation in the fourth
// matrix row. The node itself is sector-local, so the current sector's offset is added first.
float* viewCentre(const TerrainNode* n, const float* m, float out[3])
{
    float x = n->centre[0] + (float)g_sectorX, y = g_flat ? 0.0f : n->centre[1], z = n->centre[2] + (float)g_sectorZ;
    for (int c = 0; c < 3; ++c)
        out[c] = x * m[0 * 4 + c] + y * m[1 * 4 + c] + z * m[2 * 4 + c] + m[3 * 4 + c];
    return out;
}

// Takes a node from the pool and builds its subtree depth first. Returns null when the pool is
// used up, which is why users of the children test them for null.
TerrainNode* createNode(int32_t size, int32_t row, int32_t column, int32_t depth)
{
    if (g_nodeCount >= kNodes || size < 1)
        return nullptr;
    TerrainNode* n = &g_nodes[g_nodeCount++];
    std::memset(n, 0, sizeof *n);
    n->depth = depth;
    n->firstRow = row;
    n->firstColumn = column;
    n->size = size;
    float lo = 0.0f, hi = 0.0f;
    // Pyramid cells double in size per level, from 4 units at level 1 to 16 at level 3, so under a
    // 1024-unit root a node covers exactly one cell of level 9 - depth. A 16-unit node at depth 6,
    // row 48, column 32 reads level 3 with 64 cells per row: cell 3 * 64 + 2 = 194, at byte 388.
    int level = 9 - depth;
    if (level >= 0 && level < polytrn_MipLevels && T.mipLevel[level]) {
        int per = 1024 / size;
        const uint8_t* cell = T.mipLevel[level] + 2 * (per * (row / size) + column / size);
        // A cell holds its low and high height in half units, so a byte of 40 means 20 units.
        lo = (float)cell[0] * 0.5f;
        hi = (float)cell[1] * 0.5f;
    }
    // Boxes are relative to their 512-unit sector, not to the 1024-unit array: row 768 becomes x =
    // 256. One quadrant can therefore stand in for many sectors, with the sector offset added at
    // use.
    float x0 = depth == 0 ? 0.0f : (float)(row & 511), z0 = depth == 0 ? 0.0f : (float)(column & 511);
    n->boxMin[0] = x0;
    n->boxMin[1] = lo;
    n->boxMin[2] = z0;
    n->boxMax[0] = x0 + (float)size;
    n->boxMax[1] = hi;
    n->boxMax[2] = z0 + (float)size;
    float d2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
        n->centre[c] = 0.5f * (n->boxMin[c] + n->boxMax[c]);
        d2 += (n->centre[c] - n->boxMin[c]) * (n->centre[c] - n->boxMin[c]);
    }
    // Half the box diagonal, so the sphere around the centre encloses the whole box and can be
    // used to reject it.
    n->radius = std::sqrt(d2);
    g_deepest = depth > g_deepest ? depth : g_deepest;
    int32_t h = size / 2;
    bool children = size > 64 || size == 64 || size == 32;
    // Nodes of 64 units and less are patches, where the selection stops splitting. The 64 and
    // 32-unit ones still get children, because the foliage collection descends to the 16-unit
    // cells.
    if (size <= 64)
        n->patch = 1;
    if (size <= 16 || !children) {
        n->finest = 1;
        return n;
    }
    // The child order is a contract with the sector values: bit 0 of the index adds half the size
    // to the row, bit 1 to the column. Sector value v selects root child v - 1, so reordering
    // these calls would show the wrong quadrant.
    n->children[0] = createNode(h, row, column, depth + 1);
    n->children[1] = createNode(h, row + h, column, depth + 1);
    n->children[2] = createNode(h, row, column + h, depth + 1);
    n->children[3] = createNode(h, row + h, column + h, depth + 1);
    return n;
}

// Looks up the 16 x 16 sector table. A zero mask wraps the index, so -1 reads entry 15. Otherwise
// an index with masked bits set is clamped to the nearer edge.
uint32_t sectorAt(int32_t row, int32_t column)
{
    auto fix = [](int32_t i, int32_t mask) {
        if (!mask)
            return i & 15;
        return (i & mask) ? (i < 0 ? 0 : 15) : i;
    };
    return T.sectors[fix(row, T.maskY)][fix(column, T.maskX)];
}

// Row in the low half, column from bit 16, flat flag in bit 31. Row 64, column 128 gives
// 0x00800040, or 0x80800040 when flat. The sector is not part of the key, so sectors showing the
// same quadrant share their tiles.
uint32_t packedOf(const TerrainNode* n)
{
    return (uint32_t)n->firstRow | (uint32_t)n->firstColumn << 16 | (g_flat ? 0x80000000u : 0u);
}

// Horizontal distance to the nearest edge of the box, zero above its footprint, combined with the
// vertical distance to the centre height rather than to the top or bottom of the box.
float boxDistance(const TerrainNode* n, const float* eye, bool flat)
{
    auto axis = [](float e, float lo, float hi) { return e < lo ? lo - e : e > hi ? e - hi : 0.0f; };
    float dx = axis(eye[0], n->boxMin[0] + (float)g_sectorX, n->boxMax[0] + (float)g_sectorX);
    float dz = axis(eye[2], n->boxMin[2] + (float)g_sectorZ, n->boxMax[2] + (float)g_sectorZ);
    float dy = std::fabs((flat ? 0.0f : n->centre[1]) - eye[1]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Queues a tile key for its depth and drops it when the depth is out of range or the list is full.
// The unique scan is linear in the list length, and the visible pass does without it.
void addRequest(int depth, uint32_t packed, bool unique)
{
    if (depth < 0 || depth >= polytrn_Depths)
        return;
    int32_t& n = L.requestCount[depth];
    if (unique)
        for (int32_t k = 0; k < n; ++k)
            if (L.requests[depth][k] == packed)
                return;
    if (n < polytrn_MaxRequests)
        L.requests[depth][n++] = packed;
}

// Runs the selection for the sectors around the eye, in mode 0 for drawing and mode 1 for
// prefetching. It sets the sector globals that the node tests read, so those tests have no meaning
// before it.
void selectSectors(const TerrainView* view, int mode)
{
    int32_t ex = (int32_t)view->eye[0] >> 9, ez = (int32_t)view->eye[2] >> 9;
    if (!g_root)
        return;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) {
            int32_t sx = ex + i, sz = ez + j;
            // World x runs along the table's rows and world z along its columns, hence originY
            // goes with x and originX with z.
            uint32_t v = sectorAt(sx - T.originY, sz - T.originX);
            g_sectorX = sx * 512;
            g_sectorZ = sz * 512;
            if (v >= 1 && v <= 4) {
                g_flat = false;
                if (g_root->children[v - 1])
                    polytrn_SelectPatches(g_root->children[v - 1], view, mode);
            } else if (v == 0 && !view->clipMode && g_root->children[0]) {
                // An empty sector borrows the first quadrant's nodes as flat ground at height
                // zero. Clip mode leaves such sectors out.
                g_flat = true;
                polytrn_SelectPatches(g_root->children[0], view, mode);
            }
        }
}

// Passes the queued keys to the cache, coarse depths first. With stopAtFirst it ends after the
// first depth that reports work done, which keeps the cost of a look-ahead step small.
int32_t requestAll(int32_t budgetEach, bool stopAtFirst)
{
    int32_t decoded = 0;
    for (int d = 0; d < polytrn_Depths; ++d) {
        if (!L.requestCount[d])
            continue;
        decoded += lodcache_Request(d, L.requests[d], L.requestCount[d], budgetEach);
        if (stopAtFirst && decoded)
            break;
    }
    return decoded;
}

void takeView(const TerrainView* view)
{
    g_lodScale = polytrn_GetDetailFactor() * view->lodMultiplier;
    if (view->farDistance > 0.0f)
        g_far = view->farDistance;
}

// Building a tile texture happens between saving and restoring the default target, so the caller's
// target is current again afterwards.
void buildTextures(const TerrainPatch* list, int32_t count)
{
    ghw_SaveDefaultTarget();
    for (int32_t k = 0; k < count; ++k)
        polytrn_BuildTileTexture(list[k].depth, list[k].packed, list[k].sectorX, list[k].sectorZ);
    ghw_RestoreDefaultTarget();
}

void setTranslation(float x, float z)
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    m.m[3][0] = x;
    m.m[3][2] = z;
    gsys_SetWorldMatrix(&m);
}

void drawGeometry(GpuDevice* dev, const TileGeometryRef& g)
{
    dev->SetStreamSource(0, g.vb, lod_VertexBytes);
    dev->SetIndices(g.ib, (uint32_t)g.baseVertex);
    // A strip of n indices holds n - 2 triangles, a list n / 3. The test below keeps an empty or
    // too short range from turning into a huge unsigned count.
    int32_t prims = g.kind ? g.indexCount - 2 : g.indexCount / 3;
    if (prims > 0)
        dev->DrawIndexedPrimitive(g.kind ? GPU_PT_TRIANGLESTRIP : GPU_PT_TRIANGLELIST, 0, (uint32_t)g.vertexRange,
                                  (uint32_t)g.firstIndex, (uint32_t)prims);
}

// The diffuse colour stays black and carries just the alpha, so the ambient term alone brings in
// the given colour.
void setLitMaterial(GpuDevice* dev, const float* ambient)
{
    GpuMaterial m{};
    m.ambient = GpuColorValue{ambient[0], ambient[1], ambient[2], ambient[3]};
    m.diffuse.a = 1.0f;
    dev->SetMaterial(&m);
}

// The corners are sorted again per component after the conversion, because a change of axes can
// turn a minimum into a maximum.
void boxToGame(const TerrainNode* n, bool flat, GameVector* lo, GameVector* hi)
{
    float a[3] = {n->boxMin[0] + (float)g_sectorX, flat ? 0.0f : n->boxMin[1], n->boxMin[2] + (float)g_sectorZ};
    float b[3] = {n->boxMax[0] + (float)g_sectorX, flat ? 0.0f : n->boxMax[1], n->boxMax[2] + (float)g_sectorZ};
    GameVector p, q;
    math_D3DToGameVector(&p, a);
    math_D3DToGameVector(&q, b);
    *lo = GameVector{p.x < q.x ? p.x : q.x, p.y < q.y ? p.y : q.y, p.z < q.z ? p.z : q.z};
    *hi = GameVector{p.x > q.x ? p.x : q.x, p.y > q.y ? p.y : q.y, p.z > q.z ? p.z : q.z};
}

} // namespace

// Replaces the current tree. The static pool is reused, so pointers into the previous tree must no
// longer be in use.
TerrainNode* polytrn_CreateTree(int32_t size, int32_t smallest, int32_t row, int32_t column)
{
    (void)smallest; // the patch side is fixed at 64 by the stream's smallest tile
    g_nodeCount = 0;
    g_deepest = 0;
    g_root = createNode(size, row, column, 0);
    const float r45 = 45.0f * 3.14159f / 180.0f, r37 = 37.5f * 3.14159f / 180.0f;
    // With 45 degrees a point is inside while |x| <= z, a 90 degree opening. With 37.5 degrees it
    // is inside while |y| <= 0.767 z, a 75 degree opening. These are constants and do not follow
    // the view's projection.
    const float planes[4][3] = {{std::cos(r45), 0.0f, std::sin(r45)},
                                {-std::cos(r45), 0.0f, std::sin(r45)},
                                {0.0f, -std::cos(r37), std::sin(r37)},
                                {0.0f, std::cos(r37), std::sin(r37)}};
    std::memcpy(g_planes, planes, sizeof planes);
    // Without this the next frame could extrapolate its look-ahead from a camera position that
    // belongs to the earlier tree.
    g_havePrev = false;
    return g_root;
}

void polytrn_FreeTree()
{
    g_root = nullptr;
    g_nodeCount = 0;
    g_deepest = 0;
    // The lists hold pointers to nodes, so they are emptied together with the tree.
    std::memset(&L, 0, sizeof L);
}

TerrainNode* polytrn_GetTree() { return g_root; }

uint32_t polytrn_GetFrame() { return g_frame; }

// Tests the eight box corners, bits 0, 1 and 2 of k choosing the maximum in x, y and z: k = 5 is
// max x, min y, max z. One corner on the inner side is enough to answer 0. Uses the current sector
// and flat flag.
int polytrn_BoxOutsidePlane(const TerrainNode* n, const float plane[3], const TerrainView* view)
{
    for (int k = 0; k < 8; ++k) {
        float x = ((k & 1) ? n->boxMax[0] : n->boxMin[0]) + (float)g_sectorX;
        float y = g_flat ? 0.0f : ((k & 2) ? n->boxMax[1] : n->boxMin[1]);
        float z = ((k & 4) ? n->boxMax[2] : n->boxMin[2]) + (float)g_sectorZ;
        const float* m = view->view;
        float v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
        if (plane[0] * v[0] + plane[1] * v[1] + plane[2] * v[2] >= 0.0f)
            return 0;
    }
    return 1;
}

// Culls a node, then either splits it into its children or records it as a patch. Mode 0 fills the
// draw, request and detail lists; any other mode fills the prefetch list and adds requests that
// are not queued yet.
void polytrn_SelectPatches(const TerrainNode* node, const TerrainView* view, int mode)
{
    float c[3];
    viewCentre(node, view->view, c);
    const float r = node->radius, vz = c[2];
    if (vz - r > g_far || vz + r < 0.0f)
        return;
    // A whole sector whose centre lies beyond the far distance by more than a quarter radius is
    // split regardless of detail, so that its far children can be rejected one by one.
    bool force = node->depth == 1 && vz - g_far > r / 4.0f;
    for (const float* p : g_planes) {
        float dist = p[0] * c[0] + p[1] * c[1] + p[2] * c[2];
        if (dist < -r)
            return;
        // The sphere is a loose fit for large nodes. When its centre is well outside a plane the
        // box corners decide, and a node that still reaches inside is split so the outer children
        // drop out.
        if (dist < -r / 2.0f && node->depth < 3) {
            if (polytrn_BoxOutsidePlane(node, p, view))
                return;
            force = true;
        }
    }
    float d = boxDistance(node, view->eye, g_flat);
    // The first 16 units, scaled by the detail factor, count as distance zero.
    float dd = d > 16.0f * g_lodScale ? d - 16.0f * g_lodScale : 0.0f;
    int limit = view->depthLimit < g_deepest ? view->depthLimit : g_deepest;
    // A 128-unit node at scale 1 splits while dd is below 89.6, that is within 105.6 units of the
    // eye. Forced nodes split at any distance, but not past the depth limit.
    if (!node->patch && (dd < (float)node->size * g_lodScale * 0.7f || force) && node->depth < limit) {
        for (const TerrainNode* child : node->children)
            if (child)
                polytrn_SelectPatches(child, view, mode);
        return;
    }
    // Maps dd from s to 2s onto strips 0 to 15. For a 64-unit patch s is 44.8, so dd = 60 gives 16
    // * 15.2 / 44.8 = 5. At scale 1 the upper end, 89.6, is also the distance at which the
    // 128-unit parent takes over.
    float s = 0.7f * (float)node->size;
    int strip = (int)(16.0f * (dd - s) / s);
    strip = strip < 0 ? 0 : strip > 15 ? 15 : strip;
    const uint32_t packed = packedOf(node);
    TerrainPatch patch{packed, node->depth, strip, g_sectorX, g_sectorZ, 0.0f, node};
    if (mode == 0) {
        if (L.drawCount < polytrn_MaxPatches)
            L.draw[L.drawCount++] = patch;
        addRequest(node->depth, packed, false);
        // A coarse gate on the whole patch. The collection measures the distance again for each
        // 16-unit cell.
        if (polytrn_GetFoliageMode() && view->detailPatches && node->depth >= 3 && dd <= 48.0f)
            polytrn_CollectDetailPatches(node);
    } else {
        if (g_requestsLeft > 0 && node->depth < polytrn_Depths && L.requestCount[node->depth] < polytrn_MaxRequests) {
            int32_t before = L.requestCount[node->depth];
            addRequest(node->depth, packed, true);
            // The budget is charged when the list has really grown, so a key that was already
            // queued costs nothing.
            if (L.requestCount[node->depth] != before)
                --g_requestsLeft;
        }
        if (L.prefetchCount < polytrn_MaxPatches)
            L.prefetch[L.prefetchCount++] = patch;
    }
}

// Descends to the finest nodes and records those near enough for foliage. The null check at the
// top lets the recursion pass missing children straight in.
void polytrn_CollectDetailPatches(const TerrainNode* node)
{
    if (!node)
        return;
    if (!node->finest) {
        for (const TerrainNode* child : node->children)
            polytrn_CollectDetailPatches(child);
        return;
    }
    // During a view build the eye comes from the view being built. Without a current view the eye
    // remembered from the last build is used.
    const TerrainView* v = polytrn_drawView;
    float eye[3] = {g_prevEye[0], g_prevEye[1], g_prevEye[2]};
    if (v)
        std::memcpy(eye, v->eye, sizeof eye);
    float d = boxDistance(node, eye, g_flat);
    // Doubling the distance halves the real range from 48 to 24 units. The doubled value is also
    // what gets stored, so the fade in the draw pass shortens with it.
    if (polytrn_GetFoliageMode() == 1 || (v && v->cinematic))
        d *= 2.0f;
    if (d > 48.0f || L.detailCount >= polytrn_MaxDetail)
        return;
    const uint32_t flat = g_flat ? 0x80000000u : 0u;
    // Unlike the tile keys this one names the sector: 1024 steps per sector plus the array row or
    // column, kept to 15 bits. Sector 3 with row 528 gives 3600 = 0x0E10, and sector -1 with
    // column 16 gives 0x7C10, together 0x7C100E10. The key repeats after 32 sectors, well beyond
    // the 11 selected.
    int32_t sx = g_sectorX >> 9, sz = g_sectorZ >> 9;
    uint32_t packed = (uint32_t)(((sx << 10) + node->firstRow) & 0x7FFF) |
        (uint32_t)(((sz << 10) + node->firstColumn) & 0x7FFF) << 16 | flat;
    L.detail[L.detailCount++] = TerrainPatch{packed, node->depth, 0, g_sectorX, g_sectorZ, d, node};
    if (L.foliageCount < polytrn_MaxDetail)
        L.foliage[L.foliageCount++] = packed;
}

// Builds the frame's lists: visible patches first, then their geometry, then look-ahead work if
// the frame has time for it, and finally textures and foliage. It must run before the patches are
// drawn.
void polytrn_BuildViewLists(const TerrainView* view)
{
    ++g_frame;
    takeView(view);
    std::memset(&L, 0, sizeof L);
    g_requestsLeft = kRequestBudget;
    const TerrainView* saved = polytrn_drawView;
    polytrn_drawView = view; // the detail patches read the eye and the cinematic flag
    selectSectors(view, 0);
    int32_t decoded = requestAll(kRequestBudget, false);

    // Look-ahead needs a previous frame, and a move of 2 units or more on one axis counts as a
    // jump from which no direction can be read.
    bool still = g_havePrev;
    for (int c = 0; c < 3 && still; ++c)
        still = std::fabs(view->eye[c] - g_prevEye[c]) < 2.0f;
    if (!decoded && !view->cinematic && still) {
        TerrainView ahead = *view;
        for (int k = 1; k <= 7; ++k) {
            // Continues the last frame's motion linearly for up to seven frames. If x went from 99
            // to 100, step 3 looks from 103. The matrix elements are extended the same way, which
            // is close enough for small turns.
            for (int c = 0; c < 3; ++c)
                ahead.eye[c] = view->eye[c] + (float)k * (view->eye[c] - g_prevEye[c]);
            for (int c = 0; c < 16; ++c)
                ahead.view[c] = view->view[c] + (float)k * (view->view[c] - g_prevView[c]);
            // Adds to the request lists of the visible pass, so tiles already queued there are not
            // queued again.
            selectSectors(&ahead, 1);
            if (requestAll(1, true))
                break;
        }
    }
    buildTextures(L.draw, L.drawCount);
    if (L.foliageCount)
        for (int s = 0; s < foliage_Sets; ++s)
            foliage_Request(s, L.foliage, L.foliageCount);
    // Stored after the look-ahead, which needs the difference from the previous frame.
    std::memcpy(g_prevView, view->view, sizeof g_prevView);
    std::memcpy(g_prevEye, view->eye, sizeof g_prevEye);
    g_havePrev = true;
    // The view belongs to the caller, so the global must not keep pointing at it.
    polytrn_drawView = saved;
}

void polytrn_BuildView(const TerrainView* view) { polytrn_BuildViewLists(view); }

// Prefetches for another viewpoint without disturbing the draw and detail lists. The request lists
// are replaced, though, so they no longer describe the last view build.
void polytrn_BuildViewFromMatrix(const TerrainView* view)
{
    takeView(view);
    L.prefetchCount = 0;
    std::memset(L.requests, 0, sizeof L.requests);
    std::memset(L.requestCount, 0, sizeof L.requestCount);
    selectSectors(view, 1);
    requestAll(1, true);
    buildTextures(L.prefetch, L.prefetchCount);
}

void polytrn_Draw(const TerrainView* view)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return;
    dev->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, GPU_MCS_MATERIAL);
    dev->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, GPU_MCS_MATERIAL);
    dev->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, GPU_MCS_MATERIAL);
    // White global ambient times the material's ambient leaves the material colour unchanged,
    // which is how the lighting colour reaches the tiles.
    dev->SetRenderState(GPU_RS_AMBIENT, 0xFFFFFFu);
    dev->SetRenderState(GPU_RS_LIGHTING, 1);
    polytrn_DrawPatches(view);
    dev->SetRenderState(GPU_RS_LIGHTING, 0);
}

// Draws the lists of the last view build: the ground tiles first, then the foliage over them. The
// given view supplies the drawing options and does not select patches again.
void polytrn_DrawPatches(const TerrainView* view)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return;
    polytrn_drawView = view;
    // State may have been changed elsewhere since the last tile bind, so the remembered material
    // is discarded and the first bind sets everything.
    polytrn_ForgetBoundMaterial();
    takeView(view);
    if (view->clipMode) {
        // Stage 1 takes u = height - clip height + 0.45 from the camera-space position.
        D3DMATRIX pick{};
        pick.m[1][0] = 1.0f;
        pick.m[3][3] = 1.0f;
        pick.m[3][0] = 0.45f - view->clipHeight;
        D3DMATRIX both{};
        // Vectors are rows, so the inverse view comes first: it takes the camera-space position
        // back to the world, where the second matrix picks the height.
        const D3DMATRIX& inv = gsys_InverseViewMatrix();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    both.m[i][j] += inv.m[i][k] * pick.m[k][j];
        GpuMatrix g;
        gsys_ToGpuMatrix(&g, &both);
        Ghw.SetTexCoordGen(1, 12, &g);
        Ghw.SetAlphaRef(0x80);
    }
    ghw_SetCullReverse(1);
    dev->SetRenderState(GPU_RS_FILLMODE, view->wireframe ? GPU_FILL_WIREFRAME : GPU_FILL_SOLID);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t k = 0; k < L.drawCount; ++k) {
        const TerrainPatch& p = L.draw[k];
        TileGeometryRef g{};
        // A tile the cache cannot deliver is skipped for this frame.
        if (lodcache_Fetch(p.depth, p.packed, p.strip, &g) != 0)
            continue;
        // The light box below is computed from these globals, so they must follow the patch being
        // drawn.
        g_sectorX = p.sectorX;
        g_sectorZ = p.sectorZ;
        setTranslation((float)p.sectorX, (float)p.sectorZ);
        int32_t lights = 0;
        const LightHandle* selected = nullptr;
        if (T.multiStream && !view->clipMode && p.node) {
            GameVector lo, hi;
            boxToGame(p.node, (p.packed & 0x80000000u) != 0, &lo, &hi);
            selected = light_SelectForObject(&lo, &hi, &lights);
        }
        dev->SetVertexShader(lodcache_Fvf);
        // Without lights one textured pass is enough. A lit tile is drawn once per light and then
        // twice more, so two lights make four draws of the same geometry.
        if (!lights || !selected) {
            polytrn_BindTileTexture(p.depth, p.packed, p.sectorX, p.sectorZ, 0);
            if (!view->untextured || view->clipMode)
                setLitMaterial(dev, polytrn_GetLightingColour(p.depth));
            dev->SetVertexShader(lodcache_Fvf);
            drawGeometry(dev, g);
            continue;
        }
        const PolytrnMaterials& m = polytrn_GetMaterials();
        polytrn_ForgetBoundMaterial();
        for (int32_t i = 0; i < lights; ++i) {
            if (T.pixelShader)
                light_TerrainPassB(selected[i], i == 0, m.detailBump);
            else
                light_TerrainPassA(selected[i], i == 0);
            dev->SetVertexShader(lodcache_Fvf);
            drawGeometry(dev, g);
        }
        // The light passes may leave generated coordinates on both stages. They are reset before
        // the texture passes, and the bind cache is discarded for the same reason.
        Ghw.SetTexCoordGen(0, 1, nullptr);
        Ghw.SetTexCoordGen(1, 1, nullptr);
        polytrn_ForgetBoundMaterial();
        polytrn_BindTileTexture(p.depth, p.packed, p.sectorX, p.sectorZ, 1);
        setLitMaterial(dev, white);
        dev->SetVertexShader(lodcache_Fvf);
        drawGeometry(dev, g);
        polytrn_BindTileTexture(p.depth, p.packed, p.sectorX, p.sectorZ, 2);
        setLitMaterial(dev, polytrn_GetLightingColour(p.depth));
        dev->SetVertexShader(lodcache_Fvf);
        drawGeometry(dev, g);
    }
    dev->SetRenderState(GPU_RS_FILLMODE, GPU_FILL_SOLID);
    Ghw.SetTexCoordGen(0, 1, nullptr); // the tile binds moved stage 0 into atlas cells

    if (L.detailCount) {
        gsys_DisableSceneLights();
        GpuLight l{};
        // The light has no diffuse colour, so its direction has no effect and it contributes
        // ambient light alone.
        l.type = GPU_LIGHT_DIRECTIONAL;
        l.direction = GpuVector3{1.0f, 0.0f, 0.0f};
        // The foliage's own tint, handed over with the terrain's lighting each frame.
        const float* c0 = foliage_GetTintColour();
        l.ambient = GpuColorValue{2 * c0[0], 2 * c0[1], 2 * c0[2], 1.0f};
        l.range = 100000.0f;
        l.attenuation0 = 1.0f;
        dev->SetLight(4, &l);
        dev->LightEnable(4, 1);
        for (int32_t k = 0; k < L.detailCount; ++k) {
            const TerrainPatch& p = L.detail[k];
            for (int s = 0; s < foliage_Sets; ++s) {
                FoliagePatchRef f{};
                if (foliage_GetPatch(s, p.packed, &f) != 0)
                    continue;
                setTranslation((float)p.sectorX, (float)p.sectorZ);
                GpuMaterial mat{};
                // Full opacity up to 28 units, then a linear fade: 38 units gives 0.75, and the
                // collection limit of 48 gives 0.5.
                float a = p.distance <= 28.0f ? 1.0f : 1.0f - (p.distance - 28.0f) * 0.025f;
                mat.diffuse = GpuColorValue{0.8f, 1.0f, 0.7f, a};
                if (!view->untextured)
                    dev->SetMaterial(&mat);
                // After the part's material: the light's ambient falls on the vertex
                // colours (the ground's colour baked into each tuft), nothing else.
                dev->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, GPU_MCS_COLOR1);
                dev->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, GPU_MCS_MATERIAL);
                dev->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, GPU_MCS_MATERIAL);
                dev->SetRenderState(GPU_RS_AMBIENT, 0);
                dev->SetVertexShader(foliage_Fvf);
                dev->SetStreamSource(0, f.vb, foliage_VertexBytes);
                dev->SetIndices(f.ib, (uint32_t)f.baseVertex);
                int32_t prims = f.kind ? f.indexCount - 2 : f.indexCount / 3;
                if (prims > 0)
                    dev->DrawIndexedPrimitive(f.kind ? GPU_PT_TRIANGLESTRIP : GPU_PT_TRIANGLELIST, 0,
                                              (uint32_t)f.vertexCount, (uint32_t)f.firstIndex, (uint32_t)prims);
            }
        }
        // Puts back the ambient settings the ground tiles rely on, since the foliage took its
        // ambient from the vertex colours.
        dev->LightEnable(4, 0);
        dev->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, GPU_MCS_MATERIAL);
        dev->SetRenderState(GPU_RS_AMBIENT, 0xFFFFFFu);
    }
    ghw_SetCullReverse(0);
    if (view->clipMode)
        Ghw.SetTexCoordGen(1, 1, nullptr);
    polytrn_ForgetBoundMaterial();
    // Marks that no view is being drawn, so the detail collection does not read a view that may be
    // gone.
    polytrn_drawView = nullptr;
}

// Like the other list getters, returns the internal array itself. Its contents change with the
// next build and are cleared with the tree.
const TerrainPatch* polytrn_GetDrawList(int32_t* count)
{
    *count = L.drawCount;
    return L.draw;
}

const TerrainPatch* polytrn_GetPrefetchList(int32_t* count)
{
    *count = L.prefetchCount;
    return L.prefetch;
}

const TerrainPatch* polytrn_GetDetailList(int32_t* count)
{
    *count = L.detailCount;
    return L.detail;
}

const uint32_t* polytrn_GetRequestList(int depth, int32_t* count)
{
    if (depth < 0 || depth >= polytrn_Depths) {
        *count = 0;
        return nullptr;
    }
    *count = L.requestCount[depth];
    return L.requests[depth];
}
