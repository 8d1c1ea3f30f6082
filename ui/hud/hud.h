#pragma once
// HUD switches the foundation sets.
#include <cstdint>

extern int32_t hud_Enabled; // the HUD switch; 1 unless "/NOHUD"
// Stores the HUD switch.
void hud_SetEnabled(int32_t on);

// ---- the HUD's life with the missions
// "hudfx.def", "hudpos.def" and the HUD textures' names.
void hud_Init();
// The HUD render targets, and their release.
void hud_CreateTargets();
void hud_DestroyTargets();
// The HUD textures, fonts and MFD image, and their release.
void hud_LoadTextures();
void hud_FreeTextures();
// The MFD pages ("MFD_%1ld_%1ld").
void hud_InitMfd();
// Clears the HUD's per-mission state.
void hud_ResetState();
