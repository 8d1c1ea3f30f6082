#include "tools/faultcast/session/queue.h"

#include <cstring>
#include <new>

#include "tools/faultcast/session/qjmem.h"

namespace {

QJQUEUE* s_head = nullptr;
QJQUEUE* s_tail = nullptr;
int32_t s_count = 0;

} // namespace

QJQUEUE* queue_Create()
{
    void* mem = qjmem_Alloc((int32_t)sizeof(QJQUEUE), QJMEM_ZERO, "_QJQUEUE");
    if (!mem)
        return nullptr;
    QJQUEUE* q = new (mem) QJQUEUE{};
    q->prev = s_tail;
    if (s_tail)
        s_tail->next = q;
    else
        s_head = q;
    s_tail = q;
    s_count++;
    return q;
}

void queue_Destroy(QJQUEUE* q)
{
    if (!q)
        return;
    lock_Enter(&q->lock, 0);
    while (q->head)
        queue_Remove(q->head);
    lock_Leave(&q->lock, 0);
    if (q->prev)
        q->prev->next = q->next;
    else
        s_head = q->next;
    if (q->next)
        q->next->prev = q->prev;
    else
        s_tail = q->prev;
    s_count--;
    q->~QJQUEUE();
    qjmem_Free(q);
}

QJQUEUE_ENTRY* queue_Add(QJQUEUE* q, uint32_t address, uint32_t port, const void* data, int32_t length)
{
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
    e->next = nullptr;
    e->prev = q->tail;
    if (q->tail)
        q->tail->next = e;
    else
        q->head = e;
    q->tail = e;
    q->count++;
    return e;
}

void queue_Remove(QJQUEUE_ENTRY* e)
{
    if (!e)
        return;
    QJQUEUE* q = e->queue;
    if (e->prev)
        e->prev->next = e->next;
    else
        q->head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        q->tail = e->prev;
    q->count--;
    qjmem_Free(e);
}

void queue_DestroyAll()
{
    while (s_head)
        queue_Destroy(s_head);
}

QJQUEUE* queue_First() { return s_head; }

int32_t queue_Count() { return s_count; }
