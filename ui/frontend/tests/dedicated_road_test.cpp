// A dedicated server hosted from the multiplayer menus by a second run of this program on
// the sample data set, and two LAN clients of this run on links of their own over real UDP
// on 127.0.0.1: both find the game by the LAN search, are refused with a wrong password and
// admitted with the right one, go through the join, world and object streams into the
// game and hear of each other's soldier; one runs and the other sees him run as far; the
// server's world kills the other and both clients hear of it while the server holds him
// dead. The server plays no soldier of its own.
#include "ui/frontend/tests/lan_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lanroad;

using DedicatedRoad = programroad::SampleProgram;

constexpr const char* kRunner = "Able";
constexpr const char* kVictim = "Baker";
constexpr int32_t kRunSends = 16;        // object data sends of the run
constexpr int32_t kRunStep = 65536 / 4;  // a quarter unit a send, east
constexpr double kRun = kRunSends / 4.0; // the whole run, in units

ClientSlot* slotNamed(const std::string& name)
{
    for (ClientSlot& s : server_Slots)
        if (s.index > 0 && s.inUse && name == s.name)
            return &s;
    return nullptr;
}

int32_t clientsInGame()
{
    int32_t n = 0;
    for (const ClientSlot& s : server_Slots)
        n += s.index > 0 && s.inUse && s.state == SLOT_IN_GAME && s.player;
    return n;
}

// A game step that waits for the other process: it reruns, pausing the program a little
// each time (a hosting game's clock runs ahead of the wall's here), until the condition
// holds or some minutes passed; then notes.
void waitForOther(Road& road, std::function<bool()> done, std::string yes, std::string no)
{
    road.gameSteps.push_back([&road, done, yes, no, waits = 0]() mutable {
        if (done()) {
            note(yes);
        } else if (++waits < 30000) {
            plat_Sleep(10);
            --road.nextGame;
        } else {
            note(no);
        }
    });
}

