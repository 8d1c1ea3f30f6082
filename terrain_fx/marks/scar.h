#pragma once
// Hit marks on models and the ground, and breakable glass. Until the marks
// module lands these are stand-ins (STANDIN(shadows)): no mark is made, no
// pane breaks.
#include <cstdint>

#include "foundation/types.h"

struct dcb;
struct ImpactEvent;

// A round's hit: hit is the round's collision result, (x, y, z) the point, kind the mark kind.
void scar_ApplyHit(dcb* object, const void* hit, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind);
// Breaks the panes of the building's model carrying that point name within radius of the event.
void scar_BreakGlassInRadius(dcb* building, const ImpactEvent* event, Fixed16 radius, const char* pointName);
// Normalises a float vector into out; the length it had.
float scar_Normalize(const float in[3], float out[3]);
// Forgets the object as owner of every mark; the number of marks it owned.
int scar_RemoveObject(dcb* object);

// Clears the decal list area and makes the "SCAR MEM BASE" pool (1 MB).
void scar_Init();
// Clears every decal and resets the pool (mission end, restart).
void scar_Clear();
// The decal textures (first "scorch1.tga").
void scar_LoadTextures();
// The decal vertex and index buffers after a reset (and at mission start), released before one.
void scar_PostResetCB();
void scar_PreResetCB();
