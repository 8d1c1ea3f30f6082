#pragma once
// Program-wide words of the multiplayer code that the rest of the game reads.
// In single player: net_MultiplayerGame 0, net_OwnsSimulation 1.
#include <cstdint>

extern int32_t net_MultiplayerGame;   // 1 while a multiplayer game runs ("multiplayer flag")
extern int32_t net_OwnsSimulation;    // 1 where the simulation runs: single player or the host ("host flag")
extern int32_t net_ClientConnected;   // 1 while this machine runs a client connection ("client flag")
extern int32_t net_LocalPlayerExists; // 0 on a dedicated server, which plays no object sounds
extern int32_t net_GameType;          // 0 dm, 1 tdm, 2 coop, 3 tkoth, 4 koth, 5 s&d, 6 a&d, 7 ctf, 8 flagball, 9
extern int32_t net_AiSkill;           // the server's AI skill, 0..4
extern int32_t net_Difficulty;        // -1 easy, 0 normal, 1 hard
extern int32_t net_TeamZoneTimes[4];  // zone time of teams 1..4
extern int32_t net_ZoneLimit;         // the session's zone time limit (configuration key koth_limit)
extern uint16_t net_ForcedRoundId;    // id the next fired round takes; NET_NO_FORCED_ROUND when none
extern int32_t net_ConnectionType;    // 1 online service, 2 LAN, 3 IPX, 4 TCP/IP, 5 modem, 6 serial; 0 none
extern int32_t net_UpdateInterval;    // updates between two packets of a client (P), set when hosting or joining
extern int32_t net_ServerLeft;        // set when the server's player left the session (the session then quits)

// The words above that a session decides, from the game-start settings: multiplayer, who
// owns the simulation, the connection type and packet interval, whether a local player
// exists, the game type. Called when a session is hosted or joined, and when it ends.
void net_ApplySession();

// The packet interval of a connection type: 12 online, TCP/IP and modem; 6 LAN and IPX; 8 serial; 1 otherwise.
int32_t net_IntervalFor(int32_t connectionType);

enum : uint16_t { NET_NO_FORCED_ROUND = 0xFFFF };

extern int32_t game_RemainingTime; // the game time left; 0 when the time is up
