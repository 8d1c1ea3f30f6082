/*
 * Mixes a fixed set of channels into interleaved 16-bit frames, for two or six output channels.
 * Callers on the main thread change channels under guards that raise a flag and wait for a running
 * pass; audiomgr_Mix writes nothing while a flag is up. A pass adds each channel's samples to
 * eight buses by its gains, then filters, delays and adds reverb frame by frame. When a sound
 * ends, the pass itself takes the channel's next queued sound, or else its `next` settings. Music
 * arrives as block pairs queued on channels 1 and 2.
 */
#include "audio/mixer/audiomgr.h"

#include "audio/mixer/audiomgr_fatal.h"
#include "audio/mixer/dsnd.h"
#include "audio/mixer/reverb.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint32_t audio_OutputMode = 2;

namespace {

constexpr uint32_t kBuses = 8;
// With the silent image this gives an increment of zero: 0x100 * 0x02000000 >> 32 is 2, and (2 +
// 4) / 8 is 0. A silent channel therefore never reaches its end.
constexpr uint32_t kPitchStop = 0x100;
constexpr uint32_t kStreamBlockBytes = AUDIO_SOUND_HEADER + 2 * (AUDIO_STREAM_MAX_ADPCM + AUDIO_GUARD_SAMPLES);

// 10 zero 8-bit samples at 44100/16 Hz, guard samples behind.
struct SilentImage {
    alignas(16) uint8_t bytes[AUDIO_SOUND_HEADER + 10 + AUDIO_GUARD_SAMPLES];
};
SilentImage g_silentImage = {{'A', 'U', 'D', '1', 10, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0}};
// This address is the mark of an idle channel: the code compares pointers with it, so a channel
// must never be idle with a null sound.
const AudioSound* silent() { return reinterpret_cast<const AudioSound*>(g_silentImage.bytes); }

struct Settings {
    const AudioSound* sound;
    uint32_t pitch;
    uint8_t pan, volume, reverb;
};

// Positions count from the end of the data in 1/512 samples: negative while samples remain, zero
// or more once the sound is over. `next` is what plays when the queue is empty, the silent image
// for a one-shot and the sound itself for a loop. Equal qRead and qWrite mean an empty queue.
struct MixChannel {
    const AudioSound* sound;
    const uint8_t* end; // first guard sample
    int32_t pos, inc, d2, d3, d4;
    uint8_t pan, volume, reverb, width;
    uint32_t pitch;
    int16_t gain[kBuses];
    Settings next;
    Settings queue[AUDIO_QUEUE_SIZE];
    uint32_t qRead, qWrite;
};

MixChannel g_ch[AUDIO_CHANNELS];
// Signed bus weights by pan, 127 being full. Pan 0 is front centre, 64 left, 128 behind and 192
// right.
int8_t g_panStereo[256][kBuses];
int8_t g_panSix[256][kBuses];
bool g_tablesMade = false;

std::atomic<bool> g_enabled{false};
std::atomic<bool> g_busy{false};
std::atomic<bool> g_streamLock{false};
// The pass stores this and then reads the flags, while raiseFlag stores a flag and then reads
// this. Both sides need the default sequentially consistent order; with a weaker one each could
// miss the other's store and they would run together.
std::atomic<bool> g_inPass{false};
std::atomic<uint32_t> g_reverbPreset{0};
std::atomic<uint32_t> g_voiceLevel{0};
uint32_t g_audioOn = 0;
uint32_t g_channels = 2;
uint32_t g_frameBytes = 4;
uint32_t g_frame = 0;
// Climbs by at most one per frame while channel 0's value is above it, so it follows the voice
// slowly and cannot pass 1024 between two resets.
int32_t g_follower = 0;
// The last 128 frames of buses 0 to 3, each scaled down by 128, so that g_sums holds a running
// average: the bass part of the bus.
int16_t g_history[128][4];
int32_t g_sums[4];
// A 64-frame delay puts the buses level with the middle of the 128-frame average, so that
// subtracting the bass part lines up in time.
int16_t g_delay[64][kBuses];
int g_busyDepth = 0;

// Channels 1 and 2 play these blocks in place, so a pair must not come round for refilling before
// both channels have moved past it.
alignas(16) uint8_t g_streamBlocks[AUDIO_STREAM_PAIRS][2][kStreamBlockBytes];
uint32_t g_streamPair = 0;
uint32_t g_streamVolume = 255;

int32_t sat16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Main thread: a flag raised while channels change; waits for a pass already
// running (the pass raises g_inPass before it looks at the flags).
void raiseFlag(std::atomic<bool>& f)
{
    f.store(true);
    while (g_inPass.load())
        std::this_thread::yield();
}

// May be nested, as when audio_PlaySound and the calls it makes each take one: only the outermost
// raises and drops the flag. The depth is a plain int, so guards belong to one thread.
struct BusyGuard {
    BusyGuard()
    {
        if (g_busyDepth++ == 0)
            raiseFlag(g_busy);
    }
    ~BusyGuard()
    {
        if (--g_busyDepth == 0)
            g_busy.store(false);
    }
};

// Keeps no depth, unlike BusyGuard: an inner StreamGuard would drop the lock while the outer one
// still needs it.
struct StreamGuard {
    StreamGuard() { raiseFlag(g_streamLock); }
    ~StreamGuard() { g_streamLock.store(false); }
};

// Rows every 8 steps; between them the values change linearly.
int8_t lerpRow(const int8_t (*rows)[5], int p, int col)
{
    // On a row boundary k is 0 and the same row is read twice, so the last p does not reach past
    // the table.
    int r = p / 8, k = p % 8;
    double a = rows[r][col], b = rows[r + (k ? 1 : 0)][col];
    return int8_t(std::lround(a + (b - a) * k / 8.0));
}

void makePanTables()
{
    static const int8_t rear[9][5] = {{127, 0},  {119, -31}, {111, -42}, {104, -50}, {96, -56},
                                      {89, -60}, {82, -63},  {74, -66},  {67, -67}};
    for (int p = 0; p <= 128; ++p) {
        int8_t* e = g_panStereo[p];
        if (p <= 64) {
            // Constant power: the squares of the two weights add up to 127 squared. Pan 0 gives 90
            // and 90, pan 64 gives 127 and 0.
            e[0] = int8_t(std::lround(127.0 * std::sqrt((1.0 + p / 64.0) / 2.0)));
            e[1] = int8_t(std::lround(127.0 * std::sqrt((1.0 - p / 64.0) / 2.0)));
        } else {
            // Behind the listener the far side turns negative, that is, inverted. Pan 68 lies
            // halfway between the first two rows and gives 123 and -16.
            e[0] = lerpRow(rear, p - 64, 0);
            e[1] = lerpRow(rear, p - 64, 1);
        }
        e[2] = e[3] = e[4] = e[5] = 90;
        // Buses 6 and 7 take the reverb level, which does not depend on pan.
        e[6] = e[7] = 127;
    }
    // Buses 0, 1, 2, 4, 5 of the left half.
    static const int8_t six[17][5] = {{0, 0, 127, 0, 0}, {64, 0, 110, 0, 0}, {90, 0, 90, 0, 0},  {110, 0, 64, 0, 0},
                                      {127, 0, 0, 0, 0}, {116, 0, 52, 0, 0}, {110, 0, 64, 0, 0}, {100, 0, 0, 78, 0},
                                      {90, 0, 0, 90, 0}, {78, 0, 0, 100, 0}, {64, 0, 0, 110, 0}, {45, 0, 0, 119, 0},
                                      {0, 0, 0, 127, 0}, {0, 0, 0, 119, 45}, {0, 0, 0, 110, 64}, {0, 0, 0, 100, 78},
                                      {0, 0, 0, 90, 90}};
    for (int p = 0; p <= 128; ++p) {
        int8_t* e = g_panSix[p];
        e[0] = lerpRow(six, p, 0);
        e[1] = lerpRow(six, p, 1);
        e[2] = lerpRow(six, p, 2);
        e[3] = 90;
        e[4] = lerpRow(six, p, 3);
        e[5] = lerpRow(six, p, 4);
        e[6] = e[7] = 127;
    }
    // The right half mirrors the left: pan 192 copies 64 and swaps each left and right bus. Buses
    // 2 and 3 have no side and stay as they are.
    for (int p = 129; p < 256; ++p) {
        std::memcpy(g_panStereo[p], g_panStereo[256 - p], kBuses);
        std::swap(g_panStereo[p][0], g_panStereo[p][1]);
        std::memcpy(g_panSix[p], g_panSix[256 - p], kBuses);
        std::swap(g_panSix[p][0], g_panSix[p][1]);
        std::swap(g_panSix[p][4], g_panSix[p][5]);
    }
    g_tablesMade = true;
}

// A squared curve over the byte range: 255 gives 32766, while 128 gives 8256, about a quarter of
// it.
int32_t levelGain(uint32_t byte)
{
    int32_t x = int32_t(byte * 257) / 2;
    int32_t v = 2 * int32_t((int64_t(x) * x) / 65536);
    return v > 32767 ? 32767 : v;
}

void computeGains(MixChannel& c)
{
    if (!g_tablesMade)
        makePanTables();
    const int8_t* row = (g_channels == 6 ? g_panSix : g_panStereo)[c.pan];
    int32_t V = levelGain(c.volume), R = levelGain(c.reverb);
    for (uint32_t i = 0; i < kBuses; ++i) {
        // Multiplying the byte by 257 repeats it in both halves of a 16-bit word, so 127 becomes
        // 32639, close to full scale, and the sign is kept.
        int32_t P = int16_t(uint16_t(uint8_t(row[i]) * 257));
        int32_t g = ((i < 6 ? V : R) * P) >> 16;
        c.gain[i] = int16_t(sat16(2 * g) >> (c.sound->gainShift & 15));
    }
    // The increment is in 1/512 samples per output frame. A rateStep of 0x02000000 at pitch
    // 0x10000 gives 512, then (512 + 4) / 8 = 64, an eighth of a sample.
    uint64_t inc = ((uint64_t(c.pitch) * c.sound->rateStep >> 32) + 4) / 8;
    c.inc = int32_t(inc > AUDIO_MAX_INCREMENT ? AUDIO_MAX_INCREMENT : inc);
    // Each frame averages four reads spread over its step, at 0, 1/4, 1/2 and 3/4 of it. The floor
    // of half a sample makes slow sounds blend into the following sample instead of moving in
    // stairs.
    c.d2 = c.inc / 2 > 256 ? c.inc / 2 : 256;
    c.d3 = c.d2 / 2;
    c.d4 = c.d2 + c.d3;
}

// Leaves the queue and `next` alone, so the pass can use it to move on to another sound. The
// fields must be set before computeGains, and the position after it, because it needs the new
// increment.
void makeCurrent(MixChannel& c, const Settings& s)
{
    c.sound = s.sound;
    c.pan = s.pan;
    c.volume = s.volume;
    c.reverb = s.reverb;
    c.pitch = s.pitch;
    c.width = s.sound->width ? 1 : 0;
    uint32_t count = s.sound->sampleCount;
    if (count > AUDIO_MAX_SAMPLES)
        count = AUDIO_MAX_SAMPLES; // keeps the position within 32 bits
    c.end = audio_SoundData(s.sound) + uint64_t(count) * (c.width ? 2 : 1);
    computeGains(c);
    // One increment before the first sample, since mixing advances before it reads. With 1000
    // samples and an increment of 1024 this is -513024; the first frame moves to -512000, which is
    // index -1000.
    c.pos = -int32_t(count * 512) - c.inc;
}

void startOnce(MixChannel& c, const Settings& s)
{
    makeCurrent(c, s);
    c.qRead = c.qWrite = 0;
    // Only this makes it a one-shot: when the sound ends, the channel falls back to silence.
    c.next = Settings{silent(), kPitchStop, 0, 0, 0};
}

void stopChannel(MixChannel& c) { startOnce(c, Settings{silent(), kPitchStop, 0, 0, 0}); }

uint32_t identity(const AudioSound* s) { return uint32_t(reinterpret_cast<uintptr_t>(s)); }
// The low 32 address bits, cut to a multiple of 64, leave room for the channel number: a sound at
// 0x12345678 on channel 5 gives 0x12345645. The handle names a sound and a channel, not one start,
// so the same sound played there again answers to the old handle.
AudioHandle handleOf(const AudioSound* s, uint32_t ch) { return (identity(s) & ~63u) + ch; }

// Call it under a BusyGuard, or the pass may change the sound during the test. Handles of ended,
// stopped or replaced sounds give null.
MixChannel* channelOf(AudioHandle h)
{
    uint32_t ch = h & 63;
    if (h == 0 || ch >= AUDIO_CHANNELS)
        return nullptr;
    MixChannel& c = g_ch[ch];
    if (c.sound == silent() || (identity(c.sound) & ~63u) != (h & ~63u))
        return nullptr;
    return &c;
}

// Null gives false; anything else must be a sound and the channel must exist.
bool checkStart(const AudioSound* s, uint32_t channel)
{
    if (!s)
        return false;
    if (!audio_IsSound(s) || reinterpret_cast<uintptr_t>(s) % 4)
        audiomgr_Fatal("AUDIOMGR: Invalid Sound Pointer");
    if (channel >= AUDIO_CHANNELS)
        audiomgr_Fatal("AUDIOMGR: Bad Channel Register");
    return true;
}

Settings settings(const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb, uint32_t pitch)
{
    // Values are cut to their low byte, not clamped: a volume of 256 becomes 0.
    return Settings{s, pitch, uint8_t(pan), uint8_t(volume), uint8_t(reverb)};
}

uint32_t g_turns = 0; // sounds made current by the pass itself

int32_t readSample(const uint8_t* end, int32_t at, uint32_t width)
{
    // The shift rounds down, so -1 still falls in the last sample (index -1) and 0 is the first
    // guard sample.
    int32_t idx = at >> 9;
    if (idx > int32_t(AUDIO_GUARD_SAMPLES) - 1)
        idx = AUDIO_GUARD_SAMPLES - 1; // a high pitch must not read past the guard samples
    if (width) {
        int16_t v;
        std::memcpy(&v, end + int64_t(idx) * 2, 2);
        return v;
    }
    return int8_t(end[idx]);
}

// One channel's value for this frame; false when it has nothing to play.
bool channelValue(MixChannel& c, int32_t* out)
{
    c.pos += c.inc;
    // A queue of empty sounds must not spin the timer thread.
    for (int turns = 0; c.pos >= 0; ++turns) {
        // The limit leaves room for a full queue and the `next` sound; going beyond it means that
        // nothing holds a sample to play.
        if (turns > int(AUDIO_QUEUE_SIZE) + 1) {
            stopChannel(c);
            return false;
        }
        ++g_turns;
        // Queued sounds come before `next`, so one queued behind a loop interrupts it, and the
        // loop starts again once the queue is empty.
        if (c.qRead != c.qWrite) {
            Settings s = c.queue[c.qRead];
            c.qRead = (c.qRead + 1) % AUDIO_QUEUE_SIZE;
            makeCurrent(c, s);
        } else {
            makeCurrent(c, c.next);
        }
        if (c.sound == silent())
            return false;
        // Moves from the start position onto the first sample. An empty sound lands on 0 here,
        // which sends the loop round again.
        c.pos += c.inc;
    }
    int32_t p = c.pos;
    int32_t sum = readSample(c.end, p, c.width) + readSample(c.end, p + c.d2, c.width) +
        readSample(c.end, p + c.d3, c.width) + readSample(c.end, p + c.d4, c.width);
    *out = c.width ? sum >> 2 : sum * 64;
    return true;
}

// The pass runs channel by channel over a block of frames, then finishes each
// frame (bass filter, delay, reverb, output). Each bus still takes its channels'
// shares in channel order, so the saturation is the same as frame by frame.
constexpr uint32_t kBlock = 256;
alignas(16) int16_t g_blockBus[kBuses][kBlock];
alignas(16) int16_t g_blockValue[kBlock];
int32_t g_voiceValue[kBlock]; // channel 0's value, or INT32_MIN while it has none

// bus += (gain x v) >> 16, saturating: eight 16-bit lanes at once where SSE2 is there.
inline void addShare(int16_t* bus, int16_t gain, const int16_t* v, uint32_t frames)
{
    // Idle buses, such as the reverb bus of a dry sound, cost nothing.
    if (gain == 0)
        return;
    uint32_t f = 0;
#if defined(__SSE2__)
    __m128i g = _mm_set1_epi16(gain);
    for (; f + 8 <= frames; f += 8) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bus + f));
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + f));
        // The high half of the signed product equals the shift by 16 below, and the add saturates
        // alike, so vector lanes and leftover frames give the same result.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bus + f), _mm_adds_epi16(b, _mm_mulhi_epi16(g, x)));
    }
