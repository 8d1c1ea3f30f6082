#pragma once
// Materials of the graphics library. Least form: a one- or two-texture set-up
// from the key's first variants; the permutation cache arrives with materials.
#include "glib2/device/ghw.h"

class GTexture;

// 41 words: stage count, source blend, destination blend, blending on, then per
// stage: alpha op, alpha args 0-2, colour op, colour args 0-2, result to TEMP.
struct GStageDesc {
    uint32_t w[41];
};
using GhwStageDesc = GStageDesc; // the name other subsystems use for it

class GMaterial {
public:
    GResource res;
    GTexture* layer[4] = {};
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    int32_t hasPermutation = 0;
    GStageDesc desc{};
    int32_t stencilPreset = 0;
    uint32_t pixelShader = 0;
    GMaterial* next = nullptr;

    int32_t Select(uint32_t extraFlags);
};

GMaterial* ghw_CreateMaterial(GTexture* tex, uint32_t flags);
GMaterial* ghw_CreateMaterial2(GTexture* tex0, GTexture* tex1, uint32_t flags, uint32_t flags2);
GMaterial* ghw_CreateStageMaterial1(GTexture* tex, const GStageDesc* desc, uint32_t flags);
GMaterial* ghw_CreateStageMaterial2(GTexture* tex0, GTexture* tex1, const GStageDesc* desc, uint32_t flags);
int32_t ghw_SelectMaterial(GMaterial* mat, uint32_t extraFlags);     // -65279 for null
int32_t ghw_ReleaseMaterial(GMaterial* mat);                         // -65279 if not live
int32_t ghw_IsMaterial(const GMaterial* mat);
void ghw_DestroyAllMaterials();
void ghw_ApplyDefaultPermutation();
void ghw_ApplyPermutation(const GStageDesc* desc);
void ghw_SetMaxTextureStages(uint32_t count);
// The six default materials (kinds 1-6).
void ghw_CreateDefaultMaterials();
