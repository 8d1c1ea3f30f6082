/*
 * Steps a weapon's state machine one update at a time and checks the states, round counts and view
 * offsets that result. The fixture makes one body the local player with a slot block of its own;
 * give puts a weapon in its slot and makes it current, and run steps it and records the state
 * after each step. A request only queues a state in next, and a later step enters it, so most
 * tests step once to settle in idle before they ask for anything. run also plays the server's part
 * by calling weapon_Reload once a reload's main work is done.
 */
#include "terrain_fx/sky/sky.h"
#include "world/weapons/tests/weapons_fixture.h"

using weapontest::Weapons;

namespace {

// The local player's body holding a weapon of the test file in its slot block;
// this machine is a client, so reloads go to the local block.
class WeaponStates : public Weapons {
protected:
    WeaponSlots slots{};
    // The body is a member of the fixture, so its address holds for the whole test; obj_Player,
    // the slot block and the weapon's owner all point at it.
    dcb bodyRecord{};
    dcb* body = nullptr;

    void SetUp() override
    {
        // Has to come first: the base assigns a fresh player_State, which would drop the slots
        // pointer set below.
        Weapons::SetUp();
        net_OwnsSimulation = 0;
        // Heights are in 1/65536 units. A level of -100 keeps the body above water, so only the
        // test that raises the level meets the water rule.
        sky_WaterLevel = -100 * 65536;
        bodyRecord = templ(104999);
        body = &bodyRecord;
        obj_Player = body;
        player_State.slots = &slots;
        wpnslots_Clear(&slots, body);
    }
    void TearDown() override
    {
        // These globals outlive the test, so the values changed in SetUp are put back for the
        // tests that follow.
        sky_WaterLevel = 0;
        net_OwnsSimulation = 1;
        Weapons::TearDown();
    }
    // The weapon's state in its slot, made current.
    WeaponState* give(const char* name)
    {
        // Category and rank choose the slot, so weapons that differ in either can stand in the
        // block together. A null result leaves the current weapon as it was.
        WeaponState* w = wpnslots_InitSlot(&slots, weapon_FindDefByName(name), body);
        if (w)
            body->weapon = w;
        return w;
    }
    // Empty idle leaves for idle, which asks for empty idle again while too few rounds are carried.
    // Steps the weapon, reloading where the server would (after the reload's main work);
    // the states after each step.
    std::vector<int32_t> run(WeaponState* w, int32_t steps, bool serverReloads = true)
    {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < steps; ++i) {
            // Remembers whether the reload's work was already done before this step. SWAPPER stays
            // in reload for a delay of 10 after its work, and without this check each of those
            // steps would reload again.
            const bool before = w->state == WS_RELOAD && w->phase == WP_DONE;
            weapon_StepState(w);
            // Slots are numbered category * 7 + rank, so SWAPPER (category 1, rank 0) reloads slot
            // 7.
            if (serverReloads && !before && w->state == WS_RELOAD && w->phase == WP_DONE)
                weapon_Reload(body, w->def->category * WEAPON_RANKS + w->def->rank);
            states.push_back(w->state);
        }
        return states;
    }
};

// Weapons of one category have different ranks, so none shares a slot. Actions not given here get
// zero delays. Where two ends follow each other, the first closes the action and the second the
// weapon.
const std::vector<std::string> kGuns = {
    "weapon RIFLE",
    "clipsize 3",
    "ammoclass CLASS_556MM 1",
    "end",
    "weapon BURSTER",
    "rank 1",
    "clipsize 10",
    "ammoclass CLASS_556MM 1",
    "flags Burst",
    "end",
    "weapon SLOW",
    "rank 2",
    "clipsize 3",
    "ammoclass CLASS_556MM 1",
    "action fire",
    "delaystart 5",
    "end",
    "end",
    "weapon FROG",
    "rank 3",
    "clipsize 3",
    "ammoclass CLASS_556MM 1",
    "flags Underwater",
    "end",
    "weapon SWAPPER",
    "category 1",
    "clipsize 3",
    "ammoclass CLASS_9mm 1",
    "action switchfrom",
    "delay 1",
    "end",
    "action switchto",
    "delay 1",
    "end",
    "action reload",
    "delaystart 5",
    "delay 10",
    "end",
    "end",
    "weapon PISTOL",
    "category 2",
    "clipsize 8",
    "ammoclass CLASS_9mm 1",
    "action switchto",
    "delay 1",
    "end",
    "end",
};

