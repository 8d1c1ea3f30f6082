#pragma once
// Object shadows on the terrain: casters, their depth texture and targets,
// and the projection onto the terrain. Main thread only.
#include <cstdint>

void shadow_ResetCasters();
void shadow_CreateZTexture();
void shadow_PostResetCB();
void shadow_PreResetCB();
void shadow_CreateTargets();
void shadow_FreeTargets();
void shadow_SortCasters();
// Renders the casters into their targets when on is non-zero.
void shadow_RenderTargets(int32_t on);
void shadow_ProjectOnTerrain();
