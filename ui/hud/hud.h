#pragma once
// HUD switches the foundation sets.
#include <cstdint>

#include "foundation/types.h"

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

// ---- world-space drawing, shared with the debug markers and the squads
// Age 0 draws opaque, 1 to 255 with alpha 256 - age, 256 or more nothing.
// The line from a to b; 1 when drawn.
int32_t hud_DrawWorldLine(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age);
// The line from a to b with an arrowhead near b.
void hud_DrawWorldMarker(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age);
// Eight segments round the centre in the horizontal plane; the number drawn.
int32_t hud_DrawWorldCircle(const GameVector& centre, Fixed16 radius, uint32_t colour, int32_t age);

// STANDIN(hud): the world-space drawing only keeps the last 64 calls, which these read.
struct HudWorldCall {
    int32_t kind; // 0 line, 1 marker, 2 circle
    GameVector a, b;
    Fixed16 radius;
    uint32_t colour;
    int32_t age;
};
uint32_t hud_WorldCallCount();
HudWorldCall hud_WorldCall(uint32_t index); // oldest first
void hud_ClearWorldCalls();

// ---- values the mission sets
// STANDIN(hud): the blink values (index 0..15) and the display-mode bytes are only kept here
extern int32_t hud_MissionValues[16];
extern uint8_t hud_DisplayModeBytes[2]; // bit 0 of the first: the mode the tutorial asks about
void hud_SetMissionValue(int32_t index, int32_t value);

// ---- pictures the weapons name
struct HudImage;
// STANDIN(hud): no HUD pictures yet: none is loaded and the call is noted
HudImage* hud_LoadIcon(const char* file);
