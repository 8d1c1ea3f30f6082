// The impact queue and the reactions of persons, items and buildings to it.
#include "world/rounds/impact.h"

#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/player.h"
#include "world/rounds/blast.h"
#include "world/rounds/roundray.h"
#include "world/rounds/zone.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/charattr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr Fixed16 kUnit = 0x10000;

ImpactEvent g_queue[IMPACT_QUEUE_SIZE];
// Only the first g_count entries of g_queue are valid; emptying the queue sets this to 0 and
// leaves the old entries in place.
int32_t g_count;

bool multiplayerClient() { return net_MultiplayerGame && !net_OwnsSimulation; }

// Index + 1, so that 0 can mean nobody: object 0 is stored as 1.
uint32_t attackerWord(const dcb* o) { return static_cast<uint32_t>((o ? dcb_Index(o) : -1) + 1); }

bool isPerson(const dcb* o) { return o->itemDef && o->itemDef->type == ITEM_PERSON; }

bool behaviourIs(const dcb* o, const char* name)
{
    // The compare is limited to the size of the field, so a name that fills it without a
    // terminator is not read past its end.
    return o->itemDef && std::strncmp(o->itemDef->funcName, name, sizeof o->itemDef->funcName) == 0;
}

// Search and destroy: an objective of the owner's own team.
bool ownObjective(const dcb* o, const ImpactEvent* e)
{
    return e->owner && o->itemDef && (o->itemDef->attrib & ATTR_SND) && o->team == e->owner->team;
}

int16_t lowered(int16_t hp, int32_t damage)
{
    // Clamped, since a plain cast would wrap: -32000 less 1536 is -33536, which would come back as
    // +32000 and bring the object back to health.
    return static_cast<int16_t>(std::clamp<int32_t>(hp - damage, INT16_MIN, INT16_MAX));
}

BinAngle angleTo(int64_t dx, int64_t dy)
{
    // The factor is 2^31 / pi, which maps radians to a turn of 2^32. The result may be negative,
    // so it goes through int64_t before it wraps: -pi/2 becomes 0xC0000000. Converting a negative
    // double straight to an unsigned type is undefined.
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 683565275.5764316;
    return static_cast<BinAngle>(static_cast<uint32_t>(static_cast<int64_t>(a)));
}

// The side of the body the point lies on: 0 ahead, 1 right, 2 behind, 3 left.
int32_t sideOf(const dcb* o, const GameVector& q)
{
    const BinAngle a = angleTo(int64_t(q.x) - o->pos.pos.x, int64_t(q.y) - o->pos.pos.y);
    // Adding just under an eighth of a turn centres the quarters on the axes, and the top two bits
    // then number them: a relative angle of 0 gives 0, 0x40000000 gives 1, 0xC0000000 gives 3.
    // Height plays no part.
    return static_cast<int32_t>((a - o->pos.ang[0] + 0x1FFFFFFFu) >> 30);
}

// Line of fire from the object to the point, tried again half a unit higher.
bool blocked(dcb* o, const GameVector& q)
{
    // A copy, so raising the start of the line does not move the object.
    GameVector p = o->pos.pos;
    if (obj_LineOfFire(o, &p, nullptr, &q) >= 1)
        return false;
    p.z += 0x8000;
    return obj_LineOfFire(o, &p, nullptr, &q) < 1;
}

// Between 4.0 and 8.0 units a draw below 0x4000 picks the fire death, otherwise it is the grenade
// death. The random number is drawn only inside that band.
int32_t deathModeNear(Fixed16 d) { return d >= 4 * kUnit && d < 8 * kUnit && math_Random() < 0x4000 ? 3 : 2; }

// The object's hit points lowered by damage, with the scoring of a kill.
void hurt(dcb* o, const ImpactEvent* e, int32_t damage, bool protectedSpawn)
{
    // Kept so that a kill is recorded only when this hit takes the object from above 0 to 0 or
    // below; hitting a wreck again scores nothing.
    const int16_t before = o->hp;
    o->lastAttacker = attackerWord(e->owner);
    if (!protectedSpawn)
        o->hp = lowered(o->hp, damage);
    // Called after the hit points change, so the handler sees the new value, and what it leaves in
    // hp decides the kill test below.
    if (o->event)
        o->event(o, 2, 0);
    if (before > 0 && o->hp <= 0)
        server_RecordHit(e->owner, o);
}

