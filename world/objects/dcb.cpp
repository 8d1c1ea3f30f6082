/*
 * Object records live in fixed pools carved from one memory block, and a record whose item is 0
 * counts as free. dcb_AllocPools has to run before records can be placed; world_Reset then empties
 * the pools for a new mission without giving the memory back. Records are filled from a template
 * or as a player's body, and dcb_Free detaches a record from the other systems before clearing it.
 * A second fixed table holds the Aidata blocks, each tied to its record by an owner pointer. The
 * rest works on live records: hit points, aim and view points, carried objects and the list of
 * spawn points.
 */
#include "world/objects/dcb.h"

#include "ai/core/ai.h"
#include "ai/persons/aictl.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "mission/events/event.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/gsys/light.h"
#include "render/models/model_point.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/marks/shadow.h"
#include "terrain_fx/particles/part.h"
#include "world/anim/animmap.h"
#include "world/objects/bms.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/camera.h"
#include "world/weapons/charattr.h"

#include <cstring>
#include <initializer_list>

// A pool's count is one past the highest index used, not the number of live records. dcb_Free
// leaves it as it is, so loops up to the count must still skip records whose item is 0.
DcbPools dcb_Pools = {};

namespace {

void* g_block = nullptr;
// A block with a null owner is free; clearing a block is what gives it back.
Aidata g_aidata[AIDATA_POOL_SIZE];
dcb* g_spawn[DCB_SPAWN_MAX];
int32_t g_spawnCount = 0;
// Only x and y are gathered; z stays 0.
GameVector g_spawnMin = {}, g_spawnMax = {};

// Pool of an item type; -1 for types that dcb_Alloc never places.
int32_t poolOfType(uint32_t type)
{
    switch (type) {
    case ITEM_PERSON:
        return 0;
    case ITEM_VEHICLE:
    case ITEM_OBJECT:
        return 1;
    case ITEM_DECORATION:
    case ITEM_BUILDING:
        return 2;
    default:
        return -1;
    }
}

int32_t firstFree(int32_t pool)
{
    dcb* p = dcb_Pools.pool[pool];
    if (!p)
        return -1;
    // Scans the whole pool rather than stopping at its count, and takes the lowest gap, so freed
    // records are reused before the count grows.
    for (int32_t i = 0; i < DCB_POOL_SIZE[pool]; ++i)
        if (p[i].item == 0)
            return i;
    return -1;
}

void raiseCount(int32_t pool, int32_t index)
{
    // With a count of 5, placing a record at index 7 raises it to 8, while reusing index 2 leaves
    // it at 5. The pool test comes first because the later pools keep no count.
    if (pool < DCB_COUNTED_POOLS && dcb_Pools.count[pool] < index + 1)
        dcb_Pools.count[pool] = index + 1;
}

Fixed16 objectScale(const dcb* o)
{
    // A record's own scale wins over its item's. A result of 0 means no scaling, and buildMatrix
    // then takes the plain builder instead of shrinking the object to nothing.
    if (o->scale)
        return o->scale;
    return o->itemDef ? o->itemDef->scale : 0;
}

void buildMatrix(GameMatrix* m, const dcb* o)
{
    Fixed16 s = objectScale(o);
    if (s)
        math_AnglesToMatrixEx(m, &o->pos, s);
    else
        math_AnglesToMatrix(m, &o->pos);
}

bool isFlagItem(const ItemDef* d) { return d && (d->id == 4091 || d->id == 4093 || d->id == 4095); }

} // namespace

int32_t dcb_Index(const dcb* object)
{
    // The index runs through all pools in one sequence, which works because they share a block.
    // dcb_FromIndex is the inverse.
    dcb* base = dcb_Pools.pool[0];
    if (!base || !object || object < base || object >= base + DCB_TOTAL)
        return -1;
    return static_cast<int32_t>(object - base);
}

dcb* dcb_FromIndex(int32_t index)
{
    if (!dcb_Pools.pool[0] || index < 0 || index >= DCB_TOTAL)
        return nullptr;
    return dcb_Pools.pool[0] + index;
}

