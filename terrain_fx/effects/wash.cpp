#include "terrain_fx/effects/wash.h"

WashEmitter* wash_FindNearest(const GameVector*, Fixed16) { return nullptr; } // least: no emitters yet
int wash_ForceAtPoint(const GameVector*, int32_t*, GameVector*) { return 0; } // least
void wash_Frame() {}                                                          // least
