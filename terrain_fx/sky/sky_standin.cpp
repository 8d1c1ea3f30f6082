#include "foundation/platform/standin.h"
#include "terrain_fx/sky/sky.h"

// STANDIN(environment): the settings are only kept; no sky bodies are loaded; each call is noted.
int32_t sky_FogLevel = 0;
uint32_t sky_FogColour = 0;
void sky_LoadBodies() { standin_Note("sky_LoadBodies"); }
void sky_ForgetBodies() { standin_Note("sky_ForgetBodies"); }
