// The server's bounded payload writers: each fills its catalogue record from the
// world and the slots and writes it with the catalogue's writer, which stores no
// field past the room and answers -1 when the payload does not fit.
#include <cstring>
#include <utility>

#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/server.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace {

// Keeps the upper 16 bits of a 32-bit angle, so 0x40000000 becomes 0x4000; the lower half is lost.
int16_t half(BinAngle a) { return static_cast<int16_t>(a >> 16); }

// References travel one higher than the record index so that 0 can mean no object: index 0 is sent
// as 1, and a negative result from dcb_Index as 0.
uint16_t plus1(const dcb* o)
{
    const int32_t i = dcb_Index(o);
    return static_cast<uint16_t>(i < 0 ? 0 : i + 1);
}

// A missing object and an object without an item definition both give 0, so server_MarkerKind can
// take either.
int32_t itemId(const dcb* o) { return o && o->itemDef ? o->itemDef->id : 0; }

// Once this returns true, o and o->itemDef can be dereferenced without another check; the put
// functions below rely on that after their early exits.
bool inUse(const dcb* o) { return o && o->item != 0 && o->itemDef; }

// Bit n - 1 stands for door n being open.
uint32_t doorBits(const dcb* o)
{
    ItemDef* d = o->itemDef;
    if (!d || d->type != ITEM_BUILDING || !(d->attrib & ATTR_DOOR))
        return 0;
    // The first class word of a building is the index of its first entry in items_Doors; its other
    // doors follow in sequence.
    const uint32_t first = o->classArea[0];
    uint32_t bits = 0;
    // The cap of 32 matches the width of the result, as shifting a 32-bit value by 32 or more is
    // undefined.
    for (uint32_t door = 0; door < item_DoorCount(d) && door < 32; ++door) {
        // The index is unsigned, so a negative stored value turns into a huge one and fails the
        // table bound. The building test skips entries that belong to another object. With first
        // at 10 and entries 10 and 12 in state 2, the result is binary 101, or 5.
        const uint32_t e = first + door;
        if (e < static_cast<uint32_t>(DOOR_TABLE_SIZE) && items_Doors[e].building == o && items_Doors[e].state == 2)
            bits |= 1u << door;
    }
    return bits;
}

// Saturates instead of wrapping: 300 gives 255, where a bare cast would give 44, and -1 gives 0.
uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Records of a stream run from the slot's cursor: at most run, none past the total.
int16_t runFrom(const ClientSlot* slot, int32_t total, int32_t run)
{
    // With a total of 70, a cursor at 64 and a run of 32, 6 records are left. A cursor already
    // past the total gives 0, not a negative count.
    const int32_t left = total - slot->streamCursor;
    return static_cast<int16_t>(left < run ? (left < 0 ? 0 : left) : run);
}

// A written run moves the cursor past it.
int32_t advance(ClientSlot* slot, int32_t written, int32_t count)
{
    // A failed write leaves the cursor alone, so the next call builds the same run again and no
    // records are skipped.
    if (written >= 0)
        slot->streamCursor = static_cast<int16_t>(slot->streamCursor + count);
    return written;
}

// Only the index is range-checked; pool must be a valid pool number, and the callers here pass the
// constants 2 and 3. A pool with no storage gives null, as does an index outside it.
dcb* poolRecord(int32_t pool, int32_t index)
{
    return dcb_Pools.pool[pool] && index >= 0 && index < DCB_POOL_SIZE[pool] ? &dcb_Pools.pool[pool][index] : nullptr;
}

} // namespace

int32_t server_MarkerKind(const dcb* o)
{
    // Flags and their bases; every other item takes the map's plain item symbol.
    const int32_t id = itemId(o);
    // Both ends of the id range count. A null object has id 0 and so gets the plain symbol.
    return id >= 4091 && id <= 4097 ? 8 : 0;
}

