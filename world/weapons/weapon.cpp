/*
 * Reads weapon definitions into a fixed table, gives each weapon an action for each state and
 * answers lookups by index, name and ammo class. weapon_LoadDefs feeds lines to weapon_ParseLine,
 * which keeps the open weapon and action block in file globals between lines. At a block's end
 * weapon_FinishDef loads the animation map, fills in actions and delays and ties the weapon to its
 * pickup item. weapon_ClearDefs prepares the table beforehand, with "null" in record 0.
 * weapon_ResolveModelPoints later turns stored names into model points and sound sets, so the
 * models must be loaded by then.
 */
#include "world/weapons/weapon.h"

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/files/file.h"
#include "foundation/platform/gamerun.h"
#include "foundation/text/crc.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "glib2/resources/material.h"
#include "render/gsys/gsys_texture.h"
#include "render/models/model.h"
#include "render/models/model_point.h"
#include "ui/frontend/frontend.h"
#include "ui/hud/hud.h"
#include "world/anim/animmap.h"
#include "world/classes/pose.h"
#include "world/objects/items.h"
#include "world/player/player.h"
#include "world/weapons/acttab.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/defnum.h"
#include "world/weapons/powerup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// In the order of the state numbers. The names serve both as the argument of an action line and as
// the ending of default action names, such as RIFLE_fire.
const char* const weapon_StateNames[WEAPON_STATES] = {"idle",  "emptyidle", "fire",       "recoil",    "reload",
                                                      "empty", "switchto",  "switchfrom", "switchrank"};
// Most units that may be carried of each class. weapon_ClearDefs does not touch the limits, so
// they last until a file line changes them.
int32_t weapon_ClassLimits[WEAPON_AMMO_CLASSES];

