// AI profiles read from our own ".aip" files, and AI blocks driven through
// their states by timed messages, with state handlers of the test's own.
#include "ai/core/ai.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "net/objdata.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dknav.h"
#include "world/objects/dcb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks three things in turn: how profile text becomes numbers, how posted messages move AI
// blocks between states, and how a block's state travels through a network buffer. Profiles are
// written to a temporary directory and read back through ai_FindProfile. The block tests put
// logging handlers into the global ai_StateTable, post messages, run ai_ProcessMessages and
// compare the log and the block's fields. Each fixture starts memory, files and the AI again, so
// no profile, block or message is left from the test before. The constant is one unit in 16.16.
constexpr int32_t U = 65536;

// ai_Init empties the profile table, so a test may use the default file name again without getting
// the record of an earlier test.
class Profiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        ai_Init();
    }
    // The file is built with the same def_GetSeed value that ai_FindProfile hands to the loader.
    // Within one test a name can be read only once: a second call with it returns the first record
    // and ignores the new lines.
    AiProfile* read(const std::vector<std::string>& lines, const char* name = "p.aip")
    {
        dir.write(name, dknav_Profile(lines, def_GetSeed()));
        return ai_FindProfile(name);
    }
    TempDir dir{"aiprof"};
};

TEST_F(Profiles, ground_profile_values_convert)
{
    // Mixes good values with ones to be clamped, skipped or ignored, so that one file covers most
    // of the converters.
    AiProfile* p = read({"type GROUND",
                         "subtype BOAT",
                         "default_state GROUND_COMBAT",
                         "aim_skill 9",
                         "drive_skill -2",
                         "alert RED",
                         "view_fov 90",
                         "view_dist 150",
                         "react_time 0.5",
                         "check_six_rate 100",
                         "min_chase_dist 2.5",
                         "primary_range 40",
                         "primary_rate 0.25",
                         "primary_flags WEAPON_FAST junk WEAPON_TURRET",
                         "EVADE_FLAGS COUNTER",
                         "EVADE_FLAGS FLEE",
                         "patrol_speed 90",
                         "turn_rate 90",
                         "accel_time 3",
                         "radio_delay 7",
                         "min_agl 5"});
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "p.aip");
    EXPECT_EQ(p->type, AI_TYPE_GROUND);
    EXPECT_EQ(p->subtype, AI_SUB_BOAT);
    EXPECT_EQ(p->defaultState, 18);
    // The file says 9 and the range ends at 4; the -2 of drive_skill becomes 0 in the same way.
    EXPECT_EQ(p->aimSkill, 4);
    EXPECT_EQ(p->driveSkill, 0);
    EXPECT_EQ(p->alert, 2);
    // 90 x 11930464, a little under the exact quarter turn of 1073741824 because the factor is a
    // whole number.
    EXPECT_EQ(p->viewFov, 1073741760u);
    EXPECT_EQ(p->viewDist, 150 * U);
    // 0.5 x 62.5 = 31.25, cut to 31.
    EXPECT_EQ(p->reactTime, 31);
    // 100 x 655.36, so a rate of 100 percent is 1.0 in 16.16.
    EXPECT_EQ(p->checkSixRate, 65536);
    EXPECT_EQ(p->minChaseDist, 163840);
    EXPECT_EQ(p->primary.range, 40 * U);
    // 0.25 x 62.5 = 15.625: cut, not rounded to 16.
    EXPECT_EQ(p->primary.rate, 15);
    // The turret and fast flags together; the word between them is skipped without ending the
    // list.
    EXPECT_EQ(p->primary.flags, 5u);
    // Two EVADE_FLAGS lines add up, so the second does not replace the first.
    EXPECT_EQ(p->evadeFlags, 20u);
    // 90 km/h is 0.4 units per update, and 0.4 x 65536 = 26214.4.
    EXPECT_EQ(p->tail[AI_GROUND_PATROL_SPEED], 26214);
    EXPECT_EQ(p->tail[AI_GROUND_TURN_RATE], 17318415); // 90 x 11930464 / 62
    // This key counts 62 updates to the second, so 3 gives 186 and not 187.
    EXPECT_EQ(p->tail[AI_GROUND_ACCEL_TIME], 186);
    EXPECT_EQ(p->tail[AI_GROUND_RADIO_DELAY], 7);
    for (int i = 6; i < 14; ++i) // a helicopter key ("min_agl") is not a ground one
        EXPECT_EQ(p->tail[i], 0) << i;
}

