// Destruction of vehicles and other destructible objects, the falling and sinking
// wrecks, and the flight of the husk pieces they throw.
#include "world/classes/wreck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/crt.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/models/model_point.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/items.h"
#include "world/rounds/impact.h"
#include "world/rounds/roundray.h"

namespace {

constexpr Fixed16 kUnit = 0x10000;
constexpr int32_t kKindBlast = 9;   // "rounds_kz_OrganicBlast"
constexpr int32_t kKindDebris = 13; // "rounds_kz_DebrisBlast"
constexpr uint32_t kPieceKey = 0x80000000u;

// The emitter slots of every object, by object index: the handles do not fit the
// class area of a 64-bit record.
EffectInstance* g_slots[DCB_TOTAL][WRECK_SLOT_COUNT];
// The pieces whose trail effects carry an end callback, by key.
DebrisPiece* g_trailOf[debris_PieceCount];
int32_t g_nextTrail;

struct DeathRow {
    uint32_t kind;
    uint32_t flags;
    DcbProc update;
    void (*start)(dcb*, DcbProc);
};
const DeathRow kDeathKinds[] = {
    {5, DCB_DEAD, wreck_UpdateSwamped, wreck_StartSwamped},
    {6, DCB_DEAD | DCB_HUSK, wreck_UpdateSinkingBoat, wreck_StartSinkingBoat},
    {1, DCB_DEAD | DCB_HUSK, wreck_UpdateFalling, wreck_StartFalling},
    {2, DCB_DEAD | DCB_HUSK, wreck_UpdateFalling, wreck_StartFalling},
    {10, DCB_DEAD | DCB_HUSK, wreck_UpdateFalling, wreck_StartFalling},
    {0, 0, nullptr, nullptr},
};

const SoundSet* named(const char* name)
{
    const int32_t i = name ? sound_NamedIndex(name) : -1;
    return i < 0 ? nullptr : sound_Named[i];
}
void playNamed(const char* name, const GameVector* at, const dcb* source)
{
    if (const SoundSet* s = named(name))
        sound_PlayAt(s, at, source);
}
EffectInstance* spawn(const char* name, const GameVector& at, dcb* owner = nullptr)
{
    if (!name || !name[0])
        return nullptr;
    return part_SpawnEffectNamed(owner, nullptr, at.x, at.y, at.z, name);
}
EffectInstance* spawnId(EffectId id, const GameVector& at)
{
    return id ? part_SpawnEffectAt(nullptr, nullptr, &at, id) : nullptr;
}

uint32_t slotKey(const dcb* o, int32_t n)
{
    const int32_t i = dcb_Index(o);
    return static_cast<uint32_t>(i < 0 ? 0 : i) * WRECK_SLOT_COUNT + static_cast<uint32_t>(n);
}
void keepInSlot(dcb* o, int32_t n, EffectInstance* e)
{
    wreck_Slot(o, n) = e;
    if (e && dcb_Index(o) >= 0)
        part_SetEffectParams(e, wreck_OnEffectEnded, slotKey(o, n));
}
void stopSlot(dcb* o, int32_t n)
{
    EffectInstance*& e = wreck_Slot(o, n);
    part_StopEffect(e);
    e = nullptr;
}

// The lowest point of the husk model: its first node's box bottom.
Fixed16 huskBottom(const ModelRecord* husk)
{
    const CollisionPart* c = husk ? husk->header.collision : nullptr;
    if (!c || c->nodeCount < 1 || !c->nodes || !c->vertices)
        return 0;
    const CollisionRun& run = c->nodes[0].vertices;
    if (run.count <= 0 || run.first < 0 || run.first + run.count > c->vertexCount)
        return c->box[4];
    int32_t lo = INT32_MAX;
    for (int32_t i = 0; i < run.count; ++i)
        lo = std::min(lo, c->vertices[run.first + i].v[2] * 256);
    return lo;
}
int32_t nodeCount(const ModelRecord* m)
{
    const CollisionPart* c = m ? m->header.collision : nullptr;
    return c && c->nodes ? c->nodeCount : 0;
}

void rebuildMatrix(dcb* o)
{
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&o->matrix, o);
}

