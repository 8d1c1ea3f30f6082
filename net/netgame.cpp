/*
 * Holds the multiplayer words read by the rest of the game and derives the per-session ones from
 * game_StartSettings.
 */
#include "net/netgame.h"

#include "mission/session/game.h"

int32_t net_MultiplayerGame = 0;
int32_t net_OwnsSimulation = 1;
int32_t net_ClientConnected = 0;
int32_t net_LocalPlayerExists = 1;
int32_t net_GameType = 0;
int32_t net_AiSkill = 2;
int32_t net_Difficulty = 0;
int32_t net_TeamZoneTimes[4] = {};
int32_t net_ZoneLimit = 0;
uint16_t net_ForcedRoundId = NET_NO_FORCED_ROUND;
int32_t net_ConnectionType = 0;
int32_t net_UpdateInterval = 1;
int32_t net_ServerLeft = 0;

int32_t game_RemainingTime = 0;

// The settings must be filled in before the call. Each word has a single-player fallback, so stale
// host or interval settings do no harm when multiplayer is 0.
void net_ApplySession()
{
    const GameStartSettings& g = game_StartSettings;
    const bool multi = g.multiplayer != 0;
    net_MultiplayerGame = multi ? 1 : 0;
    net_OwnsSimulation = !multi || g.host ? 1 : 0;
    net_ConnectionType = multi ? g.connectionType : 0;
    net_UpdateInterval = multi && g.sendInterval > 0 ? g.sendInterval : 1;
    // A host that does not play gets 0 here but still owns the simulation.
    net_LocalPlayerExists = multi && g.host && !g.hostPlays ? 0 : 1;
    net_GameType = g.gameType;
    net_ServerLeft = 0;
}

int32_t net_IntervalFor(int32_t connectionType)
{
    switch (connectionType) {
    case 1:
    case 4:
    case 5:
        return 12;
    case 2:
    case 3:
        return 6;
    case 6:
        return 8;
    default:
        return 1;
    }
}
