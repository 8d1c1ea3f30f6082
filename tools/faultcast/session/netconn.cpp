/*
 * Makes, moves, closes and destroys the connections of a node. netconn_Create takes a record from
 * the node's pool or the heap and puts it on two lists, the node's connection list and one state
 * list; netconn_Move changes the second. Closing sends the goodbye and leaves the record on the
 * ended list; destroying closes first, then unlinks, calls back and frees. Messages and pings are
 * only queued on the outgoing list, while replies and goodbyes go straight to netnode_SendPacket.
 * Application callbacks run inside these calls, so the order of steps around them matters.
 */
#include "tools/faultcast/session/netconn.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "tools/faultcast/session/msglist.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/netlog.h"
#include "tools/faultcast/session/netnode.h"
#include "tools/faultcast/session/qjmem.h"

namespace {

// State numbers start at 1 and the array at 0, so QJCONN_ENDED (5) is states[4]. The result
// follows c->stateList, which must therefore name the list the connection is really on.
QjList<QjConnection>* stateListOf(QjConnection* c) { return &c->node->states[c->stateList - 1]; }

// Recomputed from the list counts, so it has to run after a change of a state list. Validating
// connections count as users too: 1 validating and 3 guests give 4.
void countUsers(QjNode* n) { n->users = static_cast<uint32_t>(n->states[0].count + n->states[1].count); }

// A copy of bytes in a block of its own; none for none (or on failure, with *failed set).
uint8_t* copyBytes(const uint8_t* data, int32_t length, const char* tag, bool* failed)
{
    // Absent or empty data is no failure: *failed stays as it was and the caller stores a length
    // of 0.
    if (!data || length <= 0)
        return nullptr;
    uint8_t* b = static_cast<uint8_t*>(qjmem_Alloc(length, 0, tag));
    if (!b)
        *failed = true;
    else
        std::memcpy(b, data, static_cast<size_t>(length));
    return b;
}

// Frees what the record owns but not the record itself. netconn_Create also calls it for a record
// that is only partly filled.
void releaseParts(QjConnection* c)
{
    qjmem_SetText(&c->guestName, nullptr, nullptr);
    qjmem_Free(c->loginData);
    qjmem_Free(c->connectData);
    c->loginData = c->connectData = nullptr;
    job_RemoveAll(&c->jobs);
    msglist_Destroy(c->outgoing);
    c->outgoing = nullptr;
}

// Back to the pool (in pool order when the node keeps it so) or freed.
void releaseRecord(QjNode* n, QjConnection* c)
{
    // The record was built with placement new in a qjmem block, so its destructor is run by hand
    // before the block is freed.
    if (!(c->recordFlags & QJCONN_POOLED)) {
        c->~QjConnection();
        qjmem_Free(c);
        return;
    }
    // The reset wipes every field, list links included, so the record must be off both lists by
    // now. The pool index is carried across because it is the record's fixed place in the pool.
    const int32_t index = c->poolIndex;
    *c = QjConnection{};
    c->poolIndex = index;
    c->recordFlags = QJCONN_POOLED | QJCONN_FREE;
    QjConnection* before = nullptr;
    // Stops at the first free record with a higher index: 3 coming back to a list of 1 and 4 goes
    // in before 4.
    if (n->flags & QJNODE_FREEPOOLORDER)
        for (before = n->freeRecords.head; before && before->poolIndex < index; before = before->next) {
        }
    qjlist_InsertBefore(&n->freeRecords, c, before);
}

void sendReply(QjConnection* c, uint8_t status, int32_t code, uint32_t detail)
{
    uint8_t buf[32];
    QjConnectReply r;
    // The peer recognises the reply by its own cookie and learns ours from replyCookie.
    r.cookie = c->peerCookie;
    r.status = status;
    r.replyCookie = c->ownCookie;
    r.code = code;
    r.detail = detail;
    const int32_t n = qjpacket_WriteConnectReply(buf, r);
    netnode_SendPacket(c->node, c, c->address, c->port, buf, n);
}

// Nothing here waits for an answer to a goodbye, so three copies make it likelier that one
// arrives.
void sendThrice(QjConnection* c, uint8_t type)
{
    uint8_t buf[16];
    const int32_t n = qjpacket_WriteDisconnect(buf, type, c->peerCookie);
    for (int i = 0; i < 3; ++i)
        netnode_SendPacket(c->node, c, c->address, c->port, buf, n);
}

} // namespace

