#pragma once
// Dynamic point lights: muzzle flashes, explosions, burning wrecks, vehicle
// and building lights. Game code creates one and keeps its handle; drawing
// lights models with the nearest few (Direct3D slots 6 + n or shader
// constants), lights the terrain in extra passes and draws a glow for each.
// A handle is 0x8000 | slot; 0 is no light. Main thread only.
#include "foundation/types.h"
#include "render/models/model_file.h"

#include <cstdint>

class GTexture;
class GMaterial;
struct GpuLight;
struct dcb;

using LightHandle = uint32_t;

enum : uint32_t {
    LIGHT_SLOTS = 4096,
    LIGHT_HANDLE_BIT = 0x8000,
    LIGHT_FIRST_D3D = 6,  // slot n is Direct3D light 6 + n
    LIGHT_SELECT_MAX = 6, // per object
    LIGHT_BOX_MAX = 4,    // per terrain box
    LIGHT_IN_USE = 0x1,
    LIGHT_OFF = 0x2,     // intensity below 0.001
    LIGHT_LOWER = 0x100, // glow half a radius lower
};

struct LightRecord {
    uint32_t flags; // 0 = free
    GameVector pos, boxMin, boxMax;
    Fixed16 radius;
    float colour[3]; // byte / 256
    float intensity;
    int32_t kind;     // 2 fades with its lifetime
    int32_t lifeLeft; // updates; 0 or below: no lifetime
    int32_t life;
    AnimColour wave; // the colour controller, kept as a copy
    uint32_t hasWave;
    const dcb* owner;
    uint32_t ownerValue; // the node (or other value) the owner filter matches
    LightHandle next;    // the next light of the same object (model lights), 0 = none
};

// A light at p with radius (Fixed16) and colour 0x00RRGGBB; 0 when the device
// lacks what lights need or all 4096 are in use. The highest free slot below
// the count is taken first.
LightHandle light_Create(const GameVector* p, Fixed16 radius, uint32_t colour, int32_t kind, int32_t life);
// A handle with bit 0x8000 and a slot below 4096 clears its record, and the
// records chained behind it; others are ignored.
void light_Free(LightHandle h);
// Chains next behind first (an object's model lights end together).
void light_Chain(LightHandle first, LightHandle next);
// The setters act only on handles with bit 0x8000 naming one of the 4096 slots.
void light_SetIntensity(LightHandle h, float intensity);
void light_SetFlags(LightHandle h, uint32_t set, uint32_t clear);
// The controller is copied; null clears it.
void light_SetWaveform(LightHandle h, const AnimColour* controller);
void light_SetOwner(LightHandle h, const dcb* owner, uint32_t value);
void light_SetPosition(LightHandle h, const GameVector* p);
// Global tint: each byte / 64 (0x40 = 1.0).
void light_SetTint(uint32_t rgb);
void light_SetSuppressed(int32_t flag);
// Once per game update: lifetimes, and the terrain light colour.
void light_Tick();

// Up to 6 lights whose box meets the box, the nearest when more do.
const LightHandle* light_SelectForObject(const GameVector* boxMin, const GameVector* boxMax, int32_t* count);
// Every light's Direct3D slot off, then the 4 nearest of those meeting the box on.
void light_SelectForBox(const GameVector* boxMin, const GameVector* boxMax);
void light_DisableSelected();
void light_EnableD3DLight(LightHandle h);
void light_DisableD3DLights();
// Every light in use and on into its Direct3D slot (not enabled).
void light_SetD3DLights();
// 0 with the light, -1 for a free or off slot (the handle bit may be left out).
int32_t light_GetD3DLight(LightHandle h, GpuLight* out);
// Position (axis exchange, w = 65536 / radius), colour, attenuation (1, 0, 15 / R^2, 1);
// -1 for a handle without bit 0x8000 or a free or off light.
int32_t light_GetShaderParams(LightHandle h, float pos[4], float colour[4], float attenuation[4]);
void light_SetOwnerFilter(const dcb* owner, uint32_t value);
void light_SetNodeFilter(uint32_t node);
int32_t light_MatchesOwnerFilter(LightHandle h);

// One light pass over terrain patches (the terrain then draws them).
void light_TerrainPassA(LightHandle h, int32_t choice);
void light_TerrainPassB(LightHandle h, int32_t choice, GTexture* normalTexture);
// The glows of every visible light.
void light_DrawSprites();

// Life cycle: the table and the textures; release before a device reset and make again after.
void light_Init();
void light_CreateTextures();
void light_Release();
void light_Recreate();
void light_Reset();
void light_Shutdown();

// The 32 x 32 x 32 attenuation volume of the dynamic lights as a material
// layer, which the model materials of the per-light lookup mode take too; the
// same object across device resets (without a volume behind it while released);
// null before the first volume or without volume textures.
GTexture* light_GetAttenuationVolume();
GMaterial* light_TerrainMaterial(int32_t n); // 1 A, 2 B
GMaterial* light_GlowMaterial();
GMaterial* light_ShaderMaterial(int32_t n); // 1, 2
uint32_t light_PixelShader();

// The pixels of the light textures (x column, y row; volume: z slice), 32-bit ARGB.
uint32_t light_Pixel2D(int32_t x, int32_t y);
uint32_t light_Pixel1D(int32_t x, int32_t y);
uint32_t light_PixelCorona(int32_t x, int32_t y);
uint32_t light_PixelVolume(int32_t x, int32_t y, int32_t z);

// Slots used since the last reset, and a slot's record (null past the table).
int32_t light_Count();
const LightRecord* light_Get(int32_t slot);
// The selection of the last object or box.
int32_t light_SelectedCount();
const LightHandle* light_Selected();
