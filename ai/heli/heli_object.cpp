/*
 * Keeps the state of every helicopter and drives it through set-up, events, target queries,
 * destruction, repair, signatures and network records. State lives in one table indexed by
 * dcb_Index, while the controls, the missile warning and the two weapon states are single copies
 * shared by the whole program. heli_Event takes in hits and destruction and, for the local
 * player's helicopter, runs the periodic think: rearming, flares, the lock and mission notes.
 * heli_SendObjectData sends out a lost lock, a loadout or damage, and heli_NetState writes and
 * reads the records field by field. After heli_ResetAll, heli_Init has to set a helicopter up
 * again.
 */
#include "ai/heli/heli.h"
#include "ai/core/ai_combat.h"
#include "ai/heli/farp.h"
#include "ai/heli/wingman.h"
#include "ai/vehicles/aiveh.h"

#include "ai/heli/heli_internal.h"
#include "ai/heli/heli_state.h"
#include "ai/heli/heliblock.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/marks/shadow.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/rounds/blast.h"
#include "world/rounds/round.h"
#include "world/weapons/weapon.h"

#include <algorithm>
#include <cstring>

PilotControls heli_Controls;
HeliGlobals heli_Globals;
bool heli_FlyLocally = false;

namespace {

constexpr Fixed16 kUnit = 65536;

// One slot per object index, so heli_Init must clear what an earlier user of the slot left.
HeliState g_state[DCB_TOTAL];
WeaponState g_current, g_flare;

// Bounded little-endian items of the network record.
struct Cursor {
    // A reference to the caller's own pointer, so each item moves the cursor the caller sees.
    uint8_t*& at;
    uint8_t* end;
    // The two tests differ by one byte: with 4 bytes left, put of a 32-bit value fails while get
    // succeeds.
    bool fits(int32_t n) const { return at && end && end - at > n; }
    bool has(int32_t n) const { return at && end && end - at >= n; }
    template <class T> bool put(T v)
    {
        // An item is stored only while the cursor after it stays below the end.
        if (!fits(static_cast<int32_t>(sizeof(T))))
            return false;
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        // Low byte first: a 16-bit -2 goes out as FE, FF.
        for (size_t i = 0; i < sizeof(T); ++i)
            *at++ = static_cast<uint8_t>(u >> (8 * i));
        return true;
    }
    template <class T> bool get(T* v)
    {
        if (!has(static_cast<int32_t>(sizeof(T))))
            return false;
        std::make_unsigned_t<T> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u = static_cast<std::make_unsigned_t<T>>(u | static_cast<std::make_unsigned_t<T>>(*at++) << (8 * i));
        *v = static_cast<T>(u);
        return true;
    }
};

int32_t sendCount()
{
    // A rate of 10 gives 31 and a rate of 31 gives 10; above 310 the division yields 0. The test
    // keeps a zero rate out of the divisor.
    return client_UpdateRate > 0 ? 310000 / (client_UpdateRate * 1000) : 0;
}

// Every point of the helicopter's path whose marker it lies within counts as reached.
void notePathPoints(const dcb* o)
{
    const Aidata* a = o->aidata;
    if (!a || !a->followPath || (o->team != 1 && o->team != 2) || !dcb_Pools.pool[3])
        return;
    const BmsPath* path = bms_GetPath(a->path);
    if (!path)
        return;
    const uint32_t n = std::min<uint32_t>(path->count, BMS_PATH_POINTS);
    for (uint32_t i = 0; i < n; ++i) {
        if (path->marker[i] >= static_cast<uint32_t>(DCB_POOL_SIZE[3]))
            continue;
        const dcb* m = &dcb_Pools.pool[3][path->marker[i]];
        // Widened to 64 bits because the difference of two 32-bit coordinates can overflow.
        const int64_t dx = std::llabs(int64_t(m->pos.pos.x) - o->pos.pos.x);
        const int64_t dy = std::llabs(int64_t(m->pos.pos.y) - o->pos.pos.y);
        const int64_t r = m->radius;
        // The distance is estimated as the longer side plus half the shorter: sides of 300 and 400
        // give 550 against a true 500. It runs long, so a point just inside the radius may not
        // count yet.
        if (dx > r || dy > r || std::max(dx, dy) + std::min(dx, dy) / 2 > r)
            continue;
        event_SetGroupFlag(o->group, a->path, static_cast<int32_t>(i));
        event_SetObjectFlag(static_cast<int32_t>(o->missionId), a->path, static_cast<int32_t>(i));
    }
}

void think(dcb* o, HeliState* h)
{
    o->thinkDelay = 8;
    if (!o->itemDef || !o->itemDef->model)
        return;
    // Starting at zero gives a model with no point below its origin a clearance of 0; a lowest
    // point at -1.5 units gives 1.5.
    Fixed16 low = 0;
    const ModelRecord* m = o->itemDef->model;
    for (int32_t i = 0; m->header.points && i < m->header.pointCount; ++i)
        low = std::min(low, m->header.points[i].pos[2]);
    h->groundClearance = low < 0 ? -low : low;
    obj_GroundHeight(o, 0, 0, 2 * kUnit, kUnit, 0);
    // The rearming point: entered when parked with the engine off, a touchdown
    // service once per landing, and the pad given up on lifting off.
    const bool landed = (h->heliFlags & HELI_LANDED) && (h->heliFlags & HELI_GEAR_DOWN);
    const bool still = std::abs(o->velocity.x) < kUnit && std::abs(o->velocity.y) < kUnit &&
                       std::abs(o->velocity.z) < kUnit;
    if (!(o->flags & DCB_DEAD) && landed && still) {
        if (!(h->heliFlags & HELI_ENGINE))
            farp_TryEnter(o);
        if (!(h->heliFlags & HELI_FARP_LATCH) && farp_PadDistance(o) < 0x1800) {
            farp_QuickService(o);
            h->heliFlags |= HELI_FARP_LATCH;
        }
    }
    if (!(h->heliFlags & HELI_LANDED) && (h->heliFlags & HELI_FARP_LATCH)) {
        h->heliFlags &= ~HELI_FARP_LATCH;
        farp_ReleasePad(o);
    }
    HeliGlobals& g = heli_Globals;
    const uint32_t now = obj_WorldUpdateCounter;
    // heli_WarnMissile sets 31 and each think takes off 8, so one warning lasts four thinks: 23,
    // 15, 7, 0. A new warning starts the count over.
    if (g.missileWarning != 0) {
        if (g.warningSet)
            sound_StartLoop(o, g.warningSet, &o->pos.pos, 254, 8, 65536, 0xFFFF, nullptr);
        g.missileWarning = std::max(0, g.missileWarning - o->thinkDelay);
        // Flares are requested in pairs more than 12 updates apart, and only within 93 updates of
        // firstFlare. A longer warning gets no more until it has run down to zero and firstFlare
        // is reset below. The unsigned differences stay right when the counter wraps.
        if (now - g.lastFlare > 12) {
            g.lastFlare = now;
            if (g.firstFlare == 0)
                g.firstFlare = now;
            if (now - g.firstFlare < 93) {
                weapon_RequestFire(&g_flare);
                weapon_RequestFire(&g_flare);
            }
        }
    }
    if (g.missileWarning == 0)
        g.firstFlare = 0;
    Aidata* ad = o->aidata;
    dcb* locked = ad && ad->target ? ad->target : nullptr;
    if (locked && (!locked->item || (locked->flags & DCB_DEAD))) {
        // A target that left the world or died loses the lock.
        ad->target = nullptr;
        // Pointer and flag are cleared before the send, because a kind 1 record is written from
        // the current target and has to say -1 here.
        ad->flags &= ~0x2u;
        if (net_MultiplayerGame)
            heli_SendObjectData(o, 1);
        locked = nullptr;
    }
    // Without a lock the last target still counts as engaged, as long as it has an item.
    dcb* t = locked ? locked : h->lastTarget;
    if (t && t->item) {
        event_NoteGroupEngagedGroup(o->group, t->group);
        event_NoteObjectEngagedGroup(o->missionId, t->group);
        event_NoteGroupEngagedObject(o->group, t->missionId);
        event_NoteObjectEngagedObject(o->missionId, t->missionId);
    }
    notePathPoints(o);
}

} // namespace

