// Model textures, section materials and pass tables.
#include "render/models/model_tex.h"

#include "foundation/text/errlog.h"
#include "glib2/device/ghw.h"
#include "glib2/perm/perm.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "render/gsys/gsys_texture.h"
#include "render/gsys/light.h"
#include "render/models/model_internal.h"
#include "render/models/model_shader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Turns each model section's textures and shader mode into materials and a table of drawing
// passes, and releases them again. For each section, setupSection lowers the mode to what the
// device can do, loads the textures, lets one of the pass functions fill a SectionSetup and copies
// the result into a slot of g_tables. Slots are handed out in sequence and come back all at once,
// when the tables are cleared. Entries copy the shader handles as they are at that moment, so the
// shaders have to be built before the textures are loaded.
PassTable g_tables[MODEL_PASS_TABLES];
int32_t g_tableCount = 0;
bool g_loaded = false; // between model_LoadAllTextures and model_FreeAllTextures

constexpr int32_t kSubstituteMax = 2048; // a substitute's side, whatever the file asks

// ---- stage descriptions ----
GStageDesc emptyDesc(uint32_t src, uint32_t dst, uint32_t blend)
{
    GStageDesc d{};
    // No fixed-function stages: on its own such a description carries just the blend words, which
    // suits passes whose pixel shader does the texturing.
    d.w[GPERM_W_COUNT] = 0;
    d.w[GPERM_W_SRC] = src;
    d.w[GPERM_W_DST] = dst;
    d.w[GPERM_W_BLEND] = blend;
    return d;
}

// Writes the six words of one stage and leaves the stage count alone; the caller has to set
// GPERM_W_COUNT to cover it.
void setStage(GStageDesc* d, int32_t s, uint32_t aop, uint32_t a1, uint32_t a2, uint32_t cop, uint32_t c1, uint32_t c2)
{
    d->w[gperm_Word(s, GPERM_S_ALPHAOP)] = aop;
    d->w[gperm_Word(s, GPERM_S_ALPHAARG1)] = a1;
    d->w[gperm_Word(s, GPERM_S_ALPHAARG2)] = a2;
    d->w[gperm_Word(s, GPERM_S_COLOROP)] = cop;
    d->w[gperm_Word(s, GPERM_S_COLORARG1)] = c1;
    d->w[gperm_Word(s, GPERM_S_COLORARG2)] = c2;
}

// D1: the normal map dotted with the light vector in the diffuse colour, times
// the texture factor; D2 the same added, with the specular colour.
GStageDesc normalMapDesc(bool additive)
{
    GStageDesc d = additive ? emptyDesc(GPU_BLEND_ONE, GPU_BLEND_ONE, 1) : emptyDesc(GPU_BLEND_ONE, GPU_BLEND_ZERO, 0);
    d.w[GPERM_W_COUNT] = 2;
    setStage(&d, 0, GPU_TOP_DOTPRODUCT3, GPU_TA_TEXTURE, GPU_TA_DIFFUSE, GPU_TOP_DOTPRODUCT3, GPU_TA_TEXTURE,
             GPU_TA_DIFFUSE);
    // The sun's colour comes from the texture factor. A point light's comes from the specular
    // colour, where VS_BumpPoint and VS_SkinBumpPoint write c[22], so the additive pass can run
    // once per light.
    setStage(&d, 1, GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_DIFFUSE, GPU_TOP_MODULATE,
             additive ? GPU_TA_SPECULAR : GPU_TA_TFACTOR, GPU_TA_CURRENT);
    return d;
}

const GStageDesc kD1 = normalMapDesc(false);
const GStageDesc kD2 = normalMapDesc(true);
const GStageDesc kEmpty = emptyDesc(GPU_BLEND_ONE, GPU_BLEND_ZERO, 0);
const GStageDesc kAdditive = emptyDesc(GPU_BLEND_ONE, GPU_BLEND_ONE, 1);
// Scales what is already drawn by the new colour: 0.25 leaves a quarter of it.
const GStageDesc kMultiply = emptyDesc(GPU_BLEND_DESTCOLOR, GPU_BLEND_ZERO, 1);
// Adds the new colour and keeps the old one in proportion to the new alpha: alpha 0.25 keeps a
// quarter of what was there.
const GStageDesc kAlphaAdd = emptyDesc(GPU_BLEND_ONE, GPU_BLEND_SRCALPHA, 1);

