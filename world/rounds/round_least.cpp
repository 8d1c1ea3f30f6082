// Least form until rounds are built: no round is ever in flight.
#include "world/rounds/round.h"

void round_UpdateAll() {}
