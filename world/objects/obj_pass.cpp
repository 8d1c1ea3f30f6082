#include "world/objects/obj.h"

#include "foundation/math/fixmath.h"
#include "mission/cine/cine.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/marks/shadow.h"
#include "terrain_fx/particles/part.h"
#include "world/classes/classfn.h"
#include "world/objects/items.h"
#include "world/objects/obj_move.h"
#include "world/objects/objclass.h"
#include "world/rounds/impact.h"
#include "world/rounds/round.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>

dcb* obj_Player = nullptr;
uint32_t obj_WorldUpdateCounter = 0;
int32_t obj_Paused = 0;
int32_t obj_Frozen = 0;
int32_t obj_ShadowLevel = 0;

namespace {

dcb* g_near[OBJ_NEAR_ENTRIES];
int32_t g_nearFill = 0;
uint32_t g_rebuild = 0;

// After an object's own step its effect and shadow follow it.
void followers(dcb* o, bool shadow)
{
    if (o->effect)
        part_UpdateAttached(o);
    if (shadow && obj_ShadowLevel > 0 && o->shadow)
        shadow_UpdateCaster(o->shadow, o);
}

[[nodiscard]] bool append(dcb* o, dcb* near)
{
    if (g_nearFill >= OBJ_NEAR_ENTRIES)
        return false;
    g_near[g_nearFill++] = near;
    ++o->nearCount;
    return true;
}

int32_t absDiff(Fixed16 a, Fixed16 b)
{
    int64_t d = int64_t(a) - b;
    d = d < 0 ? -d : d;
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

// The candidates of one pool for the near lists (used, active records), bucketed
// by 16-unit cells of x and y, so that a list looks only at the cells within
// its reach and then tests the same records the plain scan would, in record
// order. Records of a radius above kWideRadius would widen every search: they
// are kept apart and tested by every list.
constexpr int32_t kCellShift = 20; // 16 units in Fixed16
constexpr int32_t kWideRadius = 32 << 16;
constexpr uint32_t kBuckets = 2048;
constexpr int32_t kGridRecords = DCB_POOL_SIZE[1] > DCB_POOL_SIZE[2] ? DCB_POOL_SIZE[1] : DCB_POOL_SIZE[2];

struct NearGrid {
    dcb* pool = nullptr;
    int32_t head[kBuckets];     // first record of each bucket's chain, -1 for none
    int32_t next[kGridRecords]; // chains run in record order
    int32_t wide[kGridRecords]; // the wide records, in record order
    int32_t wideCount = 0;
    Fixed16 reach = 0; // the largest radius among the bucketed records
    // Each candidate's position and radius side by side, so that the tests
    // do not walk the records themselves.
    GameVector at[kGridRecords];
    Fixed16 radius[kGridRecords];
};

NearGrid g_grid2, g_grid1;
int32_t g_gathered[kGridRecords];
uint32_t g_visited[kBuckets]; // the search that last visited each bucket
uint32_t g_search = 0;

uint32_t bucketOf(int64_t cx, int64_t cy)
{
    uint32_t h = uint32_t(cx) * 0x9E3779B1u ^ uint32_t(cy) * 0x85EBCA77u;
    return (h ^ (h >> 15)) & (kBuckets - 1);
}

void gridBuild(NearGrid* g, int32_t poolIndex)
{
    g->pool = dcb_Pools.pool[poolIndex];
    g->wideCount = 0;
    g->reach = 0;
    std::ranges::fill(g->head, -1);
    int32_t count = g->pool ? std::min(dcb_Pools.count[poolIndex], DCB_POOL_SIZE[poolIndex]) : 0;
    // From the last record down, so that each chain ends up in record order.
    for (int32_t i = count - 1; i >= 0; --i) {
        const dcb& o = g->pool[i];
        g->at[i] = o.pos.pos;
        g->radius[i] = o.radius;
        if (!o.item || (o.flags & DCB_INACTIVE) || o.radius > kWideRadius)
            continue;
        g->reach = std::max(g->reach, o.radius);
        uint32_t b = bucketOf(o.pos.pos.x >> kCellShift, o.pos.pos.y >> kCellShift);
        g->next[i] = g->head[b];
        g->head[b] = i;
    }
    for (int32_t i = 0; i < count; ++i) {
        const dcb& o = g->pool[i];
        if (o.item && !(o.flags & DCB_INACTIVE) && o.radius > kWideRadius)
            g->wide[g->wideCount++] = i;
    }
}

// The bucketed records whose cells lie within extra + the grid's reach of the
// point in x and y, in record order (a view of g_gathered). Any record closer
// than its own limit (at most that much) on both axes is among them.
std::span<const int32_t> gridGather(const NearGrid& g, const GameVector& at, int64_t extra)
{
    const int64_t r = std::max<int64_t>(0, int64_t(g.reach) + extra);
    auto cell = [](int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX) >> kCellShift; };
    const int64_t x0 = cell(int64_t(at.x) - r), x1 = cell(int64_t(at.x) + r);
    const int64_t y0 = cell(int64_t(at.y) - r), y1 = cell(int64_t(at.y) + r);
    if (++g_search == 0) { // wrapped: no bucket may look visited
        std::ranges::fill(g_visited, 0u);
        g_search = 1;
    }
    int32_t n = 0;
    auto take = [&](uint32_t b) {
        if (g_visited[b] == g_search)
            return; // another cell of the search shares the bucket
        g_visited[b] = g_search;
        for (int32_t i = g.head[b]; i >= 0; i = g.next[i])
            g_gathered[n++] = i;
    };
    bool one = true;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) >= int64_t(kBuckets)) {
        for (uint32_t b = 0; b < kBuckets; ++b)
            take(b);
        one = false;
    } else {
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int64_t cy = y0; cy <= y1; ++cy) {
                int32_t before = n;
                take(bucketOf(cx, cy));
                one = one && (before == 0 || n == before);
            }
    }
    // Records of several buckets come in bucket order: put them in record order.
    const std::span<int32_t> gathered(g_gathered, size_t(n));
    if (!one)
        std::ranges::sort(gathered);
    return gathered;
}