TEST_F(Profiles, helicopter_tail_and_fast_turns)
{
    AiProfile* p = read({"type HELO", "subtype BOAT", "patrol_climb 10", "turn_rate 360", "hunt_flags 99",
                         "min_agl 2.5", "combat_altitude 30"});
    ASSERT_NE(p, nullptr);
    // BOAT is accepted for ground profiles only, so the helicopter stays at the standard subtype.
    EXPECT_EQ(p->subtype, AI_SUB_STD);
    // 10 x 0.016 x 65536 = 10485.76, cut.
    EXPECT_EQ(p->tail[AI_HELO_PATROL_CLIMB], 10485);
    // 360 x 11930464 = 4294967040 does not fit 32 bits; / 62 = 69273661.
    EXPECT_EQ(p->tail[AI_HELO_TURN_RATE], 69273661);
    // The 99 in the file is not read; the slot is 0 for any value.
    EXPECT_EQ(p->tail[AI_HELO_HUNT_FLAGS], 0);
    EXPECT_EQ(p->tail[AI_HELO_MIN_AGL], 163840);
    EXPECT_EQ(p->tail[AI_HELO_COMBAT_ALT], 30 * U);
}

TEST_F(Profiles, keys_before_the_type_and_other_types_are_ignored)
{
    // The first line comes before the type and is lost. PLANE belongs to helicopters and PURPLE is
    // no alert word, so both fields stay 0.
    AiProfile* p = read({"view_dist 150", "type GROUND", "subtype PLANE", "alert PURPLE"});
    EXPECT_EQ(p->viewDist, 0);
    EXPECT_EQ(p->subtype, 0);
    EXPECT_EQ(p->alert, 0);
    // Needs a file name of its own, as p.aip is already in the table and would not be read again.
    AiProfile* o = read({"type ORGANIC", "view_dist 150", "rank 3"}, "o.aip");
    EXPECT_EQ(o->type, AI_TYPE_ORGANIC);
    EXPECT_EQ(o->viewDist, 0);
    EXPECT_EQ(o->rank, 0);
}

// Priority lines for one profile and the category order expected from them, best first.
struct OrderCase {
    std::vector<std::string> priorities;
    int32_t order[4];
};

TEST_F(Profiles, target_categories_order_by_priority)
{
    // Equal priorities do not keep their file order. With none given, the swaps turn 0 1 2 3 into
    // 3 1 2 0, then 2 1 3 0, then 1 2 3 0, which read backwards is 0, 3, 2, 1. In the last case
    // the three 3s come out as 1, 3, 2 ahead of category 0.
    const OrderCase cases[] = {
        {{}, {0, 3, 2, 1}},
        {{"priority_air 5", "priority_ground 5", "priority_organics 1", "priority_decorations 1"}, {0, 1, 3, 2}},
        {{"priority_air 1", "priority_ground 3", "priority_organics 3", "priority_decorations 3"}, {1, 3, 2, 0}},
    };
    int n = 0;
    for (const OrderCase& c : cases) {
        std::vector<std::string> lines = {"type GROUND"};
        lines.insert(lines.end(), c.priorities.begin(), c.priorities.end());
        // A new name for each case, since a repeated one would return the profile of the case
        // before.
        const std::string name = "order" + std::to_string(n++) + ".aip";
        AiProfile* p = read(lines, name.c_str());
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p->categoryOrder[i], c.order[i]) << name << " " << i;
    }
}

TEST_F(Profiles, shared_by_name_read_once_and_limited)
{
    AiProfile* a = read({"type GROUND", "rank 1"}, "jeep.aip");
    // The file now says rank 2, so a second read would show up in the rank below.
    dir.write("jeep.aip", dknav_Profile({"type GROUND", "rank 2"}, def_GetSeed()));
    // The name differs only in case and must give the very same record.
    EXPECT_EQ(ai_FindProfile("JEEP.AIP"), a);
    EXPECT_EQ(a->rank, 1);
    // No such file exists: the lookup still gives a record, all zero but for its name and category
    // order, and it uses up a slot.
    AiProfile* fallback = ai_FindProfile("XYZ.txt");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->type, 0);
    EXPECT_EQ(fallback->defaultState, 0);
    // Fills the remaining slots with missing files. The count is taken once, before the loop adds
    // to it, and the names differ within their first 15 characters, so each takes a slot.
    for (int i = ai_ProfileCount(); i < AI_MAX_PROFILES; ++i)
        ASSERT_NE(ai_FindProfile(("none" + std::to_string(i)).c_str()), nullptr);
    // The table is full and the name is new, the one case here that gives null.
    EXPECT_EQ(ai_FindProfile("one.too.many"), nullptr);
    ai_Init();
    EXPECT_EQ(ai_ProfileCount(), 0);
}

// State handlers of the test: they log, and the message handlers act as the
// vehicles' default handlers do on hits and crashes.
std::vector<std::string> g_log;

// The state number is a template argument because the table holds plain function pointers, which
// cannot carry a value of their own.
template <int S> void enterOf(dcb*) { g_log.push_back("enter " + std::to_string(S)); }
template <int S> void exitOf(dcb*) { g_log.push_back("exit " + std::to_string(S)); }
void thinkOf(dcb*) { g_log.push_back("think"); }

