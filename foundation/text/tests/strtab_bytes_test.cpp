// A string table laid out byte by byte, read by the game's reader, and the
// datakit writer's bytes for the same content.
#include "foundation/files/tests/fixture.h"
#include "foundation/text/text.h"
#include "tools/datakit/strtab.h"

#include <cstring>
#include <string>

using filetest::writeBytes;

namespace {

void le32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void cstr(std::vector<uint8_t>& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s) + 1); }

class StrtabBytes : public filetest::InFolder {
protected:
    void TearDown() override
    {
        if (table_)
            mem_FreeMem(table_);
        filetest::InFolder::TearDown();
    }
    TextTable* table_ = nullptr;
};

// Three entries in two groups. The free words hold junk, the texts lie in the
// text area in reverse entry order and the group table is not aligned: only the
// offsets say where things are.
TEST_F(StrtabBytes, hand_made_table_reads_as_the_layout_says)
{
    std::vector<uint8_t> b;
    le32(b, 0x11111111);
    le32(b, 0); // groupTableOffset, set below
    le32(b, 0x22222222);
    le32(b, 3); // N
    for (int i = 0; i < 3; ++i) {
        le32(b, 0); // text offset from the text area, set below
        le32(b, 0x33333333);
        le32(b, 0x44444444);
        le32(b, 0x55555555);
    }
    const size_t textArea = b.size();
    ASSERT_EQ(textArea, 16u + 16u * 3u);
    put32(b, 16 + 32, static_cast<uint32_t>(b.size() - textArea));
    cstr(b, "First\rMission");
    put32(b, 16 + 16, static_cast<uint32_t>(b.size() - textArea));
    cstr(b, "");
    put32(b, 16, static_cast<uint32_t>(b.size() - textArea));
    cstr(b, "Pilot");
    const size_t groupTable = b.size(); // 48 + 14 + 1 + 6 = 69, not aligned
    put32(b, 4, static_cast<uint32_t>(groupTable));
    le32(b, 2); // G
    const size_t records = b.size();
    le32(b, 0); // keyNames of group 0, from the first record
    le32(b, 2);
    le32(b, 0);
    le32(b, 1);
    cstr(b, "Menu"); // group names right after the records
    cstr(b, "TITLE");
    // The key names of all groups, in group order, after a gap of junk.
    b.push_back(0x7F);
    put32(b, records, static_cast<uint32_t>(b.size() - records));
    cstr(b, "CS_DEFAULTNAME");
    cstr(b, "CS_NONAME");
    put32(b, records + 8, static_cast<uint32_t>(b.size() - records));
    cstr(b, "m01");
    writeBytes("hand.bin", b);

    table_ = text_LoadTable("hand.bin", TEXT_ID_MISSION);
    ASSERT_NE(table_, nullptr);
    EXPECT_EQ(mem_GetBlockId(table_), TEXT_ID_MISSION);
    EXPECT_STREQ(mem_GetBlockName(table_), "TEXTMGR Resource");
    EXPECT_EQ(text_GetCount(table_), 3u);

    struct Row {
        const char *group, *key, *text;
        int32_t entry;
    } const rows[] = {
        {"Menu", "CS_DEFAULTNAME", "Pilot", 0}, {"MENU", "cs_noname", "", 1},    {"title", "M01", "First\rMission", 2},
        {"TITLE", "CS_NONAME", nullptr, -1},    {"Nothing", "m01", nullptr, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(text_FindEntry(table_, r.group, r.key), r.entry) << r.group << "/" << r.key;
        const char* got = text_GetString(table_, r.group, r.key);
        if (r.text) {
            ASSERT_NE(got, nullptr) << r.key;
            EXPECT_STREQ(got, r.text);
        } else {
            EXPECT_EQ(got, nullptr) << r.key;
        }
    }
    const char* keys[] = {"CS_DEFAULTNAME", "CS_NONAME", "m01"};
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_STREQ(text_GetKeyName(table_, n), keys[n]) << n;
    EXPECT_EQ(text_GetKeyName(table_, 3), nullptr);
    EXPECT_STREQ(text_GetEntry(table_, 2), "First\rMission");
}

// The writer's choices for the free words (1 at 0, group and key index in each
// entry) and its padding of the group table to 4 bytes are its own.
TEST_F(StrtabBytes, writer_puts_entries_texts_and_group_table_where_the_layout_says)
{
    std::vector<uint8_t> want;
    le32(want, 1);
    le32(want, 0); // group table offset, set below
    le32(want, 0);
    le32(want, 2);
    le32(want, 0), le32(want, 0), le32(want, 0), le32(want, 0);
    le32(want, 5), le32(want, 1), le32(want, 0), le32(want, 0);
    ASSERT_EQ(want.size(), 48u);
    cstr(want, "Blue"); // text area 48..52
    cstr(want, "Red");  // 53..56
    want.resize(60, 0); // padded to 4
    put32(want, 4, 60);
    le32(want, 2);          // G at 60
    le32(want, 16 + 2 + 4); // group 0's key names, after "A" and "Grp", from the first record at 64
    le32(want, 1);
    le32(want, 16 + 2 + 4 + 3);
    le32(want, 1);
    cstr(want, "A");
    cstr(want, "Grp");
    cstr(want, "K0");
    cstr(want, "K1");

    std::vector<uint8_t> built = dkstr_Build({{"A", {{"K0", "Blue"}}}, {"Grp", {{"K1", "Red"}}}});
    EXPECT_EQ(built, want);
}

} // namespace
