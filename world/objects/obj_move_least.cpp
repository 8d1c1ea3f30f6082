#include "world/objects/obj_move.h"

void objclass_SnapToGround(dcb*) {} // STANDIN(classspawn): nothing is moved to the ground
