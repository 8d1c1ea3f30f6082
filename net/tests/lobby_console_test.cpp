// The dedicated-server console's operations on a hosted game of the in-process transport.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/lobby.h"
#include "net/server.h"
#include "net/tests/net_world.h"

namespace {

// The messages queued for a slot, as type and payload.
std::vector<std::pair<int32_t, std::string>> queued(const ClientSlot& s)
{
    std::vector<std::pair<int32_t, std::string>> v;
    // The send list is linked by entry index, not by array position, and a negative index ends it,
    // so an empty queue gives an empty vector.
    for (int16_t i = s.queue.sendList.first; i >= 0; i = s.queue.entries[i].next) {
        const NetMsgEntry& e = s.queue.entries[i];
        v.emplace_back(e.type, std::string(reinterpret_cast<const char*>(e.payload), e.length));
    }
    return v;
}

class Console : public nettest::NetWorld {
protected:
    void SetUp() override
    {
        nettest::NetWorld::SetUp();
        host(1);
        inGame(1);
        inGame(2);
        server_Slots[3].inUse = 1; // joined, not yet in game
        server_Slots[3].state = SLOT_JOINED;
        // This runs after the hosting and slot set-up above, so a test sees only the messages its
        // own calls queue.
        for (ClientSlot& s : server_Slots)
            netmsg_ResetQueue(&s.queue, s.index == 0 ? 5u : 1u);
        // The host's slot is in game as well, so its empty queue in the delay test comes from
        // being the host's own, not from its state.
        server_Slots[0].state = SLOT_IN_GAME;
    }
    void TearDown() override
    {
        // NetWorld does not set the delay itself, and it is a process-wide global, so it is put
        // back to 0 here for the tests that follow.
        server_NetDelay = 0;
        for (ClientSlot& s : server_Slots)
            s.inUse = 0;
        nettest::NetWorld::TearDown();
    }
};

TEST_F(Console, a_delay_is_stored_and_told_to_the_in_game_clients_but_the_hosts_own)
{
    server_SetDelay(40);
    EXPECT_EQ(server_NetDelay, 40u);
    // Message 22 {u32 40}, then the console line: kind 0 and its text.
    const std::string delay("\x28\0\0\0", 4);
    // The explicit length of 1 keeps the zero byte. Built from "\0" alone, the string would be
    // empty and the kind byte and terminator would be lost.
    const std::string line = std::string("\0", 1) + "Delay set to 40ms" + std::string("\0", 1);
    for (int32_t i : {1, 2}) {
        const auto got = queued(server_Slots[i]);
        ASSERT_EQ(got.size(), 2u) << "slot " << i;
        EXPECT_EQ(got[0].first, 22);
        EXPECT_EQ(got[0].second, delay);
        EXPECT_EQ(got[1].first, 15);
        // Only the leading bytes are compared, so the payload may run on past the text's
        // terminator.
        EXPECT_EQ(got[1].second.substr(0, line.size()), line);
    }
    EXPECT_TRUE(queued(server_Slots[0]).empty());
    EXPECT_TRUE(queued(server_Slots[3]).empty());
}

TEST_F(Console, a_delay_outside_0_to_100_or_off_the_owning_machine_changes_nothing)
{
    for (int32_t ms : {-1, 101}) {
        server_SetDelay(ms);
        EXPECT_EQ(server_NetDelay, 0u) << ms;
    }
    // 50 lies within the range, so only the ownership flag can make this call fail.
    net_OwnsSimulation = 0;
    server_SetDelay(50);
    EXPECT_EQ(server_NetDelay, 0u);
    net_OwnsSimulation = 1;
    server_SetDelay(100);
    EXPECT_EQ(server_NetDelay, 100u);
    server_SetDelay(0);
    EXPECT_EQ(server_NetDelay, 0u);
    // Only the calls with 100 and 0 were accepted, and each queues two messages: 2 x 2 = 4. The
    // refused calls queued none.
    EXPECT_EQ(queued(server_Slots[1]).size(), 4u);
}

TEST_F(Console, ending_the_game_now_clears_the_two_teams_wins_and_the_games_played)
{
    server_Mission.wins[1] = 3;
    server_Mission.wins[2] = 4;
    // A third team's wins are seeded to show that only entries 1 and 2 are cleared.
    server_Mission.wins[3] = 5;
    server_Mission.gamesPlayed = 6;
    server_EndGameNow();
    EXPECT_EQ(server_GameOver, 1);
    EXPECT_EQ(server_Mission.wins[1], 0);
    EXPECT_EQ(server_Mission.wins[2], 0);
    EXPECT_EQ(server_Mission.wins[3], 5);
    EXPECT_EQ(server_Mission.gamesPlayed, 0);
}

TEST_F(Console, the_toggles_flip_and_the_auto_next_toggle_tells_its_new_value)
{
    // Each toggle is called twice, which checks both directions and leaves the global flag at 0
    // again.
    EXPECT_EQ(server_ToggleAutoNextGame(), 1);
    EXPECT_EQ(server_ToggleAutoNextGame(), 0);
    server_ToggleConsoleDetail();
    EXPECT_EQ(server_ConsoleDetail, 1);
    server_ToggleConsoleDetail();
    EXPECT_EQ(server_ConsoleDetail, 0);
    server_ToggleScorePage();
    EXPECT_EQ(server_ConsoleScorePage, 1);
    server_ToggleScorePage();
    EXPECT_EQ(server_ConsoleScorePage, 0);
}

} // namespace
