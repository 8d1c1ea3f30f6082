// AI combat services: targets, aiming, turrets, flares, alerts, heights, waypoints.
#include "ai/core/ai_combat.h"

#include "ai/core/ai.h"
#include "ai/nav/ainav.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model_point.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/view/target.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Finds and scores targets, aims weapons and turrets, launches flares, alerts allies and answers
// height and waypoint queries for AI blocks. A search walks the object pools by the profile's
// categories, and consider filters and scores each candidate. The chosen target has to be set
// through ai_SetTargetNotify, which keeps the shared targeter counts that later searches read.
// Aiming then works on the block's current target and leaves turret angles in the block.
// ai_ResetCombat clears the counts and the remembered flare ammunition.
constexpr Fixed16 U = 65536;

// How many blocks hold each object as their target, by dcb_Index. ai_SetTargetNotify and
// ai_DropTargetedBy keep it in step, so a direct write to a block's target must adjust it too.
int32_t s_targetedBy[DCB_TOTAL];
int32_t s_flareAmmo[2] = {-1, -1}; // helicopter, ground; -1 = not looked up

int32_t* countOf(const dcb* o)
{
    const int32_t i = o ? dcb_Index(o) : -1;
    return i >= 0 ? &s_targetedBy[i] : nullptr;
}

bool heloProfile(const AiBlock* b) { return b && b->profile && b->profile->type == AI_TYPE_HELO; }

// The top byte of an angle folded to 0..128 (1/256 turns either way).
int32_t fold(uint32_t angle)
{
    // Left and right count alike: a top byte of 240 becomes 16, and 128, straight behind, stays
    // 128.
    const int32_t t = static_cast<int32_t>(angle >> 24);
    return t > 128 ? 256 - t : t;
}

// At least 1, because ai_TargetScore divides by the cone.
int32_t coneOf(BinAngle field) { return std::max<int32_t>(1, static_cast<int32_t>(field >> 24)); }

int32_t wholeUnits(Fixed16 v) { return v >> 16; }

bool alive(const dcb* o) { return o->item && !(o->flags & DCB_DEAD) && o->hp > 0; }

struct Search {
    dcb* self;
    AiBlock* block;
    bool helo;
    int32_t radar, view;
    uint32_t any; // Aidata flag 0x200: any team
    dcb* best;
    int32_t bestScore;
    dcb* atOnce;
};

bool followedInMode3(const Search& s, const dcb* c)
{
    const AiWingmanOrders* w = s.block->wingman;
    return s.helo && w && w->mode == 3 && w->followed == c;
}

void consider(Search& s, dcb* c)
{
    const AiProfile* p = s.block->profile;
    if (!c->item || c == s.self || !alive(c))
        return;
    if (!s.any && (c->team == 0 || c->team == s.self->team))
        return;
    const int32_t t = ai_TargetedBy(c);
    // More than 16 targeters rule an object out unless the profile has AI_NO_CAP.
    if (t > 16 && !(p->combatFlags & AI_NO_CAP))
        return;
    if (c->flags & DCB_NOTARGET)
        return;
    // Taken in 64 bits, since the difference of two far-apart 32-bit coordinates can overflow.
    // held then limits each length to what math_ApproxLength can take.
    const int64_t dx = int64_t(c->pos.pos.x) - s.self->pos.pos.x, dy = int64_t(c->pos.pos.y) - s.self->pos.pos.y;
    const int64_t dz = int64_t(c->pos.pos.z) - s.self->pos.pos.z;
    auto held = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(std::llabs(v), INT32_MAX)); };
    const int32_t d = wholeUnits(math_ApproxLength(held(dx), held(dy), held(dz)));
    const int32_t r = fold(ainav_Bearing(dx, dy) - s.self->pos.ang[0]);
    int32_t cone;
    // Radar is tried first, then view; each needs the bearing, the sensor's range and the object's
    // signature to fit. The | 2 keeps the half cone at 1 or more, so a target dead ahead passes
    // even with a cone of 1. A cone of 64 gives 33, so bearings up to 32 pass.
    if (r < (s.radar | 2) / 2 && d <= wholeUnits(p->radarDist) && d <= c->radarSig)
        cone = s.radar;
    else if (r < (s.view | 2) / 2 && d <= wholeUnits(p->viewDist) && d <= c->heatSig)
        cone = s.view;
    else
        return;
    // An ordered or followed object skips the scoring but not the team, range and cone tests
    // above. In line of fire it ends the search; otherwise it is left out altogether.
    if (c == s.block->orderedTarget || followedInMode3(s, c)) {
        if (!s.atOnce && ray_CheckLineOfFire(s.self, c))
            s.atOnce = c;
        return;
    }
    const int32_t score = ai_TargetScore(d, r, cone, t, (c->flags & 0x4000) != 0);
    // bestScore starts at 0, so a score of 0 never wins, and on equal scores the earlier candidate
    // stays. The line of fire is checked last, only for a candidate that would take the lead.
    if (score > s.bestScore && ray_CheckLineOfFire(s.self, c)) {
        s.bestScore = score;
        s.best = c;
    }
}

