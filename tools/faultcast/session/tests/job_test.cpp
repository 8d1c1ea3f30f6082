/*
 * Runs two job lists against each other in memory and checks the raw sub-packets, the reported
 * events and the jobs left over. What a side sends goes through sendTo into its outbox; exchange
 * passes it to the other side's job_OnData, whose answers land in that side's outbox in turn.
 * Other tests feed hand-built bytes to one side alone. A sub-packet starts with its kind and a
 * two-byte tag, low byte first.
 */
#include "tools/faultcast/session/job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/faultcast/session/qjmem.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two sides of a connection, each with its job list; what a side sends waits in its
// outbox until the test hands it to the other side.
struct Side {
    QjJobContext context;
    QjJobList jobs;
    std::vector<Bytes> outbox;
    std::vector<std::string> events;
    int32_t sendResult = 0;
};

// The tests pass a Side's address as the connection, so a callback finds its Side by casting the
// handle back.
Side* sideOf(QjConnection* c) { return reinterpret_cast<Side*>(c); }
QjConnection* connOf(Side* s) { return reinterpret_cast<QjConnection*>(s); }

int32_t sendTo(QjConnection* c, const uint8_t* b, int32_t n)
{
    Side* s = sideOf(c);
    // A negative result plays a failed send: the bytes are not recorded and the caller gets the
    // error.
    if (s->sendResult >= 0)
        s->outbox.emplace_back(b, b + n);
    return s->sendResult;
}
// Gives the header, then bytes moved over bulk length, as in "created hd 0/0". An empty header
// leaves two spaces in a row, which is why some tests expect "abandoned  0/4".
std::string describe(const char* what, QJJOB_ENTRY* j)
{
    return std::string(what) + " " +
        std::string(reinterpret_cast<char*>(j->header), static_cast<size_t>(j->headerLength)) + " " +
        std::to_string(j->moved) + "/" + std::to_string(j->bulkLength);
}
void created(QjConnection* c, QJJOB_ENTRY* j) { sideOf(c)->events.push_back(describe("created", j)); }
void abandoned(QjConnection* c, QJJOB_ENTRY* j) { sideOf(c)->events.push_back(describe("abandoned", j)); }
void completed(QjConnection* c, QJJOB_ENTRY* j)
{
    std::string e = describe("completed", j);
    // An incoming job's bulk is what arrived, so it is added in brackets for comparison; without
    // bulk this gives "[]".
    if (j->direction == QJJOB_INCOMING)
        e += " [" + std::string(reinterpret_cast<char*>(j->bulk), static_cast<size_t>(j->bulkLength)) + "]";
    sideOf(c)->events.push_back(e);
}

class Job : public ::testing::Test {
protected:
    void SetUp() override
    {
        live = qjmem_Library()->blocks.count;
        for (Side* s : {&asker, &server})
            s->context = {sendTo, created, abandoned, completed, 0};
    }
    void TearDown() override
    {
        // Jobs a test left running are removed first, so that a block still counted beyond the
        // number taken in SetUp is a leak.
        job_RemoveAll(&asker.jobs);
        job_RemoveAll(&server.jobs);
        EXPECT_EQ(qjmem_Library()->blocks.count, live);
    }
    // Hands what from has sent to the other side, one sub-packet at a time, in turn, until
    // both are quiet; every sub-packet is kept in order in the log.
    void exchange()
    {
        // Ends after a pass in which both outboxes were empty. An answer added during a pass is
        // picked up in the same pass or the next one.
        for (bool moved = true; moved;) {
            moved = false;
            for (auto [from, to] : {std::pair{&asker, &server}, std::pair{&server, &asker}})
                if (!from->outbox.empty()) {
                    // A copy, because the erase destroys the element while the log and job_OnData
                    // still need the bytes.
                    const Bytes b = from->outbox.front();
                    from->outbox.erase(from->outbox.begin());
                    log.push_back(b);
                    job_OnData(&to->context, &to->jobs, connOf(to), b.data(), static_cast<int32_t>(b.size()));
                    moved = true;
                }
        }
    }
    int32_t live = 0;
    Side asker, server;
    std::vector<Bytes> log;
};

