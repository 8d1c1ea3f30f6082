// The navigation graph's reader, node queries and reservations, and the route
// and cover searches, on graphs written by our own writer.
#include "testsupport/navgraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t U = 65536;

class Nav : public NavGraphTest {
protected:
    static DkNavNode at(double x, double y, uint8_t radius = 16) { return NavGraphTest::at(x, y, radius); }
    std::vector<uint32_t> route(const DList& list)
    {
        std::vector<uint32_t> out;
        for (const DListNode* n = list.head; n; n = n->next)
            out.push_back(reinterpret_cast<const PathEntry*>(n)->node->number);
        return out;
    }
    // Nodes 0 (0, 0) and 3 (8, 0) joined through node 1 (4, y1) and node 2 (4, y2).
    bool loadDiamond(double y1, double y2)
    {
        std::vector<DkNavNode> g = {at(0, 0), at(4, y1), at(4, y2), at(8, 0)};
        dknav_Link(g, 0, 1);
        dknav_Link(g, 0, 2);
        dknav_Link(g, 1, 3);
        dknav_Link(g, 2, 3);
        return load(g);
    }
    // The first node of the route from node 0 to node 3.
    uint32_t firstStep()
    {
        DList list;
        EXPECT_EQ(ainav_FindPath(&list, ainav_GetNode(0), ainav_GetNode(3), &person), 1);
        const std::vector<uint32_t> r = route(list);
        ainav_FreePath(&list);
        return r.empty() ? 99u : r[0];
    }
    // A row of nodes 0..n-1 two units apart, linked in a chain.
    std::vector<DkNavNode> chain(int n)
    {
        std::vector<DkNavNode> g;
        for (int i = 0; i < n; ++i)
            g.push_back(at(2.0 * i, 0));
        for (int i = 0; i + 1 < n; ++i)
            dknav_Link(g, i, i + 1);
        return g;
    }
};

TEST_F(Nav, reader_keeps_fields_and_resolves_neighbours)
{
    std::vector<DkNavNode> g = {at(1, 2), at(3, 4, 40)};
    g[0].pos[2] = -5 * U;
    g[0].flags = 3;
    g[0].kind = 2;
    g[0].coverStart = 200;
    g[0].coverEnd = 10;
    dknav_Link(g, 0, 1, 0x21);
    ASSERT_TRUE(load(g));
    ASSERT_EQ(ainav_GetNodeCount(), 2);
    NavNode* a = ainav_GetNode(0);
    NavNode* b = ainav_GetNode(1);
    EXPECT_EQ(a->pos.x, 1 * U);
    EXPECT_EQ(a->pos.y, 2 * U);
    EXPECT_EQ(a->pos.z, -5 * U);
    EXPECT_EQ(a->flags, 3);
    EXPECT_EQ(a->kind, 2);
    EXPECT_EQ(a->coverStart, 200);
    EXPECT_EQ(a->coverEnd, 10);
    EXPECT_EQ(a->neighbour[0], b);
    EXPECT_EQ(b->neighbour[0], a);
    EXPECT_EQ(ainav_GetNeighbourSlot(a, b), 0);
    EXPECT_EQ(ainav_GetNeighbourSlot(b, b), -1);
    EXPECT_EQ(ainav_GetLinkFlags(a, 0), 0x21);
    EXPECT_EQ(ainav_GetNodeRadius(b), 40 * 4096);
}

TEST_F(Nav, malformed_files_load_no_graph)
{
    std::vector<DkNavNode> g = chain(3);
    const std::vector<uint8_t> good = dknav_Build(g);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"short of the count", {1, 0}});
    std::vector<uint8_t> b = good;
    b.pop_back();
    cases.push_back({"a byte short", b});
    b = good;
    b.push_back(0);
    cases.push_back({"a byte over", b});
    b = good;
    b[0] = 4;
    cases.push_back({"count above the records", b});
    b = good;
    b[0] = 0xFF;
    b[3] = 0xFF;
    cases.push_back({"huge count", b});
    b = good;
    b[4 + 28] = 11;
    cases.push_back({"eleven neighbours", b});
    b = good;
    b[4 + 28] = 0xFF; // -1
    cases.push_back({"negative neighbour count", b});
    b = good;
    b[4 + 32] = 3; // node 0's first neighbour: number 3 of three nodes
    cases.push_back({"neighbour outside", b});
    for (const Case& c : cases) {
        ASSERT_TRUE(load(g)) << c.what;
        EXPECT_FALSE(loadBytes(c.bytes)) << c.what;
        EXPECT_EQ(ainav_GetNodeCount(), 0) << c.what;
        GameVector p = {0, 0, 0};
        EXPECT_EQ(ainav_FindNode(&p), nullptr) << c.what;
    }
    EXPECT_EQ(ainav_Load("missing.ain"), 0);
}

