#pragma once
// Guided ordnance and flares: the class functions of the rounds whose
// ammunition names an item ("rokt", "stng", "hlfr", "arty", "aflr", "gflr",
// "nade"; declared with the other class functions in classfn.h), the steering
// and targeting geometry they share with the AI helicopter, and the fields of
// the round record that these classes give a meaning. Main thread only.
#include "foundation/types.h"
#include "world/objects/dcb.h"

#include <cstdint>

struct AmmoDef;
struct RoundRay;
struct ObjNetContext;

// ordnance_TargetAngles' record: whole-unit ranges as Fixed16, offsets as BinAngles (signed).
struct OrdAngles {
    Fixed16 horizontal;
    int32_t unused; // never written
    Fixed16 range;
    int32_t yaw, pitch;
};

// State bits of "rokt", "stng" and "hlfr".
enum : uint16_t {
    ORD_FINISHED = 0x1, // no more guidance
    ORD_LOCKED = 0x2,   // locked on a target object
    ORD_LAUNCHED = 0x4, // launch handled
    ORD_PHASED = 0x8,   // phase changed, to be sent
};

// Kinds of the projectile-state message (65).
enum : uint32_t {
    ORDNET_DETONATE = 4,
    ORDNET_LOCK_LOST = 5,
    ORDNET_LOCKED = 6,
    ORDNET_PHASE = 7,
    ORDNET_AIM_POINT = 8,
    ORDNET_KEEP_ALIVE = 9,
};

// The class area of "rokt", "stng" and "hlfr" (in this order).
inline uint32_t& ord_State(dcb* r) { return r->classArea[0]; }
inline uint32_t& ord_Phase(dcb* r) { return r->classArea[1]; }
inline GameVector ord_Vec(const dcb* r, int32_t w)
{
    return {static_cast<int32_t>(r->classArea[w]), static_cast<int32_t>(r->classArea[w + 1]),
            static_cast<int32_t>(r->classArea[w + 2])};
}
inline void ord_SetVec(dcb* r, int32_t w, const GameVector& v)
{
    r->classArea[w] = static_cast<uint32_t>(v.x);
    r->classArea[w + 1] = static_cast<uint32_t>(v.y);
    r->classArea[w + 2] = static_cast<uint32_t>(v.z);
}
enum : int32_t { ORD_TARGET_POS = 2, ORD_AIM_POINT = 11 };
inline uint32_t& ord_TargetAngle(dcb* r, int32_t n) { return r->classArea[5 + (n % 3)]; }
// The target as object index + 1 (0 = none).
inline uint32_t& ord_TargetRef(dcb* r) { return r->classArea[8]; }
inline int32_t& ord_Countdown(dcb* r) { return reinterpret_cast<int32_t&>(r->classArea[9]); }
inline Fixed16& ord_LaunchRange(dcb* r) { return reinterpret_cast<Fixed16&>(r->classArea[10]); }
// The stored aim point (ORD_AIM_POINT) follows at words 11..13.
inline Fixed16& ord_LastRange(dcb* r) { return reinterpret_cast<Fixed16&>(r->classArea[14]); }
dcb* ord_Target(dcb* round);
void ord_SetTarget(dcb* round, dcb* target);

// The class area of "arty": a cleared word, start update, life copy, shells
// left, delay; the payload ammunition index beside the bullet mass.
inline uint32_t& arty_StartUpdate(dcb* r) { return r->classArea[1]; }
inline int32_t& arty_Life(dcb* r) { return reinterpret_cast<int32_t&>(r->classArea[2]); }
inline int32_t& arty_ShellsLeft(dcb* r) { return reinterpret_cast<int32_t&>(r->classArea[3]); }
inline int32_t& arty_Delay(dcb* r) { return reinterpret_cast<int32_t&>(r->classArea[4]); }
inline uint32_t& arty_Payload(dcb* r) { return r->words5[1]; }

// Flares and grenades: bounce counter, the ground height under the object.
inline int8_t& ord_Bounces(dcb* r) { return r->classByte; }
inline Fixed16& ord_Ground(dcb* r) { return r->prevPos.pos.z; }

// The angles of a point in the frame of the matrix.
void ordnance_TargetAngles(OrdAngles* out, const GameMatrix* matrix, const GameVector* point);
// The lead offset for a round of the ammunition from the shooter's position at
// a target at "to" moving with the velocity; no lead (0, 0, 0) for an
// ammunition without speed.
void ordnance_Intercept(GameVector* out, const GameVector* from, const GameVector* velocity, const GameVector* to,
                        const AmmoDef* ammo);
// Turns the round by the offsets {pitch, yaw} within its turn limits and gives it the speed.
void ordnance_Steer(dcb* round, const int32_t offsets[2], int32_t speed);
// The heat seeker's search: the target acquisition's choice, or none.
dcb* stng_ChooseTarget(dcb* round);
// 1 when the object flies as an air flare (update flare_Update); 0 otherwise and for none.
int32_t round_IsAirFlare(const dcb* object);
// Slides the round's velocity along the face that the segment hit on the object.
void round_SlideOnFace(dcb* round, const RoundRay* segment, dcb* object);
// The count argument of message 65 for a kind: K / (send rate x 1000), 0 without a rate.
int32_t ordnance_SendCount(uint32_t kind);
// The host of a multiplayer game sends the round's state of that kind (message 65).
void ordnance_Send(dcb* round, uint32_t kind);
