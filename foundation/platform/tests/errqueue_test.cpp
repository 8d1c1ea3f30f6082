/*
 * Checks the error queue, the expansion of text macros and the exits taken on fatal errors.
 * Whatever ends the process or needs an untouched queue runs in a death-test child, which the
 * parent judges by exit code and stderr. Macro expansion and the system information box return
 * normally and are checked in the test process itself.
 */
#include "foundation/platform/errqueue.h"

#include "foundation/platform/textmacro.h"
#include "foundation/platform/window.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The queue is program-wide and never reset during a run, so the sequence runs
// in a fresh process of its own (every run of the test, however often the
// program repeats it); the process ends with 0 once every check held.
void check(bool ok, const char* what)
{
    // A failed gtest expectation in the child would not reach the parent, so the failure is
    // carried by exit code 1 and the text on stderr.
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::_Exit(1);
    }
}

// The null test must come first: comparing a std::string with a null pointer is undefined.
bool same(const char* got, const std::string& expect) { return got && expect == got; }

// Record numbers are absolute, so each check depends on the calls before it; a record added in the
// middle shifts every later index.
void fillTheQueueInOrder()
{
    check(err_GetCount() == 0 && err_GetText(0) == nullptr, "empty queue");
    err_Queue(ERR_MEMORY, "Polytrn", "colortga");
    // Without a detail the text ends after the kind, with no dash or quotes.
    err_Queue(ERR_FILE_NOT_FOUND, "Mission", nullptr);
    err_Queue(ERR_TOO_MUCH_MEMORY, "Mission is too large", "Remove some object types and re-export");
    // The temporary string dies with this statement, so record 3 can be read later only because
    // the detail is copied.
    err_Queue(ERR_FILE_NOT_FOUND, "Long", std::string(100, 'x').c_str());
    check(same(err_GetText(0), "Polytrn: Memory allocation failed - 'colortga'"), "record 0");
    check(same(err_GetText(1), "Mission: Critical file not found"), "record 1");
    check(same(err_GetText(2),
               "Mission is too large: Too much memory allocated - 'Remove some object types and re-export'"),
          "record 2");
    // A detail is cut to the 63 characters its field holds.
    check(same(err_GetText(3), "Long: Critical file not found - '" + std::string(63, 'x') + "'"), "record 3");
    check(err_GetText(4) == nullptr, "nothing past the count");
    // Kinds other than the three have a text of their own; the result buffer holds 1023 characters.
    err_Queue(7, "Odd", nullptr);
    check(same(err_GetText(4), "Odd: Unknown error"), "unknown kind");
    static const std::string longSource(2000, 's'); // kept by reference: outlives the calls
    err_Queue(ERR_MEMORY, longSource.c_str(), "d");
    // The source alone fills all 1023 characters, so neither the kind's text nor the detail
    // appears.
    check(same(err_GetText(5), std::string(1023, 's')), "long source cut");

    // Six records are queued so far, so this adds 58 to reach 64.
    while (err_GetCount() < ERR_QUEUE_SIZE)
        err_Queue(ERR_MEMORY, "fill", nullptr);
    err_Queue(ERR_MEMORY, "one too many", nullptr);
    check(err_GetCount() == 64u, "count stays 64");
    // Still a "fill" record: the one too many did not overwrite the last slot.
    check(same(err_GetText(63), "fill: Memory allocation failed"), "last record");
    check(err_GetText(64) == nullptr, "the 65th is dropped");
    // Ends the child with the expected code; a plain return from the statement would make
    // EXPECT_EXIT fail.
    std::_Exit(0);
}

TEST(ErrorQueue, formats_records_and_drops_the_65th)
{
    // Threadsafe style starts the program anew for the child, which gives it an empty queue.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fillTheQueueInOrder(), ::testing::ExitedWithCode(0), "");
}

struct MacroCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* tmpl;
    const char* a;
    const char* b;
    const char* c;
    const char* expect;
};

class ExpandMacros : public ::testing::TestWithParam<MacroCase> {};

TEST_P(ExpandMacros, replaces_the_three_macros)
{
    const MacroCase& m = GetParam();
    EXPECT_STREQ(text_ExpandMacros(m.tmpl, m.a, m.b, m.c), m.expect);
}

