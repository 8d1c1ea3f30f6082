// Mission dialogs: the file read field by field, lines with their speech and
// subtitles, the timing of lines and pauses, and the host's announced lines.
#include "mission/dialog/dlgmgr.h"

#include "audio/mixer/tests/audio_fixture.h"
#include "foundation/text/text.h"
#include "mission/cine/cine.h"
#include "mission/session/text_local.h"
#include "tools/datakit/dlg.h"
#include "tools/datakit/lwf.h"
#include "tools/datakit/sound.h"
#include "tools/datakit/strtab.h"
#include "ui/input/msg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_subtitles;
int32_t g_volumeCalls = 0;
int32_t g_play = 1;

int32_t volume(DlgLineInfo* line)
{
    ++g_volumeCalls;
    line->volume = 200;
    line->pitch = 0x10000;
    return g_play;
}
void subtitle(const char* text) { g_subtitles.emplace_back(text); }

DkDlgLine line(const char* entry, uint8_t pause = 0, const char* ref = "")
{
    DkDlgLine l;
    l.entry = entry;
    l.textRef = ref;
    l.pause = pause;
    return l;
}

class Dialogs : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        start(2);
        msg_ClearAll();
        g_subtitles.clear();
        g_volumeCalls = 0;
        g_play = 1;
        cine_SkipActive = 0;
        // Speech: 2205 samples at 22050 Hz each, "2L1" the version for prefix 2.
        DkLwf f;
        for (const char* e : {"L1", "L2", "L3", "2L1"})
            f.entries.push_back(
                DkLwfEntry{e, 0, dksound_WriteAud1(dksound_Tone(22050, 2205, 300, 9000), 1, AUDIO_RATE_22050, 0), ""});
        save("m.lwf", dklwf_Write(f));
        DkDlgFile d;
        d.idDefs = 2;
        d.dialogs.push_back(DkDialog{"dlg001", {line("L1", 0), line("L2", 15), line("L3", 0)}});
        d.dialogs.push_back(DkDialog{"dlg002", {line("NOPE_NOT_IN_THE_FILE_AT_ALL", 0, "TXT_1")}});
        save("m.dbf", dkdlg_Write(d));
        save("m.bin",
             dkstr_Build({{"Mission Dialog", {{"L1", "First."}, {"L2", "Second."}, {"L3", "Third."}}},
                          {"Other", {{"X", "By number."}}}}));
        text_LoadMissionTable("m.bms");
        ASSERT_EQ(dlgmgr_Load("m.dbf"), 1);
        dlgmgr_SetTickRate(62);
        dlgmgr_SetVolumeCallback(volume);
        dlgmgr_SetTextCallback(subtitle);
    }
    void TearDown() override
    {
        dlgmgr_Reset();
        dlgmgr_Free();
        text_FreeMissionTable();
        AudioTest::TearDown();
    }
    void save(const std::string& name, const std::vector<uint8_t>& b)
    {
        writeFile(name, std::string(b.begin(), b.end()));
    }
    // Updates (a frame drawn before each) until the subtitles reach n; the number taken, -1 past the bound.
    int32_t updatesUntil(size_t n, int32_t bound = 400)
    {
        for (int32_t i = 1; i <= bound; ++i) {
            dlgmgr_Update(1);
            if (g_subtitles.size() >= n)
                return i;
            mix(64); // speech runs on as the game plays: 2205 samples at 22050 Hz, the mixer's rate
        }
        return -1;
    }
};

TEST_F(Dialogs, lines_follow_their_lengths_and_pauses)
{
    ASSERT_EQ(dlgmgr_Play("dlg001"), 1);
    dlgmgr_Update(1);
    ASSERT_EQ(g_subtitles, std::vector<std::string>{"First."});
    // Each line lasts 2 x ((2205 x 62 + 44100) / 44100) = 8 updates, counted from the
    // update after a drawn frame, then waits for its speech (2205 frames: 35 mixes of 64).
    const int32_t second = updatesUntil(2);
    // Line 2 is due once the speech has ended, then pauses 15 x 62 / 10 = 93 updates.
    EXPECT_EQ(second, 35 + 1 + 93 + 1);
    const int32_t third = updatesUntil(3);
    EXPECT_EQ(third, 35 + 1) << "no pause before line 3";
    EXPECT_EQ(dlgmgr_IsPlaying(1), 1);
    EXPECT_EQ(dlgmgr_HasFinished(1), 0);
    // The dialog goes once line 3's countdown and speech are over.
    for (int32_t i = 0; i < 200 && dlgmgr_IsPlaying(1); ++i) {
        dlgmgr_Update(1);
        mix(64);
    }
    EXPECT_EQ(dlgmgr_IsPlaying(1), 0);
    EXPECT_EQ(dlgmgr_HasFinished(1), 1);
    EXPECT_EQ(dlgmgr_PlayingCount(), 0u);
    EXPECT_EQ(g_subtitles, (std::vector<std::string>{"First.", "Second.", "Third."}));
}

