/*
 * Turns the server's messages into objects and player state in the local world. The handlers
 * decode their message with READ, and most leave early on a host, whose own simulation already
 * holds the objects. Those that build objects clear the record, apply the item type's defaults,
 * lay the message's values over them and raise the pool's count, in that order. Messages of the
 * loading phase also raise client_State.loadingStage, on a host too. Rounds, doors, respawns and
 * entry then act on the records built this way, and entry rebuilds the objective list in
 * client_GameStart.
 */
#include "net/client_world.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/math/fixmath.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/dialog/dlgmgr.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "terrain_fx/terrain/misc.h"
#include "ui/input/msg.h"
#include "world/anim/animmap.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/rounds/round.h"
#include "world/weapons/acttab.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

namespace {

// The weapons a respawned player starts with (a list of names ended by an empty one).
constexpr char kRespawnWeapons[] = "WPN_CAR15\0WPN_CAR15BURST\0WPN_colt45\0WPN_M21\0WPN_GRENADEFB\0"
                                   "WPN_GRENADEHE\0WPN_KNIFE\0WPN_AK47BURST\0WPN_MEDPACK\0";
// The opening of a door in state 2; 0 is fully shut.
constexpr uint32_t kFullyOpen = 65536;

bool hosting() { return net_OwnsSimulation != 0; }

// The stage only goes up, so a late message of an earlier kind does no harm: stage 2 arriving at
// stage 4 leaves 4.
void raiseStage(uint32_t stage)
{
    if (client_State.loadingStage < stage)
        client_State.loadingStage = stage;
}

// Widens a 16-bit angle to the 32-bit form. Going through uint16_t stops the sign from spreading:
// -16384 is 0xC000 and becomes 0xC0000000.
BinAngle upperHalf(int16_t v) { return static_cast<BinAngle>(static_cast<uint16_t>(v)) << 16; }
GameVector at(uint32_t x, uint32_t y, uint32_t z)
{
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
}
// An object index + 1 as the record it names (0 and any index outside the pools: none).
dcb* plus1(uint32_t v) { return v ? dcb_FromIndex(static_cast<int32_t>(v) - 1) : nullptr; }

// The count is the highest used index + 1, and loops such as eachObject stop at it. Index 5 raises
// a count of 3 to 6; a lower index changes nothing.
void raiseCount(int32_t pool, int32_t index)
{
    if (pool >= 0 && pool < DCB_COUNTED_POOLS && dcb_Pools.count[pool] < index + 1)
        dcb_Pools.count[pool] = index + 1;
}

// A clear record given the item type of the id: index, definition, models and functions,
// marked new. False (the record left as it was) for an unknown id, or a person outside the
// person pool or another kind inside it: the person passes take every record there for one.
bool applyItemDefaults(dcb* o, int32_t itemId)
{
    const int32_t index = itemId ? items_FindById(itemId) : 0;
    ItemDef* d = index ? items_Get(index) : nullptr;
    if (!d || (d->type == ITEM_PERSON) != (dcb_PoolOf(o) == 0))
        return false;
    // A non-zero item marks the record as in use for the handlers below, so it is set only once
    // the type has been accepted.
    o->item = static_cast<uint32_t>(index);
    o->itemDef = d;
    o->model = d->model;
    o->huskModel = d->huskModel;
    o->thirdModel = d->thirdModel;
    o->event = d->event;
    o->update = d->update;
    o->tick = d->tick;
    dcb_MarkNew(o);
    return true;
}

// One door entry per door of a building with doors; open ones (bit door - 1) fully open.
void makeDoors(dcb* o, uint32_t doorBits)
{
    ItemDef* d = o->itemDef;
    if (!d || d->type != ITEM_BUILDING || !(d->attrib & ATTR_DOOR))
        return;
    for (uint32_t door = 1; door <= item_DoorCount(d); ++door) {
        const int32_t slot = items_AllocDoorSlot();
        // With no slot left the remaining doors get no entry, and doorEntry answers null for them.
        if (slot < 0)
            break;
        // Only the first slot is remembered. doorEntry finds door n at this slot + n - 1, so the
        // entries of a building have to lie side by side.
        if (door == 1)
            o->classArea[0] = static_cast<uint32_t>(slot);
        DoorRecord& e = items_Doors[slot];
        e = {};
        e.openRate = item_OpenRate(d);
        e.maxAngle = item_MaxAngle(d);
        e.building = o;
        e.door = door;
        // doorBits has 32 bits, and a shift by 32 or more would be undefined, so later doors start
        // shut. doorBits 5 opens doors 1 and 3.
        if (door <= 32 && (doorBits & (1u << (door - 1)))) {
            e.state = 2;
            e.opening = kFullyOpen;
        }
    }
}

// The building's door entry of door 1..n; none when the building has no such entry.
DoorRecord* doorEntry(dcb* o, int32_t door)
{
    if (!o || !o->item || !o->itemDef || door < 1 || door > item_DoorCount(o->itemDef))
        return nullptr;
    const uint32_t e = o->classArea[0] + static_cast<uint32_t>(door) - 1u;
    // The sum is unsigned, so one test covers both ends of the table. The owner test rejects a
    // slot that belongs to another building.
    if (e >= static_cast<uint32_t>(DOOR_TABLE_SIZE) || items_Doors[e].building != o)
        return nullptr;
    return &items_Doors[e];
}

// Declares m, zeroed, and fills it from p and n, the parameter names each user must have. A failed
// read returns from the calling handler before anything in the world has changed.
#define READ(T)                                                                                                        \
    T m{};                                                                                                             \
    if (gmsg_Read(p, n, &m) != 0)                                                                                      \
    return

} // namespace

