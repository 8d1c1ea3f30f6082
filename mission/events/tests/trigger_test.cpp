// Every trigger class and sub-type on a small mission, the fact tables and the
// box link pass.
#include "mission/events/tests/events_fixture.h"

#include "ai/heli/farp.h"
#include "ui/hud/hud.h"

#include <string>

using namespace eventtest;

namespace {

// Persons 11 (at 5,5) and 12 (at 50,50) in group 5, vehicle 21 in group 6 (at 20,20);
// box 1 from (0,0) to (10,10); box 2 two markers sharing x; group 7 never had members.
DkBmsMission smallMission()
{
    // The markers of boxes 1 and 2 alternate, so linking a box has to pass over the other's
    // markers: box 1 is found at pool indices 0 and 2. Of group 5's two persons one stands inside
    // box 1 and one outside, which lets a case tell one member from the whole group.
    DkBmsMission m;
    m.organics = {object(kPerson, 11, 5, 5, 5), object(kPerson, 12, 5, 50, 50)};
    m.items = {object(kVehicle, 21, 6, 20, 20)};
    m.markers = {marker(kBoxMarker, 1, 0, 0), marker(kBoxMarker, 2, 30, 30), marker(kBoxMarker, 1, 10, 10),
                 marker(kBoxMarker, 2, 30, 40)};
    return m;
}

// Declared ahead because Case holds a pointer to a function that takes the fixture, while the
// fixture takes Case as its parameter.
struct Triggers;
using Setup = void (*)(Triggers& f);

// One question: the trigger to load, what to change once the mission is loaded, and the answer
// expected from event_CombineTriggers.
struct Case {
    const char* name;
    DkBmsTrigger trigger;
    Setup setup;
    int32_t result;
};

// The HUD setting and the rearming mark are globals that some cases change, so both get a known
// value before each case. The HUD is also put back afterwards, for tests that do not use this
// fixture.
struct Triggers : Events, ::testing::WithParamInterface<Case> {
    void SetUp() override
    {
        Events::SetUp();
        hud_SetEnabled(3);
        farp_PlayerRearming = 0;
    }
    void TearDown() override
    {
        hud_SetEnabled(3);
        Events::TearDown();
    }
    // The flag marks the object as dead; the recount then brings the groups' living numbers in
    // line with it. The questions about living and lost members depend on both steps.
    void kill(uint32_t id)
    {
        byId(id)->flags |= DCB_DEAD;
        group_CountLiving();
    }
};

// For questions that the mission answers as loaded. The test calls setup without a check, so a row
// must name a function and not a null pointer.
void none(Triggers&) {}

TEST_P(Triggers, answer_their_question)
{
    const Case c = GetParam();
    DkBmsMission m = smallMission();
    // Event 0 holds the question. Event 1 is empty and serves as the target of the class 3 cases,
    // so index 1 is valid there and index 2 lies just outside.
    ASSERT_EQ(load(m, {event({c.trigger}, {}), event({}, {})}), 1);
    // Runs after the load, because the set-ups look up objects by id and write to events that do
    // not exist before it.
    c.setup(*this);
    // Through the combination, which takes the working copy of the player-action word.
    EXPECT_EQ(event_CombineTriggers(&ev(0)), c.result);
}

// Class 1 asks about the group in a. The order of a pair counts: 5 spotting 6 does not answer for
// 6 spotting 5. Sub-type 4 is true for group 7, which has no members, but false for 64, one past
// the last group. One member is enough for in_box, since person 12 stands outside. Box 2 has no
// width, as both its markers have x 30, so person 11 at (30, 35), right between them, is not in
// it.
INSTANTIATE_TEST_SUITE_P(
    Group, Triggers,
    ::testing::Values(
        Case{"spotted_group", trig(1, 1, 5, 6), [](Triggers&) { event_NoteGroupSpottedGroup(5, 6); }, 1},
        Case{"spotted_group_the_other_way", trig(1, 1, 6, 5), [](Triggers&) { event_NoteGroupSpottedGroup(5, 6); }, 0},
        Case{"engaged_group", trig(1, 2, 5, 6), [](Triggers&) { event_NoteGroupEngagedGroup(5, 6); }, 1},
        Case{"alert_red", trig(1, 3, 5), [](Triggers&) { group_Table[5].alert = GROUP_RED; }, 1},
        Case{"alert_yellow_is_not_red", trig(1, 3, 5), [](Triggers&) { group_Table[5].alert = GROUP_YELLOW; }, 0},
        Case{"none_living_in_a_group_that_never_had_members", trig(1, 4, 7), none, 1},
        Case{"none_living_while_one_lives", trig(1, 4, 5), [](Triggers& f) { f.kill(11); }, 0},
        Case{"none_living_once_all_died", trig(1, 4, 5),
             [](Triggers& f) {
                 // Group 5 has two members; the case above shows that one death does not make this
                 // question true.
                 f.kill(11);
                 f.kill(12);
             },
             1},
        Case{"none_living_outside_the_groups", trig(1, 4, 64), none, 0}, Case{"some_living", trig(1, 5, 5), none, 1},
        Case{"lost_at_least_1", trig(1, 6, 5, 1), [](Triggers& f) { f.kill(11); }, 1},
        Case{"lost_at_least_2", trig(1, 6, 5, 2), [](Triggers& f) { f.kill(11); }, 0},
        Case{"reached_waypoint", trig(1, 7, 5, 3, 4), [](Triggers&) { event_SetGroupFlag(5, 3, 4); }, 1},
        Case{"reached_another_waypoint", trig(1, 7, 5, 3, 5), [](Triggers&) { event_SetGroupFlag(5, 3, 4); }, 0},
        Case{"sub_type_8_is_false", trig(1, 8, 5), none, 0}, Case{"all_living", trig(1, 9, 5), none, 1},
        Case{"not_all_living", trig(1, 9, 5), [](Triggers& f) { f.kill(12); }, 0},
        Case{"in_box", trig(1, 10, 5, 1), none, 1},
        Case{"in_a_box_whose_markers_share_x", trig(1, 10, 5, 2),
             [](Triggers& f) { f.byId(11)->pos.pos = {30 * U, 35 * U, 0}; }, 0},
        Case{"vehicle_group_not_in_box", trig(1, 10, 6, 1), none, 0},
        Case{"carries_group", trig(1, 11, 5, 6), [](Triggers& f) { f.byId(11)->carried = f.byId(21); }, 1},
        Case{"living_at_least_2", trig(1, 12, 5, 2), none, 1}, Case{"living_at_least_3", trig(1, 12, 5, 3), none, 0},
        Case{"hit_group", trig(1, 13, 5, 6), [](Triggers&) { event_NoteGroupHitGroup(5, 6); }, 1},
        Case{"alert_yellow", trig(1, 14, 5), [](Triggers&) { group_Table[5].alert = GROUP_YELLOW; }, 1},
        Case{"engaged_object", trig(1, 15, 5, 21), [](Triggers&) { event_NoteGroupEngagedObject(5, 21); }, 1},
        Case{"spotted_object", trig(1, 16, 5, 21), [](Triggers&) { event_NoteGroupSpottedObject(5, 21); }, 1},
        Case{"hit_object", trig(1, 17, 5, 21), [](Triggers&) { event_NoteGroupHitObject(5, 21); }, 1},
        Case{"hit_another_object", trig(1, 17, 5, 22), [](Triggers&) { event_NoteGroupHitObject(5, 21); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Class 2 asks about one object by mission id. An id that finds nothing, such as 0 or 99, counts
// as dead. Damage is measured down from the full 100: at 70 points a threshold of 30 is met and 31
// is not, and a threshold of 0 is met without damage. The alert is read from aidata, 2 for red and
// 1 for yellow; vehicle 21 has no aidata and answers 0.
INSTANTIATE_TEST_SUITE_P(
    Object, Triggers,
    ::
        testing::Values(Case{"spotted_group", trig(2, 1, 11, 6), [](Triggers&) { event_NoteObjectSpottedGroup(11, 6); },
                             1},
                        Case{"engaged_group", trig(2, 2, 11, 6), [](Triggers&) { event_NoteObjectEngagedGroup(11, 6); },
                             1},
                        Case{"alert_red", trig(2, 3, 11), [](Triggers& f) { f.byId(11)->aidata->alert = 2; }, 1},
                        Case{"alert_red_of_a_vehicle_without_aidata", trig(2, 3, 21), none, 0},
                        Case{"dead", trig(2, 4, 11), [](Triggers& f) { f.kill(11); }, 1},
                        Case{"dead_while_alive", trig(2, 4, 11), none, 0},
                        Case{"dead_for_id_0", trig(2, 4, 0), none, 1},
                        Case{"dead_for_a_missing_object", trig(2, 4, 99), none, 1},
                        Case{"alive", trig(2, 5, 21), none, 1},
                        Case{"damaged_by_30", trig(2, 6, 11, 30), [](Triggers& f) { f.byId(11)->hp = 70; }, 1},
                        Case{"damaged_by_31", trig(2, 6, 11, 31), [](Triggers& f) { f.byId(11)->hp = 70; }, 0},
                        Case{"damaged_by_0_at_full_health", trig(2, 6, 11, 0), none, 1},
                        Case{"reached_waypoint", trig(2, 7, 11, 3, 4), [](Triggers&) { event_SetObjectFlag(11, 3, 4); },
                             1},
                        Case{"undamaged", trig(2, 9, 11), none, 1},
                        Case{"undamaged_after_a_hit", trig(2, 9, 11), [](Triggers& f) { f.byId(11)->hp = 99; }, 0},
                        Case{"in_box", trig(2, 10, 11, 1), none, 1},
                        Case{
                            "on_the_box_edge",
                            trig(2, 10, 12, 1),
                            [](Triggers& f) {
                                // For box 1, x 10 is the far edge and y 0 the near one, so this
                                // covers both limits: a position on the edge counts as inside.
                                f.byId(12)->pos.pos = {10 * U, 0, 0};
                            },
                            1},
                        Case{"outside_the_box", trig(2, 10, 12, 1), none, 0},
                        Case{"carries_group", trig(2, 11, 11, 6), [](Triggers& f) { f.byId(11)->carried = f.byId(21); },
                             1},
                        Case{"hit_points_at_least_100", trig(2, 12, 11, 100), none, 1},
                        Case{"hit_points_at_least_101", trig(2, 12, 11, 101), none, 0},
                        Case{"hit_group", trig(2, 13, 11, 6), [](Triggers&) { event_NoteObjectHitGroup(11, 6); }, 1},
                        Case{"alert_yellow", trig(2, 14, 11), [](Triggers& f) { f.byId(11)->aidata->alert = 1; }, 1},
                        Case{"engaged_object", trig(2, 15, 11, 21),
                             [](Triggers&) { event_NoteObjectEngagedObject(11, 21); }, 1},
                        Case{"spotted_object", trig(2, 16, 11, 21),
                             [](Triggers&) { event_NoteObjectSpottedObject(11, 21); }, 1},
                        Case{"hit_object", trig(2, 17, 11, 21), [](Triggers&) { event_NoteObjectHitObject(11, 21); },
                             1},
                        Case{"hit_object_the_other_way", trig(2, 17, 21, 11),
                             [](Triggers&) { event_NoteObjectHitObject(11, 21); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Classes 3 to 6, and class 8, which is unknown and therefore false. Switch numbers wrap at 32: 33
// & 31 is 1, and the switch word 2 has bit 1 set. Class 6 is true in single player and becomes
// false with option bit 0x20 or in a multiplayer game.
INSTANTIATE_TEST_SUITE_P(
    Mission, Triggers,
    ::testing::Values(Case{"event_fired", trig(3, 0, 1), [](Triggers& f) { f.ev(1).fired = 1; }, 1},
                      Case{"event_fired_with_its_delay_pending", trig(3, 0, 1),
                           [](Triggers& f) {
                               // An event marked as fired does not count while its countdown still
                               // stands at 64, so another event that waits for it is held back by
                               // the delay too.
                               f.ev(1).fired = 1;
                               f.ev(1).delayCountdown = 64;
                           },
                           0},
                      Case{"event_outside_the_array", trig(3, 0, 2), none, 0},
                      Case{"event_negative", trig(3, 0, -1), none, 0},
                      Case{"switch_on", trig(4, 0, 33), [](Triggers&) { game_StartSettings.missionSwitches = 2; }, 1},
                      Case{"switch_off", trig(4, 0, 3), [](Triggers&) { game_StartSettings.missionSwitches = 2; }, 0},
                      Case{"load_parity_set", trig(5, 0), [](Triggers&) { event_LoadParity = 1; }, 1},
                      Case{"load_parity_clear", trig(5, 0), [](Triggers&) { event_LoadParity = 0; }, 0},
                      Case{"single_player_without_rule_0x20", trig(6, 0), none, 1},
                      Case{"single_player_with_rule_0x20", trig(6, 0),
                           [](Triggers&) { game_StartSettings.optionWord |= 0x20; }, 0},
                      Case{"in_multiplayer", trig(6, 0), [](Triggers&) { net_MultiplayerGame = 1; }, 0},
                      Case{"unknown_class", trig(8, 1, 5), none, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Person 11 becomes the player because the case needs an object with aidata, which vehicle 21
// lacks. The whole flag word is replaced, so passing 0x100 leaves 0x200 clear for certain.
void playerWithAidata(Triggers& f, uint32_t flags)
{
    obj_Player = f.byId(11);
    obj_Player->aidata->flags = flags;
}

// Class 7 asks about the player. The view, pilot and jump sub-types test a fixed bit of the
// player-action word: noting 26 answers sub-type 19 but not 20. Sub-type 32 takes the bit number
// from a, wrapped at 32, so 39 means bit 7. Sub-type 33 tests bit 15 + a, so selection 1 is bit 16
// and selection 7 is bit 22. The HUD and rearming questions look at the current state instead.
// Sub-types 17 and 36, on either side of the range, are false.
INSTANTIATE_TEST_SUITE_P(
    Player, Triggers,
    ::testing::Values(
        Case{"aidata_flag_0x200", trig(7, 18), [](Triggers& f) { playerWithAidata(f, 0x200); }, 1},
        Case{"aidata_flag_0x200_clear", trig(7, 18), [](Triggers& f) { playerWithAidata(f, 0x100); }, 0},
        Case{"first_person_view", trig(7, 19), [](Triggers&) { event_NotePlayerAction(26); }, 1},
        Case{"chase_view_not_asked", trig(7, 20), [](Triggers&) { event_NotePlayerAction(26); }, 0},
        Case{"cockpit_view", trig(7, 21), [](Triggers&) { event_NotePlayerAction(28); }, 1},
        Case{"pilot_254", trig(7, 22), [](Triggers&) { event_NotePlayerAction(10); }, 1},
        Case{"pilot_255", trig(7, 23), [](Triggers&) { event_NotePlayerAction(11); }, 1},
        Case{"pilot_256", trig(7, 24), [](Triggers&) { event_NotePlayerAction(12); }, 1},
        Case{"jump", trig(7, 25), [](Triggers&) { event_NotePlayerAction(13); }, 1},
        Case{"hud_turned_off", trig(7, 26), [](Triggers&) { hud_ToggleEnabled(); }, 1},
        Case{"hud_on_is_not_off", trig(7, 26), none, 0},
        Case{"hud_on", trig(7, 27), none, 1},
        Case{"hud_off_is_not_on", trig(7, 27), [](Triggers&) { hud_SetEnabled(0); }, 0},
        Case{"pilot_230", trig(7, 28), [](Triggers&) { event_NotePlayerAction(29); }, 1},
        Case{"pilot_258", trig(7, 29), [](Triggers&) { event_NotePlayerAction(14); }, 1},
        Case{"pilot_257", trig(7, 30), [](Triggers&) { event_NotePlayerAction(15); }, 1},
        Case{"rearming", trig(7, 31), [](Triggers&) { farp_PlayerRearming = 1; }, 1},
        Case{"any_bit_by_number", trig(7, 32, 39), [](Triggers&) { event_NotePlayerAction(7); }, 1},
        Case{"weapon_selection_1_is_bit_16", trig(7, 33, 1), [](Triggers&) { event_NotePlayerAction(16); }, 1},
        Case{"weapon_selection_7_is_bit_22", trig(7, 33, 7), [](Triggers&) { event_NotePlayerAction(22); }, 1},
        Case{"dialog_not_playing", trig(7, 34, 3), none, 1}, Case{"dialog_not_finished", trig(7, 35, 3), none, 0},
        Case{"sub_type_36_is_false", trig(7, 36), none, 0}, Case{"sub_type_17_is_false", trig(7, 17), none, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives the fact-table tests a name of their own; they take no parameter.
struct Facts : Events {};

// A second bit set by the same note would make some trigger true that nothing in the mission
// caused, so the set bits of the tables are counted together.
TEST_F(Facts, one_note_makes_exactly_one_question_true)
{
    event_NoteObjectSpottedGroup(100, 63);
    int32_t set = 0;
    for (int32_t t = 0; t < FACT_TABLES; ++t) {
        const uint32_t* w = trigger_FactWords(t);
        // The size is in bytes and the tables are made of 32-bit words, hence the division by 4.
        for (uint32_t k = 0; k < trigger_FactBytes(t) / 4; ++k)
            set += __builtin_popcount(w[k]);
    }
    EXPECT_EQ(set, 1);
    // Row 100 of two words, bit 63: the second word's top bit.
    EXPECT_EQ(trigger_FactWords(FACT_OBJECT_SPOTTED_GROUP)[100 * 2 + 1], 0x80000000u);
    MissionTrigger t{};
    t.kind = 2;
    t.sub = 1;
    t.a = 100;
    t.b = 63;
    EXPECT_EQ(trigger_Evaluate(&t), 1);
    // First the neighbouring group, then the same pair under sub-type 2: the note must answer
    // neither, since "engaged" is kept in a table apart from "spotted".
    t.b = 62;
    EXPECT_EQ(trigger_Evaluate(&t), 0);
    t.sub = 2;
    t.b = 63;
    EXPECT_EQ(trigger_Evaluate(&t), 0);
}

TEST_F(Facts, the_stored_sizes_are_those_of_the_save_file)
{
    // A row has one bit for each possible target: two words for 64 groups, four for 128 objects.
    // So 64 rows of two words are 512 bytes, 64 of four or 128 of two are 1024, and 128 of four
    // are 2048. The last two tables have 128 words in a row: 64 * 128 * 4 = 32768 and 128 * 128 *
    // 4 = 65536. The block offsets in a save are sums of these sizes, so changing one moves the
    // blocks behind it.
    const uint32_t sizes[FACT_TABLES] = {512,  512,  512,  1024, 1024, 1024,  1024,
                                         1024, 1024, 2048, 2048, 2048, 32768, 65536};
    for (int32_t t = 0; t < FACT_TABLES; ++t)
        EXPECT_EQ(trigger_FactBytes(t), sizes[t]) << t;
}

TEST_F(Facts, notes_out_of_range_are_ignored)
{
    // Each call has one index outside its range: objects go from 0 to 127, groups from 0 to 63,
    // waypoint lists from 0 to 127 and waypoint numbers from 0 to 31. Without a check such a note
    // could land in another row or beyond the table.
    event_NoteObjectHitObject(128, 1);
    event_NoteObjectHitObject(1, 128);
    event_NoteGroupHitGroup(-1, 3);
    event_NoteGroupHitGroup(3, 64);
    event_NoteGroupSpottedObject(64, 5);
    event_SetGroupFlag(64, 0, 0);
    event_SetGroupFlag(1, 128, 0);
    event_SetObjectFlag(1, 0, 32);
    event_SetObjectFlag(-5, 0, 0);
    // As an unsigned number -1 is 4294967295, so a test for negative values alone would let it
    // through.
    event_NoteObjectEngagedGroup(static_cast<uint32_t>(-1), 2);
    for (int32_t t = 0; t < FACT_TABLES; ++t) {
        const uint32_t* w = trigger_FactWords(t);
        for (uint32_t k = 0; k < trigger_FactBytes(t) / 4; ++k)
            ASSERT_EQ(w[k], 0u) << "table " << t << " word " << k;
    }
}

// A box trigger arrives with a box number and is linked to two marker indices at load. Box 3 has
// one marker and box 9 has none, so their triggers are turned into class 0.
TEST_F(Facts, box_triggers_without_two_markers_become_always_false)
{
    DkBmsMission m = smallMission();
    m.markers.push_back(marker(kBoxMarker, 3, 1, 1));
    m.markers.push_back(marker(kBoxMarker, 4, 0, 0, 2)); // a height: the box tests z
    m.markers.push_back(marker(kBoxMarker, 4, 10, 10, 8));
    // The single event's triggers land in the array in their order, so t[0] to t[3] are the ones
    // for boxes 3, 9, 1 and 4.
    ASSERT_EQ(load(m, {event({trig(1, 10, 5, 3), trig(2, 10, 11, 9), trig(1, 10, 5, 1), trig(2, 10, 11, 4)}, {})}), 1);
    const MissionTrigger* t = event_Blocks.triggers;
    EXPECT_EQ(t[0].kind, 0);
    EXPECT_EQ(t[0].sub, 0);
    EXPECT_EQ(t[1].kind, 0);
    EXPECT_EQ(t[2].b, 0); // pool-3 indices of the first and the last match
    EXPECT_EQ(t[2].t, 2);
    // Both markers of box 1 are at height 0, so z is left out of its test. Those of box 4 are at 2
    // and 8, so the flag is set and z counts.
    EXPECT_EQ(t[2].flags & TRIGGER_BOX_HEIGHT, 0u);
    EXPECT_EQ(t[3].flags & TRIGGER_BOX_HEIGHT, TRIGGER_BOX_HEIGHT);
    EXPECT_EQ(trigger_Evaluate(&t[3]), 0) << "person 11 stands at height 0, below the box";
    // Height 5 lies between 2 and 8, and (5, 5) was already within box 4 on the ground, so the
    // height alone changes the answer.
    byId(11)->pos.pos.z = 5 * U;
    EXPECT_EQ(trigger_Evaluate(&t[3]), 1);
}

} // namespace
