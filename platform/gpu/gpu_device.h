// The device's own record and the translations from its enums to GL, shared by the device's files.
#pragma once
#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_shader.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace gpu_internal {

inline uint32_t fbits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float bitsf(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Pieces of the vertex layout that the attribute set-up needs.
struct FvfLayout {
    uint32_t stride = 0;
    int posOff = 0, posSize = 3;
    int blendOff = -1, blendCount = 0;
    int normalOff = -1, diffuseOff = -1, specularOff = -1;
    int texOff[8] = {}, texSize[8] = {}; // a size of 0 leaves the set out (declarations)
    int texCount = 0;
    int indexOff = -1;        // declarations only: the blend-index register
    bool indexColour = false; // read as a packed colour (else four bytes 0..255)
};

inline FvfLayout decodeFvf(uint32_t fvf)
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

inline uint32_t primVertexCount(uint32_t type, uint32_t prims)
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

inline GLenum glPrim(uint32_t type)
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

inline GLenum glBlend(uint32_t b, bool src)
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

inline GLenum glCmp(uint32_t c)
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

inline GLenum glStencilOpOf(uint32_t o)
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

inline GLenum glAddress(uint32_t a)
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
inline bool colorFormatGl(uint32_t fmt, GLenum* internal)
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

inline bool depthFormatGl(uint32_t fmt, GLenum* internal, int* stencilBits)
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

// The fragment stage's part of the block (gpu_FixedFragmentBlock), bound at kFragmentBinding.
struct FragmentBlock {
    float tfactor[4], fogColor[4], fog[4];
    int32_t counts[4];
};
inline constexpr GLuint kFragmentBinding = 3;

// Sampler parameters as last given to GL, so a texture switch sets only what differs.
struct SamplerParams {
    GLint minFilter, magFilter, wrapS, wrapT, wrapR;
    float border[4], lodBias, minLod;
};

inline void colorToVec(uint32_t c, float* out)
{
    out[0] = float((c >> 16) & 255) / 255.0f;
    out[1] = float((c >> 8) & 255) / 255.0f;
    out[2] = float(c & 255) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

struct Program {
    GLuint prog = 0;
};

// The GL context current when made, made current again when gone (when there was one).
struct KeepCurrentContext {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    SDL_GLContext c = SDL_GL_GetCurrentContext();
    ~KeepCurrentContext()
    {
        if (w && c)
            SDL_GL_MakeCurrent(w, c);
    }
};

struct LightSlot {
    GpuLight light{};
    bool enabled = false;
};

// The lights set on the device, by index. A game sets thousands by slot every
// frame, so the low indices are a table; any others, which are rare, a map.
class LightTable {
public:
    LightSlot* find(uint32_t index)
    {
        if (index < kTabled)
            return index < known_.size() && known_[index] ? &tabled_[index] : nullptr;
        auto it = rest_.find(index);
        return it == rest_.end() ? nullptr : &it->second;
    }
    // The slot, made empty when the index was never set.
    LightSlot& at(uint32_t index)
    {
        if (index >= kTabled)
            return rest_[index];
        if (index >= known_.size()) {
            known_.resize(index + 1, 0);
            tabled_.resize(index + 1);
        }
        known_[index] = 1;
        return tabled_[index];
    }
    void clear()
    {
        tabled_.clear();
        known_.clear();
        rest_.clear();
    }

private:
    static constexpr uint32_t kTabled = 8192;
    std::vector<LightSlot> tabled_;
    std::vector<uint8_t> known_;
    std::map<uint32_t, LightSlot> rest_;
};

inline constexpr int kMaxActiveLights = 8;
inline constexpr uint32_t kUpRingBytes = 4u << 20;

inline GLenum compressedGl(uint32_t format)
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

struct Programs; // the programmable shaders of a device (gpu_program.cpp)
// What a constant loop repeats (GpuDevice::SetConstantLoop).
struct LoopShape {
    uint32_t reg = 0, regs = 0, count = 0, outputs = 0;
    bool operator==(const LoopShape& o) const
    {
        return reg == o.reg && regs == o.regs && count == o.count && outputs == o.outputs;
    }
};
// What a texture holds in GL: every colour format is kept as RGBA8 (4 bytes a texel), DXT
// levels as their blocks; all levels, six faces of a cube, every slice of a volume.
inline uint64_t textureBytes(uint32_t kind, uint32_t w, uint32_t h, uint32_t d, uint32_t levels, uint32_t format)
{
    uint64_t sum = 0;
    for (uint32_t l = 0; l < levels; l++) {
        uint64_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l), ld = kind == 3 ? std::max(1u, d >> l) : 1;
        if (format == GPU_FMT_DXT1 || format == GPU_FMT_DXT3 || format == GPU_FMT_DXT5)
            sum += ((lw + 3) / 4) * ((lh + 3) / 4) * (format == GPU_FMT_DXT1 ? 8 : 16);
        else
            sum += lw * lh * ld * 4;
    }
    return kind == 2 ? sum * 6 : sum;
}

// The shape of a folded pass group (GpuDevice::BeginPassGroup), the key of its program.
inline constexpr uint32_t kFoldPasses = 3;
struct FoldPass {
    uint32_t vs;       // the pass's vertex shader
    GpuShaderKey frag; // its fragment words (w[1]-w[14] of the state key)
    uint32_t src, dst; // its blend factors (ONE, ZERO without blending)
    LoopShape loop;
};
struct FoldShape {
    uint32_t passes;
    FoldPass p[kFoldPasses];
    bool operator==(const FoldShape& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
struct FoldShapeHash {
    size_t operator()(const FoldShape& k) const
    {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&k);
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof k; i++) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
        return size_t(h);
    }
};
struct Fold; // a device's pass groups (gpu_fold.cpp)

// Where a device stands after a loss (TestCooperativeLevel's answers).
enum class DeviceLoss { Usable, Lost, Resettable };
// The driver's free-memory query, where GL has one.
enum class MemInfo { None, Nvx, Ati };

// The texture-memory estimate where the driver gives no figure: a card of the game's time.
inline constexpr uint64_t kTextureBudget = 256ull << 20;

} // namespace gpu_internal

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
    gpu_internal::LightTable lights;
    std::vector<uint32_t>
        enabledLights; // indices of the enabled lights, ascending: draws walk these, not every light set
    GpuViewport vp{};
    GpuTexture* tex[8] = {};
    GpuVertexBuffer* stream = nullptr;
    uint32_t streamStride = 0;
    GpuIndexBuffer* indices = nullptr;
    uint32_t baseVertex = 0;
    uint32_t fvf = 0;
    uint32_t pixelShader = 0;
    gpu_internal::Programs* progs = nullptr; // made by the first shader call
    gpu_internal::LoopShape loop;
    float loopData[GPU_LOOP_MAX * 4][4] = {};
    bool loopDirty = true;
    uint32_t loopProgram = 0; // the sets the current program adds up (0: an ordinary one)
    bool inScene = false;
    gpu_internal::Fold* fold = nullptr; // made by the first pass group
    bool foldOn = true;
    bool holdOn = true;      // folded groups that draw in any order wait for the next barrier
    bool unitsStale = false; // GL's texture units lag behind tex[] (set while a group is taken)
    uint32_t foldedDraws = 0;

    gpu_internal::DeviceLoss loss = gpu_internal::DeviceLoss::Usable;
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
    gpu_internal::SamplerParams samplerSent[8] = {};
    bool samplerKnown[8] = {};
    GLuint fragmentUbo = 0;
    gpu_internal::FragmentBlock fb{};
    bool fragmentSent = false;
    GLuint presentProg = 0, lutTex = 0, presentVao = 0;
    std::unordered_map<GpuShaderKey, gpu_internal::Program, GpuShaderKeyHash> programs;
    GLuint curProg = 0;   // the program the state key selects
    GLuint boundProg = 0; // the program GL has
    GLuint lastDrawnProg = 0;
    uint32_t programSwitches = 0; // draws whose program was not the last draw's: each revalidates the driver
    bool keyDirty = true, uboDirty = true, stateDirty = true, samplerDirty = true;
    GpuShaderKey key{};
    gpu_internal::UniformBlock ub{};

    // render targets: texture levels drawn through our own framebuffer
    GLuint rtFbo = 0;
    GpuSurface* curColor = nullptr; // NULL: the back buffer
    GpuSurface* curDepth = nullptr; // with curColor: NULL means no depth buffer
    bool rtActive = false, bbYDown = false, bbDepthOff = false;
    int rtW = 0, rtH = 0;
    bool s3tc = false;
    gpu_internal::MemInfo memInfo = gpu_internal::MemInfo::None;
    uint64_t madeBytes = 0; // textures and depth surfaces made through the device, for the estimate

    // last attribute set-up
    GLuint attrBuf = 0;
    uint32_t attrFvf = 0xFFFFFFFF, attrStride = 0;
    uintptr_t attrBase = ~uintptr_t(0);
};

