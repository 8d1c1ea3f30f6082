#pragma once
// The game client's services that the world and the foundation call.
#include "foundation/types.h"
#include "net/netmsg.h"
#include <cstdint>

struct dcb;

// Filled by the client at game start; the world reads it (own bases, marked objects).
enum { CLIENT_MAX_BASES = 16, CLIENT_MAX_MARKED = 64 };
struct ClientGameStart {
    int32_t baseCount;
    uint16_t bases[CLIENT_MAX_BASES]; // object indices of the own team's bases
    int32_t markedCount;
    uint16_t marked[CLIENT_MAX_MARKED]; // object indices of the marked objects
};
extern ClientGameStart client_GameStart;

extern int32_t client_SaveScores; // set by "/S"; the client writes its scores at the game's end
extern int32_t client_UpdateRate; // object-data sends per second the client asks for
extern uint8_t client_LocalSlot;  // 0 on the host and in single player; high bits of local round ids
extern NetMsgQueue client_Queue;  // the client's outgoing queue toward the server (one per process)

// The object of that index loses its hit points and, unless already dead, is
// killed (its event function with event 4), the hit part recorded.
void client_KillObject(int32_t objectIndex, int32_t hitPart, int32_t argument);
// Clears the client's receive-filter byte of the network player's slot.
void client_ClearReceiveFilters(dcb* player);
// The local player's hit points and mana (a client: the server's last values).
int32_t client_GetPlayerHitPoints();
int32_t client_GetPlayerHitPoints2();
// 1 while the client's hold flag (host message 51) is clear.
int32_t client_IsUnlocked();
// The object's network data (header and class fields, flags in the header) through a
// 1024-byte scratch buffer: the byte count, 0 on failure or when it does not fit the size.
int32_t client_PackObjectData(uint8_t* buf, int32_t size, dcb* obj, int32_t flags);
// Bounded encoders: each writes its field only when it fits in room and returns its size
// all the same (so a caller that adds them up learns what it would have needed).
// One u16; two u32; a text and its terminator; a byte then a text; an object's x, y, z
// (zeros for none). All little-endian.
int32_t client_PutU16(uint8_t* buf, int32_t room, uint16_t value);
int32_t client_PutTwoU32(uint8_t* buf, int32_t room, uint32_t a, uint32_t b);
int32_t client_PutText(uint8_t* buf, int32_t room, const char* text);
int32_t client_PutByteText(uint8_t* buf, int32_t room, uint8_t value, const char* text);
int32_t client_PutObjectRef(uint8_t* buf, int32_t room, const dcb* obj);
// Asks the host to operate door 1..n of the object (message 26).
void client_RequestDoor(dcb* obj, int32_t door);
// Resets the client's network state, outgoing queue, receive window and player filters.
void client_Reset();
// Queues one client-to-host message; 0 queued (or dropped by a blocked queue), -1 refused.
int32_t client_Send(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length);
// Asks the host to create an object (message 24; dropped weapons).
void client_SendCreateObject(int32_t itemId, int32_t weaponIndex, const GameVector* pos, BinAngle heading,
                             BinAngle pitch, int32_t placementCode);
// Reports a fired round: flags 1 = index is an ammunition index (else a weapon index),
// 2 = fired from a weapon. A client sends message 3; the host creates the round itself.
void client_SendRoundFired(const Placement* pose, dcb* shooter, int32_t zero, int32_t flags, int32_t index);
// Message 37 {pool-0 index, slot number; 255 for an emplaced weapon}: the server reloads it.
void client_SendWeaponState(dcb* obj, int32_t slot);

// ---- the client's part of a mission's start, updates and end
// Frees the client's game statistics buffers.
void client_FreeGameStats();
// Hosting: the player roster with min(maximum players, 17) rows.
void client_CreateHostRoster();
// Message 7 (loaded), then wait, redrawing the loading screen: 0 go on (server
// message 12), 1 the game ended meanwhile, 3 the player pressed Escape.
int32_t client_SendLoadedAndWait();
// Message 8 (ready), then wait for message 21: 0, 1 or 3 as above.
int32_t client_SendReadyAndWait();
// Not hosting: pump the window messages, flush the queue, pump again.
void client_Flush();
// Resets the score display and the end-of-game state before a mission.
void client_ResetScoreState();
// Message 9: the map file name and its two check values.
void client_SendMapCheck();
// Clears the seven time counters of the mission.
void client_ClearTimeCounters();
// Once per update: total frames, frames alive, frames in the field.
void client_CountFrame();
// Ticks left of the multiplayer start delay (a client: the server's value; the
// host: the server's countdown); 0 outside multiplayer.
int32_t client_GetStartDelay();
// Once per update: every packet received, the player's object update sent, the
// timing check (its failure sets end code 6).
void client_Tick();
