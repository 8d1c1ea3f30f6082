/*
 * Tracks which weapons an owner holds and moves rounds between a carried reserve and the loaded
 * clips. Slots are filled singly, from a picked-up object or from a packed name list, and each
 * weapon's definition then decides which ammunition class and clip its rounds go through. A reload
 * reads and writes the reserve through the same get, add and take functions that other callers
 * use, so class limits and the choice of store apply there too. Those stores are shared state:
 * emplaced-weapon rounds, an object's mana, a client record's counters or the local player's.
 */
#include "world/weapons/wpnslots.h"

#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "world/classes/mount.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/weapons/ammodef.h"

#include <algorithm>
#include <cstring>

namespace {
bool validClass(int32_t c) { return c >= 0 && c < WPNSLOTS_AMMO_CLASSES; }
bool validClip(int32_t c) { return c >= 0 && c < WPNSLOTS_CLIPS; }
bool emplaced(const dcb* o) { return o && o->itemDef && (o->itemDef->attrib & ATTR_EWEAP); }
int32_t limitOf(int32_t c) { return validClass(c) ? weapon_ClassLimits[c] : 0; }

// C, then L: the counters of the object's client record on this machine, else the local ones.
int32_t* carriedOf(dcb* o)
{
    // A null object, or one without a client record, falls through to the local player's counters,
    // so callers get a valid array in every case.
    if (ClientSlot* s = o ? server_FindClient(o) : nullptr)
        return s->carried;
    return player_State.carried;
}
int32_t* clipsOf(dcb* o)
{
    if (ClientSlot* s = o ? server_FindClient(o) : nullptr)
        return s->clips;
    return player_State.clips;
}

// The sum arrives in 64 bits so that a large count is cut to the class limit instead of wrapping.
// Only the upper end is bounded here; manaOf adds the floor of zero for mana.
int32_t capped(int64_t v, int32_t c) { return static_cast<int32_t>(std::min<int64_t>(v, limitOf(c))); }

int16_t manaOf(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 32767)); }

int32_t loadedOf(const WeaponState* w, dcb* o)
{
    // Clip slot 0 means the weapon keeps its own count in clipRounds. Any other number names a
    // counter shared by all weapons with that number.
    return w->def->clipSlot ? weapon_GetClipCounter(w->def->clipSlot, o) : w->clipRounds;
}

// Steps 3 to 5 of a reload: loaded rounds back, a clip's worth taken.
void reloadFrom(WeaponState* w, dcb* o)
{
    const WeaponDef* d = w->def;
    const int32_t units = d->unitsPerRound;
    // A zero unitsPerRound would divide by zero below, and a negative clip size marks a weapon
    // that has no clip to fill.
    if (units == 0 || d->clipSize < 0)
        return;
    // The loaded rounds go back before the new clip is taken, so a partly used clip isn't lost.
    // With 2 units per round, a clip of 10, 4 rounds loaded and 30 units carried, 8 units return
    // to make 38, 20 are taken, and the clip holds 10 with 18 left, provided the class limit is at
    // least 38.
    const int32_t loaded = loadedOf(w, o);
    if (loaded > 0)
        weapon_AddAmmo(static_cast<int32_t>(std::min<int64_t>(int64_t{units} * loaded, INT32_MAX)), d->ammoClass, o);
    const int32_t take =
        static_cast<int32_t>(std::min<int64_t>(weapon_GetAmmo(d->ammoClass, o), int64_t{units} * d->clipSize));
    weapon_TakeAmmo(take, d->ammoClass, o);
    const int32_t now = take / units;
    if (d->clipSlot)
        weapon_SetClipCounter(d->clipSlot, o, now);
    else
        w->clipRounds = now;
}
} // namespace

int32_t misc_ClampRange(int32_t* v, int32_t maximum, int32_t minimum)
{
    if (!v)
        return 0;
    // The maximum is applied first, so the minimum wins if the bounds cross. The result compares
    // start and end only: 5 with maximum 3 and minimum 5 goes to 3 and back to 5, and returns 0.
    const int32_t was = *v;
    if (*v > maximum)
        *v = maximum;
    if (*v < minimum)
        *v = minimum;
    return *v != was;
}

void wpnslots_Clear(WeaponSlots* slots, dcb* owner)
{
    if (!slots)
        return;
    for (WeaponState& s : slots->slot) {
        s = WeaponState{};
        s.owner = owner;
    }
}

WeaponState* wpnslots_InitSlot(WeaponSlots* slots, const WeaponDef* def, dcb* owner)
{
    if (!slots || !def)
        return nullptr;
    const int32_t n = def->category * WEAPON_RANKS + def->rank;
    if (n < 0 || n >= WPNSLOTS_COUNT || slots->slot[n].def)
        return nullptr;
    weapon_InitState(&slots->slot[n], def, owner);
    return &slots->slot[n];
}

