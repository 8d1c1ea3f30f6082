// Route following over small graphs of our own writer: gaits by turn and by
// node size, corner cuts, jumps, and persons that fly or find no route.
#include "foundation/math/fixmath.h"
#include "testsupport/navgraph.h"
#include "world/objects/obj_move.h"
#include "world/objects/person.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t U = 65536;

BinAngle degrees(double d)
{
    return static_cast<BinAngle>(static_cast<int64_t>(std::llround(d * 4294967296.0 / 360.0)));
}

// Sets the random stream where the route's next two draws agree in their low
// 12 bits, so that the heading jitter is 0.
void holdJitter()
{
    for (uint32_t s = 1;; ++s) {
        math_RandomState = s;
        const int32_t a = math_Random(), b = math_Random();
        if ((a & 0xfff) == (b & 0xfff)) {
            math_RandomState = s;
            return;
        }
    }
}

class Route : public NavGraphTest {
protected:
    static DkNavNode at(double x, double y, uint8_t radius = 48) { return NavGraphTest::at(x, y, radius); }
    void load(const std::vector<DkNavNode>& nodes) { ASSERT_TRUE(NavGraphTest::load(nodes)); }
    void place(double x, double y, BinAngle yaw, int32_t playing)
    {
        person.pos.pos = {static_cast<int32_t>(x * U), static_cast<int32_t>(y * U), 0};
        person.pos.ang[0] = yaw;
        person.moveState = playing;
    }
    // One decision toward node n; the gait asked for is wanted, the result in *gait.
    int32_t follow(int32_t number, int32_t wanted, int32_t* gait, int32_t mode = 0)
    {
        holdJitter();
        NavNode* goal = ainav_GetNode(number);
        *gait = wanted;
        return person_FollowNavRoute(&person, &goal->pos, 1, gait, mode, goal);
    }
};

struct TurnCase {
    int32_t wanted, playing; // animation ids
    double turn;             // degrees between yaw and the heading
    int32_t gait;
};

TEST_F(Route, gait_by_turn)
{
    const TurnCase cases[] = {
        {37, 1, 100, 1}, // running from a stand while turning 100 degrees: idle
        {37, 37, 40, 37},  {37, 37, 50, 142},  {37, 37, 80, 64},  {37, 142, 20, 37}, {37, 142, 25, 142},
        {37, 64, 10, 37},  {37, 64, 12, 142},  {142, 1, 10, 142}, {142, 1, 20, 64},  {142, 64, 30, 142},
        {142, 64, 40, 64}, {142, 142, 70, 64}, {64, 64, 80, 64},  {64, 64, 95, 1},   {64, 1, 60, 64},
        {64, 1, 70, 1},    {64, 37, 170, 64},  {1, 37, 0, 1},
    };
    std::vector<DkNavNode> g = {at(0, 0), at(20, 0)};
    dknav_Link(g, 0, 1);
    load(g);
    for (const TurnCase& c : cases) {
        person_ClearRoute(&person);
        place(0, 0, degrees(-c.turn), c.playing); // the heading to node 1 is 0
        int32_t gait;
        EXPECT_EQ(follow(1, c.wanted, &gait), 1);
        EXPECT_EQ(person.desiredHeading, 0u);
        EXPECT_EQ(gait, c.gait) << c.wanted << " " << c.playing << " " << c.turn;
        EXPECT_EQ(data.route.next, ainav_GetNode(1));
        EXPECT_EQ(data.route.current, ainav_GetNode(0));
    }
}

TEST_F(Route, a_runner_walks_only_close_to_a_small_node)
{
    std::vector<DkNavNode> g = {at(-20, 0), at(0, 0, 8)}; // node 1: radius 0.5, gait limit 1
    dknav_Link(g, 0, 1);
    load(g);
    struct Case {
        double x;
        int32_t gait;
    } cases[] = {{-2.0, 37}, {-1.6, 37}, {-1.4, 64}};
    for (const Case& c : cases) {
        person_ClearRoute(&person);
        place(c.x, 0, 0, 37);
        int32_t gait;
        ASSERT_EQ(follow(1, 37, &gait), 1);
        EXPECT_EQ(gait, c.gait) << c.x;
    }
}

TEST_F(Route, a_cut_corner_takes_the_faster_leg)
{
    // 0 -> 1 -> 2 in a line; node 1 is small (limit 1), node 2 large (limit 3).
    for (uint8_t noCut : {uint8_t(0), uint8_t(NAVNODE_NOCUT)}) {
        std::vector<DkNavNode> g = {at(0, 0), at(4, 0, 8), at(8, 0)};
        g[1].flags = noCut;
        dknav_Link(g, 0, 1);
        dknav_Link(g, 1, 2);
        load(g);
        place(0, 0, 0, 142); // jogging
        int32_t gait;
        ASSERT_EQ(follow(2, 37, &gait), 1);
        if (noCut) {
            EXPECT_EQ(data.route.next, ainav_GetNode(1));
            EXPECT_EQ(data.route.skipped, nullptr);
            EXPECT_EQ(gait, 142); // held to a jog by the small node
        } else {
            EXPECT_EQ(data.route.next, ainav_GetNode(2));
            EXPECT_EQ(data.route.skipped, ainav_GetNode(1));
            EXPECT_EQ(data.route.linkFlags & NAVLINK_CLASS, 0x30);
            EXPECT_EQ(gait, 37);
        }
        person_ClearRoute(&person);
    }
}

