/*
 * Writes the running mission to a save file and puts such a file back into a mission built from
 * the same mission file. Saving reserves a header of zeros, appends the player, objects, fact
 * tables and record blocks, and patches each offset and count into the header as it becomes known.
 * Loading checks the header, the mission's CRC and every block's bounds before it changes
 * anything, may then restart the mission in place, and overwrites the live tables in a fixed
 * order. Objects refer to each other by mission id in the file, never by pointer, so the mission
 * must already hold its objects when a save is applied.
 */
#include "mission/session/mission_save.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/config.h"
#include "foundation/text/crc.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/events/event.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "mission/session/game_update.h"
#include "mission/session/text_local.h"
#include "net/netgame.h"
#include "platform/files.h"
#include "platform/userdata.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/player_save.h"
#include "world/rounds/round.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr uint32_t kDoorCount = DOOR_TABLE_SIZE;
constexpr uint32_t kMaxSaveBytes = 64u << 20;
// The order of these names indexes kBlockSlot and the want and count arrays of
// mission_CheckSaveBytes, so all of them must change together.
enum Block { B_EVENTS, B_TRIGGERS, B_ACTIONS, B_DOORS, B_GROUPS, B_USED, B_COUNT };
// Each slot is three words: file offset, record count and record size. The gap between 220 + 12
// and 236 is the play clock at 232, and the last slot ends at 272, where the mission's CRC is
// stored.
constexpr uint32_t kBlockSlot[B_COUNT] = {196, 208, 220, 236, 248, 260};
// The header slot (offset 72 + 8 n) of each fact table, by table.
constexpr uint32_t kFactSlot[FACT_TABLES] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 6, 7, 8, 12, 13};
// player_WriteBlock gets only a pointer into the space reserved with SAVE_PLAYER_SIZE, so the two
// sizes must stay equal.
static_assert(uint32_t(SAVE_PLAYER_SIZE) == uint32_t(PLAYER_BLOCK_SIZE));

uint32_t g_messageColour = 0xFFFFFFFFu;

// Builds the file in memory, low byte first whatever the machine's byte order. Bytes are appended,
// except by put32, which overwrites four bytes that must already exist.
struct Writer {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v);
        u16(v >> 16);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void zero(size_t n) { b.insert(b.end(), n, 0); }
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint32_t at() const { return static_cast<uint32_t>(b.size()); }
};

// A cursor over bytes already checked to be there.
struct Reader {
    const uint8_t* p;
    uint32_t at;
    uint8_t u8() { return p[at++]; }
    uint16_t u16()
    {
        uint16_t v = static_cast<uint16_t>(bytes_GetU16(p + at));
        at += 2;
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = bytes_GetU32(p + at);
        at += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
};

void flipColour() { g_messageColour = g_messageColour == 0xFFFFFFFFu ? 0xFFC0C0C0u : 0xFFFFFFFFu; }

// Every save or load result flips the colour, so two results in a row never look the same. The
// message for a file that was not found leaves the colour to the next one.
void message(const char* key, bool flip)
{
    msg_AddLine(text_GetLocalized("Misc", key), g_messageColour);
    if (flip)
        flipColour();
}

uint32_t idOf(const dcb* o) { return o ? o->missionId : 0; }

// Id 0 means no object and matches nothing. An entry whose item is 0 is passed over even if its id
// fits, and the first match wins.
dcb* findInPool(int32_t pool, uint32_t id)
{
    dcb* p = dcb_Pools.pool[pool];
    if (id == 0)
        return nullptr;
    for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i)
        if (p[i].item && p[i].missionId == id)
            return &p[i];
    return nullptr;
}

// The mission file's CRC through the file manager; false for a missing or empty file.
bool missionCheck(uint32_t* crc)
{
    void* p = file_LoadFileEx(game_StartSettings.missionFile);
    if (!p)
        return false;
    // The size belongs to the most recent load, so it is taken before anything else can load a
    // file.
    const uint32_t size = file_GetLastSize();
    *crc = crc_Block(p, size);
    mem_FreeMem(p);
    return size != 0;
}

int32_t itemIdOf(const dcb* o) { return o->itemDef ? o->itemDef->id : 0; }

void putPlacement(Writer& w, const Placement& p)
{
    w.i32(p.pos.x);
    w.i32(p.pos.y);
    w.i32(p.pos.z);
    for (BinAngle a : p.ang)
        w.u32(a);
}

