// Rounds: the pool of 512, firing, the flight step and the hit handlers.
#include "world/rounds/round.h"

#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/platform/null.h"
#include "mission/events/trigger.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/gsys/light.h"
#include "render/models/model_channel.h"
#include "render/world/render.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/player.h"
#include "world/rounds/blast.h"
#include "world/rounds/decoy.h"
#include "world/rounds/impact.h"
#include "world/rounds/roundray.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Carries projectiles through a fixed array of slots, from the shot to the end of their flight.
// Firing takes the next slot in a ring and fills it; the update pass then steps each live slot,
// finds a contact along that step's path and hands it to the handler for what was struck. Handlers
// share one signal: a thinkDelay of 0 or less means the round is over, while g_live alone tells
// whether a slot is in use. Explosive ammunition does no blast here but queues a kill zone event,
// and the latest hit is kept in one shared record.
uint16_t& round_IdentityWord = net_ForcedRoundId;

namespace {

dcb g_slots[ROUND_SLOTS];
// Read four at a time by the update pass: one byte a slot, in slot order.
alignas(4) uint8_t g_live[ROUND_SLOTS];
// Advanced before use, so after start-up the first round goes into slot 1 and slot 0 is reached
// when the ring wraps.
int32_t g_lastSlot;
uint32_t g_localId;
LastHit g_lastHit;

constexpr uint32_t kFxHit = 0xC0000200u, kFxQuiet = 0xC0000000u;
enum : int32_t {
    FX_PLAYER = 2,
    FX_ZIP = 3,
    // A base, not a single code: the surface number is added to it. Surface 7 gives 11 and surface
    // 19 gives 23, the same values as FX_WATER and FX_FLESH, so these constants must move
    // together.
    FX_SURFACE = 4,
    FX_DIRT = 5,
    FX_WATER = 11,
    FX_FLESH = 23,
};
enum : uint32_t { SURFACE_GLASS = 15 };

int32_t slotOf(const dcb* r)
{
    const std::ptrdiff_t i = r - g_slots;
    return i >= 0 && i < ROUND_SLOTS ? static_cast<int32_t>(i) : -1;
}

// The index is stored unsigned and compared as signed, so a value with the top bit set turns
// negative and gives null like one past the end. Callers treat null as a round that can't be
// handled.
const AmmoDef* ammoOf(const dcb* r)
{
    return static_cast<int32_t>(r->ammo) >= 0 && static_cast<int32_t>(r->ammo) < ammodef_Count()
        ? ammodef_Get(static_cast<int32_t>(r->ammo))
        : nullptr;
}

bool hasUpdate(const dcb* r) { return r->update && r->update != &null_Proc<dcb*>; }

// One rule for every handler: armed once the age has reached the arming age.
bool armed(const dcb* r, const AmmoDef* a) { return r->deathAnim - r->thinkDelay >= a->armAge; }

bool teamSparing() { return net_MultiplayerGame && (game_StartSettings.optionWord & 0x200); }

// The index is shifted by one so that 0 can mean no attacker: index 5 is stored as 6, a null
// object as 0.
uint32_t attackerWord(const dcb* o)
{
    const int32_t i = o ? dcb_Index(o) : -1;
    return static_cast<uint32_t>(i + 1);
}

void play(const AmmoDef* a, int32_t code, RoundRay* ray, dcb* hit, Fixed16 x, Fixed16 y, Fixed16 z, uint32_t flags)
{
    ImpactFx fx{ray, hit, {x, y, z}, flags};
    ammodef_PlayImpact(a, code, &fx);
}

// Copies position, angles and owner into the event, because callers may free the round straight
// afterwards. A null hit means that no object is named as directly struck. The point is the
// round's stored position, which round_Update moves on after the handler has returned.
void queueKillZone(const dcb* r, const AmmoDef* a, dcb* hit)
{
    ImpactEvent e{};
    e.point = r->pos.pos;
    std::memcpy(e.ang, r->pos.ang, sizeof e.ang);
    e.kind = a->killZoneType;
    e.ammo = a;
    e.owner = r->user;
    e.hit = hit;
    (void)impact_Append(&e);
}

// Both direction and distance are Fixed16, so the product is widened to 64 bits and shifted back:
// a component of 0x8000 (0.5) over 0x20000 (2.0) adds 0x10000 (1.0).
GameVector along(const GameVector& p, const GameVector& dir, int64_t t)
{
    return {static_cast<int32_t>(p.x + ((int64_t(dir.x) * t) >> 16)),
            static_cast<int32_t>(p.y + ((int64_t(dir.y) * t) >> 16)),
            static_cast<int32_t>(p.z + ((int64_t(dir.z) * t) >> 16))};
}

// Squares summed without overflow (each component below 2^31).
uint64_t speedSquared(const GameVector& v)
{
    // The value is widened before llabs, so even INT32_MIN has a magnitude. The worst sum, 3 *
    // 2^62, still fits an unsigned 64-bit result.
    auto sq = [](int32_t c) { return uint64_t(std::llabs(c)) * uint64_t(std::llabs(c)); };
    return sq(v.x) + sq(v.y) + sq(v.z);
}

int64_t fpuRound(double v) { return std::llround(v); }

// A fresh slot: the next after the last one used, a live round there ended first.
dcb* makeRound()
{
    uint32_t id;
    // 0xFFFF means that no id is imposed, so one is built from the client slot above a 9-bit
    // counter: slot 3 with counter 5 gives 0x605. The counter wraps after 512 rounds and ids then
    // repeat. Any other value is taken as the id as it stands.
    if (round_IdentityWord == 0xFFFF) {
        g_localId = (g_localId + 1) & 511;
        id = (uint32_t(client_LocalSlot) << 9) | g_localId;
    } else {
        id = round_IdentityWord;
    }
    g_lastSlot = (g_lastSlot + 1) % ROUND_SLOTS;
    dcb* r = &g_slots[g_lastSlot];
    // The oldest round gives way; its effect and light must not outlive it.
    if (g_live[g_lastSlot])
        round_Free(r);
    // Must follow round_Free, which still needs the old effect and light handles. Everything the
    // firing code leaves unset, such as update, effect, light and item, relies on being zero from
    // here.
    std::memset(r, 0, sizeof *r);
    r->netId = id & 0xFFFF;
    dcb_MarkNew(r);
    g_live[g_lastSlot] = 1;
    return r;
}

// Sine and cosine carry 22 fraction bits, so each product is shifted back by 22 before the next
// factor. Yaw turns within x and y, pitch lifts towards z; with both at zero the whole speed lies
// along +x. The low 16 bits of the angles are dropped.
void setVelocity(dcb* r, BinAngle yaw, BinAngle pitch, int32_t speed)
{
    Fixed22 sy, cy, sp, cp;
    math_SinCos(yaw & 0xFFFF0000u, &sy, &cy);
    math_SinCos(pitch & 0xFFFF0000u, &sp, &cp);
    r->velocity.x = static_cast<int32_t>((((int64_t(cy) * cp) >> 22) * speed) >> 22);
    r->velocity.y = static_cast<int32_t>((((int64_t(sy) * cp) >> 22) * speed) >> 22);
    r->velocity.z = static_cast<int32_t>((int64_t(sp) * speed) >> 22);
}

// Gives the Fixed16 distance covered in one update, since the flight step adds the velocity once
// per call: 620 becomes 0xA0000, or 10.0.
int32_t speedOf(const AmmoDef* a) { return static_cast<int32_t>((int64_t(a->velocity) << 16) / 62); }

// The fields every round of the ammunition takes from its origin and shooter.
void fillCommon(dcb* r, const Placement* origin, dcb* shooter, int32_t ammo, const AmmoDef* a)
{
    // A shooter flagged as on a building passes AMMO_NOCOLLIDE to the round, the flag by which the
    // flight step leaves out the terrain test and the check for being below ground.
    r->classFlags = a->flags | (shooter && (shooter->flags & DCB_ONBUILDING) ? AMMO_NOCOLLIDE : 0u);
    r->pos.pos = origin->pos;
    r->user = shooter;
    // Life left in updates. It counts down from here, and armed() subtracts it to find the round's
    // age.
    r->thinkDelay = a->maxAge;
    round_MaxAge(r) = a->maxAge;
    r->ammo = static_cast<uint32_t>(ammo);
    round_BulletRadius(r) = a->radius;
    round_BulletMass(r) = static_cast<uint32_t>(a->mass);
    if (shooter)
        std::memcpy(r->contact, shooter->contact, sizeof r->contact);
}

void markShooter(dcb* shooter, const AmmoDef* a)
{
    if (a->flags & AMMO_MUZZLE1)
        shooter->flags |= 0x800;
    if (a->flags & AMMO_MUZZLE2)
        shooter->flags |= 0x1000;
    if (!(a->flags & AMMO_SILENCED))
        shooter->flags |= 0x4000;
    shooter->flags |= 0x8000000;
}

// A spread in Fixed16 degrees as a BinAngle deviation of either sign.
int32_t deviation(Fixed16 spread)
{
    // 11930464 is 2^32 / 360, one degree as a BinAngle. With a spread of 1.0 degree and a first
    // draw of 32768 the result is 5965232, half a degree; bit 15 of a second draw picks the sign.
    const float f = static_cast<float>(spread) * 11930464.0f / 65536.0f;
    const float r1 = static_cast<float>(math_Random()) / 65536.0f;
    int32_t d = static_cast<int32_t>(r1 * f);
    if (math_Random() & 0x8000)
        d = -d;
    return d;
}

// Shotgun path: the spread is fixed here and ignores both the weapon's and the ammunition's error.
// Pellets get no item, light, team or tracer colour. The slot of the last pellet is returned, and
// the shooter is marked once for the whole shot.
int32_t firePellets(const Placement* origin, dcb* shooter, int32_t ammo, const AmmoDef* a)
{
    int32_t n = a->spreadCount;
    if (n > 32)
        n = 32;
    else if (n == 0)
        n = 1;
    int32_t last = -1;
    const int32_t speed = speedOf(a);
    for (int32_t i = 0; i < n; i++) {
        dcb* r = makeRound();
        // A draw of 0 gives -32768 << 11 = -67108864; the quarter plus the half taken below leave
        // -50331648, about -4.2 degrees. The shift is done unsigned because the value may be
        // negative.
        const int32_t d1 = static_cast<int32_t>(uint32_t(math_Random() - 32768) << 11);
        const int32_t d2 = static_cast<int32_t>(uint32_t(math_Random() - 32768) << 11);
        const BinAngle yaw = (origin->ang[0] & 0xFFFF0000u) + static_cast<uint32_t>((d1 >> 2) + (d1 >> 1));
        const BinAngle pitch = (origin->ang[1] & 0xFFFF0000u) + static_cast<uint32_t>((d2 >> 2) + (d2 >> 1));
        setVelocity(r, yaw, pitch, speed);
        fillCommon(r, origin, shooter, ammo, a);
        // A pellet keeps the origin's angles although its velocity deviates, whereas a single
        // round from round_Fire stores the deviated ones.
        r->pos.ang[0] = origin->ang[0];
        r->pos.ang[1] = origin->ang[1];
        round_FreshMark(r) = 0;
        last = slotOf(r);
    }
    if (shooter)
        markShooter(shooter, a);
    return last;
}

uint32_t tracerColour(uint8_t team)
{
    switch (team) {
    case 1:
        return 0xB9A0A0FFu;
    case 2:
        return 0xB9FFA0A0u;
    case 3:
        return 0xB9FFFF00u;
    case 4:
        return 0xB9FF027Fu;
    default:
        return 0xFFFFFFFFu;
    }
}

// The result is the Fixed16 energy that round_Penetrate takes off. 0 means no slowing, not a free
// passage: whether the round stops is decided in round_DamageObject, whose soft surfaces are the
// same five numbers, so keep both lists in step.
Fixed16 penetrationEnergy(uint32_t surface)
{
    switch (surface) {
    case 19:
    case 15:
        return 0x140000; // flesh, glass: 20.0
    case 16:
    case 17:
    case 7:
        return 0x40000; // cloth, foliage, water: 4.0
    default:
        return 0;
    }
}

} // namespace

