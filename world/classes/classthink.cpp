// The think and event functions of buildings, charges, barrels, smoke, sound
// sources, trees and generic destructible objects, and the routines the class
// thinks share. Destruction is decided on the host; a client only shows what
// the host reported (event 4).
#include "world/classes/classthink.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/classes/wreck.h"
#include "world/objects/bms.h"
#include "world/objects/items.h"
#include "world/rounds/blast.h"
#include "world/rounds/round.h"
#include "world/rounds/roundray.h"
#include "world/view/target.h"

namespace {

// Steps destructible objects from intact to wreck, one think at a time, with thinkDelay setting
// when the next think comes. In the staged classes, spent hit points lead to objclass_Destroy,
// which sets DCB_DEAD, and a later think shows the effects, reports the loss and adds DCB_HUSK, or
// removes the object. Other classes set both flags in one step. Handlers test host() early,
// because the deciding branches belong to the host. The second half holds shared routines: timer
// ageing, path following, the tripwire test, and the burning and shattering that walk a model's
// collision faces through eachFace.
constexpr Fixed16 kUnit = 0x10000;

bool host() { return net_OwnsSimulation != 0; }
bool dead(const dcb* o) { return (o->flags & DCB_DEAD) != 0; }
// The dead and husk flags are separate stages: an object that is dead but not yet a husk still has
// its wreck step to run. Handlers that use both test husk first, since a husk normally carries the
// dead flag too.
bool husk(const dcb* o) { return (o->flags & DCB_HUSK) != 0; }
// Hit points out: none left, not yet dead.
bool runOut(const dcb* o) { return o->hp <= 0 && !dead(o); }

void playSet(const SoundSet* set, const dcb* o)
{
    if (set)
        sound_PlayAt(set, &o->pos.pos, o);
}
void playNamedSet(const char* name, const dcb* o)
{
    if (name && name[0])
        playSet(sndtrig_FindSet(name, sound_MissionTriggerFile()), o);
}
void playDeath(const dcb* o)
{
    if (o->itemDef)
        playSet(o->itemDef->deathSet, o);
}
void playInterrupt(const dcb* o)
{
    if (o->itemDef)
        playNamedSet(o->itemDef->interruptSound, o);
}
void spawnNamed(const char* name, const dcb* o)
{
    if (name && name[0])
        part_SpawnEffectNamed(nullptr, nullptr, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, name);
}
void spawnStock(EffectId e, const GameVector& at)
{
    if (e)
        part_SpawnEffectAt(nullptr, nullptr, &at, e);
}
void report(dcb* o) { server_SendObjectState(o, static_cast<int16_t>(round_GetLastHit()->hitPart)); }

// Sets the destroy time once.
void stampTime(dcb* o)
{
    if (o->destroyTime == 0)
        o->destroyTime = game_StartSettings.updateNumber;
}

// The charge classes "clay", "cly2" and "schg": blast kind 1 or 2.
void charge(dcb* o, int32_t event, bool tripwire, int32_t blastKind)
{
    (void)event;
    if (!host()) {
        o->thinkDelay = THINK_DONE;
        return;
    }
    if (dead(o)) {
        server_RemoveObject(o);
        return;
    }
    if (runOut(o)) {
        objclass_Destroy(o, 0);
        if (blastKind == 1)
            server_SendBlastKind1(o->user, &o->pos);
        else
            server_SendBlastKind2(o->user, &o->pos);
        o->thinkDelay = 2;
        return;
    }
    if (tripwire) {
        // Tripping only empties the hit points; the blast follows at the next think, 32 updates
        // on, through the same branch that handles a charge shot to pieces.
        if (objclass_ClayTripped(o))
            o->hp = 0;
        o->thinkDelay = 32;
        return;
    }
    o->thinkDelay = THINK_DONE;
}

// "gnrl" and "gnl2": the burning, scoring destruction.
void burnOut(dcb* o, uint32_t flags, bool reports)
{
    objclass_BurnPart(o, 1);
    objclass_Destroy(o, flags);
    if (reports)
        server_TargetDestroyed(o->user, o);
    playDeath(o);
    if (o->itemDef)
        spawnNamed(o->itemDef->particleDeath, o);
}
void startLoop(dcb* o)
{
    if (o->itemDef && o->itemDef->loopSet[0])
        sound_StartLoop(o, o->itemDef->loopSet[0], &o->pos.pos, 0, 10, 0x10000, 0xFFFF, &o->velocity);
}
bool hasLoop(const dcb* o) { return o->itemDef && o->itemDef->loopSet[0]; }

// The faces of a collision node: their world centres through the object's matrix.
template <class F> void eachFace(dcb* o, const ModelRecord* m, int32_t part, F&& f)
{
    const CollisionPart* c = m ? m->header.collision : nullptr;
    if (!c || !c->nodes || !c->polygons || !c->vertices || part < 0 || part >= c->nodeCount)
        return;
    const CollisionRun& faces = c->nodes[part].polygons;
    // A polygon's vertex numbers count from the start of this node's own vertex run, which is why
    // verts.first is added below and the number is checked against both the run and the whole
    // table.
    const CollisionRun& verts = c->nodes[part].vertices;
    if (faces.first < 0 || faces.count <= 0 || faces.first + faces.count > c->polygonCount)
        return;
    GameMatrix w;
    dcb_BuildMatrix(&w, o);
    for (int32_t k = 0; k < faces.count; ++k) {
        const CollisionPolygon& p = c->polygons[faces.first + k];
        int64_t sum[3] = {0, 0, 0};
        bool ok = true;
        for (int v = 0; v < 3 && ok; ++v) {
            const int32_t i = verts.first + p.vertex[v];
            ok = p.vertex[v] >= 0 && p.vertex[v] < verts.count && i < c->vertexCount;
            // Scaling by 256 before the division by 3 keeps the fraction: components 3, 4 and 4
            // give 2816 / 3 = 938, where dividing first would give 3 * 256 = 768. The 64-bit sum
            // leaves room for the scaled values.
            for (int a = 0; ok && a < 3; ++a)
                sum[a] += c->vertices[i].v[a] * 256;
        }
        // A face with a bad vertex is skipped but k still advances, so the index passed to f stays
        // the face's place in the run.
        if (!ok)
            continue;
        const GameVector local{static_cast<int32_t>(sum[0] / 3), static_cast<int32_t>(sum[1] / 3),
                               static_cast<int32_t>(sum[2] / 3)};
        GameVector world;
        math_TransformVector(&w, &local, &world);
        f(k, faces.count, p, world);
    }
}

// Two radii to each side but only one up and down.
void invalidateAround(const dcb* o)
{
    const Fixed16 r = o->radius;
    const GameVector lo{o->pos.pos.x - 2 * r, o->pos.pos.y - 2 * r, o->pos.pos.z - r};
    const GameVector hi{o->pos.pos.x + 2 * r, o->pos.pos.y + 2 * r, o->pos.pos.z + r};
    worldgfx_InvalidateArea(&lo, &hi);
}

} // namespace

