#include "ui/frontend/help.h"

#include "foundation/platform/standin.h"

// STANDIN(commands): no help pages yet; the call is only noted.
void help_Init() { standin_Note("help_Init"); }
