/*
 * Runs the file_ calls against real files in a temporary working folder, some loose on disk and
 * some packed into archives built on the spot. A test writes its files, mounts archives into
 * numbered slots where it needs them, then checks which source answers a name and what the reads
 * return. The slots, the loose-first switch, the open file and the last size belong to the file
 * manager, not to a test object, so the fixture calls file_Init before and after each test.
 */
#include "foundation/files/tests/fixture.h"
#include "tools/datakit/pff.h"

#include <cstring>

using filetest::bytesOf;
using filetest::readText;
using filetest::writeBytes;
using filetest::writeText;

namespace {

// Archives still in a slot at the end are closed by the fixture's TearDown; a test that empties a
// slot itself must also close that archive.
class FileManager : public filetest::InFolder {
protected:
    // Mounts an archive with the given entries into slot.
    PffArchive* mount(const char* path, const std::vector<DkPffFile>& files, int32_t slot = 0)
    {
        writeBytes(path, dkpff_Build(files));
        PffArchive* a = pff_Open(path);
        // ASSERT_NE would not compile in a function that returns a value, so a failed open is only
        // recorded and the null goes on into the slot and to the caller.
        EXPECT_NE(a, nullptr);
        file_SetArchiveSlot(slot, a);
        return a;
    }
};

// With an archive mounted and loose-first off, a loose file is not found even though no archive
// holds its name.
TEST_F(FileManager, mounted_archive_hides_loose_files_unless_loose_first)
{
    writeText("loose.txt", "loose");
    mount("demores.pff", {{"packed.txt", bytesOf("packed")}});
    EXPECT_EQ(file_Exists("loose.txt"), 0);
    EXPECT_EQ(file_OpenEx("loose.txt"), -1);
    EXPECT_EQ(file_FileSizeEx("loose.txt"), -1);
    EXPECT_EQ(file_Exists("packed.txt"), 1);
    file_SetLooseFirst(1);
    EXPECT_EQ(file_Exists("loose.txt"), 1);
}

TEST_F(FileManager, loose_first_shadows_archived_file_and_still_finds_archived_names)
{
    writeText("both.txt", "loose copy");
    mount("demores.pff", {{"both.txt", bytesOf("archived")}, {"only.txt", bytesOf("only")}});
    file_SetLooseFirst(1);
    // The sizes tell the copies apart: "loose copy" has 10 bytes, "archived" has 8.
    EXPECT_EQ(file_FileSizeEx("both.txt"), 10);
    EXPECT_EQ(file_FileSizeEx("only.txt"), 4);
    EXPECT_EQ(file_OpenEx("only.txt"), 1);
    char buf[8] = {};
    EXPECT_EQ(file_Read(buf, 8), 4);
    EXPECT_STREQ(buf, "only");
    EXPECT_EQ(file_Close(), 0);
}

// The inner caller must put back the 1 it was given; restoring a fixed 0 would switch loose-first
// off for the outer caller too.
TEST_F(FileManager, set_loose_first_returns_previous_value_for_nested_restore)
{
    uint32_t outer = file_SetLooseFirst(1);
    uint32_t inner = file_SetLooseFirst(1);
    file_SetLooseFirst(inner);
    file_SetLooseFirst(outer);
    EXPECT_EQ(outer, 0u);
    EXPECT_EQ(inner, 1u);
    EXPECT_EQ(file_SetLooseFirst(0), 0u);
}

TEST_F(FileManager, closing_an_entry_leaves_the_archive_usable)
{
    mount("demores.pff", {{"a.txt", bytesOf("AAA")}, {"b.txt", bytesOf("BB")}});
    ASSERT_EQ(file_OpenEx("a.txt"), 1);
    EXPECT_EQ(file_Close(), 0);
    ASSERT_EQ(file_OpenEx("b.txt"), 1);
    char buf[4] = {};
    EXPECT_EQ(file_Read(buf, 4), 2);
    EXPECT_EQ(std::string(buf, 2), "BB");
}

// An existence test must not replace the current entry or move its position: after 4 of 10 bytes,
// two lookups later, the remaining 6 still follow.
TEST_F(FileManager, existence_tests_leave_the_open_entry_readable)
{
    mount("first.pff", {{"a.txt", bytesOf("0123456789")}}, 0);
    mount("second.pff", {{"b.txt", bytesOf("XYZ")}}, 1);
    ASSERT_EQ(file_OpenEx("a.txt"), 1);
    char buf[16] = {};
    EXPECT_EQ(file_Read(buf, 4), 4);
    EXPECT_EQ(file_Exists("b.txt"), 1); // not in slot 0, found in slot 1
    EXPECT_EQ(file_Exists("missing.txt"), 0);
    EXPECT_EQ(file_Read(buf, 16), 6);
    EXPECT_EQ(std::string(buf, 6), "456789");
}

TEST_F(FileManager, entry_reads_stop_at_the_entry_end_and_seeks_stay_inside)
{
    mount("demores.pff", {{"a.txt", bytesOf("0123456789")}, {"b.txt", bytesOf("XYZ")}});
    ASSERT_EQ(file_OpenEx("a.txt"), 1);
    EXPECT_EQ(file_Seek(-3, 2), 7);
    char buf[16] = {};
    EXPECT_EQ(file_Read(buf, 16), 3);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(file_Read(buf, 16), 0);
    EXPECT_EQ(file_Seek(4, 0), 4);
    EXPECT_EQ(file_Seek(2, 1), 6);
    // Seeks are clamped to 0..10, not refused: 100 from the start gives 10, and 100 back from
    // there gives 0.
    EXPECT_EQ(file_Seek(100, 0), 10);
    EXPECT_EQ(file_Seek(-100, 1), 0);
}

// An empty file still yields a block to free, which keeps it distinct from a missing file, whose
// load gives null.
TEST_F(FileManager, empty_loose_file_loads_as_block_of_size_zero)
{
    writeText("empty.txt", "");
    void* block = file_LoadFileEx("empty.txt");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(file_GetLastSize(), 0u);
    EXPECT_EQ(mem_FreeMem(block), 0);
}

TEST_F(FileManager, whole_file_loads_name_their_blocks_by_origin)
{
    writeText("loose.txt", "abc");
    void* loose = file_LoadFileEx("loose.txt");
    ASSERT_NE(loose, nullptr);
    EXPECT_STREQ(mem_GetBlockName(loose), "LOADED FILE");
    EXPECT_EQ(file_GetLastSize(), 3u);
    EXPECT_EQ(std::memcmp(loose, "abc", 3), 0);
    mem_FreeMem(loose);

    // The third value flags the entry as scrambled, so the comparison below holds only if the load
    // unscrambles it.
    mount("demores.pff", {{"packed.bin", bytesOf("12345"), true}});
    void* packed = file_LoadFileEx("packed.bin");
    ASSERT_NE(packed, nullptr);
    EXPECT_STREQ(mem_GetBlockName(packed), "PFF LOADED FILE");
    EXPECT_EQ(file_GetLastSize(), 5u);
    EXPECT_EQ(std::memcmp(packed, "12345", 5), 0);
    mem_FreeMem(packed);
    EXPECT_EQ(file_LoadFileEx("missing.bin"), nullptr);
}

TEST_F(FileManager, raw_loader_with_null_buffer_gives_size_and_reads_nothing)
{
    writeText("data.bin", "123456");
    EXPECT_EQ(file_RawLoaderEx("data.bin", nullptr), 6);
    char buf[8] = {};
    EXPECT_EQ(file_RawLoaderEx("data.bin", buf), 6);
    EXPECT_STREQ(buf, "123456");
    EXPECT_EQ(file_RawLoaderEx("missing.bin", buf), -1);
}

TEST_F(FileManager, block_loads_read_from_offset_loose_and_archived)
{
    writeText("data.bin", "0123456789");
    char buf[8] = {};
    EXPECT_EQ(file_RawLoadBlockEx("data.bin", buf, 2, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "234");
    mount("demores.pff", {{"packed.bin", bytesOf("abcdef")}});
    EXPECT_EQ(file_RawLoadBlockEx("packed.bin", buf, 4, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    // Only 2 bytes follow offset 4 in the 6-byte entry, so a request for 8 is cut to 2; offset 7
    // lies outside and is an error.
    EXPECT_EQ(file_RawLoadBlockEx("packed.bin", buf, 4, 8), 2);
    EXPECT_EQ(file_RawLoadBlockEx("packed.bin", buf, 7, 1), -1);
    EXPECT_EQ(file_RawLoadBlockEx("missing.bin", buf, 0, 1), -1);
}

TEST_F(FileManager, bad_slot_numbers_change_nothing_and_any_used_slot_keeps_archive_search)
{
    PffArchive* a = mount("one.pff", {{"one.txt", bytesOf("1")}}, 1);
    file_SetArchiveSlot(16, a);
    file_SetArchiveSlot(-1, a);
    EXPECT_EQ(file_GetArchiveSlot(16), nullptr);
    EXPECT_EQ(file_GetArchiveSlot(-1), nullptr);
    // Slot 0 is empty while slot 1 is in use, so the loose file must stay hidden until slot 1 is
    // emptied as well.
    file_SetArchiveSlot(0, nullptr);
    writeText("loose.txt", "x");
    EXPECT_EQ(file_Exists("loose.txt"), 0);
    EXPECT_EQ(file_Exists("one.txt"), 1);
    file_SetArchiveSlot(1, nullptr);
    EXPECT_EQ(file_Exists("loose.txt"), 1);
    // No slot refers to the archive any more, so TearDown could not find it to close it.
    pff_Close(a);
}

// pff_Close must clear the slot itself: TearDown closes whatever the slots still hold and would
// otherwise close this archive twice.
TEST_F(FileManager, closing_a_mounted_archive_empties_its_slot_and_drops_its_open_entry)
{
    PffArchive* a = mount("demores.pff", {{"a.txt", bytesOf("AAA")}}, 2);
    ASSERT_EQ(file_OpenEx("a.txt"), 1);
    pff_Close(a);
    EXPECT_EQ(file_GetArchiveSlot(2), nullptr);
    char buf[4];
    EXPECT_EQ(file_Read(buf, sizeof buf), -1);
    EXPECT_EQ(file_Seek(0, 0), -1);
    EXPECT_EQ(file_Exists("a.txt"), 0);
}

TEST_F(FileManager, slots_are_searched_in_order)
{
    mount("first.pff", {{"same.txt", bytesOf("first")}}, 3);
    mount("second.pff", {{"same.txt", bytesOf("second!")}}, 7);
    // 5 is the length of "first" in slot 3; slot 7 would have given 7.
    EXPECT_EQ(file_FileSizeEx("same.txt"), 5);
}

TEST_F(FileManager, loose_names_match_in_any_case_with_either_separator)
{
    writeText("Sub/Folder/Data.TXT", "found");
    EXPECT_EQ(file_FileSizeEx("sub\\folder\\data.txt"), 5);
    EXPECT_EQ(file_FileSizeEx("SUB/FOLDER/DATA.txt"), 5);
    EXPECT_EQ(file_Exists("sub\\other\\data.txt"), 0);
}

TEST_F(FileManager, raw_calls_write_and_read_loose_files_and_set_failed_flag)
{
    ASSERT_GE(file_Create("profile.sav"), 0);
    EXPECT_EQ(file_RawWrite("hello", 5), 5);
    EXPECT_EQ(file_RawClose(), 0);
    EXPECT_EQ(file_RawExists("PROFILE.SAV"), 1);
    EXPECT_EQ(file_LastOpenFailed(), 0u);
    ASSERT_GE(file_RawOpen("profile.sav"), 0);
    EXPECT_EQ(file_RawSeek(1, 0), 1);
    char buf[8] = {};
    // The seek skipped the "h", so 4 of the 5 bytes remain; the zeroed buffer supplies the
    // terminator for the string comparison.
    EXPECT_EQ(file_RawRead(buf, 8), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_EQ(file_RawClose(), 0);
    EXPECT_EQ(file_RawExists("nothing.sav"), 0);
    EXPECT_EQ(file_LastOpenFailed(), 1u);
    EXPECT_EQ(file_RawOpen("nothing.sav"), -1);
}

TEST_F(FileManager, load_log_starts_fresh_then_appends_in_load_order)
{
    writeText("_filelog.txt", "old run\n");
    writeText("a.txt", "a");
    // Logging has to be on before the mount, because the archive's own line is expected first in
    // the log.
    file_EnableLog(1);
    mount("demores.pff", {{"p.txt", bytesOf("p")}});
    file_SetLooseFirst(1);
    EXPECT_EQ(file_Exists("a.txt"), 1); // writes no line
    EXPECT_EQ(file_Exists("p.txt"), 1);
    void* a = file_LoadFileEx("a.txt");
    void* p = file_LoadFileEx("P.TXT");
    mem_FreeMem(a);
    mem_FreeMem(p);
    // The old text is gone, and the entry is logged as the caller spelled it, "P.TXT", not as it
    // was packed.
    EXPECT_EQ(readText("_filelog.txt"), "LOADED FILE: demores.pff\nLOADED FILE: a.txt\nPFF LOADED FILE: P.TXT\n");
}

// Relies on the fixture's SetUp having switched the log off.
TEST_F(FileManager, load_log_off_writes_nothing)
{
    writeText("a.txt", "a");
    mem_FreeMem(file_LoadFileEx("a.txt"));
    EXPECT_FALSE(std::filesystem::exists("_filelog.txt"));
}

} // namespace