QjConnection* netconn_Create(QjNode* n, const QjConnRequest* r)
{
    if (!n || !r || r->stateList < QJCONN_VALIDATING || r->stateList > QJCONN_ENDED || r->loginLength < 0 ||
        r->connectLength < 0)
        return nullptr;
    NetNodeGuard guard(n);
    QjConnection* c = n->freeRecords.head;
    if (c) {
        qjlist_Unlink(&n->freeRecords, c);
        c->recordFlags = QJCONN_POOLED | QJCONN_INUSE;
    } else {
        void* mem = qjmem_Alloc(static_cast<int32_t>(sizeof(QjConnection)), QJMEM_ZERO, "_QJNODE_CONNECTION");
        if (!mem)
            return nullptr;
        c = new (mem) QjConnection{};
        c->recordFlags = QJCONN_ALLOCATED | QJCONN_INUSE;
        c->poolIndex = -1;
    }
    c->node = n;
    // Failures are collected in one flag, so that a single cleanup below serves the name, both
    // data blocks and the message list.
    bool failed = false;
    if (r->guestName && qjmem_SetText(&c->guestName, "_QJNODE_CONNECTION guestname", r->guestName) != 0)
        failed = true;
    c->loginData = copyBytes(r->login, r->loginLength, "_QJNODE_CONNECTION login_data", &failed);
    c->loginLength = c->loginData ? r->loginLength : 0;
    c->connectData = copyBytes(r->connect, r->connectLength, "_QJNODE_CONNECTION connect_data", &failed);
    c->connectLength = c->connectData ? r->connectLength : 0;
    c->outgoing = msglist_Create(n->lists.pooledSize, n->lists.pooledCount, n->lists.maxEntries, n->lists.ringSize);
    // The record is on neither the connection list nor a state list yet and no serial has been
    // taken, so giving back the parts and the record undoes everything.
    if (failed || !c->outgoing) {
        // Never seen by the application: no removed callback.
        releaseParts(c);
        releaseRecord(n, c);
        return nullptr;
    }
    QjConnection* before = nullptr;
    // Keeps pooled records in index order ahead of allocated ones (index -1). With 0, 2, -1 on the
    // list, record 1 goes before the 2 and record 3 before the -1.
    if ((n->flags & QJNODE_POOLORDER) && c->poolIndex >= 0)
        for (before = n->connections.head; before && before->poolIndex >= 0 && before->poolIndex < c->poolIndex;
             before = before->next) {
        }
    qjlist_InsertBefore(&n->connections, c, before);
    c->stateList = r->stateList;
    qjlist_InsertBeforeVia(stateListOf(c), c, nullptr, &QjConnection::statePrev, &QjConnection::stateNext);
    countUsers(n);
    c->serial = netlib_NextConnectionSerial();
    c->address = r->address;
    c->port = r->port;
    // One reading for all the times, so that a new connection does not look silent since tick 0.
    const uint32_t now = plat_GetTickCount();
    c->made = c->lastHeard = c->lastHeartbeatSent = c->lastHeartbeatReceived = c->lastDataSent = now;
    n->connectionsChanged = 1;
    n->connectionsMade++;
    if (static_cast<uint32_t>(n->connections.count) > n->peakConnections)
        n->peakConnections = static_cast<uint32_t>(n->connections.count);
    return c;
}

