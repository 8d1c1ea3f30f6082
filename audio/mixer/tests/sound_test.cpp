/*
 * Feeds sound images built in memory to audiomgr_ConvertSound and checks the result code, the
 * sound header, the samples and the four guard samples that repeat the sound's start. A converted
 * sound either takes over the image's memory or is a heap block of its own, and the tests tell the
 * two apart by comparing addresses; a separate block is freed by the test. Parameterised suites
 * vary the ADPCM length, the single decoder step and the kind of damage in a refused image. Later
 * tests go through audio_LoadSoundFile and audiomgr_LoadSound, where heap block counts taken
 * before and after show who freed the image.
 */
#include "audio/mixer/tests/audio_fixture.h"
#include "audio/mixer/tests/ima_reference.h"

#include "audio/mixer/reverb.h"
#include "foundation/files/pff.h"
#include "tools/datakit/pff.h"
#include "tools/datakit/sample.h"
#include "tools/datakit/sound.h"

#include <cstring>
#include <span>

namespace {

using SoundLoader = AudioTest;

// The index counts samples, so the byte offset is twice as large. Copying the two bytes avoids any
// demand on alignment. An index from sampleCount to sampleCount + 3 reads a guard sample.
int16_t sample16(const AudioSound* s, uint32_t i)
{
    int16_t v;
    std::memcpy(&v, audio_SoundData(s) + 2 * i, 2);
    return v;
}
int8_t sample8(const AudioSound* s, uint32_t i) { return int8_t(audio_SoundData(s)[i]); }

// Stores v low byte first whatever the host's byte order: 100000 becomes A0 86 01 00. It
// overwrites four bytes that must already exist, since nothing here grows the vector.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

TEST_F(SoundLoader, SampBytesBecomeSignedWithGuardSamples)
{
    SoundBytes img(dksound_WriteSamp({0, 128, 255, 7, 200}, AUDIO_RATE_22050, 2));
    AudioSound* s = nullptr;
    ASSERT_EQ(audiomgr_ConvertSound(img.data(), img.size, "x.smp", &s), AUDIO_LOAD_OK);
    EXPECT_EQ(std::memcmp(s->magic, "AUD1", 4), 0);
    EXPECT_EQ(s->sampleCount, 5u);
    EXPECT_EQ(s->rateStep, AUDIO_RATE_22050);
    EXPECT_EQ(s->gainShift, 2);
    EXPECT_EQ(s->width, 0);
    // Stored bytes are unsigned around 128, so each loses 128: 0 gives -128, 200 gives 72 and 7
    // gives -121. The last four values are the guards, equal to samples 0 to 3.
    const int8_t expect[9] = {-128, 0, 127, -121, 72, -128, 0, 127, -121};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(sample8(s, i), expect[i]) << i;
    // The image had no room for the guard samples: the sound is a block of its own.
    EXPECT_NE(reinterpret_cast<uint8_t*>(s), img.data());
    mem_FreeMem(s);
}

TEST_F(SoundLoader, SampWithRoomBehindIsConvertedInPlace)
{
    std::vector<uint8_t> b = dksound_WriteSamp({10, 20, 30}, AUDIO_RATE_22050, 0);
    // Four spare bytes are just enough for the guards of an 8-bit sound. The filler 0xEE would
    // read as -18, so a guard that was not written shows up below.
    b.resize(b.size() + 4, 0xEE);
    SoundBytes img(b);
    AudioSound* s = nullptr;
    ASSERT_EQ(audiomgr_ConvertSound(img.data(), img.size, "x.smp", &s), AUDIO_LOAD_OK);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s), img.data());
    // With three samples the guards wrap round more than once: samples 3, 4 and 5 repeat the
    // sound, and the fourth guard is sample 0 again, 10 - 128 = -118.
    const int8_t expect[7] = {-118, -108, -98, -118, -108, -98, -118};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sample8(s, i), expect[i]) << i;
}

TEST_F(SoundLoader, Aud1IsUsedAsItIs)
{
    SoundBytes img(dksound_WriteAud1({5, 6, 7, 8, 9}, 1, AUDIO_RATE_44100, 1));
    // Taken before the call, because the loader gets the image itself and could write to it; the
    // compare at the end catches a change to any byte.
    std::vector<uint8_t> before(img.data(), img.data() + img.size);
    AudioSound* s = nullptr;
    ASSERT_EQ(audiomgr_ConvertSound(img.data(), img.size, "x.aud", &s), AUDIO_LOAD_OK);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s), img.data());
    EXPECT_EQ(std::vector<uint8_t>(img.data(), img.data() + img.size), before);
}

