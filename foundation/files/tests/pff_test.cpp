#include "foundation/files/tests/fixture.h"
#include "tools/datakit/pff.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using filetest::bytesOf;
using filetest::readText;
using filetest::writeBytes;

namespace {

class Archive : public filetest::InFolder {
protected:
    PffArchive* open(const std::vector<DkPffFile>& files, const DkPffOptions& o = {})
    {
        writeBytes("test.pff", dkpff_Build(files, o));
        archive_ = pff_Open("test.pff");
        return archive_;
    }
    void TearDown() override
    {
        pff_Close(archive_);
        filetest::InFolder::TearDown();
    }
    PffArchive* archive_ = nullptr;
};

std::vector<DkPffFile> threeFiles()
{
    // Written in no particular order: the reader sorts on mounting.
    return {{"zulu.def", bytesOf("zz")}, {"Alpha.txt", bytesOf("a")}, {"mike.bin", bytesOf("mmm")}};
}

class ArchiveLookup : public Archive, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override { Archive::TearDown(); }
};

TEST_P(ArchiveLookup, finds_entry_whatever_the_case_and_trailing_blanks)
{
    ASSERT_NE(open(threeFiles()), nullptr);
    EXPECT_EQ(pff_FileSize(GetParam(), archive_), 3);
    EXPECT_EQ(archive_->lastFailed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, ArchiveLookup,
                         ::testing::Values("mike.bin", "MIKE.BIN", "Mike.Bin", "mike.bin   ", "MIKE.BIN "));

TEST_F(Archive, unsorted_directory_is_sorted_on_mounting)
{
    ASSERT_NE(open(threeFiles()), nullptr);
    EXPECT_STREQ(archive_->entries[0].name, "ALPHA.TXT");
    EXPECT_STREQ(archive_->entries[1].name, "MIKE.BIN");
    EXPECT_STREQ(archive_->entries[2].name, "ZULU.DEF");
    for (const char* n : {"alpha.txt", "zulu.def", "mike.bin"})
        EXPECT_EQ(pff_FileExists(n, archive_), 1) << n;
    EXPECT_EQ(pff_FileExists("beta.txt", archive_), 0);
    EXPECT_EQ(archive_->lastFailed, 1u);
    EXPECT_EQ(pff_OpenFile("beta.txt", archive_), 0);
    EXPECT_EQ(archive_->current, nullptr);
}

TEST_F(Archive, empty_archive_mounts_and_every_lookup_fails)
{
    ASSERT_NE(open({}), nullptr);
    EXPECT_EQ(archive_->header.entryCount, 0u);
    EXPECT_EQ(pff_FileExists("a", archive_), 0);
    EXPECT_EQ(pff_OpenFile("a", archive_), 0);
    EXPECT_EQ(pff_LoadFile("a", archive_), nullptr);
    EXPECT_EQ(pff_RawLoader("a", nullptr, archive_), -1);
    EXPECT_EQ(pff_FileSize("a", archive_), -1);
}

TEST_F(Archive, seek_to_end_then_read_gives_nothing_past_the_entry)
{
    ASSERT_NE(open({{"a.bin", bytesOf("12345")}, {"b.bin", bytesOf("after")}}), nullptr);
    ASSERT_EQ(pff_OpenFile("a.bin", archive_), 1);
    EXPECT_EQ(pff_Seek(0, 2, archive_), 5);
    EXPECT_EQ(archive_->position, 5u);
    char buf[8] = {};
    EXPECT_EQ(pff_Read(buf, 5, archive_), 0);
    EXPECT_EQ(pff_Seek(1, 0, archive_), 1);
    EXPECT_EQ(pff_Read(buf, 8, archive_), 4);
    EXPECT_EQ(std::string(buf, 4), "2345");
}

TEST_F(Archive, scrambled_entry_loads_unscrambled_but_block_reads_give_stored_bytes)
{
    const std::vector<uint8_t> plain = bytesOf("The quick brown fox.");
    ASSERT_NE(open({{"s.bin", plain, true}, {"p.bin", plain, false}}), nullptr);
    void* block = pff_LoadFile("s.bin", archive_);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, plain.data(), plain.size()), 0);
    mem_FreeMem(block);
    std::vector<uint8_t> raw(plain.size());
    EXPECT_EQ(pff_RawLoader("s.bin", raw.data(), archive_), static_cast<int32_t>(plain.size()));
    EXPECT_EQ(raw, plain);
    std::vector<uint8_t> stored(plain.size());
    EXPECT_EQ(pff_RawLoadBlock("s.bin", stored.data(), 0, static_cast<uint32_t>(stored.size()), archive_),
              static_cast<int32_t>(plain.size()));
    if (PFF_ARCHIVE_KEY == 0x5EA1C0DEu) {
        // The text XORed with the low byte of the build's default key, rotated left by 7 before each byte.
        const std::vector<uint8_t> expect = {0x7B, 0xC0, 0x5D, 0x2D, 0x83, 0x0F, 0x2A, 0xA3, 0x04, 0xB7,
                                             0xB6, 0x6E, 0x69, 0x0E, 0xD3, 0x81, 0x86, 0x58, 0xB3, 0xC4};
        EXPECT_EQ(stored, expect);
    }
    EXPECT_NE(stored, plain);
    EXPECT_EQ(pff_RawLoadBlock("p.bin", stored.data(), 0, static_cast<uint32_t>(stored.size()), archive_),
              static_cast<int32_t>(plain.size()));
    EXPECT_EQ(stored, plain);
}

