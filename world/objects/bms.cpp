/*
 * Turns the bytes of a BMS mission into objects in the dcb pools, together with tables of paths
 * and zone boxes. bms_Load fetches the file and bms_LoadBytes checks the length of its sections
 * before it makes objects through bms_ParseObject and bms_MakeDcb, then reads paths, groups,
 * events and boxes, and last adds carried weapons. bms_SetupAllDcbs is a second pass, run after a
 * load, that derives matrices, bounds and shadows and calls the items' init functions. The header,
 * the link map and the stagger counter are shared between these steps. Pools and item table must
 * exist before a load.
 */
#include "world/objects/bms.h"

#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/msgbox.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "platform/files.h"
#include "render/models/model_point.h"
#include "terrain_fx/marks/shadow.h"
#include "terrain_fx/shadows/shadow.h"
#include "world/objects/group.h"
#include "world/objects/items.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>

// During a load itemCount grows beyond the file's number, as carried weapons are appended to pool
// 1.
BmsHeader bms_Header;

namespace {

// Indexed by the path number of the file. A bad path is zeroed in place, so the numbers of the
// others stay right.
BmsPath g_paths[BMS_PATHS];
ZoneBox g_boxes[BMS_MAX_BOXES];
int32_t g_boxCount = 0;
// One bit for each link number, 0 to 255: number 10 is bit 2 of byte 1. A set bit means the number
// is taken.
uint8_t g_linkMap[32];
uint32_t g_stagger = 0;

// Order of the header counts: items, decorations, markers, organics. The pools are numbered
// differently (1, 2, 3, 0), so don't index this by pool.
constexpr int32_t kLimits[4] = {1200, 1200, 512, 256};
const char* const kTooMany[4] = {"Too many items %i (max is %i)", "Too many decorations %i (max is %i)",
                                 "Too many markers %i (max is %i)", "Too many organics %i (max is %i)"};

// Little-endian cursor over bytes that are known to be there.
struct Cursor {
    // No method checks a length, so the caller must have proved that the bytes exist. Parsers also
    // set the position directly to jump over fields.
    const uint8_t* p;
    uint32_t at = 0;
    uint8_t u8() { return p[at++]; }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16()
    {
        uint16_t v = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
        at += 2;
        return v;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32()
    {
        // Each byte is widened to unsigned before its shift; a top byte of 0x80 or more would not
        // fit a signed int after a shift by 24.
        uint32_t v = uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
        at += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    void bytes(void* out, uint32_t n)
    {
        std::memcpy(out, p + at, n);
        at += n;
    }
    // n is the width in the file and must not exceed N, because the copy itself has no limit.
    template <size_t N> void text(char (&out)[N], uint32_t n)
    {
        bytes(out, n);
        out[N - 1] = 0; // a full field keeps its last byte for the terminator
    }
};

// Counterpart of Cursor for packing. It does not know the size of its buffer, so the caller has to
// provide enough room.
struct Writer {
    uint8_t* p;
    uint32_t at = 0;
    void u8(uint8_t v) { p[at++] = v; }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[at++] = static_cast<uint8_t>(v >> (8 * i));
    }
    void bytes(const void* v, uint32_t n)
    {
        std::memcpy(p + at, v, n);
        at += n;
    }
};

// A full turn is 2^32, so 90 gives 0x40000000 and -90 wraps to 0xC0000000. The 64-bit step keeps
// the shift from overflowing.
BinAngle degrees(int32_t deg) { return static_cast<BinAngle>((int64_t(deg) << 32) / 360); }

Fixed16 clampFixed(int64_t v)
{
    return static_cast<Fixed16>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// Whole units to 16.16: 2 gives 131072. Values above 32767 do not fit and stop at INT32_MAX
// instead of wrapping to negative.
Fixed16 units(int32_t v) { return clampFixed(int64_t(v) * 65536); }

// Hundredths to 16.16: 150 gives 98304, which is 1.5.
Fixed16 hundredths(int32_t v) { return clampFixed(int64_t(v) * 65536 / 100); }

// The AI behaviour flag of each placement flag bit.
struct FlagMap {
    uint32_t from, to;
};
// Not a plain copy of the bits: 0x4 and 0x8 trade places and the higher ones move. Placement bits
// 0x10 to 0x80 have no row because excluded() uses them, and 0x20000 is handled in bms_MakeDcb.
const FlagMap kAiFlags[] = {
    {0x1, 0x1},         {0x2, 0x2},         {0x4, 0x8},          {0x8, 0x4},
    {0x100, 0x10},      {0x200, 0x20},      {0x400, 0x100},      {0x800, 0x200},
    {0x1000, 0x400},    {0x2000, 0x800},    {0x4000, 0x40000},   {0x8000, 0x8000},
    {0x10000, 0x10000}, {0x40000, 0x80000}, {0x80000, 0x100000}, {0x100000, 0x200000},
};

// True when the object must not appear in this game. d may be null for an unknown item; the player
// and team rules still apply then.
bool excluded(const BmsObject* r, const ItemDef* d, const BmsGameView& g)
{
    uint32_t f = r->placeFlags;
    // A minimum also rules out single-player games. With minPlayers 8, a limit of 6 drops the
    // object and a limit of 8 keeps it.
    if ((f & 0x10) && (!g.multiplayer || g.maxPlayers < r->minPlayers))
        return true;
    if ((f & 0x20) && g.multiplayer && g.maxPlayers > r->maxPlayers)
        return true;
    if ((f & 0x40) && g.multiplayer)
        return true;
    if ((f & 0x80) && !g.multiplayer)
        return true;
    bool fourTeams = g.numTeams == 4;
    // This answer is final for four-team items: they need multiplayer, one of three game types and
    // four teams. The team test below is for the other items.
    if (d && (d->attrib & ATTR_4TEAM))
        return !(g.multiplayer && (g.gameType == 1 || g.gameType == 3 || g.gameType == 8) && fourTeams);
    return !fourTeams && (r->team == 3 || r->team == 4);
}

void fillAi(Aidata* a, const BmsObject* r)
{
    // 0 means the percentage was not set and counts as 100 for the scale; it also must not reach
    // the division below.
    if (r->aiPercent == 0) {
        a->aiScale = 65536;
        a->aiComplement = 100;
    } else {
        // The scale is the inverse of the percentage: 50 gives 131072 (2.0) with complement 50,
        // and 200 gives 32768 (0.5) with a complement raised from -100 to 0.
        a->aiScale = clampFixed(int64_t(65536) * 100 / r->aiPercent);
        int64_t c = 100 - int64_t(r->aiPercent);
        a->aiComplement = c < 0 ? 0 : static_cast<int32_t>(c);
    }
    a->sightFactor = hundredths(r->aiSight);
    // Only factors above 19660, about 0.30, lose about 0.15: aiSight 50 gives 32768 and ends at
    // 22938, while 30 gives 19660 and stays.
    if ((bms_Header.flags & BMSF_LOW_SIGHT) && a->sightFactor > 19660)
        a->sightFactor -= 9830;
    a->value2 = hundredths(r->aiValue2);
    a->baseRange = units(r->aiBaseRange);
    // 0 in either range means "same as the base range", so baseRange has to be set before these
    // two lines.
    a->range2 = r->aiRange2 ? units(r->aiRange2) : a->baseRange;
    a->range1 = r->aiRange1 ? units(r->aiRange1) : a->baseRange;
    // Here a full turn is 65536, not 2^32 as in degrees(): 90 gives 16384.
    a->fov = static_cast<uint32_t>(int64_t(r->aiFov) * 65536 / 360);
    for (int i = 0; i < 4; ++i)
        a->time[i] = r->aiTime[i] * 62;
    // The fifth time is 32 bits wide in the file, unlike the four before it, so its product is
    // formed in 64 bits and clamped.
    a->time[4] = static_cast<int32_t>(clampFixed(int64_t(r->aiTime5) * 62));
    a->alert = r->alert;
    a->byte1 = r->aiByte1;
    a->byte2 = r->aiByte2;
    // 256 steps to a turn: 90 gives 64, and -90 gives -64, which is stored as 192.
    a->angle = static_cast<uint8_t>(int32_t(r->aiAngle) * 256 / 360);
    a->wordA = r->aiWordA;
    a->wordB = r->aiWordB;
    uint32_t flags = 0;
    for (const FlagMap& m : kAiFlags)
        if (r->placeFlags & m.from)
            flags |= m.to;
    a->flags = flags;
    // Path 0 means no path. Range checks on path and point were already made by bms_MakeDcb.
    if (r->path != 0) {
        a->followPath = 1;
        a->path = r->path;
        a->pathPoint = r->pathPoint;
    }
}

// Takes the bytes of a file: archives (or loose files first with "/D") or, with
// plain, the loose file alone.
uint8_t* loadFile(const char* file, int32_t plain, uint32_t* size)
{
    *size = 0;
    if (!file)
        return nullptr;
    // The size must be taken right after the load, as it describes the last file loaded.
    if (!plain) {
        auto* p = static_cast<uint8_t*>(file_LoadFileEx(file));
        if (p)
            *size = file_GetLastSize();
        return p;
    }
    FILE* f = plat_FileOpenStream(file, "rb");
    if (!f)
        return nullptr;
    uint8_t* p = nullptr;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long n = std::ftell(f);
        if (n >= 0 && n < 0x7FFFFFFF && std::fseek(f, 0, SEEK_SET) == 0) {
            p = static_cast<uint8_t*>(mem_GetMemEx(static_cast<uint32_t>(n), 4, 0, "BMS LOADED FILE"));
            // A short read gives the buffer back, so the caller gets the whole file or null. A
            // buffer that is returned belongs to the caller, who frees it with mem_FreeMem.
            if (p && std::fread(p, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
                mem_FreeMem(p);
                p = nullptr;
            }
            if (p)
                *size = static_cast<uint32_t>(n);
        }
    }
    std::fclose(f);
    return p;
}

// bms_ReadHeader asks for exactly BMS_VERSION, while the loader and the count check also take
// higher version numbers.
bool isMission(const BmsHeader& h, bool exactVersion)
{
    if (std::memcmp(h.magic, "BMS", 3) != 0)
        return false;
    return exactVersion ? h.version == BMS_VERSION : h.version >= BMS_VERSION;
}

// 1 when every list fits its pool; a box for each that does not.
int32_t countsFit(const BmsHeader& h)
{
    const int32_t counts[4] = {h.itemCount, h.decoCount, h.markerCount, h.organicCount};
    int32_t ok = 1;
    for (int i = 0; i < 4; ++i) {
        // Refusing negative counts matters as much as the upper limit: the section sizes in
        // bms_LoadBytes are computed from these numbers as unsigned. A count equal to the limit
        // passes.
        if (counts[i] >= 0 && counts[i] <= kLimits[i])
            continue;
        char text[96];
        std::snprintf(text, sizeof text, kTooMany[i], counts[i], kLimits[i]);
        sys_MessageBox(text, "Error", 0);
        ok = 0;
    }
    return ok;
}

// bms_ParseObject works with a cursor of its own, so this one is moved on by a full record by
// hand. No text table is passed, so objects made here get no name from it.
void makeRecord(dcb* object, Cursor& c)
{
    BmsObject r;
    bms_ParseObject(c.p + c.at, &r);
    c.at += BMS_OBJECT_SIZE;
    bms_MakeDcb(object, &r, nullptr);
}

} // namespace

// bms_MakeDcb takes this snapshot anew for each object, so the game settings must be in place
// before a mission is loaded.
BmsGameView bms_GameView()
{
    const GameStartSettings& s = game_StartSettings;
    BmsGameView g{};
    g.multiplayer = net_MultiplayerGame;
    g.maxPlayers = s.playerLimit;
    g.gameType = net_GameType;
    g.numTeams = s.numTeams;
    g.options = s.optionWord;
    g.charClass = s.charClass; // the chosen character class: its body is item 4999 + class
    g.difficulty = net_Difficulty;
    g.shadowQuality = s.detail[4];
    return g;
}

// The reads must stay in file order, as each one moves the cursor. The numbers in the unread names
// are byte offsets and serve as a check: the fields before unread140 add up to 140. The whole
// header takes 616 bytes.
void bms_ParseHeader(const uint8_t* bytes, BmsHeader* h)
{
    Cursor c{bytes};
    c.bytes(h->magic, 3);
    h->version = c.i8();
    c.text(h->name, 64);
    c.text(h->terrain, 16);
    c.text(h->sound, 32);
    c.text(h->loadout, 16);
    h->camo = c.i32();
    h->flags = c.u32();
    c.bytes(h->unread140, 8);
    h->fireMissions = c.i32();
    h->terrainValue = c.i32();
    h->fogLevel = c.i32();
    h->fogColour = c.u32();
    h->itemCount = c.i32();
    h->decoCount = c.i32();
    h->markerCount = c.i32();
    h->organicCount = c.i32();
    h->tuneMax = c.i32();
    h->precip = c.i32();
    c.bytes(h->winMsg, 8);
    c.bytes(h->loseMsg, 8);
    c.bytes(h->unread204, 16);
    c.text(h->terrain2, 31);
    h->quorum = c.u8();
    h->windSpeed = c.i32();
    h->windHeading = c.i32();
    c.bytes(h->unread260, 2);
    h->winMask = c.u8();
    h->loseMask = c.u8();
    h->hpRate = c.i32();
    h->manaRate = c.i32();
    h->music1 = c.i32();
    h->reverb = c.i32();
    c.text(h->mapImage, 32);
    c.bytes(h->unread312, 244);
    c.bytes(h->winPoints, 8);
    c.bytes(h->unread564, 52);
}

// Must mirror bms_ParseHeader field by field. The unread blocks are written back too, so their
// bytes survive a parse and a pack. The output needs room for all 616 bytes.
void bms_PackHeader(const BmsHeader* h, uint8_t* out)
{
    Writer w{out};
    w.bytes(h->magic, 3);
    w.u8(static_cast<uint8_t>(h->version));
    w.bytes(h->name, 64);
    w.bytes(h->terrain, 16);
    w.bytes(h->sound, 32);
    w.bytes(h->loadout, 16);
    w.u32(static_cast<uint32_t>(h->camo));
    w.u32(h->flags);
    w.bytes(h->unread140, 8);
    for (int32_t v : {h->fireMissions, h->terrainValue, h->fogLevel})
        w.u32(static_cast<uint32_t>(v));
    // Stands outside the lists because it is unsigned, and the elements of such a braced list must
    // share one type.
    w.u32(h->fogColour);
    for (int32_t v : {h->itemCount, h->decoCount, h->markerCount, h->organicCount, h->tuneMax, h->precip})
        w.u32(static_cast<uint32_t>(v));
    w.bytes(h->winMsg, 8);
    w.bytes(h->loseMsg, 8);
    w.bytes(h->unread204, 16);
    w.bytes(h->terrain2, 31);
    w.u8(h->quorum);
    w.u32(static_cast<uint32_t>(h->windSpeed));
    w.u32(static_cast<uint32_t>(h->windHeading));
    w.bytes(h->unread260, 2);
    w.u8(h->winMask);
    w.u8(h->loseMask);
    for (int32_t v : {h->hpRate, h->manaRate, h->music1, h->reverb})
        w.u32(static_cast<uint32_t>(v));
    w.bytes(h->mapImage, 32);
    w.bytes(h->unread312, 244);
    w.bytes(h->winPoints, 8);
    w.bytes(h->unread564, 52);
}

// Fields sit at fixed offsets, and the jumps pass over bytes that are not used. The last field
// ends at byte 160, so that many bytes must be readable.
void bms_ParseObject(const uint8_t* bytes, BmsObject* r)
{
    Cursor c{bytes};
    r->itemId = c.i32();
    r->nameNumber = c.i32();
    r->missionId = c.u32();
    r->placeFlags = c.u32();
    r->pos.x = c.i32();
    r->pos.y = c.i32();
    r->pos.z = c.i32();
    r->radius = c.i32();
    r->aiPercent = c.i32();
    r->aiSight = c.i32();
    r->aiValue2 = c.i32();
    r->aiRange2 = c.i32();
    r->aiBaseRange = c.i32();
    r->heading = c.i16();
    r->pitch = c.i16();
    r->aiFov = c.i16();
    for (int16_t& t : r->aiTime)
        t = c.i16();
    r->alert = c.u8();
    r->team = c.u8();
    r->maxPlayers = c.i8();
    r->minPlayers = c.i8();
    r->aiByte1 = c.i8();
    r->aiByte2 = c.i8();
    r->group = c.i8();
    r->path = c.i8();
    r->pathPoint = c.i8();
    r->aiAngle = c.i8();
    r->missionValue = c.i8();
    c.at = 84;
    r->aiTime5 = c.i32();
    r->waypoint = c.i32();
    // An offset that is not a multiple of four is fine here, since u32 puts the value together
    // from single bytes.
    c.at = 97;
    r->markerWord = c.u32();
    c.at = 109;
    r->aiWordA = c.u32();
    r->aiWordB = c.u32();
    c.bytes(r->markerText, 31);
    r->markerText[31] = 0;
    c.at = 149;
    r->link = c.u8();
    r->scoreTarget = c.u8();
    c.at = 156;
    r->aiRange1 = c.i32();
}

int32_t bms_ReadHeader(const char* file, BmsHeader* out)
{
    if (!out)
        return 0;
    std::memset(out, 0, sizeof *out);
    // Loose files must not come first during this read. The old setting is put back on every path,
    // also when the open fails.
    uint32_t looseFirst = file_SetLooseFirst(0);
    uint8_t bytes[BMS_HEADER_SIZE];
    // Starting from -1 lets a failed open leave through the same exit as a short read.
    int32_t got = -1;
    if (file && file_OpenEx(file) != -1) {
        got = file_Read(bytes, BMS_HEADER_SIZE);
        file_Close();
    }
    file_SetLooseFirst(looseFirst);
    if (got != static_cast<int32_t>(BMS_HEADER_SIZE))
        return 0;
    bms_ParseHeader(bytes, out);
    if (!isMission(*out, true)) {
        std::memset(out, 0, sizeof *out);
        return 0;
    }
    return 1;
}

int32_t bms_CheckCounts(const char* file, int32_t plain)
{
    uint32_t size = 0;
    uint8_t* p = loadFile(file, plain, &size);
    if (!p)
        return 0;
    int32_t ok = 0;
    if (size >= BMS_HEADER_SIZE) {
        // Parses into the shared header, which therefore changes even when the check fails.
        bms_ParseHeader(p, &bms_Header);
        ok = isMission(bms_Header, false) && countsFit(bms_Header);
    }
    mem_FreeMem(p);
    return ok;
}

// The world is reset before the file is fetched, so a missing file leaves no old mission behind.
// The bytes are freed on return, so nothing may keep a pointer into them.
int32_t bms_Load(const char* file, int32_t plain)
{
    world_Reset();
    uint32_t size = 0;
    uint8_t* p = loadFile(file, plain, &size);
    if (!p)
        return 0;
    int32_t ok = bms_LoadBytes(p, size, file);
    mem_FreeMem(p);
    return ok;
}

// Returns 1 for a loaded mission and 0 for a refused one. Each refusal happens with the world
// reset, so a caller does not meet a half-built mission.
int32_t bms_LoadBytes(const uint8_t* bytes, uint32_t size, const char* name)
{
    world_Reset();
    if (!name)
        name = "";
    if (!bytes || size < BMS_HEADER_SIZE || !dcb_Pools.pool[0])
        return 0;
    bms_ParseHeader(bytes, &bms_Header);
    if (!isMission(bms_Header, false) || !countsFit(bms_Header)) {
        world_Reset();
        return 0;
    }
    // Every section's length is checked before any object is made.
    const BmsHeader& h = bms_Header;
    // Sums are kept in 64 bits, and countsFit has already ruled out negative counts.
    uint64_t objects = uint64_t(h.itemCount) + h.decoCount + h.markerCount + h.organicCount;
    uint64_t at = BMS_HEADER_SIZE + objects * BMS_OBJECT_SIZE;
    uint64_t pathsAt = at;
    at += uint64_t(BMS_PATHS) * BMS_PATH_SIZE + GROUP_COUNT * BMS_GROUP_RECORD_SIZE + BMS_SKIP_SIZE;
    uint64_t boxesAt = 0, boxCount = 0;
    // The 12 bytes are the three counts that open the event block: events, triggers and actions.
    bool whole = at + 12 <= size;
    if (whole) {
        Cursor c{bytes, static_cast<uint32_t>(at)};
        uint64_t e = c.u32(), t = c.u32(), a = c.u32();
        // Counts come straight from the file and may be as large as 0xFFFFFFFF. The 64-bit
        // products cannot wrap, so the comparison with size holds, and each count is read only
        // once its own bytes are known to be there.
        boxesAt = at + 12 + e * BMS_EVENT_SIZE + t * BMS_TRIGGER_SIZE + a * BMS_ACTION_SIZE;
        whole = boxesAt + 4 <= size;
        if (whole) {
            Cursor b{bytes, static_cast<uint32_t>(boxesAt)};
            boxCount = b.u32();
            whole = boxesAt + 4 + boxCount * BMS_BOX_SIZE <= size;
        }
    }
    if (!whole) {
        errlog_Printf("bms_Load(): %s is truncated or damaged", name);
        world_Reset();
        return 0;
    }

    Cursor c{bytes, BMS_HEADER_SIZE};
    // Pool number and count, in file order. The organics come last in the file but go to pool 0.
    const int32_t lists[4][2] = {{1, h.itemCount}, {2, h.decoCount}, {3, h.markerCount}, {0, h.organicCount}};
    for (const auto& list : lists) {
        for (int32_t i = 0; i < list[1]; ++i)
            makeRecord(&dcb_Pools.pool[list[0]][i], c);
        // Excluded objects leave a blank slot that still counts. So an index in a pool equals the
        // index in the file, which paths rely on to name their markers.
        dcb_Pools.count[list[0]] = list[1];
    }

    // Models read from now on take the mission's camouflage.
    model_SetPartVariant(h.camo);

    c.at = static_cast<uint32_t>(pathsAt);
    for (int32_t i = 0; i < BMS_PATHS; ++i) {
        BmsPath& path = g_paths[i];
        path.flags = c.u32();
        path.count = c.u32();
        for (uint32_t& m : path.marker)
            m = c.u32();
        // The count is tested first, so the loop below cannot run past the marker array.
        bool bad = path.count > BMS_PATH_POINTS;
        for (uint32_t k = 0; !bad && k < path.count; ++k)
            bad = path.marker[k] >= static_cast<uint32_t>(DCB_POOL_SIZE[3]);
        if (bad) {
            errlog_Printf("bms_Load(): %s: path %i skipped (bad point count or marker)", name, i);
            path = {};
            continue;
        }
        if (path.count == 1)
            path.flags |= 1;
    }
    for (int32_t i = 0; i < GROUP_COUNT; ++i) {
        // The two jumps are measured from the start of the record, so the next group is found
        // whatever was read of this one.
        uint32_t base = c.at;
        group_Table[i].fileWord = c.u32();
        c.at = base + 8;
        group_Table[i].fileWords[0] = c.u32();
        group_Table[i].fileWords[1] = c.u32();
        c.at = base + BMS_GROUP_RECORD_SIZE;
    }
    // The events come after the markers, which their box tests look up; a
    // damaged event block refuses the whole mission.
    if (event_Load(std::span<const uint8_t>(bytes + at, size - at)) < 0) {
        errlog_Printf("bms_Load(): %s: damaged mission events", name);
        world_Reset();
        return 0;
    }
    // Continues from the offset found by the length check, not from what event_Load consumed. The
    // 4 steps over the box count.
    c.at = static_cast<uint32_t>(boxesAt + 4);
    g_boxCount = 0;
    for (uint64_t i = 0; i < boxCount; ++i) {
        uint32_t base = c.at;
        // The cursor moves on before the limit is tested, so boxes beyond BMS_MAX_BOXES are passed
        // over.
        c.at = base + BMS_BOX_SIZE;
        if (g_boxCount >= BMS_MAX_BOXES)
            continue;
        Cursor b{bytes, base};
        ZoneBox& z = g_boxes[g_boxCount++];
        Fixed16 v[6];
        for (Fixed16& x : v)
            x = b.i32();
        // The file may give the two corners in any order. Each axis is sorted alone: 5 and -3
        // become min -3 and max 5. Indexing from x needs x, y and z side by side.
        for (int k = 0; k < 3; ++k) {
            Fixed16 lo = v[k], hi = v[k + 3];
            if (lo > hi)
                std::swap(lo, hi);
            (&z.min.x)[k] = lo;
            (&z.max.x)[k] = hi;
        }
        z.kind = b.u32();
        z.value[0] = b.u32();
        z.value[1] = b.u32();
        // Offset 28 is also where value[0] and value[1] were read, after six coordinates and the
        // kind. The same eight bytes are kept both as numbers and as text.
        std::memcpy(z.mission, bytes + base + 28, 8);
        z.mission[8] = 0;
    }

    // Weapons that items carry at named hardpoints become objects of their own.
    int32_t& items = bms_Header.itemCount;
    for (int32_t pool : {1, 2}) {
        // The end is fixed before the loop because h is the same header that the appended weapons
        // enlarge. Otherwise the loop would also visit the weapons it adds.
        int32_t end = pool == 1 ? h.itemCount : dcb_Pools.count[2];
        for (int32_t i = 0; i < end; ++i) {
            dcb* o = &dcb_Pools.pool[pool][i];
            ItemDef* d = o->item ? o->itemDef : nullptr;
            for (int32_t slot = 0; d && slot < 4; ++slot) {
                if (!d->eweapPoint[slot][0])
                    continue;
                if (items >= DCB_POOL_SIZE[1]) {
                    errlog_Printf("bms_Load(): %s: no room for attached weapons", name);
                    break;
                }
                // Owner and weapon share one link number. An owner without one gets a free number
                // here, or stays at 0 when none is left.
                if (!o->link)
                    o->link = static_cast<uint8_t>(bms_AllocLink());
                BmsObject r{};
                r.itemId = d->eweapItem[slot];
                r.group = static_cast<int8_t>(o->group);
                r.team = o->team;
                r.link = o->link;
                r.pos = o->pos.pos;
                r.heading = static_cast<int16_t>(o->pos.ang[0] & 0xFFFF);
                r.pitch = static_cast<int16_t>(o->pos.ang[1] & 0xFFFF);
                dcb* child = &dcb_Pools.pool[1][items++];
                bms_MakeDcb(child, &r, nullptr);
                // Has to follow bms_MakeDcb, which clears the whole record and would wipe flags,
                // parent and slot.
                child->flags = o->flags;
                child->parent = o;
                child->attachSlot = static_cast<uint8_t>(slot);
            }
        }
    }
    // Pool 1 now covers the carried weapons, also those of decorations.
    dcb_Pools.count[1] = bms_Header.itemCount;
    return 1;
}

// Fills a slot from a parsed record. The record can change too: the player placeholder gets its
// real item id and a bad path is set to 0. An object that is left out becomes a blank slot with
// item 0.
void bms_MakeDcb(dcb* object, BmsObject* r, const TextTable* table)
{
    if (!object || !r)
        return;
    std::memset(object, 0, sizeof(dcb));
    object->playerSlot = -1;
    BmsGameView g = bms_GameView();
    // A placeholder for the player's body: character class 2 becomes item 5001. In multiplayer, or
    // with option bit 0x20, the slot stays blank.
    if (r->itemId == 5305) {
        if (g.multiplayer || (g.options & 0x20))
            return;
        r->itemId = 4999 + g.charClass;
        object->charClass = g.charClass;
    }
    // Index 0 means the id is unknown. The object is still made, but without a definition or
    // functions.
    int32_t index = items_FindById(r->itemId);
    ItemDef* d = index ? items_Get(index) : nullptr;
    if (excluded(r, d, g)) {
        // Cleared a second time because charClass may have been set above.
        std::memset(object, 0, sizeof(dcb));
        object->playerSlot = -1;
        return;
    }
    object->pos.pos = r->pos;
    // File headings run the other way and start a quarter turn off: heading 0 becomes 90 degrees
    // and heading 90 becomes 0.
    object->pos.ang[0] = degrees(90 - r->heading);
    object->pos.ang[1] = degrees(r->pitch);
    object->team = r->team;
    if (r->group < 0 || r->group >= GROUP_COUNT) {
        errlog_Printf("bms_MakeDcb(): object %u: group %i skipped", r->missionId, r->group);
        object->group = 0;
    } else {
        object->group = r->group;
    }
    object->missionId = r->missionId;
    object->link = r->link;
    // Reserves the file's own numbers. The objects of the file are all made before weapons are
    // attached, so bms_AllocLink cannot hand out one that is in use.
    if (r->link)
        bms_MarkLink(r->link);
    object->missionValue = r->missionValue;
    object->item = static_cast<uint32_t>(index);
    object->itemDef = d;
    if (d) {
        object->event = d->event;
        object->update = d->update;
        object->tick = d->tick;
    }
    object->scoreTarget = r->scoreTarget;
    // Spreads the thinking of objects over time: the delays run 0, 11, 22, 33, 44, 55, 6 and so
    // on. 11 and 60 have no common factor, so all 60 values come up before one repeats.
    object->thinkDelay = static_cast<int32_t>(g_stagger % 60);
    g_stagger += 11;
    if (table && r->nameNumber) {
        char key[24];
        // Number 7 looks up "STRNAME007". When the text is missing the name stays empty.
        std::snprintf(key, sizeof key, "STRNAME%03i", r->nameNumber);
        if (const char* text = text_GetString(table, "PeopleNames", key))
            str_CopyCut(object->name, text, 16);
    }
    if (d && (d->attrib & ATTR_AIDATA)) {
        // An i8 path is always below the 128 paths; only negatives are bad.
        if (r->path < 0 || r->pathPoint < 0 || r->pathPoint >= static_cast<int32_t>(BMS_PATH_POINTS)) {
            errlog_Printf("bms_MakeDcb(): object %u: path %i point %i skipped", r->missionId, r->path, r->pathPoint);
            r->path = 0;
            r->pathPoint = 0;
        }
        // When no AI record can be had, the object stays without one; bms_SetupDcb allows for
        // that.
        if (Aidata* a = bms_AllocAidata(object))
            fillAi(a, r);
    }
    switch (r->itemId) {
    case 6005:
    case 6006: {
        // A radius of 0 becomes one unit, so these markers always have some extent.
        object->radius = units(r->radius ? r->radius : 1);
        object->moveState = r->waypoint;
        if (r->itemId == 6005) {
            // For this marker the first AI time serves as its wait, in the same scale of 62 as in
            // fillAi.
            object->markerWait = r->aiTime[0] * 62;
            object->markerWord = r->markerWord;
            if (table && r->waypoint) {
                char key[24];
                std::snprintf(key, sizeof key, "STRWPNAME%03i", r->waypoint);
                if (const char* text = text_GetString(table, "WPNames", key))
                    str_CopyCut(object->name, text, 16);
            }
        }
        break;
    }
    case 6013:
        object->classNumber = r->pathPoint;
        break;
    case 6088:
        object->classNumber = r->pathPoint;
        str_CopyCut(reinterpret_cast<char*>(object->classBytes), r->markerText, 32);
        break;
    default:
        break;
    }
    // Comes after the switch, so it replaces a classNumber taken from the path point.
    if (r->placeFlags & 0x20000) {
        object->classArea[0] = 0x14000000;
        object->classNumber = 65536;
    }
    if (d && d->type == ITEM_BUILDING && (d->attrib & ATTR_DOOR)) {
        // Doors are numbered from 1. The building keeps the slot of its first door only, while
        // each record points back to the building. If the slots run out, the remaining doors get
        // no record.
        for (uint32_t door = 1; door <= d->kind[0]; ++door) {
            int32_t slot = items_AllocDoorSlot();
            if (slot < 0)
                break;
            if (door == 1)
                object->classArea[0] = static_cast<uint32_t>(slot);
            DoorRecord& e = items_Doors[slot];
            e = {};
            e.openRate = item_OpenRate(d);
            e.maxAngle = item_MaxAngle(d);
            e.building = object;
            e.door = door;
        }
    }
}

namespace {

// Whole square root, rounded down, found bit by bit without floating point. For 10, bit starts at
// 4: r becomes 4 with 6 left, then 3 with 1 left, and 3 is returned. 0 returns 0, as bit shifts
// down to 0.
uint64_t isqrt64(uint64_t v)
{
    uint64_t r = 0, bit = uint64_t(1) << 62;
    while (bit > v)
        bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}

// A 16.16 product of two values, in 64 bits.
int32_t scaled(int32_t v, Fixed16 scale) { return int32_t((int64_t(v) * scale) >> 16); }

// Hardpoints (once per item and mission), bound centre, half extents, bound
// radius and radius from the object's model.
void setupFromModel(dcb* object, ItemDef* d, const ModelRecord* model, Fixed16 scale)
{
    // The indices belong to the item definition, so the first object with a model finds them for
    // all others of that item. The flag prevents further searches.
    if (!(d->missionWord & ITEM_HARDPOINTS_FOUND)) {
        d->targetPoint = int8_t(model_FindPointIndex(model, "TARGET"));
        d->lookPoint = int8_t(model_FindPointIndex(model, "LOOK"));
        for (int k = 0; k < 4; ++k)
            d->eweapIndex[k] = d->eweapPoint[k][0] ? uint8_t(model_FindPointIndex(model, d->eweapPoint[k])) : 0;
        d->missionWord |= ITEM_HARDPOINTS_FOUND;
    }
    // The box holds low and high for each axis in turn. Without a collision part it stays zero,
    // and so do centre and half extents.
    int32_t box[6] = {};
    if (const CollisionPart* c = model->header.collision)
        std::memcpy(box, c->box, sizeof box);
    int32_t* centre = &object->boundCentre.x;
    for (int k = 0; k < 3; ++k) {
        int64_t lo = std::min<int32_t>(box[2 * k], 0x40000000), hi = std::max<int32_t>(box[2 * k + 1], -0x40000000);
        centre[k] = int32_t((lo + hi) / 2);
        // Half extents are stored 16 times smaller than the centre: low -65536 and high 196608
        // give centre 65536 and half extent 8192.
        object->halfExtent[k] = int32_t((hi - lo) / 2 / 16);
    }
    int32_t radius = model->header.radius;
    // Scale 0 means "not scaled"; multiplying by it would shrink everything to nothing.
    if (scale) {
        for (int k = 0; k < 3; ++k) {
            centre[k] = scaled(centre[k], scale);
            object->halfExtent[k] = scaled(object->halfExtent[k], scale);
        }
        radius = scaled(radius, scale);
    }
    int64_t sum = 0;
    for (int32_t h : object->halfExtent)
        sum += (int64_t(h) * h) >> 16;
    // Undoes the factor 16 and the shift of the squares: a single half extent of 8192 gives sum
    // 1024, root 32 and radius 131072. The cap of 0x7FFFF keeps the shifted result within 31 bits.
    object->boundRadius = int32_t(std::min<int64_t>(isqrt64(uint64_t(sum)), 0x7FFFF) << 12);
    // Adds a quarter unit (0x4000) to the model's own radius.
    object->radius = int32_t(std::min<int64_t>(int64_t(radius) + 0x4000, INT32_MAX));
}

} // namespace

void bms_SetupDcb(dcb* object)
{
    if (!object)
        return;
    ItemDef* d = object->itemDef;
    if (d && (d->attrib & ATTR_NOTARGET))
        object->flags |= DCB_NOTARGET;
    if (object->hp == 0) {
        object->flags |= DCB_DEAD | DCB_HUSK;
        object->attachSlot = 255;
    }
    // The object's own scale wins over that of its item; 0 in both means none.
    Fixed16 scale = object->scale ? object->scale : (d ? d->scale : 0);
    // Without a model, a radius that bms_MakeDcb gave to a marker stays as it is.
    if (d && object->model)
        setupFromModel(object, d, object->model, scale);
    if (scale)
        math_AnglesToMatrixEx(&object->matrix, &object->pos, scale);
    else
        math_AnglesToMatrix(&object->matrix, &object->pos);
    if (!object->update || (d && (d->type == ITEM_OBJECT || d->type == ITEM_BUILDING || d->type == ITEM_DECORATION)))
        object->flags |= DCB_STATIC;
    if (Aidata* a = object->aidata) {
        // The pending place starts as the current one, so it does not point to the world's origin.
        a->pendingPos = object->pos.pos;
        a->pendingHeading = object->pos.ang[0];
    }
    const BmsGameView g = bms_GameView();
    if (d) {
        bool halve = (d->attrib & ATTR_EASY) && g.difficulty == -1;
        object->heatSig = static_cast<uint16_t>(halve ? d->heatSig / 2 : d->heatSig);
        object->radarSig = static_cast<uint16_t>(halve ? d->radarSig / 2 : d->radarSig);
    }
    // Previous and current position start equal, so the object does not seem to have moved.
    object->prevPos = object->pos;
    // Persons cast their model; other objects their item's shadow texture, when it loads.
    if (g.shadowQuality >= 1 && d && !object->shadow) {
        // The outer test for an existing shadow keeps a repeated set-up from adding a second
        // caster.
        if (d->type == ITEM_PERSON)
            object->shadow = shadow_AddCaster(object, SHADOW_KIND_MODEL);
        else if (d->shadowTex[0] && shadow_ItemMaterial(d))
            object->shadow = shadow_AddCaster(object, SHADOW_KIND_TEXTURE);
    }
}

void bms_SetupAllDcbs()
{
    // Clears the shadow materials first, because bms_SetupDcb may look them up for the objects
    // below.
    for (int32_t i = 0; i < items_Count; ++i)
        items_Table[i].shadowMaterial = 0;
    // Organics come last, so their init functions run when decorations, items and markers are
    // already set up.
    for (int32_t pool : {2, 1, 3, 0}) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < dcb_Pools.count[pool]; ++i) {
            dcb* o = &p[i];
            if (!o->item || !o->itemDef)
                continue;
            bms_SetupDcb(o);
            // Runs after bms_SetupDcb, so an init function finds matrix, bounds and signatures
            // filled in.
            if (o->itemDef->init)
                o->itemDef->init(o);
        }
    }
}

