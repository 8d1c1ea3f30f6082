// The Direct3D-8-shaped device over OpenGL 3.3 core, and its recording twin.
#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_shader.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

using ClipControlFn = void (*)(GLenum, GLenum);
const GLenum kLowerLeft = 0x8CA1, kZeroToOne = 0x935F;

uint32_t fbits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float bitsf(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void setGlAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // we draw into our own back buffer
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool videoUp()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Pieces of the vertex layout that the attribute set-up needs.
struct FvfLayout {
    uint32_t stride = 0;
    int posOff = 0, posSize = 3;
    int blendOff = -1, blendCount = 0;
    int normalOff = -1, diffuseOff = -1, specularOff = -1;
    int texOff[8] = {}, texSize[8] = {};
    int texCount = 0;
};

FvfLayout decodeFvf(uint32_t fvf)
{
    FvfLayout l;
    uint32_t pos = fvf & GPU_FVF_POSITION_MASK;
    uint32_t off = 0;
    if (pos == GPU_FVF_XYZRHW) {
        l.posSize = 4;
        off = 16;
    } else {
        l.posSize = 3;
        off = 12;
        if (pos >= GPU_FVF_XYZB1) {
            int betas = int((pos - GPU_FVF_XYZRHW) / 2); // XYZB1 carries one weight
            l.blendOff = int(off);
            l.blendCount = betas;
            if (fvf & GPU_FVF_LASTBETA_UBYTE4)
                l.blendCount = betas - 1;
            off += uint32_t(betas) * 4;
        }
    }
    if (fvf & GPU_FVF_NORMAL) {
        l.normalOff = int(off);
        off += 12;
    }
    if (fvf & GPU_FVF_PSIZE)
        off += 4;
    if (fvf & GPU_FVF_DIFFUSE) {
        l.diffuseOff = int(off);
        off += 4;
    }
    if (fvf & GPU_FVF_SPECULAR) {
        l.specularOff = int(off);
        off += 4;
    }
    l.texCount = int((fvf & GPU_FVF_TEXCOUNT_MASK) >> GPU_FVF_TEXCOUNT_SHIFT);
    if (l.texCount > 8)
        l.texCount = 8;
    static const int kSizes[4] = {2, 3, 4, 1};
    for (int i = 0; i < l.texCount; i++) {
        l.texOff[i] = int(off);
        l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        off += uint32_t(l.texSize[i]) * 4;
    }
    l.stride = off;
    return l;
}

uint32_t primVertexCount(uint32_t type, uint32_t prims)
{
    switch (type) {
    case GPU_PT_POINTLIST:
        return prims;
    case GPU_PT_LINELIST:
        return prims * 2;
    case GPU_PT_LINESTRIP:
        return prims + 1;
    case GPU_PT_TRIANGLELIST:
        return prims * 3;
    case GPU_PT_TRIANGLESTRIP:
    case GPU_PT_TRIANGLEFAN:
        return prims + 2;
    default:
        return 0;
    }
}

GLenum glPrim(uint32_t type)
{
    switch (type) {
    case GPU_PT_POINTLIST:
        return GL_POINTS;
    case GPU_PT_LINELIST:
        return GL_LINES;
    case GPU_PT_LINESTRIP:
        return GL_LINE_STRIP;
    case GPU_PT_TRIANGLELIST:
        return GL_TRIANGLES;
    case GPU_PT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

GLenum glBlend(uint32_t b, bool src)
{
    switch (b) {
    case GPU_BLEND_ZERO:
        return GL_ZERO;
    case GPU_BLEND_ONE:
        return GL_ONE;
    case GPU_BLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case GPU_BLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case GPU_BLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case GPU_BLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GPU_BLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case GPU_BLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case GPU_BLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case GPU_BLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case GPU_BLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case GPU_BLEND_BOTHSRCALPHA:
        return src ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case GPU_BLEND_BOTHINVSRCALPHA:
        return src ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    default:
        return src ? GL_ONE : GL_ZERO;
    }
}

GLenum glCmp(uint32_t c)
{
    switch (c) {
    case GPU_CMP_NEVER:
        return GL_NEVER;
    case GPU_CMP_LESS:
        return GL_LESS;
    case GPU_CMP_EQUAL:
        return GL_EQUAL;
    case GPU_CMP_LESSEQUAL:
        return GL_LEQUAL;
    case GPU_CMP_GREATER:
        return GL_GREATER;
    case GPU_CMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case GPU_CMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum glStencilOpOf(uint32_t o)
{
    switch (o) {
    case GPU_STENCILOP_ZERO:
        return GL_ZERO;
    case GPU_STENCILOP_REPLACE:
        return GL_REPLACE;
    case GPU_STENCILOP_INCRSAT:
        return GL_INCR;
    case GPU_STENCILOP_DECRSAT:
        return GL_DECR;
    case GPU_STENCILOP_INVERT:
        return GL_INVERT;
    case GPU_STENCILOP_INCR:
        return GL_INCR_WRAP;
    case GPU_STENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum glAddress(uint32_t a)
{
    switch (a) {
    case GPU_TADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case GPU_TADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case GPU_TADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// GL formats for the surfaces the device makes.
bool colorFormatGl(uint32_t fmt, GLenum* internal)
{
    switch (fmt) {
    case GPU_FMT_A8R8G8B8:
    case GPU_FMT_X8R8G8B8:
        *internal = GL_RGBA8;
        return true;
    case GPU_FMT_R5G6B5:
        *internal = GL_RGB565;
        return true;
    case GPU_FMT_X1R5G5B5:
    case GPU_FMT_A1R5G5B5:
        *internal = GL_RGB5_A1;
        return true;
    case GPU_FMT_A4R4G4B4:
    case GPU_FMT_X4R4G4B4:
        *internal = GL_RGBA4;
        return true;
    default:
        return false;
    }
}

bool depthFormatGl(uint32_t fmt, GLenum* internal, int* stencilBits)
{
    switch (fmt) {
    case GPU_FMT_D24S8:
        *internal = GL_DEPTH24_STENCIL8;
        *stencilBits = 8;
        return true;
    case GPU_FMT_D24X8:
        *internal = GL_DEPTH_COMPONENT24;
        *stencilBits = 0;
        return true;
    case GPU_FMT_D16:
        *internal = GL_DEPTH_COMPONENT16;
        *stencilBits = 0;
        return true;
    default:
        return false;
    }
}

// std140 mirror of the shaders' uniform block.
struct UniformBlock {
    float world[4][16], view[16], proj[16], texm[8][16], normalMat[16];
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4], matPower[4];
    float ambient[4];
    float lDiffuse[8][4], lSpecular[8][4], lAmbient[8][4];
    float lPos[8][4], lDir[8][4], lAtt[8][4], lSpot[8][4];
    float tfactor[4], fogColor[4], fog[4], vp[4], depth[4];
    int32_t counts[4];
};

void colorToVec(uint32_t c, float* out)
{
    out[0] = float((c >> 16) & 255) / 255.0f;
    out[1] = float((c >> 8) & 255) / 255.0f;
    out[2] = float(c & 255) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

struct Program {
    GLuint prog = 0;
};

struct LightSlot {
    GpuLight light{};
    bool enabled = false;
};

const int kMaxActiveLights = 8;
const uint32_t kUpRingBytes = 4u << 20;

} // namespace

struct GpuDevice::Impl {
    bool gl = false;
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    bool clipControl = false;
    bool yDown = false; // D3D's top row is GL's row 0 (y negated in the shaders)

    uint32_t rs[GPU_RS_COUNT] = {};
    uint32_t tss[8][GPU_TSS_COUNT] = {};
    GpuMatrix world[4], view, proj, texm[8];
    GpuMaterial material{};
    std::map<uint32_t, LightSlot> lights;
    GpuViewport vp{};
    GpuTexture* tex[8] = {};
    GpuVertexBuffer* stream = nullptr;
    uint32_t streamStride = 0;
    GpuIndexBuffer* indices = nullptr;
    uint32_t baseVertex = 0;
    uint32_t fvf = 0;
    uint32_t pixelShader = 0;
    bool inScene = false;

    int lossState = 0; // 0 usable, 1 lost, 2 lost but resettable
    int resetFailures = 0;
    GpuDevice::ValidateHook validateHook = nullptr;
    void* validateUser = nullptr;
    GpuGammaRamp ramp{};
    bool rampIdentity = true;
    bool sdlGamma = false;
    bool savedGamma = false;
    Uint16 saved[3][256] = {};
    int depthStencilBits = 0;
    uint32_t nextId = 1;

    // GL objects
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    GLuint msFbo = 0, msColorRb = 0, msDepthRb = 0;
    int bbW = 0, bbH = 0, samples = 0;
    GLuint vao = 0, ubo = 0, upVbo = 0, upIbo = 0;
    uint32_t upVboPos = 0, upIboPos = 0;
    GLuint samplers[8] = {};
    GLuint presentProg = 0, lutTex = 0, presentVao = 0;
    std::unordered_map<GpuShaderKey, Program, GpuShaderKeyHash> programs;
    GLuint curProg = 0;   // the program the state key selects
    GLuint boundProg = 0; // the program GL has
    bool keyDirty = true, uboDirty = true, stateDirty = true, samplerDirty = true;
    GpuShaderKey key{};
    UniformBlock ub{};

    // render targets: texture levels drawn through our own framebuffer
    GLuint rtFbo = 0;
    GpuSurface* curColor = nullptr; // NULL: the back buffer
    GpuSurface* curDepth = nullptr; // with curColor: NULL means no depth buffer
    bool rtActive = false, bbYDown = false, bbDepthOff = false;
    int rtW = 0, rtH = 0;
    bool s3tc = false;

    // last attribute set-up
    GLuint attrBuf = 0;
    uint32_t attrFvf = 0xFFFFFFFF, attrStride = 0;
    uintptr_t attrBase = ~uintptr_t(0);
};

// ---------------------------------------------------------------- helpers

namespace {
int targetW(const GpuDevice::Impl* m) { return m->rtActive ? m->rtW : m->bbW; }
int targetH(const GpuDevice::Impl* m) { return m->rtActive ? m->rtH : m->bbH; }
// Binds the framebuffer draws go to.
void bindTarget(GpuDevice::Impl* m)
{
    if (m->rtActive)
        glBindFramebuffer(GL_FRAMEBUFFER, m->rtFbo);
    else
        glBindFramebuffer(GL_FRAMEBUFFER, m->samples ? m->msFbo : m->fbo);
}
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

void gpu_MatrixPerspectiveFovLH(GpuMatrix* out, float fovY, float aspect, float zn, float zf)
{
    float ys = 1.0f / std::tan(fovY * 0.5f);
    float xs = ys / aspect;
    std::memset(out, 0, sizeof *out);
    out->m[0][0] = xs;
    out->m[1][1] = ys;
    out->m[2][2] = zf / (zf - zn);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zn * zf / (zf - zn);
}

void gpu_MatrixLookAtLH(GpuMatrix* out, const GpuVector3* eye, const GpuVector3* at, const GpuVector3* up)
{
    auto norm = [](GpuVector3 v) {
        float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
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
    out->m[3][0] = -dot(x, *eye);
    out->m[3][1] = -dot(y, *eye);
    out->m[3][2] = -dot(z, *eye);
}

void gpu_PrepareWindowAttributes()
{
    videoUp();
    setGlAttributes();
}

uint32_t gpu_WindowFlags() { return SDL_WINDOW_OPENGL; }

bool gpu_IsWindow(void* w)
{
    if (!w || !SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // Present asks every frame: the window found last time is checked by its id first.
    static void* s_last = nullptr;
    static Uint32 s_lastId = 0;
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

int gpu_DesktopBitsPerPixel(void* w)
{
    if (!videoUp())
        return 32;
    int display = 0;
    if (w && gpu_IsWindow(w))
        display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(w));
    if (display < 0)
        display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return 32;
    return int(SDL_BITSPERPIXEL(mode.format));
}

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

void* gpu_CreateHiddenWindow(int width, int height)
{
    if (!videoUp())
        return nullptr;
    setGlAttributes();
    return SDL_CreateWindow("gpu", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void gpu_DestroyHiddenWindow(void* w)
{
    if (gpu_IsWindow(w))
        SDL_DestroyWindow(static_cast<SDL_Window*>(w));
}

// ---------------------------------------------------------------- system

GpuSystem* gpu_CreateSystem(GpuBackend backend)
{
    GpuSystem* s = new GpuSystem;
    s->m_backend = backend;
    GpuAdapterId& id = s->m_id;
    std::memset(&id, 0, sizeof id);
    std::string renderer = "Recording device", vendor = "none", version = "0";
    GLint maxTex = 4096, maxSamples = 0;
    if (backend == GPU_BACKEND_GL) {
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
    sscanf(version.c_str(), "%d.%d", &major, &minor);
    id.driverVersionHigh = (uint32_t(major) << 16) | uint32_t(minor);
    id.driverVersionLow = 9999;
    if (vendor.find("NVIDIA") != std::string::npos)
        id.vendorId = 0x10DE;
    else if (vendor.find("ATI") != std::string::npos || vendor.find("AMD") != std::string::npos)
        id.vendorId = 0x1002;
    else if (vendor.find("Intel") != std::string::npos)
        id.vendorId = 0x8086;
    // A stable identifier made from the renderer's name.
    uint64_t h1 = 1469598103934665603ull, h2 = 0x9E3779B97F4A7C15ull;
    for (char c : renderer + vendor) {
        h1 = (h1 ^ uint8_t(c)) * 1099511628211ull;
        h2 = (h2 ^ uint8_t(c)) * 0x100000001B3ull + 7;
    }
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
    for (uint32_t op = GPU_TOP_DISABLE; op <= GPU_TOP_LERP; op++)
        if (op != GPU_TOP_BUMPENVMAP && op != GPU_TOP_BUMPENVMAPLUMINANCE && op != GPU_TOP_PREMODULATE)
            c.textureOpCaps |= 1u << (op - 1);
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
    s->m_maxSamples = uint32_t(maxSamples);
    return s;
}

uint32_t GpuSystem::AddRef() { return ++m_refs; }
uint32_t GpuSystem::Release()
{
    uint32_t r = --m_refs;
    if (r == 0)
        delete this;
    return r;
}
uint32_t GpuSystem::GetAdapterCount() const { return 1; }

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
    if (type == 0)
        return GPU_OK;
    if (type < 2 || type > 16)
        return GPU_ERR_INVALIDCALL;
    // GL gives power-of-two counts up to its maximum.
    if (type > m_maxSamples || (type & (type - 1)))
        return GPU_ERR_NOTAVAILABLE;
    return GPU_OK;
}

// ---------------------------------------------------------------- device: set-up

namespace {

void defaultStates(GpuDevice::Impl* m, const GpuPresentParams& pp)
{
    uint32_t* rs = m->rs;
    std::memset(m->rs, 0, sizeof m->rs);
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
        std::memset(t, 0, sizeof m->tss[s]);
        t[GPU_TSS_COLOROP] = s == 0 ? GPU_TOP_MODULATE : GPU_TOP_DISABLE;
        t[GPU_TSS_ALPHAOP] = s == 0 ? GPU_TOP_SELECTARG1 : GPU_TOP_DISABLE;
        t[GPU_TSS_COLORARG1] = t[GPU_TSS_ALPHAARG1] = GPU_TA_TEXTURE;
        t[GPU_TSS_COLORARG2] = t[GPU_TSS_ALPHAARG2] = GPU_TA_CURRENT;
        t[GPU_TSS_COLORARG0] = t[GPU_TSS_ALPHAARG0] = GPU_TA_CURRENT;
        t[GPU_TSS_RESULTARG] = GPU_TA_CURRENT;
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
    m->vp = {0, 0, pp.backBufferWidth, pp.backBufferHeight, 0.0f, 1.0f};
    for (auto& t : m->tex)
        t = nullptr;
    m->stream = nullptr;
    m->streamStride = 0;
    m->indices = nullptr;
    m->baseVertex = 0;
    m->fvf = 0;
    m->pixelShader = 0;
    m->keyDirty = m->uboDirty = m->stateDirty = m->samplerDirty = true;
    m->attrFvf = 0xFFFFFFFF;
}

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
    m->fbo = m->colorTex = m->depthRb = m->msFbo = m->msColorRb = m->msDepthRb = 0;
}

// The back buffer is our own framebuffer in GL's orientation (bottom row first):
// GL's top-left fill rule in its y-up window space is then D3D's top-left rule.
bool makeBackBuffer(GpuDevice::Impl* m, const GpuPresentParams& pp)
{
    destroyBackBuffer(m);
    GLenum colorFmt = GL_RGBA8, depthFmt = 0;
    int sb = 0;
    colorFormatGl(pp.backBufferFormat, &colorFmt);
    if (pp.enableAutoDepthStencil && !depthFormatGl(pp.autoDepthStencilFormat, &depthFmt, &sb))
        return false;
    m->bbW = int(pp.backBufferWidth);
    m->bbH = int(pp.backBufferHeight);
    m->samples = pp.multiSampleType >= 2 ? int(pp.multiSampleType) : 0;
    glGenTextures(1, &m->colorTex);
    glBindTexture(GL_TEXTURE_2D, m->colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(colorFmt), m->bbW, m->bbH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &m->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m->colorTex, 0);
    if (!m->samples && depthFmt) {
        glGenRenderbuffers(1, &m->depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, m->depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFmt, m->bbW, m->bbH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, sb ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, m->depthRb);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (m->samples) {
        glGenFramebuffers(1, &m->msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m->msFbo);
        glGenRenderbuffers(1, &m->msColorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, m->msColorRb);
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
    glBindFramebuffer(GL_FRAMEBUFFER, m->samples ? m->msFbo : m->fbo);
    m->depthStencilBits = sb;
    return ok;
}

GLuint compileProgram(const std::string& vs, const std::string& fs)
{
    auto compile = [](GLenum type, const std::string& src) -> GLuint {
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
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v)
            glDeleteShader(v);
        if (f)
            glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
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

const char* kPresentVs = "#version 330 core\nout vec2 v_uv;\n"
                         "void main() { vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                         "  v_uv = p; gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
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
    struct V {
        float x, y, z, rhw;
        uint32_t c;
    };
    const V tri[3] = {{0, 1, 0.5f, 1, 0xFFFFFFFF}, {4, 1, 0.5f, 1, 0xFFFFFFFF}, {0, 5, 0.5f, 1, 0xFFFFFFFF}};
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
        bool ok = (px[0] & 0xFFFFFF) == 0xFFFFFF && (px[1] & 0xFFFFFF) == 0;
        if (ok || attempt == 1)
            break;
        d->m->yDown = !d->m->yDown;
        d->m->keyDirty = d->m->stateDirty = true;
    }
    GpuPresentParams pp = d->m_pp;
    defaultStates(d->m, pp);
}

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
        if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_OPENGL))
            return GPU_ERR_NOTAVAILABLE;
    }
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
    if (p.enableAutoDepthStencil && !depthFormatGl(p.autoDepthStencilFormat, &dummy, &sb))
        return GPU_ERR_INVALIDCALL;
    p.deviceWindow = window;

    GpuDevice* d = new GpuDevice;
    d->m = new GpuDevice::Impl;
    GpuDevice::Impl* m = d->m;
    d->m_sys = this;
    AddRef();
    d->m_pp = p;
    m->gl = m_backend == GPU_BACKEND_GL;
    m->win = win;
    m->bbW = int(p.backBufferWidth);
    m->bbH = int(p.backBufferHeight);
    m->depthStencilBits = sb;
    for (int i = 0; i < 256; i++) {
        uint16_t v = uint16_t(i * 257);
        m->ramp.red[i] = m->ramp.green[i] = m->ramp.blue[i] = v;
    }
    defaultStates(m, p);
    if (m->gl) {
        setGlAttributes();
        m->ctx = SDL_GL_CreateContext(win);
        if (!m->ctx) {
            fprintf(stderr, "gpu: no GL context: %s\n", SDL_GetError());
            delete m;
            d->m = nullptr;
            delete d; // its destructor drops the reference taken above
            return GPU_ERR_NOTAVAILABLE;
        }
        SDL_GL_MakeCurrent(win, m->ctx);
        SDL_GL_SetSwapInterval(0);
        auto clip = reinterpret_cast<ClipControlFn>(SDL_GL_GetProcAddress("glClipControl"));
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        if (clip && (major > 4 || (major == 4 && minor >= 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control"))) {
            clip(kLowerLeft, kZeroToOne); // D3D depth; GL's origin keeps its fill rule matching D3D's
            m->clipControl = true;
        }
        glGenVertexArrays(1, &m->vao);
        glBindVertexArray(m->vao);
        glGenBuffers(1, &m->ubo);
        glBindBuffer(GL_UNIFORM_BUFFER, m->ubo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(UniformBlock), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, m->ubo);
        glGenBuffers(1, &m->upVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m->upVbo);
        glBufferData(GL_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        glGenBuffers(1, &m->upIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->upIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        glGenSamplers(8, m->samplers);
        for (int i = 0; i < 8; i++)
            glBindSampler(GLuint(i), m->samplers[i]);
        m->presentProg = compileProgram(kPresentVs, kPresentFs);
        glGenVertexArrays(1, &m->presentVao);
        glGenTextures(1, &m->lutTex);
        glBindTexture(GL_TEXTURE_2D, m->lutTex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (!makeBackBuffer(m, p)) {
            d->Release();
            return GPU_ERR_NOTAVAILABLE;
        }
        glEnable(GL_PROGRAM_POINT_SIZE);
        glGenFramebuffers(1, &m->rtFbo);
        m->s3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") ||
            SDL_GL_ExtensionSupported("GL_ANGLE_texture_compression_dxt5");
        probeFillRule(d);
    }
    *pp = p;
    *out = d;
    return GPU_OK;
}

GpuDevice::~GpuDevice()
{
    if (m) {
        // The game may destroy its window before the device: the context then
        // goes with everything in it, and nothing may touch the window.
        if (m->gl && m->ctx && !(m->win && gpu_IsWindow(m->win))) {
            SDL_GL_DeleteContext(m->ctx);
        } else if (m->gl && m->ctx) {
            SDL_GL_MakeCurrent(m->win, m->ctx);
            for (auto& kv : m->programs)
                glDeleteProgram(kv.second.prog);
            destroyBackBuffer(m);
            if (m->rtFbo)
                glDeleteFramebuffers(1, &m->rtFbo);
            glDeleteBuffers(1, &m->ubo);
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
            SDL_GL_MakeCurrent(m->win, nullptr);
            SDL_GL_DeleteContext(m->ctx);
        }
        delete m;
    }
    if (m_sys)
        m_sys->Release();
}

uint32_t GpuDevice::AddRef() { return ++m_refs; }
uint32_t GpuDevice::Release()
{
    uint32_t r = --m_refs;
    if (r == 0)
        delete this;
    return r;
}

void GpuDevice::rec(const char* f, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, f);
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    m_record.emplace_back(buf);
}

#define REC(...)                                                                                                       \
    do {                                                                                                               \
        if (m_recording)                                                                                               \
            rec(__VA_ARGS__);                                                                                          \
    } while (0)

void GpuDevice::StartRecording() { m_recording = true; }
void GpuDevice::StopRecording() { m_recording = false; }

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

void GpuDevice::SimulateLoss()
{
    REC("SimulateLoss");
    m->lossState = 1;
}
void GpuDevice::SimulateRegain()
{
    REC("SimulateRegain");
    if (m->lossState == 1)
        m->lossState = 2;
}
void GpuDevice::SimulateResetFailures(int count) { m->resetFailures = count; }
void GpuDevice::SetValidateHook(ValidateHook hook, void* user)
{
    m->validateHook = hook;
    m->validateUser = user;
}

// ---------------------------------------------------------------- device: frame

GpuResult GpuDevice::TestCooperativeLevel()
{
    REC("TestCooperativeLevel");
    if (m->lossState == 1)
        return GPU_ERR_DEVICELOST;
    if (m->lossState == 2)
        return GPU_ERR_DEVICENOTRESET;
    return GPU_OK;
}

GpuResult GpuDevice::Reset(GpuPresentParams* pp)
{
    REC("Reset %ux%u", pp ? pp->backBufferWidth : 0, pp ? pp->backBufferHeight : 0);
    if (!pp)
        return GPU_ERR_INVALIDCALL;
    if (m->lossState == 1)
        return GPU_ERR_DEVICELOST;
    if (m_defaultPoolObjects)
        return GPU_ERR_INVALIDCALL; // as D3D: release them first
    if (m->resetFailures > 0) {
        m->resetFailures--;
        m->lossState = 2;
        return GPU_ERR_DEVICELOST;
    }
    GpuPresentParams p = *pp;
    if (!p.deviceWindow)
        p.deviceWindow = m_pp.deviceWindow;
    if (m->gl && !gpu_IsWindow(p.deviceWindow))
        return GPU_ERR_INVALIDCALL;
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
        int w = int(m_pp.backBufferWidth), h = int(m_pp.backBufferHeight);
        if (m->gl)
            SDL_GetWindowSize(static_cast<SDL_Window*>(p.deviceWindow), &w, &h);
        if (!p.backBufferWidth)
            p.backBufferWidth = uint32_t(w);
        if (!p.backBufferHeight)
            p.backBufferHeight = uint32_t(h);
    }
    if (p.backBufferFormat == GPU_FMT_UNKNOWN)
        p.backBufferFormat = m_pp.backBufferFormat;
    GLenum dummy;
    int sb = 0;
    if (p.enableAutoDepthStencil && !depthFormatGl(p.autoDepthStencilFormat, &dummy, &sb))
        return GPU_ERR_INVALIDCALL;
    m_pp = p;
    *pp = p;
    m->depthStencilBits = sb;
    // Back on the back buffer with its own depth.
    if (m->curColor)
        m->curColor->Release();
    if (m->curDepth)
        m->curDepth->Release();
    m->curColor = m->curDepth = nullptr;
    if (m->rtActive)
        m->yDown = m->bbYDown;
    m->rtActive = m->bbDepthOff = false;
    m->bbW = int(p.backBufferWidth);
    m->bbH = int(p.backBufferHeight);
    defaultStates(m, p);
    m->inScene = false;
    if (m->gl) {
        SDL_Window* w = static_cast<SDL_Window*>(p.deviceWindow);
        if (w != m->win) {
            m->win = w;
            SDL_GL_MakeCurrent(w, m->ctx);
        }
        if (!makeBackBuffer(m, p)) {
            m->lossState = 2;
            return GPU_ERR_DEVICELOST;
        }
    }
    m->lossState = 0;
    return GPU_OK;
}

GpuResult GpuDevice::BeginScene()
{
    REC("BeginScene");
    if (m->inScene)
        return GPU_ERR_INVALIDCALL;
    m->inScene = true;
    return GPU_OK;
}

GpuResult GpuDevice::EndScene()
{
    REC("EndScene");
    if (!m->inScene)
        return GPU_ERR_INVALIDCALL;
    m->inScene = false;
    if (m->gl)
        glFlush();
    return GPU_OK;
}

namespace {
void resolve(GpuDevice::Impl* m)
{
    if (!m->samples)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m->fbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, m->bbW, m->bbH, 0, 0, m->bbW, m->bbH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bindTarget(m);
    m->stateDirty = true;
}
} // namespace

GpuResult GpuDevice::Present(void* destWindow)
{
    REC("Present");
    if (m->lossState)
        return GPU_ERR_DEVICELOST;
    if (!m->gl)
        return GPU_OK;
    SDL_Window* target = destWindow ? static_cast<SDL_Window*>(destWindow) : m->win;
    if (destWindow && !gpu_IsWindow(destWindow))
        return GPU_ERR_INVALIDCALL;
    resolve(m);
    if (target != m->win)
        SDL_GL_MakeCurrent(target, m->ctx);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(target, &dw, &dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (m->rampIdentity || m->sdlGamma || !m->presentProg) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
        if (m->yDown)
            glBlitFramebuffer(0, 0, m->bbW, m->bbH, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        else
            glBlitFramebuffer(0, 0, m->bbW, m->bbH, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    } else {
        // No hardware ramp: apply it in a last pass.
        glViewport(0, 0, dw, dh);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glUseProgram(m->presentProg);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m->colorTex);
        glBindSampler(0, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m->lutTex);
        glBindSampler(1, 0);
        glUniform1i(glGetUniformLocation(m->presentProg, "s_img"), 0);
        glUniform1i(glGetUniformLocation(m->presentProg, "s_lut"), 1);
        glUniform1i(glGetUniformLocation(m->presentProg, "u_flip"), m->yDown ? 1 : 0);
        glBindVertexArray(m->presentVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(m->vao);
        glBindSampler(0, m->samplers[0]);
        glBindSampler(1, m->samplers[1]);
        m->boundProg = m->presentProg;
        for (int s = 0; s < 2; s++) {
            glActiveTexture(GL_TEXTURE0 + GLenum(s));
            glBindTexture(GL_TEXTURE_2D, m->tex[s] ? m->tex[s]->m_gl : 0);
        }
    }
    SDL_GL_SwapWindow(target);
    if (target != m->win)
        SDL_GL_MakeCurrent(m->win, m->ctx);
    bindTarget(m);
    m->stateDirty = true;
    return GPU_OK;
}

namespace {
void applyViewport(GpuDevice::Impl* m)
{
    // D3D's rows count from the top, GL's from the bottom.
    GLint y = m->yDown ? GLint(m->vp.y) : targetH(m) - GLint(m->vp.y + m->vp.height);
    glViewport(GLint(m->vp.x), y, GLsizei(m->vp.width), GLsizei(m->vp.height));
    glDepthRange(m->vp.minZ, m->vp.maxZ);
}
} // namespace

GpuResult GpuDevice::Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z,
                           uint32_t stencil)
{
    REC("Clear %u %u %08X %g %u", count, flags, color, double(z), stencil);
    bool hasDepth = m->rtActive ? m->curDepth != nullptr : (m_pp.enableAutoDepthStencil && !m->bbDepthOff);
    int sbits = m->rtActive ? (m->curDepth ? m->curDepth->m_stencilBits : 0) : m->depthStencilBits;
    if ((flags & (GPU_CLEAR_ZBUFFER | GPU_CLEAR_STENCIL)) && !hasDepth)
        return GPU_ERR_INVALIDCALL;
    if ((flags & GPU_CLEAR_STENCIL) && !sbits)
        return GPU_ERR_INVALIDCALL;
    if (!m->gl)
        return GPU_OK;
    GLbitfield bits = 0;
    if (flags & GPU_CLEAR_TARGET) {
        float c[4];
        colorToVec(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GPU_CLEAR_ZBUFFER) {
        glClearDepth(double(std::clamp(z, 0.0f, 1.0f)));
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GPU_CLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        glStencilMask(0xFFFFFFFFu);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Depth range does not scale cleared depth.
    glDepthRange(0.0, 1.0);
    glEnable(GL_SCISSOR_TEST);
    int vx0 = int(m->vp.x), vy0 = int(m->vp.y);
    int vx1 = vx0 + int(m->vp.width), vy1 = vy0 + int(m->vp.height);
    if (!rects || count == 0) {
        glScissor(vx0, m->yDown ? vy0 : targetH(m) - vy1, vx1 - vx0, vy1 - vy0);
        glClear(bits);
    } else {
        for (uint32_t i = 0; i < count; i++) {
            int x0 = std::max(rects[i].x1, vx0), y0 = std::max(rects[i].y1, vy0);
            int x1 = std::min(rects[i].x2, vx1), y1 = std::min(rects[i].y2, vy1);
            if (x1 <= x0 || y1 <= y0)
                continue;
            glScissor(x0, m->yDown ? y0 : targetH(m) - y1, x1 - x0, y1 - y0);
            glClear(bits);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    m->stateDirty = true;
    return GPU_OK;
}

// ---------------------------------------------------------------- device: state

namespace {
// Render states that feed the shader key, the uniform block, or plain GL state.
bool rsAffectsKey(uint32_t s)
{
    switch (s) {
    case GPU_RS_LIGHTING:
    case GPU_RS_SPECULARENABLE:
    case GPU_RS_LOCALVIEWER:
    case GPU_RS_NORMALIZENORMALS:
    case GPU_RS_COLORVERTEX:
    case GPU_RS_DIFFUSEMATERIALSOURCE:
    case GPU_RS_SPECULARMATERIALSOURCE:
    case GPU_RS_AMBIENTMATERIALSOURCE:
    case GPU_RS_EMISSIVEMATERIALSOURCE:
    case GPU_RS_FOGVERTEXMODE:
    case GPU_RS_FOGTABLEMODE:
    case GPU_RS_RANGEFOGENABLE:
    case GPU_RS_FOGENABLE:
    case GPU_RS_ALPHATESTENABLE:
    case GPU_RS_VERTEXBLEND:
        return true;
    default:
        return false;
    }
}
bool rsAffectsUniforms(uint32_t s)
{
    switch (s) {
    case GPU_RS_AMBIENT:
    case GPU_RS_TEXTUREFACTOR:
    case GPU_RS_FOGCOLOR:
    case GPU_RS_FOGSTART:
    case GPU_RS_FOGEND:
    case GPU_RS_FOGDENSITY:
    case GPU_RS_ALPHAREF:
    case GPU_RS_ALPHAFUNC:
        return true;
    default:
        return false;
    }
}
} // namespace

GpuResult GpuDevice::SetRenderState(uint32_t state, uint32_t value)
{
    REC("SetRenderState %u %u", state, value);
    if (state >= GPU_RS_COUNT)
        return GPU_ERR_INVALIDCALL;
    if (m->rs[state] == value)
        return GPU_OK;
    m->rs[state] = value;
    if (rsAffectsKey(state))
        m->keyDirty = true;
    if (rsAffectsUniforms(state))
        m->uboDirty = true;
    m->stateDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetRenderState(uint32_t state, uint32_t* value)
{
    if (state >= GPU_RS_COUNT || !value)
        return GPU_ERR_INVALIDCALL;
    *value = m->rs[state];
    return GPU_OK;
}

GpuResult GpuDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    REC("SetTextureStageState %u %u %u", stage, type, value);
    if (stage >= 8 || type >= GPU_TSS_COUNT)
        return GPU_ERR_INVALIDCALL;
    if (m->tss[stage][type] == value)
        return GPU_OK;
    m->tss[stage][type] = value;
    switch (type) {
    case GPU_TSS_ADDRESSU:
    case GPU_TSS_ADDRESSV:
    case GPU_TSS_ADDRESSW:
    case GPU_TSS_BORDERCOLOR:
    case GPU_TSS_MAGFILTER:
    case GPU_TSS_MINFILTER:
    case GPU_TSS_MIPFILTER:
    case GPU_TSS_MIPMAPLODBIAS:
    case GPU_TSS_MAXMIPLEVEL:
    case GPU_TSS_MAXANISOTROPY:
        m->samplerDirty = true;
        break;
    default:
        m->keyDirty = true;
        break;
    }
    return GPU_OK;
}

GpuResult GpuDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value)
{
    if (stage >= 8 || type >= GPU_TSS_COUNT || !value)
        return GPU_ERR_INVALIDCALL;
    *value = m->tss[stage][type];
    return GPU_OK;
}

GpuResult GpuDevice::SetTexture(uint32_t stage, GpuTexture* tex)
{
    REC("SetTexture %u %u", stage, tex ? tex->m_id : 0);
    if (stage >= 8)
        return GPU_ERR_INVALIDCALL;
    if (m->tex[stage] == tex)
        return GPU_OK;
    uint32_t oldKind = m->tex[stage] ? m->tex[stage]->m_kind : 0, newKind = tex ? tex->m_kind : 0;
    // Bindings hold no reference (a texture holds its device; the other way would be a cycle);
    // a released texture unbinds itself.
    m->tex[stage] = tex;
    if (oldKind != newKind)
        m->keyDirty = true;
    if (m->gl) {
        glActiveTexture(GL_TEXTURE0 + stage);
        GLenum target = newKind == 2 ? GL_TEXTURE_CUBE_MAP : newKind == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
        if (oldKind && oldKind != newKind) {
            GLenum ot = oldKind == 2 ? GL_TEXTURE_CUBE_MAP : oldKind == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
            glBindTexture(ot, 0);
        }
        glBindTexture(target, tex ? tex->m_gl : 0);
        m->samplerDirty = true;
    }
    return GPU_OK;
}

GpuResult GpuDevice::SetTransform(uint32_t which, const GpuMatrix* mat)
{
    REC("SetTransform %u", which);
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    if (which == GPU_TS_VIEW)
        m->view = *mat;
    else if (which == GPU_TS_PROJECTION)
        m->proj = *mat;
    else if (which >= GPU_TS_TEXTURE0 && which < GPU_TS_TEXTURE0 + 8)
        m->texm[which - GPU_TS_TEXTURE0] = *mat;
    else if (which >= GPU_TS_WORLD && which <= GPU_TS_WORLD3)
        m->world[which - GPU_TS_WORLD] = *mat;
    else
        return GPU_ERR_INVALIDCALL;
    m->uboDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetTransform(uint32_t which, GpuMatrix* mat)
{
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    if (which == GPU_TS_VIEW)
        *mat = m->view;
    else if (which == GPU_TS_PROJECTION)
        *mat = m->proj;
    else if (which >= GPU_TS_TEXTURE0 && which < GPU_TS_TEXTURE0 + 8)
        *mat = m->texm[which - GPU_TS_TEXTURE0];
    else if (which >= GPU_TS_WORLD && which <= GPU_TS_WORLD3)
        *mat = m->world[which - GPU_TS_WORLD];
    else
        return GPU_ERR_INVALIDCALL;
    return GPU_OK;
}

GpuResult GpuDevice::SetViewport(const GpuViewport* vp)
{
    if (!vp)
        return GPU_ERR_INVALIDCALL;
    REC("SetViewport %u %u %u %u %g %g", vp->x, vp->y, vp->width, vp->height, double(vp->minZ), double(vp->maxZ));
    uint32_t tw = m->rtActive ? uint32_t(m->rtW) : m_pp.backBufferWidth;
    uint32_t th = m->rtActive ? uint32_t(m->rtH) : m_pp.backBufferHeight;
    if (vp->width == 0 || vp->height == 0 || uint64_t(vp->x) + vp->width > tw || uint64_t(vp->y) + vp->height > th)
        return GPU_ERR_INVALIDCALL;
    m->vp = *vp;
    m->uboDirty = m->stateDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetViewport(GpuViewport* vp)
{
    if (!vp)
        return GPU_ERR_INVALIDCALL;
    *vp = m->vp;
    return GPU_OK;
}

GpuResult GpuDevice::SetMaterial(const GpuMaterial* mat)
{
    REC("SetMaterial");
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    m->material = *mat;
    m->uboDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetMaterial(GpuMaterial* mat)
{
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    *mat = m->material;
    return GPU_OK;
}

GpuResult GpuDevice::SetLight(uint32_t index, const GpuLight* l)
{
    REC("SetLight %u", index);
    if (!l || l->type < GPU_LIGHT_POINT || l->type > GPU_LIGHT_DIRECTIONAL)
        return GPU_ERR_INVALIDCALL;
    LightSlot& s = m->lights[index];
    s.light = *l;
    if (s.enabled)
        m->uboDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetLight(uint32_t index, GpuLight* l)
{
    auto it = m->lights.find(index);
    if (!l || it == m->lights.end())
        return GPU_ERR_INVALIDCALL;
    *l = it->second.light;
    return GPU_OK;
}

GpuResult GpuDevice::LightEnable(uint32_t index, int enable)
{
    REC("LightEnable %u %d", index, enable);
    auto it = m->lights.find(index);
    if (it == m->lights.end()) {
        // An index never set gets the default white light shining along +z.
        LightSlot s;
        s.light.type = GPU_LIGHT_DIRECTIONAL;
        s.light.diffuse = {1, 1, 1, 0};
        s.light.direction = {0, 0, 1};
        it = m->lights.emplace(index, s).first;
    }
    it->second.enabled = enable != 0;
    m->uboDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetLightEnable(uint32_t index, int* enable)
{
    auto it = m->lights.find(index);
    if (!enable || it == m->lights.end())
        return GPU_ERR_INVALIDCALL;
    *enable = it->second.enabled ? 1 : 0;
    return GPU_OK;
}

GpuResult GpuDevice::SetGammaRamp(uint32_t, const GpuGammaRamp* ramp)
{
    if (!ramp)
        return GPU_ERR_INVALIDCALL;
    REC("SetGammaRamp %u %u", ramp->red[128], ramp->red[255]);
    m->ramp = *ramp;
    m->rampIdentity = true;
    for (int i = 0; i < 256; i++)
        if (ramp->red[i] != i * 257 || ramp->green[i] != i * 257 || ramp->blue[i] != i * 257)
            m->rampIdentity = false;
    if (!m->gl)
        return GPU_OK;
    // The window system's ramp when there is one; else the last pass applies it.
    if (m_pp.windowed == 0 && !m->savedGamma)
        m->savedGamma = SDL_GetWindowGammaRamp(m->win, m->saved[0], m->saved[1], m->saved[2]) == 0;
    m->sdlGamma =
        m_pp.windowed == 0 && m->savedGamma && SDL_SetWindowGammaRamp(m->win, ramp->red, ramp->green, ramp->blue) == 0;
    uint8_t lut[256 * 4];
    for (int i = 0; i < 256; i++) {
        lut[i * 4 + 0] = uint8_t(ramp->red[i] >> 8);
        lut[i * 4 + 1] = uint8_t(ramp->green[i] >> 8);
        lut[i * 4 + 2] = uint8_t(ramp->blue[i] >> 8);
        lut[i * 4 + 3] = 255;
    }
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, m->lutTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, lut);
    glBindTexture(GL_TEXTURE_2D, m->tex[7] ? m->tex[7]->m_gl : 0);
    return GPU_OK;
}

GpuResult GpuDevice::GetGammaRamp(GpuGammaRamp* ramp)
{
    if (!ramp)
        return GPU_ERR_INVALIDCALL;
    *ramp = m->ramp;
    return GPU_OK;
}

GpuResult GpuDevice::ValidateDevice(uint32_t* passes)
{
    REC("ValidateDevice");
    if (passes)
        *passes = 1;
    if (m->validateHook)
        return m->validateHook(this, m->validateUser);
    for (uint32_t s = 0; s < 4; s++) {
        uint32_t op = m->tss[s][GPU_TSS_COLOROP];
        if (op == GPU_TOP_DISABLE)
            break;
        uint32_t aop = m->tss[s][GPU_TSS_ALPHAOP];
        if (op > GPU_TOP_LERP || op == GPU_TOP_BUMPENVMAP || op == GPU_TOP_BUMPENVMAPLUMINANCE ||
            op == GPU_TOP_PREMODULATE)
            return GPU_ERR_UNSUPPORTEDCOLOROPERATION;
        if (aop > GPU_TOP_LERP || aop == GPU_TOP_BUMPENVMAP || aop == GPU_TOP_BUMPENVMAPLUMINANCE)
            return GPU_ERR_UNSUPPORTEDCOLOROPERATION;
    }
    return GPU_OK;
}

GpuResult GpuDevice::GetDeviceCaps(GpuCaps* caps) { return m_sys->GetDeviceCaps(0, caps); }

uint32_t GpuDevice::GetAvailableTextureMem() { return 256u << 20; }

// ---------------------------------------------------------------- buffers

GpuResult GpuDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                        GpuVertexBuffer** out)
{
    REC("CreateVertexBuffer %u %u %X %u", length, usage, fvf, pool);
    if (!out || length == 0 || pool > GPU_POOL_SYSTEMMEM)
        return GPU_ERR_INVALIDCALL;
    GpuVertexBuffer* b = new GpuVertexBuffer;
    b->m_dev = this;
    b->m_length = length;
    b->m_usage = usage;
    b->m_fvf = fvf;
    b->m_pool = pool;
    b->m_id = m->nextId++;
    b->m_shadow.assign(length, 0);
    if (m->gl) {
        glGenBuffers(1, &b->m_gl);
        glBindBuffer(GL_ARRAY_BUFFER, b->m_gl);
        glBufferData(GL_ARRAY_BUFFER, length, nullptr, (usage & GPU_USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        m->attrFvf = 0xFFFFFFFF;
    }
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    AddRef();
    *out = b;
    return GPU_OK;
}

GpuResult GpuDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                       GpuIndexBuffer** out)
{
    if (format != GPU_FMT_INDEX16 && format != GPU_FMT_INDEX32)
        return GPU_ERR_INVALIDCALL;
    GpuResult r = CreateVertexBuffer(length, usage, 0, pool, out);
    if (r == GPU_OK) {
        (*out)->m_isIndex = true;
        (*out)->m_format = format;
    }
    return r;
}

uint32_t GpuVertexBuffer::AddRef() { return ++m_refs; }

uint32_t GpuVertexBuffer::Release()
{
    uint32_t r = --m_refs;
    if (r)
        return r;
    GpuDevice* d = m_dev;
    if (d->m->stream == this)
        d->m->stream = nullptr;
    if (d->m->indices == this)
        d->m->indices = nullptr;
    if (d->m->gl && m_gl) {
        glDeleteBuffers(1, &m_gl);
        if (d->m->attrBuf == m_gl)
            d->m->attrFvf = 0xFFFFFFFF;
    }
    if (m_pool == GPU_POOL_DEFAULT)
        d->m_defaultPoolObjects--;
    delete this;
    d->Release();
    return 0;
}

GpuResult GpuVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags)
{
    if (m_dev->m_recording)
        m_dev->rec("Lock %s%u %u %u %X", m_isIndex ? "ib" : "vb", m_id, offset, size, flags);
    if (!data)
        return GPU_ERR_INVALIDCALL;
    *data = nullptr;
    if (m_locked)
        return GPU_ERR_INVALIDCALL;
    if (size == 0)
        size = offset < m_length ? m_length - offset : 0;
    if (offset > m_length || size > m_length - offset)
        return GPU_ERR_INVALIDCALL;
    if ((flags & GPU_LOCK_READONLY) && (m_usage & GPU_USAGE_WRITEONLY))
        return GPU_ERR_INVALIDCALL;
    if ((flags & (GPU_LOCK_DISCARD | GPU_LOCK_NOOVERWRITE)) && !(m_usage & GPU_USAGE_DYNAMIC))
        flags &= ~uint32_t(GPU_LOCK_DISCARD | GPU_LOCK_NOOVERWRITE);
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    *data = m_shadow.data() + offset;
    return GPU_OK;
}

GpuResult GpuVertexBuffer::Unlock()
{
    if (m_dev->m_recording)
        m_dev->rec("Unlock %s%u", m_isIndex ? "ib" : "vb", m_id);
    if (!m_locked)
        return GPU_ERR_INVALIDCALL;
    m_locked = false;
    if (!m_dev->m->gl || (m_lockFlags & GPU_LOCK_READONLY) || m_lockSize == 0)
        return GPU_OK;
    GLenum target = GL_ARRAY_BUFFER;
    glBindBuffer(target, m_gl);
    if (m_lockFlags & GPU_LOCK_DISCARD) {
        // A fresh store, so the draws still reading the old one never wait.
        glBufferData(target, m_length, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, m_lockOffset, m_lockSize, m_shadow.data() + m_lockOffset);
    return GPU_OK;
}

// ---------------------------------------------------------------- textures

GpuResult GpuDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                   uint32_t pool, GpuTexture** out)
{
    REC("CreateTexture %u %u %u %u %u %u", width, height, levels, usage, format, pool);
    if (!out || width == 0 || height == 0 || width > 4096 || height > 4096)
        return GPU_ERR_INVALIDCALL;
    uint32_t full = 1;
    for (uint32_t w = width, h = height; w > 1 || h > 1; w >>= 1, h >>= 1)
        full++;
    if (levels == 0 || levels > full)
        levels = full;
    GpuTexture* t = new GpuTexture;
    t->m_dev = this;
    t->m_w = width;
    t->m_h = height;
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    t->m_id = m->nextId++;
    t->m_shadow.resize(levels);
    for (uint32_t l = 0; l < levels; l++)
        t->m_shadow[l].assign(size_t(std::max(1u, width >> l)) * std::max(1u, height >> l), 0);
    if (m->gl) {
        glGenTextures(1, &t->m_gl);
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, t->m_gl);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        // Compressed levels are given their storage by their upload.
        bool compressed = format == GPU_FMT_DXT1 || format == GPU_FMT_DXT3 || format == GPU_FMT_DXT5;
        for (uint32_t l = 0; l < levels && !compressed; l++)
            glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, GLsizei(std::max(1u, width >> l)),
                         GLsizei(std::max(1u, height >> l)), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glBindTexture(GL_TEXTURE_2D, m->tex[7] ? m->tex[7]->m_gl : 0);
    }
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    AddRef();
    *out = t;
    return GPU_OK;
}

uint32_t GpuTexture::AddRef() { return ++m_refs; }

uint32_t GpuTexture::Release()
{
    uint32_t r = --m_refs;
    if (r)
        return r;
    GpuDevice* d = m_dev;
    for (auto& t : d->m->tex)
        if (t == this) {
            t = nullptr;
            d->m->keyDirty = true;
        }
    if (d->m->gl && m_gl)
        glDeleteTextures(1, &m_gl);
    if (m_pool == GPU_POOL_DEFAULT)
        d->m_defaultPoolObjects--;
    delete this;
    d->Release();
    return 0;
}

GpuResult GpuTexture::UploadLevelARGB(uint32_t level, const uint32_t* pixels, uint32_t pitch)
{
    if (m_kind == 2)
        return UploadFaceARGB(0, level, pixels, pitch);
    if (m_kind != 1 || level >= m_levels || !pixels)
        return GPU_ERR_INVALIDCALL;
    uint32_t w = std::max(1u, m_w >> level), h = std::max(1u, m_h >> level);
    if (pitch < w * 4)
        return GPU_ERR_INVALIDCALL;
    auto& sh = m_shadow[level];
    for (uint32_t y = 0; y < h; y++)
        std::memcpy(&sh[size_t(y) * w], reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitch, w * 4);
    if (m_dev->m->gl) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, m_gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        sh.data());
        GpuTexture* bound = m_dev->m->tex[7];
        glBindTexture(GL_TEXTURE_2D, bound ? bound->m_gl : 0);
    }
    return GPU_OK;
}

GpuResult GpuTexture::ReadLevelARGB(uint32_t level, uint32_t* out)
{
    if (level >= m_levels || !out || m_kind == 3)
        return GPU_ERR_INVALIDCALL;
    bool compressed = m_format == GPU_FMT_DXT1 || m_format == GPU_FMT_DXT3 || m_format == GPU_FMT_DXT5;
    if (m_dev->m->gl && ((m_usage & GPU_USAGE_RENDERTARGET) || compressed)) {
        // What was drawn or stored compressed lives only on the GPU (GL decodes on read).
        GLenum target = m_kind == 2 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(target, m_gl);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(m_kind == 2 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D, GLint(level), GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, out);
        GpuTexture* bound = m_dev->m->tex[7];
        glBindTexture(target, 0);
        if (bound) {
            GLenum bt = bound->m_kind == 2 ? GL_TEXTURE_CUBE_MAP : bound->m_kind == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
            glBindTexture(bt, bound->m_gl);
        }
        return GPU_OK;
    }
    std::memcpy(out, m_shadow[level].data(), m_shadow[level].size() * 4);
    return GPU_OK;
}

// ---------------------------------------------------------------- drawing

GpuResult GpuDevice::SetStreamSource(uint32_t stream, GpuVertexBuffer* vb, uint32_t stride)
{
    REC("SetStreamSource %u %u %u", stream, vb ? vb->m_id : 0, stride);
    if (stream != 0)
        return GPU_ERR_INVALIDCALL;
    m->stream = vb;
    m->streamStride = stride;
    return GPU_OK;
}

GpuResult GpuDevice::SetIndices(GpuIndexBuffer* ib, uint32_t baseVertexIndex)
{
    REC("SetIndices %u %u", ib ? ib->m_id : 0, baseVertexIndex);
    m->indices = ib;
    m->baseVertex = baseVertexIndex;
    return GPU_OK;
}

GpuResult GpuDevice::SetVertexShader(uint32_t fvf)
{
    REC("SetVertexShader %X", fvf);
    if (m->fvf != fvf) {
        m->fvf = fvf;
        m->keyDirty = true;
    }
    return GPU_OK;
}

GpuResult GpuDevice::SetPixelShader(uint32_t handle)
{
    REC("SetPixelShader %u", handle);
    m->pixelShader = handle;
    return GPU_OK;
}

namespace {

void buildKey(GpuDevice::Impl* m, GpuShaderKey* k)
{
    std::memset(k, 0, sizeof *k);
    const uint32_t* rs = m->rs;
    FvfLayout l = decodeFvf(m->fvf);
    bool rhw = (m->fvf & GPU_FVF_POSITION_MASK) == GPU_FVF_XYZRHW;
    bool lighting = !rhw && rs[GPU_RS_LIGHTING];
    uint32_t v = 0;
    if (rhw)
        v |= 1;
    if (lighting)
        v |= 2;
    if (l.normalOff >= 0)
        v |= 4;
    uint32_t blend = 0;
    if (!rhw && rs[GPU_RS_VERTEXBLEND] >= 1 && rs[GPU_RS_VERTEXBLEND] <= 3)
        blend = std::min<uint32_t>(rs[GPU_RS_VERTEXBLEND], uint32_t(std::max(l.blendCount, 0)));
    v |= blend << 3;
    if (rs[GPU_RS_SPECULARENABLE])
        v |= 64;
    if (lighting) {
        if (rs[GPU_RS_LOCALVIEWER])
            v |= 128;
        if (rs[GPU_RS_NORMALIZENORMALS])
            v |= 256;
        bool cv = rs[GPU_RS_COLORVERTEX];
        uint32_t src[4] = {rs[GPU_RS_DIFFUSEMATERIALSOURCE], rs[GPU_RS_SPECULARMATERIALSOURCE],
                           rs[GPU_RS_AMBIENTMATERIALSOURCE], rs[GPU_RS_EMISSIVEMATERIALSOURCE]};
        for (int i = 0; i < 4; i++)
            v |= (cv ? (src[i] & 3) : 0) << (9 + 2 * i);
    }
    bool fog = rs[GPU_RS_FOGENABLE];
    uint32_t table = fog ? (rs[GPU_RS_FOGTABLEMODE] & 3) : 0;
    if (fog && !rhw && table == GPU_FOG_NONE)
        v |= (rs[GPU_RS_FOGVERTEXMODE] & 3) << 17;
    if (fog && rs[GPU_RS_RANGEFOGENABLE])
        v |= 1u << 19;
    if (l.diffuseOff >= 0)
        v |= 1u << 20;
    if (l.specularOff >= 0)
        v |= 1u << 21;
    if (!m->clipControl)
        v |= 1u << 22;
    if (m->yDown)
        v |= 1u << 23;
    k->w[0] = v;

    uint32_t stages = 0;
    while (stages < 4 && m->tss[stages][GPU_TSS_COLOROP] != GPU_TOP_DISABLE)
        stages++;
    uint32_t f = stages;
    if (rs[GPU_RS_ALPHATESTENABLE])
        f |= 8;
    if (rs[GPU_RS_SPECULARENABLE])
        f |= 16;
    if (fog)
        f |= 32 | (table << 6);
    k->w[1] = f;
    for (uint32_t s = 0; s < stages; s++) {
        const uint32_t* t = m->tss[s];
        uint32_t set = t[GPU_TSS_TEXCOORDINDEX] & 7, gen = (t[GPU_TSS_TEXCOORDINDEX] >> 16) & 3;
        uint32_t ttff = t[GPU_TSS_TEXTURETRANSFORMFLAGS];
        uint32_t size = int(set) < l.texCount ? uint32_t(l.texSize[set]) : 0;
        uint32_t kind = m->tex[s] ? m->tex[s]->kind() : 0;
        k->w[2 + s] =
            set | (gen << 3) | ((ttff & 7) << 5) | ((ttff & GPU_TTFF_PROJECTED) ? 256 : 0) | (size << 9) | (kind << 12);
        k->w[6 + s * 2] =
            gpu_PackStageOp(t[GPU_TSS_COLOROP], t[GPU_TSS_COLORARG1], t[GPU_TSS_COLORARG2], t[GPU_TSS_COLORARG0]);
        k->w[7 + s * 2] =
            gpu_PackStageOp(t[GPU_TSS_ALPHAOP], t[GPU_TSS_ALPHAARG1], t[GPU_TSS_ALPHAARG2], t[GPU_TSS_ALPHAARG0]);
        if (t[GPU_TSS_RESULTARG] == GPU_TA_TEMP)
            k->w[14] |= 1u << s;
    }
}

void copyMatrix(float* dst, const GpuMatrix& m) { std::memcpy(dst, &m, 64); }

void fillUniforms(GpuDevice::Impl* m)
{
    UniformBlock& u = m->ub;
    for (int i = 0; i < 4; i++)
        copyMatrix(u.world[i], m->world[i]);
    copyMatrix(u.view, m->view);
    copyMatrix(u.proj, m->proj);
    for (int i = 0; i < 8; i++)
        copyMatrix(u.texm[i], m->texm[i]);
    // Normals: the inverse transpose of world x view (3x3).
    GpuMatrix wv;
    gpu_MatrixMultiply(&wv, &m->world[0], &m->view);
    float a[3][3];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            a[r][c] = wv.m[r][c];
    float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
        a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    GpuMatrix nm;
    gpu_MatrixIdentity(&nm);
    if (std::fabs(det) > 1e-20f) {
        float inv[3][3];
        inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
        inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
        inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
        inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
        inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
        inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
        inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
        inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
        inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
        // Row-vector n * (M^-1)^T; stored raw, GLSL's column reading applies it as M^-1 * n.
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                nm.m[r][c] = inv[c][r];
    }
    copyMatrix(u.normalMat, nm);
    auto col = [](float* d, const GpuColorValue& c) {
        d[0] = c.r;
        d[1] = c.g;
        d[2] = c.b;
        d[3] = c.a;
    };
    col(u.matDiffuse, m->material.diffuse);
    col(u.matAmbient, m->material.ambient);
    col(u.matSpecular, m->material.specular);
    col(u.matEmissive, m->material.emissive);
    u.matPower[0] = m->material.power;
    colorToVec(m->rs[GPU_RS_AMBIENT], u.ambient);
    int n = 0;
    for (auto& kv : m->lights) {
        if (!kv.second.enabled || n >= kMaxActiveLights)
            continue;
        const GpuLight& l = kv.second.light;
        col(u.lDiffuse[n], l.diffuse);
        col(u.lSpecular[n], l.specular);
        col(u.lAmbient[n], l.ambient);
        const GpuMatrix& v = m->view;
        float p[3] = {l.position.x, l.position.y, l.position.z};
        float dd[3] = {l.direction.x, l.direction.y, l.direction.z};
        for (int c = 0; c < 3; c++) {
            u.lPos[n][c] = p[0] * v.m[0][c] + p[1] * v.m[1][c] + p[2] * v.m[2][c] + v.m[3][c];
            u.lDir[n][c] = dd[0] * v.m[0][c] + dd[1] * v.m[1][c] + dd[2] * v.m[2][c];
        }
        float len = std::sqrt(u.lDir[n][0] * u.lDir[n][0] + u.lDir[n][1] * u.lDir[n][1] + u.lDir[n][2] * u.lDir[n][2]);
        if (len > 0)
            for (int c = 0; c < 3; c++)
                u.lDir[n][c] /= len;
        u.lPos[n][3] = float(l.type);
        u.lDir[n][3] = l.range > 0 ? l.range : 3.4e38f;
        u.lAtt[n][0] = l.attenuation0;
        u.lAtt[n][1] = l.attenuation1;
        u.lAtt[n][2] = l.attenuation2;
        u.lAtt[n][3] = l.falloff;
        u.lSpot[n][0] = std::cos(l.theta * 0.5f);
        u.lSpot[n][1] = std::cos(l.phi * 0.5f);
        n++;
    }
    u.counts[0] = n;
    u.counts[1] = int32_t(m->rs[GPU_RS_ALPHAFUNC]);
    colorToVec(m->rs[GPU_RS_TEXTUREFACTOR], u.tfactor);
    colorToVec(m->rs[GPU_RS_FOGCOLOR], u.fogColor);
    u.fog[0] = bitsf(m->rs[GPU_RS_FOGSTART]);
    u.fog[1] = bitsf(m->rs[GPU_RS_FOGEND]);
    if (u.fog[1] == u.fog[0])
        u.fog[1] = u.fog[0] + 1e-6f;
    u.fog[2] = bitsf(m->rs[GPU_RS_FOGDENSITY]);
    u.fog[3] = float(m->rs[GPU_RS_ALPHAREF] & 255);
    u.vp[0] = float(m->vp.x);
    u.vp[1] = float(m->vp.y);
    u.vp[2] = float(m->vp.width);
    u.vp[3] = float(m->vp.height);
    u.depth[0] = m->vp.minZ;
    u.depth[1] = m->vp.maxZ;
    u.depth[2] = m->vp.maxZ > m->vp.minZ ? 1.0f / (m->vp.maxZ - m->vp.minZ) : 1.0f;
}

void applyState(GpuDevice::Impl* m)
{
    const uint32_t* rs = m->rs;
    if (rs[GPU_RS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        uint32_t sb = rs[GPU_RS_SRCBLEND], db = rs[GPU_RS_DESTBLEND];
        GLenum s = glBlend(sb, true), d = glBlend(db, false);
        if (sb == GPU_BLEND_BOTHSRCALPHA) {
            s = GL_SRC_ALPHA;
            d = GL_ONE_MINUS_SRC_ALPHA;
        }
        if (sb == GPU_BLEND_BOTHINVSRCALPHA) {
            s = GL_ONE_MINUS_SRC_ALPHA;
            d = GL_SRC_ALPHA;
        }
        glBlendFunc(s, d);
        switch (rs[GPU_RS_BLENDOP]) {
        case GPU_BLENDOP_SUBTRACT:
            glBlendEquation(GL_FUNC_SUBTRACT);
            break;
        case GPU_BLENDOP_REVSUBTRACT:
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            break;
        case GPU_BLENDOP_MIN:
            glBlendEquation(GL_MIN);
            break;
        case GPU_BLENDOP_MAX:
            glBlendEquation(GL_MAX);
            break;
        default:
            glBlendEquation(GL_FUNC_ADD);
            break;
        }
    } else {
        glDisable(GL_BLEND);
    }
    bool depth = rs[GPU_RS_ZENABLE] != GPU_ZB_FALSE;
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCmp(rs[GPU_RS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs[GPU_RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs[GPU_RS_STENCILENABLE] && m->depthStencilBits) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(glCmp(rs[GPU_RS_STENCILFUNC]), GLint(rs[GPU_RS_STENCILREF]), rs[GPU_RS_STENCILMASK]);
        glStencilOp(glStencilOpOf(rs[GPU_RS_STENCILFAIL]), glStencilOpOf(rs[GPU_RS_STENCILZFAIL]),
                    glStencilOpOf(rs[GPU_RS_STENCILPASS]));
        glStencilMask(rs[GPU_RS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    // Facing: clockwise on D3D's y-down screen is counter-clockwise in GL's window space.
    uint32_t cull = rs[GPU_RS_CULLMODE];
    if (cull == GPU_CULL_CW || cull == GPU_CULL_CCW) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace((cull == GPU_CULL_CCW) != m->yDown ? GL_FRONT : GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    uint32_t cw = rs[GPU_RS_COLORWRITEENABLE];
    glColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
                cw & 8 ? GL_TRUE : GL_FALSE);
    uint32_t fill = rs[GPU_RS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK,
                  fill == GPU_FILL_POINT           ? GL_POINT
                      : fill == GPU_FILL_WIREFRAME ? GL_LINE
                                                   : GL_FILL);
    if (rs[GPU_RS_ZBIAS]) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, -float(rs[GPU_RS_ZBIAS]));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDisable(GL_SCISSOR_TEST);
    applyViewport(m);
}

void applySamplers(GpuDevice::Impl* m)
{
    for (uint32_t s = 0; s < 8; s++) {
        const uint32_t* t = m->tss[s];
        GLuint sm = m->samplers[s];
        bool hasMips = m->tex[s] && m->tex[s]->levelCount() > 1;
        uint32_t mip = hasMips ? t[GPU_TSS_MIPFILTER] : GPU_TEXF_NONE;
        bool minLin = t[GPU_TSS_MINFILTER] >= GPU_TEXF_LINEAR;
        GLenum minf;
        if (mip == GPU_TEXF_NONE)
            minf = minLin ? GL_LINEAR : GL_NEAREST;
        else if (mip == GPU_TEXF_POINT)
            minf = minLin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else
            minf = minLin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, GLint(minf));
        glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER,
                            t[GPU_TSS_MAGFILTER] >= GPU_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, GLint(glAddress(t[GPU_TSS_ADDRESSU])));
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, GLint(glAddress(t[GPU_TSS_ADDRESSV])));
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_R, GLint(glAddress(t[GPU_TSS_ADDRESSW])));
        float bc[4];
        colorToVec(t[GPU_TSS_BORDERCOLOR], bc);
        glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, bc);
        glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, bitsf(t[GPU_TSS_MIPMAPLODBIAS]));
        glSamplerParameterf(sm, GL_TEXTURE_MIN_LOD, float(t[GPU_TSS_MAXMIPLEVEL]));
    }
}

void setAttributes(GpuDevice::Impl* m, GLuint buf, uintptr_t base, uint32_t stride)
{
    if (m->attrBuf == buf && m->attrFvf == m->fvf && m->attrStride == stride && m->attrBase == base)
        return;
    m->attrBuf = buf;
    m->attrFvf = m->fvf;
    m->attrStride = stride;
    m->attrBase = base;
    FvfLayout l = decodeFvf(m->fvf);
    glBindBuffer(GL_ARRAY_BUFFER, buf);
    auto ptr = [base](int off) { return reinterpret_cast<const void*>(base + uintptr_t(off)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, l.posSize, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.posOff));
    if (l.blendCount > 0) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, std::min(l.blendCount, 4), GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.blendOff));
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 0, 0, 0, 0);
    }
    if (l.normalOff >= 0) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.normalOff));
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib4f(2, 0, 0, 0, 0);
    }
    // ARGB words in memory are B, G, R, A bytes: GL_BGRA reads them as colours.
    if (l.diffuseOff >= 0) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr(l.diffuseOff));
    } else {
        glDisableVertexAttribArray(4);
        glVertexAttrib4f(4, 1, 1, 1, 1);
    }
    if (l.specularOff >= 0) {
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr(l.specularOff));
    } else {
        glDisableVertexAttribArray(5);
        glVertexAttrib4f(5, 0, 0, 0, 0);
    }
    for (int i = 0; i < 8; i++) {
        if (i < l.texCount) {
            glEnableVertexAttribArray(GLuint(6 + i));
            glVertexAttribPointer(GLuint(6 + i), l.texSize[i], GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.texOff[i]));
        } else {
            glDisableVertexAttribArray(GLuint(6 + i));
        }
    }
}

} // namespace

GpuResult GpuDevice::drawCommon(uint32_t type, uint32_t count, bool indexed, uint32_t first, int32_t baseVertex,
                                uint32_t indexType)
{
    if (m->keyDirty) {
        GpuShaderKey k;
        buildKey(m, &k);
        m->keyDirty = false;
        if (!(k == m->key) || !m->curProg) {
            m->key = k;
            auto it = m->programs.find(k);
            if (it == m->programs.end()) {
                std::string vs, fs;
                gpu_BuildShaderSource(k, &vs, &fs);
                Program p;
                p.prog = compileProgram(vs, fs);
                if (p.prog) {
                    GLuint bi = glGetUniformBlockIndex(p.prog, "Fixed");
                    if (bi != GL_INVALID_INDEX)
                        glUniformBlockBinding(p.prog, bi, 0);
                    glUseProgram(p.prog);
                    m->boundProg = p.prog;
                    for (int s = 0; s < 4; s++) {
                        char name[16];
                        snprintf(name, sizeof name, "s_tex%d", s);
                        GLint loc = glGetUniformLocation(p.prog, name);
                        if (loc >= 0)
                            glUniform1i(loc, s);
                    }
                }
                it = m->programs.emplace(k, p).first;
            }
            m->curProg = it->second.prog;
        }
    }
    if (!m->curProg)
        return GPU_ERR_INVALIDCALL;
    if (m->boundProg != m->curProg) {
        glUseProgram(m->curProg);
        m->boundProg = m->curProg;
    }
    // Screen lines are rasterised a little off the pixel centres (see the vertex program).
    const float lineBias = (type == GPU_PT_LINELIST || type == GPU_PT_LINESTRIP) ? 0.125f : 0.0f;
    if (m->ub.depth[3] != lineBias) {
        m->ub.depth[3] = lineBias;
        m->uboDirty = true;
    }
    if (m->uboDirty) {
        fillUniforms(m);
        glBindBuffer(GL_UNIFORM_BUFFER, m->ubo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(UniformBlock), &m->ub);
        m->uboDirty = false;
    }
    if (m->stateDirty) {
        applyState(m);
        m->stateDirty = false;
    }
    if (m->samplerDirty) {
        applySamplers(m);
        m->samplerDirty = false;
    }
    GLenum it = indexType == GPU_FMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    uint32_t isz = indexType == GPU_FMT_INDEX32 ? 4 : 2;
    if (indexed)
        glDrawElementsBaseVertex(glPrim(type), GLsizei(count), it,
                                 reinterpret_cast<const void*>(uintptr_t(first) * isz), baseVertex);
    else
        glDrawArrays(glPrim(type), GLint(first), GLsizei(count));
    // GL leaves out a line's last pixel; D3D draws it while LASTPIXEL is on: a
    // point on each line's end vertex.
    if ((type == GPU_PT_LINELIST || type == GPU_PT_LINESTRIP) && m->rs[GPU_RS_LASTPIXEL] && count >= 2) {
        uint32_t step = type == GPU_PT_LINELIST ? 2 : count;
        for (uint32_t v = step - 1; v < count; v += step) {
            if (indexed)
                glDrawElementsBaseVertex(GL_POINTS, 1, it, reinterpret_cast<const void*>(uintptr_t(first + v) * isz),
                                         baseVertex);
            else
                glDrawArrays(GL_POINTS, GLint(first + v), 1);
        }
    }
    return GPU_OK;
}

GpuResult GpuDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primCount)
{
    REC("DrawPrimitive %u %u %u", type, startVertex, primCount);
    uint32_t n = primVertexCount(type, primCount);
    if (!m->stream || n == 0 || !m->streamStride)
        return GPU_ERR_INVALIDCALL;
    if (uint64_t(startVertex + n) * m->streamStride > m->stream->m_length)
        return GPU_ERR_INVALIDCALL;
    if (!m->gl)
        return GPU_OK;
    setAttributes(m, m->stream->m_gl, 0, m->streamStride);
    return drawCommon(type, n, false, startVertex, 0, 0);
}

GpuResult GpuDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                          uint32_t primCount)
{
    REC("DrawIndexedPrimitive %u %u %u %u %u", type, minIndex, numVertices, startIndex, primCount);
    uint32_t n = primVertexCount(type, primCount);
    if (!m->stream || !m->indices || n == 0 || !m->streamStride)
        return GPU_ERR_INVALIDCALL;
    uint32_t isz = m->indices->m_format == GPU_FMT_INDEX32 ? 4 : 2;
    if (uint64_t(startIndex + n) * isz > m->indices->m_length)
        return GPU_ERR_INVALIDCALL;
    if (!m->gl)
        return GPU_OK;
    setAttributes(m, m->stream->m_gl, 0, m->streamStride);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->indices->m_gl);
    return drawCommon(type, n, true, startIndex, int32_t(m->baseVertex), m->indices->m_format);
}

GpuResult GpuDevice::DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* data, uint32_t stride)
{
    REC("DrawPrimitiveUP %u %u %u", type, primCount, stride);
    uint32_t n = primVertexCount(type, primCount);
    if (!data || n == 0 || !stride)
        return GPU_ERR_INVALIDCALL;
    // D3D unbinds the stream after a draw from user memory.
    m->stream = nullptr;
    if (!m->gl)
        return GPU_OK;
    uint64_t bytes = uint64_t(n) * stride;
    if (bytes > kUpRingBytes)
        return GPU_ERR_INVALIDCALL;
    glBindBuffer(GL_ARRAY_BUFFER, m->upVbo);
    if (m->upVboPos + bytes > kUpRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        m->upVboPos = 0;
    }
    uint32_t off = m->upVboPos;
    glBufferSubData(GL_ARRAY_BUFFER, off, GLsizeiptr(bytes), data);
    m->upVboPos += uint32_t((bytes + 15) & ~uint64_t(15));
    setAttributes(m, m->upVbo, off, stride);
    return drawCommon(type, n, false, 0, 0, 0);
}

