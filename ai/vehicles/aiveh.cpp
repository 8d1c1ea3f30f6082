// AI vehicle classes: set-up, events, targets, linked parts, rotor and the
// helicopters' falling and settling wrecks.
#include "ai/vehicles/aiveh.h"

#include "ai/core/ai.h"
#include "ai/core/ai_combat.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "platform/crt.h"
#include "render/models/model.h"
#include "render/models/model_file.h"
#include "render/models/model_point.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "world/classes/wreck.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj_move.h"
#include "world/player/camera.h"
#include "world/rounds/impact.h"
#include "world/rounds/round.h"
#include "world/weapons/ammodef.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs AI vehicles from set-up to wreck. Set-up attaches a profile, fills the AI block and enters
// the first state; later events call that state's handler and then apply the state change it asked
// for. Air and ground vehicles share this path, with a flag choosing states and speeds. The
// machine that owns the simulation decides, and others apply only changes to dying or dead. A
// helicopter destroyed in the air goes through its update pointer from falling to settling to
// none. aiveh_Reset clears the values that all vehicles share.
constexpr Fixed16 U = 65536;
// 18 degrees an update, a twentieth of a turn, where 2^32 is the full turn.
constexpr uint32_t kFullRotor = 0xCCCCCC0;

// Think delay for the next vehicle set up; it runs from 0 to 15 and starts over.
int32_t s_stagger;
int32_t s_ammo[AIVEH_AMMO_COUNT];
bool s_ammoResolved;

bool ownsSimulation() { return net_OwnsSimulation != 0; }

// Gives null for a state number outside the table, so callers test the result before they use a
// handler.
const AiStateHandlers* handlers(int32_t state)
{
    return state >= 0 && state < AI_STATE_COUNT ? &ai_StateTable[state] : nullptr;
}

// Looks the names up once and keeps the indices until aiveh_Reset. The order of the names is the
// numbering that aiveh_Ammo's argument uses.
void resolveAmmo()
{
    if (s_ammoResolved)
        return;
    static const char* const names[AIVEH_AMMO_COUNT] = {"AI_STINGER", "AI_LAW",     "AI_ROCKET",
                                                        "ROCKET",     "SIDEWINDER", "STINGER"};
    for (int32_t i = 0; i < AIVEH_AMMO_COUNT; ++i)
        s_ammo[i] = ammodef_FindByName(names[i]);
    s_ammoResolved = true;
}

void playNamed(const char* name, const GameVector* at, const dcb* source)
{
    const int32_t i = sound_NamedIndex(name);
    if (i >= 0 && sound_Named[i])
        sound_PlayAt(sound_Named[i], at, source);
}

void spawnNamed(dcb* owner, const GameVector& at, const char* name)
{
    part_SpawnEffectNamed(owner, nullptr, at.x, at.y, at.z, name);
}

// The item's default profile name, without a ".aip" the keyword may carry.
void profileName(const dcb* v, char* out, size_t size)
{
    out[0] = 0;
    if (v->itemDef && v->itemDef->defaultAip[0])
        std::snprintf(out, size, "%s.aip", v->itemDef->defaultAip);
    else
        std::snprintf(out, size, "XYZ.txt");
}

// How far a model reaches below (or above) its origin: its box's lowest z, as a distance.
Fixed16 modelBottom(const ModelRecord* m)
{
    // A model without a collision part counts as 0. The value is widened before its sign is
    // changed, because the lowest 32-bit number has no positive counterpart; a lowest z of -1.5
    // gives 1.5.
    const CollisionPart* c = m ? m->header.collision : nullptr;
    if (!c)
        return 0;
    const int64_t z = c->box[4];
    return static_cast<Fixed16>(std::min<int64_t>(z < 0 ? -z : z, INT32_MAX));
}

