/*
 * Plays short sounds of known samples through the mixer and compares the interleaved 16-bit
 * output, the handles and the queue fill with expected values. A test starts the mixer with two or
 * six output channels, builds sound images with the datakit writers, puts them on channels and
 * calls mix, which moves time on by that many frames. Output frame 64 is the first to carry sample
 * 0 of a sound started before the first pass, so the sample checks are offset by 64. The stream
 * tests play the same data twice, as a stream block and as plain sounds, with a new start between,
 * and need equal output.
 */
#include "audio/mixer/tests/audio_fixture.h"
#include "audio/mixer/tests/ima_reference.h"

#include "tools/datakit/reverbdef.h"
#include "tools/datakit/sound.h"

#include <cstdlib>

namespace {

// A sawtooth that climbs 97 a step and wraps below 1000: sample 20 is 940, sample 21 is 37 - 1000
// = -963. At 22050 Hz its 300 samples last 300 frames.
std::vector<int16_t> rampA()
{
    std::vector<int16_t> s(300);
    for (int i = 0; i < 300; ++i)
        s[i] = int16_t((i * 97) % 2000 - 1000);
    return s;
}
// Signed 8-bit values carried in the top byte.
std::vector<int16_t> rampB()
{
    // With a low byte of zero, 8-bit storage loses nothing. At 11025 Hz each sample lasts two
    // frames, so these 150 end together with the 300 of the other ramp.
    std::vector<int16_t> s(150);
    for (int i = 0; i < 150; ++i)
        s[i] = int16_t(((i * 13) % 200 - 100) * 256);
    return s;
}
std::vector<int16_t> dc(int16_t v, size_t n) { return std::vector<int16_t>(n, v); }

// How one of the two sounds is played. Volume is not linear: at pan 0 a sample of -1000 gives -996
// in the centre at volume 255 but -64 at volume 64, about a sixteenth. A pitch of 0x10000 is the
// sound's own rate.
struct ChanSet {
    uint32_t pan, volume, reverb, pitch;
    // Goes into the sound image, not into the play call. A shift of 1 halves the level: the centre
    // reads -498 at frame 64 instead of -996.
    uint8_t shift;
};
struct MixCase {
    const char* name;
    uint32_t outChannels;
    uint32_t preset;
    // A value of 3 plays the same ramps as 0.
    int sounds; // 0: ramps A (16-bit, 22050) and B (8-bit, 11025); 1: both +30000; 2: both -30000
    ChanSet a, b;
    // A stereo case fills just the first two values of a row; the rest are zero and are not
    // compared, since the loop stops at outChannels.
    int16_t expect[6][6]; // frames 64, 65, 100, 180, 250, 330
};

// Output frame f carries input frame f - 64. At pitch 0x10000 frame 64 shows sample 0 of ramp A,
// (-1000 x 32636) >> 16 = -498, doubled to -996 in the centre, and frame 330 shows sample 266,
// short of the end at 300. At pitch 0x20000 ramp A is over after 150 frames, so the centre is 0 at
// frames 250 and 330.
const uint32_t kFrames[6] = {64, 65, 100, 180, 250, 330};

// Expected samples worked out from the mixing rules by a separate model.
const MixCase kMixCases[] = {
    {"TwoSoundsSixChannels",
     6,
     0,
     0,
     {0, 255, 0, 0x10000, 0},
     {64, 128, 0, 0x10000, 0},
     {{-4552, 0, -996, -151, -4552, 0},
      {-4256, 0, -900, -182, -4256, 0},
      {-3006, 0, 490, -220, -3006, 0},
      {2456, 0, 250, 48, 2456, 0},
      {-4142, 0, -956, -136, -4142, 0},
      {1318, 0, 798, 53, 1318, 0}}},
    {"VolumeScalesAndZeroSilences",
     6,
     0,
     0,
     {0, 64, 0, 0x10000, 0},
     {64, 0, 0, 0x10000, 0},
     {{0, 0, -64, 0, 0, 0},
      {0, 0, -58, 0, 0, 0},
      {0, 0, 30, 0, 0, 0},
      {0, 0, 14, 0, 0, 0},
      {0, 0, -62, 0, 0, 0},
      {0, 0, 50, 0, 0, 0}}},
    {"PanRightAndBehindInStereo",
     2,
     0,
     0,
     {192, 255, 0, 0x10000, 0},
     {128, 200, 0, 0x10000, 0},
     {{-8378, 6593}, {-7861, 6044}, {-5611, 5013}, {4496, -3962}, {-7617, 5968}, {2426, -1293}}},
    // Right carries only the bass bus (the centre's share in six channels).
    {"PanLeftLeavesTheRightToTheBassBus",
     2,
     0,
     0,
     {64, 255, 0, 0x10000, 0},
     {64, 128, 0, 0x10000, 0},
     {{-7351, -151}, {-6824, -182}, {-3653, -220}, {3699, 48}, {-6754, -136}, {2630, 53}}},
    {"PanBetweenRowsInSixChannels",
     6,
     0,
     0,
     {100, 255, 0, 0x10000, 0},
     {200, 200, 0, 0x10000, 0},
     {{0, -12350, 0, -347, -966, -9816},
      {0, -11548, 0, -418, -872, -9172},
      {0, -8152, 0, -517, 474, -6270},
      {0, 6668, 0, 112, 242, 5244},
      {0, -11240, 0, -303, -926, -8940},
      {0, 3580, 0, 148, 772, 2936}}},
    {"PitchUpAndDown",
     6,
     0,
     0,
     {0, 255, 0, 0x20000, 0},
     {64, 255, 0, 0x8000, 0},
     {{-18070, 0, -950, -350, -18070, 0},
      {-17482, 0, -756, -477, -17482, 0},
      {3070, 0, 30, -1971, 3070, 0},
      {13912, 0, -448, 363, 13912, 0},
      {812, 0, 0, -244, 812, 0},
      {-6416, 0, 0, -759, -6416, 0}}},
    {"ReverbSendReachesFrontLeftAndRight",
     2,
     1,
     0,
     {0, 255, 255, 0x10000, 0},
     {64, 255, 128, 0x10000, 0},
     {{-27846, -3107}, {-25946, -3019}, {-17105, -1425}, {14432, 916}, {-25193, -2654}, {8645, 1610}}},
    {"ClipsAtTheUpperLimit",
     6,
     0,
     1,
     {32, 255, 0, 0x10000, 0},
     {32, 255, 0, 0x10000, 0},
     {{32767, 0, 0, 16575, 0, 0},
      {32767, 0, 0, 16830, 0, 0},
      {32767, 0, 0, 25755, 0, 0},
      {32767, 0, 0, 32640, 0, 0},
      {32767, 0, 0, 32640, 0, 0},
      {32767, 0, 0, 32640, 0, 0}}},
    {"ClipsAtTheLowerLimit",
     6,
     0,
     2,
     {32, 255, 0, 0x10000, 0},
     {32, 255, 0, 0x10000, 0},
     {{-32768, 0, 0, -16640, 0, 0},
      {-32768, 0, 0, -16896, 0, 0},
      {-32768, 0, 0, -25856, 0, 0},
      {-32768, 0, 0, -32768, 0, 0},
      {-32768, 0, 0, -32768, 0, 0},
      {-32768, 0, 0, -32768, 0, 0}}},
    {"GainShiftOfTheSound",
     6,
     0,
     3,
     {0, 255, 0, 0x10000, 1},
     {64, 255, 0, 0x10000, 2},
     {{-4518, 0, -498, -144, -4518, 0},
      {-4224, 0, -450, -173, -4224, 0},
      {-2982, 0, 244, -213, -2982, 0},
      {2438, 0, 124, 46, 2438, 0},
      {-4112, 0, -478, -125, -4112, 0},
      {1308, 0, 398, 61, 1308, 0}}},
};

class MixerCase : public AudioTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixerCase, TwoKnownSoundsGiveTheExpectedSamples)
{
    const MixCase& c = GetParam();
    // The file has to exist before start, which reads the presets. The place in the list is the
    // preset number: "off", with input gains of zero, is 0 and "test" is 1.
    writeFile(
        "reverb.def",
        dkreverb_Write({{"off", {0, 0}, 180, {16, 24}, 128, {32, 32}}, {"test", {64, 64}, 2, {30, 30}, 1, {40, 40}}}));
    start(c.outChannels);
    audio_SetReverb(c.preset);
    std::vector<int16_t> a = c.sounds == 1 ? dc(30000, 400) : c.sounds == 2 ? dc(-30000, 400) : rampA();
    std::vector<int16_t> b = c.sounds == 1 ? dc(30000, 400) : c.sounds == 2 ? dc(-30000, 400) : rampB();
    // The constant sounds stay in 16 bits, as 30000 is no multiple of 256 and would lose its low
    // byte in 8.
    bool bIs8 = c.sounds == 0 || c.sounds == 3;
    SoundBytes sa(dksound_WriteAud1(a, 1, AUDIO_RATE_22050, c.a.shift));
    SoundBytes sb(dksound_WriteAud1(b, bIs8 ? 0 : 1, bIs8 ? audio_RateStep(11025) : AUDIO_RATE_22050, c.b.shift));
    ASSERT_NE(audio_PlayOnChannel(10, sa.sound(), c.a.pan, c.a.volume, c.a.reverb, c.a.pitch), 0u);
    ASSERT_NE(audio_PlayOnChannel(11, sb.sound(), c.b.pan, c.b.volume, c.b.reverb, c.b.pitch), 0u);
    std::vector<int16_t> out = mix(340);
    // Channel k of frame f sits at f x outChannels + k, so with six channels the centre (2) of
    // frame 64 is at 386.
    for (int f = 0; f < 6; ++f)
        for (uint32_t k = 0; k < c.outChannels; ++k)
            EXPECT_EQ(out[kFrames[f] * c.outChannels + k], c.expect[f][k])
                << "frame " << kFrames[f] << " channel " << k;
}

