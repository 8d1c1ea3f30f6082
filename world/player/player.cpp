/*
 * Chooses, switches, drops and picks up the local player's weapons, steps the per-update player
 * state and moves the HUD's mark through its list. Weapon calls settle on an index into the slot
 * block that player_State.slots points to. Most then go through switchTo, which leaves the swap to
 * the weapon state machine, while player_SelectWeaponSlot puts the weapon in hand directly.
 * player_initPlayer must run first, since it finds the body and sets the slot block that the other
 * functions rely on. player_SaveState keeps the weapons in player_LocalSlots, which lies outside
 * player_State and so outlasts the next clear.
 */
#include "world/player/player.h"

#include "foundation/math/fixmath.h"
#include "foundation/platform/standin.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/server.h"
#include "ui/hud/hud.h"
#include "world/classes/classfn.h"
#include "world/classes/mount.h"
#include "world/objects/bms.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/person_input.h"
#include "world/weapons/acttab.h"
#include "world/weapons/charattr.h"
#include "world/weapons/powerup.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cstring>

// A machine has a player of its own unless it runs a dedicated server.
PlayerState player_State = [] {
    PlayerState s{};
    s.localPlayer = 1;
    return s;
}();
WeaponSlots player_LocalSlots{};

namespace {

// Points into player_LocalSlots, not into the live block, so it is of use only as an offset that
// player_initPlayer applies to the new block. Null when the weapon in hand was not one of the
// slots.
WeaponState* g_savedCurrent = nullptr;

// The loadout the menus chose; until a menu writes one, the rifle every player starts with.
uint8_t g_loadout[WPNLIST_BYTES] = {1, 'W', 'P', 'N', '_', 'C', 'A', 'R', '1', '5'};

constexpr int32_t kSlots = WPNSLOTS_COUNT;

// Gives null for an index out of range or before a slot block is set, so callers can pass any
// number. The slot itself may still be empty, which holds() tells.
WeaponState* slotAt(int32_t n)
{
    WeaponSlots* s = player_State.slots;
    return s && n >= 0 && n < kSlots ? &s->slot[n] : nullptr;
}
bool holds(int32_t n)
{
    const WeaponState* w = slotAt(n);
    return w && w->def;
}
// Needs a slot with a weapon in it, as def is read unchecked. Category 3, rank 2 gives 3 x 7 + 2 =
// 23, and dividing 23 by 7 gives the category back.
int32_t slotOf(const WeaponState* w) { return w->def->category * WEAPON_RANKS + w->def->rank; }

dcb* findLocalBody()
{
    // In single player there is no own network id to go by, so the first server slot names the
    // body.
    const uint32_t id = net_MultiplayerGame ? net_State.ownId : server_Slots[0].netId;
    dcb* p0 = dcb_Pools.pool[0];
    for (int32_t i = 0; p0 && i < dcb_Pools.count[0] && i < DCB_POOL_SIZE[0]; ++i)
        if (p0[i].item && (p0[i].flags & DCB_NETPLAYER) && p0[i].netId == id)
            return &p0[i];
    return nullptr;
}

// Starts the switch to a slot; the weapon state machine swaps the weapons.
void switchTo(dcb* body, WeaponState* slot)
{
    WeaponState* current = body->weapon;
    // An empty hand has no weapon whose state could carry the switch, so the body, its weapon
    // index and the pending weapon are all settled here.
    if (!current || !current->def) {
        // Nothing to put away: the weapon is in hand at once.
        body->weapon = slot;
        body->words5[0] = static_cast<uint32_t>(weapon_IndexOf(slot->def));
        player_State.pendingWeapon = nullptr;
        player_PlaceWeaponModel();
        return;
    }
    // The body keeps its old weapon for now; only the target is noted. Within one category the
    // current weapon is asked to change rank, otherwise it is asked to be put away.
    player_State.pendingWeapon = slot;
    if (current->def->category == slot->def->category)
        weapon_RequestSwitchRank(current);
    else
        weapon_RequestPutAway(current);
    player_PlaceWeaponModel();
}

// No body counts as busy too, so callers need no null check of their own before they read the
// body.
bool bodyBusy(const dcb* body) { return !body || body->used; }

// The pitch is unsigned, with the upper half standing for negative angles, so each half has its
// own limit. 0x30000000 comes back as 0x20000000, and 0xC0000000 as 0xdfffffff.
void limitLookPitch()
{
    const uint32_t v = player_State.lookPitch;
    if (v > 0x20000000u && v <= 0x7fffffffu)
        player_State.lookPitch = 0x20000000u;
    else if (v > 0x80000000u && v < 0xdfffffffu)
        player_State.lookPitch = 0xdfffffffu;
}

void stepMarked()
{
    PlayerState& s = player_State;
    // Automatic stepping is for game type 2 with at least two entries. Elsewhere a list of one
    // forces the mark onto that entry at each update, while a longer list only fills an empty
    // mark.
    if (s.markedCount < 2 || game_StartSettings.gameType != 2) {
        if (s.markedCount == 1)
            s.marked = s.markedList[0];
        else if (!s.marked && s.markedCount > 0)
            s.marked = s.markedList[0];
        return;
    }
    if (!s.marked) {
        s.marked = s.markedList[0];
        return;
    }
    // The mission's win mask is not kept yet: a waypoint with goals waits.
    const uint32_t win = 0;
    const dcb* m = s.marked;
    bool any = false;
    for (int32_t i = 1; i <= 4; ++i) {
        const uint8_t g = m->classBytes[i - 1];
        if (!g)
            continue;
        any = true;
        if (!((win >> i) & 1))
            return;
    }
    if (any) {
        player_CycleTarget(1);
        return;
    }
    // The last entry stays marked once it is reached; without this test player_CycleTarget would
    // wrap round to the first.
    const dcb* body = obj_Player;
    if (!body || s.marked == s.markedList[s.markedCount - 1])
        return;
    // The larger offset plus half the smaller one stands in for the distance without a square
    // root. Offsets of 400 and 300 give 550, so a radius of 600 counts as reached; the true
    // distance is 500.
    const int32_t dx = std::abs(body->pos.pos.x - m->pos.pos.x), dy = std::abs(body->pos.pos.y - m->pos.pos.y);
    const int32_t r = m->radius;
    if ((dx < r || dy < r) && std::max(dx, dy) + std::min(dx, dy) / 2 < r)
        player_CycleTarget(1);
}

} // namespace

