#include "render/models/model.h"

#include "foundation/platform/standin.h"

// STANDIN(models1): no model system yet; each call is only noted.
void model_Init(int32_t caps) { standin_Note("model_Init", caps); }
void model_Shutdown() { standin_Note("model_Shutdown"); }
void model_SetTextureFlags(int32_t textureRes) { standin_Note("model_SetTextureFlags", textureRes); }
void model_CreateVBs() { standin_Note("model_CreateVBs"); }
void model_ReleaseVBs() { standin_Note("model_ReleaseVBs"); }
void model_LoadAllTextures() { standin_Note("model_LoadAllTextures"); }
void model_FreeAllTextures() { standin_Note("model_FreeAllTextures"); }
