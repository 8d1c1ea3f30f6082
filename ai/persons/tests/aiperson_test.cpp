// The AI persons' own steps: the soldiers' close attacks, climbing, turning and
// lean, and the stand-alone persons' choices between attacking, chasing and
// taking cover, on persons of the test's own.
#include "ai/persons/aiperson.h"
#include "mission/script/script.h"
#include "net/netgame.h"
#include "testsupport/navgraph.h"
#include "world/anim/animmap.h"
#include "world/classes/classwords.h"
#include "world/objects/person.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

constexpr int32_t U = 65536;

class AiPerson : public NavGraphTest {
protected:
    void SetUp() override
    {
        NavGraphTest::SetUp();
        // Both network words are globals that outlive the test, so they are saved here and put
        // back in TearDown; Melee changes one of them.
        savedOwns = net_OwnsSimulation;
        savedMulti = net_MultiplayerGame;
        net_OwnsSimulation = 1;
        net_MultiplayerGame = 0;
        std::memset(&foe, 0, sizeof foe);
        slots.fill(nullptr);
        // Only slot 0 has a clip at first; a test adds others with define before it calls the
        // step.
        slots[0] = &clips[0];
        state = {};
        state.slots = slots.data();
        person.anim = &state;
        person.moveState = 1;
        person.pos.pos = {10 * U, 10 * U, 0};
        person.prevPos.pos = person.pos.pos;
    }
    void TearDown() override
    {
        net_OwnsSimulation = savedOwns;
        net_MultiplayerGame = savedMulti;
        NavGraphTest::TearDown();
    }
    // The person's map has a clip of its own for the animation.
    void define(const char* name) { slots[static_cast<size_t>(animmap_NameToId(name))] = &clips[1]; }
    // The chosen animation: taken at once or queued behind the current one.
    int32_t chosen() const { return person.classNumber ? person.classNumber : person.moveState; }
    // A row of nodes along y = 10 from x = 0 to 40 so that routes exist; with cover,
    // each gives cover all round.
    void row(bool cover = false)
    {
        // Twenty-one nodes stand two units apart, so the person at x = 10 is on node 5 and the foe
        // lies along the same line.
        std::vector<DkNavNode> g;
        for (int i = 0; i <= 20; ++i) {
            g.push_back(at(2.0 * i, 10, 40));
            if (cover) {
                g.back().coverStart = 1;
                g.back().coverEnd = 255;
                g.back().flags = 0x2;
            }
        }
        for (int i = 0; i < 20; ++i)
            dknav_Link(g, i, i + 1);
        // A failed ASSERT leaves only this helper; the calling test would go on without its nodes.
        ASSERT_TRUE(load(g));
    }
    // An "org1" person with sight 30, attack range 5 and the stand-off range given,
    // the foe at x units east.
    void engage(double x, double standOff)
    {
        data.baseRange = 30 * U;
        data.range1 = 5 * U;
        data.range2 = static_cast<Fixed16>(standOff * U);
        data.time[0] = 186;
        data.target = &foe;
        // The distance counts from the person's own x of 10: engage(4, 8) puts the foe at 14,
        // inside the attack range of 5, and engage(10, 8) puts it at 20, outside.
        foe.pos.pos = {static_cast<int32_t>((10 + x) * U), 10 * U, 0};
        foe.hp = 100;
    }
    int32_t savedOwns = 0, savedMulti = 0;
    dcb foe;
    AnimState state;
    std::array<AnimClip, 2> clips{};
    std::array<AnimClip*, ANIM_SLOTS> slots{};
};

struct MeleeCase {
    GameVector offset; // target minus striker
    int16_t hp;
    int32_t owns;
    int16_t after;
};
class Melee : public AiPerson, public ::testing::WithParamInterface<MeleeCase> {};

