#pragma once
// GLib2: the graphics library over our Direct3D-8-shaped device.
//
// Callers reach it through the 47-slot table `Ghw` (filled by
// GLib_GetInterface with version 3) and through plain ghw_ functions. Every
// operation returns 0 or a negative GHW_ERR_* code unless noted. Main thread only.
#include <cstdint>

#include "platform/gpu/gpu.h"

class GTexture;
class GMaterial;

// ---- error codes ----
enum : int32_t {
    GHW_OK = 0,
    GHW_ERR_FAIL = -1,          // a device call failed, no display combination, null argument, ...
    GHW_ERR_ALREADY = -32768,   // library already started, or a device already exists
    GHW_ERR_NODEVICE = -32767,  // no library or device
    GHW_ERR_DXVERSION = -32766, // the device layer is too old
    GHW_ERR_NOD3D = -32765,     // the system object could not be made, or does not exist
    GHW_ERR_BADWINDOW = -32760,
    GHW_ERR_LOST = -32759, // the device is lost and cannot be reset yet
    GHW_ERR_INSCENE = -32758,
    GHW_ERR_UNLISTEDMODE = -32753, // the mode works but is not on the card's known-good list
    GHW_ERR_UNSELECTTARGET = -28670,
    GHW_ERR_BADHANDLE = -65279, // bad texture or material handle
    GHW_ERR_RANGE = -65280,     // argument out of range (adapter index)
};

// ---- capability record of an adapter: 31 words, filled by ghw_GetAdapterCaps / Ghw.GetCaps ----
struct GhwCaps {
    uint32_t always1a, always1b;
    uint32_t maxTextureWidth, maxTextureHeight, maxTextureAspect, maxSimultaneousTextures;
    uint32_t fullRangeColour, nonLocalTextures, textureMemory, cubeTextures, volumeTextures;
    uint32_t always1c, windows2000, tlVertices, dx6Driver, dx7Driver, dx8Driver, whql;
    uint32_t hwTransformLight, hwVertexShaders, hwPixelShaders, paletteSkinning;
    uint32_t notGeforce256, antialiasModes, fullScreenGamma, notGeforce2Mx, oldNvidiaDriver;
    uint32_t geforce4Ti, radeon, tableFog, wFog;
};
static_assert(sizeof(GhwCaps) == 124, "GhwCaps is 31 words");

// ---- the part shared by every library object ----
enum : int32_t {
    GHW_TYPE_TEXTURE = 1,
    GHW_TYPE_MATERIAL = 2,
    GHW_TYPE_IMAGE = 3,
    GHW_TYPE_ENVCUBE = 4,
    GHW_TYPE_TARGET = 5,
    GHW_TYPE_FONT = 6,
    GHW_TYPE_MESH = 7,
    GHW_TYPE_VOLUME = 10,
};
struct GResource {
    int32_t type = 0;
    uint32_t serial = 0;
};

// Registry: counts live objects per type for the report at shutdown.
GResource* ghw_RegisterObject(GResource* obj, int32_t type); // stores type and serial, counts it
void ghw_UnregisterObject(GResource* obj);
const char* ghw_GetTypeName(int32_t type);      // "<Unknown>" for 0, 8-15, 10
void ghw_ReportObjects();                       // to "ghw.txt"
uint32_t ghw_GetLiveCount(int32_t type);        // 0 outside 0..15
const char* ghw_GetFormatName(uint32_t format); // "D3DFMT_..." or "<Unknown>"

// ---- the 40-byte pre-transformed screen vertex (layout 0x2C4) ----
struct GhwScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(GhwScreenVertex) == 40, "screen vertex is 40 bytes");
enum : uint32_t { GHW_SCREEN_FVF = 0x2C4 };

struct GhwPoint {
    int32_t x, y;
};