// The limit test of one candidate at c: within lim of at on every axis, then by
// the distance of the pool (pool 2: the square root, cut toward zero; pool 1:
// the approximate length).
[[nodiscard]] bool nearEnough(const GameVector& c, const GameVector& at, int64_t lim, bool exact)
{
    int32_t dx = absDiff(c.x, at.x), dy = absDiff(c.y, at.y), dz = absDiff(c.z, at.z);
    if (dx > lim || dy > lim || dz > lim)
        return false;
    if (exact)
        return static_cast<int64_t>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz)) <= lim;
    return math_ApproxLength(dx, dy, dz) <= lim;
}

// Appends the records of one pool that lie within their radius + extra of the
// object, in record order: the gathered ones and the wide ones merged. False
// once the shared array is full.
bool appendPool(dcb* object, const NearGrid& g, int64_t extra, bool exact)
{
    const GameVector& at = object->pos.pos;
    const std::span<const int32_t> near = gridGather(g, at, extra);
    const std::span<const int32_t> wide(g.wide, size_t(g.wideCount));
    size_t a = 0, w = 0;
    while (a < near.size() || w < wide.size()) {
        int32_t i = w >= wide.size() || (a < near.size() && near[a] < wide[w]) ? near[a++] : wide[w++];
        dcb* o = &g.pool[i];
        if (o == object || !nearEnough(g.at[i], at, int64_t(g.radius[i]) + extra, exact))
            continue;
        if (!append(object, o))
            return false;
    }
    return true;
}

