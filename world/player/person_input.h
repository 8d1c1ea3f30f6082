#pragma once
// The person input function ("troop"): the person commands of the player's body.
#include <cstdint>

// The command handler: non-zero when the person took the command.
int32_t person_InputCommand(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