GpuResult GpuDevice::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t primCount,
                                            const void* indices, uint32_t indexFormat, const void* data,
                                            uint32_t stride)
{
    REC("DrawIndexedPrimitiveUP %u %u %u %u %u", type, minIndex, numVertices, primCount, stride);
    uint32_t n = primVertexCount(type, primCount);
    if (!data || !indices || n == 0 || !stride || numVertices == 0)
        return GPU_ERR_INVALIDCALL;
    if (indexFormat != GPU_FMT_INDEX16 && indexFormat != GPU_FMT_INDEX32)
        return GPU_ERR_INVALIDCALL;
    m->stream = nullptr;
    m->indices = nullptr;
    if (!m->gl)
        return GPU_OK;
    uint32_t isz = indexFormat == GPU_FMT_INDEX32 ? 4 : 2;
    uint64_t vbytes = uint64_t(minIndex + numVertices) * stride, ibytes = uint64_t(n) * isz;
    if (vbytes > kUpRingBytes || ibytes > kUpRingBytes)
        return GPU_ERR_INVALIDCALL;
    glBindBuffer(GL_ARRAY_BUFFER, m->upVbo);
    if (m->upVboPos + vbytes > kUpRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        m->upVboPos = 0;
    }
    uint32_t voff = m->upVboPos;
    glBufferSubData(GL_ARRAY_BUFFER, voff, GLsizeiptr(vbytes), data);
    m->upVboPos += uint32_t((vbytes + 15) & ~uint64_t(15));
    setAttributes(m, m->upVbo, voff, stride);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->upIbo);
    if (m->upIboPos + ibytes > kUpRingBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        m->upIboPos = 0;
    }
    uint32_t ioff = m->upIboPos;
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, ioff, GLsizeiptr(ibytes), indices);
    m->upIboPos += uint32_t((ibytes + 15) & ~uint64_t(15));
    return drawCommon(type, n, true, ioff / isz, 0, indexFormat);
}

