#pragma once
// 2D drawing on the 1024x768 virtual screen: the records the mode set touches.
#include <cstdint>

// A 2D drawing target: its size in pixels and its clip rectangle.
struct ScreenRect {
    int32_t width, height;
    int32_t clipLeft, clipTop, clipRight, clipBottom;
};

// The full-screen record; every mode set stores the new size in it.
extern ScreenRect draw2d_Screen;

// Sets the record's clip rectangle to the whole screen.
void draw2d_FullViewport(ScreenRect* rect);