HeliState* heli_State(const dcb* o)
{
    // An object with a negative index has no state, so callers must test the result for null.
    const int32_t i = dcb_Index(o);
    return i < 0 ? nullptr : &g_state[i];
}

// The hp tested is the player's, not the helicopter's, so this can still hold for a helicopter
// whose own hit points are zero.
bool heli_IsPlayers(const dcb* o) { return o && obj_Player && obj_Player->used == o && obj_Player->hp > 0; }

dcb* heli_PlayerHeli()
{
    // The event function identifies a helicopter, since the player may be using another kind of
    // object. Unlike heli_IsPlayers, this does not ask for a living player.
    dcb* u = obj_Player ? obj_Player->used : nullptr;
    return u && u->itemDef && u->itemDef->event == heli_Event ? u : nullptr;
}

WeaponState* heli_CurrentWeapon() { return &g_current; }
WeaponState* heli_FlareWeapon() { return &g_flare; }

void heli_ClearControls()
{
    PilotControls& c = heli_Controls;
    c.mode = c.command = 0;
    // Only these two key bits are dropped; the other keys, inputMode and collectiveStep keep their
    // values.
    c.keys &= ~0x50u;
    c.pitch = c.roll = c.collective = c.rudder = c.lookPitch = c.lookTurn = 0;
}

