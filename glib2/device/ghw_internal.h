#pragma once
// Inside the graphics library: the device context and the functions behind the slots.
#include "glib2/device/ghw.h"

struct GhwQuirks {
    int32_t noFullRangeColour, noTwoStageSetups, noStage1CurrentArg;
    uint32_t textureSizeLimit;
    int32_t forcedPermutationList; // 0 none, 1-4
    int32_t geforce256Family, geforce2MxFamily, oldNvidiaDriver, textures16Bit, dxt3Textures;
    int32_t geforce4TiFamily, radeonFamily, alwaysSendBlendStates;
};

struct GDevice {
    GpuSystem* d3d = nullptr;
    GpuDevice* device = nullptr;
    GpuPresentParams pp{};
    uint32_t displayFormat = 0;
    uint8_t driverGuid[16] = {};
    int32_t osKind = 0;
    int32_t adapterCount = 0;
    int32_t adapterIndex = 0;
    int32_t whql = 0;
    GhwQuirks quirks{};
    uint32_t textureMemory = 0;
    int32_t stencilBits = 0;
    int32_t modulate2x = 0;
    uint32_t wanted[GHW_RS_COUNT] = {};
    uint32_t current[GHW_RS_COUNT] = {};
    int32_t force = 0;
    uint32_t frameCounter = 0;
    int32_t depthFunc = 0;
    int32_t cullReverse = 0;
    uint32_t overrideValue[3] = {};
    int32_t overrideActive[3] = {};
    GTexture* overrideTexture[2] = {}; // of overrides 2 and 3
    void (*lost)() = nullptr;
    void (*restored)() = nullptr;
};

extern GDevice g_ghwDevice;

// ---- log ----
void ghw_Log(GDevice* dev, const char* text);
// Whole MHz as Hz, 1 to 4294 MHz (the most that fits 32 bits).
uint32_t ghw_CpuHzFromMhz(double mhz);
// Begins a new log: the next line creates "ghw.txt" afresh with its header (a new run).
void ghw_StartNewLog();

// ---- adapters and device creation ----
struct GhwFormatChecker {
    void* ctx;
    uint32_t adapter; // the adapter the checks ask about
    // Each answers 0 when the combination works.
    int32_t (*deviceType)(const GhwFormatChecker* c, uint32_t adapterFormat, uint32_t backBufferFormat,
                          int32_t windowed);
    int32_t (*depthFormat)(const GhwFormatChecker* c, uint32_t adapterFormat, uint32_t depthFormat);
    int32_t (*depthMatch)(const GhwFormatChecker* c, uint32_t adapterFormat, uint32_t backBufferFormat,
                          uint32_t depthFormat);
};
struct GhwDisplayCombo {
    uint32_t adapterFormat, backBufferFormat, depthFormat, stencilBits, windowOk;
};
// The tables of display combinations (32-bit: 12 rows, 16-bit: 10 rows).
const GhwDisplayCombo* ghw_DisplayTable(int32_t bits, int32_t* count);
// The format search of device creation: 0 with the row, -1 when nothing works.
int32_t ghw_FindDisplayCombination(const GhwFormatChecker* checker, int32_t bitsPerPixel, int32_t windowed,
                                   GhwDisplayCombo* out);
// Known-good display modes: 1 allowed, -1 refused, 0 not listed for the card.
int32_t ghw_CheckKnownModes(uint32_t vendor, uint32_t device, int32_t width, int32_t height, int32_t bitsPerPixel);
// Driver quirks from the adapter identifier (logs the vendor lines).
void ghw_DetectQuirks(const GpuAdapterId* id, int32_t dxt3Ok, GhwQuirks* out);
// The quirk step of device creation: the WHQL flag and driver GUID from the
// identifier (null when it could not be read), then the quirks; the DXT3 flag
// comes from the format check and is kept either way.
void ghw_SetDeviceQuirks(GDevice* dev, const GpuAdapterId* id, int32_t dxt3Ok);
// The capability record from the device's capabilities and the recognised quirks.
void ghw_FillCaps(const GpuCaps* caps, const GhwQuirks* quirks, int32_t whql, int32_t osKind, uint32_t textureMemory,
                  uint32_t aaModes, GhwCaps* out);
