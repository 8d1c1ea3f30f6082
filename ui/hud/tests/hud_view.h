#pragma once
// The main view the HUD tests project through: the identity turn, centred on the screen,
// with a focal length of half the screen's width.
#include "render/world/render.h"

#include <cstdint>

inline void hudtest_CentredView(int32_t w, int32_t h)
{
    ViewRecord& v = render_MainView;
    v = ViewRecord{};
    v.centreX = w / 2;
    v.centreY = h / 2;
    v.centreX16 = (w / 2) << 16;
    v.centreY16 = (h / 2) << 16;
    v.d = w / 2;
    v.toView.m[0][0] = v.toView.m[1][1] = v.toView.m[2][2] = 1 << 22;
}