TEST_F(SoundLoader, MonoSixteenBitWaveGetsItsRateAndGuards)
{
    std::vector<int16_t> tone = dksound_Tone(22050, 500, 300.0, 20000);
    SoundBytes img(dksound_WriteWave(tone, 1, 22050, 16));
    AudioSound* s = nullptr;
    ASSERT_EQ(audiomgr_ConvertSound(img.data(), img.size, "t.wav", &s), AUDIO_LOAD_OK);
    // The rate is a fixed-point ratio to 44100 Hz with 29 fraction bits: 22050 / 44100 x 2^29 =
    // 2^28.
    EXPECT_EQ(s->rateStep, 0x10000000u);
    EXPECT_EQ(s->sampleCount, 500u);
    EXPECT_EQ(s->width, 1);
    EXPECT_EQ(s->gainShift, 0);
    for (uint32_t i = 0; i < 500; ++i)
        ASSERT_EQ(sample16(s, i), tone[i]) << i;
    // The guards lie directly behind the last sample, at 500 to 503, and are not part of
    // sampleCount.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(sample16(s, 500 + i), tone[i]);
}

TEST_F(SoundLoader, StereoEightBitWaveKeepsTheLeftSamples)
{
    std::vector<int16_t> frames;
    for (int i = 0; i < 100; ++i) {
        // The wanted 8-bit value sits in the high byte, so narrowing to 8 bits loses nothing:
        // frame 0 is -50 x 256 = -12800 and comes back as -50.
        frames.push_back(int16_t((i - 50) * 256));
        // The right channel is a constant 30, so a loader that mixed the channels or picked the
        // wrong one would fail the ramp check.
        frames.push_back(int16_t(30 * 256));
    }
    SoundBytes img(dksound_WriteWave(frames, 2, 11025, 8));
    AudioSound* s = nullptr;
    ASSERT_EQ(audiomgr_ConvertSound(img.data(), img.size, "s.wav", &s), AUDIO_LOAD_OK);
    // One sample per frame: 200 interleaved values give 100.
    EXPECT_EQ(s->sampleCount, 100u);
    EXPECT_EQ(s->rateStep, 0x08000000u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(sample8(s, i), i - 50) << i;
    // The first guard repeats frame 0.
    EXPECT_EQ(sample8(s, 100), -50);
}

TEST_F(SoundLoader, AListChunkAheadOfTheFormatIsPassed)
{
    DkWaveOptions o;
    o.listFirst = true;
    o.factChunk = true;
    SoundBytes img(dksound_WriteWave(dksound_Tone(22050, 64, 500.0, 9000), 1, 22050, 16, o));
    AudioSound* s = nullptr;
    EXPECT_EQ(audiomgr_ConvertSound(img.data(), img.size, "l.wav", &s), AUDIO_LOAD_OK);
    // The full count shows that the data chunk was found behind the extra chunks, not just that
    // the image was accepted.
    EXPECT_EQ(s->sampleCount, 64u);
}

// The first three rates divide 44100 evenly and come out exact. 8000 does not, so it pins the
// rounding: cutting off the fraction would give 97391548.
TEST_F(SoundLoader, RateStepIsTheNearestOf3Point29)
{
    EXPECT_EQ(audio_RateStep(44100), 0x20000000u);
    EXPECT_EQ(audio_RateStep(22050), 0x10000000u);
    EXPECT_EQ(audio_RateStep(11025), 0x08000000u);
    EXPECT_EQ(audio_RateStep(8000), 97391549u); // 8000 / 44100 x 2^29 = 97391548.66
}

// The parameter is the number of source samples. A 512-byte block is a 4-byte header holding one
// sample, then 508 bytes of two nibbles each, so it decodes to 1 + 1016 = 1017 samples; 5000
// samples are four full blocks and 932 more.
class SoundLoaderAdpcm : public AudioTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SoundLoaderAdpcm, DecodesToWhatTheEncodingHolds)
{
    uint32_t n = GetParam();
    std::vector<int16_t> src = dksound_Tone(22050, n, 440.0, 15000);
    SoundBytes img(dksound_WriteWaveAdpcm(src, 22050));
    AudioSound* s = nullptr;
    ASSERT_EQ(audiomgr_ConvertSound(img.data(), img.size, "voice.wav", &s), AUDIO_LOAD_OK);
    // Decoded samples go into a new block that carries the name passed in, so the test has to free
    // it.
    ASSERT_NE(reinterpret_cast<uint8_t*>(s), img.data());
    EXPECT_STREQ(mem_GetBlockName(s), "voice.wav");
    EXPECT_EQ(s->sampleCount, n);
    EXPECT_EQ(s->width, 1);
    EXPECT_EQ(s->rateStep, AUDIO_RATE_22050);
    ASSERT_EQ(std::memcmp(img.data() + 52, "data", 4), 0); // RIFF 12, "fmt " 8 + 20, "fact" 8 + 4
    // ADPCM loses detail, so the result is compared with a reference decoder and not with the
    // source tone. The blocks start at 60, behind the 8-byte header of the data chunk at 52.
    std::vector<int16_t> expect = imaref::decodeMono(std::span(img.data(), img.size).subspan(60), 512, n);
    // Must hold before the loops below index expect up to n - 1.
    ASSERT_EQ(expect.size(), n);
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(sample16(s, i), expect[i]) << i;
    // The modulo matters for n = 1, where the four guards are the same single sample.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(sample16(s, n + i), expect[i % n]);
    mem_FreeMem(s);
}

