#include "render/draw2d/draw2d.h"

ScreenRect draw2d_Screen = {};

void draw2d_FullViewport(ScreenRect* rect)
{
    if (!rect)
        return;
    rect->clipLeft = 0;
    rect->clipTop = 0;
    rect->clipRight = rect->width;
    rect->clipBottom = rect->height;
}
