#pragma once
// The joining machine's world: the handlers of the server messages that create, replace
// and change objects (persons 7, items 8, buildings 11, full records 19, markers 28, tile
// data 66, doors 52), the fired rounds (3), respawn (16) and the player's entry (10) with
// its objective list. Each reads its payload through the message catalogue, which bounds
// every count and index; on the hosting machine those that change the world do nothing,
// the world being the server's. Main thread only.
#include <cstdint>

struct ClientSlot;
struct dcb;

void client_OnPerson(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnItem(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnBuildings(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnFullRecord(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnMarkers(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnTileChunk(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnDoorState(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnObjectData(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnProjectileData(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnRound(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnRespawn(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnEntry(ClientSlot*, const uint8_t* payload, int32_t length);
void client_OnRevived(ClientSlot*, const uint8_t* payload, int32_t length);

// Rebuilds the objective list (client_GameStart) as message 10 does outside cooperative
// games: S&D buildings, the flags, the team bases (the local team's also in the own-base
// list), the team markers and the armouries, in that order, each list bounded.
void client_BuildObjectives(int32_t localTeam);
