#include "mission/dialog/dlgmgr.h"

#include "foundation/platform/standin.h"

// STANDIN(script): no dialogs yet; the call is noted.
void dlgmgr_Update(int32_t frameDrawn) { standin_Note("dlgmgr_Update", frameDrawn); }

#include "foundation/text/str.h"

DlgStandinCalls dlgmgr_StandinCalls = {};

int32_t dlgmgr_Load(const char* name)
{
    str_CopyCut(dlgmgr_StandinCalls.loaded, name ? name : "", sizeof dlgmgr_StandinCalls.loaded);
    ++dlgmgr_StandinCalls.loads;
    return 0;
}
void dlgmgr_SetTickRate(int32_t rate) { dlgmgr_StandinCalls.tickRate = rate; }
void dlgmgr_SetVolumeCallback(DlgVolumeCallback callback) { dlgmgr_StandinCalls.volume = callback; }
void dlgmgr_SetTextCallback(DlgTextCallback callback) { dlgmgr_StandinCalls.text = callback; }
int32_t dlgmgr_Play(const char* name)
{
    str_CopyCut(dlgmgr_StandinCalls.played, name ? name : "", sizeof dlgmgr_StandinCalls.played);
    ++dlgmgr_StandinCalls.plays;
    return 0;
}
void dlgmgr_Reset() { ++dlgmgr_StandinCalls.resets; }
void dlgmgr_ReleaseFinished() { ++dlgmgr_StandinCalls.releases; }
void dlgmgr_Free() { ++dlgmgr_StandinCalls.frees; }

int32_t dlgmgr_IsPlaying(int32_t) { return 0; }
int32_t dlgmgr_HasFinished(int32_t) { return 0; }
