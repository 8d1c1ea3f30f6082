// The destroyable scenery with effects ("upfx") and the object group class "tgrp".
#include "audio/sound.h"
#include "foundation/platform/state.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model.h"
#include "render/world/render.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "world/classes/classfn.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/rounds/blast.h"
#include "world/rounds/impact.h"

namespace {

// Once-only marks: bits 0..4 the death effects, then the state message, the launch effect, the impacts.
enum : uint8_t { kSentState = 0x20, kLaunched = 0x40, kImpacts = 0x80 };
// One byte holds all eight marks. Anything else that wrote to it would replay effects or suppress
// them.
uint8_t& effectMarks(dcb* o) { return o->classBytes[41]; }

constexpr uint32_t kItemBuilding = 5;

} // namespace

// Runs in two phases. A husk fades, spawns its death effects on the way and ends with impacts; an
// intact object gets its launch effect once and its loop sound. The marks keep the one-time steps
// from repeating at each update.
void item_EffectsUpdate(dcb* o)
{
    if (!o || !o->itemDef)
        return;
    ItemDef* item = o->itemDef;
    uint8_t& marks = effectMarks(o);
    if (o->flags & DCB_HUSK) {
        const float fraction = render_SetFadeChannels(o);
        if (net_MultiplayerGame && net_OwnsSimulation && !(marks & kSentState)) {
            server_SendObjectState(o, 0);
            marks |= kSentState;
        }
        ModelRecord* husk = o->huskModel ? o->huskModel : item->huskModel;
        // Without a husk model there are no points to spawn at, so the object goes straight to the
        // impacts.
        if (husk && fraction < 1.0f) {
            for (uint32_t i = 0; i < 5; ++i) {
                const ItemDeathFx& fx = item->deathFx[i];
                const uint8_t bit = static_cast<uint8_t>(1u << i);
                // An effect with fraction 0.25 spawns at the first update whose fade is beyond
                // that. If one update passes several thresholds, all of them spawn together.
                if (fx.used && !(marks & bit) && fraction > fx.fraction) {
                    // The second name is the point, the first the effect.
                    part_SpawnAtPoints(o, husk, fx.name2, fx.name);
                    marks |= bit;
                }
            }
        } else if (net_OwnsSimulation && !(marks & kImpacts)) {
            // The mark is set before the type is tested, so other item types also come through
            // here once.
            marks |= kImpacts;
            if (item->type == kItemBuilding) {
                impact_Queue(9, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, o);
                impact_Queue(10, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, o);
            }
        }
    }
    if (o->flags & (DCB_DEAD | DCB_HUSK))
        return;
    ModelRecord* model = o->model ? o->model : item->model;
    if (!(marks & kLaunched) && model && item->launchFx[0]) {
        part_SpawnAtPoints(o, model, "pfx0", item->launchFx);
        marks |= kLaunched;
    }
    if (state_NearDraw && item->loopSet[0])
        sound_StartLoop(o, item->loopSet[0], &o->pos.pos, 1, 30, 0x10000, 0xFFFF, nullptr);
}

// The owner of the simulation finds the destruction from the hit points and tells the others; a
// client waits for event 4 and does not judge by hit points.
void tgrp_Event(dcb* o, int32_t event, int32_t)
{
    if (!o)
        return;
    const bool destroyed = net_OwnsSimulation ? !(o->flags & DCB_DEAD) && o->hp < 1 : event == 4;
    if (destroyed) {
        o->hp = 0;
        if (net_OwnsSimulation)
            server_SendObjectState(o, -1);
        dcb_ClearScars(o);
        if (o->itemDef && o->itemDef->deathSet)
            sound_PlayAt(o->itemDef->deathSet, &o->pos.pos, o);
        o->flags |= DCB_DEAD | DCB_HUSK;
        // A zero destroyTime means not destroyed before, so the scorch mark and the time are set
        // once even if the event comes again.
        if (o->destroyTime == 0) {
            worldgfx_AddScorch(o->pos.pos.x, o->pos.pos.y, 8);
            o->destroyTime = game_StartSettings.updateNumber;
        }
    }
    // Only a living group on the owner needs its hit points looked at often; the rest think every
    // 1024.
    o->thinkDelay = !net_OwnsSimulation || (o->flags & DCB_DEAD) ? 1024 : 64;
}
