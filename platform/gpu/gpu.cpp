// The Direct3D-8-shaped device over OpenGL 3.3 core, and its recording twin: the system and the device's set-up.
#include "platform/gpu/gpu_device.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace gpu_internal;

namespace {

// The GL devices alive, oldest first: when one goes, the newest of the others is
// the one that draws, and its context is made current again.
std::vector<GpuDevice::Impl*> g_liveDevices;

// A software renderer takes and frees its scene memory every frame. Given back
// to the system at each frame's end, the heap's top is faulted in again at the
// next; keep it, and keep such blocks on the heap rather than mapped one by one.
void keepFrameMemory()
{
#if defined(__GLIBC__)
    // The settings act on the whole process, so the first GL device makes them and later calls
    // return at once.
    static bool kept = false;
    if (kept)
        return;
    kept = true;
    // Blocks under 32 MiB come from the heap, and up to 128 MiB of free memory at its top stays
    // with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

// SDL keeps these attributes globally and reads them when a window or context is created, so this
// has to run before either.
void setGlAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // we draw into our own back buffer
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool videoUp() { return plat_VideoUp(); }

using ClipControlFn = void (*)(GLenum, GLenum);
// Arguments for glClipControl, which is core only from GL 4.5 and is therefore looked up at run
// time in CreateDevice.
const GLenum kLowerLeft = 0x8CA1, kZeroToOne = 0x935F;

} // namespace

uint32_t gpu_FvfStride(uint32_t fvf) { return decodeFvf(fvf).stride; }

void gpu_MatrixIdentity(GpuMatrix* out)
{
    std::memset(out, 0, sizeof *out);
    for (int i = 0; i < 4; i++)
        out->m[i][i] = 1.0f;
}

void gpu_MatrixMultiply(GpuMatrix* out, const GpuMatrix* a, const GpuMatrix* b)
{
    // The product is built in a local, so out may be the same matrix as a or b. Vectors are rows
    // here: a takes effect first, then b.
    GpuMatrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float s = 0;
            for (int k = 0; k < 4; k++)
                s += a->m[i][k] * b->m[k][j];
            r.m[i][j] = s;
        }
    *out = r;
}

// Builds a left-handed projection for row vectors, with depth running from 0 at zn to 1 at zf.
// aspect must not be 0 and zn must differ from zf, or the divisions break down. A fovY of 90
// degrees gives ys = 1, and an aspect of 4/3 then gives xs = 0.75.
void gpu_MatrixPerspectiveFovLH(GpuMatrix* out, float fovY, float aspect, float zn, float zf)
{
    float ys = 1.0f / std::tan(fovY * 0.5f);
    float xs = ys / aspect;
    std::memset(out, 0, sizeof *out);
    out->m[0][0] = xs;
    out->m[1][1] = ys;
    out->m[2][2] = zf / (zf - zn);
    // Copies view-space z into w, so the later divide by w gives perspective. With zn 1 and zf
    // 100, z = 1 comes out as depth 0 and z = 100 as 100 / 100 = 1.
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zn * zf / (zf - zn);
}

