// The DirectPlay driver table. Least form until the DirectPlay transport is built:
// Init and Shutdown work, every link operation reports failure.
#include "net/dplay.h"

#include "foundation/platform/null.h"
#include "net/nettrans.h"

namespace {

uint8_t* s_buffer = nullptr;

int32_t dplay_Init() { return nettrans_Init(&s_buffer); }
void dplay_Shutdown() { nettrans_Shutdown(&s_buffer); }
int32_t dplay_OpenTCPIP(const NetAddressRecord* addr) { return 1; }
int32_t dplay_CloseConnection()
{
    if (!net_State.initialised)
        return 1;
    net_State.connKind = NET_CONN_NONE;
    return 0;
}
int32_t dplay_EnumSessions() { return -1; }
int32_t dplay_JoinSession(NetSession* s, const char* password) { return -1; }
int32_t dplay_HostSession(const char* name, const char* playerName, uint32_t maxPlayers, const char* password,
                          uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4)
{
    return net_State.initialised ? -1 : 0;
}
int32_t dplay_CreatePlayer(const char* name, uint32_t serverFlag, const void* data, uint32_t size)
{
    return net_State.initialised ? 1 : 0;
}
const uint8_t* dplay_GetMessage() { return nullptr; }
int32_t dplay_SendToServer(const void* data, uint32_t size) { return net_State.initialised ? 1 : 0; }
int32_t dplay_SendToClient(const void* data, uint32_t size, uint32_t playerId)
{
    return net_State.initialised ? 1 : 0;
}
const char* dplay_GetPlayerName(uint32_t playerId) { return nullptr; }
int32_t dplay_GetServerId(int32_t waitSeconds) { return net_State.initialised ? -2 : -1; }
int32_t dplay_GetRecvPort(uint32_t* port) { return 0; }
int32_t dplay_GetPlayerIPAddress(uint32_t playerId, uint32_t* address)
{
    if (address)
        *address = 0;
    return 0;
}
int32_t dplay_GetPlayerIPAddressAndPort(uint32_t playerId, uint32_t* address, uint16_t* port)
{
    if (address)
        *address = 0;
    if (port)
        *port = 0;
    return 0;
}

} // namespace

int32_t dplay_OpenModem(const NetAddressRecord* phone) { return 1; }
int32_t dplay_OpenSerial(const NetSerialSettings* settings) { return 1; }
int32_t dplay_OpenIPX() { return 1; }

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
    null_Proc<>,
    dplay_JoinSession,
    dplay_HostSession,
    null_ReturnZero<>,
    dplay_CreatePlayer,
    null_ReturnZero<>,
    null_ReturnZero<>,
    dplay_GetMessage,
    dplay_SendToServer,
    dplay_SendToServer,
    dplay_SendToClient,
    dplay_SendToClient,
    dplay_SendToServer,
    dplay_GetPlayerName,
    null_ReturnZero<uint32_t, const char*>,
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
};
