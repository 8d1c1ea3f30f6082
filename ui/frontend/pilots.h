#pragma once
// The pilot profile screens: choosing, naming, resetting and dressing one of
// the five pilots, and the statistics of the current one (totals over every
// mission played, a rank, and a table of the missions of one campaign) as
// texts the menu script shows. Main thread only.
#include <cstdint>

struct MnuButton;
struct MnuScreenEntry;
struct PilotProfile;

constexpr int32_t PILOT_STAT_TOTALS = 10;
constexpr int32_t PILOT_STAT_COLUMNS = 7, PILOT_STAT_ROWS = 5;
constexpr int32_t PILOT_STAT_TEXT = 128;

// The statistics texts: totals 1..10 at [0..9]; the mission table by column and row.
struct PilotStatTexts {
    char totals[PILOT_STAT_TOTALS][PILOT_STAT_TEXT];
    char table[PILOT_STAT_COLUMNS][PILOT_STAT_ROWS][PILOT_STAT_TEXT];
};
extern PilotStatTexts pilot_StatTexts;

// Screen state: page mode (0 summary, 1 details) and the campaign of the table (at least 1).
struct PilotScreen {
    int32_t mode;
    int32_t campaign;
};
extern PilotScreen pilot_Screen;

// Binds "tPilotsStatS_1".."_10" and "tStatSP_<column>_<row>" to the texts, each first holding its own index.
void pilots_BindStatFields();
// Rebuilds every statistics text of the current pilot.
void pilot_BuildStatsText();
// The rank's menu-string name for a summed best score.
const char* pilot_RankName(int32_t score);
// The title of a campaign mission into out (size bytes): "TITLE" of section
// "Info" of "c%02dm%02d.bin", else the menu string "MISSION_UNK", else "Mission %d".
void menus_GetMissionTitle(int32_t campaign, int32_t mission, char* out, uint32_t size);

// The rows of the action table.
void initChangePlayer(MnuScreenEntry* entry);
int32_t player_toggle_mode(MnuButton* b, int32_t arg);
int32_t change_player(MnuButton* b, int32_t arg);
int32_t rename_player(MnuButton* b, int32_t arg);
int32_t delete_player(MnuButton* b, int32_t arg);
int32_t changecharacter(MnuButton* b, int32_t arg);
int32_t changeface(MnuButton* b, int32_t arg);
int32_t player_change_camp(MnuButton* b, int32_t arg);
