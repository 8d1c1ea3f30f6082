// The HUD layout files: each key of "hudpos.def" and "hudfx.def" as written by
// datakit and read through the definition-file reader, the declutter masks and
// levels, mission blink timers and the HUD switch.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "mission/session/game.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkhud.h"
#include "ui/hud/hud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class HudLayoutFiles : public ::testing::Test {
protected:
    // The HUD state is global and outlives a test, so each test starts from cleared layout, masks,
    // timers and model slots.
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        hud_Layout = HudLayout{};
        std::memset(hud_DeclutterMask, 0, sizeof hud_DeclutterMask);
        std::memset(hud_BlinkTimers, 0, sizeof hud_BlinkTimers);
        for (HudModelSlot& s : hud_Models)
            s = HudModelSlot{};
        game_StartSettings.hudDetail = 0;
    }
    // SetUp does not touch the HUD switch, so it is put back here for the tests that follow.
    void TearDown() override { hud_Enabled = 3; }
    // The seed used to build the file must be the one the reader is given later.
    void write(const char* name, const std::vector<std::string>& lines, uint32_t seed)
    {
        const std::vector<uint8_t> bytes = dkdef_Build(dkdef_Lines(lines), seed);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything loads it.
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Writes the lines and runs each key through hud_ReadPosKey. It adds to the current hud_Layout
    // and masks without clearing them, so a test that needs a fresh layout must reset it first.
    void readPos(const std::vector<std::string>& lines)
    {
        write("hudpos.def", lines, def_GetSeed());
        def_LoadFile("hudpos.def", hud_ReadPosKey, def_GetSeed());
    }
    TempDir dir{"hud-layout"};
};

// The member pointer lets one table row name the field that its key should set.
struct NumberCase {
    const char* line;
    int32_t HudLayout::*field;
    int32_t expected;
};

TEST_F(HudLayoutFiles, number_keys_set_their_fields)
{
    // The converted values follow from 40 * 255 / 100 = 102 for the opacity and 2 * 62 = 124 for
    // the fade time.
    const NumberCase cases[] = {
        {"hudspinmapx1 812", &HudLayout::spinMapX1, 812},    // any case of the key
        {"HUDSPINMAPY2, 760.9", &HudLayout::spinMapY2, 760}, // truncated toward zero
        {"AMMOCOUNTX -12.7", &HudLayout::ammoCountX, -12},   // toward zero below 0 too
        {"basealphavalue 40", &HudLayout::baseAlpha, 102},   // percent to opacity
        {"highalphavalue 100", &HudLayout::highAlpha, 255},  // the whole range, not 254
        {"alphafadetime 2", &HudLayout::fadeTime, 124},      // seconds to updates
        {"HUDWPNICONX 40 36", &HudLayout::slotXStep, 36},    // the step is the second value
        {"HUDHLTHYS", &HudLayout::healthH, 0},               // a missing value counts as 0
        {"HUDTEAMXY 20 \"700\"", &HudLayout::teamY, 700},    // quotes group a token
        {"HUDBayY 9 ; a comment 11", &HudLayout::bayY, 9},   // mixed-case key of the file
    };
    for (const NumberCase& c : cases) {
        hud_Layout = HudLayout{};
        // Starting from 5 shows that a key without a value really writes 0; with a cleared field
        // the test would pass even if nothing were written.
        hud_Layout.healthH = 5;
        readPos({c.line});
        EXPECT_EQ(hud_Layout.*c.field, c.expected) << c.line;
    }
}

TEST_F(HudLayoutFiles, picture_keys_keep_their_index_and_cut_long_names)
{
    // The indices 5 and -1 lie just outside the stance entries, and plate 8 is one past the last
    // plate checked here.
    readPos({"HUDSTANCE 2, 10, 20, stand2.tga", "HUDSTANCE 5, 1, 1, bad.tga", "HUDSTANCE -1, 1, 1, bad.tga",
             "Weaponplate 7 averyveryverylongname.tga", "Weaponplate 8 beyond.tga", "AHZFRONT front_picture_name",
             "Stateplate 3 4 5 plate3.pcx"});
    EXPECT_EQ(hud_Layout.stance[2].x, 10);
    EXPECT_EQ(hud_Layout.stance[2].y, 20);
    EXPECT_STREQ(hud_Layout.stance[2].file, "stand2.tga");
    for (int32_t i : {0, 1, 3})
        EXPECT_STREQ(hud_Layout.stance[i].file, "") << "index 5 and -1 are ignored";
    EXPECT_STREQ(hud_Layout.weaponPlate[7], "averyveryver") << "cut to 12 characters";
    EXPECT_STREQ(hud_Layout.ahzFront, "front_pictu") << "cut to 11 characters";
    EXPECT_EQ(hud_Layout.statePlate[3].y, 5);
    EXPECT_STREQ(hud_Layout.statePlate[3].file, "plate3.pcx");
}

