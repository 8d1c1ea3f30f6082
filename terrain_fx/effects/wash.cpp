#include "terrain_fx/effects/wash.h"

WashEmitter* wash_FindNearest(const GameVector*, Fixed16) { return nullptr; } // STANDIN(water): no emitters yet
int wash_ForceAtPoint(const GameVector*, int32_t*, GameVector*) { return 0; } // STANDIN(water): nothing
void wash_Frame() {}                                                          // STANDIN(water): nothing
