// Materials: a stage set-up from the key, applied on selection with the render states.
#include "glib2/resources/material.h"

#include "glib2/device/ghw_internal.h"
#include "glib2/resources/texture.h"

#include <cstring>
#include <new>

namespace {

GMaterial* g_materials = nullptr;
GMaterial* g_defaults[6] = {};
uint32_t g_maxStages = 2;
uint32_t g_lastBlendOn = 0xFFFFFFFFu, g_lastSrc = 0xFFFFFFFFu, g_lastDst = 0xFFFFFFFFu;

enum { W_COUNT = 0, W_SRC = 1, W_DST = 2, W_BLEND = 3 };
int stageBase(int s) { return 4 + 9 * s; }

uint32_t modulate() { return g_ghwDevice.modulate2x ? GPU_TOP_MODULATE2X : GPU_TOP_MODULATE; }

void setBlend(GStageDesc* d, uint32_t mode)
{
    static const uint32_t kBlend[14][3] = {
        {GPU_BLEND_ONE, GPU_BLEND_ZERO, 0}, {GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA, 1},
        {GPU_BLEND_ONE, GPU_BLEND_ONE, 1}, {GPU_BLEND_ZERO, GPU_BLEND_INVSRCALPHA, 1},
        {GPU_BLEND_DESTCOLOR, GPU_BLEND_ONE, 1}, {GPU_BLEND_SRCALPHA, GPU_BLEND_ZERO, 1},
        {GPU_BLEND_ZERO, GPU_BLEND_SRCCOLOR, 1}, {GPU_BLEND_ZERO, GPU_BLEND_ONE, 1},
        {GPU_BLEND_DESTCOLOR, GPU_BLEND_SRCCOLOR, 1}, {GPU_BLEND_SRCCOLOR, GPU_BLEND_ZERO, 1},
        {GPU_BLEND_SRCCOLOR, GPU_BLEND_ONE, 1}, {GPU_BLEND_ONE, GPU_BLEND_SRCALPHA, 1},
        {GPU_BLEND_ONE, GPU_BLEND_INVSRCALPHA, 1}, {GPU_BLEND_SRCALPHA, GPU_BLEND_SRCCOLOR, 1}};
    if (mode >= 14) return;
    d->w[W_SRC] = kBlend[mode][0];
    d->w[W_DST] = kBlend[mode][1];
    d->w[W_BLEND] = kBlend[mode][2];
}

// The first variant of each alpha mode; T is TEXTURE on stage 0, CURRENT later.
void setAlpha(GStageDesc* d, int stage, uint32_t mode, bool passThrough)
{
    uint32_t T = (stage == 0 || (mode & 0x80000000u)) ? GPU_TA_TEXTURE : GPU_TA_CURRENT;
    uint32_t op = 0, a1 = 0, a2 = 0;
    if (passThrough) { op = GPU_TOP_SELECTARG1; a1 = GPU_TA_CURRENT; a2 = GPU_TA_DIFFUSE; }
    else switch (mode & 0xF0) {
    case 0x00: case 0x10: op = GPU_TOP_SELECTARG2; a1 = GPU_TA_DIFFUSE; a2 = GPU_TA_TFACTOR; break;
    case 0x20: op = GPU_TOP_SELECTARG2; a1 = T; a2 = GPU_TA_DIFFUSE; break;
    case 0x30: op = GPU_TOP_SELECTARG1; a1 = T; a2 = GPU_TA_CURRENT; break;
    case 0x40: op = GPU_TOP_MODULATE; a1 = T; a2 = GPU_TA_TFACTOR; break;
    case 0x50: op = GPU_TOP_MODULATE; a1 = T; a2 = GPU_TA_DIFFUSE; break;
    case 0x60: op = GPU_TOP_SELECTARG1; a1 = GPU_TA_TEXTURE; a2 = GPU_TA_CURRENT; break;
    case 0xD0: op = GPU_TOP_ADD; a1 = GPU_TA_DIFFUSE; a2 = GPU_TA_TEXTURE; break;
    case 0xE0: op = GPU_TOP_SUBTRACT; a1 = GPU_TA_CURRENT; a2 = GPU_TA_TEXTURE; break;
    case 0xF0: op = GPU_TOP_MODULATE; a1 = GPU_TA_CURRENT; a2 = GPU_TA_TEXTURE; break;
    default: return; // modes 0x70-0xC0 set nothing
    }
    int b = stageBase(stage);
    d->w[b + 0] = op;
    d->w[b + 2] = a1;
    d->w[b + 3] = a2;
}

void setColour(GStageDesc* d, int stage, uint32_t mode, bool passThrough)
{
    uint32_t T = stage == 0 ? GPU_TA_TEXTURE : GPU_TA_CURRENT;
    uint32_t op = 0, a1 = 0, a2 = 0, M = modulate();
    if (passThrough) { op = GPU_TOP_SELECTARG1; a1 = GPU_TA_CURRENT; a2 = GPU_TA_DIFFUSE; }
    else switch (mode & 0x3F00) {
    case 0x100: op = GPU_TOP_SELECTARG1; a1 = GPU_TA_TFACTOR; a2 = GPU_TA_DIFFUSE; break;
    case 0x200: op = GPU_TOP_SELECTARG2; a1 = GPU_TA_TFACTOR; a2 = GPU_TA_DIFFUSE; break;
    case 0x300: op = M; a1 = GPU_TA_DIFFUSE; a2 = GPU_TA_TFACTOR; break;
    case 0x400: op = GPU_TOP_SELECTARG1; a1 = T; a2 = GPU_TA_CURRENT; break;
    case 0x500: op = M; a1 = T; a2 = GPU_TA_TFACTOR; break;
    case 0x600: op = M; a1 = T; a2 = GPU_TA_DIFFUSE; break;
    case 0x700: op = GPU_TOP_MODULATE; a1 = T | GPU_TA_ALPHAREPLICATE; a2 = GPU_TA_DIFFUSE; break;
    case 0x800: op = GPU_TOP_DOTPRODUCT3; a1 = T; a2 = GPU_TA_TFACTOR; break;
    case 0x900: op = GPU_TOP_DOTPRODUCT3; a1 = T; a2 = GPU_TA_DIFFUSE; break;
    case 0xD00: op = GPU_TOP_ADD; a1 = GPU_TA_DIFFUSE; a2 = GPU_TA_TEXTURE; break;
    case 0xE00: op = GPU_TOP_SUBTRACT; a1 = GPU_TA_CURRENT; a2 = GPU_TA_TEXTURE; break;
    case 0xF00: op = M; a1 = GPU_TA_CURRENT; a2 = GPU_TA_TEXTURE; break;
    case 0x1000: op = GPU_TOP_MODULATE; a1 = GPU_TA_CURRENT; a2 = GPU_TA_CURRENT; break;
    case 0x2000: op = M; a1 = T; a2 = T | GPU_TA_ALPHAREPLICATE; break;
    default: return;
    }
    int b = stageBase(stage);
    d->w[b + 4] = op;
    d->w[b + 6] = a1;
    d->w[b + 7] = a2;
}

void applyBlend(const GStageDesc* d, bool always)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev) return;
    uint32_t on = d->w[W_BLEND], src = d->w[W_SRC], dst = d->w[W_DST];
    if (always || g_ghwDevice.quirks.alwaysSendBlendStates) {
        dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, on);
        if (on) {
            dev->SetRenderState(GPU_RS_SRCBLEND, src);
            dev->SetRenderState(GPU_RS_DESTBLEND, dst);
        }
    } else {
        if (on != g_lastBlendOn) dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, on);
        if (on && (src != g_lastSrc || dst != g_lastDst)) {
            dev->SetRenderState(GPU_RS_SRCBLEND, src);
            dev->SetRenderState(GPU_RS_DESTBLEND, dst);
        }
    }
    g_lastBlendOn = on;
    if (on || always) { g_lastSrc = src; g_lastDst = dst; }
}