int32_t dcb_PoolOf(const dcb* object)
{
    int32_t i = dcb_Index(object);
    if (i < 0)
        return -1;
    // Going from the last pool down, the first base that does not exceed the index belongs to the
    // record's pool. This relies on the bases rising with the pool number.
    for (int32_t p = DCB_POOLS - 1; p >= 0; --p)
        if (i >= DCB_POOL_BASE[p])
            return p;
    return -1;
}

int32_t dcb_AllocPools()
{
    // Drops any earlier pools first, so a repeated call starts afresh and a failed allocation
    // leaves the pool pointers null.
    dcb_FreePools();
    // The pools start on a fixed 8-byte boundary; every run lays them out alike.
    const uint32_t bytes = static_cast<uint32_t>(sizeof(dcb) * DCB_TOTAL);
    g_block = mem_GetMemEx(bytes, 16, 0, "DCB Pools");
    if (!g_block)
        return -1;
    std::memset(g_block, 0, bytes);
    dcb* p = static_cast<dcb*>(g_block);
    for (int32_t i = 0; i < DCB_POOLS; ++i)
        dcb_Pools.pool[i] = p + DCB_POOL_BASE[i];
    // Zeroed memory already means free records, but 0 is a valid player slot, so "no player" has
    // to be written as -1. Every place that clears a record repeats this.
    for (int32_t i = 0; i < DCB_TOTAL; ++i)
        p[i].playerSlot = -1;
    return 0;
}

void dcb_FreePools()
{
    aictl_DestroyAll(); // members point into the pools
    if (g_block)
        mem_FreeMem(g_block);
    g_block = nullptr;
    // Null pool pointers make dcb_Index, dcb_FromIndex and the pool loops below find nothing.
    dcb_Pools = {};
    camera_Clear(); // it tracked a record of the pools
}

void world_Reset()
{
    // The members point at records of the pools cleared below.
    aictl_DestroyAll();
    aictl_ResetSquads();
    bms_ResetMission();
    if (dcb_Pools.pool[0]) {
        std::memset(dcb_Pools.pool[0], 0, sizeof(dcb) * DCB_TOTAL);
        for (int32_t i = 0; i < DCB_TOTAL; ++i)
            dcb_Pools.pool[0][i].playerSlot = -1;
    }
    group_ResetAll();
    event_Free();
    // Clears every owner and so frees all blocks at once. The records that pointed at them were
    // cleared above.
    std::memset(g_aidata, 0, sizeof g_aidata);
    std::memset(items_Doors, 0, sizeof items_Doors);
    items_DoorCount = 0;
    for (int32_t& c : dcb_Pools.count)
        c = 0;
    g_spawnCount = 0;
    obj_ResetNearLists();
}

// Copies a template into the first free record of its item's pool. Returns null for an empty
// template, an item without a definition, a type without a pool, a full pool, or when an item that
// needs an Aidata block cannot get one.
dcb* dcb_Alloc(const dcb* templ)
{
    if (!templ || templ->item == 0)
        return nullptr;
    const ItemDef* d = templ->itemDef ? templ->itemDef : items_Get(static_cast<int32_t>(templ->item));
    if (!d)
        return nullptr;
    int32_t pool = poolOfType(d->type);
    if (pool < 0)
        return nullptr;
    int32_t index = firstFree(pool);
    if (index < 0)
        return nullptr;
    dcb* o = &dcb_Pools.pool[pool][index];
    // Kept so that a failed Aidata allocation can undo the raised count.
    int32_t oldCount = pool < DCB_COUNTED_POOLS ? dcb_Pools.count[pool] : 0;
    std::memcpy(o, templ, sizeof(dcb));
    raiseCount(pool, index);
    // A block is never shared: only items with "Aidata" get one, and their own.
    o->aidata = nullptr;
    if (d->attrib & ATTR_AIDATA) {
        Aidata* from = templ->aidata;
        Aidata* block = bms_AllocAidata(o);
        if (!block) {
            // The record must not stay half made: give it back whole.
            std::memset(o, 0, sizeof(dcb));
            o->playerSlot = -1;
            if (pool < DCB_COUNTED_POOLS)
                dcb_Pools.count[pool] = oldCount;
            return nullptr;
        }
        // The whole block is copied from the template's, so the owner and squad member set during
        // allocation are saved first and put back afterwards.
        if (from && from != block) {
            dcb* owner = block->owner;
            AiSquadMember* member = block->squadMember;
            *block = *from;
            block->owner = owner;
            block->squadMember = member; // its own, never the template's
        }
    }
    if (d->type == ITEM_PERSON)
        o->anim = nullptr;
    return dcb_MarkNew(o);
}