// Returns 1 when the message was handled. Orders are tried first; hits and crashes then only set
// nextState, and the exit and enter calls follow from the code that delivers the message.
int32_t vehicleMessage(dcb* o, const AiMessage* m)
{
    if (ai_HandleOrderMessage(o, m) || ai_HandleWingmanOrder(o, m))
        return 1;
    AiBlock* b = o->aiBlock;
    const bool helo = b->profile->type == AI_TYPE_HELO;
    switch (m->code) {
    case 1:
        b->nextState = helo ? AI_HELO_EVADE : AI_GROUND_EVADE;
        return 1;
    case 3:
        b->nextState = helo ? AI_HELO_DYING : AI_GROUND_DYING;
        return 1;
    default:
        return 0;
    }
}

// Entering FORMATION sends the block on to COMBAT at once.
void redirectEnter(dcb* o)
{
    g_log.push_back("enter 20");
    // The handler sets nextState and calls the other enter itself, so FORMATION is never left
    // through its exit handler and the log has no "exit 20".
    o->aiBlock->nextState = AI_GROUND_COMBAT;
    ai_StateTable[AI_GROUND_COMBAT].enter(o);
}

// Gives each test a fresh set of blocks with logging handlers, one ground and one helicopter
// profile, and two objects to attach them to.
class Blocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        // Taken before the handlers are replaced; the table is global, so without the copy back in
        // TearDown the loggers would stay for later tests.
        std::memcpy(saved, ai_StateTable, sizeof(saved));
        ai_Init();
        g_log.clear();
        set<AI_GROUND_FOLLOWWP>();
        set<AI_GROUND_COMBAT>();
        set<AI_GROUND_EVADE>();
        set<AI_GROUND_DYING>();
        set<AI_GROUND_PRETTY>();
        set<AI_HELO_LAND>();
        set<AI_HELO_EVADE>();
        set<AI_HELO_FOLLOWWP>();
        set<AI_HELO_WINGMAN>();
        // The members are enter, think, exit and message, in that order. This state alone gets an
        // enter handler that redirects.
        ai_StateTable[AI_GROUND_FORMATION] = {redirectEnter, thinkOf, exitOf<20>, vehicleMessage};
        // The two profiles differ on purpose: only the ground one has COUNTER, and the alerts
        // start at 1 and 0.
        dir.write("ground.aip",
                  dknav_Profile({"type GROUND", "default_state GROUND_FOLLOWWP", "aim_skill 2", "alert YELLOW",
                                 "EVADE_FLAGS COUNTER"},
                                def_GetSeed()));
        dir.write("helo.aip",
                  dknav_Profile({"type HELO", "default_state HELO_FOLLOWWP", "alert GREEN"}, def_GetSeed()));
    }
    void TearDown() override { std::memcpy(ai_StateTable, saved, sizeof(saved)); }
    template <int S> void set() { ai_StateTable[S] = {enterOf<S>, thinkOf, exitOf<S>, vehicleMessage}; }
    // The object is cleared first, so it holds no block from before, and is given three different
    // coordinates so that a mixed-up axis would show. The result is null when no block is free.
    AiBlock* attach(dcb* o, const char* profile)
    {
        std::memset(o, 0, sizeof(*o));
        o->pos.pos = {5 * U, 6 * U, 7 * U};
        ai_Attach(o, profile);
        return o->aiBlock;
    }
    // A message names its receiver by block index, not by pointer, so it can also be sent to a
    // block without an owner.
    void post(const AiBlock* b, uint32_t code, float delay = 0.0f, uint32_t arg = 0)
    {
        AiMessage m{code, 0, static_cast<uint16_t>(ai_BlockIndex(b)), delay, arg, 0};
        ai_PostMessage(&m);
    }
    AiStateHandlers saved[AI_STATE_COUNT];
    TempDir dir{"aiblock"};
    dcb jeep, heli;
};

TEST_F(Blocks, attach_takes_the_profile_values)
{
    AiBlock* b = attach(&jeep, "ground.aip");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->owner, &jeep);
    EXPECT_EQ(ai_BlockIndex(b), 0);
    EXPECT_EQ(b->state, AI_GROUND_FOLLOWWP);
    EXPECT_EQ(b->nextState, AI_GROUND_FOLLOWWP);
    EXPECT_EQ(b->orderedState, AI_GROUND_FOLLOWWP);
    EXPECT_EQ(b->aimSkill, 2);
    EXPECT_EQ(b->alertLevel, 1);
    // The home pose is the object's place at the time of the attach.
    EXPECT_EQ(b->home.pos.y, 6 * U);
    EXPECT_TRUE(g_log.empty()); // no enter handler
}

TEST_F(Blocks, attach_stops_at_the_last_free_block)
{
    // One object more than there are blocks, so exactly the last must go without.
    static dcb objects[AI_MAX_BLOCKS + 1];
    for (dcb& o : objects)
        attach(&o, "ground.aip");
    EXPECT_NE(objects[AI_MAX_BLOCKS - 1].aiBlock, nullptr);
    EXPECT_EQ(objects[AI_MAX_BLOCKS].aiBlock, nullptr);
}

