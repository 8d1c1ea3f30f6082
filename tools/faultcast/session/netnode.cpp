#include "tools/faultcast/session/netnode.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "net/gateway/dgram.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "tools/faultcast/session/guid.h"
#include "tools/faultcast/session/msglist.h"
#include "tools/faultcast/session/netconn.h"
#include "tools/faultcast/session/netlog.h"
#include "tools/faultcast/session/netmsg.h"
#include "tools/faultcast/session/netsession.h"
#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/session/qjnet.h"
#include "tools/faultcast/session/queue.h"
#include "tools/faultcast/session/thread.h"

namespace {

QjList<QjNode> s_nodes;
// The node whose datagrams this thread is taking in (its worker's pass).
thread_local QjNode* t_pumping = nullptr;

// A flood of datagrams never keeps a pass for long: the rest waits for the next one.
constexpr int kReceiveBurst = 256;
// Datagrams waiting for the application's update at most: a flood while the application
// is busy elsewhere loses datagrams (which the peers send again) rather than memory.
constexpr int32_t kQueueMost = 1024;

const char* text(const char* t) { return t ? t : ""; }

void pumpTask(void* node) { netnode_Pump(static_cast<QjNode*>(node)); }

void receiveAll(QjNode* n, int32_t onWorker)
{
    for (int i = 0; i < kReceiveBurst; ++i) {
        uint32_t address = 0;
        uint16_t port = 0;
        const int32_t got =
            pnet_RecvFrom(n->socket->socket, n->datagram, static_cast<int32_t>(sizeof n->datagram), &address, &port);
        if (got < 0)
            return;
        int32_t size = static_cast<int32_t>(sizeof n->packet);
        if (dgram_Decode(n->datagram, got, n->packet, &size) != 0)
            continue;
        n->bytesReceived += static_cast<uint64_t>(got);
        netnode_Dispatch(n, onWorker, address, port, n->packet, size);
    }
}

// The records of one kind of extension, ended by "XX".
std::vector<uint8_t> buildRecords(const QjNode* n, int32_t kind)
{
    std::vector<uint8_t> out;
    for (const QjNodeExtension* e = n->extensions.head; e; e = e->next) {
        if (e->kind != kind)
            continue;
        const size_t at = out.size();
        out.resize(at + 4 + static_cast<size_t>(e->length));
        qjpacket_WriteRecord(std::span(out).subspan(at), {e->tag, 2}, {e->data, static_cast<size_t>(e->length)});
    }
    if (!out.empty()) {
        const size_t at = out.size();
        out.resize(at + 4);
        qjpacket_WriteRecord(std::span(out).subspan(at), "XX", {});
    }
    return out;
}

int32_t writeConnectRequest(const QjNode* n, const QjConnection* c, std::span<uint8_t> out)
{
    QjConnectRequest q;
    q.include =
        QJCON_QJID | QJCON_PASSWORD | QJCON_CONNECTCOOKIE | QJCON_SESSIONCOOKIE | QJCON_GUESTNAME | QJCON_VERSION;
    if (n->skyloomId)
        q.include |= QJCON_SKYLOOMID;
    if (c->loginLength)
        q.include |= QJCON_LOGIN;
    if (c->connectLength)
        q.include |= QJCON_CONNECT;
    std::memcpy(q.qjid, n->qjid, 16);
    q.password = text(n->guestPassword);
    q.connectCookie = c->connectCookie;
    q.sessionCookie = c->ownCookie;
    q.guestName = text(n->guestName);
    q.protocolVersion = n->protocolVersion;
    q.skyloomId = n->skyloomId;
    q.login = {c->loginData, static_cast<size_t>(c->loginLength)};
    q.connect = {c->connectData, static_cast<size_t>(c->connectLength)};
    return qjpacket_WriteConnectRequest(out, q);
}

void sendConnectRequest(QjNode* n, QjConnection* c)
{
    uint8_t buf[QJPKT_MAX];
    const int32_t len = writeConnectRequest(n, c, buf);
    c->attemptSent = plat_GetTickCount();
    if (len > 0)
        netnode_SendPacket(n, c, c->address, c->port, buf, len);
}

void sendReply(QjNode* n, QjConnection* c, uint32_t address, uint32_t port, const QjConnectReply& r)
{
    uint8_t buf[32];
    const int32_t len = qjpacket_WriteConnectReply(buf, r);
    netnode_SendPacket(n, c, address, port, buf, len);
}

void sendHeartbeat(QjNode* n, QjConnection* c, uint8_t type, uint8_t wantReply)
{
    uint8_t buf[16];
    const int32_t len = qjpacket_WriteHeartbeat(buf, type, {c->peerCookie, wantReply});
    if (netnode_SendPacket(n, c, c->address, c->port, buf, len) == 0)
        c->lastHeartbeatSent = plat_GetTickCount();
}

void sendSearch(QjNode* n)
{
    QjSessionInfoRequest q;
    q.include = QJREQ_VERSION;
    q.version = QJ_LIBRARY_VERSION;
    if (n->flags & QJNODE_HASQJID) {
        q.include |= QJREQ_QJID;
        std::memcpy(q.qjid, n->qjid, 16);
    }
    uint8_t buf[32];
    const int32_t len = qjpacket_WriteSessionInfoRequest(buf, q);
    n->lastSearch = plat_GetTickCount();
    netnode_SendPacket(n, nullptr, n->searchAddress, n->searchPort, buf, len);
}

// The connection ends on the guest's side with an error; its callback comes last.
void endGuest(QjConnection* c, int32_t error, uint32_t detail)
{
    c->status = QJCONN_STATUS_ENDED;
    c->error = error;
    c->errorDetail = detail;
    c->ended = plat_GetTickCount();
    netconn_Move(c, QJCONN_ENDED);
    if (c->node->callbacks.failed)
        c->node->callbacks.failed(c);
}

// The host's code as the guest keeps it: a known refusal stays as it is (the name must
// say what the host said), anything else is UNKNOWN.
int32_t guestError(int32_t code)
{
    return code <= QJERR_BADQJID && code >= QJERR_VALIDATIONABORTED ? code : QJERR_UNKNOWN;
}

// Host handlers.

void onSessionInfoRequest(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    if (!n->hosting || (n->flags & QJNODE_IGNOREREQUESTS) || !n->socket)
        return;
    QjSessionInfoRequest r;
    if (qjpacket_ReadSessionInfoRequest(p, &r) != 0 || r.version != QJ_LIBRARY_VERSION)
        return;
    if ((r.include & QJREQ_QJID) && !guid_Equal(r.qjid, n->qjid))
        return;
    QjSessionInfo s;
    s.include = QJINFO_ALL;
    std::memcpy(s.qjid, n->qjid, 16);
    s.name = text(n->sessionName);
    if ((n->flags & QJNODE_HASQJID) && (n->flags & QJNODE_NEEDQJID))
        s.infoFlags |= QJSESS_NEEDQJID;
    if (n->hostPassword && n->hostPassword[0] && (n->flags & QJNODE_NEEDPASSWORD))
        s.infoFlags |= QJSESS_NEEDPASSWORD;
    if (n->flags & QJNODE_LOCKED)
        s.infoFlags |= QJSESS_LOCKED;
    if (n->flags & QJNODE_NEEDSKYLOOMID)
        s.infoFlags |= QJSESS_NEEDSKYLOOMID;
    s.usersMax = n->usersMax;
    s.users = n->users;
    std::memcpy(s.user, n->user, sizeof s.user);
    s.connectCookie = n->connectCookie;
    uint8_t buf[QJPKT_MAX];
    const int32_t len = qjpacket_WriteSessionInfo(buf, s);
    if (len > 0)
        netnode_SendPacket(n, nullptr, address, port, buf, len);
}

void onConnectRequest(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    if (!n->hosting || (n->flags & QJNODE_IGNOREREQUESTS) || !n->socket)
        return;
    QjConnectRequest r;
    if (qjpacket_ReadConnectRequest(p, &r) != 0)
        return;
    QjConnectReply reply;
    reply.cookie = r.sessionCookie;
    auto refuse = [&](int32_t code, uint32_t detail) {
        reply.status = QJCONNECT_FAILURE;
        reply.code = code;
        reply.detail = detail;
        sendReply(n, nullptr, address, port, reply);
    };
    // The order of the checks decides which code a guest that fails several gets.
    if ((n->flags & QJNODE_HASQJID) && (n->flags & QJNODE_NEEDQJID) &&
        (!(r.include & QJCON_QJID) || !guid_Equal(r.qjid, n->qjid)))
        return refuse(QJERR_BADQJID, 0);
    if (n->hostPassword && n->hostPassword[0] && (n->flags & QJNODE_NEEDPASSWORD) &&
        (!(r.include & QJCON_PASSWORD) || r.password != n->hostPassword))
        return refuse(QJERR_BADPASSWORD, 0);
    if ((n->flags & QJNODE_NEEDSKYLOOMID) && r.skyloomId != n->requiredSkyloomId)
        return refuse(QJERR_BADSKYLOOMID, 0);
    if (r.connectCookie != n->connectCookie)
        return refuse(QJERR_BADCOOKIE, 0);
    if (r.protocolVersion != n->protocolVersion)
        return refuse(QJERR_BADVERSION, 0);
    if (QjConnection* c = netconn_Find(n, address, port)) {
        // A repeated request: the verdict again while the guest may not have it.
        if (c->stateList == QJCONN_VALIDATING) {
            reply.status = QJCONNECT_VALIDATING;
            sendReply(n, c, address, port, reply);
        } else if (c->stateList == QJCONN_GUEST && c->progress == 0) {
            reply.status = QJCONNECT_SUCCESS;
            reply.replyCookie = c->ownCookie;
            sendReply(n, c, address, port, reply);
        }
        return;
    }
    if (n->usersMax && n->users >= n->usersMax)
        return refuse(QJERR_SESSIONFULL, 0);
    if (n->flags & QJNODE_LOCKED)
        return refuse(QJERR_SESSIONLOCKED, 0);
    bool later = false;
    if (n->callbacks.validate) {
        const QjValidateRequest v{address, port, &r};
        uint32_t detail = 0;
        const int32_t rc = n->callbacks.validate(n, &v, &detail);
        if (rc < 0)
            return refuse(QJERR_BADLOGINCREDENTIALS, detail);
        later = rc > 0;
    }
    const std::string name(r.guestName);
    QjConnRequest make;
    make.stateList = later ? QJCONN_VALIDATING : QJCONN_GUEST;
    make.address = address;
    make.port = port;
    make.guestName = name.c_str();
    make.login = r.login.data();
    make.loginLength = static_cast<int32_t>(r.login.size());
    make.connect = r.connect.data();
    make.connectLength = static_cast<int32_t>(r.connect.size());
    QjConnection* c = netconn_Create(n, &make);
    if (!c)
        return; // the guest asks again
    c->peerCookie = r.sessionCookie;
    c->ownCookie = netnode_MakeCookie();
    c->connectCookie = r.connectCookie;
    if (later)
        return;
    reply.status = QJCONNECT_SUCCESS;
    reply.replyCookie = c->ownCookie;
    sendReply(n, c, address, port, reply);
    if (n->callbacks.established)
        n->callbacks.established(c, c->connectData, c->connectLength);
}

// A connection of the host's (validating or a guest) that the packet's cookie names.
QjConnection* hostConnection(QjNode* n, uint32_t address, uint32_t port, uint32_t cookie)
{
    QjConnection* c = netconn_Find(n, address, port);
    if (!c || (c->stateList != QJCONN_VALIDATING && c->stateList != QJCONN_GUEST) || c->ownCookie != cookie)
        return nullptr;
    return c;
}

void onGuestHeartbeat(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    QjHeartbeat h;
    if (qjpacket_ReadHeartbeat(p, &h) != 0)
        return;
    QjConnection* c = hostConnection(n, address, port, h.cookie);
    if (!c)
        return;
    if (h.wantReply)
        sendHeartbeat(n, c, QJPKT_HOSTHEARTBEAT, 0);
    c->lastHeard = plat_GetTickCount();
    c->progress++;
}

void onGuestDisconnect(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    uint32_t cookie = 0;
    if (qjpacket_ReadDisconnect(p, &cookie) != 0)
        return;
    if (QjConnection* c = hostConnection(n, address, port, cookie)) {
        // Ended first: a guest that has said goodbye gets no goodbye back.
        netconn_Move(c, QJCONN_ENDED);
        netconn_Destroy(c);
    }
}

// Guest handlers.

void onSessionInfo(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    if (!n->searching)
        return;
    QjSessionInfo s;
    if (qjpacket_ReadSessionInfo(p, &s) == 0)
        netsession_Update(n, address, port, &s);
}

void onVerdict(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    QjConnectReply r;
    if (qjpacket_ReadConnectReply(p, &r) != 0)
        return;
    QjConnection* c = netconn_Find(n, address, port);
    if (!c || c->stateList != QJCONN_CONNECTING || c->status != QJCONN_STATUS_CONNECTING || c->ownCookie != r.cookie)
        return;
    const uint32_t now = plat_GetTickCount();
    if (r.status == QJCONNECT_VALIDATING) {
        c->attemptStarted = c->attemptSent = now;
    } else if (r.status == QJCONNECT_SUCCESS) {
        c->status = QJCONN_STATUS_CONNECTED;
        netconn_Move(c, QJCONN_CONNECTED);
        c->peerCookie = r.replyCookie;
        c->lastHeard = c->lastHeartbeatReceived = c->lastHeartbeatSent = c->lastDataSent = now;
        if (n->flags & QJNODE_FORGETSESSIONS)
            netnode_ClearSessions(n);
        if (n->callbacks.established)
            n->callbacks.established(c, nullptr, 0);
    } else {
        endGuest(c, guestError(r.code), r.detail);
    }
}

void onHostHeartbeat(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    QjHeartbeat h;
    if (qjpacket_ReadHeartbeat(p, &h) != 0)
        return;
    QjConnection* c = netconn_Find(n, address, port);
    if (!c || c->stateList != QJCONN_CONNECTED || c->ownCookie != h.cookie)
        return;
    if (h.wantReply)
        sendHeartbeat(n, c, QJPKT_GUESTHEARTBEAT, 0);
    c->lastHeard = c->lastHeartbeatReceived = c->lastHeartbeatSent = plat_GetTickCount();
    if (n->callbacks.heartbeat)
        n->callbacks.heartbeat(c);
}

void onHostDisconnect(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p)
{
    uint32_t cookie = 0;
    if (qjpacket_ReadDisconnect(p, &cookie) != 0)
        return;
    QjConnection* c = netconn_Find(n, address, port);
    if (c && c->stateList == QJCONN_CONNECTED && c->ownCookie == cookie)
        endGuest(c, 0, 0);
}

void onData(QjNode* n, uint32_t address, uint32_t port, std::span<const uint8_t> p, int32_t list)
{
    QjConnection* c = netconn_Find(n, address, port);
    if (c && c->stateList == list)
        netmsg_Receive(n, c, p);
}

// The first connection this pass has not handled yet: a callback may destroy any of
// them, so the list is walked afresh each time.
QjConnection* nextUnvisited(QjNode* n)
{
    for (QjConnection* c = n->connections.head; c; c = c->next)
        if (c->visit != n->visit)
            return c;
    return nullptr;
}

void abandonIdleJobs(QjNode* n, QjConnection* c, uint32_t now)
{
    for (bool again = true; again;) {
        again = false;
        for (QJJOB_ENTRY* j = c->jobs.head; j; j = j->next)
            if (now - j->lastActivity >= n->times.jobIdle) {
                job_Remove(j);
                again = true;
                break;
            }
    }
}

void updateConnection(QjNode* n, QjConnection* c, uint32_t now)
{
    const QjNodeTimes& t = n->times;
    switch (c->stateList) {
    case QJCONN_CONNECTING:
        if (now - c->attemptStarted >= t.connectTimeout)
            endGuest(c, QJCONN_TIMEDOUT, 0);
        else if (now - c->attemptSent >= t.connectResend)
            sendConnectRequest(n, c);
        return;
    case QJCONN_CONNECTED:
        if (now - c->lastHeard >= t.silence)
            return endGuest(c, QJCONN_TIMEDOUT, 0);
        if (now - c->lastHeartbeatSent >= t.heartbeat)
            sendHeartbeat(n, c, QJPKT_GUESTHEARTBEAT, 1);
        break;
    case QJCONN_GUEST:
        if (now - c->lastHeard >= t.silence)
            return netconn_Close(c);
        break;
    case QJCONN_ENDED:
        if (c->recordFlags & QJCONN_REAP)
            netconn_Destroy(c);
        return;
    default:
        return;
    }
    abandonIdleJobs(n, c, now);
    if (c->stateList == QJCONN_GUEST || c->stateList == QJCONN_CONNECTED)
        netmsg_Send(n, c, now);
}

} // namespace

