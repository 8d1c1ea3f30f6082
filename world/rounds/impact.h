#pragma once
// Impacts queued during an update (at most 30).

// Processes the queue in order and empties it.
void impact_ProcessQueue();
