// Squads: membership, the column behind the leader, the tasks it hands out and
// the distances a follower keeps, on persons of the test's own.
#include "ai/persons/aictl.h"
#include "foundation/math/fixmath.h"
#include "testsupport/navgraph.h"
#include "world/objects/person.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

constexpr int32_t U = 65536;

class Squads : public NavGraphTest {
protected:
    void SetUp() override
    {
        NavGraphTest::SetUp();
        aictl_DestroyAll();
        aictl_ResetSquads();
        // The route's gait jitter draws on the random stream: every run starts it alike.
        math_RandomState = 0;
        for (size_t i = 0; i < bodies.size(); ++i) {
            std::memset(&bodies[i], 0, sizeof(dcb));
            std::memset(&blocks[i], 0, sizeof(Aidata));
            bodies[i].aidata = &blocks[i];
            blocks[i].owner = &bodies[i];
            bodies[i].update = person_UpdateOrg0;
        }
        bodies[0].update = person_UpdateOrg2; // the leader
    }
    void TearDown() override
    {
        aictl_DestroyAll();
        aictl_ResetSquads();
        NavGraphTest::TearDown();
    }
    AiSquadMember* member(int i, double x, double y = 0)
    {
        bodies[i].pos.pos = {static_cast<int32_t>(x * U), static_cast<int32_t>(y * U), 0};
        return aictl_Create(&bodies[i]);
    }
    // A squad of the leader at x = 0 and members at the given x.
    AiSquad* squad(std::initializer_list<double> xs)
    {
        AiSquad* s = aictl_GetSquad(9);
        aictl_AddMember(s, member(0, 0));
        int i = 1;
        for (double x : xs)
            aictl_AddMember(s, member(i++, x));
        return s;
    }
    std::array<dcb, 5> bodies;
    std::array<Aidata, 5> blocks;
};

TEST_F(Squads, reset_makes_squads_1_and_2_and_a_new_id_gets_mode_0)
{
    EXPECT_EQ(aictl_SquadCount(), 2);
    EXPECT_EQ(aictl_GetSquad(1)->mode, 1);
    EXPECT_EQ(aictl_GetSquad(2)->mode, 1);
    EXPECT_EQ(aictl_SquadCount(), 2);
    AiSquad* five = aictl_GetSquad(5);
    EXPECT_EQ(five->id, 5);
    EXPECT_EQ(five->mode, 0);
    EXPECT_TRUE(five->members.empty());
    EXPECT_EQ(aictl_SquadCount(), 3);
    aictl_ResetSquads();
    EXPECT_EQ(aictl_SquadCount(), 2);
}

TEST_F(Squads, membership_keeps_the_leader_first_and_positions_in_order)
{
    AiSquad* s = aictl_GetSquad(9);
    AiSquadMember* a = member(1, 1);
    AiSquadMember* b = member(2, 2);
    AiSquadMember* lead = member(0, 0);
    EXPECT_EQ(lead->leader, 1);
    EXPECT_EQ(a->leader, 0);
    EXPECT_EQ(aictl_Create(&bodies[1]), a); // kept, not made twice
    aictl_AddMember(s, a);
    aictl_AddMember(s, b);
    aictl_AddMember(s, lead);
    aictl_AddMember(s, b); // already there: nothing
    ASSERT_EQ(s->members.size(), 3u);
    EXPECT_EQ(s->members[0], lead);
    EXPECT_EQ(a->position, 1);
    EXPECT_EQ(b->position, 2);
    // Into another squad: out of this one first; the members behind move up.
    aictl_AddMember(aictl_GetSquad(1), a);
    EXPECT_EQ(a->squad, aictl_GetSquad(1));
    EXPECT_EQ(a->squadMode, 1);
    EXPECT_EQ(b->position, 1);
    EXPECT_EQ(aictl_RemoveMember(s, a), 0);
    EXPECT_EQ(aictl_RemoveMember(s, b), 1);
    EXPECT_EQ(b->squad, nullptr);
    // Destroying the object's member unlinks it everywhere.
    EXPECT_EQ(aictl_Destroy(&bodies[0]), 1);
    EXPECT_EQ(blocks[0].squadMember, nullptr);
    EXPECT_TRUE(s->members.empty());
    EXPECT_EQ(aictl_MemberCount(), 2);
    EXPECT_EQ(aictl_Destroy(&bodies[0]), 1); // none left: still 1
}

TEST_F(Squads, a_squad_of_one_hands_out_no_task)
{
    AiSquad* s = aictl_GetSquad(9);
    AiSquadMember* lead = member(0, 0);
    aictl_AddMember(s, lead);
    int32_t state = 37;
    EXPECT_EQ(aictl_UpdateMember(lead, &state), 0);
    EXPECT_EQ(state, 37);
    EXPECT_EQ(lead->task, nullptr);
    ASSERT_NE(s->task, nullptr); // the squad's own follow task was made
    EXPECT_EQ(s->mode, 0);
}

