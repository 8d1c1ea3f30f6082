#include "tools/faultcast/session/qjfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testsupport/tempdir.h"
#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/tests/fixture.h"

namespace {

namespace fs = std::filesystem;

// Every test leaves the library's live blocks as it found them.
class QjFile : public ::testing::Test {
protected:
    void SetUp() override { live = qjmem_Library()->blocks.count; }
    void TearDown() override { EXPECT_EQ(qjmem_Library()->blocks.count, live); }
    TempDir dir{"fc-qjfile"};
    int32_t live = 0;
};

TEST_F(QjFile, a_missing_file_opened_for_reading_fails)
{
    EXPECT_EQ(qjfile_Open("missing.txt", QJFILE_READ), nullptr);
    EXPECT_FALSE(fs::exists("missing.txt"));
}

TEST_F(QjFile, create_and_write_makes_an_empty_file_at_its_end)
{
    QJFILE* f = qjfile_Open("new.txt", QJFILE_CREATE | QJFILE_WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qjfile_Size(f), 0);
    EXPECT_EQ(f->flags, (uint32_t)(QJFILE_F_OPEN | QJFILE_F_END));
    EXPECT_STREQ(qjmem_Tag(f), "_QJFILE");
    EXPECT_EQ(qjfile_Close(f), 0);
    ASSERT_TRUE(fs::exists("new.txt"));
    EXPECT_EQ(fs::file_size("new.txt"), 0u);
}

TEST_F(QjFile, a_disk_file_needs_read_or_write)
{
    fc::writeFile("a.txt", "x");
    EXPECT_EQ(qjfile_Open("a.txt", QJFILE_CREATE), nullptr);
}

TEST_F(QjFile, written_bytes_and_lines_read_back)
{
    QJFILE* f = qjfile_Open("rw.txt", QJFILE_CREATE | QJFILE_READ | QJFILE_WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qjfile_Write(f, "abc", 3), 3);
    EXPECT_EQ(qjfile_WriteLine(f, "de"), 4);
    EXPECT_EQ(qjfile_Write(f, "zz", -5), 0); // a negative count writes nothing
    EXPECT_EQ(qjfile_Size(f), 7);
    EXPECT_TRUE(f->flags & QJFILE_F_END);
    EXPECT_EQ(qjfile_Seek(f, 1, 0), 1);
    EXPECT_FALSE(f->flags & QJFILE_F_END);
    char buf[16] = {};
    EXPECT_EQ(qjfile_Read(f, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "bcde\r\n");
    EXPECT_TRUE(f->flags & QJFILE_F_END);
    EXPECT_EQ(qjfile_Read(f, buf, sizeof buf), 0);
    EXPECT_EQ(qjfile_Close(f), 0);
    EXPECT_EQ(fc::readFile("rw.txt"), "abcde\r\n");
}

TEST_F(QjFile, the_truncate_bit_empties_an_existing_file_first)
{
    fc::writeFile("old.txt", "old content");
    QJFILE* f = qjfile_Open("old.txt", QJFILE_WRITE | QJFILE_TRUNCATE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qjfile_Size(f), 0);
    qjfile_Write(f, "new", 3);
    qjfile_Close(f);
    EXPECT_EQ(fc::readFile("old.txt"), "new");
}

TEST_F(QjFile, names_are_matched_without_regard_to_case)
{
    fc::writeFile("SYSDUMP.TXT", "dump");
    QJFILE* f = qjfile_Open("sysdump.txt", QJFILE_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qjfile_Size(f), 4);
    qjfile_Close(f);
}

TEST_F(QjFile, a_memory_file_grows_by_steps_of_512)
{
    QJFILE* f = qjfile_Open(nullptr, QJFILE_MEMORY);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flags & QJFILE_F_MEMORY);
    EXPECT_EQ(f->buffer, nullptr);
    char data[1000];
    for (int i = 0; i < 1000; ++i)
        data[i] = (char)(i * 7);
    EXPECT_EQ(qjfile_Write(f, data, 1000), 1000);
    EXPECT_EQ(f->capacity, 1024);
    EXPECT_EQ(qjfile_Size(f), 1000);
    EXPECT_STREQ(qjmem_Tag(f->buffer), "_QJFILE memory buffer");
    EXPECT_EQ(qjfile_Write(f, data, 24), 24);
    EXPECT_EQ(f->capacity, 1024); // it fits
    EXPECT_EQ(qjfile_Write(f, data, 1), 1);
    EXPECT_EQ(f->capacity, 1536);
    EXPECT_EQ(qjfile_Seek(f, 0, 0), 0);
    char back[1000];
    EXPECT_EQ(qjfile_Read(f, back, 1000), 1000);
    EXPECT_EQ(std::memcmp(back, data, 1000), 0);
    EXPECT_EQ(qjfile_Close(f), 0);
}

struct SeekCase {
    int32_t offset, origin, position;
};

class QjFileMemorySeek : public QjFile, public ::testing::WithParamInterface<SeekCase> {};

// A memory file of 100 bytes standing at 40.
TEST_P(QjFileMemorySeek, moves_from_its_origin_never_below_zero)
{
    const SeekCase c = GetParam();
    QJFILE* f = qjfile_Open(nullptr, QJFILE_MEMORY);
    char data[100] = {};
    qjfile_Write(f, data, 100);
    qjfile_Seek(f, 40, 0);
    EXPECT_EQ(qjfile_Seek(f, c.offset, c.origin), c.position);
    EXPECT_EQ(f->position, c.position);
    EXPECT_EQ((f->flags & QJFILE_F_END) != 0, c.position >= 100);
    qjfile_Close(f);
}

INSTANTIATE_TEST_SUITE_P(Cases, QjFileMemorySeek,
                         ::testing::Values(SeekCase{-10, 0, 0}, SeekCase{10, 0, 10}, SeekCase{5, 1, 45},
                                           SeekCase{-50, 1, 0}, SeekCase{-3, 2, 97}, SeekCase{0, 2, 100},
                                           SeekCase{20, 2, 120}));

TEST_F(QjFile, a_bad_origin_or_record_fails)
{
    QJFILE* f = qjfile_Open(nullptr, QJFILE_MEMORY);
    EXPECT_EQ(qjfile_Seek(f, 0, 3), -1);
    EXPECT_EQ(qjfile_Seek(f, 0, -1), -1);
    qjfile_Close(f);
    EXPECT_EQ(qjfile_Seek(nullptr, 0, 0), -1);
    EXPECT_EQ(qjfile_Read(nullptr, nullptr, 0), -1);
    EXPECT_EQ(qjfile_Write(nullptr, "a", 1), -1);
    EXPECT_EQ(qjfile_Close(nullptr), -1);
    EXPECT_EQ(qjfile_Size(nullptr), -1);
}

TEST_F(QjFile, a_memory_file_reads_nothing_past_its_length)
{
    QJFILE* f = qjfile_Open(nullptr, QJFILE_MEMORY);
    char buf[8];
    EXPECT_EQ(qjfile_Read(f, buf, 8), 0); // no buffer yet
    qjfile_Write(f, "abc", 3);
    qjfile_Seek(f, 10, 0);
    EXPECT_EQ(qjfile_Read(f, buf, 8), 0);
    qjfile_Seek(f, 1, 0);
    EXPECT_EQ(qjfile_Read(f, buf, 8), 2);
    qjfile_Close(f);
}

TEST_F(QjFile, writing_past_the_end_of_a_memory_file_leaves_zeros_between)
{
    QJFILE* f = qjfile_Open(nullptr, QJFILE_MEMORY);
    qjfile_Write(f, "ab", 2);
    qjfile_Seek(f, 6, 0);
    qjfile_Write(f, "z", 1);
    EXPECT_EQ(qjfile_Size(f), 7);
    qjfile_Seek(f, 0, 0);
    char buf[8] = {};
    ASSERT_EQ(qjfile_Read(f, buf, 7), 7);
    EXPECT_EQ(std::string(buf, 7), std::string("ab\0\0\0\0z", 7));
    qjfile_Close(f);
}

TEST_F(QjFile, capacity_changes_keep_what_fits_and_zero_behind)
{
    QJFILE* f = qjfile_Open(nullptr, QJFILE_MEMORY);
    qjfile_Write(f, "abcdef", 6);
    ASSERT_EQ(qjfile_SetCapacity(f, 2048), 0);
    EXPECT_EQ(f->capacity, 2048);
    EXPECT_EQ(std::memcmp(f->buffer, "abcdef", 6), 0);
    EXPECT_EQ(f->buffer[6], 0);
    EXPECT_EQ(f->buffer[2047], 0);
    ASSERT_EQ(qjfile_SetCapacity(f, 3), 0);
    EXPECT_EQ(qjfile_Size(f), 3); // no length beyond the bytes held
    qjfile_Seek(f, 0, 0);
    char buf[8] = {};
    EXPECT_EQ(qjfile_Read(f, buf, 8), 3);
    EXPECT_STREQ(buf, "abc");
    ASSERT_EQ(qjfile_SetCapacity(f, 0), 0);
    EXPECT_EQ(f->buffer, nullptr);
    EXPECT_EQ(qjfile_Size(f), 0);
    qjfile_Close(f);
}

TEST_F(QjFile, a_disk_file_has_no_capacity_to_set)
{
    QJFILE* f = qjfile_Open("d.txt", QJFILE_CREATE | QJFILE_WRITE);
    EXPECT_EQ(qjfile_SetCapacity(f, 512), -1);
    qjfile_Close(f);
}

TEST_F(QjFile, the_static_record_is_one_and_no_block)
{
    const int32_t before = qjmem_Library()->blocks.count;
    QJFILE* a = qjfile_Open(nullptr, QJFILE_MEMORY | QJFILE_STATIC);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->flags & QJFILE_F_STATIC);
    EXPECT_EQ(qjmem_Library()->blocks.count, before);
    EXPECT_EQ(qjfile_Open(nullptr, QJFILE_MEMORY | QJFILE_STATIC), nullptr);
    QJFILE* other = qjfile_Open(nullptr, QJFILE_MEMORY);
    EXPECT_NE(other, nullptr); // other records are not held up
    qjfile_Close(other);
    EXPECT_EQ(qjfile_Close(a), 0);
    QJFILE* again = qjfile_Open(nullptr, QJFILE_MEMORY | QJFILE_STATIC);
    EXPECT_EQ(again, a);
    qjfile_Close(again);
}

