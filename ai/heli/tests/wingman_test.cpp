// The wingman menu: its place from "wingpos.def", the keys it takes, and its
// orders reaching the wingman helicopter's AI block as timed messages.
#include "ai/core/ai.h"
#include "ai/heli/wingman.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "mission/events/event.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/deffile.h"
#include "ui/input/input.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The live states' message handlers begin with the order handlers.
int32_t orders(dcb* o, const AiMessage* m) { return ai_HandleOrderMessage(o, m) || ai_HandleWingmanOrder(o, m); }

class Wingman : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        ai_Init();
        std::memset(&player, 0, sizeof player);
        std::memset(&heli, 0, sizeof heli);
        savedPlayer = obj_Player;
        obj_Player = &player;
        event_WingmanWithheld = 0;
        std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
        saved = ai_StateTable[AI_HELO_FOLLOWWP];
        // The helicopter sits in this state in the tests, so ai_ProcessMessages hands its messages
        // to the order handlers alone.
        ai_StateTable[AI_HELO_FOLLOWWP].message = orders;
        // The file has to exist before wingman_LoadMenu runs, as a missing one makes the load
        // return 1 and the assertion fail.
        write({"WINGMANMENU 300 40"});
        ASSERT_EQ(wingman_LoadMenu(), 0);
    }
    void TearDown() override
    {
        ai_StateTable[AI_HELO_FOLLOWWP] = saved;
        wingman_Menu = {};
        input_Context = 0;
        obj_Player = savedPlayer;
        std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
        ai_Init();
    }
    void write(const std::vector<std::string>& lines)
    {
        // Built with the seed that wingman_LoadMenu passes to the reader; with another seed the
        // two would not agree.
        dir.write("wingpos.def", dkdef_Build(dkdef_Lines(lines), def_GetSeed()));
    }
    // The helicopter with an AI block and wingman orders.
    AiWingmanOrders* makeWingman()
    {
        // A slot other than 0, so wingman_Object has to search past blocks without an owner to
        // find the helicopter.
        AiBlock* b = ai_GetBlock(3);
        b->owner = &heli;
        b->state = b->nextState = AI_HELO_FOLLOWWP;
        heli.aiBlock = b;
        return ai_WingmanOrders(b);
    }
    TempDir dir{"wingman"};
    dcb player, heli;
    dcb* savedPlayer = nullptr;
    AiStateHandlers saved{};
};

TEST_F(Wingman, position_comes_from_its_line_truncated_and_defaults_to_the_corner)
{
    EXPECT_EQ(wingman_Menu.x, 300);
    EXPECT_EQ(wingman_Menu.y, 40);
    EXPECT_EQ(wingman_Menu.shown, 0);
    struct Case {
        std::vector<std::string> lines;
        int32_t x, y;
    };
    // Each file is loaded over the last one. 512.9 becomes 512 because the fraction is cut off,
    // not rounded, and of two good lines the later wins because the reader stores each one it
    // accepts.
    const Case cases[] = {
        {{"; nothing but a note", "FARPMENU 1 2"}, 0, 0},
        {{"wingmanmenu 512.9 96.7"}, 512, 96},
        {{"WINGMANMENU x 5"}, 0, 0}, // unreadable: left alone
        {{"WINGMANMENU 10"}, 0, 0},  // too few numbers
        {{"WINGMANMENU 10 20", "WINGMANMENU 30 40"}, 30, 40},
    };
    for (const Case& c : cases) {
        write(c.lines);
        EXPECT_EQ(wingman_LoadMenu(), 0);
        EXPECT_EQ(wingman_Menu.x, c.x) << c.lines[0];
        EXPECT_EQ(wingman_Menu.y, c.y) << c.lines[0];
    }
    // The last case left x at 30. It reads 0 after the failed load because the menu is cleared
    // before the file is looked for.
    std::filesystem::remove("wingpos.def");
    EXPECT_EQ(wingman_LoadMenu(), 1);
    EXPECT_EQ(wingman_Menu.x, 0);
}