// The order matters: the block is read only after ai_Attach, the state's enter handler runs once
// goal and home are filled in, and the parts are linked last, so that the update routine saved
// there is the one enter left.
void initCommon(dcb* v, bool air)
{
    resolveAmmo();
    if (!v || !v->aidata)
        return;
    char name[40];
    profileName(v, name, sizeof name);
    ai_Attach(v, name);
    AiBlock* b = v->aiBlock;
    if (!b)
        return;
    const AiProfile* p = b->profile;
    // An alert the profile starts with is no raised alert: only a later request forces an evasion.
    b->alertRequest = b->alertLevel;
    // Boats float on the water: their models carry no height above the ground.
    if (air || !(p && p->subtype == 1)) {
        // Index 0 is for the live model and 1 for the wreck, which falls back to the third model
        // when there is no husk.
        b->heightOffset[0] = modelBottom(v->model);
        b->heightOffset[1] = modelBottom(v->huskModel ? v->huskModel : v->thirdModel);
    }
    if (v->aidata->followPath) {
        b->followPath = 1;
        b->path = v->aidata->path;
        b->pathPoint = v->aidata->pathPoint;
    }
    if (p) {
        // A weapon without ammunition starts at 0 whatever its count says; eventCommon relies on
        // this to find a vehicle unarmed.
        b->primaryLeft = p->primary.ammo ? p->primary.count : 0;
        b->secondaryLeft = p->secondary.ammo ? p->secondary.count : 0;
        b->combatSpeed = air ? p->tail[AI_HELO_COMBAT_SPEED] : p->tail[AI_GROUND_COMBAT_SPEED];
        b->patrolSpeed = air ? p->tail[AI_HELO_PATROL_SPEED] : p->tail[AI_GROUND_PATROL_SPEED];
        // Only one turret is tracked, and the primary weapon's comes first. Yaw and aim start
        // equal, so the turret has no turn to make at the start.
        if (p->primary.flags & AI_WEAPON_TURRET)
            b->turretYaw = b->aimYaw = static_cast<int32_t>(p->primary.facing);
        else if (p->secondary.flags & AI_WEAPON_TURRET)
            b->turretYaw = b->aimYaw = static_cast<int32_t>(p->secondary.facing);
    }
    if (air) {
        b->phase = (math_Random() % 20) << 16;
        if (b->state == AI_HELO_WINGMAN) {
            if (AiWingmanOrders* w = ai_WingmanOrders(b)) {
                *w = {};
                w->a = w->b = v->pos;
            }
        }
    }
    // The goal is the vehicle's own place, so it has nowhere to go until a state sets another.
    b->veh.goalX = v->pos.pos.x;
    b->veh.goalY = v->pos.pos.y;
    b->veh.goalZ = v->pos.pos.z;
    b->veh.goalHeading = v->pos.ang[0];
    b->veh.groundHeight = v->pos.pos.z;
    b->home = v->pos;
    b->thinkInterval = 16;
    // Vehicles set up one after another get delays 0, 1, 2 and so on to 15, then 0 again. With an
    // interval of 16 this spreads their thinking over the updates.
    v->thinkDelay = s_stagger;
    s_stagger = s_stagger >= 15 ? 0 : s_stagger + 1;
    // A table that ai_Init has not filled yet holds no handlers.
    if (const AiStateHandlers* h = handlers(b->state); h && h->enter)
        h->enter(v);
    if (v->link)
        aiveh_LinkParts(v);
}


