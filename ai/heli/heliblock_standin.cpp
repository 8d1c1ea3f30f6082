#include "ai/heli/heliblock.h"
#include "foundation/platform/standin.h"

// STANDIN(heli): no feedback effects yet; the call is noted.
void heliblock_UpdateForces(uint32_t updateNumber) { standin_Note("heliblock_UpdateForces", static_cast<int32_t>(updateNumber)); }
