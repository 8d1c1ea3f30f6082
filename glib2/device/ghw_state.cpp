// The render-state cache, drawing values, fog presets, coordinate modes, overrides and gamma.
#include "glib2/device/ghw_internal.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps the render states that drawing code wants apart from those the device was last sent, and
// sends the difference. ghw_SetWanted only records a value; ghw_ApplyRenderStates sends what
// changed, or everything while force is set, and then takes wanted as current. Fog and coordinate
// modes go to the device at once and are remembered separately, so after a reset
// ghw_ResetStateCache and ghw_ResendModes are both needed. The overrides and drawing values are
// plain storage that other code reads back.
struct FogPreset {
    uint32_t tableMode, vertexMode, range;
    float start, end, density;
};

// The setters of these values do not touch the device; ghw_Clear, for one, reads the clear colour
// and depth when it runs.
uint32_t g_fogColor, g_clearColor, g_drawColor, g_textureFactor;
float g_clearDepth, g_drawDepth;
GMaterial* g_drawMaterial;
// The last fog mode asked for; 0 at the start and after ghw_ForgetModes.
int32_t g_fogMode;
// One mode for each texture stage; 0 means that there is nothing to send again.
int32_t g_texMode[8];
// Fog mode 1 uses g_fogA and mode 2 uses g_fogB, which reaches three times as far.
FogPreset g_fogA, g_fogB;

uint32_t fbits(float f)
{
    uint32_t u;
    // Render states are 32-bit integers, so a float travels as its bit pattern: 1.0f becomes
    // 0x3F800000, where a cast would give 1.
    std::memcpy(&u, &f, 4);
    return u;
}

// Stencil presets: function, fail/pass operation, whether the write mask is set.
void sendStencil(GpuDevice* d, uint32_t preset)
{
    static const uint32_t kFunc[6] = {GPU_CMP_ALWAYS, GPU_CMP_ALWAYS, GPU_CMP_ALWAYS,
                                      GPU_CMP_ALWAYS, GPU_CMP_LESS,   GPU_CMP_LESS};
    static const uint32_t kOp[6] = {GPU_STENCILOP_KEEP,    GPU_STENCILOP_REPLACE, GPU_STENCILOP_INCRSAT,
                                    GPU_STENCILOP_DECRSAT, GPU_STENCILOP_REPLACE, GPU_STENCILOP_KEEP};
    // A preset above 5 sends nothing, yet the flush still marks it as current.
    if (preset > 5)
        return;
    d->SetRenderState(GPU_RS_STENCILFUNC, kFunc[preset]);
    // Stencil fail and stencil pass share one operation. With reference 0, the REPLACE presets 1
    // and 4 write zero.
    d->SetRenderState(GPU_RS_STENCILFAIL, kOp[preset]);
    d->SetRenderState(GPU_RS_STENCILPASS, kOp[preset]);
    d->SetRenderState(GPU_RS_STENCILREF, 0);
    d->SetRenderState(GPU_RS_STENCILMASK, 0xFFFFFFFFu);
    // Only preset 0 sends the write mask; the others work with the mask the device already has.
    if (preset == 0)
        d->SetRenderState(GPU_RS_STENCILWRITEMASK, 0xFFFFFFFFu);
}

