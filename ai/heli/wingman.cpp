#include "ai/heli/wingman.h"

#include "foundation/platform/standin.h"

// STANDIN(aipersons): no wingman menu yet; the call is noted.
void wingman_LoadMenu() { standin_Note("wingman_LoadMenu"); }
// STANDIN(aipersons): the menu is never shown, so it takes no command.
int32_t wingman_HandleKey(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
