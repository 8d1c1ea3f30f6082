// Mount requests and links: the messages' bytes written out by hand, the host's
// checks of the sender, the client's link-state sweep, and the emplaced gun.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "foundation/text/def.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "testsupport/mission.h"
#include "tools/datakit/deffile.h"
#include "world/classes/classfn.h"
#include "world/classes/mount.h"
#include "world/objects/person.h"
#include "world/player/player.h"
#include "world/weapons/weapon.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Holds its own copy of the payload, so what a test gathered can still be compared after the queue
// changes.
struct Sent {
    int32_t type;
    Bytes payload;
};
// Follows the list from its first entry through next until a negative index, so the result is in
// list order, whatever places the entries hold in the array. Tests that check q[0] and q[1] depend
// on that.
std::vector<Sent> entries(const NetMsgQueue& q)
{
    std::vector<Sent> v;
    for (int16_t e = q.sendList.first; e >= 0; e = q.entries[e].next)
        v.push_back({q.entries[e].type, Bytes(q.entries[e].payload, q.entries[e].payload + q.entries[e].length)});
    return v;
}
std::vector<Sent> ofType(const NetMsgQueue& q, int32_t type)
{
    std::vector<Sent> v;
    for (const Sent& s : entries(q))
        if (s.type == type)
            v.push_back(s);
    return v;
}
// Low byte first, and just the low 16 bits of each value: 4000 (0x0FA0) becomes A0 0F. Spelling
// the bytes out keeps the expected messages independent of the code that builds them.
Bytes u16s(std::initializer_list<int32_t> v)
{
    Bytes b;
    for (int32_t x : v) {
        b.push_back(static_cast<uint8_t>(x));
        b.push_back(static_cast<uint8_t>(x >> 8));
    }
    return b;
}

class Mount : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        client_Reset();
        server_Init();
        // Both slots are in game and so can be told of links. Slot 1 gets the rider as its player
        // below and slot 2 gets none, which gives a sender and a bystander.
        for (int32_t i : {1, 2}) {
            server_Slots[i].inUse = 1;
            server_Slots[i].state = SLOT_IN_GAME;
        }
        rider = make(4999, 0, 0, 0);
        rider->aidata = bms_AllocAidata(rider);
        gun = make(2600, 1, 0, 0);
        // The gun class's network state, as its class row gives it.
        items_Get(static_cast<int32_t>(gun->item))->netState = objclass_NetStateObject;
        ewep_Init(gun);
        server_Slots[1].player = rider;
        // The counter is a global, so it is set to idle lest a sweep begun by an earlier test run
        // on.
        mount_SweepCounter = MOUNT_SWEEP_IDLE;
    }
    void TearDown() override
    {
        server_Shutdown();
        client_Shutdown();
        weapon_ClearDefs();
        World::TearDown();
    }
    // Two 16-bit numbers and two single bytes: 2 + 2 + 1 + 1 = 6. The numbers are plain record
    // numbers, without the plus one that link states add.
    Bytes six(int32_t r, int32_t o, uint8_t point, uint8_t kind)
    {
        Bytes b = u16s({r, o});
        b.push_back(point);
        b.push_back(kind);
        return b;
    }
    void clearQueues()
    {
        client_Reset();
        server_Shutdown();
        server_Init();
        for (int32_t i : {1, 2}) {
            server_Slots[i].inUse = 1;
            server_Slots[i].state = SLOT_IN_GAME;
        }
        server_Slots[1].player = rider;
    }
    dcb* rider = nullptr;
    dcb* gun = nullptr;
};

TEST_F(Mount, requests_are_six_bytes_rider_object_point_kind)
{
    const int32_t r = dcb_Index(rider), g = dcb_Index(gun);
    // The call takes the kind before the point, the message holds the point before the kind. With
    // point 3 and kind 2 a swap would show in the payload.
    mount_RequestAttach(rider, gun, MOUNT_GUN, 3);
    mount_SendRequest(rider, gun, MOUNT_GUN);
    mount_SendRequest(rider, gun, 3);     // no such kind
    mount_SendRequest(rider, nullptr, 0); // no object
    const std::vector<Sent> q = entries(client_Queue);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].type, 38);
    EXPECT_EQ(q[0].payload, six(r, g, 3, 2));
    EXPECT_EQ(q[1].type, 39);
    // mount_SendRequest takes no point, so that byte goes out as 0.
    EXPECT_EQ(q[1].payload, six(r, g, 0, 2));
}

