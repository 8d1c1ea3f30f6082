/*
 * Keeps one shared loadout_State behind the weapon choice menu and turns it into the weapons the
 * player carries. loadout_Setup has to run first: it resets the state, binds its text buffers to
 * the menu and sorts the weapon definitions into three lists and a grenade table. The button
 * handlers then move a list's current entry or a grenade count and rewrite the bound texts.
 * Accepting builds a list of weapon names from that state and loads it into the player's slots.
 * Pictures are loaded when first drawn and kept until loadout_FreePictures.
 */
#include "ui/frontend/loadout.h"

#include "foundation/text/str.h"
#include "glib2/resources/gimage.h"
#include "render/image/image.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/optbutton.h"
#include "ui/menulib/mnu.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/weapons/wpnslots.h"

#include <cstdio>
#include <cstring>

LoadoutState loadout_State;

namespace {

// Indexed by weapon-definition number, hence the extra entry: definitions start at 1 and entry 0
// stays null.
GImage* g_pictures[LOADOUT_LIST + 1];

const char* displayName(int32_t def)
{
    const WeaponDef* d = weapon_GetDef(def);
    if (!d)
        return "";
    return d->loadoutText[0] ? d->loadoutText : d->name;
}

// Rewrites the bound buffers in place. An empty list keeps its text, which is the empty one left
// by the reset in loadout_Setup.
void showNames()
{
    LoadoutState& s = loadout_State;
    for (int32_t l = 0; l < 3; ++l) {
        const LoadoutList& list = s.lists[l];
        if (list.count > 0)
            std::snprintf(s.shown[l], sizeof s.shown[l], "%s", displayName(list.def[list.current]));
    }
}

void showCounts()
{
    LoadoutState& s = loadout_State;
    for (int32_t g = 0; g < LOADOUT_GRENADES; ++g)
        std::snprintf(s.grenadeText[g], sizeof s.grenadeText[g], "%d", static_cast<int>(s.grenadeCount[g]));
}

// Appends a name unless it is there already or the list is full (the last entry kept free for the knife).
bool add(uint8_t* list, int32_t& n, const char* name, int32_t room)
{
    if (!name || !name[0])
        return false;
    // Byte 0 of an entry is a marker and the name starts at byte 1. A name already present counts
    // as success and leaves n alone, so a weapon that is both chosen and in another's family takes
    // one entry.
    for (int32_t i = 0; i < n; ++i)
        if (str_EqualNoCase(reinterpret_cast<const char*>(list + i * WPNLIST_ENTRY + 1), name))
            return true;
    if (n >= room)
        return false;
    uint8_t* e = list + n * WPNLIST_ENTRY;
    e[0] = 1;
    std::snprintf(reinterpret_cast<char*>(e + 1), WPNLIST_ENTRY - 1, "%s", name);
    ++n;
    return true;
}

} // namespace

int32_t loadout_WeaponFamily(int32_t) { return 0; }

void loadout_Setup()
{
    LoadoutState& s = loadout_State;
    // The reset puts each current index at 0 and empties the lists, so choices from an earlier
    // opening of the menu are dropped.
    s = LoadoutState{};
    for (int32_t g = 0; g < LOADOUT_GRENADES; ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "TXTWD_GRENADE%dLABEL", static_cast<int>(g + 1));
        mnu_BindText(name, s.grenadeName[g], 8, nullptr, nullptr);
        std::snprintf(name, sizeof name, "TXTWD_GRENADE%dCOUNT", static_cast<int>(g + 1));
        mnu_BindText(name, s.grenadeText[g], 8, nullptr, nullptr);
    }
    mnu_BindText("TXTWD_PRIMARY", s.shown[0], 32, nullptr, nullptr);
    mnu_BindText("TXTWD_SECONDARY", s.shown[1], 32, nullptr, nullptr);
    mnu_BindText("TXTWD_ACCESSORY", s.shown[2], 32, nullptr, nullptr);
    for (int32_t i = 1; i <= LOADOUT_LIST; ++i) {
        const WeaponDef* d = weapon_GetDef(i);
        if (!d || !d->hasLoadoutInfo)
            continue;
        // Grenades are numbered in definition order, and the handler's argument is that number
        // plus one. Kinds beyond LOADOUT_GRENADES are not offered.
        if (d->weaponClass == 3) {
            if (s.grenades >= LOADOUT_GRENADES)
                continue;
            const int32_t g = s.grenades++;
            s.grenade[g] = i;
            // Seven characters and the terminator fill the 8 bytes given to mnu_BindText for this
            // name.
            std::snprintf(s.grenadeName[g], sizeof s.grenadeName[g], "%.7s", displayName(i));
            // Without a player object the count starts at 0, as it does for a negative ammo value.
            const int32_t have = obj_Player ? weapon_GetAmmo(d->ammoClass, obj_Player) : 0;
            s.grenadeCount[g] = have > 0 ? have : 0;
            continue;
        }
        // Class 1 goes to list 0, class 2 to list 1 and class 0 to list 2; another class gives -1
        // and the weapon is not offered.
        const int32_t l = d->weaponClass == 1 ? 0 : d->weaponClass == 2 ? 1 : d->weaponClass == 0 ? 2 : -1;
        if (l < 0)
            continue;
        LoadoutList& list = s.lists[l];
        if (list.count < LOADOUT_LIST)
            list.def[list.count++] = i;
    }
    showCounts();
    showNames();
}

