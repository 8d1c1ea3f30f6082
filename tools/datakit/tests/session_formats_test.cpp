// What a mission start reads of the sample set, read back with the game's own
// readers: the definition files and the mission texts (the pictures and fonts
// are the 2D layer's part, see draw2d_formats_test.cpp).
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "foundation/text/text.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SampleSession : ::testing::Test {
    TempDir dir{"dk_session"};
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        SampleSet set;
        sample_Session(set);
        for (const SampleFile& f : set)
            dir.write(f.name, f.bytes);
    }
};

// The first token of every line the reader hands on, counted, and the first
// two of each line with at least two.
std::map<std::string, int> g_keys;
std::vector<std::pair<std::string, std::string>> g_pairs;
int32_t countKeys(DefTokens* t, int32_t)
{
    if (t && t->count > 0)
        ++g_keys[t->token[0]];
    if (t && t->count > 1)
        g_pairs.emplace_back(t->token[0], t->token[1]);
    return 0;
}

struct DefCase {
    const char* file;
    const char* block; // the keyword that opens a record
    int records;
};

class SampleDefinitions : public SampleSession, public ::testing::WithParamInterface<DefCase> {};

TEST_P(SampleDefinitions, read_scrambled_with_the_program_seed_into_closed_blocks)
{
    g_keys.clear();
    ASSERT_EQ(def_LoadFile(GetParam().file, countKeys, SWA_DEF_SEED), 0);
    EXPECT_EQ(g_keys[GetParam().block], GetParam().records);
    // Records end, and so do the effects tables and action blocks inside them.
    EXPECT_GE(g_keys["end"], GetParam().records);
    // Plain reading sees only the scrambled bytes, never a block.
    g_keys.clear();
    def_LoadFile(GetParam().file, countKeys, 0);
    EXPECT_EQ(g_keys[GetParam().block], 0);
}

INSTANTIATE_TEST_SUITE_P(Files, SampleDefinitions,
                         ::testing::Values(DefCase{"ammo.def", "ammo", 7}, DefCase{"weapon.def", "weapon", 11},
                                           DefCase{"powerup.def", "powerup", 7}),
                         [](const auto& i) { return std::string(i.param.block); });

TEST_F(SampleSession, weapons_name_the_default_loadout_and_the_ammunition_they_fire)
{
    g_pairs.clear();
    ASSERT_EQ(def_LoadFile("weapon.def", countKeys, SWA_DEF_SEED), 0);
    std::vector<std::string> weapons, rounds;
    for (const auto& [key, value] : g_pairs) {
        if (key == "weapon")
            weapons.push_back(value);
        if (key == "round_type")
            rounds.push_back(value);
    }
    EXPECT_EQ(weapons,
              (std::vector<std::string>{"WPN_CAR15", "WPN_colt45", "WPN_GRENADEHE", "WPN_LAW", "WPN_M60MOUNT",
                                        "WPN_DMR7", "WPN_20MM", "WPN_HYDRA70", "WPN_Stinger", "WPN_HELLFIRE",
                                        "WPN_FLARE"}));
    EXPECT_EQ(rounds, (std::vector<std::string>{"556NATO", "45ACP", "FRAG", "ROCKET", "556NATO", "556NATO", "20MM",
                                                "ROCKET", "ROCKET", "ROCKET", "FLARE"}));
}

TEST_F(SampleSession, mission_texts_hold_the_triggered_texts_and_the_people)
{
    TextTable* t = text_LoadTable("medmssn.bin", TEXT_ID_MISSION);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(text_GetString(t, "Triggered Text", "ID001"), "Patrol spotted near the bunker.");
    EXPECT_STREQ(text_GetString(t, "PeopleNames", "STRNAME004"), "Sgt. Crane");
    mem_FreeMem(t);
}

} // namespace
