#pragma once
// Persons: pool-0 objects driven by one of the behaviours "org0" (squad
// soldiers), "org1" (stand-alone AI persons) and "org2" (player-controlled
// bodies). This module gives what the three share: the meaning of their
// fields, the update frame every behaviour follows (death, body tilt, seat,
// carrying by the object underfoot, steep ground, animation step and events,
// gravity, ground and water), the animation switching rule, placing a person
// anew and the seat operations. Main thread only.
#include "world/objects/dcb.h"
#include "world/rounds/blast.h"

#include <cstdint>
#include <cstring>

// Object flags of persons.
enum : uint32_t {
    PERSON_FALLING = 0x2000,
    PERSON_FIRED = 0x4000,
    PERSON_IN_WATER = 0x20000,
    PERSON_SLIDING = 0x40000,
    PERSON_CLIMBING = 0x400000,
};
// Aidata flags of persons.
enum : uint32_t { PERSON_SEATED = 0x2, PERSON_FLIES = 0x40000 };

// Animation ids the frame itself plays.
enum : int32_t {
    ANIM_IDLE_2 = 2,
    ANIM_JUMP_LOOP = 14,
    ANIM_OUT_OF_GROUND = 128,
    ANIM_DEATH_DROWN = 234,
    ANIM_LAST_LIVING = 167,
};

// Fields (persons' meanings of the class words).
inline uint32_t person_StateWord(const dcb* p)
{
    uint32_t w;
    std::memcpy(&w, p->bytes8 + 4, 4);
    return w;
}
inline uint32_t person_SideLean(const dcb* p) { return p->spin[3]; }
inline uint32_t& person_DesiredPitch(dcb* p) { return p->classArea[0]; }
inline int32_t& person_CoverTimer(dcb* p) { return reinterpret_cast<int32_t&>(p->classArea[1]); }
inline int32_t& person_AlertTimer(dcb* p) { return reinterpret_cast<int32_t&>(p->classArea[2]); }
inline int32_t& person_FlyingHeight(dcb* p) { return reinterpret_cast<int32_t&>(p->classArea[3]); }
// Home pose: x, y, z and heading.
inline uint32_t* person_Home(dcb* p) { return &p->classArea[7]; }
// The seat object as its object index + 1 (0 = none).
inline uint32_t& person_SeatRef(dcb* p) { return p->classArea[12]; }
inline uint8_t& person_SeatIndex(dcb* p) { return p->classBytes[7]; }
inline uint8_t& person_SecondaryAnim(dcb* p) { return p->classBytes[11]; }
inline int16_t person_Lives(const dcb* p)
{
    int16_t v;
    std::memcpy(&v, p->classBytes + 5, 2);
    return v;
}
inline void person_SetLives(dcb* p, int16_t v) { std::memcpy(p->classBytes + 5, &v, 2); }

// True when the person's animation map has its own clip for the id.
bool person_AnimDefined(const dcb* person, int32_t id);
// The switching rule: the chosen id becomes the requested one at once, or the
// queued one (taken over when the current clip has run out). org1 widens the
// walk and immediate sets.
void person_ChooseAnim(dcb* person, int32_t chosen, bool org1);

// Update functions of the three behaviours.
void person_UpdateOrg0(dcb* person);
void person_UpdateOrg1(dcb* person);
void person_UpdateOrg2(dcb* person);

// Pieces of the common frame for the player's body (world/player), which runs them in
// its own order: death, the dead-body countdown, body tilt, carrying by the object
// underfoot, the animation events (footsteps, sounds), a person sound by its order in
// the item's person sounds (0 "SSFallDead", 1 "SSFallAlive"), a seat's attach point.
void person_Die(dcb* person);
void person_DeadBodyStep(dcb* person);
void person_TiltBody(dcb* person, bool dead, bool prone);
void person_CarryByStandingOn(dcb* person);
void person_AnimEvents(dcb* person, int32_t height);
void person_PlaySound(dcb* person, int32_t which);
GameVector person_SeatPoint(dcb* seat, uint8_t index);

// The person was put at a new place (position, angles and desired heading set).
void person_Appear(dcb* person);
inline void person_StartDeath(dcb* person) { person_Appear(person); }

dcb* person_GetSeat(dcb* person);
// 1 when taken; 0 for none, no Aidata block or a seat already ridden.
int32_t person_TakeSeat(dcb* person, dcb* seat, uint8_t index);
// 1 when left; 0 for none, no Aidata block or another seat.
int32_t person_LeaveSeat(dcb* person, dcb* seat);
