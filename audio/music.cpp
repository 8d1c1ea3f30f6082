#include "audio/music.h"

#include "audio/mixer/audiomgr.h"

void music_Close() { audiomgr_StopStream(); } // STANDIN(audio2): no bank or script yet
void music_SetVar(int32_t, int32_t) {}        // STANDIN(audio2): no script yet
void music_Update() {}                        // STANDIN(audio2): no bank yet
