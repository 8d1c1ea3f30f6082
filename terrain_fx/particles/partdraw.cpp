// The particle draw: emitters queued per camera, ordered far to near where
// they overlap on the screen, their particles written as quads into one pair
// of shared dynamic buffers and drawn in batches per texture page.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/particles/partpage.h"

// Returns element i, growing the array and raising count to reach it; null for a negative i or
// failed growth. Growth can move the block, so earlier pointers hold only until then.
void* PartArray::At(int32_t i)
{
    if (i < 0 || !Reserve(i + 1))
        return nullptr;
    if (i >= count)
        count = i + 1;
    return data + size_t(i) * size_t(elemSize);
}

// Makes room for n elements without touching count. Asking for 100 reserves 125, so adding one at
// a time seldom reallocates. When the byte size would pass 0x7FFFFFFF or the heap gives nothing,
// it returns 0 and leaves data and capacity as they were.
int PartArray::Reserve(int32_t n)
{
    if (n <= capacity)
        return 1;
    const int64_t want = int64_t(n) + n / 4;
    if (want * elemSize > int64_t(0x7FFFFFFF))
        return 0;
    void* grown = data ? mem_ReallocMemHeap(heap, data, uint32_t(want * elemSize), 16)
                       : mem_GetMemHeap(heap, uint32_t(want * elemSize), 16, 0, "PartArray");
    if (!grown)
        return 0;
    data = static_cast<uint8_t*>(grown);
    capacity = int32_t(want);
    return 1;
}

void PartArray::Free()
{
    if (data)
        mem_FreeMemHeap(heap, data);
    data = nullptr;
    count = capacity = 0;
}

