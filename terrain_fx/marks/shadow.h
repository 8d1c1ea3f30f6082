#pragma once
// Shadow casters: at most 256 per map, taken in order and never reused until
// shadow_ResetCasters; a handle is index | 0x8000 (0 = none), kept in the
// object's shadow field. Each update follows the object (position, the light
// it is shadowed from, where the shadow lies); once a frame the casters are
// ranked by distance from the camera, the nearest 32 get a grid slot and the
// nearest 12 model shadows a shadow texture. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

enum : int32_t {
    SHADOW_MAX_CASTERS = 256,
    SHADOW_GRID_SLOTS = 32,
    SHADOW_TEXTURES = 12,
    SHADOW_SLOT_VERTICES = 441, // 21 x 21, the largest grid
    SHADOW_MAX_DETAIL = 20,
    // A march longer than this many one-unit steps ends where it is: a light
    // that is nearly level would otherwise walk for ever toward the ground.
    SHADOW_MAX_MARCH = 256,
};
enum : uint16_t { SHADOW_HANDLE_BIT = 0x8000 };
enum : int32_t { SHADOW_KIND_TEXTURE = 0, SHADOW_KIND_MODEL = 1 };

struct ShadowCaster {
    int32_t kind;           // SHADOW_KIND_*
    int32_t active;         // holds a shadow texture this frame (model shadows)
    int32_t texture;        // 0..11, or -1
    int32_t textureChanged; // received a different texture this frame: render it now
    dcb* object;            // none after removal
    int32_t hasSlot;
    Fixed16 x, y;   // the object's position, copied at each update
    int32_t detail; // grid cells per side, 2..20
    int32_t side;   // detail + 1
    int32_t slot;
    int32_t vertexBase; // slot x 441
    Fixed16 groundX, groundY;
    Fixed16 lastOriginX, lastOriginY; // -1 forces a rebuild
    float pos[3];                     // drawing axes
    float viewHalfSize;
    Fixed16 modelRadius;
    float lightDir[3]; // unit, from the light toward the object, drawing axes
    uint32_t light;    // LightHandle, 0 for the sun
};

// Empties the table, frees the grid slots and takes the sun's direction.
void shadow_ResetCasters();
// kind 0 texture shadow, 1 model shadow; the handle, 0 when the table is full.
uint16_t shadow_AddCaster(dcb* object, int kind);
// Frees the caster named by the object's shadow handle (0: nothing); the record
// stays counted and the object's field is not touched.
void shadow_RemoveCaster(dcb* object);
// Follows the object: position, light, ground point.
void shadow_UpdateCaster(uint16_t handle, dcb* object);
// Ranks the casters, hands out grid slots and shadow textures, builds the grids.
void shadow_SortCasters();

// The records (tests and the drawing passes).
int32_t shadow_CasterCount();
ShadowCaster* shadow_GetCaster(int32_t index); // none past the count
const float* shadow_SunDirection();
// Every grid is rebuilt at its next sort (its buffer's contents are gone after a reset).
void shadow_ForgetGridOrigins();