TEST_F(WeaponStates, a_fire_action_with_no_start_delay_fires_on_the_update_the_state_is_entered)
{
    loadWeapons(kGuns);
    WeaponState* w = give("RIFLE");
    ASSERT_NE(w, nullptr);
    w->clipRounds = 3;
    weapon_StepState(w); // idle's main work happens at once
    EXPECT_EQ(w->phase, WP_DONE);
    ASSERT_EQ(weapon_RequestFire(w), 1);
    weapon_StepState(w);
    EXPECT_EQ(w->state, WS_FIRE);
    EXPECT_EQ(w->clipRounds, 2);
    // The state still reads fire after the shot; recoil is queued and entered on the next step.
    EXPECT_EQ(w->next, WS_RECOIL);
    EXPECT_EQ(weapon_RequestFire(w), 0); // not automatic: only in idle
}

TEST_F(WeaponStates, a_fire_action_with_start_delay_5_fires_5_updates_later)
{
    loadWeapons(kGuns);
    WeaponState* w = give("SLOW");
    w->clipRounds = 3;
    weapon_StepState(w);
    weapon_RequestFire(w);
    weapon_StepState(w); // entered
    // The step that enters fire does not count towards the delay: four more leave the clip at 3,
    // and the fifth takes the round.
    for (int i = 0; i < 4; ++i) {
        weapon_StepState(w);
        EXPECT_EQ(w->clipRounds, 3) << i;
    }
    weapon_StepState(w);
    EXPECT_EQ(w->clipRounds, 2);
}

struct Trace {
    const char* what;
    const char* weapon;
    // Rounds in the clip, and rounds carried of class 6 (CLASS_556MM), before the first step.
    int32_t loaded, carried;
    // Whether fire is requested, once, after the first step.
    bool fire;
    std::vector<int32_t> states; // after each step, the first step from a fresh state
    int32_t loadedAfter, carriedAfter;
};

class WeaponTraces : public WeaponStates, public ::testing::WithParamInterface<Trace> {};

TEST_P(WeaponTraces, pass_through_their_states)
{
    const Trace& t = GetParam();
    loadWeapons(kGuns);
    WeaponState* w = give(t.weapon);
    ASSERT_NE(w, nullptr);
    w->clipRounds = t.loaded;
    player_State.carried[6] = t.carried;
    // The fixture zeroes the carry limits and kGuns sets none; 1000 keeps the cap away from the
    // counts under test.
    weapon_ClassLimits[6] = 1000;
    // The first step does idle's work, so the fire request below finds the weapon in idle.
    std::vector<int32_t> states = run(w, 1);
    if (t.fire)
        weapon_RequestFire(w);
    // One state is already recorded, so a trace needs at least one entry.
    const std::vector<int32_t> more = run(w, static_cast<int32_t>(t.states.size()) - 1);
    states.insert(states.end(), more.begin(), more.end());
    EXPECT_EQ(states, t.states);
    EXPECT_EQ(w->clipRounds, t.loadedAfter);
    EXPECT_EQ(player_State.carried[6], t.carriedAfter);
}

