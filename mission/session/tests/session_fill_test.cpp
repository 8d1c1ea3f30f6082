/*
 * Checks how session_FillFromConfig builds game_StartSettings from the configuration block and the
 * current pilot's profile. The fixture puts these globals into a known state before each test; a
 * test then changes a few inputs, calls the fill and reads the settings back. Inputs have to be in
 * place before the call, and some are fields of game_StartSettings itself: the multiplayer switch,
 * the game type and the mission file. Tests that call the fill twice rely on the second call
 * working from the inputs as they then stand.
 */
#include "mission/session/session.h"

#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "mission/session/game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class SessionFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Defaults come first, so that each test's own changes are the only departures from them.
        config_SetDefaults();
        config_GammaInUse = 1.5f;
        pilot_InitRecord(&pilot_Profiles[0], pilot_DefaultWeapons);
        // Set after the record is initialised, so that initialising cannot replace the name.
        std::strcpy(pilot_Profiles[0].name, "Viper");
        pilot_Current = &pilot_Profiles[0];
        // The assignment clears the whole structure, so the mission file has to be copied in after
        // it.
        game_StartSettings = GameStartSettings{};
        std::strcpy(game_StartSettings.missionFile, "m01.bms");
    }
};

} // namespace

TEST_F(SessionFill, single_player_takes_the_profile_rules_and_option_word_0x4204)
{
    config_Block.mp_NoWeaponRecoil = 1; // multiplayer rules do not count here
    pilot_Current->spRules[1] = 1;
    session_FillFromConfig();
    const GameStartSettings& g = game_StartSettings;
    EXPECT_EQ(g.optionWord, 0x4204u);
    EXPECT_EQ(g.difficulty, -1);
    EXPECT_EQ(g.gpsIcons, 1);
    EXPECT_EQ(g.noWeaponRecoil, 1);
    for (int32_t a : g.allow)
        EXPECT_EQ(a, 1);
    EXPECT_STREQ(g.playerName, "Viper");
    EXPECT_FLOAT_EQ(g.gamma, 1.5f);
    EXPECT_EQ(g.prevResIndex, 6);
    EXPECT_EQ(g.startWord, 1);
    EXPECT_EQ(g.mouseSensitivity, 128);
    // The weapons array mixes kinds of data: a number in the first element, then a weapon name as
    // plain characters from the second one on.
    EXPECT_EQ(g.weapons[0], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(g.weapons + 1), "WPN_CAR15");
    EXPECT_STREQ(g.gameName, "Untitled");
    EXPECT_STREQ(g.gameName2, "Untitled");
    // With no text to find, the mission name falls back to the file name without its extension
    // between question marks, while the title takes the file name whole.
    EXPECT_STREQ(g.missionName, "??m01??"); // no game text loaded
    EXPECT_STREQ(g.missionTitle, "m01.bms");
}

// Compared with single player, option word 0x3A06 keeps bits 0x200 and 0x4, loses 0x4000 and gains
// 0x2000, 0x1000, 0x800 and 0x2. Multiplayer and dedicated are both set here, so the test does not
// tell which of them brings which bit.
TEST_F(SessionFill, multiplayer_takes_the_configuration_and_its_limits)
{
    game_StartSettings.multiplayer = 1;
    game_StartSettings.dedicated = 1;
    config_Block.max_kills = 500;
    config_Block.allow_artillery = 0;
    config_Block.mp_difficulty = 1;
    std::strcpy(config_Block.squad_password, "abcdefghijklmno");
    session_FillFromConfig();
    const GameStartSettings& g = game_StartSettings;
    EXPECT_EQ(g.optionWord, 0x3A06u);
    EXPECT_EQ(g.killLimit, 65000);
    EXPECT_EQ(g.playerLimit, 17);
    // Element 5 follows allow_artillery, the one allow switch turned off above.
    EXPECT_EQ(g.allow[5], 0);
    EXPECT_EQ(g.difficulty, 1);
    EXPECT_STREQ(g.squadPassword, "abcdefghij"); // 10 characters
    // Only the game type changes before the second fill, so the drop of the player limit from 17
    // to 4 comes from it alone.
    game_StartSettings.gameType = 2;
    session_FillFromConfig();
    EXPECT_EQ(game_StartSettings.playerLimit, 4);
}

