/*
 * Moves a person by one frame through one routine, frame(), whose differences between the three
 * kinds sit partly in kRules and partly in tests on the kind. A frame handles death and tilt,
 * carries the person with the object underfoot, adds sliding, lets the AI think, applies the
 * animation's motion and events, and ends either at a seat or with gravity, collision and water.
 * The steps share state in the dcb and in the global animmap_LastEvent, so their order matters.
 * The person_ functions expose single steps under the Org2 rules, choose animations and manage
 * seats.
 */
#include "world/objects/person.h"

#include "ai/persons/aiperson.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model_point.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "world/anim/animmap.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"

#include <algorithm>
#include <cmath>

namespace {

enum class Kind { Org0, Org1, Org2 };

// Person sound sets, in the order of the item's person sounds.
enum Sound { FALL_DEAD, FALL_ALIVE, LFOOT_GND, RFOOT_GND, LFOOT_OBJ, RFOOT_OBJ, FOOT_WATER, AUDIO1 };

struct Rules {
    int32_t tiltEvery;
    Fixed16 probe;
    // The factors make up for the probe distance. On a slope of 1 in 4 the first row spans
    // 0x16000, finds a rise of 0x5800 and gets a pitch of 0x5800 * 0x2000 = 0xB000000; the second
    // spans 0xb000, finds 0x2c00 and gets 0x2c00 * 0x4000, the same. Roll factors are four times
    // larger because the side probes span a quarter of the distance.
    int32_t pitchFactor, rollFactor;
    uint32_t fallStops;  // flags that prevent a fall
    uint32_t events;     // event bits acted on
    uint32_t eventPhase; // phase parity the events run on
    bool deathCountdown, landingSound, water;
    bool launches, org1; // the AI persons' launch events
};

// Indexed by the value of Kind, so the rows must keep the order of that enum.
constexpr Rules kRules[3] = {
    {8, 0xb000, 0x2000, 0x8000, PERSON_FALLING | PERSON_IN_WATER | DCB_DEAD, 0x4 | 0x8 | 0x10, 0, false, false, true, true, false},
    {8, 0x5800, 0x4000, 0x10000, PERSON_FALLING | PERSON_IN_WATER, 0x7FF, 1, true, true, true, true, true},
    {4, 0x5800, 0x4000, 0x10000, PERSON_FALLING | PERSON_CLIMBING | DCB_DEAD, 0x1 | 0x2 | 0x7E0, 0, true, true, false, false, false},
};

const Rules& rulesOf(Kind k) { return kRules[static_cast<int32_t>(k)]; }

// The factor 5 is odd, so eight neighbouring Org0 indices fall on eight different tilt phases. 36
// is a multiple of 4, so all Org1 persons share the same event and ground frames, and an odd
// missionId only moves the tilt by 4 of its 8 phases.
uint32_t phaseOf(const dcb* p, Kind k)
{
    const uint32_t frame = obj_WorldUpdateCounter;
    switch (k) {
    case Kind::Org0:
        // Any fixed spread serves: it only staggers the soldiers over the periodic tests.
        return frame + static_cast<uint32_t>(dcb_Index(p)) * 5u;
    case Kind::Org1:
        return frame + 36u * p->missionId;
    default:
        return frame;
    }
}

int32_t mul22(int32_t a, Fixed22 b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); }
int32_t mul16(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 16); }

void playSet(dcb* p, int32_t which)
{
    if (p->itemDef && p->itemDef->personSet[which])
        sound_PlayFrom(p->itemDef->personSet[which], &p->pos.pos, p);
}

// Water is there only where the map sets a level.
bool belowWater(Fixed16 z) { return sky_WaterLevel != 0 && z < sky_WaterLevel; }

