/*
 * Checks how a command line is split into words, how a web address reaches xdg-open, and how a
 * program is started without waiting for it. Started programs run on their own, so the tests that
 * expect a result poll for a file the child writes. The Browser fixture points PATH at a folder of
 * its own and then puts the old value back, which the last test needs because it starts sh by
 * name.
 */
#include "foundation/platform/shell.h"

#include "platform/clock.h"
#include "testsupport/case_name.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> words;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, splits_at_blanks_outside_quotes_and_drops_the_quotes)
{
    char buffer[256];
    const char* words[16] = {};
    int32_t n = shell_SplitCommandLine(GetParam().text, buffer, sizeof buffer, words, 16);
    std::vector<std::string> got(words, words + n);
    EXPECT_EQ(got, GetParam().words);
}

// Quotes inside a word join it: ab"c d"e gives abc de. A pair of quotes with nothing between them
// is one empty word, an unclosed quote runs to the end, and null, empty or blank text gives no
// words.
INSTANTIATE_TEST_SUITE_P(Texts, SplitCommandLine,
                         ::testing::Values(SplitCase{nullptr, {}}, SplitCase{"", {}}, SplitCase{"  ", {}},
                                           SplitCase{"\"a quoted text\"", {"a quoted text"}},
                                           SplitCase{"\"C:\\Program Files\\Browser\\browse.exe\" -nohome \"%1\"",
                                                     {"C:\\Program Files\\Browser\\browse.exe", "-nohome", "%1"}},
                                           SplitCase{" one\t two  three ", {"one", "two", "three"}},
                                           SplitCase{"ab\"c d\"e f", {"abc de", "f"}}, SplitCase{"\"\"", {""}},
                                           SplitCase{"\"open to the end", {"open to the end"}}),
                         [](const auto& info) { return test_CaseName(info.index, info.param.text); });

TEST(SplitCommandLineLimits, words_that_do_not_fit_are_left_out)
{
    char small[8];
    const char* words[4] = {};
    // With their terminators abc and de take 4 + 3 = 7 of the 8 bytes, while toolongword would
    // need 12. It is skipped and the splitting goes on, so de still becomes the second word.
    EXPECT_EQ(shell_SplitCommandLine("abc toolongword de", small, sizeof small, words, 4), 2);
    EXPECT_STREQ(words[0], "abc");
    EXPECT_STREQ(words[1], "de");
    char buffer[64];
    // Here the word limit ends it: the result is the 2 words stored, not the 4 in the text.
    EXPECT_EQ(shell_SplitCommandLine("a b c d", buffer, sizeof buffer, words, 2), 2);
    EXPECT_STREQ(words[1], "b");
}

std::string waitForFile(const fs::path& p, const std::string& want)
{
    std::string got;
    // At most 1000 tries with 5 ms between them, about 5 seconds. A missing or half-written file
    // just differs from want and is read again; the last text read is returned, so a failed
    // comparison shows it.
    for (int i = 0; i < 1000 && got != want; ++i) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        got = ss.str();
        if (got != want)
            plat_Sleep(5);
    }
    return got;
}

// The search path holds only a test folder: its "xdg-open" writes what it was given.
class Browser : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", bin_.path.c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    void makeOpener()
    {
        // The script uses only what the shell has built in, since PATH offers no other tools, and
        // writes beside itself through $0.
        bin_.write("xdg-open", std::string("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"${0%/*}/opened.txt\"\n"));
        fs::permissions(bin_.path / "xdg-open", fs::perms::owner_all);
    }
    TempDir bin_{"browserbin", false};
    TempDir work_{"browserwork"};
    std::string oldPath_;
};

TEST_F(Browser, a_web_address_goes_to_the_opener_as_its_only_argument)
{
    makeOpener();
    // Blanks, quotes, & and ; would split or end the command if a shell read the address.
    const char* address = "https://example.com/page?a=1&b=\"x y\";rm -rf /";
    EXPECT_EQ(shell_OpenUrlInBrowser(address), 0);
    EXPECT_EQ(waitForFile(bin_.path / "opened.txt", std::string("1|") + address), std::string("1|") + address);
}

TEST_F(Browser, an_opener_in_the_working_folder_is_not_used)
{
    work_.write("xdg-open", std::string("#!/bin/sh\necho planted > planted.txt\n"));
    fs::permissions(work_.path / "xdg-open", fs::perms::owner_all);
    testing::internal::CaptureStderr();
    EXPECT_EQ(shell_OpenUrlInBrowser("http://example.com/"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("process: cannot start \"xdg-open\""), std::string::npos) << err;
    // A wrongly started script would need a moment to write its file, so the check for its absence
    // waits first.
    plat_Sleep(50);
    EXPECT_FALSE(fs::exists(work_.path / "planted.txt"));
}

struct RefusedCase {
    const char* address;
};

class BrowserRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BrowserRefuses, anything_but_a_web_address_is_refused_and_told)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(shell_OpenUrlInBrowser(GetParam().address), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("shell_OpenUrlInBrowser(): not a web address"), std::string::npos) << err;
}

// httpx shares its first four letters with http, so a test of those alone would let it through.
INSTANTIATE_TEST_SUITE_P(Addresses, BrowserRefuses,
                         ::testing::Values(RefusedCase{"file:///etc/passwd"}, RefusedCase{"/usr/bin/xterm"},
                                           RefusedCase{"--help"}, RefusedCase{"httpx://example.com"}, RefusedCase{""},
                                           RefusedCase{nullptr}),
                         [](const auto& info) { return test_CaseName(info.index, info.param.address); });

TEST(RunProcess, starts_the_first_word_with_the_rest_as_arguments_without_waiting)
{
    TempDir dir("runprocess");
    // The text is written under another name and then moved, so ran.txt does not show up half
    // filled.
    EXPECT_EQ(shell_RunProcess("sh -c \"printf '%s' done > ran.tmp && mv ran.tmp ran.txt\""), 0);
    EXPECT_EQ(waitForFile(dir.path / "ran.txt", "done"), "done");
    EXPECT_EQ(shell_RunProcess("   "), -1);
    EXPECT_EQ(shell_RunProcess(nullptr), -1);
}

} // namespace