WeaponState* wpnslots_AddWeapon(WeaponSlots* slots, dcb* owner, dcb* object)
{
    if (!slots || !object)
        return nullptr;
    // A pickup or powerup keeps the weapon's index in its weapon-number word.
    const WeaponDef* def = weapon_GetDef(static_cast<int32_t>(object->words5[0]));
    if (!def)
        return nullptr;
    WeaponState* s = &slots->slot[def->category * WEAPON_RANKS + def->rank];
    // A taken slot keeps its weapon and is still returned, so a non-null result doesn't prove that
    // a weapon was added.
    if (!s->def)
        weapon_InitState(s, def, owner);
    return s;
}

void wpnslots_loadall(WeaponSlots* slots, dcb* owner, const uint8_t* list)
{
    if (!slots || !list)
        return;
    for (int32_t e = 0; e < WPNLIST_ENTRIES; ++e) {
        const uint8_t* entry = list + e * WPNLIST_ENTRY;
        // A zero first byte skips this entry only; later entries are still read, so the list may
        // have gaps.
        if (entry[0] == 0)
            continue;
        char name[33];
        std::memcpy(name, entry + 1, 32); // not terminated when 32 long
        name[32] = 0;
        const int32_t i = weapon_FindByName(name);
        if (i < 0) {
            errlog_Printf("wpnslots_loadall: couldn't find wpn index %s", name);
            continue;
        }
        const WeaponDef* d = weapon_GetDef(i);
        if (!d) {
            errlog_Printf("wpnslots_loadall: couldn't find wpn %s", name);
            continue;
        }
        WeaponState* s = &slots->slot[d->category * WEAPON_RANKS + d->rank];
        // The first entry to claim a slot wins. A later one for the same category and rank is
        // logged and dropped.
        if (!s->def)
            weapon_InitState(s, d, owner);
        else
            errlog_Printf("wpnslots_loadall: overloading wpn %s in category %i rank %i, with wpn %s", s->def->name,
                          d->category, d->rank, name);
    }
}

void wpnslots_SumByAmmoClass(const WeaponSlots* slots, int32_t totals[WPNSLOTS_AMMO_CLASSES])
{
    // Cleared ahead of the null check, so the caller gets zeros rather than stale totals when
    // there are no slots.
    for (int32_t i = 0; i < WPNSLOTS_AMMO_CLASSES; ++i)
        totals[i] = 0;
    if (!slots)
        return;
    for (const WeaponState& s : slots->slot)
        if (s.def && validClass(s.def->ammoClass))
            totals[s.def->ammoClass] += s.def->startRounds;
}

void wpnslots_FillAmmo(int32_t* clips, WeaponSlots* slots, dcb* object)
{
    // Counters left non-zero would be credited to the reserve by reloadFrom as loaded rounds.
    // Weapons sharing a counter are reloaded in turn, each returning what the one before it
    // loaded.
    if (clips)
        for (int32_t i = 0; i < WPNSLOTS_CLIPS; ++i)
            clips[i] = 0;
    if (!slots)
        return;
    for (WeaponState& s : slots->slot)
        if (s.def && s.def->unitsPerRound != 0)
            reloadFrom(&s, object);
}

const char* wpnslots_WeaponName(const WeaponSlots* slots, int32_t slot)
{
    if (!slots || slot < 0 || slot >= WPNSLOTS_COUNT || !slots->slot[slot].def)
        return nullptr;
    return slots->slot[slot].def->name;
}

int32_t weapon_ListNames(uint8_t* list)
{
    if (!list)
        return 0;
    // Zeroing first marks unused entries as empty and pads short names. Used entries are packed
    // from the front in the layout wpnslots_loadall reads: a flag byte, then up to 32 name bytes
    // without a guaranteed terminator.
    std::memset(list, 0, WPNLIST_ENTRIES * WPNLIST_ENTRY);
    int32_t n = 0;
    for (int32_t i = 1; i < WEAPON_RECORDS; ++i)
        if (const WeaponDef* d = weapon_GetDef(i)) {
            uint8_t* e = list + n++ * WPNLIST_ENTRY;
            e[0] = 1;
            std::memcpy(e + 1, d->name, std::min<size_t>(std::strlen(d->name), 32));
        }
    return n;
}

int32_t weapon_GetAmmo(int32_t c, dcb* o)
{
    if (!validClass(c))
        return 0;
    // With this option set the reserve always reads as full, so a reload can fill a clip even when
    // the stored count is zero.
    if (game_StartSettings.debugOptions & 0x100)
        return limitOf(c);
    // Class 1 is mana, held on the object itself and not in the carried array, so it must be
    // handled before the round stores. Without an object there is none.
    if (c == 1)
        return o ? (o->used ? o->used->mana : o->mana) : 0;
    if (o && o->used)
        return ewep_GetRounds(o->used, c);
    if (emplaced(o))
        return ewep_GetRounds(o, c);
    return carriedOf(o)[c];
}

int32_t weapon_GetCarried(int32_t c, dcb* o) { return validClass(c) ? carriedOf(o)[c] : 0; }

void weapon_TakeCarried(int32_t count, int32_t c, dcb* o)
{
    if (!validClass(c))
        return;
    int32_t& v = carriedOf(o)[c];
    // Taking more than is there leaves zero: 30 less 50 stores 0, not -20.
    v = static_cast<int32_t>(std::max<int64_t>(int64_t{v} - count, 0));
}

