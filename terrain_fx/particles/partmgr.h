#pragma once
// The particle manager: emitter types, definition lists and their lookups,
// shared graphic records and the event hook. Made once per program run.
#include <cstdint>

#include "foundation/memory/mem.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/ptrlist.h"

class Emitter;
class GpuVertexBuffer;
struct ParticlePage;

// A growable array of fixed-size elements in the manager's "particle wrap" heap.
struct PartArray {
    MemHeap* heap;
    uint8_t* data;
    int32_t count, capacity, elemSize;
    // Element i, the array grown (to the need plus a quarter) to hold it; null when it cannot grow.
    void* At(int32_t i);
    // Room for n elements; 0 when it cannot grow.
    int Reserve(int32_t n);
    void Free();
};

// One emitter queued for drawing; centre and extent become screen x, y and
// 1 - depth once the records are sorted.
struct DrawRecord {
    Emitter* emitter;
    uint32_t done;
    float centre[3];
    float half[3]; // the radius in half[0] until sorted
};
struct SortEntry {
    float key; // depth, written by the emitter
    uint32_t record;
};

// Orders n keys and their particle indices farthest (largest key) first; equal
// keys keep their order.
void part_SortFarFirst(SortEntry* keys, uint16_t* idx, int32_t n);

// One corner of a particle quad (position, diffuse, specular, u, v).
struct PartVertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(PartVertex) == 28, "28-byte particle vertex");

constexpr uint32_t kPartFVF = 0x1C2;
constexpr int32_t kPartQuadCapacity = 10000;

// One graphic file on a texture page, shared by every definition that uses
// the same file with the same blend mode.
struct ParticleGraphic {
    ParticlePage* page;
    float rect[4]; // left u, top v, right u, bottom v of the page
    float margin;  // 2.5 / page size
    char file[kPartPathLen];
    uint32_t blend;
    int32_t width, height; // texels; 0 until measured
    int32_t refCount;
};

using EmitterFactory = Emitter* (*)(ParticleManager* manager, ParticleDef* def, uint32_t param);
using EmitterCheck = int (*)(uint32_t flags, uint32_t move, uint32_t param);

struct EmitterType {
    EmitterFactory factory;
    EmitterCheck check;
    uint32_t flagsMask, moveMask;
    uint32_t param;
};

// Event codes of the hook.
enum : int32_t {
    PEV_CREATED = 0,   // a new instance
    PEV_ENDED = 1,     // an instance ends; 0: unlinked but not destroyed
    PEV_STARTED = 2,   // an emitter started
    PEV_REMOVED = 3,   // an emitter removed; 0: unlinked but not deleted
    PEV_DUPLICATE = 4, // a new definition's name is used; 2 or 3: drop it
    PEV_MESSAGE = 5,   // a message text
};
using PartEventCallback = int (*)(ParticleManager* manager, int32_t code, void* object, void* argument);

class ParticleManager {
public:
    ParticleManager();
    ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    void RegisterEmitterType(EmitterFactory factory, EmitterCheck check, uint32_t flagsMask, uint32_t moveMask,
                             uint32_t param);
    // The qualifying type with the fewest capability bits (the earlier on a tie), or none.
    const EmitterType* FindEmitterType(uint32_t flags, uint32_t move) const;

    // Reads a ".ptl" file or block; the number of its sections (0: cannot be opened).
    int32_t LoadFile(const char* path);
    int32_t LoadMemory(const void* data, uint32_t size, const char* name);

    EffectDef* FindEffectDef(const char* name) const;
    ParticleDef* FindParticleDef(const char* name) const;
    // The table of that name and bits; a derived one is made from the plain table when needed.
    TableDef* FindTable(const char* name, uint32_t bits);
    // Clears the slot's table, then finds it; 0 with a message when it is missing.
    int ResolveFunction(FunctionSlot* slot);
    // Derived tables renewed, then every effect and particle definition resolved.
    int ResolveAll();
    // Printf-style text to the hook (nowhere without one).
    void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetTextureDir(const char* folder);
    int Event(int32_t code, void* object);

    // A shared graphic record, its count raised; and its release.
    ParticleGraphic* GetGraphic(const char* file, uint32_t blend);
    void ReleaseGraphic(ParticleGraphic* graphic);
    // Header of the graphic's TGA for its size; 0 when it cannot be read.
    int LoadGraphicSize(ParticleGraphic* graphic);
    // Every graphic measured and packed onto pages per blend mode, with their textures; 1.
    int BuildPages();
    // Every page and its texture released; no graphic keeps a page.
    void FreePages();

    // A live instance of a linked effect, its emitters started; none for none
    // or an unlinked effect.
    EffectInstance* CreateEffectInstance(EffectDef* def, const float pos[3], const float dir[3], uint32_t autoEmit);
    // One update of every live instance; instances whose emitters are all done are destroyed.
    void Update(float dt);
    // Every live instance destroyed, end callbacks run.
    void KillAll();
    int32_t LiveEffectCount() const { return liveEffects.GetCount(); }
    EffectInstance* LiveEffectAt(int32_t index) const;

    // A particle array block from the "particle pool" heap; null when it has no room.
    uint8_t* AllocParticles(uint32_t bytes, const char* name);
    void FreeParticles(uint8_t* block);

    // ---- the draw
    // The shared quad buffers (none when the device refuses them) and their release.
    void CreateDeviceObjects();
    void ReleaseDeviceObjects();
    void BeginDraw();
    // Both passes for one camera (the inverse view matrix, rows right, up, forward, position).
    void Draw(const float camera[16]);
    void EndDraw();
    // Reserves n quads; 0 when nothing can be written (no buffers, a failed lock, more than the buffers hold).
    int LockQuads(int32_t n, PartVertex** vertices, uint16_t** indices, int32_t* firstQuad);
    void SetPage(ParticlePage* page, int32_t unwritten);
    void Flush(int wrap);
    void SortRecords();
    void SplitAndDraw(DrawRecord** records, int32_t n, int axis, int tried);
    void DrawGroup(DrawRecord** records, int32_t n);
    // Appends a draw record for the emitter; 0 when the array cannot grow.
    int QueueEmitter(Emitter* emitter, const float centre[3], float radius);

    PtrList emitterTypes, effectDefs, particleDefs, tableDefs, liveEffects, pages, graphics;
    PartEventCallback hook;
    void* hookArg;
    char textureDir[kPartPathLen];
    uint32_t lightColor;
    float detailScale;
    MemHeap poolHeap, wrapHeap;
    PartArray records, sortKeys, sortIndices, pointers;
    int32_t recordsInUse, pointersInUse, collected;
    GpuVertexBuffer *vertexBuffer, *indexBuffer;
    ParticlePage* curPage;
    uint32_t noOverwrite, locked;
    int32_t quadsExpected, quadCapacity, batchBase, batchCount, lockedSpan;
    uint32_t lastLockFlags;
    PartVertex* vertexPtr;
    uint16_t* indexPtr;
    int32_t quadsDrawn, drawCalls, pass;
    float camera[16];
    uint32_t savedLighting, savedFog;
};

// Case-blind name comparison, as every particle lookup makes it.
bool part_SameName(const char* a, const char* b);
