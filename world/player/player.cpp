#include "world/player/player.h"

#include "foundation/platform/standin.h"
#include "world/classes/classfn.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/weapons/wpnslots.h"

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