dcb* round_GetSlots() { return g_slots; }

// The range test comes first and guards the array read. A freed slot keeps its old contents, so
// this flag, not the slot's fields, tells whether a round exists.
int32_t round_IsLive(int32_t slot) { return slot >= 0 && slot < ROUND_SLOTS && g_live[slot] ? 1 : 0; }

// Returns the slot used, or -1. An instant kill zone also returns -1, although the shot took
// effect, because no round flies; callers can't read -1 as a plain failure.
int32_t round_Fire(const Placement* origin, dcb* shooter, int32_t ammo, const WeaponDef* def, int32_t scoped)
{
    if (!origin || ammo < 0 || ammo >= ammodef_Count())
        return -1;
    const AmmoDef* a = ammodef_Get(ammo);
    if (!a)
        return -1;
    if (a->flags & AMMO_INSTANTKILLZONE) {
        ImpactEvent e{};
        e.point = origin->pos;
        std::memcpy(e.ang, origin->ang, sizeof e.ang);
        e.kind = a->killZoneType;
        e.ammo = a;
        e.owner = shooter;
        (void)impact_Append(&e);
        return -1;
    }
    if (a->flags & AMMO_SHOTGUN)
        return firePellets(origin, shooter, ammo, a);

    // Without a weapon the ammunition's own error applies. ROUND_NO_SPREAD is a marker that is
    // compared and not read through, so its test must stay ahead of any access to def. Weapon
    // errors apply to shooters flagged DCB_NETPLAYER; unscoped fire deviates when the option bit
    // for the current game mode is set.
    Fixed16 spread = 0;
    if (!def) {
        spread = a->error;
    } else if (def != ROUND_NO_SPREAD && shooter && (shooter->flags & DCB_NETPLAYER)) {
        const uint32_t hipBit = net_MultiplayerGame ? 0x2000u : 0x4000u;
        if (scoped)
            spread = def->errorUp;
        else if (game_StartSettings.optionWord & hipBit)
            spread = def->errorHip;
    }
    BinAngle yaw = origin->ang[0], pitch = origin->ang[1];
    // Yaw and pitch deviate independently. With no spread the random generator isn't called here
    // at all, so its sequence stays as it was.
    if (spread) {
        yaw += static_cast<uint32_t>(deviation(spread));
        pitch += static_cast<uint32_t>(deviation(spread));
    }

    dcb* r = makeRound();
    setVelocity(r, yaw, pitch, speedOf(a));
    fillCommon(r, origin, shooter, ammo, a);
    r->pos.ang[0] = yaw;
    r->pos.ang[1] = pitch;
    round_FreshMark(r) = 1;
    r->team = shooter ? shooter->team : 0;
    if (a->itemIndex > 0) {
        r->item = static_cast<uint32_t>(a->itemIndex);
        // A nonzero result is taken as failure: the item number is cleared and the round flies on
        // without item or loop sound.
        if (items_BindObject(r) != 0) {
            r->item = 0;
        } else if (r->itemDef && r->itemDef->loopSet[0]) {
            // The request holds addresses inside the slot, which will later serve another round.
            // round_Free therefore calls sound_ForgetObject for a round with an item definition.
            LoopRequest loop{r, r->itemDef->loopSet[0], &r->pos.pos, &r->velocity, 15, 0xFF, 0x10000, 0xFFFF};
            sound_AttachLoop(&loop);
        }
    }
    if (shooter) {
        r->tracerColour = tracerColour(shooter->team);
        markShooter(shooter, a);
        if (shooter->itemDef && shooter->itemDef->type == ITEM_PERSON)
            shooter->prevPos.ang[2] += 0x4000000;
    }
    // The light starts half its radius above the origin; the first flight step that runs to its
    // end puts it at the round's own position.
    if (a->moveLightRadius) {
        GameVector at = origin->pos;
        at.z += a->moveLightRadius / 2;
        r->light = light_Create(&at, a->moveLightRadius, a->moveLightColour, 1, -1);
    }
    return slotOf(r);
}

