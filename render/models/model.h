#pragma once
// The model cache: every loaded 3DI model once in one list, shared by the
// whole game, with the settings that shape a model while it is read, the
// drawing path of each group, and the vertex and index buffers that hold all
// loaded models, by vertex kind and placement. Main thread only.
//
// Order of use for a mission: model_Init, model_SetTextureFlags, loads,
// model_CreateVBs, model_LoadAllTextures; at its end model_FreeAllTextures,
// model_ReleaseVBs, and later model_Shutdown. A handle stays valid until
// model_Init or model_Shutdown.
#include "render/models/model_file.h"

#include <cstdint>

class GpuVertexBuffer;
using GpuIndexBuffer = GpuVertexBuffer;

// One buffer slot: where a model's vertices and indices lie.
struct VbSlot {
    GpuVertexBuffer* vb;
    GpuIndexBuffer* ib;
    uint32_t baseVertex, baseIndex, stride;
    uint32_t software; // 1 in system memory (software vertex processing)
};

// The primary slot serves the fixed-function path, the secondary one the
// vertex-shader path; then the buffers' vertex format, or the handle of the
// declaration that reads them.
struct VbSlotBlock {
    VbSlot primary, secondary;
    uint32_t vertexFormat;
};

enum : uint32_t { MODEL_PLACE_NONE = 0, MODEL_PLACE_SYSTEM = 1, MODEL_PLACE_VIDEO = 2 };
enum : uint32_t { MODEL_NAME_SIZE = 32, MODEL_MAX_BUFFERS = 64 };

struct ModelRecord {
    ModelRecord* next;
    ModelFileHeader header; // its address is the model handle
    PartTexture* partTextures;
    int32_t partTextureCount;
    uint32_t skinned;        // 0 kind 'M', 1 'S' and 'P'
    uint32_t kind;           // 1 'M', 2 'S', 3 'P'
    uint32_t needsSecondary; // some group draws with the vertex-shader path
    uint32_t indexTotal;     // indices of all batches of all LODs and mirrors
    char name[MODEL_NAME_SIZE];
    uint32_t loadFlags, flagMask; // graphics-material flags added and kept
    VbSlotBlock slots;
    uint32_t buffersMade;
    uint32_t primaryPlacement, secondaryPlacement; // MODEL_PLACE_*
};

// Frees every model and releases the buffers; clears the pass tables (without
// releasing their materials); reads the device capabilities, clears hardware
// transform and lighting, hardware vertex shaders, pixel shaders and indexed
// blending for mask bits 0-3; builds the vertex and pixel shaders.
void model_Init(uint32_t mask);
// Frees every model, releases the buffers, the skinning buffers and the shaders.
void model_Shutdown();
// Through the cache: the model (loaded = 1 when this call read it), or null
// when the file cannot be read or its name with ".3DI" does not fit 31 characters.
ModelRecord* model_Load(const char* name, int32_t* loaded);
// Frees one record's blocks and unlinks it; the record itself is the caller's.
void model_Free(ModelRecord* record);
// The first model of the list (newest first) and the count.
ModelRecord* model_First();
int32_t model_Count();

// Settings for models read afterwards.
void model_SetPartVariant(int32_t variant);             // 0-2
void model_SetAmbientTint(uint32_t colour);             // 0x00RRGGBB, 0 = none
void model_SetLoadFlags(uint32_t add, uint32_t remove); // the next record made
void model_SetTextureFlags(int32_t level);              // 1: 0x10000, 2: 0x20000, else 0
void model_SetTextureClamp(int32_t on);                 // substitute sizes at most 256 while on

// Buffers for every model that has none yet, and the software-skinning pair.
void model_CreateVBs();
// Releases every buffer and the skinning pair; every model is then without buffers.
void model_ReleaseVBs();
// Textures, section materials and pass tables of every model in the list
// (model_tex.cpp); free them while the models are still in the list.
void model_LoadAllTextures();
void model_FreeAllTextures();
// Device reset hooks.
void model_PreResetCB();
void model_PostResetCB();

// Buffers made so far (at most 64 of each kind) and the software-skinning pair.
int32_t model_VertexBufferCount();
int32_t model_IndexBufferCount();
GpuVertexBuffer* model_VertexBuffer(int32_t i);
GpuIndexBuffer* model_IndexBuffer(int32_t i);
class GDynamicVB;
class GDynamicIB;
GDynamicVB* model_SkinVB();
GDynamicIB* model_SkinIB();
// Largest skin-batch vertex and index counts of all models loaded.
uint32_t model_SkinMaxVertices();
uint32_t model_SkinMaxIndices();