TEST_F(Job, a_job_without_bulk_completes_on_the_first_acknowledgement)
{
    QJJOB_ENTRY* j =
        job_Create(&asker.context, &asker.jobs, connOf(&asker), QJJOB_OUTGOING, 99, 7, "hd", 2, nullptr, 0);
    ASSERT_NE(j, nullptr);
    EXPECT_STREQ(qjmem_Tag(j), "_QJJOB_ENTRY");
    const uint16_t tag = j->tag;
    EXPECT_NE(tag, 99); // an outgoing job takes the next tag
    const uint8_t lo = static_cast<uint8_t>(tag), hi = static_cast<uint8_t>(tag >> 8);
    exchange();
    ASSERT_EQ(log.size(), 4u);
    // After kind and tag come the 7 given to job_Create, the header length 2 and the bulk length
    // 0, each length in four bytes with the low byte first, then the header itself. The fixed part
    // is thus 12 bytes.
    EXPECT_EQ(log[0], (Bytes{0, lo, hi, 7, 2, 0, 0, 0, 0, 0, 0, 0, 'h', 'd'})); // the request
    EXPECT_EQ(log[1], (Bytes{3, lo, hi}));                                      // it has arrived
    EXPECT_EQ(log[2], (Bytes{1, lo, hi, 0}));                                   // the asker ends it, completed
    EXPECT_EQ(log[3], (Bytes{4, lo, hi, 0}));                                   // so does the server
    EXPECT_EQ(asker.events, (std::vector<std::string>{"created hd 0/0", "completed hd 0/0"}));
    EXPECT_EQ(server.events, (std::vector<std::string>{"created hd 0/0", "completed hd 0/0 []"}));
    EXPECT_EQ(asker.jobs.count, 0);
    EXPECT_EQ(server.jobs.count, 0);
}

TEST_F(Job, bulk_data_moves_in_acknowledged_pieces_of_512_bytes)
{
    std::string bulk;
    // The letters repeat after 26, which does not divide 512, so pieces stored in the wrong order
    // would change the text compared below.
    for (int i = 0; i < 1100; ++i)
        bulk += static_cast<char>('a' + i % 26);
    ASSERT_NE(
        job_Create(&asker.context, &asker.jobs, connOf(&asker), QJJOB_OUTGOING, 0, 1, "report", 6, bulk.data(), 1100),
        nullptr);
    exchange();
    // request, ack, then three pieces each acknowledged, then both ends.
    ASSERT_EQ(log.size(), 10u);
    // 1100 bytes split into 512 + 512 + 76, each piece behind three bytes of kind and tag. The
    // pieces sit at even places in the log because an acknowledgement follows each one.
    EXPECT_EQ(log[2].size(), 3u + 512);
    EXPECT_EQ(log[4].size(), 3u + 512);
    EXPECT_EQ(log[6].size(), 3u + 76);
    EXPECT_EQ(log[7][0], QJJOB_ACK);
    // The asker's end repeats the tag of its request; its last byte is 0 for completed and 0xFF
    // for abandoned.
    EXPECT_EQ(log[8], (Bytes{1, log[0][1], log[0][2], 0}));
    ASSERT_EQ(server.events.size(), 2u);
    EXPECT_EQ(server.events[1], "completed report 1100/1100 [" + bulk + "]");
    EXPECT_EQ(asker.events.back(), "completed report 1100/1100");
}

TEST_F(Job, a_piece_beyond_the_announced_bulk_abandons_the_job)
{
    // Opens job 5 with no header and 4 bytes of bulk announced. The temporary Bytes lives until
    // the call returns, so its data pointer stays valid throughout.
    job_OnData(&server.context, &server.jobs, connOf(&server), Bytes{0, 5, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0}.data(), 12);
    ASSERT_EQ(server.jobs.count, 1);
    server.outbox.clear();
    // Five bytes against the four announced: the piece is rejected whole, so the event still shows
    // 0 of 4 moved.
    const Bytes piece = {2, 5, 0, 'a', 'b', 'c', 'd', 'e'};
    job_OnData(&server.context, &server.jobs, connOf(&server), piece.data(), static_cast<int32_t>(piece.size()));
    EXPECT_EQ(server.jobs.count, 0);
    EXPECT_EQ(server.outbox, (std::vector<Bytes>{{4, 5, 0, 0xFF}}));
    EXPECT_EQ(server.events.back(), "abandoned  0/4");
}

