/*
 * Reads powerup definitions in two passes, one that counts blocks to size the table and one that
 * fills it, then ties objects in the world to those records by name. From then on a touch runs the
 * definition's pickup action, which hands out the gifts and either frees the object or hides it
 * and starts a countdown. The object's update counts down and runs the respawn action to bring it
 * back. Both actions learn which powerup they concern from g_acting, set around the call. Loading
 * must come before binding, because bound objects point into the table.
 */
#include "world/weapons/powerup.h"

#include <cstdio>
#include <cstring>

#include "foundation/memory/mem.h"
#include "foundation/platform/standin.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/gsys/light.h"
#include "render/models/model_point.h"
#include "terrain_fx/particles/part.h"
#include "world/classes/classwords.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/weapons/acttab.h"
#include "world/weapons/wpnslots.h"

namespace {

// Allocated once and reused by later loads; powerup_FreeDefs releases it. g_used never passes
// g_count, the capacity.
PowerUpDef* g_table = nullptr;
int32_t g_count = 0; // records the table was made for; kept until freed
int32_t g_used = 0;
bool g_counted = false;

// The reader's state.
PowerUpDef g_staging{};
// An action block nests inside a powerup block, so "end" closes the action first and the powerup
// second.
bool g_inBlock = false, g_inAction = false;
Action* g_action = nullptr;
const char* g_file = "";
int32_t g_line = 0;
const int32_t g_level = 1;

// Bound objects, by object index.
PowerUpObject g_objects[DCB_TOTAL];
// The powerup an action function acts on (its signature carries only one object).
dcb* g_acting = nullptr;

// Builds a line such as "powerup.def(12): medpack at weapon with param foo: Weapon not found".
// snprintf returns the length it wanted, so n is checked before each addition; once the text is
// cut, nothing more is appended and the cut line is logged.
void message(const char* keyword, const char* param, const char* text)
{
    if (!g_level)
        return;
    char buf[256];
    int n = std::snprintf(buf, sizeof buf, "%s(%i): %s", g_file, g_line, g_staging.name);
    if (keyword && *keyword && n > 0 && n < int(sizeof buf))
        n += std::snprintf(buf + n, sizeof buf - size_t(n), " at %s", keyword);
    if (param && *param && n > 0 && n < int(sizeof buf))
        n += std::snprintf(buf + n, sizeof buf - size_t(n), " with param %s", param);
    if (n > 0 && n < int(sizeof buf))
        std::snprintf(buf + n, sizeof buf - size_t(n), ": %s", text);
    errlog_Write(buf);
}

// A missing or non-numeric value reads as 0, and trailing text is ignored: "5x" gives 5.
int32_t toInt(const char* s) { return static_cast<int32_t>(std::strtol(s ? s : "0", nullptr, 10)); }

// Looks the name up first, so all definitions without their own action share one record. Null when
// the action table is full, and then a touch or respawn runs nothing.
Action* sharedAction(const char* name, ActionFunc fn)
{
    Action* a = acttab_Find(name);
    if (a)
        return a;
    a = acttab_FindFree();
    if (!a)
        return nullptr;
    acttab_ResetRecord(a);
    str_CopyCut(a->name, name, sizeof a->name);
    a->function = fn;
    return a;
}

// An object counts as bound when its slot has a definition; powerup_Think and the pickup rely on
// this before they read the slot.
PowerUpObject* bound(dcb* o)
{
    const int32_t i = dcb_Index(o);
    if (i < 0 || !g_objects[i].def)
        return nullptr;
    return &g_objects[i];
}

// The previous g_acting is put back afterwards, so an action that sets off another powerup's
// action still finds its own powerup when that one returns.
void runAction(Action* a, dcb* powerup, dcb* object)
{
    if (!a || !a->function)
        return;
    dcb* was = g_acting;
    g_acting = powerup;
    a->function(a, nullptr, object);
    g_acting = was;
}

void playAt(Action* a, dcb* at)
{
    if (!a || !at)
        return;
    acttab_PlaySoundSet(a, 0, at, &at->pos.pos);
    if (a->particle)
        part_SpawnEffectAt(at, nullptr, &at->pos.pos, a->particle);
}

// Hit points are 16-bit: 32000 plus a gift of 1000 gives 32767 instead of wrapping to a negative
// number.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

} // namespace

int32_t powerup_DefCount() { return g_used; }
int32_t powerup_TableSize() { return g_table ? g_count : 0; }
const PowerUpDef* powerup_GetDef(int32_t i) { return g_table && i >= 0 && i < g_used ? &g_table[i] : nullptr; }