// The values are the text after the key, and shown[n] is what the group should do at level n.
struct DeclutterCase {
    const char* values;
    bool shown[4];
};

TEST_F(HudLayoutFiles, declutter_masks_choose_the_groups_of_each_level)
{
    // Value n sets bit n of the group's mask, so these rows give 0x3, 0x9, 0x0 and 0xA.
    const DeclutterCase cases[] = {
        {"1, 1, 0, 0", {true, true, false, false}},
        {"0.5 0 0 -2", {true, false, false, true}}, // any value not exactly 0 counts
        {"0 0 0", {false, false, false, false}},    // a missing fourth value is 0
        {"0.0 1e-9 0 7", {false, true, false, true}},
    };
    for (const DeclutterCase& c : cases) {
        // The mask is not cleared between rows, so the row of zeros also proves that a key
        // replaces the 0x9 left by the one before.
        readPos({std::string("HUDDECLUT_SPINMAP ") + c.values});
        for (int32_t level = 0; level < 4; ++level) {
            hud_SetDeclutterLevel(level);
            EXPECT_EQ(hud_GroupVisible[HUD_GROUP_SPINMAP], c.shown[level] ? 1 : 0) << c.values << " level " << level;
            EXPECT_EQ(hud_GroupVisible[HUD_GROUP_TEAMID], 0) << "another group's mask is untouched";
        }
    }
    // The last row left 0xA in the mask, and level 4 lies beyond its four bits.
    hud_SetDeclutterLevel(4);
    EXPECT_EQ(hud_GroupVisible[HUD_GROUP_SPINMAP], 0) << "no group shows at level 4";
}

TEST_F(HudLayoutFiles, the_last_group_key_is_the_team_name_and_the_first_the_title)
{
    // The fixed indices 20, 0 and 14 below tie each key to its place in the mask table, so a key
    // added or moved in the middle of the list would show up here.
    readPos({"HUDDECLUT_TEAMID 0 0 1 0", "HUDDECLUT_MSNTITLE 0 1 0 0", "HUDDECLUT_XHAIRS 1 1 1 1"});
    EXPECT_EQ(hud_DeclutterMask[20], 0x4);
    EXPECT_EQ(hud_DeclutterMask[0], 0x2);
    EXPECT_EQ(hud_DeclutterMask[14], 0xF);
}

TEST_F(HudLayoutFiles, mission_value_shows_level_zero_and_keeps_the_stored_level)
{
    // One group shows only at level 0 and the other only at level 1, so the two results always
    // tell which level's masks were applied.
    readPos({"HUDDECLUT_DMGBAR 1 0 0 0", "HUDDECLUT_WPNGRP 0 1 0 0"});
    int32_t level = 0;
    for (int32_t press = 0; press < 4; ++press) {
        level = (level + 1) % 4;
        hud_SetDeclutterLevel(level);
    }
    EXPECT_EQ(game_StartSettings.hudDetail, 0) << "four presses come back to level 0";
    // Level 1 hides the damage bar and shows the weapon group. The opposite result after
    // hud_SetMissionValue can only come from level 0, while the stored level must remain 1.
    hud_SetDeclutterLevel(1);
    hud_SetMissionValue(6, 100);
    EXPECT_EQ(hud_BlinkTimers[6], 100u);
    EXPECT_EQ(hud_GroupVisible[HUD_GROUP_DMGBAR], 1) << "level 0's groups";
    EXPECT_EQ(hud_GroupVisible[HUD_GROUP_WPNGRP], 0);
    EXPECT_EQ(game_StartSettings.hudDetail, 1) << "the stored level stays";
    // 16 and -1 are the nearest indices outside the table; the loop then checks that no timer but
    // 6 has changed.
    hud_SetMissionValue(16, 5);
    hud_SetMissionValue(-1, 5);
    for (int32_t i = 0; i < HUD_TIMERS; ++i)
        EXPECT_EQ(hud_BlinkTimers[i], i == 6 ? 100u : 0u) << "an index outside 0..15 is ignored";
}