void getPlacement(Reader& r, Placement* p)
{
    p->pos.x = r.i32();
    p->pos.y = r.i32();
    p->pos.z = r.i32();
    for (BinAngle& a : p->ang)
        a = r.u32();
}

// Joins two bytes into one word, low byte first: 0x34 and 0x12 give 0x1234. readObject splits it
// the same way.
uint16_t wordBeforeTeam(const dcb* o) { return static_cast<uint16_t>(o->bytes14[12] | o->bytes14[13] << 8); }

// Writes one fixed-size record that readObject reads back by position, so a field added, dropped
// or resized here must be changed there too. Each branch must write the same number of bytes, with
// zeros standing in for absent data.
void writeObject(Writer& w, const dcb* o)
{
    const Aidata* a = o->aidata;
    w.u32(o->missionId);
    w.u32(o->flags);
    w.u32(o->classFlags); // the word after the name
    w.u8(o->team);
    w.u8(0);
    w.u16(static_cast<uint16_t>(o->group));
    w.u16(static_cast<uint16_t>(o->hp));
    w.u16(static_cast<uint16_t>(o->mana));
    putPlacement(w, o->pos);
    w.i32(o->velocity.x);
    w.i32(o->velocity.y);
    w.i32(o->velocity.z);
    for (int i = 0; i < 3; ++i)
        w.u32(o->spin[i]);
    w.u16(o->mapMarkerWords[0]);
    w.u16(o->mapMarkerWords[1]);
    w.u16(wordBeforeTeam(o));
    w.u16(0);
    w.u32(o->removeCountdown);
    for (int i = 0; i < 6; ++i)
        w.u32(o->classArea[i]);
    // The word is kept as a placeholder so that the later ones stay in position; readObject steps
    // over it and leaves the live value alone.
    w.u32(0); // word 6 refers to a weapon state
    for (int i = 7; i < 18; ++i)
        w.u32(o->classArea[i]);
    w.u32(o->word2);
    if (a) {
        const Aidata::Mission& m = a->mission;
        w.u32(a->wordA);
        const uint32_t kind = m.state[1];
        // All branches fill the same five words, which load into state[0] to state[4]. For kind 5
        // the interrupted words take the places of state[1] to state[4], and for kind 6
        // interrupted[0] takes the place of the kind, so neither object loads with kind 5 or 6
        // unless those words say so. Any other kind is saved as zeros.
        if (kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 7) {
            w.u32(m.state[0]);
            if (kind == 5) {
                for (uint32_t v : m.interrupted)
                    w.u32(v);
            } else {
                w.u32(kind == 6 ? m.interrupted[0] : kind);
                for (int i = 2; i < 5; ++i)
                    w.u32(m.state[i]);
            }
        } else {
            w.zero(20);
        }
        w.u32(a->wordB);
        w.u32(m.wordD);
        w.i32(m.byteE);
        // Here -1 stands for no target, and on loading it leaves the object's current target as it
        // is.
        w.i32(a->target ? static_cast<int32_t>(a->target->missionId) : -1);
        w.i32(a->pendingPos.x);
        w.i32(a->pendingPos.y);
        w.i32(a->pendingPos.z);
        w.u32(a->pendingHeading);
    } else {
        // Matches the 14 words of the branch above: wordA, five state words, wordB, wordD, byteE,
        // the target, three coordinates and the heading.
        w.zero(56);
    }
    w.u32(static_cast<uint32_t>(o->classNumber)); // the word before the move state
    w.u32(static_cast<uint32_t>(o->moveState));
    w.u32(static_cast<uint32_t>(o->deathAnim));
    // The first nonzero of two sources is saved, words5[0] before wordF. Loading puts it into
    // words5[0] whichever it came from.
    uint32_t after = o->words5[0];
    if (after == 0 && a)
        after = a->mission.wordF;
    w.u32(after);
    w.u32((o->flags & DCB_NETPLAYER) ? idOf(o->carried) : 0);
    w.u32(o->item);
}

