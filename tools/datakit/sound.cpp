/*
 * Makes test tones and noise as 16-bit samples and packs samples into byte images: the two
 * 16-byte-header formats, RIFF/WAVE files and bare stereo ADPCM blocks. The writers append
 * little-endian fields to a growing vector; the WAVE writers leave the RIFF size at 0 and patch it
 * once the length is known. Both ADPCM writers go through encodeNibble(), which advances its state
 * with the mixer's own step function, so encoder and decoder stay on the same prediction.
 */
#include "tools/datakit/sound.h"

#include "audio/mixer/audiomgr_sound.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putTag(std::vector<uint8_t>& b, const char* t)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(t[i]));
}
// Overwrites four bytes that must already exist; it does not grow b.
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// The 16 bytes shared by AUD1 and SAMP: tag, sample count, rate step, then shift, two zeros and
// width as single bytes. count is in samples, not bytes.
void header(std::vector<uint8_t>& b, const char* magic, uint32_t count, uint32_t rateStep, uint8_t shift, uint8_t width)
{
    putTag(b, magic);
    put32(b, count);
    put32(b, rateStep);
    b.push_back(shift);
    b.push_back(0);
    b.push_back(0);
    b.push_back(width);
}

// One nibble for the sample; the state follows the game's own decoder.
uint32_t encodeNibble(AdpcmState* st, int16_t s)
{
    // Held in 32 bits, since two 16-bit samples can lie up to 65535 apart.
    int32_t diff = s - st->predictor;
    uint32_t nib = 0;
    if (diff < 0) {
        nib = 8;
        diff = -diff;
    }
    // Bit 8 is the sign, and bits 4, 2 and 1 stand for the step, its half and its quarter. With a
    // step of 7, a difference of 10 sets 4 (3 left), then 2 for the half step 3 (0 left), giving
    // 6; a difference of -10 gives 14. The step must be read before audio_AdpcmStep() moves the
    // index.
    int32_t step = audio_AdpcmStepSize(st->index);
    if (diff >= step) {
        nib |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        nib |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step)
        nib |= 1;
    audio_AdpcmStep(st, nib);
    return nib;
}

} // namespace

std::vector<int16_t> dksound_Tone(uint32_t rate, uint32_t count, double hz, int16_t amplitude)
{
    std::vector<int16_t> s(count);
    // The phase is computed from i each time, so no rounding error builds up. At rate 8000 a tone
    // of 2000 Hz runs 0, amplitude, 0, -amplitude. rate must not be 0.
    for (uint32_t i = 0; i < count; ++i)
        s[i] = int16_t(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate)));
    return s;
}

std::vector<int16_t> dksound_Noise(uint32_t count, uint32_t seed, int16_t amplitude)
{
    std::vector<int16_t> s(count);
    // Seed 0 is replaced by 1, so both give the same noise.
    uint32_t x = seed ? seed : 1;
    for (uint32_t i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        // Takes the upper half of x, because the low bits of such a generator repeat after short
        // periods.
        int32_t r = int32_t(x >> 16) - 32768; // -32768..32767
        s[i] = int16_t((int64_t(r) * amplitude) / 32768);
    }
    return s;
}

std::vector<uint8_t> dksound_ToUnsigned8(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> u(s.size());
    // The shift gives -128..127 and the offset moves it to 0..255, so silence becomes 128.
    for (size_t i = 0; i < s.size(); ++i)
        u[i] = uint8_t((s[i] >> 8) + 128);
    return u;
}

std::vector<uint8_t> dksound_WriteAud1(const std::vector<int16_t>& s, uint32_t width, uint32_t rateStep,
                                       uint8_t gainShift)
{
    std::vector<uint8_t> b;
    header(b, "AUD1", uint32_t(s.size()), rateStep, gainShift, width ? 1 : 0);
    size_t n = s.size();
    for (size_t i = 0; i < n + AUDIO_GUARD_SAMPLES; ++i) {
        // The guard samples repeat the sound from its start, wrapping as often as needed: 3
        // samples are followed by s[0], s[1], s[2], s[0] and so on. An empty sound gets zeros. The
        // count in the header leaves the guards out.
        int16_t v = n ? s[i < n ? i : (i - n) % n] : 0;
        if (width)
            put16(b, uint16_t(v));
        else
            b.push_back(uint8_t(v >> 8));
    }
    return b;
}

std::vector<uint8_t> dksound_WriteSamp(const std::vector<uint8_t>& unsigned8, uint32_t rateStep, uint8_t gainShift)
{
    std::vector<uint8_t> b;
    header(b, "SAMP", uint32_t(unsigned8.size()), rateStep, gainShift, 0);
    b.insert(b.end(), unsigned8.begin(), unsigned8.end());
    return b;
}