// Does not set the ended time; netconn_Close and netconn_Refuse do that after moving. A move to
// the list it is already on changes nothing.
void netconn_Move(QjConnection* c, int32_t list)
{
    if (!c || list < QJCONN_VALIDATING || list > QJCONN_ENDED || c->stateList == list)
        return;
    qjlist_UnlinkVia(stateListOf(c), c, &QjConnection::statePrev, &QjConnection::stateNext);
    // Has to change between the two list calls, since stateListOf reads it: the unlink needs the
    // old list, the insert the new one.
    c->stateList = list;
    qjlist_InsertBeforeVia(stateListOf(c), c, nullptr, &QjConnection::statePrev, &QjConnection::stateNext);
    countUsers(c->node);
    c->node->connectionsChanged = 1;
}

void netconn_Close(QjConnection* c)
{
    if (!c)
        return;
    QjNode* n = c->node;
    NetNodeGuard guard(n);
    // Kept because netconn_Move overwrites stateList, and the test for the failed callback needs
    // the state from before.
    const int32_t list = c->stateList;
    switch (list) {
    case QJCONN_VALIDATING:
        for (int i = 0; i < 3; ++i)
            sendReply(c, QJCONNECT_FAILURE, QJERR_VALIDATIONABORTED, 0);
        break;
    case QJCONN_GUEST:
        sendThrice(c, QJPKT_HOSTDISCONNECT);
        break;
    case QJCONN_CONNECTED:
        sendThrice(c, QJPKT_GUESTDISCONNECT);
        [[fallthrough]];
    // A connect attempt still under way ends without a goodbye packet and without the failed
    // callback; only the status shows it.
    case QJCONN_CONNECTING:
        c->status = QJCONN_STATUS_ENDED;
        c->error = 0;
        c->errorDetail = 0;
        break;
    default:
        break;
    }
    // Closing an ended connection again keeps its first ended time, sends nothing and makes no
    // callback.
    if (list != QJCONN_ENDED) {
        netconn_Move(c, QJCONN_ENDED);
        c->ended = plat_GetTickCount();
    }
    job_RemoveAll(&c->jobs);
    // Last: the application may destroy the connection from its callback.
    if (list == QJCONN_CONNECTED && n->callbacks.failed)
        n->callbacks.failed(c);
}

void netconn_Destroy(QjConnection* c)
{
    if (!c || !(c->recordFlags & QJCONN_INUSE) || (c->recordFlags & QJCONN_DYING))
        return;
    QjNode* n = c->node;
    NetNodeGuard guard(n);
    // Set before closing, because the failed callback may call netconn_Destroy for the same
    // connection; that inner call then returns at the check above and this one finishes the work.
    c->recordFlags |= QJCONN_DYING;
    netconn_Close(c);
    if (n->dispatching == c)
        n->dispatching = nullptr;
    qjlist_Unlink(&n->connections, c);
    qjlist_UnlinkVia(stateListOf(c), c, &QjConnection::statePrev, &QjConnection::stateNext);
    countUsers(n);
    // The connection can no longer be found through the node, but its name, data and user pointer
    // are still there for the callback to read. They are freed only afterwards.
    if (n->callbacks.removed)
        n->callbacks.removed(c);
    releaseParts(c);
    releaseRecord(n, c);
    n->connectionsChanged = 1;
}

QjConnection* netconn_Find(QjNode* n, uint32_t address, uint32_t port)
{
    if (!n)
        return nullptr;
    // Ended connections are passed over, so a peer that connects again is not matched with its old
    // record still waiting to be destroyed.
    for (QjConnection* c = n->connections.head; c; c = c->next)
        if (c->address == address && c->port == port && c->stateList != QJCONN_ENDED &&
            !(c->recordFlags & QJCONN_DYING))
            return c;
    return nullptr;
}

