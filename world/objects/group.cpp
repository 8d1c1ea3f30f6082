/*
 * Keeps a table of per-group numbers and applies mission orders to whole groups. Membership lives
 * in each object's group field, so an operation on a group walks the object pools and picks the
 * records that are in use and carry the number. The table's counts are snapshots:
 * group_CountMembers sets the starting strength, and group_CountLiving refreshes the living
 * afterwards.
 */
#include "world/objects/group.h"

#include "world/objects/bms.h"
#include "world/objects/objclass.h"
#include "world/rounds/round.h"

#include <cstring>
#include <initializer_list>

ObjGroup group_Table[GROUP_COUNT];

namespace {

// Group 0 passes too; functions that must not touch ungrouped objects test for 0 themselves.
bool valid(int32_t g) { return g >= 0 && g < GROUP_COUNT; }

// Every object: pool 2, then pool 0, then pool 1, up to their counts.
template <class F> void forAllObjects(F f)
{
    // The counts are high-water marks, so free records in between are visited as well and each
    // callback must test item.
    for (int32_t pool : {2, 0, 1}) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i)
            f(&p[i]);
    }
}

// An object at 0 hit points stops counting even before DCB_DEAD is set.
bool living(const dcb* o) { return !(o->flags & DCB_DEAD) && o->hp >= 1; }

} // namespace

// Zero is GROUP_GREEN, so clearing also ends every alert.
void group_ResetAll() { std::memset(group_Table, 0, sizeof group_Table); }

ObjGroup* group_Get(int32_t group) { return valid(group) ? &group_Table[group] : nullptr; }

const char* group_AlertName(uint32_t level)
{
    static const char* const names[] = {"GREEN", "YELLOW", "RED"};
    return level < 3 ? names[level] : "";
}

// Dead objects still in the pools count as members, and living starts out equal to members.
void group_CountMembers()
{
    for (ObjGroup& g : group_Table) {
        g.members = 0;
        g.passes = 0;
    }
    forAllObjects([](dcb* o) {
        if (o->item && valid(o->group))
            ++group_Table[o->group].members;
    });
    // The walk also counted ungrouped objects here; zero it before the copy so that living is 0
    // too.
    group_Table[0].members = 0;
    for (ObjGroup& g : group_Table)
        g.living = g.members;
}

// Leaves members alone, so living can be compared with the starting strength.
void group_CountLiving()
{
    for (ObjGroup& g : group_Table) {
        g.living = 0;
        ++g.passes;
    }
    forAllObjects([](dcb* o) {
        if (o->item && valid(o->group) && living(o))
            ++group_Table[o->group].living;
    });
    group_Table[0].living = 0;
}

void group_SetAlertGreen(int32_t group)
{
    if (valid(group))
        group_Table[group].alert = GROUP_GREEN;
}

void group_SetAlertYellow(int32_t group)
{
    if (valid(group))
        group_Table[group].alert = GROUP_YELLOW;
}

void group_SetAlertRed(int32_t group)
{
    if (valid(group))
        group_Table[group].alert = GROUP_RED;
}

void group_SetSpeed(int32_t group, int32_t value)
{
    if (!valid(group))
        return;
    // For 36: 36 * 256000 / 60 = 153600, then * 256 / 60 = 655360, which is 10.0. The product
    // needs 64 bits; results beyond Fixed16 saturate.
    int64_t v = int64_t(value) * 256000 / 60 * 256 / 60;
    group_Table[group].targetSpeed = static_cast<Fixed16>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

void dcb_ChangeGroup(uint16_t from, uint16_t to)
{
    // Moving objects to group 0 is allowed and takes them out of any group.
    if (from == 0 || !valid(from) || !valid(to))
        return;
    forAllObjects([&](dcb* o) {
        if (o->item && o->group == from)
            o->group = static_cast<int16_t>(to);
    });
    // Only living is recounted; members keeps the strength from the last group_CountMembers.
    group_CountLiving();
}

void dcb_SetGroupTeam(int32_t group, uint8_t team)
{
    if (group == 0 || !valid(group))
        return;
    forAllObjects([&](dcb* o) {
        if (o->item && o->group == group)
            o->team = team;
    });
}

void dcb_KillGroup(int32_t group)
{
    if (group == 0 || !valid(group))
        return;
    forAllObjects([&](dcb* o) {
        if (!o->item || o->group != group)
            return;
        // Hit points go to 0 before the event, so the handler finds the object already beaten.
        o->hp = 0;
        // The last-hit record is shared; refilling it for each object keeps an earlier hit's
        // damage and shooter out of this event.
        LastHit* hit = round_GetLastHit();
        hit->damage = 0;
        hit->shooter = nullptr;
        if (o->event)
            o->event(o, OBJEV_HIT, 0);
    });
}

void dcb_SetGroupPath(int32_t group, int32_t path)
{
    if (group < 3 || !valid(group))
        return;
    for (int32_t pool : {0, 1}) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i) {
            dcb* o = &p[i];
            if (!o->item || o->group != group || !o->aidata)
                continue;
            o->aidata->followPath = 1;
            o->aidata->path = path;
            // The object joins the path at its nearest point instead of walking back to the first.
            o->aidata->pathPoint = objclass_NearestPathPoint(o, path);
            o->flags &= ~(DCB_ROUTE1 | DCB_ROUTE2);
        }
    }
}