void client_OnPerson(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmPerson);
    raiseStage(4);
    if (hosting())
        return;
    dcb* o = dcb_FromIndex(m.index);
    if (!o)
        return;
    // Item type 0 empties the slot. This has to come before a new person can take a slot in use,
    // as the next test refuses to overwrite one.
    if (m.itemType == 0) {
        dcb_Free(o);
        return;
    }
    if (o->item) {
        msg_AddLine("ERROR! Tried to erase a DCB!!", 0xFFFFFFFFu);
        errlog_Write("ERROR! Tried to erase a DCB!!");
        return;
    }
    dcb_Free(o);
    Aidata* ai = bms_AllocAidata(o);
    if (!ai)
        return;
    // An id that is unknown or not a person frees the record again, so no half-made person stays
    // in the pool.
    if (!applyItemDefaults(o, m.itemId)) {
        dcb_Free(o);
        return;
    }
    o->netId = m.netId;
    str_CopyN(o->name, m.name, sizeof o->name);
    o->flags = m.flags;
    o->pos.pos = at(m.x, m.y, m.z);
    o->pos.ang[0] = m.heading;
    o->team = m.team;
    o->tracerColour = static_cast<uint32_t>(static_cast<int32_t>(m.colour));
    o->charClass = m.charClass;
    ai->alert = m.ai[0];
    // A slot number out of range becomes -1, no player slot.
    o->playerSlot = m.playerSlot < CLIENT_SLOTS ? static_cast<int8_t>(m.playerSlot) : int8_t{-1};
    o->link = m.link;
    o->used = plus1(m.used1);
    raiseCount(0, m.index);
}

void client_OnItem(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmItem);
    raiseStage(3);
    if (hosting())
        return;
    // The message counts from the start of pool 1, while dcb_FromIndex takes an index over all
    // pools.
    const int32_t index = DCB_POOL_BASE[1] + m.index;
    dcb* o = dcb_FromIndex(index);
    if (!o)
        return;
    // Unlike a person, an item already in the slot is replaced without complaint.
    dcb_Free(o);
    if (!applyItemDefaults(o, m.itemId))
        return;
    ItemDef* d = o->itemDef;
    if (d->attrib & ATTR_AIDATA) {
        str_CopyN(o->name, m.name, sizeof o->name);
        if (Aidata* a = bms_AllocAidata(o)) {
            a->pendingPos.x = static_cast<int32_t>(m.pending[0]);
            a->pendingPos.y = static_cast<int32_t>(m.pending[1]);
        }
    }
    o->flags = m.flags;
    o->pos.pos = at(m.x, m.y, m.z);
    o->pos.ang[0] = upperHalf(m.heading);
    o->pos.ang[1] = upperHalf(m.pitch);
    o->team = m.team;
    o->user = plus1(m.user1);
    o->parent = plus1(m.ref1);
    if (d->id == 4114)
        o->classBytes[0] = m.typeValue;
    // A negative kind becomes 0; cast directly, -1 would turn into marker 65535.
    o->mapMarker = static_cast<uint16_t>(m.markerKind > 0 ? m.markerKind : 0);
    o->link = m.link;
    // An item that is already dead arrives as a husk without hit points; only a live one gets its
    // base value.
    if (o->flags & DCB_DEAD) {
        o->flags |= DCB_HUSK;
        o->hp = 0;
    } else {
        dcb_SetBaseHitPoints(o);
    }
    raiseCount(1, m.index);
}

