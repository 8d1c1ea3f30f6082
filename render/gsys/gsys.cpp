#include "render/gsys/gsys.h"

#include "foundation/platform/standin.h"

// STANDIN(models2): the drawing layer is not built; each call is only noted.
void gsys_DisableCaps(uint32_t caps) { standin_Note("gsys_DisableCaps", static_cast<int32_t>(caps)); }
void gsys_Init(int32_t width) { standin_Note("gsys_Init", width); }
void gsys_CreateEnvMaps() { standin_Note("gsys_CreateEnvMaps"); }
void gsys_FreeEnvMaps() { standin_Note("gsys_FreeEnvMaps"); }
void gsys_CreateGlobalTextures() { standin_Note("gsys_CreateGlobalTextures"); }
void gsys_SetFogMode(int32_t mode, int32_t, int32_t) { standin_Note("gsys_SetFogMode", mode); }
void gsys_SetFogColor(uint32_t color) { standin_Note("gsys_SetFogColor", static_cast<int32_t>(color)); }
void gsys_SetFogPreset(int32_t preset) { standin_Note("gsys_SetFogPreset", preset); }