GpuResult GpuDevice::ReadPixels(int x, int y, int width, int height, uint32_t* out)
{
    if (!out || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > targetW(m) || y + height > targetH(m))
        return GPU_ERR_INVALIDCALL;
    if (!m->gl)
        return GPU_ERR_NOTAVAILABLE;
    if (m->rtActive) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->rtFbo);
    } else {
        resolve(m);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, m->yDown ? y : targetH(m) - y - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    // GL gives its row 0 first.
    for (int r = 0; r < (m->yDown ? 0 : height / 2); r++)
        std::swap_ranges(out + size_t(r) * width, out + size_t(r + 1) * width, out + size_t(height - 1 - r) * width);
    bindTarget(m);
    return GPU_OK;
}

// ---------------------------------------------------------------- cubes, volumes, surfaces, targets

namespace {

GLenum compressedGl(uint32_t format)
{
    switch (format) {
    case GPU_FMT_DXT1:
        return 0x83F1; // RGBA DXT1: index 3 of three-colour blocks is transparent, as in D3D
    case GPU_FMT_DXT3:
        return 0x83F2;
    case GPU_FMT_DXT5:
        return 0x83F3;
    default:
        return 0;
    }
}

uint32_t fullChain(uint32_t w, uint32_t h, uint32_t d)
{
    uint32_t n = 1;
    while (w > 1 || h > 1 || d > 1) {
        w >>= 1;
        h >>= 1;
        d >>= 1;
        n++;
    }
    return n;
}

void rebindUnit7(GpuDevice::Impl* m, GLenum used)
{
    glBindTexture(used, 0);
    if (GpuTexture* b = m->tex[7]) {
        GLenum bt = b->kind() == 2 ? GL_TEXTURE_CUBE_MAP : b->kind() == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
        glBindTexture(bt, 0);
        (void)bt;
    }
}

} // namespace

