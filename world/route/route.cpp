/*
 * Steers a person over the navigation nodes, one call at a time, by setting a desired heading and
 * a gait. Each call finds which node the person has reached, plans again from there or carries on
 * to the stored next node, and then lowers the wanted gait for sharp turns and for limits along
 * the way. Between calls the plan lives in the person's PersonRoute, which keeps a node or two
 * ahead and not the whole path. Jumps run as a small state machine that takes over from the
 * planning until another node is reached. Node reservations are released and made again whenever a
 * plan is stored.
 */
#include "world/route/route.h"

#include "ai/nav/ainav.h"
#include "foundation/math/fixmath.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/view/target.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The first pair are bits of the person's flags, the second pair bits of the aidata flags.
constexpr uint32_t kFalling = 0x2000, kClimbing = 0x400000;
constexpr uint32_t kAiOnClimb = 0x400, kAiFlies = 0x40000;

int32_t distance(const GameVector& a, const GameVector& b) { return ainav_Distance(a, b); }

uint32_t absTurn(BinAngle a, BinAngle b)
{
    // The wrapped difference read as signed gives the short way round: 0x10000000 against
    // 0xF0000000 is 0x20000000, 45 degrees. Negating in unsigned keeps a half turn, 0x80000000,
    // from overflowing.
    const int32_t d = static_cast<int32_t>(a - b);
    return d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
}

BinAngle jitter()
{
    const int32_t r1 = math_Random();
    const int32_t r2 = math_Random();
    // The difference lies within 4095 either way, so the heading strays by just under 0x10000000,
    // 22.5 degrees, and small errors are the likelier ones.
    return static_cast<BinAngle>(((r2 & 0xfff) - (r1 & 0xfff)) * 65536);
}

BinAngle headingTo(const GameVector& from, const GameVector& to)
{
    return ainav_Bearing(int64_t(to.x) - from.x, int64_t(to.y) - from.y);
}

// The gait of wanted class r for a person playing class k, turned t from its heading.
int32_t gaitByTurn(int32_t r, int32_t k, uint32_t t)
{
    // A turn too sharp for class r falls through to the next lower class, and a faster person is
    // allowed wider turns. For r 3, k 2 and a turn of 28 degrees, the 22.5 degree limit fails and
    // the 67.5 degree limit of class 2 holds, giving 2. A standing person (k 0) gets 2 at most,
    // and one at class 2 or above is not brought below 1 unless r is 0.
    switch (r) {
    case 0:
        return 0;
    case 1:
        if (k >= 2)
            return 1;
        return t < (k == 1 ? 0x40000000u : 0x30000000u) ? 1 : 0;
    case 2:
        if (k >= 2)
            return t < 0x30000000u ? 2 : 1;
        return t < (k == 1 ? 0x18000000u : 0xc000000u) ? 2 : gaitByTurn(1, k, t);
    default:
        if (k == 0)
            return gaitByTurn(2, k, t);
        return t < (k == 3 ? 0x20000000u : k == 2 ? 0x10000000u : 0x8000000u) ? 3 : gaitByTurn(2, k, t);
    }
}

void turnBack(NavNode*& here, NavNode*& next, NavNode*& after, NavNode*& skipped)
{
    // Going back needs a link from next to here, as links may run one way. Without one the person
    // keeps heading for next with no current node.
    if (ainav_GetNeighbourSlot(next, here) >= 0)
        std::swap(here, next);
    else
        here = nullptr;
    after = skipped = nullptr;
}

} // namespace

int32_t person_GaitClass(int32_t id)
{
    if ((id >= 33 && id <= 36) || (id >= 64 && id <= 87) || id == 131 || id == 133)
        return 1;
    if (id == 142)
        return 2;
    if ((id >= 37 && id <= 44) || id == 134 || id == 138)
        return 3;
    // Ids not listed count as standing, so a person in such a state gets the tight turn limits of
    // class 0.
    return 0;
}

void person_ClearRoute(dcb* person)
{
    if (!person || !person->aidata)
        return;
    // Released while the route still holds its nodes, before the pointers are cleared.
    ainav_ReleaseNodes(person);
    PersonRoute& r = person->aidata->route;
    r.current = r.previous = r.skipped = r.next = r.afterNext = r.destination = nullptr;
    r.cover = r.jumpFrom = r.jumpTo = nullptr;
    r.jumpState = 0;
    r.turnAround = 0;
}

