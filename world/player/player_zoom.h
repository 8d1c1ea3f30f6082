#pragma once
// The zoom of the player's current weapon: the zoom value when it is of the
// scoped kind (player_ScopeZoom) or of the sighted kind (player_SightZoom), else 0.
#include <cstdint>

int32_t player_ScopeZoom();
int32_t player_SightZoom();
