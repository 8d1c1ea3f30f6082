// A LAN game hosted from the multiplayer menus' handlers by the whole program on the
// sample data set, over real UDP on 127.0.0.1: a second endpoint in the same process, a
// LAN client of its own, finds the game by the LAN search, is refused with a wrong
// password and admitted with the right one, and goes through the join, world and object
// streams into the game; there its copy of the host's soldier follows him as he runs, the
// round he fires reaches it, and both sides agree on who died. Then the same game between
// two whole programs in two processes, the second joining from its own menus.
#include "ui/frontend/tests/lan_road.h"

#include "foundation/platform/gamerun.h"
#include "net/client.h"
#include "net/roster.h"
#include "platform/wirebox.h"
#include "ui/frontend/pregame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace lanroad;

using LanGameRoad = programroad::SampleProgram;

// A hosted game places no player's start: the mission's loss when that start dies belongs
// to single play and must not end the hosted game at its first update (it left for the
// menus a minute later, before any joiner was in).
TEST_F(LanGameRoad, a_game_hosted_from_the_menus_keeps_running_without_the_single_play_start)
{
    ASSERT_EQ(pnet_Startup(), 0);
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    Road road;
    hostFromMenus(road, port);
    auto& g = road.gameSteps;
    programroad::addCinematicSkip(g, &road.nextGame);
    programroad::addWaits(g, 40);
    g.push_back([] {
        note(net_OwnsSimulation && net_MultiplayerGame ? "hosting" : "not hosting");
        note(server_GameOver || game_EndCode ? "game over" : "game running");
        game_EndCode = 2;
    });
    g_road = &road;
    EXPECT_EXIT(
        programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; }),
        ::testing::ExitedWithCode(0), "log hosting\\|game running\\|");
    pnet_Cleanup();
}

TEST_F(LanGameRoad, a_client_finds_the_game_hosted_from_the_menus_by_lan_search_and_joins_it_with_its_password)
{
    ASSERT_EQ(pnet_Startup(), 0);
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    Road road;
    road.joiner.port = port;
    hostFromMenus(road, port);

    auto& g = road.gameSteps;
    programroad::addCinematicSkip(g, &road.nextGame);
    Joiner& j = road.joiner;
    waitFor(
        road, [&j] { return j.inGame; }, "client in game", "client not in game");
    g.push_back([&j] {
        note(j.passworded ? "session asks a password" : "no password asked");
        note(j.refused && j.admitted ? "wrong password refused, right one admitted" : "password not checked");
    });
    // The host runs forward (W held) and fires (the left button); the client hears of both.
    waitFor(
        road, [&j] { return j.heard > 0; }, "client hears of the host", "client never hears of the host");
    auto start = std::make_shared<GameVector>();
    g.push_back([start, &j] {
        *start = obj_Player->pos.pos;
        j.heard = 0;
        sdlinput::key("W", true);
    });
    addRunThenFire(g);
    waitFor(
        road, [&j] { return j.hostRounds > 0; }, "client sees the host's round",
        "no round of the host reached the client");
    g.push_back([start, &j] {
        const GameVector now = obj_Player->pos.pos;
        const double ran = units(int64_t{now.x} - start->x, int64_t{now.y} - start->y);
        const double copyRan = units(int64_t{j.lastSeen.x} - j.firstSeen.x, int64_t{j.lastSeen.y} - j.firstSeen.y);
        const double apart = units(int64_t{j.lastSeen.x} - now.x, int64_t{j.lastSeen.y} - now.y);
        g_road->detail += "ran " + std::to_string(ran) + " copy " + std::to_string(copyRan) + " apart " +
            std::to_string(apart) + " heard " + std::to_string(j.heard) + " ";
        note(ran > 1.0 ? "host ran" : "host stood");
        // The copy moved about as far, and its latest place is the host's within a stride.
        note(copyRan > 0.5 * ran && apart < 2.0 ? "client's copy followed" : "client's copy stayed behind");
    });
    // Deaths: the host's world kills the client's soldier, then the host's own; both sides
    // hold the same soldiers dead.
    g.push_back([&j] {
        const ClientSlot* s = j.client ? server_FindClientById(j.client->id()) : nullptr;
        note(j.ownIndex >= 0 && s && s->player && dcb_Index(s->player) == j.ownIndex ? "client knows its soldier"
                                                                                     : "client's soldier unknown");
        scriptedKill(s ? s->player : nullptr);
    });
    waitFor(
        road, [&j] { return j.ownDeath && j.deathPoint; }, "client hears of its death",
        "client never hears of its death");
    g.push_back([&j] {
        const ClientSlot* s = server_FindClientById(j.client->id());
        note(s && s->player && (s->player->flags & DCB_DEAD) ? "host holds the client dead"
                                                             : "host holds the client alive");
        scriptedKill(obj_Player);
    });
    waitFor(
        road, [&j] { return j.hostDeath; }, "client hears of the host's death",
        "client never hears of the host's death");
    g.push_back([] { note(obj_Player->flags & DCB_DEAD ? "host is dead" : "host lives"); });
    g.push_back([] { game_EndCode = 2; }); // the window's close: the program ends

    g_road = &road;
    EXPECT_EXIT(
        programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; }),
        ::testing::ExitedWithCode(0),
        "log client in game\\|session asks a password\\|wrong password refused, right one admitted\\|"
        "client hears of the host\\|client sees the host's round\\|host ran\\|client's copy followed\\|"
        "client knows its soldier\\|client hears of its death\\|host holds the client dead\\|"
        "client hears of the host's death\\|host is dead\\|");
    pnet_Cleanup();
}

