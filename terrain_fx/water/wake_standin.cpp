#include "foundation/platform/standin.h"
#include "terrain_fx/water/wake.h"

// STANDIN(water): no wakes yet; each call is only noted.
void wake_CreateBuffers() { standin_Note("wake_CreateBuffers"); }
void wake_ReleaseBuffers() { standin_Note("wake_ReleaseBuffers"); }
void wake_LoadTextures() { standin_Note("wake_LoadTextures"); }
void wake_FreeTextures() { standin_Note("wake_FreeTextures"); }
