#pragma once
// What the class words and class bytes of a dcb mean for the classes of this
// folder, in one place so that the network states, the update and the event
// functions of a class agree. Main thread only.
#include <cstdint>
#include <cstring>

#include "world/objects/dcb.h"

// Persons (class bytes and class area; the rest is in world/objects/person.h).
inline uint8_t& person_EasyRocketAmmo(dcb* p) { return p->classBytes[0]; }
inline uint8_t& person_AdvancedRocketAmmo(dcb* p) { return p->classBytes[1]; }
inline uint8_t& person_MarkerAmmo(dcb* p) { return p->classBytes[2]; }
inline void person_SetClipRounds(dcb* p, int16_t v) { std::memcpy(p->classBytes + 3, &v, 2); }
inline int16_t person_ClipRounds(const dcb* p)
{
    int16_t v;
    std::memcpy(&v, p->classBytes + 3, 2);
    return v;
}
// Launch points 0 close attack, 1 rocket, 2 marker: 1-based model points, 0 = the eye.
inline uint8_t& person_LaunchPoint(dcb* p, int32_t n) { return p->classBytes[8 + (n % 3)]; }
inline uint8_t& person_ModeByte(dcb* p) { return p->classBytes[13]; }
inline uint32_t& person_CloseAttackAmmo(dcb* p) { return p->classArea[14]; }
inline uint32_t& person_AimedAt(dcb* p) { return p->classArea[13]; } // object index + 1, 0 = none
inline void person_SetStateWord(dcb* p, uint32_t w) { std::memcpy(p->bytes8 + 4, &w, 4); }
// The weapon number (players and persons).
inline uint32_t& dcb_WeaponNumber(dcb* o) { return o->words5[0]; }
// The control mode: the i16 that ends the class bytes before the team number.
inline void dcb_SetControlMode(dcb* o, int16_t v) { std::memcpy(o->bytes14 + 12, &v, 2); }
inline int16_t dcb_ControlMode(const dcb* o)
{
    int16_t v;
    std::memcpy(&v, o->bytes14 + 12, 2);
    return v;
}

// Animals and locomotives: current and target speed (Fixed16 units per 64 updates).
inline int32_t& cls_Speed(dcb* o) { return o->classNumber; }
inline uint32_t& cls_TargetSpeed(dcb* o) { return o->tracerColour; }
inline uint32_t& cls_TargetHeading(dcb* o) { return o->desiredHeading; }

// Gulls.
inline uint32_t& gull_BaseHeight(dcb* o) { return o->classArea[0]; }
inline uint32_t& gull_VerticalSpeed(dcb* o) { return o->classArea[1]; }
inline uint32_t& gull_Formation(dcb* o) { return o->classArea[2]; }
inline uint32_t& gull_WingAngle(dcb* o) { return o->classArea[3]; }
inline uint32_t& gull_WingDir(dcb* o) { return o->classArea[4]; }
inline uint8_t& gull_Glide(dcb* o) { return o->classBytes[0]; }
inline uint8_t& gull_Turning(dcb* o) { return o->classBytes[1]; }

// Fish ("prnh"): vertical speed and acceleration, height above ground, tail phase and its step.
inline uint32_t& fish_VSpeed(dcb* o) { return o->classArea[0]; }
inline uint32_t& fish_VAccel(dcb* o) { return o->classArea[1]; }
inline uint32_t& fish_Height(dcb* o) { return o->classArea[2]; }
inline uint32_t& fish_Phase(dcb* o) { return o->classArea[3]; }
inline uint32_t& fish_PhaseStep(dcb* o) { return o->classArea[4]; }
inline uint8_t& fish_Level(dcb* o) { return o->classBytes[0]; } // the network's level byte
// The dive word: the think raises it near a target, the update lets it decay into speed.
inline uint32_t& fish_Dive(dcb* o) { return o->classArea[5]; }

// Searchlights: base heading (odd once set), base pitch, sweep word, target pitch, turn speed.
inline uint32_t& slgt_BaseHeading(dcb* o) { return o->classArea[0]; }
inline uint32_t& slgt_BasePitch(dcb* o) { return o->classArea[1]; }
inline uint32_t& slgt_Sweep(dcb* o) { return o->classArea[2]; }
inline uint32_t& slgt_TargetPitch(dcb* o) { return o->classArea[3]; }
inline uint32_t& slgt_TurnSpeed(dcb* o) { return o->classArea[4]; }

// Penguins: mode (state) word, countdown, animation words (the second is the stride).
inline uint32_t& peng_Mode(dcb* o) { return o->classArea[0]; }
inline uint32_t& peng_Countdown(dcb* o) { return o->classArea[1]; }
inline uint32_t& peng_Anim(dcb* o, int32_t n) { return o->classArea[2 + (n % 3)]; }

// Elevators: state (0 down, 1 stopped, 2 up), the last state and the lift offset.
inline uint32_t& ele_State(dcb* o) { return o->classArea[0]; }
inline uint32_t& ele_LastState(dcb* o) { return o->classArea[1]; }
inline uint32_t& ele_Offset(dcb* o) { return o->classArea[2]; }