// ---- materials ----
GMaterial* base(GTexture* t, GTexture* e, uint32_t flags)
{
    // The Ghw entries are function pointers that may be unset; the result is then null, which
    // release accepts.
    if (e)
        return Ghw.CreateMaterial2 ? Ghw.CreateMaterial2(t, e, flags, 0) : nullptr;
    return Ghw.CreateMaterial ? Ghw.CreateMaterial(t, flags) : nullptr;
}

GMaterial* stage(GTexture* n, GTexture* s, const GStageDesc& d, uint32_t flags)
{
    return ghw_CreateStageMaterial2(n, s, &d, flags);
}

GMaterial* shader(GTexture* t0, GTexture* t1, GTexture* t2, GTexture* t3, const GStageDesc& d, uint32_t ps,
                  uint32_t flags)
{
    return ghw_CreateShaderMaterial4(t0, t1, t2, t3, &d, ps, flags);
}

// Fills every variant slot with the same shader, so the number of lights makes no difference to
// such an entry.
void setVs(PassEntry* e, uint32_t vs)
{
    for (uint32_t& h : e->vertexShader)
        h = vs;
}

void release(GMaterial* m)
{
    if (m && Ghw.ReleaseMaterial)
        Ghw.ReleaseMaterial(m);
}

// The section's textures and everything the set-up decided.
struct SectionSetup {
    ModelRecord* rec;
    RenderPart* part;
    PartSection* s;
    PartSection* ext; // the next section when this one extends into it
    // T is the section's own texture, E the one from its extension section, N the normal map. S is
    // E when there is one and T otherwise.
    GTexture *T, *E, *N, *S;
    // F holds the full material flags. Fp keeps two of their bits and drops the blend bits,
    // because passes with a stage description set their blending there.
    uint32_t F, Fp;
    int32_t mode;
    bool normal;
    // Starts zeroed, so an entry that a mode does not fill has a null material and no shaders.
    PassEntry e[4];
    int32_t count;
    // The material the section itself receives. It may be the same pointer as an entry's, or null
    // for modes that set none.
    GMaterial* own;
};

// Entry 1 gets no material, just the environment kind on rigid models. The count is 2 all the
// same.
void defaultPasses(SectionSetup& u)
{
    u.e[0].material = base(u.T, u.E, u.F);
    if (!u.rec->skinned)
        u.e[1].shaderKind = u.s->envKind;
    u.count = 2;
    // Clears the low three bits and sets 8, which replaces the section's blend bits: 11 (binary
    // 1011) becomes 8 (binary 1000).
    u.own = base(u.T, u.E, (u.F & ~7u) | 8);
    if (u.rec->skinned && u.rec->needsSecondary) {
        const uint32_t lit[4] = {VS_SkinLit0, VS_SkinLit1, VS_SkinLit2, VS_SkinLit3};
        // Four different shaders in place of setVs, in order of point light count from 0 to 3.
        // This order has to match how the light variants are indexed when drawing.
        std::memcpy(u.e[0].vertexShader, lit, sizeof lit);
        u.e[0].passFlags |= PASS_LIGHT_VARIANTS;
        u.e[0].fogPreset = 5;
    }
}

// Entry 0 of the normal-map passes (modes 0, 1, 8 and 20).
void bumpSunEntry(SectionSetup& u, uint32_t vs)
{
    u.e[0].material = stage(u.N, u.S, kD1, u.Fp | 0x10000);
    setVs(&u.e[0], vs);
    u.e[0].fogPreset = 3;
}

// The section's own material and entry 2 share one pointer here. sharedWithTable exists for this
// case, since otherwise the material would be released twice.
void unlitEntry(SectionSetup& u, uint32_t vs)
{
    u.e[2].material = base(u.T, u.E, (u.F & ~7u) | 0x20008);
    setVs(&u.e[2], vs);
    u.e[2].fogPreset = 5;
    u.own = u.e[2].material;
}

