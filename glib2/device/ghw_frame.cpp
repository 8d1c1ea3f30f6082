// The frame protocol, clears, device recovery, shutdown and snapshots.
#include "glib2/device/ghw_internal.h"

#include "glib2/resources/gimage.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "glib2/resources/texture.h"

#include <cstring>
#include <vector>

namespace {
// Runs the frame cycle on the device in g_ghwDevice and brings that device back after a loss. A
// frame goes through ghw_BeginScene, the drawing, ghw_EndScene and ghw_Present; begin and present
// both set force, so the next state flush sends the whole cache. ghw_Reset and ghw_RecoverDevice
// release the shared buffers, go through ghw_ResetDevice and create the buffers again only if it
// succeeds. Snapshots read the render target back and widen its pixels.
bool g_inScene = false;
void* g_destWindow = nullptr;
// Set once the lost hook has run and the library's default-pool objects are
// released; a failed reset leaves it set, so the next try does not run them again.
bool g_released = false;
} // namespace

uint32_t ghw_GetFrameCounter() { return g_ghwDevice.frameCounter; }

void ghw_SetDeviceCallbacks(void (*lost)(), void (*restored)())
{
    g_ghwDevice.lost = lost;
    g_ghwDevice.restored = restored;
}

int32_t ghw_BeginScene()
{
    GpuDevice* d = ghw_GetDevice();
    if (g_inScene)
        return GHW_ERR_INSCENE;
    if (!d || d->BeginScene() != GPU_OK)
        return GHW_ERR_FAIL;
    // Set only after the device accepted the scene, so a failed begin can be tried again without
    // an end.
    g_inScene = true;
    g_ghwDevice.force = 1;
    ghw_GetSharedVB()->SetDiscardNext();
    ghw_GetSharedIB()->SetDiscardNext();
    return 0;
}

int32_t ghw_EndScene()
{
    GpuDevice* d = ghw_GetDevice();
    // Cleared before the device test: a scene cut short by a missing device does not block the
    // next begin.
    g_inScene = false;
    if (!d)
        return GHW_ERR_FAIL;
    // Textures, buffers and pixel shader are unbound here, so the next scene has to bind what it
    // draws with.
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    d->SetPixelShader(0);
    return d->EndScene();
}

int32_t ghw_Present()
{
    GDevice* dev = &g_ghwDevice;
    // Counts calls, not shown frames: it advances even when there is no device or the present
    // fails.
    dev->frameCounter++;
    ghw_ResetTextureFrameStats();
    dev->force = 1;
    if (!dev->device)
        return GHW_ERR_FAIL;
    return dev->device->Present(g_destWindow) == GPU_OK ? 0 : GHW_ERR_FAIL;
}

int32_t ghw_SetWindow(void* window)
{
    if (!window) {
        g_destWindow = nullptr;
        return 0;
    }
    GpuSystem* sys = g_ghwDevice.d3d;
    // With no system yet, the window is checked as for GL; another backend takes the handle
    // unchecked.
    bool gl = !sys || sys->backend() == GPU_BACKEND_GL;
    if (gl && !gpu_IsWindow(window))
        return GHW_ERR_BADWINDOW;
    g_destWindow = window;
    return 0;
}

int32_t ghw_Clear(const int32_t* rect, uint32_t flags)
{
    GDevice* dev = &g_ghwDevice;
    GpuDevice* d = dev->device;
    if (!d)
        return GHW_ERR_FAIL;
    uint32_t f = 0;
    if (flags & 1)
        f |= GPU_CLEAR_TARGET;
    if (flags & 2)
        f |= GPU_CLEAR_ZBUFFER;
    // Stencil is cleared along with whatever was asked for whenever the device has stencil bits,
    // even with flags 0.
    if (dev->stencilBits)
        f |= GPU_CLEAR_STENCIL;
    // Stencil preset 1 must reach the device before the clear, hence the flush. Afterwards preset
    // 0 is only wanted, not sent, until the next flush; a preset the caller had chosen before the
    // clear is lost.
    ghw_SetWanted(GHW_RS_STENCIL, 1);
    ghw_ApplyRenderStates();
    GpuResult r;
    if (rect) {
        GpuRect gr{rect[0], rect[1], rect[2], rect[3]};
        r = d->Clear(1, &gr, f, ghw_GetClearColor(), ghw_GetClearDepth(), 0);
    } else {
        r = d->Clear(0, nullptr, f, ghw_GetClearColor(), ghw_GetClearDepth(), 0);
    }
    ghw_SetWanted(GHW_RS_STENCIL, 0);
    return r;
}

