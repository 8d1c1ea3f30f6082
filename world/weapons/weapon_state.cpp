// The weapon state machine: the step, the nine standard state functions, their
// presentation and the requests other code makes.
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "platform/crt.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "ui/input/input.h"
#include "world/anim/animmap.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/rounds/round.h"
#include "world/rounds/zone.h"
#include "world/weapons/acttab.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>

namespace {
constexpr int32_t kFireCommand = 149;

// A true result also proves that the object is not null, which the local branches below rely on
// when they dereference it.
bool isLocal(const dcb* o) { return o && o == obj_Player; }
bool hasClip(const WeaponDef* d) { return d->clipSize != -1; }
// The gate that lets each state act once per entry. Entering loads the delay, the function is
// called at each step while it counts down, and the call that finds 0 does the work and sets the
// phase to done. A state function that did not set done would repeat its work at every step.
bool mainWork(const WeaponState* w) { return w->delay == 0 && w->phase != WP_DONE; }
// Carried units needed for a full clip: 2 units per round and a clip of 30 need 60. Without a clip
// the size is -1 and the result is negative, so callers test hasClip first. The 64-bit product
// cannot overflow.
int64_t clipNeed(const WeaponDef* d) { return int64_t{d->unitsPerRound} * d->clipSize; }

void animStart(const Action* a, const WeaponState* w, const dcb* o)
{
    if (a->animName[0] && a->animId > 0 && isLocal(o) && w->def->animObject)
        animmap_SetAnim(w->def->animObject, a->animId);
}
void animAdvance(const Action* a, const WeaponState* w, const dcb* o)
{
    if (a->animName[0] && isLocal(o) && w->def->animObject)
        animmap_Advance(w->def->animObject);
}
void playSet(Action* a, dcb* o)
{
    if (o)
        acttab_PlaySoundSet(a, 0, o, &o->pos.pos);
}

void normalPresent(Action* a, WeaponState* w, dcb* o, ActionEndProc end)
{
    if (w->phase == WP_ENTERING) {
        w->phase = WP_RUNNING;
        animStart(a, w, o);
        playSet(a, o);
        acttab_StartRamp(a, w, o);
        // Recoil passes no end callback, so its particle is spawned here, once at entry. The test
        // below serves a shot fired without a start delay, and leaves an effect that is already
        // attached alone.
        if (a->particle && w->state == WS_RECOIL)
            acttab_SpawnParticle(a, w, o, nullptr);
        if (end && !w->effect)
            acttab_SpawnParticle(a, w, o, end);
    } else if (w->phase == WP_CHAINED) {
        w->phase = WP_RUNNING;
        animStart(a, w, o);
        playSet(a, o);
        acttab_StartRamp(a, w, o);
        acttab_SpawnParticle(a, w, o, end);
    } else if (w->delay == 0) {
        // Reached by a shot whose start delay has run out: the phase is already running, and
        // wpn_std_fire has set next to recoil just before presenting.
        if (a->particle && w->next == WS_RECOIL)
            acttab_SpawnParticle(a, w, o, end);
    } else {
        animAdvance(a, w, o);
    }
}

// The zoomed view of the local player gets animation, ramp and sound, but no particles and no
// attached effect.
void zoomedPresent(Action* a, WeaponState* w, dcb* o)
{
    if (w->phase == WP_ENTERING) {
        w->phase = WP_RUNNING;
        animStart(a, w, o);
        acttab_StartRamp(a, w, o);
        playSet(a, o);
    } else if (w->delay != 0) {
        animAdvance(a, w, o);
    }
}

void present(Action* a, WeaponState* w, dcb* o, ActionEndProc end = nullptr)
{
    if (isLocal(o) && player_State.zoom != 0 && player_State.cameraMode == 0)
        zoomedPresent(a, w, o);
    else
        normalPresent(a, w, o, end);
}

// Used by the fire state before and after the shot itself. It spawns nothing, because particles
// belong to the main work, which goes through present. A chained shot restarts only the animation,
// not the sound or the ramp.
void firePresent(Action* a, WeaponState* w, dcb* o)
{
    if (w->phase == WP_ENTERING) {
        w->phase = WP_RUNNING;
        animStart(a, w, o);
        playSet(a, o);
        acttab_StartRamp(a, w, o);
    } else if (w->phase == WP_CHAINED) {
        w->phase = WP_RUNNING;
        animStart(a, w, o);
    } else if (w->delay != 0) {
        animAdvance(a, w, o);
    }
}

void runState(WeaponState* w)
{
    Action* a = w->state >= 0 && w->state < WEAPON_STATES ? w->def->actions[w->state] : nullptr;
    if (a && a->function)
        a->function(a, w, w->owner);
}

void enterNext(WeaponState* w, bool chained)
{
    // The switch states are not recorded, so previous still names the state before the switch, and
    // both switch functions can return to it.
    if (w->state != WS_SWITCHTO && w->state != WS_SWITCHFROM)
        w->previous = w->state;
    // A next state outside the nine (set by outside code) falls back on idle.
    w->state = w->next >= 0 && w->next < WEAPON_STATES ? w->next : WS_IDLE;
    // Must come before runState: the state function may choose its own successor during this first
    // call, and idle is what remains if it does not.
    w->next = WS_IDLE;
    const Action* a = w->def->actions[w->state];
    w->delay = a ? std::max(a->delayStart, 0) : 0;
    w->phase = WP_ENTERING;
    round_IdentityWord = 0xFFFF;
    runState(w);
    // Set after the run because the function has already changed the phase to running or done. If
    // a delay remains, its next call then takes the chained branch of the presentation.
    if (chained)
        w->phase = WP_CHAINED;
}

// The pending weapon becomes the object's current weapon (the local player's switch).
WeaponState* takePending(dcb* o)
{
    WeaponState* nw = player_State.pendingWeapon;
    o->weapon = nw;
    player_State.pendingWeapon = nullptr;
    // The index is kept beside the pointer. No weapon, or an empty slot, stores -1, which reads as
    // 0xFFFFFFFF in the unsigned word.
    o->words5[0] = static_cast<uint32_t>(nw && nw->def ? weapon_IndexOf(nw->def) : -1);
    return nw;
}

// Negative delays count as 0. The step counts down only positive values and the main work needs
// exactly 0, so a negative delay would keep a state from ever acting.
int32_t actionDelay(const Action* a) { return std::max(a->delay, 0); }
} // namespace

