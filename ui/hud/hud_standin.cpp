#include "foundation/platform/standin.h"
#include "ui/hud/hud.h"

// STANDIN(hud): no HUD yet; each call is only noted.
void hud_Init() { standin_Note("hud_Init"); }
void hud_CreateTargets() { standin_Note("hud_CreateTargets"); }
void hud_DestroyTargets() { standin_Note("hud_DestroyTargets"); }
void hud_LoadTextures() { standin_Note("hud_LoadTextures"); }
void hud_FreeTextures() { standin_Note("hud_FreeTextures"); }
void hud_InitMfd() { standin_Note("hud_InitMfd"); }
void hud_ResetState() { standin_Note("hud_ResetState"); }

namespace {
constexpr uint32_t kWorldRing = 64;
HudWorldCall g_world[kWorldRing];
uint32_t g_worldCount = 0;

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
    return index < kept ? g_world[(g_worldCount - kept + index) % kWorldRing] : HudWorldCall{};
}

void hud_ClearWorldCalls() { g_worldCount = 0; }

int32_t hud_MissionValues[16] = {};
uint8_t hud_DisplayModeBytes[2] = {};

void hud_SetMissionValue(int32_t index, int32_t value)
{
    if (index >= 0 && index < 16)
        hud_MissionValues[index] = value;
}

HudImage* hud_LoadIcon(const char*)
{
    standin_Note("hud_LoadIcon");
    return nullptr;
}
