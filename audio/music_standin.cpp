#include "audio/music.h"
#include "foundation/platform/standin.h"

// STANDIN(audio2): no music banks yet; each call is only noted.
void music_Open(const char*, const char*, const char*) { standin_Note("music_Open"); }
void music_SetVolume(int32_t volume) { standin_Note("music_SetVolume", volume); }
