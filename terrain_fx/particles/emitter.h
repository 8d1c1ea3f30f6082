#pragma once
// The emitter base: one running particle definition inside a live effect.
// Emission, motion and drawing belong to the emitter types; the base starts,
// counts its own life down and reports when it is done.
#include <cstdint>

class ParticleDef;
class ParticleManager;
struct EffectInstance;

// What Start receives for one spawn.
struct SpawnInfo {
    float pos[3];
    float dir[3];
    uint32_t autoEmit;
    float countScale;
    uint32_t isChild;
};

// No emitter holds more particles than a 16-bit draw index reaches.
constexpr int32_t kEmitterMaxParticles = 65535;
constexpr int32_t kEmitterNoLimit = 99999999;

class Emitter {
public:
    Emitter(ParticleManager* manager, ParticleDef* def);
    virtual ~Emitter();
    // Prepares the emitter and starts its child stream.
    virtual void Start(const SpawnInfo* spawn, EffectInstance* effect);
    // One update; 0 when the emitter is done.
    virtual uint32_t Update(float dt);
    virtual uint32_t IsActive() const;
    virtual void StopEmitting() { toEmit = 0; }
    // Each output skipped when null; remaining reads 0 for emitters fed from outside.
    virtual void GetCounts(int32_t* live, int32_t* remaining, int32_t* unused, int32_t* peak) const;

    ParticleDef* def;
    ParticleManager* manager;
    Emitter* child;
    EffectInstance* effect;
    uint32_t started;
    float pos[3], prevPos[3], emitDir[3];
    float orient[16], orientInv[16];
    uint32_t ambient;
    uint32_t useGravityMask;
    float boundsMin[3], boundsMax[3];
    int32_t capacity, liveCount;
    uint32_t autoEmit, isChild;
    float lifeRate, lifePos, timer, baseInterval;
    int32_t toEmit, peakCount;
    uint8_t serial;
    float ageBase, ageAdj, bumpScale, gravityAccel, dragFactor, bounceKeep, depthOffset, timeCarry;
};

// The default type's factory: a plain Emitter.
Emitter* part_NewBaseEmitter(ParticleManager* manager, ParticleDef* def, uint32_t param);
// A ten-bit draw 0..1023 of the particle system's own random stream.
int32_t part_Random1023();
