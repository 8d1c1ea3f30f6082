#include "ui/frontend/keyremap.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no remapping screen yet; the rows do nothing.
void keyremap_Least() {}
