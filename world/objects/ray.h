#pragma once
// Segment tests through runs of objects: against the convex collision hulls of
// their models (ray_TestObjectModel) and against their mesh polygons
// (ray_HitModelPolygons). A segment is prepared once with ray_Init and tested
// against any number of runs. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct ModelRecord;
struct CollisionVector;

struct RaySegment {
    GameVector start, end;
    GameVector direction; // unit vector, Fixed16
    Fixed16 length;       // rounded straight-line length
    GameVector boxMin, boxMax;
    dcb* skip[4]; // never reported; none = 0
    uint32_t hitPolyFlags, hitPolyMaterial;
    uint32_t hit;        // 1 after a hit
    Fixed16 hitDistance; // from the start along the direction; the length before a test
    int32_t hitIndex;    // place of the hit object in the run tested
    int32_t hitNode;     // model node of the hit polygon (polygon test only)
};

// Fills the record: 0, or 1 when the ends are less than one unit apart (the
// record is then all zero and must not be tested).
int32_t ray_Init(RaySegment* segment, const GameVector* start, const GameVector* end);
// Tests count consecutive records from first against the kind-1 hulls of their
// shown models: 1 when clear; 0 on a hit (hit, hit distance = the distance of
// the object's position along the segment, hit index). The first object of the
// run that is hit is reported, not the nearest.
int32_t ray_TestObjectModel(dcb* first, int32_t count, RaySegment* segment);
// Tests count consecutive records from first against the collidable polygons
// of their shown models (material 16 only while skip[1] is set): 0 on the first
// polygon crossed, in object, node and polygon order (hit distance, index,
// node, polygon flags and material written); 1 when nothing was hit.
int32_t ray_HitModelPolygons(dcb* first, int32_t count, RaySegment* segment);
// 1 when the point lies inside the triangle of the three vertex indices
// (vertices in 1/256 units), projected on the plane of flags: 1 x-y, 2 x-z, 4 y-z.
int32_t tri_PointInside(const GameVector* point, const int16_t index[3], const CollisionVector* vertices,
                        uint32_t flags);

// The object's world matrix, rebuilt from its placement and scale unless the
// object is static.
const GameMatrix* ray_WorldMatrix(dcb* object);
// 1 when node n of the object's model is left out: bit n of its hidden-part mask.
int32_t ray_NodeHidden(const dcb* object, int32_t node);
