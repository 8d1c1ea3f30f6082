/*
 * Reads item types from definition text into one growing table and prepares them for a mission.
 * items_Load passes the lines to items_ParseLine, which opens a record at "begin" and gives the
 * following lines to parseKeyword until "end"; the parser's position is kept in file-level
 * variables between lines. dcb_EnableItemType then loads a type's models, and items_BindObject
 * copies the type's pointers and starting values into an object. A type must therefore be enabled
 * before its objects are bound, and again after items_ResetPerMission has cleared the model
 * pointers.
 */
#include "world/objects/items.h"

#include "ai/heli/farp.h"
#include "ai/heli/heli.h"
#include "ai/heli/heli_state.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/files/file.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/msgbox.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "glib2/device/ghw.h"
#include "platform/files.h"
#include "render/models/model.h"
#include "terrain_fx/effects/debris.h"
#include "world/classes/pose.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Growing can move the table, so hold an index, not a pointer, across items_Add.
ItemDef* items_Table = nullptr;
int32_t items_Count = 0;
int32_t items_Capacity = 0;
DoorRecord items_Doors[DOOR_TABLE_SIZE];
int32_t items_DoorCount = 0;
// Table indices set by dcb_EnableExtraItems; 0 where the id was not found.
int32_t items_Extra[2] = {0, 0};