void objclass_Destroy(dcb* o, uint32_t flags)
{
    dcb_ClearScars(o);
    o->flags |= DCB_DEAD | flags;
    stampTime(o);
}

void objclass_NullEvent(dcb* o, int32_t, int32_t)
{
    if (o)
        o->thinkDelay = THINK_NEVER;
}

// An intact building returns without touching thinkDelay. Once the hit points are gone it becomes
// dead and a husk in a single step, so the next think ends at the dead test and the box is cleared
// only once.
void objclass_BuildingEvent(dcb* o, int32_t, int32_t)
{
    if (!o)
        return;
    if (!host() || dead(o)) {
        o->thinkDelay = THINK_DONE;
        return;
    }
    if (o->hp > 0)
        return;
    objclass_Destroy(o, DCB_HUSK);
    // What stands in the building's box goes down with it.
    Fixed16 hx = 0, hy = 0, hz = 0;
    if (const ModelRecord* m = o->model; m && m->header.collision) {
        const int32_t* b = m->header.collision->box;
        // The larger half extent serves both horizontal axes, so a quarter turn of the building
        // makes no difference: a box 20 by 60 units gives halves of 10 and 30, and 30 is used both
        // ways. Without a collision model the box shrinks to the object's position.
        hx = hy = std::max((b[1] - b[0]) / 2, (b[3] - b[2]) / 2);
        hz = (b[5] - b[4]) / 2;
    }
    const GameVector& p = o->pos.pos;
    server_KillObjectsInBox(p.x - hx, p.y - hy, p.z - hz, p.x + hx, p.y + hy, p.z + hz);
    o->thinkDelay = THINK_DONE;
}

