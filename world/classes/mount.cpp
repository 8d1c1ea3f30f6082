/*
 * Links a rider to a seat, a controlled object or an emplaced gun, and runs the gun's aim, camera
 * and round count. A client's request goes to the host, which checks it, makes or breaks the link
 * and, on success, sends a notice that clients apply on their side. Link state answers bring used,
 * user and parent in line and drive a sweep through pool 1, one step per answer. Gun state lives
 * in a table beside the objects, under the object's index, and ewep_Init fills it before the other
 * gun functions can find a weapon definition or model points.
 */
#include "world/classes/mount.h"

#include <cmath>
#include <cstring>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/platform/state.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model_channel.h"
#include "render/models/model_point.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/rounds/rider.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

// The pool-1 index the sweep asked about last, or MOUNT_SWEEP_IDLE when no sweep runs. Each link
// state answer reads it to decide whether to go on.
uint16_t mount_SweepCounter = MOUNT_SWEEP_IDLE;

namespace {

struct Gun {
    EwepState s;
    WeaponState weapon;
};
// Guns are pool-1 objects; the table covers every record so that any index is safe.
Gun g_guns[DCB_TOTAL];

Gun* gunOf(dcb* o)
{
    // A negative index means the object has no record here, so callers must be ready for a null
    // result.
    const int32_t i = dcb_Index(o);
    return i < 0 ? nullptr : &g_guns[i];
}

bool isLocal(const dcb* o) { return o && o == obj_Player; }

void setChained(dcb* rider)
{
    // Marks the weapon the local player holds at this moment, so it must run before a link or
    // release swaps rider->weapon.
    if (isLocal(rider) && rider->weapon)
        rider->weapon->phase = WP_CHAINED;
}

// The weapon switch of the local player is immediate until the player's own switch lands.
void switchLocalTo(dcb* rider, WeaponState* w)
{
    if (isLocal(rider))
        rider->weapon = w;
}

void buildMatrix(dcb* o)
{
    // A static object keeps the matrix it has. ewep_Update depends on this: it writes a parented
    // gun's matrix itself and then sets DCB_STATIC, so later calls do not overwrite it.
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&o->matrix, o);
}

uint16_t ref(const dcb* o)
{
    // References are one-based so that 0 can mean none: index 0 travels as 1, and fromRef takes
    // the 1 off again.
    const int32_t i = dcb_Index(o);
    return static_cast<uint16_t>(i < 0 ? 0 : i + 1);
}
dcb* fromRef(uint16_t r) { return r == 0 ? nullptr : dcb_FromIndex(r - 1); }

// Sends each kind to its own attach function; a nonzero result means the link was made. Only the
// gun takes forced, and an unknown kind changes nothing and gives 0.
int32_t link(int32_t kind, dcb* rider, dcb* object, uint8_t point, int32_t forced)
{
    switch (kind) {
    case MOUNT_SEAT:
        return person_TakeSeat(rider, object, point);
    case MOUNT_CONTROL:
        return rider_Attach(rider, object, point);
    case MOUNT_GUN:
        return ewep_Attach(rider, object, point, forced);
    default:
        return 0;
    }
}
int32_t unlink(int32_t kind, dcb* rider, dcb* object)
{
    switch (kind) {
    case MOUNT_SEAT:
        return person_LeaveSeat(rider, object);
    case MOUNT_CONTROL:
        return rider_Detach(rider, object);
    case MOUNT_GUN:
        return ewep_Detach(rider, object);
    default:
        return 0;
    }
}

void sendMount(int32_t type, dcb* rider, dcb* object, uint8_t point, int32_t kind)
{
    const int32_t r = dcb_Index(rider), o = dcb_Index(object);
    // Objects without an index cannot be named in a message, so the request is dropped without a
    // result to the caller.
    if (r < 0 || o < 0)
        return;
    const GmsgMount m{static_cast<uint16_t>(r), static_cast<uint16_t>(o), point, static_cast<uint8_t>(kind)};
    uint8_t buf[6];
    // Both messages carry the same fields; a type other than attach is written as a release.
    const int32_t n = type == CmMountAttach::kType ? gmsg_Write(buf, sizeof buf, CmMountAttach{m})
                                                   : gmsg_Write(buf, sizeof buf, CmMountRelease{m});
    if (n > 0)
        client_Send(type, 1, -1, buf, n);
}

