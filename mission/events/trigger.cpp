/*
 * Keeps bit tables of who spotted, engaged or hit whom and which waypoints were reached, and
 * answers mission triggers from them and from the live groups, objects and player. The event_Note
 * and event_Set functions write the bits, trigger_Evaluate reads them, and both go through
 * bitWord, so an index out of range is dropped on writing and gives 0 on reading. A fact stays set
 * until a clear function wipes it, while a player action is used up by the trigger that asks for
 * it. Box triggers need event_LinkBoxTriggers first, because the box tests take marker indices,
 * not box numbers.
 */
#include "mission/events/trigger.h"

#include "ai/heli/farp.h"
#include "mission/dialog/dlgmgr.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "ui/hud/hud.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <cstring>

namespace {
// Words per row and rows of each table, in FactTable order.
struct Shape {
    int32_t rows, words;
};
// A row holds words x 32 columns: 2 words cover 64 groups, 4 words 128 objects, 128 words 128
// paths of 32 waypoints.
constexpr Shape kShape[FACT_TABLES] = {
    {64, 2},   {64, 2},    {64, 2},  // group by group
    {128, 2},  {128, 2},   {128, 2}, // group by object: rows are the objects
    {128, 2},  {128, 2},   {128, 2}, // object by group
    {128, 4},  {128, 4},   {128, 4}, // object by object
    {64, 128}, {128, 128},           // waypoints: path x 32 + waypoint
};

// These sizes must agree with kShape, since the range check and the clearing go by kShape and not
// by the arrays.
uint32_t g_gg[3][64 * 2], g_go[3][128 * 2], g_og[3][128 * 2], g_oo[3][128 * 4];
uint32_t g_groupWp[64 * 128], g_objectWp[128 * 128];

// Subtracting the first enumerator of a trio gives the array index, so spotted, engaged and hit
// must stay consecutive in FactTable.
uint32_t* words(int32_t table)
{
    switch (table) {
    case FACT_GROUP_SPOTTED_GROUP:
    case FACT_GROUP_ENGAGED_GROUP:
    case FACT_GROUP_HIT_GROUP:
        return g_gg[table - FACT_GROUP_SPOTTED_GROUP];
    case FACT_GROUP_SPOTTED_OBJECT:
    case FACT_GROUP_ENGAGED_OBJECT:
    case FACT_GROUP_HIT_OBJECT:
        return g_go[table - FACT_GROUP_SPOTTED_OBJECT];
    case FACT_OBJECT_SPOTTED_GROUP:
    case FACT_OBJECT_ENGAGED_GROUP:
    case FACT_OBJECT_HIT_GROUP:
        return g_og[table - FACT_OBJECT_SPOTTED_GROUP];
    case FACT_OBJECT_SPOTTED_OBJECT:
    case FACT_OBJECT_ENGAGED_OBJECT:
    case FACT_OBJECT_HIT_OBJECT:
        return g_oo[table - FACT_OBJECT_SPOTTED_OBJECT];
    case FACT_GROUP_WAYPOINTS:
        return g_groupWp;
    case FACT_OBJECT_WAYPOINTS:
        return g_objectWp;
    default:
        return nullptr;
    }
}

// Takes 64-bit values so that signed group numbers and unsigned mission ids both arrive unchanged:
// -1 stays negative and 0xFFFFFFFF stays too large.
bool inRange(int64_t v, int64_t n) { return v >= 0 && v < n; }

// The bit of (row, column) in a table, with both checked against its shape.
uint32_t* bitWord(int32_t table, int64_t row, int64_t column, uint32_t* mask)
{
    const Shape s = kShape[table];
    if (!inRange(row, s.rows) || !inRange(column, int64_t(s.words) * 32))
        return nullptr;
    *mask = 1u << (column & 31);
    // Object 40 as row and group 37 as column in a 2-word table give word 40 x 2 + 1 = 81, bit 5.
    return &words(table)[row * s.words + (column >> 5)];
}

void setBit(int32_t table, int64_t row, int64_t column)
{
    uint32_t mask = 0;
    if (uint32_t* w = bitWord(table, row, column, &mask))
        *w |= mask;
}

int32_t getBit(int32_t table, int64_t row, int64_t column)
{
    uint32_t mask = 0;
    const uint32_t* w = bitWord(table, row, column, &mask);
    return w && (*w & mask) ? 1 : 0;
}

// Path 3, waypoint 5 gives column 101. Both parts are checked here because waypoint 32 of path 0
// would otherwise pass as waypoint 0 of path 1. The -1 for a bad pair also fails the range check
// in bitWord.
int64_t waypointBit(int64_t path, int64_t waypoint)
{
    if (!inRange(path, FACT_PATHS) || !inRange(waypoint, FACT_WAYPOINTS))
        return -1;
    return path * 32 + waypoint;
}

// Class 7: consume a player-action bit in the working copy.
int32_t consume(int32_t bit)
{
    // Clearing the bit means that of two triggers asking for the same action, only the first
    // evaluated sees it until the bit is set again.
    const uint32_t mask = 1u << (bit & 31);
    if (!(event_PlayerActionsWork & mask))
        return 0;
    event_PlayerActionsWork &= ~mask;
    return 1;
}

int32_t evalGroup(const MissionTrigger* t)
{
    const int32_t a = t->a, b = t->b;
    // A null group makes each test of living, members or alert give 0, so an unknown group is
    // neither alive nor wiped out.
    const ObjGroup* g = group_Get(a);
    switch (t->sub) {
    case 1:
        return getBit(FACT_GROUP_SPOTTED_GROUP, a, b);
    case 2:
        return getBit(FACT_GROUP_ENGAGED_GROUP, a, b);
    case 3:
        return g && g->alert == GROUP_RED;
    case 4:
        return g && g->living < 1;
    case 5:
        return g && g->living > 0;
    case 6:
        // Counts losses: 8 members with 5 living meet b = 3 but not b = 4. The 64-bit subtraction
        // cannot overflow.
        return g && int64_t(g->members) - g->living >= b;
    case 7:
        return getBit(FACT_GROUP_WAYPOINTS, a, waypointBit(b, t->t));
    case 9:
        return g && g->living == g->members;
    case 10:
        // After linking, b and t are the pool-3 indices of the two markers.
        return dcb_GroupInBox(t->flags, a, b, t->t);
    case 11:
        return dcb_GroupCarriesGroup(a, b);
    case 12:
        return g && g->living >= b;
    case 13:
        return getBit(FACT_GROUP_HIT_GROUP, a, b);
    case 14:
        return g && g->alert == GROUP_YELLOW;
    case 15:
        // Here a is the group and b the object. The arguments are swapped because these tables
        // have the object as row, as the event_Note functions write them.
        return getBit(FACT_GROUP_ENGAGED_OBJECT, b, a);
    case 16:
        return getBit(FACT_GROUP_SPOTTED_OBJECT, b, a);
    case 17:
        return getBit(FACT_GROUP_HIT_OBJECT, b, a);
    default:
        return 0;
    }
}

int32_t evalObject(const MissionTrigger* t)
{
    const int32_t a = t->a, b = t->b;
    switch (t->sub) {
    case 1:
        return getBit(FACT_OBJECT_SPOTTED_GROUP, a, b);
    case 2:
        return getBit(FACT_OBJECT_ENGAGED_GROUP, a, b);
    case 3:
        return mission_ObjectAlertIs(a, 2);
    case 4:
        // The negation makes an id that no pool holds count as dead, unlike the group test, which
        // gives 0 for a missing group.
        return !mission_ObjectAlive(a);
    case 5:
        return mission_ObjectAlive(a);
    case 6:
        return mission_ObjectDamagedBy(a, b);
    case 7:
        return getBit(FACT_OBJECT_WAYPOINTS, a, waypointBit(b, t->t));
    case 9:
        return mission_ObjectUndamaged(a);
    case 10:
        return mission_ObjectInBox(t);
    case 11:
        return mission_ObjectCarriesGroup(a, b);
    case 12:
        return mission_ObjectHitPointsAtLeast(a, b);
    case 13:
        return getBit(FACT_OBJECT_HIT_GROUP, a, b);
    case 14:
        return mission_ObjectAlertIs(a, 1);
    case 15:
        return getBit(FACT_OBJECT_ENGAGED_OBJECT, a, b);
    case 16:
        return getBit(FACT_OBJECT_SPOTTED_OBJECT, a, b);
    case 17:
        return getBit(FACT_OBJECT_HIT_OBJECT, a, b);
    default:
        return 0;
    }
}

// Most of these cases call consume and so change event_PlayerActionsWork; evaluating the same
// trigger twice can give 1 and then 0.
int32_t evalPlayer(const MissionTrigger* t)
{
    switch (t->sub) {
    case 18:
        return obj_Player && obj_Player->aidata && (obj_Player->aidata->flags & 0x200) ? 1 : 0;
    case 19:
        return consume(26);
    case 20:
        return consume(27);
    case 21:
        return consume(28);
    case 22:
        return consume(10);
    case 23:
        return consume(11);
    case 24:
        return consume(12);
    case 25:
        return consume(13);
    case 26:
        return !(hud_DisplayModeByte(0) & 1);
    case 27:
        return (hud_DisplayModeByte(0) & 1) ? 1 : 0;
    case 28:
        return consume(29);
    case 29:
        return consume(14);
    case 30:
        return consume(15);
    case 31:
        return farp_PlayerRearming ? 1 : 0;
    case 32:
        return consume(t->a & 31);
    case 33:
        // The bit is a + 15 wrapped to 0..31: a = 1 takes bit 16 and a = 20 takes bit 3. The sum
        // is 64-bit so a large a cannot overflow.
        return consume(static_cast<int32_t>((int64_t(t->a) + 15) & 31));
    case 34:
        return !dlgmgr_IsPlaying(t->a);
    case 35:
        return dlgmgr_HasFinished(t->a);
    default:
        return 0;
    }
}

bool boxMarkers(int32_t ia, int32_t ib, const dcb** a, const dcb** b)
{
    dcb* p3 = dcb_Pools.pool[3];
    if (!p3 || !inRange(ia, DCB_POOL_SIZE[3]) || !inRange(ib, DCB_POOL_SIZE[3]))
        return false;
    *a = &p3[ia];
    *b = &p3[ib];
    // An index in range may still name an unused slot, so both markers must have an item.
    return (*a)->item && (*b)->item;
}

// Gives 0 for an unused slot or one without a definition, so the marker search passes over it.
int32_t itemId(const dcb* o) { return o->item && o->itemDef ? o->itemDef->id : 0; }
} // namespace