NetNodeGuard::NetNodeGuard(QjNode* node)
{
    if (!node || t_pumping == node)
        return;
    node_ = node;
    if (node->appDepth++ == 0 && node->queue) {
        lock_ = &node->queue->lock;
        lock_Enter(lock_, 0);
    }
}

NetNodeGuard::~NetNodeGuard()
{
    if (!node_)
        return;
    node_->appDepth--;
    if (lock_)
        lock_Leave(lock_, 0);
}

QjNode* netnode_Create(const QjNodeSetup* s)
{
    if (!s || s->poolCount < 0 || s->poolCount > 65536)
        return nullptr;
    void* mem = qjmem_Alloc(static_cast<int32_t>(sizeof(QjNode)), QJMEM_ZERO, "_QJNODE");
    if (!mem)
        return nullptr;
    QjNode* n = new (mem) QjNode{};
    if (s->poolCount) {
        void* pool = qjmem_Alloc(static_cast<int32_t>(sizeof(QjConnection)) * s->poolCount, QJMEM_ZERO,
                                 "_QJNODE_CONNECTION pool");
        if (!pool) {
            qjmem_Free(n);
            return nullptr;
        }
        n->pool = static_cast<QjConnection*>(pool);
        n->poolCount = s->poolCount;
        for (int32_t i = 0; i < s->poolCount; ++i) {
            QjConnection* c = new (&n->pool[i]) QjConnection{};
            c->recordFlags = QJCONN_POOLED | QJCONN_FREE;
            c->poolIndex = i;
            qjlist_Append(&n->freeRecords, c);
        }
    }
    n->socket = qjnet_SocketOpen(s->address, s->port);
    if (!n->socket) {
        qjmem_Free(n->pool);
        qjmem_Free(n);
        return nullptr;
    }
    n->protocolVersion = s->protocolVersion;
    n->flags = s->flags & ~QJNODE_HASQJID; // set with the id itself
    n->requiredSkyloomId = s->requiredSkyloomId;
    n->usersMax = s->usersMax;
    n->lists = s->lists;
    if (n->lists.ringSize < n->lists.maxEntries)
        n->lists.ringSize = n->lists.maxEntries;
    n->times = s->times;
    n->callbacks = s->callbacks;
    n->jobs = s->jobs;
    n->jobs.send = netmsg_JobSend;
    n->systemTable = netmsg_SystemTable(&n->systemCount);
    qjlist_Append(&s_nodes, n);
    return n;
}

