#include "tools/faultcast/session/qjnet.h"

#include "net/gateway/wsock.h"
#include "tools/faultcast/session/qjlist.h"
#include "tools/faultcast/session/qjmem.h"

namespace {

QjList<QJSOCKET> s_sockets;

} // namespace

QJSOCKET* qjnet_SocketOpen(uint32_t address, uint16_t port)
{
    const PlatSocket ps = pnet_OpenUdp(address, port);
    if (ps == PNET_NO_SOCKET)
        return nullptr;
    QJSOCKET* s = (QJSOCKET*)qjmem_Alloc((int32_t)sizeof(QJSOCKET), QJMEM_ZERO, "_QJSOCKET");
    if (!s) {
        pnet_Close(ps);
        return nullptr;
    }
    s->socket = ps;
    qjlist_Append(&s_sockets, s);
    return s;
}

void qjnet_SocketClose(QJSOCKET* s)
{
    if (!s)
        return;
    pnet_Close(s->socket);
    qjlist_Unlink(&s_sockets, s);
    qjmem_Free(s);
}

void qjnet_SocketsCleanup()
{
    while (s_sockets.head)
        qjnet_SocketClose(s_sockets.head);
    wsock_Cleanup();
}

int32_t qjnet_SocketCount() { return s_sockets.count; }