bool GpuDevice::SupportsCompressedTextures() const { return m->gl ? m->s3tc : true; }

GpuResult GpuDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                       GpuTexture** out)
{
    REC("CreateCubeTexture %u %u %u %u %u", edge, levels, usage, format, pool);
    if (!out || edge == 0 || edge > 4096)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    GLenum internal;
    if (!colorFormatGl(format, &internal))
        return GPU_ERR_INVALIDCALL;
    uint32_t full = fullChain(edge, edge, 1);
    if (levels == 0 || levels > full)
        levels = full;
    GpuTexture* t = new GpuTexture;
    t->m_dev = this;
    t->m_w = t->m_h = edge;
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    t->m_kind = 2;
    t->m_id = m->nextId++;
    t->m_shadow.resize(size_t(6) * levels);
    for (uint32_t f = 0; f < 6; f++)
        for (uint32_t l = 0; l < levels; l++)
            t->m_shadow[f * levels + l].assign(size_t(std::max(1u, edge >> l)) * std::max(1u, edge >> l), 0);
    if (m->gl) {
        glGenTextures(1, &t->m_gl);
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_CUBE_MAP, t->m_gl);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        for (uint32_t f = 0; f < 6; f++)
            for (uint32_t l = 0; l < levels; l++) {
                GLsizei e = GLsizei(std::max(1u, edge >> l));
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, GLint(l), GL_RGBA8, e, e, 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            }
        rebindUnit7(m, GL_TEXTURE_CUBE_MAP);
        m->samplerDirty = true;
        if (m->tex[7]) {
            m->tex[7] = nullptr;
            m->keyDirty = true;
        }
    }
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    AddRef();
    *out = t;
    return GPU_OK;
}