int32_t server_PutSettings(uint8_t* buf, int32_t room)
{
    const GameStartSettings& g = game_StartSettings;
    SmSettings m{};
    // The destination's own size is passed as the limit, so a long mission file name is bounded by
    // the payload field.
    str_CopyN(m.mission, g.missionFile, sizeof m.mission);
    // The second mission field carries the mission's name, while the first carries its file.
    str_CopyN(m.mission2, g.missionName, sizeof m.mission2);
    m.timeLimit = static_cast<uint32_t>(g.timeLimit);
    m.kothLimit = static_cast<uint32_t>(g.kothLimit);
    m.maxPlayers = static_cast<uint32_t>(g.playerLimit);
    m.replay = static_cast<uint32_t>(g.replay);
    m.gameType = static_cast<uint32_t>(g.gameType);
    m.maxTeamLives = static_cast<uint32_t>(g.maxTeamLives);
    m.maxKills = static_cast<uint32_t>(g.killLimit);
    m.timeout = static_cast<uint32_t>(g.timeout);
    m.startDelay = static_cast<uint32_t>(g.startDelay);
    m.destroyBuildings = static_cast<uint32_t>(g.destroyBuild);
    m.deathMessages = static_cast<uint32_t>(g.deathMes);
    m.attribOptions = g.optionWord;
    for (int32_t i = 0; i < 7; ++i)
        m.allow[i] = static_cast<uint8_t>(g.allow[i]);
    m.difficulty = static_cast<int8_t>(g.difficulty);
    return gmsg_Write(buf, room, m);
}

// A null round gives -1, the same answer as a payload that does not fit, so the caller cannot tell
// the two apart by the result.
int32_t server_PutRound(uint8_t* buf, int32_t room, const ServerRound* r)
{
    if (!r)
        return -1;
    SmRound m{};
    m.fireFlags = r->fireFlags;
    m.weapon = static_cast<uint8_t>(r->number);
    m.random = r->random;
    m.x = r->x;
    m.y = r->y;
    m.z = r->z;
    m.heading = static_cast<uint16_t>(r->heading >> 16);
    m.pitch = static_cast<uint16_t>(r->pitch >> 16);
    // The unsigned comparison also catches negative indices. Anything outside the object range is
    // sent as 0xFFFF, which reads as -1 in the signed field.
    m.shooter = static_cast<int16_t>(r->shooter < static_cast<uint32_t>(DCB_TOTAL) ? r->shooter : 0xFFFFu);
    m.roundId = r->roundId;
    m.scope = r->extra;
    return gmsg_Write(buf, room, m);
}

// Builds the player's own status from two sources: health, flags and held objects come from the
// player's record, the waiting times from the client slot. A slot without a player gives -1.
int32_t server_PutStatus(uint8_t* buf, int32_t room, const ClientSlot* slot)
{
    if (!slot || !slot->player)
        return -1;
    const dcb* p = slot->player;
    const bool delay = server_StartDelay > 0;
    const bool dead = (p->flags & DCB_DEAD) != 0;
    SmStatus m{};
    // While the start delay runs, the dead flag is masked out, so a waiting player is not reported
    // as dead. The cast then keeps the low eight flag bits.
    m.flags = static_cast<uint8_t>(p->flags & (delay ? ~DCB_DEAD : ~0u));
    m.carried1 = plus1(p->carried);
    m.used1 = plus1(p->used);
    // One field serves two countdowns. The start delay takes precedence over the respawn wait, and
    // a living player outside the delay gets 0.
    m.t1 = clampByte(delay ? server_StartDelay : (dead ? slot->respawnWait : 0));
    m.t2 = clampByte(dead ? slot->medicWait : 0);
    m.t3 = clampByte(slot->spawnProtect);
    // The slot's value is divided by 64 before clamping: 640 is sent as 10, and anything from
    // 16320 up as 255.
    m.underwater = clampByte(slot->underwater / 64);
    m.hitPoints = static_cast<uint16_t>(p->hp);
    m.mana = static_cast<uint16_t>(p->mana);
    // 65535 is reserved for having no time to show, either because the start delay still runs or
    // because the remaining time is negative.
    if (delay || game_RemainingTime < 0) {
        m.timeLeft = 65535;
    } else {
        // Updates run at 62.5 a second.
        const int64_t seconds = static_cast<int64_t>(game_RemainingTime) * 2 / 125;
        // 37500 updates times 2 over 125 make 600 seconds; the product is taken in 64 bits so that
        // doubling cannot overflow. Real times stop at 65534 so that a long game is not mistaken
        // for the reserved 65535.
        m.timeLeft = static_cast<uint16_t>(seconds > 65534 ? 65534 : seconds);
    }
    return gmsg_Write(buf, room, m);
}

