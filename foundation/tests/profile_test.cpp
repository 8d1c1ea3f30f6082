/*
 * Checks how the game loads, saves and updates its five pilot profiles, using real files in a
 * temporary folder. A test puts a file there or leaves it missing, sets the player index and
 * loads, which fills pilot_Profiles and points pilot_Current at one of them. It then checks the
 * fields, or saves and reads the bytes back. The recording tests load first, prepare the mission,
 * score and settings globals, and let pilot_RecordMissionResult() update the profile and write the
 * file. The fixture resets those globals but not pilot_Profiles, so a test that uses the profiles
 * has to load before it relies on their contents.
 */
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "testsupport/case_name.h"

#include "foundation/files/file.h"
#include "foundation/text/config.h"
#include "mission/session/game.h"
#include "net/score.h"
#include "net/server.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/pilotsav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PilotFile : public ::testing::Test {
protected:
    std::unique_ptr<TempDir> folder;
    fs::path dir;

    void SetUp() override
    {
        folder = std::make_unique<TempDir>("swa_pilot");
        dir = folder->path;
        file_Init();
        config_SetDefaults();
        // The multiplayer tests leave their switch and game type set in these settings, and
        // TearDown does not clear them, so each test has to start from fresh ones.
        game_StartSettings = GameStartSettings{};
        game_CurrentMission = nullptr;
        score_Report = ScoreReport{};
        std::memset(server_MissionCounters, 0, sizeof server_MissionCounters);
    }
    void TearDown() override
    {
        // The pointer may still refer to this fixture's own record, which is destroyed with the
        // fixture.
        game_CurrentMission = nullptr;
        score_Report = ScoreReport{};
        folder.reset();
    }
    static void put(const std::vector<uint8_t>& b)
    {
        // The stream is a temporary, so the file is flushed and closed when the statement ends and
        // a load can follow at once. Both helpers open the bare file name, which must resolve to
        // the test's folder.
        std::ofstream(PILOT_FILE_NAME, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static std::vector<uint8_t> get()
    {
        std::ifstream f(PILOT_FILE_NAME, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    static void expectNewProfiles()
    {
        // Callers set another index before loading, so this shows that the load itself went back
        // to profile 0.
        EXPECT_EQ(config_Block.player_index, 0);
        EXPECT_STREQ(pilot_Profiles[0].name, "??CS_DEFAULTNAM"); // no game texts loaded: the framed key, cut at 15
        for (int i = 1; i < PILOT_COUNT; ++i)
            EXPECT_STREQ(pilot_Profiles[i].name, "??CS_NONAME??");
        EXPECT_EQ(pilot_Profiles[4].spDifficulty, -1);
        EXPECT_EQ(pilot_Current, &pilot_Profiles[0]);
    }
    // A single-player play as the mission end leaves it: the mission record,
    // the score table (local team 1 = success) and the settings' result value.
    GameMissionRecord current{};
    void mission(int32_t number, int32_t difficulty, int32_t success)
    {
        // The game keeps only a pointer to the record, so it has to live in the fixture and not on
        // this function's stack.
        current = GameMissionRecord{number, difficulty};
        game_CurrentMission = &current;
        score_Report.localTeam = success ? 1 : 0;
        // A marker the tests look for in missionResult; the fresh profiles hold a different value
        // there.
        game_StartSettings.missionResult = 77;
    }
    // The local player's score entry.
    static void localEntry(int32_t kills, int32_t deaths, int32_t weight)
    {
        // Entry 2 is the last one a count of 3 allows. The weight is a factor in 1/65536 steps, so
        // 65536 counts each kill as one point and 98304 as one and a half.
        score_Report.count = 3;
        score_Report.localEntry = 2;
        score_Report.entries[2].kills = kills;
        score_Report.entries[2].deaths = deaths;
        score_Report.entries[2].weight = weight;
    }
};

DkPilot pilotNamed(const std::string& name)
{
    DkPilot p;
    p.name = name;
    return p;
}

} // namespace

TEST_F(PilotFile, missing_file_gives_five_new_profiles)
{
    config_Block.player_index = 3;
    pilot_LoadFile();
    expectNewProfiles();
}

TEST_F(PilotFile, new_profile_has_the_listed_defaults)
{
    PilotProfile p;
    // Filling the record with a non-zero pattern first exposes a field that the function leaves
    // unset, even one whose default is 0.
    std::memset(&p, 0x5A, sizeof p);
    pilot_InitRecord(&p, pilot_DefaultWeapons);
    EXPECT_EQ(std::string(p.version, 4), "0071");
    EXPECT_EQ(p.mpOption, 3u);
    EXPECT_EQ(p.spRules[5], 1u);
    EXPECT_EQ(p.spRules[0], 0u);
    EXPECT_EQ(p.spDifficulty, -1);
    EXPECT_EQ(p.word3824, 128u);
    EXPECT_EQ(p.word3864, 1u);
    EXPECT_EQ(p.word3868, 127u);
    // Sums of words that should each be 1, or each 0 in the last line, stand in for separate
    // checks.
    EXPECT_EQ(p.playIntro + p.playCredits + p.mouseOn + p.viewMode, 4u);
    EXPECT_EQ(p.controlBits + p.controllerBits + p.joystickAxis + p.slipControl + p.cyclicLimit, 5u);
    EXPECT_EQ(p.targetingMode + p.rotorDamage + p.mpKills, 0u);
    EXPECT_STREQ(p.radioMacros[0], "??MACRO_0??");
    EXPECT_STREQ(p.radioMacros[9], "??MACRO_9??");
    EXPECT_EQ(p.weapons[0].used, 1);
    EXPECT_EQ(std::string(p.weapons[0].name), "WPN_CAR15");
    EXPECT_EQ(std::string(p.weapons[8].name), "WPN_MEDPACK");
    EXPECT_EQ(p.weapons[9].used, 0);
}

TEST_F(PilotFile, saved_file_has_header_five_records_and_trailer)
{
    pilot_LoadFile();
    std::strcpy(pilot_Profiles[2].name, "Hawk");
    // Four different bytes make the byte order visible: 04 has to come first, at 3696, and 01
    // last, at 3699.
    pilot_Profiles[2].mpKills = 0x01020304;
    ASSERT_EQ(pilot_SaveFile(), 0);
    std::vector<uint8_t> b = get();
    ASSERT_EQ(b.size(), 79156u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "FPBC0071");
    EXPECT_EQ(std::string(b.end() - 8, b.end()), "fsaSYaof");
    const uint8_t* r2 = b.data() + 8 + 2 * 15828;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r2), 4), "0071");
    EXPECT_STREQ(reinterpret_cast<const char*>(r2 + 4), "Hawk");
    EXPECT_EQ(r2[3696], 0x04);
    EXPECT_EQ(r2[3699], 0x01);
    EXPECT_EQ(r2[3780], 0xFF); // difficulty -1
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r2 + 3928 + 1)), "WPN_CAR15");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), PILOT_FILE_NAME); // no temporary file left
}

