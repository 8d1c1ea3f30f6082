#include "world/rounds/rider.h"

#include "world/objects/dcb.h"
#include "world/objects/items.h"

// STANDIN(rounds): the control link is only the used/user pair; nobody drives yet
int32_t rider_Attach(dcb* rider, dcb* vehicle, uint8_t)
{
    if (!rider || !vehicle || !vehicle->itemDef || !(vehicle->itemDef->attrib & ATTR_PLAYERCONTROL) || vehicle->user)
        return 0;
    rider->used = vehicle;
    vehicle->user = rider;
    return 1;
}

int32_t rider_Detach(dcb* rider, dcb* vehicle)
{
    if (!rider || !vehicle || rider->used != vehicle)
        return 0;
    rider->used = nullptr;
    if (vehicle->user == rider)
        vehicle->user = nullptr;
    return 1;
}

void rider_FollowSeat(dcb*, dcb*) {} // STANDIN(rounds): the rider stays where it is