// The dedicated side of the road below, run only as its child: it hosts from its menus with
// the host screen's dedicated box ticked, hands its map's checks over in the shared folder,
// kills the soldier that the other process names once it asks, and writes what it saw.
TEST_F(DedicatedRoad, DISABLED_serves_two_clients_of_a_second_process)
{
    const RunOptions o = runOptions();
    const std::filesystem::path folder = o.folder;
    ASSERT_TRUE(o.port != 0 && !folder.empty());
    ASSERT_EQ(pnet_Startup(), 0);
    Road road;
    hostFromMenus(road, o.port);
    // The last step presses the start: the box goes on before it.
    road.menuSteps.insert(road.menuSteps.end() - 1, [] {
        press("bDedicated");
        note(config_Block.dedicated ? "dedicated" : "not dedicated");
    });
    auto& g = road.gameSteps;
    g.push_back([folder] {
        uint32_t a = 0, b = 0;
        worldgfx_GetMapCRCs(&a, &b);
        share(folder, "crc", std::to_string(a) + " " + std::to_string(b));
    });
    waitForOther(
        road, [] { return clientsInGame() == 2; }, "two clients in game", "clients not in game");
    g.push_back([] {
        // Its own slot has no body, and the world no player of this machine.
        const bool none = game_StartSettings.dedicated && !server_HostPlays && !net_LocalPlayerExists &&
            !server_Slots[0].player && !obj_Player;
        note(none ? "server plays no soldier" : "server plays a soldier");
    });
    waitForOther(
        road, [folder] { return std::filesystem::exists(folder / "kill"); }, "kill asked", "no kill asked");
    auto victim = std::make_shared<std::string>();
    const auto dead = [victim] {
        const ClientSlot* s = slotNamed(*victim);
        return s && s->player && (s->player->flags & DCB_DEAD);
    };
    g.push_back([folder, victim] {
        *victim = shared(folder, "kill");
        const ClientSlot* s = slotNamed(*victim);
        scriptedKill(s ? s->player : nullptr);
    });
    programroad::addWaits(g, 10);
    g.push_back([victim, dead] { note(dead() ? "server holds " + *victim + " dead" : "server holds him alive"); });
    waitForOther(
        road, [folder] { return std::filesystem::exists(folder / "heard"); }, "clients heard the death",
        "clients never heard the death");
    g.push_back([victim, dead, folder] {
        note(dead() ? "server still holds " + *victim + " dead" : "server let him up");
        share(folder, "log", g_road->log);
        game_EndCode = 2;
    });
    g_road = &road;
    programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\ndetail " + road.detail + "\n"; });
}

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The runner's own state as his client sends it: the server's latest record of his soldier
// (as the other client heard it) taken up and moved east. The server writes
// {index, item, flags} and x, y, z, yaw, pitch, vertical speed, state, flags, move, weapon,
// parent, used; a client leaves out both flags bytes and the used object.
bool runnerData(const std::vector<uint8_t>& server, int32_t east, CmObjectData* out)
{
    if (server.size() < OBJDATA_HEADER + 26)
        return false;
    const uint8_t* b = server.data() + OBJDATA_HEADER;
    uint8_t* d = out->data;
    const auto put = [&d](const uint8_t* from, size_t n) {
        std::memcpy(d, from, n);
        d += n;
    };
    put(server.data(), 4); // index, item
    *d++ = 0;              // flags
    const auto x = static_cast<uint32_t>(readI32(b) + east);
    const uint8_t xs[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
                           static_cast<uint8_t>(x >> 24)};
    put(xs, 4);
    put(b + 4, 8 + 6 + 1); // y, z; yaw, pitch, vertical speed; state
    put(b + 20, 2);        // move, weapon
    put(b + 22, 2);        // parent
    out->length = static_cast<uint16_t>(d - out->data);
    return readU16(server.data()) == readU16(out->data) && out->length == OBJDATA_HEADER + 23;
}

void sendData(Joiner& j, const CmObjectData& m)
{
    uint8_t buf[NETMSG_MAX_PAYLOAD];
    const int32_t n = gmsg_Write(buf, sizeof buf, m);
    if (n > 0)
        j.client->send(CmObjectData::kType, 0, 0, buf, n); // unreliable, as a client sends its state
}

