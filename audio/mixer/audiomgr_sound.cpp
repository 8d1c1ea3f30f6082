/*
 * Turns sound images, in memory or read from disk, into playable sounds. Loading runs through
 * audiomgr_LoadSound into audiomgr_ConvertSound, which picks a converter by the first four bytes
 * and, for WAVE data, by the bit depth. Each converter checks its sizes before it writes and
 * finishes with the guard samples. The result is the image itself or a new block;
 * audiomgr_LoadSound compares the two pointers to decide whether to free the image.
 */
#include "audio/mixer/audiomgr_sound.h"

#include "audio/mixer/audiomgr_fatal.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"

#include <cstring>
#include <deque>
#include <string>

namespace {

constexpr int16_t kAdpcmSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int8_t kAdpcmIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t rd32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Leaves byte 14 alone: in place it keeps the image's value, so a caller with a new block has to
// set it.
void writeHeader(uint8_t* img, uint32_t count, uint32_t rate, uint8_t shift, uint8_t width)
{
    AudioSound* s = reinterpret_cast<AudioSound*>(img);
    std::memcpy(s->magic, "AUD1", 4);
    s->sampleCount = count;
    s->rateStep = rate;
    s->gainShift = shift;
    s->reserved13 = 0;
    s->width = width;
}

// Guard samples: the first four again behind the last (the sound's start when it is shorter).
void writeGuards(uint8_t* img, uint32_t count, uint32_t width)
{
    uint8_t* d = img + AUDIO_SOUND_HEADER;
    uint32_t bps = width ? 2 : 1;
    // A sound of 3 samples gets samples 0, 1, 2, 0 as guards. The count must not be zero, and the
    // samples must already be in place.
    for (uint32_t i = 0; i < AUDIO_GUARD_SAMPLES; ++i)
        std::memcpy(d + (uint64_t(count) + i) * bps, d + (i % count) * bps, bps);
}

// Block names must outlive their blocks: decoded sounds keep a copy of the file name.
const char* internName(const char* name)
{
    // A deque does not move its strings when it grows at the end, so pointers handed out earlier
    // stay valid; a vector could move them. A repeated name reuses its first copy.
    static std::deque<std::string> names;
    std::string n = name ? name : "AudioWav";
    for (const std::string& s : names)
        if (s == n)
            return s.c_str();
    names.push_back(n);
    return names.back().c_str();
}

int32_t convertSamp(uint8_t* img, uint32_t size, const char* name, AudioSound** out)
{
    uint32_t count = rd32(img + 4);
    if (count == 0 || count > AUDIO_MAX_SAMPLES)
        return AUDIO_LOAD_UNKNOWN;
    // Only the samples must fit here. With count 100, an image of 118 bytes passes (116 needed)
    // but lacks the 120 that include the guards, so it is copied out below.
    if (uint64_t(AUDIO_SOUND_HEADER) + count > size)
        return AUDIO_LOAD_TRUNCATED;
    uint32_t rate = rd32(img + 8);
    uint8_t shift = img[12];
    uint8_t* dst = img;
    // The guard samples need four bytes behind the data; a tight image is copied out.
    if (audio_SoundBytes(count, 0) > size) {
        dst = static_cast<uint8_t*>(mem_GetMemEx(uint32_t(audio_SoundBytes(count, 0)), 16, 0, internName(name)));
        if (!dst)
            return AUDIO_LOAD_NO_MEMORY;
        dst[14] = img[14];
    }
    // Unsigned to signed: 128 becomes 0, 255 becomes 127 and 0 becomes -128.
    for (uint32_t i = 0; i < count; ++i)
        dst[AUDIO_SOUND_HEADER + i] = uint8_t(img[AUDIO_SOUND_HEADER + i] - 128);
    writeHeader(dst, count, rate, shift, 0);
    writeGuards(dst, count, 0);
    *out = reinterpret_cast<AudioSound*>(dst);
    return AUDIO_LOAD_OK;
}

struct WaveInfo {
    bool haveFmt = false, haveFact = false;
    uint32_t channels = 0, rate = 0, bits = 0, factCount = 0;
    uint32_t dataOff = 0, dataSize = 0;
};

// Stops at the first non-empty data chunk, so fmt and fact count only when they come before it.
// The position is 64-bit, so a huge chunk length can't wrap past the size checks.
int32_t walkWave(const uint8_t* img, uint32_t size, WaveInfo* w)
{
    uint64_t pos = 12;
    for (int chunk = 0; chunk < 12; ++chunk) {
        if (pos + 8 > size)
            return AUDIO_LOAD_TRUNCATED;
        const uint8_t* c = img + pos;
        uint32_t len = rd32(c + 4);
        // Only the container's 12 header bytes are skipped, so the chunks inside it are walked
        // like the others.
        if (!std::memcmp(c, "RIFF", 4) || !std::memcmp(c, "LIST", 4)) {
            pos += 12;
            continue;
        }
        if (!std::memcmp(c, "fmt ", 4)) {
            if (w->haveFmt)
                return AUDIO_LOAD_UNKNOWN;
            if (len < 16 || pos + 8 + 16 > size)
                return AUDIO_LOAD_TRUNCATED;
            w->haveFmt = true;
            w->channels = rd16(c + 10);
            w->rate = rd32(c + 12);
            w->bits = rd16(c + 22);
        } else if (!std::memcmp(c, "fact", 4)) {
            if (len < 4 || pos + 8 + 4 > size)
                return AUDIO_LOAD_TRUNCATED;
            w->haveFact = true;
            w->factCount = rd32(c + 8);
        } else if (!std::memcmp(c, "data", 4) && len != 0) {
            if (!w->haveFmt)
                return AUDIO_LOAD_UNKNOWN;
            if (pos + 8 + len > size)
                return AUDIO_LOAD_TRUNCATED;
            w->dataOff = uint32_t(pos + 8);
            w->dataSize = len;
            return AUDIO_LOAD_OK;
        } else if (len > 2048) {
            return AUDIO_LOAD_UNKNOWN;
        }
        pos += 8 + uint64_t(len);
    }
    return AUDIO_LOAD_UNKNOWN;
}

int32_t convertPcm(uint8_t* img, const WaveInfo& w, AudioSound** out)
{
    uint32_t step = w.channels == 1 ? 1 : 2; // any other count is taken as two
    uint32_t width = w.bits == 16 ? 1 : 0;
    uint32_t bps = width ? 2 : 1;
    // 400 bytes of 16-bit stereo give 100 samples; an incomplete last frame is dropped.
    uint32_t count = w.dataSize / (bps * step);
    if (count == 0 || count > AUDIO_MAX_SAMPLES)
        return AUDIO_LOAD_UNKNOWN;
    // In place: the header and the samples start below the data and never overtake it.
    if (audio_SoundBytes(count, width) > uint64_t(w.dataOff) + w.dataSize || w.dataOff < AUDIO_SOUND_HEADER)
        return AUDIO_LOAD_TRUNCATED;
    uint8_t* dst = img + AUDIO_SOUND_HEADER;
    const uint8_t* src = img + w.dataOff;
    // The order must be ascending because source and destination share the image. Of a stereo
    // frame the first channel is kept, the second dropped.
    for (uint32_t i = 0; i < count; ++i) {
        if (width) {
            dst[2 * i] = src[2 * i * step];
            dst[2 * i + 1] = src[2 * i * step + 1];
        } else {
            dst[i] = uint8_t(src[i * step] - 128);
        }
    }
    writeHeader(img, count, audio_RateStep(w.rate), 0, uint8_t(width));
    writeGuards(img, count, width);
    *out = reinterpret_cast<AudioSound*>(img);
    return AUDIO_LOAD_OK;
}

int32_t convertAdpcm(const uint8_t* img, const WaveInfo& w, const char* name, AudioSound** out)
{
    if (w.channels != 1 || !w.haveFact)
        return AUDIO_LOAD_UNKNOWN;
    uint32_t count = w.factCount;
    if (count == 0 || count > AUDIO_MAX_SAMPLES)
        return AUDIO_LOAD_UNKNOWN;
    // The byte that holds the last sample must lie within the data.
    uint32_t last = count - 1;
    uint64_t block = last / AUDIO_ADPCM_BLOCK_SAMPLES, j = last % AUDIO_ADPCM_BLOCK_SAMPLES;
    // A block is 4 header bytes holding the first sample, then two samples a byte. Count 1017
    // gives j = 1016 and needs 4 + 507 + 1 = 512 bytes; count 1018 opens block 1 with j = 0 and
    // needs 516.
    uint64_t need = block * AUDIO_ADPCM_BLOCK_BYTES + (j == 0 ? 4 : 4 + (j - 1) / 2 + 1);
    if (need > w.dataSize)
        return AUDIO_LOAD_TRUNCATED;
    uint8_t* dst = static_cast<uint8_t*>(mem_GetMemEx(uint32_t(audio_SoundBytes(count, 1)), 16, 0, internName(name)));
    if (!dst)
        return AUDIO_LOAD_NO_MEMORY;
    dst[14] = 0;
    writeHeader(dst, count, audio_RateStep(w.rate), 0, 1);
    uint8_t* samples = dst + AUDIO_SOUND_HEADER;
    const uint8_t* data = img + w.dataOff;
    uint32_t done = 0;
    for (uint32_t b = 0; done < count; ++b) {
        const uint8_t* blk = data + uint64_t(b) * AUDIO_ADPCM_BLOCK_BYTES;
        // The index is a signed byte from the file; clamping it keeps the step table lookup in
        // bounds. Predictor and index are reloaded for each block, so nothing carries over from
        // the block before.
        int32_t index = int8_t(blk[2]);
        AdpcmState st{int16_t(rd16(blk)), index < 0 ? 0 : index > 88 ? 88 : index};
        int16_t v = int16_t(st.predictor);
        std::memcpy(samples + 2 * done, &v, 2);
        ++done;
        for (uint32_t k = 1; k < AUDIO_ADPCM_BLOCK_SAMPLES && done < count; ++k) {
            uint8_t byte = blk[4 + (k - 1) / 2];
            // The low nibble comes first: k = 1 and k = 2 both read blk[4], low half, then high.
            v = audio_AdpcmStep(&st, (k - 1) % 2 ? byte >> 4 : byte & 15);
            std::memcpy(samples + 2 * done, &v, 2);
            ++done;
        }
    }
    writeGuards(dst, count, 1);
    *out = reinterpret_cast<AudioSound*>(dst);
    return AUDIO_LOAD_OK;
}

} // namespace

