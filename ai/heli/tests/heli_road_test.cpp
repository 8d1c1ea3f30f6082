// A new user takes the sample mission's helicopter through the whole program:
// walks to it, boards it with the use key, fires the cannon, orders the wingman
// from its menu (F4, then a keypad line) and lifts off on the low-altitude key.
// (The flight and landing under recorded commands is the flight model's test.)
// Input is real SDL events; the clock is the test's.
#include "ai/core/ai.h"
#include "ai/heli/heli.h"
#include "ai/heli/heli_state.h"
#include "ai/heli/wingman.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "platform/window.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/program_road.h"
#include "testsupport/sdlinput.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Road : programroad::Road {
    uint16_t rounds = 0;
    int16_t hp = 0;
    int32_t turnSign = 0; // which way the mouse to the right turns the body
    uint32_t headingBefore = 0;
    int waits = 0;
};
Road* g_road = nullptr;

void note(const std::string& s) { g_road->log += s + "|"; }
void detail(const char* what, double value)
{
    char b[96];
    std::snprintf(b, sizeof b, "%s=%.3f ", what, value);
    g_road->detail += b;
}

uint32_t tickCount() { return g_road->tick(); }
void sleepMs(uint32_t ms) { g_road->sleep(ms); }

double units(int64_t v) { return static_cast<double>(v) / 65536.0; }

// The player's helicopter of the sample mission, on its pad or flown.
dcb* sampleHeli()
{
    for (int32_t i = 0; i < dcb_Pools.count[1]; ++i) {
        dcb* o = &dcb_Pools.pool[1][i];
        if (o->item && o->itemDef && o->itemDef->id == 2900)
            return o;
    }
    return nullptr;
}

double distanceToHeli()
{
    const dcb* h = sampleHeli();
    if (!h || !obj_Player)
        return 1e9;
    return std::hypot(units(int64_t(h->pos.pos.x) - obj_Player->pos.pos.x),
                      units(int64_t(h->pos.pos.y) - obj_Player->pos.pos.y));
}

// The turn from the body's heading to the helicopter, in degrees (-180..180).
double turnToHeli()
{
    const dcb* h = sampleHeli();
    const double want = std::atan2(units(int64_t(h->pos.pos.y) - obj_Player->pos.pos.y),
                                   units(int64_t(h->pos.pos.x) - obj_Player->pos.pos.x)) *
        180.0 / M_PI;
    const double have = static_cast<int32_t>(obj_Player->pos.ang[0]) * (180.0 / 2147483648.0);
    double d = want - have;
    while (d > 180)
        d -= 360;
    while (d < -180)
        d += 360;
    return d;
}

HeliState* flown() { return heli_State(heli_PlayerHeli()); }
double heightAboveGround(const dcb* h)
{
    return units(int64_t(h->pos.pos.z) - polytrn_GetHeight(h->pos.pos.x, h->pos.pos.y));
}

// A step that runs again (at most limit times) until done() says so; then it notes what it found.
void until(std::vector<std::function<void()>>& g, int limit, std::function<bool()> done, std::function<void()> each,
           std::string ok, std::string failed)
{
    g.push_back([=] {
        Road& r = *g_road;
        if (each)
            each();
        if (done()) {
            note(ok);
            r.waits = 0;
            return;
        }
        if (++r.waits < limit) {
            --r.nextGame;
            return;
        }
        note(failed);
        detail("to-heli", distanceToHeli());
        detail("turn", obj_Player ? turnToHeli() : 0);
        if (const dcb* h = heli_PlayerHeli())
            detail("height", heightAboveGround(h));
        r.waits = 0;
        r.nextGame = r.gameSteps.size() - 1; // straight to the end of the game
        sdlinput::key("W", false);
    });
}

using HeliRoad = programroad::SampleProgram;

