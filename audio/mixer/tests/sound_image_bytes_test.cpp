// Sound images laid out by hand from the format's own rules ("AUD1", "SAMP",
// RIFF/WAVE PCM and IMA ADPCM): the loader must give exactly the sound those
// bytes stand for, and the datakit writers the same bytes.
#include "audio/mixer/tests/audio_fixture.h"

#include "audio/mixer/audiomgr_sound.h"
#include "tools/datakit/sound.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using SoundImageBytes = AudioTest;

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& tag(const char* t)
    {
        b.insert(b.end(), t, t + 4);
        return *this;
    }
    Bytes& u8(uint32_t v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& raw(const std::vector<uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    // The RIFF size field: everything after its first 8 bytes.
    Bytes& riffSize()
    {
        uint32_t n = uint32_t(b.size() - 8);
        for (int i = 0; i < 4; ++i)
            b[4 + i] = uint8_t(n >> (8 * i));
        return *this;
    }
};

// A "fmt " chunk of 16 bytes (tag, channels, rate, byte rate, block align, bits).
Bytes& fmt(Bytes& w, uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits)
{
    uint32_t align = channels * (bits >= 8 ? bits / 8 : 1);
    return w.tag("fmt ").u32(16).u16(tag).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
}

// The image in 16-byte aligned memory with room behind it, converted.
struct Converted {
    std::vector<uint8_t> store;
    uint8_t* image = nullptr;
    AudioSound* sound = nullptr;
    int32_t result = -1;
    explicit Converted(const std::vector<uint8_t>& bytes, uint32_t room = 16)
        : store(bytes.size() + room + 16, 0)
    {
        uintptr_t p = reinterpret_cast<uintptr_t>(store.data());
        image = store.data() + ((16 - p % 16) % 16);
        std::memcpy(image, bytes.data(), bytes.size());
        result = audiomgr_ConvertSound(image, uint32_t(bytes.size()), "hand.wav", &sound);
    }
    ~Converted()
    {
        if (sound && reinterpret_cast<uint8_t*>(sound) != image)
            mem_FreeMem(sound);
    }
    const uint8_t* at(uint32_t offset) const { return reinterpret_cast<const uint8_t*>(sound) + offset; }
    int32_t s16(uint32_t i) const
    {
        int16_t v;
        std::memcpy(&v, at(16 + 2 * i), 2);
        return v;
    }
    int32_t s8(uint32_t i) const { return int8_t(*at(16 + i)); }
};

void expectHeader(const Converted& c, uint32_t count, uint32_t rate, uint8_t shift, uint8_t width)
{
    ASSERT_EQ(c.result, AUDIO_LOAD_OK);
    ASSERT_NE(c.sound, nullptr);
    EXPECT_EQ(std::memcmp(c.at(0), "AUD1", 4), 0);
    uint32_t n, r;
    std::memcpy(&n, c.at(4), 4);
    std::memcpy(&r, c.at(8), 4);
    EXPECT_EQ(n, count);
    EXPECT_EQ(r, rate);
    EXPECT_EQ(*c.at(12), shift);
    EXPECT_EQ(*c.at(13), 0);
    EXPECT_EQ(*c.at(15), width);
}

TEST_F(SoundImageBytes, aud1_image_is_used_as_it_is)
{
    Bytes w;
    w.tag("AUD1")
        .u32(2)
        .u32(0x10000000)
        .u8(3)
        .u8(0)
        .u8(0x77)
        .u8(1)
        .u16(1000)
        .u16(0xFC18)
        .u16(1000)
        .u16(0xFC18)
        .u16(1000)
        .u16(0xFC18);
    Converted c(w.b);
    expectHeader(c, 2, 0x10000000, 3, 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(c.sound), c.image);
    EXPECT_EQ(*c.at(14), 0x77);
    EXPECT_EQ(c.s16(1), -1000);
    EXPECT_EQ(dksound_WriteAud1({1000, -1000}, 1, 0x10000000, 3), [&] {
        std::vector<uint8_t> v = w.b;
        v[14] = 0;
        return v;
    }());
}

TEST_F(SoundImageBytes, samp_image_becomes_signed_8_bit)
{
    Bytes w;
    w.tag("SAMP").u32(3).u32(0x08000000).u8(2).u8(9).u8(0x5A).u8(1).u8(0).u8(128).u8(255);
    Converted c(w.b);
    expectHeader(c, 3, 0x08000000, 2, 0);
    EXPECT_EQ(*c.at(14), 0x5A); // kept as found
    const int32_t want[3] = {-128, 0, 127};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.s8(i), want[i]) << i;
    std::vector<uint8_t> plain = w.b;
    plain[13] = plain[14] = plain[15] = 0;
    EXPECT_EQ(dksound_WriteSamp({0, 128, 255}, 0x08000000, 2), plain);
}

// 16-bit mono at 22050 Hz, a "LIST" chunk ahead of "fmt ".
std::vector<uint8_t> wave16(bool list)
{
    Bytes w;
    w.tag("RIFF").u32(0).tag("WAVE");
    if (list)
        w.tag("LIST").u32(18).tag("INFO").tag("INAM").u32(6).raw({'t', 'o', 'n', 'e', 0, 0});
    fmt(w, 1, 1, 22050, 16);
    w.tag("data").u32(10);
    for (int16_t v : {100, -200, 300, -400, 500})
        w.u16(uint16_t(v));
    return w.riffSize().b;
}

