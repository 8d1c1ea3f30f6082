#include "terrain_fx/marks/gfxreset.h"

#include "foundation/platform/standin.h"
#include "render/models/model.h"

// STANDIN(shadows): only the models' hooks exist of the modules it dispatches to; the call is also noted.
void gfx_OnDeviceLost()
{
    standin_Note("gfx_OnDeviceLost");
    model_PreResetCB();
}
void gfx_OnDeviceRestored()
{
    standin_Note("gfx_OnDeviceRestored");
    model_PostResetCB();
}
