/*
 * Packs game messages into datagrams, repeats them until they are acknowledged or their send count
 * runs out, and turns arriving datagrams into handler calls. netmsg_Queue puts a message on the
 * send list; netmsg_BuildPacket writes pending ones behind a header holding the packet number and
 * the highest number received, and netmsg_PacketDone must follow to advance the number. On arrival
 * netmsg_ReadPacket checks the number, frees acknowledged entries, drops repeated reliable
 * messages and finds handlers through an index. Packets between the local client and server pass
 * through two one-packet mailboxes, the others through the net driver.
 */
#include "net/netmsg.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "foundation/memory/mem.h"
#include "mission/session/game.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "platform/wirebox.h"
#include "render/draw2d/draw2d.h"

int32_t netmsg_ShowBadPackets = 0;
uint8_t netmsg_JoinData[30 + NETMSG_JOIN_MAX_LOBBY] = {};
int32_t netmsg_JoinDataSize = 30;
// Each mailbox holds one packet, and length 0 means empty. A newer packet replaces one that was
// not read yet.
NetLoopback netmsg_ToServer = {};
NetLoopback netmsg_ToClient = {};
NetMeter netmsg_Traffic = {};

namespace {

void put16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// Shifts fix the order as little-endian on any machine: 0x01020304 is stored as 04 03 02 01.
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

// A reader over one datagram: every take fails, taking nothing, once the bytes run short.
struct ByteCursor {
    std::span<const uint8_t> rest;

    bool take(size_t n, std::span<const uint8_t>* out)
    {
        if (rest.size() < n)
            return false;
        *out = rest.first(n);
        rest = rest.subspan(n);
        return true;
    }
    // Little-endian, n of 1, 2 or 4 bytes.
    bool takeLE(size_t n, uint32_t* v)
    {
        std::span<const uint8_t> b;
        if (!take(n, &b))
            return false;
        *v = 0;
        // Bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234. A failed take returns earlier, so *v then
        // keeps the caller's value.
        for (size_t i = 0; i < n; ++i)
            *v |= (uint32_t)b[i] << (8 * i);
        return true;
    }
};

// Links are entry indexes with -1 for none, and one prev/next pair serves both lists. The entry
// must therefore be off the other list before it is appended here.
void listAppend(NetMsgQueue* q, NetMsgList* l, int16_t i)
{
    NetMsgEntry& e = q->entries[i];
    e.prev = l->last;
    e.next = -1;
    if (l->last >= 0)
        q->entries[l->last].next = i;
    else
        l->first = i;
    l->last = i;
    l->count++;
}

void listUnlink(NetMsgQueue* q, NetMsgList* l, int16_t i)
{
    NetMsgEntry& e = q->entries[i];
    if (e.prev >= 0)
        q->entries[e.prev].next = e.next;
    else
        l->first = e.next;
    if (e.next >= 0)
        q->entries[e.next].prev = e.prev;
    else
        l->last = e.prev;
    e.prev = e.next = -1;
    l->count--;
}

// Works only for an entry on the send list. It joins the tail of the free list, so a freed slot is
// reused last.
void freeEntry(NetMsgQueue* q, int16_t i)
{
    listUnlink(q, &q->sendList, i);
    q->entries[i].inUse = 0;
    listAppend(q, &q->freeList, i);
}

} // namespace

namespace {
struct LobbyData {
    int32_t length;
    uint8_t data[NETMSG_JOIN_MAX_LOBBY];
};
LobbyData s_lobby[2]; // 0 "PUB*", 1 "SL*"
} // namespace

// The stored length is cleared first, so null data or a length of 0 or less empties the slot.
// Longer data is cut to the slot's size, which also keeps the copy into netmsg_JoinData within its
// bounds.
void netmsg_SetLobbyData(int32_t which, const void* data, int32_t length)
{
    if (which < 0 || which > 1)
        return;
    LobbyData& l = s_lobby[which];
    l.length = 0;
    if (!data || length <= 0)
        return;
    l.length = length > NETMSG_JOIN_MAX_LOBBY ? NETMSG_JOIN_MAX_LOBBY : length;
    std::memcpy(l.data, data, (size_t)l.length);
}