// States are 0 idle, 1 empty idle, 2 fire, 3 recoil, 4 reload, 5 empty. A reload starts only when
// a full clip of 3 is carried: with 50 carried the clip goes 1, 0, 3 and 47 remain, while with 2
// carried the weapon goes to empty idle and keeps the 2.
const Trace kTraces[] = {
    {"one_shot_per_request", "RIFLE", 3, 0, true, {0, 2, 3, 0, 0}, 2, 0},
    {"a_burst_fires_three_rounds", "BURSTER", 10, 0, true, {0, 2, 3, 2, 3, 2, 3, 0, 0}, 7, 0},
    {"the_last_round_then_reload_with_enough_carried", "RIFLE", 1, 50, true, {0, 2, 3, 4, 0, 0}, 3, 47},
    {"the_last_round_then_empty_idle_with_too_few_carried", "RIFLE", 1, 2, true, {0, 2, 3, 1, 0}, 0, 2},
    {"an_empty_weapon_with_rounds_carried_reloads_from_idle", "RIFLE", 0, 5, false, {0, 4, 0, 0}, 3, 2},
    {"an_empty_weapon_without_enough_carried_idles_empty", "RIFLE", 0, 2, false, {0, 1, 0}, 0, 2},
};
// GoogleTest builds the test's name from what, so each must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(States, WeaponTraces, ::testing::ValuesIn(kTraces),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WeaponStates, under_water_a_weapon_without_underwater_goes_empty_then_empty_idle)
{
    loadWeapons(kGuns);
    sky_WaterLevel = 10 * 65536;
    for (const char* name : {"RIFLE", "FROG"}) {
        wpnslots_Clear(&slots, body);
        WeaponState* w = give(name);
        w->clipRounds = 3;
        run(w, 1);
        weapon_RequestFire(w);
        const std::vector<int32_t> states = run(w, 3);
        if (std::string(name) == "RIFLE") {
            // RIFLE enters fire but spends nothing: it goes on to empty and empty idle with all 3
            // rounds still loaded.
            EXPECT_EQ(states, (std::vector<int32_t>{2, 5, 1}));
            EXPECT_EQ(w->clipRounds, 3);
        } else {
            EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 0}));
            EXPECT_EQ(w->clipRounds, 2);
        }
    }
}

TEST_F(WeaponStates, lowering_and_raising_move_the_offset_by_30_and_swap_on_the_32nd_update)
{
    loadWeapons(kGuns);
    WeaponState* old = give("SWAPPER");
    WeaponState* next = wpnslots_InitSlot(&slots, weapon_FindDefByName("PISTOL"), body);
    ASSERT_NE(next, nullptr);
    old->clipRounds = 3;
    // A loaded clip keeps idle from turning into a reload, so no server reload is needed here.
    run(old, 1, false);
    player_State.pendingWeapon = next;
    weapon_RequestPutAway(old);
    std::vector<int32_t> offsets;
    int32_t swappedAt = 0;
    // The limit of 40 ends the loop even if the swap never happens.
    for (int32_t u = 1; u <= 40 && !swappedAt; ++u) {
        weapon_StepState(old);
        offsets.push_back(player_State.viewRaiseOffset);
        if (body->weapon == next)
            swappedAt = u;
    }
    EXPECT_EQ(swappedAt, 32);
    ASSERT_EQ(offsets.size(), 32u);
    // Update 2 gives -30 and update 31 gives -900, thirty moves of 30. Update 32 makes the swap
    // and leaves the offset at -900 for the next weapon to rise from.
    for (int32_t u = 2; u <= 31; ++u)
        EXPECT_EQ(offsets[u - 1], -30 * (u - 1)) << u;
    EXPECT_EQ(offsets[31], -900);
    EXPECT_EQ(player_State.pendingWeapon, nullptr);
    // words5[0] of the body holds the table index of the weapon in hand.
    EXPECT_EQ(static_cast<int32_t>(body->words5[0]), weapon_FindByName("PISTOL"));
    EXPECT_EQ(next->next, WS_SWITCHTO);

    // Set so that the check at the end can see the finished raise clear it.
    player_State.zoom = 1;
    int32_t raisedAt = 0;
    for (int32_t u = 1; u <= 40 && !raisedAt; ++u) {
        weapon_StepState(next);
        if (u >= 2 && u <= 31) {
            EXPECT_EQ(player_State.viewRaiseOffset, -900 + 30 * (u - 1)) << u;
        }
        // The offset is back at 0 on update 31, but the raise counts as over only once the delay
        // has run out too, on update 32.
        if (next->state == WS_SWITCHTO && next->phase == WP_DONE && next->raiseOffset == 0 && next->delay == 0 && u > 1)
            raisedAt = u;
    }
    EXPECT_EQ(raisedAt, 32);
    EXPECT_EQ(player_State.viewRaiseOffset, 0);
    EXPECT_EQ(player_State.zoom, 0);
}