void sendValue(GDevice* dev, GpuDevice* d, int i)
{
    uint32_t v = dev->wanted[i];
    switch (i) {
    case GHW_RS_DEPTHWRITE:
        d->SetRenderState(GPU_RS_ZWRITEENABLE, v ? 1 : 0);
        break;
    case GHW_RS_DEPTHTEST:
        // The test is switched off by letting every pixel pass, which leaves depth writing to its
        // own state. The cache compares only the wanted flag, so a change of depthFunc alone needs
        // a forced flush.
        d->SetRenderState(GPU_RS_ZFUNC, v ? uint32_t(dev->depthFunc) : GPU_CMP_ALWAYS);
        break;
    case GHW_RS_ALPHATEST:
        d->SetRenderState(GPU_RS_ALPHATESTENABLE, v ? 1 : 0);
        break;
    case GHW_RS_FOG:
        d->SetRenderState(GPU_RS_FOGENABLE, v ? 1 : 0);
        break;
    case GHW_RS_SPECULAR:
        d->SetRenderState(GPU_RS_SPECULARENABLE, v ? 1 : 0);
        break;
    case GHW_RS_TEXTUREFACTOR:
        d->SetRenderState(GPU_RS_TEXTUREFACTOR, v);
        break;
    case GHW_RS_CULL:
        d->SetRenderState(GPU_RS_CULLMODE, v);
        break;
    case GHW_RS_STENCIL:
        // Without stencil bits nothing is sent, though the flush still records the value.
        if (dev->stencilBits)
            sendStencil(d, v);
        break;
    case GHW_RS_FOGCOLOR:
        d->SetRenderState(GPU_RS_FOGCOLOR, v);
        break;
    default:
        // The stage number is the distance from the first state of the group, so FILTER0 to
        // FILTER3 and CLAMP0 to CLAMP3 must stay consecutive; GHW_RS_FILTER2 gives stage 2.
        if (i >= GHW_RS_FILTER0 && i <= GHW_RS_FILTER3) {
            uint32_t s = uint32_t(i - GHW_RS_FILTER0), f = v ? GPU_TEXF_LINEAR : GPU_TEXF_POINT;
            d->SetTextureStageState(s, GPU_TSS_MINFILTER, f);
            d->SetTextureStageState(s, GPU_TSS_MAGFILTER, f);
            d->SetTextureStageState(s, GPU_TSS_MIPFILTER, GPU_TEXF_POINT);
        } else if (i >= GHW_RS_CLAMP0 && i <= GHW_RS_CLAMP3) {
            uint32_t s = uint32_t(i - GHW_RS_CLAMP0), a = v ? GPU_TADDRESS_CLAMP : GPU_TADDRESS_WRAP;
            d->SetTextureStageState(s, GPU_TSS_ADDRESSU, a);
            d->SetTextureStageState(s, GPU_TSS_ADDRESSV, a);
            d->SetTextureStageState(s, GPU_TSS_ADDRESSW, a);
        }
        break;
    }
}

void sendFogPreset(GpuDevice* d, const FogPreset& p)
{
    d->SetRenderState(GPU_RS_FOGTABLEMODE, p.tableMode);
    d->SetRenderState(GPU_RS_FOGVERTEXMODE, p.vertexMode);
    d->SetRenderState(GPU_RS_FOGSTART, fbits(p.start));
    d->SetRenderState(GPU_RS_FOGEND, fbits(p.end));
    d->SetRenderState(GPU_RS_FOGDENSITY, fbits(p.density));
    d->SetRenderState(GPU_RS_RANGEFOGENABLE, p.range);
}

void sendFogMode(int32_t mode)
{
    GpuDevice* d = ghw_GetDevice();
    GDevice* dev = &g_ghwDevice;
    switch (mode) {
    case 1:
    case 2:
        if (d)
            sendFogPreset(d, mode == 1 ? g_fogA : g_fogB);
        // The colour goes through the cache, not straight to the device, so it takes effect with
        // the next ghw_ApplyRenderStates.
        dev->wanted[GHW_RS_FOGCOLOR] = g_fogColor;
        break;
    case 3:
    case 4:
    case 5:
        if (d) {
            // Modes 3 to 5 switch off both of the device's own fog formulas and differ only in
            // colour: grey, black or the colour from ghw_SetFogColor.
            d->SetRenderState(GPU_RS_FOGTABLEMODE, GPU_FOG_NONE);
            d->SetRenderState(GPU_RS_FOGVERTEXMODE, GPU_FOG_NONE);
        }
        dev->wanted[GHW_RS_FOGCOLOR] = mode == 3 ? 0xFF7F7F7Fu : mode == 4 ? 0xFF000000u : g_fogColor;
        break;
    default:
        break;
    }
}