// Makes both buffers or neither, since LockQuads refuses to work without the pair. A quad takes
// four vertices and six 16-bit indices.
void ParticleManager::CreateDeviceObjects()
{
    quadCapacity = kPartQuadCapacity;
    GpuDevice* dev = ghw_GetDevice();
    if (!dev || vertexBuffer)
        return;
    const uint32_t usage = GPU_USAGE_DYNAMIC | GPU_USAGE_WRITEONLY;
    if (dev->CreateVertexBuffer(uint32_t(quadCapacity) * 4 * sizeof(PartVertex), usage, kPartFVF, GPU_POOL_DEFAULT,
                                &vertexBuffer) != GPU_OK) {
        vertexBuffer = nullptr;
        return;
    }
    if (dev->CreateIndexBuffer(uint32_t(quadCapacity) * 6 * 2, usage, GPU_FMT_INDEX16, GPU_POOL_DEFAULT,
                               &indexBuffer) != GPU_OK) {
        indexBuffer = nullptr;
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
}

void ParticleManager::ReleaseDeviceObjects()
{
    // Must come before the releases: a batch still locked is unlocked and drawn from these
    // buffers.
    Flush(0);
    if (vertexBuffer)
        vertexBuffer->Release();
    if (indexBuffer)
        indexBuffer->Release();
    vertexBuffer = indexBuffer = nullptr;
    batchBase = batchCount = 0;
    noOverwrite = 0;
}

void ParticleManager::BeginDraw()
{
    GpuDevice* dev = ghw_GetDevice();
    if (dev) {
        GpuMatrix id{};
        for (int k = 0; k < 4; ++k)
            id.m[k][k] = 1.0f;
        dev->SetTransform(GPU_TS_WORLD, &id);
        dev->GetRenderState(GPU_RS_LIGHTING, &savedLighting);
        dev->GetRenderState(GPU_RS_FOGCOLOR, &savedFog);
        dev->SetRenderState(GPU_RS_LIGHTING, 0);
        dev->SetVertexShader(kPartFVF);
    }
    curPage = nullptr;
    noOverwrite = 0;
    batchBase = batchCount = 0;
    locked = 0;
    quadsDrawn = drawCalls = 0;
    SetPage(nullptr, 0); // graphics without a page draw with the default material
}

// Runs two passes over the visible effects, each with an empty queue and a fresh quad estimate.
// The buffer position carries on between passes, and the second pass's batch may stay open until
// EndDraw flushes it.
void ParticleManager::Draw(const float cam[16])
{
    recordsInUse = pointersInUse = collected = 0;
    std::memcpy(camera, cam, sizeof camera);
    for (int k = 0; k < 3; ++k)
        part_CameraForward[k] = camera[8 + k];
    for (int p = 0; p < 2; ++p) {
        pass = p;
        quadsExpected = 0;
        recordsInUse = 0;
        for (PtrListNode* n = liveEffects.First(); n && !n->sentinel; n = n->next) {
            EffectInstance* fx = static_cast<EffectInstance*>(n->item);
            if (!fx->visible)
                continue;
            for (PtrListNode* en = fx->emitters.First(); en && !en->sentinel; en = en->next)
                static_cast<Emitter*>(en->item)->Draw(p);
        }
        SortRecords();
        if (p == 0)
            Flush(0);
    }
}

void ParticleManager::EndDraw()
{
    Flush(0);
    if (GpuDevice* dev = ghw_GetDevice()) {
        dev->SetRenderState(GPU_RS_LIGHTING, savedLighting);
        if (Ghw.SetFogColor)
            Ghw.SetFogColor(savedFog);
    }
}

// Assigning the whole record clears the done mark left from the slot's previous use. half[0] holds
// the world radius only until SortRecords replaces it with screen sizes.
int ParticleManager::QueueEmitter(Emitter* emitter, const float centre[3], float radius)
{
    DrawRecord* r = static_cast<DrawRecord*>(records.At(recordsInUse));
    if (!r)
        return 0;
    ++recordsInUse;
    *r = DrawRecord{emitter, 0, {centre[0], centre[1], centre[2]}, {radius, 0.0f, 0.0f}};
    // The extra one keeps an exact fit from using up the estimate: 10 live particles give 11, and
    // in LockQuads 11 <= 10 fails, so locking all 10 at once forces no flush.
    quadsExpected += emitter->liveCount + 1;
    return 1;
}

// Reserves n consecutive quads. A lock spans as much of the estimate as fits, so many small
// requests can share one lock and one draw call. The first quad is counted from the start of the
// buffer, as the indices must be.
int ParticleManager::LockQuads(int32_t n, PartVertex** vertices, uint16_t** indices, int32_t* firstQuad)
{
    // No buffers, or more than the whole buffer holds: nothing is reserved (the emitters split).
    if (!vertexBuffer || !indexBuffer || n < 1 || n > quadCapacity)
        return 0;
    if (quadsExpected - batchCount - batchBase <= n)
        Flush(0);
    // An exact fit needs no wrap: with capacity 1000 and 990 used, 10 quads still go in at 990,
    // while 20 send the batch back to quad 0.
    if (quadCapacity - batchCount - batchBase <= n) {
        Flush(0);
        if (quadCapacity - batchCount - batchBase < n)
            Flush(1);
    }
    if (quadsExpected - batchBase - batchCount - n < 0)
        quadsExpected += n;
    // A reservation past the locked range (the expected count grew) starts a new batch.
    if (locked && batchCount + n > lockedSpan)
        Flush(0);
    if (!locked) {
        if (quadCapacity - batchBase < n)
            Flush(1);
        int32_t span = (quadsExpected < quadCapacity ? quadsExpected : quadCapacity) - batchBase;
        // The estimate restarts each pass while batchBase runs on, so the span can even be
        // negative. With batchBase 100, an estimate of 11 and n of 10, the estimate rises to 21,
        // the span comes to -79, and 10 quads are locked instead.
        if (span < n)
            span = n;
        const uint32_t flags = noOverwrite ? (GPU_LOCK_DISCARD | GPU_LOCK_NOOVERWRITE) : GPU_LOCK_DISCARD;
        uint8_t *v = nullptr, *ix = nullptr;
        // Offsets are in bytes: 112 is four vertices of 28, 12 is six 16-bit indices. A change to
        // the size of PartVertex has to be carried over here.
        if (vertexBuffer->Lock(uint32_t(batchBase) * 112, uint32_t(span) * 112, &v, flags) != GPU_OK || !v)
            return 0;
        if (indexBuffer->Lock(uint32_t(batchBase) * 12, uint32_t(span) * 12, &ix, flags) != GPU_OK || !ix) {
            vertexBuffer->Unlock();
            return 0;
        }
        vertexPtr = reinterpret_cast<PartVertex*>(v);
        indexPtr = reinterpret_cast<uint16_t*>(ix);
        lockedSpan = span;
        lastLockFlags = flags;
    }
    *firstQuad = batchBase + batchCount;
    *vertices = vertexPtr + size_t(batchCount) * 4;
    *indices = indexPtr + size_t(batchCount) * 6;
    locked = 1;
    // The quads count as part of the batch before the caller has filled them; any left over must
    // be handed back through SetPage's unwritten.
    batchCount += n;
    return 1;
}

// The open batch belongs to the old page, so it is flushed, less the unwritten quads at its end,
// before any state changes. A null page selects the default material.
void ParticleManager::SetPage(ParticlePage* page, int32_t unwritten)
{
    if (locked)
        batchCount -= unwritten;
    Flush(0);
    if (page) {
        GpuDevice* dev = ghw_GetDevice();
        if (dev)
            dev->SetRenderState(GPU_RS_LIGHTING, 0);
        if (Ghw.SetTexCoordGen)
            Ghw.SetTexCoordGen(1, 3, nullptr);
        uint32_t fog = savedFog;
        switch (page->blend) {
        case 1:
        case 2:
        case 6:
            fog = 0xFF000000u;
            break;
        case 4:
            fog = 0xFFFFFFFFu;
            break;
        case 5:
            fog = 0xFF808080u;
            break;
        default:
            break;
        }
        if (Ghw.SetFogColor)
            Ghw.SetFogColor(fog);
        if (Ghw.SelectMaterial && page->material)
            Ghw.SelectMaterial(page->material, 0x500000);
        curPage = page;
    } else {
        if (Ghw.GetDefaultMaterial && Ghw.SelectMaterial)
            if (GMaterial* m = Ghw.GetDefaultMaterial(2))
                Ghw.SelectMaterial(m, 0x500000);
        curPage = nullptr;
    }
}

// Draws the open batch and moves batchBase past it. A nonzero wrap, or reaching the end of the
// buffer, sends the next batch back to quad 0. With nothing locked it draws nothing.
void ParticleManager::Flush(int wrap)
{
    if (locked) {
        vertexBuffer->Unlock();
        indexBuffer->Unlock();
        locked = 0;
        GpuDevice* dev = ghw_GetDevice();
        if (dev) {
            dev->SetIndices(indexBuffer, 0);
            dev->SetVertexShader(kPartFVF);
            dev->SetStreamSource(0, vertexBuffer, sizeof(PartVertex));
            dev->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
            if (batchCount > 0) {
                // Indices count from the buffer's start, so the base set above stays 0. With
                // batchBase 10 and batchCount 5 this draws 10 triangles from index 60, using 20
                // vertices from vertex 40.
                dev->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, uint32_t(batchBase) * 4, uint32_t(batchCount) * 4,
                                          uint32_t(batchBase) * 6, uint32_t(batchCount) * 2);
                ++drawCalls;
                quadsDrawn += batchCount;
            }
        }
    }
    const bool drew = batchCount > 0;
    batchBase += batchCount;
    batchCount = 0;
    if (batchBase < quadCapacity && wrap == 0) {
        if (drew)
            noOverwrite = 1;
        return;
    }
    // After a wrap the next lock always discards: the quads at the start may still be in use.
    batchBase = 0;
    noOverwrite = 0;
}

