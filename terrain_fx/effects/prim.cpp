/*
 * Copies the caller's vertices into the shared dynamic vertex buffer and issues one draw call for
 * them. The vertex shader and stream are set first, then the lock gives the place to write and the
 * index of the first vertex, which the draw call needs after the unlock.
 */
#include "terrain_fx/effects/prim.h"

#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "terrain_fx/water/wake.h"

#include <cstring>

namespace {

// Primitives of a type for count vertices; 0 for an unknown type. Short runs
// give 0, not the negative counts a plain formula gives.
uint32_t primitives(int32_t type, int32_t count)
{
    // For seven vertices a triangle list gives 2 primitives and leaves one vertex over, while a
    // strip or fan gives 5.
    switch (type) {
    case GPU_PT_LINELIST:
        return static_cast<uint32_t>(count / 2);
    case GPU_PT_LINESTRIP:
        return count > 1 ? static_cast<uint32_t>(count - 1) : 0;
    case GPU_PT_TRIANGLELIST:
        return static_cast<uint32_t>(count / 3);
    case GPU_PT_TRIANGLESTRIP:
    case GPU_PT_TRIANGLEFAN:
        return count > 2 ? static_cast<uint32_t>(count - 2) : 0;
    default:
        return 0;
    }
}

} // namespace

void prim_Draw(int32_t type, const PrimVertex* vertices, int32_t count)
{
    GpuDevice* d = ghw_GetDevice();
    GDynamicVB* vb = wake_PrimVB();
    if (!d || !vertices || count <= 0 || !vb->buffer())
        return;
    d->SetVertexShader(PRIM_FVF);
    d->SetStreamSource(0, vb->buffer(), sizeof(PrimVertex));
    uint32_t start = 0;
    void* p = nullptr;
    // start is counted in vertices and goes unchanged to DrawPrimitive; p is used only after a
    // zero result.
    if (vb->Lock(static_cast<uint32_t>(count), &start, &p) != 0)
        return;
    std::memcpy(p, vertices, static_cast<size_t>(count) * sizeof(PrimVertex));
    vb->Unlock();
    // A run too short for one primitive, such as two vertices of a fan, is still copied but makes
    // no draw call.
    if (const uint32_t n = primitives(type, count))
        d->DrawPrimitive(static_cast<uint32_t>(type), start, n);
}

void prim_DrawFan(int32_t count, const PrimVertex* vertices) { prim_Draw(GPU_PT_TRIANGLEFAN, vertices, count); }
