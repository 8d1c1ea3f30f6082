#pragma once
// What the two transports share: the receive buffer taken by Init and freed by Shutdown,
// and the link operations of a transport that has no link to offer yet.
#include <cstdint>

#include "net/netdrv.h"

// 0, or 1 when the buffer cannot be had; sets the initialised flag.
int32_t nettrans_Init(uint8_t** buffer);
// Initialised only: empties the session list, frees the buffer, clears the flag and the link.
void nettrans_Shutdown(uint8_t** buffer);

// No link: opening fails, closing succeeds only while initialised, sessions cannot be found
// or joined, hosting and creating a player fail (0 while uninitialised, as every slot does),
// nothing arrives and every send fails.
int32_t nettrans_NoLinkOpen(const NetAddressRecord* addr);
int32_t nettrans_CloseConnection();
int32_t nettrans_NoLinkEnum();
int32_t nettrans_NoLinkJoin(NetSession* s, const char* password);
int32_t nettrans_NoLinkHost(const char* name, const char* playerName, uint32_t maxPlayers, const char* password,
                            uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4);
int32_t nettrans_NoLinkCreatePlayer(const char* name, uint32_t serverFlag, const void* data, uint32_t size);
const uint8_t* nettrans_NoLinkGetMessage();
int32_t nettrans_NoLinkSendToServer(const void* data, uint32_t size);
int32_t nettrans_NoLinkSendToClient(const void* data, uint32_t size, uint32_t playerId);
const char* nettrans_NoLinkGetPlayerName(uint32_t playerId);
// -1 while uninitialised, else -2: no server found in time.
int32_t nettrans_NoLinkGetServerId(int32_t waitSeconds);
