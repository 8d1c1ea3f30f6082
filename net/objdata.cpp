/*
 * Turns the class-specific state of an object into a message payload and back, through the
 * netState procedure of its item definition. One procedure serves both directions: the mode in its
 * ObjNetContext selects writing or reading, and its cursor shows how many bytes it went through.
 * Packing ends in pack and reading in unpack; the functions around them decide whether this
 * machine may do it and which object is meant. Data refused, too large or overrun is counted in
 * objdata_Counters.
 */
#include "net/objdata.h"

#include <cstring>

#include "foundation/text/errlog.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/rounds/round.h"
#include "world/weapons/ammodef.h"

ObjDataCounters objdata_Counters = {};

namespace {

// Zeros behind the copied data: room for the widest class state a reader may take
// without a bound test of its own.
constexpr int32_t kReadSlack = 256;

// Low byte first whatever the machine's byte order, as objdata_ReadHeader expects: index 0x0123
// goes out as 23 01.
void putHeader(uint8_t* p, uint16_t index, uint16_t itemId, uint8_t flags)
{
    p[0] = static_cast<uint8_t>(index);
    p[1] = static_cast<uint8_t>(index >> 8);
    p[2] = static_cast<uint8_t>(itemId);
    p[3] = static_cast<uint8_t>(itemId >> 8);
    p[4] = flags;
}

// A non-null result also proves that the object and its itemDef exist, so callers test this one
// pointer before they read the item id.
ObjNetStateProc netStateOf(const dcb* o) { return o && o->item && o->itemDef ? o->itemDef->netState : nullptr; }

// The length stays 0 on every failure, though buf may by then hold the header and some fields.
int32_t pack(dcb* o, uint16_t index, uint16_t itemId, uint8_t* buf, int32_t capacity, int32_t flags, uint32_t mode,
             int32_t* outLen)
{
    if (outLen)
        *outLen = 0;
    const ObjNetStateProc fn = netStateOf(o);
    if (!fn || !buf || capacity < OBJDATA_HEADER)
        return -1;
    putHeader(buf, index, itemId, static_cast<uint8_t>(flags));
    ObjNetContext c{};
    c.start = buf + OBJDATA_HEADER;
    c.length = capacity - OBJDATA_HEADER;
    c.end = c.start + c.length;
    c.cursor = c.start;
    c.object = o;
    c.mode = mode;
    c.flags = static_cast<uint8_t>(flags);
    if (fn(&c) < 0)
        return -1;
    const int64_t used = c.cursor - c.start;
    // The cursor is a measure and may pass the end. With room for 95 bytes, 95 used is accepted,
    // while 97 is refused whole rather than sent cut.
    if (used < 0 || used > c.length) {
        // The class counted fields it could not store: the data would be cut short.
        errlog_Printf("objdata: state of object %i needs %lld bytes, room %i", dcb_Index(o),
                      static_cast<long long>(used), c.length);
        ++objdata_Counters.tooLarge;
        return -1;
    }
    if (outLen)
        *outLen = static_cast<int32_t>(used) + OBJDATA_HEADER;
    return 0;
}

// An object's own header {index, item id, flags} where the machine may pack it.
int32_t packObject(dcb* o, bool allowed, uint32_t mode, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen)
{
    if (outLen)
        *outLen = 0;
    if (!allowed || !netStateOf(o))
        return -1;
    return pack(o, static_cast<uint16_t>(dcb_Index(o)), static_cast<uint16_t>(o->itemDef->id), buf, capacity, flags,
                mode, outLen);
}

// Runs a reader over a padded copy of the class fields.
void unpack(dcb* o, ObjNetStateProc fn, const uint8_t* data, int32_t n, uint32_t mode, uint32_t flags, ClientSlot* slot)
{
    // A payload of only a header gives n = 0 and still runs the reader, on zeros. The upper bound
    // keeps data and padding inside the copy: at n = 2048 the 256 zeros fill exactly its last
    // bytes.
    if (n < 0 || n > NETMSG_MAX_PAYLOAD) {
        ++objdata_Counters.refused;
        return;
    }
    uint8_t copy[NETMSG_MAX_PAYLOAD + kReadSlack];
    if (n > 0)
        std::memcpy(copy, data, static_cast<size_t>(n));
    std::memset(copy + n, 0, kReadSlack);
    ObjNetContext c{};
    c.start = copy;
    c.length = n;
    c.end = copy + n;
    c.cursor = copy;
    c.object = o;
    c.mode = mode;
    c.flags = flags;
    c.slot = slot;
    fn(&c);
    // With n = 10 and the cursor at 14, the last four bytes read were padding. This is noticed
    // only after the reader ran, so what it stored in the object stays.
    if (c.cursor > c.end)
        ++objdata_Counters.overrun;
}

// The header of a payload that names an object of the pools; false (counted) otherwise.
bool headerForObject(const uint8_t* payload, int32_t length, ObjDataHeader* h)
{
    // The index is checked here, before callers hand it to dcb_FromIndex.
    if (objdata_ReadHeader(payload, length, h) != 0 || h->index >= DCB_TOTAL) {
        ++objdata_Counters.refused;
        return false;
    }
    return true;
}

} // namespace