template <class Accept> void scanPool(Search& s, int32_t pool, Accept accept)
{
    dcb* first = dcb_Pools.pool[pool];
    // A pool beyond the counted ones has no length here and is not scanned.
    const int32_t n = pool < DCB_COUNTED_POOLS ? dcb_Pools.count[pool] : 0;
    for (int32_t i = 0; first && i < n && !s.atOnce; ++i)
        if (first[i].item && accept(&first[i]))
            consider(s, &first[i]);
}

dcb* findTarget(dcb* o, bool helo)
{
    AiBlock* b = o ? o->aiBlock : nullptr;
    if (!b || !b->profile || game_StartSettings.missionOver)
        return nullptr;
    const uint32_t any = o->aidata ? o->aidata->flags & 0x200 : 0;
    // Team 0 has no enemies, so it searches only with the any-team flag.
    if (o->team == 0 && !any)
        return nullptr;
    const AiProfile* p = b->profile;
    // One Search serves all the categories, so the best score carries over. The category order
    // therefore settles equal scores and which ordered or followed object is met first, not which
    // category wins.
    Search s{o, b, helo, coneOf(p->radarFov), coneOf(p->viewFov), any, nullptr, 0, nullptr};
    auto notHeloBlock = [](const dcb* c) { return !c->aiBlock || !heloProfile(c->aiBlock); };
    for (int32_t k = 0; k < 4 && !s.atOnce; ++k) {
        // A priority of 0 switches a category off; other values are not weighed here.
        const int32_t cat = p->categoryOrder[k];
        if (cat < 0 || cat > 3 || p->priority[cat] == 0)
            continue;
        switch (cat) {
        case 0:
            // A vehicle without a block is accepted both here and in category 1, so either
            // category can find it.
            scanPool(s, 1, [](const dcb* c) { return !c->aiBlock || heloProfile(c->aiBlock); });
            scanPool(s, 0, [](const dcb* c) {
                return (c->flags & DCB_NETPLAYER) && !(c == obj_Player && (game_StartSettings.debugOptions & 0x800));
            });
            break;
        case 1:
            scanPool(s, 1, [&](const dcb* c) { return !(c->flags & DCB_NETPLAYER) && notHeloBlock(c); });
            break;
        case 2:
            scanPool(s, 0, [&](const dcb* c) { return !(c->flags & DCB_NETPLAYER) && notHeloBlock(c); });
            break;
        default:
            scanPool(s, 2, [](const dcb*) { return true; });
            break;
        }
    }
    return s.atOnce ? s.atOnce : s.best;
}

int64_t mul16(int64_t a, int64_t b) { return (a * b) >> 16; }

