#pragma once
// Materials of the graphics library: up to four layer textures, a flags word
// whose low 14 bits are the permutation key and whose upper bits switch render
// states, and optionally a pixel shader. Stage set-ups come from the shared
// permutation cache (built and validated from the key, or given explicitly).
// A material owns neither its textures nor its shader nor its cache entry.
#include "glib2/device/ghw.h"

class GTexture;
struct GPermEntry;

// 41 words: stage count, source blend, destination blend, blending on, then per
// stage: alpha op, alpha args 0-2, colour op, colour args 0-2, result to TEMP.
struct GStageDesc {
    uint32_t w[41];
};
using GhwStageDesc = GStageDesc; // the name other subsystems use for it

// MaterialFlags above the key
enum : uint32_t {
    GMAT_KEY_MASK = 0x3FFF,
    GMAT_SPECULAR = 0x10000,
    GMAT_FOG = 0x20000,
    GMAT_ALPHATEST = 0x40000,
    GMAT_NO_DEPTH_WRITE = 0x100000,
    GMAT_NO_DEPTH_TEST = 0x200000,
    GMAT_NO_CULL = 0x400000,
    GMAT_CLAMP0 = 0x1000000,
    GMAT_CLAMP1 = 0x2000000,
};

class GMaterial {
public:
    GResource res;
    GTexture* layer[4] = {};
    uint32_t flags = 0;
    uint32_t flags2 = 0; // 0 one texture, the second flags word, 0xFFFFFFFF explicit
    GPermEntry* permutation = nullptr;
    int32_t stencilPreset = 0;
    uint32_t pixelShader = 0;
    GMaterial* next = nullptr;

    int32_t Select(uint32_t extraFlags);
    void SetFlags(uint32_t f);
    void SetFlags2(uint32_t f, uint32_t f2);
    void SetStageDesc(const GStageDesc* desc, uint32_t f);
    void BindTextures();
    void SetLayer0(GTexture* t) { layer[0] = t; }
    void SetLayer1(GTexture* t) { layer[1] = t; }
    void SetLayer2(GTexture* t) { layer[2] = t; }
    void SetLayer3(GTexture* t) { layer[3] = t; }
    void SetPixelShader(uint32_t handle) { pixelShader = handle; }
};

[[nodiscard]] GMaterial* ghw_CreateMaterial(GTexture* tex, uint32_t flags);
[[nodiscard]] GMaterial* ghw_CreateMaterial2(GTexture* tex0, GTexture* tex1, uint32_t flags, uint32_t flags2);
[[nodiscard]] GMaterial* ghw_CreateStageMaterial1(GTexture* tex, const GStageDesc* desc, uint32_t flags);
[[nodiscard]] GMaterial* ghw_CreateStageMaterial2(GTexture* tex0, GTexture* tex1, const GStageDesc* desc,
                                                  uint32_t flags);
[[nodiscard]] GMaterial* ghw_CreateShaderMaterial4(GTexture* tex0, GTexture* tex1, GTexture* tex2, GTexture* tex3,
                                                   const GStageDesc* desc, uint32_t pixelShader, uint32_t flags);
[[nodiscard]] GMaterial* ghw_CreateShaderMaterial2(GTexture* tex0, GTexture* tex1, const GStageDesc* desc,
                                                   uint32_t pixelShader, uint32_t flags);
int32_t ghw_SelectMaterial(GMaterial* mat, uint32_t extraFlags); // -65279 for null
int32_t ghw_ReleaseMaterial(GMaterial* mat);                     // -65279 if not live
int32_t ghw_IsMaterial(const GMaterial* mat);
// Destroys every material and empties the permutation cache.
void ghw_DestroyAllMaterials();
// One stage, colour and alpha SELECTARG1 of DIFFUSE, blending off; blend states always sent.
void ghw_ApplyDefaultPermutation();
void ghw_ApplyPermutation(const GStageDesc* desc);
// Blend enable and factors, sent only when they change (unless alwaysSendBlendStates).
void ghw_ApplyBlendStates(const GStageDesc* desc);
void ghw_SetMaxTextureStages(uint32_t count);
// Entries used in the permutation cache.
uint32_t ghw_GetPermutationCount();
// The six default materials (kinds 1-6).
void ghw_CreateDefaultMaterials();