int32_t audio_IsSound(const void* p) { return p && !std::memcmp(p, "AUD1", 4) ? 1 : 0; }

// The 64-bit shift keeps the product from overflowing, and adding half the divisor rounds to
// nearest: 22050 Hz gives 0x10000000.
uint32_t audio_RateStep(uint32_t rate) { return uint32_t(((uint64_t(rate) << 29) + 22050) / 44100); }

int32_t audio_AdpcmStepSize(int32_t index) { return kAdpcmSteps[index < 0 ? 0 : index > 88 ? 88 : index]; }

// The index must be 0..88 on entry, as it is not checked here; it is clamped on the way out, which
// keeps that true for the next call. From predictor 0 and index 0 (step 7), nibble 7 gives 0 + 7 +
// 3 + 1 = 11 and index 8; nibble 15 gives -11.
int16_t audio_AdpcmStep(AdpcmState* st, uint32_t nibble)
{
    int32_t step = kAdpcmSteps[st->index];
    int32_t diff = step >> 3;
    if (nibble & 4)
        diff += step;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 1)
        diff += step >> 2;
    int32_t p = st->predictor + ((nibble & 8) ? -diff : diff);
    p = p < -32768 ? -32768 : p > 32767 ? 32767 : p;
    st->predictor = p;
    int32_t idx = st->index + kAdpcmIndex[nibble & 15];
    st->index = idx < 0 ? 0 : idx > 88 ? 88 : idx;
    return int16_t(p);
}

