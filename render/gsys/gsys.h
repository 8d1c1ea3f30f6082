#pragma once
// The drawing layer's state: its start, the device capabilities it leaves
// unused, the environment maps and the global textures. Main thread only.
#include <cstdint>

// Capability bits the drawing layer must not use (6: no shaders).
void gsys_DisableCaps(uint32_t caps);
// Starts the drawing layer for a virtual screen width.
void gsys_Init(int32_t width);
void gsys_CreateEnvMaps();
void gsys_FreeEnvMaps();
void gsys_CreateGlobalTextures();
// Fog: mode, table kind and whether it is range-based; its colour (0xRRGGBB); a preset.
void gsys_SetFogMode(int32_t mode, int32_t table, int32_t range);
void gsys_SetFogColor(uint32_t color);
void gsys_SetFogPreset(int32_t preset);
