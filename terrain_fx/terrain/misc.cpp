/*
 * Passes tile data slices and player commands on to other subsystems, keeping no state of its own.
 */
#include "terrain_fx/terrain/misc.h"

#include "ai/heli/farp.h"
#include "ai/heli/wingman.h"
#include "mission/cine/cine.h"
#include "terrain_fx/terrain/polytrn.h"

int32_t misc_WriteTileDataChunk(uint8_t* buffer, uint32_t* position, uint32_t size, uint32_t* out)
{
    return polytrn_WriteMPTileData(buffer, size, position, out);
}

int32_t misc_ReadTileDataChunk(const uint8_t* data, uint32_t size) { return polytrn_MPTileData(data, size); }

void misc_NoAction(int32_t, int32_t) {}

int32_t misc_DispatchOverlayKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse)
{
    // Stops at the first handler that takes the command, so the later ones never see it.
    if (farp_HandleKey(id, a, b, c, reverse) || wingman_HandleKey(id, a, b, c, reverse))
        return 1;
    return cine_HandleKey(id, a, b, c, reverse) ? 1 : 0;
}