void netnode_Destroy(QjNode* n)
{
    if (!n || n->appDepth > 0)
        return;
    netnode_SetParam(n, QJPARAM_THREAD, 0);
    netnode_StopHosting(n);
    while (n->states[QJCONN_CONNECTED - 1].head)
        netconn_Close(n->states[QJCONN_CONNECTED - 1].head);
    while (n->connections.head)
        netconn_Destroy(n->connections.head);
    netnode_ClearSessions(n);
    qjlist_Unlink(&s_nodes, n);
    if (n->callbacks.destroyed)
        n->callbacks.destroyed(n);
    netlog_Stopped(n);
    for (char** t : {&n->sessionName, &n->hostPassword, &n->logName, &n->guestPassword, &n->guestName})
        qjmem_SetText(t, nullptr, nullptr);
    netnode_SetParamPtr(n, QJPARAM_MESSAGETABLE, nullptr);
    netnode_SetParam(n, QJPARAM_THREAD, 0);
    netnode_ClearExtensions(n);
    qjnet_SocketClose(n->socket);
    n->socket = nullptr;
    qjmem_Free(n->pool);
    n->~QjNode();
    qjmem_Free(n);
}

int32_t netnode_SetParamPtr(QjNode* n, int32_t number, const void* pointer)
{
    return netnode_SetParam(n, number, reinterpret_cast<uintptr_t>(pointer));
}

