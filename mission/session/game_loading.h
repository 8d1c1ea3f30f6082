#pragma once
// The loading screen shown while a mission is built (the mission's picture, a
// framed meter whose colour steps through a busy animation, the progress as a
// three-digit seven-segment number), the picture shown when a mission ends
// toward the menus, and the three game fonts chosen by the screen width.
// Main thread only; a redraw pumps the window messages.
#include <cstdint>

class GImage;

// The colour of the meter in busy-animation frame 0..7 (0x00RRGGBB).
extern const uint32_t game_BusyColours[8];

// Takes the loading picture: "<mission>.pcx" when that file exists, else
// "loadscrn.pcx", as an image of the graphics library; a previous picture is
// released first. No picture (missing or empty file, or one the library cannot
// cut into tiles) means no loading screen: the progress calls then draw nothing.
void game_OpenLoadingScreen();
// Releases the loading picture, if any.
void game_ReleaseLoadingScreen();
// 1 while a loading picture is up; the picture itself (null while none is).
int32_t game_LoadingScreenUp();
const GImage* game_LoadingPicture();
// The next redraw happens at once (the last one counts as 500 ms ago); last
// progress 0, animation frame 0.
void game_ResetLoadingClock();
// The last progress shown (0..100) and the busy-animation frame (0..7).
int32_t game_LoadingProgress();
int32_t game_LoadingFrame();
// Redraws the loading screen at the progress while a picture is up; the status
// text and its colour are not drawn.
void game_AddLoadingLine(const char* text, uint32_t colour, int32_t progress);
// One redraw: skipped when called within 500 ms with the progress last shown;
// 500 ms or more after the last redraw the busy animation steps on. The
// picture over the whole screen (draw2d_Screen), the meter and the number,
// then present and pump the window messages.
void game_UpdateLoadingScreen(int32_t progress);
// The framed meter in screen pixels (plus the viewport origin): black frame,
// grey ring, black inside, the fill up to percent of the marker (0: of the inner
// width), a grey line at the marker. Colour 0 picks by the percent: green up to
// 90, yellow up to 100, red up to 150, then blinking red. A negative percent is 0.
void game_DrawMeter(int32_t x, int32_t y, int32_t width, int32_t height, int32_t marker, int32_t percent,
                    uint32_t colour);
// The value (0..999) as seven-segment digits of width w and height h in 2D
// lines of the current draw colour, from (x, y), 2 pixels between digits; the
// hundreds digit is left out when it is 0.
void game_DrawSegmentNumber(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value);
// The screen after a start that failed on queued errors: the loading picture
// and each error's text in game font 0, one line every 24 virtual pixels from
// (64, 172).
void game_ShowStartErrors();
// The full-screen picture "mnurelod.pcx", drawn into both buffers of the swap
// chain and released again; nothing when the file does not load.
void game_ShowMenuReloadPicture();

// The file and 16.16 scale of game font 0, 1 or 2 for a screen width.
struct GameFontChoice {
    const char* file;
    int32_t scale;
};
GameFontChoice game_ChooseFont(int32_t font, int32_t screenWidth);
// Frees the three game fonts (game_Fonts) and loads them for the screen
// width; a font that does not load leaves its record empty.
void game_LoadFonts(int32_t screenWidth);
void game_FreeFonts();
