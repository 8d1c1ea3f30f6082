// The command map's marker table: one entry per marked object, entry 0 apart, a full
// table dropping only new markers, colours from the object's team.
#include <gtest/gtest.h>

#include "foundation/memory/mem.h"
#include "ui/hud/overlay.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

namespace {

// Each test starts from fresh pools and an empty marker table, with no player until the test sets
// one.
class Markers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        ASSERT_EQ(dcb_AllocPools(), 0);
        world_Reset();
        overlay_ClearMarkers();
        obj_Player = nullptr;
    }
    void TearDown() override
    {
        // The colour test points obj_Player at a local of its own body, which is gone by now, so
        // the pointer is cleared before anything else can follow it.
        obj_Player = nullptr;
        dcb_FreePools();
    }
    int32_t used() const
    {
        // A key of 0 marks a free entry. The count starts at 1, so what entry 0 holds never shows
        // up in it.
        int32_t n = 0;
        for (int32_t i = 1; i < OVERLAY_MARKERS; ++i)
            n += overlay_Markers[i].key != 0;
        return n;
    }
};

TEST_F(Markers, marking_the_same_person_twice_updates_one_entry)
{
    overlay_AddObjectMarker(7, 3, 0, 100, 200, 300, 0x40000000u, 0);
    overlay_AddObjectMarker(7, 5, 0, 111, 222, 333, 0x80000000u, 0x10000000u);
    EXPECT_EQ(used(), 1);
    const HudMarker& m = overlay_Markers[1];
    // The key is the object's index plus one, so index 0 still gets a key that differs from a free
    // entry's 0.
    EXPECT_EQ(m.key, 8u);
    EXPECT_EQ(m.kind, 5);
    EXPECT_EQ(m.x, 111);
    EXPECT_EQ(m.ang[0], 0x80000000u);
    EXPECT_EQ(m.age, 248u);
    overlay_SetMarkerField(7, 42);
    EXPECT_EQ(overlay_Markers[1].lastSeen, 42u);
    overlay_SetMarkerField(8, 9); // no entry: nothing
    EXPECT_EQ(overlay_Markers[1].lastSeen, 42u);
}

TEST_F(Markers, a_full_table_drops_the_256th_person_but_updates_the_others)
{
    // Indexes 0 to 254 take keys 1 to 255 and fill the table. Index 255 would need key 256, which
    // the loop below looks for in vain.
    for (int32_t i = 0; i < 255; ++i)
        overlay_AddObjectMarker(i, 1, 0, i, 0, 0, 0, 0);
    EXPECT_EQ(used(), 255);
    overlay_AddObjectMarker(255, 1, 0, 9, 9, 9, 0, 0);
    for (int32_t i = 1; i < OVERLAY_MARKERS; ++i)
        EXPECT_NE(overlay_Markers[i].key, 256u);
    overlay_AddObjectMarker(10, 2, 0, 77, 0, 0, 0, 0);
    // Entries were filled in order from 1, so index 10 sits in entry 11.
    EXPECT_EQ(overlay_Markers[11].x, 77);
    EXPECT_EQ(overlay_Markers[11].kind, 2);
}

TEST_F(Markers, flag_0x40_writes_entry_0_only)
{
    overlay_AddObjectMarker(3, 1, OVERLAY_MARKER_ENTRY0, 5, 6, 7, 0, 0);
    EXPECT_EQ(overlay_Markers[0].x, 5);
    EXPECT_EQ(overlay_Markers[0].flags, OVERLAY_MARKER_ENTRY0);
    EXPECT_EQ(used(), 0); // never on the map
}

TEST_F(Markers, colours_follow_the_team_and_a_networked_team_mate_is_blue)
{
    // The player is on team 2, so only the team 2 row changes colour with DCB_NETPLAYER: red
    // without it, and with it the blue that team 1 has.
    dcb me{};
    me.team = 2;
    obj_Player = &me;
    struct Case {
        uint8_t team;
        uint32_t flags;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0, 0xFF00FF00u},
        {1, 0, 0xFF00AFFFu},
        {2, 0, 0xFFFF0000u},
        {3, 0, 0xFFFFFF00u},
        {4, 0, 0xFFFF027Fu},
        {7, 0, 0xFFFF8000u},
        {2, DCB_NETPLAYER, 0xFF00AFFFu},
        {3, DCB_NETPLAYER, 0xFFFFFF00u}, // a network player of another team keeps its team's colour
    };
    for (const Case& c : cases) {
        dcb o{};
        o.team = c.team;
        o.flags = c.flags;
        EXPECT_EQ(overlay_MarkerColour(&o), c.colour) << int(c.team) << " " << c.flags;
    }
    // The player's own object is green, although its team number alone would give red.
    EXPECT_EQ(overlay_MarkerColour(&me), 0xFF00FF00u);
}

TEST_F(Markers, an_item_marker_keeps_its_object_beyond_the_persons_pool)
{
    dcb t{};
    t.item = 1;
    t.pos.pos = {1, 2, 3};
    dcb* o = &dcb_Pools.pool[1][4];
    *o = t;
    // Slot 4 of pool 1 has index 256 + 4 = 260. Its key, 261, does not fit in a byte, so a key cut
    // to eight bits would come out as 5 and fail here.
    const int32_t index = dcb_Index(o);
    ASSERT_EQ(index, 260);
    overlay_AddMarkerAtObject(index, 8, 0);
    EXPECT_EQ(overlay_Markers[1].key, 261u);
    EXPECT_EQ(overlay_Markers[1].z, 3);
}

} // namespace