TEST_F(Mount, the_host_links_a_gun_for_its_own_rider_and_tells_the_clients_in_game)
{
    server_Slots[2].state = 3; // still joining: not told
    const Bytes m = six(dcb_Index(rider), dcb_Index(gun), 1, 2);
    mount_OnAttachRequest(&server_Slots[1], m.data(), 6);
    EXPECT_EQ(rider->used, gun);
    EXPECT_EQ(gun->user, rider);
    // The asker is told as well: a client makes the link when it gets the host's 71.
    ASSERT_EQ(ofType(server_Slots[1].queue, 71).size(), 1u);
    EXPECT_EQ(ofType(server_Slots[1].queue, 71)[0].payload, m);
    EXPECT_TRUE(ofType(server_Slots[2].queue, 71).empty());

    // The gun is taken now: a second request is refused and tells nobody.
    dcb* other = make(4999, 0, 2, 0);
    // Slot 2 is now in game and owns the rider it names, so the taken gun is the one reason left
    // to refuse it.
    server_Slots[2].state = SLOT_IN_GAME;
    server_Slots[2].player = other;
    const Bytes m2 = six(dcb_Index(other), dcb_Index(gun), 1, 2);
    mount_OnAttachRequest(&server_Slots[2], m2.data(), 6);
    EXPECT_EQ(gun->user, rider);
    // The queue was not emptied, so the 1 is still the message of the first link.
    EXPECT_EQ(ofType(server_Slots[1].queue, 71).size(), 1u);

    // Release: unlinked, and 72 goes out with the same bytes.
    const Bytes rel = six(dcb_Index(rider), dcb_Index(gun), 0, 2);
    mount_OnReleaseRequest(&server_Slots[1], rel.data(), 6);
    EXPECT_EQ(rider->used, nullptr);
    EXPECT_EQ(gun->user, nullptr);
    ASSERT_EQ(ofType(server_Slots[1].queue, 72).size(), 1u);
    EXPECT_EQ(ofType(server_Slots[1].queue, 72)[0].payload, rel);
}

TEST_F(Mount, a_request_for_another_rider_or_a_point_the_model_lacks_is_refused)
{
    dcb* seat = make(2000, 3, 0, 0);
    dcb* stranger = make(4999, 5, 0, 0);
    stranger->aidata = bms_AllocAidata(stranger);
    struct Case {
        const char* what;
        Bytes m;
    };
    // Each row spoils one part of the request and keeps the rest usable. The world is not reset
    // between rows, so a link made by mistake would also fail the rows after it; the first name
    // printed is the one to look at.
    for (const Case& c : {Case{"another_player_as_rider", six(dcb_Index(stranger), dcb_Index(gun), 1, 2)},
                          Case{"a_seat_point_the_object_has_not", six(dcb_Index(rider), dcb_Index(seat), 1, 0)},
                          Case{"a_seat_point_zero", six(dcb_Index(rider), dcb_Index(seat), 0, 0)},
                          Case{"an_unknown_kind", six(dcb_Index(rider), dcb_Index(gun), 1, 7)},
                          Case{"a_rider_past_the_pools", six(4000, dcb_Index(gun), 1, 2)}}) {
        mount_OnAttachRequest(&server_Slots[1], c.m.data(), 6);
        EXPECT_EQ(gun->user, nullptr) << c.what;
        EXPECT_EQ(stranger->used, nullptr) << c.what;
        EXPECT_EQ(person_GetSeat(rider), nullptr) << c.what;
        EXPECT_TRUE(ofType(server_Slots[1].queue, 71).empty()) << c.what;
    }
    // These are the bytes the host accepts in the test before, so the refusal can come from the
    // length of 5 alone. The temporary vector lives until the call returns, which keeps its data
    // pointer valid.
    mount_OnAttachRequest(&server_Slots[1], six(dcb_Index(rider), dcb_Index(gun), 1, 2).data(), 5);
    EXPECT_EQ(gun->user, nullptr) << "a short message";
}

