#pragma once
// Our Direct3D-8-shaped device over OpenGL 3.3 core (through SDL2).
//
// The interface keeps D3D's conventions: row-vector, left-handed matrices
// stored row by row (v' = v * M), depth 0..1, pixel centres at integer screen
// coordinates, top-left fill rule, ARGB colours, and the numeric values of the
// D3D8 enumerations (render states, stage states, operations, formats), since
// the game stores those numbers in its own tables. Conversion to GL happens
// inside. Fixed-function state becomes GLSL generated from a state key and
// cached. A second backend (GPU_BACKEND_RECORD) runs without GL and only
// records every call, for tests of order and caching.
//
// Orientation: GL leaves the tie rule on horizontal edges to the driver, so the
// device probes it once at creation and picks the y orientation that gives D3D's
// top-left rule (Mesa: D3D's top row is GL's row 0). Everything that touches rows
// (viewport, scissor, read-back, present, culling) follows that choice inside;
// surfaces rendered into keep the same row order as the back buffer.
//
// Results are HRESULT-like: GPU_OK (0) or a negative GPU_ERR_* code.
// Everything runs on the thread that created the device.
#include <cstdint>
#include <string>
#include <vector>

using GpuResult = int32_t;

enum : int32_t {
    GPU_OK = 0,
    GPU_ERR_FAIL = int32_t(0x80004005u),
    GPU_ERR_OUTOFMEMORY = int32_t(0x8007000Eu),
    GPU_ERR_WRONGTEXTUREFORMAT = int32_t(0x88760818u),
    GPU_ERR_UNSUPPORTEDCOLOROPERATION = int32_t(0x88760819u),
    GPU_ERR_TOOMANYOPERATIONS = int32_t(0x8876081Du),
    GPU_ERR_OUTOFVIDEOMEMORY = int32_t(0x8876017Cu),
    GPU_ERR_DEVICELOST = int32_t(0x88760868u),
    GPU_ERR_DEVICENOTRESET = int32_t(0x88760869u),
    GPU_ERR_NOTAVAILABLE = int32_t(0x8876086Au),
    GPU_ERR_INVALIDCALL = int32_t(0x8876086Cu),
};

// ---- enumerations (D3D8 values) ----
enum : uint32_t {
    // render states
    GPU_RS_ZENABLE = 7,
    GPU_RS_FILLMODE = 8,
    GPU_RS_SHADEMODE = 9,
    GPU_RS_ZWRITEENABLE = 14,
    GPU_RS_ALPHATESTENABLE = 15,
    GPU_RS_LASTPIXEL = 16,
    GPU_RS_SRCBLEND = 19,
    GPU_RS_DESTBLEND = 20,
    GPU_RS_CULLMODE = 22,
    GPU_RS_ZFUNC = 23,
    GPU_RS_ALPHAREF = 24,
    GPU_RS_ALPHAFUNC = 25,
    GPU_RS_DITHERENABLE = 26,
    GPU_RS_ALPHABLENDENABLE = 27,
    GPU_RS_FOGENABLE = 28,
    GPU_RS_SPECULARENABLE = 29,
    GPU_RS_FOGCOLOR = 34,
    GPU_RS_FOGTABLEMODE = 35,
    GPU_RS_FOGSTART = 36,
    GPU_RS_FOGEND = 37,
    GPU_RS_FOGDENSITY = 38,
    GPU_RS_ZBIAS = 47,
    GPU_RS_RANGEFOGENABLE = 48,
    GPU_RS_STENCILENABLE = 52,
    GPU_RS_STENCILFAIL = 53,
    GPU_RS_STENCILZFAIL = 54,
    GPU_RS_STENCILPASS = 55,
    GPU_RS_STENCILFUNC = 56,
    GPU_RS_STENCILREF = 57,
    GPU_RS_STENCILMASK = 58,
    GPU_RS_STENCILWRITEMASK = 59,
    GPU_RS_TEXTUREFACTOR = 60,
    GPU_RS_CLIPPING = 136,
    GPU_RS_LIGHTING = 137,
    GPU_RS_AMBIENT = 139,
    GPU_RS_FOGVERTEXMODE = 140,
    GPU_RS_COLORVERTEX = 141,
    GPU_RS_LOCALVIEWER = 142,
    GPU_RS_NORMALIZENORMALS = 143,
    GPU_RS_DIFFUSEMATERIALSOURCE = 145,
    GPU_RS_SPECULARMATERIALSOURCE = 146,
    GPU_RS_AMBIENTMATERIALSOURCE = 147,
    GPU_RS_EMISSIVEMATERIALSOURCE = 148,
    GPU_RS_VERTEXBLEND = 151,
    GPU_RS_SOFTWAREVERTEXPROCESSING = 153,
    GPU_RS_MULTISAMPLEANTIALIAS = 161,
    GPU_RS_COLORWRITEENABLE = 168,
    GPU_RS_BLENDOP = 171,
    GPU_RS_COUNT = 256,

