#include "audio/mixer/dsnd.h"

#include "audio/mixer/audiomgr.h"
#include "audio/mixer/audiomgr_fatal.h"
#include "foundation/platform/window.h"
#include "foundation/text/errlog.h"
#include "platform/sound.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

PlatSoundDevice* g_device = nullptr;
PlatSoundBuffer* g_buffer = nullptr;
// The output's mode and the kind of buffer in use, with the values the modes have.
enum class OutputMode : uint32_t { Off = 0, Buffer = 2 };
enum class BufferKind : uint32_t { None = 0, Secondary = 2 };

OutputMode g_mode = OutputMode::Buffer;
std::atomic<uint32_t> g_ready{0};
BufferKind g_kind = BufferKind::None;
uint32_t g_ringLength = 0;
std::atomic<uint32_t> g_writeOffset{0}; // written by the feed, read by the main thread
uint32_t g_playCursor = 0, g_writeCursor = 0;
bool g_fresh = false;
std::atomic<bool> g_feeding{false};
// Raised by the feed when the position query fails: the buffer may be in use on
// the main thread, so only the main thread rebuilds it (a posted call).
std::atomic<bool> g_lost{false};
thread_local bool t_inFeed = false;
bool g_silentTold = false;

void createSecondary()
{
    uint32_t frame = audiomgr_BytesPerFrame();
    g_buffer = plat_SoundCreateBuffer(g_device, frame / 2, AUDIO_OUTPUT_RATE, DSND_BUFFER_BYTES);
    if (!g_buffer)
        audiomgr_FatalSoftware("DirectSound unable to Create Secondary buffer");
    // Whole frames only: a six-channel ring of 131072 bytes would rotate the channels at each wrap.
    g_ringLength = plat_SoundBufferBytes(g_buffer);
    void *p1, *p2;
    uint32_t n1, n2;
    if (plat_SoundLock(g_buffer, 0, g_ringLength, &p1, &n1, &p2, &n2) == PLAT_SOUND_OK) {
        std::memset(p1, 0, n1);
        plat_SoundUnlock(g_buffer, p1, n1, p2, 0);
    }
    plat_SoundPlay(g_buffer);
    g_writeOffset.store(0);
    g_fresh = true;
    g_kind = BufferKind::Secondary;
}

} // namespace

uint32_t dsnd_IsReady() { return g_ready.load(); }
uint32_t dsnd_OutputMode() { return static_cast<uint32_t>(g_mode); }
PlatSoundBuffer* dsnd_GetBuffer() { return g_ready.load() ? g_buffer : nullptr; }
uint32_t dsnd_RingLength() { return g_ringLength; }
uint32_t dsnd_WriteOffset() { return g_writeOffset.load(); }
uint32_t dsnd_IsLost() { return g_lost.load() ? 1 : 0; }

void dsnd_Release()
{
    g_ready.store(0);
    // The feed raises its flag before it looks at ready; a feed under way ends first.
    while (!t_inFeed && g_feeding.load())
        std::this_thread::yield();
    if (g_buffer) {
        plat_SoundStop(g_buffer);
        plat_SoundReleaseBuffer(g_buffer);
        g_buffer = nullptr;
    }
    plat_SoundCloseDevice(g_device);
    g_device = nullptr;
    g_kind = BufferKind::None;
    g_lost.store(false); // after the wait: a feed that found the loss has ended
}

void dsnd_Init()
{
    if (g_ready.load())
        return;
    dsnd_Release();
    if (g_mode == OutputMode::Off)
        return;
    g_device = plat_SoundOpenDevice();
    if (!g_device) {
        g_mode = OutputMode::Off; // the game runs silent
        return;
    }
    createSecondary();
    if (plat_SoundIsSilent(g_device) && !g_silentTold) {
        errlog_Write("dsnd_Init(): No sound output could be opened, the game runs silent");
        g_silentTold = true;
    }
    g_ready.store(1);
}

void dsnd_Restore()
{
    if (!g_ready.load())
        return;
    dsnd_Release();
    dsnd_Init();
}

void dsnd_RebuildLost()
{
    if (g_lost.load())
        dsnd_Restore();
}

void dsnd_Feed()
{
    if (g_feeding.exchange(true))
        return;
    t_inFeed = true;
    if (g_ready.load() && !g_lost.load())
        dsnd_Fill(g_buffer);
    t_inFeed = false;
    g_feeding.store(false);
}

void dsnd_Fill(PlatSoundBuffer* buf)
{
    if (!buf)
        return;
    if (plat_SoundGetPosition(buf, &g_playCursor, &g_writeCursor) != PLAT_SOUND_OK) {
        if (!g_lost.exchange(true))
            sys_PostMainThreadCall([](PlatLParam) { dsnd_RebuildLost(); }, 0);
        return;
    }
    uint32_t frame = audiomgr_BytesPerFrame();
    uint32_t ring = g_ringLength;
    uint32_t play = g_playCursor;
    if (play >= ring)
        return;
    if (g_fresh) {
        // The device has played on since the buffer was made: start at its write
        // cursor, else the first refill would see an underrun and wait a whole ring.
        uint32_t w = g_writeCursor < ring ? g_writeCursor : play;
        g_writeOffset.store(w - w % frame);
        g_fresh = false;
    }
    uint32_t offset = g_writeOffset.load();
    uint32_t ahead = offset >= play ? offset - play : ring - play + offset;
    uint32_t target = frame * AUDIO_OUTPUT_RATE / 5;
    if (target > ring)
        target = ring;
    if (ahead >= target)
        return;
    uint32_t amount = (target - ahead) & ~15u;
    if (amount < target / 32)
        return;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    int32_t r = plat_SoundLock(buf, offset, amount, &p1, &n1, &p2, &n2);
    if (r == PLAT_SOUND_LOST) {
        plat_SoundRestore(buf);
        r = plat_SoundLock(buf, offset, amount, &p1, &n1, &p2, &n2);
    }
    if (r != PLAT_SOUND_OK)
        return;
    uint32_t w1 = audiomgr_Mix(p1, n1);
    offset += w1;
    uint32_t w2 = 0;
    // The second region only follows a first one filled to the ring's end: a
    // busy mixer must not leave a gap or shorten the ring.
    if (p2 && n2 && offset == ring) {
        w2 = audiomgr_Mix(p2, n2);
        offset = w2;
    }
    if (offset == ring)
        offset = 0;
    g_writeOffset.store(offset);
    plat_SoundUnlock(buf, p1, w1, p2, w2);
}