uint32_t* trigger_FactWords(int32_t table) { return inRange(table, FACT_TABLES) ? words(table) : nullptr; }

uint32_t trigger_FactBytes(int32_t table)
{
    return inRange(table, FACT_TABLES) ? uint32_t(kShape[table].rows * kShape[table].words * 4) : 0;
}

void trigger_ClearFacts()
{
    // Relies on trigger_FactBytes for the size, 512 bytes for a group by group table and 65536 for
    // the object waypoints.
    for (int32_t i = 0; i < FACT_TABLES; ++i)
        std::memset(words(i), 0, trigger_FactBytes(i));
}

void trigger_ClearGroupWaypoints(int32_t group)
{
    // A waypoint row is 128 words, one for each path, so group 2 starts at word 256.
    if (inRange(group, FACT_GROUPS))
        std::memset(&g_groupWp[group * 128], 0, 128 * 4);
}

void trigger_ClearObjectWaypoints(int32_t object)
{
    if (inRange(object, FACT_OBJECTS))
        std::memset(&g_objectWp[object * 128], 0, 128 * 4);
}

// Returns a reference into the start settings, so a write through it changes the word that kind 4
// triggers test.
uint32_t& mission_Switches() { return game_StartSettings.missionSwitches; }

void event_SetGroupFlag(int32_t group, int32_t path, int32_t waypoint)
{
    if (int64_t bit = waypointBit(path, waypoint); bit >= 0)
        setBit(FACT_GROUP_WAYPOINTS, group, bit);
}

