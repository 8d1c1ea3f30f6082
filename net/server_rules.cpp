// The server's game rules (deaths, medic revives, drowning, fire missions, the flag
// position, the score board, map markers) and the small senders through which the
// world tells every client what happened.
#include <cstring>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/reclist.h"
#include "net/server.h"
#include "platform/clock.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/mount.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/rounds/blast.h"
#include "world/rounds/round.h"
#include "world/weapons/weapon.h"

// Turns events of the running world into score awards, slot changes and messages to the clients.
// The senders share one pattern: set the global filter, write a single message into
// server_SendBuf, and queue it before the next message reuses either. A death runs from
// server_ObjectDestroyed into server_PlayerDied, which picks the cause and may open a medic
// countdown that server_MedicRevive closes. Drowning and fire missions advance by one frame per
// call, while the flag position and the map markers are spread over several calls by a stored
// cursor.
FireMission server_FireMissions[SERVER_FIRE_MISSIONS] = {};
int32_t server_FireSteer = 0;
int32_t server_FireSteerX = 0, server_FireSteerY = 0;

namespace {

constexpr int32_t kFlag1 = 4091, kFlag2 = 4093, kFlagNeutral = 4095;
constexpr Fixed16 kUnit = 65536;
constexpr int32_t kDrownFrames = 2880;
constexpr uint32_t kSpecialKill3 = 0x20000, kHeadshot = 0x8000, kSpecialKill2 = 0x10000;

int32_t gameType() { return game_StartSettings.gameType; }
int32_t itemIdOf(const dcb* o) { return o && o->item && o->itemDef ? o->itemDef->id : 0; }
// A negative index becomes 0, so a message cannot tell a null or foreign object from the object at
// index 0.
uint16_t indexOf(const dcb* o)
{
    const int32_t i = dcb_Index(o);
    return static_cast<uint16_t>(i < 0 ? 0 : i);
}
bool isFlag(int32_t id) { return id == kFlag1 || id == kFlag2 || id == kFlagNeutral; }
// Scales the low 16 random bits to 0, 1 or 2: 0xFFFF * 3 >> 16 is 2, so randomOf3(4) yields 4, 5
// or 6. Codes passed here need three consecutive messages.
int32_t randomOf3(int32_t code) { return code + ((math_Random() & 0xFFFF) * 3 >> 16); }

// The message type brings its own id through M::kType. A reliable message gets send count -1 and
// any other 0. If the writer finds no room, its negative length makes server_SendMsg drop the
// message.
template <class M> void sendAll(uint8_t flags, const M& m, int32_t reliable)
{
    server_SetFilter(flags);
    server_SendMsg(M::kType, reliable, reliable ? -1 : 0, server_SendBuf,
                   gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
}
void canned(uint8_t flags, int32_t code, const dcb* a, const dcb* b, Fixed16 x = 0, Fixed16 y = 0)
{
    server_SetFilter(flags);
    server_SendMsg(SmCanned::kType, 1, -1, server_SendBuf,
                   server_PutCanned(server_SendBuf, SERVER_SEND_BUFFER, code, indexOf(a), indexOf(b), x, y));
}
void sound(int32_t kind, const char* name, const GameVector* at, uint8_t flags = SEND_IN_GAME)
{
    server_SetFilter(flags);
    server_SendMsg(SmSound::kType, 0, 0, server_SendBuf,
                   server_PutSound(server_SendBuf, SERVER_SEND_BUFFER, kind, name, at));
}

// Leaves out the local slot because the callers run the same blast directly on this machine;
// sending it there as well would apply it twice.
void blast(int32_t kind, int32_t strength, dcb* owner, const GameVector* at, Fixed16 raise, int32_t radius)
{
    server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
    server_SendMsg(SmBlast::kType, 1, -1, server_SendBuf,
                   server_PutBlast(server_SendBuf, SERVER_SEND_BUFFER, kind, strength, owner, at, raise, radius));
}

bool owns() { return net_OwnsSimulation != 0; }

} // namespace

// ---- event senders

void server_SendBlastKind0(dcb* owner, const Placement* at, int32_t radius)
{
    if (!owns() || !at)
        return;
    blast(0, radius, owner, &at->pos, 0, radius);
    dcb_BlastAt(owner, &at->pos, radius);
}

void server_SendBlastKind1(dcb* owner, const Placement* at)
{
    if (!owns() || !at)
        return;
    blast(1, 0, owner, &at->pos, 0, 0);
    dcb_FanBlastAt(owner, &at->pos);
}

void server_SendBlastKind2(dcb* owner, const Placement* at)
{
    if (!owns() || !at)
        return;
    // Works on a copy so that the caller's placement stays put. The message carries the raise as
    // its own field, so p.z must be raised only after it is queued. 0x3333 is about 0.2 of a unit.
    GameVector p = at->pos;
    blast(2, 200, owner, &p, 0x3333, 200);
    p.z += 0x3333;
    dcb_BurstAt(owner, &p, 200);
}

void server_BroadcastEffect(const GameVector* pos, int32_t effect, const SoundSet* set)
{
    if (!pos)
        return;
    // The local slot is left out because the effect and the sound are started here directly. With
    // no sound set only the effect plays.
    server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
    server_SendMsg(SmEffect::kType, 0, 0, server_SendBuf,
                   server_PutEffect(server_SendBuf, SERVER_SEND_BUFFER, pos, effect, set ? set->name : ""));
    part_SpawnEffectAt(nullptr, nullptr, pos, effect);
    if (set)
        sound_PlayPos(set, pos);
}

void server_SendObjectState(dcb* obj, int16_t state)
{
    if (!obj)
        return;
    obj->lastHostAction = plat_GetTickCount();
    SmObjectState m{};
    m.index = static_cast<int16_t>(indexOf(obj));
    m.state = state;
    sendAll(SEND_IN_GAME | SEND_NOT_LOCAL, m, 1);
}

void server_TargetDestroyed(dcb* shooter, dcb* obj)
{
    if (!owns() || !obj || !net_MultiplayerGame)
        return;
    server_SendObjectState(obj, 0);
    if (obj->itemDef && (obj->itemDef->attrib & 0x1000))
        score_Award(gameType(), shooter, SCORE_TARGET_DESTROYED, obj, 0);
}

void server_ObjectDestroyed(dcb* obj, dcb* killer)
{
    if (!owns() || !obj)
        return;
    // server_PlayerDied sends its own SmDestroyed and scores the kill itself, so a player must not
    // fall through to the general path below.
    if (obj->flags & DCB_NETPLAYER) {
        server_PlayerDied(obj);
        return;
    }
    SmDestroyed m{};
    m.index = indexOf(obj);
    sendAll(SEND_IN_GAME | SEND_NOT_LOCAL, m, 1);
    if (killer)
        score_Award(gameType(), killer, SCORE_KILL, obj, 0);
}

void server_RemoveObject(dcb* obj)
{
    if (!obj)
        return;
    SmRemove m{};
    // The index has to be read and the message queued before dcb_Free, as the object is gone
    // afterwards.
    m.index = indexOf(obj);
    sendAll(SEND_IN_GAME | SEND_NOT_LOCAL, m, 1);
    dcb_Free(obj);
}

void server_KillObjectsInBox(Fixed16 x0, Fixed16 y0, Fixed16 z0, Fixed16 x1, Fixed16 y1, Fixed16 z1)
{
    // Walks pools 0 to 2 and only sets hp to 0; nothing is sent, scored or freed here. The box
    // includes its borders, and a corner pair given in the wrong order matches nothing.
    for (int32_t pool = 0; pool <= 2; ++pool) {
        if (!dcb_Pools.pool[pool])
            continue;
        for (int32_t i = 0; i < DCB_POOL_SIZE[pool]; ++i) {
            dcb& o = dcb_Pools.pool[pool][i];
            if (!o.item || !o.itemDef)
                continue;
            const GameVector& p = o.pos.pos;
            if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1 || p.z < z0 || p.z > z1)
                continue;
            // Spares persons who are using another object, and buildings in pool 2.
            if ((pool == 0 && o.used) || (pool == 2 && o.itemDef->type == ITEM_BUILDING))
                continue;
            o.hp = 0;
        }
    }
}

