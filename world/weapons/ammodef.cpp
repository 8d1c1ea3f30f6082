/*
 * Turns a text file of ammunition definitions into an array of records, answers lookups on that
 * array and plays what happens where a round hits. ammodef_Load reads the file twice:
 * ammodef_CountLine finds the array's size, then ammodef_ParseLine fills it, keeping the open
 * record and its staged effect rows in globals from line to line. The first record is special: its
 * values fill gaps in later ones, and its effect rows, held in a static table, serve as the
 * default. Record pointers handed out stop being valid at ammodef_Free.
 */
#include "world/weapons/ammodef.h"

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/memory/mem.h"
#include "foundation/text/crc.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "render/gsys/light.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/items.h"
#include "world/weapons/defnum.h"

#include <cstdio>
#include <cstring>

namespace {
// The position in this list is the tag number stored in the effect rows. The code below uses some
// as bare numbers (1 "move", 4 "obj", 5 "dirt"), so entries can't be reordered.
const char* const kTags[AMMODEF_TAGS] = {"null",     "move",  "player", "zip",       "obj",        "dirt",
                                         "grass",    "snow",  "cement", "sand",      "packeddirt", "water",
                                         "railroad", "mud",   "ice",    "quicksand", "stone",      "wood",
                                         "metal",    "glass", "cloth",  "foliage",   "hmetal",     "flesh"};
// Same order as KillZoneType, because the index found here is stored directly as killZoneType. A
// new name needs the same position in both, and a higher bound in ammodef_FindKillZone.
const char* const kKillZones[15] = {"rounds_kz_null",         "rounds_kz_M406HE",      "rounds_kz_Knife",
                                    "rounds_kz_LAWR",         "rounds_kz_Bite",        "rounds_kz_Satchel",
                                    "rounds_kz_Medic",        "rounds_kz_RadiusBlast", "rounds_kz_C4",
                                    "rounds_kz_OrganicBlast", "rounds_kz_MItemBlast",  "rounds_kz_DItemBlast",
                                    "rounds_kz_Bullets",      "rounds_kz_DebrisBlast", "rounds_kz_Slash"};
struct FlagName {
    const char* name;
    uint32_t bit;
};
// One "flag" line names one entry; the bits of several such lines add up in the record.
const FlagName kFlags[] = {{"ignoredmg", AMMO_IGNOREDMG},
                           {"ignore", AMMO_IGNORE},
                           {"muzzle1", AMMO_MUZZLE1},
                           {"muzzle2", AMMO_MUZZLE2},
                           {"shrapnel", AMMO_SHRAPNEL},
                           {"silenced", AMMO_SILENCED},
                           {"water", AMMO_WATER},
                           {"nosmoke", AMMO_NOSMOKE},
                           {"nocollide", AMMO_NOCOLLIDE},
                           {"nogravity", AMMO_NOGRAVITY},
                           {"hasitem", AMMO_HASITEM},
                           {"instantkillzone", AMMO_INSTANTKILLZONE},
                           {"ownerimmune", AMMO_OWNERIMMUNE},
                           {"useownmove", AMMO_USEOWNMOVE},
                           {"shotgun", AMMO_SHOTGUN},
                           {"m406he", AMMO_M406HE},
                           {"lawr", AMMO_LAWR},
                           {"fgrenade", AMMO_FGRENADE},
                           {"tgrenade", AMMO_TGRENADE},
                           {"ignore_vs", AMMO_IGNORE_VS}};

// Angle units in one degree, a full turn being 2^32: 2^32 / 360 is about 11930464.7, and the
// fraction is dropped. 90 degrees give 1073741760, 64 units short of an exact quarter turn.
constexpr double kDegree = 11930464.0;
// One degree a second as a step per update, at the 62 updates a second used for the times below:
// 192426.84375 * 62 is about 11930464.3, one degree again.
constexpr double kDegreePerSecond = 192426.84375;

AmmoDef* g_records = nullptr;
int32_t g_count = 0; // counted records (the array's size)
// Records handed out so far, never more than g_count. The lookups check against this one, so slots
// that were counted but not filled stay out of reach.
int32_t g_used = 0;
AmmoEffectRow g_firstRows[AMMODEF_TAGS]; // the first record's table, also the default table

// Parser state.
AmmoDef* g_current = nullptr;
// True from "effects_table" to the next "end"; it decides whether that "end" closes the table or
// the record.
bool g_inTable = false;
const char* g_file = "";
int32_t g_line = 0;
// 1 lets errors through, 2 also the "loaded" messages. A "debug" line raises it until the next
// load.
int32_t g_level = 1;
int32_t g_rowsRead = 0;
// Indexed by tag. Rows wait here until the table ends, because only then is the size of the
// record's block known.
bool g_staged[AMMODEF_TAGS];
AmmoEffectRow g_stage[AMMODEF_TAGS];
bool g_skipping = false; // lines up to the next "ammo" after the slots ran out

// Builds messages such as "ammo.def(12): effects_table at lava: unknown effect tag" from the file
// and line the parser is on. Empty or null parts are left out together with their joining words.
void report(int32_t level, const char* subject, const char* at, const char* param, const char* message)
{
    if (g_level < level)
        return;
    char text[512];
    int n = std::snprintf(text, sizeof text, "%s(%i): %s", g_file, g_line, subject ? subject : "");
    auto add = [&](const char* a, const char* b) {
        // snprintf returns the length the text would have had, so n can pass the buffer size after
        // a cut. Without this test the next part would be written beyond the buffer.
        if (n >= 0 && n < static_cast<int>(sizeof text))
            n += std::snprintf(text + n, sizeof text - n, "%s%s", a, b);
    };
    if (at && *at)
        add(" at ", at);
    if (param && *param)
        add(" with param ", param);
    add(": ", message);
    errlog_Write(text);
}

void clearStaging()
{
    for (int32_t i = 0; i < AMMODEF_TAGS; ++i) {
        g_staged[i] = false;
        g_stage[i] = AmmoEffectRow{};
    }
    g_rowsRead = 0;
}

// Packs three tokens into one number, the first in the highest byte: 255 128 0 becomes 0xFF8000.
// Each is cut to its low 8 bits, so 256 counts as 0, and a missing token counts as 0.
uint32_t colour(const DefTokens* t, uint32_t first)
{
    auto c = [&](uint32_t i) { return i < t->count ? static_cast<uint32_t>(defnum_Int(t->token[i])) & 0xFF : 0u; };
    return (c(first) * 256 + c(first + 1)) * 256 + c(first + 2);
}

// Stages one table row: tag, particle effect, sound and a fourth column that must be present but
// isn't read. A bad tag drops the row, while an unknown effect only leaves the effect at 0 and
// keeps the sound.
void parseRow(DefTokens* t)
{
    const char* tagName = t->token[0];
    if (t->count < 4) {
        report(1, "effects_table", tagName, nullptr, "wrong number of columns");
        return;
    }
    const int32_t tag = ammodef_FindTag(tagName);
    // 0 means unknown, and "null" ends here too because ammodef_FindTag doesn't look at entry 0.
    if (tag <= 0) {
        report(1, "effects_table", tagName, nullptr, "unknown effect tag");
        return;
    }
    // The first row for a tag wins. This also keeps g_rowsRead equal to the number of staged tags,
    // which ammodef_TransferEffects compares.
    if (g_staged[tag]) {
        report(1, "effects_table", tagName, nullptr, "redefining the effect");
        return;
    }
    AmmoEffectRow row{};
    row.tag = static_cast<uint32_t>(tag);
    if (!str_EqualNoCase(t->token[1], "none")) {
        const EffectId e = part_FindEffect(t->token[1]);
        // The row holds the id in 16 bits; a larger one would turn into a different effect.
        if (e <= 0 || e > 0xFFFF)
            report(1, "effects_table", tagName, t->token[1], "unknown particle id");
        else
            row.effect = static_cast<uint16_t>(e);
    }
    if (!str_EqualNoCase(t->token[2], "none"))
        row.sound = sndtrig_FindSet(t->token[2], sound_MissionTriggerFile());
    g_stage[tag] = row;
    g_staged[tag] = true;
    ++g_rowsRead;
}

void endRecord(AmmoDef* a)
{
    // -1 marks a field the file didn't set, so a record without a "velocity" line takes the first
    // record's value. The first record has nothing to take from and is left as it is.
    if (a != g_records) {
        const AmmoDef& first = g_records[0];
        if (a->velocity == -1)
            a->velocity = first.velocity;
        if (a->maxAge == -1)
            a->maxAge = first.maxAge;
        if (a->mass == -1)
            a->mass = first.mass;
        if (a->itemIndex == -1)
            a->itemIndex = first.itemIndex;
        if (a->drag == -1)
            a->drag = first.drag;
    }
    // Rows stay staged after the table's own "end"; without this they would count as duplicates in
    // the next record.
    clearStaging();
    report(2, a->name, nullptr, nullptr, "loaded");
}

// Handles one line of an open record outside its effects table. Keys match in any letter case, a
// repeated key overwrites the earlier value (flags accumulate instead), and an unknown key is
// reported without ending the record.
void parseField(AmmoDef* a, DefTokens* t)
{
    const char* key = t->token[0];
    const char* v = t->token[1];
    auto is = [&](const char* k) { return str_EqualNoCase(key, k) != 0; };
    auto i32 = [&](uint32_t i) { return i < t->count ? defnum_Int(t->token[i]) : 0; };
    // 16.16 fixed point: 1.5 is stored as 98304.
    auto fx = [&](uint32_t i) { return i < t->count ? defnum_Scaled(t->token[i], 65536.0) : 0; };
    auto effect = [&](const char* name) {
        const EffectId e = part_FindEffect(name);
        return e > 0 ? e : 0;
    };
    if (is("flag")) {
        for (const FlagName& f : kFlags)
            if (str_EqualNoCase(f.name, v)) {
                a->flags |= f.bit;
                return;
            }
        report(1, a->name, key, v, "unrecognized flag");
    } else if (is("velocity")) {
        a->velocity = i32(1);
    } else if (is("max_age")) {
        // Seconds in the file, updates in the record: 2.5 becomes 155.
        a->maxAge = defnum_Scaled(v, 62.0);
    } else if (is("arm_age")) {
        a->armAge = defnum_Scaled(v, 62.0);
    } else if (is("type_id")) {
        // The number is tried as an item id first, then the record's own name as an item name. If
        // both fail itemIndex stays 0, which ammodef_EnableItems passes over.
        int32_t index = items_FindById(i32(1));
        if (index <= 0)
            index = items_FindByName(a->name);
        if (index <= 0)
            report(1, key, nullptr, v, "couldn't find ammodef type_id");
        else
            a->itemIndex = index;
    } else if (is("error")) {
        a->error = fx(1);
    } else if (is("drag")) {
        a->drag = fx(1);
    } else if (is("bullet_mass")) {
        a->mass = fx(1);
    } else if (is("bullet_radius")) {
        a->radius = fx(1);
    } else if (is("impact_damage")) {
        a->impactDamage = i32(1);
    } else if (is("kztype")) {
        const int32_t k = ammodef_FindKillZone(v);
        // Rejects the unknown name (-1) and also "rounds_kz_null" (0); either way the field keeps
        // its 0.
        if (k < 1)
            report(1, a->name, key, v, "bad kill zone type");
        else
            a->killZoneType = static_cast<uint16_t>(k);
    } else if (is("kz_damage")) {
        a->killZoneDamage = static_cast<uint16_t>(i32(1));
    } else if (is("spread_count")) {
        a->spreadCount = i32(1);
    } else if (is("kz_minradius")) {
        a->killZoneMinRadius = fx(1);
    } else if (is("kz_maxradius")) {
        a->killZoneMaxRadius = fx(1);
    } else if (is("ai_launch")) {
        a->launchSound = sndtrig_FindSet(v, sound_MissionTriggerFile());
    } else if (is("ai_launcheffect")) {
        a->launchEffect = effect(v);
    } else if (is("secondary_effect")) {
        a->secondaryEffect = effect(v);
    } else if (is("kz_sound")) {
        a->killZoneSound = sndtrig_FindSet(v, sound_MissionTriggerFile());
    } else if (is("turnrate_maxpit")) {
        a->turnRatePitch = static_cast<BinAngle>(defnum_Scaled(v, kDegreePerSecond));
    } else if (is("turnrate_maxyaw")) {
        a->turnRateYaw = static_cast<BinAngle>(defnum_Scaled(v, kDegreePerSecond));
    } else if (is("boresight_maxang")) {
        a->boresightMaxAngle = static_cast<BinAngle>(defnum_Scaled(v, kDegree));
    } else if (is("climb_angle")) {
        a->climbAngle = static_cast<BinAngle>(defnum_Scaled(v, kDegree));
    } else if (is("climb_time")) {
        a->climbTime = defnum_Scaled(v, 62.0);
    } else if (is("heat_det_range")) {
        a->heatDetectRange = static_cast<int16_t>(i32(1));
    } else if (is("radar_det_range")) {
        a->radarDetectRange = static_cast<int16_t>(i32(1));
    } else if (is("effects_table")) {
        // Only switches the mode; the lines that follow go to parseRow until "end".
        g_inTable = true;
    } else if (is("scorch_id")) {
        a->scorchId = static_cast<uint16_t>(i32(1));
    } else if (is("scar_type")) {
        a->scarType = static_cast<uint16_t>(i32(1));
    } else if (is("light_move")) {
        a->moveLightRadius = fx(1);
        // Token 1 is the radius, so the colour is in tokens 2 to 4; "light_impact" adds its
        // duration as token 5.
        a->moveLightColour = colour(t, 2);
    } else if (is("light_impact")) {
        a->impactLightRadius = fx(1);
        a->impactLightColour = colour(t, 2);
        a->impactLightTime = t->count > 5 ? defnum_Scaled(t->token[5], 62.0) : 0;
    } else if (is("secondary_anim")) {
        a->secondaryAnim = static_cast<uint8_t>(i32(1));
    } else if (is("kz_physics")) {
        a->killZonePhysics = static_cast<uint8_t>(i32(1));
    } else if (!is("debug")) {
        report(1, a->name, key, v, "unrecognized token");
    }
}

// The record as the check value takes it: little-endian fields in their
// order, the handles and the effect-table pointer as zero words.
void recordBytes(const AmmoDef& a, uint8_t out[AMMODEF_RECORD_BYTES])
{
    // The fields below fill 150 of the 160 bytes; the last 10 keep this zero and are part of the
    // check value.
    std::memset(out, 0, AMMODEF_RECORD_BYTES);
    uint32_t at = 0;
    auto put = [&](uint32_t v, uint32_t size) {
        // Writing byte by byte, lowest first, makes the result independent of the machine's byte
        // order and of padding in the struct. Each call moves "at" on, so the order of the calls
        // is the layout.
        for (uint32_t i = 0; i < size && at < AMMODEF_RECORD_BYTES; ++i)
            out[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto u32 = [&](uint32_t v) { put(v, 4); };
    auto u16 = [&](uint32_t v) { put(v, 2); };
    u32(a.flags), u32(a.velocity), u32(a.maxAge), u32(a.armAge), u32(a.itemIndex);
    u32(a.error), u32(a.drag), u32(a.mass), u32(a.radius), u32(a.impactDamage);
    u16(a.killZoneType), u16(a.killZoneDamage), u32(a.spreadCount);
    u32(a.killZoneMinRadius), u32(a.killZoneMaxRadius);
    // The two zero words stand in for launchSound and killZoneSound, pointers that can differ from
    // run to run.
    u32(0), u32(a.launchEffect), u32(a.secondaryEffect), u32(0);
    u32(a.turnRatePitch), u32(a.turnRateYaw), u32(a.boresightMaxAngle), u32(a.climbAngle), u32(a.climbTime);
    u16(static_cast<uint16_t>(a.heatDetectRange)), u16(static_cast<uint16_t>(a.radarDetectRange));
    u32(0), u16(a.effectCount), u16(0), u32(a.moveEffect);
    u16(a.scorchId), u16(a.scarType);
    u32(a.moveLightRadius), u32(a.moveLightColour), u32(a.impactLightColour), u32(a.impactLightRadius);
    u32(a.impactLightTime);
    // All 16 characters count, including those after the name's end, which is why
    // ammodef_NewRecord clears the record before copying the name in.
    for (char c : a.name)
        put(static_cast<uint8_t>(c), 1);
    put(a.secondaryAnim, 1), put(a.killZonePhysics, 1);
}
} // namespace

int32_t ammodef_FindTag(const char* name)
{
    for (int32_t i = 1; i < AMMODEF_TAGS; ++i)
        if (str_EqualNoCase(kTags[i], name))
            return i;
    return 0;
}

int32_t ammodef_FindKillZone(const char* name)
{
    for (int32_t i = 0; i < 15; ++i)
        if (str_EqualNoCase(kKillZones[i], name))
            return i;
    return -1;
}

// First pass over the file: only counts "ammo" lines, so that the array can be allocated in one
// piece before any record is parsed.
int32_t ammodef_CountLine(DefTokens* t, int32_t)
{
    if (t && t->count > 0 && str_EqualNoCase(t->token[0], "ammo"))
        ++g_count;
    return 0;
}

// Hands out the next free slot, or null when the array is missing or full. Fields set to -1 are
// filled by endRecord if the file doesn't name them; drag starts at 65536, which is 1.0, and so
// isn't inherited.
AmmoDef* ammodef_NewRecord(const char* name)
{
    if (!g_records || g_used >= g_count)
        return nullptr;
    AmmoDef* a = &g_records[g_used++];
    *a = AmmoDef{};
    a->velocity = -1;
    a->maxAge = -1;
    a->mass = -1;
    a->drag = 65536;
    a->turnRatePitch = a->turnRateYaw = a->boresightMaxAngle = 0xFFFFFFFFu;
    str_CopyCut(a->name, name, sizeof a->name);
    return a;
}

// Moves the staged rows into the record, packed in tag order: staged tags 1, 5 and 16 become rows
// 0, 1 and 2. Readers therefore search a record by the row's tag, not by position. A record that
// already has a table keeps it, and one without rows gets a null pointer and a count of 0.
void ammodef_TransferEffects(AmmoDef* a)
{
    if (!a || a->effects)
        return;
    int32_t set = 0;
    for (bool s : g_staged)
        set += s;
    AmmoEffectRow* rows = nullptr;
    // The first record uses the static table even when no row is staged, so ammodef_Free must not
    // hand its pointer to mem_FreeMem.
    if (a == g_records) {
        for (AmmoEffectRow& r : g_firstRows)
            r = AmmoEffectRow{};
        rows = g_firstRows;
    } else if (set > 0) {
        rows = static_cast<AmmoEffectRow*>(
            mem_GetMemEx(static_cast<uint32_t>(set * sizeof(AmmoEffectRow)), alignof(AmmoEffectRow), 0, "AmmoEffects"));
        if (!rows)
            return;
    }
    if (g_staged[1]) {
        // A move effect past the effects a round can carry is not kept.
        if (g_stage[1].effect <= AMMODEF_MAX_MOVE_EFFECT)
            a->moveEffect = g_stage[1].effect;
        else
            report(1, a->name, "move", nullptr, "move effect id out of range, not kept");
    }
    uint16_t n = 0;
    for (int32_t i = 0; i < AMMODEF_TAGS; ++i)
        if (g_staged[i] && rows)
            rows[n++] = g_stage[i];
    a->effects = rows;
    a->effectCount = n;
    if (n != g_rowsRead)
        errlog_Printf("ammodef: error, effects transfer ammo num: %d, nume: %d", static_cast<int>(a - g_records),
                      g_rowsRead);
}

// The order of the tests matters. "ammo" comes before the table and field handling, so a record
// opened inside another is caught even within a table, and is the one case that returns 1. A
// record with a table needs two "end" lines, the first for the table and the second for the
// record.
int32_t ammodef_ParseLine(DefTokens* t, int32_t line)
{
    if (!t)
        return 0;
    g_line = line;
    if (t->count == 0)
        return 0;
    const char* key = t->token[0];
    if (str_EqualNoCase(key, "debug")) {
        g_level = 2;
        if (!g_current)
            return 0;
    }
    if (str_EqualNoCase(key, "ammo")) {
        if (g_current) {
            report(1, g_current->name, "end", nullptr, "definition missing end");
            return 1;
        }
        g_current = ammodef_NewRecord(t->token[1]);
        g_inTable = false;
        g_skipping = !g_current;
        if (!g_current) {
            report(1, key, nullptr, nullptr, "Used up ammo def slots");
            report(1, key, nullptr, t->token[1], "no more space, increase alloc");
        }
        return 0;
    }
    // Reached between records and also after a failed ammodef_NewRecord, so the body of a record
    // that got no slot is ignored.
    if (!g_current)
        return 0;
    if (str_EqualNoCase(key, "end")) {
        if (g_inTable) {
            g_inTable = false;
            ammodef_TransferEffects(g_current);
            report(2, "effects_table", nullptr, nullptr, "fx table loaded");
        } else {
            endRecord(g_current);
            g_current = nullptr;
        }
        return 0;
    }
    if (g_inTable)
        parseRow(t);
    else
        parseField(g_current, t);
    return 0;
}

void ammodef_EnableItems()
{
    for (int32_t i = 0; i < g_used; ++i)
        if (g_records[i].itemIndex > 0)
            dcb_EnableItemType(g_records[i].itemIndex);
}

// Resets the parser, sizes the array if that hasn't been done, fills it and enables the items
// named. The array is sized only while g_count is 0, so a file with more records gets its room
// only after ammodef_Free.
void ammodef_Load(const char* file)
{
    g_current = nullptr;
    g_inTable = false;
    g_level = 1;
    g_skipping = false;
    clearStaging();
    g_used = 0;
    g_file = file ? file : "";
    if (g_count == 0) {
        def_LoadFile(g_file, ammodef_CountLine, def_GetSeed());
        if (!g_records && g_count > 0) {
            // With 80 "ammo" lines the first 75 are kept, and ammodef_ParseLine reports and skips
            // the other 5.
            if (g_count > AMMODEF_MAX) {
                errlog_Write("Ammodef Attempted to allocate too many AMMODEFS");
                g_count = AMMODEF_MAX;
            }
            g_records = static_cast<AmmoDef*>(
                mem_GetMemEx(static_cast<uint32_t>(g_count * sizeof(AmmoDef)), 16, 0, "Ammo Defs"));
            if (!g_records) {
                errlog_Write("Ammodef Could not allocate memory for Ammo Defs");
                // Back to 0 so that a later load counts and tries the allocation again.
                g_count = 0;
            }
        }
    }
    if (!g_records)
        return;
    for (int32_t i = 0; i < g_count; ++i)
        g_records[i] = AmmoDef{};
    def_LoadFile(g_file, ammodef_ParseLine, def_GetSeed());
    // A record still open at the end of the file has no "end"; its table is what was staged.
    g_current = nullptr;
    g_inTable = false;
    // Has to follow the second pass, where "type_id" lines set the item indices.
    ammodef_EnableItems();
}

void ammodef_Free()
{
    // Starts at 1 because the first record's rows are static. The blocks go before the array,
    // which holds the only pointers to them.
    for (int32_t i = 1; i < g_used && g_records; ++i)
        if (g_records[i].effects && g_records[i].effects != g_firstRows)
            mem_FreeMem(g_records[i].effects);
    if (g_records)
        mem_FreeMem(g_records);
    g_records = nullptr;
    g_count = g_used = 0;
    g_current = nullptr;
}

int32_t ammodef_Count() { return g_records ? g_used : 0; }

const AmmoDef* ammodef_Get(int32_t index)
{
    if (!g_records || g_used <= 0)
        return nullptr;
    return index >= 0 && index < g_used ? &g_records[index] : &g_records[0];
}

int32_t ammodef_FindByName(const char* name)
{
    for (int32_t i = 0; g_records && name && i < g_used; ++i)
        if (str_EqualNoCase(g_records[i].name, name))
            return i;
    return 0;
}

const SoundSet* ammodef_GetBlastSound(int32_t index)
{
    if (!g_records || index < 0 || index >= g_used)
        return nullptr;
    const AmmoDef& a = g_records[index];
    // Tag 5 is "dirt". A row found here decides the result even if its sound is null; the default
    // is used only when the record has no such row.
    for (uint16_t i = 0; a.effects && i < a.effectCount; ++i)
        if (a.effects[i].tag == 5)
            return a.effects[i].sound;
    return g_records[0].effectCount > 5 ? g_firstRows[5].sound : nullptr;
}

// Picks one row for the surface and plays its parts. The record's own row replaces the default as
// a whole, so a row with effect "none" shows no particles even if the default has some. The scar
// needs only a ray and the light only a radius and the visuals bit; neither depends on a row.
void ammodef_PlayImpact(const AmmoDef* a, int32_t code, const ImpactFx* fx)
{
    if (!a || !fx)
        return;
    if (code >= AMMODEF_TAGS || code < 0)
        code = 4;
    const AmmoEffectRow* row = nullptr;
    for (uint16_t i = 0; a->effects && i < a->effectCount; ++i)
        if (a->effects[i].tag == static_cast<uint32_t>(code))
            row = &a->effects[i];
    // The default row for code m is the m-th stored row of the first record's table.
    if (!row && g_records && code < g_records[0].effectCount)
        row = &g_firstRows[code];
    if (row && row->sound && (fx->flags & IMPACTFX_SOUND))
        sound_PlayAt(row->sound, &fx->point, fx->hit);
    if (row && row->effect && (fx->flags & IMPACTFX_VISUALS))
        part_SpawnEffectAt(fx->hit, fx->ray, &fx->point, row->effect);
    if (fx->ray)
        scar_ApplyHit(fx->hit, fx->ray, fx->point.x, fx->point.y, fx->point.z, a->scarType);
    if (a->impactLightRadius != 0 && (fx->flags & IMPACTFX_VISUALS)) {
        GameVector p = fx->point;
        // Lifts the light half its radius above the hit point.
        p.z += a->impactLightRadius / 2;
        const int32_t life = a->impactLightTime != 0 ? a->impactLightTime : 10;
        const LightHandle h = light_Create(&p, a->impactLightRadius, a->impactLightColour, 2, life);
        light_SetFlags(h, 0x100, 0);
    }
}

// Works on the serialized bytes, not the struct, whose pointers would change the result. Values
// inherited from the first record are included, so changing its velocity also changes the check
// value of records that took it over.
uint32_t ammodef_CheckValue(int32_t index)
{
    if (!g_records || index < 0 || index >= g_used)
        return 0;
    uint8_t bytes[AMMODEF_RECORD_BYTES];
    recordBytes(g_records[index], bytes);
    return crc_Block(bytes, AMMODEF_RECORD_BYTES);
}