#endif
    for (; f < frames; ++f)
        bus[f] = int16_t(sat16(bus[f] + ((gain * v[f]) >> 16)));
}

void addShares(const int16_t* gain, uint32_t from, uint32_t to)
{
    const int16_t* v = g_blockValue + from;
    uint32_t n = to - from;
    // Only the buses that reach the output: stereo uses 0, 1, 3 and the reverb
    // bus 7; six channels add 2, 4 and 5. Bus 6 is never heard.
    addShare(g_blockBus[0] + from, gain[0], v, n);
    addShare(g_blockBus[1] + from, gain[1], v, n);
    addShare(g_blockBus[3] + from, gain[3], v, n);
    addShare(g_blockBus[7] + from, gain[7], v, n);
    if (g_channels == 6) {
        addShare(g_blockBus[2] + from, gain[2], v, n);
        addShare(g_blockBus[4] + from, gain[4], v, n);
        addShare(g_blockBus[5] + from, gain[5], v, n);
    }
}

void mixChannel(uint32_t ch, uint32_t frames)
{
    MixChannel& c = g_ch[ch];
    int16_t gain[kBuses];
    // A private copy, because channelValue may overwrite c.gain when a sound ends, while frames
    // already in the block still have to be added with the old gains.
    std::memcpy(gain, c.gain, sizeof gain);
    uint32_t from = 0, f = 0, turns = g_turns;
    for (; f < frames; ++f) {
        int32_t value = 0;
        int32_t p = c.pos + c.inc;
        // d4 is the farthest of the four reads, so when it is still negative all of them lie
        // before the end and need no clamp.
        if (p < 0 && p + c.d4 < 0) {
            // Within the sound's data, no end and no guard samples to reach.
            c.pos = p;
            if (c.width) {
                const int16_t* e = reinterpret_cast<const int16_t*>(c.end);
                value = (e[p >> 9] + e[(p + c.d2) >> 9] + e[(p + c.d3) >> 9] + e[(p + c.d4) >> 9]) >> 2;
            } else {
                const int8_t* e = reinterpret_cast<const int8_t*>(c.end);
                value = (e[p >> 9] + e[(p + c.d2) >> 9] + e[(p + c.d3) >> 9] + e[(p + c.d4) >> 9]) * 64;
            }
            g_blockValue[f] = int16_t(value);
            if (ch == 0)
                g_voiceValue[f] = value;
            continue;
        }
        // The position has not been moved yet on this path; channelValue adds the increment
        // itself.
        bool playing = channelValue(c, &value);
        g_blockValue[f] = int16_t(value);
        if (g_turns != turns) {
            // A new sound from this frame on: the frames before keep their gains.
            addShares(gain, from, f);
            std::memcpy(gain, c.gain, sizeof gain);
            from = f;
            turns = g_turns;
        }
        // The shares up to this frame were just added and `from` equals f, so the final addShares
        // covers no frames. g_voiceValue keeps its "none" mark for the rest of the block.
        if (!playing)
            break;
        if (ch == 0)
            g_voiceValue[f] = value;
    }
    addShares(gain, from, f);
}

