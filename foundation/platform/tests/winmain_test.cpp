/*
 * Checks the program's start-up in pieces and as a whole. The first tests call the command line
 * parser, the early error box and the archive step directly and read the globals and the captured
 * error stream. The ProgramRun tests run sys_Main in a child process, whose globals the parent
 * cannot see, so their results come back as an exit code, error text and files in the temporary
 * folder. Codes 100 to 104 are the tests' own; 0 and 255 come from the program. Options live in
 * globals that outlast a test, so tests set what they check before they parse.
 */
#include "foundation/platform/winmain.h"

#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/input/ff.h"
#include "foundation/input/joy.h"
#include "foundation/input/kbd.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "foundation/text/errlog.h"
#include "net/client.h"
#include "net/gateway/gate.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "platform/input.h"
#include "platform/window.h"
#include "terrain_fx/particles/part.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/pff.h"
#include "ui/frontend/frontend.h"
#include "ui/hud/hud.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the "\r\n" line ends of texts such as kEarly byte for byte. An existing file
// is replaced.
void writeText(const fs::path& p, const std::string& s)
{
    std::ofstream f(p, std::ios::binary);
    f << s;
}

// A file that cannot be opened gives an empty string; the wait for opened.txt in the last test
// relies on that.
std::string readText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const char* kEarly = "no mmx here\r\nunused\r\nno memory\r\nno archive demores.pff\r\nno gameerr\r\n";

// The pointers lead into the strings of words, so words must outlive the result and stay unchanged
// meanwhile. The closing null is not counted: callers pass words.size() as the count.
std::vector<char*> argvOf(std::vector<std::string>& words)
{
    std::vector<char*> v;
    for (auto& w : words)
        v.push_back(w.data());
    v.push_back(nullptr);
    return v;
}

// Adds the program name as the first word, so callers list only what follows it. The result is 1
// when start-up may go on and 0 after /? or /sys.
int32_t parse(std::vector<std::string> words)
{
    words.insert(words.begin(), "swa");
    auto argv = argvOf(words);
    sys_SetCommandLine(int(words.size()), argv.data());
    return sys_ParseCommandLine();
}

// Without this, a /D in one case would leave sys_OptLooseFirst at 1 for the next case in the same
// process. A device number of -1 means that none was chosen.
void resetOptions()
{
    sys_OptLooseFirst = 0;
    sys_OptVidTest = 0;
    sys_OptDeviceNumber = -1;
    sys_OptWdm = 0;
    vid_Force16 = 0;
    vid_AntiAlias = 0;
    hud_SetEnabled(1);
}

// One row of the table: the words after the program name, the parser's result and the value each
// global must hold afterwards. The device counts from 0: "/2" expects 1.
struct ParseCase {
    const char* name;
    std::vector<std::string> words;
    int32_t result;
    int32_t looseFirst, force16, antiAlias, hud, vidTest, device;
};

class CommandLine : public ::testing::TestWithParam<ParseCase> {};

// Every global is compared in every case, so an option that changes a neighbour's setting fails
// too. The error stream is captured to keep the help and system texts out of the test output.
TEST_P(CommandLine, options_take_effect)
{
    const ParseCase& c = GetParam();
    resetOptions();
    testing::internal::CaptureStderr();
    int32_t r = parse(c.words);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(sys_OptLooseFirst, c.looseFirst);
    EXPECT_EQ(vid_Force16, c.force16);
    EXPECT_EQ(vid_AntiAlias, c.antiAlias);
    EXPECT_EQ(hud_Enabled, c.hud);
    EXPECT_EQ(sys_OptVidTest, c.vidTest);
    EXPECT_EQ(sys_OptDeviceNumber, c.device);
}

// For n = 30 this makes 28 fillers and the last word; the name added by parse brings the count to
// 30. n must be at least 2, or the size wraps round to a huge number.
std::vector<std::string> manyWords(int n, const std::string& last)
{
    std::vector<std::string> w(size_t(n - 2), "x"); // words 2..n-1 (the name is word 1)
    w.push_back(last);
    return w;
}