int32_t player_initPlayer()
{
    PlayerState& s = player_State;
    const int32_t local = s.localPlayer;
    // Clears the marked list, the pending weapon and every other pointer from the last mission, so
    // whatever fills them must run after this. localPlayer alone is carried across.
    s = PlayerState{};
    s.localPlayer = local;
    s.cameraWord1 = 0x20000;
    s.sightStep = 1;
    s.nightVision = (bms_Header.flags & 0x100000u) ? 1 : 0;
    obj_Player = findLocalBody();
    dcb* body = obj_Player;
    if (!body)
        return 0;
    GameStartSettings& g = game_StartSettings;
    s.selectedSlot = 21;
    body->charClass = g.charClass;
    if (const ClientSlot* slot = server_FindClient(body))
        str_CopyN(body->name, slot->name, sizeof body->name);
    s.teamCursor = body;
    body->eye[0] = body->eye[1] = 0;
    body->eye[2] = 0xb333;
    s.slots = server_GetClientWeaponSlots(body);
    if (!s.slots) {
        s.slots = &player_LocalSlots;
        errlog_Write("player_initPlayer: not using net weapon slots");
    }
    if (g.carryOver) {
        if (s.slots != &player_LocalSlots) {
            *s.slots = player_LocalSlots;
            // The saved pointer refers to player_LocalSlots, so only its offset is taken over: a
            // saved slot 23 becomes slot 23 of the new block. The owners are then set to the new
            // body, as the copied ones date from the last mission.
            body->weapon = g_savedCurrent ? s.slots->slot + (g_savedCurrent - player_LocalSlots.slot) : nullptr;
            for (WeaponState& w : s.slots->slot)
                w.owner = body;
        }
        return 1;
    }
    wpnslots_Clear(s.slots, body);
    body->weapon = nullptr;
    wpnslots_loadall(s.slots, body, g_loadout);
    // Slot 21 is category 3, rank 0. The first call puts a weapon in hand at once, falling back to
    // any weapon held. The second can then start a switch to another held rank of category 3.
    player_SelectWeaponSlot(21);
    player_SelectWeaponCategory(21, 0);
    s.heliControlMode = 4;
    errlog_Write("player_initplayer: loading all weapons for dev");
    return 1;
}

