#include "foundation/platform/standin.h"
#include "terrain_fx/sky/sky.h"

// STANDIN(environment): the settings are only kept; no sky bodies are loaded; each call is noted.
int32_t sky_FogLevel = 0;
uint32_t sky_FogColour = 0;
void sky_LoadBodies() { standin_Note("sky_LoadBodies"); }
void sky_ForgetBodies() { standin_Note("sky_ForgetBodies"); }
// STANDIN(environment): fixed daylight colours; the sky passes are only noted.
uint32_t sky_GetSunColor() { return 0xC8C8B4; }
uint32_t sky_GetSkyColor() { return 0x646478; }
uint32_t sky_GetGroundColor() { return 0x50503C; }
void sky_ResetBaseColours() { standin_Note("sky_ResetBaseColours"); }
void sky_ApplyBaseColours() { standin_Note("sky_ApplyBaseColours"); }
void sky_WeatherStep() { standin_Note("sky_WeatherStep"); }
void sky_DrawSun() { standin_Note("sky_DrawSun"); }
void sky_DrawStars() { standin_Note("sky_DrawStars"); }
void sky_TraceSun() { standin_Note("sky_TraceSun"); }
void sky_TraceSunReflection() { standin_Note("sky_TraceSunReflection"); }