TEST_F(Dialogs, the_countdown_waits_for_a_drawn_frame)
{
    // A missing speech entry lasts 12 updates and never waits for speech.
    ASSERT_EQ(dlgmgr_Play("dlg002"), 1);
    dlgmgr_Update(0);
    for (int i = 0; i < 50; ++i)
        dlgmgr_Update(0);
    EXPECT_EQ(dlgmgr_IsPlaying(2), 1) << "no frame drawn: the line's countdown has not begun";
    dlgmgr_Update(1); // counting starts
    for (int i = 0; i < 11; ++i)
        dlgmgr_Update(0);
    EXPECT_EQ(dlgmgr_IsPlaying(2), 1);
    dlgmgr_Update(0);
    dlgmgr_Update(0);
    EXPECT_EQ(dlgmgr_IsPlaying(2), 0);
}

TEST_F(Dialogs, a_missing_speech_entry_shows_its_cut_name_and_the_numbered_subtitle)
{
    ASSERT_EQ(dlgmgr_Play("dlg002"), 1);
    dlgmgr_Update(1);
    const MsgList* lines = msg_GetList(MsgListKind::MessageHistory);
    ASSERT_GE(lines->count, 1u);
    EXPECT_STREQ(lines->line[lines->count - 1].text, "EX Cannot load audio: NOPE_NOT_IN_THE_FILE_AT");
    EXPECT_EQ(lines->line[lines->count - 1].colour, 0xFFFF2222u);
    // "TXT_1": the key is not in "Mission Dialog", so entry 1 of the table.
    const char* entry1 = text_GetEntry(text_MissionTable, 1);
    ASSERT_NE(entry1, nullptr);
    EXPECT_EQ(g_subtitles, std::vector<std::string>{entry1});
}

TEST_F(Dialogs, starts_are_counted_and_refused_when_full_or_unknown)
{
    EXPECT_EQ(dlgmgr_Play("DLG001"), 0) << "names match exactly";
    EXPECT_EQ(dlgmgr_Play("dlg009"), 0);
    EXPECT_EQ(dlgmgr_PlayedName(0), nullptr);
    EXPECT_EQ(dlgmgr_IsPlaying(9), 0);
    EXPECT_EQ(dlgmgr_HasFinished(9), 0);
    EXPECT_EQ(dlgmgr_Play("dlg001"), 1);
    EXPECT_EQ(dlgmgr_Play("dlg001"), 1);
    EXPECT_EQ(dlgmgr_PlayingCount(), 2u);
    EXPECT_STREQ(dlgmgr_PlayedName(1), "dlg001");
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(dlgmgr_Play("dlg002"), 1);
    EXPECT_EQ(dlgmgr_Play("dlg002"), 0) << "sixteen slots";
    EXPECT_STREQ(dlgmgr_PlayedName(16), "dlg002") << "still counted as played";
    dlgmgr_Stop("dlg001");
    EXPECT_EQ(dlgmgr_PlayingCount(), 15u);
    EXPECT_EQ(dlgmgr_IsPlaying(1), 1);
    dlgmgr_Reset();
    EXPECT_EQ(dlgmgr_PlayingCount(), 0u);
    EXPECT_EQ(dlgmgr_PlayedName(0), nullptr);
}

TEST_F(Dialogs, a_silenced_line_still_advances_but_is_neither_heard_nor_shown)
{
    g_play = 0;
    ASSERT_EQ(dlgmgr_Play("dlg001"), 1);
    for (int i = 0; i < 400 && dlgmgr_IsPlaying(1); ++i)
        dlgmgr_Update(1);
    EXPECT_EQ(dlgmgr_HasFinished(1), 1);
    EXPECT_EQ(g_volumeCalls, 3);
    EXPECT_TRUE(g_subtitles.empty());
    for (int16_t v : mix(2000))
        ASSERT_EQ(v, 0);
}