int32_t objdata_ReadHeader(const uint8_t* payload, int32_t length, ObjDataHeader* out)
{
    *out = ObjDataHeader{};
    if (!payload || length < OBJDATA_HEADER)
        return -1;
    out->index = static_cast<uint16_t>(payload[0] | (payload[1] << 8));
    out->itemId = static_cast<uint16_t>(payload[2] | (payload[3] << 8));
    out->flags = payload[4];
    return 0;
}

int32_t objdata_PackServer(dcb* object, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen)
{
    return packObject(object, net_OwnsSimulation != 0, OBJNET_SERVER_WRITES, buf, capacity, flags, outLen);
}

// The header differs from that of other objects: the index names the projectile's user, and the
// item id field carries the round's netId, by which objdata_UnpackById finds it.
int32_t objdata_PackProjectile(dcb* projectile, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen)
{
    if (outLen)
        *outLen = 0;
    if (!net_OwnsSimulation || !netStateOf(projectile))
        return -1;
    return pack(projectile, static_cast<uint16_t>(dcb_Index(projectile->user)),
                static_cast<uint16_t>(projectile->netId), buf, capacity, flags, OBJNET_SERVER_WRITES, outLen);
}

int32_t objdata_PackClient(dcb* object, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen)
{
    return packObject(object, net_LocalPlayerExists != 0, OBJNET_CLIENT_WRITES, buf, capacity, flags, outLen);
}

// Packs into scratch first, so buf is untouched unless the whole result fits in size. 0 means
// nothing was copied, whatever the reason.
int32_t objdata_PackCopy(ObjDataPacker packer, uint8_t* buf, int32_t size, dcb* object, int32_t flags)
{
    uint8_t scratch[OBJDATA_SCRATCH];
    int32_t n = 0;
    if (packer(object, scratch, sizeof scratch, flags, &n) != 0 || n > size || !buf)
        return 0;
    std::memcpy(buf, scratch, static_cast<size_t>(n));
    return n;
}

void objdata_UnpackFromClient(ClientSlot* slot, const uint8_t* payload, int32_t length)
{
    if (!net_OwnsSimulation || !slot)
        return;
    ObjDataHeader h;
    if (!headerForObject(payload, length, &h))
        return;
    dcb* o = dcb_FromIndex(h.index);
    const ObjNetStateProc fn = netStateOf(o);
    if (!o || o != slot->player || !fn)
        return; // only the sender's own player object takes its data
    const uint16_t here = static_cast<uint16_t>(o->itemDef->id);
    // The index may since have gone to an object of another kind, whose reader would take the
    // bytes for different fields.
    if (here != h.itemId) {
        errlog_Printf("Error, dcb type mismatch (%i), here: %i there: %i", h.index, here, h.itemId);
        return;
    }
    unpack(o, fn, payload + OBJDATA_HEADER, length - OBJDATA_HEADER, OBJNET_SERVER_READS, h.flags, slot);
}

void objdata_UnpackByIndex(const uint8_t* payload, int32_t length)
{
    if (!net_LocalPlayerExists)
        return;
    ObjDataHeader h;
    if (!headerForObject(payload, length, &h))
        return;
    dcb* o = dcb_FromIndex(h.index);
    const ObjNetStateProc fn = netStateOf(o);
    // The order matters: fn is tested first because it guards the reads through o. Both the
    // definition's id and the item's place in the table must agree with the header.
    const bool same = fn && static_cast<uint16_t>(o->itemDef->id) == h.itemId &&
        static_cast<int32_t>(o->item) == items_FindById(h.itemId);
    if (!same) {
        // Not the object the server means: ask for its whole record.
        CmFullRecordAsk ask{};
        ask.index = h.index;
        uint8_t buf[2];
        // Reliable with send count -1, so it is resent until acknowledged. No earlier ask is
        // remembered: each mismatching payload queues another.
        client_Send(CmFullRecordAsk::kType, 1, -1, buf, gmsg_Write(buf, sizeof buf, ask));
        return;
    }
    // Tested after the mismatch, so a local player object of the wrong kind still has its record
    // asked for.
    if (o == obj_Player)
        return; // the local player's state is this machine's own
    unpack(o, fn, payload + OBJDATA_HEADER, length - OBJDATA_HEADER, OBJNET_CLIENT_READS, h.flags, nullptr);
}

// Counterpart of objdata_PackProjectile: the round is looked up by the id field alone, and the
// header's index is not used.
void objdata_UnpackById(const uint8_t* payload, int32_t length)
{
    if (!net_LocalPlayerExists || ammodef_Count() <= 0)
        return;
    ObjDataHeader h;
    if (objdata_ReadHeader(payload, length, &h) != 0) {
        ++objdata_Counters.refused;
        return;
    }
    dcb* round = round_FindById(h.itemId);
    const ObjNetStateProc fn = netStateOf(round);
    // Unlike objdata_UnpackByIndex, a miss is dropped without a count or an ask for the record.
    if (!round || round->thinkDelay <= 0 || !fn)
        return; // a round that is gone, or one that carries no state
    const int16_t n = static_cast<int16_t>(length - OBJDATA_HEADER);
    unpack(round, fn, payload + OBJDATA_HEADER, n, OBJNET_CLIENT_READS, h.flags, nullptr);
}
