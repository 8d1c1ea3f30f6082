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
int32_t update_game(MnuButton* button, int32_t arg);
int32_t textentry(MnuButton* button, int32_t arg);
void initloadgame(MnuScreenEntry* entry);
// The saved-game rows loadgame_slct, loadgame_del and loadgame_play.
void loadgame_Least();
