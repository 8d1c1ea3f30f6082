#include "ui/cmap/cmap.h"

#include "foundation/platform/standin.h"

// STANDIN(democmap): no command map yet; each call is only noted.
void cmap_Init() { standin_Note("cmap_Init"); }
void cmap_Open(int32_t tab) { standin_Note("cmap_Open", tab); }
void cmap_FreeTextures() { standin_Note("cmap_FreeTextures"); }