TEST_P(Melee, close_attack_damage_by_reach_and_owner)
{
    const MeleeCase& c = GetParam();
    net_OwnsSimulation = c.owns;
    data.target = &foe;
    foe.hp = c.hp;
    foe.pos.pos = {person.pos.pos.x + c.offset.x, person.pos.pos.y + c.offset.y, person.pos.pos.z + c.offset.z};
    aiperson_Launch(&person, false, 0x4);
    EXPECT_EQ(foe.hp, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    AiPerson, Melee,
    ::testing::Values(MeleeCase{{0x2b000, 0, 0}, 300, 1, 100},           // 2.6875 straight ahead
                      MeleeCase{{U, U, 0xc000}, 300, 1, 300},            // 2.75 summed: out of reach
                      MeleeCase{{-U, -U, -0xCCCC}, 300, 1, 300},         // 2.8 summed, the other way
                      MeleeCase{{U, 0, 0}, 150, 1, 0},                   // not below 0
                      MeleeCase{{U, 0, 0}, 300, 0, 300}));               // a client decides nothing

// Losing the next node ends the climb but leaves the upward speed alone for that update: z is
// still 7 after the first call, and only the second takes 0xa7 off.
TEST_F(AiPerson, climbing_without_a_next_node_stops_and_falls)
{
    person.flags |= PERSON_CLIMBING;
    person.velocity = {5, 6, 7};
    aiperson_VerticalStep(&person);
    EXPECT_FALSE(person.flags & PERSON_CLIMBING);
    EXPECT_EQ(person.velocity.z, 7);
    aiperson_VerticalStep(&person); // no longer climbing: gravity
    EXPECT_EQ(person.velocity.z, 7 - 0xa7);
    NavNode next{};
    // The climb covers a 32nd of the way per update: 64 units give 2, and -33 gives -1 by
    // division, where an arithmetic shift would give -2.
    next.pos = {person.pos.pos.x + 64 * U, person.pos.pos.y - 33, 0};
    data.route.next = &next;
    // The first half of the test cleared the flag, so the climbing branch needs it set again.
    person.flags |= PERSON_CLIMBING;
    person.velocity = {0, 0, 0};
    aiperson_VerticalStep(&person);
    EXPECT_EQ(person.velocity.x, 2 * U);
    EXPECT_EQ(person.velocity.y, -1); // rounded toward zero
    EXPECT_EQ(person.velocity.z, 0xa7);
}

// The low five bits count as a signed number from -16 to 15, times 0x800000. So 15 gives the
// largest lean one way, 16 becomes -16 and leans the other way, and 33 repeats 1.
TEST_F(AiPerson, lean_spreads_over_the_low_bits_of_the_mission_id)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0}, {1, 0x800000}, {15, 0x7800000}, {16, 0xF8000000u}, {31, 0xFF800000u}, {33, 0x800000}};
    for (auto [id, lean] : cases) {
        person.missionId = id;
        EXPECT_EQ(aiperson_Lean(&person), lean) << id;
    }
}

TEST_F(AiPerson, a_soldier_turns_its_upper_body_fast_and_its_legs_slowly)
{
    // Half of this heading is 0x8000000, over the limit, so the upper body in pos turns by
    // 0x4000000 while the legs in prevPos turn by 0x1000000.
    person.desiredHeading = 0x10000000;
    person_DesiredPitch(&person) = 0x800;
    person.spin[3] = 0x100;
    aiperson_Think(&person, false, 1); // not a decision update
    EXPECT_EQ(person.pos.ang[0], 0x4000000u);     // half way, held to 5.625 degrees
    EXPECT_EQ(person.prevPos.ang[0], 0x1000000u); // a sixteenth
    EXPECT_EQ(person.pos.ang[1], 0x100u);         // an eighth of the pitch
    EXPECT_EQ(person.spin[3], 0x100u - 0x10u);    // the side lean decays
}

TEST_F(AiPerson, a_soldier_without_a_squad_task_runs_at_its_decisions)
{
    define("anim_run_forward");
    aiperson_Think(&person, false, 16);
    EXPECT_EQ(chosen(), animmap_NameToId("anim_run_forward"));
    EXPECT_EQ(person_DesiredPitch(&person), aiperson_Lean(&person));
}