void toClientsInGame(int32_t type, const uint8_t* six)
{
    // The filter has to be set before the send it applies to.
    server_SetFilter(SEND_IN_GAME);
    server_SendMsg(type, 1, -1, six, 6);
}

void askLinks(const dcb* o)
{
    const int32_t i = dcb_Index(o);
    if (i < 0)
        return;
    uint8_t buf[2];
    const int32_t n = gmsg_Write(buf, sizeof buf, CmLinkAsk{static_cast<uint16_t>(i)});
    if (n > 0)
        client_Send(CmLinkAsk::kType, 1, -1, buf, n);
}

// A request names the sender's own player as rider, and a point the object's model has.
bool requestSound(const ClientSlot* sender, const GmsgMount& m, bool attach)
{
    dcb* rider = dcb_FromIndex(m.rider);
    dcb* object = dcb_FromIndex(m.object);
    // The rider must be the sender's own player, and both objects must still have an item.
    if (!sender || !rider || !object || rider != sender->player || !rider->item || !object->item)
        return false;
    if (m.kind > MOUNT_GUN)
        return false;
    // Points are one-based, so 0 is refused and a model with 3 points takes 1 to 3. Guns are
    // exempt because ewep_Attach ignores its point, and a release needs none.
    if (attach && m.kind != MOUNT_GUN) {
        const ModelRecord* model = dcb_GetModel(object);
        if (m.point == 0 || !model || m.point > model->header.pointCount)
            return false;
    }
    return true;
}

} // namespace

// The pointer leads into the gun table, so it stays valid, but ewep_Init resets what it points to.
EwepState* ewep_State(dcb* gun)
{
    Gun* g = gunOf(gun);
    return g ? &g->s : nullptr;
}

// ---------------------------------------------------------------- mount requests

void mount_Use(dcb* player)
{
    if (!player)
        return;
    // Leaving comes before entering: a used object is released first, then a seat, and only a
    // player with neither looks for something to mount. A used object that is not an emplaced
    // weapon is released as a control.
    if (dcb* used = player->used) {
        const bool gun = used->itemDef && (used->itemDef->attrib & ATTR_EWEAP);
        mount_SendRequest(player, used, gun ? MOUNT_GUN : MOUNT_CONTROL);
    } else if (dcb* seat = person_GetSeat(player))
        mount_SendRequest(player, seat, MOUNT_SEAT);
    else
        mount_FindNearest(player);
}

// Looks through the player's near list for the closest mount point and asks the host for it. A
// result of 1 says that a candidate was found, not that the link exists.
int32_t mount_FindNearest(dcb* player)
{
    if (!player || !player->nearList || player->nearCount <= 0)
        return 0;
    dcb* best = nullptr;
    int32_t bestPoint = 0, bestKind = 0;
    double bestDist = 0;
    for (int32_t n = 0; n < player->nearCount; ++n) {
        dcb* o = player->nearList[n];
        // Objects that already have a user are no candidates.
        if (!o || !o->item || o->user)
            continue;
        const ModelRecord* model = dcb_GetModel(o);
        if (!model || model->header.pointCount == 0 || !model->header.points)
            continue;
        // The point positions below are computed from this matrix, so it must match the object's
        // present placement.
        buildMatrix(o);
        int32_t kind = -1;
        for (int32_t i = 0; i < model->header.pointCount; ++i) {
            const ModelPoint* p = &model->header.points[i];
            if (std::strcmp(p->name, "attach") == 0)
                kind = MOUNT_SEAT;
            else if (std::strcmp(p->name, "control") == 0)
                kind = MOUNT_CONTROL;
            else if (std::strcmp(p->name, "UseGun") == 0)
                kind = MOUNT_GUN;
            if (kind < 0)
                continue;
            GameMatrix m;
            model_GetAttachMatrix(&m, &o->matrix, o, p, model);
            // Column 3 of the matrix holds the point's world position. Doubles are used because
            // squared fixed-point distances would overflow 32 bits.
            const double dx = double(m.m[0][3]) - player->pos.pos.x, dy = double(m.m[1][3]) - player->pos.pos.y,
                         dz = double(m.m[2][3]) - player->pos.pos.z;
            const double d = std::round(std::sqrt(dx * dx + dy * dy + dz * dz));
            // The reach is 5 units (0x50000). The strict comparison keeps the first of two equally
            // near points.
            if (d <= 0x50000 && (!best || d < bestDist)) {
                best = o;
                // Stored one-based, as requestSound expects; 0 would mean no point.
                bestPoint = i + 1;
                bestKind = kind;
                bestDist = d;
            }
        }
    }
    if (!best)
        return 0;
    mount_RequestAttach(player, best, bestKind, static_cast<uint8_t>(bestPoint));
    return 1;
}