int32_t powerup_CountLine(DefTokens* t, int32_t)
{
    // Counts the keyword wherever it starts a line, even inside an open block, where the parser
    // rejects it. The count is therefore an upper bound of the blocks stored.
    if (t && t->count > 0 && str_EqualNoCase(t->token[0], "powerup"))
        ++g_count;
    return 0;
}

int32_t powerup_LoadDefs(const char* file)
{
    standin_Note("powerup_LoadDefs"); // the session's order tests still read the call ring
    g_staging = PowerUpDef{};
    g_inBlock = g_inAction = false;
    g_action = nullptr;
    // Reset before the file is read, so after a failed count no old definition can be looked up by
    // index.
    g_used = 0;
    // Keeps the caller's pointer, not a copy: the string must stay alive as long as messages may
    // be written.
    g_file = file ? file : "";
    g_line = 0;
    // The count is taken once and kept with the table until powerup_FreeDefs. A failed pass leaves
    // g_counted false, so the next load counts again.
    if (!g_counted) {
        g_count = 0;
        const int32_t r = def_LoadFile(g_file, powerup_CountLine, def_GetSeed());
        if (r != 0) {
            g_count = 0;
            return r;
        }
        g_counted = true;
    }
    if (!g_table) {
        // A file with 70 blocks gets 64 records, and powerup_AddDef drops the last six.
        if (g_count > POWERUP_MAX_DEFS) {
            errlog_Printf("powerup Attempted to allocate too many PowerUp Defs");
            g_count = POWERUP_MAX_DEFS;
        }
        // Sized by the record as it is here, not by the 140 bytes of a 32-bit record.
        if (g_count > 0)
            g_table = static_cast<PowerUpDef*>(mem_GetMemId(static_cast<uint32_t>(sizeof(PowerUpDef) * size_t(g_count)),
                                                            8, 0, "PowerUp Defs", 0xBEEF));
        if (!g_table) {
            if (g_count > 0)
                errlog_Printf("powerup Could not allocate memory for PowerUp Defs");
            g_count = 0;
        }
    }
    // The table may be left from an earlier load, so old records are cleared before they are
    // filled again.
    for (int32_t i = 0; g_table && i < g_count; ++i)
        g_table[i] = PowerUpDef{};
    def_LoadFile(g_file, powerup_ParseLine, def_GetSeed());
    // An action block still open at the end of the file would otherwise stay current and make the
    // next "action" line fail.
    acttab_ClearCurrent();
    return 0;
}

void powerup_FreeDefs()
{
    standin_Note("powerup_FreeDefs"); // the session's order tests still read the call ring
    if (g_table)
        mem_FreeMem(g_table);
    g_table = nullptr;
    g_count = g_used = 0;
    g_counted = false;
    // Bound objects point into the table: they are bound again at the next mission start.
    for (PowerUpObject& p : g_objects)
        p = PowerUpObject{};
}

void powerup_AddDef(PowerUpDef* s)
{
    if (!s || !g_table || g_used >= g_count)
        return; // more blocks than counted are dropped
    // A block's own action replaces the shared one entirely: the gifts are then given only if that
    // action's function is powerup_pickup. The same holds for respawn below.
    if (!s->pickupAction)
        s->pickupAction = sharedAction("powerup_pickup", powerup_pickup);
    if (!s->respawnAction)
        s->respawnAction = sharedAction("powerup_respawn", powerup_respawn);
    g_table[g_used++] = *s;
}

