#include "world/rounds/decoy.h"

// STANDIN(classthink): no decoy ring yet: nothing is recorded, reset or aged.
void decoy_Record(dcb*, int32_t) {}
void decoy_Reset() {}
void decoy_Age() {}
