/*
 * Checks how the help pages are built from the command table and turned. A test shapes the global
 * keys_Commands, calls help_Init to build the pages and show the first, then reads the lines,
 * title and page text from help_State, moving on with help_ChangePage. Changes to the table must
 * come before help_Init. The fixture restores the table around each test and clears the state
 * before it.
 */
#include "ui/frontend/help.h"
#include "ui/input/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class HelpPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        keys_ResetCommandTable();
        keys_IndexCommandTable();
        help_State = HelpState{};
    }
    void TearDown() override
    {
        keys_ResetCommandTable();
        keys_IndexCommandTable();
    }
    // n bound commands of category 2 and nothing else.
    static void onlyWeapons(int32_t n)
    {
        // Zeroed rows have neither key nor mouse button, so only the rows filled below can reach a
        // page.
        std::memset(keys_Commands, 0, sizeof keys_Commands);
        for (int32_t i = 0; i < n; ++i) {
            KeyCommand& r = keys_Commands[100 + i];
            r.id = static_cast<int16_t>(100 + i);
            r.category = 2;
            r.key = static_cast<uint16_t>('A' + i % 26);
            // With n = 30, row 100 is named w30 and row 129 w01, so a list in table order would
            // start with w30.
            std::snprintf(r.name, sizeof r.name, "w%02d", n - i); // listed by name, not by row
            std::snprintf(r.display, sizeof r.display, "!Weapon %d", i);
        }
    }
};

TEST_F(HelpPages, thirty_commands_of_one_category_fill_two_pages_of_24_and_6)
{
    onlyWeapons(30);
    help_Init();
    ASSERT_EQ(help_State.pageCount, 2);
    EXPECT_EQ(help_State.lines, 24);
    EXPECT_STREQ(help_State.line[0][0], "w01");
    EXPECT_STREQ(help_State.line[23][0], "w24");
    EXPECT_STREQ(help_State.titleLine, "Help - Weapons");
    EXPECT_STREQ(help_State.pageLine, "Page 1 of 2");
    help_ChangePage(1);
    EXPECT_EQ(help_State.lines, 6);
    EXPECT_STREQ(help_State.line[5][0], "w30");
    EXPECT_STREQ(help_State.pageLine, "Page 2 of 2");
    help_ChangePage(1);
    EXPECT_EQ(help_State.current, 0) << "Page Down on the last page gives the first";
    help_ChangePage(0);
    EXPECT_EQ(help_State.current, 1) << "Page Up on the first gives the last";
}

TEST_F(HelpPages, without_bound_commands_there_are_no_pages_and_paging_does_nothing)
{
    onlyWeapons(0);
    help_Init();
    EXPECT_EQ(help_State.pageCount, 0);
    help_ChangePage(1);
    help_ChangePage(0);
    EXPECT_EQ(help_State.current, 0);
    EXPECT_STREQ(help_State.titleLine, "");
    EXPECT_EQ(help_State.lines, 0);
}

TEST_F(HelpPages, debug_and_unbound_commands_never_appear)
{
    // Row 5 gets a key so that a missing binding cannot be what keeps it out; its category must.
    keys_Commands[5].key = 'Z';
    keys_Commands[5].category = 11; // "sky", made a bound debug command
    help_Init();
    ASSERT_GT(help_State.pageCount, 1);
    for (int32_t p = 0; p < help_State.pageCount; ++p) {
        // help_Init already shows page 0, so turning starts at p = 1; with three pages, two calls
        // reach the last without wrapping.
        if (p)
            help_ChangePage(1);
        for (int32_t i = 0; i < help_State.lines; ++i) {
            std::string name = help_State.line[i][0];
            EXPECT_NE(name, "sky");
            EXPECT_NE(name, "exit") << "no key, no mouse button";
            EXPECT_FALSE(help_State.line[i][1][0] == 0) << name << " has no binding text";
        }
    }
}

TEST_F(HelpPages, the_default_bindings_list_movement_first_with_their_key_texts)
{
    help_Init();
    EXPECT_STREQ(help_State.titleLine, "Help - Movement");
    bool jump = false;
    for (int32_t i = 0; i < help_State.lines; ++i)
        if (std::strcmp(help_State.line[i][0], "move_jump") == 0) {
            EXPECT_STREQ(help_State.line[i][1], "XXSpace");
            EXPECT_STREQ(help_State.line[i][2], "Jump");
            jump = true;
        }
    // If move_jump were not on the first page, the loop would compare nothing and still pass; the
    // flag catches that.
    EXPECT_TRUE(jump);
}

} // namespace
