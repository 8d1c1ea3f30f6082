/*
 * Selects, aims and fires the helicopter's weapons and keeps its target lock. A selection stores a
 * kind and a weapon number in HeliState; tlvk_fire turns the kind into a station through
 * heli_FindStation, and heli_LaunchFromStation takes the pose, spends the round and sends it.
 * heli_GetSightPoint refreshes the one shared sight in g_t, which the target search reads, so it
 * has to run before a search. A lock needs both a target in aidata and flag 0x2, and it replaces
 * the pilot's or gun's angles when aiming. heli_StepWeapons binds the player's weapon states to
 * the helicopter and steps them.
 */
#include "ai/heli/heli.h"

#include "ai/heli/heli_internal.h"
#include "ai/heli/heli_state.h"
#include "ai/heli/heliblock.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/models/model.h"
#include "render/models/model_point.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "ui/input/input.h"
#include "world/classes/ordnance.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/view/target.h"
#include "world/weapons/acttab.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

#include <algorithm>
#include <cstring>

int32_t heli_TargetingMode = 4;
int32_t heli_AllCategories = 0;

namespace {

constexpr Fixed16 kUnit = 65536;
// One degree when a full turn is 2^32: 4294967296 / 360 rounds to 11930465.
constexpr uint32_t kDeg = 11930465u;

// One set for the whole program, not one per helicopter. The history is a ring of the last three
// targets, which heli_LockTarget uses to avoid picking them again.
struct Targeting {
    dcb* history[3];
    int32_t historyIndex;
    dcb* candidates[8];
    Placement sight;
    GameMatrix sightMatrix;
    GameVector sightPoint;
} g_t;

// Model point by station number, with 14, 15 and 16 for artillery, flares and cannon. Points 24 to
// 29 belong to the bay stations 0 to 5, a range tlvk_fire tests for.
const int32_t kPoint[17] = {27, 24, 28, 25, 29, 26, 31, 34, 30, 35, 32, 37, 33, 36, 38, 21, 38};

const char* weaponName(int32_t kind)
{
    switch (kind) {
    case 1:
        return "WPN_Stinger";
    case 3:
        return "WPN_HYDRA70";
    case 5:
        return "WPN_HELLFIRE";
    case 7:
        return "WPN_ARTY";
    case 9:
        return "WPN_FLARE";
    default:
        return "WPN_20MM";
    }
}

// Kinds without a name of their own, such as 8, get the 20 mm weapon, while selectedKind still
// records the kind asked for.
void setWeapon(dcb* o, int32_t kind)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    int32_t w = weapon_FindByName(weaponName(kind));
    if (w <= 0)
        w = weapon_FindByName("WPN_20MM");
    h->selectedKind = static_cast<uint16_t>(kind);
    h->currentWeapon = w;
    const WeaponDef* def = weapon_GetDef(w);
    if (heli_IsPlayers(o)) {
        weapon_InitState(heli_CurrentWeapon(), def, o);
        o->weapon = def ? heli_CurrentWeapon() : nullptr;
    }
    // Without a target the gun follows the pilot's view within the weapon's limits. The limits are
    // 32-bit angles, shifted down to the 16-bit scale of the pilot's angles; with no definition
    // they are 0 and the gun is centred.
    if (!(o->aidata && o->aidata->target)) {
        const int32_t yMax = def ? static_cast<int32_t>(def->targetYawMax) >> 16 : 0;
        const int32_t yMin = def ? static_cast<int32_t>(def->targetYawMin) >> 16 : 0;
        const int32_t pMax = def ? static_cast<int32_t>(def->targetPitchMax) >> 16 : 0;
        const int32_t pMin = def ? static_cast<int32_t>(def->targetPitchMin) >> 16 : 0;
        h->gunYaw = static_cast<int16_t>(std::clamp<int32_t>(h->pilotYaw, std::min(yMin, yMax), std::max(yMin, yMax)));
        h->gunPitch =
            static_cast<int16_t>(std::clamp<int32_t>(h->pilotPitch, std::min(pMin, pMax), std::max(pMin, pMax)));
    }
}

const ModelPoint* pointOf(const ModelRecord* m, int32_t point)
{
    return m ? model_PointAt(m, point) : nullptr;
}

// A target without flag 0x2 counts as no lock.
dcb* lockedTarget(dcb* o)
{
    return o->aidata && o->aidata->target && (o->aidata->flags & 0x2) ? o->aidata->target : nullptr;
}