TEST_F(HudLayoutFiles, blink_timers_fall_to_zero_and_blink_with_bit_four)
{
    hud_BlinkTimers[5] = 40;
    // Lowering 3 by 10 would wrap an unsigned timer to a huge value, so this one checks the stop
    // at 0.
    hud_BlinkTimers[7] = 3;
    EXPECT_FALSE(hud_TimerAllows(5)) << "40 has bit 4 clear: hidden";
    hud_LowerTimers(10);
    EXPECT_EQ(hud_BlinkTimers[5], 30u);
    EXPECT_TRUE(hud_TimerAllows(5)) << "30 has bit 4 set";
    EXPECT_EQ(hud_BlinkTimers[7], 0u) << "never below 0";
    EXPECT_TRUE(hud_TimerAllows(7)) << "a stopped timer shows its element";
    // 30 - 17 = 13 takes the timer below 16, where bit 4 stays clear, so the element is hidden
    // until the timer reaches 0 and shows again.
    hud_LowerTimers(17);
    EXPECT_EQ(hud_BlinkTimers[5], 13u);
    EXPECT_FALSE(hud_TimerAllows(5)) << "13 has bit 4 clear: hidden";
}

TEST_F(HudLayoutFiles, hud_switch_toggles_between_off_and_both_bits)
{
    hud_SetEnabled(3);
    hud_ToggleEnabled();
    EXPECT_EQ(hud_Enabled, 0);
    hud_ToggleEnabled();
    EXPECT_EQ(hud_Enabled, 3);
    hud_SetEnabled(0);
    hud_ToggleEnabled();
    EXPECT_EQ(hud_Enabled, 3);
}

// Takes the seed as its parameter and runs the same fixture once for each value.
class HudInitSeeds : public HudLayoutFiles, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(HudInitSeeds, init_reads_both_files_plain_and_scrambled)
{
    const uint32_t previous = def_GetSeed();
    // hud_Init takes no seed, so the program's seed is set to match the files about to be written
    // and is put back after the read.
    def_SetSeed(GetParam());
    // The comment line and the unknown key must be passed over without stopping the read, since
    // 3DIHud after them still has to arrive.
    write("hudfx.def", {"/ skipped line", "3DIPower3 star3.3di", "unknown key", "3DIHud cockpit_model_name_too_long"},
          GetParam());
    write("hudpos.def", {"HUDTITLEX 1000", "HUDDECLUT_MSNTITLE 1 0 1 0"}, GetParam());
    // The title's values 1 0 1 0 show it at level 2 but not at 1 or 3, so the visible group below
    // proves that hud_Init applied the stored level.
    game_StartSettings.hudDetail = 2;
    hud_Init();
    def_SetSeed(previous);
    EXPECT_STREQ(hud_Models[3].name, "star3.3di");
    EXPECT_STREQ(hud_Models[0].name, "cockpit_model_n") << "cut to 15 characters";
    // Slots that the file does not name, here 1 and 8, fall back to the default model name.
    EXPECT_STREQ(hud_Models[1].name, "invul");
    EXPECT_STREQ(hud_Models[8].name, "invul");
    EXPECT_EQ(hud_Layout.titleX, 1000);
    EXPECT_EQ(hud_GroupVisible[HUD_GROUP_MSNTITLE], 1) << "the level of the settings";
    EXPECT_EQ(hud_Models[3].model, nullptr) << "a missing model leaves its slot empty";
}
INSTANTIATE_TEST_SUITE_P(Seeds, HudInitSeeds, ::testing::Values(0u, DEF_PROGRAM_SEED));

TEST_F(HudLayoutFiles, missing_files_keep_the_defaults_and_show_nothing)
{
    // hud_Init must not clear the layout when there is no file to replace it.
    hud_Layout.titleX = 77; // kept from the last mission
    hud_Init();
    EXPECT_STREQ(hud_Models[0].name, "hud");
    EXPECT_STREQ(hud_Models[5].name, "invul");
    EXPECT_EQ(hud_Layout.titleX, 77);
    // No file supplied any masks, so they are still 0 from SetUp and every group stays hidden.
    for (int32_t g = 0; g < HUD_GROUPS; ++g)
        EXPECT_EQ(hud_GroupVisible[g], 0) << g;
}

TEST_F(HudLayoutFiles, the_sample_layout_reads_back_through_the_game_reader)
{
    // Checks the writer and the game's reader against each other: a key that the two spell
    // differently would leave its field at the 0 or empty name set in SetUp.
    write("hudpos.def", dkhud_Lines(dkhud_SamplePos()), def_GetSeed());
    write("hudfx.def", dkhud_Lines(dkhud_SampleFx()), def_GetSeed());
    hud_Init();
    EXPECT_GT(hud_Layout.healthW, 0);
    EXPECT_GT(hud_Layout.fadeTime, 0);
    EXPECT_STRNE(hud_Layout.stance[3].file, "");
    for (int32_t level = 0; level < 3; ++level) {
        hud_SetDeclutterLevel(level);
        EXPECT_EQ(hud_GroupVisible[HUD_GROUP_XHAIRS], 1) << "the crosshair shows at every level used";
    }
}

} // namespace
