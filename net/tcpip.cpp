// The TCP/IP driver table, over the network layer of platform/wirebox.
#include <cstring>

#include "foundation/platform/null.h"
#include "net/dplay.h"
#include "net/netdrv.h"
#include "net/nettrans.h"
#include "platform/wirebox.h"

namespace {

// Adapts the wirebox network layer to the driver interface of the game: the functions translate
// arguments and result codes, and net_TcpDriver at the end collects them in a table. They share
// net_State, which holds the connection kind, the host flag, the player ids and the last message.
// Most of them refuse to work until net_State.initialised is set, which happens outside these
// functions. Incoming traffic passes through tcpip_GetMessage, which returns game messages and
// turns system messages into callbacks. This buffer is allocated by nettrans_Init and reused for
// each message, so a returned message lasts until the next call.
uint8_t* s_buffer = nullptr;
// Backs the pointer returned by tcpip_GetPlayerName, so a second call overwrites the first name.
char s_playerName[128];

// Returns 0 on success and 1 on failure. If the buffer cannot be set up, the layer is closed
// again, so a failed start leaves nothing open.
int32_t tcpip_Init()
{
    if (wirebox_Init() != WIREBOX_OK)
        return 1;
    if (nettrans_Init(&s_buffer) != 0) {
        wirebox_Close();
        return 1;
    }
    return 0;
}

void tcpip_Shutdown()
{
    if (!net_State.initialised)
        return;
    wirebox_Close();
    nettrans_Shutdown(&s_buffer);
}

int32_t tcpip_OpenTCPIP(const NetAddressRecord* addr)
{
    if (!net_State.initialised || !addr || !addr->text)
        return 1;
    if (net_State.connKind != NET_CONN_NONE)
        wirebox_CloseTCPIP();
    // Reset before the new attempt, so that a failed open leaves the state saying there is no
    // connection, which is true once the old one is closed.
    net_State.connKind = NET_CONN_NONE;
    if (wirebox_InitTCPIP(addr->text) != WIREBOX_OK)
        return 1;
    net_State.connKind = NET_CONN_TCPIP;
    return 0;
}

// May be called twice: with no connection open it skips the layer and still returns 0.
int32_t tcpip_CloseConnection()
{
    if (!net_State.initialised)
        return 1;
    if (net_State.connKind != NET_CONN_NONE)
        wirebox_CloseTCPIP();
    net_State.connKind = NET_CONN_NONE;
    return 0;
}

// Called by the layer for a session found by the search. Answers from other applications are
// dropped, and so are sessions already listed, since one host may answer more than once.
void tcpip_Found(const WireboxSessionDesc* d)
{
    if (!d || std::memcmp(d->appId, net_AppId, 16) != 0 || netsess_Find(d->sessionId))
        return;
    // One byte longer than the 128 copied, because the name in the description may fill its field
    // without a terminator.
    char name[129];
    std::memcpy(name, d->name, 128);
    name[128] = 0;
    netsess_Add(name, d->sessionId, d->appId, (d->flags & WIREBOX_PASSWORD_FLAG) ? 1 : 0, d->curPlayers, d->maxPlayers,
                d->user[0], d->user[1], d->user[2], d->user[3]);
}

int32_t tcpip_EnumSessions()
{
    if (!net_State.initialised)
        return -1;
    WireboxSessionDesc d{};
    std::memcpy(d.appId, net_AppId, 16);
    // A search that cannot be sent is a failure, not a search under way.
    return wirebox_EnumSessions(&d, 0, tcpip_Found, 0, 0) == WIREBOX_OK ? 0 : -1;
}

void tcpip_StopEnumSessions() { wirebox_StopEnumSessions(); }

// Copies at most 63 characters and adds no terminator to a longer password, so the target must be
// zeroed beforehand, as the descriptions of both callers are.
void copyPassword(char* out, const char* password)
{
    if (password)
        std::strncpy(out, password, 63);
}

// Returns 0 when joined, 1 while still connecting, -2 for a wrong password, -3 when no new players
// are admitted and -1 for other failures.
int32_t tcpip_JoinSession(NetSession* s, const char* password)
{
    if (!net_State.initialised || !s)
        return -1;
    wirebox_StopEnumSessions();
    WireboxSessionDesc d{};
    d.size = WIREBOX_DESC_SIZE;
    std::memcpy(d.sessionId, s->sessionId, 16);
    std::memcpy(d.appId, net_AppId, 16);
    copyPassword(d.password, password);
    const int32_t r = wirebox_JoinSession(&d);
    // The local copy of the password is wiped whatever the result, once the layer has had it.
    std::memset(d.password, 0, sizeof d.password);
    // A machine that joins is not the host. tcpip_DropPlayer and the handling of departed players
    // depend on this flag.
    net_State.hostFlag = 0;
    switch (r) {
    case WIREBOX_OK:
        return 0;
    case WIREBOX_CONNECTING:
        return 1;
    case WIREBOX_BAD_PASSWORD:
        return -2;
    case WIREBOX_NO_NEW_PLAYERS:
        return -3;
    default:
        return -1;
    }
}

// The four user words travel in the session description, in the same fields that tcpip_Found
// passes to netsess_Add. The second argument is ignored.
int32_t tcpip_HostSession(const char* name, const char*, uint32_t maxPlayers, const char* password, uint32_t u1,
                          uint32_t u2, uint32_t u3, uint32_t u4)
{
    if (!net_State.initialised)
        return 0;
    WireboxSessionDesc d{};
    d.size = WIREBOX_DESC_SIZE;
    d.flags = 7;
    d.maxPlayers = maxPlayers;
    // One byte is left over, and since the description starts zeroed, a name that is too long is
    // cut but still terminated.
    if (name)
        std::strncpy(d.name, name, sizeof d.name - 1);
    copyPassword(d.password, password);
    std::memcpy(d.appId, net_AppId, 16);
    d.user[0] = u1;
    d.user[1] = u2;
    d.user[2] = u3;
    d.user[3] = u4;
    const int32_t r = wirebox_HostSession(&d);
    std::memset(d.password, 0, sizeof d.password);
    // A session that could not be made (the game port taken) is reported, not announced.
    net_State.hostFlag = r == WIREBOX_OK ? 1 : 0;
    if (r != WIREBOX_OK)
        return -1;
    return 0;
}

int32_t tcpip_CloseSession()
{
    wirebox_CloseSession();
    return 0;
}

int32_t tcpip_CreatePlayer(const char* name, uint32_t serverFlag, const void* data, uint32_t size)
{
    if (!net_State.initialised)
        return 0;
    WireboxPlayer p{};
    if (name)
        std::strncpy(p.name, name, sizeof p.name - 1);
    // Only the pointer is stored here, so the caller's data must stay valid for the call.
    p.data = data;
    p.size = size;
    if (wirebox_CreatePlayer(&net_State.ownId, &p, serverFlag ? 1 : 0) != WIREBOX_OK)
        return 1;
    // The player created for the server is itself the server, so its id can be noted without
    // asking the layer.
    if (serverFlag)
        net_State.serverId = net_State.ownId;
    return 0;
}

int32_t tcpip_DestroyPlayer()
{
    if (net_State.initialised)
        wirebox_DestroyPlayer(net_State.ownId);
    return 0;
}

// Reads little-endian, so the bytes 0, 1, 0, 0 give 256. The top byte is cast first because
// shifting a value of 128 or more by 24 would not fit a signed int.
uint32_t readU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// A system message of the layer: the callbacks it means.
void tcpip_System(const uint8_t* m, uint32_t size)
{
    // The type is in bytes 0 and 1 and the player id in bytes 4 to 7, so anything shorter cannot
    // be read.
    if (size < 8)
        return;
    const uint16_t type = static_cast<uint16_t>(m[0] | (m[1] << 8));
    const uint32_t player = readU32(m + 4);
    switch (type) {
    case WIREBOX_SYS_JOINED: {
        // The callbacks take no arguments and find the player in net_State, so these fields must
        // be set before playerAdded runs.
        net_State.senderId = player;
        net_State.joinCount++;
        WireboxPlayer p{};
        if (wirebox_GetPlayerName(player, &p) == WIREBOX_OK) {
            net_State.newPlayerData = p.data;
            net_State.newPlayerSize = p.data ? p.size : 0;
        } else {
            net_State.newPlayerData = nullptr;
            net_State.newPlayerSize = 0;
        }
        if (net_State.playerAdded)
            net_State.playerAdded();
        // The data is offered only during the callback. Clearing it keeps later code from using a
        // pointer into the layer.
        net_State.newPlayerData = nullptr;
        net_State.newPlayerSize = 0;
        break;
    }
    case WIREBOX_SYS_LEFT:
        // Departures are reported on the host only; other machines ignore this message.
        if (net_State.hostFlag) {
            net_State.senderId = player;
            if (net_State.playerRemoved)
                net_State.playerRemoved();
        }
        break;
    case WIREBOX_SYS_SERVER_GONE:
        if (net_State.serverLeft)
            net_State.serverLeft();
        break;
    default:
        break;
    }
}

// Returns the next game message, or null when the layer has none. Sender 0 marks a system message,
// which is handled here before the loop goes on, so joins and departures reach the game from
// inside this call.
const uint8_t* tcpip_GetMessage()
{
    if (!net_State.initialised || !s_buffer)
        return nullptr;
    for (;;) {
        // Set anew on each pass, because the layer replaces the capacity with the size of the
        // message it delivered.
        uint32_t size = NET_RECV_BUFFER, sender = 0;
        if (wirebox_GetMessage(s_buffer, &size, &sender) != WIREBOX_OK)
            return nullptr;
        net_State.recvCount++;
        net_State.lastMsg = s_buffer;
        net_State.lastMsgSize = size;
        net_State.senderId = sender;
        if (sender != 0)
            return s_buffer;
        tcpip_System(s_buffer, size);
    }
}

// Carries the arguments through the single context pointer of net_RetryBusy. It lives on the
// sender's stack, so it is valid only until the send returns.
struct SendArgs {
    const void* data;
    uint32_t size, to;
};
// Busy has its own code, 2, apart from failure, 1, so that a caller can tell what is worth another
// try.
int32_t mapSend(int32_t r) { return r == WIREBOX_OK ? 0 : r == WIREBOX_BUSY ? 2 : 1; }
int32_t trySendServer(void* ctx)
{
    auto* a = static_cast<SendArgs*>(ctx);
    return mapSend(wirebox_SendToServer(a->data, a->size));
}
int32_t trySendClient(void* ctx)
{
    auto* a = static_cast<SendArgs*>(ctx);
    return mapSend(wirebox_SendToClient(a->data, a->size, a->to));
}

int32_t tcpip_SendToServer(const void* data, uint32_t size)
{
    if (!net_State.initialised)
        return 0;
    SendArgs a{data, size, 0};
    return net_RetryBusy(trySendServer, &a);
}

int32_t tcpip_SendToClient(const void* data, uint32_t size, uint32_t playerId)
{
    if (!net_State.initialised)
        return 0;
    SendArgs a{data, size, playerId};
    return net_RetryBusy(trySendClient, &a);
}

const char* tcpip_GetPlayerName(uint32_t playerId)
{
    if (!net_State.initialised)
        return nullptr;
    WireboxPlayer p{};
    if (wirebox_GetPlayerName(playerId, &p) != WIREBOX_OK)
        return nullptr;
    // Copies the whole field and then forces the last byte to zero, so a name that fills it is cut
    // to 127 characters.
    std::memcpy(s_playerName, p.name, sizeof s_playerName);
    s_playerName[sizeof s_playerName - 1] = 0;
    return s_playerName;
}

// The id goes into net_State.serverId, and the result is only a status: -1 before initialisation,
// -2 when the layer gives no id.
int32_t tcpip_GetServerId(int32_t)
{
    if (!net_State.initialised)
        return -1;
    return wirebox_GetServerId(&net_State.serverId) == WIREBOX_OK ? 0 : -2;
}

void tcpip_CancelJoin() { wirebox_CancelJoin(); }
int32_t okOrFail(int32_t r) { return r == WIREBOX_OK ? 0 : 1; }
// The layer takes its two ports the other way round; the game's callers pass the same
// port twice, and peers only rely on the game port.
int32_t tcpip_SetPorts(uint32_t port1, uint32_t port2) { return okOrFail(wirebox_SetPorts(port2, port1)); }
int32_t tcpip_SetDynamicPortUsage(uint32_t flag) { return okOrFail(wirebox_SetDynamicPortUsage(flag)); }
int32_t tcpip_GetRecvPort(uint32_t* port) { return okOrFail(wirebox_GetRecvPort(port)); }
int32_t tcpip_EnableServerCompression(uint32_t flag) { return okOrFail(wirebox_EnableServerCompression(flag)); }
// An unknown player gives 4, distinct from the general failure 1.
int32_t mapAddress(int32_t r) { return r == WIREBOX_OK ? 0 : r == WIREBOX_NO_PLAYER ? 4 : 1; }
int32_t tcpip_GetPlayerIPAddress(uint32_t playerId, uint32_t* address)
{
    return mapAddress(wirebox_GetPlayerIPAddress(playerId, address));
}
int32_t tcpip_GetPlayerIPAddressAndPort(uint32_t playerId, uint32_t* address, uint16_t* port)
{
    return mapAddress(wirebox_GetPlayerIPAddressAndPortNumber(playerId, address, port));
}
// Works on the host only; elsewhere it returns 1 without asking the layer.
int32_t tcpip_DropPlayer(uint32_t playerId)
{
    if (!net_State.initialised || !net_State.hostFlag)
        return 1;
    return wirebox_DropPlayer(playerId) == WIREBOX_OK ? 0 : 1;
}
// Makes one attempt without net_RetryBusy, so the caller itself may see the busy code 2.
int32_t tcpip_SendPacket(const void* data, uint32_t size, uint32_t address, uint32_t port)
{
    return mapSend(wirebox_SendPacket(data, size, address, port));
}
int32_t tcpip_GameCycleNotify() { return wirebox_GameCycleNotify(); }
int32_t tcpip_SetOnlineAppIDString(const char* text) { return wirebox_SetOnlineAppIDString(text); }

} // namespace