// Must run once per output frame and in order, since g_frame selects the history, delay and reverb
// slots.
void finishFrame(uint32_t f, uint8_t* out)
{
    uint32_t n = g_frame;
    if (g_voiceValue[f] != INT32_MIN && g_voiceValue[f] > g_follower)
        ++g_follower;
    int32_t bus[kBuses];
    for (uint32_t i = 0; i < kBuses; ++i)
        bus[i] = sat16(2 * g_blockBus[i][f]);
    int16_t* hist = g_history[n & 127];
    for (uint32_t i = 0; i < 4; ++i) {
        int32_t h = sat16(bus[i] + 64) >> 7;
        // The slot still holds the value of 128 frames ago. It leaves the sum before the new one
        // takes its place.
        g_sums[i] = sat16(sat16(g_sums[i] - hist[i]) + h);
        hist[i] = int16_t(h);
    }
    int16_t* dl = g_delay[n & 63];
    int32_t D[kBuses];
    for (uint32_t i = 0; i < kBuses; ++i) {
        // Read before writing: the slot holds the bus as it was 64 frames ago.
        D[i] = dl[i];
        dl[i] = int16_t(bus[i]);
    }
    int32_t rv[2];
    // The reverb is fed from the delayed bus 7, so its output is in step with the delayed fronts
    // it is added to.
    reverb_Frame(reverb_GetPreset(g_reverbPreset.load(std::memory_order_relaxed)), D[7], n, rv);
    D[0] = sat16(D[0] + rv[0]);
    D[1] = sat16(D[1] + rv[1]);
    int32_t o[6];
    uint32_t count;
    if (g_channels == 6) {
        // The fourth output carries just the bass part of bus 3; the other five are full range.
        o[0] = D[0], o[1] = D[1], o[2] = D[2], o[3] = g_sums[3], o[4] = D[4], o[5] = D[5];
        count = 6;
    } else {
        // In stereo each side gives up its own bass and takes that of bus 3, whose weight is 90 at
        // every pan, so low notes come equally from both speakers.
        o[0] = sat16(sat16(D[0] - g_sums[0]) + g_sums[3]);
        o[1] = sat16(sat16(D[1] - g_sums[1]) + g_sums[3]);
        count = 2;
    }
    for (uint32_t i = 0; i < count; ++i) {
        out[2 * i] = uint8_t(o[i] & 0xFF);
        out[2 * i + 1] = uint8_t((o[i] >> 8) & 0xFF);
    }
    // Publishes the level every 1024 frames, and also right after the first frame following a
    // reset.
    if (n % 1024 == 0) {
        g_voiceLevel.store(uint32_t(g_follower < 0 ? 0 : g_follower));
        g_follower = 0;
    }
    g_frame = n + 1;
}