void weapon_InitState(WeaponState* w, const WeaponDef* def, dcb* owner)
{
    if (!w)
        return;
    *w = WeaponState{};
    w->def = def;
    w->owner = owner;
}

int32_t weapon_LoadedRounds(const WeaponState* w, dcb* o)
{
    if (!w || !w->def)
        return 0;
    if (!hasClip(w->def))
        return weapon_GetAmmo(w->def->ammoClass, o);
    return w->def->clipSlot ? weapon_GetClipCounter(w->def->clipSlot, o) : w->clipRounds;
}

void weapon_StepState(WeaponState* w)
{
    if (!w || !w->def)
        return;
    // The attached effect follows the user point of the action in effectState, not of the current
    // state, so it stays in place when the machine moves on.
    if (w->effect && w->effectState >= 0 && w->effectState < WEAPON_STATES) {
        SpawnRecord r{};
        const ModelPoint* p = acttab_GetUserPoint(&r, w->owner, w->def->actions[w->effectState], w->def);
        part_SetEffectPos(w->effect, &r.pos, p);
    }
    // With a start delay of 3 the function is called at entry with 3, then at the following steps
    // with 2, 1 and 0, and does its main work in the last of these calls.
    if (w->delay > 0) {
        --w->delay;
        // Staying in a state is not a new entry: phase and start delay are left alone. This is how
        // a weapon rests in idle, and how a fresh weapon first runs it.
        runState(w);
    } else if (w->next == w->state) {
        runState(w);
    } else if (w->phase == WP_DONE || w->phase == WP_FRESH) {
        enterNext(w, false);
    } else if (w->phase == WP_CHAINED) {
        enterNext(w, true);
    } else {
        // Entering or running with no delay left: the state still owes its main work, so a pending
        // next state has to wait.
        runState(w);
    }
}

int32_t weapon_RequestFire(WeaponState* w)
{
    if (!w || !w->def)
        return 0;
    if (!(w->def->flags & WPN_AUTO)) {
        if (w->state != WS_IDLE)
            return 0;
        w->next = WS_FIRE;
        return 1;
    }
    // An automatic weapon may go from recoil straight back to fire. During the shot itself the
    // request is not stored in next, which the shot overwrites with recoil; the command is queued
    // again and still reported as accepted.
    if (w->state == WS_IDLE || w->state == WS_RECOIL) {
        w->next = WS_FIRE;
        return 1;
    }
    if (w->state == WS_FIRE) {
        cmd_QueueInternal(kFireCommand, obj_WorldUpdateCounter, 0, 0, 0);
        return 1;
    }
    return 0;
}

