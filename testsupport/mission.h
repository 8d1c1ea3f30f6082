#pragma once
// The shared world and mission fixture of the tests: a main heap, the file
// manager, the pools and an item table read from an "items.def" that datakit
// writes into a temporary working folder, and missions made by datakit read
// through the game's own reader.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/items_writer.h"
#include "tools/datakit/sample.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worldtest {

// Item types the tests use, by id (index in the table = position + 1).
inline std::vector<DkItem> testItems()
{
    return {
        {"DUMMY", {"id 100000"}},
        {"PERSON", {"id 101000", "type person", "hp 100", "mana 20", "attrib: Aidata", "move_function org0"}},
        {"PLAIN_PERSON", {"id 101001", "type person", "hp 10"}},
        {"VEHICLE", {"id 102000", "type vehicle", "hp 200", "move_function cveh"}},
        {"BUILDING", {"id 103000", "type building", "hp 500", "attrib: Door", "num_doors 3", "open_rate 1"}},
        {"SPAWNPAD", {"id 103001", "type decoration", "attrib: SpawnPoint"}},
        {"MARKER", {"id 106013", "type marker"}},
        {"THING", {"id 104130", "type object", "attrib: Movecb"}},
        {"FLAG1", {"id 104091", "type object", "attrib: Movecb", "ai_function flag"}},
        {"FLAG2", {"id 104093", "type object", "attrib: Movecb", "ai_function flag"}},
        {"BASE1", {"id 104098", "type object", "attrib: Movecb"}},
        {"GUNNER", {"id 102500", "type vehicle", "addeweap HP_A 102600", "addeweap HP_B 102600"}},
        {"GUN", {"id 102600", "type object", "attrib: EWeap"}},
        {"BODY", {"id 104999", "type person", "hp 100", "attrib: Aidata", "ai_function plyr", "move_function org2"}},
        {"EFFECT", {"id 108000", "type effect"}},
        {"EASYSIG", {"id 102700", "type vehicle", "attrib: Easy", "heatsig 40", "radarsig 21"}},
        {"FOURTEAM", {"id 102800", "type vehicle", "attrib: 4Team"}},
        {"FLAGN", {"id 104095", "type object", "attrib: Movecb", "ai_function flag"}},
        {"BASE2", {"id 104100", "type object", "attrib: Movecb"}},
        {"BASE4", {"id 104102", "type object", "attrib: Movecb"}},
        {"BASE3", {"id 104103", "type object", "attrib: Movecb"}},
        {"WAYPOINT", {"id 106089", "type marker"}},
    };
}

// The sample set's world files ("items.def", "sample.bms") written into the folder.
inline void writeSampleWorld(const TempDir& folder)
{
    SampleSet set;
    sample_World(set);
    for (const SampleFile& f : set)
        folder.write(f.name, f.bytes);
}

// The heap, the pools and the test item table, fresh for each test, in a
// temporary working folder of its own.
class World : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        ASSERT_EQ(dcb_AllocPools(), 0);
        dir.write("items.def", dkitems_Build(testItems(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        world_Reset();
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        net_Difficulty = 0;
        net_LocalPlayerExists = 1;
        net_GameType = 0;
        game_StartSettings = {};
        game_StartSettings.playerLimit = 16;
        game_StartSettings.numTeams = 2;
        game_StartSettings.optionWord = 0x4204;
        obj_Player = nullptr;
        obj_Paused = obj_Frozen = 0;
    }
    void TearDown() override
    {
        obj_Player = nullptr;
        items_Free();
        dcb_FreePools();
    }
    int32_t index(int32_t id) { return items_FindById(id); }
    // A template of the item with that id at a position (whole units).
    dcb templ(int32_t id, int32_t x = 0, int32_t y = 0, int32_t z = 0)
    {
        dcb t{};
        t.item = static_cast<uint32_t>(index(id));
        t.itemDef = items_Get(static_cast<int32_t>(t.item));
        t.pos.pos = {x * 65536, y * 65536, z * 65536};
        t.playerSlot = -1;
        if (t.itemDef) {
            t.update = t.itemDef->update;
            t.event = t.itemDef->event;
        }
        return t;
    }
    dcb* make(int32_t id, int32_t x = 0, int32_t y = 0, int32_t z = 0)
    {
        dcb t = templ(id, x, y, z);
        return dcb_Alloc(&t);
    }
    // A mission made by datakit, read from memory as the named file: bms_LoadBytes's result.
    int32_t loadMission(const DkBmsMission& mission, const char* name = "test.bms")
    {
        std::vector<uint8_t> b = dkbms_Build(mission);
        return bms_LoadBytes(b.data(), static_cast<uint32_t>(b.size()), name);
    }
    // The sample set's world as start-up and mission start read it: its item
    // table (scrambled with the program's seed) replaces the test items, and
    // "sample.bms" is checked and read: 1, or 0 when a step fails.
    int32_t loadSampleMission()
    {
        writeSampleWorld(dir);
        if (items_Load("items.def", SWA_DEF_SEED) != 1)
            return 0;
        items_BindClassFunctions();
        return bms_CheckCounts("sample.bms", 0) == 1 && bms_Load("sample.bms", 0) == 1 ? 1 : 0;
    }
    TempDir dir{"world"};
};

} // namespace worldtest