// No fragment ammunition is configured, so blasts throw no fragments.
int32_t round_FireFragment(const Placement*, dcb*, int32_t) { return -1; }

// Live rounds are freed one by one before the arrays are cleared, since the memset alone would
// lose the handles of their effects, lights and sounds. The ring position and the id counter carry
// on.
int32_t round_ResetAll()
{
    for (int32_t i = 0; i < ROUND_SLOTS; i++)
        if (g_live[i])
            round_Free(&g_slots[i]);
    std::memset(g_slots, 0, sizeof g_slots);
    std::memset(g_live, 0, sizeof g_live);
    g_lastHit = LastHit{};
    decoy_Reset();
    impact_ResetQueue();
    return 0;
}

// Ammunition, user, position and velocity stay in the slot, because handlers go on reading the
// round after it has been freed, for instance when round_Penetrate ends it in the middle of
// round_HitObject. A handler may then call this again for the same slot. Pointers outside the pool
// are ignored.
void round_Free(dcb* r)
{
    const int32_t slot = slotOf(r);
    if (slot < 0)
        return;
    if (r->effect)
        part_StopAttached(r);
    decoy_Release(r);
    if (r->light) {
        light_Free(r->light);
        r->light = 0;
    }
    if (r->itemDef)
        sound_ForgetObject(r);
    dcb_ClearNew(r);
    g_live[slot] = 0;
    // Lets code further up the call chain see that the round is over: the handlers' closing checks
    // and the trail spawn both test this value.
    r->thinkDelay = 0;
}

