/*
 * Checks the message and chat lists, the text entry line and the keys of the overlay pages. A test
 * adds lines or feeds characters and key codes to input_TextEntry, then reads the state back
 * through msg_GetList, input_GetTextLine and the globals. Time is counted in two ways: msg_Age
 * takes one update off the lines' countdowns, while the chat limits compare moments of
 * game_StartSettings.playClock, which the tests move by hand. The tick count is held during each
 * test.
 */
#include "platform/clock.h"
#include "ui/input/tests/input_fixture.h"

#include <string>
#include <vector>

using namespace inputtest;

namespace {

class MessageLines : public InputState {
protected:
    void SetUp() override
    {
        InputState::SetUp();
        plat_HoldTickCount(5000);
    }
    // The tick count is released before the base class tears down, so the hold does not reach into
    // later tests.
    void TearDown() override
    {
        plat_ReleaseTickCount();
        InputState::TearDown();
    }
};

TEST_F(MessageLines, a_line_shows_for_3720_updates_in_its_lists)
{
    msg_AddLine("Save Scores: On", 0xFF00FF00u);
    const MsgList* history = msg_GetList(MsgListKind::MessageHistory);
    const MsgList* screen = msg_GetList(MsgListKind::MessageScreen);
    ASSERT_EQ(history->count, 1u);
    EXPECT_STREQ(history->line[0].text, "Save Scores: On");
    EXPECT_EQ(history->line[0].colour, 0xFF00FF00u);
    EXPECT_STREQ(screen->line[0].text, "Save Scores: On");
    EXPECT_EQ(msg_GetList(MsgListKind::ChatHistory)->count, 0u) << "messages stay out of the chat";
    // 3720 - 3719 leaves 1 on the countdown.
    for (int i = 0; i < 3719; ++i)
        msg_Age();
    plat_AdvanceTickCount(60000); // the clock plays no part: only updates count
    EXPECT_EQ(history->line[0].countdown, 1u);
    EXPECT_EQ(screen->line[0].countdown, 1u);
    msg_Age();
    // One call more than needed: the unsigned countdown must stay at 0 and not wrap round to a
    // huge value.
    msg_Age();
    EXPECT_EQ(history->line[0].countdown, 0u);
    EXPECT_EQ(screen->line[0].countdown, 0u);
}

TEST_F(MessageLines, the_lists_keep_the_newest_40_and_cut_lines_at_119_characters)
{
    for (int i = 0; i < 41; ++i)
        msg_AddChatLine(("line " + std::to_string(i)).c_str(), -1);
    const MsgList* chat = msg_GetList(MsgListKind::ChatHistory);
    EXPECT_EQ(chat->count, 40u);
    EXPECT_STREQ(chat->line[0].text, "line 40");
    EXPECT_STREQ(chat->line[39].text, "line 1");
    std::string longText(200, 'x');
    msg_AddLine(longText.c_str(), 1);
    EXPECT_EQ(std::string(msg_GetList(MsgListKind::MessageHistory)->line[0].text), std::string(119, 'x'));
    EXPECT_EQ(std::string(msg_GetList(MsgListKind::MessageScreen)->line[0].text), std::string(119, 'x'));
    msg_ClearAll();
    EXPECT_EQ(chat->count, 0u);
    EXPECT_EQ(chat->line[39].text[0], 0);
}

// Types a text as a player would, one character at a time with key code 0, and confirms it with
// Enter (13). The lines entered this way fill the history that the next tests walk.
void confirm(const char* text)
{
    input_BeginTextEntry(
        ">", "", [](const char*) {}, 100);
    for (const char* p = text; *p; ++p)
        input_TextEntry(*p, 0);
    input_TextEntry(13, 13);
}

TEST_F(MessageLines, down_walks_the_five_newest_history_lines_and_wraps)
{
    for (const char* t : {"a", "b", "c", "d", "e", "f"})
        confirm(t);
    input_BeginTextEntry(
        ">", "", [](const char*) {}, 100);
    // Six lines were confirmed but the walk covers five, so "a" is out of reach and the step after
    // "b" returns to "f".
    const char* expected[] = {"f", "e", "d", "c", "b", "f"};
    for (const char* e : expected) {
        // Character 0 marks a key without text; 40 is Down and 38, used below, is Up.
        input_TextEntry(0, 40);
        EXPECT_STREQ(input_GetTextLine(), e);
    }
    input_TextEntry(0, 38);
    EXPECT_STREQ(input_GetTextLine(), "f") << "Up gives the last line";
}

TEST_F(MessageLines, a_repeated_line_leaves_the_history_but_becomes_the_last_line)
{
    confirm("first line");
    confirm("second line");
    confirm("first line");
    // The last line and the history differ here: the repeat is the last line, yet the first Down
    // below gives "second line", as the repeat got no new place in the history.
    EXPECT_STREQ(input_GetLastLine(), "first line");
    input_BeginTextEntry(
        ">", "", [](const char*) {}, 100);
    input_TextEntry(0, 40);
    EXPECT_STREQ(input_GetTextLine(), "second line");
    input_TextEntry(0, 40);
    EXPECT_STREQ(input_GetTextLine(), "first line");
}

TEST_F(MessageLines, typing_keeps_to_the_maximum_and_escape_cancels)
{
    // Static, so that the lambda can set it without a capture. The starting text lets the null
    // that Escape hands to the completion be told from no call at all.
    static const char* got = "unset";
    input_BeginTextEntry(
        "Say: ", "", [](const char* t) { got = t; }, 5);
    for (const char* p = "abcdefgh"; *p; ++p)
        input_TextEntry(*p, 0);
    EXPECT_STREQ(input_GetTextLine(), "abcde");
    input_TextEntry(8, 8);
    EXPECT_STREQ(input_GetTextLine(), "abcd");
    input_TextEntry(27, 27);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(input_GetTextEntryMode(), 0);
    EXPECT_EQ(input_GetTextLine(), nullptr);
    input_BeginTextEntry("x", "", nullptr, 5);
    EXPECT_EQ(input_GetTextEntryMode(), 0) << "no completion, no line";
}

TEST_F(MessageLines, the_same_chat_within_1280_updates_is_shown_only_here)
{
    const MsgList* chat = msg_GetList(MsgListKind::ChatHistory);
    EXPECT_EQ(chat_CheckRepeat("Hold the bridge", 0xFFFFFF00u), 1);
    EXPECT_EQ(chat->count, 0u);
    // The limit includes its last update: exactly 1280 later the text still counts as a repeat,
    // gives 0 and goes into the local chat list, while the first call gave 1 and added no line.
    game_StartSettings.playClock += 1280;
    EXPECT_EQ(chat_CheckRepeat("Hold the bridge", 0xFFFFFF00u), 0);
    ASSERT_EQ(chat->count, 1u);
    EXPECT_STREQ(chat->line[0].text, "Hold the bridge");
    // 1281 updates after the repeat the text gives 1 again.
    game_StartSettings.playClock += 1281;
    EXPECT_EQ(chat_CheckRepeat("Hold the bridge", 0xFFFFFF00u), 1);
}

TEST_F(MessageLines, a_chat_line_opens_only_more_than_8_updates_after_the_last_chat)
{
    g_take = false;
    game_StartSettings.playClock += 8;
    cmd_Execute(101, 0, 0, 0, 0);
    EXPECT_EQ(input_GetTextEntryMode(), 0);
    // One update more is enough, so the refused attempt at 8 did not restart the wait.
    game_StartSettings.playClock += 1;
    cmd_Execute(101, 0, 0, 0, 0);
    EXPECT_EQ(input_GetTextEntryMode(), 1);
}

TEST_F(MessageLines, the_save_page_asks_for_a_name_of_23_characters_on_keys_1_to_9)
{
    overlay_Pages.savePage = 1;
    EXPECT_EQ(input_OverlayKey('0'), 0);
    EXPECT_EQ(input_OverlayKey('5'), 1);
    EXPECT_EQ(input_GetTextEntryMode(), 3);
    // Of the 30 characters typed, 23 are kept.
    for (int i = 0; i < 30; ++i)
        input_TextEntry('n', 'N');
    EXPECT_EQ(std::string(input_GetTextLine()), std::string(23, 'n'));
    // Set by hand so that the checks below show that confirming the name lets the game go on.
    obj_Paused = obj_Frozen = 1;
    input_TextEntry(13, 13);
    EXPECT_EQ(input_GetTextEntryMode(), 0);
    EXPECT_EQ(overlay_Pages.savePage, 0);
    EXPECT_EQ(obj_Paused, 0);
    EXPECT_EQ(obj_Frozen, 0);
}

// Page keys of the open pages: the load page takes a slot digit and lets the game go on;
// Page Up and Page Down turn the end-game pages of a multiplayer game and the briefing.
TEST_F(MessageLines, page_keys_load_a_slot_and_turn_the_end_game_and_briefing_pages)
{
    overlay_Pages.loadPage = 1;
    obj_Paused = obj_Frozen = 1;
    EXPECT_EQ(input_OverlayKey('0'), 0) << "no slot 0";
    EXPECT_EQ(input_OverlayKey('2'), 1);
    EXPECT_EQ(overlay_Pages.loadPage, 0);
    EXPECT_EQ(obj_Paused, 0);
    EXPECT_EQ(obj_Frozen, 0);

    // 20 rows need a second page, as the first one ends at row 16. The table is cleared again
    // below while the rows are still in scope.
    std::vector<EndGameRow> rows(20);
    overlay_SetEndGameTable(rows.data(), 20, 0, 0);
    overlay_Pages.endOfMission = 1;
    net_MultiplayerGame = 1;
    net_GameType = game_StartSettings.gameType = 0;
    EXPECT_EQ(input_OverlayKey(34), 1);
    EXPECT_EQ(overlay_Pages.endGamePage, 1) << "Page Down: rows 17 to 20";
    EXPECT_EQ(input_OverlayKey(33), 1);
    EXPECT_EQ(overlay_Pages.endGamePage, 0);
    overlay_Pages.endOfMission = 0;
    net_MultiplayerGame = 0;
    overlay_ClearEndGameTable();

    overlay_Pages.objectives = 2;
    overlay_SetBriefingPage(0);
    overlay_Pages.briefingStart[1] = 12; // the first page's drawing found where the second starts
    EXPECT_EQ(input_OverlayKey(34), 1);
    EXPECT_EQ(overlay_Pages.briefingPage, 1);
    // The key still counts as used, with result 1, although the page does not change.
    EXPECT_EQ(input_OverlayKey(34), 1);
    EXPECT_EQ(overlay_Pages.briefingPage, 1) << "the third page's start is not known yet";
    EXPECT_EQ(input_OverlayKey(33), 1);
    EXPECT_EQ(overlay_Pages.briefingPage, 0);
    EXPECT_EQ(input_OverlayKey('G'), 0) << "other keys go to the commands";
    // The pages are global, so they are put back to their initial state for the tests that follow.
    overlay_Pages = OverlayPages{};
}

} // namespace