    // texture stage states
    GPU_TSS_COLOROP = 1,
    GPU_TSS_COLORARG1 = 2,
    GPU_TSS_COLORARG2 = 3,
    GPU_TSS_ALPHAOP = 4,
    GPU_TSS_ALPHAARG1 = 5,
    GPU_TSS_ALPHAARG2 = 6,
    GPU_TSS_TEXCOORDINDEX = 11,
    GPU_TSS_ADDRESSU = 13,
    GPU_TSS_ADDRESSV = 14,
    GPU_TSS_BORDERCOLOR = 15,
    GPU_TSS_MAGFILTER = 16,
    GPU_TSS_MINFILTER = 17,
    GPU_TSS_MIPFILTER = 18,
    GPU_TSS_MIPMAPLODBIAS = 19,
    GPU_TSS_MAXMIPLEVEL = 20,
    GPU_TSS_MAXANISOTROPY = 21,
    GPU_TSS_TEXTURETRANSFORMFLAGS = 24,
    GPU_TSS_ADDRESSW = 25,
    GPU_TSS_COLORARG0 = 26,
    GPU_TSS_ALPHAARG0 = 27,
    GPU_TSS_RESULTARG = 28,
    GPU_TSS_COUNT = 32,

    // texture operations
    GPU_TOP_DISABLE = 1,
    GPU_TOP_SELECTARG1 = 2,
    GPU_TOP_SELECTARG2 = 3,
    GPU_TOP_MODULATE = 4,
    GPU_TOP_MODULATE2X = 5,
    GPU_TOP_MODULATE4X = 6,
    GPU_TOP_ADD = 7,
    GPU_TOP_ADDSIGNED = 8,
    GPU_TOP_ADDSIGNED2X = 9,
    GPU_TOP_SUBTRACT = 10,
    GPU_TOP_ADDSMOOTH = 11,
    GPU_TOP_BLENDDIFFUSEALPHA = 12,
    GPU_TOP_BLENDTEXTUREALPHA = 13,
    GPU_TOP_BLENDFACTORALPHA = 14,
    GPU_TOP_BLENDTEXTUREALPHAPM = 15,
    GPU_TOP_BLENDCURRENTALPHA = 16,
    GPU_TOP_PREMODULATE = 17,
    GPU_TOP_MODULATEALPHA_ADDCOLOR = 18,
    GPU_TOP_MODULATECOLOR_ADDALPHA = 19,
    GPU_TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    GPU_TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    GPU_TOP_BUMPENVMAP = 22,
    GPU_TOP_BUMPENVMAPLUMINANCE = 23,
    GPU_TOP_DOTPRODUCT3 = 24,
    GPU_TOP_MULTIPLYADD = 25,
    GPU_TOP_LERP = 26,

    // texture arguments
    GPU_TA_DIFFUSE = 0,
    GPU_TA_CURRENT = 1,
    GPU_TA_TEXTURE = 2,
    GPU_TA_TFACTOR = 3,
    GPU_TA_SPECULAR = 4,
    GPU_TA_TEMP = 5,
    GPU_TA_COMPLEMENT = 0x10,
    GPU_TA_ALPHAREPLICATE = 0x20,

    // texture coordinate generation (high half of TEXCOORDINDEX) and transform flags
    GPU_TCI_PASSTHRU = 0,
    GPU_TCI_CAMERASPACENORMAL = 0x10000,
    GPU_TCI_CAMERASPACEPOSITION = 0x20000,
    GPU_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
    GPU_TTFF_DISABLE = 0,
    GPU_TTFF_COUNT1 = 1,
    GPU_TTFF_COUNT2 = 2,
    GPU_TTFF_COUNT3 = 3,
    GPU_TTFF_COUNT4 = 4,
    GPU_TTFF_PROJECTED = 256,

    // blend factors and blend operations
    GPU_BLEND_ZERO = 1,
    GPU_BLEND_ONE = 2,
    GPU_BLEND_SRCCOLOR = 3,
    GPU_BLEND_INVSRCCOLOR = 4,
    GPU_BLEND_SRCALPHA = 5,
    GPU_BLEND_INVSRCALPHA = 6,
    GPU_BLEND_DESTALPHA = 7,
    GPU_BLEND_INVDESTALPHA = 8,
    GPU_BLEND_DESTCOLOR = 9,
    GPU_BLEND_INVDESTCOLOR = 10,
    GPU_BLEND_SRCALPHASAT = 11,
    GPU_BLEND_BOTHSRCALPHA = 12,
    GPU_BLEND_BOTHINVSRCALPHA = 13,
    GPU_BLENDOP_ADD = 1,
    GPU_BLENDOP_SUBTRACT = 2,
    GPU_BLENDOP_REVSUBTRACT = 3,
    GPU_BLENDOP_MIN = 4,
    GPU_BLENDOP_MAX = 5,

