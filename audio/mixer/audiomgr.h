#pragma once
// The software mixer: 24 mono channels mixed into one interleaved 16-bit stream
// at 22050 frames a second, stereo or six channels (FL, FR, C, LFE, RL, RR),
// with a global reverb and a bass-management filter. Channel calls run on the
// main thread; audiomgr_Mix runs on the timer thread (through the output
// feed). A pass that starts while the main thread changes channels writes
// nothing; a change waits for a pass already running to end.
//
// Values: volume, pan and reverb send are bytes (0..255); pitch is 16.16
// (0x10000 = the sound's own rate); pan is a bearing (0 ahead, 64 full left,
// 128 behind, 192 full right). Channels by convention: 0 script speech (its
// level is measured), 1 and 2 the music stream, 3 dialog speech, 4..9 given by
// callers, 10..23 chosen by audio_PlaySound.
#include <cstdint>

#include "audio/mixer/audiomgr_sound.h"

constexpr uint32_t AUDIO_CHANNELS = 24;
constexpr uint32_t AUDIO_OUTPUT_RATE = 22050;
constexpr uint32_t AUDIO_QUEUE_SIZE = 16; // holds at most 15 sounds
constexpr uint32_t AUDIO_STREAM_PAIRS = 8;
constexpr uint32_t AUDIO_STREAM_MAX_ADPCM = 4068;   // samples of one stream block
constexpr uint32_t AUDIO_STREAM_ADPCM_BLOCK = 1024; // bytes of a stereo ADPCM block

// A playing sound: (sound identity with its 6 low bits cleared) + channel; 0 = none.
using AudioHandle = uint32_t;

// Output channel count (2 or 6) that start-up copies from the configuration
// just before audio_Init; any other value counts as 2.
extern uint32_t audio_OutputMode;
// Level of channel 0 (0..1024), taken every 1024 output frames; read by the
// talking animation.
uint32_t audiomgr_VoiceLevel();

// Starts the mixer (reverb.def, cleared state, all channels stopped, output
// format, the output when the game window is active) and sets the audio-on flag.
// Installs the window's callbacks: activation (audiomgr_Resume/Pause), the
// timer's work (dsnd_Feed) and the shutdown on WM_DESTROY (audio_Shutdown).
int32_t audio_Init();
// Releases the output and clears the audio-on flag; channels stay as they are.
int32_t audio_Shutdown();
// 1 between audio_Init and audio_Shutdown.
uint32_t audio_IsOn();
// Preset 0..19 for the next pass on; other values are ignored.
int32_t audio_SetReverb(uint32_t preset);

// Starts once on a channel among 10..23 (the quietest; among equals the lowest
// one already playing this sound, else the highest). The handle; 0 for null.
// A non-null pointer that is not an AudioSound is fatal ("AUDIOMGR: Invalid
// Sound Pointer"); so is a channel of 24 or more ("AUDIOMGR: Bad Channel Register").
AudioHandle audio_PlaySound(const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb, uint32_t pitch);
AudioHandle audio_PlayOnChannel(uint32_t channel, const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb,
                                uint32_t pitch);
AudioHandle audio_PlayLooped(const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb, uint32_t pitch,
                             uint32_t channel);
// Queued start (the music stream): an idle channel starts it once, else it is
// appended to the queue unless 15 wait already (then dropped, result 0).
AudioHandle audiomgr_QueueChannel(uint32_t channel, const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb,
                                  uint32_t pitch);
// New settings for a valid handle (and for its loop); the position is kept
// (a sound no pass has mixed yet still begins at its first sample).
// The handle, or 0 for an invalid or stale one (nothing changed).
AudioHandle audio_SetChannel(AudioHandle h, uint32_t pan, uint32_t volume, uint32_t reverb, uint32_t pitch);
// Stops a valid handle's channel: the handle, else 0.
AudioHandle audio_StopChannel(AudioHandle h);
// The handle while its channel still plays that sound, else 0.
AudioHandle audio_IsPlaying(AudioHandle h);
// Stops channels 23 down to 0.
int32_t audio_StopAll();
// Music stream volume; above 255 becomes 255.
int32_t audio_SetStreamVolume(uint32_t volume);

// Music stream blocks. Stereo IMA ADPCM: n samples (1..4068) from whole
// 1024-byte blocks of src (srcBytes must hold them, else nothing); or unsigned
// 8-bit stereo frames (byte count 4..2048). Each goes into the next of eight
// block pairs and is queued on channels 1 (pan 64) and 2 (pan 192).
void audiomgr_QueueStreamAdpcm(uint32_t n, const void* src, uint32_t srcBytes);
void audiomgr_QueueStreamPcm8(uint32_t bytes, const void* src, uint32_t shiftLeft, uint32_t shiftRight);
// Blocks waiting in channel 1's queue (0..15).
uint32_t audiomgr_GetStreamFill();
// Stops channels 1 and 2 under the stream lock.
void audiomgr_StopStream();

// Timer thread: fills len bytes at start with whole frames; the bytes written
// (0 while mixing is disabled, or a channel change or stream lock is under way).
uint32_t audiomgr_Mix(void* start, uint32_t len);
// Bytes per output frame (2 x channel count).
uint32_t audiomgr_BytesPerFrame();
// Window re-activated: rebuilds the output (makes it, when the window was
// inactive at audio_Init). Deactivated: nothing.
void audiomgr_Resume();
void audiomgr_Pause();
