// The player's marks in the flag games, and the waypoints that team-mates send.
#include "mission/session/game.h"
#include "testsupport/mission.h"
#include "ui/input/msg.h"
#include "world/objects/obj.h"
#include "world/player/player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The player's body stands at the origin, so an object's distance can be read straight from its
// coordinates.
class PlayerMarks : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        body = make(4999, 0, 0, 0);
        ASSERT_NE(body, nullptr);
        obj_Player = body;
        // The message lines are global; without clearing them, the line counts below would depend
        // on earlier tests.
        msg_ClearAll();
    }
    void TearDown() override
    {
        msg_ClearAll();
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        World::TearDown();
    }
    // Refills the list from its start. Entries beyond the new count keep their old pointers, so
    // markedCount alone tells where the list ends.
    void list(std::initializer_list<dcb*> objects)
    {
        player_State.markedCount = 0;
        for (dcb* o : objects)
            player_State.markedList[player_State.markedCount++] = o;
    }
    // A slot of pool 4 is in use when its item is not 0.
    int32_t waypoints() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < DCB_POOL_SIZE[4]; ++i)
            n += dcb_Pools.pool[4][i].item != 0;
        return n;
    }
    dcb* body = nullptr;
};

TEST_F(PlayerMarks, the_nearest_base_of_the_team_and_the_nearest_flag_are_marked)
{
    dcb* base1Far = make(4098, 300, 0);
    dcb* base1Near = make(4098, 0, 40);
    dcb* base3 = make(4103, 10, 0);
    dcb* flagRed = make(4091, 20, 20);
    dcb* flagBlue = make(4093, 5, 5);
    ASSERT_TRUE(base1Far && base1Near && base3 && flagRed && flagBlue);
    // The farther team 1 base comes first, so taking the first match instead of the nearest would
    // fail. The distances in list order are 300, 10, 40, about 28.3 and about 7.1.
    list({base1Far, base3, base1Near, flagRed, flagBlue});
    game_StartSettings.gameType = 7;
    struct Case {
        const char* what;
        uint8_t team;
        bool flag;
        dcb* expected;
    } cases[] = {
        {"team 1, its nearest base of 4098", 1, false, base1Near},
        {"team 3, its base 4103", 3, false, base3},
        {"team 2's flag is 4091", 2, true, flagRed},
        {"team 1's flag is 4093", 1, true, flagBlue},
        {"team 3 takes the nearest object of any kind for a flag", 3, true, flagBlue},
    };
    for (const Case& c : cases) {
        body->team = c.team;
        // Cleared for each case, so that a call which marks nothing cannot pass on the previous
        // result.
        player_State.marked = nullptr;
        c.flag ? player_MarkNearestFlagItem() : player_MarkNearestTeamItem();
        EXPECT_EQ(player_State.marked, c.expected) << c.what;
    }
    // Outside the flag games, or with a single listed object, nothing is marked.
    body->team = 1;
    player_State.marked = nullptr;
    game_StartSettings.gameType = 1;
    player_MarkNearestTeamItem();
    EXPECT_EQ(player_State.marked, nullptr);
    game_StartSettings.gameType = 8;
    // The one object listed is a base of the body's own team and would otherwise be a fitting
    // mark.
    list({base1Near});
    player_MarkNearestTeamItem();
    EXPECT_EQ(player_State.marked, nullptr);
}

TEST_F(PlayerMarks, a_waypoint_of_the_same_sender_name_and_spot_replaces_the_old_one)
{
    dcb* mate = make(4999, 50, 50);
    ASSERT_NE(mate, nullptr);
    std::strcpy(mate->name, "Mate");
    dcb* first = player_WaypointReceived(10 << 16, 20 << 16, "Alpha", mate);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dcb_PoolOf(first), 4);
    EXPECT_STREQ(first->name, "Alpha");
    EXPECT_EQ(first->user, mate);
    EXPECT_EQ(first->missionValue, 3);
    EXPECT_EQ(first->pos.pos.x, 10 << 16);
    EXPECT_EQ(first->isNew, 1);
    // Guards the next line: the count is unsigned, and 0 - 1 would wrap to a huge index.
    ASSERT_GE(msg_RecentCount(), 1u);
    EXPECT_STREQ(msg_RecentLine(msg_RecentCount() - 1), "Waypoint \"Alpha\" received from Mate.");

    // The return value is the new waypoint, not the old one kept; the count of 1 shows that the
    // old one was removed.
    EXPECT_NE(player_WaypointReceived(10 << 16, 20 << 16, "ALPHA", mate), nullptr);
    EXPECT_EQ(waypoints(), 1) << "the same name in another case replaces it";
    EXPECT_NE(player_WaypointReceived(10 << 16, 20 << 16, "Bravo", mate), nullptr);
    // One unit further along x is enough to count as another spot.
    EXPECT_NE(player_WaypointReceived(11 << 16, 20 << 16, "Alpha", mate), nullptr);
    EXPECT_EQ(waypoints(), 3) << "another name or another spot keeps both";

    // One's own waypoint tells nothing; an unnamed one is "Unknown", a long name keeps 15 characters.
    const uint32_t lines = msg_RecentCount();
    // The sender is the player's own body, which is why the line count must not move.
    dcb* own = player_WaypointReceived(0, 0, nullptr, body);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->name, "Unknown");
    EXPECT_EQ(msg_RecentCount(), lines);
    // Nineteen letters are cut after the O, the fifteenth.
    dcb* longName = player_WaypointReceived(0, 0, "ABCDEFGHIJKLMNOPQRS", body);
    ASSERT_NE(longName, nullptr);
    EXPECT_EQ(std::string(longName->name), "ABCDEFGHIJKLMNO");
}

TEST_F(PlayerMarks, a_full_waypoint_pool_drops_the_new_one)
{
    // Every waypoint gets its own x. With the same name and sender, a shared spot would replace
    // the earlier one and the pool would never fill.
    for (int32_t i = 0; i < DCB_POOL_SIZE[4]; ++i)
        ASSERT_NE(player_WaypointReceived(i << 16, 0, "W", body), nullptr) << i;
    // No earlier waypoint lies at (0, 5), so none is replaced and no slot comes free for this one.
    EXPECT_EQ(player_WaypointReceived(0, 5 << 16, "W", body), nullptr);
    EXPECT_EQ(waypoints(), DCB_POOL_SIZE[4]);
}

} // namespace
