// The rearming point: "farppos.def" read by the game's own reader, pad
// distances, the touchdown service and the rearming menu's commands.
#include "ai/heli/farp.h"
#include "ai/heli/heli_farp.h"
#include "ai/heli/heli_state.h"
#include "mission/session/game.h"
#include "foundation/text/def.h"
#include "testsupport/mission.h"
#include "tools/datakit/dkaiveh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t U = 65536;

class Farp : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        items_Free();
        // The file's ids are 100000 above the numbers given to make(): 104356 is the pad made as
        // 4356, and 102104 the helicopter made as 2104. The helicopter's hp of 500 is the full
        // value that the repair test expects.
        dir.write("items.def", dkitems_Build({{"DUMMY", {"id 100000"}},
                                              {"PAD", {"id 104356", "type decoration"}},
                                              {"HELO", {"id 102104", "type vehicle", "hp 500", "ai_function tlvk"}},
                                              {"JEEP", {"id 102101", "type vehicle", "hp 200"}}},
                                             0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        world_Reset();
        farp_EnableItem();
        farp_LoadLayout();
    }
    void TearDown() override
    {
        farp_LoadLayout();
        World::TearDown();
    }
    // The radius is in 16.16 fixed point like the positions. It matters to the distance tests,
    // because it is added to the 87.5 units of touchdown range.
    dcb* pad(int32_t x, int32_t y, Fixed16 radius = 10 * U)
    {
        dcb* p = make(4356, x, y, 0);
        if (p)
            p->radius = radius;
        return p;
    }
    dcb* heli(int32_t x, int32_t y)
    {
        dcb* h = make(2104, x, y, 0);
        if (h) {
            // Above zero, since a helicopter without hit points is thrown out of the menu, and
            // below the item's 500, so that a repair shows. The helicopter also has to be
            // obj_Player, or the pad distance is never worked out for it.
            h->hp = 100;
            obj_Player = h;
            // The bays open on the pad; the session allows every weapon.
            heli_State(h)->heliFlags |= HELI_BAYS_USABLE;
            for (auto& a : game_StartSettings.allow)
                a = 1;
            heli_SetDefaultLoadout(h, 0);
        }
        return h;
    }
    // Builds the file and reads it back with the same seed. The layout is cleared in between, so a
    // value left by an earlier read cannot satisfy a check.
    void readLayout(const std::vector<std::string>& lines, uint32_t seed)
    {
        dir.write("farppos.def", dkaiveh_Farp(lines, seed));
        farp_Layout = {};
        def_LoadFile("farppos.def", farp_ParseLine, seed);
    }
};

TEST_F(Farp, layout_keys_are_stored_and_indices_outside_their_tables_skipped)
{
    for (uint32_t seed : {0u, DEF_PROGRAM_SEED}) {
        // The keys come in mixed case, and 312.9 loses its fraction. Each indexed table gets its
        // last valid index and the one after it: 8 and 9 for pieces, 16 and 17 for icons, 13 and
        // 14 for hardpoints.
        readLayout({"FARPPOSX 312.9", "farpposy 184", "FARPSIZEX 400", "FARPSIZEY 300", "FARPCOLOR 1 2 3",
                    "FARPGRAYED 90 90 90", "fontcolor 255 0 0", "highlight 0 0 255", "displaypiece 0 farpback.tga",
                    "displaypiece 8 averyveryverylongname.tga", "displaypiece 9 outside.tga",
                    "displaypiece -1 outside.tga", "iconpos 16 5 6", "iconpos 17 9 9", "ARMHP 13 7 8",
                    "ARMHP 14 9 9", "Hydracount 1 2", "HardPointcount 7 8", "unknown 1 2 3"},
                   seed);
        const FarpLayout& l = farp_Layout;
        EXPECT_EQ(l.x, 312) << seed;
        EXPECT_EQ(l.y, 184);
        EXPECT_EQ(l.width, 400);
        EXPECT_EQ(l.height, 300);
        // Colours are packed as 0xFF, red, green, blue from the top byte down, so 90 90 90 becomes
        // 0xFF5A5A5A.
        EXPECT_EQ(l.panelColour, 0xFF010203u);
        EXPECT_EQ(l.grayedColour, 0xFF5A5A5Au);
        EXPECT_EQ(l.fontColour, 0xFFFF0000u);
        EXPECT_EQ(l.highlightColour, 0xFF0000FFu);
        EXPECT_STREQ(l.pieceName[0], "farpback.tga");
        EXPECT_STREQ(l.pieceName[8], "averyveryver") << "12 characters and the terminator";
        EXPECT_EQ(l.icon[16][0], 5);
        EXPECT_EQ(l.icon[16][1], 6);
        EXPECT_EQ(l.hardpoint[13][0], 7);
        EXPECT_EQ(l.hardpoint[13][1], 8);
        EXPECT_EQ(l.count[0][0], 1);
        EXPECT_EQ(l.count[3][1], 8);
        // The slots between the two valid pieces must stay empty, which shows that indices 9 and
        // -1 were dropped and not moved to another slot.
        for (int32_t i = 1; i < 8; ++i)
            EXPECT_STREQ(l.pieceName[i], "") << i;
    }
}