struct DelayCase {
    float delay;
    int passes; // the pass that delivers it
};

TEST_F(Blocks, messages_are_delivered_when_their_delay_runs_out)
{
    // A pass takes off 0.016 s: 0.016 is due in the first pass, 0.017 needs a second, and 0.05 /
    // 0.016 = 3.125 needs a fourth.
    const DelayCase cases[] = {{0.0f, 1}, {0.016f, 1}, {0.017f, 2}, {0.05f, 4}};
    AiBlock* b = attach(&jeep, "ground.aip");
    for (const DelayCase& c : cases) {
        // The case before left the block in EVADE, where a delivery could not be told from none.
        b->state = b->nextState = AI_GROUND_FOLLOWWP;
        post(b, 1, c.delay);
        int pass = 0;
        // The bound of 10 ends the loop even if the message is never delivered.
        while (ai_MessageCount() > 0 && pass < 10) {
            ++pass;
            ai_ProcessMessages();
        }
        EXPECT_EQ(pass, c.passes) << c.delay;
        EXPECT_EQ(b->state, AI_GROUND_EVADE) << c.delay;
    }
}

TEST_F(Blocks, each_due_message_brings_its_own_exit_then_enter)
{
    AiBlock* b = attach(&jeep, "ground.aip");
    // A hit and a crash, both due in the same pass.
    post(b, 1);
    post(b, 3);
    ai_ProcessMessages();
    // The change to EVADE (19) is completed before the second message is handled, so DYING (22) is
    // entered from 19 and not straight from 17.
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit 17", "enter 19", "exit 19", "enter 22"}));
    EXPECT_EQ(b->state, AI_GROUND_DYING);
    EXPECT_EQ(ai_MessageCount(), 0);
}

TEST_F(Blocks, an_enter_handler_may_redirect_the_change)
{
    AiBlock* b = attach(&jeep, "ground.aip");
    post(b, 7, 0.0f, 1); // order 1: GROUND_FORMATION, whose enter goes on to COMBAT
    ai_ProcessMessages();
    // There is no "exit 20", and "enter 18" comes once: the redirect has already entered COMBAT,
    // so the delivery must not enter it again.
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit 17", "enter 20", "enter 18"}));
    EXPECT_EQ(b->state, AI_GROUND_COMBAT);
    // The order itself is remembered even though the block ended up in another state.
    EXPECT_EQ(b->orderedState, AI_GROUND_FORMATION);
}

TEST_F(Blocks, a_full_queue_drops_messages_until_some_are_delivered)
{
    AiBlock* b = attach(&jeep, "ground.aip");
    // Code 8 sets the aim skill. Ten messages are due at once and the others wait 100 s, so one
    // pass frees exactly ten places.
    for (int i = 0; i < AI_QUEUE_SIZE; ++i)
        post(b, 8, i < 10 ? 0.0f : 100.0f, 3);
    EXPECT_EQ(ai_MessageCount(), AI_QUEUE_SIZE);
    // Posted to a full queue: it is dropped and the count stays.
    post(b, 8, 0.0f, 1);
    EXPECT_EQ(ai_MessageCount(), AI_QUEUE_SIZE);
    ai_ProcessMessages();
    EXPECT_EQ(ai_MessageCount(), AI_QUEUE_SIZE - 10);
    EXPECT_EQ(b->aimSkill, 3); // the lost skill 1 never came
    // There is room again after the delivery, so the count goes from ten below the size to nine
    // below.
    post(b, 8, 0.0f, 1);
    EXPECT_EQ(ai_MessageCount(), AI_QUEUE_SIZE - 9);
}

TEST_F(Blocks, messages_to_a_free_block_or_the_fallback_profile_change_nothing)
{
    // No such file, so the block gets the zero profile and state 0, for which this fixture sets no
    // handlers.
    AiBlock* b = attach(&jeep, "XYZ.txt");
    EXPECT_EQ(b->state, 0);
    post(b, 1);
    post(b, 7, 0.0f, 1);
    ai_ProcessMessages();
    EXPECT_EQ(b->state, 0);
    EXPECT_TRUE(g_log.empty());
    // Nothing was attached to this block. The message to it is taken off the queue without effect.
    AiBlock* free = ai_GetBlock(5);
    post(free, 1);
    ai_ProcessMessages();
    EXPECT_EQ(ai_MessageCount(), 0);
    // Valid indices end at AI_MAX_BLOCKS - 1.
    EXPECT_EQ(ai_GetBlock(AI_MAX_BLOCKS), nullptr);
}