bool sendTexMode(uint32_t stage, int32_t mode)
{
    uint32_t index, flags;
    switch (mode) {
    case 1:
        index = stage;
        flags = GPU_TTFF_DISABLE;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        // Modes 2 to 5 pick coordinate set 0 to 3 whatever the stage is; mode 4 on stage 0 reads
        // set 2.
        index = uint32_t(mode - 2);
        flags = GPU_TTFF_DISABLE;
        break;
    case 8:
        index = stage;
        flags = GPU_TTFF_COUNT2;
        break;
    case 9:
        index = stage;
        flags = GPU_TTFF_COUNT3;
        break;
    case 12:
        index = GPU_TCI_CAMERASPACEPOSITION;
        flags = GPU_TTFF_COUNT2;
        break;
    case 13:
        index = GPU_TCI_CAMERASPACEPOSITION;
        flags = GPU_TTFF_COUNT3;
        break;
    case 14:
        index = GPU_TCI_CAMERASPACEPOSITION;
        flags = GPU_TTFF_COUNT3 | GPU_TTFF_PROJECTED;
        break;
    case 16:
        index = GPU_TCI_CAMERASPACEREFLECTIONVECTOR;
        flags = GPU_TTFF_COUNT2;
        break;
    case 17:
        index = GPU_TCI_CAMERASPACEREFLECTIONVECTOR;
        flags = GPU_TTFF_COUNT3;
        break;
    case 18:
        index = GPU_TCI_CAMERASPACEREFLECTIONVECTOR;
        flags = GPU_TTFF_COUNT3 | GPU_TTFF_PROJECTED;
        break;
    default:
        // An unlisted mode, 0 included, leaves the stage as it was.
        return false;
    }
    if (GpuDevice* d = ghw_GetDevice()) {
        d->SetTextureStageState(stage, GPU_TSS_TEXCOORDINDEX, index);
        d->SetTextureStageState(stage, GPU_TSS_TEXTURETRANSFORMFLAGS, flags);
    }
    return true;
}

} // namespace

int32_t ghw_ApplyRenderStates()
{
    GDevice* dev = &g_ghwDevice;
    GpuDevice* d = dev->device;
    // A new state must be added here too: one missing from this list would be marked as current
    // below without having been sent.
    static const int kOrder[GHW_RS_COUNT] = {
        GHW_RS_DEPTHWRITE, GHW_RS_DEPTHTEST, GHW_RS_FOG,     GHW_RS_ALPHATEST, GHW_RS_SPECULAR, GHW_RS_TEXTUREFACTOR,
        GHW_RS_CULL,       GHW_RS_FILTER0,   GHW_RS_FILTER1, GHW_RS_FILTER2,   GHW_RS_FILTER3,  GHW_RS_CLAMP0,
        GHW_RS_CLAMP1,     GHW_RS_CLAMP2,    GHW_RS_CLAMP3,  GHW_RS_STENCIL,   GHW_RS_FOGCOLOR};
    if (d)
        for (int i : kOrder)
            if (dev->force || dev->wanted[i] != dev->current[i])
                sendValue(dev, d, i);
    // Done even without a device, so values set before one exists count as sent; a later device
    // needs a forced flush to get them.
    std::memcpy(dev->current, dev->wanted, sizeof dev->current);
    dev->force = 0;
    return 0;
}

void ghw_ForceStates() { g_ghwDevice.force = 1; }

void ghw_ResetStateCache()
{
    GDevice* dev = &g_ghwDevice;
    // The fill alone is not enough: a wanted value of 0xFFFFFFFF, such as an opaque white texture
    // factor, would match it and be skipped. force closes that gap.
    std::memset(dev->current, 0xFF, sizeof dev->current);
    dev->force = 1;
}

// Call it before the next flush, because a fog mode also puts its colour into the wanted states.
// Texture matrices and the alpha reference are not remembered, so they are not sent again here.
void ghw_ResendModes()
{
    // After a reset the device holds its defaults: put back what the library believes it holds.
    if (g_fogMode >= 1 && g_fogMode <= 5)
        sendFogMode(g_fogMode);
    for (uint32_t s = 0; s < 8; s++)
        if (g_texMode[s])
            sendTexMode(s, g_texMode[s]);
}

void ghw_ForgetModes()
{
    g_fogMode = 0;
    std::memset(g_texMode, 0, sizeof g_texMode);
}