// Unguided rounds lead a moving target.
GameVector ledAim(dcb* target, const GameVector& from, int32_t kind, const AmmoDef* ammo)
{
    GameVector aim{};
    dcb_GetFirePos(&aim, target);
    if ((kind == 6 || kind == 3) && ammo) {
        GameVector vel = target->velocity;
        // A target riding on something else moves with its parent, so both velocities add up.
        if (target->parent) {
            vel.x += target->parent->velocity.x;
            vel.y += target->parent->velocity.y;
            vel.z += target->parent->velocity.z;
        }
        // For a person the velocity is replaced by the movement since the previous position,
        // parent share included.
        if (target->itemDef && target->itemDef->type == ITEM_PERSON)
            vel = {target->pos.pos.x - target->prevPos.pos.x, target->pos.pos.y - target->prevPos.pos.y,
                   target->pos.pos.z - target->prevPos.pos.z};
        GameVector lead{};
        // The result is an offset, added to the fire position below.
        ordnance_Intercept(&lead, &from, &vel, &aim, ammo);
        aim.x += lead.x;
        aim.y += lead.y;
        aim.z += lead.z;
    }
    return aim;
}

// The search looks from g_t.sight through a pointer, so the caller must refresh the sight first
// and g_t must not change during the search.
Seeker seeker(dcb* o, uint32_t cone)
{
    Seeker s{};
    s.placement = &g_t.sight;
    s.owner = obj_Player ? obj_Player : o;
    // 247 is 255 without bit 0x8; mode 4 leaves that bit out even when all categories are on.
    s.flags = (heli_AllCategories && heli_TargetingMode != 4) ? 255u : 247u;
    s.scoring = heli_TargetingMode;
    s.narrowRange = s.wideRange = 2000 * kUnit;
    s.roundRange = 200 * kUnit;
    s.roundAngle = s.narrowAngle = s.wideAngle = cone;
    s.team = o->team;
    return s;
}

// The action's effect, moving with the helicopter, and its sound at the launch point.
void actionEffects(Action* action, dcb* o, const GameVector& at)
{
    if (!action)
        return;
    if (action->particle) {
        SpawnRecord r{};
        r.effect = action->particle;
        r.owner = o;
        r.pos = at;
        r.dir = o->velocity;
        part_SpawnEffect(&r, 1);
    }
    GameVector where = at;
    acttab_PlaySoundSet(action, 0, o, &where);
}

} // namespace

// Points at the shared sight, which holds whatever the last heli_GetSightPoint call left there.
const Placement* heli_SightPlacement() { return &g_t.sight; }

void heli_SelectWeapon(int32_t number)
{
    dcb* o = heli_PlayerHeli();
    static const int32_t kKinds[7] = {6, 6, 3, 1, 5, 7, 8};
    // Numbers 2 to 6 give kinds 3, 1, 5, 7 and 8; anything else gives the cannon.
    setWeapon(o, number >= 2 && number <= 6 ? kKinds[number] : 6);
}

// Forward runs 6, 3, 1, 5, 7 and back to 6, and backward the reverse. Kind 8 is outside the ring:
// it steps forward to 6 and backward to 7. The step does not look at the rounds left.
void heli_CycleWeapon(dcb* o, int32_t direction)
{
    HeliState* h = heli_State(o);
    if (!h || direction == 0)
        return;
    int32_t k = h->selectedKind;
    if (k != 3 && k != 1 && k != 5 && k != 7 && k != 8)
        k = 6;
    int32_t next = 6;
    if (direction > 0) {
        switch (k) {
        case 6:
            next = 3;
            break;
        case 3:
            next = 1;
            break;
        case 1:
            next = 5;
            break;
        case 5:
            next = 7;
            break;
        case 7:
            next = 6; // the wingman designation only with a wingman (none until the menu lands)
            break;
        default:
            next = 6;
        }
    } else {
        switch (k) {
        case 6:
            next = 7;
            break;
        case 8:
            next = 7;
            break;
        case 7:
            next = 5;
            break;
        case 5:
            next = 1;
            break;
        case 1:
            next = 3;
            break;
        default:
            next = 6;
        }
    }
    setWeapon(o, next);
}

// Gives the object's own position when the model or the point is missing.
void heli_GetModelPoint(dcb* o, GameVector* out, int32_t, int32_t point)
{
    *out = o->pos.pos;
    const ModelRecord* m = dcb_GetModel(o);
    const ModelPoint* p = pointOf(m, point);
    if (!p)
        return;
    Placement at;
    model_GetAttachPos(&at, &o->matrix, nullptr, o, p, m);
    *out = at.pos;
}

