#pragma once
// The whole program on the sample data set, run inside a death test on a clock
// the test holds: the test's readings and pauses play its steps.
#include "foundation/platform/state.h"
#include "foundation/platform/winmain.h"
#include "mission/cine/cine.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "testsupport/sdlinput.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace programroad {

// A road test's clock and steps: menu steps at the menus' pauses (until the game starts,
// and again once it was left with its steps done), game steps every 60 clock readings
// while the game loop runs with a player (a dedicated server has none: once its game
// updates run), and a clear exit when either gets stuck.
struct Road {
    static constexpr uint32_t kStepMs = 150;
    std::vector<std::function<void()>> menuSteps, gameSteps;
    size_t nextMenu = 0, nextGame = 0;
    uint32_t now = 1000, due = 1000 + kStepMs;
    uint32_t readings = 0;
    std::string log, detail; // what the steps noted and measured, in order
    bool left = false;       // the mission was left for the menus
    int idle = 0;

    [[noreturn]] void stuck(const char* where) const
    {
        std::fprintf(stderr, "log %s\ndetail %s\nstuck in the %s\n", log.c_str(), detail.c_str(), where);
        std::exit(where[0] == 'g' ? 98 : 99);
    }
    uint32_t tick()
    {
        ++now;
        // In the game the loop does not sleep: a step every 60 readings, some updates apart.
        const bool playing = obj_Player || (!net_LocalPlayerExists && game_StartSettings.updateNumber > 0);
        if (state_GetCurrent() == &game_LoopState && playing) {
            if (++readings % 60 == 0 && nextGame < gameSteps.size())
                gameSteps[nextGame++]();
        } else if (nextGame > 0) {
            left = true;
        }
        if (readings > 600000)
            stuck("game");
        return now;
    }
    void sleep(uint32_t ms)
    {
        now += ms;
        if (now < due)
            return;
        due = now + kStepMs;
        if (nextMenu < menuSteps.size() && (nextGame == 0 || (left && nextGame >= gameSteps.size()))) {
            menuSteps[nextMenu++]();
            return;
        }
        if (++idle > 200)
            stuck("menus");
    }
};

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

// Some steps of nothing: the game runs updates meanwhile.
inline void addWaits(std::vector<std::function<void()>>& steps, int n)
{
    for (int i = 0; i < n; ++i)
        steps.push_back([] {});
}

// The campaign mission started from the main menu (N, Return, S), its opening cinematic skipped.
inline void startCampaign(Road& road)
{
    road.menuSteps.push_back([] { sdlinput::type("n"); });
    road.menuSteps.push_back([] { sdlinput::tap("Return"); });
    road.menuSteps.push_back([] { sdlinput::type("s"); });
    addCinematicSkip(road.gameSteps, &road.nextGame);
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
