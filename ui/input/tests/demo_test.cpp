// Demo files: the header and records field by field, the recording's file
// names and contents, playback into the command handler at the recorded
// updates, the reader's refusals, the session switches and the capture step.
#include "foundation/math/fixmath.h"
#include "platform/crt.h"
#include "testsupport/tempdir.h"
#include "ui/cmap/cmap.h"
#include "ui/input/demo.h"
#include "ui/input/tests/input_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using inputtest::g_offered;
using inputtest::InputState;
using inputtest::Offered;

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first by shifting, so the bytes come out the same whatever the host's own
// order: 0x01020304 becomes 04 03 02 01.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Fills a fixed-width text field: the text, then zeros up to size. "Pat" in 16 bytes is three
// letters and 13 zeros. A text as long as the field or longer is cut there and gets no ending
// zero.
void putText(Bytes& b, const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        b.push_back(i < std::strlen(text) ? static_cast<uint8_t>(text[i]) : 0);
}

// A header written by hand: "Pat", face 7, voice 1, "sample.bms", flags 0xA5A5, icons 2.
Bytes header(const char* name = "Pat", const char* mission = "sample.bms")
{
    // The field widths add up to 16 + 4 + 4 + 36 + 4 + 4 = 68 bytes, with the mission name at
    // offset 24. The tests below that patch or cut a header by byte count rely on these sums.
    Bytes b;
    putText(b, name, 16);
    put32(b, 7);
    put32(b, 1);
    putText(b, mission, 36);
    put32(b, 0xA5A5);
    put32(b, 2);
    return b;
}

// Appends one 20-byte record: id, stamp and three arguments, four bytes each. Negative arguments
// go through the unsigned cast and keep their bits, so -2 is stored as 0xFFFFFFFE.
void record(Bytes& b, uint32_t id, uint32_t stamp, int32_t a, int32_t bb = 0, int32_t c = 0)
{
    for (uint32_t v : {id, stamp, static_cast<uint32_t>(a), static_cast<uint32_t>(bb), static_cast<uint32_t>(c)})
        put32(b, v);
}

