#pragma once
// The game server's services that the world and the foundation call. Functions
// without a result report nothing; the ones with a result say what it means.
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

// Flag items (ids 4091, 4093, 4095): message 25 with code 35, 36 or 37 to all clients; others nothing.
void server_AnnounceFlag(dcb* flag);
// Host only: message 25 (person index, object position) to all clients.
void server_AnnounceSeatChange(dcb* person, dcb* object);
// Message 35 to all clients, then the effect spawned here and the set played at the point.
void server_BroadcastEffect(const GameVector* pos, int32_t effect, const SoundSet* sound);
// Ends the game with the result (1-4 a winning team, 0 none): clients to state 5, reports sent.
void server_EndGame(int32_t result);
// The active client record whose player is the object, or none.
ClientSlot* server_FindClient(dcb* player);
// Host: score event 1 and the capture notice; the flag goes home (game type 7: removed).
void server_FlagCaptured(dcb* person, dcb* flag);
// Host: the return notice (person and position) to all clients and score event 2.
void server_FlagReturned(dcb* person, dcb* flag, Fixed16 x, Fixed16 y, Fixed16 z);
// Looks up the person's client slot; no other effect.
void server_FlagTaken(dcb* person, dcb* flag);
// The WeaponSlots block of that player's client record, or none.
WeaponSlots* server_GetClientWeaponSlots(dcb* player);
// The server state: 17 client slots and their queues, the driver's callbacks, the ban
// list; registers the punt-log writer with the error log's close.
void server_Init();
// Hit points 0 for the objects in use inside the box (unprotected persons, pool 1,
// pool 2 but buildings).
void server_KillObjectsInBox(Fixed16 x0, Fixed16 y0, Fixed16 z0, Fixed16 x1, Fixed16 y1, Fixed16 z1);
// The team names "TEAM%03i" of the text section "Team Names".
void server_LoadTeamNames();
// Revives a dead player.
void server_MedicRevive(dcb* person, dcb* medic);
// A host announces a destroyed object (message 14) and scores it; killer may be none.
void server_ObjectDestroyed(dcb* obj, dcb* killer);
// Packs the object's network data; the length written (0 when nothing).
int32_t server_PackObjectData(dcb* obj, int32_t mode, uint8_t* buf, int32_t room);
// Queues a message for every slot that passes the filter set before; filter 4 = in game,
// 1 with a slot = that slot alone, 12 = projectiles.
void server_SendMsg(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length);
// Places the slot's player at spawn point 1..2655 of its team, or one it chooses for 0 or no such point.
void server_PlaceAtSpawn(ClientSlot* slot, int32_t spawnIndex);
// Host only: the death to all clients and to the game type's scoring; respawn time set.
void server_PlayerDied(dcb* player);
// One line to "_PUNT.TXT" while the punt file is on (player none: the start record).
void server_PuntRecord(dcb* player, const char* kind, const char* detail);
// Scores a hit or kill (event 6); in single player also accuracy points.
void server_RecordHit(dcb* shooter, dcb* obj);
// Steps the current weapon of every in-game client's player.
void server_RefreshClientWeapons();
// Sends message 13 reliably, then frees the object (nothing for none).
void server_RemoveObject(dcb* obj);
// Writes "banned.txt", one line per banned address.
void server_SaveBanList();
// Host only: message 29 of kind 0, 1 or 2 to all clients, then the blast here.
void server_SendBlastKind0(dcb* owner, const Placement* placement, int32_t fragments);
void server_SendBlastKind1(dcb* owner, const Placement* placement);
void server_SendBlastKind2(dcb* owner, const Placement* placement);
// Message 52 (object, door state, door 1..n) to all clients; a door past the count sends 0.
void server_SendDoorState(dcb* obj, int32_t door);
// Stamps the object's last host action and sends message 34 (object, state) to all clients.
void server_SendObjectState(dcb* obj, int16_t state);
// The fire missions available (side not read).
void server_SetFireMissions(int32_t side, int32_t count);
// Resets the mission counters and the game millisecond counter.
void server_StartMissionCounters();
// Host only: message 34 with state 0 to all clients; attribute 0x1000 items are scored (kind 3).
void server_TargetDestroyed(dcb* destroyer, dcb* obj);
// Host: records the pair for the per-client updates; nothing on a client.
void server_TrackObjectChange(dcb* obj, int32_t value);
// Host: the pickup's weapon into the owner's client slots and message 50; no client record: nothing.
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