TEST_F(Blocks, alert_levels)
{
    AiBlock* h = attach(&heli, "helo.aip");
    // Both fields are set together, so no change is pending and any later one comes from the
    // message.
    h->state = h->nextState = AI_HELO_LAND;
    post(h, 6, 0.0f, 2); // RED while landing: stored, no state change
    ai_ProcessMessages();
    EXPECT_EQ(h->alertLevel, 2);
    EXPECT_EQ(h->alertRequest, 2);
    EXPECT_EQ(h->state, AI_HELO_LAND);
    AiBlock* g = attach(&jeep, "ground.aip");
    // Set by hand above the profile's 1, so that the GREEN message asks for a lower level.
    g->alertLevel = 2;
    post(g, 6, 0.0f, 0); // GREEN at level 2: stays 2, but goes to EVADE
    ai_ProcessMessages();
    EXPECT_EQ(g->alertLevel, 2);
    EXPECT_EQ(g->state, AI_GROUND_EVADE);
    post(g, 6, 0.0f, 9); // clamped to 2: the same level, nothing
    // Put back before the delivery: had the clamped 9 counted as a new level, the block would
    // leave this state again.
    g->state = g->nextState = AI_GROUND_FOLLOWWP;
    ai_ProcessMessages();
    EXPECT_EQ(g->state, AI_GROUND_FOLLOWWP);
}

TEST_F(Blocks, orders_by_profile_type)
{
    AiBlock* g = attach(&jeep, "ground.aip");
    AiBlock* h = attach(&heli, "helo.aip");
    // The same order number goes to both and is read by profile type: the helicopter lands, the
    // ground vehicle follows its waypoints.
    post(g, 7, 0.0f, 4);
    post(h, 7, 0.0f, 4);
    ai_ProcessMessages();
    EXPECT_EQ(g->state, AI_GROUND_FOLLOWWP);
    EXPECT_EQ(h->state, AI_HELO_LAND);
    EXPECT_EQ(h->orderedState, AI_HELO_LAND);
    // Called directly, without the queue, so the result is looked for in nextState.
    ai_SetOrder(g, 3);
    EXPECT_EQ(g->nextState, AI_GROUND_PRETTY);
    // An order number without a state for this type leaves the earlier choice in place.
    ai_SetOrder(g, 6);
    EXPECT_EQ(g->nextState, AI_GROUND_PRETTY);
}

TEST_F(Blocks, skills_speeds_and_the_alarm)
{
    AiBlock* g = attach(&jeep, "ground.aip");
    // Codes 9, 10 and 11 set the drive skill, the combat speed and the patrol speed; speeds are
    // sent in km/h.
    post(g, 9, 0.0f, 7);
    post(g, 10, 0.0f, 90);
    post(g, 11, 0.0f, 45);
    ai_ProcessMessages();
    // The 7 is clamped to 4, as in the profile reader.
    EXPECT_EQ(g->driveSkill, 4);
    EXPECT_EQ(g->combatSpeed, 26214); // 90 km/h = 0.4 units per update
    // 0.4 x 65536 = 26214.4, cut; half the speed gives 13107.2, cut to 13107.
    EXPECT_EQ(g->patrolSpeed, 13107);
    post(g, 12); // the profile counters alarms
    ai_ProcessMessages();
    EXPECT_EQ(g->state, AI_GROUND_EVADE);
    EXPECT_EQ(g->alarmTimer, 93);
    // The alarm also raises the level, from the profile's YELLOW (1).
    EXPECT_EQ(g->alertLevel, 2);
    AiBlock* h = attach(&heli, "helo.aip"); // no COUNTER: no alarm
    post(h, 12);
    ai_ProcessMessages();
    EXPECT_EQ(h->state, AI_HELO_FOLLOWWP);
    EXPECT_EQ(h->alarmTimer, 0);
}

TEST_F(Blocks, wingman_orders_only_for_the_wingman)
{
    AiBlock* h = attach(&heli, "helo.aip");
    // Sent before the block has wingman orders, so it must change nothing.
    post(h, 19);
    ai_ProcessMessages();
    EXPECT_EQ(h->state, AI_HELO_FOLLOWWP);
    AiWingmanOrders* w = ai_WingmanOrders(h);
    ASSERT_NE(w, nullptr);
    // The object moves away from where it was attached, so the 5 units expected at the end can
    // only come from the attach.
    heli.pos.pos.x = 50 * U;
    w->b.pos.x = 1;
    // Code 13 leaves the mode at 0 and the block in its state; it does not make a wingman of it.
    post(h, 13);
    ai_ProcessMessages();
    EXPECT_EQ(w->mode, 0);
    EXPECT_EQ(h->state, AI_HELO_FOLLOWWP);
    // The same code that did nothing above now works, since the orders exist.
    post(h, 19);
    ai_ProcessMessages();
    EXPECT_EQ(w->mode, 4);
    EXPECT_EQ(w->b.pos.x, 5 * U); // placement A, from the attach
    EXPECT_EQ(h->state, AI_HELO_WINGMAN);
}

