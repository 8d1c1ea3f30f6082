// The single-player score: the points of won goals land in the objective words of
// the mission counters, which the score screen and the profile's best play read.
#include <gtest/gtest.h>

#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "world/objects/bms.h"

namespace {

class MissionScoreTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (int32_t& c : server_MissionCounters)
            c = 0;
        server_Mission = ServerMission{};
        bms_Header = BmsHeader{};
        net_MultiplayerGame = 0;
        game_StartSettings.difficulty = 0;
    }
};

TEST_F(MissionScoreTest, won_goals_fill_the_objective_words_and_the_score)
{
    bms_Header.winMsg[1] = 3;
    bms_Header.winMsg[7] = 9;
    bms_Header.winMsg[5] = 1;
    server_AddMissionPoints(2, 200);
    game_StartSettings.difficulty = -1; // easy: x 3/4
    server_AddMissionPoints(8, 400);
    EXPECT_EQ(server_MissionCounters[16], 2);
    EXPECT_EQ(server_MissionCounters[17], 200 + 300);
    const MissionScore s = server_GetMissionScore();
    EXPECT_EQ(s.objectiveCount, 2);
    EXPECT_EQ(s.objectivePoints, 500);
    EXPECT_EQ(s.objectiveTotal, 3);
}

} // namespace