TEST_F(PilotFile, save_that_cannot_replace_the_file_fails_and_keeps_the_profiles)
{
    // The load has to come before the folder is created, so that the file counts as missing and
    // the save has nothing to set aside.
    pilot_LoadFile();
    std::strcpy(pilot_Profiles[1].name, "Kept");
    fs::create_directories(fs::path(dir) / PILOT_FILE_NAME / "inside"); // a folder cannot be renamed over
    EXPECT_EQ(pilot_SaveFile(), -1);
    EXPECT_STREQ(pilot_Profiles[1].name, "Kept");
    EXPECT_TRUE(fs::exists(fs::path(dir) / PILOT_FILE_NAME / "inside"));
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    // The iterator does not descend, so the one entry is the folder that took the file's name.
    EXPECT_EQ(entries, 1); // no temporary file left behind
}

TEST_F(PilotFile, file_from_datakit_is_read_field_by_field)
{
    std::vector<DkPilot> pilots(5, pilotNamed("x"));
    pilots[0].name = "Viper";
    pilots[1].name = "ABCDEFGHIJKLMNOP"; // 16 bytes, no terminator in the file
    pilots[1].faceIndex = 11;
    pilots[1].mpKills = 42;
    pilots[1].spDifficulty = 1;
    pilots[1].weapons = {"WPN_M21", std::string(40, 'W')};
    pilots[1].statMission = 3;
    pilots[1].statDifficulty = 1;
    pilots[1].statPlayed = 2;
    pilots[1].statBest = 500;
    // Fills the 40-byte field to its end; the load puts a terminator in the last byte, which
    // leaves 39 letters.
    pilots[1].macro0 = std::string(40, 'M');
    put(dkpilot_File(pilots));
    config_Block.player_index = 1;
    pilot_LoadFile();
    EXPECT_EQ(pilot_Current, &pilot_Profiles[1]);
    const PilotProfile& p = pilot_Profiles[1];
    EXPECT_STREQ(pilot_Profiles[0].name, "Viper");
    EXPECT_STREQ(p.name, "ABCDEFGHIJKLMNO"); // always terminated
    EXPECT_STREQ(p.radioMacros[0], std::string(39, 'M').c_str());
    EXPECT_EQ(p.faceIndex, 11u);
    EXPECT_EQ(p.mpKills, 42u);
    EXPECT_EQ(p.spDifficulty, 1);
    EXPECT_EQ(std::string(p.weapons[0].name, 7), "WPN_M21");
    // A name of 32 bytes fills its field and has no terminator, unlike the pilot name and the
    // macros, so it must be read with an explicit length.
    EXPECT_EQ(std::string(p.weapons[1].name, 32), std::string(32, 'W'));
    EXPECT_EQ(p.stats[0].mission, 3);
    EXPECT_EQ(p.stats[0].played, 2);
    EXPECT_EQ(p.stats[0].bestPoints, 500);
}