// The one place where modes 11 and 12 differ in their passes: mode 12 also redirects stages 0 and
// 3.
void specSources(PassEntry* e, int32_t mode)
{
    e->stageSource[2] = 6;
    if (mode == 12) {
        e->stageSource[0] = 5;
        e->stageSource[3] = 4;
    }
}

// Fills the entries for rigid sections. Entry 0 replaces what is on screen, or starts the section;
// a pass marked PASS_PER_LIGHT adds to it, so it uses an additive description.
void segmentedPasses(SectionSetup& u)
{
    switch (u.mode) {
    case 0:
    case 1:
    case 8:
        bumpSunEntry(u, u.mode == 8 ? VS_BumpSunObject : VS_BumpSun);
        u.e[1].material = stage(u.N, u.S, kD2, u.Fp);
        setVs(&u.e[1], VS_BumpPoint);
        u.e[1].passFlags = PASS_PER_LIGHT;
        u.e[1].fogPreset = 4;
        unlitEntry(u, VS_Unlit);
        u.count = 3;
        break;
    case 2:
        // Round 0 is the sun and round 1 the point lights. With an extension texture S is that
        // texture, so the shaders ending in 1 are chosen, which read its coordinates from the
        // second set.
        for (int i = 0; i < 2; i++) {
            u.e[i].material = shader(u.N, nullptr, nullptr, u.S, i ? kAdditive : kEmpty, PS_BumpSpecGloss, u.Fp);
            setVs(&u.e[i], i ? (u.E ? VS_SpecPoint1 : VS_SpecPoint) : (u.E ? VS_SpecSun1 : VS_SpecSun));
            u.e[i].stageSource[2] = 6;
            u.e[i].fogPreset = i ? 4 : 5;
        }
        u.e[1].passFlags = PASS_PER_LIGHT;
        u.count = 2;
        break;
    case 3:
        u.e[0].material =
            shader(u.N, nullptr, gsys_LoadTexture("IllumMap_GrayGradient.tga", 2, 1), u.S, kEmpty, PS_IllumGradient, 0);
        setVs(&u.e[0], VS_IllumMap);
        u.e[0].fogPreset = 5;
        // Counts two passes though just entry 0 is filled; entry 1 stays zeroed, without a
        // material.
        u.count = 2;
        break;
    case 4:
        // The extension serves as a detail texture here. It needs a third coordinate output, which
        // VS_BumpSunB3 supplies and VS_BumpSunB does not.
        if (u.E) {
            u.e[0].material = shader(u.N, u.T, u.E, nullptr, kEmpty, PS_BumpDiffuseDetail, u.Fp);
            setVs(&u.e[0], VS_BumpSunB3);
        } else {
            u.e[0].material = shader(u.N, u.T, nullptr, nullptr, kEmpty, PS_BumpDiffuse, u.Fp);
            setVs(&u.e[0], VS_BumpSunB);
        }
        u.e[0].fogPreset = 5;
        // Clears bits 1, 4 and 8 and sets 2, so the reflection gets the same blend bits whatever
        // the section had: 11 becomes 2.
        u.e[1].material = shader(u.N, nullptr, nullptr, nullptr, kAdditive, PS_ReflectTint, (u.F & ~0xDu) | 2);
        setVs(&u.e[1], VS_Reflect);
        u.e[1].shaderKind = 0x43;
        u.e[1].fogPreset = 4;
        u.count = 2;
        break;
    case 5:
    case 6:
        u.e[0].material = shader(u.N, nullptr, nullptr, nullptr, kEmpty, PS_Reflect, u.F);
        setVs(&u.e[0], VS_Reflect);
        u.e[0].shaderKind = 3;
        u.e[0].fogPreset = 3;
        // The reflection is drawn first in both modes. Mode 5 then darkens it by the normal map's
        // alpha; mode 6 lets the lit extension texture's alpha decide how much of it remains.
        if (u.mode == 5) {
            u.e[1].material = shader(u.N, nullptr, nullptr, nullptr, kMultiply, PS_AlphaToColour, u.F);
            setVs(&u.e[1], VS_Reflect);
        } else {
            u.e[1].material = shader(u.N, u.E, nullptr, nullptr, kAlphaAdd, PS_BumpDiffuse, u.Fp);
            setVs(&u.e[1], VS_BumpSunB);
        }
        u.e[1].fogPreset = 5;
        u.count = 2;
        break;
    case 7:
        u.e[0].material =
            ghw_CreateShaderMaterial2(gsys_LoadTexture("IllumMap_Aniso.tga", 2, 1), nullptr, &kEmpty, 0, 0);
        u.count = 2;
        break;
    case 11:
    case 12:
        // A single sun pass: unlike the skinned version of these modes, no pass is added per point
        // light.
        u.e[0].material = shader(u.N, nullptr, nullptr, u.S, kEmpty, PS_BumpSpecGloss, 0);
        setVs(&u.e[0], VS_SpecSunObject);
        specSources(&u.e[0], u.mode);
        u.e[0].fogPreset = 5;
        u.count = 1;
        break;
    case 20:
        bumpSunEntry(u, VS_BumpSun);
        u.e[1].material = shader(u.N, u.T, light_GetAttenuationVolume(), nullptr, kD2, PS_BumpLightMap, u.Fp);
        setVs(&u.e[1], VS_AttenPoint);
        u.e[1].stageSource[0] = 0;
        u.e[1].stageSource[1] = 1;
        u.e[1].passFlags = PASS_PER_LIGHT;
        u.e[1].fogPreset = 4;
        unlitEntry(u, VS_Unlit);
        u.count = 3;
        break;
    default:
        defaultPasses(u); // a mode without passes of its own shows as a plain section
        break;
    }
}

