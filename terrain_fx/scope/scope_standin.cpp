#include "foundation/platform/standin.h"
#include "terrain_fx/scope/scope.h"

// STANDIN(water): no scope views yet; each call is only noted.
void scope_ReadCaps() { standin_Note("scope_ReadCaps"); }
void scope_CreateRTargetResources() { standin_Note("scope_CreateRTargetResources"); }
void scope_DestroyRTargetResources() { standin_Note("scope_DestroyRTargetResources"); }
void scope_InitShaders() { standin_Note("scope_InitShaders"); }
void scope_ReleaseShaders() { standin_Note("scope_ReleaseShaders"); }
void scope_PreResetCB() { standin_Note("scope_PreResetCB"); }   // STANDIN(water): no scope objects yet
void scope_PostResetCB() { standin_Note("scope_PostResetCB"); } // STANDIN(water): no scope objects yet
