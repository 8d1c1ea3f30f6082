// The player state: the start of a mission, weapon choice by slot, category and
// cycle, and the per-update step of flashes, recoil and the watched gun.
#include "foundation/platform/standin.h"
#include "net/client.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "world/player/player.h"
#include "world/weapons/tests/weapons_fixture.h"

#include <gtest/gtest.h>

namespace {

// These tests drive the player functions through shared globals: player_State, obj_Player,
// server_Slots and client_Queue. The table below gives the weapons their places, a slot being
// category * 7 + rank, so RIFLE_A is 7, RIFLE_C 9, TUBE 29 and BOLTED 35. The fixture loads the
// table, makes a body and points the player at an empty slot set, which each test fills as it
// needs. Choosing by slot changes the weapon in hand at once, while choosing by category or
// cycling only leaves a pending weapon. The later tests run one update step, read the weapon pose
// and look into the queue of outgoing messages.
const std::vector<std::string> kGuns = {
    "ammoclass_max_carry CLASS_556MM 200",
    "weapon RIFLE_A",
    "category 1",
    "rank 0",
    "clipsize 30",
    "ammoclass CLASS_556MM 1",
    "startrounds 90",
    "end",
    "weapon RIFLE_C",
    "category 1",
    "rank 2",
    "clipsize 20",
    "ammoclass CLASS_556MM 1",
    "end",
    "weapon TUBE",
    "category 4",
    "rank 1",
    "clipsize 1",
    "ammoclass CLASS_556MM 1",
    "end",
    "weapon BOLTED",
    "category 5",
    "rank 0",
    "clipsize 1",
    "ammoclass CLASS_556MM 1",
    "flags NotDropable",
    "end",
};

// Holds the slots itself, so a test knows exactly which weapons the player has and can turn a slot
// pointer back into an index.
class PlayerWeapons : public weapontest::Weapons {
protected:
    void SetUp() override
    {
        Weapons::SetUp();
        loadWeapons(kGuns);
        body = make(4999, 1, 1, 0);
        ASSERT_NE(body, nullptr);
        // Allocates the AI data only when the body came without it, so an existing block is not
        // replaced.
        if (!body->aidata)
            bms_AllocAidata(body);
        obj_Player = body;
        // Must point at the fixture's slots before a test selects anything, because the selection
        // functions get no slot argument and find the weapons through player_State.
        player_State.slots = &slots;
        wpnslots_Clear(&slots, body);
    }
    // The name must be in the loaded table. The returned state lies inside slots, so changing it
    // changes what the player carries.
    WeaponState* give(const char* name) { return wpnslots_InitSlot(&slots, weapon_FindDefByName(name), body); }
    // Computes the index from the definition rather than from the pointer: TUBE gives 4 * 7 + 1 =
    // 29. No weapon gives -1.
    static int32_t slotOf(const WeaponState* w) { return w ? w->def->category * 7 + w->def->rank : -1; }
    int32_t pendingSlot() const
    {
        // Pointer subtraction gives the index, which holds only while the pending weapon lies in
        // this fixture's slot array. -1 stands for nothing pending.
        return player_State.pendingWeapon ? static_cast<int32_t>(player_State.pendingWeapon - slots.slot) : -1;
    }
    WeaponSlots slots{};
    dcb* body = nullptr;
};

TEST_F(PlayerWeapons, a_player_without_weapons_selects_none)
{
    EXPECT_EQ(player_SelectWeaponSlot(21), 0);
    EXPECT_EQ(body->weapon, nullptr);
    player_SelectWeaponCategory(7, 0);
    player_CycleWeapon(1);
    EXPECT_EQ(body->weapon, nullptr);
    EXPECT_EQ(player_State.pendingWeapon, nullptr);
}

TEST_F(PlayerWeapons, selecting_a_slot_takes_it_else_its_category_else_the_first_weapon)
{
    give("RIFLE_C");
    give("TUBE");
    struct Case {
        int32_t asked, current;
    } cases[] = {{29, 29}, {7, 9}, {28, 29}, {21, 9}, {-1, 9}};
    // With only slots 9 and 29 filled, 29 is a direct hit. 7 and 28 are empty, so their categories
    // 1 and 4 supply 9 and 29. 21 lies in the empty category 3 and -1 in none, so both fall back
    // to the first weapon, 9.
    for (const Case& c : cases) {
        // Empties the hand so that a result left by the case before cannot pass for this one.
        body->weapon = nullptr;
        EXPECT_EQ(player_SelectWeaponSlot(c.asked), 1) << c.asked;
        EXPECT_EQ(slotOf(body->weapon), c.current) << c.asked;
        // The body also carries the index of the weapon's definition, which must change together
        // with the weapon pointer.
        EXPECT_EQ(body->words5[0], static_cast<uint32_t>(weapon_IndexOf(body->weapon->def))) << c.asked;
    }
}

TEST_F(PlayerWeapons, the_current_category_cycles_through_its_ranks_and_another_switches_to_it)
{
    give("RIFLE_A");
    give("RIFLE_C");
    give("TUBE");
    struct Case {
        int32_t current, asked, pending;
    } cases[] = {
        {7, 7, 9},    // the next rank of the same category
        {9, 7, 7},    // wraps to rank 0
        {7, 28, 29},  // another category: its slot is empty, the search finds rank 1
        {29, 28, -1}, // a single weapon in the category: nothing happens
        {29, 9, 9},   // another category whose asked slot holds a weapon
    };
    for (const Case& c : cases) {
        body->weapon = &slots.slot[c.current];
        // Cleared for each case, since the -1 row expects the call to leave it untouched.
        player_State.pendingWeapon = nullptr;
        player_SelectWeaponCategory(c.asked, 0);
        EXPECT_EQ(pendingSlot(), c.pending) << c.current << " " << c.asked;
        EXPECT_EQ(body->weapon, &slots.slot[c.current]) << "the state machine swaps them later";
    }
    // An inactive body changes nothing.
    body->flags |= DCB_INACTIVE;
    // RIFLE_A and RIFLE_C are both still held, so without the inactive flag a request for category
    // 1 would have a weapon to offer.
    player_State.pendingWeapon = nullptr;
    player_SelectWeaponCategory(7, 0);
    EXPECT_EQ(player_State.pendingWeapon, nullptr);
}

TEST_F(PlayerWeapons, cycling_walks_all_84_slots_both_ways)
{
    give("RIFLE_A");
    give("RIFLE_C");
    give("TUBE");
    struct Case {
        int32_t current, direction, pending;
    } cases[] = {{7, 1, 9}, {9, 1, 29}, {29, 1, 7}, {7, -1, 29}, {29, -1, 9}, {7, 0, -1}};
    // Only 7, 9 and 29 are filled, so a step skips the empty slots between them and wraps at the
    // ends: forward from 29 gives 7, backward from 7 gives 29. Direction 0 leaves nothing pending.
    for (const Case& c : cases) {
        body->weapon = &slots.slot[c.current];
        player_State.pendingWeapon = nullptr;
        player_CycleWeapon(c.direction);
        EXPECT_EQ(pendingSlot(), c.pending) << c.current << " " << c.direction;
        if (c.pending >= 0) {
            EXPECT_EQ(player_State.selectedSlot, c.pending);
        }
    }
}

TEST_F(PlayerWeapons, the_start_finds_the_local_network_body_and_arms_it)
{
    // Gives this machine network id 77. The body is accepted only when it is marked as a network
    // player and also carries that id, so the two conditions are added one at a time.
    server_Slots[0].netId = 77;
    EXPECT_EQ(player_initPlayer(), 0) << "no network player yet";
    // SetUp had set obj_Player to the body, so null here shows that a failed start clears it.
    EXPECT_EQ(obj_Player, nullptr);
    body->flags |= DCB_NETPLAYER;
    body->netId = 76;
    EXPECT_EQ(player_initPlayer(), 0) << "another machine's player";
    body->netId = 77;
    // The start needs this weapon name in the table, since it arms the body with it.
    loadWeapons({"weapon WPN_CAR15", "category 1", "rank 0", "clipsize 30", "ammoclass CLASS_556MM 1", "end"});
    ASSERT_EQ(player_initPlayer(), 1);
    EXPECT_EQ(obj_Player, body);
    EXPECT_EQ(player_State.slots, &player_LocalSlots) << "no client record holds it";
    EXPECT_TRUE(logged("player_initPlayer: not using net weapon slots"));
    EXPECT_EQ(player_State.selectedSlot, 21);
    EXPECT_EQ(player_State.sightStep, 1);
    EXPECT_EQ(player_State.cameraWord1, 0x20000u);
    // 0xb333 in 16.16 fixed point is about 0.7 units, the eye's height above the body position.
    EXPECT_EQ(body->eye[2], 0xb333u);
    ASSERT_NE(body->weapon, nullptr);
    EXPECT_STREQ(body->weapon->def->name, "WPN_CAR15");
    EXPECT_EQ(body->weapon->owner, body);
    // The server slots are global and outlive this test, so the id is taken back.
    server_Slots[0].netId = 0;
    obj_Player = body;
}

// The flashes fade at their own rates: the first goes from 5 to 3, the third from 5 to 1, and none
// drops below zero. Recoil moves toward zero by up to 128 without crossing it, so 300 becomes 172
// while -100 and 128 both end at 0.
TEST_F(PlayerWeapons, each_update_fades_the_flashes_and_the_recoil)
{
    PlayerState& s = player_State;
    s.flash[0] = 5;
    s.flash[1] = 1;
    s.flash[2] = 5;
    s.flash[3] = 0;
    s.recoilKick[0] = 300;
    s.recoilKick[1] = -100;
    s.recoilKick[2] = 128;
    player_Frame();
    EXPECT_EQ(s.flash[0], 3);
    EXPECT_EQ(s.flash[1], 0);
    EXPECT_EQ(s.flash[2], 1);
    EXPECT_EQ(s.flash[3], 0);
    EXPECT_EQ(s.recoilKick[0], 172);
    EXPECT_EQ(s.recoilKick[1], 0);
    EXPECT_EQ(s.recoilKick[2], 0);
}

// Angles use the full 32 bits for one turn, so 0x20000000 is 45 degrees and values with the top
// bit set are negative. 0x30000000 is cut to 0x20000000, and 0xc0000000, 90 degrees down, is
// brought up to 0xdfffffff.
TEST_F(PlayerWeapons, the_look_pitch_of_a_watching_player_is_held_within_45_degrees)
{
    dcb* gun = make(4130, 2, 1, 0);
    ASSERT_NE(gun, nullptr);
    struct Case {
        uint32_t pitch, after;
        bool freed;
    } cases[] = {
        {0x10000000, 0x10000000, false}, {0x30000000, 0x20000000, false}, {0x7fffffff, 0x20000000, false},
        {0x80000000, 0x80000000, false}, {0xc0000000, 0xdfffffff, false}, {0xf0000000, 0xf0000000, false},
        {0x30000000, 0x20000000, true}, // also when the gun is freed during the step
    };
    for (const Case& c : cases) {
        // A gun without a user ends the watching in this same step, yet the pitch is still limited
        // before the watch is dropped.
        gun->user = c.freed ? nullptr : body;
        player_State.watched = gun;
        player_State.lookPitch = c.pitch;
        player_Frame();
        EXPECT_EQ(player_State.lookPitch, c.after) << std::hex << c.pitch;
        EXPECT_EQ(player_State.watched, c.freed ? nullptr : gun);
    }
    player_State.watched = nullptr;
    player_State.lookPitch = 0x30000000;
    player_Frame();
    EXPECT_EQ(player_State.lookPitch, 0x30000000u) << "not watching: no limit";
}

TEST_F(PlayerWeapons, the_weapon_pose_is_the_eye_with_a_quarter_of_the_aim_offset)
{
    body->eye[2] = 0xb333;
    body->pos.ang[0] = 0x11111111;
    body->pos.ang[1] = 0x01000000;
    body->pos.ang[2] = 0x22;
    // The aim pitch offset travels in the roll field of prevPos. A quarter of -0x10000000 is
    // -0x04000000, which is added to the body's pitch only; heading and roll pass through
    // unchanged.
    body->prevPos.ang[2] = 0xF0000000; // aim pitch offset -0x10000000
    Placement pose;
    obj_GetWeaponPose(body, nullptr, &pose);
    EXPECT_EQ(pose.pos.z, body->pos.pos.z + 0xb333);
    EXPECT_EQ(pose.ang[0], 0x11111111u);
    EXPECT_EQ(pose.ang[1], 0x01000000u - 0x04000000u);
    EXPECT_EQ(pose.ang[2], 0x22u);
    // A shot another machine fired takes the aim it sent.
    WeaponState w{};
    // With this flag set the body is ignored: the first three sent values become the position and
    // the last three the angles.
    w.remoteFire = 1;
    const int32_t aim[6] = {1, 2, 3, 4, 5, 6};
    std::copy(aim, aim + 6, w.remoteAim);
    obj_GetWeaponPose(body, &w, &pose);
    EXPECT_EQ(pose.pos.y, 2);
    EXPECT_EQ(pose.ang[2], 6u);
}

TEST_F(PlayerWeapons, a_drop_asks_the_host_for_the_pickup_of_the_weapon_being_switched_to)
{
    client_Reset();
    // Counts the queued messages of type 24 by following the list's indices until a negative one
    // ends it.
    const auto drops = [] {
        int32_t n = 0;
        for (int16_t e = client_Queue.sendList.first; e >= 0; e = client_Queue.entries[e].next)
            n += client_Queue.entries[e].type == 24;
        return n;
    };
    WeaponState* rifle = give("RIFLE_A");
    WeaponState* bolted = give("BOLTED");
    ASSERT_NE(bolted, nullptr);
    EXPECT_EQ(player_DropWeapon(body, 0), 0) << "nothing in hand";
    // The rifle may be dropped, so the refusal that follows can only come from the pending weapon,
    // whose definition has the NotDropable flag.
    body->weapon = rifle;
    // Switching to a weapon that may not be dropped: nothing, though the rifle could be.
    player_State.pendingWeapon = bolted;
    EXPECT_EQ(player_DropWeapon(body, 0), 0);
    EXPECT_EQ(drops(), 0);
    player_State.pendingWeapon = nullptr;
    // 17 differs from the clip size of 30, so the payload check below cannot be met by a full
    // clip.
    rifle->clipRounds = 17;
    EXPECT_EQ(player_DropWeapon(body, 0), 1);
    EXPECT_EQ(drops(), 1);
    // The request names the body as the owner, the category of the weapon in hand (1) and,
    // as the first ammunition value, the 17 rounds in its clip.
    const NetMsgEntry& e = client_Queue.entries[client_Queue.sendList.last];
    // Type and length are asserted before any payload byte is read, as the offsets below make
    // sense only for this message.
    ASSERT_EQ(e.type, 24);
    ASSERT_EQ(e.length, 47);
    // Builds a little-endian value. The top byte is widened to unsigned before the shift by 24, so
    // its high bit does not land in an int's sign bit.
    const auto u32 = [&e](int at) {
        return static_cast<uint32_t>(e.payload[at] | (e.payload[at + 1] << 8) | (e.payload[at + 2] << 16) |
                                     (static_cast<uint32_t>(e.payload[at + 3]) << 24));
    };
    EXPECT_EQ(e.payload[4] | (e.payload[5] << 8), 17);
    EXPECT_EQ(u32(16), static_cast<uint32_t>(dcb_Index(body)));
    EXPECT_EQ(u32(20), 1u);
    client_Shutdown();
}

} // namespace