namespace {
// The records of a run into the pool from its first record on: each record cleared, and
// made again from the run's record when that names an item type (item id 0: an empty slot).
template <class Rec, class F> void makeRun(int32_t pool, int32_t first, int32_t count, const Rec* recs, F fill)
{
    for (int32_t i = 0; i < count; ++i) {
        dcb* o = dcb_FromIndex(DCB_POOL_BASE[pool] + first + i);
        // A place outside the pools is skipped, and the rest of the run is still made.
        if (!o)
            continue;
        dcb_Free(o);
        if (!applyItemDefaults(o, recs[i].itemId))
            continue;
        o->pos.pos = at(recs[i].x, recs[i].y, recs[i].z);
        o->team = recs[i].team;
        // Runs after the defaults, so fill can rely on itemDef and its values win over those of
        // the item type.
        fill(o, recs[i]);
        raiseCount(pool, first + i);
    }
}
} // namespace

void client_OnBuildings(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmBuildings);
    raiseStage(2);
    if (hosting())
        return;
    makeRun(2, m.first, m.count, m.rec, [](dcb* o, const SmBuildingRec& r) {
        o->pos.ang[0] = upperHalf(r.heading);
        o->pos.ang[1] = upperHalf(r.pitch);
        o->flags = static_cast<uint8_t>(r.flags);
        o->mapMarker = r.markerKind;
        o->link = r.link;
        dcb_SetBaseHitPoints(o);
        // Needs itemDef, which makeRun has set by now, to know how many doors there are.
        makeDoors(o, r.doorBits);
    });
}

void client_OnMarkers(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmMarkers);
    raiseStage(5);
    if (hosting())
        return;
    makeRun(3, m.first, m.count, m.rec, [](dcb* o, const SmMarkerRec& r) {
        // Only the low 16 bits hold the angle: 0x14000 gives 0x40000000.
        o->pos.ang[0] = (r.heading & 0xFFFFu) << 16;
        o->radius = static_cast<Fixed16>(r.radius);
        o->mapMarker = r.markerKind;
        o->missionId = r.missionId;
    });
}

// Replaces one record of any pool, whatever it held before. When present is 0 the slot is simply
// left empty.
void client_OnFullRecord(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmFullRecord);
    if (hosting())
        return;
    dcb* o = dcb_FromIndex(m.index);
    if (!o)
        return;
    dcb_Free(o);
    if (!m.present || !applyItemDefaults(o, m.itemId))
        return;
    ItemDef* d = o->itemDef;
    if ((d->attrib & ATTR_AIDATA) && !bms_AllocAidata(o)) {
        dcb_Free(o); // persons and AI vehicles need their block
        return;
    }
    o->team = m.team;
    o->flags = m.flags;
    o->netId = m.netId;
    str_CopyN(o->name, m.name, sizeof o->name);
    o->user = plus1(m.user1);
    o->parent = plus1(m.ref1);
    o->used = plus1(m.used1);
    o->pos.pos = at(m.x, m.y, m.z);
    o->pos.ang[0] = upperHalf(m.heading);
    o->pos.ang[1] = upperHalf(m.pitch);
    o->tracerColour = static_cast<uint32_t>(static_cast<int32_t>(m.colour));
    o->charClass = m.charClass;
    o->playerSlot = m.playerSlot < CLIENT_SLOTS ? static_cast<int8_t>(m.playerSlot) : int8_t{-1};
    o->link = m.link;
    // The message carries no hit points or mana, so the record starts with the full values of its
    // item type.
    o->hp = d->hp;
    o->mana = d->mana;
    o->destroyTiming = static_cast<uint32_t>(d->destroyTiming[0]);
    if ((d->type == ITEM_VEHICLE || d->type == ITEM_PERSON) && d->animDef[0]) {
        animmap_Load(d->animDef, def_GetSeed(), nullptr);
        animmap_PrepareModel(d->model);
        animmap_AttachDcb(o);
    }
    const int32_t pool = dcb_PoolOf(o);
    // raiseCount wants the place within the pool, so the pool's base is taken off the overall
    // index.
    raiseCount(pool, dcb_Index(o) - DCB_POOL_BASE[pool]);
    bms_SetupDcb(o);
    // The type's own init comes last, when placement, links, animation and setup are all in place
    // for it to read.
    if (d->init)
        d->init(o);
}

