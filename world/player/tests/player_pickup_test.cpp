// Weapon pickups: the item type of a dropped weapon, the sample mission's weapon
// crates, and the sample soldier taking a weapon off the ground.
#include "net/client.h"
#include "net/netmsg.h"
#include "testsupport/sample_weapons.h"
#include "tools/datakit/sample.h"
#include "world/classes/classfn.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/weapons/powerup.h"
#include "world/weapons/tests/weapons_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

TEST(PickupItem, a_dropped_weapon_type_is_a_movecb_powerup_object_with_no_hit_points)
{
    ItemDef d{};
    // Bits that are not part of the expected 0x30, so the test tells replacing the attributes from
    // adding to them.
    d.attrib = 0x1 | 0x8000; // whatever it was made with goes
    d.type = 2;
    d.hp = 50;
    d.mana = 10;
    d.armour1 = d.armour2 = 7;
    d.effectLife = 99;
    // A pattern other than 0 in every byte shows exactly how far the clearing goes: bytes 0 to 7
    // change, byte 8 does not.
    std::memset(d.kind, 0xAB, sizeof d.kind);
    player_SetupPickupItemDef(&d);
    EXPECT_EQ(d.attrib, 0x30u);
    EXPECT_EQ(d.type, 6u);
    EXPECT_EQ(d.hp, 0);
    EXPECT_EQ(d.mana, 0);
    EXPECT_EQ(d.armour1, -1);
    EXPECT_EQ(d.armour2, -1);
    EXPECT_EQ(d.effectLife, -1);
    EXPECT_EQ(d.update, &powerup_Think);
    EXPECT_EQ(d.init, &player_InitDroppedItem);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d.kind[i], 0) << i;
    EXPECT_EQ(d.kind[8], 0xAB); // only two words are cleared
    // A null definition must simply be ignored; the check is that the call returns.
    player_SetupPickupItemDef(nullptr);
}

// Loads the sample mission and its weapons, then makes the mission's own soldier the player with
// empty slots. Tests drop weapons beside him and follow what he takes through the slots and
// through the messages queued for the server.
class Pickups : public weapontest::Weapons {
protected:
    void SetUp() override
    {
        Weapons::SetUp();
        // Starts with an empty send queue, so that pickupsSent sees this test's messages alone.
        client_Reset();
        ASSERT_EQ(loadSampleMission(), 1);
        sample_LoadWeapons(dir);
        // There is no early exit: should several soldiers match, the last one in the pool is used.
        for (int32_t i = 0; i < dcb_Pools.count[0]; ++i)
            if (dcb_Pools.pool[0][i].itemDef && dcb_Pools.pool[0][i].itemDef->id == 4999)
                body = &dcb_Pools.pool[0][i];
        ASSERT_NE(body, nullptr);
        obj_Player = body;
        player_State.slots = &slots;
        wpnslots_Clear(&slots, body);
    }
    void TearDown() override
    {
        client_Shutdown();
        Weapons::TearDown();
    }
    // A weapon lying on the ground beside the soldier, as a drop leaves it.
    dcb* dropped(const char* weapon)
    {
        // Makes a new item type for every drop, numbered 4450 plus the weapon's index, and then an
        // object of that type one unit along x from the soldier. The type must be complete before
        // the template names its id.
        const WeaponDef* d = weapon_FindDefByName(weapon);
        EXPECT_NE(d, nullptr) << weapon;
        ItemDef* type = items_NewRecord();
        std::snprintf(type->name, sizeof type->name, "%s-pwrup", weapon);
        type->id = 4450 + weapon_IndexOf(d);
        player_SetupPickupItemDef(type);
        dcb t = templ(type->id, body->pos.pos.x / 65536 + 1, body->pos.pos.y / 65536, 0);
        player_InitDroppedItem(&t);
        // The object carries its weapon as an index in this word; the pickup finds the weapon
        // through it.
        t.words5[0] = static_cast<uint32_t>(weapon_IndexOf(d));
        dcb* o = dcb_Alloc(&t);
        EXPECT_NE(o, nullptr);
        return o;
    }
    // The objects named by message 25 in the client's queue, oldest first.
    static std::vector<uint32_t> pickupsSent()
    {
        std::vector<uint32_t> v;
        // The queue is linked by entry index, and a negative index ends it.
        for (int16_t e = client_Queue.sendList.first; e >= 0; e = client_Queue.entries[e].next) {
            const NetMsgEntry& m = client_Queue.entries[e];
            // The object index is put together low byte first. The top byte is widened to unsigned
            // before its shift, because 0x80 or more shifted by 24 would overflow an int.
            if (m.type == 25 && m.length == 4)
                v.push_back(m.payload[0] | m.payload[1] << 8 | m.payload[2] << 16 | uint32_t(m.payload[3]) << 24);
        }
        return v;
    }
    dcb* body = nullptr;
    WeaponSlots slots{};
};

