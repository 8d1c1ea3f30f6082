/*
 * Exercises queues through their calls and by reading their list fields directly. The fixture
 * compares the library's live block count before and after each test, so a queue or entry left
 * allocated fails the test at teardown. The first three tests use one thread and take no lock; the
 * last shares a queue between two threads and takes its lock around adds and removals.
 */
#include "tools/faultcast/session/queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "tools/faultcast/session/qjmem.h"

namespace {

class Queue : public ::testing::Test {
protected:
    void SetUp() override { live = qjmem_Library()->blocks.count; }
    void TearDown() override { EXPECT_EQ(qjmem_Library()->blocks.count, live); }
    int32_t live = 0;
};

TEST_F(Queue, entries_keep_a_copy_of_their_data_and_their_sender_in_order)
{
    QJQUEUE* q = queue_Create();
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(qjmem_Tag(q), "_QJQUEUE");
    char data[] = "abc";
    QJQUEUE_ENTRY* a = queue_Add(q, 0x0100007F, 4000, data, 3);
    data[0] = 'X'; // the entry has its own copy
    QJQUEUE_ENTRY* b = queue_Add(q, 0x0200007F, 4001, "zz", 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(qjmem_Tag(a), "_QJQUEUE_ENTRY");
    EXPECT_EQ(q->entries.count, 2);
    EXPECT_EQ(q->entries.head, a);
    EXPECT_EQ(q->entries.tail, b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(a->queue, q);
    EXPECT_EQ(a->address, 0x0100007Fu);
    EXPECT_EQ(a->port, 4000u);
    EXPECT_EQ(a->length, 3);
    EXPECT_EQ(std::memcmp(a->data, "abc", 3), 0);
    queue_Remove(a);
    EXPECT_EQ(q->entries.head, b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(q->entries.count, 1);
    queue_Destroy(q);
}

TEST_F(Queue, an_entry_of_no_length_keeps_no_data)
{
    QJQUEUE* q = queue_Create();
    QJQUEUE_ENTRY* e = queue_Add(q, 1, 2, "abc", 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, nullptr);
    EXPECT_EQ(e->length, 0);
    // A length without data still queues an entry, while a negative length or a null queue yields
    // none.
    QJQUEUE_ENTRY* none = queue_Add(q, 1, 2, nullptr, 5);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->data, nullptr);
    EXPECT_EQ(queue_Add(q, 1, 2, "abc", -1), nullptr);
    EXPECT_EQ(queue_Add(nullptr, 1, 2, "abc", 3), nullptr);
    queue_Destroy(q);
}

TEST_F(Queue, queues_are_on_the_library_list_until_destroyed)
{
    const int32_t before = queue_Count();
    QJQUEUE* a = queue_Create();
    QJQUEUE* b = queue_Create();
    EXPECT_EQ(queue_Count(), before + 2);
    EXPECT_EQ(a->next, b);
    // Both queues hold an entry when destroyed, so the block count at teardown also shows that
    // destroying a queue frees its entries.
    queue_Add(a, 0, 0, "x", 1);
    queue_Add(b, 0, 0, "y", 1);
    queue_Destroy(a);
    EXPECT_EQ(b->prev, nullptr);
    queue_DestroyAll();
    EXPECT_EQ(queue_Count(), 0);
    EXPECT_EQ(queue_First(), nullptr);
}

TEST_F(Queue, a_worker_fills_it_while_the_application_drains_it)
{
    constexpr uint32_t kItems = 20000;
    QJQUEUE* q = queue_Create();
    std::thread worker([q] {
        for (uint32_t i = 0; i < kItems; ++i) {
            lock_Enter(&q->lock, 1);
            // The number travels twice, as the address and as copied bytes; the copy matters
            // because i changes on the next turn.
            queue_Add(q, i, 0, &i, (int32_t)sizeof i);
            lock_Leave(&q->lock, 1);
        }
    });
    std::vector<uint32_t> got;
    while (got.size() < kItems) {
        // Side 0 is held from reading the head to removing it, so the worker, which adds under
        // side 1, cannot change the list in between.
        lock_Enter(&q->lock, 0);
        while (q->entries.head) {
            uint32_t v;
            std::memcpy(&v, q->entries.head->data, sizeof v);
            EXPECT_EQ(v, q->entries.head->address);
            got.push_back(v);
            queue_Remove(q->entries.head);
        }
        lock_Leave(&q->lock, 0);
        std::this_thread::yield();
    }
    worker.join();
    // With one producer, the item at index i must be i itself; a lost, repeated or reordered entry
    // breaks the match.
    for (uint32_t i = 0; i < kItems; ++i)
        ASSERT_EQ(got[i], i);
    queue_Destroy(q);
}

} // namespace