// gtest takes only letters, digits and underscores in these names and needs each to be unique, so
// the name field of a case must keep to that.
INSTANTIATE_TEST_SUITE_P(Mixer, MixerCase, ::testing::ValuesIn(kMixCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Mixer = AudioTest;

// The shift cuts each product before the channels are summed: 24 x 497 = 11928, where one shift of
// the whole sum would give 11951. Doubled, 23856 stays below 32767, so clipping cannot hide a
// missing channel.
TEST_F(Mixer, TwentyFourChannelsAllReachTheMix)
{
    start(6);
    SoundBytes s(dksound_WriteAud1(dc(1000, 200), 1, AUDIO_RATE_22050, 0));
    for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch)
        ASSERT_NE(audio_PlayOnChannel(ch, s.sound(), 0, 255, 0, 0x10000), 0u);
    std::vector<int16_t> out = mix(70);
    // Each channel adds (32636 x 1000) >> 16 = 497 to the centre bus, doubled at the end.
    EXPECT_EQ(out[64 * 6 + 2], 2 * 24 * 497);
}

// The handle is dead before another frame is mixed, while what is already in the delay line still
// comes out. The 4000 samples outlast the 300 frames mixed, so the silence can come only from the
// stop.
TEST_F(Mixer, AStoppedChannelIsSilentAtOnce)
{
    start(6);
    SoundBytes s(dksound_WriteAud1(dc(8000, 4000), 1, AUDIO_RATE_22050, 0));
    AudioHandle h = audio_PlayLooped(s.sound(), 0, 255, 0, 0x10000, 12);
    mix(100);
    EXPECT_EQ(audio_StopChannel(h), h);
    EXPECT_EQ(audio_IsPlaying(h), 0u);
    std::vector<int16_t> out = mix(200);
    // The first 64 frames still carry the delay line; then the centre is silent.
    EXPECT_NE(out[63 * 6 + 2], 0);
    for (int f = 64; f < 200; ++f)
        ASSERT_EQ(out[f * 6 + 2], 0) << f;
}

// Here frames = count x 22050 / rate x 0x10000 / pitch: 100 samples at 11025 Hz and pitch 0x10000
// last 200 frames, at 22050 Hz and 0x20000 they last 50.
struct EndCase {
    uint32_t rate, pitch, count, frames;
};
class MixerEnd : public AudioTest, public ::testing::WithParamInterface<EndCase> {};

// Looks at both sides of the end, so a sound that stops one frame early or late fails.
TEST_P(MixerEnd, ASoundPlaysItsSamplesAtTheRateAndPitch)
{
    const EndCase& c = GetParam();
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(100, c.count), 1, audio_RateStep(c.rate), 0));
    AudioHandle h = audio_PlayOnChannel(5, s.sound(), 0, 255, 0, c.pitch);
    // The last sample plays in frame `frames`; the next frame finds the end.
    mix(c.frames);
    EXPECT_EQ(audio_IsPlaying(h), h);
    mix(1);
    EXPECT_EQ(audio_IsPlaying(h), 0u);
}

