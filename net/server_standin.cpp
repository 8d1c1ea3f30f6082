// The server's services that later work builds: each does the least its callers need.
#include "audio/sound.h"
#include "foundation/platform/standin.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/dcb.h"

// STANDIN(mprules): no punt file written
void server_PuntRecord(ClientSlot*, const char*, const char*) {}
// STANDIN(mprules): no ban list written
void server_SaveBanList() {}
// STANDIN(mprules): no punts noted, nothing written
int32_t server_WritePuntLog() { return 0; }

// STANDIN(mprules): the frame's checks of the clients; each call is noted (with the slot)
void server_RunChallenges() { standin_Note("server_RunChallenges"); }
void server_SendChecks() { standin_Note("server_SendChecks"); }
void server_CheckConduct() { standin_Note("server_CheckConduct"); }
void server_ValidateMove(int32_t slotIndex) { standin_Note("server_ValidateMove", slotIndex); }
// STANDIN(mprules): no punt is kept; the reason is noted
void server_PuntPlayer(int32_t, int32_t reason, uint32_t, uint32_t) { standin_Note("server_PuntPlayer", reason); }
// STANDIN(mprules): nobody is told; the slot is noted
void server_KickClient(int32_t slotIndex) { standin_Note("server_KickClient", slotIndex); }
// STANDIN(mprules): no ban list read and no punt ring kept
void server_LoadBanList() {}
void server_ClearPunts() {}

// STANDIN(online): no lobby is told; the call is noted
void server_ReportToLobby(int32_t withdraw) { standin_Note("server_ReportToLobby", withdraw); }
// STANDIN(online): no AppID text is made
void server_MakeAppID() {}

// STANDIN(mprules): nobody is banned while the ban list is not kept
int32_t server_IsBanned(uint32_t, const char*) { return 0; }
// STANDIN(mprules): a reported shot is not checked; it is fired and recorded as it came
int32_t server_ClientFiredRound(ClientSlot*, ServerRoundRequest* request)
{
    if (!request)
        return 0;
    const uint32_t flags = request->fireFlags;
    return server_RecordRound(request, request->shooter, flags, request->number, request->number,
                              static_cast<uint32_t>(request->scope));
}
