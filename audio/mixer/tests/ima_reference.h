#pragma once
// The published IMA ADPCM decoder written apart from the mixer's, for the
// expected samples of the tests that decode ADPCM sounds and stream blocks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imaref {

inline constexpr int32_t kSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct Channel {
    int32_t sample = 0, index = 0;

    // A block header: the first sample (little-endian) and the step index.
    int16_t start(const uint8_t* header)
    {
        sample = int16_t(header[0] | header[1] << 8);
        index = int8_t(header[2]);
        index = index < 0 ? 0 : index > 88 ? 88 : index;
        return int16_t(sample);
    }
    int16_t next(uint32_t code)
    {
        const int32_t step = kSteps[index];
        int32_t diff = step >> 3;
        if (code & 4)
            diff += step;
        if (code & 2)
            diff += step >> 1;
        if (code & 1)
            diff += step >> 2;
        sample += (code & 8) ? -diff : diff;
        sample = sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample;
        static constexpr int32_t kMove[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        index += kMove[code & 7];
        index = index < 0 ? 0 : index > 88 ? 88 : index;
        return int16_t(sample);
    }
};

// Mono blocks of blockBytes: a 4-byte header, then two samples a byte, the low
// nibble first. The first count samples, or fewer when the data end.
inline std::vector<int16_t> decodeMono(std::span<const uint8_t> data, size_t blockBytes, size_t count)
{
    std::vector<int16_t> out;
    for (size_t at = 0; out.size() < count && blockBytes >= 4 && at + blockBytes <= data.size(); at += blockBytes) {
        const std::span<const uint8_t> block = data.subspan(at, blockBytes);
        Channel c;
        out.push_back(c.start(block.data()));
        for (size_t i = 4; i < blockBytes && out.size() < count; ++i) {
            out.push_back(c.next(block[i] & 15));
            if (out.size() < count)
                out.push_back(c.next(block[i] >> 4));
        }
    }
    return out;
}

// Stereo blocks of 1024 bytes, every whole one of the data: the left and the
// right header, then groups of 4 bytes of the left channel and 4 of the right,
// low nibble first.
inline void decodeStereo(std::span<const uint8_t> data, std::vector<int16_t>* left, std::vector<int16_t>* right)
{
    for (size_t b = 0; b + 1024 <= data.size(); b += 1024) {
        const uint8_t* block = data.data() + b;
        Channel c[2];
        std::vector<int16_t>* side[2] = {left, right};
        for (int k = 0; k < 2; ++k)
            side[k]->push_back(c[k].start(block + 4 * k));
        for (size_t at = 8; at < 1024; at += 8)
            for (int k = 0; k < 2; ++k)
                for (size_t i = 0; i < 4; ++i) {
                    uint8_t byte = block[at + 4 * k + i];
                    side[k]->push_back(c[k].next(byte & 15));
                    side[k]->push_back(c[k].next(byte >> 4));
                }
    }
}

} // namespace imaref