// Builds the position and direction a round leaves with. Without a record or weapon definition,
// matrix and place are left untouched, so callers need usable values in them; target is set to
// none first in any case.
void heli_GetLaunchPose(dcb* o, int32_t station, GameMatrix* matrix, Placement* place, int32_t pilotView,
                        dcb** target)
{
    HeliState* h = heli_State(o);
    if (target)
        *target = nullptr;
    const WeaponDef* def = h ? weapon_GetDef(h->currentWeapon) : nullptr;
    if (!h || !def)
        return;
    const AmmoDef* ammo = ammodef_Get(def->roundType);
    int32_t rounds = 0;
    if (station == 16)
        rounds = h->cannonRounds;
    else if (station == 14)
        rounds = heli_Globals.artillery;
    else if (station == 15)
        rounds = h->flares;
    else if (station >= 0 && station < HELI_STATIONS)
        rounds = h->stations[station] >> 4;
    int32_t point = station >= 0 && station < 17 ? kPoint[station] : 0;
    // An empty station aims from point 38. A station of -1, the answer of heli_FindStation when
    // nothing is left, ends here too, since its rounds stay 0.
    if (rounds <= 0)
        point = 38;
    const ModelRecord* m = dcb_GetModel(o);
    // The pilot's view starts at point 2 of the virtual model, or at point 0 of the ordinary model
    // where there is none.
    if (pilotView) {
        m = o->itemDef && o->itemDef->virtualModel ? o->itemDef->virtualModel : m;
        point = o->itemDef && o->itemDef->virtualModel ? 2 : 0;
    }
    GameMatrix mat = o->matrix;
    GameVector at{mat.m[0][3], mat.m[1][3], mat.m[2][3]};
    if (const ModelPoint* p = pointOf(m, point)) {
        const GameVector pp{p->pos[0], p->pos[1], p->pos[2]};
        math_TransformVector(&o->matrix, &pp, &at);
    }
    // The launch position goes in before the angles are worked out, because ordnance_TargetAngles
    // below measures from this matrix.
    mat.m[0][3] = at.x;
    mat.m[1][3] = at.y;
    mat.m[2][3] = at.z;
    if (pilotView) {
        math_MatrixFromAngleList(&mat, uint32_t(uint16_t(h->pilotYaw)) << 16, uint32_t(uint16_t(h->pilotPitch)) << 16, 0);
    } else if (dcb* t = lockedTarget(o)) {
        if (target)
            *target = t;
        const GameVector aim = ledAim(t, at, h->selectedKind, ammo);
        OrdAngles a{};
        ordnance_TargetAngles(&a, &mat, &aim);
        math_MatrixFromAngleList(&mat, static_cast<BinAngle>(a.yaw), static_cast<BinAngle>(a.pitch), 0);
    } else {
        // The 16-bit angles move to the upper half of a 32-bit one: 0x4000 becomes 0x40000000, a
        // quarter turn.
        math_MatrixFromAngleList(&mat, uint32_t(uint16_t(h->gunYaw)) << 16, uint32_t(uint16_t(h->gunPitch)) << 16, 0);
    }
    if (matrix)
        *matrix = mat;
    if (place) {
        math_MatrixToAngles(place, &mat);
        place->pos = at;
    }
}

// Refreshes the shared sight and returns a point 750 units ahead of it. With far set the point is
// not cut at water or ground, and some callers want only the refresh and drop the result.
GameVector heli_GetSightPoint(dcb* o, int32_t far, int32_t pilotView)
{
    HeliState* h = heli_State(o);
    if (!h)
        return GameVector{};
    const int32_t station = heli_FindStation(o, h->selectedKind);
    heli_GetLaunchPose(o, station, &g_t.sightMatrix, &g_t.sight, pilotView, nullptr);
    const GameVector ahead{750 * kUnit, 0, 0};
    GameVector rel{};
    math_RotateVector(&g_t.sightMatrix, &ahead, &rel);
    g_t.sightPoint = {g_t.sight.pos.x + rel.x, g_t.sight.pos.y + rel.y, g_t.sight.pos.z + rel.z};
    if (far)
        return g_t.sightPoint;
    if (dcb* t = lockedTarget(o)) {
        dcb_GetFirePos(&h->aimPoint, t);
        return g_t.sightPoint;
    }
    GameVector cut = g_t.sightPoint;
    // The line is cut at the water first, so the world test below covers only the part above it
    // and the nearer hit wins.
    sky_IntersectWaterLevel(&g_t.sight.pos, &g_t.sightPoint, &cut);
    GameVector hit = cut;
    if (worldgfx_Intersect(&g_t.sight.pos, &cut, &hit))
        cut = hit;
    return cut;
}

