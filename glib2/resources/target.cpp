// Render targets, environment cubes and volume textures.
#include "glib2/resources/target.h"

#include "glib2/device/ghw_internal.h"
#include "glib2/resources/texture.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Objects stay in these lists while their device surfaces come and go, which lets the release and
// restore functions below find them again.
GTarget* g_targets = nullptr;
GEnvCube* g_cubes = nullptr;
GVolume* g_volumes = nullptr;

// The target in use before a pass over several render targets. While saved is true,
// GTarget::Select does not record the previous surfaces and ghw_UnselectTarget does not put them
// back; ghw_RestoreDefaultTarget does so once for the whole pass. Both surface pointers hold
// references.
struct DefaultTarget {
    GpuViewport viewport{};
    GpuSurface* color = nullptr;
    GpuSurface* depth = nullptr;
    bool saved = false;
} g_default;

uint32_t backBufferFormat()
{
    GpuDevice* d = ghw_GetDevice();
    return d ? d->presentParams().backBufferFormat : GPU_FMT_X8R8G8B8;
}

// The first depth format of the list the device makes a surface of.
GpuSurface* makeDepth(GpuDevice* d, uint32_t colourFormat, int32_t w, int32_t h)
{
    // The formats are tried in order: if D24S8 and D24X8 are refused but D32 is accepted, the
    // result is D32. The caller owns the returned reference; null means that each format was
    // refused.
    static const uint32_t kArgb[4] = {GPU_FMT_D24S8, GPU_FMT_D24X8, GPU_FMT_D32, GPU_FMT_D16};
    static const uint32_t kOther[2] = {GPU_FMT_D16, GPU_FMT_D15S1};
    const uint32_t* list = colourFormat == GPU_FMT_A8R8G8B8 ? kArgb : kOther;
    int n = colourFormat == GPU_FMT_A8R8G8B8 ? 4 : 2;
    for (int i = 0; i < n; i++) {
        GpuSurface* s = nullptr;
        if (d->CreateDepthStencilSurface(uint32_t(w), uint32_t(h), list[i], 0, &s) == GPU_OK)
            return s;
    }
    return nullptr;
}

// Clearing the pointer makes a second call harmless, so cleanup paths may overlap.
void releaseRef(GpuSurface** s)
{
    if (*s)
        (*s)->Release();
    *s = nullptr;
}

void unlinkTarget(GTarget* t)
{
    // p points at the link that leads to the target, so the head of the list needs no special
    // case.
    for (GTarget** p = &g_targets; *p; p = &(*p)->next)
        if (*p == t) {
            *p = t->next;
            return;
        }
}

} // namespace

// ---------------------------------------------------------------- targets

int32_t GTarget::MakeSurfaces()
{
    // Writes over texture and depth without releasing them, so both must be empty on entry; new
    // targets and ghw_RestoreAllTargets see to that. If just the depth surface fails, the texture
    // is kept and GHW_ERR_TARGET_DEPTH is returned.
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return GHW_ERR_TARGET_TEXTURE;
    GpuSystem* sys = g_ghwDevice.d3d;
    uint32_t format = GPU_FMT_A8R8G8B8;
    if (!sys ||
        sys->CheckDeviceFormat(0, g_ghwDevice.displayFormat, GPU_USAGE_RENDERTARGET, GPU_RTYPE_TEXTURE,
                               GPU_FMT_A8R8G8B8) != GPU_OK) {
        // Another format is chosen only if the back buffer is neither X8R8G8B8 nor A8R8G8B8. With
        // an X8R8G8B8 back buffer, A8R8G8B8 is tried in spite of the failed check.
        format = backBufferFormat();
        if (format == GPU_FMT_X8R8G8B8)
            format = GPU_FMT_A8R8G8B8;
    }
    if (d->CreateTexture(uint32_t(width), uint32_t(height), 1, GPU_USAGE_RENDERTARGET, format, GPU_POOL_DEFAULT,
                         &texture) != GPU_OK) {
        texture = nullptr;
        return GHW_ERR_TARGET_TEXTURE;
    }
    if (!ownDepth)
        return 0;
    depth = makeDepth(d, format, width, height);
    return depth ? 0 : GHW_ERR_TARGET_DEPTH;
}