INSTANTIATE_TEST_SUITE_P(Mixer, MixerEnd,
                         ::testing::Values(EndCase{22050, 0x10000, 100, 100}, EndCase{22050, 0x20000, 100, 50},
                                           EndCase{44100, 0x10000, 100, 50}, EndCase{11025, 0x10000, 100, 200},
                                           EndCase{22050, 0x8000, 100, 200}),
                         [](const auto& info) {
                             // The pitch is printed in decimal, as in Rate22050Pitch131072, and
                             // tells the three cases at 22050 Hz apart.
                             return "Rate" + std::to_string(info.param.rate) + "Pitch" +
                                 std::to_string(info.param.pitch);
                         });

// Between a start and the next pass the game may change the pitch: the sound
// must still begin at its first sample, as if started at the new pitch.
TEST_F(Mixer, APitchChangeBeforeThePassStartsTheSoundAtItsFirstSample)
{
    start(6);
    std::vector<int16_t> samples = dksound_Noise(400, 4, 20000);
    SoundBytes s(dksound_WriteAud1(samples, 1, AUDIO_RATE_22050, 0));
    // 0x200000 is 32 times the normal pitch, at which the 400 samples would be used up in 13
    // frames. It is set back before any frame is mixed, so nothing of it may be heard.
    AudioHandle h = audio_PlayOnChannel(10, s.sound(), 0, 255, 0, 0x200000);
    ASSERT_EQ(audio_SetChannel(h, 0, 255, 0, 0x10000), h);
    std::vector<int16_t> changed = mix(500);
    // The second run needs a mixer in its starting state, because the two outputs are compared
    // sample by sample.
    start(6);
    audio_PlayOnChannel(10, s.sound(), 0, 255, 0, 0x10000);
    EXPECT_EQ(changed, mix(500));
}

