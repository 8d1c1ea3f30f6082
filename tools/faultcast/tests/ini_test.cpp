#include "tools/faultcast/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/tempdir.h"
#include "tools/faultcast/report.h"
#include "tools/faultcast/tests/fixture.h"

namespace {

namespace fs = std::filesystem;

class Ini : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values a load must replace.
        Timeout = -7;
        BailOnError = -7;
        First = -7;
        std::snprintf(Name, sizeof Name, "stale");
        std::snprintf(Email, sizeof Email, "stale");
    }
    TempDir dir{"fc-ini"};
};

TEST_F(Ini, a_missing_file_is_written_with_the_defaults)
{
    EXPECT_EQ(ini_Load(), 0);
    EXPECT_EQ(fc::readFile("Faultcast.ini"), fc::iniText("", "", 1));
    EXPECT_EQ(Timeout, 30000);
    EXPECT_EQ(BailOnError, 1);
    EXPECT_EQ(First, 1);
    EXPECT_STREQ(Name, "");
    EXPECT_STREQ(Email, "");
}

TEST_F(Ini, saving_writes_the_twelve_lines_with_the_values)
{
    Timeout = 1234;
    First = 0;
    BailOnError = 0; // never written
    std::snprintf(Name, sizeof Name, "Ann Lee");
    std::snprintf(Email, sizeof Email, "ann@example.com");
    std::snprintf(Comments, sizeof Comments, "not kept");
    ASSERT_EQ(ini_Save(), 0);
    EXPECT_EQ(fc::readFile("Faultcast.ini"),
              "//############################################\r\n"
              "// Dumpferry.exe INI file\r\n"
              "//############################################\r\n"
              "\r\n"
              "VERSION 1\r\n"
              "\r\n"
              "\r\n"
              "TIMEOUT 1234\r\n"
              "FROM \"Ann Lee\"\r\n"
              "EMAIL \"ann@example.com\"\r\n"
              "FIRST 0\r\n"
              "\r\n");
}

TEST_F(Ini, the_file_found_in_another_case_is_read)
{
    fc::writeFile("FAULTCAST.INI", "VERSION 1\nTIMEOUT 5\n");
    ini_Load();
    EXPECT_EQ(Timeout, 5);
}

struct IniCase {
    const char* name;
    std::string file;
    int32_t timeout, bail, first;
    std::string from, email;
};

class IniRead : public Ini, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniRead, takes_the_values_only_under_a_version_of_one_or_more)
{
    const IniCase& c = GetParam();
    fc::writeFile("Faultcast.ini", c.file);
    EXPECT_EQ(ini_Load(), 0);
    EXPECT_EQ(Timeout, c.timeout);
    EXPECT_EQ(BailOnError, c.bail);
    EXPECT_EQ(First, c.first);
    EXPECT_EQ(std::string(Name), c.from);
    EXPECT_EQ(std::string(Email), c.email);
    EXPECT_EQ(fc::readFile("Faultcast.ini"), c.file); // reading writes nothing
}

const std::string kLong(600, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        IniCase{"no_version", "TIMEOUT 5\r\nFIRST 0\r\nFROM x\r\n", 30000, 1, 1, "", ""},
        IniCase{"version_zero", "VERSION 0\r\nTIMEOUT 5\r\nFIRST 0\r\n", 30000, 1, 1, "", ""},
        IniCase{"all_keys", "VERSION 1\r\nTIMEOUT 5\r\nBAILONERROR 0\r\nFIRST 0\r\nFROM Ann\r\nEMAIL a@b\r\n", 5, 0, 0,
                "Ann", "a@b"},
        IniCase{"keys_in_any_case", "version 1\r\ntimeout 9\r\nFiRsT 0\r\nfrom Bo\r\n", 9, 1, 0, "Bo", ""},
        IniCase{"quotes_keep_blanks", "VERSION 1\r\nFROM \"Ann  Lee\"\r\nEMAIL \"\"\r\n", 30000, 1, 1, "Ann  Lee", ""},
        IniCase{"last_version_decides_off", "VERSION 1\r\nTIMEOUT 5\r\nVERSION 0\r\n", 30000, 1, 1, "", ""},
        IniCase{"last_version_decides_on", "VERSION 0\r\nTIMEOUT 5\r\nVERSION 2\r\n", 5, 1, 1, "", ""},
        IniCase{"version_after_the_keys", "TIMEOUT 5\nVERSION 1\n", 5, 1, 1, "", ""},
        IniCase{"comments_and_lone_words", "VERSION 1\r\n//TIMEOUT 5\r\nTIMEOUT\r\n  // TIMEOUT 6\r\n", 30000, 1, 1, "",
                ""},
        IniCase{"numbers_as_read", "VERSION 1\r\nTIMEOUT 12abc\r\nBAILONERROR -5\r\nFIRST x\r\n", 12, -5, 0, "", ""},
        IniCase{"plus_sign", "VERSION +1\r\nTIMEOUT +7\r\n", 7, 1, 1, "", ""},
        IniCase{"long_value_cut", "VERSION 1\r\nFROM " + kLong + "\r\n", 30000, 1, 1, std::string(510, 'n'), ""},
        IniCase{"tabs_separate", "VERSION\t1\nTIMEOUT\t8\n", 8, 1, 1, "", ""},
        IniCase{"last_key_wins", "VERSION 1\nTIMEOUT 8\nTIMEOUT 9\n", 9, 1, 1, "", ""}),
    [](const ::testing::TestParamInfo<IniCase>& i) { return std::string(i.param.name); });

TEST_F(Ini, a_settings_name_that_is_a_folder_leaves_the_defaults)
{
    fs::create_directory("Faultcast.ini");
    EXPECT_EQ(ini_Load(), 0);
    EXPECT_EQ(Timeout, 30000);
    EXPECT_EQ(First, 1);
    EXPECT_TRUE(fs::is_directory("Faultcast.ini"));
}

} // namespace