GpuResult GpuDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                         uint32_t usage, uint32_t format, uint32_t pool, GpuTexture** out)
{
    REC("CreateVolumeTexture %u %u %u %u %u %u %u", width, height, depth, levels, usage, format, pool);
    if (!out || !width || !height || !depth || width > 512 || height > 512 || depth > 512)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    if (format != GPU_FMT_A8R8G8B8 && format != GPU_FMT_X8R8G8B8)
        return GPU_ERR_INVALIDCALL;
    uint32_t full = fullChain(width, height, depth);
    if (levels == 0 || levels > full)
        levels = full;
    GpuTexture* t = new GpuTexture;
    t->m_dev = this;
    t->m_w = width;
    t->m_h = height;
    t->m_d = depth;
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    t->m_kind = 3;
    t->m_id = m->nextId++;
    t->m_shadow.resize(levels);
    for (uint32_t l = 0; l < levels; l++)
        t->m_shadow[l].assign(size_t(std::max(1u, width >> l)) * std::max(1u, height >> l) * std::max(1u, depth >> l),
                              0);
    if (m->gl) {
        glGenTextures(1, &t->m_gl);
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_3D, t->m_gl);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        for (uint32_t l = 0; l < levels; l++)
            glTexImage3D(GL_TEXTURE_3D, GLint(l), GL_RGBA8, GLsizei(std::max(1u, width >> l)),
                         GLsizei(std::max(1u, height >> l)), GLsizei(std::max(1u, depth >> l)), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        rebindUnit7(m, GL_TEXTURE_3D);
        m->samplerDirty = true;
        if (m->tex[7]) {
            m->tex[7] = nullptr;
            m->keyDirty = true;
        }
    }
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    AddRef();
    *out = t;
    return GPU_OK;
}

