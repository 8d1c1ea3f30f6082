/*
 * Checks the log writer against real files in a temporary directory, and the string helpers on
 * truncation, quoting and letter case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/netstr.h"
#include "testsupport/tempdir.h"

namespace {

TEST(LogAppendLine, appends_text_and_crlf_creating_the_file)
{
    const TempDir dir("netstr", false);
    const std::string file = (dir.path / "punt.log").string();
    EXPECT_EQ(log_AppendLine(file.c_str(), "first"), 0);
    EXPECT_EQ(log_AppendLine(file.c_str(), "second"), 0);
    const std::vector<uint8_t> got = dir.read("punt.log");
    EXPECT_EQ(std::string(got.begin(), got.end()), "first\r\nsecond\r\n");
    // The file is created on demand but its directory is not, so this append fails.
    EXPECT_EQ(log_AppendLine((dir.path / "missing" / "x.log").string().c_str(), "x"), -1);
}

TEST(StrHelpers, copy_split_and_compare)
{
    char buf[6];
    // Six bytes hold five characters and the terminator, so the copy stops at "multi".
    str_CopyN(buf, "multiplayer", sizeof buf);
    EXPECT_STREQ(buf, "multi");
    char words[32];
    char* table[4];
    // Quotes keep the space inside one word, giving two words rather than three.
    ASSERT_EQ(str_SplitWords("kick \"Big Al\"", words, table, 4), 2);
    EXPECT_STREQ(table[1], "Big Al");
    EXPECT_EQ(str_EqualNoCase("KICK", "kick"), 1);
}

} // namespace