namespace {
// An empty name marks a free record. Callers hold pointers into this table, so a redefinition
// changes its record in place.
WeaponDef g_defs[WEAPON_RECORDS];

// The position is the class number stored in weapons and used to index limits and carried counts
// (CLASS_556MM is 6), so the order must stay. Number 0 stands for no known class.
const char* const kClasses[WEAPON_AMMO_CLASSES] = {"",
                                                   "CLASS_MANA",
                                                   "CLASS_HP",
                                                   "CLASS_45cal",
                                                   "CLASS_RGRENADE",
                                                   "CLASS_SGSHELL",
                                                   "CLASS_556MM",
                                                   "CLASS_762HPBT",
                                                   "CLASS_9mm",
                                                   "CLASS_GRENADEHE",
                                                   "CLASS_GRENADEFB",
                                                   "CLASS_GRENADESM",
                                                   "CLASS_GRENADECS",
                                                   "CLASS_POWER1",
                                                   "CLASS_POWER2",
                                                   "CLASS_POWER3",
                                                   "CLASS_POWER4",
                                                   "CLASS_POWER5",
                                                   "CLASS_POWER6",
                                                   "CLASS_POWER7",
                                                   "CLASS_POWER8"};
struct FlagName {
    const char* name;
    uint32_t bit;
};
const FlagName kFlags[] = {{"Scoped", WPN_SCOPED},
                           {"Sighted", WPN_SIGHTED},
                           {"Underwater", WPN_UNDERWATER},
                           {"AutoLob", WPN_AUTOLOB},
                           {"NoClipsNoDraw", WPN_NOCLIPSNODRAW},
                           {"Burst", WPN_BURST},
                           {"NotDropable", WPN_NOTDROPABLE},
                           {"Emplaced", WPN_EMPLACED},
                           {"Auto", WPN_AUTO},
                           {"norangecheck", WPN_NORANGECHECK},
                           {"Primary", WPN_PRIMARY},
                           {"Secondary", WPN_SECONDARY}};
// Indexed by state number, like weapon_StateNames; the two orders must agree.
const ActionFunc kStandard[WEAPON_STATES] = {wpn_std_idle,     wpn_std_emptyidle,  wpn_std_fire,
                                             wpn_std_recoil,   wpn_std_reload,     wpn_std_empty,
                                             wpn_std_switchto, wpn_std_switchfrom, wpn_std_switchrank};
// Item ids set aside for weapon pickups. A weapon's id is the base plus its table index, plus any
// shift from ids already taken.
constexpr int32_t kPickupBase = 4400;
constexpr int32_t kPickupLast = 4500;

// Reader state.
WeaponDef* g_open = nullptr;
// Kept apart from g_action because a block can be open without a record when the action table gave
// none; its lines and its end must still be read as the action's.
bool g_inAction = false;
Action* g_action = nullptr;
// Only the name is noted while the block is read; weapon_FinishDef loads the map at the end.
char g_animMap[256];
// Errors are written only while weapon_LoadDefs runs, so building the "null" weapon in
// weapon_ClearDefs logs nothing.
bool g_reporting = false;
// Set after the first load and never cleared, because the pickup items made then stay registered.
bool g_pickupsMade = false;
// Grows by one for each taken id met, and so also moves the weapons that come after.
int32_t g_pickupOffset = 0;

// The whole record is replaced, so a redefined weapon keeps nothing of its first definition. The
// values of -1 mean that nothing was given.
void initRecord(WeaponDef* d)
{
    *d = WeaponDef{};
    d->clipSize = 1;
    d->startRounds = -1;
    d->roundType = -1;
    d->renderFov = 80.0f;
}

void resetReader()
{
    g_open = nullptr;
    g_inAction = false;
    g_action = nullptr;
    g_animMap[0] = 0;
    // Without this a later line could still reach the action that was open last.
    acttab_ClearCurrent();
}

// Whole degrees as a BinAngle, wrapped.
BinAngle degrees(const char* t)
{
    // The product needs 64 bits: 200 degrees give 2386092800, more than a signed 32-bit value
    // holds. The cast then wraps, so -90 becomes 3221225536, the same angle as 270 apart from
    // rounding.
    return static_cast<BinAngle>(static_cast<uint32_t>(static_cast<int64_t>(defnum_Int(t)) * 11930464));
}

// False for a null or empty name as well as for a missing file. The error is logged here, so
// callers simply skip the field.
bool fileThere(const char* file)
{
    if (file && *file && file_Exists(file))
        return true;
    weapon_Error(g_open ? g_open->name : nullptr, nullptr, file, "could not find file");
    return false;
}

void loadModel(ModelRecord** slot, DefTokens* t)
{
    // The flags apply to this one load. They are taken off before the error return below, or
    // models loaded later would get them too.
    const bool noDepth = t->count > 2 && str_EqualNoCase(t->token[2], "nocheckdepth");
    if (noDepth)
        model_SetLoadFlags(0x300000, 0);
    int32_t loaded = 0;
    ModelRecord* m = model_Load(t->token[1], &loaded);
    if (noDepth)
        model_SetLoadFlags(0, 0x300000);
    if (!m) {
        weapon_Error(g_open->name, t->token[0], t->token[1], "load failed");
        return;
    }
    // A model that was there already is logged but still used; only a newly loaded one is bound to
    // its pose.
    if (!loaded)
        weapon_Error(g_open->name, t->token[0], t->token[1], "gfx already loaded");
    if (loaded)
        pose_BindModel(m);
    *slot = m;
}

void parseSights(WeaponDef* d, DefTokens* t)
{
    // Needs the keyword, a file name and four numbers.
    if (d->sightCount >= WEAPON_SIGHTS || t->count < 6)
        return; // a fifth sight line is ignored
    if (!fileThere(t->token[1]))
        return;
    // The place is taken only after the file check, so a missing file uses up none. A texture that
    // fails to load still leaves a sight, without a material.
    WeaponSight& s = d->sights[d->sightCount++];
    s = WeaponSight{};
    s.x1 = defnum_Int(t->token[2]);
    s.y1 = defnum_Int(t->token[3]);
    s.x2 = defnum_Int(t->token[4]);
    s.y2 = defnum_Int(t->token[5]);
    uint32_t blend = 0x631;
    if (t->count > 6 && str_EqualNoCase(t->token[6], "add"))
        blend = 0x632;
    else if (t->count > 6 && str_EqualNoCase(t->token[6], "multiply"))
        blend = 0x608;
    // Scale is read only from the eighth token, so a blend word must stand before it, as in
    // "sights file 0 0 9 9 add scale".
    s.scale = t->count >= 8 && str_EqualNoCase(t->token[7], "scale") ? 1 : 0;
    s.texture = gsys_LoadTexture(t->token[1], 0, 1);
    if (s.texture)
        s.material = ghw_CreateMaterial(s.texture, blend);
}

// The field keywords of an open weapon.
void parseField(WeaponDef* d, DefTokens* t)
{
    const char* key = t->token[0];
    const char* v = t->token[1];
    auto is = [&](const char* k) { return str_EqualNoCase(key, k) != 0; };
    if (is("category")) {
        // Stored first and checked after. Category and rank together index the slot block, so a
        // value out of range must not stay in the record.
        d->category = defnum_Int(v);
        if (d->category < 0 || d->category >= WEAPON_CATEGORIES) {
            weapon_Error(d->name, key, v, "category out of range, reset to zero");
            d->category = 0;
        }
    } else if (is("rank")) {
        d->rank = defnum_Int(v);
        if (d->rank < 0 || d->rank >= WEAPON_RANKS) {
            weapon_Error(d->name, key, v, "rank out of range, reset to zero");
            d->rank = 0;
        }
    } else if (is("clipsize")) {
        d->clipSize = defnum_Int(v);
    } else if (is("startrounds")) {
        d->startRounds = defnum_Int(v);
    } else if (is("round_type")) {
        // An answer of 0 counts as unknown, and the round type set so far stays.
        const int32_t r = ammodef_FindByName(v);
        if (r == 0)
            weapon_Error(d->name, key, v, "unknown round");
        else
            d->roundType = r;
    } else if (is("flags")) {
        // Each line adds one flag to those already set, so a weapon with two flags needs two
        // lines.
        for (const FlagName& f : kFlags)
            if (str_EqualNoCase(f.name, v)) {
                d->flags |= f.bit;
                return;
            }
        weapon_Error(d->name, key, v, "unrecognized flag");
    } else if (is("recoil_bobble")) {
        d->recoilBobble = defnum_Int(v);
    } else if (is("error_up")) {
        d->errorUp = defnum_Scaled(v, 65536.0);
    } else if (is("error_hip")) {
        // Fixed point with 16 fraction bits: "0.5" is stored as 32768.
        d->errorHip = defnum_Scaled(v, 65536.0);
    } else if (is("ammoclass")) {
        d->ammoClass = weapon_FindAmmoClass(v);
        if (d->ammoClass == 0)
            weapon_Error(d->name, key, v, "unrecognized ammo class");
        // The sign is dropped, so -3 means 3 units a round. An unknown class is logged and leaves
        // class 0 in the record.
        d->unitsPerRound = std::abs(defnum_Int(t->token[2]));
    } else if (is("clipslot")) {
        const int32_t n = std::abs(defnum_Int(v));
        // Ten shared counters, 1..9 in use: a number past them would write outside the owner's counters.
        if (n > 9)
            weapon_Error(d->name, key, v, "clip slot out of range, ignored");
        else
            d->clipSlot = n;
    } else if (is("pos")) {
        // The keyword plus six values. The check comes before the first store, so a short line
        // changes nothing.
        if (t->count < 7) {
            weapon_Error(d->name, key, v, "too few params");
            return;
        }
        d->posX = defnum_Int(t->token[1]);
        d->posY = defnum_Int(t->token[2]);
        d->posZ = defnum_Int(t->token[3]);
        d->posYaw = degrees(t->token[4]);
        d->posPitch = degrees(t->token[5]);
        d->posRoll = degrees(t->token[6]);
    } else if (is("targetpitchmax")) {
        d->targetPitchMax = degrees(v);
    } else if (is("targetpitchmin")) {
        // The file gives the angle below level as a positive number: 10 is stored as 2^32 -
        // 119304640.
        d->targetPitchMin = static_cast<BinAngle>(0u - degrees(v));
    } else if (is("targetyawrange")) {
        d->targetYawMax = degrees(v);
        // One value sets a range that is symmetric about straight ahead, so the maximum has to be
        // stored first.
        d->targetYawMin = static_cast<BinAngle>(0u - d->targetYawMax);
    } else if (is("renderfov")) {
        d->renderFov = static_cast<float>(defnum_Int(v));
    } else if (is("gfx1")) {
        loadModel(&d->gfx1, t);
    } else if (is("gfx1a")) {
        loadModel(&d->gfx1a, t);
    } else if (is("gfx3")) {
        loadModel(&d->gfx3, t);
    } else if (is("gfxhands")) {
        loadModel(&d->gfxHands, t);
    } else if (is("crosshair") || is("hudicon")) {
        if (fileThere(v))
            (is("crosshair") ? d->crosshair : d->hudIcon) = hud_LoadIcon(v);
    } else if (is("hudclipgfx")) {
        // The image is the last token, and nothing is stored unless it exists.
        if (t->count < 4 || !fileThere(t->token[3]))
            return;
        d->hudClipX = defnum_Int(t->token[1]);
        d->hudClipY = defnum_Int(t->token[2]);
        d->hudClipImage = hud_LoadIcon(t->token[3]);
    } else if (is("hudrndgfx")) {
        if (t->count < 7 || !fileThere(t->token[6]))
            return;
        for (int32_t i = 0; i < 4; ++i)
            d->hudRoundParams[i] = defnum_Int(t->token[1 + i]);
        // Kept in one byte, so only 0 to 255 fit.
        d->hudRoundCount = static_cast<uint8_t>(defnum_Int(t->token[5]));
        d->hudRoundImage = hud_LoadIcon(t->token[6]);
    } else if (is("sights")) {
        parseSights(d, t);
    } else if (is("animadm") || is("animcal")) {
        str_CopyCut(g_animMap, v, sizeof g_animMap);
    } else if (is("launchuserpoint")) {
        str_CopyCut(d->launchUserPoint, v, sizeof d->launchUserPoint);
    } else if (is("soundfireloop")) {
        str_CopyCut(d->fireLoopSoundName, v, sizeof d->fireLoopSoundName);
    } else if (is("soundtrailoff")) {
        str_CopyCut(d->trailOffSoundName, v, sizeof d->trailOffSoundName);
    } else if (is("soundhead")) {
        str_CopyCut(d->headSoundName, v, sizeof d->headSoundName);
    } else if (is("loadout_menu_icon")) {
        if (fileThere(v)) {
            str_CopyCut(d->loadoutIcon, v, 33);
            d->hasLoadoutInfo = 1;
        }
    } else if (is("loadout_menu_textid")) {
        const char* text = game_TextTable ? menus_LookupText(game_TextTable, "WeaponDescriptions", v) : nullptr;
        if (text && std::strncmp(text, "??", 2) != 0)
            str_CopyCut(d->loadoutText, text, sizeof d->loadoutText);
        d->hasLoadoutInfo = 1;
    } else if (is("loadout_menu_string")) {
        // Fills the text only while it is empty, so an earlier text wins. A textid line that finds
        // its text overwrites it whichever comes first.
        if (!d->loadoutText[0])
            str_CopyCut(d->loadoutText, v, sizeof d->loadoutText);
        d->hasLoadoutInfo = 1;
    } else if (is("weapon_class")) {
        // Any other word leaves the class unchanged and is not logged.
        if (str_EqualNoCase(v, "primary"))
            d->weaponClass = 1;
        else if (str_EqualNoCase(v, "secondary"))
            d->weaponClass = 2;
        else if (str_EqualNoCase(v, "grenade"))
            d->weaponClass = 3;
        else if (str_EqualNoCase(v, "accessory"))
            d->weaponClass = 0;
    }
}

// Animation length in updates of the animation's current variant (taking it
// moves the map's ring of variants on); 0 for id 0 or a missing animation.
int32_t animLength(AnimState* anim, AnimId id)
{
    if (id <= 0 || id >= ANIM_SLOTS || !anim || !anim->slots || !anim->slots[id])
        return 0;
    AnimClip* c = anim->slots[id];
    anim->slots[id] = c->next;
    // A frame rate of 0 would divide by zero below.
    if (!c->bones || c->bones->frameRate == 0)
        return 0;
    // Frames / rate gives seconds, at 62.5 updates each; the sum is rounded and one update added.
    // 30 frames at rate 30 give 62.5 + 0.5 = 63, so 64 updates.
    const double n = c->bones->frameCount * 62.5 / c->bones->frameRate + 0.5;
    return static_cast<int32_t>(n) + 1;
}

// A state action that the table cannot give: the state still runs its
// standard work, so the weapon falls back on one shared action per state.
Action* fallbackAction(int32_t state)
{
    // Filled on first use and shared by the weapons that fall back, so nothing that belongs to one
    // weapon may be stored in these records.
    static Action spare[WEAPON_STATES];
    static bool ready = false;
    if (!ready) {
        for (int32_t i = 0; i < WEAPON_STATES; ++i) {
            acttab_ResetRecord(&spare[i]);
            spare[i].function = kStandard[i];
            spare[i].delayStart = spare[i].delay = 0;
        }
        ready = true;
    }
    return &spare[state];
}

void putBytes(uint8_t* out, uint32_t& at, const void* p, uint32_t n)
{
    // Bytes past the end of the buffer are dropped, so at never exceeds WEAPON_DEF_CRC_BYTES.
    for (uint32_t i = 0; i < n && at < WEAPON_DEF_CRC_BYTES; ++i)
        out[at++] = static_cast<const uint8_t*>(p)[i];
}
} // namespace