// Order matters: the lost hook and the releases come before the reset, the library's own objects
// and states come back after it, and the restored hook runs last so that it finds them in place.
int32_t ghw_ResetDevice()
{
    GDevice* dev = &g_ghwDevice;
    if (!dev->device)
        return GHW_ERR_FAIL;
    ghw_WriteLog("Resetting device....\n");
    if (!g_released) {
        if (dev->lost)
            dev->lost();
        ghw_ReleaseAllTargets();
        ghw_ReleaseAllEnvCubes();
        g_released = true;
    }
    // The reset works on a copy, so a failed try leaves the stored parameters as they were for the
    // next one.
    GpuPresentParams pp = dev->pp;
    if (dev->device->Reset(&pp) != GPU_OK)
        return GHW_ERR_FAIL;
    g_released = false;
    dev->pp = pp;
    dev->device->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
    ghw_RestoreAllEnvCubes();
    ghw_RestoreAllTargets();
    // The device is back at its defaults: forget what the cache sent.
    ghw_ResetStateCache();
    ghw_ResendModes();
    ghw_ApplyDefaultPermutation();
    if (dev->restored)
        dev->restored();
    return 0;
}

// Returns 0 only when the cooperative level is already good. A successful reset still returns
// GHW_ERR_FAIL, so the caller learns of the recovery from its next call.
int32_t ghw_RecoverDevice()
{
    GDevice* dev = &g_ghwDevice;
    if (!ghw_IsInitialised() || !dev->device)
        return GHW_ERR_NODEVICE;
    GpuResult r = dev->device->TestCooperativeLevel();
    if (r == GPU_OK)
        return 0;
    if (r == GPU_ERR_DEVICELOST)
        return GHW_ERR_LOST;
    if (r == GPU_ERR_DEVICENOTRESET) {
        ghw_ReleaseSharedBuffers();
        if (ghw_ResetDevice() == 0) {
            ghw_CreateSharedBuffers();
            ghw_SetDeviceDefaults(false);
        }
        return GHW_ERR_FAIL;
    }
    return GHW_ERR_FAIL;
}

int32_t ghw_Reset(void* window, int32_t width, int32_t height)
{
    GDevice* dev = &g_ghwDevice;
    if (!dev->device)
        return GHW_ERR_FAIL;
    // The new window and size stay in pp even if the reset fails, so a later ghw_RecoverDevice
    // tries with them.
    dev->pp.deviceWindow = window;
    dev->pp.backBufferWidth = uint32_t(width);
    dev->pp.backBufferHeight = uint32_t(height);
    ghw_ReleaseSharedBuffers();
    if (ghw_ResetDevice() != 0)
        return GHW_ERR_FAIL;
    ghw_CreateSharedBuffers();
    ghw_SetDeviceDefaults(false);
    return 0;
}

int32_t ghw_DestroyDevice()
{
    GDevice* dev = &g_ghwDevice;
    ghw_WriteLog("Destroying device....\n");
    if (dev->device)
        dev->device->Release();
    // The other functions test this pointer for null, so it must not outlive the release.
    dev->device = nullptr;
    g_inScene = false;
    g_released = false;
    return 0;
}

int32_t ghw_Shutdown()
{
    // Objects go while the device still exists, and the report comes after them so that it lists
    // only what was left behind.
    ghw_DestroyAllImages();
    ghw_DestroyAllMaterials();
    ghw_DestroyAllTextures();
    ghw_ReleaseSharedBuffers();
    ghw_ReportObjects();
    int32_t r = ghw_DestroyDevice();
    ghw_SetInitialised(false);
    return r;
}