TEST_F(SoundImageBytes, wave_16_bit_mono_gives_its_samples_and_guards)
{
    Converted c(wave16(true));
    expectHeader(c, 5, 0x10000000, 0, 1);
    const int32_t want[9] = {100, -200, 300, -400, 500, 100, -200, 300, -400};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(c.s16(i), want[i]) << i;
    DkWaveOptions opt;
    opt.listFirst = true;
    EXPECT_EQ(dksound_WriteWave({100, -200, 300, -400, 500}, 1, 22050, 16, opt), wave16(true));
    EXPECT_EQ(dksound_WriteWave({100, -200, 300, -400, 500}, 1, 22050, 16), wave16(false));
}

TEST_F(SoundImageBytes, wave_8_bit_stereo_keeps_the_left_samples)
{
    Bytes w;
    w.tag("RIFF").u32(0).tag("WAVE");
    fmt(w, 1, 2, 8000, 8);
    w.tag("data").u32(10).raw({138, 0, 118, 255, 144, 17, 112, 34, 160, 51});
    Converted c(w.riffSize().b);
    expectHeader(c, 5, 97391549, 0, 0); // (8000 x 2^29 + 22050) / 44100
    const int32_t want[9] = {10, -10, 16, -16, 32, 10, -10, 16, -16};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(c.s8(i), want[i]) << i;
}

// One mono IMA ADPCM block: first sample 1000, step index 0, then nibbles
// 7, 0, 8, 0 (low nibble first); the "fact" count is 5.
std::vector<uint8_t> adpcmBlock()
{
    std::vector<uint8_t> block(512, 0);
    block[0] = 1000 & 255;
    block[1] = 1000 >> 8;
    block[4] = 0x07;
    block[5] = 0x08;
    return block;
}

TEST_F(SoundImageBytes, adpcm_block_decodes_to_its_samples)
{
    Bytes w;
    w.tag("RIFF").u32(0).tag("WAVE");
    w.tag("fmt ").u32(20).u16(0x11).u16(1).u32(22050).u32(11025).u16(512).u16(4).u16(2).u16(1017);
    w.tag("fact").u32(4).u32(5);
    w.tag("data").u32(512).raw(adpcmBlock());
    Converted c(w.riffSize().b);
    expectHeader(c, 5, 0x10000000, 0, 1);
    // 1000; +11 (step 7, nibble 7); +2 (step 16); -1 (step 14); +1 (step 13).
    const int32_t want[9] = {1000, 1011, 1013, 1012, 1013, 1000, 1011, 1013, 1012};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(c.s16(i), want[i]) << i;
    EXPECT_NE(reinterpret_cast<uint8_t*>(c.sound), c.image);

    // The writer lays the same chunks out at the same offsets with the same
    // first nibbles (the rest of its block pads with the last sample).
    std::vector<uint8_t> mine = w.b;
    std::vector<uint8_t> dk = dksound_WriteWaveAdpcm({1000, 1011, 1013, 1012, 1013}, 22050);
    ASSERT_EQ(dk.size(), mine.size());
    const size_t dataAt = mine.size() - 512;
    EXPECT_EQ(std::vector<uint8_t>(dk.begin(), dk.begin() + dataAt + 6),
              std::vector<uint8_t>(mine.begin(), mine.begin() + dataAt + 6));
}

TEST_F(SoundImageBytes, adpcm_second_block_starts_with_its_header_sample)
{
    // Block 1: 1000 and zero nibbles (step 7 >> 3 = 0: it stays 1000); block 2
    // starts at 2000; the count ends decoding at that first sample.
    std::vector<uint8_t> two = adpcmBlock();
    two[4] = two[5] = 0;
    std::vector<uint8_t> second(512, 0);
    second[0] = 2000 & 255;
    second[1] = 2000 >> 8;
    two.insert(two.end(), second.begin(), second.end());
    Bytes w;
    w.tag("RIFF").u32(0).tag("WAVE");
    w.tag("fmt ").u32(20).u16(0x11).u16(1).u32(11025).u32(5512).u16(512).u16(4).u16(2).u16(1017);
    w.tag("fact").u32(4).u32(1018);
    w.tag("data").u32(1024).raw(two);
    Converted c(w.riffSize().b);
    expectHeader(c, 1018, 0x08000000, 0, 1);
    EXPECT_EQ(c.s16(0), 1000);
    EXPECT_EQ(c.s16(1016), 1000);
    EXPECT_EQ(c.s16(1017), 2000);
    EXPECT_EQ(c.s16(1018), 1000); // guard samples: the first four again
    EXPECT_EQ(c.s16(1021), 1000);
}

TEST_F(SoundImageBytes, chunk_walk_steps_odd_sizes_and_empty_data_unrounded)
{
    // "fact" for PCM, a 3-byte unknown chunk with no pad byte, an empty "data"
    // that is stepped over, then the real "data".
    Bytes w;
    w.tag("RIFF").u32(0).tag("WAVE");
    fmt(w, 1, 1, 44100, 16);
    w.tag("fact").u32(4).u32(2);
    w.tag("odd!").u32(3).raw({1, 2, 3});
    w.tag("data").u32(0);
    w.tag("data").u32(4).u16(0x1234).u16(0xFFFE);
    Converted c(w.riffSize().b);
    expectHeader(c, 2, 0x20000000, 0, 1);
    EXPECT_EQ(c.s16(0), 0x1234);
    EXPECT_EQ(c.s16(1), -2);
    EXPECT_EQ(c.s16(2), 0x1234);
    EXPECT_EQ(c.s16(3), -2);
}

TEST_F(SoundImageBytes, rate_step_is_the_nearest_3_29_ratio)
{
    EXPECT_EQ(audio_RateStep(44100), 0x20000000u);
    EXPECT_EQ(audio_RateStep(22050), 0x10000000u);
    EXPECT_EQ(audio_RateStep(11025), 0x08000000u);
    EXPECT_EQ(audio_RateStep(8000), 97391549u);
}

} // namespace
