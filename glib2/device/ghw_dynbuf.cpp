// Dynamic vertex and index buffers, and the library's shared pair with the 2D pen.
#include "glib2/device/ghw_internal.h"

#include "glib2/resources/material.h"

#include <cstring>

namespace {
// Hands out space in dynamic vertex and index buffers as a ring and draws 2D lines, primitives and
// rectangles through one shared pair. Each lock appends behind the previous one, and when the
// space runs out the buffer is discarded and filling restarts at entry 0. A draw locks, copies,
// unlocks and then passes the start position it was given to the device. The shared buffers need a
// live device, so ghw_CreateSharedBuffers has to follow device creation. Line drawing also keeps a
// pen position that the next line can start from.
GDynamicVB g_sharedVB; // static objects: nothing happens at program exit
GDynamicIB g_sharedIB;
GhwPoint g_pen;

// Positions and counts are in entries; entry is the size of one in bytes. With remaining set, the
// incoming count is ignored and the rest of the buffer is locked. Being a template lets this use
// DynView's fields before that type is declared.
template <class B>
int32_t lockRange(B* buf, uint32_t count, uint32_t entry, uint32_t* start, void** data, bool remaining)
{
    uint32_t flags = GPU_LOCK_NOOVERWRITE | GPU_LOCK_NOSYSLOCK;
    // With capacity 1000 and next 900, a request for 100 still fits exactly, while 200 would reach
    // 1100 and restarts at 0. In remaining mode fewer than 16 free entries trigger the restart, so
    // callers don't get a uselessly small tail.
    bool restart = buf->discard || (remaining ? buf->capacity - buf->next < 16 : buf->next + count > buf->capacity);
    if (restart) {
        buf->discard = false;
        buf->next = 0;
        // Discard hands back fresh memory while the device may still be reading the old contents.
        // The no-overwrite flag used otherwise promises to leave earlier entries alone, which
        // holds because next lies past all space already handed out.
        flags = GPU_LOCK_DISCARD | GPU_LOCK_NOSYSLOCK;
    }
    if (remaining)
        count = buf->capacity - buf->next;
    uint8_t* p = nullptr;
    if (!buf->gpu || buf->gpu->Lock(buf->next * entry, count * entry, &p, flags) != GPU_OK || !p) {
        *data = nullptr;
        return -1;
    }
    buf->locked = true;
    *start = buf->next;
    // The space counts as used from the moment of locking. last remembers the size so that
    // UnlockUsed can give back the unused end.
    buf->next += count;
    buf->last = count;
    *data = p;
    return 0;
}
} // namespace

// Both classes share one lock rule; this view gives it their fields.
struct DynView {
    GpuVertexBuffer* gpu;
    // These are references, so lockRange updates the owning object's members directly; gpu is a
    // plain copy of the pointer.
    uint32_t& capacity;
    uint32_t& next;
    bool& locked;
    bool& discard;
    uint32_t& last;
};

// Sets m_discardNext so that the first lock starts with a discard. On failure the buffer pointer
// is null, which makes later locks return -1.
int32_t GDynamicVB::Create(uint32_t fvf, uint32_t stride, uint32_t count)
{
    m_stride = stride;
    m_capacity = count;
    m_next = 0;
    m_locked = false;
    m_discardNext = true;
    GpuDevice* d = ghw_GetDevice();
    if (!d ||
        d->CreateVertexBuffer(stride * count, GPU_USAGE_WRITEONLY | GPU_USAGE_DYNAMIC, fvf, GPU_POOL_DEFAULT, &m_vb) !=
            GPU_OK) {
        m_vb = nullptr;
        return -1;
    }
    return 0;
}

// Unlocks first if a lock is still open, then drops the buffer. Returns -1 when there is nothing
// to release, so a repeated call does no harm.
int32_t GDynamicVB::Release()
{
    if (!m_vb)
        return -1;
    if (m_locked)
        m_vb->Unlock();
    m_locked = false;
    m_vb->Release();
    m_vb = nullptr;
    return 0;
}

// One lock may be open at a time. On success start is the entry number to pass to the draw call
// and data points at that entry. A count above the capacity is refused at once, since even a
// restart could not make it fit.
int32_t GDynamicVB::Lock(uint32_t count, uint32_t* start, void** data)
{
    if (!data || !start)
        return -1;
    *data = nullptr;
    if (count > m_capacity || m_locked)
        return -1;
    DynView v{m_vb, m_capacity, m_next, m_locked, m_discardNext, m_lastLock};
    return lockRange(&v, count, m_stride, start, data, false);
}

