#pragma once
// The view volume of one picture: view_Setup turns a camera description into
// the record the renderer reads (projection distance, centres, the
// world-to-view transform in both number systems, five planes in view space
// and in world space); view_CullSphere tests a view-space sphere against it.
// Main thread only.
#include "foundation/types.h"

#include <cstdint>

// The caller's description, sixteen words.
struct CameraDesc {
    int32_t tag;                      // copied, not used here
    GameVector pos;                   // Fixed16
    BinAngle angle[3];                // as in a Placement
    int32_t target[2];                // render target width and height, copied
    int32_t left, top, right, bottom; // viewport, inclusive
    int32_t unused[2];
    Fixed16 fov; // full horizontal angle in degrees (90 degrees = 0x5A0000)
};

struct ViewPlane {
    Fixed22 nx, ny, nz;
    Fixed16 offset;
};

struct ViewRecord {
    int32_t tag;
    GameVector pos;
    BinAngle angle[3];
    int32_t target[2];
    int32_t left, top, right, bottom;
    int32_t width, height;
    Fixed16 fov;
    int32_t d;                // projection distance, pixels
    int32_t centreX, centreY; // pixels
    Fixed16 centreX16, centreY16;
    Fixed22 cs[6];           // cos0, sin0, cos1, sin1, cos2, sin2
    ViewPlane planes[5];     // view axes: x ahead, y left, z up
    GameMatrix toView;       // world to view
    D3DMATRIX d3dView;       // world to view, Direct3D axes
    float worldPlanes[5][4]; // inside when n.p + d >= 0
    int32_t cullResult;
    Fixed16 projectedRadius;
};

enum : int32_t {
    VIEW_OUTSIDE = 1,
    VIEW_NEAR = 2,
    VIEW_LEFT = 4,
    VIEW_RIGHT = 8,
    VIEW_TOP = 16,
    VIEW_BOTTOM = 32,
    VIEW_TOO_CLOSE = 62,
};

// Fills the whole record: 0, or -1 (record untouched) for a field of view of
// 0 or of 180 degrees and more, or an empty viewport.
[[nodiscard]] int32_t view_Setup(ViewRecord* out, const CameraDesc* camera);
// 1 when the view-space sphere is outside, else the planes it crosses (or 62
// when it is too close); the centre becomes its screen position (Fixed16
// pixels) and depth.
int32_t view_CullSphere(ViewRecord* view, GameVector* centre, Fixed16 radius);
