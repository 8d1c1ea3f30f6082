#include "ui/frontend/pilots.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no profile screens yet; the rows do nothing and no statistics are bound.
void pilots_Least() {}
void pilots_BindStatFields() {}