// The 50 samples wrap about ten times in each run of 500 frames. Neither a wrap nor a change of
// pan and volume may count as a new start, or the caller would lose hold of the loop.
TEST_F(Mixer, ALoopedSoundKeepsItsHandle)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(100, 50), 1, AUDIO_RATE_22050, 0));
    AudioHandle h = audio_PlayLooped(s.sound(), 0, 255, 0, 0x10000, 6);
    mix(500);
    EXPECT_EQ(audio_IsPlaying(h), h);
    EXPECT_EQ(audio_SetChannel(h, 64, 100, 0, 0x10000), h);
    mix(500);
    EXPECT_EQ(audio_IsPlaying(h), h);
}

TEST_F(Mixer, StaleAndForeignHandlesChangeNothing)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(100, 50), 1, AUDIO_RATE_22050, 0));
    SoundBytes t(dksound_WriteAud1(dc(100, 50), 1, AUDIO_RATE_22050, 0));
    // The low six bits of a handle are the channel and the rest tells one start from the next, so
    // the second play on channel 7 makes h stale although that channel is busy.
    AudioHandle h = audio_PlayOnChannel(7, s.sound(), 0, 255, 0, 0x10000);
    audio_PlayOnChannel(7, t.sound(), 0, 255, 0, 0x10000);
    EXPECT_EQ(audio_IsPlaying(h), 0u);
    EXPECT_EQ(audio_SetChannel(h, 0, 0, 0, 0), 0u);
    EXPECT_EQ(audio_StopChannel(h), 0u);
    EXPECT_EQ(audio_IsPlaying(0), 0u);
    // The same start bits with channel 40, beyond the 24 that exist.
    EXPECT_EQ(audio_IsPlaying((h & ~63u) + 40), 0u);
    EXPECT_EQ(audio_PlaySound(nullptr, 0, 255, 0, 0x10000), 0u);
    EXPECT_EQ(audio_PlayOnChannel(3, nullptr, 0, 255, 0, 0x10000), 0u);
}

