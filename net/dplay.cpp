// The DirectPlay driver table.
// STANDIN(transports): no DirectPlay: Init and Shutdown work, every link operation fails
#include "net/dplay.h"

#include "foundation/platform/null.h"
#include "net/nettrans.h"

namespace {

uint8_t* s_buffer = nullptr;

int32_t dplay_Init() { return nettrans_Init(&s_buffer); }
void dplay_Shutdown() { nettrans_Shutdown(&s_buffer); }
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

int32_t dplay_OpenModem(const NetAddressRecord*) { return 1; }
int32_t dplay_OpenSerial(const NetSerialSettings*) { return 1; }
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
    null_ReturnZero<>,
    nettrans_NoLinkGetMessage,
    nettrans_NoLinkSendToServer,
    nettrans_NoLinkSendToServer,
    nettrans_NoLinkSendToClient,
    nettrans_NoLinkSendToClient,
    nettrans_NoLinkSendToServer, // SendToAll
    nettrans_NoLinkGetPlayerName,
    null_ReturnZero<uint32_t, const char*>,
    nettrans_NoLinkGetServerId,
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