// Setting DCB_DEAD keeps frame() from coming back here. Clearing the seat reference frees the body
// from its seat in the same frame, because frame() asks for the seat afterwards.
void die(dcb* p, Kind k)
{
    if (p->deathAnim == 0) {
        p->deathAnim = dcb_PickDeathAnim(p, 0, 0, 4);
        p->lastAttacker = 0;
    }
    // The handler runs before DCB_DEAD is set and before moveState is chosen, so it sees a person
    // not yet marked dead, and a deathAnim it changes is the one used out of water.
    if (p->event)
        p->event(p, 1, 0);
    p->moveState = (p->flags & PERSON_IN_WATER) ? ANIM_DEATH_DROWN : p->deathAnim;
    p->classNumber = 0;
    p->flags |= DCB_DEAD;
    p->deathAnim = 0;
    person_SeatRef(p) = 0;
    if (k != Kind::Org0 && p->aidata)
        p->aidata->flags &= ~(PERSON_FLIES | PERSON_SEATED);
    if (net_MultiplayerGame && net_OwnsSimulation)
        server_ObjectDestroyed(p, nullptr);
    if (k == Kind::Org0 || !p->itemDef)
        return;
    const int32_t deathTime = item_KindWord(p->itemDef, 1);
    // Bit 0 of brokenParts shortens the wait by 61 and drops the death sound: a death time of 300
    // starts the count at 239.
    if (p->brokenParts & 1) {
        person_SetLives(p, 0);
        p->markerWait = deathTime - 61;
    } else {
        p->markerWait = deathTime;
        if (p->itemDef->deathSet)
            sound_PlayFrom(p->itemDef->deathSet, &p->pos.pos, p);
    }
}

void deadBody(dcb* p)
{
    const ItemDef* d = p->itemDef;
    if (!d || ((d->attrib & ATTR_LEAVECORPSE) && !(p->brokenParts & 1)))
        return;
    // The count drops before the test, so the effect needs a death time of at least 187. With 300
    // it starts on call 114, as 300 - 114 = 186.
    --p->markerWait;
    if (p->markerWait == 186 && !(p->brokenParts & 1) && d->particleDeath[0]) {
        if (p->effect)
            part_StopEffect(p->effect);
        SpawnRecord r{};
        r.flags = 1;
        r.name = d->particleDeath;
        r.owner = p;
        r.pos = p->pos.pos;
        r.dir = {0, 0, -0x8000};
        p->effect = part_SpawnEffect(&r, 0);
    }
}

// Eases the pitch in prevPos.ang[1] and the roll in pos.ang[2] toward the ground slope for a dead
// or prone person, and toward level otherwise. The slope comes from four ground heights, front
// against back and side against side.
void tilt(dcb* p, const Rules& r, bool dead, bool prone, uint32_t phase, bool bodyOnly)
{
    if (!(dead || prone)) {
        for (int32_t i : {1, 2}) {
            const int32_t v = static_cast<int32_t>(i == 1 ? p->prevPos.ang[1] : p->pos.ang[2]);
            // Takes off a rounded sixteenth: 100 becomes 94. The easing stops between -8 and 7,
            // where the rounded part is 0.
            const int32_t nv = v - ((v + 8) >> 4);
            (i == 1 ? p->prevPos.ang[1] : p->pos.ang[2]) = static_cast<BinAngle>(nv);
        }
        return;
    }
    if (phase % static_cast<uint32_t>(r.tiltEvery) != 0)
        return;
    Fixed22 s, c;
    math_SinCosFast(p->pos.ang[0], &s, &c);
    const Fixed16 d = r.probe;
    const Fixed16 cx = mul22(d, c), sy = mul22(d, s);
    const Fixed16 top = 0x4000, step = 0x1000;
    const Fixed16 f1 = obj_GroundHeight(p, cx, sy, top, step, 1);
    const Fixed16 f2 = obj_GroundHeight(p, -cx, -sy, top, step, 1);
    const Fixed16 s1 = obj_GroundHeight(p, -sy / 4, cx / 4, top, step, 1);
    const Fixed16 s2 = obj_GroundHeight(p, sy / 4, -cx / 4, top, step, 1);
    // The limits also keep the results within signed 32 bits: 0x14000 * 0x4000 and 0x5000 *
    // 0x10000 are both 0x50000000.
    const int32_t front = std::clamp(f1 - f2, -0x14000, 0x14000);
    const int32_t side = std::clamp(s1 - s2, -0x5000, 0x5000);
    const int64_t pitch = int64_t(front) * r.pitchFactor, roll = int64_t(side) * r.rollFactor;
    // A player's body tilts alone; the AI persons also aim along the slope.
    if (!bodyOnly)
        person_DesiredPitch(p) = static_cast<uint32_t>(pitch);
    const int64_t bp = static_cast<int32_t>(p->prevPos.ang[1]);
    p->prevPos.ang[1] = static_cast<BinAngle>(bp + ((pitch - bp + 4) >> 3));
    const int64_t rv = static_cast<int32_t>(p->pos.ang[2]);
    p->pos.ang[2] = static_cast<BinAngle>(rv + ((roll - rv + 4) >> 3));
    p->flags |= DCB_MOVED;
}

