// The terrain's textures and materials, its detail settings and lighting
// colours, and its device-reset hooks.
#include <cstring>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/platform/errqueue.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_texture.h"
#include "render/image/image.h"
#include "terrain_fx/terrain/foliage.h"
#include "terrain_fx/terrain/lodcache.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"

namespace {

// Builds the terrain's textures and materials from the map definition and hands them out through
// one shared record, M, which the tile cache reads while composing and binding. polytrn_Init loads
// the detail maps, cuts the colour map into four quadrants, generates the clip, placeholder and
// noise images, and creates the materials that refer to them, so textures come before materials on
// the way in and materials before textures on the way out. Detail settings and lighting are plain
// globals read through getters, and polytrn_InitFoliage takes its density from them.
PolytrnData& T = polytrn_data;
PolytrnMaterials M;

float g_density = 1.0f;
int32_t g_shadowMode = 1;
int32_t g_foliageMode = 2;
float g_lighting[polytrn_Depths][4];
uint32_t g_shadowColour = 0xFF000000u;

// Indexed by scorch slot. Slot 3 has no file, so its material stays null and drawScorches skips
// marks that use it.
const char* const kScorchFiles[5] = {"trscrch1.tga", "trscrch2.tga", "trscrch3.tga", nullptr, "qburn01.tga"};

// Each pair is a word index and its value; words not listed stay zero.
GStageDesc desc(std::initializer_list<std::pair<int, uint32_t>> words)
{
    GStageDesc d{};
    for (const auto& w : words)
        d.w[w.first] = w.second;
    return d;
}

const GStageDesc kD1 = desc(
    {{0, 2}, {1, 5}, {2, 6}, {3, 1}, {4, 2}, {6, 2}, {8, 5}, {10, 2}, {13, 3}, {15, 1}, {17, 5}, {19, 1}, {20, 33}});
const GStageDesc kD2 = desc({{0, 3},
                             {4, 2},
                             {6, 2},
                             {8, 5},
                             {10, 2},
                             {13, 2},
                             {15, 1},
                             {16, 1},
                             {17, 5},
                             {19, 2},
                             {20, 1},
                             {22, 2},
                             {24, 1},
                             {25, 1},
                             {26, 5},
                             {28, 1},
                             {29, 33}});
const GStageDesc kD4 =
    desc({{0, 2}, {4, 2}, {6, 2}, {8, 5}, {10, 2}, {13, 2}, {15, 1}, {16, 1}, {17, 6}, {19, 2}, {20, 1}});

GStageDesc withBlend(GStageDesc d)
{
    d.w[1] = 2;
    d.w[2] = 2;
    d.w[3] = 1;
    return d;
}

// Nulls the caller's pointer even when the device has no release function, so a second release
// does nothing.
void releaseMaterial(GMaterial*& m)
{
    if (m && Ghw.ReleaseMaterial)
        Ghw.ReleaseMaterial(m);
    m = nullptr;
}

void releaseTexture(GTexture*& t)
{
    if (t && Ghw.ReleaseTexture)
        Ghw.ReleaseTexture(t);
    t = nullptr;
}

void releaseMaterials()
{
    for (GMaterial** m : {&M.clipMaterial, &M.pass[0], &M.pass[1], &M.pass[2], &M.noiseMaterial, &M.shadowOverlay})
        releaseMaterial(*m);
    for (int k = 0; k < 4; ++k) {
        releaseMaterial(M.tileBase[k]);
        releaseMaterial(M.mapQuadrant[k]);
    }
    for (GMaterial*& m : M.scorchMaterial)
        releaseMaterial(m);
}

// Quadrant k of a 1024 x 1024 texel array (k bit 0: lower rows, bit 1: right columns).
void makeColourTextures(const uint32_t* texels)
{
    static const char* const names[4] = {"Colormap0", "Colormap1", "Colormap2", "Colormap3"};
    std::vector<uint32_t> q(512 * 512);
    for (int k = 0; k < 4; ++k) {
        int r0 = (k & 1) ? 512 : 0, c0 = (k & 2) ? 512 : 0;
        // Rows are copied one by one because the source stride is 1024 texels and the quadrant's
        // is 512; quadrant 3 starts at texel 512 * 1024 + 512 = 524800.
        for (int r = 0; r < 512; ++r)
            std::memcpy(&q[(size_t)r * 512], texels + (size_t)(r0 + r) * 1024 + c0, 512 * 4);
        M.colour[k] = Ghw.CreateTextureFromPixels(names[k], q.data(), 512, 512, 0, 0x100001);
    }
}

} // namespace