// Takes at most kBlock frames, the size of the bus and value arrays.
void mixBlock(uint8_t* out, uint32_t frames)
{
    std::memset(g_blockBus, 0, sizeof g_blockBus);
    for (uint32_t f = 0; f < frames; ++f)
        g_voiceValue[f] = INT32_MIN;
    for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch)
        if (g_ch[ch].sound != silent())
            mixChannel(ch, frames);
    for (uint32_t f = 0; f < frames; ++f, out += g_frameBytes)
        finishFrame(f, out);
}

void resetState()
{
    std::memset(g_history, 0, sizeof g_history);
    std::memset(g_sums, 0, sizeof g_sums);
    std::memset(g_delay, 0, sizeof g_delay);
    reverb_Clear();
    g_frame = 0;
    g_follower = 0;
    g_voiceLevel.store(0);
}

void stopAllChannels()
{
    for (int ch = AUDIO_CHANNELS - 1; ch >= 0; --ch)
        stopChannel(g_ch[ch]);
}

// Main thread, under the stream lock: fills the next block pair and queues it.
void queuePair(uint32_t pair)
{
    const AudioSound* l = reinterpret_cast<const AudioSound*>(g_streamBlocks[pair][0]);
    const AudioSound* r = reinterpret_cast<const AudioSound*>(g_streamBlocks[pair][1]);
    // Pans 64 and 192 are hard left and right. Each call drops its own busy flag on return, so
    // only the caller's stream lock stops a pass from running between the two and starting one
    // side early.
    audiomgr_QueueChannel(1, l, 64, g_streamVolume, 0, 0x10000);
    audiomgr_QueueChannel(2, r, 192, g_streamVolume, 0, 0x10000);
}