// At 10 units the foe is within sight of 30 but beyond the attack range of 5. A stand-off range
// equal to sight keeps the person idle, and one of 8 lets it chase.
TEST_F(AiPerson, equal_stand_off_and_sight_never_chase)
{
    row();
    engage(10, 30);
    aiperson_Think(&person, true, 16);
    EXPECT_EQ(person_ModeByte(&person), 0);
    EXPECT_EQ(chosen(), animmap_NameToId("anim_idle"));
    // A shorter stand-off range: the person chases.
    engage(10, 8);
    aiperson_Think(&person, true, 32);
    EXPECT_EQ(person_ModeByte(&person), 1);
}

TEST_F(AiPerson, within_attack_range_the_person_attacks_and_waits_its_delay)
{
    define("anim_attack");
    define("anim_attack_2");
    row();
    engage(4, 8);
    person.markerWait = 0;
    aiperson_Think(&person, true, 16);
    EXPECT_EQ(chosen(), animmap_NameToId("anim_attack"));
    EXPECT_EQ(person_ModeByte(&person), 7);
    // 186 updates hold 11 whole decisions of 16, and the attacking decision already counts as one,
    // which leaves 10.
    EXPECT_EQ(person.markerWait, 186 / 16 - 1); // set, then one decision counted
    // Closer than 3.0 the second attack wins.
    person.moveState = 1;
    // chosen prefers classNumber, so an animation still queued from the first attack would hide
    // the second choice.
    person.classNumber = 0;
    engage(2, 8);
    person.markerWait = 0;
    aiperson_Think(&person, true, 32);
    EXPECT_EQ(chosen(), animmap_NameToId("anim_attack_2"));
}

// The foe and the ranges are those that make the person attack in the test before; the cover
// nodes, the flag 0x10000 and the alert timer are what differ.
TEST_F(AiPerson, a_person_holding_position_takes_cover_instead_of_attacking)
{
    define("anim_attack");
    row(true);
    engage(4, 8);
    data.flags |= 0x10000;
    person_AlertTimer(&person) = 3; // alert: a person in cover keeps mode 5
    person.markerWait = 0;
    aiperson_Think(&person, true, 16);
    EXPECT_NE(chosen(), animmap_NameToId("anim_attack"));
    EXPECT_EQ(person_ModeByte(&person), 5);
}

// The clip still holds 5 rounds, so it is the separate rocket count of 0 that stops the launch,
// and the unchanged clip shows that no round was spent.
TEST_F(AiPerson, a_rocket_without_ammunition_launches_nothing)
{
    person_SetClipRounds(&person, 5);
    person_EasyRocketAmmo(&person) = 0;
    aiperson_Launch(&person, true, 0x8);
    EXPECT_EQ(person_ClipRounds(&person), 5);
}

// ---- the stand-alone person's ground step

TEST_F(AiPerson, a_ground_steps_height_change_is_spread_over_the_next_four_updates)
{
    // The step is a quarter of the change, rounded to the nearest whole number. Small changes are
    // therefore not kept exactly: 1 gives no step at all, and 2 gives a step of 1, which adds up
    // to 4.
    struct Row {
        int32_t change, step;
    };
    for (const Row r : {Row{1000, 250}, Row{-1000, -250}, Row{1, 0}, Row{2, 1}, Row{-3, -1}}) {
        person.pos.pos = {10 * U, 10 * U, 20 * U};
        const GameVector before = person.pos.pos;
        person.pos.pos.z += r.change;
        aiperson_GroundStepDone(&person, before);
        EXPECT_EQ(person.pos.pos.z, 20 * U) << "back to the height before the step";
        EXPECT_EQ(aiperson_CorrectionStep(&person), r.step) << r.change;
        for (int i = 0; i < 4; ++i)
            aiperson_HeightCorrection(&person);
        EXPECT_EQ(person.pos.pos.z, 20 * U + 4 * r.step);
    }
}

