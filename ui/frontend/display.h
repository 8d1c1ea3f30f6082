#pragma once
// The display option screen and the display-mode change it applies.
#include <cstdint>

// Rows CB_Vidretest .. CB_ParticleDensity and Gamma_slider.
void display_Least();
// 1 when the configured resolution, bit depth or anti-aliasing differ from the mode in use.
int32_t menus_DisplayModeChanged();
// Takes the configured mode: the device is made again and the front end restarted.
void menus_ApplyDisplayMode();
