#pragma once
// Timed debug markers: lines, markers and circles in world space that game code
// drops to show its reasoning, drawn over the scene by the HUD's world-space
// drawing once per frame. A marker is known by its caller's key: setting the
// key again moves it. Main thread only.
#include <cstdint>

#include "foundation/memory/dlist.h"
#include "foundation/types.h"

// Kinds of marker.
enum : uint32_t { DBGMARK_LINE = 0, DBGMARK_MARKER = 1, DBGMARK_CIRCLE = 2, DBGMARK_HEADING = 3 };

struct DebugMarker {
    DListNode links;
    uint32_t key;
    uint32_t kind;
    uint32_t colour;
    GameVector a;        // the first point, or the centre
    GameVector b;        // the second point; 2 units above a when set
    BinAngle heading;    // the line of a heading circle
    Fixed16 radius;      // 1.0 when set
    uint32_t lastUpdate; // tick count (ms) of the last update, 0 before the first
    uint32_t expiry;     // tick count at which it goes; 0 = never
    float alpha;         // 0 when set, raised by the rate per millisecond
    float alphaRate;
};

// Makes the marker list empty (without freeing: the heaps may not exist yet); 1.
int32_t dbgmark_Init();
// Removes every marker and gives their memory back.
void dbgmark_Clear();
// Sets the marker of this key (a new one at the end of the list when there is
// none): kind, colour, the point as a and 2 units above it as b, radius 1.0,
// alpha and rate 0, expiry lifetime ms from now (0 = never). The marker, or
// null when no memory is left.
DebugMarker* dbgmark_Set(uint32_t key, uint32_t kind, uint32_t colour, const GameVector& point, uint32_t lifetime);
// Moves point b.
void dbgmark_MovePoint(DebugMarker* marker, const GameVector& point);
// Draws one marker with the intensity alpha x 255.
void dbgmark_Draw(const DebugMarker* marker);
// Once per frame: removes the expired markers, raises the others' alpha by
// their rate and draws them.
void dbgmark_UpdateAll();
// The list, for its readers.
DList* dbgmark_List();