// Returns 1 when aimed at a locked target and 0 when aimed along the pilot's view. Without a
// record yaw and pitch stay unset.
int32_t heli_AimSolution(dcb* o, int32_t* yaw, int32_t* pitch)
{
    HeliState* h = heli_State(o);
    if (!h)
        return 0;
    GameVector aim;
    int32_t aimed = 0;
    if (dcb* t = lockedTarget(o)) {
        const WeaponDef* def = weapon_GetDef(h->currentWeapon);
        aim = ledAim(t, o->pos.pos, h->selectedKind, def ? ammodef_Get(def->roundType) : nullptr);
        aimed = 1;
    } else {
        aim = heli_GetSightPoint(o, 0, 1);
        GameVector to = aim;
        Placement cam = camera_View.place;
        // What lies between the camera and the sight point becomes lastTarget, unless it is the
        // helicopter itself. With a lock, lastTarget is not updated.
        h->lastTarget = target_SegmentHit(o, &cam.pos, &to);
        if (h->lastTarget == o)
            h->lastTarget = nullptr;
    }
    OrdAngles a{};
    ordnance_TargetAngles(&a, &o->matrix, &aim);
    *yaw = a.yaw;
    *pitch = a.pitch;
    // Artillery rounds land on this point when heli_LaunchFromStation fires them.
    h->aimPoint = aim;
    return aimed;
}

void heli_LaunchFromStation(dcb* o, int32_t station, Action* action)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    Placement place{};
    dcb* target = nullptr;
    // The pose is taken before the round is spent. After the last one, 0x15 becoming 0x05, the
    // station would count as empty and the round would leave from point 38.
    heli_GetLaunchPose(o, station, nullptr, &place, 0, &target);
    int32_t kind = h->selectedKind;
    if (station == 16) {
        if (h->cannonRounds)
            --h->cannonRounds;
        kind = 6;
    } else if (station == 14) {
        heli_Globals.artillery = std::max(0, heli_Globals.artillery - 1);
        kind = 7;
    } else if (station == 15) {
        if (h->flares)
            --h->flares;
        kind = 9;
    } else if (station >= 0 && station < HELI_STATIONS) {
        uint8_t& b = h->stations[station];
        kind = b & 15;
        // Subtracting 0x10 takes one round and leaves the kind, 0x21 becoming 0x11. The unlimited
        // toggle spares only these stations, not the cannon, flares or artillery.
        if (!heli_Globals.unlimited && (b >> 4) > 0)
            b = static_cast<uint8_t>(b - 0x10);
        // These kinds leave along the helicopter's own heading and pitch instead of the gun's or
        // the target's angles.
        if (kind == 1 || kind == 2 || kind == 5) {
            place.ang[0] = o->pos.ang[0];
            place.ang[1] = o->pos.ang[1];
        }
    }
    // Artillery starts at the aim point with random angles, so the action's effect and sound below
    // are placed there too.
    if (station == 14 || kind == 7) {
        place.pos = h->aimPoint;
        for (BinAngle& a : place.ang)
            a = static_cast<uint32_t>(math_Random()) << 16;
    }
    if (kind >= 1 && kind <= 5)
        h->firedCountdown = 310;
    client_SendRoundFired(&place, o, 0, 2, h->currentWeapon);
    actionEffects(action, o, place.pos);
    (void)target;
}

// Fires one round of the selected kind, if weapon_CheckFire agrees and a station has one left.
int32_t tlvk_fire(Action* action, WeaponState* state, dcb* shooter)
{
    if (!shooter || !weapon_CheckFire(state, shooter))
        return 0;
    HeliState* h = heli_State(shooter);
    if (!h)
        return 0;
    const int32_t station = heli_FindStation(shooter, h->selectedKind);
    if (station < 0) {
        state->next = 5;
        return 0;
    }
    const int32_t point = kPoint[station];
    // A bay station needs the bays open and bayDoors at 0. For the player a command is queued and
    // this shot is dropped, so the weapon has to be fired again; any other helicopter fires at
    // once.
    if (point >= 24 && point <= 29 && (!(h->heliFlags & HELI_BAYS_OPEN) || h->bayDoors != 0)) {
        h->heliFlags |= HELI_BAYS_OPEN;
        if (heli_IsPlayers(shooter)) {
            cmd_QueueInternal(149, obj_WorldUpdateCounter, 0, 0, 0);
            state->state = state->next = 0;
            return 0;
        }
    }
    // Called only to refresh the sight from the launching station; the returned point is not used.
    heli_GetSightPoint(shooter, 1, 0);
    heli_LaunchFromStation(shooter, station, action);
    // Stations 14 to 16 have no entry in the table below.
    if (heli_IsPlayers(shooter) && station < HELI_STATIONS) {
        static const bool kFirst[HELI_STATIONS] = {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1};
        (kFirst[station] ? heliblock_Local.launchPulse1 : heliblock_Local.launchPulse2) = 255;
    }
    return 0;
}

