#pragma once
// Scoring: the server scores every player and team by score events; how many
// points an event is worth depends on the game type and comes from "score.ini"
// beside the program (its default table is written there when the file is
// missing). Counters and points live in a ScoreRecord per client slot and per
// team record (the server owns both). Main thread only.
#include <cstdint>

struct dcb;

enum {
    SCORE_MAX_ENTRIES = 17,
    SCORE_GAME_TYPES = 9, // 0 DM .. 8 flagball; the tenth type has no row
    SCORE_VALUES = 16,
    SCORE_INI_LINE = 2047,
};

// The counters of one client slot or team; the changed flag asks for a score update.
struct ScoreRecord {
    uint32_t suicides, friendlyKills, enemyKills, deaths, zoneSeconds, flagsCaptured, flagsSaved, targetsDestroyed,
        shotsFired, points, hitValue, changed;
};

// The points of one game type, in the order of the "score.ini" keys.
enum : int32_t {
    SCORE_V_CAPTURED_FLAG = 0,
    SCORE_V_SAVED_FLAG,
    SCORE_V_DESTROYED_TARGET,
    SCORE_V_DIED,
    SCORE_V_SUICIDE,
    SCORE_V_FRATRICIDE,
    SCORE_V_ENEMY_KILL,
    SCORE_V_IN_THE_ZONE,
    SCORE_V_TEAM_IN_THE_ZONE,
    SCORE_V_SHOT_FIRED,
    SCORE_V_POINT_SCORE,
    SCORE_V_FLAG_CARRIER_KILL,
    SCORE_V_DOUBLE_KILL,
    SCORE_V_HEADSHOT_KILL,
    SCORE_V_KNIFE_KILL,
    SCORE_V_IN_ZONE_KILL,
};
struct ScoreRow {
    uint32_t zero;
    char name[16];
    int32_t value[SCORE_VALUES];
};
struct ScoreTable {
    ScoreRow row[SCORE_GAME_TYPES];
};
// The process's table (none before score_Init, after score_Shutdown or without memory).
extern ScoreTable* score_Table;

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

// Operations of score_RecordOp: 1-4 add one to suicides, friendly kills, enemy kills,
// deaths; 5 adds the value to the zone seconds, 6 clears them; 7-10 add one to flags
// captured, flags saved, targets destroyed, shots fired; 11 adds the value to the points,
// 12 to the hit value. Sums never fall below 0; a real change sets the changed flag.
// 0, or -1 for a code outside 1-12 or no record.
int32_t score_RecordOp(ScoreRecord* record, int32_t op, int32_t value);
void score_ClearRecord(ScoreRecord* record);

// Awards the points of an event to the player's slot and, in team game types, its team
// record; 0, or -1 for a bad type, no table or an event outside 1-9.
int32_t score_Award(int32_t gameType, dcb* obj, int32_t event, dcb* other, int32_t value);
// Frees any old table and builds the default one, then reads "score.ini" when exactly one
// plain file of that name exists, or writes the defaults there when there is none.
// 0, or -1 when the table could not be built (scoring is then off).
int32_t score_Init();
// Frees the score table.
void score_Shutdown();
// Team game types only (not 0, not 4), operation 1: the team's record takes the zone
// time and its team-in-the-zone points; 0, or -1 for anything else.
int32_t score_AwardTeamZone(int32_t gameType, int32_t team, int32_t operation, int32_t value);
// The counter the game type ranks by: 0, 1 enemy kills; 2 points; 3, 4 zone seconds;
// 5, 6 targets destroyed; 7, 8, 9 flags captured; other types 0.
int32_t score_GetDisplayed(const ScoreRecord* record, int32_t gameType);

// The default table, in the table's layout.
void score_MakeDefaults(ScoreTable* table);
// Reads the file into the process's table: 0 read, -1 missing, unreadable or no table
// (the table unchanged), -2 a version other than 1 (nothing applied).
int32_t score_LoadIni(const char* file);
// Writes the table as a new file (through a temporary file); 0, or -1 when it cannot be written.
int32_t score_SaveIni(const ScoreTable* table, const char* file);