    // comparisons, culling, fill, fog, stencil, addressing, filters, z-buffer
    GPU_CMP_NEVER = 1,
    GPU_CMP_LESS = 2,
    GPU_CMP_EQUAL = 3,
    GPU_CMP_LESSEQUAL = 4,
    GPU_CMP_GREATER = 5,
    GPU_CMP_NOTEQUAL = 6,
    GPU_CMP_GREATEREQUAL = 7,
    GPU_CMP_ALWAYS = 8,
    GPU_CULL_NONE = 1,
    GPU_CULL_CW = 2,
    GPU_CULL_CCW = 3,
    GPU_FILL_POINT = 1,
    GPU_FILL_WIREFRAME = 2,
    GPU_FILL_SOLID = 3,
    GPU_FOG_NONE = 0,
    GPU_FOG_EXP = 1,
    GPU_FOG_EXP2 = 2,
    GPU_FOG_LINEAR = 3,
    GPU_STENCILOP_KEEP = 1,
    GPU_STENCILOP_ZERO = 2,
    GPU_STENCILOP_REPLACE = 3,
    GPU_STENCILOP_INCRSAT = 4,
    GPU_STENCILOP_DECRSAT = 5,
    GPU_STENCILOP_INVERT = 6,
    GPU_STENCILOP_INCR = 7,
    GPU_STENCILOP_DECR = 8,
    GPU_TADDRESS_WRAP = 1,
    GPU_TADDRESS_MIRROR = 2,
    GPU_TADDRESS_CLAMP = 3,
    GPU_TADDRESS_BORDER = 4,
    GPU_TEXF_NONE = 0,
    GPU_TEXF_POINT = 1,
    GPU_TEXF_LINEAR = 2,
    GPU_TEXF_ANISOTROPIC = 3,
    GPU_ZB_FALSE = 0,
    GPU_ZB_TRUE = 1,
    GPU_ZB_USEW = 2,
    GPU_MCS_MATERIAL = 0,
    GPU_MCS_COLOR1 = 1,
    GPU_MCS_COLOR2 = 2,
    GPU_VBF_DISABLE = 0,
    GPU_VBF_1WEIGHTS = 1,
    GPU_VBF_2WEIGHTS = 2,
    GPU_VBF_3WEIGHTS = 3,

    // primitives
    GPU_PT_POINTLIST = 1,
    GPU_PT_LINELIST = 2,
    GPU_PT_LINESTRIP = 3,
    GPU_PT_TRIANGLELIST = 4,
    GPU_PT_TRIANGLESTRIP = 5,
    GPU_PT_TRIANGLEFAN = 6,

    // transforms
    GPU_TS_VIEW = 2,
    GPU_TS_PROJECTION = 3,
    GPU_TS_TEXTURE0 = 16,
    GPU_TS_WORLD = 256,
    GPU_TS_WORLD1 = 257,
    GPU_TS_WORLD2 = 258,
    GPU_TS_WORLD3 = 259,

    // flexible vertex format bits
    GPU_FVF_XYZ = 0x2,
    GPU_FVF_XYZRHW = 0x4,
    GPU_FVF_XYZB1 = 0x6,
    GPU_FVF_XYZB2 = 0x8,
    GPU_FVF_XYZB3 = 0xA,
    GPU_FVF_XYZB4 = 0xC,
    GPU_FVF_XYZB5 = 0xE,
    GPU_FVF_POSITION_MASK = 0xE,
    GPU_FVF_NORMAL = 0x10,
    GPU_FVF_PSIZE = 0x20,
    GPU_FVF_DIFFUSE = 0x40,
    GPU_FVF_SPECULAR = 0x80,
    GPU_FVF_TEXCOUNT_MASK = 0xF00,
    GPU_FVF_TEXCOUNT_SHIFT = 8,
    GPU_FVF_LASTBETA_UBYTE4 = 0x1000,

    // lock flags, usage, pools, clear flags
    GPU_LOCK_READONLY = 0x10,
    GPU_LOCK_NOSYSLOCK = 0x800,
    GPU_LOCK_NOOVERWRITE = 0x1000,
    GPU_LOCK_DISCARD = 0x2000,
    GPU_USAGE_RENDERTARGET = 0x1,
    GPU_USAGE_DEPTHSTENCIL = 0x2,
    GPU_USAGE_WRITEONLY = 0x8,
    GPU_USAGE_SOFTWAREPROCESSING = 0x10,
    GPU_USAGE_DYNAMIC = 0x200,
    GPU_POOL_DEFAULT = 0,
    GPU_POOL_MANAGED = 1,
    GPU_POOL_SYSTEMMEM = 2,
    GPU_CLEAR_TARGET = 1,
    GPU_CLEAR_ZBUFFER = 2,
    GPU_CLEAR_STENCIL = 4,

