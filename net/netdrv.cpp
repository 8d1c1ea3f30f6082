/*
 * Routes the game's network calls to one current driver table and keeps the list of found
 * sessions. A forwarding call goes through s_current to a slot and hands back its result;
 * net_InstallDriver swaps the table and shuts an initialised driver down first. The netsess_
 * functions work on the doubly linked list in net_State, which is independent of the current
 * table, and renumber it after each add or remove. The initialised flag is read but not written
 * here. Selection belongs before net_Init, since a later switch closes what the old driver had
 * opened.
 */
#include "net/netdrv.h"

#include <cstring>

#include "foundation/memory/mem.h"
#include "foundation/platform/window.h"

NetDriverState net_State = {};

// Our own identifier; both transports list only sessions that carry it.
const uint8_t net_AppId[16] = {0x5f, 0x3a, 0x91, 0x2c, 0x7e, 0x44, 0x4b, 0xd0,
                               0xa6, 0x1b, 0x93, 0x0e, 0x58, 0xc2, 0x27, 0x6d};

namespace {
// Starts at a real table so that the forwarding calls have a target before any selection.
const NetDriver* s_current = &net_DplayDriver;
bool s_selected = false;
} // namespace

// Keeps the pointer, not a copy, so the table must live as long as it is current. A null table is
// ignored and the old driver goes on running.
void net_InstallDriver(const NetDriver* table)
{
    // The first selection always takes effect, even when it names the table already current.
    if (!table || (s_selected && table == s_current))
        return;
    // The old driver must close while s_current still points at it; after the assignment the call
    // would reach the new table instead.
    if (net_State.initialised)
        s_current->Shutdown();
    s_current = table;
    s_selected = true;
}

void net_SelectDriver(int32_t kind) { net_InstallDriver(kind == 1 ? &net_TcpDriver : &net_DplayDriver); }

const NetDriver* net_CurrentDriver() { return s_current; }

// The callbacks sit in the shared net_State and not in a driver table, so net_InstallDriver itself
// leaves them in place.
void net_SetPlayerAddedCB(void (*fn)()) { net_State.playerAdded = fn; }
void net_SetPlayerRemovedCB(void (*fn)()) { net_State.playerRemoved = fn; }
void net_SetSessionLostCB(void (*fn)()) { net_State.sessionLost = fn; }
void net_SetServerLeftCB(void (*fn)()) { net_State.serverLeft = fn; }

// Appends at the tail without looking for duplicates: adding one sessionId twice gives two
// entries, and netsess_Find returns the earlier. On a null return the list is unchanged.
NetSession* netsess_Add(const char* name, const uint8_t* sessionId, const uint8_t* appId, uint32_t password,
                        uint32_t cur, uint32_t max, uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4)
{
    const size_t nameLen = name ? std::strlen(name) : 0;
    // The limit also keeps the 32-bit block size below from overflowing.
    if (nameLen > 0xFFFF)
        return nullptr;
    const uint32_t size = (uint32_t)(sizeof(NetSession) + nameLen + 1);
    auto* s = (NetSession*)mem_GetMemAux2Named(size, "Net Session Buffer");
    if (!s)
        return nullptr;
    // Zeroing supplies the name's terminator and leaves an id at zero when the caller passes null
    // for it.
    std::memset(s, 0, size);
    // The name starts right behind the record: "abc" takes 3 bytes plus the terminator, so the
    // block is sizeof(NetSession) + 4. One free releases both.
    s->name = (char*)(s + 1);
    if (nameLen)
        std::memcpy(s->name, name, nameLen);
    if (sessionId)
        std::memcpy(s->sessionId, sessionId, 16);
    if (appId)
        std::memcpy(s->appId, appId, 16);
    s->passwordRequired = password;
    s->curPlayers = cur;
    s->maxPlayers = max;
    s->user[0] = u1;
    s->user[1] = u2;
    s->user[2] = u3;
    s->user[3] = u4;
    s->prev = net_State.last;
    if (net_State.last)
        net_State.last->next = s;
    else
        net_State.first = s;
    net_State.last = s;
    net_State.sessionCount++;
    netsess_Number();
    return s;
}