void buildList(dcb* object)
{
    object->nearList = &g_near[g_nearFill < OBJ_NEAR_ENTRIES ? g_nearFill : OBJ_NEAR_ENTRIES - 1];
    object->nearCount = 0;
    const ItemDef* d = object->itemDef;
    Fixed16 margin;
    if (d && d->type == ITEM_VEHICLE)
        margin = 10 * 65536;
    else if (d && (d->type == ITEM_PERSON || d->type == ITEM_OBJECT))
        margin = 2 * 65536;
    else
        return;
    if (g_nearFill >= OBJ_NEAR_ENTRIES)
        return; // full: the first append would end the list
    if (appendPool(object, g_grid2, margin, true))
        appendPool(object, g_grid1, int64_t(margin) + 5 * 65536, false);
}

void gridsBuild()
{
    gridBuild(&g_grid2, 2);
    gridBuild(&g_grid1, 1);
}

void rebuildAll()
{
    g_rebuild = 0;
    g_nearFill = 0;
    gridsBuild();
    for (int32_t pool : {0, 1}) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i)
            if (p[i].item && !(p[i].flags & DCB_INACTIVE))
                buildList(&p[i]);
    }
}

void step(dcb* o)
{
    // Think delays only count down; a long-lived object stops at the floor.
    if (o->thinkDelay > INT32_MIN)
        --o->thinkDelay;
}

} // namespace

void obj_ResetNearLists()
{
    g_nearFill = 0;
    g_rebuild = 0;
}

int32_t obj_NearFill() { return g_nearFill; }
uint32_t obj_NearRebuildCounter() { return g_rebuild; }

void obj_BuildNearList(dcb* object)
{
    if (!object)
        return;
    gridsBuild();
    buildList(object);
}

void obj_RebuildNearLists() { rebuildAll(); }

void obj_UpdateAll(uint32_t updateNumber)
{
    if (g_rebuild >= OBJ_NEAR_REBUILD)
        rebuildAll();
    else
        ++g_rebuild;
    if (obj_Paused || !obj_Player)
        return;
    if (!obj_Frozen) {
        dcb* p1 = dcb_Pools.pool[1];
        for (int32_t i = 0; p1 && i < dcb_Pools.count[1]; ++i) {
            dcb* o = &p1[i];
            if (!o->item)
                continue;
            if (o->removeCountdown) {
                if (--o->removeCountdown == 0) {
                    if (net_OwnsSimulation)
                        server_RemoveObject(o);
                    continue;
                }
            }
            if (o->thinkDelay <= 0) {
                obj_BuildingContacts(o);
                if (o->event)
                    o->event(o, OBJEV_THINK, 0);
            }
            if (!o->item)
                continue; // its think freed it
            if (!obj_ProcIsEmpty(o->update)) {
                o->update(o);
                followers(o, true);
            }
            if (o->item) // a record its update freed stays clear
                step(o);
        }
        debris_UpdateAll();
        game_UpdateExtras();
        wash_Frame();
        round_UpdateAll();
        impact_ProcessQueue();
        dcb* p2 = dcb_Pools.pool[2];
        for (int32_t i = static_cast<int32_t>(updateNumber & 7); p2 && i < dcb_Pools.count[2]; i += 8) {
            dcb* o = &p2[i];
            if (!o->item)
                continue;
            if (o->thinkDelay > 0) {
                o->thinkDelay -= 8;
            } else {
                obj_BuildingContacts(o);
                if (o->event)
                    o->event(o, OBJEV_THINK, 0);
                else
                    o->thinkDelay = 62;
            }
            if (o->item && o->itemDef && !obj_ProcIsEmpty(o->update)) {
                o->update(o);
                followers(o, false);
            }
        }
        for (int32_t i = 0; i < items_DoorCount; ++i)
            door_Step(&items_Doors[i]);
        dcb* p3 = dcb_Pools.pool[3];
        for (int32_t i = static_cast<int32_t>(updateNumber & 63); p3 && i < dcb_Pools.count[3]; i += 64) {
            dcb* o = &p3[i];
            if (!o->item)
                continue;
            if (o->event) {
                if (o->thinkDelay > 0)
                    o->thinkDelay -= 64;
                else
                    o->event(o, OBJEV_THINK, 0);
            }
            if (o->item && o->update)
                o->update(o);
        }
    }
    dcb* p0 = dcb_Pools.pool[0];
    for (int32_t i = 0; p0 && i < dcb_Pools.count[0]; ++i) {
        dcb* o = &p0[i];
        if (!obj_ProcIsEmpty(o->tick) || obj_ProcIsEmpty(o->update))
            continue;
        o->update(o);
        followers(o, true);
    }
    if (!obj_Frozen)
        ++obj_WorldUpdateCounter;
    else
        cine_Tick(); // the frozen world skips the extras, but a cinematic plays on
}