    // surface formats
    GPU_FMT_UNKNOWN = 0,
    GPU_FMT_R8G8B8 = 20,
    GPU_FMT_A8R8G8B8 = 21,
    GPU_FMT_X8R8G8B8 = 22,
    GPU_FMT_R5G6B5 = 23,
    GPU_FMT_X1R5G5B5 = 24,
    GPU_FMT_A1R5G5B5 = 25,
    GPU_FMT_A4R4G4B4 = 26,
    GPU_FMT_R3G3B2 = 27,
    GPU_FMT_A8 = 28,
    GPU_FMT_A8R3G3B2 = 29,
    GPU_FMT_X4R4G4B4 = 30,
    GPU_FMT_A8P8 = 40,
    GPU_FMT_P8 = 41,
    GPU_FMT_L8 = 50,
    GPU_FMT_A8L8 = 51,
    GPU_FMT_A4L4 = 52,
    GPU_FMT_D16_LOCKABLE = 70,
    GPU_FMT_D32 = 71,
    GPU_FMT_D15S1 = 73,
    GPU_FMT_D24S8 = 75,
    GPU_FMT_D16 = 80,
    GPU_FMT_D24X8 = 77,
    GPU_FMT_D24X4S4 = 79,
    GPU_FMT_INDEX16 = 101,
    GPU_FMT_INDEX32 = 102,
    GPU_FMT_DXT1 = 0x31545844,
    GPU_FMT_DXT2 = 0x32545844,
    GPU_FMT_DXT3 = 0x33545844,
    GPU_FMT_DXT4 = 0x34545844,
    GPU_FMT_DXT5 = 0x35545844,

    // resource types for CheckDeviceFormat
    GPU_RTYPE_SURFACE = 1,
    GPU_RTYPE_VOLUME = 2,
    GPU_RTYPE_TEXTURE = 3,
    GPU_RTYPE_VOLUMETEXTURE = 4,
    GPU_RTYPE_CUBETEXTURE = 5,

    // light types
    GPU_LIGHT_POINT = 1,
    GPU_LIGHT_SPOT = 2,
    GPU_LIGHT_DIRECTIONAL = 3,

    // swap effects, presentation intervals, creation behaviour
    GPU_SWAP_DISCARD = 1,
    GPU_SWAP_FLIP = 2,
    GPU_SWAP_COPY = 3,
    GPU_PRESENT_INTERVAL_DEFAULT = 0,
    GPU_PRESENT_INTERVAL_IMMEDIATE = 0x80000000u,
    GPU_CREATE_SOFTWARE_VP = 0x20,
    GPU_CREATE_HARDWARE_VP = 0x40,
    GPU_CREATE_MIXED_VP = 0x80,
    GPU_SGR_NO_CALIBRATION = 0,

    // vertex declaration element types, and the input registers the
    // fixed-function pipeline reads through a declaration
    GPU_DECL_FLOAT1 = 0,
    GPU_DECL_FLOAT2 = 1,
    GPU_DECL_FLOAT3 = 2,
    GPU_DECL_FLOAT4 = 3,
    GPU_DECL_D3DCOLOR = 4, // packed ARGB read as (r, g, b, a) in 0..1
    GPU_DECL_UBYTE4 = 5,   // four unsigned bytes read as 0..255
    GPU_VSREG_POSITION = 0,
    GPU_VSREG_BLENDWEIGHT = 1,
    GPU_VSREG_BLENDINDICES = 2,
    GPU_VSREG_NORMAL = 3,
    GPU_VSREG_DIFFUSE = 5,
    GPU_VSREG_SPECULAR = 6,
    GPU_VSREG_TEXCOORD0 = 7, // to 14 for texture coordinate sets 0-7
};

// ---- records ----
struct GpuMatrix {
    float m[4][4];
}; // row by row, used with row vectors
struct GpuVector3 {
    float x, y, z;
};
struct GpuColorValue {
    float r, g, b, a;
};

struct GpuViewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct GpuMaterial {
    GpuColorValue diffuse, ambient, specular, emissive;
    float power;
};

struct GpuLight {
    uint32_t type; // GPU_LIGHT_*
    GpuColorValue diffuse, specular, ambient;
    GpuVector3 position, direction; // world space
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};

struct GpuRect {
    int32_t x1, y1, x2, y2;
}; // x2, y2 exclusive

struct GpuGammaRamp {
    uint16_t red[256], green[256], blue[256];
};

struct GpuPresentParams { // the 13 presentation fields, in D3D8's order
    uint32_t backBufferWidth, backBufferHeight, backBufferFormat, backBufferCount;
    uint32_t multiSampleType, swapEffect;
    void* deviceWindow; // SDL_Window*, opaque outside platform/
    uint32_t windowed, enableAutoDepthStencil, autoDepthStencilFormat, flags;
    uint32_t fullScreenRefreshRate, presentationInterval;
};

struct GpuAdapterId {
    char driver[512];
    char description[512];
    uint32_t driverVersionHigh, driverVersionLow;
    uint32_t vendorId, deviceId, subSysId, revision;
    uint8_t guid[16];
    uint32_t whqlLevel;
};

// The capability fields the graphics library reads, with D3D8's bit meanings.
struct GpuCaps {
    uint32_t devCaps;       // 0x400 TL vertices, 0x1000 non-local textures, 0x2000/0x8000 DX6/DX7, 0x10000 HW T&L
    uint32_t caps2;         // 0x20000 full-screen gamma
    uint32_t rasterCaps;    // 0x100 table fog, 0x100000 W fog
    uint32_t textureCaps;   // 0x800 cube maps, 0x2000 volume maps
    uint32_t textureOpCaps; // bit (op - 1) for every supported GPU_TOP_*
    uint32_t maxTextureWidth, maxTextureHeight, maxTextureAspectRatio;
    uint32_t maxSimultaneousTextures, maxTextureBlendStages, maxActiveLights;
    uint32_t maxStreams, maxVertexBlendMatrices, maxVertexBlendMatrixIndex;
    uint32_t vertexShaderVersion, maxVertexShaderConst, pixelShaderVersion;
};