TEST_F(Nav, find_node_within_eight_units)
{
    ASSERT_TRUE(load({at(0, 0)}));
    GameVector p8 = {8 * U, 0, 0};
    GameVector p801 = {static_cast<int32_t>(8.01 * U), 0, 0};
    EXPECT_EQ(ainav_FindNode(&p8), ainav_GetNode(0));
    EXPECT_EQ(ainav_FindNode(&p801), nullptr);
}

TEST_F(Nav, find_node_prefers_the_larger_radius_then_the_first)
{
    // Equal distances: (radius byte + 32) divides, so the larger radius scores lower.
    ASSERT_TRUE(load({at(-2, 0, 16), at(2, 0, 48)}));
    GameVector mid = {0, 0, 0};
    EXPECT_EQ(ainav_FindNode(&mid), ainav_GetNode(1));
    ASSERT_TRUE(load({at(-2, 0, 16), at(2, 0, 16)}));
    EXPECT_EQ(ainav_FindNode(&mid), ainav_GetNode(0));
}

TEST_F(Nav, find_node_across_tree_splits)
{
    // 300 nodes on a line 0.5 units apart are split into leaves; every point on
    // the line still finds a node at most a quarter unit away.
    std::vector<DkNavNode> g;
    for (int i = 0; i < 300; ++i)
        g.push_back(at(0.5 * i, 0));
    ASSERT_TRUE(load(g));
    for (int i = 0; i < 300; i += 7) {
        GameVector p = {static_cast<int32_t>((0.5 * i + 0.1) * U), 0, 0};
        NavNode* n = ainav_FindNode(&p);
        ASSERT_NE(n, nullptr) << i;
        EXPECT_LE(std::abs(n->pos.x - p.x), U / 4) << i;
    }
}

struct ClassCase {
    uint8_t radius;
    uint16_t flags;
    int32_t linkClass;
    Fixed16 arrival;
};

TEST_F(Nav, link_class_and_arrival_radius)
{
    const ClassCase cases[] = {
        {15, 0, 1, 15 * 4096},    {16, 0, 2, U},   {23, 0, 2, 23 * 4096},   {24, 0, 3, 24 * 4096},
        {8, 0x10, 1, 8 * 4096},   {8, 0x20, 2, U}, {8, 0x30, 3, U * 3 / 2}, {40, 0x20, 2, 40 * 4096},
        {40, 0x31, 3, 40 * 4096},
    };
    for (const ClassCase& c : cases) {
        NavNode n{};
        n.radius = c.radius;
        EXPECT_EQ(ainav_GetLinkClass(&n, c.flags), c.linkClass) << int(c.radius) << " " << c.flags;
        EXPECT_EQ(ainav_GetArrivalRadius(&n, c.flags), c.arrival) << int(c.radius) << " " << c.flags;
    }
}

TEST_F(Nav, reservations_go_on_the_route_nodes_and_come_off_the_same)
{
    ASSERT_TRUE(load(chain(5)));
    PersonRoute& r = data.route;
    r.current = ainav_GetNode(0);
    r.skipped = ainav_GetNode(1);
    r.next = ainav_GetNode(2);
    r.afterNext = ainav_GetNode(3);
    ainav_ReserveNodes(&person);
    EXPECT_EQ(ainav_GetNode(0)->reserved, 3);
    EXPECT_EQ(ainav_GetNode(1)->reserved, 2);
    EXPECT_EQ(ainav_GetNode(2)->reserved, 3);
    EXPECT_EQ(ainav_GetNode(3)->reserved, 1);
    EXPECT_EQ(ainav_GetNode(4)->reserved, 0);
    ainav_ReleaseNodes(&person);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ainav_GetNode(i)->reserved, 0) << i;
}

