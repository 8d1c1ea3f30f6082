#pragma once
// Sockets: non-blocking UDP and TCP over IPv4, host-name lookup, and error codes in the
// numbering the game's texts use (10035 would block, 11001 host not found, ...).
// Addresses are u32 with the first dotted number in the lowest byte; ports are plain numbers.
#include <cstdint>

using PlatSocket = int32_t;
enum : int32_t { PNET_NO_SOCKET = -1 };

// Error codes of pnet_LastError.
enum : int32_t {
    PNET_EINTR = 10004,
    PNET_EBADF = 10009,
    PNET_EACCES = 10013,
    PNET_EFAULT = 10014,
    PNET_EINVAL = 10022,
    PNET_EMFILE = 10024,
    PNET_EWOULDBLOCK = 10035,
    PNET_EINPROGRESS = 10036,
    PNET_EALREADY = 10037,
    PNET_ENOTSOCK = 10038,
    PNET_EDESTADDRREQ = 10039,
    PNET_EMSGSIZE = 10040,
    PNET_EPROTOTYPE = 10041,
    PNET_ENOPROTOOPT = 10042,
    PNET_EPROTONOSUPPORT = 10043,
    PNET_ESOCKTNOSUPPORT = 10044,
    PNET_EOPNOTSUPP = 10045,
    PNET_EPFNOSUPPORT = 10046,
    PNET_EAFNOSUPPORT = 10047,
    PNET_EADDRINUSE = 10048,
    PNET_EADDRNOTAVAIL = 10049,
    PNET_ENETDOWN = 10050,
    PNET_ENETUNREACH = 10051,
    PNET_ENETRESET = 10052,
    PNET_ECONNABORTED = 10053,
    PNET_ECONNRESET = 10054,
    PNET_ENOBUFS = 10055,
    PNET_EISCONN = 10056,
    PNET_ENOTCONN = 10057,
    PNET_ESHUTDOWN = 10058,
    PNET_ETOOMANYREFS = 10059,
    PNET_ETIMEDOUT = 10060,
    PNET_ECONNREFUSED = 10061,
    PNET_ELOOP = 10062,
    PNET_ENAMETOOLONG = 10063,
    PNET_EHOSTDOWN = 10064,
    PNET_EHOSTUNREACH = 10065,
    PNET_ENOTEMPTY = 10066,
    PNET_EUSERS = 10068,
    PNET_EDQUOT = 10069,
    PNET_ESTALE = 10070,
    PNET_EREMOTE = 10071,
    PNET_NOTINITIALISED = 10093,
    PNET_HOST_NOT_FOUND = 11001,
    PNET_TRY_AGAIN = 11002,
    PNET_NO_RECOVERY = 11003,
    PNET_NO_DATA = 11004,
};

// Program-wide start and stop, counted: each Startup is ended by one Cleanup, and sockets
// work while any start is outstanding (else calls fail with PNET_NOTINITIALISED), so one
// user's stop never cuts off another's sockets. 0 on success.
int32_t pnet_Startup();
void pnet_Cleanup();

// A non-blocking UDP socket bound to address:port (0, 0 = any address, a free port);
// PNET_NO_SOCKET on failure.
[[nodiscard]] PlatSocket pnet_OpenUdp(uint32_t address, uint16_t port);
// A non-blocking TCP socket, not yet connected.
[[nodiscard]] PlatSocket pnet_OpenTcp();
void pnet_Close(PlatSocket s);
// Allows sending to the limited broadcast address; 0 or -1.
int32_t pnet_EnableBroadcast(PlatSocket s);

// Bytes sent, or -1 with the error in pnet_LastError (PNET_EWOULDBLOCK when it would block).
int32_t pnet_SendTo(PlatSocket s, const void* data, int32_t length, uint32_t address, uint16_t port);
// Bytes of one datagram (cut to size), or -1 (PNET_EWOULDBLOCK when none waits).
[[nodiscard]] int32_t pnet_RecvFrom(PlatSocket s, void* buf, int32_t size, uint32_t* address, uint16_t* port);

// 0 connected, 1 in progress (wait until writable, then pnet_ConnectResult), -1 failed.
int32_t pnet_Connect(PlatSocket s, uint32_t address, uint16_t port);
// 0 connected, 1 still in progress, -1 failed (pnet_LastError tells why).
int32_t pnet_ConnectResult(PlatSocket s);
// Binds to address:port and listens; 0 or -1.
int32_t pnet_Listen(PlatSocket s, uint32_t address, uint16_t port, int32_t backlog);
// A connected non-blocking socket, or PNET_NO_SOCKET (PNET_EWOULDBLOCK when none waits).
[[nodiscard]] PlatSocket pnet_Accept(PlatSocket s, uint32_t* address, uint16_t* port);
// Bytes moved, 0 from Recv when the peer closed, -1 on error or would-block.
int32_t pnet_Send(PlatSocket s, const void* data, int32_t length);
[[nodiscard]] int32_t pnet_Recv(PlatSocket s, void* buf, int32_t size);

// Waits up to timeoutMs for the socket to become readable (write 0) or writable (write 1):
// 1 ready, 0 timed out, -1 error.
int32_t pnet_Wait(PlatSocket s, int32_t write, int32_t timeoutMs);
// The local port the socket is bound to, 0 when unknown.
uint16_t pnet_LocalPort(PlatSocket s);

// Dotted text or a host name to an address; 0, or -1 with PNET_HOST_NOT_FOUND and kin.
int32_t pnet_LookupHost(const char* name, uint32_t* address);
// This machine's host name, cut to size - 1 characters; 0, or -1 (out empty) when the
// system has none.
int32_t pnet_LocalHostName(char* out, int32_t size);
// The calling thread's most recent error code (0 none).
int32_t pnet_LastError();
void pnet_SetLastError(int32_t code);
// Address from four numbers, the first in the lowest byte.
constexpr uint32_t pnet_Address(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a & 0xFF) | ((b & 0xFF) << 8) | ((c & 0xFF) << 16) | ((d & 0xFF) << 24);
}