// Returns an empty vector when the file can't be opened, so a recording that was never written
// fails the comparison with the expected bytes instead of stopping the test.
Bytes readFile(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces a file of the same name. Empty bytes still create the file, which is enough to occupy a
// recording's name.
void writeFile(const char* name, const Bytes& b)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Shuts the demo module down on both sides of each test, because its switches and open files are
// module state that would carry over. On the way out this comes before the input state is taken
// apart, and the directory member is destroyed only after TearDown has returned.
class Demo : public InputState {
protected:
    void SetUp() override
    {
        InputState::SetUp();
        demo_Shutdown();
    }
    void TearDown() override
    {
        demo_Shutdown();
        InputState::TearDown();
    }
    TempDir dir{"demo"};
};

TEST(DemoFormat, header_and_record_fields_sit_at_their_offsets_little_endian)
{
    // Decoding bytes written by hand and encoding the result again checks both directions against
    // the layout. A round trip alone would pass if both sides shared the same wrong offset.
    DemoHeader h{};
    demo_DecodeHeader(header().data(), &h);
    EXPECT_STREQ(h.playerName, "Pat");
    EXPECT_EQ(h.faceNumber, 7);
    EXPECT_EQ(h.voice, 1);
    EXPECT_STREQ(h.missionName, "sample.bms");
    EXPECT_EQ(h.carriedFlags, 0xA5A5u);
    EXPECT_EQ(h.mapIcons, 2);
    uint8_t out[DEMO_HEADER_SIZE];
    demo_EncodeHeader(h, out);
    EXPECT_EQ(Bytes(out, out + DEMO_HEADER_SIZE), header());

    Bytes r;
    // The four bytes of the stamp all differ, so a swapped order would show. The id carries the
    // reverse bit above 149 (0x95), and the last argument has its top bit set to check that it
    // survives the signed field.
    record(r, 0x80000095u, 0x01020304u, -2, 3, static_cast<int32_t>(0xFFFFEEEEu));
    DemoRecord d{};
    demo_DecodeRecord(r.data(), &d);
    EXPECT_EQ(d.id, 0x80000095u);
    EXPECT_EQ(d.stamp, 0x01020304u);
    EXPECT_EQ(d.a, -2);
    EXPECT_EQ(d.b, 3);
    EXPECT_EQ(static_cast<uint32_t>(d.c), 0xFFFFEEEEu);
    uint8_t back[DEMO_RECORD_SIZE];
    demo_EncodeRecord(d, back);
    EXPECT_EQ(Bytes(back, back + DEMO_RECORD_SIZE), r);
}

TEST(DemoFormat, header_texts_that_fill_their_fields_end_inside_them)
{
    Bytes b = header();
    // Both texts now fill their fields with no ending zero. The decoder has to give up the last
    // character for one, leaving 15 of 16 and 35 of 36; offset 24 is the 16 name bytes plus two
    // numbers.
    std::memset(b.data(), 'N', 16);
    std::memset(b.data() + 24, 'M', 36);
    DemoHeader h{};
    demo_DecodeHeader(b.data(), &h);
    EXPECT_EQ(std::string(h.playerName), std::string(15, 'N'));
    EXPECT_EQ(std::string(h.missionName), std::string(35, 'M'));
}

TEST_F(Demo, a_recording_takes_the_first_free_number_and_holds_the_header_and_the_queued_commands)
{
    writeFile("swarc000.rcf", {1});
    writeFile("SWARC001.RCF", {1}); // loose names match in any case
    // The recording's header is taken from these settings, so they hold the same values that
    // header() writes by hand.
    GameStartSettings& g = game_StartSettings;
    std::snprintf(g.playerName, sizeof g.playerName, "Pat");
    g.faceNumber = 7;
    g.gender = 1;
    std::snprintf(g.missionFile, sizeof g.missionFile, "sample.bms");
    g.campaignFlags = 0xA5A5;
    g.gpsIcons = 2;
    ASSERT_EQ(demo_OpenRecord(), 1);
    EXPECT_EQ(demo_RecordNumber(), 2);
    cmd_Queue(39, 0, 5, 6, 7);              // recorded with the current update
    cmd_Queue(9 | CMD_REVERSE, 9, 1, 0, 0); // a future stamp as queued
    cmd_Queue(1, 0, 0, 0, 0);               // the command line is not recorded
    cmd_Queue(127, 0, 0, 0, 0);             // nor is the capture toggle
    cmd_QueueInternal(149, 0, 3, 4, 5);
    update(4); // moves the internal command with stamp 4 and c 0xFFFFEEEE
    demo_CloseRecord();
    EXPECT_EQ(demo_RecordNumber(), -1);
    // Records stand in the order they were queued, not by stamp: 39 had stamp 0 and gets the
    // current update 1, 9 keeps its future stamp 9, and 149 comes last because it entered the
    // player queue only in update 4.
    Bytes want = header();
    record(want, 39, 1, 5, 6, 7);
    record(want, 0x80000009u, 9, 1);
    record(want, 149, 4, 3, 4, static_cast<int32_t>(0xFFFFEEEEu));
    EXPECT_EQ(readFile("swarc002.rcf"), want);
    EXPECT_EQ(readFile("swarc000.rcf"), Bytes{1});
}

TEST_F(Demo, a_command_that_finds_the_queue_full_is_not_recorded)
{
    ASSERT_EQ(demo_OpenRecord(), 1);
    // No update runs in between, so nothing leaves the queue: 32 commands fit and the 33rd is
    // dropped. The file is then 68 + 32 * 20 = 708 bytes.
    for (int i = 0; i < 33; ++i)
        cmd_Queue(39, 0, i, 0, 0);
    demo_CloseRecord();
    EXPECT_EQ(readFile("swarc000.rcf").size(), DEMO_HEADER_SIZE + 32 * DEMO_RECORD_SIZE);
}

TEST_F(Demo, no_recording_in_a_multiplayer_game_or_when_all_thousand_names_are_taken)
{
    net_MultiplayerGame = 1;
    EXPECT_EQ(demo_OpenRecord(), 0);
    net_MultiplayerGame = 0;
    // Takes each name from swarc000.rcf to swarc999.rcf with an empty file, which leaves the
    // search no free number.
    for (int n = 0; n <= 999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "swarc%03d.rcf", n);
        writeFile(name, {});
    }
    EXPECT_EQ(demo_OpenRecord(), 0);
    cmd_Queue(39, 0, 0, 0, 0); // nothing to write to
    EXPECT_EQ(demo_RecordNumber(), -1);
}

