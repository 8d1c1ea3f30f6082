#pragma once
// Marks that rounds and blasts leave on buildings and decorations: small
// squares laid flat on the face that was hit (a ring of 1024, the oldest
// replaced first), marks that copy the model's own triangles near the hit
// (big scars and broken glass, kept per object in the 1 MB decal heap "SCAR
// MEM BASE"), and the breakable window panes of known building models.
// Main thread only.
#include <cstdint>

#include "foundation/types.h"

struct dcb;
struct ImpactEvent;
struct RoundRay;
class GTexture;
class GMaterial;

enum : int32_t {
    SCAR_RING = 1024,
    SCAR_KINDS = 15,
    SCAR_TEXTURES = 27,
    SCAR_PANES = 35,
    SCAR_FLAT_VERTICES = 1000,
    SCAR_FLAT_INDICES = 2100,
    SCAR_MESH_VERTICES = 1000,
    SCAR_MESH_INDICES = 2100,
    SCAR_MAX_LODS = 8,
    SCAR_HEAP_BYTES = 1 << 20,
};
enum : uint32_t { SCAR_HEAP_FIRST_ID = 0xBAD00000u };

struct ScarKind {
    int32_t kind;
    int32_t first, last; // texture range
    Fixed16 size;        // half-width of a flat mark, full width of a model-following one
};

struct ScarTexture {
    char name[16];
    GTexture* texture;
    GMaterial* material;
    uint32_t loadFlags;
    uint32_t materialSerial; // the library's serial of the material made for it
};

// One slot of the flat-mark ring.
struct ScarDecal {
    Fixed16 n[3], t[3], b[3]; // face normal and the two edge directions, unit
    GameVector pos;
    Fixed16 size;               // half the side
    const ScarTexture* texture; // none: a free slot
    dcb* object;
};

struct GlassPane {
    char glassClass[16]; // "GLASS1" .. "GLASS4"
    char point[16];      // model point name
    char model[16];
    char effects[4][32];
    int32_t kind;
    Fixed16 reach;
    int32_t onPoint;      // 1: the mark lies on the pane's point, 0: on the hit point
    int32_t followsModel; // 1: a model-following mark, 0: a flat mark
};

// A model-following mark (a heap block "SCAR RDATA").
struct ScarMeshDecal {
    const ScarTexture* texture;
    GameVector pos;
    Fixed16 size;
    int32_t levels;
    int32_t faceCount[SCAR_MAX_LODS];
    int32_t vertexCount[SCAR_MAX_LODS];
    uint16_t* faces[SCAR_MAX_LODS];   // "SCAR RFACES": three indices a face
    uint8_t* vertices[SCAR_MAX_LODS]; // "SCAR RVERTS": 44-byte model-space vertices
    uint32_t drawn;
    ScarMeshDecal* next;
};
// An object's mark list (a heap block "SCAR RNDR INFO").
struct ScarObjectInfo {
    int32_t count;
    ScarMeshDecal* first;
};

// ---- the tables ----
const ScarKind* scar_FindKind(int32_t kind);    // by the low 8 bits; none when not in the table
const ScarTexture* scar_Texture(int32_t index); // 0..26
const GlassPane* scar_Pane(int32_t index);      // none at the end row and past it

// ---- mission life ----
// Empties the ring and the decal heap; the heap is made the first time and reused after.
void scar_Init();
void scar_Clear();
void scar_LoadTextures();
// The four mark buffers, made when missing, and their release.
void scar_PostResetCB();
void scar_PreResetCB();
// The next lock of each buffer starts at its beginning with a discard (once a frame).
void scar_MarkDirty();

// ---- marks ----
// A round's hit: hit is the round's collision result (node and face), (x, y, z) the point, kind the mark kind.
void scar_ApplyHit(dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind);
// The panes of one glass class within reach of a blast; a pane breaks once.
void scar_BreakGlassInRadius(dcb* building, const ImpactEvent* event, Fixed16 reach, const char* glassClass);
// Panes of the class that the hit breaks.
int32_t scar_HitGlass(const char* glassClass, dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z,
                      int32_t kind);
// A flat mark on the hit face (turned at random when turn is set); 1 when a slot was filled.
int32_t scar_AddDecal(dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind, int32_t turn);
// Takes the object off every ring slot and frees its model-following marks; the flat marks taken off.
int32_t scar_RemoveObject(dcb* object);
// Normalises a float vector into out; the length it had.
float scar_Normalize(const float in[3], float out[3]);
// The visible flat marks of the view, and their drawing.
struct ViewRecord;
void scar_CollectVisible(ViewRecord* view);
void scar_Render();

// ---- model-following marks ----
// 1 when the mark was made. kindSizeTest 0: list batches are tested with a 0.25-unit box.
int32_t scar_AddMeshDecal(dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind,
                          int32_t kindSizeTest);
void scar_FreeObjectDecals(dcb* object);
// Draws the object's marks right after its model (the object drawing calls it).
void scar_DrawObjectDecals(dcb* object, int32_t level);
// The object's mark list (none), and the update at which it was last marked.
const ScarObjectInfo* scar_ObjectDecals(const dcb* object);
uint32_t scar_LastMarked(const dcb* object);

// ---- what the module holds (tests) ----
const ScarDecal* scar_Slot(int32_t index);
int32_t scar_NextSlot();
int32_t scar_VisibleCount();
int32_t scar_HeapMade();
class GDynamicVB;
class GDynamicIB;
GDynamicVB* scar_FlatVB();
GDynamicIB* scar_FlatIB();
GDynamicVB* scar_MeshVB();
GDynamicIB* scar_MeshIB();
