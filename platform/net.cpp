/*
 * Wraps IPv4 sockets in a small API with its own error codes. Opening, connecting, transferring
 * and lookup refuse to run until pnet_Startup has been called. Sockets made here are non-blocking,
 * so a call with nothing to do yet fails with PNET_EWOULDBLOCK, and pnet_Wait is the way to wait.
 * A TCP client goes through pnet_OpenTcp, pnet_Connect and then pnet_ConnectResult until it stops
 * reporting a pending attempt; a server uses pnet_Listen and pnet_Accept. Failures leave their
 * code in a per-thread variable.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<int> s_starts{0}; // starts not yet cleaned up
// Success does not reset it, so it means something only right after a call that reported failure
// or a pending connect.
thread_local int32_t s_lastError = 0;

// Translates an errno value. Several system errors may share one code, and an unlisted one becomes
// PNET_EINVAL.
int32_t codeOf(int e)
{
    switch (e) {
    case EINTR:
        return PNET_EINTR;
    case EBADF:
        return PNET_EBADF;
    case EACCES:
    case EPERM:
        return PNET_EACCES;
    case EFAULT:
        return PNET_EFAULT;
    case EINVAL:
        return PNET_EINVAL;
    case EMFILE:
    case ENFILE:
        return PNET_EMFILE;
    // EWOULDBLOCK is the same number as EAGAIN on Linux; a second case label for it would not
    // compile.
    case EAGAIN:
        return PNET_EWOULDBLOCK;
    case EINPROGRESS:
        return PNET_EINPROGRESS;
    case EALREADY:
        return PNET_EALREADY;
    case ENOTSOCK:
        return PNET_ENOTSOCK;
    case EDESTADDRREQ:
        return PNET_EDESTADDRREQ;
    case EMSGSIZE:
        return PNET_EMSGSIZE;
    case EPROTOTYPE:
        return PNET_EPROTOTYPE;
    case ENOPROTOOPT:
        return PNET_ENOPROTOOPT;
    case EPROTONOSUPPORT:
        return PNET_EPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return PNET_ESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return PNET_EOPNOTSUPP;
    case EPFNOSUPPORT:
        return PNET_EPFNOSUPPORT;
    case EAFNOSUPPORT:
        return PNET_EAFNOSUPPORT;
    case EADDRINUSE:
        return PNET_EADDRINUSE;
    case EADDRNOTAVAIL:
        return PNET_EADDRNOTAVAIL;
    case ENETDOWN:
        return PNET_ENETDOWN;
    case ENETUNREACH:
        return PNET_ENETUNREACH;
    case ENETRESET:
        return PNET_ENETRESET;
    case ECONNABORTED:
        return PNET_ECONNABORTED;
    case ECONNRESET:
    // Writing to a connection that is already gone reads as a reset, so callers have one code to
    // check for a lost peer.
    case EPIPE:
        return PNET_ECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return PNET_ENOBUFS;
    case EISCONN:
        return PNET_EISCONN;
    case ENOTCONN:
        return PNET_ENOTCONN;
    case ESHUTDOWN:
        return PNET_ESHUTDOWN;
    case ETOOMANYREFS:
        return PNET_ETOOMANYREFS;
    case ETIMEDOUT:
        return PNET_ETIMEDOUT;
    case ECONNREFUSED:
        return PNET_ECONNREFUSED;
    case ELOOP:
        return PNET_ELOOP;
    case ENAMETOOLONG:
        return PNET_ENAMETOOLONG;
    case EHOSTDOWN:
        return PNET_EHOSTDOWN;
    case EHOSTUNREACH:
        return PNET_EHOSTUNREACH;
    case ENOTEMPTY:
        return PNET_ENOTEMPTY;
    case EUSERS:
        return PNET_EUSERS;
    case EDQUOT:
        return PNET_EDQUOT;
    case ESTALE:
        return PNET_ESTALE;
    case EREMOTE:
        return PNET_EREMOTE;
    default:
        return PNET_EINVAL;
    }
}

// Call it straight after the failing system call, since any later call may overwrite errno. It
// returns -1 so that callers can return its result directly.
int32_t failErrno()
{
    s_lastError = codeOf(errno);
    return -1;
}

bool ready()
{
    if (s_starts.load() > 0)
        return true;
    s_lastError = PNET_NOTINITIALISED;
    return false;
}

// The lowest byte of address is the first octet: 0x04030201 is stored as the bytes 1, 2, 3, 4.
// Shifting instead of copying the integer gives that order on any host endianness.
sockaddr_in toSockaddr(uint32_t address, uint16_t port)
{
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    uint8_t b[4] = {(uint8_t)address, (uint8_t)(address >> 8), (uint8_t)(address >> 16), (uint8_t)(address >> 24)};
    std::memcpy(&sa.sin_addr.s_addr, b, 4);
    return sa;
}

// Either output may be null; pnet_LookupHost has no use for the port.
void fromSockaddr(const sockaddr_in& sa, uint32_t* address, uint16_t* port)
{
    uint8_t b[4];
    std::memcpy(b, &sa.sin_addr.s_addr, 4);
    if (address)
        *address = pnet_Address(b[0], b[1], b[2], b[3]);
    if (port)
        *port = ntohs(sa.sin_port);
}

bool setNonBlocking(int fd)
{
    // The existing flags are read first so that setting O_NONBLOCK does not wipe them.
    const int fl = fcntl(fd, F_GETFL, 0);
    return fl >= 0 && fcntl(fd, F_SETFL, fl | O_NONBLOCK) == 0;
}

PlatSocket openSocket(int type)
{
    if (!ready())
        return PNET_NO_SOCKET;
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failErrno();
        return PNET_NO_SOCKET;
    }
    if (!setNonBlocking(fd)) {
        // The error is recorded before close, which could change errno.
        failErrno();
        close(fd);
        return PNET_NO_SOCKET;
    }
    return fd;
}

} // namespace

int32_t pnet_Startup()
{
    s_starts.fetch_add(1);
    return 0;
}

// A surplus call leaves the count at 0. With a plain decrement it would reach -1, and the next
// pnet_Startup would only bring it back to 0, still not ready. A failed exchange reloads n, so the
// loop retries with the current count. Open sockets are not closed.
void pnet_Cleanup()
{
    int n = s_starts.load();
    while (n > 0 && !s_starts.compare_exchange_weak(n, n - 1)) {
    }
}

// Port 0 lets the system pick a free port, which pnet_LocalPort then reports.
PlatSocket pnet_OpenUdp(uint32_t address, uint16_t port)
{
    const PlatSocket s = openSocket(SOCK_DGRAM);
    if (s == PNET_NO_SOCKET)
        return s;
    const sockaddr_in sa = toSockaddr(address, port);
    if (bind(s, (const sockaddr*)&sa, sizeof sa) != 0) {
        failErrno();
        close(s);
        return PNET_NO_SOCKET;
    }
    return s;
}

PlatSocket pnet_OpenTcp() { return openSocket(SOCK_STREAM); }

void pnet_Close(PlatSocket s)
{
    if (s >= 0)
        close(s);
}

int32_t pnet_EnableBroadcast(PlatSocket s)
{
    if (!ready())
        return -1;
    const int on = 1;
    return setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 ? 0 : failErrno();
}

int32_t pnet_SendTo(PlatSocket s, const void* data, int32_t length, uint32_t address, uint16_t port)
{
    if (!ready())
        return -1;
    // A null pointer is accepted with length 0, which sends an empty datagram.
    if (length < 0 || (length > 0 && !data)) {
        s_lastError = PNET_EFAULT;
        return -1;
    }
    const sockaddr_in sa = toSockaddr(address, port);
    // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = sendto(s, data, (size_t)length, MSG_NOSIGNAL, (const sockaddr*)&sa, sizeof sa);
    return n < 0 ? failErrno() : (int32_t)n;
}

// Returns the datagram's length, where 0 is an empty datagram and not an end of stream. A datagram
// longer than size is cut and its rest is lost.
int32_t pnet_RecvFrom(PlatSocket s, void* buf, int32_t size, uint32_t* address, uint16_t* port)
{
    if (!ready())
        return -1;
    if (size < 0 || !buf) {
        s_lastError = PNET_EFAULT;
        return -1;
    }
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    std::memset(&sa, 0, sizeof sa);
    ssize_t n;
    // A signal can interrupt the call before data arrives; that is no failure, so it is tried
    // again.
    do
        n = recvfrom(s, buf, (size_t)size, 0, (sockaddr*)&sa, &len);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return failErrno();
    fromSockaddr(sa, address, port);
    return (int32_t)n;
}

// Returns 0 when connected at once, 1 while the attempt is pending and -1 on failure.
int32_t pnet_Connect(PlatSocket s, uint32_t address, uint16_t port)
{
    if (!ready())
        return -1;
    const sockaddr_in sa = toSockaddr(address, port);
    if (connect(s, (const sockaddr*)&sa, sizeof sa) == 0)
        return 0;
    // An interrupted connect carries on in the background just like EINPROGRESS, so it must be
    // polled and not called again.
    if (errno == EINPROGRESS || errno == EINTR) {
        s_lastError = PNET_EWOULDBLOCK;
        return 1;
    }
    return failErrno();
}

int32_t pnet_ConnectResult(PlatSocket s)
{
    // The socket turns writable when the attempt ends, whether it succeeded or not, so SO_ERROR
    // has to be read to tell which. A zero timeout makes this a poll that returns 1 while still
    // pending.
    const int32_t w = pnet_Wait(s, 1, 0);
    if (w < 0)
        return -1;
    if (w == 0)
        return 1;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return failErrno();
    if (err != 0) {
        // The code comes from the socket option and not from errno, so failErrno would record the
        // wrong error. Reading SO_ERROR also clears it.
        s_lastError = codeOf(err);
        return -1;
    }
    return 0;
}

int32_t pnet_Listen(PlatSocket s, uint32_t address, uint16_t port, int32_t backlog)
{
    if (!ready())
        return -1;
    const int on = 1;
    // Takes effect only if set before bind; it lets a restarted server reuse a port whose old
    // connections are still timing out. A failure here is ignored, and bind then decides.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in sa = toSockaddr(address, port);
    if (bind(s, (const sockaddr*)&sa, sizeof sa) != 0)
        return failErrno();
    if (listen(s, backlog > 0 ? backlog : 1) != 0)
        return failErrno();
    return 0;
}

PlatSocket pnet_Accept(PlatSocket s, uint32_t* address, uint16_t* port)
{
    if (!ready())
        return PNET_NO_SOCKET;
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    std::memset(&sa, 0, sizeof sa);
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so both flags are
    // asked for again.
    const int fd = accept4(s, (sockaddr*)&sa, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        failErrno();
        return PNET_NO_SOCKET;
    }
    fromSockaddr(sa, address, port);
    return fd;
}

// May take fewer bytes than offered when the send buffer fills; the caller has to send the rest.
int32_t pnet_Send(PlatSocket s, const void* data, int32_t length)
{
    if (!ready())
        return -1;
    if (length < 0 || (length > 0 && !data)) {
        s_lastError = PNET_EFAULT;
        return -1;
    }
    const ssize_t n = send(s, data, (size_t)length, MSG_NOSIGNAL);
    return n < 0 ? failErrno() : (int32_t)n;
}

// With a size above 0, a result of 0 means that the peer has closed its side.
int32_t pnet_Recv(PlatSocket s, void* buf, int32_t size)
{
    if (!ready())
        return -1;
    if (size < 0 || !buf) {
        s_lastError = PNET_EFAULT;
        return -1;
    }
    ssize_t n;
    do
        n = recv(s, buf, (size_t)size, 0);
    while (n < 0 && errno == EINTR);
    return n < 0 ? failErrno() : (int32_t)n;
}

int32_t pnet_Wait(PlatSocket s, int32_t write, int32_t timeoutMs)
{
    pollfd p;
    p.fd = s;
    p.events = write ? POLLOUT : POLLIN;
    p.revents = 0;
    int r;
    // A negative timeout becomes 0, where poll itself would wait forever.
    do
        r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return failErrno();
    // Errors and hang-ups count as ready, so the next socket call reports them; only a descriptor
    // that is not open fails here.
    if (r > 0 && (p.revents & POLLNVAL)) {
        s_lastError = PNET_ENOTSOCK;
        return -1;
    }
    return r > 0 ? 1 : 0;
}

// Returns 0 on failure without recording an error.
uint16_t pnet_LocalPort(PlatSocket s)
{
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    std::memset(&sa, 0, sizeof sa);
    if (getsockname(s, (sockaddr*)&sa, &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

// Blocks while the resolver works.
int32_t pnet_LookupHost(const char* name, uint32_t* address)
{
    if (!ready())
        return -1;
    if (!name || !address || !*name) {
        s_lastError = PNET_HOST_NOT_FOUND;
        return -1;
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    // Restricting the family to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    const int rc = getaddrinfo(name, nullptr, &hints, &res);
    if (rc != 0 || !res) {
        // getaddrinfo reports through its return value in a numbering of its own, so codeOf cannot
        // translate it.
        switch (rc) {
        case EAI_AGAIN:
            s_lastError = PNET_TRY_AGAIN;
            break;
        case EAI_FAIL:
            s_lastError = PNET_NO_RECOVERY;
            break;
#ifdef EAI_NODATA
        case EAI_NODATA:
            s_lastError = PNET_NO_DATA;
            break;
#endif
        default:
            s_lastError = PNET_HOST_NOT_FOUND;
            break;
        }
        if (res)
            freeaddrinfo(res);
        return -1;
    }
    // Only the first result is used.
    const sockaddr_in* sa = (const sockaddr_in*)res->ai_addr;
    fromSockaddr(*sa, address, nullptr);
    freeaddrinfo(res);
    return 0;
}

int32_t pnet_LocalHostName(char* out, int32_t size)
{
    if (!out || size < 1)
        return -1;
    out[0] = 0;
    char name[256];
    if (gethostname(name, sizeof name) != 0)
        return -1;
    // A name that was cut to fit may come back without a terminator, so one is forced.
    name[sizeof name - 1] = 0;
    int32_t n = 0;
    // Longer names are cut: with size 4, "server" becomes "ser". An empty result, as with size 1,
    // returns -1.
    while (n < size - 1 && name[n]) {
        out[n] = name[n];
        ++n;
    }
    out[n] = 0;
    return n > 0 ? 0 : -1;
}

int32_t pnet_LastError() { return s_lastError; }
void pnet_SetLastError(int32_t code) { s_lastError = code; }