void player_EnableCharacterItems()
{
    if (!net_OwnsSimulation)
        return;
    for (const ClientSlot& slot : server_Slots) {
        if (!slot.inUse)
            continue;
        int32_t id = slot.spawn2 ? 5307 : 5304;
        if (!net_MultiplayerGame) {
            // The body of the class in the mission's camouflage: jungle, desert or arctic.
            const int32_t camo = bms_Header.camo >= 0 && bms_Header.camo <= 2 ? bms_Header.camo : 0;
            // The item id comes from the class attributes as a float. The range test is written so
            // that a NaN fails it as well, which keeps the conversion to an integer defined.
            float v = 0.0f;
            if (!charattr_GetValue(slot.charClass, 14 + camo, &v) || !(v > -2e9f && v < 2e9f))
                continue;
            id = static_cast<int32_t>(v);
        }
        if (const int32_t index = items_FindById(id))
            dcb_EnableItemType(index);
    }
}
void player_SmoothMeter() { hud_SmoothMeter(); }

void player_SaveState()
{
    PlayerState& s = player_State;
    // With the local block in use the weapons are already where they would be saved, so there is
    // nothing to copy.
    if (!s.slots || s.slots == &player_LocalSlots)
        return;
    player_LocalSlots = *s.slots;
    const dcb* body = obj_Player;
    g_savedCurrent = body && body->weapon && body->weapon >= s.slots->slot && body->weapon < s.slots->slot + kSlots
        ? player_LocalSlots.slot + (body->weapon - s.slots->slot)
        : nullptr;
}

void player_Frame()
{
    PlayerState& s = player_State;
    dcb* body = obj_Player;
    if (!body)
        return;
    // Noted before the watched object may be dropped, so the pitch is still limited in the update
    // in which watching ends.
    const bool watching = s.watched != nullptr;
    // Watching ends when the object is dead, its record is empty, or another body, or none, has
    // become its user.
    if (dcb* w = s.watched; w && ((w->flags & DCB_DEAD) || !w->item || !w->itemDef || w->user != body))
        s.watched = nullptr;
    if (watching)
        limitLookPitch();
    const int32_t decay[4] = {2, 2, 4, 2};
    for (int32_t i = 0; i < 4; ++i)
        s.flash[i] = std::max(s.flash[i] - decay[i], 0);
    // Both signs move toward 0 and stop there instead of swinging past it: 300 goes to 172, 44, 0,
    // and -100 goes straight to 0.
    for (int32_t& k : s.recoilKick)
        k = k > 0 ? std::max(k - 128, 0) : std::min(k + 128, 0);
    stepMarked();
    acttab_UpdateRamps();
    // A multiplayer host refreshes the weapons of its clients instead of stepping the local weapon
    // here.
    if (net_MultiplayerGame && net_OwnsSimulation)
        server_RefreshClientWeapons();
    else if (body->weapon)
        weapon_StepState(body->weapon);
}