// For callers who don't know their count in advance: count receives the number of entries
// available, or 0 on failure. Finish with UnlockUsed to return what was not filled.
int32_t GDynamicVB::LockRemaining(uint32_t* count, uint32_t* start, void** data)
{
    if (!data || !start || !count)
        return -1;
    *data = nullptr;
    if (m_locked)
        return -1;
    DynView v{m_vb, m_capacity, m_next, m_locked, m_discardNext, m_lastLock};
    int32_t r = lockRange(&v, 0, m_stride, start, data, true);
    *count = r == 0 ? m_lastLock : 0;
    return r;
}

int32_t GDynamicVB::Unlock()
{
    if (!m_locked || !m_vb)
        return -1;
    m_locked = false;
    return m_vb->Unlock() == GPU_OK ? 0 : -1;
}

// Moves next back over the unused end: 100 entries locked at 0 with 30 used leaves next at 30.
// This works because no other lock can have moved next while this one is open. A used value of at
// least the locked size gives nothing back.
int32_t GDynamicVB::UnlockUsed(uint32_t used)
{
    if (!m_locked || !m_vb)
        return -1;
    if (used < m_lastLock)
        m_next -= m_lastLock - used;
    return Unlock();
}

// Indices are 16-bit, hence two bytes per entry here and in the lock calls below. Locking, restart
// and unlocking follow the same rules as for the vertex buffer.
int32_t GDynamicIB::Create(uint32_t count)
{
    m_capacity = count;
    m_next = 0;
    m_locked = false;
    m_discardNext = true;
    GpuDevice* d = ghw_GetDevice();
    if (!d ||
        d->CreateIndexBuffer(count * 2, GPU_USAGE_WRITEONLY | GPU_USAGE_DYNAMIC, GPU_FMT_INDEX16, GPU_POOL_DEFAULT,
                             &m_ib) != GPU_OK) {
        m_ib = nullptr;
        return -1;
    }
    return 0;
}

int32_t GDynamicIB::Release()
{
    if (!m_ib)
        return -1;
    if (m_locked)
        m_ib->Unlock();
    m_locked = false;
    m_ib->Release();
    m_ib = nullptr;
    return 0;
}

int32_t GDynamicIB::Lock(uint32_t count, uint32_t* start, void** data)
{
    if (!data || !start)
        return -1;
    *data = nullptr;
    if (count > m_capacity || m_locked)
        return -1;
    DynView v{m_ib, m_capacity, m_next, m_locked, m_discardNext, m_lastLock};
    return lockRange(&v, count, 2, start, data, false);
}

int32_t GDynamicIB::LockRemaining(uint32_t* count, uint32_t* start, void** data)
{
    if (!data || !start || !count)
        return -1;
    *data = nullptr;
    if (m_locked)
        return -1;
    DynView v{m_ib, m_capacity, m_next, m_locked, m_discardNext, m_lastLock};
    int32_t r = lockRange(&v, 0, 2, start, data, true);
    *count = r == 0 ? m_lastLock : 0;
    return r;
}

int32_t GDynamicIB::Unlock()
{
    if (!m_locked || !m_ib)
        return -1;
    m_locked = false;
    return m_ib->Unlock() == GPU_OK ? 0 : -1;
}

// Must run while the lock is still open, as Unlock clears the flag that guards the correction of
// m_next.
int32_t GDynamicIB::UnlockUsed(uint32_t used)
{
    if (!m_locked || !m_ib)
        return -1;
    if (used < m_lastLock)
        m_next -= m_lastLock - used;
    return Unlock();
}

GDynamicVB* ghw_GetSharedVB() { return &g_sharedVB; }
GDynamicIB* ghw_GetSharedIB() { return &g_sharedIB; }
GhwPoint ghw_GetPen() { return g_pen; }
void ghw_ResetPen() { g_pen = GhwPoint{0, 0}; }

// Tries both buffers even if the first fails, and returns -1 if either is lacking.
int32_t ghw_CreateSharedBuffers()
{
    int32_t a = g_sharedVB.Create(GHW_SCREEN_FVF, sizeof(GhwScreenVertex), GHW_SHARED_VERTICES);
    int32_t b = g_sharedIB.Create(GHW_SHARED_INDICES);
    return a || b ? -1 : 0;
}