// ---- Two programs in two processes: a program holds one game, so each run of the whole
// program on this road is a process of its own. They meet over 127.0.0.1 and hand each
// other what they saw through a shared folder.

constexpr uint32_t kRunSeconds = 900; // a run that overstays ends itself (a loaded machine is slow)
constexpr double kStride = 2.0;       // world units: two worlds agree on a soldier's place within a stride

bool has(const std::filesystem::path& folder, const char* name)
{
    std::error_code ec;
    return std::filesystem::exists(folder / name, ec);
}

// Ends this run when it overstays, or when the other side's failure left a "stop" in the
// folder: the parent cannot end a process, and some waits of the program (its loading
// handshakes) are not the road's steps.
void startWatchdog(const std::filesystem::path& folder, const char* who)
{
    std::thread([folder, who] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
        while (std::chrono::steady_clock::now() < end && !has(folder, "stop"))
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::fprintf(stderr, "%s: %s\n", who, has(folder, "stop") ? "stopped" : "out of time");
        std::_Exit(97);
    }).detach();
}

std::filesystem::path g_folder; // the shared folder of this run
const char* g_logName = "";     // its log's name there

// The run's log as it grows, so that the parent reads how far a stuck run got.
void shareLog()
{
    static size_t shown = 0;
    if (g_road->log.size() != shown) {
        shown = g_road->log.size();
        share(g_folder, g_logName, g_road->log);
    }
}

// A soldier's place and object index as text, and back.
std::string placeText(const dcb* p)
{
    return std::to_string(p->pos.pos.x) + " " + std::to_string(p->pos.pos.y) + " " + std::to_string(p->pos.pos.z) +
        " " + std::to_string(dcb_Index(p));
}
bool readPlace(const std::string& text, GameVector* at, int32_t* index)
{
    return std::sscanf(text.c_str(), "%d %d %d %d", &at->x, &at->y, &at->z, index) == 4;
}
double apart(const GameVector& a, const GameVector& b) { return units(int64_t{a.x} - b.x, int64_t{a.y} - b.y); }

// A step that runs again until the condition holds (at most kWaits times), notes the
// outcome (an empty text notes nothing) and then does the same in either case, so that
// the other side goes on and the logs show where the two worlds parted.
void waitThen(std::vector<std::function<void()>>& steps, size_t* next, std::function<bool()> done, std::string yes,
              std::string no, std::function<void()> then)
{
    steps.push_back([next, done, yes, no, then, waits = 0]() mutable {
        const bool ok = done();
        if (!ok && ++waits < kWaits) {
            --*next;
            return;
        }
        if (!(ok ? yes : no).empty())
            note(ok ? yes : no);
        if (then)
            then();
    });
}

uint32_t hostTicks()
{
    shareLog();
    return tickCount();
}

