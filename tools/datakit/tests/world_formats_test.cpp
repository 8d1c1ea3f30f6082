// The world's writers read back with the game's own readers.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "mission/events/event.h"
#include "testsupport/mission.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/items_writer.h"
#include "tools/datakit/sample.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct SampleWorld : ::testing::Test {
    TempDir dir{"dk_world"};
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        worldtest::writeSampleWorld(dir);
    }
    void TearDown() override
    {
        items_Free();
        dcb_FreePools();
    }
};

TEST_F(SampleWorld, items_def_is_scrambled_with_the_program_seed)
{
    ASSERT_EQ(items_Load("items.def", SWA_DEF_SEED), 1);
    EXPECT_EQ(items_Count, static_cast<int32_t>(dkitems_Sample().size()) + 2); // and the two AI persons
    EXPECT_EQ(items_Get(0)->id, 0);
    for (int32_t id : {4999, 7037, 7038, 3000, 2000, 4091, 4093, 4095})
        EXPECT_GT(items_FindById(id), 0) << id;
    const ItemDef* bunker = items_Get(items_FindById(3000));
    EXPECT_EQ(bunker->kind[0], 2);
    EXPECT_EQ(bunker->type, ITEM_BUILDING);
    items_Load("items.def", 0);
    EXPECT_EQ(items_Count, 0);
}

TEST_F(SampleWorld, the_sample_mission_reads_back_whole)
{
    BmsHeader h;
    ASSERT_EQ(bms_ReadHeader("sample.bms", &h), 1);
    EXPECT_STREQ(h.name, "Sample Mission");
    EXPECT_STREQ(h.terrain, "sample.trn");
    EXPECT_EQ(h.itemCount, 13); // the jeep, three flags, five weapon crates, the helicopter, the gunship, the boat, the wingman
    EXPECT_EQ(h.organicCount, 4 + 4); // and two friends and two riflemen
    ASSERT_EQ(dcb_AllocPools(), 0);
    ASSERT_EQ(items_Load("items.def", SWA_DEF_SEED), 1);
    ASSERT_EQ(bms_Load("sample.bms", 1), 1);
    EXPECT_EQ(bms_BoxCount(), 2);
    // The box, the patrol path's two points, the goal's box, the jeep's and the gunship's four waypoints each,
    // the riflemen's path.
    EXPECT_EQ(dcb_Pools.count[3], 14 + 2);
    // Its events: the start text, the goal box (linked to its two markers), the patrol, the win, the loss.
    ASSERT_EQ(event_Blocks.eventCount, 5u);
    EXPECT_EQ(event_Blocks.events[0].flags, EVENT_AT_START);
    const MissionTrigger& reach = event_Blocks.triggers[event_Blocks.events[1].firstTrigger];
    EXPECT_EQ(reach.kind, 2);
    EXPECT_EQ(reach.b, 4);
    EXPECT_EQ(reach.t, 5);
    EXPECT_EQ(event_Blocks.actions[event_Blocks.events[3].firstAction + 1].type, 8);
}

TEST(BmsWriter, an_object_record_is_176_bytes_and_reads_back)
{
    DkBmsObject r;
    r.itemId = 6088;
    r.missionId = 77;
    r.heading = -45;
    r.pathPoint = 9;
    r.markerText = std::string(40, 'T');
    r.link = 3;
    r.aiRange1 = 12;
    r.aiTime5 = 4;
    r.markerWord = 0xABCD;
    std::vector<uint8_t> b = dkbms_Object(r);
    ASSERT_EQ(b.size(), 176u);
    BmsObject back;
    bms_ParseObject(b.data(), &back);
    EXPECT_EQ(back.itemId, 6088);
    EXPECT_EQ(back.missionId, 77u);
    EXPECT_EQ(back.heading, -45);
    EXPECT_EQ(back.pathPoint, 9);
    EXPECT_EQ(std::string(back.markerText), std::string(31, 'T'));
    EXPECT_EQ(back.link, 3);
    EXPECT_EQ(back.aiRange1, 12);
    EXPECT_EQ(back.aiTime5, 4);
    EXPECT_EQ(back.markerWord, 0xABCDu);
}

TEST(BmsWriter, the_header_is_616_bytes_and_packs_back_alike)
{
    DkBmsMission m;
    m.name = std::string(80, 'N');
    m.flags = 0x100001;
    std::vector<uint8_t> b = dkbms_Build(m);
    ASSERT_GE(b.size(), 616u);
    BmsHeader h;
    bms_ParseHeader(b.data(), &h);
    EXPECT_EQ(h.version, 16);
    EXPECT_EQ(h.flags, 0x100001u);
    EXPECT_EQ(std::string(h.name), std::string(63, 'N'));
    uint8_t again[616];
    bms_PackHeader(&h, again);
    BmsHeader h2;
    bms_ParseHeader(again, &h2);
    EXPECT_EQ(std::memcmp(&h, &h2, sizeof h), 0);
}

} // namespace
