#pragma once
// Visibility of one world pass: the draw lists, the buildings' visible cells
// through their portals, and the solid occluders that hide what lies behind
// them. Planes are (nx, ny, nz, d) in Direct3D world units; a point is inside
// when n . p + d >= 0 (a sphere when it is at least -radius). Main thread only.
#include "render/world/render.h"

#include <cstdint>

struct Occluder;

enum : int32_t {
    RENDER_MAX_OCCLUDERS = 128, // collected
    RENDER_KEPT_OCCLUDERS = 14, // taking part in a pass
    RENDER_MAX_FRUSTUMS = 256,
    RENDER_MAX_FRUSTUM_PLANES = 1024,
    RENDER_MAX_PORTAL_PLANES = 64,
    RENDER_MAX_OCCLUDER_PLANES = 32,
    RENDER_MAX_DEPTH = 10,
    RENDER_CELL_MASKS = 1200,
    RENDER_OCCLUDER_RANGE = 250, // units, on both x and y
};
enum : uint32_t {
    RENDER_CELLS_ALL = 0x0FFFFFFF, // a building without interior
    RENDER_CELL_VIEWTHRU = 0x40000000,
    RENDER_CELL_FROM_OUTSIDE = 0x80000000,
    RENDER_REFLECTION = 0x100000, // collector flag: no line-of-sight test
};

struct RenderOccluderEntry {
    dcb* building;
    const Occluder* occluder;
    int32_t priority;
    int32_t thruFirst, thruCount; // its view-through frustums
};

// A debug switch: while set, every object within the view distance is listed
// whatever the view, and neither portals nor occluders hide anything (the
// cost of a frame without culling).
extern int32_t render_CullingOff;

// The pieces of render_Visibility, for the reflection pass and for tests.
void render_ClearLists();
void render_CollectBuildings(ViewRecord* view, uint32_t flags);
// Persons and other objects of one pool (buildings are skipped here).
void render_CollectObjects(ViewRecord* view, int32_t pool, uint32_t attributes, uint32_t flags);
// Sorts the occluder candidates, largest priority first, and keeps 14.
void render_SortOccluders();
void render_BuildingVisibility(ViewRecord* view);
// Portal traversal of the current building from a cell (0 = outside) through a frustum; 0.
int32_t render_VPT(int32_t cell, const float (*planes)[4], int32_t count);
// 1 when the entry's object is culled (the entry is then cleared), 0 when it stays.
int32_t render_TOC(RenderListEntry* entry);

// A building's visible cells (bits 0-27), bit 30 (view-through occluders)
// and bit 31 (traversed from outside); 0 for an index outside the pool.
uint32_t render_CellMask(int32_t buildingIndex);
const RenderOccluderEntry* render_GetOccluders(int32_t* count);
// The lists themselves (entries the occluder test clears stay in place).
RenderListEntry* render_ListEntries(int32_t which, int32_t* count);
// Node mask of a building type with that many cells: the nodes past the cells always show.
uint32_t render_NodesBeyondCells(int32_t cellCount);
// 1 when the visible-region bitmap (the buildings' visible cells of the last
// pass) holds the bit an area tag word names: bit (tag >> 12) & 31 of word
// tag >> 20. Cells past 27 name flag bits, not cells: never visible.
int32_t render_RegionVisible(uint32_t tag);
// The building a link word names (bits 20-31; its cell in bits 12-16), or none
// for 0, an index past the pool or a free record.
dcb* render_LinkedBuilding(uint32_t link, int32_t* cell);
// Global frustums of a camera inside a building.
int32_t render_FrustumCount();
// True when the sphere lies inside all planes of the set.
bool render_SphereInside(const float (*planes)[4], int32_t count, const float centre[3], float radius);
