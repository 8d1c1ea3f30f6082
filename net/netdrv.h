#pragma once
// The network driver table: every transport operation of the game goes through the
// current NetDriver. net_SelectDriver picks the TCP/IP or the DirectPlay table; the
// net_* functions forward to the slot of their name. Each slot's results are given
// beside it below.
#include <cstdint>

// One game found by session enumeration; name is stored behind the record in the same block.
struct NetSession {
    NetSession* next;
    NetSession* prev;
    int32_t index; // position from the head, renumbered after every change
    char* name;
    uint8_t sessionId[16];
    uint8_t appId[16];
    uint32_t passwordRequired;
    uint32_t curPlayers;
    uint32_t maxPlayers;
    uint32_t user[4]; // the host's four game-setting words
};

// The state both transports share and publish.
struct NetDriverState {
    uint32_t initialised;
    uint32_t connKind; // 0 none, 1 IPX, 2 TCP/IP, 3 modem, 4 serial
    NetSession* first;
    NetSession* last;
    int32_t sessionCount;
    uint32_t ownId;    // set by CreatePlayer
    uint32_t serverId; // set by CreatePlayer on the host, GetServerId on a client
    uint32_t senderId; // sender of the last message, or the player a callback concerns; 0 system
    uint32_t joinCount;
    uint32_t sendCount; // counted by the DirectPlay transport only
    uint32_t recvCount;
    const uint8_t* lastMsg; // data GetMessage returned last, in the transport's receive buffer
    uint32_t lastMsgSize;
    uint32_t busyRetries;
    uint32_t hostFlag;         // 1 after HostSession, 0 after JoinSession
    const void* newPlayerData; // valid during the player-added callback
    uint32_t newPlayerSize;
    void (*playerAdded)();
    void (*playerRemoved)();
    void (*sessionLost)();
    void (*serverLeft)();
};
extern NetDriverState net_State;

enum { NET_CONN_NONE = 0, NET_CONN_IPX = 1, NET_CONN_TCPIP = 2, NET_CONN_MODEM = 3, NET_CONN_SERIAL = 4 };
enum { NET_RECV_BUFFER = 32768, NET_DEFAULT_PORT = 17479, NET_BUSY_ATTEMPTS = 2049 };
enum : uint32_t { NET_SERVER_NOTICE = 0x4001 };

struct NetAddressRecord { // OpenTCPIP: the address; OpenModem: the phone number
    const char* text;
};
struct NetSerialSettings {
    uint32_t comPort, baudRate, stopBits, parity, flowControl;
};

// The game's fixed 16-byte application identifier; both transports keep only its sessions.
extern const uint8_t net_AppId[16];

