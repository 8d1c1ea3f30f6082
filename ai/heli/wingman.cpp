#include "ai/heli/wingman.h"

#include "foundation/platform/standin.h"

// STANDIN(aipersons): no wingman menu yet; the call is noted.
void wingman_LoadMenu() { standin_Note("wingman_LoadMenu"); }
