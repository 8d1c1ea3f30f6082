#pragma once
// The control, sound and flight option screens.
#include <cstdint>

// Rows SMSense_slider .. target_friendlies.
void options_Least();
// init_controls: the hat and wheel modes from the pilot's bindings; a flight preset of 0 becomes 2.
void options_InitControls();
