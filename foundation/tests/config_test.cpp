/*
 * Runs the configuration loader and writer against real files in a temporary folder and checks
 * both the global config_Block and the exact bytes written. Most tests write a small file, call
 * config_Load, and then look at the block or call config_Write and read the file back. Password
 * fields take a longer path: they are sealed under a 32-byte user key kept below XDG_CONFIG_HOME,
 * so those tests also create, damage or remove that key. The block, the gamma in use and the
 * device number are globals, so each test has to set up the state it relies on.
 */
#include "foundation/text/config.h"
#include "foundation/text/errlog.h"
#include "platform/userdata.h"
#include "testsupport/case_name.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// A fresh working folder and a fresh user configuration folder per test.
class ConfigFile : public ::testing::Test {
protected:
    std::unique_ptr<TempDir> folder;
    fs::path dir;
    std::string oldXdg;
    // Keeps an unset variable apart from one set to an empty string, so TearDown can restore
    // either.
    bool hadXdg = false;

    void SetUp() override
    {
        folder = std::make_unique<TempDir>("swa_config");
        dir = folder->path;
        // The working folder is a sibling of the xdg folder, so tests that count its entries see
        // the configuration file and not the user key.
        fs::create_directories(dir / "work");
        fs::current_path(dir / "work");
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) {
            hadXdg = true;
            // Copied at once, because the setenv call below may invalidate the pointer that getenv
            // returned.
            oldXdg = x;
        }
        ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
        // These settings live outside the block and steer its defaults: a memory size of 0 goes
        // with a default texture_res of 0, which the full default file below expects.
        config_SetBuildService(1);
        config_SetPhysicalMemoryMb(0);
        // config_SetDefaults leaves this number alone, so a value from an earlier test would
        // otherwise show up in the written file.
        config_DeviceNo = 0;
    }
    void TearDown() override
    {
        if (hadXdg)
            ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        folder.reset();
    }
    // The unnamed stream closes at the end of the statement, so the text is on disk before a
    // following config_Load. Binary mode keeps the line ends as given.
    static void writeCfg(const std::string& text) { std::ofstream(CONFIG_FILE_NAME, std::ios::binary) << text; }
    static std::string readCfg()
    {
        std::stringstream ss;
        ss << std::ifstream(CONFIG_FILE_NAME, std::ios::binary).rdbuf();
        return ss.str();
    }
};

} // namespace

TEST_F(ConfigFile, without_file_the_build_service_decides_mp_service)
{
    config_SetBuildService(2);
    config_Load();
    EXPECT_EQ(config_Block.mp_service, 2);
    config_SetBuildService(1);
    config_Load();
    EXPECT_EQ(config_Block.mp_service, 1);
    // The file asks for service 2 while the build service is still 1, and the build service wins.
    writeCfg("version = 5\nmp_service = 2\n");
    config_Load();
    EXPECT_EQ(config_Block.mp_service, 1);
}

TEST_F(ConfigFile, written_defaults_read_back_as_the_same_block)
{
    // The starting block comes from a load rather than from config_SetDefaults, because loading
    // corrects some defaults. A written water_quality of 0, for example, reads back as 1, so the
    // raw defaults would not compare equal.
    config_Load();
    ConfigBlock before = config_Block;
    config_Write();
    // The filler makes any part of the block that the second load does not set stand out,
    // including the tail of a text field, since memcmp below compares all bytes.
    std::memset(&config_Block, 0x55, sizeof config_Block);
    config_Load();
    EXPECT_EQ(std::memcmp(&before, &config_Block, sizeof before), 0);
}