// The entry must be on the list. Its neighbours are joined, or the list's head or tail moved,
// before the block is freed, and the caller's pointer is dead afterwards.
void netsess_Remove(NetSession* s)
{
    if (!s)
        return;
    if (s->prev)
        s->prev->next = s->next;
    else
        net_State.first = s->next;
    if (s->next)
        s->next->prev = s->prev;
    else
        net_State.last = s->prev;
    net_State.sessionCount--;
    mem_FreeMemAux2(s);
    netsess_Number();
}

void netsess_Clear()
{
    // Starting from the head again each time avoids reading next from an entry that was just
    // freed.
    while (net_State.first)
        netsess_Remove(net_State.first);
}

NetSession* netsess_Find(const uint8_t* sessionId)
{
    if (!sessionId)
        return nullptr;
    for (NetSession* s = net_State.first; s; s = s->next)
        if (std::memcmp(s->sessionId, sessionId, 16) == 0)
            return s;
    return nullptr;
}

// Indexes run from 0 without gaps, so a negative n or one past the last entry gives null. The same
// n can name another session after a removal.
NetSession* netsess_GetByIndex(int32_t n)
{
    for (NetSession* s = net_State.first; s; s = s->next)
        if (s->index == n)
            return s;
    return nullptr;
}

void netsess_Number()
{
    int32_t i = 0;
    for (NetSession* s = net_State.first; s; s = s->next)
        s->index = i++;
}

// Repeats only on answer 2; 0 and 1 end the loop at once. Two busy answers and then a 0 make three
// attempts with two pumps between them, and return 0. The ctx must stay valid across all attempts.
int32_t net_RetryBusy(int32_t (*attempt)(void* ctx), void* ctx)
{
    int32_t r = 2;
    for (uint32_t n = 1; n <= NET_BUSY_ATTEMPTS; ++n) {
        net_State.busyRetries = n;
        r = attempt(ctx);
        if (r != 2)
            break;
        if (n < NET_BUSY_ATTEMPTS)
            sys_PumpMessages(); // window messages are handled inside a busy send
    }
    // Nonzero only while a send is being attempted, when it holds the number of the current
    // attempt.
    net_State.busyRetries = 0;
    return r;
}

// The forwarding calls do not test their slot for null, so a table given to net_InstallDriver must
// fill each slot used here. DropPlayer is the one slot that is tested and may be null.
NetSession* net_AddSession(const char* name, const uint8_t* sessionId, const uint8_t* appId, uint32_t password,
                           uint32_t cur, uint32_t max, uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4)
{
    return s_current->AddSession(name, sessionId, appId, password, cur, max, u1, u2, u3, u4);
}
void net_ClearSessions() { s_current->ClearSessions(); }
NetSession* net_FindSession(const uint8_t* sessionId) { return s_current->FindSession(sessionId); }
void net_NumberSessions() { s_current->NumberSessions(); }

int32_t net_Init()
{
    if (net_State.initialised)
        return 0;
    return s_current->Init();
}