// The rows also fix what happens to neighbouring words. /AA uses up the word after it, so "/AA
// /16" gives 0 samples and leaves vid_Force16 at 0. With "/D /? /16" the first option holds and
// the last is not reached. The name of each row becomes part of the test name, so it must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(ParseCase{"no_options_all_defaults", {}, 1, 0, 0, 0, 1, 0, -1},
                      ParseCase{"each_option", {"/D", "/16", "/NOHUD", "/VIDTEST", "/2"}, 1, 1, 1, 0, 0, 1, 1},
                      ParseCase{"case_does_not_matter", {"/d", "/nohud", "/VidTest"}, 1, 1, 0, 0, 0, 1, -1},
                      ParseCase{"only_whole_words_match", {"/NOHUDX", "/DD", "D", "/1"}, 1, 0, 0, 0, 1, 0, -1},
                      ParseCase{"aa_takes_the_next_word_as_its_number", {"/AA", "4"}, 1, 0, 0, 4, 1, 0, -1},
                      ParseCase{"aa_followed_by_16_takes_it_as_0", {"/AA", "/16"}, 1, 0, 0, 0, 1, 0, -1},
                      ParseCase{"aa_at_the_end_does_nothing", {"/AA"}, 1, 0, 0, 0, 1, 0, -1},
                      ParseCase{"semicolon_ends_the_words", {"/D", ";", "/16"}, 1, 1, 0, 0, 1, 0, -1},
                      ParseCase{"word_30_is_read", manyWords(30, "/16"), 1, 0, 1, 0, 1, 0, -1},
                      ParseCase{"word_31_is_not", manyWords(31, "/16"), 1, 0, 0, 0, 1, 0, -1},
                      ParseCase{"help_ends_after_earlier_options", {"/D", "/?", "/16"}, 0, 1, 0, 0, 1, 0, -1},
                      ParseCase{"sys_ends_the_parse", {"/sys", "/D"}, 0, 0, 0, 0, 1, 0, -1},
                      ParseCase{"quoted_word_with_spaces_is_one_word", {"/D /16"}, 1, 0, 0, 0, 1, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineText, parse_sets_the_texts_and_heap_sizes)
{
    resetOptions();
    ASSERT_EQ(parse({}), 1);
    EXPECT_STREQ(sys_TitleText, "Stonewatch, Demo");
    EXPECT_STREQ(sys_ShortVersion, "V0.0.3");
    EXPECT_STREQ(sys_LongVersion, "V0.0.3.11");
    EXPECT_EQ(sys_BuildNumber, 779);
    // In multiples of 1024 * 1024 the three sizes are 48, 2 and 1.
    EXPECT_EQ(sys_Block.mainHeapSize, 0x3000000u);
    EXPECT_EQ(sys_Block.aux1HeapSize, 0x200000u);
    EXPECT_EQ(sys_Block.aux2HeapSize, 0x100000u);
    EXPECT_EQ(sys_Block.timerPeriod, 50u);
    EXPECT_STREQ(sys_Block.dumpFileName, "SYSDUMP.TXT");
    // The amount depends on the machine, so the test asks only that it was filled in.
    EXPECT_GT(sys_PhysicalMemoryMb, 0u);
}

TEST(CommandLineText, help_box_lists_the_parameters)
{
    testing::internal::CaptureStderr();
    parse({"/?"});
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Command Line Parameters: /d             - Read resources form directory instead of pff.\n"
                       "/r             - Record demo (single player only)\n"),
              std::string::npos);
    EXPECT_NE(out.find("/vt\t\t\t- record tgas of playback./sys           - Get system information.\n"
                       "/?             - Show this list."),
              std::string::npos);
}

// Each word first gets a value that its option must change, such as 2 channels before /WDM makes
// them 6, so a pass cannot come from an old value.
TEST(CommandLineFlags, options_set_the_words_of_their_subsystems)
{
    TempDir t("spine");
    writeText("_PUNT.TXT", "old records");
    netmsg_ShowBadPackets = 0;
    client_SaveScores = 0;
    server_PuntFileOn = 0;
    part_Disabled = 0;
    config_Block.audio_channels = 2;
    errlog_Enable(0);
    ASSERT_EQ(parse({"/badpackets", "/S", "/PUNT.TXT", "/NOPARTICLES", "/WDM", "/L"}), 1);
    EXPECT_EQ(netmsg_ShowBadPackets, 1);
    EXPECT_EQ(client_SaveScores, 1);
    EXPECT_EQ(server_PuntFileOn, 1);
    EXPECT_NE(readText("_PUNT.TXT"), "old records"); // the old punt file is deleted first
    EXPECT_EQ(part_Disabled, 1);
    EXPECT_EQ(config_Block.audio_channels, 6);
    EXPECT_EQ(errlog_IsOn(), 1u);
    // Both switches are global and would stay on for the tests that follow.
    errlog_Enable(0);
    server_PuntFileOn = 0;
}

