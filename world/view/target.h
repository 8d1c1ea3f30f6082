#pragma once
// Target acquisition: seekers (heat-seeking rounds, AI persons and vehicles,
// guns) find, score and choose what to aim at among the persons, items,
// buildings and decoys; and the line tests that decide whether a target can
// be seen or shot at through the terrain, buildings, vehicles and persons.
// Main thread only; a search keeps its candidates on the stack.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct RaySegment;
struct OrdAngles;

enum : uint32_t {
    SEEK_WIDE = 0x1,
    SEEK_NARROW = 0x2,
    SEEK_ROUND_ANGLE = 0x4, // the all-round test also limits the angle
    SEEK_ANY_TEAM = 0x8,
    SEEK_ROUND = 0x10, // the all-round test
    SEEK_PERSONS = 0x20,
    SEEK_ITEMS = 0x40,
    SEEK_BUILDINGS = 0x80,
    SEEK_AI_OVERRIDE = 0x100, // AI-data flag 0x200 of candidate or owner passes the team filter
    SEEK_DECOYS = 0x200,
    SEEK_NOT_USER = 0x400,    // the owner's user (who fired it) is never a target
    SEEK_COLLECTING = 0x8000, // set by target_Acquire while it collects: no line test yet
};

enum : int32_t { SEEK_MAX_CANDIDATES = 128 };
constexpr int32_t TARGET_EXCLUDED = 0x7fffffff;

struct Seeker {
    const Placement* placement; // the seeker's eye: position and angles
    dcb* owner;                 // or none
    uint32_t flags;             // SEEK_*
    int32_t scoring;            // 0..11
    Fixed16 narrowRange, wideRange, roundRange;
    uint32_t roundAngle; // angle-measure limit of the all-round test
    uint32_t narrowAngle, wideAngle;
    int16_t team;
    int32_t resultCount; // written by target_Acquire
};

// The best visible target or none; with a result array, up to capacity (at
// most 128) visible targets in score order, their number in resultCount.
dcb* target_Acquire(Seeker* seeker, dcb** results, int32_t capacity);
// The candidate's score; TARGET_EXCLUDED when it is no candidate.
int32_t target_Score(const Seeker* seeker, dcb* candidate, Fixed16 distance, uint32_t measure);
// 1 when the candidate is in one of the seeker's cones and (unless
// SEEK_COLLECTING) on a clear line from the eye; the angles and the distance out.
int32_t target_InSight(dcb* candidate, const Seeker* seeker, OrdAngles* angles, const GameMatrix* matrix,
                       const GameVector* eye, Fixed16* distance);
// The angle measure of an angle record: max(|yaw|, |pitch|) + 5/16 min.
uint32_t target_AngleMeasure(const OrdAngles* angles);
// target_InSight for the target from the seeker's eye; out (or none): the six
// words horizontal range, unused, range, yaw, pitch, distance.
int32_t target_ComputeAim(Seeker* seeker, dcb* target, int32_t out[6]);
// The first candidate not in the exclusion list; when all are, the list is
// cleared and the first candidate is returned (none for no candidates).
dcb* target_FirstUnused(dcb** candidates, int32_t count, dcb** exclusion, int32_t ignored, int32_t capacity);
// The nearest object hit between the points (buildings, items, persons), the
// hit point written back into "to"; none when nothing is hit.
dcb* target_SegmentHit(dcb* shooter, const GameVector* from, GameVector* to);
// The person under the aim (any object with debug bit 0x8000), the aim point
// cut back to the hit; none when nothing is there.
dcb* target_AimedAt(dcb* person, const GameVector* eye, GameVector* aim);
// 1 when nothing solid lies between the points (a and b, either none, are not counted).
int32_t target_ClearLine(dcb* a, dcb* b, const GameVector* from, const GameVector* to);
// 1 when no object of the object's near list (object and other not counted) blocks the
// line; a line under one unit, or an empty near list, is clear.
int32_t target_ClearLineNear(dcb* object, dcb* other, const GameVector* from, const GameVector* to);
// target_ClearLine between the two objects' target points.
int32_t ray_CheckLineOfFire(dcb* a, dcb* b);
// Cuts the segment at the first solid of count consecutive records: 0 when an
// object blocked it (hit, hit distance and index set for a target object), else 1.
int32_t ray_ClipToSolids(dcb* objects, int32_t count, RaySegment* segment);
// What an AI person sees within the sight range, or none.
dcb* person_LookForTarget(dcb* person, Fixed16 range);