dcb* dcb_SpawnPlayer(int32_t slot, uint32_t tracerColour, uint32_t, int8_t charClass)
{
    float body = 0.0f;
    int32_t item = 0;
    // The attribute is a float that holds an item id. Comparing it with itself rejects NaN, and
    // the limits keep the cast inside int32_t, whose largest value is about 2.147e9; a cast out of
    // that range is undefined.
    if (charattr_GetValue(charClass, 14, &body) && body == body && body > -2e9f && body < 2e9f)
        item = items_FindById(static_cast<int32_t>(body));
    ItemDef* d = items_Get(item);
    // Without a body item the record would count as free.
    if (item == 0 || !d)
        return nullptr;
    int32_t index = firstFree(0);
    if (index < 0)
        return nullptr;
    dcb* o = &dcb_Pools.pool[0][index];
    raiseCount(0, index);
    std::memset(o, 0, sizeof(dcb));
    o->playerSlot = static_cast<int8_t>(slot);
    o->item = static_cast<uint32_t>(item);
    o->itemDef = d;
    o->flags = DCB_NETPLAYER | DCB_INACTIVE;
    o->update = d->update;
    // A slot outside the client range still gets a body, but without a team or a spawn position.
    if (slot >= 0 && slot < SERVER_MAX_CLIENTS) {
        ClientSlot* s = &server_Slots[slot];
        // The slot is linked to the body before placement, since server_PlaceAtSpawn is handed the
        // slot and not the record.
        s->player = o;
        o->team = static_cast<uint8_t>(s->team);
        server_PlaceAtSpawn(s, 0);
    }
    dcb_MarkNew(o);
    o->model = d->model;
    o->huskModel = d->huskModel;
    o->thirdModel = d->thirdModel;
    // The body walks by its animation's motion, as the mission's bodies do once bound:
    // without a state it would run on the spot.
    if (d->animDef[0]) {
        animmap_Load(d->animDef, def_GetSeed(), nullptr);
        animmap_PrepareModel(d->model);
        animmap_AttachDcb(o);
    }
    o->destroyTiming = static_cast<uint32_t>(d->destroyTiming[0]);
    bms_AllocAidata(o);
    bms_SetupDcb(o);
    if (d->init)
        d->init(o);
    // Set a second time so that flag changes made by the setup and the item's init do not survive.
    // The fields below are likewise written after init and override what it left there.
    o->flags = DCB_NETPLAYER | DCB_INACTIVE;
    o->group = 1;
    o->tracerColour = tracerColour;
    o->event = d->event;
    o->tick = d->tick;
    o->mana = d->mana;
    o->charClass = charClass;
    dcb_SetStartHitPoints(o);
    return o;
}