// One block exactly, one sample into the second, several blocks and a partial one.
INSTANTIATE_TEST_SUITE_P(SoundLoader, SoundLoaderAdpcm, ::testing::Values(1u, 1017u, 1018u, 5000u));

// The published IMA ADPCM step, worked by hand: (predictor, index, nibble) in,
// (sample, index) out, with both clamps.
struct AdpcmCase {
    // The state before the step. An index picks the step size and has to stay within 0 to 88.
    int32_t predictor, index;
    uint32_t nibble;
    // The sample produced, which is also the next predictor, and the index after its adjustment
    // and clamp.
    int32_t sample, nextIndex;
};
// Nibble 7 at index 0 has step size 7: 7/8 + 7 + 7/2 + 7/4 in whole numbers is 0 + 7 + 3 + 1 = 11,
// and the index rises by 8. Bit 3 of the nibble subtracts instead. The first four cases form a
// chain, each starting from the state the one before it left.
class SoundAdpcmStep : public ::testing::TestWithParam<AdpcmCase> {};

TEST_P(SoundAdpcmStep, FollowsThePublishedDecoder)
{
    const AdpcmCase& c = GetParam();
    AdpcmState st{c.predictor, c.index};
    // The step returns the sample and also stores it as predictor, so both are checked against the
    // same value.
    EXPECT_EQ(audio_AdpcmStep(&st, c.nibble), c.sample);
    EXPECT_EQ(st.predictor, c.sample);
    EXPECT_EQ(st.index, c.nextIndex);
}

INSTANTIATE_TEST_SUITE_P(SoundLoader, SoundAdpcmStep,
                         ::testing::Values(AdpcmCase{0, 0, 7, 11, 8}, AdpcmCase{11, 8, 15, -19, 16},
                                           AdpcmCase{-19, 16, 0, -15, 15}, AdpcmCase{-15, 15, 8, -18, 14},
                                           AdpcmCase{32000, 88, 7, 32767, 88}, AdpcmCase{-32000, 88, 15, -32768, 88},
                                           AdpcmCase{5, 0, 3, 9, 0}),
                         [](const auto& info) {
                             // Test names cannot hold a minus sign, so it is spelled out: the
                             // second case becomes Index8Nibble15GivesMinus19. The predictor is
                             // not in the name, so two cases must not share index, nibble and
                             // result.
                             const AdpcmCase& c = info.param;
                             return "Index" + std::to_string(c.index) + "Nibble" + std::to_string(c.nibble) + "Gives" +
                                 (c.sample < 0 ? "Minus" : "") + std::to_string(c.sample < 0 ? -c.sample : c.sample);
                         });

