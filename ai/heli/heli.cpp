#include "ai/heli/heli.h"

#include "foundation/platform/standin.h"

// STANDIN(heli): no helicopter controls yet; the call is only noted.
void heli_LoadConfig(uint32_t) { standin_Note("heli_LoadConfig"); }
