#pragma once
// Map environment values that the game world reads, and small sky helpers.
#include <cstdint>

#include "foundation/types.h"

// Height of the water surface of the current map; 0 when it has no water.
extern Fixed16 sky_WaterLevel;
// Current far fog distance; sight tests give up beyond it.
extern Fixed16 sky_FogDistance;
// World flash level (brightens sky and world colours) and its drop per weather step.
extern int32_t sky_WorldFlash;
extern int32_t sky_WorldFlashDecay;
// Weather step words for object lighting: the history index and the two
// 256-entry wind histories (each value 0 to 65535).
extern uint32_t sky_FlickerPhase;
extern int32_t sky_FlickerTable[256];
extern int32_t sky_SwingTable[256];
// The terrain colour of the map environment (0x00RRGGBB); the dynamic lights
// take their terrain light colour from it.
extern uint32_t sky_TerrainColour;

// Zeroes a 12-byte record.
void sky_ClearVector(void* record);
// Where the segment crosses the water level plane; out untouched when it does not.
void sky_IntersectWaterLevel(const GameVector* start, const GameVector* end, GameVector* out);

// The two environment settings a mission header may override (flags 0x2 and 0x4).
extern int32_t sky_FogLevel;
extern uint32_t sky_FogColour;
// The sun, glare, star and "upl" models of a mission, and forgetting them at its end.
void sky_LoadBodies();
void sky_ForgetBodies();

// The environment's colours (0x00RRGGBB) and their per-map set-up.
uint32_t sky_GetSunColor();
uint32_t sky_GetSkyColor();
uint32_t sky_GetGroundColor();
void sky_ResetBaseColours();
void sky_ApplyBaseColours();
// Once per update: lightning, wind histories, precipitation.
void sky_WeatherStep();
// The sun, stars and sun traces of a world pass.
void sky_DrawSun();
void sky_DrawStars();
void sky_TraceSun();
void sky_TraceSunReflection();