// Builds the join block as header, 16-bit lobby length, then lobby bytes from offset 30. Without
// flag 0x400 the length is 0 and the block is 30 bytes; with 10 lobby bytes it is 40. Lobby data
// has to be set before this call, as it is copied here.
void netmsg_ApplySessionInfo(const uint8_t* record, uint32_t sessionFlags)
{
    std::memset(netmsg_JoinData, 0, NETMSG_JOIN_HEADER);
    if (record)
        std::memcpy(netmsg_JoinData, record, NETMSG_JOIN_HEADER);
    int32_t n = 0;
    if (sessionFlags & 0x400) {
        const LobbyData& l = s_lobby[(sessionFlags & 1) ? 1 : 0];
        n = l.length;
        if (n > 0)
            std::memcpy(netmsg_JoinData + 30, l.data, (size_t)n);
    }
    put16(netmsg_JoinData + NETMSG_JOIN_HEADER, (uint32_t)n);
    netmsg_JoinDataSize = 30 + n;
}

void netmsg_ResetQueue(NetMsgQueue* q, uint32_t owner)
{
    std::memset(q, 0, sizeof *q);
    // Index 0 is a real entry, so the zeroed list ends must become -1 before anything is appended.
    q->freeList.first = q->freeList.last = -1;
    q->sendList.first = q->sendList.last = -1;
    for (int16_t i = 0; i < NETMSG_QUEUE_ENTRIES; ++i)
        listAppend(q, &q->freeList, i);
    // Packet numbers start at 1 because 0 means "not sent yet" in firstPacket and "nothing
    // acknowledged" in an ack.
    q->packetSeq = 1;
    q->owner = owner;
}

int32_t netmsg_Queue(NetMsgQueue* q, int32_t type, int32_t reliable, int32_t sendCount, const void* payload,
                     int32_t length)
{
    if (!q)
        return -1;
    // A blocked queue swallows messages and reports success, and netmsg_BuildPacket sends nothing
    // from it. netmsg_ResetQueue clears the flag with the rest.
    if (q->blocked)
        return 0;
    if (length > NETMSG_MAX_PAYLOAD || length < 0 || (length > 0 && !payload) || type < 0 || type > 255)
        return -1;
    // The entry keeps an i16 count; -1 and anything that does not fit means "until acknowledged"
    // only for -1 itself, larger counts are clamped.
    if (sendCount < -1)
        sendCount = 0;
    if (sendCount > 32767)
        sendCount = 32767;

    int16_t i = q->freeList.first;
    if (i >= 0) {
        listUnlink(q, &q->freeList, i);
    } else {
        // With no free entry, the message with the fewest sends left gives up its place, the
        // oldest one on a tie: counts 3, 1, 1 lose the first 1. Messages kept until acknowledged
        // are passed over.
        int16_t best = -1;
        for (int16_t k = q->sendList.first; k >= 0; k = q->entries[k].next) {
            const NetMsgEntry& e = q->entries[k];
            if (e.sendCount != NETMSG_UNTIL_ACKED && (best < 0 || e.sendCount < q->entries[best].sendCount))
                best = k;
        }
        // Every entry now waits for an acknowledgement. A message that must arrive cannot be
        // stored, so the queue blocks; one with a finite count is merely refused.
        if (best < 0) {
            if (sendCount == NETMSG_UNTIL_ACKED)
                q->blocked = 1;
            return -1;
        }
        listUnlink(q, &q->sendList, best);
        i = best;
    }

    NetMsgEntry& e = q->entries[i];
    e.inUse = 1;
    // Must be reset on a reused entry, or an acknowledgement for its previous message would free
    // the new one unsent.
    e.firstPacket = 0;
    e.length = (uint16_t)length;
    e.type = (uint8_t)type;
    e.sendCount = (int16_t)sendCount;
    if (length > 0)
        std::memcpy(e.payload, payload, (size_t)length);
    // The sequence skips 0, even after the wrap: a freshly reset receive window is full of zeros
    // and would report 0 as already seen.
    q->relSeq = (uint16_t)(q->relSeq >= NETMSG_RELIABLE_WRAP ? 1 : q->relSeq + 1);
    e.relSeq = q->relSeq;
    e.flags = (reliable || sendCount == NETMSG_UNTIL_ACKED) ? 1u : 0u;
    listAppend(q, &q->sendList, i);
    return 0;
}