void ghw_SetWanted(int32_t which, uint32_t value)
{
    if (which >= 0 && which < GHW_RS_COUNT)
        g_ghwDevice.wanted[which] = value;
}
uint32_t ghw_GetWanted(int32_t which) { return which >= 0 && which < GHW_RS_COUNT ? g_ghwDevice.wanted[which] : 0; }

void ghw_SetFogColor(uint32_t c)
{
    // Kept apart from the wanted value because modes 3 and 4 overwrite that one, and a later mode
    // 1, 2 or 5 brings this colour back.
    g_fogColor = c;
    g_ghwDevice.wanted[GHW_RS_FOGCOLOR] = c;
}
void ghw_SetClearColor(uint32_t c) { g_clearColor = c; }
void ghw_SetDrawColor(uint32_t c) { g_drawColor = c; }
void ghw_SetTextureFactor(uint32_t c) { g_textureFactor = c; }
void ghw_SetClearDepth(float z) { g_clearDepth = z; }
void ghw_SetDrawDepth(float z) { g_drawDepth = z; }
uint32_t ghw_GetTextureFactor() { return g_textureFactor; }
uint32_t ghw_GetDrawColor() { return g_drawColor; }
float ghw_GetDrawDepth() { return g_drawDepth; }
uint32_t ghw_GetClearColor() { return g_clearColor; }
float ghw_GetClearDepth() { return g_clearDepth; }
GMaterial* ghw_GetDrawMaterial() { return g_drawMaterial; }

// Returns the previous material so that the caller can put it back.
GMaterial* ghw_SetDrawMaterial(GMaterial* m)
{
    GMaterial* old = g_drawMaterial;
    g_drawMaterial = m;
    return old;
}

void ghw_SetAlphaRef(int32_t ref)
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    // The sign picks the comparison: 100 passes alpha above 100, while -100 passes alpha up to and
    // including 100.
    if (ref < 0) {
        d->SetRenderState(GPU_RS_ALPHAFUNC, GPU_CMP_LESSEQUAL);
        // Widened to 64 bits first, since the lowest 32-bit integer has no positive counterpart in
        // 32 bits.
        d->SetRenderState(GPU_RS_ALPHAREF, uint32_t(-int64_t(ref)));
    } else {
        d->SetRenderState(GPU_RS_ALPHAFUNC, GPU_CMP_GREATER);
        d->SetRenderState(GPU_RS_ALPHAREF, uint32_t(ref));
    }
}

// Changes only the two presets. They reach the device when sendFogMode runs for mode 1 or 2, and
// ghw_SetFogMode does not run it for the mode already set.
void ghw_SetFog(float start, float end, int32_t linear)
{
    if (start == end) {
        // An empty range becomes a ramp from 1000 to 1001, which keeps start and end apart.
        g_fogA = g_fogB = FogPreset{GPU_FOG_NONE, GPU_FOG_LINEAR, 0, 1000.0f, 1001.0f, 0.0f};
    } else if (!linear) {
        g_fogA.tableMode = g_fogB.tableMode = GPU_FOG_NONE;
        g_fogA.vertexMode = g_fogB.vertexMode = GPU_FOG_EXP;
        g_fogA.range = g_fogB.range = 0;
        // Chosen so that 1/64 of the original colour is left at distance end: exp(-density * end)
        // is 1/64. With end 100 the density is about 0.0416, and g_fogB gets a third of that,
        // reaching 1/64 at 300.
        g_fogA.density = std::log(64.0f) / end;
        g_fogB.density = std::log(64.0f) / (3.0f * end);
    } else {
        g_fogA = FogPreset{GPU_FOG_NONE, GPU_FOG_LINEAR, 1, start, end, 0.0f};
        g_fogB = FogPreset{GPU_FOG_NONE, GPU_FOG_LINEAR, 1, start, 3.0f * end, 0.0f};
    }
}

void ghw_SetFogMode(int32_t mode)
{
    // A repeated mode costs no device calls, which is why a new device needs ghw_ForgetModes
    // first.
    if (mode == g_fogMode)
        return;
    sendFogMode(mode);
    g_fogMode = mode;
}

