#include "net/server.h"

#include "audio/sound.h"
#include "foundation/text/errlog.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/dcb.h"

int32_t server_PuntFileOn = 0;
int32_t server_MissionCounters[18] = {};
int32_t server_StartDelay = 0;
int32_t server_FireMissionCount = 0;

// Everything below is the least form until the game server is built: no clients,
// so nothing is sent and nothing is found.
void server_AnnounceFlag(dcb*) {}
void server_AnnounceSeatChange(dcb*, dcb*) {}
// Least: no clients to tell, so only the local half runs.
void server_BroadcastEffect(const GameVector* pos, int32_t effect, const SoundSet* sound)
{
    part_SpawnEffectAt(nullptr, nullptr, pos, effect);
    if (sound)
        sound_PlayPos(sound, pos);
}
void server_EndGame(int32_t) {}
ClientSlot* server_FindClient(dcb*) { return nullptr; }
void server_FlagCaptured(dcb*, dcb*) {}
void server_FlagReturned(dcb*, dcb*, Fixed16, Fixed16, Fixed16) {}
void server_FlagTaken(dcb*, dcb*) {}
WeaponSlots* server_GetClientWeaponSlots(dcb*) { return nullptr; }
// The punt records go out when the error log closes at shutdown.
void server_Init()
{
    errlog_SetCloseHook([] { server_WritePuntLog(); });
}
void server_KillObjectsInBox(Fixed16, Fixed16, Fixed16, Fixed16, Fixed16, Fixed16) {}
void server_LoadTeamNames() {}
void server_MedicRevive(dcb*, dcb*) {}
void server_ObjectDestroyed(dcb*, dcb*) {}
int32_t server_PackObjectData(dcb*, int32_t, uint8_t*, int32_t) { return 0; }
void server_SendMsg(int32_t, int32_t, int32_t, const void*, int32_t) {}
void server_PlaceAtSpawn(ClientSlot*, int32_t) {}
void server_PlayerDied(dcb*) {}
void server_PuntRecord(dcb*, const char*, const char*) {}
void server_RecordHit(dcb*, dcb*) {}
void server_RefreshClientWeapons() {}
// Least: no clients to tell, so the object is only freed.
void server_RemoveObject(dcb* obj)
{
    if (obj)
        dcb_Free(obj);
}
void server_SaveBanList() {}
void server_SendBlastKind0(dcb*, const Placement*, int32_t) {}
void server_SendBlastKind1(dcb*, const Placement*) {}
void server_SendBlastKind2(dcb*, const Placement*) {}
void server_SendDoorState(dcb*, int32_t) {}
void server_SendObjectState(dcb*, int16_t) {}
void server_SetFireMissions(int32_t, int32_t count) { server_FireMissionCount = count; }
void server_StartMissionCounters() {}
void server_TargetDestroyed(dcb*, dcb*) {}
void server_TrackObjectChange(dcb*, int32_t) {}
void server_TransferWeapon(dcb*, dcb*) {}
int32_t server_WritePuntLog() { return 0; }