// Sets the attacker, hit points and animation before the event handler runs, so that the handler
// can read them. It records no kill; impact_ReactBlast compares the hit points before and after
// the call to do that.
void hurtPerson(dcb* o, const ImpactEvent* e, int32_t damage, int32_t anim)
{
    o->lastAttacker = attackerWord(e->owner);
    o->hp = lowered(o->hp, damage);
    o->deathAnim = anim;
    o->flags |= 0x400;
    if (o->event)
        o->event(o, 2, 0);
    if (o == obj_Player)
        player_HurtFlash();
}

// The breakable glass nodes of the model whose centres lie within the reach of the point.
void breakGlassNodes(dcb* o, const ImpactEvent* e, Fixed16 reach)
{
    const ModelRecord* m = ray_ShownModel(o);
    const CollisionPart* c = m ? m->header.collision : nullptr;
    RayNode nodes[RAY_MAX_NODES];
    const int32_t count = ray_NodeMatrices(o, m, nodes);
    for (int32_t n = 0; n < count; n++) {
        // The mask has 32 bits, and a shift by 32 or more is undefined, so nodes from 32 up are
        // neither looked up nor marked.
        if (n < 32 && ((o->brokenParts >> n) & 1u))
            continue;
        GameVector local, centre;
        Fixed16 r;
        if (!ray_NodeBreakable(c, n) || !ray_NodeSphere(c, n, &local, &r))
            continue;
        math_TransformVector(&nodes[n].matrix, &local, &centre);
        const int64_t dx = int64_t(centre.x) - e->point.x, dy = int64_t(centre.y) - e->point.y,
                      dz = int64_t(centre.z) - e->point.z;
        // A test per axis, so the reach is a cube about the point and not a sphere. It also bounds
        // the differences before they are narrowed to 32 bits.
        if (std::llabs(dx) > reach || std::llabs(dy) > reach || std::llabs(dz) > reach)
            continue;
        GameVector dir{static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dz)};
        // Halving all three axes keeps the direction while bringing each below 181.0, whose
        // square, 32761, still fits under the 16.16 limit of 32768. An offset of 400.0 is halved
        // twice, to 100.0.
        while (std::abs(dir.x) >= 181 * kUnit || std::abs(dir.y) >= 181 * kUnit || std::abs(dir.z) >= 181 * kUnit)
            dir = {dir.x / 2, dir.y / 2, dir.z / 2};
        math_NormalizeFixed(&dir.x, &dir.y, &dir.z);
        // Must come before the bit is set below: dcb_BreakGlassPart returns without a sound for a
        // part already marked broken.
        dcb_BreakGlassPart(o, n, &dir, &centre);
        dcb_AddDamageZone(centre.x, centre.y, centre.z, 20 * kUnit, 0, 0, 0, 0);
        if (n < 32)
            o->brokenParts |= 1u << n;
    }
}

bool buildingDamageRefused(const dcb* o)
{
    // Applies only to buildings in network games; in single player nothing is refused here.
    return net_MultiplayerGame && o->itemDef && o->itemDef->type == ITEM_BUILDING && !game_StartSettings.destroyBuild;
}

// The person pass's part for one kept person.
void personReacts(dcb* p, const ImpactEvent* e, int32_t length, Fixed16 reach, ImpactReaction react)
{
    const AmmoDef* a = e->ammo;
    // Done before the reach test, so these two behaviours notice impacts up to twice the reach
    // away, the limit personsPass uses.
    if (behaviourIs(p, "org1") || behaviourIs(p, "org2"))
        obj_NoteHit(p, a);
    if (length > reach)
        return;
    if (a) {
        // Comes before the damage test, so ammunition with no kill-zone damage still pushes
        // people.
        obj_Knockback(p, a->secondaryAnim, a->killZonePhysics, e->point.x, e->point.y, e->point.z);
        if (a->killZoneDamage == 0 && e->kind != KZ_MEDIC)
            return;
        if (a->killZoneSound)
            sound_PlayFrom(a->killZoneSound, &p->pos.pos, p);
        if (a->secondaryEffect) {
            // The owner test keeps this from stopping an effect that now belongs to another
            // object.
            if (p->effect && p->effect->owner == p)
                part_StopAttached(p);
            SpawnRecord s{};
            s.flags = 1;
            s.effect = a->secondaryEffect;
            s.owner = p;
            s.pos = p->pos.pos;
            s.dir = {0, 0, -0x8000};
            p->effect = part_SpawnEffect(&s, 0);
        }
    }
    // Tested before the reaction, which may kill the player; the flash comes even if the reaction
    // then does no damage.
    if (p == obj_Player && (p->flags & DCB_NETPLAYER) && !(p->flags & DCB_DEAD))
        player_HurtFlash();
    react(p, e, length, reach);
}

