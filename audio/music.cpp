#include "audio/music.h"

#include "audio/mixer/audiomgr.h"

void music_Close() { audiomgr_StopStream(); } // least: no bank or script yet
void music_SetVar(int32_t, int32_t) {}        // least: no script yet
void music_Update() {}                        // least: no bank yet
