#include "ui/frontend/webpane.h"

#include "foundation/platform/standin.h"

// STANDIN(online): no web panel yet; nothing changes and nothing is drawn.
void webpane_Least() {}
int32_t browser_TakeTitleChange() { return 0; }
void browser_PollTitleCommands() {}
int32_t browser_PendingRenders() { return 0; }
int32_t browser_Render() { return 0; }
