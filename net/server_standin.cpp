// The server's services that later work builds: each does the least its callers need.
#include "audio/sound.h"
#include "foundation/platform/standin.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/dcb.h"

// STANDIN(server2): no clients to tell
void server_AnnounceFlag(dcb*) {}
// STANDIN(server2): no clients to tell
void server_AnnounceSeatChange(dcb*, dcb*) {}
// STANDIN(server2): no clients to tell, so only the local half runs
void server_BroadcastEffect(const GameVector* pos, int32_t effect, const SoundSet* sound)
{
    part_SpawnEffectAt(nullptr, nullptr, pos, effect);
    if (sound)
        sound_PlayPos(sound, pos);
}
// STANDIN(server2): no score, no notice
void server_FlagCaptured(dcb*, dcb*) {}
// STANDIN(server2): no score, no notice
void server_FlagReturned(dcb*, dcb*, Fixed16, Fixed16, Fixed16) {}
// STANDIN(server2): no client slots to look up
void server_FlagTaken(dcb*, dcb*) {}
// STANDIN(server2): nothing killed
void server_KillObjectsInBox(Fixed16, Fixed16, Fixed16, Fixed16, Fixed16, Fixed16) {}
// STANDIN(server2): nobody revived
void server_MedicRevive(dcb*, dcb*) {}
// STANDIN(server2): no notice, no score
void server_ObjectDestroyed(dcb*, dcb*) {}
// STANDIN(server2): no notice, no score
void server_PlayerDied(dcb*) {}
// STANDIN(mprules): no punt file written
void server_PuntRecord(ClientSlot*, const char*, const char*) {}
// STANDIN(server2): no score
void server_RecordHit(dcb*, dcb*) {}
// STANDIN(server2): no client weapons to step
void server_RefreshClientWeapons() {}
// STANDIN(server2): no clients to tell, so the object is only freed
void server_RemoveObject(dcb* obj)
{
    if (obj)
        dcb_Free(obj);
}
// STANDIN(mprules): no ban list written
void server_SaveBanList() {}
// STANDIN(server2): no blast sent or made
void server_SendBlastKind0(dcb*, const Placement*, int32_t) {}
// STANDIN(server2): no blast sent or made
void server_SendBlastKind1(dcb*, const Placement*) {}
// STANDIN(server2): no blast sent or made
void server_SendBlastKind2(dcb*, const Placement*) {}
// STANDIN(server2): no clients to tell
void server_SendDoorState(dcb*, int32_t) {}
// STANDIN(server2): no clients to tell
void server_SendObjectState(dcb*, int16_t) {}
// STANDIN(server2): no notice, no score
void server_TargetDestroyed(dcb*, dcb*) {}
// STANDIN(server2): no client slots to fill
void server_TransferWeapon(dcb*, dcb*) {}
// STANDIN(mprules): no punts noted, nothing written
int32_t server_WritePuntLog() { return 0; }

// STANDIN(server2): the frame's per-client work; each call is noted (with the slot)
void server_SendUpdates(ClientSlot* slot) { standin_Note("server_SendUpdates", slot ? slot->index : -1); }
void server_ComputeBudgets() { standin_Note("server_ComputeBudgets"); }
// STANDIN(server2): the frame's game rules; each call is noted
void server_UpdateFireMissions() { standin_Note("server_UpdateFireMissions"); }
void server_UpdateDrowning() { standin_Note("server_UpdateDrowning"); }
void server_SendScoreBoard() { standin_Note("server_SendScoreBoard"); }
void server_SendFlagPosition() { standin_Note("server_SendFlagPosition"); }
// STANDIN(server2): the word table stays empty
void server_StoreWordTable() {}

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
