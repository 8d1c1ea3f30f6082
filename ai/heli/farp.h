#pragma once
// The rearming point's screen as a mission loads it.
#include <cstdint>

// Clears the rearming-point state and reads "farppos.def".
void farp_LoadLayout();
// The screen images named in the layout.
void farp_LoadImages();
// Non-zero while the player uses the rearming point.
// STANDIN(aivehicles): nothing sets it yet
extern int32_t farp_PlayerRearming;
// Looks up and enables the rearming-pad item type.
void farp_EnableItem();
// The menu's key handler: non-zero when it took the command.
int32_t farp_HandleKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
