#pragma once
// The misc_ forwarders: the multiplayer code's way to the terrain's tile data,
// the rearming-point menu's empty action and the in-game menus' share of the commands.
#include <cstdint>

// The next slice of at most size bytes of the changed tile data into buffer,
// the cursor at *position advanced: 0 with *out bytes written, 1 when nothing
// is left or size cannot carry one record (*out 0).
int32_t misc_WriteTileDataChunk(uint8_t* buffer, uint32_t* position, uint32_t size, uint32_t* out);
// Takes one received slice: 0 stored, 1 refused.
int32_t misc_ReadTileDataChunk(const uint8_t* data, uint32_t size);
// Does nothing.
void misc_NoAction(int32_t a, int32_t b);
// Offers a player command to the rearming-point menu, the wingman menu and the
// cinematic player in that order: 1 when one of them took it.
int32_t misc_DispatchOverlayKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