int32_t netconn_SendMessage(QjConnection* c, uint8_t type, uint8_t flags, int32_t reliability, const void* payload,
                            int32_t length)
{
    if (!c)
        return -1;
    QjNode* n = c->node;
    NetNodeGuard guard(n);
    // A length of 0 is allowed. Validating, connecting and ended connections are turned away
    // before anything is logged or queued.
    if ((c->stateList != QJCONN_GUEST && c->stateList != QJCONN_CONNECTED) || length < 0 || length > QJMSG_MAX_PAYLOAD)
        return -1;
    if (netlog_On(n)) {
        char name[64];
        netnode_MessageName(n, flags, type, name, sizeof name);
        netlog_Line(n, "%s generating message \"%s\" of size %ld bytes.",
                    c->stateList == QJCONN_GUEST ? "Host" : "Guest", name, static_cast<long>(length));
    }
    return msglist_Add(c->outgoing, type, flags, reliability, payload, length, n->flags & QJNODE_MESSAGEAGE) ? 0 : -1;
}

int32_t netconn_Ping(QjConnection* c)
{
    if (!c)
        return -1;
    // netconn_SendMessage takes the guard again, so guards on one node have to nest.
    NetNodeGuard guard(c->node);
    const uint32_t now = plat_GetTickCount();
    // The tick goes low byte first whatever the machine's byte order: 0x00012345 is sent as 45 23
    // 01 00.
    const uint8_t tick[4] = {static_cast<uint8_t>(now), static_cast<uint8_t>(now >> 8), static_cast<uint8_t>(now >> 16),
                             static_cast<uint8_t>(now >> 24)};
    if (netconn_SendMessage(c, QJSYS_PINGREQUEST, QJMSG_SYSTEM, 1, tick, 4) != 0)
        return -1;
    c->pendingPings++;
    return 0;
}

QJJOB_ENTRY* netconn_StartJob(QjConnection* c, uint8_t type, const void* header, int32_t headerLength, const void* bulk,
                              int32_t bulkLength)
{
    if (!c)
        return nullptr;
    NetNodeGuard guard(c->node);
    if (c->stateList != QJCONN_GUEST && c->stateList != QJCONN_CONNECTED)
        return nullptr;
    // The job is given both the node's job list and the connection's; the second is the one
    // netconn_Close empties.
    return job_Create(&c->node->jobs, &c->jobs, c, QJJOB_OUTGOING, 0, type, header, headerLength, bulk, bulkLength);
}

int32_t netconn_Accept(QjConnection* c)
{
    if (!c || c->stateList != QJCONN_VALIDATING)
        return -1;
    QjNode* n = c->node;
    NetNodeGuard guard(n);
    // Moved before the callback, so that the application can already send messages from it:
    // netconn_SendMessage refuses a validating connection. The callback comes last and c is not
    // touched after it.
    netconn_Move(c, QJCONN_GUEST);
    sendReply(c, QJCONNECT_SUCCESS, 0, 0);
    if (n->callbacks.established)
        n->callbacks.established(c, c->connectData, c->connectLength);
    return 0;
}

int32_t netconn_Refuse(QjConnection* c, uint32_t detail)
{
    if (!c || c->stateList != QJCONN_VALIDATING)
        return -1;
    NetNodeGuard guard(c->node);
    // Sent once, unlike the refusal in netconn_Close. The record then stays on the ended list.
    sendReply(c, QJCONNECT_FAILURE, QJERR_BADLOGINCREDENTIALS, detail);
    netconn_Move(c, QJCONN_ENDED);
    c->ended = plat_GetTickCount();
    return 0;
}

void netconn_Name(const QjNode* node, uint32_t address, uint32_t port, char* out, int32_t size)
{
    if (!out || size < 1)
        return;
    if (!node || !node->socket) {
        std::snprintf(out, static_cast<size_t>(size), "<unknown>");
        return;
    }
    // The first number is the low byte of the address: 0x0100007F reads 127.0.0.1. The port is
    // hexadecimal with at least four digits, so 80 becomes $0050.
    std::snprintf(out, static_cast<size_t>(size), "%u.%u.%u.%u:$%4.4lx", address & 0xFF, (address >> 8) & 0xFF,
                  (address >> 16) & 0xFF, address >> 24, static_cast<unsigned long>(port));
}