TEST_F(PilotFile, save_and_load_keep_every_byte_of_the_records)
{
    // The texts here are shorter than their fields. A name of 16 bytes would not come back the
    // same, since the load cuts it to 15.
    std::vector<DkPilot> pilots(5, pilotNamed("Same"));
    pilots[4].weapons = {"WPN_KNIFE"};
    put(dkpilot_File(pilots));
    pilot_LoadFile();
    std::vector<uint8_t> first = get();
    ASSERT_EQ(pilot_SaveFile(), 0);
    EXPECT_EQ(get(), first);
}

// One way in which a file can be unreadable. A row departs from a good file in a single point, so
// a failure names the check that is missing.
struct BadFile {
    const char* what;
    size_t size;         // 0: keep
    const char* format;  // header format text
    const char* version; // profile 0's version
};
class PilotRefused : public PilotFile, public ::testing::WithParamInterface<BadFile> {
protected:
    // Writes the row's file and gives its bytes.
    std::vector<uint8_t> putBadFile()
    {
        std::vector<DkPilot> pilots(5, pilotNamed("Kept"));
        pilots[0].version = GetParam().version;
        std::vector<uint8_t> b = dkpilot_File(pilots, GetParam().format);
        if (GetParam().size)
            b.resize(GetParam().size);
        put(b);
        return b;
    }
};

TEST_P(PilotRefused, short_or_foreign_file_gives_new_profiles)
{
    putBadFile();
    // Index 2 is valid in itself, so it goes back to 0 only because the file was refused.
    config_Block.player_index = 2;
    pilot_LoadFile();
    expectNewProfiles();
}

TEST_P(PilotRefused, the_file_is_kept_aside_at_the_first_save)
{
    const std::vector<uint8_t> b = putBadFile();
    // The load only notes that the file was unreadable; the save acts on it, moving the old file
    // to the .bad name before it writes the new one. Without that step the player's data would be
    // lost at the first save.
    pilot_LoadFile();
    EXPECT_EQ(get(), b); // loading alone changes nothing
    testing::internal::CaptureStderr();
    ASSERT_EQ(pilot_SaveFile(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    std::ifstream in(fs::path(dir) / "swadmplr.sav.bad", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), b);
    EXPECT_EQ(get().size(), PILOT_FILE_SIZE);
    EXPECT_NE(said.find("pilot_SaveFile(): swadmplr.sav could not be read: kept as "), std::string::npos) << said;
    // Set aside once: the next save just replaces the file it wrote.
    ASSERT_EQ(pilot_SaveFile(), 0);
    EXPECT_FALSE(fs::exists(fs::path(dir) / "swadmplr.sav.bad2"));
}

// The row called empty has one byte, because a size of 0 means that the full length is kept. The
// third row ends at 8 + 4 * 15828 = 63320, where the last record should begin.
INSTANTIATE_TEST_SUITE_P(Files, PilotRefused,
                         ::testing::Values(BadFile{"empty", 1, "0071", "0071"},
                                           BadFile{"header only", 8, "0071", "0071"},
                                           BadFile{"one record short", 8 + 4 * 15828, "0071", "0071"},
                                           BadFile{"other format", 0, "0070", "0071"},
                                           BadFile{"profile 0 of another version", 0, "0071", "0069"}),
                         [](const ::testing::TestParamInfo<BadFile>& i) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name and wants each one unique, so the text cannot be used as it
                             // stands.
                             return test_CaseName(i.index, i.param.what);
                         });

