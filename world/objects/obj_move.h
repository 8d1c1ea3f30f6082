#pragma once
// Movement, ground and building contacts of objects.
#include "world/objects/dcb.h"

// Re-tests the object's standing-on and inside contacts with the buildings.
void obj_BuildingContacts(dcb* object);
// Update function of a falling or thrown object.
void obj_FallUpdate(dcb* object);
// Puts the object on the ground below it.
void objclass_SnapToGround(dcb* object);