void GTarget::ReleaseSurfaces()
{
    if (texture)
        texture->Release();
    texture = nullptr;
    releaseRef(&depth);
}

// Null means that memory ran out. A target without a texture, because its size is not positive or
// creation failed, is still listed; Select refuses it, and ghw_RestoreAllTargets tries again if
// the size is positive.
GTarget* ghw_CreateTargetEx(int32_t width, int32_t height, int32_t ownDepth)
{
    GTarget* t = new (std::nothrow) GTarget;
    if (!t)
        return nullptr;
    ghw_RegisterObject(&t->res, GHW_TYPE_TARGET);
    t->width = width;
    t->height = height;
    t->ownDepth = ownDepth ? 1 : 0;
    t->next = g_targets;
    g_targets = t;
    if (width > 0 && height > 0)
        t->MakeSurfaces(); // the object comes back even when this fails
    return t;
}

GTarget* ghw_CreateTarget(int32_t width, int32_t height) { return ghw_CreateTargetEx(width, height, 1); }

int32_t ghw_DestroyTarget(GTarget* t)
{
    if (!t)
        return GHW_ERR_FAIL;
    t->ReleaseSurfaces();
    // A target destroyed while selected still holds references to the previous surfaces.
    releaseRef(&t->savedColor);
    releaseRef(&t->savedDepth);
    unlinkTarget(t);
    ghw_UnregisterObject(&t->res);
    delete t;
    return 0;
}

int32_t ghw_GetTargetCount()
{
    int32_t n = 0;
    for (GTarget* t = g_targets; t; t = t->next)
        n++;
    return n;
}

// Remembers the current viewport and, unless ghw_SaveDefaultTarget has done it for the pass, the
// current surfaces; then makes this target current and clears it. Without a saved default, each
// successful call is to be paired with ghw_UnselectTarget.
int32_t GTarget::Select(uint32_t colour, float depthValue)
{
    GpuDevice* d = ghw_GetDevice();
    if (!texture || !d) {
        ghw_WriteLog("GTarget::Select()   m_pTex is NULL\n");
        return GHW_ERR_FAIL;
    }
    d->GetViewport(&savedViewport);
    if (!g_default.saved) {
        // Drops what an earlier Select without an unselect left behind; GetRenderTarget hands out
        // a new reference and would overwrite the old pointer.
        releaseRef(&savedColor);
        releaseRef(&savedDepth);
        d->GetRenderTarget(&savedColor);
        if (d->GetDepthStencilSurface(&savedDepth) != GPU_OK)
            savedDepth = nullptr;
    }
    // Starting from the old viewport carries over the fields that are not set here.
    GpuViewport vp = savedViewport;
    vp.x = vp.y = 0;
    vp.width = uint32_t(width);
    vp.height = uint32_t(height);
    GpuSurface* level = nullptr;
    GpuResult r = texture->GetSurfaceLevel(0, &level);
    if (r == GPU_OK)
        r = d->SetRenderTarget(level, depth);
    // GetSurfaceLevel added a reference. The device holds its own once the target is set, so this
    // one is given back on success and failure alike.
    if (level)
        level->Release();
    if (r != GPU_OK) {
        ghw_Logf("GTarget::Select()   Error calling SetRenderTarget()   (%08x)\n", uint32_t(r));
        return GHW_ERR_TARGET_SETTARGET;
    }
    r = d->SetViewport(&vp);
    if (r != GPU_OK) {
        ghw_Logf("GTarget::Select()   Error calling SetViewport()   (%08x)\n", uint32_t(r));
        return GHW_ERR_TARGET_VIEWPORT;
    }
    // Without a depth surface, depth testing is switched off and the clear leaves out the depth
    // buffer, since there is none to clear. With one, depth is cleared even for
    // GHW_TARGET_NOCLEAR, which protects just the colour.
    if (!ownDepth) {
        d->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_FALSE);
        if (colour != GHW_TARGET_NOCLEAR)
            d->Clear(0, nullptr, GPU_CLEAR_TARGET, colour, depthValue, 0);
    } else if (colour == GHW_TARGET_NOCLEAR) {
        d->Clear(0, nullptr, GPU_CLEAR_ZBUFFER, 0, depthValue, 0);
    } else {
        d->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, colour, depthValue, 0);
    }
    return 0;
}