// Changes nothing locally; the link is made when the host's notice reaches mount_OnAttached.
void mount_RequestAttach(dcb* rider, dcb* object, int32_t kind, uint8_t point)
{
    sendMount(CmMountAttach::kType, rider, object, point, kind);
}

void mount_SendRequest(dcb* rider, dcb* object, int32_t kind)
{
    if (!object || kind < MOUNT_SEAT || kind > MOUNT_GUN)
        return;
    // A release needs no point, so 0 is sent.
    sendMount(CmMountRelease::kType, rider, object, 0, kind);
}

// Releases a link directly, without a request, and tells the clients. Unlike
// mount_OnReleaseRequest it sends the notice whatever unlink returns.
void mount_Apply(dcb* rider, dcb* object, int32_t kind)
{
    if (kind < MOUNT_SEAT || kind > MOUNT_GUN)
        return;
    // Must come before unlink: ewep_Detach gives the local player the saved weapon back, and the
    // mark would then land on the wrong one.
    if (kind == MOUNT_GUN)
        setChained(rider);
    unlink(kind, rider, object);
    // By now the release is done here; an object without an index only stops the message.
    const int32_t r = dcb_Index(rider), o = dcb_Index(object);
    if (r < 0 || o < 0)
        return;
    uint8_t buf[6];
    const GmsgMount m{static_cast<uint16_t>(r), static_cast<uint16_t>(o), 0, static_cast<uint8_t>(kind)};
    if (gmsg_Write(buf, sizeof buf, SmMountReleased{m}) == 6)
        toClientsInGame(SmMountReleased::kType, buf);
}

// ---------------------------------------------------------------- host handlers

void mount_OnAttachRequest(ClientSlot* sender, const uint8_t* payload, int32_t length)
{
    CmMountAttach m{};
    // gmsg_Read returns 0 for a message it could read, so a nonzero result drops the request.
    if (gmsg_Read(payload, length, &m) != 0 || !requestSound(sender, m, true))
        return;
    // Not forced, so a gun that is already taken refuses and no notice goes out. On success the
    // request's bytes are passed on unchanged as the notice.
    if (link(m.kind, dcb_FromIndex(m.rider), dcb_FromIndex(m.object), m.point, 0))
        toClientsInGame(SmMountAttached::kType, payload);
}

void mount_OnReleaseRequest(ClientSlot* sender, const uint8_t* payload, int32_t length)
{
    CmMountRelease m{};
    if (gmsg_Read(payload, length, &m) != 0 || !requestSound(sender, m, false))
        return;
    if (unlink(m.kind, dcb_FromIndex(m.rider), dcb_FromIndex(m.object)) == 1)
        toClientsInGame(SmMountReleased::kType, payload);
}

void mount_OnLinkRequest(ClientSlot* sender, const uint8_t* payload, int32_t length)
{
    CmLinkAsk m{};
    if (!sender || gmsg_Read(payload, length, &m) != 0)
        return;
    dcb* o = dcb_FromIndex(m.object);
    if (!o)
        return;
    // The object is named by its plain index, its three partners by one-based references in which
    // 0 says none.
    SmLinkState s{m.object, ref(o->used), ref(o->parent), ref(o->user)};
    uint8_t buf[8];
    const int32_t n = gmsg_Write(buf, sizeof buf, s);
    if (n != 8)
        return;
    // Only the client that asked gets the answer.
    server_SetFilter(SEND_TARGET, sender);
    server_SendMsg(SmLinkState::kType, 1, -1, buf, n);
}