// The entries are matched to the fields of NetDriver by position, so their order must follow that
// type. Neighbours with the same signature could be swapped without an error from the compiler.
// The modem, serial and IPX entries come from dplay. The extern is needed because a const object
// at namespace scope is otherwise local to its source file.
extern const NetDriver net_TcpDriver = {
    netsess_Add,
    netsess_Remove,
    netsess_Clear,
    netsess_Find,
    netsess_GetByIndex,
    netsess_Number,
    tcpip_Init,
    tcpip_Shutdown,
    tcpip_OpenTCPIP,
    dplay_OpenModem,
    dplay_OpenSerial,
    dplay_OpenIPX,
    tcpip_CloseConnection,
    tcpip_EnumSessions,
    tcpip_StopEnumSessions,
    tcpip_JoinSession,
    tcpip_HostSession,
    tcpip_CloseSession,
    tcpip_CreatePlayer,
    tcpip_DestroyPlayer,
    null_ReturnZero<>, // GetMessageCount: this transport does not count
    tcpip_GetMessage,
    tcpip_SendToServer,
    tcpip_SendToServer, // guaranteed: the same send
    tcpip_SendToClient,
    tcpip_SendToClient,
    null_ReturnZero<const void*, uint32_t>, // SendToAll sends nothing
    tcpip_GetPlayerName,
    null_ReturnZero<uint32_t, const char*>,
    tcpip_GetServerId,
    tcpip_CancelJoin,
    tcpip_SetPorts,
    tcpip_SetDynamicPortUsage,
    tcpip_GetRecvPort,
    tcpip_EnableServerCompression,
    tcpip_GetPlayerIPAddress,
    tcpip_SendPacket,
    tcpip_GameCycleNotify,
    tcpip_SetOnlineAppIDString,
    wirebox_ClearBaffleSetSkyloomInfo,
    wirebox_ClearBaffleSetGameServerInfo,
    wirebox_ClearBaffleSetSkyloomBaffleKey,
    wirebox_ClearBaffleClientEnabled,
    wirebox_ClearBaffleSetGameServerBaffleKey,
    wirebox_ClearBaffleServerEnabled,
    tcpip_GetPlayerIPAddressAndPort,
    tcpip_DropPlayer,
};
