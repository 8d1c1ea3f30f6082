/*
 * Loads a mission's navigation graph into one node array and answers questions about nodes, links
 * and positions. A load drops the old graph, checks the whole file, builds the nodes, resolves
 * their links to pointers and then sorts them into a kd-tree for position lookups. The tree, the
 * number table, the links and the persons' routes all point into the node array, so it must not be
 * resized while they exist. Reservation counts are kept on the nodes themselves and raised or
 * lowered from a person's current route.
 */
#include "ai/nav/ainav.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"
#include "mission/session/game.h"
#include "world/objects/dcb.h"
#include "world/objects/obj_move.h"
#include "world/route/route.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// resetGraph writes the same four values back, so a new default has to be changed in both places.
int32_t ainav_RouteSettings[4] = {2, 1, 37, 8};
uint8_t NavNodeDisplay = 0;

namespace {

constexpr int32_t kLeafMax = 128;
constexpr Fixed16 kUnit = 65536;

// A leaf has axis 0 and holds nodes. An inner cell has both children and an empty node list, which
// ainav_FindNode relies on when it descends without null checks.
struct KdCell {
    int32_t axis = 0; // 0 leaf, 1 x, 2 y, 3 z
    Fixed16 split = 0;
    std::unique_ptr<KdCell> lower, upper;
    std::vector<NavNode*> nodes; // leaves only
};

// Owns the nodes. The other tables hold plain pointers into it.
std::vector<NavNode> s_nodes; // in load order
int32_t s_count;
std::vector<NavNode*> s_byNumber;
std::unique_ptr<KdCell> s_root;

int32_t coord(const NavNode* n, int32_t axis) { return axis == 1 ? n->pos.x : axis == 2 ? n->pos.y : n->pos.z; }

// Splits a cell in two at the middle of its longest side and recurses. It returns early, leaving a
// leaf, when the cell is small or a split would gain too little.
void splitCell(KdCell* cell)
{
    const int32_t k = static_cast<int32_t>(cell->nodes.size());
    if (k <= kLeafMax)
        return;
    int32_t lo[3], hi[3];
    for (int32_t a = 0; a < 3; ++a)
        lo[a] = hi[a] = coord(cell->nodes[0], a + 1);
    for (NavNode* n : cell->nodes)
        for (int32_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], coord(n, a + 1));
            hi[a] = std::max(hi[a], coord(n, a + 1));
        }
    // 64-bit, because the distance between two 32-bit coordinates can exceed 32 bits.
    int64_t ext[3];
    for (int32_t a = 0; a < 3; ++a)
        ext[a] = static_cast<int64_t>(hi[a]) - lo[a];
    // Nodes within 4 units of the split go to both halves, so a cell no wider than 8 units on
    // every axis cannot be usefully divided.
    if (ext[0] <= 8 * kUnit && ext[1] <= 8 * kUnit && ext[2] <= 8 * kUnit)
        return;
    // x must be strictly the longest. Ties go to the later axis: extents 100, 100, 5 split on y,
    // and 100, 50, 100 on z.
    int32_t axis;
    if (ext[0] > ext[1] && ext[0] > ext[2])
        axis = 1;
    else if (ext[1] <= ext[2])
        axis = 3;
    else
        axis = 2;
    const int64_t split = lo[axis - 1] + ext[axis - 1] / 2;
    auto lower = std::make_unique<KdCell>();
    auto upper = std::make_unique<KdCell>();
    // The halves overlap because a lookup descends one side only and would miss a close node just
    // across the split. With the split at 100, a node at 103 lands in both halves, one at 104 in
    // the upper only and one at 95 in the lower only.
    for (NavNode* n : cell->nodes) {
        if (coord(n, axis) < split + 4 * kUnit)
            lower->nodes.push_back(n);
        if (coord(n, axis) >= split - 4 * kUnit)
            upper->nodes.push_back(n);
    }
    const int32_t l = static_cast<int32_t>(lower->nodes.size());
    const int32_t u = static_cast<int32_t>(upper->nodes.size());
    // A half that holds every node would recurse without end. Below 256 nodes, one half must also
    // be at least 32 smaller: of 200 nodes, halves of 170 and 175 keep the leaf, while 168 and 175
    // split it.
    if (l == k || u == k || !(k >= 256 || l <= k - 32 || u <= k - 32))
        return;
    cell->axis = axis;
    cell->split = static_cast<Fixed16>(split);
    cell->nodes.clear();
    cell->nodes.shrink_to_fit();
    cell->lower = std::move(lower);
    cell->upper = std::move(upper);
    splitCell(cell->lower.get());
    splitCell(cell->upper.get());
}

void clearPersonRoutes()
{
    dcb* pool = dcb_Pools.pool[0];
    if (!pool)
        return;
    for (int32_t i = 0; i < dcb_Pools.count[0]; ++i)
        if (pool[i].item && pool[i].aidata)
            obj_ClearPersonRoute(&pool[i]);
}

