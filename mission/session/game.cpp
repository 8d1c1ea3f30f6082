/*
 * Holds the session's shared variables and smooths two player gauges: game_UpdateExtras moves each
 * an eighth of the way to its current value per call.
 */
#include "mission/session/game.h"

#include "ai/core/ai.h"
#include "mission/cine/cine.h"
#include "net/client.h"
#include "terrain_fx/water/wake.h"

int32_t game_EndCode = 0;
int32_t game_ShuttingDown = 0;

FontRecord game_Fonts[3] = {};
const GameMissionRecord* game_CurrentMission = nullptr;

GameStartSettings game_StartSettings;

namespace {
float g_gauge[2];
}

void game_UpdateExtras()
{
    ai_ProcessMessages();
    wake_Update();
    cine_Tick();
    // Starting empty with 100 hit points, the gauge reads 12.5, then 23.4375.
    g_gauge[0] = (float(client_GetPlayerHitPoints()) + 7.0f * g_gauge[0]) * 0.125f;
    g_gauge[1] = (float(client_GetPlayerHitPoints2()) + 7.0f * g_gauge[1]) * 0.125f;
}

float game_GetGauge(int32_t which) { return which == 1 ? g_gauge[0] : which == 2 ? g_gauge[1] : 0.0f; }

void game_ResetGauges() { g_gauge[0] = g_gauge[1] = 0.0f; }