void objclass_IbomEvent(dcb* o, int32_t, int32_t)
{
    if (!o)
        return;
    if (!host() || dead(o)) {
        o->thinkDelay = THINK_NEVER;
        return;
    }
    if (runOut(o)) {
        objclass_Destroy(o, 0);
        server_SendBlastKind2(nullptr, &o->pos);
        return;
    }
    o->thinkDelay = 32;
}

// The blast comes 10 updates after the hit points run out, not in the same call: the first think
// marks the barrel dead, and the next sends the blast from its position and then removes it.
void objclass_BarrelEvent(dcb* o, int32_t, int32_t)
{
    if (!o || !host())
        return;
    if (dead(o)) {
        server_SendBlastKind0(nullptr, &o->pos, 10);
        server_RemoveObject(o);
        return;
    }
    if (runOut(o)) {
        objclass_Destroy(o, 0);
        o->thinkDelay = 10;
        return;
    }
    o->thinkDelay = THINK_IDLE;
}

void objclass_ClayEvent(dcb* o, int32_t event, int32_t)
{
    if (o)
        charge(o, event, false, 1);
}
void objclass_Cly2Event(dcb* o, int32_t event, int32_t)
{
    if (o)
        charge(o, event, true, 1);
}
void objclass_SchgEvent(dcb* o, int32_t event, int32_t)
{
    if (o)
        charge(o, event, false, 2);
}

// On the host this takes three thinks: dead, then the puff with the report and the husk flag, then
// rest. A client skips the stages and does everything at once when event 4 arrives.
void objclass_SmokeEvent(dcb* o, int32_t event, int32_t)
{
    if (!o)
        return;
    if (!host()) {
        if (event == 4) {
            objclass_Destroy(o, DCB_HUSK);
            spawnStock(Effect_SmokePuff, o->pos.pos);
            o->thinkDelay = THINK_DONE;
        }
        return;
    }
    if (husk(o)) {
        o->thinkDelay = THINK_DONE;
    } else if (dead(o)) {
        spawnStock(Effect_SmokePuff, o->pos.pos);
        report(o);
        o->flags |= DCB_HUSK;
        o->thinkDelay = 32;
    } else if (runOut(o)) {
        objclass_Destroy(o, 0);
        o->thinkDelay = 32;
    } else {
        o->thinkDelay = THINK_IDLE;
    }
}

void objclass_EnvsEvent(dcb* o, int32_t event, int32_t)
{
    if (!o || event != 0 || !o->itemDef)
        return;
    playInterrupt(o);
    // An added time below 65536 updates adds nothing: the product is taken >> 32.
    const int64_t random = math_Random() & 0xFFFF;
    // The random part runs from 0 to 65535, so the shift by 32 leaves a value below word 1 /
    // 65536. With word 1 at 1048576 the added time is 0 to 15 updates on top of word 0.
    const int64_t added = (random * static_cast<int64_t>(item_KindWord(o->itemDef, 1))) >> 32;
    o->thinkDelay = static_cast<int32_t>(item_KindWord(o->itemDef, 0) + added);
}

