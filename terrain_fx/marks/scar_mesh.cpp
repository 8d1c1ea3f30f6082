// Model-following marks: a copy of the model's own triangles near the mark,
// with coordinates that project the mark's texture onto them, kept per object
// in the decal heap and drawn right after the object's model.
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/marks/scar_internal.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/models/model.h"
#include "render/world/render.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Only models with vertices of this size are marked, because vertices are copied whole. The code
// here relies on the position at byte 0, the colour at 24 and the first texture coordinates at 28.
constexpr uint32_t kVertexBytes = 44;
constexpr uint32_t kMarkColour = 0xFF7F7F7Fu;
// An allocation is tried up to five times, with the marks of one other object given up between
// tries.
constexpr int32_t kRetries = 4;
constexpr uint32_t kAlign = 8; // the mark records hold pointers

MemHeap g_heap;
int32_t g_heapMade = 0;
// The object being marked just now. While it is set, scar_FreeObjectDecals leaves that object
// alone, so making room cannot free the list under construction.
dcb* g_current = nullptr;

// The marks of the objects of pool 2, by pool index.
struct ObjectMarks {
    ScarObjectInfo* info;
    uint32_t lastMarked;
};
// Indexed like the pool itself, so an entry belongs to a pool position; its marks have to be freed
// before another object takes that position.
ObjectMarks g_objects[DCB_POOL_SIZE[2]];

ObjectMarks* marksOf(const dcb* o)
{
    if (!o || dcb_PoolOf(o) != 2)
        return nullptr;
    return &g_objects[o - dcb_Pools.pool[2]];
}

// Gives up the marks of the object of pool 2 marked longest ago (never the current one).
bool giveUpOldest()
{
    // A linear search for the smallest lastMarked among objects that have marks; on equal values
    // the lower index goes. False means there is nothing left to give up, which ends the retries.
    int32_t best = -1;
    for (int32_t i = 0; i < DCB_POOL_SIZE[2]; ++i) {
        if (!g_objects[i].info || (dcb_Pools.pool[2] && &dcb_Pools.pool[2][i] == g_current))
            continue;
        if (best < 0 || g_objects[i].lastMarked < g_objects[best].lastMarked)
            best = i;
    }
    if (best < 0 || !dcb_Pools.pool[2])
        return false;
    scar_FreeObjectDecals(&dcb_Pools.pool[2][best]);
    return true;
}

// Blocks come back zeroed. freeMark depends on it: a half-built mark has null list pointers, which
// heapFree skips.
void* heapAlloc(uint32_t size, const char* name)
{
    if (!g_heapMade)
        return nullptr;
    for (int32_t attempt = 0;; ++attempt) {
        if (void* p = mem_GetMemHeap(&g_heap, size, kAlign, 0, name)) {
            std::memset(p, 0, size);
            return p;
        }
        if (attempt == kRetries || !giveUpOldest())
            return nullptr;
    }
}

// With no block yet this is a plain allocation. Each retry passes the same p, so it counts on a
// failed reallocation leaving the block as it was. Grown space is not cleared; callers fill it at
// once.
void* heapGrow(void* p, uint32_t size, const char* name)
{
    if (!p)
        return heapAlloc(size, name);
    for (int32_t attempt = 0;; ++attempt) {
        if (void* q = mem_ReallocMemHeap(&g_heap, p, size, kAlign))
            return q;
        if (attempt == kRetries || !giveUpOldest())
            return nullptr;
    }
}

void heapFree(void* p)
{
    if (p && g_heapMade)
        mem_FreeMemHeap(&g_heap, p);
}

float* vpos(uint8_t* v) { return reinterpret_cast<float*>(v); }
float* vuv(uint8_t* v) { return reinterpret_cast<float*>(v + 28); }

// The three vertices against the box of half-size h around the centre, in the world.
bool touchesBox(const GameVector& c, Fixed16 h, const GameMatrix& world, const uint8_t* const tri[3])
{
    GameVector w[3];
    for (int k = 0; k < 3; ++k) {
        float f[3];
        std::memcpy(f, tri[k], sizeof f);
        GameVector g;
        math_D3DToGameVector(&g, f);
        math_TransformVector(&world, &g, &w[k]);
    }
    // A triangle is rejected only when all three corners lie beyond the same side of the box: with
    // centre 10.0 and h 0.25, all x below 9.75. One that passes near a box corner can be accepted
    // without touching it, which only adds a face.
    const int64_t cc[3] = {c.x, c.y, c.z};
    for (int a = 0; a < 3; ++a) {
        auto comp = [&](const GameVector& v) { return int64_t(a == 0 ? v.x : a == 1 ? v.y : v.z); };
        if (comp(w[0]) < cc[a] - h && comp(w[1]) < cc[a] - h && comp(w[2]) < cc[a] - h)
            return false;
        if (comp(w[0]) > cc[a] + h && comp(w[1]) > cc[a] + h && comp(w[2]) > cc[a] + h)
            return false;
    }
    return true;
}

