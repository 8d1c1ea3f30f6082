#include "foundation/platform/standin.h"
#include "terrain_fx/marks/scar.h"

// STANDIN(shadows): no decal pool yet; each call is only noted.
void scar_Init() { standin_Note("scar_Init"); }
void scar_Clear() { standin_Note("scar_Clear"); }
void scar_LoadTextures() { standin_Note("scar_LoadTextures"); }
void scar_PostResetCB() { standin_Note("scar_PostResetCB"); }
void scar_PreResetCB() { standin_Note("scar_PreResetCB"); }