void objclass_TreeEvent(dcb* o, int32_t event, int32_t)
{
    if (!o)
        return;
    if (event == 0) {
        playInterrupt(o);
        // The top two of the 16 random bits give 0 to 3, so the delay is 320, 384, 448 or 512
        // updates. There is no return here: the same call goes on to the dead and hit point tests.
        o->thinkDelay = (((math_Random() & 0xFFFF) >> 14) + 5) * 64;
    }
    if (dead(o)) {
        o->thinkDelay = THINK_DONE;
        return;
    }
    if (!host()) {
        if (event == 4)
            objclass_TreeShatter(o);
        return;
    }
    if (husk(o)) {
        report(o);
        o->thinkDelay = THINK_DONE;
    } else if (o->hp <= 0) {
        // The report goes out before the shattering, which sets both the dead and husk flags; the
        // next think therefore stops at the dead test above.
        report(o);
        objclass_TreeShatter(o);
    }
}

// On both sides wreck_StartDeath runs while the object is dead but not yet a husk; the husk flag
// follows only after it returns. The quiet bit is taken from the argument of the call that starts
// the wreck, not from the earlier one that found the hit points gone.
void objclass_GenericEvent(dcb* o, int32_t event, int32_t arg)
{
    if (!o)
        return;
    const uint32_t quiet = static_cast<uint32_t>(arg) & WRECK_QUIET;
    if (!host()) {
        if (event == 4) {
            objclass_Destroy(o, 0);
            // The wreck's start plays the item's death sound set unless quiet.
            wreck_StartDeath(o, quiet);
            o->flags |= DCB_DEAD | DCB_HUSK;
            o->thinkDelay = THINK_DONE;
        }
        return;
    }
    if (husk(o)) {
        o->thinkDelay = THINK_DONE;
    } else if (dead(o)) {
        wreck_StartDeath(o, quiet);
        report(o);
        o->flags |= DCB_HUSK;
        o->thinkDelay = 32;
    } else if (runOut(o)) {
        objclass_Destroy(o, 0);
        o->thinkDelay = 4;
    } else {
        o->thinkDelay = THINK_DONE;
    }
}

// Burning, scoring and the death sound happen in the think that finds no hit points left. burnOut
// sets the dead and husk flags together, so the following think goes straight to the husk branch.
void objclass_GnrlEvent(dcb* o, int32_t event, int32_t)
{
    if (!o)
        return;
    if (!host()) {
        if (event == 4 && !dead(o)) {
            burnOut(o, DCB_HUSK, false);
            o->thinkDelay = THINK_DONE;
        }
        return;
    }
    if (husk(o)) {
        o->thinkDelay = THINK_DONE;
    } else if (dead(o)) {
        report(o);
        o->flags |= DCB_HUSK;
        stampTime(o);
        o->thinkDelay = 32;
    } else if (o->hp <= 0) {
        burnOut(o, DCB_HUSK, true);
        o->thinkDelay = 32;
    } else {
        startLoop(o);
        o->thinkDelay = THINK_IDLE;
    }
}

// Here the end is split: the score, sound and death effect come first, and 32 updates later the
// blast, the flames and the report. Because the first step sets only DCB_DEAD, the second can tell
// that its turn has come.
void objclass_Gnl2Event(dcb* o, int32_t event, int32_t)
{
    if (!o)
        return;
    if (!host()) {
        if (event == 4 && !dead(o)) {
            burnOut(o, DCB_HUSK, false);
            o->thinkDelay = THINK_DONE;
        } else if (!dead(o) && o->hp > 0 && hasLoop(o)) {
            // The loop is started again at each think, every 16 updates, for as long as the object
            // is intact, on clients as well as on the host.
            startLoop(o);
            o->thinkDelay = 16;
        }
        return;
    }
    if (husk(o)) {
        o->thinkDelay = THINK_DONE;
    } else if (dead(o)) {
        Placement above = o->pos;
        above.pos.z += kUnit;
        server_SendBlastKind0(o->user, &above, 60);
        objclass_BurnPart(o, 1);
        report(o);
        o->flags |= DCB_HUSK;
        // The first step has already stamped a death by lost hit points, so this only takes effect
        // for an object whose dead flag was set without a destroy time.
        stampTime(o);
        o->thinkDelay = 32;
    } else if (o->hp <= 0) {
        objclass_Destroy(o, 0);
        o->thinkDelay = 32;
        server_TargetDestroyed(o->user, o);
        playDeath(o);
        if (o->itemDef)
            spawnNamed(o->itemDef->particleDeath, o);
    } else if (hasLoop(o)) {
        startLoop(o);
        o->thinkDelay = 16;
    } else {
        o->thinkDelay = THINK_IDLE;
    }
}