void server_AnnounceSeatChange(dcb* person, dcb* vehicle)
{
    if (!owns() || !person || !vehicle)
        return;
    canned(SEND_IN_GAME, 20, person, vehicle, vehicle->pos.pos.x, vehicle->pos.pos.y);
}

void server_TransferWeapon(dcb* person, dcb* weapon)
{
    if (!owns() || !person || !weapon)
        return;
    WeaponSlots* slots = server_GetClientWeaponSlots(person);
    if (!slots)
        return;
    wpnslots_AddWeapon(slots, person, weapon);
    SmWeaponMove m{};
    m.taker = indexOf(person);
    m.item = indexOf(weapon);
    sendAll(SEND_IN_GAME | SEND_NOT_LOCAL, m, 1);
}

void server_SendDoorState(dcb* obj, int32_t door)
{
    if (!obj || !obj->itemDef)
        return;
    SmDoorState m{};
    m.building = indexOf(obj);
    m.door = static_cast<uint8_t>(door);
    // Doors count from 1 and classArea[0] is the building's first entry in items_Doors: with 10
    // there, door 3 is entry 12. The sum is unsigned, so door 0 can wrap to a huge value; the
    // tests below keep it away from the table. For an invalid door the message still goes out,
    // with state 0.
    const uint32_t entry = obj->classArea[0] + static_cast<uint32_t>(door) - 1u;
    if (door >= 1 && door <= item_DoorCount(obj->itemDef) && entry < static_cast<uint32_t>(DOOR_TABLE_SIZE))
        m.state = static_cast<int16_t>(items_Doors[entry].state);
    sendAll(SEND_IN_GAME | SEND_NOT_LOCAL, m, 1);
}

