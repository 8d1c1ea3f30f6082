// Guided ordnance: the shared geometry, the class events and inits, and the
// projectile state that the host sends to the clients (message 65).
#include "world/classes/ordnance.h"

#include "foundation/math/fixmath.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "world/classes/classfn.h"
#include "world/objects/obj.h"
#include "world/rounds/round.h"
#include "world/weapons/ammodef.h"

#include <algorithm>
#include <cmath>

namespace {

// Angle units per radian, 2^32 / (2 * pi): a full turn fills 32 bits and a quarter turn is
// 0x40000000.
constexpr double kRadiansToAngle = 683565275.5764316;
constexpr uint32_t kTurnLimit = 0x66C43E; // 0.5645 degrees an update

// Squares a 16.16 length into whole square units. Dropping 8 bits first keeps the square well
// inside 64 bits: 3.0 is 196608, becomes 768, and 768 * 768 >> 16 is 9. A length of 0.5 gives 0.
int64_t wholeSquare(int32_t c)
{
    const int64_t v = c >> 8;
    return (v * v) >> 16;
}

int32_t angleOf(double radians)
{
    // The 64-bit step is needed because half a turn is 2147483648, one more than a signed 32-bit
    // word holds; the unsigned cast wraps it to the same angle.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(radians * kRadiansToAngle)));
}

// Gives none for a number outside the loaded definitions, so callers must have a fallback.
const AmmoDef* ammoOf(const dcb* r)
{
    const int32_t n = static_cast<int32_t>(r->ammo);
    return n >= 0 && n < ammodef_Count() ? ammodef_Get(n) : nullptr;
}

// The limit must not be negative, or the bounds handed to std::clamp would be reversed.
int32_t clampSigned(int32_t v, int32_t limit) { return std::clamp(v, -limit, limit); }

// The stream rule of the class network states: every field moves the cursor,
// and is stored or taken only while it lies before the end.
struct Stream {
    ObjNetContext* c;
    bool fits(int n) const { return c->cursor && c->end && c->cursor <= c->end && c->end - c->cursor >= n; }
    // A stream without bytes (no cursor) has nowhere to move.
    void advance(int n)
    {
        if (c->cursor)
            c->cursor += n;
    }
    void put(uint32_t v, int n)
    {
        if (fits(n))
            for (int i = 0; i < n; ++i)
                c->cursor[i] = static_cast<uint8_t>(v >> (8 * i));
        advance(n);
    }
    // The field, or the value kept when it is not there.
    uint32_t get(uint32_t kept, int n)
    {
        // A field counts as whole or not at all: with 3 of 4 bytes left, the kept value is
        // returned. The cursor moves past the end regardless, so the later fields keep their
        // values too.
        uint32_t v = kept;
        if (fits(n)) {
            v = 0;
            for (int i = 0; i < n; ++i)
                v |= static_cast<uint32_t>(c->cursor[i]) << (8 * i);
        }
        advance(n);
        return v;
    }
    void putVec(const GameVector& v)
    {
        put(static_cast<uint32_t>(v.x), 4);
        put(static_cast<uint32_t>(v.y), 4);
        put(static_cast<uint32_t>(v.z), 4);
    }
    // Each component falls back by itself. With 8 bytes left, x and y are new and z stays as it
    // was.
    GameVector getVec(const GameVector& kept)
    {
        GameVector v;
        v.x = static_cast<int32_t>(get(static_cast<uint32_t>(kept.x), 4));
        v.y = static_cast<int32_t>(get(static_cast<uint32_t>(kept.y), 4));
        v.z = static_cast<int32_t>(get(static_cast<uint32_t>(kept.z), 4));
        return v;
    }
};

// Flag, target and countdown are cleared together so that no part of a lock outlives the others;
// -1 marks the countdown as not running.
void dropLock(dcb* r)
{
    ord_State(r) &= ~uint32_t(ORD_LOCKED);
    ord_SetTarget(r, nullptr);
    ord_Countdown(r) = -1;
}

} // namespace

dcb* ord_Target(dcb* r)
{
    const uint32_t ref = ord_TargetRef(r);
    return ref ? dcb_FromIndex(static_cast<int32_t>(ref) - 1) : nullptr;
}

// Stores the index plus 1, so that a cleared reference of 0 means no target; ord_Target undoes
// this. An object with no valid index is stored as none.
void ord_SetTarget(dcb* r, dcb* target)
{
    const int32_t i = target ? dcb_Index(target) : -1;
    ord_TargetRef(r) = i < 0 ? 0 : static_cast<uint32_t>(i + 1);
}

