#pragma once
// The drawing layer's state: its start and the device capabilities it uses,
// the near and far planes, the render-state stack that tells the model drawer
// which materials, masks and paths to use, the global textures and materials,
// the drawing statistics, the texture-frame slots, the fog presets, the
// mirror-scene callback and the fixed sun direction. Main thread only.
#include "foundation/types.h"
#include "glib2/device/ghw.h"

#include <cstdint>

class GTexture;
class GMaterial;

// One entry of the render-state stack; the model drawer obeys the top one.
struct GsysState {
    uint32_t animate;         // 0: animated sections are replaced by their frame
    uint32_t passMaterial;    // 1: the pass entry's material
    uint32_t sectionMaterial; // 2: (1 off) the section's own material
    GMaterial* forced;        // 3: (1, 2 off) selected for every section when not null
    uint32_t alphaTest;       // 4: the section's alpha test
    uint32_t texAnim;         // 5: texture-coordinate animation of stages 0 and 1
    uint32_t colourRecord;    // 6: the section's colour record as the Direct3D material
    uint32_t skipMask;        // 7: sections sharing a bit with it are not drawn
    uint32_t requireMask;     // 8: sections lacking a bit of it are not drawn
    uint32_t common;          // 9: plain vertex format, no shaders, no environment
    uint32_t immediate;       // 10: translucent batches drawn at once
    uint32_t projected;       // 11: clip material, stage 1 projected through the matrix
    float projection[16];     // 12-27: row by row
};

enum : uint32_t {
    GSYS_STACK_SIZE = 256,
    GSYS_ANIM_SLOTS = 16,
    GSYS_SECTION_REQUIRED = 0x10000, // in the default skip mask
    GSYS_SECTION_PLAIN = 0x20000,    // skipped under plain passes
    GSYS_SECTION_NOMIRROR = 0x40000,
    GSYS_SECTION_FARFADE = 0x80000,
};

// Stores the mask (1 T&L, 2 vertex shaders, 4 pixel shaders, 8 indexed
// blending; other bits nothing), takes a fresh capability copy and clears them.
void gsys_DisableCaps(uint32_t mask);
// The capability copy every test of the drawing layer reads.
const GhwCaps& gsys_Caps();
// far = max(far, 1), near 0.2, fresh capability copy, clear depth 0.99997, the
// default entry as stack base and top, camera and lighting constants zeroed. 0.
int32_t gsys_Init(float far);
float gsys_NearPlane();
float gsys_FarPlane();
// Store the plane for later camera set-ups; the previous value.
float gsys_SetNearPlane(float nearPlane);
float gsys_SetFarPlane(float farPlane);

// ---- the render-state stack (256 entries, the base included) ----
GsysState* gsys_Top();
GsysState* gsys_Base();
// The entry gsys_Init puts at the base.
const GsysState& gsys_DefaultState();
// A copy of the top pushed as the new top, for inline pushes; a push past the
// 256th entry is refused (logged once): the top stays, the entry returned is a
// scratch copy nobody draws with, and the matching pop is absorbed.
GsysState* gsys_PushCopy();
// Plain pass: words 0-6 off, 0x20000 added to the skip mask.
void gsys_PushState();
// Word 9 on.
void gsys_PushStateCommon();
// Words 9-11 on and the caller's matrix (16 floats).
void gsys_PushStateProjected(const float matrix[16]);
// The top moves down one entry unless it is the base.
void gsys_PopState();
// As gsys_PopState, then stage 1 back to coordinate mode 1 with identity.
void gsys_PopStateProjected();
// Entries above the base (0 at the base).
int32_t gsys_StackDepth();

// ---- global textures and materials (0 when the library could not make them) ----
void gsys_CreateGlobalTextures();
GTexture* gsys_ReflectRampTexture();
GMaterial* gsys_ReflectRampMaterial();
GMaterial* gsys_EnvMaterial(int32_t n); // 1-4
GTexture* gsys_ClipTexture();
GMaterial* gsys_ClipMaterial(int32_t n); // 1-3
GTexture* gsys_PhongTexture();
// The pixels of the three global textures, 32-bit ARGB row by row.
uint32_t gsys_ReflectRampPixel(int32_t x, int32_t y);
uint32_t gsys_ClipPixel(int32_t x, int32_t y);
uint32_t gsys_PhongPixel(int32_t x, int32_t y);

// ---- drawing statistics: triangles, vertices, list calls, strip calls ----
struct GsysStats {
    uint32_t triangles, vertices, listCalls, stripCalls;
};
// The current frame's set (the model drawer adds to it).
GsysStats* gsys_CurrentStats();
const GsysStats& gsys_LastStats();
void gsys_SaveStats();
void gsys_RestoreStats();
// Current triangles and vertices, and last frame's list calls plus current strip calls.
void gsys_GetStats(uint32_t* triangles, uint32_t* vertices, uint32_t* calls);
// Last frame = current, current = 0, the translucent list emptied.
void gsys_FrameReset();

// ---- texture-frame slots: frame selectors of animated section textures ----
extern int32_t gsys_AnimFrames[GSYS_ANIM_SLOTS];
void gsys_ClearAnimFrames();

// ---- fog presets ----
void gsys_SetFogPreset1();
// Applied again even when the library's cache holds it; ends at 1.
void gsys_ResetFogPreset();
// The preset the layer gave last (0 before any).
int32_t gsys_CurrentFogPreset();
// Applies a preset through the library and remembers it.
void gsys_ApplyFogPreset(int32_t preset);

// ---- mirror scene, translucent list, sun ----
using GsysMirrorProc = void (*)(intptr_t a, intptr_t b);
void gsys_SetMirrorCallback(GsysMirrorProc proc, intptr_t a, intptr_t b);
void gsys_GetMirrorCallback(GsysMirrorProc* proc, intptr_t* a, intptr_t* b);
// Draws and empties the translucent list.
void gsys_FlushTranslucent();
// The fixed direction toward the sun: game axes (Fixed16) and Direct3D axes.
void gsys_GetSunDir(Fixed16 out[3]);
void gsys_GetSunDirF(float out[3]);