void heli_ResetAll()
{
    std::memset(g_state, 0, sizeof g_state);
    g_current = WeaponState{};
    g_flare = WeaponState{};
    heli_Controls = PilotControls{};
    // This also clears keptLoadout, so the next heli_Init takes its loadout from the mission or
    // the defaults.
    heli_Globals = HeliGlobals{};
    heli_TargetingMode = 4;
    heli_AllCategories = 0;
    heli_FlyLocally = false;
    heli_ResetTargeting();
}

const SoundSet* heli_Sound(const char* name)
{
    // A named set wins over one of the same name in the mission's trigger file.
    const int32_t n = sound_NamedIndex(name);
    if (n >= 0 && sound_Named[n])
        return sound_Named[n];
    return sndtrig_FindSet(name, sound_MissionTriggerFile());
}

void heli_Voice(const dcb* o, const char* name)
{
    if (heli_IsPlayers(o))
        sound_QueueVoice(obj_Player, heli_Sound(name));
}

void heli_PlayAt(const dcb* o, const char* name)
{
    const GameVector at = o->pos.pos;
    sound_PlayAt(heli_Sound(name), &at, o);
}

void heli_Init(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // The common set-up (bms_SetupDcb) ran before the class init, as for every class.
    *h = HeliState{};
    // The start flags are 0x4181F; the low bit of showgun adds 0x2000 and makes them 0x4381F.
    h->heliFlags = 0x4381F & ~0x2000u;
    if (config_Block.showgun & 1)
        h->heliFlags |= 0x2000;
    heli_Controls.collectiveStep = 0;
    o->group = 1;
    group_CountLiving();
    o->pos.ang[1] = 0;
    h->lastOrtho = obj_WorldUpdateCounter;
    h->flares = 200;
    h->gearDoors = h->gear = h->gearB = h->bayDoors = 65535;
    h->selectedKind = 6;
    h->currentWeapon = weapon_FindByName("WPN_20MM");
    // Loadout: the mission's file or the defaults, for the helicopter the mission places.
    if (!heli_Globals.keptLoadout) {
        if (bms_Header.loadout[0])
            heli_LoadLoadout(o, bms_Header.loadout);
        else
            heli_SetDefaultLoadout(o, 0);
    }
    // The allowances run again after the multiplayer step, so whatever loadout that step leaves
    // passes through them too.
    heli_ApplyAllowances(o);
    heli_ApplyMultiplayerLoadout(o);
    heli_ApplyAllowances(o);
    h->displacement = {};
    o->velocity = {};
    o->spin[0] = o->spin[1] = o->spin[2] = 0;
    // The position is read back from the last column of the freshly built matrix. netPlacement and
    // aimPoint copy that position, so they have to come after it.
    dcb_BuildMatrix(&o->matrix, o);
    o->flags |= DCB_STATIC;
    o->pos.pos = {o->matrix.m[0][3], o->matrix.m[1][3], o->matrix.m[2][3]};
    h->netPlacement = o->pos;
    h->aimPoint = o->pos.pos;
    // Shadow and light are made only when absent, so a second init does not add another. The light
    // starts dark.
    if (!o->shadow)
        o->shadow = shadow_AddCaster(o, 0);
    if (!o->light) {
        o->light = light_Create(&o->pos.pos, 8 * kUnit, 0xFFC0C0C0u, 1, -1);
        if (o->light)
            light_SetIntensity(o->light, 0.0f);
    }
    if (heli_IsPlayers(o)) {
        player_State.flash[PLAYER_FLASH_A] = 0;
        heli_Globals.missileWarning = 0;
        heli_Globals.lastFlare = heli_Globals.firstFlare = 0;
    }
    heli_Globals.warningSet = heli_Sound("LPLOCKONME");
    // A client tells the host what its own helicopter carries and how it stands.
    const bool ownClient = net_MultiplayerGame && !net_OwnsSimulation && heli_IsPlayers(o);
    if (ownClient)
        heli_SendObjectData(o, 2);
    // A kind 3 record carries hit points and damage flags, so it goes out only after both are set;
    // the kind 2 loadout above needs neither.
    dcb_SetStartHitPoints(o);
    h->damageFlags = 0;
    if (ownClient)
        heli_SendObjectData(o, 3);
}

