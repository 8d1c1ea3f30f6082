#pragma once
// Model textures and pass tables: every section of every LOD gets its
// textures, its graphics materials and a PassTable, the up to three drawing
// passes (material, vertex shaders, pixel-shader material, stage sources, fog
// preset) that model drawing runs for it. A rich section degrades step by step
// to simpler passes on weaker devices. Textures come from the named-texture
// loaders of the drawing layer, materials from the graphics library.
#include "render/models/model.h"

#include <cstdint>

struct PassEntry {
    GMaterial* material;      // 0 = none
    uint32_t vertexShader[4]; // for 0-3 point lights; 0 = fixed function
    uint8_t shaderKind;       // low two bits: the environment set-up
    uint8_t passFlags;        // bit 0 one draw per dynamic light, bit 1 the light-count variants
    uint8_t stageSource[4];   // 0 the material's own texture; 1, 4, 5, 6 the drawing layer's
    uint8_t fogPreset;        // 0 = the section's default
};

enum : uint32_t { MODEL_PASS_TABLES = 4096 };
enum : uint8_t { PASS_PER_LIGHT = 0x1, PASS_LIGHT_VARIANTS = 0x2 };

struct PassTable {
    PassEntry entries[4];
    uint8_t inUse;
    uint8_t count; // entries used, 1 to 3
};

// The table of 4096, handed out in order.
PassTable* model_PassTable(int32_t i);
int32_t model_PassTableCount();
// Forgets every table without releasing its materials.
void model_ClearPassTables();

// For every section of every LOD: its set-up and pass table, and the
// alpha-and-colour texture when bytes 48 and 49 are both set; then the
// projectors' texture and two materials.
void model_LoadTextures(ModelRecord* record);
// Releases what model_LoadTextures made for the record (the named textures stay registered).
void model_FreeTextures(ModelRecord* record);
// model_LoadAllTextures and model_FreeAllTextures (model.h) do the same for
// every model; freeing also releases the materials of every used pass table
// and hands the tables out from the first again.
// A part texture's texture for load variant 0 or 1 (variant 0 also loads its
// normal map when asked), or the shared grey checkerboard substitute.
GTexture* model_LoadPartTexture(PartTexture* texture, int32_t variant, int32_t normalMap);
// The graphics-material flags of a section of the record.
uint32_t model_MaterialFlags(const ModelRecord* record, const RenderPart* part, const PartSection* section);
