#include "terrain_fx/marks/gfxreset.h"

#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/shadows/shadow.h"
#include "terrain_fx/sky/clouds.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "terrain_fx/water/wake.h"
#include "terrain_fx/water/water.h"

// The release order mirrors the re-create order: the scope last here and
// first there. Every hook tolerates objects already released, so a second
// release after a failed reset releases nothing twice.
void gfx_OnDeviceLost()
{
    light_Release();
    clouds_PreResetCB();
    water_PreResetCB();
    shadow_PreResetCB();
    wake_ReleasePrimBuffers();
    wake_ReleaseDiscBuffers();
    scar_PreResetCB();
    part_PreResetCB();
    model_PreResetCB();
    polytrn_PreResetCB();
    scope_PreResetCB();
}

void gfx_OnDeviceRestored()
{
    scope_PostResetCB();
    polytrn_PostResetCB();
    model_PostResetCB();
    part_PostResetCB();
    scar_PostResetCB();
    wake_CreateDiscBuffers();
    wake_CreatePrimBuffers();
    shadow_PostResetCB();
    water_PostResetCB();
    clouds_PostResetCB();
    gsys_ResetMaterialState();
    worldgfx_ResetEnvCubeRenders();
    gsys_RenderEnvMap();
    light_CreateTextures();
}