namespace {

// A float's bits as an unsigned key that orders as the float does.
uint32_t orderedBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    // Positive floats only need to rank above the negatives; negatives order backwards by their
    // bits, so all are flipped. 1.0 (0x3F800000) becomes 0xBF800000, -1.0 (0xBF800000) becomes
    // 0x407FFFFF.
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

} // namespace

// Sorts by descending key and moves idx along with the keys. The working storage is static, so two
// threads must not be in here at once.
void part_SortFarFirst(SortEntry* keys, uint16_t* idx, int32_t n)
{
    if (n < 2)
        return;
    static std::vector<uint32_t> order, spare, code, spareCode;
    order.resize(size_t(n));
    spare.resize(size_t(n));
    code.resize(size_t(n));
    spareCode.resize(size_t(n));
    // Larger keys first: sort the complement ascending, three stable passes of 11 bits.
    for (int32_t i = 0; i < n; ++i) {
        order[size_t(i)] = uint32_t(i);
        code[size_t(i)] = ~orderedBits(keys[i].key);
    }
    static uint32_t count[2048];
    // Shifts 0, 11 and 22 cover all 32 bits. Each pass builds on the order of the one before, so
    // the scatter must walk forward to keep equal digits in sequence.
    for (int shift = 0; shift < 33; shift += 11) {
        std::memset(count, 0, sizeof count);
        for (int32_t i = 0; i < n; ++i)
            ++count[(code[size_t(i)] >> shift) & 2047u];
        uint32_t sum = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t at = count[(code[size_t(i)] >> shift) & 2047u]++;
            spare[at] = order[size_t(i)];
            spareCode[at] = code[size_t(i)];
        }
        order.swap(spare);
        code.swap(spareCode);
    }
    static std::vector<std::pair<SortEntry, uint16_t>> work;
    work.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        work[size_t(i)] = {keys[order[size_t(i)]], idx[order[size_t(i)]]};
    for (int32_t i = 0; i < n; ++i) {
        keys[i] = work[size_t(i)].first;
        idx[i] = work[size_t(i)].second;
    }
}