// Unlike weapon_GetDef this also returns record 0 and unnamed records, and lets the caller write
// to them.
WeaponDef* weapon_Record(int32_t index) { return index >= 0 && index < WEAPON_RECORDS ? &g_defs[index] : nullptr; }

void weapon_Error(const char* weapon, const char* item, const char* value, const char* message)
{
    if (!g_reporting)
        return;
    char text[512];
    int n = weapon ? std::snprintf(text, sizeof text, "weapon.def: %s", weapon)
                   : std::snprintf(text, sizeof text, "weapon.def");
    // snprintf returns the length it wanted, so after a cut n is past the buffer and further parts
    // are skipped. A full line reads "weapon.def: RIFLE in item rank with param 7: rank out of
    // range, reset to zero".
    auto add = [&](const char* a, const char* b) {
        if (n >= 0 && n < static_cast<int>(sizeof text))
            n += std::snprintf(text + n, sizeof text - n, "%s%s", a, b);
    };
    if (item)
        add(" in item ", item);
    if (value)
        add(" with param ", value);
    add(": ", message ? message : "");
    errlog_Write(text);
}

void weapon_ClearDefs()
{
    for (WeaponDef& d : g_defs)
        initRecord(&d);
    // Must happen before the "null" weapon is finished: an animation map name left from an open
    // block would otherwise be loaded for it.
    resetReader();
    // The name has to be set before weapon_FinishDef, which builds the action names from it, such
    // as null_idle.
    str_CopyCut(g_defs[0].name, "null", sizeof g_defs[0].name);
    weapon_FinishDef(&g_defs[0]);
    resetReader();
}