int32_t server_PutCreatePerson(uint8_t* buf, int32_t room, const dcb* o)
{
    const int32_t index = dcb_Index(o);
    // Accepts records of the person pool only; the index is sent as it is, without subtracting a
    // pool base.
    if (index < 0 || index >= DCB_POOL_SIZE[0])
        return -1;
    SmPerson m{};
    m.index = static_cast<int16_t>(index);
    // The index is stored before this test because a cleared slot must still tell the client which
    // person it concerns.
    if (!inUse(o))
        return gmsg_Write(buf, room, m); // item type 0: the slot is cleared
    m.itemType = static_cast<uint8_t>(o->itemDef->type);
    m.itemId = static_cast<int16_t>(o->itemDef->id);
    m.netId = o->netId;
    str_CopyN(m.name, o->name, sizeof m.name);
    m.flags = static_cast<uint16_t>(o->flags);
    m.x = static_cast<uint32_t>(o->pos.pos.x);
    m.y = static_cast<uint32_t>(o->pos.pos.y);
    m.z = static_cast<uint32_t>(o->pos.pos.z);
    // The heading is passed without half() here, unlike in server_PutCreateItem.
    m.heading = o->pos.ang[0];
    m.team = o->team;
    m.colour = static_cast<int8_t>(o->tracerColour);
    m.charClass = static_cast<int8_t>(o->charClass);
    // Network players carry no AI values; AI persons their alert state.
    if (!(o->flags & DCB_NETPLAYER) && o->aidata)
        m.ai[0] = o->aidata->alert;
    m.playerSlot = static_cast<uint8_t>(o->playerSlot);
    m.link = o->link;
    m.used1 = plus1(o->used);
    return gmsg_Write(buf, room, m);
}

int32_t server_PutCreateItem(uint8_t* buf, int32_t room, const dcb* o)
{
    // Item messages number objects within pool 1, so the pool's base is taken off. An object from
    // a lower pool comes out negative and is refused below.
    const int32_t index = dcb_Index(o) - DCB_POOL_BASE[1];
    // An unused item is an error here, whereas server_PutCreatePerson sends an unused person as a
    // cleared slot.
    if (!inUse(o) || index < 0 || index >= DCB_POOL_SIZE[1])
        return -1;
    const ItemDef* d = o->itemDef;
    SmItem m{};
    m.index = static_cast<int16_t>(index);
    m.itemId = static_cast<int16_t>(d->id);
    // The name is filled in only for item kinds with the AI data attribute; for others it stays
    // empty.
    if (d->attrib & ATTR_AIDATA)
        str_CopyN(m.name, o->name, sizeof m.name);
    m.flags = o->flags;
    m.x = static_cast<uint32_t>(o->pos.pos.x);
    m.y = static_cast<uint32_t>(o->pos.pos.y);
    m.z = static_cast<uint32_t>(o->pos.pos.z);
    m.doorBits = doorBits(o);
    m.heading = half(o->pos.ang[0]);
    m.pitch = half(o->pos.ang[1]);
    m.team = o->team;
    m.user1 = plus1(o->user);
    m.ref1 = plus1(o->parent);
    // Item id 4114 is the one kind that sends its first class byte; every other item sends 0.
    m.typeValue = d->id == 4114 ? o->classBytes[0] : 0;
    m.markerKind = static_cast<int8_t>(server_MarkerKind(o));
    // The attribute describes the item kind, but the AI block belongs to the object and may be
    // null, so both are tested.
    if ((d->attrib & ATTR_AIDATA) && o->aidata) {
        m.pending[0] = static_cast<uint32_t>(o->aidata->pendingPos.x);
        m.pending[1] = static_cast<uint32_t>(o->aidata->pendingPos.y);
    }
    m.link = o->link;
    return gmsg_Write(buf, room, m);
}

