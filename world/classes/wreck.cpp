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
// The two top bits tell the callback keys apart: bit 31 marks a piece's trail, bit 30 a deck fire,
// and neither means an emitter slot. The numbers below must stay under 0x40000000 for this to
// work.
constexpr uint32_t kPieceKey = 0x80000000u;
constexpr uint32_t kDeckKey = 0x40000000u;

// The emitter slots of every object, by object index: the handles do not fit the
// class area of a 64-bit record.
EffectInstance* g_slots[DCB_TOTAL][WRECK_SLOT_COUNT];
// The deck fires of husk nodes 1..8 of the ships, by object index.
EffectInstance* g_deck[DCB_TOTAL][8];
// The pieces whose trail effects carry an end callback, by key.
DebrisPiece* g_trailOf[debris_PieceCount];
// The next row of g_trailOf to use. It wraps at debris_PieceCount, so a row can be taken again
// while an older effect still carries its key; the callback therefore compares the effect before
// it clears anything.
int32_t g_nextTrail;

// One way to die: the start function receives the update it has to install, and the flags are
// added to the object after the start has run.
struct DeathRow {
    uint32_t kind;
    uint32_t flags;
    DcbProc update;
    void (*start)(dcb*, DcbProc);
};
// Searched from the top until the kind matches. The row of kind 0 ends the search, so an object
// whose unit type is 0 or is not listed gets the default death without motion.
const DeathRow kDeathKinds[] = {
    {5, DCB_DEAD, wreck_UpdateSwamped, wreck_StartSwamped},
    {6, DCB_DEAD | DCB_HUSK, wreck_UpdateSinkingBoat, wreck_StartSinkingBoat},
    {7, DCB_DEAD | DCB_HUSK, wreck_UpdateSinkingShip, wreck_StartSinkingShip},
    {8, DCB_DEAD | DCB_HUSK, wreck_UpdateListing, wreck_StartListing},
    {1, DCB_DEAD | DCB_HUSK, wreck_UpdateFalling, wreck_StartFalling},
    {2, DCB_DEAD | DCB_HUSK, wreck_UpdateFalling, wreck_StartFalling},
    {10, DCB_DEAD | DCB_HUSK, wreck_UpdateFalling, wreck_StartFalling},
    {0, 0, nullptr, nullptr},
};

// Null for a missing name as well as for one that is not in the sound table, so playNamed stays
// silent in both cases.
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
// A null or empty name means no effect and gives null, so callers can pass item and part type
// fields without testing them first.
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

// Packs object and slot into one number that wreck_OnEffectEnded takes apart again by division and
// remainder. An object outside the pools would count as index 0, so keepInSlot checks the index
// before it uses the key.
uint32_t slotKey(const dcb* o, int32_t n)
{
    const int32_t i = dcb_Index(o);
    return static_cast<uint32_t>(i < 0 ? 0 : i) * WRECK_SLOT_COUNT + static_cast<uint32_t>(n);
}
// The callback is registered only for objects in the pools. For others wreck_Slot hands out a
// shared spare, and a key made for them would point at the slots of object 0.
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
    // A vertex run that is empty or does not fit in the vertex table is not read; the bottom then
    // comes from the collision box.
    if (run.count <= 0 || run.first < 0 || run.first + run.count > c->vertexCount)
        return c->box[4];
    int32_t lo = INT32_MAX;
    // Model vertices have 8 fraction bits, so times 256 makes them 16.16: a vertex at -128 becomes
    // -32768, half a unit below the origin.
    for (int32_t i = 0; i < run.count; ++i)
        lo = std::min(lo, c->vertices[run.first + i].v[2] * 256);
    return lo;
}
// Gives 0 when there is no collision part or node table, so the loops that start at node 1 do not
// run.
int32_t nodeCount(const ModelRecord* m)
{
    const CollisionPart* c = m ? m->header.collision : nullptr;
    return c && c->nodes ? c->nodeCount : 0;
}

// Static objects keep the matrix they have. For the others this must follow each change of place
// or angle, since points, thrown nodes and hull effects are placed through the matrix.
void rebuildMatrix(dcb* o)
{
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&o->matrix, o);
}