// Two processes on one machine: a second run of this program serves the sample mission as a
// dedicated server; this one runs two LAN clients that join it, see each other, watch one
// run and hear the other die as the server's world holds him.
TEST(DedicatedTwoProcessRoad, a_second_process_serves_two_clients_who_see_each_other_run_and_die)
{
    ASSERT_EQ(pnet_Startup(), 0);
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    TempDir folder("ded_share", false);
    const long child = startRun("DedicatedRoad.DISABLED_serves_two_clients_of_a_second_process", port, folder.path);
    ASSERT_GT(child, 0);

    Joiner runner, victim;
    runner.name = kRunner;
    victim.name = kVictim;
    for (Joiner* j : {&runner, &victim}) {
        j->port = port;
        j->remote = true;
    }
    enum class Phase { join, run, kill, heard } phase = Phase::join;
    bool checks = false, ended = false;
    int exitCode = -1;
    std::vector<uint8_t> taken; // the runner's soldier where the server held him before the run
    GameVector before{};
    int32_t sends = 0, runnerIndex = -1, victimIndex = -1;
    // About a game update a step, bounded: the server ends its road by itself.
    for (int i = 0; i < 40000 && !ended; ++i) {
        if (!checks) {
            const std::string c = shared(folder.path, "crc");
            checks = std::sscanf(c.c_str(), "%u %u", &runner.crc1, &runner.crc2) == 2;
            victim.crc1 = runner.crc1;
            victim.crc2 = runner.crc2;
        }
        if (checks) { // before them the server is not in its game yet
            runner.poll();
            victim.poll();
        }
        switch (phase) {
        case Phase::join:
            runnerIndex = victim.indexOf(kRunner);
            victimIndex = runner.indexOf(kVictim);
            // Both in, each knows the other's soldier, and the server has placed the runner.
            if (runner.inGame && victim.inGame && runnerIndex >= 0 && victimIndex >= 0 &&
                victim.soldiers[runnerIndex].heard > 0) {
                taken = victim.soldiers[runnerIndex].data;
                before = victim.soldiers[runnerIndex].last;
                phase = Phase::run;
            }
            break;
        case Phase::run: {
            // A send about every client interval; after the run the client holds its place,
            // as a client goes on sending its state, until the other hears him there.
            CmObjectData m{};
            if (i % 6 == 0 && runnerData(taken, std::min(sends + 1, kRunSends) * kRunStep, &m)) {
                sendData(runner, m);
                ++sends;
            }
            const GameVector heard = victim.soldiers[runnerIndex].last;
            if (sends >= kRunSends &&
                units(int64_t{heard.x} - before.x - kRunSends * kRunStep, int64_t{heard.y} - before.y) < 0.25) {
                share(folder.path, "kill", kVictim);
                phase = Phase::kill;
            }
            break;
        }
        case Phase::kill:
            if (runner.soldiers[victimIndex].destroyed && victim.soldiers[victimIndex].destroyed) {
                share(folder.path, "heard", "");
                phase = Phase::heard;
            }
            break;
        case Phase::heard:
            break;
        }
        ended = plat_PollProcess(child, &exitCode) == 1;
        plat_Sleep(16);
    }
    ASSERT_TRUE(ended) << "the serving process did not end";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(shared(folder.path, "log"),
              "dedicated|two clients in game|server plays no soldier|kill asked|server holds Baker dead|"
              "clients heard the death|server still holds Baker dead|");
    for (const Joiner* j : {&runner, &victim}) {
        SCOPED_TRACE(j->name);
        EXPECT_TRUE(j->passworded && j->refused && j->admitted);
        EXPECT_TRUE(j->inGame);
        // No roster row gives the server's own slot a soldier, and no person record a body:
        // the bodies the client heard of are the players'.
        EXPECT_FALSE(j->slotZeroSoldier);
        EXPECT_EQ(j->hostIndex, -1);
        EXPECT_GE(j->ownIndex, 0);
        EXPECT_EQ(j->bodySlots.count(0), 0u);
        if (j->ownIndex >= 0 && j->soldiers.count(j->ownIndex)) {
            EXPECT_EQ(j->bodySlots.count(j->soldiers.at(j->ownIndex).slot), 1u) << "its own body";
        }
    }
    EXPECT_GE(runnerIndex, 0);
    EXPECT_GE(victimIndex, 0);
    EXPECT_NE(runnerIndex, victimIndex);
    EXPECT_EQ(runner.ownIndex, runnerIndex);
    EXPECT_EQ(victim.ownIndex, victimIndex);
    EXPECT_TRUE(phase == Phase::heard) << "stopped before the end of the road";
    if (runnerIndex >= 0) {
        const Joiner::Soldier& seen = victim.soldiers[runnerIndex];
        const double ran = units(int64_t{seen.last.x} - before.x, int64_t{seen.last.y} - before.y);
        EXPECT_NEAR(ran, kRun, 0.25) << "the other client's copy of the runner ran " << ran;
        EXPECT_FALSE(seen.destroyed);
        EXPECT_FALSE(runner.soldiers[runnerIndex].destroyed);
    }
    if (victimIndex >= 0) {
        EXPECT_TRUE(runner.soldiers[victimIndex].destroyed);
        EXPECT_TRUE(victim.soldiers[victimIndex].destroyed);
        EXPECT_TRUE(victim.ownDeath && victim.deathPoint);
    }
    pnet_Cleanup();
}

} // namespace