// Releases everything tied to the record, then clears it. The order matters: the item type, light,
// AI block and flags are read from the record, so each release has to come before the memset. A
// person lets go of its carried object first, while its position and heading still exist to drop
// it from.
void dcb_Free(dcb* object)
{
    if (!object)
        return;
    const bool person = object->itemDef && object->itemDef->type == ITEM_PERSON;
    if (person)
        dcb_DropCarried(object);
    scar_RemoveObject(object);
    part_StopAttached(object);
    shadow_RemoveCaster(object);
    if (object->light)
        light_Free(object->light);
    ai_ForgetObject(object);
    if (object->aiBlock)
        std::memset(object->aiBlock, 0, sizeof(AiBlock)); // back to the block pool
    object->aiBlock = nullptr;
    if (object->flags & DCB_NETPLAYER)
        client_ClearReceiveFilters(object);
    // The block is torn down only if this record owns it; a block owned by another record is left
    // alone.
    if (Aidata* a = object->aidata; a && a->owner == object) {
        aictl_Destroy(object);
        person_ClearRoute(object); // gives back its node reservations
        std::memset(a, 0, sizeof(Aidata));
    }
    object->isNew = 0;
    std::memset(object, 0, sizeof(dcb));
    object->playerSlot = -1;
    sound_ForgetObject(object);
}

// Hands its argument back so that a caller can mark and return in one step.
dcb* dcb_MarkNew(dcb* object)
{
    if (object)
        object->isNew = 1;
    return object;
}

void dcb_ClearNew(dcb* object)
{
    if (object)
        object->isNew = 0;
}

// Takes the item's hit points as they are; dcb_SetStartHitPoints is the variant that applies the
// difficulty.
void dcb_SetBaseHitPoints(dcb* object)
{
    if (object)
        object->hp = object->itemDef ? object->itemDef->hp : 0;
}

void dcb_SetStartHitPoints(dcb* object)
{
    if (!object)
        return;
    if (!object->itemDef) {
        object->hp = 0;
        return;
    }
    int32_t hp = object->itemDef->hp;
    // Single player only. An item with 100 hit points starts with 300; one with 12000 would reach
    // 36000 and is held at 32767, the most the 16-bit field can store.
    if (!net_MultiplayerGame && net_Difficulty == -1) {
        // Tripled on easy; kept at the largest value rather than wrapping.
        hp *= 3;
        hp = hp > INT16_MAX ? INT16_MAX : (hp < INT16_MIN ? INT16_MIN : hp);
    }
    object->hp = static_cast<int16_t>(hp);
}

ModelRecord* dcb_GetModel(const dcb* object)
{
    if (!object)
        return nullptr;
    // A husk without a husk model falls back to the normal model.
    if ((object->flags & DCB_HUSK) && object->huskModel)
        return object->huskModel;
    return object->model;
}

// The result tells which point was found: 1 the model's own target point, 2 the centre of its
// bounds, 3 the bare position when there is no model.
int32_t dcb_GetTargetPoint(GameVector* out, dcb* object)
{
    ModelRecord* m = object->model;
    if (!m && (object->flags & DCB_DEAD))
        m = object->huskModel;
    if (!m) {
        *out = object->pos.pos;
        return 3;
    }
    // Static objects use the matrix already stored in them. For others it is rebuilt from the
    // current position and kept in the record, so this call changes the object.
    if (!(object->flags & DCB_STATIC))
        buildMatrix(&object->matrix, object);
    const ItemDef* d = object->itemDef;
    // A target point number of 0 or less means the item has none; a number the model cannot
    // resolve also falls through to the bounds centre.
    if (const ModelPoint* p = d && d->targetPoint > 0 ? model_PointAt(m, d->targetPoint) : nullptr) {
        GameVector at{p->pos[0], p->pos[1], p->pos[2]};
        math_TransformVector(&object->matrix, &at, out);
        return 1;
    }
    math_TransformVector(&object->matrix, &object->boundCentre, out);
    return 2;
}

// Follows dcb_GetTargetPoint with the item's look point, but its result 2 is the object's position
// raised by 0xC000 instead of the bounds centre.
int32_t dcb_GetViewPos(GameVector* out, dcb* object)
{
    ModelRecord* m = object->model;
    if (!m && (object->flags & DCB_DEAD))
        m = object->huskModel;
    *out = object->pos.pos;
    if (!m)
        return 3;
    if (!(object->flags & DCB_STATIC))
        buildMatrix(&object->matrix, object);
    const ItemDef* d = object->itemDef;
    if (const ModelPoint* p = d && d->lookPoint > 0 ? model_PointAt(m, d->lookPoint) : nullptr) {
        GameVector at{p->pos[0], p->pos[1], p->pos[2]};
        math_TransformVector(&object->matrix, &at, out);
        return 1;
    }
    out->z += 0xC000;
    return 2;
}

