// The single-player score of the running mission, read by the epilog's score screen.
#include "net/server.h"
#include "world/objects/bms.h"

MissionScore server_GetMissionScore()
{
    const int32_t* c = server_MissionCounters;
    MissionScore s{};
    s.targetTotal = server_Mission.targets[1] + server_Mission.targets[2];
    // Each won goal counts once; the goals that name a win message are the ones
    // the mission can announce as won.
    for (uint8_t m : bms_Header.winMsg)
        s.objectiveTotal += m != 0;
    s.enemyTotal = c[3] + c[4] + c[5];
    s.targetCount = c[6];
    s.targetPoints = c[7];
    for (int32_t k = 0; k < 3; ++k) {
        s.enemyCount[k] = c[8 + 2 * k];
        s.enemyPoints[k] = c[9 + 2 * k];
    }
    s.friendlyCount = c[14];
    s.friendlyPoints = c[15];
    s.objectiveCount = c[16];
    s.objectivePoints = c[17];
    return s;
}
