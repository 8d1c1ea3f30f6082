#pragma once
// Textures of the graphics library: one device texture with its name, size,
// creation flags and byte count, kept in one list and found again by exact
// name (a second create of a name returns the first texture, unchanged).
// Image files are decoded by our own decoders (render/image). Byte counts are
// level-0 sizes at 4 bytes a texel, kept as running sums. Main thread only.
#include "glib2/device/ghw.h"

// TextureFlags
enum : uint32_t {
    GTEX_CLAMP = 0x1,           // clamp addressing when bound (else wrap)
    GTEX_POINT = 0x2,           // point sampling when bound (else linear)
    GTEX_HALVE = 0x10000,       // halve both sides once before upload
    GTEX_HALVE_TWICE = 0x20000, // twice (takes precedence)
    GTEX_ONE_MIP = 0x40000,
    GTEX_THREE_MIPS = 0x80000,     // at most three
    GTEX_16BIT_4444 = 0x100000,    // with the textures16Bit quirk: A4R4G4B4
    GTEX_16BIT_KEEP32 = 0x200000,  // with the quirk: keep A8R8G8B8 (else R5G6B5)
    GTEX_SYSTEM_COPY = 0x40000000, // with 0x80000000, from memory only: a system-memory copy for reading back
    GTEX_STORED = 0x80000000u,     // keep the file's stored format and complete mip chain
};

class GTexture {
public:
    GResource res;
    GpuTexture* texture = nullptr; // null when creation failed
    int32_t width = 0, height = 0; // level 0 as made (after any reduction)
    uint32_t flags = 0;
    uint32_t byteSize = 0; // width x height x 4
    uint32_t lastFrame = 0xFFFFFFFFu;
    char name[64] = {};    // cut at 63 characters
    int32_t mipLevels = 0; // asked of the device (0 = a complete chain)
    GTexture* next = nullptr;

    void Bind(int32_t stage); // stages 0-3 (others ignored); counts the texture in this frame
    void CountUse(uint32_t frame);
    void SetFlags(uint32_t f) { flags = f; }
};

[[nodiscard]] GTexture* ghw_CreateTextureFromFile(const char* name, uint32_t unused, uint32_t flags);
[[nodiscard]] GTexture* ghw_CreateTextureFromPixels(const char* name, const uint32_t* pixels, int32_t width,
                                                    int32_t height, uint32_t unused, uint32_t flags);
// NULL (and nothing kept) when the file image cannot be made into a texture.
[[nodiscard]] GTexture* ghw_CreateTextureFromFileInMemory(const char* name, const void* data, uint32_t size,
                                                          uint32_t unused, uint32_t flags);
// palette: 256 entries of bytes blue, green, red, alpha, or NULL for a grey ramp.
[[nodiscard]] GTexture* ghw_CreateTextureFromMipLevels(const char* name, const uint8_t* indices,
                                                       const uint32_t* palette, int32_t width, int32_t height,
                                                       uint32_t unused, uint32_t flags);
// A library texture over a device texture the caller makes (a volume or a cube),
// so that materials can take it as a layer; it holds a reference of its own.
[[nodiscard]] GTexture* ghw_CreateTextureFromDevice(const char* name, GpuTexture* texture, uint32_t flags);
// Puts another device texture (or none) behind it: the new one referenced, the old released.
int32_t ghw_SetTextureDevice(GTexture* tex, GpuTexture* texture); // -65279 if not live
int32_t ghw_UpdateTexture(GTexture* tex, const uint32_t* pixels); // -65279 for null
int32_t ghw_ReleaseTexture(GTexture* tex);                        // -65279 if not live
GTexture* ghw_FindTexture(const char* name);                      // exact name (case matters), else 0
GTexture* ghw_FindTextureByName(const char* name);
int32_t ghw_IsTexture(const GTexture* tex);
// 0, or -65279 when tex is not a live texture.
int32_t ghw_GetTextureSize(const GTexture* tex, int32_t* width, int32_t* height);
// Copies a level as tight 32-bit A8R8G8B8 rows, top row first (nothing for a
// texture without a device texture). 0, or -65279 when not a live texture.
int32_t ghw_ReadTexturePixels(const GTexture* tex, uint32_t* dest, int32_t level);
void ghw_DestroyAllTextures();
void ghw_ResetTextureFrameStats();
uint32_t ghw_GetTextureBytes(int32_t which); // 1 all live, 2 used this frame
void ghw_AddTextureBytes(int64_t delta);     // volumes and cubes count too
void ghw_SetTextureLimits(uint32_t maxWidth, uint32_t maxHeight);

// The mip count asked for pixel and index uploads (0 = a complete chain).
int32_t ghw_TextureMipCountForPixels(int32_t width, int32_t height, uint32_t flags);
// Each output texel is the truncated mean, per 8-bit channel, of the 2x2 block above it.
void ghw_HalvePixels(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst);