namespace {

// Screen x, y in pixels and z in 0..1 of a world point.
void project(const float p[3], const GpuMatrix& vp, const GpuViewport& view, float out[3])
{
    float c[4];
    for (int j = 0; j < 4; ++j)
        c[j] = p[0] * vp.m[0][j] + p[1] * vp.m[1][j] + p[2] * vp.m[2][j] + vp.m[3][j];
    const float w = c[3] != 0.0f ? c[3] : 1e-6f;
    out[0] = float(view.x) + (c[0] / w + 1.0f) * 0.5f * float(view.width);
    out[1] = float(view.y) + (1.0f - c[1] / w) * 0.5f * float(view.height);
    out[2] = view.minZ + (c[2] / w) * (view.maxZ - view.minZ);
}

// Low edge of a record's box. The axis is a bit, 1, 2 or 4 for x, y or depth, so that SplitAndDraw
// can gather the tried axes in a mask.
float loOf(const DrawRecord* r, int axis)
{
    const int k = axis == 1 ? 0 : axis == 2 ? 1 : 2;
    return r->centre[k] - r->half[k];
}
float hiOf(const DrawRecord* r, int axis)
{
    const int k = axis == 1 ? 0 : axis == 2 ? 1 : 2;
    return r->centre[k] + r->half[k];
}
int nextAxis(int a) { return (2 * a) % 7; }

} // namespace