TEST_F(HeliRoad, walk_board_fire_order_the_wingman_and_lift_off)
{
    Road road;
    programroad::startCampaign(road);
    auto& g = road.gameSteps;
    programroad::addWaits(g, 3);
    g.push_back([] {
        note(sampleHeli() ? "helicopter on its pad" : "no helicopter");
        note(wingman_Object() ? "wingman" : "no wingman");
        detail("to-heli", distanceToHeli());
        g_road->headingBefore = obj_Player->pos.ang[0];
        sdlinput::mouseMove(360, 240); // a probe to learn which way the mouse turns
    });
    programroad::addWaits(g, 2);
    g.push_back([] {
        Road& r = *g_road;
        const int32_t d = static_cast<int32_t>(obj_Player->pos.ang[0] - r.headingBefore);
        r.turnSign = d > 0 ? 1 : d < 0 ? -1 : 0;
        note(r.turnSign ? "mouse turns" : "mouse does not turn");
    });
    // Turn toward the helicopter with the mouse, then walk to it with W, steering on the way.
    auto steer = [] {
        const double d = turnToHeli();
        const int32_t px = static_cast<int32_t>(std::clamp(d * 2.0, -60.0, 60.0)) * g_road->turnSign;
        if (std::fabs(d) > 2.0)
            sdlinput::mouseMove(320 + px, 240);
    };
    until(
        g, 100, [] { return std::fabs(turnToHeli()) < 6.0; }, steer, "faces the helicopter", "cannot face it");
    g.push_back([] { sdlinput::key("W", true); });
    until(
        g, 300, [] { return distanceToHeli() < 3.0; }, steer, "walked to it", "did not reach it");
    g.push_back([] {
        sdlinput::key("W", false);
        detail("at", distanceToHeli());
    });
    programroad::addWaits(g, 3);
    g.push_back([] { sdlinput::tap("U"); });
    until(
        g, 20, [] { return heli_PlayerHeli() != nullptr; }, nullptr, "boarded", "not aboard");
    // On the pad: the cannon fires on the fire key.
    g.push_back([] {
        if (HeliState* h = flown())
            g_road->rounds = h->cannonRounds;
        sdlinput::key("Return", true);
    });
    programroad::addWaits(g, 4);
    g.push_back([] { sdlinput::key("Return", false); });
    until(
        g, 20, [] { return flown() && flown()->cannonRounds < g_road->rounds; }, nullptr, "fired",
        "no round left the gun");
    // The wingman menu on F4, then line 2 (return to base) on the keypad.
    g.push_back([] { sdlinput::tap("F4"); });
    until(
        g, 20, [] { return wingman_Menu.shown != 0; }, nullptr, "wingman menu", "no wingman menu");
    g.push_back([] { sdlinput::tap("Keypad 2"); });
    until(
        g, 20,
        [] {
            const dcb* w = wingman_Object();
            return w && w->aiBlock && w->aiBlock->wingman && w->aiBlock->wingman->mode == 4 && !wingman_Menu.shown;
        },
        nullptr, "wingman ordered", "order lost");
    // Take off: the low-altitude key starts the engine; the rotor spins up and lifts it.
    g.push_back([] {
        g_road->hp = heli_PlayerHeli() ? heli_PlayerHeli()->hp : 0;
        sdlinput::tap("F5");
    });
    until(
        g, 300, [] { return heli_PlayerHeli() && heightAboveGround(heli_PlayerHeli()) > 1.0; }, nullptr, "lifted off",
        "stayed on the ground");
    g.push_back([] {
        const dcb* h = heli_PlayerHeli();
        detail("hp", h ? h->hp : -1);
        note(h && h->hp == g_road->hp ? "unhurt" : "hurt");
    });
    g.push_back([] { game_EndCode = 1; });
    road.menuSteps.push_back([] { plat_PostMessage(sys_Block.window, PLAT_WM_CLOSE, 0, 0); });
    g_road = &road;
    EXPECT_EXIT(
        programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; }),
        ::testing::ExitedWithCode(0),
        "log helicopter on its pad\\|wingman\\|mouse turns\\|faces the helicopter\\|walked to it\\|boarded\\|"
        "fired\\|wingman menu\\|wingman ordered\\|lifted off\\|unhurt\\|");
}

} // namespace
