/*
 * Loads weapon definitions from text lines and checks the records, lookups, check values and state
 * actions that come out. loadWeapons writes the lines to a definition file, clears the weapon
 * table and reads the file through the game's own reader, so the first weapon of a test gets index
 * 1, after the "null" record. Refused values are checked twice over, by what is left in the record
 * and by the message in the error log. The action table is not cleared by a load, so the test that
 * uses up its records gives them back at the end.
 */
#include "world/weapons/tests/weapons_fixture.h"

#include <cstring>

using weapontest::Weapons;

namespace {

TEST_F(Weapons, weapon_without_action_blocks_gets_nine_standard_actions_with_zero_delays)
{
    loadWeapons({"weapon PLAIN", "category 2", "rank 3", "end"});
    // Names are compared without regard to case, and index 0 belongs to "null".
    const int32_t i = weapon_FindByName("plain");
    ASSERT_EQ(i, 1);
    const WeaponDef* d = weapon_GetDef(i);
    // Both arrays follow the order of the state numbers, since they are compared with actions by
    // index.
    const ActionFunc standard[WEAPON_STATES] = {wpn_std_idle,     wpn_std_emptyidle,  wpn_std_fire,
                                                wpn_std_recoil,   wpn_std_reload,     wpn_std_empty,
                                                wpn_std_switchto, wpn_std_switchfrom, wpn_std_switchrank};
    const char* names[WEAPON_STATES] = {"PLAIN_idle",     "PLAIN_emptyidle",  "PLAIN_fire",
                                        "PLAIN_recoil",   "PLAIN_reload",     "PLAIN_empty",
                                        "PLAIN_switchto", "PLAIN_switchfrom", "PLAIN_switchrank"};
    for (int32_t s = 0; s < WEAPON_STATES; ++s) {
        ASSERT_NE(d->actions[s], nullptr) << s;
        EXPECT_STREQ(d->actions[s]->name, names[s]);
        EXPECT_EQ(d->actions[s]->function, standard[s]) << s;
        EXPECT_EQ(d->actions[s]->delayStart, 0);
        EXPECT_EQ(d->actions[s]->delay, 0);
    }
    EXPECT_EQ(d->category, 2);
    EXPECT_EQ(d->rank, 3);
    // A line that is missing leaves the record's defaults: one round a clip, -1 for no start
    // rounds, and a field of view of 80.
    EXPECT_EQ(d->clipSize, 1);
    EXPECT_EQ(d->startRounds, -1);
    EXPECT_FLOAT_EQ(d->renderFov, 80.0f);
    EXPECT_TRUE(logged("weapon.def: PLAIN in item PLAIN_fire: generating default action"));
}

TEST_F(Weapons, weapon_fields_and_their_refusals)
{
    loadAmmo({"ammo BULLET", "end", "ammo SHELL", "end"});
    // Several keywords come with both a good and a bad value, which shows what a refusal does:
    // category 12 is reset to 0, while clipslot 10 leaves the earlier 4 in place.
    loadWeapons({"ammoclass_max_carry CLASS_556MM -300",
                 "weapon RIFLE",
                 "category 12",
                 "rank 7",
                 "round_type shell",
                 "round_type BULLET",
                 "round_type nosuch",
                 "flags Auto",
                 "flags burst",
                 "flags Wobbly",
                 "ammoclass CLASS_556MM -3",
                 "clipslot -4",
                 "clipslot 10",
                 "clipsize 30",
                 "startrounds 90",
                 "pos 1 2 3 10 20 30",
                 "pos 1 2 3 10",
                 "error_hip 0.5",
                 "targetpitchmin 10",
                 "targetyawrange 45",
                 "renderfov 65",
                 "loadout_menu_string Rifle",
                 "loadout_menu_string Other",
                 "weapon_class grenade",
                 "end"});
    const WeaponDef* d = weapon_FindDefByName("RIFLE");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->category, 0);
    EXPECT_EQ(d->rank, 0);
    EXPECT_EQ(d->roundType, 1); // "BULLET" is index 0, which reads as unknown and leaves SHELL
    EXPECT_EQ(d->flags, WPN_AUTO | WPN_BURST);
    EXPECT_EQ(d->ammoClass, 6);
    // Signs are dropped: -3 units a round are stored as 3, and the carry limit of -300 as 300.
    EXPECT_EQ(d->unitsPerRound, 3);
    EXPECT_EQ(d->clipSlot, 4); // 10 is past the ten counters and refused
    EXPECT_EQ(d->clipSize, 30);
    EXPECT_EQ(d->startRounds, 90);
    // The second pos line has too few values and changes nothing.
    EXPECT_EQ(d->posX, 1);
    EXPECT_EQ(d->posZ, 3);
    // A full turn is 2^32, so one whole degree is 11930464 after rounding down.
    EXPECT_EQ(d->posYaw, 10u * 11930464u);
    EXPECT_EQ(d->posPitch, 20u * 11930464u);
    EXPECT_EQ(d->posRoll, 30u * 11930464u);
    // Errors are stored in 1/65536 units: 0.5 * 65536 = 32768.
    EXPECT_EQ(d->errorHip, 32768);
    // The minimum is written as a positive number of degrees and stored negated, wrapped to 32
    // bits.
    EXPECT_EQ(d->targetPitchMin, 0u - 10u * 11930464u);
    EXPECT_EQ(d->targetYawMax, 45u * 11930464u);
    EXPECT_EQ(d->targetYawMin, 0u - 45u * 11930464u);
    EXPECT_FLOAT_EQ(d->renderFov, 65.0f);
    // The first string stays; a second one does not replace it.
    EXPECT_STREQ(d->loadoutText, "Rifle");
    EXPECT_EQ(d->hasLoadoutInfo, 1);
    EXPECT_EQ(d->weaponClass, 3);
    EXPECT_EQ(weapon_ClassLimits[6], 300);
    for (const char* message : {"category out of range, reset to zero", "rank out of range, reset to zero",
                                "unknown round", "unrecognized flag", "too few params", "clip slot out of range"})
        EXPECT_TRUE(logged(message)) << message;
}

