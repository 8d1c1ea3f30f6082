// The updater button: it runs the configured program once at a time, with the
// window's number, "/force" and "/log", its output in "$$TMPEXE.$$"; with no
// program set it only logs.
#include "foundation/platform/sysblock.h"
#include "testsupport/tempdir.h"
#include "ui/frontend/mainact.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The fixture keeps each run's files in its own temporary folder. menus_UpdaterProgram is global,
// so TearDown empties it and a program set by one test cannot start in the next.
struct Updater : ::testing::Test {
    TempDir dir{"updater"};
    void TearDown() override { menus_UpdaterProgram[0] = 0; }
    // A file that does not exist reads as an empty string, so a run without output shows up as a
    // failed comparison.
    std::string text(const char* name)
    {
        std::ifstream f(dir.path / name);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(Updater, without_a_program_nothing_runs)
{
    MnuButton b{};
    menus_UpdaterProgram[0] = 0;
    EXPECT_EQ(update_game(&b, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "$$TMPEXE.$$"));
}

TEST_F(Updater, the_program_gets_the_window_number_and_its_output_goes_to_the_file)
{
    {
        std::ofstream s(dir.path / "upd.sh");
        s << "#!/bin/sh\necho \"$@\"\n";
    }
    // The block above closes the script first, so its text is on disk before it is run; without
    // the execute right it could not be started by name.
    std::filesystem::permissions(dir.path / "upd.sh", std::filesystem::perms::owner_all);
    std::snprintf(menus_UpdaterProgram, sizeof menus_UpdaterProgram, "upd.sh");
    const uint32_t window = sys_Block.window;
    MnuButton b{};
    EXPECT_EQ(update_game(&b, 0), 0) << "the query runs nothing";
    EXPECT_FALSE(std::filesystem::exists(dir.path / "$$TMPEXE.$$"));
    update_game(&b, 1);
    // The script's echo joins its arguments with single spaces and ends the line, so window 0
    // would give "0 /force /log". The file is read straight after the press, so the call has to
    // wait for the program to end.
    EXPECT_EQ(text("$$TMPEXE.$$"), std::to_string(window) + " /force /log\n");
}

TEST_F(Updater, a_missing_program_is_a_failed_start)
{
    const char* argv[] = {"no-such-updater", nullptr};
    int32_t code = 0;
    const int32_t rc = menus_RunProcess(argv, 1, &code, "out.txt");
    // 127 is the usual exit code for a command that was not found. As code begins at 0, a start
    // that reports neither result fails the check.
    EXPECT_TRUE(rc == -1 || code == 127) << "refused, or started and ended at once";
}

} // namespace