// 46 slots, in this order. Results are signed 32-bit; while the driver is not
// initialised the Open slots and CloseConnection answer 1, EnumSessions and
// JoinSession -1, GetMessage and GetPlayerName null, HostSession, CreatePlayer
// and the sends 0.
struct NetDriver {
    // The new entry, null when no memory.
    NetSession* (*AddSession)(const char* name, const uint8_t* sessionId, const uint8_t* appId, uint32_t password,
                              uint32_t cur, uint32_t max, uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4);
    void (*RemoveSession)(NetSession* s);
    void (*ClearSessions)();
    NetSession* (*FindSession)(const uint8_t* sessionId); // the first with the id; null for none or a null id
    NetSession* (*GetSessionByIndex)(int32_t n);          // null when no entry has that index
    void (*NumberSessions)();
    int32_t (*Init)(); // 0 ok, 1 failure
    void (*Shutdown)();
    // The four Open slots and CloseConnection: 0 ok, 1 failure.
    int32_t (*OpenTCPIP)(const NetAddressRecord* addr);
    int32_t (*OpenModem)(const NetAddressRecord* phone);
    int32_t (*OpenSerial)(const NetSerialSettings* settings);
    int32_t (*OpenIPX)();
    int32_t (*CloseConnection)();
    int32_t (*EnumSessions)(); // 0 started, 1 still connecting, -1 failure
    void (*StopEnumSessions)();
    // 0 joined, 1 pending (call again), -1 failure, -2 wrong password, -3 no new players accepted.
    int32_t (*JoinSession)(NetSession* s, const char* password);
    // 0 ok, 1 pending (call again), -1 failure, -2 password refused.
    int32_t (*HostSession)(const char* name, const char* playerName, uint32_t maxPlayers, const char* password,
                           uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4);
    int32_t (*CloseSession)(); // result not used
    // 0 ok, 1 failure.
    int32_t (*CreatePlayer)(const char* name, uint32_t serverFlag, const void* data, uint32_t size);
    int32_t (*DestroyPlayer)();     // result not used
    int32_t (*GetMessageCount)();   // messages waiting (0 from the TCP/IP transport)
    const uint8_t* (*GetMessage)(); // the received data, null when nothing waits; size and sender in net_State
    // The five sends: 0 sent, 1 error, 2 still busy after 2049 attempts.
    int32_t (*SendToServer)(const void* data, uint32_t size);
    int32_t (*SendToServerGuaranteed)(const void* data, uint32_t size);
    int32_t (*SendToClient)(const void* data, uint32_t size, uint32_t playerId);
    int32_t (*SendToClientGuaranteed)(const void* data, uint32_t size, uint32_t playerId);
    int32_t (*SendToAll)(const void* data, uint32_t size);
    const char* (*GetPlayerName)(uint32_t playerId);               // a static copy of the name, null on failure
    int32_t (*SetPlayerName)(uint32_t playerId, const char* name); // result not used
    int32_t (*GetServerId)(int32_t waitSeconds);                   // 0 known, -1 not initialised, -2 not found in time
    void (*CancelJoin)();
    // SetPorts, SetDynamicPortUsage, GetRecvPort, EnableServerCompression: 0 ok, 1 failure.
    int32_t (*SetPorts)(uint32_t port1, uint32_t port2);
    int32_t (*SetDynamicPortUsage)(uint32_t flag);
    int32_t (*GetRecvPort)(uint32_t* port);
    int32_t (*EnableServerCompression)(uint32_t flag);
    // 0 ok, 4 when the network DLL answers 11, 1 on any other failure.
    int32_t (*GetPlayerIPAddress)(uint32_t playerId, uint32_t* address);
    // SendPacket, GameCycleNotify, SetOnlineAppIDString: results not used.
    int32_t (*SendPacket)(const void* data, uint32_t size, uint32_t address, uint32_t port);
    int32_t (*GameCycleNotify)();
    int32_t (*SetOnlineAppIDString)(const char* text);
    void (*ClearBaffleSetSkyloomInfo)(uint32_t address, uint32_t number);
    void (*ClearBaffleSetGameServerInfo)(uint32_t address, uint32_t number);
    void (*ClearBaffleSetSkyloomBaffleKey)(uint32_t number);
    void (*ClearBaffleClientEnabled)(uint32_t flag);
    void (*ClearBaffleSetGameServerBaffleKey)(uint32_t number);
    void (*ClearBaffleServerEnabled)(uint32_t flag);
    int32_t (*GetPlayerIPAddressAndPort)(uint32_t playerId, uint32_t* address, uint16_t* port); // as GetPlayerIPAddress
    // Ours, after the 46: the host disconnects a remote player at the transport (a kick or
    // a ban), so that a punted peer cannot go on sending. 0 ok, 1 failure.
    int32_t (*DropPlayer)(uint32_t playerId);
};
static_assert(sizeof(NetDriver) == 47 * sizeof(void*), "the driver table has 46 slots and our drop");

extern const NetDriver net_TcpDriver;   // connection types 1, 2, 4
extern const NetDriver net_DplayDriver; // IPX, modem, serial; current before any selection

// Kind 1 selects the TCP/IP table, anything else DirectPlay. Switching tables shuts the
// initialised driver down first; selecting the current table again does nothing.
void net_SelectDriver(int32_t kind);
// Makes another table current (a transport of our own, such as one between in-process
// peers), with the same rule: the initialised driver is shut down first when it changes.
void net_InstallDriver(const NetDriver* table);
// The current table (tests and the dedicated console's counters read it).
const NetDriver* net_CurrentDriver();