TEST_F(Weapons, weapon_lookups_by_index_and_name)
{
    loadWeapons({"weapon ONE", "end", "weapon TWO", "flags Scoped", "end"});
    // Index 0 holds the "null" weapon. weapon_GetDef hides it, but weapon_FindByName below does
    // find it.
    EXPECT_EQ(weapon_GetDef(0), nullptr);
    EXPECT_EQ(weapon_GetDef(25), nullptr);
    EXPECT_EQ(weapon_GetDef(3), nullptr); // not in use
    EXPECT_EQ(weapon_FindByName("null"), 0);
    EXPECT_EQ(weapon_FindByName("two"), 2);
    EXPECT_EQ(weapon_FindByName("three"), -1);
    EXPECT_EQ(weapon_IndexOf(weapon_GetDef(2)), 2);
    // The index comes from the record's address, so an equal copy elsewhere has none.
    WeaponDef copy = *weapon_GetDef(2);
    EXPECT_EQ(weapon_IndexOf(&copy), -1);
    EXPECT_EQ(weapon_GetFlags(2), WPN_SCOPED);
    EXPECT_EQ(weapon_GetFlags(25), 0u);
    EXPECT_EQ(weapon_GetRoundType(-1), 0);
    EXPECT_EQ(weapon_FindAmmoClass("CLASS_POWER8"), 20);
    EXPECT_EQ(weapon_FindAmmoClass("CLASS_NONE"), 0);
}

TEST_F(Weapons, weapon_defined_twice_reuses_its_record_and_clears_the_first_definition)
{
    // The second TWO takes over record 2 and starts from the defaults, so clipsize 8 is back to 1
    // and no third record is used.
    loadWeapons({"weapon ONE", "end", "weapon TWO", "clipsize 8", "end", "weapon TWO", "rank 1", "end"});
    EXPECT_EQ(weapon_FindByName("TWO"), 2);
    EXPECT_EQ(weapon_GetDef(2)->clipSize, 1);
    EXPECT_EQ(weapon_GetDef(2)->rank, 1);
    EXPECT_EQ(weapon_GetDef(3), nullptr);
}