// The host tells the clients a vehicle's new target (kind 1, message 18).
void sendTarget(dcb* o)
{
    // Nothing is sent in single player or on a machine that does not own the simulation.
    if (!net_MultiplayerGame || !net_OwnsSimulation)
        return;
    const int32_t n = server_PackObjectData(server_SendBuf, SERVER_SEND_BUFFER, o, 1);
    if (n <= 0)
        return;
    const int32_t rate = game_StartSettings.sendInterval;
    server_SetFilter(12);
    // An interval of 0 gives 0 and avoids the division by zero; an interval of 10 gives 310000 /
    // 10000 = 31.
    server_SendMsg(18, 1, rate ? 310000 / (rate * 1000) : 0, server_SendBuf, n);
}

Placement hardpointPose(dcb* o, int32_t point)
{
    Placement at = o->pos;
    // Without a model, or with an index that has no point, the object's own placement is returned.
    if (const ModelPoint* p = o->model ? model_PointAt(o->model, point) : nullptr)
        model_GetAttachPos(&at, &o->matrix, nullptr, o, p, o->model);
    return at;
}

} // namespace

void ai_ResetCombat()
{
    std::memset(s_targetedBy, 0, sizeof s_targetedBy);
    // -1 makes the next ai_DropFlares look the ammunition up by name again.
    s_flareAmmo[0] = s_flareAmmo[1] = -1;
}

int32_t ai_TargetedBy(const dcb* object)
{
    const int32_t* c = countOf(object);
    return c ? *c : 0;
}

void ai_DropTargetedBy(dcb* object)
{
    // The count never goes below 0, and a null object is ignored.
    if (int32_t* c = countOf(object); c && *c > 0)
        --*c;
}

void ai_SetTargetNotify(dcb* object, dcb* target)
{
    AiBlock* b = object ? object->aiBlock : nullptr;
    // Setting the same target again must do nothing, or the object would be counted twice for one
    // block. Without Aidata nothing changes either, not even the block's target.
    if (!b || !object->aidata || b->target == target)
        return;
    // The old target's count has to go down before the pointer to it is overwritten.
    ai_DropTargetedBy(b->target);
    b->target = target;
    object->aidata->target = target;
    if (int32_t* c = countOf(target))
        ++*c;
    // Comes last because the packed data has to show the new target.
    sendTarget(object);
}

void ai_AlertAllies(dcb* object, Fixed16)
{
    if (!object || !object->aiBlock || !object->aidata || !dcb_Pools.pool[1])
        return;
    dcb* first = dcb_Pools.pool[1];
    for (int32_t i = 0; i < dcb_Pools.count[1]; ++i) {
        dcb* o = &first[i];
        // Reaches living AI vehicles of the same team in pool 1, but neither the caller itself nor
        // player-flown ones.
        if (o == object || !alive(o) || o->team != object->team || (o->flags & DCB_NETPLAYER))
            continue;
        if (ainav_Distance(o->pos.pos, object->pos.pos) > 100 * U)
            continue;
        if (o->aidata)
            o->aidata->alert = 2;
        // Only a request is left in the block; its alertLevel and state are not changed here.
        if (o->aiBlock)
            o->aiBlock->alertRequest = 2;
    }
}

int32_t ai_TargetScore(int32_t distance, int32_t bearing, int32_t cone, int32_t targeters, int32_t favoured)
{
    // Also keeps the division below from a cone of 0, and a bearing at or beyond the cone scores
    // nothing.
    if (cone < 1 || bearing >= cone)
        return 0;
    // Distance 100, bearing 16, cone 64 and no targeters: 6553600 / 100 = 65536, times 48/64 is
    // 49152. A favoured target gets six times that, 294912. Distance 0 counts as 1, and from 16
    // targeters on the score is 0.
    int64_t s = distance > 0 ? 6553600 / distance : 6553600;
    s = mul16(s, (int64_t(cone - bearing) << 16) / cone);
    if (favoured)
        s *= 6;
    const int64_t crowd = targeters <= 0 ? U : targeters < 16 ? U - (int64_t(1) << (16 - targeters)) : 0;
    s = mul16(s, crowd);
    return static_cast<int32_t>(std::min<int64_t>(s, INT32_MAX));
}