TEST_F(Pickups, the_sample_soldier_takes_a_rifle_off_the_ground_and_holds_it)
{
    dcb* rifle = dropped("WPN_CAR15");
    EXPECT_EQ(rifle->event, &objclass_NullEvent);
    EXPECT_EQ(rifle->classArea[0], 0xFFFFFFFFu);
    ASSERT_EQ(player_PickUpWeapon(body, rifle), 1);
    const WeaponDef* d = weapon_FindDefByName("WPN_CAR15");
    // Slots are laid out by category and, within it, by rank, so each weapon has one fixed slot.
    WeaponState* slot = &slots.slot[d->category * WEAPON_RANKS + d->rank];
    EXPECT_EQ(slot->def, d);
    EXPECT_EQ(slot->owner, body);
    // Empty-handed, the soldier holds it at once.
    EXPECT_EQ(body->weapon, slot);
    EXPECT_EQ(player_State.pendingWeapon, nullptr);
    // Exactly one pickup is reported, and it names the object on the ground, not the weapon.
    EXPECT_EQ(pickupsSent(), std::vector<uint32_t>{static_cast<uint32_t>(dcb_Index(rifle))});
}

TEST_F(Pickups, a_second_weapon_is_switched_to_through_the_one_in_hand)
{
    ASSERT_EQ(player_PickUpWeapon(body, dropped("WPN_CAR15")), 1);
    WeaponState* rifle = body->weapon;
    ASSERT_NE(rifle, nullptr);
    // No weapon update runs in this test, so the rifle is put into its finished phase by hand;
    // from there it can begin to be put away.
    rifle->phase = WP_DONE;
    ASSERT_EQ(player_PickUpWeapon(body, dropped("WPN_colt45")), 1);
    const WeaponDef* colt = weapon_FindDefByName("WPN_colt45");
    // Another category: the rifle is put away first, the pistol waits.
    EXPECT_EQ(body->weapon, rifle);
    EXPECT_EQ(player_State.pendingWeapon, &slots.slot[colt->category * WEAPON_RANKS + colt->rank]);
    // The change is only requested here: the rifle stays in hand with the switch as its next
    // state, while the pistol waits as the pending weapon.
    EXPECT_EQ(rifle->next, WS_SWITCHFROM);
}

TEST_F(Pickups, pickups_are_refused_to_others_the_dead_and_while_still_dropping)
{
    struct Refusal {
        const char* why;
        // Spoils one condition of an otherwise good pickup. The taker is passed by reference so
        // that a case can put another body in the soldier's place.
        void (*arrange)(dcb* body, dcb* pickup, dcb*& taker);
    };
    const Refusal cases[] = {
        {"dropping", [](dcb*, dcb* p, dcb*&) { p->classByte = 16; }},
        {"dead", [](dcb* b, dcb*, dcb*&) { b->flags |= DCB_DEAD; }},
        {"another body", [](dcb*, dcb*, dcb*& t) { t = &dcb_Pools.pool[0][1]; }},
        {"no weapon inside", [](dcb*, dcb* p, dcb*&) { p->words5[0] = 0; }},
        {"no slots", [](dcb*, dcb*, dcb*&) { player_State.slots = nullptr; }},
    };
    // Every round drops a new rifle and restores the dead flag and the slots, so each refusal has
    // a single cause and does not come from the case before.
    for (const Refusal& c : cases) {
        dcb* pickup = dropped("WPN_CAR15");
        dcb* taker = body;
        body->flags &= ~DCB_DEAD;
        player_State.slots = &slots;
        c.arrange(body, pickup, taker);
        EXPECT_EQ(player_PickUpWeapon(taker, pickup), 0) << c.why;
        EXPECT_EQ(body->weapon, nullptr) << c.why;
    }
    // Looked at once after all the cases: none of the refusals may have told the server of a
    // pickup.
    EXPECT_TRUE(pickupsSent().empty());
}

// The crates beside the player's start are powerups whose definitions give the
// sample weapons.
TEST_F(Pickups, the_sample_mission_lays_a_crate_of_each_weapon_by_the_start)
{
    std::string text;
    ASSERT_TRUE(sample_ReadSource(sample_SourceDir() + "/defs/powerup.def", text));
    // Finds the weapon of one powerup block in the definition text. A powerup line opens a block,
    // and the first weapon line after the wanted name is the answer; a name that is not there
    // gives an empty string.
    auto weaponOf = [&](const std::string& block) {
        std::istringstream in(text);
        std::string line, open;
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::string key, value;
            w >> key >> value;
            if (key == "powerup")
                open = value;
            else if (key == "weapon" && open == block)
                return value;
        }
        return std::string();
    };
    std::vector<std::string> given;
    for (int32_t i = 0; i < dcb_Pools.count[1]; ++i) {
        const dcb& o = dcb_Pools.pool[1][i];
        // Passes over empty slots, objects without a definition and everything that is not a
        // powerup.
        if (!o.item || !o.itemDef || !(o.itemDef->attrib & ATTR_POWERUP))
            continue;
        // The kind bytes hold the name of the powerup definition as zero-terminated text.
        const std::string def(reinterpret_cast<const char*>(o.itemDef->kind));
        const std::string weapon = weaponOf(def);
        EXPECT_NE(weapon_FindDefByName(weapon.c_str()), nullptr) << def;
        // Each axis is checked by itself, so the crates lie in a square reaching 12 units to every
        // side of the soldier.
        EXPECT_LT(std::abs(o.pos.pos.x - body->pos.pos.x), 12 * 65536) << def;
        EXPECT_LT(std::abs(o.pos.pos.y - body->pos.pos.y), 12 * 65536) << def;
        given.push_back(weapon);
    }
    // Compares the order too, so the crates have to stand in the pool in this sequence, one for
    // each weapon.
    EXPECT_EQ(given, (std::vector<std::string>{"WPN_CAR15", "WPN_colt45", "WPN_GRENADEHE", "WPN_LAW", "WPN_DMR7"}));
}

} // namespace
