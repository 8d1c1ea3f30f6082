#include "net/score.h"

ScoreReport score_Report = {};

namespace {
int s_haveTable = 0;
}

// STANDIN(server2): the table exists but carries no points
int32_t score_Award(int32_t gameType, dcb*, int32_t event, dcb*, int32_t)
{
    if (gameType < 0 || gameType > 8 || !s_haveTable || event < 1 || event > 9)
        return -1;
    return 0;
}

// STANDIN(server2): no "score.ini" read or written
int32_t score_Init()
{
    s_haveTable = 1;
    return 0;
}

void score_Shutdown() { s_haveTable = 0; }

// STANDIN(server2): no team records are scored yet
int32_t score_AwardTeamZone(int32_t gameType, int32_t, int32_t operation, int32_t)
{
    return gameType == 0 || gameType == 4 || operation != 1 || !s_haveTable ? -1 : 0;
}
