// Least forms until movement is built: no building contacts, nothing falls.
#include "world/objects/obj_move.h"

void obj_BuildingContacts(dcb*) {}
void obj_FallUpdate(dcb*) {}