// Adds or removes the weights of the four route nodes. A release must see the same route as its
// reservation, or counts stay behind on the old nodes; change the route between the two calls, not
// before the release.
void reserve(dcb* person, int32_t sign)
{
    if (!person || !person->aidata)
        return;
    const PersonRoute& r = person->aidata->route;
    NavNode* nodes[4] = {r.current, r.skipped, r.next, r.afterNext};
    static constexpr int32_t kAmount[4] = {3, 2, 3, 1};
    for (int32_t i = 0; i < 4; ++i) {
        if (!nodes[i])
            continue;
        int32_t v = nodes[i]->reserved + sign * kAmount[i];
        // Held to the 16-bit field, so a release without a matching reservation stops at 0 instead
        // of wrapping to a huge count.
        nodes[i]->reserved = static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF));
    }
}

// Persons' routes point into the graph: they are dropped before it goes.
void resetGraph()
{
    // Has to run before the nodes are freed, while the routes' pointers are still valid.
    clearPersonRoutes();
    s_nodes.clear();
    s_nodes.shrink_to_fit();
    s_count = 0;
    s_byNumber.clear();
    s_root.reset();
    ainav_RouteSettings[0] = 2;
    ainav_RouteSettings[1] = 1;
    ainav_RouteSettings[2] = 37;
    ainav_RouteSettings[3] = 8;
}

} // namespace

int32_t ainav_Reset()
{
    resetGraph();
    return 1;
}

int32_t ainav_LoadForMission()
{
    char name[80];
    const char* mission = game_StartSettings.missionFile;
    // Cuts at the first dot, not the last: "a.b.mis" gives "a.ain".
    size_t n = 0;
    while (mission[n] && mission[n] != '.' && n < sizeof(game_StartSettings.missionFile))
        ++n;
    std::memcpy(name, mission, n);
    std::strcpy(name + n, ".ain");
    return ainav_Load(name);
}

int32_t ainav_Load(const char* name)
{
    resetGraph();
    if (!file_Exists(name))
        return 0;
    auto* block = static_cast<uint8_t*>(file_LoadFileEx(name));
    if (!block)
        return 0;
    const uint32_t size = file_GetLastSize();
    const uint8_t* p = block;
    const uint32_t count = size >= 4 ? bytes_GetU32(p) : 0;
    // Node slots in the file are load numbers; each must name a node of this file.
    const char* bad = nullptr;
    // The count is first compared with a quotient, so the multiplication after it cannot overflow.
    // A size of 212 allows exactly two records: 4 + 2 * 104.
    if (size < 4)
        bad = "no node count";
    else if (count > (size - 4) / NAVNODE_BYTES || size - 4 != count * NAVNODE_BYTES)
        bad = "node count does not match the size";
    // Checks every record before any node is built, so a malformed file leaves an empty graph, not
    // half of one. Slots beyond the neighbour count are not checked, and they stay null below.
    for (uint32_t i = 0; !bad && i < count; ++i) {
        const uint8_t* r = p + 4 + i * NAVNODE_BYTES;
        const int8_t nc = static_cast<int8_t>(r[28]);
        if (nc < 0 || nc > NAVNODE_NEIGHBOURS)
            bad = "bad neighbour count";
        for (int32_t k = 0; !bad && k < nc; ++k)
            if (bytes_GetU32(r + 32 + 4 * k) >= count)
                bad = "neighbour outside the graph";
    }
    if (bad) {
        errlog_Printf("ainav_Load(): %s: %s!", name, bad);
        mem_FreeMem(block);
        return 0;
    }
    // Sized once, before any address is taken; growing it later would leave the stored pointers
    // dangling.
    s_nodes.resize(count);
    s_byNumber.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        NavNode* node = &s_nodes[i];
        const uint8_t* r = p + 4 + i * NAVNODE_BYTES;
        node->number = i;
        node->pos = {static_cast<int32_t>(bytes_GetU32(r + 12)), static_cast<int32_t>(bytes_GetU32(r + 16)),
                     static_cast<int32_t>(bytes_GetU32(r + 20))};
        node->carried = bytes_GetU32(r + 24);
        node->neighbourCount = static_cast<int8_t>(r[28]);
        node->kind = r[29];
        node->radius = r[30];
        node->flags = r[31];
        for (int32_t k = 0; k < NAVNODE_NEIGHBOURS; ++k) {
            node->neighbour[k] = nullptr;
            node->linkFlags[k] = static_cast<uint16_t>(bytes_GetU16(r + 72 + 2 * k));
        }
        node->reserved = 0;
        node->coverStart = r[94];
        node->coverEnd = r[95];
        std::memcpy(node->tail, r + 96, 8);
        s_byNumber.push_back(node);
    }
    // Needs a second pass, because a node may name a neighbour that comes later in the file.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = p + 4 + i * NAVNODE_BYTES;
        NavNode* node = s_byNumber[i];
        for (int32_t k = 0; k < node->neighbourCount; ++k)
            node->neighbour[k] = s_byNumber[bytes_GetU32(r + 32 + 4 * k)];
    }
    mem_FreeMem(block);
    s_count = static_cast<int32_t>(count);
    s_root = std::make_unique<KdCell>();
    s_root->nodes = s_byNumber;
    splitCell(s_root.get());
    return 1;
}

