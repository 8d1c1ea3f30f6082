#pragma once
#include <cstdint>
// The water surface as the mission start and end drive it. Main thread only.

// The reflection render target (512 x 512 in the high mode, else 256 x 256), and its release.
void water_CreateReflectionTarget();
void water_ReleaseReflectionTarget();
// The water vertex buffer (1000 vertices of 64 bytes) after a reset and at mission start, and its release.
void water_PostResetCB();
void water_PreResetCB();
// Shaders and textures ("sky1", "sky2"), and the textures and bump maps freed.
void water_Init();
void water_FreeTextures();
// The main view's reflection (drawn before the scene) and the two water passes of a world pass.
void water_RenderMainReflection();
void water_DrawPass(int32_t pass);