int32_t audiomgr_ConvertSound(void* image, uint32_t size, const char* name, AudioSound** out)
{
    *out = nullptr;
    uint8_t* img = static_cast<uint8_t*>(image);
    if (!img || size < 4)
        return AUDIO_LOAD_TRUNCATED;
    if (reinterpret_cast<uintptr_t>(img) % 4)
        return AUDIO_LOAD_UNKNOWN; // the header's words and the samples need their alignment
    // An image already in the mixer's format is returned untouched. Room for the guard samples is
    // checked, but their values are taken as stored.
    if (!std::memcmp(img, "AUD1", 4)) {
        if (size < AUDIO_SOUND_HEADER)
            return AUDIO_LOAD_TRUNCATED;
        uint32_t count = rd32(img + 4);
        uint8_t width = img[15];
        if (width > 1 || count == 0 || count > AUDIO_MAX_SAMPLES)
            return AUDIO_LOAD_UNKNOWN;
        if (audio_SoundBytes(count, width) > size)
            return AUDIO_LOAD_TRUNCATED;
        *out = reinterpret_cast<AudioSound*>(img);
        return AUDIO_LOAD_OK;
    }
    if (!std::memcmp(img, "SAMP", 4)) {
        if (size < AUDIO_SOUND_HEADER)
            return AUDIO_LOAD_TRUNCATED;
        return convertSamp(img, size, name, out);
    }
    if (!std::memcmp(img, "RIFF", 4)) {
        if (size < 12)
            return AUDIO_LOAD_TRUNCATED;
        if (std::memcmp(img + 8, "WAVE", 4))
            return AUDIO_LOAD_UNKNOWN;
        WaveInfo w;
        int32_t r = walkWave(img, size, &w);
        if (r != AUDIO_LOAD_OK)
            return r;
        if (w.bits == 8 || w.bits == 16)
            return convertPcm(img, w, out);
        if (w.bits == 4)
            return convertAdpcm(img, w, name, out);
        return AUDIO_LOAD_UNKNOWN;
    }
    return AUDIO_LOAD_UNKNOWN;
}