TEST(DevServer, one_file_named_devkest_points_the_gateway_at_port_7597)
{
    TempDir t("spine");
    // 1 serves as a marker: as long as it is still there, the parse has not touched the port.
    gate_ServerPort = 1;
    fs::create_directory("_DEVKEST.TXT");
    parse({});
    EXPECT_EQ(gate_ServerPort, 1); // a folder does not count
    fs::remove("_DEVKEST.TXT");
    // The two names differ only in case, so this step needs a file system that tells them apart.
    // The search itself ignores case, which is why both count.
    writeText("_devkest.txt", "");
    writeText("_DevKest.TXT", "");
    parse({});
    EXPECT_EQ(gate_ServerPort, 1); // two entries match: neither counts
    fs::remove("_DevKest.TXT");
    parse({});
    EXPECT_EQ(gate_ServerPort, 7597);
}

TEST(EarlyError, shows_the_line_with_its_line_end)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    testing::internal::CaptureStderr();
    sys_ShowEarlyErrorLine(4);
    sys_ShowEarlyErrorLine(9);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[box] : no archive demores.pff\r\n"), std::string::npos);
    EXPECT_NE(out.find("[box] : \n"), std::string::npos); // past the last line: empty
}

TEST(ArchiveStep, a_missing_archive_restores_the_lock_keys_before_the_exit)
{
    TempDir t("spine");
    // The archive step runs here without sys_Main, so the test sets up the heaps and the file
    // layer itself.
    mem_Init();
    mem_InitAux1();
    mem_InitAux2();
    file_Init();
    // Each key is set to the opposite of its saved state, so the checks at the end can pass only
    // if all three were put back.
    kbd_SetScrollLock(1);
    kbd_SetNumLock(0);
    kbd_SetCapsLock(1);
    sys_SavedScrollLock = 0;
    sys_SavedNumLock = 1;
    sys_SavedCapsLock = 0;
    sys_DataSetFolder[0] = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(game_MountArchive(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("game_Init(): demores.pff is missing"), std::string::npos) << said;
    EXPECT_EQ(kbd_GetScrollLock(), 0);
    EXPECT_EQ(kbd_GetNumLock(), 1);
    EXPECT_EQ(kbd_GetCapsLock(), 0);
}

TEST(EarlyError, missing_file_shows_unable_to_open)
{
    TempDir t("spine");
    testing::internal::CaptureStderr();
    sys_ShowEarlyErrorLine(4);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Error: Unable to open EARLYERR.TXT"), std::string::npos);
}

// Whole runs of the program, each in a child process.
class ProgramRun : public ::testing::Test {
protected:
    // In the "fast" style the child is a plain fork that goes on from the EXPECT_EXIT statement,
    // with the folder and files the test has made. The "threadsafe" style would start the test
    // program again and repeat the test up to that point. TearDown selects that style for the
    // tests that follow.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // words is a copy owned by this call, so the argument pointers stay valid until sys_Main
    // returns.
    static int runMain(std::vector<std::string> words, bool lanOnly = false)
    {
        words.insert(words.begin(), "swa");
        auto argv = argvOf(words);
        return sys_Main(int(words.size()), argv.data(), lanOnly);
    }
    static void run(std::vector<std::string> words, bool lanOnly = false)
    {
        // A result of 0 becomes 100 if the clock was never started, which tells an end before the
        // window from a normal end after it. A result of -1 reaches the parent as 255, because
        // only the low 8 bits of an exit code are kept.
        int r = runMain(std::move(words), lanOnly);
        // The clock is set up only once a window exists.
        std::exit(sys_Clock.startTime == 0 && r == 0 ? 100 : r);
    }
    // Closes the game the way a terminal does, once its window is up.
    static void signalOnceTheWindowIsUp(int sig, int delayMs)
    {
        // The thread has to be detached, since destroying a joinable std::thread ends the process.
        // If no window ever appears it goes on polling every 10 ms until the process exits, and no
        // signal is sent.
        std::thread([sig, delayMs] {
            while (!plat_GetMainWindow())
                usleep(10 * 1000);
            usleep(useconds_t(delayMs) * 1000);
            kill(getpid(), sig);
        }).detach();
    }
    // Has to be called in the child after sys_Main has returned; the parent's copies of the saved
    // states are not those of the run.
    static bool lockKeysRestored()
    {
        return kbd_GetScrollLock() == sys_SavedScrollLock && kbd_GetNumLock() == sys_SavedNumLock &&
            kbd_GetCapsLock() == sys_SavedCapsLock;
    }
    // One small file is enough for an archive that mounts. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    static void writeArchive(const std::string& path)
    {
        ASSERT_EQ(dkpff_Write(path.c_str(), {DkPffFile{"hello.txt", {'h', 'i'}, false}}, DkPffOptions{}), 0);
    }
};

TEST_F(ProgramRun, help_ends_with_0_before_any_window)
{
    TempDir t("spine");
    EXPECT_EXIT(run({"/?"}), ::testing::ExitedWithCode(100), "Command Line Parameters");
}

TEST_F(ProgramRun, sys_ends_with_0_before_any_window)
{
    TempDir t("spine");
    EXPECT_EXIT(run({"/sys"}), ::testing::ExitedWithCode(100), "System Information");
}

// The 255 is the -1 that sys_Exit passes to the system. The child shares the folder with the
// parent, so the parent can look for its files afterwards.
TEST_F(ProgramRun, no_archive_shows_line_4_and_exits_with_minus_1)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    EXPECT_EXIT(run({}), ::testing::ExitedWithCode(255), "no archive demores.pff");
    EXPECT_TRUE(fs::exists("_audovr.txt")); // sys_Exit wrote the memory statistics
}