void round_UpdateAll()
{
    // The four flags are copied before any of the group runs. A round ended by an earlier one in
    // its group is still passed on, and round_Update's own g_live test drops it. A round born into
    // the current group waits for the next pass. ROUND_SLOTS must be a multiple of 4.
    for (int32_t g = 0; g < ROUND_SLOTS / 4; g++) {
        uint32_t word;
        std::memcpy(&word, &g_live[g * 4], sizeof word);
        if (!word)
            continue;
        uint8_t bytes[4];
        std::memcpy(bytes, &word, sizeof bytes);
        for (int32_t k = 0; k < 4; k++)
            if (bytes[k])
                round_Update(&g_slots[g * 4 + k]);
    }
    decoy_Age();
}

// Freed slots are searched too, as their ids remain, and id 0 matches a cleared slot. With
// duplicate ids the lowest slot wins. A caller that needs a round in flight must also check
// round_IsLive.
dcb* round_FindById(uint32_t id)
{
    for (dcb& r : g_slots)
        if (r.netId == id)
            return &r;
    return nullptr;
}

LastHit* round_GetLastHit() { return &g_lastHit; }

// Damage, part and struck object are left at their defaults, so a terrain hit names no object;
// round_DamageObject sets them afterwards. The round pointer refers to a pool slot that may be
// reused later.
void round_FillLastHit(const dcb* r, LastHit* b)
{
    *b = LastHit{};
    b->pos = r->pos.pos;
    std::memcpy(b->ang, r->pos.ang, sizeof b->ang);
    b->velocity = r->velocity;
    std::memcpy(b->spin, r->spin, sizeof b->spin);
    b->round = const_cast<dcb*>(r);
    b->shooter = r->user;
}