void streamHeader(uint8_t* b, uint32_t count, uint8_t shift, uint8_t width)
{
    AudioSound* s = reinterpret_cast<AudioSound*>(b);
    std::memcpy(s->magic, "AUD1", 4);
    s->sampleCount = count;
    s->rateStep = AUDIO_RATE_44100;
    s->gainShift = shift;
    s->reserved13 = s->reserved14 = 0;
    s->width = width;
}

// Gives every channel a valid sound before first use. The tables come first because stopping a
// channel computes gains from them.
struct StaticInit {
    StaticInit()
    {
        makePanTables();
        reverb_ResetPresets();
        for (MixChannel& c : g_ch)
            stopChannel(c);
    }
} g_staticInit;

void onActivate(uint32_t active)
{
    if (active)
        audiomgr_Resume();
    else
        audiomgr_Pause();
}

void onWindowShutdown() { audio_Shutdown(); }

} // namespace

uint32_t audiomgr_VoiceLevel() { return g_voiceLevel.load(); }
uint32_t audiomgr_BytesPerFrame() { return g_frameBytes; }
uint32_t audio_IsOn() { return g_audioOn; }

int32_t audio_Init()
{
    sys_SetActivateCallback(onActivate);
    sys_SetTimerWorkCallback(dsnd_Feed);
    sys_SetWindowShutdownCallback(onWindowShutdown);
    audiomgr_LoadReverb();
    // Keeps passes out during setup; the guard below also waits for one already running, as the
    // frame size must not change in the middle of a pass.
    g_enabled.store(false);
    {
        BusyGuard g;
        resetState();
        stopAllChannels();
        // Any mode other than 6 means stereo.
        g_channels = audio_OutputMode == 6 ? 6 : 2;
        g_frameBytes = 2 * g_channels;
    }
    // With an inactive window the output is left to audiomgr_Resume, which makes it on activation.
    if (sys_Block.active.load())
        dsnd_Init();
    g_busy.store(false);
    g_streamLock.store(false);
    // Comes last, when channels, frame size and flags are ready for a pass.
    g_enabled.store(true);
    g_audioOn = 1;
    return 0;
}

