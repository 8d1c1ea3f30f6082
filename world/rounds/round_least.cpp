// Least form until rounds are built: no round is ever in flight.
#include "world/rounds/round.h"

namespace {
LastHit g_lastHit;
}

void round_UpdateAll() {}
LastHit* round_GetLastHit() { return &g_lastHit; }
