#pragma once
// The front end's general buttons: moving between menu screens, cancelling or
// accepting option changes, leaving the program, the updater, the saved-game
// list and the button that starts typing into a text field. Each is a row of
// MenuActionTable: called with (button, 0) to ask whether it is on, with
// (button, row argument) when activated.
#include <cstdint>

#include "ui/menulib/mnu.h"

// The two pages game_exit queues for the browser ("GOTO_WEB1", "GOTO_WEB2").
extern const char* const menus_WebPages[2];

int32_t change_screen(MnuButton* button, int32_t arg);
int32_t menus_Back(MnuButton* button, int32_t arg);
int32_t menus_BackNR(MnuButton* button, int32_t arg);
int32_t menus_BackAccept(MnuButton* button, int32_t arg); // also menus_accept
int32_t menus_exit(MnuButton* button, int32_t arg);
int32_t game_exit(MnuButton* button, int32_t arg);
// Runs the outside updater (the program named by menus_UpdaterProgram, empty by
// default: none is shipped, and a missing one is logged) once at a time, waiting for it.
int32_t update_game(MnuButton* button, int32_t arg);
extern char menus_UpdaterProgram[260];
// Starts argv[0] with argv, its standard output in a new outputFile; with wait
// waits and stores the exit code. 0, or -1 when the file or the program cannot be made or started.
int32_t menus_RunProcess(const char* const* argv, int32_t wait, int32_t* exitCode, const char* outputFile);
int32_t textentry(MnuButton* button, int32_t arg);
void initloadgame(MnuScreenEntry* entry);
// The saved games: every "*.bmx" of the working folder (a file that is not a
// save too, with what its header read gave), newest first, at most 128; the count.
int32_t menus_ScanSavedGames();
// The button's entry exists (query); activation selects it alone.
int32_t loadgame_slct(MnuButton* button, int32_t arg);
// Deletes the selected saves, rescans and refills the rows PARAM1 0..9.
int32_t loadgame_del(MnuButton* button, int32_t arg);
// Resumes the last selected save that exists: a single-player game from it.
int32_t loadgame_play(MnuButton* button, int32_t arg);
