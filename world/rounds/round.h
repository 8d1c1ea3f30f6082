#pragma once
// Rounds in flight: the round pool of 512 records apart from the object pools.

// The per-update pass over the rounds in flight.
void round_UpdateAll();
