#include "foundation/platform/standin.h"
#include "net/server.h"

int32_t server_GetStartDelay() { return server_StartDelay; }

// STANDIN(server2): no clients and no packets yet; each call is only noted.
void server_ClearMissionLists() { standin_Note("server_ClearMissionLists"); }
void server_EnablePackets(int32_t on) { standin_Note("server_EnablePackets", on); }
void server_PumpAndFlush() { standin_Note("server_PumpAndFlush"); }
void server_SetupHostSlot(const char*, int32_t team, uint32_t, int32_t) { standin_Note("server_SetupHostSlot", team); }
void server_SpawnClientPlayers() { standin_Note("server_SpawnClientPlayers"); }
void server_CountTeams() { standin_Note("server_CountTeams"); }
void server_RebuildMarkerList() { standin_Note("server_RebuildMarkerList"); }
void server_ResetClients() { standin_Note("server_ResetClients"); }
// STANDIN(server1): no server core yet (no events evaluated); the call is noted.
void server_Frame() { standin_Note("server_Frame"); }