int32_t netnode_SetParam(QjNode* n, int32_t number, uintptr_t value)
{
    if (!n)
        return -1;
    const void* ptr = reinterpret_cast<const void*>(value);
    const char* str = static_cast<const char*>(ptr);
    if (number == QJPARAM_THREAD) {
        // Not while an operation holds the queue's lock: the worker's pass may be waiting for it.
        if (n->appDepth > 0)
            return -1;
        if (n->thread) {
            if (QJTHREAD_TASK* k = thread_FindTask(n->thread, n))
                thread_RemoveTask(k);
            n->thread = nullptr;
        }
        VxThread* t = static_cast<VxThread*>(const_cast<void*>(ptr));
        if (!t) {
            queue_Destroy(n->queue);
            n->queue = nullptr;
            return 0;
        }
        if (!n->queue && !(n->queue = queue_Create()))
            return -1;
        if (!thread_AddTask(t, pumpTask, n))
            return -1;
        n->thread = t;
        return 0;
    }
    NetNodeGuard guard(n);
    auto flag = [&](uint32_t bit) {
        n->flags = value ? n->flags | bit : n->flags & ~bit;
        return 0;
    };
    auto setText = [&](char** field, const char* tag) { return qjmem_SetText(field, tag, str); };
    switch (number) {
    case QJPARAM_QJID:
        if (ptr)
            std::memcpy(n->qjid, ptr, 16);
        else
            std::memset(n->qjid, 0, 16);
        n->flags = guid_IsZero(n->qjid) ? n->flags & ~QJNODE_HASQJID : n->flags | QJNODE_HASQJID;
        return 0;
    case QJPARAM_MESSAGETABLE: {
        const QjMsgRow* rows = static_cast<const QjMsgRow*>(ptr);
        int32_t count = 0;
        for (const QjMsgRow* r = rows; r && r->name; ++r) {
            if (r->type < 0 || r->type > 255)
                return -1;
            count = r->type + 1 > count ? r->type + 1 : count;
        }
        const QjMsgRow** table = nullptr;
        if (count) {
            table = static_cast<const QjMsgRow**>(
                qjmem_Alloc(static_cast<int32_t>(sizeof(QjMsgRow*)) * count, QJMEM_ZERO, "_QJNODE message table"));
            if (!table)
                return -1;
            for (const QjMsgRow* r = rows; r->name; ++r)
                table[r->type] = r;
        }
        qjmem_Free(n->appTable);
        n->appTable = table;
        n->appCount = count;
        return 0;
    }
    case QJPARAM_SESSIONNAME:
        return setText(&n->sessionName, "_QJNODE session_name");
    case QJPARAM_HOSTPASSWORD:
        return setText(&n->hostPassword, "_QJNODE host_password");
    case QJPARAM_USER1:
    case QJPARAM_USER1 + 1:
    case QJPARAM_USER1 + 2:
    case QJPARAM_USER1 + 3:
        n->user[number - QJPARAM_USER1] = static_cast<uint32_t>(value);
        return 0;
    case QJPARAM_LOCKED:
        return flag(QJNODE_LOCKED);
    case QJPARAM_IGNOREREQUESTS:
        return flag(QJNODE_IGNOREREQUESTS);
    case QJPARAM_APPPOINTER:
        n->appPointer = const_cast<void*>(ptr);
        return 0;
    case QJPARAM_APPVALUE:
        n->appValue = value;
        return 0;
    case QJPARAM_APPFLAG1:
    case QJPARAM_APPFLAG2:
        n->appFlags[number - QJPARAM_APPFLAG1] = value ? 1 : 0;
        return 0;
    case QJPARAM_NOTHING:
        return 0;
    case QJPARAM_MESSAGEAGE:
        return flag(QJNODE_MESSAGEAGE);
    case QJPARAM_GUESTPASSWORD:
        return setText(&n->guestPassword, "_QJNODE guest_password");
    case QJPARAM_GUESTNAME:
        return setText(&n->guestName, "_QJNODE guest_name");
    case QJPARAM_SKYLOOMID:
        n->skyloomId = static_cast<uint32_t>(value);
        return 0;
    case QJPARAM_IGNOREALL:
        return flag(QJNODE_IGNOREALL);
    case QJPARAM_SENDNOTHING:
        return flag(QJNODE_SENDNOTHING);
    case QJPARAM_NETLOG:
        return flag(QJNODE_NETLOG);
    case QJPARAM_NETLOGNAME:
        return setText(&n->logName, "_QJNODE netlog_name");
    case QJPARAM_APPPOINTER2:
        n->appPointer2 = const_cast<void*>(ptr);
        return 0;
    default:
        return -1;
    }
}

