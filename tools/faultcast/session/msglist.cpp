/*
 * Keeps queued messages in a block that holds the list head, a ring of noted tags and a pool of
 * fixed-size entries. msglist_Add copies a payload into a free pooled entry, or into an allocation
 * of its own when it is too long or the pool is used up; msglist_Remove gives the entry back the
 * same way, guided by its state bits. The ring is independent of the queue and holds only what
 * msglist_RingAdd is given.
 */
#include "tools/faultcast/session/msglist.h"

#include <cstring>
#include <new>

#include "platform/clock.h"
#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/session/qjpacket.h"

namespace {

constexpr int64_t kAlign = alignof(QJMSG_ENTRY);

// With an alignment of 8, 45 becomes 48 and 48 stays 48.
int64_t roundUp(int64_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// A pooled entry: its fixed part with the payload room right behind.
int64_t pooledStride(const QJMSG_LIST* l) { return roundUp(static_cast<int64_t>(sizeof(QJMSG_ENTRY)) + l->pooledSize); }

QJMSG_ENTRY* pooledEntry(QJMSG_LIST* l, int32_t i)
{
    return reinterpret_cast<QJMSG_ENTRY*>(l->pool + pooledStride(l) * i);
}

} // namespace

QJMSG_LIST* msglist_Create(int32_t pooledSize, int32_t pooledCount, int32_t maxEntries, int32_t ringSize)
{
    // Filled in on the stack because the sizes are needed before there is memory, then copied into
    // the block. The ring has at least one slot, so the modulo in msglist_RingAdd never divides by
    // 0.
    QJMSG_LIST head{};
    head.pooledSize = pooledSize > 0 ? pooledSize : 0;
    head.pooledCount = pooledCount > 0 ? pooledCount : 0;
    head.maxEntries = maxEntries > 0 ? maxEntries : 0;
    head.ringSize = ringSize > 1 ? ringSize : 1;
    const int64_t ringAt = roundUp(sizeof(QJMSG_LIST));
    const int64_t poolAt = roundUp(ringAt + 2 * static_cast<int64_t>(head.ringSize));
    const int64_t total = poolAt + pooledStride(&head) * head.pooledCount;
    if (total > INT32_MAX)
        return nullptr;
    uint8_t* mem = static_cast<uint8_t*>(qjmem_Alloc(static_cast<int32_t>(total), QJMEM_ZERO, "_QJMSG_LIST"));
    if (!mem)
        return nullptr;
    QJMSG_LIST* l = new (mem) QJMSG_LIST(head);
    l->ring = reinterpret_cast<uint16_t*>(mem + ringAt);
    l->pool = mem + poolAt;
    l->nextTag = 1;
    for (int32_t i = 0; i < l->pooledCount; ++i) {
        QJMSG_ENTRY* e = new (pooledEntry(l, i)) QJMSG_ENTRY{};
        e->list = l;
        e->payload = reinterpret_cast<uint8_t*>(e + 1);
        qjlist_Append(&l->free, e);
    }
    return l;
}

void msglist_Destroy(QJMSG_LIST* l)
{
    if (!l)
        return;
    // The reset frees waiting entries that were allocated outside the block; the pooled ones go
    // with it.
    msglist_Reset(l);
    qjmem_Free(l);
}

void msglist_Reset(QJMSG_LIST* l)
{
    if (!l)
        return;
    while (l->waiting.head)
        msglist_Remove(l->waiting.head);
    // Zero marks a ring slot as unused. nextTag is left alone, so new messages do not at once
    // reuse the tags of dropped ones.
    std::memset(l->ring, 0, sizeof(uint16_t) * static_cast<size_t>(l->ringSize));
    l->ringPos = 0;
    l->ackFlag = 0;
}

QJMSG_ENTRY* msglist_Add(QJMSG_LIST* l, uint8_t type, uint8_t flags, int32_t reliability, const void* payload,
                         int32_t length, uint32_t nodeSetting)
{
    // The limit counts pooled and allocated entries alike; a list made with maxEntries 0 takes
    // nothing.
    if (!l || length < 0 || l->waiting.count >= l->maxEntries)
        return nullptr;
    if (length > 0 && !payload)
        return nullptr;
    QJMSG_ENTRY* e = nullptr;
    if (length <= l->pooledSize && l->free.head) {
        e = l->free.head;
        qjlist_Unlink(&l->free, e);
        e->state = 0;
    } else {
        if (length > INT32_MAX - static_cast<int32_t>(sizeof(QJMSG_ENTRY)))
            return nullptr;
        void* mem = qjmem_Alloc(static_cast<int32_t>(sizeof(QJMSG_ENTRY)) + length, 0, "_QJMSG_ENTRY");
        if (!mem)
            return nullptr;
        e = new (mem) QJMSG_ENTRY{};
        e->list = l;
        e->payload = reinterpret_cast<uint8_t*>(e + 1);
        e->state = QJMSG_ALLOCATED;
    }
    e->state |= QJMSG_WAITING;
    e->flags = reliability ? flags : static_cast<uint8_t>(flags | QJMSG_UNRELIABLE);
    e->type = type;
    e->tag = l->nextTag;
    // Wraps from 65535 to 1, as the ring cannot hold tag 0.
    l->nextTag = static_cast<uint16_t>(l->nextTag + 1) ? static_cast<uint16_t>(l->nextTag + 1) : 1;
    e->sequence = 0;
    e->reliability = reliability;
    e->length = length;
    if (length)
        std::memcpy(e->payload, payload, static_cast<size_t>(length));
    e->nodeSetting = nodeSetting;
    e->made = plat_GetTickCount();
    qjlist_Append(&l->waiting, e);
    return e;
}

void msglist_Remove(QJMSG_ENTRY* e)
{
    // The waiting bit makes a second removal of a pooled entry do nothing, so it cannot get onto
    // the free list twice.
    if (!e || !(e->state & QJMSG_WAITING))
        return;
    QJMSG_LIST* l = e->list;
    qjlist_Unlink(&l->waiting, e);
    if (e->state & QJMSG_ALLOCATED) {
        qjmem_Free(e);
        return;
    }
    e->state = 0;
    qjlist_Append(&l->free, e);
}

void msglist_RingAdd(QJMSG_LIST* l, uint16_t tag)
{
    if (!l)
        return;
    l->ring[l->ringPos] = tag;
    // The oldest tag is overwritten once the ring is full: with 4 slots the fifth tag lands in
    // slot 0.
    l->ringPos = (l->ringPos + 1) % l->ringSize;
}

int32_t msglist_RingHas(const QJMSG_LIST* l, uint16_t tag)
{
    // Tag 0 is refused, since it would match any unused slot.
    if (!l || !tag)
        return 0;
    for (int32_t i = 0; i < l->ringSize; ++i)
        if (l->ring[i] == tag)
            return 1;
    return 0;
}