// One husk node thrown as a piece.
void throwNode(dcb* o, int32_t n, const DebrisPartType* type, const float drift[2], const float blast[2])
{
    // The piece carries the whole husk model and names its node in part. The steps are: a start at
    // the object's place, a direction, a spin, a trail, a bounce count, and then the move to the
    // node's own centre.
    DebrisPiece* p = debris_AllocPiece();
    ModelRecord* husk = o->huskModel;
    p->type = type;
    p->model = husk;
    p->radius = husk->header.radius;
    p->visible = 1;
    p->part = static_cast<int8_t>(n);
    p->place = o->pos;
    const int32_t r1 = math_Random3(), r2 = math_Random3(), r3 = math_Random3();
    // A draw from 0 to 65535 becomes -0.5 to just under 0.5: 49152 gives 0.25. The drift of a
    // moving vehicle is added before the first normalising, so a fast one throws its parts mostly
    // forward.
    float dx = static_cast<float>(r1 - 32768) / 65536.0f + drift[0];
    float dy = static_cast<float>(r2 - 32768) / 65536.0f + drift[1];
    float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
        dx /= len;
        dy /= len;
    }
    // The hit direction is weighted against a vector of length 1, and the sum is normalised again.
    // The horizontal speed is thus exactly the type's speed; drift and blast only turn it. The
    // length tests avoid a division by 0 when the parts cancel out.
    dx += blast[0] * type->inherit;
    dy += blast[1] * type->inherit;
    len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
        dx /= len;
        dy /= len;
    }
    // The upward share lies between 0 and 1, so a piece of speed 0.4 rises with at most 0.5 units
    // per update and is never thrown downward.
    const float dz = static_cast<float>(r3) / 65536.0f;
    p->vel.x = static_cast<int32_t>(dx * type->speed * 65536.0f);
    p->vel.y = static_cast<int32_t>(dy * type->speed * 65536.0f);
    p->vel.z = static_cast<int32_t>(type->speed * 1.25f * dz * 65536.0f);
    p->spin[0] = debris_RandomAngle(type->spinMin, type->spinMax);
    p->spin[1] = debris_RandomAngle(type->spinMin, type->spinMax);
    if (EffectInstance* trail = spawn(type->trailEffect, o->pos.pos)) {
        // The key names a row of g_trailOf and not the piece itself, so that the callback can find
        // the piece and drop its handle when the trail ends first.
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
    // Each bit except the node's own is set, the reverse of what the wreck's thrown mask records:
    // node 2 gives 0xFFFFFFFB here and the bit 0x4 there.
    p->partMask = ~(1u << n);
    GameVector centre{};
    Fixed16 radius = 0;
    // Moves the piece from the object's origin to the centre of its node, turned with the object.
    // This needs a current matrix, which wreck_DefaultDeath has built before it throws. A node
    // without a sphere leaves from the origin.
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
    // The result is checked against the slot count as well, so a model with more such points than
    // slots cannot run past the array. Point k always lands in slot first + k.
    const int n = part_SpawnAtPointsEx(o, o->huskModel, point, effect, got, WRECK_SLOTS_PER_KIND);
    for (int k = 0; k < n && k < WRECK_SLOTS_PER_KIND; ++k)
        keepInSlot(o, first + k, got[k]);
}

void startRoll(dcb* o, float rateLo, float rateHi, float targetLo, float targetHi);

// The kind-5 and kind-6 start: drift to a stop, roll toward a target roll.
void startBoat(dcb* o, DcbProc update, const char* sound, float rateLo, float rateHi)
{
    // The order matters: the default death adds upward speed, which a boat must not keep, so the
    // vertical speed is cleared after it. The target list is 25 to 75 degrees.
    wreck_DefaultDeath(o, update);
    playNamed(sound, &o->pos.pos, o);
    o->velocity.z = 0;
    startRoll(o, rateLo, rateHi, 25, 75);
}

// Drift: vx, vy times the factor, truncated; magnitudes below 8 become 0. True once stopped.
bool drift(dcb* o, float factor)
{
    for (Fixed16* v : {&o->velocity.x, &o->velocity.y}) {
        *v = static_cast<int32_t>(static_cast<float>(*v) * factor);
        // Values within 7 of zero are dropped so that the stop comes soon and exactly: 8 * 0.97 is
        // 7.76, cut to 7, and becomes 0. The sinking stages wait for this exact zero. The vertical
        // speed is not touched.
        if (*v > -8 && *v < 8)
            *v = 0;
    }
    return o->velocity.x == 0 && o->velocity.y == 0;
}

// One update of a drifting wreck: it moves by its velocity, then drifts to a stop.
bool driftOn(dcb* o, float factor)
{
    // The move uses the speed from before the damping. The result speaks only of the horizontal
    // speed, so a wreck counts as stopped while it is still going down.
    o->pos.pos.x += o->velocity.x;
    o->pos.pos.y += o->velocity.y;
    o->pos.pos.z += o->velocity.z;
    return drift(o, factor);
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
        // Bubbles start only where the point is under water and its death effect is gone;
        // wreck_UpdateEmitters stops that effect when the point goes under, which makes way for
        // them. Bubbles that exist are moved to stay above the point as the wreck turns.
        if (p.z < water && !b && !wreck_Slot(o, WRECK_DEAD_SLOTS + i))
            keepInSlot(o, WRECK_BUBBLE_SLOTS + i, spawnId(effect, top));
        else if (b)
            part_SetEffectPos(b, &top, nullptr);
    }
}

// Adds the repeating sounds of one stage once (the wreck bit marks it).
void soundsOnce(dcb* o, uint32_t bit, std::initializer_list<std::pair<const char*, std::pair<float, float>>> sounds)
{
    // Without the mark the sounds would be added again on every update of the stage. The pair with
    // each name is handed on as the two numbers of debris_AddObjectSound.
    if (wreck_Bits(o) & bit)
        return;
    wreck_Bits(o) |= bit;
    for (const auto& s : sounds)
        debris_AddObjectSound(s.second.first, s.second.second, s.first, o);
}