TEST_F(Weapons, weapon_inside_an_open_weapon_stops_the_load)
{
    // The load stops at the TWO line, so nothing after it is read, THREE included.
    loadWeapons({"weapon ONE", "weapon TWO", "end", "weapon THREE", "end"});
    EXPECT_EQ(weapon_FindByName("TWO"), -1);
    EXPECT_EQ(weapon_FindByName("THREE"), -1);
    EXPECT_TRUE(logged("weapon didn't have an end"));
    // The weapon the load stopped in is completed as read: it has all its state actions.
    for (const Action* a : weapon_GetDef(1)->actions)
        EXPECT_NE(a, nullptr);
}

TEST_F(Weapons, weapon_check_values)
{
    loadWeapons({"weapon ONE", "clipsize 5", "end", "weapon TWO", "clipsize 6", "end"});
    const uint32_t one = weapon_DefCrc(1);
    EXPECT_NE(one, 0u);
    EXPECT_NE(one, weapon_DefCrc(2));
    EXPECT_EQ(weapon_DefCrc(0), 0u);
    EXPECT_EQ(weapon_DefCrc(3), 0u);
    const uint32_t table = weapon_TableCrc();
    // ONE is read again into a table without TWO. Its check value includes its pickup id, so that
    // id has to come out the same as after the first load.
    loadWeapons({"weapon ONE", "clipsize 5", "end"});
    EXPECT_EQ(weapon_DefCrc(1), one); // the same definition gives the same value after a reload
    EXPECT_EQ(weapon_TableCrc(), table);
}

TEST_F(Weapons, weapon_action_blocks_take_the_weapons_name_and_the_state)
{
    // The state name matches in any case, but the action is named as the file writes it: GUN_FIRE,
    // not GUN_fire. The bogus action opens no block, so the last end closes the weapon.
    loadWeapons({"weapon GUN", "action FIRE", "delaystart 5", "delay 3", "end", "action bogus", "end"});
    const WeaponDef* d = weapon_GetDef(1);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->actions[WS_FIRE]->name, "GUN_FIRE");
    EXPECT_EQ(d->actions[WS_FIRE]->function, wpn_std_fire); // the performer became the standard function
    EXPECT_EQ(d->actions[WS_FIRE]->delayStart, 5);
    EXPECT_EQ(d->actions[WS_FIRE]->delay, 3);
    EXPECT_TRUE(logged("invalid action"));
    EXPECT_TRUE(logged("assigning default fcn"));
}

TEST_F(Weapons, weapon_without_free_actions_gets_the_standard_state_actions)
{
    // Take every free record, so the block end finds none for its default actions.
    std::vector<Action*> taken;
    // Giving the record a name marks it as used; otherwise the search would keep returning the
    // same one and the loop would not end.
    while (Action* a = acttab_FindFree()) {
        std::snprintf(a->name, sizeof a->name, "hold%zu", taken.size());
        taken.push_back(a);
    }
    loadWeapons({"weapon LATE", "end"});
    const WeaponDef* d = weapon_FindDefByName("LATE");
    ASSERT_NE(d, nullptr);
    // With no record left, each state still has an action that holds a real standard function, not
    // the acttab_Perform placeholder.
    for (int32_t s = 0; s < WEAPON_STATES; ++s) {
        ASSERT_NE(d->actions[s], nullptr);
        EXPECT_NE(d->actions[s]->function, nullptr);
        EXPECT_NE(d->actions[s]->function, acttab_Perform);
    }
    WeaponState w{};
    weapon_InitState(&w, d, nullptr);
    weapon_StepState(&w); // the machine runs on them
    EXPECT_EQ(w.phase, WP_DONE);
    // The table outlives the test, so the records are freed again.
    for (Action* a : taken)
        acttab_ResetRecord(a);
}

} // namespace
