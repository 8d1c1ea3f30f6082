#pragma once
// Writers of sound images ("AUD1", "SAMP", RIFF/WAVE 8- and 16-bit PCM and
// 4-bit IMA ADPCM) and the tones and noise to fill them, for fixtures and
// the sample data set.
#include <cstdint>
#include <vector>

// count samples of a sine of hz at rate, peak amplitude.
std::vector<int16_t> dksound_Tone(uint32_t rate, uint32_t count, double hz, int16_t amplitude);
// count samples of white noise (a fixed generator of the seed), peak amplitude.
std::vector<int16_t> dksound_Noise(uint32_t count, uint32_t seed, int16_t amplitude);
// 16-bit samples to unsigned / signed 8-bit (the top byte).
std::vector<uint8_t> dksound_ToUnsigned8(const std::vector<int16_t>& s);

// "AUD1" with its guard samples: 16-bit (width 1) or signed 8-bit (the top byte, width 0).
std::vector<uint8_t> dksound_WriteAud1(const std::vector<int16_t>& s, uint32_t width, uint32_t rateStep,
                                       uint8_t gainShift);
// "SAMP": unsigned 8-bit samples, exactly 16 + count bytes.
std::vector<uint8_t> dksound_WriteSamp(const std::vector<uint8_t>& unsigned8, uint32_t rateStep, uint8_t gainShift);

struct DkWaveOptions {
    bool listFirst = false;    // a "LIST" chunk (with an "INFO" entry) ahead of "fmt "
    uint32_t unknownBytes = 0; // an unknown chunk of that size ahead of "data" (0: none)
    bool factChunk = false;    // a "fact" chunk for PCM too
};
// PCM WAVE of interleaved 16-bit samples (channels of them a frame), written
// as 8 or 16 bits per sample.
std::vector<uint8_t> dksound_WriteWave(const std::vector<int16_t>& interleaved, uint32_t channels, uint32_t rate,
                                       uint32_t bits, const DkWaveOptions& opt = {});
// Mono 4-bit IMA ADPCM WAVE (512-byte blocks of 1017 samples, a "fact" chunk
// with the count). withFact false leaves the "fact" chunk out.
std::vector<uint8_t> dksound_WriteWaveAdpcm(const std::vector<int16_t>& mono, uint32_t rate, bool withFact = true);
// Stereo IMA ADPCM stream blocks (1024 bytes, 1017 samples a channel each), as
// the music stream takes them; the last block is padded with its last sample.
// Each block starts at step index 0, or (carryIndex) at the index the previous
// block ended with, which keeps loud music free of a click at every block.
std::vector<uint8_t> dksound_EncodeStereoAdpcm(const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                                               bool carryIndex = false);
