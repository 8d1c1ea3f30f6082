/*
 * Checks the message list: its single block, its pooled and separately allocated entries, its
 * maximum, its tags and its ring of remembered tags. msglist_Create takes the payload size of a
 * pooled entry, the number of pooled entries, the maximum of waiting entries and the ring size.
 * The block count of the library shows where an entry came from.
 */
#include "tools/faultcast/session/msglist.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/session/qjpacket.h"

namespace {

// Each test must leave as many library blocks as it found, so msglist_Destroy has to free entries
// that are still waiting too.
class MsgList : public ::testing::Test {
protected:
    void SetUp() override { live = qjmem_Library()->blocks.count; }
    void TearDown() override { EXPECT_EQ(qjmem_Library()->blocks.count, live); }
    int32_t live = 0;
};

TEST_F(MsgList, one_block_holds_header_ring_and_pool)
{
    QJMSG_LIST* l = msglist_Create(32, 4, 10, 8);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(qjmem_Tag(l), "_QJMSG_LIST");
    EXPECT_EQ(qjmem_Library()->blocks.count, live + 1);
    EXPECT_EQ(l->free.count, 4);
    EXPECT_EQ(l->nextTag, 1);
    msglist_Destroy(l);
}

TEST_F(MsgList, negative_sizes_count_as_zero_and_the_ring_holds_at_least_one)
{
    QJMSG_LIST* l = msglist_Create(-5, -1, -3, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pooledSize, 0);
    EXPECT_EQ(l->pooledCount, 0);
    EXPECT_EQ(l->maxEntries, 0);
    EXPECT_EQ(l->ringSize, 1);
    EXPECT_EQ(msglist_Add(l, 1, 0, 1, nullptr, 0, 0), nullptr); // a maximum of none
    msglist_Destroy(l);
}

TEST_F(MsgList, entries_wait_in_order_with_their_own_copy_and_the_next_tag)
{
    QJMSG_LIST* l = msglist_Create(8, 2, 10, 4);
    char data[] = "abcd";
    QJMSG_ENTRY* a = msglist_Add(l, 3, QJMSG_SYSTEM, 1, data, 4, 0x100);
    // Changed after the add: the entry must hold a copy, not the caller's pointer.
    data[0] = 'X';
    QJMSG_ENTRY* b = msglist_Add(l, 4, 0, 0, "zz", 2, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(l->waiting.head, a);
    EXPECT_EQ(l->waiting.tail, b);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a->payload), 4), "abcd");
    EXPECT_EQ(a->tag, 1);
    EXPECT_EQ(b->tag, 2);
    EXPECT_EQ(a->flags, QJMSG_SYSTEM);
    EXPECT_EQ(b->flags, QJMSG_UNRELIABLE); // reliability 0
    EXPECT_EQ(a->sequence, 0u);
    EXPECT_EQ(a->nodeSetting, 0x100u);
    EXPECT_EQ(a->type, 3);
    msglist_Destroy(l);
}

TEST_F(MsgList, a_payload_larger_than_a_pooled_entry_takes_a_block_of_its_own)
{
    QJMSG_LIST* l = msglist_Create(8, 1, 10, 4);
    // Eight bytes just fit a pooled entry; nine do not, even though the size is only one over.
    QJMSG_ENTRY* small = msglist_Add(l, 1, 0, 1, "12345678", 8, 0);
    QJMSG_ENTRY* big = msglist_Add(l, 1, 0, 1, "123456789", 9, 0);
    QJMSG_ENTRY* noRoom = msglist_Add(l, 1, 0, 1, "1", 1, 0); // the one pooled entry is taken
    EXPECT_EQ(small->state, QJMSG_WAITING);
    EXPECT_EQ(big->state, QJMSG_WAITING | QJMSG_ALLOCATED);
    EXPECT_STREQ(qjmem_Tag(big), "_QJMSG_ENTRY");
    EXPECT_EQ(noRoom->state, QJMSG_WAITING | QJMSG_ALLOCATED);
    // The list itself and the two entries with blocks of their own.
    EXPECT_EQ(qjmem_Library()->blocks.count, live + 3);
    msglist_Remove(small);
    // A pooled entry returns to the free list, while removing the allocated one gives its block
    // back to the library.
    EXPECT_EQ(l->free.count, 1);
    msglist_Remove(big);
    EXPECT_EQ(qjmem_Library()->blocks.count, live + 2);
    EXPECT_EQ(l->waiting.count, 1);
    msglist_Destroy(l);
}

