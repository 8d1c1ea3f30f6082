// The event functions of persons ("org0", "org1") and players ("plyr"): hits,
// death animations, lost limbs, leaving what they use, and the wingman order.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "mission/events/event.h"
#include "mission/events/trigger.h"
#include "mission/session/text_local.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "ui/input/msg.h"
#include "world/classes/classfn.h"
#include "world/classes/classthink.h"
#include "world/classes/mount.h"
#include "world/objects/bms.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj_move.h"
#include "world/rounds/blast.h"
#include "world/rounds/round.h"
#include "world/weapons/ammodef.h"

namespace {

bool host() { return net_OwnsSimulation != 0; }

// An ammo number outside the table gives null, which the callers must check before reading from
// it.
const AmmoDef* ammoOfRound(const dcb* r)
{
    const int32_t i = static_cast<int32_t>(r->ammo);
    return i >= 0 && i < ammodef_Count() ? ammodef_Get(i) : nullptr;
}

// The side the round came from, 0..3.
uint32_t hitSide(const dcb* person, const dcb* round)
{
    const double a = std::atan2(static_cast<double>(round->velocity.y), static_cast<double>(round->velocity.x));
    // Turns radians into a 32-bit angle where a full turn is 2^32. Going through a signed 64-bit
    // integer lets negative angles wrap instead of being an undefined conversion.
    const BinAngle h = static_cast<BinAngle>(static_cast<int64_t>(a * 683565275.5764316));
    // The top two bits pick a quarter. A round flying against the person's facing differs by
    // 0x80000000, which leaves 0x1FFFFFFE and side 0, the front. One flying the same way leaves
    // 0x9FFFFFFE and side 2, the back.
    return (h - person->pos.ang[0] - 0x60000002u) >> 30;
}

// The limbs a hit part takes with it.
uint32_t limbBits(int32_t part)
{
    // Each mask holds the parts further out on the same chain: 3 takes 5 and 7, 4 takes 6 and 8, 9
    // takes 11 and 13, 10 takes 12 and 14. Part 1 takes parts 2 to 8.
    switch (part) {
    case 1:
        return 0x1FC;
    case 3:
        return 0xA0;
    case 4:
        return 0x140;
    case 5:
        return 0x80;
    case 6:
        return 0x100;
    case 9:
        return 0x2800;
    case 10:
        return 0x5000;
    case 11:
        return 0x2000;
    case 12:
        return 0x4000;
    default:
        return 0;
    }
}

// The lost limbs lie on the ground as a copy of the person without them.
void dismember(dcb* p, const LastHit* hit)
{
    const int32_t part = hit->hitPart;
    if (part < 1 || part > 31)
        return;
    // A hit on part 5 gives 0x20 | 0x80 = 0xA0. The person hides parts 5 and 7, and the copy gets
    // the inverse mask and shows nothing else.
    const uint32_t bits = (1u << part) | limbBits(part);
    p->brokenParts |= bits;
    // The copy takes every field, so the effect, light, near list, carried and used objects below
    // must be cleared, or two objects would claim the same ones.
    dcb t = *p;
    t.hp = 0;
    t.effect = nullptr;
    t.shadow = 0;
    t.light = 0;
    t.missionId = 0;
    t.brokenParts = ~bits;
    t.weapon = nullptr;
    t.nearList = nullptr;
    t.nearCount = 0;
    t.carried = nullptr;
    t.used = t.user = nullptr;
    t.playerSlot = -1;
    // The limbs get 1/256 of the round's speed on top of the person's own. The round must not be
    // null here, which objclass_OrganicEvent checks before calling.
    t.velocity.x += hit->round->velocity.x / 256;
    t.velocity.y += hit->round->velocity.y / 256;
    dcb_Alloc(&t);
}

// Leaves the object the player uses: emplaced weapons by kind 2, controllable objects by kind 1.
void leaveUsed(dcb* p, bool applyHere)
{
    // Does nothing when the used object is neither an emplaced weapon nor controllable. If it is
    // both, it is left as a weapon.
    dcb* used = p->used;
    if (!used || !used->itemDef)
        return;
    int32_t kind;
    if (used->itemDef->attrib & ATTR_EWEAP)
        kind = MOUNT_GUN;
    else if (used->itemDef->attrib & ATTR_PLAYERCONTROL)
        kind = MOUNT_CONTROL;
    else
        return;
    // Callers pass true when there is no local player on this machine; the change is then made
    // directly instead of being requested.
    if (applyHere)
        mount_Apply(p, used, kind);
    else
        mount_SendRequest(p, used, kind);
}

// Both tables are indexed by the order number, so their entries must stay in the same sequence.
const char* const kOrderMessages[4] = {"STRMISC34", "STRMISC35", "STRMISC36", "STRMISC37"};
const char* const kOrderNames[4] = {"L_NONE", "L_HPHF", "L_HPCM", "L_HP"};

} // namespace