void ghw_ReleaseSharedBuffers()
{
    g_sharedVB.Release();
    g_sharedIB.Release();
}

// ---------------------------------------------------------------- 2D

namespace {

// Incomplete primitives are dropped: 7 vertices make 2 triangles as a list and 5 as a strip or
// fan. An unknown type gives 0, which the draw functions treat as nothing to do. Callers must
// reject negative counts, which would wrap for the list types.
uint32_t primCount(int32_t type, int32_t count)
{
    switch (type) {
    case GPU_PT_LINELIST:
        return uint32_t(count / 2);
    case GPU_PT_LINESTRIP:
        return count > 1 ? uint32_t(count - 1) : 0;
    case GPU_PT_TRIANGLELIST:
        return uint32_t(count / 3);
    case GPU_PT_TRIANGLESTRIP:
    case GPU_PT_TRIANGLEFAN:
        return count > 2 ? uint32_t(count - 2) : 0;
    default:
        return 0;
    }
}

// Draws one line with the current depth, colour and material. The first texture coordinate runs
// from 0 to 1 along the line, so a textured material stretches over its whole length.
void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    GpuDevice* d = ghw_GetDevice();
    uint32_t start = 0;
    void* p = nullptr;
    if (d && g_sharedVB.Lock(2, &start, &p) == 0) {
        GhwScreenVertex* v = static_cast<GhwScreenVertex*>(p);
        float z = ghw_GetDrawDepth();
        uint32_t c = ghw_GetDrawColor();
        v[0] = GhwScreenVertex{float(x0), float(y0), z, 1.0f, c, 0xFF000000u, 0, 0, 0, 0};
        v[1] = GhwScreenVertex{float(x1), float(y1), z, 1.0f, c, 0xFF000000u, 1.0f, 0, 0, 0};
        // The caller's draw material wins; without one, default material 1 is used, and if that is
        // missing too the selection stays as it is.
        if (GMaterial* m = ghw_GetDrawMaterial())
            ghw_SelectMaterial(m, 0);
        else if (GMaterial* m1 = ghw_GetDefaultMaterial(1))
            ghw_SelectMaterial(m1, 0x300000);
        g_sharedVB.Unlock();
        d->SetVertexShader(GHW_SCREEN_FVF);
        d->SetStreamSource(0, g_sharedVB.buffer(), sizeof(GhwScreenVertex));
        d->DrawPrimitive(GPU_PT_LINELIST, start, 1);
    }
    // The pen moves to the end point even when nothing could be drawn, so a chain of ghw_LineTo
    // calls keeps its shape.
    g_pen = GhwPoint{x1, y1};
}

} // namespace

int32_t ghw_MoveToPoint(const GhwPoint* p)
{
    if (p)
        g_pen = *p;
    return 0;
}
int32_t ghw_MoveTo(int32_t x, int32_t y)
{
    g_pen = GhwPoint{x, y};
    return 0;
}
int32_t ghw_DrawLinePoints(const GhwPoint* from, const GhwPoint* to)
{
    if (from && to)
        drawLine(from->x, from->y, to->x, to->y);
    return 0;
}
int32_t ghw_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    drawLine(x0, y0, x1, y1);
    return 0;
}
int32_t ghw_LineToPoint(const GhwPoint* p)
{
    if (p)
        drawLine(g_pen.x, g_pen.y, p->x, p->y);
    return 0;
}
int32_t ghw_LineTo(int32_t x, int32_t y)
{
    drawLine(g_pen.x, g_pen.y, x, y);
    return 0;
}

// Draws with the material and states already set. Bad or empty input returns 0 without drawing.
int32_t ghw_DrawPrimitive(int32_t type, const GhwScreenVertex* v, int32_t count)
{
    GpuDevice* d = ghw_GetDevice();
    uint32_t prims = primCount(type, count);
    if (!d || !v || count <= 0 || prims == 0)
        return 0;
    uint32_t start = 0;
    void* p = nullptr;
    if (g_sharedVB.Lock(uint32_t(count), &start, &p) == 0) {
        std::memcpy(p, v, size_t(count) * sizeof(GhwScreenVertex));
        g_sharedVB.Unlock();
        d->SetVertexShader(GHW_SCREEN_FVF);
        d->SetStreamSource(0, g_sharedVB.buffer(), sizeof(GhwScreenVertex));
        d->DrawPrimitive(uint32_t(type), start, prims);
        return 0;
    }
    // Reached when the lock fails, for example when count exceeds the shared capacity; the device
    // then reads the vertices from the caller's memory.
    d->SetVertexShader(GHW_SCREEN_FVF);
    return d->DrawPrimitiveUP(uint32_t(type), prims, v, sizeof(GhwScreenVertex));
}