GhwFormatChecker ghw_SystemChecker(GpuSystem* sys, uint32_t adapter);
int32_t ghw_InitLibrary(GDevice* dev);
int32_t ghw_CreateDevice(GDevice* dev, void* window, int32_t adapter, int32_t width, int32_t height, int32_t depthFlag,
                         int32_t windowed, int32_t bitsPerPixel, int32_t antialias);
uint32_t ghw_CheckAAModes(GDevice* dev, uint32_t adapter, uint32_t format, int32_t windowed);
void ghw_SetDeviceDefaults(bool withAnisotropy);

// ---- slots ----
int32_t ghw_Init(void* instance, void* window, int32_t adapter, int32_t width, int32_t height, int32_t depthFlag,
                 int32_t windowed, int32_t bitsPerPixel, int32_t antialias);
int32_t ghw_Shutdown();
int32_t ghw_Reset(void* window, int32_t width, int32_t height);
int32_t ghw_GetCaps(GhwCaps* caps);
void ghw_GetViewportRect(int32_t* rect);
uint32_t ghw_GetMemoryStats(int32_t which);
GMaterial* ghw_GetDefaultMaterial(int32_t kind);
int32_t ghw_DestroyAllObjects();
int32_t ghw_RecoverDevice();
int32_t ghw_BeginScene();
int32_t ghw_EndScene();
int32_t ghw_Present();
int32_t ghw_SetWindow(void* window);
int32_t ghw_Clear(const int32_t* rect, uint32_t flags);
void ghw_SetFogColor(uint32_t c);
void ghw_SetClearColor(uint32_t c);
void ghw_SetDrawColor(uint32_t c);
void ghw_SetTextureFactor(uint32_t c);
void ghw_SetClearDepth(float z);
void ghw_SetDrawDepth(float z);
void ghw_SetAlphaRef(int32_t ref);
GMaterial* ghw_SetDrawMaterial(GMaterial* m);
void ghw_SetTexCoordGen(int32_t stage, int32_t mode, const GpuMatrix* matrix);
void ghw_SetFogMode(int32_t mode);
void ghw_SetFog(float start, float end, int32_t linear);
int32_t ghw_MoveToPoint(const GhwPoint* p);
int32_t ghw_MoveTo(int32_t x, int32_t y);
int32_t ghw_DrawLinePoints(const GhwPoint* from, const GhwPoint* to);
int32_t ghw_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t ghw_LineToPoint(const GhwPoint* p);
int32_t ghw_LineTo(int32_t x, int32_t y);
int32_t ghw_DrawPrimitive(int32_t type, const GhwScreenVertex* v, int32_t count);
int32_t ghw_DrawIndexedPrimitive(int32_t type, const GhwScreenVertex* v, int32_t vertexCount, const uint16_t* indices,
                                 int32_t indexCount);
int32_t ghw_DrawTexturedRect(const float* texRect, const float* screenRect);
int32_t ghw_TakeSnapshot(const int32_t* rect, uint32_t* dest, uint32_t capacity, int32_t mode);
// One read-back pixel (0xAARRGGBB) as the snapshot gives it for a back-buffer format.
uint32_t ghw_SnapshotPixel(uint32_t format, uint32_t argb);

// ---- render-state cache internals ----
void ghw_ResetStateCache(); // forget what was sent (after a device reset)
void ghw_ForceStates();     // the next flush sends everything
bool ghw_IsInitialised();
void ghw_SetInitialised(bool on);
// Sends the remembered fog mode and coordinate modes again (the device lost them).
void ghw_ResendModes();
// A new device holds its defaults: the next fog and coordinate modes are sent whatever they are.
void ghw_ForgetModes();

uint32_t ghw_GetClearColor();
float ghw_GetClearDepth();
GMaterial* ghw_GetDrawMaterial();

// ---- the shared dynamic pair ----
int32_t ghw_CreateSharedBuffers();
void ghw_ReleaseSharedBuffers();
void ghw_ResetPen();