void client_OnTileChunk(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmTileChunk);
    raiseStage(6);
    if (hosting())
        return;
    // A refused chunk is only logged; the loading stage has already been raised and stays so.
    if (misc_ReadTileDataChunk(m.data, m.length) != 0)
        errlog_Write("client: a map tile chunk was refused");
}

void client_OnDoorState(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmDoorState);
    DoorRecord* e = doorEntry(dcb_FromIndex(m.building), m.door);
    if (!e)
        return;
    // States 0 and 2 put the door at its end position at once. Any other state leaves the opening
    // where it is.
    if (m.state == 0)
        e->opening = 0;
    else if (m.state == 2)
        e->opening = kFullyOpen;
    e->state = static_cast<uint32_t>(m.state);
}

void client_OnObjectData(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmObjectData);
    objdata_UnpackByIndex(m.data, m.length);
}

void client_OnProjectileData(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmProjectileData);
    objdata_UnpackById(m.data, m.length);
}

void client_OnRound(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmRound);
    dcb* shooter = m.shooter >= 0 ? dcb_FromIndex(m.shooter) : nullptr;
    if (!shooter || !shooter->item)
        return;
    // Takes over the random state sent with the shot before anything is fired, so that random
    // draws made while firing start from the server's value.
    math_RandomState = m.random;
    Placement pose{};
    pose.pos = at(m.x, m.y, m.z);
    pose.ang[0] = static_cast<BinAngle>(m.heading) << 16;
    pose.ang[1] = static_cast<BinAngle>(m.pitch) << 16;
    // With bit 0 set, m.weapon is passed on as the round type itself. With only bit 1 it names a
    // weapon, whose definition supplies the round type and the fire action. Bit 0 wins if both are
    // set.
    if (m.fireFlags & 1) {
        round_IdentityWord = m.roundId; // the round takes the server's net id
        round_Fire(&pose, shooter, m.weapon, nullptr, m.scope);
        return;
    }
    if (!(m.fireFlags & 2))
        return;
    const WeaponDef* def = weapon_GetDef(m.weapon);
    if (!def)
        return;
    dcb* gun = shooter->used;
    // The slot comes from the thing the shooter is using, if that has a weapon of its own.
    // Otherwise it is null, and the action and the round go ahead without one.
    WeaponState* slot =
        gun && gun->item && gun->itemDef && (gun->itemDef->attrib & ATTR_EWEAP) && gun->weapon ? gun->weapon : nullptr;
    if (slot) {
        slot->state = WS_FIRE;
        slot->remoteAim[0] = pose.pos.x;
        slot->remoteAim[1] = pose.pos.y;
        slot->remoteAim[2] = pose.pos.z;
        slot->remoteAim[3] = static_cast<int32_t>(pose.ang[0]);
        slot->remoteAim[4] = static_cast<int32_t>(pose.ang[1]);
    }
    if (Action* a = def->actions[WS_FIRE])
        acttab_Perform(a, slot, shooter);
    round_IdentityWord = m.roundId;
    round_Fire(&pose, shooter, def->roundType, def, m.scope);
}

