/*
 * Answers the cloud calls with bodies that only note their name. clouds_SetHeight also notes the
 * height, cut to a whole number, but does not store it.
 */
#include "terrain_fx/sky/clouds.h"

#include "foundation/platform/standin.h"

// STANDIN(environment): no clouds yet; each call is only noted.
void clouds_Load() { standin_Note("clouds_Load"); }
void clouds_PostResetCB() { standin_Note("clouds_PostResetCB"); }
void clouds_PreResetCB() { standin_Note("clouds_PreResetCB"); }
void clouds_FreeTextures() { standin_Note("clouds_FreeTextures"); }
void clouds_SetHeight(float height) { standin_Note("clouds_SetHeight", static_cast<int32_t>(height)); }
void clouds_Draw() { standin_Note("clouds_Draw"); }
