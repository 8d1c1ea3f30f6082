#include "foundation/platform/misc.h"

// STANDIN(terraindraw): no map tile is ever changed, so there is never a chunk to send
int32_t misc_WriteTileDataChunk(uint32_t*, uint8_t*, int32_t, int32_t* outLength)
{
    if (outLength)
        *outLength = 0;
    return 1;
}