enum GpuBackend { GPU_BACKEND_GL = 0, GPU_BACKEND_RECORD = 1 };

// ---- programmable shaders ----
// One element of a vertex declaration: stream 0 is read element after element
// (no gaps), each into its input register v0-v14 (register 4 is not used).
struct GpuDeclElement {
    uint32_t reg, type; // GPU_VSREG_* or any v-register number; GPU_DECL_*
};

// An assembled shader, made by gpu_AssembleShader from our own shader text:
//   first line "vs.1.1" or "ps.1.1";
//   pixel shaders then name the textures they sample, one line each:
//     "dcl_2d tN", "dcl_cube tN" or "dcl_volume tN" (N 0-3);
//   the rest is GLSL statements, the body of the shader.
// Vertex bodies read the declared registers v0-v14 (vec4; missing components
// as in D3D: 0, 0, 0, 1), temporaries r0-r11 (vec4, start at 0) and constants
// c[0]-c[95], and write oPos, oD0, oD1 (clamped), oFog and oT0-oT3. Pixel
// bodies read v0 and v1 (the two colours), tc0-tc3 (texture coordinate sets),
// samplers s0-s3 and constants c[0]-c[7], use temporaries r0-r1 and t0-t3,
// and leave the colour in r0 (clamped; fog and alpha test follow as with the
// fixed-function stages). bx2(x) is 2x - 1, nrm(v) normalises (zero stays zero).
struct GpuShaderCode {
    uint32_t kind = 0;        // 1 vertex, 2 pixel
    uint8_t samplers[4] = {}; // pixel: 0 none, 1 2D, 2 cube, 3 volume
    std::string body;
};
// GPU_OK with the code (free with gpu_ReleaseShaderCode), or GPU_ERR_INVALIDCALL
// with a line of explanation in errors (when given) for a text we cannot take.
GpuResult gpu_AssembleShader(const char* text, uint32_t length, GpuShaderCode** out, std::string* errors);
void gpu_ReleaseShaderCode(GpuShaderCode* code);

class GpuDevice;
class GpuTexture;
class GpuSurface;

// ---- buffers ----
class GpuVertexBuffer {
public:
    // Lock of size bytes at offset (size 0 = to the end). DISCARD hands back a
    // fresh buffer, NOOVERWRITE promises not to touch data a draw still uses,
    // READONLY reads back (not allowed on write-only buffers).
    [[nodiscard]] GpuResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    GpuResult Unlock();
    uint32_t AddRef();
    uint32_t Release(); // frees at 0; returns the remaining count
    uint32_t length() const { return m_length; }
    uint32_t fvf() const { return m_fvf; }
    uint32_t pool() const { return m_pool; }
    uint32_t usage() const { return m_usage; }
    uint32_t glName() const { return m_gl; }          // for the device's own files
    uint32_t indexFormat() const { return m_format; } // index buffers: GPU_FMT_INDEX16 or 32

private:
    friend class GpuDevice;
    GpuDevice* m_dev = nullptr;
    uint32_t m_refs = 1, m_length = 0, m_usage = 0, m_fvf = 0, m_pool = 0;
    uint32_t m_gl = 0;
    std::vector<uint8_t> m_shadow;
    bool m_locked = false;
    uint32_t m_lockOffset = 0, m_lockSize = 0, m_lockFlags = 0;
    bool m_isIndex = false;
    uint32_t m_format = 0;
    uint32_t m_id = 0;
};
using GpuIndexBuffer = GpuVertexBuffer;

// ---- textures (2D; cube and volume kinds are made by the same class) ----
// Rows are kept top row first, as D3D has them; render targets drawn into keep
// the same order, so a target used as a texture samples like an uploaded one.
class GpuTexture {
public:
    uint32_t AddRef();
    uint32_t Release();
    uint32_t levelCount() const { return m_levels; }
    uint32_t width() const { return m_w; }
    uint32_t height() const { return m_h; }
    uint32_t depth() const { return m_d; }
    uint32_t format() const { return m_format; }
    uint32_t pool() const { return m_pool; }
    uint32_t usage() const { return m_usage; }
    uint32_t kind() const { return m_kind; } // 1 2D, 2 cube, 3 volume
    uint32_t glName() const { return m_gl; } // for the device's own files
    // Replaces a level from 32-bit A8R8G8B8 pixels (pitch in bytes).
    GpuResult UploadLevelARGB(uint32_t level, const uint32_t* pixels, uint32_t pitch);
    // The same for one face (0-5, D3D's order +x -x +y -y +z -z) of a cube.
    GpuResult UploadFaceARGB(uint32_t face, uint32_t level, const uint32_t* pixels, uint32_t pitch);
    // A volume level from A8R8G8B8 voxels (x fastest, then y, then z) with the given pitches in bytes.
    GpuResult UploadVolumeARGB(uint32_t level, const uint32_t* voxels, uint32_t rowPitch, uint32_t slicePitch);
    // A DXT1/3/5 texture's level from its blocks (size bytes, as stored in the file).
    GpuResult UploadLevelCompressed(uint32_t level, const void* blocks, uint32_t size);
    // Reads a level (face 0 of a cube) back as 32-bit A8R8G8B8 rows, top row first;
    // compressed and render-target levels are read from the GPU.
    GpuResult ReadLevelARGB(uint32_t level, uint32_t* out);
    // The surface of a level (of a face for cubes), for render targets. AddRef'd.
    [[nodiscard]] GpuResult GetSurfaceLevel(uint32_t level, GpuSurface** out);
    [[nodiscard]] GpuResult GetCubeMapSurface(uint32_t face, uint32_t level, GpuSurface** out);

private:
    friend class GpuDevice;
    friend class GpuSurface;
    GpuDevice* m_dev = nullptr;
    uint32_t m_refs = 1, m_w = 0, m_h = 0, m_d = 1, m_levels = 1, m_format = 0, m_pool = 0, m_usage = 0;
    uint32_t m_kind = 1; // 1 2D, 2 cube, 3 volume
    uint32_t m_gl = 0;
    std::vector<std::vector<uint32_t>> m_shadow; // per face and level, A8R8G8B8 (recording backend, readback)
    uint32_t m_id = 0;
};