struct ChoiceCase {
    const char* name;
    bool twelvePlaysIt;
    uint32_t expect;
};
class MixerChoice : public AudioTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Channels 12 and 17 tie at volume 20. The tie goes to the one already playing the sound,
// otherwise to the higher number, 17. Sameness goes by the image, not by its samples, since s and
// other hold equal data. Channels 0 to 9 are idle here and are still passed over.
TEST_P(MixerChoice, PlaySoundTakesTheQuietestChannel)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(100, 5000), 1, AUDIO_RATE_22050, 0));
    SoundBytes other(dksound_WriteAud1(dc(100, 5000), 1, AUDIO_RATE_22050, 0));
    for (uint32_t ch = 10; ch < 24; ++ch) {
        bool quiet = ch == 12 || ch == 17;
        const AudioSound* snd = ch == 12 && GetParam().twelvePlaysIt ? s.sound() : other.sound();
        audio_PlayLooped(snd, 0, quiet ? 20 : 40, 0, 0x10000, ch);
    }
    AudioHandle h = audio_PlaySound(s.sound(), 0, 255, 0, 0x10000);
    EXPECT_EQ(h & 63, GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Mixer, MixerChoice,
                         ::testing::Values(ChoiceCase{"SameSoundOnTwelve", true, 12},
                                           ChoiceCase{"NeitherPlaysIt", false, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second call finds channel 23 taken though no frame has been mixed: a channel is busy from
// the play call on.
TEST_F(Mixer, IdleChannelsAreTakenFromTheTop)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(100, 50), 1, AUDIO_RATE_22050, 0));
    EXPECT_EQ(audio_PlaySound(s.sound(), 0, 255, 0, 0x10000) & 63, 23u);
    EXPECT_EQ(audio_PlaySound(s.sound(), 0, 255, 0, 0x10000) & 63, 22u);
}

// The first sound does not wait, because channel 1 is idle, and the fill counts only waiting ones:
// 15 fit, and one more is refused with 0 and leaves the fill as it was.
TEST_F(Mixer, AQueueStartsAtOnceOnAnIdleChannelAndDropsTheSixteenth)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(100, 50), 1, AUDIO_RATE_22050, 0));
    AudioHandle first = audiomgr_QueueChannel(1, s.sound(), 64, 255, 0, 0x10000);
    EXPECT_EQ(audio_IsPlaying(first), first);
    EXPECT_EQ(audiomgr_GetStreamFill(), 0u);
    for (int i = 0; i < 15; ++i)
        EXPECT_NE(audiomgr_QueueChannel(1, s.sound(), 64, 255, 0, 0x10000), 0u) << i;
    EXPECT_EQ(audiomgr_GetStreamFill(), 15u);
    EXPECT_EQ(audiomgr_QueueChannel(1, s.sound(), 64, 255, 0, 0x10000), 0u);
    EXPECT_EQ(audiomgr_GetStreamFill(), 15u);
    // The sound lasts 50 frames; frame 51 finds its end and takes the next one from the queue.
    mix(51);
    EXPECT_EQ(audiomgr_GetStreamFill(), 14u);
    audiomgr_StopStream();
    EXPECT_EQ(audiomgr_GetStreamFill(), 0u);
}

