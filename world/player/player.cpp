#include "world/player/player.h"

#include "foundation/platform/standin.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "world/classes/classfn.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/weapons/powerup.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cstring>

// STANDIN(player): the player object is the body the mission's player start made; no weapons, no player state.
int32_t player_initPlayer()
{
    standin_Note("player_initPlayer");
    obj_Player = nullptr;
    dcb* p0 = dcb_Pools.pool[0];
    for (int32_t i = 0; p0 && i < dcb_Pools.count[0]; ++i) {
        dcb* o = &p0[i];
        if (o->item && o->itemDef && (o->itemDef->attrib & ATTR_PLAYERCONTROL)) {
            o->flags |= DCB_NETPLAYER;
            obj_Player = o;
            return 1;
        }
    }
    return 0;
}
void player_EnableCharacterItems() { standin_Note("player_EnableCharacterItems"); } // STANDIN(player): noted only
void player_SaveState() { standin_Note("player_SaveState"); }                       // STANDIN(player): noted only
void player_SmoothMeter() { standin_Note("player_SmoothMeter"); }                   // STANDIN(player): noted only

// A machine has a player of its own unless it runs a dedicated server.
PlayerState player_State = [] {
    PlayerState s{};
    s.localPlayer = 1;
    return s;
}();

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
    d->update = powerup_Think;
    d->init = player_InitDroppedItem;
    std::memset(d->kind, 0, 2 * sizeof(uint32_t));
}

namespace {

// Starts the switch to a slot; the weapon state machine swaps the weapons.
void switchTo(dcb* body, WeaponState* slot)
{
    WeaponState* current = body->weapon;
    if (!current || !current->def) {
        // Nothing to put away: the weapon is in hand at once.
        body->weapon = slot;
        body->words5[0] = static_cast<uint32_t>(weapon_IndexOf(slot->def));
        player_State.pendingWeapon = nullptr;
        return;
    }
    player_State.pendingWeapon = slot;
    if (current->def->category == slot->def->category)
        weapon_RequestSwitchRank(current);
    else
        weapon_RequestPutAway(current);
}

} // namespace

int32_t player_PickUpWeapon(dcb* body, dcb* pickup)
{
    // A drop sets the class byte to 16 while the weapon is still leaving the hand.
    if (!body || !pickup || body != obj_Player || (body->flags & DCB_DEAD) || pickup->classByte != 0)
        return 0;
    WeaponState* slot = wpnslots_AddWeapon(player_State.slots, body, pickup);
    if (!slot)
        return 0;
    CmPickUp m{};
    m.index = static_cast<uint32_t>(dcb_Index(pickup));
    uint8_t buf[16];
    client_Send(CmPickUp::kType, 1, -1, buf, gmsg_Write(buf, sizeof buf, m));
    if (slot->def)
        switchTo(body, slot);
    return 1;
}

void obj_GetWeaponPose(dcb* object, WeaponState*, Placement* out)
{
    if (out)
        *out = object ? object->pos : Placement{};
}

// STANDIN(player): the player's per-update state does nothing yet
void player_Frame() {}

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
    player_State.flash[PLAYER_FLASH_B] = std::min(player_State.flash[PLAYER_FLASH_B] + 120, 255);
    player_State.flash[PLAYER_FLASH_A] = std::min(player_State.flash[PLAYER_FLASH_A] + 10, 255);
}
