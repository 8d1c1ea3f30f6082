#include "ui/frontend/colortweak.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no colour tweak screen yet; the rows do nothing.
void tweak_Least() {}
void tweak_Setup() { standin_Note("tweak_Setup"); }
