/*
 * Defines the overlay layout words, which start at zero.
 */
#include "ui/hud/overlay.h"

int32_t overlay_LayoutWords[8] = {};