TEST_F(Squads, the_column_is_sorted_by_distance_and_each_follows_the_one_ahead)
{
    // Members joined far-first; the organisation puts the nearest right behind the leader.
    AiSquad* s = squad({6, 2, 4});
    int32_t state = 37;
    aictl_UpdateMember(s->members[1], &state);
    ASSERT_EQ(s->columnCount, 4);
    ASSERT_EQ(s->members[1]->owner, &bodies[2]); // 2 units
    ASSERT_EQ(s->members[2]->owner, &bodies[3]); // 4 units
    ASSERT_EQ(s->members[3]->owner, &bodies[1]); // 6 units
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->members[static_cast<size_t>(i)]->position, i);
    EXPECT_EQ(s->members[0]->task, nullptr);
    // No route node under the leader: spacing 2.0.
    auto* first = dynamic_cast<AiFollowTask*>(s->members[1]->task);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->leader, &bodies[0]);
    EXPECT_EQ(first->keep, 2 * U);
    EXPECT_EQ(first->ahead, nullptr);
    EXPECT_EQ(first->keepAhead, 2 * U);
    auto* third = dynamic_cast<AiFollowTask*>(s->members[3]->task);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->keep, 6 * U);
    EXPECT_EQ(third->ahead, &bodies[3]); // the nearest of those ahead
    EXPECT_EQ(third->keepAhead, 2 * U);
}

TEST_F(Squads, on_a_close_up_node_the_second_follower_keeps_three_and_one_and_a_half)
{
    ASSERT_TRUE(load({at(0, 0, 16)}));
    AiSquad* s = squad({2, 4});
    blocks[0].route.current = ainav_GetNode(0);
    blocks[0].route.current->kind = 2;
    int32_t state = 37;
    aictl_UpdateMember(s->members[1], &state);
    auto* second = dynamic_cast<AiFollowTask*>(s->members[2]->task);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->keep, 3 * U);
    EXPECT_EQ(second->keepAhead, 98304);
    EXPECT_EQ(second->ahead, &bodies[1]);
}

TEST_F(Squads, stragglers_hold_and_join_once_they_fall_back_past_their_best)
{
    AiSquad* s = squad({2, 5});
    // Member 2 sorts behind the column by its key.
    s->members[2]->stragglerKey = 1;
    s->members[2]->bestDistance = -1;
    int32_t state = 37;
    aictl_UpdateMember(s->members[1], &state);
    ASSERT_EQ(s->columnCount, 2);
    EXPECT_NE(dynamic_cast<AiHoldTask*>(s->members[2]->task), nullptr);
    EXPECT_EQ(s->members[2]->bestDistance, 3 * U); // the nearest of the column, member 1
    // Within its best + 1.0: it holds; beyond that and beyond 3.0 it joins.
    bodies[2].pos.pos.x = static_cast<int32_t>(5.8 * U);
    aictl_UpdateMember(s->members[1], &state);
    EXPECT_EQ(s->columnCount, 2);
    s->members[2]->bestDistance = 2 * U;
    bodies[2].pos.pos.x = static_cast<int32_t>(5.5 * U);
    aictl_UpdateMember(s->members[1], &state);
    EXPECT_EQ(s->columnCount, 3);
    EXPECT_EQ(s->members[2]->stragglerKey, 0);
    EXPECT_NE(dynamic_cast<AiFollowTask*>(s->members[2]->task), nullptr);
}

// The state a follower comes back with, by its distance from the leader (keep 2.0).
struct KeepCase {
    double distance;
    int32_t in, out;
};
class Keep : public Squads, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(Keep, follower_state_by_distance)
{
    // A row of nodes under the leader and the follower, so that the route exists.
    std::vector<DkNavNode> g;
    for (int i = 0; i <= 8; ++i)
        g.push_back(at(i, 0, 16));
    for (int i = 0; i < 8; ++i)
        dknav_Link(g, i, i + 1);
    ASSERT_TRUE(load(g));
    AiSquad* s = squad({GetParam().distance});
    blocks[0].route.current = ainav_GetNode(0);
    bodies[1].radius = U / 2;
    bodies[1].pos.ang[0] = bodies[1].prevPos.ang[0] = 0x80000000u; // facing the leader
    int32_t state = GetParam().in;
    ASSERT_EQ(aictl_UpdateMember(s->members[1], &state), 1);
    EXPECT_EQ(state, GetParam().out);
    person_ClearRoute(&bodies[1]);
}

INSTANTIATE_TEST_SUITE_P(Squads, Keep,
                         ::testing::Values(KeepCase{1.5, 37, 1},   // inside: stands
                                           KeepCase{2.5, 37, 64},  // just outside: walks
                                           KeepCase{2.5, 1, 1},    // standing stays standing
                                           KeepCase{4.0, 37, 142}, // near: jogs instead of running
                                           KeepCase{6.0, 64, 64})); // far: walks on

} // namespace
