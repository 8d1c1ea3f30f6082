#include "world/rounds/rider.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "render/models/model.h"
#include "render/models/model_point.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/person.h"

// A rider in control sits at no person seat, so the seat byte serves both.
uint8_t& rider_Seat(dcb* rider) { return person_SeatIndex(rider); }

int32_t rider_Attach(dcb* rider, dcb* vehicle, uint8_t seat)
{
    if (!rider || !vehicle || !vehicle->itemDef || !(vehicle->itemDef->attrib & ATTR_PLAYERCONTROL) || vehicle->user)
        return 0;
    rider->used = vehicle;
    vehicle->user = rider;
    rider_Seat(rider) = seat;
    return 1;
}

int32_t rider_Detach(dcb* rider, dcb* vehicle)
{
    // Each side is cleared only where it names the other, so that a stale request
    // never unlinks a vehicle from the rider who drives it now.
    if (rider && (!vehicle || rider->used == vehicle)) {
        rider->used = nullptr;
        rider_Seat(rider) = 0;
    }
    if (vehicle && (!rider || vehicle->user == rider))
        vehicle->user = nullptr;
    return 1;
}

void rider_FollowSeat(dcb* rider, dcb* vehicle)
{
    if (!rider || !vehicle || rider->hp <= 0 || (rider->flags & DCB_DEAD) || !rider_Seat(rider))
        return;
    const ModelRecord* model = dcb_GetModel(vehicle);
    if (!model)
        return;
    // The seat is the 1-based attach point: record seat - 1 of the table.
    const ModelPoint* point = model_PointAt(model, rider_Seat(rider));
    if (!point)
        return;
    // The vehicle's posed model carries the seat: its node matrix through the node animation.
    dcb_BuildMatrix(&vehicle->matrix, vehicle);
    Placement seat;
    model_GetAttachPos(&seat, &vehicle->matrix, nullptr, vehicle, point, model);
    const GameVector at = seat.pos;
    rider->pos.pos = at;
    rider->matrix.m[0][3] = at.x;
    rider->matrix.m[1][3] = at.y;
    rider->matrix.m[2][3] = at.z;
}