TEST_F(Job, an_announced_bulk_above_the_limit_is_refused_before_anything_is_allocated)
{
    server.context.maxBulk = 1000;
    // Counted before the request, so that an entry or buffer left behind by the refusal would
    // show. The refusal still sends an abandoned end, so the asker learns of it.
    const int32_t blocks = qjmem_Library()->blocks.count;
    const Bytes ask = {0, 6, 0, 1, 0, 0, 0, 0, 0xE9, 0x03, 0, 0}; // 1001 bytes
    job_OnData(&server.context, &server.jobs, connOf(&server), ask.data(), static_cast<int32_t>(ask.size()));
    EXPECT_EQ(qjmem_Library()->blocks.count, blocks);
    EXPECT_EQ(server.jobs.count, 0);
    EXPECT_EQ(server.outbox, (std::vector<Bytes>{{4, 6, 0, 0xFF}}));
    // At the limit it is taken.
    const Bytes fits = {0, 7, 0, 1, 0, 0, 0, 0, 0xE8, 0x03, 0, 0};
    job_OnData(&server.context, &server.jobs, connOf(&server), fits.data(), static_cast<int32_t>(fits.size()));
    EXPECT_EQ(server.jobs.count, 1);
    EXPECT_EQ(server.jobs.head->bulkLength, 1000);
}