// Besides filling the payload this changes the world: for team 1 it stores the chosen path in the
// player's AI data, which is why the player is not const here.
int32_t server_PutEnterGame(uint8_t* buf, int32_t room, const ClientSlot* slot)
{
    if (!slot || !slot->player)
        return -1;
    dcb* p = slot->player;
    SmEntry m{};
    m.x = static_cast<uint32_t>(p->pos.pos.x);
    m.y = static_cast<uint32_t>(p->pos.pos.y);
    m.z = static_cast<uint32_t>(p->pos.pos.z);
    m.heading = half(p->pos.ang[0]);
    m.pitch = half(p->pos.ang[1]);
    m.roll = half(p->pos.ang[2]);
    for (int32_t i = 0; i < GMSG_CARRIED; ++i)
        m.rounds[i] = static_cast<uint32_t>(slot->carried[i]);
    // Team 1's objectives: the first path of the mission marked as such.
    if (slot->team == 1)
        for (int32_t i = 0; i < BMS_PATHS; ++i) {
            const BmsPath* path = bms_GetPath(i);
            if (!path || !(path->flags & 2))
                continue;
            // The path is assigned before the payload is written, so it stays set even if the
            // write then answers -1.
            if (p->aidata)
                p->aidata->path = i;
            // Three limits apply: the path's own count, the size of its marker array, in case the
            // count is larger, and the room for points in the message.
            for (uint32_t k = 0; k < path->count && k < BMS_PATH_POINTS && m.count < GMSG_ENTRY_POINTS; ++k) {
                const int32_t marker = static_cast<int32_t>(path->marker[k]);
                const dcb* mk = poolRecord(3, marker);
                // A marker number outside the pool is skipped without leaving a gap, because
                // m.count moves on only after a point is stored.
                if (!mk)
                    continue;
                m.points[m.count].marker = static_cast<int16_t>(marker);
                m.points[m.count].waypoint = static_cast<int16_t>(mk->moveState);
                ++m.count;
            }
            break;
        }
    return gmsg_Write(buf, room, m);
}

// Each call sends one run of pool 2 and moves the slot's cursor, so repeated calls walk the whole
// pool. server_PutMarkers uses the same cursor and neither function resets it, so it must be back
// at the start before the other stream begins.
int32_t server_PutBuildings(uint8_t* buf, int32_t room, ClientSlot* slot)
{
    if (!slot)
        return -1;
    SmBuildings m{};
    m.first = slot->streamCursor;
    // When the cursor has reached the pool's count, the run is 0 and a payload without records is
    // still written.
    m.count = runFrom(slot, dcb_Pools.count[2], GMSG_BUILDING_RUN);
    for (int32_t i = 0; i < m.count; ++i) {
        // Record i stands for pool index first + i, so empty slots must keep their place in the
        // run instead of being squeezed out.
        const dcb* o = poolRecord(2, m.first + i);
        SmBuildingRec& r = m.rec[i];
        if (!inUse(o))
            continue; // item id 0: an empty slot
        r.itemId = static_cast<int16_t>(o->itemDef->id);
        r.x = static_cast<uint32_t>(o->pos.pos.x);
        r.y = static_cast<uint32_t>(o->pos.pos.y);
        r.z = static_cast<uint32_t>(o->pos.pos.z);
        r.heading = half(o->pos.ang[0]);
        r.pitch = half(o->pos.ang[1]);
        r.doorBits = doorBits(o);
        r.team = o->team;
        // Only the low eight flag bits fit in a building record, while server_PutCreateItem passes
        // the flags uncut.
        r.flags = static_cast<int8_t>(o->flags);
        r.markerKind = static_cast<uint8_t>(server_MarkerKind(o));
        r.link = o->link;
    }
    // The cursor moves by the full run, empty slots included, as those were covered too.
    return advance(slot, gmsg_Write(buf, room, m), m.count);
}

// Walks pool 3 in the same way as server_PutBuildings walks pool 2, with the same shared cursor
// and the same placeholders for empty slots.
int32_t server_PutMarkers(uint8_t* buf, int32_t room, ClientSlot* slot)
{
    if (!slot)
        return -1;
    SmMarkers m{};
    m.first = slot->streamCursor;
    m.count = runFrom(slot, dcb_Pools.count[3], GMSG_MARKER_RUN);
    for (int32_t i = 0; i < m.count; ++i) {
        const dcb* o = poolRecord(3, m.first + i);
        SmMarkerRec& r = m.rec[i];
        if (!inUse(o))
            continue;
        r.itemId = static_cast<int16_t>(o->itemDef->id);
        r.x = static_cast<uint32_t>(o->pos.pos.x);
        r.y = static_cast<uint32_t>(o->pos.pos.y);
        r.z = static_cast<uint32_t>(o->pos.pos.z);
        r.heading = o->pos.ang[0] >> 16;
        r.radius = static_cast<uint32_t>(o->radius);
        r.markerKind = static_cast<uint8_t>(server_MarkerKind(o));
        r.missionId = o->missionId;
    }
    return advance(slot, gmsg_Write(buf, room, m), m.count);
}

