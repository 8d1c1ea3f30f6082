/*
 * Exercises a doubly linked list of fixed-size nodes whose memory comes from the first auxiliary
 * heap. The fixture sets that heap up afresh and gives the list its node size before a test, then
 * clears the list afterwards. The tests work on raw node pointers and read head, tail and the free
 * list directly, so they pin down the links as well as the results. A removed node is kept for
 * reuse and needs no new heap block, while a popped node belongs to the caller.
 */
#include "foundation/memory/dlist.h"
#include "foundation/memory/mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The link must stay the first member: list pointers are cast straight to Item and the list
// functions hand back the node's start as void*.
struct Item {
    DListNode link;
    int value;
    char pad[20];
};

class DListTest : public ::testing::Test {
protected:
    DList list{};
    void SetUp() override
    {
        ASSERT_EQ(mem_InitAux1(), 0);
        // The size covers link and payload together, since a node is one heap block.
        dlist_Init(&list, sizeof(Item));
    }
    void TearDown() override { dlist_Clear(&list); }

    std::vector<int> values() const
    {
        std::vector<int> v;
        for (DListNode* n = list.head; n; n = n->next)
            v.push_back(reinterpret_cast<Item*>(n)->value);
        return v;
    }
    // Writes through the result without a null check, so it is for tests in which the heap still
    // has room.
    Item* add(bool head, int value)
    {
        Item* it = static_cast<Item*>(head ? dlist_AddHead(&list) : dlist_AddTail(&list));
        it->value = value;
        return it;
    }
};

} // namespace

TEST_F(DListTest, adds_link_at_both_ends_and_insert_before_any_node)
{
    add(false, 2);
    add(true, 1);
    Item* last = add(false, 4);
    static_cast<Item*>(dlist_InsertBefore(&list, last))->value = 3;
    static_cast<Item*>(dlist_InsertBefore(&list, list.head))->value = 0;
    // A null position means behind the tail, so 5 lands after 4.
    static_cast<Item*>(dlist_InsertBefore(&list, nullptr))->value = 5;
    EXPECT_EQ(values(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(dlist_Count(&list), 6);
    // the back links agree with the forward ones
    std::vector<int> back;
    for (DListNode* n = list.tail; n; n = n->prev)
        back.push_back(reinterpret_cast<Item*>(n)->value);
    EXPECT_EQ(back, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

TEST_F(DListTest, insert_before_null_on_empty_list_makes_single_node)
{
    void* n = dlist_InsertBefore(&list, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(list.head, n);
    EXPECT_EQ(list.tail, n);
    EXPECT_EQ(dlist_Count(&list), 1);
}

TEST_F(DListTest, removing_only_node_empties_list_and_next_add_reuses_it_zeroed)
{
    Item* it = add(false, 99);
    std::memset(it->pad, 0x7F, sizeof it->pad);
    EXPECT_EQ(dlist_Remove(&list, it), nullptr);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.free, &it->link);
    Item* again = static_cast<Item*>(dlist_AddHead(&list));
    EXPECT_EQ(again, it);
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(again->pad[5], 0);
    EXPECT_EQ(list.free, nullptr);
}

TEST_F(DListTest, insert_before_reuses_a_freed_node_with_its_payload_as_it_was)
{
    Item* a = add(false, 1);
    Item* b = add(false, 2);
    b->pad[3] = 0x5C;
    dlist_Remove(&list, b);
    Item* again = static_cast<Item*>(dlist_InsertBefore(&list, a));
    EXPECT_EQ(again, b);
    EXPECT_EQ(again->value, 2); // not cleared, unlike the adds
    EXPECT_EQ(again->pad[3], 0x5C);
    EXPECT_EQ(values(), (std::vector<int>{2, 1}));
    EXPECT_EQ(list.tail, &a->link);
}

TEST_F(DListTest, walk_removing_every_node_with_returned_next_empties_list)
{
    for (int i = 0; i < 5; ++i)
        add(false, i);
    for (void* n = list.head; n;)
        n = dlist_Remove(&list, n);
    EXPECT_EQ(dlist_Count(&list), 0);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(dlist_Remove(&list, nullptr), nullptr);
}

TEST_F(DListTest, pop_head_hands_node_to_caller_and_append_takes_it_back)
{
    EXPECT_EQ(dlist_PopHead(&list), nullptr);
    add(false, 1);
    void* n = dlist_PopHead(&list);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.free, nullptr); // not on the free list
    add(false, 2);
    // The popped node is on neither list, so it can be linked in again; it goes behind 2 although
    // it is the older one.
    dlist_AppendNode(&list, n);
    EXPECT_EQ(values(), (std::vector<int>{2, 1}));
}

TEST_F(DListTest, clear_returns_nodes_to_the_heap_and_count_is_zero)
{
    uint32_t before;
    mem_GetStatsHeap(mem_Aux1Heap(), &before, nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        add(false, i);
    // Leaves three nodes linked and one on the free list, so the equal block counts below prove
    // that the clear gives back both kinds.
    dlist_Remove(&list, list.head);
    dlist_Clear(&list);
    EXPECT_EQ(dlist_Count(&list), 0);
    EXPECT_EQ(list.free, nullptr);
    uint32_t after;
    mem_GetStatsHeap(mem_Aux1Heap(), &after, nullptr, nullptr);
    EXPECT_EQ(after, before);
}

TEST_F(DListTest, exhausted_heap_leaves_list_unchanged)
{
    add(false, 1);
    add(false, 2);
    std::vector<void*> filler;
    // Halving from 1 MB down to 16 bytes plugs ever smaller gaps. An Item has 24 bytes of payload
    // besides its link, so no gap left over can hold one.
    for (uint32_t size = 0x100000; size >= 16; size /= 2)
        while (void* p = mem_GetMemAux1(size))
            filler.push_back(p);
    DListNode* head = list.head;
    DListNode* tail = list.tail;
    EXPECT_EQ(dlist_AddHead(&list), nullptr);
    EXPECT_EQ(dlist_AddTail(&list), nullptr);
    EXPECT_EQ(dlist_InsertBefore(&list, list.tail), nullptr);
    EXPECT_EQ(list.head, head);
    EXPECT_EQ(list.tail, tail);
    EXPECT_EQ(values(), (std::vector<int>{1, 2}));
    // a removed node is still there for reuse
    dlist_Remove(&list, list.tail);
    // Succeeds on the full heap because the node just removed is taken from the free list.
    EXPECT_NE(dlist_AddTail(&list), nullptr);
    for (void* p : filler)
        mem_FreeMemAux1(p);
}