void netnode_Pump(QjNode* n)
{
    if (!n || n->receivePaused || !n->queue || !n->socket)
        return;
    lock_Enter(&n->queue->lock, 1);
    QjNode* outer = t_pumping;
    t_pumping = n;
    receiveAll(n, 1);
    t_pumping = outer;
    lock_Leave(&n->queue->lock, 1);
}

void netnode_Dispatch(QjNode* n, int32_t onWorker, uint32_t address, uint32_t port, const uint8_t* packet,
                      int32_t length)
{
    if (!n || !packet || length < 0 || (n->flags & QJNODE_IGNOREALL))
        return;
    const std::span<const uint8_t> p(packet, static_cast<size_t>(length));
    QjPacketHeader h;
    if (qjpacket_ReadHeader(p, &h) != 0)
        return;
    if (h.type <= QJPKT_GUESTDISCONNECT && !n->hosting)
        return;
    netlog_Packet(n, 0, address, port, packet, length);
    const bool atOnce =
        h.type == QJPKT_GUESTSESSIONINFOREQUEST || h.type == QJPKT_GUESTHEARTBEAT || h.type == QJPKT_HOSTHEARTBEAT;
    if (onWorker && !atOnce) {
        if (n->queue && qjpacket_TypeName(h.type) && n->queue->entries.count < kQueueMost)
            queue_Add(n->queue, address, port, packet, length);
        return;
    }
    NetNodeGuard guard(n);
    switch (h.type) {
    case QJPKT_GUESTSESSIONINFOREQUEST:
        return onSessionInfoRequest(n, address, port, p);
    case QJPKT_GUESTCONNECTREQUEST:
        return onConnectRequest(n, address, port, p);
    case QJPKT_GUESTDATA:
        return onData(n, address, port, p, QJCONN_GUEST);
    case QJPKT_GUESTHEARTBEAT:
        return onGuestHeartbeat(n, address, port, p);
    case QJPKT_GUESTDISCONNECT:
        return onGuestDisconnect(n, address, port, p);
    case QJPKT_HOSTSESSIONINFO:
        return onSessionInfo(n, address, port, p);
    case QJPKT_HOSTCONNECT:
        return onVerdict(n, address, port, p);
    case QJPKT_HOSTDATA:
        return onData(n, address, port, p, QJCONN_CONNECTED);
    case QJPKT_HOSTHEARTBEAT:
        return onHostHeartbeat(n, address, port, p);
    case QJPKT_HOSTDISCONNECT:
        return onHostDisconnect(n, address, port, p);
    default:
        return;
    }
}