void server_FlagCaptured(dcb* player, dcb* flag)
{
    if (!owns() || !player || !flag)
        return;
    // The award and the message come first because server_RemoveObject frees the flag that both
    // refer to. In game type 7 a captured flag disappears; in the other types it goes back and can
    // be taken again.
    score_Award(gameType(), player, SCORE_FLAG_CAPTURED, flag, 0);
    canned(SEND_IN_GAME, 19, player, flag);
    if (gameType() == 7) {
        server_RemoveObject(flag);
    } else {
        if (player->carried == flag)
            player->carried = nullptr;
        flag->pos = flag->prevPos; // back where it last stood
    }
}

void server_FlagReturned(dcb* player, dcb* flag, Fixed16 x, Fixed16 y, Fixed16)
{
    if (!owns() || !flag)
        return;
    // The position comes from the caller, not from the flag. A return without a player is
    // announced too, but earns no points.
    canned(SEND_IN_GAME, 21, player, flag, x, y);
    if (player)
        score_Award(gameType(), player, SCORE_FLAG_SAVED, flag, 0);
}

void server_FlagTaken(dcb* player, dcb*) { (void)server_FindClient(player); }

void server_AnnounceFlag(dcb* flag)
{
    const int32_t id = itemIdOf(flag);
    if (!isFlag(id))
        return;
    canned(SEND_IN_GAME, id == kFlag1 ? 35 : (id == kFlag2 ? 36 : 37), flag, nullptr);
}

namespace {
// Single-player points: x 3/4 on easy, x 3/2 on hard.
int32_t byDifficulty(int32_t points)
{
    // Multiplies before dividing and drops the fraction: 5 points become 3 on easy (15 / 4) and 7
    // on hard (15 / 2).
    const int32_t d = game_StartSettings.difficulty;
    return d < 0 ? points * 3 / 4 : (d > 0 ? points * 3 / 2 : points);
}
} // namespace

void server_RecordHit(dcb* shooter, dcb* target)
{
    // Only hits by a player's body count. The award below is given in both modes, while the
    // mission statistics are kept in single player alone.
    if (!shooter || !target || !(shooter->flags & DCB_NETPLAYER))
        return;
    score_Award(gameType(), shooter, SCORE_HIT, target, 0);
    if (net_MultiplayerGame || !target->itemDef)
        return;
    // The statistics' pairs (count, points): 6 mission targets, 8 enemy persons,
    // 10 enemy vehicles, 12 other enemies, 14 friendly units; neutral ones count nothing.
    const ItemDef* d = target->itemDef;
    // The first match wins, so an evil person who is also a mission target is counted in pair 6
    // and not in pair 8.
    int32_t pair;
    if ((d->attrib & 0x1000) || (d->type == ITEM_BUILDING && (d->kind[4] & 16)))
        pair = 6;
    else if (d->attrib & ATTR_EVIL)
        pair = d->type == ITEM_PERSON ? 8 : (d->type == ITEM_VEHICLE ? 10 : 12);
    else if (d->attrib & ATTR_GOOD)
        pair = 14;
    else
        return;
    // server_GetMissionScore reads these same positions, so the pairs must stay in step with it.
    // Hitting an enemy person worth 10 on hard adds 1 to entry 8 and 15 to entry 9.
    ++server_MissionCounters[pair];
    server_MissionCounters[pair + 1] += byDifficulty(d->score);
}