// Carried by the object underfoot: its move and turn since its last placement.
void carried(dcb* p)
{
    const dcb* o = p->parent;
    if (!o)
        return;
    const uint32_t dh = o->pos.ang[0] - o->prevPos.ang[0];
    const uint32_t dp = o->pos.ang[1] - o->prevPos.ang[1];
    const uint32_t dr = o->pos.ang[2] - o->prevPos.ang[2];
    if (dh | dp | dr) {
        // Offsets in 1/256 so that the Fixed22 products stay in range.
        GameVector off{(p->pos.pos.x - o->prevPos.pos.x + 0x7f) >> 8, (p->pos.pos.y - o->prevPos.pos.y + 0x7f) >> 8,
                       (p->pos.pos.z - o->prevPos.pos.z + 0x7f) >> 8};
        GameMatrix before, after;
        Placement a = o->prevPos, b = o->pos;
        a.pos = b.pos = {};
        math_AnglesToMatrix(&before, &a);
        math_AnglesToMatrix(&after, &b);
        // Reading the before matrix by columns applies its inverse, which brings the offset into
        // the carrier's own axes; the after matrix then turns it to the new orientation. Both were
        // built with zero positions, so they only rotate.
        GameVector local{mul22(off.x, before.m[0][0]) + mul22(off.y, before.m[1][0]) + mul22(off.z, before.m[2][0]),
                         mul22(off.x, before.m[0][1]) + mul22(off.y, before.m[1][1]) + mul22(off.z, before.m[2][1]),
                         mul22(off.x, before.m[0][2]) + mul22(off.y, before.m[1][2]) + mul22(off.z, before.m[2][2])};
        GameVector turned;
        math_RotateVector(&after, &local, &turned);
        p->pos.pos = {o->pos.pos.x + turned.x * 256, o->pos.pos.y + turned.y * 256, o->pos.pos.z + turned.z * 256};
        // The wanted heading turns along with the actual one, or the person would steer back
        // against the carrier's turn.
        p->pos.ang[0] += dh;
        p->prevPos.ang[0] += dh;
        p->desiredHeading += dh;
        Fixed22 s, c;
        // Splits the carrier's tilt by the person's facing relative to it. At equal headings dp
        // goes to pitch and dr to roll; where s = 1 and c = 0, pitch gets -dr and roll gets dp.
        // Both headings include dh by now, so the turn does not disturb their difference.
        math_SinCos(o->pos.ang[0] - p->prevPos.ang[0], &s, &c);
        const uint32_t pitchPart =
            static_cast<uint32_t>(mul22(static_cast<int32_t>(dp), c) - mul22(static_cast<int32_t>(dr), s));
        const uint32_t rollPart =
            static_cast<uint32_t>(mul22(static_cast<int32_t>(dr), c) + mul22(static_cast<int32_t>(dp), s));
        p->prevPos.ang[1] += pitchPart;
        p->pos.ang[1] += pitchPart;
        person_DesiredPitch(p) += pitchPart;
        p->pos.ang[2] += rollPart;
    } else {
        p->pos.pos.x += o->pos.pos.x - o->prevPos.pos.x;
        p->pos.pos.y += o->pos.pos.y - o->prevPos.pos.y;
        p->pos.pos.z += o->pos.pos.z - o->prevPos.pos.z;
    }
}