// Writes flags, type, a length of 0, 1 or 2 bytes, the sequence if reliable, then the payload. A
// reliable message of 5 bytes takes 2 + 1 + 2 + 5 = 10. Nothing is written when the total exceeds
// room, so the caller can offer the message again in another packet.
int32_t netmsg_EncodeHeader(uint8_t* buf, int32_t room, uint32_t flags, int32_t type, uint16_t relSeq,
                            const void* payload, int32_t length)
{
    if (!buf || length < 0 || length > NETMSG_MAX_PAYLOAD || (length > 0 && !payload))
        return -1;
    const bool rel = (flags & NETMSG_F_RELIABLE) != 0;
    uint8_t f = rel ? NETMSG_F_RELIABLE : 0;
    int lenBytes = 0;
    if (length >= 256) {
        f |= NETMSG_F_LEN16;
        lenBytes = 2;
    } else if (length > 0) {
        f |= NETMSG_F_LEN8;
        lenBytes = 1;
    }
    const int32_t total = 2 + lenBytes + (rel ? 2 : 0) + length;
    if (total > room)
        return -1;
    uint8_t* p = buf;
    *p++ = f;
    *p++ = (uint8_t)type;
    if (lenBytes == 1)
        *p++ = (uint8_t)length;
    else if (lenBytes == 2) {
        put16(p, (uint32_t)length);
        p += 2;
    }
    if (rel) {
        put16(p, relSeq);
        p += 2;
    }
    if (length > 0)
        std::memcpy(p, payload, (size_t)length);
    return total;
}

void netmsg_MarkSent(NetMsgQueue* q, int32_t entry)
{
    if (entry < 0 || entry >= NETMSG_QUEUE_ENTRIES)
        return;
    NetMsgEntry& e = q->entries[entry];
    if (!e.inUse)
        return;
    // Only the first packet number is kept; later repeats leave it alone, and netmsg_ReleaseAcked
    // compares against it.
    if (e.firstPacket == 0)
        e.firstPacket = q->packetSeq;
    if (e.sendCount == NETMSG_UNTIL_ACKED)
        return;
    // A count of 2 goes to 1 and then 0, which frees the entry after its second packet. A count of
    // 0 still gives one send, since the test comes after the decrement.
    e.sendCount--;
    if (e.sendCount <= 0)
        freeEntry(q, (int16_t)entry);
}

// Frees the entries first carried in packet ack or an earlier one. With packetSeq 5, packets 1 to
// 4 have gone out: ack 4 is accepted and ack 5 ignored.
void netmsg_ReleaseAcked(NetMsgQueue* q, uint32_t ack)
{
    // Only a packet that went out can be acknowledged: a higher number (a forged 0xFFFFFFFF)
    // would free reliable messages the peer never had.
    if (ack == 0 || ack >= q->packetSeq)
        return;
    int16_t k = q->sendList.first;
    while (k >= 0) {
        // Read before freeEntry, which relinks the entry into the free list.
        const int16_t next = q->entries[k].next;
        const uint32_t fp = q->entries[k].firstPacket;
        if (fp != 0 && fp <= ack)
            freeEntry(q, k);
        k = next;
    }
}

int32_t netmsg_SeenReliable(const NetRecvWindow* w, uint16_t seq)
{
    for (int i = 0; i < NETMSG_WINDOW; ++i)
        if (w->ring[i] == seq)
            return 1;
    return 0;
}

// The ring overwrites its oldest sequence once full, so a repeat is recognised only while its
// number is still among the last NETMSG_WINDOW remembered.
void netmsg_RememberReliable(NetRecvWindow* w, uint16_t seq)
{
    if (w->write >= NETMSG_WINDOW)
        w->write = 0;
    w->ring[w->write] = seq;
    w->write = (uint16_t)(w->write + 1 >= NETMSG_WINDOW ? 0 : w->write + 1);
}

