/*
 * Feeds lines of ammunition definitions to the game's loader through the fixture and checks the
 * records, lookups and log messages that come out. The table-driven cases load a fixed first
 * record and then a second one built from the case, so both inherited and explicit values show in
 * record 1. The remaining tests cover limits, malformed blocks, effect rows and reloading. The
 * records live in one shared table reached by index, so each test loads before it looks anything
 * up. Index 0 is both the first record and the answer for an unknown name, which is why several
 * checks pair a lookup with a count.
 */
#include "world/weapons/tests/weapons_fixture.h"

#include <functional>

using weapontest::Weapons;

namespace {

struct AmmoCase {
    // Becomes part of the gtest name of the case, so it must be unique and hold only letters,
    // digits and underscores.
    const char* what;
    std::vector<std::string> lines; // lines of the second record, after a first one
    std::function<void(const AmmoDef*)> check;
};

class AmmoKeywords : public Weapons, public ::testing::WithParamInterface<AmmoCase> {};

// A first record with values of its own, so that what a second record inherits shows.
const std::vector<std::string> kFirst = {"ammo FIRST",      "velocity 900", "max_age 2",
                                         "bullet_mass 0.5", "drag 0.25",    "end"};

TEST_P(AmmoKeywords, fill_the_record_as_the_table_says)
{
    std::vector<std::string> lines = kFirst;
    lines.push_back("ammo SECOND");
    lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());
    lines.push_back("end");
    loadAmmo(lines);
    // This has to be fatal: an index out of range gives the first record, so with one record
    // loaded the check below would run on FIRST and mislead.
    ASSERT_EQ(ammodef_Count(), 2);
    GetParam().check(ammodef_Get(1));
}

const AmmoCase kAmmoCases[] = {
    {"unset_values_inherit_velocity_age_and_mass_but_not_drag",
     {},
     [](const AmmoDef* a) {
         EXPECT_EQ(a->velocity, 900);
         // Seconds are stored as updates, 62 to the second: 2 * 62 = 124.
         EXPECT_EQ(a->maxAge, 124);
         // Fractions are stored in 16.16 fixed point: 0.5 * 65536 = 32768.
         EXPECT_EQ(a->mass, 32768);
         EXPECT_EQ(a->drag, 65536); // 1.0, not the first record's 0.25
         EXPECT_EQ(a->turnRatePitch, 0xFFFFFFFFu);
     }},
    {"a_drag_of_its_own_is_kept", {"drag 2"}, [](const AmmoDef* a) { EXPECT_EQ(a->drag, 131072); }},
    // The marker is the stored -1, which "drag -1" (-1.0) is not.
    {"a_drag_of_minus_one_is_not_the_marker", {"drag -1"}, [](const AmmoDef* a) { EXPECT_EQ(a->drag, -65536); }},
    {"times_are_updates_angles_binary",
     {"arm_age 0.5", "climb_time 1", "climb_angle 2", "boresight_maxang 90", "turnrate_maxyaw 62"},
     [](const AmmoDef* a) {
         EXPECT_EQ(a->armAge, 31);
         EXPECT_EQ(a->climbTime, 62);
         // A full circle is 2^32, and one degree is cut to the whole number 11930464 before
         // multiplying. So 2 degrees give 23860928, and 90 degrees give 1073741760, slightly under
         // the exact quarter of 1073741824.
         EXPECT_EQ(a->climbAngle, 23860928u);
         EXPECT_EQ(a->boresightMaxAngle, 1073741760u);
         EXPECT_EQ(a->turnRateYaw, 11930464u); // 62 degrees a second = one degree an update
     }},
    {"flags_or_together_in_any_case",
     {"flag SHOTGUN", "flag nogravity", "flag Ignore_VS", "flag nosuchflag"},
     [](const AmmoDef* a) { EXPECT_EQ(a->flags, 0x200000u | 0x400u | 0x400000u); }},
    {"kill_zone_by_name_in_capitals",
     {"kztype ROUNDS_KZ_SLASH"},
     [](const AmmoDef* a) { EXPECT_EQ(a->killZoneType, 14); }},
    {"the_null_kill_zone_is_rejected",
     {"kztype rounds_kz_LAWR", "kztype rounds_kz_null"},
     [](const AmmoDef* a) { EXPECT_EQ(a->killZoneType, 3); }},
    {"lights_pack_their_colours",
     {"light_move 2 255 128 1", "light_impact 4 1 2 3 0"},
     [](const AmmoDef* a) {
         // The first number is the radius in 16.16, 2 * 65536. The next three are red, green and
         // blue bytes from the top down: 255, 128, 1 make 0xFF8001.
         EXPECT_EQ(a->moveLightRadius, 131072);
         EXPECT_EQ(a->moveLightColour, 0xFF8001u);
         EXPECT_EQ(a->impactLightColour, 0x010203u);
         EXPECT_EQ(a->impactLightRadius, 262144);
         EXPECT_EQ(a->impactLightTime, 0);
     }},
    {"type_id_of_no_item_finds_the_item_named_like_the_record",
     {"type_id 999999"},
     [](const AmmoDef* a) { EXPECT_EQ(a->itemIndex, 0); }},
};

