#pragma once
// The mission epilog beside the cinematic player (epilog_Start and
// epilog_Update are declared in cine.h). Main thread only.
#include <cstdint>

// The single-player statistics the score screen shows.
struct EpilogScore {
    int32_t targetTotal, targetCount, targetPoints;
    int32_t enemyTotal, enemyCount[3], enemyPoints[3];
    int32_t friendlyCount, friendlyPoints;
    int32_t objectiveTotal, objectiveCount, objectivePoints;
};
EpilogScore epilog_ReadScore();
// Ticks between a score row and the next: max(60, (|target| / 100) x 5 + 32).
int32_t epilog_RowGap(int32_t target);
// Clears the epilog's own state (program start and tests).
void epilog_Init();
