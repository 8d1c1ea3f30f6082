#pragma once
// Object shadows on the terrain: a grid of vertices laid on the ground under
// each of the 32 nearest casters, drawn again over the finished terrain with a
// projected texture and a multiplying blend, so a shadow can only darken.
// Model shadows first draw the caster's model, seen from its light, into one
// of twelve 256 x 256 shadow textures; texture shadows use their item's
// shadow material. Main thread only, inside the frame.
#include "terrain_fx/marks/shadow.h"

#include <cstdint>

class GTarget;
class GTexture;
class GMaterial;
class GpuVertexBuffer;

enum : uint32_t {
    SHADOW_GRID_FVF = 0x212,
    SHADOW_GRID_STRIDE = 40,
    SHADOW_GRID_VB_BYTES = 32 * 441 * 40, // 32 slots of 441 vertices: 564,480
    SHADOW_GRID_IB_BYTES = 34440,         // triangle lists of every grid from 1 to 20 cells a side
};

// The grid index and vertex buffers (made when missing), and their release.
// After a release every caster's grid is written again at its next sort.
void shadow_PostResetCB();
void shadow_PreResetCB();
// "shadowztex" and the terrain and object z materials.
void shadow_CreateZTexture();
// The 12 shadow textures, and the destruction of those that exist.
void shadow_CreateTargets();
void shadow_FreeTargets();
// Lays the caster's grid on the terrain when its snapped origin moved.
void shadow_BuildGrid(ShadowCaster* caster);
// Renders the shadow textures of the active model-shadow casters; nothing when on is 0.
void shadow_RenderTargets(int32_t on);
// Draws every ground shadow over the terrain just drawn.
void shadow_ProjectOnTerrain();

// Object passes around one drawn object. Nothing fills an object's receiver
// list, so shadow_ClearReceiverFlag always answers 0 passes.
int32_t shadow_ClearReceiverFlag(const GameVector* position, Fixed16 radius);
void shadow_DisableLights();
int32_t shadow_DrawOnObject();
void shadow_RestoreLights();

// The grid of n cells a side (1..20): first index, vertices and triangles.
int32_t shadow_GridFirstIndex(int32_t n);
int32_t shadow_GridVertexCount(int32_t n);
int32_t shadow_GridTriangleCount(int32_t n);
// What the module holds (tests, the frame's calls counted).
GpuVertexBuffer* shadow_GridVB();
GpuVertexBuffer* shadow_GridIB();
GTarget* shadow_Target(int32_t index); // 0..11
GTexture* shadow_ZTexture();
GMaterial* shadow_ZMaterial(int32_t which); // 0 terrain, 1 object
uint32_t shadow_FrameCounter();
// The item type's shadow material, loaded once per item type from its
// shadow texture name; none when the item names none or it cannot be loaded.
GMaterial* shadow_ItemMaterial(const struct ItemDef* item);
// Forgets the item materials (their textures belong to the graphics library).
void shadow_ForgetItemMaterials();