// A hand-made block: the header's sample is the first, then the low nibble
// before the high one.
TEST_F(SoundLoader, AnAdpcmBlockDecodesLowNibbleFirst)
{
    // Three samples need the header's sample and one byte of nibbles, which makes every value
    // below easy to follow.
    std::vector<uint8_t> b = dksound_WriteWaveAdpcm(std::vector<int16_t>(3, 0), 22050);
    const size_t data = 60; // RIFF 12, "fmt " 8 + 20, "fact" 8 + 4, "data" 8
    ASSERT_EQ(std::memcmp(b.data() + data - 8, "data", 4), 0);
    b[data] = 100; // first sample 100, step index 0
    b[data + 1] = 0;
    b[data + 2] = 0;
    // Low nibble 7 at step 7 adds 11, giving 111 and index 8; high nibble 0 at step 16 then adds
    // 16/8 = 2, giving 113. Taken the other way round, the samples would be 100, 100, 111.
    b[data + 4] = 0x07; // 7 then 0
    SoundBytes img(b);
    AudioSound* s = nullptr;
    ASSERT_EQ(audiomgr_ConvertSound(img.data(), img.size, "hand.wav", &s), AUDIO_LOAD_OK);
    const int16_t expect[7] = {100, 111, 113, 100, 111, 113, 100};
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(sample16(s, i), expect[i]) << i;
    mem_FreeMem(s);
}

// Images the loader must refuse, each with the reason it gives.
struct BadCase {
    // Becomes the test's name, so letters and digits only, and no duplicates.
    const char* name;
    int32_t result;
    // A plain function pointer, which lambdas without captures convert to; the image is built only
    // when its test runs.
    std::vector<uint8_t> (*make)();
};

// The good image that several cases damage in one place. Its header is 44 bytes: format chunk at
// 12 with its size at 16 and the sample bits at 34, data chunk at 36 with its size at 40.
std::vector<uint8_t> wave16() { return dksound_WriteWave(dksound_Tone(22050, 40, 500.0, 9000), 1, 22050, 16); }