void netnode_Update(QjNode* n)
{
    if (!n || n->updating)
        return;
    NetNodeGuard guard(n);
    n->updating = 1;
    // A connection that ends during this update stays until the next one, so that the
    // application can still look at it when the update returns.
    for (QjConnection* c = n->states[QJCONN_ENDED - 1].head; c; c = c->stateNext)
        c->recordFlags |= QJCONN_REAP;
    if (n->queue) {
        while (QJQUEUE_ENTRY* e = n->queue->entries.head) {
            netnode_Dispatch(n, 0, e->address, e->port, e->data, e->length);
            queue_Remove(e);
        }
    } else if (n->socket && !n->receivePaused) {
        receiveAll(n, 0);
    }
    uint32_t now = plat_GetTickCount();
    if (n->searching) {
        if (now - n->lastSearch >= n->times.search)
            sendSearch(n);
        for (bool again = true; again;) {
            again = false;
            for (QjSession* s = n->sessions.head; s; s = s->next)
                if (now - s->lastHeard >= n->times.sessionTimeout) {
                    netsession_Remove(s);
                    again = true;
                    break;
                }
        }
    }
    n->visit++;
    while (QjConnection* c = nextUnvisited(n)) {
        c->visit = n->visit;
        now = plat_GetTickCount();
        updateConnection(n, c, now);
    }
    n->updating = 0;
}

