// "powerup.def" read through the game's reader, powerup objects bound by name,
// taken and brought back.
#include "world/weapons/powerup.h"

#include <string>
#include <vector>

#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "world/classes/pose.h"
#include "world/objects/obj.h"
#include "world/weapons/tests/weapons_fixture.h"

namespace {

using weapontest::Weapons;

// Provides one weapon, one ammo class and one item marked as a powerup. Tests load definitions
// first, then make objects, then call powerup_BindObjects(), because binding looks the object's
// name up among the loaded definitions.
class Powerups : public Weapons {
protected:
    void SetUp() override
    {
        Weapons::SetUp();
        powerup_FreeDefs();
        loadWeapons({"weapon WPN_RIFLE", "  ammoclass CLASS_556MM 1", "end"});
        // The amount that "ammo -1" fills up to. Class 6 is CLASS_556MM throughout these tests.
        weapon_ClassLimits[6] = 300;
        // The test items' "THING" becomes a powerup named by its kind block.
        ItemDef* d = items_Get(index(4130));
        // Both parts are needed: the attribute marks the item as a powerup, and the text in its
        // kind block is the name that binding compares with the definitions.
        d->attrib |= ATTR_POWERUP;
        std::snprintf(reinterpret_cast<char*>(d->kind), sizeof d->kind, "MEDKIT");
    }
    void TearDown() override
    {
        // The definitions are global, so they are dropped before the base fixture takes down what
        // it set up.
        powerup_FreeDefs();
        Weapons::TearDown();
    }
    void load(const std::vector<std::string>& lines)
    {
        dir.write("powerup.def", dkdef_Build(dkdef_Lines(lines), def_GetSeed()));
        // Empties the table, so that a second load in the same test starts at record 0 instead of
        // adding to the first.
        powerup_FreeDefs();
        ASSERT_EQ(powerup_LoadDefs("powerup.def"), 0);
    }
    dcb* bodyAt(int16_t hp)
    {
        dcb* b = make(4999, 0, 0, 0);
        b->hp = hp;
        // Makes the body the local player, whose player_State receives the rounds and weapons that
        // the tests check.
        obj_Player = b;
        return b;
    }
};

TEST_F(Powerups, blocks_become_records_in_file_order)
{
    load({"powerup MEDKIT_WITH_A_LONG_NAME", "  respawn_time 10", "  hp 50", "  mana -1", "  weapon WPN_RIFLE",
          "  ammo CLASS_556MM 60", "end", "powerup ALLGUNS", "  weapon all", "  ammo CLASS_556MM -1", "end"});
    ASSERT_EQ(powerup_DefCount(), 2);
    const PowerUpDef* a = powerup_GetDef(0);
    // The name is cut to 16 characters, one more than an ammunition name keeps.
    EXPECT_STREQ(a->name, "MEDKIT_WITH_A_LO");
    // Kept in seconds as written; it becomes updates only when the powerup is taken.
    EXPECT_EQ(a->respawnTime, 10);
    EXPECT_EQ(a->hp, 50);
    EXPECT_EQ(a->mana, -1);
    EXPECT_EQ(a->weapon, weapon_FindByName("WPN_RIFLE"));
    EXPECT_EQ(a->ammo[6], 60);
    const PowerUpDef* b = powerup_GetDef(1);
    // For the weapon, -1 stands for "all".
    EXPECT_EQ(b->weapon, -1);
    EXPECT_EQ(b->ammo[6], -1);
    // Without action blocks both use the shared actions.
    ASSERT_NE(a->pickupAction, nullptr);
    EXPECT_STREQ(a->pickupAction->name, "powerup_pickup");
    EXPECT_EQ(a->pickupAction->function, powerup_pickup);
    EXPECT_STREQ(a->respawnAction->name, "powerup_respawn");
    EXPECT_EQ(a->respawnAction->function, powerup_respawn);
    // The same pointer, not an equal copy: records without action blocks share one pickup action.
    EXPECT_EQ(b->pickupAction, a->pickupAction);
    // Past the end gives null, unlike ammodef_Get, which falls back on the first record.
    EXPECT_EQ(powerup_GetDef(2), nullptr);
}

TEST_F(Powerups, action_blocks_are_named_after_the_powerup)
{
    // Each action block has an "end" of its own, and the last one closes the powerup.
    load({"powerup CRATE", "  action pickup", "    function powerup_pickup", "  end", "  action respawn",
          "    function powerup_respawn", "  end", "end"});
    ASSERT_EQ(powerup_DefCount(), 1);
    EXPECT_STREQ(powerup_GetDef(0)->pickupAction->name, "CRATE_pickup");
    EXPECT_STREQ(powerup_GetDef(0)->respawnAction->name, "CRATE_respawn");
    EXPECT_TRUE(logged("CRATE with param CRATE_pickup: loaded action"));
    EXPECT_TRUE(logged("CRATE: loaded"));
}

TEST_F(Powerups, bad_lines_are_logged_and_skipped)
{
    struct Case {
        const char* line;
        const char* text;
    };
    // The bad line is always the second of the file, hence the (2) in the first message. Even a
    // nested "powerup" leaves just the one record, and the load itself still returns 0.
    for (const Case& c :
         {Case{"  weapon WPN_NONE", "powerup.def(2): BAD at weapon with param WPN_NONE: Weapon not found"},
          Case{"  ammo CLASS_NONE 4", "at ammo with param CLASS_NONE: ammo class error"},
          Case{"  action explode", "at action with param explode: Invalid for powerup"},
          Case{"  colour red", "at colour with param red: unrecognized token"},
          Case{"powerup SECOND", "BAD at powerup: definition missing end"}}) {
        load({"powerup BAD", c.line, "end"});
        EXPECT_TRUE(logged(c.text)) << c.line << "\n" << log();
        EXPECT_EQ(powerup_DefCount(), 1) << c.line;
    }
    // An "end" with no block open is reported too, without failing the load.
    load({"end"});
    EXPECT_TRUE(logged("definition missing start"));
}

TEST_F(Powerups, more_than_64_blocks_keep_64)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 70; ++i) {
        lines.push_back("powerup P" + std::to_string(i));
        lines.push_back("end");
    }
    load(lines);
    EXPECT_EQ(powerup_TableSize(), 64);
    EXPECT_EQ(powerup_DefCount(), 64);
    // The first 64 blocks are kept in order, so the last is P63 and P64 to P69 are dropped.
    EXPECT_STREQ(powerup_GetDef(63)->name, "P63");
    EXPECT_TRUE(logged("powerup Attempted to allocate too many PowerUp Defs"));
}