void round_Update(dcb* r)
{
    const int32_t slot = slotOf(r);
    if (slot < 0 || !g_live[slot])
        return;
    const AmmoDef* a = ammoOf(r);
    if (!a || r->thinkDelay <= 0) {
        round_Free(r);
        return;
    }
    round_FreshMark(r) &= ~1u;
    // A reference, not a copy: the AMMO_IGNORE that round_HitTerrain sets on a resting grenade
    // must be visible further down in this same step.
    uint32_t& flags = round_Flags(r);
    if (flags & ROUND_DETONATE) {
        if (a->killZoneType) {
            queueKillZone(r, a, nullptr);
            play(a, FX_SURFACE, nullptr, nullptr, r->pos.pos.x, r->pos.pos.y, r->pos.pos.z, kFxHit);
        }
        round_Free(r);
        return;
    }
    // The callback does all the moving, so the flight and contact tests below are skipped. It may
    // free the round, hence the g_live test before the life is counted down.
    if (flags & AMMO_USEOWNMOVE) {
        if (hasUpdate(r)) {
            r->update(r);
            obj_BuildingContacts(r);
        }
        if (g_live[slot] && --r->thinkDelay <= 0)
            round_Free(r);
        return;
    }
    if (hasUpdate(r)) {
        r->update(r);
        if (!g_live[slot])
            return;
    }
    // A resting round just ages. A thrown grenade goes off early: with 12 left it drops to 11 and
    // waits, with 11 it drops to 10, plays its effect and is freed.
    if (flags & AMMO_IGNORE) {
        if (--r->thinkDelay > 10 || !(flags & AMMO_TGRENADE))
            return;
        play(a, FX_DIRT, nullptr, nullptr, r->pos.pos.x, r->pos.pos.y, r->pos.pos.z, kFxHit);
        obj_BuildingContacts(r);
        round_Free(r);
        return;
    }
    if (!(flags & AMMO_NOCOLLIDE) && r->pos.pos.z < -65536) {
        round_Free(r);
        return;
    }
    const int64_t speed = fpuRound(std::sqrt(static_cast<double>(speedSquared(r->velocity))));
    if (r->pos.pos.z < sky_WaterLevel && speed < 0x4000) {
        r->thinkDelay = 0;
        r->item = 0;
    }
    // Without motion there is no direction and the division below would be by zero. The downward
    // pull gives the next step a velocity to work with.
    if (speed == 0) {
        r->velocity.z -= 167;
        r->thinkDelay--;
        return;
    }
    // Turns the velocity into a Fixed16 unit vector with one division. At speed 0x20000 (2.0) inv
    // is 0x8000, and a component of 0x20000 becomes 0x10000, or 1.0.
    const int64_t inv = (int64_t(1) << 32) / speed;
    const GameVector dir{static_cast<int32_t>((r->velocity.x * inv) >> 16),
                         static_cast<int32_t>((r->velocity.y * inv) >> 16),
                         static_cast<int32_t>((r->velocity.z * inv) >> 16)};
    const GameVector start = r->pos.pos;
    const int64_t ez = int64_t(start.z) + r->velocity.z;
    if (ez < -16000LL * 65536) {
        round_Free(r);
        return;
    }
    const GameVector end{static_cast<int32_t>(int64_t(start.x) + r->velocity.x),
                         static_cast<int32_t>(int64_t(start.y) + r->velocity.y), static_cast<int32_t>(ez)};
    const Fixed16 length = static_cast<Fixed16>(std::min<int64_t>(speed, INT32_MAX));
    RoundRay ray;
    ray_InitRound(&ray, &start, &end, &dir, length);
    // The shooter, the object it uses and that object's parent are exempt, so a shot doesn't
    // strike its own source. Later tests work on copies of this ray and inherit the list; shrapnel
    // gets no exemption.
    if (!(flags & AMMO_SHRAPNEL) && r->user) {
        ray.skip[0] = r->user;
        ray.skip[1] = r->user->used;
        ray.skip[2] = r->user->used ? r->user->used->parent : nullptr;
    }

    enum class Kind { none, water, terrain, building, item, person } kind = Kind::none;
    int64_t best = length;
    RoundRay hit = ray;
    if (sky_WaterLevel != 0) {
        RoundRay w = ray;
        if (ray_HitWaterLevel(&w) == 0 && w.hitDistance < best) {
            kind = Kind::water;
            best = w.hitDistance;
        }
    }
    if (!(flags & AMMO_NOCOLLIDE) && !(r->flags & DCB_ONBUILDING)) {
        // Without a height array the test reports blocked and writes no contact: no terrain there.
        GameVector at{INT32_MIN, INT32_MIN, INT32_MIN};
        if (worldgfx_Intersect(&start, &end, &at) == 0 && at.x != INT32_MIN) {
            const int64_t dx = int64_t(at.x) - start.x, dy = int64_t(at.y) - start.y, dz = int64_t(at.z) - start.z;
            // Shifting the squares by 16 makes the root come out in 1/256 units. For offsets of
            // 3.0 and 4.0 it is 1280; adding 64 and shifting by 8 gives 0x54000, or 5.25, a
            // quarter unit past the contact.
            const int64_t h =
                fpuRound(std::sqrt(static_cast<double>(((dx * dx) >> 16) + ((dy * dy) >> 16) + ((dz * dz) >> 16))));
            best = (h + 64) << 8;
            const Fixed16 ground = polytrn_GetHeight(end.x, end.y);
            // The contact lies beyond this step, yet the step ends below ground, so the distance
            // is taken from the fall: from height 4.0 to 0.0 with ground at 1.0 it is three
            // quarters of the length. A drop of 0.1 or less uses the full length, which avoids
            // dividing by almost nothing.
            if (best > length && ground > end.z) {
                const int64_t drop = std::llabs(int64_t(end.z) - start.z);
                best = drop > 0x1999 ? (length * ((std::llabs(int64_t(ground) - start.z) << 16) / drop)) >> 16 : length;
            }
            kind = Kind::terrain;
        }
    }
    struct PoolTest {
        int32_t pool;
        Kind kind;
    };
    for (const PoolTest& p : {PoolTest{2, Kind::building}, PoolTest{1, Kind::item}}) {
        if (!dcb_Pools.pool[p.pool] || dcb_Pools.count[p.pool] <= 0)
            continue;
        RoundRay m = ray;
        // Strictly nearer is required, so on a tie the contact found earlier stands. Each pool
        // gets a fresh copy of the ray, and hit is replaced just when its contact wins.
        if (ray_HitModels(dcb_Pools.pool[p.pool], dcb_Pools.count[p.pool], &m, 1) == 0 && m.hitDistance < best) {
            hit = m;
            kind = p.kind;
            best = m.hitDistance;
        }
    }
    RoundRay work = ray;
    if (ray_HitPersons(&work, round_BulletRadius(r)) == 0 && work.hitDistance < best) {
        hit = work;
        kind = Kind::person;
        best = work.hitDistance;
    }

    GameVector next = end;
    bool rested = false;
    if (kind != Kind::none) {
        // The handler gets a point 1/64 unit short of the contact, in front of the surface. The
        // round itself is moved 1/64 beyond it below, so one that passes through doesn't begin its
        // next step before the same surface.
        const GameVector at = along(start, dir, best - 0x400);
        const bool wasResting = flags & AMMO_IGNORE;
        int32_t out = 0;
        switch (kind) {
        case Kind::terrain:
            round_HitTerrain(r, at.x, at.y, at.z);
            break;
        case Kind::building:
            round_HitObject(r, at.x, at.y, at.z, 1, &hit, &out, &dir);
            break;
        case Kind::item:
            round_HitObject(r, at.x, at.y, at.z, 2, &hit, &out, &dir);
            break;
        case Kind::person:
            round_HitPerson(r, at.x, at.y, at.z, &hit, &work, &out);
            break;
        case Kind::water:
            round_HitWater(r, at.x, at.y, at.z, &dir);
            break;
        case Kind::none:
            break;
        }
        next = along(start, dir, best + 0x400);
        // A thrown grenade that came to rest keeps the ground point it was laid on.
        rested = !wasResting && (flags & AMMO_IGNORE) && g_live[slot];
    }

    const uint32_t trail = a->moveEffect;
    // The trail starts with the first step the round survives. The life and g_live tests matter
    // because a round freed by its handler has already been through the effect cleanup, and
    // nothing would stop an effect spawned now.
    if (trail && !r->effect && r->thinkDelay > 0 && g_live[slot]) {
        SpawnRecord s{};
        s.flags = 1;
        s.effect = static_cast<EffectId>(trail);
        s.owner = r;
        s.pos = start;
        s.dir = r->velocity;
        r->effect = part_SpawnEffect(&s, 0);
    } else if (r->effect) {
        part_UpdateAttached(r);
    }
    if (!(flags & (AMMO_FGRENADE | AMMO_TGRENADE))) {
        const GameVector* l = sound_GetListener();
        if (l) {
            // 0x280000 is 40.0 units: a cheap box test around both ends of the step before the
            // projection in round_NearMiss.
            const bool nearX =
                std::llabs(int64_t(l->x) - start.x) < 0x280000 || std::llabs(int64_t(l->x) - next.x) < 0x280000;
            const bool nearY =
                std::llabs(int64_t(l->y) - start.y) < 0x280000 || std::llabs(int64_t(l->y) - next.y) < 0x280000;
            if (nearX && nearY)
                round_NearMiss(&ray, r);
        }
    }
    if (!rested)
        r->pos.pos = next;
    // Gravity and drag act after the move, so they show in the next step. A round with an update
    // callback gets neither, as its velocity is left to the callback.
    if (!hasUpdate(r) && !(flags & AMMO_NOGRAVITY)) {
        r->velocity.z -= (flags & AMMO_TGRENADE) && r->pos.pos.z <= sky_WaterLevel ? 20 : 167;
        round_ApplyDrag(r);
    } else if (!hasUpdate(r)) {
        round_ApplyDrag(r);
    }
    r->thinkDelay--;
    if (r->light)
        light_SetPosition(r->light, &r->pos.pos);
}