// The two searches differ only in that a helicopter also prefers the object its wingman orders
// follow in mode 3.
dcb* ai_FindTargetHelo(dcb* object) { return findTarget(object, true); }
dcb* ai_FindTargetGround(dcb* object) { return findTarget(object, false); }

namespace {

Seeker aimRequest(const dcb* o, const Placement* pose, BinAngle fieldOfFire, uint32_t flags)
{
    // The object must have a block with a profile; both callers see to that, or rely on it. The
    // request keeps the pose pointer, so the pose has to outlive it.
    const AiProfile* p = o->aiBlock->profile;
    Seeker s{};
    s.placement = pose;
    s.owner = const_cast<dcb*>(o);
    s.flags = flags;
    s.narrowRange = p->viewDist;
    s.wideRange = p->radarDist;
    s.roundRange = std::max(p->viewDist, p->radarDist);
    s.narrowAngle = p->viewFov;
    s.wideAngle = p->radarFov;
    s.roundAngle = fieldOfFire;
    s.team = o->team;
    return s;
}

} // namespace

int32_t ai_CanAimAtTarget(dcb* object)
{
    AiBlock* b = object ? object->aiBlock : nullptr;
    if (!b || !b->profile || !b->target)
        return 0;
    // The primary weapon counts while it has rounds, then the secondary; with both empty there is
    // nothing to aim.
    const AiWeaponProfile* w = b->primaryLeft > 0     ? &b->profile->primary
                               : b->secondaryLeft > 0 ? &b->profile->secondary
                                                      : nullptr;
    if (!w)
        return 0;
    // Works on a copy, so neither the object nor its turret moves. The aim is tested from the
    // object's own position, not from a hardpoint.
    Placement pose = object->pos;
    pose.ang[0] += static_cast<BinAngle>(b->turretYaw) + w->facing;
    Seeker s = aimRequest(object, &pose, w->fov, 0x6f);
    return target_ComputeAim(&s, b->target, nullptr);
}

int32_t ai_HardpointIndex(int32_t* cycle, int32_t roundsLeft, int32_t count)
{
    if (count < 1)
        return 0;
    if (roundsLeft >= 1)
        return roundsLeft % count;
    // The counter runs downward from -1; its remainder is made positive so that
    // it always names a hardpoint of the list.
    if (*cycle >= 0 || *cycle == INT32_MIN)
        *cycle = -1;
    // With 3 hardpoints, cycle values -1, -2, -3 and -4 give 2, 1, 0 and 2.
    const int32_t index = (*cycle % count + count) % count;
    --*cycle;
    return index;
}

