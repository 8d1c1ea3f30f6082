#pragma once
// Inside the model system: the state its files share.
#include "render/models/model.h"

#include <cstdint>

// The four device capabilities the model system uses (its own copy).
struct ModelCaps {
    bool hwTransformLight, hwVertexShaders, pixelShaders, indexedBlending;
};
extern ModelCaps model_caps;

// Settings read while a model is read and its textures are loaded.
int32_t model_PartVariant();
uint32_t model_AmbientTint();
uint32_t model_TextureFlags();
int32_t model_TextureClamp();
// Widens the software-skinning maxima with one skin batch.
void model_NoteSkinBatch(uint32_t vertices, uint32_t indices);

// A block of the model system (16-byte aligned, id 0xAAAA); null when none can be had.
void* model_Alloc(uint32_t size, const char* name);
void model_FreeBlock(void* p);

// True between model_LoadAllTextures and model_FreeAllTextures.
bool model_TexturesLoaded();

// The last step of reading: drawing paths and buffer placements.
void model_DecidePaths(ModelRecord* record);

// Little-endian fields of blocks as read.
inline uint16_t model_U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t model_U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t model_I32(const uint8_t* p) { return int32_t(model_U32(p)); }
inline int16_t model_I16(const uint8_t* p) { return int16_t(model_U16(p)); }
float model_F32(const uint8_t* p);

// Names compared without regard to case (ASCII letters).
inline bool model_SameName(const char* a, const char* b)
{
    for (;; a++, b++) {
        char x = *a >= 'a' && *a <= 'z' ? char(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? char(*b - 32) : *b;
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}
