#pragma once
// Riders of controllable vehicles: the control-position link (mount kind 1).
#include <cstdint>

struct dcb;

// 1 when the rider now controls the vehicle; 0 for none, a vehicle without
// "PlayerControl" or one already controlled.
int32_t rider_Attach(dcb* rider, dcb* vehicle, uint8_t point);
// 1 when the rider left the vehicle it controlled; 0 otherwise.
int32_t rider_Detach(dcb* rider, dcb* vehicle);
// The rider follows its control position (the mounted look step).
void rider_FollowSeat(dcb* rider, dcb* vehicle);