// World position of the seat object's attach point (1-based index).
GameVector seatPoint(dcb* seat, uint8_t index)
{
    // The matrix of an object that can move is rebuilt from its current placement, so the attach
    // point is not a frame behind. A zero scale falls back to the item's, and zero in both means
    // unscaled.
    if (!(seat->flags & DCB_STATIC)) {
        const Fixed16 scale = seat->scale ? seat->scale : (seat->itemDef ? seat->itemDef->scale : 0);
        if (scale)
            math_AnglesToMatrixEx(&seat->matrix, &seat->pos, scale);
        else
            math_AnglesToMatrix(&seat->matrix, &seat->pos);
    }
    const ModelPoint* point = model_PointAt(seat->model, index);
    if (!point)
        return seat->pos.pos;
    Placement at;
    model_GetAttachPos(&at, &seat->matrix, nullptr, seat, point, seat->model);
    return at.pos;
}

// The position is lowered by the animation height while the water test and the sound use it, then
// restored. Water takes precedence over an object underfoot, and that over plain ground.
void footstep(dcb* p, int32_t height, bool right)
{
    p->pos.pos.z -= height;
    const int32_t set = belowWater(p->pos.pos.z) ? FOOT_WATER
        : p->parent                              ? (right ? RFOOT_OBJ : LFOOT_OBJ)
                                                 : (right ? RFOOT_GND : LFOOT_GND);
    playSet(p, set);
    p->pos.pos.z += height;
}

// Acts on every second phase, odd for Org1 and even for the others. Bits 0x20 to 0x400 play the
// six sets from AUDIO1 on, and 0x4 to 0x10 go to aiperson_Launch together. Bits outside the kind's
// mask are dropped, so Org2 never launches.
void events(dcb* p, const Rules& r, uint32_t phase, int32_t height)
{
    if ((phase & 1) != r.eventPhase)
        return;
    const uint32_t e = animmap_LastEvent & r.events;
    if (e & 0x1)
        footstep(p, height, false);
    if (e & 0x2)
        footstep(p, height, true);
    for (int32_t i = 0; i < 6; ++i)
        if (e & (0x20u << i))
            playSet(p, AUDIO1 + i);
    if ((e & 0x1C) && r.launches)
        aiperson_Launch(p, r.org1, e & 0x1C);
}

void water(dcb* p, int32_t height)
{
    if (belowWater(p->pos.pos.z) && !(p->flags & DCB_ONBUILDING)) {
        // The bobbing swings by up to 1224 either way. A cycle takes about 519 steps of ph, which
        // gains 4 per world update, so about 130 updates. Adding the position puts persons in
        // different places out of step.
        const int32_t ph = ((p->pos.pos.x + p->pos.pos.y) >> 12) + 4 * static_cast<int32_t>(obj_WorldUpdateCounter);
        const auto w = static_cast<int32_t>(1224.0 * std::sin(ph * 3.1 / 256.0));
        p->pos.pos.z = sky_WaterLevel - 0x400 + std::min(height, 0) + w;
        // The effect marks the moment of entry, while PERSON_IN_WATER is still clear.
        // PERSON_FALLING picks the effect, so it must be read before the line below clears it.
        if (!(p->flags & PERSON_IN_WATER)) {
            SpawnRecord r{};
            r.flags = 1;
            r.effect = (p->flags & PERSON_FALLING) ? Effect_SmlSplash : Effect_sboatwake;
            r.owner = p;
            r.pos = {p->pos.pos.x, p->pos.pos.y, sky_WaterLevel};
            r.dir = {0, 0, -0x8000};
            part_SpawnEffect(&r, 0);
        }
        p->flags = (p->flags & ~PERSON_FALLING) | PERSON_IN_WATER;
    } else {
        p->flags &= ~PERSON_IN_WATER;
    }
}

