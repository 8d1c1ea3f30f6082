/*
 * Moves a request header and a bulk block to the other side in lockstep: job_Step sends what the
 * job's state calls for, and job_OnData turns a received sub-packet into a state change and, as a
 * rule, the next step. The requester sends one piece per acknowledgement and then an end; the
 * serving side stores each piece, acknowledges it and answers the end with its own. Jobs stay on
 * the caller's list until job_Remove has run the closing callback and freed them.
 */
#include "tools/faultcast/session/job.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "tools/faultcast/session/qjmem.h"

namespace {

uint16_t s_nextTag = 1;

uint16_t takeTag()
{
    const uint16_t t = s_nextTag;
    // After 65535 the sum wraps to 0, so the next tag is 1.
    s_nextTag = static_cast<uint16_t>(t + 1) ? static_cast<uint16_t>(t + 1) : 1;
    return t;
}

// Fails when the sub-packet does not fit one message or the context has no send function, so
// without one no job can be created.
int32_t sendSub(QjJobContext* ctx, QjConnection* conn, const QjJobData& d)
{
    uint8_t buf[QJMSG_MAX_PAYLOAD];
    const int32_t n = qjpacket_WriteJobData(buf, d);
    if (n < 0 || !ctx || !ctx->send)
        return -1;
    return ctx->send(conn, buf, n);
}

// Ends a job this side decided to give up: the other side is told, then it goes.
void abandon(QJJOB_ENTRY* j)
{
    // The state is set first: it makes job_Step send the end with status -1 and keeps job_Remove
    // from sending it a second time.
    j->state = QJJOB_ABANDONED;
    job_Step(j);
    job_Remove(j);
}

} // namespace

QJJOB_ENTRY* job_Create(QjJobContext* context, QjJobList* list, QjConnection* connection, int32_t direction,
                        uint16_t tag, uint8_t type, const void* header, int32_t headerLength, const void* bulk,
                        int32_t bulkLength)
{
    if (!list || headerLength < 0 || bulkLength < 0 || headerLength > QJJOB_MAX_HEADER)
        return nullptr;
    // Summed in 64 bits, because header and bulk together could overflow an int32_t before the
    // limit is tested.
    const int64_t total = static_cast<int64_t>(sizeof(QJJOB_ENTRY)) + headerLength + bulkLength;
    if (total > INT32_MAX)
        return nullptr;
    void* mem = qjmem_Alloc(static_cast<int32_t>(total), QJMEM_ZERO, "_QJJOB_ENTRY");
    if (!mem)
        return nullptr;
    QJJOB_ENTRY* j = new (mem) QJJOB_ENTRY{};
    j->context = context;
    j->list = list;
    j->connection = connection;
    j->direction = direction == QJJOB_INCOMING ? QJJOB_INCOMING : QJJOB_OUTGOING;
    j->type = type;
    // Entry, header and bulk share one block, so a single free releases all three. Without a
    // source the bulk area stays zeroed until pieces arrive.
    j->header = reinterpret_cast<uint8_t*>(j + 1);
    j->headerLength = headerLength;
    j->bulk = j->header + headerLength;
    j->bulkLength = bulkLength;
    if (header && headerLength)
        std::memcpy(j->header, header, static_cast<size_t>(headerLength));
    if (bulk && bulkLength)
        std::memcpy(j->bulk, bulk, static_cast<size_t>(bulkLength));
    // An incoming job must keep the requester's tag, by which the replies are matched; for an
    // outgoing one the tag argument is ignored.
    if (j->direction == QJJOB_INCOMING) {
        j->tag = tag;
        j->state = QJJOB_RUNNING;
    } else {
        j->tag = takeTag();
        j->state = QJJOB_STATE_NEW;
    }
    j->made = j->lastActivity = plat_GetTickCount();
    qjlist_Append(list, j);
    if (job_Step(j) < 0) {
        // Taken down by hand and not with job_Remove, which would report as abandoned a job whose
        // created callback never ran.
        qjlist_Unlink(list, j);
        qjmem_Free(j);
        return nullptr;
    }
    if (context && context->created)
        context->created(connection, j);
    return j;
}

int32_t job_Step(QJJOB_ENTRY* j)
{
    if (!j)
        return -1;
    const bool in = j->direction == QJJOB_INCOMING;
    QjJobData d;
    d.tag = j->tag;
    int32_t piece = 0;
    switch (j->state) {
    case QJJOB_STATE_NEW:
        d.kind = QJJOB_NEW;
        d.jobType = j->type;
        d.bulkLength = static_cast<uint32_t>(j->bulkLength);
        d.bytes = {j->header, static_cast<size_t>(j->headerLength)};
        break;
    case QJJOB_RUNNING:
        if (in) {
            d.kind = QJJOB_ACK;
        } else {
            d.kind = QJJOB_BULK;
            // With pieces of 512 bytes, a block of 1000 goes out as 512 and then 488.
            piece = std::min<int32_t>(QJJOB_PIECE, j->bulkLength - j->moved);
            d.bytes = {j->bulk + j->moved, static_cast<size_t>(piece)};
        }
        break;
    default:
        d.kind = in ? QJJOB_SERVEREND : QJJOB_END;
        d.status = j->state == QJJOB_DONE ? 0 : -1;
        break;
    }
    const int32_t rc = sendSub(j->context, j->connection, d);
    if (rc >= 0) {
        // Counted only after a successful send, so a failed piece is sent from the same place at
        // the next step.
        j->moved += piece;
        j->lastActivity = plat_GetTickCount();
    }
    return rc;
}