void server_AddMissionPoints(int32_t, int32_t points)
{
    if (net_MultiplayerGame)
        return;
    server_MissionPoints += byDifficulty(points);
    ++server_MissionPointCount;
}

void server_BroadcastDialogLine(const char* dialog, int32_t id)
{
    SmDialogLine m{};
    str_CopyN(m.name, dialog ? dialog : "", sizeof m.name);
    m.id = static_cast<int16_t>(id);
    sendAll(SEND_IN_GAME | SEND_NOT_LOCAL, m, 1);
}

void server_SendMoverState(const char* sound, const GameVector* at)
{
    // The parameter hides the helper of the same name, hence the :: prefix.
    if (sound && at)
        ::sound(1, sound, at, SEND_IN_GAME | SEND_NOT_LOCAL);
}

// Either output pointer may be null and is then skipped. A missing person gives a null slot, so
// callers must test both results.
void server_FindClientByPlayerPair(const dcb* shooter, const dcb* victim, ClientSlot** shooterSlot,
                                   ClientSlot** victimSlot)
{
    if (shooterSlot)
        *shooterSlot = shooter ? server_FindClient(const_cast<dcb*>(shooter)) : nullptr;
    if (victimSlot)
        *victimSlot = victim ? server_FindClient(const_cast<dcb*>(victim)) : nullptr;
}

void server_RefreshClientWeapons()
{
    for (ClientSlot& s : server_Slots)
        if (s.inUse && s.state == SLOT_IN_GAME && s.player && s.player->weapon)
            weapon_StepState(s.player->weapon);
}

// ---- deaths and revives

