#include "tools/faultcast/session/qjnet.h"

#include "net/gateway/wsock.h"
#include "tools/faultcast/session/qjmem.h"

namespace {

QJSOCKET* s_head = nullptr;
QJSOCKET* s_tail = nullptr;
int32_t s_count = 0;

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
    s->prev = s_tail;
    if (s_tail)
        s_tail->next = s;
    else
        s_head = s;
    s_tail = s;
    s_count++;
    return s;
}

void qjnet_SocketClose(QJSOCKET* s)
{
    if (!s)
        return;
    pnet_Close(s->socket);
    if (s->prev)
        s->prev->next = s->next;
    else
        s_head = s->next;
    if (s->next)
        s->next->prev = s->prev;
    else
        s_tail = s->prev;
    s_count--;
    qjmem_Free(s);
}

void qjnet_SocketsCleanup()
{
    while (s_head)
        qjnet_SocketClose(s_head);
    wsock_Cleanup();
}

int32_t qjnet_SocketCount() { return s_count; }