GMaterial* newMaterial()
{
    GMaterial* m = new (std::nothrow) GMaterial;
    if (!m) return nullptr;
    ghw_RegisterObject(&m->res, GHW_TYPE_MATERIAL);
    m->next = g_materials;
    g_materials = m;
    return m;
}

void bindTextures(GMaterial* m)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev) return;
    for (int s = 0; s < 4; s++) {
        if ((s == 2 && g_maxStages < 3) || (s == 3 && g_maxStages < 4)) continue;
        GTexture* t = m->layer[s];
        int32_t active = 0;
        if (s == 0 || s == 1) {
            uint32_t v = ghw_GetMaterialOverride(2 + s, &active);
            if (active) t = reinterpret_cast<GTexture*>(uintptr_t(v));
        }
        if (t && ghw_IsTexture(t)) {
            t->CountUse(ghw_GetFrameCounter());
            dev->SetTexture(uint32_t(s), t->texture);
            ghw_SetWanted(GHW_RS_FILTER0 + s, (t->flags & 0x2) ? 0 : 1);
            ghw_SetWanted(GHW_RS_CLAMP0 + s, (t->flags & 0x1) ? 1 : 0);
        } else {
            dev->SetTexture(uint32_t(s), nullptr);
        }
    }
}

} // namespace

