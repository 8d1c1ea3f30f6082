#pragma once
// The session library's open sockets: every UDP socket a node opens is on this list,
// so that the library's shutdown closes what is left.
#include <cstdint>

#include "platform/net.h"

// A tagged block "_QJSOCKET".
struct QJSOCKET {
    QJSOCKET* prev;
    QJSOCKET* next;
    PlatSocket socket;
};

// A non-blocking UDP socket bound to address:port (0, 0: any, a free port) on the
// library's list, or none.
[[nodiscard]] QJSOCKET* qjnet_SocketOpen(uint32_t address, uint16_t port);
// Closes the socket, unlinks and frees its record.
void qjnet_SocketClose(QJSOCKET* s);
// Closes every library socket, then ends the library's use of sockets.
void qjnet_SocketsCleanup();
// The number of library sockets open.
int32_t qjnet_SocketCount();