// Being stuck takes a push against the desired heading, within a limit between 9 and 12 degrees, a
// body that faces that heading, and a moving animation. The rows break one condition at a time.
TEST_F(AiPerson, a_person_pushed_straight_back_against_its_heading_is_stuck)
{
    struct Row {
        const char* what;
        uint32_t heading, body; // desired heading and body yaw
        int32_t px, py;         // the step's horizontal push
        const char* state;
        int32_t stuck;
    };
    // One degree, as 2^32 / 360 rounded down.
    const uint32_t deg = 11930464;
    const Row rows[] = {
        {"straight back", 0, 0, -100, 0, "anim_walk_forward", 1},
        {"back and 9 degrees aside", 0, 0, -1000, 158, "anim_walk_forward", 1},
        {"back and 12 degrees aside", 0, 0, -1000, 213, "anim_walk_forward", 0},
        {"sideways", 0, 0, 0, -100, "anim_walk_forward", 0},
        {"forward", 0, 0, 100, 0, "anim_walk_forward", 0},
        {"body turned 2 degrees", 0, 2 * deg, -100, 0, "anim_walk_forward", 0},
        {"no push", 0, 0, 0, 0, "anim_walk_forward", 0},
        {"standing alert", 0, 0, -100, 0, "anim_idle_2", 0},
        {"heading north, pushed south", 0x40000000u, 0x40000000u, 0, -100, "anim_walk_forward", 1},
    };
    for (const Row& r : rows) {
        person.pos.pos = {10 * U, 10 * U, 0};
        const GameVector before = person.pos.pos;
        person.desiredHeading = r.heading;
        person.prevPos.ang[0] = r.body;
        person.moveState = animmap_NameToId(r.state);
        // Cleared for each row so that nothing an earlier row left in this word reaches the next
        // one.
        data.ai[13] = 0;
        person.pos.pos.x += r.px;
        person.pos.pos.y += r.py;
        aiperson_GroundStepDone(&person, before);
        EXPECT_EQ(aiperson_Stuck(&person), r.stuck) << r.what;
    }
}

TEST_F(AiPerson, a_stuck_chaser_gives_up_the_chase_and_the_flag_clears)
{
    // The chase has to be running first; the push of 200 against heading 0 then sets the flag, and
    // the next decision uses it up.
    row();
    engage(10, 8);
    aiperson_Think(&person, true, 16);
    ASSERT_EQ(person_ModeByte(&person), 1) << "chasing";
    // Held against a wall at the last ground step.
    person.pos.pos = {10 * U, 10 * U, 0};
    const GameVector before = person.pos.pos;
    person.desiredHeading = person.prevPos.ang[0] = 0;
    person.moveState = animmap_NameToId("anim_run_forward");
    person.pos.pos.x -= 200;
    aiperson_GroundStepDone(&person, before);
    ASSERT_EQ(aiperson_Stuck(&person), 1);
    aiperson_Think(&person, true, 32);
    EXPECT_EQ(person_ModeByte(&person), 0);
    EXPECT_EQ(data.target, nullptr) << "the target is forgotten";
    EXPECT_EQ(chosen(), animmap_NameToId("anim_idle_2"));
    EXPECT_EQ(aiperson_Stuck(&person), 0);
}

// The foe at 4 units with no wait left would draw an attack, so mode 0 shows that the forced
// number goes ahead of the whole choice.
TEST_F(AiPerson, the_scripts_forced_animation_overrides_the_choice)
{
    define("anim_attack");
    row();
    engage(4, 8);
    person.markerWait = 0;
    const std::string text = "forceanim 40\r\n";
    const char* names[] = {"t.wac"};
    const char* texts[] = {text.c_str()};
    const uint32_t lengths[] = {uint32_t(text.size())};
    script_LoadTexts(names, texts, lengths);
    ASSERT_EQ(script_ForcedAnim(), 40);
    aiperson_Think(&person, true, 16);
    EXPECT_EQ(chosen(), 40);
    EXPECT_EQ(person_ModeByte(&person), 0);
    const char* none[] = {""};
    const uint32_t zero[] = {0};
    script_LoadTexts(names, none, zero);
    EXPECT_EQ(script_ForcedAnim(), 0);
    // The loaded script is not part of the fixture and TearDown does not touch it, so the test
    // unloads it itself.
    script_Unload();
}

} // namespace
