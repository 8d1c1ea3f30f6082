#pragma once
// The network layer under the TCP/IP transport: sessions, players, game messages to the
// server and to clients, ports and raw datagrams over one UDP socket (platform/wirelink).
// Results: 0 success; 16 busy (sends), 9 still connecting, 15 wrong password, 5 no new
// players accepted (joins), 11 no such player (player queries), 1 any other failure.
// Main thread only.
#include <cstdint>

// The 256-byte session descriptor (in memory; the wire has its own format).
struct WireboxSessionDesc {
    uint32_t size;  // 0x100
    uint32_t flags; // 7 when hosting; enumerated sessions: bit 3 = a password is required
    uint32_t maxPlayers;
    uint32_t curPlayers;
    char name[128];
    char password[64];
    uint8_t sessionId[16];
    uint8_t appId[16];
    uint32_t user[4];
};
enum : uint32_t { WIREBOX_DESC_SIZE = 0x100, WIREBOX_PASSWORD_FLAG = 8 };

struct WireboxPlayer {
    char name[128];
    const void* data; // the player data its creator gave (valid until the player leaves)
    uint32_t size;
    uint8_t reserved[16];
};

// Received messages with sender 0 are the layer's own system messages: u16 type, u16 0,
// u32 player id.
enum : uint16_t {
    WIREBOX_SYS_JOINED = 0x1050,
    WIREBOX_SYS_LEFT = 0x1051,
    WIREBOX_SYS_SERVER_GONE = 0x1052,
    WIREBOX_SYS_RESERVED = 0x1053,
};
enum : int32_t {
    WIREBOX_OK = 0,
    WIREBOX_FAIL = 1,
    WIREBOX_NO_NEW_PLAYERS = 5,
    WIREBOX_CONNECTING = 9,
    WIREBOX_NO_PLAYER = 11,
    WIREBOX_BAD_PASSWORD = 15,
    WIREBOX_BUSY = 16,
};

using WireboxEnumCallback = void (*)(const WireboxSessionDesc* session);

int32_t wirebox_Init();
int32_t wirebox_Close();
// Where a LAN search goes in place of the limited broadcast 255.255.255.255, which
// fails on a machine without a default route: dotted text or a host name; null or
// empty restores the default (the environment's SWA_LAN_ADDRESS, else the broadcast).
void wirebox_SetSearchAddress(const char* text);
// Opens the socket; address is where searches and joins go ("255.255.255.255" = the
// LAN search address). 1 when the address is unknown or no socket can be had.
int32_t wirebox_InitTCPIP(const char* address);
int32_t wirebox_CloseTCPIP();
// Starts or continues a search (each call also delivers the replies that came, to the
// callback, on this thread); only sessions of the descriptor's application id.
int32_t wirebox_EnumSessions(const WireboxSessionDesc* desc, uint32_t timeout, WireboxEnumCallback callback,
                             uint32_t context, uint32_t flags);
int32_t wirebox_StopEnumSessions();
int32_t wirebox_JoinSession(const WireboxSessionDesc* desc);
int32_t wirebox_HostSession(const WireboxSessionDesc* desc);
int32_t wirebox_CloseSession();
// server: the host's own player (its id is the server id).
int32_t wirebox_CreatePlayer(uint32_t* id, const WireboxPlayer* player, uint32_t server);
int32_t wirebox_DestroyPlayer(uint32_t id);
// The host disconnects a remote player (a kick or a ban): 0, 11 for an unknown player, 1
// when not hosting.
int32_t wirebox_DropPlayer(uint32_t id);
// One message: size in = room, out = its length; 1 when none waits (or it does not fit,
// then it is dropped).
int32_t wirebox_GetMessage(void* buffer, uint32_t* size, uint32_t* sender);
int32_t wirebox_SendToServer(const void* data, uint32_t size);
int32_t wirebox_SendToClient(const void* data, uint32_t size, uint32_t playerId);
int32_t wirebox_GetPlayerName(uint32_t playerId, WireboxPlayer* player);
int32_t wirebox_GetServerId(uint32_t* serverId);
int32_t wirebox_CancelJoin();
// The local port (used when dynamic port usage is off) and the game port (the host's, where
// searches and joins go); 0 keeps the default 17479 for the game port.
int32_t wirebox_SetPorts(uint32_t localPort, uint32_t gamePort);
int32_t wirebox_SetDynamicPortUsage(uint32_t flag);
int32_t wirebox_GetRecvPort(uint32_t* port);
int32_t wirebox_EnableServerCompression(uint32_t flag);
int32_t wirebox_GetPlayerIPAddress(uint32_t playerId, uint32_t* address);
int32_t wirebox_GetPlayerIPAddressAndPortNumber(uint32_t playerId, uint32_t* address, uint16_t* port);
int32_t wirebox_SendPacket(const void* data, uint32_t size, uint32_t address, uint32_t port);
int32_t wirebox_GameCycleNotify();
int32_t wirebox_SetOnlineAppIDString(const char* text);
// The online service's packet protection: kept, not applied (no service here).
void wirebox_ClearBaffleSetSkyloomInfo(uint32_t address, uint32_t number);
void wirebox_ClearBaffleSetGameServerInfo(uint32_t address, uint32_t number);
void wirebox_ClearBaffleSetSkyloomBaffleKey(uint32_t number);
void wirebox_ClearBaffleClientEnabled(uint32_t flag);
void wirebox_ClearBaffleSetGameServerBaffleKey(uint32_t number);
void wirebox_ClearBaffleServerEnabled(uint32_t flag);
// The protection settings as last set (for the game's checks and tests).
struct WireboxProtection {
    uint32_t serviceAddress, servicePort, serverAddress, serverPort, serviceKey, serverKey;
    uint32_t clientOn, serverOn;
};
const WireboxProtection& wirebox_Protection();
// Datagrams that were not ours or came from no known peer, while hosting / joined.
uint32_t wirebox_ServerGetUnknownPacketTypeCount();
uint32_t wirebox_ClientGetUnknownPacketTypeCount();
