#include "terrain_fx/water/water.h"

#include "foundation/platform/standin.h"

// STANDIN(water): no water surface yet; each call is only noted.
void water_CreateReflectionTarget() { standin_Note("water_CreateReflectionTarget"); }
void water_ReleaseReflectionTarget() { standin_Note("water_ReleaseReflectionTarget"); }
void water_PostResetCB() { standin_Note("water_PostResetCB"); }
void water_PreResetCB() { standin_Note("water_PreResetCB"); }
void water_Init() { standin_Note("water_Init"); }
void water_FreeTextures() { standin_Note("water_FreeTextures"); }
void water_RenderMainReflection() { standin_Note("water_RenderMainReflection"); }
void water_DrawPass(int32_t pass) { standin_Note("water_DrawPass", pass); }