int32_t server_PutRespawn(uint8_t* buf, int32_t room, const dcb* o)
{
    // The index is not made relative to a pool, so this message can name an object from any pool.
    const int32_t index = dcb_Index(o);
    if (index < 0)
        return -1;
    SmRespawn m{};
    m.index = static_cast<int16_t>(index);
    m.moveState = static_cast<int16_t>(o->moveState);
    m.x = static_cast<uint32_t>(o->pos.pos.x);
    m.y = static_cast<uint32_t>(o->pos.pos.y);
    m.z = static_cast<uint32_t>(o->pos.pos.z);
    // All three angles go out without half(), unlike the angles in the creation messages.
    for (int32_t i = 0; i < 3; ++i)
        m.ang[i] = o->pos.ang[i];
    return gmsg_Write(buf, room, m);
}

// Takes an index instead of a pointer, so a slot that has been emptied can still be announced. An
// index for which dcb_FromIndex finds no record gives -1.
int32_t server_PutObjectCreated(uint8_t* buf, int32_t room, int32_t index)
{
    const dcb* o = dcb_FromIndex(index);
    if (!o)
        return -1;
    SmFullRecord m{};
    m.index = static_cast<int16_t>(index);
    if (!inUse(o))
        return gmsg_Write(buf, room, m); // present 0: the client frees its copy
    m.itemId = static_cast<int16_t>(o->itemDef->id);
    m.present = 1;
    m.team = o->team;
    m.flags = static_cast<uint16_t>(o->flags);
    m.netId = o->netId;
    str_CopyN(m.name, o->name, sizeof m.name);
    m.user1 = plus1(o->user);
    m.ref1 = plus1(o->parent);
    m.used1 = plus1(o->used);
    m.x = static_cast<uint32_t>(o->pos.pos.x);
    m.y = static_cast<uint32_t>(o->pos.pos.y);
    m.z = static_cast<uint32_t>(o->pos.pos.z);
    m.heading = half(o->pos.ang[0]);
    m.pitch = half(o->pos.ang[1]);
    m.colour = static_cast<int8_t>(o->tracerColour);
    m.charClass = static_cast<int8_t>(o->charClass);
    m.playerSlot = static_cast<uint8_t>(o->playerSlot);
    m.link = o->link;
    return gmsg_Write(buf, room, m);
}

int32_t server_PutGameSummary(uint8_t* buf, int32_t room)
{
    const ServerSummary& s = server_Summary;
    SmReport m{};
    m.winningTeam = static_cast<int8_t>(s.result);
    // The count is limited before it is narrowed, and it also bounds the loop below, so rows past
    // the message's capacity are dropped from the end.
    m.count = static_cast<int8_t>(s.count < GMSG_REPORT_ROWS ? s.count : GMSG_REPORT_ROWS);
    // Saturates at the 16-bit limits: a score of 40000 is sent as 32767 instead of wrapping to a
    // negative number.
    auto i16 = [](int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); };
    for (int32_t i = 0; i < m.count; ++i) {
        const ServerSummaryRow& r = s.row[i];
        SmReportRow& w = m.row[i];
        w.index = static_cast<int16_t>(r.object);
        str_CopyN(w.name, r.name, sizeof w.name);
        str_CopyN(w.clan, r.squad, sizeof w.clan);
        w.score = i16(r.score);
        // The counters are matched by position, so the order in which the summary stores them must
        // agree with the five assignments here.
        w.points = i16(r.counters[0]);
        w.hitValue = i16(r.counters[1]);
        w.kills = i16(r.counters[2]);
        w.deaths = i16(r.counters[3]);
        w.flagsSaved = i16(r.counters[4]);
        w.team = static_cast<int8_t>(r.team);
    }
    return gmsg_Write(buf, room, m);
}

int32_t server_PutCanned(uint8_t* buf, int32_t room, int32_t code, int32_t personA, int32_t personB, Fixed16 x,
                         Fixed16 y)
{
    SmCanned m{};
    // Code and persons are cut to one byte each, so values outside 0 to 255 do not survive; -1 is
    // sent as 255.
    m.code = static_cast<uint8_t>(code);
    m.personA = static_cast<uint8_t>(personA);
    m.personB = static_cast<uint8_t>(personB);
    // Only the whole part of the 16.16 position is sent: 0x00128000, or 18.5, becomes 18.
    m.x = static_cast<int16_t>(x >> 16);
    m.y = static_cast<int16_t>(y >> 16);
    return gmsg_Write(buf, room, m);
}

