/*
 * Carries the messages of a connection in both directions. Sending builds one data packet from the
 * waiting list and stamps each entry it carries with the packet's sequence. Receiving checks a
 * packet, removes the entries whose stamp the peer has acknowledged, and passes new messages to a
 * table row's handler or the node's message callback. The two meet in the connection's outgoing
 * list: a tagged message received sets its acknowledgement flag, which makes the next send due.
 */
#include "tools/faultcast/session/netmsg.h"

#include <algorithm>

#include "platform/clock.h"
#include "tools/faultcast/session/msglist.h"
#include "tools/faultcast/session/netconn.h"
#include "tools/faultcast/session/netlog.h"

namespace {

// Put together byte by byte, lowest first, so neither alignment nor the machine's byte order
// matters: 10 01 00 00 reads as 0x0110.
uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

void pingRequest(QjConnection* c, const uint8_t* payload, int32_t length, int32_t)
{
    // The first four bytes go back unchanged, because the side that asked subtracts them from its
    // own clock; a shorter payload gets no reply.
    if (length >= 4)
        netconn_SendMessage(c, QJSYS_PINGREPLY, QJMSG_SYSTEM, 1, payload, 4);
}

void pingReply(QjConnection* c, const uint8_t* payload, int32_t length, int32_t)
{
    // A reply with no ping outstanding would push the count below zero and replace the measured
    // time, so it is ignored.
    if (length < 4 || c->pendingPings <= 0)
        return;
    c->pendingPings--;
    // Unsigned subtraction stays right when the tick count wraps: asked at 0xFFFFFFF0 and answered
    // at 0x10 gives 32.
    c->pingTime = plat_GetTickCount() - readU32(payload);
    if (c->node->callbacks.ping)
        c->node->callbacks.ping(c, c->pingTime);
}

void jobData(QjConnection* c, const uint8_t* payload, int32_t length, int32_t)
{
    job_OnData(&c->node->jobs, &c->jobs, c, payload, length);
}

const QjMsgRow kRows[] = {
    {QJSYS_PINGREQUEST, "PINGREQUEST", pingRequest},
    {QJSYS_PINGREPLY, "PINGREPLY", pingReply},
    {QJSYS_JOBDATA, "JOBDATA", jobData},
};
// The position is the message type and slot 0 is empty, so a new row must stand at the index equal
// to its type.
const QjMsgRow* const kTable[] = {nullptr, &kRows[0], &kRows[1], &kRows[2]};

// A row with a handler comes before the callback. A system message without one is dropped, so the
// application's callback never gets the library's types.
void deliver(QjNode* n, QjConnection* c, const QjMessage& m)
{
    const int32_t length = static_cast<int32_t>(m.payload.size());
    if (const QjMsgRow* row = netnode_MessageRow(n, m.flags, m.type); row && row->handler)
        row->handler(c, m.payload.data(), length, m.age);
    else if (!(m.flags & QJMSG_SYSTEM) && n->callbacks.message)
        n->callbacks.message(c, m.type, m.payload.data(), length, m.age);
}

} // namespace

const QjMsgRow* const* netmsg_SystemTable(int32_t* count)
{
    if (count)
        *count = static_cast<int32_t>(std::size(kTable));
    return kTable;
}

int32_t netmsg_JobSend(QjConnection* c, const uint8_t* bytes, int32_t length)
{
    return netconn_SendMessage(c, QJSYS_JOBDATA, QJMSG_SYSTEM, 1, bytes, length);
}

