/*
 * Takes and frees the receive buffer for both transports, with net_State.initialised deciding
 * whether Shutdown acts.
 */
#include "net/nettrans.h"

#include "foundation/memory/mem.h"

int32_t nettrans_Init(uint8_t** buffer)
{
    // A buffer already held is kept, so a repeated Init does not leak it.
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
