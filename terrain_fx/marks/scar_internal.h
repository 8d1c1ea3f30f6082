#pragma once
// What the flat marks and the model-following marks share inside the marks module.
#include "terrain_fx/marks/scar.h"

struct ModelRecord;
struct CollisionPolygon;

// The model the object shows: its husk model when the husk is shown.
const ModelRecord* scar_ShownModel(const dcb* object);
// The texture's material while the library still holds it; none otherwise.
GMaterial* scar_MaterialOf(const ScarTexture* texture);
// A random texture of the kind's range; none for a kind without one.
const ScarTexture* scar_PickTexture(const ScarKind* kind);
// The hit's collision face when its node and face lie within the model; node set.
const CollisionPolygon* scar_HitFace(const ModelRecord* model, const RoundRay* hit, int32_t* node);
// True when the object already has a model-following mark at exactly that point.
bool scar_HasMeshDecalAt(const dcb* object, const GameVector& at);
// The decal heap made (first time) or emptied; emptied, with every object's marks forgotten.
void scar_ResetHeap();
void scar_EmptyHeap();