void weapon_RequestReload(WeaponState* w)
{
    // Idle in next means that nothing is pending, so a reload never displaces a state already
    // chosen.
    if (w && w->next == WS_IDLE)
        w->next = WS_RELOAD;
}

void weapon_RequestPutAway(WeaponState* w)
{
    if (!w || w->state == WS_SWITCHFROM)
        return;
    // Only a state that has finished its work, is chained or has not started is cut short.
    // Otherwise the pending state is dropped and the put-away is not remembered, so the caller has
    // to ask again.
    if (w->phase == WP_DONE || w->phase == WP_CHAINED || w->phase == WP_FRESH) {
        w->delay = 0;
        w->next = WS_SWITCHFROM;
    } else {
        w->next = WS_IDLE;
    }
}

void weapon_RequestSwitchRank(WeaponState* w)
{
    if (!w || w->state == WS_SWITCHRANK)
        return;
    w->delay = 0;
    w->next = WS_SWITCHRANK;
}

int32_t weapon_CheckFire(WeaponState* w, dcb* o)
{
    if (!w || !w->def)
        return 0;
    const dcb* who = w->owner ? w->owner : o;
    // The margin is 1024 units: with the water level at 0, a height of -1024 still fires and -1025
    // does not. The 64-bit compare keeps the subtraction from overflowing.
    if (who && int64_t{who->pos.pos.z} < int64_t{sky_WaterLevel} - 1024 && !(w->def->flags & WPN_UNDERWATER)) {
        w->next = WS_EMPTY;
        return 0;
    }
    if (hasClip(w->def)) {
        if (weapon_LoadedRounds(w, o) == 0) {
            w->next = WS_EMPTY;
            return 0;
        }
    } else if (!(game_StartSettings.debugOptions & 0x100)) {
        const int32_t carried = weapon_GetAmmo(w->def->ammoClass, o);
        // A negative count passes as unlimited. With 2 units per round, 1 carried unit is refused
        // and 2 are enough.
        if (carried >= 0 && carried < w->def->unitsPerRound) {
            w->next = WS_EMPTY;
            return 0;
        }
    }
    return 1;
}

void weapon_EffectEnded(EffectInstance* instance, WeaponState* w)
{
    // The comparison keeps the late end of an older effect from detaching a newer one.
    if (w && w->effect == instance) {
        w->effect = nullptr;
        w->effectState = 0;
    }
}

int32_t wpn_std_null(Action*, WeaponState*, dcb*) { return 0; }

int32_t wpn_std_idle(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    if (!mainWork(w))
        return 0;
    w->phase = WP_DONE;
    if (hasClip(w->def) && weapon_LoadedRounds(w, o) == 0) {
        // A reload needs a full clip's worth of carried units. With less, empty idle replaces even
        // a pending request, and the idle action is not performed.
        if (weapon_GetAmmo(w->def->ammoClass, o) < clipNeed(w->def)) {
            w->next = WS_EMPTYIDLE;
            return 0;
        }
        if (w->next == WS_IDLE)
            w->next = WS_RELOAD;
    }
    acttab_Perform(a, w, o);
    return 0;
}

int32_t wpn_std_emptyidle(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    if (!mainWork(w))
        return 0;
    // Unless something else is pending, next stays idle, and idle sends an empty weapon back here.
    // Alternating between the two states is how newly carried ammunition gets noticed.
    if (hasClip(w->def) && weapon_LoadedRounds(w, o) == 0 && weapon_GetAmmo(w->def->ammoClass, o) >= clipNeed(w->def) &&
        w->next == WS_IDLE)
        w->next = WS_RELOAD;
    w->phase = WP_DONE;
    acttab_Perform(a, w, o);
    return 0;
}

