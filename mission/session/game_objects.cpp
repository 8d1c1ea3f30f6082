// The mission-start passes over the object pools.
#include "mission/session/game_objects.h"

#include "foundation/math/fixmath.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/models/model_point.h"
#include "terrain_fx/particles/part.h"
#include "world/anim/animmap.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj_move.h"
#include "world/weapons/charattr.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// The filling pass counts from 1, so it leaves entry 0 alone.
uint8_t game_ZoneFlags[GAME_ZONE_FLAGS];

namespace {

constexpr int32_t kJungleCammo = 14;

// Calls f(object, index) for each record of the pool whose item is not 0; an item of 0 marks a
// free slot. A pool without memory is passed over. The base pointer is read once while the count
// is read again each step, so f may change objects but must not move the pool.
template <class F> void eachUsed(int32_t pool, F f)
{
    dcb* p = dcb_Pools.pool[pool];
    for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i)
        if (p[i].item)
            f(&p[i], i);
}

void enableClassCammo(int32_t charClass)
{
    float id = 0.0f;
    // The attribute holds an item id as a float. A class without the attribute, or an id that
    // items_FindById answers with 0, enables nothing.
    if (charattr_GetValue(charClass, kJungleCammo, &id) == 0)
        return;
    if (int32_t index = items_FindById(int32_t(id)))
        dcb_EnableItemType(index);
}

void bind(dcb* o, int32_t pool)
{
    // Decided before the binding below refills the hit points; otherwise a client would leave an
    // object it received as dead or wrecked standing at full strength. Network players are exempt.
    const bool kill = !net_OwnsSimulation && !(o->flags & DCB_NETPLAYER) && (o->flags & (DCB_DEAD | DCB_HUSK));
    dcb_EnableItemType(int32_t(o->item));
    ItemDef* d = items_Get(int32_t(o->item));
    // Without a definition the object keeps its old pointers, which is why the later passes test
    // itemDef before they use it.
    if (!d)
        return;
    o->itemDef = d;
    o->model = d->model;
    o->huskModel = d->huskModel;
    o->thirdModel = d->thirdModel;
    // Pool 0 differs from the others: its hit points come from dcb_SetBaseHitPoints, it takes no
    // destroy timing, and an object whose definition names an animation map gets it loaded, its
    // model prepared and the map attached, in that order.
    if (pool != 0) {
        o->destroyTiming = uint32_t(d->destroyTiming[0]);
        o->hp = d->hp;
        o->mana = d->mana;
    } else {
        dcb_SetBaseHitPoints(o);
        o->mana = d->mana;
        if (d->animDef[0]) {
            animmap_Load(d->animDef, def_GetSeed(), nullptr);
            animmap_PrepareModel(d->model);
            animmap_AttachDcb(o);
        }
    }
    dcb_MarkNew(o);
    // The kill is replayed last, when definition and models are in place, on an object with the
    // dead and husk bits taken off and 0 hit points.
    if (kill) {
        o->flags &= ~(DCB_DEAD | DCB_HUSK);
        o->hp = 0;
        client_KillObject(dcb_Index(o), 0, 0);
    }
}

struct NameRow {
    int32_t id;
    const char* key;
    uint16_t marker; // the map-marker kind given when it is 0; 0 = unchanged
};
// Matched against the id of the item definition, and the first hit ends the search. Objects whose
// id has no row keep their name and marker.
const NameRow kNames[] = {
    {4091, "REVUDIZ20", 0}, {4093, "REVUDIZ19", 0}, {4095, "REVUDIZ60", 0}, {4098, "REVUDIZ21", 0},
    {4100, "REVUDIZ22", 0}, {4102, "REVUDIZ68", 0}, {4103, "REVUDIZ67", 0}, {6026, "REVUDIZ23", 3},
    {6027, "REVUDIZ24", 3}, {6028, "REVUDIZ25", 3}, {6092, "REVUDIZ69", 3}, {6093, "REVUDIZ70", 3},
};

void nameFrom(dcb* o, const char* key)
{
    // A text that is not found gives an empty name, replacing the one the object had.
    const char* text = text_GetLocalized("Overlays", key);
    std::strncpy(o->name, text ? text : "", sizeof o->name - 1);
    // strncpy adds no terminator when the text fills the field, so the last byte is set by hand.
    o->name[sizeof o->name - 1] = 0;
}

// The snap points of a model: the 12-byte entries of its collision part.
int32_t snapCount(const ModelRecord* m)
{
    // A missing model, collision part or entry table counts as 0 points. snapPoint repeats none of
    // these tests, so it may be called only with indexes below this count.
    const CollisionPart* c = m ? m->header.collision : nullptr;
    return c && c->entries ? c->entryCount : 0;
}

