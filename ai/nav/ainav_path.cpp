// The route and cover searches over the navigation graph.
#include "ai/nav/ainav.h"
#include "foundation/math/fixmath.h"
#include "world/objects/dcb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The search state from here down is shared by both searches, so one search must finish before
// another begins.
DList s_open;        // sorted by ascending estimated total
DList s_closed;      // entries taken from the open list
DListNode* s_shared; // the shared free list, linked by next
// Entries are made in blocks that live for the program, so that a heap reset
// between missions never leaves a list pointing into it.
std::vector<std::unique_ptr<PathEntry[]>> s_blocks;
constexpr int32_t kBlockEntries = 256;
// Indexed by node number; 1 once the node has been expanded in the current search.
std::vector<uint8_t> s_visited;
NavNode* s_goal;
int32_t s_crowding; // 16.16
GameVector s_threat;

void giveToShared(DListNode* n)
{
    n->prev = nullptr;
    n->next = s_shared;
    s_shared = n;
}

void drain(DList* list)
{
    while (auto* n = static_cast<DListNode*>(dlist_PopHead(list)))
        giveToShared(n);
    list->head = list->tail = nullptr;
}

// Takes an entry from the shared list, adding a block of 256 when it is empty. The fields keep
// their old contents, so the caller must set all of them.
PathEntry* newEntry()
{
    if (!s_shared) {
        s_blocks.push_back(std::make_unique<PathEntry[]>(kBlockEntries));
        for (int32_t i = 0; i < kBlockEntries; ++i)
            giveToShared(&s_blocks.back()[i].link);
    }
    DListNode* n = s_shared;
    s_shared = n->next;
    // Valid because the link is the first member of PathEntry; moving it would break this cast and
    // the similar ones below.
    return reinterpret_cast<PathEntry*>(n);
}

// Links the entry before `before` (at the tail for none).
void linkBefore(DList* list, PathEntry* e, PathEntry* before)
{
    DListNode* n = &e->link;
    DListNode* b = before ? &before->link : nullptr;
    n->next = b;
    n->prev = b ? b->prev : list->tail;
    if (n->prev)
        n->prev->next = n;
    else
        list->head = n;
    if (b)
        b->prev = n;
    else
        list->tail = n;
}

// Sized afresh for each search, because another graph may have been loaded since the last one.
void beginSearch() { s_visited.assign(static_cast<size_t>(ainav_GetNodeCount()), 0); }

// Recycles every entry of the search. A result has to be copied out with buildList before this.
void endSearch()
{
    drain(&s_open);
    drain(&s_closed);
}

int32_t absDistance(const GameVector& a, const GameVector& b) { return ainav_Distance(a, b); }

// For nodes that are not neighbours the flags are 0, so the class comes from the first node's
// radius. directCost relies on this for its estimate.
int32_t linkClassTo(const NavNode* a, const NavNode* b) { return ainav_GetLinkClass(a, ainav_LinkFlagsTo(a, b)); }

// Distance divided by the link class, plus a quarter. For 8 units at class 2: 8.0 / 2 = 4.0, times
// 5 / 4 = 5.0.
int32_t stepCost(const NavNode* a, const NavNode* b)
{
    const int64_t q = absDistance(a->pos, b->pos) / linkClassTo(a, b);
    return static_cast<int32_t>(std::min<int64_t>(q * 5 / 4, INT32_MAX));
}

int32_t directCost(const NavNode* a, const NavNode* g) { return absDistance(a->pos, g->pos) / linkClassTo(a, g); }

bool insertOpen(NavNode* node, PathEntry* parent, int32_t cost, int32_t total)
{
    // Stops at the first entry whose total is not lower, so among equal totals the newest is taken
    // first.
    auto* at = reinterpret_cast<PathEntry*>(s_open.head);
    while (at && at->total < total)
        at = reinterpret_cast<PathEntry*>(at->link.next);
    PathEntry* e = newEntry();
    linkBefore(&s_open, e, at);
    e->node = node;
    e->parent = parent;
    e->cost = cost;
    e->total = total;
    return true;
}

// Queues a node with its cost so far plus the estimate to the goal. The start has no parent and
// costs 0.
bool pushOpen(NavNode* n, PathEntry* p)
{
    int64_t g = 0;
    if (p) {
        g = static_cast<int64_t>(p->cost) + stepCost(p->node, n);
        if (g < 3276800 && n->reserved && s_crowding) {
            const int64_t r = std::min<int64_t>(n->reserved, 20);
            // Reserved nodes cost more, but the surcharge fades as the cost nears 50.0 (3276800)
            // and counts at most 20 reservations. At cost 10.0 with 3 reservations and crowding
            // 32768: 40 * 3 * 32768 / 50 = 78643, about 1.2.
            g += ((3276800 - g) >> 16) * r * s_crowding / 50;
        }
    }
    g = std::min<int64_t>(g, INT32_MAX);
    const int64_t total = std::min<int64_t>(g + directCost(n, s_goal), INT32_MAX);
    return insertOpen(n, p, static_cast<int32_t>(g), static_cast<int32_t>(total));
}

