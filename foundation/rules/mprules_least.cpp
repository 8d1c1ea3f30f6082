#include "foundation/rules/mprules.h"

#include "foundation/platform/standin.h"

// STANDIN(mprules): no zone is scored and no zone limit ends a game; each call is noted
void mprules_ScoreZoneOccupants() { standin_Note("mprules_ScoreZoneOccupants"); }
void mprules_CheckPlayerZoneLimit() { standin_Note("mprules_CheckPlayerZoneLimit"); }
void mprules_CheckTeamZoneLimit() { standin_Note("mprules_CheckTeamZoneLimit"); }
