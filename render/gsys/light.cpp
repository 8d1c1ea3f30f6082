#include "render/gsys/light.h"

#include "foundation/platform/standin.h"

GTexture* light_GetAttenuationVolume() { return nullptr; } // STANDIN(models2): no volume until the dynamic lights land

// STANDIN(models2): no dynamic lights yet; the calls are only noted.
void light_Init() { standin_Note("light_Init"); }
void light_Shutdown() { standin_Note("light_Shutdown"); }
void light_Release() { standin_Note("light_Release"); }
void light_CreateTextures() { standin_Note("light_CreateTextures"); }
