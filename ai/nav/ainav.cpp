#include "ai/nav/ainav.h"

#include "foundation/platform/standin.h"

// STANDIN(aicore): no navigation graph yet; each call is only noted.
void ainav_Reset() { standin_Note("ainav_Reset"); }
void ainav_LoadForMission() { standin_Note("ainav_LoadForMission"); }
void ainav_ResetPathLists() { standin_Note("ainav_ResetPathLists"); }
