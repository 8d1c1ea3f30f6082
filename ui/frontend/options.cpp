#include "ui/frontend/options.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no option screens yet; the rows do nothing.
void options_Least() {}
void options_InitControls() { standin_Note("init_controls"); }
