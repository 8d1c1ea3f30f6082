// The five text lookups, each over its own table with its own answer for a
// missing table or key, and the mission table's file choice.
#include "mission/session/text_local.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/text/text.h"
#include "mission/session/game.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/strtab.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test starts with default start settings and four small string tables written into a
// temporary directory. No table is loaded yet, so a test can also check the lookups without one.
// The code under test opens its tables by bare file name, so the directory behind dir has to be
// the current one.
class TextLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        game_StartSettings = GameStartSettings{};
        // EMPTY exists with an empty text, which lets the cases tell a found empty text from a
        // missing key.
        dir.write("game.bin", dkstr_Build({{"Misc", {{"LOADING", "Loading..."}, {"EMPTY", ""}}}}));
        dir.write("keys.bin", dkstr_Build({{"Keys", {{"FIRE", "Fire"}}}}));
        // Both mission tables hold the same section and key with different texts, so the answer
        // shows which file was loaded: "Five" from the shared table, "Own five" from that of m07.
        dir.write("medmssn.bin", dkstr_Build({{"Triggered Text", {{"ID005", "Five"}}}}));
        dir.write("m07.bin", dkstr_Build({{"Triggered Text", {{"ID005", "Own five"}}}}));
    }
    void TearDown() override
    {
        // The tables are process-wide globals, so each is freed and set to null here. Otherwise
        // the next test would start with stale pointers, and the cases without a table would not
        // be without one.
        for (TextTable** t : {&game_TextTable, &game_KeyHelpTable})
            if (*t) {
                mem_FreeMem(*t);
                *t = nullptr;
            }
        text_FreeMissionTable();
    }
    void loadAll()
    {
        game_TextTable = text_LoadTable("game.bin", TEXT_ID_STARTUP);
        game_KeyHelpTable = text_LoadTable("keys.bin", TEXT_ID_STARTUP);
        // No none.bin is written, so the shared medmssn.bin is loaded and ID005 reads "Five".
        text_LoadMissionTable("none.bms");
        ASSERT_TRUE(game_TextTable && game_KeyHelpTable && text_MissionTable);
    }
    TempDir dir{"texts"};
};

struct LookupCase {
    const char* what;
    bool loaded;                       // the three tables loaded
    // Takes the section, then the key; lookups with a third argument go through the wrappers
    // below.
    const char* (*lookup)(const char*, const char*);
    const char* section;
    const char* key;
    const char* want;
};

// The two lookups with a caller default, as the plain form the table takes.
const char* localizedOr(const char* s, const char* k) { return text_GetLocalizedOr(s, k, "dflt"); }
const char* keyText(const char* s, const char* k) { return text_GetKeyText(s, k, "dflt"); }

class TextLookupCases : public TextLookups, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(TextLookupCases, answer_from_its_own_table_or_its_own_fallback)
{
    const LookupCase& c = GetParam();
    if (c.loaded)
        loadAll();
    const char* got = c.lookup(c.section, c.key);
    // Checked before the comparison: a missing entry must still give a string, even if an empty
    // one.
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.want);
}