GpuResult GpuTexture::UploadFaceARGB(uint32_t face, uint32_t level, const uint32_t* pixels, uint32_t pitch)
{
    if (m_kind != 2 || face >= 6 || level >= m_levels || !pixels)
        return GPU_ERR_INVALIDCALL;
    uint32_t e = std::max(1u, m_w >> level);
    if (pitch < e * 4)
        return GPU_ERR_INVALIDCALL;
    auto& sh = m_shadow[face * m_levels + level];
    for (uint32_t y = 0; y < e; y++)
        std::memcpy(&sh[size_t(y) * e], reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitch, e * 4);
    if (m_dev->m->gl) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_CUBE_MAP, m_gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, GLint(level), 0, 0, GLsizei(e), GLsizei(e), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, sh.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        if (m_dev->m->tex[7]) {
            m_dev->m->tex[7] = nullptr;
            m_dev->m->keyDirty = true;
        }
    }
    return GPU_OK;
}

GpuResult GpuTexture::UploadVolumeARGB(uint32_t level, const uint32_t* voxels, uint32_t rowPitch, uint32_t slicePitch)
{
    if (m_kind != 3 || level >= m_levels || !voxels)
        return GPU_ERR_INVALIDCALL;
    uint32_t w = std::max(1u, m_w >> level), h = std::max(1u, m_h >> level), d = std::max(1u, m_d >> level);
    if (rowPitch < w * 4 || slicePitch < uint64_t(rowPitch) * (h - 1) + w * 4)
        return GPU_ERR_INVALIDCALL;
    auto& sh = m_shadow[level];
    const uint8_t* src = reinterpret_cast<const uint8_t*>(voxels);
    for (uint32_t z = 0; z < d; z++)
        for (uint32_t y = 0; y < h; y++)
            std::memcpy(&sh[(size_t(z) * h + y) * w], src + size_t(z) * slicePitch + size_t(y) * rowPitch, w * 4);
    if (m_dev->m->gl) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_3D, m_gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage3D(GL_TEXTURE_3D, GLint(level), 0, 0, 0, GLsizei(w), GLsizei(h), GLsizei(d), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, sh.data());
        glBindTexture(GL_TEXTURE_3D, 0);
        if (m_dev->m->tex[7]) {
            m_dev->m->tex[7] = nullptr;
            m_dev->m->keyDirty = true;
        }
    }
    return GPU_OK;
}