GameVector snapPoint(const ModelRecord* m, int32_t i)
{
    // An entry is x, y and z as little-endian 32-bit values. Reading byte by byte makes alignment
    // and host byte order irrelevant; the bytes 00 00 01 00 give 65536, one unit.
    const uint8_t* e = m->header.collision->entries + size_t(i) * 12;
    auto at = [e](int k) {
        return int32_t(uint32_t(e[4 * k]) | uint32_t(e[4 * k + 1]) << 8 | uint32_t(e[4 * k + 2]) << 16 |
                       uint32_t(e[4 * k + 3]) << 24);
    };
    return GameVector{at(0), at(1), at(2)};
}

// A squared distance in coarse steps, good for comparing only. Each difference is taken in 64 bits
// and loses 10 bits before it is squared, so nothing overflows. For points 16 units apart on one
// axis: 1048576 >> 10 = 1024, squared 1048576, >> 6 = 16384.
int64_t measureOf(const GameVector& a, const GameVector& b)
{
    auto part = [](int32_t p, int32_t q) {
        int64_t d = std::llabs(int64_t(p) - q) >> 10;
        return d * d;
    };
    return (part(a.x, b.x) + part(a.y, b.y) + part(a.z, b.z)) >> 6;
}

} // namespace

void game_BindItemTypes()
{
    // A single-player mission needs just the item of the player's own class. In multiplayer those
    // of classes 3 and 4 are both enabled, whatever the local player chose.
    if (!net_MultiplayerGame) {
        enableClassCammo(game_StartSettings.charClass);
    } else {
        enableClassCammo(3);
        enableClassCammo(4);
    }
    dcb_EnableExtraItems();
    items_EnableFixedTypes();
    for (int32_t pool : {1, 2, 0})
        eachUsed(pool, [pool](dcb* o, int32_t) { bind(o, pool); });
}

void game_NameObjects()
{
    for (int32_t pool : {1, 2, 3}) {
        dcb* p = dcb_Pools.pool[pool];
        // Walks the whole capacity of the pool and not the used count, so free slots are filtered
        // by the item test below.
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i) {
            dcb* o = &p[i];
            const ItemDef* d = o->item ? o->itemDef : nullptr;
            if (!d)
                continue;
            // These objects are named by team and skip the id table. Teams other than 1 and 2 keep
            // the name they have, and a marker kind that is already set is left alone.
            if (d->attrib & ATTR_SND) {
                if (o->mapMarker == 0)
                    o->mapMarker = d->type == ITEM_BUILDING ? 6 : 4;
                if (o->team == 1 || o->team == 2)
                    nameFrom(o, o->team == 1 ? "REVUDIZ71" : "REVUDIZ72");
                continue;
            }
            for (const NameRow& r : kNames)
                if (r.id == d->id) {
                    if (r.marker && o->mapMarker == 0)
                        o->mapMarker = r.marker;
                    nameFrom(o, r.key);
                    break;
                }
        }
    }
}

void game_RegisterBuildingZones()
{
    // The zone number runs on across all buildings and does not start again with each one.
    int32_t counter = 1;
    eachUsed(2, [&counter](dcb* o, int32_t index) {
        const ItemDef* d = o->itemDef;
        const CollisionPart* c = o->model ? o->model->header.collision : nullptr;
        // Every table read below is checked here; a building without volumes takes no zone slots.
        if (!d || d->type != ITEM_BUILDING || !c || c->volumeCount < 1 || !c->nodes || !c->volumes)
            return;
        // The slot counter belongs to the object, not to the node, so the zones of all its nodes
        // fill one row of slots.
        int32_t slot = 0;
        for (int32_t p = 0; p < c->nodeCount; ++p) {
            const CollisionRun& run = c->nodes[p].volumes;
            for (int32_t v = 0; v < run.count; ++v) {
                int32_t at = run.first + v;
                // A run that points outside the volume table is cut off at this entry; the next
                // node is still tried.
                if (at < 0 || at >= c->volumeCount)
                    break;
                const CollisionVolume& vol = c->volumes[at];
                if (vol.kind != 8)
                    continue;
                // Once the object's slots are full, later nodes meet the same test and add
                // nothing.
                if (slot == DCB_ZONE_SLOTS)
                    break;
                // The handle packs the object index from bit 20, the node from bit 12 and the zone
                // number from bit 0. Object 5, node 2, zone 7 gives 0x00502007.
                dcb_ZoneSlot(o, slot++) =
                    (uint32_t(index) & 0xFFF) << 20 | (uint32_t(p) & 0x1F) << 12 | (uint32_t(counter) & 0xFFF);
                // Past the table the counter stays, and later zones repeat its number.
                if (counter >= GAME_ZONE_FLAGS)
                    break;
                // The flag byte comes from byte 4 of the raw record when there is one, else from
                // the low byte of the value.
                game_ZoneFlags[counter++] = vol.raw ? vol.raw[4] : uint8_t(vol.value);
            }
        }
    });
    eachUsed(1, [](dcb* o, int32_t) { obj_BuildingContacts(o); });
}