TEST_F(Powerups, objects_bind_by_name_and_the_unmatched_are_removed)
{
    // Written in lower case while the item says MEDKIT, so binding has to ignore case.
    load({"powerup medkit", "  hp 25", "end"});
    dcb* kit = make(4130, 1, 0, 0);
    ItemDef* other = items_Get(index(4091));
    other->attrib |= ATTR_POWERUP;
    std::snprintf(reinterpret_cast<char*>(other->kind), sizeof other->kind, "NOSUCH");
    dcb* stray = make(4091, 2, 0, 0);
    powerup_BindObjects();
    ASSERT_NE(powerup_Object(kit), nullptr);
    // A countdown of -1 means the powerup is there to be taken; a positive one counts the updates
    // until it is back.
    EXPECT_EQ(powerup_Object(kit)->countdown, -1);
    EXPECT_EQ(kit->update, powerup_Think);
    EXPECT_EQ(stray->item, 0u) << "freed";
}

TEST_F(Powerups, a_taken_powerup_comes_back_after_its_respawn_time_on_the_host)
{
    load({"powerup MEDKIT", "  respawn_time 10", "  hp 50", "end"});
    dcb* kit = make(4130, 1, 0, 0);
    powerup_BindObjects();
    dcb* body = bodyAt(20);
    powerup_Touch(body, kit);
    EXPECT_EQ(body->hp, 70);
    // 10 seconds at 62 updates each.
    EXPECT_EQ(powerup_Object(kit)->countdown, 620);
    powerup_Touch(body, kit);
    EXPECT_EQ(body->hp, 70) << "taken: nothing more to give until it is back";
    // Stops one update short to pin the exact moment: 619 updates leave 1, and the next brings the
    // powerup back with the countdown at -1 and the item's model restored.
    for (int i = 0; i < 619; ++i)
        powerup_Think(kit);
    EXPECT_EQ(powerup_Object(kit)->countdown, 1);
    powerup_Think(kit);
    EXPECT_EQ(powerup_Object(kit)->countdown, -1);
    EXPECT_EQ(kit->model, kit->itemDef->model);

    // On a client the countdown is the host's.
    powerup_Touch(body = bodyAt(10), kit);
    // Taking it still starts the countdown here, but an update no longer lowers it, so it stays at
    // 620.
    net_OwnsSimulation = 0;
    powerup_Think(kit);
    EXPECT_EQ(powerup_Object(kit)->countdown, 620);
    // This is a global, so it has to be set back for the tests that follow.
    net_OwnsSimulation = 1;
}

// A powerup whose model has no effect point carries its item's effect at its own
// placement, as the object's attached effect.
TEST_F(Powerups, a_powerup_without_an_effect_point_carries_its_effect_at_itself)
{
    // Particles are restarted here with the system enabled, because the effect must really be
    // created. The old setting is kept and put back at the end.
    const uint8_t disabled = part_Disabled;
    part_Shutdown();
    part_Disabled = 0;
    part_Init(0);
    const std::string defs = "[particledef]{ id = glow; emit_dur = 100; } [effectdef]{ id = shine; pdefs = glow; }";
    part_Manager->LoadMemory(defs.data(), uint32_t(defs.size()), "t.ptl");
    // The effect refers to its particle by name, so names are resolved once both definitions have
    // been read.
    part_Manager->ResolveAll();
    ItemDef* d = items_Get(index(4130));
    std::snprintf(d->particleFx, sizeof d->particleFx, "shine");
    load({"powerup MEDKIT", "  hp 25", "end"});
    dcb* kit = make(4130, 3, 4, 0);
    // Counted just before binding, so the comparison below proves that exactly one effect was
    // started.
    const int32_t before = part_Manager->LiveEffectCount();
    powerup_BindObjects();
    ASSERT_NE(kit->effect, nullptr);
    EXPECT_EQ(kit->effect->owner, kit);
    EXPECT_EQ(part_Manager->LiveEffectCount(), before + 1);
    EXPECT_EQ(obj_AttachPointEffect(nullptr), nullptr);
    d->particleFx[0] = 0;
    part_Shutdown();
    part_Disabled = disabled;
}