int32_t ghw_SelectTarget(GTarget* t, uint32_t colour, float depth)
{
    if (!t)
        return GHW_ERR_FAIL;
    return t->Select(colour, depth);
}

int32_t ghw_UnselectTarget(GTarget* t)
{
    GpuDevice* d = ghw_GetDevice();
    if (!t || !t->texture || !d)
        return GHW_ERR_FAIL;
    if (g_default.saved)
        return 0; // the pass ends with ghw_RestoreDefaultTarget
    // The target goes first, because setting a render target resets the viewport to the full
    // surface. The saved references are dropped after the device has been given the surfaces.
    GpuResult r = d->SetRenderTarget(t->savedColor, t->savedDepth);
    releaseRef(&t->savedColor);
    releaseRef(&t->savedDepth);
    if (r != GPU_OK)
        return GHW_ERR_UNSELECTTARGET;
    if (d->SetViewport(&t->savedViewport) != GPU_OK)
        return GHW_ERR_UNSELECTTARGET;
    if (!t->ownDepth)
        d->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_TRUE);
    return 0;
}

int32_t ghw_SetTargetTexture(GTarget* t, int32_t stage)
{
    GpuDevice* d = ghw_GetDevice();
    if (!t || !d || stage < 0)
        return GHW_ERR_FAIL;
    // A target without a texture unbinds the stage. GMaterial::Select binds stages 0 and 1 again,
    // so call this after selecting the material.
    return d->SetTexture(uint32_t(stage), t->texture);
}

void ghw_SaveDefaultTarget()
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    // Saving twice in a row releases the first pair of surfaces before the new one is fetched.
    releaseRef(&g_default.color);
    releaseRef(&g_default.depth);
    d->GetViewport(&g_default.viewport);
    d->GetRenderTarget(&g_default.color);
    if (d->GetDepthStencilSurface(&g_default.depth) != GPU_OK)
        g_default.depth = nullptr;
    g_default.saved = true;
}

int32_t ghw_RestoreDefaultTarget()
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return GHW_ERR_FAIL;
    if (g_default.saved) {
        GpuResult r = d->SetRenderTarget(g_default.color, g_default.depth);
        // The saved surfaces and the flag are kept here, so the restore can be tried again.
        if (r != GPU_OK)
            return r;
        releaseRef(&g_default.color);
        releaseRef(&g_default.depth);
        r = d->SetViewport(&g_default.viewport);
        if (r != GPU_OK)
            return r;
    }
    // Done even when nothing was saved: ghw_UnselectTarget returns early during a pass, so a
    // target without its own depth leaves depth testing off until this line.
    GpuResult r = d->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_TRUE);
    g_default.saved = false;
    return r;
}

void ghw_ReleaseAllTargets()
{
    // Textures in the default pool, and references to the back buffer, must be gone before a
    // device can be reset. The objects keep their sizes for ghw_RestoreAllTargets.
    for (GTarget* t = g_targets; t; t = t->next) {
        t->ReleaseSurfaces();
        releaseRef(&t->savedColor);
        releaseRef(&t->savedDepth);
    }
    releaseRef(&g_default.color);
    releaseRef(&g_default.depth);
    g_default.saved = false;
}