// ---------------------------------------------------------------- client handlers

namespace {

// A host notice of a link or release: both objects in the pools; a gun's local
// rider first leaves its weapon's state chained. Kind, or -1 to drop it.
template <class M> int32_t noticeOf(const uint8_t* payload, int32_t length, dcb** rider, dcb** object)
{
    M m{};
    if (gmsg_Read(payload, length, &m) != 0)
        return -1;
    *rider = dcb_FromIndex(m.rider);
    *object = dcb_FromIndex(m.object);
    if (!*rider || !*object)
        return -1;
    // Done before the caller links or unlinks, while rider->weapon is still the weapon being left.
    if (m.kind == MOUNT_GUN)
        setChained(*rider);
    // Packs the kind into the low byte and the point above it: kind 1 with point 3 gives 0x301,
    // which mount_OnAttached takes apart again. The value is never negative, so -1 stays free for
    // a dropped notice.
    return m.kind | (m.point << 8);
}

} // namespace

void mount_OnAttached(ClientSlot*, const uint8_t* payload, int32_t length)
{
    dcb *rider, *object;
    const int32_t k = noticeOf<SmMountAttached>(payload, length, &rider, &object);
    // Forced, because the host has already decided; a gun link that already stands here must not
    // refuse the notice.
    if (k >= 0)
        link(k & 0xFF, rider, object, static_cast<uint8_t>(k >> 8), 1);
}

void mount_OnReleased(ClientSlot*, const uint8_t* payload, int32_t length)
{
    dcb *rider, *object;
    const int32_t k = noticeOf<SmMountReleased>(payload, length, &rider, &object);
    if (k >= 0)
        unlink(k & 0xFF, rider, object);
}

// Asks about the first gun or controllable object at or after index and then returns. The answer,
// handled in mount_OnLinkState, calls this again with the next index, so the requests are spread
// out over the replies.
void mount_SweepFrom(int32_t index)
{
    const int32_t count = dcb_Pools.count[1];
    dcb* pool = dcb_Pools.pool[1];
    // A missing pool or an index past the end finishes the sweep.
    if (!pool || index >= count) {
        mount_SweepCounter = MOUNT_SWEEP_IDLE;
        return;
    }
    for (int32_t i = index < 0 ? 0 : index; i < count; ++i) {
        dcb* o = &pool[i];
        if (!o->item || !o->itemDef || !(o->itemDef->attrib & (ATTR_EWEAP | ATTR_PLAYERCONTROL)))
            continue;
        askLinks(o);
        // The user's links are asked for too, since a link is only whole when both ends agree.
        if (o->user)
            askLinks(o->user);
        // Remembers the object just asked about; the sweep goes on from the one after it.
        mount_SweepCounter = static_cast<uint16_t>(i);
        return;
    }
    mount_SweepCounter = MOUNT_SWEEP_IDLE;
}

// Takes over the host's view of one object's links and asks about partners that do not fit it.
// Partners that agree cause no further question, so the exchange dies down once both ends match.
void mount_OnLinkState(ClientSlot*, const uint8_t* payload, int32_t length)
{
    SmLinkState m{};
    if (gmsg_Read(payload, length, &m) != 0)
        return;
    dcb* o = dcb_FromIndex(m.object);
    if (!o)
        return;
    dcb* used = fromRef(m.used1);
    dcb* parent = fromRef(m.parent1);
    dcb* user = fromRef(m.user1);
    // The old partners must be asked about before the pointers are overwritten below, since
    // nothing here would name them afterwards.
    if (o->user && o->user != user)
        askLinks(o->user);
    if (o->used && o->used != used)
        askLinks(o->used);
    o->used = used;
    o->user = user;
    o->parent = parent;
    // A new partner that does not point back has an outdated link on this side, so its state is
    // asked for as well.
    if (used && used->user != o)
        askLinks(used);
    if (user && user->used != o)
        askLinks(user);
    // An answer about a known object moves a running sweep on, even if the question did not come
    // from the sweep.
    if (mount_SweepCounter == MOUNT_SWEEP_IDLE)
        return;
    // The pool may have shrunk since the question was sent.
    if (mount_SweepCounter >= dcb_Pools.count[1]) {
        mount_SweepCounter = MOUNT_SWEEP_IDLE;
        return;
    }
    mount_SweepFrom(mount_SweepCounter + 1);
}

