#pragma once
// The game server's services that the world and the foundation call.
#include "foundation/types.h"
#include <cstdint>

struct dcb;
struct WeaponSlots;
struct SoundSet;

enum { SERVER_MAX_CLIENTS = 17 }; // slot 0 is the host's own client, reached through the loopback
enum { SERVER_CARRIED_COUNTERS = 21, SERVER_CLIP_COUNTERS = 10 };

// The server's record of one client slot; the fields the rest of the game uses.
struct ClientSlot {
    uint8_t inUse;
    uint8_t state; // 0 free or waiting, 1 joined, 2 loaded, 3 ready, 4 in game, 5 game over
    uint8_t playerNumber;
    uint8_t team;
    dcb* player;    // the slot's player object
    int32_t inZone; // written by the zone rules
    int32_t zoneTime;
    Fixed16 lastHeight; // last and previous reported heights of the player object
    Fixed16 prevHeight;
    int32_t carried[SERVER_CARRIED_COUNTERS];
    int32_t clips[SERVER_CLIP_COUNTERS];
};

extern int32_t server_PuntFileOn;          // set by "/PUNT.TXT"
extern int32_t server_MissionCounters[18]; // word 1 teams, 3-5 enemies by kind, 6-15 hit pairs, 16-17 objectives
extern int32_t server_StartDelay;          // updates before a multiplayer game starts; 0 when none runs
extern int32_t server_FireMissionCount;    // fire missions available, copied into the HUD record

void server_AnnounceFlag(dcb* flag);
void server_AnnounceSeatChange(dcb* person, dcb* object);
// Message 35 to all clients, then the effect spawned here and the set played at the point.
void server_BroadcastEffect(const GameVector* pos, int32_t effect, const SoundSet* sound);
void server_EndGame(int32_t result);
// The active client record whose player is the object, or none.
ClientSlot* server_FindClient(dcb* player);
void server_FlagCaptured(dcb* person, dcb* flag);
void server_FlagReturned(dcb* person, dcb* flag, Fixed16 x, Fixed16 y, Fixed16 z);
void server_FlagTaken(dcb* person, dcb* flag);
// The WeaponSlots block of that player's client record, or none.
WeaponSlots* server_GetClientWeaponSlots(dcb* player);
void server_Init();
void server_KillObjectsInBox(Fixed16 x0, Fixed16 y0, Fixed16 z0, Fixed16 x1, Fixed16 y1, Fixed16 z1);
void server_LoadTeamNames();
void server_MedicRevive(dcb* person, dcb* medic);
// A host announces a destroyed object (message 14) and scores it; killer may be none.
void server_ObjectDestroyed(dcb* obj, dcb* killer);
// Packs the object's network data; the length written (0 when nothing).
int32_t server_PackObjectData(dcb* obj, int32_t mode, uint8_t* buf, int32_t room);
// Queues a message for every slot that passes the filter set before; filter 4 = in game,
// 1 with a slot = that slot alone, 12 = projectiles.
void server_SendMsg(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length);
void server_PlaceAtSpawn(ClientSlot* slot, int32_t spawnIndex);
void server_PlayerDied(dcb* player);
void server_PuntRecord(dcb* player, const char* kind, const char* detail);
void server_RecordHit(dcb* shooter, dcb* obj);
void server_RefreshClientWeapons();
// Sends message 13 reliably, then frees the object (nothing for none).
void server_RemoveObject(dcb* obj);
void server_SaveBanList();
void server_SendBlastKind0(dcb* owner, const Placement* placement, int32_t fragments);
void server_SendBlastKind1(dcb* owner, const Placement* placement);
void server_SendBlastKind2(dcb* owner, const Placement* placement);
void server_SendDoorState(dcb* obj, int32_t door);
void server_SendObjectState(dcb* obj, int16_t state);
void server_SetFireMissions(int32_t side, int32_t count);
void server_StartMissionCounters();
void server_TargetDestroyed(dcb* destroyer, dcb* obj);
void server_TrackObjectChange(dcb* obj, int32_t value);
void server_TransferWeapon(dcb* owner, dcb* pickup);
// Appends the noted punts to "punt.log"; the close result, 0 when it cannot be opened.
int32_t server_WritePuntLog();

// ---- the server's part of a mission's start, updates and end
// Ticks left of the start-delay countdown on the hosting machine.
int32_t server_GetStartDelay();
// Frees the sorted record list, resets the change tracker, clears the pointer array.
void server_ClearMissionLists();
// Received client packets are processed (1) or not (0).
void server_EnablePackets(int32_t on);
// Every pending client packet received (processed while enabled), then every client's queue flushed.
void server_PumpAndFlush();
// The host's own client slot 0 (name, team, option word, class); its weapon cache cleared.
void server_SetupHostSlot(const char* name, int32_t team, uint32_t options, int32_t charClass);
// A player object, with its weapons cached, for every connected client.
void server_SpawnClientPlayers();
// The teams in use and the objects by class, for the game-type rules.
void server_CountTeams();
// The marker list, built without and then with collecting.
void server_RebuildMarkerList();
// Resets the 17 client slots (those not in use are cleared).
void server_ResetClients();
// Once per update where this machine owns the simulation and the game is not
// paused: packets, countdowns, a quarter of the mission events, the clients'
// state updates, the end-of-game delay (end codes 3 and 4).
void server_Frame();