TEST_F(Mount, apply_releases_and_sends_72_even_when_nothing_was_linked)
{
    // Rider and gun are unlinked here, yet the message goes out, with point 0.
    mount_Apply(rider, gun, MOUNT_GUN);
    const std::vector<Sent> q = ofType(server_Slots[1].queue, 72);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].payload, six(dcb_Index(rider), dcb_Index(gun), 0, 2));
    mount_Apply(rider, gun, 5);
    EXPECT_EQ(ofType(server_Slots[1].queue, 72).size(), 1u) << "an unknown kind does nothing";
}

TEST_F(Mount, a_link_request_is_answered_to_the_asker_alone)
{
    dcb* truck = make(2000, 9, 0, 0);
    ASSERT_EQ(ewep_Attach(rider, gun, 0, 1), 1);
    gun->parent = truck;
    const Bytes ask = u16s({dcb_Index(gun)});
    mount_OnLinkRequest(&server_Slots[2], ask.data(), 2);
    const std::vector<Sent> q = ofType(server_Slots[2].queue, 82);
    ASSERT_EQ(q.size(), 1u);
    // The object's own number goes as it is; the parent and the user go as number plus one, so
    // that 0 can mean no object even though record numbers start at 0.
    EXPECT_EQ(q[0].payload, u16s({dcb_Index(gun), 0, dcb_Index(truck) + 1, dcb_Index(rider) + 1}));
    EXPECT_TRUE(ofType(server_Slots[1].queue, 82).empty());
}

TEST_F(Mount, a_link_state_sets_the_links_asks_for_the_other_ends_and_sweeps_on)
{
    dcb* gun2 = make(2600, 4, 0, 0);
    const Bytes m = u16s({dcb_Index(gun), 0, 0, dcb_Index(rider) + 1});
    // The counter counts records from the start of pool 1, while messages carry the number over
    // all pools; hence the base is taken off here and in the check below.
    mount_SweepCounter = static_cast<uint16_t>(dcb_Index(gun) - DCB_POOL_BASE[1]);
    mount_OnLinkState(nullptr, m.data(), 8);
    EXPECT_EQ(gun->user, rider);
    const std::vector<Sent> q = ofType(client_Queue, 42);
    // The rider does not use the gun yet: asked for; then the sweep's next gun.
    ASSERT_EQ(q.size(), 2u);
    // Order matters: first the request for the rider, whose own link does not lead back to the
    // gun, then the request that carries the sweep to the next gun.
    EXPECT_EQ(q[0].payload, u16s({dcb_Index(rider)}));
    EXPECT_EQ(q[1].payload, u16s({dcb_Index(gun2)}));
    EXPECT_EQ(mount_SweepCounter, dcb_Index(gun2) - DCB_POOL_BASE[1]);
    // The last gun answered: the sweep ends.
    const Bytes m2 = u16s({dcb_Index(gun2), 0, 0, 0});
    mount_OnLinkState(nullptr, m2.data(), 8);
    EXPECT_EQ(mount_SweepCounter, MOUNT_SWEEP_IDLE);
    // A link state that names objects past the pools is dropped.
    const Bytes bad = u16s({dcb_Index(gun), 0, 0, 4000});
    mount_OnLinkState(nullptr, bad.data(), 8);
    EXPECT_EQ(gun->user, rider);
}