void ghw_RestoreAllTargets()
{
    for (GTarget* t = g_targets; t; t = t->next)
        if (!t->texture && t->width > 0 && t->height > 0)
            t->MakeSurfaces();
}

// ---------------------------------------------------------------- environment cubes

GEnvCube::GEnvCube(int32_t bits)
    : GEnvCube(256, 256, bits)
{}

GEnvCube::GEnvCube(int32_t edge, int32_t, int32_t)
{
    // An edge that is not positive becomes 256; the other two arguments are ignored. No texture is
    // made yet, that is left to CreateTexture.
    size = edge > 0 ? edge : 256;
    ghw_RegisterObject(&res, GHW_TYPE_ENVCUBE);
    // Counted from construction to destruction, whether or not a texture exists, so releasing and
    // restoring do not change the total. An edge of 256 counts 65536 * 26 = 1703936 bytes.
    countedBytes = uint32_t(size) * uint32_t(size) * 26;
    ghw_AddTextureBytes(countedBytes);
    next = g_cubes;
    g_cubes = this;
}

GEnvCube::~GEnvCube()
{
    // Widened before the minus sign, since negating the unsigned count would wrap to a large
    // positive number.
    ghw_AddTextureBytes(-int64_t(countedBytes));
    ReleaseTexture();
    for (GEnvCube** p = &g_cubes; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
    ghw_UnregisterObject(&res);
}

int32_t GEnvCube::CreateTexture()
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return GHW_ERR_FAIL;
    // Makes repeated calls possible, as from ghw_RestoreAllEnvCubes.
    ReleaseTexture();
    uint32_t format = backBufferFormat();
    if (d->CreateCubeTexture(uint32_t(size), 1, GPU_USAGE_RENDERTARGET, format, GPU_POOL_DEFAULT, &texture) != GPU_OK) {
        texture = nullptr;
        return GHW_ERR_FAIL;
    }
    // One depth surface serves the six faces, because RenderFaces draws one face at a time.
    depth = makeDepth(d, format, size, size);
    return depth ? 0 : GHW_ERR_TARGET_DEPTH;
}

void GEnvCube::ReleaseTexture()
{
    releaseRef(&depth);
    if (texture)
        texture->Release();
    texture = nullptr;
}

