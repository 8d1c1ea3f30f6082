// Target acquisition: collecting, scoring and choosing candidates for a seeker.
#include "world/view/target.h"

#include "foundation/math/fixmath.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/crt.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/classfn.h"
#include "world/classes/ordnance.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/rounds/decoy.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A higher score is better. Scores compare only within one search, because their scale depends on
// the seeker's scoring mode.
struct Candidate {
    int32_t score;
    dcb* object;
};

constexpr uint32_t kWet = 0x20000;
constexpr uint32_t kAiHostile = 0x200; // AI-data flag that passes the team filter
constexpr uint32_t kEightyDegrees = 954437120;

// The unsigned difference stays right when the update counter wraps past zero.
uint32_t deathAge(const dcb* o) { return game_StartSettings.updateNumber - o->destroyTime; }

bool playerHidden(const dcb* o)
{
    return o == obj_Player && ((game_StartSettings.debugOptions & 0x800) || server_GameOver);
}

bool isOrg1(const dcb* o) { return o->update == person_UpdateOrg1; }
bool wetOrg1(const dcb* o) { return isOrg1(o) && (o->flags & kWet); }

// These helpers compute on unsigned values, so extreme inputs wrap instead of overflowing a signed
// integer. The right shift is logical, and the scoring relies on that: shifting a negative score
// gives a large positive one. A distance of 10 units negates to 0xFFF60000, and shifted by 4 it
// becomes 0x0FFF6000, above any score that stayed negative.
int32_t neg(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }
int32_t twice(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 1); }
int32_t ushr(int32_t v, int n) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> n); }
uint32_t uabs(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

bool isMissile(const dcb* o) { return o->itemDef && (o->itemDef->attrib & ATTR_MISSILE); }

// The eye and frame a seeker looks from.
void seekerFrame(const Seeker* s, GameMatrix* m, GameVector* eye)
{
    // The eye comes from the owner when there is one, but the orientation still comes from the
    // placement. With neither, the seeker looks from the origin with zero angles.
    if (s->owner) {
        dcb_GetViewPos(eye, s->owner);
    } else {
        *eye = s->placement ? s->placement->pos : GameVector{};
    }
    Placement p{};
    if (s->placement)
        p = *s->placement;
    p.pos = *eye;
    math_AnglesToMatrix(m, &p);
}

// The heat score of an air flare with an owner: how much it draws a seeker off.
bool flareHeat(const Seeker* s, dcb* flare, int32_t* heat)
{
    // Returns false when the flare must be dropped as a candidate. The caller has already checked
    // that the flare has an owner.
    const dcb* owner = flare->user;
    if (owner->flags & DCB_NETPLAYER) {
        // Height counts from the ground or the water, whichever is higher. Above 752535 (about
        // 11.5 units) the flare is ignored, and above 365517 its heat fades with height: at 559026
        // a heat of 100 becomes 52.
        const Fixed16 ground = std::max(polytrn_GetHeight(owner->pos.pos.x, owner->pos.pos.y), sky_WaterLevel);
        const int64_t a = int64_t(owner->pos.pos.z) - ground;
        if (a > 752535)
            return false;
        if (a > 365517)
            *heat = static_cast<int32_t>(double(752535 - a) * *heat * 2.7358508e-6);
        return true;
    }
    const dcb* firer = s->owner ? s->owner->user : nullptr;
    if (firer && (firer->flags & DCB_NETPLAYER)) {
        int32_t chance;
        if (net_AiSkill <= 1)
            chance = 10;
        else if (net_AiSkill == 2)
            chance = 50;
        else if (net_AiSkill == 3)
            chance = 80;
        else
            return true;
        // The remainder runs from 0 to 100, so a chance of 50 passes 50 of 101 values. The roll is
        // made anew each time the flare is scored, so repeated searches may differ.
        return (plat_Rand() >> 2) % 101 < chance;
    }
    return true;
}

void sortByScore(Candidate* list, int32_t n)
{
    // The sort is stable, so equal scores keep the order of collection. With scoring 0, where all
    // scores are equal, that order alone decides.
    std::stable_sort(list, list + n, [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
}

struct Collector {
    Seeker* s;
    const GameMatrix* m;
    const GameVector* eye;
    Candidate list[SEEK_MAX_CANDIDATES];
    int32_t n = 0;

    bool teamPasses(const dcb* c) const
    {
        if (s->flags & SEEK_ANY_TEAM)
            return true;
        // The override works from either side: the flag on the candidate or on the seeker's owner
        // is enough. Otherwise a candidate of team 0 is refused.
        if ((s->flags & SEEK_AI_OVERRIDE) &&
            ((c->aidata && (c->aidata->flags & kAiHostile)) ||
             (s->owner && s->owner->aidata && (s->owner->aidata->flags & kAiHostile))))
            return true;
        return c->team != 0 && c->team != s->team;
    }

    void consider(dcb* c, bool poolObject)
    {
        // Pool slots may be empty or inactive, hence these checks. A dead object stays eligible
        // for its first 128 updates.
        if (poolObject) {
            if (!c->item || (c->flags & (DCB_NOTARGET | DCB_INACTIVE)))
                return;
            if (((c->flags & DCB_DEAD) || c->hp <= 0) && deathAge(c) >= 128)
                return;
        }
        // This must come before target_InSight, which accepts the owner at once without writing
        // the angles or distance that the scoring below reads.
        if (c == s->owner || ((s->flags & SEEK_NOT_USER) && s->owner && c == s->owner->user))
            return;
        if (!teamPasses(c) || playerHidden(c))
            return;
        OrdAngles a;
        Fixed16 d;
        if (!target_InSight(c, s, &a, m, eye, &d))
            return;
        const int32_t score = target_Score(s, c, d, target_AngleMeasure(&a));
        if (score == TARGET_EXCLUDED)
            return;
        list[n++] = {score, c};
        // The last slot is only working space: once it fills, the list is sorted and the worst
        // entry dropped, so there is room for the next candidate and at most SEEK_MAX_CANDIDATES -
        // 1 remain.
        if (n == SEEK_MAX_CANDIDATES) {
            sortByScore(list, n);
            --n;
        }
    }
};

} // namespace

// Approximates the length of the yaw and pitch pair without a square root, as the larger plus 5/16
// of the smaller: 40 and 30 degrees give 49.4 instead of 50. The product needs 64 bits, but the
// sum fits in 32.
uint32_t target_AngleMeasure(const OrdAngles* a)
{
    const uint32_t y = uabs(a->yaw), p = uabs(a->pitch);
    const uint64_t hi = std::max(y, p), lo = std::min(y, p);
    return static_cast<uint32_t>(hi + ((lo * 5) >> 4));
}

int32_t target_Score(const Seeker* s, dcb* c, Fixed16 d, uint32_t m)
{
    const int32_t nd = neg(d);
    switch (s->scoring) {
    case 0:
        return 0;
    case 2:
    case 4:
        if (wetOrg1(c))
            return TARGET_EXCLUDED;
        // The logical shift lifts missiles above everything else while the nearer missile still
        // scores higher.
        return isMissile(c) ? ushr(nd, 4) : nd;
    case 5: {
        const uint32_t A = s->roundAngle;
        int32_t f = A ? static_cast<int32_t>((static_cast<uint32_t>(uint64_t(m) * 65535 + A) << 16) / A)
                      : static_cast<int32_t>(m);
        if (f < 0)
            f = 0;
        // Nearness as a quotient: 10 units give 10 and 20 units give 5. The test keeps a distance
        // of 0 from dividing.
        const int32_t r = d ? static_cast<int32_t>(6553600 / d) : 6553600;
        const int64_t w = (c->flags & 0x4000) ? 0x60000 : 0x10000;
        const int32_t t = static_cast<int32_t>((int64_t(r) * f) >> 16);
        const int32_t score = static_cast<int32_t>((int64_t(t) * w) >> 16);
        return (c->flags & DCB_NETPLAYER) ? score : twice(score);
    }
    case 6:
        return wetOrg1(c) ? TARGET_EXCLUDED : neg(static_cast<int32_t>(m));
    case 7: {
        if (wetOrg1(c))
            return TARGET_EXCLUDED;
        int32_t v = m > kEightyDegrees ? twice(nd) : nd;
        return isOrg1(c) ? ushr(v, 2) : v;
    }
    case 8: {
        if (wetOrg1(c))
            return TARGET_EXCLUDED;
        int32_t v = m > kEightyDegrees ? twice(nd) : nd;
        if (isOrg1(c))
            v = twice(v);
        // Each logical shift makes a negative score positive. At 10 units a vehicle gets
        // 0x3FFD8000 and a net player who is no vehicle 0x7FFB0000, both ahead of candidates left
        // negative.
        if (c->itemDef && c->itemDef->type == ITEM_VEHICLE)
            v = ushr(v, 2);
        if (c->flags & DCB_NETPLAYER)
            v = ushr(v, 1);
        return v;
    }
    case 9:
        if (isOrg1(c) && ((c->flags & kWet) || (c->aidata && (c->aidata->flags & 0x10000))))
            return TARGET_EXCLUDED;
        // Beyond 80 degrees the distance counts double: 10 units away at 90 degrees ties with 20
        // units straight ahead.
        return m > kEightyDegrees ? twice(nd) : nd;
    case 10:
        // Objects without an item definition pass; those with one must be missiles.
        if (wetOrg1(c) || (c->itemDef && !isMissile(c)))
            return TARGET_EXCLUDED;
        return nd;
    case 11: {
        if (wetOrg1(c))
            return TARGET_EXCLUDED;
        // A local copy, so that fading a flare's heat leaves the object's own signature unchanged.
        int32_t h = c->heatSig;
        if (round_IsAirFlare(c) && c->user && !flareHeat(s, c, &h))
            return TARGET_EXCLUDED;
        // For a nonzero angle, each degree off the axis costs about 2913 points, which the same
        // amount of extra heat makes up for.
        return static_cast<int32_t>((static_cast<uint32_t>(neg(static_cast<int32_t>(m))) >> 12) +
                                    static_cast<uint32_t>(h));
    }
    default: // 1, 3 and any other
        return nd;
    }
}

int32_t target_InSight(dcb* c, const Seeker* s, OrdAngles* a, const GameMatrix* m, const GameVector* eye,
                       Fixed16* distance)
{
    if (!c || !c->item)
        return 0;
    if ((c->flags & DCB_DEAD) && deathAge(c) > 128)
        return 0;
    // The owner is accepted before anything is measured, so the angles and distance stay as the
    // caller set them.
    if (c == s->owner)
        return 1;
    if ((s->flags & SEEK_NOT_USER) && s->owner && c == s->owner->user)
        return 0;
    if (playerHidden(c))
        return 0;
    GameVector tp;
    dcb_GetTargetPoint(&tp, c);
    ordnance_TargetAngles(a, m, &tp);
    const Fixed16 d = a->range;
    if (distance)
        *distance = d;
    // Within 5 units neither the cones, the signatures nor the line of sight matter.
    if (d < 5 * 65536)
        return 1;
    const uint32_t measure = target_AngleMeasure(a);
    const int64_t dd = d;
    bool in = false;
    bool narrow = false;
    // Signatures are in whole units and distances in 16.16, hence the shift: a heat signature of
    // 300 is seen only below 300 units. The narrow cone depends on heat and the wide one on radar.
    if (s->flags & SEEK_NARROW)
        narrow = measure <= s->narrowAngle && d <= s->narrowRange && dd < int64_t(c->heatSig) << 16;
    if (s->flags & SEEK_WIDE)
        in = narrow || (measure <= s->wideAngle && d <= s->wideRange && dd < int64_t(c->radarSig) << 16);
    in = in || narrow;
    if ((s->flags & SEEK_ROUND) && (!(s->flags & SEEK_ROUND_ANGLE) || measure <= s->roundAngle) && d <= s->roundRange)
        in = true;
    // Whoever targets the owner counts at any range or angle. The owner test keeps two null
    // pointers from matching.
    if (s->scoring == 10 && c->aidata && c->aidata->target == s->owner && s->owner)
        in = true;
    if (!in)
        return 0;
    if (!(s->flags & SEEK_COLLECTING) && target_ClearLine(s->owner, c, eye, &tp) != 1)
        return 0;
    return 1;
}

dcb* target_Acquire(Seeker* s, dcb** results, int32_t capacity)
{
    capacity = std::clamp(capacity, 0, int32_t(SEEK_MAX_CANDIDATES));
    const uint32_t flags = s->flags;
    // While this flag is set target_InSight skips the line-of-sight test. That test runs later on
    // the sorted list, and can stop as soon as enough targets are found.
    s->flags |= SEEK_COLLECTING;
    GameMatrix m;
    GameVector eye;
    seekerFrame(s, &m, &eye);
    if (results)
        std::fill(results, results + capacity, nullptr);
    Collector col{s, &m, &eye, {}};
    // An owner with AI data but without the hostile flag, on a nonzero team, collects nothing, so
    // the search returns null.
    const bool mute = s->owner && s->owner->aidata && !(s->owner->aidata->flags & kAiHostile) && s->team != 0;
    if (!mute) {
        const uint32_t poolFlags[3] = {SEEK_PERSONS, SEEK_ITEMS, SEEK_BUILDINGS};
        for (int32_t p = 0; p < 3; ++p) {
            if (!(flags & poolFlags[p]) || !dcb_Pools.pool[p])
                continue;
            for (int32_t i = 0; i < dcb_Pools.count[p]; ++i)
                col.consider(dcb_Pools.pool[p] + i, true);
        }
        if (flags & SEEK_DECOYS)
            for (int32_t i = 0; i < DECOY_ENTRIES; ++i)
                if (dcb* owner = decoy_Entry(i)->owner)
                    col.consider(owner, false);
    }
    // The caller's flags must come back, or later sight tests with this seeker would skip the line
    // check.
    s->flags = flags;
    sortByScore(col.list, col.n);
    dcb* best = nullptr;
    int32_t stored = 0;
    for (int32_t i = 0; i < col.n; ++i) {
        dcb* c = col.list[i].object;
        GameVector tp;
        dcb_GetTargetPoint(&tp, c);
        if (target_ClearLine(s->owner, c, &eye, &tp) != 1)
            continue;
        // The first candidate with a clear line is the best, even when the capacity is 0. Without
        // a results array the count stays 0 although a target may be returned.
        if (!best)
            best = c;
        if (!results)
            break;
        if (stored < capacity)
            results[stored++] = c;
        if (stored >= capacity)
            break;
    }
    s->resultCount = stored;
    return best;
}

int32_t target_ComputeAim(Seeker* s, dcb* target, int32_t out[6])
{
    GameMatrix m;
    GameVector eye;
    seekerFrame(s, &m, &eye);
    // Zeroed because target_InSight can return before measuring. The output is written even when
    // the target is not in sight.
    OrdAngles a{};
    Fixed16 d = 0;
    const int32_t r = target_InSight(target, s, &a, &m, &eye, &d);
    if (out) {
        out[0] = a.horizontal;
        out[1] = a.unused;
        out[2] = a.range;
        out[3] = a.yaw;
        out[4] = a.pitch;
        out[5] = d;
    }
    return r;
}

dcb* target_FirstUnused(dcb** candidates, int32_t count, dcb** exclusion, int32_t, int32_t capacity)
{
    if (!candidates || count <= 0)
        return nullptr;
    // Picks the first candidate not in the exclusion list, but does not add it there. With
    // candidates A, B, C and A, B excluded it returns C; once all three are excluded the list is
    // cleared and the round starts again at A.
    for (int32_t i = 0; i < count; ++i) {
        if (!exclusion ||
            std::find(exclusion, exclusion + std::max(capacity, 0), candidates[i]) == exclusion + std::max(capacity, 0))
            return candidates[i];
    }
    std::fill(exclusion, exclusion + std::max(capacity, 0), nullptr);
    return candidates[0];
}

dcb* person_LookForTarget(dcb* person, Fixed16 range)
{
    if (!person || (person->aidata && (person->aidata->flags & 0x1)))
        return nullptr;
    Seeker s{};
    s.placement = &person->pos;
    s.owner = person;
    s.flags = 0x1F1;
    s.scoring = 9;
    s.wideRange = range;
    s.wideAngle = 0x31C71C40;
    // Half the range, but at most 80 units: a range of 100 gives 50, and 200 gives 80.
    s.roundRange = std::min(range / 2, Fixed16(80 * 65536));
    s.roundAngle = 0x7FFFFF80;
    s.team = person->team;
    // No results array is needed, so the search stops at the first candidate with a clear line.
    // The events below are noted on every call that finds a target, not only the first.
    dcb* found = target_Acquire(&s, nullptr, 0);
    if (found) {
        // Spotting, then engaging, each by group and by mission id, in the events' order.
        event_NoteGroupSpottedGroup(person->group, found->group);
        event_NoteObjectSpottedGroup(person->missionId, found->group);
        event_NoteGroupSpottedObject(person->group, found->missionId);
        event_NoteObjectSpottedObject(person->missionId, found->missionId);
        event_NoteGroupEngagedGroup(person->group, found->group);
        event_NoteObjectEngagedGroup(person->missionId, found->group);
        event_NoteGroupEngagedObject(person->group, found->missionId);
        event_NoteObjectEngagedObject(person->missionId, found->missionId);
    }
    return found;
}