// One husk node thrown as a piece.
void throwNode(dcb* o, int32_t n, const DebrisPartType* type, const float drift[2], const float blast[2])
{
    DebrisPiece* p = debris_AllocPiece();
    ModelRecord* husk = o->huskModel;
    p->type = type;
    p->model = husk;
    p->radius = husk->header.radius;
    p->visible = 1;
    p->part = static_cast<int8_t>(n);
    p->place = o->pos;
    const int32_t r1 = math_Random3(), r2 = math_Random3(), r3 = math_Random3();
    float dx = static_cast<float>(r1 - 32768) / 65536.0f + drift[0];
    float dy = static_cast<float>(r2 - 32768) / 65536.0f + drift[1];
    float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
        dx /= len;
        dy /= len;
    }
    dx += blast[0] * type->inherit;
    dy += blast[1] * type->inherit;
    len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
        dx /= len;
        dy /= len;
    }
    const float dz = static_cast<float>(r3) / 65536.0f;
    p->vel.x = static_cast<int32_t>(dx * type->speed * 65536.0f);
    p->vel.y = static_cast<int32_t>(dy * type->speed * 65536.0f);
    p->vel.z = static_cast<int32_t>(type->speed * 1.25f * dz * 65536.0f);
    p->spin[0] = debris_RandomAngle(type->spinMin, type->spinMax);
    p->spin[1] = debris_RandomAngle(type->spinMin, type->spinMax);
    if (EffectInstance* trail = spawn(type->trailEffect, o->pos.pos)) {
        const int32_t k = g_nextTrail;
        g_nextTrail = (g_nextTrail + 1) % debris_PieceCount;
        g_trailOf[k] = p;
        p->effect = trail;
        part_SetEffectParams(trail, wreck_OnEffectEnded, kPieceKey | static_cast<uint32_t>(k));
    }
    const int8_t bounces = wreck_PieceBounces(type->maxBounces);
    p->bounces = bounces;
    p->bouncesStart = bounces < 1 ? 1 : bounces;
    p->flags = type->flags & 1u;
    p->partMask = ~(1u << n);
    GameVector centre{};
    Fixed16 radius = 0;
    if (ray_NodeSphere(husk->header.collision, n, &centre, &radius)) {
        GameVector off;
        math_RotateVector(&o->matrix, &centre, &off);
        p->place.pos.x += off.x;
        p->place.pos.y += off.y;
        p->place.pos.z += off.z;
    }
    p->update = wreck_UpdatePiece;
}

void spawnAtPoints(dcb* o, const char* point, const char* effect, int32_t first)
{
    if (!effect || !effect[0])
        return;
    EffectInstance* got[WRECK_SLOTS_PER_KIND] = {};
    const int n = part_SpawnAtPointsEx(o, o->huskModel, point, effect, got, WRECK_SLOTS_PER_KIND);
    for (int k = 0; k < n && k < WRECK_SLOTS_PER_KIND; ++k)
        keepInSlot(o, first + k, got[k]);
}

// The kind-5 and kind-6 start: drift to a stop, roll toward a target roll.
void startBoat(dcb* o, DcbProc update, const char* sound, float rateLo, float rateHi)
{
    wreck_DefaultDeath(o, update);
    playNamed(sound, &o->pos.pos, o);
    o->velocity.z = 0;
    int32_t rate = static_cast<int32_t>(debris_RandomAngle(rateLo, rateHi)) / 62;
    int32_t target = static_cast<int32_t>(debris_RandomAngle(25, 75));
    if (game_StartSettings.updateNumber & 1u) {
        rate = -rate;
        target = -target;
    }
    wreck_RollRate(o) = rate;
    wreck_TargetRoll(o) = target;
}

// Drift: vx, vy times the factor, truncated; magnitudes below 8 become 0. True once stopped.
bool drift(dcb* o, float factor)
{
    for (Fixed16* v : {&o->velocity.x, &o->velocity.y}) {
        *v = static_cast<int32_t>(static_cast<float>(*v) * factor);
        if (*v > -8 && *v < 8)
            *v = 0;
    }
    return o->velocity.x == 0 && o->velocity.y == 0;
}

// Bubbles at the four "DEAD" points below the water level, kept at the surface.
void bubbles(dcb* o, EffectId effect)
{
    const Fixed16 water = sky_WaterLevel;
    for (int32_t i = 0; i < WRECK_SLOTS_PER_KIND; ++i) {
        GameVector p;
        if (!debris_GetObjectPoint(o, o->huskModel, "DEAD", &p, i))
            continue;
        EffectInstance*& b = wreck_Slot(o, WRECK_BUBBLE_SLOTS + i);
        const GameVector top{p.x, p.y, water};
        if (p.z < water && !b && !wreck_Slot(o, WRECK_DEAD_SLOTS + i))
            keepInSlot(o, WRECK_BUBBLE_SLOTS + i, spawnId(effect, top));
        else if (b)
            part_SetEffectPos(b, &top, nullptr);
    }
}