TEST_F(Job, the_default_limit_bounds_a_huge_announcement)
{
    // The largest length four bytes can hold. The test sets no maxBulk of its own, and the request
    // must still end in one answer and no job.
    const Bytes ask = {0, 6, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    job_OnData(&server.context, &server.jobs, connOf(&server), ask.data(), static_cast<int32_t>(ask.size()));
    EXPECT_EQ(server.jobs.count, 0);
    EXPECT_EQ(server.outbox.size(), 1u);
}

TEST_F(Job, one_job_past_the_limit_of_the_other_sides_jobs_is_refused)
{
    server.context.maxIncoming = 2;
    // A job of the server's own does not count against the other side's.
    ASSERT_NE(job_Create(&server.context, &server.jobs, connOf(&server), QJJOB_OUTGOING, 0, 1, "o", 1, nullptr, 0),
              nullptr);
    // Drops the request of the server's own job, leaving just the answers to the three requests
    // below.
    server.outbox.clear();
    for (uint8_t tag : {1, 2, 3}) {
        const Bytes ask = {0, tag, 0, 1, 0, 0, 0, 0, 0x10, 0, 0, 0};
        job_OnData(&server.context, &server.jobs, connOf(&server), ask.data(), static_cast<int32_t>(ask.size()));
    }
    // The server's own job plus tags 1 and 2.
    EXPECT_EQ(server.jobs.count, 3);
    // The first two are acknowledged, the third is ended as abandoned.
    EXPECT_EQ(server.outbox, (std::vector<Bytes>{{3, 1, 0}, {3, 2, 0}, {4, 3, 0, 0xFF}}));
}

TEST_F(Job, the_default_limit_of_the_other_sides_jobs)
{
    // The loop includes its bound and so sends one request too many: nine, with tags 10 to 18.
    // Eight are kept and the last, tag 18, is refused.
    for (int i = 0; i <= QJJOB_MAX_INCOMING; ++i) {
        const Bytes ask = {0, static_cast<uint8_t>(10 + i), 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        job_OnData(&server.context, &server.jobs, connOf(&server), ask.data(), static_cast<int32_t>(ask.size()));
    }
    EXPECT_EQ(server.jobs.count, 8);
    EXPECT_EQ(server.outbox.back(), (Bytes{4, 18, 0, 0xFF}));
}

TEST_F(Job, a_header_longer_than_the_sub_packet_is_dropped)
{
    // Announces a 9-byte header but carries one byte of it. Unlike a request over a limit, a
    // malformed one gets no answer.
    const Bytes ask = {0, 6, 0, 1, 9, 0, 0, 0, 0, 0, 0, 0, 'h'};
    job_OnData(&server.context, &server.jobs, connOf(&server), ask.data(), static_cast<int32_t>(ask.size()));
    EXPECT_EQ(server.jobs.count, 0);
    EXPECT_TRUE(server.outbox.empty());
}

TEST_F(Job, an_end_before_all_bulk_has_come_is_no_completion)
{
    job_OnData(&server.context, &server.jobs, connOf(&server), Bytes{0, 5, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0}.data(), 12);
    job_OnData(&server.context, &server.jobs, connOf(&server), Bytes{2, 5, 0, 'a', 'b'}.data(), 5);
    server.outbox.clear();
    // The end claims completion, but 2 of 4 bytes have come. The server goes by its own count,
    // reports the job abandoned and answers with 0xFF.
    job_OnData(&server.context, &server.jobs, connOf(&server), Bytes{1, 5, 0, 0}.data(), 4);
    EXPECT_EQ(server.jobs.count, 0);
    EXPECT_EQ(server.events.back(), "abandoned  2/4");
    EXPECT_EQ(server.outbox, (std::vector<Bytes>{{4, 5, 0, 0xFF}}));
}

TEST_F(Job, a_server_that_abandons_ends_the_askers_job_as_abandoned)
{
    QJJOB_ENTRY* j = job_Create(&asker.context, &asker.jobs, connOf(&asker), QJJOB_OUTGOING, 0, 1, "x", 1, "bulk", 4);
    // Kind 4 is the end as the server sends it; the asker's own end is kind 1. The tag is taken
    // from the job because job_Create chose it.
    const Bytes end = {4, static_cast<uint8_t>(j->tag), static_cast<uint8_t>(j->tag >> 8), 0xFF};
    asker.outbox.clear();
    job_OnData(&asker.context, &asker.jobs, connOf(&asker), end.data(), 4);
    EXPECT_EQ(asker.jobs.count, 0);
    EXPECT_EQ(asker.events.back(), "abandoned x 0/4");
    EXPECT_TRUE(asker.outbox.empty()); // nothing goes back to a server that has ended it
}

TEST_F(Job, removing_a_running_job_tells_the_other_side_once)
{
    QJJOB_ENTRY* j = job_Create(&asker.context, &asker.jobs, connOf(&asker), QJJOB_OUTGOING, 0, 1, "x", 1, "bulk", 4);
    asker.outbox.clear();
    // Read before job_Remove, after which j must not be used.
    const uint16_t tag = j->tag;
    job_Remove(j);
    EXPECT_EQ(asker.outbox, (std::vector<Bytes>{{1, static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), 0xFF}}));
    EXPECT_EQ(asker.events.back(), "abandoned x 0/4");
}

TEST_F(Job, a_first_step_that_cannot_be_sent_gives_no_job)
{
    // With the send failing, job_Create has to undo its work: no job on the list and no created
    // event, as the caller gets no entry either.
    asker.sendResult = -1;
    EXPECT_EQ(job_Create(&asker.context, &asker.jobs, connOf(&asker), QJJOB_OUTGOING, 0, 1, "x", 1, nullptr, 0),
              nullptr);
    EXPECT_EQ(asker.jobs.count, 0);
    EXPECT_TRUE(asker.events.empty());
}

TEST_F(Job, a_header_too_large_for_one_message_is_refused)
{
    // One byte over the limit gives no job; the limit itself passes and makes a request of the 12
    // fixed bytes plus the header.
    const std::string header(QJJOB_MAX_HEADER + 1, 'h');
    EXPECT_EQ(job_Create(&asker.context, &asker.jobs, connOf(&asker), QJJOB_OUTGOING, 0, 1, header.data(),
                         QJJOB_MAX_HEADER + 1, nullptr, 0),
              nullptr);
    EXPECT_NE(job_Create(&asker.context, &asker.jobs, connOf(&asker), QJJOB_OUTGOING, 0, 1, header.data(),
                         QJJOB_MAX_HEADER, nullptr, 0),
              nullptr);
    EXPECT_EQ(asker.outbox.back().size(), 12u + QJJOB_MAX_HEADER);
}

TEST_F(Job, sub_packets_for_unknown_jobs_are_dropped)
{
    // Five different kinds, all for tag 9, which no request has opened. An answer or event here
    // would mean a stray sub-packet can act on a job that does not exist.
    for (const Bytes& b : {Bytes{1, 9, 0, 0}, Bytes{2, 9, 0, 'a'}, Bytes{3, 9, 0}, Bytes{4, 9, 0, 0}, Bytes{7, 9, 0}})
        job_OnData(&server.context, &server.jobs, connOf(&server), b.data(), static_cast<int32_t>(b.size()));
    EXPECT_TRUE(server.outbox.empty());
    EXPECT_TRUE(server.events.empty());
}

} // namespace
