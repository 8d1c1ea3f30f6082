#include "audio/sound.h"

namespace {
uint32_t g_loopScale = 0;
GameVector g_listener = {0, 0, 0};
} // namespace

void sound_InitLoopVolume() { g_loopScale = 255; }
uint32_t sound_LoopVolumeScale() { return g_loopScale; }

void sound_AttachLoop(const SoundLoopRequest*) {} // STANDIN(audio2): no loop table yet

void sound_StartLoop(dcb* object, const SoundSet* set, const GameVector* position, uint32_t layer, int32_t range,
                     Fixed16 volume, uint16_t word, const GameVector* velocity)
{
    if (!set)
        return;
    SoundLoopRequest r{object, set,   position, velocity,
                       layer,  range, volume,   {uint8_t(word & 0xFF), uint8_t(word >> 8)}};
    sound_AttachLoop(&r);
}

void sound_UpdateObjectLoop(dcb*, uint32_t, Fixed16) {}          // STANDIN(audio2): no loop table yet
void sound_ForgetObject(dcb*) {}                                 // STANDIN(audio2): no loop table yet
Fixed16 sound_GetRange(const SoundSet*) { return 0; }            // STANDIN(audio2): no sets yet
SndTrigFile* sound_MissionTriggerFile() { return nullptr; }      // STANDIN(audio2): no mission file yet
void sound_PlayAt(const SoundSet*, const GameVector*, dcb*) {}   // STANDIN(audio2): silent
void sound_PlayFrom(const SoundSet*, const GameVector*, dcb*) {} // STANDIN(audio2): silent
void sound_PlayPos(const SoundSet*, const GameVector*) {}        // STANDIN(audio2): silent
void sound_PlayPosVoice(const SoundSet*, const GameVector*) {}   // STANDIN(audio2): silent
void sound_QueueVoice(dcb*, int32_t) {}                          // STANDIN(audio2): no voice queue yet

void sound_SetListener(const GameVector* position)
{
    if (position)
        g_listener = *position;
}
const GameVector* sound_GetListener() { return &g_listener; }
dcb* sound_SpeechObject() { return nullptr; } // STANDIN(audio2): no dialog speech yet
