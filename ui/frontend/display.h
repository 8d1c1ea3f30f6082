#pragma once
// The display option screen: resolution, anti-aliasing, colour depth, gamma
// and the six detail levels; the mode change it applies, walking down the
// resolutions when a mode cannot be set; and the button that runs the video
// test again. Main thread only.
#include <cstdint>

struct MnuButton;
struct MnuScrollBar;

// 1 when the configured resolution, bit depth or anti-aliasing differ from the mode in use.
int32_t menus_DisplayModeChanged();
// Takes the configured mode: the front end stops, the mode is set (falling
// back through the lower resolutions, each failing one taken off hw3d_res),
// and the front end starts again at the screen the player is on.
void menus_ApplyDisplayMode();
// Sets the mode of resolution index res when the display can show it: 1, else 0.
int32_t display_SetMode(int32_t res);
// Forgets the mode in use (the next check compares with the configuration as it is then).
void display_Reset();

// The rows of the action table.
int32_t CB_Resolution(MnuButton* b, int32_t arg);
int32_t CB_FSAntiAlias(MnuButton* b, int32_t arg);
int32_t CB_BitDepth(MnuButton* b, int32_t arg);
int32_t Gamma_slider(MnuScrollBar* bar, int32_t position);
int32_t CB_Gamma(MnuButton* b, int32_t arg);
int32_t display_Detail(MnuButton* b, int32_t arg); // the six detail buttons, by callback name
int32_t CB_Vidretest(MnuButton* b, int32_t arg);
