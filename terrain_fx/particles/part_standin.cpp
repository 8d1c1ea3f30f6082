#include "foundation/platform/standin.h"
#include "terrain_fx/particles/part.h"

// STANDIN(particles1): texture pages are not built yet; each call is only noted.
void part_BuildPages() { standin_Note("part_BuildPages"); }
void part_FreePages() { standin_Note("part_FreePages"); }
// STANDIN(particles2): the draw's device objects come with the particle draw; each call is only noted.
void part_PostResetCB() { standin_Note("part_PostResetCB"); }
void part_PreResetCB() { standin_Note("part_PreResetCB"); }