int32_t weapon_LoadDefs(const char* file)
{
    g_reporting = true;
    const int32_t r = def_LoadFile(file, weapon_ParseLine, def_GetSeed());
    // A block the load left open (no "end", or a stop) is completed as read, so
    // that no weapon in use is without its state actions.
    if (g_open) {
        WeaponDef* open = g_open;
        // The stop may have come inside an action block, so that block is closed before the weapon
        // is completed.
        acttab_ClearCurrent();
        g_inAction = false;
        weapon_FinishDef(open);
    }
    g_reporting = false;
    resetReader();
    // Set only after the open weapon is finished too, so that on the first load it still gets a
    // pickup item.
    g_pickupsMade = true;
    return r;
}

int32_t weapon_ParseLine(DefTokens* t, int32_t line)
{
    // Returning 0 goes on to the next line; 1 stops the load.
    if (!t || t->count == 0)
        return 0;
    const char* key = t->token[0];
    if (str_EqualNoCase(key, "weapon")) {
        // g_open stays set here, so weapon_LoadDefs can still complete the weapon that was being
        // read.
        if (g_open) {
            weapon_Error(g_open->name, key, t->token[1], "weapon didn't have an end");
            return 1;
        }
        // Three outcomes: above 0 the record is reused, below 0 the first unnamed one is taken,
        // and 0 is the reserved "null", for which no record is chosen and the load stops.
        const int32_t found = weapon_FindByName(t->token[1]);
        WeaponDef* d = nullptr;
        if (found > 0)
            d = &g_defs[found];
        else if (found < 0)
            for (int32_t i = 1; i < WEAPON_RECORDS && !d; ++i)
                if (!g_defs[i].name[0])
                    d = &g_defs[i];
        if (!d) {
            weapon_Error(nullptr, key, t->token[1], "need more space in table");
            return 1;
        }
        initRecord(d);
        str_CopyCut(d->name, t->token[1], sizeof d->name);
        g_open = d;
        g_animMap[0] = 0;
        return 0;
    }
    if (str_EqualNoCase(key, "end")) {
        // An end closes the innermost block: the first one after an action ends the action, the
        // next one the weapon.
        if (g_inAction) {
            if (!acttab_GetCurrent())
                weapon_Error("unknown", nullptr, nullptr, "missing end with action");
            acttab_ParseLine(t, line, g_open ? g_open->name : nullptr);
            g_inAction = false;
            g_action = nullptr;
        } else if (!g_open) {
            weapon_Error("unknown", nullptr, nullptr, "missing end with weapon \"name\"");
        } else {
            // weapon_FinishDef reads g_animMap, so the reader is reset only afterwards.
            weapon_FinishDef(g_open);
            resetReader();
        }
        return 0;
    }
    // Accepted inside and outside a weapon block. The sign is dropped, so -300 sets a limit of
    // 300.
    if (str_EqualNoCase(key, "ammoclass_max_carry")) {
        const int32_t c = weapon_FindAmmoClass(t->token[1]);
        if (c == 0)
            weapon_Error(g_open ? g_open->name : nullptr, key, t->token[1], "unrecognized ammo class");
        else
            weapon_ClassLimits[c] = std::abs(defnum_Int(t->token[2]));
    }
    // Outside a weapon any other line is ignored.
    if (!g_open)
        return 0;
    if (g_inAction) {
        acttab_ParseLine(t, line, g_open->name);
        return 0;
    }
    if (str_EqualNoCase(key, "action")) {
        int32_t s = -1;
        for (int32_t i = 0; i < WEAPON_STATES; ++i)
            if (str_EqualNoCase(weapon_StateNames[i], t->token[1]))
                s = i;
        // An unknown state opens no action block, so the next end closes the weapon itself.
        if (s < 0) {
            weapon_Error(g_open->name, key, t->token[1], "invalid action");
            return 0;
        }
        // The action table opens the action on this line, and only then can the current one be
        // fetched.
        acttab_ParseLine(t, line, g_open->name);
        g_inAction = true;
        g_action = acttab_GetCurrent();
        // With no record available the entry stays null, and weapon_FinishDef fills it at the end.
        if (g_action)
            g_open->actions[s] = g_action;
        return 0;
    }
    parseField(g_open, t);
    return 0;
}