// A surface: the back buffer, its depth buffer, a level of a texture (or of a
// cube face), or a depth-stencil surface of its own.
class GpuSurface {
public:
    uint32_t AddRef();
    uint32_t Release();
    uint32_t width() const { return m_w; }
    uint32_t height() const { return m_h; }
    uint32_t format() const { return m_format; }
    bool isDepth() const { return m_kind == Kind::BackBufferDepth || m_kind == Kind::DepthSurface; }

private:
    friend class GpuDevice;
    friend class GpuTexture;
    enum class Kind { None, BackBuffer, BackBufferDepth, TextureLevel, DepthSurface };
    GpuDevice* m_dev = nullptr;
    uint32_t m_refs = 1;
    Kind m_kind = Kind::None;
    GpuTexture* m_tex = nullptr; // a texture level: holds a reference
    uint32_t m_level = 0, m_face = 0, m_w = 0, m_h = 0, m_format = 0;
    uint32_t m_gl = 0; // a depth surface: the renderbuffer
    int m_stencilBits = 0;
    uint32_t m_id = 0;
};

// ---- the Direct3D-object equivalent: adapters and device creation ----
class GpuSystem {
public:
    uint32_t AddRef();
    uint32_t Release(); // at 0 the system is gone
    uint32_t GetAdapterCount() const;
    GpuResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, GpuAdapterId* out) const;
    GpuResult GetDeviceCaps(uint32_t adapter, GpuCaps* out) const;
    GpuResult CheckDeviceType(uint32_t adapter, uint32_t adapterFormat, uint32_t backBufferFormat, int windowed) const;
    GpuResult CheckDeviceFormat(uint32_t adapter, uint32_t adapterFormat, uint32_t usage, uint32_t resourceType,
                                uint32_t format) const;
    GpuResult CheckDepthStencilMatch(uint32_t adapter, uint32_t adapterFormat, uint32_t renderTargetFormat,
                                     uint32_t depthFormat) const;
    GpuResult CheckDeviceMultiSampleType(uint32_t adapter, uint32_t surfaceFormat, int windowed, uint32_t type) const;
    // The window is an SDL_Window* made with gpu_WindowFlags(); pp is updated
    // with the values taken (back-buffer size 0 = the window's size).
    [[nodiscard]] GpuResult CreateDevice(uint32_t adapter, void* window, uint32_t behaviour, GpuPresentParams* pp,
                                         GpuDevice** out);
    GpuBackend backend() const { return m_backend; }
    // Recording backend only: the adapter it reports (identifier, capabilities and,
    // when not negative, the largest multisample count), so tests can play any card.
    void SetRecordedAdapter(const GpuAdapterId* id, const GpuCaps* caps, int32_t maxSamples = -1);

private:
    friend GpuSystem* gpu_CreateSystem(GpuBackend);
    GpuBackend m_backend = GPU_BACKEND_GL;
    uint32_t m_refs = 1;
    GpuAdapterId m_id{};
    GpuCaps m_caps{};
    uint32_t m_maxSamples = 0;
};

// Creates the system object ("Direct3DCreate"); GL probes the renderer once
// with a hidden window. NULL when no GL 3.3 core context can be had.
GpuSystem* gpu_CreateSystem(GpuBackend backend = GPU_BACKEND_GL);

// Window set-up for windows the device will draw on: call before
// SDL_CreateWindow and add the returned SDL window flags.
void gpu_PrepareWindowAttributes();
uint32_t gpu_WindowFlags();
// True when w is a live SDL window (checked without touching w itself).
bool gpu_IsWindow(void* w);
// Bits per pixel of the desktop holding the window (or of display 0).
int gpu_DesktopBitsPerPixel(void* w);
// Client size and placement: full screen = a shown borderless window at 0,0;
// in a window only the client size changes (the frame is the window owner's).
void gpu_SetWindowClientSize(void* w, int width, int height, bool fullScreen);

