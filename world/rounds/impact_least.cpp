#include "world/rounds/impact.h"

void impact_ProcessQueue() {} // STANDIN(rounds): the queue is always empty
