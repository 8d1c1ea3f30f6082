// Class init and target functions of persons and players, and the class-level
// queries other subsystems make of an object.
#include <cstdint>

#include "audio/sound.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/models/model_point.h"
#include "terrain_fx/marks/shadow.h"
#include "world/anim/animmap.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/objects/person.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

namespace {

enum : int32_t { kAnimIdle = 1, kAnimOrdered = 64, kAnimSeated = 145, kObjectDataMsg = 10 };

// 10 to 490 animation updates from the low bits of an id, so that persons of one
// mission do not move in step.
int32_t phaseSteps(uint32_t m)
{
    // The low four bits of the id decide, with the lowest weighing most so that neighbours end far
    // apart. Id 4 gives 8 * 4 + 10 = 42 and id 5 gives 8 * (4 + 32) + 10 = 298; ids 16 apart share
    // a value.
    return 8 * (static_cast<int32_t>(m & 12) + 8 * (static_cast<int32_t>(m & 2) + 4 * static_cast<int32_t>(m & 1))) +
        10;
}

void runPhase(dcb* o, uint32_t m)
{
    if (!o->anim)
        return;
    // The motion is thrown away; the updates serve to advance the animation. Callers set moveState
    // first so that the chosen animation is the one advanced.
    AnimMotion motion{};
    for (int32_t i = phaseSteps(m); i > 0; --i)
        animmap_UpdateDcb(&motion, o->anim, o);
}

} // namespace

int32_t objclass_PhaseSteps(uint32_t id) { return phaseSteps(id); }

// Fills in a person from its placement, AI data and item definition. Parts without a source are
// skipped, so a person without a definition still gets a home, an animation and its phase.
void objclass_InitPerson(dcb* o)
{
    if (!o)
        return;
    o->desiredHeading = o->pos.ang[0];
    uint32_t* home = person_Home(o);
    home[0] = static_cast<uint32_t>(o->pos.pos.x);
    home[1] = static_cast<uint32_t>(o->pos.pos.y);
    home[2] = static_cast<uint32_t>(o->pos.pos.z);
    home[3] = o->pos.ang[0];
    person_FlyingHeight(o) = o->pos.pos.z;
    // The stored time word holds the lives above its low six bits: 192 gives 3.
    if (o->aidata)
        person_SetLives(o, static_cast<int16_t>(o->aidata->time[0] >> 6));
    ItemDef* d = o->itemDef;
    if (d)
        person_SetClipRounds(o, static_cast<int16_t>(item_KindWord(d, 2)));
    int32_t first = kAnimIdle;
    if (o->aidata && o->aidata->followPath != 0)
        first = kAnimOrdered;
    // Being seated wins over having a path, provided the person's animations include the seated
    // one; otherwise the earlier choice stands.
    if (o->aidata && (o->aidata->flags & PERSON_SEATED) && person_AnimDefined(o, kAnimSeated))
        first = kAnimSeated;
    o->moveState = first;
    o->classNumber = 0;
    runPhase(o, o->missionId);
    if (!d)
        return;
    // Key order: close attack, marker, easy rocket, advanced rocket.
    for (int32_t i = 0; i < 4; ++i) {
        // An empty name leaves that ammunition field as it was.
        if (!d->aiAmmo[i][0])
            continue;
        const int32_t a = ammodef_FindByName(d->aiAmmo[i]);
        switch (i) {
        case 0:
            person_CloseAttackAmmo(o) = static_cast<uint32_t>(a);
            break;
        case 1:
            person_MarkerAmmo(o) = static_cast<uint8_t>(a);
            break;
        case 2:
            person_EasyRocketAmmo(o) = static_cast<uint8_t>(a);
            break;
        default:
            person_AdvancedRocketAmmo(o) = static_cast<uint8_t>(a);
            break;
        }
    }
    // The object's own model goes before the definition's. Without a name or a model the launch
    // point becomes 0.
    const ModelRecord* model = o->model ? o->model : d->model;
    for (int32_t i = 0; i < 3; ++i)
        person_LaunchPoint(o, i) =
            static_cast<uint8_t>(d->aiLaunch[i][0] && model ? model_FindPointIndex(model, d->aiLaunch[i]) : 0);
}

void objclass_InitPlayer(dcb* o)
{
    if (!o)
        return;
    bms_SetupDcb(o);
    // The test for an existing shadow keeps a repeated init from adding a second caster.
    if (o == obj_Player && !o->shadow)
        o->shadow = shadow_AddCaster(o, 1);
    dcb_SetControlMode(o, 3);
    const int32_t w = weapon_FindByName("WPN_CAR15");
    // An unknown weapon name falls back to number 0 instead of storing a negative one.
    dcb_WeaponNumber(o) = static_cast<uint32_t>(w < 0 ? 0 : w);
    dcb_SetStartHitPoints(o);
    if (o->itemDef)
        o->mana = o->itemDef->mana;
    // A multiplayer client that does not run the simulation reports its own fresh player to the
    // host; an empty packing sends nothing.
    if (net_MultiplayerGame && !net_OwnsSimulation && net_LocalPlayerExists && o == obj_Player) {
        uint8_t buf[1024];
        const int32_t n = client_PackObjectData(buf, sizeof buf, o, 0);
        if (n > 0) {
            // A rate of 10 gives 310000 / 10000 = 31; rate 0 is caught first because it would
            // divide by zero.
            const int32_t r = client_UpdateRate;
            client_Send(kObjectDataMsg, 1, r == 0 ? 0 : 310000 / (r * 1000), buf, n);
        }
    }
    sound_QueueVoice(o, SOUND_VOICE_CLEAR);
    o->moveState = kAnimIdle;
    o->classNumber = 0;
    runPhase(o, o->netId);
}

// Without AI data both outputs stay untouched. With AI data but no target, the target is set to
// none and the placement is left as it was.
void objclass_PersonTarget(dcb* o, int32_t, Placement* out, dcb** target)
{
    if (!o || !o->aidata)
        return;
    dcb* t = o->aidata->target;
    if (out && t)
        *out = t->pos;
    if (target)
        *target = t;
}

// Places a person by one collision test, at the cost of advancing its animation by one update.
void objclass_SnapToGround(dcb* o)
{
    if (!o || !o->aidata || !o->anim)
        return;
    AnimMotion m{};
    animmap_UpdateDcb(&m, o->anim, o);
    // The motion's body height serves as the feet and the step allowance as the head.
    const Fixed16 feet = m.height, head = m.step;
    // The collision test must see the lowered position, so the height is taken off before the call
    // and put back after it. A result of -300 then raises the object by 300; a positive result
    // changes nothing.
    o->pos.pos.z -= feet;
    const Fixed16 r = obj_Collide(o, feet, head);
    o->pos.pos.z += feet;
    if (r < 1)
        o->pos.pos.z -= r;
}

uint8_t objclass_GetMode(dcb* o) { return o ? person_ModeByte(o) : 0; }