GpuResult GpuTexture::UploadLevelCompressed(uint32_t level, const void* blocks, uint32_t size)
{
    GLenum internal = compressedGl(m_format);
    if (m_kind != 1 || !internal || level >= m_levels || !blocks)
        return GPU_ERR_INVALIDCALL;
    uint32_t w = std::max(1u, m_w >> level), h = std::max(1u, m_h >> level);
    uint32_t want = ((w + 3) / 4) * ((h + 3) / 4) * (m_format == GPU_FMT_DXT1 ? 8u : 16u);
    if (size != want)
        return GPU_ERR_INVALIDCALL;
    if (!m_dev->m->gl)
        return GPU_OK;
    if (!m_dev->m->s3tc)
        return GPU_ERR_NOTAVAILABLE;
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, m_gl);
    glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), internal, GLsizei(w), GLsizei(h), 0, GLsizei(size), blocks);
    GpuTexture* bound = m_dev->m->tex[7];
    glBindTexture(GL_TEXTURE_2D, bound && bound->m_kind == 1 ? bound->m_gl : 0);
    return glGetError() == GL_NO_ERROR ? GPU_OK : GPU_ERR_NOTAVAILABLE;
}

GpuResult GpuTexture::GetSurfaceLevel(uint32_t level, GpuSurface** out)
{
    if (!out || m_kind != 1 || level >= m_levels)
        return GPU_ERR_INVALIDCALL;
    GpuSurface* s = new GpuSurface;
    s->m_dev = m_dev;
    s->m_kind = 3;
    s->m_tex = this;
    s->m_level = level;
    s->m_w = std::max(1u, m_w >> level);
    s->m_h = std::max(1u, m_h >> level);
    s->m_format = m_format;
    s->m_id = m_dev->m->nextId++;
    AddRef();
    *out = s;
    return GPU_OK;
}

