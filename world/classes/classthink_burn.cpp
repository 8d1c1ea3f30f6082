// Burning buildings ("bld2"), cranes that burn and drop their load ("cran") and
// locomotives ("loco") that follow their path.
#include <algorithm>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/str.h"
#include "mission/events/event.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "world/classes/classfn.h"
#include "world/classes/classthink.h"
#include "world/classes/classwords.h"
#include "world/objects/bms.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/rounds/blast.h"
#include "world/rounds/impact.h"
#include "world/rounds/zone.h"

namespace {

// Drives buildings and cranes through a slow burn, and locomotives along their path until they are
// wrecked. burnEvent serves both buildings and cranes: the host's think finds the hit points gone,
// announces the death and resets the burn counter, and later thinks advance that counter until the
// object becomes a husk. A crane is also paired with the second object standing at its spot, so
// that its death can set the load falling. Locomotives leave the route to objclass_FollowPath and
// take their speed from their group.
constexpr Fixed16 kUnit = 0x10000;

bool host() { return net_OwnsSimulation != 0; }
void stampTime(dcb* o)
{
    if (o->destroyTime == 0)
        o->destroyTime = game_StartSettings.updateNumber;
}
void playDeath(const dcb* o)
{
    if (o->itemDef && o->itemDef->deathSet)
        sound_PlayAt(o->itemDef->deathSet, &o->pos.pos, o);
}

bool isModel(const dcb* o, const char* name) { return o->itemDef && str_CompareNoCase(o->itemDef->graphic, name) == 0; }
// The crane's partner, kept as its object index + 1 in the first class-area word.
dcb* partnerOf(dcb* o) { return o->classArea[0] ? dcb_FromIndex(static_cast<int32_t>(o->classArea[0]) - 1) : nullptr; }
// The partner is the object of the other model at exactly the same x and y. Both sides are
// written, so one search serves the pair; the index is stored plus 1 because 0 means no partner,
// so index 0 is kept as 1.
void pairCrane(dcb* o)
{
    if (o->classArea[0] || !dcb_Pools.pool[2])
        return;
    const char* other = isModel(o, "scrane") ? "scrane2" : isModel(o, "scrane2") ? "scrane" : nullptr;
    if (!other)
        return;
    for (int32_t i = 0; i < dcb_Pools.count[2]; ++i) {
        dcb* c = &dcb_Pools.pool[2][i];
        if (c != o && c->item && c->pos.pos.x == o->pos.pos.x && c->pos.pos.y == o->pos.pos.y && isModel(c, other)) {
            o->classArea[0] = static_cast<uint32_t>(dcb_Index(c) + 1);
            c->classArea[0] = static_cast<uint32_t>(dcb_Index(o) + 1);
            return;
        }
    }
}
// The falling crane drops its load.
void dropLoad(dcb* o, bool crane)
{
    if (!crane || !isModel(o, "scrane"))
        return;
    // Only the "scrane" half starts the drop, by swapping its partner's update function; the death
    // of "scrane2" changes nothing here.
    if (dcb* p = partnerOf(o))
        p->update = item_CraneDropUpdate;
}
void stopLaunchEffects(dcb* o)
{
    if (o->itemDef && o->itemDef->launchFx[0])
        part_StopOwnedEffects(o, o->itemDef->launchFx);
}

// The death effect along the four edges of the model's box, n = length / 6 points each.
void burnEdges(dcb* o, const CollisionPart* c)
{
    const ItemDef* d = o->itemDef;
    if (!d || !d->particleDeath[0])
        return;
    const EffectId e = part_FindEffect(d->particleDeath);
    if (!e)
        return;
    GameMatrix w;
    dcb_BuildMatrix(&w, o);
    const int32_t x0 = c->box[0], x1 = c->box[1], y0 = c->box[2], y1 = c->box[3];
    const int32_t corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int edge = 0; edge < 4; ++edge) {
        const int64_t ax = corners[edge][0], ay = corners[edge][1];
        const int64_t bx = corners[edge + 1][0], by = corners[edge + 1][1];
        const int64_t length = std::max(std::llabs(bx - ax), std::llabs(by - ay));
        // An edge of 30 units gets 5 points, at 0, 6, 12, 18 and 24, and a short edge at least 2.
        // The end point is left out because the next edge starts there, so no corner burns twice.
        const int64_t n = std::max<int64_t>(length / (6 * kUnit), 2);
        for (int64_t i = 0; i < n; ++i) {
            const GameVector local{static_cast<int32_t>(ax + (bx - ax) * i / n),
                                   static_cast<int32_t>(ay + (by - ay) * i / n), 0};
            GameVector at;
            math_TransformVector(&w, &local, &at);
            part_SpawnEffectAt(nullptr, nullptr, &at, e);
        }
    }
}

