#include "render/world/worldgfx.h"

#include "foundation/platform/standin.h"
#include "net/netgame.h"
#include "terrain_fx/terrain/polytrn.h"

// STANDIN(worldrender): only the terrain's maps are loaded and freed (the ground the objects stand on); the rest is
// noted.
void worldgfx_ApplyTerrainDef(int32_t waterWord, uint32_t)
{
    standin_Note("worldgfx_ApplyTerrainDef", waterWord);
    polytrn_LoadMaps(&polytrn_Def, net_OwnsSimulation);
}
void worldgfx_Restore() { standin_Note("worldgfx_Restore"); }
void worldgfx_InitStage(int32_t stage) { standin_Note("worldgfx_InitStage", stage); }
void worldgfx_CreateResources() { standin_Note("worldgfx_CreateResources"); }
void worldgfx_ReleaseResources() { standin_Note("worldgfx_ReleaseResources"); }
void worldgfx_CreateTargets() { standin_Note("worldgfx_CreateTargets"); }
void worldgfx_ReleaseTargets() { standin_Note("worldgfx_ReleaseTargets"); }
void worldgfx_LoadMap() { standin_Note("worldgfx_LoadMap"); }
void worldgfx_UnloadMap()
{
    standin_Note("worldgfx_UnloadMap");
    polytrn_Free();
}
void worldgfx_Shutdown() { standin_Note("worldgfx_Shutdown"); }
void worldgfx_Tick() { standin_Note("worldgfx_Tick"); }

// STANDIN(worldrender): no map is loaded, so both values are fixed, the same on every machine
void worldgfx_GetMapCRCs(uint32_t* first, uint32_t* second)
{
    if (first)
        *first = 0;
    if (second)
        *second = 0;
}
