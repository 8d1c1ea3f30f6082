#include "world/rounds/round.h"

namespace {
LastHit g_lastHit;
}

void round_UpdateAll() {}                          // STANDIN(rounds): no round is ever in flight
LastHit* round_GetLastHit() { return &g_lastHit; } // STANDIN(rounds): one record nobody writes