void player_SwitchToWeapon(WeaponState* slot)
{
    if (obj_Player && slot && slot->def)
        switchTo(obj_Player, slot);
}

int32_t player_SelectWeaponSlot(int32_t n)
{
    int32_t found = -1;
    if (n != -1 && holds(n))
        found = n;
    // An empty slot falls back to the lowest rank held in its category: for 23 the slots 21 to 27
    // are tried in order. Only then does the search below take the first weapon of all.
    if (found < 0 && n != -1 && n >= 0 && n < kSlots)
        for (int32_t r = 0, c = n / WEAPON_RANKS; r < WEAPON_RANKS && found < 0; ++r)
            if (holds(c * WEAPON_RANKS + r))
                found = c * WEAPON_RANKS + r;
    for (int32_t i = 0; i < kSlots && found < 0; ++i)
        if (holds(i))
            found = i;
    if (found < 0)
        return 0;
    if (dcb* body = obj_Player) {
        WeaponState* w = slotAt(found);
        body->weapon = w;
        body->words5[0] = static_cast<uint32_t>(weapon_IndexOf(w->def));
    }
    return 1;
}

void player_SelectWeaponCategory(int32_t n, int32_t)
{
    dcb* body = obj_Player;
    if (bodyBusy(body))
        return;
    // With nothing in hand a weapon is made current first, as the code below reads its category
    // and rank. A player without weapons ends here.
    if ((!body->weapon || !body->weapon->def) && !player_SelectWeaponSlot(n) && !player_SelectWeaponSlot(-1))
        return;
    if (!body->aidata || (body->flags & (DCB_INACTIVE | DCB_DEAD)) || n < 0 || n >= kSlots)
        return;
    const int32_t c = n / WEAPON_RANKS;
    int32_t start;
    if (body->weapon->def->category != c) {
        if (holds(n)) {
            player_State.selectedSlot = n;
            switchTo(body, slotAt(n));
            return;
        }
        start = 0;
    } else {
        start = body->weapon->def->rank;
    }
    // Starts after the current rank and wraps, so rank 2 in hand tries 3, 4, 5, 6, 0 and 1. It
    // stops before the current rank, so a lone weapon in its category stays as it is.
    for (int32_t r = (start + 1) % WEAPON_RANKS; r != start; r = (r + 1) % WEAPON_RANKS)
        if (holds(c * WEAPON_RANKS + r)) {
            player_State.selectedSlot = c * WEAPON_RANKS + r;
            switchTo(body, slotAt(c * WEAPON_RANKS + r));
            return;
        }
}

void player_CycleWeapon(int32_t d)
{
    dcb* body = obj_Player;
    if (bodyBusy(body) || !body->weapon || !body->weapon->def || d == 0)
        return;
    const int32_t start = slotOf(body->weapon), step = d > 0 ? 1 : -1;
    // Adding kSlots keeps the remainder from going negative: one step back from slot 0 is (0 - 1 +
    // 84) % 84 = 83. Reaching the start again means no other weapon is held, and nothing changes.
    for (int32_t i = (start + step + kSlots) % kSlots; i != start; i = (i + step + kSlots) % kSlots)
        if (holds(i)) {
            player_State.selectedSlot = i;
            switchTo(body, slotAt(i));
            return;
        }
}

int32_t player_DropWeapon(dcb* body, int32_t)
{
    if (!body || !body->weapon || !body->weapon->def)
        return 0;
    if (body->used && body->used->user == body)
        mount_SendRequest(body, body->used, 2);
    const WeaponState* w = player_State.pendingWeapon ? player_State.pendingWeapon : body->weapon;
    if (!w->def || (w->def->flags & WPN_NOTDROPABLE))
        return 0;
    Fixed22 s, c;
    math_SinCos(body->pos.ang[0], &s, &c);
    // One unit ahead along the heading: the Fixed22 cosine and sine shifted to 16.16.
    const GameVector at{body->pos.pos.x + (c >> 6), body->pos.pos.y + (s >> 6), body->pos.pos.z};
    // The weapon takes the rounds it holds with it: the first of its six ammunition values.
    const int32_t ammo[6] = {weapon_LoadedRounds(w, body), 0, 0, 0, 0, 0};
    client_SendCreateObject(w->def->pickupItemId, weapon_IndexOf(w->def), &at, body->pos.ang[0], body->pos.ang[1],
                            (body->flags & DCB_ONBUILDING) ? 3 : 2, body, ammo);
    return 1;
}

