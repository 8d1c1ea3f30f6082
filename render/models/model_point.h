#pragma once
// A model's named points and light points placed in the world: attachment
// positions and matrices through the node matrices of the object's model, and
// the dynamic lights that a model carries. Main thread only.
#include "foundation/types.h"
#include "render/models/model.h"

#include <cstdint>

struct dcb;

// The model's first point of that name (case not counted); null for an empty
// name, a model without points or no match.
const ModelPoint* model_FindPoint(const ModelRecord* model, const char* name);
// The same as the 1-based index callers keep; 0 when not found.
int32_t model_FindPointIndex(const ModelRecord* model, const char* name);
// The point of a 1-based index; null for 0 or past the count.
const ModelPoint* model_PointAt(const ModelRecord* model, int32_t index);

// The point's world position and angles on the object's posed model (LOD 0),
// and optionally its direction rotated into the world. An object without an
// item type gets its own placement and no direction.
void model_GetAttachPos(Placement* out, const GameMatrix* world, GameVector* direction, const dcb* object,
                        const ModelPoint* point, const ModelRecord* model);
// The point's world matrix: a basis from its direction times the object's
// world matrix, moved to the point. Without an item type the object's own matrix.
void model_GetAttachMatrix(GameMatrix* out, const GameMatrix* world, const dcb* object, const ModelPoint* point,
                           const ModelRecord* model);

// The lights of the object's model: one per light point, owned by the object
// when the point says so. The object keeps the first handle; the others are
// chained behind it, so that freeing it (light_Free) ends them all.
void model_CreateObjectLights(dcb* object);
// The colour controller a light point gives its light: op and speed as they
// are; a channel op's argument, a control register of the model, becomes the
// register's channel; colours A and B are grey levels of low and high (kept to 0..255).
AnimColour model_LightPointWave(const ModelRecord* model, const LightPoint* point);
// Returns at once: the channel values stay as they are.
void model_ResetChannels();
