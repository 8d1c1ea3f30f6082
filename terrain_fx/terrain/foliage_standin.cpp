#include "terrain_fx/terrain/foliage.h"

#include "foundation/platform/standin.h"

// STANDIN(environment): no foliage sets; requests and buffer calls are noted, no patch is ever resident.
void foliage_SetDefs(const FoliageDef*) { standin_Note("foliage_SetDefs"); }
void foliage_Load() { standin_Note("foliage_Load"); }
void foliage_ReleaseBuffers() { standin_Note("foliage_ReleaseBuffers"); }
void foliage_RestoreBuffers() { standin_Note("foliage_RestoreBuffers"); }
void foliage_Request(int32_t set, const uint32_t*, int32_t count)
{
    standin_Note("foliage_Request", set * 1000 + count);
}
int32_t foliage_GetPatch(int32_t, uint32_t, FoliagePatchRef*) { return -1; }
void foliage_UpdateTint(uint32_t, uint32_t) { standin_Note("foliage_UpdateTint"); }
