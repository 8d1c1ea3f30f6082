/*
 * Starts and stops the platform's sockets behind one process-wide flag and turns socket error
 * codes into names. wsock_ErrorText takes the last error code, looks it up with wsock_FindError
 * and leaves the text in a buffer of the calling thread, which wsock_LastErrorText hands out. That
 * text stays until the same thread calls wsock_ErrorText again, and is empty before the first
 * call.
 */
#include "net/gateway/wsock.h"

#include <cstdio>

#include "platform/net.h"

// The search runs from the top, so the rows need no ascending order, and of the two rows for 11004
// the first wins: the text is WSANO_DATA.
const WsockError wsock_Errors[WSOCK_ERROR_ROWS] = {
    {10004, "WSAEINTR"},
    {10009, "WSAEBADF"},
    {10013, "WSAEACCES"},
    {10014, "WSAEFAULT"},
    {10022, "WSAEINVAL"},
    {10024, "WSAEMFILE"},
    {10035, "WSAEWOULDBLOCK"},
    {10036, "WSAEINPROGRESS"},
    {10037, "WSAEALREADY"},
    {10038, "WSAENOTSOCK"},
    {10039, "WSAEDESTADDRREQ"},
    {10040, "WSAEMSGSIZE"},
    {10041, "WSAEPROTOTYPE"},
    {10042, "WSAENOPROTOOPT"},
    {10043, "WSAEPROTONOSUPPORT"},
    {10044, "WSAESOCKTNOSUPPORT"},
    {10045, "WSAEOPNOTSUPP"},
    {10046, "WSAEPFNOSUPPORT"},
    {10047, "WSAEAFNOSUPPORT"},
    {10048, "WSAEADDRINUSE"},
    {10049, "WSAEADDRNOTAVAIL"},
    {10050, "WSAENETDOWN"},
    {10051, "WSAENETUNREACH"},
    {10052, "WSAENETRESET"},
    {10053, "WSAECONNABORTED"},
    {10054, "WSAECONNRESET"},
    {10055, "WSAENOBUFS"},
    {10056, "WSAEISCONN"},
    {10057, "WSAENOTCONN"},
    {10058, "WSAESHUTDOWN"},
    {10059, "WSAETOOMANYREFS"},
    {10060, "WSAETIMEDOUT"},
    {10061, "WSAECONNREFUSED"},
    {10062, "WSAELOOP"},
    {10063, "WSAENAMETOOLONG"},
    {10064, "WSAEHOSTDOWN"},
    {10065, "WSAEHOSTUNREACH"},
    {10066, "WSAENOTEMPTY"},
    {10067, "WSAEPROCLIM"},
    {10068, "WSAEUSERS"},
    {10069, "WSAEDQUOT"},
    {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"},
    {10101, "WSAEDISCON"},
    {10091, "WSASYSNOTREADY"},
    {10092, "WSAVERNOTSUPPORTED"},
    {10093, "WSANOTINITIALISED"},
    {11001, "WSAHOST_NOT_FOUND"},
    {11002, "WSATRY_AGAIN"},
    {11003, "WSANO_RECOVERY"},
    {11004, "WSANO_DATA"},
    {11004, "WSANO_ADDRESS"},
    {0, nullptr},
};

namespace {
bool s_started = false;
thread_local char t_lastError[32];
} // namespace

int32_t wsock_Startup()
{
    if (s_started)
        return 0;
    if (pnet_Startup() != 0)
        return -1;
    // Set only after the platform start succeeded, so a later call can try a failed start again.
    s_started = true;
    return 0;
}

void wsock_Cleanup()
{
    if (!s_started)
        return;
    pnet_Cleanup();
    s_started = false;
}

const WsockError* wsock_FindError(const WsockError* table, int32_t code)
{
    if (!table)
        return nullptr;
    // The row with code 0 stops the scan, so asking for code 0 gives null.
    for (const WsockError* r = table; r->code != 0; ++r)
        if (r->code == code)
            return r;
    return nullptr;
}

int32_t wsock_ErrorText()
{
    const int32_t code = pnet_LastError();
    const WsockError* row = wsock_FindError(wsock_Errors, code);
    int n;
    if (row)
        n = std::snprintf(t_lastError, sizeof t_lastError, "%s", row->name);
    else
        n = std::snprintf(t_lastError, sizeof t_lastError, "<%ld>", (long)code);
    // The longest name has 18 characters and "<-2147483648>" has 13, so both fit the 32 bytes and
    // n is the stored length.
    return n < 0 ? 0 : n;
}

const char* wsock_LastErrorText() { return t_lastError; }
