#include "ui/frontend/loadout.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no loadout screen yet; the rows do nothing.
void loadout_Least() {}
void loadout_Setup() { standin_Note("loadout_Setup"); }