// Turns each queued world sphere into a screen box, in place, then sorts and draws through
// pointers. It must run once per queue, since a second run would project pixel values.
void ParticleManager::SortRecords()
{
    if (recordsInUse == 0)
        return;
    GpuDevice* dev = ghw_GetDevice();
    GpuMatrix view{}, proj{};
    GpuViewport vp{0, 0, 640, 480, 0.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
        view.m[k][k] = proj.m[k][k] = 1.0f;
    if (dev) {
        dev->GetViewport(&vp);
        dev->GetTransform(GPU_TS_VIEW, &view);
        dev->GetTransform(GPU_TS_PROJECTION, &proj);
    }
    GpuMatrix vpm{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                vpm.m[i][j] += view.m[i][k] * proj.m[k][j];
    const float* right = camera;
    const float* fwd = camera + 8;
    for (int32_t i = 0; i < recordsInUse; ++i) {
        DrawRecord* r = static_cast<DrawRecord*>(records.At(i));
        const float radius = r->half[0];
        // The centre moved by radius along an axis, projected.
        auto along = [&](float sign, const float* axis, float out[3]) {
            float q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = r->centre[k] + sign * radius * axis[k];
            project(q, vpm, vp, out);
        };
        float p[3], a[3], b[3], e[3], f[3];
        project(r->centre, vpm, vp, p);
        along(-1.0f, right, a);
        along(1.0f, right, b);
        along(-1.0f, fwd, e);
        along(1.0f, fwd, f);
        r->half[0] = r->half[1] = std::fabs(b[0] - a[0]) / 2.0f;
        r->half[2] = std::fabs(f[2] - e[2]) / 2.0f;
        r->centre[0] = p[0];
        r->centre[1] = p[1];
        // Reversed so that ascending order puts far records first: depth 0.9 becomes 0.1, depth
        // 0.2 becomes 0.8.
        r->centre[2] = 1.0f - p[2];
    }
    if (!pointers.Reserve(recordsInUse))
        return;
    DrawRecord** list = reinterpret_cast<DrawRecord**>(pointers.data);
    for (int32_t i = 0; i < recordsInUse; ++i)
        list[i] = static_cast<DrawRecord*>(records.At(i));
    pointersInUse = recordsInUse;
    SplitAndDraw(list, recordsInUse, 4, 0);
}

// Cuts the records into groups that don't overlap on one axis, then cuts those on the next. Groups
// apart in depth are drawn far first; groups apart in x or y can't cover each other, so their
// order is free. What no axis parts goes to DrawGroup.
void ParticleManager::SplitAndDraw(DrawRecord** recs, int32_t n, int axis, int tried)
{
    while (n >= 1) {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j + 1 < n - i; ++j)
                if (loOf(recs[j + 1], axis) < loOf(recs[j], axis)) {
                    DrawRecord* t = recs[j];
                    recs[j] = recs[j + 1];
                    recs[j + 1] = t;
                }
        int32_t singles = 0, start = 0;
        float groupHi = hiOf(recs[0], axis);
        for (int32_t i = 1; i < n; ++i) {
            // Overlaps chain: 0..2, 1..4 and 3..5 form one group as its high edge goes 2, 4, 5,
            // and 6..7 opens the next. Boxes that merely touch are parted.
            if (loOf(recs[i], axis) < groupHi) {
                groupHi = std::fmax(groupHi, hiOf(recs[i], axis));
                continue;
            }
            if (i - start == 1) {
                DrawGroup(recs + start, 1);
                ++singles;
            } else {
                SplitAndDraw(recs + start, i - start, nextAxis(axis), axis);
            }
            start = i;
            groupHi = hiOf(recs[i], axis);
        }
        const int32_t last = n - start;
        if (last == 1) {
            DrawGroup(recs + start, 1);
            return;
        }
        // The last group is now smaller than the range was, so the other axes are worth trying
        // again and tried restarts with this one alone.
        if (singles > 0) {
            recs += start;
            n = last;
            tried = axis;
            axis = nextAxis(axis);
            continue;
        }
        // All three axes are used up, as after 4, 1 and 2 in turn. The range can still hold groups
        // the recursion has drawn; DrawGroup skips them by their done mark.
        if ((axis | tried) == 7) {
            DrawGroup(recs, n);
            return;
        }
        tried |= axis;
        axis = nextAxis(axis);
    }
}

// Merges the particles of the group's emitters into one list, so that emitters which
// interpenetrate still draw far to near. If the index array can't grow, the group is dropped for
// this pass.
void ParticleManager::DrawGroup(DrawRecord** recs, int32_t n)
{
    collected = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (recs[k]->done)
            continue;
        const int32_t count = recs[k]->emitter->WriteSortKeys(&sortKeys, int32_t(sizeof(SortEntry)), collected);
        if (count > 0 && !sortIndices.Reserve(collected + count)) {
            collected = 0;
            return;
        }
        uint16_t* idx = reinterpret_cast<uint16_t*>(sortIndices.data);
        SortEntry* keys = reinterpret_cast<SortEntry*>(sortKeys.data); // held count entries past collected
        for (int32_t i = 0; i < count; ++i) {
            keys[collected + i].record = uint32_t(k);
            idx[collected + i] = uint16_t(i);
        }
        collected += count;
    }
    if (collected == 0)
        return;
    for (int32_t k = 0; k < n; ++k)
        recs[k]->done = 1;
    SortEntry* keys = reinterpret_cast<SortEntry*>(sortKeys.data);
    uint16_t* idx = reinterpret_cast<uint16_t*>(sortIndices.data);
    // Farthest first, equal keys in their order: the result of a bubble sort, at linear
    // cost for the groups that hold thousands of particles.
    part_SortFarFirst(keys, idx, collected);
    // Neighbours from the same record share a call: records 0, 0, 1, 0 make three calls of 2, 1
    // and 1 particles.
    for (int32_t i = 0; i < collected;) {
        int32_t j = i + 1;
        while (j < collected && keys[j].record == keys[i].record)
            ++j;
        recs[keys[i].record]->emitter->BuildGeometry(pass, idx + i, j - i);
        i = j;
    }
    collected = 0;
}