// Projects the mark's texture flat onto one triangle, in model space. The coordinates are written
// into v, so the caller has to hand over copies and not the model's own vertices.
void mapFaceUV(const ScarMeshDecal& m, const dcb* o, uint8_t* const v[3])
{
    D3DMATRIX place;
    math_PlacementToD3DMatrix(&place, &o->pos);
    // The vertices are in model space while the mark's point is in the world, so the point is
    // brought back through the inverse placement.
    const D3DMATRIX inv = *math_MatrixInverseF(&place);
    float mw[3], mm[3];
    math_GameToD3DVector(mw, &m.pos);
    math_TransformPointF(&inv, mw, mm);
    const float s = float(m.size) / 65536.0f;
    const float* a = vpos(v[0]);
    const float* b = vpos(v[1]);
    const float* c = vpos(v[2]);
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    scar_Normalize(n, n);
    // Drops the point onto the triangle's plane: dist is its offset along the unit normal, and p
    // the foot that becomes the middle of the texture.
    const float dist = n[0] * (mm[0] - a[0]) + n[1] * (mm[1] - a[1]) + n[2] * (mm[2] - a[2]);
    const float p[3] = {mm[0] - n[0] * dist, mm[1] - n[1] * dist, mm[2] - n[2] * dist};
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    // The axis the face points along most is left out and the other two carry the texture, so it
    // is not squeezed to a line: a face along x uses z and y, one along y uses x and z.
    int ui = 0, vi = 1;
    if (ay <= ax && az <= ax)
        ui = 2, vi = 1;
    else if (ax <= ay && az <= ay)
        ui = 0, vi = 2;
    for (int k = 0; k < 3; ++k) {
        const float* q = vpos(v[k]);
        float* uv = vuv(v[k]);
        // One texture width spans the mark's size. With size 4.0 a vertex at the foot gets 0.5,
        // one 2.0 further along the axis 0.0, and one 2.0 before it 1.0. Triangles are not
        // clipped, so far corners fall outside 0 to 1.
        uv[0] = s != 0.0f ? (p[ui] - q[ui]) / s + 0.5f : 0.5f;
        uv[1] = s != 0.0f ? (p[vi] - q[vi]) / s + 0.5f : 0.5f;
    }
}

// Shares vertices within 0.1 in position and first coordinates; -1 when the list cannot grow.
// A level is cut at the mesh buffer's size, so that a mark always fits one lock.
bool addFaceVertices(const dcb* o, ScarMeshDecal& m, int32_t level, const uint8_t* const src[3], uint16_t out[3])
{
    uint8_t copy[3][kVertexBytes];
    uint8_t* v[3] = {copy[0], copy[1], copy[2]};
    for (int k = 0; k < 3; ++k) {
        std::memcpy(copy[k], src[k], kVertexBytes);
        std::memcpy(copy[k] + 24, &kMarkColour, 4);
    }
    // Has to come before the search below, which compares the new coordinates. A corner shared by
    // two faces of different direction may get different ones and then stays two vertices.
    mapFaceUV(m, o, v);
    for (int k = 0; k < 3; ++k) {
        int32_t found = -1;
        const float* p = vpos(v[k]);
        const float* uv = vuv(v[k]);
        for (int32_t i = 0; i < m.vertexCount[level]; ++i) {
            uint8_t* w = m.vertices[level] + size_t(i) * kVertexBytes;
            const float* q = vpos(w);
            const float* wuv = vuv(w);
            if (std::fabs(q[0] - p[0]) <= 0.1f && std::fabs(q[1] - p[1]) <= 0.1f && std::fabs(q[2] - p[2]) <= 0.1f &&
                std::fabs(wuv[0] - uv[0]) <= 0.1f && std::fabs(wuv[1] - uv[1]) <= 0.1f)
                found = i;
        }
        if (found < 0) {
            // Tested before growing, so a false return with the count below the limit can only
            // mean that the heap gave out. buildLevel tells Cut from Failed by this.
            if (m.vertexCount[level] >= SCAR_MESH_VERTICES)
                return false;
            void* grown = heapGrow(m.vertices[level], uint32_t(m.vertexCount[level] + 1) * kVertexBytes, "SCAR RVERTS");
            if (!grown)
                return false;
            m.vertices[level] = static_cast<uint8_t*>(grown);
            std::memcpy(m.vertices[level] + size_t(m.vertexCount[level]) * kVertexBytes, v[k], kVertexBytes);
            found = m.vertexCount[level]++;
        }
        out[k] = uint16_t(found);
    }
    return true;
}