const BadCase kBad[] = {
    {"UnknownChunkOver2048", AUDIO_LOAD_UNKNOWN,
     [] {
         DkWaveOptions o;
         o.unknownBytes = 3000;
         return dksound_WriteWave(dksound_Tone(22050, 40, 500.0, 9000), 1, 22050, 16, o);
     }},
    {"UnknownMagic", AUDIO_LOAD_UNKNOWN, [] { return std::vector<uint8_t>(64, 'Q'); }},
    {"RiffWithoutWave", AUDIO_LOAD_UNKNOWN,
     [] {
         auto b = wave16();
         std::memcpy(b.data() + 8, "AVI ", 4);
         return b;
     }},
    {"TwelveBitSamples", AUDIO_LOAD_UNKNOWN,
     [] {
         auto b = wave16();
         // Neither 8 nor 16 bits, the two widths that the good images use.
         b[34] = 12;
         return b;
     }},
    {"DataBeforeFormat", AUDIO_LOAD_UNKNOWN,
     [] {
         // The data chunk is complete, with size 4 and four bytes, so only its place ahead of any
         // format chunk is at fault.
         std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                   'd', 'a', 't', 'a', 4, 0, 0, 0, 1,   2,   3,   4};
         return b;
     }},
    {"SecondFormatChunk", AUDIO_LOAD_UNKNOWN,
     [] {
         auto b = wave16();
         // Bytes 12 to 35 are the whole format chunk, 8 of header and 16 of content, repeated just
         // ahead of the data chunk.
         std::vector<uint8_t> fmt(b.begin() + 12, b.begin() + 36);
         b.insert(b.begin() + 36, fmt.begin(), fmt.end());
         return b;
     }},
    {"DataSizeBeyondTheFile", AUDIO_LOAD_TRUNCATED,
     [] {
         auto b = wave16();
         // The data chunk claims 100000 bytes while 40 samples of 16 bits fill only 80.
         put32(b, 40, 100000);
         return b;
     }},
    {"FormatChunkTooShort", AUDIO_LOAD_TRUNCATED,
     [] {
         auto b = wave16();
         // The format chunk claims 8 bytes, less than the 16 its fields take.
         put32(b, 16, 8);
         return b;
     }},
    {"NoDataWithinTwelveChunks", AUDIO_LOAD_UNKNOWN,
     [] {
         auto b = wave16();
         // Keeps the RIFF header and the format chunk, then adds twelve empty chunks, none of them
         // data. The expected reason is an unknown file, not a truncated one.
         b.resize(36);
         for (int i = 0; i < 12; ++i)
             b.insert(b.end(), {'p', 'a', 'd', ' ', 0, 0, 0, 0});
         return b;
     }},
    {"StereoAdpcm", AUDIO_LOAD_UNKNOWN,
     [] {
         auto b = dksound_WriteWaveAdpcm(dksound_Tone(22050, 100, 500.0, 9000), 22050);
         // Offset 22 is the channel count.
         b[22] = 2;
         return b;
     }},
    {"AdpcmWithoutFact", AUDIO_LOAD_UNKNOWN,
     [] { return dksound_WriteWaveAdpcm(dksound_Tone(22050, 100, 500.0, 9000), 22050, false); }},
    {"AdpcmCountBeyondTheData", AUDIO_LOAD_TRUNCATED,
     [] {
         auto b = dksound_WriteWaveAdpcm(dksound_Tone(22050, 100, 500.0, 9000), 22050);
         // Offset 48 is the sample count in the fact chunk. 100 samples fit one block, which holds
         // at most 1017, so a count of 2000 needs a second one.
         put32(b, 48, 2000);
         return b;
     }},
    {"Aud1WidthTwo", AUDIO_LOAD_UNKNOWN,
     [] {
         auto b = dksound_WriteAud1({1, 2, 3}, 1, AUDIO_RATE_22050, 0);
         b[15] = 2;
         return b;
     }},
    {"Aud1CountBeyondTheFile", AUDIO_LOAD_TRUNCATED,
     [] {
         auto b = dksound_WriteAud1({1, 2, 3}, 1, AUDIO_RATE_22050, 0);
         put32(b, 4, 50);
         return b;
     }},
    {"SampWithoutSamples", AUDIO_LOAD_UNKNOWN, [] { return dksound_WriteSamp({}, AUDIO_RATE_22050, 0); }},
    {"SampCountBeyondTheFile", AUDIO_LOAD_TRUNCATED,
     [] {
         auto b = dksound_WriteSamp({1, 2, 3}, AUDIO_RATE_22050, 0);
         // One sample more than the three present, the smallest overrun, so a check that is off by
         // one would let it through.
         put32(b, 4, 4);
         return b;
     }},
};

class SoundLoaderBad : public AudioTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SoundLoaderBad, IsRefusedWithItsReason)
{
    // Built afresh for each case and kept twice, because the loader is handed memory it may write
    // to.
    std::vector<uint8_t> b = GetParam().make();
    std::vector<uint8_t> copy = b;
    AudioSound* s = nullptr;
    EXPECT_EQ(audiomgr_ConvertSound(b.data(), uint32_t(b.size()), "bad", &s), GetParam().result);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(b, copy); // a refused image is left as it was
}