// ---- the function table ----
struct GhwTable {
    int32_t (*Init)(void* instance, void* window, int32_t adapter, int32_t width, int32_t height, int32_t depthFlag,
                    int32_t windowed, int32_t bitsPerPixel, int32_t antialias);
    int32_t (*Slot1)(); // the shared null_ReturnZero
    int32_t (*Shutdown)();
    int32_t (*Reset)(void* window, int32_t width, int32_t height);
    int32_t (*GetCaps)(GhwCaps* caps);
    void (*GetViewportRect)(int32_t* rect);         // {x, y, x + w, y + h}
    uint32_t (*GetMemoryStats)(int32_t which);      // 1 all textures, 2 used this frame
    GMaterial* (*GetDefaultMaterial)(int32_t kind); // kinds 1-6, else NULL
    int32_t (*DestroyAllObjects)();
    int32_t (*RecoverDevice)(); // non-zero: skip this frame
    int32_t (*BeginScene)();
    int32_t (*EndScene)();
    int32_t (*Present)();
    void* Slot13; // never written
    int32_t (*SetWindow)(void* window);
    GTexture* (*CreateTextureFromFile)(const char* name, uint32_t unused, uint32_t flags);
    GTexture* (*CreateTextureFromPixels)(const char* name, const uint32_t* pixels, int32_t width, int32_t height,
                                         uint32_t unused, uint32_t flags);
    GTexture* (*CreateTextureFromFileInMemory)(const char* name, const void* data, uint32_t size, uint32_t unused,
                                               uint32_t flags);
    GTexture* (*CreateTextureFromMipLevels)(const char* name, const uint8_t* indices, const uint32_t* palette,
                                            int32_t width, int32_t height, uint32_t unused, uint32_t flags);
    int32_t (*UpdateTexture)(GTexture* tex, const uint32_t* pixels);
    int32_t (*ReleaseTexture)(GTexture* tex);
    GMaterial* (*CreateMaterial)(GTexture* tex, uint32_t flags);
    GMaterial* (*CreateMaterial2)(GTexture* tex0, GTexture* tex1, uint32_t flags, uint32_t flags2);
    int32_t (*SelectMaterial)(GMaterial* mat, uint32_t extraFlags);
    int32_t (*ReleaseMaterial)(GMaterial* mat);
    void (*SetFogColor)(uint32_t argb);
    void (*SetClearColor)(uint32_t argb);
    void (*SetDrawColor)(uint32_t argb);
    void (*SetTextureFactor)(uint32_t argb);
    void (*SetClearDepth)(float z);
    void (*SetDrawDepth)(float z);
    void (*SetAlphaRef)(int32_t ref);                      // negative: less-equal with -ref
    GMaterial* (*SetDrawMaterial)(GMaterial* mat);         // returns the previous one
    int32_t (*Clear)(const int32_t* rect, uint32_t flags); // bit 0 target, bit 1 depth
    int32_t (*MoveToPoint)(const GhwPoint* p);
    int32_t (*MoveTo)(int32_t x, int32_t y);
    int32_t (*DrawLinePoints)(const GhwPoint* from, const GhwPoint* to);
    int32_t (*DrawLine)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    int32_t (*LineToPoint)(const GhwPoint* p);
    int32_t (*LineTo)(int32_t x, int32_t y);
    int32_t (*DrawPrimitive)(int32_t type, const GhwScreenVertex* v, int32_t count);
    int32_t (*DrawIndexedPrimitive)(int32_t type, const GhwScreenVertex* v, int32_t vertexCount,
                                    const uint16_t* indices, int32_t indexCount);
    int32_t (*DrawTexturedRect)(const float* texRect, const float* screenRect);
    int32_t (*TakeSnapshot)(const int32_t* rect, uint32_t* dest, uint32_t capacity, int32_t mode);
    void (*SetTexCoordGen)(int32_t stage, int32_t mode, const GpuMatrix* matrix);
    void (*SetFogMode)(int32_t mode);
    void (*SetFog)(float start, float end, int32_t linear);
};
static_assert(sizeof(GhwTable) == 47 * sizeof(void*), "47 slots");

// The program's table (callers hand it to GLib_GetInterface zeroed).
extern GhwTable Ghw;

// Fills slots 0-12 and 14-46 for version 3; any other version shows the box
// "Mismatched GLib version!" and writes nothing.
void GLib_GetInterface(GhwTable* table, int32_t version);

// The raw device (NULL while none exists); much drawing code uses it directly.
GpuDevice* ghw_GetDevice();

// ---- start-up, adapters, device creation ----
int32_t ghw_Startup();         // 0, -32768, -32766, -32765
int32_t ghw_ReleaseDirect3D(); // -32767 when there is none
int32_t ghw_GetAdapterCount();
const char* ghw_GetAdapterName(int32_t adapter); // static buffer; NULL when out of range
int32_t ghw_GetAdapterId(int32_t adapter, uint8_t* guid16);
int32_t ghw_GetAdapterCaps(int32_t adapter, GhwCaps* caps);
int32_t ghw_TestDisplayFormat(int32_t adapter, int32_t width, int32_t height, int32_t bitsPerPixel);
int32_t ghw_SupportsDxt();
// Test seam: the system kind made by ghw_Startup (GL by default).
void ghw_SetStartupBackend(GpuBackend backend);

