// The TCP/IP driver table. Least form until the transport over the network DLL is
// built: Init and Shutdown work, every link operation reports failure.
#include <cstdint>

#include "foundation/platform/null.h"
#include "net/dplay.h"
#include "net/netdrv.h"
#include "net/nettrans.h"

namespace {

uint8_t* s_buffer = nullptr;

int32_t tcpip_Init() { return nettrans_Init(&s_buffer); }
void tcpip_Shutdown() { nettrans_Shutdown(&s_buffer); }
int32_t tcpip_OpenTCPIP(const NetAddressRecord* addr) { return 1; }
int32_t tcpip_CloseConnection()
{
    if (!net_State.initialised)
        return 1;
    net_State.connKind = NET_CONN_NONE;
    return 0;
}
int32_t tcpip_EnumSessions() { return -1; }
int32_t tcpip_JoinSession(NetSession* s, const char* password) { return -1; }
int32_t tcpip_HostSession(const char* name, const char* playerName, uint32_t maxPlayers, const char* password,
                          uint32_t u1, uint32_t u2, uint32_t u3, uint32_t u4)
{
    return net_State.initialised ? -1 : 0;
}
int32_t tcpip_CreatePlayer(const char* name, uint32_t serverFlag, const void* data, uint32_t size)
{
    return net_State.initialised ? 1 : 0;
}
const uint8_t* tcpip_GetMessage() { return nullptr; }
int32_t tcpip_SendToServer(const void* data, uint32_t size) { return net_State.initialised ? 1 : 0; }
int32_t tcpip_SendToClient(const void* data, uint32_t size, uint32_t playerId)
{
    return net_State.initialised ? 1 : 0;
}
const char* tcpip_GetPlayerName(uint32_t playerId) { return nullptr; }
int32_t tcpip_GetServerId(int32_t waitSeconds) { return net_State.initialised ? -2 : -1; }
int32_t tcpip_Fail1(uint32_t) { return 1; }
int32_t tcpip_SetPorts(uint32_t, uint32_t) { return 1; }
int32_t tcpip_GetRecvPort(uint32_t* port) { return 1; }
int32_t tcpip_GetPlayerIPAddress(uint32_t playerId, uint32_t* address) { return 1; }
int32_t tcpip_GetPlayerIPAddressAndPort(uint32_t playerId, uint32_t* address, uint16_t* port) { return 1; }

} // namespace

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
    null_Proc<>,
    tcpip_JoinSession,
    tcpip_HostSession,
    null_ReturnZero<>,
    tcpip_CreatePlayer,
    null_ReturnZero<>,
    null_ReturnZero<>,   // GetMessageCount: this transport does not count
    tcpip_GetMessage,
    tcpip_SendToServer,
    tcpip_SendToServer,  // guaranteed: the same send
    tcpip_SendToClient,
    tcpip_SendToClient,
    null_ReturnZero<const void*, uint32_t>,  // SendToAll sends nothing
    tcpip_GetPlayerName,
    null_ReturnZero<uint32_t, const char*>,
    tcpip_GetServerId,
    null_Proc<>,
    tcpip_SetPorts,
    tcpip_Fail1,
    tcpip_GetRecvPort,
    tcpip_Fail1,
    tcpip_GetPlayerIPAddress,
    null_ReturnZero<const void*, uint32_t, uint32_t, uint32_t>,
    null_ReturnZero<>,
    null_ReturnZero<const char*>,
    null_Proc<uint32_t, uint32_t>,
    null_Proc<uint32_t, uint32_t>,
    null_Proc<uint32_t>,
    null_Proc<uint32_t>,
    null_Proc<uint32_t>,
    null_Proc<uint32_t>,
    tcpip_GetPlayerIPAddressAndPort,
};
