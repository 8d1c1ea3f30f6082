// Materials: stage set-ups from the shared permutation cache, applied on
// selection together with the render states of the flags.
#include "glib2/resources/material.h"

#include "glib2/device/ghw_internal.h"
#include "glib2/perm/permcache.h"
#include "glib2/resources/texture.h"

#include <cstring>
#include <new>

namespace {

// Live materials are linked through next, newest first. Handles are checked against this list by
// address, g_defaults points into it, and a material's permutation belongs to g_cache, so the
// materials must be gone before the cache is cleared.
GMaterial* g_materials = nullptr;
GMaterial* g_defaults[6] = {};
uint32_t g_maxStages = 2;
// 0xFFFFFFFF stands for nothing sent yet: it differs from a switch of 0 or 1, so the next
// sendBlend sends the switch.
uint32_t g_lastBlendOn = 0xFFFFFFFFu, g_lastSrc = 0xFFFFFFFFu, g_lastDst = 0xFFFFFFFFu;
GPermCache g_cache;
GPermBuilder g_builder;
bool g_builderReady = false;

void applyCb(void*, const GStageDesc* d) { ghw_ApplyPermutation(d); }
int32_t validateCb(void*, uint32_t* passes)
{
    GpuDevice* dev = ghw_GetDevice();
    // With no device there is nothing to ask, so one pass and 0 are reported and *passes is still
    // set.
    if (!dev) {
        *passes = 1;
        return 0;
    }
    return dev->ValidateDevice(passes);
}
void resendCb(void*) { ghw_ForceStates(); }
void logCb(void*, const char* line) { ghw_WriteLog(line); }

// The builder reads the device's switches as they are now; its working
// descriptions carry over from build to build.
GPermBuilder* builder()
{
    GPermDevice d{};
    d.modulate2x = g_ghwDevice.modulate2x;
    d.noTwoStageSetups = g_ghwDevice.quirks.noTwoStageSetups;
    d.noStage1CurrentArg = g_ghwDevice.quirks.noStage1CurrentArg;
    d.forcedList = g_ghwDevice.quirks.forcedPermutationList;
    d.apply = applyCb;
    d.validate = validateCb;
    d.resendStates = resendCb;
    d.log = logCb;
    if (!g_builderReady) {
        ghw_PermInitBuilder(&g_builder, &d);
        g_builderReady = true;
    }
    // Refreshed on each call, so a quirk changed after one build counts in the next.
    // ghw_PermInitBuilder runs once because the working descriptions must survive.
    g_builder.dev = d;
    return &g_builder;
}

// Nine words per stage: operation and three arguments for alpha, the same for colour, and the TEMP
// switch. Stage 2 therefore starts 18 words after GPERM_W_STAGE0.
int stageBase(int s) { return GPERM_W_STAGE0 + 9 * s; }

void sendBlend(const GStageDesc* d, bool always)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return;
    uint32_t on = d->w[GPERM_W_BLEND], src = d->w[GPERM_W_SRC], dst = d->w[GPERM_W_DST];
    if (always || g_ghwDevice.quirks.alwaysSendBlendStates) {
        dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, on);
        if (on) {
            dev->SetRenderState(GPU_RS_SRCBLEND, src);
            dev->SetRenderState(GPU_RS_DESTBLEND, dst);
        }
    } else {
        if (on != g_lastBlendOn)
            dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, on);
        if (on && (src != g_lastSrc || dst != g_lastDst)) {
            dev->SetRenderState(GPU_RS_SRCBLEND, src);
            dev->SetRenderState(GPU_RS_DESTBLEND, dst);
        }
    }
    g_lastBlendOn = on;
    g_lastSrc = src;
    g_lastDst = dst;
}

// The material is in the list before its layers and flags are set; callers fill these in next.
// Null when memory runs out.
GMaterial* newMaterial()
{
    GMaterial* m = new (std::nothrow) GMaterial;
    if (!m)
        return nullptr;
    ghw_RegisterObject(&m->res, GHW_TYPE_MATERIAL);
    m->next = g_materials;
    g_materials = m;
    return m;
}

} // namespace

// A count of 0 becomes 1. The limit decides whether BindTextures touches stages 2 and 3; stages 0
// and 1 are handled whatever it is.
void ghw_SetMaxTextureStages(uint32_t count) { g_maxStages = count ? count : 1; }

