#include "world/objects/obj_move.h"

void obj_BuildingContacts(dcb*) {}  // STANDIN(world3): no building contacts
void obj_FallUpdate(dcb*) {}        // STANDIN(world3): nothing falls
void objclass_SnapToGround(dcb*) {} // STANDIN(world3): nothing is moved to the ground