TEST_F(Mixer, ADcSignalLeavesTheLeftWhileTheBassBusReachesBothSides)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(12800, 1000), 1, AUDIO_RATE_22050, 0));
    audio_PlayLooped(s.sound(), 64, 255, 0, 0x10000, 4);
    std::vector<int16_t> out = mix(400);
    // Skips 64 frames of delay and 128 more for the filters to settle. In the upper clipping case
    // above, the bass channel likewise climbs from 16575 at frame 64 to 32640 by frame 180.
    for (int f = 64 + 128; f < 400; ++f) {
        int l = out[f * 2], r = out[f * 2 + 1];
        ASSERT_LE(std::abs(l - r), 64) << f;
        // Without this bound two silent sides would pass the comparison above.
        ASSERT_GT(r, 4000) << f;
    }
}

TEST_F(Mixer, TheVoiceLevelFollowsChannelZero)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(30000, 100), 1, AUDIO_RATE_22050, 0));
    mix(1025);
    EXPECT_EQ(audiomgr_VoiceLevel(), 0u);
    audio_PlayLooped(s.sound(), 0, 255, 0, 0x10000, 0);
    mix(2048);
    EXPECT_EQ(audiomgr_VoiceLevel(), 1024u);
    audio_StopAll();
    mix(2048);
    EXPECT_EQ(audiomgr_VoiceLevel(), 0u);
}

// A frame is two bytes per channel: with six channels 400 bytes hold 33 frames of 12, or 396
// bytes; in stereo 402 bytes hold 100 frames of 4, and 3 bytes hold none.
TEST_F(Mixer, OnlyWholeFramesAreWritten)
{
    std::vector<uint8_t> buf(402);
    start(6);
    EXPECT_EQ(audiomgr_Mix(buf.data(), 400), 396u);
    start(2);
    EXPECT_EQ(audiomgr_Mix(buf.data(), 402), 400u);
    EXPECT_EQ(audiomgr_Mix(buf.data(), 3), 0u);
}

TEST_F(Mixer, AStreamBlockPlaysWhatItsDecoderGives)
{
    start(6);
    std::vector<int16_t> left = dksound_Tone(44100, 2034, 700.0, 9000);
    std::vector<int16_t> right = dksound_Noise(2034, 3, 5000);
    std::vector<uint8_t> blocks = dksound_EncodeStereoAdpcm(left, right);
    // A 1024-byte block holds 1017 samples a side, one in the header and 1016 from 508 bytes of
    // nibbles, so 2034 samples fill two blocks.
    ASSERT_EQ(blocks.size(), 2048u);
    audiomgr_QueueStreamAdpcm(2034, blocks.data(), uint32_t(blocks.size()));
    std::vector<int16_t> streamed = mix(1000);

    // The same samples, decoded apart, as a sound of their own on other channels.
    std::vector<int16_t> leftBack, rightBack;
    imaref::decodeStereo(blocks, &leftBack, &rightBack);
    ASSERT_EQ(leftBack.size(), 2034u);
    start(6);
    SoundBytes l(dksound_WriteAud1(leftBack, 1, AUDIO_RATE_44100, 0));
    SoundBytes r(dksound_WriteAud1(rightBack, 1, AUDIO_RATE_44100, 0));
    // Pans 64 and 192 at full volume must match how the stream places its two sides. Exact
    // equality then also needs both decoders to agree on the samples.
    audio_PlayOnChannel(5, l.sound(), 64, 255, 0, 0x10000);
    audio_PlayOnChannel(6, r.sound(), 192, 255, 0, 0x10000);
    std::vector<int16_t> direct = mix(1000);
    EXPECT_EQ(streamed, direct);
}

