/*
 * Checks the group table and the calls that act on all members of a group: speed, alert, counts,
 * killing, regrouping, paths, box tests and carrying. Membership lives in each record's group
 * field, while the counts in group_Table are refreshed by a counting pass, so tests run one before
 * reading them unless the call recounts by itself. Group 0 means no group and is left out of the
 * counts. Markers in pool 3 supply the box corners and the path points.
 */
#include "testsupport/mission.h"

#include "tools/datakit/bms_writer.h"
#include "world/rounds/round.h"

using namespace worldtest;

namespace {

// A global because the event hook is a plain function pointer and cannot carry a counter; a test
// sets it to 0 before use.
int g_hits = 0;
// A hit by the mission: no damage and no shooter in the last-hit record.
void countHit(dcb* o, int32_t event, int32_t)
{
    const LastHit* hit = round_GetLastHit();
    if (event == OBJEV_HIT && o->hp == 0 && hit->damage == 0 && hit->shooter == nullptr)
        ++g_hits;
}

struct Groups : World {
    dcb* member(int32_t id, int16_t group, int32_t x = 0, int32_t y = 0)
    {
        dcb* o = make(id, x, y);
        o->group = group;
        o->hp = 10;
        return o;
    }
    // Writes the marker straight into pool 3, since make gives no record for item 6013. The count
    // only grows, to i + 1, so calling again with the same i moves that marker without adding one.
    dcb* marker(int32_t i, int32_t x, int32_t y, int32_t z = 0)
    {
        dcb* m = &dcb_Pools.pool[3][i];
        m->item = static_cast<uint32_t>(index(6013));
        m->pos.pos = {x * 65536, y * 65536, z * 65536};
        if (dcb_Pools.count[3] < i + 1)
            dcb_Pools.count[3] = i + 1;
        return m;
    }
};

// 36 / 3.6 is 10, or 655360 in fixed point. The value 1 is pinned at 18201, slightly under the
// exact 18204.4, so a change in how the division rounds would show here.
struct SpeedCase {
    int32_t value;
    Fixed16 expected;
};
class Speeds : public Groups, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(Speeds, are_the_value_over_3_6_as_fixed_point)
{
    group_SetSpeed(4, GetParam().value);
    EXPECT_EQ(group_Table[4].targetSpeed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Groups, Speeds,
                         ::testing::Values(SpeedCase{36, 655360}, SpeedCase{-36, -655360}, SpeedCase{0, 0},
                                           SpeedCase{1, 18201}),
                         [](const auto& info) {
                             const int32_t v = info.param.value;
                             return (v < 0 ? "minus" : "") + std::to_string(v < 0 ? -v : v);
                         });

TEST_F(Groups, speeds_of_groups_outside_the_table_are_ignored)
{
    group_SetTimer(64, 36);
    group_SetSpeed(-1, 36);
    for (const ObjGroup& g : group_Table)
        EXPECT_EQ(g.targetSpeed, 0);
}

TEST_F(Groups, alert_levels_and_their_names)
{
    group_SetAlertYellow(3);
    EXPECT_STREQ(group_AlertName(group_Table[3].alert), "YELLOW");
    group_SetAlertRed(3);
    EXPECT_STREQ(group_AlertName(group_Table[3].alert), "RED");
    group_SetAlertGreen(3);
    EXPECT_STREQ(group_AlertName(group_Table[3].alert), "GREEN");
    // No result to check: a group number outside the table must simply be ignored.
    group_SetAlertRed(99);
}

TEST_F(Groups, members_of_group_0_are_never_counted)
{
    member(2000, 0);
    member(1001, 0);
    member(3000, 4);
    member(1001, 4)->flags |= DCB_DEAD;
    group_CountMembers();
    EXPECT_EQ(group_Table[0].members, 0);
    EXPECT_EQ(group_Table[4].members, 2);
    // The member count takes the dead person as living too. Only the separate living count looks
    // at DCB_DEAD, brings the number down to 1 and adds a pass.
    EXPECT_EQ(group_Table[4].living, 2);
    group_CountLiving();
    EXPECT_EQ(group_Table[0].living, 0);
    EXPECT_EQ(group_Table[4].living, 1);
    EXPECT_EQ(group_Table[4].passes, 1u);
}

TEST_F(Groups, a_killed_group_has_no_living_members)
{
    dcb* a = member(1001, 7);
    member(2000, 7)->event = countHit;
    a->event = countHit;
    member(2000, 8);
    g_hits = 0;
    // Leaves an old hit in the record, so countHit counts only if the kill clears damage and
    // shooter before it calls the event.
    round_GetLastHit()->damage = 40;
    round_GetLastHit()->shooter = a;
    dcb_KillGroup(7);
    EXPECT_EQ(g_hits, 2);
    group_CountLiving();
    EXPECT_EQ(group_Table[7].living, 0);
    EXPECT_EQ(group_Table[8].living, 1);
    dcb_KillGroup(0);
}

TEST_F(Groups, changing_group_moves_members_and_recounts)
{
    member(2000, 3);
    member(1001, 3);
    dcb_ChangeGroup(3, 9);
    // No counting call is needed here, because the change of group recounts both groups itself.
    EXPECT_EQ(group_Table[9].living, 2);
    EXPECT_EQ(group_Table[3].living, 0);
    dcb_SetGroupTeam(9, 4);
    EXPECT_EQ(dcb_Pools.pool[1][0].team, 4);
    EXPECT_EQ(dcb_Pools.pool[0][0].team, 4);
}

TEST_F(Groups, a_path_for_group_2_changes_nothing)
{
    dcb* p = member(1000, 2);
    // An accepted path clears this flag, as the next test shows, so finding it still set proves
    // that the call did nothing.
    p->flags |= DCB_ROUTE1;
    dcb_SetGroupPath(2, 1);
    EXPECT_EQ(p->aidata->followPath, 0u);
    EXPECT_TRUE(p->flags & DCB_ROUTE1);
}

TEST_F(Groups, a_path_starts_at_the_nearest_point)
{
    DkBmsMission m;
    for (int i = 0; i < 3; ++i) {
        DkBmsObject r;
        r.itemId = 6013;
        // The markers stand at x 0, 10 and 100. Path 2 visits them as 0, 100, 10, and the soldier
        // at 12 is 12, 88 and 2 units away, so the answer is point 2: a place in the path, not a
        // marker number.
        r.x = (i == 1 ? 10 : 50 * i) * 65536;
        m.markers.push_back(r);
    }
    DkBmsObject soldier;
    soldier.itemId = 1000;
    soldier.group = 5;
    soldier.x = 12 * 65536;
    m.organics = {soldier};
    m.paths.resize(3);
    m.paths[2].markers = {0, 2, 1};
    ASSERT_EQ(loadMission(m, "p.bms"), 1);
    dcb* p = &dcb_Pools.pool[0][0];
    p->flags |= DCB_ROUTE1 | DCB_ROUTE2;
    dcb_SetGroupPath(5, 2);
    EXPECT_EQ(p->aidata->followPath, 1u);
    EXPECT_EQ(p->aidata->path, 2);
    EXPECT_EQ(p->aidata->pathPoint, 2);
    EXPECT_EQ(p->flags & (DCB_ROUTE1 | DCB_ROUTE2), 0u);
    // Path 0 has no markers and path 500 does not exist; both fall back to point 0.
    EXPECT_EQ(objclass_NearestPathPoint(p, 0), 0);
    EXPECT_EQ(objclass_NearestPathPoint(p, 500), 0);
}

TEST_F(Groups, equal_marker_x_makes_no_box)
{
    marker(0, 10, 10);
    marker(1, 10, 30);
    member(1001, 6, 10, 20);
    // The member lies right on the line between the markers, but a box without width holds nobody.
    // Once marker 1 moves to x 30 the same member is on the edge at x 10 and counts as inside,
    // whichever corner is named first.
    EXPECT_EQ(dcb_GroupInBox(0, 6, 0, 1), 0);
    marker(1, 30, 30);
    EXPECT_EQ(dcb_GroupInBox(0, 6, 0, 1), 1);
    EXPECT_EQ(dcb_GroupInBox(0, 6, 1, 0), 1);
    EXPECT_EQ(dcb_GroupInBox(0, 0, 0, 1), 0);
    EXPECT_EQ(dcb_GroupInBox(0, 6, 0, 600), 0);
}

TEST_F(Groups, box_height_counts_only_with_flag_8)
{
    marker(0, 0, 0, 0);
    marker(1, 10, 10, 5);
    // Far above the box, which reaches from z 0 to 5, but inside it in x and y.
    member(2000, 6, 5, 5)->pos.pos.z = 100 * 65536;
    EXPECT_EQ(dcb_GroupInBox(0, 6, 0, 1), 1);
    EXPECT_EQ(dcb_GroupInBox(0x8, 6, 0, 1), 0);
}

TEST_F(Groups, carrying_is_tested_one_way)
{
    dcb* person = member(1001, 5);
    dcb* box = member(4130, 7);
    dcb_PickUpCarried(person, box);
    EXPECT_EQ(dcb_GroupCarriesGroup(5, 7), 1);
    EXPECT_EQ(dcb_GroupCarriesGroup(7, 5), 0);
    EXPECT_EQ(dcb_GroupCarriesGroup(0, 7), 0);
}

} // namespace