TEST_F(QjFile, a_whole_file_loads_with_a_terminating_zero)
{
    fc::writeFile("five.txt", "hello");
    int32_t size = 0;
    char* data = qjfile_LoadWhole("five.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_STREQ(data, "hello");
    EXPECT_STREQ(qjmem_Tag(data), "_QJFILE buffer");
    qjmem_Free(data);
}

TEST_F(QjFile, an_empty_file_loads_as_the_zero_alone)
{
    fc::writeFile("empty.txt", "");
    int32_t size = 0;
    char* data = qjfile_LoadWhole("empty.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(data[0], 0);
    qjmem_Free(data);
    EXPECT_EQ(qjfile_LoadWhole("missing.txt", &size), nullptr);
}

struct ExistsCase {
    const char* name;
    int32_t result;
};

class QjFileExists : public QjFile, public ::testing::WithParamInterface<ExistsCase> {};

// The folder holds "one.txt", "two.log", "three.log" and the folder "sub".
TEST_P(QjFileExists, needs_exactly_one_match_that_is_no_folder)
{
    fc::writeFile("one.txt", "1");
    fc::writeFile("two.log", "2");
    fc::writeFile("three.log", "3");
    fs::create_directory("sub");
    EXPECT_EQ(qjfile_Exists(GetParam().name), GetParam().result) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, QjFileExists,
                         ::testing::Values(ExistsCase{"one.txt", 1}, ExistsCase{"ONE.TXT", 1}, ExistsCase{"*.txt", 1},
                                           ExistsCase{"*.log", 0}, ExistsCase{"sub", 0}, ExistsCase{"none.txt", 0},
                                           ExistsCase{"t*.log", 0}, ExistsCase{"th*.log", 1}));

TEST_F(QjFile, lines_are_appended_to_a_file_made_when_missing)
{
    EXPECT_EQ(qjfile_AppendLine("log.txt", "one"), 0);
    EXPECT_EQ(qjfile_AppendLine("log.txt", "two"), 0);
    EXPECT_EQ(fc::readFile("log.txt"), "one\r\ntwo\r\n");
}

TEST_F(QjFile, delete_and_truncate_need_the_file)
{
    fc::writeFile("gone.txt", "x");
    EXPECT_EQ(qjfile_Truncate("gone.txt"), 0);
    EXPECT_EQ(fs::file_size("gone.txt"), 0u);
    EXPECT_EQ(qjfile_Delete("gone.txt"), 0);
    EXPECT_FALSE(fs::exists("gone.txt"));
    EXPECT_EQ(qjfile_Delete("gone.txt"), -1);
    EXPECT_EQ(qjfile_Truncate("gone.txt"), -1);
    EXPECT_FALSE(fs::exists("gone.txt"));
}

} // namespace
