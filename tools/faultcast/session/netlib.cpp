/*
 * Starts and stops the library and keeps its global state: the started flag, the registry list and
 * two serial counters. netlib_Shutdown tears down what the other modules still hold while the flag
 * is still set. The serial counters are not reset by it, so numbers go on after a restart.
 */
#include "tools/faultcast/session/netlib.h"

#include <cstdio>
#include <ctime>

#include "net/gateway/wsock.h"
#include "tools/faultcast/session/netnode.h"
#include "tools/faultcast/session/qjlist.h"
#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/session/qjnet.h"
#include "tools/faultcast/session/queue.h"
#include "tools/faultcast/session/thread.h"

namespace {

bool s_started = false;
uint32_t s_sessionSerial = 1;
uint32_t s_connectionSerial = 1;
QjList<NetRegEntry> s_registry;

uint32_t takeSerial(uint32_t* counter)
{
    // Hands out the current value and stores the one after it: after 4294967295 the sum wraps to 0
    // and 1 is stored instead.
    const uint32_t v = *counter;
    *counter = v + 1 ? v + 1 : 1;
    return v;
}

} // namespace

int32_t netlib_Init()
{
    if (s_started)
        return 0;
    // On failure the flag stays false, so a later call tries again.
    if (wsock_Startup() != 0)
        return -1;
    s_started = true;
    return 0;
}

void netlib_Shutdown()
{
    if (!s_started)
        return;
    // Asks for the first node afresh each time, as the one before it has just been destroyed.
    while (netnode_First())
        netnode_Destroy(netnode_First());
    thread_DestroyAll();
    queue_DestroyAll();
    netlib_RegClear();
    qjnet_SocketsCleanup();
    queue_DestroyAll();
    s_started = false;
}

int32_t netlib_Started() { return s_started ? 1 : 0; }

NetRegEntry* netlib_RegAdd(void* value)
{
    NetRegEntry* e = (NetRegEntry*)qjmem_Alloc((int32_t)sizeof(NetRegEntry), QJMEM_ZERO, "_QJREGISTRY");
    if (!e)
        return nullptr;
    e->value = value;
    // The count before the append is the new entry's position: the third entry gets 2.
    e->position = s_registry.count;
    qjlist_Append(&s_registry, e);
    return e;
}

void netlib_RegRemove(NetRegEntry* e)
{
    if (!e)
        return;
    // Runs before the unlink, while e->next still leads to the entries behind. Removing position 1
    // of 0 to 3 turns 2 and 3 into 1 and 2. The value itself is not freed.
    for (NetRegEntry* b = e->next; b; b = b->next)
        b->position--;
    qjlist_Unlink(&s_registry, e);
    qjmem_Free(e);
}

void netlib_RegClear()
{
    // From the tail there is nothing behind to renumber, so clearing takes one step per entry.
    while (s_registry.tail)
        netlib_RegRemove(s_registry.tail);
}

NetRegEntry* netlib_RegFirst() { return s_registry.head; }

int32_t netlib_RegCount() { return s_registry.count; }

uint32_t netlib_NextSessionSerial() { return takeSerial(&s_sessionSerial); }

uint32_t netlib_NextConnectionSerial() { return takeSerial(&s_connectionSerial); }

void netlib_TimeStamp(char* out, int32_t size)
{
    if (!out || size < 1)
        return;
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    // Both numbers index the name tables below, so a time that cannot be converted gives an empty
    // text.
    if (!t || t->tm_wday < 0 || t->tm_wday > 6 || t->tm_mon < 0 || t->tm_mon > 11) {
        out[0] = 0;
        return;
    }
    // The names are ours, not the locale's: the logs read the same everywhere.
    std::snprintf(out, (size_t)size, "%s %s %2d %02d:%02d:%02d %d", kDays[t->tm_wday], kMonths[t->tm_mon], t->tm_mday,
                  t->tm_hour, t->tm_min, t->tm_sec, t->tm_year + 1900);
}
