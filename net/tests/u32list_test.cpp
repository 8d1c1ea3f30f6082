/*
 * Exercises the list through its public calls and by reading its fields directly: growth, lookup,
 * index limits and resizing. Each test ends with the list's block released.
 */
#include <gtest/gtest.h>

#include "net/u32list.h"

namespace {

TEST(U32ListTest, find_or_add_grows_by_the_step_and_finds_again)
{
    U32List l;
    u32list_Init(&l, 2);
    uint32_t* a = u32list_FindOrAdd(&l, 10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(l.capacity, 2);
    u32list_FindOrAdd(&l, 20);
    // The first two values fill capacity 2, so the third grows it to 2 + 2 = 4.
    u32list_FindOrAdd(&l, 30);
    EXPECT_EQ(l.capacity, 4);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(*u32list_FindOrAdd(&l, 20), 20u);
    EXPECT_EQ(l.count, 3);
    uint32_t v = 0;
    EXPECT_EQ(u32list_Get(&l, 2, &v), 0);
    EXPECT_EQ(v, 30u);
    EXPECT_EQ(u32list_Get(&l, 3, &v), -2);
    EXPECT_EQ(u32list_Get(&l, -1, &v), -2);
    u32list_Free(&l);
}

TEST(U32ListTest, resize_cuts_the_count_and_zeroes_new_entries)
{
    U32List l;
    u32list_Init(&l, 0);
    EXPECT_EQ(l.step, 64);
    for (uint32_t i = 1; i <= 5; ++i)
        u32list_FindOrAdd(&l, i);
    EXPECT_EQ(u32list_Resize(&l, 3), 0);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(u32list_Resize(&l, 8), 0);
    EXPECT_EQ(l.data[2], 3u);
    EXPECT_EQ(l.data[7], 0u);
    EXPECT_EQ(u32list_Resize(&l, -1), -1);
    // Resizing to 0 frees the block, so this test needs no u32list_Free.
    EXPECT_EQ(u32list_Resize(&l, 0), 0);
    EXPECT_EQ(l.data, nullptr);
    EXPECT_EQ(l.count, 0);
}

} // namespace