namespace {

// The respawn weapons into the slots: loaded, totals by ammunition class, clips filled.
void giveRespawnWeapons(WeaponSlots* slots, dcb* o, int32_t* totals, int32_t* clips)
{
    // Order matters: the old slots are emptied before loading, the totals are summed from the
    // loaded slots, and the clips are filled last.
    wpnslots_Clear(slots, o);
    uint8_t list[WPNLIST_BYTES];
    str_SplitList(list, kRespawnWeapons);
    wpnslots_loadall(slots, o, list);
    wpnslots_SumByAmmoClass(slots, totals);
    wpnslots_FillAmmo(clips, slots, o);
}

// A respawned person back at the placement: motion cleared, models, functions and hit points
// from its item type.
void resetPerson(dcb* o, const SmRespawn& m)
{
    dcb_ResetPersonState(o, m.moveState);
    // Clearing DCB_DEAD also makes a repeated respawn message stop at the test in
    // client_OnRespawn.
    o->flags &= ~(DCB_ONBUILDING | DCB_DEAD | DCB_HUSK | 0x40u);
    if (ItemDef* d = o->itemDef) {
        o->model = d->model;
        o->huskModel = d->huskModel;
        o->thirdModel = d->thirdModel;
        o->update = d->update;
        o->tick = d->tick;
    }
    dcb_SetStartHitPoints(o);
    o->pos.pos = at(m.x, m.y, m.z);
    for (int32_t i = 0; i < 3; ++i)
        o->pos.ang[i] = m.ang[i];
    // The previous placement follows along, so the jump from the place of death does not look like
    // movement.
    o->prevPos = o->pos;
    o->velocity = {0, 0, 0};
    o->spin[0] = o->spin[1] = o->spin[2] = o->spin[3] = 0; // the pending motion
    // Worked out from the new position, so it has to come after the placement.
    obj_BuildingContacts(o);
}

} // namespace

void client_OnRespawn(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmRespawn);
    // Only records of the person pool can respawn.
    dcb* o = m.index >= 0 && m.index < DCB_POOL_SIZE[0] ? dcb_FromIndex(m.index) : nullptr;
    if (!o || !o->item)
        return;
    if (o->used && o->used->itemDef && (o->used->itemDef->attrib & ATTR_EWEAP))
        o->used = nullptr;
    dlgmgr_Reset();
    // A living person goes no further, though the dialogs have been reset and a used weapon object
    // let go by then.
    if (!(o->flags & DCB_DEAD))
        return;
    const bool local = o == obj_Player;
    // A local player who was revived keeps the weapons at hand; everyone else who is dead here
    // starts with the respawn set.
    if (!(local && client_State.revived)) {
        if (hosting()) {
            const int32_t s = o->playerSlot;
            // The slot must still name this person as its player, or the weapons would go to
            // somebody else.
            if (s >= 0 && s < SERVER_MAX_CLIENTS && server_Slots[s].player == o)
                giveRespawnWeapons(&server_Slots[s].weapons, o, server_Slots[s].carried, server_Slots[s].clips);
        } else if (local && player_State.slots) {
            giveRespawnWeapons(player_State.slots, o, player_State.carried, player_State.clips);
            // Points at the first slot, or at nothing when the loading left that slot empty.
            o->weapon = player_State.slots->slot[0].def ? &player_State.slots->slot[0] : nullptr;
        }
    }
    if (local) {
        client_State.notPlaced = 0;
        // Used up here, so the next death brings the respawn weapons again unless another revival
        // is announced.
        client_State.revived = 0;
        player_State.crouchRequest = player_State.proneRequest = 0; // up on its feet again
        client_GameStart.objectiveIndex = 0;
        client_Send(31, 1, -1, nullptr, 0);
    }
    if (hosting())
        return;
    resetPerson(o, m);
    if (local) {
        if (o->itemDef && o->itemDef->init)
            o->itemDef->init(o);
        // Comes after the person has been moved, so the camera starts from the new place.
        camera_ResetToPlayer();
    }
}

// Only leaves a mark for the next client_OnRespawn, so it has to arrive before that message.
void client_OnRevived(ClientSlot*, const uint8_t*, int32_t) { client_State.revived = 1; }