// The lower-case section and key in the first case and in mission_text2_found pin that case is
// ignored. The empty-text case pins that the default replaces a missing key, not an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLookupCases,
    ::testing::Values(LookupCase{"game_text_found_in_any_case", true, text_GetLocalized, "misc", "loading", "Loading..."},
                      LookupCase{"game_text_missing_key_is_empty", true, text_GetLocalized, "Misc", "NOPE", ""},
                      LookupCase{"game_text_without_table_is_empty", false, text_GetLocalized, "Misc", "LOADING", ""},
                      LookupCase{"game_text_or_found", true, localizedOr, "Misc", "LOADING", "Loading..."},
                      LookupCase{"game_text_or_empty_text_is_a_text", true, localizedOr, "Misc", "EMPTY", ""},
                      LookupCase{"game_text_or_missing_gives_default", true, localizedOr, "Misc", "NOPE", "dflt"},
                      LookupCase{"game_text_or_without_table", false, localizedOr, "Misc", "LOADING", "dflt"},
                      LookupCase{"mission_text_found", true, text_GetMissionText, "Triggered Text", "ID005", "Five"},
                      LookupCase{"mission_text_missing_is_empty", true, text_GetMissionText, "Triggered Text",
                                 "ID006", ""},
                      LookupCase{"mission_text2_found", true, text_GetMissionText2, "triggered text", "id005", "Five"},
                      LookupCase{"mission_text2_without_table", false, text_GetMissionText2, "Triggered Text", "ID005",
                                 ""},
                      LookupCase{"key_text_found", true, keyText, "Keys", "FIRE", "Fire"},
                      LookupCase{"key_text_not_in_the_game_table", true, keyText, "Misc", "LOADING", "dflt"},
                      LookupCase{"key_text_without_table", false, keyText, "Keys", "FIRE", "dflt"}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(TextLookups, key_help_without_its_table_gives_the_default_whatever_the_game_table_holds)
{
    // Only the game table is loaded, with the very section and key asked for, so the default shows
    // that text_GetKeyText does not fall back to it.
    dir.write("both.bin", dkstr_Build({{"Keys", {{"FIRE", "game's fire"}}}}));
    game_TextTable = text_LoadTable("both.bin", TEXT_ID_STARTUP);
    EXPECT_STREQ(text_GetKeyText("Keys", "FIRE", "dflt"), "dflt");
    EXPECT_STREQ(text_GetLocalized("Keys", "FIRE"), "game's fire");
}

TEST_F(TextLookups, debug_bit_makes_every_game_text_an_ampersand)
{
    loadAll();
    game_StartSettings.debugOptions = 0x2000;
    EXPECT_STREQ(text_GetLocalized("Misc", "LOADING"), "&");
    // The bit is tested before the table is searched, so even an unknown section and key gives the
    // ampersand.
    EXPECT_STREQ(text_GetLocalized("Nowhere", "NOPE"), "&");
    // Sets every bit but 0x2000 (0xFFFFDFFF): no other option bit may switch the ampersand on.
    game_StartSettings.debugOptions = 0x2000 ^ 0xFFFFFFFF;
    EXPECT_STREQ(text_GetLocalized("Misc", "LOADING"), "Loading...");
}

TEST_F(TextLookups, mission_table_is_the_missions_own_else_the_shared_one)
{
    ASSERT_NE(text_LoadMissionTable("m07.bms"), nullptr);
    EXPECT_STREQ(text_GetMissionText("Triggered Text", "ID005"), "Own five");
    EXPECT_EQ(mem_GetBlockId(text_MissionTable), 0x3000u);
    // No m08.bin exists, so the shared table replaces the one of m07.
    ASSERT_NE(text_LoadMissionTable("m08.bms"), nullptr);
    EXPECT_STREQ(text_GetMissionText("Triggered Text", "ID005"), "Five");
    ASSERT_NE(text_LoadMissionTable("m07"), nullptr); // no extension: ".bin" appended
    EXPECT_STREQ(text_GetMissionText("Triggered Text", "ID005"), "Own five");
}

TEST_F(TextLookups, loading_a_mission_table_frees_the_one_before)
{
    uint32_t blocks0 = 0, used0 = 0, gaps0 = 0;
    mem_GetStats(&blocks0, &used0, &gaps0);
    // Three loads in a row must leave one block more than before, not three.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(text_LoadMissionTable("m07.bms"), nullptr);
    uint32_t blocks = 0, used = 0, gaps = 0;
    mem_GetStats(&blocks, &used, &gaps);
    EXPECT_EQ(blocks, blocks0 + 1);
    text_FreeMissionTable();
    EXPECT_EQ(text_MissionTable, nullptr);
    mem_GetStats(&blocks, &used, &gaps);
    EXPECT_EQ(blocks, blocks0);
    EXPECT_EQ(used, used0);
}

TEST_F(TextLookups, no_table_at_all_leaves_the_mission_table_empty)
{
    // With the shared file gone too, m08.bms has neither its own table nor a fallback.
    std::filesystem::remove("medmssn.bin");
    EXPECT_EQ(text_LoadMissionTable("m08.bms"), nullptr);
    EXPECT_STREQ(text_GetMissionText("Triggered Text", "ID005"), "");
}

} // namespace