void removeObject(dcb* o)
{
    // The emitters go first, while the object still has its place and its slots: their removal
    // spawns the final effect at its position. Callers do nothing with the object after this.
    wreck_RemoveEmitters(o);
    server_RemoveObject(o);
}

// The roll toward the target roll; at the target the listing ends (target 0, marks
// and repeating sounds cleared).
void rollStep(dcb* o)
{
    // A target of 0 is also the sign that listing is over, so reaching it moves the update on to
    // its next stage. The roll is compared as a signed number, which lets lists to the left work
    // with negative rates and targets. Clearing the marks allows the next stage to add its own
    // sounds.
    int32_t& target = wreck_TargetRoll(o);
    const int32_t rate = wreck_RollRate(o);
    BinAngle& roll = o->pos.ang[2];
    roll += static_cast<BinAngle>(rate);
    const int32_t r = static_cast<int32_t>(roll);
    if ((rate >= 0 && r >= target) || (rate < 0 && r <= target)) {
        target = 0;
        wreck_Bits(o) = 0;
        debris_RemoveObjectSounds(o);
    }
}
// Deep water, listed: the roll goes on toward upside down while the nose goes down
// with a growing rate. True once the pitch has passed 22.5 degrees.
bool pitchStep(dcb* o)
{
    // The pitch stops growing at 90 degrees, 0x40000000. As the rate gains 1024 per update, the
    // dive is slow at first: from level and a rate of 0 it takes 725 updates to pass 0x10000000,
    // which is 22.5 degrees.
    if (o->pos.ang[1] < 0x40000000u) {
        o->pos.ang[2] += static_cast<BinAngle>(wreck_RollRate(o) * 3 / 4);
        o->pos.ang[1] += static_cast<BinAngle>(wreck_PitchRate(o));
        wreck_PitchRate(o) += 1024;
    }
    return o->pos.ang[1] > 0x10000000u;
}
void playOnce(dcb* o, uint32_t bit, const char* sound)
{
    if (wreck_Bits(o) & bit)
        return;
    wreck_Bits(o) |= bit;
    playNamed(sound, &o->pos.pos, o);
}
GameVector atWater(const GameVector& p) { return GameVector{p.x, p.y, sky_WaterLevel}; }

// Marks of the ship sequences.
enum : uint32_t {
    // Bits of wreck_Bits, each set when its sounds are started so that they start once. The
    // sinking boat uses some of the same marks for its own sounds. rollStep clears all of them at
    // the end of the list, and the updates do so again when the top goes under.
    SHIP_LISTING_SOUNDS = 0x1,
    SHIP_LISTED_SOUNDS = 0x2,
    SHIP_HEELED = 0x4,
    SHIP_SINKING_SOUNDS = 0x8,
    SHIP_ALARMS = 0x10,
    SHIP_PITCHING = 0x20,
    SHIP_HORN = 0x40,
};

// The oil-fire mark of a sinking ship.
uint8_t& oilMark(dcb* o) { return o->classBytes[40]; }
// Nodes 1 to 8 use columns 0 to 7. Anything else gets one shared spare that is emptied at each
// such call, so a write to it is lost and callers need no check.
EffectInstance*& deckSlot(dcb* o, int32_t n)
{
    static EffectInstance* spare;
    const int32_t i = dcb_Index(o);
    if (i < 0 || n < 1 || n > 8) {
        spare = nullptr;
        return spare;
    }
    return g_deck[i][n - 1];
}
// Forgets the handles without stopping the effects. It belongs to the start of a wreck, where the
// row may still hold entries of an earlier object with the same index.
void clearDeck(dcb* o)
{
    for (int32_t n = 1; n <= 8; ++n)
        deckSlot(o, n) = nullptr;
    oilMark(o) = 0;
}

void alarmsAfter496(dcb* o)
{
    // The difference is unsigned, so it stays right when the counter wraps. The first update that
    // passes is the 497th after the destroy time.
    if (game_StartSettings.updateNumber - o->destroyTime > 496 && !(wreck_Bits(o) & SHIP_ALARMS)) {
        wreck_Bits(o) |= SHIP_ALARMS;
        debris_AddObjectSound(4, 4, "SHIP_GNRLALARM", o);
        debris_AddObjectSound(1, 1, "SHIP_FIREALARM", o);
    }
}

