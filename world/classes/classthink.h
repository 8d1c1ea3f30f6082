#pragma once
// The class think and event functions' shared routines and the queries other
// subsystems make of them. The event functions themselves are declared in
// classfn.h. Main thread only.
#include <cstdint>

#include "world/objects/dcb.h"

// Think delays: never again, finished, idle intact.
enum : int32_t { THINK_NEVER = 0x1000000, THINK_DONE = 1024, THINK_IDLE = 1920 };

// 1 when the object has doors and its first door is open.
int32_t objclass_IsDoorOpen(dcb* object);
// The wingman order (0..3) of a person of team 1; the message line and the team order text.
void organic_SetTeamOrder(dcb* person, int32_t order);

// Think delay := n; the Aidata timers age by n; flag 0x100.
void objclass_AgeAiTimers(dcb* object, int32_t n);
// The target of the object's path following: 1 with heading, distance, speed and extra, else 0.
int32_t objclass_PathTarget(dcb* object, BinAngle* heading, Fixed16* distance, Fixed16* speed, int32_t* extra);
// One path step of a class that moves along its path: a point nearer than twice the
// current speed is noted for the mission events and the next point taken (the
// following ends after the last point of a path with flag bit 0). 1 with the
// target's heading and distance while the object follows a path, else 0.
int32_t objclass_FollowPath(dcb* object, BinAngle* heading, Fixed16* distance);
// "Effect_Flame" at every face of husk part p, then one "Effect_Smoke".
void objclass_BurnPart(dcb* object, int32_t part);
void objclass_TreeShatter(dcb* object);
void objclass_ThrowPartPieces(dcb* object, int32_t part);
void objclass_BreakTowerSection(dcb* tower, int32_t section, const struct LastHit* hit);
// 1 when a person or a fast enough vehicle stands in front of the charge.
int32_t objclass_ClayTripped(dcb* object);

// The doors that event 6 toggles (bit k = door k + 1). The first class-area word
// holds the object's first door index, so the mask keeps the second.
inline uint32_t& objclass_DoorMask(dcb* o) { return o->classArea[1]; }

// "Destroy": scars removed, the dead flag and the extra flags set, the destroy
// time taken when it is still 0.
void objclass_Destroy(dcb* object, uint32_t flags);

// The Aidata words the class thinks age (the AI's own words, named once here).
inline int32_t& aidata_Timer(Aidata* a, int32_t n) { return reinterpret_cast<int32_t&>(a->ai[n & 3]); }
inline int32_t& aidata_Countdown(Aidata* a, int32_t n) { return reinterpret_cast<int32_t&>(a->ai[4 + (n & 1)]); }
inline int32_t& aidata_SightTimer(Aidata* a) { return reinterpret_cast<int32_t&>(a->ai[6]); }
inline int32_t& aidata_IdleTimer(Aidata* a) { return reinterpret_cast<int32_t&>(a->ai[7]); }
inline uint32_t& aidata_TeamOrder(Aidata* a) { return a->ai[8]; }
// The team order text: 16 bytes in the AI words 9..12.
constexpr int32_t AIDATA_ORDER_TEXT = 16;
inline char* aidata_TeamOrderText(Aidata* a) { return reinterpret_cast<char*>(&a->ai[9]); }