// ---------------------------------------------------------------- the look step

void obj_MountedLook()
{
    dcb* p = obj_Player;
    if (!p || (game_StartSettings.debugOptions & 0x2))
        return;
    const uint32_t w = person_StateWord(p);
    // Bit 0x800 halves the step. Opposite direction bits set together cancel out.
    const uint32_t step = (w & 0x800) ? 0xFFFFFFu : 0x1FFFFFEu;
    if (w & 0x1000)
        p->pos.ang[0] += step;
    if (w & 0x2000)
        p->pos.ang[0] -= step;
    if (w & 0x4000)
        p->pos.ang[1] += step;
    if (w & 0x8000)
        p->pos.ang[1] -= step;
    uint32_t& pitch = p->pos.ang[1];
    // Pitch is unsigned, so looking beyond a quarter turn lands in the middle half of the range:
    // 0x41FFFFFD goes back to 0x40000000, and values above 0x80000000 go to 0xC0000000. One step
    // is far smaller than that half and cannot jump across it.
    if (pitch > 0x80000000u && pitch < 0xC0000000u)
        pitch = 0xC0000000u;
    else if (pitch >= 0x40000001u && pitch <= 0x80000000u)
        pitch = 0x40000000u;
    dcb* used = p->used;
    if (!used || !used->itemDef)
        return;
    if (used->itemDef->attrib & ATTR_EWEAP)
        ewep_MountedView(p, used);
    else if (used->itemDef->attrib & ATTR_PLAYERCONTROL)
        rider_FollowSeat(p, used);
}

// ---------------------------------------------------------------- the emplaced weapon

int32_t ewep_Attach(dcb* rider, dcb* gun, int32_t, int32_t forced)
{
    Gun* g = gunOf(gun);
    if (!rider || !g)
        return 0;
    // Refuses when the gun is already linked to this rider, or to another user who points back to
    // it. A one-sided user pointer does not block the gun.
    if (!forced && ((rider->used == gun && gun->user == rider) || (gun->user && gun->user->used == gun)))
        return 0;
    if (isLocal(rider)) {
        // A repeated link keeps the weapon saved first, not the gun's own.
        if (rider->weapon != &g->weapon)
            g->s.saved = rider->weapon;
        // The old weapon has to be saved before this switch, as ewep_Detach later restores it.
        switchLocalTo(rider, &g->weapon);
    }
    rider->used = gun;
    gun->user = rider;
    g->weapon.owner = rider;
    return 1;
}

int32_t ewep_Detach(dcb* rider, dcb* gun)
{
    Gun* g = gunOf(gun);
    if (!g || !gun->item)
        return 0;
    if (rider && rider->item && gun->itemDef && gun->itemDef->netState) {
        // Tests rider->used, so it must run before that pointer is cleared below.
        if (isLocal(rider) && rider->used == gun)
            switchLocalTo(rider, g->s.saved);
        g->s.saved = nullptr;
    }
    if (rider)
        rider->used = nullptr;
    // Cleared even without a rider, so the gun becomes free again.
    gun->user = nullptr;
    return 1;
}

