#pragma once
// The game's sound events on top of the sound sets and the mixer: the
// mission's trigger files and named sounds, the listener, positional sounds by
// bearing and distance, loudness by sound group, far sounds delayed by the
// speed of sound, the cockpit voice queue, 2D and relative sounds, and looping
// sounds that follow objects (the six loudest on mixer channels 4 to 9, with a
// Doppler pitch). Without a local player (a dedicated server) nothing starts
// but sound_PlayRelative. Every set played here comes from the main file.
// Main thread only.
#include <cstdint>

#include "foundation/types.h"

struct dcb;
struct SoundSet;
struct SndTrigFile;
struct DlgLineInfo;

constexpr uint32_t SOUND_NAMED = 99;
constexpr uint32_t SOUND_DELAYED = 128;
constexpr uint32_t SOUND_VOICE_QUEUE = 8;
constexpr uint32_t SOUND_LOOP_SLOTS = 511;
constexpr uint32_t SOUND_LOOP_CHANNELS = 6; // mixer channels 4..9
constexpr uint32_t SOUND_LOOP_FIRST_CHANNEL = 4;
constexpr uint32_t SOUND_LOOP_CANDIDATES = 64;
constexpr Fixed16 SOUND_SPEED = 330 << 16; // world units a second

// The named sounds, resolved in the main file at mission start (null when
// absent). Row names in order; a name may stand in several rows.
extern const char* const sound_NamedNames[SOUND_NAMED];
extern SoundSet* sound_Named[SOUND_NAMED];
// The row of the first of that name, -1 when none.
int32_t sound_NamedIndex(const char* name);

// Mission start: speed 330.0, the main file, the second when it exists, the
// mission's dialog file (the mission name with the extension "dbf", when it
// exists) with update rate 62 and the game's two callbacks, the named sounds;
// empties the voice queue and the delayed sounds.
void sound_LoadMission(const char* mainFile, const char* secondFile);
// Mission end: the dialogs freed and reset, all channels stopped, the loops
// emptied, both trigger files unloaded, the named sounds null.
void sound_UnloadMission();
// The main file ("swademo.lwf"; item classes look their sets up in it) and the
// second ("cswanew.lwf", the mission script's names). Null while not loaded.
SndTrigFile* sound_MissionTriggerFile();
SndTrigFile* sound_SecondTriggerFile();
// All 24 mixer channels stopped, the six looping handles forgotten.
void sound_StopAllChannels();
// The six looping handles stopped and the loop table emptied.
void sound_StopAll();
// Loop volume scale 255 (start-up).
void sound_InitLoopVolume();
uint32_t sound_LoopVolumeScale();
// Sound speed (Fixed16 world units a second; 0: no delay). Mission start sets 330.0.
void sound_SetSpeed(Fixed16 speed);

// Once per update: position and heading of the camera. Nothing before the
// first game update of a mission; a step of more than about 1.6 units in x is
// a jump and leaves no velocity.
void sound_SetListener(const GameVector* position, BinAngle heading);
const GameVector* sound_GetListener();
// The set's range (Fixed16; 0 for a null set).
Fixed16 sound_GetRange(const SoundSet* set);
// Starts the dialog "dlg%03i" of a non-zero number.
void sound_StartDialog(int32_t n);
// y0 below x0, y1 above x1, linear in between (toward zero); nothing when x0 >= x1.
void sound_Interpolate(int32_t* result, int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
// The loudness of an object's sound group against the player's: 255 same
// group (or neither has groups), 191 related, 127 otherwise.
uint32_t sound_TagVolume(const dcb* object);
// Bearing of a point from the listener: 255 - ((heading - direction) >> 24);
// within 1.0 on both horizontal axes the direction counts as the heading (255).
uint32_t sound_Bearing(const GameVector* position);
// Doppler pitch of a source against the listener (velocities per update).
uint32_t sound_Doppler(uint32_t pitch, const GameVector* listener, const GameVector* listenerVelocity,
                       const GameVector* source, const GameVector* sourceVelocity);

// One-shot sounds: nothing for a null set, nothing without a local player
// (but sound_PlayRelative), nothing beyond the set's range.
void sound_Play2D(const SoundSet* set);
void sound_PlayRelative(const SoundSet* set, uint32_t bearing, Fixed16 distance);
void sound_PlayPosVolume(const SoundSet* set, const GameVector* position, uint32_t volume);
void sound_PlayPos(const SoundSet* set, const GameVector* position);
void sound_PlayPosVoice(const SoundSet* set, const GameVector* position);
// Volume adjusted by the source's sound group against the player's.
void sound_PlayFromVolume(const SoundSet* set, const GameVector* position, const dcb* source, uint32_t volume);
void sound_PlayFrom(const SoundSet* set, const GameVector* position, const dcb* source);
// Now within 30 units (or with no sound speed), else after the travel time
// (128 slots; a full table drops it).
void sound_PlayAt(const SoundSet* set, const GameVector* position, const dcb* source);
// Once per update: plays the delayed sounds that are due.
void sound_UpdateDelayed();

// The cockpit voice queue of the player's object: SOUND_VOICE_CLEAR empties
// it, null pumps it (every update), a set plays now or waits (at most 8).
inline const SoundSet* const SOUND_VOICE_CLEAR = reinterpret_cast<const SoundSet*>(~uintptr_t(0));
void sound_QueueVoice(const dcb* object, const SoundSet* set);

// A request that the object's loop of this key keeps sounding (callers repeat
// it every update). World code passes its layer number as the key and its
// range as the hold time.
struct LoopRequest {
    dcb* object;
    const SoundSet* set;
    const GameVector* position;
    const GameVector* velocity; // or null
    uint32_t key;
    uint32_t holdTime; // updates
    uint32_t pitch;    // 16.16
    uint16_t volume;   // 0xFFFF = full
};
// One slot per layer of the set; a volume or pitch of 0 frees the object's
// slots of that key instead.
void sound_AttachLoop(const LoopRequest* request);
void sound_StartLoop(dcb* object, const SoundSet* set, const GameVector* position, uint32_t key, uint32_t holdTime,
                     uint32_t pitch, uint16_t volume, const GameVector* velocity);
// While the object moves (a non-zero current speed) and its item names a loop
// sound, keeps that loop at its position; else drops its loop slots.
void sound_UpdateObjectLoop(dcb* object, uint32_t key, uint32_t pitch);
// Drops all loop slots of the object (it is being freed).
void sound_ForgetObject(const dcb* object);
// Once per update with the game update number: ages, measures and starts the loops.
void sound_UpdateLoops(uint32_t now);

// The dialog manager's callbacks: the line's volume from the speech volume (0:
// the line is not played), and its subtitle as a chat line.
int32_t sound_DialogVolume(DlgLineInfo* line);
void sound_DialogText(const char* text);

// The object that speaks the current scripted speech line, or null.
dcb* sound_SpeechObject();
