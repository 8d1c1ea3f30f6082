/*
 * Answers the shadow calls with bodies that pass their own name to standin_Note and do nothing
 * else, so they hold no state and need no order. shadow_RenderTargets also hands over its
 * argument.
 */
#include "terrain_fx/shadows/shadow.h"

#include "foundation/platform/standin.h"

// STANDIN(shadows): no shadows yet; each call is only noted.
void shadow_ResetCasters() { standin_Note("shadow_ResetCasters"); }
void shadow_CreateZTexture() { standin_Note("shadow_CreateZTexture"); }
void shadow_PostResetCB() { standin_Note("shadow_PostResetCB"); }
void shadow_PreResetCB() { standin_Note("shadow_PreResetCB"); }
void shadow_CreateTargets() { standin_Note("shadow_CreateTargets"); }
void shadow_FreeTargets() { standin_Note("shadow_FreeTargets"); }
void shadow_SortCasters() { standin_Note("shadow_SortCasters"); }
void shadow_RenderTargets(int32_t on) { standin_Note("shadow_RenderTargets", on); }
void shadow_ProjectOnTerrain() { standin_Note("shadow_ProjectOnTerrain"); }