// bits must be 8 or 16 and channels must not be 0. 8-bit WAVE data is unsigned, hence the offset
// of 128 in the sample loop.
std::vector<uint8_t> dksound_WriteWave(const std::vector<int16_t>& interleaved, uint32_t channels, uint32_t rate,
                                       uint32_t bits, const DkWaveOptions& opt)
{
    std::vector<uint8_t> b;
    putTag(b, "RIFF");
    put32(b, 0);
    putTag(b, "WAVE");
    if (opt.listFirst) {
        putTag(b, "LIST");
        // The LIST size covers "INFO" (4), the INAM chunk header (8) and its 6 bytes of text.
        put32(b, 4 + 8 + 6);
        putTag(b, "INFO");
        putTag(b, "INAM");
        put32(b, 6);
        b.insert(b.end(), {'t', 'o', 'n', 'e', 0, 0});
    }
    uint32_t bps = bits / 8;
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bps);
    put16(b, channels * bps);
    put16(b, bits);
    if (opt.factChunk) {
        putTag(b, "fact");
        put32(b, 4);
        put32(b, uint32_t(interleaved.size() / channels));
    }
    if (opt.unknownBytes) {
        putTag(b, "junk");
        put32(b, opt.unknownBytes);
        b.insert(b.end(), opt.unknownBytes, 0);
    }
    putTag(b, "data");
    put32(b, uint32_t(interleaved.size() * bps));
    for (int16_t v : interleaved) {
        if (bits == 16)
            put16(b, uint16_t(v));
        else
            b.push_back(uint8_t((v >> 8) + 128));
    }
    set32(b, 4, uint32_t(b.size() - 8));
    return b;
}

std::vector<uint8_t> dksound_WriteWaveAdpcm(const std::vector<int16_t>& mono, uint32_t rate, bool withFact)
{
    const uint32_t per = AUDIO_ADPCM_BLOCK_SAMPLES;
    // Rounds up to whole blocks: 2000 samples make 2 blocks, the second with 983 samples of its
    // own and 34 repeats of the last one.
    uint32_t blocks = uint32_t((mono.size() + per - 1) / per);
    std::vector<uint8_t> data;
    for (uint32_t blk = 0; blk < blocks; ++blk) {
        size_t base = size_t(blk) * per;
        // Each block opens with its first sample stored raw and step index 0, so it can be decoded
        // without the block before. The other 1016 samples make 508 bytes, 512 with the 4 of the
        // block header.
        AdpcmState st{mono[base], 0};
        put16(data, uint16_t(mono[base]));
        data.push_back(0);
        data.push_back(0);
        for (uint32_t k = 1; k < per; k += 2) {
            auto at = [&](uint32_t j) { return base + j < mono.size() ? mono[base + j] : mono.back(); };
            uint32_t lo = encodeNibble(&st, at(k));
            uint32_t hi = encodeNibble(&st, at(k + 1));
            // The earlier sample goes into the low nibble.
            data.push_back(uint8_t(lo | (hi << 4)));
        }
    }
    std::vector<uint8_t> b;
    putTag(b, "RIFF");
    put32(b, 0);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    // 16 bytes of common fields, then the extra size (2) and the samples per block.
    put32(b, 20);
    put16(b, 0x11);
    put16(b, 1);
    put32(b, rate);
    put32(b, rate / 2);
    put16(b, AUDIO_ADPCM_BLOCK_BYTES);
    put16(b, 4);
    put16(b, 2);
    put16(b, per);
    if (withFact) {
        putTag(b, "fact");
        put32(b, 4);
        // The true count, which the padded last block would otherwise hide.
        put32(b, uint32_t(mono.size()));
    }
    putTag(b, "data");
    put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    set32(b, 4, uint32_t(b.size() - 8));
    return b;
}

std::vector<uint8_t> dksound_EncodeStereoAdpcm(const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                                               bool carryIndex)
{
    const uint32_t per = AUDIO_ADPCM_BLOCK_SAMPLES;
    // The longer side is cut to the length of the shorter.
    size_t n = left.size() < right.size() ? left.size() : right.size();
    uint32_t blocks = uint32_t((n + per - 1) / per);
    std::vector<uint8_t> b;
    AdpcmState st[2] = {};
    for (uint32_t blk = 0; blk < blocks; ++blk) {
        size_t base = size_t(blk) * per;
        const std::vector<int16_t>* side[2] = {&left, &right};
        for (int c = 0; c < 2; ++c) {
            int16_t first = (*side[c])[base];
            // The old index is read before the state is replaced. It is also written to the block
            // header, so a decoder can start at any block in either mode.
            st[c] = AdpcmState{first, carryIndex ? st[c].index : 0};
            put16(b, uint16_t(first));
            b.push_back(uint8_t(st[c].index));
            b.push_back(0);
        }
        // After 8 bytes of headers the channels alternate in runs of 4 bytes, or 8 samples. 127
        // groups cover samples 1 to 1016 and take 127 * 2 * 4 = 1016 bytes, 1024 with the headers.
        for (uint32_t grp = 0; grp < 127; ++grp)
            for (int c = 0; c < 2; ++c)
                for (uint32_t j = 0; j < 4; ++j) {
                    uint32_t k = 1 + grp * 8 + j * 2;
                    auto at = [&](uint32_t q) { return base + q < n ? (*side[c])[base + q] : (*side[c])[n - 1]; };
                    uint32_t lo = encodeNibble(&st[c], at(k));
                    uint32_t hi = encodeNibble(&st[c], at(k + 1));
                    b.push_back(uint8_t(lo | (hi << 4)));
                }
    }
    return b;
}