void freeMark(ScarMeshDecal* m)
{
    for (int32_t l = 0; l < SCAR_MAX_LODS; ++l) {
        heapFree(m->faces[l]);
        heapFree(m->vertices[l]);
    }
    heapFree(m);
}

// Cut means the level reached the vertex limit and keeps the faces it has; Failed means the heap
// gave out and the whole addition is undone.
enum class Build { Done, Failed, Cut };

// The faces of one level inside the mark's box.
Build buildLevel(const dcb* o, const ModelRecord* model, const GameMatrix& world, ScarMeshDecal& m, int32_t level,
                 int32_t kindSizeTest)
{
    const RenderPart* part = model->header.parts[level];
    if (!part)
        return Build::Done;
    const uint8_t* verts = model->header.vertices;
    for (int32_t bi = 0; bi < part->batchCount; ++bi) {
        const IndexBatch& b = part->batches[bi];
        if (!b.material || b.material->blendMode > 1)
            continue;
        const bool list = b.primitive == 0;
        // 16384 is 0.25 units. Triangle lists get this small box when kindSizeTest is 0, as for
        // glass panes; strips and big scars use the mark's size in each direction from its point.
        const Fixed16 h = list && !kindSizeTest ? 16384 : m.size;
        const uint8_t* idx = part->blob + b.indexOffset;
        const int32_t n = b.indexCount;
        // A strip of n indices holds n - 2 triangles, a list n / 3. A strip with fewer than three
        // indices gives zero or less and the loop does not run.
        const int32_t triangles = list ? n / 3 : n - 2;
        for (int32_t t = 0; t < triangles; ++t) {
            uint16_t i3[3];
            for (int k = 0; k < 3; ++k) {
                const int32_t at = list ? 3 * t + k : t + k;
                i3[k] = uint16_t(idx[2 * at] | idx[2 * at + 1] << 8);
            }
            // Every second triangle of a strip runs the other way round. Strip 5 6 7 8 gives 5 6 7
            // and then 6 7 8, which is stored as 8 7 6 so that all faces of the mark turn alike.
            if (!list && (t & 1))
                std::swap(i3[0], i3[2]);
            // Strips repeat indices to join pieces; such triangles have no area and no normal to
            // project along.
            if (i3[0] == i3[1] || i3[1] == i3[2] || i3[0] == i3[2])
                continue;
            const uint8_t* tri[3];
            bool inRange = true;
            for (int k = 0; k < 3; ++k) {
                const int64_t vi = int64_t(b.baseVertex) + i3[k];
                inRange = inRange && i3[k] < uint32_t(b.vertexSpan) && vi < model->header.vertexCount;
                tri[k] = verts + size_t(vi) * kVertexBytes;
            }
            if (!inRange || !touchesBox(m.pos, h, world, tri))
                continue;
            uint16_t face[3];
            if (!addFaceVertices(o, m, level, tri, face))
                return m.vertexCount[level] >= SCAR_MESH_VERTICES ? Build::Cut : Build::Failed;
            void* grown = heapGrow(m.faces[level], uint32_t(m.faceCount[level] + 1) * 6, "SCAR RFACES");
            if (!grown)
                return Build::Failed;
            m.faces[level] = static_cast<uint16_t*>(grown);
            std::memcpy(m.faces[level] + 3 * m.faceCount[level], face, sizeof face);
            ++m.faceCount[level];
        }
    }
    return Build::Done;
}

int32_t failAddition(dcb* o)
{
    // The order matters: while the object is still current, scar_FreeObjectDecals would return
    // without freeing. All marks of the object go, earlier ones included, not just the one that
    // failed.
    g_current = nullptr;
    scar_FreeObjectDecals(o);
    return 0;
}

} // namespace

void scar_ResetHeap()
{
    // The pointers are dropped without freeing, because setting up the heap again empties it as a
    // whole.
    std::memset(g_objects, 0, sizeof g_objects);
    g_current = nullptr;
    // mem_InitHeap keeps an arena of the same size: the heap is made once and reused.
    g_heapMade = mem_InitHeap(&g_heap, SCAR_HEAP_FIRST_ID, SCAR_HEAP_BYTES, "SCAR MEM BASE") == 0;
}