// Walks down to one leaf and scans it. Dividing by the radius lets a wide node beat a nearer
// narrow one: radius 32 at 7 units scores 458752 / 64 = 7168, radius 16 at 6 units 393216 / 48 =
// 8192, and the lower score wins.
NavNode* ainav_FindNode(const GameVector* position)
{
    if (!s_root || !position)
        return nullptr;
    const KdCell* cell = s_root.get();
    while (cell->axis) {
        const int32_t v = cell->axis == 1 ? position->x : cell->axis == 2 ? position->y : position->z;
        cell = v >= cell->split ? cell->upper.get() : cell->lower.get();
    }
    NavNode* best = nullptr;
    int32_t bestScore = 0, bestLength = 0;
    for (NavNode* n : cell->nodes) {
        const int32_t len = ainav_Distance(n->pos, *position);
        const int32_t score = len / (n->radius + 32);
        // Strictly lower, so of equal scores the node loaded first is kept.
        if (!best || score < bestScore) {
            best = n;
            bestScore = score;
            bestLength = len;
        }
    }
    // The distance limit is tested on the winner alone, after the scoring.
    return best && bestLength <= 8 * kUnit ? best : nullptr;
}

int32_t ainav_GetNodeCount() { return s_count; }

NavNode* ainav_GetNode(int32_t number)
{
    return number >= 0 && number < s_count ? s_byNumber[static_cast<size_t>(number)] : nullptr;
}

int32_t ainav_GetNeighbourSlot(const NavNode* node, const NavNode* neighbour)
{
    if (!node)
        return -1;
    for (int32_t k = 0; k < node->neighbourCount; ++k)
        if (node->neighbour[k] == neighbour)
            return k;
    return -1;
}

uint16_t ainav_GetLinkFlags(const NavNode* node, int32_t slot)
{
    return node && slot >= 0 && slot < NAVNODE_NEIGHBOURS ? node->linkFlags[slot] : 0;
}

// A node that is not a neighbour gives slot -1, which ainav_GetLinkFlags turns into 0.
uint16_t ainav_LinkFlagsTo(const NavNode* node, const NavNode* other)
{
    return ainav_GetLinkFlags(node, ainav_GetNeighbourSlot(node, other));
}

// The result is at least 1, and the path search divides by it. Unlike the lookups above, it needs
// a node when the flags carry no class.
int32_t ainav_GetLinkClass(const NavNode* node, uint16_t linkFlags)
{
    if (linkFlags & NAVLINK_CLASS)
        return (linkFlags >> 4) & 3;
    return node->radius < 16 ? 1 : node->radius < 24 ? 2 : 3;
}

// Sixteenths to 16.16: a radius byte of 16 becomes 65536, which is 1.0.
Fixed16 ainav_GetNodeRadius(const NavNode* node) { return static_cast<Fixed16>(node->radius) << 12; }

// Looks at the class in the flags only, not at one derived from the radius. A radius byte of 20 is
// 1.25: class 2 leaves it so, and class 3 raises it to 1.5.
Fixed16 ainav_GetArrivalRadius(const NavNode* node, uint16_t linkFlags)
{
    Fixed16 r = ainav_GetNodeRadius(node);
    if ((linkFlags & NAVLINK_CLASS) == 0x20)
        r = std::max(r, kUnit);
    else if ((linkFlags & NAVLINK_CLASS) == 0x30)
        r = std::max(r, kUnit * 3 / 2);
    return r;
}

void ainav_ReserveNodes(dcb* person) { reserve(person, 1); }
void ainav_ReleaseNodes(dcb* person) { reserve(person, -1); }

int32_t ainav_Distance(const GameVector& a, const GameVector& b)
{
    // Subtracts in 64 bits and caps the result, since nodes at opposite ends of the range would
    // overflow a 32-bit difference.
    auto d = [](int32_t p, int32_t q) {
        return static_cast<int32_t>(std::min<int64_t>(std::llabs(static_cast<int64_t>(p) - q), INT32_MAX));
    };
    return math_ApproxLength(d(a.x, b.x), d(a.y, b.y), d(a.z, b.z));
}

BinAngle ainav_Bearing(int64_t dx, int64_t dy)
{
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * (2147483648.0 / M_PI);
    // Goes through 64 bits because half a turn is exactly 2^31, too large for a signed 32-bit
    // conversion. A direction of (0, 1) gives 2^30, a quarter turn.
    return static_cast<BinAngle>(static_cast<int64_t>(a));
}