// Returns the packet's length, or 0 when there is nothing to send. Building already uses up send
// counts through netmsg_MarkSent, so it is not a harmless preview.
int32_t netmsg_BuildPacket(NetMsgQueue* q, uint8_t* buf, int32_t room)
{
    if (!q || !buf || room < NETMSG_PACKET_HEADER || q->blocked)
        return 0;
    put32(buf, q->packetSeq);
    put32(buf + 4, q->highestRecv);
    int32_t len = NETMSG_PACKET_HEADER;
    int32_t reliable = 0;
    int16_t k = q->sendList.first;
    // The target is tested before a message is added, so the last one may carry the packet past
    // it; room is the hard limit.
    while (k >= 0 && len <= NETMSG_PACKET_TARGET) {
        NetMsgEntry& e = q->entries[k];
        // Saved first because netmsg_MarkSent may move the entry to the free list and change its
        // links.
        const int16_t next = e.next;
        const bool rel = (e.flags & 1) != 0;
        // The peer remembers only the last 127 reliable sequences: a packet with more would
        // push its own first messages out, and their resend would be taken a second time.
        if (rel && reliable >= NETMSG_WINDOW)
            break;
        const int32_t n = netmsg_EncodeHeader(buf + len, room - len, rel ? NETMSG_F_RELIABLE : 0, e.type, e.relSeq,
                                              e.payload, e.length);
        if (n < 0)
            break; // left for the next packet
        len += n;
        reliable += rel;
        netmsg_MarkSent(q, k);
        k = next;
    }
    // A header alone is still worth sending when a reliable message arrived, because it carries
    // the acknowledgement.
    if (len == NETMSG_PACKET_HEADER && !q->ackNow)
        return 0;
    return len;
}

// An unsent packet's number is used again by the next build, so the peer sees no gap from it.
void netmsg_PacketDone(NetMsgQueue* q, int32_t sent)
{
    if (sent)
        q->packetSeq++;
    q->ackNow = 0;
}

// Returns the number of messages handed to handlers, or -1 when the whole packet is refused.
// Payload pointers lead into data, so they are valid only as long as that buffer.
int32_t netmsg_ReadPacket(NetMsgQueue* q, const NetHandlerIndex* index, ClientSlot* slot, const uint8_t* data,
                          int32_t length)
{
    if (!q || !data || length < NETMSG_PACKET_HEADER)
        return -1;
    ByteCursor in{std::span<const uint8_t>(data, (size_t)length)};
    uint32_t seq = 0, ack = 0;
    in.takeLE(4, &seq);
    in.takeLE(4, &ack);
    // Repeated and late packets are refused whole: after 12, an 11 no longer counts. A highestRecv
    // of 0 means nothing has been accepted yet.
    if (q->highestRecv != 0 && seq <= q->highestRecv)
        return -1;
    // A sequence far ahead is no packet of this peer; taking it would refuse every real one after it.
    const uint32_t ahead = seq - q->highestRecv;
    if (ahead >= NETMSG_SEQUENCE_JUMP)
        return -1;
    if (ahead > NETMSG_SEQUENCE_STEP) {
        // A real peer that lost many packets goes on from where it jumped; a lone forged
        // datagram does not, and must not make the peer's next packets look old.
        const uint32_t held = q->farPacket;
        q->farPacket = seq;
        // The first far packet is only held and refused. A second one is accepted if its number is
        // higher than the held one by at most NETMSG_SEQUENCE_STEP, as when F is followed by F +
        // 1.
        if (held == 0 || seq <= held || seq - held > NETMSG_SEQUENCE_STEP)
            return -1;
    }
    q->farPacket = 0;
    q->highestRecv = seq;
    // Comes after the sequence checks, so a refused packet frees nothing.
    netmsg_ReleaseAcked(q, ack);

    int32_t dispatched = 0;
    while (in.rest.size() >= 2) {
        uint32_t flags = 0, type = 0;
        in.takeLE(1, &flags);
        in.takeLE(1, &type);
        uint32_t plen = 0;
        const uint32_t lenBits = flags & (NETMSG_F_LEN8 | NETMSG_F_LEN16);
        if (lenBits == NETMSG_F_LEN8 && !in.takeLE(1, &plen))
            break;
        if (lenBits == NETMSG_F_LEN16 && !in.takeLE(2, &plen))
            break;
        const bool rel = (flags & NETMSG_F_RELIABLE) != 0;
        uint32_t rs = 0;
        if (rel && !in.takeLE(2, &rs))
            break;
        std::span<const uint8_t> payload;
        if (plen > NETMSG_MAX_PAYLOAD || !in.take(plen, &payload))
            break; // the rest of the packet cannot be framed
        if (rel) {
            // Set for a repeat too: the peer is still resending because no acknowledgement has
            // reached it.
            q->ackNow = 1;
            if (netmsg_SeenReliable(&q->window, (uint16_t)rs))
                continue;
            // Remembered before the handler lookup, so a message without a handler also counts as
            // received.
            netmsg_RememberReliable(&q->window, (uint16_t)rs);
        }
        const MsgHandlerRow* row = netmsg_FindHandler(index, type);
        if (!row || !row->handler)
            continue;
        row->handler(slot, payload.data(), (int32_t)plen);
        ++dispatched;
    }
    return dispatched;
}