void scar_EmptyHeap()
{
    std::memset(g_objects, 0, sizeof g_objects);
    g_current = nullptr;
    if (g_heapMade)
        g_heapMade = mem_InitHeap(&g_heap, SCAR_HEAP_FIRST_ID, SCAR_HEAP_BYTES, "SCAR MEM BASE") == 0;
}

int32_t scar_HeapMade() { return g_heapMade; }

// An exact comparison, meant for pane points computed again from the same model point. A mark that
// caught no triangles is still in the list and is found too.
bool scar_HasMeshDecalAt(const dcb* object, const GameVector& at)
{
    const ObjectMarks* om = marksOf(object);
    for (const ScarMeshDecal* m = om && om->info ? om->info->first : nullptr; m; m = m->next)
        if (m->pos.x == at.x && m->pos.y == at.y && m->pos.z == at.z)
            return true;
    return false;
}

int32_t scar_AddMeshDecal(dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind,
                          int32_t kindSizeTest)
{
    ObjectMarks* om = marksOf(object);
    if (!om || z <= sky_WaterLevel)
        return 0;
    const ModelRecord* model = scar_ShownModel(object);
    if (!model || !model->header.vertices || !model->header.parts[0] ||
        (model->header.parts[0]->flags & MODEL_PART_SKIN) || !model->header.firstClassFn ||
        model_VertexBytes(int32_t(model->kind)) != kVertexBytes)
        return 0;
    // A blast passes no hit, so only rounds are held to a valid face without flag 0x400.
    if (hit) {
        int32_t node = 0;
        const CollisionPolygon* face = scar_HitFace(model, hit, &node);
        if (!face || (face->flags & 0x400))
            return 0;
    }
    GameMatrix world;
    dcb_BuildMatrix(&world, object);
    if (scar_HasMeshDecalAt(object, GameVector{x, y, z}))
        return 0;
    // From here on each exit has to clear g_current, either through failAddition or at the end.
    g_current = object;
    om->lastMarked = obj_WorldUpdateCounter;
    if (!om->info) {
        om->info = static_cast<ScarObjectInfo*>(heapAlloc(sizeof(ScarObjectInfo), "SCAR RNDR INFO"));
        if (!om->info)
            return failAddition(object);
    }
    auto* m = static_cast<ScarMeshDecal*>(heapAlloc(sizeof(ScarMeshDecal), "SCAR RDATA"));
    // Giving up marks may have freed nothing of ours: the list is still there.
    if (!m || !om->info)
        return failAddition(object);
    // Linked in before it is filled, so that failAddition finds and frees it through the object's
    // list.
    m->next = om->info->first;
    om->info->first = m;
    ++om->info->count;
    const ScarKind* k = scar_FindKind(kind);
    m->texture = scar_PickTexture(k);
    // An unknown kind has no texture and ends here, which is why k can be used below without a
    // test.
    if (!m->texture)
        return failAddition(object);
    m->pos = {x, y, z};
    m->size = k->size;
    // Kept between 1 and 8: a model with a lodCount of 0 still gets its first level.
    m->levels = std::min<int32_t>(std::max(model->header.lodCount, 1), SCAR_MAX_LODS);
    for (int32_t l = 0; l < m->levels && l < MODEL_MAX_LODS; ++l)
        if (buildLevel(object, model, world, *m, l, kindSizeTest) == Build::Failed)
            return failAddition(object);
    g_current = nullptr;
    return 1;
}

void scar_FreeObjectDecals(dcb* object)
{
    ObjectMarks* om = marksOf(object);
    if (!om || !om->info || object == g_current)
        return;
    for (ScarMeshDecal* m = om->info->first; m;) {
        // The link is read before the block that holds it is freed.
        ScarMeshDecal* next = m->next;
        freeMark(m);
        m = next;
    }
    heapFree(om->info);
    om->info = nullptr;
    om->lastMarked = 0;
}

