// How the server's messages reach the slots: the filter, the per-slot flush, and the
// reading of a slot's packets.
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "world/objects/dcb.h"
#include "world/weapons/charattr.h"

// Chooses which slots get a message, queues it there, and exchanges the packets with each client.
// server_SetFilter replaces the shared filter as a whole and server_SendMsg reads it, so a send
// without a new filter goes to the previous audience. Queued messages leave through
// server_FlushClient, and server_ProcessPacket hands incoming ones to server_Handlers.
ServerFilter server_Filter = {};
uint8_t server_SendBuf[SERVER_SEND_BUFFER];
NetHandlerIndex server_Handlers = {};
RecList* server_Records = nullptr;

namespace {

// Each flag can only exclude slots and all of them must agree: flags 0 admits everyone, SEND_LOCAL
// with SEND_NOT_LOCAL nobody.
bool passes(const ClientSlot& s, const ServerFilter& f)
{
    if ((f.flags & SEND_TARGET) && &s != f.target)
        return false;
    if ((f.flags & SEND_NOT_TARGET) && &s == f.target)
        return false;
    if ((f.flags & SEND_IN_GAME) && s.state != SLOT_IN_GAME)
        return false;
    if ((f.flags & SEND_NOT_LOCAL) && s.local)
        return false;
    if ((f.flags & SEND_TEAM) && s.team != f.team)
        return false;
    // An index out of range skips this test, so the message passes.
    if ((f.flags & SEND_UNFILTERED) && f.index >= 0 && f.index < SERVER_MAX_CLIENTS && (s.filter[f.index] & f.mask))
        return false;
    if ((f.flags & SEND_LOCAL) && !s.local)
        return false;
    // A slot without a body cannot be a medic and is left out.
    if ((f.flags & SEND_MEDICS) && !(s.player && charattr_HasAttribute(s.player->charClass, 8)))
        return false;
    return true;
}

} // namespace

void server_SetFilter(uint8_t flags, ClientSlot* target, int32_t team, int32_t index, uint8_t mask)
{
    server_Filter = {flags, target, team, index, mask};
}

void server_SendMsg(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length)
{
    if (length < 0)
        return; // its writer found no room and said so
    for (ClientSlot& s : server_Slots)
        if (s.inUse && !s.queue.blocked && passes(s, server_Filter))
            netmsg_Queue(&s.queue, type, reliable, sendCount, payload, length);
}

void server_FlushClient(ClientSlot* slot)
{
    if (!slot || !slot->inUse || slot->queue.blocked)
        return;
    uint8_t packet[NETMSG_PACKET_MAX];
    const int32_t n = netmsg_BuildPacket(&slot->queue, packet, sizeof packet);
    if (n > 0) {
        netmsg_ServerSendPacket(slot->netId, packet, n);
        netmeter_AddSent(&slot->queue.meter, static_cast<uint32_t>(n));
    }
    // Called even when no packet was built; the second argument tells the queue whether one was
    // sent.
    netmsg_PacketDone(&slot->queue, n > 0);
}

void server_ProcessPacket(const uint8_t* packet, int32_t length, uint32_t senderId)
{
    if (!packet || length < NETMSG_PACKET_HEADER)
        return;
    ClientSlot* s = server_FindClientById(senderId);
    if (!s) {
        // Late packets from a dropped client are ignored without filling the log.
        if (server_WasDropped(senderId))
            return;
        errlog_Printf("server_ProcessPacket(): Unable to find player ID: %i!", static_cast<int32_t>(senderId));
        return;
    }
    netmeter_AddReceived(&s->queue.meter, static_cast<uint32_t>(length));
    // Any packet long enough for a header ends the client's silence, before its content is read.
    s->silentFrames = 0;
    netmsg_ReadPacket(&s->queue, &server_Handlers, s, packet, length);
}

int32_t server_PutPlayerInfo(uint8_t* buf, int32_t room, const ClientSlot* slot, int32_t parts)
{
    if (!slot)
        return -1;
    SmRosterRow m{};
    m.slot = static_cast<uint8_t>(slot->index);
    // A dedicated server's own slot has no body: it names no soldier.
    const int32_t person = dcb_Index(slot->player);
    // 255 stands for no person; it also covers an index outside pool 0.
    m.person = static_cast<uint8_t>(person >= 0 && person < DCB_POOL_SIZE[0] ? person : 255);
    m.fields = static_cast<int8_t>(parts & 15);
    str_CopyN(m.name, slot->name, sizeof m.name);
    m.team = static_cast<uint8_t>(slot->team);
    m.countdown = static_cast<uint8_t>(slot->medicWait);
    return gmsg_Write(buf, room, m);
}

int32_t server_PackObjectData(uint8_t* buf, int32_t size, dcb* object, int32_t flags)
{
    return objdata_PackCopy(objdata_PackServer, buf, size, object, flags);
}
