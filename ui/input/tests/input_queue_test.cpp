/*
 * Drives key presses, mouse clicks and typed text through the game window and checks which
 * commands the player's input function is offered, and in which update. The window tests send SDL
 * events, drain them into the input layer and then call update, since commands run only in the
 * input step. The last three tests skip the window and fill the command queues directly. What was
 * offered collects in g_offered; with g_take false the player declines each command and the game's
 * own handling acts on it.
 */
#include "ui/input/tests/input_fixture.h"

#include <cstring>

using namespace inputtest;

namespace {

// The key, whether Shift is held with it, and the command and reverse mark expected.
struct OneShotCase {
    const char* key;
    bool shift;
    int32_t id, reverse;
};

class OneShotKeys : public InputWindow, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotKeys, a_pressed_key_reaches_the_player_in_the_next_update_with_its_reverse_mark)
{
    const OneShotCase& k = GetParam();
    if (k.shift) {
        ASSERT_TRUE(sdlinput::key("Left Shift", true));
    }
    ASSERT_TRUE(sdlinput::tap(k.key));
    // Shift is up again before the messages are drained and the update runs, so the mark must come
    // from its state when the key was pressed.
    if (k.shift) {
        ASSERT_TRUE(sdlinput::key("Left Shift", false));
    }
    drain();
    EXPECT_TRUE(g_offered.empty()) << "nothing runs before the input step";
    update(2);
    ASSERT_EQ(g_offered.size(), 1u);
    EXPECT_EQ(g_offered[0].id, k.id);
    EXPECT_EQ(g_offered[0].reverse, k.reverse);
    EXPECT_EQ(g_offered[0].b, 3) << "a fresh press holds for 3";
    update(3);
    EXPECT_EQ(g_offered.size(), 1u) << "a one-shot key fires once";
}

// F6 arrives reversed with or without Shift, while G is reversed only with it. The two brackets
// share command 211 and differ in the mark alone.
INSTANTIATE_TEST_SUITE_P(Bindings, OneShotKeys,
                         ::testing::Values(OneShotCase{"F6", true, 27, 1},
                                           OneShotCase{"F6", false, 27, 1} /* its row is reversed */,
                                           OneShotCase{"G", true, 41, 1}, OneShotCase{"[", false, 211, 1},
                                           OneShotCase{"]", false, 211, 0}, OneShotCase{"1", false, 201, 0},
                                           OneShotCase{"G", false, 41, 0}));

TEST_F(InputWindow, a_held_repeating_key_queues_every_update_with_its_hold_growing_by_twelve)
{
    ASSERT_TRUE(sdlinput::key("W", true));
    drain();
    // Updates 2, 3 and 4 see the key down and give holds of 12, 24 and 36. The release comes
    // before update 5, which must add nothing.
    for (uint32_t n = 2; n <= 4; ++n)
        update(n);
    ASSERT_TRUE(sdlinput::key("W", false));
    drain();
    update(5);
    ASSERT_EQ(g_offered.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_offered[i].id, 152);
        EXPECT_EQ(g_offered[i].b, 12 * static_cast<int32_t>(i + 1));
    }
}

TEST_F(InputWindow, a_mouse_click_reaches_the_fire_command)
{
    // Press and release both arrive before the update, and the click must still count.
    sdlinput::leftButton(true, 100, 100);
    sdlinput::leftButton(false, 100, 100);
    drain();
    mouse_DrainMessages();
    update(2);
    ASSERT_FALSE(g_offered.empty());
    EXPECT_EQ(g_offered[0].id, 149);
}

TEST_F(InputWindow, escape_opens_the_quit_prompt_and_its_yes_ends_the_mission)
{
    // The player declines the commands, so Escape gets through to the prompt. The first round
    // answers no, which must leave the end code alone, and the second answers yes.
    g_take = false;
    ASSERT_TRUE(sdlinput::tap("Escape"));
    drain();
    update(2);
    EXPECT_EQ(overlay_Pages.quitPrompt, 1);
    EXPECT_EQ(game_EndCode, 0);
    ASSERT_TRUE(sdlinput::tap("N"));
    drain();
    update(3);
    EXPECT_EQ(overlay_Pages.quitPrompt, 0) << "no closes the prompt";
    ASSERT_TRUE(sdlinput::tap("Escape"));
    drain();
    update(4);
    ASSERT_TRUE(sdlinput::tap("Y"));
    drain();
    update(5);
    EXPECT_EQ(overlay_Pages.quitPrompt, 0);
    EXPECT_EQ(game_EndCode, 1) << "yes leaves the mission";
}

TEST_F(InputWindow, a_typed_command_line_runs_its_command_by_name)
{
    g_take = false;
    ASSERT_TRUE(sdlinput::tap("`"));
    drain();
    // This update must run before the typing, because it is what opens the line that the letters
    // go into.
    update(2);
    ASSERT_EQ(input_GetTextEntryMode(), 1) << "command 1 opens the line";
    sdlinput::type("MouseScale 40");
    ASSERT_TRUE(sdlinput::tap("Return"));
    drain();
    update(3);
    EXPECT_EQ(input_GetTextEntryMode(), 0);
    EXPECT_EQ(input_MouseSensitivity, 40);
    EXPECT_EQ(pilot_Current->mouseSensitivity, 40u);
    EXPECT_STREQ(input_GetLastLine(), "MouseScale 40");
}

TEST_F(InputState, a_command_due_later_stays_queued_and_holds_back_those_after_it)
{
    // The first command is due at update 5 and the second at once, yet the queue keeps its order:
    // both wait in update 2 and both run in update 5.
    cmd_Queue(39, 5, 0, 0, 0);
    cmd_Queue(9, 0, 0, 0, 0);
    update(2);
    EXPECT_TRUE(g_offered.empty());
    EXPECT_EQ(cmd_PlayerQueue.count, 2u);
    update(5);
    ASSERT_EQ(g_offered.size(), 2u);
    EXPECT_EQ(g_offered[0].id, 39);
    EXPECT_EQ(g_offered[1].id, 9);
}

TEST_F(InputState, a_full_queue_drops_the_command_and_answers_32)
{
    // The answer is the number of commands now queued, 1 to 32. A dropped command gets 32 as well,
    // the same as the last one that fitted.
    for (uint32_t i = 1; i <= 32; ++i)
        EXPECT_EQ(cmd_Queue(39, 0, 0, 0, 0), i);
    EXPECT_EQ(cmd_Queue(9, 0, 0, 0, 0), 32u);
    update(2);
    EXPECT_EQ(g_offered.size(), 32u);
    for (const Offered& o : g_offered)
        EXPECT_EQ(o.id, 39);
}

TEST_F(InputState, internal_commands_move_into_the_player_queue_marked)
{
    cmd_QueueInternal(149, 0, 7, 8, 9);
    update(2);
    ASSERT_EQ(g_offered.size(), 1u);
    EXPECT_EQ(g_offered[0].id, 149);
    EXPECT_EQ(g_offered[0].a, 7);
    EXPECT_EQ(g_offered[0].b, 8);
    // The first two arguments pass through, but the third is overwritten with the mark, so the 9
    // given above is lost.
    EXPECT_EQ(static_cast<uint32_t>(g_offered[0].c), 0xFFFFEEEEu);
    EXPECT_EQ(cmd_InternalQueue.count, 0u);
}

} // namespace