int32_t server_PutVerdict(uint8_t* buf, int32_t room, int32_t verdict, int32_t difficulty, int32_t slot, int32_t rows)
{
    SmVerdict m{};
    m.verdict = verdict;
    m.difficulty = static_cast<uint8_t>(difficulty);
    m.slot = static_cast<uint8_t>(slot);
    // Rows are limited to 0 up to SERVER_MAX_CLIENTS before narrowing; difficulty and slot are
    // narrowed without a check.
    m.rows = static_cast<uint8_t>(rows > SERVER_MAX_CLIENTS ? SERVER_MAX_CLIENTS : (rows < 0 ? 0 : rows));
    return gmsg_Write(buf, room, m);
}

int32_t server_PutBlast(uint8_t* buf, int32_t room, int32_t kind, int32_t strength, const dcb* source,
                        const GameVector* pos, Fixed16 zOffset, int32_t radius)
{
    if (!pos)
        return -1;
    SmBlast m{};
    m.kind = static_cast<int8_t>(kind);
    m.strength = static_cast<int8_t>(strength);
    const int32_t index = dcb_Index(source);
    // A blast without a known source is sent as -1, since 0 is the index of a real object.
    m.source = static_cast<int16_t>(index < 0 ? -1 : index);
    m.x = static_cast<uint32_t>(pos->x);
    m.y = static_cast<uint32_t>(pos->y);
    // The offset is added to the copy in the payload, so the caller's position is left unchanged.
    m.z = static_cast<uint32_t>(pos->z + zOffset);
    m.radius = static_cast<int16_t>(radius);
    return gmsg_Write(buf, room, m);
}

int32_t server_PutClientObject(uint8_t* buf, int32_t room, const dcb* o)
{
    const int32_t index = dcb_Index(o);
    if (!inUse(o) || index < 0)
        return -1;
    SmAnnouncedItem m{};
    m.index = static_cast<uint16_t>(index);
    m.itemId = static_cast<uint16_t>(o->itemDef->id);
    m.flags = o->flags;
    m.x = static_cast<uint32_t>(o->pos.pos.x);
    m.y = static_cast<uint32_t>(o->pos.pos.y);
    m.z = static_cast<uint32_t>(o->pos.pos.z);
    m.heading = static_cast<uint16_t>(o->pos.ang[0] >> 16);
    m.pitch = static_cast<uint16_t>(o->pos.ang[1] >> 16);
    m.team = o->team;
    m.owner1 = plus1(o->user);
    // A dropped weapon keeps its six ammunition values in class words 1-6, its weapon number
    // in the first word behind the carried object.
    for (int32_t i = 0; i < 3; ++i) {
        // Words are taken in pairs: i = 0 reads words 1 and 2, i = 2 reads words 5 and 6. The
        // amount keeps 16 bits and the count 8.
        m.ammo[i].amount = static_cast<uint16_t>(o->classArea[1 + 2 * i]);
        m.ammo[i].count = static_cast<uint8_t>(o->classArea[2 + 2 * i]);
    }
    m.weaponId = static_cast<uint16_t>(o->words5[0]);
    return gmsg_Write(buf, room, m);
}

int32_t server_PutEffect(uint8_t* buf, int32_t room, const GameVector* pos, int32_t effect, const char* sound)
{
    if (!pos)
        return -1;
    SmEffect m{};
    m.x = static_cast<uint32_t>(pos->x);
    m.y = static_cast<uint32_t>(pos->y);
    m.z = static_cast<uint32_t>(pos->z);
    m.effect = static_cast<uint16_t>(effect);
    str_CopyN(m.sound, sound, sizeof m.sound);
    return gmsg_Write(buf, room, m);
}