TEST_F(Route, reservations_follow_the_route)
{
    std::vector<DkNavNode> g = {at(0, 0), at(4, 0), at(8, 0), at(12, 0)};
    for (uint32_t i = 0; i < 3; ++i)
        dknav_Link(g, i, i + 1);
    g[1].flags = NAVNODE_NOCUT; // keeps the route from cutting
    load(g);
    place(0, 0, 0, 1);
    int32_t gait;
    ASSERT_EQ(follow(3, 64, &gait), 1);
    EXPECT_EQ(ainav_GetNode(0)->reserved, 3); // current
    EXPECT_EQ(ainav_GetNode(1)->reserved, 3); // next
    EXPECT_EQ(ainav_GetNode(2)->reserved, 0); // no node after next past a no-cut node
    person_ClearRoute(&person);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ainav_GetNode(i)->reserved, 0) << i;
}

TEST_F(Route, clearing_a_persons_route_gives_back_its_nodes_and_stops_its_climb)
{
    std::vector<DkNavNode> g = {at(0, 0), at(4, 0), at(8, 0), at(12, 0)};
    for (uint32_t i = 0; i < 3; ++i)
        dknav_Link(g, i, i + 1);
    load(g);
    place(0.5, 0.25, 0, 1);
    int32_t gait;
    ASSERT_EQ(follow(3, 64, &gait), 1);
    ASSERT_NE(data.route.next, nullptr);
    ASSERT_EQ(data.route.lastPos.x, U / 2);
    person.flags |= PERSON_CLIMBING | PERSON_FALLING;
    obj_ClearPersonRoute(&person);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ainav_GetNode(i)->reserved, 0) << i;
    EXPECT_EQ(data.route.current, nullptr);
    EXPECT_EQ(data.route.next, nullptr);
    EXPECT_EQ(data.route.afterNext, nullptr);
    EXPECT_EQ(data.route.destination, nullptr);
    EXPECT_EQ(data.route.lastPos.x, 0);
    EXPECT_EQ(data.route.lastPos.y, 0);
    EXPECT_EQ(person.flags & PERSON_CLIMBING, 0u);
    EXPECT_NE(person.flags & PERSON_FALLING, 0u); // only the climb ends
    // The next decision starts a new route from where the person stands.
    ASSERT_EQ(follow(3, 64, &gait), 1);
    EXPECT_EQ(ainav_GetNode(0)->reserved, 3);
}

TEST_F(Route, a_jump_waits_until_lined_up_and_past_two_thirds_of_the_take_off)
{
    std::vector<DkNavNode> g = {at(0, 0, 32), at(6, 0, 16)}; // take-off radius 2 units
    dknav_Link(g, 0, 1, NAVLINK_JUMP);
    load(g);
    place(0, 0, 0, 64);
    int32_t gait;
    ASSERT_EQ(follow(1, 64, &gait), 1);
    EXPECT_EQ(data.route.jumpState, 1);
    EXPECT_EQ(data.route.jumpFrom, ainav_GetNode(0));
    ASSERT_EQ(follow(1, 64, &gait), 1); // at the take-off point: lined up
    EXPECT_EQ(data.route.jumpState, 2);
    EXPECT_NE(gait, ROUTE_ANIM_JUMP_LOOP);
    place(1.5, 0, degrees(180), 64); // past 4/3 units but facing away: stands and turns
    ASSERT_EQ(follow(1, 64, &gait), 1);
    EXPECT_EQ(gait, ROUTE_ANIM_IDLE);
    EXPECT_EQ(data.route.jumpState, 2);
    place(1.2, 0, 0, 64); // facing, but within 4/3 units
    ASSERT_EQ(follow(1, 64, &gait), 1);
    EXPECT_EQ(data.route.jumpState, 2);
    place(1.5, 0, degrees(60), 64); // within 90 degrees and past 4/3 units: jumps
    ASSERT_EQ(follow(1, 64, &gait), 1);
    EXPECT_EQ(gait, ROUTE_ANIM_JUMP_LOOP);
    EXPECT_EQ(data.route.jumpState, 3);
    EXPECT_TRUE(person.flags & 0x2000);
    EXPECT_EQ(person.velocity.x, 0x2000);
    EXPECT_EQ(person.velocity.y, 0);
    EXPECT_EQ(person.velocity.z, 0x1d00);
}