void ewep_Init(dcb* gun)
{
    Gun* g = gunOf(gun);
    if (!g)
        return;
    *g = Gun{};
    // The table entry is already reset here, so a gun without an item definition is left with
    // empty state and no weapon.
    ItemDef* d = gun->itemDef;
    if (!d)
        return;
    if (d->primaryWeapon[0]) {
        // Only a positive number counts as found; otherwise the weapon definition stays null and
        // the users of it below skip their work.
        const int32_t w = weapon_FindByName(d->primaryWeapon);
        if (const WeaponDef* def = w > 0 ? weapon_GetDef(w) : nullptr) {
            weapon_InitState(&g->weapon, def, nullptr);
            g->weapon.scopeCounter1 = def->scopeLimit1;
            g->weapon.scopeCounter2 = def->scopeLimit2;
            g->s.rounds = def->startRounds;
        }
    }
    const ModelRecord* model = dcb_GetModel(gun);
    // Point 0 means that the model has no such point; the view and camera functions then fall back
    // to the gun's own placement.
    g->s.cameraPoint = static_cast<uint8_t>(model ? model_FindPointIndex(model, "CAMERA") : 0);
    g->s.usePoint = static_cast<uint8_t>(model ? model_FindPointIndex(model, "USEGUN") : 0);
    if (d->interruptSound[0])
        g->s.interruptSet = sndtrig_FindSet(d->interruptSound, sound_MissionTriggerFile());
    // The parent and the attach slot must be set before this call, or the gun gets no mounting
    // point. Only slots 0 to 3 are read.
    if (gun->parent && gun->parent->itemDef && gun->attachSlot < 4)
        g->s.parentPoint = gun->parent->itemDef->eweapIndex[gun->attachSlot];
}

void ewep_Event(dcb* gun, int32_t, int32_t)
{
    Gun* g = gunOf(gun);
    dcb* u = gun ? gun->user : nullptr;
    if (!g || !u)
        return;
    // Keeps the upper 16 bits of the angle between gun and user: a gun at 0x50000000 and a user at
    // 0x40000000 give 0x1000, a sixteenth of a turn.
    g->s.yawOffset = static_cast<uint16_t>((gun->pos.ang[0] - u->pos.ang[0]) >> 16);
    const uint32_t aim = u->prevPos.ang[2] >> 2;
    g->s.pitchOffset = static_cast<uint16_t>((gun->pos.ang[1] - aim - u->pos.ang[1]) >> 16);
}

// Carries the gun along with its parent, keeps the user's aim inside the weapon's limits, and runs
// down the firing sound and the spin.
void ewep_Update(dcb* gun)
{
    Gun* g = gunOf(gun);
    if (!g)
        return;
    if (dcb* parent = gun->parent) {
        const ModelRecord* pm = dcb_GetModel(parent);
        // With a mounting point the gun takes the placement of that point. Without one it copies
        // the parent's placement, unless the parent is static; then it keeps its own.
        const ModelPoint* hp = g->s.parentPoint ? model_PointAt(pm, g->s.parentPoint) : nullptr;
        if (hp) {
            buildMatrix(parent);
            model_GetAttachMatrix(&gun->matrix, &parent->matrix, parent, hp, pm);
            // The old placement is saved before math_MatrixToAngles replaces it.
            gun->prevPos = gun->pos;
            math_MatrixToAngles(&gun->pos, &gun->matrix);
        } else if (!(parent->flags & DCB_STATIC)) {
            buildMatrix(parent);
            gun->pos = parent->pos;
            gun->prevPos = parent->prevPos;
            gun->matrix = parent->matrix;
        }
        // From here on buildMatrix leaves the matrix set above alone and does not rebuild it from
        // the angles.
        gun->flags |= DCB_STATIC;
    }
    WeaponState& w = g->weapon;
    const WeaponDef* def = w.def;
    dcb* u = gun->user;
    if (u && u->used == gun && def) {
        // Shifting up restores the sign of the 16-bit offset: 0xF000 becomes 0xF0000000, a
        // sixteenth of a turn to the negative side.
        int32_t y = static_cast<int32_t>(static_cast<uint32_t>(g->s.yawOffset) << 16);
        int32_t p = static_cast<int32_t>(static_cast<uint32_t>(g->s.pitchOffset) << 16);
        if (misc_ClampRange(&y, static_cast<int32_t>(def->targetYawMax), static_cast<int32_t>(def->targetYawMin))) {
            g->s.yawOffset = static_cast<uint16_t>(static_cast<uint32_t>(y) >> 16);
            // Turns the subtraction in ewep_Event around, so the user is pushed back to the limit
            // and does not look past it.
            u->pos.ang[0] = gun->pos.ang[0] - static_cast<uint32_t>(y);
        }
        if (misc_ClampRange(&p, static_cast<int32_t>(def->targetPitchMax), static_cast<int32_t>(def->targetPitchMin))) {
            g->s.pitchOffset = static_cast<uint16_t>(static_cast<uint32_t>(p) >> 16);
            u->pos.ang[1] = gun->pos.ang[1] - static_cast<uint32_t>(p);
        }
    }
    if (def && state_NearDraw && w.firstShot && def->fireLoopSound) {
        LoopRequest r{gun, def->fireLoopSound, &gun->pos.pos, &gun->velocity, 0, w.firstShot, 0x10000, 0xFFFF};
        sound_AttachLoop(&r);
    }
    // firstShot counts down once per update. While it runs, the spin countdown is held at 60; the
    // update that brings it to 0 plays the trailing sound.
    if (w.firstShot) {
        g->s.spinCountdown = 60;
        if (--w.firstShot == 0 && def && def->trailOffSound)
            sound_PlayAt(def->trailOffSound, &gun->pos.pos, gun);
    }
    if (g->s.spinCountdown) {
        --g->s.spinCountdown;
        // The spin slows evenly: 32 * 59 = 1888 per update while firing, then 32 less each time
        // until the countdown ends. The 16-bit angle may wrap, which is a full turn.
        if (g->s.spinCountdown)
            g->s.spin = static_cast<uint16_t>(g->s.spin + 32 * g->s.spinCountdown);
    }
}