// Skinned models have passes of their own for modes 8, 11 and 12; other modes are drawn as plain
// sections, even with a normal map.
void skinnedPasses(SectionSetup& u)
{
    switch (u.mode) {
    case 8:
        u.e[0].material = stage(u.N, u.S, kD1, u.Fp | 0x10000);
        setVs(&u.e[0], VS_SkinBumpSun);
        u.e[0].fogPreset = 3;
        u.e[1].material = stage(u.N, u.S, kD2, u.Fp);
        setVs(&u.e[1], VS_SkinBumpPoint);
        u.e[1].passFlags = PASS_PER_LIGHT;
        u.e[1].fogPreset = 4;
        unlitEntry(u, VS_SkinUnlit);
        u.count = 3;
        break;
    case 11:
    case 12:
        for (int i = 0; i < 2; i++) {
            u.e[i].material = shader(u.N, nullptr, nullptr, u.S, i ? kAdditive : kEmpty, PS_BumpSpecGloss, u.Fp);
            setVs(&u.e[i], i ? VS_SkinSpecPoint : VS_SkinSpecSun);
            specSources(&u.e[i], u.mode);
            u.e[i].fogPreset = i ? 4 : 5;
        }
        u.e[1].passFlags = PASS_PER_LIGHT;
        u.count = 2;
        break;
    default:
        defaultPasses(u);
        break;
    }
}

