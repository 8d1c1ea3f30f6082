/*
 * Feeds preset text to the reverb parser and checks the stored gains and offsets, the error
 * messages and the output of single reverb frames. The fixture's parse first puts the built-in
 * presets back, so a value that the text does not set keeps its built-in number. The frame tests
 * then clear the delay history and step a frame counter by hand, while the last tests go through
 * the "reverb.def" file instead of a string.
 */
#include "audio/mixer/tests/audio_fixture.h"

#include "audio/mixer/reverb.h"
#include "tools/datakit/reverbdef.h"

#include <string>

namespace {

class Reverb : public AudioTest {
protected:
    int32_t parse(const std::string& text)
    {
        reverb_ResetPresets();
        msg[0] = 0;
        return reverb_ParseText(text.data(), uint32_t(text.size()), msg, sizeof msg);
    }
    // Holds the message of the latest parse, empty if none was written; not set before the first
    // parse.
    char msg[128];
};

TEST_F(Reverb, ATitleAndAnEndLineLeaveTheBuiltInPresets)
{
    ASSERT_EQ(parse("Reverb presets\r\n<\r\n"), 0);
    for (uint32_t i = 0; i < REVERB_PRESETS; ++i) {
        const ReverbPreset* p = reverb_GetPreset(i);
        EXPECT_EQ(p->input[0], 0);
        EXPECT_EQ(p->input[1], 0);
        EXPECT_EQ(p->gainA[0], 8192);
        EXPECT_EQ(p->gainB[1], 6144);
        EXPECT_EQ(p->offsetA, -3960);
        EXPECT_EQ(p->offsetB, -2816);
    }
}

// A gain byte is repeated in both halves of the 16-bit value: 127 gives 0x7F7F = 32639 and -64
// (0xC0) gives 0xC0C0 = -16192. A delay becomes a negative offset of 22 frames per unit, so 100
// gives -2200.
TEST_F(Reverb, APresetIsReadFromFiveDataLines)
{
    ASSERT_EQ(
        parse("title\r\n; comment\r\n>hall\r\n  127, -64\r\n100\r\n\r\n64 -1\r\n  ; between\r\n2\r\n7FH,7fh\r\n<\r\n"),
        0);
    const ReverbPreset* p = reverb_GetPreset(0);
    EXPECT_EQ(p->input[0], 32639);
    EXPECT_EQ(p->input[1], -16192);
    EXPECT_EQ(p->offsetA, -2200);
    EXPECT_EQ(p->gainB[0], 16448);
    EXPECT_EQ(p->gainB[1], -1);
    EXPECT_EQ(p->offsetB, -44);
    EXPECT_EQ(p->gainA[0], 32639);
    EXPECT_EQ(p->gainA[1], 32639);
    EXPECT_EQ(reverb_GetPreset(1)->input[0], 0);
}

TEST_F(Reverb, TheTwentyFirstPresetIsNotRead)
{
    std::vector<DkReverbPreset> list;
    for (int i = 0; i < 20; ++i)
        list.push_back({"p", {i, i + 1}, 10, {1, 2}, 5, {3, 4}});
    // The bad number in the extra preset would make parse return -1 if it were read.
    std::string text = dkreverb_Write(list, false) + ">extra\r\nnot a number\r\n";
    ASSERT_EQ(parse(text), 0) << msg;
    EXPECT_EQ(reverb_GetPreset(19)->input[0], int16_t(19 * 257));
    EXPECT_EQ(reverb_GetPreset(19)->input[1], int16_t(20 * 257));
}

// Text that stops inside a preset is no error: the two lines given are stored, and gainB keeps its
// built-in 4096.
TEST_F(Reverb, TheEndOfTheTextEndsTheList)
{
    ASSERT_EQ(parse("title\r\n10 10\r\n5\r\n"), 0);
    EXPECT_EQ(reverb_GetPreset(0)->input[0], int16_t(10 * 257));
    EXPECT_EQ(reverb_GetPreset(0)->offsetA, -110);
    EXPECT_EQ(reverb_GetPreset(0)->gainB[0], 4096);
}

struct ReverbError {
    const char* name;
    std::string text;
    const char* message;
};

class ReverbErrors : public Reverb, public ::testing::WithParamInterface<ReverbError> {};

// Line numbers count from 1 and include the title, so the "x" in the third line is reported as
// #0003. A value missing at the end of a line is shown as "!".
TEST_P(ReverbErrors, AreReportedWithTheLine)
{
    EXPECT_EQ(parse(GetParam().text), -1);
    EXPECT_STREQ(msg, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Reverb, ReverbErrors,
    ::testing::Values(ReverbError{"Letter", "title\r\n10 10\r\nx\r\n", "REVERB: \"x\" Bad Number - Line #0003"},
                      ReverbError{"MissingSecondValue", "title\r\n10\r\n", "REVERB: \"!\" Bad Number - Line #0002"},
                      ReverbError{"HexWithoutSuffix", "title\r\n1A 2\r\n", "REVERB: \"A\" Bad Number - Line #0002"},
                      ReverbError{"LongLine", "title\r\n1 1\r\n" + std::string(200, '1') + "\r\n5\r\n",
                                  "REVERB: Error L - Line #0003 in 12345678.123"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reverb, InputGainsOfZeroAddNothing)
{
    ASSERT_EQ(parse("t\r\n0 0\r\n1\r\n127 127\r\n2\r\n127 127\r\n<\r\n"), 0);
    // Sound left in the delay history by earlier frames would otherwise come out through the taps,
    // whose gains are high here. The 200 frames run well past both delays, 22 and 44.
    reverb_Clear();
    int32_t out[2];
    for (uint32_t n = 0; n < 200; ++n) {
        reverb_Frame(reverb_GetPreset(0), 30000, n, out);
        ASSERT_EQ(out[0], 0);
        ASSERT_EQ(out[1], 0);
    }
}

TEST_F(Reverb, AnEchoComesBackOnTheOtherSideAfterTheTapDelay)
{
    // Input only on the left; tap A after 1 ms (22 frames) at half gain, tap B silent.
    ASSERT_EQ(parse("t\r\n127 0\r\n1\r\n0 0\r\n2\r\n64 64\r\n<\r\n"), 0);
    reverb_Clear();
    int32_t out[2];
    reverb_Frame(reverb_GetPreset(0), 10000, 0, out);
    EXPECT_EQ(out[0], 4980); // (10000 x 32639) >> 16
    EXPECT_EQ(out[1], 0);
    // The frame number has to advance by one each call, as the taps look back from it. The input
    // is 0 from here on, so whatever comes out is echo.
    for (uint32_t n = 1; n < 22; ++n) {
        reverb_Frame(reverb_GetPreset(0), 0, n, out);
        ASSERT_EQ(out[0], 0);
        ASSERT_EQ(out[1], 0);
    }
    reverb_Frame(reverb_GetPreset(0), 0, 22, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2498); // ((4980 x 16448) >> 16) x 2
}

TEST_F(Reverb, WithoutTheFileThePresetsStaySilent)
{
    audiomgr_LoadReverb();
    EXPECT_EQ(reverb_GetPreset(0)->input[0], 0);
    // Starts at 7 so that the 0 below proves the length is written even when the file is missing.
    uint32_t len = 7;
    EXPECT_EQ(audio_LoadReverb("reverb.def", &len), nullptr);
    EXPECT_EQ(len, 0u);
}

TEST_F(Reverb, TheFileIsReadAtMixerStart)
{
    writeFile("reverb.def", dkreverb_Write(dkreverb_SamplePresets()));
    start(2);
    // The built-in gain is 0, so 40 x 257 = 10280 can come only from the file.
    EXPECT_EQ(reverb_GetPreset(1)->input[0], int16_t(40 * 257));
    EXPECT_EQ(reverb_GetPreset(3)->offsetA, -180 * 22);
}

using ReverbDeath = Reverb;

// parse reports the same kind of error by returning -1, but loading the file ends the program with
// the message. The question mark is escaped because the expected text is a regular expression.
TEST_F(ReverbDeath, ABrokenFileIsFatal)
{
    writeFile("reverb.def", "title\r\n10 10\r\n?\r\n");
    EXPECT_EXIT(audiomgr_LoadReverb(), ::testing::ExitedWithCode(255), "REVERB: \"\\?\" Bad Number - Line #0003");
}

} // namespace
