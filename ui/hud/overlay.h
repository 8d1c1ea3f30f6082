#pragma once
// In-game overlay pages: their layout words, reset by every mode set to
// 0, height, height, 0, 768, 768, 0, 768.
#include <cstdint>

extern int32_t overlay_LayoutWords[8];

// A display word of the overlays, 0 at every mission start.
extern int32_t overlay_MissionWord;
// The mission names ("Mission Names", "STR_VC%02iM%02i").
void overlay_LoadMissionNames();
// Releases the overlay's material and image.
void overlay_FreeTextures();