// Without /L the message would go to the error stream but not to _errlog.txt. The data set folder
// is empty here, so the second path begins with a backslash. In the pattern, parentheses and
// backslashes are escaped once for the regular expression and the backslashes again for C++.
TEST_F(ProgramRun, a_missing_archive_is_named_on_the_error_stream_and_in_the_log)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    EXPECT_EXIT(run({"/L"}), ::testing::ExitedWithCode(255),
                "game_Init\\(\\): demores.pff is missing: neither here nor as \\\\swaSETUP\\\\demores.pff");
    EXPECT_NE(readText("_errlog.txt").find("game_Init(): demores.pff is missing"), std::string::npos);
}

TEST_F(ProgramRun, a_damaged_archive_is_named_with_its_damage)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    writeText("demores.pff", "short");
    EXPECT_EXIT(run({}), ::testing::ExitedWithCode(255),
                "game_Init\\(\\): demores.pff is damaged: header shorter than 20 bytes(.|\n)*no archive demores.pff");
}

TEST_F(ProgramRun, no_archive_and_no_early_error_file_says_so)
{
    TempDir t("spine");
    EXPECT_EXIT(run({}), ::testing::ExitedWithCode(255), "Error: Unable to open EARLYERR.TXT");
}

// lstartup.htm is planted so that its removal can be seen. The child exits with 101 if the lock
// keys differ from their saved states, so 0 stands for both a normal end and restored keys.
TEST_F(ProgramRun, sigterm_closes_the_game_which_shuts_down_and_exits_with_0)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    writeArchive("demores.pff");
    writeText("lstartup.htm", "<html></html>");
    EXPECT_EXIT(
        {
            signalOnceTheWindowIsUp(SIGTERM, 300);
            int r = runMain({"/L"});
            std::exit(lockKeysRestored() ? r : 101);
        },
        ::testing::ExitedWithCode(0), "no gameerr");
    // The shutdown ran: configuration written, page file deleted, memory line logged.
    EXPECT_TRUE(fs::exists("swa.cfg"));
    EXPECT_FALSE(fs::exists("lstartup.htm"));
    EXPECT_NE(readText("_errlog.txt").find("Total Memory Used: "), std::string::npos);
}

// The environment variable is set inside the child and does not reach later tests. A failed device
// start still ends with 0, so the error text is what shows the failure.
TEST_F(ProgramRun, failed_start_up_still_writes_the_configuration_and_restores_the_lock_keys)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    writeArchive("demores.pff");
    EXPECT_EXIT(
        {
            // Mesa then offers no OpenGL 3.3 core context: no usable 3D device.
            setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
            signalOnceTheWindowIsUp(SIGINT, 5000); // only if the device list did come up
            int r = runMain({});
            std::exit(lockKeysRestored() ? r : 101);
        },
        ::testing::ExitedWithCode(0), "The 3D hardware could not be initialized");
    EXPECT_TRUE(fs::exists("swa.cfg"));
}

// The current folder has no demores.pff, so an exit code of 0 shows that the copy in ab/swaSETUP
// was mounted. 102 reports a wrong folder name.
TEST_F(ProgramRun, archive_is_found_in_the_setup_folder_of_the_data_set_folder)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    writeText("assets.cd", "ab and more"); // only the first two bytes count
    fs::create_directories("ab/swaSETUP");
    writeArchive("ab/swaSETUP/demores.pff");
    EXPECT_EXIT(
        {
            signalOnceTheWindowIsUp(SIGINT, 200);
            int r = runMain({});
            std::exit(std::string(sys_DataSetFolder) == "ab" ? r : 102);
        },
        ::testing::ExitedWithCode(0), "");
}