// The steps depend on each other: the mode is lowered first, then flags and textures follow from
// it, then the passes are built from those. It changes the section itself, its environment fields
// included.
void setupSection(ModelRecord* rec, RenderPart* part, int32_t i)
{
    PartSection& s = part->sections[i];
    SectionSetup u{};
    u.rec = rec;
    u.part = part;
    u.s = &s;
    // The last section has no next one to extend into.
    u.ext = s.extension && i + 1 < part->materialCount ? &part->sections[i + 1] : nullptr;
    u.normal = s.flags & MODEL_SECTION_NORMALMAP;
    u.mode = s.shaderMode;
    bool loadExt = u.ext != nullptr;
    const ModelCaps& c = model_caps;
    // Without hardware transform and lighting every section drops to mode 0 without a normal map.
    // A rigid mode 6 section also gives up its second texture, which mode 0 would otherwise lay
    // over the first.
    if (!c.hwTransformLight) {
        u.normal = false;
        if (!rec->skinned && u.mode == 6)
            loadExt = false;
        u.mode = 0;
    }
    // Replaces pixel shader modes by fixed-function ones. Modes 4 and 5 keep a reflection by way
    // of the environment fields, with a grey or white colour; modes 11 and 12 fall back to the
    // normal-map passes of mode 8.
    if (!c.pixelShaders) {
        if (!rec->skinned) {
            switch (u.mode) {
            case 0:
                break;
            case 5:
                u.mode = 0;
                s.envColour = 0xFFFFFFFFu;
                s.envKind = 1;
                s.envExtra = 1;
                break;
            case 6:
                u.mode = 0;
                loadExt = false;
                break;
            case 4:
                u.mode = 0;
                s.envColour = 0xFFC0C0C0u;
                s.envKind = 0x42;
                s.envExtra = 1;
                break;
            case 11:
            case 12:
                u.mode = 8;
                break;
            default:
                u.mode = 1;
                break;
            }
        } else if (u.mode == 11 || u.mode == 12) {
            u.mode = 8;
        }
    }
    s.shaderMode = uint8_t(u.mode);
    u.F = model_MaterialFlags(rec, part, &s);
    u.Fp = u.F & 0x420000;
    // A section whose colour and alpha modes both differ from 2 uses no texture, so none is loaded
    // and T, E and N stay null.
    bool textured = s.colourMode == 2 || s.alphaMode == 2;
    if (textured && s.partTexture) {
        u.T = model_LoadPartTexture(s.partTexture, 0, u.normal);
        if (u.normal)
            u.N = s.partTexture->normalMap;
    }
    if (textured && loadExt && u.ext->partTexture)
        u.E = model_LoadPartTexture(u.ext->partTexture, 1, 0);
    u.S = u.E ? u.E : u.T;
    // Mode 0 means plain, unless the section has a normal map; then it goes through the pass
    // functions as well. Without a part texture the plain passes are used whatever the mode.
    if (s.partTexture && (u.mode || u.normal)) {
        if (rec->skinned)
            skinnedPasses(u);
        else
            segmentedPasses(u);
    } else {
        defaultPasses(u);
    }
    s.material = u.own;
    s.passTable = nullptr;
    // When all slots are taken the section keeps a null passTable, so readers have to test it.
    if (g_tableCount < int32_t(MODEL_PASS_TABLES)) {
        PassTable& t = g_tables[g_tableCount++];
        // Copies all four entries, the zeroed ones too, so nothing of the slot's earlier content
        // remains.
        std::memcpy(t.entries, u.e, sizeof t.entries);
        t.inUse = 1;
        t.count = uint8_t(u.count);
        s.passTable = &t;
    }
}

// Compares against all four entries, not just the counted ones, and skips null materials so that
// two nulls do not pass for a shared one.
bool sharedWithTable(const PartSection& s)
{
    if (!s.passTable)
        return false;
    for (const PassEntry& e : s.passTable->entries)
        if (e.material && e.material == s.material)
            return true;
    return false;
}

} // namespace

// Accepts any slot in range, including those not handed out yet; inUse tells them apart.
PassTable* model_PassTable(int32_t i) { return i >= 0 && i < int32_t(MODEL_PASS_TABLES) ? &g_tables[i] : nullptr; }
int32_t model_PassTableCount() { return g_tableCount; }

// Forgets the tables without releasing their materials. model_FreeAllTextures has to release them
// first.
void model_ClearPassTables()
{
    std::memset(g_tables, 0, sizeof g_tables);
    g_tableCount = 0;
    g_loaded = false;
}

bool model_TexturesLoaded() { return g_loaded; }