TEST_F(PilotFile, an_earlier_file_set_aside_is_not_replaced)
{
    // Three bytes are too short for a profile file, so the load refuses it and the next save has
    // to set it aside.
    put({'o', 'l', 'd'});
    std::ofstream(fs::path(dir) / "swadmplr.sav.bad") << "first";
    pilot_LoadFile();
    testing::internal::CaptureStderr();
    ASSERT_EQ(pilot_SaveFile(), 0);
    testing::internal::GetCapturedStderr();
    std::stringstream first, second;
    first << std::ifstream(fs::path(dir) / "swadmplr.sav.bad").rdbuf();
    second << std::ifstream(fs::path(dir) / "swadmplr.sav.bad2").rdbuf();
    EXPECT_EQ(first.str(), "first");
    EXPECT_EQ(second.str(), "old");
}

TEST_F(PilotFile, a_file_that_cannot_be_set_aside_is_not_replaced)
{
    put({'o', 'l', 'd'});
    // Blocks the nine names a file can be set aside under. The folders are not empty, so a rename
    // cannot replace them either.
    for (const char* n : {".bad", ".bad2", ".bad3", ".bad4", ".bad5", ".bad6", ".bad7", ".bad8", ".bad9"})
        fs::create_directories(fs::path(dir) / (std::string(PILOT_FILE_NAME) + n) / "full");
    pilot_LoadFile();
    testing::internal::CaptureStderr();
    EXPECT_EQ(pilot_SaveFile(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(get(), std::vector<uint8_t>({'o', 'l', 'd'}));
    EXPECT_NE(said.find("cannot be set aside: not replaced"), std::string::npos) << said;
}

TEST_F(PilotFile, a_missing_file_leaves_nothing_to_set_aside)
{
    pilot_LoadFile();
    ASSERT_EQ(pilot_SaveFile(), 0);
    EXPECT_FALSE(fs::exists(fs::path(dir) / "swadmplr.sav.bad"));
}

TEST_F(PilotFile, file_without_trailer_is_still_read)
{
    std::vector<uint8_t> b = dkpilot_File(std::vector<DkPilot>(5, pilotNamed("Kept")));
    // Leaves 79148 bytes, the header and five whole records, which is the least this suite shows
    // being accepted.
    b.resize(b.size() - 8);
    put(b);
    pilot_LoadFile();
    EXPECT_STREQ(pilot_Profiles[3].name, "Kept");
}

class PlayerIndex : public PilotFile, public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(PlayerIndex, index_outside_0_to_4_selects_profile_0)
{
    put(dkpilot_File(std::vector<DkPilot>(5, pilotNamed("P"))));
    config_Block.player_index = GetParam().first;
    pilot_LoadFile();
    // The load writes the corrected index back to the configuration, so the stored index and
    // pilot_Current agree afterwards.
    EXPECT_EQ(config_Block.player_index, GetParam().second);
    EXPECT_EQ(pilot_Current, &pilot_Profiles[GetParam().second]);
}

// The values sit on both sides of each limit: 4 and 0 are kept, 5 and -1 become 0.
INSTANTIATE_TEST_SUITE_P(Indices, PlayerIndex,
                         ::testing::Values(std::make_pair(5, 0), std::make_pair(-1, 0), std::make_pair(4, 4),
                                           std::make_pair(0, 0)));

TEST(PilotWeapons, split_list_fills_at_most_25_slots_and_cuts_names_at_32)
{
    // Builds the form the splitter reads: names that each end in a zero byte, closed by an empty
    // one. With the long name put in front there are 31 entries for 25 slots.
    std::string list;
    for (int i = 0; i < 30; ++i)
        list += "W" + std::to_string(i) + '\0';
    // Turns "W0" into "WX" while it is still the first entry. After the insertion below, slot 1
    // holds it and slot n holds "W" and n - 1, so the last slot, 24, holds "W23".
    list[1] = 'X';
    list.insert(0, std::string(40, 'L') + '\0');
    list += '\0';
    // One byte longer than the slots because the splitter also writes the byte behind them; a
    // caller's buffer has to have room for it.
    uint8_t slots[PILOT_WEAPON_BYTES + 1];
    std::memset(slots, 0x77, sizeof slots);
    str_SplitList(slots, list.c_str());
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slots + 1), 32), std::string(32, 'L'));
    EXPECT_EQ(slots[33 * 24], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slots + 33 * 24 + 1)), "W23");
    EXPECT_EQ(slots[PILOT_WEAPON_BYTES], 0); // the byte after the slots is cleared too
    str_SplitList(slots, nullptr);
    EXPECT_EQ(slots[0], 0);
}