TEST_F(Dialogs, the_host_announced_line_plays_the_prefixed_speech_first)
{
    dlgmgr_PlayNetwork(2, "dlg001", 0);
    dlgmgr_PlayNetwork(2, "dlg001", 2);
    EXPECT_EQ(g_subtitles, (std::vector<std::string>{"First.", "Third."}));
    const MsgList* lines = msg_GetList(MsgListKind::MessageHistory);
    EXPECT_EQ(lines->count, 0u) << "2L1 and L3 both have speech";
    // Line numbers outside the dialog and unknown names are ignored.
    for (int32_t bad : {3, -1, 1 << 30})
        dlgmgr_PlayNetwork(2, "dlg001", bad);
    dlgmgr_PlayNetwork(2, "nobody", 0);
    EXPECT_EQ(g_subtitles.size(), 2u);
    EXPECT_EQ(dlgmgr_PlayingCount(), 0u);
}

// Damaged files are refused whole.
struct BadFile {
    const char* name;
    uint32_t offset; // where the word is broken
    uint32_t value;
    uint32_t cut; // bytes left at the end (0 = all)
};
class DialogFile : public Dialogs, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DialogFile, is_refused_when_its_counts_or_offsets_do_not_fit)
{
    DkDlgFile d;
    d.idDefs = 1;
    d.dialogs.push_back(DkDialog{"dlg001", {line("L1"), line("L2")}});
    std::vector<uint8_t> b = dkdlg_Write(d);
    const BadFile& c = GetParam();
    if (c.offset + 4 <= b.size())
        for (int i = 0; i < 4; ++i)
            b[c.offset + i] = uint8_t(c.value >> (8 * i));
    if (c.cut)
        b.resize(c.cut);
    EXPECT_EQ(dlgmgr_LoadBytes(b.data(), uint32_t(b.size()), nullptr), 0);
    EXPECT_EQ(dlgmgr_Count(), 0u);
    EXPECT_EQ(dlgmgr_Play("dlg001"), 0);
}

// Header 28, one ID definition of 32, the dialog's head at 60, lines at 112.
INSTANTIATE_TEST_SUITE_P(
    Damage, DialogFile,
    ::testing::Values(BadFile{"magic", 0, 0x314C4744, 0}, BadFile{"short_header", 0, 0x304C4744, 27},
                      BadFile{"id_count", 12, 0x08000000, 0}, BadFile{"id_offset", 16, 0xFFFFFFF0, 0},
                      BadFile{"dialog_count", 20, 2, 0}, BadFile{"dialog_offset", 24, 0xFFFFFFFF, 0},
                      BadFile{"line_count", 60 + 28, 3, 0}, BadFile{"huge_line_count", 60 + 28, 0x40000000, 0},
                      BadFile{"cut_line", 0, 0x304C4744, 112 + 68 + 10}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Dialogs, a_file_reads_with_its_names_cut_to_fit)
{
    DkDlgFile d;
    d.dialogs.push_back(DkDialog{std::string(30, 'n'), {line("L1")}});
    d.dialogs.push_back(DkDialog{"dlg003", {}});
    std::vector<uint8_t> b = dkdlg_Write(d);
    ASSERT_EQ(dlgmgr_LoadBytes(b.data(), uint32_t(b.size()), "m.lwf"), 1);
    EXPECT_EQ(dlgmgr_Count(), 2u);
    dlgmgr_SetVolumeCallback(volume);
    EXPECT_EQ(dlgmgr_Play(std::string(23, 'n').c_str()), 1);
    EXPECT_EQ(dlgmgr_Play("dlg003"), 1);
    dlgmgr_Update(1);
    EXPECT_EQ(dlgmgr_IsPlaying(3), 1) << "it waits while the last speech started plays";
    mix(5000);
    dlgmgr_Update(1);
    EXPECT_EQ(dlgmgr_IsPlaying(3), 0) << "a dialog of no lines then ends";
    EXPECT_EQ(dlgmgr_HasFinished(3), 1);
}

} // namespace