void burnEvent(dcb* o, int32_t event, bool crane)
{
    const ModelRecord* m = o ? dcb_GetModel(o) : nullptr;
    const CollisionPart* c = m ? m->header.collision : nullptr;
    if (!c)
        return;
    if (crane)
        pairCrane(o);
    const bool dead = o->flags & DCB_DEAD;
    // The reported death skips the gradual burn: dead and husk are set together and the hit points
    // cleared.
    if (event == 4) {
        if (o->itemDef)
            if (const SoundSet* s = sndtrig_FindSet(o->itemDef->soundDeath, sound_MissionTriggerFile()))
                sound_PlayAt(s, &o->pos.pos, o);
        objclass_Destroy(o, DCB_HUSK);
        o->hp = 0;
        stopLaunchEffects(o);
        dropLoad(o, crane);
        return;
    }
    if (!dead && o->hp > 0 && event == 0) {
        if (o->itemDef && o->itemDef->interruptSound[0])
            sound_PlayAt(sndtrig_FindSet(o->itemDef->interruptSound, sound_MissionTriggerFile()), &o->pos.pos, o);
        o->thinkDelay = (((math_Random() & 0xFFFF) >> 14) + 5) * 64;
        return;
    }
    int32_t& count = o->classNumber; // the burn counter
    // These steps stand above the host test, so a client runs them too. 64 steps of 8 updates make
    // the burn last 512 updates before the husk flag is set.
    if (dead) {
        if (count < 64) {
            // The flames and the damage zone belong to the first step only; repeating them would
            // stack up to 64 of each.
            if (count == 0) {
                burnEdges(o, c);
                dcb_AddDamageZone(o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, 500 * kUnit, 0, 0, 0, 0);
            }
            // The scorch once, at the eighth step: the destroy time is already taken at the death.
            if (count == 8) {
                stampTime(o);
                const Fixed16 r = o->radius;
                const GameVector lo{o->pos.pos.x - 2 * r, o->pos.pos.y - 2 * r, o->pos.pos.z - r};
                const GameVector hi{o->pos.pos.x + 2 * r, o->pos.pos.y + 2 * r, o->pos.pos.z + r};
                worldgfx_InvalidateArea(&lo, &hi);
                worldgfx_AddScorchSized(o->pos.pos.x, o->pos.pos.y, crane ? 0 : 7, m->header.radius);
            }
            ++count;
            o->thinkDelay = 8;
        } else {
            o->flags |= DCB_HUSK;
            stampTime(o);
            o->thinkDelay = 64;
        }
        return;
    }
    if (!host())
        return;
    if (o->hp > 0) {
        o->thinkDelay = THINK_IDLE;
        return;
    }
    playDeath(o);
    impact_Queue(9, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, o);
    impact_Queue(10, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, o);
    dcb_ClearScars(o);
    server_SendObjectState(o, 0);
    server_TargetDestroyed(o->user, o);
    o->flags |= 0x10c;
    stampTime(o);
    o->thinkDelay = 16;
    // The burn starts from this zero at the next think, 16 updates on; a leftover value would skip
    // the flames and the damage zone of the first step.
    count = 0;
    stopLaunchEffects(o);
    dropLoad(o, crane);
}

} // namespace

void objclass_Bld2Event(dcb* o, int32_t event, int32_t) { burnEvent(o, event, false); }
void objclass_CraneEvent(dcb* o, int32_t event, int32_t) { burnEvent(o, event, true); }

void objclass_LocoEvent(dcb* o, int32_t, int32_t)
{
    if (!o)
        return;
    if (!host()) {
        sound_UpdateObjectLoop(o, 0, 0x10000);
        o->thinkDelay = 16;
        return;
    }
    if (o->flags & DCB_DEAD) {
        dcb_ClearScars(o);
        o->flags |= 0x108;
        stampTime(o);
        o->thinkDelay = THINK_DONE;
        return;
    }
    if (o->hp <= 0) {
        dcb_ClearScars(o);
        o->flags |= 0x104;
        // A wrecked locomotive gets no new target speed, because the group's speed is copied only
        // in the intact branch below.
        cls_TargetSpeed(o) = 0;
        Placement above = o->pos;
        above.pos.z += kUnit;
        server_SendBlastKind0(o->user, &above, 60);
        o->thinkDelay = 16;
        return;
    }
    BinAngle heading;
    Fixed16 distance;
    // The call is made for its side effects, advancing the path point and setting the mission
    // flags. heading and distance may stay unset when there is no path, and are not read here.
    objclass_FollowPath(o, &heading, &distance);
    if (const ObjGroup* g = group_Get(o->group))
        cls_TargetSpeed(o) = static_cast<uint32_t>(g->targetSpeed);
    o->flags |= DCB_MOVED;
    o->thinkDelay = 64;
    // A host without a local player skips the engine loop.
    if (net_LocalPlayerExists)
        sound_UpdateObjectLoop(o, 0, 0x10000);
}