// A hidden window for tests and tools that draw headless.
void* gpu_CreateHiddenWindow(int width, int height);
void gpu_DestroyHiddenWindow(void* w);

// The vertex outputs a constant loop changes (GpuDevice::SetConstantLoop).
enum : uint32_t {
    GPU_LOOP_D0 = 1,
    GPU_LOOP_D1 = 2,
    GPU_LOOP_T0 = 4, // T1 = 8, T2 = 16, T3 = 32
    GPU_LOOP_FOG = 64,
    GPU_LOOP_MAX = 8,
};

// ---- the device ----
class GpuDevice {
public:
    uint32_t AddRef();
    uint32_t Release();

    GpuResult TestCooperativeLevel();
    GpuResult Reset(GpuPresentParams* pp); // fails while default-pool objects live
    GpuResult Present(void* destWindow);   // NULL: the device window
    GpuResult BeginScene();
    GpuResult EndScene();
    GpuResult Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);

    GpuResult SetRenderState(uint32_t state, uint32_t value);
    GpuResult GetRenderState(uint32_t state, uint32_t* value);
    GpuResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    GpuResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value);
    GpuResult SetTexture(uint32_t stage, GpuTexture* tex);
    GpuResult SetTransform(uint32_t which, const GpuMatrix* m);
    GpuResult GetTransform(uint32_t which, GpuMatrix* m);
    GpuResult SetViewport(const GpuViewport* vp);
    GpuResult GetViewport(GpuViewport* vp);
    GpuResult SetMaterial(const GpuMaterial* m);
    GpuResult GetMaterial(GpuMaterial* m);
    GpuResult SetLight(uint32_t index, const GpuLight* l); // any index; a few enabled at once
    GpuResult GetLight(uint32_t index, GpuLight* l);
    GpuResult LightEnable(uint32_t index, int enable);
    GpuResult GetLightEnable(uint32_t index, int* enable);
    GpuResult SetGammaRamp(uint32_t flags, const GpuGammaRamp* ramp);
    GpuResult GetGammaRamp(GpuGammaRamp* ramp);
    GpuResult ValidateDevice(uint32_t* passes);
    GpuResult GetDeviceCaps(GpuCaps* caps);
    // Texture memory free: the driver's figure where GL reports one (GL_NVX_gpu_memory_info,
    // GL_ATI_meminfo), else an estimate of 256 MB less the textures and depth surfaces made
    // through this device (4 bytes a texel, DXT as stored). At most 4 GB - 1.
    uint32_t GetAvailableTextureMem();

    [[nodiscard]] GpuResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                               GpuVertexBuffer** out);
    [[nodiscard]] GpuResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                              GpuIndexBuffer** out);
    [[nodiscard]] GpuResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                          uint32_t format, uint32_t pool, GpuTexture** out);
    [[nodiscard]] GpuResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format,
                                              uint32_t pool, GpuTexture** out);
    [[nodiscard]] GpuResult CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                                uint32_t usage, uint32_t format, uint32_t pool, GpuTexture** out);
    // Default-pool depth-stencil surface (D24S8, D24X8, D16); D32 and D15S1 are refused.
    [[nodiscard]] GpuResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                      uint32_t multiSample, GpuSurface** out);
    // The current render target and depth surface (AddRef'd; depth NULL when none).
    GpuResult GetRenderTarget(GpuSurface** out);
    [[nodiscard]] GpuResult GetDepthStencilSurface(GpuSurface** out);
    // Draws go to color (a back-buffer or texture-level surface) with depth
    // (NULL: no depth buffer). The viewport becomes the whole new target.
    GpuResult SetRenderTarget(GpuSurface* color, GpuSurface* depth);
    // True when DXT1/3/5 levels can be uploaded as stored.
    bool SupportsCompressedTextures() const;

    GpuResult SetStreamSource(uint32_t stream, GpuVertexBuffer* vb, uint32_t stride);
    GpuResult SetIndices(GpuIndexBuffer* ib, uint32_t baseVertexIndex);
    GpuResult SetVertexShader(uint32_t fvf);   // a vertex layout, or a handle of CreateVertexShader
    GpuResult SetPixelShader(uint32_t handle); // 0 = fixed-function stages
    GpuResult DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primCount);
    GpuResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                   uint32_t primCount);
    GpuResult DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* data, uint32_t stride);
    GpuResult DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t primCount,
                                     const void* indices, uint32_t indexFormat, const void* data, uint32_t stride);

    // ---- programmable shaders (gpu_program.cpp) ----
    // A vertex shader reads stream 0 through its declaration; made without code
    // it is the fixed-function pipeline reading that layout. Handles are odd
    // numbers, so SetVertexShader tells them from vertex layouts (always even).
    // A compile failure gives GPU_ERR_INVALIDCALL and no handle. Shaders live
    // until deleted or the device goes; a reset keeps them and their constants.
    GpuResult CreateVertexShader(const GpuDeclElement* decl, uint32_t count, const GpuShaderCode* code, uint32_t usage,
                                 uint32_t* handle);
    GpuResult DeleteVertexShader(uint32_t handle);
    GpuResult CreatePixelShader(const GpuShaderCode* code, uint32_t* handle);
    GpuResult DeletePixelShader(uint32_t handle);
    // count four-float registers from reg (vertex c[0]-c[95], pixel c[0]-c[7]).
    GpuResult SetVertexShaderConstant(uint32_t reg, const float* data, uint32_t count);
    GpuResult SetPixelShaderConstant(uint32_t reg, const float* data, uint32_t count);
    uint32_t liveShaderCount() const; // vertex and pixel shaders not deleted
    // A constant loop: each indexed draw that follows runs the current vertex
    // shader once for each of `count` sets of `regs` registers from `reg` on
    // (the sets follow each other in data) and adds what the sets draw, as
    // `count` draws blended one-one would, to the target's precision. outputs
    // names the vertex outputs the sets change (GPU_LOOP_*); the position must
    // not change. Where one program cannot stand for the draws (no vertex
    // shader code, another blend, stencil or a depth test that the draws'
    // own depth writes would change), the device makes the draws one by one.
    // count 0 ends the loop; at most GPU_LOOP_MAX sets of at most 4 registers.
    GpuResult SetConstantLoop(uint32_t reg, uint32_t regs, uint32_t count, uint32_t outputs, const float* data);
    // A pass group: the indexed draws until EndPassGroup are the passes of one
    // batch, the same vertices drawn again and blended onto the first. Where
    // the state allows (vertex shaders with code and the stage operations that
    // place the vertices with the same statements, the same shader constants
    // but a loop's, an opaque first pass without alpha test, later passes
    // testing depth LEQUAL or EQUAL, no stencil, every colour channel written,
    // an 8-bit target), one draw runs the passes in turn and blends each onto
    // the last in its shader, rounding to the target's steps as the blender
    // would; otherwise the draws are made one by one as given. Anything else
    // that draws, clears, reads or changes a buffer first makes the draws
    // taken; their buffers and textures must live until the group ends.
    // Groups do not nest.
    GpuResult BeginPassGroup();
    GpuResult EndPassGroup();
    void SetPassFolding(bool on); // off: every pass its own draw (on from the start)
    // On (from the start): a folded group that draws opaque and writes depth with
    // LESS or LESSEQUAL waits, and such groups are drawn together at the next draw
    // of another kind, clear, read-back, target change, buffer or texture update or
    // release, shader deletion, EndScene or Present. Off: drawn at once.
    void SetDrawHolding(bool on);
    uint32_t foldedDraws() const; // pass groups drawn as one draw so far

    // Reads the current render target as 0xAARRGGBB, rows from the top.
    GpuResult ReadPixels(int x, int y, int width, int height, uint32_t* out);
    const GpuPresentParams& presentParams() const { return m_pp; }

    // ---- for tests ----
    // Loss: frames see DEVICELOST until regain, then DEVICENOTRESET until a Reset.
    void SimulateLoss();
    void SimulateRegain();
    void SimulateResetFailures(int count); // the next count resets fail
    using ValidateHook = GpuResult (*)(GpuDevice*, void* user);
    void SetValidateHook(ValidateHook hook, void* user); // NULL: the device decides
    // Recording: every call appends one line such as "SetRenderState 14 1".
    void StartRecording();
    void StopRecording();
    std::vector<std::string>& record() { return m_record; }
    int CountRecorded(const char* prefix) const; // lines starting with prefix
    uint32_t programCount() const;               // generated programs in the cache
    uint32_t programSwitches() const;            // draws that used another program than the draw before
    uint32_t shaderProgramCount() const;         // programs linked with shaders of ours, loops too
    uint32_t liveDefaultPoolObjects() const { return m_defaultPoolObjects; }

    struct Impl;