void round_HitTerrain(dcb* r, Fixed16 x, Fixed16 y, Fixed16 z)
{
    (void)z;
    const AmmoDef* a = ammoOf(r);
    if (!a)
        return;
    if (a->killZoneType) {
        if (!armed(r, a)) {
            round_Free(r); // a dud
            return;
        }
        queueKillZone(r, a, nullptr);
    }
    play(a, FX_SURFACE + polytrn_GetSurface(x, y), nullptr, nullptr, x, y, polytrn_GetHeight(x, y), kFxHit);
    worldgfx_AddScorch(x, y, a->scorchId);
    round_FillLastHit(r, &g_lastHit);
    if (!(round_Flags(r) & AMMO_TGRENADE)) {
        round_Free(r);
        return;
    }
    GameVector& v = r->velocity;
    const int64_t s = fpuRound(std::sqrt(static_cast<double>(
        ((int64_t(v.x) * v.x) >> 16) + ((int64_t(v.y) * v.y) >> 16) + ((int64_t(v.z) * v.z) >> 16))));
    // The bounce halves x and y, while z loses one and a half times itself and so turns round at
    // half strength: -2.0 becomes +1.0.
    v.x -= static_cast<int32_t>((int64_t(v.x) * 0x8000) >> 16);
    v.y -= static_cast<int32_t>((int64_t(v.y) * 0x8000) >> 16);
    v.z -= static_cast<int32_t>((int64_t(v.z) * 0x18000) >> 16);
    // The speed was measured before the bounce, in 1/256 units, so the limit is about 0.13 per
    // step. A positive z means that the grenade had been falling. The flags set here send later
    // updates into the resting branch.
    if (s < 33 && v.z > 0) {
        v = {0, 0, 0};
        r->pos.pos = {x, y, polytrn_GetHeightPoint(x, y)};
        round_Flags(r) |= AMMO_IGNORE | AMMO_NOGRAVITY;
    }
}

void round_HitObject(dcb* r, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind, RoundRay* seg, int32_t* out,
                     const GameVector* direction)
{
    if (out)
        *out = 0;
    const AmmoDef* a = ammoOf(r);
    if (!a || !armed(r, a)) {
        round_Free(r);
        return;
    }
    // The numbers cross over: kind 1, a building, lies in pool 2 and kind 2, an item, in pool 1.
    // This must match the pools searched in round_Update, because hitIndex counts within the pool
    // searched.
    const int32_t pool = kind == 1 ? 2 : 1;
    dcb* base = dcb_Pools.pool[pool];
    if (!base || seg->hitIndex >= static_cast<uint32_t>(DCB_POOL_SIZE[pool])) {
        round_Free(r);
        return;
    }
    dcb* o = base + seg->hitIndex;
    if (o->itemDef) {
        if (Aidata* ai = o->aidata) {
            ai->lastHitMotion = r->velocity;
            std::memcpy(ai->lastHitWords, r->spin, sizeof ai->lastHitWords);
        }
        // The round is slowed before the damage is dealt. If this uses up its energy the slot is
        // freed, yet effect and damage still follow from the data left in it.
        if (const Fixed16 e = penetrationEnergy(seg->surface))
            round_Penetrate(e, r);
        if (seg->surface == SURFACE_GLASS && !(o->flags & DCB_HUSK) && o->itemDef->type == ITEM_BUILDING) {
            const GameVector at{x, y, z};
            dcb_BreakGlassPart(o, static_cast<int32_t>(seg->hitNode), direction, &at);
            // One bit per node, modulo 32: node 33 sets bit 1, the same as node 1.
            o->brokenParts |= 1u << (seg->hitNode & 31);
        }
        play(a, FX_SURFACE + static_cast<int32_t>(seg->surface), seg, o, x, y, z, kFxHit);
        if (o == obj_Player)
            play(a, FX_PLAYER, seg, o, x, y, z, kFxHit);
    }
    // 1 means that the surface stops the round, whether or not any damage was done. An explosive
    // round that passes a soft surface queues nothing and flies on.
    if (round_DamageObject(r, o, seg) == 1) {
        r->thinkDelay = 0;
        if (a->killZoneType)
            queueKillZone(r, a, a->impactDamage ? o : nullptr);
    }
    if (r->thinkDelay <= 0)
        round_Free(r);
}