TEST_F(Powerups, hit_points_by_case)
{
    struct Case {
        const char* what;
        int32_t hp;       // the powerup's
        const char* ammo; // a second gift, or none
        int16_t before;   // the toucher's (start value 100)
        int16_t after;
        bool taken;
    };
    // An hp of -1 restores up to the start value of 100 and never lowers a higher one. A positive
    // hp is added in full, but only below the start value: 40 + 80 = 120, while 100 stays 100. A
    // powerup that gives nothing is not used up, and rounds alone are enough to use it.
    for (const Case& c : {Case{"restore_below", -1, nullptr, 40, 100, true},
                          Case{"restore_at_start_stays", -1, nullptr, 100, 100, false},
                          Case{"restore_over_healed_stays", -1, nullptr, 130, 130, false},
                          Case{"add_below_may_pass_the_start", 80, nullptr, 40, 120, true},
                          Case{"add_at_start_stays", 80, nullptr, 100, 100, false},
                          Case{"over_healed_still_gets_its_rounds", 80, "  ammo CLASS_556MM 30", 130, 130, true}}) {
        std::vector<std::string> lines = {"powerup MEDKIT", "  respawn_time 5", "  hp " + std::to_string(c.hp)};
        if (c.ammo)
            lines.push_back(c.ammo);
        lines.push_back("end");
        load(lines);
        dcb* kit = make(4130, 1, 0, 0);
        powerup_BindObjects();
        // Cleared for each case, so that the 30 rounds checked below come from this pickup alone.
        player_State.carried[6] = 0;
        dcb* body = bodyAt(c.before);
        powerup_Touch(body, kit);
        EXPECT_EQ(body->hp, c.after) << c.what;
        // Taken means a running countdown, here 5 seconds; an untouched powerup still has -1.
        EXPECT_EQ(powerup_Object(kit)->countdown > 0, c.taken) << c.what;
        if (c.ammo) {
            EXPECT_EQ(player_State.carried[6], 30) << c.what;
        }
        // Both objects go before the next case, so its binding and touch meet only the pair it
        // makes itself.
        dcb_Free(kit);
        dcb_Free(body);
    }
}

TEST_F(Powerups, one_without_respawn_time_is_removed_for_good_and_rounds_fill_to_the_limit)
{
    load({"powerup MEDKIT", "  respawn_time 0", "  ammo CLASS_556MM -1", "end"});
    dcb* kit = make(4130, 1, 0, 0);
    powerup_BindObjects();
    dcb* body = bodyAt(100);
    powerup_Touch(body, kit);
    // With a respawn time of 0 no countdown starts and the object is freed on pickup, so kit must
    // not be touched or updated after this.
    EXPECT_EQ(kit->item, 0u);
    // The -1 fills class 6 to the limit given in SetUp.
    EXPECT_EQ(player_State.carried[6], 300);
}

TEST_F(Powerups, a_weapon_all_gives_no_weapon_and_a_named_one_goes_into_the_slots)
{
    WeaponSlots slots{};
    player_State.slots = &slots;
    // The single round gives the powerup something to hand over besides the weapon entry, which
    // for "all" puts nothing into the slots.
    load({"powerup MEDKIT", "  respawn_time 1", "  weapon all", "  ammo CLASS_556MM 1", "end"});
    dcb* kit = make(4130, 1, 0, 0);
    powerup_BindObjects();
    dcb* body = bodyAt(100);
    wpnslots_Clear(&slots, body);
    powerup_Touch(body, kit);
    const WeaponDef* rifle = weapon_GetDef(weapon_FindByName("WPN_RIFLE"));
    // The slots form one flat array, a row of WEAPON_RANKS entries for each category.
    EXPECT_EQ(slots.slot[rifle->category * WEAPON_RANKS + rifle->rank].def, nullptr);
    load({"powerup MEDKIT", "  respawn_time 1", "  weapon WPN_RIFLE", "end"});
    dcb* kit2 = make(4130, 2, 0, 0);
    powerup_BindObjects();
    powerup_Touch(body, kit2);
    // Reloading the powerups leaves the weapon table alone, so the rifle pointer fetched earlier
    // can still be compared.
    EXPECT_EQ(slots.slot[rifle->category * WEAPON_RANKS + rifle->rank].def, rifle);
    // The slots are a local variable, so the global pointer must be cleared before the test
    // returns.
    player_State.slots = nullptr;
}

} // namespace
