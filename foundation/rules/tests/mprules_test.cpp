// The king-of-the-hill rules: who stands in a zone, and when a zone game ends.
#include "foundation/rules/mprules.h"

#include <gtest/gtest.h>

#include "foundation/memory/mem.h"
#include "net/netgame.h"
#include "net/score.h"
#include "net/server.h"
#include "net/tests/net_world.h"

namespace {

using nettest::kSoldier;
using nettest::kZone;

constexpr Fixed16 kUnit = 65536;

// Adds score keeping, a zone limit and cleared team times to the network test world. These are
// globals that outlive a test, so TearDown puts the limit and the times back to 0.
class ZoneRules : public nettest::NetWorld {
protected:
    void SetUp() override
    {
        // The server's queues and the object pools come from the memory manager's heaps.
        if (!mem_MainHeap()->base) {
            ASSERT_EQ(mem_Init(), 0);
        }
        if (!mem_Aux2Heap()->base) {
            ASSERT_EQ(mem_InitAux2(), 0);
        }
        // The base world is set up after the heaps it draws on, and score keeping after the base;
        // TearDown takes the last two down in the opposite order.
        nettest::NetWorld::SetUp();
        ASSERT_EQ(score_Init(), 0);
        net_ZoneLimit = 2; // 120 seconds to hold
        for (int32_t& t : net_TeamZoneTimes)
            t = 0;
    }
    void TearDown() override
    {
        for (int32_t& t : net_TeamZoneTimes)
            t = 0;
        net_ZoneLimit = 0;
        score_Shutdown();
        nettest::NetWorld::TearDown();
    }
    // A zone marker in the marker pool at (x, y) whole units, radius r units.
    void zone(int32_t n, int32_t x, int32_t y, int32_t r)
    {
        // The slot is filled by hand with the three things the rule looks at: a non-zero item, a
        // definition with the zone's id, and a position with a radius, both in 16.16.
        dcb& m = dcb_Pools.pool[3][n];
        m.item = static_cast<uint32_t>(items_FindById(kZone));
        m.itemDef = items_Get(static_cast<int32_t>(m.item));
        m.pos.pos = {x * kUnit, y * kUnit, 0};
        m.radius = r * kUnit;
    }
    // A playing slot with a player at (x, y) in 16.16, holding 5 zone seconds already.
    ClientSlot& playerAt(int32_t index, Fixed16 x, Fixed16 y)
    {
        ClientSlot& s = inGame(index, index + 5);
        s.player = make(kSoldier);
        s.player->pos.pos = {x, y, 0};
        s.player->playerSlot = static_cast<int8_t>(index);
        s.player->flags |= DCB_NETPLAYER;
        // Starting at 5 lets one pass show either way: 6 after a point won, 4 after a point lost.
        s.score.zoneSeconds = 5;
        return s;
    }
};

struct OccupantCase {
    const char* what;
    Fixed16 x, y; // from the zone's centre (100, 100), radius 10
    bool dead;
    bool inside;
};

// Each row puts one player at an offset from a single zone and runs the rule once. The flag and
// the seconds must agree: inside gives 1 and 6, outside or dead gives 0 and 4.
TEST_F(ZoneRules, occupants_score_one_second_in_or_out_of_a_zone)
{
    // The row just past the radius is off by 256 / 65536, which is 1/256 of a unit, and fails the
    // test on one axis. The 8, 8 row passes both axis tests, since 8 is below 10, and is turned
    // away only by the true distance.
    const OccupantCase cases[] = {
        {"on the centre", 0, 0, false, true},
        {"exactly on the radius", 10 * kUnit, 0, false, true},
        {"just past the radius", 10 * kUnit + 256, 0, false, false},
        {"diagonal 7, 7 (9.9 units)", 7 * kUnit, -7 * kUnit, false, true},
        {"diagonal 8, 8: in the box, out of the circle (11.3 units)", 8 * kUnit, 8 * kUnit, false, false},
        {"far away", 400 * kUnit, 0, false, false},
        {"dead on the centre", 0, 0, true, false},
    };
    game_StartSettings.gameType = 4;
    zone(0, 100, 100, 10);
    for (const OccupantCase& c : cases) {
        ClientSlot& s = playerAt(1, 100 * kUnit + c.x, 100 * kUnit + c.y);
        if (c.dead)
            s.player->flags |= DCB_DEAD;
        s.inZone = c.inside ? 0 : 1; // the rule must write it
        mprules_ScoreZoneOccupants();
        EXPECT_EQ(s.inZone, c.inside ? 1 : 0) << c.what;
        EXPECT_EQ(s.score.zoneSeconds, c.inside ? 6u : 4u) << c.what;
        // The next row makes a new player for the same slot, so this one is freed and its pointer
        // cleared.
        dcb_Free(s.player);
        s.player = nullptr;
    }
}

TEST_F(ZoneRules, a_player_inside_either_of_two_overlapping_zones_is_inside)
{
    game_StartSettings.gameType = 4;
    zone(0, 0, 0, 10);
    // Pool entry 7 leaves empty entries between the two zones, which the search has to step over.
    // On the x axis the zones cover -10 to 10 and 5 to 25, so x = 7 lies in both.
    zone(7, 15, 0, 10);
    ClientSlot& a = playerAt(1, -5 * kUnit, 0); // the first only
    ClientSlot& b = playerAt(2, 24 * kUnit, 0); // the second only
    ClientSlot& both = playerAt(3, 7 * kUnit, 0);
    ClientSlot& waiting = playerAt(4, 0, 0);
    waiting.state = SLOT_LOADED; // not playing: not scored
    mprules_ScoreZoneOccupants();
    EXPECT_EQ(a.inZone, 1);
    EXPECT_EQ(b.inZone, 1);
    EXPECT_EQ(both.inZone, 1);
    // Two zones still give one point: 5 becomes 6, not 7.
    EXPECT_EQ(both.score.zoneSeconds, 6u);
    EXPECT_EQ(waiting.inZone, 0);
    EXPECT_EQ(waiting.score.zoneSeconds, 5u);
}

TEST_F(ZoneRules, a_per_player_game_ends_without_a_team_at_the_limit_or_when_the_time_is_up)
{
    host(4);
    ClientSlot& s = playerAt(1, 0, 0);
    // One second short of the 2 minute limit. The game may go on only while time remains, so host
    // has to leave game_RemainingTime above 0 for this step.
    s.zoneTime = 119;
    mprules_CheckPlayerZoneLimit();
    EXPECT_EQ(server_GameOver, 0);
    s.zoneTime = 120;
    // A value that the end of the game cannot leave behind, so the 0 checked below must have been
    // written.
    server_Mission.result = -1;
    mprules_CheckPlayerZoneLimit();
    EXPECT_EQ(server_GameOver, 1);
    EXPECT_EQ(server_Mission.result, 0);

    server_GameOver = 0;
    server_EnablePackets(1);
    // Far below the limit, so only the time running out can end the game here.
    s.zoneTime = 3;
    game_RemainingTime = 0;
    server_Mission.result = -1;
    mprules_CheckPlayerZoneLimit();
    EXPECT_EQ(server_GameOver, 1);
    EXPECT_EQ(server_Mission.result, 0);
}

struct TeamCase {
    const char* what;
    int32_t times[4];
    int32_t remaining;
    int32_t result; // -1: the game goes on
};

// Each row hosts a new game and runs the check once. A team at the goal decides first; the lead
// counts only with no time remaining.
TEST_F(ZoneRules, a_team_game_ends_for_the_first_team_at_the_goal_or_the_one_ahead_when_time_is_up)
{
    const TeamCase cases[] = {
        {"teams 1 and 3 past the goal together", {120, 0, 130, 0}, 50, 1},
        {"team 3 alone at the goal", {0, 0, 120, 0}, 50, 3},
        {"below the goal with time left", {119, 10, 20, 30}, 50, -1},
        {"time up, team 4 strictly ahead", {10, 20, 30, 40}, 0, 4},
        {"time up, team 1 strictly ahead", {90, 20, 30, 40}, 0, 1},
        {"time up, teams 2 and 3 tied for the most", {10, 50, 50, 5}, 0, 0},
        {"time up, nobody in a zone", {0, 0, 0, 0}, 0, 0},
    };
    for (const TeamCase& c : cases) {
        host(3);
        for (int32_t t = 0; t < 4; ++t)
            net_TeamZoneTimes[t] = c.times[t];
        game_RemainingTime = c.remaining;
        server_Mission.result = -1;
        mprules_CheckTeamZoneLimit();
        EXPECT_EQ(server_GameOver, c.result >= 0 ? 1 : 0) << c.what;
        if (c.result >= 0) {
            EXPECT_EQ(server_Mission.result, c.result) << c.what;
        }
        // The next row calls host again, so the network and the server are taken down and the
        // game-over state is reset inside the loop.
        testnet::uninstall();
        server_Shutdown();
        server_GameOver = 0;
        server_EnablePackets(1);
    }
}

} // namespace
