/*
 * Exercises the tool's file records from opening and buffering to line reading and whole-file
 * replacement, on memory records and on real files. The fixture notes how many blocks the tool
 * family and the library family hold before a test and expects the same numbers afterwards, so a
 * record left open or a block counted in the wrong family shows up. Line reading is driven by a
 * table, each row's file being read until a negative result.
 */
#include "tools/faultcast/toolfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/tempdir.h"
#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/tests/fixture.h"
#include "tools/faultcast/toolmem.h"

namespace {

namespace fs = std::filesystem;

class ToolFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Baselines are taken rather than zero assumed, so blocks already live before the test do
        // not disturb the comparison.
        toolLive = toolmem_Family()->blocks.count;
        libLive = qjmem_Library()->blocks.count;
    }
    void TearDown() override
    {
        EXPECT_EQ(toolmem_Family()->blocks.count, toolLive);
        EXPECT_EQ(qjmem_Library()->blocks.count, libLive);
    }
    TempDir dir{"fc-toolfile"};
    int32_t toolLive = 0, libLive = 0;
};

TEST_F(ToolFileTest, records_and_buffers_are_the_tools_own_blocks)
{
    ToolFile* f = toolfile_Open(nullptr, QJFILE_MEMORY);
    // Stops the test on failure, since the lines below dereference the record.
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(qjmem_Tag(f), "ToolFile");
    EXPECT_EQ(toolmem_Family()->blocks.count, toolLive + 1);
    EXPECT_EQ(qjmem_Library()->blocks.count, libLive);
    EXPECT_EQ(toolfile_Write(f, "abc", 3), 3);
    EXPECT_STREQ(qjmem_Tag(f->buffer), "ToolFile memory buffer");
    // Three bytes are enough to bring the buffer to 512; the capacity is then changed before
    // reading back, to show that the contents survive it.
    EXPECT_EQ(f->capacity, 512);
    EXPECT_EQ(toolfile_SetCapacity(f, 1024), 0);
    // The write left the position after the three bytes, so reading them needs a seek to the
    // start.
    EXPECT_EQ(toolfile_Seek(f, 0, 0), 0);
    char buf[4] = {};
    EXPECT_EQ(toolfile_Read(f, buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(toolfile_Close(f), 0);
}

TEST_F(ToolFileTest, tool_blocks_are_zeroed_and_tagged)
{
    uint8_t* p = (uint8_t*)toolmem_Alloc("tool owner", 16);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    EXPECT_STREQ(qjmem_Tag(p), "tool owner");
    qjmem_Free(p); // the library's free leaves another family's block alone
    // Still one above the baseline: the block stays counted until toolmem_Free takes it.
    EXPECT_EQ(toolmem_Family()->blocks.count, toolLive + 1);
    toolmem_Free(p);
    EXPECT_EQ(toolmem_Alloc("x", -1), nullptr);
}

TEST_F(ToolFileTest, the_static_records_of_the_families_are_apart)
{
    // Both static opens are live at the same time, so the pointers can differ only if each family
    // has a record of its own.
    ToolFile* t = toolfile_Open(nullptr, QJFILE_MEMORY | QJFILE_STATIC);
    QJFILE* q = qjfile_Open(nullptr, QJFILE_MEMORY | QJFILE_STATIC);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(t, q);
    toolfile_Close(t);
    qjfile_Close(q);
}

struct LineCase {
    const char* name;
    std::string bytes;
    // Passed as the buffer size, so it also caps each line at size - 1 characters.
    int32_t size;
    std::vector<std::string> lines; // read until -1
};

class ToolFileReadLine : public ToolFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ToolFileReadLine, reads_up_to_a_line_feed_dropping_cr_and_form_feed)
{
    const LineCase& c = GetParam();
    fc::writeFile("lines.txt", c.bytes);
    ToolFile* f = toolfile_Open("lines.txt", QJFILE_READ);
    ASSERT_NE(f, nullptr);
    std::vector<std::string> got;
    // Allocated at exactly size bytes, leaving no slack after the text and its terminator.
    std::vector<char> buf((size_t)c.size);
    int32_t n;
    // Zero is a valid result, an empty line, so the loop ends only on a negative one.
    while ((n = toolfile_ReadLine(f, buf.data(), c.size)) >= 0) {
        EXPECT_EQ((size_t)n, std::string(buf.data()).size());
        got.push_back(buf.data());
    }
    EXPECT_EQ(got, c.lines);
    toolfile_Close(f);
}

// In the cut row a size of 4 keeps three characters a call: abc, def, then g with its line feed
// consumed. The lone_cr row yields one empty line because a byte was read, whereas the empty file
// yields none.
INSTANTIATE_TEST_SUITE_P(Cases, ToolFileReadLine,
                         ::testing::Values(LineCase{"crlf", "ab\r\ncd\r\n", 64, {"ab", "cd"}},
                                           LineCase{"no_end", "ab\ncd", 64, {"ab", "cd"}},
                                           LineCase{"empty_lines", "\n\nx\n", 64, {"", "", "x"}},
                                           LineCase{"form_feed", "a\fb\rc\n", 64, {"abc"}},
                                           LineCase{"cut", "abcdefg\n", 4, {"abc", "def", "g"}},
                                           LineCase{"empty_file", "", 64, {}}, LineCase{"lone_cr", "\r", 64, {""}}),
                         [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST_F(ToolFileTest, reading_a_line_needs_a_buffer)
{
    ToolFile* f = toolfile_Open(nullptr, QJFILE_MEMORY);
    char b[4];
    EXPECT_EQ(toolfile_ReadLine(f, b, 0), -1);
    EXPECT_EQ(toolfile_ReadLine(f, nullptr, 4), -1);
    EXPECT_EQ(toolfile_ReadLine(nullptr, b, 4), -1);
    toolfile_Close(f);
}

TEST_F(ToolFileTest, a_whole_file_replaces_the_old_one_whatever_its_case)
{
    fc::writeFile("FAULTCAST.TXT", "an older and longer report");
    ASSERT_EQ(toolfile_WriteWhole("faultcast.txt", "new", 3), 0);
    EXPECT_EQ(fc::readFile("FAULTCAST.TXT"), "new");
    // Where file names ignore case both spellings exist but are one file, which equivalent
    // accepts; two distinct files fail.
    EXPECT_FALSE(fs::exists("faultcast.txt") && fs::exists("FAULTCAST.TXT") &&
                 !fs::equivalent("faultcast.txt", "FAULTCAST.TXT"));
    int entries = 0;
    // Counts the regular files of the current folder, so a leftover under an unexpected name would
    // show too.
    for (const auto& e : fs::directory_iterator("."))
        entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1); // no temporary file left either
}

TEST_F(ToolFileTest, writing_a_whole_file_fails_with_nothing_or_nowhere_to_write)
{
    EXPECT_EQ(toolfile_WriteWhole("a.txt", "x", 0), -1);
    EXPECT_FALSE(fs::exists("a.txt"));
    EXPECT_EQ(toolfile_WriteWhole("no/such/folder/a.txt", "x", 1), -1);
    // A folder of the same name must make the write fail and must still be a folder afterwards.
    fs::create_directory("folder.txt");
    EXPECT_EQ(toolfile_WriteWhole("folder.txt", "x", 1), -1);
    EXPECT_TRUE(fs::is_directory("folder.txt"));
}

} // namespace