// Deck fires: a node's point going under stops its fire (the sinking ship with its
// sound and perhaps an oil fire), above water nodes 1..3 may explode, and the burning
// nodes restart their smoke every 64 updates.
void deckFires(dcb* o, bool sinkingShip)
{
    const ModelRecord* husk = o->huskModel;
    const CollisionPart* c = husk ? husk->header.collision : nullptr;
    const int32_t nodes = nodeCount(husk);
    const uint32_t now = game_StartSettings.updateNumber;
    // Limited by the eight columns as well as by the model's nodes. Node 0, the hull, has no fire
    // of its own.
    for (int32_t n = 1; n <= 8 && n < nodes; ++n) {
        GameVector centre;
        Fixed16 radius;
        if (!ray_NodeSphere(c, n, &centre, &radius))
            continue;
        // The point is the underside of the node's sphere in the model's axes, so a fire goes out
        // as soon as the water reaches the base of its node. The matrix must be rebuilt before
        // this call, as both ship updates do.
        centre.z -= radius;
        GameVector at;
        math_TransformVector(&o->matrix, &centre, &at);
        EffectInstance*& fire = deckSlot(o, n);
        if (at.z <= sky_WaterLevel) {
            if (fire) {
                if (sinkingShip)
                    playNamed("FLAME_OFF", &at, o);
                part_StopEffect(fire);
                fire = nullptr;
                // The oil fire is tried at the moment a deck fire goes out, on odd updates, with
                // the pitch at about 9.8 degrees or more. The mark is set before the draw, so a
                // ship gets one try, which succeeds three times in four.
                if (sinkingShip && !oilMark(o) && o->pos.ang[1] >= 0x7000001u && (now & 1u)) {
                    oilMark(o) = 1;
                    if (plat_Rand() % 4 != 0) {
                        spawn("Effect_BoatExp_OilFire", atWater(at));
                        playNamed("FLAME_ON", &at, o);
                    }
                }
            }
            continue;
        }
        // One chance in 20000 per node and update, so it is rare even over a long sinking. The
        // sound and fireball appear everywhere, the damaging blast only where the simulation is
        // owned.
        if (n <= 3 && plat_Rand() % 20000 == 0) {
            playNamed("EXPLO_VEHCL_LG", &at, o);
            spawn("Effect_FireballOnly", at);
            if (net_OwnsSimulation)
                impact_Queue(kKindBlast, at.x, at.y, at.z, nullptr);
        }
        // Nodes 1 to 3 burn in any case, the others only if their broken bit is set. That bit lies
        // above the model's own nodes: with 6 nodes, node 4 looks at bit 10.
        const bool burns = n <= 3 || ((o->brokenParts >> ((nodes + n) % 32)) & 1u);
        if (burns && (now & 63u) == 0) {
            // The old smoke is stopped before a new one takes its column, otherwise its handle
            // would be lost. The ignition sound is played only when nothing was burning, not at
            // each restart.
            if (fire)
                part_StopEffect(fire);
            else if (sinkingShip)
                playNamed("FLAME_ON", &at, o);
            fire = Effect_ShipSmokeS ? part_SpawnEffectAt(o, nullptr, &at, Effect_ShipSmokeS) : nullptr;
            if (fire)
                part_SetEffectParams(fire, wreck_OnEffectEnded,
                                     kDeckKey |
                                         (static_cast<uint32_t>(dcb_Index(o)) * 8u + static_cast<uint32_t>(n - 1)));
        } else if (fire) {
            // Between two restarts the smoke follows its node, since the ship drifts, rolls and
            // sinks under it.
            part_SetEffectPos(fire, &at, nullptr);
        }
    }
}

// The start of both ships: explosions at the water line ahead and behind.
void startShip(dcb* o, DcbProc update)
{
    wreck_DefaultDeath(o, update);
    rebuildMatrix(o);
    clearDeck(o);
}
// Ahead is the model's x axis; a negative distance lies behind. The height gained by turning is
// dropped in favour of the given z, so effects stay at the water line on a pitched hull.
GameVector alongHull(const dcb* o, Fixed16 distance, Fixed16 z)
{
    GameVector v{distance, 0, 0}, r;
    math_RotateVector(&o->matrix, &v, &r);
    return GameVector{o->pos.pos.x + r.x, o->pos.pos.y + r.y, z};
}
void startRoll(dcb* o, float rateLo, float rateHi, float targetLo, float targetHi)
{
    // The angle drawn is spread over 62 updates: 8 degrees is 95443717, or 1539414 per update, so
    // a list of 25 degrees takes about 194 updates. Rate and target change sign together, on odd
    // updates; with different signs rollStep would end at once. Targets must stay below 180
    // degrees to fit the signed value.
    int32_t rate = static_cast<int32_t>(debris_RandomAngle(rateLo, rateHi)) / 62;
    int32_t target = static_cast<int32_t>(debris_RandomAngle(targetLo, targetHi));
    if (game_StartSettings.updateNumber & 1u) {
        rate = -rate;
        target = -target;
    }
    wreck_RollRate(o) = rate;
    wreck_TargetRoll(o) = target;
}

} // namespace

int8_t wreck_PieceBounces(int32_t maximum)
{
    // The maximum is the part type's byte; (rand mod maximum) + 1, and a maximum of
    // 0 gives one bounce without a division. The piece keeps it in a signed byte.
    const int32_t most = static_cast<uint8_t>(maximum);
    int32_t bounces = most > 0 ? plat_Rand() % most + 1 : 1;
    // An eighth of the maximum is the floor and 127 the ceiling: a maximum of 48 gives 6 to 48,
    // and 255 gives 31 to 127 instead of turning negative in the signed byte.
    bounces = std::clamp(bounces, most >> 3, 127);
    return static_cast<int8_t>(bounces);
}

// Returns the slot itself, so callers read and assign through it. Every bad object or slot number
// shares one spare that is emptied on each such call, so nothing written there is seen later.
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

