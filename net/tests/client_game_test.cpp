// A hosted game with sixteen joining clients through the in-process transport and the
// host's own client on the loopback pair: the clients join in order, load the world,
// play, die and respawn, and the game ends by its time limit with every client told.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "net/tests/net_world.h"
#include "platform/clock.h"
#include "render/world/worldgfx.h"
#include "testsupport/testnet.h"
#include "world/objects/obj.h"

namespace {

using testnet::TestClient;

template <class T> void sendTo(TestClient& c, const T& m)
{
    uint8_t buf[NETMSG_MAX_PAYLOAD];
    const int32_t n = gmsg_Write(buf, sizeof buf, m);
    ASSERT_GE(n, 0);
    c.send(T::kType, 1, -1, buf, n);
}

class HostedGame : public nettest::NetWorld {
protected:
    void SetUp() override
    {
        nettest::NetWorld::SetUp();
        plat_HoldTickCount(5000);
        game_StartSettings.killLimit = 0;
        host(1);
        client_Reset();
        client_CreateHostRoster();
        // The host plays: its slot is in game with its own body, reached through the loopback.
        ClientSlot& h = inGame(0, 1);
        h.netId = testnet::kHostId;
        h.local = 1;
        h.player = obj_Player = make(nettest::kSoldier, 1);
        obj_Player->flags |= DCB_NETPLAYER;
        obj_Player->playerSlot = 0;
        obj_Player->team = 1;
        for (int32_t i = 0; i < 3; ++i)
            make(nettest::kBunker, 10 * i);
        make(nettest::kTruck, 5);
        make(nettest::kSoldier, 40);
    }
    void TearDown() override
    {
        client_Shutdown();
        plat_ReleaseTickCount();
        nettest::NetWorld::TearDown();
    }
    // One game update of every machine: the clients' packets, the server, the host's client.
    void update()
    {
        for (auto& c : clients)
            c->flush();
        server_Frame();
        client_Tick();
        for (auto& c : clients)
            c->pump();
        plat_AdvanceTickCount(16);
    }
    // Updates until every client got that type, at most n; the updates it took.
    int32_t until(uint8_t type, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            if (std::all_of(clients.begin(), clients.end(), [&](auto& c) { return c->count(type) > 0; }))
                return i;
            update();
        }
        return -1;
    }
    ClientSlot* slot(const TestClient& c) { return server_FindClientById(c.id()); }
    std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(HostedGame, sixteen_clients_join_play_respawn_and_all_get_the_summary)
{
    // Joins in order: each gets the next slot and an accepting verdict.
    for (int32_t i = 0; i < 16; ++i) {
        const uint32_t id = testnet::addClient("P" + std::to_string(i), testnet::joinRecord("", 0, 0, 1 + (i & 1), 3));
        server_Frame();
        clients.emplace_back(std::make_unique<TestClient>(id));
        ASSERT_NE(slot(*clients.back()), nullptr) << i;
        EXPECT_EQ(slot(*clients.back())->index, i + 1);
        sendTo(*clients.back(), CmJoinRequest{{1, 1, 1, 0, 6, 0}});
    }
    ASSERT_GE(until(SmVerdict::kType, 50), 0);
    for (auto& c : clients) {
        const auto v = std::find_if(c->got.begin(), c->got.end(), [](auto& r) { return r.type == SmVerdict::kType; });
        SmVerdict m{};
        ASSERT_EQ(gmsg_Read(v->payload.data(), static_cast<int32_t>(v->payload.size()), &m), 0);
        EXPECT_GE(m.verdict, 1);
    }
    // The session stream, then the world stream.
    for (auto& c : clients)
        c->send(7, 1, -1, nullptr, 0);
    ASSERT_GE(until(12, 400), 0);
    for (auto& c : clients)
        EXPECT_GT(c->count(SmSettings::kType), 0);
    for (auto& c : clients)
        c->send(8, 1, -1, nullptr, 0);
    ASSERT_GE(until(SmStart::kType, 4000), 0);
    for (auto& c : clients) {
        EXPECT_GT(c->count(SmBuildings::kType), 0);
        EXPECT_GT(c->count(SmItem::kType), 0);
        EXPECT_GT(c->count(SmPerson::kType), 0);
    }
    // The fixture's items name no body for a character class: each player gets one by hand.
    for (auto& c : clients) {
        ClientSlot* p = slot(*c);
        if (!p->player) {
            p->player = make(nettest::kSoldier, 20 + p->index);
            p->player->flags |= DCB_NETPLAYER;
            p->player->playerSlot = static_cast<int8_t>(p->index);
            p->player->team = static_cast<uint8_t>(p->team);
        }
    }
    CmMapCheck check{};
    worldgfx_GetMapCRCs(&check.crc1, &check.crc2);
    for (auto& c : clients)
        sendTo(*c, check);
    ASSERT_GE(until(SmEntry::kType, 100), 0);
    for (auto& c : clients)
        EXPECT_EQ(slot(*c)->state, SLOT_IN_GAME);
    // The host's client learned of the sixteen through the loopback: their roster rows.
    for (int32_t i = 0; i < 100 && client_Roster->used.count < 16; ++i)
        update();
    EXPECT_EQ(client_Roster->used.count, 16);
    for (int32_t i = 1; i <= 16; ++i) {
        const RosterRow* row = roster_Get(client_Roster, i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(std::string(row->name), "P" + std::to_string(i - 1));
    }

    // A player dies and asks to start over: it is placed again.
    ClientSlot* s = slot(*clients[3]);
    ASSERT_NE(s->player, nullptr);
    s->player->hp = 0;
    s->player->flags |= DCB_DEAD;
    s->respawnWait = 0;
    for (auto& c : clients)
        c->got.clear();
    sendTo(*clients[3], CmStartOver{0});
    for (int32_t i = 0; i < 50 && clients[3]->count(SmRespawn::kType) == 0; ++i)
        update();
    EXPECT_GT(clients[3]->count(SmRespawn::kType), 0);
    EXPECT_EQ(s->player->flags & DCB_DEAD, 0u);

    // The time is up: the game ends and every client gets the summary once.
    game_RemainingTime = 0;
    ASSERT_GE(until(SmReport::kType, 200), 0);
    for (auto& c : clients)
        EXPECT_EQ(c->count(SmReport::kType), 1);
    EXPECT_EQ(client_State.reportCount, 17); // the host's own client has every player ranked
    EXPECT_GE(client_State.reportOwnRow, 0);
    server_GameOver = 0;
    server_EnablePackets(1);
}

} // namespace
