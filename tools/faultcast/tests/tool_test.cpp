/*
 * Checks the tool's small text, time and byte routines through tables of cases and two single
 * tests. Each parameterised suite hands one row to its test body, which calls the routine and
 * compares the outcome with the row's expected fields. The routines write into caller memory, so
 * the tests own the buffers.
 */
#include "tools/faultcast/tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TrimCase {
    const char* text;
    const char* left;
    const char* right;
};

class ToolTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(ToolTrim, removes_spaces_on_its_side_only)
{
    // Each trim works in place, so the two sides need separate copies; a case text must fit 64
    // bytes with its terminator.
    char a[64], b[64];
    std::strcpy(a, GetParam().text);
    std::strcpy(b, GetParam().text);
    tool_TrimLeft(a);
    tool_TrimRight(b);
    EXPECT_STREQ(a, GetParam().left);
    EXPECT_STREQ(b, GetParam().right);
}

// One space survives the right trim because texts shorter than two characters are left alone,
// while two spaces become empty.
INSTANTIATE_TEST_SUITE_P(Cases, ToolTrim,
                         ::testing::Values(TrimCase{" ", "", " "}, TrimCase{"", "", ""},
                                           TrimCase{"  ab  ", "ab  ", "  ab"}, TrimCase{"a", "a", "a"},
                                           TrimCase{"\tab\t", "\tab\t", "\tab\t"}, TrimCase{"a b ", "a b ", "a b"},
                                           TrimCase{"  ", "", ""}));

struct SplitCase {
    int32_t ms, h, m, s, milli;
};

class ToolSplitMs : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ToolSplitMs, gives_hours_minutes_seconds_and_milliseconds)
{
    const SplitCase c = GetParam();
    int32_t h = -1, m = -1, s = -1, milli = -1;
    tool_SplitMs(c.ms, &h, &m, &s, &milli);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(milli, c.milli);
}

// 90000000 / 3600000 gives 25, so hours run past 24 instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, ToolSplitMs,
                         ::testing::Values(SplitCase{3723004, 1, 2, 3, 4}, SplitCase{0, 0, 0, 0, 0},
                                           SplitCase{59999, 0, 0, 59, 999}, SplitCase{90000000, 25, 0, 0, 0}));

TEST(ToolSplitMs, any_out_may_be_left_out)
{
    int32_t s = -1;
    tool_SplitMs(61500, nullptr, nullptr, &s, nullptr);
    EXPECT_EQ(s, 1);
}

TEST(ToolBytes, zero_fill_and_copy_do_nothing_for_no_count_or_pointer)
{
    char buf[8] = "abcdefg";
    tool_Fill(buf, 'x', 3);
    EXPECT_STREQ(buf, "xxxdefg");
    tool_Zero(buf + 5, 2);
    // The explicit length carries the comparison past the embedded zero bytes.
    EXPECT_EQ(std::string(buf, 7), std::string("xxxde\0\0", 7));
    tool_Copy(buf, "12", 2);
    EXPECT_EQ(buf[0], '1');
    tool_Copy(buf, "99", 0);
    tool_Copy(buf, "99", -4);
    tool_Copy(nullptr, "99", 2);
    tool_Copy(buf, nullptr, 2);
    tool_Fill(buf, 'y', -1);
    EXPECT_EQ(std::string(buf, 3), "12x");
}

} // namespace