// A dollar that is not followed by A, B or C is copied and the scan goes on with the next
// character. In "$$A" the first dollar is therefore kept and the second starts the macro, giving
// "$x".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandMacros,
    ::testing::Values(MacroCase{"all_three", "$A killed $B with $C", "Ann", "Bob", "a knife",
                                "Ann killed Bob with a knife"},
                      MacroCase{"missing_argument_drops_macro", "$A hit $B.", "Ann", nullptr, nullptr, "Ann hit ."},
                      MacroCase{"lower_case_is_copied", "cost $a", "x", nullptr, nullptr, "cost $a"},
                      MacroCase{"other_letter_is_copied", "$D and $A", "x", nullptr, nullptr, "$D and x"},
                      MacroCase{"dollar_at_end_is_kept", "price$", "x", nullptr, nullptr, "price$"},
                      MacroCase{"dollar_before_macro", "$$A", "x", nullptr, nullptr, "$x"},
                      MacroCase{"empty_template", "", "x", "y", "z", ""},
                      MacroCase{"null_template", nullptr, "x", "y", "z", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandMacrosBound, result_is_cut_to_its_255_characters)
{
    std::string big(300, 'b');
    // "<" and 254 of the 300 letters make 255, so the second macro and the ">" are lost.
    const char* r = text_ExpandMacros("<$A$A>", big.c_str(), nullptr, nullptr);
    EXPECT_EQ(std::string(r), "<" + std::string(254, 'b'));
}

// The exits write "_audovr.txt" into the working folder: run them in a fresh one.
class FatalExits : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The death-test child runs the test again: it works in the parent's folder.
        if (const char* d = std::getenv("SPINE_FATAL_DIR")) {
            std::filesystem::current_path(d);
            // folder_ stays empty in the child, which leaves the folder to the parent that made
            // it.
            return;
        }
        folder_ = std::make_unique<TempDir>("spine_fatal");
        // Set before the death test starts, because the child learns the folder from the
        // environment it inherits.
        setenv("SPINE_FATAL_DIR", folder_->path.c_str(), 1);
    }
    void TearDown() override
    {
        // Must go with the folder: the next SetUp in this process would otherwise take the child's
        // path and enter a folder that is gone.
        unsetenv("SPINE_FATAL_DIR");
        folder_.reset();
    }
    std::unique_ptr<TempDir> folder_;
};

TEST_F(FatalExits, program_error_shows_its_box_and_exits_with_minus_1)
{
    // An exit status keeps only the low eight bits, so -1 arrives as 255.
    EXPECT_EXIT(err_ProgramError("device lost for good"), ::testing::ExitedWithCode(255),
                "Program Error: device lost for good");
}

TEST_F(FatalExits, program_error_closes_the_device_before_its_box)
{
    // The child runs the test body again from its start and so sets the hook for itself. The
    // pattern asks for the hook's line ahead of the box text, which checks the order.
    err_SetDeviceCloseHook([] { std::fputs("device closed\n", stderr); });
    EXPECT_EXIT(err_ProgramError("lost"), ::testing::ExitedWithCode(255), "device closed\n(.|\n)*Program Error: lost");
    // The hook is program-wide; cleared so that later tests do not run it.
    err_SetDeviceCloseHook(nullptr);
}

TEST_F(FatalExits, program_error2_is_the_same_exit)
{
    EXPECT_EXIT(err_ProgramError2("terrain broke"), ::testing::ExitedWithCode(255), "Program Error: terrain broke");
}

TEST_F(FatalExits, fatal_error_shows_software_error_and_exits_with_minus_1)
{
    EXPECT_EXIT(sys_FatalError("no sound device"), ::testing::ExitedWithCode(255), "Software Error: no sound device");
}

TEST_F(FatalExits, system_information_box_has_its_lines)
{
    testing::internal::CaptureStderr();
    sys_ShowSystemInfo();
    std::string out = testing::internal::GetCapturedStderr();
    // Only the labels are compared, since the values depend on the machine.
    EXPECT_NE(out.find("System Information"), std::string::npos);
    EXPECT_NE(out.find("OS: NT "), std::string::npos);
    EXPECT_NE(out.find("Num CPU's: "), std::string::npos);
    EXPECT_NE(out.find("MMX/3DNow/SIMD: "), std::string::npos);
    EXPECT_NE(out.find("  Available: "), std::string::npos);
}

} // namespace