int32_t dcb_GetBoundCentre(GameVector* out, const dcb* object)
{
    ModelRecord* m = object->model;
    if (!m && (object->flags & DCB_DEAD))
        m = object->huskModel;
    if (!m) {
        *out = object->pos.pos;
        return 2;
    }
    // Built in a local matrix, even for static objects, so the record stays untouched. The result
    // codes differ from the two functions above: 1 is the centre, 2 the bare position.
    GameMatrix t;
    buildMatrix(&t, object);
    math_TransformVector(&t, &object->boundCentre, out);
    return 1;
}

// Moves the object to the pose waiting in its Aidata block. Returns 1 if it moved, and 0 if it has
// no block or already stands there; only the first angle takes part.
int32_t dcb_ApplyPendingPose(dcb* object)
{
    if (!object || !object->aidata)
        return 0;
    Aidata* a = object->aidata;
    if (object->pos.pos.x == a->pendingPos.x && object->pos.pos.y == a->pendingPos.y &&
        object->pos.pos.z == a->pendingPos.z && object->pos.ang[0] == a->pendingHeading)
        return 0;
    object->pos.pos = a->pendingPos;
    object->pos.ang[0] = a->pendingHeading;
    // Runs after the new position is stored, so the contacts are worked out for the new place.
    obj_BuildingContacts(object);
    object->flags |= DCB_SHIFTED | DCB_MOVED;
    return 1;
}

// Resets the person's state and makes every other person in pool 0 that targets it let go, then
// rebuilds the near lists.
void dcb_ResetPersonState(dcb* person, int32_t moveState)
{
    if (!person)
        return;
    person->moveState = moveState;
    person->classNumber = 0;
    person->deathAnim = 0;
    person->personWord = 0;
    dcb* p0 = dcb_Pools.pool[0];
    for (int32_t i = 0; p0 && i < dcb_Pools.count[0]; ++i) {
        dcb* o = &p0[i];
        if (o == person || !o->item || !o->aidata || o->aidata->target != person)
            continue;
        // The target and flag bit 0x40 are cleared together.
        o->aidata->target = nullptr;
        o->aidata->flags &= ~0x40u;
    }
    obj_RebuildNearLists();
}

void dcb_PickUpCarried(dcb* person, dcb* object)
{
    if (!person || !object || !object->item)
        return;
    person->carried = object;
    object->flags |= 0x200102;
    // dcb_DropCarried replaces update and tick with falling behaviour, so a flag item that was
    // dropped before gets its own handlers back here.
    if (isFlagItem(object->itemDef)) {
        scar_RemoveObject(object);
        object->update = object->itemDef->update;
        object->tick = object->itemDef->tick;
        server_AnnounceSeatChange(person, object);
    }
    sound_PlayPos(sndtrig_FindSet("SPGOAL_PU", sound_MissionTriggerFile()), &person->pos.pos);
}