bool sparedTeamMate(const dcb* p, const ImpactEvent* e)
{
    const bool sparing = !net_MultiplayerGame || (game_StartSettings.optionWord & 0x200);
    // The cause of the event is not spared his own blast, and a medic's touch must pass because it
    // is meant for team mates. Without an owner nobody is spared.
    return sparing && e->owner && p->team == e->owner->team && p != e->owner && e->kind != KZ_MEDIC;
}

bool outsideSlash(const dcb* p, const ImpactEvent* e)
{
    const dcb* o = e->owner;
    if (e->kind != KZ_SLASH || !o)
        return false;
    if (p == o)
        return true;
    // A slasher with a target of its own can hit only that target; the angle test below still
    // applies to it.
    if (o->aidata && o->aidata->target && o->aidata->target != p)
        return true;
    const BinAngle a = angleTo(int64_t(p->pos.pos.x) - o->pos.pos.x, int64_t(p->pos.pos.y) - o->pos.pos.y);
    // The signed cast gives the short way round: headings of 350 and 10 degrees differ by 20, not
    // 340.
    const int32_t off = static_cast<int32_t>(a - o->pos.ang[0]);
    // The limit is 75 degrees to either side. The 64-bit absolute value also holds for exactly
    // half a turn, whose positive value does not fit 32 bits.
    return std::llabs(off) > 0x35555520;
}

void personsPass(const ImpactEvent* e, Fixed16 reach, ImpactReaction react)
{
    dcb* pool = dcb_Pools.pool[0];
    if (!pool || e->kind == KZ_MITEMBLAST || e->kind == KZ_DITEMBLAST)
        return;
    // Twice the reach is kept because personReacts has work to do before it cuts off at the reach
    // itself.
    const int64_t twice = int64_t(reach) * 2;
    for (int32_t i = 0; i < dcb_Pools.count[0]; i++) {
        dcb* p = pool + i;
        if (!p->item)
            continue;
        const int64_t dx = std::llabs(int64_t(p->pos.pos.x) - e->point.x),
                      dy = std::llabs(int64_t(p->pos.pos.y) - e->point.y),
                      dz = std::llabs(int64_t(p->pos.pos.z) - e->point.z);
        if (dx > twice || dy > twice || dz > twice)
            continue;
        const int32_t length =
            math_ApproxLength(static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dz));
        // Spawn protection is settled here for every person, so the knife and blast reactions do
        // not test it for them.
        if (length > twice || sparedTeamMate(p, e) || p->spawnProtect || outsideSlash(p, e))
            continue;
        personReacts(p, e, length, reach, react);
    }
}

// The box and length tests of the item and building passes; the length.
bool withinReach(const dcb* o, const ImpactEvent* e, Fixed16 reach, int32_t* length)
{
    // Measured to the object's edge: with radius 3.0 and reach 10.0, a centre up to 13.0 away
    // counts.
    const int64_t r = int64_t(o->radius) + reach;
    const int64_t dx = std::llabs(int64_t(o->pos.pos.x) - e->point.x),
                  dy = std::llabs(int64_t(o->pos.pos.y) - e->point.y),
                  dz = std::llabs(int64_t(o->pos.pos.z) - e->point.z);
    if (dx > r || dy > r || dz > r)
        return false;
    *length = math_ApproxLength(static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dz));
    if (*length > r)
        return false;
    // In network games a team's own objective is left out of both passes, glass included.
    return !(net_MultiplayerGame && ownObjective(o, e));
}

void itemsPass(const ImpactEvent* e, Fixed16 reach, ImpactReaction react)
{
    dcb* pool = dcb_Pools.pool[1];
    if (!pool)
        return;
    for (int32_t i = 0; i < dcb_Pools.count[1]; i++) {
        dcb* o = pool + i;
        int32_t length;
        // The object the round struck directly gets no reaction from this pass.
        if (!o->item || o == e->hit || !withinReach(o, e, reach, &length))
            continue;
        // The reaction gets the distance to the bounding sphere: length 8.0 with radius 3.0 gives
        // 5.0, and a point inside gives 0. Objects of radius 0 do not react.
        if (o->radius)
            react(o, e, std::max(0, length - o->radius), reach);
    }
}