// Clears what belongs to one mission, but not the object pools. Zeroing the stagger makes the same
// mission get the same think delays each time, and clearing the map frees all link numbers.
void bms_ResetMission()
{
    std::memset(&bms_Header, 0, sizeof bms_Header);
    std::strcpy(bms_Header.name, "No Name Loaded");
    std::memset(g_paths, 0, sizeof g_paths);
    std::memset(g_boxes, 0, sizeof g_boxes);
    g_boxCount = 0;
    std::memset(g_linkMap, 0, sizeof g_linkMap);
    g_stagger = 0;
}

// Null only for a number out of range. A path that was skipped in loading is returned with a count
// of 0.
const BmsPath* bms_GetPath(int32_t path) { return path >= 0 && path < BMS_PATHS ? &g_paths[path] : nullptr; }

int32_t bms_BoxCount() { return g_boxCount; }

const ZoneBox* bms_GetBox(int32_t index) { return index >= 0 && index < g_boxCount ? &g_boxes[index] : nullptr; }

// Takes the lowest free number. 0 stands for "no link", so the search starts at 1, and 0 is the
// answer when all 255 are taken. Single numbers are not given back; bms_ResetMission frees them
// together.
int32_t bms_AllocLink()
{
    for (int32_t n = 1; n < 256; ++n)
        if (!(g_linkMap[n / 8] & (1u << (n % 8)))) {
            g_linkMap[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
            return n;
        }
    return 0;
}

void bms_MarkLink(uint8_t link) { g_linkMap[link / 8] |= static_cast<uint8_t>(1u << (link % 8)); }
