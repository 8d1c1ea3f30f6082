#pragma once
// Changed map-tile data for the server's join stream.
#include <cstdint>

// Writes the next chunk (at most capacity bytes) of changed map-tile data from the
// cursor into buffer, its length into outLength, and advances the cursor; non-zero
// when there is nothing more.
int32_t misc_WriteTileDataChunk(uint32_t* cursor, uint8_t* buffer, int32_t capacity, int32_t* outLength);