TEST_F(Archive, scrambling_rotates_the_key_left_by_seven_per_byte)
{
    uint8_t data[3] = {0, 0, 0};
    pff_Unscramble(data, 3, 0x80000001u);
    // key: rotl7 -> 0x000000C0, then 0x00006000, then 0x00300000.
    EXPECT_EQ(data[0], 0xC0);
    EXPECT_EQ(data[1], 0x00);
    EXPECT_EQ(data[2], 0x00);
    uint8_t one[1] = {0x5A};
    pff_Unscramble(one, 1, 1u);
    EXPECT_EQ(one[0], 0x5A ^ 0x80);
}

TEST_F(Archive, name_that_fills_its_slot_is_terminated_and_found)
{
    const std::string full(PFF_NAME_SIZE, 'N'); // 20 characters, no NUL in the record
    DkPffOptions fill;
    fill.fillNames = true;
    ASSERT_NE(open({{full, bytesOf("x")}, {"next.bin", bytesOf("yy")}}, fill), nullptr);
    EXPECT_EQ(pff_FileSize(full.c_str(), archive_), 1);
    ASSERT_NE(archive_->current, nullptr);
    EXPECT_EQ(std::strlen(archive_->current->name), PFF_NAME_SIZE);
    EXPECT_EQ(pff_FileSize("next.bin", archive_), 2);
}

TEST_F(Archive, short_and_long_records_keep_their_first_bytes)
{
    DkPffOptions shortRec;
    shortRec.recordSize = 24; // names of up to 8 characters
    shortRec.fillNames = true;
    ASSERT_NE(open({{"abcdefgh", bytesOf("123")}}, shortRec), nullptr);
    EXPECT_EQ(pff_FileSize("ABCDEFGH", archive_), 3);
    pff_Close(archive_);
    DkPffOptions longRec;
    longRec.recordSize = 48;
    longRec.headerSize = 32;
    ASSERT_NE(open({{"one.txt", bytesOf("1")}, {"two.txt", bytesOf("22")}}, longRec), nullptr);
    EXPECT_EQ(pff_FileSize("two.txt", archive_), 2);
    EXPECT_EQ(pff_FileSize("one.txt", archive_), 1);
}

// Each row damages a sound archive of two entries in one place.
struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
};

class DamagedArchive : public Archive, public ::testing::WithParamInterface<Damage> {
protected:
    void TearDown() override { Archive::TearDown(); }
};

TEST_P(DamagedArchive, is_refused_with_an_error_log_line)
{
    std::vector<uint8_t> bytes = dkpff_Build({{"a.bin", bytesOf("aaaa")}, {"b.bin", bytesOf("bb")}});
    GetParam().apply(bytes);
    writeBytes("bad.pff", bytes);
    errlog_Enable(1);
    EXPECT_EQ(pff_Open("bad.pff"), nullptr);
    errlog_Enable(0);
    std::string log = readText("_errlog.txt");
    EXPECT_NE(log.find("pff_Open(): Damaged archive bad.pff"), std::string::npos) << log;
}

TEST_P(DamagedArchive, the_failure_names_the_file_and_the_damage)
{
    std::vector<uint8_t> bytes = dkpff_Build({{"a.bin", bytesOf("aaaa")}, {"b.bin", bytesOf("bb")}});
    GetParam().apply(bytes);
    writeBytes("bad.pff", bytes);
    EXPECT_EQ(pff_Open("bad.pff"), nullptr);
    EXPECT_EQ(std::string(pff_GetOpenFailure()).rfind("bad.pff is damaged: ", 0), 0u) << pff_GetOpenFailure();
}