// Builds the flags bit by bit: colour mode 2, alpha mode 0 and blend mode 0 give 0x600 + 0x20 +
// 0x20000 = 0x20620. Blend mode 2 falls into both range tests below and gets 0x100000 and 0x20000.
uint32_t model_MaterialFlags(const ModelRecord* rec, const RenderPart* part, const PartSection* s)
{
    uint32_t f = 0;
    f |= s->colourMode == 2 ? 0x600 : s->colourMode == 1 ? 0x200 : 0;
    f |= s->alphaMode <= 1 ? 0x20 : s->alphaMode == 2 ? 0x50 : 0;
    switch (s->blendMode) {
    case 2:
        f |= 1;
        break;
    case 3:
        f |= 11;
        break;
    case 4:
        f |= 2;
        break;
    case 5:
        f |= 8;
        break;
    default:
        break;
    }
    if (s->blendMode >= 2)
        f |= 0x100000;
    if (s->blendMode <= 2)
        f |= 0x20000;
    if (s->flags & 0x6)
        f |= 0x40000;
    if (s->flags & 0x8)
        f |= 0x1000000;
    // The index comes from pointer subtraction, so s must be an element of part->sections when a
    // part is given.
    int32_t i = part ? int32_t(s - part->sections) : -1;
    if (s->extension && part && i >= 0 && i + 1 < part->materialCount && (part->sections[i + 1].flags & 0x8))
        f |= 0x2000000;
    if (s->flags & 0x1)
        f |= 0x400000;
    // The mask applies to the computed bits alone; loadFlags are added afterwards and cannot be
    // masked out.
    return (rec->flagMask & f) | rec->loadFlags;
}

GTexture* model_LoadPartTexture(PartTexture* pt, int32_t variant, int32_t normalMap)
{
    if (!pt)
        return nullptr;
    uint32_t flags = model_TextureFlags();
    enum { FIRST, SECOND, BOTH } source = FIRST;
    // Decides which names are loaded: the alpha name alone when flag 0x8 is set or the first name
    // is empty, both when 0x100 is set, otherwise the first name alone. The first test wins when
    // both flags are set.
    if ((pt->flags & 0x8) || !pt->name[0]) {
        source = SECOND;
        flags |= 0x200000;
    } else if (pt->flags & 0x100) {
        source = BOTH;
        flags |= 0x100000;
    }
    if (model_TextureClamp()) {
        pt->substituteWidth = std::min<int16_t>(pt->substituteWidth, 256);
        pt->substituteHeight = std::min<int16_t>(pt->substituteHeight, 256);
    }
    // Loaded once, and just for variant 0, so an extension texture never gets a normal map here.
    if (variant == 0 && normalMap && !pt->normalMap)
        pt->normalMap = gsys_LoadBumpAlphaTexture(pt->name, pt->alphaName, 0, flags, 1.0f / 64.0f);
    // All nonzero variants share the second slot, though the loaders still receive the variant
    // itself.
    int v = variant ? 1 : 0;
    if (!pt->texture[v]) {
        if (source == SECOND)
            pt->texture[v] = gsys_LoadTextureAlphaPCX(pt->alphaName, variant, flags);
        else if (source == BOTH)
            pt->texture[v] = gsys_LoadTextureAlphaMap(pt->name, pt->alphaName, variant, flags);
        else
            pt->texture[v] = gsys_LoadTexture(pt->name, variant, flags);
    }
    if (!pt->texture[v]) {
        errlog_Printf("Error: Could not load texture %s", source == SECOND ? pt->alphaName : pt->name);
        // One grey checkerboard per size and variant, shared by every missing texture.
        int32_t w = std::clamp<int32_t>(pt->substituteWidth, 1, kSubstituteMax);
        int32_t h = std::clamp<int32_t>(pt->substituteHeight, 1, kSubstituteMax);
        char key[64];
        // For variant 0 at 64 x 32 the key is "S0W64H32". Looking it up first lets later failures
        // of the same size reuse the texture.
        std::snprintf(key, sizeof key, "S%ldW%ldH%ld", long(variant), long(w), long(h));
        if (!(pt->texture[v] = ghw_FindTexture(key)) && Ghw.CreateTextureFromPixels) {
            std::vector<uint32_t> px(size_t(w) * size_t(h));
            // Bit 2 of x ^ y changes every four pixels, which gives squares of 4 x 4: at y = 0, x
            // = 0 to 3 is dark and x = 4 to 7 lighter.
            for (int32_t y = 0; y < h; y++)
                for (int32_t x = 0; x < w; x++)
                    px[size_t(y) * w + x] = ((x ^ y) & 4) ? 0xFF505050u : 0xFF303030u;
            pt->texture[v] = Ghw.CreateTextureFromPixels(key, px.data(), w, h, uint32_t(variant), 0);
        }
    }
    return pt->texture[v];
}