void net_Shutdown() { s_current->Shutdown(); }
int32_t net_OpenTCPIP(const NetAddressRecord* addr) { return s_current->OpenTCPIP(addr); }
int32_t net_OpenModem(const NetAddressRecord* phone) { return s_current->OpenModem(phone); }
int32_t net_OpenSerial(const NetSerialSettings* settings) { return s_current->OpenSerial(settings); }
int32_t net_OpenIPX() { return s_current->OpenIPX(); }
int32_t net_CloseConnection() { return s_current->CloseConnection(); }
int32_t net_EnumSessions() { return s_current->EnumSessions(); }
int32_t net_JoinSession(NetSession* s, const char* password) { return s_current->JoinSession(s, password); }
int32_t net_HostSession(const char* name, const char* playerName, uint32_t maxPlayers, const char* password,
                        uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4)
{
    return s_current->HostSession(name, playerName, maxPlayers, password, u1, u2, u3, u4);
}
int32_t net_CloseSession() { return s_current->CloseSession(); }
int32_t net_CreatePlayer(const char* name, uint32_t serverFlag, const void* data, uint32_t size)
{
    return s_current->CreatePlayer(name, serverFlag, data, size);
}
const uint8_t* net_GetMessage() { return s_current->GetMessage(); }
int32_t net_SendToServer(const void* data, uint32_t size) { return s_current->SendToServer(data, size); }
int32_t net_SendToClient(const void* data, uint32_t size, uint32_t playerId)
{
    return s_current->SendToClient(data, size, playerId);
}
const char* net_GetPlayerName(uint32_t playerId) { return s_current->GetPlayerName(playerId); }
int32_t net_GetServerId() { return s_current->GetServerId(5); }
int32_t net_SetPorts(uint32_t port1, uint32_t port2) { return s_current->SetPorts(port1, port2); }
int32_t net_SetDynamicPortUsage(uint32_t flag) { return s_current->SetDynamicPortUsage(flag); }
int32_t net_GetRecvPort(uint32_t* port) { return s_current->GetRecvPort(port); }
int32_t net_EnableServerCompression(uint32_t flag) { return s_current->EnableServerCompression(flag); }
int32_t net_SendPacket(const void* data, uint32_t size, uint32_t address, uint32_t port)
{
    return s_current->SendPacket(data, size, address, port);
}
int32_t net_GameCycleNotify() { return s_current->GameCycleNotify(); }
int32_t net_SetOnlineAppIDString(const char* text) { return s_current->SetOnlineAppIDString(text); }
void net_ClearBaffleSetSkyloomInfo(uint32_t address, uint32_t number)
{
    s_current->ClearBaffleSetSkyloomInfo(address, number);
}
void net_ClearBaffleSetGameServerInfo(uint32_t address, uint32_t number)
{
    s_current->ClearBaffleSetGameServerInfo(address, number);
}
void net_ClearBaffleSetSkyloomBaffleKey(uint32_t number) { s_current->ClearBaffleSetSkyloomBaffleKey(number); }
void net_ClearBaffleClientEnabled(uint32_t flag) { s_current->ClearBaffleClientEnabled(flag); }
void net_ClearBaffleSetGameServerBaffleKey(uint32_t number) { s_current->ClearBaffleSetGameServerBaffleKey(number); }
void net_ClearBaffleServerEnabled(uint32_t flag) { s_current->ClearBaffleServerEnabled(flag); }
int32_t net_GetPlayerIPAddressAndPort(uint32_t playerId, uint32_t* address, uint16_t* port)
{
    return s_current->GetPlayerIPAddressAndPort(playerId, address, port);
}

// A table without a DropPlayer slot gives 1, the same answer as a driver that is not initialised.
int32_t net_DropPlayer(uint32_t playerId)
{
    const NetDriver* d = net_CurrentDriver();
    if (!net_State.initialised || !d->DropPlayer)
        return 1;
    return d->DropPlayer(playerId);
}

void net_SendSystemNotice(uint32_t playerId)
{
    if (!net_State.initialised)
        return;
    uint8_t msg[8];
    // Shifting writes both words little-endian whatever the machine's byte order: 0x4001 becomes
    // 01 40 00 00 in bytes 0 to 3, and the server id fills bytes 4 to 7.
    const uint32_t v[2] = {NET_SERVER_NOTICE, net_State.serverId};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            msg[4 * i + k] = (uint8_t)(v[i] >> (8 * k));
    s_current->SendToClientGuaranteed(msg, 8, playerId);
}