void GEnvCube::FaceDirection(int32_t face, float s, float t, float out[3])
{
    // face must be 0 to 5; it is not checked. s and t run from -1 to 1 across the face along R = F
    // x U and U. Face 0 has F (1,0,0), U (0,1,0) and so R (0,0,1); s = 1, t = 0 gives (1,0,1),
    // normalised to about (0.707, 0, 0.707).
    static const float kDir[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const float kUp[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    const float* F = kDir[face];
    const float* U = kUp[face];
    float R[3] = {F[1] * U[2] - F[2] * U[1], F[2] * U[0] - F[0] * U[2], F[0] * U[1] - F[1] * U[0]};
    float D[3];
    for (int i = 0; i < 3; i++)
        D[i] = F[i] + R[i] * s + U[i] * t;
    float len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    for (int i = 0; i < 3; i++)
        out[i] = len > 0 ? D[i] / len : 0;
}

namespace {
// Fills the six faces texel by texel; offset 0.5 samples texel centres.
template <class Colour> void fillFaces(GpuTexture* texture, int32_t n, float offset, Colour colourOf)
{
    // s and t fall from left to right and from top to bottom. With n = 256 and offset 0.5, column
    // 0 gives 127.5 / 128 = 0.996 and column 255 gives -0.996; with offset 0 they are 1 and
    // -0.992.
    float half = float(n) / 2.0f;
    std::vector<uint32_t> px(size_t(n) * size_t(n));
    for (int32_t f = 0; f < 6; f++) {
        for (int32_t j = 0; j < n; j++)
            for (int32_t i = 0; i < n; i++) {
                float D[3];
                GEnvCube::FaceDirection(f, (half - (float(i) + offset)) / half, (half - (float(j) + offset)) / half, D);
                px[size_t(j) * n + i] = 0xFF000000u | colourOf(D);
            }
        texture->UploadFaceARGB(uint32_t(f), 0, px.data(), uint32_t(n) * 4);
    }
}

// Whole part, capped at 255; NaN from a zero channel under an infinite power gives 0.
uint32_t channel(float v) { return v >= 255.0f ? 255u : v > 0.0f ? uint32_t(v) : 0u; }
} // namespace

void GEnvCube::ComputeFaces()
{
    if (!texture)
        return;
    // Stores each texel's own direction as a colour: a component of -1 gives 0.5 and so 0, 0 gives
    // 128, and 1 gives 255.5, capped at 255.
    fillFaces(texture, size, 0.0f, [](const float* D) {
        return channel(D[0] * 127.5f + 128.0f) << 16 | channel(D[1] * 127.5f + 128.0f) << 8 |
            channel(D[2] * 127.5f + 128.0f);
    });
}

void GEnvCube::ComputeLightFaces(const GCubeLight* lights, int32_t count, int32_t)
{
    if (!texture)
        return;
    // Adds up the lights for each direction and caps the sums at the end. Without lights the faces
    // are opaque black. The last argument is ignored.
    fillFaces(texture, size, 0.5f, [lights, count](const float* D) {
        float sum[3] = {0, 0, 0};
        for (int32_t k = 0; lights && k < count; k++) {
            const GCubeLight& L = lights[k];
            // The light's vector points away from the light, so a direction facing it has a
            // negative product, hence the minus sign. Colour 0xFF8000, intensity 0.5, exponent 2
            // and dot 0.5 add 255 * 0.5 * 0.25 = 31.875 to red and 16 to green. Exponent 0 gives a
            // power of 1, so such a light adds the same amount in every direction.
            float dot = std::max(0.0f, -(D[0] * L.x + D[1] * L.y + D[2] * L.z));
            if (dot == 0.0f && L.exponent != 0)
                continue; // 0 to any power but 0 adds nothing
            float p = std::pow(dot, float(L.exponent));
            sum[0] += float((L.colour >> 16) & 255) * L.intensity * p;
            sum[1] += float((L.colour >> 8) & 255) * L.intensity * p;
            sum[2] += float(L.colour & 255) * L.intensity * p;
        }
        return channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
    });
}

void GEnvCube::RenderFaces(float ex, float ey, float ez, int32_t (*callback)(const GpuMatrix*, int32_t))
{
    GpuDevice* d = ghw_GetDevice();
    if (!d || !texture)
        return;
    // The same tables as in FaceDirection; they must stay equal so that drawn and computed faces
    // have the same orientation.
    static const float kDir[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const float kUp[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    GpuViewport vp;
    GpuMatrix world, view, proj;
    d->GetViewport(&vp);
    d->GetTransform(GPU_TS_WORLD, &world);
    d->GetTransform(GPU_TS_VIEW, &view);
    d->GetTransform(GPU_TS_PROJECTION, &proj);
    GpuSurface *color = nullptr, *oldDepth = nullptr;
    d->GetRenderTarget(&color);
    if (d->GetDepthStencilSurface(&oldDepth) != GPU_OK)
        oldDepth = nullptr;

    // One face is drawn per call, so a full refresh takes six calls. The index moves on even if
    // the face's surface cannot be had.
    int32_t face = nextFace;
    nextFace = (face + 1) % 6;
    GpuSurface* surface = nullptr;
    if (texture->GetCubeMapSurface(uint32_t(face), 0, &surface) == GPU_OK) {
        d->SetRenderTarget(surface, depth);
        surface->Release();
        GpuViewport fv = vp;
        fv.width = fv.height = uint32_t(size);
        d->SetViewport(&fv);
        GpuVector3 eye{ex, ey, ez}, at{ex + kDir[face][0], ey + kDir[face][1], ez + kDir[face][2]};
        GpuVector3 up{kUp[face][0], kUp[face][1], kUp[face][2]};
        GpuMatrix v, p, id;
        gpu_MatrixLookAtLH(&v, &eye, &at, &up);
        // A square view of 90 degrees covers exactly one face, so the six views meet at their
        // edges. Nothing is cleared here; that is left to the callback.
        gpu_MatrixPerspectiveFovLH(&p, 3.14159265f / 2.0f, 1.0f, 0.5f, 1000.0f);
        gpu_MatrixIdentity(&id);
        d->SetTransform(GPU_TS_VIEW, &v);
        d->SetTransform(GPU_TS_PROJECTION, &p);
        d->SetTransform(GPU_TS_WORLD, &id);
        // no stencil presets or stencil clears while a face is drawn
        int32_t bits = g_ghwDevice.stencilBits;
        g_ghwDevice.stencilBits = 0;
        if (callback)
            callback(&v, face);
        g_ghwDevice.stencilBits = bits;
    }
    d->SetRenderTarget(color, oldDepth);
    releaseRef(&color);
    releaseRef(&oldDepth);
    d->SetTransform(GPU_TS_WORLD, &world);
    d->SetTransform(GPU_TS_VIEW, &view);
    d->SetTransform(GPU_TS_PROJECTION, &proj);
    // Last, because SetRenderTarget above resets the viewport.
    d->SetViewport(&vp);
}

void ghw_ReleaseAllEnvCubes()
{
    for (GEnvCube* c = g_cubes; c; c = c->next)
        c->ReleaseTexture();
}

void ghw_RestoreAllEnvCubes()
{
    // Every listed cube gets a texture, even one that had none before. The contents are not
    // brought back: the faces must be computed or drawn again.
    for (GEnvCube* c = g_cubes; c; c = c->next)
        c->CreateTexture();
}

// ---------------------------------------------------------------- volumes

GVolume::GVolume()
{
    ghw_RegisterObject(&res, GHW_TYPE_VOLUME);
    next = g_volumes;
    g_volumes = this;
}

GVolume::~GVolume()
{
    ghw_AddTextureBytes(-int64_t(byteSize));
    if (volume)
        volume->Release();
    volume = nullptr;
    for (GVolume** p = &g_volumes; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
    ghw_UnregisterObject(&res);
}

void GVolume::Create(int32_t w, int32_t h, int32_t dz, const uint32_t* voxels, uint32_t)
{
    // A size that is not positive leaves an existing volume as it is.
    if (w <= 0 || h <= 0 || dz <= 0)
        return;
    width = w;
    height = h;
    depth = dz;
    mipLevels = 1;
    // The old size is taken off before the new one is added, so repeated calls count once. A
    // volume of 32 x 32 x 32 counts 131072 bytes. The destructor takes off the same byteSize, so
    // the total balances even if no texture could be made.
    ghw_AddTextureBytes(-int64_t(byteSize));
    byteSize = uint32_t(w) * uint32_t(h) * uint32_t(dz) * 4;
    ghw_AddTextureBytes(byteSize);
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    if (volume)
        volume->Release();
    volume = nullptr;
    if (d->CreateVolumeTexture(uint32_t(w), uint32_t(h), uint32_t(dz), 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_DEFAULT,
                               &volume) != GPU_OK) {
        volume = nullptr;
        return;
    }
    // Voxels are tightly packed: w * 4 bytes per row and w * h * 4 per slice. Without them the
    // texture is created but not filled.
    if (voxels)
        volume->UploadVolumeARGB(0, voxels, uint32_t(w) * 4, uint32_t(w) * uint32_t(h) * 4);
}
