#pragma once
// Set-up shared by the server tests: the object pools, a small item table read
// from an "items.def" that datakit writes, a fresh server, and a class network
// state of the tests' own that writes and reads a few fields as the classes do.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/standin.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/mission.h"
#include "testsupport/tempdir.h"
#include "testsupport/testnet.h"
#include "tools/datakit/charattr_writer.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/weapons/charattr.h"

namespace nettest {

// A file's whole text; empty when there is none.
inline std::string fileText(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The values the stand-ins noted under that name, oldest first.
inline std::vector<int32_t> notes(const char* name)
{
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < standin_Count(); ++i)
        if (std::strcmp(standin_Get(i).name, name) == 0)
            v.push_back(standin_Get(i).value);
    return v;
}

enum : int32_t { kSoldier = 3001, kTruck = 3002, kBunker = 3003, kPost = 3004, kRound = 3005, kZone = 6006 };

// "items.def" gives every id 100000 above the item's own.
inline std::vector<DkItem> items()
{
    return {
        {"DUMMY", {"id 101000"}},
        {"SOLDIER", {"id 103001", "type person", "hp 100", "attrib: Aidata"}},
        {"TRUCK", {"id 103002", "type vehicle", "hp 200"}},
        {"BUNKER", {"id 103003", "type building", "hp 500"}},
        {"POST", {"id 103004", "type object", "attrib: SpawnPoint"}},
        {"ROUND", {"id 103005", "type object"}},
        {"ZONE", {"id 106006", "type marker"}},
    };
}

// What the tests' network state saw last.
struct StateSeen {
    int32_t calls;
    uint32_t mode, flags;
    ClientSlot* slot;
    dcb* object;
    int32_t length; // bytes the stream offered
    uint32_t word;  // the fields read
    uint16_t half;
    uint8_t byte;
    int32_t writeLen; // bytes a writer writes (the fields are u32, u16, u8, then filler)
    int32_t overread; // extra bytes a reader takes past its fields
    int32_t result;
};
inline StateSeen& seen()
{
    static StateSeen s;
    return s;
}

// Writes {u32 0xA1B2C3D4, u16 hit points, u8 mode} and filler to writeLen bytes, each
// field stored only while it lies within the stream; reads the same fields back.
inline int32_t testNetState(ObjNetContext* c)
{
    StateSeen& s = seen();
    ++s.calls;
    s.mode = c->mode;
    s.flags = c->flags;
    s.slot = c->slot;
    s.object = c->object;
    s.length = c->length;
    auto put = [c](uint32_t v, int n) {
        if (c->cursor + n <= c->end)
            for (int i = 0; i < n; ++i)
                c->cursor[i] = static_cast<uint8_t>(v >> (8 * i));
        c->cursor += n;
    };
    auto get = [c](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(c->cursor[i]) << (8 * i);
        c->cursor += n;
        return v;
    };
    if (c->mode == OBJNET_SERVER_WRITES || c->mode == OBJNET_CLIENT_WRITES) {
        put(0xA1B2C3D4, 4);
        put(static_cast<uint16_t>(c->object->hp), 2);
        put(c->mode, 1);
        for (int32_t i = 7; i < s.writeLen; ++i)
            put(0x5A, 1);
    } else {
        s.word = get(4);
        s.half = static_cast<uint16_t>(get(2));
        s.byte = static_cast<uint8_t>(get(1));
        for (int32_t i = 0; i < s.overread; ++i)
            s.word += get(1); // beyond what was sent: must read zeros
    }
    return s.result;
}

class NetWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_Init(); // the heaps are the test program's, made once

        ASSERT_EQ(dcb_AllocPools(), 0);
        dir.write("items.def", dkitems_Build(items(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        world_Reset();
        for (int32_t id : {kSoldier, kTruck, kBunker, kPost, kRound})
            items_Get(items_FindById(id))->netState = testNetState;
        seen() = StateSeen{};
        seen().writeLen = 7;
        obj_Player = nullptr;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        net_LocalPlayerExists = 1;
        net_ConnectionType = 0;
        net_UpdateInterval = 1;
        game_StartSettings = GameStartSettings{};
        game_StartSettings.playerLimit = 17;
        game_EndCode = 0;
        game_RemainingTime = -1; // no time limit, as a mission starts
        // What an earlier game in this process left: an ended game, its counters, water.
        server_EnablePackets(1);
        server_GameOver = 0;
        server_EndDelay = 0;
        server_StartDelay = server_StartDelayTwin = 0;
        server_RoundsRecorded = 0;
        server_FireMissionCount = 0;
        server_FireSteer = 0;
        for (FireMission& f : server_FireMissions)
            f = FireMission{};
        server_Mission = ServerMission{};
        server_BuildMarkerList(0);
        sky_WaterLevel = 0;
        objdata_Counters = {};
        standin_Clear();
    }
    void TearDown() override
    {
        testnet::uninstall();
        server_Shutdown();
        obj_Player = nullptr;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        net_ConnectionType = 0;
        net_UpdateInterval = 1;
        game_StartSettings = GameStartSettings{};
        game_RemainingTime = 0;
        items_Free();
        dcb_FreePools();
    }
    // The sample mission as the game reads it: its items and "sample.bms". Its own win and
    // loss events are left out: the games played on it end by their own rules.
    void loadSampleWorld()
    {
        worldtest::writeSampleWorld(dir);
        ASSERT_EQ(items_Load("items.def", SWA_DEF_SEED), 1);
        items_BindClassFunctions();
        world_Reset();
        ASSERT_EQ(bms_CheckCounts("sample.bms", 0), 1);
        ASSERT_EQ(bms_Load("sample.bms", 0), 1);
        event_Free();
    }
    // The sample's character classes, loaded from the test's folder (they live in the aux heaps).
    void loadSampleClasses()
    {
        ASSERT_EQ(mem_InitAux1(), 0);
        ASSERT_EQ(mem_InitAux2(), 0);
        dir.write("charattr.def", dkcharattr_Build(dkcharattr_Sample()));
        ASSERT_EQ(charattr_Load(), 1);
    }
    // Hosting a multiplayer game through the in-process transport.
    void host(int32_t gameType = 1, int32_t interval = 1)
    {
        net_MultiplayerGame = 1;
        net_OwnsSimulation = 1;
        net_ConnectionType = 2;
        net_UpdateInterval = interval;
        game_StartSettings.multiplayer = 1;
        game_StartSettings.gameType = gameType;
        server_Init();
        testnet::install(); // the session hosted, the host's player made (server id 1)
        server_SetupHostSlot("Host", 0, 0, 3);
    }
    // An object of the item with that id at a position (whole units).
    dcb* make(int32_t id, int32_t x = 0, int32_t y = 0, int32_t z = 0)
    {
        dcb t{};
        t.item = static_cast<uint32_t>(items_FindById(id));
        t.itemDef = items_Get(static_cast<int32_t>(t.item));
        t.pos.pos = {x * 65536, y * 65536, z * 65536};
        t.playerSlot = -1;
        t.hp = 77;
        return dcb_Alloc(&t);
    }
    // A slot made in use and in game by hand (no client behind it).
    ClientSlot& inGame(int32_t index, int32_t team = 0)
    {
        ClientSlot& s = server_Slots[index];
        s.inUse = 1;
        s.state = SLOT_IN_GAME;
        s.team = team;
        return s;
    }
    // Frames until the packets each way have been read.
    void frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            server_Frame();
    }
    TempDir dir{"networld"};
};

} // namespace nettest