// ---------------------------------------------------------------- shared routines

void objclass_AgeAiTimers(dcb* o, int32_t n)
{
    if (!o)
        return;
    o->thinkDelay = n;
    if (Aidata* a = o->aidata) {
        for (int32_t k = 0; k < 4; ++k)
            aidata_Timer(a, k) += n;
        // Countdowns stop at zero, while the four timers above simply grow.
        for (int32_t k = 0; k < 2; ++k)
            aidata_Countdown(a, k) = std::max(aidata_Countdown(a, k) - n, 0);
        // Flag 0x80 selects which of the two timers runs, and the other is reset, so each measures
        // one unbroken stretch. The sight timer runs at three quarters speed: n = 16 adds 12.
        // Multiplying before dividing keeps small steps, so n = 2 still adds 1.
        if (a->flags & 0x80) {
            aidata_SightTimer(a) += 3 * n / 4;
            aidata_IdleTimer(a) = 0;
        } else {
            aidata_SightTimer(a) = 0;
            aidata_IdleTimer(a) += n;
        }
    }
    o->flags |= DCB_MOVED;
}

namespace {
BinAngle headingTo(const GameVector& from, const GameVector& to)
{
    const double a = std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x);
    // The factor is 2^32 / (2 * pi), radians to a 32-bit full turn. Going through int64_t lets
    // negative angles wrap: -pi/2 becomes 0xC0000000, three quarters of a turn.
    return static_cast<BinAngle>(static_cast<int64_t>(a * 683565275.5764316));
}
Fixed16 flatDistance(const GameVector& a, const GameVector& b)
{
    const int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = std::llabs(int64_t(b.y) - a.y);
    // The longer side plus half the shorter one, without a square root: sides of 3 and 4 give 5.5
    // where the true length is 5. The 64-bit differences and the clamp keep far points from
    // wrapping to a negative distance.
    const int64_t d = std::max(dx, dy) + std::min(dx, dy) / 2;
    return static_cast<Fixed16>(std::min<int64_t>(d, INT32_MAX));
}
} // namespace