int32_t audio_Shutdown()
{
    dsnd_Release();
    g_audioOn = 0;
    return 0;
}

int32_t audio_SetReverb(uint32_t preset)
{
    // An unknown preset is ignored and the old one stays, with the same return value.
    if (preset < REVERB_PRESETS)
        g_reverbPreset.store(preset);
    return 0;
}

AudioHandle audio_PlayOnChannel(uint32_t channel, const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb,
                                uint32_t pitch)
{
    if (!checkStart(s, channel))
        return 0;
    BusyGuard g;
    startOnce(g_ch[channel], settings(s, pan, volume, reverb, pitch));
    return handleOf(s, channel);
}

AudioHandle audio_PlaySound(const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb, uint32_t pitch)
{
    // Channel 10 only satisfies the range test here; the real channel is chosen below.
    if (!checkStart(s, 10))
        return 0;
    uint32_t chosen;
    {
        BusyGuard g;
        uint32_t lowest = 256;
        // Idle channels have volume 0, so they go before audible ones; with none idle, the
        // quietest sound is replaced. Among equals, a channel already holding this sound wins,
        // then the highest number. Channels below 10 are never taken.
        for (uint32_t ch = 10; ch < AUDIO_CHANNELS; ++ch)
            if (g_ch[ch].volume < lowest)
                lowest = g_ch[ch].volume;
        chosen = AUDIO_CHANNELS;
        for (uint32_t ch = 10; ch < AUDIO_CHANNELS && chosen == AUDIO_CHANNELS; ++ch)
            if (g_ch[ch].volume == lowest && g_ch[ch].sound == s)
                chosen = ch;
        for (uint32_t ch = AUDIO_CHANNELS - 1; ch >= 10 && chosen == AUDIO_CHANNELS; --ch)
            if (g_ch[ch].volume == lowest)
                chosen = ch;
    }
    return audio_PlayOnChannel(chosen, s, pan, volume, reverb, pitch);
}