// Builds an array from message type to table row. The table ends at the first row with a null
// context, and must outlive the index, which points into it. The index must be zeroed before its
// first use, since rows is read here; a null table releases the array.
int32_t netmsg_BuildHandlerIndex(NetHandlerIndex* index, const MsgHandlerRow* table)
{
    if (!index)
        return -1;
    if (!table) {
        if (index->rows)
            mem_FreeMem(index->rows);
        index->rows = nullptr;
        index->count = 0;
        return 0;
    }
    // The array reaches up to the highest type: rows for types 3 and 7 give a count of 8, with
    // null in the six unused places.
    int32_t count = 0;
    for (const MsgHandlerRow* r = table; r->context; ++r)
        if (r->type <= 255 && (int32_t)r->type + 1 > count)
            count = (int32_t)r->type + 1;
    if (!index->rows || index->count != count) {
        if (index->rows)
            mem_FreeMem(index->rows);
        index->rows = nullptr;
        index->count = 0;
        if (count > 0) {
            index->rows = (const MsgHandlerRow**)mem_GetMemEx((uint32_t)(count * sizeof(MsgHandlerRow*)), 8, 0,
                                                              "Net Handler Index");
            if (!index->rows)
                return -1;
        }
        index->count = count;
    }
    for (int32_t i = 0; i < count; ++i)
        index->rows[i] = nullptr;
    for (const MsgHandlerRow* r = table; r->context; ++r)
        if (r->type <= 255)
            index->rows[r->type] = r; // the later row of a type wins
    return 0;
}

const MsgHandlerRow* netmsg_FindHandler(const NetHandlerIndex* index, uint32_t type)
{
    if (!index || !index->rows || type >= (uint32_t)index->count)
        return nullptr;
    return index->rows[type];
}

// With nothing received since time 0, the first keep-alive goes out just after 30000 ms and the
// next more than 15000 ms later. Unsigned differences keep this right when the clock wraps.
int32_t netmsg_KeepAlive(NetMsgQueue* q, uint32_t nowMs, uint32_t lastRecvMs, uint32_t* lastKeepAliveMs)
{
    uint32_t last = *lastKeepAliveMs;
    if (lastRecvMs - last < 0x80000000u) // arrival after the last keep-alive counts as one
        last = lastRecvMs;
    if (nowMs - lastRecvMs <= 30000 || nowMs - last <= 15000)
        return 0;
    uint8_t payload[5];
    put32(payload, nowMs);
    payload[4] = 1;
    netmsg_Queue(q, 2, 0, 0, payload, 5);
    *lastKeepAliveMs = nowMs;
    return 1;
}

namespace {
// One message from the driver while multiplayer is on: 0, -2 none waiting, -1 too large.
int32_t takeDriverMessage(uint8_t* buf, int32_t size, int32_t* outLength, uint32_t* outSender, int32_t* outLocal)
{
    if (!net_MultiplayerGame)
        return -2;
    const uint8_t* msg = net_GetMessage();
    if (!msg)
        return -2;
    // The size in net_State belongs to the message just fetched, so it is tested and copied before
    // another net_GetMessage.
    if (!buf || size < 0 || net_State.lastMsgSize > (uint32_t)size)
        return -1;
    std::memcpy(buf, msg, net_State.lastMsgSize);
    *outLength = (int32_t)net_State.lastMsgSize;
    *outSender = net_State.senderId;
    *outLocal = 0;
    return 0;
}
} // namespace