void round_HitPerson(dcb* r, Fixed16 x, Fixed16 y, Fixed16 z, RoundRay* seg, RoundRay*, int32_t* out)
{
    if (out)
        *out = 0;
    const AmmoDef* a = ammoOf(r);
    dcb* pool = dcb_Pools.pool[0];
    if (!a || !pool || seg->hitIndex >= static_cast<uint32_t>(DCB_POOL_SIZE[0])) {
        round_Free(r);
        return;
    }
    dcb* p = pool + seg->hitIndex;
    // Armed as the round was when it struck: the damage below ends its life, which would make any round armed.
    const bool armedAtHit = armed(r, a);
    if (r->thinkDelay > 0 && !(round_Flags(r) & AMMO_IGNOREDMG) && round_DamageObject(r, p, seg) == 1)
        r->thinkDelay = 0;
    // Ammunition without a kill zone may pass through a person at a cost of 20.0, the table's
    // value for flesh. Explosive ammunition ends here in any case, but queues its kill zone only
    // if it was armed on contact.
    if (!a->killZoneType)
        round_Penetrate(0x140000, r);
    play(a, p == obj_Player ? FX_PLAYER : FX_FLESH, seg, p, x, y, z, kFxHit);
    if (a->killZoneType) {
        if (armedAtHit)
            queueKillZone(r, a, a->impactDamage ? p : nullptr);
        r->thinkDelay = 0;
    }
    if (r->thinkDelay <= 0)
        round_Free(r);
}

void round_HitWater(dcb* r, Fixed16 x, Fixed16 y, Fixed16 z, const GameVector* direction)
{
    const AmmoDef* a = ammoOf(r);
    r->thinkDelay = 0;
    if (!a) {
        round_Free(r);
        return;
    }
    uint32_t fx = kFxHit;
    if (a->killZoneType) {
        // The life has just been set to 0, so the age can't be used. Ammunition that can arm
        // within its life goes off in water however early it lands.
        if (a->armAge < a->maxAge)
            queueKillZone(r, a, nullptr);
        fx = kFxQuiet;
    }
    const GameVector splash = along({x, y, z}, *direction, 0x6000);
    const int shift = (round_Flags(r) & AMMO_TGRENADE) && splash.z < sky_WaterLevel ? 4 : 3;
    r->velocity = {r->velocity.x >> shift, r->velocity.y >> shift, r->velocity.z >> shift};
    play(a, FX_WATER, nullptr, nullptr, splash.x, splash.y, splash.z, fx);
    round_Flags(r) |= AMMO_IGNOREDMG;
    round_Free(r);
}

// The result tells whether the round stops (1) or goes on (0), not whether it hurt anything. A
// spared team mate stops the round with no loss of health, after the mission events have been
// noted.
int32_t round_DamageObject(dcb* r, dcb* o, const RoundRay* seg)
{
    const AmmoDef* a = ammoOf(r);
    if (!o->itemDef || !a)
        return 0;
    const ItemDef* item = o->itemDef;
    int32_t damage = a->impactDamage;
    // Armour is a threshold, not a reduction: against 30, a damage of 25 becomes 0 and one of 40
    // stays 40. The value 0xFFFF lets nothing through. The doubling below comes later, so it can't
    // lift a hit over the armour.
    if (static_cast<uint16_t>(item->armour1) == 0xFFFF || damage < item->armour1 || o->spawnProtect)
        damage = 0;
    if (seg->hitNode == 14) {
        damage *= 2;
        if (damage && (o->flags & DCB_NETPLAYER))
            o->flags |= 0x8000;
    }
    dcb* user = r->user;
    if (user) {
        event_NoteGroupHitGroup(user->group, o->group);
        event_NoteObjectHitGroup(user->missionId, o->group);
        event_NoteGroupHitObject(user->group, o->missionId);
        event_NoteObjectHitObject(user->missionId, o->missionId);
        if (teamSparing() && user->team == o->team)
            return 1;
    }
    // Decided before health is reduced: health must still be at least 1 and no more than the
    // damage, so a body already at 0 isn't counted again.
    if (o->hp >= 1 && o->hp <= damage && !o->spawnProtect) {
        // Kills are scored where they are decided; a client only shows the hit.
        if (!(o->flags & (DCB_DEAD | DCB_HUSK)) && net_OwnsSimulation)
            server_RecordHit(user, o);
        if (net_OwnsSimulation && (o->flags & DCB_NETPLAYER)) {
            o->lastAttacker = attackerWord(user);
            if (o->event)
                o->event(o, 4, 0);
        }
    }
    // Health is 16 bits wide and may go below zero. Without the limit, -30000 less 10000 would
    // wrap to +25536 and look alive.
    if (net_OwnsSimulation && damage)
        o->hp = static_cast<int16_t>(std::max<int32_t>(o->hp - damage, INT16_MIN));
    round_FillLastHit(r, &g_lastHit);
    g_lastHit.damage = damage;
    g_lastHit.hitPart = static_cast<int32_t>(seg->hitNode);
    g_lastHit.hit = o;
    if (!(item->attrib & ATTR_EWEAP))
        o->lastAttacker = attackerWord(user);
    if (o->event)
        o->event(o, 1, 0);
    if (o == obj_Player && !(o->flags & DCB_DEAD) && damage)
        player_HurtFlash();
    // Glass is soft as well: it is in the penetration table, and a round goes on through a pane.
    switch (seg->surface) {
    case 7:
    case 15:
    case 16:
    case 17:
    case 19:
        return 0;
    default:
        return 1;
    }
}

