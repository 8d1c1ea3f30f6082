// Least form until rounds are built: no round is ever in flight.
#include "world/rounds/round.h"

namespace {
LastHit g_lastHit;
}

void round_UpdateAll() {}
LastHit* round_GetLastHit() { return &g_lastHit; }

int32_t round_ResetAll() // STANDIN(rounds): no round is ever live; only the last hit is cleared
{
    g_lastHit = LastHit{};
    return 0;
}