TEST_F(MsgList, the_list_refuses_one_past_its_maximum)
{
    QJMSG_LIST* l = msglist_Create(8, 4, 3, 4);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(msglist_Add(l, 1, 0, 1, "x", 1, 0), nullptr) << i;
    EXPECT_EQ(msglist_Add(l, 1, 0, 1, "x", 1, 0), nullptr);
    // The maximum of 3 counts waiting entries, so one removal makes room for one more. The fourth
    // pooled entry was free all along and did not help.
    msglist_Remove(l->waiting.head);
    EXPECT_NE(msglist_Add(l, 1, 0, 1, "x", 1, 0), nullptr);
    msglist_Destroy(l);
}

TEST_F(MsgList, after_65535_messages_the_tag_is_1_again)
{
    QJMSG_LIST* l = msglist_Create(8, 1, 1, 4);
    // Each entry is removed at once, so a maximum of 1 is enough for the whole run. Tags go from 1
    // to 65535 and then skip 0.
    for (int i = 1; i <= 65535; ++i) {
        QJMSG_ENTRY* e = msglist_Add(l, 1, 0, 1, nullptr, 0, 0);
        ASSERT_EQ(e->tag, i);
        msglist_Remove(e);
    }
    QJMSG_ENTRY* e = msglist_Add(l, 1, 0, 1, nullptr, 0, 0);
    EXPECT_EQ(e->tag, 1);
    msglist_Destroy(l);
}

TEST_F(MsgList, the_ring_forgets_a_tag_after_as_many_newer_ones_as_it_holds)
{
    // Three slots: 7, 8 and 9 fill them, and 10 takes the place of 7, the oldest.
    QJMSG_LIST* l = msglist_Create(8, 1, 4, 3);
    EXPECT_EQ(msglist_RingHas(l, 0), 0); // empty slots hold no tag
    msglist_RingAdd(l, 7);
    EXPECT_EQ(msglist_RingHas(l, 7), 1);
    msglist_RingAdd(l, 8);
    msglist_RingAdd(l, 9);
    EXPECT_EQ(msglist_RingHas(l, 7), 1);
    msglist_RingAdd(l, 10);
    EXPECT_EQ(msglist_RingHas(l, 7), 0);
    EXPECT_EQ(msglist_RingHas(l, 8), 1);
    EXPECT_EQ(msglist_RingHas(l, 0), 0);
    msglist_Reset(l);
    EXPECT_EQ(msglist_RingHas(l, 10), 0);
    msglist_Destroy(l);
}

TEST_F(MsgList, reset_removes_every_waiting_entry)
{
    QJMSG_LIST* l = msglist_Create(2, 1, 8, 4);
    msglist_Add(l, 1, 0, 1, "a", 1, 0);
    // Three bytes exceed the pooled size of 2, so reset has to handle both sorts: one entry goes
    // back to the pool, the other's block is freed.
    msglist_Add(l, 1, 0, 1, "abc", 3, 0);
    l->ackFlag = 1;
    msglist_Reset(l);
    EXPECT_EQ(l->waiting.count, 0);
    EXPECT_EQ(l->free.count, 1);
    EXPECT_EQ(l->ackFlag, 0);
    EXPECT_EQ(qjmem_Library()->blocks.count, live + 1);
    msglist_Destroy(l);
}

} // namespace