const uint32_t kDir = 20 + 4 + 2; // directory offset of the fixture

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedArchive,
    ::testing::Values(
        Damage{"shorter_than_header", [](std::vector<uint8_t>& b) { b.resize(12); }},
        Damage{"header_size_below_20", [](std::vector<uint8_t>& b) { dk_PutU32(b, 0, 19); }},
        Damage{"header_size_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, 0, 100000); }},
        Damage{"record_size_without_name", [](std::vector<uint8_t>& b) { dk_PutU32(b, DKPFF_RECORD_SIZE_AT, 16); }},
        Damage{"record_size_zero", [](std::vector<uint8_t>& b) { dk_PutU32(b, DKPFF_RECORD_SIZE_AT, 0); }},
        Damage{"count_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, DKPFF_ENTRY_COUNT_AT, 3); }},
        Damage{"count_huge", [](std::vector<uint8_t>& b) { dk_PutU32(b, DKPFF_ENTRY_COUNT_AT, 0xFFFFFFFFu); }},
        Damage{"count_times_size_wraps",
               [](std::vector<uint8_t>& b) {
                   dk_PutU32(b, DKPFF_ENTRY_COUNT_AT, 0x80000000u);
                   dk_PutU32(b, DKPFF_RECORD_SIZE_AT, 32);
               }},
        Damage{"directory_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, DKPFF_DIRECTORY_AT, 0xFFFFFFF0u); }},
        Damage{"entry_offset_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, kDir + 4, 0x7FFFFFFFu); }},
        Damage{"entry_size_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, kDir + 8, 1000); }},
        Damage{"entry_end_wraps",
               [](std::vector<uint8_t>& b) {
                   dk_PutU32(b, kDir + 4, 8);
                   dk_PutU32(b, kDir + 8, 0xFFFFFFFCu);
               }}),
    [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.what); });

TEST_F(Archive, open_archives_falls_back_to_the_folder_and_reports_what_failed)
{
    EXPECT_EQ(pff_OpenArchives("demores.pff", nullptr, "setup"), 1);
    EXPECT_EQ(file_GetArchiveSlot(0), nullptr);
    writeBytes("setup/DEMORES.PFF", dkpff_Build({{"a.txt", bytesOf("a")}}));
    EXPECT_EQ(pff_OpenArchives("demores.pff", "second.pff", "Setup"), 2);
    ASSERT_NE(file_GetArchiveSlot(0), nullptr);
    EXPECT_EQ(file_GetArchiveSlot(1), nullptr);
    EXPECT_STREQ(file_GetArchiveSlot(0)->path, "Setup\\demores.pff");
    EXPECT_EQ(file_Exists("a.txt"), 1);
    pff_CloseArchives();
    EXPECT_EQ(file_GetArchiveSlot(0), nullptr);
    EXPECT_EQ(file_Exists("a.txt"), 0);
}

struct OpenFailure {
    const char* what;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    const char* said;
};
class ArchiveOpenFailure : public Archive, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(ArchiveOpenFailure, names_its_reason)
{
    for (const auto& [name, bytes] : GetParam().files)
        writeBytes(name, bytes);
    EXPECT_EQ(pff_OpenArchives("demores.pff", nullptr, "setup"), 1);
    EXPECT_STREQ(pff_GetOpenFailure(), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, ArchiveOpenFailure,
    ::testing::Values(
        OpenFailure{"missing_in_both_folders", {}, "demores.pff is missing: neither here nor as setup\\demores.pff"},
        OpenFailure{"damaged_here_missing_there",
                    {{"demores.pff", {1, 2, 3}}},
                    "demores.pff is damaged: header shorter than 20 bytes"},
        OpenFailure{"missing_here_damaged_there",
                    {{"setup/demores.pff", {20, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0}}},
                    "setup\\demores.pff is damaged: directory passes the end of the file"}),
    [](const ::testing::TestParamInfo<OpenFailure>& i) { return std::string(i.param.what); });

TEST_F(Archive, a_mount_that_succeeds_leaves_no_failure)
{
    EXPECT_EQ(pff_Open("nothing.pff"), nullptr);
    EXPECT_STREQ(pff_GetOpenFailure(), "nothing.pff is missing");
    writeBytes("demores.pff", dkpff_Build({{"a.txt", bytesOf("a")}}));
    EXPECT_EQ(pff_OpenArchives("demores.pff", nullptr, "setup"), 0);
    EXPECT_STREQ(pff_GetOpenFailure(), "");
}

TEST_F(Archive, missing_file_is_not_mounted)
{
    EXPECT_EQ(pff_Open("nothing.pff"), nullptr);
    pff_Close(nullptr);
}

} // namespace