TEST_F(Mount, a_client_makes_the_host_s_links_and_a_local_gunner_s_weapon_waits_chained)
{
    // A weapon state on the stack, set to running so that the change to chained can be seen. The
    // rider points at it, so it must outlive the calls below.
    WeaponState mine{};
    mine.phase = WP_RUNNING;
    rider->weapon = &mine;
    obj_Player = rider;
    const Bytes on = six(dcb_Index(rider), dcb_Index(gun), 1, 2);
    mount_OnAttached(nullptr, on.data(), 6);
    EXPECT_EQ(mine.phase, WP_CHAINED);
    EXPECT_EQ(rider->used, gun);
    EXPECT_EQ(rider->weapon, ewep_GetWeaponSlot(gun));
    mount_OnAttached(nullptr, on.data(), 6); // forced: the host decided
    EXPECT_EQ(gun->user, rider);
    const Bytes off = six(dcb_Index(rider), dcb_Index(gun), 0, 2);
    mount_OnReleased(nullptr, off.data(), 6);
    EXPECT_EQ(rider->used, nullptr);
    EXPECT_EQ(gun->user, nullptr);
    // The second link arrives while the rider already holds the gun's weapon. Had that call saved
    // the current weapon again, the gun's slot would come back here in place of the rider's own.
    EXPECT_EQ(rider->weapon, &mine) << "its own weapon back, also after a repeated link";
    const Bytes bad = six(dcb_Index(rider), 5000, 0, 2);
    mount_OnAttached(nullptr, bad.data(), 6);
    EXPECT_EQ(rider->used, nullptr) << "an object past the pools";
    // obj_Player is a global; left set, it would point at this test's rider after the world is
    // torn down.
    obj_Player = nullptr;
}

TEST_F(Mount, the_use_key_releases_a_gun_as_kind_2_a_vehicle_as_kind_1_a_seat_as_kind_0)
{
    dcb* truck = make(2000, 3, 0, 0);
    struct Case {
        const char* what;
        dcb* used;
        bool seated;
        dcb* object;
        uint8_t kind;
    };
    // The vehicle and the seat rows use the same truck. What differs is the tie, the used pointer
    // or a seat, so the kind is shown to follow from the tie and not from the object.
    for (const Case& c : {Case{"gun", gun, false, gun, 2}, Case{"vehicle", truck, false, truck, 1},
                          Case{"seat", nullptr, true, truck, 0}}) {
        // Empties the client's queue, so the count of 1 below holds for each row by itself.
        client_Reset();
        rider->used = c.used;
        if (c.seated) {
            // The seat is taken by a direct call, which accepts point 1. The host's request check
            // refuses that point for an object of the same type, so a request could not set this
            // up.
            ASSERT_EQ(person_TakeSeat(rider, truck, 1), 1);
        }
        mount_Use(rider);
        const std::vector<Sent> q = ofType(client_Queue, 39);
        ASSERT_EQ(q.size(), 1u) << c.what;
        EXPECT_EQ(q[0].payload, six(dcb_Index(rider), dcb_Index(c.object), 0, c.kind)) << c.what;
        // The use key asks for a release; the ties are undone by hand so that the next row starts
        // from a free rider.
        rider->used = nullptr;
        person_LeaveSeat(rider, truck);
    }
}

// ---- the emplaced gun

class Gun : public Mount {
protected:
    void SetUp() override
    {
        Mount::SetUp();
        dir.write("weapon.def",
                  dkdef_Build(dkdef_Lines({"weapon WPN_MG", "  startrounds 100", "  targetyawrange 45",
                                           "  targetpitchmax 20", "  targetpitchmin 10", "  flags Emplaced", "end"}),
                              def_GetSeed()));
        // Clearing before loading leaves WPN_MG from the file just written as the definition the
        // tests work with.
        weapon_ClearDefs();
        weapon_LoadDefs("weapon.def");
        std::snprintf(items_Get(static_cast<int32_t>(gun->item))->primaryWeapon, 16, "WPN_MG");
        // Mount::SetUp has run this once already, before the item named WPN_MG. It must run again
        // to pick up the definition and its 100 rounds.
        ewep_Init(gun);
    }
};