// "powerup" and "end" are checked before an open action gets the line, so the nesting is decided
// here and not by the action parser. Lines outside a block are ignored, and missing values read as
// empty text.
int32_t powerup_ParseLine(DefTokens* t, int32_t line)
{
    if (!t || t->count == 0)
        return 0;
    g_line = line;
    const char* key = t->token[0];
    const char* v1 = t->count > 1 ? t->token[1] : "";
    const char* v2 = t->count > 2 ? t->token[2] : "";
    if (str_EqualNoCase(key, "powerup")) {
        if (g_inBlock) {
            message("powerup", nullptr, "definition missing end");
            return 0;
        }
        g_staging = PowerUpDef{};
        char name[17];
        // The 17-byte buffer cuts the name to 16 characters plus the terminator before it goes
        // into the wider field.
        str_CopyCut(name, v1, sizeof name);
        str_CopyCut(g_staging.name, name, sizeof g_staging.name);
        g_inBlock = true;
        return 0;
    }
    if (str_EqualNoCase(key, "end")) {
        if (g_inAction) {
            message(nullptr, g_action ? g_action->name : nullptr, "loaded action");
            // The action parser needs the "end" too, to close its record; the powerup block stays
            // open for further lines.
            acttab_ParseLine(t, line, g_staging.name);
            g_inAction = false;
            g_action = nullptr;
        } else if (g_inBlock) {
            message(nullptr, nullptr, "loaded");
            powerup_AddDef(&g_staging);
            g_staging = PowerUpDef{};
            g_inBlock = false;
        } else
            message(nullptr, nullptr, "definition missing start");
        return 0;
    }
    if (g_inAction) {
        acttab_ParseLine(t, line, g_staging.name);
        return 0;
    }
    if (!g_inBlock)
        return 0;
    if (str_EqualNoCase(key, "action")) {
        const bool pickup = str_EqualNoCase(v1, "pickup"), respawn = str_EqualNoCase(v1, "respawn");
        if (!pickup && !respawn) {
            message(key, v1, "Invalid for powerup");
            return 0;
        }
        // A leftover current action would make the parser refuse this one. The powerup's name is
        // passed as prefix, which keeps the "pickup" actions of different powerups apart in the
        // table.
        acttab_ClearCurrent();
        acttab_ParseLine(t, line, g_staging.name);
        g_inAction = true;
        // If no record was opened this is null and powerup_AddDef supplies the shared action,
        // while g_inAction still routes the block's lines up to its "end".
        g_action = acttab_GetCurrent();
        (pickup ? g_staging.pickupAction : g_staging.respawnAction) = g_action;
    } else if (str_EqualNoCase(key, "respawn_time"))
        g_staging.respawnTime = toInt(v1);
    else if (str_EqualNoCase(key, "hp"))
        g_staging.hp = toInt(v1);
    else if (str_EqualNoCase(key, "mana"))
        g_staging.mana = toInt(v1);
    else if (str_EqualNoCase(key, "weapon")) {
        if (str_EqualNoCase(v1, "all"))
            g_staging.weapon = -1;
        else if (const WeaponDef* d = weapon_FindDefByName(v1))
            g_staging.weapon = weapon_IndexOf(d);
        else
            message(key, v1, "Weapon not found");
    } else if (str_EqualNoCase(key, "ammo")) {
        const int32_t c = weapon_FindAmmoClass(v1);
        if (c > 0 && c < WEAPON_AMMO_CLASSES)
            g_staging.ammo[c] = toInt(v2);
        else
            message(key, v1, "ammo class error");
    } else
        message(key, v1, "unrecognized token");
    return 0;
}

void powerup_BindObjects()
{
    standin_Note("powerup_BindObjects"); // the session's order tests still read the call ring
    dcb* pool = dcb_Pools.pool[1];
    for (int32_t i = 0; pool && i < dcb_Pools.count[1]; ++i) {
        dcb* o = &pool[i];
        if (!o->item || !o->itemDef || !(o->itemDef->attrib & ATTR_POWERUP))
            continue;
        const char* want = reinterpret_cast<const char*>(o->itemDef->kind);
        char name[sizeof o->itemDef->kind + 1];
        // The kind field is copied at its full width and ended here, since it may fill its bytes
        // without a terminator.
        std::memcpy(name, want, sizeof o->itemDef->kind);
        name[sizeof o->itemDef->kind] = 0;
        const PowerUpDef* def = nullptr;
        // The first definition with the name wins when a file repeats one.
        for (int32_t k = 0; k < g_used && !def; ++k)
            if (str_EqualNoCase(g_table[k].name, name))
                def = &g_table[k];
        const int32_t index = dcb_Index(o);
        // Cleared before the outcome is known, so an object without a definition does not keep a
        // binding from an earlier mission.
        g_objects[index] = PowerUpObject{};
        if (!def) {
            dcb_Free(o);
            continue;
        }
        PowerUpObject& p = g_objects[index];
        o->update = powerup_Think;
        p.def = def;
        p.pickup = def->pickupAction;
        p.respawn = def->respawnAction;
        p.countdown = -1;
        const ModelRecord* model = dcb_GetModel(o);
        p.effectPoint = static_cast<uint8_t>(model ? model_FindPointIndex(model, "EFFECT") : 0);
        const ItemDef* d = o->itemDef;
        if (d->particleFx[0]) {
            const EffectId e = part_FindEffect(d->particleFx);
            // The slot holds 16 bits; an effect id that does not fit is stored as 0, meaning none,
            // instead of a cut and wrong id.
            p.itemEffect = static_cast<uint16_t>(e > 0 && e <= 0xFFFF ? e : 0);
            p.itemEffectPoint =
                static_cast<uint8_t>(d->particleFx2[0] && model ? model_FindPointIndex(model, d->particleFx2) : 0);
            obj_AttachPointEffect(o);
        }
    }
}

