#pragma once
// The environment colour tweak screen of the debug overlay menu
// ("swadbgov.mnu"): one of the map environment's colours is picked, edited
// live with red, green, blue and hue, saturation, value sliders, accepted or
// put back, and all of them written to "envcolor.txt". Main thread only.
#include <cstdint>

struct MnuButton;
struct MnuScrollBar;

struct TweakState {
    uint32_t working; // 0xRRGGBB
    int32_t kind;     // 1..7, 10..12; 0 none
    uint32_t picked;  // as it was when picked
    char value[15];   // "(%3d,%3d,%3d)"
};
extern TweakState tweak_State;

// The in-game menu's set-up: binds "TXT_RGB_VALUE" to the value text.
void tweak_Setup();
// The environment colour of a kind (0 for a kind that does not exist), and its setter (nothing then).
uint32_t tweak_GetColor(int32_t kind);
void tweak_SetColor(int32_t kind, uint32_t rgb);
// Writes "envcolor.txt" (nine lines; the fog colour is not among them): 0, or -1.
int32_t tweak_WriteFile(const char* name);

// 0..255 components; H 0..359 (360 or more counts as 0).
void tw_RgbToHsv(int32_t r, int32_t g, int32_t b, int32_t* h, int32_t* s, int32_t* v);
void tw_HsvToRgb(int32_t h, int32_t s, int32_t v, int32_t* r, int32_t* g, int32_t* b);

// The rows of the action table.
int32_t tw_choice(MnuButton* b, int32_t arg);
int32_t tw_done(MnuButton* b, int32_t arg);
int32_t tw_accept(MnuButton* b, int32_t arg);           // argument 1 accepts, 2 cancels
int32_t tw_Scroll(MnuScrollBar* bar, int32_t position); // r_scroll .. v_scroll, by the bar's name
