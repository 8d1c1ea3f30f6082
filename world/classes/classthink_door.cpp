// Doors, shooting targets, towers that lose their sections, and flags that
// return home.
#include <algorithm>
#include <bit>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/crt.h"
#include "render/models/model.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "world/classes/classfn.h"
#include "world/classes/classthink.h"
#include "world/objects/items.h"
#include "world/rounds/round.h"
#include "world/rounds/roundray.h"

namespace {

bool host() { return net_OwnsSimulation != 0; }

// A null or empty name, or a name that finds no sound set, plays nothing, so callers can pass an
// item's sound field unchecked.
void playAt(const char* name, const GameVector& at, const dcb* o)
{
    if (name && name[0])
        if (const SoundSet* s = sndtrig_FindSet(name, sound_MissionTriggerFile()))
            sound_PlayAt(s, &at, o);
}

// The pivot of part k of the object's model in the world, else its position.
GameVector partPivot(dcb* o, int32_t k)
{
    const ModelRecord* m = dcb_GetModel(o);
    const RenderPart* part = m ? m->header.parts[0] : nullptr;
    // Without a model, or with k outside the groups of the part, the object's own position stands
    // in, so the caller still gets a point to play at.
    if (!part || !part->groups || k < 0 || k >= part->groupCount)
        return o->pos.pos;
    GameMatrix g;
    dcb_BuildMatrix(&g, o);
    // The pivot is a float vector in model space while the object's matrix is in the game's own
    // format, so the matrix is converted first and the result converted back.
    D3DMATRIX w;
    math_GameToD3DMatrix(&w, &g);
    float out[3];
    math_TransformPointF(&w, part->groups[k].pivot, out);
    GameVector at;
    math_D3DToGameVector(&at, out);
    return at;
}

// Tower section damage: one byte per husk part in the class area, 32 of them.
constexpr int32_t kSections = 32;
// The bytes overlay the words of the class area, the same storage where a door object keeps its
// first door's index.
uint8_t* sectionDamage(dcb* o) { return reinterpret_cast<uint8_t*>(o->classArea); }

// Event function of the falling piece that objclass_BreakTowerSection makes. It puts off thinking
// because item_TowerFallUpdate does the moving.
void tower_FallingThink(dcb* o, int32_t, int32_t)
{
    if (o)
        o->thinkDelay = THINK_NEVER;
}

} // namespace

// Starts doors moving. Event 6 toggles the doors picked by the object's mask, 7 opens and 8 closes
// them all. A door's state is 0 closed, 1 opening, 2 open or 3 closing. This function writes only
// 1 and 3, so the end of a movement is recorded elsewhere. Event 6 leaves a door that is already
// moving alone, while 7 and 8 can reverse it.
void objclass_DoorEvent(dcb* o, int32_t event, int32_t)
{
    if (!o)
        return;
    uint32_t mask;
    switch (event) {
    case 6:
        mask = objclass_DoorMask(o);
        break;
    case 7:
    case 8:
        mask = 0xFFFFFFFFu;
        break;
    default:
        o->thinkDelay = THINK_IDLE;
        return;
    }
    ItemDef* d = o->itemDef;
    const int32_t count = d ? item_DoorCount(d) : 0;
    if (count < 1) {
        o->thinkDelay = THINK_IDLE;
        return;
    }
    const uint32_t first = o->classArea[0];
    // The mask has 32 bits, so doors past the 32nd cannot be chosen, and a larger shift would be
    // undefined.
    for (int32_t k = 0; k < count && k < 32; ++k) {
        if (!((mask >> k) & 1u))
            continue;
        // The index is unsigned, so a bad first door becomes a large number and fails the checks
        // against both the table's capacity and the number of doors in use.
        const uint32_t entry = first + static_cast<uint32_t>(k);
        if (entry >= static_cast<uint32_t>(DOOR_TABLE_SIZE) || entry >= static_cast<uint32_t>(items_DoorCount))
            continue;
        DoorRecord& e = items_Doors[entry];
        const char* sound = nullptr;
        switch (e.state) {
        case 0:
            if (event != 8) {
                e.state = 1;
                sound = d->interruptSound;
            }
            break;
        case 1:
            if (event == 8) {
                e.state = 3;
                sound = d->interruptSound2;
            }
            break;
        case 2:
            if (event != 7) {
                e.state = 3;
                sound = d->interruptSound2;
            }
            break;
        case 3:
            if (event == 7) {
                e.state = 1;
                sound = d->interruptSound;
            }
            break;
        default:
            break;
        }
        // The door number is sent counting from 1. This runs for each chosen door, even one whose
        // state stayed the same, and a client has already changed its own copy when it asks.
        if (host())
            server_SendDoorState(o, k + 1);
        else
            client_RequestDoor(o, k + 1);
        if (sound)
            playAt(sound, partPivot(o, k), o);
    }
    o->thinkDelay = THINK_IDLE;
}