TEST_F(WeaponStates, a_weapon_of_another_owner_finishing_its_raise_leaves_the_players_view_alone)
{
    loadWeapons(kGuns);
    dcb otherRecord = templ(104999, 5, 0, 0);
    dcb* other = &otherRecord;
    WeaponState w{};
    weapon_InitState(&w, weapon_FindDefByName("PISTOL"), other);
    w.next = WS_SWITCHTO;
    // Marker values: a write to the player's view by this weapon would change them.
    player_State.viewRaiseOffset = -123;
    player_State.zoom = 1;
    // More than the 32 updates a raise of this weapon takes.
    for (int32_t u = 0; u < 40; ++u)
        weapon_StepState(&w);
    EXPECT_EQ(w.raiseOffset, 0);
    EXPECT_EQ(player_State.viewRaiseOffset, -123);
    EXPECT_EQ(player_State.zoom, 1);
}

TEST_F(WeaponStates, a_switch_asked_during_a_reload_waits_for_the_reload_then_cuts_its_delay)
{
    loadWeapons(kGuns);
    WeaponState* w = give("SWAPPER");
    player_State.carried[8] = 10;
    weapon_ClassLimits[8] = 100;
    run(w, 2); // idle, then reload entered (empty clip, rounds carried)
    ASSERT_EQ(w->state, WS_RELOAD);
    weapon_RequestPutAway(w); // before the reload's work: refused
    EXPECT_EQ(w->next, WS_IDLE);
    run(w, 5); // the reload's work happens on the fifth update
    EXPECT_EQ(w->phase, WP_DONE);
    EXPECT_EQ(w->clipRounds, 3);
    EXPECT_EQ(player_State.carried[8], 7);
    EXPECT_GT(w->delay, 0);
    // Once the rounds are in, the request is accepted and the rest of the delay of 10 is dropped,
    // so a single step enters switchfrom.
    weapon_RequestPutAway(w);
    run(w, 1);
    EXPECT_EQ(w->state, WS_SWITCHFROM);
    EXPECT_EQ(w->clipRounds, 3); // the loaded rounds stay with the weapon
}

TEST_F(WeaponStates, requests_and_the_fire_check)
{
    loadWeapons(kGuns);
    WeaponState* w = give("RIFLE");
    weapon_RequestReload(w);
    EXPECT_EQ(w->next, WS_RELOAD);
    w->next = WS_FIRE;
    weapon_RequestReload(w);
    EXPECT_EQ(w->next, WS_FIRE); // only when nothing else is next
    // A rank switch replaces the queued fire, where the reload request above had to give way to
    // it.
    weapon_RequestSwitchRank(w);
    EXPECT_EQ(w->next, WS_SWITCHRANK);
    EXPECT_EQ(w->delay, 0);
    w->clipRounds = 0;
    w->next = WS_IDLE;
    // With an empty clip the check refuses the shot and queues the empty state itself.
    EXPECT_EQ(weapon_CheckFire(w, body), 0);
    EXPECT_EQ(w->next, WS_EMPTY);
    w->clipRounds = 1;
    EXPECT_EQ(weapon_CheckFire(w, body), 1);
    EXPECT_EQ(weapon_CheckFire(nullptr, body), 0);
    WeaponState empty{};
    weapon_StepState(&empty); // no weapon: nothing
    EXPECT_EQ(empty.phase, WP_FRESH);
}

} // namespace