void ewep_SetPose(dcb* gun)
{
    Gun* g = gunOf(gun);
    if (!g)
        return;
    // Looked up on the first call only and kept for all guns.
    static const int32_t yaw = model_FindChannel("EWEAP_GUNYAW"), pitch = model_FindChannel("EWEAP_GUNPITCH"),
                         spin = model_FindChannel("WEAP_SPIN");
    // The channel values are shared, so the pose has to be set for this gun right before its model
    // points are computed.
    model_ChannelValues[yaw] = g->s.yawOffset;
    model_ChannelValues[pitch] = g->s.pitchOffset;
    model_ChannelValues[spin] = g->s.spin;
}

void ewep_MountedView(dcb* person, dcb* gun)
{
    Gun* g = gunOf(gun);
    if (!person || !g || (person->flags & DCB_DEAD))
        return;
    const ModelRecord* model = dcb_GetModel(gun);
    if (!model)
        return;
    // Both branches below overwrite the whole placement, so the person's own look angles are saved
    // here and put back at the end; only position and roll come from the gun.
    const BinAngle heading = person->pos.ang[0], pitch = person->pos.ang[1];
    if (const ModelPoint* use = g->s.usePoint ? model_PointAt(model, g->s.usePoint) : nullptr) {
        buildMatrix(gun);
        ewep_SetPose(gun);
        GameMatrix m;
        model_GetAttachMatrix(&m, &gun->matrix, gun, use, model);
        math_MatrixToAngles(&person->pos, &m);
    } else {
        // Without a use point the person stands at the gun's position, with roll 0.
        Placement at{gun->pos.pos, {gun->pos.ang[0], 0, 0}};
        GameMatrix m;
        math_AnglesToMatrix(&m, &at);
        person->pos = at;
    }
    person->pos.ang[0] = heading;
    person->pos.ang[1] = pitch;
}

void ewep_CameraPlacement(Placement* out, dcb* person)
{
    dcb* gun = person ? person->used : nullptr;
    if (!out || !gun || !gun->itemDef)
        return;
    // Sets the gun's pose before the camera point is worked out from the model.
    if (gun->itemDef->poseChannel)
        gun->itemDef->poseChannel(gun);
    Gun* g = gunOf(gun);
    const ModelRecord* model = dcb_GetModel(gun);
    const ModelPoint* camera = g && model && g->s.cameraPoint ? model_PointAt(model, g->s.cameraPoint) : nullptr;
    if (!camera) {
        *out = gun->pos;
        return;
    }
    buildMatrix(gun);
    GameMatrix m;
    model_GetAttachMatrix(&m, &gun->matrix, gun, camera, model);
    math_MatrixToAngles(out, &m);
}

