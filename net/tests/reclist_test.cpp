// The sorted record list: a fixed capacity, and a Shell sort either way that moves
// whole records with their keys.
#include "net/reclist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Copies the keys out in stored order and stops at count, so one comparison with the result checks
// the order and the length together.
std::vector<int32_t> keys(const RecList* l)
{
    std::vector<int32_t> v;
    for (int32_t i = 0; i < l->count; ++i)
        v.push_back(l->records[i].key);
    return v;
}

TEST(RecList, three_keys_sort_either_way)
{
    RecList* l = reclist_Create(8);
    ASSERT_NE(l, nullptr);
    // Field a is tied to the key, 3 with 30 and so on, so the loop after the two sorts can tell
    // whether a record's other fields moved with its key.
    for (int32_t k : {3, 1, 2})
        reclist_Add(l, k, static_cast<uint32_t>(k * 10), 0, 0);
    reclist_SortAscending(l);
    EXPECT_EQ(keys(l), (std::vector<int32_t>{1, 2, 3}));
    reclist_SortDescending(l);
    EXPECT_EQ(keys(l), (std::vector<int32_t>{3, 2, 1}));
    for (int32_t i = 0; i < l->count; ++i)
        EXPECT_EQ(l->records[i].a, static_cast<uint32_t>(l->records[i].key * 10));
    reclist_Free(l);
}

TEST(RecList, a_full_list_takes_no_more_and_stays_as_it_was)
{
    RecList* l = reclist_Create(2);
    ASSERT_NE(reclist_Add(l, 5, 1, 2, 3), nullptr);
    ASSERT_NE(reclist_Add(l, 6, 4, 5, 6), nullptr);
    EXPECT_EQ(reclist_Add(l, 7, 7, 8, 9), nullptr);
    EXPECT_EQ(l->count, 2);
    EXPECT_EQ(keys(l), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(l->records[1].c, 6u);
    reclist_Clear(l);
    EXPECT_EQ(l->count, 0);
    EXPECT_NE(reclist_Add(l, 7, 0, 0, 0), nullptr);
    reclist_Free(l);
    // A capacity of 0 still gives a list, not null, and its first add is refused.
    RecList* none = reclist_Create(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(reclist_Add(none, 1, 0, 0, 0), nullptr);
    reclist_Free(none);
}

class RecListSort : public ::testing::TestWithParam<int32_t> {};

TEST_P(RecListSort, orders_the_keys_and_keeps_every_record_with_its_key)
{
    const int32_t n = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(n));
    RecList* l = reclist_Create(n);
    std::vector<int32_t> want;
    for (int32_t i = 0; i < n; ++i) {
        // The remainder is 0 to 49, so the keys run from -25 to 24 and both signs get sorted.
        const int32_t k = static_cast<int32_t>(rng() % 50) - 25; // with repeats
        // Field a can be recomputed from the key, and b is the insertion index, which differs for
        // every record even where keys repeat.
        reclist_Add(l, k, static_cast<uint32_t>(k) ^ 0xABCD, static_cast<uint32_t>(i), 0);
        want.push_back(k);
    }
    std::sort(want.begin(), want.end());
    reclist_SortAscending(l);
    EXPECT_EQ(keys(l), want);
    std::reverse(want.begin(), want.end());
    reclist_SortDescending(l);
    EXPECT_EQ(keys(l), want);
    std::vector<uint32_t> seen;
    for (int32_t i = 0; i < l->count; ++i) {
        EXPECT_EQ(l->records[i].a, static_cast<uint32_t>(l->records[i].key) ^ 0xABCD);
        seen.push_back(l->records[i].b);
    }
    // Once sorted, the b values must read 0 to n - 1; a record lost or doubled would break the
    // run. The order among equal keys is left unchecked.
    std::sort(seen.begin(), seen.end());
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], static_cast<uint32_t>(i));
    reclist_Free(l);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecListSort, ::testing::Values(0, 1, 2, 4, 13, 14, 41, 200));

} // namespace
