/*
 * Plays 16-bit samples from a ring that one thread fills between plat_SoundLock and
 * plat_SoundUnlock and copyOut drains, called from SDL's audio thread or from plat_SoundPull. Both
 * sides meet at the buffer's mutex, while the cursor and state flags are atomics, so a position
 * query need not wait for a mixing pass. A device is opened before its buffers and closed after
 * them.
 */
#include "platform/sound.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

// silent can also turn true later, when plat_SoundCreateBuffer finds that no real output opens.
struct PlatSoundDevice {
    bool sdl;    // the SDL audio subsystem was started for it
    bool silent; // on SDL's "dummy" driver because no real output opened
};

// A std::mutex must be unlocked by the thread that locked it, so plat_SoundLock and its
// plat_SoundUnlock belong on the same thread.
struct PlatSoundBuffer {
    SDL_AudioDeviceID dev = 0; // 0 = manual clock
    std::unique_ptr<uint8_t[]> ring;
    uint32_t bytes = 0;
    uint32_t frameBytes = 0;
    uint32_t chunkBytes = 0; // what one device callback takes: the write cursor leads by it
    std::mutex lock;         // held from plat_SoundLock to plat_SoundUnlock and by every copy out
    bool locked = false;     // only touched by the feeding thread
    std::atomic<uint32_t> play{0};
    std::atomic<bool> playing{false};
    std::atomic<bool> lost{false};
    std::atomic<bool> deviceGone{false};
};

namespace {

std::atomic<bool> g_manual{false};
// Once no real output opened, the run stays on the silent driver (rebuilds do not probe again).
bool g_silentForRun = false;

// A driver the user named is theirs: its failure is not papered over.
bool driverNamed()
{
    const char* d = std::getenv("SDL_AUDIODRIVER");
    return d && *d;
}

// Restarts SDL audio on the silent driver (the game then runs without sound).
bool startSilent()
{
    // SDL chooses its driver when the subsystem starts, so it has to be stopped before the hint
    // can take effect.
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    g_silentForRun = true;
    return true;
}

void copyOut(PlatSoundBuffer* b, uint8_t* out, uint32_t len)
{
    std::lock_guard<std::mutex> g(b->lock);
    // Silence leaves the cursor where it is, so playing later resumes from the same byte.
    if (!b->playing.load() || b->lost.load()) {
        std::memset(out, 0, len);
        return;
    }
    uint32_t pos = b->play.load();
    // In a ring of 4096 with the cursor at 3584, a request for 1024 takes 512 bytes from 3584 and
    // 512 from 0, leaving the cursor at 512.
    while (len) {
        uint32_t n = b->bytes - pos;
        if (n > len)
            n = len;
        std::memcpy(out, b->ring.get() + pos, n);
        out += n;
        len -= n;
        pos += n;
        if (pos >= b->bytes)
            pos = 0;
    }
    // The cursor is stored once, after the copy, so a position query does not see a value from the
    // middle of it.
    b->play.store(pos);
}

void SDLCALL deviceCallback(void* user, Uint8* stream, int len)
{
    copyOut(static_cast<PlatSoundBuffer*>(user), stream, len > 0 ? uint32_t(len) : 0);
}

} // namespace

// The switch is read when a device is opened. Buffers follow their device, so changing it later
// does not affect a device already open.
void plat_SoundSetManualClock(bool on) { g_manual.store(on); }

PlatSoundDevice* plat_SoundOpenDevice()
{
    bool sdl = false, silent = false;
    if (!g_manual.load()) {
        if (g_silentForRun && !driverNamed()) {
            if (!startSilent())
                return nullptr;
            silent = true;
        } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (driverNamed() || !startSilent())
                return nullptr;
            silent = true;
        }
        sdl = true;
    }
    return new (std::nothrow) PlatSoundDevice{sdl, silent};
}

bool plat_SoundIsSilent(const PlatSoundDevice* dev) { return dev && dev->silent; }

void plat_SoundCloseDevice(PlatSoundDevice* dev)
{
    if (!dev)
        return;
    if (dev->sdl)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete dev;
}