INSTANTIATE_TEST_SUITE_P(SoundLoader, SoundLoaderBad, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// Every cut of a good image is refused, never read past its end.
TEST_F(SoundLoader, EveryTruncationIsRefused)
{
    std::vector<std::vector<uint8_t>> good = {
        dksound_WriteAud1({1, 2, 3, 4, 5}, 1, AUDIO_RATE_22050, 0),
        dksound_WriteSamp({1, 2, 3, 4, 5}, AUDIO_RATE_22050, 0),
        wave16(),
        dksound_WriteWave(dksound_Tone(22050, 40, 500.0, 9000), 2, 22050, 8),
        dksound_WriteWaveAdpcm(dksound_Tone(22050, 1500, 500.0, 9000), 22050),
    };
    for (size_t g = 0; g < good.size(); ++g) {
        // Starts at 0, so an empty image is tried too, and stops one byte short of the complete
        // one.
        for (size_t len = 0; len < good[g].size(); ++len) {
            // Each cut is a vector of exactly that length, so a read beyond it leaves the
            // allocation instead of finding the rest of the good image.
            std::vector<uint8_t> cut(good[g].begin(), good[g].begin() + len);
            AudioSound* s = nullptr;
            int32_t r = audiomgr_ConvertSound(cut.data(), uint32_t(len), "cut", &s);
            ASSERT_NE(r, AUDIO_LOAD_OK) << "image " << g << " cut at " << len;
        }
    }
}

TEST_F(SoundLoader, AMissingFileGivesNullAndAllocatesNothing)
{
    uint32_t count0, used0, gaps0, count1, used1, gaps1;
    mem_GetStats(&count0, &used0, &gaps0);
    EXPECT_EQ(audio_LoadSoundFile("nothere.wav"), nullptr);
    mem_GetStats(&count1, &used1, &gaps1);
    // Equal block counts mean that a failed open left nothing behind on the heap.
    EXPECT_EQ(count1, count0);
}

TEST_F(SoundLoader, AFileLoadsIntoANamedBlock)
{
    std::vector<uint8_t> b = dksound_WriteWave(dksound_Tone(22050, 300, 500.0, 9000), 1, 22050, 16);
    writeFile("tone.wav", std::string(b.begin(), b.end()));
    AudioSound* s = audio_LoadSoundFile("tone.wav");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sampleCount, 300u);
    // Not "tone.wav": only a sound decoded into a block of its own takes the name of its file, as
    // the ADPCM test shows.
    EXPECT_STREQ(mem_GetBlockName(s), "AudioWav");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 16, 0u);
    // A result of 0 shows that the pointer is the start of a heap block, which the caller owns and
    // frees.
    EXPECT_EQ(mem_FreeMem(s), 0);
}

TEST_F(SoundLoader, AnAdpcmFileFreesItsImage)
{
    std::vector<uint8_t> b = dksound_WriteWaveAdpcm(dksound_Tone(22050, 3000, 500.0, 9000), 22050);
    writeFile("v.wav", std::string(b.begin(), b.end()));
    uint32_t count0, used0, gaps0, count1, used1, gaps1;
    mem_GetStats(&count0, &used0, &gaps0);
    AudioSound* s = audio_LoadSoundFile("v.wav");
    ASSERT_NE(s, nullptr);
    mem_GetStats(&count1, &used1, &gaps1);
    // One block more, not two: the sound is new, and the block that held the file has been given
    // back.
    EXPECT_EQ(count1, count0 + 1);
    EXPECT_EQ(mem_FreeMem(s), 0);
}

// The sample set's sound images, by their names.
bool isSoundImage(const std::string& n)
{
    // Needs at least one character before the extension, so a bare ".wav" does not count. The
    // compare is case-sensitive.
    std::string e = n.size() > 4 ? n.substr(n.size() - 4) : "";
    return e == ".wav" || e == ".aud" || e == ".smp";
}

TEST_F(SoundLoader, TheSampleSetsSoundsAllLoad)
{
    SampleSet set;
    sample_Audio(set);
    int sounds = 0;
    for (const SampleFile& f : set) {
        SoundBytes img(f.bytes);
        if (f.name == "reverb.def") {
            EXPECT_EQ(reverb_ParseText(reinterpret_cast<const char*>(img.data()), img.size, nullptr, 0), 0);
            // Loose files are the ones the archive test below leaves out.
            EXPECT_TRUE(f.loose);
            continue;
        }
        if (!isSoundImage(f.name))
            continue; // trigger files, music banks and scripts: tested with their readers
        AudioSound* s = nullptr;
        EXPECT_EQ(audiomgr_ConvertSound(img.data(), img.size, f.name.c_str(), &s), AUDIO_LOAD_OK) << f.name;
        ++sounds;
    }
    // Guards against a loop that passes because it matched nothing; the archive test expects the
    // same five.
    EXPECT_EQ(sounds, 5);
}