int32_t ai_AimWeapon(dcb* object, Placement* pose, int32_t hardpointCount, const int32_t* hardpoints,
                     const AiWeaponProfile* weapon, int32_t roundsLeft, int32_t turret)
{
    AiBlock* b = object ? object->aiBlock : nullptr;
    if (!b || !b->target || !pose || !weapon)
        return 0;
    // 0 means no hardpoint was used. The 128 set below tells hardpoint 0 apart from that, and as
    // an index is under 16 it never collides with the bit.
    b->lastHardpoint = 0;
    const int32_t count = std::clamp(hardpointCount, 0, AI_HARDPOINTS);
    if (count > 0 && hardpoints) {
        const int32_t index = ai_HardpointIndex(&b->hardpointCycle, roundsLeft, count);
        b->lastHardpoint = index | 128;
        pose->pos = hardpointPose(object, hardpoints[index]).pos;
    } else {
        // Without hardpoints the weapon fires from 2 units above the given position.
        pose->pos.z += 2 * U;
    }
    // The pose is changed in place before the tests that can fail, so after a return of 0 the
    // caller must not reuse it as the original.
    pose->ang[0] += weapon->facing;
    Seeker s = aimRequest(object, pose, weapon->fov, turret ? 0x806f : 0x6f);
    int32_t aim[6] = {};
    if (!target_ComputeAim(&s, b->target, aim))
        return 0;
    // Half the field in 1/256 turns, at least 1: a field of 0x20000000 gives 16, so yaw and pitch
    // may each be off by up to 16 either way.
    const int32_t limit = static_cast<int32_t>((weapon->fov | 0x2000000u) >> 25);
    const uint32_t yaw = static_cast<uint32_t>(aim[3]), pitch = static_cast<uint32_t>(aim[4]);
    if (fold(yaw) > limit || fold(pitch) > limit)
        return 0;
    pose->ang[0] += yaw;
    pose->ang[1] += pitch;
    // A fixed weapon is done here: its pose is aimed, and the block's turret fields stay
    // untouched.
    if (!(weapon->flags & AI_WEAPON_TURRET))
        return 1;
    b->aimPos = pose->pos;
    b->aimYaw = static_cast<int32_t>(static_cast<uint32_t>(b->turretYaw) + yaw);
    b->aimPitch = static_cast<int32_t>(static_cast<uint32_t>(b->turretPitch) + pitch);
    const uint32_t slow = weapon->flags & AI_WEAPON_SLOW, fast = weapon->flags & AI_WEAPON_FAST;
    if (slow || fast) {
        // A longer think interval widens the angle at which the turret snaps to its aim, while the
        // step per call stays fixed. If both flags are set, slow wins.
        const int64_t threshold = int64_t(std::max(1, b->thinkInterval)) * (slow ? 25977624 : 51955249);
        const int32_t step = slow ? 34636833 : 69273666;
        // Unsigned subtraction read as signed gives the shorter way round: from 0xF0000000 to
        // 0x10000000 the difference is +0x20000000, through zero.
        const int32_t diff = static_cast<int32_t>(static_cast<uint32_t>(b->aimYaw) - static_cast<uint32_t>(b->turretYaw));
        // Too far off: turn one step and hold fire. Slow, with interval 1 and a yaw 60000000 off,
        // the first call turns 34636833 and returns 0; the 25363167 left is under 25977624, so the
        // next call snaps and returns 1. Pitch follows only on the snap.
        if (std::llabs(int64_t(diff)) >= threshold) {
            b->turretYaw = static_cast<int32_t>(static_cast<uint32_t>(b->turretYaw) +
                                                static_cast<uint32_t>(diff > 0 ? step : -step));
            return 0;
        }
    }
    b->turretYaw = b->aimYaw;
    b->turretPitch = b->aimPitch;
    return 1;
}

void ai_DropFlares(dcb* object)
{
    AiBlock* b = object ? object->aiBlock : nullptr;
    if (!b || !b->profile)
        return;
    const int32_t k = heloProfile(b) ? 0 : 1;
    if (s_flareAmmo[k] < 0)
        s_flareAmmo[k] = ammodef_FindByName(k == 0 ? "FLARE" : "GROUND_FLARE");
    // The object's ammo is the flare only while the rounds are launched; line up any new early
    // return with the restore at the end.
    const uint32_t saved = object->ammo;
    object->ammo = static_cast<uint32_t>(s_flareAmmo[k]);
    const int32_t n = std::clamp(b->hardpointCount[2], 0, AI_HARDPOINTS);
    if (n == 0) {
        weapon_LaunchRound(&object->pos, object, s_flareAmmo[k]);
    } else {
        // The list length can differ from what the index was left at, so an index outside it
        // starts over.
        if (b->flareIndex < 0 || b->flareIndex >= n)
            b->flareIndex = 0;
        // Fires from flareIndex to the end of the list, and the next call starts one later: with 3
        // points, successive calls launch 3, 2, 1 and again 3 flares.
        for (int32_t i = b->flareIndex; i < n; ++i) {
            const Placement at = hardpointPose(object, b->hardpoint[2][i]);
            Placement launch = object->pos;
            // The position comes from the hardpoint, the angles from the object.
            launch.pos = at.pos;
            weapon_LaunchRound(&launch, object, s_flareAmmo[k]);
        }
        b->flareIndex = b->flareIndex + 1 >= n ? 0 : b->flareIndex + 1;
    }
    object->ammo = saved;
}