int32_t tlvk_fireflare(Action* action, WeaponState* state, dcb* shooter)
{
    // A station found for kind 9 proves that the record exists and that at least one flare is
    // left, so the code below needs no further checks and the count cannot drop below zero.
    if (!shooter || !weapon_CheckFire(state, shooter) || heli_FindStation(shooter, 9) < 0)
        return 0;
    HeliState* h = heli_State(shooter);
    const uint16_t kind = h->selectedKind;
    const int32_t weapon = h->currentWeapon;
    // The flare borrows the selection while its round is sent, and the pilot's own choice is put
    // back afterwards.
    h->selectedKind = 9;
    h->currentWeapon = weapon_FindByName("WPN_FLARE");
    Placement place{};
    heli_GetModelPoint(shooter, &place.pos, 3, 21);
    --h->flares;
    // Half a turn added to the heading sends the flare out behind the helicopter.
    place.ang[0] = shooter->pos.ang[0] + 0x80000000u;
    client_SendRoundFired(&place, shooter, 0, 2, h->currentWeapon);
    h->selectedKind = kind;
    h->currentWeapon = weapon;
    actionEffects(action, shooter, place.pos);
    if (heli_IsPlayers(shooter))
        heliblock_Local.flarePulse = 255;
    return 0;
}

// Picks a new target within the 30-degree cone and passes over recent ones, so repeated calls step
// through the candidates.
void heli_LockTarget(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h || !game_StartSettings.allow[6] || !o->aidata)
        return;
    dcb* before = o->aidata->target;
    // The present target enters the history before the search, or it could be picked again at
    // once.
    g_t.history[g_t.historyIndex] = before;
    g_t.historyIndex = (g_t.historyIndex + 1) % 3;
    heli_GetSightPoint(o, 1, 1);
    Seeker s = seeker(o, 30 * kDeg);
    std::memset(g_t.candidates, 0, sizeof g_t.candidates);
    dcb* best = target_Acquire(&s, g_t.candidates, 8);
    dcb* chosen = nullptr;
    if (!best) {
        // An empty search forgets the history and, as chosen stays null, drops the present lock
        // too.
        std::memset(g_t.history, 0, sizeof g_t.history);
    } else if (heli_TargetingMode == 6) {
        chosen = best;
    } else {
        // Mode 4 chooses among the first three candidates, the other modes among up to eight. When
        // all of them are in the history the best one is taken again.
        const int32_t n = std::min<int32_t>(s.resultCount, heli_TargetingMode == 4 ? 3 : 8);
        chosen = target_FirstUnused(g_t.candidates, n, g_t.history, 0, 3);
        if (!chosen)
            chosen = best;
    }
    o->aidata->target = chosen;
    if (chosen)
        o->aidata->flags |= 0x2;
    else
        o->aidata->flags &= ~0x2u;
    h->lastTarget = nullptr;
    if (net_MultiplayerGame && chosen != before)
        heli_SendObjectData(o, 1);
}

// Drops the target together with its flag, and clears the history only for the player's
// helicopter, since g_t is shared. The network message goes out only when there was a target.
void heli_ClearTarget(dcb* o)
{
    if (!o || !o->aidata)
        return;
    dcb* before = o->aidata->target;
    o->aidata->target = nullptr;
    o->aidata->flags &= ~0x2u;
    if (heli_IsPlayers(o))
        std::memset(g_t.history, 0, sizeof g_t.history);
    if (net_MultiplayerGame && before)
        heli_SendObjectData(o, 1);
}

void heli_StepWeapons(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // The pilot's weapon states belong to the helicopter from the first update it is flown.
    if (heli_CurrentWeapon()->owner != o) {
        // A record without a selection starts with the cannon.
        setWeapon(o, h->selectedKind ? h->selectedKind : 6);
        weapon_InitState(heli_FlareWeapon(), weapon_FindDefByName("WPN_FLARE"), o);
    }
    weapon_StepState(heli_CurrentWeapon());
    weapon_StepState(heli_FlareWeapon());
}

void heli_ResetTargeting() { g_t = Targeting{}; }
