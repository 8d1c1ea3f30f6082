#pragma once
// Sound output: one looping buffer per device format, played from a play
// cursor that the device's callback advances as it copies bytes out; the game
// writes ahead of it between a lock and an unlock (one or two regions, the
// second when the lock wraps). The callback only copies from the ring, under
// the same lock, so a lock held across a mixing pass delays it and never tears.
#include <cstdint>

struct PlatSoundDevice;
struct PlatSoundBuffer;

enum : int32_t {
    PLAT_SOUND_OK = 0,
    PLAT_SOUND_LOST = 1, // the buffer must be restored before the next lock
    PLAT_SOUND_FAIL = -1,
};

// The default output device; null when the system has no usable audio. When
// SDL_AUDIODRIVER names no driver and no real output starts or opens (a
// machine without a sound card), the device and its buffers fall back to SDL's
// silent "dummy" driver for the rest of the run; a driver the user named is
// used or fails as it is.
[[nodiscard]] PlatSoundDevice* plat_SoundOpenDevice();
// True when the device is the silent fallback.
bool plat_SoundIsSilent(const PlatSoundDevice* dev);
// Null is allowed. Buffers of the device must be released first.
void plat_SoundCloseDevice(PlatSoundDevice* dev);

// A silent ring of `bytes` rounded down to whole frames (2 x channels bytes),
// 16-bit signed little-endian samples at `rate`. Not playing yet. Null when the
// device (after the silent fallback, where it applies) refuses the format.
// channels is 1..8.
[[nodiscard]] PlatSoundBuffer* plat_SoundCreateBuffer(PlatSoundDevice* dev, uint32_t channels, uint32_t rate,
                                                      uint32_t bytes);
// Stops and frees; null is allowed.
void plat_SoundReleaseBuffer(PlatSoundBuffer* buf);
// Ring length in bytes (whole frames).
uint32_t plat_SoundBufferBytes(const PlatSoundBuffer* buf);

// Starts looping from the current play cursor / stops (the cursor stays).
int32_t plat_SoundPlay(PlatSoundBuffer* buf);
int32_t plat_SoundStop(PlatSoundBuffer* buf);
// Play cursor (next byte the device takes) and write cursor (first byte safe to
// write: one device callback ahead; the same on a manual buffer).
// PLAT_SOUND_FAIL when the device has gone.
[[nodiscard]] int32_t plat_SoundGetPosition(PlatSoundBuffer* buf, uint32_t* play, uint32_t* write);
// Locks bytes (at most the ring length) from offset (below the ring length):
// region 1 up to the ring's end, region 2 from 0 for the rest (null, 0 when the
// lock does not wrap). PLAT_SOUND_LOST after a loss; PLAT_SOUND_FAIL for bad
// arguments or a lock already held. Must be followed by one unlock.
[[nodiscard]] int32_t plat_SoundLock(PlatSoundBuffer* buf, uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1,
                                     void** p2, uint32_t* n2);
// Ends the lock; the counts are the bytes written in each region (informative).
int32_t plat_SoundUnlock(PlatSoundBuffer* buf, void* p1, uint32_t n1, void* p2, uint32_t n2);
// After a loss: the ring is silent again and can be locked.
int32_t plat_SoundRestore(PlatSoundBuffer* buf);

// What the device callback does: copies bytes from the play cursor into out
// (wrapping at the ring's end) and advances the cursor; silence while stopped
// or lost. The result is bytes. Tests drive manual buffers with it.
uint32_t plat_SoundPull(PlatSoundBuffer* buf, void* out, uint32_t bytes);

// Manual clock for headless tests of the feed: buffers created while it is on
// are attached to no device, and their play cursor moves only through
// plat_SoundPull. The device calls still work (no system audio is opened).
void plat_SoundSetManualClock(bool on);
// Simulated faults of a buffer: the next locks report PLAT_SOUND_LOST until a
// restore; position queries fail until the buffer is released.
void plat_SoundSimulateLoss(PlatSoundBuffer* buf);
void plat_SoundSimulateDeviceFailure(PlatSoundBuffer* buf);