TEST_F(PilotFile, mission_at_two_difficulties_takes_two_slots_and_result_is_saved)
{
    pilot_LoadFile();
    mission(3, 1, 1);
    // A weight of 1.5 turns 10 kills into 15 points, and the two recorded plays add up to the 30
    // points checked below.
    localEntry(10, 0, 3 * 65536 / 2);
    server_MissionCounters[7] = 100;
    server_MissionCounters[17] = 5;
    server_MissionCounters[3] = 9;
    game_StartSettings.profileWord = 55;
    pilot_RecordMissionResult();
    pilot_RecordMissionResult();
    EXPECT_EQ(pilot_Profiles[0].word3860, 55u); // taken back from the settings
    // Statistics are kept per mission and difficulty, so this play opens slot 1. It is a failure,
    // so mission 3's highest difficulty has to stay at 1.
    mission(3, 2, 0);
    localEntry(0, 0, 0);
    game_StartSettings.profileWord = 0;
    pilot_RecordMissionResult();
    const PilotProfile& p = pilot_Profiles[0];
    EXPECT_EQ(p.stats[0].mission, 3);
    EXPECT_EQ(p.stats[0].difficulty, 1);
    EXPECT_EQ(p.stats[0].played, 2);
    EXPECT_EQ(p.stats[0].failed, 0);
    // The best result comes from the mission counters, 100 + 5 from numbers 7 and 17, and not from
    // the 15 points of the score entry.
    EXPECT_EQ(p.stats[0].bestPoints, 105);
    EXPECT_EQ(p.stats[0].enemyCounts[0], 9);
    EXPECT_EQ(p.stats[1].difficulty, 2);
    EXPECT_EQ(p.stats[1].failed, 1);
    EXPECT_EQ(p.missionResult[3], 77u);
    EXPECT_EQ(p.missionDifficulty[2], 1);
    EXPECT_EQ(p.spMissions, 3u);
    EXPECT_EQ(p.spKills, 20u);
    EXPECT_EQ(p.spPoints, 30u);
    EXPECT_EQ(p.word3860, 0u); // the last settings carried none
    // the file was saved each time
    pilot_Profiles[0].spMissions = 0;
    pilot_LoadFile();
    EXPECT_EQ(pilot_Profiles[0].spMissions, 3u);
}

TEST_F(PilotFile, pair_129_is_not_recorded)
{
    pilot_LoadFile();
    // Gives 128 different pairs, missions 1 to 32 at difficulties 0 to 3, which fills the table: i
    // = 127 is mission 32 at difficulty 3.
    for (int i = 0; i < 128; ++i) {
        mission(1 + i / 4, i % 4, 0);
        pilot_RecordMissionResult();
    }
    mission(33, 0, 1);
    pilot_RecordMissionResult();
    const PilotProfile& p = pilot_Profiles[0];
    for (const PilotMissionStat& s : p.stats)
        EXPECT_NE(s.mission, 33);
    EXPECT_EQ(p.spMissions, 129u); // the totals still count it
    // A full table still has to find the pair it already holds; this one was the first recorded
    // and sits in slot 0.
    mission(1, 0, 0);
    pilot_RecordMissionResult();
    EXPECT_EQ(p.stats[0].played, 2);
}

TEST_F(PilotFile, single_player_without_a_mission_record_only_takes_the_word_back_and_saves)
{
    pilot_LoadFile();
    // A copy, because p below refers to the live profile and changes with the call.
    PilotProfile before = pilot_Profiles[0];
    // Kills and a success are prepared on purpose: with a mission record they would count, so the
    // unchanged totals are due to its absence.
    localEntry(4, 1, 65536);
    score_Report.localTeam = 1;
    game_StartSettings.profileWord = 9;
    pilot_RecordMissionResult();
    const PilotProfile& p = pilot_Profiles[0];
    EXPECT_EQ(p.spMissions, before.spMissions);
    EXPECT_EQ(p.spKills, before.spKills);
    EXPECT_EQ(std::memcmp(p.stats, before.stats, sizeof p.stats), 0);
    EXPECT_EQ(p.word3860, 9u);
    pilot_Profiles[0].word3860 = 0;
    pilot_LoadFile();
    EXPECT_EQ(pilot_Profiles[0].word3860, 9u);
}

