// The drawing layer's state: capabilities, planes, the render-state stack,
// statistics, texture-frame slots, fog presets, global textures, the sun.
#include "render/gsys/gsys.h"

#include "foundation/math/fixmath.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/world/gsys_translucent.h"

#include <cmath>
#include <cstring>
#include <vector>

// Holds the state that the rest of the drawing layer reads: device capabilities, clip planes, a
// stack of render states, frame counters and shared textures. gsys_Init sets the planes, reads the
// capabilities and resets the stack to one default entry. Pushes copy the top entry and adjust the
// copy, and pops step back down. Counters build up during a frame until gsys_FrameReset moves them
// to the last-frame set. Device calls go through the function pointers in Ghw.
int32_t gsys_AnimFrames[GSYS_ANIM_SLOTS];

namespace {

float g_near = 0.2f, g_far = 1000.0f;
GhwCaps g_caps{};
uint32_t g_disableMask = 0;
GsysState g_default{};
GsysState g_stack[GSYS_STACK_SIZE];
uint32_t g_top = 0;
// Pushes refused at a full stack, whose pops must not move the top.
uint32_t g_refused = 0;
bool g_refusalLogged = false;
GsysState g_scratch{};

GsysStats g_current{}, g_last{}, g_saved{};
int32_t g_fogPreset = 0;

GsysMirrorProc g_mirrorProc = nullptr;
intptr_t g_mirrorA = 0, g_mirrorB = 0;

GTexture* g_rampTexture = nullptr;
GMaterial* g_rampMaterial = nullptr;
GMaterial* g_envMaterials[4] = {};
GTexture* g_clipTexture = nullptr;
GMaterial* g_clipMaterials[3] = {};
GTexture* g_phongTexture = nullptr;

void takeCaps()
{
    // Cleared first, so without a GetCaps function everything reads as absent.
    g_caps = GhwCaps{};
    if (Ghw.GetCaps)
        Ghw.GetCaps(&g_caps);
    // The mask is applied after every query, so bits set before gsys_Init still hold after it.
    // Mask 6 is 2 + 4 and turns off vertex and pixel shaders.
    if (g_disableMask & 1)
        g_caps.hwTransformLight = 0;
    if (g_disableMask & 2)
        g_caps.hwVertexShaders = 0;
    if (g_disableMask & 4)
        g_caps.hwPixelShaders = 0;
    if (g_disableMask & 8)
        g_caps.paletteSkinning = 0;
}

std::vector<uint32_t> pixelsOf(int32_t w, int32_t h, uint32_t (*pixel)(int32_t, int32_t))
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            px[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
    return px;
}

} // namespace

void gsys_DisableCaps(uint32_t mask)
{
    g_disableMask = mask;
    // Asks the device again rather than only clearing fields, so a smaller mask gives back
    // capabilities that an earlier one removed.
    takeCaps();
}

const GhwCaps& gsys_Caps() { return g_caps; }

int32_t gsys_Init(float far)
{
    // Keeps the far plane at 1 or more, beyond the near plane of 0.2; a NaN also ends up as 1.
    g_far = far > 1.0f ? far : 1.0f;
    g_near = 0.2f;
    takeCaps();
    if (Ghw.SetClearDepth)
        Ghw.SetClearDepth(0.99997f);
    g_default = GsysState{};
    g_default.animate = g_default.passMaterial = g_default.alphaTest = g_default.texAnim = g_default.colourRecord = 1;
    g_default.skipMask = GSYS_SECTION_REQUIRED;
    // Must come before entry 0 is overwritten by the defaults, or its projection would be lost.
    std::memcpy(g_default.projection, g_stack[0].projection, sizeof g_default.projection); // the matrix stays
    g_stack[0] = g_default;
    g_top = 0;
    g_refused = 0;
    g_refusalLogged = false; // once per start of the drawing layer, as the log is
    gsys_ResetCameraConstants();
    gsys_ResetLightConstants();
    return 0;
}

float gsys_NearPlane() { return g_near; }
float gsys_FarPlane() { return g_far; }

// Returns the old value so that a caller can put it back. The projection is not rebuilt here; the
// new plane counts from the next perspective set-up.
float gsys_SetNearPlane(float nearPlane)
{
    float old = g_near;
    g_near = nearPlane;
    return old;
}

float gsys_SetFarPlane(float farPlane)
{
    float old = g_far;
    g_far = farPlane;
    return old;
}

GsysState* gsys_Top() { return &g_stack[g_top]; }
GsysState* gsys_Base() { return &g_stack[0]; }
const GsysState& gsys_DefaultState() { return g_default; }
int32_t gsys_StackDepth() { return int32_t(g_top); }

