// A LAN game hosted from the multiplayer menus' handlers by the whole program on the
// sample data set, over real UDP on 127.0.0.1: a second endpoint in the same process, a
// LAN client of its own, finds the game by the LAN search, is refused with a wrong
// password and admitted with the right one, and goes through the join, world and object
// streams into the game; there its copy of the host's soldier follows him as he runs, the
// round he fires reaches it, and both sides agree on who died.
#include "ui/frontend/tests/lan_road.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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

// The hosting side of the road below, run only as its child: it hosts from its menus, hands
// its map's checks over in the shared folder, runs and fires once the other process's player
// is in, kills that player's soldier and writes what it saw beside the checks.
TEST_F(LanGameRoad, DISABLED_hosts_for_a_second_process)
{
    const std::string port = testargs::value("swa_port");
    const std::filesystem::path folder = testargs::value("swa_share");
    ASSERT_FALSE(port.empty() || folder.empty());
    ASSERT_EQ(pnet_Startup(), 0);
    Road road;
    hostFromMenus(road, static_cast<uint16_t>(std::stoul(port)));
    auto& g = road.gameSteps;
    programroad::addCinematicSkip(g, &road.nextGame);
    g.push_back([folder] {
        uint32_t a = 0, b = 0;
        worldgfx_GetMapCRCs(&a, &b);
        share(folder, "crc", std::to_string(a) + " " + std::to_string(b));
    });
    waitFor(
        road, [] { return otherPlayer() != nullptr; }, "client in game", "client not in game");
    // The host runs once the other process says it hears of his soldier.
    waitFor(
        road, [folder] { return std::filesystem::exists(folder / "heard"); }, "client hears of the host",
        "client never hears of the host");
    auto start = std::make_shared<GameVector>();
    auto victim = std::make_shared<int32_t>(-1);
    g.push_back([start, victim] {
        *start = obj_Player->pos.pos;
        const ClientSlot* s = otherPlayer();
        *victim = s ? s->index : -1;
        sdlinput::key("W", true);
    });
    addRunThenFire(g);
    programroad::addWaits(g, 10);
    g.push_back([start, victim] {
        const GameVector now = obj_Player->pos.pos;
        note(units(int64_t{now.x} - start->x, int64_t{now.y} - start->y) > 1.0 ? "host ran" : "host stood");
        scriptedKill(*victim > 0 ? server_Slots[*victim].player : nullptr);
    });
    programroad::addWaits(g, 20);
    g.push_back([victim, folder] {
        const dcb* p = *victim > 0 ? server_Slots[*victim].player : nullptr;
        note(p && (p->flags & DCB_DEAD) ? "host holds the client dead" : "host holds the client alive");
        share(folder, "log", g_road->log);
        game_EndCode = 2;
    });
    g_road = &road;
    programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; });
}

// Two processes on one machine: a second run of this program hosts the sample mission from
// its menus; this one, a LAN client with no game of its own, finds it, is refused with a
// wrong password and admitted with the right one, enters the game, hears the host's soldier
// run and fire, and hears of its own death as the host's world holds it.
TEST(LanTwoProcessRoad, a_second_process_hosts_and_this_one_joins_sees_the_host_play_and_agrees_on_its_death)
{
    ASSERT_EQ(pnet_Startup(), 0);
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    TempDir folder("lan_share", false);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string portArg = "--swa_port=" + std::to_string(port), shareArg = "--swa_share=" + folder.path.string();
    const char* argv[] = {self.c_str(),
                          "--gtest_filter=LanGameRoad.DISABLED_hosts_for_a_second_process",
                          "--gtest_also_run_disabled_tests",
                          portArg.c_str(),
                          shareArg.c_str(),
                          nullptr};
    const long child = plat_StartProcess(self.c_str(), argv);
    ASSERT_GT(child, 0);

    Joiner j;
    j.port = port;
    j.remote = true;
    bool checks = false, told = false, ended = false;
    int exitCode = -1;
    // About a game update a step, bounded: the host ends its road by itself.
    for (int i = 0; i < 24000 && !ended; ++i) {
        if (!checks) {
            const std::string c = shared(folder.path, "crc");
            checks = std::sscanf(c.c_str(), "%u %u", &j.crc1, &j.crc2) == 2;
        }
        if (checks) // before them the host is not in its game yet
            j.poll();
        if (j.heard > 0 && !told)
            share(folder.path, "heard", ""), told = true;
        ended = plat_PollProcess(child, &exitCode) == 1;
        plat_Sleep(16);
    }
    ASSERT_TRUE(ended) << "the hosting process did not end";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(shared(folder.path, "log"),
              "client in game|client hears of the host|host ran|host holds the client dead|");
    EXPECT_TRUE(j.passworded && j.refused && j.admitted);
    EXPECT_TRUE(j.inGame);
    EXPECT_GT(j.heard, 0);
    EXPECT_GT(units(int64_t{j.lastSeen.x} - j.firstSeen.x, int64_t{j.lastSeen.y} - j.firstSeen.y), 1.0);
    EXPECT_GT(j.hostRounds, 0);
    EXPECT_TRUE(j.ownDeath && j.deathPoint);
    pnet_Cleanup();
}

} // namespace