void game_SnapToPoint(dcb* object)
{
    if (!object)
        return;
    bool found = false;
    // The measure of 16 units. The comparison is strict, so a point exactly that far away is not
    // taken, and of equally near points the first one found wins, with pool 2 searched before pool
    // 1.
    int64_t best = 0x4000;
    GameVector bestPoint{};
    for (int32_t pool : {2, 1})
        eachUsed(pool, [&](dcb* o, int32_t) {
            int32_t n = snapCount(o->model);
            if (!n)
                return;
            GameMatrix m;
            // Snap points are stored in model space, so each one is carried into the world by the
            // position and angles of the object that owns it.
            math_AnglesToMatrix(&m, &o->pos);
            for (int32_t i = 0; i < n; ++i) {
                GameVector local = snapPoint(o->model, i), world;
                math_TransformVector(&m, &local, &world);
                int64_t measure = measureOf(object->pos.pos, world);
                if (measure < best) {
                    best = measure;
                    bestPoint = world;
                    found = true;
                }
            }
        });
    // Written after the search, because all measures are taken from the object's original place.
    // Only the position changes; the angles stay.
    if (found)
        object->pos.pos = bestPoint;
}

void game_SettleObjects()
{
    // Positions belong to the owner of the simulation; a client leaves them as they are.
    if (!net_OwnsSimulation)
        return;
    eachUsed(0, [](dcb* o, int32_t) {
        // Lifts by one unit, 65536, and stops at INT32_MAX instead of wrapping to a negative
        // height. The flag below is then set for heights of 100 units (0x640000) and more.
        o->pos.pos.z = int32_t(int64_t(o->pos.pos.z) + 65536 > INT32_MAX ? INT32_MAX : o->pos.pos.z + 65536);
        if (o->pos.pos.z > 0x63FFFF)
            o->flags |= 0x20;
    });
    // Has to follow the lift, so that the AI data receives the raised height.
    for (int32_t pool : {0, 1, 2, 3})
        eachUsed(pool, [](dcb* o, int32_t) {
            if (o->aidata)
                o->aidata->pendingPos.z = o->pos.pos.z;
        });
    for (int32_t pool : {0, 1, 2, 3})
        eachUsed(pool, [](dcb* o, int32_t) {
            if (o->itemDef && (o->itemDef->attrib & ATTR_SNAP))
                game_SnapToPoint(o);
        });
    eachUsed(1, [](dcb* car, int32_t) {
        if (!car->itemDef || !(car->itemDef->attrib & ATTR_TRAIN))
            return;
        eachUsed(1, [car](dcb* other, int32_t) {
            if (other == car)
                return;
            uint32_t index = uint32_t(dcb_Index(other));
            if (!dcb_TrainLink(car, 0))
                dcb_TrainLink(car, 0) = index;
            else
                dcb_TrainLink(car, 1) = index;
        });
    });
}

void game_CreateObjectLights()
{
    for (int32_t pool : {1, 2})
        eachUsed(pool, [](dcb* o, int32_t) {
            const LightInfo* info = o->model ? o->model->header.lightInfo : nullptr;
            if (info && info->pointCount > 0)
                model_CreateObjectLights(o);
        });
}

void game_StartObjectEffect(dcb* o)
{
    const ItemDef* d = o ? o->itemDef : nullptr;
    if (!d)
        return;
    const ModelRecord* m = d->model;
    bool spawned = false;
    // particleFx2 names the model point and particleFx the effect. Each point with that name
    // spawns one, and o->effect ends up holding the last of them.
    for (int32_t i = 0; m && m->header.points && i < m->header.pointCount; ++i) {
        const ModelPoint& pt = m->header.points[i];
        if (!d->particleFx2[0] || !str_EqualNoCase(pt.name, d->particleFx2))
            continue;
        // A non-static object gets its matrix rebuilt from its current place before the point is
        // transformed; a static one is used with the matrix it has.
        if (!(o->flags & DCB_STATIC))
            dcb_BuildMatrix(&o->matrix, o);
        GameVector pos{pt.pos[0], pt.pos[1], pt.pos[2]}, dir{pt.dir[0], pt.dir[1], pt.dir[2]};
        SpawnRecord r{};
        r.flags = 2;
        r.name = d->particleFx;
        r.owner = o;
        math_TransformVector(&o->matrix, &pos, &r.pos);
        math_TransformVectorT(&o->matrix, &dir, &r.dir);
        o->effect = part_SpawnEffect(&r, 0);
        spawned = true;
    }
    // Without a matching point the effect starts at the object's own position.
    if (!spawned)
        o->effect = part_SpawnEffectNamed(o, nullptr, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, d->particleFx);
    dcb_MarkNew(o);
}

void game_StartObjectEffects()
{
    for (int32_t pool : {1, 2})
        eachUsed(pool, [](dcb* o, int32_t) {
            const ItemDef* d = o->itemDef;
            // Power-ups in pools 1 and 2 are left out here; the pass over pool 0 makes no such
            // exception.
            if (d && d->particleFx[0] && !(d->attrib & ATTR_POWERUP))
                game_StartObjectEffect(o);
        });
    eachUsed(0, [](dcb* o, int32_t) {
        if (o->itemDef && o->itemDef->particleFx[0])
            game_StartObjectEffect(o);
    });
}
