#pragma once
// The multiplayer screens: service choice, LAN search and the join list, hosting (game
// options, weapon permissions, teams, the mission) and the start. Every handler is a
// MenuAction row of the script; settings live in the configuration.
#include <cstdint>

struct MnuButton;
struct MnuScreenEntry;
struct MnuScrollBar;

// Screen callbacks.
void initmp(MnuScreenEntry* entry);
void uninitmp(MnuScreenEntry* entry);
void pumpmpgamesearch();
void inithostgame(MnuScreenEntry* entry);
// Join side.
int32_t connecttype(MnuButton* b, int32_t arg);
int32_t searchgames(MnuButton* b, int32_t arg);
int32_t mp_joingame(MnuButton* b, int32_t arg);
int32_t joingame_slct(MnuButton* b, int32_t arg);
int32_t joingame_scroll(MnuScrollBar* bar, int32_t position);
int32_t mp_JoinSelected(MnuButton* b, int32_t arg);
// Host side: one handler for the option rows 2 to 16, picked by the row's argument.
int32_t hostgame_inc_players(MnuButton* b, int32_t arg);
int32_t hostgame_option(MnuButton* b, int32_t arg);
int32_t hostgame_OptionTab(MnuButton* b, int32_t arg);
int32_t hostsrvplay(MnuButton* b, int32_t arg);
int32_t hostslcttype(MnuButton* b, int32_t arg);
int32_t select_team(MnuButton* b, int32_t arg);
int32_t set_replay(MnuButton* b, int32_t arg);
int32_t set_delay(MnuButton* b, int32_t arg);
int32_t hostgame_diff(MnuButton* b, int32_t arg);
int32_t hostgame_SelMisson(MnuButton* b, int32_t arg);
int32_t mp_ScrollList(MnuButton* b, int32_t arg);
int32_t starthosting(MnuButton* b, int32_t arg);

// After a multiplayer game: the session closed, server and client made anew.
void mp_EndSession();
// Fills the menu list with the built-in multiplayer missions; the count.
int32_t menus_BuildHostMissionList();
// 1 while a LAN search runs.
int32_t mp_SearchActive();