// Adds the repeating sounds of one stage once (the wreck bit marks it).
void soundsOnce(dcb* o, uint32_t bit, std::initializer_list<std::pair<const char*, std::pair<float, float>>> sounds)
{
    if (wreck_Bits(o) & bit)
        return;
    wreck_Bits(o) |= bit;
    for (const auto& s : sounds)
        debris_AddObjectSound(s.second.first, s.second.second, s.first, o);
}

void removeObject(dcb* o)
{
    wreck_RemoveEmitters(o);
    server_RemoveObject(o);
}

} // namespace

int8_t wreck_PieceBounces(int32_t maximum)
{
    // The maximum is the part type's byte; (rand mod maximum) + 1, and a maximum of
    // 0 gives one bounce without a division. The piece keeps it in a signed byte.
    const int32_t most = static_cast<uint8_t>(maximum);
    int32_t bounces = most > 0 ? plat_Rand() % most + 1 : 1;
    bounces = std::clamp(bounces, most >> 3, 127);
    return static_cast<int8_t>(bounces);
}

EffectInstance*& wreck_Slot(dcb* o, int32_t n)
{
    static EffectInstance* spare;
    const int32_t i = dcb_Index(o);
    if (i < 0 || n < 0 || n >= WRECK_SLOT_COUNT) {
        spare = nullptr;
        return spare;
    }
    return g_slots[i][n];
}

void wreck_OnEffectEnded(EffectInstance* effect, uint32_t key)
{
    if (key & kPieceKey) {
        const uint32_t k = key & ~kPieceKey;
        if (k < static_cast<uint32_t>(debris_PieceCount) && g_trailOf[k] && g_trailOf[k]->effect == effect) {
            g_trailOf[k]->effect = nullptr;
            g_trailOf[k] = nullptr;
        }
        return;
    }
    const uint32_t object = key / WRECK_SLOT_COUNT, n = key % WRECK_SLOT_COUNT;
    if (object < static_cast<uint32_t>(DCB_TOTAL) && g_slots[object][n] == effect)
        g_slots[object][n] = nullptr;
}

void wreck_StartDeath(dcb* o, uint32_t flags)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    if (!o->itemDef) {
        wreck_StartEmitters(o, flags);
        return;
    }
    const DeathRow* row = kDeathKinds;
    while (row->kind && row->kind != o->itemDef->unitType)
        ++row;
    if (row->kind) {
        row->start(o, row->update);
        o->flags |= row->flags;
    } else {
        wreck_DefaultDeath(o, nullptr);
        o->flags |= DCB_DEAD | DCB_HUSK;
    }
    wreck_StartEmitters(o, flags);
}

void wreck_DefaultDeath(dcb* o, DcbProc update)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    if (net_OwnsSimulation)
        impact_Queue(kKindBlast, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, o);
    rebuildMatrix(o);
    ModelRecord* husk = o->huskModel;
    if (!husk || (o->flags & DCB_HUSK))
        return;
    const LightHandle flash = light_Create(&o->pos.pos, 2 * husk->header.radius, 0xFFFFC080u, 2, 31);
    light_SetFlags(flash, 512, 0);

    float blast[2] = {0, 0}, driftDir[2] = {0, 0};
    if (o->aidata) {
        const GameVector& m = o->aidata->lastHitMotion;
        const double x = m.x, y = m.y, z = m.z, len = std::sqrt(x * x + y * y + z * z);
        if (len > 0) {
            blast[0] = static_cast<float>(x / len);
            blast[1] = static_cast<float>(y / len);
        }
    }
    const double vx = o->velocity.x, vy = o->velocity.y;
    const double speed = std::sqrt(vx * vx + vy * vy) / 65536.0;
    if (speed >= 0.1) {
        const double len = std::sqrt(vx * vx + vy * vy);
        driftDir[0] = static_cast<float>(vx / len * 2 * speed);
        driftDir[1] = static_cast<float>(vy / len * 2 * speed);
    }

    uint32_t thrown = wreck_ThrownMask(o);
    const int32_t nodes = nodeCount(husk);
    // Nodes past the item's 16 part types have no type and stay on the husk.
    for (int32_t n = 1; n < nodes && n <= WRECK_MAX_THROWN_NODE; ++n) {
        const DebrisPartType* type = debris_GetPartType(o->itemDef ? o->itemDef->huskPartTypes[n - 1] : 0);
        if (type->chance != 1.0f && type->chance * 65536.0f < static_cast<float>(math_Random3()))
            continue;
        throwNode(o, n, type, driftDir, blast);
        thrown |= 1u << n;
    }
    o->update = update;
    o->tick = nullptr;
    wreck_Bounces(o) = 1;
    o->velocity.z += (math_Random3() >> 4) + 4096;
    wreck_ThrownMask(o) = thrown;
}

