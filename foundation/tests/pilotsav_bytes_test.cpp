// A pilot-profile file laid out byte by byte at the record's offsets, read by
// the game, written back by the game, and the datakit writer's bytes.
#include "foundation/text/profile.h"

#include "foundation/files/file.h"
#include "foundation/text/config.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/pilotsav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sizes belong together: an 8-byte header, five records and an 8-byte trailer give 8 + 5 *
// 15828 + 8 = 79156. They are written out here, independent of profile.h, so a changed record
// layout fails these tests.
constexpr size_t kRecord = 15828;
constexpr size_t kFile = 79156;

// Stores the lowest byte first whatever the host's byte order: 0x0A0B0C0D becomes 0D 0C 0B 0A. The
// caller keeps off + 4 within the buffer.
void at32(std::vector<uint8_t>& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

void at16(std::vector<uint8_t>& b, size_t off, uint16_t v)
{
    b[off] = static_cast<uint8_t>(v);
    b[off + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies no terminator, so a text ends only because the bytes behind it are still zero. Writing a
// shorter text over a longer one needs the field cleared first.
void atText(std::vector<uint8_t>& b, size_t off, const char* s) { std::memcpy(b.data() + off, s, std::strlen(s)); }

// Header, five records with only their version set, trailer.
std::vector<uint8_t> emptyFile()
{
    std::vector<uint8_t> b(kFile, 0);
    atText(b, 0, "FPBC");
    atText(b, 4, "0071");
    for (size_t i = 0; i < 5; ++i)
        atText(b, 8 + i * kRecord, "0071");
    atText(b, 79148, "fsaSYaof");
    return b;
}

// Profile 2 with a distinct value in each kind of field.
std::vector<uint8_t> handFile()
{
    std::vector<uint8_t> b = emptyFile();
    // Profile 2 starts at 8 + 2 * 15828 = 31664 and has records on both sides, so an offset wrong
    // by a whole record shows up in a neighbour.
    const size_t r = 8 + 2 * kRecord;
    // The longest name that survives a load unchanged: the field has 16 bytes and the last must
    // stay zero.
    atText(b, r + 4, "Fifteen letters");
    at32(b, r + 20, 3);
    at32(b, r + 36, 0x0A0B0C0D);
    // Results are indexed by the mission number itself, entries 0 to 32 from offset 48. The
    // difficulty bytes follow at 180 and are indexed by number minus one, so mission 3 lands at
    // 179 + 3 and is read back as missionDifficulty[2].
    at32(b, r + 48 + 4 * 5, 0x500); // mission 5's result
    b[r + 179 + 3] = 2;             // mission 3's highest difficulty
    // A slot takes 24 bytes; using slot 1 instead of 0 makes the test depend on that size.
    const size_t s = r + 212 + 24;  // statistics slot 1
    b[s] = 4, b[s + 1] = 1, b[s + 2] = 9, b[s + 3] = 2;
    at32(b, s + 4, 123456);
    at16(b, s + 8, 81), at16(b, s + 10, 82), at16(b, s + 12, 83);
    at16(b, s + 14, 31), at16(b, s + 16, 32), at16(b, s + 18, 33);
    b[s + 20] = 16, b[s + 21] = 2;
    at16(b, s + 22, 1414);
    atText(b, r + 3284 + 9 * 40, "Macro nine");
    at32(b, r + 3684, 11);
    at32(b, r + 3696, 101), at32(b, r + 3704, 102), at32(b, r + 3712, 103), at32(b, r + 3716, 104);
    at32(b, r + 3724, 201), at32(b, r + 3732, 202), at32(b, r + 3740, 203), at32(b, r + 3744, 204);
    at32(b, r + 3752 + 4 * 6, 1);  // no dropped weapons
    at32(b, r + 3780, 0xFFFFFFFF); // difficulty -1
    at32(b, r + 3812, 1);
    at32(b, r + 3860, 0x3860);
    at32(b, r + 3880, 77);
    at32(b, r + 3924, 1);
    // A weapon slot is a used flag and a 32-byte name, 33 bytes together. Slot 24 is the last of
    // 25 and starts at 3928 + 792 = 4720.
    b[r + 3928 + 33 * 24] = 1;
    atText(b, r + 3928 + 33 * 24 + 1, "WPN_LAST_SLOT");
    at32(b, r + 4876, 5);
    at32(b, r + 5024, 0x5024);
    b[r + 5028] = 0xB1;
    // The key bindings take 10500 bytes; marking the first and the last pins both ends of the
    // block.
    b[r + 5028 + 10499] = 0xB2;
    return b;
}

class PilotsavBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TempDir>("swa-pilotsav");
        file_Init();
        config_SetDefaults();
    }
    void TearDown() override { folder_.reset(); }
    std::unique_ptr<TempDir> folder_;
};

TEST_F(PilotsavBytes, hand_made_file_reads_field_by_field_and_is_written_back_the_same)
{
    const std::vector<uint8_t> file = handFile();
    ASSERT_EQ(file.size(), static_cast<size_t>(PILOT_FILE_SIZE));
    folder_->write(PILOT_FILE_NAME, file);
    // Has to be set before the load, which picks pilot_Current from it.
    config_Block.player_index = 2;
    pilot_LoadFile();
    ASSERT_EQ(pilot_Current, &pilot_Profiles[2]);
    const PilotProfile& p = pilot_Profiles[2];

    EXPECT_EQ(std::string(p.version, 4), "0071");
    EXPECT_STREQ(p.name, "Fifteen letters");
    EXPECT_EQ(p.mpOption, 3u);
    EXPECT_EQ(p.campaignState, 0x0A0B0C0Du);
    EXPECT_EQ(p.missionResult[5], 0x500u);
    EXPECT_EQ(p.missionDifficulty[2], 2);
    const PilotMissionStat& s = p.stats[1];
    EXPECT_EQ(s.mission, 4);
    EXPECT_EQ(s.difficulty, 1);
    EXPECT_EQ(s.played, 9);
    EXPECT_EQ(s.failed, 2);
    EXPECT_EQ(s.bestPoints, 123456);
    EXPECT_EQ(s.hitCounts[0], 81);
    EXPECT_EQ(s.hitCounts[2], 83);
    EXPECT_EQ(s.enemyCounts[0], 31);
    EXPECT_EQ(s.enemyCounts[2], 33);
    EXPECT_EQ(s.objectives, 16);
    EXPECT_EQ(s.teams, 2);
    EXPECT_EQ(s.hits14, 1414);
    EXPECT_STREQ(p.radioMacros[9], "Macro nine");
    EXPECT_EQ(p.faceIndex, 11u);
    EXPECT_EQ(p.mpKills, 101u);
    EXPECT_EQ(p.mpDeaths, 102u);
    EXPECT_EQ(p.mpPoints, 103u);
    EXPECT_EQ(p.mpWins, 104u);
    EXPECT_EQ(p.spKills, 201u);
    EXPECT_EQ(p.spMissions, 202u);
    EXPECT_EQ(p.spPoints, 203u);
    EXPECT_EQ(p.spDeaths, 204u);
    EXPECT_EQ(p.spRules[6], 1u);
    EXPECT_EQ(p.spDifficulty, -1);
    EXPECT_EQ(p.playIntro, 1u);
    EXPECT_EQ(p.word3860, 0x3860u);
    EXPECT_EQ(p.mouseSensitivity, 77u);
    EXPECT_EQ(p.rotorDamage, 1u);
    EXPECT_EQ(p.weapons[24].used, 1);
    EXPECT_EQ(std::string(p.weapons[24].name), "WPN_LAST_SLOT");
    EXPECT_EQ(p.campaignEnd, 5u);
    EXPECT_EQ(p.keyTableWord, 0x5024u);
    EXPECT_EQ(p.keyBindings[0], 0xB1);
    EXPECT_EQ(p.keyBindings[10499], 0xB2);
    // Nothing of profile 2 leaked into its neighbours.
    EXPECT_EQ(pilot_Profiles[1].faceIndex, 0u);
    EXPECT_EQ(pilot_Profiles[3].keyBindings[0], 0);

    // Comparing whole files also covers what the checks above skip, such as hitCounts[1] and the
    // zero bytes between the fields.
    ASSERT_EQ(pilot_SaveFile(), 0);
    EXPECT_EQ(folder_->read(PILOT_FILE_NAME), file);
}

TEST_F(PilotsavBytes, writer_puts_its_fields_at_the_record_offsets)
{
    // Records 2 to 4 stay zero, version included: the writer gets two pilots and still gives a
    // file of five records.
    std::vector<uint8_t> want(kFile, 0);
    atText(want, 0, "FPBC");
    atText(want, 4, "0071");
    atText(want, 79148, "fsaSYaof");
    const size_t r = 8 + kRecord; // profile 1
    atText(want, r, "0071");
    atText(want, r + 4, "Ann");
    want[r + 212] = 7, want[r + 213] = 2, want[r + 214] = 3;
    at32(want, r + 216, 900);
    atText(want, r + 3284, "Go");
    at32(want, r + 3684, 4);
    at32(want, r + 3696, 12);
    // Pilot p never sets its difficulty, so this -1 is DkPilot's default; that is why the other
    // pilot has to set 0 to leave the word zero.
    at32(want, r + 3780, 0xFFFFFFFF);
    want[r + 3928] = 1;
    atText(want, r + 3929, "WPN_KNIFE");
    want[r + 3928 + 33] = 1;
    atText(want, r + 3928 + 34, "WPN_M21");

    DkPilot p;
    p.name = "Ann";
    p.faceIndex = 4;
    p.mpKills = 12;
    p.weapons = {"WPN_KNIFE", "WPN_M21"};
    p.statMission = 7, p.statDifficulty = 2, p.statPlayed = 3, p.statBest = 900;
    p.macro0 = "Go";
    DkPilot none;
    none.version = "";
    none.spDifficulty = 0;
    EXPECT_EQ(dkpilot_File({none, p}), want);
}

// A new profile as the record table gives it, for profile 0 of a missing file
// (no game texts loaded: names and macros are the keys framed by "??").
TEST_F(PilotsavBytes, new_profiles_are_written_with_the_defaults_at_their_offsets)
{
    pilot_LoadFile();
    ASSERT_EQ(pilot_SaveFile(), 0);
    const std::vector<uint8_t> file = folder_->read(PILOT_FILE_NAME);
    ASSERT_EQ(file.size(), kFile);

    std::vector<uint8_t> want(kRecord, 0);
    atText(want, 0, "0071");
    atText(want, 4, "??CS_DEFAULTNAM");
    at32(want, 20, 3);
    for (int n = 0; n < 10; ++n)
        atText(want, 3284 + 40 * n, ("??MACRO_" + std::to_string(n) + "??").c_str());
    at32(want, 3752 + 4 * 5, 1); // GPS icons
    at32(want, 3780, 0xFFFFFFFF);
    // Ten words start as 1, the first being playIntro. A word not listed here is expected to be 0,
    // so a new default has to be added to the list.
    for (size_t off : {3812, 3816, 3820, 3864, 3884, 3900, 3904, 3908, 3916, 3920})
        at32(want, off, 1);
    at32(want, 3824, 128);
    at32(want, 3868, 127);
    const char* weapons[] = {"WPN_CAR15",     "WPN_CAR15BURST", "WPN_colt45",    "WPN_M21",    "WPN_GRENADEFB",
                             "WPN_GRENADEHE", "WPN_KNIFE",      "WPN_AK47BURST", "WPN_MEDPACK"};
    for (size_t i = 0; i < 9; ++i) {
        want[3928 + 33 * i] = 1;
        atText(want, 3928 + 33 * i + 1, weapons[i]);
    }
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.begin() + 8 + kRecord), want);
    // The other four differ only in their name.
    std::memset(want.data() + 4, 0, 16);
    // The field had to be cleared first: this text has 13 characters and the earlier one 15, so
    // the old "AM" would remain behind it.
    atText(want, 4, "??CS_NONAME??");
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8 + i * kRecord, file.begin() + 8 + (i + 1) * kRecord), want)
            << i;
}

} // namespace