PlatSoundBuffer* plat_SoundCreateBuffer(PlatSoundDevice* dev, uint32_t channels, uint32_t rate, uint32_t bytes)
{
    if (!dev || channels < 1 || channels > 8 || rate == 0)
        return nullptr;
    uint32_t frame = 2 * channels;
    // With 3 channels a frame is 6 bytes, so 1000 becomes 996.
    bytes -= bytes % frame; // a ring of whole frames: the channels never rotate at the wrap
    if (bytes == 0)
        return nullptr;
    std::unique_ptr<PlatSoundBuffer> b(new (std::nothrow) PlatSoundBuffer);
    if (!b)
        return nullptr;
    b->ring.reset(new (std::nothrow) uint8_t[bytes]());
    if (!b->ring)
        return nullptr;
    b->bytes = bytes;
    b->frameBytes = frame;
    if (dev->sdl) {
        SDL_AudioSpec want{}, have{};
        want.freq = int(rate);
        want.format = AUDIO_S16LSB;
        want.channels = Uint8(channels);
        want.samples = 512;
        want.callback = deviceCallback;
        want.userdata = b.get();
        // The device opens paused, so the callback waits for plat_SoundPlay. The final 0 allows no
        // format changes: SDL converts if the hardware differs, and the ring's layout stays as
        // asked.
        b->dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (b->dev == 0 && !dev->silent && !driverNamed() && startSilent()) {
            // The system's driver started but no real output opens (no sound card).
            dev->silent = true;
            b->dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (b->dev == 0)
            return nullptr;
        // For stereo, 512 samples of 4 bytes make a lead of 2048. The remainder keeps the lead
        // below the ring's length.
        b->chunkBytes = uint32_t(have.samples) * frame % bytes;
    }
    return b.release();
}

// Must not be called between lock and unlock: closing waits for the callback, which may itself be
// waiting for the mutex.
void plat_SoundReleaseBuffer(PlatSoundBuffer* buf)
{
    if (!buf)
        return;
    if (buf->dev)
        SDL_CloseAudioDevice(buf->dev); // waits for a callback in flight
    delete buf;
}

uint32_t plat_SoundBufferBytes(const PlatSoundBuffer* buf) { return buf ? buf->bytes : 0; }

int32_t plat_SoundPlay(PlatSoundBuffer* buf)
{
    if (!buf)
        return PLAT_SOUND_FAIL;
    // Set before the device is resumed, otherwise the first callback could still copy silence.
    buf->playing.store(true);
    if (buf->dev)
        SDL_PauseAudioDevice(buf->dev, 0);
    return PLAT_SOUND_OK;
}

int32_t plat_SoundStop(PlatSoundBuffer* buf)
{
    if (!buf)
        return PLAT_SOUND_FAIL;
    if (buf->dev)
        SDL_PauseAudioDevice(buf->dev, 1);
    buf->playing.store(false);
    return PLAT_SOUND_OK;
}

int32_t plat_SoundGetPosition(PlatSoundBuffer* buf, uint32_t* play, uint32_t* write)
{
    if (!buf || buf->deviceGone.load())
        return PLAT_SOUND_FAIL;
    // A paused device has a status of its own, so a buffer that was merely stopped still reports
    // its position.
    if (buf->dev && SDL_GetAudioDeviceStatus(buf->dev) == SDL_AUDIO_STOPPED)
        return PLAT_SOUND_FAIL;
    uint32_t p = buf->play.load();
    if (play)
        *play = p;
    // In a ring of 16384, play at 15360 with a lead of 2048 gives a write cursor of 1024.
    if (write)
        *write = (p + buf->chunkBytes) % buf->bytes;
    return PLAT_SOUND_OK;
}

int32_t plat_SoundLock(PlatSoundBuffer* buf, uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2,
                       uint32_t* n2)
{
    // The locked flag is tested before the mutex because a std::mutex cannot be taken twice by one
    // thread.
    if (!buf || !p1 || !n1 || buf->locked || offset >= buf->bytes || bytes > buf->bytes)
        return PLAT_SOUND_FAIL;
    if (buf->lost.load())
        return PLAT_SOUND_LOST;
    buf->lock.lock();
    buf->locked = true;
    // In a ring of 16384, locking 1000 bytes from 16000 gives 384 at the end and 616 from the
    // start.
    uint32_t first = buf->bytes - offset;
    if (first > bytes)
        first = bytes;
    *p1 = buf->ring.get() + offset;
    *n1 = first;
    void* second = nullptr;
    uint32_t rest = bytes - first;
    if (rest)
        second = buf->ring.get();
    if (p2)
        *p2 = second;
    if (n2)
        *n2 = rest;
    return PLAT_SOUND_OK;
}

int32_t plat_SoundUnlock(PlatSoundBuffer* buf, void*, uint32_t, void*, uint32_t)
{
    if (!buf || !buf->locked)
        return PLAT_SOUND_FAIL;
    // Cleared while the mutex is still held, so the flag and the mutex agree for the next lock.
    buf->locked = false;
    buf->lock.unlock();
    return PLAT_SOUND_OK;
}

int32_t plat_SoundRestore(PlatSoundBuffer* buf)
{
    if (!buf || buf->locked)
        return PLAT_SOUND_FAIL;
    // The ring is cleared before lost is reset, all under the mutex, so no copy plays the old
    // bytes. The cursor and the playing flag are kept.
    std::lock_guard<std::mutex> g(buf->lock);
    std::memset(buf->ring.get(), 0, buf->bytes);
    buf->lost.store(false);
    return PLAT_SOUND_OK;
}

uint32_t plat_SoundPull(PlatSoundBuffer* buf, void* out, uint32_t bytes)
{
    if (!buf || !out)
        return 0;
    copyOut(buf, static_cast<uint8_t*>(out), bytes);
    return bytes;
}

void plat_SoundSimulateLoss(PlatSoundBuffer* buf)
{
    if (buf)
        buf->lost.store(true);
}

void plat_SoundSimulateDeviceFailure(PlatSoundBuffer* buf)
{
    // Only plat_SoundGetPosition looks at this flag; locking and copying out go on as before.
    if (buf)
        buf->deviceGone.store(true);
}