void event_SetObjectFlag(int32_t object, int32_t path, int32_t waypoint)
{
    if (int64_t bit = waypointBit(path, waypoint); bit >= 0)
        setBit(FACT_OBJECT_WAYPOINTS, object, bit);
}

// Group-by-object and object-by-object rows: the tables' own row order.
void event_NoteGroupSpottedGroup(int32_t a, int32_t b) { setBit(FACT_GROUP_SPOTTED_GROUP, a, b); }
// An unsigned id widens to a positive 64-bit row, so ids from 128 up are dropped rather than
// wrapping onto another object's row.
void event_NoteObjectSpottedGroup(uint32_t o, int32_t g) { setBit(FACT_OBJECT_SPOTTED_GROUP, o, g); }
void event_NoteGroupSpottedObject(int32_t g, uint32_t o) { setBit(FACT_GROUP_SPOTTED_OBJECT, o, g); }
void event_NoteObjectSpottedObject(uint32_t a, uint32_t b) { setBit(FACT_OBJECT_SPOTTED_OBJECT, a, b); }
void event_NoteGroupEngagedGroup(int32_t a, int32_t b) { setBit(FACT_GROUP_ENGAGED_GROUP, a, b); }
void event_NoteObjectEngagedGroup(uint32_t o, int32_t g) { setBit(FACT_OBJECT_ENGAGED_GROUP, o, g); }
void event_NoteGroupEngagedObject(int32_t g, uint32_t o) { setBit(FACT_GROUP_ENGAGED_OBJECT, o, g); }
void event_NoteObjectEngagedObject(uint32_t a, uint32_t b) { setBit(FACT_OBJECT_ENGAGED_OBJECT, a, b); }
void event_NoteGroupHitGroup(int32_t a, int32_t b) { setBit(FACT_GROUP_HIT_GROUP, a, b); }
void event_NoteObjectHitGroup(uint32_t o, int32_t g) { setBit(FACT_OBJECT_HIT_GROUP, o, g); }
void event_NoteGroupHitObject(int32_t g, uint32_t o) { setBit(FACT_GROUP_HIT_OBJECT, o, g); }
void event_NoteObjectHitObject(uint32_t a, uint32_t b) { setBit(FACT_OBJECT_HIT_OBJECT, a, b); }

