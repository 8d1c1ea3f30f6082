#pragma once
// The game's sound events: positional, delayed and looping sounds, the voice
// queue and the listener. Main thread only. The calls marked "For now" do
// nothing yet (or give a fixed answer): their stand-ins carry STANDIN(audio2).
#include <cstdint>

#include "foundation/types.h"

struct dcb;
struct SoundSet;
struct SndTrigFile;

// What sound_AttachLoop is asked to keep running for (object, set, layer).
struct SoundLoopRequest {
    dcb* object;
    const SoundSet* set;
    const GameVector* position;
    const GameVector* velocity; // or null
    uint32_t layer;             // compared with the slot's layer
    int32_t range;              // whole world units
    Fixed16 volume;             // 65536 = full
    uint8_t word[2];            // 0xFF, 0xFF when unused
};

constexpr uint32_t SOUND_LOOP_SLOTS = 511;

// Volume scale of looping sounds, 255 after sound_InitLoopVolume.
void sound_InitLoopVolume();
uint32_t sound_LoopVolumeScale();
// Finds or takes a loop slot and keeps the loop running while attached every update. For now: nothing.
void sound_AttachLoop(const SoundLoopRequest* request);
// Builds the request from its arguments and attaches it; nothing for a null set.
void sound_StartLoop(dcb* object, const SoundSet* set, const GameVector* position, uint32_t layer, int32_t range,
                     Fixed16 volume, uint16_t word, const GameVector* velocity);
// Loop of a moving object (range 10, word 0xFFFF), else frees its loops. For now: nothing.
void sound_UpdateObjectLoop(dcb* object, uint32_t layer, Fixed16 volume);
// Stops every loop entry that follows the object. For now: nothing.
void sound_ForgetObject(dcb* object);
// The set's audible range; 0 when it has none. For now: 0.
Fixed16 sound_GetRange(const SoundSet* set);
// The current mission's sound-trigger file (null while none). For now: null.
SndTrigFile* sound_MissionTriggerFile();
// Positional sounds; nothing for a null set, beyond the set's range or without a local player. For now: nothing.
void sound_PlayAt(const SoundSet* set, const GameVector* position, dcb* source);
void sound_PlayFrom(const SoundSet* set, const GameVector* position, dcb* source);
void sound_PlayPos(const SoundSet* set, const GameVector* position);
void sound_PlayPosVoice(const SoundSet* set, const GameVector* position);
// (object, -1) clears the object's queue of voice lines. For now: nothing.
void sound_QueueVoice(dcb* object, int32_t line);
// Listener position (Fixed16 world units); rounds passing near it play their fly-by.
void sound_SetListener(const GameVector* position);
const GameVector* sound_GetListener();
// The object that speaks the current dialog line, or null. For now: null.
dcb* sound_SpeechObject();

// ---- the mission's sounds
// Loads the mission's two sound-trigger files and resolves the named sounds,
// then the mission's dialog file when it exists.
void sound_LoadMission(const char* mainFile, const char* secondFile);
// Releases the mission's sounds, trigger files and dialogs.
void sound_UnloadMission();
// Stops the six reserved handles, unloads streamed samples, clears the loop table.
void sound_StopAll();
// Once per update: the delayed sounds that are due play at full volume.
void sound_UpdateDelayed();
// Once per drawn frame: starts, re-attenuates, pans and stops the looping sounds.
void sound_UpdateLoops(uint32_t updateNumber);
// Plays a set without position at the effects volume; nothing for none.
void sound_Play2D(const SoundSet* set);
// Named sounds resolved by sound_LoadMission (none while absent).
extern const SoundSet* sound_NamedCScreenOpen;  // "PU_CSCREEN_OPEN"
extern const SoundSet* sound_NamedCScreenClose; // "PU_CSCREEN_CLOSE"