TEST_F(PilotFile, local_entry_outside_the_report_adds_no_kills)
{
    pilot_LoadFile();
    mission(2, 0, 1);
    localEntry(5, 5, 65536);
    // The first index past the report; -1 below covers the other side. The mission itself is
    // counted both times.
    score_Report.localEntry = 3; // the report holds entries 0..2
    pilot_RecordMissionResult();
    score_Report.localEntry = -1;
    pilot_RecordMissionResult();
    const PilotProfile& p = pilot_Profiles[0];
    EXPECT_EQ(p.spMissions, 2u);
    EXPECT_EQ(p.spKills, 0u);
    EXPECT_EQ(p.spDeaths, 0u);
    EXPECT_EQ(p.spPoints, 0u);
}

TEST_F(PilotFile, mission_number_above_32_writes_no_progress_entry)
{
    pilot_LoadFile();
    PilotProfile before = pilot_Profiles[0];
    // The number fits the statistics slot's single byte but not the progress arrays, which end at
    // mission 32. Entry 200 of missionResult would lie at 48 + 800 = 848, inside the statistics.
    mission(200, 9, 1);
    pilot_RecordMissionResult();
    const PilotProfile& p = pilot_Profiles[0];
    EXPECT_EQ(std::memcmp(p.missionResult, before.missionResult, sizeof p.missionResult), 0);
    EXPECT_EQ(std::memcmp(p.missionDifficulty, before.missionDifficulty, sizeof p.missionDifficulty), 0);
    // Slot 0 is left out because the play just recorded went there.
    EXPECT_EQ(std::memcmp(p.stats + 1, before.stats + 1, sizeof(PilotMissionStat) * 127), 0);
    EXPECT_EQ(p.stats[0].mission, 200);
    EXPECT_EQ(p.campaignState, before.campaignState);
    // Cut to one byte, 256 becomes 0, and a free slot also reads as mission 0 at difficulty 0.
    // Recording it would therefore pass for a match with an unused slot.
    mission(256, 0, 1); // would be slot (0, 0), a free one
    pilot_RecordMissionResult();
    EXPECT_EQ(std::memcmp(p.stats + 1, before.stats + 1, sizeof(PilotMissionStat) * 127), 0);
    EXPECT_EQ(p.spMissions, before.spMissions + 2); // the totals still count both
    // The highest number with progress entries, the last element of both arrays.
    mission(32, 2, 1);
    pilot_RecordMissionResult();
    EXPECT_EQ(p.missionResult[32], 77u);
    EXPECT_EQ(p.missionDifficulty[31], 2);
}

// A game type, whether the local team won, and the wins expected afterwards.
struct MpCase {
    int32_t gameType, won;
    uint32_t wins;
};
class PilotMultiplayer : public PilotFile, public ::testing::WithParamInterface<MpCase> {};

TEST_P(PilotMultiplayer, game_adds_totals_and_counts_wins_in_team_game_types)
{
    pilot_LoadFile();
    game_StartSettings.multiplayer = 1;
    game_StartSettings.gameType = GetParam().gameType;
    score_Report.localTeam = 2;
    // A win means that the winning team equals the local one, here team 2; team 3 stands for a
    // loss.
    score_Report.winningTeam = GetParam().won ? 2 : 3;
    localEntry(7, 2, 65536 / 3);
    pilot_RecordMissionResult();
    const PilotProfile& p = pilot_Profiles[0];
    EXPECT_EQ(p.mpKills, 7u);
    EXPECT_EQ(p.mpDeaths, 2u);
    EXPECT_EQ(p.mpPoints, 2u); // 7 * 21845 / 65536, truncated
    EXPECT_EQ(p.mpWins, GetParam().wins);
    // No mission record is set here, yet the multiplayer totals are added; only the single-player
    // ones depend on it.
    EXPECT_EQ(p.spMissions, 0u);
}

// Types 1, 3 and 7 count a win. The last two rows show the two reasons for none: a type that keeps
// no wins, and a lost game.
INSTANTIATE_TEST_SUITE_P(Types, PilotMultiplayer,
                         ::testing::Values(MpCase{1, 1, 1}, MpCase{3, 1, 1}, MpCase{7, 1, 1}, MpCase{2, 1, 0},
                                           MpCase{1, 0, 0}));