TEST_F(Blocks, think_runs_the_state_and_applies_the_change)
{
    AiBlock* g = attach(&jeep, "ground.aip");
    g->thinkInterval = 16;
    // A change is pending before the think; the log shows that the think handler runs first, and
    // the exit and enter after it.
    g->nextState = AI_GROUND_COMBAT;
    ai_Think(&jeep);
    EXPECT_EQ(g_log, (std::vector<std::string>{"think", "exit 17", "enter 18"}));
    EXPECT_EQ(g->thinkCount, 1);
    // The block's interval is handed to the object as the delay of its next think.
    EXPECT_EQ(jeep.thinkDelay, 16);
    EXPECT_EQ(g->state, AI_GROUND_COMBAT);
}

TEST_F(Blocks, forgetting_an_object_clears_every_reference)
{
    ASSERT_EQ(dcb_AllocPools(), 0);
    world_Reset();
    // The records are filled in by hand: a non-zero item marks one as used, and the pool counts
    // below must cover them.
    dcb* target = &dcb_Pools.pool[0][0];
    target->item = 1;
    dcb* vehicle = &dcb_Pools.pool[1][0];
    vehicle->item = 2;
    ai_Attach(vehicle, "ground.aip");
    AiBlock* b = vehicle->aiBlock;
    ASSERT_NE(b, nullptr);
    // Three references from one block, and below a fourth from the Aidata of a person that has no
    // block.
    b->target = b->orderedTarget = b->lastAttacker = target;
    dcb* person = &dcb_Pools.pool[0][1];
    person->item = 3;
    Aidata data{};
    data.target = target;
    person->aidata = &data;
    dcb_Pools.count[0] = 2;
    dcb_Pools.count[1] = 1;
    ai_ForgetObject(target);
    EXPECT_EQ(b->target, nullptr);
    EXPECT_EQ(b->orderedTarget, nullptr);
    EXPECT_EQ(b->lastAttacker, nullptr);
    EXPECT_EQ(data.target, nullptr);
    // The Aidata is a local of this test, so the record lets go of it before the pools are reset.
    person->aidata = nullptr;
    world_Reset();
    dcb_FreePools();
}

// The AI vehicles' network state through a stream of the packer's shape.
class NetState : public Blocks {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the pools and the attaches below need memory and
        // the AI started.
        Blocks::SetUp();
        ASSERT_EQ(dcb_AllocPools(), 0);
        world_Reset();
        // Persons 0 to 2 are in use; the target test relies on a higher record being free.
        for (int i = 0; i < 3; ++i)
            dcb_Pools.pool[0][i].item = 1;
        dcb_Pools.count[0] = 3;
        sender = &dcb_Pools.pool[1][0];
        sender->item = 2;
        ai_Attach(sender, "ground.aip");
        ASSERT_NE(sender->aiBlock, nullptr);
        receiver = &dcb_Pools.pool[1][1];
        receiver->item = 2;
        ai_Attach(receiver, "ground.aip");
        dcb_Pools.count[1] = 2;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the pools freed before the base restores the
        // state table.
        world_Reset();
        dcb_FreePools();
        Blocks::TearDown();
    }
    // Runs the function over buf (room bytes) in a mode and kind; the cursor's advance in *used.
    static int32_t run(dcb* o, uint32_t mode, uint32_t kind, uint8_t* buf, int32_t room, int32_t* used)
    {
        ObjNetContext c{};
        c.start = c.cursor = buf;
        c.length = room;
        c.end = buf + room;
        c.object = o;
        c.mode = mode;
        c.flags = kind;
        const int32_t r = ai_NetState(&c);
        *used = static_cast<int32_t>(c.cursor - c.start);
        return r;
    }
    static void le32(std::vector<uint8_t>& v, uint32_t x)
    {
        // Low byte first: 0x10000 becomes 00 00 01 00.
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
    dcb* sender = nullptr;
    dcb* receiver = nullptr;
};