TEST_F(Demo, playback_takes_the_header_and_runs_each_record_at_its_update_in_file_order)
{
    // The names differ from the defaults of header() so that the settings checked below can only
    // have come from this file.
    Bytes b = header("Lee", "other.bms");
    record(b, 39, 2, 1);
    record(b, 9 | CMD_REVERSE, 2, 2); // same update: after the one before it
    record(b, 40, 5, 3);              // a later update
    writeFile("play.rcf", b);
    ASSERT_EQ(rcf_ReadHeader("play.rcf"), 1);
    EXPECT_STREQ(game_StartSettings.playerName, "Lee");
    EXPECT_EQ(game_StartSettings.faceNumber, 7);
    EXPECT_EQ(game_StartSettings.gender, 1);
    EXPECT_STREQ(game_StartSettings.missionFile, "other.bms");
    EXPECT_EQ(game_StartSettings.campaignFlags, 0xA5A5u);
    EXPECT_EQ(game_StartSettings.gpsIcons, 2);
    update(1);
    EXPECT_TRUE(g_offered.empty());
    update(2);
    ASSERT_EQ(g_offered.size(), 2u);
    EXPECT_EQ(g_offered[0].id, 39);
    EXPECT_EQ(g_offered[0].a, 1);
    // The reverse bit is split off before the command is offered: the id arrives as plain 9 and
    // the mark in its own field.
    EXPECT_EQ(g_offered[1].id, 9);
    EXPECT_EQ(g_offered[1].reverse, 1);
    // The record for update 5 has to wait here, and while it waits the playback has not ended.
    update(4);
    EXPECT_EQ(g_offered.size(), 2u);
    EXPECT_EQ(demo_PlaybackEnded(), 0);
    update(5);
    ASSERT_EQ(g_offered.size(), 3u);
    EXPECT_EQ(g_offered[2].id, 40);
    EXPECT_EQ(demo_PlaybackEnded(), 1);
    EXPECT_EQ(demo_IsPlaying(), 1); // open until the mission ends
}

TEST_F(Demo, ids_past_the_command_table_are_refused_and_a_cut_last_record_ends_the_playback)
{
    Bytes b = header();
    // 512 is refused, and so are 600 and the all-ones id once the reverse bit is set aside.
    // Refusing a record doesn't stop the reading: the command 39 behind them still runs.
    record(b, 512, 1, 0);
    record(b, 0x80000000u | 600, 1, 0);
    record(b, 0xFFFFFFFFu, 1, 0);
    record(b, 39, 1, 8);
    b.insert(b.end(), 19, 0); // a record one byte short
    writeFile("cut.rcf", b);
    ASSERT_EQ(rcf_ReadHeader("cut.rcf"), 1);
    // Opened after the playback's header was read, so the new recording writes the settings that
    // came from cut.rcf. That is why its header equals header().
    ASSERT_EQ(demo_OpenRecord(), 1); // the recording receives what was played back
    // The records are stamped 1 but the first update run is 3. A record whose update has passed
    // runs at the next chance rather than being lost.
    update(3);
    ASSERT_EQ(g_offered.size(), 1u);
    EXPECT_EQ(g_offered[0].id, 39);
    EXPECT_EQ(demo_PlaybackEnded(), 1);
    demo_CloseRecord();
    Bytes want = header();
    record(want, 39, 3, 8); // with the update at which it was replayed
    EXPECT_EQ(readFile("swarc000.rcf"), want);
}

// A name for the case and the length to which a valid file is cut. A header with one record is 68
// + 20 = 88 bytes.
struct ShortFile {
    const char* what;
    size_t bytes;
};
class DemoShort : public Demo, public ::testing::WithParamInterface<ShortFile> {};