void dcb_DropCarried(dcb* person)
{
    if (!person)
        return;
    dcb* o = person->carried;
    // Cleared before the object is tested, so the person ends up empty-handed in either case.
    person->carried = nullptr;
    if (!o)
        return;
    o->flags &= ~(DCB_INACTIVE | DCB_ONBUILDING);
    o->flags |= DCB_MOVED;
    // The object takes over whether the person stands on a building; its own old bit was cleared
    // just above.
    if (person->flags & DCB_ONBUILDING)
        o->flags |= DCB_ONBUILDING;
    Fixed22 hs, hc, ps, pc;
    math_SinCos(person->pos.ang[0], &hs, &hc);
    math_SinCos(person->pos.ang[1], &ps, &pc);
    // Splits a speed of 1024 along the person's heading and pitch. Sines and cosines have 22
    // fraction bits, so 1.0 is 4194304; times 1024 that is 2^32, hence the 64-bit product. At
    // pitch 0 and heading 0 the velocity is (1024, 0, 0).
    int64_t horiz = (int64_t(1024) * pc) >> 22;
    o->velocity.x = static_cast<Fixed16>((horiz * hc) >> 22);
    o->velocity.y = static_cast<Fixed16>((horiz * hs) >> 22);
    o->velocity.z = static_cast<Fixed16>((int64_t(1024) * ps) >> 22);
    o->classByte = 16;
    // From here the object falls by itself; its item's tick stays off until something sets it
    // again.
    o->update = obj_FallUpdate;
    o->tick = nullptr;
    // Turned by a quarter of the 32-bit angle range relative to the person.
    o->pos.ang[0] = person->pos.ang[0] + 0x40000000u;
    // Puts the object ahead of the person: a full cosine of 4194304 / 128 gives an offset of 32768
    // (0x8000), and it is raised by half that, 0x4000.
    o->pos.pos.x = person->pos.pos.x + hc / 128;
    o->pos.pos.y = person->pos.pos.y + hs / 128;
    o->pos.pos.z = person->pos.pos.z + 0x4000;
    if (o->itemDef && o->itemDef->interruptSound[0])
        sound_PlayAt(sndtrig_FindSet(o->itemDef->interruptSound, sound_MissionTriggerFile()), &person->pos.pos, person);
}

void dcb_BuildSpawnPointList()
{
    g_spawnCount = 0;
    // The minimum starts high and the maximum low, so the first point sets both. With no spawn
    // points they stay inverted, so check dcb_HasSpawnPoints before using the bounds.
    g_spawnMin = {0x40000000, 0x40000000, 0};
    g_spawnMax = {-0x40000000, -0x40000000, 0};
    // Pool 2 goes first, which fixes the numbering that dcb_GetSpawnPoint uses.
    for (int32_t pool : {2, 1}) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i) {
            dcb* o = &p[i];
            if (!o->item || !o->itemDef || !(o->itemDef->attrib & ATTR_SPAWNPOINT))
                continue;
            // Once the list is full the search ends, and the remaining points count neither in the
            // list nor in the bounds.
            if (g_spawnCount >= DCB_SPAWN_MAX)
                return;
            g_spawn[g_spawnCount++] = o;
            if (o->pos.pos.x < g_spawnMin.x)
                g_spawnMin.x = o->pos.pos.x;
            if (o->pos.pos.y < g_spawnMin.y)
                g_spawnMin.y = o->pos.pos.y;
            if (o->pos.pos.x > g_spawnMax.x)
                g_spawnMax.x = o->pos.pos.x;
            if (o->pos.pos.y > g_spawnMax.y)
                g_spawnMax.y = o->pos.pos.y;
        }
    }
}

bool dcb_HasSpawnPoints() { return g_spawnCount > 0; }
int32_t dcb_SpawnPointCount() { return g_spawnCount; }

dcb* dcb_GetSpawnPoint(int32_t index) { return index >= 0 && index < g_spawnCount ? g_spawn[index] : nullptr; }

void dcb_GetSpawnBounds(GameVector* min, GameVector* max)
{
    if (min)
        *min = g_spawnMin;
    if (max)
        *max = g_spawnMax;
}

// Takes the first block without an owner and links block and record both ways. Returns null when
// all are taken, leaving the record's aidata pointer as it was.
Aidata* bms_AllocAidata(dcb* object)
{
    if (!object)
        return nullptr;
    for (Aidata& a : g_aidata) {
        if (a.owner)
            continue;
        std::memset(&a, 0, sizeof a);
        a.owner = object;
        object->aidata = &a;
        // Must follow the linking, because it receives only the object and has to reach the block
        // through it.
        aictl_JoinByBehaviour(object);
        return &a;
    }
    return nullptr;
}

int32_t dcb_AidataInUse()
{
    int32_t n = 0;
    for (const Aidata& a : g_aidata)
        n += a.owner != nullptr;
    return n;
}

void dcb_BuildMatrix(GameMatrix* out, const dcb* object) { buildMatrix(out, object); }
