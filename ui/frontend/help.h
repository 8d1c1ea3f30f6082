#pragma once
// The in-game help pages: every bound command with its key combination,
// grouped by help category, 24 to a page. Main thread only.
#include <cstdint>

#include "ui/input/keys.h"

constexpr int32_t HELP_PAGES = 32;
constexpr int32_t HELP_PAGE_ROWS = 24;

struct HelpPage {
    char title[80];
    int32_t category, first, last; // rows of help_Rows
};
struct HelpState {
    int32_t pageCount, current;
    HelpPage page[HELP_PAGES];
    char titleLine[128], pageLine[128];
    char line[HELP_PAGE_ROWS][3][128]; // command name, key combination, description
    int32_t lines;                     // lines of the current page
    int32_t visible;                   // the overlay is shown
};
extern HelpState help_State;
// The sorted copy of the command table the pages list.
extern KeyCommand help_Rows[KEYS_ROWS];

// Builds the rows, the pages and the current page's text (a game starts).
void help_Init();
// Next page (forward non-zero) or previous, wrapping; nothing without pages.
void help_ChangePage(int32_t forward);
// Rebuilds the current page's text.
void help_BuildPageText();
// Shows or hides the overlay.
void help_Toggle();
// Draws the overlay while it is shown.
void help_Draw();
