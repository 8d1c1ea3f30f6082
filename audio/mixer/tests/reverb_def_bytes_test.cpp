// A "reverb.def" typed by hand: the reader must give exactly the presets its
// lines stand for, and the datakit writer the same text.
#include "audio/mixer/tests/audio_fixture.h"

#include "audio/mixer/reverb.h"
#include "tools/datakit/reverbdef.h"

#include <string>

namespace {

using ReverbDefBytes = AudioTest;

// In the writer's layout: a title, a remark, then per preset a ">" line and
// five data lines; "<" ends the list.
const char kHand[] = "Reverb presets\r\n"
                     "; input gains, tap A delay, tap B gains, tap B delay, tap A gains\r\n"
                     ">room\r\n"
                     "64, 64\r\n"
                     "100\r\n"
                     "-1 127\r\n"
                     "50\r\n"
                     "-64, 127\r\n"
                     ">small\r\n"
                     "0, 0\r\n"
                     "10\r\n"
                     "1 2\r\n"
                     "20\r\n"
                     "3, 4\r\n"
                     "<\r\n"
                     ">never read\r\n"
                     "9, 9\r\n";

// The same presets with hexadecimal values, blank and remark lines between.
const char kHandHex[] = "title line\r\n"
                        "\r\n"
                        "  40H,40h\r\n"
                        "64H\r\n"
                        "; tap B\r\n"
                        "-1,7FH\r\n"
                        ">x\r\n"
                        "32H\r\n"
                        "-40H 7fH\r\n"
                        "0 0\r\n10\r\n1 2\r\n20\r\n3 4\r\n";

void expectPresets()
{
    const ReverbPreset* p = reverb_GetPreset(0);
    EXPECT_EQ(p->input[0], 16448);
    EXPECT_EQ(p->input[1], 16448);
    EXPECT_EQ(p->offsetA, -2200);
    EXPECT_EQ(p->gainB[0], -1);
    EXPECT_EQ(p->gainB[1], 32639);
    EXPECT_EQ(p->offsetB, -1100);
    EXPECT_EQ(p->gainA[0], -16192);
    EXPECT_EQ(p->gainA[1], 32639);
    const ReverbPreset* q = reverb_GetPreset(1);
    EXPECT_EQ(q->input[0], 0);
    EXPECT_EQ(q->offsetA, -220);
    EXPECT_EQ(q->gainB[0], 0x0101);
    EXPECT_EQ(q->gainB[1], 0x0202);
    EXPECT_EQ(q->offsetB, -440);
    EXPECT_EQ(q->gainA[0], 0x0303);
    EXPECT_EQ(q->gainA[1], 0x0404);
    const ReverbPreset* r = reverb_GetPreset(2); // not in the file: built in
    EXPECT_EQ(r->input[0], 0);
    EXPECT_EQ(r->gainA[0], 8192);
    EXPECT_EQ(r->gainB[1], 6144);
    EXPECT_EQ(r->offsetA, -3960);
    EXPECT_EQ(r->offsetB, -2816);
}

TEST_F(ReverbDefBytes, file_lines_become_presets)
{
    writeFile("reverb.def", kHand);
    audiomgr_LoadReverb();
    expectPresets();
}

TEST_F(ReverbDefBytes, hexadecimal_values_give_the_same_presets)
{
    reverb_ResetPresets();
    char msg[128] = "";
    std::string text = kHandHex;
    ASSERT_EQ(reverb_ParseText(text.data(), uint32_t(text.size()), msg, sizeof msg), 0) << msg;
    expectPresets();
}

TEST_F(ReverbDefBytes, writer_gives_the_hand_made_text)
{
    std::string want = kHand;
    want = want.substr(0, want.find(">never"));
    EXPECT_EQ(
        dkreverb_Write({{"room", {64, 64}, 100, {-1, 127}, 50, {-64, 127}}, {"small", {0, 0}, 10, {1, 2}, 20, {3, 4}}}),
        want);
}

} // namespace
