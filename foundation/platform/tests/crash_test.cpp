/*
 * Checks the crash filter by raising real signals inside death tests: the child process dies of
 * the signal, and the parent judges its end, its stderr output and the dump file it did or did not
 * leave. A last test, unrelated to crashes, follows the cursor's display counter through show,
 * hide and a message box.
 */
#include "foundation/input/cursor.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/winmain.h"
#include "platform/crash.h"
#include "platform/window.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class CrashFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fast style forks the running test, so the child works with the folder SetUp already
        // made. The threadsafe style starts the program again and would run SetUp a second time in
        // the child.
        GTEST_FLAG_SET(death_test_style, "fast");
        folder_ = std::make_unique<TempDir>("spine_crash");
        dir_ = folder_->path;
    }
    void TearDown() override
    {
        // The flag is program-wide and would otherwise stay "fast" for tests that follow.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        folder_.reset();
    }
    std::unique_ptr<TempDir> folder_;
    fs::path dir_;
};

int g_second = 0;
void countingFilter(const PlatCrashInfo* info)
{
    std::fprintf(stderr, "filter saw signal %d\n", info->signal);
    ++g_second;
    // Only the first call raises, so a second entry would return instead of recursing.
    if (g_second == 1)
        std::raise(SIGSEGV); // a fault inside the filter goes straight on
}

TEST_F(CrashFilter, game_filter_writes_the_dump_shows_its_box_and_lets_the_fault_go_on)
{
    EXPECT_EXIT(
        {
            sys_ClearBlock();
            sys_Block.dumpEnabled = 1;
            sys_Block.dumpFileName = "SYSDUMP.TXT";
            sys_Block.crashCallback = game_OnCrash;
            plat_InstallCrashFilter(sys_CrashFilter);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "Program Error: SYSDUMP.TXT saved");
    // The child is dead by now, but its file remains in the working folder that both processes
    // share.
    std::ifstream f("SYSDUMP.TXT");
    std::stringstream ss;
    ss << f.rdbuf();
    // Raised, not a fault of the processor: the signal's number names it.
    EXPECT_NE(ss.str().find("This program has caused an unknown exception: (0000000bh) exception at "),
              std::string::npos);
}

TEST_F(CrashFilter, no_dump_without_a_file_name)
{
    // The dump is enabled but no dumpFileName is set; the signal must still end the process.
    EXPECT_EXIT(
        {
            sys_ClearBlock();
            sys_Block.dumpEnabled = 1;
            plat_InstallCrashFilter(sys_CrashFilter);
            std::raise(SIGBUS);
        },
        ::testing::KilledBySignal(SIGBUS), "");
    EXPECT_FALSE(fs::exists("SYSDUMP.TXT"));
}

TEST_F(CrashFilter, runs_once_even_when_it_faults_itself)
{
    // The child starts with SIGFPE, number 8, yet must die of SIGSEGV: the fault raised inside
    // countingFilter is the one that ends it.
    EXPECT_EXIT(
        {
            plat_InstallCrashFilter(countingFilter);
            std::raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGSEGV), "filter saw signal 8");
}

TEST(Cursor, counter_is_shown_at_0_or_more_and_boxes_restore_it)
{
    cursor_Show(); // the counter is program-wide: earlier boxes may have left it anywhere
    cursor_Hide();
    // plat_ShowCursor moves the counter by one and returns the new value, so it is read by a step
    // and a step back: from -1, up gives 0 and down restores -1.
    int32_t hidden = plat_ShowCursor(true);
    plat_ShowCursor(false);
    EXPECT_EQ(hidden, 0); // Hide left it at -1
    cursor_Show();
    int32_t shown = plat_ShowCursor(false);
    plat_ShowCursor(true);
    EXPECT_EQ(shown, -1); // Show left it at 0
    cursor_ShowStep();
    // cursor_ShowStep took the counter from 0 to 1, so one step down gives 0.
    EXPECT_EQ(plat_ShowCursor(false), 0);
    cursor_Hide();
    testing::internal::CaptureStderr();
    sys_MessageBoxCaption("Caption", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[box] Caption: NULL\n");
    EXPECT_EQ(plat_ShowCursor(true), 0); // hidden again after the box
}

} // namespace
