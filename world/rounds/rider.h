#pragma once
// Riders of controllable vehicles: the control-position link (mount kind 1) and
// the rider carried at its seat, an attach point of the vehicle's model.
#include <cstdint>

struct dcb;

// 1 when the rider now controls the vehicle at the seat (1-based attach point);
// 0 for none, a vehicle without "PlayerControl" or one that has a user.
int32_t rider_Attach(dcb* rider, dcb* vehicle, uint8_t seat);
// The link is undone: the rider's used object and seat (when it used this
// vehicle), the vehicle's user (when it was this rider). Always 1.
int32_t rider_Detach(dcb* rider, dcb* vehicle);
// A living rider with a seat is put at the seat's attach point on the vehicle's
// posed model; its yaw and pitch stay.
void rider_FollowSeat(dcb* rider, dcb* vehicle);
// The rider's seat, 0 = none.
uint8_t& rider_Seat(dcb* rider);
