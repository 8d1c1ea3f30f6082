#pragma once
// The command map as the game session drives it.
#include <cstdint>

// Prepares the command map for a mission.
void cmap_Init();
// Opens the map at a tab (0 normal, 4 the restricted one of the start delay).
void cmap_Open(int32_t tab);
// Releases the map's texture and material.
void cmap_FreeTextures();