int32_t netnode_StartHosting(QjNode* n)
{
    if (!n || !n->socket)
        return -1;
    NetNodeGuard guard(n);
    if (!n->hosting)
        n->connectCookie = netnode_MakeCookie();
    n->hosting = 1;
    return 0;
}

void netnode_StopHosting(QjNode* n)
{
    if (!n)
        return;
    NetNodeGuard guard(n);
    // Guests being validated go too: the host that would decide is gone.
    for (int32_t list : {QJCONN_GUEST, QJCONN_VALIDATING})
        while (n->states[list - 1].head)
            netconn_Close(n->states[list - 1].head);
    if (n->hosting && n->callbacks.hostingStopped)
        n->callbacks.hostingStopped(n);
    n->hosting = 0;
}

int32_t netnode_StartSearching(QjNode* n, uint32_t address, uint16_t port)
{
    if (!n || !n->socket)
        return -1;
    NetNodeGuard guard(n);
    if (address == 0xFFFFFFFFu)
        pnet_EnableBroadcast(n->socket->socket);
    n->searchAddress = address;
    n->searchPort = port;
    n->searching = 1;
    sendSearch(n);
    return 0;
}

void netnode_StopSearching(QjNode* n)
{
    if (n)
        n->searching = 0;
}

void netnode_ClearSessions(QjNode* n)
{
    if (!n)
        return;
    NetNodeGuard guard(n);
    while (n->sessions.head)
        netsession_Remove(n->sessions.head);
}