// followPath selects the kind of target. The results are gathered in locals and written only on
// success, so after a 0 the caller's variables hold what they held before; a null output pointer
// is skipped.
int32_t objclass_PathTarget(dcb* o, BinAngle* heading, Fixed16* distance, Fixed16* speed, int32_t* extra)
{
    Aidata* a = o ? o->aidata : nullptr;
    if (!a)
        return 0;
    BinAngle h = 0;
    Fixed16 d = 0, s = 0;
    int32_t x = 0;
    switch (a->followPath) {
    case 1: {
        const BmsPath* path = bms_GetPath(a->path);
        if (!path || a->pathPoint < 0 || static_cast<uint32_t>(a->pathPoint) >= path->count ||
            static_cast<uint32_t>(a->pathPoint) >= BMS_PATH_POINTS || !dcb_Pools.pool[3] ||
            path->marker[a->pathPoint] >= static_cast<uint32_t>(DCB_POOL_SIZE[3]))
            return 0;
        const dcb* m = &dcb_Pools.pool[3][path->marker[a->pathPoint]];
        h = headingTo(o->pos.pos, m->pos.pos);
        d = flatDistance(o->pos.pos, m->pos.pos);
        // For a path marker, the radius serves as the speed and the first angle as the extra
        // value.
        s = m->radius;
        x = static_cast<int32_t>(m->pos.ang[0]);
        break;
    }
    case 3:
        // The target counts only while its missionValue equals pathPoint.
        if (!a->target || a->target->missionValue != a->pathPoint)
            return 0;
        h = headingTo(o->pos.pos, a->target->pos.pos);
        d = math_ApproxDistance(&o->pos.pos, &a->target->pos.pos);
        s = 0x100000;
        break;
    case 5:
    case 7:
        if (!a->target)
            return 0;
        h = headingTo(o->pos.pos, a->target->pos.pos);
        d = math_ApproxDistance(&o->pos.pos, &a->target->pos.pos);
        s = kUnit;
        break;
    case 6:
        s = kUnit;
        break;
    default:
        return 0;
    }
    if (heading)
        *heading = h;
    if (distance)
        *distance = d;
    if (speed)
        *speed = s;
    if (extra)
        *extra = x;
    return 1;
}

// heading may be null but distance may not, since it is read back here. With a speed of half a
// unit, a point counts as reached at one unit or nearer.
int32_t objclass_FollowPath(dcb* o, BinAngle* heading, Fixed16* distance)
{
    Aidata* a = o ? o->aidata : nullptr;
    if (!a || !a->followPath)
        return 0;
    Fixed16 speed;
    int32_t extra;
    if (!objclass_PathTarget(o, heading, distance, &speed, &extra))
        return 0;
    if (static_cast<int64_t>(*distance) > 2 * static_cast<int64_t>(cls_Speed(o)))
        return 1;
    // The flags need the point just reached, so they are set before pathPoint advances.
    event_SetGroupFlag(o->group, a->path, a->pathPoint);
    event_SetObjectFlag(static_cast<int32_t>(o->missionId), a->path, a->pathPoint);
    const BmsPath* path = bms_GetPath(a->path);
    const int32_t count = path ? static_cast<int32_t>(std::min<uint32_t>(path->count, BMS_PATH_POINTS)) : 0;
    if (++a->pathPoint >= count) {
        // On a path of three points, reaching point 2 makes the index 3 and wraps it to 0. With
        // flag bit 0 the path ends there, and the function returns 0; otherwise the target is
        // looked up again, so the caller gets the next point's heading and distance.
        a->pathPoint = 0;
        if (path && (path->flags & 1u))
            a->followPath = 0;
    }
    return a->followPath && objclass_PathTarget(o, heading, distance, &speed, &extra);
}

void objclass_BurnPart(dcb* o, int32_t part)
{
    if (!o || !o->huskModel)
        return;
    GameVector last{};
    bool any = false;
    // The faces come from the husk model but are placed with the object's current matrix.
    eachFace(o, o->huskModel, part, [&](int32_t, int32_t, const CollisionPolygon&, const GameVector& at) {
        spawnStock(Effect_Flame, at);
        last = at;
        any = true;
    });
    if (any)
        spawnStock(Effect_Smoke, last);
}