namespace {

// Borrowed from the caller or the folder search, so it is set back to "" once loading ends.
const char* g_file = ""; // file being read, for error lines
// An index and not a pointer, because the table may move while a file is read.
int32_t g_current = -1;  // record being filled; -1 = none
bool g_inBlock = false;
// Lines of the file being read that held no keyword, and the first of them.
int32_t g_unknownLines = 0;
int32_t g_firstUnknownLine = 0;
// A cut copy of the word, since it is printed only after the file has been read.
char g_firstUnknown[32];

// Saturates to 32 bits. Text without a number gives 0, and reading stops at the first character
// that is no digit: "7_x" gives 7, which husk_sub_part_types relies on.
int32_t num(const char* s)
{
    long long v = std::strtoll(s ? s : "", nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

double fnum(const char* s) { return std::strtod(s ? s : "", nullptr); }

// Seconds to updates at 62 a second: "1.5" gives 93.
int32_t seconds(const char* s) { return math_TruncToInt32(fnum(s) * 62.0); }

// Wraps like an unsigned 32-bit store of a large value.
uint32_t toAngle(double v)
{
    // NaN and values outside 64 bits would make the cast undefined, so they give 0. Otherwise only
    // the low 32 bits stay: 4294967297 gives 1.
    if (!(v == v) || v >= 9.2e18 || v <= -9.2e18)
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

// Word n fills bytes 4n..4n+3 of the kind area, lowest byte first. The area is shared by all sorts
// of items, so the same word means different things: word 0 is the basetime of one type and the
// phrase_set of another.
void putWord(uint8_t* kind, int32_t n, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        kind[n * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getWord(const uint8_t* kind, int32_t n)
{
    // Must mirror putWord's byte order. Widening before the shift keeps the top byte out of the
    // sign bit.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(kind[n * 4 + i]) << (8 * i);
    return v;
}

template <size_t N> void copyText(char (&field)[N], const char* text) { str_CopyCut(field, text, N); }

// The short id is a field of 8 characters, not a text: a full one has no terminator.
template <size_t N> void copyShortId(char (&field)[N], const char* text)
{
    // Clearing first pads a short id with zeros.
    std::memset(field, 0, N);
    for (size_t i = 0; i < N && text[i]; ++i)
        field[i] = text[i];
}

// Token i of the line; "" past the end.
const char* tok(const DefTokens* t, uint32_t i) { return i < t->count ? t->token[i] : ""; }

bool same(const char* a, const char* b) { return str_CompareNoCase(a, b) == 0; }

// Maps a word of the "attrib:" line to its flag. "Parent" is missing here because it sets a field
// of its own, and a word found in neither place is ignored without a log line.
struct AttribWord {
    const char* word;
    uint32_t bit;
};
const AttribWord kAttribs[] = {
    {"Good", ATTR_GOOD},
    {"Evil", ATTR_EVIL},
    {"Aidata", ATTR_AIDATA},
    {"fo", ATTR_FO},
    {"Movecb", ATTR_MOVECB},
    {"Powerup", ATTR_POWERUP},
    {"Flesh", ATTR_FLESH},
    {"NoAK", ATTR_NOAK},
    {"NoTool", ATTR_NOTOOL},
    {"Snap", ATTR_SNAP},
    {"PFoil", ATTR_PFOIL},
    {"Train", ATTR_TRAIN},
    {"S&D", ATTR_SND},
    {"NoCTool", ATTR_NOCTOOL},
    {"4Team", ATTR_4TEAM},
    {"EWeap", ATTR_EWEAP},
    {"PlayerControl", ATTR_PLAYERCONTROL},
    {"Door", ATTR_DOOR},
    {"NoTarget", ATTR_NOTARGET},
    {"Landable", ATTR_LANDABLE},
    {"Reflect", ATTR_REFLECT},
    {"Missile", ATTR_MISSILE},
    {"NoShadow", ATTR_NOSHADOW},
    {"Tire", ATTR_TIRE},
    {"Easy", ATTR_EASY},
    {"Armory", ATTR_ARMORY},
    {"LeaveCorpse", ATTR_LEAVECORPSE},
    {"NoDismember", ATTR_NODISMEMBER},
    {"SpawnPoint", ATTR_SPAWNPOINT},
};

struct TypeWord {
    const char* word;
    uint32_t type;
};
// Two words may share a type: foliage is a decoration and powerup an object. The word powerup sets
// no ATTR_POWERUP; that comes from "attrib:" or "powerupdef".
const TypeWord kTypes[] = {
    {"vehicle", ITEM_VEHICLE}, {"decoration", ITEM_DECORATION}, {"foliage", ITEM_DECORATION},
    {"person", ITEM_PERSON},   {"marker", ITEM_MARKER},         {"building", ITEM_BUILDING},
    {"object", ITEM_OBJECT},   {"powerup", ITEM_OBJECT},        {"effect", ITEM_EFFECT},
};

// Runs parallel to kFoliageEffects, so keep both in the same order. An item stores the position
// plus one: "scrbdeb" is stored as 3 and leads to "Effect_pover_scrb".
const char* const kFoliageKinds[] = {"cactdeb", "palmdeb", "scrbdeb", "banadeb",
                                     "pinedeb", "cblsdeb", "spindeb", "mrshdeb"};
const char* const kFoliageEffects[] = {"Effect_pover_cact", "Effect_pover_palm", "Effect_pover_scrb",
                                       "Effect_pover_bana", "Effect_pover_pine", "Effect_pover_cbls",
                                       "Effect_pover_spin", "Effect_pover_mrsh"};

// The position here is the index into personSound and personSet, so reordering changes which sound
// plays.
const char* const kPersonSounds[13] = {"SSFallDead", "SSFallAlive", "SSLFootGND", "SSRFootGND", "SSLFootOBJ",
                                       "SSRFootOBJ", "SSFootWater", "SSAudio1",   "SSAudio2",   "SSAudio3",
                                       "SSAudio4",   "SSAudio5",    "SSAudio6"};
const char* const kAiAmmo[4] = {"ammo_closeattack", "ammo_marker3", "ammo_easyrocket", "ammo_advancedrocket"};
// Not in step with kAiAmmo: marker3 is 2 here but 1 there, so an index into one list does not fit
// the other.
const char* const kAiLaunch[3] = {"launchups_closeattack", "launchups_rocket", "launchups_marker3"};
// Accepted but not stored, so these lines do not count as unknown.
const char* const kIgnored[] = {"random_size", "max_attack_dist", "max_engagement_dist", "min_engagement_dist",
                                "fire_timer"};

// Token k sets bit k, so bit 0 stays clear and bits 1..30 are usable. "door_type 1 0 1" sets bits
// 1 and 3, which is 10.
uint32_t bitMask(const DefTokens* t)
{
    uint32_t mask = 0;
    for (uint32_t k = 1; k < t->count && k <= 30; ++k)
        if (num(t->token[k]) != 0)
            mask |= 1u << k;
    return mask;
}

int32_t clampDoor(int32_t v) { return v < 0 ? 0 : (v > 30 ? 30 : v); }

// One keyword line of a block; false when the keyword is unknown.
bool parseKeyword(ItemDef* d, const DefTokens* t)
{
    // The caller guarantees a first token. A missing value reads as "", which becomes 0 or an
    // empty text. Most keywords overwrite on repetition; deathfx, soundloop and addeweap fill
    // their next free slot instead and drop what no longer fits.
    const char* k = t->token[0];
    const char* v = tok(t, 1);
    auto is = [k](const char* w) { return same(k, w); };

    if (is("id")) {
        // The file's ids are 100000 higher than the stored ones: 107037 becomes 7037, the form
        // items_FindById expects. The 64-bit difference is clamped at the low end.
        int64_t id = int64_t(num(v)) - 100000;
        d->id = id < INT32_MIN ? INT32_MIN : static_cast<int32_t>(id);
    } else if (is("sid"))
        copyShortId(d->sid, v);
    else if (is("graphic"))
        copyText(d->graphic, v);
    else if (is("default_aip")) {
        d->attrib |= ATTR_AIDATA;
        copyText(d->defaultAip, v);
        // Only the bare name is kept: "guard.aip" becomes "guard".
        if (char* dot = std::strrchr(d->defaultAip, '.'); dot && str_CompareNoCase(dot, ".aip") == 0)
            *dot = 0;
    }
    else if (is("textid"))
        copyText(d->textId, v);
    else if (is("unit_type"))
        d->unitType = static_cast<uint8_t>(num(v));
    else if (is("destroy_timing")) {
        for (int i = 0; i < 3; ++i)
            d->destroyTiming[i] = seconds(tok(t, 1 + i));
    } else if (is("rotor_parts") || is("aux_parts")) {
        // The two lines share bytes 0..7 of the kind area without overlapping: rotor parts take 0,
        // 1, 4, 5 and aux parts 6, 7, 2, 3, in the order written. A missing value stores 0, and -1
        // is stored as 255.
        static const int rotor[4] = {0, 1, 4, 5};
        static const int aux[4] = {6, 7, 2, 3};
        const int* at = is("rotor_parts") ? rotor : aux;
        for (uint32_t i = 0; i < 4; ++i)
            d->kind[at[i]] = static_cast<uint8_t>(static_cast<int8_t>(num(tok(t, i + 1))));
    } else if (is("husk"))
        copyText(d->husk, v);
    else if (is("husk_swap_at_sec")) {
        // Zero means "no time given" to husk_swap_at below, so a written 0 becomes one update.
        d->huskSwapTime = static_cast<float>(fnum(v) * 62.0);
        if (d->huskSwapTime == 0.0f)
            d->huskSwapTime = 1.0f;
    } else if (is("husk_swap_at")) {
        // The meaning depends on the order of lines. Without an earlier husk_swap_at_sec the value
        // is a percentage, 50 giving 0.5; after one it is seconds, 2 giving 124 updates.
        if (d->huskSwapTime == 0.0f)
            d->huskSwap = static_cast<float>(num(v)) / 100.0f;
        else
            d->huskSwap = static_cast<float>(fnum(v) * 62.0);
    } else if (is("husk_sub_parts"))
        d->huskParts = static_cast<uint8_t>(num(v));
    else if (is("husk_sub_part_types")) {
        // Tokens have the form number, underscore, type name, with parts numbered from 1: a token
        // starting "3_" fills entry 2. Tokens without an underscore or with a part outside 1..16
        // are skipped.
        int stored = 0;
        for (uint32_t i = 1; i < t->count && stored < 16; ++i) {
            const char* w = t->token[i];
            const char* us = std::strchr(w, '_');
            if (!us)
                continue;
            int32_t part = num(w);
            if (part >= 1 && part <= 16) {
                d->huskPartTypes[part - 1] = static_cast<uint8_t>(debris_FindPartType(us + 1));
                ++stored;
            }
        }
    } else if (is("deathfx")) {
        // Takes the first unused entry; the third value is a percentage, 25 being stored as 0.25.
        for (ItemDeathFx& fx : d->deathFx) {
            if (fx.used)
                continue;
            fx.used = 1;
            copyText(fx.name, v);
            copyText(fx.name2, tok(t, 2));
            fx.fraction = static_cast<float>(fnum(tok(t, 3)) / 100.0);
            break;
        }
    } else if (is("ups_pfx"))
        copyText(d->launchFx, v);
    else if (is("shadow")) {
        copyText(d->shadowTex, v);
        for (uint32_t i = 0; i < 4; ++i)
            d->shadow[i] = static_cast<float>(fnum(tok(t, i + 2)));
    } else if (is("huskshadow"))
        copyText(d->huskShadow, v);
    else if (is("anim_def"))
        copyText(d->animDef, v);
    else if (is("virtualdisplay"))
        copyText(d->virtualDisplay, v);
    else if (is("ai_function"))
        copyText(d->classTag, v);
    else if (is("render_function"))
        std::strncpy(d->poseCode, v, sizeof d->poseCode);
    else if (is("move_function"))
        copyText(d->funcName, v);
    else if (is("input_function"))
        copyText(d->inputName, v);
    else if (is("powerupdef")) {
        // The text occupies the same bytes as the numbered words, so a word keyword in the same
        // block would overwrite part of it.
        str_CopyCut(reinterpret_cast<char*>(d->kind), v, sizeof d->kind);
        d->attrib |= ATTR_POWERUP;
    } else if (is("basetime"))
        putWord(d->kind, 0, static_cast<uint32_t>(seconds(v)));
    else if (is("addtime"))
        putWord(d->kind, 1, static_cast<uint32_t>(seconds(v)));
    else if (is("scale"))
        d->scale = math_TruncToInt32(fnum(v) * 65536.0);
    else if (is("num_doors")) {
        d->kind[0] = static_cast<uint8_t>(clampDoor(num(v)));
        d->attrib |= ATTR_DOOR;
    } else if (is("first_door")) {
        // Doors count from 1 in the file and from 0 here: 3 is stored as 2, and 0 stays 0. The
        // INT32_MIN test keeps the subtraction from overflowing.
        d->kind[1] = static_cast<uint8_t>(clampDoor(num(v) == INT32_MIN ? 0 : num(v) - 1));
        d->attrib |= ATTR_DOOR;
    } else if (is("door_type"))
        putWord(d->kind, 2, bitMask(t));
    else if (is("door_dir"))
        putWord(d->kind, 1, bitMask(t));
    else if (is("open_rate")) {
        // No opening time means the door opens at once, in one update.
        double updates = fnum(v) * 62.0;
        // Stored as the share of the full movement per update, with 65536 as the whole: 2 seconds
        // are 124 updates, giving 528.
        putWord(d->kind, 3, static_cast<uint32_t>(updates == 0.0 ? 65536 : math_TruncToInt32(65536.0 / updates)));
    } else if (is("max_angle"))
        putWord(d->kind, 4, toAngle(fnum(v) / 360.0 * 4294967295.0));
    else if (is("phrase_set"))
        putWord(d->kind, 0, static_cast<uint32_t>(num(v)));
    else if (is("clipsize"))
        putWord(d->kind, 2, static_cast<uint32_t>(num(v)));
    else if (is("deathtime")) {
        // One second is added to whatever is given, and a zero or missing time counts as 8
        // seconds: "10" gives 620 + 62 = 682 updates, "0" gives 558. The sum is 64-bit so that a
        // saturated time cannot overflow.
        int64_t s = seconds(v);
        if (fnum(v) == 0.0)
            s = 8 * 62;
        s += 62;
        putWord(d->kind, 1, static_cast<uint32_t>(s > INT32_MAX ? INT32_MAX : s));
    } else if (is("interrupt_sound_id"))
        copyText(d->interruptSound, v);
    else if (is("interrupt_sound_id2"))
        copyText(d->interruptSound2, v);
    else if (is("hp"))
        d->hp = static_cast<int16_t>(num(v));
    else if (is("score"))
        d->score = static_cast<int16_t>(num(v));
    else if (is("armor")) {
        d->armour1 = static_cast<int16_t>(num(v));
        // A single value serves as both armour values.
        d->armour2 = t->count > 2 ? static_cast<int16_t>(num(tok(t, 2))) : d->armour1;
    } else if (is("mana"))
        d->mana = static_cast<int16_t>(num(v));
    else if (is("reverb"))
        d->reverb = static_cast<int16_t>(num(v));
    else if (is("music"))
        d->music = static_cast<int16_t>(num(v));
    else if (is("type")) {
        // An unlisted word leaves the type as it was, without a log line.
        for (const TypeWord& w : kTypes)
            if (same(v, w.word)) {
                d->type = w.type;
                break;
            }
    } else if (is("foliagedebris")) {
        // Stored from 1 so that 0 can mean no debris.
        for (uint32_t i = 0; i < 8; ++i)
            if (same(v, kFoliageKinds[i]))
                d->foliageDebris = i + 1;
    } else if (is("attrib:")) {
        for (uint32_t i = 1; i < t->count; ++i) {
            const char* w = t->token[i];
            if (same(w, "Parent")) {
                d->parent = 1;
                continue;
            }
            for (const AttribWord& a : kAttribs)
                if (same(w, a.word)) {
                    d->attrib |= a.bit;
                    // A door item without a count has one door. A num_doors line read earlier is
                    // kept, and a later one replaces this.
                    if (a.bit == ATTR_DOOR && d->kind[0] == 0)
                        d->kind[0] = 1;
                }
        }
    } else if (is("soundloop")) {
        // An empty name marks a free slot, which works because items_Add clears the record.
        for (auto& name : d->loopSound)
            if (!name[0]) {
                copyText(name, v);
                break;
            }
    } else if (is("addeweap")) {
        for (int i = 0; i < 4; ++i)
            if (!d->eweapPoint[i][0]) {
                copyText(d->eweapPoint[i], v);
                // Takes off the same 100000 as "id", so the stored number can be matched with an
                // item's id.
                int64_t id = int64_t(num(tok(t, 2))) - 100000;
                d->eweapItem[i] = id < INT32_MIN ? INT32_MIN : static_cast<int32_t>(id);
                break;
            }
    } else if (is("heatsig"))
        d->heatSig = static_cast<int16_t>(num(v));
    else if (is("radarsig"))
        d->radarSig = static_cast<int16_t>(num(v));
    else if (is("particlefx")) {
        copyText(d->particleFx, v);
        copyText(d->particleFx2, tok(t, 2));
    } else if (is("particledeath"))
        copyText(d->particleDeath, v);
    else if (is("particlefinale"))
        copyText(d->particleFinale, v);
    else if (is("particlefire"))
        copyText(d->particleFire, v);
    else if (is("particleother"))
        copyText(d->particleOther, v);
    else if (is("particlespawn"))
        copyText(d->particleSpawn, v);
    else if (is("sounddeath"))
        copyText(d->soundDeath, v);
    else if (is("primary_weapon"))
        copyText(d->primaryWeapon, v);
    else {
        // The remaining keywords come from the tables, and the matching position selects the
        // field.
        for (int i = 0; i < 13; ++i)
            if (is(kPersonSounds[i])) {
                copyText(d->personSound[i], v);
                return true;
            }
        for (int i = 0; i < 4; ++i)
            if (is(kAiAmmo[i])) {
                copyText(d->aiAmmo[i], v);
                return true;
            }
        for (int i = 0; i < 3; ++i)
            if (is(kAiLaunch[i])) {
                copyText(d->aiLaunch[i], v);
                return true;
            }
        for (const char* w : kIgnored)
            if (is(w))
                return true;
        // Tells items_ParseLine to log and count the line.
        return false;
    }
    return true;
}

} // namespace

// The door readers must use the words the keywords wrote: door_dir 1, door_type 2, open_rate 3,
// max_angle 4. They make sense only for door items, since other types put other values there.
uint32_t item_DoorDirMask(const ItemDef* d) { return getWord(d->kind, 1); }
uint32_t item_DoorTypeMask(const ItemDef* d) { return getWord(d->kind, 2); }
Fixed16 item_OpenRate(const ItemDef* d) { return static_cast<Fixed16>(getWord(d->kind, 3)); }
// A full turn is the whole 32-bit range, rounded down: 90 degrees reads as 0x3FFFFFFF.
BinAngle item_MaxAngle(const ItemDef* d) { return getWord(d->kind, 4); }
// Gives 0 outside words 0..4. What a word means depends on the keyword that filled it, for example
// word 1 holds addtime or deathtime.
int32_t item_KindWord(const ItemDef* d, int32_t n)
{
    return n >= 0 && n < 5 ? static_cast<int32_t>(getWord(d->kind, n)) : 0;
}

// Parser state between files.
static void items_ResetParser()
{
    // Forgetting the open block keeps a file without its last "end" from catching lines of the
    // next file.
    g_current = -1;
    g_inBlock = false;
    g_unknownLines = 0;
    g_firstUnknownLine = 0;
    g_firstUnknown[0] = 0;
}

// The line handler of the definition-file reader.
static int32_t items_ParseLine(DefTokens* tokens, int32_t line)
{
    if (!tokens || tokens->count == 0)
        return 0;
    const char* first = tokens->token[0];
    // "end" and "begin" are handled before the block test, because they are what changes it.
    if (same(first, "end")) {
        g_inBlock = false;
        return 0;
    }
    if (same(first, "begin")) {
        g_inBlock = true;
        // When no record can be had this is -1, items_Get then gives none, and the lines of the
        // block are skipped.
        g_current = items_Add();
        if (ItemDef* d = items_Get(g_current))
            str_CopyCut(d->name, tokens->token[1], 31);
        return 0;
    }
    ItemDef* d = items_Get(g_current);
    if (!g_inBlock || !d)
        return 0;
    // An unknown word costs its line only; the rest of the file still counts.
    if (!parseKeyword(d, tokens)) {
        // Every unknown line is logged, but only the first is remembered for the summary warning
        // in items_Load.
        errlog_Printf("%s(%i): %s", g_file, line, first);
        if (g_unknownLines++ == 0) {
            g_firstUnknownLine = line;
            str_CopyCut(g_firstUnknown, first, sizeof g_firstUnknown);
        }
    }
    return 0;
}

// Appends a cleared record and returns its index, or -1 before the table exists or when it cannot
// grow. Pointers from items_Get may be stale afterwards.
int32_t items_Add()
{
    if (!items_Table)
        return -1;
    // Grows one record early, so an unused record stays behind the last one: with a capacity of
    // 100 the growth comes at a count of 99.
    if (items_Count + 1 >= items_Capacity) {
        int32_t capacity = items_Capacity + ITEMS_GROWTH;
        void* moved = mem_ReallocMem(items_Table, static_cast<uint32_t>(capacity * sizeof(ItemDef)), 16);
        // Table pointer, count and capacity are still unchanged here.
        if (!moved)
            return -1;
        errlog_Printf("Items: item memory expanded, allocated %i, used %i", capacity, items_Count + 1);
        if (moved != items_Table)
            sys_MessageBox("check items.def pre-allocation", "Warning! (ok to continue)", 0);
        items_Table = static_cast<ItemDef*>(moved);
        items_Capacity = capacity;
    }
    int32_t index = items_Count++;
    // Parsing depends on the zeros: empty names mark free slots, and a zero huskSwapTime means no
    // time was given.
    std::memset(&items_Table[index], 0, sizeof(ItemDef));
    return index;
}

// None when items_Add fails, since -1 is outside the table.
ItemDef* items_NewRecord() { return items_Get(items_Add()); }

// The pointer holds until the next items_Add or items_Free.
ItemDef* items_Get(int32_t index)
{
    return items_Table && index >= 0 && index < items_Count ? &items_Table[index] : nullptr;
}

void items_Free()
{
    if (items_Table)
        mem_FreeMem(items_Table);
    items_Table = nullptr;
    items_Count = items_Capacity = 0;
    items_ResetParser();
}

// Returns 0 only when the table itself cannot be allocated. A missing or damaged file brings a
// warning and still returns 1.
int32_t items_Load(const char* file, uint32_t seed)
{
    items_Free();
    items_Table = static_cast<ItemDef*>(
        mem_GetMemEx(static_cast<uint32_t>(ITEMS_START_CAPACITY * sizeof(ItemDef)), 16, 0, "Item Defs"));
    if (!items_Table)
        return 0;
    items_Capacity = ITEMS_START_CAPACITY;
    // The setting is read by writing 0 and putting the returned value straight back.
    uint32_t looseFirst = file_SetLooseFirst(0);
    file_SetLooseFirst(looseFirst);
    if (looseFirst) {
        PlatFindData fd{};
        // These files are read before the main one, so their records get lower indices. As
        // items_FindById takes the first match, their types win over types of the same id in the
        // main file.
        int search = plat_FindFirst("*.nsi", &fd);
        if (search >= 0) {
            do {
                // Goes on to the loop condition, so the search still advances past a folder.
                if (fd.isFolder)
                    continue;
                items_ResetParser();
                g_file = fd.name;
                def_ReadPlainFile(fd.name, items_ParseLine);
            } while (plat_FindNext(search, &fd));
            plat_FindClose(search);
        }
    }
    // Clears the unknown-line count of the loose files, so the summary below speaks of the main
    // file only.
    items_ResetParser();
    g_file = file ? file : "";
    // Taken after the loose files, so their records do not hide a main file without any type.
    const int32_t before = items_Count;
    const int32_t read = def_LoadFile(file, items_ParseLine, seed);
    // Start-up goes on whatever the file holds, but the player hears why the world is empty.
    if (read == 1)
        errlog_Warn("items_Load(): %s not found: the game has no item types", g_file);
    else if (read == 2)
        errlog_Warn("items_Load(): %s could not be read: no memory for it", g_file);
    else if (items_Count == before)
        errlog_Warn("items_Load(): %s is damaged: it holds no item type", g_file);
    else if (g_unknownLines > 0)
        errlog_Warn("items_Load(): %s is damaged: %i lines not understood, the first at line %i (\"%s\")", g_file,
                    g_unknownLines, g_firstUnknownLine, g_firstUnknown);
    g_file = "";
    return 1;
}

// Returns 0 when nothing matches. That can serve as "none" because an object with item 0 is a free
// record and items_BindObject refuses it.
int32_t items_FindById(int32_t id)
{
    for (int32_t i = 0; i < items_Count; ++i)
        if (items_Table[i].id == id)
            return i;
    return 0;
}

// Unlike items_FindById this gives -1 for no match, so record 0 can be found by name.
int32_t items_FindByName(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < items_Count; ++i)
        if (same(items_Table[i].name, name))
            return i;
    return -1;
}

// Replaces the names from the definition file where the table has a text; the others stay.
// items_FindByName searches the replaced names from then on.
void items_LoadNames(const TextTable* table)
{
    for (int32_t i = 0; i < items_Count; ++i) {
        char key[24];
        // Ids are padded to four digits: 37 looks up "STR_ITM0037".
        std::snprintf(key, sizeof key, "STR_ITM%04i", items_Table[i].id);
        const char* text = text_GetString(table, "Item Names", key);
        if (text && text[0])
            copyText(items_Table[i].name, text);
    }
}

// Drops the pointers without freeing anything. An empty model pointer is also what lets
// dcb_EnableItemType load the type again.
void items_ResetPerMission()
{
    for (int32_t i = 0; i < items_Count; ++i) {
        items_Table[i].model = items_Table[i].huskModel = items_Table[i].thirdModel = nullptr;
        // The models of the last mission are gone with it.
        items_Table[i].huskShadowModel = items_Table[i].virtualModel = nullptr;
        items_Table[i].missionWord = 0;
    }
}

// Loads the models a type names and stores them in its record. Objects bound earlier keep the
// pointers they copied, so call this before items_BindObject.
void dcb_EnableItemType(int32_t index)
{
    ItemDef* d = items_Get(index);
    if (!d) {
        errlog_Write("Illegal Item Type, dcb_EnableItemType");
        return;
    }
    // A model that is already there means the type was enabled before, so repeated calls return
    // here.
    if (d->model)
        return;
    int loaded = 0, missing = 0;
    if (d->graphic[0]) {
        // A person's textures are kept small.
        const bool person = d->type == ITEM_PERSON;
        if (person)
            model_SetTextureClamp(1);
        d->model = model_Load(d->graphic, &loaded);
        // The clamp outlasts the call, so it is switched off before the husk and later models are
        // loaded.
        if (person)
            model_SetTextureClamp(0);
        if (d->model && loaded)
            pose_BindModel(d->model);
        if (!d->model)
            missing = 1;
    }
    if (d->husk[0]) {
        // Lowers the stored name itself, so the "xa" test below also matches names written in
        // capitals.
        for (char* p = d->husk; *p; ++p)
            if (*p >= 'A' && *p <= 'Z')
                *p = static_cast<char>(*p + 32);
        d->huskModel = model_Load(d->husk, &loaded);
        if (d->huskModel && loaded)
            pose_BindModel(d->huskModel);
        // A missing husk is reported only for types with hit points.
        if (!d->huskModel && d->hp)
            ++missing;
        // A husk in two pieces: "...xa" and "...xb".
        size_t n = std::strlen(d->husk);
        // The copy takes n + 1 bytes to include the terminator, then changes the last letter:
        // "tankxa" leads to "tankxb".
        if (n >= 2 && std::strcmp(d->husk + n - 2, "xa") == 0) {
            char third[sizeof d->husk];
            std::memcpy(third, d->husk, n + 1);
            third[n - 1] = 'b';
            d->thirdModel = model_Load(third, &loaded);
            if (d->thirdModel && loaded)
                pose_BindModel(d->thirdModel);
        }
    }
    if (d->huskShadow[0]) {
        d->huskShadowModel = model_Load(d->huskShadow, &loaded);
        if (d->huskShadowModel && loaded) {
            const uint32_t org0 = 0x6f726730u;
            uint32_t code = 0x73686477u;
            // The main model may be absent, so it is tested before its class code is read; without
            // it the code keeps its first value.
            if (d->model && d->model->header.classCode[0] == org0)
                code -= 69;
            // All class code words are overwritten before the model goes to pose_BindModel,
            // replacing those it was loaded with.
            for (uint32_t& c : d->huskShadowModel->header.classCode)
                c = code;
            pose_BindModel(d->huskShadowModel);
        }
    }
    if (d->virtualDisplay[0]) {
        d->virtualModel = model_Load(d->virtualDisplay, &loaded);
        if (d->virtualModel && loaded)
            pose_BindModel(d->virtualModel);
        if (!d->virtualModel)
            ++missing;
    }
    if (d->type == ITEM_EFFECT && d->model)
        d->effectLife = 60;
    // Counts the main, husk and virtual display models; an absent third model or husk shadow is
    // not reported here.
    if (missing)
        errlog_Printf("Missing 3di(s) from %s/n", d->name);
}

void dcb_EnableExtraItems()
{
    // Ids in stored form, which are 107037 and 107038 in the definition file.
    items_Extra[0] = items_FindById(7037);
    items_Extra[1] = items_FindById(7038);
    dcb_EnableItemType(items_Extra[0]);
    dcb_EnableItemType(items_Extra[1]);
}

void items_EnableFixedTypes()
{
    // Ids in stored form. A type that is not defined gives index 0 and is passed over.
    for (int32_t id : {4500, 4501, 4502, 4503, 4504, 4402, 4403})
        if (int32_t index = items_FindById(id))
            dcb_EnableItemType(index);
    heli_ResetAll();
    heli_LoadConfig(def_GetSeed());
    farp_EnableItem();
}

namespace {

// An empty name leaves the set as it was.
void resolve(ItemSoundRef* set, const char* name, SndTrigFile* file)
{
    if (name[0])
        *set = sndtrig_FindSet(name, file);
}

} // namespace

// Looks up each type's sound names in the current mission's trigger file. The names stay in the
// record, so the sets can be resolved anew for another mission.
void items_ResolveSounds()
{
    SndTrigFile* file = sound_MissionTriggerFile();
    for (int32_t i = 0; i < items_Count; ++i) {
        ItemDef* d = &items_Table[i];
        for (int k = 0; k < 7; ++k)
            resolve(&d->loopSet[k], d->loopSound[k], file);
        resolve(&d->deathSet, d->soundDeath, file);
        for (int k = 0; k < 13; ++k)
            resolve(&d->personSet[k], d->personSound[k], file);
    }
}

// Returns -1 and leaves the object untouched when it is none, has item 0 or an item past the
// table.
int32_t items_BindObject(dcb* object)
{
    if (!object || object->item == 0 || static_cast<int64_t>(object->item) >= items_Count)
        return -1;
    ItemDef* d = &items_Table[object->item];
    object->itemDef = d;
    object->event = d->event;
    object->update = d->update;
    // Copies of what the type holds now: if it has not been enabled, the object gets no models.
    object->model = d->model;
    object->huskModel = d->huskModel;
    object->thirdModel = d->thirdModel;
    // Only the first of the type's three timings is copied.
    object->destroyTiming = static_cast<uint32_t>(d->destroyTiming[0]);
    object->hp = d->hp;
    object->mana = d->mana;
    dcb_MarkNew(object);
    // Runs last, so the class can read the copied values and replace them.
    if (d->init)
        d->init(object);
    return 0;
}

const char* items_FoliageDebrisEffect(const ItemDef* item)
{
    // 0 means no debris and 1..8 select an effect: 2 gives "Effect_pover_palm".
    if (!item || item->foliageDebris < 1 || item->foliageDebris > 8)
        return nullptr;
    return kFoliageEffects[item->foliageDebris - 1];
}

// Hands out slots in rising order by moving the count; -1 when the table is full.
int32_t items_AllocDoorSlot()
{
    if (items_DoorCount >= DOOR_TABLE_SIZE)
        return -1;
    return items_DoorCount++;
}

void items_InitGhwTable() { GLib_GetInterface(&Ghw, 3); }

int32_t items_IsHelicopterName(const char* name)
{
    if (!name)
        return 0;
    // Whole names are compared, ignoring case, so a longer name that merely begins this way does
    // not match.
    return str_CompareNoCase(name, "talvek") == 0 || str_CompareNoCase(name, "talvek2") == 0 ? 1 : 0;
}