TEST_F(Mixer, StreamBlocksOfBadCountsAreDropped)
{
    start(2);
    std::vector<uint8_t> src(4096, 0x80);
    audiomgr_QueueStreamAdpcm(0, src.data(), 4096);
    // Four blocks hold 4 x 1017 = 4068 samples, so 4069 is one too many for 4096 bytes.
    audiomgr_QueueStreamAdpcm(4069, src.data(), 4096);
    audiomgr_QueueStreamAdpcm(1018, src.data(), 1024); // needs two blocks
    audiomgr_QueueStreamPcm8(2, src.data(), 0, 0);
    audiomgr_QueueStreamPcm8(2050, src.data(), 0, 0);
    EXPECT_EQ(audiomgr_GetStreamFill(), 0u);
    EXPECT_EQ(audio_IsPlaying(0), 0u);
    audiomgr_QueueStreamPcm8(2048, src.data(), 0, 0);
    audiomgr_QueueStreamPcm8(2048, src.data(), 0, 0);
    // The first good block starts at once and the second waits, which makes the fill 1.
    EXPECT_EQ(audiomgr_GetStreamFill(), 1u);
}

TEST_F(Mixer, AnEightBitStreamBlockPlaysItsFrames)
{
    start(6);
    std::vector<uint8_t> frames(2048);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = uint8_t(i % 2 ? 255 - (i * 7) % 256 : (i * 3) % 256);
    // The last two arguments are the gain shifts of left and right, matched below by shift 1 in
    // the left sound and 0 in the right.
    audiomgr_QueueStreamPcm8(2048, frames.data(), 1, 0);
    // At 44100 Hz the 1024 samples a side last 512 output frames, and with the delay of 64 they
    // are out by frame 576, so 600 frames cover the end of the block too.
    std::vector<int16_t> streamed = mix(600);

    start(6);
    std::vector<int16_t> l(1024), r(1024);
    for (size_t i = 0; i < 1024; ++i) {
        // Unsigned bytes around 128 become signed ones in the top byte: 0 gives -32768 and 255
        // gives 127 x 256 = 32512.
        l[i] = int16_t((frames[2 * i] - 128) * 256);
        r[i] = int16_t((frames[2 * i + 1] - 128) * 256);
    }
    SoundBytes sl(dksound_WriteAud1(l, 0, AUDIO_RATE_44100, 1));
    SoundBytes sr(dksound_WriteAud1(r, 0, AUDIO_RATE_44100, 0));
    audio_PlayOnChannel(5, sl.sound(), 64, 255, 0, 0x10000);
    audio_PlayOnChannel(6, sr.sound(), 192, 255, 0, 0x10000);
    EXPECT_EQ(streamed, mix(600));
}

using MixerDeath = AudioTest;

// EXPECT_EXIT makes the call in a child process, so the exit does not end the test program. A null
// pointer, by contrast, just gives handle 0.
TEST_F(MixerDeath, APointerThatIsNoSoundIsFatal)
{
    start(2);
    std::vector<uint8_t> junk(64, 'x');
    EXPECT_EXIT(audio_PlayOnChannel(3, reinterpret_cast<const AudioSound*>(junk.data()), 0, 255, 0, 0x10000),
                ::testing::ExitedWithCode(255), "AUDIOMGR: Invalid Sound Pointer");
}

TEST_F(MixerDeath, AChannelOfTwentyFourIsFatal)
{
    start(2);
    SoundBytes s(dksound_WriteAud1(dc(100, 50), 1, AUDIO_RATE_22050, 0));
    EXPECT_EXIT(audio_PlayLooped(s.sound(), 0, 255, 0, 0x10000, 24), ::testing::ExitedWithCode(255),
                "AUDIOMGR: Bad Channel Register");
}

} // namespace