int32_t server_PutFlagPosition(uint8_t* buf, int32_t room, const dcb* flag)
{
    const int32_t index = dcb_Index(flag) - DCB_POOL_BASE[1];
    // Nothing here tests that the item is a flag; any item of pool 1 that is in use is accepted.
    if (!inUse(flag) || index < 0 || index >= DCB_POOL_SIZE[1])
        return -1;
    SmFlagPosition m{};
    m.index = static_cast<uint16_t>(index);
    m.flags = static_cast<uint8_t>(flag->flags);
    m.x = static_cast<uint32_t>(flag->pos.pos.x);
    m.y = static_cast<uint32_t>(flag->pos.pos.y);
    m.z = static_cast<uint32_t>(flag->pos.pos.z);
    return gmsg_Write(buf, room, m);
}

// The coordinates are already in payload form and are passed on unchanged, while the text is
// bounded by its field.
int32_t server_PutRelay(uint8_t* buf, int32_t room, const char* text, uint32_t x, uint32_t y, uint32_t z,
                        int32_t sender)
{
    SmMarkRelay m{};
    str_CopyN(m.text, text, sizeof m.text);
    m.x = x;
    m.y = y;
    m.z = z;
    m.sender = static_cast<int16_t>(sender);
    return gmsg_Write(buf, room, m);
}

int32_t server_PutSound(uint8_t* buf, int32_t room, int32_t kind, const char* sound, const GameVector* pos)
{
    SmSound m{};
    m.kind = static_cast<int8_t>(kind);
    str_CopyN(m.sound, sound, sizeof m.sound);
    // Only kind 1 carries a place, in whole units. For other kinds, or without a position, the
    // coordinates keep their initial values and the sound is still sent.
    if (kind == 1 && pos) {
        m.x = static_cast<int16_t>(pos->x >> 16);
        m.y = static_cast<int16_t>(pos->y >> 16);
        m.z = static_cast<int16_t>(pos->z >> 16);
    }
    return gmsg_Write(buf, room, m);
}

int32_t server_PutTeamList(uint8_t* buf, int32_t room, int32_t team)
{
    SmRowList m{};
    for (const ClientSlot& s : server_Slots) {
        // Once the list is full, later slots are passed over, so the pairs sent are the first
        // matching ones in slot order. A team without players still produces a message.
        if (!s.inUse || s.state != SLOT_IN_GAME || s.team != team || m.count >= GMSG_ROW_PAIRS)
            continue;
        const int32_t index = dcb_Index(s.player);
        m.pair[m.count].slot = static_cast<int8_t>(s.index);
        m.pair[m.count].index = static_cast<int16_t>(index < 0 ? -1 : index);
        ++m.count;
    }
    return gmsg_Write(buf, room, m);
}

// Lists the dead objects a client should drop, one batch per call, starting at the given position.
// The result 0 means there is nothing to send, as distinct from -1 for a payload that does not
// fit. The two unnamed arguments are ignored.
int32_t server_PutObjectList(uint8_t* buf, int32_t room, uint32_t, uint32_t, uint32_t position)
{
    constexpr int32_t kPerMessage = 32;
    // Persons, items and buildings: what a joining client was streamed.
    constexpr int32_t kEnd = DCB_POOL_BASE[3];
    SmRemovedList m{};
    // The position is the client's word: one past the walk's end lists nothing.
    if (position >= static_cast<uint32_t>(kEnd))
        return 0;
    int32_t i = static_cast<int32_t>(position);
    for (; i < kEnd && m.count < kPerMessage; ++i) {
        const dcb* o = dcb_FromIndex(i);
        if (inUse(o) && (o->flags & DCB_DEAD))
            m.index[m.count++] = static_cast<uint16_t>(i);
    }
    if (m.count == 0)
        return 0;
    // This is the first index not yet examined, from which the next request can continue. If the
    // 32nd match is at index 90, next is 91; after a finished walk it equals kEnd, which the test
    // above answers with 0.
    m.next = static_cast<uint16_t>(i);
    return gmsg_Write(buf, room, m);
}