void polytrn_SetDetail(float density, int32_t shadowMode, int32_t foliageMode)
{
    g_density = density < 0.0f ? 0.0f : density > 1.0f ? 1.0f : density;
    g_shadowMode = shadowMode;
    g_foliageMode = foliageMode;
}

// Maps density 0..1 to 0.25..1, so the lowest setting still keeps a quarter: 0.5 gives 0.625.
float polytrn_GetDetailFactor() { return 0.25f + 0.75f * g_density; }

int32_t polytrn_GetShadowMode() { return g_shadowMode; }
int32_t polytrn_GetFoliageMode() { return g_foliageMode; }

// Sums are not clamped: a channel with sun 255 and sky 128 gives 0.707 + 0.502 = 1.209, so callers
// must accept values up to 1.707.
void polytrn_LightingFrom(uint32_t sun, uint32_t sky, float out[4])
{
    for (int c = 0; c < 3; ++c) {
        int s = 16 - 8 * c; // red, green, blue
        out[c] = (float)((sun >> s) & 255) / 255.0f * 0.707f + (float)((sky >> s) & 255) / 255.0f;
    }
    out[3] = 1.0f;
}

// The shadow colour is the share of the full light that remains when the sun is blocked, sky /
// (sun * 0.707 + sky) per channel. Sun 255 and sky 128 give 0.502 / 1.209 * 255, cut to 105; with
// no light at all the channel is 0, which avoids a division by zero.
void polytrn_UpdateLighting(uint32_t sun, uint32_t sky)
{
    float light[4];
    polytrn_LightingFrom(sun, sky, light);
    uint32_t shadow = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        int s = 16 - 8 * c;
        float sk = (float)((sky >> s) & 255) / 255.0f;
        uint32_t v = light[c] > 0.0f ? (uint32_t)(sk / light[c] * 255.0f) : 0;
        shadow |= (v > 255 ? 255 : v) << s;
    }
    for (auto& d : g_lighting)
        std::memcpy(d, light, sizeof light);
    g_shadowColour = shadow;
}

const float* polytrn_GetLightingColour(int depth)
{
    return g_lighting[depth < 0 ? 0 : depth >= polytrn_Depths ? polytrn_Depths - 1 : depth];
}

uint32_t polytrn_GetShadowColour() { return g_shadowColour; }

const PolytrnMaterials& polytrn_GetMaterials() { return M; }

// Both values hold the same grey and differ only in alpha: columns 2 and 3 of the 4 x 4 image are
// opaque, columns 0 and 1 transparent.
uint32_t polytrn_ClipTexel(int t) { return (t & 2) ? 0xFF808080u : 0x00808080u; }

uint32_t polytrn_TempTexel(int row, int column) { return ((row ^ column) & 1) ? 0xFFFF40C0u : 0xFFFFC040u; }