TEST_P(DemoShort, a_file_without_a_whole_header_and_record_plays_nothing)
{
    Bytes b = header();
    record(b, 39, 1, 0);
    b.resize(GetParam().bytes);
    writeFile("short.rcf", b);
    EXPECT_EQ(rcf_ReadHeader("short.rcf"), 0);
    EXPECT_EQ(demo_IsPlaying(), 0);
    update(2);
    EXPECT_TRUE(g_offered.empty());
    // Closing a playback that is open sets the end code to 2, so a code still at 0 shows that
    // nothing was left open.
    game_EndCode = 0;
    demo_ClosePlayback();
    EXPECT_EQ(game_EndCode, 0);
}

// The lengths sit at the edges: nothing, a cut inside the mission name, a whole header without a
// record, and one byte less than the full 88.
INSTANTIATE_TEST_SUITE_P(Lengths, DemoShort,
                         ::testing::Values(ShortFile{"empty", 0}, ShortFile{"part_of_the_header", 40},
                                           ShortFile{"header_only", 68}, ShortFile{"header_and_part_record", 87}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(Demo, missing_file_plays_nothing)
{
    EXPECT_EQ(rcf_ReadHeader("nothere.rcf"), 0);
    EXPECT_EQ(demo_IsPlaying(), 0);
}

TEST_F(Demo, closing_a_playback_leaves_the_game_and_closing_none_keeps_the_end_code)
{
    Bytes b = header();
    record(b, 39, 1, 0);
    writeFile("p.rcf", b);
    demo_SetPlaybackSwitch("p.rcf");
    // A value that closing a playback would not set itself, so the two cases can be told apart.
    game_EndCode = 3;
    demo_ClosePlayback(); // nothing open: the mission's own end stands
    EXPECT_EQ(game_EndCode, 3);
    EXPECT_STREQ(demo_PlaybackSwitch(), "p.rcf");
    // Opens the file named by the playback switch, which the close above left in place because
    // nothing was open.
    demo_StartMission();
    ASSERT_EQ(demo_IsPlaying(), 1);
    demo_ClosePlayback();
    EXPECT_EQ(game_EndCode, 2);
    EXPECT_EQ(demo_IsPlaying(), 0);
    EXPECT_STREQ(demo_PlaybackSwitch(), ""); // switched off
}

TEST_F(Demo, while_playing_back_the_mouse_is_not_polled_but_keys_still_act)
{
    Bytes b = header();
    // The record lies far ahead, at update 100, so the playback stays open through updates 2 and 3
    // without offering a command of its own.
    record(b, 39, 100, 0);
    writeFile("p.rcf", b);
    ASSERT_EQ(rcf_ReadHeader("p.rcf"), 1);
    pilot_Current->mouseOn = 1;
    mouse_Block.dx = 50; // motion that the mouse poll would turn into look commands
    update(2);
    for (const Offered& o : g_offered)
        EXPECT_NE(o.id, 175) << "a mouse command ran";
    kbd_KeyDown(0x4E, 0); // N: night vision, a one-shot key
    kbd_KeyUp(0x4E, 0);
    update(3);
    ASSERT_FALSE(g_offered.empty());
    EXPECT_EQ(g_offered.back().id, 51);
}

// One command line: its words, the index where reading starts, and what is expected back: the
// answer, the index of the last word used and the switches.
struct OptionCase {
    const char* what;
    std::vector<const char*> words;
    uint32_t firstWord;
    int32_t taken;
    uint32_t lastUsed;
    int32_t record, capture;
    const char* playback;
};
class DemoOption : public Demo, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(DemoOption, the_command_line_sets_the_switches)
{
    const OptionCase& c = GetParam();
    uint32_t i = c.firstWord;
    // The index goes in and out. "/p game.rcf" at word 1 leaves it at 2, so the caller's next step
    // passes over the file name; an option that isn't taken leaves it alone.
    EXPECT_EQ(demo_TakeOption(c.words.data(), static_cast<uint32_t>(c.words.size()), &i), c.taken);
    EXPECT_EQ(i, c.lastUsed);
    EXPECT_EQ(demo_RecordSwitch(), c.record);
    EXPECT_STREQ(demo_PlaybackSwitch(), c.playback);
    // Capture can also be turned on by this word, so it is cleared to leave the switch as the only
    // cause. The playback opened next is needed because capture works only during one.
    game_StartSettings.debugOptions = 0;
    Bytes b = header();
    record(b, 39, 1, 0);
    writeFile("x.rcf", b);
    ASSERT_EQ(rcf_ReadHeader("x.rcf"), 1);
    EXPECT_EQ(demo_Capturing(), c.capture);
    // When capturing, the real frame time is replaced by a fixed 512, two updates of 256;
    // otherwise the 1000 passes through.
    EXPECT_EQ(demo_FrameTime(1000), c.capture ? 512u : 1000u);
}

INSTANTIATE_TEST_SUITE_P(
    Words, DemoOption,
    ::testing::Values(OptionCase{"record", {"swa", "/r"}, 1, 1, 1, 1, 0, ""},
                      OptionCase{"record_upper_case", {"swa", "/R"}, 1, 1, 1, 1, 0, ""},
                      OptionCase{
                          "playback_takes_the_next_word", {"swa", "/p", "game.rcf", "/l"}, 1, 1, 2, 0, 0, "game.rcf"},
                      OptionCase{"playback_without_a_name", {"swa", "/P"}, 1, 1, 1, 0, 0, ""},
                      OptionCase{"video_capture", {"swa", "/VT"}, 1, 1, 1, 0, 1, ""},
                      OptionCase{"other_option", {"swa", "/PUNT.TXT"}, 1, 0, 1, 0, 0, ""}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(Demo, capture_needs_a_playback_and_bit_1_of_the_debug_word)
{
    EXPECT_EQ(demo_FrameTime(77), 77u);
    Bytes b = header();
    record(b, 39, 1, 0);
    writeFile("x.rcf", b);
    ASSERT_EQ(rcf_ReadHeader("x.rcf"), 1);
    game_StartSettings.debugOptions = 0;
    EXPECT_EQ(demo_FrameTime(77), 77u);
    game_StartSettings.debugOptions = 2; // command 127 toggles it
    EXPECT_EQ(demo_FrameTime(77), 2u * 256u);
    // The settings are global and the fixture doesn't reset this word, so the bit would stay set
    // for later tests.
    game_StartSettings.debugOptions = 0;
}

TEST_F(Demo, mission_start_seeds_stream_1_rand_and_the_world_counter_alike)
{
    demo_SeedMission();
    // The first draw of each stream after seeding. The draws and the changed counter below move
    // all three away, so equal values afterwards can only come from the second seeding.
    const int32_t a[3] = {math_Random(), plat_Rand(), static_cast<int32_t>(obj_WorldUpdateCounter)};
    for (int i = 0; i < 50; ++i) {
        (void)math_Random();
        (void)plat_Rand();
    }
    obj_WorldUpdateCounter = 1234;
    demo_SeedMission();
    EXPECT_EQ(math_Random(), a[0]);
    EXPECT_EQ(plat_Rand(), a[1]);
    EXPECT_EQ(static_cast<int32_t>(obj_WorldUpdateCounter), a[2]);
    EXPECT_EQ(a[2], 0);
}

} // namespace

namespace {

TEST_F(Demo, f10_opens_the_command_map_at_its_map_tab_and_closes_it_again)
{
    // The same key opens and closes the map. Each press is released before its update, so one
    // update sees one whole tap.
    cmap_Init();
    game_StartSettings.commandMapOpen = 0;
    inputtest::g_take = false; // the body's handler leaves the command to the table
    kbd_KeyDown(0x79, 0);
    kbd_KeyUp(0x79, 0);
    update(2);
    EXPECT_EQ(game_StartSettings.commandMapOpen, 1);
    EXPECT_EQ(cmap_State.tab, 0);
    kbd_KeyDown(0x79, 0);
    kbd_KeyUp(0x79, 0);
    update(3);
    EXPECT_EQ(game_StartSettings.commandMapOpen, 0);
}

} // namespace
