// A new user plays the sample mission through the whole program: started from the
// main menu, the soldier runs forward on the run clip with the first-person camera at
// his eye, stands again, jumps and lands, turns and looks with the mouse, fires the
// rifle, and crouches and stands through the host's stance notice. Input is real SDL
// events; the clock is the test's.
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "platform/window.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/program_road.h"
#include "testsupport/sdlinput.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Road : programroad::Road {
    // What the steps measured.
    Placement start{};
    Fixed16 groundZ = 0, topZ = 0;
    int32_t rounds = 0;
    bool moved = false;
};
Road* g_road = nullptr;

void note(const std::string& s) { g_road->log += s + "|"; }
void detail(const char* what, double value)
{
    char b[96];
    std::snprintf(b, sizeof b, "%s=%.4f ", what, value);
    g_road->detail += b;
}

uint32_t tickCount() { return g_road->tick(); }

void sleepMs(uint32_t ms) { g_road->sleep(ms); }

double units(Fixed16 v) { return v / 65536.0; }
int32_t bodyWord() { return static_cast<int32_t>(person_StateWord(obj_Player)); }

using PlayerRoad = programroad::SampleProgram;

TEST_F(PlayerRoad, the_soldier_runs_jumps_looks_fires_and_crouches_in_first_person)
{
    Road road;
    programroad::startCampaign(road);
    auto& g = road.gameSteps;
    programroad::addWaits(g, 3);
    g.push_back([] {
        Road& r = *g_road;
        const dcb* p = obj_Player;
        r.start = p->pos;
        r.rounds = p->weapon ? weapon_LoadedRounds(p->weapon, obj_Player) : -1;
        detail("rounds", r.rounds);
        note(p->weapon && p->weapon->def && std::string(p->weapon->def->name) == "WPN_CAR15" ? "rifle in hand"
                                                                                             : "no rifle");
        camera_Update(); // as the next frame places it
        Placement cam;
        camera_GetPlacement(&cam);
        const bool atEye = camera_View.mode == CAMERA_FIRST && cam.pos.x == p->pos.pos.x + int32_t(p->eye[0]) &&
            cam.pos.y == p->pos.pos.y + int32_t(p->eye[1]) && cam.pos.z == p->pos.pos.z + int32_t(p->eye[2]);
        note(atEye ? "camera at the eye" : "camera elsewhere");
        detail("z-ground", units(p->pos.pos.z - polytrn_GetHeight(p->pos.pos.x, p->pos.pos.y)));
    });
    // Run forward: W held.
    g.push_back([] { sdlinput::key("W", true); });
    programroad::addWaits(g, 20);
    g.push_back([] {
        Road& r = *g_road;
        const dcb* p = obj_Player;
        const double h = r.start.ang[0] * (2 * 3.14159265358979 / 4294967296.0);
        const double dx = units(p->pos.pos.x - r.start.pos.x), dy = units(p->pos.pos.y - r.start.pos.y);
        const double ahead = dx * std::cos(h) + dy * std::sin(h);
        detail("ahead", ahead);
        detail("anim", p->moveState);
        note(ahead > 0.5 ? "ran forward" : "did not move");
        note(p->moveState == 37 ? "run clip" : "other clip");
        note((bodyWord() & 0x180007) == 0x80000 ? "word forward" : "word other");
        // Over the hills the body keeps its height (the animation's body height, a unit)
        // above the ground it walks on, up and down the slopes.
        const double off = units(p->pos.pos.z - polytrn_GetHeight(p->pos.pos.x, p->pos.pos.y));
        detail("climb", units(p->pos.pos.z - r.start.pos.z));
        detail("off-ground", off);
        note(std::fabs(off - 1.0) < 0.25 && p->pos.pos.z != r.start.pos.z ? "followed the slope" : "off the ground");
    });
    g.push_back([] { sdlinput::key("W", false); });
    programroad::addWaits(g, 4);
    g.push_back([] {
        const dcb* p = obj_Player;
        note((bodyWord() & 0x180007) == 0 && (p->moveState == 1 || p->moveState == 2) ? "stands" : "still moving");
        g_road->groundZ = p->pos.pos.z;
    });
    // Jump: Space.
    g.push_back([] { sdlinput::key("Space", true); });
    g.push_back([] {
        sdlinput::key("Space", false);
        g_road->topZ = obj_Player->pos.pos.z;
    });
    g.push_back([] {
        Road& r = *g_road;
        r.topZ = std::max(r.topZ, obj_Player->pos.pos.z);
        detail("rise", units(r.topZ - r.groundZ));
        note(r.topZ > r.groundZ + 0x4000 ? "jumped" : "no jump");
    });
    programroad::addWaits(g, 30);
    g.push_back([] {
        const dcb* p = obj_Player;
        note(!(p->flags & PERSON_FALLING) ? "landed" : "still falling");
        g_road->start = p->pos;
    });
    // Look: the mouse to the right and up.
    g.push_back([] { sdlinput::mouseMove(420, 220); });
    programroad::addWaits(g, 2);
    g.push_back([] {
        Road& r = *g_road;
        const dcb* p = obj_Player;
        detail("turn", static_cast<int32_t>(p->pos.ang[0] - r.start.ang[0]));
        detail("pitch", static_cast<int32_t>(p->pos.ang[1] - r.start.ang[1]));
        note(p->pos.ang[0] != r.start.ang[0] ? "turned" : "no turn");
        note(p->pos.ang[1] != r.start.ang[1] ? "looked" : "no look");
        camera_Update();
        Placement cam;
        camera_GetPlacement(&cam);
        note(cam.ang[0] == p->pos.ang[0] ? "camera turned" : "camera stayed");
    });
    // Fire: the left button.
    g.push_back([] { sdlinput::leftButton(true, 420, 220); });
    programroad::addWaits(g, 2);
    g.push_back([] { sdlinput::leftButton(false, 420, 220); });
    programroad::addWaits(g, 2);
    g.push_back([] {
        Road& r = *g_road;
        const int32_t now = obj_Player->weapon ? weapon_LoadedRounds(obj_Player->weapon, obj_Player) : -1;
        detail("rounds-after", now);
        note(now >= 0 && now < r.rounds ? "fired" : "no shot");
    });
    // Crouch (X) and stand (C): the host's notice sets the request.
    g.push_back([] { sdlinput::key("X", true); });
    g.push_back([] { sdlinput::key("X", false); });
    programroad::addWaits(g, 2);
    g.push_back([] { note(player_State.crouchRequest == 1 && (bodyWord() & 0x40) ? "crouched" : "not crouched"); });
    g.push_back([] { sdlinput::key("C", true); });
    g.push_back([] { sdlinput::key("C", false); });
    programroad::addWaits(g, 2);
    g.push_back([] { note(player_State.crouchRequest == 0 && !(bodyWord() & 0x60) ? "stood up" : "still down"); });
    g.push_back([] { game_EndCode = 1; });
    road.menuSteps.push_back([] { plat_PostMessage(sys_Block.window, PLAT_WM_CLOSE, 0, 0); });
    g_road = &road;
    EXPECT_EXIT(
        programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; }),
        ::testing::ExitedWithCode(0),
        "log rifle in hand\\|camera at the eye\\|ran forward\\|run clip\\|word forward\\|followed the slope\\|"
        "stands\\|jumped\\|landed\\|turned\\|looked\\|camera turned\\|fired\\|crouched\\|stood up\\|");
}

} // namespace
