#pragma once
// Textures of the graphics library. Least form: pixel uploads, the name list
// and the byte counts; image-file decoding arrives with the image files.
#include "glib2/device/ghw.h"

class GTexture {
public:
    GResource res;
    GpuTexture* texture = nullptr; // null when creation failed
    int32_t width = 0, height = 0;
    uint32_t flags = 0;
    uint32_t byteSize = 0;         // width x height x 4
    uint32_t lastFrame = 0xFFFFFFFFu;
    char name[64] = {};
    int32_t mipLevels = 0;
    GTexture* next = nullptr;

    void Bind(int32_t stage);      // stages 0-3; counts the texture in this frame
    void CountUse(uint32_t frame);
};

GTexture* ghw_CreateTextureFromFile(const char* name, uint32_t unused, uint32_t flags);
GTexture* ghw_CreateTextureFromPixels(const char* name, const uint32_t* pixels, int32_t width,
                                      int32_t height, uint32_t unused, uint32_t flags);
GTexture* ghw_CreateTextureFromFileInMemory(const char* name, const void* data, uint32_t size,
                                            uint32_t unused, uint32_t flags);
GTexture* ghw_CreateTextureFromMipLevels(const char* name, const uint8_t* indices,
                                         const uint32_t* palette, int32_t width, int32_t height,
                                         uint32_t unused, uint32_t flags);
int32_t ghw_UpdateTexture(GTexture* tex, const uint32_t* pixels);   // -65279 for null
int32_t ghw_ReleaseTexture(GTexture* tex);                          // -65279 if not live
GTexture* ghw_FindTexture(const char* name);                        // exact name, else 0
int32_t ghw_IsTexture(const GTexture* tex);
void ghw_DestroyAllTextures();
void ghw_ResetTextureFrameStats();
uint32_t ghw_GetTextureBytes(int32_t which);                        // 1 all live, 2 used this frame
void ghw_AddTextureBytes(int64_t delta);                            // volumes and cubes count too
void ghw_SetTextureLimits(uint32_t maxWidth, uint32_t maxHeight);
