#pragma once
// Occluder view planes: for one occluder of a model and one eye position, the
// planes through the eye and the occluder's silhouette edges, and the
// occluder's own faces that look away from the eye. An object behind all of
// them is hidden. A plane is (unit normal x, y, z, d), n . p + d = 0 on it.
#include "render/models/model_file.h"

#include <cstdint>

enum : int32_t { MODEL_OCCLUDER_LIST = 128 }; // silhouette edges and facing-away faces kept

// world: the object's 4x4 matrix, row by row, used with row vectors. Both
// output arrays hold MODEL_OCCLUDER_LIST planes; edges and faces past that are dropped.
void model_GetOccluderPlanes(const Occluder* occluder, const float world[16], const float eye[3],
                             float (*silhouette)[4], int32_t* silhouetteCount, float (*facing)[4],
                             int32_t* facingCount);
