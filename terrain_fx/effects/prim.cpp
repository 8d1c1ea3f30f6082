#include "terrain_fx/effects/prim.h"

namespace {
PrimCall g_ring[PRIM_RING];
uint32_t g_calls = 0;
} // namespace

// STANDIN(worldrender): nothing is drawn until the shared primitive buffer lands; the calls are kept in a short ring.
void prim_Draw(int32_t type, const PrimVertex* vertices, int32_t count)
{
    g_ring[g_calls % PRIM_RING] = PrimCall{type, count, vertices && count > 0 ? vertices[0] : PrimVertex{}};
    g_calls++;
}

uint32_t prim_CallCount() { return g_calls < PRIM_RING ? g_calls : PRIM_RING; }

PrimCall prim_Call(uint32_t index)
{
    uint32_t n = prim_CallCount();
    if (index >= n)
        return PrimCall{};
    return g_ring[(g_calls - n + index) % PRIM_RING];
}

void prim_ClearCalls() { g_calls = 0; }