void frame(dcb* p, Kind k)
{
    if (obj_Frozen || !p)
        return;
    const Rules& r = rulesOf(k);
    const uint32_t phase = phaseOf(p, k);
    // Just the position is copied. The prevPos angles are working state: ang[0] is the heading the
    // motion follows and ang[1] the body's pitch, so copying the whole placement would disturb
    // both.
    p->prevPos.pos = p->pos.pos;
    p->flags |= DCB_MOVED;
    if (p->hp < 1 && !(p->flags & DCB_DEAD))
        die(p, k);
    const bool dead = (p->flags & DCB_DEAD) != 0;
    if (dead && r.deathCountdown)
        deadBody(p);
    const bool prone = k == Kind::Org2 && (person_StateWord(p) & 0x40);
    tilt(p, r, dead, prone, phase, k == Kind::Org2);

    dcb* seat = person_GetSeat(p);
    GameVector seatAt{};
    int32_t seatDist = 0;
    if (seat && person_SeatIndex(p)) {
        seatAt = seatPoint(seat, person_SeatIndex(p));
        seatDist = math_ApproxLength(std::abs(seatAt.x - p->pos.pos.x), std::abs(seatAt.y - p->pos.pos.y), 0);
    }
    carried(p);

    GameVector push{};
    if (!p->parent && !(p->flags & (PERSON_FALLING | PERSON_IN_WATER | PERSON_CLIMBING | DCB_ONBUILDING))) {
        int32_t sx = 0, sy = 0;
        worldgfx_GetSlope(p->pos.pos.x, p->pos.pos.y, &sx, &sy);
        // From a slope of about 0.7 (0xb333) the person slides, pushed downhill by a tenth of the
        // slope: sx = 0x10000 gives -0x1999. Org0 and Org1 gather the push in velocity; for Org2
        // it replaces the animation's motion further down.
        if (std::abs(sx) >= 0xb333 || std::abs(sy) >= 0xb333) {
            push = {mul16(-0x1999, sx), mul16(-0x1999, sy), 0};
            p->velocity.z = std::min(p->velocity.z, -0xa7);
            p->flags |= PERSON_SLIDING;
            if (k != Kind::Org2) {
                p->velocity.x += push.x;
                p->velocity.y += push.y;
            }
        } else {
            p->flags &= ~PERSON_SLIDING;
        }
    }

    if (k != Kind::Org2 && aiperson_Think(p, k == Kind::Org1, phase))
        return; // freed

    AnimMotion m{};
    // animmap_LastEvent is global and events() reads it below, so a person without an animation
    // clears it; otherwise a value left by another person would be acted on.
    if (p->anim)
        animmap_UpdateDcb(&m, p->anim, p);
    else
        animmap_LastEvent = 0;
    if (p->moveState == ANIM_JUMP_LOOP)
        m.forward = 0x400;
    Fixed22 s, c;
    math_SinCos(p->prevPos.ang[0], &s, &c);
    GameVector motion{mul22(m.forward, c) - mul22(m.sideways, s), mul22(m.sideways, c) + mul22(m.forward, s), 0};
    if (k == Kind::Org2 && (p->flags & PERSON_SLIDING))
        motion = {push.x, push.y, 0};

    events(p, r, phase, m.height);

    // Each frame keeps seven eighths: 100 becomes 88. Rounding alone would never reach zero, as 4
    // stays 4 by (28 + 4) >> 3, so speeds below 8 are cut to 0.
    for (Fixed16* v : {&p->velocity.x, &p->velocity.y}) {
        *v = (7 * *v + 4) >> 3;
        if (std::abs(*v) < 8)
            *v = 0;
    }

    // The index is read again so that a seat left during aiperson_Think no longer holds the
    // person. Below 0x20000 of horizontal distance the person closes a sixteenth of the gap per
    // frame, and below 0x10000 is put on the seat point. The return skips gravity, collision and
    // water, which would pull the person off it.
    if (seat && person_SeatIndex(p) && seatDist < 0x20000) {
        p->flags |= DCB_MOVED;
        if (seatDist >= 0x10000) {
            p->pos.pos.x += (seatAt.x - p->pos.pos.x + 8) >> 4;
            p->pos.pos.y += (seatAt.y - p->pos.pos.y + 8) >> 4;
            p->pos.pos.z += (seatAt.z - p->pos.pos.z + 8) >> 4;
        } else {
            p->pos.pos = seatAt;
        }
        return;
    }

    p->pos.pos.x += motion.x + p->velocity.x;
    p->pos.pos.y += motion.y + p->velocity.y;
    // Org2 takes m.vertical through dz further down, so adding it here would count it twice.
    if (k != Kind::Org2)
        p->pos.pos.z += m.vertical;

    if (k == Kind::Org1)
        aiperson_HeightCorrection(p);
    // Gravity and ground.
    const bool flies = k == Kind::Org1 && p->aidata && (p->aidata->flags & PERSON_FLIES);
    bool groundStep = true;
    int32_t dz = 0;
    if (k == Kind::Org0) {
        aiperson_VerticalStep(p);
        groundStep = (phase & 3) == 0;
    } else if (k == Kind::Org1) {
        // Org1 falls on one frame in four. 0x29c is four times the 0xa7 that Org2 loses per frame,
        // and dz is four times the velocity, which makes up for the frames between.
        groundStep = (phase & 3) == 0;
        if (groundStep && !flies)
            p->velocity.z -= 0x29c;
    } else if (!(p->flags & PERSON_CLIMBING)) {
        p->velocity.z -= 0xa7;
    }
    if (flies)
        p->velocity.z = std::clamp((person_FlyingHeight(p) - p->pos.pos.z + 4) >> 3, -0x10000, 0x10000);
    // This holds for flyers too, so they climb by up to 0x10000 per step but sink by no more than
    // 0x4000.
    p->velocity.z = std::max(p->velocity.z, -0x4000);
    if (groundStep) {
        const GameVector beforeStep = p->pos.pos;
        if (k == Kind::Org2)
            dz = p->velocity.z + m.vertical;
        else
            dz = flies ? p->velocity.z : 4 * p->velocity.z;
        // The collision test runs at foot level, so the height comes off before it and goes back
        // after. A result of 0 or less lifts the person onto the ground. From 1 to 0xf000 gravity
        // keeps pulling but no fall begins, so low steps do not start the jump animation.
        p->pos.pos.z += dz - m.height;
        const Fixed16 above = obj_Collide(p, m.height, m.step);
        p->pos.pos.z += m.height;
        if (above < 1) {
            if (r.landingSound && (p->flags & PERSON_FALLING))
                playSet(p, dead ? FALL_DEAD : FALL_ALIVE);
            p->pos.pos.z -= above;
            p->velocity.z = 0;
            p->flags &= ~PERSON_FALLING;
        } else if (above > 0xf000 && !(p->flags & r.fallStops)) {
            bool jump = true;
            // The Org1 fallStops lack DCB_DEAD, so a dead one is still flagged as falling and
            // plays FALL_DEAD on landing, but it keeps its death animation.
            if (k == Kind::Org1)
                jump = !dead && !(p->aidata && (p->aidata->flags & PERSON_SEATED)) &&
                    person_AnimDefined(p, ANIM_JUMP_LOOP);
            p->flags |= PERSON_FALLING;
            if (jump) {
                p->moveState = ANIM_JUMP_LOOP;
                p->classNumber = 0;
            }
            if (k == Kind::Org2) {
                if (p->aidata)
                    p->aidata->flags &= ~PERSON_SEATED;
                p->velocity.x += motion.x * 3 / 4;
                p->velocity.y += motion.y * 3 / 4;
            }
        }
        if (r.water)
            water(p, m.height);
        if (k == Kind::Org1)
            aiperson_GroundStepDone(p, beforeStep);
    }
}

