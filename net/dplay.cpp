// The DirectPlay driver table, over platform/dplay (IPX carried over UDP on the LAN; no
// modem or serial link on this system).
#include "net/dplay.h"

#include <cstring>

#include "foundation/platform/null.h"
#include "foundation/platform/window.h"
#include "foundation/text/errlog.h"
#include "net/nettrans.h"
#include "platform/clock.h"
#include "platform/dplay.h"

namespace {

// Adapts the pdplay_ layer to the network driver table, turning its result codes into small
// integers and keeping the shared session facts in net_State. Control runs from initialising
// through opening a connection to hosting or joining, then to creating a player and exchanging
// messages. Receiving is a pull: dplay_GetMessage hands player messages to its caller and feeds
// those from sender 0 to dplay_System, which runs the net_State callbacks. The five sends share
// one helper that goes through net_RetryBusy. Received data sits in a single buffer, so a message
// must be used before the next is fetched.
uint8_t* s_buffer = nullptr;
// Shared by every name lookup: a pointer from dplay_GetPlayerName holds its text only until the
// next call.
char s_playerName[128];

// A repeated call returns 0 and creates nothing. If nettrans_Init fails, the session object made
// just before is released again.
int32_t dplay_Init()
{
    if (net_State.initialised)
        return 0;
    if (pdplay_Create() != PDPLAY_OK)
        return 1;
    if (nettrans_Init(&s_buffer) != 0) {
        pdplay_Release();
        return 1;
    }
    return 0;
}

void dplay_Shutdown()
{
    if (!net_State.initialised)
        return;
    pdplay_Release();
    nettrans_Shutdown(&s_buffer);
}

// With no connection open this is a successful no-op. If the new session object cannot be made,
// the whole driver is shut down, so the caller must initialise it again.
int32_t dplay_CloseConnection()
{
    if (!net_State.initialised)
        return 1;
    if (net_State.connKind != NET_CONN_NONE) {
        // A fresh session object, so that a new connection can be made.
        pdplay_Release();
        if (pdplay_Create() != PDPLAY_OK) {
            dplay_Shutdown();
            return 1;
        }
    }
    net_State.connKind = NET_CONN_NONE;
    return 0;
}

// An open connection is closed first, and connKind is set only after the provider has accepted, so
// a failed open leaves it at NET_CONN_NONE.
int32_t dplay_Open(PdplayProvider provider, const char* address, uint32_t kind)
{
    if (!net_State.initialised)
        return 1;
    if (net_State.connKind != NET_CONN_NONE && dplay_CloseConnection() != 0)
        return 1;
    if (pdplay_InitializeConnection(provider, address) != PDPLAY_OK) {
        errlog_Write(pdplay_LastText());
        return 1;
    }
    net_State.connKind = kind;
    return 0;
}

int32_t dplay_OpenTCPIP(const NetAddressRecord* addr)
{
    return dplay_Open(PdplayProvider::tcpip, addr ? addr->text : nullptr, NET_CONN_TCPIP);
}

void dplay_Found(const PdplaySession* s, void*)
{
    // The same session can be reported more than once, so one whose instance is already listed is
    // skipped, as are other applications' sessions.
    if (!s || std::memcmp(s->appId, net_AppId, 16) != 0 || netsess_Find(s->instance))
        return;
    // The 128-byte name may fill its field without a terminator; the extra byte guarantees one.
    char name[129];
    std::memcpy(name, s->name, 128);
    name[128] = 0;
    netsess_Add(name, s->instance, s->appId, s->passwordRequired, s->curPlayers, s->maxPlayers, s->user[0], s->user[1],
                s->user[2], s->user[3]);
}

int32_t dplay_EnumSessions()
{
    if (!net_State.initialised)
        return -1;
    return pdplay_EnumSessions(net_AppId, dplay_Found, nullptr) == PDPLAY_OK ? 0 : -1;
}

void dplay_StopEnumSessions() { pdplay_StopEnumSessions(); }

int32_t dplay_JoinSession(NetSession* s, const char* password)
{
    if (!net_State.initialised || !s)
        return -1;
    // An empty password is passed as null, meaning none, here and in dplay_HostSession.
    const int32_t r = pdplay_Join(s->sessionId, net_AppId, password && password[0] ? password : nullptr);
    // Cleared before the result is looked at, so a failed join also leaves this machine a non-host
    // for dplay_System and dplay_DropPlayer.
    net_State.hostFlag = 0;
    switch (r) {
    case PDPLAY_OK:
        return 0;
    // Still connecting is 1, which sets it apart from the negative failures.
    case PDPLAY_ERR_CONNECTING:
        return 1;
    case PDPLAY_ERR_INVALIDPASSWORD:
        return -2;
    case PDPLAY_ERR_NONEWPLAYERS:
        return -3;
    default:
        return -1;
    }
}

int32_t dplay_HostSession(const char* name, const char*, uint32_t maxPlayers, const char* password, uint32_t u1,
                          uint32_t u2, uint32_t u3, uint32_t u4)
{
    if (!net_State.initialised)
        return 0;
    const uint32_t user[4] = {u1, u2, u3, u4};
    const int32_t r = pdplay_Host(net_AppId, name, password && password[0] ? password : nullptr, maxPlayers, user);
    if (r == PDPLAY_ERR_CONNECTING)
        return 1;
    if (r == PDPLAY_ERR_INVALIDPASSWORD)
        return -2;
    if (r != PDPLAY_OK)
        return -1;
    // Reached only on PDPLAY_OK; a connection still in progress or a failure returns earlier and
    // leaves the flag as it was.
    net_State.hostFlag = 1;
    return 0;
}

int32_t dplay_CloseSession()
{
    pdplay_Close();
    return 0;
}

int32_t dplay_CreatePlayer(const char* name, uint32_t serverFlag, const void* data, uint32_t size)
{
    if (!net_State.initialised)
        return 0;
    const int32_t r = pdplay_CreatePlayer(&net_State.ownId, name, data, size, serverFlag != 0);
    if (r != PDPLAY_OK && r != PDPLAY_ERR_ACCESSDENIED)
        return 1;
    // The server's own player is also the target of dplay_SendToServer on this machine.
    if (serverFlag)
        net_State.serverId = net_State.ownId;
    return 0;
}

int32_t dplay_DestroyPlayer()
{
    pdplay_DestroyPlayer(net_State.ownId);
    return 0;
}

// Only the host may remove a player, and never its own; both refusals return 1 like a failed
// removal.
int32_t dplay_DropPlayer(uint32_t playerId)
{
    if (!net_State.initialised || !net_State.hostFlag || playerId == net_State.ownId)
        return 1;
    return pdplay_DestroyPlayer(playerId) == PDPLAY_OK ? 0 : 1;
}

// System messages are counted too, so a non-zero count does not promise that dplay_GetMessage will
// return something.
int32_t dplay_GetMessageCount() { return net_State.initialised ? static_cast<int32_t>(pdplay_GetMessageCount()) : 0; }

// Low byte first: 01 02 00 00 gives 513. The top byte is cast before its shift, as 0x80 or more
// shifted by 24 would not fit a signed int.
uint32_t readU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// A system message is three 32-bit words (type, player, data length) with its data from byte 12.
void dplay_System(const uint8_t* m, uint32_t size)
{
    if (size < 12)
        return;
    const uint32_t type = readU32(m), player = readU32(m + 4), dataLen = readU32(m + 8);
    switch (type) {
    case PDPLAY_SYS_CREATEPLAYERORGROUP:
        // The size test above keeps the subtraction from wrapping. A 20-byte message may claim at
        // most 8 bytes of data.
        if (dataLen > size - 12)
            return;
        net_State.senderId = player;
        // Points into the receive buffer, so it is valid only during the playerAdded callback and
        // is cleared right after it.
        net_State.newPlayerData = dataLen ? m + 12 : nullptr;
        net_State.newPlayerSize = dataLen;
        if (net_State.hostFlag)
            net_SendSystemNotice(player);
        net_State.joinCount++;
        if (net_State.playerAdded)
            net_State.playerAdded();
        net_State.newPlayerData = nullptr;
        net_State.newPlayerSize = 0;
        break;
    case PDPLAY_SYS_DESTROYPLAYERORGROUP:
        // The host reports each leaving player. A client reacts only when the server leaves, and
        // id 0 is excluded because serverId is 0 while unknown.
        if (net_State.hostFlag) {
            net_State.senderId = player;
            if (net_State.playerRemoved)
                net_State.playerRemoved();
        } else if (player != 0 && player == net_State.serverId) {
            net_State.senderId = player;
            if (net_State.serverLeft)
                net_State.serverLeft();
        }
        break;
    case PDPLAY_SYS_SESSIONLOST:
        if (net_State.sessionLost)
            net_State.sessionLost();
        break;
    default:
        break;
    }
}

const uint8_t* dplay_GetMessage()
{
    if (!net_State.initialised || !s_buffer)
        return nullptr;
    while (pdplay_GetMessageCount() != 0) {
        // Passed in as the buffer's room and returned as the message's length, so it is set afresh
        // for each receive.
        uint32_t size = NET_RECV_BUFFER, sender = 0;
        const int32_t r = pdplay_Receive(&sender, s_buffer, &size);
        net_State.lastMsg = s_buffer;
        net_State.lastMsgSize = r == PDPLAY_OK ? size : 0;
        if (r != PDPLAY_OK)
            return nullptr;
        net_State.recvCount++;
        net_State.senderId = sender;
        if (sender != 0)
            return s_buffer;
        // System messages are used up here and the loop goes on; null therefore means that the
        // queue ran dry or a receive failed.
        dplay_System(s_buffer, size);
    }
    return nullptr;
}

// Carries one send's arguments through the untyped context of net_RetryBusy; it lives on the stack
// of send for that call.
struct SendArgs {
    const void* data;
    uint32_t size, to;
    bool guaranteed;
};
// Returns 0 for sent, 2 for busy and 1 for any other failure, so busy can be told from an error.
int32_t trySend(void* ctx)
{
    auto* a = static_cast<SendArgs*>(ctx);
    const int32_t r = pdplay_Send(a->to, a->guaranteed, a->data, a->size);
    return r == PDPLAY_OK ? 0 : r == PDPLAY_ERR_BUSY ? 2 : 1;
}
int32_t send(uint32_t to, bool guaranteed, const void* data, uint32_t size)
{
    if (!net_State.initialised)
        return 0;
    SendArgs a{data, size, to, guaranteed};
    const int32_t r = net_RetryBusy(trySend, &a);
    if (r == 0)
        net_State.sendCount++;
    return r;
}
int32_t dplay_SendToServer(const void* d, uint32_t n) { return send(net_State.serverId, false, d, n); }
int32_t dplay_SendToServerG(const void* d, uint32_t n) { return send(net_State.serverId, true, d, n); }
// Id 0 is refused because send treats it as everyone, the way dplay_SendToAll uses it.
int32_t dplay_SendToClient(const void* d, uint32_t n, uint32_t id) { return id ? send(id, false, d, n) : 1; }
int32_t dplay_SendToClientG(const void* d, uint32_t n, uint32_t id) { return id ? send(id, true, d, n) : 1; }
int32_t dplay_SendToAll(const void* d, uint32_t n) { return send(0, false, d, n); }

const char* dplay_GetPlayerName(uint32_t playerId)
{
    if (!net_State.initialised || pdplay_GetPlayerName(playerId, s_playerName, sizeof s_playerName) != PDPLAY_OK)
        return nullptr;
    return s_playerName;
}

int32_t dplay_SetPlayerName(uint32_t, const char*) { return 0; }

// Blocks until the host's notice arrives: 0 when serverId is set, -2 on timeout, -1 when not
// initialised.
int32_t dplay_GetServerId(int32_t seconds)
{
    if (!net_State.initialised)
        return -1;
    net_State.serverId = 0;
    const uint32_t start = plat_GetTickCount();
    // Serves as both milliseconds and passes: 3 seconds gives at most 3000 of each. Zero or less
    // still makes one pass, since the loop tests at its end.
    const uint32_t wait = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0u;
    // Bounded by steps as well as by the clock, which a test may hold.
    uint32_t step = 0;
    do {
        sys_PumpMessages();
        // Only the host may tell the server id; other messages meanwhile are dropped.
        for (const uint8_t* m = net_GetMessage(); m; m = net_GetMessage())
            if (net_State.lastMsgSize >= 8 && (m[0] | (m[1] << 8)) == NET_SERVER_NOTICE) {
                // The id is in bytes 4 to 7, which the length test of 8 covers.
                net_State.serverId = readU32(m + 4);
                return 0;
            }
        plat_Sleep(1);
    } while (static_cast<uint32_t>(plat_GetTickCount() - start) < wait && ++step < wait);
    return -2;
}

int32_t dplay_GetRecvPort(uint32_t*) { return 0; }
int32_t dplay_GetPlayerIPAddress(uint32_t, uint32_t* address)
{
    if (address)
        *address = 0;
    return 0;
}
int32_t dplay_GetPlayerIPAddressAndPort(uint32_t, uint32_t* address, uint16_t* port)
{
    if (address)
        *address = 0;
    if (port)
        *port = 0;
    return 0;
}

} // namespace

