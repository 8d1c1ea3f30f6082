#include "mission/session/mission_save.h"

#include "foundation/platform/standin.h"

// STANDIN(events): no save slots yet: no file is a save, nothing is applied; each call is noted.
int32_t mission_ProbeSave(const char*, MissionSaveHeader*)
{
    standin_Note("mission_ProbeSave");
    return -1;
}
void mission_LoadSlot(const char*) { standin_Note("mission_LoadSlot"); }