int32_t objclass_NearestPathPoint(const dcb* object, int32_t path)
{
    const BmsPath* p = bms_GetPath(path);
    if (!object || !object->aidata || !p || p->count == 0 || !dcb_Pools.pool[3])
        return 0;
    int32_t best = 0;
    int64_t bestDist = INT64_MAX;
    // Clamped before marker is indexed, whatever count the path holds.
    uint32_t n = p->count > BMS_PATH_POINTS ? BMS_PATH_POINTS : p->count;
    for (uint32_t i = 0; i < n; ++i) {
        if (p->marker[i] >= static_cast<uint32_t>(DCB_POOL_SIZE[3]))
            continue;
        const dcb* m = &dcb_Pools.pool[3][p->marker[i]];
        // Whole units keep the squares within 64 bits. The shift rounds down: 3.75 becomes 3,
        // -3.75 becomes -4.
        int64_t dx = (int64_t(m->pos.pos.x) - object->pos.pos.x) >> 16;
        int64_t dy = (int64_t(m->pos.pos.y) - object->pos.pos.y) >> 16;
        int64_t dz = (int64_t(m->pos.pos.z) - object->pos.pos.z) >> 16;
        int64_t d = dx * dx + dy * dy + dz * dz;
        // On a tie the later point wins.
        if (d <= bestDist) {
            bestDist = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

int32_t dcb_GroupInBox(uint32_t flags, int32_t group, int32_t markerA, int32_t markerB)
{
    dcb* p3 = dcb_Pools.pool[3];
    if (!p3 || markerA < 0 || markerB < 0 || markerA >= DCB_POOL_SIZE[3] || markerB >= DCB_POOL_SIZE[3])
        return 0;
    const dcb* a = &p3[markerA];
    const dcb* b = &p3[markerB];
    // A box without width or depth holds nobody; equal heights are accepted.
    if (!a->item || !b->item || a->pos.pos.x == b->pos.pos.x || a->pos.pos.y == b->pos.pos.y)
        return 0;
    if (group == 0 || !valid(group))
        return 0;
    // The markers may be any two opposite corners: x of 10 and 4 gives 4..10.
    auto lo = [](Fixed16 u, Fixed16 v) { return u < v ? u : v; };
    auto hi = [](Fixed16 u, Fixed16 v) { return u < v ? v : u; };
    Fixed16 x0 = lo(a->pos.pos.x, b->pos.pos.x), x1 = hi(a->pos.pos.x, b->pos.pos.x);
    Fixed16 y0 = lo(a->pos.pos.y, b->pos.pos.y), y1 = hi(a->pos.pos.y, b->pos.pos.y);
    // Without the z flag the height range is -16384..16384 units.
    Fixed16 z0 = -0x40000000, z1 = 0x40000000;
    if (flags & 0x8) {
        z0 = lo(a->pos.pos.z, b->pos.pos.z);
        z1 = hi(a->pos.pos.z, b->pos.pos.z);
    }
    for (int32_t pool : {0, 1}) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i) {
            const dcb* o = &p[i];
            if (!o->item || o->group != group)
                continue;
            const GameVector& v = o->pos.pos;
            // Tests the position alone, edges included; radius and hit points play no part.
            if (v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1 && v.z >= z0 && v.z <= z1)
                return 1;
        }
    }
    return 0;
}

int32_t dcb_GroupCarriesGroup(int32_t a, int32_t b)
{
    // Both numbers are only compared, not used as indices, so no range check is needed. Carriers
    // are looked for in pool 0 only.
    if (a == 0 || b == 0)
        return 0;
    dcb* p = dcb_Pools.pool[0];
    for (int32_t i = 0; p && i < dcb_Pools.count[0]; ++i) {
        const dcb* o = &p[i];
        if (o->item && o->carried && o->group == a && o->carried->group == b)
            return 1;
    }
    return 0;
}