// Has no goal to aim at, so the cost alone orders the list. Distance weighs little after the shift
// by 8; crowding and steps towards the threat weigh far more.
bool pushCover(NavNode* n, PathEntry* p)
{
    int64_t g = 0;
    if (p) {
        g = static_cast<int64_t>(p->cost) + (stepCost(p->node, n) >> 8);
        // Multiplies the whole cost so far, not just this step: 5 reservations double it, while 4
        // leave it unchanged.
        if (n->reserved > 3)
            g *= n->reserved - 3;
        const GameVector& pn = p->node->pos;
        const int64_t dx = static_cast<int64_t>(s_threat.x) - pn.x, dy = static_cast<int64_t>(s_threat.y) - pn.y,
                      dz = static_cast<int64_t>(s_threat.z) - pn.z;
        // The step is taken backwards, from the new node to its parent, so a negative product
        // below means that walking it brings the person closer to the threat.
        const int64_t sx = static_cast<int64_t>(pn.x) - n->pos.x, sy = static_cast<int64_t>(pn.y) - n->pos.y,
                      sz = static_cast<int64_t>(pn.z) - n->pos.z;
        // Far-flung nodes of a damaged graph must not overflow the product.
        const __int128 wide =
            (static_cast<__int128>(dx) * sx + static_cast<__int128>(dy) * sy + static_cast<__int128>(dz) * sz) >> 16;
        // Held to 2^46 so that the shift by 16 below stays within 2^62.
        const int64_t dot = static_cast<int64_t>(std::clamp<__int128>(wide, -(int64_t{1} << 46), int64_t{1} << 46));
        if (dot < 0) {
            const int32_t len =
                math_ApproxLength(static_cast<int32_t>(std::llabs(dx)), static_cast<int32_t>(std::llabs(dy)),
                                  static_cast<int32_t>(std::llabs(dz)));
            // Dividing by the distance to the threat leaves the part of the step that leads
            // towards it. A 4-unit step straight at a threat 10 units away adds 40 / 10, about
            // 4.0.
            if (len > 0)
                g += static_cast<int64_t>(static_cast<uint64_t>(-dot) << 16) / len;
        }
    }
    g = std::min<int64_t>(g, INT32_MAX);
    return insertOpen(n, p, static_cast<int32_t>(g), static_cast<int32_t>(g));
}

// The caller's list from the start to the entry, leaving out the start unless
// it is the only entry (the walker is standing on it already).
bool buildList(DList* list, PathEntry* last)
{
    // Follows the parents back from the end and puts each copy at the head, so the list comes out
    // in walking order. A search from A through B to C gives B, C.
    for (PathEntry* e = last; e; e = e->parent) {
        if (!e->parent && e != last)
            break;
        PathEntry* out = newEntry();
        linkBefore(list, out, reinterpret_cast<PathEntry*>(list->head));
        out->node = e->node;
        // The search's own entries are recycled straight afterwards, so a copied parent would
        // point at a reused one.
        out->parent = nullptr;
        out->cost = e->cost;
        out->total = e->total;
    }
    return true;
}

// A node can wait on the open list several times, once for each neighbour that reached it. The
// first entry taken counts, and later ones are skipped.
bool visit(PathEntry* e) // marks the entry's node; false when it was marked before
{
    uint8_t& v = s_visited[e->node->number];
    if (v)
        return false;
    v = 1;
    return true;
}

NavNode* nodeAt(const DList* list, int32_t index)
{
    const DListNode* n = list ? list->head : nullptr;
    for (int32_t i = 0; n && i < index; ++i)
        n = n->next;
    return n ? reinterpret_cast<const PathEntry*>(n)->node : nullptr;
}

} // namespace

int32_t ainav_ResetPathLists()
{
    // Drained before dlist_Init, so that entries still on the lists go back to the shared list
    // first.
    drain(&s_open);
    drain(&s_closed);
    dlist_Init(&s_open, sizeof(PathEntry));
    dlist_Init(&s_closed, sizeof(PathEntry));
    return 1;
}

void ainav_InitPathList(DList* list) { dlist_Init(list, sizeof(PathEntry)); }

