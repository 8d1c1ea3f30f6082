#include "world/rounds/round.h"

#include "foundation/platform/standin.h"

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

dcb* round_FindById(uint32_t) { return nullptr; } // STANDIN(rounds): no round slots, so no id is found

// STANDIN(rounds): no round is made; the shot is noted with its number
int32_t round_Fire(const Placement*, dcb*, int32_t number, const WeaponDef*, int32_t)
{
    standin_Note("round_Fire", number);
    return -1;
}

uint16_t round_IdentityWord = 0xFFFF;