void polytrn_Init()
{
    if (!Ghw.CreateTextureFromPixels || !Ghw.CreateMaterial)
        return;
    const GhwCaps& caps = gsys_Caps();
    const char* detail = T.def.detailMap;
    M.detail = caps.fullRangeColour ? gsys_LoadTexture(detail, 1, 0) : gsys_LoadTextureNoDDS(detail, 1, 0);
    M.detailBump = gsys_LoadBumpTexture(detail, 1, 0, 0.03125f);

    if (!T.def.colorMap[0] || !file_Exists(T.def.colorMap)) {
        err_Queue(ERR_FILE_NOT_FOUND, "Polytrn", "colormap");
        return;
    }
    ImageRecord img{};
    if (image_LoadTGA(&img, T.def.colorMap) != IMAGE_OK || !img.pixels) {
        image_Free(&img);
        err_Queue(ERR_MEMORY, "Polytrn", "colortga");
        return;
    }
    const bool shaders = T.multiStream && T.pixelShader;
    // makeColourTextures reads a full 1024 x 1024 array, so the image can be cut up directly only
    // at that size.
    const bool whole = img.width == 1024 && img.height == 1024;
    if (shaders && whole)
        makeColourTextures((const uint32_t*)img.pixels);
    if (polytrn_FillColorBlock((const uint32_t*)img.pixels, img.width, img.height) == -2) {
        image_Free(&img);
        return;
    }
    // Without pixel shaders the quadrants are cut from T.colorBlock, not from the image, so this
    // stays after polytrn_FillColorBlock.
    if (!shaders && T.colorBlock)
        makeColourTextures(T.colorBlock);
    image_Free(&img);

    uint32_t clip[16];
    for (int t = 0; t < 16; ++t)
        clip[t] = polytrn_ClipTexel(t);
    M.clip = Ghw.CreateTextureFromPixels("PolyTrnClip", clip, 4, 4, 0, 0x140003);
    for (int k = 0; k < 4; ++k) {
        M.tileBase[k] = Ghw.CreateMaterial(M.colour[k], shaders ? 0x20650 : 0x20620);
        M.mapQuadrant[k] =
            shaders ? ghw_CreateStageMaterial1(M.colour[k], &kD1, 0x20000) : Ghw.CreateMaterial(M.colour[k], 0x20621);
    }
    M.clipMaterial = Ghw.CreateMaterial2(M.colour[0], M.clip, 0x1060660, 0);
    // Full white until polytrn_UpdateLighting supplies real values.
    for (auto& d : g_lighting)
        d[0] = d[1] = d[2] = d[3] = 1.0f;

    std::vector<uint32_t> temp(128 * 128);
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c)
            temp[(size_t)r * 128 + c] = polytrn_TempTexel(r, c);
    M.temp = Ghw.CreateTextureFromPixels("PolyTrnTemp", temp.data(), 128, 128, 0, 0);
    // Same fallback as tileSide, so the noise has one texel for each pixel of an atlas cell.
    int side = T.tileTexSide > 0 ? T.tileTexSide : 128;
    std::vector<uint32_t> noise((size_t)side * side);
    for (uint32_t& px : noise) {
        // One offset from -8 to 7 is shared by the three channels and each then moves up to 3
        // further from 128, so values stay within 117..138 and the noise is nearly grey.
        int n = (math_Random3() & 15) - 8;
        uint32_t v = 0xFF000000u;
        for (int s = 16; s >= 0; s -= 8) {
            int c = n < 0 ? 128 + n - (math_Random3() & 3) : 128 + n + (math_Random3() & 3);
            v |= (uint32_t)c << s;
        }
        px = v;
    }
    M.noise = Ghw.CreateTextureFromPixels("PolyTrnNoise", noise.data(), side, side, 0, 0);
    M.noiseMaterial = Ghw.CreateMaterial(M.noise, 0x428);
    // Without multiStream only pass 0 gets a material; polytrn_BindTileTexture then falls back to
    // the default one for the others.
    if (T.multiStream) {
        const GStageDesc d0 = shaders ? kD2 : kD4, d2 = withBlend(d0);
        M.pass[0] = ghw_CreateStageMaterial2(M.temp, M.detail, &d0, 0x1020000);
        M.pass[1] =
            shaders ? Ghw.CreateMaterial(M.temp, 0x1000626) : Ghw.CreateMaterial2(M.temp, M.detail, 0x1000628, 0);
        M.pass[2] = ghw_CreateStageMaterial2(M.temp, M.detail, &d2, 0x1020002);
    } else {
        M.pass[0] = ghw_CreateStageMaterial2(M.temp, M.detail, &kD4, 0x1020000);
    }
    M.shadowOverlay = Ghw.CreateMaterial(M.temp, 0x1000626);
    for (int k = 0; k < 5; ++k) {
        M.scorch[k] = kScorchFiles[k] ? gsys_LoadTexture(kScorchFiles[k], 0, 0) : nullptr;
        M.scorchMaterial[k] = M.scorch[k] ? Ghw.CreateMaterial(M.scorch[k], 0x300628) : nullptr;
    }
    polytrn_ClearScorches();

    polytrn_LoadTileStrip(T.def.tileStrip);
    if (T.def.tileStripTsd[0] && file_Exists(T.def.tileStripTsd))
        polytrn_LoadSurfaceTable(T.def.tileStripTsd);
}

void polytrn_FreeTextures()
{
    // Materials go first because they were created from the textures released below.
    releaseMaterials();
    for (GTexture*& t : M.colour)
        releaseTexture(t);
    releaseTexture(M.detail);
    releaseTexture(M.detailBump);
    for (GTexture** t : {&M.clip, &M.temp, &M.noise})
        releaseTexture(*t);
    for (GTexture*& t : M.scorch)
        releaseTexture(t);
    M = PolytrnMaterials{};
}

void polytrn_PreResetCB()
{
    lodcache_Release();
    foliage_ReleaseBuffers();
}

void polytrn_PostResetCB()
{
    lodcache_Restore();
    foliage_RestoreBuffers();
    // Render target contents do not survive a device reset, so each tile must be composed again.
    polytrn_EmptyTileTextures();
}

void polytrn_ReleaseFoliageBuffers()
{
    lodcache_Release();
    foliage_ReleaseBuffers();
}

// Uses the density current at this moment, so polytrn_SetDetail has to come first.
void polytrn_InitFoliage()
{
    lodcache_Init(g_density);
    foliage_Load();
}