TEST_F(ConfigFile, defaults_are_written_line_for_line_in_groups)
{
    config_SetDefaults();
    // Set by hand so the expected "gamma = 1.0" line does not depend on what the global held
    // before.
    config_GammaInUse = 1.0f;
    config_Write();
    std::string s = readCfg();
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // these lines.
    EXPECT_EQ(s.rfind("// DISPLAY\nwindowed       = 0\nhw3d_deviceno    = 0\nhw3d_name        = \"\"\n", 0), 0u);
    for (const char* line :
         {"\nhw3d_res1280x1024 = 0\n", "\ngamma            = 1.0\n",
          "\nNoSmoke\t      = 0\n\n// CONTROLS\ncrosshairs       = 1\n",
          "\npicinpic         = 0\n\n// MULTIPLAYER\nmpattrib         = 14854\n", "\ngame_name        = \"Untitled\"\n",
          "\ninternet_address = \"0.0.0.0\"\n", "\nsendplayerlist   = 1\n", "\nteamchange_time  = 15\n",
          "\nallow_autotargeting = 1\n\n// MAP\nmap_infrared     = 1\n",
          "\nmap_AWAC         = 1\n\n// SYSTEM\nplayer_index\t  = 0\n", "\nmp_NoWeaponRecoil= 0\n",
          "\nplay_exit_credits     = -1\n", "\nlogin_password   = \"\"\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line;
    // The expected ending is 18 characters long: a line break, "AltLockType = 1" and two more line
    // breaks.
    EXPECT_EQ(s.substr(s.size() - 18), "\nAltLockType = 1\n\n");
    EXPECT_EQ(s.find("dual_cpu"), std::string::npos);
}

struct ReadCase {
    const char* line;
    // A pointer to member lets one test body check a different integer field for each case.
    int32_t ConfigBlock::*field;
    int32_t want;
};
class ConfigReadLimits : public ConfigFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ConfigReadLimits, value_is_limited_while_reading_or_clamped)
{
    // The version line has to be there: without version 5 the loader falls back to defaults and
    // the tested line would have no effect. These files use CR LF, while most others here use a
    // bare line feed.
    writeCfg(std::string("version = 5\r\n") + GetParam().line + "\r\n");
    config_Load();
    EXPECT_EQ(config_Block.*(GetParam().field), GetParam().want);
}

// Out-of-range values move to the nearest limit, so startdelay 5 gives 3 and -2 gives 0, but
// teamchange_time has no such limit and keeps 99. Keys match in any letter case, a word or a
// missing value reads as 0, the last of two equal keys wins, and an unknown key does not stop the
// lines after it.
INSTANTIATE_TEST_SUITE_P(Keys, ConfigReadLimits,
                         ::testing::Values(ReadCase{"maxplayers = 20", &ConfigBlock::maxplayers, 16},
                                           ReadCase{"maxplayers = 12", &ConfigBlock::maxplayers, 12},
                                           ReadCase{"startdelay = 5", &ConfigBlock::startdelay, 3},
                                           ReadCase{"startdelay = -2", &ConfigBlock::startdelay, 0},
                                           ReadCase{"water_quality = 0", &ConfigBlock::water_quality, 1},
                                           ReadCase{"antialias_mode = 40", &ConfigBlock::antialias_mode, 16},
                                           ReadCase{"bit_depth = 8", &ConfigBlock::bit_depth, 16},
                                           ReadCase{"terrain_detail = 7", &ConfigBlock::terrain_detail, 2},
                                           ReadCase{"MaxPlayers = 8", &ConfigBlock::maxplayers, 8},
                                           ReadCase{"TIME_LIMIT = 45", &ConfigBlock::time_limit, 45},
                                           ReadCase{"time_limit = nothing", &ConfigBlock::time_limit, 0},
                                           ReadCase{"time_limit =", &ConfigBlock::time_limit, 0},
                                           ReadCase{"time_limit = 9\r\ntime_limit = 11", &ConfigBlock::time_limit, 11},
                                           ReadCase{"teamchange_time = 99", &ConfigBlock::teamchange_time, 99},
                                           // written with the "=" against the key, and read back so
                                           ReadCase{"mp_NoWeaponRecoil= 1", &ConfigBlock::mp_NoWeaponRecoil, 1},
                                           ReadCase{"mp_NoWeaponRecoil = 1", &ConfigBlock::mp_NoWeaponRecoil, 1},
                                           ReadCase{"no_such_key = 3\r\nkoth_limit = 9", &ConfigBlock::koth_limit, 9}),
                         [](const ::testing::TestParamInfo<ReadCase>& i) {
                             // gtest allows only letters, digits and underscores in a case name,
                             // and the raw line has spaces and "=" in it; the index is there to
                             // tell cases apart.
                             return test_CaseName(i.index, i.param.line);
                         });

struct GammaCase {
    const char* value;
    float want;
};
class ConfigGamma : public ConfigFile, public ::testing::WithParamInterface<GammaCase> {};

// The clamped value must reach two places, the field in the block and the separate global.
TEST_P(ConfigGamma, gamma_is_clamped_and_becomes_the_gamma_in_use)
{
    writeCfg(std::string("version = 5\ngamma = ") + GetParam().value + "\n");
    config_Load();
    EXPECT_FLOAT_EQ(config_Block.gamma, GetParam().want);
    EXPECT_FLOAT_EQ(config_GammaInUse, GetParam().want);
}

// The range is 0.5 to 2.0. "nan" compares false against both limits, so a plain pair of
// comparisons would let it through; it has to end at 0.5. 1e300 does not fit in a float and must
// still end at the nearer limit.
INSTANTIATE_TEST_SUITE_P(Values, ConfigGamma,
                         ::testing::Values(GammaCase{"3.0", 2.0f}, GammaCase{"0.2", 0.5f}, GammaCase{"1.3", 1.3f},
                                           GammaCase{"nan", 0.5f}, GammaCase{"1e300", 2.0f}, GammaCase{"-1e300", 0.5f}),
                         [](const ::testing::TestParamInfo<GammaCase>& i) {
                             return test_CaseName(i.index, i.param.value);
                         });

TEST_F(ConfigFile, another_version_gives_defaults_for_every_key)
{
    writeCfg("version = 4\ntime_limit = 99\ngame_name = \"Mine\"\n");
    config_Load();
    // The file's 99 is dropped, not merged: 30 is the default. The same goes for the game name.
    EXPECT_EQ(config_Block.time_limit, 30);
    EXPECT_STREQ(config_Block.game_name, "Untitled");
    // The block holds the current version, not the 4 that was read, so a later write gives a file
    // that loads normally.
    EXPECT_EQ(config_Block.version, 5);
    writeCfg("time_limit = 99\n"); // no version line at all
    config_Load();
    EXPECT_EQ(config_Block.time_limit, 30);
}

struct MaskCase {
    const char* lines;
    // One bit per hw3d_res key in file order: 512x384 is bit 0 and 2048x1536 is bit 7.
    uint32_t mask;
    int32_t gameRes;
};
class ConfigResolution : public ConfigFile, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(ConfigResolution, mask_bits_and_game_res_correction)
{
    writeCfg(std::string("version = 5\n") + GetParam().lines);
    config_Load();
    EXPECT_EQ(config_Block.resMask, GetParam().mask);
    EXPECT_EQ(config_Block.game_res, GetParam().gameRes);
}

// A resolution number is its mask bit plus 3, so 800x600 is bit 2, mask 4, number 5. A game_res
// whose bit is not set is replaced: 9 with mask 4 becomes 5, and with an empty mask the result is
// 4. One whose bit is set stays, as 10 does with mask 0xC0. A key sets its bit only with the value
// 1; 2 leaves the mask at 0.
INSTANTIATE_TEST_SUITE_P(
    Masks, ConfigResolution,
    ::testing::Values(MaskCase{"game_res = 6\n", 0, 4}, MaskCase{"hw3d_res800x600 = 1\ngame_res = 9\n", 4, 5},
                      MaskCase{"hw3d_res1920x1440 = 1\nhw3d_res2048x1536 = 1\ngame_res = 10\n", 0xC0, 10},
                      MaskCase{"hw3d_res1920x1440 = 2\n", 0, 4},
                      MaskCase{"hw3d_res1024x768 = 1\nhw3d_res800x600 = 1\ngame_res = 6\n", 0xC, 6},
                      MaskCase{"hw3d_res640x480 = 1\ngame_res = 0\n", 2, 4}),
    [](const ::testing::TestParamInfo<MaskCase>& i) { return test_CaseName(i.index, i.param.lines); });

TEST_F(ConfigFile, resolution_flags_follow_the_mask)
{
    writeCfg("version = 5\nhw3d_res512x384 = 1\nhw3d_res2048x1536 = 1\n");
    config_Load();
    // The array is indexed by resolution number, not by mask bit: 512x384 is bit 0 and entry 3,
    // 2048x1536 is bit 7 and entry 10. The remaining entries must be 0.
    for (int i = 0; i < CONFIG_RES_FLAGS; ++i)
        EXPECT_EQ(config_ResAvailable[i], (i == 3 || i == 10) ? 1 : 0) << i;
}

TEST_F(ConfigFile, long_text_is_cut_without_spilling_into_the_next_field)
{
    // The guid is read before the overlong name, so a name running past its end would damage text
    // that is already in place.
    writeCfg("version = 5\nhw3d_guid = \"guid\"\nhw3d_name = \"" + std::string(60, 'N') +
             "\"\ncountry = \"GERMANY\"\n");
    config_Load();
    // The text is cut to 31 characters, and country to three.
    EXPECT_EQ(std::string(config_Block.hw3d_name), std::string(31, 'N'));
    EXPECT_STREQ(config_Block.hw3d_guid, "guid");
    EXPECT_STREQ(config_Block.country, "GER");
}

TEST_F(ConfigFile, empty_location_keeps_the_current_text)
{
    // This is the exception to the rule that the last of two equal keys wins: an empty location
    // does not replace an earlier one.
    writeCfg("version = 5\nlocation = \"Berlin\"\nlocation = \"\"\n");
    config_Load();
    EXPECT_STREQ(config_Block.location, "Berlin");
}

TEST_F(ConfigFile, device_number_is_read_and_written_but_not_reset_by_defaults)
{
    writeCfg("version = 5\nhw3d_deviceno = 1\n");
    config_Load();
    EXPECT_EQ(config_DeviceNo, 1);
    // Resets the block but must leave the number just read, so the write below still gives 1.
    config_SetDefaults();
    EXPECT_EQ(config_DeviceNo, 1);
    config_Write();
    EXPECT_NE(readCfg().find("hw3d_deviceno    = 1\n"), std::string::npos);
}

TEST_F(ConfigFile, texture_res_default_follows_physical_memory)
{
    // The sizes sit on both sides of each step: below 128 MB gives 2, from 128 up to 191 gives 1,
    // and from 192 on gives 0.
    const int32_t mb[] = {64, 127, 128, 191, 192, 4096};
    const int32_t want[] = {2, 2, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        config_SetPhysicalMemoryMb(mb[i]);
        config_SetDefaults();
        EXPECT_EQ(config_Block.texture_res, want[i]) << mb[i];
    }
}

TEST_F(ConfigFile, plain_password_is_written_protected_and_reads_back_the_same)
{
    // A password typed into the file in plain form is accepted on reading. The second one has 20
    // letters and is cut to the 15 the field keeps.
    writeCfg("version = 5\ngame_password = \"sesame\"\nred_password = \"abcdefghijklmnopqrst\"\n");
    config_Load();
    EXPECT_STREQ(config_Block.game_password, "sesame");
    EXPECT_STREQ(config_Block.red_password, "abcdefghijklmno"); // 15 characters
    config_Write();
    std::string s = readCfg();
    // Neither password may appear in readable form anywhere in the file, not just on its own line.
    EXPECT_EQ(s.find("sesame"), std::string::npos);
    EXPECT_EQ(s.find("abcdefghijklmno"), std::string::npos);
    EXPECT_NE(s.find("game_password    = \"pw2:"), std::string::npos);
    // Cleared so the passwords checked below can come only from the file and the user key.
    std::memset(&config_Block, 0, sizeof config_Block);
    config_Load();
    EXPECT_STREQ(config_Block.game_password, "sesame");
    EXPECT_STREQ(config_Block.red_password, "abcdefghijklmno");
}

TEST_F(ConfigFile, config_and_key_files_are_private_and_no_temporary_file_stays)
{
    std::ofstream(CONFIG_FILE_NAME) << "old\n";
    // The old file starts out readable by others, so the 0600 expected below must come from the
    // write and not from the file it replaces.
    fs::permissions(CONFIG_FILE_NAME, fs::perms(0644));
    config_Load();
    // A password that is not empty makes the write need a user key, which is how user.key comes to
    // exist for the checks that follow.
    std::strcpy(config_Block.login_password, "secret");
    config_Write();
    EXPECT_EQ(fs::status(CONFIG_FILE_NAME).permissions() & fs::perms::all, fs::perms(0600));
    fs::path key = dir / "xdg" / "swa" / "user.key";
    ASSERT_TRUE(fs::exists(key));
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::file_size(key), 32u);
    // Only the configuration file may be in the working folder; a temporary file left by the write
    // would raise the count.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "work")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(ConfigFile, protected_value_under_another_key_reads_as_empty)
{
    char prot[256], plain[64];
    ASSERT_EQ(config_ProtectText("hunter2", prot, sizeof prot), 1);
    ASSERT_EQ(config_UnprotectText(prot, plain, sizeof plain), 1);
    EXPECT_STREQ(plain, "hunter2");
    // Without the file the next protect call makes a fresh key. The old value must then fail, so a
    // copy of the earlier key held in memory must not be used.
    fs::remove(dir / "xdg" / "swa" / "user.key");
    char again[256];
    ASSERT_EQ(config_ProtectText("other", again, sizeof again), 1); // makes a new key
    EXPECT_EQ(config_UnprotectText(prot, plain, sizeof plain), 0);
    // The buffer still held "hunter2" from the call above, so a failed call has to clear it rather
    // than leave the old text.
    EXPECT_STREQ(plain, "");
}

struct UnprotectCase {
    const char* value;
    // 1 means the text in the output can be used, 0 that a sealed value could not be opened.
    int32_t result;
    const char* plain;
};
class ConfigUnprotect : public ConfigFile, public ::testing::WithParamInterface<UnprotectCase> {};

TEST_P(ConfigUnprotect, other_values_stand_and_damaged_ones_give_empty)
{
    // With a key in place, the failures below come from the values themselves and not from a
    // missing key.
    char key[256];
    ASSERT_EQ(config_ProtectText("x", key, sizeof key), 1); // a user key exists
    char out[32];
    EXPECT_EQ(config_UnprotectText(GetParam().value, out, sizeof out), GetParam().result);
    EXPECT_STREQ(out, GetParam().plain);
}

// Text without a known prefix comes back unchanged with result 1, and that includes the unknown
// "pw3:". After "pw1:" or "pw2:" the rest must be proper hex, long enough and pass its check, so
// an empty rest, "abc" and "zz" all give 0 and an empty text. The 80 zeros make up exactly a
// 24-byte nonce and a 16-byte tag, so that value passes the length test and has to fail on the
// tag.
INSTANTIATE_TEST_SUITE_P(Values, ConfigUnprotect,
                         ::testing::Values(UnprotectCase{"plain", 1, "plain"}, UnprotectCase{"", 1, ""},
                                           UnprotectCase{"pw1:", 0, ""}, UnprotectCase{"pw1:abc", 0, ""},
                                           UnprotectCase{"pw1:zz00000000000000000000000000000000000000", 0, ""},
                                           UnprotectCase{"pw1:0000000000000000000000000000000000000000", 0, ""},
                                           UnprotectCase{"pw2:", 0, ""}, UnprotectCase{"pw2:abc", 0, ""},
                                           UnprotectCase{"pw2:zz", 0, ""},
                                           // nonce and tag of zeros, nothing sealed: a forged box
                                           UnprotectCase{"pw2:00000000000000000000000000000000000000000000000000"
                                                         "000000000000000000000000000000",
                                                         0, ""},
                                           UnprotectCase{"pw3:kept", 1, "pw3:kept"}),
                         [](const ::testing::TestParamInfo<UnprotectCase>& i) {
                             return test_CaseName(i.index, i.param.value);
                         });

TEST_F(ConfigFile, failed_replace_keeps_what_was_there_and_leaves_no_temporary_file)
{
    // The inner folder also lets the test see that the contents survive the failed write.
    fs::create_directories(fs::path(CONFIG_FILE_NAME) / "inside"); // a folder cannot be renamed over
    config_Load();
    config_Write();
    EXPECT_TRUE(fs::is_directory(CONFIG_FILE_NAME));
    EXPECT_TRUE(fs::exists(fs::path(CONFIG_FILE_NAME) / "inside"));
    // The iterator does not descend, so the folder standing in the file's place counts as one
    // entry and "inside" is not counted.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir / "work")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // With no parent folder the file cannot even be created, and the call reports this with -1.
    EXPECT_EQ(plat_WriteFileReplace("no/such/folder/file", "x", 1, 0600), -1);
}

namespace {

// Part of the contract with the player's existing files: every line of the
// defaults, transcribed from the key table (formats, padding, tabs, groups).
const char DEFAULT_FILE[] = "// DISPLAY\n"
                            "windowed       = 0\n"
                            "hw3d_deviceno    = 0\n"
                            "hw3d_name        = \"\"\n"
                            "hw3d_guid        = \"\"\n"
                            "hw3d_res512x384  = 0\n"
                            "hw3d_res640x480  = 0\n"
                            "hw3d_res800x600  = 0\n"
                            "hw3d_res1024x768 = 0\n"
                            "hw3d_res1280x1024 = 0\n"
                            "hw3d_res1600x1200 = 0\n"
                            "hw3d_res1920x1440 = 0\n"
                            "hw3d_res2048x1536 = 0\n"
                            "game_res         = 5\n"
                            "gamma            = 1.0\n"
                            "no_anim          = -1\n"
                            "window_size      = 1\n"
                            "version          = 5\n"
                            "turbo            = 0\n"
                            "windows_volume   = 255\n"
                            "music_volume     = 255\n"
                            "SFXLevel         = 255\n"
                            "DialogueLevel    = 255\n"
                            "rotor_volume     = 255\n"
                            "audio_channels   = 2\n"
                            "terrain_detail   = 0\n"
                            "object_detail    = 0\n"
                            "texture_res      = 0\n"
                            "water_quality    = 0\n"
                            "shadow_quality   = 0\n"
                            "particle_density = 0\n"
                            "antialias_mode   = 0\n"
                            "foliage          = 0\n"
                            "rotorwash        = 0\n"
                            "grouping         = 0\n"
                            "bit_depth        = 32\n"
                            "disable_shaders  = 0\n"
                            "hud_color_index  = 2\n"
                            "hud_detail       = 1\n"
                            "NoBlood          = 0\n"
                            "NoCasings        = 0\n"
                            "NoSmoke\t      = 0\n"
                            "\n"
                            "// CONTROLS\n"
                            "crosshairs       = 1\n"
                            "crosshairs_color = 2\n"
                            "showgun          = 3\n"
                            "picinpic         = 0\n"
                            "\n"
                            "// MULTIPLAYER\n"
                            "mpattrib         = 14854\n"
                            "mp_gameport      = 0\n"
                            "mp_vonport       = 0\n"
                            "mp_usealtslport  = 0\n"
                            "login_password   = \"\"\n"
                            "game_password    = \"\"\n"
                            "squad_password   = \"\"\n"
                            "game_name        = \"Untitled\"\n"
                            "phone_number     = \"\"\n"
                            "internet_address = \"0.0.0.0\"\n"
                            "mp_service       = 1\n"
                            "mp_difficulty    = 0\n"
                            "mp_gametype      = 0\n"
                            "maxplayers       = 16\n"
                            "dedicated        = 0\n"
                            "com_port         = 0\n"
                            "baud_rate        = 0\n"
                            "max_team_lives   = 100\n"
                            "max_kills        = 20\n"
                            "team_req         = 0\n"
                            "startdelay       = 0\n"
                            "destroybuild     = 0\n"
                            "deathmes         = 1\n"
                            "replay           = 0\n"
                            "time_limit       = 30\n"
                            "koth_limit       = 5\n"
                            "timeout          = 0\n"
                            "mp_numteams      = 2\n"
                            "showtags         = 0\n"
                            "contest          = 0\n"
                            "flagreturntime   = 210\n"
                            "level_restricted = 0\n"
                            "min_level        = 0\n"
                            "max_level        = 0\n"
                            "ping             = 1\n"
                            "sendplayerlist   = 1\n"
                            "location         = \"\"\n"
                            "teamchange_time  = 15\n"
                            "allow_cannon     = 1\n"
                            "allow_hydra      = 1\n"
                            "allow_stinger    = 1\n"
                            "allow_hellfire   = 1\n"
                            "allow_efams      = 1\n"
                            "allow_artillery  = 0\n"
                            "allow_autotargeting = 1\n"
                            "\n"
                            "// MAP\n"
                            "map_infrared     = 1\n"
                            "map_iff          = 1\n"
                            "map_AWAC         = 1\n"
                            "\n"
                            "// SYSTEM\n"
                            "player_index\t  = 0\n"
                            "preempt_pff      = 0\n"
                            "whichbrowser     = 0\n"
                            "country          = \"\"\n"
                            "red_password     = \"\"\n"
                            "blue_password    = \"\"\n"
                            "yellow_password  = \"\"\n"
                            "violet_password  = \"\"\n"
                            "mp_verbose       = 1\n"
                            "play_exit_credits     = -1\n"
                            "mp_NoCharAbilities = 0\n"
                            "mp_NoCrossHairSpread = 0\n"
                            "mp_NoScopeDrift  = 0\n"
                            "mp_NoWeaponRecoil= 0\n"
                            "mp_gpsicons      = 0\n"
                            "mp_wind          = 0\n"
                            "mp_DroppedWeaponDisappear = 0\n"
                            "mp_NoDropWeapons = 0\n"
                            "mp_NoRespawnWithPrimary = 0\n"
                            "mp_ServerGamePort = 0\n"
                            "mp_ClientGamePort = 0\n"
                            "AltLock     = 1\n"
                            "AltLockType = 1\n"
                            "\n";

// The default file with every value changed: free keys get a number or text
// of their own, limited keys a value inside their range.
std::string changedFile()
{
    // These keys cannot take an arbitrary value and still come back unchanged. The version must be
    // 5, and mp_service must equal the build service from SetUp. A game_res of 6 needs the
    // 1024x768 bit, country keeps three letters, and the resolution keys store a single bit each,
    // so only 0 and 1 survive.
    const std::pair<const char*, const char*> fixed[] = {
        {"version", "5"},           {"mp_service", "1"},        {"gamma", "1.7"},           {"game_res", "6"},
        {"hw3d_res800x600", "1"},   {"hw3d_res1024x768", "1"},  {"terrain_detail", "1"},    {"object_detail", "2"},
        {"texture_res", "1"},       {"water_quality", "2"},     {"shadow_quality", "2"},    {"particle_density", "1"},
        {"antialias_mode", "4"},    {"bit_depth", "16"},        {"maxplayers", "12"},       {"startdelay", "3"},
        {"country", "\"DEU\""},     {"hw3d_res512x384", "0"},   {"hw3d_res640x480", "0"},   {"hw3d_res1280x1024", "0"},
        {"hw3d_res1600x1200", "0"}, {"hw3d_res1920x1440", "0"}, {"hw3d_res2048x1536", "0"},
    };
    std::istringstream in(DEFAULT_FILE);
    std::string out, line;
    // n counts group headings and blank lines too, starting from 0, so it is the line's index in
    // the file.
    for (int n = 0; std::getline(in, line); ++n) {
        // Searching for "= " rather than " = " also finds the mp_NoWeaponRecoil line, whose "="
        // stands right against the key.
        size_t eq = line.find("= ");
        if (line.empty() || line[0] == '/' || eq == std::string::npos) {
            out += line + "\n";
            continue;
        }
        // The key ends at the first space, tab or "=", which covers the tab after NoSmoke and the
        // missing space after mp_NoWeaponRecoil.
        std::string key = line.substr(0, line.find_first_of(" \t="));
        std::string value = line.substr(eq + 2);
        if (key.find("password") != std::string::npos) {
            out += line + "\n"; // empty: a set one is written protected
            continue;
        }
        std::string v = value[0] == '"' ? "\"t" + std::to_string(n) + "\"" : std::to_string(100 + n);
        for (const auto& f : fixed)
            if (key == f.first)
                v = f.second;
        // Everything up to and including "= " is copied, so the padding and tabs of the line stay
        // as they were.
        out += line.substr(0, eq + 2) + v + "\n";
    }
    return out;
}

} // namespace

TEST_F(ConfigFile, defaults_are_written_exactly_as_the_key_table_gives_them)
{
    // The defaults are written without a load in between, because a load would correct them: with
    // no resolution bit set, the game_res of 5 expected here would become 4.
    config_SetDefaults();
    config_GammaInUse = 1.0f;
    config_Write();
    EXPECT_EQ(readCfg(), std::string(DEFAULT_FILE));
}

TEST_F(ConfigFile, every_key_read_is_written_back_in_its_own_line)
{
    const std::string file = changedFile();
    // Makes sure the text really differs from the defaults; otherwise a loader that ignored the
    // file could still pass.
    ASSERT_EQ(file.size() > 100 && file != DEFAULT_FILE, true);
    writeCfg(file);
    config_Load();
    EXPECT_EQ(config_Block.time_limit, 174); // 100 + its line index: the value reached its field
    config_Write();
    // Comparing the whole file also proves that a load and a write keep the order, the padding and
    // the group headings.
    EXPECT_EQ(readCfg(), file);
}

namespace {

// The user key as a fixed file: the bytes 0, 1, ..., 31.
void writeFixedKey(const fs::path& xdg)
{
    fs::create_directories(xdg / "swa");
    // The modes are set explicitly because the ones given at creation depend on the umask, and a
    // key that others can read is refused.
    fs::permissions(xdg, fs::perms(0700));
    fs::permissions(xdg / "swa", fs::perms(0700));
    std::string key;
    // The first byte is zero, so the key is built one character at a time; as a C string it would
    // end at once.
    for (int i = 0; i < 32; ++i)
        key += static_cast<char>(i);
    std::ofstream(xdg / "swa" / "user.key", std::ios::binary) << key;
    fs::permissions(xdg / "swa" / "user.key", fs::perms(0600));
}

std::string readText(const fs::path& p)
{
    std::stringstream ss;
    ss << std::ifstream(p, std::ios::binary).rdbuf();
    return ss.str();
}

} // namespace

// Values of the older form under the fixed key, as the earlier program wrote them.
TEST_F(ConfigFile, older_form_is_read_once_and_written_back_in_the_new_form)
{
    // The sealed texts below open only under the key they were made with, so the fixed key must be
    // in place before the load.
    writeFixedKey(dir / "xdg");
    writeCfg("version = 5\n"
             "game_password = \"pw1:bd8f5b4dfd9ad43533d07d5af750a6287b9c8b9ecbb5bc90f0a6\"\n"
             "red_password = \"pw1:4d02d62224b906d476fe3b374499a719cb64e49d1d399e7f0e2254eaa21a98eb236541\"\n");
    config_Load();
    EXPECT_STREQ(config_Block.game_password, "sesame");
    // Exactly 15 characters, the longest text the field keeps, so nothing may be lost at the end.
    EXPECT_STREQ(config_Block.red_password, "Red Leader 15ch");
    config_Write();
    std::string s = readCfg();
    EXPECT_EQ(s.find("pw1:"), std::string::npos) << s;
    // 24 nonce bytes, 16 tag bytes and the 6 characters: 92 hex digits.
    size_t at = s.find("game_password    = \"pw2:");
    ASSERT_NE(at, std::string::npos) << s;
    // The found text is 24 characters long, up to and including "pw2:", so the hex begins at at +
    // 24 and the closing quote must stand 92 digits later.
    EXPECT_EQ(s.find('"', at + 24), at + 24 + 92);
    std::memset(&config_Block, 0, sizeof config_Block);
    config_Load();
    EXPECT_STREQ(config_Block.game_password, "sesame");
    EXPECT_STREQ(config_Block.red_password, "Red Leader 15ch");
}

struct KeyRefusal {
    const char* what;
    // A plain function pointer, which works because the lambdas in the table capture nothing; each
    // one gets the path of the key file.
    void (*damage)(const fs::path& key);
    // The same wording is expected in the load's log line and, when the key is refused, in the
    // write's.
    const char* why;
    bool newKeyMade; // a new password then gets a key of its own
};
class ConfigKeyRefused : public ConfigFile, public ::testing::WithParamInterface<KeyRefusal> {};

TEST_P(ConfigKeyRefused, passwords_are_kept_as_read_and_the_log_says_why)
{
    writeFixedKey(dir / "xdg");
    const fs::path key = dir / "xdg" / "swa" / "user.key";
    const std::string sealed = "pw1:bd8f5b4dfd9ad43533d07d5af750a6287b9c8b9ecbb5bc90f0a6";
    writeCfg("version = 5\ngame_password = \"" + sealed + "\"\n");
    // Done after the key and the sealed value are both in place, so the value would open if this
    // step were left out.
    GetParam().damage(key);
    // In the "gone" case there is no key left to read, so the comparison text stays empty and the
    // branch that uses it is not taken.
    const bool keyThere = fs::exists(key);
    const std::string keyBefore = keyThere ? readText(key) : "";
    // Logging is on only around the load and the write, and the log file is read from the working
    // folder afterwards.
    errlog_Enable(1);
    config_Load();
    EXPECT_STREQ(config_Block.game_password, "");
    // This password has no sealed form yet, so the write must find a usable key, make one, or
    // leave the password out.
    std::strcpy(config_Block.login_password, "fresh");
    config_Write();
    errlog_Enable(0);
    const std::string cfg = readCfg();
    // The block shows this password as empty, yet the write must put back the sealed text exactly
    // as read; writing the empty field would lose the password for good.
    EXPECT_NE(cfg.find("game_password    = \"" + sealed + "\"\n"), std::string::npos) << cfg;
    const std::string log = readText("_errlog.txt");
    EXPECT_NE(log.find(std::string("config_Load(): game_password kept as it was read: ") + GetParam().why),
              std::string::npos)
        << log;
    // Only a missing key is replaced. The new key cannot open the old value, which is why that
    // value is still carried over as text.
    if (GetParam().newKeyMade) {
        EXPECT_NE(cfg.find("login_password   = \"pw2:"), std::string::npos) << cfg;
        EXPECT_EQ(fs::file_size(key), 32u);
    } else {
        // With a refused key the new password is written as empty, not in plain form, and the log
        // gives the reason.
        EXPECT_NE(cfg.find("login_password   = \"\"\n"), std::string::npos) << cfg;
        EXPECT_NE(log.find(std::string("config_Write(): login_password left out: ") + GetParam().why),
                  std::string::npos)
            << log;
        ASSERT_TRUE(fs::exists(key));
        EXPECT_EQ(readText(key), keyBefore); // a refused key is never replaced
    }
}

// Each case breaks one condition: mode 0644 lets others read the key, 31 bytes is one short of the
// 32 required, and the last removes the file. The first two leave a key file in place, so no new
// key may be made.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigKeyRefused,
    ::testing::Values(KeyRefusal{"readable_by_others", [](const fs::path& k) { fs::permissions(k, fs::perms(0644)); },
                                 "the user key is readable by others", false},
                      KeyRefusal{"wrong_size", [](const fs::path& k) { fs::resize_file(k, 31); },
                                 "the user key has the wrong size", false},
                      KeyRefusal{"gone", [](const fs::path& k) { fs::remove(k); }, "the user key is missing", true}),
    [](const ::testing::TestParamInfo<KeyRefusal>& i) { return std::string(i.param.what); });

TEST_F(ConfigFile, a_value_damaged_in_the_file_is_kept_as_read)
{
    // The key is good here, so the refusal comes from the value's own check and not from the key.
    writeFixedKey(dir / "xdg");
    // The older value with its first nonce digit changed: its check bytes no longer hold.
    const std::string damaged = "pw1:ad8f5b4dfd9ad43533d07d5af750a6287b9c8b9ecbb5bc90f0a6";
    writeCfg("version = 5\nsquad_password = \"" + damaged + "\"\n");
    config_Load();
    EXPECT_STREQ(config_Block.squad_password, "");
    config_Write();
    // An empty field must not overwrite the text from the file, even when the value itself is what
    // failed to open.
    EXPECT_NE(readCfg().find("squad_password   = \"" + damaged + "\"\n"), std::string::npos) << readCfg();
}