// Applies one record to a live object: the given one, or else the one with the record's mission
// id. The object's own id is never overwritten, so references to it can be resolved whatever the
// order of the records.
void readObject(Reader& r, dcb* given)
{
    const uint32_t start = r.at;
    // The item is the last word of the record, 232 bytes in, but is needed before the other fields
    // are applied, hence a reader of its own.
    Reader f{r.p, start + 232};
    const uint32_t item = f.u32();
    const uint32_t id = bytes_GetU32(r.p + start);
    // The caller's cursor moves on before the lookup, so a record without a matching object is
    // skipped and the next one is still read from its proper start.
    r.at = start + SAVE_OBJECT_SIZE;
    dcb* o = given ? given : mission_FindObjectById(id);
    if (!o)
        return;
    Reader c{r.p, start + 4};
    // Fills in the item only for an object that has no definition yet. Index 0 means none, and the
    // upper bound keeps a number from the file inside the item table.
    if (!o->itemDef && item != 0 && item < static_cast<uint32_t>(items_Count)) {
        o->item = item;
        o->itemDef = items_Get(static_cast<int32_t>(item));
    }
    o->flags = c.u32();
    o->classFlags = c.u32();
    o->team = c.u8();
    c.u8();
    o->group = static_cast<int16_t>(c.u16());
    o->hp = static_cast<int16_t>(c.u16());
    o->mana = static_cast<int16_t>(c.u16());
    getPlacement(c, &o->pos);
    o->velocity.x = c.i32();
    o->velocity.y = c.i32();
    o->velocity.z = c.i32();
    for (int i = 0; i < 3; ++i)
        o->spin[i] = c.u32();
    o->mapMarkerWords[0] = c.u16();
    o->mapMarkerWords[1] = c.u16();
    const uint16_t before = c.u16();
    o->bytes14[12] = static_cast<uint8_t>(before);
    o->bytes14[13] = static_cast<uint8_t>(before >> 8);
    c.u16();
    o->removeCountdown = c.u32();
    for (int i = 0; i < 18; ++i) {
        const uint32_t v = c.u32();
        if (i != 6)
            o->classArea[i] = v;
    }
    o->word2 = c.u32();
    if (Aidata* a = o->aidata) {
        a->wordA = c.u32();
        for (uint32_t& v : a->mission.state)
            v = c.u32();
        a->wordB = c.u32();
        a->mission.wordD = c.u32();
        a->mission.byteE = static_cast<int8_t>(c.i32());
        const int32_t target = c.i32();
        // The target is looked up in pool 0 only; an id that is not found there clears it.
        if (target != -1)
            a->target = findInPool(0, static_cast<uint32_t>(target));
        a->pendingPos.x = c.i32();
        a->pendingPos.y = c.i32();
        a->pendingPos.z = c.i32();
        a->pendingHeading = c.u32();
    } else {
        // Steps over the same 56 bytes that the other branch reads, so that classNumber is read
        // from the right place.
        c.at += 56;
    }
    o->classNumber = c.i32();
    o->moveState = c.i32();
    o->deathAnim = c.i32();
    o->words5[0] = c.u32();
    const uint32_t carried = c.u32();
    if (o->item)
        obj_BuildNearList(o);
    // Only a player's record can hold an id here, so for other objects this clears the reference.
    // The lookup is confined to pool 1.
    o->carried = carried ? findInPool(1, carried) : nullptr;
}

// Saves the items 4133 and 4126 of pool 1 that have a user and hit points left. They are made anew
// on loading, not matched by mission id, and therefore need their own block; the count tells the
// caller how many records were written.
void writeUsedItems(Writer& w, uint32_t* count)
{
    dcb* p = dcb_Pools.pool[1];
    for (int32_t i = 0; p && i < DCB_POOL_SIZE[1]; ++i) {
        const dcb* o = &p[i];
        const int32_t id = itemIdOf(o);
        if (!o->item || !o->user || (id != 4133 && id != 4126) || o->hp <= 0)
            continue;
        w.u32(o->user->missionId);
        w.i32(static_cast<int8_t>(o->user->team));
        w.i32(id);
        w.u32(o->flags);
        w.u32(o->classFlags);
        putPlacement(w, o->pos);
        w.i32(o->velocity.x);
        w.i32(o->velocity.y);
        w.i32(o->velocity.z);
        for (int k = 0; k < 3; ++k)
            w.u32(o->spin[k]);
        w.i32(o->thinkDelay);
        w.u32(o->link);
        ++*count;
    }
}

