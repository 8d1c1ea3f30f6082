/*
 * Keeps the queues on one file-wide list and builds queues and entries in tagged blocks. An entry
 * shares its block with its data, so one free releases both, and its pointer back to the queue
 * lets queue_Remove work from the entry alone.
 */
#include "tools/faultcast/session/queue.h"

#include <cstring>
#include <new>

#include "tools/faultcast/session/qjmem.h"

namespace {

QjList<QJQUEUE> s_queues;

} // namespace

QJQUEUE* queue_Create()
{
    void* mem = qjmem_Alloc((int32_t)sizeof(QJQUEUE), QJMEM_ZERO, "_QJQUEUE");
    if (!mem)
        return nullptr;
    QJQUEUE* q = new (mem) QJQUEUE{};
    qjlist_Append(&s_queues, q);
    return q;
}

void queue_Destroy(QJQUEUE* q)
{
    if (!q)
        return;
    lock_Enter(&q->lock, 0);
    while (q->entries.head)
        queue_Remove(q->entries.head);
    lock_Leave(&q->lock, 0);
    qjlist_Unlink(&s_queues, q);
    // Placement new built the queue in raw memory, so its destructor is called by hand before the
    // block goes back.
    q->~QJQUEUE();
    qjmem_Free(q);
}

QJQUEUE_ENTRY* queue_Add(QJQUEUE* q, uint32_t address, uint32_t port, const void* data, int32_t length)
{
    // The upper bound keeps header plus data within int32_t, so the size passed below cannot
    // overflow.
    if (!q || length < 0 || length > INT32_MAX - (int32_t)sizeof(QJQUEUE_ENTRY))
        return nullptr;
    const bool keep = data && length >= 1;
    const int32_t room = keep ? length : 0;
    QJQUEUE_ENTRY* e = (QJQUEUE_ENTRY*)qjmem_Alloc((int32_t)sizeof(QJQUEUE_ENTRY) + room, 0, "_QJQUEUE_ENTRY");
    if (!e)
        return nullptr;
    e->queue = q;
    e->address = address;
    e->port = port;
    e->data = keep ? (uint8_t*)(e + 1) : nullptr;
    e->length = room;
    if (keep)
        std::memcpy(e->data, data, (size_t)length);
    qjlist_Append(&q->entries, e);
    return e;
}

void queue_Remove(QJQUEUE_ENTRY* e)
{
    if (!e)
        return;
    qjlist_Unlink(&e->queue->entries, e);
    qjmem_Free(e);
}

void queue_DestroyAll()
{
    while (s_queues.head)
        queue_Destroy(s_queues.head);
}

QJQUEUE* queue_First() { return s_queues.head; }

int32_t queue_Count() { return s_queues.count; }