QjConnection* netnode_ConnectToSession(QjNode* n, QjSession* s)
{
    if (!n || !s)
        return nullptr;
    NetNodeGuard guard(n);
    if (n->searching && n->socket)
        n->searching = 0;
    if (QjConnection* c = netconn_Find(n, s->address, s->port))
        return c;
    const std::vector<uint8_t> login = buildRecords(n, QJEXT_LOGIN), connect = buildRecords(n, QJEXT_CONNECT);
    // A request that can never go is refused now rather than timing out later.
    QjConnection probe{};
    probe.loginData = const_cast<uint8_t*>(login.data());
    probe.loginLength = static_cast<int32_t>(login.size());
    probe.connectData = const_cast<uint8_t*>(connect.data());
    probe.connectLength = static_cast<int32_t>(connect.size());
    uint8_t buf[QJPKT_MAX];
    if (writeConnectRequest(n, &probe, buf) < 0)
        return nullptr;
    QjConnRequest r;
    r.stateList = QJCONN_CONNECTING;
    r.address = s->address;
    r.port = s->port;
    r.guestName = n->guestName;
    r.login = login.data();
    r.loginLength = probe.loginLength;
    r.connect = connect.data();
    r.connectLength = probe.connectLength;
    const uint32_t connectCookie = s->connectCookie;
    QjConnection* c = netconn_Create(n, &r);
    if (!c)
        return nullptr;
    c->status = QJCONN_STATUS_CONNECTING;
    c->connectCookie = connectCookie;
    c->attemptStarted = plat_GetTickCount();
    c->ownCookie = netnode_MakeCookie();
    sendConnectRequest(n, c);
    return c;
}

int32_t netnode_AddExtension(QjNode* n, int32_t kind, const char* tag, const void* data, int32_t length)
{
    if (!n || (kind != QJEXT_LOGIN && kind != QJEXT_CONNECT) || !tag || std::strlen(tag) != 2 || length < 0 ||
        length > 0xFFFF || (length && !data))
        return -1;
    NetNodeGuard guard(n);
    void* mem = qjmem_Alloc(static_cast<int32_t>(sizeof(QjNodeExtension)) + length, QJMEM_ZERO, "_QJNODE extension");
    if (!mem)
        return -1;
    QjNodeExtension* e = new (mem) QjNodeExtension{};
    e->kind = kind;
    std::memcpy(e->tag, tag, 2);
    e->length = length;
    e->data = reinterpret_cast<uint8_t*>(e + 1);
    if (length)
        std::memcpy(e->data, data, static_cast<size_t>(length));
    qjlist_Append(&n->extensions, e);
    return 0;
}

void netnode_ClearExtensions(QjNode* n)
{
    if (!n)
        return;
    NetNodeGuard guard(n);
    while (QjNodeExtension* e = n->extensions.head) {
        qjlist_Unlink(&n->extensions, e);
        qjmem_Free(e);
    }
}

void netnode_PauseReceive(QjNode* n, int32_t on)
{
    if (n)
        n->receivePaused = on ? 1 : 0;
}

uint16_t netnode_Port(const QjNode* n) { return n && n->socket ? pnet_LocalPort(n->socket->socket) : 0; }

int32_t netnode_SendPacket(QjNode* n, QjConnection* c, uint32_t address, uint32_t port, const uint8_t* packet,
                           int32_t length)
{
    if (!n || (n->flags & QJNODE_SENDNOTHING) || !n->socket || !packet || length < 1 || length > QJPKT_RECV_MAX)
        return -1;
    uint8_t framed[QJPKT_RECV_MAX + 4];
    int32_t size = static_cast<int32_t>(sizeof framed);
    if (dgram_Encode(packet, length, framed, &size) != 0)
        return -1;
    if (pnet_SendTo(n->socket->socket, framed, size, address, static_cast<uint16_t>(port)) != size)
        return -1;
    n->bytesSent += static_cast<uint64_t>(size);
    if (c)
        c->bytesSent += static_cast<uint64_t>(size);
    netlog_Packet(n, 1, address, port, packet, length);
    return 0;
}

uint32_t netnode_MakeCookie()
{
    // From the system's random source: a cookie is all that tells a peer's packets from
    // a stranger's.
    std::random_device rd;
    const uint32_t v = rd() + plat_GetTickCount();
    return v ? v : 1;
}

const QjMsgRow* netnode_MessageRow(const QjNode* n, uint8_t flags, uint8_t type)
{
    int32_t count = 0;
    const QjMsgRow* const* table = nullptr;
    if (flags & QJMSG_SYSTEM)
        table = netmsg_SystemTable(&count);
    else if (n) {
        table = n->appTable;
        count = n->appCount;
    }
    return table && type < count ? table[type] : nullptr;
}

void netnode_MessageName(const QjNode* n, uint8_t flags, uint8_t type, char* out, int32_t size)
{
    if (!out || size < 1)
        return;
    if (const QjMsgRow* row = netnode_MessageRow(n, flags, type); row && row->name)
        std::snprintf(out, static_cast<size_t>(size), "%s", row->name);
    else
        std::snprintf(out, static_cast<size_t>(size), flags & QJMSG_SYSTEM ? "<S:%ld>" : "<A:%ld>",
                      static_cast<long>(type));
}

QjNode* netnode_First() { return s_nodes.head; }

int32_t netnode_Count() { return s_nodes.count; }