AudioSound* audiomgr_LoadSound(void* image, uint32_t size, const char* name)
{
    AudioSound* s = nullptr;
    int32_t r = audiomgr_ConvertSound(image, size, name, &s);
    // Lack of memory is the one failure that returns to the caller, with the image already freed.
    // The others end the program, so past these checks s is set.
    if (r == AUDIO_LOAD_NO_MEMORY) {
        mem_FreeMem(image);
        return nullptr;
    }
    if (r != AUDIO_LOAD_OK)
        audiomgr_Fatal("AUDIOMGR: Unknown Sound File .LWF");
    if (reinterpret_cast<void*>(s) != image)
        mem_FreeMem(image); // decoded into a block of its own
    return s;
}

AudioSound* audio_LoadSoundImage(void* image, uint32_t size, const char* name)
{
    return audiomgr_LoadSound(image, size, name);
}

AudioSound* audio_LoadSoundFile(const char* name)
{
    // The first call passes no buffer and asks only for the size; the second must return the same
    // size, or the block is freed.
    int32_t size = file_RawLoaderEx(name, nullptr);
    if (size < 0)
        return nullptr;
    // A size of 0 still gets a one-byte block; the conversion then refuses it as truncated, which
    // is fatal rather than a null return.
    void* img = mem_GetMemEx(uint32_t(size) ? uint32_t(size) : 1, 16, 0, "AudioWav");
    if (!img)
        return nullptr;
    if (file_RawLoaderEx(name, img) != size) {
        mem_FreeMem(img);
        return nullptr;
    }
    return audiomgr_LoadSound(img, uint32_t(size), name);
}