void readUsedItem(Reader& r)
{
    Reader c{r.p, r.at};
    // Moves past the whole record first, so each early return below leaves the cursor at the next
    // one.
    r.at += SAVE_USED_ITEM_SIZE;
    dcb* user = findInPool(0, c.u32());
    const int32_t team = c.i32();
    const int32_t id = c.i32();
    if (!user || (id != 4133 && id != 4126))
        return;
    const int32_t item = items_FindById(id);
    ItemDef* def = item > 0 ? items_Get(item) : nullptr;
    if (!def)
        return;
    // Builds a template and has dcb_Alloc make the object from it. Hit points, mana, event handler
    // and model come from the item definition, while flags, placement and motion come from the
    // save.
    dcb t{};
    t.item = static_cast<uint32_t>(item);
    t.itemDef = def;
    t.playerSlot = -1;
    t.hp = def->hp;
    t.mana = def->mana;
    t.flags = c.u32();
    t.classFlags = c.u32();
    getPlacement(c, &t.pos);
    t.velocity.x = c.i32();
    t.velocity.y = c.i32();
    t.velocity.z = c.i32();
    for (int k = 0; k < 3; ++k)
        t.spin[k] = c.u32();
    t.team = static_cast<uint8_t>(team);
    t.update = obj_FallUpdate;
    t.event = def->event;
    t.user = user;
    t.thinkDelay = 128;
    t.model = def->model;
    // A full pool 1: the item is not made again and reading goes on.
    dcb_Alloc(&t);
}

// The record must come to EVENT_RECORD_SIZE bytes, because loading finds event i at i times that
// size. The indices and counts of the runs are written too, but mission_ReadSave does not take
// them over.
void writeEvents(Writer& w)
{
    const EventBlocks& e = event_Blocks;
    for (uint32_t i = 0; i < e.eventCount; ++i) {
        const MissionEvent& v = e.events[i];
        w.u8(v.flags);
        for (uint8_t b : v.reserved1)
            w.u8(b);
        w.u32(v.firstTrigger);
        w.u32(v.firstAction);
        w.u16(v.rearmCountdown);
        w.u16(v.rearmInterval);
        w.u16(v.delayCountdown);
        w.u16(v.delay);
        w.u8(v.fired);
        w.u8(static_cast<uint8_t>(v.triggerCount));
        w.u8(static_cast<uint8_t>(v.actionCount));
        w.u8(v.reserved23);
    }
}

void writeTriggers(Writer& w)
{
    for (uint32_t i = 0; i < event_Blocks.triggerCount; ++i) {
        const MissionTrigger& t = event_Blocks.triggers[i];
        w.u32(t.flags);
        for (int32_t v : {t.kind, t.sub, t.a, t.b, t.t})
            w.i32(v);
        for (uint8_t b : t.reserved)
            w.u8(b);
    }
}

void writeActions(Writer& w)
{
    for (uint32_t i = 0; i < event_Blocks.actionCount; ++i) {
        const MissionAction& a = event_Blocks.actions[i];
        w.u32(a.reserved);
        w.i32(a.type);
        w.i32(a.sub);
        for (int32_t v : a.op)
            w.i32(v);
    }
}

// The index is tested against the number of loaded doors first, so entries past it are never
// looked at.
bool doorInUse(uint32_t i) { return i < static_cast<uint32_t>(items_DoorCount) && items_Doors[i].building; }

void writeGroups(Writer& w)
{
    for (ObjGroup& g : group_Table) {
        g.unused[0] = 0; // the word at offset 4 is cleared in the table too
        w.u32(g.fileWord);
        for (uint32_t v : g.unused)
            w.u32(v);
        w.u32(g.alert);
        w.i32(g.members);
        w.i32(g.living);
        w.u32(g.fileWords[0]);
        w.u32(g.fileWords[1]);
        w.u32(g.passes);
        w.i32(g.targetSpeed);
    }
}

// Takes the reader by value, as nothing follows the group block at the caller's cursor. The field
// order mirrors writeGroups.
void readGroups(Reader r)
{
    for (ObjGroup& g : group_Table) {
        g.fileWord = r.u32();
        for (uint32_t& v : g.unused)
            v = r.u32();
        g.alert = r.u32();
        g.members = r.i32();
        g.living = r.i32();
        g.fileWords[0] = r.u32();
        g.fileWords[1] = r.u32();
        g.passes = r.u32();
        g.targetSpeed = r.i32();
    }
}

// Worked in 64 bits because offset and count come from the file. In 32 bits a count of 0x40000001
// with size 4 would wrap to 4 bytes and seem to fit; here it is 0x100000004 and is refused.
bool fits(uint64_t at, uint64_t count, uint64_t size, uint32_t total) { return at + count * size <= total; }

