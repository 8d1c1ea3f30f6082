#pragma once
// The particle manager: emitter types, definition lists and their lookups,
// shared graphic records and the event hook. Made once per program run.
#include <cstdint>

#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/ptrlist.h"

class Emitter;
struct ParticlePage;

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

    PtrList emitterTypes, effectDefs, particleDefs, tableDefs, liveEffects, pages, graphics;
    PartEventCallback hook;
    void* hookArg;
    char textureDir[kPartPathLen];
    uint32_t lightColor;
    float detailScale;
};

// Case-blind name comparison, as every particle lookup makes it.
bool part_SameName(const char* a, const char* b);
