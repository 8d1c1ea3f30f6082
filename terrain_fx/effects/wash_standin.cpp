#include "foundation/platform/standin.h"
#include "terrain_fx/effects/wash.h"

// STANDIN(water): there are no emitters to clear; the call is noted.
void wash_Reset() { standin_Note("wash_Reset"); }
