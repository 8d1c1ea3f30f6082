#pragma once
// 2D drawing on the 1024x768 virtual screen: lines, outlines, fills, markers,
// circles and text, each clipped (integer Cohen-Sutherland, every segment by
// itself) against the clip rectangle of a ScreenRect before it reaches the
// graphics library. Most shapes take screen pixels; text and the opaque line
// take virtual coordinates, as each function says. Colours are A8R8G8B8.
// Main thread only.
#include <cstdint>

struct FontRecord;

// A 2D drawing target: the real screen size in pixels and an inclusive clip
// rectangle, in the units of the coordinates the clipping operation receives.
struct ScreenRect {
    int32_t width, height;
    int32_t clipLeft, clipTop, clipRight, clipBottom;
};

// The full-screen record; every mode set stores the new size in it.
extern ScreenRect draw2d_Screen;

// A circle: outline and fill colours 0 mean none; z is not used.
struct CircleRecord {
    int32_t x, y, z, radius;
    uint32_t outline, fill;
};

// Text alignment of draw2d_Text.
enum : int32_t { DRAW2D_LEFT = 0, DRAW2D_RIGHT = 1, DRAW2D_CENTRE = 2 };

// Virtual to screen: x = (x * width + 384) / 1024, y = (y * height + 384) / 768,
// truncating toward zero (products in 64 bits).
void draw2d_ScaleXY(const ScreenRect* rect, int32_t* x, int32_t* y);
// Screen to virtual: x = x * 1024 / width, y = y * 768 / height, truncating.
void draw2d_UnscaleXY(const ScreenRect* rect, int32_t* x, int32_t* y);
// Clip = (0, 0, width - 1, height - 1).
void draw2d_FullViewport(ScreenRect* rect);
void draw2d_SetClip(ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Clips a line against the rectangle's clip as the 2D layer does: false when
// nothing is left to draw (outside, or clipped to a single point).
bool draw2d_ClipLine(const ScreenRect* rect, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);

// Screen pixels, through Ghw.SetDrawColor and Ghw.DrawLine; z values are not used.
void draw2d_Line(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                 uint32_t colour);
// Virtual coordinates (clipped in virtual units, then scaled); drawn opaque.
void draw2d_LineOpaque(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                       uint32_t colour);
// Screen pixels, colour (colour AND 0xFFFFFF) OR alpha << 24, blended.
void draw2d_LineAlpha(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                      uint32_t alpha);

// Text at a virtual point (draw2d_Text) or a screen point (draw2d_TextScreen);
// alignment DRAW2D_LEFT, DRAW2D_RIGHT or DRAW2D_CENTRE, any other draws nothing.
void draw2d_Text(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, const char* text, const FontRecord* font,
                 uint32_t colour, int32_t alignment);
void draw2d_TextScreen(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, const char* text,
                       const FontRecord* font, uint32_t colour, int32_t alignment);

// Screen pixels. Fills expect x0 <= x1 and y0 <= y1 and are made of single
// lines along the longer side.
void draw2d_Rect(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, uint32_t colour);
void draw2d_FillRect(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z,
                     uint32_t colour);
// The inside in the fill colour, then the outline in the border colour.
void draw2d_FillRectInner(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z,
                          uint32_t border, uint32_t fill);
void draw2d_Diamond(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, int32_t r, uint32_t colour);
// Corners off the axes at d = (r * 45) >> 6.
void draw2d_Octagon(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, int32_t r, uint32_t colour);
// Pointing right.
void draw2d_Triangle(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, int32_t r, uint32_t colour);
void draw2d_Plus(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, int32_t r, uint32_t colour);
void draw2d_Cross(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, int32_t r, uint32_t colour);
// Filled by rows and/or outlined by trunc(r * 4.188793) segments (at least 1).
// Radii above DRAW2D_MAX_RADIUS draw nothing.
enum : int32_t { DRAW2D_MAX_RADIUS = 65535 };
void draw2d_Circle(const ScreenRect* rect, const CircleRecord* circle);