// Works on mass times speed squared, without the half. Mass 1.0 at speed 10.0 has 100.0; taking
// off 20.0 leaves 80.0, so the velocity is scaled by about 0.894 and keeps its direction. If
// nothing is left the round is freed, except a thrown grenade, which keeps its velocity. The mass
// test also guards the division further down.
void round_Penetrate(Fixed16 energy, dcb* r)
{
    if (!energy)
        return;
    const int64_t mass = static_cast<int32_t>(round_BulletMass(r));
    const uint64_t v2 = speedSquared(r->velocity);
    const int64_t e = (mass * static_cast<int64_t>(v2 >> 16)) >> 16;
    if (e - energy <= 0 || mass <= 0) {
        if (!(round_Flags(r) & AMMO_TGRENADE))
            round_Free(r);
        return;
    }
    const int64_t before = fpuRound(std::sqrt(static_cast<double>(v2 >> 16))) << 8;
    const int64_t after = fpuRound(std::sqrt(static_cast<double>(((e - energy) << 16) / mass))) << 8;
    if (before == 0) {
        round_Free(r);
        return;
    }
    const int64_t factor = (after << 16) / before;
    r->velocity.x = static_cast<int32_t>((r->velocity.x * factor) >> 16);
    r->velocity.y = static_cast<int32_t>((r->velocity.y * factor) >> 16);
    r->velocity.z = static_cast<int32_t>((r->velocity.z * factor) >> 16);
}

void round_ApplyDrag(dcb* r)
{
    const AmmoDef* a = ammoOf(r);
    if (!a)
        return;
    const int64_t drag = a->drag;
    GameVector& v = r->velocity;
    if (r->pos.pos.z <= sky_WaterLevel) {
        v = {static_cast<int32_t>((v.x * drag) >> 16), static_cast<int32_t>((v.y * drag) >> 16),
             static_cast<int32_t>((v.z * drag) >> 16)};
        return;
    }
    // Drag is the Fixed16 share kept per step, applied to velocity plus wind, so motion settles
    // towards the negative of weather_Wind. With velocity 10, wind 2 and drag 0.5 the result is 12
    // * 0.5 - 2 = 4.
    const GameVector& w = weather_Wind;
    v.x = static_cast<int32_t>((((int64_t(v.x) + w.x) * drag) >> 16) - w.x);
    v.y = static_cast<int32_t>((((int64_t(v.y) + w.y) * drag) >> 16) - w.y);
    v.z = static_cast<int32_t>((((int64_t(v.z) + w.z) * drag) >> 16) - w.z);
}

void round_NearMiss(const RoundRay* s, dcb* r)
{
    const GameVector* l = sound_GetListener();
    const AmmoDef* a = ammoOf(r);
    if (!l || !a)
        return;
    // Projects the listener onto the path: t is the distance along it to the closest point. Below
    // 0 that point is behind the step; at the length or beyond it belongs to a later one.
    const int64_t t = (int64_t(l->x - s->start.x) * s->direction.x + int64_t(l->y - s->start.y) * s->direction.y +
                       int64_t(l->z - s->start.z) * s->direction.z) >>
        16;
    if (t < 0 || t >= s->length)
        return;
    const GameVector at = along(s->start, s->direction, t);
    play(a, FX_ZIP, nullptr, nullptr, at.x, at.y, at.z, kFxQuiet);
}

int32_t trcr_PoseCallback(dcb* r)
{
    if (!r)
        return 0;
    const int64_t speed = fpuRound(std::sqrt(static_cast<double>(speedSquared(r->velocity))));
    // Rises from 0 at speed 2114 to a cap of 65535; halfway, at 678614, it is 32767.
    const int32_t scale =
        speed < 2115 ? 0 : static_cast<int32_t>(std::min<int64_t>(((speed - 2114) << 16) / 1353001, 65535));
    const GameVector& eye = render_MainView.pos;
    const int32_t d = math_ApproxDistance(&eye, &r->pos.pos);
    int32_t width;
    if (d <= 0xA0000)
        width = 0;
    else if (d >= 0x5000000)
        width = 65535;
    else
        width = static_cast<int32_t>((int64_t(d - 0xA0000) << 16) / 0x5000000);
    // The names are looked up once, on the first call with a round. Index 0 is taken as not found
    // and the write is skipped.
    static const int32_t kScale = model_FindChannel("TRACER_SCALE"), kWidth = model_FindChannel("TRACER_WIDTH");
    if (kScale)
        model_ChannelValues[kScale] = scale;
    if (kWidth)
        model_ChannelValues[kWidth] = width;
    return width;
}