uint32_t ghw_GetPermutationCount() { return g_cache.count; }

void ghw_ApplyBlendStates(const GStageDesc* d)
{
    if (d)
        sendBlend(d, false);
}

void ghw_ApplyPermutation(const GStageDesc* d)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev || !d)
        return;
    sendBlend(d, false);
    uint32_t count = d->w[GPERM_W_COUNT];
    for (uint32_t s = 0; s < 4; s++) {
        int b = stageBase(int(s));
        if (s < count) {
            dev->SetTextureStageState(s, GPU_TSS_ALPHAOP, d->w[b + GPERM_S_ALPHAOP]);
            dev->SetTextureStageState(s, GPU_TSS_ALPHAARG1, d->w[b + GPERM_S_ALPHAARG1]);
            dev->SetTextureStageState(s, GPU_TSS_ALPHAARG2, d->w[b + GPERM_S_ALPHAARG2]);
            dev->SetTextureStageState(s, GPU_TSS_COLOROP, d->w[b + GPERM_S_COLOROP]);
            dev->SetTextureStageState(s, GPU_TSS_COLORARG1, d->w[b + GPERM_S_COLORARG1]);
            dev->SetTextureStageState(s, GPU_TSS_COLORARG2, d->w[b + GPERM_S_COLORARG2]);
            dev->SetTextureStageState(s, GPU_TSS_RESULTARG, d->w[b + GPERM_S_TOTEMP] ? GPU_TA_TEMP : GPU_TA_CURRENT);
            if (s == 1) {
                // A zero word is not sent, and the device keeps its earlier third argument;
                // operations with two arguments do not read it.
                if (d->w[b + GPERM_S_ALPHAARG0])
                    dev->SetTextureStageState(s, GPU_TSS_ALPHAARG0, d->w[b + GPERM_S_ALPHAARG0]);
                if (d->w[b + GPERM_S_COLORARG0])
                    dev->SetTextureStageState(s, GPU_TSS_COLORARG0, d->w[b + GPERM_S_COLORARG0]);
            }
        } else if (s == 1 || (s == 2 && g_maxStages >= 2) || (s == 3 && g_maxStages >= 3)) {
            // A stage keeps its set-up until it is changed, so a one-stage description must switch
            // stage 1 off, or the second stage of the material before it would still be applied.
            dev->SetTextureStageState(s, GPU_TSS_ALPHAOP, GPU_TOP_DISABLE);
            dev->SetTextureStageState(s, GPU_TSS_COLOROP, GPU_TOP_DISABLE);
        }
    }
}

void ghw_ApplyDefaultPermutation()
{
    // The zeroed description leaves the TEMP word at 0, so stage 0 writes its result to CURRENT
    // and the diffuse colour comes out unchanged.
    GStageDesc d{};
    d.w[GPERM_W_COUNT] = 1;
    d.w[GPERM_W_SRC] = GPU_BLEND_ONE;
    d.w[GPERM_W_DST] = GPU_BLEND_ZERO;
    d.w[GPERM_W_BLEND] = 0;
    int b = stageBase(0);
    d.w[b + GPERM_S_ALPHAOP] = d.w[b + GPERM_S_COLOROP] = GPU_TOP_SELECTARG1;
    d.w[b + GPERM_S_ALPHAARG1] = d.w[b + GPERM_S_COLORARG1] = GPU_TA_DIFFUSE;
    d.w[b + GPERM_S_ALPHAARG2] = d.w[b + GPERM_S_COLORARG2] = GPU_TA_CURRENT;
    // sent whatever was sent before, and recorded
    sendBlend(&d, true);
    ghw_ApplyPermutation(&d);
}

void GMaterial::BindTextures()
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return;
    for (int s = 0; s < 4; s++) {
        // With the default limit of 2, stages 2 and 3 are skipped and keep whatever texture they
        // had.
        if ((s == 2 && g_maxStages < 3) || (s == 3 && g_maxStages < 4))
            continue;
        GTexture* t = layer[s];
        int32_t active = 0;
        if (s == 0 || s == 1) {
            // Overrides 2 and 3 belong to stages 0 and 1. An active override without a texture
            // replaces the layer too, so the stage ends up unbound.
            GTexture* o = ghw_GetMaterialOverrideTexture(2 + s, &active);
            if (active)
                t = o;
        }
        // The material does not own its textures, so a layer can outlast its texture.
        // ghw_IsTexture is asked before t is read, and a layer it refuses is bound as none.
        if (t && ghw_IsTexture(t)) {
            t->CountUse(ghw_GetFrameCounter());
            dev->SetTexture(uint32_t(s), t->texture);
            ghw_SetWanted(GHW_RS_FILTER0 + s, (t->flags & GTEX_POINT) ? 0 : 1);
            ghw_SetWanted(GHW_RS_CLAMP0 + s, (t->flags & GTEX_CLAMP) ? 1 : 0);
        } else {
            dev->SetTexture(uint32_t(s), nullptr);
        }
    }
}

