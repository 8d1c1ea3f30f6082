#pragma once
// The menu model views and the credits screen.
#include <cstdint>

// Rows credits_init .. uninit_3di.
void credits_Least();
// The model views' click handler for the mouse dispatcher.
void modelview_OnMouse(uint32_t event, uint32_t buttons);