// The hosting run of the road below: it hosts from its menus, waits until the other
// program's soldier is in, stands for the other world to find him, runs and fires, and
// kills first the other soldier and then his own, each once the other world says so.
TEST_F(LanGameRoad, DISABLED_hosts_for_a_joining_program)
{
    const RunOptions o = runOptions();
    ASSERT_TRUE(o.port != 0 && !o.folder.empty());
    startWatchdog(o.folder, "host");
    g_folder = o.folder;
    g_logName = "host.log";
    ASSERT_EQ(pnet_Startup(), 0);
    Road road;
    hostFromMenus(road, o.port);
    auto& g = road.gameSteps;
    size_t* next = &road.nextGame;
    const std::filesystem::path f = o.folder;
    programroad::addCinematicSkip(g, next);
    g.push_back([f] { share(f, "hosting", ""); });
    waitFor(
        road, [] { return otherPlayer() != nullptr; }, "client in game", "client not in game");
    waitFor(
        road, [f] { return has(f, "heard"); }, "client's world has the host", "client's world never has the host");
    auto start = std::make_shared<GameVector>();
    auto victim = std::make_shared<int32_t>(-1);
    g.push_back([f, start, victim] {
        *start = obj_Player->pos.pos;
        const ClientSlot* s = otherPlayer();
        *victim = s ? s->index : -1;
        share(f, "start", placeText(obj_Player));
    });
    waitFor(
        road, [f] { return has(f, "ready"); }, "client's copy stands with the host",
        "client's copy never stands with the host");
    g.push_back([] { sdlinput::key("W", true); });
    addRunThenFire(g);
    programroad::addWaits(g, 10);
    g.push_back([f, start] {
        note(apart(obj_Player->pos.pos, *start) > 1.0 ? "host ran" : "host stood");
        share(f, "ran", placeText(obj_Player));
    });
    waitFor(
        road, [f] { return has(f, "followed"); }, "client's copy followed", "client's copy never followed");
    g.push_back([victim] { scriptedKill(*victim > 0 ? server_Slots[*victim].player : nullptr); });
    g.push_back([victim] {
        const dcb* p = *victim > 0 ? server_Slots[*victim].player : nullptr;
        note(p && (p->flags & DCB_DEAD) ? "host holds the client dead" : "host holds the client alive");
    });
    waitThen(
        g, next, [f] { return has(f, "dead"); }, "client holds itself dead", "client never holds itself dead",
        [] { scriptedKill(obj_Player); });
    g.push_back([] { note(obj_Player->flags & DCB_DEAD ? "host is dead" : "host lives"); });
    waitThen(
        g, next, [f] { return has(f, "hostdead"); }, "client holds the host dead", "client never holds the host dead",
        [] {
            shareLog();
            game_EndCode = 2; // the window's close: the program ends
        });
    g_road = &road;
    programroad::run(hostTicks, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; });
}

// What the joining program's own world shows of the host's soldier: his object (known by
// the roster's row of the host's slot), and what was seen of him and of the joiner's own
// soldier, looked at on every reading of the clock.
struct JoinWatch {
    int32_t hostIndex = -1;
    bool ownArmed = false, hostArmed = false; // deaths count once the host is about to kill
    bool ownDead = false, hostDead = false;
    GameVector hostStart{}, hostEnd{}, copyStart{}, copyEnd{};
};
JoinWatch g_watch;

dcb* hostCopy()
{
    if (g_watch.hostIndex < 0 && client_Roster)
        if (const RosterRow* row = roster_Get(client_Roster, 0); row && row->object)
            g_watch.hostIndex = dcb_Index(row->object);
    return g_watch.hostIndex >= 0 ? dcb_FromIndex(g_watch.hostIndex) : nullptr;
}

void watch()
{
    if (state_GetCurrent() != &game_LoopState || !obj_Player)
        return;
    const dcb* host = hostCopy();
    if (!host)
        return;
    g_watch.ownDead = g_watch.ownDead || (g_watch.ownArmed && (obj_Player->flags & DCB_DEAD));
    g_watch.hostDead = g_watch.hostDead || (g_watch.hostArmed && (host->flags & DCB_DEAD));
}

uint32_t joinTicks()
{
    watch();
    shareLog();
    // A client is not paced by the host's pauses: about a game update a frame (two readings).
    if (state_GetCurrent() == &game_LoopState)
        g_road->now += 7;
    return tickCount();
}

// A menu step that runs again until the condition holds, at most kWaits times; notes.
void menuWait(Road& road, std::function<bool()> done, std::string yes, std::string no)
{
    road.menuSteps.push_back([&road, done, yes, no, waits = 0]() mutable {
        const bool ok = done();
        if (!ok && ++waits < kWaits) {
            --road.nextMenu;
            return;
        }
        where();
        if (!(ok ? yes : no).empty())
            note(ok ? yes : no);
    });
}

bool atScreen(const char* menu)
{
    const StateHistoryEntry* e = state_GetHistoryEntry(state_GetHistoryIndex());
    return state_GetCurrent() == &menus_MainMenuState && !state_GetPending() && e && std::strcmp(e->menu, menu) == 0;
}

