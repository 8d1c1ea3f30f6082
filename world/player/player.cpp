#include "world/player/player.h"

// A machine has a player of its own unless it runs a dedicated server.
PlayerState player_State = {nullptr, 1};