Fixed16 ai_GroundHeight(dcb* object, Fixed16 radius)
{
    if (!object)
        return 0;
    Fixed16 h;
    if (radius == 0) {
        h = obj_GroundHeight(object, 0, 0, 32 * U, 2 * U, 0);
    } else {
        // Multiplied in 64 bits and limited, as 16 times a radius of 2048 units or more no longer
        // fits 16.16.
        const Fixed16 reach = static_cast<Fixed16>(std::min<int64_t>(int64_t(radius) * 16, INT32_MAX));
        h = obj_GroundHeight(object, 0, 0, reach, radius, 0);
        const Fixed16 x = object->pos.pos.x, y = object->pos.pos.y;
        // The highest of the centre and four terrain points at the radius, so a wide vehicle on a
        // slope does not sink into the uphill side.
        h = std::max({h, polytrn_GetHeight(x + radius, y), polytrn_GetHeight(x - radius, y),
                      polytrn_GetHeight(x, y + radius), polytrn_GetHeight(x, y - radius)});
    }
    h = std::max(h, sky_WaterLevel);
    if (const AiBlock* b = object->aiBlock) {
        const bool husk = (object->flags & DCB_DEAD) && (object->huskModel || object->thirdModel);
        // Added after the water level, so the result is the height for the object's origin rather
        // than the bare surface. A dead object uses the husk offset only if it has a husk or third
        // model.
        h += b->heightOffset[husk ? 1 : 0];
    }
    return h;
}

Fixed16 ai_HighestGround(dcb* object)
{
    if (!object)
        return 0;
    const Fixed16 x = object->pos.pos.x, y = object->pos.pos.y, r = 32 * U;
    // Mixes coarse terrain samples at the centre and 32 units out with ai_GroundHeight, whose part
    // includes the object's height offset.
    return std::max({polytrn_GetCoarseHeight(x, y), polytrn_GetCoarseHeight(x + r, y),
                     polytrn_GetCoarseHeight(x - r, y), polytrn_GetCoarseHeight(x, y + r),
                     polytrn_GetCoarseHeight(x, y - r), ai_GroundHeight(object, r), sky_WaterLevel});
}

int32_t ai_GetWaypoint(AiBlock* b, dcb* object)
{
    if (!b || !object)
        return -1;
    // These modes report success without touching the waypoint fields in veh, so whatever they
    // held before stays in force.
    if (b->followPath == 2 || b->followPath == 3)
        return 0;
    if (b->followPath != 1 || b->path == 0)
        return -1;
    const BmsPath* path = bms_GetPath(b->path);
    if (!path || path->count == 0 || !dcb_Pools.pool[3])
        return -1;
    const uint32_t count = std::min<uint32_t>(path->count, BMS_PATH_POINTS);
    // A point past the end goes back to the first, so a path repeats when the index is simply
    // counted up: with 4 points, index 4 becomes 0.
    if (b->pathPoint < 0 || static_cast<uint32_t>(b->pathPoint) >= count)
        b->pathPoint = 0;
    const uint32_t marker = path->marker[b->pathPoint];
    // Path markers are indices into pool 3; one outside the pool means no waypoint, and the veh
    // fields keep their old values.
    if (marker >= static_cast<uint32_t>(DCB_POOL_SIZE[3]))
        return -1;
    dcb* w = &dcb_Pools.pool[3][marker];
    b->veh.waypoint = w;
    const int64_t dx = int64_t(w->pos.pos.x) - object->pos.pos.x, dy = int64_t(w->pos.pos.y) - object->pos.pos.y;
    const int64_t dz = int64_t(w->pos.pos.z) - object->pos.pos.z;
    const int64_t ax = std::llabs(dx), ay = std::llabs(dy), az = std::llabs(dz);
    const int64_t d = std::max(ax, ay) + (((std::min(ax, ay) + az) * 5) >> 16);
    b->veh.wpDistance = static_cast<Fixed16>(std::min<int64_t>(d, INT32_MAX));
    b->veh.wpBearing = ainav_Bearing(dx, dy);
    b->veh.wpRadius = w->radius;
    b->veh.wpHeading = w->pos.ang[0];
    return 0;
}