void netmsg_Receive(QjNode* n, QjConnection* c, std::span<const uint8_t> p)
{
    // The peer being a guest means that this side is the host.
    const bool host = c->stateList == QJCONN_GUEST;
    QjDataPacket d;
    if (qjpacket_ReadData(p, &d) != 0 || d.cookie != c->ownCookie)
        return;
    // Also the acknowledgement of an old packet is dropped: a newer one has said more.
    if (c->highestReceived != 0 && d.sequence <= c->highestReceived) {
        // With 7 as the highest received, packets 6 and 7 end here and 8 goes on. A highest of 0
        // means none has come yet, so the first packet passes.
        netlog_Line(n, "%s tossing packet because it is old or is a repeat.", host ? "Host" : "Guest");
        return;
    }
    c->lastHeard = plat_GetTickCount();
    if (host)
        c->progress++;
    c->highestReceived = d.sequence;
    c->bytesReceived += p.size() + 4;

    QJMSG_LIST* l = c->outgoing;
    char name[64];
    for (QJMSG_ENTRY* e = l->waiting.head; e;) {
        QJMSG_ENTRY* next = e->next;
        // Sequence 0 marks an entry that no packet has carried. An entry sent in packet 5 and
        // again in 6 bears 6, so an acknowledgement of 5 leaves it waiting.
        if (e->sequence && e->sequence <= d.ack) {
            netnode_MessageName(n, e->flags, e->type, name, sizeof name);
            netlog_Line(n,
                        "%s tossing outgoing message \"%s\" with MSGTAG=%ld because it has been received by the other "
                        "computer.",
                        host ? "Host" : "Guest", name, static_cast<long>(e->tag));
            msglist_Remove(e);
        }
        e = next;
    }

    // The outer connection is kept so that a receive inside a handler can put it back. After a
    // handler, this field is compared with c before c is read, since c may be freed by then.
    QjConnection* outer = n->dispatching;
    n->dispatching = c;
    QjMessageWalk walk{p};
    QjMessage m;
    while (qjpacket_NextMessage(&walk, &m) == 1) {
        netnode_MessageName(n, m.flags, m.type, name, sizeof name);
        if (m.flags & QJMSG_TAGGED) {
            // A repeat still owes an acknowledgement: the one it answered was lost.
            l->ackFlag = 1;
            if (msglist_RingHas(l, m.tag)) {
                if (host)
                    netlog_Line(n, "Server tossing incoming message \"%s\" with MSGTAG=%ld because it is a duplicate",
                                name, static_cast<long>(m.tag));
                else
                    netlog_Line(n, "Guest tossing incoming message \"%s\" with MSGTAG=%ld because it is a duplicate.",
                                name, static_cast<long>(m.tag));
                continue;
            }
            // Entered before delivery, so a repeat that arrives while the handler still runs is
            // already known.
            msglist_RingAdd(l, m.tag);
        }
        netlog_Line(n, "%s processing message \"%s\" of size %ld bytes.", host ? "Server" : "Guest", name,
                    static_cast<long>(m.payload.size()));
        deliver(n, c, m);
        // The handler may have ended the connection or destroyed it (then it is not ours to look at).
        if (n->dispatching != c || (c->stateList != QJCONN_GUEST && c->stateList != QJCONN_CONNECTED))
            break;
    }
    if (n->dispatching == c)
        n->dispatching = outer;
}

int32_t netmsg_Send(QjNode* n, QjConnection* c, uint32_t now)
{
    QJMSG_LIST* l = c->outgoing;
    bool fresh = false;
    for (QJMSG_ENTRY* e = l->waiting.head; e && !fresh; e = e->next)
        fresh = e->sequence == 0;
    // Messages sent before go again only after the resend time: with an interval of 500 and the
    // last packet at 1000, nothing leaves at 1499 and a packet does at 1500.
    const bool due = fresh || l->ackFlag || (l->waiting.count && now - c->lastDataSent >= n->times.resend);
    if (!due)
        return 0;
    uint8_t buf[QJPKT_MAX];
    // The count goes from 0xFFFFFFFF to 1, because a stamp of 0 would make sent entries look
    // unsent.
    const uint32_t seq = c->sequence + 1 ? c->sequence + 1 : 1;
    const uint8_t type = c->stateList == QJCONN_GUEST ? QJPKT_HOSTDATA : QJPKT_GUESTDATA;
    int32_t pos = qjpacket_WriteData(buf, type, {c->peerCookie, seq, c->highestReceived});
    for (QJMSG_ENTRY* e = l->waiting.head; e; e = e->next) {
        // The age stops at 65535, so a message 70000 ticks old goes out with 65535.
        const int32_t age =
            e->nodeSetting & QJNODE_MESSAGEAGE ? static_cast<int32_t>(std::min(now - e->made, 0xFFFFu)) : -1;
        const uint16_t tag = e->flags & QJMSG_UNRELIABLE ? 0 : e->tag;
        const int32_t w = qjpacket_WriteMessage(std::span(buf + pos, static_cast<size_t>(QJPKT_MAX - pos)), e->flags,
                                                e->type, tag, age, {e->payload, static_cast<size_t>(e->length)});
        // Oldest first and no skipping: every packet holds what the one before it held.
        if (w < 0)
            break;
        pos += w;
        e->sequence = seq;
    }
    // Settled before the result is known: a packet that fails to send counts like a lost one, and
    // its tagged messages wait for the next due packet.
    c->sequence = seq;
    c->lastDataSent = now;
    l->ackFlag = 0;
    const int32_t rc = netnode_SendPacket(n, c, c->address, c->port, buf, pos);
    for (QJMSG_ENTRY* e = l->waiting.head; e;) {
        QJMSG_ENTRY* next = e->next;
        // An unreliable message gets one try, whatever the send returned. One that did not fit
        // still has sequence 0 and stays for a later packet.
        if ((e->flags & QJMSG_UNRELIABLE) && e->sequence)
            msglist_Remove(e);
        e = next;
    }
    return rc == 0 ? 1 : -1;
}