int32_t player_RequestDropWeapon(dcb* body, int32_t word)
{
    return client_IsUnlocked() ? player_DropWeapon(body, word) : 0;
}

void player_GiveStartRounds()
{
    dcb* body = obj_Player;
    // The rounds must land in the record that matches the slot block: the client's own when the
    // body has one, else player_State.
    ClientSlot* slot = body ? server_FindClient(body) : nullptr;
    if (slot)
        wpnslots_SumByAmmoClass(&slot->weapons, slot->carried);
    else
        wpnslots_SumByAmmoClass(&player_LocalSlots, player_State.carried);
}

void player_LoadAllWeapons()
{
    dcb* body = obj_Player;
    if (!player_State.slots)
        return;
    wpnslots_Clear(player_State.slots, body);
    // The current weapon pointed into the block just cleared. No weapon is selected here, so a
    // caller that wants one in hand has to choose it afterwards.
    if (body)
        body->weapon = nullptr;
    weapon_ListNames(g_loadout);
    wpnslots_loadall(player_State.slots, body, g_loadout);
    player_GiveStartRounds();
}

void player_InitDroppedItem(dcb* o)
{
    if (!o)
        return;
    if (!o->itemDef)
        o->itemDef = items_Get(static_cast<int32_t>(o->item));
    o->update = o->itemDef ? o->itemDef->update : nullptr;
    o->event = objclass_NullEvent;
    o->classArea[0] = 0xFFFFFFFFu;
}

void player_SetupPickupItemDef(ItemDef* d)
{
    if (!d)
        return;
    d->attrib = ATTR_MOVECB | ATTR_POWERUP;
    d->type = ITEM_OBJECT;
    d->hp = d->mana = 0;
    d->armour1 = d->armour2 = -1;
    d->effectLife = -1;
    // player_InitDroppedItem copies this function from the item type into each object, so it has
    // to be set before objects of the type are initialised.
    d->update = powerup_Think;
    d->init = player_InitDroppedItem;
    std::memset(d->kind, 0, 2 * sizeof(uint32_t));
}

int32_t player_PickUpWeapon(dcb* body, dcb* pickup)
{
    // A drop sets the class byte to 16 while the weapon is still leaving the hand.
    if (!body || !pickup || body != obj_Player || (body->flags & DCB_DEAD) || pickup->classByte != 0)
        return 0;
    WeaponState* slot = wpnslots_AddWeapon(player_State.slots, body, pickup);
    if (!slot)
        return 0;
    // The host is told only after a slot has taken the weapon, so a refused pickup sends nothing.
    CmPickUp m{};
    m.index = static_cast<uint32_t>(dcb_Index(pickup));
    uint8_t buf[16];
    client_Send(CmPickUp::kType, 1, -1, buf, gmsg_Write(buf, sizeof buf, m));
    if (slot->def)
        switchTo(body, slot);
    return 1;
}