// Called by the particle code when an effect ends, with the key given at its start. A slot is
// cleared only if it still holds this very effect; one that has been refilled since then must keep
// its new handle.
void wreck_OnEffectEnded(EffectInstance* effect, uint32_t key)
{
    if (key & kPieceKey) {
        const uint32_t k = key & ~kPieceKey;
        // A piece that was cleared meanwhile has no effect, so it does not match, and a piece that
        // was used again is protected by the same comparison.
        if (k < static_cast<uint32_t>(debris_PieceCount) && g_trailOf[k] && g_trailOf[k]->effect == effect) {
            g_trailOf[k]->effect = nullptr;
            g_trailOf[k] = nullptr;
        }
        return;
    }
    if (key & kDeckKey) {
        // Undoes the packing in deckFires: key 27 below the mark bit is object 3 and column 3,
        // which is node 4.
        const uint32_t k = key & ~kDeckKey, object = k / 8, n = k % 8;
        if (object < static_cast<uint32_t>(DCB_TOTAL) && g_deck[object][n] == effect)
            g_deck[object][n] = nullptr;
        return;
    }
    const uint32_t object = key / WRECK_SLOT_COUNT, n = key % WRECK_SLOT_COUNT;
    if (object < static_cast<uint32_t>(DCB_TOTAL) && g_slots[object][n] == effect)
        g_slots[object][n] = nullptr;
}

// Entry for every destroyed object. The row's start sets up motion and pieces, then the flags are
// added, and the emitters come last. Without an item definition there is no kind to look up, and
// only the emitter slots are reset.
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
        // The start must run before the flags are added: wreck_DefaultDeath returns early for an
        // object that already shows its husk, so no part would be thrown and no update installed.
        row->start(o, row->update);
        o->flags |= row->flags;
    } else {
        // Kinds without a row get a null update: their parts fly off, but the wreck itself stays
        // where it is.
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
    // Queued before the husk is looked at, so an object without one still harms its surroundings.
    // It names the object as owner.
    if (net_OwnsSimulation)
        impact_Queue(kKindBlast, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, o);
    rebuildMatrix(o);
    ModelRecord* husk = o->huskModel;
    // Without a husk, or with the husk already shown, the object keeps its update, its speed and
    // its thrown mask. This also keeps a second death from throwing the parts again.
    if (!husk || (o->flags & DCB_HUSK))
        return;
    const LightHandle flash = light_Create(&o->pos.pos, 2 * husk->header.radius, 0xFFFFC080u, 2, 31);
    light_SetFlags(flash, 512, 0);

    float blast[2] = {0, 0}, driftDir[2] = {0, 0};
    if (o->aidata) {
        const GameVector& m = o->aidata->lastHitMotion;
        // Divided by the full three-dimensional length, so a steep hit leaves only a small
        // horizontal push: straight down gives none.
        const double x = m.x, y = m.y, z = m.z, len = std::sqrt(x * x + y * y + z * z);
        if (len > 0) {
            blast[0] = static_cast<float>(x / len);
            blast[1] = static_cast<float>(y / len);
        }
    }
    const double vx = o->velocity.x, vy = o->velocity.y;
    const double speed = std::sqrt(vx * vx + vy * vy) / 65536.0;
    // Below a tenth of a unit per update the vehicle counts as standing. Above it the drift is
    // twice the speed along the motion: at half a unit per update it has length 1, against a
    // random part of at most about 0.7.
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
        // A chance of 1 throws without drawing a number. A chance of 0.5 compares 32768 with the
        // draw, and the node stays when the draw is higher.
        if (type->chance != 1.0f && type->chance * 65536.0f < static_cast<float>(math_Random3()))
            continue;
        throwNode(o, n, type, driftDir, blast);
        thrown |= 1u << n;
    }
    o->update = update;
    o->tick = nullptr;
    wreck_Bounces(o) = 1;
    // Adds between 4096 and 8191, a sixteenth to an eighth of a unit per update, to the vertical
    // speed the object had. The starts that must not jump clear it afterwards.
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
    // Handles left from an earlier use of this object index are forgotten here, not stopped. This
    // happens for a quiet start too, so the slots are empty after either.
    for (int32_t n = 0; n < WRECK_SLOT_COUNT; ++n)
        wreck_Slot(o, n) = nullptr;
    if (quiet || !o->huskModel || !d)
        return;
    if (d->particleDeath[0]) {
        // Effects attached to the living object end before the new ones are made, as those are
        // attached to the same object and would be stopped too.
        part_StopAttached(o);
        spawnAtPoints(o, "Dead", d->particleDeath, WRECK_DEAD_SLOTS);
        // The object's origin stands in only when the husk has no such point at all. If the point
        // exists and its effect could not be made, the slot stays empty.
        if (!wreck_Slot(o, WRECK_DEAD_SLOTS) && !model_FindPoint(o->huskModel, "Dead"))
            keepInSlot(o, WRECK_DEAD_SLOTS, spawn(d->particleDeath, o->pos.pos, o));
        // A second blast besides the one in wreck_DefaultDeath, this time without an owner.
        if (net_OwnsSimulation)
            impact_Queue(kKindBlast, o->pos.pos.x, o->pos.pos.y, o->pos.pos.z, nullptr);
    }
    spawnAtPoints(o, "Fire", d->particleFire, WRECK_FIRE_SLOTS);
    spawnAtPoints(o, "Other", d->particleOther, WRECK_OTHER_SLOTS);
}