// Handlers may return any nonzero value for true; it is reduced to 1 here. A null trigger or an
// unknown kind, including the 0 that event_LinkBoxTriggers stores, gives 0.
int32_t trigger_Evaluate(const MissionTrigger* t)
{
    if (!t)
        return 0;
    switch (t->kind) {
    case 1:
        return evalGroup(t) ? 1 : 0;
    case 2:
        return evalObject(t) ? 1 : 0;
    case 3:
        // An event that has fired still counts as not happened while its delay is running down.
        return inRange(t->a, event_Blocks.eventCount) && event_Blocks.events[t->a].fired &&
                event_Blocks.events[t->a].delayCountdown == 0
            ? 1
            : 0;
    case 4:
        // The switch number wraps at 32, so a = 33 reads switch 1.
        return (mission_Switches() >> (t->a & 31)) & 1;
    case 5:
        return event_LoadParity ? 1 : 0;
    case 6:
        return !net_MultiplayerGame && !(game_StartSettings.optionWord & 0x20) ? 1 : 0;
    case 7:
        return evalPlayer(t) ? 1 : 0;
    default:
        return 0;
    }
}

dcb* mission_FindInPools(uint32_t id, int32_t pools)
{
    if (id == 0)
        return nullptr;
    // The cap at 3 keeps the box markers in pool 3 out of the search whatever the caller asks for.
    for (int32_t pool = 0; pool < pools && pool < 3; ++pool) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i)
            if (p[i].item && p[i].missionId == id)
                return &p[i];
    }
    return nullptr;
}

int32_t mission_ObjectAlive(int32_t id)
{
    const dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 3);
    return o && !(o->flags & DCB_DEAD) ? 1 : 0;
}