// The archive does lie under "a", but a single byte is not taken as a folder name, so the run ends
// as if there were none.
TEST_F(ProgramRun, data_set_folder_shorter_than_two_bytes_is_empty)
{
    TempDir t("spine");
    writeText("earlyerr.txt", kEarly);
    writeText("assets.cd", "a");
    fs::create_directories("a/swaSETUP");
    writeArchive("a/swaSETUP/demores.pff");
    EXPECT_EXIT(run({}), ::testing::ExitedWithCode(255), "no archive demores.pff");
}

// The value of a key line "name = value" of the configuration file text.
std::string cfgValue(const std::string& text, const std::string& key)
{
    // The line break in front keeps the key from matching inside another line, and the blank
    // behind it keeps out longer keys that begin the same way. A key on the very first line is
    // therefore not found and gives an empty value.
    size_t at = text.find("\n" + key + " ");
    if (at == std::string::npos)
        return "";
    size_t eq = text.find('=', at);
    size_t end = text.find_first_of("\r\n", eq);
    // From "mp_service = 2" this takes " 2", and the erase then leaves "2". On a last line without
    // a line end, substr stops at the end of the text.
    std::string v = text.substr(eq + 1, end - eq - 1);
    v.erase(0, v.find_first_not_of(' '));
    return v;
}

TEST_F(ProgramRun, lan_only_variant_writes_mp_service_2)
{
    for (bool lan : {false, true}) {
        // Each variant gets a folder of its own, so the second run does not start from the swa.cfg
        // of the first.
        TempDir t("spine");
        writeText("earlyerr.txt", kEarly);
        writeArchive("demores.pff");
        EXPECT_EXIT(
            {
                signalOnceTheWindowIsUp(SIGINT, 200);
                run({}, lan);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(cfgValue(readText("swa.cfg"), "mp_service"), lan ? "2" : "1");
    }
}

TEST_F(ProgramRun, the_run_takes_up_the_controller_and_its_effects_and_ends_by_opening_the_queued_page)
{
    TempDir t("spine");
    TempDir bin("spinebin", false);
    writeText("earlyerr.txt", kEarly);
    writeArchive("demores.pff");
    writeText(bin.path / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/opened.txt\"\n");
    fs::permissions(bin.path / "xdg-open", fs::perms::owner_all);
    // A run with a software controller whose effects are recorded and a page
    // queued for the end; exits with the run's code when the effects were made at
    // start-up and let go at shutdown, with the controller after them.
    auto runWithController = [&]() {
        // With only this folder in PATH, the script is the xdg-open that gets found. It needs no
        // other program, as printf is built into the shell.
        setenv("PATH", bin.path.c_str(), 1);
        // Recording and the controller have to be in place before sys_Main, or the effects made at
        // start-up would be missed.
        plat_FfRecord(true);
        PlatCtlVirtualDesc stick{"Run Stick", false, 4, 8, 1};
        if (plat_CtlAttachVirtual(&stick) < 0)
            std::exit(103);
        menus_QueuedWebPage.queued = 1;
        std::snprintf(menus_QueuedWebPage.url, sizeof menus_QueuedWebPage.url, "https://example.com/after");
        signalOnceTheWindowIsUp(SIGTERM, 300);
        std::vector<std::string> words = {"swa"};
        auto argv = argvOf(words);
        int r = sys_Main(1, argv.data(), false);
        // madeAfterRelease counts effects created once the first release has been seen; 0 means
        // that all were made before the letting go began.
        int made = 0, released = 0, madeAfterRelease = 0;
        for (uint32_t i = 0; i < plat_FfRecordCount(); ++i) {
            PlatFfOp op = plat_FfRecordGet(i).op;
            made += op == PlatFfOp::Create;
            released += op == PlatFfOp::Release;
            madeAfterRelease += op == PlatFfOp::Create && released > 0;
        }
        bool ok = made == 5 && released == 5 && madeAfterRelease == 0 && ff_Available == 1 &&
            joy_Selected() == nullptr && joy_DeviceCount() == 0;
        std::exit(ok ? r : 104);
    };
    EXPECT_EXIT(runWithController(), ::testing::ExitedWithCode(0), "");
    std::string opened;
    // The page opener may still be running when the child has ended, so the test waits up to 400 *
    // 5 ms = 2 seconds. An empty file counts as not ready, because the shell creates it before
    // printf writes.
    for (int i = 0; i < 400 && opened.empty(); ++i) {
        opened = readText(bin.path / "opened.txt");
        if (opened.empty())
            usleep(5 * 1000);
    }
    EXPECT_EQ(opened, "https://example.com/after");
}

} // namespace
