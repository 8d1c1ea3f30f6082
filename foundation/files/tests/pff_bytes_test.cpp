// An archive laid out byte by byte, read by the game's reader, and the
// datakit writer's bytes for the same content.
#include "foundation/files/tests/fixture.h"
#include "tools/datakit/pff.h"

#include <cstring>
#include <string>

using filetest::writeBytes;

namespace {

void le32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void text(std::vector<uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

struct HandRecord {
    uint32_t flags, offset, size, word12;
    std::string name;
};

void record(std::vector<uint8_t>& b, const HandRecord& r, uint32_t recordSize)
{
    const size_t at = b.size();
    le32(b, r.flags);
    le32(b, r.offset);
    le32(b, r.size);
    le32(b, r.word12);
    text(b, r.name);
    b.resize(at + recordSize, 0);
}

class PffBytes : public filetest::InFolder {
protected:
    void TearDown() override
    {
        pff_Close(archive_);
        filetest::InFolder::TearDown();
    }
    PffArchive* archive_ = nullptr;
};

// Header of 24 bytes (4 not interpreted), 28-byte records so that a 12-character
// name fills its record without a NUL, directory out of name order, one entry
// flagged and one whose word at offset 12 is 0.
TEST_F(PffBytes, hand_made_archive_reads_as_the_layout_says)
{
    if (PFF_ARCHIVE_KEY != 0x5EA1C0DEu)
        GTEST_SKIP() << "the stored bytes are worked out for the default archive key";
    // "World!" scrambled with the key 0x5EA1C0DE: the key register rotated left by 7
    // before each byte (0x50E06F2F, 0x703797A8, ..), its low byte XORed in.
    const std::vector<uint8_t> stored = {0x78, 0xC7, 0x4A, 0x61, 0x96, 0x5B};
    std::vector<uint8_t> b;
    le32(b, 24);                                     // headerSize
    le32(b, 0xDEADBEEF);                             // not interpreted
    le32(b, 2);                                      // entryCount
    le32(b, 28);                                     // recordSize
    le32(b, 35);                                     // directoryOffset
    le32(b, 0xAAAAAAAA);                             // header bytes past 20, skipped
    text(b, "hello");                                // 24..28
    b.insert(b.end(), stored.begin(), stored.end()); // 29..34
    ASSERT_EQ(b.size(), 35u);
    record(b, {1, 29, 6, 7, "zz.txt"}, 28);
    record(b, {0, 24, 5, 0, "LongName.Def"}, 28);
    text(b, "tail");
    writeBytes("hand.pff", b);

    archive_ = pff_Open("hand.pff");
    ASSERT_NE(archive_, nullptr);
    EXPECT_EQ(archive_->header.headerSize, 24u);
    EXPECT_EQ(archive_->header.entryCount, 2u);
    EXPECT_EQ(archive_->header.recordSize, 28u);
    EXPECT_EQ(archive_->header.directoryOffset, 35u);
    EXPECT_EQ(archive_->lastFailed, 0u);

    struct Want {
        const char* name;
        uint32_t flags, offset, size, word12;
    } const want[] = {{"LONGNAME.DEF", 0, 24, 5, 0}, {"ZZ.TXT", 1, 29, 6, 7}};
    for (int i = 0; i < 2; ++i) {
        const PffEntry& e = archive_->entries[i];
        EXPECT_STREQ(e.name, want[i].name) << i;
        EXPECT_EQ(e.flags, want[i].flags) << i;
        EXPECT_EQ(e.dataOffset, want[i].offset) << i;
        EXPECT_EQ(e.dataSize, want[i].size) << i;
        EXPECT_EQ(e.word12, want[i].word12) << i;
    }

    // A lookup does not test the word at offset 12.
    EXPECT_EQ(pff_FileSize("longname.def", archive_), 5);
    void* block = pff_LoadFile("ZZ.txt  ", archive_);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block), 6), "World!");
    mem_FreeMem(block);

    std::vector<uint8_t> raw(6);
    EXPECT_EQ(pff_RawLoadBlock("zz.txt", raw.data(), 0, 6, archive_), 6);
    EXPECT_EQ(raw, stored);

    ASSERT_EQ(pff_OpenFile("LongName.Def", archive_), 1);
    EXPECT_EQ(archive_->position, 0u);
    char got[8] = {};
    EXPECT_EQ(pff_Read(got, 5, archive_), 5);
    EXPECT_STREQ(got, "hello");
    EXPECT_EQ(pff_Seek(-2, 2, archive_), 3);
}

// The writer puts data after a 20-byte header and the directory last; its
// choices for the two free words ("PFF3" at 4, 1 at 12 of every record) are its own.
TEST_F(PffBytes, writer_lays_out_header_data_and_directory_as_the_reader_expects)
{
    const uint32_t key = 0x01234567;
    std::vector<uint8_t> want;
    le32(want, 20);
    text(want, "PFF3");
    le32(want, 2);
    le32(want, 36);
    le32(want, 20 + 3 + 4);
    text(want, "abc");
    const std::vector<uint8_t> s = {0xD7, 0x10, 0x31, 0x0C}; // "WXYZ" scrambled with that key
    want.insert(want.end(), s.begin(), s.end());
    record(want, {0, 20, 3, 1, "b.dat"}, 36);
    record(want, {1, 23, 4, 1, "nineteen_chars.bin"}, 36);

    DkPffOptions o;
    o.key = key;
    std::vector<uint8_t> built =
        dkpff_Build({{"b.dat", {'a', 'b', 'c'}}, {"nineteen_chars.bin", {'W', 'X', 'Y', 'Z'}, true}}, o);
    EXPECT_EQ(built, want);
}

// A record's name is NUL-terminated inside the record: a 36-byte record holds
// 19 characters, a 20-byte record 3.
TEST_F(PffBytes, writer_keeps_room_for_the_terminating_nul)
{
    DkPffOptions o;
    EXPECT_FALSE(dkpff_Build({{std::string(19, 'n'), {}}}, o).empty());
    EXPECT_TRUE(dkpff_Build({{std::string(20, 'n'), {}}}, o).empty());
    o.recordSize = 20;
    EXPECT_FALSE(dkpff_Build({{"abc", {}}}, o).empty());
    EXPECT_TRUE(dkpff_Build({{"abcd", {}}}, o).empty());
}

} // namespace