void ghw_SetTexCoordGen(int32_t stage, int32_t mode, const GpuMatrix* matrix)
{
    if (stage < 0 || stage > 7)
        return;
    if (mode != g_texMode[stage]) {
        sendTexMode(uint32_t(stage), mode);
        g_texMode[stage] = mode;
    }
    // The matrix is sent even when the mode is unchanged, since only the mode is remembered.
    if (matrix)
        if (GpuDevice* d = ghw_GetDevice())
            d->SetTransform(GPU_TS_TEXTURE0 + uint32_t(stage), matrix);
}

int32_t ghw_SetMaterialOverride(int32_t which, uint32_t value)
{
    if (which < 1 || which > 3)
        return -1;
    GDevice* dev = &g_ghwDevice;
    dev->overrideValue[which - 1] = value;
    // 0xFFFFFFFF is the value that switches an override off, so it cannot itself be used as an
    // override.
    dev->overrideActive[which - 1] = value != 0xFFFFFFFFu;
    // Overrides 2 and 3 also carry a texture, kept at which - 2, while values and flags sit at
    // which - 1.
    if (which >= 2)
        dev->overrideTexture[which - 2] =
            value == 0xFFFFFFFFu ? nullptr : reinterpret_cast<GTexture*>(uintptr_t(value));
    return 0;
}

int32_t ghw_SetMaterialOverrideTexture(int32_t which, GTexture* texture)
{
    if (which < 2 || which > 3)
        return -1;
    GDevice* dev = &g_ghwDevice;
    // overrideValue keeps only the low 32 bits of the address; the whole pointer is in
    // overrideTexture.
    dev->overrideValue[which - 1] = uint32_t(reinterpret_cast<uintptr_t>(texture));
    // A null texture is an active override here, unlike 0xFFFFFFFF in ghw_SetMaterialOverride.
    dev->overrideActive[which - 1] = 1;
    dev->overrideTexture[which - 2] = texture;
    return 0;
}

GTexture* ghw_GetMaterialOverrideTexture(int32_t which, int32_t* active)
{
    if (which < 2 || which > 3) {
        if (active)
            *active = 0;
        return nullptr;
    }
    if (active)
        *active = g_ghwDevice.overrideActive[which - 1];
    // Null comes back both for an inactive override and for an active one without a texture; only
    // the active flag tells them apart.
    return g_ghwDevice.overrideActive[which - 1] ? g_ghwDevice.overrideTexture[which - 2] : nullptr;
}

uint32_t ghw_GetMaterialOverride(int32_t which, int32_t* active)
{
    if (which < 1 || which > 3) {
        if (active)
            *active = 0;
        return 0;
    }
    if (active)
        *active = g_ghwDevice.overrideActive[which - 1];
    // The stored value is returned even when the override is off, so callers need the active flag:
    // after switching off it reads 0xFFFFFFFF.
    return g_ghwDevice.overrideValue[which - 1];
}

void ghw_SetCullReverse(int32_t flag) { g_ghwDevice.cullReverse = flag; }
int32_t ghw_GetCullReverse() { return g_ghwDevice.cullReverse; }
int32_t ghw_GetDepthTestFunction() { return g_ghwDevice.depthFunc; }
int32_t ghw_GetStencilBits() { return g_ghwDevice.stencilBits; }

// Raises each index to gamma and scales the curve so that its largest entry is 65535. With gamma 1
// the scale is 257 and entry 128 is 32896; with gamma 2 entry 128 falls to 16512.
void ghw_SetGamma(float gamma)
{
    ghw_Logf("Setting Gamma to %f\n", double(gamma));
    double value[256], largest = 0;
    for (int i = 0; i < 256; i++) {
        value[i] = std::pow(double(i), double(gamma));
        if (value[i] > largest)
            largest = value[i];
    }
    double scale = largest > 0 ? 65535.0 / largest : 0;
    GpuGammaRamp ramp;
    for (int i = 0; i < 256; i++) {
        double e = scale * value[i];
        // Rounding can lift the top entry slightly past 65535; without the limit, 65536 would wrap
        // to 0 in 16 bits and turn the brightest level black.
        uint32_t v = e >= 65535.0 ? 65535u : uint32_t(e);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(v);
    }
    if (GpuDevice* d = ghw_GetDevice())
        d->SetGammaRamp(GPU_SGR_NO_CALIBRATION, &ramp);
}
