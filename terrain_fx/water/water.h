#pragma once
// The water plane of the map: the surface seen from above and from below, the
// mirrored world rendered into a square reflection texture, and the animated
// noise and bump textures. Main thread only.
#include <cstdint>

#include "foundation/types.h"

class GDynamicVB;
class GTarget;

enum : int32_t { WATER_NOISE_SIZE = 128, WATER_VB_VERTICES = 1000 };
enum : uint32_t { WATER_SHADER_FVF = 0x1404C4 };

// Mission start: quality fallback (3 without pixel shaders becomes 2, written
// back into the configuration), cloud maps, noise, textures, materials, shader.
void water_Init();
// Mission start: the reflection target, 512 x 512 with the debug display flags
// set, else 256 x 256; and its destruction at mission end.
void water_CreateReflectionTarget();
void water_ReleaseReflectionTarget();
// The water vertex buffer (1000 vertices of 64 bytes, format 0x1404C4): made at
// mission start and after a device reset, released at mission end and before a
// reset. The release tests the handle, so a second release releases nothing.
void water_PostResetCB();
void water_PreResetCB();
// Mission end: the textures, materials and shader of water_Init, handles cleared.
void water_FreeTextures();
// Pass 0: the surface seen from above, then the wakes; pass 1: seen from below.
// Nothing without water, or when the main view's camera is on the other side.
void water_DrawPass(int32_t pass);
// The reflection for the view camera, and for any camera (the cinematic frame).
// Nothing at quality 1 or without water. Leaves render_MainView set up for the camera.
void water_RenderMainReflection();
void water_RenderReflection(const Placement* camera);

// Seeds the noise plane from math_Random2 and fills the sine table.
void water_InitNoise();
// The noise and bump images for a game-update counter, uploaded when the
// textures exist; the result depends only on the counter.
void water_AnimateNoise(uint32_t counter);
// The images of the last animation step (128 x 128, rows from the top) and
// the seed plane.
const uint32_t* water_NoiseImage();
const uint32_t* water_BumpImage();
const uint8_t* water_SeedPlane();
// The quality in use since water_Init, the ripple phase, the reflection target.
int32_t water_Quality();
BinAngle water_RipplePhase();
GTarget* water_ReflectionTarget();
GDynamicVB* water_VertexBuffer();

// ---- the surface grid ----
struct WaterHorizon {
    float ax, ay; // screen point of the plane 2000 units ahead
    float dx, dy; // screen direction of the horizon line (dy never 0)
    float nearX, nearY;
    float nx, ny;    // unit normal from the anchor toward the near point
    int32_t visible; // the plane shows in the viewport
    int32_t crosses; // the horizon line crosses the viewport
};
struct WaterRowSpan {
    float x0, y0, x1, y1;
    int32_t valid;
};

// The depth constants that water_DrawPass sets from the fog distance.
void water_SetDepthConstants(Fixed16 fogDistance);
// z = scale - offset / t, limited to 1e-7..0.999969482421875.
float water_DepthAt(float t);
// The horizon of the plane at height h (Fixed16) for the main view.
void water_FindHorizon(WaterHorizon* out, Fixed16 h);
// The row through (ax, ay) with slope m = dx / dy cut to the main view's viewport.
void water_ClipRow(float ax, float ay, float m, WaterRowSpan* span);
enum class WaterGridMode { Grey, Reflection };
// The fixed-function surface with the caller's material: layer-1 scale k and
// sky-plane height skyH (Fixed16, 0 = none) in grey mode. Returns the rows built.
int32_t water_DrawGrid(Fixed16 h, int32_t below, float k, Fixed16 skyH, WaterGridMode mode);
// The quality-3 surface through the water vertex buffer. Returns the rows built.
int32_t water_DrawShaderGrid(Fixed16 h, int32_t below);