AudioHandle audio_PlayLooped(const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb, uint32_t pitch,
                             uint32_t channel)
{
    if (!checkStart(s, channel))
        return 0;
    BusyGuard g;
    MixChannel& c = g_ch[channel];
    Settings st = settings(s, pan, volume, reverb, pitch);
    // Naming itself as `next` makes the sound repeat until the channel is stopped or given another
    // sound.
    c.next = st;
    makeCurrent(c, st);
    c.qRead = c.qWrite = 0;
    return handleOf(s, channel);
}

AudioHandle audiomgr_QueueChannel(uint32_t channel, const AudioSound* s, uint32_t pan, uint32_t volume, uint32_t reverb,
                                  uint32_t pitch)
{
    if (!checkStart(s, channel))
        return 0;
    BusyGuard g;
    MixChannel& c = g_ch[channel];
    Settings st = settings(s, pan, volume, reverb, pitch);
    // An idle channel starts the sound at once, so a first block does not count as queued.
    if (c.sound == silent()) {
        startOnce(c, st);
        return handleOf(s, channel);
    }
    // One slot stays free, since a full ring would look like an empty one. The unsigned difference
    // wraps properly only if the queue size is a power of two. A full queue refuses the sound and
    // returns 0.
    if ((c.qWrite - c.qRead) % AUDIO_QUEUE_SIZE == AUDIO_QUEUE_SIZE - 1)
        return 0;
    c.queue[c.qWrite] = st;
    c.qWrite = (c.qWrite + 1) % AUDIO_QUEUE_SIZE;
    return handleOf(s, channel);
}

AudioHandle audio_SetChannel(AudioHandle h, uint32_t pan, uint32_t volume, uint32_t reverb, uint32_t pitch)
{
    BusyGuard g;
    MixChannel* c = channelOf(h);
    if (!c)
        return 0;
    // A loop must carry the new settings into its following rounds; a one-shot keeps its silent
    // `next`. Sounds already queued keep the settings they came with.
    if (c->next.sound != silent()) {
        c->next.pan = uint8_t(pan);
        c->next.volume = uint8_t(volume);
        c->next.reverb = uint8_t(reverb);
        c->next.pitch = pitch;
    }
    c->pan = uint8_t(pan);
    c->volume = uint8_t(volume);
    c->reverb = uint8_t(reverb);
    c->pitch = pitch;
    // Recovers the start position from the data length, without the increment: 1000 samples give
    // -512000.
    int32_t start = -int32_t(uint32_t(c->end - audio_SoundData(c->sound)) / (c->width ? 2u : 1u) * 512);
    bool unplayed = c->pos < start;
    computeGains(*c);
    // A sound not yet mixed still stands at its start minus the old increment;
    // a smaller new one would read its first frame ahead of the samples.
    if (unplayed)
        c->pos = start - c->inc;
    return h;
}

AudioHandle audio_StopChannel(AudioHandle h)
{
    BusyGuard g;
    MixChannel* c = channelOf(h);
    if (!c)
        return 0;
    stopChannel(*c);
    return h;
}

AudioHandle audio_IsPlaying(AudioHandle h)
{
    BusyGuard g;
    return channelOf(h) ? h : 0;
}

int32_t audio_StopAll()
{
    BusyGuard g;
    stopAllChannels();
    return 0;
}

int32_t audio_SetStreamVolume(uint32_t volume)
{
    // Applies to pairs queued from now on; those already waiting keep their volume.
    g_streamVolume = volume > 255 ? 255 : volume;
    return 0;
}

