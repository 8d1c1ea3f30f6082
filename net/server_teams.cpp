// The team-change scheduler: a player who asks for another team waits without a
// team for the session's team-change time, and every client sees the countdown.
#include <cstring>

#include "foundation/memory/mem.h"
#include "mission/session/game.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/reclist.h"
#include "net/server.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

// Carries a team change from request to completion. server_TrackObjectChange collects wishes, and
// server_RunTeamChanges first advances the waits already running, then turns the remaining
// requests into new waits or, with no waiting time, into immediate changes. server_SetTeam makes
// each change and notes the object in server_TeamChanged. The request and pending arrays in
// server_Changes are allocated here and freed by server_ResetChanges.
ChangeTracker server_Changes = {nullptr, 0, 0, 64, nullptr, 0, 0, 8};
U32List server_TeamChanged = {64, 0, nullptr, 0};

namespace {

constexpr uint32_t kAnnouncesTeam = 1u << 28; // item attribute bit: its team changes are told

// Capacity + step, the old entries copied and the rest zeroed; false (unchanged) without memory.
template <class T> bool grow(T*& data, int32_t& capacity, int32_t step)
{
    // A step of 0 or less still grows by one, so a successful call always makes room for the next
    // entry.
    const int32_t next = capacity + (step > 0 ? step : 1);
    auto* p = static_cast<T*>(mem_GetMemEx(static_cast<uint32_t>(next) * sizeof(T), 4, 0, "Team Changes"));
    if (!p)
        return false;
    std::memset(p, 0, static_cast<size_t>(next) * sizeof(T));
    if (data) {
        std::memcpy(p, data, static_cast<size_t>(capacity) * sizeof(T));
        mem_FreeMem(data);
    }
    data = p;
    capacity = next;
    return true;
}

template <class T> void release(T*& data, int32_t& count, int32_t& capacity)
{
    if (data)
        mem_FreeMem(data);
    // Pointer, count and capacity are cleared together, so the next grow starts from nothing.
    data = nullptr;
    count = capacity = 0;
}

void removeRequestsFor(int32_t object)
{
    ChangeTracker& c = server_Changes;
    // Compacts in place and keeps the order of the remaining requests; kept never runs ahead of i.
    int32_t kept = 0;
    for (int32_t i = 0; i < c.requestCount; ++i)
        if (c.requests[i].object != object)
            c.requests[kept++] = c.requests[i];
    c.requestCount = kept;
}

void removePending(int32_t index)
{
    ChangeTracker& c = server_Changes;
    // Moves the later entries down by one, so a reference to this entry afterwards shows the next
    // one.
    for (int32_t i = index; i + 1 < c.pendingCount; ++i)
        c.pending[i] = c.pending[i + 1];
    --c.pendingCount;
}

TeamPending* findPending(int32_t object)
{
    ChangeTracker& c = server_Changes;
    for (int32_t i = 0; i < c.pendingCount; ++i)
        if (c.pending[i].object == object)
            return &c.pending[i];
    return nullptr;
}

TeamPending* addPending(int32_t object, int32_t team, int32_t toWait)
{
    ChangeTracker& c = server_Changes;
    if (c.pendingCount >= c.pendingCapacity && !grow(c.pending, c.pendingCapacity, c.pendingStep))
        return nullptr;
    // The pointer returned holds only until the list grows or an entry is removed.
    TeamPending* p = &c.pending[c.pendingCount++];
    *p = {object, team, 0, toWait};
    return p;
}

void sendCountdown(const dcb* o, const TeamPending& p)
{
    SmTeamPending m{};
    m.object = static_cast<uint16_t>(p.object);
    // Sends both the team the object has now and the one it is waiting for.
    m.team = o->team;
    m.requested = static_cast<uint8_t>(p.team);
    m.waited = static_cast<uint8_t>(p.waited);
    m.toWait = static_cast<uint8_t>(p.toWait);
    server_SetFilter(SEND_IN_GAME);
    server_SendMsg(SmTeamPending::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
}

// A live object of the pools, or none (it was freed while it waited).
dcb* liveObject(int32_t index)
{
    dcb* o = dcb_FromIndex(index);
    return o && o->item ? o : nullptr;
}

void announce(dcb* obj, uint8_t code)
{
    SmCanned m{};
    m.code = code;
    const int32_t index = dcb_Index(obj);
    // A person outside pool 0 is sent as index 0, and the position is cut to whole units.
    m.personA = static_cast<uint8_t>(index >= 0 && index < DCB_POOL_SIZE[0] ? index : 0);
    m.x = static_cast<int16_t>(obj->pos.pos.x >> 16);
    m.y = static_cast<int16_t>(obj->pos.pos.y >> 16);
    server_SetFilter(SEND_IN_GAME);
    server_SendMsg(SmCanned::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
}

bool announcesTeam(const dcb* obj) { return obj && obj->itemDef && (obj->itemDef->attrib & kAnnouncesTeam); }

} // namespace

void server_ResetChanges(int32_t requestStep, int32_t pendingStep)
{
    ChangeTracker& c = server_Changes;
    release(c.requests, c.requestCount, c.requestCapacity);
    release(c.pending, c.pendingCount, c.pendingCapacity);
    c.requestStep = requestStep;
    c.pendingStep = pendingStep;
}

void server_TrackObjectChange(dcb* obj, int32_t team)
{
    const int32_t index = dcb_Index(obj);
    if (!net_OwnsSimulation || index < 0)
        return;
    ChangeTracker& c = server_Changes;
    // Drops an exact repeat only; the same object asking for a different team adds a second
    // request.
    for (int32_t i = 0; i < c.requestCount; ++i)
        if (c.requests[i].object == index && c.requests[i].team == team)
            return;
    if (c.requestCount >= c.requestCapacity && !grow(c.requests, c.requestCapacity, c.requestStep))
        return;
    c.requests[c.requestCount++] = {index, team};
}

void server_RunTeamChanges()
{
    ChangeTracker& c = server_Changes;
    const int32_t changeTime = game_StartSettings.teamChangeTime;

    // 1. The countdowns.
    for (int32_t i = 0; i < c.pendingCount;) {
        // The index moves on only if the entry stays, because removePending puts the next one in
        // its place.
        TeamPending& p = c.pending[i];
        dcb* o = liveObject(p.object);
        if (!o) {
            removeRequestsFor(p.object);
            removePending(i);
            continue;
        }
        // Looks for the first request by this object that wants a team other than the one it is
        // waiting for.
        const TeamRequest* other = nullptr;
        for (int32_t k = 0; k < c.requestCount && !other; ++k)
            if (c.requests[k].object == p.object && c.requests[k].team != p.team)
                other = &c.requests[k];
        if (other) {
            // A new wish restarts the wait; the request is taken up again below.
            p.team = other->team;
            p.waited = 0;
            sendCountdown(o, p);
            ++i;
            continue;
        }
        // Waiting is counted in calls of this function. A new wait is added in the second part and
        // first counted in the next call, so a time of 5 ends on the fifth call after it.
        ++p.waited;
        sendCountdown(o, p);
        // Copied because removePending may overwrite the entry that p refers to.
        const int32_t object = p.object;
        if (p.waited >= p.toWait) {
            server_SetTeam(o, p.team);
            server_AnnounceTeamDone(o);
            removePending(i);
        } else {
            ++i;
        }
        // The requests still left for this object ask for the team it already waits for, so they
        // carry nothing new.
        removeRequestsFor(object);
    }

    // 2. New requests.
    while (c.requestCount > 0) {
        // A copy, since removing requests shifts the array. Each pass drops at least this first
        // request, which ends the loop.
        const TeamRequest r = c.requests[0];
        dcb* o = liveObject(r.object);
        // A request for the team the object already has cancels all its requests of this round: a
        // member of team 1 who asks for 2 and then 1 stays.
        bool already = false;
        for (int32_t k = 0; k < c.requestCount && o; ++k)
            if (c.requests[k].object == r.object && c.requests[k].team == o->team)
                already = true;
        if (o && !already) {
            if (changeTime <= 0) {
                server_SetTeam(o, r.team);
                server_AnnounceTeamDone(o);
            } else {
                if (o->team != 0)
                    server_SetTeam(o, 0); // no team while it waits
                // An entry found here was already set to the new team in the first part, so only a
                // missing one is added.
                TeamPending* p = findPending(r.object);
                if (!p)
                    p = addPending(r.object, r.team, changeTime);
                if (p) {
                    sendCountdown(o, *p);
                    server_AnnounceTeamPending(o, r.team);
                }
            }
        }
        removeRequestsFor(r.object);
    }
}

void server_SetTeam(dcb* obj, int32_t team)
{
    // Without a real change nothing is sent or recorded. The comparison uses the same 8-bit cast
    // as the stored value.
    if (!net_OwnsSimulation || !obj || obj->team == static_cast<uint8_t>(team))
        return;
    obj->team = static_cast<uint8_t>(team);
    if (ClientSlot* s = server_FindClient(obj)) {
        s->team = team;
        s->score.changed = 1;
    }
    const int32_t index = dcb_Index(obj);
    if (net_MultiplayerGame) {
        SmTeamChanged m{};
        m.index = static_cast<int16_t>(index);
        m.team = static_cast<uint8_t>(team);
        server_SetFilter(SEND_IN_GAME);
        server_SendMsg(SmTeamChanged::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    }
    // Recorded in single player too, though the message above goes out only in multiplayer.
    if (index >= 0)
        u32list_FindOrAdd(&server_TeamChanged, static_cast<uint32_t>(index));
}

void server_AnnounceTeamPending(dcb* obj, int32_t team)
{
    // Team 0, the state while waiting, has no announcement.
    if (!announcesTeam(obj) || (team != 1 && team != 2))
        return;
    announce(obj, team == 1 ? 41 : 42);
}

void server_AnnounceTeamDone(dcb* obj)
{
    if (!announcesTeam(obj) || (obj->team != 1 && obj->team != 2))
        return;
    announce(obj, obj->team == 1 ? 43 : 44);
}

void server_ClearMissionLists()
{
    reclist_Free(server_Records);
    server_Records = nullptr;
    // Passing the current steps back in frees the lists but keeps their growth settings.
    server_ResetChanges(server_Changes.requestStep, server_Changes.pendingStep);
    u32list_Free(&server_TeamChanged);
}
