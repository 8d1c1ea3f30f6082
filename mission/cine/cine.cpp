#include "mission/cine/cine.h"

#include "foundation/platform/standin.h"

int32_t cine_SkipActive = 0;

// STANDIN(cine): no cinematic player yet: nothing ever plays; each call is noted.
void cine_CreateTarget() { standin_Note("cine_CreateTarget"); }
void cine_DestroyTarget() { standin_Note("cine_DestroyTarget"); }
void cine_FreeAll() { standin_Note("cine_FreeAll"); }
void cine_LoadForMission() { standin_Note("cine_LoadForMission"); }
void cine_ResetClock() { standin_Note("cine_ResetClock"); }
void cine_Tick() { standin_Note("cine_Tick"); }
int32_t cine_IsPlaying() { return 0; }
void cine_RequestSkip() { standin_Note("cine_RequestSkip"); }
void cine_Play() { standin_Note("cine_Play"); }

void cine_ReloadForMission()
{
    cine_FreeAll();
    cine_LoadForMission();
    cine_ResetClock();
    cine_Tick();
}
// STANDIN(cine): nothing plays, so no key is used.
int32_t cine_HandleKey(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
