#include "mission/session/game_objects.h"

#include "foundation/platform/standin.h"

// STANDIN(models2): the passes need the models; each call is only noted.
void game_BindItemTypes() { standin_Note("game_BindItemTypes"); }
void game_NameObjects() { standin_Note("game_NameObjects"); }
void game_RegisterBuildingZones() { standin_Note("game_RegisterBuildingZones"); }
void game_SettleObjects() { standin_Note("game_SettleObjects"); }
void game_CreateObjectLights() { standin_Note("game_CreateObjectLights"); }
void game_StartObjectEffects() { standin_Note("game_StartObjectEffects"); }