namespace {

// A null record or a full list is passed over silently. The order of the calls is the order of the
// objectives.
void addObjective(dcb* o)
{
    ClientGameStart& g = client_GameStart;
    if (o && g.objectiveCount < CLIENT_MAX_OBJECTIVES)
        g.objectives[g.objectiveCount++] = static_cast<uint16_t>(dcb_Index(o));
}

// Stops at the pool's count or its size, whichever is lower. Empty records are skipped, so f may
// use itemDef unchecked.
template <class F> void eachObject(int32_t pool, F f)
{
    dcb* base = dcb_Pools.pool[pool];
    for (int32_t i = 0; base && i < dcb_Pools.count[pool] && i < DCB_POOL_SIZE[pool]; ++i)
        if (base[i].item && base[i].itemDef)
            f(&base[i]);
}

void byAttribute(uint32_t attrib)
{
    eachObject(2, [attrib](dcb* o) {
        if (o->itemDef->type == ITEM_BUILDING && (o->itemDef->attrib & attrib))
            addObjective(o);
    });
}

// Goes through the ids first and the pools second: all objects of the first id come before any of
// the second. An ownBase of 0 matches none of the ids used.
void byId(std::initializer_list<int32_t> ids, std::initializer_list<int32_t> pools, int32_t ownBase)
{
    for (int32_t id : ids)
        for (int32_t pool : pools)
            eachObject(pool, [id, ownBase](dcb* o) {
                if (o->itemDef->id != id)
                    return;
                addObjective(o);
                ClientGameStart& g = client_GameStart;
                // Bases have their own limit, so one is still noted when the objective list is
                // already full.
                if (id == ownBase && g.baseCount < CLIENT_MAX_BASES)
                    g.bases[g.baseCount++] = static_cast<uint16_t>(dcb_Index(o));
            });
}

} // namespace

void client_BuildObjectives(int32_t localTeam)
{
    ClientGameStart& g = client_GameStart;
    g = ClientGameStart{};
    static const int32_t kOwnBase[5] = {0, 4098, 4100, 4103, 4102};
    // Team 3 gives 4103. A team outside 1 to 4 gives 0: the bases still become objectives, but
    // none is listed as the player's own.
    const int32_t own = localTeam >= 1 && localTeam <= 4 ? kOwnBase[localTeam] : 0;
    byAttribute(ATTR_SND);
    byId({4093, 4091, 4095}, {1, 2}, 0);
    byId({4100, 4098, 4103, 4102}, {1, 2}, own);
    byId({6026, 6027, 6028, 6092, 6093}, {3}, 0);
    byAttribute(ATTR_ARMORY);
}

void client_OnEntry(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmEntry);
    client_State.notPlaced = 0;
    dcb* me = obj_Player;
    // On a host the player's placement and ammunition are left as they are.
    if (!hosting() && me) {
        me->pos.pos = at(m.x, m.y, m.z);
        me->pos.ang[0] = upperHalf(m.heading);
        me->pos.ang[1] = upperHalf(m.pitch);
        me->pos.ang[2] = upperHalf(m.roll);
        me->prevPos = me->pos;
        for (int32_t i = 0; i < GMSG_CARRIED; ++i)
            player_State.carried[i] = static_cast<int32_t>(m.rounds[i]);
    }
    // Other types gather objectives from the world's objects, so these must have arrived already.
    // Type 2 takes its list from the message.
    if (net_GameType != 2) {
        client_BuildObjectives(me ? me->team : 0);
        return;
    }
    ClientGameStart& g = client_GameStart;
    g = ClientGameStart{};
    for (int32_t i = 0; i < m.count; ++i) {
        dcb* mk = m.points[i].marker >= 0 && m.points[i].marker < DCB_POOL_SIZE[3]
            ? dcb_FromIndex(DCB_POOL_BASE[3] + m.points[i].marker)
            : nullptr;
        // A point whose marker has not been made is left out, and the following ones move up.
        if (!mk || !mk->item)
            continue;
        char key[24];
        // Zero-padded to three digits: waypoint 7 looks up STRWPNAME007.
        std::snprintf(key, sizeof key, "STRWPNAME%03i", m.points[i].waypoint);
        str_CopyCut(mk->name, text_GetMissionText("WPNames", key), sizeof mk->name);
        addObjective(mk);
    }
}