int32_t ghw_DrawIndexedPrimitive(int32_t type, const GhwScreenVertex* v, int32_t vertexCount, const uint16_t* indices,
                                 int32_t indexCount)
{
    GpuDevice* d = ghw_GetDevice();
    if (!d || !v || !indices || vertexCount <= 0 || indexCount <= 0)
        return 0;
    // Line types are refused here, although primCount could count them.
    if (type != GPU_PT_TRIANGLELIST && type != GPU_PT_TRIANGLESTRIP && type != GPU_PT_TRIANGLEFAN)
        return 0;
    uint32_t prims = primCount(type, indexCount);
    if (prims == 0)
        return 0;
    uint32_t vstart = 0, istart = 0;
    void* pv = nullptr;
    void* pi = nullptr;
    bool vok = g_sharedVB.Lock(uint32_t(vertexCount), &vstart, &pv) == 0;
    // The index lock is tried just when the vertex lock succeeded, so the failure path below has
    // at most the vertex buffer to unlock.
    bool iok = vok && g_sharedIB.Lock(uint32_t(indexCount), &istart, &pi) == 0;
    if (vok && iok) {
        std::memcpy(pv, v, size_t(vertexCount) * sizeof(GhwScreenVertex));
        std::memcpy(pi, indices, size_t(indexCount) * 2);
        g_sharedVB.Unlock();
        g_sharedIB.Unlock();
        d->SetVertexShader(GHW_SCREEN_FVF);
        d->SetStreamSource(0, g_sharedVB.buffer(), sizeof(GhwScreenVertex));
        // vstart serves as the base vertex, so the indices are copied unchanged and stay relative
        // to v: with vstart 50, index 3 reads vertex 53.
        d->SetIndices(g_sharedIB.buffer(), vstart);
        d->DrawIndexedPrimitive(uint32_t(type), 0, uint32_t(vertexCount), istart, prims);
        return 0;
    }
    if (vok)
        g_sharedVB.Unlock();
    // Too big for the shared pair: straight from the caller's memory (fans as well).
    d->SetVertexShader(GHW_SCREEN_FVF);
    return d->DrawIndexedPrimitiveUP(uint32_t(type), 0, uint32_t(vertexCount), prims, indices, GPU_FMT_INDEX16, v,
                                     sizeof(GhwScreenVertex));
}

// Both arrays hold left, top, right, bottom: t in texture coordinates, s in screen positions.
// Unlike ghw_DrawPrimitive there is no fallback, so a failed lock draws nothing and still returns
// 0.
int32_t ghw_DrawTexturedRect(const float* t, const float* s)
{
    GpuDevice* d = ghw_GetDevice();
    if (!d || !t || !s)
        return 0;
    uint32_t start = 0;
    void* p = nullptr;
    if (g_sharedVB.Lock(4, &start, &p) != 0)
        return 0;
    GhwScreenVertex* v = static_cast<GhwScreenVertex*>(p);
    float z = ghw_GetDrawDepth();
    uint32_t c = ghw_GetDrawColor();
    // The corners follow strip order, top pair then bottom pair: s of 10, 20, 110, 70 gives
    // (10,20), (110,20), (10,70), (110,70). Both coordinate sets get the same values, so a second
    // texture stage lines up with the first.
    v[0] = GhwScreenVertex{s[0], s[1], z, 1.0f, c, 0xFF000000u, t[0], t[1], t[0], t[1]};
    v[1] = GhwScreenVertex{s[2], s[1], z, 1.0f, c, 0xFF000000u, t[2], t[1], t[2], t[1]};
    v[2] = GhwScreenVertex{s[0], s[3], z, 1.0f, c, 0xFF000000u, t[0], t[3], t[0], t[3]};
    v[3] = GhwScreenVertex{s[2], s[3], z, 1.0f, c, 0xFF000000u, t[2], t[3], t[2], t[3]};
    g_sharedVB.Unlock();
    d->SetVertexShader(GHW_SCREEN_FVF);
    d->SetStreamSource(0, g_sharedVB.buffer(), sizeof(GhwScreenVertex));
    d->DrawPrimitive(GPU_PT_TRIANGLESTRIP, start, 2);
    return 0;
}