// Distance from the point to the model's box about the object, per axis and in approximate length.
bool boxDistance(const dcb* o, const ModelRecord* m, const ImpactEvent* e, Fixed16 reach, int32_t* d)
{
    const CollisionPart* c = m->header.collision;
    // Half sizes of the box; a model without collision data uses its radius on all three axes.
    int64_t half[3] = {m->header.radius, m->header.radius, m->header.radius};
    if (c)
        for (int k = 0; k < 3; k++)
            half[k] = (int64_t(c->box[2 * k + 1]) - c->box[2 * k]) / 2;
    const int64_t rel[3] = {int64_t(e->point.x) - o->pos.pos.x, int64_t(e->point.y) - o->pos.pos.y,
                            int64_t(e->point.z) - o->pos.pos.z};
    int32_t out[3];
    for (int k = 0; k < 3; k++) {
        // Zero while the point is within the box on this axis; with half size 3.0, an offset of
        // 5.0 leaves 2.0.
        const int64_t v = std::max<int64_t>(0, std::llabs(rel[k]) - half[k]);
        if (v > reach)
            return false;
        out[k] = static_cast<int32_t>(v);
    }
    *d = math_ApproxLength(out[0], out[1], out[2]);
    return *d <= reach;
}

void buildingsPass(ImpactEvent* e, Fixed16 reach, ImpactReaction react)
{
    dcb* pool = dcb_Pools.pool[2];
    if (!pool)
        return;
    for (int32_t i = 0; i < dcb_Pools.count[2]; i++) {
        dcb* o = pool + i;
        const ModelRecord* m = ray_ShownModel(o);
        int32_t length, d;
        // The tests run in this order because d is set only when boxDistance gets through all
        // three axes.
        if (!o->item || !m || !withinReach(o, e, reach, &length) || !boxDistance(o, m, e, reach, &d))
            continue;
        // Done before the struck-object test, so the panes of the building that was hit can break
        // too. The radius is the ammunition's, not the reach of the event.
        if (e->ammo)
            for (const char* pane : {"GLASS1", "GLASS2", "GLASS3", "GLASS4"})
                scar_BreakGlassInRadius(o, e, e->ammo->killZoneMaxRadius, pane);
        if (o != e->hit)
            react(o, e, d, reach);
    }
}

} // namespace

int32_t impact_Append(const ImpactEvent* e)
{
    if (!e || g_count >= IMPACT_QUEUE_SIZE)
        return 0;
    // The event is copied, so the caller's may be a local, but the objects it points to must last
    // until the queue is processed.
    g_queue[g_count++] = *e;
    return 1;
}

void impact_Queue(int32_t kind, Fixed16 x, Fixed16 y, Fixed16 z, dcb* owner)
{
    ImpactEvent e{};
    e.point = {x, y, z};
    e.kind = kind;
    e.owner = owner;
    (void)impact_Append(&e);
}

void impact_ResetQueue() { g_count = 0; }
int32_t impact_QueueCount() { return g_count; }
const ImpactEvent* impact_QueuedEvent(int32_t i) { return i >= 0 && i < g_count ? &g_queue[i] : nullptr; }