TEST_F(Nav, route_leaves_out_the_start_and_ends_at_the_goal)
{
    ASSERT_TRUE(load(chain(5)));
    DList list;
    ASSERT_EQ(ainav_FindPath(&list, ainav_GetNode(0), ainav_GetNode(4), &person), 1);
    EXPECT_EQ(route(list), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ainav_PathSecondNode(&list), ainav_GetNode(2));
    EXPECT_EQ(ainav_PathLastNode(&list), ainav_GetNode(4));
    ainav_FreePath(&list);
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(Nav, route_to_the_start_is_the_goal_alone_and_keeps_reservations)
{
    ASSERT_TRUE(load(chain(3)));
    data.route.current = ainav_GetNode(1);
    ainav_ReserveNodes(&person);
    DList list;
    ASSERT_EQ(ainav_FindPath(&list, ainav_GetNode(2), ainav_GetNode(2), &person), 1);
    EXPECT_EQ(route(list), (std::vector<uint32_t>{2}));
    EXPECT_EQ(ainav_GetNode(1)->reserved, 3);
    ainav_FreePath(&list);
}

TEST_F(Nav, unreachable_goal_gives_nothing_and_restores_reservations)
{
    std::vector<DkNavNode> g = chain(3);
    g.push_back(at(20, 0)); // alone
    ASSERT_TRUE(load(g));
    data.route.current = ainav_GetNode(0);
    ainav_ReserveNodes(&person);
    DList list;
    EXPECT_EQ(ainav_FindPath(&list, ainav_GetNode(0), ainav_GetNode(3), &person), 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(ainav_GetNode(0)->reserved, 3);
}

TEST_F(Nav, crowded_nodes_are_avoided_near_the_start)
{
    // Two ways of equal length: the one taken while free is left once crowded.
    ASSERT_TRUE(loadDiamond(3, -3));
    const uint32_t free = firstStep();
    ainav_GetNode(free)->reserved = 25;
    EXPECT_NE(firstStep(), free);
}

TEST_F(Nav, crowding_counts_at_most_twenty_reservations)
{
    // Through node 1 the route costs 5.21 units plus the crowding of node 1:
    // 47 x R x 0.5 / 50 units (9.40 for 20, 11.75 for 25). The detour through
    // node 2 costs 15.80: only a penalty above 10.59 would send it there.
    for (uint16_t reserved : {0, 20, 25}) {
        ASSERT_TRUE(loadDiamond(0.5, -11.265));
        ainav_GetNode(1)->reserved = reserved;
        EXPECT_EQ(firstStep(), 1u) << reserved;
    }
}

TEST_F(Nav, cover_weight_by_sector_side_and_crowding)
{
    NavNode n{};
    n.pos = {0, 0, 0};
    n.coverStart = 48; // bearings (threat -> node) strictly between 48 and 80
    n.coverEnd = 80;
    const GameVector sw = {-10 * U, -10 * U, 0}; // direction threat -> node: 45 degrees, byte 32
    EXPECT_EQ(ainav_GetCoverWeight(&n, &sw), 0.0f);
    const GameVector south = {0, -10 * U, 0}; // direction north: 90 degrees, byte 64
    EXPECT_EQ(ainav_GetCoverWeight(&n, &south), 1.0f);
    const GameVector north = {0, 10 * U, 0}; // byte 192: only from behind
    EXPECT_EQ(ainav_GetCoverWeight(&n, &north), 0.0f);
    n.flags = NAVNODE_TWOSIDED;
    EXPECT_EQ(ainav_GetCoverWeight(&n, &north), 1.0f);
    n.reserved = 25;
    EXPECT_FLOAT_EQ(ainav_GetCoverWeight(&n, &north), 3.0f / 25.0f);
    n.reserved = 3;
    EXPECT_EQ(ainav_GetCoverWeight(&n, &north), 1.0f);
    // A sector that wraps through 0.
    n.coverStart = 240;
    n.coverEnd = 16;
    n.flags = 0;
    const GameVector west = {-10 * U, 0, 0}; // direction east: byte 0
    EXPECT_EQ(ainav_GetCoverWeight(&n, &west), 1.0f);
    n.coverStart = 0;
    EXPECT_EQ(ainav_GetCoverWeight(&n, &west), 0.0f);
    // Node and threat at the two ends of the map: the threat is still due west.
    n.coverStart = 240;
    n.pos = {0x7fff0000, 0, 0};
    const GameVector farWest = {-0x7fff0000, 0, 0};
    EXPECT_EQ(ainav_GetCoverWeight(&n, &farWest), 1.0f);
}

TEST_F(Nav, cover_search_finds_the_nearest_covering_node)
{
    // A chain away from a threat in the west; node 3 covers against it.
    std::vector<DkNavNode> g = chain(6);
    g[3].coverStart = 240;
    g[3].coverEnd = 16;
    ASSERT_TRUE(load(g));
    const GameVector threat = {-20 * U, 0, 0};
    DList list;
    ASSERT_EQ(ainav_FindCoverPath(&person, &list, ainav_GetNode(0), &threat, 1), 1);
    EXPECT_EQ(route(list), (std::vector<uint32_t>{1, 2, 3}));
    ainav_FreePath(&list);
    // Standing on a cover node that covers: the start alone, at the first expansion.
    ASSERT_EQ(ainav_FindCoverPath(&person, &list, ainav_GetNode(3), &threat, 0), 1);
    EXPECT_EQ(route(list), (std::vector<uint32_t>{3}));
    ainav_FreePath(&list);
    // No node covers: nothing.
    const GameVector east = {40 * U, 0, 0};
    EXPECT_EQ(ainav_FindCoverPath(&person, &list, ainav_GetNode(0), &east, 1), 0);
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(Nav, entries_are_recycled_between_searches)
{
    ASSERT_TRUE(load(chain(40)));
    DList list;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(ainav_FindPath(&list, ainav_GetNode(0), ainav_GetNode(39), &person), 1);
        EXPECT_EQ(route(list).size(), 39u);
        ainav_FreePath(&list);
    }
}

} // namespace