// Looks at the object's first door alone, and a door still opening (state 1) does not count as
// open. A null object or an index outside the door table gives 0.
int32_t objclass_IsDoorOpen(dcb* o)
{
    if (!o || !o->itemDef || !(o->itemDef->attrib & ATTR_DOOR) || item_DoorCount(o->itemDef) < 1)
        return 0;
    const uint32_t entry = o->classArea[0];
    if (entry >= static_cast<uint32_t>(DOOR_TABLE_SIZE) || entry >= static_cast<uint32_t>(items_DoorCount))
        return 0;
    return items_Doors[entry].state == 2 ? 1 : 0;
}

// A hit (event 1) opens the door that belongs to the hit part; other events go straight to
// objclass_DoorEvent. The part must have a closed door, because event 6 is a toggle and would
// start closing a target that already stands open.
void objclass_TargetEvent(dcb* o, int32_t event, int32_t arg)
{
    if (!o)
        return;
    if (event != 1) {
        objclass_DoorEvent(o, event, arg);
        return;
    }
    ItemDef* d = o->itemDef;
    const int32_t p = round_GetLastHit()->hitPart;
    if (!d || p < 1 || p >= 31 || p > item_DoorCount(d))
        return;
    // The door of the part: first door + p - 1, within the object's doors and the table.
    const uint32_t entry = o->classArea[0] + static_cast<uint32_t>(p - 1);
    if (entry >= static_cast<uint32_t>(DOOR_TABLE_SIZE) || entry >= static_cast<uint32_t>(items_DoorCount) ||
        items_Doors[entry].state != 0)
        return;
    // The mask counts from the item's first door part. If that is part 1, a hit on part 3 gives
    // shift 2 and mask 4, and objclass_DoorEvent then reaches the table entry first + 2, the one
    // checked above.
    const int32_t shift = p - item_FirstDoor(d);
    if (shift < 0 || shift > 31)
        return;
    objclass_DoorMask(o) = 1u << shift;
    objclass_DoorEvent(o, 6, arg);
}

// Splits the tower at section s: a new object shows the sections from s up and falls, and the
// tower keeps those below. Section 0 cannot be broken off, and s stays under 32 so that the shifts
// are defined.
void objclass_BreakTowerSection(dcb* tower, int32_t s, const LastHit*)
{
    if (!tower || !tower->itemDef || !dcb_GetModel(tower) || s < 1 || s >= kSections)
        return;
    const int32_t n = std::min<int32_t>(tower->itemDef->huskParts, kSections);
    // The piece starts from zeroes and takes over just what it needs to be drawn, so the tower's
    // damage bytes and hit points do not come with it.
    dcb t{};
    t.item = tower->item;
    t.itemDef = tower->itemDef;
    t.model = tower->model;
    t.huskModel = tower->huskModel;
    t.thirdModel = tower->thirdModel;
    t.scale = tower->scale;
    t.playerSlot = -1;
    t.update = item_TowerFallUpdate;
    t.event = tower_FallingThink;
    // With s = 3 this is 7: parts 0 to 2 are hidden on the falling piece, and later the tower
    // loses the sections outside that mask.
    const uint32_t below = (1u << s) - 1u;
    t.brokenParts = tower->brokenParts | below;
    const uint32_t sections = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
    // Counts the sections still visible on the piece. With 8 sections, none broken and s = 6, r is
    // 2. One or two sections get a starting pitch speed in spin[0], which item_TowerFallUpdate
    // reads; longer pieces start without.
    const int32_t r = n - std::popcount(t.brokenParts & sections);
    const int32_t spinKind = r == 1 ? 1 : r == 2 ? 2 : 0;
    t.spin[0] = spinKind == 1 ? 0x0B60B600u : spinKind == 2 ? 23860928u : 0u;
    t.pos = tower->pos;
    // The step is one degree of a full 32-bit turn, so a non-negative random number turns the
    // heading by -10 to +9 degrees.
    t.pos.ang[0] += static_cast<BinAngle>((plat_Rand() % 20 - 10) * 0x00B60B60);
    GameVector centre;
    Fixed16 radius;
    // The piece starts at the centre of the section's collision sphere, moved into the world.
    // Without a sphere it keeps the tower's position.
    if (ray_NodeSphere(dcb_GetModel(tower)->header.collision, s, &centre, &radius)) {
        GameMatrix g;
        dcb_BuildMatrix(&g, tower);
        math_TransformVector(&g, &centre, &t.pos.pos);
    }
    part_SpawnEffectNamed(nullptr, nullptr, t.pos.pos.x, t.pos.pos.y, t.pos.pos.z, "Effect_FlashPop");
    Fixed22 sn, cs;
    math_SinCos(t.pos.ang[0], &sn, &cs);
    // In 16.16 units this is 1 for a long piece, 2 for one section and 4 for two. The sine and
    // cosine carry 22 fraction bits, which the shift takes off again, and 64-bit products keep the
    // multiplication from overflowing.
    const int64_t speed = int64_t(1) << (spinKind + 16);
    t.velocity.x = static_cast<int32_t>((speed * cs) >> 22);
    t.velocity.y = static_cast<int32_t>((speed * sn) >> 22);
    // The high four bits of this byte make item_TowerFallUpdate turn the piece the other way.
    if (plat_Rand() & 1)
        t.classBytes[0] = 240;
    t.flags |= 0x10000;
    dcb_Alloc(&t);
    // Must follow the set-up of the piece, which takes over the tower's broken parts; done
    // earlier, it would hide the falling sections there too.
    tower->brokenParts |= sections & ~below;
    const Fixed16 rad = tower->radius;
    const GameVector lo{tower->pos.pos.x - 2 * rad, tower->pos.pos.y - 2 * rad, tower->pos.pos.z - rad};
    const GameVector hi{tower->pos.pos.x + 2 * rad, tower->pos.pos.y + 2 * rad, tower->pos.pos.z + rad};
    worldgfx_InvalidateArea(&lo, &hi);
}

