#include "world/rounds/round.h"

namespace {
LastHit g_lastHit;
}

void round_UpdateAll() {}                          // STANDIN(rounds): no round is ever in flight
LastHit* round_GetLastHit() { return &g_lastHit; } // STANDIN(rounds): one record nobody writes

int32_t round_ResetAll() // STANDIN(rounds): no round is ever live; only the last hit is cleared
{
    g_lastHit = LastHit{};
    return 0;
}