void job_Remove(QJJOB_ENTRY* j)
{
    if (!j)
        return;
    QjJobContext* ctx = j->context;
    // The callbacks run while the job is still linked and its buffers valid; the pointer is dead
    // once this function returns.
    if (j->state == QJJOB_DONE) {
        if (ctx && ctx->completed)
            ctx->completed(j->connection, j);
    } else {
        if (j->state != QJJOB_ABANDONED) {
            j->state = QJJOB_ABANDONED;
            job_Step(j);
        }
        if (ctx && ctx->abandoned)
            ctx->abandoned(j->connection, j);
    }
    qjlist_Unlink(j->list, j);
    qjmem_Free(j);
}

void job_RemoveAll(QjJobList* list)
{
    while (list && list->head)
        job_Remove(list->head);
}

QJJOB_ENTRY* job_Find(QjJobList* list, int32_t direction, uint16_t tag)
{
    if (!list)
        return nullptr;
    // Direction is part of the key because each side numbers its own jobs: both may have a tag 1
    // on this list.
    for (QJJOB_ENTRY* j = list->head; j; j = j->next)
        if (j->direction == direction && j->tag == tag)
            return j;
    return nullptr;
}

void job_OnData(QjJobContext* context, QjJobList* list, QjConnection* connection, const uint8_t* payload,
                int32_t length)
{
    QjJobData d;
    if (!list || !payload || length < 0 || qjpacket_ReadJobData({payload, static_cast<size_t>(length)}, &d) != 0)
        return;
    const uint32_t now = plat_GetTickCount();
    switch (d.kind) {
    case QJJOB_NEW: {
        // A repeated announcement is dropped, so it neither restarts the job nor counts against
        // the limit.
        if (job_Find(list, QJJOB_INCOMING, d.tag))
            return;
        const uint32_t limit = context && context->maxBulk > 0 ? static_cast<uint32_t>(context->maxBulk)
                                                               : static_cast<uint32_t>(QJJOB_MAX_BULK);
        const int32_t most = context && context->maxIncoming > 0 ? context->maxIncoming : QJJOB_MAX_INCOMING;
        int32_t running = 0;
        for (const QJJOB_ENTRY* j = list->head; j; j = j->next)
            running += j->direction == QJJOB_INCOMING;
        // The announced size is the other side's word: bounded before it sizes anything.
        if (d.bulkLength > limit || running >= most ||
            !job_Create(context, list, connection, QJJOB_INCOMING, d.tag, d.jobType, d.bytes.data(),
                        static_cast<int32_t>(d.bytes.size()), nullptr, static_cast<int32_t>(d.bulkLength))) {
            // Built by hand, since a refused job has no entry for job_Step to work from.
            QjJobData no;
            no.kind = QJJOB_SERVEREND;
            no.tag = d.tag;
            no.status = -1;
            sendSub(context, connection, no);
        }
        return;
    }
    case QJJOB_END: {
        QJJOB_ENTRY* j = job_Find(list, QJJOB_INCOMING, d.tag);
        if (!j)
            return;
        // Completed only with all of its bulk data: a short block is no result.
        j->state = d.status >= 0 && j->moved == j->bulkLength ? QJJOB_DONE : QJJOB_ABANDONED;
        // Answers with 0 or -1 according to the state just set. An end after 512 of 1000 bytes is
        // answered with -1, whatever status it carried.
        job_Step(j);
        job_Remove(j);
        return;
    }
    case QJJOB_BULK: {
        QJJOB_ENTRY* j = job_Find(list, QJJOB_INCOMING, d.tag);
        if (!j)
            return;
        j->lastActivity = now;
        // moved never exceeds bulkLength, so the difference is not negative and is exactly the
        // room left.
        if (d.bytes.size() > static_cast<size_t>(j->bulkLength - j->moved)) {
            abandon(j); // more than was announced
            return;
        }
        if (!d.bytes.empty())
            std::memcpy(j->bulk + j->moved, d.bytes.data(), d.bytes.size());
        j->moved += static_cast<int32_t>(d.bytes.size());
        // Acknowledges the piece. The job stays running even with all its bulk in, until the
        // requester's end arrives.
        job_Step(j);
        return;
    }
    case QJJOB_ACK: {
        QJJOB_ENTRY* j = job_Find(list, QJJOB_OUTGOING, d.tag);
        if (!j)
            return;
        j->lastActivity = now;
        if (j->state == QJJOB_STATE_NEW)
            j->state = QJJOB_RUNNING;
        // Tested after the change to running, so a job without bulk is done at its first
        // acknowledgement. The step below then sends the end, and the job waits on the list for
        // the server's.
        if (j->state == QJJOB_RUNNING && j->moved >= j->bulkLength)
            j->state = QJJOB_DONE;
        job_Step(j);
        return;
    }
    case QJJOB_SERVEREND: {
        QJJOB_ENTRY* j = job_Find(list, QJJOB_OUTGOING, d.tag);
        if (!j)
            return;
        // The server has ended it: its status decides, and nothing more is sent back.
        j->state = d.status >= 0 ? QJJOB_DONE : QJJOB_ABANDONED;
        job_Remove(j);
        return;
    }
    default:
        return;
    }
}