bool readWholeFile(const char* name, std::vector<uint8_t>* out)
{
    const int h = plat_FileOpen(name, PLAT_OF_READ);
    if (h < 0)
        return false;
    const int64_t size = plat_FileSize(h);
    // Files above 64 MiB are refused before memory is reserved, which also keeps the size within
    // the 32-bit read length.
    bool ok = size >= 0 && size <= kMaxSaveBytes;
    if (ok) {
        out->resize(static_cast<size_t>(size));
        ok = size == 0 || plat_FileRead(h, out->data(), static_cast<uint32_t>(size)) == size;
    }
    plat_FileClose(h);
    return ok;
}

// Shared by both ways of loading. The loose-first setting is held at 1 while the save is read and
// any restart runs, and the caller's value is put back on every path. A multiplayer game gets the
// same message as a missing file.
int32_t loadSlot(const char* file, int32_t restart)
{
    const uint32_t looseFirst = file_SetLooseFirst(1);
    int32_t ok = 0;
    const int h = file ? plat_FileOpen(file, PLAT_OF_READ) : -1;
    const bool exists = h >= 0;
    if (exists)
        plat_FileClose(h);
    if (!net_MultiplayerGame && exists) {
        ok = mission_ReadSave(file, restart);
        message(ok ? "STRMIS_LOAD" : "STRMIS_LOADFAIL", true);
    } else {
        message("STRMIS_LOADFNF", false);
    }
    file_SetLooseFirst(looseFirst);
    return ok;
}
} // namespace

uint32_t mission_SaveMessageColour() { return g_messageColour; }

// Searches pools 0 to 2 in order, then the 512 round slots, where only a live round counts.
// Returns null for id 0 or when nothing matches.
dcb* mission_FindObjectById(uint32_t id)
{
    if (id == 0)
        return nullptr;
    for (int32_t pool = 0; pool < 3; ++pool)
        if (dcb* o = findInPool(pool, id))
            return o;
    dcb* rounds = round_GetSlots();
    for (int32_t i = 0; rounds && i < 512; ++i)
        if (round_IsLive(i) && rounds[i].missionId == id)
            return &rounds[i];
    return nullptr;
}

void mission_SlotFileName(char* out, uint32_t size, int32_t pilot, const char* missionFile, int32_t slot)
{
    if (!out || size == 0)
        return;
    const char* m = missionFile ? missionFile : "";
    // The name is cut at its first dot: pilot 2, "alpha.one.bms" and slot 3 give "2_alpha_3.bmx".
    // A null mission file gives an empty middle part, and a small buffer truncates the result.
    const char* dot = std::strchr(m, '.');
    const int n = dot ? static_cast<int>(dot - m) : static_cast<int>(std::strlen(m));
    std::snprintf(out, size, "%d_%.*s_%d.bmx", pilot, n, m, slot);
}

// The caller must supply at least SAVE_HEADER_SIZE bytes. Only the leading size word and the tag
// are checked; offsets and counts are copied as they stand, and mission_CheckSaveBytes has to pass
// before they are used.
int32_t mission_ParseSaveHeader(const uint8_t* bytes, MissionSaveHeader* h)
{
    *h = {};
    if (bytes_GetU32(bytes) != SAVE_HEADER_SIZE || std::memcmp(bytes + 4, "spkm", 4) != 0)
        return 0;
    Reader r{bytes, 8};
    h->objectSize = r.u32();
    h->objectCount = r.u32();
    h->playerSize = r.u32();
    // Copying 23 of the 24 stored bytes leaves the last one at the zero set above, so both texts
    // end even if the file's do not.
    std::memcpy(h->missionFile, bytes + 20, 23);
    std::memcpy(h->title, bytes + 44, 23);
    r.at = 68;
    h->playerIndex = r.i32();
    for (int32_t t = 0; t < FACT_TABLES; ++t) {
        Reader f{bytes, 72 + kFactSlot[t] * 8};
        h->factAt[t] = f.u32();
        h->factSize[t] = f.u32();
    }
    r.at = 184;
    h->winMask = r.u32();
    h->loseMask = r.u32();
    h->loadParity = r.u32();
    r.at = 232;
    h->playClock = r.u32();
    for (int32_t b = 0; b < B_COUNT; ++b) {
        Reader f{bytes, kBlockSlot[b]};
        h->blockAt[b] = f.u32();
        h->blockCount[b] = f.u32();
        h->blockSize[b] = f.u32();
    }
    h->check = bytes_GetU32(bytes + 272);
    return 1;
}