void ghw_SetMaxTextureStages(uint32_t count) { g_maxStages = count ? count : 1; }

void ghw_ApplyPermutation(const GStageDesc* d)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev || !d) return;
    applyBlend(d, false);
    uint32_t count = d->w[W_COUNT];
    for (uint32_t s = 0; s < 4; s++) {
        int b = stageBase(int(s));
        if (s < count) {
            dev->SetTextureStageState(s, GPU_TSS_ALPHAOP, d->w[b + 0]);
            dev->SetTextureStageState(s, GPU_TSS_ALPHAARG1, d->w[b + 2]);
            dev->SetTextureStageState(s, GPU_TSS_ALPHAARG2, d->w[b + 3]);
            dev->SetTextureStageState(s, GPU_TSS_COLOROP, d->w[b + 4]);
            dev->SetTextureStageState(s, GPU_TSS_COLORARG1, d->w[b + 6]);
            dev->SetTextureStageState(s, GPU_TSS_COLORARG2, d->w[b + 7]);
            dev->SetTextureStageState(s, GPU_TSS_RESULTARG, d->w[b + 8] ? GPU_TA_TEMP : GPU_TA_CURRENT);
            if (s == 1) {
                if (d->w[b + 1]) dev->SetTextureStageState(s, GPU_TSS_ALPHAARG0, d->w[b + 1]);
                if (d->w[b + 5]) dev->SetTextureStageState(s, GPU_TSS_COLORARG0, d->w[b + 5]);
            }
        } else if (s == 1 || (s == 2 && g_maxStages >= 2) || (s == 3 && g_maxStages >= 3)) {
            dev->SetTextureStageState(s, GPU_TSS_ALPHAOP, GPU_TOP_DISABLE);
            dev->SetTextureStageState(s, GPU_TSS_COLOROP, GPU_TOP_DISABLE);
        }
    }
}

void ghw_ApplyDefaultPermutation()
{
    GStageDesc d{};
    d.w[W_COUNT] = 1;
    d.w[W_SRC] = GPU_BLEND_ONE;
    d.w[W_DST] = GPU_BLEND_ZERO;
    d.w[W_BLEND] = 0;
    int b = stageBase(0);
    d.w[b + 0] = d.w[b + 4] = GPU_TOP_SELECTARG1;
    d.w[b + 2] = d.w[b + 6] = GPU_TA_DIFFUSE;
    d.w[b + 3] = d.w[b + 7] = GPU_TA_CURRENT;
    applyBlend(&d, true);
    uint32_t save = g_ghwDevice.quirks.alwaysSendBlendStates;
    g_ghwDevice.quirks.alwaysSendBlendStates = 1;
    ghw_ApplyPermutation(&d);
    g_ghwDevice.quirks.alwaysSendBlendStates = int32_t(save);
}

GMaterial* ghw_CreateMaterial(GTexture* tex, uint32_t flags)
{
    GMaterial* m = newMaterial();
    if (!m) return nullptr;
    m->layer[0] = tex;
    m->flags = flags;
    m->flags2 = 0;
    uint32_t key = flags & 0x3FFF;
    m->desc.w[W_COUNT] = 1;
    setBlend(&m->desc, key & 15);
    setAlpha(&m->desc, 0, key & 0xF0, false);
    setColour(&m->desc, 0, key, false);
    m->hasPermutation = 1;
    bindTextures(m);
    ghw_ApplyPermutation(&m->desc);
    return m;
}

GMaterial* ghw_CreateMaterial2(GTexture* tex0, GTexture* tex1, uint32_t flags, uint32_t flags2)
{
    GMaterial* m = newMaterial();
    if (!m) return nullptr;
    m->layer[0] = tex0;
    m->layer[1] = tex1;
    m->flags = flags;
    m->flags2 = flags2;
    uint32_t key = flags & 0x3FFF, am = key & 0xF0;
    m->desc.w[W_COUNT] = 2;
    setBlend(&m->desc, key & 15);
    setAlpha(&m->desc, 0, am, false);
    setColour(&m->desc, 0, (key & 0x2000) ? 0x2000 : key, false);
    if (flags2 == 7) setAlpha(&m->desc, 1, am | 0x80000000u, false);
    else if (flags2 == 8 || am == 0x20) setAlpha(&m->desc, 1, 0, true);
    else setAlpha(&m->desc, 1, am == 0x60 ? 0x60 : 0xF0, false);
    setColour(&m->desc, 1, 0xF00, false);
    m->hasPermutation = 1;
    bindTextures(m);
    ghw_ApplyPermutation(&m->desc);
    return m;
}

