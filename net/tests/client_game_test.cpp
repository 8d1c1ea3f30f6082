// A hosted game with sixteen joining clients through the in-process transport and the
// host's own client on the loopback pair: the clients join in order, load the world,
// play, die and respawn, and the game ends by its time limit with every client told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "foundation/memory/mem.h"
#include "mission/events/event.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "net/tests/net_world.h"
#include "platform/clock.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "testsupport/mission.h"
#include "testsupport/testnet.h"
#include "tools/datakit/charattr_writer.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/weapons/charattr.h"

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
        if (std::vector<DkItem> extra = extraItems(); !extra.empty()) {
            std::vector<DkItem> all = nettest::items();
            all.insert(all.end(), extra.begin(), extra.end());
            dir.write("items.def", dkitems_Build(all, 0));
            ASSERT_EQ(items_Load("items.def", 0), 1);
            world_Reset();
        }
        loadWorld();
        if (HasFatalFailure())
            return;
        plat_HoldTickCount(5000);
        game_StartSettings.killLimit = 0;
        game_StartSettings.dedicated = dedicated() ? 1 : 0;
        host(1);
        client_Reset();
        client_CreateHostRoster();
        if (dedicated()) {
            ASSERT_EQ(server_HostPlays, 0);
            return;
        }
        // The host plays: its slot is in game with its own body, reached through the loopback.
        ClientSlot& h = inGame(0, 1);
        h.netId = testnet::kHostId;
        h.local = 1;
        h.player = obj_Player = make(bodyId(), 1);
        ASSERT_NE(obj_Player, nullptr);
        obj_Player->flags |= DCB_NETPLAYER;
        obj_Player->playerSlot = 0;
        obj_Player->team = 1;
        placeObjects();
    }
    // Item types a test adds to the fixture's own (none here).
    virtual std::vector<DkItem> extraItems() const { return {}; }
    // The world before the game is hosted: the fixture's items as they are.
    virtual void loadWorld() {}
    // The objects of the fixture's world, placed by hand.
    virtual void placeObjects()
    {
        for (int32_t i = 0; i < 3; ++i)
            make(nettest::kBunker, 10 * i);
        make(nettest::kTruck, 5);
        make(nettest::kSoldier, 40);
    }
    // The item that players' bodies are made of.
    virtual int32_t bodyId() const { return nettest::kSoldier; }
    // A dedicated server: the host has no player and no client of its own in the game.
    virtual bool dedicated() const { return false; }
    void TearDown() override
    {
        game_StartSettings.dedicated = 0;
        netmsg_ResetQueue(&client_Queue, 0); // the next test finds nothing queued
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
        if (!dedicated())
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
    // A client that joins now: its slot, the verdict, the session stream and the world stream.
    TestClient& join(const std::string& name, int32_t team)
    {
        const uint32_t id = testnet::addClient(name, testnet::joinRecord("", 0, 0, team, 3));
        server_Frame();
        clients.emplace_back(std::make_unique<TestClient>(id));
        TestClient& c = *clients.back();
        sendTo(c, CmJoinRequest{{1, 1, 1, 0, 6, 0}});
        EXPECT_GE(until(SmVerdict::kType, 50), 0);
        return c;
    }
    // The joined clients through the session and world streams, the object stream and the
    // map check into the game.
    void intoGame()
    {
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
                p->player = make(bodyId(), 20 + p->index);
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
    }
    std::vector<std::unique_ptr<TestClient>> clients;
    void sixteenClientsPlay();
};

// The same world as the sample mission: its item table and "sample.bms" as the
// game reads them; bodies are the player body of the sample's items.
class SampleHostedGame : public HostedGame {
protected:
    // This game ends by its time limit: the sample's own win and loss events (its squad's
    // members are never counted here) are left out.
    void loadWorld() override { loadSampleWorld(); }
    void placeObjects() override {}
    int32_t bodyId() const override { return 4999; }
};

TEST_F(HostedGame, sixteen_clients_join_play_respawn_and_all_get_the_summary) { sixteenClientsPlay(); }

// A dedicated server on the sample mission: no player of its own; two clients join, load,
// enter and play, and what one does reaches the other through the server.
class DedicatedSampleGame : public SampleHostedGame {
protected:
    bool dedicated() const override { return true; }
};