TEST_F(Route, fliers_and_persons_off_the_graph_head_straight_for_the_goal)
{
    std::vector<DkNavNode> g = {at(0, 0), at(4, 0)};
    dknav_Link(g, 0, 1);
    load(g);
    const GameVector goal = {0, 10 * U, 0}; // due north: a quarter turn
    struct Case {
        double x;
        uint32_t flags;
    } cases[] = {{0, 0x40000}, {50, 0}};
    for (const Case& c : cases) {
        data.flags = c.flags;
        place(c.x, 0, 0, 1);
        int32_t gait = 37;
        EXPECT_EQ(person_FollowNavRoute(&person, &goal, 1, &gait, 0, nullptr), 1);
        EXPECT_EQ(gait, 37); // untouched
        EXPECT_EQ(data.route.noRoute, 1);
        EXPECT_EQ(data.route.next, nullptr);
        const BinAngle expect =
            c.x == 0 ? 0x40000000u : static_cast<BinAngle>(std::llround(std::atan2(10.0, -50.0) / M_PI * 2147483648.0));
        EXPECT_NEAR(static_cast<double>(person.desiredHeading), static_cast<double>(expect), 2.0);
        // Cover mode off the graph finds nothing.
        if (c.x == 50) {
            EXPECT_EQ(person_FollowNavRoute(&person, &goal, 1, &gait, 1, nullptr), 0);
        }
    }
}

TEST_F(Route, no_route_caps_the_gait_at_walking)
{
    std::vector<DkNavNode> g = {at(0, 0), at(4, 0), at(20, 0)}; // node 2 is cut off
    dknav_Link(g, 0, 1);
    load(g);
    place(0, 0, 0, 37);
    int32_t gait;
    EXPECT_EQ(follow(2, 37, &gait), 0);
    EXPECT_EQ(gait, 64);
    EXPECT_EQ(data.route.next, nullptr);
}

TEST_F(Route, gait_classes)
{
    struct Case {
        int32_t id, cls;
    } cases[] = {{33, 1},  {36, 1},  {64, 1}, {87, 1}, {131, 1}, {133, 1}, {142, 2}, {37, 3}, {44, 3},
                 {134, 3}, {138, 3}, {1, 0},  {32, 0}, {45, 0},  {88, 0},  {132, 0}, {141, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(person_GaitClass(c.id), c.cls) << c.id;
}

} // namespace

namespace {

// The sample mission's graph: a soldier south of the bunker walks to its north
// side along the route the search finds, turning to each heading the route
// gives and stepping as fast as the gait says.
TEST_F(Route, a_walker_goes_round_the_sample_bunker)
{
    load(dknav_SampleGraph());
    const GameVector start = {500 * U, 512 * U, 0}, goal = {500 * U, 528 * U, 0};
    auto onGraph = [](GameVector p) {
        p.z = 0;
        NavNode* best = nullptr;
        for (int32_t i = 0; i < ainav_GetNodeCount(); ++i) {
            NavNode* n = ainav_GetNode(i);
            if (!best ||
                std::abs(n->pos.x - p.x) + std::abs(n->pos.y - p.y) <
                    std::abs(best->pos.x - p.x) + std::abs(best->pos.y - p.y))
                best = n;
        }
        return best;
    };
    NavNode* goalNode = onGraph(goal);
    person.pos.pos = start;
    person.pos.pos.z = onGraph(start)->pos.z;
    person.moveState = 1;
    auto insideWalls = [](const GameVector& p) {
        return p.x > 497 * U && p.x < 503 * U && p.y > 517 * U && p.y < 523 * U;
    };
    // The route's nodes all lie outside the walls.
    DList path;
    ASSERT_EQ(ainav_FindPath(&path, onGraph(start), goalNode, &person), 1);
    for (const DListNode* n = path.head; n; n = n->next)
        EXPECT_FALSE(insideWalls(reinterpret_cast<const PathEntry*>(n)->node->pos));
    ainav_FreePath(&path);
    int32_t update = 0;
    for (; update < 3000; ++update) {
        int32_t gait = ROUTE_ANIM_JOG;
        ASSERT_EQ(person_FollowNavRoute(&person, &goal, 1, &gait, 0, goalNode), 1) << update;
        person.pos.ang[0] = person.desiredHeading;
        person.moveState = gait;
        const double step = gait == ROUTE_ANIM_JOG ? 0.1 : gait == ROUTE_ANIM_WALK ? 0.05 : 0.0;
        const double a = person.desiredHeading * (M_PI / 2147483648.0);
        person.pos.pos.x += static_cast<int32_t>(std::cos(a) * step * U);
        person.pos.pos.y += static_cast<int32_t>(std::sin(a) * step * U);
        if (data.route.next)
            person.pos.pos.z = data.route.next->pos.z;
        ASSERT_FALSE(insideWalls(person.pos.pos)) << update;
        if (std::abs(person.pos.pos.x - goal.x) < U / 2 && std::abs(person.pos.pos.y - goal.y) < U / 2)
            break;
    }
    EXPECT_LT(update, 3000);
}

} // namespace