// Builds the camera's axes and writes them into the columns, as row vectors need. eye and at must
// differ, and up must not be parallel to the line between them; otherwise an axis has no length
// and the matrix flattens space.
void gpu_MatrixLookAtLH(GpuMatrix* out, const GpuVector3* eye, const GpuVector3* at, const GpuVector3* up)
{
    auto norm = [](GpuVector3 v) {
        float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A zero vector is returned as it is, which keeps a division by zero from spreading NaNs
        // through the matrix.
        if (l > 0) {
            v.x /= l;
            v.y /= l;
            v.z /= l;
        }
        return v;
    };
    auto cross = [](GpuVector3 a, GpuVector3 b) {
        return GpuVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](GpuVector3 a, GpuVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    GpuVector3 z = norm({at->x - eye->x, at->y - eye->y, at->z - eye->z});
    // up need not be at right angles to z, so the cross product can be shorter than 1 and is
    // normalised. y needs no such step, being the product of two perpendicular unit vectors.
    GpuVector3 x = norm(cross(*up, z));
    GpuVector3 y = cross(z, x);
    gpu_MatrixIdentity(out);
    out->m[0][0] = x.x;
    out->m[1][0] = x.y;
    out->m[2][0] = x.z;
    out->m[0][1] = y.x;
    out->m[1][1] = y.y;
    out->m[2][1] = y.z;
    out->m[0][2] = z.x;
    out->m[1][2] = z.y;
    out->m[2][2] = z.z;
    // Moves the eye to the origin, measured along the new axes. An eye at (0, 0, -5) looking at
    // the origin has z = (0, 0, 1), so m[3][2] is 5 and the origin lands 5 units ahead.
    out->m[3][0] = -dot(x, *eye);
    out->m[3][1] = -dot(y, *eye);
    out->m[3][2] = -dot(z, *eye);
}

// For a caller that creates its own window: call this first, then pass gpu_WindowFlags() to SDL,
// because the window's pixel format is chosen from the attributes at creation.
void gpu_PrepareWindowAttributes()
{
    videoUp();
    setGlAttributes();
}

uint32_t gpu_WindowFlags() { return SDL_WINDOW_OPENGL; }

// Tells whether a handle is a live SDL window without reading through it, so a pointer to a
// destroyed window may be passed.
bool gpu_IsWindow(void* w)
{
    // Null has to be turned away here: SDL_GetWindowFromID returns null for an unused id, which
    // would compare equal to it in the scan below.
    if (!w || !SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // Present asks every frame: the window found last time is checked by its id first.
    static void* s_last = nullptr;
    static Uint32 s_lastId = 0;
    // The id is checked along with the pointer. Once the window is destroyed its id no longer
    // finds it, and the full scan decides, even if a new window has the old address.
    if (w == s_last && SDL_GetWindowFromID(s_lastId) == static_cast<SDL_Window*>(w))
        return true;
    // Window ids count up from 1; compare pointers without touching w.
    for (Uint32 id = 1; id < 65536; id++) {
        SDL_Window* x = SDL_GetWindowFromID(id);
        if (x == static_cast<SDL_Window*>(w)) {
            s_last = w;
            s_lastId = id;
            return true;
        }
    }
    return false;
}

// Falls back to 32 when video or the display mode is not available, and to display 0 when w is not
// a live window.
int gpu_DesktopBitsPerPixel(void* w)
{
    if (!videoUp())
        return 32;
    int display = 0;
    if (w && gpu_IsWindow(w))
        display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(w));
    // SDL reports a failed lookup as a negative index.
    if (display < 0)
        display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return 32;
    return int(SDL_BITSPERPIXEL(mode.format));
}

// Changes only the window, never the display's mode. A handle that is not a live window is
// ignored.
void gpu_SetWindowClientSize(void* w, int width, int height, bool fullScreen)
{
    if (!gpu_IsWindow(w))
        return;
    SDL_Window* win = static_cast<SDL_Window*>(w);
    if (fullScreen) {
        // A visible popup at the top-left corner, the size of the mode.
        SDL_SetWindowBordered(win, SDL_FALSE);
        SDL_SetWindowPosition(win, 0, 0);
        SDL_SetWindowSize(win, width, height);
        SDL_ShowWindow(win);
        return;
    }
    SDL_SetWindowSize(win, width, height);
}

// The caller owns the window and gives it back through gpu_DestroyHiddenWindow. Null means that
// video or the window could not be had.
void* gpu_CreateHiddenWindow(int width, int height)
{
    if (!videoUp())
        return nullptr;
    setGlAttributes();
    return SDL_CreateWindow("gpu", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void gpu_DestroyHiddenWindow(void* w)
{
    // The check makes a null handle or a second destroy harmless.
    if (gpu_IsWindow(w))
        SDL_DestroyWindow(static_cast<SDL_Window*>(w));
}

// ---------------------------------------------------------------- system

GpuSystem* gpu_CreateSystem(GpuBackend backend)
{
    // Both backends go through the same filling-in below; only the GL one first asks a real
    // context for its strings and limits. Failing to get that context frees the half-made system
    // and returns null.
    GpuSystem* s = new GpuSystem;
    s->m_backend = backend;
    GpuAdapterId& id = s->m_id;
    std::memset(&id, 0, sizeof id);
    // These are the values a recording system keeps. Its version "0" parses as 0.0, and its zero
    // samples leave multisampling unavailable.
    std::string renderer = "Recording device", vendor = "none", version = "0";
    GLint maxTex = 4096, maxSamples = 0;
    if (backend == GPU_BACKEND_GL) {
        KeepCurrentContext keep; // a device may be drawing: its context stays current
        // GL answers queries only with a context current, so a small hidden window is made for the
        // questions and destroyed straight after.
        SDL_Window* probe = static_cast<SDL_Window*>(gpu_CreateHiddenWindow(16, 16));
        if (!probe) {
            delete s;
            return nullptr;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(probe);
        if (!ctx) {
            SDL_DestroyWindow(probe);
            delete s;
            return nullptr;
        }
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* v = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // The strings are copied because GL owns the originals, and the context is deleted a few
        // lines below. A null answer gets a plain substitute.
        renderer = r ? r : "OpenGL";
        vendor = v ? v : "";
        version = ver ? ver : "";
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(probe);
    }
    snprintf(id.description, sizeof id.description, "%s", renderer.c_str());
    snprintf(id.driver, sizeof id.driver, "OpenGL %s", version.c_str());
    int major = 0, minor = 0;
    // A version starting with "4.6" gives major 4 and minor 6, packed as 0x00040006. Text that
    // does not start with a number leaves both at 0.
    sscanf(version.c_str(), "%d.%d", &major, &minor);
    id.driverVersionHigh = (uint32_t(major) << 16) | uint32_t(minor);
    id.driverVersionLow = 9999;
    // Chooses a PCI vendor id by a case-sensitive search of the vendor string. When nothing
    // matches, vendorId stays 0 from the memset.
    if (vendor.find("NVIDIA") != std::string::npos)
        id.vendorId = 0x10DE;
    else if (vendor.find("ATI") != std::string::npos || vendor.find("AMD") != std::string::npos)
        id.vendorId = 0x1002;
    else if (vendor.find("Intel") != std::string::npos)
        id.vendorId = 0x8086;
    // A stable identifier made from the renderer's name.
    uint64_t h1 = 1469598103934665603ull, h2 = 0x9E3779B97F4A7C15ull;
    // Two 64-bit hashes with different seeds run over the same bytes to fill the 16-byte guid. The
    // driver's version string is not part of the input, so it does not by itself change the
    // identifier.
    for (char c : renderer + vendor) {
        // The cast to uint8_t keeps bytes above 127 from being sign-extended, which would make the
        // result depend on whether char is signed.
        h1 = (h1 ^ uint8_t(c)) * 1099511628211ull;
        h2 = (h2 ^ uint8_t(c)) * 0x100000001B3ull + 7;
    }
    // Each hash is stored lowest byte first whatever the machine's byte order: guid[0] holds the
    // low byte of h1 and guid[8] that of h2.
    for (int i = 0; i < 8; i++) {
        id.guid[i] = uint8_t(h1 >> (8 * i));
        id.guid[8 + i] = uint8_t(h2 >> (8 * i));
    }
    id.whqlLevel = 1;

    GpuCaps& c = s->m_caps;
    c.devCaps = 0x400 | 0x2000 | 0x8000 | 0x10000;
    c.caps2 = 0x20000;
    c.rasterCaps = 0x80 | 0x100 | 0x100000;
    c.textureCaps = 0x800 | 0x2000;
    c.textureOpCaps = 0;
    // Operation n is reported as bit n - 1, so operation 4 sets 0x8. The three operations named in
    // the test are left out of the mask.
    for (uint32_t op = GPU_TOP_DISABLE; op <= GPU_TOP_LERP; op++)
        if (op != GPU_TOP_BUMPENVMAP && op != GPU_TOP_BUMPENVMAPLUMINANCE && op != GPU_TOP_PREMODULATE)
            c.textureOpCaps |= 1u << (op - 1);
    // Larger GL limits are cut to 4096 and smaller ones kept: 16384 is reported as 4096, 2048 as
    // 2048.
    c.maxTextureWidth = c.maxTextureHeight = uint32_t(std::min<GLint>(maxTex, 4096));
    c.maxTextureAspectRatio = 0;
    c.maxSimultaneousTextures = 4;
    c.maxTextureBlendStages = 4;
    c.maxActiveLights = kMaxActiveLights;
    c.maxStreams = 1;
    c.maxVertexBlendMatrices = 4;
    c.maxVertexBlendMatrixIndex = 0;
    c.vertexShaderVersion = 0xFFFE0101u;
    c.maxVertexShaderConst = 96;
    c.pixelShaderVersion = 0xFFFF0101u;
    // Kept outside the caps, for CheckDeviceMultiSampleType.
    s->m_maxSamples = uint32_t(maxSamples);
    return s;
}

uint32_t GpuSystem::AddRef() { return ++m_refs; }
uint32_t GpuSystem::Release()
{
    // The count is held in a local because the object may be gone by the return. Each device holds
    // a reference of its own, so a system released by its creator lives until its last device is
    // destroyed.
    uint32_t r = --m_refs;
    if (r == 0)
        delete this;
    return r;
}
uint32_t GpuSystem::GetAdapterCount() const { return 1; }

// Lets a recording system pose as another adapter. A null pointer or a negative maxSamples leaves
// that part as it was, and a GL system ignores the call.
void GpuSystem::SetRecordedAdapter(const GpuAdapterId* id, const GpuCaps* caps, int32_t maxSamples)
{
    if (m_backend != GPU_BACKEND_RECORD)
        return;
    if (id)
        m_id = *id;
    if (caps)
        m_caps = *caps;
    if (maxSamples >= 0)
        m_maxSamples = uint32_t(maxSamples);
}

GpuResult GpuSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, GpuAdapterId* out) const
{
    if (adapter >= 1 || !out)
        return GPU_ERR_INVALIDCALL;
    *out = m_id;
    return GPU_OK;
}

GpuResult GpuSystem::GetDeviceCaps(uint32_t adapter, GpuCaps* out) const
{
    if (adapter >= 1 || !out)
        return GPU_ERR_INVALIDCALL;
    *out = m_caps;
    return GPU_OK;
}

// The adapter's format alone decides which back buffers fit; windowed does not change the answer.
// An R5G6B5 adapter, for instance, refuses an X8R8G8B8 back buffer.
GpuResult GpuSystem::CheckDeviceType(uint32_t adapter, uint32_t adapterFormat, uint32_t backBufferFormat,
                                     int windowed) const
{
    if (adapter >= 1)
        return GPU_ERR_INVALIDCALL;
    // Back buffers of the adapter's own depth; windows take the desktop's.
    switch (adapterFormat) {
    case GPU_FMT_X8R8G8B8:
        return backBufferFormat == GPU_FMT_X8R8G8B8 || backBufferFormat == GPU_FMT_A8R8G8B8 ? GPU_OK
                                                                                            : GPU_ERR_NOTAVAILABLE;
    case GPU_FMT_R5G6B5:
        return backBufferFormat == GPU_FMT_R5G6B5 ? GPU_OK : GPU_ERR_NOTAVAILABLE;
    case GPU_FMT_X1R5G5B5:
        return backBufferFormat == GPU_FMT_X1R5G5B5 || backBufferFormat == GPU_FMT_A1R5G5B5 ? GPU_OK
                                                                                            : GPU_ERR_NOTAVAILABLE;
    default:
        return GPU_ERR_NOTAVAILABLE;
    }
    (void)windowed;
}

GpuResult GpuSystem::CheckDeviceFormat(uint32_t adapter, uint32_t, uint32_t usage, uint32_t resourceType,
                                       uint32_t format) const
{
    if (adapter >= 1)
        return GPU_ERR_INVALIDCALL;
    GLenum internal;
    int sb;
    // Depth use is tested before render-target use, so a request with both bits is judged as a
    // depth format. Only the yes or no of the lookups counts; the GL format they write is dropped.
    if (usage & GPU_USAGE_DEPTHSTENCIL)
        return depthFormatGl(format, &internal, &sb) ? GPU_OK : GPU_ERR_NOTAVAILABLE;
    if (usage & GPU_USAGE_RENDERTARGET)
        return colorFormatGl(format, &internal) ? GPU_OK : GPU_ERR_NOTAVAILABLE;
    (void)resourceType;
    switch (format) {
    case GPU_FMT_A8R8G8B8:
    case GPU_FMT_X8R8G8B8:
    case GPU_FMT_R5G6B5:
    case GPU_FMT_X1R5G5B5:
    case GPU_FMT_A1R5G5B5:
    case GPU_FMT_A4R4G4B4:
    case GPU_FMT_X4R4G4B4:
    case GPU_FMT_DXT1:
    case GPU_FMT_DXT3:
    case GPU_FMT_DXT5:
        return GPU_OK;
    default:
        return GPU_ERR_NOTAVAILABLE;
    }
}

GpuResult GpuSystem::CheckDepthStencilMatch(uint32_t adapter, uint32_t, uint32_t renderTargetFormat,
                                            uint32_t depthFormat) const
{
    if (adapter >= 1)
        return GPU_ERR_INVALIDCALL;
    GLenum internal;
    int sb;
    // A pair passes when each format is known on its own; no combination is ruled out. The second
    // lookup may overwrite internal, since its value is not used.
    if (!colorFormatGl(renderTargetFormat, &internal) || !depthFormatGl(depthFormat, &internal, &sb))
        return GPU_ERR_NOTAVAILABLE;
    return GPU_OK;
}

GpuResult GpuSystem::CheckDeviceMultiSampleType(uint32_t adapter, uint32_t surfaceFormat, int, uint32_t type) const
{
    if (adapter >= 1)
        return GPU_ERR_INVALIDCALL;
    GLenum internal;
    if (!colorFormatGl(surfaceFormat, &internal))
        return GPU_ERR_NOTAVAILABLE;
    // Type 0 means no multisampling and is accepted for any known colour format.
    if (type == 0)
        return GPU_OK;
    // Counts outside 2 to 16 are invalid calls, while a count inside the range may merely be
    // unavailable. With m_maxSamples at 8, type 4 passes (4 & 3 is 0), 6 fails (6 & 5 is 4) and 16
    // is over the limit.
    if (type < 2 || type > 16)
        return GPU_ERR_INVALIDCALL;
    // GL gives power-of-two counts up to its maximum.
    if (type > m_maxSamples || (type & (type - 1)))
        return GPU_ERR_NOTAVAILABLE;
    return GPU_OK;
}

// ---------------------------------------------------------------- device: set-up

namespace gpu_internal {

// Resets the device's own copy of the state and makes no GL calls itself, so it can run before the
// context exists and serves both backends. CreateDevice calls it early, and probeFillRule calls it
// again to wipe its traces.
void defaultStates(GpuDevice::Impl* m, const GpuPresentParams& pp)
{
    uint32_t* rs = m->rs;
    std::memset(m->rs, 0, sizeof m->rs);
    // The depth test starts on only when the device makes its own depth buffer.
    rs[GPU_RS_ZENABLE] = pp.enableAutoDepthStencil ? GPU_ZB_TRUE : GPU_ZB_FALSE;
    rs[GPU_RS_FILLMODE] = GPU_FILL_SOLID;
    rs[GPU_RS_SHADEMODE] = 2;
    rs[GPU_RS_ZWRITEENABLE] = 1;
    rs[GPU_RS_LASTPIXEL] = 1;
    rs[GPU_RS_SRCBLEND] = GPU_BLEND_ONE;
    rs[GPU_RS_DESTBLEND] = GPU_BLEND_ZERO;
    rs[GPU_RS_CULLMODE] = GPU_CULL_CCW;
    rs[GPU_RS_ZFUNC] = GPU_CMP_LESSEQUAL;
    rs[GPU_RS_ALPHAFUNC] = GPU_CMP_ALWAYS;
    // Float states share the uint32_t array with the others and are stored through fbits; a plain
    // assignment would convert 1.0f to the integer 1.
    rs[GPU_RS_FOGEND] = fbits(1.0f);
    rs[GPU_RS_FOGDENSITY] = fbits(1.0f);
    rs[GPU_RS_STENCILFAIL] = rs[GPU_RS_STENCILZFAIL] = rs[GPU_RS_STENCILPASS] = GPU_STENCILOP_KEEP;
    rs[GPU_RS_STENCILFUNC] = GPU_CMP_ALWAYS;
    rs[GPU_RS_STENCILMASK] = rs[GPU_RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[GPU_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[GPU_RS_CLIPPING] = 1;
    rs[GPU_RS_LIGHTING] = 1;
    rs[GPU_RS_COLORVERTEX] = 1;
    rs[GPU_RS_LOCALVIEWER] = 1;
    rs[GPU_RS_DIFFUSEMATERIALSOURCE] = GPU_MCS_COLOR1;
    rs[GPU_RS_SPECULARMATERIALSOURCE] = GPU_MCS_COLOR2;
    rs[GPU_RS_MULTISAMPLEANTIALIAS] = 1;
    rs[GPU_RS_COLORWRITEENABLE] = 0xF;
    rs[GPU_RS_BLENDOP] = GPU_BLENDOP_ADD;
    for (uint32_t s = 0; s < 8; s++) {
        uint32_t* t = m->tss[s];
        // The size comes from the array itself, since t is only a pointer and sizeof t would clear
        // just its first few bytes.
        std::memset(t, 0, sizeof m->tss[s]);
        // Only stage 0 starts active, and the stages after it are disabled.
        t[GPU_TSS_COLOROP] = s == 0 ? GPU_TOP_MODULATE : GPU_TOP_DISABLE;
        t[GPU_TSS_ALPHAOP] = s == 0 ? GPU_TOP_SELECTARG1 : GPU_TOP_DISABLE;
        t[GPU_TSS_COLORARG1] = t[GPU_TSS_ALPHAARG1] = GPU_TA_TEXTURE;
        t[GPU_TSS_COLORARG2] = t[GPU_TSS_ALPHAARG2] = GPU_TA_CURRENT;
        t[GPU_TSS_COLORARG0] = t[GPU_TSS_ALPHAARG0] = GPU_TA_CURRENT;
        t[GPU_TSS_RESULTARG] = GPU_TA_CURRENT;
        // Each stage starts out reading the texture coordinate set of its own number.
        t[GPU_TSS_TEXCOORDINDEX] = s;
        t[GPU_TSS_ADDRESSU] = t[GPU_TSS_ADDRESSV] = t[GPU_TSS_ADDRESSW] = GPU_TADDRESS_WRAP;
        t[GPU_TSS_MAGFILTER] = t[GPU_TSS_MINFILTER] = GPU_TEXF_POINT;
        t[GPU_TSS_MIPFILTER] = GPU_TEXF_NONE;
        t[GPU_TSS_MAXANISOTROPY] = 1;
    }
    for (auto& w : m->world)
        gpu_MatrixIdentity(&w);
    gpu_MatrixIdentity(&m->view);
    gpu_MatrixIdentity(&m->proj);
    for (auto& t : m->texm)
        gpu_MatrixIdentity(&t);
    std::memset(&m->material, 0, sizeof m->material);
    m->material.diffuse = {1, 1, 1, 1};
    m->lights.clear();
    m->enabledLights.clear();
    // Covers the whole back buffer with depth 0 to 1, so pp must already hold the real size.
    // CreateDevice replaces zero sizes before it calls here.
    m->vp = {0, 0, pp.backBufferWidth, pp.backBufferHeight, 0.0f, 1.0f};
    for (auto& t : m->tex)
        t = nullptr;
    m->stream = nullptr;
    m->streamStride = 0;
    m->indices = nullptr;
    m->baseVertex = 0;
    m->fvf = 0;
    m->pixelShader = 0;
    // The fields above were written directly, so everything derived from them is marked stale.
    // Without the flags a draw could go on using what was worked out for the old state.
    m->keyDirty = m->uboDirty = m->stateDirty = m->samplerDirty = true;
    // Differs from the fvf of 0 set just above, so the vertex layout does not count as already set
    // for it.
    m->attrFvf = 0xFFFFFFFF;
}

// GL deletes names in the current context, so the device's own context must be current here.
void destroyBackBuffer(GpuDevice::Impl* m)
{
    if (m->fbo)
        glDeleteFramebuffers(1, &m->fbo);
    if (m->colorTex)
        glDeleteTextures(1, &m->colorTex);
    if (m->depthRb)
        glDeleteRenderbuffers(1, &m->depthRb);
    if (m->msFbo)
        glDeleteFramebuffers(1, &m->msFbo);
    if (m->msColorRb)
        glDeleteRenderbuffers(1, &m->msColorRb);
    if (m->msDepthRb)
        glDeleteRenderbuffers(1, &m->msDepthRb);
    // Clearing the names makes a repeated call harmless, as when makeBackBuffer fails and the
    // destructor then comes here again.
    m->fbo = m->colorTex = m->depthRb = m->msFbo = m->msColorRb = m->msDepthRb = 0;
}

// The back buffer is our own framebuffer in GL's orientation (bottom row first):
// GL's top-left fill rule in its y-up window space is then D3D's top-left rule.
bool makeBackBuffer(GpuDevice::Impl* m, const GpuPresentParams& pp)
{
    // The old buffer goes first, so a failure further down leaves the device without its previous
    // one.
    destroyBackBuffer(m);
    GLenum colorFmt = GL_RGBA8, depthFmt = 0;
    int sb = 0;
    colorFormatGl(pp.backBufferFormat, &colorFmt);
    if (pp.enableAutoDepthStencil && !depthFormatGl(pp.autoDepthStencilFormat, &depthFmt, &sb))
        return false;
    m->bbW = int(pp.backBufferWidth);
    m->bbH = int(pp.backBufferHeight);
    // Types 0 and 1 both mean a plain buffer, so samples is either 0 or at least 2.
    m->samples = pp.multiSampleType >= 2 ? int(pp.multiSampleType) : 0;
    glGenTextures(1, &m->colorTex);
    glBindTexture(GL_TEXTURE_2D, m->colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(colorFmt), m->bbW, m->bbH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level. GL's default minifying filter expects mipmaps and would
    // leave it incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &m->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m->colorTex, 0);
    // With multisampling the depth buffer belongs to the multisampled framebuffer below, and this
    // one carries colour alone.
    if (!m->samples && depthFmt) {
        glGenRenderbuffers(1, &m->depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, m->depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFmt, m->bbW, m->bbH);
        // A format with stencil bits packs both parts into one renderbuffer, which has to be
        // attached to the combined point for the stencil to work.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, sb ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, m->depthRb);
    }
    // The status is that of the framebuffer bound now, so it is read before the multisampled one
    // is bound.
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (m->samples) {
        glGenFramebuffers(1, &m->msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m->msFbo);
        glGenRenderbuffers(1, &m->msColorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, m->msColorRb);
        // Colour and depth must have the same sample count, or GL calls the framebuffer
        // incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m->samples, colorFmt, m->bbW, m->bbH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m->msColorRb);
        if (depthFmt) {
            glGenRenderbuffers(1, &m->msDepthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, m->msDepthRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, m->samples, depthFmt, m->bbW, m->bbH);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, sb ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, m->msDepthRb);
        }
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Leaves the framebuffer that receives drawing bound: the multisampled one if there is one,
    // otherwise the plain one. After a failed check the objects stay in m for destroyBackBuffer to
    // free.
    glBindFramebuffer(GL_FRAMEBUFFER, m->samples ? m->msFbo : m->fbo);
    m->depthStencilBits = sb;
    return ok;
}

// Returns a shader the caller must delete, or 0 after printing the log and the source. A failed
// shader is deleted here.
GLuint compileShader(GLenum type, const std::string& src)
{
    GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        fprintf(stderr, "gpu: shader failed: %s\n%s\n", log, src.c_str());
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

// Returns a program the caller owns, or 0 after printing the log. The two shaders remain the
// caller's.
GLuint linkShaders(GLuint v, GLuint f)
{
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Detaching after the link lets glDeleteShader in compileProgram free the shaders at once, not
    // only when the program goes.
    glDetachShader(p, v);
    glDetachShader(p, f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        fprintf(stderr, "gpu: link failed: %s\n", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint compileProgram(const std::string& vs, const std::string& fs)
{
    // Both shaders are compiled even if the first fails, so one run prints the errors of both.
    GLuint v = compileShader(GL_VERTEX_SHADER, vs), f = compileShader(GL_FRAGMENT_SHADER, fs);
    GLuint p = v && f ? linkShaders(v, f) : 0;
    if (v)
        glDeleteShader(v);
    if (f)
        glDeleteShader(f);
    return p;
}

} // namespace gpu_internal

namespace {

// Covers the screen with one triangle made from gl_VertexID, without a vertex buffer. Ids 0, 1 and
// 2 give p = (0,0), (2,0) and (0,2), hence corners (-1,-1), (3,-1) and (-1,3); the part on screen
// has v_uv from 0 to 1.
const char* kPresentVs = "#version 330 core\nout vec2 v_uv;\n"
                         "void main() { vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                         "  v_uv = p; gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
// Sends each channel through its own component of a table 256 texels wide. The scale and offset
// hit texel centres: 0 reads at 0.5/256 and 1.0 at 255.5/256, so no value slips into a neighbour's
// entry.
const char* kPresentFs =
    "#version 330 core\nin vec2 v_uv; uniform sampler2D s_img; uniform sampler2D s_lut; uniform int u_flip;\n"
    "out vec4 o;\nvoid main() { vec4 c = texture(s_img, u_flip != 0 ? vec2(v_uv.x, 1.0 - v_uv.y) : v_uv);\n"
    "  o = vec4(texture(s_lut, vec2(c.r * 255.0 / 256.0 + 0.5 / 256.0, 0.5)).r,\n"
    "           texture(s_lut, vec2(c.g * 255.0 / 256.0 + 0.5 / 256.0, 0.5)).g,\n"
    "           texture(s_lut, vec2(c.b * 255.0 / 256.0 + 0.5 / 256.0, 0.5)).b, 1.0); }\n";

} // namespace

// GL leaves ties on horizontal edges to the implementation (and Mesa's follow the
// clip-space orientation): draw a triangle whose top edge runs through pixel centres
// and keep the orientation in which that row is drawn, as D3D's top-left rule has it.
void probeFillRule(GpuDevice* d)
{
    // The layout has to follow the vertex format set below: four floats of position, then the
    // colour, 20 bytes in all.
    struct V {
        float x, y, z, rhw;
        uint32_t c;
    };
    const V tri[3] = {{0, 1, 0.5f, 1, 0xFFFFFFFF}, {4, 1, 0.5f, 1, 0xFFFFFFFF}, {0, 5, 0.5f, 1, 0xFFFFFFFF}};
    // At most two tries: the orientation as it stands, then the flipped one, which is kept
    // whatever its result.
    for (int attempt = 0; attempt < 2; attempt++) {
        d->SetRenderState(GPU_RS_ZENABLE, 0);
        d->SetRenderState(GPU_RS_LIGHTING, 0);
        d->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_NONE);
        d->SetTextureStageState(0, GPU_TSS_COLOROP, GPU_TOP_SELECTARG1);
        d->SetTextureStageState(0, GPU_TSS_COLORARG1, GPU_TA_DIFFUSE);
        d->SetVertexShader(GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE);
        d->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        d->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, tri, sizeof(V));
        uint32_t px[2] = {};
        d->ReadPixels(1, 1, 1, 1, &px[0]); // on the top edge: drawn
        d->ReadPixels(1, 5, 1, 1, &px[1]); // on the bottom edge: not drawn
        // Alpha is masked off, so only the colour decides.
        bool ok = (px[0] & 0xFFFFFF) == 0xFFFFFF && (px[1] & 0xFFFFFF) == 0;
        if (ok || attempt == 1)
            break;
        d->m->yDown = !d->m->yDown;
        // The flip changes yDown behind the back of the cached state, so both flags are needed for
        // the next draw to notice it.
        d->m->keyDirty = d->m->stateDirty = true;
    }
    // Puts back the defaults that the probe's own states replaced. yDown is not among them, so the
    // orientation found survives.
    GpuPresentParams pp = d->m_pp;
    defaultStates(d->m, pp);
}

// Checks and completes a copy of the parameters, sets up the shared state, then builds the GL
// objects if the backend is GL. The caller's parameters are updated only on success, and *out is
// null after any failure past the first check. The new device makes its context current.
GpuResult GpuSystem::CreateDevice(uint32_t adapter, void* window, uint32_t, GpuPresentParams* pp, GpuDevice** out)
{
    if (!out || !pp || adapter >= 1)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    GpuPresentParams p = *pp;
    SDL_Window* win = static_cast<SDL_Window*>(window);
    if (m_backend == GPU_BACKEND_GL) {
        if (!gpu_IsWindow(window))
            return GPU_ERR_INVALIDCALL;
        // SDL cannot make a context for a window created without the OpenGL flag.
        if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_OPENGL))
            return GPU_ERR_NOTAVAILABLE;
    }
    // Each zero dimension is filled in by itself, from the window for GL or from 640 by 480 for a
    // recording device. Width 0 and height 600 on an 800 by 700 window become 800 by 600.
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
        int w = 640, h = 480;
        if (win && m_backend == GPU_BACKEND_GL)
            SDL_GetWindowSize(win, &w, &h);
        if (!p.backBufferWidth)
            p.backBufferWidth = uint32_t(w);
        if (!p.backBufferHeight)
            p.backBufferHeight = uint32_t(h);
    }
    if (p.backBufferFormat == GPU_FMT_UNKNOWN)
        p.backBufferFormat = GPU_FMT_X8R8G8B8;
    if (p.multiSampleType &&
        CheckDeviceMultiSampleType(0, p.backBufferFormat, int(p.windowed), p.multiSampleType) != GPU_OK)
        return GPU_ERR_INVALIDCALL;
    GLenum dummy;
    int sb = 0;
    // sb is filled in here so that a recording device, which never reaches makeBackBuffer, also
    // knows its stencil bits.
    if (p.enableAutoDepthStencil && !depthFormatGl(p.autoDepthStencilFormat, &dummy, &sb))
        return GPU_ERR_INVALIDCALL;
    p.deviceWindow = window;

    GpuDevice* d = new GpuDevice;
    d->m = new GpuDevice::Impl;
    GpuDevice::Impl* m = d->m;
    d->m_sys = this;
    // Balanced by the Release at the end of ~GpuDevice, so the system cannot go away before its
    // device.
    AddRef();
    d->m_pp = p;
    m->gl = m_backend == GPU_BACKEND_GL;
    m->win = win;
    m->bbW = int(p.backBufferWidth);
    m->bbH = int(p.backBufferHeight);
    m->depthStencilBits = sb;
    for (int i = 0; i < 256; i++) {
        // Spreads 0 to 255 evenly over 16 bits, giving a ramp that changes nothing: 0 stays 0, 128
        // becomes 32896 and 255 becomes 65535.
        uint16_t v = uint16_t(i * 257);
        m->ramp.red[i] = m->ramp.green[i] = m->ramp.blue[i] = v;
    }
    defaultStates(m, p);
    if (m->gl) {
        keepFrameMemory();
        setGlAttributes();
        m->ctx = SDL_GL_CreateContext(win);
        if (!m->ctx) {
            fprintf(stderr, "gpu: no GL context: %s\n", SDL_GetError());
            // d->m must be null before d is deleted, because the destructor takes apart and
            // deletes any Impl it finds there.
            delete m;
            d->m = nullptr;
            delete d; // its destructor drops the reference taken above
            return GPU_ERR_NOTAVAILABLE;
        }
        SDL_GL_MakeCurrent(win, m->ctx);
        // Added only once the context exists; the destructor takes the entry out again, also when
        // set-up fails further down.
        g_liveDevices.push_back(m);
        // Swaps do not wait for the display's refresh. The setting belongs to the current context,
        // so it follows MakeCurrent.
        SDL_GL_SetSwapInterval(0);
        auto clip = reinterpret_cast<ClipControlFn>(SDL_GL_GetProcAddress("glClipControl"));
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        // An address alone proves nothing, since a GL library may return one for a function the
        // context lacks. The version or the extension has to confirm it.
        if (clip && (major > 4 || (major == 4 && minor >= 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control"))) {
            clip(kLowerLeft, kZeroToOne); // D3D depth; GL's origin keeps its fill rule matching D3D's
            m->clipControl = true;
        }
        glGenVertexArrays(1, &m->vao);
        // The core profile draws only with a vertex array bound, and the element buffer binding
        // made further down is stored in it.
        glBindVertexArray(m->vao);
        glGenBuffers(1, &m->ubo);
        glBindBuffer(GL_UNIFORM_BUFFER, m->ubo);
        // Only storage is reserved here; the null pointer leaves the contents undefined until the
        // block is written.
        glBufferData(GL_UNIFORM_BUFFER, sizeof(UniformBlock), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, m->ubo);
        glGenBuffers(1, &m->fragmentUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, m->fragmentUbo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(FragmentBlock), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, kFragmentBinding, m->fragmentUbo);
        m->fragmentSent = false;
        glGenBuffers(1, &m->upVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m->upVbo);
        glBufferData(GL_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        glGenBuffers(1, &m->upIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->upIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        glGenSamplers(8, m->samplers);
        // The new sampler objects still have GL's defaults, so none of them may be taken as
        // already matching the device's states.
        for (bool& k : m->samplerKnown)
            k = false;
        for (int i = 0; i < 8; i++)
            glBindSampler(GLuint(i), m->samplers[i]);
        m->presentProg = compileProgram(kPresentVs, kPresentFs);
        // The screen triangle has no vertex data, but the core profile still wants a vertex array
        // for the draw.
        glGenVertexArrays(1, &m->presentVao);
        glGenTextures(1, &m->lutTex);
        glBindTexture(GL_TEXTURE_2D, m->lutTex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // By now there are GL objects to free and an entry in g_liveDevices, so failure goes
        // through Release and the destructor, not a bare delete.
        if (!makeBackBuffer(m, p)) {
            d->Release();
            return GPU_ERR_NOTAVAILABLE;
        }
        // Lets the vertex shader set the size of points through gl_PointSize.
        glEnable(GL_PROGRAM_POINT_SIZE);
        glGenFramebuffers(1, &m->rtFbo);
        m->s3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") ||
            SDL_GL_ExtensionSupported("GL_ANGLE_texture_compression_dxt5");
        m->memInfo = SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info") ? MemInfo::Nvx
            : SDL_GL_ExtensionSupported("GL_ATI_meminfo")                ? MemInfo::Ati
                                                                         : MemInfo::None;
        // Comes last because the probe really draws and reads back, so it needs the buffers,
        // samplers and back buffer made above.
        probeFillRule(d);
    }
    *pp = p;
    *out = d;
    return GPU_OK;
}

GpuDevice::~GpuDevice()
{
    // There are three ways out: a GL device whose window is gone, a GL device whose window lives,
    // and a device without a context. The helpers get true only in the second case, where the
    // device's context has been made current.
    if (m) {
        // The game may destroy its window before the device: the context then
        // goes with everything in it, and nothing may touch the window.
        if (m->gl && m->ctx && !(m->win && gpu_IsWindow(m->win))) {
            destroyPrograms(m, false);
            destroyFold(m, false);
            SDL_GL_DeleteContext(m->ctx);
        } else if (m->gl && m->ctx) {
            // Another device may have been drawing. The deletions below would hit its objects if
            // this context were not made current first.
            SDL_GL_MakeCurrent(m->win, m->ctx);
            destroyPrograms(m, true);
            destroyFold(m, true);
            for (auto& kv : m->programs)
                glDeleteProgram(kv.second.prog);
            destroyBackBuffer(m);
            if (m->rtFbo)
                glDeleteFramebuffers(1, &m->rtFbo);
            glDeleteBuffers(1, &m->ubo);
            glDeleteBuffers(1, &m->fragmentUbo);
            glDeleteBuffers(1, &m->upVbo);
            glDeleteBuffers(1, &m->upIbo);
            glDeleteSamplers(8, m->samplers);
            glDeleteVertexArrays(1, &m->vao);
            glDeleteVertexArrays(1, &m->presentVao);
            glDeleteTextures(1, &m->lutTex);
            if (m->presentProg)
                glDeleteProgram(m->presentProg);
            // Give the display back the ramp it had.
            if (m->savedGamma && m->win && gpu_IsWindow(m->win))
                SDL_SetWindowGammaRamp(m->win, m->saved[0], m->saved[1], m->saved[2]);
            // Lets go of the context before deleting it. From here no context is current, which is
            // the condition tested further down.
            SDL_GL_MakeCurrent(m->win, nullptr);
            SDL_GL_DeleteContext(m->ctx);
        } else {
            destroyPrograms(m, false);
            destroyFold(m, false);
        }
        // Recording devices were never put in the list, so not finding one is normal.
        auto at = std::find(g_liveDevices.begin(), g_liveDevices.end(), m);
        if (at != g_liveDevices.end()) {
            g_liveDevices.erase(at);
            const GpuDevice::Impl* next = g_liveDevices.empty() ? nullptr : g_liveDevices.back();
            // Steps in only when no context is left current, so a device that is drawing is not
            // disturbed. The successor's window is checked because it may be gone as well.
            if (next && !SDL_GL_GetCurrentContext() && next->win && gpu_IsWindow(next->win))
                SDL_GL_MakeCurrent(next->win, next->ctx);
        }
        delete m;
    }
    // Done last, since this may delete the system.
    if (m_sys)
        m_sys->Release();
}

uint32_t GpuDevice::AddRef() { return ++m_refs; }
uint32_t GpuDevice::Release()
{
    // The count is copied because delete this ends the object before the return.
    uint32_t r = --m_refs;
    if (r == 0)
        delete this;
    return r;
}

// Formats its arguments as printf does and appends one entry to the record. The text is cut at 255
// characters, so long entries lose their tail but cannot overrun the buffer.
void GpuDevice::rec(const char* f, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, f);
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    m_record.emplace_back(buf);
}

// Starting does not clear what was recorded before, so entries from several stretches add up.
void GpuDevice::StartRecording() { m_recording = true; }
void GpuDevice::StopRecording() { m_recording = false; }

// Counts entries that begin with prefix, which must not be null. If the record holds
// "SimulateLoss" and "SimulateRegain", the prefix "Simulate" gives 2 and "SimulateLoss" gives 1.
// An entry shorter than the prefix does not match.
int GpuDevice::CountRecorded(const char* prefix) const
{
    int n = 0;
    size_t len = std::strlen(prefix);
    for (const auto& s : m_record)
        if (s.compare(0, len, prefix) == 0)
            n++;
    return n;
}

uint32_t GpuDevice::programCount() const { return uint32_t(m->programs.size()); }
uint32_t GpuDevice::programSwitches() const { return m->programSwitches; }

// First step of a pretended device loss; SimulateRegain takes it on to the state where a reset is
// possible.
void GpuDevice::SimulateLoss()
{
    REC("SimulateLoss");
    m->loss = DeviceLoss::Lost;
}
void GpuDevice::SimulateRegain()
{
    REC("SimulateRegain");
    // Only a lost device can become resettable, so the call leaves a working one as it is.
    if (m->loss == DeviceLoss::Lost)
        m->loss = DeviceLoss::Resettable;
}
void GpuDevice::SimulateResetFailures(int count) { m->resetFailures = count; }
// Both pointers are stored as given and replace the previous pair. What user points to must stay
// valid for as long as the hook is set.
void GpuDevice::SetValidateHook(ValidateHook hook, void* user)
{
    m->validateHook = hook;
    m->validateUser = user;
}
