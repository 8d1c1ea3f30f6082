#include "ai/heli/heli.h"
#include "foundation/platform/standin.h"

// STANDIN(heli): the helicopter's cinematic state is not built yet; the call is noted.
void heli_SetCinematicState(int32_t height) { standin_Note("heli_SetCinematicState", height); }