void scar_DrawObjectDecals(dcb* object, int32_t level)
{
    ObjectMarks* om = marksOf(object);
    if (!om || !om->info)
        return;
    // The marks are copies of the intact model's triangles and would not fit a dead object or its
    // husk, so they are dropped at the first drawing after the change.
    if (object->flags & (DCB_DEAD | DCB_HUSK)) {
        scar_FreeObjectDecals(object);
        return;
    }
    GpuDevice* dev = ghw_GetDevice();
    GDynamicVB* vb = scar_MeshVB();
    GDynamicIB* ib = scar_MeshIB();
    if (!dev || !vb->buffer() || !ib->buffer() || level < 0 || level >= SCAR_MAX_LODS)
        return;
    render_SetLights();
    gsys_SetFogPreset1();
    D3DMATRIX place;
    math_PlacementToD3DMatrix(&place, &object->pos);
    GpuMatrix world;
    std::memcpy(world.m, place.m, sizeof world.m);
    dev->SetTransform(GPU_TS_WORLD, &world);
    dev->SetRenderState(GPU_RS_LIGHTING, 1);
    dev->SetVertexShader(0x252);
    for (ScarMeshDecal* m = om->info->first; m; m = m->next)
        m->drawn = 0;
    // Faces already copied of a mark continued into the next lock.
    ScarMeshDecal* partial = nullptr;
    int32_t partialFace = 0;
    // Each pass takes the first undrawn mark and adds the others of its material to the same lock,
    // so one draw call covers them. Marks with nothing at this level are ticked off on the way,
    // which lets the loop end.
    for (;;) {
        ScarMeshDecal* lead = nullptr;
        for (ScarMeshDecal* m = om->info->first; m && !lead; m = m->next)
            if (!m->drawn) {
                if (level < m->levels && m->faceCount[level] > 0 && scar_MaterialOf(m->texture))
                    lead = m;
                else
                    m->drawn = 1; // nothing to draw at this level: done once
            }
        if (!lead)
            break;
        uint32_t nv = 0, vs = 0, ni = 0, is = 0;
        void *vp = nullptr, *ip = nullptr;
        if (vb->LockRemaining(&nv, &vs, &vp) != 0)
            break;
        if (ib->LockRemaining(&ni, &is, &ip) != 0) {
            vb->UnlockUsed(0);
            break;
        }
        auto* vdst = static_cast<uint8_t*>(vp);
        auto* idst = static_cast<uint16_t*>(ip);
        uint32_t usedV = 0, usedI = 0;
        bool full = false;
        GMaterial* material = scar_MaterialOf(lead->texture);
        for (ScarMeshDecal* m = lead; m && !full; m = m->next) {
            if (m->drawn || scar_MaterialOf(m->texture) != material || level >= m->levels || m->faceCount[level] <= 0)
                continue;
            const uint32_t verts = uint32_t(m->vertexCount[level]);
            int32_t face = m == partial ? partialFace : 0;
            // All vertices of a mark have to fit, since its faces may refer to any of them; the
            // 1000-vertex limit per level makes that possible in a whole buffer. The faces may be
            // split between locks.
            if (nv - usedV < verts || ni - usedI < 3) {
                full = true;
                break;
            }
            std::memcpy(vdst + size_t(usedV) * kVertexBytes, m->vertices[level], size_t(verts) * kVertexBytes);
            for (; face < m->faceCount[level] && ni - usedI >= 3; ++face, usedI += 3)
                for (int k = 0; k < 3; ++k)
                    idst[usedI + uint32_t(k)] = uint16_t(m->faces[level][3 * face + k] + usedV);
            usedV += verts;
            // The indices ran out within the mark. With 900 faces, a whole buffer of 2100 indices
            // takes 700, and a later lock copies the vertices again and goes on at face 700.
            if (face < m->faceCount[level]) {
                partial = m;
                partialFace = face;
                full = true;
            } else {
                m->drawn = 1;
            }
        }
        if (full) {
            vb->Unlock();
            ib->Unlock();
        } else {
            vb->UnlockUsed(usedV);
            ib->UnlockUsed(usedI);
        }
        if (usedI == 0) {
            // A lock too small even for the first mark: the next one starts over with the whole buffer.
            if (nv >= SCAR_MESH_VERTICES && ni >= SCAR_MESH_INDICES)
                break;
            continue;
        }
        dev->SetStreamSource(0, vb->buffer(), kVertexBytes);
        // Face indices were shifted by the vertices copied before them in this lock, and vs shifts
        // them on to where the lock began.
        dev->SetIndices(ib->buffer(), vs);
        Ghw.SelectMaterial(material, 0x100000);
        dev->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, usedV, is, usedI / 3);
    }
}

const ScarObjectInfo* scar_ObjectDecals(const dcb* object)
{
    const ObjectMarks* om = marksOf(object);
    return om ? om->info : nullptr;
}

// 0 for an object outside pool 2, one never marked, or one whose marks were freed.
uint32_t scar_LastMarked(const dcb* object)
{
    const ObjectMarks* om = marksOf(object);
    return om ? om->lastMarked : 0;
}