// Expresses a point in the frame of a placed object: yaw and pitch are offsets from its forward x
// axis, and both distances are in whole units.
void ordnance_TargetAngles(OrdAngles* out, const GameMatrix* m, const GameVector* point)
{
    GameMatrix inv;
    math_MatrixInvertRigid(m, &inv);
    // The subtraction is unsigned so that far-apart coordinates wrap instead of overflowing.
    const GameVector rel{static_cast<int32_t>(static_cast<uint32_t>(point->x) - static_cast<uint32_t>(m->m[0][3])),
                         static_cast<int32_t>(static_cast<uint32_t>(point->y) - static_cast<uint32_t>(m->m[1][3])),
                         static_cast<int32_t>(static_cast<uint32_t>(point->z) - static_cast<uint32_t>(m->m[2][3]))};
    GameVector l;
    math_RotateVector(&inv, &rel, &l);
    const int64_t xy = wholeSquare(l.x) + wholeSquare(l.y);
    const int64_t h = std::llround(std::sqrt(double(xy)));
    const int64_t r = std::llround(std::sqrt(double(xy + wholeSquare(l.z))));
    // Back to 16.16, so a distance of 32768 units or more no longer fits. For a local point (3, 4,
    // 12), xy is 25 and horizontal 5; adding 144 gives 169 and a range of 13.
    out->horizontal = static_cast<Fixed16>(static_cast<uint32_t>(h << 16));
    out->range = static_cast<Fixed16>(static_cast<uint32_t>(r << 16));
    out->yaw = angleOf(std::atan2(double(l.y), double(l.x)));
    out->pitch = angleOf(std::atan2(double(l.z), double(out->horizontal)));
}

// Yields the lead as an offset, the way the target covers while the round is in flight, and not
// the meeting point itself. The flight time comes from the present distance, without repeating the
// estimate for the moved target. The result is cleared first, so out must not be one of the input
// vectors.
void ordnance_Intercept(GameVector* out, const GameVector* from, const GameVector* velocity, const GameVector* to,
                        const AmmoDef* ammo)
{
    *out = GameVector{};
    // Distance covered per step in 16.16: a velocity of 124 gives 2.0, or 131072.
    const int64_t speed = ammo ? (int64_t(ammo->velocity) << 16) / 62 : 0;
    // An ammunition without speed from "ammo.def" would divide by zero: no lead.
    if (speed <= 0)
        return;
    const int64_t d2 =
        wholeSquare(static_cast<int32_t>(static_cast<uint32_t>(from->x) - static_cast<uint32_t>(to->x))) +
        wholeSquare(static_cast<int32_t>(static_cast<uint32_t>(from->y) - static_cast<uint32_t>(to->y))) +
        wholeSquare(static_cast<int32_t>(static_cast<uint32_t>(from->z) - static_cast<uint32_t>(to->z)));
    const int64_t d = std::llround(std::sqrt(double(d2)));
    // Whole steps of flight, rounded down. A distance of 100 at 2.0 a step gives 50, so the lead
    // is 50 times the velocity; anything under one step gives no lead.
    const int64_t t = ((d << 32) / speed) >> 16;
    out->x = static_cast<int32_t>(int64_t(velocity->x) * t);
    out->y = static_cast<int32_t>(int64_t(velocity->y) * t);
    out->z = static_cast<int32_t>(int64_t(velocity->z) * t);
}

// Turns the round toward its aim by at most the turn limits, then points its velocity along the
// new heading. The offsets come as pitch first and yaw second, the reverse of the order in
// pos.ang.
void ordnance_Steer(dcb* r, const int32_t offsets[2], int32_t speed)
{
    int32_t pitchLimit = kTurnLimit, yawLimit = kTurnLimit;
    const AmmoDef* a = r->ammo != 0 ? ammoOf(r) : nullptr;
    if (a) {
        // A rate of zero or less in the definition leaves the default limit in force.
        if (static_cast<int32_t>(a->turnRatePitch) > 0)
            pitchLimit = static_cast<int32_t>(a->turnRatePitch);
        if (static_cast<int32_t>(a->turnRateYaw) > 0)
            yawLimit = static_cast<int32_t>(a->turnRateYaw);
    }
    r->pos.ang[1] += static_cast<uint32_t>(clampSigned(offsets[0], pitchLimit));
    r->pos.ang[0] += static_cast<uint32_t>(clampSigned(offsets[1], yawLimit));
    GameMatrix m;
    math_MatrixIdentity(&m);
    // Roll is given as 0 because it would not change the forward direction; the stored roll is
    // left alone.
    math_MatrixRotateAngles(&m, r->pos.ang[0], r->pos.ang[1], 0);
    const GameVector ahead{speed, 0, 0};
    // The old velocity is replaced, not turned, so the round moves at exactly the given speed and
    // sideways drift is lost.
    math_RotateVector(&m, &ahead, &r->velocity);
}

// A flare is recognised by its update function, so an object whose update is replaced stops
// counting as one.
int32_t round_IsAirFlare(const dcb* o) { return o && o->update == flare_Update ? 1 : 0; }

// The number shrinks as the update rate grows: at rate 10 a detonation gives 12, an aim point 6
// and the other kinds 31. A rate of zero or less gives 0 instead of dividing by zero.
int32_t ordnance_SendCount(uint32_t kind)
{
    const int64_t rate = client_UpdateRate;
    if (rate <= 0)
        return 0;
    const int64_t k = kind == ORDNET_DETONATE ? 124000 : kind == ORDNET_AIM_POINT ? 62000 : 310000;
    return static_cast<int32_t>(k / (rate * 1000));
}