// A decoded sound that finds no room: the image goes back to the heap, no sound.
TEST_F(SoundLoader, NoRoomForADecodedSoundFreesTheImage)
{
    std::vector<uint8_t> b = dksound_WriteWaveAdpcm(dksound_Tone(22050, 100, 500.0, 9000), 22050);
    const uint32_t count = 1000000; // a 2 MB sound from 0.5 MB of blocks
    // Rounds up to whole blocks: 1000000 samples at 1017 a block are 984 blocks, or 503808 bytes.
    const uint32_t dataBytes = (count + AUDIO_ADPCM_BLOCK_SAMPLES - 1) / AUDIO_ADPCM_BLOCK_SAMPLES * 512;
    // The fact count and the data size must agree with the longer image, or it would be refused as
    // truncated before any memory is asked for. The zero bytes added are valid blocks of silence.
    put32(b, 48, count);
    put32(b, 56, dataBytes);
    b.resize(60 + dataBytes, 0);
    uint32_t count0, count1, used, gaps;
    mem_GetStats(&count0, &used, &gaps);
    // On the heap because audiomgr_LoadSound takes the block over. It has to come before the
    // filler, which leaves no room for it.
    void* img = mem_GetMemEx(uint32_t(b.size()), 16, 0, "AudioWav");
    ASSERT_NE(img, nullptr);
    std::memcpy(img, b.data(), b.size());
    std::vector<void*> filler;
    // Takes 64 KB pieces until the heap refuses one, so no free gap of that size is left.
    while (void* p = mem_GetMemEx(0x10000, 16, 0, "filler"))
        filler.push_back(p);
    mem_FreeMem(filler.back()); // 64 KB free: room for neither the sound nor a copy
    filler.pop_back();
    // The test does not free img after this call; the equal counts at the end show that the loader
    // did.
    EXPECT_EQ(audiomgr_LoadSound(img, uint32_t(b.size()), "big.wav"), nullptr);
    for (void* p : filler)
        mem_FreeMem(p);
    mem_GetStats(&count1, &used, &gaps);
    EXPECT_EQ(count1, count0);
}

// The game finds its sounds in "demores.pff": plain and scrambled entries load.
TEST_F(SoundLoader, TheSampleSoundsLoadFromTheArchive)
{
    SampleSet set;
    sample_Audio(set);
    std::vector<DkPffFile> entries;
    // The last field alternates with the position, so the second and fourth of the five entries
    // are scrambled.
    for (const SampleFile& f : set)
        if (!f.loose && isSoundImage(f.name))
            entries.push_back({f.name, f.bytes, entries.size() % 2 == 1});
    ASSERT_EQ(entries.size(), 5u);
    ASSERT_EQ(dkpff_Write("demores.pff", entries, DkPffOptions{}), 0);
    mem_InitAux2(); // archive records live there
    ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, "."), 0);
    for (const DkPffFile& e : entries) {
        AudioSound* s = audio_LoadSoundFile(e.name.c_str());
        ASSERT_NE(s, nullptr) << e.name;
        // A lower bound rules out a sound that loads but is nearly empty.
        EXPECT_GT(s->sampleCount, 400u) << e.name;
        mem_FreeMem(s);
    }
    pff_CloseArchives();
}

TEST_F(SoundLoader, AnImageOffItsAlignmentIsRefused)
{
    std::vector<uint8_t> b = dksound_WriteAud1({1, 2, 3}, 1, AUDIO_RATE_22050, 0);
    // One byte longer than the image, so the shifted copy still fits whole and the address is the
    // only reason to refuse it.
    SoundBytes img(std::vector<uint8_t>(b.size() + 1));
    uint8_t* odd = img.data() + 1;
    std::memcpy(odd, b.data(), b.size());
    AudioSound* s = nullptr;
    EXPECT_EQ(audiomgr_ConvertSound(odd, uint32_t(b.size()), "odd", &s), AUDIO_LOAD_UNKNOWN);
}

using SoundLoaderDeath = AudioTest;

TEST_F(SoundLoaderDeath, ARefusedImageIsFatal)
{
    DkWaveOptions o;
    o.unknownBytes = 3000;
    std::vector<uint8_t> b = dksound_WriteWave(dksound_Tone(22050, 40, 500.0, 9000), 1, 22050, 16, o);
    void* img = mem_GetMemEx(uint32_t(b.size()), 16, 0, "AudioWav");
    std::memcpy(img, b.data(), b.size());
    // audiomgr_ConvertSound reports a refusal by its result, but audiomgr_LoadSound ends the
    // process. The call runs in a child process, so the test itself goes on. The message is a
    // pattern, in which the dot matches any character.
    EXPECT_EXIT(audiomgr_LoadSound(img, uint32_t(b.size()), "bad.wav"), ::testing::ExitedWithCode(255),
                "AUDIOMGR: Unknown Sound File .LWF");
}

} // namespace