void heli_WarnMissile(const dcb* target)
{
    // The null test matters: heli_PlayerHeli returns null when the player flies no helicopter,
    // which would match a null target.
    if (target && target == heli_PlayerHeli())
        heli_Globals.missileWarning = 31;
}

void heli_Event(dcb* o, int32_t code, int32_t)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // A hit only updates the player's cockpit feedback; hit points are not changed here. A damage
    // of 10 becomes a strength of 640.
    if (code == 1) {
        if (heli_IsPlayers(o)) {
            const LastHit* hit = round_GetLastHit();
            heliblock_Local.impactPulse = 255;
            if (hit) {
                heliblock_Local.impactDirection = hit->ang[0];
                heliblock_Local.impactStrength = static_cast<int32_t>(static_cast<uint32_t>(hit->damage) << 6);
            }
        }
        return;
    }
    if (code == 4) {
        // Asked before the destruction, so the block is cleared even if heli_Destroy ends the
        // player's use of the helicopter.
        const bool players = heli_IsPlayers(o);
        heli_Destroy(o);
        if (players)
            heliblock_Clear();
    }
    if (!heli_IsPlayers(o) || !net_LocalPlayerExists) {
        o->thinkDelay = 8;
        return;
    }
    think(o, h);
}

void heli_TargetQuery(dcb* o, int32_t, Placement* point, dcb** target)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // The angles come from the one shared sight, the position from this helicopter's own aim
    // point.
    if (point) {
        *point = *heli_SightPlacement();
        point->pos = h->aimPoint;
    }
    if (target) {
        dcb* locked = o->aidata ? o->aidata->target : nullptr;
        *target = locked ? locked : h->lastTarget;
    }
}

dcb* heli_TargetQuery()
{
    dcb* o = heli_PlayerHeli();
    if (!o)
        return nullptr;
    // Stays null when the helicopter has no state, since the query then returns without writing.
    dcb* t = nullptr;
    heli_TargetQuery(o, 0, nullptr, &t);
    return t;
}

