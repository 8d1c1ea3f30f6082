/*
 * Checks how the user's key file is made, read and refused, and how a file is replaced on disk.
 * The key tests point XDG_CONFIG_HOME at a temporary folder, so the real settings are not touched,
 * and put the variable back afterwards. They place a file by hand or let the call make one, then
 * look at both the result code and what is left on disk.
 */
#include "platform/userdata.h"

#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A user settings folder of the test's own ($XDG_CONFIG_HOME).
class UserKey : public ::testing::Test {
protected:
    TempDir dir{"userkey"};
    std::string oldXdg;
    bool hadXdg = false;
    fs::path keyFile() const { return dir.path / "xdg" / "swa" / "user.key"; }
    void SetUp() override
    {
        // The value is copied into a string because the setenv below may invalidate the pointer.
        // The flag keeps a variable that was unset apart from one that was set but empty.
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) {
            hadXdg = true;
            oldXdg = x;
        }
        ::setenv("XDG_CONFIG_HOME", (dir.path / "xdg").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadXdg)
            ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // The mode is set in a step of its own, since the mode of a newly created file depends on the
    // process's umask. The temporary stream is closed at the end of its statement, so the bytes
    // are written by then.
    void writeKey(const std::string& bytes, fs::perms mode)
    {
        fs::create_directories(keyFile().parent_path());
        std::ofstream(keyFile(), std::ios::binary) << bytes;
        fs::permissions(keyFile(), mode);
    }
};

TEST_F(UserKey, a_missing_key_is_made_only_when_asked)
{
    uint8_t key[PLAT_USER_KEY_SIZE];
    // With 0 the call looks for the key and creates nothing; with 1 it makes a missing one.
    EXPECT_EQ(plat_GetUserKey(key, 0), PLAT_KEY_MISSING);
    EXPECT_FALSE(fs::exists(keyFile()));
    ASSERT_EQ(plat_GetUserKey(key, 1), PLAT_KEY_OK);
    EXPECT_EQ(fs::status(keyFile()).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::file_size(keyFile()), PLAT_USER_KEY_SIZE);
    // Reading again without the permission to create must give the same bytes, which shows that
    // the key came from the file.
    uint8_t again[PLAT_USER_KEY_SIZE];
    ASSERT_EQ(plat_GetUserKey(again, 0), PLAT_KEY_OK);
    EXPECT_EQ(std::memcmp(key, again, sizeof key), 0);
}

// One bad key file: its test name, content and mode, and the code expected for it.
struct Refusal {
    const char* what;
    std::string bytes;
    fs::perms mode;
    int32_t result;
};
class UserKeyRefused : public UserKey, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UserKeyRefused, says_why_and_is_never_replaced)
{
    writeKey(GetParam().bytes, GetParam().mode);
    uint8_t key[PLAT_USER_KEY_SIZE];
    EXPECT_EQ(plat_GetUserKey(key, 0), GetParam().result);
    // Asking with creation allowed must not turn a refusal into a new key; the content is compared
    // afterwards for that reason.
    EXPECT_EQ(plat_GetUserKey(key, 1), GetParam().result);
    std::ifstream in(keyFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), GetParam().bytes);
}

// The open modes go with the right size of 32 bytes and the wrong sizes with the right mode 0600,
// so each case has a single cause. Sizes 31 and 33 sit on either side of the limit.
INSTANTIATE_TEST_SUITE_P(
    Files, UserKeyRefused,
    ::testing::Values(Refusal{"group_readable", std::string(32, 'k'), fs::perms(0640), PLAT_KEY_OPEN_TO_OTHERS},
                      Refusal{"others_writable", std::string(32, 'k'), fs::perms(0602), PLAT_KEY_OPEN_TO_OTHERS},
                      Refusal{"short", std::string(31, 'k'), fs::perms(0600), PLAT_KEY_WRONG_SIZE},
                      Refusal{"long", std::string(33, 'k'), fs::perms(0600), PLAT_KEY_WRONG_SIZE},
                      Refusal{"empty", std::string(), fs::perms(0600), PLAT_KEY_WRONG_SIZE}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.what); });

TEST_F(UserKey, a_link_in_place_of_the_key_is_refused)
{
    // The link's target has a valid size and mode, so the link itself is the one thing left to
    // refuse.
    writeKey(std::string(32, 'k'), fs::perms(0600));
    fs::rename(keyFile(), dir.path / "elsewhere.key");
    fs::create_symlink(dir.path / "elsewhere.key", keyFile());
    uint8_t key[PLAT_USER_KEY_SIZE];
    EXPECT_EQ(plat_GetUserKey(key, 1), PLAT_KEY_NOT_OWN);
    EXPECT_TRUE(fs::is_symlink(keyFile()));
}

TEST(FileReplace, temporaries_left_by_a_killed_write_are_removed)
{
    TempDir dir("replace");
    // A leftover is the file's name, a dot and exactly six letters or digits. The others miss by
    // one point each: four, five or seven characters, a hyphen among the six, or another base
    // name.
    for (const char* name : {"swa.cfg.Ab12Cd", "swa.cfg.zzzzzz", "swa.cfg.keep", "swa.cfg.Ab12C", "swa.cfg.Ab-2Cd",
                             "other.cfg.Ab12Cd", "swa.cfg.Ab12Cde"})
        dir.write(name, std::string("left"));
    ASSERT_EQ(plat_WriteFileReplace("swa.cfg", "new", 3, 0600), 0);
    EXPECT_FALSE(fs::exists(dir.path / "swa.cfg.Ab12Cd"));
    EXPECT_FALSE(fs::exists(dir.path / "swa.cfg.zzzzzz"));
    for (const char* kept : {"swa.cfg.keep", "swa.cfg.Ab12C", "swa.cfg.Ab-2Cd", "other.cfg.Ab12Cd", "swa.cfg.Ab12Cde"})
        EXPECT_TRUE(fs::exists(dir.path / kept)) << kept;
    std::ifstream in(dir.path / "swa.cfg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

} // namespace