bool statusIs(const char* key)
{
    return std::strcmp(menus_Texts.gameStatus, menus_LookupText(game_ErrorTextTable, "MP Errors", key)) == 0;
}

// The LAN search (Find Games), the first game of the list, Join; the pre-game screen asks
// for the game's password.
void findAndJoin(Road& road)
{
    road.menuSteps.push_back([] { press("bMPFind"); });
    menuWait(
        road, [] { return menus_List.count > 0; }, "game found", "no game found");
    road.menuSteps.push_back([] {
        const MenuListEntry* e = menus_ListEntry(0);
        note(e && std::strcmp(e->display, "Harbour") == 0 ? "the list shows Harbour" : "the list lacks Harbour");
        press("bJoin0");
    });
    road.menuSteps.push_back([] { press("bMPSearch"); });
    menuWait(
        road, [] { return atScreen("PreGame") && pregame_State.needGamePassword && statusIs("CVNEEDPW"); },
        "password asked", "no password asked");
}

// The main menu's multiplayer button, the LAN service, the host's game port; the game
// found and joined first with a wrong password, which is refused, then again with the
// right one.
void joinFromMenus(Road& road, uint16_t port, const std::filesystem::path& f)
{
    road.menuSteps.push_back([] {
        where();
        press("multiplayer");
    });
    road.menuSteps.push_back([port] {
        where();
        for (int i = 0; i < 2 && config_Block.mp_service != 2; ++i)
            press("bMPService");
        config_Block.mp_gameport = port; // the game port the host's configuration names
    });
    menuWait(
        road, [f] { return has(f, "hosting"); }, "", "the host never hosted");
    findAndJoin(road);
    road.menuSteps.push_back([] {
        sdlinput::type("reef");
        sdlinput::tap("Return");
    });
    menuWait(
        road, [] { return atScreen("PreGame") && !pregame_State.needGamePassword && statusIs("CVINCORRECTPW"); },
        "wrong password refused", "wrong password not refused");
    road.menuSteps.push_back([] { press("bPreBack"); });
    menuWait(
        road, [] { return atScreen("MP_Join"); }, "", "not back at the search");
    findAndJoin(road);
    road.menuSteps.push_back([] {
        sdlinput::type(kPassword);
        sdlinput::tap("Return");
    });
}

// The joining run of the road below: the whole program, driven through its menus, finds
// the other program's game by the LAN search and joins it; its own world then follows the
// host's soldier and both deaths.
TEST_F(LanGameRoad, DISABLED_joins_from_its_menus_for_a_hosting_program)
{
    const RunOptions o = runOptions();
    ASSERT_TRUE(o.port != 0 && !o.folder.empty());
    startWatchdog(o.folder, "joiner");
    g_folder = o.folder;
    g_logName = "join.log";
    ASSERT_EQ(pnet_Startup(), 0);
    wirebox_SetSearchAddress("127.0.0.1"); // the LAN search on one machine
    Road road;
    const std::filesystem::path f = o.folder;
    joinFromMenus(road, o.port, f);
    auto& g = road.gameSteps;
    size_t* next = &road.nextGame;
    g.push_back([] { note("in game"); });
    waitThen(
        g, next, [] { return hostCopy() != nullptr; }, "client's world has the host",
        "client's world never has the host", [f] { share(f, "heard", ""); });
    waitThen(
        g, next, [f] { return has(f, "start"); }, "", "host never started",
        [f] {
            int32_t index = -1;
            readPlace(shared(f, "start"), &g_watch.hostStart, &index);
            note(index == g_watch.hostIndex ? "host's soldier is the roster's" : "host's soldier is not the roster's");
        });
    waitThen(
        g, next, [] { return hostCopy() && apart(hostCopy()->pos.pos, g_watch.hostStart) < kStride; },
        "copy stands where the host stands", "copy stands elsewhere",
        [f] {
            if (const dcb* c = hostCopy())
                g_watch.copyStart = c->pos.pos;
            share(f, "ready", "");
        });
    waitThen(
        g, next, [f] { return has(f, "ran"); }, "", "host never ran",
        [f] {
            int32_t index = -1;
            readPlace(shared(f, "ran"), &g_watch.hostEnd, &index);
        });
    waitThen(
        g, next, [] { return hostCopy() && apart(hostCopy()->pos.pos, g_watch.hostEnd) < kStride; },
        "copy stands where the host ran to", "copy stays behind",
        [f] {
            if (const dcb* c = hostCopy())
                g_watch.copyEnd = c->pos.pos;
            const double ran = apart(g_watch.hostEnd, g_watch.hostStart);
            const double copyRan = apart(g_watch.copyEnd, g_watch.copyStart);
            g_road->detail += "ran " + std::to_string(ran) + " copy " + std::to_string(copyRan) + " ";
            note(ran > 1.0 && std::fabs(copyRan - ran) < kStride ? "copy ran as far" : "copy ran otherwise");
            g_watch.ownArmed = true;
            share(f, "followed", "");
        });
    waitThen(
        g, next, [] { return g_watch.ownDead; }, "client holds its soldier dead", "client's soldier lives on",
        [f] {
            g_watch.hostArmed = true;
            share(f, "dead", "");
        });
    waitThen(
        g, next, [] { return g_watch.hostDead; }, "client holds the host dead", "host lives on in the client's world",
        [f] {
            share(f, "hostdead", "");
            shareLog();
            game_EndCode = 2; // the window's close: the program ends
        });
    g_road = &road;
    programroad::run(joinTicks, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; });
}

