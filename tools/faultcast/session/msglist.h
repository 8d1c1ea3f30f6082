#pragma once
// The outgoing message list of a connection: messages wait, each with its 16-bit tag
// (MSGTAG, 1 to 65535, never 0), until the other side acknowledges the data packet that
// last carried them; a ring remembers the last tags received, so that a message that
// arrives again is delivered once. Header, ring and the pooled entries are one tagged
// block "_QJMSG_LIST"; a payload larger than a pooled entry holds takes an entry of its
// own, "_QJMSG_ENTRY". Application thread only.
#include <cstdint>

#include "tools/faultcast/session/qjlist.h"

struct QJMSG_LIST;

enum : uint32_t { QJMSG_WAITING = 1, QJMSG_ALLOCATED = 2 }; // entry state bits

struct QJMSG_ENTRY {
    QJMSG_LIST* list;
    QJMSG_ENTRY* prev;
    QJMSG_ENTRY* next;
    uint32_t state;
    uint8_t flags; // QJMSG_* of the packet format; QJMSG_UNRELIABLE for reliability 0
    uint8_t type;
    uint16_t tag;
    uint32_t sequence; // the data packet that last carried it; 0 = not yet sent
    int32_t reliability;
    uint8_t* payload;
    int32_t length;
    uint32_t nodeSetting; // the node's flags when it was made (QJNODE_MESSAGEAGE: carries its age)
    uint32_t made;        // millisecond tick when it was made
};

struct QJMSG_LIST {
    int32_t pooledSize;  // payload bytes of a pooled entry
    int32_t pooledCount; // entries made in advance
    int32_t maxEntries;  // messages waiting at once
    uint8_t* pool;
    uint16_t nextTag;
    uint8_t ackFlag; // a tagged message has come in since the last data packet went out
    QjList<QJMSG_ENTRY> free;
    QjList<QJMSG_ENTRY> waiting;
    int32_t ringSize;
    uint16_t* ring; // 0 = empty slot
    int32_t ringPos;
};

// A new list (negative sizes count as 0, a ring below 1 as 1), or none.
[[nodiscard]] QJMSG_LIST* msglist_Create(int32_t pooledSize, int32_t pooledCount, int32_t maxEntries, int32_t ringSize);
// Removes every entry and frees the list.
void msglist_Destroy(QJMSG_LIST* list);
// Removes every waiting entry and clears the ring.
void msglist_Reset(QJMSG_LIST* list);
// A new waiting entry with the list's next tag and the payload copied; reliability 0
// adds QJMSG_UNRELIABLE to the flags. None when the list holds its maximum, for a
// negative length or when memory runs out.
QJMSG_ENTRY* msglist_Add(QJMSG_LIST* list, uint8_t type, uint8_t flags, int32_t reliability, const void* payload,
                         int32_t length, uint32_t nodeSetting);
// Takes the entry off the waiting list; a pooled entry goes back to the free list, another
// is freed.
void msglist_Remove(QJMSG_ENTRY* entry);
// Remembers a received tag over the oldest; whether the ring holds a tag (never 0).
void msglist_RingAdd(QJMSG_LIST* list, uint16_t tag);
int32_t msglist_RingHas(const QJMSG_LIST* list, uint16_t tag);
