// The waveform tables: the table contents from their formulas, sampling,
// interpolation and the random type.
#include "platform/crt.h"
#include "terrain_fx/effects/wave.h"
#include "testsupport/case_name.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One wave_Sample call and its result. Results are table entries times 256, so a ramp entry of 64
// is expected as 16384; the phase carries the entry index in bits 8 to 15 and the fraction in the
// low 8 bits.
struct SampleCase {
    const char* what;
    int32_t type;
    uint32_t phase;
    int32_t expected;
};

class WaveSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(WaveSamples, give_the_table_value)
{
    const SampleCase& c = GetParam();
    EXPECT_EQ(wave_Table.wave_Sample(c.type, c.phase), c.expected);
}

// Worked out from the table formulas by hand.
const SampleCase kSamples[] = {
    {"sine at 0 ignores the fraction", 2, 0x0080, 127 * 256},
    {"sine at a quarter", 2, 0x4000, 255 * 256},
    {"sine at three quarters", 2, 0xC000, 0},
    {"square first half", 1, 0x7F00, 255 * 256},
    {"square second half", 1, 0x8000, 0},
    {"type 17 is type 1", 17, 0x1000, 255 * 256},
    {"triangle at 127", 3, 0x7F00, 254 * 256},
    {"triangle at 128", 3, 0x8000, 254 * 256},
    {"triangle at 255", 3, 0xFF00, 0},
    {"ramp up", 4, 0x4000, 64 * 256},
    {"ramp down", 5, 0x4000, 191 * 256},
    {"half-sine at its top", 8, 0x4000, 255 * 256},
    {"half-sine off in the second half", 8, 0x8100, 0},
    {"short pulse at its top", 9, 0x2000, 255 * 256},
    {"short pulse ended", 9, 0x4000, 0},
    {"modulated wave starts at the middle", 10, 0x0000, 127 * 256},
    {"higher phase bits are ignored", 4, 0x34000, 64 * 256},
    {"type 0 is 0", 0, 0x4000, 0},
    {"type 11 is 0", 11, 0x4000, 0},
    {"type 15 is 0", 15, 0x4000, 0},
};

INSTANTIATE_TEST_SUITE_P(Types, WaveSamples, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<SampleCase>& i) {
                             return test_CaseName(i.index, i.param.what);
                         });

// The smooth-noise table built apart: the runtime generator's sequence from
// its own start, the even entries averaged, then two [1 2 1] passes.
std::vector<int> smoothNoise()
{
    uint32_t state = 1;
    std::vector<int> r(256), s(256);
    for (int& v : r) {
        // Bits 16 to 30 of the state are the generator's output: state 1 steps to 2745024, whose
        // upper part is 41. The last mask keeps 12 bits of it.
        state = state * 214013u + 2531011u;
        v = int((state >> 16) & 0x7FFF) & 4095;
    }
    // Treats the table as a ring: index -1 reads entry 255 and index 256 reads entry 0.
    auto at = [](const std::vector<int>& t, int i) { return t[size_t((i + 256) % 256)]; };
    // Even entries become the mean of their odd neighbours. Odd entries are not written here, so
    // working in place does not disturb later steps.
    for (int i = 0; i < 256; i += 2)
        r[size_t(i)] = (at(r, i - 1) + at(r, i + 1)) >> 1;
    // Needs its own output, since the sums read neighbours as they were before the pass. The
    // weights add up to 4 and the sum stays unshifted.
    for (int i = 0; i < 256; i++)
        s[size_t(i)] = at(r, i - 1) + 2 * r[size_t(i)] + at(r, i + 1);
    std::vector<int> t(256);
    // This pass brings the total weight to 16, and the shift by 8 turns 12 bits into a byte: a
    // ring full of 4095 gives 4095 * 16 >> 8 = 255.
    for (int i = 0; i < 256; i++)
        t[size_t(i)] = (at(s, i - 1) + 2 * s[size_t(i)] + at(s, i + 1)) >> 8;
    return t;
}

TEST(WaveTables, smooth_noise_follows_the_runtime_generator)
{
    std::vector<int> t = smoothNoise();
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(wave_Table.entry(7, i), t[size_t(i)]) << "entry " << i;
}

TEST(WaveTables, smooth_noise_interpolates_across_the_end_of_the_loop)
{
    std::vector<int> t = smoothNoise();
    // Phase 0xFF80 is entry 255 with fraction 128, half way to the next entry, which has to be
    // entry 0.
    EXPECT_EQ(wave_Table.wave_Sample(7, 0xFF80), t[255] * 256 + (t[0] - t[255]) * 128);
    EXPECT_EQ(wave_Table.wave_Sample(7, 0x1240), t[0x12] * 256 + (t[0x13] - t[0x12]) * 64);
}

TEST(WaveTables, modulated_wave_interpolates_between_neighbours)
{
    // Half a sine cycle across the table times seven full cycles, moved from -1..1 to 0..255.
    // Entry 0 is int(127.5) = 127.
    auto entry = [](int i) {
        return int((std::sin(i * 6.283185307179586 / 512.0) * std::sin(i * 14.0 * 3.141592653589793 / 256.0) + 1.0) *
                   127.5);
    };
    for (int i : {1, 40, 200})
        EXPECT_EQ(wave_Table.wave_Sample(10, uint32_t(i) << 8 | 0x30),
                  entry(i) * 256 + (entry(i + 1) - entry(i)) * 0x30)
            << "entry " << i;
}

TEST(WaveTables, sine_entries_follow_the_double_formula)
{
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(wave_Table.entry(2, i), int((std::sin(i * 6.283185307179586 / 256.0) + 1.0) * 127.5)) << i;
}

TEST(WaveTables, white_noise_takes_the_runtime_generator_whatever_the_phase)
{
    // Type 6 draws from the runtime's shared generator, so the seed must be set first and the two
    // checks below must keep their order.
    plat_SRand(1);
    // The runtime's first two values from seed 1 are 41 and 18467.
    EXPECT_EQ(wave_Table.wave_Sample(6, 0x0000), (41 & 0xFFF) * 16);
    // 22 and 6 share their low four bits. 18467 & 0xFFF is 2083, so the expected value is 33328.
    EXPECT_EQ(wave_Table.wave_Sample(22, 0xFFFF), (18467 & 0xFFF) * 16);
}

} // namespace
