#pragma once
// The in-game web panel of the online service's pages.
#include <cstdint>

// Rows initwebpane, uninitwebpane.
void webpane_Least();
// 1 once when the panel's page title changed (the flag is cleared).
int32_t browser_TakeTitleChange();
// Acts on the page title's commands.
void browser_PollTitleCommands();
// Pages waiting to be drawn, and drawing one: 1 when drawn.
int32_t browser_PendingRenders();
int32_t browser_Render();
