#pragma once
// Scoring services that the world and the foundation call.
#include <cstdint>

struct dcb;

enum { SCORE_MAX_ENTRIES = 17 };

// The counters of one client slot or team; the changed flag asks for a score update.
struct ScoreRecord {
    uint32_t suicides, friendlyKills, enemyKills, deaths, zoneSeconds, flagsCaptured, flagsSaved, targetsDestroyed,
        shotsFired, points, hitValue, changed;
};

// The end-of-game scores the server sends and the client keeps.
struct ScoreReportEntry {
    char name[32];
    int32_t score;
    int32_t kills;
    int32_t deaths;
    int32_t weight; // 16.16 fixed point
};
struct ScoreReport {
    int32_t winningTeam;
    int32_t localTeam;  // single player: 1 when the mission succeeded
    int32_t localEntry; // index of the local player's entry
    int32_t count;
    ScoreReportEntry entries[SCORE_MAX_ENTRIES];
};
extern ScoreReport score_Report;

// Events of score_Award.
enum : int32_t {
    SCORE_FLAG_CAPTURED = 1,
    SCORE_FLAG_SAVED = 2,
    SCORE_TARGET_DESTROYED = 3,
    SCORE_SHOT_FIRED = 5,
    SCORE_HIT = 6,
    SCORE_DIED = 7,
    SCORE_KILL = 8,
    SCORE_IN_ZONE = 9,
};

// Awards the points of an event; 0, or -1 for a bad type, no table or an event outside 1-9.
int32_t score_Award(int32_t gameType, dcb* obj, int32_t event, dcb* other, int32_t value);
// Frees any old table and builds the default one; 0, or -1 when it could not be built.
int32_t score_Init();
// Frees the score table.
void score_Shutdown();
// Team game types only, operation 1: the team's record takes the zone time and its
// points; 0, or -1 for anything else.
int32_t score_AwardTeamZone(int32_t gameType, int32_t team, int32_t operation, int32_t value);