int32_t ghw_DestroyAllObjects()
{
    ghw_WriteLog("Call to: Ghw.DestroyAllObjects\n");
    // Here the report comes first and shows what is about to go. The default materials are
    // destroyed with the rest and must be made again.
    ghw_ReportObjects();
    ghw_DestroyAllMaterials();
    ghw_DestroyAllTextures();
    ghw_CreateDefaultMaterials();
    return 0;
}

void ghw_GetViewportRect(int32_t* rect)
{
    if (!rect)
        return;
    // The caller gets four zeros if the viewport cannot be read. Otherwise right and bottom are
    // exclusive: x 10 and width 100 give 10 and 110.
    std::memset(rect, 0, 4 * sizeof(int32_t));
    GpuDevice* d = ghw_GetDevice();
    GpuViewport vp;
    if (!d || d->GetViewport(&vp) != GPU_OK)
        return;
    rect[0] = int32_t(vp.x);
    rect[1] = int32_t(vp.y);
    rect[2] = int32_t(vp.x + vp.width);
    rect[3] = int32_t(vp.y + vp.height);
}

uint32_t ghw_GetMemoryStats(int32_t which) { return ghw_GetTextureBytes(which); }

uint32_t ghw_SnapshotPixel(uint32_t format, uint32_t v)
{
    bool s565 = format == GPU_FMT_R5G6B5;
    bool s555 = format == GPU_FMT_X1R5G5B5 || format == GPU_FMT_A1R5G5B5;
    if (!s565 && !s555)
        return v;
    // 16-bit pixels widened by repeating their top bits; alpha 0
    uint32_t r = (v >> 19) & 31, g = s565 ? (v >> 10) & 63 : (v >> 11) & 31, b = (v >> 3) & 31;
    // Example for 5-6-5: 0x00FF8040 gives r 31, g 32, b 8, widened to 255, 130 and 66, so
    // 0x00FF8242.
    uint32_t R = r << 3 | r >> 2, G = s565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2), B = b << 3 | b >> 2;
    return R << 16 | G << 8 | B;
}

int32_t ghw_TakeSnapshot(const int32_t* rect, uint32_t* dest, uint32_t capacity, int32_t mode)
{
    if (!dest || capacity == 0)
        return GHW_ERR_FAIL;
    ghw_WriteLog("Taking Snapshot\n");
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return GHW_ERR_FAIL;
    GpuSurface* target = nullptr;
    if (d->GetRenderTarget(&target) != GPU_OK || !target)
        return GHW_ERR_FAIL;
    int32_t sw = int32_t(target->width()), sh = int32_t(target->height());
    // Only the size is needed, so the reference from GetRenderTarget is given back at once.
    target->Release();
    uint32_t format = d->presentParams().backBufferFormat;
    int32_t x = 0, y = 0, w, h;
    if (rect) {
        x = rect[0];
        y = rect[1];
        w = rect[2] - rect[0];
        h = rect[3] - rect[1];
    } else {
        GpuViewport vp;
        d->GetViewport(&vp);
        w = int32_t(vp.width);
        h = int32_t(vp.height);
    }
    // Only what lies on the surface is read.
    if (x < 0) {
        // Cutting the left edge also shortens the width: a rect from -10 to 50 has w 60, which
        // becomes 50 with x 0.
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > sw)
        w = sw - x;
    if (y + h > sh)
        h = sh - y;
    // Another mode or an empty area counts as success and leaves dest untouched.
    if (mode != 1 || w <= 0 || h <= 0)
        return 0;
    bool s32 = format == GPU_FMT_X8R8G8B8 || format == GPU_FMT_A8R8G8B8;
    bool s16 = format == GPU_FMT_R5G6B5 || format == GPU_FMT_X1R5G5B5 || format == GPU_FMT_A1R5G5B5;
    if (!s16 && !s32)
        return 0;
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    if (d->ReadPixels(x, y, w, h, px.data()) != GPU_OK)
        return GHW_ERR_FAIL;
    // Rows are packed at the clipped width, not the requested one, and the copy stops at capacity
    // pixels.
    uint32_t n = px.size() < capacity ? uint32_t(px.size()) : capacity;
    for (uint32_t i = 0; i < n; i++)
        dest[i] = ghw_SnapshotPixel(format, px[i]);
    return 0;
}