int32_t mission_ObjectAlertIs(int32_t id, int32_t level)
{
    const dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 2);
    return o && o->aidata && o->aidata->alert == level ? 1 : 0;
}

int32_t mission_ObjectDamagedBy(int32_t id, int32_t amount)
{
    const dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 2);
    // With 100 hit points in the definition and amount 30, 70 left is enough damage and 71 is not.
    return o && o->itemDef && int64_t(o->hp) <= int64_t(o->itemDef->hp) - amount ? 1 : 0;
}

int32_t mission_ObjectUndamaged(int32_t id)
{
    const dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 2);
    return o && o->itemDef && o->hp >= o->itemDef->hp ? 1 : 0;
}

int32_t mission_ObjectCarriesGroup(int32_t id, int32_t group)
{
    // Searches pool 0 alone, so an id held only by another pool gives 0.
    const dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 1);
    return o && o->carried && o->carried->item && o->carried->group == group ? 1 : 0;
}

int32_t mission_ObjectHitPointsAtLeast(int32_t id, int32_t hp)
{
    const dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 2);
    return o && o->hp >= hp ? 1 : 0;
}

int32_t mission_ObjectInBox(const MissionTrigger* t)
{
    const dcb *ma = nullptr, *mb = nullptr;
    if (!t || t->a == 0 || !boxMarkers(t->b, t->t, &ma, &mb))
        return 0;
    const GameVector& a = ma->pos.pos;
    const GameVector& b = mb->pos.pos;
    // Markers level in x or y enclose no area, and such a box holds nothing.
    if (a.x == b.x || a.y == b.y)
        return 0;
    auto lo = [](Fixed16 u, Fixed16 v) { return u < v ? u : v; };
    auto hi = [](Fixed16 u, Fixed16 v) { return u < v ? v : u; };
    // Without the height flag these wide limits leave z practically untested.
    Fixed16 z0 = -0x40000000, z1 = 0x40000000;
    if (t->flags & TRIGGER_BOX_HEIGHT) {
        z0 = lo(a.z, b.z);
        z1 = hi(a.z, b.z);
    }
    // Walks the pools itself instead of using mission_FindInPools, so if several objects share the
    // id, any one of them inside is enough. The edges count as inside.
    for (int32_t pool : {0, 1}) {
        const dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i) {
            const dcb* o = &p[i];
            if (!o->item || o->missionId != static_cast<uint32_t>(t->a))
                continue;
            const GameVector& v = o->pos.pos;
            if (v.x >= lo(a.x, b.x) && v.x <= hi(a.x, b.x) && v.y >= lo(a.y, b.y) && v.y <= hi(a.y, b.y) && v.z >= z0 &&
                v.z <= z1)
                return 1;
        }
    }
    return 0;
}

// Run this once, after the markers are in pool 3: it replaces the box number in b with a marker
// index, which a second run would take for a box number.
void event_LinkBoxTriggers()
{
    const dcb* p3 = dcb_Pools.pool[3];
    for (uint32_t i = 0; i < event_Blocks.triggerCount; ++i) {
        MissionTrigger& t = event_Blocks.triggers[i];
        if ((t.kind != 1 && t.kind != 2) || t.sub != 10)
            continue;
        const int32_t box = t.b;
        int32_t found = 0, first = -1, last = -1;
        for (int32_t m = 0; p3 && m < DCB_POOL_SIZE[3]; ++m) {
            if (itemId(&p3[m]) != 6013 || p3[m].classNumber != box)
                continue;
            // Markers at 4, 9 and 12 give first = 4 and last = 12; the one between is ignored.
            if (found++ == 0)
                first = m;
            else
                last = m;
        }
        // One marker spans no box, so the trigger is turned off and evaluates to 0 from then on.
        if (found < 2) {
            t.kind = 0;
            t.sub = 0;
            continue;
        }
        t.b = first;
        t.t = last;
        // Two markers at z = 0 mean a box of unlimited height; if either is off zero, z is tested
        // too.
        if (p3[first].pos.pos.z != 0 || p3[last].pos.pos.z != 0)
            t.flags |= TRIGGER_BOX_HEIGHT;
    }
}
