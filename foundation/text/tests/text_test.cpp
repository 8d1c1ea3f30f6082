/*
 * Tests string tables from file to look-up. Most cases build a table in memory from sampleGroups,
 * write it to table.bin through StringTable::load and query the loaded block; one takes it from an
 * archive instead. Two parameterised suites reuse that fixture: StringLookup runs rows of group
 * and key against the intact table, and DamagedTable alters the bytes first and expects a refusal.
 * The fixture holds the loaded table in table_ and frees it after the test.
 */
#include "foundation/files/tests/fixture.h"
#include "foundation/text/text.h"
#include "tools/datakit/pff.h"
#include "tools/datakit/strtab.h"

#include <string>

using filetest::readText;
using filetest::writeBytes;

namespace {

// Entries are numbered across the groups: 0 and 1 are the teams, 2 to 4 belong to Misc. TEAM000
// occurs in both groups, so a look-up that ignored the group would return "Blue" for Misc as well.
std::vector<DkStrGroup> sampleGroups()
{
    return {
        {"Team Names", {{"TEAM000", "Blue"}, {"TEAM001", "Red"}}},
        {"Misc", {{"TEAM000", "not a team"}, {"Yes", "Yes!"}, {"Empty", ""}}},
    };
}

// Owns at most one table per test. A second successful load would overwrite table_ and the first
// block would not be freed.
class StringTable : public filetest::InFolder {
protected:
    TextTable* load(const std::vector<uint8_t>& bytes)
    {
        writeBytes("table.bin", bytes);
        table_ = text_LoadTable("table.bin", TEXT_ID_STARTUP);
        return table_;
    }
    void TearDown() override
    {
        // table_ stays null when a load was refused or the test never loaded, so there may be
        // nothing to free.
        if (table_)
            mem_FreeMem(table_);
        filetest::InFolder::TearDown();
    }
    TextTable* table_ = nullptr;
};

struct Lookup {
    const char* what;
    const char* group;
    const char* key;
    const char* text; // null: not found
};

class StringLookup : public StringTable, public ::testing::WithParamInterface<Lookup> {
protected:
    void TearDown() override { StringTable::TearDown(); }
};

TEST_P(StringLookup, finds_group_and_key_in_any_case)
{
    ASSERT_NE(load(dkstr_Build(sampleGroups())), nullptr);
    const char* text = text_GetString(table_, GetParam().group, GetParam().key);
    // An empty text is a found text: the row with "" needs a non-null pointer to an empty string,
    // and just a null expectation means not found.
    if (GetParam().text)
        EXPECT_STREQ(text, GetParam().text);
    else
        EXPECT_EQ(text, nullptr);
}

// The group_prefix row shows that names are compared whole, since "Team" must not match "Team
// Names". In key_of_another_group the key exists, but in the other group, and the search must not
// stray there.
INSTANTIATE_TEST_SUITE_P(Keys, StringLookup,
                         ::testing::Values(Lookup{"exact", "Team Names", "TEAM000", "Blue"},
                                           Lookup{"lower_case", "team names", "team001", "Red"},
                                           Lookup{"upper_case_group", "TEAM NAMES", "Team000", "Blue"},
                                           Lookup{"same_key_in_another_group", "misc", "team000", "not a team"},
                                           Lookup{"key_case", "Misc", "YES", "Yes!"},
                                           Lookup{"empty_text", "Misc", "empty", ""},
                                           Lookup{"key_of_another_group", "Misc", "TEAM001", nullptr},
                                           Lookup{"missing_group", "Nowhere", "Yes", nullptr},
                                           Lookup{"group_prefix", "Team", "TEAM000", nullptr}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(StringTable, loaded_block_carries_name_and_id)
{
    ASSERT_NE(load(dkstr_Build(sampleGroups())), nullptr);
    EXPECT_STREQ(mem_GetBlockName(table_), "TEXTMGR Resource");
    EXPECT_EQ(mem_GetBlockId(table_), TEXT_ID_STARTUP);
    EXPECT_EQ(text_GetCount(table_), 5u);
}

TEST_F(StringTable, entries_and_key_names_are_walked_across_groups)
{
    ASSERT_NE(load(dkstr_Build(sampleGroups())), nullptr);
    EXPECT_STREQ(text_GetKeyName(table_, 0), "TEAM000");
    EXPECT_STREQ(text_GetKeyName(table_, 2), "TEAM000"); // the second group's first key
    EXPECT_STREQ(text_GetKeyName(table_, 3), "Yes");
    EXPECT_STREQ(text_GetEntry(table_, 2), "not a team");
    // Five entries are numbered 0 to 4, so 5 is the first number out of range.
    EXPECT_EQ(text_GetEntry(table_, 5), nullptr);
    EXPECT_EQ(text_GetKeyName(table_, 5), nullptr);
    // Two keys of the first group come before Misc, and "Yes" is at index 1 there: 2 + 1 = 3.
    EXPECT_EQ(text_FindEntry(table_, "misc", "yes"), 3);
}

TEST_F(StringTable, empty_table_loads_and_every_lookup_fails)
{
    // No groups and no entries is a valid table, not a damaged one; it must load and then answer
    // null everywhere.
    ASSERT_NE(load(dkstr_Build({})), nullptr);
    EXPECT_EQ(text_GetCount(table_), 0u);
    EXPECT_EQ(text_GetString(table_, "a", "b"), nullptr);
    EXPECT_EQ(text_GetEntry(table_, 0), nullptr);
    EXPECT_EQ(text_GetKeyName(table_, 0), nullptr);
}

TEST_F(StringTable, null_table_and_missing_file_give_null)
{
    EXPECT_EQ(text_GetString(nullptr, "a", "b"), nullptr);
    EXPECT_EQ(text_GetEntry(nullptr, 0), nullptr);
    EXPECT_EQ(text_GetKeyName(nullptr, 0), nullptr);
    EXPECT_EQ(text_GetCount(nullptr), 0u);
    EXPECT_EQ(text_LoadTable("missing.bin", TEXT_ID_STARTUP), nullptr);
}

TEST_F(StringTable, key_counts_past_the_entries_give_null_not_a_stray_entry)
{
    // The second group claims a key that has no entry: N = 2, key counts 1 + 2.
    std::vector<uint8_t> fixed = dkstr_Build({{"A", {{"k1", "one"}}}, {"B", {{"k2", "two"}}}});
    // Offset of the group table, read from the second header word.
    uint32_t gto = dk_GetU32(fixed, 4);
    // Append a third key name to group B and raise its count.
    fixed.push_back('k');
    fixed.push_back('3');
    fixed.push_back(0);
    // Skips the group count (4), the first record (8) and the second record's name offset (4) to
    // reach B's key count.
    dk_PutU32(fixed, gto + 4 + 8 + 4, 2);
    // The table still passes the check, because all three names lie inside it; key counts are not
    // compared with N.
    ASSERT_NE(load(fixed), nullptr);
    EXPECT_STREQ(text_GetString(table_, "B", "k2"), "two");
    // k3 is at index 1 in B, after one key of A, which makes entry 1 + 1 = 2. That is not below N
    // = 2, so the result is null.
    EXPECT_EQ(text_GetString(table_, "B", "k3"), nullptr);
}

TEST_F(StringTable, table_in_an_archive_entry_scrambled_loads_the_same)
{
    writeBytes("demores.pff", dkpff_Build({{"gametext.bin", dkstr_Build(sampleGroups()), true}}));
    ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, "."), 0);
    // Asks in upper case for an entry stored in lower case. The result goes straight into table_,
    // so that TearDown frees it.
    table_ = text_LoadTable("GAMETEXT.BIN", TEXT_ID_STARTUP);
    ASSERT_NE(table_, nullptr);
    EXPECT_STREQ(mem_GetBlockName(table_), "TEXTMGR Resource");
    EXPECT_STREQ(text_GetString(table_, "team names", "team001"), "Red");
}

// Each row damages the sample table in one place.
struct TableDamage {
    const char* what;
    // Changes the built bytes in place and may also shorten them.
    void (*apply)(std::vector<uint8_t>&);
};

class DamagedTable : public StringTable, public ::testing::WithParamInterface<TableDamage> {
protected:
    void TearDown() override { StringTable::TearDown(); }
};

TEST_P(DamagedTable, is_refused_with_an_error_log_line)
{
    std::vector<uint8_t> b = dkstr_Build(sampleGroups());
    GetParam().apply(b);
    // The check is called directly as well as through the load, so both ways in must refuse the
    // same bytes.
    EXPECT_EQ(text_CheckTable(b.data(), static_cast<uint32_t>(b.size())), 0);
    // Logging is on just around the load, so that the refusal writes its line to _errlog.txt.
    errlog_Enable(1);
    EXPECT_EQ(load(b), nullptr);
    errlog_Enable(0);
    EXPECT_NE(readText("_errlog.txt").find("text_LoadTable(): Damaged string table table.bin"), std::string::npos);
}

uint32_t groupTable(const std::vector<uint8_t>& b) { return dk_GetU32(b, 4); }

// Several values are picked to wrap in 32 bits: 0x10000000 entries of 16 bytes make 2^32, which
// would look like 0, and group table offset 0xFFFFFFFE plus 4 would look like 2. In
// cut_in_key_names the last name "Empty" takes 6 bytes with its NUL, so cutting 5 leaves "E"
// without an end.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedTable,
    ::testing::Values(
        TableDamage{"shorter_than_header", [](std::vector<uint8_t>& b) { b.resize(15); }},
        TableDamage{"entry_count_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, 12, 0x10000); }},
        TableDamage{"entry_count_wraps", [](std::vector<uint8_t>& b) { dk_PutU32(b, 12, 0x10000000); }},
        TableDamage{"group_table_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, 4, 0xFFFFFFFE); }},
        TableDamage{"group_count_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, groupTable(b), 0x20000000); }},
        TableDamage{"no_groups_for_entries", [](std::vector<uint8_t>& b) { dk_PutU32(b, groupTable(b), 0); }},
        TableDamage{"key_names_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, groupTable(b) + 4, 0x7FFFFFFF); }},
        TableDamage{"key_count_past_end",
                    [](std::vector<uint8_t>& b) { dk_PutU32(b, groupTable(b) + 8 + 4, 0xFFFFFFFF); }},
        TableDamage{"text_offset_past_end", [](std::vector<uint8_t>& b) { dk_PutU32(b, 16 + 16, 0x00FFFFFF); }},
        TableDamage{"last_name_unterminated", [](std::vector<uint8_t>& b) { b.back() = 'x'; }},
        TableDamage{"cut_in_key_names", [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); }}),
    [](const ::testing::TestParamInfo<TableDamage>& i) { return std::string(i.param.what); });

} // namespace