bool anyOf(int32_t id, std::initializer_list<int32_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// A slot that points to the same animation as slot 0 counts as undefined, and so do id 0 itself
// and ids outside the table.
bool person_AnimDefined(const dcb* p, int32_t id)
{
    if (!p || !p->anim || !p->anim->slots || id <= 0 || id >= ANIM_SLOTS)
        return false;
    return p->anim->slots[id] && p->anim->slots[id] != p->anim->slots[0];
}

// Writes moveState for a change that takes effect at once, or classNumber to leave the running
// animation alone and keep the choice pending. From 1 to 64 the change is immediate, because 64
// lies outside the group of 1; between 1 and 2 the group test does not force it.
void person_ChooseAnim(dcb* p, int32_t chosen, bool org1)
{
    const int32_t cur = p->moveState;
    if (chosen == cur)
        return;
    bool now = false;
    if ((anyOf(cur, {64, 131, 133}) || (org1 && cur == 68)) && !anyOf(chosen, {64, 131, 133}) &&
        !(org1 && chosen == 68))
        now = true;
    else if (cur == 142)
        now = true;
    else if (anyOf(cur, {37, 134, 138}) && !anyOf(chosen, {37, 134}))
        now = true;
    else if (anyOf(cur, {1, 2, 3, 130, 132, 137}) && !anyOf(chosen, {1, 2, 3, 130, 132}))
        now = true;
    else if (cur == ANIM_JUMP_LOOP || (org1 && cur == 145))
        now = true;
    else if (chosen == ANIM_JUMP_LOOP || chosen > ANIM_LAST_LIVING || (org1 && chosen >= 149 && chosen <= 152))
        now = true;
    // Runs and jogs that the map lacks fall back (the rule above saw the choice itself).
    if (chosen == 37 && !person_AnimDefined(p, 37))
        chosen = 142;
    // The order lets one fallback lead to the next: 37 without its own slot becomes 142, and 142
    // without one becomes 64. If 64 was already running, moveState keeps its value and the pending
    // choice is cleared.
    if (chosen == 142 && !person_AnimDefined(p, 142))
        chosen = 64;
    if (now) {
        p->moveState = chosen;
        p->classNumber = 0;
    } else {
        p->classNumber = chosen;
    }
}

void person_UpdateOrg0(dcb* p) { frame(p, Kind::Org0); }
void person_UpdateOrg1(dcb* p) { frame(p, Kind::Org1); }

// The pieces of the common frame that the player's body runs in its own order.
void person_Die(dcb* p) { die(p, Kind::Org2); }
void person_DeadBodyStep(dcb* p) { deadBody(p); }
void person_TiltBody(dcb* p, bool dead, bool prone)
{
    tilt(p, rulesOf(Kind::Org2), dead, prone, phaseOf(p, Kind::Org2), true);
}
void person_CarryByStandingOn(dcb* p) { carried(p); }
void person_AnimEvents(dcb* p, int32_t height) { events(p, rulesOf(Kind::Org2), phaseOf(p, Kind::Org2), height); }
void person_PlaySound(dcb* p, int32_t which) { playSet(p, which); }
GameVector person_SeatPoint(dcb* seat, uint8_t index) { return seatPoint(seat, index); }

void person_Appear(dcb* p)
{
    if (!p)
        return;
    uint32_t* home = person_Home(p);
    home[0] = static_cast<uint32_t>(p->pos.pos.x);
    home[1] = static_cast<uint32_t>(p->pos.pos.y);
    home[2] = static_cast<uint32_t>(p->pos.pos.z);
    home[3] = p->pos.ang[0];
    p->moveState = person_AnimDefined(p, ANIM_OUT_OF_GROUND) ? ANIM_OUT_OF_GROUND : ANIM_IDLE_2;
    if (p->itemDef && p->itemDef->particleSpawn[0])
        part_SpawnEffectNamed(nullptr, nullptr, p->pos.pos.x, p->pos.pos.y, p->pos.pos.z, p->itemDef->particleSpawn);
}

// The reference holds the dcb index plus one, so that 0 can mean no seat: index 0 is stored as 1.
dcb* person_GetSeat(dcb* p)
{
    if (!p || person_SeatRef(p) == 0)
        return nullptr;
    return dcb_FromIndex(static_cast<int32_t>(person_SeatRef(p)) - 1);
}

// Refuses a person who already has a seat, so a change of seat needs person_LeaveSeat first.
int32_t person_TakeSeat(dcb* p, dcb* seat, uint8_t index)
{
    if (!p || !p->aidata || person_GetSeat(p))
        return 0;
    const int32_t i = dcb_Index(seat);
    p->aidata->flags |= PERSON_SEATED;
    person_SeatRef(p) = i < 0 ? 0 : static_cast<uint32_t>(i + 1);
    person_SeatIndex(p) = index;
    return 1;
}

// The caller must name the seat the person holds; another object gives 0 and changes nothing.
int32_t person_LeaveSeat(dcb* p, dcb* seat)
{
    if (!p || !p->aidata || !seat || person_GetSeat(p) != seat)
        return 0;
    p->aidata->flags &= ~PERSON_SEATED;
    person_SeatRef(p) = 0;
    person_SeatIndex(p) = 0;
    return 1;
}
