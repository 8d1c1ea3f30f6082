#pragma once
// Jobs: a request header and a block of bulk data move from the requesting side to the
// serving side in acknowledged pieces of up to 512 bytes, keyed by a 16-bit job tag.
// Each side's job goes new -> running -> completed or abandoned; every sub-packet goes
// through the context's send function (the node's: a JOBDATA system message on the
// connection). Application thread only.
#include <cstdint>

#include "tools/faultcast/session/qjlist.h"
#include "tools/faultcast/session/qjpacket.h"

struct QjConnection;
struct QJJOB_ENTRY;

enum : int32_t {
    QJJOB_MAX_BULK = 4 * 1024 * 1024,          // the largest bulk block taken from the other side by default
    QJJOB_MAX_HEADER = QJMSG_MAX_PAYLOAD - 12, // a new job's sub-packet fits one message
    QJJOB_MAX_INCOMING = 8,                    // the other side's jobs at once on a connection by default
};
enum : uint8_t { QJJOB_OUTGOING = 0, QJJOB_INCOMING = 1 };                                      // direction
enum : uint8_t { QJJOB_STATE_NEW = 0, QJJOB_RUNNING = 1, QJJOB_DONE = 2, QJJOB_ABANDONED = 3 }; // state

struct QjJobContext {
    // Sends one sub-packet; negative for a failure.
    int32_t (*send)(QjConnection* connection, const uint8_t* bytes, int32_t length) = nullptr;
    void (*created)(QjConnection* connection, QJJOB_ENTRY* job) = nullptr;
    void (*abandoned)(QjConnection* connection, QJJOB_ENTRY* job) = nullptr;
    void (*completed)(QjConnection* connection, QJJOB_ENTRY* job) = nullptr;
    // The largest bulk block the other side may announce (0: QJJOB_MAX_BULK); a larger
    // one is refused before anything is allocated for it.
    int32_t maxBulk = 0;
    // The other side's jobs running at once on one connection (0: QJJOB_MAX_INCOMING);
    // one more is refused, so that no peer sizes more than that many bulk blocks.
    int32_t maxIncoming = 0;
};

using QjJobList = QjList<QJJOB_ENTRY>;

// A tagged block "_QJJOB_ENTRY" with both buffers behind it.
struct QJJOB_ENTRY {
    QjJobContext* context;
    QJJOB_ENTRY* prev;
    QJJOB_ENTRY* next;
    QjJobList* list;
    QjConnection* connection;
    uint8_t direction;
    uint8_t state;
    uint16_t tag;
    uint8_t type;
    uint8_t* header;
    int32_t headerLength;
    uint8_t* bulk;
    int32_t bulkLength;
    int32_t moved; // bulk bytes sent (outgoing) or received (incoming) so far
    uint32_t made;
    uint32_t lastActivity;
};

// A new job on the list, copying header and bulk when given. An incoming job keeps the
// tag and starts running; an outgoing one takes the next program-wide job tag (from 1,
// skipping 0) and starts new. Its first step is sent at once (a failure removes it and
// gives none), then the created callback runs. None for a negative length, a header
// above QJJOB_MAX_HEADER or no memory.
QJJOB_ENTRY* job_Create(QjJobContext* context, QjJobList* list, QjConnection* connection, int32_t direction,
                        uint16_t tag, uint8_t type, const void* header, int32_t headerLength, const void* bulk,
                        int32_t bulkLength);
// Sends the sub-packet of the job's state; the send function's result (negative: failed).
int32_t job_Step(QJJOB_ENTRY* job);
// A completed job calls the completed callback; any other is abandoned first (the other
// side is told, unless it already was) and calls the abandoned callback; then the job is
// unlinked and freed.
void job_Remove(QJJOB_ENTRY* job);
// Removes every job of the list.
void job_RemoveAll(QjJobList* list);
// The job with that direction and tag, or none.
QJJOB_ENTRY* job_Find(QjJobList* list, int32_t direction, uint16_t tag);
// Handles one received JOBDATA payload; a malformed one is dropped.
void job_OnData(QjJobContext* context, QjJobList* list, QjConnection* connection, const uint8_t* payload,
                int32_t length);