int32_t ainav_FindPath(DList* list, NavNode* start, NavNode* goal, dcb* person)
{
    ainav_InitPathList(list);
    if (!start || !goal)
        return 0;
    beginSearch();
    // Answered before the person's reservations are released, so this exit has none to restore.
    if (start == goal) {
        s_goal = goal;
        PathEntry one{{}, goal, nullptr, 0, 0};
        const bool ok = buildList(list, &one);
        endSearch();
        return ok ? 1 : 0;
    }
    // The person's own route would otherwise add crowding costs to the nodes it already uses.
    // Every path from here on must reach the matching ainav_ReserveNodes below.
    ainav_ReleaseNodes(person);
    s_goal = goal;
    // A person without a squad member counts as one in squad mode 0.
    const AiSquadMember* member = person && person->aidata ? person->aidata->squadMember : nullptr;
    // Crowding counts only for persons without a squad member; for the others reserved nodes cost
    // nothing extra.
    s_crowding = member == nullptr ? 32768 : 0;
    PathEntry* found = nullptr;
    if (pushOpen(start, nullptr)) {
        for (;;) {
            auto* e = static_cast<PathEntry*>(dlist_PopHead(&s_open));
            if (!e)
                break;
            // Entries taken are kept, not recycled, because later entries point to them as
            // parents.
            dlist_AppendNode(&s_closed, e);
            // Tested when the goal is taken, not when it is first queued, so a cheaper way still
            // waiting on the list can win.
            if (e->node == goal) {
                found = e;
                break;
            }
            if (!visit(e))
                continue;
            bool room = true;
            for (int32_t k = 0; room && k < e->node->neighbourCount; ++k) {
                NavNode* nb = e->node->neighbour[k];
                if (!s_visited[nb->number])
                    room = pushOpen(nb, e);
            }
            if (!room)
                break;
        }
    }
    bool ok = found && buildList(list, found);
    endSearch();
    if (!ok)
        ainav_FreePath(list);
    ainav_ReserveNodes(person);
    return ok ? 1 : 0;
}

int32_t ainav_FindCoverPath(dcb* person, DList* list, NavNode* start, const GameVector* threat, int32_t keepCover)
{
    ainav_InitPathList(list);
    if (!start || !threat)
        return 0;
    beginSearch();
    s_threat = *threat;
    const NavNode* cover = person && person->aidata ? person->aidata->route.cover : nullptr;
    // Skips the search so that a person already in working cover is not sent elsewhere.
    if (keepCover && start == cover && ainav_GetCoverWeight(start, threat) > 0.0f) {
        PathEntry one{{}, start, nullptr, 0, 0};
        const bool ok = buildList(list, &one);
        endSearch();
        return ok ? 1 : 0;
    }
    PathEntry* best = nullptr;
    float v = 0.0f;
    NavNode* last = start;
    bool room = pushCover(start, nullptr);
    // The start is the sole entry at this point, so the head is its entry. It is needed if the
    // start itself turns out to be the best cover.
    auto* lastEntry = reinterpret_cast<PathEntry*>(s_open.head); // the start's, before it is taken
    while (room) {
        // Weighs the node taken on the previous pass, before taking another. The last node is thus
        // still weighed on the pass that finds the list empty.
        const float w = ainav_GetCoverWeight(last, threat);
        if (w != 0.0f && w > v) {
            best = lastEntry;
            v = w;
        }
        // Raises the bar on each pass once some cover is known, so farther nodes must be clearly
        // better and the search soon ends. A first weight of 0.75 goes to 0.85, 0.95 and 1.05,
        // which stops it on the third pass unless a better node turns up.
        if (best)
            v += 0.1f;
        auto* e = static_cast<PathEntry*>(dlist_PopHead(&s_open));
        if (!e)
            break;
        dlist_AppendNode(&s_closed, e);
        last = e->node;
        lastEntry = e;
        if (visit(e))
            for (int32_t k = 0; room && k < e->node->neighbourCount; ++k) {
                NavNode* nb = e->node->neighbour[k];
                if (!s_visited[nb->number])
                    room = pushCover(nb, e);
            }
        if (v >= 1.0f)
            break;
    }
    bool ok = best && buildList(list, best);
    endSearch();
    if (!ok)
        ainav_FreePath(list);
    return ok ? 1 : 0;
}

// Compares the direction from the threat to the node with the node's cover sector, in 256 steps to
// the turn and on the ground plane only; height plays no part.
float ainav_GetCoverWeight(const NavNode* node, const GameVector* threat)
{
    if (!node || !threat || node->coverStart == 0)
        return 0.0f;
    const uint32_t a = ainav_Bearing(int64_t(node->pos.x) - threat->x, int64_t(node->pos.y) - threat->y) >> 24;
    const uint32_t s = node->coverStart, e = node->coverEnd;
    // A sector whose start is not below its end wraps through 0. From 200 to 40, angle 0 is inside
    // and 64 is not; the two bounds themselves are outside.
    auto inside = [&](uint32_t b) { return s < e ? (s < b && b < e) : (b > s || b < e); };
    // Adding 128 turns the angle by half a turn: for a two-sided node, 64 is tried again as 192.
    if (!inside(a) && !((node->flags & NAVNODE_TWOSIDED) && inside((a + 128) & 255)))
        return 0.0f;
    // Six reservations give 0.5, so ainav_FindCoverPath goes on looking for a less crowded node.
    return node->reserved > 3 ? 3.0f / static_cast<float>(node->reserved) : 1.0f;
}

NavNode* ainav_PathFirstNode(const DList* list) { return nodeAt(list, 0); }
NavNode* ainav_PathSecondNode(const DList* list) { return nodeAt(list, 1); }
NavNode* ainav_PathThirdNode(const DList* list) { return nodeAt(list, 2); }

NavNode* ainav_PathLastNode(const DList* list)
{
    return list && list->tail ? reinterpret_cast<const PathEntry*>(list->tail)->node : nullptr;
}

// Accepts no list at all, and leaves a given one empty and ready for use.
void ainav_FreePath(DList* list)
{
    if (list)
        drain(list);
}