void wreck_StartEmitters(dcb* o, uint32_t flags)
{
    if (!o)
        return;
    const ItemDef* d = o->itemDef;
    const bool quiet = flags & WRECK_QUIET;
    if (!quiet && d && d->soundDeath[0])
        sound_PlayAt(sndtrig_FindSet(d->soundDeath, sound_MissionTriggerFile()), &o->pos.pos, o);
    for (int32_t n = 0; n < WRECK_SLOT_COUNT; ++n)
        wreck_Slot(o, n) = nullptr;
    if (quiet || !o->huskModel || !d)
        return;
    if (d->particleDeath[0]) {
        part_StopAttached(o);
        spawnAtPoints(o, "Dead", d->particleDeath, WRECK_DEAD_SLOTS);
        if (!wreck_Slot(o, WRECK_DEAD_SLOTS) && !model_FindPoint(o->huskModel, "Dead"))
            keepInSlot(o, WRECK_DEAD_SLOTS, spawn(d->particleDeath, o->pos.pos, o));
        if (net_OwnsSimulation)
            impact_Queue(kKindBlast, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, nullptr);
    }
    spawnAtPoints(o, "Fire", d->particleFire, WRECK_FIRE_SLOTS);
    spawnAtPoints(o, "Other", d->particleOther, WRECK_OTHER_SLOTS);
}

void wreck_UpdateEmitters(dcb* o)
{
    if (!o || !o->huskModel)
        return;
    const Fixed16 water = sky_WaterLevel;
    for (int32_t i = 0; i < WRECK_SLOTS_PER_KIND; ++i) {
        GameVector p;
        if (debris_GetObjectPoint(o, o->huskModel, "DEAD", &p, i)) {
            if (EffectInstance* e = wreck_Slot(o, WRECK_DEAD_SLOTS + i)) {
                part_SetEffectPos(e, &p, nullptr);
                if (p.z < water)
                    stopSlot(o, WRECK_DEAD_SLOTS + i);
            }
        }
        if (debris_GetObjectPoint(o, o->huskModel, "FIRE", &p, i)) {
            if (math_Random3() < 16 && p.z >= water) {
                spawnId(Effect_PDust_S, p);
                playNamed("EXPLO_SHIP_SM", &o->pos.pos, o);
            }
            if (EffectInstance* e = wreck_Slot(o, WRECK_FIRE_SLOTS + i)) {
                part_SetEffectPos(e, &p, nullptr);
                if (p.z < water) {
                    stopSlot(o, WRECK_FIRE_SLOTS + i);
                    spawnId(Effect_UpsFire, p);
                }
            } else if (p.z >= water && o->itemDef) {
                keepInSlot(o, WRECK_FIRE_SLOTS + i, spawn(o->itemDef->particleFire, p));
            }
        }
        if (debris_GetObjectPoint(o, o->huskModel, "OTHER", &p, i)) {
            if (EffectInstance* e = wreck_Slot(o, WRECK_OTHER_SLOTS + i)) {
                part_SetEffectPos(e, &p, nullptr);
                if (p.z < water)
                    stopSlot(o, WRECK_OTHER_SLOTS + i);
            }
        }
    }
}

void wreck_RemoveEmitters(dcb* o)
{
    if (!o)
        return;
    if (o->itemDef)
        spawn(o->itemDef->particleFinale, o->pos.pos);
    debris_RemoveObjectSounds(o);
    o->update = nullptr;
    o->tick = nullptr;
    for (int32_t n = WRECK_BUBBLE_SLOTS; n < WRECK_FIRE_SLOTS + WRECK_SLOTS_PER_KIND; ++n)
        stopSlot(o, n);
}

void wreck_StartFalling(dcb* o, DcbProc update) { wreck_DefaultDeath(o, update); }