int32_t le32(const uint8_t* p)
{
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

TEST_F(DedicatedSampleGame, two_clients_play_and_each_sees_the_other_run_and_fire)
{
    TestClient& a = join("Able", 1);
    TestClient& b = join("Baker", 2);
    intoGame();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(server_Slots[0].player, nullptr); // the server plays no one

    // Able runs 6 units east: its client's object data, as the client writes its player
    // (header {index, item id, flags 0}, x, y, z, heading, pitch, vertical speed, state
    // byte, clip, weapon, parent).
    dcb* able = slot(a)->player;
    const int32_t index = dcb_Index(able);
    const int32_t x = able->pos.pos.x + 6 * 65536, y = able->pos.pos.y, z = able->pos.pos.z;
    CmObjectData data{};
    uint8_t* d = data.data;
    const auto put16 = [&](uint32_t v) {
        *d++ = static_cast<uint8_t>(v);
        *d++ = static_cast<uint8_t>(v >> 8);
    };
    const auto put32 = [&](int32_t v) {
        put16(static_cast<uint32_t>(v) & 0xFFFF);
        put16(static_cast<uint32_t>(v) >> 16);
    };
    put16(static_cast<uint32_t>(index));
    put16(static_cast<uint32_t>(able->itemDef->id));
    *d++ = 0;
    put32(x);
    put32(y);
    put32(z);
    put16(0);
    put16(0);
    put16(0);
    *d++ = 0;
    *d++ = 1;
    *d++ = 0;
    put16(0);
    data.length = static_cast<uint16_t>(d - data.data);
    ASSERT_EQ(data.length, 28);
    b.got.clear();
    sendTo(a, data);
    bool seen = false;
    for (int32_t i = 0; i < 50 && !seen; ++i) {
        update();
        for (const testnet::Received& r : b.got) {
            SmObjectData m{};
            if (r.type != SmObjectData::kType ||
                gmsg_Read(r.payload.data(), static_cast<int32_t>(r.payload.size()), &m) != 0 || m.length < 17)
                continue;
            if ((m.data[0] | (m.data[1] << 8)) == index && std::abs(le32(m.data + 5) - x) < 65536)
                seen = true;
        }
    }
    EXPECT_TRUE(seen) << "Baker never saw Able at the new place";

    // A shot of Able's, recorded as an accepted one is, is relayed to Baker and not to Able.
    a.got.clear();
    b.got.clear();
    ServerRoundRequest r{};
    r.origin = able->pos.pos;
    server_RecordRound(&r, able, 1, 4, 0, 0);
    update();
    EXPECT_GT(b.count(SmRound::kType), 0);
    EXPECT_EQ(a.count(SmRound::kType), 0);
}

// The same with the sample's character classes, whose bodies the server makes itself.
class DedicatedClassesGame : public DedicatedSampleGame {
protected:
    void loadWorld() override
    {
        DedicatedSampleGame::loadWorld();
        loadSampleClasses();
    }
    void TearDown() override
    {
        std::filesystem::remove(dir.path / "charattr.def");
        charattr_Load(); // every class invalid again, as before
        DedicatedSampleGame::TearDown();
    }
};

TEST_F(DedicatedClassesGame, the_mission_start_makes_no_body_for_the_server_and_clients_hear_only_of_players)
{
    server_SpawnClientPlayers(); // as the mission start does, before anyone joins
    EXPECT_EQ(server_Slots[0].player, nullptr);
    TestClient& a = join("Able", 1);
    TestClient& b = join("Baker", 2);
    ASSERT_NE(slot(a)->player, nullptr) << "the class names a body";
    ASSERT_NE(slot(b)->player, nullptr);
    intoGame();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(server_Slots[0].player, nullptr);
    // The players' bodies in the world stream: each client's own and the other's, never one
    // of the server's own slot.
    const std::set<int32_t> players = {slot(a)->index, slot(b)->index};
    for (TestClient* c : {&a, &b}) {
        std::set<int32_t> bodies;
        for (const testnet::Received& r : c->got) {
            SmPerson m{};
            if (r.type == SmPerson::kType &&
                gmsg_Read(r.payload.data(), static_cast<int32_t>(r.payload.size()), &m) == 0 && m.itemType != 0 &&
                (m.flags & DCB_NETPLAYER))
                bodies.insert(m.playerSlot);
        }
        EXPECT_EQ(bodies, players) << c->id();
    }
}

TEST_F(SampleHostedGame, sixteen_clients_play_the_sample_mission) { sixteenClientsPlay(); }

void HostedGame::sixteenClientsPlay()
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
    // The session stream, then the world stream, the object stream and the map check.
    intoGame();
    if (HasFatalFailure())
        return;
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

namespace {

enum : int32_t { kGate = 3010, kSearch = 3011, kArmoury = 3012, kFlag = 4093, kBase1 = 4098, kBase2 = 4100 };
enum : int32_t { kMarker = 6026 };

// What a machine's world holds of one object: enough to tell two worlds apart.
struct Seen {
    int32_t index, itemId;
    int32_t x, y, z;
    BinAngle heading;
    uint8_t team;
    bool dead;
    uint32_t openDoors; // bit n - 1: door n open
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{#" << s.index << " id " << s.itemId << " at " << s.x << "," << s.y << "," << s.z << " h "
              << s.heading << " team " << int(s.team) << (s.dead ? " dead" : "") << " doors " << s.openDoors << "}";
}

std::vector<Seen> world()
{
    std::vector<Seen> out;
    for (int32_t pool = 0; pool < DCB_COUNTED_POOLS; ++pool)
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
            const dcb& o = dcb_Pools.pool[pool][i];
            if (!o.item || !o.itemDef)
                continue;
            uint32_t open = 0;
            for (int32_t k = 0; k < items_DoorCount; ++k)
                if (items_Doors[k].building == &o && items_Doors[k].state == 2)
                    open |= 1u << (items_Doors[k].door - 1);
            out.push_back({dcb_Index(&o), o.itemDef->id, o.pos.pos.x, o.pos.pos.y, o.pos.pos.z, o.pos.ang[0], o.team,
                           (o.flags & DCB_DEAD) != 0, open});
        }
    return out;
}

class LateJoin : public HostedGame {
protected:
    std::vector<DkItem> extraItems() const override
    {
        return {
            {"GATE", {"id 103010", "type building", "hp 400", "num_doors 3"}},
            {"DEPOT", {"id 103011", "type building", "hp 300", "attrib: S&D"}},
            {"ARMOURY", {"id 103012", "type building", "hp 300", "attrib: Armory"}},
            {"FLAG", {"id 104093", "type object"}},
            {"BASE1", {"id 104098", "type object"}},
            {"BASE2", {"id 104100", "type object"}},
            {"HILL", {"id 106026", "type marker"}},
        };
    }
    // A marker in the marker pool's record i (markers come from mission files, not templates).
    dcb* marker(int32_t id, int32_t i, int32_t x)
    {
        dcb& m = dcb_Pools.pool[3][i];
        m = dcb{};
        m.item = static_cast<uint32_t>(items_FindById(id));
        m.itemDef = items_Get(static_cast<int32_t>(m.item));
        m.playerSlot = -1;
        m.pos.pos = {x * 65536, 7 * 65536, 0};
        m.pos.ang[0] = 0x40000000u;
        m.radius = 3 * 65536;
        m.missionId = 900 + static_cast<uint32_t>(i);
        dcb_Pools.count[3] = std::max(dcb_Pools.count[3], i + 1);
        return &m;
    }
    // A building with its door entries, as the mission loader gives them.
    dcb* gate(int32_t x)
    {
        dcb* g = make(kGate, x);
        for (uint32_t door = 1; door <= 3; ++door) {
            const int32_t e = items_AllocDoorSlot();
            if (door == 1)
                g->classArea[0] = static_cast<uint32_t>(e);
            items_Doors[e] = DoorRecord{};
            items_Doors[e].building = g;
            items_Doors[e].door = door;
        }
        return g;
    }
    // The client's player object, made by hand: the fixture's items name no body for a class.
    void body(const TestClient& c)
    {
        ClientSlot* s = slot(c);
        ASSERT_NE(s, nullptr);
        s->player = make(nettest::kSoldier, 20 + s->index);
        s->player->flags |= DCB_NETPLAYER;
        s->player->playerSlot = static_cast<int8_t>(s->index);
        s->player->team = static_cast<uint8_t>(s->team);
    }
    // Every message the client got, in order, through this machine's own client handlers.
    static void replay(const TestClient& c, std::initializer_list<uint8_t> types)
    {
        for (const testnet::Received& r : c.got)
            if (std::find(types.begin(), types.end(), r.type) != types.end())
                client_HandlerIndex.rows[r.type]->handler(nullptr, r.payload.data(),
                                                          static_cast<int32_t>(r.payload.size()));
    }
};

TEST_F(LateJoin, builds_the_hosts_world_its_doors_its_map_tiles_and_its_objectives)
{
    game_StartSettings.gameType = net_GameType = 7; // capture the flag: objectives of every kind
    // Fifteen players are in the game already, each with its body.
    for (int32_t i = 0; i < 15; ++i) {
        join("P" + std::to_string(i), 1 + (i & 1));
        body(*clients.back());
    }
    for (auto& c : clients)
        c->send(7, 1, -1, nullptr, 0);
    ASSERT_GE(until(12, 400), 0);
    for (auto& c : clients)
        c->send(8, 1, -1, nullptr, 0);
    ASSERT_GE(until(SmStart::kType, 4000), 0);
    CmMapCheck check{};
    worldgfx_GetMapCRCs(&check.crc1, &check.crc2);
    for (auto& c : clients)
        sendTo(*c, check);
    ASSERT_GE(until(SmEntry::kType, 100), 0);
    dcb* g = gate(60);
    const dcb* depot = make(kSearch, 70);
    const dcb* armoury = make(kArmoury, 80);
    const dcb* flag = make(kFlag, 3);
    const dcb* base2 = make(kBase2, 4);
    const dcb* base1 = make(kBase1, 5);
    marker(kMarker, 0, 9);
    marker(kMarker, 2, 11); // record 1 stays empty
    // The game has run a while: a door opened, another half open, a truck moved, a soldier killed.
    items_Doors[g->classArea[0] + 1].state = 2;
    items_Doors[g->classArea[0] + 1].opening = 65536;
    items_Doors[g->classArea[0] + 2].state = 1;
    items_Doors[g->classArea[0] + 2].opening = 30000;
    dcb* truck = dcb_FromIndex(DCB_POOL_BASE[1]);
    ASSERT_TRUE(truck && truck->itemDef && truck->itemDef->id == nettest::kTruck);
    truck->pos.pos = {123 * 65536, 45 * 65536, 6 * 65536};
    truck->pos.ang[0] = 0x12340000u;
    dcb* soldier = dcb_FromIndex(1);
    ASSERT_TRUE(soldier && soldier->item);
    soldier->flags |= DCB_DEAD;
    soldier->pos.ang[0] = 0x12345678u; // persons carry the whole angle

    // 20 tile records changed on the map: two chunks of message 66.
    std::vector<uint8_t> til = {'0', 'l', 'i', 't', 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t k = 0; k < 20; ++k) {
        const uint32_t x = (16u * k) << 16, y = 800u << 16;
        for (uint32_t v : {x, y})
            for (int b = 0; b < 4; ++b)
                til.push_back(static_cast<uint8_t>(v >> (8 * b)));
        for (uint8_t b : {k, static_cast<uint8_t>(k & 7), uint8_t{0}, uint8_t{0}})
            til.push_back(b);
    }
    ASSERT_EQ(polytrn_SetTileData(til.data(), static_cast<uint32_t>(til.size())), 0);

    // The sixteenth joins late.
    TestClient& late = join("Late", 1);
    ClientSlot* s = slot(late);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, 16);
    body(late);
    late.send(7, 1, -1, nullptr, 0);
    ASSERT_GE(until(12, 400), 0);
    late.send(8, 1, -1, nullptr, 0);
    ASSERT_GE(until(SmStart::kType, 4000), 0);
    sendTo(late, check);
    ASSERT_GE(until(SmEntry::kType, 100), 0);
    const std::vector<Seen> host = world();
    const int32_t own = dcb_Index(s->player);

    EXPECT_EQ(late.count(66), 2);

    // The same messages on a machine that joins: its world starts empty.
    world_Reset();
    polytrn_DropTiles();
    ASSERT_TRUE(world().empty());
    net_OwnsSimulation = 0;
    obj_Player = nullptr;
    replay(late, {SmBuildings::kType, SmItem::kType, SmPerson::kType, SmMarkers::kType, 66});
    EXPECT_EQ(world(), host);
    EXPECT_EQ(client_State.loadingStage, 6u);
    uint32_t tiles = 0;
    const TileRecord* t = polytrn_GetTileRecords(&tiles);
    ASSERT_EQ(tiles, 20u);
    for (uint32_t k = 0; k < tiles; ++k) {
        EXPECT_EQ(t[k].x, static_cast<Fixed16>((16u * k) << 16)) << k;
        EXPECT_EQ(t[k].y, 800 << 16) << k;
        EXPECT_EQ(t[k].cell, k) << k;
        EXPECT_EQ(t[k].orient, k & 7) << k;
    }

    obj_Player = dcb_FromIndex(own);
    ASSERT_NE(obj_Player, nullptr);
    replay(late, {SmEntry::kType});
    const std::vector<uint16_t> expected = {
        static_cast<uint16_t>(dcb_Index(depot)),   static_cast<uint16_t>(dcb_Index(flag)),
        static_cast<uint16_t>(dcb_Index(base2)),   static_cast<uint16_t>(dcb_Index(base1)),
        static_cast<uint16_t>(DCB_POOL_BASE[3]),   static_cast<uint16_t>(DCB_POOL_BASE[3] + 2),
        static_cast<uint16_t>(dcb_Index(armoury)),
    };
    const ClientGameStart& got = client_GameStart;
    EXPECT_EQ(std::vector<uint16_t>(got.objectives, got.objectives + got.objectiveCount), expected);
    ASSERT_EQ(got.baseCount, 1);
    EXPECT_EQ(got.bases[0], dcb_Index(base1)); // team 1's base
    net_OwnsSimulation = 1;
    polytrn_DropTiles();
}

} // namespace