// Two whole programs on one machine: one hosts the sample mission from its menus' handlers;
// the other finds it by the LAN search, joins from its own menus, is refused with a wrong
// password and admitted with the right one, loads the mission from its own files and plays.
// The joiner's world shows the host's soldier where he stands and where he ran to, and the
// deaths the host's world dealt, first the joiner's and then the host's.
// Two whole games drawing side by side take minutes under the sanitizers and on a desktop GL
// path without a card; the one-process road covers their code there.
bool twoGamesTooSlow()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return !driver || std::strcmp(driver, "offscreen") != 0;
}

TEST(LanTwoProcessRoad, a_second_program_joins_the_first_from_its_menus_and_both_worlds_agree_on_the_play)
{
    if (twoGamesTooSlow())
        GTEST_SKIP() << "two whole games are run only in the plain offscreen build";
    ASSERT_EQ(pnet_Startup(), 0);
    const uint16_t port = freePort();
    pnet_Cleanup();
    ASSERT_NE(port, 0);
    TempDir folder("lan_share", false);
    const long host = startRun("LanGameRoad.DISABLED_hosts_for_a_joining_program", port, folder.path);
    ASSERT_GT(host, 0);
    const long joiner = startRun("LanGameRoad.DISABLED_joins_from_its_menus_for_a_hosting_program", port, folder.path);
    if (joiner <= 0)
        share(folder.path, "stop", "");
    ASSERT_GT(joiner, 0);
    bool hostEnded = false, joinEnded = false;
    int hostCode = -1, joinCode = -1;
    const uint32_t begin = plat_GetTickCount();
    // Each run ends itself within its own bound; this wait only outlasts theirs.
    while (!(hostEnded && joinEnded) && plat_GetTickCount() - begin < (kRunSeconds + 60) * 1000) {
        hostEnded = hostEnded || plat_PollProcess(host, &hostCode) == 1;
        joinEnded = joinEnded || plat_PollProcess(joiner, &joinCode) == 1;
        // A run that failed need not leave the other to wait out its bounds.
        if ((hostEnded && hostCode != 0) || (joinEnded && joinCode != 0))
            share(folder.path, "stop", "");
        plat_Sleep(100);
    }
    if (!(hostEnded && joinEnded))
        share(folder.path, "stop", "");
    // What the runs left (their logs, as far as they got) stays for a look after a failure.
    struct Keep {
        TempDir& folder;
        ~Keep()
        {
            if (::testing::Test::HasFailure()) {
                folder.keep();
                std::fprintf(stderr, "the runs' folder is kept in %s\n", folder.path.c_str());
            }
        }
    } keep{folder};
    ASSERT_TRUE(hostEnded && joinEnded) << "a program run did not end";
    EXPECT_EQ(hostCode, 0);
    EXPECT_EQ(joinCode, 0);
    EXPECT_EQ(shared(folder.path, "host.log"),
              "client in game|client's world has the host|client's copy stands with the host|host ran|"
              "client's copy followed|host holds the client dead|client holds itself dead|host is dead|"
              "client holds the host dead|");
    EXPECT_EQ(shared(folder.path, "join.log"),
              "game found|the list shows Harbour|password asked|wrong password refused|game found|"
              "the list shows Harbour|password asked|in game|client's world has the host|"
              "host's soldier is the roster's|copy stands where the host stands|copy stands where the host ran to|"
              "copy ran as far|client holds its soldier dead|"
              "client holds the host dead|");
}

} // namespace