// Event 1 is a hit and event 4 a death; other events just set the next think. A hit alerts the AI,
// picks the death animation in advance, pushes the body and may tear off limbs. The details come
// from the last recorded hit, so this must run before another hit replaces it.
void objclass_OrganicEvent(dcb* p, int32_t event, int32_t)
{
    if (!p)
        return;
    const LastHit* hit = round_GetLastHit();
    dcb* round = hit->round;
    if (event == 1) {
        const bool netPlayer = p->flags & DCB_NETPLAYER;
        // Networked players have no AI to alert, and their group is left alone as well.
        if (!netPlayer) {
            if (p->aidata)
                p->aidata->alert = 2;
            group_SetAlertRed(p->group);
        }
        bool spawned = false;
        if (round) {
            const uint32_t side = hitSide(p, round);
            p->deathAnim = dcb_PickDeathAnim(p, hit->hitPart, static_cast<int32_t>(side), 1);
            const AmmoDef* a = ammoOfRound(round);
            if (a) {
                obj_Knockback(p, a->secondaryAnim, a->killZonePhysics, round->pos.pos.x, round->pos.pos.y,
                              round->pos.pos.z);
                if (a->secondaryEffect) {
                    // The old effect is stopped first, because p->effect is about to be replaced
                    // by the new one.
                    part_StopAttached(p);
                    p->effect = part_SpawnEffectAt(p, nullptr, &p->pos.pos, a->secondaryEffect);
                    spawned = p->effect != nullptr;
                }
            }
            // The kick goes to the body pitch, which settles back by itself.
            if (hit->hitPart < 5 && p->hp > 0 && !(p->flags & DCB_DEAD)) {
                // A hit from the front adds 22.5 degrees of pitch. Adding 0xF0000000 wraps around
                // and takes off the same amount for a hit from behind.
                if (side == 0)
                    p->prevPos.ang[1] += 0x10000000u;
                else if (side == 2)
                    p->prevPos.ang[1] += 0xF0000000u;
            }
            obj_NoteHit(p, a);
        }
        const ItemDef* d = p->itemDef;
        // Limbs come off only on the owner of the simulation, and only before the body is marked
        // dead, so later hits on a corpse do not make more copies.
        if (host() && !netPlayer && round && d && !(d->attrib & ATTR_NODISMEMBER) && p->hp <= 0 && p->hp <= d->hp / 2 &&
            !(p->flags & DCB_DEAD) && hit->hitPart >= 1)
            dismember(p, hit);
        // Replaces the animation picked above when an effect was attached. It comes after
        // dismember, so the limbs keep the one chosen by hit part and side.
        if (spawned)
            p->deathAnim = 232;
        return;
    }
    if (event == 4) {
        p->hp = 0;
        // A death without a round keeps whatever animation was set before, as there is no
        // direction to choose by.
        if (round) {
            p->deathAnim = dcb_PickDeathAnim(p, hit->hitPart, static_cast<int32_t>(hitSide(p, round)), 1);
            p->flags |= 0x400;
        }
        return;
    }
    p->thinkDelay = 62;
}

