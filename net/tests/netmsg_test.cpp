/*
 * Exercises the message layer from the frame bytes up to whole conversations between queues. On
 * the sending side messages enter a queue with a send count, `netmsg_BuildPacket` frames them
 * behind an 8-byte header, and `netmsg_PacketDone` must follow to advance the sequence once the
 * packet has gone out. On the receiving side `netmsg_ReadPacket` checks the sequence, applies the
 * acknowledgement, skips reliable messages already seen and dispatches the rest to the recorder.
 * Further tests cover the handler index, keep-alive, the in-memory loopback, the meter and the
 * join data. Several of these work on globals, so fixtures or the tests themselves reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "net/tests/netmsg_recorder.h"

namespace {

// The caller owns the queue. Owner 7 is the value the reset test looks for.
std::unique_ptr<NetMsgQueue> newQueue()
{
    auto q = std::make_unique<NetMsgQueue>();
    netmsg_ResetQueue(q.get(), 7);
    return q;
}

// Lays out the header as the packet sequence and then the acknowledgement, four bytes each with
// the low byte first. Frames are appended unchecked, which lets tests build broken ones.
std::vector<uint8_t> packet(uint32_t seq, uint32_t ack, std::vector<uint8_t> frames)
{
    std::vector<uint8_t> p = {(uint8_t)seq, (uint8_t)(seq >> 8), (uint8_t)(seq >> 16), (uint8_t)(seq >> 24),
                              (uint8_t)ack, (uint8_t)(ack >> 8), (uint8_t)(ack >> 16), (uint8_t)(ack >> 24)};
    for (uint8_t b : frames)
        p.push_back(b);
    return p;
}

// Gives the number of messages dispatched, or -1 when the packet is not read. The client slot can
// be null here because the recording handlers do not use it.
int32_t read(NetMsgQueue* q, const std::vector<uint8_t>& p)
{
    return netmsg_ReadPacket(q, recorder_Index(), nullptr, p.data(), (int32_t)p.size());
}

class NetMsg : public ::testing::Test {
protected:
    // The recorder's list is shared by the whole process, so it is emptied before a test counts
    // its entries.
    void SetUp() override { recorder_Messages().clear(); }
};

// ---- framing ----

struct FrameCase {
    int32_t length;
    bool reliable;
    uint8_t type;
    uint16_t relSeq;
    std::vector<uint8_t> header; // every byte in front of the payload
};

// Gives 1, 8, 15 and so on, wrapping at 256. As 7 is odd, any 256 bytes in a row differ from each
// other, so a payload copied one byte off shows up.
std::vector<uint8_t> payloadOf(int32_t n)
{
    std::vector<uint8_t> p((size_t)n);
    for (int32_t i = 0; i < n; ++i)
        p[(size_t)i] = (uint8_t)(i * 7 + 1);
    return p;
}

class FrameBytes : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameBytes, writer_gives_these_exact_bytes)
{
    const FrameCase& c = GetParam();
    const std::vector<uint8_t> payload = payloadOf(c.length);
    std::vector<uint8_t> want = c.header;
    want.insert(want.end(), payload.begin(), payload.end());
    // The filler shows where writing stopped. The buffer is larger than the longest frame, 6
    // header bytes and 2048 of payload.
    std::vector<uint8_t> buf(4096, 0xEE);
    const int32_t n = netmsg_EncodeHeader(buf.data(), (int32_t)buf.size(), c.reliable ? NETMSG_F_RELIABLE : 0, c.type,
                                          c.relSeq, payload.data(), c.length);
    // Has to stop the test on failure, because `n` is used as an offset below and -1 would point
    // in front of the buffer.
    ASSERT_EQ(n, (int32_t)want.size());
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + n), want);
    EXPECT_EQ(buf[(size_t)n], 0xEE); // nothing written behind the frame
}

// The first byte says which fields follow: 0x80 a one-byte length, 0x40 a two-byte length, 0x20 a
// reliable sequence. Length 255 still fits one byte, and 256 is the first to need two (0x00,
// 0x01). Sequence 32000 is 0x7D00 and is written 0x00, 0x7D. An unreliable frame leaves the
// sequence out even though one is passed in.
INSTANTIATE_TEST_SUITE_P(Cases, FrameBytes,
                         ::testing::Values(FrameCase{0, false, 9, 0x1234, {0x00, 0x09}},
                                           FrameCase{0, true, 9, 0x1234, {0x20, 0x09, 0x34, 0x12}},
                                           FrameCase{1, false, 9, 0x1234, {0x80, 0x09, 0x01}},
                                           FrameCase{1, true, 9, 0x1234, {0xA0, 0x09, 0x01, 0x34, 0x12}},
                                           FrameCase{255, false, 9, 0x1234, {0x80, 0x09, 0xFF}},
                                           FrameCase{255, true, 255, 32000, {0xA0, 0xFF, 0xFF, 0x00, 0x7D}},
                                           FrameCase{256, false, 9, 0x1234, {0x40, 0x09, 0x00, 0x01}},
                                           FrameCase{256, true, 0, 1, {0x60, 0x00, 0x00, 0x01, 0x01, 0x00}},
                                           FrameCase{2048, true, 65, 0x1234, {0x60, 0x41, 0x00, 0x08, 0x34, 0x12}}),
                         [](const auto& info) {
                             return "len" + std::to_string(info.param.length) +
                                 (info.param.reliable ? "_reliable" : "_unreliable") + "_type" +
                                 std::to_string(info.param.type);
                         });

TEST(NetMsgPacket, built_packet_has_these_exact_bytes)
{
    auto q = std::make_unique<NetMsgQueue>();
    netmsg_ResetQueue(q.get(), 0);
    // Set by hand so that the acknowledgement field of the header has a visible value.
    q->highestRecv = 7;
    const uint8_t a = 0xAA, c[2] = {1, 2};
    netmsg_Queue(q.get(), 3, 1, -1, &a, 1);     // reliable sequence 1, until acknowledged
    netmsg_Queue(q.get(), 4, 0, 1, nullptr, 0); // sequence 2, not reliable: no sequence field
    netmsg_Queue(q.get(), 200, 1, 1, c, 2);     // sequence 3, reliable flag with a count
    uint8_t buf[NETMSG_PACKET_MAX];
    int32_t n = netmsg_BuildPacket(q.get(), buf, sizeof buf);
    // Eight header bytes, then frames of 6, 2 and 7 bytes, 23 in all. The unreliable message used
    // up sequence 2 without showing it, so the third one carries 3.
    const std::vector<uint8_t> first = {1, 0,    0,    0, 7,    0,   0, 0, 0xA0, 3, 1, 1,
                                        0, 0xAA, 0x00, 4, 0xA0, 200, 2, 3, 0,    1, 2};
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + n), first);
    // Reports the packet as sent. That uses up the two messages with count 1, while the one with
    // count -1 stays and goes out again under its old reliable sequence, by which the receiver can
    // tell it is a repeat.
    netmsg_PacketDone(q.get(), 1);
    n = netmsg_BuildPacket(q.get(), buf, sizeof buf);
    const std::vector<uint8_t> second = {2, 0, 0, 0, 7, 0, 0, 0, 0xA0, 3, 1, 1, 0, 0xAA};
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + n), second);
}

TEST(NetMsgFrame, writer_refuses_what_does_not_fit)
{
    uint8_t payload[2049] = {};
    uint8_t buf[16];
    // An unreliable frame with a one-byte length has 3 header bytes. A payload of 12 gives 15, 13
    // fills the 16 bytes exactly, and 14 would need 17.
    EXPECT_EQ(netmsg_EncodeHeader(buf, sizeof buf, 0, 1, 0, payload, 12), 15);
    EXPECT_EQ(netmsg_EncodeHeader(buf, sizeof buf, 0, 1, 0, payload, 13), 16);
    EXPECT_EQ(netmsg_EncodeHeader(buf, sizeof buf, 0, 1, 0, payload, 14), -1);
    // There is ample room here, so the refusal comes from the 2048-byte payload limit alone.
    std::vector<uint8_t> big(8192);
    EXPECT_EQ(netmsg_EncodeHeader(big.data(), (int32_t)big.size(), 0, 1, 0, payload, 2049), -1);
}

// ---- queue ----

TEST(NetMsgQueueTest, reset_gives_free_entries_and_first_sequence)
{
    auto q = newQueue();
    EXPECT_EQ(q->freeList.count, 256u);
    EXPECT_EQ(q->sendList.count, 0u);
    // The sequence starts at 1 because a fresh receiver has 0 as its highest and takes only newer
    // packets.
    EXPECT_EQ(q->packetSeq, 1u);
    EXPECT_EQ(q->highestRecv, 0u);
    EXPECT_EQ(q->owner, 7u);
    EXPECT_EQ(q->blocked, 0);
}

TEST(NetMsgQueueTest, payload_over_2048_is_refused)
{
    auto q = newQueue();
    std::vector<uint8_t> p(2049);
    // A refused message takes no entry, so the count below is 1 after the two calls.
    EXPECT_EQ(netmsg_Queue(q.get(), 1, 1, -1, p.data(), 2049), -1);
    EXPECT_EQ(netmsg_Queue(q.get(), 1, 1, -1, p.data(), 2048), 0);
    EXPECT_EQ(q->sendList.count, 1u);
}

TEST(NetMsgQueueTest, reliable_sequence_wraps_from_32000_to_1)
{
    auto q = newQueue();
    // The field holds the last sequence handed out, so the next message gets 32000. After the wrap
    // 0 is left out and numbering goes on with 1.
    q->relSeq = 31999;
    uint8_t b = 0;
    netmsg_Queue(q.get(), 1, 1, -1, &b, 1);
    netmsg_Queue(q.get(), 1, 1, -1, &b, 1);
    netmsg_Queue(q.get(), 1, 1, -1, &b, 1);
    // The lists are chained by entry index rather than by pointer, and a negative index ends them.
    const int16_t i = q->sendList.first;
    EXPECT_EQ(q->entries[i].relSeq, 32000);
    EXPECT_EQ(q->entries[q->entries[i].next].relSeq, 1);
    EXPECT_EQ(q->entries[q->sendList.last].relSeq, 2);
}

TEST(NetMsgQueueTest, send_count_minus_one_forces_the_reliable_flag)
{
    auto q = newQueue();
    // Count -1 means resend until acknowledged. The receiver needs the reliable sequence to drop
    // the repeats, so the flag is set even though the caller passed 0. A count of 3 leaves the
    // flags as given.
    netmsg_Queue(q.get(), 1, 0, -1, nullptr, 0);
    netmsg_Queue(q.get(), 1, 0, 3, nullptr, 0);
    EXPECT_EQ(q->entries[q->sendList.first].flags, 1u);
    EXPECT_EQ(q->entries[q->sendList.last].flags, 0u);
}

TEST(NetMsgQueueTest, full_queue_evicts_smallest_count_oldest_first)
{
    auto q = newQueue();
    for (int i = 0; i < 256; ++i) {
        const uint8_t id = (uint8_t)i;
        // Entries 10 and 20 carry count 2, entry 30 count 5; the rest must be delivered.
        const int count = i == 10 || i == 20 ? 2 : i == 30 ? 5 : -1;
        ASSERT_EQ(netmsg_Queue(q.get(), 1, 0, count, &id, 1), 0);
    }
    const uint8_t a = 0xF0, b = 0xF1, c = 0xF2;
    // Entries 10 and 20 tie at count 2 and the older one goes. Each newcomer has count 1 and is
    // therefore the next to be evicted, so of the three only the last remains, while 20 and 30
    // survive.
    EXPECT_EQ(netmsg_Queue(q.get(), 2, 0, 1, &a, 1), 0); // replaces entry 10
    EXPECT_EQ(netmsg_Queue(q.get(), 2, 0, 1, &b, 1), 0); // the newcomer (count 1) is now smallest
    EXPECT_EQ(netmsg_Queue(q.get(), 2, 0, 1, &c, 1), 0); // the next newcomer
    std::vector<int> order;                              // old entries by id, newcomers as 1000 + their byte
    // Adding 1000 keeps the newcomer with byte 0xF0 apart from old entry 240, which has the same
    // byte.
    for (int16_t k = q->sendList.first; k >= 0; k = q->entries[k].next)
        order.push_back(q->entries[k].type == 2 ? 1000 + q->entries[k].payload[0] : q->entries[k].payload[0]);
    ASSERT_EQ(order.size(), 256u);
    EXPECT_EQ(std::count(order.begin(), order.end(), 10), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), 20), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), 30), 1);
    EXPECT_EQ(order.back(), 1000 + 0xF2);
    EXPECT_EQ(std::count(order.begin(), order.end(), 1000 + 0xF0), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), 1000 + 0xF1), 0);
}

TEST(NetMsgQueueTest, queue_of_must_deliver_refuses_unreliable_and_blocks_on_must_deliver)
{
    auto q = newQueue();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(netmsg_Queue(q.get(), 1, 1, -1, nullptr, 0), 0);
    // Nothing can be evicted, so the newcomer is refused. Losing an unreliable message is
    // tolerable and does not block the queue.
    EXPECT_EQ(netmsg_Queue(q.get(), 1, 0, 1, nullptr, 0), -1);
    EXPECT_EQ(q->blocked, 0);
    // A message that must arrive has no room, so delivery can no longer be kept up and the queue
    // closes for good as far as this test goes.
    EXPECT_EQ(netmsg_Queue(q.get(), 1, 1, -1, nullptr, 0), -1);
    EXPECT_EQ(q->blocked, 1);
    // Blocked: every message is dropped as success and no packet is built.
    EXPECT_EQ(netmsg_Queue(q.get(), 1, 0, 1, nullptr, 0), 0);
    uint8_t buf[NETMSG_PACKET_MAX];
    // An owed acknowledgement would normally produce a bare 8-byte packet, so the 0 below comes
    // from the block and not from having nothing to send.
    q->ackNow = 1;
    EXPECT_EQ(netmsg_BuildPacket(q.get(), buf, sizeof buf), 0);
}

// ---- sending ----

TEST(NetMsgQueueTest, send_count_n_travels_in_n_packets_and_zero_in_one)
{
    auto q = newQueue();
    netmsg_Queue(q.get(), 1, 0, 3, nullptr, 0);
    netmsg_Queue(q.get(), 2, 0, 0, nullptr, 0);
    uint8_t buf[NETMSG_PACKET_MAX];
    std::vector<int32_t> lengths;
    for (int i = 0; i < 4; ++i) {
        lengths.push_back(netmsg_BuildPacket(q.get(), buf, sizeof buf));
        netmsg_PacketDone(q.get(), 1);
    }
    // The first packet has the header and two 2-byte frames, 12 bytes. The message with count 0 is
    // gone after that, the one with count 3 fills two more packets of 10, and the fourth build has
    // nothing left.
    EXPECT_EQ(lengths, (std::vector<int32_t>{12, 10, 10, 0}));
}

TEST(NetMsgQueueTest, empty_flush_sends_nothing_and_keeps_the_sequence)
{
    auto q = newQueue();
    uint8_t buf[NETMSG_PACKET_MAX];
    EXPECT_EQ(netmsg_BuildPacket(q.get(), buf, sizeof buf), 0);
    EXPECT_EQ(q->packetSeq, 1u);
    // An owed acknowledgement is reason enough to send a packet with no messages. Sending it
    // settles the debt and uses up a sequence number.
    q->ackNow = 1;
    EXPECT_EQ(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
    netmsg_PacketDone(q.get(), 1);
    EXPECT_EQ(q->packetSeq, 2u);
    EXPECT_EQ(q->ackNow, 0);
}

TEST(NetMsgQueueTest, failed_send_keeps_the_sequence)
{
    auto q = newQueue();
    netmsg_Queue(q.get(), 1, 0, -1, nullptr, 0);
    uint8_t buf[NETMSG_PACKET_MAX];
    EXPECT_GT(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
    // Building a packet does not advance the sequence by itself. After a failed send the next
    // packet carries number 1 again, so the receiver sees no gap.
    netmsg_PacketDone(q.get(), 0);
    EXPECT_EQ(q->packetSeq, 1u);
}

TEST(NetMsgQueueTest, packet_closes_after_the_message_that_passes_1024)
{
    auto q = newQueue();
    std::vector<uint8_t> p(300, 1);
    for (int i = 0; i < 5; ++i)
        netmsg_Queue(q.get(), 1, 0, 1, p.data(), 300); // 304 bytes framed each
    uint8_t buf[NETMSG_PACKET_MAX];
    // A 300-byte payload needs a two-byte length, hence 4 + 300. After three messages the packet
    // stands at 920 bytes and still takes another, which brings it to 1224 and closes it. The
    // limit is looked at between messages, so a packet can run past 1024 and the buffer must have
    // room for that.
    EXPECT_EQ(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8 + 4 * 304);
    netmsg_PacketDone(q.get(), 1);
    EXPECT_EQ(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8 + 304);
}

TEST(NetMsgQueueTest, header_carries_sequence_and_highest_received)
{
    auto q = newQueue();
    // The four bytes of each number differ, so a wrong byte order cannot pass.
    q->packetSeq = 0x01020304;
    q->highestRecv = 0xA0B0C0D0;
    q->ackNow = 1;
    uint8_t buf[NETMSG_PACKET_MAX];
    ASSERT_EQ(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
    const uint8_t want[8] = {4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(std::memcmp(buf, want, 8), 0);
}

// An entry remembers the first packet it travelled in, and an acknowledgement of that packet or a
// later one frees it.
TEST(NetMsgQueueTest, acknowledgement_frees_entries_first_sent_at_or_before_it)
{
    auto q = newQueue();
    uint8_t buf[NETMSG_PACKET_MAX];
    netmsg_Queue(q.get(), 1, 1, -1, nullptr, 0); // first in packet 1
    netmsg_Queue(q.get(), 2, 0, 5, nullptr, 0);  // not reliable, first in packet 1
    ASSERT_GT(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
    netmsg_PacketDone(q.get(), 1);
    netmsg_Queue(q.get(), 3, 1, -1, nullptr, 0); // first in packet 2
    ASSERT_GT(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
    netmsg_PacketDone(q.get(), 1);
    netmsg_Queue(q.get(), 4, 1, -1, nullptr, 0); // never sent
    // Frees types 1 and 2. Type 2 is unreliable and still has sends left, but the peer has had it,
    // so further copies would be wasted.
    netmsg_ReleaseAcked(q.get(), 1);
    ASSERT_EQ(q->sendList.count, 2u);
    EXPECT_EQ(q->entries[q->sendList.first].type, 3);
    netmsg_ReleaseAcked(q.get(), 2);
    ASSERT_EQ(q->sendList.count, 1u);
    // Type 4 has not been in any packet, so no acknowledgement can cover it.
    EXPECT_EQ(q->entries[q->sendList.first].type, 4);
    EXPECT_EQ(q->freeList.count, 255u);
}

// Three packets went out (the queue's next is 4): entries first sent in 1, 2 and 3, and
// one never sent. What each acknowledgement leaves waiting.
struct AckCase {
    const char* what;
    uint32_t ack;
    std::vector<uint8_t> waiting; // types left in the send list, in order
};

// Each case is one acknowledgement applied to the same prepared queue.
class AckRelease : public ::testing::TestWithParam<AckCase> {};

TEST_P(AckRelease, frees_only_what_went_out_in_a_packet_it_covers)
{
    const AckCase& c = GetParam();
    auto q = newQueue();
    uint8_t buf[NETMSG_PACKET_MAX];
    for (uint8_t type = 1; type <= 3; ++type) {
        netmsg_Queue(q.get(), type, 1, -1, nullptr, 0);
        // Unacknowledged messages are repeated, so type 1 travels in packets 1, 2 and 3, type 2 in
        // 2 and 3. An acknowledgement of 1 therefore frees type 1 alone.
        ASSERT_GT(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
        netmsg_PacketDone(q.get(), 1);
    }
    netmsg_Queue(q.get(), 4, 1, -1, nullptr, 0);
    ASSERT_EQ(q->packetSeq, 4u);
    netmsg_ReleaseAcked(q.get(), c.ack);
    std::vector<uint8_t> left;
    for (int16_t k = q->sendList.first; k >= 0; k = q->entries[k].next)
        left.push_back(q->entries[k].type);
    EXPECT_EQ(left, c.waiting) << c.what;
    // Entries move between two lists, so whatever is not waiting must be back among the 256 free
    // ones.
    EXPECT_EQ(q->freeList.count, 256u - c.waiting.size());
}

// Packet 4 is the next to be built, so acknowledging 4 or more speaks of packets that never went
// out. Such a value is ignored as a whole instead of being cut down to 3, which would free
// messages the peer may not have.
INSTANTIATE_TEST_SUITE_P(Cases, AckRelease,
                         ::testing::Values(AckCase{"none", 0, {1, 2, 3, 4}}, AckCase{"first", 1, {2, 3, 4}},
                                           AckCase{"second", 2, {3, 4}}, AckCase{"last_sent", 3, {4}},
                                           AckCase{"next_not_yet_sent", 4, {1, 2, 3, 4}},
                                           AckCase{"far_beyond", 1000, {1, 2, 3, 4}},
                                           AckCase{"forged_all_ones", 0xFFFFFFFF, {1, 2, 3, 4}}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- receive window ----

TEST(NetRecvWindowTest, remembers_the_last_127_sequences)
{
    NetRecvWindow w = {};
    for (uint16_t s = 1; s <= 127; ++s)
        netmsg_RememberReliable(&w, s);
    // The write position has gone round the 127 places and is back at the start, so sequence 128
    // takes the place of 1, the oldest.
    EXPECT_EQ(w.write, 0);
    EXPECT_TRUE(netmsg_SeenReliable(&w, 1));
    netmsg_RememberReliable(&w, 128);
    EXPECT_FALSE(netmsg_SeenReliable(&w, 1));
    EXPECT_TRUE(netmsg_SeenReliable(&w, 2));
    EXPECT_TRUE(netmsg_SeenReliable(&w, 128));
}

// ---- reading ----

TEST_F(NetMsg, short_packets_are_ignored)
{
    auto q = newQueue();
    // Seven bytes, one short of the header, so not even the sequence is taken from it.
    const std::vector<uint8_t> p = {1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(read(q.get(), p), -1);
    EXPECT_EQ(q->highestRecv, 0u);
}

TEST_F(NetMsg, packet_not_newer_than_the_highest_is_dropped_whole)
{
    auto q = newQueue();
    EXPECT_EQ(read(q.get(), packet(5, 0, {0x80, 1, 1, 'a'})), 1);
    // Sequence 5 again, this time with a reliable message. The packet is turned away before its
    // frames are looked at, so message 9 is not remembered and no acknowledgement becomes due.
    EXPECT_EQ(read(q.get(), packet(5, 0, {0xA0, 2, 1, 9, 0, 'b'})), -1);
    EXPECT_EQ(read(q.get(), packet(4, 0, {0x80, 1, 1, 'c'})), -1);
    EXPECT_EQ(recorder_Messages().size(), 1u);
    EXPECT_EQ(q->ackNow, 0);
    // The reliable message of the dropped packet is taken when it comes again.
    EXPECT_EQ(read(q.get(), packet(6, 0, {0xA0, 2, 1, 9, 0, 'b'})), 1);
    EXPECT_EQ(q->ackNow, 1);
}

TEST_F(NetMsg, sequence_far_ahead_is_dropped_and_does_not_poison_the_window)
{
    auto q = newQueue();
    EXPECT_EQ(read(q.get(), packet(3, 0, {0x00, 1})), 1);
    // Taking this number as the highest would make each later packet look old and silence the
    // connection. The highest stays 3 and packet 4 is read as usual.
    EXPECT_EQ(read(q.get(), packet(0xFFFFFFFF, 0, {0x00, 1})), -1);
    EXPECT_EQ(q->highestRecv, 3u);
    EXPECT_EQ(read(q.get(), packet(4, 0, {0x00, 1})), 1);
    // Also the very first packet.
    auto fresh = newQueue();
    EXPECT_EQ(read(fresh.get(), packet(0xFFFFFFFF, 0, {0x00, 1})), -1);
    EXPECT_EQ(read(fresh.get(), packet(1, 0, {0x00, 1})), 1);
}

// The receiver has read packet 10. One forged datagram arrives: a sequence some way
// ahead, acknowledging 0xFFFFFFFF, with a reliable message of sequence 5 of its own.
struct ForgedCase {
    const char* what;
    uint32_t seq;
    bool read; // taken as the peer's next packet
};

class ForgedDatagram : public ::testing::TestWithParam<ForgedCase> {
protected:
    void SetUp() override { recorder_Messages().clear(); }
};

TEST_P(ForgedDatagram, cannot_make_the_real_peers_next_packets_look_old)
{
    const ForgedCase& c = GetParam();
    auto q = newQueue();
    ASSERT_EQ(read(q.get(), packet(10, 0, {0x00, 1})), 1);
    // Our own reliable message waits in packet 1 for the peer.
    netmsg_Queue(q.get(), 3, 1, -1, nullptr, 0);
    uint8_t buf[NETMSG_PACKET_MAX];
    // Uses up our packet 1, so that an acknowledgement of 1 is valid later on while 0xFFFFFFFF is
    // beyond anything sent.
    ASSERT_GT(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
    netmsg_PacketDone(q.get(), 1);

    // Even when the sequence is close enough for the packet to be read, its impossible
    // acknowledgement must free nothing.
    EXPECT_EQ(read(q.get(), packet(c.seq, 0xFFFFFFFF, {0xA0, 2, 1, 5, 0, 'f'})), c.read ? 1 : -1) << c.what;
    EXPECT_EQ(q->sendList.count, 1u) << "the forged acknowledgement freed an undelivered message";
    // Once the datagram has been read, the highest sequence is past 11 and the rest of the
    // conversation does not apply.
    if (c.read)
        return;
    EXPECT_EQ(q->highestRecv, 10u);
    EXPECT_EQ(recorder_Messages().size(), 1u);
    // The real peer goes on, and its reliable message 5 is taken.
    EXPECT_EQ(read(q.get(), packet(11, 0, {0xA0, 2, 1, 5, 0, 'r'})), 1);
    // Skips 12, as a lost packet would; a small gap like this needs no confirmation.
    EXPECT_EQ(read(q.get(), packet(13, 1, {0x80, 4, 1, 's'})), 1);
    ASSERT_EQ(recorder_Messages().size(), 3u);
    EXPECT_EQ(recorder_Messages()[1].payload, std::vector<uint8_t>{'r'});
    EXPECT_EQ(q->highestRecv, 13u);
    EXPECT_EQ(q->sendList.count, 0u); // the real acknowledgement of packet 1
}

// The cases sit on both sides of the two limits, counted from the highest sequence 10. Exactly one
// step ahead is read at once, one more is not.
INSTANTIATE_TEST_SUITE_P(Cases, ForgedDatagram,
                         ::testing::Values(ForgedCase{"a_step_ahead", 10 + NETMSG_SEQUENCE_STEP, true},
                                           ForgedCase{"just_past_a_step", 10 + NETMSG_SEQUENCE_STEP + 1, false},
                                           ForgedCase{"just_under_the_jump_limit", 10 + NETMSG_SEQUENCE_JUMP - 1,
                                                      false},
                                           ForgedCase{"at_the_jump_limit", 10 + NETMSG_SEQUENCE_JUMP, false},
                                           ForgedCase{"all_ones", 0xFFFFFFFF, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(NetMsg, a_long_jump_is_taken_when_the_next_packet_goes_on_from_it)
{
    auto q = newQueue();
    ASSERT_EQ(read(q.get(), packet(10, 0, {0x00, 1})), 1);
    // The peer lost 300 packets: its first one after that is held back, the next confirms.
    EXPECT_EQ(read(q.get(), packet(310, 0, {0x00, 1})), -1);
    EXPECT_EQ(q->highestRecv, 10u);
    // 312 lies within a step of the held 310, which confirms the jump. Packet 310 itself is not
    // read afterwards; its reliable messages have to come again by resending.
    EXPECT_EQ(read(q.get(), packet(312, 0, {0x00, 2})), 1);
    EXPECT_EQ(q->highestRecv, 312u);
    // A held packet that the next one does not continue (more than a step on) stays unread.
    EXPECT_EQ(read(q.get(), packet(1000, 0, {0x00, 1})), -1);
    EXPECT_EQ(read(q.get(), packet(1000 + NETMSG_SEQUENCE_STEP + 1, 0, {0x00, 1})), -1);
    EXPECT_EQ(q->highestRecv, 312u);
    // Real traffic in between ends the hold: a later far datagram confirms nothing.
    EXPECT_EQ(read(q.get(), packet(2000, 0, {0x00, 1})), -1);
    EXPECT_EQ(read(q.get(), packet(313, 0, {0x00, 1})), 1);
    EXPECT_EQ(read(q.get(), packet(2001, 0, {0x00, 1})), -1);
    EXPECT_EQ(q->highestRecv, 313u);
    // One message each from packets 10, 312 and 313. The held ones delivered nothing.
    EXPECT_EQ(recorder_Messages().size(), 3u);
}

TEST_F(NetMsg, duplicate_reliable_message_is_skipped)
{
    auto q = newQueue();
    EXPECT_EQ(read(q.get(), packet(1, 0, {0xA0, 3, 1, 7, 0, 'x', 0x80, 4, 1, 'y'})), 2);
    // A newer packet that repeats reliable message 7 next to a new one, 8. The return value counts
    // dispatched messages only, and the reader still has to step over the repeated payload to find
    // the next frame.
    EXPECT_EQ(read(q.get(), packet(2, 0, {0xA0, 3, 1, 7, 0, 'x', 0xA0, 5, 1, 8, 0, 'z'})), 1);
    ASSERT_EQ(recorder_Messages().size(), 3u);
    EXPECT_EQ(recorder_Messages()[2].type, 5);
}

TEST_F(NetMsg, both_length_bits_mean_no_payload)
{
    auto q = newQueue();
    // Flags 0xC0 set both length bits and no length field follows. If one were read, the 0x80 that
    // starts the next frame would be taken as a length and the rest would be misread.
    EXPECT_EQ(read(q.get(), packet(1, 0, {0xC0, 1, 0x80, 2, 1, 'q'})), 2);
    ASSERT_EQ(recorder_Messages().size(), 2u);
    EXPECT_TRUE(recorder_Messages()[0].payload.empty());
    EXPECT_EQ(recorder_Messages()[1].payload, std::vector<uint8_t>{'q'});
}

// `dispatched` is the number of good frames in front of the broken one.
struct BadFrameCase {
    const char* what;
    std::vector<uint8_t> frames;
    int32_t dispatched;
};

class BadFrame : public ::testing::TestWithParam<BadFrameCase> {
protected:
    void SetUp() override { recorder_Messages().clear(); }
};

TEST_P(BadFrame, ends_the_reading_of_the_packet)
{
    auto q = newQueue();
    const BadFrameCase& c = GetParam();
    // Frames are handled as they are met, so those in front of the broken one have already been
    // delivered. What comes after it cannot be located and is dropped.
    EXPECT_EQ(read(q.get(), packet(1, 0, c.frames)), c.dispatched) << c.what;
    EXPECT_EQ(recorder_Messages().size(), (size_t)c.dispatched);
    // The packet still counts as received, so sending the same sequence again would not get it
    // read.
    EXPECT_EQ(q->highestRecv, 1u);
}

// Frames in front, then a u16-length frame of type 2 whose declared length and bytes follow.
std::vector<uint8_t> withBigFrame(std::vector<uint8_t> front, uint16_t declared, size_t present)
{
    front.insert(front.end(), {0x40, 2, (uint8_t)declared, (uint8_t)(declared >> 8)});
    front.insert(front.end(), present, 0x33);
    front.insert(front.end(), {0x80, 3, 1, 'z'}); // never reached
    return front;
}

// In the first case 5 bytes are claimed and 1 is there. The length bytes 0x01, 0x08 mean 2049; the
// case that brings those bytes along passes the check against the packet end, so only the 2048
// limit can stop it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFrame,
    ::testing::Values(BadFrameCase{"u8_length_past_the_end", {0x80, 1, 1, 'a', 0x80, 2, 5, 'b'}, 1},
                      BadFrameCase{"u16_length_past_the_end", {0x40, 1, 0x00, 0x01, 1, 2, 3}, 0},
                      BadFrameCase{"u16_length_over_2048_cut_short", {0x00, 1, 0x40, 2, 0x01, 0x08}, 1},
                      BadFrameCase{"u16_length_over_2048_with_its_bytes", withBigFrame({0x00, 1}, 2049, 2049), 1},
                      BadFrameCase{"length_field_cut_off", {0x00, 1, 0x40, 2, 0x01}, 1},
                      BadFrameCase{"reliable_sequence_cut_off", {0xA0, 2, 1}, 0},
                      BadFrameCase{"lone_flags_byte", {0x00, 1, 0x00}, 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(NetMsg, payload_of_2048_is_read_whole)
{
    auto q = newQueue();
    // The largest length allowed: the big frame is delivered and the reader lands exactly on the
    // frame behind it.
    EXPECT_EQ(read(q.get(), packet(1, 0, withBigFrame({}, 2048, 2048))), 2);
    ASSERT_EQ(recorder_Messages().size(), 2u);
    EXPECT_EQ(recorder_Messages()[0].payload.size(), 2048u);
    EXPECT_EQ(recorder_Messages()[1].payload, std::vector<uint8_t>{'z'});
}

TEST_F(NetMsg, rejected_frame_leaves_the_window_alone)
{
    auto q = newQueue();
    read(q.get(), packet(1, 0, {0xA0, 2, 9, 5, 0, 'a'})); // claims 9 bytes, has 1
    // A sequence may be remembered only once its frame has proved whole. If 5 were marked here,
    // the proper resend would be skipped as a duplicate and the message would be lost.
    EXPECT_FALSE(netmsg_SeenReliable(&q->window, 5));
}

TEST_F(NetMsg, types_without_a_row_are_skipped)
{
    auto q = newQueue();
    // Type 77 falls inside the index but has no row, while 250 lies beyond its end, as the highest
    // type in it is 200. Both are stepped over by their length and are not counted.
    EXPECT_EQ(read(q.get(), packet(1, 0, {0x80, 77, 1, 'a', 0x80, 250, 1, 'b', 0x80, 200, 1, 'c'})), 1);
    ASSERT_EQ(recorder_Messages().size(), 1u);
    EXPECT_EQ(recorder_Messages()[0].type, 200);
}

// A packet may carry at most as many reliable messages as the window remembers. With all 200 in
// one packet, the first 73 would have dropped out of the window before the resend came, and would
// be delivered twice.
TEST_F(NetMsg, more_small_reliable_messages_than_the_window_never_arrive_twice)
{
    auto sender = newQueue();
    auto receiver = newQueue();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(netmsg_Queue(sender.get(), 1, 1, -1, nullptr, 0), 0); // 4-byte frames
    uint8_t buf[NETMSG_PACKET_MAX];
    // Two packets before any acknowledgement comes back: the second is a resend.
    for (int i = 0; i < 2; ++i) {
        const int32_t n = netmsg_BuildPacket(sender.get(), buf, sizeof buf);
        // Frames of flags, type and sequence take 4 bytes, so 127 of them are 508 bytes. That is
        // well below 1024: the message count closes this packet, not its size.
        EXPECT_EQ(n, 8 + 127 * 4);
        netmsg_PacketDone(sender.get(), 1);
        netmsg_ReadPacket(receiver.get(), recorder_Index(), nullptr, buf, n);
    }
    // The second packet brought the same 127 messages, and each was recognised as a repeat.
    EXPECT_EQ(recorder_Messages().size(), 127u);
    // The receiver's acknowledgement frees them; the rest follow.
    int32_t n = netmsg_BuildPacket(receiver.get(), buf, sizeof buf);
    // The acknowledgement covers both packets. It frees the 127 entries first sent in packet 1 and
    // leaves 73, which are sent for the first time now.
    netmsg_ReadPacket(sender.get(), recorder_Index(), nullptr, buf, n);
    n = netmsg_BuildPacket(sender.get(), buf, sizeof buf);
    EXPECT_EQ(n, 8 + 73 * 4);
    netmsg_ReadPacket(receiver.get(), recorder_Index(), nullptr, buf, n);
    EXPECT_EQ(recorder_Messages().size(), 200u);
}

TEST_F(NetMsg, packet_acknowledgement_frees_the_receivers_sent_entries)
{
    auto q = newQueue();
    uint8_t buf[NETMSG_PACKET_MAX];
    netmsg_Queue(q.get(), 1, 1, -1, nullptr, 0);
    ASSERT_GT(netmsg_BuildPacket(q.get(), buf, sizeof buf), 8);
    netmsg_PacketDone(q.get(), 1);
    // A packet without frames: the header alone is enough to free the entry.
    read(q.get(), packet(1, 1, {}));
    EXPECT_EQ(q->sendList.count, 0u);
}

// ---- handler index ----

int s_hits[3];
// The two handlers differ in the counter they raise, which keeps them separate functions; the test
// tells rows apart by their address.
void handlerA(ClientSlot*, const uint8_t*, int32_t) { ++s_hits[0]; }
void handlerB(ClientSlot*, const uint8_t*, int32_t) { ++s_hits[1]; }

TEST(NetHandlerIndexTest, later_row_wins_and_table_ends_at_null_context)
{
    const int ctx = 0;
    const MsgHandlerRow rows[] = {{3, &ctx, handlerA, 0},
                                  {3, &ctx, handlerB, 0},
                                  {1, &ctx, handlerA, 0},
                                  {0, nullptr, nullptr, 0},
                                  {40, &ctx, handlerA, 0}};
    NetHandlerIndex idx = {};
    ASSERT_EQ(netmsg_BuildHandlerIndex(&idx, rows), 0);
    // One more than the highest type indexed, 3. Type 40 stands behind the terminating row and is
    // not taken in.
    EXPECT_EQ(idx.count, 4);
    EXPECT_EQ(netmsg_FindHandler(&idx, 3)->handler, handlerB);
    EXPECT_EQ(netmsg_FindHandler(&idx, 2), nullptr);
    // Type 4 is the first one past the end of the index, while type 2 above lies inside it with an
    // empty place. Both give null.
    EXPECT_EQ(netmsg_FindHandler(&idx, 4), nullptr);
    EXPECT_EQ(netmsg_FindHandler(&idx, 40), nullptr);
    const MsgHandlerRow** before = idx.rows;
    ASSERT_EQ(netmsg_BuildHandlerIndex(&idx, rows), 0);
    EXPECT_EQ(idx.rows, before); // same size: the array is reused
    // A null table empties the index. Tests use this to release the array of an index they built.
    ASSERT_EQ(netmsg_BuildHandlerIndex(&idx, nullptr), 0);
    EXPECT_EQ(idx.rows, nullptr);
    EXPECT_EQ(netmsg_FindHandler(&idx, 3), nullptr);
}

TEST(NetHandlerIndexTest, types_beyond_a_byte_are_left_out)
{
    const int ctx = 0;
    const MsgHandlerRow rows[] = {{70000, &ctx, handlerA, 0}, {5, &ctx, handlerA, 0}, {0, nullptr, nullptr, 0}};
    NetHandlerIndex idx = {};
    ASSERT_EQ(netmsg_BuildHandlerIndex(&idx, rows), 0);
    // Cut down to a byte, 70000 would be 112 and the count 113. A count of 6 shows that the row
    // was dropped and not stored under a wrong type.
    EXPECT_EQ(idx.count, 6);
    netmsg_BuildHandlerIndex(&idx, nullptr);
}

// ---- keep-alive ----

TEST(NetKeepAlive, queues_message_2_after_30_seconds_of_silence)
{
    auto q = newQueue();
    uint32_t lastKeep = 0;
    // Exactly 30000 is not yet enough; the silence has to be longer than that.
    EXPECT_EQ(netmsg_KeepAlive(q.get(), 30000, 0, &lastKeep), 0);
    EXPECT_EQ(netmsg_KeepAlive(q.get(), 30001, 0, &lastKeep), 1);
    ASSERT_EQ(q->sendList.count, 1u);
    const NetMsgEntry& e = q->entries[q->sendList.first];
    EXPECT_EQ(e.type, 2);
    EXPECT_EQ(e.length, 5);
    // The time stands in the payload with its low byte first: 30001 is 0x7531, stored as 0x31,
    // 0x75, 0x00. Three bytes are enough to check a number this small.
    EXPECT_EQ(e.payload[0] | (e.payload[1] << 8) | (e.payload[2] << 16), 30001);
    EXPECT_EQ(e.payload[4], 1);
    // Unreliable on purpose of its count: a lost keep-alive is followed by another, so it need not
    // be repeated until acknowledged.
    EXPECT_EQ(e.flags, 0u);
    // While the silence lasts, the next one is due more than 15000 after the last, which
    // `lastKeep` now holds as 30001. At 45001 exactly 15000 have passed, at 45002 one more.
    EXPECT_EQ(netmsg_KeepAlive(q.get(), 45001, 0, &lastKeep), 0);
    EXPECT_EQ(netmsg_KeepAlive(q.get(), 45002, 0, &lastKeep), 1);
}

// ---- loopback pair ----

class Loopback : public ::testing::Test {
protected:
    // Makes the process host and client at once, the setup in which packets pass through memory.
    // Id 42 stands for the own player, to whom the server's packets must be addressed to get here.
    void SetUp() override
    {
        mp_ = net_MultiplayerGame;
        host_ = net_OwnsSimulation;
        net_MultiplayerGame = 1;
        net_OwnsSimulation = 1;
        net_State.ownId = 42;
        netmsg_ClearLoopback(&netmsg_ToServer);
        netmsg_ClearLoopback(&netmsg_ToClient);
    }
    // Puts the globals back, as other tests read the same words.
    void TearDown() override
    {
        net_MultiplayerGame = mp_;
        net_OwnsSimulation = host_;
        net_State.ownId = 0;
    }
    int32_t mp_ = 0, host_ = 0;
};

TEST_F(Loopback, second_client_flush_replaces_the_first)
{
    const uint8_t a[9] = {1, 0, 0, 0, 0, 0, 0, 0, 'a'};
    const uint8_t b[10] = {2, 0, 0, 0, 0, 0, 0, 0, 'b', 'b'};
    netmsg_SendPacket(a, sizeof a);
    // Each direction holds a single packet, so a second flush before the server reads overwrites
    // the first. Only the 10-byte packet comes out, and the next read gives -2 for nothing
    // waiting.
    netmsg_SendPacket(b, sizeof b);
    uint8_t buf[NETMSG_RECV_BUFFER];
    int32_t len = 0, local = 0;
    uint32_t sender = 0;
    ASSERT_EQ(netmsg_ServerReceive(buf, sizeof buf, &len, &sender, &local), 0);
    EXPECT_EQ(len, 10);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(sender, 42u);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(netmsg_ServerReceive(buf, sizeof buf, &len, &sender, &local), -2);
}

TEST_F(Loopback, server_packet_for_the_own_player_reaches_the_client)
{
    const uint8_t a[8] = {9};
    netmsg_ServerSendPacket(42, a, sizeof a);
    uint8_t buf[NETMSG_RECV_BUFFER];
    int32_t len = 0, local = 0;
    // Preset to 7 so that the expected 0, the sender of server packets, must have been written by
    // the call.
    uint32_t sender = 7;
    ASSERT_EQ(netmsg_Receive(buf, sizeof buf, &len, &sender, &local), 0);
    EXPECT_EQ(len, 8);
    EXPECT_EQ(sender, 0u);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(netmsg_Receive(buf, sizeof buf, &len, &sender, &local), -2);
}

TEST_F(Loopback, too_large_for_the_buffer_is_not_copied)
{
    const uint8_t a[64] = {};
    uint8_t small[16];
    int32_t len = 0, local = 0;
    uint32_t sender = 0;
    netmsg_ServerSendPacket(42, a, sizeof a);
    // The two directions differ here. The client side gives up the packet along with the error,
    // whereas the server side keeps it, so a later call with a larger buffer could still fetch it.
    EXPECT_EQ(netmsg_Receive(small, sizeof small, &len, &sender, &local), -1);
    EXPECT_EQ(netmsg_ToClient.length, 0u); // emptied all the same
    netmsg_SendPacket(a, sizeof a);
    EXPECT_EQ(netmsg_ServerReceive(small, sizeof small, &len, &sender, &local), -1);
    EXPECT_EQ(netmsg_ToServer.length, 64u); // left in place
}

TEST_F(Loopback, packet_of_8192_bytes_is_not_looped)
{
    std::vector<uint8_t> big(8192, 1);
    netmsg_SendPacket(big.data(), 8192);
    EXPECT_EQ(netmsg_ToServer.length, 0u);
    // One byte less is the largest packet the slot takes.
    netmsg_SendPacket(big.data(), 8191);
    EXPECT_EQ(netmsg_ToServer.length, 8191u);
}

// ---- meter ----

TEST(NetMeterTest, snapshot_and_reset)
{
    NetMeter m = {};
    netmeter_AddSent(&m, 100);
    netmeter_AddSent(&m, 20);
    netmeter_AddReceived(&m, 7);
    // Copies the running counters into the period fields. It has to come before the reset, which
    // clears the running ones and leaves the period fields: 100 + 20 bytes in 2 packets survive.
    netmeter_Snapshot(&m);
    netmeter_Reset(&m);
    EXPECT_EQ(m.periodBytesSent, 120u);
    EXPECT_EQ(m.periodPacketsSent, 2u);
    EXPECT_EQ(m.periodBytesRecv, 7u);
    EXPECT_EQ(m.periodPacketsRecv, 1u);
    EXPECT_EQ(m.bytesSent, 0u);
    EXPECT_EQ(m.packetsRecv, 0u);
}

} // namespace

namespace {

// `flags` is the input; `size` is the expected total and `first` the first byte of the attached
// data.
struct JoinCase {
    uint32_t flags;
    int32_t size;
    uint8_t first;
};

class JoinData : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinData, online_sessions_attach_the_matching_lobby_data)
{
    const JoinCase c = GetParam();
    // Different fill letters show which of the two blocks was attached. The second is longer than
    // the 2048 bytes that fit.
    std::vector<uint8_t> pub(10, 'P'), sl(3000, 'S');
    netmsg_SetLobbyData(0, pub.data(), (int32_t)pub.size());
    netmsg_SetLobbyData(1, sl.data(), (int32_t)sl.size());
    // The fixed part of the join data is this 28-byte record. Byte 13 is set so that its unchanged
    // place in the result can be checked.
    uint8_t record[28] = {'p', 'w', 0};
    record[13] = 2;
    netmsg_ApplySessionInfo(record, c.flags);
    EXPECT_EQ(netmsg_JoinDataSize, c.size);
    EXPECT_EQ(netmsg_JoinData[13], 2);
    // A two-byte length, low byte first, follows the record, so the attached data starts at offset
    // 30.
    EXPECT_EQ(netmsg_JoinData[28] | (netmsg_JoinData[29] << 8), c.size - 30);
    // Without attached data the result ends at byte 30, so there is nothing there to compare.
    if (c.size > 30) {
        EXPECT_EQ(netmsg_JoinData[30], c.first);
    }
    // The lobby data is kept between calls, so both blocks are taken out before the next test.
    netmsg_SetLobbyData(0, nullptr, 0);
    netmsg_SetLobbyData(1, nullptr, 0);
}

// Flag 0x400 is what attaches data, and 1 next to it picks the second block; 1 alone attaches
// nothing. With 0x400 the size is 28 + 2 + 10 = 40, with 0x401 the 3000 bytes are cut to 2048 and
// the total is 2078.
INSTANTIATE_TEST_SUITE_P(Cases, JoinData,
                         ::testing::Values(JoinCase{0, 30, 0}, JoinCase{1, 30, 0}, JoinCase{0x400, 40, 'P'},
                                           JoinCase{0x401, 30 + 2048, 'S'}));

} // namespace