int32_t wpn_std_fire(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def || !o)
        return 0;
    const bool canFire = weapon_CheckFire(w, o) != 0;
    // A refused shot ends the state also when it comes at the main work: a round
    // is never fired without rounds or under water.
    if (!canFire && (w->phase == WP_ENTERING || mainWork(w))) {
        w->burst = 0;
        w->phase = WP_DONE;
        w->delay = 0;
        return 0;
    }
    if (!mainWork(w)) {
        firePresent(a, w, o);
        return 0;
    }
    Placement pose{};
    obj_GetWeaponPose(o, w, &pose);
    client_SendRoundFired(&pose, w->owner ? w->owner : o, 0, 2, weapon_IndexOf(w->def));
    if (hasClip(w->def))
        weapon_UseRound(w, o);
    // Three shots per burst: the counter reads 2, 1 and 0 after them, and recoil returns to fire
    // while it is not 0.
    if (w->def->flags & WPN_BURST)
        w->burst = w->burst == 0 ? 2 : w->burst - 1;
    // Set before present, which looks for recoil in next to decide on the particle.
    w->next = WS_RECOIL;
    // Read before present, which turns entering into running. Only a shot that had a start delay
    // plays the end sound below.
    const bool wasRunning = w->phase == WP_RUNNING;
    present(a, w, o, weapon_EffectEnded);
    dcb* owner = w->owner ? w->owner : o;
    if (const Fixed16 range = sound_GetRange(a->soundSet); range > 0 && net_OwnsSimulation)
        dcb_AddTimedDamageZone(&owner->pos.pos, range, owner->team, 2, owner, 62);
    if (w->firstShot == 0 && w->def->headSound)
        sound_PlayFrom(w->def->headSound, &o->pos.pos, o);
    const Action* recoil = w->def->actions[WS_RECOIL];
    // With delays of 2 and 3 the value goes 0, 9, 18 and then stops at 20. The sum is 64-bit and
    // capped before it goes into the byte. The head sound above needs the old value, so it is
    // tested first.
    const int64_t raised = int64_t{w->firstShot} + actionDelay(a) + (recoil ? actionDelay(recoil) : 0) + 4;
    w->firstShot = static_cast<uint8_t>(std::min<int64_t>(raised, 20));
    w->delay = actionDelay(a);
    if (wasRunning)
        acttab_PlaySoundSetEnd(a, 0, o, &o->pos.pos);
    w->phase = WP_DONE;
    return 0;
}

int32_t wpn_std_recoil(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    if (mainWork(w)) {
        w->phase = WP_DONE;
        if (hasClip(w->def) && weapon_LoadedRounds(w, o) == 0) {
            // An emptied clip leaves here at once, without the kick, the recoil delay or the rest
            // of a burst.
            w->next = weapon_GetAmmo(w->def->ammoClass, o) >= clipNeed(w->def) ? WS_RELOAD : WS_EMPTYIDLE;
            return 0;
        }
        w->next = w->burst != 0 ? WS_FIRE : WS_IDLE;
        if (isLocal(o)) {
            Fixed22 s, c;
            // The shift moves the low 15 random bits to the top of the 32-bit value. Sine and
            // cosine have 22 fraction bits, so the sideways kick lies on a circle of radius 1024:
            // a sine of 0.5 gives 512. The product can reach 2 to the power 32 and needs 64 bits.
            math_SinCos(static_cast<BinAngle>(static_cast<uint32_t>(plat_Rand()) << 17), &s, &c);
            player_State.recoilKick[0] = -2048;
            player_State.recoilKick[1] = static_cast<int32_t>(int64_t{s} * 1024 >> 22);
            player_State.recoilKick[2] = static_cast<int32_t>(int64_t{c} * 1024 >> 22);
        }
        // A countdown shows the value 1 at most once, so holding fire queues one command per
        // countdown, not one per step. Bursts are left out, since their next shot is already set.
        w->delay = actionDelay(a);
    } else if (w->delay == 1 && isLocal(o) && (w->def->flags & WPN_AUTO) && w->burst <= 0 &&
               input_IsCommandActive(kFireCommand)) {
        // Holding fire keeps an automatic weapon firing.
        cmd_QueueInternal(kFireCommand, obj_WorldUpdateCounter, 0, 0, 0);
    }
    return 0;
}

int32_t wpn_std_reload(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    if (!mainWork(w))
        return 0;
    // Category and rank packed into one number: category 3, rank 2 gives 23. It is unique while
    // rank stays below WEAPON_RANKS. No rounds are moved in this function.
    client_SendWeaponState(w->owner ? w->owner : o, w->def->category * WEAPON_RANKS + w->def->rank);
    w->delay = actionDelay(a);
    w->next = WS_IDLE;
    w->burst = 0;
    if (w->phase == WP_RUNNING && o)
        acttab_PlaySoundSetEnd(a, 0, o, &o->pos.pos);
    w->phase = WP_DONE;
    return 0;
}

