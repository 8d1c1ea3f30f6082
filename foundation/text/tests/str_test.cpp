/*
 * Tests the shared text routines with small fixed examples. Extension cases run from a table, each
 * on a writable copy because the routine edits in place. The remaining tests call the comparison,
 * copy, word and hex functions directly.
 */
#include "foundation/text/str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One example: name and ext go in, result is the expected text. The what text names the test, so
// it must be unique and free of blanks.
struct ExtCase {
    const char* what;
    const char* name;
    const char* ext;
    const char* result;
};

class SetExtension : public ::testing::TestWithParam<ExtCase> {};

TEST_P(SetExtension, replaces_from_the_first_dot)
{
    char buf[64];
    std::strcpy(buf, GetParam().name);
    // The returned length must match the text left in the buffer.
    EXPECT_EQ(str_SetExtension(buf, GetParam().ext), static_cast<int32_t>(std::strlen(GetParam().result)));
    EXPECT_STREQ(buf, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Names, SetExtension,
                         ::testing::Values(ExtCase{"two_dots", "a.b.c", "x", "a.x"},
                                           ExtCase{"no_dot", "mission", "bin", "mission.bin"},
                                           ExtCase{"one_dot", "m1.bms", "bin", "m1.bin"},
                                           ExtCase{"dot_at_end", "dot.", "t", "dot.t"},
                                           ExtCase{"empty_name", "", "e", ".e"}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST(StrHelpers, compare_ignores_ascii_case_and_copy_cuts)
{
    EXPECT_EQ(str_CompareNoCase("Team Names", "TEAM names"), 0);
    EXPECT_LT(str_CompareNoCase("abc", "abd"), 0);
    EXPECT_GT(str_CompareNoCase("abcd", "ABC"), 0);
    // The limit of 4 hides the trailing "2"; without it the first text would be greater.
    EXPECT_EQ(str_CompareNoCaseN("AGUN2", "agun", 4), 0);
    // A limit beyond both texts is fine, as the comparison ends at their shared NUL.
    EXPECT_EQ(str_CompareNoCaseN("ab", "AB", 9), 0);
    // At the third character NUL meets 'c', so the shorter text sorts first.
    EXPECT_LT(str_CompareNoCaseN("ab", "abc", 3), 0);
    EXPECT_EQ(str_CompareNoCaseN("x", "y", 0), 0);
    EXPECT_EQ(str_EqualNoCase("KICK", "kick"), 1);
    EXPECT_EQ(str_EqualNoCase("kick", "kicks"), 0);
    EXPECT_EQ(str_EqualNoCase(nullptr, "kick"), 0);
    char buf[4];
    str_CopyCut(buf, "abcdef", sizeof buf);
    EXPECT_STREQ(buf, "abc");
    char six[6] = "xxxxx";
    str_CopyN(six, "multiplayer", sizeof six);
    EXPECT_STREQ(six, "multi");
    str_CopyN(six, nullptr, sizeof six);
    EXPECT_STREQ(six, "");
    // A marker that a copy of size 0 must leave in place, without even writing a NUL.
    six[0] = 'q';
    str_CopyN(six, "a", 0);
    EXPECT_EQ(six[0], 'q');
}

// The splitting rules themselves are the gateway's text tests (txt_SplitWords is this one).
TEST(StrHelpers, words_split_at_blanks_and_quotes_group)
{
    char words[32];
    char* table[4];
    // ASSERT, because table[1] is set only when a second word was found.
    ASSERT_EQ(str_SplitWords("kick \"Big Al\"", words, table, 4), 2);
    EXPECT_STREQ(table[1], "Big Al");
}

TEST(StrHelpers, hex_digits_in_either_case)
{
    EXPECT_EQ(str_HexDigit('0'), 0);
    EXPECT_EQ(str_HexDigit('9'), 9);
    EXPECT_EQ(str_HexDigit('a'), 10);
    EXPECT_EQ(str_HexDigit('F'), 15);
    // The first letter past the valid range.
    EXPECT_EQ(str_HexDigit('g'), -1);
}

} // namespace