// Without model points the gun itself is the muzzle and the camera; the rider's fire
// pose comes from the gun, not from the rider's eye.
TEST_F(Gun, a_rider_fires_and_looks_from_the_gun_it_works)
{
    constexpr int32_t U = 65536;
    gun->pos = {{3 * U, 4 * U, 5 * U}, {0x10000000u, 0x2000000u, 7}};
    rider->pos = {{1 * U, 1 * U, 0}, {0x30000000u, 0, 0}};
    // About 0.7 of a unit (45875 / 65536). The rider stands at height 0, so the pose's height
    // equals the eye offset.
    rider->eye[2] = 0xb333;
    Placement pose{};
    obj_GetWeaponPose(rider, nullptr, &pose);
    EXPECT_EQ(pose.pos.z, 0xb333) << "a rider on no gun fires from its eye";
    EXPECT_EQ(pose.ang[0], 0x30000000u);
    // Setting the used pointer alone, without attaching, is enough to change the source of the
    // pose.
    rider->used = gun;
    obj_GetWeaponPose(rider, nullptr, &pose);
    EXPECT_EQ(pose.pos.x, 3 * U);
    EXPECT_EQ(pose.pos.y, 4 * U);
    EXPECT_EQ(pose.pos.z, 5 * U);
    EXPECT_EQ(pose.ang[0], 0x10000000u);
    EXPECT_EQ(pose.ang[1], 0x2000000u);
    Placement camera{};
    ewep_CameraPlacement(&camera, rider);
    EXPECT_EQ(camera.pos.y, 4 * U);
    EXPECT_EQ(camera.ang[2], 7u);
    rider->used = nullptr;
    Placement untouched{{9, 9, 9}, {9, 9, 9}};
    ewep_CameraPlacement(&untouched, rider);
    EXPECT_EQ(untouched.pos.x, 9) << "no gun in use: nothing to place";
}

TEST_F(Gun, its_rounds_start_full_are_used_added_and_set_within_the_store)
{
    ASSERT_NE(ewep_GetWeaponSlot(gun)->def, nullptr);
    EXPECT_EQ(ewep_GetRounds(gun, 7), 100);
    // Each result feeds the next: 100 - 30 = 70, 70 - 500 stops at 0, 0 + 40 = 40, 40 + 400 stops
    // at the 100 of startrounds.
    EXPECT_EQ(ewep_UseRounds(30, gun), 70);
    EXPECT_EQ(ewep_UseRounds(500, gun), 0);
    EXPECT_EQ(ewep_AddRounds(gun, 40), 40);
    EXPECT_EQ(ewep_AddRounds(gun, 400), 100);
    EXPECT_EQ(ewep_SetRounds(gun, 1000), 100);
    EXPECT_EQ(ewep_SetRounds(gun, 12), 12);
    // Written straight into the state. A count of -1 is not counted with: using, adding and
    // setting all leave it as it is.
    ewep_State(gun)->rounds = -1;
    EXPECT_EQ(ewep_UseRounds(5, gun), -1);
    EXPECT_EQ(ewep_AddRounds(gun, 5), -1);
    EXPECT_EQ(ewep_SetRounds(gun, 5), -1);
    EXPECT_EQ(ewep_GetRounds(gun, 0), -1);
}

TEST_F(Gun, a_gun_without_weapon_keeps_0_rounds)
{
    dcb* bare = make(4130, 8, 0, 0); // an item that names no weapon
    ewep_Init(bare);
    EXPECT_EQ(ewep_GetWeaponSlot(bare)->def, nullptr);
    // Without a definition there is no startrounds to fill up to, so the 10 rounds are cut to 0.
    EXPECT_EQ(ewep_AddRounds(bare, 10), 0);
    EXPECT_EQ(ewep_SetRounds(bare, 10), 0);
}