// Handles a living player's death and regular upkeep. A player already marked dead is skipped, so
// the death steps are not repeated for him once that flag is set.
void objclass_PlayerEvent(dcb* p, int32_t event, int32_t)
{
    if (!p || (p->flags & DCB_DEAD))
        return;
    const bool dedicated = !net_LocalPlayerExists;
    if (event == 4) {
        if (p->itemDef && p->itemDef->deathSet)
            sound_PlayAt(p->itemDef->deathSet, &p->pos.pos, p);
        if (host())
            leaveUsed(p, dedicated);
    }
    if (p->hp <= 0) {
        // An animation that is already set is kept; otherwise one is picked as for part 0 and side
        // 0. It must be settled before moveState copies it.
        if (!p->deathAnim)
            p->deathAnim = dcb_PickDeathAnim(p, 0, 0, 1);
        p->flags |= 0x204;
        p->moveState = p->deathAnim;
        dcb_DropCarried(p);
        leaveUsed(p, dedicated);
        dcb_ClearScars(p);
        server_PlayerDied(p);
    }
    // Clears the bits 0x12018000. The 0x204 set by a death just above is outside them and
    // survives.
    p->flags &= 0xedfe7fffu;
    if (!host())
        objclass_AgeAiTimers(p, 64);
    Aidata* a = p->aidata;
    // Marks the path points the player has reached, for teams 1 and 2 only and only while a path
    // is followed.
    if (a && a->followPath && (p->team == 1 || p->team == 2)) {
        if (const BmsPath* path = bms_GetPath(a->path)) {
            const uint32_t n = path->count > BMS_PATH_POINTS ? BMS_PATH_POINTS : path->count;
            for (uint32_t i = 0; i < n && dcb_Pools.pool[3]; ++i) {
                // Markers are indices into pool 3, so one past the pool's size is skipped before
                // it is used as an address.
                if (path->marker[i] >= static_cast<uint32_t>(DCB_POOL_SIZE[3]))
                    continue;
                const dcb* m = &dcb_Pools.pool[3][path->marker[i]];
                // The differences are taken in 64 bits because two 32-bit positions far apart
                // could overflow.
                const int64_t dx = llabs(int64_t(m->pos.pos.x) - p->pos.pos.x);
                const int64_t dy = llabs(int64_t(m->pos.pos.y) - p->pos.pos.y);
                if (dx > m->radius || dy > m->radius)
                    continue;
                // Estimates the distance as the longer side plus half the shorter. For 300 and 400
                // that gives 550 instead of 500, so it can err only on the far side. The box test
                // above drops distant markers first.
                if ((dx > dy ? dx + dy / 2 : dy + dx / 2) > m->radius)
                    continue;
                // The point is noted both for the player's team and for the player himself. The
                // loop goes on, so overlapping markers can be reached in one event.
                event_SetGroupFlag(p->team, a->path, static_cast<int32_t>(i));
                event_SetObjectFlag(p->missionId, a->path, static_cast<int32_t>(i));
            }
        }
    }
    objclass_AgeAiTimers(p, 64);
}

void organic_SetTeamOrder(dcb* p, int32_t order)
{
    // Only AI persons of team 1 take orders. Repeating the current order returns here, so its
    // message is not shown again.
    if (!p || !p->itemDef || p->itemDef->type != ITEM_PERSON || (p->flags & DCB_NETPLAYER) || p->team != 1 ||
        !p->aidata || order < 0 || order > 3 || aidata_TeamOrder(p->aidata) == static_cast<uint32_t>(order))
        return;
    aidata_TeamOrder(p->aidata) = static_cast<uint32_t>(order);
    msg_AddLine(text_GetLocalized("Misc", kOrderMessages[order]), ~0x00FF00FFu);
    char* text = aidata_TeamOrderText(p->aidata);
    std::strncpy(text, text_GetLocalized("TeamOrders", kOrderNames[order]), AIDATA_ORDER_TEXT - 1);
    // strncpy leaves no terminator when the text fills the buffer, so the last byte is set by
    // hand.
    text[AIDATA_ORDER_TEXT - 1] = 0;
}