ImpactReaction impact_ReactionOf(const ImpactEvent* e, Fixed16* reach)
{
    const AmmoDef* a = e->ammo;
    const dcb* owner = e->owner;
    const Fixed16 kzMax = a ? a->killZoneMaxRadius : 0;
    *reach = 0;
    switch (e->kind) {
    case KZ_M406HE:
    case KZ_LAWR:
    case KZ_RADIUSBLAST:
        *reach = 10 * kUnit;
        return impact_ReactBlast;
    case KZ_SATCHEL:
        *reach = 12 * kUnit;
        return impact_ReactBlast;
    // The extra 1.0 for character attribute 0x4 is added only to a radius above 0, so a knife
    // event without ammunition keeps reach 0 and is skipped.
    case KZ_KNIFE:
        *reach = kzMax ? kzMax + (owner && charattr_HasAttribute(owner->charClass, 0x4) ? kUnit : 0) : 0;
        return impact_ReactKnife;
    // An owner without attribute 0x8, or no owner, gives reach 0, and the touch does nothing.
    case KZ_MEDIC:
        *reach = owner && charattr_HasAttribute(owner->charClass, 0x8) ? 2 * kUnit : 0;
        return impact_ReactMedic;
    case KZ_ORGANICBLAST:
    case KZ_MITEMBLAST:
    case KZ_DITEMBLAST:
        *reach = owner ? owner->radius : 5 * kUnit;
        return impact_ReactBlast;
    case KZ_DEBRISBLAST:
        *reach = kUnit;
        return impact_ReactBlast;
    // These take their reach from the ammunition; queued through impact_Queue, which sets none,
    // they have reach 0 and are skipped.
    case KZ_C4:
    case KZ_BULLETS:
    case KZ_SLASH:
        *reach = kzMax;
        return impact_ReactKillZone;
    default: // null, and the bite of animals, which has no reaction of its own
        return nullptr;
    }
}

void impact_ProcessQueue()
{
    // The count is read again on each turn, so an event that a reaction appends is handled in this
    // same call. Slots are not freed until the end, so the limit of 30 covers the whole run.
    for (int32_t i = 0; i < g_count; i++) {
        ImpactEvent* e = &g_queue[i];
        Fixed16 reach;
        const ImpactReaction react = impact_ReactionOf(e, &reach);
        if (!react || reach <= 0)
            continue;
        personsPass(e, reach, react);
        // Knives, medics and ammunition without kill-zone damage act on persons only.
        const bool objects = e->kind != KZ_KNIFE && e->kind != KZ_MEDIC && (!e->ammo || e->ammo->killZoneDamage);
        // Together with the next test and personsPass: KZ_MITEMBLAST reaches only items,
        // KZ_DITEMBLAST only buildings, and the organic and debris blasts only persons.
        if (objects && e->kind != KZ_ORGANICBLAST && e->kind != KZ_DITEMBLAST && e->kind != KZ_DEBRISBLAST)
            itemsPass(e, reach, react);
        if (objects && e->kind != KZ_ORGANICBLAST && e->kind != KZ_MITEMBLAST && e->kind != KZ_DEBRISBLAST)
            buildingsPass(e, reach, react);
    }
    g_count = 0;
}

void impact_ReactBlast(dcb* o, const ImpactEvent* e, Fixed16 d, Fixed16 reach)
{
    if (!ray_ShownModel(o) || (e->kind == KZ_RADIUSBLAST && o == obj_Player))
        return;
    GameVector q = e->point;
    q.z += 0x8000;
    // On a network client a person skips this branch, passes through the glass step and leaves at
    // the multiplayerClient test, with hit points untouched.
    if (isPerson(o) && net_OwnsSimulation) {
        if (o->flags & DCB_DEAD)
            return;
        // Cover stops KZ_M406HE entirely; for other kinds it doubles the distance. A satchel at
        // 5.0 counts as 10.0 and does 1024 damage instead of 3584.
        if (blocked(o, q)) {
            if (e->kind == KZ_M406HE)
                return;
            d *= 2;
        }
        const int32_t anim = dcb_PickDeathAnim(o, 1, sideOf(o, q), deathModeNear(d));
        const double base = e->kind == KZ_SATCHEL ? 6144.0 : 1536.0;
        int32_t damage = 0;
        // Falls off in a straight line with a floor of 192 inside the reach: with reach 10.0 and
        // base 1536, 5.0 away gives 768, and 9.5 away gives 76, raised to 192. From the reach
        // outward it is 0.
        if (d < reach)
            damage = std::max(192, static_cast<int32_t>(static_cast<double>(reach - d) / reach * base));
        if (damage && !(o->flags & (DCB_DEAD | DCB_HUSK))) {
            const int16_t before = o->hp;
            hurtPerson(o, e, damage, anim);
            if (before > 0 && o->hp <= 0)
                server_RecordHit(e->owner, o);
        }
        return;
    }
    // Ahead of the network and ownership tests, so clients break the glass as well.
    breakGlassNodes(o, e, reach);
    if (multiplayerClient() || buildingDamageRefused(o) || ownObjective(o, e))
        return;
    int32_t damage;
    switch (e->kind) {
    case KZ_LAWR:
        // Loses 1024 per unit: 4096 is left at 4.0 and nothing at 8.0. The default case loses 256
        // per unit and also ends at 8.0; beyond that the value is negative until it is clamped
        // below.
        damage = 0x2000 - (d >> 6);
        break;
    case KZ_SATCHEL:
    case KZ_ORGANICBLAST:
    case KZ_MITEMBLAST:
    case KZ_DITEMBLAST:
        damage = 0x8000 - (d >> 6);
        break;
    default:
        damage = 0x800 - (d >> 8);
        break;
    }
    if (blocked(o, q)) {
        if (e->kind == KZ_M406HE)
            return;
        damage /= 2;
    }
    damage = std::max(damage, 0);
    // Damage of 0 still goes through hurt, which notes the attacker and calls the event handler;
    // spawn protection only keeps the hit points as they are.
    if (!(o->flags & (DCB_DEAD | DCB_HUSK)))
        hurt(o, e, damage, o->spawnProtect != 0);
}