GsysState* gsys_PushCopy()
{
    // The last usable index is GSYS_STACK_SIZE - 1. Past it the push is counted and logged once,
    // and the caller still gets a writable copy of the top state.
    if (g_top + 1 >= GSYS_STACK_SIZE) {
        if (!g_refusalLogged) {
            ghw_Logf("gsys_PushState(): the state stack holds %u entries\n", unsigned(GSYS_STACK_SIZE));
            g_refusalLogged = true;
        }
        g_refused++;
        g_scratch = g_stack[g_top];
        return &g_scratch;
    }
    g_stack[g_top + 1] = g_stack[g_top];
    return &g_stack[++g_top];
}

void gsys_PushState()
{
    GsysState* s = gsys_PushCopy();
    s->animate = s->passMaterial = s->sectionMaterial = 0;
    s->forced = nullptr;
    s->alphaTest = s->texAnim = s->colourRecord = 0;
    // Adds to the inherited mask, so sections skipped by the state below stay skipped.
    s->skipMask |= GSYS_SECTION_PLAIN;
}

void gsys_PushStateCommon() { gsys_PushCopy()->common = 1; }

void gsys_PushStateProjected(const float matrix[16])
{
    GsysState* s = gsys_PushCopy();
    s->common = s->immediate = s->projected = 1;
    std::memcpy(s->projection, matrix, sizeof s->projection);
}

void gsys_PopState()
{
    // Refused pushes are the innermost ones, so their pops come first. After two refused pushes,
    // two pops only lower the count and the third lowers the top.
    if (g_refused) {
        g_refused--;
        return;
    }
    // Entry 0 is the base state and is not popped; a surplus pop does nothing.
    if (g_top > 0)
        g_top--;
}

void gsys_PopStateProjected()
{
    gsys_PopState();
    // Also puts stage 1 texture coordinates back to an identity matrix, which the plain pop leaves
    // alone.
    GpuMatrix identity;
    gpu_MatrixIdentity(&identity);
    if (Ghw.SetTexCoordGen)
        Ghw.SetTexCoordGen(1, 1, &identity);
}

// ---- global textures and materials ----

uint32_t gsys_ReflectRampPixel(int32_t x, int32_t) { return 0xFF000000u + uint32_t(x) * 0x040404u; }

// Columns 0 and 1 are transparent white, 2 and 3 opaque white.
uint32_t gsys_ClipPixel(int32_t x, int32_t) { return (x & 2) ? 0xFFFFFFFFu : 0x00FFFFFFu; }

uint32_t gsys_PhongPixel(int32_t x, int32_t y)
{
    // Alpha is the column; red, green and blue are the 4th, 16th and 64th powers of the row
    // fraction. Row 255 gives 255 in all three, while row 128 gives red 16 and green and blue 0.
    double t = y / 255.0;
    uint32_t r = uint32_t(255.0 * std::pow(t, 4.0)), g = uint32_t(255.0 * std::pow(t, 16.0)),
             b = uint32_t(255.0 * std::pow(t, 64.0));
    return uint32_t(x) << 24 | r << 16 | g << 8 | b;
}

void gsys_CreateGlobalTextures()
{
    // 64 columns in grey steps of 4 end at 63 x 4 = 252, so no channel carries into the next.
    std::vector<uint32_t> ramp = pixelsOf(64, 8, gsys_ReflectRampPixel);
    // The Ghw create functions are called without a null test, so they must be filled in before
    // this runs.
    g_rampTexture = Ghw.CreateTextureFromPixels("ReflectRamp", ramp.data(), 64, 8, 0, 1);
    g_rampMaterial = Ghw.CreateMaterial(g_rampTexture, 0x606);
    g_envMaterials[0] = Ghw.CreateMaterial(nullptr, 0x100600);
    g_envMaterials[1] = Ghw.CreateMaterial(nullptr, 0x100622);
    g_envMaterials[2] = Ghw.CreateMaterial2(nullptr, nullptr, 0x100600, 0);
    g_envMaterials[3] = Ghw.CreateMaterial2(nullptr, nullptr, 0x100622, 0);
    std::vector<uint32_t> clip = pixelsOf(4, 4, gsys_ClipPixel);
    g_clipTexture = Ghw.CreateTextureFromPixels("GSysClip", clip.data(), 4, 4, 0, 0x140003);
    g_clipMaterials[0] = Ghw.CreateMaterial2(g_clipTexture, g_clipTexture, 0x60630, 7);
    g_clipMaterials[1] = Ghw.CreateMaterial2(g_clipTexture, g_clipTexture, 0x60630, 2);
    g_clipMaterials[2] = Ghw.CreateMaterial2(g_clipTexture, g_clipTexture, 0x60651, 2);
    std::vector<uint32_t> phong = pixelsOf(256, 256, gsys_PhongPixel);
    g_phongTexture = Ghw.CreateTextureFromPixels("gsys_phong", phong.data(), 256, 256, 2, 0x100001);
}

