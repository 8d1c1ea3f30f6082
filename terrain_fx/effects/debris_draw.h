#pragma once
// Drawing of the flying debris: the per-view list of visible pieces and its draw.
// Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct DebrisPiece;
struct ViewRecord;

constexpr int debris_MaxVisible = 128;

// One visible piece of the current view.
struct DebrisVisible {
    DebrisPiece* piece;
    Fixed16 scale; // the piece's projected size in the view
    int32_t clip;  // planes the piece crosses
    int16_t x, y;  // view-space, whole units
    Fixed16 z;
};

// Once per view before drawing: the pieces near enough and inside the view.
void debris_CollectVisible(ViewRecord* view);
// Draws the visible list under the current lights and camera.
void debris_DrawVisible();
// The list of the last collection (tests).
const DebrisVisible* debris_GetVisible(int32_t* count);
// The draw function of loose model parts: the piece's own matrix, every node but its own hidden.
void debris_DrawPart(const void* visibleEntry, int lod);