GMaterial* ghw_CreateStageMaterial1(GTexture* tex, const GStageDesc* desc, uint32_t flags)
{
    return ghw_CreateStageMaterial2(tex, nullptr, desc, flags);
}

GMaterial* ghw_CreateStageMaterial2(GTexture* tex0, GTexture* tex1, const GStageDesc* desc, uint32_t flags)
{
    GMaterial* m = newMaterial();
    if (!m) return nullptr;
    m->layer[0] = tex0;
    m->layer[1] = tex1;
    m->flags = flags;
    m->flags2 = 0xFFFFFFFFu;
    if (desc) {
        m->desc = *desc;
        m->hasPermutation = 1;
        bindTextures(m);
        ghw_ApplyPermutation(&m->desc);
    }
    return m;
}

int32_t GMaterial::Select(uint32_t extra)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev) return 0;
    if (!pixelShader) dev->SetPixelShader(0);
    bindTextures(this);
    if (hasPermutation) {
        if (pixelShader) applyBlend(&desc, false);
        else ghw_ApplyPermutation(&desc);
    }
    uint32_t f = extra | flags;
    ghw_SetWanted(GHW_RS_DEPTHWRITE, (f & 0x100000) ? 0 : 1);
    ghw_SetWanted(GHW_RS_DEPTHTEST, (f & 0x200000) ? 0 : 1);
    ghw_SetWanted(GHW_RS_ALPHATEST, (f & 0x40000) ? 1 : 0);
    ghw_SetWanted(GHW_RS_FOG, (f & 0x20000) ? 1 : 0);
    ghw_SetWanted(GHW_RS_SPECULAR, (f & 0x10000) ? 1 : 0);
    if (f & 0x1000000) ghw_SetWanted(GHW_RS_CLAMP0, 1);
    if (f & 0x2000000) ghw_SetWanted(GHW_RS_CLAMP1, 1);
    ghw_SetWanted(GHW_RS_TEXTUREFACTOR, ghw_GetTextureFactor());
    int32_t active = 0;
    uint32_t ov = ghw_GetMaterialOverride(1, &active);
    ghw_SetWanted(GHW_RS_STENCIL, active ? ov : uint32_t(stencilPreset));
    uint32_t cull = (f & 0x400000) ? GPU_CULL_NONE : ghw_GetCullReverse() ? GPU_CULL_CW : GPU_CULL_CCW;
    ghw_SetWanted(GHW_RS_CULL, cull);
    dev->SetPixelShader(pixelShader);
    ghw_ApplyRenderStates();
    return 0;
}

int32_t ghw_SelectMaterial(GMaterial* mat, uint32_t extraFlags)
{
    if (!mat) return GHW_ERR_BADHANDLE;
    return mat->Select(extraFlags);
}

int32_t ghw_IsMaterial(const GMaterial* mat)
{
    for (GMaterial* m = g_materials; m; m = m->next)
        if (m == mat) return 1;
    return 0;
}

int32_t ghw_ReleaseMaterial(GMaterial* mat)
{
    if (!mat || !ghw_IsMaterial(mat)) return GHW_ERR_BADHANDLE;
    for (GMaterial** p = &g_materials; *p; p = &(*p)->next)
        if (*p == mat) { *p = mat->next; break; }
    for (auto& d : g_defaults)
        if (d == mat) d = nullptr;
    ghw_UnregisterObject(&mat->res);
    delete mat;
    return 0;
}

void ghw_DestroyAllMaterials()
{
    while (g_materials) ghw_ReleaseMaterial(g_materials);
    for (auto& d : g_defaults) d = nullptr;
    g_lastBlendOn = g_lastSrc = g_lastDst = 0xFFFFFFFFu;
}

void ghw_CreateDefaultMaterials()
{
    static const uint32_t kFlags[6] = {0x80200, 0x221, 0x226, 0x228, 0x200021, 0x222};
    for (int i = 0; i < 6; i++) g_defaults[i] = ghw_CreateMaterial(nullptr, kFlags[i]);
}

GMaterial* ghw_GetDefaultMaterial(int32_t kind)
{
    if (kind < 1 || kind > 6) return nullptr;
    return g_defaults[kind - 1];
}