private:
    friend class GpuSystem;
    friend void probeFillRule(GpuDevice*);
    friend class GpuVertexBuffer;
    friend class GpuTexture;
    friend class GpuSurface;
    ~GpuDevice();
    void rec(const char* fmt, ...);
    GpuResult drawCommon(uint32_t type, uint32_t count, bool indexed, uint32_t first, int32_t baseVertex,
                         uint32_t indexType);
    Impl* m = nullptr;
    GpuSystem* m_sys = nullptr;
    uint32_t m_refs = 1;
    GpuPresentParams m_pp{};
    bool m_recording = false;
    std::vector<std::string> m_record;
    uint32_t m_defaultPoolObjects = 0;
};

// Bytes per vertex of a flexible vertex layout.
uint32_t gpu_FvfStride(uint32_t fvf);

// Small matrix helpers of our own (row-vector, left-handed).
void gpu_MatrixIdentity(GpuMatrix* out);
void gpu_MatrixMultiply(GpuMatrix* out, const GpuMatrix* a, const GpuMatrix* b); // a then b
void gpu_MatrixPerspectiveFovLH(GpuMatrix* out, float fovY, float aspect, float zn, float zf);
void gpu_MatrixLookAtLH(GpuMatrix* out, const GpuVector3* eye, const GpuVector3* at, const GpuVector3* up);