int32_t server_PutScoreRecord(uint8_t* buf, int32_t room, const ClientSlot* slot)
{
    if (!slot)
        return -1;
    const ScoreRecord& r = slot->score;
    auto fill = [](uint32_t* c, const ScoreRecord& s) {
        // The order of this list is the order of the counters in the payload, for the player and
        // the team alike, so reordering it changes the message.
        const uint32_t v[GMSG_STAT_COUNTERS] = {s.points,     s.hitValue,         s.suicides,    s.friendlyKills,
                                                s.enemyKills, s.deaths,           s.zoneSeconds, s.flagsCaptured,
                                                s.flagsSaved, s.targetsDestroyed, s.shotsFired};
        std::memcpy(c, v, sizeof v);
    };
    SmStats m{};
    m.present = 1;
    m.player = static_cast<int8_t>(slot->index);
    str_CopyN(m.name, slot->name, sizeof m.name);
    fill(m.counters, r);
    const int32_t type = game_StartSettings.gameType;
    // Game types 0, 4 and 9 have no team scores, so the team block stays marked as absent.
    const bool teams = type != 0 && type != 4 && type != 9;
    // The team number is checked against the table's bounds because it indexes server_Teams below.
    if (teams && slot->team >= 0 && slot->team < SERVER_TEAMS) {
        m.teamPresent = 1;
        m.team = static_cast<int8_t>(slot->team);
        fill(m.teamCounters, server_Teams[slot->team].score);
    }
    return gmsg_Write(buf, room, m);
}

int32_t server_PutScoreBoard(uint8_t* buf, int32_t room)
{
    const int32_t type = game_StartSettings.gameType;
    const bool teams = type != 0 && type != 4 && type != 9;
    auto i16 = [](int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); };
    SmScoreBoard m{};
    // Bit 0 marks a team game and bit 1 game types 3 and 4, so type 3 gives 3, type 4 gives 2 and
    // type 0 gives 0.
    m.flags = static_cast<uint8_t>((teams ? 1 : 0) | (type == 3 || type == 4 ? 2 : 0));
    // Best first; a dedicated host's own slot has no player to show.
    int32_t order[SERVER_MAX_CLIENTS];
    int32_t n = 0;
    for (const ClientSlot& s : server_Slots)
        if (s.inUse && s.state == SLOT_IN_GAME && s.player && (!s.local || server_HostPlays || !net_MultiplayerGame))
            order[n++] = s.index;
    // An insertion sort on the displayed score. The strict comparison leaves equal scores in slot
    // order: slots 0, 1 and 2 with 5, 9 and 9 end up as 1, 2, 0.
    for (int32_t i = 1; i < n; ++i)
        for (int32_t k = i; k > 0 &&
             score_GetDisplayed(&server_Slots[order[k]].score, type) >
                 score_GetDisplayed(&server_Slots[order[k - 1]].score, type);
             --k)
            std::swap(order[k], order[k - 1]);
    // The cut to the board's rows comes after sorting, so the players left out are the lowest
    // ranked.
    for (int32_t i = 0; i < n && i < GMSG_BOARD_ROWS; ++i) {
        const ClientSlot& s = server_Slots[order[i]];
        SmBoardRow& r = m.row[m.rows++];
        r.slot = static_cast<uint8_t>(s.index);
        r.index = static_cast<int16_t>(dcb_Index(s.player));
        r.score = i16(score_GetDisplayed(&s.score, type));
        r.counter = i16(s.score.deaths);
    }
    // Four teams are shown only when the setting asks for them and the game type is 1, 3 or 8;
    // every other game fills two team entries.
    const bool four = game_StartSettings.numTeams == 4 && (type == 1 || type == 3 || type == 8);
    const int32_t count = four ? 4 : 2;
    m.teamsLess1 = static_cast<int8_t>(count - 1);
    // Teams count from 1 in server_Teams, but their entries in the message count from 0.
    for (int32_t t = 1; t <= count; ++t) {
        const ScoreRecord& r = server_Teams[t].score;
        SmBoardTeam& e = m.team[t - 1];
        e.a = i16(score_GetDisplayed(&r, type));
        e.b = i16(r.points);
        if (type == 3) {
            // Team values sent in a signed byte stop at 127; a bare cast would turn 200 seconds
            // into -56.
            e.c = static_cast<int8_t>(r.zoneSeconds > 127 ? 127 : r.zoneSeconds);
        } else if (type == 7) {
            e.c = static_cast<int8_t>(t <= 2 ? server_Mission.flags[t] : 0);
            e.d = static_cast<int8_t>(r.flagsCaptured > 127 ? 127 : r.flagsCaptured);
        } else if (type == 5 || type == 6) {
            e.c = static_cast<int8_t>(t <= 2 ? server_Mission.targets[t] : 0);
            e.d = static_cast<int8_t>(r.targetsDestroyed > 127 ? 127 : r.targetsDestroyed);
        }
    }
    return gmsg_Write(buf, room, m);
}
