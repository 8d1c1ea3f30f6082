#include "foundation/platform/standin.h"
#include "terrain_fx/particles/part.h"

// STANDIN(particles2): the draw's device objects come with the particle draw; each call is only noted.
void part_PostResetCB() { standin_Note("part_PostResetCB"); }
void part_PreResetCB() { standin_Note("part_PreResetCB"); }
