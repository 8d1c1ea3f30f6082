// A "swa.cfg" written by hand, read by the game, and the lines the game
// writes back for the values read.
#include "foundation/text/config.h"

#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// CR LF and LF lines, tabs, mixed-case keys, a quoted text holding a comma and
// blanks, the glued "key=" form, a comment after a value, a key given twice,
// out-of-range values and an unknown key.
const char kHandFile[] = "// DISPLAY\r\n"
                         "WINDOWED = 1\r\n"
                         "hw3d_name\t=\t\"My Card, Model 2\"\r\n"
                         "hw3d_res800x600 = 1\n"
                         "hw3d_res1024x768 = 2\n"
                         "game_res = 6\n"
                         "Gamma = 1.5\n"
                         "version = 5\n"
                         "\n"
                         "// MULTIPLAYER\n"
                         "maxplayers = 20\n"
                         "mp_NoWeaponRecoil= 3\n"
                         "time_limit = 10 ; minutes\n"
                         "time_limit = 45\n"
                         "game_name = \"A very long game name that is cut at thirty-one\"\n"
                         "unknown_key = 9\n"
                         "// SYSTEM\n"
                         "player_index\t  = 3\n"
                         "country = \"DEUX\"\n"
                         "sendplayerlist = 7\n";

// Points XDG_CONFIG_HOME into a fresh temporary folder while a test runs and puts its former state
// back afterwards. The config_ settings are process-wide, so SetUp assigns them again before each
// test.
class SwacfgBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TempDir>("swa-swacfg");
        // The old value is copied before setenv runs, because the pointer from getenv may go stale
        // once the variable changes. hadXdg_ tells a variable that was set but empty from one that
        // was not set at all.
        if (const char* x = std::getenv("XDG_CONFIG_HOME"))
            oldXdg_ = x, hadXdg_ = true;
        ::setenv("XDG_CONFIG_HOME", (folder_->path / "xdg").c_str(), 1);
        config_SetBuildService(1);
        config_SetPhysicalMemoryMb(0);
        config_DeviceNo = 0;
    }
    void TearDown() override
    {
        if (hadXdg_)
            ::setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        folder_.reset();
    }
    std::unique_ptr<TempDir> folder_;
    std::string oldXdg_;
    bool hadXdg_ = false;
};

// Loads and then writes from the same block, so the lines expected back hold the corrected values,
// not the ones typed in the file.
TEST_F(SwacfgBytes, hand_written_file_reads_and_writes_back_the_key_table_lines)
{
    folder_->write(CONFIG_FILE_NAME, std::string(kHandFile));
    config_Load();
    const ConfigBlock& c = config_Block;
    EXPECT_EQ(c.windowed, 1);
    EXPECT_STREQ(c.hw3d_name, "My Card, Model 2");
    // Only bit 2 is set: 800x600 has the value 1, while the 2 given for 1024x768 does not count as
    // on and is written back as 0.
    EXPECT_EQ(c.resMask, 1u << 2);
    EXPECT_EQ(c.game_res, 5); // 1024x768 is not in the mask
    EXPECT_FLOAT_EQ(c.gamma, 1.5f);
    EXPECT_EQ(c.maxplayers, 16);
    EXPECT_EQ(c.mp_NoWeaponRecoil, 3);
    // The file gives 10 and later 45; the last line wins.
    EXPECT_EQ(c.time_limit, 45);
    // The cut keeps 31 characters; country keeps three, so "DEUX" becomes "DEU".
    EXPECT_STREQ(c.game_name, "A very long game name that is c");
    EXPECT_EQ(c.player_index, 3);
    EXPECT_STREQ(c.country, "DEU");
    EXPECT_EQ(c.sendplayerlist, 7);
    // No line of the file sets this; it equals the 1 that SetUp passes to config_SetBuildService.
    EXPECT_EQ(c.mp_service, 1);

    config_Write();
    const std::vector<uint8_t> bytes = folder_->read(CONFIG_FILE_NAME);
    const std::string out(bytes.begin(), bytes.end());
    // Padding, tabs and the glued "=" must match byte for byte. A leading line feed ties an entry
    // to the start of a line. Each search starts from the top, so the order of the entries is not
    // checked.
    const char* lines[] = {
        "// DISPLAY\nwindowed       = 1\n",
        "\nhw3d_name        = \"My Card, Model 2\"\n",
        "\nhw3d_res800x600  = 1\nhw3d_res1024x768 = 0\n",
        "\ngame_res         = 5\ngamma            = 1.5\n",
        "\nmaxplayers       = 16\n",
        "\ntime_limit       = 45\n",
        "\ngame_name        = \"A very long game name that is c\"\n",
        "\nsendplayerlist   = 7\n",
        "\n\n// SYSTEM\nplayer_index\t  = 3\n",
        "\ncountry          = \"DEU\"\n",
        "\nmp_NoWeaponRecoil= 3\n",
        "\nAltLockType = 1\n\n",
    };
    for (const char* l : lines)
        EXPECT_NE(out.find(l), std::string::npos) << l;
    EXPECT_EQ(out.find("unknown_key"), std::string::npos);
    // CR LF in the input comes back as LF alone.
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

} // namespace