// Returns 0 for a readable header and 1 for failure, the reverse of the other functions here. Only
// the header is read, so success says nothing about the blocks behind it. On failure the caller's
// header is left cleared.
int32_t mission_ProbeSave(const char* file, MissionSaveHeader* header)
{
    MissionSaveHeader local{};
    MissionSaveHeader* h = header ? header : &local;
    *h = {};
    const int fd = file ? plat_FileOpen(file, PLAT_OF_READ) : -1;
    if (fd < 0)
        return 1;
    uint8_t bytes[SAVE_HEADER_SIZE];
    const int32_t got = plat_FileRead(fd, bytes, SAVE_HEADER_SIZE);
    plat_FileClose(fd);
    if (got != static_cast<int32_t>(SAVE_HEADER_SIZE))
        return 1;
    return mission_ParseSaveHeader(bytes, h) ? 0 : 1;
}

int32_t mission_WriteSave(const char* file, const char* title)
{
    if (!file)
        return 0;
    uint32_t check = 0;
    // The mission's CRC ties the save to the mission file's contents; without it no save is
    // written, since loading could not match it.
    if (!missionCheck(&check))
        return 0;
    GameStartSettings& g = game_StartSettings;
    Writer w;
    // The header goes in as zeros because its offsets and counts are known only after the data
    // behind it is written; put32 fills them in later.
    w.zero(SAVE_HEADER_SIZE);
    w.put32(0, SAVE_HEADER_SIZE);
    std::memcpy(w.b.data() + 4, "spkm", 4);
    w.put32(8, SAVE_OBJECT_SIZE);
    w.put32(16, SAVE_PLAYER_SIZE);
    std::snprintf(reinterpret_cast<char*>(w.b.data() + 20), 24, "%.23s", g.missionFile);
    const char* t = title && title[0] ? title : text_GetLocalized("Overlays", "REVUDIZ_SLOT");
    std::snprintf(reinterpret_cast<char*>(w.b.data() + 44), 24, "%.23s", t ? t : "");
    w.put32(68, static_cast<uint32_t>(config_Block.player_index));
    w.put32(272, check);

    // The player block, field by field, its two references as mission ids.
    const uint32_t playerAt = w.at();
    w.zero(SAVE_PLAYER_SIZE);
    player_WriteBlock(w.b.data() + playerAt);
    if (obj_Player)
        writeObject(w, obj_Player);
    else
        w.zero(SAVE_OBJECT_SIZE);

    uint32_t objects = 0;
    for (int32_t pool = 0; pool < 3; ++pool) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i) {
            const dcb* o = &p[i];
            // An object needs an item, its definition and a mission id by which loading can find
            // it. The player is left out because its record is already written.
            if (!o->item || o->missionId == 0 || !o->itemDef || (o->flags & DCB_NETPLAYER) || o == obj_Player)
                continue;
            writeObject(w, o);
            ++objects;
        }
    }
    w.put32(12, objects);

    for (int32_t table = 0; table < FACT_TABLES; ++table) {
        const uint32_t slot = 72 + kFactSlot[table] * 8;
        w.put32(slot, w.at());
        w.put32(slot + 4, trigger_FactBytes(table));
        const uint32_t* v = trigger_FactWords(table);
        for (uint32_t k = 0; k < trigger_FactBytes(table) / 4; ++k)
            w.u32(v[k]);
    }
    w.put32(184, event_WinMask);
    w.put32(188, event_LoseMask);
    w.put32(192, event_LoadParity);
    w.put32(232, g.playClock);

    // Takes the current end of the buffer as the block's offset, so it must be called just before
    // that block's records are written.
    auto block = [&](int32_t b, uint32_t count, uint32_t size) {
        w.put32(kBlockSlot[b], w.at());
        w.put32(kBlockSlot[b] + 4, count);
        w.put32(kBlockSlot[b] + 8, size);
    };
    block(B_EVENTS, event_Blocks.eventCount, EVENT_RECORD_SIZE);
    writeEvents(w);
    block(B_TRIGGERS, event_Blocks.triggerCount, TRIGGER_RECORD_SIZE);
    writeTriggers(w);
    block(B_ACTIONS, event_Blocks.actionCount, ACTION_RECORD_SIZE);
    writeActions(w);
    block(B_DOORS, kDoorCount, 1);
    for (uint32_t i = 0; i < kDoorCount; ++i) {
        uint32_t state = doorInUse(i) ? items_Doors[i].state : 0;
        // A moving door is saved at the end it moves to.
        if (state == 1)
            state = 2;
        else if (state == 3)
            state = 0;
        w.u8(state);
    }
    block(B_GROUPS, GROUP_COUNT, SAVE_GROUP_SIZE);
    writeGroups(w);
    // This block's slot is filled in afterwards, because its count is known only once the pool has
    // been searched.
    const uint32_t usedAt = w.at();
    uint32_t used = 0;
    writeUsedItems(w, &used);
    w.put32(kBlockSlot[B_USED], usedAt);
    w.put32(kBlockSlot[B_USED] + 4, used);
    w.put32(kBlockSlot[B_USED] + 8, SAVE_USED_ITEM_SIZE);

    if (plat_WriteFileReplace(file, w.b.data(), w.at(), 0644) != 0) {
        errlog_Printf("mission_WriteSave(): %s could not be written", file);
        return 0;
    }
    return 1;
}