TEST_F(NetState, the_full_state_goes_field_by_field_and_lands_in_the_home_pose)
{
    AiBlock* b = sender->aiBlock;
    // Negative numbers and set low bits show that positions travel in full, while the angles are
    // chosen to show what is lost.
    sender->pos.pos = {0x10000, -0x20000, 0x30001};
    sender->pos.ang[0] = 0x12345678;
    sender->pos.ang[1] = 0xFEDCBA98;
    sender->pos.ang[2] = 0x00FFFFFF;
    sender->velocity = {-1, 2, 0x7FFFFFFF};
    b->turretYaw = 0x40000000;
    b->turretPitch = -5;
    b->state = AI_GROUND_COMBAT;
    b->nextState = AI_GROUND_EVADE;
    std::vector<uint8_t> want;
    for (uint32_t x : {0x10000u, 0xFFFE0000u, 0x30001u})
        le32(want, x);
    // An angle is sent as its top byte alone, cut and not rounded: 0x00FFFFFF becomes 0.
    for (uint8_t a : {0x12, 0xFE, 0x00})
        want.push_back(a);
    for (uint32_t x : {0xFFFFFFFFu, 2u, 0x7FFFFFFFu, 0x40000000u, 0xFFFFFFFBu})
        le32(want, x);
    le32(want, AI_GROUND_COMBAT);
    le32(want, AI_GROUND_EVADE);
    // 12 bytes of position, 3 of angles, 12 of velocity, 8 of turret angles and 8 for the two
    // states.
    ASSERT_EQ(want.size(), 43u);
    uint8_t buf[64] = {};
    int32_t used = 0;
    ASSERT_EQ(run(sender, OBJNET_SERVER_WRITES, 0, buf, sizeof buf, &used), 0);
    ASSERT_EQ(used, 43);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + used), want);

    // Set beforehand so that the read can be seen to clear it.
    receiver->flags |= DCB_INACTIVE;
    const GameVector before = receiver->pos.pos;
    ASSERT_EQ(run(receiver, OBJNET_CLIENT_READS, 0, buf, used, &used), 0);
    EXPECT_EQ(used, 43);
    AiBlock* r = receiver->aiBlock;
    EXPECT_EQ(receiver->flags & DCB_INACTIVE, 0u);
    EXPECT_EQ(r->home.pos.x, 0x10000);
    EXPECT_EQ(r->home.pos.y, -0x20000);
    EXPECT_EQ(r->home.pos.z, 0x30001);
    // Only the top byte arrives; the lower 24 bits are 0.
    EXPECT_EQ(r->home.ang[0], 0x12000000u);
    EXPECT_EQ(r->home.ang[1], 0xFE000000u);
    EXPECT_EQ(r->home.ang[2], 0u);
    // The sender's turret angles arrive as the receiver's aim, not as its turret angles.
    EXPECT_EQ(r->aimYaw, 0x40000000);
    EXPECT_EQ(r->aimPitch, -5);
    EXPECT_EQ(r->state, AI_GROUND_COMBAT);
    EXPECT_EQ(r->nextState, AI_GROUND_EVADE);
    EXPECT_EQ(receiver->velocity.z, 0x7FFFFFFF);
    EXPECT_EQ(receiver->pos.pos.x, before.x); // the body moves toward its home pose by itself
}

TEST_F(NetState, without_a_block_the_object_itself_moves_and_a_dead_one_keeps_nothing)
{
    uint8_t buf[64] = {};
    int32_t used = 0;
    // Written by an object with a block and read by one without: the bytes are the same, only
    // where they land differs.
    sender->pos.pos = {7 * U, 8 * U, 9 * U};
    sender->velocity = {1, 1, 1};
    ASSERT_EQ(run(sender, OBJNET_SERVER_WRITES, 0, buf, sizeof buf, &used), 0);
    dcb plain{};
    ASSERT_EQ(run(&plain, OBJNET_CLIENT_READS, 0, buf, used, &used), 0);
    EXPECT_EQ(plain.pos.pos.y, 8 * U);
    EXPECT_EQ(plain.velocity.x, 1);
    dcb dead{};
    dead.flags = DCB_DEAD;
    // Nothing is stored for a dead object, but the cursor must still pass its 43 bytes, or the
    // data after them would be read from the wrong place.
    ASSERT_EQ(run(&dead, OBJNET_CLIENT_READS, 0, buf, 43, &used), 0);
    EXPECT_EQ(used, 43); // read past all the same
    EXPECT_EQ(dead.pos.pos.y, 0);
    EXPECT_EQ(dead.velocity.x, 0);
}