int32_t wpn_std_empty(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    if (!mainWork(w))
        return 0;
    w->delay = actionDelay(a);
    w->next = WS_EMPTYIDLE;
    w->phase = WP_DONE;
    return 0;
}

int32_t wpn_std_switchto(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    const bool local = isLocal(o);
    // The main work comes first and only places the weapon at the bottom; the later calls, with
    // the phase done, raise it.
    if (mainWork(w) && w->phase != WP_CHAINED) {
        w->raiseOffset = -900;
        if (local)
            player_State.viewRaiseOffset = -900;
        w->delay = actionDelay(a);
        w->next = w->previous;
        w->phase = WP_DONE;
        acttab_Perform(a, w, o);
        return 0;
    }
    const WeaponState* pending = player_State.pendingWeapon;
    if (local && pending && pending->def && (pending->def->flags & WPN_EMPLACED))
        w->raiseOffset = -901;
    // Each call raises the weapon by 30 and renews the delay, which holds the machine in this
    // state; an action delay of 0 would let it leave early. From -900, 30 calls reach 0 and the
    // 31st passes it and ends the raise.
    if (w->raiseOffset < 1) {
        w->raiseOffset += 30;
        w->delay = actionDelay(a);
    }
    if (w->raiseOffset > 0) {
        w->raiseOffset = 0;
        w->delay = 0;
        w->phase = WP_DONE;
        if (local)
            player_State.zoom = 0;
    }
    if (local)
        player_State.viewRaiseOffset = w->raiseOffset;
    return 0;
}

int32_t wpn_std_switchfrom(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    const bool local = isLocal(o);
    if (mainWork(w) && w->phase != WP_CHAINED) {
        w->raiseOffset = 0;
        if (local)
            player_State.viewRaiseOffset = 0;
        w->delay = actionDelay(a);
        w->next = w->previous;
        w->phase = WP_DONE;
        acttab_Perform(a, w, o);
        return 0;
    }
    // Starting below the limit skips the lowering: an emplaced weapon is exchanged in this same
    // call.
    if (local && player_State.pendingWeapon && o->weapon && o->weapon->def && (o->weapon->def->flags & WPN_EMPLACED))
        w->raiseOffset = -901;
    // The mirror of the raise: 30 calls go from 0 to -900, and the 31st passes it and makes the
    // exchange.
    if (w->raiseOffset >= -900) {
        w->raiseOffset -= 30;
        w->delay = actionDelay(a);
    }
    int32_t view = w->raiseOffset;
    if (w->raiseOffset < -900) {
        w->raiseOffset = 0;
        w->delay = 0;
        w->phase = WP_DONE;
        view = 0;
        if (local) {
            if (WeaponState* nw = takePending(o)) {
                // The new weapon is sent into its raise only if it is finished or fresh; otherwise
                // its pending state is cleared to idle. With nothing pending, the player ends up
                // with no weapon.
                if (nw->state != WS_SWITCHTO)
                    nw->next = nw->phase == WP_DONE || nw->phase == WP_FRESH ? WS_SWITCHTO : WS_IDLE;
                nw->raiseOffset = -900;
            }
            // The old weapon's offset is reset, but the view stays down so that the new weapon can
            // rise from there.
            view = -900;
        }
    }
    if (local)
        player_State.viewRaiseOffset = view;
    return 0;
}

int32_t wpn_std_switchrank(Action* a, WeaponState* w, dcb* o)
{
    if (!a || !w || !w->def)
        return 0;
    present(a, w, o);
    if (!mainWork(w))
        return 0;
    // Exchanged at once, with neither lowering nor raising. Unlike the put-away, this keeps the
    // current weapon when none is pending.
    if (isLocal(o) && player_State.pendingWeapon) {
        if (WeaponState* nw = takePending(o))
            nw->raiseOffset = 0;
        player_State.viewRaiseOffset = 0;
    }
    w->raiseOffset = 0;
    w->delay = actionDelay(a);
    w->next = WS_IDLE;
    w->phase = WP_DONE;
    return 0;
}