void ewep_GunPointPlacement(Placement* out, GameVector* direction, GameMatrix* matrix, dcb* gun, WeaponState* weapon,
                            const ModelPoint* point)
{
    if (!out || !gun || !gun->itemDef)
        return;
    if (gun->itemDef->poseChannel)
        gun->itemDef->poseChannel(gun);
    // A null weapon selects the gun's own slot.
    const WeaponState* w = weapon ? weapon : ewep_GetWeaponSlot(gun);
    const WeaponDef* def = w ? w->def : nullptr;
    // The point belongs to the weapon's gfx3 model and not to the model of the gun object, so a
    // point passed in must come from that model.
    const ModelRecord* model = def ? def->gfx3 : nullptr;
    if (model && !point)
        point = def->launchPoint ? model_PointAt(model, def->launchPoint) : nullptr;
    if (model && point) {
        buildMatrix(gun);
        model_GetAttachPos(out, &gun->matrix, direction, gun, point, model);
        if (matrix)
            math_AnglesToMatrix(matrix, out);
        return;
    }
    *out = gun->pos;
    // This fallback leaves direction unwritten, so callers need a value in it beforehand.
    if (matrix)
        math_AnglesToMatrix(matrix, &gun->pos);
}

int32_t ewep_AiSkill()
{
    if (!net_MultiplayerGame)
        return net_Difficulty == 1 ? 2 : 1;
    // Drawn before the switch, so the random sequence moves on by one for every setting, even
    // those that ignore the number.
    const int32_t r = math_Random();
    // The limits fall from setting 1 to 4, so a result of 2 becomes more likely; setting 0 gives
    // 1, and values outside 0 to 4 give 2.
    switch (net_AiSkill) {
    case 0:
        return 1;
    case 1:
        return r > 58981 ? 2 : 1;
    case 2:
        return r > 41287 ? 2 : 1;
    case 3:
        return r > 24247 ? 2 : 1;
    case 4:
        return r > 6553 ? 2 : 1;
    default:
        return 2;
    }
}

// ---------------------------------------------------------------- round store

WeaponState* ewep_GetWeaponSlot(dcb* gun)
{
    Gun* g = gunOf(gun);
    return g ? &g->weapon : nullptr;
}

int32_t ewep_GetRounds(dcb* gun, int32_t)
{
    Gun* g = gunOf(gun);
    // The result -1 stands both for a gun without a record and for a stored count of -1.
    return g ? g->s.rounds : -1;
}

int32_t ewep_UseRounds(int32_t count, dcb* gun)
{
    Gun* g = gunOf(gun);
    // A stored count of -1 is a marker, not a number: using, adding and setting leave it as it is.
    if (!g || g->s.rounds == -1)
        return -1;
    // Worked out in 64 bits so that neither end overflows. Using 8 of 5 rounds leaves 0; a
    // negative count adds rounds, up to INT32_MAX.
    const int64_t v = int64_t(g->s.rounds) - count;
    g->s.rounds = v < 0 ? 0 : static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v);
    return g->s.rounds;
}

int32_t ewep_AddRounds(dcb* gun, int32_t count)
{
    Gun* g = gunOf(gun);
    if (!g || g->s.rounds == -1)
        return -1;
    // The starting rounds are also the most a gun can be filled to; without a weapon definition
    // the cap is 0.
    const int32_t cap = g->weapon.def ? g->weapon.def->startRounds : 0;
    const int64_t v = int64_t(g->s.rounds) + count;
    // With 90 rounds and a cap of 100, adding 20 gives 100.
    g->s.rounds = static_cast<int32_t>(v < cap ? v : cap);
    return g->s.rounds;
}

int32_t ewep_SetRounds(dcb* gun, int32_t count)
{
    Gun* g = gunOf(gun);
    if (!g || g->s.rounds == -1)
        return -1;
    const int32_t cap = g->weapon.def ? g->weapon.def->startRounds : 0;
    // Only the upper end is limited. A count of -1 is stored when the cap is higher, and from then
    // on it acts as the marker.
    g->s.rounds = count < cap ? count : cap;
    return g->s.rounds;
}