INSTANTIATE_TEST_SUITE_P(Ammo, AmmoKeywords, ::testing::ValuesIn(kAmmoCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Weapons, ammo_type_id_falls_back_on_the_item_of_the_records_name)
{
    loadAmmo({"ammo THING", "type_id 424242", "end", "ammo LONGERNAMEOFAROUND", "end"});
    ASSERT_EQ(ammodef_Count(), 2);
    EXPECT_EQ(ammodef_Get(0)->itemIndex, items_FindByName("THING"));
    // Without this the line above could pass with both sides 0, the result for an item that is not
    // found.
    EXPECT_GT(ammodef_Get(0)->itemIndex, 0);
    // The name keeps 15 characters, which with the terminator fill 16 bytes.
    EXPECT_STREQ(ammodef_Get(1)->name, "LONGERNAMEOFARO");
}

TEST_F(Weapons, ammo_of_80_blocks_loads_75_and_reports_the_rest)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 80; ++i) {
        lines.push_back("ammo A" + std::to_string(i));
        lines.push_back("end");
    }
    loadAmmo(lines);
    EXPECT_EQ(ammodef_Count(), 75);
    // The last record that fits, found although the case differs. A75 was dropped, and its 0 below
    // means not found.
    EXPECT_EQ(ammodef_FindByName("a74"), 74);
    EXPECT_EQ(ammodef_FindByName("A75"), 0);
    EXPECT_TRUE(logged("Attempted to allocate too many AMMODEFS"));
    EXPECT_TRUE(logged("no more space, increase alloc"));
}

TEST_F(Weapons, ammo_lookups_with_and_without_records)
{
    // No records at all: nothing to give, and callers are told so.
    EXPECT_EQ(ammodef_Get(0), nullptr);
    EXPECT_EQ(ammodef_FindByName("BULLET"), 0);
    EXPECT_EQ(ammodef_GetBlastSound(0), nullptr);
    EXPECT_EQ(ammodef_CheckValue(0), 0u);
    loadAmmo({"ammo BULLET", "end", "ammo SHELL", "end"});
    EXPECT_EQ(ammodef_Get(5), ammodef_Get(0)); // out of range gives the first record
    EXPECT_EQ(ammodef_Get(-1), ammodef_Get(0));
    EXPECT_EQ(ammodef_FindByName("shell"), 1);
    EXPECT_EQ(ammodef_FindByName("none"), 0);
    EXPECT_NE(ammodef_CheckValue(0), ammodef_CheckValue(1));
    ammodef_Free();
    EXPECT_EQ(ammodef_Count(), 0);
    EXPECT_EQ(ammodef_Get(0), nullptr);
}

TEST_F(Weapons, ammo_second_ammo_without_end_stops_the_load)
{
    // ONE is still open when TWO starts. ONE is kept, and neither TWO nor the well-formed THREE
    // after it is loaded.
    loadAmmo({"ammo ONE", "velocity 5", "ammo TWO", "end", "ammo THREE", "end"});
    EXPECT_EQ(ammodef_Count(), 1);
    EXPECT_EQ(ammodef_FindByName("TWO"), 0);
    EXPECT_TRUE(logged("ONE at end: definition missing end"));
}

TEST_F(Weapons, ammo_effects_table_keeps_rows_in_tag_order_and_the_first_of_a_twice_named_tag)
{
    // The inner "end" closes the effects table and the outer one the record. Of SECOND's four rows
    // one is stored: the repeated dirt, the unknown tag and the row with too few columns are each
    // logged instead.
    loadAmmo({"ammo FIRST", "effects_table", "metal none none 0", "dirt none none 0", "grass none none 0", "end", "end",
              "ammo SECOND", "effects_table", "dirt none none 0", "dirt none none 0", "null none none 0", "wood none",
              "end", "end"});
    const AmmoDef* first = ammodef_Get(0);
    ASSERT_EQ(first->effectCount, 3);
    EXPECT_EQ(first->effects[0].tag, 5u);  // dirt
    EXPECT_EQ(first->effects[1].tag, 6u);  // grass
    EXPECT_EQ(first->effects[2].tag, 18u); // metal
    const AmmoDef* second = ammodef_Get(1);
    ASSERT_EQ(second->effectCount, 1);
    EXPECT_EQ(second->effects[0].tag, 5u);
    EXPECT_TRUE(logged("redefining the effect"));
    EXPECT_TRUE(logged("null: unknown effect tag"));
    EXPECT_TRUE(logged("wood: wrong number of columns"));
}

TEST_F(Weapons, ammo_reload_after_free_counts_again)
{
    loadAmmo({"ammo ONE", "end"});
    EXPECT_EQ(ammodef_Count(), 1);
    ammodef_Free();
    loadAmmo({"ammo ONE", "end", "ammo TWO", "end"});
    EXPECT_EQ(ammodef_Count(), 2);
}

} // namespace