void audiomgr_QueueStreamAdpcm(uint32_t n, const void* src, uint32_t srcBytes)
{
    if (n < 1 || n > AUDIO_STREAM_MAX_ADPCM || !src)
        return;
    // Rounds up, because a partly used block still has to be present and is decoded whole.
    uint32_t blocks = (n + AUDIO_ADPCM_BLOCK_SAMPLES - 1) / AUDIO_ADPCM_BLOCK_SAMPLES;
    if (srcBytes < blocks * AUDIO_STREAM_ADPCM_BLOCK)
        return;
    // Held through the decoding as well, so passes return no data until the pair is queued.
    StreamGuard lock;
    uint32_t pair = g_streamPair;
    g_streamPair = (g_streamPair + 1) % AUDIO_STREAM_PAIRS;
    const uint8_t* in = static_cast<const uint8_t*>(src);
    int16_t last[2] = {0, 0};
    for (uint32_t side = 0; side < 2; ++side) {
        uint8_t* b = g_streamBlocks[pair][side];
        streamHeader(b, n, 0, 1);
        uint8_t* out = b + AUDIO_SOUND_HEADER;
        uint32_t k = 0;
        auto put = [&](int16_t v) {
            std::memcpy(out + 2 * k++, &v, 2);
            last[side] = v;
        };
        for (uint32_t blk = 0; blk < blocks; ++blk) {
            const uint8_t* B = in + blk * AUDIO_STREAM_ADPCM_BLOCK;
            const uint8_t* hdr = B + 4 * side;
            int32_t index = int8_t(hdr[2]);
            // The step index comes from the data and is held to 0..88, the range of the ADPCM step
            // table.
            AdpcmState st{int16_t(uint16_t(hdr[0] | (hdr[1] << 8))), index < 0 ? 0 : index > 88 ? 88 : index};
            // The header's predictor is itself the first sample, so a block yields 1 + 127 * 8 =
            // 1017 samples per side.
            put(int16_t(st.predictor));
            for (uint32_t grp = 0; grp < 127; ++grp) {
                // After two 4-byte headers the sides alternate in groups of 4 bytes. The low
                // nibble of each byte comes first.
                const uint8_t* g = B + 8 + grp * 8 + 4 * side;
                for (uint32_t j = 0; j < 4; ++j) {
                    put(audio_AdpcmStep(&st, g[j] & 15));
                    put(audio_AdpcmStep(&st, g[j] >> 4));
                }
            }
        }
        // Repeating the last sample lets reads past the end hold the level instead of clicking.
        for (uint32_t j = 0; j < AUDIO_GUARD_SAMPLES; ++j)
            put(last[side]);
    }
    queuePair(pair);
}

void audiomgr_QueueStreamPcm8(uint32_t bytes, const void* src, uint32_t shiftLeft, uint32_t shiftRight)
{
    if (bytes < 4 || bytes > 2048 || !src)
        return;
    // Two bytes make a frame, left then right; an odd last byte is dropped.
    uint32_t frames = bytes / 2;
    StreamGuard lock;
    uint32_t pair = g_streamPair;
    g_streamPair = (g_streamPair + 1) % AUDIO_STREAM_PAIRS;
    const uint8_t* in = static_cast<const uint8_t*>(src);
    for (uint32_t side = 0; side < 2; ++side) {
        uint8_t* b = g_streamBlocks[pair][side];
        streamHeader(b, frames, uint8_t((side ? shiftRight : shiftLeft) & 15), 0);
        uint8_t* out = b + AUDIO_SOUND_HEADER;
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = uint8_t(in[2 * i + side] - 128);
        for (uint32_t j = 0; j < AUDIO_GUARD_SAMPLES; ++j)
            out[frames + j] = out[frames - 1];
    }
    queuePair(pair);
}

uint32_t audiomgr_GetStreamFill()
{
    BusyGuard g;
    // Channel 1 speaks for both sides, as pairs are queued together. The block now playing is not
    // counted.
    return (g_ch[1].qWrite - g_ch[1].qRead) % AUDIO_QUEUE_SIZE;
}

void audiomgr_StopStream()
{
    // Both sides stop within one locked stretch, so no pass hears one without the other.
    StreamGuard lock;
    BusyGuard g;
    stopChannel(g_ch[1]);
    stopChannel(g_ch[2]);
}

uint32_t audiomgr_Mix(void* start, uint32_t len)
{
    // Must be raised before the flags are read, and lowered on every way out, or raiseFlag would
    // wait for ever.
    g_inPass.store(true);
    if (!g_enabled.load() || g_busy.load() || g_streamLock.load() || !start) {
        g_inPass.store(false);
        return 0;
    }
    // Only whole frames are written: 1026 bytes in stereo give 256 frames and a result of 1024.
    uint32_t frames = len / g_frameBytes;
    uint8_t* out = static_cast<uint8_t*>(start);
    for (uint32_t done = 0; done < frames;) {
        // For example, 600 frames run as blocks of 256, 256 and 88.
        uint32_t n = frames - done < kBlock ? frames - done : kBlock;
        mixBlock(out, n);
        out += n * g_frameBytes;
        done += n;
    }
    g_inPass.store(false);
    return frames * g_frameBytes;
}

// After audio_Shutdown g_audioOn is 0, so activating the window makes no new output and only calls
// dsnd_Restore.
void audiomgr_Resume()
{
    // A window that was inactive when the mixer started has no output yet: make it now.
    if (g_audioOn && !dsnd_IsReady())
        dsnd_Init();
    else
        dsnd_Restore();
}
void audiomgr_Pause() {}