PowerUpObject* powerup_Object(dcb* o) { return bound(o); }

void powerup_Touch(dcb* toucher, dcb* powerup)
{
    PowerUpObject* p = bound(powerup);
    if (p && p->pickup)
        runAction(p->pickup, powerup, toucher);
}

// Takes the powerup from g_acting, so it has to be run through powerup_Touch. A countdown above 0
// means it is already taken and waiting, and the touch gives nothing.
int32_t powerup_pickup(Action* action, WeaponState*, dcb* toucher)
{
    dcb* o = g_acting;
    PowerUpObject* p = bound(o);
    if (!toucher || !p || p->countdown > 0)
        return 0;
    const PowerUpDef& d = *p->def;
    if (d.weapon != 0 && d.weapon != -1) {
        // The weapon number is written on the powerup object itself because the slots and the
        // server take the weapon from that object.
        dcb_WeaponNumber(o) = static_cast<uint32_t>(d.weapon);
        if (toucher == obj_Player)
            wpnslots_AddWeapon(player_State.slots, toucher, o);
        if (net_OwnsSimulation && net_MultiplayerGame)
            server_TransferWeapon(toucher, o);
    }
    // Hit points. A toucher at or above its start value takes none and keeps what
    // it has (an over-healed one is not lowered); the other gifts still come. A
    // powerup that would give nothing at all stays where it is.
    const int16_t before = toucher->hp;
    // The start value can only be had by letting the call overwrite the toucher's hit points, so
    // they are saved before and restored after.
    dcb_SetStartHitPoints(toucher);
    const int16_t start = toucher->hp;
    toucher->hp = before;
    const bool needs = before < start;
    bool other = d.weapon > 0 || d.mana != 0;
    for (int32_t c = 3; c < WEAPON_AMMO_CLASSES; ++c)
        other = other || d.ammo[c] != 0;
    // A powerup with nothing but hit points, touched at full health, leaves here before the sound
    // and the countdown.
    if (!other && (d.hp == 0 || !needs))
        return 0;
    if (needs && d.hp == -1)
        toucher->hp = start;
    else if (needs && d.hp != 0)
        toucher->hp = clamp16(int32_t(before) + d.hp);
    if (toucher->mana >= 0) {
        if (d.mana == -1) {
            // Starting from zero keeps the sum at 32767 at most. A toucher with negative mana
            // skips this gift entirely.
            toucher->mana = 0;
            weapon_AddAmmo(32767, 1, toucher);
        } else if (d.mana != 0)
            weapon_AddAmmo(d.mana, 1, toucher);
    }
    for (int32_t c = 3; c < WEAPON_AMMO_CLASSES; ++c)
        if (d.ammo[c] == -1)
            weapon_AddAmmo(32767, c, toucher);
        else if (d.ammo[c] != 0)
            weapon_AddAmmo(d.ammo[c], c, toucher);
    playAt(action, toucher);
    // Never comes back: the slot is cleared before the object is freed, so a later object in the
    // same place does not inherit the binding.
    if (d.respawnTime == 0) {
        g_objects[dcb_Index(o)] = PowerUpObject{};
        dcb_Free(o);
        return 0;
    }
    // Seconds become updates: 30 gives 1860. The object stays in its pool without model, effect
    // and light, and powerup_respawn takes the model from the item definition again.
    p->countdown = d.respawnTime * 62;
    o->model = nullptr;
    if (o->effect) {
        part_KillEffect(o->effect);
        o->effect = nullptr;
    }
    if (o->light) {
        light_Free(o->light);
        o->light = 0;
    }
    return 0;
}

void powerup_Think(dcb* o)
{
    PowerUpObject* p = bound(o);
    if (!p || !net_OwnsSimulation || p->countdown == -1)
        return;
    if (p->countdown > 0)
        --p->countdown;
    if (p->countdown != 0)
        return;
    // Back to -1, the mark for present. Left at 0, the test above would run the respawn again on
    // the next update.
    p->countdown = -1;
    runAction(p->respawn, o, o);
    obj_AttachPointEffect(o);
}

int32_t powerup_respawn(Action* action, WeaponState*, dcb* object)
{
    dcb* o = g_acting ? g_acting : object;
    if (!o || !o->itemDef)
        return 0;
    o->model = o->itemDef->model;
    playAt(action, object ? object : o);
    // Lights are made only when the object has none, so a respawn does not add a second set.
    if (o->item && o->model && !o->light)
        model_CreateObjectLights(o);
    return 0;
}