TEST_F(Farp, the_sample_layout_fills_every_table)
{
    readLayout(dkaiveh_FarpLines(), DEF_PROGRAM_SEED);
    // The last entry of each table is checked, 360 for the icon and 272 for the hardpoint, so a
    // table filled only in part would fail.
    EXPECT_EQ(farp_Layout.icon[16][1], 40 + 20 * 16);
    EXPECT_EQ(farp_Layout.hardpoint[13][0], 200 + 12 * 6);
    EXPECT_EQ(farp_Layout.width, 400);
}

TEST_F(Farp, touchdown_distance_is_87_5_units_plus_the_pads_radius)
{
    dcb* h = heli(509, 500);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(farp_PadDistance(h), 0x7FFFFFFF) << "no pad";
    ASSERT_NE(pad(500, 500), nullptr);
    // 9 units: (9 << 32) / 97.5 units = 6049; 10 units: 6721.
    EXPECT_EQ(farp_PadDistance(h), 6049);
    // 0x1800 is 6144, which lies between the two distances: with this pad, 9 units away is inside
    // the limit and 10 units is outside.
    EXPECT_LT(farp_PadDistance(h), 0x1800);
    h->pos.pos.x = 510 * U;
    EXPECT_EQ(farp_PadDistance(h), 6721);
    // It stands right on the pad and still gets the "no pad" value, because it is not obj_Player.
    dcb* other = make(2104, 500, 500, 0);
    EXPECT_EQ(farp_PadDistance(other), 0x7FFFFFFF) << "only the player's helicopter";
    // The vector is both input and output: the search starts from 600, 600 and leaves the pad's
    // own position in it.
    GameVector at{600 * U, 600 * U, 0};
    dcb* found = nullptr;
    EXPECT_EQ(farp_FindNearestPad(&at, &found), 1);
    EXPECT_EQ(at.x, 500 * U);
    EXPECT_EQ(farp_IsFarp(found), 1);
}

TEST_F(Farp, the_helicopter_landing_on_a_pad_is_repaired_and_rearmed)
{
    ASSERT_NE(pad(500, 500), nullptr);
    dcb* h = heli(505, 500);
    ASSERT_NE(h, nullptr);
    h->hp = 20;
    // All 14 stations are emptied first, so the kind found in station 0 after the service can only
    // come from the calls below.
    for (int32_t i = 0; i < 14; ++i)
        heli_ClearStation(h, i);
    heli_SetStation(h, 3, 0);
    heli_ClearStation(h, 0);
    heli_SetStation(h, 3, 0); // one Hydra station left
    ASSERT_LT(farp_PadDistance(h), 0x1800);
    farp_QuickService(h);
    EXPECT_EQ(h->hp, 500);
    // The low four bits of a station hold its weapon kind, 3 for Hydra; the round count in the
    // high bits is not checked here.
    EXPECT_EQ(heli_StationByte(h, 0) & 15, 3u);
}