void heli_Destroy(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h || (o->flags & DCB_DEAD))
        return;
    // The second argument is 1 above the ground and 0 at or below it.
    aiveh_DestroyHeli(o, ai_GroundHeight(o, 0) < o->pos.pos.z ? 1 : 0, 0);
    part_SpawnEffectAt(o, nullptr, &o->pos.pos, part_FindEffect("Effect_AirExp"));
    dcb_ClearScars(o);
    o->flags |= 0x10C;
    o->hp = 0;
    h->damageFlags = HELI_DMG_DESTROYED;
    if (net_OwnsSimulation) {
        server_SendObjectState(o, 0);
        // Zero means no time is recorded yet, so a counter of zero is stored as 1, and an earlier
        // time is kept.
        if (!o->destroyTime)
            o->destroyTime = obj_WorldUpdateCounter ? obj_WorldUpdateCounter : 1;
    }
    farp_Leave(o);
    if (heli_IsPlayers(o)) {
        wingman_CloseMenu(o);
        heli_Controls.inputMode = 0;
        heliblock_Clear();
    }
}

void heli_Repair(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    const int16_t before = o->hp;
    dcb_SetStartHitPoints(o);
    h->damageFlags = 0;
    if (o->hp > before)
        heli_Voice(o, "FARP_REPAIRDONE");
}

void heli_UpdateSignatures(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // Radar (r) and heat (t) start at 300 each. Firing makes them 800 and 400, wings 450 and 450,
    // both together 950 and 550.
    int32_t r = 300, t = 300;
    // Read before the decrement, so a countdown of 1 still counts now. Each call takes one off; an
    // extra call would shorten the effect.
    const bool counting = h->firedCountdown != 0;
    if (counting) {
        --h->firedCountdown;
        r = 800;
        t = 400;
    }
    const bool wings = (h->heliFlags & HELI_WINGS) != 0;
    if (wings) {
        r = counting ? 950 : 450;
        t = counting ? 550 : 450;
    }
    if (h->heliFlags & HELI_BAYS_OPEN) {
        r += wings ? 50 : 100;
        t += wings ? 50 : 100;
    }
    if (h->heliFlags & HELI_GEAR_DOWN) {
        r += 50;
        t += 50;
    }
    // Radar grows with height over ground or water, whichever is higher: nothing up to 10 units,
    // 200 at 60 and the full 400 from 110.
    const Fixed16 floor = std::max(polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y), sky_Env.waterLevel);
    const int32_t above = (o->pos.pos.z - floor) >> 16;
    if (4 * above - 40 > 0)
        r += std::min(4 * above - 40, 400);
    // Absolute height adds a second share: 150 at 120 units and the full 400 from 137.
    const int32_t high = ((o->pos.pos.z >> 16) - 110) * 15;
    if (high > 0)
        r += std::min(high, 400);
    o->heatSig = static_cast<uint16_t>(t);
    // The parts can add up to 950 + 50 + 50 + 400 + 400 = 1850, hence the cap.
    o->radarSig = static_cast<uint16_t>(std::min(r, 1500));
}

void heli_SetCinematicState(Fixed16 height)
{
    dcb* o = heli_PlayerHeli();
    HeliState* h = heli_State(o);
    if (!h)
        return;
    h->collectiveTarget = 0;
    h->damageFlags = 0;
    o->hp = 16384;
    // Linear in height: 20 units give 0, 160 give 4096 and 300 give 8192.
    h->collective = ((static_cast<int32_t>((int64_t(height) - 160 * kUnit) / 140)) >> 4) + 4096;
    h->heliFlags = (h->heliFlags & ~(HELI_GEAR_DOWN | HELI_BAYS_OPEN | HELI_COLL_AXIS)) | HELI_ENGINE;
}