namespace gpu_internal {

inline int targetW(const GpuDevice::Impl* m) { return m->rtActive ? m->rtW : m->bbW; }
inline int targetH(const GpuDevice::Impl* m) { return m->rtActive ? m->rtH : m->bbH; }
// Binds the framebuffer draws go to.
inline void bindTarget(GpuDevice::Impl* m)
{
    if (m->rtActive)
        glBindFramebuffer(GL_FRAMEBUFFER, m->rtFbo);
    else
        glBindFramebuffer(GL_FRAMEBUFFER, m->samples ? m->msFbo : m->fbo);
}

// Device set-up (gpu.cpp).
void defaultStates(GpuDevice::Impl* m, const GpuPresentParams& pp);
bool makeBackBuffer(GpuDevice::Impl* m, const GpuPresentParams& pp);
GLuint compileProgram(const std::string& vs, const std::string& fs);
// One stage; 0 (and the log on stderr) when it does not compile.
GLuint compileShader(GLenum type, const std::string& src);
// Two compiled stages into a program; the stages stay the caller's. 0 when they do not link.
GLuint linkShaders(GLuint vs, GLuint fs);
// Resolves the multisampled back buffer into the plain one (gpu_frame.cpp).
void resolve(GpuDevice::Impl* m);
// The fixed-function state key of the current state (gpu_draw.cpp).
void buildKey(GpuDevice::Impl* m, GpuShaderKey* k);

// Programmable shaders (gpu_program.cpp).
// The layout of stream 0: the current vertex shader's declaration, or the vertex format.
FvfLayout currentLayout(const GpuDevice::Impl* m);
// True when a vertex shader with code or a pixel shader is current.
bool programmable(const GpuDevice::Impl* m);
// The GL program of the current shaders with the fixed-function half the key gives; 0 when it cannot be had.
GLuint programFor(GpuDevice::Impl* m, const GpuShaderKey& key);
// Sends changed shader constants before a draw.
void uploadProgramConstants(GpuDevice::Impl* m);
// The constant registers as the device holds them (vertex 96, pixel 8 registers of four floats).
float* vertexConstants(GpuDevice::Impl* m);
float* pixelConstants(GpuDevice::Impl* m);
void markConstantsDirty(GpuDevice::Impl* m);
// The loop block's buffer (made on first use, bound at 4).
GLuint loopBuffer(GpuDevice::Impl* m);
// A vertex shader's inputs; false when the handle is no shader of ours with code.
bool vertexShaderInputs(const GpuDevice::Impl* m, uint32_t handle, FvfLayout* layout, uint32_t* regMask);
// The vertex stage of a folded group: each pass's shader body in turn (a loop's once a set),
// the position of the first; "" when a pass has no shader of ours. Notes in the stages the
// colours a body sets from constants alone.
std::string foldVertexSource(const GpuDevice::Impl* m, const FoldShape& shape, GpuFoldStage* stages);
// Pass groups (gpu_fold.cpp): a draw taken into the open group (true), or the group given up.
bool foldCapture(GpuDevice* d, GpuDevice::Impl* m, uint32_t type, uint32_t minIndex, uint32_t numVertices,
                 uint32_t startIndex, uint32_t primCount);
// Draws the held groups, then what the open group took, one by one, and takes no
// more: before anything else reaches the target or changes what they read.
void foldBreak(GpuDevice* d, GpuDevice::Impl* m);
// True while an open group takes draws: their textures are bound when drawn.
bool foldTaking(const GpuDevice::Impl* m);
// GL's units 0-7 given the textures of tex[] (after bindings were left behind).
void syncUnits(GpuDevice::Impl* m);
// Draws the held groups (an open group stays open).
void foldFlushHeld(GpuDevice* d, GpuDevice::Impl* m);
// True when a draw in this state gives the same picture before or after other such
// draws (opaque, depth-writing, LESS or LESSEQUAL, no stencil), ties apart.
bool drawsInAnyOrder(const GpuDevice::Impl* m, const uint32_t* rs);
void destroyFold(GpuDevice::Impl* m, bool glAlive);
// Drops the folded programs made with a vertex shader that goes.
void foldForgetShader(GpuDevice::Impl* m, uint32_t vs);
// Shared with pass groups (gpu_draw.cpp).
void applyState(GpuDevice::Impl* m);
void setAttributes(GpuDevice::Impl* m, GLuint buf, uintptr_t base, uint32_t stride);
SamplerParams samplerParamsOf(const uint32_t* tss, const GpuTexture* tex);
void sendSampler(GLuint sampler, const SamplerParams& p, SamplerParams* was, bool* known);
// The block "Fixed" brought up to date.
void syncFixedBlock(GpuDevice::Impl* m);
// True when one program can stand for the draws of the constant loop.
bool loopFits(GpuDevice::Impl* m);
// Validation of the current shaders with the current state: GPU_OK or GPU_ERR_INVALIDCALL.
GpuResult validateProgrammable(GpuDevice::Impl* m);
// Frees the shaders (their GL objects only while the context lives).
void destroyPrograms(GpuDevice::Impl* m, bool glAlive);

} // namespace gpu_internal

// Appends a line to the recording; used inside GpuDevice members.
#define REC(...)                                                                                                       \
    do {                                                                                                               \
        if (m_recording)                                                                                               \
            rec(__VA_ARGS__);                                                                                          \
    } while (0)