void server_PlayerDied(dcb* victim)
{
    if (!owns() || !victim)
        return;
    // Leaving the mount comes before the slot lookup, so a victim who has no slot is dismounted as
    // well.
    if (victim->used && victim->used->itemDef) {
        const uint32_t f = victim->used->itemDef->attrib;
        mount_Apply(victim, victim->used, f & 0x8000 ? 2 : 1);
    }
    ClientSlot* s = server_FindClient(victim);
    if (!s)
        return;
    SmDestroyed d{};
    d.index = indexOf(victim);
    sendAll(SEND_IN_GAME | SEND_NOT_LOCAL, d, 1);
    const int32_t type = gameType();
    score_Award(type, victim, SCORE_DIED, nullptr, 0);
    // The wait is the session's timeout, plus 3 when the map has spawn points: a timeout of 10
    // gives 13.
    s->respawnWait = game_StartSettings.timeout + (dcb_SpawnPointCount() > 0 ? 3 : 0);
    const bool medicGame = type == 1 || type == 2 || type == 3 || type == 5 || type == 6 || type == 7 || type == 8;
    // The kill flags must be tested here, because the choice of the message further down clears
    // them. A death by either flag opens no medic countdown.
    if (medicGame && !(victim->flags & (kHeadshot | kSpecialKill2)))
        s->medicWait = 60;
    // The last hit names a killer only if it struck this very victim and its shooter still has an
    // item; a stale hit on somebody else gives no credit.
    const LastHit* hit = round_GetLastHit();
    dcb* killer = hit && hit->hit == victim && hit->shooter && hit->shooter->item ? hit->shooter : nullptr;
    // Stored as index + 1 so that 0 can mean no killer. server_MedicRevive compares in the same
    // form.
    s->checks.killer = killer ? dcb_Index(killer) + 1 : 0;
    if (killer)
        score_Award(type, killer, SCORE_KILL, victim, 0);
    SmDeathPoint at{};
    // Only the victim's slot receives this point: the killer's place, or the victim's own if there
    // is no killer.
    const dcb* where = killer ? killer : victim;
    at.x = static_cast<uint32_t>(where->pos.pos.x);
    at.y = static_cast<uint32_t>(where->pos.pos.y);
    at.z = static_cast<uint32_t>(where->pos.pos.z);
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmDeathPoint::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, at));

    // The first matching branch decides both the message code and the cause, so their order is a
    // ranking. A headshot by an opponent on a flag carrier gives code 24 and cause 8, not one of
    // the headshot codes 10 to 12.
    int32_t code = 22;
    uint8_t cause = 0;
    if (!killer) {
        // Reads the cause stored before this death, so it has to happen before deathCause is
        // overwritten below.
        if (s->checks.deathCause & 64) {
            code = 23;
            cause = 64;
        } else if (s->underwater > kDrownFrames) {
            // server_UpdateDrowning leaves the counter above the limit when it kills, and that is
            // how a drowning is recognised here.
            code = 26;
            cause = 32;
        }
    } else if (!(killer->flags & DCB_NETPLAYER)) {
        code = 22;
    } else if (killer == victim) {
        code = randomOf3(1);
        cause = 16;
    } else if (killer->team == victim->team && type != 0 && type != 4 && type != 9) {
        // Game types 0, 4 and 9 skip this branch, so there a kill with equal team numbers is
        // judged like any other.
        code = randomOf3(7);
        cause = 4;
    } else if (victim->carried && isFlag(itemIdOf(victim->carried))) {
        code = 24;
        cause = 8;
    } else if (victim->flags & kSpecialKill3) {
        code = randomOf3(32);
        victim->flags &= ~kSpecialKill3;
    } else if (victim->flags & kHeadshot) {
        code = randomOf3(10);
        cause = 1;
        victim->flags &= ~kHeadshot;
    } else if (victim->flags & kSpecialKill2) {
        code = randomOf3(13);
        cause = 2;
        victim->flags &= ~kSpecialKill2;
    } else {
        code = randomOf3(4);
    }
    // In multiplayer the deathMes setting can silence the message; the cause is recorded either
    // way.
    if (!net_MultiplayerGame || game_StartSettings.deathMes)
        canned(SEND_IN_GAME, code, victim, killer);
    s->checks.deathCause = cause;
    if (s->medicWait > 0) {
        SmRosterCountdown m{};
        m.object = indexOf(victim);
        m.seconds = static_cast<uint8_t>(s->medicWait);
        // The countdown goes only to medics of the victim's own team.
        server_SetFilter(SEND_IN_GAME | SEND_TEAM | SEND_MEDICS, nullptr, s->team);
        server_SendMsg(SmRosterCountdown::kType, 1, -1, server_SendBuf,
                       gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    }
}

