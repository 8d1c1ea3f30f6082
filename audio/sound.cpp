#include "audio/sound.h"

namespace {
uint32_t g_loopScale = 0;
GameVector g_listener = {0, 0, 0};
} // namespace

void sound_InitLoopVolume() { g_loopScale = 255; }
uint32_t sound_LoopVolumeScale() { return g_loopScale; }

void sound_AttachLoop(const SoundLoopRequest* request) {} // least: no loop table yet

void sound_StartLoop(dcb* object, const SoundSet* set, const GameVector* position, uint32_t layer, int32_t range,
                     Fixed16 volume, uint16_t word, const GameVector* velocity)
{
    if (!set)
        return;
    SoundLoopRequest r{object, set,   position, velocity,
                       layer,  range, volume,   {uint8_t(word & 0xFF), uint8_t(word >> 8)}};
    sound_AttachLoop(&r);
}

void sound_UpdateObjectLoop(dcb* object, uint32_t layer, Fixed16 volume) {}          // least: no loop table yet
void sound_ForgetObject(dcb* object) {}                                              // least: no loop table yet
Fixed16 sound_GetRange(const SoundSet* set) { return 0; }                            // least: no sets yet
SndTrigFile* sound_MissionTriggerFile() { return nullptr; }                          // least: no mission file yet
void sound_PlayAt(const SoundSet* set, const GameVector* position, dcb* source) {}   // least: silent
void sound_PlayFrom(const SoundSet* set, const GameVector* position, dcb* source) {} // least: silent
void sound_PlayPos(const SoundSet* set, const GameVector* position) {}               // least: silent
void sound_PlayPosVoice(const SoundSet* set, const GameVector* position) {}          // least: silent
void sound_QueueVoice(dcb* object, int32_t line) {}                                  // least: no voice queue yet

void sound_SetListener(const GameVector* position)
{
    if (position)
        g_listener = *position;
}
const GameVector* sound_GetListener() { return &g_listener; }
dcb* sound_SpeechObject() { return nullptr; } // least: no dialog speech yet