void model_LoadTextures(ModelRecord* rec)
{
    if (!rec)
        return;
    for (RenderPart* part : rec->header.parts) {
        if (!part)
            continue;
        for (int32_t i = 0; i < part->materialCount; i++) {
            PartSection& s = part->sections[i];
            // Must run before the test below, because lowering the mode can set envKind and
            // envExtra and so call for the alpha colour texture.
            setupSection(rec, part, i);
            if (s.envKind && s.envExtra && s.partTexture && !s.partTexture->alphaColour)
                s.partTexture->alphaColour =
                    gsys_LoadTextureAlphaColor(s.partTexture->name, s.partTexture->alphaName, 0, model_TextureFlags());
            if (s.extension && i + 1 < part->materialCount)
                i++; // the extension was this section's second texture
        }
        for (int32_t i = 0; i < part->projectorCount; i++) {
            ProjectorRecord& p = part->projectors[i];
            // Every projector needs its section; the section's part texture may be missing, and
            // then no texture or materials are made.
            const PartTexture* pt = p.section->partTexture;
            p.texture = pt ? gsys_LoadTexture(pt->alphaName, 0, 0x40001) : nullptr;
            if (p.texture && Ghw.CreateMaterial) {
                p.material[0] = Ghw.CreateMaterial(p.texture, 1030);
                p.material[1] = Ghw.CreateMaterial(p.texture, 1586);
            }
        }
    }
}

// Releases what the model holds itself. Materials in pass tables and the slots stay until
// model_FreeAllTextures.
void model_FreeTextures(ModelRecord* rec)
{
    if (!rec)
        return;
    for (RenderPart* part : rec->header.parts) {
        if (!part)
            continue;
        for (int32_t i = 0; i < part->projectorCount; i++) {
            ProjectorRecord& p = part->projectors[i];
            release(p.material[0]);
            release(p.material[1]);
            if (p.texture && Ghw.ReleaseTexture)
                Ghw.ReleaseTexture(p.texture);
            p.material[0] = p.material[1] = nullptr;
            p.texture = nullptr;
        }
        for (int32_t i = 0; i < part->materialCount; i++) {
            PartSection& s = part->sections[i];
            // A material the pass table holds too is the table's to release.
            if (!sharedWithTable(s))
                release(s.material);
            s.material = nullptr;
            if (s.envKind && s.envExtra && s.partTexture && s.partTexture->alphaColour) {
                if (Ghw.ReleaseTexture)
                    Ghw.ReleaseTexture(s.partTexture->alphaColour);
                // Sections can share a part texture; the null keeps a later section from releasing
                // it again.
                s.partTexture->alphaColour = nullptr;
            }
        }
    }
    // The named textures stay registered; the next load finds them by key again.
    for (int32_t i = 0; i < rec->partTextureCount; i++) {
        PartTexture& t = rec->partTextures[i];
        t.texture[0] = t.texture[1] = t.normalMap = t.alphaColour = nullptr;
    }
}

void model_LoadAllTextures()
{
    for (ModelRecord* r = model_First(); r; r = r->next)
        model_LoadTextures(r);
    g_loaded = true;
}

// The order matters. The models go first, because sharedWithTable still has to read the tables;
// then the table materials are released, then the slots are cleared.
void model_FreeAllTextures()
{
    for (ModelRecord* r = model_First(); r; r = r->next)
        model_FreeTextures(r);
    for (int32_t i = 0; i < g_tableCount; i++)
        for (PassEntry& e : g_tables[i].entries)
            release(e.material);
    // Cuts the sections' pointers into g_tables, since the next load hands the same slots to
    // whichever sections come first.
    for (ModelRecord* r = model_First(); r; r = r->next)
        for (RenderPart* part : r->header.parts)
            for (int32_t i = 0; part && i < part->materialCount; i++)
                part->sections[i].passTable = nullptr;
    model_ClearPassTables();
}