void weapon_FinishDef(WeaponDef* d)
{
    if (!d)
        return;
    if (g_animMap[0]) {
        if (d->animObject)
            weapon_Error(d->name, "animadm", g_animMap, "Bad Parser State while initializing anim object");
        // Loaded into a local first, so a failed load leaves animObject unchanged.
        AnimState* s = nullptr;
        animmap_Load(g_animMap, def_GetSeed(), &s);
        if (!s)
            weapon_Error(d->name, "animadm", g_animMap, "failed to initialiaze anim object");
        else
            d->animObject = s;
    }
    // For each state: find or make an action, make sure it has a function, then settle its delays.
    // Every path leaves a non-null action, which stepping the weapon relies on.
    for (int32_t i = 0; i < WEAPON_STATES; ++i) {
        Action* a = d->actions[i];
        if (!a) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%s", d->name, weapon_StateNames[i]);
            // weapon_ClearDefs does not empty the action table, so a later load finds the action
            // it made before by name and needs no new record.
            a = acttab_Find(name);
            if (!a && (a = acttab_FindFree()) != nullptr) {
                acttab_ResetRecord(a);
                str_CopyCut(a->name, name, sizeof a->name);
            }
            if (!a) {
                weapon_Error(d->name, name, nullptr, "no action space, standard action used");
                d->actions[i] = fallbackAction(i);
                // Skips the steps below, which would write this weapon's settings into the shared
                // action.
                continue;
            }
            d->actions[i] = a;
            weapon_Error(d->name, a->name, nullptr, "generating default action");
        }
        // acttab_Perform is only a placeholder here and gives way to the state's standard
        // function; any other function set by the file stays.
        if (!a->function || a->function == acttab_Perform) {
            a->function = kStandard[i];
            weapon_Error(d->name, a->name, nullptr, "assigning default fcn");
        }
        // A delay of -1 asks for the length to be taken from the animation. Where none can be
        // found it must become 0, so that no -1 is left as a delay.
        auto zeroAuto = [&] {
            if (a->delayStart == -1)
                a->delayStart = 0;
            if (a->delay == -1)
                a->delay = 0;
        };
        if (!a->animName[0]) {
            zeroAuto();
            continue;
        }
        if (!d->animObject) {
            zeroAuto();
            weapon_Error(d->name, a->name, nullptr, "Error, need to define a anim adm");
            continue;
        }
        a->animId = animmap_NameToId(a->animName);
        if (a->animId == -1) {
            zeroAuto();
            weapon_Error(d->name, a->name, a->animName, "could not find anim");
            continue;
        }
        // The start delay is settled first because the other depends on it. With a length of 64
        // and a start of 20, the delay is 44; with both automatic, each becomes 64, since nothing
        // is left after the start.
        if (a->delayStart == -1 || a->delay == -1) {
            const int32_t n = animLength(d->animObject, a->animId);
            if (a->delayStart == -1)
                a->delayStart = n;
            if (a->delay == -1)
                a->delay = n > a->delayStart ? n - a->delayStart : n;
        }
        weapon_Error(d->name, a->name, a->animName, "anim for action found");
    }
    if (d->animObject)
        animmap_SetAnim(d->animObject, 1);
    if (!g_pickupsMade) {
        weapon_MakePickupItem(d);
    } else {
        // The pickup types stay registered after the first load; a later load
        // finds its own again, so pickups and the check value keep their id.
        char name[64];
        // Built and cut the same way as the name in weapon_MakePickupItem, or the lookup would
        // miss long names.
        std::snprintf(name, sizeof name, "%s-pwrup", d->name);
        name[31] = 0;
        const ItemDef* item = items_Get(items_FindByName(name));
        // An item of that name with an id outside the pickup range is not taken for this weapon's.
        if (item && item->id >= kPickupBase && item->id <= kPickupLast)
            d->pickupItemId = item->id;
    }
}

