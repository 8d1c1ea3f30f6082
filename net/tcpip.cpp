// The TCP/IP driver table.
// STANDIN(transports): no network DLL: Init and Shutdown work, every link operation fails
#include <cstdint>

#include "foundation/platform/null.h"
#include "net/dplay.h"
#include "net/netdrv.h"
#include "net/nettrans.h"

namespace {

uint8_t* s_buffer = nullptr;

int32_t tcpip_Init() { return nettrans_Init(&s_buffer); }
void tcpip_Shutdown() { nettrans_Shutdown(&s_buffer); }
int32_t tcpip_Fail1(uint32_t) { return 1; }
int32_t tcpip_SetPorts(uint32_t, uint32_t) { return 1; }
int32_t tcpip_GetRecvPort(uint32_t*) { return 1; }
int32_t tcpip_GetPlayerIPAddress(uint32_t, uint32_t*) { return 1; }
int32_t tcpip_GetPlayerIPAddressAndPort(uint32_t, uint32_t*, uint16_t*) { return 1; }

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
    nettrans_NoLinkOpen,
    dplay_OpenModem,
    dplay_OpenSerial,
    dplay_OpenIPX,
    nettrans_CloseConnection,
    nettrans_NoLinkEnum,
    null_Proc<>,
    nettrans_NoLinkJoin,
    nettrans_NoLinkHost,
    null_ReturnZero<>,
    nettrans_NoLinkCreatePlayer,
    null_ReturnZero<>,
    null_ReturnZero<>, // GetMessageCount: this transport does not count
    nettrans_NoLinkGetMessage,
    nettrans_NoLinkSendToServer,
    nettrans_NoLinkSendToServer, // guaranteed: the same send
    nettrans_NoLinkSendToClient,
    nettrans_NoLinkSendToClient,
    null_ReturnZero<const void*, uint32_t>, // SendToAll sends nothing
    nettrans_NoLinkGetPlayerName,
    null_ReturnZero<uint32_t, const char*>,
    nettrans_NoLinkGetServerId,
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
