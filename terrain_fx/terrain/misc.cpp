#include "terrain_fx/terrain/misc.h"

#include "terrain_fx/terrain/polytrn.h"

int32_t misc_WriteTileDataChunk(uint8_t* buffer, uint32_t* position, uint32_t size, uint32_t* out)
{
    return polytrn_WriteMPTileData(buffer, size, position, out);
}

int32_t misc_ReadTileDataChunk(const uint8_t* data, uint32_t size) { return polytrn_MPTileData(data, size); }

void misc_NoAction(int32_t, int32_t) {}