void weapon_MakePickupItem(WeaponDef* d)
{
    // Found by address, so a copy of a record gets no item.
    const int32_t index = weapon_IndexOf(d);
    if (index < 0)
        return;
    // Index 3 with a shift of 2 gives 4400 + 2 + 3 = 4405.
    int32_t id = kPickupBase + g_pickupOffset + index;
    if (id > kPickupLast) {
        weapon_Error(d->name, nullptr, nullptr, "weapon2: error, exceeded allocated item.def range for weapons");
        return;
    }
    // Tries the next id while the current one is in use. The shift is raised along with it, so
    // later weapons start beyond the ids already found taken.
    while (int32_t there = items_FindById(id)) {
        char text[160];
        const ItemDef* other = items_Get(there);
        std::snprintf(text, sizeof text, "weapon2: %s unable to assign type_id %i, item %s was there, trying higher",
                      d->name, id, other ? other->name : "");
        weapon_Error(d->name, nullptr, nullptr, text);
        ++id;
        ++g_pickupOffset;
        if (id >= kPickupLast) {
            weapon_Error(d->name, nullptr, nullptr, "weapon2: gave up trying to find a type id");
            return;
        }
    }
    ItemDef* item = items_NewRecord();
    if (!item)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "%s-pwrup", d->name);
    str_CopyCut(item->name, name, sizeof item->name);
    item->id = id;
    player_SetupPickupItemDef(item);
    item->model = d->gfx3 ? d->gfx3 : d->gfx1;
    // Written last: when no id or item record is available, the field keeps the value it had.
    d->pickupItemId = id;
}

