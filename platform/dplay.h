#pragma once
// The layer under the DirectPlay transport: one session object with client/server
// sessions, players and guaranteed messages. Its IPX provider (a local-network link) is
// carried over UDP on the LAN (platform/wirelink) on its own port; TCP/IP is offered the
// same way on the game port; the modem and serial providers are absent and say so.
// Main thread only.
#include <cstdint>

enum : int32_t {
    PDPLAY_OK = 0,
    PDPLAY_ERR_GENERIC = 1,
    PDPLAY_ERR_CONNECTING = 2,
    PDPLAY_ERR_INVALIDPASSWORD = 3,
    PDPLAY_ERR_NONEWPLAYERS = 4,
    PDPLAY_ERR_BUSY = 5,
    PDPLAY_ERR_ACCESSDENIED = 6,
    PDPLAY_ERR_UNAVAILABLE = 7, // the provider is not on this system
    PDPLAY_ERR_NOCONNECTION = 8,
    PDPLAY_ERR_NOMESSAGES = 9,
};
enum class PdplayProvider : uint8_t { tcpip, ipx, modem, serial };
enum : uint16_t { PDPLAY_IPX_PORT = 17480 };

// System messages (sender 0): u32 type, u32 player id, u32 data size, the player data.
enum : uint32_t {
    PDPLAY_SYS_CREATEPLAYERORGROUP = 0x0003,
    PDPLAY_SYS_DESTROYPLAYERORGROUP = 0x0005,
    PDPLAY_SYS_SESSIONLOST = 0x0031,
};

struct PdplaySession {
    uint8_t instance[16];
    uint8_t appId[16];
    uint32_t passwordRequired;
    uint32_t curPlayers, maxPlayers;
    uint32_t user[4];
    char name[128];
};

// 0, or PDPLAY_ERR_GENERIC when sockets cannot be had.
int32_t pdplay_Create();
void pdplay_Release();
// The connection of a provider: the address text for TCP/IP (where searches and joins go;
// "255.255.255.255" = the LAN search address), none for IPX. Modem and serial give
// PDPLAY_ERR_UNAVAILABLE with the reason in pdplay_LastText.
int32_t pdplay_InitializeConnection(PdplayProvider provider, const char* address);
// The UDP port the IPX provider's sessions meet on (PDPLAY_IPX_PORT unless set).
void pdplay_SetLanPort(uint16_t port);
// Why the last call failed, for the user.
const char* pdplay_LastText();
// Asynchronous search: each call sends or resends the request and delivers, on this thread,
// the sessions that answered (once each); then found(nullptr) marks the end of this round.
int32_t pdplay_EnumSessions(const uint8_t* appId, void (*found)(const PdplaySession* s, void* ctx), void* ctx);
void pdplay_StopEnumSessions();
// PDPLAY_OK, PDPLAY_ERR_CONNECTING (call again), _INVALIDPASSWORD, _NONEWPLAYERS, _GENERIC.
int32_t pdplay_Join(const uint8_t* instance, const uint8_t* appId, const char* password);
int32_t pdplay_Host(const uint8_t* appId, const char* name, const char* password, uint32_t maxPlayers,
                    const uint32_t user[4]);
int32_t pdplay_Close();
int32_t pdplay_CreatePlayer(uint32_t* id, const char* name, const void* data, uint32_t size, bool server);
// The own player, or on the host another player, who is disconnected (a kick or a ban).
int32_t pdplay_DestroyPlayer(uint32_t id);
uint32_t pdplay_GetMessageCount();
// One message into buf (size in = room, out = length); sender 0 = a system message.
// PDPLAY_ERR_NOMESSAGES when none waits.
int32_t pdplay_Receive(uint32_t* sender, void* buf, uint32_t* size);
// To a player, or to 0 = every player; guaranteed: resent until acknowledged.
int32_t pdplay_Send(uint32_t to, bool guaranteed, const void* data, uint32_t size);
// The player's short name into out; PDPLAY_ERR_GENERIC when unknown.
int32_t pdplay_GetPlayerName(uint32_t id, char* out, uint32_t size);
