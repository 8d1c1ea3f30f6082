#include "net/nettrans.h"

#include "foundation/memory/mem.h"

int32_t nettrans_Init(uint8_t** buffer)
{
    if (!*buffer)
        *buffer = (uint8_t*)mem_GetMemAux2Named(NET_RECV_BUFFER, "Net Message Buffer");
    if (!*buffer)
        return 1;
    net_State.initialised = 1;
    return 0;
}

void nettrans_Shutdown(uint8_t** buffer)
{
    if (!net_State.initialised)
        return;
    netsess_Clear();
    if (*buffer)
        mem_FreeMemAux2(*buffer);
    *buffer = nullptr;
    net_State.initialised = 0;
    net_State.connKind = NET_CONN_NONE;
    net_State.lastMsg = nullptr;
    net_State.lastMsgSize = 0;
}

// STANDIN(transports): the no-link operations below, until the transports carry a link
int32_t nettrans_NoLinkOpen(const NetAddressRecord*) { return 1; }

int32_t nettrans_CloseConnection()
{
    if (!net_State.initialised)
        return 1;
    net_State.connKind = NET_CONN_NONE;
    return 0;
}

int32_t nettrans_NoLinkEnum() { return -1; }
int32_t nettrans_NoLinkJoin(NetSession*, const char*) { return -1; }

int32_t nettrans_NoLinkHost(const char*, const char*, uint32_t, const char*, uint32_t, uint32_t, uint32_t, uint32_t)
{
    return net_State.initialised ? -1 : 0;
}

int32_t nettrans_NoLinkCreatePlayer(const char*, uint32_t, const void*, uint32_t)
{
    return net_State.initialised ? 1 : 0;
}

const uint8_t* nettrans_NoLinkGetMessage() { return nullptr; }
int32_t nettrans_NoLinkSendToServer(const void*, uint32_t) { return net_State.initialised ? 1 : 0; }
int32_t nettrans_NoLinkSendToClient(const void*, uint32_t, uint32_t) { return net_State.initialised ? 1 : 0; }
const char* nettrans_NoLinkGetPlayerName(uint32_t) { return nullptr; }
int32_t nettrans_NoLinkGetServerId(int32_t) { return net_State.initialised ? -2 : -1; }
