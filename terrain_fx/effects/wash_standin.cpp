#include "foundation/platform/standin.h"
#include "terrain_fx/effects/wash.h"

// STANDIN(water): there are no emitters to clear; the call is noted.
void wash_Reset() { standin_Note("wash_Reset"); }
// STANDIN(water): no wash emitters are registered yet; no point lies in one.
uint32_t wash_FindEmitterAt(const GameVector*) { return 0; }
// STANDIN(water): no wash, no push.
void wash_PushParticle(uint32_t, GameVector*, GameVector*) {}
