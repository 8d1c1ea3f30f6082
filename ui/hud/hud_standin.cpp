/*
 * Keeps the latest 64 world-drawing calls in a ring and hands them back oldest first.
 */
#include "ui/hud/hud.h"

namespace {
constexpr uint32_t kWorldRing = 64;
HudWorldCall g_world[kWorldRing];
uint32_t g_worldCount = 0;

// The count runs on past 64 and its remainder picks the slot, so call 65 overwrites the first.
void noteWorld(const HudWorldCall& call) { g_world[g_worldCount++ % kWorldRing] = call; }
} // namespace

// STANDIN(hud): nothing is drawn in the world yet; each call is kept in a short ring.
int32_t hud_DrawWorldLine(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age)
{
    noteWorld(HudWorldCall{0, a, b, 0, colour, age});
    return 0;
}

void hud_DrawWorldMarker(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age)
{
    noteWorld(HudWorldCall{1, a, b, 0, colour, age});
}

int32_t hud_DrawWorldCircle(const GameVector& centre, Fixed16 radius, uint32_t colour, int32_t age)
{
    noteWorld(HudWorldCall{2, centre, GameVector{}, radius, colour, age});
    return 0;
}

uint32_t hud_WorldCallCount() { return g_worldCount < kWorldRing ? g_worldCount : kWorldRing; }

HudWorldCall hud_WorldCall(uint32_t index)
{
    uint32_t kept = hud_WorldCallCount();
    // After 70 calls 64 are kept, and index 0 reads slot (70 - 64 + 0) % 64 = 6, the oldest. An
    // index past the kept calls gives an empty record.
    return index < kept ? g_world[(g_worldCount - kept + index) % kWorldRing] : HudWorldCall{};
}

void hud_ClearWorldCalls() { g_worldCount = 0; }

uint8_t hud_DisplayModeBytes[2] = {};