// Does nothing outside multiplayer or on a machine that does not run the simulation, so callers
// need not test for that. A failed packing sends nothing.
void ordnance_Send(dcb* r, uint32_t kind)
{
    if (!net_MultiplayerGame || !net_OwnsSimulation)
        return;
    uint8_t buf[64];
    int32_t n = 0;
    if (objdata_PackProjectile(r, buf, sizeof buf, static_cast<int32_t>(kind), &n) != 0)
        return;
    server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
    server_SendMsg(65, 1, ordnance_SendCount(kind), buf, n);
}

void ordnance_Event(dcb* o, int32_t, int32_t) { o->thinkDelay = 0x1000000; }

void ordnance_InitPhase(dcb* o)
{
    ord_State(o) = 0;
    ord_Phase(o) = 0;
}

// The countdown starts at 15 where the simulation runs; elsewhere it stays at -1, and the lock
// arrives through ordnance_NetState.
void stng_Init(dcb* o) { ord_Countdown(o) = net_OwnsSimulation ? 15 : -1; }

void arty_Init(dcb* o)
{
    o->classArea[0] = 0;
    arty_StartUpdate(o) = obj_WorldUpdateCounter;
    arty_ShellsLeft(o) = 10;
    const AmmoDef* a = ammoOf(o);
    // Without an ammunition definition, life and delay both start at 0.
    arty_Life(o) = a ? a->maxAge : 0;
    arty_Delay(o) = a ? a->armAge : 0;
    arty_Payload(o) = static_cast<uint32_t>(ammodef_FindByName("ARTYRND"));
}

// The context's flags word holds the message kind here, and it picks the layout. Unlike the class
// states, a short message is not refused: fields that are missing keep their present values. A bad
// mode or kind gives -1.
int32_t ordnance_NetState(ObjNetContext* c)
{
    if (!c || !c->object || c->mode < OBJNET_SERVER_WRITES || c->mode > OBJNET_SERVER_READS)
        return -1;
    const uint32_t kind = c->flags;
    if (kind < ORDNET_DETONATE || kind > ORDNET_KEEP_ALIVE)
        return -1;
    dcb* r = c->object;
    Stream s{c};
    if (c->mode == OBJNET_SERVER_WRITES || c->mode == OBJNET_CLIENT_WRITES) {
        switch (kind) {
        case ORDNET_DETONATE:
        case ORDNET_LOCK_LOST:
            s.put(0, 1);
            break;
        case ORDNET_LOCKED: {
            // A plain index, not the index plus 1 that the round stores.
            const int32_t i = dcb_Index(ord_Target(r));
            s.put(static_cast<uint32_t>(i), 4);
            break;
        }
        case ORDNET_PHASE:
            s.put(ord_Phase(r), 4);
            s.putVec(ord_Vec(r, ORD_TARGET_POS));
            break;
        case ORDNET_AIM_POINT:
            s.putVec(ord_Vec(r, ORD_TARGET_POS));
            break;
        default: // keep alive: only a client's own round carries its aim point
            if (c->mode == OBJNET_CLIENT_WRITES)
                s.putVec(ord_Vec(r, ORD_AIM_POINT));
            break;
        }
        return 0;
    }
    // The machine running the simulation leaves its rounds as they are, reports success and does
    // not move the cursor.
    if (net_OwnsSimulation)
        return 0;
    switch (kind) {
    case ORDNET_DETONATE:
        (void)s.get(0, 1);
        // Marks the round as finished and due to detonate; the explosion itself does not happen
        // here.
        ord_State(r) |= ORD_FINISHED;
        round_Flags(r) |= ROUND_DETONATE;
        break;
    case ORDNET_LOCK_LOST:
        (void)s.get(0, 1);
        dropLock(r);
        break;
    case ORDNET_LOCKED: {
        // The fallback is -1, so a message too short for the index fails the range test below and
        // leaves the lock as it was.
        const int32_t i = static_cast<int32_t>(s.get(0xFFFFFFFFu, 4));
        // The index comes from the network: only a record of pool 0 is taken.
        if (i < 0 || i >= DCB_POOL_SIZE[0])
            break;
        ord_State(r) |= ORD_LOCKED;
        ord_SetTarget(r, dcb_FromIndex(i));
        ord_Countdown(r) = -1;
        break;
    }
    case ORDNET_PHASE:
        // Four bytes are sent, but the low 16 bits are kept.
        ord_Phase(r) = s.get(ord_Phase(r), 4) & 0xFFFF;
        ord_SetVec(r, ORD_TARGET_POS, s.getVec(ord_Vec(r, ORD_TARGET_POS)));
        break;
    case ORDNET_AIM_POINT:
        ord_SetVec(r, ORD_TARGET_POS, s.getVec(ord_Vec(r, ORD_TARGET_POS)));
        // Aiming at a point replaces following an object, so an existing lock has to go.
        dropLock(r);
        break;
    default:
        if (c->mode == OBJNET_SERVER_READS)
            ord_SetVec(r, ORD_AIM_POINT, s.getVec(ord_Vec(r, ORD_AIM_POINT)));
        break;
    }
    return 0;
}