TEST_F(Wingman, only_the_player_opens_it_and_it_sets_the_menu_context)
{
    dcb other{};
    EXPECT_EQ(wingman_OpenMenu(&other), 0);
    EXPECT_EQ(wingman_Menu.shown, 0);
    EXPECT_EQ(wingman_OpenMenu(&player), 0);
    EXPECT_EQ(wingman_Menu.shown, 1);
    EXPECT_EQ(input_Context, 8);
    EXPECT_EQ(wingman_OpenMenu(&player), 1); // already up
    wingman_CloseMenu(&other);
    EXPECT_EQ(wingman_Menu.shown, 1);
    wingman_CloseMenu(&player);
    EXPECT_EQ(wingman_Menu.shown, 0);
    EXPECT_EQ(input_Context, 0);
}

TEST_F(Wingman, keys_are_taken_only_while_shown)
{
    EXPECT_EQ(wingman_HandleKey(337, 0, 0, 0, 0), 0); // hidden
    EXPECT_EQ(wingman_HandleKey(21, 0, 0, 0, 0), 0);
    wingman_OpenMenu(&player);
    // 344 and 336 lie one past the last line and one before the first. Neither is taken, and
    // neither may close the menu.
    EXPECT_EQ(wingman_HandleKey(344, 0, 0, 0, 0), 0);
    EXPECT_EQ(wingman_HandleKey(336, 0, 0, 0, 0), 0);
    EXPECT_EQ(wingman_Menu.shown, 1);
    EXPECT_EQ(wingman_HandleKey(21, 0, 0, 0, 0), 1); // closes without an order
    EXPECT_EQ(wingman_Menu.shown, 0);
    EXPECT_EQ(cmd_InternalQueue.count, 0u);
    wingman_OpenMenu(&player);
    // The menu is still up here, so the 0 can come only from the check for a player.
    obj_Player = nullptr; // no local player: nothing taken
    EXPECT_EQ(wingman_HandleKey(337, 0, 0, 0, 0), 0);
}

TEST_F(Wingman, each_line_queues_its_command)
{
    const int32_t expected[WINGMAN_LINES] = {305, 306, 302, 303, 301, 304, 300};
    for (int32_t line = 1; line <= WINGMAN_LINES; ++line) {
        // Emptied on each pass so that slot 0 and a count of 1 belong to this line. The menu is
        // opened again too, since every order closes it.
        std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
        wingman_OpenMenu(&player);
        ASSERT_EQ(wingman_HandleKey(336 + line, 0, 0, 0, 0), 1);
        ASSERT_EQ(cmd_InternalQueue.count, 1u);
        EXPECT_EQ(cmd_InternalQueue.slot[0].id, static_cast<uint32_t>(expected[line - 1])) << line;
        EXPECT_EQ(cmd_InternalQueue.slot[0].a, 0);
        EXPECT_EQ(wingman_Menu.shown, 0);
        EXPECT_EQ(input_Context, 0);
    }
}

TEST_F(Wingman, the_chosen_order_reaches_the_wingman_helicopter)
{
    AiWingmanOrders* w = makeWingman();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(wingman_Object(), &heli);
    // Line 2, return to base: order 19, mode 4 and the wingman state.
    wingman_OpenMenu(&player);
    ASSERT_EQ(wingman_HandleKey(338, 0, 0, 0, 0), 1);
    ASSERT_EQ(cmd_InternalQueue.count, 1u);
    // The key press only queues the command. Executing it by hand posts one message, and the
    // helicopter changes state when that message is processed.
    cmd_Execute(static_cast<int32_t>(cmd_InternalQueue.slot[0].id), 0, 0, 0, 0);
    ASSERT_EQ(ai_MessageCount(), 1);
    ai_ProcessMessages();
    EXPECT_EQ(w->mode, 4);
    EXPECT_EQ(heli.aiBlock->state, AI_HELO_WINGMAN);
}

TEST_F(Wingman, available_while_the_wingman_lives_and_is_not_withheld)
{
    EXPECT_EQ(wingman_IsAvailable(), 0); // none
    makeWingman();
    EXPECT_EQ(wingman_IsAvailable(), 1);
    event_WingmanWithheld = 1;
    EXPECT_EQ(wingman_IsAvailable(), 0);
    event_WingmanWithheld = 0;
    // The AI block still has its owner and orders, so wingman_Object goes on finding the
    // helicopter; the flag alone makes it unavailable.
    heli.flags |= DCB_DEAD;
    EXPECT_EQ(wingman_IsAvailable(), 0);
}

} // namespace