// Gait carries the wanted animation in and the chosen one out; the early returns leave it as it
// was. Mode 0 goes to the goal, other modes look for cover and ignore both goal and goalNode. The
// result is 0 when no node or path is found. The person must have aidata.
int32_t person_FollowNavRoute(dcb* person, const GameVector* goal, uint32_t, int32_t* gait, int32_t mode,
                              NavNode* goalNode)
{
    Aidata* ai = person->aidata;
    PersonRoute& r = ai->route;
    const GameVector& pos = person->pos.pos;
    const BinAngle yaw = person->pos.ang[0];
    int32_t want = person_GaitClass(*gait);
    const int32_t k = person_GaitClass(person->moveState);

    NavNode* own = ainav_FindNode(&pos);
    if (!own)
        own = r.current;
    if (mode == 0) {
        if (!goalNode)
            goalNode = ainav_FindNode(goal);
        // Without nodes at both ends, or for a flier, the person heads straight for the goal and
        // the stored plan is dropped.
        if (!own || !goalNode || (ai->flags & kAiFlies)) {
            r.noRoute = 1;
            ainav_ReleaseNodes(person);
            r.current = r.previous = r.skipped = r.next = r.afterNext = nullptr;
            person->desiredHeading = headingTo(pos, *goal);
            return 1;
        }
    } else {
        if (!own)
            return 0;
        goalNode = nullptr;
    }
    r.noRoute = 0;

    // Arrival: the nearest of the three that the person is inside; ties go to the later one.
    NavNode* reached = nullptr;
    int32_t reachedAt = 0;
    const int32_t dOwn = distance(pos, own->pos);
    if (dOwn <= ainav_GetNodeRadius(own)) {
        reached = own;
        reachedAt = dOwn;
    }
    if (r.current) {
        const int32_t d = distance(pos, r.current->pos);
        if (d < ainav_GetNodeRadius(r.current) && (!reached || d <= reachedAt)) {
            reached = r.current;
            reachedAt = d;
        }
    }
    if (r.next) {
        const int32_t d = distance(pos, r.next->pos);
        if (d < ainav_GetArrivalRadius(r.next, r.linkFlags)) {
            if (!reached || d <= reachedAt) {
                reached = r.next;
                reachedAt = d;
            }
            // The limit applies as soon as the person is inside the next node's arrival radius,
            // even if another node is nearer.
            const int32_t limit = ainav_GaitLimit(r.next, r.linkFlags);
            if (limit < 3)
                want = std::min(want, limit);
        }
    }

    bool jumped = false;
    int32_t result = 1;
    GameVector point = pos;
    bool cut = false;
    if (r.jumpState && (!reached || reached == r.jumpFrom) && r.jumpFrom && r.jumpTo) {
        GameVector target = r.next ? r.next->pos : r.jumpTo->pos;
        // State 3 follows take-off. Once the person is no longer falling, each call adds 1, and
        // the fourth sets the state back to 2, so a jump that reached no other node is tried
        // again.
        if (r.jumpState > 2 && !(person->flags & kFalling) && ++r.jumpState > 6)
            r.jumpState = 2;
        const int32_t dFrom = distance(pos, r.jumpFrom->pos);
        const Fixed16 fromRadius = ainav_GetNodeRadius(r.jumpFrom);
        // State 1 walks to the middle of the take-off node for a run-up, state 2 heads for the far
        // side. With a radius of 3 units the run-up starts within 1.5 units of the centre and the
        // leap comes beyond 2.
        if (r.jumpState == 1) {
            if (dFrom < fromRadius / 2)
                r.jumpState = 2;
            else
                target = r.jumpFrom->pos;
        }
        point = target;
        person->desiredHeading = headingTo(pos, target) + jitter();
        if (r.jumpState == 2) {
            const BinAngle diff = yaw - person->desiredHeading;
            if ((diff <= 0x40000000u || diff >= 0xc0000000u)) {
                if (dFrom > fromRadius * 2 / 3) {
                    // Taking the person's own height makes the push purely horizontal, 1/8 unit in
                    // all whatever the distance. For dx 3, dy 4 and length 5 units it adds 4915
                    // and 6553.
                    const GameVector flat = {r.jumpTo->pos.x, r.jumpTo->pos.y, pos.z};
                    const int64_t dx = static_cast<int64_t>(flat.x) - pos.x, dy = static_cast<int64_t>(flat.y) - pos.y;
                    const int32_t len = ainav_Distance(flat, pos);
                    person->flags |= kFalling;
                    if (len > 0) {
                        person->velocity.x += static_cast<Fixed16>(dx * 0x2000 / len);
                        person->velocity.y += static_cast<Fixed16>(dy * 0x2000 / len);
                    }
                    person->velocity.z = 0x1d00;
                    r.jumpState = 3;
                    jumped = true;
                }
            } else {
                want = 0;
            }
        }
        if (k < want)
            want = std::max(k, 1);
    } else {
        if (r.jumpState) {
            r.linkFlags &= static_cast<uint16_t>(~NAVLINK_JUMP);
            r.jumpState = 0;
            r.jumpFrom = r.jumpTo = nullptr;
        }

        // The plan is worked out on copies, so a failed search leaves the stored nodes as they
        // were.
        NavNode* here = r.current;
        NavNode* next = r.next;
        NavNode* after = r.afterNext;
        NavNode* skipped = r.skipped;
        uint16_t lf = r.linkFlags;
        if (reached) {
            // Inside a node the old plan is dropped and searched afresh; between nodes the stored
            // next node stands.
            here = reached;
            next = after = skipped = nullptr;
        }
        bool failed = false;
        DList path;
        ainav_InitPathList(&path);
        if (!next) {
            bool searched = false;
            if (goalNode && here == goalNode) {
                next = goalNode;
            } else if (!here) {
                next = own;
            } else if (mode != 0) {
                const dcb* threatObj = ai->target ? ai->target : obj_Player;
                const GameVector threat = threatObj ? threatObj->pos.pos : pos;
                if (!ainav_FindCoverPath(person, &path, here, &threat, 1))
                    failed = true;
                else if (ainav_PathLastNode(&path) == here) {
                    r.cover = here;
                    want = 0;
                } else
                    searched = true;
            } else if (!ainav_FindPath(&path, here, goalNode, person)) {
                failed = true;
            } else {
                searched = true;
            }
            if (searched) {
                next = ainav_PathFirstNode(&path);
                lf = ainav_LinkFlagsTo(here, next);
                if (lf & NAVLINK_JUMP) {
                    r.jumpState = 1;
                    r.jumpFrom = here;
                    r.jumpTo = next;
                }
                if (lf & NAVLINK_CLIMB) {
                    ai->flags |= kAiOnClimb;
                } else {
                    ai->flags &= ~kAiOnClimb;
                    person->flags &= ~kClimbing;
                }
                NavNode* second = ainav_PathSecondNode(&path);
                // A second node is kept for cutting the corner only if neither link is a jump or
                // climb, which must be taken from their own nodes.
                if (!(next->flags & NAVNODE_NOCUT) && !(lf & (NAVLINK_JUMP | NAVLINK_CLIMB)) && second &&
                    !(ainav_LinkFlagsTo(next, second) & (NAVLINK_JUMP | NAVLINK_CLIMB)))
                    after = second;
            }
        } else if (goalNode && goalNode != r.destination && goalNode != next) {
            if (goalNode == here) {
                turnBack(here, next, after, skipped);
            } else if (ainav_FindPath(&path, next, goalNode, person) && ainav_PathFirstNode(&path) == here) {
                turnBack(here, next, after, skipped);
            }
        }
        ainav_FreePath(&path);

        if (failed) {
            result = 0;
        } else {
            // Heading: straight for the goal, the next node, or past it when the corner is free.
            const GameVector goalPoint = mode == 0 ? *goal : (goalNode ? goalNode->pos : own->pos);
            if (here == goalNode || !next ||
                (next == goalNode && target_ClearLine(person, nullptr, &pos, &goalNode->pos))) {
                point = goalPoint;
            } else {
                point = next->pos;
                if (after && obj_PathClearForWidth(person, &pos, &after->pos)) {
                    // The two links become one: their flags are joined, and the class bits are
                    // replaced by the higher limit. Limits 1 and 2 give 2 << 4 = 0x20.
                    const uint16_t lf2 = ainav_LinkFlagsTo(next, after);
                    const int32_t limit = std::max(ainav_GaitLimit(next, lf), ainav_GaitLimit(after, lf2));
                    lf = static_cast<uint16_t>(((lf | lf2) & ~NAVLINK_CLASS) | (limit << 4));
                    skipped = next;
                    next = after;
                    after = nullptr;
                    point = next->pos;
                    cut = true;
                }
            }
            person->desiredHeading = headingTo(pos, point) + jitter();
            // On an unchanged leg, a heading over 90 degrees from the one it began with means the
            // node now lies behind. The person then stops and turns until within 11.25 degrees.
            if (next == r.next) {
                if (!r.turnAround && absTurn(person->desiredHeading, r.legHeading) > 0x40000000u)
                    r.turnAround = 1;
            } else {
                r.turnAround = 0;
                r.legHeading = person->desiredHeading;
            }
            if (r.turnAround) {
                if (absTurn(yaw, person->desiredHeading) < 0x8000000u)
                    r.turnAround = 0;
                else
                    want = 0;
            }
            // Release runs on the old nodes and reserve on the new, so the route must be rewritten
            // between them.
            ainav_ReleaseNodes(person);
            r.next = next;
            r.afterNext = after;
            r.skipped = skipped;
            r.destination = goalNode;
            r.linkFlags = lf;
            if (here != r.current) {
                r.previous = r.current;
                r.current = here;
            }
            ainav_ReserveNodes(person);
        }
    }

    // Gait by turn, then by the limits along the route.
    const uint32_t t = absTurn(yaw, person->desiredHeading);
    const int32_t d = distance(pos, point);
    int32_t g = gaitByTurn(want, k, t);
    if (!r.next || result == 0) {
        g = std::min(g, 1);
    } else {
        int32_t limit = ainav_GaitLimit(r.next, r.linkFlags);
        // A limit that is not from the link's own class is eased while the next node is far. A
        // runner (k 3) wanting 3 gets 2 at 4 units and 3 at 7 units, but no easing under 3 units.
        if (limit < g && !(r.linkFlags & NAVLINK_CLASS)) {
            const int32_t toNext = distance(pos, r.next->pos);
            const bool jogRule = toNext > 0x2ffff && k > 1;
            if (g == 2 && jogRule)
                limit = 2;
            else if (g == 3) {
                if (toNext < 0x60000) {
                    if (jogRule)
                        limit = 2;
                } else if (k == 3)
                    limit = 3;
            }
        }
        if (cut && limit < g && r.skipped)
            limit = std::max(limit, std::min(ainav_GaitLimit(r.skipped, r.linkFlags), g));
        // Someone already faster than the limit slows down late: at limit 2 a runner keeps class 3
        // until within 3 units of the point, at limit 1 until within 1.5.
        if (limit == 1) {
            if (k < 2 || d < 0x18000)
                g = std::min(g, 1);
        } else if (limit == 2) {
            if (k < 3 || d < 0x30000)
                g = std::min(g, 2);
        }
    }
    r.lastPos = pos;
    if (jumped) {
        *gait = ROUTE_ANIM_JUMP_LOOP;
        return result;
    }
    if (mode != 0) {
        NavNode* here = r.current;
        if (g == 0 && here && obj_Player && ainav_NodeFacing(here, &obj_Player->pos.pos) != 0.0f)
            person->desiredHeading = headingTo(pos, obj_Player->pos.pos) + jitter();
        // Cover modes move one class faster, applied after the limits: walk becomes jog and jog
        // becomes run. Standing and jump run-ups are left alone.
        if (g > 0 && g < 3 && r.jumpState == 0)
            ++g;
    }
    static constexpr int32_t kGait[4] = {ROUTE_ANIM_IDLE, ROUTE_ANIM_WALK, ROUTE_ANIM_JOG, ROUTE_ANIM_RUN};
    *gait = g >= 0 && g < 4 ? kGait[g] : ROUTE_ANIM_IDLE;
    return result;
}
