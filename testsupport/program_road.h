#pragma once
// The whole program on the sample data set, run inside a death test on a clock
// the test holds: the test's readings and pauses play its steps.
#include "foundation/platform/state.h"
#include "foundation/platform/winmain.h"
#include "mission/cine/cine.h"
#include "testsupport/sdlinput.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace programroad {

// Runs the program with the clock; writes the report to stderr and exits with the program's result.
[[noreturn]] inline void run(uint32_t (*ticks)(), void (*sleep)(uint32_t), const std::function<std::string()>& report)
{
    const StateClock clock{ticks, sleep};
    state_SetClock(&clock);
    std::vector<std::string> words = {"swa"};
    std::vector<char*> argv = {words[0].data(), nullptr};
    const int result = sys_Main(1, argv.data(), false);
    std::fputs(report().c_str(), stderr);
    std::exit(result);
}

// Game steps that skip the mission's opening cinematic as a player does (one tap of
// Escape once it shows), then wait until the skip is over. A waiting step runs again
// (through next, the index of the step to run next) at most 400 times.
inline void addCinematicSkip(std::vector<std::function<void()>>& steps, size_t* next)
{
    steps.push_back([next, waits = 0]() mutable {
        if (cine_IsCameraActive())
            sdlinput::tap("Escape");
        else if (++waits < 400)
            --*next;
    });
    steps.push_back([next, waits = 0]() mutable {
        if (cine_SkipActive && ++waits < 400)
            --*next;
    });
}

// A fresh sample data set as the working folder. The program runs in a child that
// starts the test binary afresh: a plain fork would inherit the GL driver's worker
// threads' locks from earlier tests and can hang in its first draw.
class SampleProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(sample_Build(folder.path.string()), 0);
    }
    TempDir folder{"program"};
};

} // namespace programroad