void obj_GetWeaponPose(dcb* o, WeaponState* w, Placement* out)
{
    if (!out)
        return;
    *out = Placement{};
    // A remote shot's aim comes before all else and needs no object, which is why the null test on
    // the object follows it.
    if (w && w->remoteFire) {
        out->pos = {w->remoteAim[0], w->remoteAim[1], w->remoteAim[2]};
        for (int32_t i = 0; i < 3; ++i)
            out->ang[i] = static_cast<BinAngle>(w->remoteAim[3 + i]);
        return;
    }
    if (!o)
        return;
    if (o->used && o->used->itemDef && (o->used->itemDef->attrib & ATTR_EWEAP)) {
        ewep_GunPointPlacement(out, nullptr, nullptr, o->used, nullptr, nullptr);
        return;
    }
    out->pos = {o->pos.pos.x + static_cast<int32_t>(o->eye[0]), o->pos.pos.y + static_cast<int32_t>(o->eye[1]),
                o->pos.pos.z + static_cast<int32_t>(o->eye[2])};
    out->ang[0] = o->pos.ang[0];
    // The offset is made signed before the shift so that a negative one stays negative: -256 gives
    // -64, where an unsigned shift would give a large positive angle.
    out->ang[1] = o->pos.ang[1] + static_cast<uint32_t>(static_cast<int32_t>(o->prevPos.ang[2]) >> 2);
    out->ang[2] = o->pos.ang[2];
}

int32_t player_WeaponVisible(const dcb* o)
{
    if (!o)
        return 1;
    if (o != obj_Player)
        return !o->used && !(o->flags & DCB_DEAD) ? 1 : 0;
    const WeaponDef* def = o->weapon ? o->weapon->def : nullptr;
    if (!def)
        return 0;
    if ((def->flags & WPN_NOCLIPSNODRAW) && weapon_GetAmmo(def->ammoClass, const_cast<dcb*>(o)) == 0)
        return 0;
    return def->gfx1 ? 1 : 0;
}

void player_HurtFlash()
{
    // Hits add up to the cap of 255: three in a row take flash B through 120 and 240 to 255. At 2
    // per update, a single hit fades in 60 updates.
    player_State.flash[PLAYER_FLASH_B] = std::min(player_State.flash[PLAYER_FLASH_B] + 120, 255);
    player_State.flash[PLAYER_FLASH_A] = std::min(player_State.flash[PLAYER_FLASH_A] + 10, 255);
}

void player_SetMarkedObject(dcb* o)
{
    if (o && (o->flags & DCB_NETPLAYER) && obj_Player && o->team != obj_Player->team)
        return;
    player_State.marked = o;
}

void player_CycleTarget(int32_t d)
{
    PlayerState& s = player_State;
    const int32_t n = std::clamp(s.markedCount, 0, static_cast<int32_t>(PLAYER_MARKED_MAX));
    if (n < 2)
        return;
    bool any = false;
    for (int32_t i = 0; i < n; ++i)
        any = any || (s.markedList[i] && s.markedList[i]->item);
    // None of the listed objects exists any more, so the list is emptied and later calls return
    // early.
    if (!any) {
        s.markedCount = 0;
        return;
    }
    const auto search = [&](int32_t from) -> dcb* {
        // k runs up to n, so the starting entry is tried last and a single live entry finds
        // itself. With five entries, one step back from 0 gives 4.
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t i = d < 0 ? ((from - k) % n + n) % n : (from + k) % n;
            if (s.markedList[i] && s.markedList[i]->item)
                return s.markedList[i];
        }
        return nullptr;
    };
    const auto placeOf = [&](const dcb* o) {
        for (int32_t i = 0; i < n; ++i)
            if (s.markedList[i] == o)
                return i;
        // A mark that is not in the list counts as entry 0, so a forward step then tries entry 1
        // first.
        return 0;
    };
    dcb* next = search(placeOf(s.marked));
    const int32_t type = game_StartSettings.gameType;
    // In multiplayer types 5 and 6, an objective without hit points is passed over once, unless it
    // is the one remembered from the last call.
    if (next && net_MultiplayerGame && (type == 5 || type == 6) && next->itemDef && (next->itemDef->attrib & 0x1000u) &&
        next->hp < 1 && next != s.lastObjective) {
        s.lastObjective = next;
        next = search(placeOf(next));
    }
    if (next)
        s.marked = next;
    s.lastObjective = s.marked;
}
