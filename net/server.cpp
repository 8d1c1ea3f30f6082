#include "net/server.h"

#include "audio/sound.h"
#include "foundation/text/errlog.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/dcb.h"

int32_t server_PuntFileOn = 0;
int32_t server_MissionCounters[18] = {};
int32_t server_StartDelay = 0;
int32_t server_FireMissionCount = 0;

// No clients exist until the server is built, so nothing is sent and nothing is found.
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
// STANDIN(server2): no game to end
void server_EndGame(int32_t) {}
// STANDIN(server1): no client slots
ClientSlot* server_FindClient(dcb*) { return nullptr; }
// STANDIN(server2): no score, no notice
void server_FlagCaptured(dcb*, dcb*) {}
// STANDIN(server2): no score, no notice
void server_FlagReturned(dcb*, dcb*, Fixed16, Fixed16, Fixed16) {}
// STANDIN(server2): no client slots to look up
void server_FlagTaken(dcb*, dcb*) {}
// STANDIN(server1): no client slots
WeaponSlots* server_GetClientWeaponSlots(dcb*) { return nullptr; }
// STANDIN(server1): only the punt records' hook, which goes out when the error log closes
void server_Init()
{
    errlog_SetCloseHook([] { server_WritePuntLog(); });
}
// STANDIN(server2): nothing killed
void server_KillObjectsInBox(Fixed16, Fixed16, Fixed16, Fixed16, Fixed16, Fixed16) {}
// STANDIN(server2): no team names
void server_LoadTeamNames() {}
// STANDIN(server2): nobody revived
void server_MedicRevive(dcb*, dcb*) {}
// STANDIN(server2): no notice, no score
void server_ObjectDestroyed(dcb*, dcb*) {}
// STANDIN(server1): nothing packed
int32_t server_PackObjectData(dcb*, int32_t, uint8_t*, int32_t) { return 0; }
// STANDIN(server1): no clients to queue for
void server_SendMsg(int32_t, int32_t, int32_t, const void*, int32_t) {}
// STANDIN(server2): nobody placed
void server_PlaceAtSpawn(ClientSlot*, int32_t) {}
// STANDIN(server2): no notice, no score
void server_PlayerDied(dcb*) {}
// STANDIN(mprules): no punt file written
void server_PuntRecord(dcb*, const char*, const char*) {}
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
void server_SetFireMissions(int32_t, int32_t count) { server_FireMissionCount = count; }
// STANDIN(server2): no counters reset
void server_StartMissionCounters() {}
// STANDIN(server2): no notice, no score
void server_TargetDestroyed(dcb*, dcb*) {}
// STANDIN(server1): no change tracker
void server_TrackObjectChange(dcb*, int32_t) {}
// STANDIN(server2): no client slots to fill
void server_TransferWeapon(dcb*, dcb*) {}
// STANDIN(mprules): no punts noted, nothing written
int32_t server_WritePuntLog() { return 0; }
