#include "ui/frontend/credits.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no model views or credits yet; the rows do nothing.
void credits_Least() {}
void modelview_OnMouse(uint32_t, uint32_t) {}