void objclass_ThrowPartPieces(dcb* o, int32_t part)
{
    if (!o)
        return;
    const ModelRecord* m = dcb_GetModel(o);
    const GameVector from = o->prevPos.pos;
    // About 150 faces, evenly spaced.
    eachFace(o, m, part, [&](int32_t k, int32_t count, const CollisionPolygon& p, const GameVector& at) {
        // The division rounds down: 450 faces give step 3 and 150 pieces, but 299 faces give step
        // 1 and 299 pieces.
        const int32_t step = std::max(count / 150, 1);
        if (k % step)
            return;
        SpawnRecord r{};
        r.effect = (p.material & 0xFF) == 17 ? Effect_TreeFoliageExp : Effect_TreeWoodExp;
        r.pos = at;
        r.flags = 1;
        r.dir = {at.x - from.x, at.y - from.y, at.z - from.z};
        if (r.dir.x == 0 && r.dir.y == 0 && r.dir.z == 0) {
            // Straight up and out at the fixed pitch when nothing moved.
            Fixed22 s, c;
            math_SinCos(0x2CFFFFD3u, &s, &c);
            // The shift by 6 takes 22 fraction bits to 16. The angle is about 63 degrees, so the
            // direction is roughly 0.45 along x and 0.89 up.
            r.dir = {c >> 6, 0, s >> 6};
        } else {
            math_NormalizeFixed(&r.dir.x, &r.dir.y, &r.dir.z);
        }
        if (r.effect)
            part_SpawnEffect(&r, 0);
    });
}

void objclass_TreeShatter(dcb* o)
{
    if (!o)
        return;
    const CollisionPart* c = dcb_GetModel(o) ? dcb_GetModel(o)->header.collision : nullptr;
    const int32_t parts = c ? c->nodeCount : 0;
    // The pieces of all parts are thrown before objclass_Destroy sets the husk flag, and the
    // changed area is invalidated last, once the new state is in place.
    for (int32_t k = 0; k < parts; ++k)
        objclass_ThrowPartPieces(o, k);
    objclass_BurnPart(o, 1);
    objclass_Destroy(o, DCB_HUSK);
    o->thinkDelay = THINK_DONE;
    invalidateAround(o);
}

int32_t objclass_ClayTripped(dcb* o)
{
    if (!o)
        return 0;
    constexpr Fixed16 kReach = 15 * kUnit;
    constexpr uint32_t kCone = 25u << 24; // 25/256 of a turn
    auto inFront = [&](dcb* p) {
        const int64_t dx = int64_t(p->pos.pos.x) - o->pos.pos.x, dy = int64_t(p->pos.pos.y) - o->pos.pos.y,
                      dz = int64_t(p->pos.pos.z) - o->pos.pos.z;
        // This box test comes first because it bounds the differences to 15 units, which makes the
        // casts to 32 bits below lossless.
        if (std::llabs(dx) > kReach || std::llabs(dy) > kReach || std::llabs(dz) > kReach)
            return false;
        if (math_ApproxLength(static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dz)) > kReach)
            return false;
        const BinAngle to = headingTo(o->pos.pos, p->pos.pos);
        // The unsigned subtraction wraps, so directions on both sides of zero compare properly:
        // 0x01000000 against 0xFF000000 is 2/256 of a turn. The cone reaches about 35 degrees to
        // each side and ignores height.
        const int32_t off = static_cast<int32_t>(to - o->pos.ang[0]);
        if (static_cast<uint32_t>(std::abs(static_cast<int64_t>(off))) > kCone)
            return false;
        const int32_t r = target_ClearLine(o, p, &o->pos.pos, &p->pos.pos);
        return r == 1 || r == 2;
    };
    for (int32_t i = 0; dcb_Pools.pool[0] && i < dcb_Pools.count[0]; ++i) {
        dcb* p = &dcb_Pools.pool[0][i];
        if (p->item && !(p->flags & (DCB_INACTIVE | DCB_DEAD)) && inFront(p))
            return 1;
    }
    for (int32_t i = 0; dcb_Pools.pool[1] && i < dcb_Pools.count[1]; ++i) {
        dcb* v = &dcb_Pools.pool[1][i];
        if (!v->item || !v->itemDef || v->itemDef->type != ITEM_VEHICLE || v == o)
            continue;
        const int32_t speed =
            math_ApproxLength(std::abs(v->velocity.x), std::abs(v->velocity.y), std::abs(v->velocity.z));
        // 0x3333 is about 0.2 of a unit, so a parked or creeping vehicle does not trip the charge.
        if (speed >= 0x3333 && inFront(v))
            return 1;
    }
    return 0;
}
