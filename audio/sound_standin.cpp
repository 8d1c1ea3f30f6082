#include "audio/sound.h"
#include "foundation/platform/standin.h"

const SoundSet* sound_NamedCScreenOpen = nullptr;
const SoundSet* sound_NamedCScreenClose = nullptr;

// STANDIN(audio2): no trigger files, named sounds or loops yet; each call is only noted.
void sound_LoadMission(const char*, const char*) { standin_Note("sound_LoadMission"); }
void sound_UnloadMission() { standin_Note("sound_UnloadMission"); }
void sound_StopAll() { standin_Note("sound_StopAll"); }
void sound_UpdateDelayed() { standin_Note("sound_UpdateDelayed"); }
void sound_UpdateLoops(uint32_t updateNumber) { standin_Note("sound_UpdateLoops", static_cast<int32_t>(updateNumber)); }
void sound_Play2D(const SoundSet*) { standin_Note("sound_Play2D"); }
