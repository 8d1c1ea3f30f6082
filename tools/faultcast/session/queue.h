#pragma once
// Message queues shared by the application thread (side 0 of the queue's lock) and a
// worker thread (side 1): the worker adds received datagrams under its side, the
// application drains them under its own. Every queue is on the library's list.
#include <cstdint>

#include "tools/faultcast/session/lock.h"
#include "tools/faultcast/session/qjlist.h"

struct QJQUEUE;

// One entry, a tagged block "_QJQUEUE_ENTRY" with its data right behind it.
struct QJQUEUE_ENTRY {
    QJQUEUE* queue;
    QJQUEUE_ENTRY* prev;
    QJQUEUE_ENTRY* next;
    uint32_t address; // sender
    uint32_t port;
    uint8_t* data; // none when empty
    int32_t length;
};

// A tagged block "_QJQUEUE".
struct QJQUEUE {
    QJQUEUE* prev;
    QJQUEUE* next;
    QjList<QJQUEUE_ENTRY> entries;
    TwoPartyLock lock;
};

// A new empty queue at the end of the library's list, or none.
[[nodiscard]] QJQUEUE* queue_Create();
// Under side 0 of its lock removes every entry; then unlinks and frees the queue.
void queue_Destroy(QJQUEUE* queue);
// A new entry at the tail, the data copied when given and length is at least 1 (else
// none kept); none for no queue, a negative length or no memory. The caller holds its
// side of the lock.
QJQUEUE_ENTRY* queue_Add(QJQUEUE* queue, uint32_t address, uint32_t port, const void* data, int32_t length);
// Unlinks and frees the entry; the caller holds its side of the lock.
void queue_Remove(QJQUEUE_ENTRY* entry);
// Destroys every queue of the library's list.
void queue_DestroyAll();
// The first queue of the library's list and their number.
QJQUEUE* queue_First();
int32_t queue_Count();