// Reads the header and compares it with the mission now in memory, so its answer can change when
// the mission is rebuilt. It changes only *h.
int32_t mission_CheckSaveBytes(const uint8_t* bytes, uint32_t size, MissionSaveHeader* h)
{
    if (!bytes || size < SAVE_HEADER_SIZE || !mission_ParseSaveHeader(bytes, h))
        return 0;
    if (h->playerSize != SAVE_PLAYER_SIZE || h->objectSize != SAVE_OBJECT_SIZE)
        return 0;
    // Player block, player record and the object records follow the header.
    if (!fits(SAVE_HEADER_SIZE + SAVE_PLAYER_SIZE + SAVE_OBJECT_SIZE, h->objectCount, SAVE_OBJECT_SIZE, size))
        return 0;
    for (int32_t t = 0; t < FACT_TABLES; ++t)
        if (h->factSize[t] != trigger_FactBytes(t) || !fits(h->factAt[t], 1, h->factSize[t], size))
            return 0;
    const uint32_t want[B_COUNT] = {EVENT_RECORD_SIZE, TRIGGER_RECORD_SIZE, ACTION_RECORD_SIZE, 1,
                                    SAVE_GROUP_SIZE,   SAVE_USED_ITEM_SIZE};
    // The counts must equal those of the live tables, which keeps the loading loops inside them.
    // Used items have no table to match, so their count is compared with itself and limited only
    // by the file's size.
    const uint32_t count[B_COUNT] = {
        event_Blocks.eventCount, event_Blocks.triggerCount, event_Blocks.actionCount, kDoorCount, GROUP_COUNT,
        h->blockCount[B_USED]};
    for (int32_t b = 0; b < B_COUNT; ++b)
        if (h->blockSize[b] != want[b] || h->blockCount[b] != count[b] ||
            !fits(h->blockAt[b], h->blockCount[b], h->blockSize[b], size))
            return 0;
    return 1;
}