void wreck_UpdateFalling(dcb* o)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    const Fixed16 water = sky_WaterLevel;
    const bool wasUnder = o->pos.pos.z < water;
    if (wasUnder) {
        o->velocity.z = -4096;
        o->velocity.x /= 2;
        o->velocity.y /= 2;
    } else {
        o->velocity.z -= 334;
    }
    GameVector& p = o->pos.pos;
    p.x += o->velocity.x;
    p.y += o->velocity.y;
    p.z += o->velocity.z;
    Fixed16 ground = polytrn_GetHeight(p.x, p.y);
    if (o->huskModel)
        ground -= std::abs(huskBottom(o->huskModel));
    wreck_UpdateEmitters(o);
    if (p.z < water) {
        if (!wasUnder) {
            spawnId(Effect_LargeSplash, GameVector{p.x, p.y, water});
            const GameVector at{p.x, p.y, water};
            playNamed("IMP_DEBLRG_WATER", &at, o);
        }
        if (p.z <= ground) {
            p.z = ground;
            o->update = nullptr;
            o->tick = nullptr;
        }
    } else if (p.z <= ground) {
        if (wreck_Bounces(o) > 0) {
            --wreck_Bounces(o);
            wreck_RollRate(o) /= 2;
            wreck_PitchRate(o) /= 2;
            o->velocity.x = o->velocity.x * 3 / 4;
            o->velocity.y = o->velocity.y * 3 / 4;
            o->velocity.z = static_cast<int32_t>(-0.1 * o->velocity.z);
            p.z = ground;
        } else {
            wreck_RemoveEmitters(o);
            o->update = nullptr;
            o->tick = nullptr;
            p.z = ground;
            worldgfx_AddScorch(p.x, p.y, 7);
            playNamed("IMP_VCL_DROP", &p, o);
            if (net_OwnsSimulation)
                impact_Queue(kKindBlast, p.x, p.y, p.z, o);
        }
    }
    rebuildMatrix(o);
}

void wreck_StartSwamped(dcb* o, DcbProc update) { startBoat(o, update, "EXPLO_SHIP_TINY", 8, 12); }
void wreck_StartSinkingBoat(dcb* o, DcbProc update) { startBoat(o, update, "EXPLO_SHIP_SM", 8, 12); }

void wreck_UpdateSwamped(dcb* o)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    if (!o->huskModel)
        return;
    GameVector& p = o->pos.pos;
    p.x += o->velocity.x;
    p.y += o->velocity.y;
    p.z += o->velocity.z;
    const bool stopped = drift(o, 0.97f);
    rebuildMatrix(o);
    wreck_UpdateEmitters(o);
    if (!stopped)
        return;
    o->velocity.z -= 10;
    bubbles(o, Effect_Type6Bubs);
    if (p.z < polytrn_GetHeight(p.x, p.y) - 25 * kUnit)
        removeObject(o);
}

void wreck_UpdateSinkingBoat(dcb* o)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    if (!o->huskModel)
        return;
    GameVector& p = o->pos.pos;
    const Fixed16 water = sky_WaterLevel;
    const Fixed16 radius = o->huskModel->header.radius;
    const bool topWasUnder = p.z + radius < water;
    p.x += o->velocity.x;
    p.y += o->velocity.y;
    p.z += o->velocity.z;
    const bool stopped = drift(o, 0.995f);
    const Fixed16 ground = polytrn_GetHeight(p.x, p.y);
    const bool deep = water - ground > 10 * kUnit;
    if (stopped) {
        int32_t& target = wreck_TargetRoll(o);
        const int32_t rate = wreck_RollRate(o);
        BinAngle& roll = o->pos.ang[2];
        if (target != 0) {
            soundsOnce(o, 0x1, {{"SHSM_WATERFLOW", {2, 3}}, {"SHSM_CREAK", {5, 8}}, {"SHSM_GURGLE", {3, 6}}});
            roll += static_cast<BinAngle>(rate);
            const int32_t r = static_cast<int32_t>(roll);
            if ((rate >= 0 && r >= target) || (rate < 0 && r <= target)) {
                target = 0;
                wreck_Bits(o) = 0;
                debris_RemoveObjectSounds(o);
            }
        } else {
            soundsOnce(
                o, 0x2,
                {{"SHSM_WATERFLOW", {2, 3}}, {"SHSM_GURGLE", {2, 4}}, {"SHSM_CRUSH", {3, 6}}, {"SHSM_CREAK", {3, 6}}});
            if (deep) {
                const BinAngle pitch = o->pos.ang[1];
                if (pitch < 0x40000000u) {
                    roll += static_cast<BinAngle>(rate * 3 / 4);
                    if (!(wreck_Bits(o) & 0x4)) {
                        wreck_Bits(o) |= 0x4;
                        playNamed("SHSM_HEEL", &p, o);
                    }
                    o->pos.ang[1] += static_cast<BinAngle>(wreck_PitchRate(o));
                    wreck_PitchRate(o) += 1024;
                }
                if (o->pos.ang[1] > 0x10000000u && !(wreck_Bits(o) & 0x8)) {
                    wreck_Bits(o) |= 0x8;
                    debris_RemoveObjectSound(o, "SHSM_CRUSH");
                    debris_RemoveObjectSound(o, "SHSM_CREAK");
                    debris_AddObjectSound(2, 4, "SHSM_CRUSH", o);
                    debris_AddObjectSound(2, 4, "SHSM_WATERSUCK", o);
                }
                if (wreck_Bits(o) & 0x8)
                    o->velocity.z -= 10;
            } else {
                o->velocity.z -= 10;
            }
        }
        bubbles(o, Effect_Boat01Steam);
    }
    rebuildMatrix(o);
    wreck_UpdateEmitters(o);
    if (!topWasUnder && p.z + radius < water) {
        playNamed("SHSM_GONE", &p, o);
        wreck_Bits(o) = 0;
        debris_RemoveObjectSounds(o);
    }
    if (!deep) {
        if (p.z <= ground) {
            wreck_RemoveEmitters(o);
            p.z = ground;
        }
    } else if (p.z < ground - 25 * kUnit) {
        removeObject(o);
    }
}