int32_t loadout_BuildList(uint8_t* list, int32_t (*family)(int32_t def))
{
    std::memset(list, 0, WPNLIST_BYTES);
    const LoadoutState& s = loadout_State;
    const int32_t room = WPNLIST_ENTRIES - 1; // the knife's place
    int32_t n = 0;
    for (const LoadoutList& l : s.lists) {
        if (l.count == 0)
            continue;
        const int32_t chosen = l.def[l.current];
        const WeaponDef* d = weapon_GetDef(chosen);
        if (!d)
            continue;
        add(list, n, d->name, room);
        const int32_t f = family ? family(chosen) : 0;
        if (f == 0)
            continue;
        // A nonzero f means family was not null, so it can be called here without a test.
        for (int32_t i = 1; i <= LOADOUT_LIST; ++i)
            if (i != chosen && family(i) == f)
                if (const WeaponDef* o = weapon_GetDef(i))
                    add(list, n, o->name, room);
    }
    for (int32_t g = 0; g < s.grenades; ++g)
        if (s.grenadeCount[g] >= 1)
            if (const WeaponDef* d = weapon_GetDef(s.grenade[g]))
                add(list, n, d->name, room);
    // The names before this were held to one entry less than the full size, so this last one fits
    // even when they used all their room.
    add(list, n, "WPN_KNIFE", WPNLIST_ENTRIES);
    return n;
}

void loadout_Give()
{
    dcb* p = obj_Player;
    WeaponSlots* slots = player_State.slots ? player_State.slots : &player_LocalSlots;
    if (!p)
        return;
    // The slots are emptied before loading so that weapons from outside the chosen loadout do not
    // remain.
    wpnslots_Clear(slots, p);
    uint8_t list[WPNLIST_BYTES];
    loadout_BuildList(list, loadout_WeaponFamily);
    wpnslots_loadall(slots, p, list);
    wpnslots_SumByAmmoClass(slots, player_State.carried);
    const LoadoutState& s = loadout_State;
    for (int32_t g = 0; g < s.grenades; ++g)
        if (s.grenadeCount[g] > 0)
            if (const WeaponDef* d = weapon_GetDef(s.grenade[g]))
                weapon_SetAmmo(s.grenadeCount[g], d->ammoClass, p);
}

void loadout_FreePictures()
{
    // The loop variable is a reference, so the null lands in the array: a second call does
    // nothing, and render_wep loads the picture again when next drawn.
    for (GImage*& g : g_pictures)
        if (g) {
            ghw_DestroyImage(g);
            g = nullptr;
        }
}

int32_t wd_cancel(MnuButton*, int32_t arg)
{
    // The loadout is given before the menu closes. Any other nonzero argument closes it with the
    // player's weapons unchanged, and 0 does nothing.
    if (arg == 2)
        loadout_Give();
    if (arg != 0)
        menus_CloseInGameMenu();
    return 0;
}

int32_t wd_grenade(MnuButton* b, int32_t arg)
{
    LoadoutState& s = loadout_State;
    if (arg >= 1 && arg <= LOADOUT_GRENADES) {
        int32_t& c = s.grenadeCount[arg - 1];
        // The sum is made in 64 bits so that a large step cannot overflow before the clamp. A
        // count of 2 with a step of -5 becomes 0, and 9998 with 5 becomes 9999.
        const int64_t v = static_cast<int64_t>(c) + opt_Number(b->param1);
        c = v < 0 ? 0 : v > 9999 ? 9999 : static_cast<int32_t>(v);
    }
    showCounts();
    return 0;
}

int32_t wd_weapon_change(MnuButton* b, int32_t arg)
{
    LoadoutState& s = loadout_State;
    if (arg >= 1 && arg <= 3) {
        LoadoutList& l = s.lists[arg - 1];
        if (l.count > 0) {
            // The remainder keeps the step smaller than the list, so adding l.count makes the sum
            // non-negative and the index wraps both ways. With 5 weapons, current 0 and step -7,
            // the step becomes -2 and the index 3.
            const int32_t step = opt_Number(b->param1) % l.count;
            l.current = (l.current + step + l.count) % l.count;
        }
    }
    showNames();
    return 0;
}

void render_wep(int32_t, int32_t, uint32_t, MnuImage* image, const int32_t* rect, uint32_t flags)
{
    const char* const names[3] = {"IMAGE_PRIMARY", "IMAGE_SECONDARY", "IMAGE_ACCESSORY"};
    int32_t l = -1;
    for (int32_t i = 0; i < 3; ++i)
        if (str_EqualNoCase(image->name, names[i]))
            l = i;
    if (l < 0)
        return;
    const LoadoutList& list = loadout_State.lists[l];
    if (list.count == 0)
        return;
    const int32_t def = list.def[list.current];
    const WeaponDef* d = weapon_GetDef(def);
    if (!d || !d->loadoutIcon[0] || def < 0 || def > LOADOUT_LIST)
        return;
    // A failed load leaves the entry null, so the next draw tries again. The image is made with
    // the flags of the draw that loads it; later draws reuse it whatever flags they pass.
    if (!g_pictures[def]) {
        ImageRecord rec{};
        image_Clear(&rec);
        char file[48];
        std::snprintf(file, sizeof file, "%s", d->loadoutIcon);
        if (image_LoadTGA(&rec, file) != 0)
            return;
        GImage* g = ghw_CreateImage();
        if (g &&
            ghw_InitImage(g, static_cast<const uint32_t*>(rec.pixels), static_cast<uint32_t>(rec.width),
                          static_cast<uint32_t>(rec.height), flags, 0x140000) != 0) {
            ghw_DestroyImage(g);
            g = nullptr;
        }
        // The decoded record is released whether or not the image was made, which is why the null
        // test comes after it.
        image_Free(&rec);
        if (!g)
            return;
        g_pictures[def] = g;
    }
    ghw_DrawImage(g_pictures[def], rect, 0xFF7F7F7F);
}