// Checks weapons and alert first, then handles the code, and applies the requested state last, so
// that a change asked for by the alert or by the handler takes effect in the same event.
void eventCommon(dcb* v, int32_t code, bool air)
{
    AiBlock* b = v ? v->aiBlock : nullptr;
    if (!b)
        return;
    const AiProfile* p = b->profile;
    const bool noWeapons = !p || (!p->primary.ammo && !p->secondary.ammo);
    // Linked parts count as weapons: a vehicle that has some is not marked, even with nothing of
    // its own to fire. Nothing here takes the mark back.
    if (((b->primaryLeft <= 0 && b->secondaryLeft <= 0) || noWeapons) && b->veh.linkCount == 0)
        b->veh.unarmed = 1;
    if (b->alertRequest != b->alertLevel) {
        // Both words become 2, so that a raised alert forces one evasion, not one at every event.
        b->alertLevel = b->alertRequest = 2;
        const int32_t pretty = air ? AI_HELO_PRETTY : AI_GROUND_PRETTY;
        // A request made here can be replaced by the think handler below, which runs before the
        // change is applied.
        if (!(p && (p->evadeFlags & AI_NO_ACTION)) && b->state != pretty)
            b->nextState = air ? AI_HELO_EVADE : AI_GROUND_EVADE;
    }
    switch (code) {
    case 0:
        if (const AiStateHandlers* h = handlers(b->state); h && h->think && ownsSimulation())
            h->think(v);
        // The count and the delay go on even where the handler is not run. The delay is set after
        // think, so an interval that think changes counts at once.
        ++b->thinkCount;
        v->thinkDelay = b->thinkInterval;
        break;
    case 1: {
        AiMessage m{};
        m.code = 1;
        m.sender = static_cast<uint16_t>(air ? 9 : 0);
        m.block = static_cast<uint16_t>(ai_BlockIndex(b));
        const LastHit* hit = round_GetLastHit();
        // Without a known shooter the argument is -1, stored as 0xFFFFFFFF.
        m.argument = static_cast<uint32_t>(hit && hit->shooter ? dcb_Index(hit->shooter) : -1);
        ai_PostMessage(&m);
        break;
    }
    case 4:
        // Other machines skip think in case 0, so the death is played through here: with hit
        // points at 0 the handler runs once and can ask for the dying state.
        if (!ownsSimulation()) {
            v->hp = 0;
            if (const AiStateHandlers* h = handlers(b->state); h && h->think)
                h->think(v);
            AiMessage m{};
            m.code = 20;
            m.block = static_cast<uint16_t>(ai_BlockIndex(b));
            ai_PostMessage(&m);
        }
        break;
    default:
        break;
    }
    const int32_t dying = air ? AI_HELO_DYING : AI_GROUND_DYING, dead = air ? AI_HELO_DEAD : AI_GROUND_DEAD;
    // A machine that does not own the simulation leaves any other request, such as an evasion,
    // waiting in nextState.
    if (ownsSimulation() || b->nextState == dying || b->nextState == dead)
        ai_ApplyStateChange(b);
}

// The result is in whole square units: 3 units apart is 768 after the shift, and 768 * 768 >> 16
// is 9. Distances below one unit give 0. Far points would not fit 32 bits, hence the 64-bit sum
// and the cap.
Fixed16 squaredDistance16(const GameVector& a, const GameVector& b)
{
    const int64_t dx = (int64_t(a.x) - b.x) >> 8, dy = (int64_t(a.y) - b.y) >> 8, dz = (int64_t(a.z) - b.z) >> 8;
    return static_cast<Fixed16>(std::min<int64_t>((dx * dx + dy * dy + dz * dz) >> 16, INT32_MAX));
}

} // namespace

int32_t aiveh_Ammo(int32_t which)
{
    resolveAmmo();
    return which >= 0 && which < AIVEH_AMMO_COUNT ? s_ammo[which] : 0;
}

void aiveh_Reset()
{
    s_stagger = 0;
    s_ammoResolved = false;
    std::memset(s_ammo, 0, sizeof s_ammo);
}

void aiveh_InitAir(dcb* vehicle) { initCommon(vehicle, true); }
void aiveh_InitGround(dcb* vehicle) { initCommon(vehicle, false); }
void aiveh_EventAir(dcb* vehicle, int32_t code, int32_t) { eventCommon(vehicle, code, true); }
void aiveh_EventGround(dcb* vehicle, int32_t code, int32_t) { eventCommon(vehicle, code, false); }

// Without a target, out keeps what the caller had in it, while target is set to null.
void aiveh_TargetQuery(dcb* vehicle, int32_t, Placement* out, dcb** target)
{
    dcb* t = vehicle && vehicle->aiBlock ? vehicle->aiBlock->target : nullptr;
    if (out && t)
        *out = t->pos;
    if (target)
        *target = t;
}