void wreck_MovePiece(DebrisPiece* p)
{
    if (!p)
        return;
    if (p->place.pos.z < sky_WaterLevel) {
        p->vel.x /= 2;
        p->vel.y /= 2;
        p->vel.z = -4096;
    } else {
        p->vel.z -= 334;
    }
    p->place.pos.x += p->vel.x;
    p->place.pos.y += p->vel.y;
    p->place.pos.z += p->vel.z;
    p->place.ang[0] += p->spin[0];
    p->place.ang[1] += p->spin[1];
}

void wreck_UpdatePiece(DebrisPiece* p)
{
    if (!p || !p->type)
        return;
    const DebrisPartType* t = p->type;
    const Fixed16 water = sky_WaterLevel;
    const bool wasUnder = p->place.pos.z < water;
    wreck_MovePiece(p);
    GameVector& at = p->place.pos;
    const Fixed16 ground = polytrn_GetHeight(at.x, at.y) + kUnit / 64;
    if (at.z < water) {
        if (!wasUnder) {
            part_StopEffect(p->effect);
            p->effect = nullptr;
            const GameVector top{at.x, at.y, water};
            spawn(t->splashEffect, top);
            playNamed(t->splashSound, &top, nullptr);
        }
        if (at.z <= ground)
            std::memset(static_cast<void*>(p), 0, sizeof *p);
        return;
    }
    if (at.z < ground) {
        if (p->bounces > 0) {
            --p->bounces;
            p->spin[0] = static_cast<BinAngle>(static_cast<int32_t>(p->spin[0]) / 2);
            p->spin[1] = static_cast<BinAngle>(static_cast<int32_t>(p->spin[1]) / 2);
            p->vel.x = static_cast<int32_t>(p->vel.x * 0.95f);
            p->vel.y = static_cast<int32_t>(p->vel.y * 0.95f);
            p->vel.z = static_cast<int32_t>(-(p->vel.z * t->elasticity));
            at.z = ground;
            spawn(t->bounceEffect, at);
            const int64_t v2 =
                int64_t(p->vel.x) * p->vel.x + int64_t(p->vel.y) * p->vel.y + int64_t(p->vel.z) * p->vel.z;
            if (std::lround(std::sqrt(static_cast<double>(v2 >> 16))) > 0x1000)
                playNamed(t->bounceSound, &at, nullptr);
            return;
        }
        part_StopEffect(p->effect);
        p->effect = nullptr;
        worldgfx_AddScorch(at.x, at.y, 7);
        playNamed(t->restSound, &at, nullptr);
        spawn(t->restEffect, at);
        if (net_OwnsSimulation)
            impact_Queue(kKindDebris, at.x, at.y, at.z, nullptr);
        if (p->flags & 1u) {
            at.z = ground; // it lies on the ground, not one update's fall below it
            p->spin[0] = p->spin[1] = p->spin[2] = 0;
            p->vel = {0, 0, 0};
            p->update = nullptr;
        } else {
            std::memset(static_cast<void*>(p), 0, sizeof *p);
        }
        return;
    }
    part_SetEffectPos(p->effect, &at, nullptr);
}
