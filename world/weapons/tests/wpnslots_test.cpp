/*
 * Checks the slot block and the ammunition counts behind it: filling slots from a network list or
 * a pickup, reloading, shared clip counters, caps and the outgoing weapon list. The fixture loads
 * one definition file and makes one body the local player, so the counts go to player_State and
 * can be read there directly. Loaded rounds live in the weapon's own state, or in a shared counter
 * of the player when the weapon names a clip slot. Carried rounds are counted by ammo class.
 */
#include "world/weapons/tests/weapons_fixture.h"

#include <cstring>

using weapontest::Weapons;

namespace {

// A weapon list as it crosses the network: present flag and a 32-byte name.
std::vector<uint8_t> list(const std::vector<std::string>& names)
{
    // Starts as zeros, so entries without a name read as absent and shorter names are followed by
    // zero bytes.
    std::vector<uint8_t> l(WPNLIST_BYTES, 0);
    for (size_t i = 0; i < names.size(); ++i) {
        l[i * WPNLIST_ENTRY] = 1;
        // A name of 32 or more bytes fills its field and leaves no terminator in it.
        std::memcpy(&l[i * WPNLIST_ENTRY + 1], names[i].data(), std::min<size_t>(names[i].size(), 32));
    }
    return l;
}

// RIFLE and CARBINE both default to category 0, rank 0 and so compete for slot 0. KNIFE has no
// clip (-1), and SHARED spends two units a round from shared counter 2.
const std::vector<std::string> kFile = {
    "ammoclass_max_carry CLASS_556MM 200",
    "ammoclass_max_carry CLASS_MANA 100",
    "weapon RIFLE",
    "clipsize 30",
    "ammoclass CLASS_556MM 1",
    "startrounds 90",
    "end",
    "weapon CARBINE",
    "clipsize 20",
    "ammoclass CLASS_556MM 1",
    "end",
    "weapon KNIFE",
    "category 5",
    "rank 6",
    "clipsize -1",
    "ammoclass CLASS_HP 1",
    "end",
    "weapon SHARED",
    "category 3",
    "clipsize 10",
    "clipslot 2",
    "ammoclass CLASS_9mm 2",
    "end",
};

class Slots : public Weapons {
protected:
    WeaponSlots slots{};
    dcb bodyRecord{};
    dcb* body = nullptr;
    void SetUp() override
    {
        Weapons::SetUp();
        // Comes after the base SetUp, which zeroes the carry limits; this file sets 200 for class
        // 6 and 100 for class 1.
        loadWeapons(kFile);
        net_OwnsSimulation = 0;
        bodyRecord = templ(104999);
        body = &bodyRecord;
        obj_Player = body;
        player_State.slots = &slots;
        wpnslots_Clear(&slots, body);
    }
    void TearDown() override
    {
        net_OwnsSimulation = 1;
        Weapons::TearDown();
    }
};

TEST_F(Slots, a_list_fills_the_slots_and_keeps_the_first_of_two_in_one_slot)
{
    // The list mixes four cases: a name in other case, a second weapon for a taken slot, the
    // "null" record and an unknown name. The last three are each logged with their own message.
    const std::vector<uint8_t> l = list({"rifle", "CARBINE", "null", "nothing", "KNIFE"});
    wpnslots_loadall(&slots, body, l.data());
    EXPECT_STREQ(wpnslots_WeaponName(&slots, 0), "RIFLE");
    EXPECT_STREQ(wpnslots_WeaponName(&slots, 5 * 7 + 6), "KNIFE");
    EXPECT_EQ(slots.slot[0].owner, body);
    EXPECT_TRUE(logged("wpnslots_loadall: overloading wpn RIFLE in category 0 rank 0, with wpn CARBINE"));
    EXPECT_TRUE(logged("wpnslots_loadall: couldn't find wpn null"));
    EXPECT_TRUE(logged("wpnslots_loadall: couldn't find wpn index nothing"));
    int32_t totals[WPNSLOTS_AMMO_CLASSES];
    wpnslots_SumByAmmoClass(&slots, totals);
    // Only RIFLE's 90 count, because CARBINE was turned away.
    EXPECT_EQ(totals[6], 90);
    EXPECT_EQ(totals[2], -1); // the knife has no start rounds
}

TEST_F(Slots, start_rounds_of_one_class_add_up_with_minus_one_for_a_weapon_without)
{
    WeaponSlots other{};
    wpnslots_Clear(&other, body);
    // The states are set up directly in slots 0 and 1, which a list could not do, so that two
    // weapons of one class are summed.
    weapon_InitState(&other.slot[0], weapon_FindDefByName("RIFLE"), body);
    weapon_InitState(&other.slot[1], weapon_FindDefByName("CARBINE"), body);
    int32_t totals[WPNSLOTS_AMMO_CLASSES];
    wpnslots_SumByAmmoClass(&other, totals);
    // 90 from RIFLE and -1 from CARBINE, which has no startrounds line.
    EXPECT_EQ(totals[6], 89);
}

TEST_F(Slots, a_pickup_goes_into_its_weapons_slot)
{
    dcb pickupRecord = templ(104130);
    dcb* pickup = &pickupRecord;
    // A pickup carries its weapon's table index in words5[0].
    pickup->words5[0] = static_cast<uint32_t>(weapon_FindByName("RIFLE"));
    WeaponState* s = wpnslots_AddWeapon(&slots, body, pickup);
    EXPECT_EQ(s, &slots.slot[0]);
    EXPECT_EQ(wpnslots_AddWeapon(&slots, body, pickup), s); // taken: returned unchanged
    // Index 0 is the "null" weapon and 25 lies outside the table; neither gives a weapon.
    pickup->words5[0] = 0;
    EXPECT_EQ(wpnslots_AddWeapon(&slots, body, pickup), nullptr);
    pickup->words5[0] = 25;
    EXPECT_EQ(wpnslots_AddWeapon(&slots, body, pickup), nullptr);
}

// Rounds of class 6 before and after one reload of a 30-round clip.
struct ReloadCase {
    const char* what;
    int32_t loaded, carried;
    int32_t loadedAfter, carriedAfter;
};
class Reloads : public Slots, public ::testing::WithParamInterface<ReloadCase> {};
TEST_P(Reloads, give_back_the_loaded_rounds_and_take_a_clip)
{
    const ReloadCase& c = GetParam();
    WeaponState* w = wpnslots_InitSlot(&slots, weapon_FindDefByName("RIFLE"), body);
    w->clipRounds = c.loaded;
    player_State.carried[6] = c.carried;
    // The loaded rounds first go back to the carried ones: 10 + 50 = 60, of which 30 are loaded
    // and 30 stay. With 10 + 5 = 15 all of them go into the clip.
    weapon_Reload(body, 0);
    EXPECT_EQ(w->clipRounds, c.loadedAfter);
    EXPECT_EQ(player_State.carried[6], c.carriedAfter);
}
INSTANTIATE_TEST_SUITE_P(Slots, Reloads,
                         ::testing::Values(ReloadCase{"plenty", 10, 50, 30, 30},
                                           ReloadCase{"empties_the_carried_class", 10, 5, 15, 0},
                                           ReloadCase{"nothing_carried_nothing_loaded", 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Slots, a_shared_clip_reloads_into_its_counter_in_whole_rounds)
{
    WeaponState* w = wpnslots_InitSlot(&slots, weapon_FindDefByName("SHARED"), body);
    weapon_ClassLimits[8] = 100;
    player_State.carried[8] = 15; // two units a round
    weapon_Reload(body, 3 * 7);
    // 15 units make 7 whole rounds of two, and the odd unit does not stay in the carried count.
    EXPECT_EQ(weapon_GetClipCounter(2, body), 7);
    EXPECT_EQ(player_State.carried[8], 0);
    weapon_UseRound(w, body);
    EXPECT_EQ(player_State.clips[2], 6);
    // The shot came out of the shared counter; the weapon's own count is not used.
    EXPECT_EQ(w->clipRounds, 0);
}

TEST_F(Slots, counts_are_capped_floored_and_mana_is_the_objects)
{
    // Class 1 is kept in the body's mana field, not in the player's carried counts, and is capped
    // at 100 by the file.
    EXPECT_EQ(weapon_SetAmmo(500, 1, body), 100);
    EXPECT_EQ(body->mana, 100);
    weapon_TakeAmmo(150, 1, body);
    EXPECT_EQ(body->mana, 0);
    // 0 + 250 is cut to the limit of 200; taking 300 below stops at 0.
    EXPECT_EQ(weapon_AddAmmo(250, 6, body), 200);
    weapon_TakeCarried(300, 6, body);
    EXPECT_EQ(weapon_GetCarried(6, body), 0);
    EXPECT_EQ(weapon_GetAmmo(6, body), 0);
    game_StartSettings.debugOptions = 0x100; // unlimited rounds
    // With the option on, the getter answers with the class limit although nothing is carried.
    EXPECT_EQ(weapon_GetAmmo(6, body), 200);
    game_StartSettings.debugOptions = 0;
    // Classes and clips outside the tables are refused, not indexed.
    EXPECT_EQ(weapon_AddAmmo(5, 21, body), 0);
    EXPECT_EQ(weapon_GetClipCounter(10, body), 0);
    weapon_SetClipCounter(-1, body, 5);
    int32_t v = 50;
    EXPECT_EQ(misc_ClampRange(&v, 10, 20), 1);
    EXPECT_EQ(v, 20); // the minimum wins when the two cross
}

TEST_F(Slots, fill_ammo_clears_the_clips_and_loads_every_clip_weapon)
{
    // The temporary list lives until the end of this statement, which covers the call.
    wpnslots_loadall(&slots, body, list({"RIFLE", "KNIFE", "SHARED"}).data());
    weapon_ClassLimits[8] = 100;
    player_State.carried[6] = 45;
    player_State.carried[8] = 30;
    player_State.carried[2] = 9;
    player_State.clips[5] = 7;
    wpnslots_FillAmmo(player_State.clips, &slots, body);
    EXPECT_EQ(slots.slot[0].clipRounds, 30);
    // 45 - 30 = 15 for RIFLE. SHARED takes 10 rounds of two units, so 30 - 20 = 10 remain.
    EXPECT_EQ(player_State.carried[6], 15);
    EXPECT_EQ(player_State.clips[2], 10);
    EXPECT_EQ(player_State.carried[8], 10);
    // No weapon in the block uses counter 5, so it is cleared and stays empty.
    EXPECT_EQ(player_State.clips[5], 0);
    EXPECT_EQ(player_State.carried[2], 9); // the knife fires from what is carried
}

TEST_F(Slots, the_weapon_list_names_every_weapon_in_index_order)
{
    uint8_t l[WPNLIST_BYTES];
    // A non-zero fill shows that the call writes the unused entries as well, down to the last
    // byte.
    std::memset(l, 0xEE, sizeof l);
    EXPECT_EQ(weapon_ListNames(l), 4);
    EXPECT_EQ(l[0], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(l + 1), "RIFLE");
    // Entry 3 holds weapon 4: the "null" record at index 0 is left out of the list.
    EXPECT_STREQ(reinterpret_cast<const char*>(l + 3 * WPNLIST_ENTRY + 1), "SHARED");
    EXPECT_EQ(l[4 * WPNLIST_ENTRY], 0);
    EXPECT_EQ(l[WPNLIST_ENTRIES * WPNLIST_ENTRY - 1], 0);
}

} // namespace