void weapon_TakeAmmo(int32_t count, int32_t c, dcb* o)
{
    if (!validClass(c))
        return;
    if (o && o->used) {
        ewep_UseRounds(count, o->used);
        return;
    }
    if (c == 1) {
        if (o)
            o->mana = manaOf(int64_t{o->mana} - count);
        return;
    }
    weapon_TakeCarried(count, c, o);
}

int32_t weapon_AddAmmo(int32_t count, int32_t c, dcb* o)
{
    if (!validClass(c))
        return 0;
    if (emplaced(o))
        return ewep_AddRounds(o, count);
    if (c == 1) {
        if (!o)
            return 0;
        o->mana = manaOf(capped(int64_t{o->mana} + count, 1));
        return o->mana;
    }
    int32_t& v = carriedOf(o)[c];
    v = capped(int64_t{v} + count, c);
    return v;
}

int32_t weapon_SetAmmo(int32_t count, int32_t c, dcb* o)
{
    if (!validClass(c))
        return 0;
    if (emplaced(o))
        return ewep_SetRounds(o, count);
    if (c == 1) {
        if (!o)
            return 0;
        o->mana = manaOf(capped(count, 1));
        return o->mana;
    }
    int32_t& v = carriedOf(o)[c];
    v = capped(count, c);
    return v;
}

int32_t weapon_GetClipCounter(int32_t clip, dcb* o)
{
    if (!validClip(clip))
        return 0;
    if (o && o->used)
        return ewep_GetRounds(o->used, 0);
    if (emplaced(o))
        return ewep_GetRounds(o, 0);
    return clipsOf(o)[clip];
}

void weapon_SetClipCounter(int32_t clip, dcb* o, int32_t count)
{
    // weapon_GetClipCounter reads emplaced-weapon rounds in these cases, so there is no clip
    // counter to write.
    if (!validClip(clip) || (o && o->used) || emplaced(o))
        return;
    clipsOf(o)[clip] = count;
}

void weapon_Reload(dcb* o, int32_t slot)
{
    if (!o)
        return;
    WeaponState* w = nullptr;
    // An emplaced weapon ignores the slot number, which is why it is tested before the range check
    // that would reject 255.
    if (emplaced(o)) {
        w = ewep_GetWeaponSlot(o);
    } else if (slot < 0 || slot >= WPNSLOTS_COUNT) {
        return;
    } else if (net_OwnsSimulation) {
        // The machine that owns the simulation reloads the slots in the client record; elsewhere
        // only the local player's own slots can be reloaded.
        ClientSlot* s = server_FindClient(o);
        w = s ? &s->weapons.slot[slot] : nullptr;
    } else if (o == obj_Player && player_State.slots) {
        w = &player_State.slots->slot[slot];
    }
    if (!w || !w->def || w->def->clipSize == -1)
        return;
    reloadFrom(w, o);
}

void weapon_UseRound(WeaponState* w, dcb* o)
{
    if (!w || !w->def)
        return;
    const WeaponDef* d = w->def;
    if (d->clipSlot && o && o->used) {
        ewep_UseRounds(d->unitsPerRound, o->used);
    } else if (d->clipSlot) {
        if (validClip(d->clipSlot)) {
            int32_t& v = clipsOf(o)[d->clipSlot];
            // An empty counter stays at zero, so firing on empty can't make it negative.
            if (v > 0)
                --v;
        }
    } else if (w->clipRounds > 0) {
        --w->clipRounds;
    }
}

void weapon_LaunchRound(const Placement* pose, dcb* o, int32_t ammo)
{
    if (!pose)
        return;
    // Sent before the ammunition lookup, so the event goes out even when no definition is found
    // and no sound or effect plays here.
    client_SendRoundFired(pose, o, 0, 1, ammo);
    const AmmoDef* a = ammodef_Get(ammo);
    if (!a)
        return;
    if (a->launchSound)
        sound_PlayAt(a->launchSound, &pose->pos, o);
    if (a->launchEffect) {
        Fixed22 sy, cy, sp, cp;
        math_SinCos(pose->ang[0], &sy, &cy);
        math_SinCos(pose->ang[1], &sp, &cp);
        // The particle system reads the direction behind a 24-byte head (start and end).
        struct {
            GameVector start, end, direction;
        } source{};
        // The product of two values with 22 fraction bits has 44, hence the 64-bit multiply.
        // Shifting by 22 and then 6 leaves 16: with both cosines at 1.0 (4194304), the result is
        // 65536, which is 1.0 again. The z part is a single sine and needs only the last shift.
        source.direction.x = static_cast<Fixed16>((int64_t{cy} * cp >> 22) >> 6);
        source.direction.y = static_cast<Fixed16>((int64_t{sy} * cp >> 22) >> 6);
        source.direction.z = static_cast<Fixed16>(sp >> 6);
        part_SpawnEffectAt(o, &source, &pose->pos, a->launchEffect);
    }
}
