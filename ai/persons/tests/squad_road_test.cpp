// A new user plays the sample mission through the whole program: the friendly
// squad of two stands beside the player, follows when the player runs off and
// closes up behind the player; the riflemen are on the map. Input
// is real SDL events; the clock is the test's.
#include "ai/persons/aictl.h"
#include "ai/persons/aiperson.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "platform/window.h"
#include "testsupport/program_road.h"
#include "testsupport/sdlinput.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/player/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Road : programroad::Road {
    std::vector<GameVector> start;
    GameVector playerStart{};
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
double apart(const GameVector& a, const GameVector& b)
{
    return std::hypot(units(int64_t(a.x) - b.x), units(int64_t(a.y) - b.y));
}

// The persons of an item id, in pool order.
std::vector<dcb*> personsOf(int32_t id)
{
    std::vector<dcb*> out;
    for (int32_t i = 0; i < dcb_Pools.count[0]; ++i) {
        dcb* o = &dcb_Pools.pool[0][i];
        if (o->item && o->itemDef && o->itemDef->id == id)
            out.push_back(o);
    }
    return out;
}

using SquadRoad = programroad::SampleProgram;

TEST_F(SquadRoad, the_friendly_squad_follows_the_running_player)
{
    Road road;
    programroad::startCampaign(road);
    auto& g = road.gameSteps;
    programroad::addWaits(g, 3);
    g.push_back([] {
        Road& r = *g_road;
        const std::vector<dcb*> f = personsOf(4202);
        note(f.size() == 2 ? "two friends" : "friends missing");
        const AiSquadMember* lead = obj_Player->aidata ? obj_Player->aidata->squadMember : nullptr;
        note(lead && lead->squad && lead->squad->id == 1 && lead->position == 0 ? "player leads squad 1"
                                                                               : "player not leading");
        for (dcb* o : f)
            r.start.push_back(o->pos.pos);
        r.playerStart = obj_Player->pos.pos;
    });
    // Run off: W held.
    g.push_back([] { sdlinput::key("W", true); });
    programroad::addWaits(g, 24);
    g.push_back([] { sdlinput::key("W", false); });
    programroad::addWaits(g, 60);
    g.push_back([] {
        Road& r = *g_road;
        const std::vector<dcb*> f = personsOf(4202);
        const double ran = apart(obj_Player->pos.pos, r.playerStart);
        detail("player-ran", ran);
        // The squad kept up: each friend ends near the player, and they walked
        // (a friend that started behind closes up with less of a walk).
        const bool both = f.size() == r.start.size() && !f.empty();
        bool closed = both;
        double walked = 0;
        for (size_t i = 0; both && i < f.size(); ++i) {
            const double went = apart(f[i]->pos.pos, r.start[i]);
            const double before = apart(r.start[i], r.playerStart), now = apart(f[i]->pos.pos, obj_Player->pos.pos);
            detail("went", went);
            detail("before", before);
            detail("now", now);
            walked += went;
            closed = closed && now < 7.0;
        }
        const bool moved = both && walked > 2.0;
        note(ran > 4.0 ? "player ran" : "player stood");
        detail("player-node", player_NavNode ? 1 : 0);
        for (dcb* o : f)
            detail("anim", o->moveState);
        note(moved ? "friends moved" : "friends stood");
        note(closed ? "friends closed up" : "friends behind");
        note(personsOf(4201).size() == 2 ? "two riflemen" : "riflemen missing");
    });
    g.push_back([] { game_EndCode = 1; });
    road.menuSteps.push_back([] { plat_PostMessage(sys_Block.window, PLAT_WM_CLOSE, 0, 0); });
    g_road = &road;
    EXPECT_EXIT(programroad::run(tickCount, sleepMs,
                                 [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; }),
                ::testing::ExitedWithCode(0),
                "log two friends\\|player leads squad 1\\|player ran\\|friends moved\\|friends closed up\\|"
                "two riflemen\\|");
}

} // namespace
