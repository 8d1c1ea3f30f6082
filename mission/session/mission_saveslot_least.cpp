/*
 * Passes its own name and the slot to standin_Note, ignoring the title.
 */
#include "foundation/platform/standin.h"
#include "mission/session/mission_save.h"

void mission_SaveSlot(int32_t slot, const char*) { standin_Note("mission_SaveSlot", slot); }
