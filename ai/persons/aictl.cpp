/*
 * Runs the squads: aictl_UpdateMember first has the member's squad task sort the squad and hand
 * out new member tasks, then runs the task that member received. Position 0 of a squad's member
 * list is the leader; those up to columnCount follow it and the rest hold. Two program-wide lists
 * hold the members and squads, and the destructors take objects out of them, so deleting is what
 * unregisters. A member's task, its squad link and its owner's Aidata link must stay in step,
 * which is why joining and leaving go through aictl_AddMember and aictl_RemoveMember.
 */
#include "ai/persons/aictl.h"

#include "ai/nav/ainav.h"
#include "foundation/math/fixmath.h"
#include "ui/hud/hud.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/player/player.h"
#include "world/route/route.h"

#include <algorithm>
#include <cstdlib>

namespace {

// One world unit in 16.16 fixed point.
constexpr Fixed16 kUnit = 0x10000;

// Never destroyed: what is left at exit stays reachable, as the lists live for the program run.
std::vector<AiSquadMember*>& g_members = *new std::vector<AiSquadMember*>;
std::vector<AiSquad*>& g_squads = *new std::vector<AiSquad*>;
// While every member goes at once (world reset, pools freed) the owners' records
// are about to be wiped or are gone: their links are left alone.
bool g_wiping = false;

// Takes the pointer out of the list without deleting the object; an item that is not listed
// changes nothing.
template <class T> void unlink(std::vector<T*>& list, T* item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// Subtracts in 64 bits because two far-apart coordinates can differ by more than an int32 holds;
// the result is capped at INT32_MAX and is never negative.
int32_t absDiff(int32_t a, int32_t b)
{
    const int64_t d = std::llabs(int64_t(a) - b);
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

Fixed16 approx3(const dcb* a, const dcb* b)
{
    return math_ApproxLength(absDiff(a->pos.pos.x, b->pos.pos.x), absDiff(a->pos.pos.y, b->pos.pos.y),
                             absDiff(a->pos.pos.z, b->pos.pos.z));
}

void renumber(AiSquad* s)
{
    for (size_t i = 0; i < s->members.size(); ++i)
        s->members[i]->position = static_cast<int32_t>(i);
}

// Exchanges two places and keeps both position fields equal to their index. Whoever lands at the
// front becomes the leader, so its distance to the leader is set to 0.
void swapMembers(AiSquad* s, size_t a, size_t b)
{
    std::swap(s->members[a], s->members[b]);
    s->members[a]->position = static_cast<int32_t>(a);
    s->members[b]->position = static_cast<int32_t>(b);
    if (a == 0 || b == 0)
        s->members[0]->leaderDistance = 0;
}

void clearTask(AiSquadMember* m)
{
    delete m->task; // its destructor clears the field
    m->task = nullptr;
}

// Sort order: lower straggler key first, then the shorter distance to the leader. Ties count as
// not before, so equal members are not swapped for each other's place.
bool before(const AiSquadMember* a, const AiSquadMember* b)
{
    return a->stragglerKey < b->stragglerKey ||
        (a->stragglerKey == b->stragglerKey && a->leaderDistance < b->leaderDistance);
}

void organise(AiSquad* s)
{
    auto& m = s->members;
    const size_t n = m.size();
    if (n < 2)
        return;
    const dcb* leader = m[0]->owner;
    bool sorted = true;
    int32_t column = -1, maxKey = 0;
    for (size_t i = 0; i < n; ++i) {
        const dcb* o = m[i]->owner;
        // Height is counted a second time on top of the length, so a member on another floor sorts
        // behind one equally far on the level: 3 units straight up scores about 6.
        const int32_t dz = absDiff(o->pos.pos.z, leader->pos.pos.z);
        m[i]->leaderDistance =
            math_ApproxLength(absDiff(o->pos.pos.x, leader->pos.pos.x), absDiff(o->pos.pos.y, leader->pos.pos.y), dz) +
            dz;
        if (i == 0) {
            maxKey = m[i]->stragglerKey;
            continue;
        }
        if (before(m[i], m[i - 1]))
            sorted = false;
        // In a list already in order, the column ends at the first key above all the keys before
        // it. Keys 0, 0, 2 give column 2.
        if (column < 0 && m[i]->stragglerKey > maxKey)
            column = static_cast<int32_t>(i);
        maxKey = std::max(maxKey, m[i]->stragglerKey);
    }
    if (!sorted) {
        // Selection sort through swapMembers, so the position fields stay right at every step. The
        // front member has distance 0, so with key 0 only a lower key can displace it.
        for (size_t k = 0; k + 1 < n; ++k) {
            size_t ref = k;
            for (size_t j = k + 1; j < n; ++j)
                if (before(m[j], m[ref]))
                    ref = j;
            if (ref != k)
                swapMembers(s, k, ref);
        }
        // The swaps made the boundary found in the first pass stale, so it is looked up again: the
        // first member behind the leader with a non-zero key.
        column = -1;
        for (size_t i = 1; i < n; ++i)
            if (m[i]->stragglerKey != 0) {
                column = static_cast<int32_t>(i);
                break;
            }
    }
    if (column < 0)
        column = static_cast<int32_t>(n);
    // Measures every straggler against its nearest column member. The column may grow during the
    // loop, and later stragglers are then measured against the newcomers too.
    for (size_t j = static_cast<size_t>(column); j < n; ++j) {
        AiSquadMember* x = m[j];
        Fixed16 dmin = -1;
        for (int32_t c = 0; c < column; ++c) {
            const Fixed16 d = approx3(x->owner, m[static_cast<size_t>(c)]->owner);
            if (dmin < 0 || d < dmin)
                dmin = d;
        }
        // While a straggler is within a unit of its closest approach so far, it stays out and only
        // the record is lowered. Beyond that, and over 3 units away, it is taken into the column:
        // with a best of 5 units, 5.5 leaves it out and 6.5 takes it in. The swap brings an
        // already handled straggler to place j, so none is skipped.
        if (x->bestDistance == -1 || dmin <= x->bestDistance + kUnit) {
            if (x->bestDistance == -1 || dmin < x->bestDistance)
                x->bestDistance = dmin;
        } else if (dmin > 3 * kUnit) {
            swapMembers(s, j, static_cast<size_t>(column));
            ++column;
            x->stragglerKey = 0;
        }
    }
    s->columnCount = column;
}

// The leader's current node: the local player's is kept by the player's body update.
NavNode* routeNode(const dcb* o)
{
    if (o && o == obj_Player && player_NavNode)
        return player_NavNode;
    return o && o->aidata ? o->aidata->route.current : nullptr;
}

// 1 when within the distance to keep; the state is changed as the rule says.
bool keepDistance(const dcb* self, const dcb* other, Fixed16 keep, int32_t* state)
{
    const Fixed16 d = approx3(self, other);
    // With keep at 2 units: below 2 the state becomes 1; from 2 to below 3 it becomes 64 unless it
    // was already 1; from 3 to below 5 only state 37 changes, to 142; farther out nothing does.
    if (d < keep + kUnit) {
        if (d < keep) {
            *state = 1;
            return true;
        }
        if (*state != 1)
            *state = 64;
    } else if (d < keep + 3 * kUnit && *state == 37) {
        *state = 142;
    }
    return false;
}

} // namespace

AiMemberTask::~AiMemberTask()
{
    if (member && member->task == this)
        member->task = nullptr;
}

int32_t AiHoldTask::update()
{
    member->moveState = 1;
    return 0;
}

void AiHoldTask::debugDraw()
{
    if (member->owner)
        hud_DrawWorldCircle(member->owner->pos.pos, 3 * kUnit, 0xFF0000, 0);
}

int32_t AiFollowTask::update()
{
    NavNode* goal = routeNode(leader);
    dcb* self = member->owner;
    // A null leader also stops here, since routeNode gives no node for it; the code below reads
    // the leader unchecked.
    if (!goal || !self)
        return 0;
    // Works on a copy, so the member's state is unchanged when the route call returns 0.
    int32_t state = member->moveState;
    if (!person_FollowNavRoute(self, &leader->pos.pos, 0, &state, 0, goal))
        return 0;
    if (keepDistance(self, leader, keep, &state) && ahead)
        keepDistance(self, ahead, keepAhead, &state);
    member->moveState = state;
    return 0;
}

void AiFollowTask::debugDraw()
{
    if (leader)
        hud_DrawWorldMarker(leader->pos.pos, leader->pos.pos, 0xFF00, 0);
    if (ahead)
        hud_DrawWorldMarker(ahead->pos.pos, ahead->pos.pos, 0xFFFF, 0);
}

AiSquadTask::~AiSquadTask()
{
    if (squad && squad->task == this)
        squad->task = nullptr;
}

int32_t AiSquadFollowTask::update()
{
    AiSquad* s = squad;
    organise(s);
    // Every task is replaced on every update. The follow tasks hold plain pointers to other
    // members' objects, so they are rebuilt from the current order before aictl_UpdateMember runs
    // one.
    for (AiSquadMember* m : s->members)
        clearTask(m);
    const size_t n = s->members.size();
    if (n == 0)
        return 0;
    dcb* leader = s->members[0]->owner;
    const NavNode* node = routeNode(leader);
    // Spacing is 1.5 units when the leader's node is of kind 1 or 2, otherwise 2 units, also when
    // there is no node.
    const Fixed16 S = node && (node->kind == 1 || node->kind == 2) ? 98304 : 131072;
    const size_t column = static_cast<size_t>(std::max(s->columnCount, 0));
    // Starts at 1, so the leader gets no task and aictl_UpdateMember returns 0 for it. The check
    // against n matters because organise leaves columnCount as it was for fewer than two members.
    for (size_t i = 1; i < column && i < n; ++i) {
        AiSquadMember* m = s->members[i];
        if (i == 1) {
            m->task = new AiFollowTask(m, s, leader, S, nullptr, 2 * kUnit);
            continue;
        }
        // The nearest of the leader and the members ahead; a later one only when strictly nearer.
        dcb* ahead = leader;
        Fixed16 best = approx3(m->owner, leader);
        for (size_t k = 1; k < i; ++k) {
            const Fixed16 d = approx3(m->owner, s->members[k]->owner);
            if (d < best) {
                best = d;
                ahead = s->members[k]->owner;
            }
        }
        // The distance to the leader grows with the place in the column: at spacing 2 units,
        // member 3 keeps 6 from the leader but only 2 from the nearest one ahead.
        m->task = new AiFollowTask(m, s, leader, static_cast<Fixed16>(i) * S, ahead, S);
    }
    // The lower bound of 1 keeps the leader from being told to hold when columnCount is still 0.
    for (size_t i = std::max<size_t>(column, 1); i < n; ++i)
        s->members[i]->task = new AiHoldTask(s->members[i], s);
    return 0;
}

AiSquadMember::~AiSquadMember()
{
    clearTask(this);
    if (squad)
        aictl_RemoveMember(squad, this);
    // While wiping, the flag is tested first so that the owner pointer is not followed at all.
    // Otherwise the link is cleared only if it still names this member.
    if (!g_wiping && owner && owner->aidata && owner->aidata->squadMember == this)
        owner->aidata->squadMember = nullptr;
    unlink(g_members, this);
}

AiSquad::~AiSquad()
{
    // Members outlive their squad: they are detached, not deleted, and stay in the member list
    // with no squad.
    while (!members.empty())
        aictl_RemoveMember(this, members.back());
    delete task;
    unlink(g_squads, this);
}

AiSquadMember* aictl_Create(dcb* object)
{
    if (!object || !object->aidata)
        return nullptr;
    if (object->aidata->squadMember)
        return object->aidata->squadMember;
    auto* m = new AiSquadMember;
    m->owner = object;
    // Decided once, at creation; a later change of the object's update function does not alter it.
    m->leader = object->update == person_UpdateOrg2 ? 1 : 0;
    g_members.push_back(m);
    object->aidata->squadMember = m;
    return m;
}

int32_t aictl_Destroy(dcb* object)
{
    if (object && object->aidata && object->aidata->squadMember)
        delete object->aidata->squadMember;
    return 1;
}

void aictl_DestroyAll()
{
    g_wiping = true;
    while (!g_members.empty())
        delete g_members.back();
    g_wiping = false;
}

void aictl_ResetSquads()
{
    while (!g_squads.empty())
        delete g_squads.back();
    // The player's nodes, which squad 1 follows, belonged to the last mission's graph.
    player_NavNode = nullptr;
    player_PrevNavNode = nullptr;
    // The list was just emptied, so the ids come out as 1 and 2. Former members are not put back;
    // they have to join again.
    for (int32_t made = 0, id = 1; made < 2; ++id) {
        if (std::any_of(g_squads.begin(), g_squads.end(), [id](const AiSquad* s) { return s->id == id; }))
            continue;
        auto* s = new AiSquad;
        s->id = id;
        s->mode = 1;
        g_squads.push_back(s);
        ++made;
    }
}

AiSquad* aictl_GetSquad(int32_t id)
{
    for (AiSquad* s : g_squads)
        if (s->id == id)
            return s;
    auto* s = new AiSquad;
    s->id = id;
    g_squads.push_back(s);
    return s;
}

void aictl_AddMember(AiSquad* squad, AiSquadMember* member)
{
    if (!squad || !member || member->squad == squad)
        return;
    if (member->squad)
        aictl_RemoveMember(member->squad, member);
    // A leader goes in front of everyone, including an earlier leader, so all positions shift and
    // need renumbering. Others go to the end, where no one else's position changes.
    if (member->leader) {
        squad->members.insert(squad->members.begin(), member);
        renumber(squad);
    } else {
        member->position = static_cast<int32_t>(squad->members.size());
        squad->members.push_back(member);
    }
    member->squad = squad;
    clearTask(member);
    // Copied at joining only; a later change of the squad's mode does not reach the member.
    member->squadMode = squad->mode;
    member->stragglerKey = 0;
}

int32_t aictl_RemoveMember(AiSquad* squad, AiSquadMember* member)
{
    if (!squad || !member)
        return 0;
    const auto it = std::find(squad->members.begin(), squad->members.end(), member);
    if (it == squad->members.end())
        return 0;
    squad->members.erase(it);
    renumber(squad);
    clearTask(member);
    member->squad = nullptr;
    return 1;
}

int32_t aictl_UpdateMember(AiSquadMember* member, int32_t* moveState)
{
    if (!member)
        return 0;
    if (AiSquad* s = member->squad) {
        if (!s->task) {
            // The task is made on the first member update after the squad is created. Mode -1 is
            // turned into 1 and written back to the squad; other modes are kept.
            auto* t = new AiSquadFollowTask(s, s->mode == -1 ? 1 : s->mode);
            s->task = t;
            s->mode = t->mode;
        }
        // Has to come before the member's task is looked at, since this call deletes the old task
        // and may put another, or none, in its place.
        s->task->update();
    }
    if (!member->task)
        return 0;
    // The task starts from the caller's state and edits the member's copy; the caller's value is
    // written back only when the task goes on.
    member->moveState = *moveState;
    if (member->task->update() == 0) {
        *moveState = member->moveState;
        return 1;
    }
    clearTask(member);
    return 0;
}

void aictl_JoinByBehaviour(dcb* object)
{
    AiSquadMember* m = aictl_Create(object);
    if (!m)
        return;
    // An object matching neither case still has its member but no squad, so it gets no task. Group
    // 1 shares squad 1 with the org2 bodies.
    if (object->update == person_UpdateOrg2)
        aictl_AddMember(aictl_GetSquad(1), m);
    else if (object->update == person_UpdateOrg0 && object->group != 0)
        aictl_AddMember(aictl_GetSquad(object->group), m);
}

int32_t aictl_MemberCount() { return static_cast<int32_t>(g_members.size()); }
int32_t aictl_SquadCount() { return static_cast<int32_t>(g_squads.size()); }
