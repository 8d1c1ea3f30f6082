#include "world/player/player_zoom.h"

// STANDIN(player): no weapon zoom is kept yet; neither kind is ever in use.
int32_t player_ScopeZoom() { return 0; }
int32_t player_SightZoom() { return 0; } // STANDIN(player): as above