// The layers must be set first: textures are bound before the permutation is attached, so that
// validation of a new set-up finds them in their stages. Creating a material therefore changes the
// device's texture bindings. Bits above the key do not reach the cache: 0x200021 and 0x21 both
// look up key 0x21.
void GMaterial::SetFlags(uint32_t f)
{
    flags = f;
    flags2 = 0;
    BindTextures();
    permutation = ghw_PermAttachS(&g_cache, builder(), f & GMAT_KEY_MASK);
}

void GMaterial::SetFlags2(uint32_t f, uint32_t f2)
{
    flags = f;
    flags2 = f2;
    BindTextures();
    permutation = ghw_PermAttachD(&g_cache, builder(), f & GMAT_KEY_MASK, f2);
}

void GMaterial::SetStageDesc(const GStageDesc* desc, uint32_t f)
{
    flags = f;
    flags2 = 0xFFFFFFFFu;
    BindTextures();
    // Without a description the permutation is null, and Select then leaves stages and blending as
    // they were.
    permutation = desc ? ghw_PermAttachDesc(&g_cache, builder(), desc) : nullptr;
}

GMaterial* ghw_CreateMaterial(GTexture* tex, uint32_t flags)
{
    GMaterial* m = newMaterial();
    if (!m)
        return nullptr;
    m->layer[0] = tex;
    m->SetFlags(flags);
    return m;
}

GMaterial* ghw_CreateMaterial2(GTexture* tex0, GTexture* tex1, uint32_t flags, uint32_t flags2)
{
    GMaterial* m = newMaterial();
    if (!m)
        return nullptr;
    m->layer[0] = tex0;
    m->layer[1] = tex1;
    m->SetFlags2(flags, flags2);
    return m;
}

GMaterial* ghw_CreateStageMaterial1(GTexture* tex, const GStageDesc* desc, uint32_t flags)
{
    GMaterial* m = newMaterial();
    if (!m)
        return nullptr;
    if (tex)
        m->layer[0] = tex;
    m->SetStageDesc(desc, flags);
    return m;
}

GMaterial* ghw_CreateStageMaterial2(GTexture* tex0, GTexture* tex1, const GStageDesc* desc, uint32_t flags)
{
    GMaterial* m = newMaterial();
    if (!m)
        return nullptr;
    if (tex0)
        m->layer[0] = tex0;
    if (tex1)
        m->layer[1] = tex1;
    m->SetStageDesc(desc, flags);
    return m;
}

GMaterial* ghw_CreateShaderMaterial4(GTexture* tex0, GTexture* tex1, GTexture* tex2, GTexture* tex3,
                                     const GStageDesc* desc, uint32_t pixelShader, uint32_t flags)
{
    GMaterial* m = newMaterial();
    if (!m)
        return nullptr;
    GTexture* t[4] = {tex0, tex1, tex2, tex3};
    for (int i = 0; i < 4; i++)
        if (t[i])
            m->layer[i] = t[i];
    m->SetStageDesc(desc, flags);
    m->SetPixelShader(pixelShader);
    return m;
}

GMaterial* ghw_CreateShaderMaterial2(GTexture* tex0, GTexture* tex1, const GStageDesc* desc, uint32_t pixelShader,
                                     uint32_t flags)
{
    return ghw_CreateShaderMaterial4(tex0, tex1, nullptr, nullptr, desc, pixelShader, flags);
}

