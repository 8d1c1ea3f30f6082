// Least form until impacts are built: the queue is always empty.
#include "world/rounds/impact.h"

void impact_ProcessQueue() {}
