// The event block of a mission file, the quarter rotation, the timing of one
// event and the way its triggers combine.
#include "mission/events/tests/events_fixture.h"

#include <cstring>

using namespace eventtest;

namespace {

// Adds nothing to the base fixture; it gives the tests on a whole block their own suite name.
struct EventBlock : Events {};

TEST_F(EventBlock, records_are_read_field_by_field_and_runs_become_indices)
{
    DkBmsMission m;
    DkBmsEvent a = event({trig(4, 0, 3)}, {setSwitch(1), setSwitch(2)}, 1);
    // The two bytes of the value differ, here and in 0x0102 below, so swapped bytes or a
    // neighbouring field would be noticed.
    a.rearmCountdown = 0x1234;
    a.rearmInterval = 500;
    a.delayCountdown = 0x0102;
    a.delay = 100;
    a.fired = 1;
    // The negative operand checks that signs survive, and the five different action operands that
    // their order does.
    DkBmsEvent b = event({trig(4, 0, 5, 0, 0, TRIGGER_OR_NEXT), trig(1, 4, 7, -2, 9)}, {act(28, 37, 1, 2, 3, 4, 5)});
    ASSERT_EQ(load(m, {a, b}), 1);
    ASSERT_EQ(event_Blocks.eventCount, 2u);
    // The triggers and actions of the events lie one after another in shared arrays: 1 + 2
    // triggers and 2 + 1 actions.
    ASSERT_EQ(event_Blocks.triggerCount, 3u);
    ASSERT_EQ(event_Blocks.actionCount, 3u);
    EXPECT_EQ(ev(0).flags, 1);
    EXPECT_EQ(ev(0).rearmCountdown, 0x1234);
    EXPECT_EQ(ev(0).rearmInterval, 500);
    EXPECT_EQ(ev(0).delayCountdown, 0x0102);
    EXPECT_EQ(ev(0).delay, 100);
    EXPECT_EQ(ev(0).fired, 1);
    EXPECT_EQ(ev(0).triggerCount, 1);
    EXPECT_EQ(ev(0).actionCount, 2);
    // The run of the second event starts where the first one ends, after 1 trigger and 2 actions.
    // These are indices into the shared arrays, not pointers.
    EXPECT_EQ(ev(1).firstTrigger, 1u);
    EXPECT_EQ(ev(1).firstAction, 2u);
    const MissionTrigger& t = event_Blocks.triggers[2];
    EXPECT_EQ(t.kind, 1);
    EXPECT_EQ(t.sub, 4);
    EXPECT_EQ(t.a, 7);
    EXPECT_EQ(t.b, -2);
    EXPECT_EQ(t.t, 9);
    EXPECT_EQ(event_Blocks.triggers[1].flags, TRIGGER_OR_NEXT);
    const MissionAction& x = event_Blocks.actions[2];
    EXPECT_EQ(x.type, 28);
    EXPECT_EQ(x.sub, 37);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(x.op[k], k + 1);
}

// A damaged block refuses the whole mission, so the start fails as for any bad mission file.
struct Damage {
    const char* name;
    // 64 bits wide so that the index 0xFFFFFFFF is different from -1, which marks a field the row
    // does not damage.
    int64_t firstTrigger, firstAction;
    int32_t triggerCount, actionCount;
};
struct DamagedBlocks : Events, ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedBlocks, refuse_the_mission)
{
    const Damage d = GetParam();
    DkBmsMission m;
    // Two triggers and one action are the limits the damaged rows step over.
    DkBmsEvent e = event({trig(4, 0, 1), trig(4, 0, 2)}, {setSwitch(1)});
    e.firstTrigger = d.firstTrigger;
    e.firstAction = d.firstAction;
    e.triggerCount = d.triggerCount;
    e.actionCount = d.actionCount;
    EXPECT_EQ(load(m, {e}), 0);
    // A refused block leaves nothing behind, neither a count nor an array, so no half-read event
    // can run later.
    EXPECT_EQ(event_Blocks.eventCount, 0u);
    EXPECT_EQ(event_Blocks.events, nullptr);
}