// Where the simulation runs, the packet goes to the local server's mailbox and is not metered;
// otherwise it goes to the driver. The result is 0 either way, so callers learn nothing about
// delivery.
int32_t netmsg_SendPacket(const uint8_t* data, int32_t length)
{
    if (!data || length <= 0)
        return 0;
    if (net_OwnsSimulation) {
        if (length < NETMSG_LOOPBACK_SIZE) {
            std::memcpy(netmsg_ToServer.data, data, (size_t)length);
            netmsg_ToServer.length = (uint32_t)length;
        }
        return 0;
    }
    net_SendToServer(data, (uint32_t)length);
    netmeter_AddSent(&netmsg_Traffic, (uint32_t)length);
    return 0;
}

int32_t netmsg_Receive(uint8_t* buf, int32_t size, int32_t* outLength, uint32_t* outSender, int32_t* outLocal)
{
    if (!net_OwnsSimulation)
        return takeDriverMessage(buf, size, outLength, outSender, outLocal);
    if (netmsg_ToClient.length == 0)
        return -2;
    const uint32_t n = netmsg_ToClient.length;
    // Emptied before the size test, so a packet too large for buf is dropped instead of being
    // offered again.
    netmsg_ToClient.length = 0;
    if (!buf || size < 0 || n > (uint32_t)size)
        return -1;
    std::memcpy(buf, netmsg_ToClient.data, n);
    *outLength = (int32_t)n;
    *outSender = 0;
    *outLocal = 1;
    return 0;
}

// The local client's packet comes first, then the driver's. It is reported with ownId as its
// sender, the id that netmsg_ServerSendPacket routes back to the local mailbox.
int32_t netmsg_ServerReceive(uint8_t* buf, int32_t size, int32_t* outLength, uint32_t* outSender, int32_t* outLocal)
{
    if (netmsg_ToServer.length != 0) {
        const uint32_t n = netmsg_ToServer.length;
        if (!buf || size < 0 || n > (uint32_t)size)
            return -1;
        std::memcpy(buf, netmsg_ToServer.data, n);
        netmsg_ToServer.length = 0;
        *outLength = (int32_t)n;
        *outSender = net_State.ownId;
        *outLocal = 1;
        return 0;
    }
    const int32_t r = takeDriverMessage(buf, size, outLength, outSender, outLocal);
    if (r == 0)
        netmeter_AddReceived(&netmsg_Traffic, (uint32_t)*outLength);
    return r;
}

int32_t netmsg_ServerSendPacket(uint32_t clientId, const uint8_t* data, int32_t length)
{
    if (!data || length <= 0)
        return 0;
    if (clientId == net_State.ownId) {
        if (length < NETMSG_LOOPBACK_SIZE) {
            std::memcpy(netmsg_ToClient.data, data, (size_t)length);
            netmsg_ToClient.length = (uint32_t)length;
        }
        return 0;
    }
    net_SendToClient(data, (uint32_t)length, clientId);
    netmeter_AddSent(&netmsg_Traffic, (uint32_t)length);
    return 0;
}

void netmsg_ClearLoopback(NetLoopback* side) { side->length = 0; }

void netmeter_AddSent(NetMeter* m, uint32_t bytes)
{
    m->bytesSent += bytes;
    m->packetsSent++;
}

void netmeter_AddReceived(NetMeter* m, uint32_t bytes)
{
    m->bytesRecv += bytes;
    m->packetsRecv++;
}

// Copies the running totals without clearing them. For per-period figures call this before
// netmeter_Reset, which leaves the period fields alone; the other order would record zeros.
void netmeter_Snapshot(NetMeter* m)
{
    m->periodBytesSent = m->bytesSent;
    m->periodBytesRecv = m->bytesRecv;
    m->periodPacketsSent = m->packetsSent;
    m->periodPacketsRecv = m->packetsRecv;
}

void netmeter_Reset(NetMeter* m)
{
    m->bytesSent = m->bytesRecv = 0;
    m->packetsSent = m->packetsRecv = 0;
}

void netmsg_DrawUnknownPacketCounts()
{
    if (!netmsg_ShowBadPackets || !net_MultiplayerGame)
        return;
    char line[64];
    std::snprintf(line, sizeof line, "S: %ld    C:%ld", static_cast<long>(wirebox_ServerGetUnknownPacketTypeCount()),
                  static_cast<long>(wirebox_ClientGetUnknownPacketTypeCount()));
    draw2d_Text(&draw2d_Screen, 128, 384, 0, line, &game_Fonts[0], 0xFFFFFFFFu, DRAW2D_LEFT);
}
