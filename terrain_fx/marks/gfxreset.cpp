#include "terrain_fx/marks/gfxreset.h"

#include "foundation/platform/standin.h"

// STANDIN(shadows): none of the modules it dispatches to exists; each call is only noted.
void gfx_OnDeviceLost() { standin_Note("gfx_OnDeviceLost"); }
void gfx_OnDeviceRestored() { standin_Note("gfx_OnDeviceRestored"); }