GTexture* gsys_ReflectRampTexture() { return g_rampTexture; }
GMaterial* gsys_ReflectRampMaterial() { return g_rampMaterial; }
// Numbered from 1: 1 to 4 pick an entry, and 0 or 5 gives null. Entries are also null until
// gsys_CreateGlobalTextures has run.
GMaterial* gsys_EnvMaterial(int32_t n) { return n >= 1 && n <= 4 ? g_envMaterials[n - 1] : nullptr; }
GTexture* gsys_ClipTexture() { return g_clipTexture; }
GMaterial* gsys_ClipMaterial(int32_t n) { return n >= 1 && n <= 3 ? g_clipMaterials[n - 1] : nullptr; }
GTexture* gsys_PhongTexture() { return g_phongTexture; }

// ---- statistics ----

GsysStats* gsys_CurrentStats() { return &g_current; }
const GsysStats& gsys_LastStats() { return g_last; }
void gsys_SaveStats() { g_saved = g_current; }
void gsys_RestoreStats() { g_current = g_saved; }

void gsys_GetStats(uint32_t* triangles, uint32_t* vertices, uint32_t* calls)
{
    // Each pointer may be null when the caller does not want that count.
    if (triangles)
        *triangles = g_current.triangles;
    if (vertices)
        *vertices = g_current.vertices;
    if (calls)
        *calls = g_last.listCalls + g_current.stripCalls;
}

void gsys_FrameReset()
{
    // The copy must come before the clear, or the finished frame's counts would be lost.
    g_last = g_current;
    g_current = GsysStats{};
    gsys_ClearTranslucent();
}

void gsys_ClearAnimFrames() { std::memset(gsys_AnimFrames, 0, sizeof gsys_AnimFrames); }

// ---- fog presets ----

void gsys_ApplyFogPreset(int32_t preset)
{
    g_fogPreset = preset;
    if (Ghw.SetFogMode)
        Ghw.SetFogMode(preset);
}

void gsys_SetFogPreset1() { gsys_ApplyFogPreset(1); }

void gsys_ResetFogPreset()
{
    // Going through -1 makes the preset change value even when 1 was already set.
    gsys_ApplyFogPreset(-1);
    gsys_ApplyFogPreset(1);
}

int32_t gsys_CurrentFogPreset() { return g_fogPreset; }

// ---- mirror scene, translucent list, sun ----

void gsys_SetMirrorCallback(GsysMirrorProc proc, intptr_t a, intptr_t b)
{
    g_mirrorProc = proc;
    g_mirrorA = a;
    g_mirrorB = b;
}

void gsys_GetMirrorCallback(GsysMirrorProc* proc, intptr_t* a, intptr_t* b)
{
    *proc = g_mirrorProc;
    *a = g_mirrorA;
    *b = g_mirrorB;
}

void gsys_FlushTranslucent() { gsys_DrawTranslucentList(); }

namespace {

// A = sin x cos 10 degrees, B = -cos x cos 10 degrees, of the sun's heading.
void sunAB(int32_t* a, int32_t* b)
{
    // Shifting by 6 takes 22 fraction bits to 16, and 64540 / 65536 is about 0.9848, the cosine of
    // 10 degrees. The products are 64-bit because 65536 x 64540 exceeds the signed 32-bit range.
    Fixed22 sn = 0, cs = 0;
    math_SinCos(0x9FFFF600u, &sn, &cs);
    *a = int32_t((int64_t(sn >> 6) * 64540) >> 16);
    *b = int32_t((int64_t((-int64_t(cs)) >> 6) * 64540) >> 16);
}

} // namespace

void gsys_GetSunDir(Fixed16 out[3])
{
    int32_t a, b;
    sunAB(&a, &b);
    out[0] = a;
    // 11380 / 65536 is about 0.1736, the sine of 10 degrees: a fixed elevation.
    out[1] = 11380;
    out[2] = b;
}

void gsys_GetSunDirF(float out[3])
{
    int32_t a, b;
    sunAB(&a, &b);
    // The same direction in another axis order: the negated elevation, then the fixed-point
    // version's third and first components.
    out[0] = -0.17364502f;
    out[1] = float(b) / 65536.0f;
    out[2] = float(a) / 65536.0f;
}