void net_SetPlayerAddedCB(void (*fn)());
void net_SetPlayerRemovedCB(void (*fn)());
void net_SetSessionLostCB(void (*fn)());
void net_SetServerLeftCB(void (*fn)());

// Shared session list (slots 0, 1, 2, 4, 5 of both tables).
NetSession* netsess_Add(const char* name, const uint8_t* sessionId, const uint8_t* appId, uint32_t password,
                        uint32_t cur, uint32_t max, uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4);
void netsess_Remove(NetSession* s);
void netsess_Clear();
NetSession* netsess_Find(const uint8_t* sessionId); // none for a null id
NetSession* netsess_GetByIndex(int32_t n);
void netsess_Number();

// Busy retry of both transports' sends: try() answers 0 sent, 1 error, 2 busy; between busy
// answers the window messages are pumped; 2 when the last of 2049 attempts was still busy.
int32_t net_RetryBusy(int32_t (*attempt)(void* ctx), void* ctx);

// Forwarding functions: each calls the slot of its name in the current table and
// returns that slot's result (see the table above).
NetSession* net_AddSession(const char* name, const uint8_t* sessionId, const uint8_t* appId, uint32_t password,
                           uint32_t cur, uint32_t max, uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4);
void net_ClearSessions();
NetSession* net_FindSession(const uint8_t* sessionId);
void net_NumberSessions();
int32_t net_Init(); // 0 at once when already initialised
void net_Shutdown();
int32_t net_OpenTCPIP(const NetAddressRecord* addr);
int32_t net_OpenModem(const NetAddressRecord* phone);
int32_t net_OpenSerial(const NetSerialSettings* settings);
int32_t net_OpenIPX();
int32_t net_CloseConnection();
int32_t net_EnumSessions();
int32_t net_JoinSession(NetSession* s, const char* password);
int32_t net_HostSession(const char* name, const char* playerName, uint32_t maxPlayers, const char* password,
                        uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4);
int32_t net_CloseSession();
int32_t net_CreatePlayer(const char* name, uint32_t serverFlag, const void* data, uint32_t size);
const uint8_t* net_GetMessage(); // null when nothing waits; size and sender in net_State
int32_t net_SendToServer(const void* data, uint32_t size);
int32_t net_SendToClient(const void* data, uint32_t size, uint32_t playerId);
const char* net_GetPlayerName(uint32_t playerId);
int32_t net_GetServerId(); // slot GetServerId with a wait of 5 seconds
int32_t net_SetPorts(uint32_t port1, uint32_t port2);
int32_t net_SetDynamicPortUsage(uint32_t flag);
int32_t net_GetRecvPort(uint32_t* port);
int32_t net_EnableServerCompression(uint32_t flag);
int32_t net_SendPacket(const void* data, uint32_t size, uint32_t address, uint32_t port);
int32_t net_GameCycleNotify();
int32_t net_SetOnlineAppIDString(const char* text);
void net_ClearBaffleSetSkyloomInfo(uint32_t address, uint32_t number);
void net_ClearBaffleSetGameServerInfo(uint32_t address, uint32_t number);
void net_ClearBaffleSetSkyloomBaffleKey(uint32_t number);
void net_ClearBaffleClientEnabled(uint32_t flag);
void net_ClearBaffleSetGameServerBaffleKey(uint32_t number);
void net_ClearBaffleServerEnabled(uint32_t flag);
int32_t net_GetPlayerIPAddressAndPort(uint32_t playerId, uint32_t* address, uint16_t* port);
// Only while initialised: the remote player disconnected; 1 when not initialised.
int32_t net_DropPlayer(uint32_t playerId);
// Only while initialised: the 8-byte notice {u32 0x4001, u32 server id} sent guaranteed to the player.
void net_SendSystemNotice(uint32_t playerId);