TEST_F(NetState, the_target_goes_as_a_person_index_and_bad_indices_mean_none)
{
    AiBlock* b = sender->aiBlock;
    Aidata data{};
    receiver->aidata = &data;
    struct TargetCase {
        int32_t target; // pool-0 record, -1 none
        uint32_t sent;
        dcb* got;
    };
    dcb* p2 = &dcb_Pools.pool[0][2];
    // No target is sent as -1, which is 0xFFFFFFFF on the wire.
    const TargetCase cases[] = {{2, 2u, p2}, {-1, 0xFFFFFFFFu, nullptr}};
    for (const TargetCase& c : cases) {
        b->target = c.target < 0 ? nullptr : &dcb_Pools.pool[0][c.target];
        uint8_t buf[8] = {};
        int32_t used = 0;
        ASSERT_EQ(run(sender, OBJNET_SERVER_WRITES, 1, buf, sizeof buf, &used), 0);
        ASSERT_EQ(used, 4);
        // Puts the four bytes together again, low byte first; the top one is made unsigned before
        // the shift so that it cannot run into the sign bit.
        EXPECT_EQ(uint32_t(buf[0] | buf[1] << 8 | buf[2] << 16 | uint32_t(buf[3]) << 24), c.sent);
        receiver->aiBlock->target = sender; // something to replace
        ASSERT_EQ(run(receiver, OBJNET_CLIENT_READS, 1, buf, used, &used), 0);
        EXPECT_EQ(receiver->aiBlock->target, c.got) << c.target;
        // The read sets the target in the block and in the Aidata alike.
        EXPECT_EQ(data.target, c.got) << c.target;
    }
    // A vehicle target is sent as none; a received index past pool 0 or of a free record is none.
    b->target = receiver;
    uint8_t buf[8] = {};
    int32_t used = 0;
    ASSERT_EQ(run(sender, OBJNET_SERVER_WRITES, 1, buf, sizeof buf, &used), 0);
    EXPECT_EQ(buf[0], 0xFF);
    // 256 and 300 lie past the pool, 0x80000000 is negative when taken as signed, and 5 is inside
    // the pool but its record is free.
    for (uint32_t bad : {256u, 300u, 0x80000000u, 5u}) {
        uint8_t in[4] = {static_cast<uint8_t>(bad), static_cast<uint8_t>(bad >> 8), static_cast<uint8_t>(bad >> 16),
                         static_cast<uint8_t>(bad >> 24)};
        receiver->aiBlock->target = sender;
        ASSERT_EQ(run(receiver, OBJNET_CLIENT_READS, 1, in, 4, &used), 0);
        EXPECT_EQ(receiver->aiBlock->target, nullptr) << bad;
    }
    // The Aidata is a local of this test, so it is detached before TearDown resets the world.
    receiver->aidata = nullptr;
}

TEST_F(NetState, refusals_and_a_stream_too_short)
{
    uint8_t buf[64];
    int32_t used = 0;
    dcb bare{};
    // Without a block there is no state to write.
    EXPECT_EQ(run(&bare, OBJNET_SERVER_WRITES, 0, buf, sizeof buf, &used), -1);
    sender->flags |= DCB_DEAD;
    EXPECT_EQ(run(sender, OBJNET_SERVER_WRITES, 0, buf, sizeof buf, &used), -1);
    // The flag is cleared again so that the refusals below come from the mode and the kind, not
    // from a dead object.
    sender->flags &= ~DCB_DEAD;
    for (uint32_t mode : {uint32_t(OBJNET_CLIENT_WRITES), uint32_t(OBJNET_SERVER_READS), 0u})
        EXPECT_EQ(run(sender, mode, 0, buf, sizeof buf, &used), -1) << mode;
    // Kinds 0 and 1 are the two in use; 2 is refused.
    EXPECT_EQ(run(sender, OBJNET_SERVER_WRITES, 2, buf, sizeof buf, &used), -1);
    // Room for all but the last byte: everything before it is stored, nothing past the room.
    sender->aiBlock->nextState = 0x0B0A0908;
    // The filler makes bytes that were not written stand out.
    std::memset(buf, 0xEE, sizeof buf);
    // The last item takes bytes 39 to 42. With room for 42 bytes it does not fit and is left out
    // whole, so byte 39 keeps the filler, but the cursor still moves on by 4.
    ASSERT_EQ(run(sender, OBJNET_SERVER_WRITES, 0, buf, 42, &used), 0);
    EXPECT_EQ(used, 43);      // the packer sees that it did not fit
    EXPECT_EQ(buf[38], 0x00); // the current state's last byte
    EXPECT_EQ(buf[39], 0xEE);
    EXPECT_EQ(buf[42], 0xEE);
    ASSERT_EQ(run(sender, OBJNET_SERVER_WRITES, 0, buf, 43, &used), 0);
    EXPECT_EQ(buf[42], 0x0B); // exactly full: the last item is stored
}

TEST_F(Blocks, animation_channels_run_to_their_ends)
{
    AiBlock* g = attach(&jeep, "ground.aip");
    EXPECT_EQ(ai_AnimChannelRate(2 * U), 524); // 65536 / 2 x 0.016
    // 65536 / 30000 x 0.016 is about 0.03, which would be cut to 0 and never move; the rate is at
    // least 1.
    EXPECT_EQ(ai_AnimChannelRate(30000 * U), 1);
    // Direction, rate and value: 10000 + 30000 = 40000, and the next step would give 70000 but
    // stops at 65536.
    g->anim[0] = {1, 30000, 10000};
    // Running down: 40000 - 30000 = 10000, and the next step stops at 0 instead of going negative.
    g->anim[1] = {-1, 30000, 40000};
    ai_StepAnimChannels(&jeep);
    EXPECT_EQ(g->anim[0].value, 40000);
    EXPECT_EQ(g->anim[1].value, 10000);
    ai_StepAnimChannels(&jeep);
    EXPECT_EQ(g->anim[0].value, 65536);
    // Reaching an end also clears the direction, so the channel rests there.
    EXPECT_EQ(g->anim[0].direction, 0);
    EXPECT_EQ(g->anim[1].value, 0);
    EXPECT_EQ(g->anim[1].direction, 0);
}

} // namespace