// Indices 0 to 8 are gender 0 with numbers 1 to 9. From 9 on the gender is 1 and the number starts
// again at 1, so 11 gives 3. An index far outside, such as 99, falls back to number 1, gender 0.
struct FaceCase {
    uint32_t index;
    int32_t number, gender;
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from SessionFill.
class SessionFace : public SessionFill, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(SessionFace, face_index_gives_number_and_gender)
{
    pilot_Current->faceIndex = GetParam().index;
    session_FillFromConfig();
    EXPECT_EQ(game_StartSettings.faceNumber, GetParam().number);
    EXPECT_EQ(game_StartSettings.gender, GetParam().gender);
}

INSTANTIATE_TEST_SUITE_P(Faces, SessionFace,
                         ::testing::Values(FaceCase{0, 1, 0}, FaceCase{8, 9, 0}, FaceCase{9, 1, 1}, FaceCase{11, 3, 1},
                                           FaceCase{99, 1, 0}));

// The first fill also relies on a newly initialised pilot having the joystick off.
TEST_F(SessionFill, force_feedback_needs_the_joystick_switch_too)
{
    pilot_Current->forceFeedback = 1;
    session_FillFromConfig();
    EXPECT_EQ(game_StartSettings.forceFeedback, 0);
    pilot_Current->joystickOn = 1;
    session_FillFromConfig();
    EXPECT_EQ(game_StartSettings.forceFeedback, 1);
}

// Every field gets a different value, so two swapped fields cannot go unnoticed. The bit depth of
// 16 stands where the count would have 8, at detail[7].
TEST_F(SessionFill, detail_values_come_in_the_detail_record_order_with_bit_depth_eighth)
{
    ConfigBlock& c = config_Block;
    c.terrain_detail = 1;
    c.object_detail = 2;
    c.texture_res = 3;
    c.water_quality = 4;
    c.shadow_quality = 5;
    c.particle_density = 6;
    c.antialias_mode = 7;
    c.bit_depth = 16;
    c.foliage = 9;
    c.rotorwash = 10;
    c.grouping = 11;
    session_FillFromConfig();
    const int32_t want[11] = {1, 2, 3, 4, 5, 6, 7, 16, 9, 10, 11};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(game_StartSettings.detail[i], want[i]) << i;
}

// Values an edited "swa.cfg" may hold that would index past a table later.
struct Bound {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*set)(ConfigBlock& c);
    // A pointer to member lets one test body check whichever setting the case names.
    int32_t GameStartSettings::*field;
    int32_t want;
};
class SessionBounds : public SessionFill, public ::testing::WithParamInterface<Bound> {};

TEST_P(SessionBounds, hold_file_values_to_their_tables)
{
    GetParam().set(config_Block);
    session_FillFromConfig();
    // The member access binds tighter than .*, so the case's field is fetched first and then
    // applied to the settings.
    EXPECT_EQ(game_StartSettings.*GetParam().field, GetParam().want);
}

// Two kinds of limit are expected. Indices that do not fit go to a fixed choice: HUD colours 9 and
// -1 both give 2, player index 5 gives 0. Amounts go to the nearest end: 4000 gives 255, -3 gives
// 0, 9 teams give 4 and none gives 1. The cases named "last" hold the highest index that must pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, SessionBounds,
    ::testing::Values(
        Bound{"hud_colour_past_the_palette", [](ConfigBlock& c) { c.hud_color_index = 9; },
              &GameStartSettings::hudColorIndex, 2},
        Bound{"hud_colour_negative", [](ConfigBlock& c) { c.hud_color_index = -1; }, &GameStartSettings::hudColorIndex,
              2},
        Bound{"hud_colour_last", [](ConfigBlock& c) { c.hud_color_index = 8; }, &GameStartSettings::hudColorIndex, 8},
        Bound{"crosshair_colour_9_with_crosshairs_on",
              [](ConfigBlock& c) {
                  c.crosshairs = 1;
                  c.crosshairs_color = 9;
              },
              &GameStartSettings::crosshairsColor, 2},
        Bound{"crosshair_colour_9_with_crosshairs_off",
              [](ConfigBlock& c) {
                  // With crosshairs off, 9 is a proper value: the crosshair cycle stores it when
                  // it steps past colour 8, and needs it to come on again at 0.
                  c.crosshairs = 0;
                  c.crosshairs_color = 9;
              },
              &GameStartSettings::crosshairsColor, 9},
        Bound{"crosshair_colour_far_off", [](ConfigBlock& c) { c.crosshairs_color = 100000; },
              &GameStartSettings::crosshairsColor, 2},
        Bound{"player_index_past_the_profiles", [](ConfigBlock& c) { c.player_index = 5; },
              &GameStartSettings::playerIndex, 0},
        Bound{"player_index_last", [](ConfigBlock& c) { c.player_index = 4; }, &GameStartSettings::playerIndex, 4},
        Bound{"effects_level_above_full", [](ConfigBlock& c) { c.SFXLevel = 4000; }, &GameStartSettings::sfxLevel, 255},
        Bound{"speech_level_negative", [](ConfigBlock& c) { c.DialogueLevel = -3; }, &GameStartSettings::dialogueLevel,
              0},
        Bound{"no_players", [](ConfigBlock& c) { c.maxplayers = -7; }, &GameStartSettings::playerLimit, 1},
        Bound{"teams_past_the_team_tables", [](ConfigBlock& c) { c.mp_numteams = 9; }, &GameStartSettings::numTeams, 4},
        Bound{"no_teams", [](ConfigBlock& c) { c.mp_numteams = 0; }, &GameStartSettings::numTeams, 1}),
    [](const ::testing::TestParamInfo<Bound>& i) { return std::string(i.param.what); });
