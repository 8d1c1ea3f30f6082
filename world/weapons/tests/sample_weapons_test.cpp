#include "world/weapons/tests/weapons_fixture.h"

#include "testsupport/sample_weapons.h"

using weapontest::Weapons;

namespace {

// The sample set's "ammo.def" and "weapon.def", as datakit writes them, read by the game's readers.
TEST_F(Weapons, sample_set_arms_the_soldier_with_working_weapons)
{
    sample_LoadWeapons(dir);
    ASSERT_GE(ammodef_Count(), 5);
    struct Want {
        const char* weapon;
        const char* round;
        int32_t clip, ammoClass;
    };
    for (const Want& w : {Want{"WPN_CAR15", "556NATO", 30, 6}, Want{"WPN_colt45", "45ACP", 7, 3},
                          Want{"WPN_GRENADEHE", "FRAG", 1, 9}, Want{"WPN_LAW", "ROCKET", 1, 4}}) {
        const WeaponDef* d = weapon_FindDefByName(w.weapon);
        ASSERT_NE(d, nullptr) << w.weapon;
        EXPECT_GT(d->roundType, 0) << w.weapon;
        EXPECT_EQ(d->roundType, ammodef_FindByName(w.round)) << w.weapon;
        EXPECT_EQ(d->clipSize, w.clip) << w.weapon;
        EXPECT_EQ(d->ammoClass, w.ammoClass) << w.weapon;
        EXPECT_GT(weapon_ClassLimits[w.ammoClass], 0) << w.weapon;
    }
    // The grenade and the rocket go off in their kill zones (1 the grenade blast, 3 the rocket's).
    EXPECT_EQ(ammodef_Get(ammodef_FindByName("FRAG"))->killZoneType, 1);
    EXPECT_EQ(ammodef_Get(ammodef_FindByName("ROCKET"))->killZoneType, 3);
    // The soldier's rifle loads, fires and reloads from what it carries.
    dcb body = templ(104999);
    obj_Player = &body;
    net_OwnsSimulation = 0;
    WeaponSlots slots{};
    player_State.slots = &slots;
    wpnslots_Clear(&slots, &body);
    uint8_t list[WPNLIST_BYTES] = {1, 'W', 'P', 'N', '_', 'C', 'A', 'R', '1', '5'};
    wpnslots_loadall(&slots, &body, list);
    int32_t totals[WPNSLOTS_AMMO_CLASSES];
    wpnslots_SumByAmmoClass(&slots, totals);
    weapon_SetAmmo(totals[6], 6, &body);
    wpnslots_FillAmmo(player_State.clips, &slots, &body);
    WeaponState* rifle = &slots.slot[1 * 7 + 0];
    ASSERT_NE(rifle->def, nullptr);
    EXPECT_EQ(rifle->clipRounds, 30);
    EXPECT_EQ(player_State.carried[6], 60);
    weapon_StepState(rifle);
    ASSERT_EQ(weapon_RequestFire(rifle), 1);
    for (int i = 0; i < 10; ++i)
        weapon_StepState(rifle);
    EXPECT_EQ(rifle->clipRounds, 29);
    net_OwnsSimulation = 1;
}

} // namespace