// Examples for the 2 triggers and 1 action: starting at 1 with 2 triggers ends at 3, past the
// block. 0xF0 and 0x80 are -16 and -128 as signed bytes. 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so
// a check of the sum alone would let it through.
INSTANTIATE_TEST_SUITE_P(Events, DamagedBlocks,
                         ::testing::Values(Damage{"triggers_past_the_block", 1, -1, -1, -1},
                                           Damage{"trigger_count_past_the_block", -1, -1, 3, -1},
                                           Damage{"actions_past_the_block", -1, 1, -1, -1},
                                           Damage{"negative_trigger_count", -1, -1, 0xF0, -1},
                                           Damage{"negative_action_count", -1, -1, -1, 0x80},
                                           Damage{"index_that_wraps", 0xFFFFFFFF, -1, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventBlock, a_block_cut_short_or_counts_past_the_file_refuse_the_mission)
{
    DkBmsMission m;
    m.eventList = {event({trig(4, 0, 1)}, {setSwitch(1)})};
    std::vector<uint8_t> b = dkbms_Build(m);
    // Where the event block starts in the built file. The sum has to follow the layout that
    // dkbms_Build writes, or the two damages below hit other data.
    const size_t at = 616 + 128 * 136 + 64 * 32 + 640;
    // Ends the file partway through the block, after its header is still complete.
    std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<long>(at + 12 + 24 + 10));
    EXPECT_EQ(bms_LoadBytes(cut.data(), static_cast<uint32_t>(cut.size()), "cut.bms"), 0);
    std::vector<uint8_t> big = b;
    // Byte 3 is the top one of the little-endian count, so 1 becomes 0x40000001.
    big[at + 4 + 3] = 0x40; // trigger count far beyond the file
    EXPECT_EQ(bms_LoadBytes(big.data(), static_cast<uint32_t>(big.size()), "big.bms"), 0);
    // One byte less than the 12-byte header. The block reader reports failure as -1, while the
    // file loader above reports it as 0.
    std::span<const uint8_t> block(b.data() + at, 11);
    EXPECT_EQ(event_Load(block), -1);
}

TEST_F(EventBlock, each_load_inverts_the_load_parity_and_clears_goals_and_the_wingman_flag)
{
    DkBmsMission m;
    ASSERT_EQ(load(m, {}), 1);
    // Read after a first load because its value depends on how many loads came before; only the
    // change is tested.
    const uint32_t parity = event_LoadParity;
    // Left over on purpose, as if from an earlier mission, so the next load has something to
    // clear.
    event_WinMask = event_LoseMask = 5;
    event_WingmanWithheld = 1;
    ASSERT_EQ(load(m, {}), 1);
    EXPECT_EQ(event_LoadParity, parity ^ 1);
    EXPECT_EQ(event_WinMask, 0u);
    EXPECT_EQ(event_LoseMask, 0u);
    EXPECT_EQ(event_WingmanWithheld, 0u);
}

// ---- the quarter rotation

struct Rotation {
    // The number of events in the block. The slices below are half-open, and an empty one means
    // the phase has nothing to do.
    int32_t events;
    std::vector<int32_t> slices[4]; // first and one-past-last index processed by phases 0..3
};
struct QuarterRotation : Events, ::testing::WithParamInterface<Rotation> {};

TEST_P(QuarterRotation, processes_each_event_once_in_four_calls_by_slices)
{
    const Rotation r = GetParam();
    DkBmsMission m;
    std::vector<DkBmsEvent> list;
    // An event without triggers fires whenever it is processed, so its latch tells whether the
    // phase reached it.
    for (int32_t i = 0; i < r.events; ++i)
        list.push_back(event({}, {}));
    ASSERT_EQ(load(m, list), 1);
    for (int32_t phase = 0; phase < 4; ++phase) {
        event_UpdateQuarter();
        // Events outside the slice are checked too, so one that is processed in two phases is
        // found.
        for (int32_t i = 0; i < r.events; ++i) {
            const bool inSlice = !r.slices[phase].empty() && i >= r.slices[phase][0] && i < r.slices[phase][1];
            EXPECT_EQ(ev(i).fired, inSlice ? 1 : 0) << "phase " << phase << " event " << i;
            // A latched event would look processed in the next phase too, so the latch is cleared
            // between calls.
            ev(i).fired = 0;
        }
    }
    EXPECT_EQ(event_RotationPhase, 0u);
}

// The rows fit a slice of a quarter of the events, rounded up, plus 1, cut off at the end. For 13
// that is 4 + 1 = 5, giving 0 to 4, 5 to 9 and 10 to 12, with nothing left for the last phase.
INSTANTIATE_TEST_SUITE_P(Events, QuarterRotation,
                         ::testing::Values(Rotation{1, {{0, 1}, {}, {}, {}}}, Rotation{2, {{0, 2}, {}, {}, {}}},
                                           Rotation{4, {{0, 2}, {2, 4}, {}, {}}},
                                           Rotation{13, {{0, 5}, {5, 10}, {10, 13}, {}}},
                                           Rotation{40, {{0, 11}, {11, 22}, {22, 33}, {33, 40}}}));

TEST_F(EventBlock, start_and_end_events_run_only_at_start_and_end)
{
    DkBmsMission m;
    // The third event has both flags and must repeat: otherwise its latch from the start would
    // keep it from running at the end.
    ASSERT_EQ(load(m,
                   {event({}, {setSwitch(1)}, EVENT_AT_START), event({}, {setSwitch(2)}, EVENT_AT_END),
                    event({}, {setSwitch(3)}, EVENT_AT_START | EVENT_AT_END | EVENT_REPEAT)}),
              1);
    for (int i = 0; i < 8; ++i)
        event_UpdateQuarter();
    EXPECT_EQ(game_StartSettings.missionSwitches, 0u);
    mission_RunStartEvents();
    // Bits 1 and 3, from the first and third event. At the end it is bits 2 and 3, 0b1100.
    EXPECT_EQ(game_StartSettings.missionSwitches, 0b1010u);
    game_StartSettings.missionSwitches = 0;
    mission_RunEndEvents();
    EXPECT_EQ(game_StartSettings.missionSwitches, 0b1100u);
}

// ---- the timing of one event

TEST_F(EventBlock, an_event_without_triggers_fires_once_unless_it_repeats)
{
    DkBmsMission m;
    ASSERT_EQ(load(m, {event({}, {act(5, 0, 1, 1)}), event({}, {act(5, 0, 2, 1)}, EVENT_REPEAT)}), 1);
    event_Process(&ev(0));
    event_Process(&ev(1));
    EXPECT_TRUE(switchOn(1));
    EXPECT_TRUE(switchOn(2));
    // Cleared so that a switch found on afterwards can come only from the second round.
    game_StartSettings.missionSwitches = 0;
    event_Process(&ev(0));
    event_Process(&ev(1));
    EXPECT_FALSE(switchOn(1)) << "latched";
    EXPECT_TRUE(switchOn(2)) << "a repeating event with interval 0 fires again at once";
    // A null event is accepted and does nothing.
    event_Process(nullptr);
}

TEST_F(EventBlock, a_delay_of_100_ms_runs_the_actions_two_processings_later_if_the_triggers_still_hold)
{
    DkBmsMission m;
    DkBmsEvent e = event({trig(4, 0, 9)}, {setSwitch(1)});
    // Each processing takes 64 ms off a countdown and stops at 0, so 100 goes to 36 and then to 0.
    // The processing that fires just loads the delay.
    e.delay = 100;
    DkBmsEvent f = e; // the same, its trigger gone false meanwhile
    f.actions = {setSwitch(2)};
    f.triggers = {trig(4, 0, 10)};
    ASSERT_EQ(load(m, {e, f}), 1);
    game_StartSettings.missionSwitches = (1u << 9) | (1u << 10);
    event_Process(&ev(0));
    event_Process(&ev(1));
    EXPECT_EQ(ev(0).delayCountdown, 100);
    EXPECT_FALSE(switchOn(1));
    event_Process(&ev(0)); // 100 -> 36
    event_Process(&ev(1));
    EXPECT_EQ(ev(0).delayCountdown, 36);
    EXPECT_FALSE(switchOn(1));
    // Takes away the condition of the second event during its delay, while the first keeps its
    // own.
    game_StartSettings.missionSwitches &= ~(1u << 10);
    event_Process(&ev(0)); // 36 -> 0: triggers evaluated again
    event_Process(&ev(1));
    EXPECT_TRUE(switchOn(1));
    EXPECT_EQ(ev(0).fired, 1) << "not repeating: stays latched";
    EXPECT_FALSE(switchOn(2)) << "false at the end of the delay: nothing runs";
    EXPECT_EQ(ev(1).fired, 0) << "and the event is armed again";
}

TEST_F(EventBlock, a_repeating_event_with_a_delay_never_fires_while_its_delay_is_pending)
{
    DkBmsMission m;
    DkBmsEvent e = event({}, {act(11, 0, 5, 36)}, EVENT_REPEAT); // a group timer: count its runs
    e.delay = 100;
    ASSERT_EQ(load(m, {e}), 1);
    event_Process(&ev(0)); // fires, delay loaded, latch cleared at once
    EXPECT_EQ(ev(0).fired, 0);
    // With the latch already open, the pending delay is what holds the event back. If it could
    // fire again now, the countdown would go back to 100 each time and the actions would never
    // run.
    EXPECT_EQ(ev(0).delayCountdown, 100);
    event_Process(&ev(0)); // 36
    EXPECT_EQ(ev(0).delayCountdown, 36);
    EXPECT_EQ(group_Table[5].targetSpeed, 0);
    event_Process(&ev(0)); // runs
    EXPECT_NE(group_Table[5].targetSpeed, 0);
    EXPECT_EQ(ev(0).delayCountdown, 0);
    event_Process(&ev(0)); // fires again at the first processing after
    EXPECT_EQ(ev(0).delayCountdown, 100);
}

TEST_F(EventBlock, a_rearm_interval_holds_a_repeating_event_until_it_runs_out)
{
    DkBmsMission m;
    DkBmsEvent e = event({}, {setSwitch(1)}, EVENT_REPEAT);
    e.rearmInterval = 200;
    ASSERT_EQ(load(m, {e}), 1);
    event_Process(&ev(0));
    EXPECT_EQ(ev(0).rearmCountdown, 200);
    EXPECT_EQ(ev(0).fired, 1);
    // 200 less 64 for each processing; the last step stops at 0, since 8 - 64 would fall below it.
    const uint16_t left[] = {136, 72, 8, 0};
    for (uint16_t v : left) {
        game_StartSettings.missionSwitches = 0;
        event_Process(&ev(0));
        EXPECT_EQ(ev(0).rearmCountdown, v);
        EXPECT_FALSE(switchOn(1));
    }
    // Reaching 0 opens the latch but does not fire in the same processing; that takes the next
    // one.
    EXPECT_EQ(ev(0).fired, 0);
    event_Process(&ev(0));
    EXPECT_TRUE(switchOn(1));
}

TEST_F(EventBlock, countdowns_above_32767_ms_count_down_instead_of_ending_at_once)
{
    DkBmsMission m;
    DkBmsEvent e = event({}, {setSwitch(1)});
    // Read as a signed 16-bit number this would be -25536 and the delay would seem to be over, so
    // the countdown must be treated as unsigned.
    e.delay = 40000;
    DkBmsEvent r = event({}, {setSwitch(2)}, EVENT_REPEAT);
    r.rearmInterval = 50000;
    ASSERT_EQ(load(m, {e, r}), 1);
    event_Process(&ev(0));
    event_Process(&ev(1));
    game_StartSettings.missionSwitches = 0;
    event_Process(&ev(0));
    event_Process(&ev(1));
    EXPECT_EQ(ev(0).delayCountdown, 40000 - 64);
    EXPECT_EQ(ev(1).rearmCountdown, 50000 - 64);
    EXPECT_FALSE(switchOn(1));
    // The repeating event stays latched while its interval runs.
    EXPECT_EQ(ev(1).fired, 1);
}

// ---- combination

struct Join {
    const char* name;
    // A flag on a trigger says how it is joined to the next one, or that its own answer is turned
    // round. No flag means and.
    uint32_t flags[3]; // of t1, t2, t3
    uint32_t values;   // bit i: trigger i's switch
    int32_t result;
};
struct Joins : Events, ::testing::WithParamInterface<Join> {};

TEST_P(Joins, run_left_to_right_without_precedence)
{
    const Join j = GetParam();
    DkBmsMission m;
    ASSERT_EQ(
        load(m,
             {event({trig(4, 0, 0, 0, 0, j.flags[0]), trig(4, 0, 1, 0, 0, j.flags[1]), trig(4, 0, 2, 0, 0, j.flags[2])},
                    {})}),
        1);
    game_StartSettings.missionSwitches = j.values;
    // Asks for the combined answer directly, so latch and delay play no part.
    EXPECT_EQ(event_CombineTriggers(&ev(0)), j.result);
}

// Left to right matters in the first row: (1 | 0) & 0 is 0, while binding the and first would give
// 1 | (0 & 0) = 1.
constexpr uint32_t OR = TRIGGER_OR_NEXT, XOR = TRIGGER_XOR_NEXT, NOT = TRIGGER_NEGATE;
INSTANTIATE_TEST_SUITE_P(Events, Joins,
                         ::testing::Values(Join{"or_then_and_false_end", {OR, 0, 0}, 0b001, 0}, // (1 | 0) & 0
                                           Join{"or_then_and_true_end", {OR, 0, 0}, 0b101, 1},  // (1 | 0) & 1
                                           Join{"and_then_or", {0, OR, 0}, 0b100, 1},           // (0 & 0) | 1
                                           Join{"xor_of_two_true", {XOR, 0, 0}, 0b111, 0},      // (1 ^ 1) & 1
                                           Join{"xor_then_xor", {XOR, XOR, 0}, 0b111, 1},       // (1 ^ 1) ^ 1
                                           Join{"negation_before_the_join", {NOT, 0, 0}, 0b110, 1},
                                           Join{"all_and", {0, 0, 0}, 0b011, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventBlock, the_quorum_passes_kill_lists_from_72_per_cent_when_the_other_triggers_hold)
{
    DkBmsMission m;
    // Switches the quorum on for the whole mission; the other tests on joining leave it off.
    m.quorum = 1;
    // 25 kill questions (sub-type 4) on switches 0..24 and one other on switch 31.
    std::vector<DkBmsTrigger> t;
    for (int32_t i = 0; i < 25; ++i)
        t.push_back(trig(4, 4, i));
    t.push_back(trig(4, 0, 31));
    // The first four kill questions with the same other trigger: a list too short for the quorum.
    std::vector<DkBmsTrigger> four(t.begin(), t.begin() + 4);
    four.push_back(trig(4, 0, 31));
    ASSERT_EQ(load(m, {event(t, {}), event(four, {})}), 1);
    const uint32_t other = 1u << 31;
    // Bits 0 to 17 are 18 of the 25 kill questions. That is exactly 72 per cent and does not pass,
    // while 19, or 76 per cent, does.
    game_StartSettings.missionSwitches = ((1u << 18) - 1) | other; // 18 of 25
    EXPECT_EQ(event_CombineTriggers(&ev(0)), 0);
    game_StartSettings.missionSwitches = ((1u << 19) - 1) | other; // 19 of 25
    EXPECT_EQ(event_CombineTriggers(&ev(0)), 1);
    // The quorum forgives missing kills but not a false trigger of another sub-type.
    game_StartSettings.missionSwitches = (1u << 25) - 1; // all kills, the other false
    EXPECT_EQ(event_CombineTriggers(&ev(0)), 0);
    // 75 per cent would be enough in the long list, so it is the length that fails this one.
    game_StartSettings.missionSwitches = 0b0111 | other; // 3 of 4: no quorum with 4
    EXPECT_EQ(event_CombineTriggers(&ev(1)), 0);
}

TEST_F(EventBlock, a_player_action_is_consumed_only_by_the_event_whose_actions_run)
{
    DkBmsMission m;
    // All three events ask for player action 5, and the first also needs switch 20, which stays
    // off.
    ASSERT_EQ(load(m,
                   {event({trig(7, 32, 5), trig(4, 0, 20)}, {setSwitch(1)}), event({trig(7, 32, 5)}, {setSwitch(2)}),
                    event({trig(7, 32, 5)}, {setSwitch(3)})}),
              1);
    event_NotePlayerAction(5);
    // Asking the question must not use up the action, or an event that cannot fire would take it
    // from the ones that can.
    event_Process(&ev(0)); // its switch question is false
    EXPECT_EQ(event_PlayerActions, 1u << 5) << "the flag stays for other events";
    EXPECT_EQ(event_CombineTriggers(&ev(0)), 0) << "and the class-7 question stays true";
    event_Process(&ev(1));
    EXPECT_TRUE(switchOn(2));
    EXPECT_EQ(event_PlayerActions, 0u);
    // The word is empty by now, so processing order decides which of two events with the same
    // question gets the action.
    event_Process(&ev(2));
    EXPECT_FALSE(switchOn(3)) << "the first event that fired took it";
}

} // namespace
