#include "ai/heli/farp.h"

#include "foundation/platform/standin.h"

// STANDIN(aivehicles): no rearming point yet; each call is only noted.
void farp_LoadLayout() { standin_Note("farp_LoadLayout"); }
void farp_LoadImages() { standin_Note("farp_LoadImages"); }
void farp_EnableItem() { standin_Note("farp_EnableItem"); }
// STANDIN(aivehicles): no rearming menu is ever open, so it takes no command.
int32_t farp_HandleKey(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t farp_PlayerRearming = 0;
