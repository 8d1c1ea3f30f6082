#include "world/objects/obj.h"

#include "foundation/math/fixmath.h"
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

#include <cmath>
#include <initializer_list>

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

void rebuildAll()
{
    g_rebuild = 0;
    g_nearFill = 0;
    for (int32_t pool : {0, 1}) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i)
            if (p[i].item && !(p[i].flags & DCB_INACTIVE))
                obj_BuildNearList(&p[i]);
    }
}

bool append(dcb* o, dcb* near)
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
    const GameVector& at = object->pos.pos;
    dcb* p2 = dcb_Pools.pool[2];
    for (int32_t i = 0; p2 && i < dcb_Pools.count[2]; ++i) {
        dcb* o = &p2[i];
        if (!o->item || (o->flags & DCB_INACTIVE) || o == object)
            continue;
        int64_t lim = int64_t(o->radius) + margin;
        int32_t dx = absDiff(o->pos.pos.x, at.x), dy = absDiff(o->pos.pos.y, at.y), dz = absDiff(o->pos.pos.z, at.z);
        if (dx > lim || dy > lim || dz > lim)
            continue;
        double dist = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
        if (static_cast<int64_t>(dist) > lim)
            continue;
        if (!append(object, o))
            return;
    }
    dcb* p1 = dcb_Pools.pool[1];
    for (int32_t i = 0; p1 && i < dcb_Pools.count[1]; ++i) {
        dcb* o = &p1[i];
        if (!o->item || (o->flags & DCB_INACTIVE) || o == object)
            continue;
        int64_t lim = int64_t(o->radius) + margin + 5 * 65536;
        int32_t dx = absDiff(o->pos.pos.x, at.x), dy = absDiff(o->pos.pos.y, at.y), dz = absDiff(o->pos.pos.z, at.z);
        if (dx > lim || dy > lim || dz > lim)
            continue;
        if (math_ApproxLength(dx, dy, dz) > lim)
            continue;
        if (!append(object, o))
            return;
    }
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