// Collects up to 16 objects of pool 1 that share the vehicle's link and pairs them with its "agun"
// model points. Meant to run once per vehicle: savedUpdate must hold the vehicle's own routine,
// because aiveh_LinkedUpdate calls it.
void aiveh_LinkParts(dcb* v)
{
    AiBlock* b = v ? v->aiBlock : nullptr;
    if (!b || !v->link || !dcb_Pools.pool[1])
        return;
    AiVehicle& s = b->veh;
    s.linkCount = 0;
    dcb* first = dcb_Pools.pool[1];
    for (int32_t i = 0; i < dcb_Pools.count[1] && s.linkCount < 16; ++i) {
        dcb* o = &first[i];
        if (o != v && o->item && o->link == v->link) {
            s.link[s.linkCount] = o;
            s.linkMount[s.linkCount] = 0;
            ++s.linkCount;
        }
    }
    if (s.linkCount == 0)
        return;
    s.savedUpdate = v->update;
    v->update = aiveh_LinkedUpdate;
    v->tick = nullptr;
    int32_t points[16];
    GameVector at[16];
    int32_t n = 0;
    // Model points are numbered from 1 and end at the first null, which leaves 0 free to mean that
    // a part has no mount.
    for (int32_t i = 1; v->model && n < 16; ++i) {
        const ModelPoint* p = model_PointAt(v->model, i);
        if (!p)
            break;
        if (str_CompareNoCaseN(p->name, "agun", 4) != 0)
            continue;
        Placement w{};
        model_GetAttachPos(&w, &v->matrix, nullptr, v, p, v->model);
        points[n] = i;
        at[n] = w.pos;
        ++n;
    }
    // Parts choose in pool order and each takes the nearest point still free, so an earlier part
    // can take the point a later one is closer to. On equal distances the lower point wins.
    bool taken[16] = {};
    for (int32_t k = 0; k < s.linkCount; ++k) {
        int32_t best = -1;
        Fixed16 bestD = 0;
        for (int32_t h = 0; h < n; ++h) {
            if (taken[h])
                continue;
            const Fixed16 d = squaredDistance16(at[h], s.link[k]->pos.pos);
            if (best < 0 || d < bestD) {
                best = h;
                bestD = d;
            }
        }
        if (best >= 0) {
            taken[best] = true;
            s.linkMount[k] = points[best];
        }
    }
}

void aiveh_LinkedUpdate(dcb* v)
{
    AiBlock* b = v ? v->aiBlock : nullptr;
    if (!b)
        return;
    AiVehicle& s = b->veh;
    // The vehicle moves first; placing the parts before this would leave them one update behind.
    if (s.savedUpdate)
        s.savedUpdate(v);
    for (int32_t k = 0; k < s.linkCount && k < 16; ++k) {
        dcb* o = s.link[k];
        const ModelPoint* p = v->model && s.linkMount[k] ? model_PointAt(v->model, s.linkMount[k]) : nullptr;
        if (!o || !p)
            continue;
        Placement w{};
        model_GetAttachPos(&w, &v->matrix, nullptr, v, p, v->model);
        // The part takes the vehicle's angles along with its place, then the position alone is
        // replaced by the mount's.
        o->pos = v->pos;
        o->pos.pos = w.pos;
        // A dead part is still carried along, but with no speed or spin of its own.
        const bool alive = o->hp > 0 && !(o->flags & (DCB_DEAD | DCB_HUSK));
        o->velocity = alive ? v->velocity : GameVector{};
        for (int i = 0; i < 3; ++i)
            o->spin[i] = alive ? v->spin[i] : 0;
    }
}

void aiveh_SpawnHardpointEffects(dcb* v, const char* name, const char* effect)
{
    if (!v || !v->model || !name || !effect)
        return;
    Placement cam{};
    camera_GetPlacement(&cam);
    // Effects show within 300 units of the camera, and within 600 on every fourth update, so
    // distant vehicles get a quarter as many.
    const Fixed16 range = game_StartSettings.updateNumber % 4 == 0 ? 600 * U : 300 * U;
    const int64_t dx = std::llabs(int64_t(v->pos.pos.x) - cam.pos.x), dy = std::llabs(int64_t(v->pos.pos.y) - cam.pos.y);
    // Testing each axis first keeps the values small enough for the 32-bit casts. Height is not
    // counted.
    if (dx > range || dy > range || math_ApproxLength(static_cast<int32_t>(dx), static_cast<int32_t>(dy), 0) > range)
        return;
    for (int32_t i = 1;; ++i) {
        const ModelPoint* p = model_PointAt(v->model, i);
        if (!p)
            break;
        if (str_CompareNoCase(p->name, name) != 0)
            continue;
        Placement w{};
        GameVector dir{};
        model_GetAttachPos(&w, &v->matrix, &dir, v, p, v->model);
        SpawnRecord r{};
        r.flags = 2;
        r.name = effect;
        r.owner = v;
        r.pos = w.pos;
        r.dir = dir;
        part_SpawnEffect(&r, 0);
    }
}

