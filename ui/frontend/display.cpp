#include "ui/frontend/display.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no display options yet; the rows do nothing and the mode never changes.
void display_Least() {}
int32_t menus_DisplayModeChanged() { return 0; }
void menus_ApplyDisplayMode() { standin_Note("menus_ApplyDisplayMode"); }