TEST_F(Gun, the_user_s_heading_is_pulled_back_to_the_gun_s_arc)
{
    ASSERT_EQ(ewep_Attach(rider, gun, 0, 0), 1);
    gun->pos.ang[0] = 0x40000000;
    // One degree as a binary angle: 2^32 / 360 = 11930464.7, cut to a whole number.
    const uint32_t deg = 11930464;
    struct Case {
        uint32_t userHeading;
        uint32_t wantHeading;
    };
    // Inside the 45 degree arc the user turns freely; beyond it the user is held at the limit.
    for (const Case& c :
         {Case{0x40000000 - 30 * deg, 0x40000000 - 30 * deg}, Case{0x40000000 + 30 * deg, 0x40000000 + 30 * deg}}) {
        rider->pos.ang[0] = c.userHeading;
        ewep_Event(gun, 0, 0);
        ewep_Update(gun);
        EXPECT_EQ(rider->pos.ang[0], c.wantHeading);
    }
    // 80 degrees off is 35 past the limit, so the user ends at the edge of the arc. The gun's
    // heading is 90 degrees, so the subtraction does not wrap.
    rider->pos.ang[0] = 0x40000000 - 80 * deg;
    ewep_Event(gun, 0, 0);
    ewep_Update(gun);
    const uint32_t yawMax = weapon_GetDef(weapon_FindByName("WPN_MG"))->targetYawMax;
    EXPECT_EQ(rider->pos.ang[0], 0x40000000 - yawMax);
    // 45 * deg is 536870880, while an exact eighth of a turn is 536870912. A tolerance of 2
    // therefore also fixes the loader's degree factor to the cut value.
    EXPECT_NEAR(static_cast<double>(yawMax), 45.0 * deg, 2.0);
}

TEST_F(Gun, after_the_last_shot_the_barrel_turns_for_59_updates_slower_each_time)
{
    ewep_GetWeaponSlot(gun)->firstShot = 1;
    ewep_Update(gun); // the counter runs out: countdown 60, then 59 and the first step of the spin
    uint16_t last = ewep_State(gun)->spin;
    EXPECT_EQ(last, 32 * 59);
    int32_t steps = 1, lastStep = 32 * 59;
    // 80 updates are more than the 58 steps left, so the loop also covers the barrel standing
    // still, where now equals last and nothing is counted.
    for (int32_t i = 0; i < 80; ++i) {
        ewep_Update(gun);
        const uint16_t now = ewep_State(gun)->spin;
        if (now != last) {
            // The cast keeps the difference right modulo 65536, should the 16-bit spin pass its
            // end.
            const int32_t step = static_cast<uint16_t>(now - last);
            EXPECT_LT(step, lastStep);
            lastStep = step;
            ++steps;
        }
        last = now;
    }
    EXPECT_EQ(steps, 59);
}

TEST_F(Gun, a_local_player_takes_the_gun_s_weapon_and_gets_its_own_back)
{
    WeaponState mine{};
    rider->weapon = &mine;
    obj_Player = rider;
    ASSERT_EQ(ewep_Attach(rider, gun, 0, 0), 1);
    EXPECT_EQ(rider->weapon, ewep_GetWeaponSlot(gun));
    EXPECT_EQ(ewep_GetWeaponSlot(gun)->owner, rider);
    EXPECT_EQ(ewep_Attach(rider, gun, 0, 0), 0) << "already on it";
    ASSERT_EQ(ewep_Detach(rider, gun), 1);
    EXPECT_EQ(rider->weapon, &mine);
    EXPECT_EQ(rider->used, nullptr);
    EXPECT_EQ(gun->user, nullptr);
    obj_Player = nullptr;
}

// No fixture here, so the test sets each global it depends on and puts the multiplayer flag and
// the skill back to 0 at the end.
TEST(EwepSkill, single_player_skill_follows_the_difficulty)
{
    net_MultiplayerGame = 0;
    net_Difficulty = 1;
    EXPECT_EQ(ewep_AiSkill(), 2);
    net_Difficulty = 0;
    EXPECT_EQ(ewep_AiSkill(), 1);
    net_MultiplayerGame = 1;
    net_AiSkill = 0;
    EXPECT_EQ(ewep_AiSkill(), 1);
    // The difficulty is still 0, which would give 1, so the 2 comes from net_AiSkill, with 9 held
    // at the top value.
    net_AiSkill = 9;
    EXPECT_EQ(ewep_AiSkill(), 2);
    net_MultiplayerGame = 0;
    net_AiSkill = 0;
}

} // namespace