void server_MedicRevive(dcb* victim, dcb* medic)
{
    ClientSlot* s = server_FindClient(victim);
    // Accepts a medic only while the countdown runs, and refuses the one who killed the victim.
    // The + 1 matches the way server_PlayerDied stores the killer.
    if (!s || s->medicWait <= 0 || !medic || s->checks.killer == dcb_Index(medic) + 1)
        return;
    s->checks.revived = 1;
    // The seconds stay 0 from the initialisation, which takes the countdown off the medics'
    // rosters.
    SmRosterCountdown m{};
    m.object = indexOf(victim);
    server_SetFilter(SEND_IN_GAME | SEND_TEAM | SEND_MEDICS, nullptr, s->team);
    server_SendMsg(SmRosterCountdown::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    if (victim->aidata) {
        // Stores the place of death as the pending position, lifted by a quarter of a unit,
        // together with the body's heading.
        victim->aidata->pendingPos = victim->pos.pos;
        victim->aidata->pendingPos.z += kUnit / 4;
        victim->aidata->pendingHeading = victim->pos.ang[0];
    }
    // The medic is kept as a plain index, unlike the killer, which is kept as index + 1.
    s->checks.medic = dcb_Index(medic);
    // Clearing the wait makes the guard above turn away a second medic for the same death.
    s->medicWait = 0;
    server_SendUpdates(s);
    server_SetFilter(SEND_TARGET, s);
    // A message without content: length 0 is valid for server_SendMsg, and only a negative length
    // is dropped.
    server_SendMsg(55, 1, -1, server_SendBuf, 0);
    canned(SEND_IN_GAME, 25, victim, medic);
    const ClientSlot* ms = server_FindClient(medic);
    errlog_Printf("medic arrived: Player:%s saved by %s", s->name, ms ? ms->name : medic->name);
}

// ---- the frame's rules

void server_UpdateDrowning()
{
    const Fixed16 water = sky_WaterLevel;
    // Nobody drowns while the world stands still (paused or frozen): those frames are not
    // counted as played by the mission's time counters either.
    if (water == 0 || server_StartDelay > 0 || obj_Paused || obj_Frozen)
        return;
    for (ClientSlot& s : server_Slots) {
        dcb* p = s.player;
        if (!s.inUse || s.state != SLOT_IN_GAME || !p || (p->flags & DCB_DEAD))
            continue;
        // A '!' in either byte exempts the player; the counter is neither raised nor reset.
        if (p->aidata && (p->aidata->byte1 == '!' || p->aidata->byte2 == '!'))
            continue;
        // A player counts as under water from half a unit below the surface: with water at 10.0,
        // from z 9.5 downward. Rising above that resets the whole count at once.
        if (p->pos.pos.z > water - kUnit / 2) {
            // The surfacing sound needs at least 61 frames under water, so a short dip stays
            // silent.
            if (s.underwater >= 61 && server_HostPlays)
                sound(1, "surface", &p->pos.pos);
            s.underwater = 0;
            continue;
        }
        ++s.underwater;
        // The warnings are 192 frames apart, and the last comes 192 frames before the limit of
        // 2880. Death follows on frame 2881.
        if (s.underwater == 2304 || s.underwater == 2496 || s.underwater == 2688)
            sound(1, "drownwarn", &p->pos.pos);
        if (s.underwater > kDrownFrames) {
            // Clears any earlier killer before the death is raised. The underwater count is left
            // standing for server_PlayerDied to read.
            s.checks.killer = 0;
            p->deathAnim = dcb_PickDeathAnim(p, 0, 0, 5);
            p->hp = -1;
            if (p->event)
                p->event(p, 0, 0);
        }
    }
}

int32_t server_FireMissionRequest(ClientSlot* s)
{
    if (!s || !s->player || server_FireMissionCount <= 0)
        return 0;
    // Takes the first idle entry. If all are running, the request fails with 0 and the shared
    // allowance is not spent.
    for (FireMission& f : server_FireMissions)
        if (f.countdown <= 0) {
            // The mission starts out aimed at the requester's own position and runs for 1280
            // frames; steering can move it meanwhile.
            f = {static_cast<uint32_t>(indexOf(s->player)), s->player->pos.pos.x, s->player->pos.pos.y, 1280};
            --server_FireMissionCount;
            return 1;
        }
    return 0;
}

void server_UpdateFireMissions()
{
    for (FireMission& f : server_FireMissions) {
        if (f.countdown <= 0)
            continue;
        --f.countdown;
        if (server_FireSteer > 0) {
            // One unit a frame toward the steering point, on each axis.
            auto step = [](int32_t& v, int32_t to) {
                // The difference is taken in 64 bits because two distant 32-bit coordinates could
                // overflow. The last step is the exact remainder, so the target does not
                // overshoot: 2.5 units take three frames, 1, 1 and 0.5.
                const int64_t d = static_cast<int64_t>(to) - v;
                v += d > kUnit ? kUnit : (d < -kUnit ? -kUnit : static_cast<int32_t>(d));
            };
            step(f.x, server_FireSteerX);
            step(f.y, server_FireSteerY);
        }
        // The height is looked up after the steering step, so sound and impact sit on the ground
        // at the new place.
        GameVector at{f.x, f.y, polytrn_GetHeight(f.x, f.y)};
        // The warning sounds once, 107 frames before impact, and over water it is lifted to at
        // least a quarter of a unit above the surface.
        if (f.countdown == 107) {
            GameVector s = at;
            s.z += kUnit / 10;
            if (sky_WaterLevel && s.z < sky_WaterLevel + kUnit / 4)
                s.z = sky_WaterLevel + kUnit / 4;
            sound(1, "incoming", &s);
        }
        if (f.countdown == 0) {
            dcb* owner = dcb_FromIndex(static_cast<int32_t>(f.owner));
            // The message takes the unraised point plus the raise; the local burst needs the raise
            // added first, as in server_SendBlastKind2.
            blast(2, 200, owner, &at, 0x3333, 200);
            at.z += 0x3333;
            dcb_BurstAt(owner, &at, 200);
        }
    }
    // Lowered once per frame after all missions have moved, so a value of 5 steers every running
    // mission for five frames.
    if (server_FireSteer > 0)
        --server_FireSteer;
}

void server_SendFlagPosition()
{
    // Remembers where the last search stopped, so that successive calls take turns among the
    // flags: with flags at 3 and 9 they send 3, 9, then 3 again. The try limit ends the search
    // after one full round when there is no flag.
    static int32_t next = 0;
    if (!owns() || gameType() != 7 || !dcb_Pools.pool[1])
        return;
    for (int32_t tries = 0; tries < DCB_POOL_SIZE[1]; ++tries) {
        const int32_t i = next;
        next = next + 1 >= DCB_POOL_SIZE[1] ? 0 : next + 1;
        const dcb& o = dcb_Pools.pool[1][i];
        if (!isFlag(itemIdOf(&o)))
            continue;
        server_SetFilter(SEND_IN_GAME);
        server_SendMsg(SmFlagPosition::kType, 0, 0, server_SendBuf,
                       server_PutFlagPosition(server_SendBuf, SERVER_SEND_BUFFER, &o));
        return;
    }
}

void server_SendScoreBoard()
{
    // The member counts are rebuilt from the slots on each call, before the board is written. The
    // range test on the team protects the array index.
    for (ServerTeam& t : server_Teams)
        t.members = 0;
    for (const ClientSlot& s : server_Slots)
        if (s.inUse && s.state == SLOT_IN_GAME && s.team >= 0 && s.team < SERVER_TEAMS)
            ++server_Teams[s.team].members;
    server_SetFilter(SEND_IN_GAME);
    server_SendMsg(SmScoreBoard::kType, 0, 0, server_SendBuf, server_PutScoreBoard(server_SendBuf, SERVER_SEND_BUFFER));
}

void server_SendMapMarkers(ClientSlot* s)
{
    if (!s || !s->inUse || s->state != SLOT_IN_GAME)
        return;
    // Each call covers every fourth index, so four calls visit them all: quarter 1 takes 1, 5, 9
    // and so on. The cursor is kept per slot, so clients advance independently.
    const int32_t quarter = s->markerQuarter & 3;
    s->markerQuarter = static_cast<uint8_t>((quarter + 1) & 3);
    const int32_t team = s->team;
    for (int32_t i = quarter; i < DCB_POOL_BASE[3]; i += 4) {
        const dcb* o = dcb_FromIndex(i);
        if (!o || !o->item || !o->itemDef)
            continue;
        SmMapMarker m{};
        m.index = static_cast<uint16_t>(i);
        if (dcb_PoolOf(o) == 0 && net_MultiplayerGame) {
            // In multiplayer a client is told only about persons of its own team.
            if (o->team != team)
                continue;
            m.kind = static_cast<uint8_t>(o->charClass == 5 || o->charClass == 6 ? 9 : 5);
            m.flags = static_cast<uint8_t>(o->flags & DCB_DEAD ? 1 : 0);
            const ClientSlot* os = server_FindClient(const_cast<dcb*>(o));
            // Marks a teammate whose medic countdown is running.
            if (os && os->medicWait > 0)
                m.flags |= 0x80;
        } else if (dcb_PoolOf(o) == 0) {
            // Single player: every other person while the GPS icons are on; 2 shows
            // them all alike. Bit 3 an alerted person, bit 4 one with a target.
            const int32_t gps = game_StartSettings.gpsIcons;
            if (!gps || o == s->player)
                continue;
            const bool dead = (o->flags & DCB_DEAD) != 0;
            m.kind = static_cast<uint8_t>(gps == 2 || dead ? 5 : o->mapMarker);
            // Bit 2 is set for a person without a map marker of its own. A living one like that,
            // alerted and with a target, gets 4 + 8 + 16 = 28.
            m.flags = static_cast<uint8_t>((dead ? 1 : 0) | (o->mapMarker ? 0 : 4));
            if (o->aidata) {
                m.flags |= o->aidata->alert ? 8 : 0;
                m.flags |= o->aidata->target ? 16 : 0;
            }
        } else {
            // Objects outside pool 0 get their kind from server_MarkerKind; 0 means that nothing
            // is shown.
            const int32_t kind = server_MarkerKind(o);
            if (!kind)
                continue;
            m.kind = static_cast<uint8_t>(kind);
        }
        server_SetFilter(SEND_TARGET, s);
        server_SendMsg(SmMapMarker::kType, 0, 0, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    }
}