void weapon_ResolveModelPoints()
{
    // Also empties the player's shared clip counters, so a call in the middle of play would lose
    // the rounds in them.
    for (int32_t& c : player_State.clips)
        c = 0;
    for (WeaponDef& d : g_defs) {
        if (!d.name[0])
            continue;
        // Cleared first, so a point from an earlier model does not survive when this one has none.
        d.launchPoint = d.scopePoint = 0;
        if (d.gfx3) {
            if (d.launchUserPoint[0])
                d.launchPoint = static_cast<uint8_t>(model_FindPointIndex(d.gfx3, d.launchUserPoint));
            d.scopePoint = static_cast<uint8_t>(model_FindPointIndex(d.gfx3, "scope"));
        }
        // One particle point name is looked up in both models, because its index can differ
        // between them.
        for (Action* a : d.actions) {
            if (!a)
                continue;
            a->userPoint3rd = d.gfx3 && a->particleUserPoint[0]
                ? static_cast<int8_t>(model_FindPointIndex(d.gfx3, a->particleUserPoint))
                : 0;
            if (d.gfx1)
                a->userPoint1st = a->particleUserPoint[0]
                    ? static_cast<int8_t>(model_FindPointIndex(d.gfx1, a->particleUserPoint))
                    : 0;
        }
        // The sets come from the trigger file that is current now, so this has to run again once
        // another file takes its place.
        SndTrigFile* f = sound_MissionTriggerFile();
        if (d.fireLoopSoundName[0])
            d.fireLoopSound = sndtrig_FindSet(d.fireLoopSoundName, f);
        if (d.trailOffSoundName[0])
            d.trailOffSound = sndtrig_FindSet(d.trailOffSoundName, f);
        if (d.headSoundName[0])
            d.headSound = sndtrig_FindSet(d.headSoundName, f);
    }
}

const WeaponDef* weapon_GetDef(int32_t index)
{
    // Index 0 and unnamed records give null, so a non-null result is a weapon that a file defined.
    return index >= 1 && index < WEAPON_RECORDS && g_defs[index].name[0] ? &g_defs[index] : nullptr;
}

int32_t weapon_FindByName(const char* name)
{
    // Starts at 0, so "null" is found as 0; -1 means not found, or a null name.
    for (int32_t i = 0; name && i < WEAPON_RECORDS; ++i)
        if (g_defs[i].name[0] && str_EqualNoCase(g_defs[i].name, name))
            return i;
    return -1;
}

const WeaponDef* weapon_FindDefByName(const char* name)
{
    const int32_t i = weapon_FindByName(name);
    return i >= 0 ? &g_defs[i] : nullptr;
}

int32_t weapon_IndexOf(const WeaponDef* d)
{
    for (int32_t i = 0; i < WEAPON_RECORDS; ++i)
        if (d == &g_defs[i])
            return i;
    return -1;
}