// For rolls from 0 to 99 this gives three nearly equal groups, which reach full rotor speed after
// about 1150, 1320 and 1540 updates.
uint32_t aiveh_SpinRate(int32_t roll) { return roll <= 33 ? 186413 : roll <= 66 ? 163110 : 139809; }

void aiveh_SoundLayer(dcb* v, int32_t layer, int32_t set, uint32_t pitch, uint32_t volume)
{
    if (!v || !v->itemDef || set < 0 || set >= 7)
        return;
    LoopRequest r{};
    r.object = v;
    r.set = v->itemDef->loopSet[set];
    if (!r.set)
        return;
    r.position = &v->pos.pos;
    r.velocity = &v->velocity;
    // The layer number is the key, so one vehicle can ask for several loops.
    r.key = static_cast<uint32_t>(layer);
    r.holdTime = 8;
    r.pitch = pitch;
    // A dead vehicle's layer is let go.
    r.volume = (v->flags & DCB_DEAD) ? 0 : static_cast<uint16_t>(std::min<uint32_t>(volume, 65535));
    sound_AttachLoop(&r);
}

// Returns 1 when the helicopter may fly and 0 while the rotor is too slow. On machines that do not
// own the simulation it gives 1 at any rotor speed and leaves the height alone.
int32_t aiveh_SpinRotor(dcb* h, AiBlock* b, int32_t parkedState, int32_t updateMatrix)
{
    if (!h || !b)
        return 0;
    AiVehicle& s = b->veh;
    // A rate of 0 means not drawn yet; once drawn, the helicopter keeps it.
    if (s.spinRate == 0)
        s.spinRate = aiveh_SpinRate(plat_Rand() % 100);
    if (b->state != parkedState)
        s.rotorSpeed = std::min(kFullRotor, s.rotorSpeed + s.spinRate);
    else
        s.rotorSpeed = s.rotorSpeed > 46603 ? s.rotorSpeed - 46603 : 0;
    s.rotorAngle += s.rotorSpeed;
    if (updateMatrix) {
        if (!(h->flags & DCB_STATIC))
            math_AnglesToMatrix(&h->matrix, &h->pos);
        // Full speed gives 65552, just over 1.0 in 16.16.
        const int32_t strength = static_cast<int32_t>(s.rotorSpeed / 3276);
        if (!s.washHandle)
            s.washHandle = wash_Register(h, 12 * U, 15 * U, strength);
        if (s.washHandle)
            wash_Update(s.washHandle, h, &h->matrix, 30 * U, strength);
    }
    // The rotor is heard from 3.6 degrees an update.
    const uint32_t heard = s.rotorSpeed >= 42949672u ? 65535u : 0u;
    aiveh_SoundLayer(h, 0, 0, 65536, heard);
    aiveh_SoundLayer(h, 1, 1, 65536, heard);
    if (ownsSimulation() && s.rotorSpeed < kFullRotor) {
        // Any speed short of full holds it on the ground. The first parked update already lowers
        // the speed, so the height drops to the ground at once.
        h->pos.pos.z = ai_GroundHeight(h, 0);
        return 0;
    }
    return 1;
}

// In the air the wreck is handed to aiveh_FallWreck, which makes the splash or crash itself later.
// On the ground those effects come now, unless bit 0x1 of deathFlags holds them back.
void aiveh_DestroyHeli(dcb* h, int32_t airborne, uint32_t deathFlags)
{
    if (!h)
        return;
    h->prevPos = h->pos;
    wreck_DefaultDeath(h, nullptr);
    wreck_StartEmitters(h, deathFlags);
    if (airborne) {
        math_AnglesToMatrix(&h->matrix, &h->pos);
        h->update = aiveh_FallWreck;
    } else if (!(deathFlags & 0x1)) {
        if (h->pos.pos.z <= sky_WaterLevel) {
            spawnNamed(h, GameVector{h->pos.pos.x, h->pos.pos.y, sky_WaterLevel}, "Effect_MedSplash");
            playNamed("EXPLO_HELO_WATER", &h->pos.pos, h);
        } else {
            spawnNamed(h, h->pos.pos, "Effect_HeloGroundHit");
            playNamed("EXPLO_HELO_LAND", &h->pos.pos, h);
        }
    }
    h->flags |= DCB_DEAD | DCB_HUSK;
    // Chance sets the size of the two rates, not their direction: roll is used as drawn and pitch
    // is negated.
    wreck_RollRate(h) = static_cast<int32_t>(debris_RandomAngle(45.0f, 65.0f));
    wreck_PitchRate(h) = -static_cast<int32_t>(debris_RandomAngle(15.0f, 35.0f));
}

