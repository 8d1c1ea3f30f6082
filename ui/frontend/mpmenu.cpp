#include "ui/frontend/mpmenu.h"

#include "foundation/platform/standin.h"

// STANDIN(transports): no multiplayer screens yet; the rows do nothing and there is no session to end.
void mpmenu_Least() {}
void mp_EndSession() { standin_Note("mp_EndSession"); }
