#include "tools/faultcast/session/qjmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(QjMem, blocks_carry_size_serial_and_tag_and_are_counted_while_live)
{
    const QjMemFamily* lib = qjmem_Library();
    const int32_t count = lib->blocks.count;
    const int64_t bytes = lib->bytes;
    uint8_t* a = (uint8_t*)qjmem_Alloc(10, QJMEM_ZERO, "owner a");
    void* b = qjmem_Alloc(0, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(qjmem_Tag(a), "owner a");
    EXPECT_STREQ(qjmem_Tag(b), "???");
    EXPECT_EQ(qjmem_Size(a), 10);
    EXPECT_EQ(qjmem_Size(b), 0);
    EXPECT_EQ(qjmem_Serial(b), qjmem_Serial(a) + 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a[i], 0) << i;
    EXPECT_EQ(lib->blocks.count, count + 2);
    EXPECT_EQ(lib->bytes, bytes + 10);
    qjmem_Free(a);
    EXPECT_EQ(lib->blocks.count, count + 1);
    EXPECT_EQ(lib->bytes, bytes);
    qjmem_Free(b);
    EXPECT_EQ(lib->blocks.count, count);
}

TEST(QjMem, a_negative_size_gets_nothing)
{
    const int32_t count = qjmem_Library()->blocks.count;
    EXPECT_EQ(qjmem_Alloc(-1, 0, "x"), nullptr);
    EXPECT_EQ(qjmem_Library()->blocks.count, count);
    qjmem_Free(nullptr); // nothing happens
}

TEST(QjMem, a_text_of_the_same_length_is_copied_in_place)
{
    char* field = nullptr;
    ASSERT_EQ(qjmem_SetText(&field, "name", "abc"), 0);
    char* first = field;
    EXPECT_STREQ(qjmem_Tag(field), "name");
    ASSERT_EQ(qjmem_SetText(&field, "other", "xyz"), 0);
    EXPECT_EQ(field, first);
    EXPECT_STREQ(field, "xyz");
    EXPECT_STREQ(qjmem_Tag(field), "name");
    qjmem_SetText(&field, "name", nullptr);
}

TEST(QjMem, another_length_takes_a_new_block_and_none_empties_the_field)
{
    const int32_t count = qjmem_Library()->blocks.count;
    char* field = nullptr;
    ASSERT_EQ(qjmem_SetText(&field, "name", "abc"), 0);
    ASSERT_EQ(qjmem_SetText(&field, "longer", "abcdef"), 0);
    EXPECT_STREQ(field, "abcdef");
    EXPECT_STREQ(qjmem_Tag(field), "longer");
    EXPECT_EQ(qjmem_Size(field), 7);
    EXPECT_EQ(qjmem_Library()->blocks.count, count + 1); // the old block went
    ASSERT_EQ(qjmem_SetText(&field, "name", nullptr), 0);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(qjmem_Library()->blocks.count, count);
    EXPECT_EQ(qjmem_SetText(nullptr, "name", "x"), -1);
}

TEST(QjMem, a_block_of_another_family_is_not_freed)
{
    QjMemFamily other;
    void* p = qjmem_FamilyAlloc(&other, 4, 0, "other");
    ASSERT_NE(p, nullptr);
    const int32_t libCount = qjmem_Library()->blocks.count;
    qjmem_Free(p);
    EXPECT_EQ(other.blocks.count, 1);
    EXPECT_EQ(qjmem_Library()->blocks.count, libCount);
    qjmem_FamilyFree(&other, p);
    EXPECT_EQ(other.blocks.count, 0);
    EXPECT_EQ(other.blocks.head, nullptr);
    EXPECT_EQ(other.blocks.tail, nullptr);
}

TEST(QjMem, blocks_stay_in_allocation_order_on_the_live_list)
{
    QjMemFamily fam;
    void* a = qjmem_FamilyAlloc(&fam, 1, 0, "a");
    void* b = qjmem_FamilyAlloc(&fam, 2, 0, "b");
    void* c = qjmem_FamilyAlloc(&fam, 3, 0, "c");
    EXPECT_EQ(fam.blocks.count, 3);
    EXPECT_EQ(fam.bytes, 6);
    EXPECT_EQ(qjmem_Serial(a), 0u);
    EXPECT_EQ(qjmem_Serial(c), 2u);
    qjmem_FamilyFree(&fam, b);
    EXPECT_EQ(fam.bytes, 4);
    qjmem_FamilyFree(&fam, a);
    qjmem_FamilyFree(&fam, c);
    EXPECT_EQ(fam.blocks.count, 0);
    EXPECT_EQ(fam.blocks.head, nullptr);
    EXPECT_EQ(fam.serial, 3u); // serials are not reused
}

} // namespace