int32_t weapon_GetRoundType(int32_t index)
{
    // The index is checked, but not whether the record is in use: an unnamed one still holds its
    // default of -1.
    return index >= 0 && index < WEAPON_RECORDS ? g_defs[index].roundType : 0;
}
uint32_t weapon_GetFlags(int32_t index) { return index >= 0 && index < WEAPON_RECORDS ? g_defs[index].flags : 0; }

int32_t weapon_FindAmmoClass(const char* name)
{
    // Starts at 1 because entry 0 is the empty name; 0 is the answer for an unknown class or a
    // null name.
    for (int32_t i = 1; name && i < WEAPON_AMMO_CLASSES; ++i)
        if (str_EqualNoCase(kClasses[i], name))
            return i;
    return 0;
}

uint32_t weapon_DefCrc(int32_t index)
{
    const WeaponDef* d = weapon_GetDef(index);
    if (!d)
        return 0;
    // The record as this build lays it out on the wire: every value field in
    // order, little-endian, the run-time handles as zero words.
    uint8_t b[WEAPON_DEF_CRC_BYTES] = {};
    uint32_t at = 0;
    // Taking the bytes apart with shifts gives the same order on any processor.
    auto u32 = [&](uint32_t v) {
        const uint8_t x[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        putBytes(b, at, x, 4);
    };
    // The order of these words is part of the check value. pickupItemId is among them, which is
    // why a later load must find the same id again.
    const int32_t words[] = {
        d->category,    d->rank,        d->clipSize,      d->startRounds, d->roundType, static_cast<int32_t>(d->flags),
        d->scopeLimit1, d->scopeLimit2, d->recoilBobble,  d->errorUp,     d->errorHip,  d->pickupItemId,
        d->ammoClass,   d->clipSlot,    d->unitsPerRound, d->posX,        d->posY,      d->posZ};
    for (int32_t w : words)
        u32(static_cast<uint32_t>(w));
    for (BinAngle a :
         {d->posYaw, d->posPitch, d->posRoll, d->targetPitchMax, d->targetPitchMin, d->targetYawMax, d->targetYawMin})
        u32(a);
    uint32_t fov;
    // Copies the bits of the float as they are, without converting the number.
    std::memcpy(&fov, &d->renderFov, 4);
    u32(fov);
    for (int i = 0; i < 5; ++i) // four models and the animation object
        u32(0);
    for (int i = 0; i < 2; ++i) // crosshair and icon: handles of this machine
        u32(0);
    for (const WeaponSight& s : d->sights) {
        // Two zero words take the place of the sight's texture and material, which differ from one
        // machine to another. All the sight places are written, used or not, so later fields keep
        // their positions.
        u32(0), u32(0);
        for (int32_t v : {s.x1, s.y1, s.x2, s.y2, s.scale})
            u32(static_cast<uint32_t>(v));
    }
    u32(static_cast<uint32_t>(d->sightCount));
    u32(0), u32(static_cast<uint32_t>(d->hudClipX)), u32(static_cast<uint32_t>(d->hudClipY)), u32(0);
    for (int32_t v : d->hudRoundParams)
        u32(static_cast<uint32_t>(v));
    for (int i = 0; i < 3 + WEAPON_STATES; ++i) // sound sets and actions
        u32(0);
    const uint8_t small[3] = {d->launchPoint, d->scopePoint, d->hudRoundCount};
    putBytes(b, at, small, 3);
    // The whole arrays go in, including the bytes after the terminator, so leftovers there would
    // change the value; initRecord clears them when a definition begins.
    putBytes(b, at, d->name, sizeof d->name);
    putBytes(b, at, d->launchUserPoint, sizeof d->launchUserPoint);
    putBytes(b, at, d->fireLoopSoundName, sizeof d->fireLoopSoundName);
    putBytes(b, at, d->trailOffSoundName, sizeof d->trailOffSoundName);
    putBytes(b, at, d->headSoundName, sizeof d->headSoundName);
    putBytes(b, at, d->loadoutIcon, sizeof d->loadoutIcon);
    putBytes(b, at, d->loadoutText, sizeof d->loadoutText);
    u32(static_cast<uint32_t>(d->weaponClass));
    u32(static_cast<uint32_t>(d->hasLoadoutInfo));
    // Covers the full buffer, so any part not filled above counts as zeros.
    return crc_Block(b, WEAPON_DEF_CRC_BYTES);
}

// Every machine must give the same value; the table does not enter it.
uint32_t weapon_TableCrc() { return 42; }
