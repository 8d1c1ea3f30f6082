#include "terrain_fx/marks/gfxreset.h"

#include "foundation/platform/standin.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/clouds.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "terrain_fx/water/wake.h"
#include "terrain_fx/water/water.h"

// STANDIN(shadows): only the models', lights', terrain's, primitive buffers', particles' and clouds' hooks exist of the
// modules it dispatches to; the call is also noted.
void gfx_OnDeviceLost()
{
    standin_Note("gfx_OnDeviceLost");
    light_Release();
    model_PreResetCB();
    polytrn_PreResetCB();
    water_PreResetCB();
    wake_ReleasePrimBuffers();
    wake_ReleaseDiscBuffers();
    part_PreResetCB();
    clouds_PreResetCB();
}
void gfx_OnDeviceRestored()
{
    standin_Note("gfx_OnDeviceRestored");
    wake_CreateDiscBuffers();
    wake_CreatePrimBuffers();
    water_PostResetCB();
    part_PostResetCB();
    clouds_PostResetCB();
    polytrn_PostResetCB();
    model_PostResetCB();
    light_Recreate();
}
