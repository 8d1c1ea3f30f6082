#pragma once
// Sound output: one looping buffer of 128 KB (whole frames: 131072 bytes in
// stereo, 131064 in six channels) at 22050 Hz, 16-bit, fed from the timer
// thread about a fifth of a second ahead of the play cursor by the mixer.
#include <cstdint>

struct PlatSoundBuffer;

constexpr uint32_t DSND_BUFFER_BYTES = 131072;

// Main thread. Nothing when ready; else releases what exists and, unless the
// output is off for good (no device), opens the device and a fresh silent
// buffer, playing. A machine without a sound card gets the platform's silent
// output (told once in the error log) and the game goes on. A buffer that
// cannot be made is fatal ("DirectSound unable to Create Secondary buffer",
// "Software Error" box).
void dsnd_Init();
// Not ready; stops and frees the buffer and the device. Waits for a feed under way.
void dsnd_Release();
// When ready: release and init again (a fresh, silent buffer).
void dsnd_Restore();
// Timer thread: one refill when ready, not lost and no feed is under way.
void dsnd_Feed();
// One refill of the buffer: lock the missing part of the fifth of a second
// ahead at the write offset (multiples of 16 bytes, never below a 32nd of it),
// mix into it, unlock. A failed position query marks the output lost and posts
// dsnd_RebuildLost to the main thread (the feed never frees the buffer); a lost
// buffer is restored and locked once more.
void dsnd_Fill(PlatSoundBuffer* buf);
// Main thread: rebuilds the output when the feed found it lost (dsnd_Restore).
void dsnd_RebuildLost();
// 1 from a failed position query until the rebuild (or a release).
uint32_t dsnd_IsLost();

// 1 while the output exists.
uint32_t dsnd_IsReady();
// 2 = buffer output (start), 0 = off for the run.
uint32_t dsnd_OutputMode();
// The buffer in use (null when not ready), its ring length and the write offset.
PlatSoundBuffer* dsnd_GetBuffer();
uint32_t dsnd_RingLength();
uint32_t dsnd_WriteOffset();
