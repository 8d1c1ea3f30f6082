#pragma once
// AI combat services shared by the helicopter and ground states: target
// choice, aiming and turrets, flares, alerts, ground heights and waypoints.
// Main thread only; the targeted-by counts are emptied by ai_Init.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct AiBlock;
struct AiWeaponProfile;

// Raises the alert of the caller's allies (its team, pool 1, alive, no network
// player) within 100.0 units: Aidata alert 2 and, with a block, alert request 2.
// The distance is the callers' 100.0 and is not read.
void ai_AlertAllies(dcb* object, Fixed16 distance);
// Sets the AI target of a vehicle with block and Aidata (none clears it), keeps
// the targeted-by counts (never below 0) and tells the clients on a host.
void ai_SetTargetNotify(dcb* object, dcb* target);
// How many AI vehicles target the object.
int32_t ai_TargetedBy(const dcb* object);
// Lowers the count by one, not below 0 (the helicopters' death).
void ai_DropTargetedBy(dcb* object);
// Empties the counts and the looked-up flare types (mission start).
void ai_ResetCombat();

// The best target of the profile's categories, none without one.
dcb* ai_FindTargetHelo(dcb* object);
dcb* ai_FindTargetGround(dcb* object);
// The score of one candidate (16.16): distance in whole units, relative bearing
// and cone in 1/256 turns, the targeted-by count; 0 outside the cone.
int32_t ai_TargetScore(int32_t distance, int32_t bearing, int32_t cone, int32_t targeters, int32_t favoured);

// Non-zero when the primary (with rounds), else the secondary (with rounds) has an aim solution.
int32_t ai_CanAimAtTarget(dcb* object);
// 1 when the weapon can fire now, with the launch pose written; 0 otherwise.
// The hardpoint list holds model point indices.
int32_t ai_AimWeapon(dcb* object, Placement* pose, int32_t hardpointCount, const int32_t* hardpoints,
                     const AiWeaponProfile* weapon, int32_t roundsLeft, int32_t turret);
// The hardpoint an aim picks: rounds left modulo the count, else the block's
// cycle counter (started at -1), always 0..count - 1.
int32_t ai_HardpointIndex(int32_t* cycle, int32_t roundsLeft, int32_t count);

void ai_DropFlares(dcb* object);

// Heights in 16.16, never below the water level, with the block's model offset.
Fixed16 ai_GroundHeight(dcb* object, Fixed16 radius);
Fixed16 ai_HighestGround(dcb* object);

// Route kind 1 (a mission path): 0 with the block's waypoint results filled;
// 0 without effect for kinds 2 and 3; -1 for kind 0, path 0 or a path without points.
int32_t ai_GetWaypoint(AiBlock* block, dcb* object);
