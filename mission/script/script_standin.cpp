#include "mission/script/script.h"

#include "foundation/platform/standin.h"

// STANDIN(script): no mission script yet; each call is only noted.
void script_Load() { standin_Note("script_Load"); }
void script_Unload() { standin_Note("script_Unload"); }
void script_Tick() { standin_Note("script_Tick"); }