TEST_F(Farp, the_menu_opens_at_the_pad_and_shows_the_loadout)
{
    ASSERT_NE(pad(500, 500), nullptr);
    dcb* h = heli(502, 500);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(farp_HandleKey(335, 0, 0, 0, 0), 0) << "outside the menu nothing is taken";
    farp_TryEnter(h);
    ASSERT_EQ(farp_PlayerRearming, 1);
    // Input mode 8 goes with the open menu; the tests that leave it expect 0 again.
    EXPECT_EQ(heli_InputMode(), 8);
    EXPECT_EQ(farp_Menu.cursor, 0u);
    // The default load: six Hydra stations of 4, four Stinger stations of 2 and four Hellfire stations of 1.
    EXPECT_EQ(farp_Menu.counts[0], 24u);
    EXPECT_EQ(farp_Menu.counts[1], 8u);
    EXPECT_EQ(farp_Menu.counts[2], 4u);
    // The fourth count is the number of loaded stations: 6 + 4 + 4 = 14.
    EXPECT_EQ(farp_Menu.counts[3], 14u);
    EXPECT_EQ(farp_Menu.wingsShown, 1u);
    EXPECT_EQ(farp_Enter(h), 1) << "already in the menu";
}

TEST_F(Farp, menu_commands)
{
    ASSERT_NE(pad(500, 500), nullptr);
    dcb* h = heli(502, 500);
    ASSERT_NE(h, nullptr);
    farp_Enter(h);
    struct Row {
        int32_t cursor, command, cursorAfter;
    };
    // 335 and 336 step through eight rows and wrap at the ends, 7 to 0 and 0 to 7. The others jump
    // straight to a row: 337 to 0, 340 to 3 and 341 to 4. The cursor is set by hand before every
    // row, so the cases do not depend on each other.
    for (const Row& r : {Row{0, 335, 1}, Row{7, 335, 0}, Row{0, 336, 7}, Row{3, 337, 0}, Row{0, 340, 3},
                         Row{5, 341, 4}}) {
        farp_Menu.cursor = static_cast<uint32_t>(r.cursor);
        EXPECT_EQ(farp_HandleKey(r.command, 0, 0, 0, 0), 1) << r.command;
        EXPECT_EQ(farp_Menu.cursor, static_cast<uint32_t>(r.cursorAfter)) << r.cursor << " " << r.command;
    }
    farp_Menu.cursor = 2;
    farp_HandleKey(344, 0, 0, 0, 0);
    EXPECT_EQ(heli_FindStationOfKind(h, 1), -1) << "344 on row 2 empties every Stinger station";
    EXPECT_EQ(farp_Menu.counts[1], 0u);
    // Weapon rows are one above their count's index, so row 1 works on counts[0], the Hydras.
    farp_Menu.cursor = 1;
    const uint32_t hydras = farp_Menu.counts[0];
    farp_HandleKey(332, 0, 0, 0, 0);
    EXPECT_EQ(farp_Menu.counts[0], hydras - 4) << "332 takes one Hydra station away";
    // Adding puts back one station of 4 rounds, so the count goes 24, 20, 24.
    farp_HandleKey(333, 0, 0, 0, 0);
    EXPECT_EQ(farp_Menu.counts[0], hydras);
    // On row 0, command 331 strips all three weapon kinds at once.
    farp_Menu.cursor = 0;
    farp_HandleKey(331, 0, 0, 0, 0);
    EXPECT_EQ(farp_Menu.counts[0] + farp_Menu.counts[1] + farp_Menu.counts[2], 0u);
    EXPECT_EQ(farp_HandleKey(330, 0, 0, 0, 0), 1);
    EXPECT_EQ(farp_PlayerRearming, 0);
    EXPECT_EQ(heli_InputMode(), 0);
    // The same command is taken while the menu is open and refused once it has closed.
    EXPECT_EQ(farp_HandleKey(330, 0, 0, 0, 0), 0);
}

TEST_F(Farp, a_dead_helicopter_leaves_the_menu_without_taking_the_key)
{
    ASSERT_NE(pad(500, 500), nullptr);
    dcb* h = heli(502, 500);
    ASSERT_NE(h, nullptr);
    farp_Enter(h);
    // Killed only after entering, so the next key is what notices it. 335 would normally move the
    // cursor and return 1; here it closes the menu and returns 0, leaving the key for others.
    h->hp = 0;
    EXPECT_EQ(farp_HandleKey(335, 0, 0, 0, 0), 0);
    EXPECT_EQ(farp_PlayerRearming, 0);
    EXPECT_EQ(heli_InputMode(), 0);
}

} // namespace
