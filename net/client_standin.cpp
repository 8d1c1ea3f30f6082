#include "foundation/platform/standin.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"

// STANDIN(client): no game client yet; each call is noted, the waits go on at once (result 0).
void client_FreeGameStats() { standin_Note("client_FreeGameStats"); }
void client_CreateHostRoster() { standin_Note("client_CreateHostRoster"); }
int32_t client_SendLoadedAndWait()
{
    standin_Note("client_SendLoadedAndWait");
    return 0;
}
int32_t client_SendReadyAndWait()
{
    standin_Note("client_SendReadyAndWait");
    return 0;
}
void client_Flush() { standin_Note("client_Flush"); }
void client_ResetScoreState() { standin_Note("client_ResetScoreState"); }
void client_SendMapCheck() { standin_Note("client_SendMapCheck"); }
void client_ClearTimeCounters() { standin_Note("client_ClearTimeCounters"); }
void client_CountFrame() { standin_Note("client_CountFrame"); }
// The host's own countdown is real; a client has no server value yet.
int32_t client_GetStartDelay()
{
    if (!net_MultiplayerGame)
        return 0;
    return net_OwnsSimulation ? server_GetStartDelay() : 0;
}
void client_Tick() { standin_Note("client_Tick"); }