// Looks each point up again on every update, since the wreck moves and turns, and stops what has
// gone under water. Death and other effects are not started again; fires are.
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
            // A draw below 16 out of 65536 is one small explosion in about 4096 updates for each
            // fire point above water.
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
                // An empty slot above water is lit again, so a fire that has burnt out resumes for
                // as long as the wreck is updated.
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

// Ends a wreck: the final effect, then sounds, motion and emitters. It also clears both update
// functions, so it must not be called for an object that still has to move.
void wreck_RemoveEmitters(dcb* o)
{
    if (!o)
        return;
    if (o->itemDef)
        spawn(o->itemDef->particleFinale, o->pos.pos);
    debris_RemoveObjectSounds(o);
    o->update = nullptr;
    o->tick = nullptr;
    // Relies on the order of the slot constants: it covers the slots from the first bubble to the
    // last fire, and a kind placed outside that range would go on.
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
    // Taken before the move and used twice: it chooses the motion for this update, and it tells
    // the update that enters the water from those after it.
    const bool wasUnder = o->pos.pos.z < water;
    if (wasUnder) {
        // Under water the fall does not speed up but runs at a fixed sixteenth of a unit per
        // update, while the drift halves each time.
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
        // On the sea bed there is neither bounce nor blast: the wreck just stops.
        if (p.z <= ground) {
            p.z = ground;
            o->update = nullptr;
            o->tick = nullptr;
        }
    } else if (p.z <= ground) {
        // The first contact uses up the one bounce: three quarters of the horizontal speed remain,
        // and a fall of -20000 turns into a rise of 2000. With no bounce left, the next contact is
        // the crash, which ends the update.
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

// Two stages: drifting until the horizontal speed is 0, then sinking ever faster by 10 per update.
// The bottom does not stop it; the object is removed 25 units below the ground.
void wreck_UpdateSwamped(dcb* o)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    if (!o->huskModel)
        return;
    GameVector& p = o->pos.pos;
    const bool stopped = driftOn(o, 0.97f);
    rebuildMatrix(o);
    wreck_UpdateEmitters(o);
    if (!stopped)
        return;
    o->velocity.z -= 10;
    bubbles(o, Effect_Type6Bubs);
    if (p.z < polytrn_GetHeight(p.x, p.y) - 25 * kUnit)
        removeObject(o);
}

// The stages follow from the state and not from a counter: moving, then listing while the target
// roll is not 0, then listed. In deep water a listed boat first dips its nose and sinks once that
// has passed 22.5 degrees; in shallow water it sinks as it lies.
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
    // Remembered from before the move so that the final sound is played once, on the update in
    // which the top crosses the surface.
    const bool topWasUnder = p.z + radius < water;
    const bool stopped = driftOn(o, 0.995f);
    const Fixed16 ground = polytrn_GetHeight(p.x, p.y);
    const bool deep = water - ground > 10 * kUnit;
    if (stopped) {
        if (wreck_TargetRoll(o) != 0) {
            soundsOnce(o, SHIP_LISTING_SOUNDS,
                       {{"SHSM_WATERFLOW", {2, 3}}, {"SHSM_CREAK", {5, 8}}, {"SHSM_GURGLE", {3, 6}}});
            rollStep(o);
        } else {
            soundsOnce(
                o, SHIP_LISTED_SOUNDS,
                {{"SHSM_WATERFLOW", {2, 3}}, {"SHSM_GURGLE", {2, 4}}, {"SHSM_CRUSH", {3, 6}}, {"SHSM_CREAK", {3, 6}}});
            if (deep) {
                if (o->pos.ang[1] < 0x40000000u)
                    playOnce(o, SHIP_HEELED, "SHSM_HEEL");
                if (pitchStep(o) && !(wreck_Bits(o) & SHIP_SINKING_SOUNDS)) {
                    // Both sounds are taken off before the crush is added with new numbers, so
                    // that the old entry does not play beside it.
                    wreck_Bits(o) |= SHIP_SINKING_SOUNDS;
                    debris_RemoveObjectSound(o, "SHSM_CRUSH");
                    debris_RemoveObjectSound(o, "SHSM_CREAK");
                    debris_AddObjectSound(2, 4, "SHSM_CRUSH", o);
                    debris_AddObjectSound(2, 4, "SHSM_WATERSUCK", o);
                }
                if (wreck_Bits(o) & SHIP_SINKING_SOUNDS)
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
        // Settling is tested in every stage, so a boat can also run aground while it still drifts.
        // wreck_RemoveEmitters clears the update, which makes this the last one.
        if (p.z <= ground) {
            wreck_RemoveEmitters(o);
            p.z = ground;
        }
    } else if (p.z < ground - 25 * kUnit) {
        removeObject(o);
    }
}

void wreck_SpawnHullRow(dcb* o, const char* name, Fixed16 spacing, uint32_t mask, Fixed16 level)
{
    if (!o)
        return;
    rebuildMatrix(o);
    const GameVector v{spacing, 0, 0};
    GameVector step;
    math_RotateVector(&o->matrix, &v, &step);
    // The upper half of the mask counts from the centre forward and the lower half from one step
    // behind it, so the centre is not served twice. With a spacing of 2 units, 0x30001 gives 0, 2
    // and -2.
    for (int32_t k = 0; k < 16; ++k) {
        if ((mask >> (16 + k)) & 1u)
            spawn(name, GameVector{o->pos.pos.x + k * step.x, o->pos.pos.y + k * step.y, level});
        if ((mask >> k) & 1u)
            spawn(name, GameVector{o->pos.pos.x - (k + 1) * step.x, o->pos.pos.y - (k + 1) * step.y, level});
    }
}

void wreck_StartSinkingShip(dcb* o, DcbProc update)
{
    if (!o)
        return;
    // Must come first: it rebuilds the matrix that alongHull uses below to find the points ahead
    // and behind.
    startShip(o, update);
    const GameVector w = atWater(o->pos.pos);
    spawn("Effect_Boatexp_Shockm", w);
    spawn("Effect_Boatexp_Bubs", w);
    spawn("Effect_Boatexp_Shocks", w);
    spawn("Effect_ManFire", w, o);
    if (o->huskModel) {
        const Fixed16 quarter = o->huskModel->header.radius / 4;
        spawn("Effect_Boatexp_Bubs", alongHull(o, quarter, sky_WaterLevel));
        spawn("Effect_Boatexp_Bubs", alongHull(o, -quarter, sky_WaterLevel));
    }
    playNamed("EXPLO_VEHCL_LG", &o->pos.pos, o);
    startRoll(o, 2, 4, 65, 120);
}

void wreck_StartListing(dcb* o, DcbProc update)
{
    if (!o)
        return;
    // No AI block gives a vehicle an update slot of its own yet: the object runs the wreck.
    startShip(o, update);
    spawn("Effect_Boatexp_Shocks", o->pos.pos);
    spawn("Effect_ManFire", o->pos.pos, o);
    // Without a husk the distance is 0, and both ends fall on the ship's centre.
    const Fixed16 half = o->huskModel ? o->huskModel->header.radius / 2 : 0;
    const GameVector ahead = alongHull(o, half, sky_WaterLevel), behind = alongHull(o, -half, sky_WaterLevel);
    spawn("Effect_Boatexp_Shockm", ahead);
    const GameVector fireAhead{ahead.x, ahead.y, o->pos.pos.z + 12 * kUnit};
    spawn("Effect_ManFire", fireAhead, o);
    spawn("Effect_Boatexp_Shockm", behind);
    spawn("Effect_Boatexp_Shocks", behind);
    const GameVector fireBehind{behind.x, behind.y, o->pos.pos.z + 8 * kUnit};
    spawn("Effect_ManFire", fireBehind, o);
    if (net_OwnsSimulation) {
        impact_Queue(kKindBlast, fireAhead.x, fireAhead.y, fireAhead.z, nullptr);
        impact_Queue(kKindBlast, fireBehind.x, fireBehind.y, fireBehind.z, nullptr);
    }
    playNamed("EXPLO_VEHCL_LG", &o->pos.pos, o);
    startRoll(o, 0.5f, 1, 35, 55);
}

// Works like the sinking boat, with alarms, deck fires and rows of bubbles added. Each stage only
// chooses the hull mask; the row itself is spawned at one place further down.
void wreck_UpdateSinkingShip(dcb* o)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    alarmsAfter496(o);
    GameVector& p = o->pos.pos;
    const Fixed16 water = sky_WaterLevel;
    const Fixed16 radius = o->huskModel ? o->huskModel->header.radius : 0;
    const bool topWasUnder = p.z + radius < water;
    const bool stopped = driftOn(o, 0.995f);
    rebuildMatrix(o);
    deckFires(o, true);
    const uint32_t now = game_StartSettings.updateNumber;
    const Fixed16 ground = polytrn_GetHeight(p.x, p.y);
    const bool deep = water - ground > 10 * kUnit;
    uint32_t hull = 0;
    if (stopped) {
        const bool listing = wreck_TargetRoll(o) != 0;
        // The alarms and the horn survive only while the ship lists with its origin no more than a
        // unit under the surface. The removal is repeated on each later update.
        if (!(listing && p.z >= water - kUnit)) {
            debris_RemoveObjectSound(o, "SHIP_GNRLALARM");
            debris_RemoveObjectSound(o, "SHIP_FIREALARM");
            debris_RemoveObjectSound(o, "SHIP_HORN");
        }
        if (listing) {
            // The horn joins only after the alarms have started, so a ship that stops early lists
            // without it until then.
            if ((wreck_Bits(o) & SHIP_ALARMS) && !(wreck_Bits(o) & SHIP_HORN)) {
                wreck_Bits(o) |= SHIP_HORN;
                debris_AddObjectSound(12, 18, "SHIP_HORN", o);
            }
            soundsOnce(o, SHIP_LISTING_SOUNDS,
                       {{"SHIP_WATERFLOW", {2, 3}}, {"SHIP_CREAK", {5, 8}}, {"SHIP_GURGLE", {3, 6}}});
            rollStep(o);
            hull = 0x30001;
        } else {
            soundsOnce(
                o, SHIP_LISTED_SOUNDS,
                {{"SHIP_WATERFLOW", {2, 3}}, {"SHIP_GURGLE", {2, 4}}, {"SHIP_CRUSH", {3, 6}}, {"SHIP_CREAK", {3, 6}}});
            if (!deep) {
                o->velocity.z -= 10;
                hull = 0x10000;
            } else {
                playOnce(o, SHIP_HEELED, "SHIP_HEEL");
                if (o->pos.ang[1] < 0x40000000u)
                    playOnce(o, SHIP_PITCHING, "SHIP_HEEL");
                if (!pitchStep(o)) {
                    hull = 0x10001;
                } else {
                    if (!(wreck_Bits(o) & SHIP_SINKING_SOUNDS)) {
                        wreck_Bits(o) |= SHIP_SINKING_SOUNDS;
                        debris_RemoveObjectSound(o, "SHIP_CRUSH");
                        debris_RemoveObjectSound(o, "SHIP_CREAK");
                        debris_AddObjectSound(2, 4, "SHIP_CRUSH", o);
                        debris_AddObjectSound(2, 4, "SHIP_WATERSUCK", o);
                    }
                    o->velocity.z -= 10;
                    const bool late = now - o->destroyTime > 62;
                    // In the first 62 updates after the destruction this comes every eighth
                    // update; later it comes on every update for 32 out of each 64.
                    if ((late && (now & 0x20u)) || (!late && (now & 7u) == 7u))
                        spawn("Effect_Boatexp_Bub2s", atWater(p));
                    if ((now & 7u) == 7u)
                        spawn("Effect_Boatexp_Bubs", atWater(p));
                }
            }
        }
    }
    // Every eighth update, and not at all while the ship still drifts, since the mask is 0 then.
    if (hull && (now & 7u) == 7u)
        wreck_SpawnHullRow(o, "Effect_BoatExp_BubM", radius / 2, hull, water);
    if (!topWasUnder && p.z + radius < water) {
        playNamed("SHIP_GONE", &p, o);
        wreck_Bits(o) = 0;
        debris_RemoveObjectSounds(o);
    }
    if (!deep) {
        if (p.z <= ground) {
            spawn("Effect_Boatexp_Lastbubs", atWater(p));
            debris_RemoveObjectSounds(o);
            p.z = ground;
            o->update = nullptr;
            o->tick = nullptr;
        }
    } else if (p.z + radius < ground) {
        // The last bubbles and the end of the sounds belong before the removal, which only the
        // owner of the simulation carries out.
        spawn("Effect_Boatexp_Lastbubs", atWater(p));
        debris_RemoveObjectSounds(o);
        if (net_OwnsSimulation)
            server_RemoveObject(o);
    }
}

void wreck_UpdateListing(dcb* o)
{
    if (!o)
        return;
    o->prevPos = o->pos;
    alarmsAfter496(o);
    GameVector& p = o->pos.pos;
    const bool stopped = driftOn(o, 0.995f);
    rebuildMatrix(o);
    deckFires(o, false);
    if (!stopped)
        return;
    if ((game_StartSettings.updateNumber & 7u) == 7u)
        spawn("Effect_Boatexp_Bubs", atWater(p));
    // This ship does not sink. It lists until rollStep sets the target to 0, and the following
    // update takes the path below and ends the motion with the ship still afloat.
    if (wreck_TargetRoll(o) != 0) {
        if (!(wreck_Bits(o) & SHIP_HORN)) {
            wreck_Bits(o) |= SHIP_HORN;
            debris_AddObjectSound(12, 18, "SHIP_HORN", o);
        }
        rollStep(o);
        return;
    }
    spawn("Effect_Boatexp_Lastbubs", atWater(p));
    o->update = nullptr;
    o->tick = nullptr;
    debris_RemoveObjectSounds(o);
}

// The same two motions as in wreck_UpdateFalling: 334 more fall per update in the air, a fixed
// slow sinking under water. Only the first two angles turn; the caller deals with ground and water
// surface.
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
    // Read before the move, so the splash comes once, on the update that crosses the surface.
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
        // Zeroing the piece removes its model and its update as well, which takes it out of use
        // without a landing blast.
        if (at.z <= ground)
            std::memset(static_cast<void*>(p), 0, sizeof *p);
        return;
    }
    if (at.z < ground) {
        if (p->bounces > 0) {
            --p->bounces;
            // The spin is halved as a signed number. As an unsigned one, a small backward turn
            // such as -256 would become a fast forward turn.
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
        // No bounce is left. Sound, effect and blast all read the place through a reference into
        // the piece, so they have to come before it is cleared.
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
            // The piece stops moving but keeps its model, so it stays visible where it landed.
            p->update = nullptr;
        } else {
            std::memset(static_cast<void*>(p), 0, sizeof *p);
        }
        return;
    }
    // Reached only in the air, neither under water nor in contact with the ground: the trail moves
    // along with the piece.
    part_SetEffectPos(p->effect, &at, nullptr);
}