void heli_SendObjectData(dcb* o, int32_t kind)
{
    if (!net_MultiplayerGame || !o)
        return;
    uint8_t buf[1024];
    // The host sends for any helicopter; a client sends only for the one its own player flies.
    if (net_OwnsSimulation) {
        const int32_t n = server_PackObjectData(buf, sizeof buf, o, kind);
        if (n > 0) {
            server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
            server_SendMsg(18, 1, sendCount(), buf, n);
        }
    } else if (net_LocalPlayerExists && heli_IsPlayers(o)) {
        const int32_t n = client_PackObjectData(buf, sizeof buf, o, kind);
        if (n > 0)
            client_Send(10, 1, sendCount(), buf, n);
    }
}

// Modes 1 and 3 write, 2 and 4 read. Kind 0 is motion, 1 the target, 2 the loadout and 3 damage;
// reading must follow the order of writing exactly. A record cut short is dropped with a result of
// 0.
int32_t heli_NetState(ObjNetContext* c)
{
    if (!c || !c->object)
        return -1;
    dcb* o = c->object;
    HeliState* h = heli_State(o);
    if (!h)
        return -1;
    Cursor cur{c->cursor, c->end};
    const uint32_t kind = c->flags;
    const bool writing = c->mode == 1 || c->mode == 3;
    const bool reading = c->mode == 2 || c->mode == 4;
    if (!writing && !reading)
        return -1;
    if (writing) {
        switch (kind) {
        case 0: {
            if (game_EndCode != 0 || (o->flags & DCB_DEAD))
                return -1;
            cur.put<int32_t>(o->matrix.m[0][3]);
            cur.put<int32_t>(o->matrix.m[1][3]);
            cur.put<int32_t>(o->matrix.m[2][3]);
            // Only the top byte of each angle travels: 0x12345678 comes back as 0x12000000.
            for (int32_t i = 0; i < 3; ++i)
                cur.put<uint8_t>(static_cast<uint8_t>(o->pos.ang[i] >> 24));
            cur.put<int32_t>(o->velocity.x);
            cur.put<int32_t>(o->velocity.y);
            cur.put<int32_t>(o->velocity.z);
            cur.put<uint32_t>(h->heliFlags);
            // Each half is cut to 16 bits first, so a negative yaw cannot spill into the pitch.
            cur.put<uint32_t>(uint32_t(uint16_t(h->gunPitch)) << 16 | uint16_t(h->gunYaw));
            // The aim point travels in whole units: 12.75 arrives as 12.
            cur.put<int16_t>(static_cast<int16_t>(h->aimPoint.x >> 16));
            cur.put<int16_t>(static_cast<int16_t>(h->aimPoint.y >> 16));
            cur.put<int16_t>(static_cast<int16_t>(h->aimPoint.z >> 16));
            if (!net_OwnsSimulation) {
                // The report is cleared only once it is in the record.
                if (cur.put<uint16_t>(heli_Globals.damageReport))
                    heli_Globals.damageReport = 0;
            }
            return 0;
        }
        case 1: {
            dcb* t = o->aidata ? o->aidata->target : nullptr;
            cur.put<int32_t>(t ? dcb_Index(t) : -1);
            return 0;
        }
        case 2:
            cur.put<uint16_t>(h->cannonRounds);
            if (cur.has(HELI_STATIONS)) {
                std::memcpy(c->cursor, h->stations, HELI_STATIONS);
                c->cursor += HELI_STATIONS;
            }
            return 0;
        case 3:
            cur.put<int16_t>(o->hp);
            cur.put<uint16_t>(h->damageFlags);
            return 0;
        default:
            return -1;
        }
    }
    ClientSlot* from = c->slot;
    switch (kind) {
    case 0: {
        if ((o->flags & DCB_DEAD) || game_EndCode != 0)
            return 0;
        int32_t px, py, pz, vx, vy, vz;
        uint8_t a[3];
        uint32_t flags, gun;
        int16_t ax, ay, az;
        // All fields are read before the first is applied, so a short record leaves the helicopter
        // unchanged.
        if (!cur.get(&px) || !cur.get(&py) || !cur.get(&pz) || !cur.get(&a[0]) || !cur.get(&a[1]) || !cur.get(&a[2]) ||
            !cur.get(&vx) || !cur.get(&vy) || !cur.get(&vz) || !cur.get(&flags) || !cur.get(&gun) || !cur.get(&ax) ||
            !cur.get(&ay) || !cur.get(&az))
            return 0;
        o->flags &= ~DCB_INACTIVE;
        // The placement is parked in netPlacement and the object's own position stays as it is,
        // while the velocity takes effect at once.
        h->netPlacement.pos = {px, py, pz};
        for (int32_t i = 0; i < 3; ++i)
            h->netPlacement.ang[i] = uint32_t(a[i]) << 24;
        o->velocity = {vx, vy, vz};
        h->heliFlags = flags;
        h->gunYaw = static_cast<int16_t>(gun & 0xFFFF);
        h->gunPitch = static_cast<int16_t>(gun >> 16);
        h->aimPoint = {int32_t(uint32_t(ax) << 16), int32_t(uint32_t(ay) << 16), int32_t(uint32_t(az) << 16)};
        uint16_t report = 0;
        // Only the client that flies the helicopter reports its damage.
        const bool owner = from && from->player && from->player->used == o;
        // Only a client's record ends with a report. The host reads it before testing the owner,
        // so the cursor passes it either way. A report of 30 takes 100 hit points to 70; 130 takes
        // them to 0.
        if (net_OwnsSimulation && cur.get(&report) && owner && !(o->flags & 0x40000000u) && report)
            o->hp = static_cast<int16_t>(std::max(0, o->hp - int32_t(report)));
        return 0;
    }
    case 1: {
        int32_t index = -1;
        if (!cur.get(&index))
            return 0;
        // The local player's own lock is not overwritten from the network.
        if (!heli_IsPlayers(o) && o->aidata)
            o->aidata->target = index < 0 ? nullptr : dcb_FromIndex(index);
        if (net_OwnsSimulation && from) {
            uint8_t buf[1024];
            const int32_t n = server_PackObjectData(buf, sizeof buf, o, 1);
            if (n > 0) {
                server_SetFilter(SEND_NOT_TARGET | SEND_IN_GAME | SEND_NOT_LOCAL, from);
                server_SendMsg(18, 1, sendCount(), buf, n);
            }
        }
        return 0;
    }
    case 2:
    case 3: {
        // Unlike in kind 0, a record that comes without a slot is accepted as the owner's.
        const bool owner = !from || (from->player && from->player->used == o);
        if (kind == 2) {
            uint16_t rounds = 0;
            if (!cur.get(&rounds) || !cur.has(HELI_STATIONS))
                return 0;
            if (owner) {
                h->cannonRounds = rounds;
                std::memcpy(h->stations, c->cursor, HELI_STATIONS);
            }
            // The stations are skipped even when they are not taken, to keep the cursor in step.
            c->cursor += HELI_STATIONS;
            if (owner)
                heli_ApplyAllowances(o);
        } else {
            int16_t hp = 0;
            uint16_t dmg = 0;
            if (!cur.get(&hp) || !cur.get(&dmg))
                return 0;
            // The host keeps its own hit points for a helicopter the sender does not fly.
            if (owner) {
                o->hp = hp;
                h->damageFlags = dmg;
            }
        }
        // Where a target is passed on to the others, this answer goes to the sender, repacked from
        // what the host now holds after the allowances.
        if (net_OwnsSimulation && from && owner) {
            uint8_t buf[1024];
            const int32_t n = server_PackObjectData(buf, sizeof buf, o, static_cast<int32_t>(kind));
            if (n > 0) {
                server_SetFilter(SEND_TARGET, from);
                server_SendMsg(18, 1, -1, buf, n);
            }
        }
        return 0;
    }
    default:
        return -1;
    }
}