void aiveh_FallWreck(dcb* h)
{
    const Fixed16 water = sky_WaterLevel;
    GameVector& v = h->velocity;
    if (h->pos.pos.z > water) {
        h->pos.ang[2] += static_cast<uint32_t>(wreck_RollRate(h));
        h->pos.ang[1] += static_cast<uint32_t>(wreck_PitchRate(h));
        v.z -= 334;
    } else {
        // Taking the last step back off gives the height before it. If that was at or above the
        // water, the wreck has just gone in, and the splash, the sound and the end of the tumbling
        // belong to this moment.
        if (int64_t(h->pos.pos.z) - v.z >= water) {
            v.z = -1;
            wreck_RollRate(h) = wreck_PitchRate(h) = 0;
            spawnNamed(h, h->pos.pos, "Effect_MedSplash");
            playNamed("EXPLO_HELO_WATER", &h->pos.pos, h);
        }
        v.x /= 2;
        v.y /= 2;
        // The sinking speed starts again from -1 and doubles, -2, -4, -8, until it is held at
        // -0x800.
        v.z = std::max(v.z * 2, -0x800);
    }
    h->pos.pos.x += v.x;
    h->pos.pos.y += v.y;
    h->pos.pos.z += v.z;
    wreck_UpdateEmitters(h);
    int32_t pitch = 0, roll = 0;
    const Fixed16 ground = obj_GroundSlope(h, &pitch, &roll, 0);
    // A wreck below the water level does not come here, so it keeps sinking and never settles.
    if (h->pos.pos.z > water && h->pos.pos.z < ground) {
        h->update = aiveh_SettleWreck;
        h->pos.pos.z = ground - U;
        // From here on the pitch rate word holds the slope's pitch, which aiveh_SettleWreck reads
        // as its target.
        wreck_PitchRate(h) = pitch;
        spawnNamed(h, h->pos.pos, "Effect_HeloGroundHit");
        worldgfx_AddScorch(h->pos.pos.x, h->pos.pos.y, 7);
        if (ownsSimulation()) {
            impact_Queue(9, h->pos.pos.x, h->pos.pos.y, h->pos.pos.z, h);
            impact_Queue(10, h->pos.pos.x, h->pos.pos.y, h->pos.pos.z, h);
        }
        playNamed("EXPLO_VEHCL_LG", &h->pos.pos, h);
    }
    if (!(h->flags & DCB_STATIC))
        math_AnglesToMatrix(&h->matrix, &h->pos);
}

void aiveh_SettleWreck(dcb* h)
{
    const uint32_t target = static_cast<uint32_t>(wreck_PitchRate(h));
    // The unsigned difference read as signed gives the shorter way round: from 350 to 10 degrees
    // it is +20, not -340.
    const int32_t diff = static_cast<int32_t>(target - h->pos.ang[1]);
    constexpr int32_t two = 23860929, four = 47721858; // 2 and 4 degrees
    // Within 4 degrees the pitch jumps to the target, because the test for equality below would
    // miss it with steps of 2. Starting 9 degrees off, it goes to 7, 5 and 3, then lands exactly.
    if (std::abs(static_cast<int64_t>(diff)) <= four)
        h->pos.ang[1] = target;
    else
        h->pos.ang[1] += static_cast<uint32_t>(diff > 0 ? two : -two);
    wreck_UpdateEmitters(h);
    if (h->pos.ang[1] == target) {
        h->update = nullptr;
        wreck_RemoveEmitters(h);
    }
    // Rebuilt in the last update too, so that the final pitch shows once no update routine is
    // left.
    math_AnglesToMatrix(&h->matrix, &h->pos);
}
