#include "net/server.h"

#include "audio/sound.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/dcb.h"

int32_t server_PuntFileOn = 0;
int32_t server_MissionCounters[18] = {};
int32_t server_StartDelay = 0;
int32_t server_FireMissionCount = 0;

// Everything below is the least form until the game server is built: no clients,
// so nothing is sent and nothing is found.
void server_AnnounceFlag(dcb* flag) {}
void server_AnnounceSeatChange(dcb* person, dcb* object) {}
// Least: no clients to tell, so only the local half runs.
void server_BroadcastEffect(const GameVector* pos, int32_t effect, const SoundSet* sound)
{
    part_SpawnEffectAt(nullptr, nullptr, pos, effect);
    if (sound)
        sound_PlayPos(sound, pos);
}
void server_EndGame(int32_t result) {}
ClientSlot* server_FindClient(dcb* player) { return nullptr; }
void server_FlagCaptured(dcb* person, dcb* flag) {}
void server_FlagReturned(dcb* person, dcb* flag, Fixed16 x, Fixed16 y, Fixed16 z) {}
void server_FlagTaken(dcb* person, dcb* flag) {}
WeaponSlots* server_GetClientWeaponSlots(dcb* player) { return nullptr; }
void server_Init() {}
void server_KillObjectsInBox(Fixed16 x0, Fixed16 y0, Fixed16 z0, Fixed16 x1, Fixed16 y1, Fixed16 z1) {}
void server_LoadTeamNames() {}
void server_MedicRevive(dcb* person, dcb* medic) {}
void server_ObjectDestroyed(dcb* obj, dcb* killer) {}
int32_t server_PackObjectData(dcb* obj, int32_t mode, uint8_t* buf, int32_t room) { return 0; }
void server_SendMsg(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length) {}
void server_PlaceAtSpawn(ClientSlot* slot, int32_t spawnIndex) {}
void server_PlayerDied(dcb* player) {}
void server_PuntRecord(dcb* player, const char* kind, const char* detail) {}
void server_RecordHit(dcb* shooter, dcb* obj) {}
void server_RefreshClientWeapons() {}
// Least: no clients to tell, so the object is only freed.
void server_RemoveObject(dcb* obj)
{
    if (obj)
        dcb_Free(obj);
}
void server_SaveBanList() {}
void server_SendBlastKind0(dcb* owner, const Placement* placement, int32_t fragments) {}
void server_SendBlastKind1(dcb* owner, const Placement* placement) {}
void server_SendBlastKind2(dcb* owner, const Placement* placement) {}
void server_SendDoorState(dcb* obj, int32_t door) {}
void server_SendObjectState(dcb* obj, int16_t state) {}
void server_SetFireMissions(int32_t side, int32_t count) { server_FireMissionCount = count; }
void server_StartMissionCounters() {}
void server_TargetDestroyed(dcb* destroyer, dcb* obj) {}
void server_TrackObjectChange(dcb* obj, int32_t value) {}
void server_TransferWeapon(dcb* owner, dcb* pickup) {}
int32_t server_WritePuntLog() { return 0; }
