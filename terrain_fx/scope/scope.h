#pragma once
// Scope and night-vision views: the world rendered from the view camera into a
// 512 x 512 target, post-processed, then drawn full screen or as the ringed lens.
// Main thread only.
#include <cstdint>

class GTarget;
class GMaterial;

// 1 while the local player looks through a scoped or sighted weapon's view, else 0
// (also 0 without a player object).
int32_t scope_IsActive();

// Reads the device capability that enables the scope's post-processing (mission start).
void scope_ReadCaps();
// The three targets (scope image, processed image, rim strip) and, with pixel
// shaders, the scope vertex buffer; their release clears the handles.
void scope_CreateRTargetResources();
void scope_DestroyRTargetResources();
// The post-processing pixel shaders and the materials; their release.
void scope_InitShaders();
void scope_ReleaseShaders();
// The vertex buffer and targets released before a device reset, and made again after it.
void scope_PreResetCB();
void scope_PostResetCB();

// The four views, drawn before the main view is set up: A scoped, B night vision,
// C night vision through the scope, D night vision with a sighted weapon.
void scope_RenderViewA();
void scope_RenderViewB();
void scope_RenderViewC();
void scope_RenderViewD();
// The processed image over the whole screen (night vision without a scope).
void scope_DrawProcessed();
// The lens in place of the world: plain (0) and night vision (1). Afterwards
// default material 1 is selected, lighting is off and the main view record
// holds the scope's field of view over a square viewport in the screen's middle.
void scope_DrawMask0();
void scope_DrawMask1();
void scope_DrawMask(int32_t night);

// What the in-game frame draws this frame for the local player (0 none).
enum : int32_t { SCOPE_FRAME_NONE = 0, SCOPE_FRAME_A, SCOPE_FRAME_B, SCOPE_FRAME_C, SCOPE_FRAME_D };
int32_t scope_FrameCase();
// Renders the view the case asks for (nothing for SCOPE_FRAME_NONE).
void scope_RenderFrameView(int32_t frameCase);
// In place of the world, for a case other than SCOPE_FRAME_NONE: the lens, or the
// black clear and the processed image.
void scope_DrawFrame(int32_t frameCase);

// State for the lens and tests: the targets (NULL while not made) and the
// pixel-shader flag read by scope_ReadCaps.
GTarget* scope_ImageTarget();
GTarget* scope_ProcessedTarget();
GTarget* scope_RimTarget();
int32_t scope_PixelShaders();