int32_t mission_ReadSave(const char* file, int32_t restart)
{
    std::vector<uint8_t> bytes;
    if (!file || !readWholeFile(file, &bytes) || bytes.size() < SAVE_HEADER_SIZE)
        return 0;
    MissionSaveHeader h{};
    if (!mission_ParseSaveHeader(bytes.data(), &h))
        return 0;
    // The name is compared at the 23 characters it is stored at.
    char mission[24];
    std::snprintf(mission, sizeof mission, "%.23s", game_StartSettings.missionFile);
    uint32_t check = 0;
    if (!str_EqualNoCase(h.missionFile, mission) || h.playerIndex != config_Block.player_index ||
        !missionCheck(&check) || check != h.check)
        return 0;
    // Every block must be whole and match the table it goes into: a short or
    // damaged file is refused before the mission is touched, and checked again
    // against the mission rebuilt from the same file.
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    if (!mission_CheckSaveBytes(bytes.data(), size, &h))
        return 0;
    if (restart) {
        // From here on the running mission is gone: a refusal by the second check leaves the
        // restarted one in its place. The file's bytes are already in memory, so the restart does
        // not affect them.
        game_ResetInPlace();
        if (!mission_CheckSaveBytes(bytes.data(), size, &h))
            return 0;
    }

    const uint8_t* p = bytes.data();
    player_ReadBlock(p + SAVE_HEADER_SIZE, SAVE_PLAYER_SIZE);
    // The player's record comes straight after the player block and is applied to obj_Player
    // directly, without a search by id.
    Reader r{p, SAVE_HEADER_SIZE + SAVE_PLAYER_SIZE};
    readObject(r, obj_Player);
    if (!obj_Player)
        r.at = SAVE_HEADER_SIZE + SAVE_PLAYER_SIZE + SAVE_OBJECT_SIZE;
    for (uint32_t i = 0; i < h.objectCount; ++i)
        readObject(r, nullptr);

    for (int32_t t = 0; t < FACT_TABLES; ++t) {
        uint32_t* v = trigger_FactWords(t);
        Reader f{p, h.factAt[t]};
        // The check has shown the stored size to equal the live table's, so v[k] stays inside it.
        // A size of 40 bytes gives 10 words.
        for (uint32_t k = 0; k < h.factSize[t] / 4; ++k)
            v[k] = f.u32();
    }
    event_WinMask = h.winMask;
    event_LoseMask = h.loseMask;
    event_LoadParity = h.loadParity;
    // Has to follow the restart, which sets the play clock to 0.
    game_StartSettings.playClock = h.playClock;

    // Triggers are restored before the events, because the event loop below reads the kind of each
    // event's first trigger.
    for (uint32_t i = 0; i < h.blockCount[B_TRIGGERS]; ++i)
        event_ParseTrigger(p + h.blockAt[B_TRIGGERS] + i * TRIGGER_RECORD_SIZE, &event_Blocks.triggers[i]);
    for (uint32_t i = 0; i < h.blockCount[B_ACTIONS]; ++i)
        event_ParseAction(p + h.blockAt[B_ACTIONS] + i * ACTION_RECORD_SIZE, &event_Blocks.actions[i]);
    // Events keep their runs as loaded; only their timing comes from the save.
    for (uint32_t i = 0; i < h.blockCount[B_EVENTS]; ++i) {
        MissionEvent& v = event_Blocks.events[i];
        MissionEvent saved{};
        event_ParseEvent(p + h.blockAt[B_EVENTS] + i * EVENT_RECORD_SIZE, &saved);
        v.flags = saved.flags;
        v.rearmCountdown = saved.rearmCountdown;
        v.rearmInterval = saved.rearmInterval;
        v.delayCountdown = saved.delayCountdown;
        v.delay = saved.delay;
        v.fired = saved.fired;
        // An event whose first trigger is of kind 5 counts as not yet fired after a load, whatever
        // the save says.
        if (v.triggerCount > 0 && event_Blocks.triggers[v.firstTrigger].kind == 5)
            v.fired = 0;
    }
    for (uint32_t i = 0; i < kDoorCount && doorInUse(i); ++i) {
        DoorRecord& d = items_Doors[i];
        // The writer stores only 0 or 2 for a door, so the opening follows from the state and is
        // not saved itself.
        d.state = p[h.blockAt[B_DOORS] + i];
        if (d.state == 2)
            d.opening = 0x10000;
        else if (d.state == 0)
            d.opening = 0;
    }
    readGroups(Reader{p, h.blockAt[B_GROUPS]});
    Reader u{p, h.blockAt[B_USED]};
    for (uint32_t i = 0; i < h.blockCount[B_USED]; ++i)
        readUsedItem(u);
    // The player's record was read first, so its near list is built again now that the other
    // objects and the used items are in place.
    if (obj_Player)
        obj_BuildNearList(obj_Player);
    return 1;
}

int32_t mission_SaveSlot(int32_t slot, const char* title)
{
    // These refusals return 0 without a message; only an attempt to write the file reports its
    // result on screen.
    if (net_MultiplayerGame || !obj_Player || (obj_Player->flags & DCB_DEAD))
        return 0;
    char name[96];
    mission_SlotFileName(name, sizeof name, config_Block.player_index, game_StartSettings.missionFile, slot);
    const int32_t ok = mission_WriteSave(name, title);
    message(ok ? "STRMIS_SAVE" : "STRMIS_SAVEFAIL", true);
    return ok;
}

// Restarts the running mission before applying the save, while the variant at start applies it to
// the mission as it already stands.
int32_t mission_LoadSlot(const char* file) { return loadSlot(file, 1); }
int32_t mission_LoadSlotAtStart(const char* file) { return loadSlot(file, 0); }