// Collects damage per section and breaks a section once its byte passes 14. The tower as a whole
// is destroyed by its sections and not by its hit points.
void objclass_TowerEvent(dcb* o, int32_t event, int32_t)
{
    if (!o || !o->itemDef)
        return;
    const LastHit* hit = round_GetLastHit();
    uint8_t* damage = sectionDamage(o);
    const int32_t p = hit->hitPart;
    auto grow = [&] {
        damage[p] = static_cast<uint8_t>(damage[p] + static_cast<uint8_t>(hit->damage));
        if (damage[p] > 14) {
            objclass_BreakTowerSection(o, p, hit);
            o->flags |= DCB_HUSK;
        }
    };
    // A client counts the hit and shows the break, but leaves the verdict on the whole tower to
    // the owner of the simulation.
    if (!host() && event == 1) {
        // The damage bytes are 32: a hit part past them is not counted.
        if (p > 0 && p < kSections)
            grow();
        o->thinkDelay = 32;
        return;
    }
    if (o->flags & DCB_DEAD) {
        o->thinkDelay = THINK_DONE;
        return;
    }
    const int32_t n = std::min<int32_t>(o->itemDef->huskParts, kSections);
    if (event == 1 && p > 0) {
        if (p > n || p >= kSections) {
            o->thinkDelay = 32;
            return;
        }
        grow();
    }
    // Section 0 is left out, and one section with less than 14 damage is enough to keep the tower
    // up. An item with fewer than two sections has none to find and counts as down.
    bool standing = false;
    for (int32_t s = n - 1; s >= 1 && !standing; --s)
        standing = damage[s] < 14;
    if (standing) {
        // Restores the hit points, so that damage taken by the object as a whole does not bring
        // down a tower with standing sections.
        o->hp = 100;
        o->flags &= ~DCB_DEAD;
        o->thinkDelay = 32;
    } else {
        if (host())
            server_SendObjectState(o, -1);
        o->flags |= DCB_DEAD;
        o->hp = 0;
        o->thinkDelay = THINK_DONE;
    }
    playAt(o->itemDef->interruptSound, o->pos.pos, o);
}

// Sends a flag home after it has lain still away from its home position for long enough. Only the
// owner of the simulation does this; a client's flag stops thinking.
void objclass_FlagEvent(dcb* o, int32_t, int32_t)
{
    if (!o)
        return;
    if (!host()) {
        o->thinkDelay = THINK_NEVER;
        return;
    }
    // The remembered x and y and the return countdown.
    int32_t& lastX = o->classNumber;
    int32_t& lastY = o->moveState;
    int32_t& countdown = o->deathAnim;
    const GameVector& p = o->pos.pos;
    // Home is the pending position in the AI data. A flag without AI data is never away, so its
    // countdown is refilled at each think and cannot run out.
    const bool away = o->aidata && (p.x != o->aidata->pendingPos.x || p.y != o->aidata->pendingPos.y);
    if (p.x == lastX && p.y == lastY && away) {
        --countdown;
    } else {
        const int32_t setting = game_StartSettings.flagReturnTime;
        // The countdown is in thinks, not updates. Settings below 5 become 210, and any movement
        // in x or y since the last think starts it afresh.
        countdown = setting < 5 ? 210 : setting;
    }
    if (countdown <= 0) {
        // Whoever still carries the flag must let go before it is put back, or the carrier would
        // keep pointing at a flag that has gone home.
        for (int32_t i = 0; dcb_Pools.pool[0] && i < dcb_Pools.count[0]; ++i)
            if (dcb_Pools.pool[0][i].item && dcb_Pools.pool[0][i].carried == o)
                dcb_Pools.pool[0][i].carried = nullptr;
        dcb_ApplyPendingPose(o);
        server_AnnounceFlag(o);
    }
    // p refers to the object's own position, so after a return this remembers the place the flag
    // was moved to.
    lastX = p.x;
    lastY = p.y;
    o->thinkDelay = 64;
}