// ---- frame, reset, callbacks ----
void ghw_SetDeviceCallbacks(void (*lost)(), void (*restored)());
int32_t ghw_ResetDevice();
int32_t ghw_DestroyDevice();
uint32_t ghw_GetFrameCounter();

// ---- render-state cache, fog, overrides, gamma ----
int32_t ghw_ApplyRenderStates();
int32_t ghw_SetMaterialOverride(int32_t which, uint32_t value); // which 1-3; -1 (0xFFFFFFFF) switches off
// Overrides 2 and 3 with a texture (null allowed): a pointer does not fit the
// 32-bit value of a 64-bit program. -1 for another which.
int32_t ghw_SetMaterialOverrideTexture(int32_t which, GTexture* texture);
void ghw_SetCullReverse(int32_t flag);
void ghw_SetGamma(float gamma);

// The wanted values of the cache, for the material and texture code.
enum {
    GHW_RS_DEPTHWRITE = 0,
    GHW_RS_DEPTHTEST,
    GHW_RS_ALPHATEST,
    GHW_RS_FOG,
    GHW_RS_SPECULAR,
    GHW_RS_FILTER0,
    GHW_RS_FILTER1,
    GHW_RS_FILTER2,
    GHW_RS_FILTER3,
    GHW_RS_CLAMP0,
    GHW_RS_CLAMP1,
    GHW_RS_CLAMP2,
    GHW_RS_CLAMP3,
    GHW_RS_TEXTUREFACTOR,
    GHW_RS_STENCIL,
    GHW_RS_FOGCOLOR,
    GHW_RS_CULL,
    GHW_RS_COUNT
};
void ghw_SetWanted(int32_t which, uint32_t value);
uint32_t ghw_GetWanted(int32_t which);
uint32_t ghw_GetTextureFactor();
uint32_t ghw_GetDrawColor();
float ghw_GetDrawDepth();
int32_t ghw_GetCullReverse();
uint32_t ghw_GetMaterialOverride(int32_t which, int32_t* active);
// The texture of override 2 or 3 (null otherwise, and when it holds none).
GTexture* ghw_GetMaterialOverrideTexture(int32_t which, int32_t* active);
int32_t ghw_GetDepthTestFunction();
int32_t ghw_GetStencilBits();

// ---- graphics log and processor clock ----
uint32_t ghw_MeasureCpuSpeed();      // Hz, whole MHz, measured once
void ghw_WriteLog(const char* text); // appends to "ghw.txt" (the first call writes the header)
void ghw_Logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- dynamic buffers ----
class GDynamicVB {
public:
    int32_t Create(uint32_t fvf, uint32_t stride, uint32_t count);
    int32_t Release();
    [[nodiscard]] int32_t Lock(uint32_t count, uint32_t* start, void** data);
    [[nodiscard]] int32_t LockRemaining(uint32_t* count, uint32_t* start, void** data);
    int32_t Unlock();
    int32_t UnlockUsed(uint32_t used);
    void SetDiscardNext() { m_discardNext = true; }
    GpuVertexBuffer* buffer() const { return m_vb; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t position() const { return m_next; }

private:
    GpuVertexBuffer* m_vb = nullptr;
    uint32_t m_capacity = 0, m_stride = 0, m_next = 0;
    bool m_locked = false, m_discardNext = false;
    uint32_t m_lastLock = 0;
};

class GDynamicIB {
public:
    int32_t Create(uint32_t count);
    int32_t Release();
    [[nodiscard]] int32_t Lock(uint32_t count, uint32_t* start, void** data);
    [[nodiscard]] int32_t LockRemaining(uint32_t* count, uint32_t* start, void** data);
    int32_t Unlock();
    int32_t UnlockUsed(uint32_t used);
    void SetDiscardNext() { m_discardNext = true; }
    GpuIndexBuffer* buffer() const { return m_ib; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t position() const { return m_next; }

private:
    GpuIndexBuffer* m_ib = nullptr;
    uint32_t m_capacity = 0, m_next = 0;
    bool m_locked = false, m_discardNext = false;
    uint32_t m_lastLock = 0;
};

// The library's shared pair: 1600 screen vertices and 8192 indices.
enum : uint32_t { GHW_SHARED_VERTICES = 1600, GHW_SHARED_INDICES = 8192 };
GDynamicVB* ghw_GetSharedVB();
GDynamicIB* ghw_GetSharedIB();
GhwPoint ghw_GetPen();
