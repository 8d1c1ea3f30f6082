#pragma once
// Scene lighting, the colour records of model sections, texture-coordinate
// animation, the projected lights of a model, the vertex tint, and the three
// environment cube maps with the set-up that maps one onto a section.
// Direct3D light indices: 0 sun, 1 fill, 2 and 3 the hemisphere lights.
// Main thread only.
#include "foundation/types.h"
#include "platform/gpu/gpu.h"
#include "render/models/model_file.h"

#include <cstdint>

class GEnvCube;
class GMaterial;

// The scene-lighting record (76 bytes in the file form; the layer keeps a copy).
struct SceneLights {
    int32_t sunOn;
    float sun[3];
    int32_t fillOn;
    float fill[3];
    float mid[3]; // written when applied: (sky + ground) / 2
    float sky[3];
    float ground[3];
    float hemisphere; // 0 or below: hemisphere lights off; clamped to 1
    int32_t emissiveFromMaterial;
};

// The Direct3D material of a section and its material sources.
struct ColourRecord {
    GpuMaterial material;
    uint32_t emissiveSource, ambientSource; // GPU_MCS_*
    uint32_t ambientColour;                 // 0x00RRGGBB
};

enum : int32_t { GSYS_MAX_PROJECTORS = 8 };

// A projected light of the object being drawn.
struct ProjectorEntry {
    ProjectorRecord record;
    D3DMATRIX worldProjection; // inverse(object matrix) x the record's matrix
    float direction[3];        // the record's direction through the inverse rotation
};

// Copy and apply a record: lights 0-3, the mid colour and the shader colours.
void gsys_SetLights(const SceneLights* record);
void gsys_ApplyLights(const SceneLights* record);
const SceneLights& gsys_SceneLights();
void gsys_DisableSceneLights();
// Direct3D light index becomes a directional light of that colour (bytes / 255).
void gsys_SetDirLight(uint32_t index, const float direction[3], uint32_t rgb);
// The hemisphere, mid and sun colours that the shader paths read.
const float* gsys_UpperColour();
const float* gsys_LowerColour();
const float* gsys_MidColour();
const float* gsys_SunColour();
// Zeroes the hemisphere and sun constants (gsys_Init).
void gsys_ResetLightConstants();

// Channels below 0x40 x 4, the others 0xFF; 0xFFFFFF is no tint.
void gsys_SetVertexTint(uint32_t rgb);
uint32_t gsys_VertexTint();

// The colour record of a section (one static record, overwritten by the next call).
const ColourRecord* gsys_GetPartColour(const PartSection* section);
// The texture-coordinate animation of a pair of controllers (a static matrix).
const D3DMATRIX* gsys_GetTexAnimMatrix(const AnimValue* u, const AnimValue* v);
// Coordinate mode 1 and identity on one stage.
void gsys_ResetTexTransform(uint32_t stage);
// Stages back to mode 1 with identity, material sources, ambient, lighting on,
// the default material with the mid colour as ambient.
void gsys_ResetMaterialState();

// The projected lights of the object being drawn (up to 8; the first 8 records of LOD 0).
void gsys_ClearProjectors();
void gsys_CollectProjectors(const ModelFileHeader* model, const D3DMATRIX* objectMatrix);
int32_t gsys_ProjectorCount();
const ProjectorEntry* gsys_Projector(int32_t i);

// ---- environment cube maps ----
void gsys_CreateEnvMaps();
// After a device restore: the computed cube and the sun cube again.
void gsys_RenderEnvMap();
void gsys_FreeEnvMaps();
// With a callback the next face of the sky cube is drawn from the eye point;
// without, the five-light sky is computed into it.
void gsys_RenderEnvFaces(float x, float y, float z, int32_t (*callback)(const GpuMatrix* view, int32_t face));
GEnvCube* gsys_SkyCube();
GEnvCube* gsys_SunCube();
GEnvCube* gsys_ComputedCube();
// True when the device can fill and use them (T&L and cube textures).
bool gsys_EnvMapsUsable();
// Maps a cube onto a section: kind bits 0-1 the mode (1-3), bits 6-7 = 1 the sun cube.
void gsys_SetupEnvMapping(const PartSection* section, uint32_t kind, GMaterial* passMaterial);

// Multiplies the frame by grey 0x60 (environment faces).
void gsys_DarkenScreen(int32_t width, int32_t height);