int32_t dplay_OpenModem(const NetAddressRecord* phone)
{
    return dplay_Open(PdplayProvider::modem, phone ? phone->text : nullptr, NET_CONN_MODEM);
}
int32_t dplay_OpenSerial(const NetSerialSettings*)
{
    return dplay_Open(PdplayProvider::serial, nullptr, NET_CONN_SERIAL);
}
int32_t dplay_OpenIPX() { return dplay_Open(PdplayProvider::ipx, nullptr, NET_CONN_IPX); }

// The entries are positional and must keep the order of NetDriver's members. The extern is needed
// because a const object at namespace scope is otherwise local to its file.
extern const NetDriver net_DplayDriver = {
    netsess_Add,
    netsess_Remove,
    netsess_Clear,
    netsess_Find,
    netsess_GetByIndex,
    netsess_Number,
    dplay_Init,
    dplay_Shutdown,
    dplay_OpenTCPIP,
    dplay_OpenModem,
    dplay_OpenSerial,
    dplay_OpenIPX,
    dplay_CloseConnection,
    dplay_EnumSessions,
    dplay_StopEnumSessions,
    dplay_JoinSession,
    dplay_HostSession,
    dplay_CloseSession,
    dplay_CreatePlayer,
    dplay_DestroyPlayer,
    dplay_GetMessageCount,
    dplay_GetMessage,
    dplay_SendToServer,
    dplay_SendToServerG,
    dplay_SendToClient,
    dplay_SendToClientG,
    dplay_SendToAll,
    dplay_GetPlayerName,
    dplay_SetPlayerName,
    dplay_GetServerId,
    null_Proc<>,
    null_ReturnZero<uint32_t, uint32_t>,
    null_ReturnZero<uint32_t>,
    dplay_GetRecvPort,
    null_ReturnZero<uint32_t>,
    dplay_GetPlayerIPAddress,
    null_ReturnZero<const void*, uint32_t, uint32_t, uint32_t>,
    null_ReturnZero<>,
    null_ReturnZero<const char*>,
    null_Proc<uint32_t, uint32_t>,
    null_Proc<uint32_t, uint32_t>,
    null_Proc<uint32_t>,
    null_Proc<uint32_t>,
    null_Proc<uint32_t>,
    null_Proc<uint32_t>,
    dplay_GetPlayerIPAddressAndPort,
    dplay_DropPlayer,
};
