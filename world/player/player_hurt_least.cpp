#include "world/player/player.h"

#include "foundation/platform/standin.h"

void player_HurtFlash() { standin_Note("player_HurtFlash"); } // STANDIN(player): no screen flash yet; the call is noted