void impact_ReactKnife(dcb* o, const ImpactEvent* e, Fixed16, Fixed16)
{
    // The owner is tested here because personsPass lets him through, and he usually stands within
    // his own reach.
    if (!isPerson(o) || (o->flags & (DCB_DEAD | DCB_HUSK)) || o == e->owner || !net_OwnsSimulation)
        return;
    const int32_t side = sideOf(o, e->point);
    o->hp = lowered(o->hp, 1536);
    o->lastAttacker = attackerWord(e->owner);
    // Part 2 in bullet mode is row 1 of the table, so the animation is 172 + side.
    o->deathAnim = dcb_PickDeathAnim(o, 2, side, 1);
    o->flags |= 0x10400;
    if (o->event)
        o->event(o, 3, 0);
}

void impact_ReactMedic(dcb* o, const ImpactEvent* e, Fixed16, Fixed16)
{
    dcb* medic = e->owner;
    // Needs a living medic and a dead person of the same team whose personWord is 0; anyone else
    // in reach is left alone.
    if (!isPerson(o) || !medic || o == medic || !(o->flags & DCB_DEAD) || o->team != medic->team ||
        (medic->flags & DCB_DEAD) || o->personWord != 0)
        return;
    server_MedicRevive(o, medic);
}

void impact_ReactKillZone(dcb* o, const ImpactEvent* e, Fixed16 d, Fixed16 reach)
{
    const AmmoDef* a = e->ammo;
    if (!a || (o->flags & DCB_DEAD) || multiplayerClient() || buildingDamageRefused(o) || ownObjective(o, e))
        return;
    const Fixed16 lo = a->killZoneMinRadius, hi = a->killZoneMaxRadius;
    if (d > hi || !ray_ShownModel(o))
        return;
    int64_t damage = a->killZoneDamage;
    // Full damage up to the inner radius, then a straight fall to 0 at the outer one: 200 with
    // radii 2.0 and 6.0 is 150 at 3.0. Equal radii skip the division, which would be by zero.
    if (d > lo && hi != lo)
        damage = (damage * (0x10000 - ((int64_t(d) - lo) << 16) / (int64_t(hi) - lo))) >> 16;
    const int16_t armour = o->itemDef ? o->itemDef->armour2 : 0;
    // Armour is a threshold and is not subtracted: after the fall-off to 150, armour 160 stops
    // everything and armour 150 lets all 150 through. A value of -1 stops any damage.
    if (armour == -1 || armour > damage || o->spawnProtect)
        damage = 0;
    if (isPerson(o)) {
        const GameVector q{e->point.x, e->point.y, e->point.z + 0x8000};
        const int32_t anim = dcb_PickDeathAnim(o, 1, sideOf(o, q), deathModeNear(d));
        if (damage > 0 && !(o->flags & (DCB_DEAD | DCB_HUSK)))
            hurtPerson(o, e, static_cast<int32_t>(damage), anim);
        ImpactFx fx{nullptr, o, e->point, 0xC0000001u};
        // Played even when the damage came to 0, so a protected or armoured person still shows the
        // impact.
        ammodef_PlayImpact(a, 23, &fx);
        return;
    }
    breakGlassNodes(o, e, reach);
    // Passes false because spawn protection has already set the damage to 0 above.
    if (!(o->flags & (DCB_DEAD | DCB_HUSK)))
        hurt(o, e, static_cast<int32_t>(damage), false);
}