void obj_TickAll()
{
    if (obj_Paused || !obj_Player)
        return;
    dcb* p0 = dcb_Pools.pool[0];
    for (int32_t i = 0; p0 && i < dcb_Pools.count[0]; ++i) {
        dcb* o = &p0[i];
        if (o == obj_Player && !net_LocalPlayerExists)
            continue;
        if (obj_ProcIsEmpty(o->tick))
            continue;
        o->tick(o);
        followers(o, true);
    }
}

namespace {

bool freeHanded(const dcb* p) { return !p->carried && p->spawnProtect == 0; }

void capture(dcb* person)
{
    server_FlagCaptured(person, person->carried);
    person->carried = nullptr;
}

void pickUp(dcb* person, dcb* item, bool announce)
{
    dcb_PickUpCarried(person, item);
    if (announce)
        server_FlagTaken(person, item);
}

void returnFlag(dcb* person, dcb* flag)
{
    GameVector before = flag->pos.pos;
    if (dcb_ApplyPendingPose(flag))
        server_FlagReturned(person, flag, before.x, before.y, before.z);
}

int32_t carriedId(const dcb* person)
{
    const dcb* c = person->carried;
    return c && c->item && c->itemDef ? c->itemDef->id : -1;
}

// At a base: the listed flags are captured; anything else carried whose item
// is gone is simply let go.
void atBase(dcb* person, int32_t a, int32_t b)
{
    if (!person->carried)
        return;
    if (!person->carried->item || !person->carried->itemDef) {
        person->carried = nullptr;
        return;
    }
    int32_t id = carriedId(person);
    if (id == a || id == b)
        capture(person);
}

} // namespace

void obj_HandleTouch(dcb* person, dcb* touched)
{
    if (!net_OwnsSimulation || !person || !touched || (person->flags & DCB_DEAD))
        return;
    uint32_t state = uint32_t(person->bytes8[4]) | uint32_t(person->bytes8[5]) << 8 |
        uint32_t(person->bytes8[6]) << 16 | uint32_t(person->bytes8[7]) << 24;
    if (!(state & (0x80000 | 0x100000)))
        return;
    if (!touched->itemDef || !(person->flags & DCB_NETPLAYER))
        return;
    const int32_t id = touched->itemDef->id;
    const uint8_t team = person->team;
    switch (id) {
    case 4091:
    case 4093:
        if (team == (id == 4091 ? 1 : 2))
            returnFlag(person, touched);
        else if (freeHanded(person))
            pickUp(person, touched, true);
        break;
    case 4095:
        if (freeHanded(person))
            pickUp(person, touched, true);
        break;
    case 4098:
        if (team == 1 || net_GameType == 9)
            atBase(person, 4093, 4095);
        break;
    case 4100:
        if (team == 2)
            atBase(person, 4091, 4095);
        break;
    case 4102:
        if (team == 4)
            atBase(person, 4095, 4095);
        break;
    case 4103:
        if (team == 3)
            atBase(person, 4095, 4095);
        break;
    case 4130:
        if (!person->carried)
            pickUp(person, touched, false);
        break;
    default:
        break;
    }
}