GpuResult GpuTexture::GetCubeMapSurface(uint32_t face, uint32_t level, GpuSurface** out)
{
    if (!out || m_kind != 2 || face >= 6 || level >= m_levels)
        return GPU_ERR_INVALIDCALL;
    GpuResult r = GPU_OK;
    m_kind = 1; // reuse the 2D path for the fields
    r = GetSurfaceLevel(level, out);
    m_kind = 2;
    if (r == GPU_OK)
        (*out)->m_face = face;
    return r;
}

uint32_t GpuSurface::AddRef() { return ++m_refs; }

uint32_t GpuSurface::Release()
{
    uint32_t r = --m_refs;
    if (r)
        return r;
    GpuDevice* d = m_dev;
    if (m_kind == 3 && m_tex)
        m_tex->Release();
    if (m_kind == 4) {
        if (d->m->gl && m_gl)
            glDeleteRenderbuffers(1, &m_gl);
        d->m_defaultPoolObjects--;
        delete this;
        d->Release();
        return 0;
    }
    delete this;
    return 0;
}

GpuResult GpuDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                               GpuSurface** out)
{
    REC("CreateDepthStencilSurface %u %u %u %u", width, height, format, multiSample);
    if (!out || !width || !height || width > 4096 || height > 4096 || multiSample)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    GLenum internal;
    int sb = 0;
    if (!depthFormatGl(format, &internal, &sb))
        return GPU_ERR_INVALIDCALL;
    GpuSurface* s = new GpuSurface;
    s->m_dev = this;
    s->m_kind = 4;
    s->m_w = width;
    s->m_h = height;
    s->m_format = format;
    s->m_stencilBits = sb;
    s->m_id = m->nextId++;
    if (m->gl) {
        glGenRenderbuffers(1, &s->m_gl);
        glBindRenderbuffer(GL_RENDERBUFFER, s->m_gl);
        glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(width), GLsizei(height));
    }
    m_defaultPoolObjects++;
    AddRef();
    *out = s;
    return GPU_OK;
}

GpuResult GpuDevice::GetRenderTarget(GpuSurface** out)
{
    if (!out)
        return GPU_ERR_INVALIDCALL;
    if (m->curColor) {
        m->curColor->AddRef();
        *out = m->curColor;
        return GPU_OK;
    }
    // The back buffer's surface objects hold no device reference.
    GpuSurface* s = new GpuSurface;
    s->m_dev = this;
    s->m_kind = 1;
    s->m_w = m_pp.backBufferWidth;
    s->m_h = m_pp.backBufferHeight;
    s->m_format = m_pp.backBufferFormat;
    s->m_id = m->nextId++;
    *out = s;
    return GPU_OK;
}

GpuResult GpuDevice::GetDepthStencilSurface(GpuSurface** out)
{
    if (!out)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    if (m->rtActive) {
        if (!m->curDepth)
            return GPU_ERR_NOTAVAILABLE;
        m->curDepth->AddRef();
        *out = m->curDepth;
        return GPU_OK;
    }
    if (!m_pp.enableAutoDepthStencil || m->bbDepthOff)
        return GPU_ERR_NOTAVAILABLE;
    GpuSurface* s = new GpuSurface;
    s->m_dev = this;
    s->m_kind = 2;
    s->m_w = m_pp.backBufferWidth;
    s->m_h = m_pp.backBufferHeight;
    s->m_format = m_pp.autoDepthStencilFormat;
    s->m_stencilBits = m->depthStencilBits;
    s->m_id = m->nextId++;
    *out = s;
    return GPU_OK;
}

GpuResult GpuDevice::SetRenderTarget(GpuSurface* color, GpuSurface* depth)
{
    REC("SetRenderTarget %u %u", color ? color->m_id : 0, depth ? depth->m_id : 0);
    if (color && color->isDepth())
        return GPU_ERR_INVALIDCALL;
    if (depth && !depth->isDepth())
        return GPU_ERR_INVALIDCALL;
    if (!color)
        color = m->curColor; // keeps the colour target, changes the depth
    bool toTexture = color && color->m_kind == 3;
    if (toTexture) {
        GpuTexture* t = color->m_tex;
        if (!(t->m_usage & GPU_USAGE_RENDERTARGET))
            return GPU_ERR_INVALIDCALL;
        if (depth && (depth->m_w < color->m_w || depth->m_h < color->m_h))
            return GPU_ERR_INVALIDCALL;
        if (depth && depth->m_kind == 2 && m->samples)
            return GPU_ERR_INVALIDCALL;
    }
    if (color)
        color->AddRef();
    if (depth)
        depth->AddRef();
    if (m->curColor)
        m->curColor->Release();
    if (m->curDepth)
        m->curDepth->Release();
    bool wasTexture = m->rtActive;
    if (toTexture) {
        m->curColor = color;
        m->curDepth = depth;
        m->rtActive = true;
        m->rtW = int(color->m_w);
        m->rtH = int(color->m_h);
        if (!wasTexture)
            m->bbYDown = m->yDown;
        // Texture targets keep D3D's top row in GL's row 0, as uploads do.
        m->yDown = true;
        if (m->gl) {
            GpuTexture* t = color->m_tex;
            glBindFramebuffer(GL_FRAMEBUFFER, m->rtFbo);
            GLenum target = t->m_kind == 2 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + color->m_face : GL_TEXTURE_2D;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, t->m_gl, GLint(color->m_level));
            GLuint rb = depth ? (depth->m_kind == 4 ? depth->m_gl : m->depthRb) : 0;
            int sb = depth ? (depth->m_kind == 4 ? depth->m_stencilBits : m->depthStencilBits) : 0;
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, sb ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, rb);
        }
    } else {
        // the back buffer (its own surface objects are not kept)
        if (color && color->m_kind == 1)
            color->Release();
        if (depth && depth->m_kind == 2)
            depth->Release();
        m->curColor = nullptr;
        m->curDepth = nullptr;
        m->bbDepthOff = depth == nullptr;
        if (wasTexture)
            m->yDown = m->bbYDown;
        m->rtActive = false;
        if (m->gl)
            bindTarget(m);
    }
    m->vp = {0, 0, uint32_t(targetW(m)), uint32_t(targetH(m)), 0.0f, 1.0f};
    m->keyDirty = m->uboDirty = m->stateDirty = true;
    return GPU_OK;
}