// Binds the textures, sends the stage set-up, then collects the wanted render states and sends
// them together at the end. The extra flags can add to the material's flags but not remove any:
// 0x200021 with GMAT_NO_DEPTH_WRITE gives 0x300021, so depth writing and depth testing are both
// off.
int32_t GMaterial::Select(uint32_t extra)
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return 0;
    if (!pixelShader)
        dev->SetPixelShader(0);
    BindTextures();
    if (permutation) {
        // A pixel shader takes the place of the texture stages, so just the blending words of the
        // permutation are used.
        if (pixelShader)
            ghw_ApplyBlendStates(&permutation->desc);
        else
            ghw_ApplyPermutation(&permutation->desc);
    }
    uint32_t f = extra | flags;
    ghw_SetWanted(GHW_RS_DEPTHWRITE, (f & GMAT_NO_DEPTH_WRITE) ? 0 : 1);
    ghw_SetWanted(GHW_RS_DEPTHTEST, (f & GMAT_NO_DEPTH_TEST) ? 0 : 1);
    ghw_SetWanted(GHW_RS_ALPHATEST, (f & GMAT_ALPHATEST) ? 1 : 0);
    ghw_SetWanted(GHW_RS_FOG, (f & GMAT_FOG) ? 1 : 0);
    ghw_SetWanted(GHW_RS_SPECULAR, (f & GMAT_SPECULAR) ? 1 : 0);
    // Must come after BindTextures, which sets the clamp states from the textures. These flags can
    // force clamping on, not off.
    if (f & GMAT_CLAMP0)
        ghw_SetWanted(GHW_RS_CLAMP0, 1);
    if (f & GMAT_CLAMP1)
        ghw_SetWanted(GHW_RS_CLAMP1, 1);
    ghw_SetWanted(GHW_RS_TEXTUREFACTOR, ghw_GetTextureFactor());
    int32_t active = 0;
    // Override 1, while active, replaces the material's own stencil preset.
    uint32_t ov = ghw_GetMaterialOverride(1, &active);
    ghw_SetWanted(GHW_RS_STENCIL, active ? ov : uint32_t(stencilPreset));
    uint32_t cull = (f & GMAT_NO_CULL) ? GPU_CULL_NONE : ghw_GetCullReverse() ? GPU_CULL_CW : GPU_CULL_CCW;
    ghw_SetWanted(GHW_RS_CULL, cull);
    dev->SetPixelShader(pixelShader);
    ghw_ApplyRenderStates();
    return 0;
}

int32_t ghw_SelectMaterial(GMaterial* mat, uint32_t extraFlags)
{
    if (!mat)
        return GHW_ERR_BADHANDLE;
    return mat->Select(extraFlags);
}

int32_t ghw_IsMaterial(const GMaterial* mat)
{
    for (GMaterial* m = g_materials; m; m = m->next)
        if (m == mat)
            return 1;
    return 0;
}

int32_t ghw_ReleaseMaterial(GMaterial* mat)
{
    // ghw_IsMaterial compares addresses, so a pointer that is not in the list is refused without
    // being read.
    if (!mat || !ghw_IsMaterial(mat))
        return GHW_ERR_BADHANDLE;
    for (GMaterial** p = &g_materials; *p; p = &(*p)->next)
        if (*p == mat) {
            *p = mat->next;
            break;
        }
    // A released default material leaves an empty slot, so ghw_GetDefaultMaterial returns null for
    // it and not a dangling pointer.
    for (auto& d : g_defaults)
        if (d == mat)
            d = nullptr;
    ghw_UnregisterObject(&mat->res);
    delete mat;
    return 0;
}

void ghw_DestroyAllMaterials()
{
    // Each release unlinks the head, which ends the loop. The cache is cleared afterwards because
    // the materials point to its entries.
    while (g_materials)
        ghw_ReleaseMaterial(g_materials);
    for (auto& d : g_defaults)
        d = nullptr;
    ghw_PermCacheClear(&g_cache);
    g_lastBlendOn = g_lastSrc = g_lastDst = 0xFFFFFFFFu;
}

void ghw_CreateDefaultMaterials()
{
    // In the order of kinds 1 to 6. Kind 5, for example, is 0x200021: key 0x21 with
    // GMAT_NO_DEPTH_TEST. None has a texture.
    static const uint32_t kFlags[6] = {0x80200, 0x221, 0x226, 0x228, 0x200021, 0x222};
    for (int i = 0; i < 6; i++)
        g_defaults[i] = ghw_CreateMaterial(nullptr, kFlags[i]);
}

GMaterial* ghw_GetDefaultMaterial(int32_t kind)
{
    if (kind < 1 || kind > 6)
        return nullptr;
    return g_defaults[kind - 1];
}
