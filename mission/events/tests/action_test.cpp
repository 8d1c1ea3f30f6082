// Every action type on a small mission: groups, objects, switches, texts,
// dialogs, goals, the end of the game and the range checks.
#include "mission/events/tests/events_fixture.h"

#include "ai/core/ai.h"
#include "audio/sound.h"
#include "mission/dialog/dlgmgr.h"
#include "net/server.h"
#include "tools/datakit/dlg.h"
#include "ui/hud/hud.h"
#include "ui/hud/overlay.h"
#include "world/player/camera.h"

#include <string>

using namespace eventtest;

namespace {

// Persons 11, 12 (group 5, team 2) at (5,5) and (50,50), person 13 (group 9,
// team 1) at (8,2); vehicle 21 (group 6); building 31 (group 6); box 1 from
// (0,0) to (10,10) with a third marker at (4,12); place marker of box 5 at
// (100,200,3) named "puff"; path 3 through the two box-1 markers.
DkBmsMission smallMission()
{
    // Objects are given in whole file units here. The checks read them back multiplied by U, the
    // scale of the game's fixed-point positions, so x 5 is expected as 5 * U.
    DkBmsMission m;
    m.organics = {object(kPerson, 11, 5, 5, 5), object(kPerson, 12, 5, 50, 50), object(kPerson, 13, 9, 8, 2, 1)};
    m.items = {object(kVehicle, 21, 6, 20, 20)};
    m.decorations = {object(kBuilding, 31, 6, 60, 60)};
    DkBmsObject place = marker(kPlaceMarker, 5, 100, 200, 3, "puff");
    place.heading = 0; // a turn of a quarter in the game's angles
    m.markers = {marker(kBoxMarker, 1, 0, 0), marker(kBoxMarker, 1, 10, 10), marker(kBoxMarker, 1, 4, 12), place};
    DkBmsPath p;
    // These are indices into the marker list and not box or marker numbers, so the first two
    // markers must stay at the front of that list.
    p.markers = {0, 1};
    // Path 3 needs entry 3, so the table gets four entries and 0 to 2 stay empty.
    m.paths.resize(4);
    m.paths[3] = p;
    // Goal g uses entry g - 1 of the message and point tables and bit g - 1 of the announce masks.
    // The event_WinMask and event_LoseMask words use bit g itself, so goal 3 is index 2 here but 1
    // << 3 in the checks.
    m.winMsg[2] = 7;    // goal 3's message number
    m.winPoints[2] = 5; // and points
    m.winMask = 0b100;  // goal 3 announced
    m.loseMsg[0] = 4;
    m.loseMask = 0b1;
    return m;
}

// Declared ahead because the check pointer type below names it while the tables of cases need that
// type before they are built.
struct ActionWorld;
using Check = void (*)(ActionWorld& f);

// One row of a table. The name becomes the end of the test's name, so it must be unique within its
// table and hold only letters, digits and underscores. The check is a plain function pointer, so
// the lambdas cannot capture anything and get the world as their argument.
struct Case {
    const char* name;
    DkBmsAction action;
    Check check;
};

struct ActionWorld : Events {
    // The server, overlay and HUD state is global and outlives a test, so it is put back to a
    // known start here. Otherwise a won goal or a blink timer of an earlier case would show up in
    // a later one.
    void SetUp() override
    {
        Events::SetUp();
        server_GameOver = 0;
        // -1 is none of the results an action writes (0 undecided, 1 won, 2 lost), so even the
        // undecided ending is told apart from an action that did nothing.
        server_Mission.result = -1;
        server_MissionPoints = server_MissionPointCount = 0;
        overlay_Pages = OverlayPages{};
        // One dialog the dialog action can start.
        DkDlgFile d;
        // The dialog action with operand 7 is expected to find this entry, so the number in the
        // name and the operand in the table must agree.
        d.dialogs.push_back(DkDialog{"dlg007", {DkDlgLine{}}});
        const std::vector<uint8_t> dlg = dkdlg_Write(d);
        // A fatal failure in SetUp makes the test framework skip the test body, so no case runs
        // without its dialog.
        ASSERT_EQ(dlgmgr_LoadBytes(dlg.data(), uint32_t(dlg.size()), nullptr), 1);
        for (uint32_t& v : hud_BlinkTimers)
            v = 0;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the dialogs go before the base fixture takes down
        // what it set up first.
        dlgmgr_Free();
        Events::TearDown();
    }
    // Runs one action as a mission would hold it. It is packed into an event without triggers and
    // loaded, then executed straight from the block, so no latch, delay or trigger has a say in
    // the outcome.
    void run(const DkBmsAction& a)
    {
        DkBmsMission m = smallMission();
        // The load cannot be left out: it also turns the box number of a box action into a
        // rectangle, which the action reads when it runs.
        ASSERT_EQ(load(m, {event({}, {a})}), 1);
        action_Execute(&event_Blocks.actions[0]);
    }
    // The object must still exist, because byId gives null for a removed one and the result is
    // used unchecked. After a remove action, test byId itself.
    Aidata* ai(uint32_t id) { return byId(id)->aidata; }
};
// The table-driven fixture. Each row gets a fresh SetUp and its own load, so the rows do not
// depend on their order.
struct Actions : ActionWorld, ::testing::WithParamInterface<Case> {};
// The same world without a row, for tests that build their own events or need several steps.
struct MissionActions : ActionWorld {};

// The body is shared by the group, object and mission tables below; what differs between the cases
// lies wholly in the row.
TEST_P(Actions, do_what_their_type_says)
{
    run(GetParam().action);
    GetParam().check(*this);
}

// The arguments of act are type, sub-type and then the operands, the first operand being the group
// here. Group 5 holds persons 11 and 12 and group 6 the vehicle and the building. Person 13 in
// group 9 is the control that a group action must leave alone. Groups from 64 and paths from 128
// are refused without any change.
INSTANTIATE_TEST_SUITE_P(
    Groups, Actions,
    ::testing::Values(Case{"follow_path", act(1, 0, 5, 3),
                           [](ActionWorld& f) {
                               EXPECT_EQ(f.ai(11)->followPath, 1u);
                               // The path number is kept as given in the action, not counted from
                               // 1.
                               EXPECT_EQ(f.ai(11)->path, 3);
                               EXPECT_EQ(f.ai(13)->followPath, 0u);
                           }},
                      Case{"follow_a_path_out_of_range", act(1, 0, 5, 128),
                           [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->followPath, 0u); }},
                      Case{"follow_path_of_a_group_out_of_range", act(1, 0, 64, 3),
                           [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->followPath, 0u); }},
                      Case{"kill_group", act(2, 0, 5),
                           [](ActionWorld& f) {
                               // Killing leaves the object in the world with no hit points, so it
                               // can still be looked up. Removing, tested further down, makes the
                               // lookup give null.
                               EXPECT_EQ(f.byId(11)->hp, 0);
                               EXPECT_EQ(f.byId(12)->hp, 0);
                               // Group 9 is untouched and keeps its full hit points.
                               EXPECT_EQ(f.byId(13)->hp, 100);
                           }},
                      Case{"group_alert_red", act(3, 5, 5),
                           [](ActionWorld& f) {
                               EXPECT_EQ(f.ai(11)->alert, 2);
                               EXPECT_EQ(f.ai(12)->alert, 2);
                               // The alert is written in two places, on each member and in the
                               // group's own row, and the two scales are separate: 2 on the unit
                               // goes with GROUP_RED in the row.
                               EXPECT_EQ(group_Table[5].alert, GROUP_RED);
                           }},
                      Case{"group_alert_yellow", act(3, 22, 5),
                           [](ActionWorld& f) {
                               EXPECT_EQ(f.ai(11)->alert, 1);
                               // Yellow also starts a timer on the unit, which the red case does
                               // not check.
                               EXPECT_EQ(f.ai(11)->mission.alertTimer, 3720);
                               EXPECT_EQ(group_Table[5].alert, GROUP_YELLOW);
                           }},
                      Case{"group_action_without_sub_type", act(3, 0, 5),
                           [](ActionWorld&) { EXPECT_EQ(group_Table[5].alert, 0u); }},
                      Case{"remove_group", act(4, 0, 6),
                           [](ActionWorld& f) {
                               // A group may mix kinds: the vehicle and the building both belong
                               // to group 6 and both must go.
                               EXPECT_EQ(f.byId(21), nullptr);
                               EXPECT_EQ(f.byId(31), nullptr);
                               EXPECT_NE(f.byId(11), nullptr);
                           }},
                      Case{"group_timer", act(11, 0, 6, 36),
                           [](ActionWorld&) { EXPECT_EQ(group_Table[6].targetSpeed, 10 * U); }}, // 36 / 3.6
                      Case{"group_timer_out_of_range", act(11, 0, 70, 36), [](ActionWorld&) {}},
                      Case{"group_team", act(16, 0, 5, 3),
                           [](ActionWorld& f) {
                               EXPECT_EQ(f.byId(11)->team, 3);
                               // Person 13 was created in team 1 and is not in group 5, so its
                               // team must not follow.
                               EXPECT_EQ(f.byId(13)->team, 1);
                           }},
                      Case{"change_group", act(17, 0, 5, 9),
                           [](ActionWorld& f) {
                               // The members are moved into group 9, where person 13 already is. A
                               // target group of 64 in the next case leaves them in group 5.
                               EXPECT_EQ(f.byId(11)->group, 9);
                               EXPECT_EQ(f.byId(12)->group, 9);
                           }},
                      Case{"change_into_a_group_out_of_range", act(17, 0, 5, 64),
                           [](ActionWorld& f) { EXPECT_EQ(f.byId(11)->group, 5); }},
                      Case{"group_to_marker", act(18, 0, 5, 5),
                           [](ActionWorld& f) {
                               // Both members land on the same point, with no spacing between
                               // them, although they started at (5,5) and (50,50).
                               for (uint32_t id : {11u, 12u}) {
                                   EXPECT_EQ(f.byId(id)->pos.pos.x, 100 * U);
                                   EXPECT_EQ(f.byId(id)->pos.pos.y, 200 * U);
                                   // The wanted heading has to follow the new facing. If it kept
                                   // its value from before the move, the two would disagree.
                                   EXPECT_EQ(f.byId(id)->desiredHeading, f.byId(id)->pos.ang[0]);
                               }
                               EXPECT_EQ(f.byId(13)->pos.pos.x, 8 * U);
                           }},
                      Case{"group_to_a_missing_marker", act(18, 0, 5, 6),
                           [](ActionWorld& f) { EXPECT_EQ(f.byId(11)->pos.pos.x, 5 * U); }},
                      Case{"clear_group_waypoints", act(32, 0, 5),
                           [](ActionWorld&) {
                               // The whole row of the group: all 128 paths.
                               for (int32_t k = 0; k < 128; ++k)
                                   ASSERT_EQ(trigger_FactWords(FACT_GROUP_WAYPOINTS)[5 * 128 + k], 0u);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// The first operand is an object number here, except for types 12 and 13, which take a box number
// and act on the units inside it. Type 12 picks team 2 and type 13 team 1. Persons 11 and 13 both
// stand in box 1, so the team alone decides between them.
INSTANTIATE_TEST_SUITE_P(
    Objects, Actions,
    ::testing::Values(
        Case{"box_action_on_team_2", act(12, 5, 1),
             [](ActionWorld& f) {
                 EXPECT_EQ(f.ai(11)->alert, 2); // at (5,5), team 2
                 EXPECT_EQ(f.ai(12)->alert, 0); // outside
                 EXPECT_EQ(f.ai(13)->alert, 0); // inside, team 1
             }},
        Case{"box_action_on_team_1", act(13, 5, 1), [](ActionWorld& f) { EXPECT_EQ(f.ai(13)->alert, 2); }},
        Case{"object_path", act(19, 0, 12, 3),
             [](ActionWorld& f) {
                 // Person 11 shares group 5 with 12, but an object action names one unit, which
                 // then gets its own path state.
                 EXPECT_EQ(f.ai(12)->followPath, 1u);
                 EXPECT_EQ(f.ai(12)->path, 3);
                 // The unit joins the path at its nearest point instead of at the start. From
                 // (50,50) the point (0,0) is about 70.7 away and (10,10) about 56.6, so index 1
                 // wins.
                 EXPECT_EQ(f.ai(12)->pathPoint, 1); // (50,50) is nearer (10,10)
             }},
        Case{"object_path_out_of_range", act(19, 0, 12, -1),
             [](ActionWorld& f) { EXPECT_EQ(f.ai(12)->followPath, 0u); }},
        Case{"kill_object", act(20, 0, 21), [](ActionWorld& f) { EXPECT_EQ(f.byId(21)->hp, 0); }},
        Case{"named_object_alert_green", act(21, 6, 12),
             [](ActionWorld& f) {
                 EXPECT_EQ(f.ai(12)->alert, 0);
                 // Person 11 is in the same group as 12 and must not be drawn in by an action on a
                 // single object.
                 EXPECT_EQ(f.ai(11)->alert, 0);
             }},
        Case{"named_object_alert_yellow", act(21, 22, 12),
             [](ActionWorld& f) {
                 EXPECT_EQ(f.ai(12)->alert, 1);
                 // The same sub-type as in the yellow group case, so the same alert and the same
                 // timer value must come out when one unit is named.
                 EXPECT_EQ(f.ai(12)->mission.alertTimer, 3720);
             }},
        Case{"remove_object", act(22, 0, 12), [](ActionWorld& f) { EXPECT_EQ(f.byId(12), nullptr); }},
        Case{"speed_1_kmh", act(23, 0, 21, 1), [](ActionWorld& f) { EXPECT_EQ(f.byId(21)->classNumber, 18201); }},
        // ((100 x 25 x 10240) / 60 = 426666) << 8 = 109226496, / 60 = 1820441: below 100 x 18201.
        Case{"speed_100_kmh", act(23, 0, 21, 100), [](ActionWorld& f) { EXPECT_EQ(f.byId(21)->classNumber, 1820441); }},
        Case{"object_team", act(24, 0, 31, 4), [](ActionWorld& f) { EXPECT_EQ(f.byId(31)->team, 4); }},
        Case{"object_group", act(25, 0, 13, 5), [](ActionWorld& f) { EXPECT_EQ(f.byId(13)->group, 5); }},
        Case{"object_group_out_of_range", act(25, 0, 13, 99), [](ActionWorld& f) { EXPECT_EQ(f.byId(13)->group, 9); }},
        Case{"object_to_marker", act(26, 0, 21, 5),
             [](ActionWorld& f) {
                 EXPECT_EQ(f.byId(21)->pos.pos.y, 200 * U);
                 // The height is taken from the marker as well, not only the ground position.
                 EXPECT_EQ(f.byId(21)->pos.pos.z, 3 * U);
             }},
        Case{"clear_object_waypoints", act(33, 0, 11), [](ActionWorld&) {}},
        Case{"clear_object_waypoints_out_of_range", act(33, 0, 128), [](ActionWorld&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Switch numbers wrap in a 32-bit word, so switch 35 sets bit 35 - 32 = 3, which is 0b1000. Goals
// keep their own number as the bit, and goal 40 is refused outright instead of wrapping to bit 8.
INSTANTIATE_TEST_SUITE_P(
    Mission, Actions,
    ::testing::Values(
        Case{"switch_on", act(5, 0, 35, 1),
             [](ActionWorld&) { EXPECT_EQ(game_StartSettings.missionSwitches, 0b1000u); }},
        Case{"dialog", act(7, 0, 7), [](ActionWorld&) { EXPECT_EQ(dlgmgr_IsPlaying(7), 1); }},
        Case{"win_the_game", act(8, 0),
             [](ActionWorld&) {
                 EXPECT_EQ(server_GameOver, 1);
                 // The three endings write 1 for won, 2 for lost and 0 for undecided.
                 EXPECT_EQ(server_Mission.result, 1);
             }},
        Case{"lose_the_game", act(9, 0), [](ActionWorld&) { EXPECT_EQ(server_Mission.result, 2); }},
        Case{"end_the_game_undecided", act(10, 0), [](ActionWorld&) { EXPECT_EQ(server_Mission.result, 0); }},
        Case{"win_goal_3", act(14, 0, 3),
             [](ActionWorld&) {
                 EXPECT_EQ(event_WinMask, 1u << 3);
                 // The file's 5 points are stored times 100, and the total was zeroed in SetUp.
                 EXPECT_EQ(server_MissionPoints, 500);
                 EXPECT_NE(overlay_Pages.timedTextSet, 0u);
                 // The value beside the timed text tells the outcome, 1 for a won goal and 0 for a
                 // lost one.
                 EXPECT_EQ(overlay_Pages.timedValue, 1);
                 EXPECT_EQ(overlay_Pages.infoWon, 1) << "announce bit 2 belongs to goal 3";
             }},
        Case{"win_goal_2_not_announced", act(14, 0, 2),
             [](ActionWorld&) {
                 // Goal 2 would need bit 1 of the announce mask 0b100, which is clear. The goal
                 // still counts as won; just the announcement is left out.
                 EXPECT_EQ(event_WinMask, 1u << 2);
                 EXPECT_EQ(overlay_Pages.infoWon, 0);
             }},
        Case{"lose_goal_1", act(15, 0, 1),
             [](ActionWorld&) {
                 EXPECT_EQ(event_LoseMask, 1u << 1);
                 // This check has to come along with the next one: the timed value of a lost goal
                 // is 0, the same as after the reset, so the text shows that something was
                 // written.
                 EXPECT_NE(overlay_Pages.timedTextSet, 0u);
                 EXPECT_EQ(overlay_Pages.timedValue, 0);
                 // infoWon becomes 1 for an announced lost goal too. Bit 0 of the lose mask
                 // belongs to goal 1.
                 EXPECT_EQ(overlay_Pages.infoWon, 1);
             }},
        Case{"goal_out_of_range", act(14, 0, 40), [](ActionWorld&) { EXPECT_EQ(event_WinMask, 0u); }},
        Case{"hud_value", act(28, 37, 4, 99), [](ActionWorld&) { EXPECT_EQ(hud_BlinkTimers[4], 99u); }},
        Case{"hud_value_out_of_range", act(28, 37, 16, 99),
             [](ActionWorld&) {
                 // Each timer is looked at, so an index of 16 that wrapped round to 0 would be
                 // noticed as well.
                 for (uint32_t v : hud_BlinkTimers)
                     EXPECT_EQ(v, 0u);
             }},
        Case{"withhold_the_wingman", act(28, 39, 0), [](ActionWorld&) { EXPECT_EQ(event_WingmanWithheld, 1u); }},
        Case{"release_the_wingman", act(28, 39, 1), [](ActionWorld&) { EXPECT_EQ(event_WingmanWithheld, 0u); }},
        Case{"unknown_type", act(35, 5, 5), [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->alert, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sub-actions on one object

struct Sub {
    const char* name;
    // The sub-type and operands 1 to 3 of the action. Operand 0 is not in the row because it holds
    // the object number, which is 11 throughout.
    int32_t sub, b, c, d;
    Check check;
};
struct SubActions : ActionWorld {
    // Builds the action by hand and passes it to mission_DoObjectAction together with its object,
    // so the event block and action_Execute are not involved. The mission is loaded without
    // events, just to create the units.
    void apply(const Sub& s)
    {
        DkBmsMission m = smallMission();
        ASSERT_EQ(load(m, {}), 1);
        // Zeroed, so an operand the row does not set reads as 0.
        MissionAction a{};
        a.type = 21;
        a.sub = s.sub;
        a.op[0] = 11;
        a.op[1] = s.b;
        a.op[2] = s.c;
        a.op[3] = s.d;
        mission_DoObjectAction(&a, byId(11));
    }
};
// Joins the rows to the apply helper; tests that need several actions in a row use SubActions
// directly.
struct SubTable : SubActions, ::testing::WithParamInterface<Sub> {};

TEST_P(SubTable, set_the_units_values)
{
    apply(GetParam());
    GetParam().check(*this);
}

// The rows pin down how file values are scaled. Angle 1 has 65536 steps to the turn: 90 x 65536 /
// 360 = 16384. Angle 2 has 256: 180 x 256 / 360 = 128. The reciprocal is 65536 x 100 / 50 = 131072
// and the fraction takes per cent: 100000 x 65536 / 100 = 65536000. The second delay turns 3 into
// 3 x 62 = 186.
INSTANTIATE_TEST_SUITE_P(
    Events, SubTable,
    ::testing::Values(
        Sub{"value_1", 1, 77, 0, 0, [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->mission.value1, 77); }},
        Sub{"guard_on", 2, 1, 0, 0, [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->flags & 0x2, 0x2u); }},
        Sub{"angle_1_of_90_degrees", 7, 90, 0, 0, [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->mission.angle1, 16384); }},
        // 100000 x 65536 overflows 32 bits: 6553600000 / 360 = 18204444.
        Sub{"angle_1_without_overflow", 7, 100000, 0, 0,
            [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->mission.angle1, 18204444); }},
        Sub{"reciprocal_of_50", 8, 50, 0, 0, [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->mission.reciprocal, 131072); }},
        Sub{"fraction_without_overflow", 9, 100000, 0, 0,
            [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->mission.fraction, 65536000); }},
        Sub{"delay_2", 11, 3, 0, 0, [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->mission.delay[1], 186); }},
        Sub{"angle_2", 13, 180, 0, 0, [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->mission.angle2, 128); }},
        Sub{"coward_clears_0x20000", 21, 1, 0, 0,
            [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->flags & 0x30000, 0x10000u); }},
        Sub{"flying_off", 23, 0, 0, 0, [](ActionWorld& f) { EXPECT_EQ(f.ai(11)->flags & 0x40000, 0u); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs a real AI block, which the loaded mission alone is not relied on to give, so the AI is
// started and attached by hand before the first action.
TEST_F(SubActions, the_control_ramp_steps_by_its_time)
{
    DkBmsMission m = smallMission();
    ASSERT_EQ(load(m, {}), 1);
    dcb* o = byId(11);
    ai_Init();
    ai_Attach(o, "");
    // Without a block there is no ramp state to look at, so the test is skipped instead of failing
    // or reading through null.
    if (!o->aiBlock)
        GTEST_SKIP() << "no AI block";
    struct Ramp {
        // The time carries 16 fraction bits, so 1 * U is one second. The step is the rate expected
        // for it.
        int32_t seconds16, step;
    };
    // 65536 / t x 0.016: 1 s gives 1048, 100 s gives 10, 2000 s gives 0 and so 1.
    for (Ramp r : {Ramp{1 * U, 1048}, Ramp{100 * U, 10}, Ramp{2000 * U, 1}}) {
        MissionAction a{};
        // The type stays 0, because mission_DoObjectAction picks its work by the sub-type.
        a.sub = 34;
        // Controls are counted from 1 in the action and from 0 in the block, so control 2 is
        // anim[1].
        a.op[1] = 2;
        a.op[2] = -1;
        a.op[3] = r.seconds16;
        mission_DoObjectAction(&a, o);
        // The result is cut, not rounded: 1048.576 gives 1048. For 2000 s it would be cut to 0,
        // and the lower limit of 1 keeps such a slow ramp moving.
        EXPECT_EQ(o->aiBlock->anim[1].rate, r.step) << r.seconds16;
        EXPECT_EQ(o->aiBlock->anim[1].direction, -1);
    }
    // Control 3 must not end up in the last slot tested. The loop left direction -1 there, and
    // this action asks for 1, so a number clamped to 2 would show.
    MissionAction bad{};
    bad.sub = 34;
    bad.op[1] = 3;
    bad.op[2] = 1;
    bad.op[3] = U;
    mission_DoObjectAction(&bad, o);
    EXPECT_EQ(o->aiBlock->anim[1].direction, -1);
}

TEST_F(MissionActions, a_box_action_takes_the_rectangle_of_all_its_markers_and_one_without_markers_is_disabled)
{
    DkBmsMission m = smallMission();
    // The first action names box 1 with its three markers, the second box 7, for which the mission
    // has no marker.
    ASSERT_EQ(load(m, {event({}, {act(12, 5, 1, 42), act(13, 5, 7)})}), 1);
    const MissionAction& a = event_Blocks.actions[0];
    // The box number stood in this operand before the load and is overwritten, so after loading
    // the action no longer knows which box it came from.
    EXPECT_EQ(a.op[0], 0);      // min x
    EXPECT_EQ(a.op[1], 42);     // left as it was
    EXPECT_EQ(a.op[2], 0);      // min y
    EXPECT_EQ(a.op[3], 10 * U); // max x
    EXPECT_EQ(a.op[4], 12 * U); // max y: the third marker
    // Type 0 does nothing when executed, so an action without a rectangle stays in the block and
    // the indices of the others do not shift.
    EXPECT_EQ(event_Blocks.actions[1].type, 0);
}

TEST_F(MissionActions, a_rearm_action_clears_the_latch_of_the_event_it_names)
{
    DkBmsMission m = smallMission();
    // The three rearm actions name event 1, then 2 and -1. With two events the last two are out of
    // range and must be passed over without harm.
    ASSERT_EQ(load(m, {event({}, {act(34, 0, 1), act(34, 0, 2), act(34, 0, -1)}), event({}, {setSwitch(4)})}), 1);
    // Event 1 is run first so that its latch is set; otherwise there would be nothing to clear.
    event_Process(&ev(1));
    ASSERT_EQ(ev(1).fired, 1);
    event_Process(&ev(0));
    EXPECT_EQ(ev(1).fired, 0);
    // The switch is still on from the first run. Clearing it makes the final check prove a second
    // one.
    game_StartSettings.missionSwitches = 0;
    event_Process(&ev(1));
    EXPECT_TRUE(switchOn(4));
}

TEST_F(MissionActions, the_player_action_word_is_cleared_by_selector_38)
{
    // No mission is loaded, since the action works on this global word and names no unit or event.
    event_PlayerActions = 0xFFFF;
    MissionAction a{};
    a.type = 28;
    a.sub = 38;
    action_Execute(&a);
    EXPECT_EQ(event_PlayerActions, 0u);
}

TEST_F(MissionActions, the_listener_hears_from_the_view_camera_while_it_is_active_else_from_the_player)
{
    DkBmsMission m = smallMission();
    ASSERT_EQ(load(m, {event({}, {})}), 1);
    dcb* body = byId(11);
    ASSERT_NE(body, nullptr);
    // The player and the camera are globals that later tests also see, so both are saved before
    // the change and put back at the end. The checks in between are non-fatal, so a failed one
    // still reaches the restore.
    dcb* const was = obj_Player;
    const ViewCamera camera = camera_View;
    obj_Player = body;
    net_LocalPlayerExists = 1;
    game_StartSettings.updateNumber = 10; // the listener stays put before the first update
    // The camera counts as active while it tracks an object. With null here the listener has to
    // fall back to the player's position.
    camera_View.tracked = nullptr;
    mission_UpdateSoundListener();
    EXPECT_EQ(sound_GetListener()->x, body->pos.pos.x);
    camera_View.tracked = body;
    // Chosen away from the player at (5,5), so the listener's position tells which of the two
    // sources was used.
    camera_View.place.pos = {7 * U, 8 * U, 9 * U};
    mission_UpdateSoundListener();
    EXPECT_EQ(sound_GetListener()->x, 7 * U);
    EXPECT_EQ(sound_GetListener()->z, 9 * U);
    camera_View = camera;
    obj_Player = was;
}

// ---- a mission won and one lost by their events

TEST_F(MissionActions, a_mission_is_won_when_its_enemy_group_is_dead)
{
    DkBmsMission m = smallMission();
    // The single trigger asks about group 5. The actions run in order, so the goal is entered
    // before the game ends.
    ASSERT_EQ(load(m, {event({trig(1, 4, 5)}, {act(14, 0, 3), act(8, 0)})}), 1);
    // Eight quarters are two full rotations, so the event has been looked at while the group lives
    // and must have stayed quiet.
    for (int i = 0; i < 8; ++i)
        event_UpdateQuarter();
    EXPECT_EQ(server_GameOver, 0);
    mission_KillObject(11);
    mission_KillObject(12);
    // The living are counted again by hand after the kills, before the trigger asks about the
    // group.
    group_CountLiving();
    // Four calls make one full rotation, which reaches each event once wherever the rotation
    // stood.
    for (int i = 0; i < 4; ++i)
        event_UpdateQuarter();
    EXPECT_EQ(event_WinMask, 1u << 3);
    EXPECT_EQ(server_GameOver, 1);
    EXPECT_EQ(server_Mission.result, 1);
}

TEST_F(MissionActions, a_mission_is_lost_when_the_player_dies)
{
    DkBmsMission m = smallMission();
    // The trigger names object 13, the one made the player in the next step.
    ASSERT_EQ(load(m, {event({trig(2, 4, 13)}, {act(15, 0, 1), act(9, 0)})}), 1);
    obj_Player = byId(13);
    event_UpdateQuarter();
    EXPECT_EQ(server_GameOver, 0);
    // Death is given by the flag here, without going through a kill action or touching the hit
    // points.
    obj_Player->flags |= DCB_DEAD;
    for (int i = 0; i < 4; ++i)
        event_UpdateQuarter();
    EXPECT_EQ(event_LoseMask, 1u << 1);
    EXPECT_EQ(server_GameOver, 1);
    EXPECT_EQ(server_Mission.result, 2);
}

} // namespace
