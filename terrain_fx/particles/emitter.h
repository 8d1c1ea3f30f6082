#pragma once
// The emitter base: one running particle definition inside a live effect.
// It owns a fixed array of particle records taken at Start, emits by its rate
// or on request, ages and moves the particles and hands them to the draw.
#include <cstddef>
#include <cstdint>

class ParticleDef;
class ParticleManager;
struct EffectInstance;
struct GraphicEntry;

// One particle record; a ChildEmitState follows when the emitter has a child,
// then a ParticleExt for the extended types.
struct Particle {
    uint8_t serial;
    uint32_t tableBits; // PT_*
    uint32_t colour;    // ARGB at birth
    uint32_t washHandle;
    float life;
    const GraphicEntry* graphic;
    float pos[3], vel[3];
    float tablePos, tableRate;
    float scale, rot, rotSpeed;
    uint32_t drawn;
};
struct ChildEmitState {
    float timer, interval;
    int32_t remaining;
};
struct ParticleExt {
    float yaw, yawSpeed, pitch, pitchSpeed, orbitSpeed;
};
// Curve tables that apply to a particle.
enum : uint32_t {
    PT_ALPHA = 0x01,
    PT_RED = 0x02,
    PT_GREEN = 0x04,
    PT_BLUE = 0x08,
    PT_SCALE = 0x10,
    PT_FLIP = 0x20,
    PT_BUMP = 0x80,
};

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
// Bursts one update may fire for one stream: a vast rate cannot stall the frame.
constexpr int32_t kEmitterMaxRounds = 65536;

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
    virtual int32_t ParticleSize() const;
    // Ages and moves every live particle and rebuilds the bounds.
    virtual void StepParticles(float dt);
    // Own emission by rate, burst and timer.
    virtual void EmitByRate(float dt);
    // One particle; 1 when it was added.
    virtual uint32_t EmitParticle(const float p[3], const float dir[3], float lateness, float spacing,
                                  int32_t parentIndex, Emitter* parent, uint32_t distribute);
    // A unit vector in the cone of spread degrees around dir, skip degrees hollow.
    virtual void RandomDirection(float out[3], float x, float y, float z, float spread, float skip);
    // As RandomDirection, the yaw turned on by a full turn over the burst.
    virtual void DistributedDirection(float out[3], float x, float y, float z, float spread, float skip);
    // Queues the emitter for the pass when its bounds can be seen.
    virtual void Draw(int32_t pass);
    // One quad per listed particle into the manager's buffers.
    virtual void BuildGeometry(int32_t pass, const uint16_t* indices, int32_t count);
    // One depth key per live particle from entry start on; the count written.
    virtual uint16_t WriteSortKeys(void* keys, int32_t stride, int32_t start);
    // 1 for the extended types (their records carry a ParticleExt).
    virtual int IsExtended() const { return 0; }

    Particle* At(int32_t i) const { return reinterpret_cast<Particle*>(particles + size_t(i) * size_t(particleSize)); }
    ChildEmitState* ChildAt(int32_t i) const
    {
        return reinterpret_cast<ChildEmitState*>(particles + size_t(i) * size_t(particleSize) + sizeof(Particle));
    }
    // Bounds sphere of the live particles (radius at least 0.01).
    void BoundsSphere(float centre[3], float* radius) const;

    ParticleDef* def;
    ParticleManager* manager;
    Emitter* child;
    EffectInstance* effect;
    uint32_t started;
    float pos[3], prevPos[3], emitDir[3];
    float orient[16], orientInv[16];
    uint32_t ambient;
    uint32_t useGravityMask;
    float lastYaw;
    float boundsMin[3], boundsMax[3];
    uint8_t* particles;
    int32_t capacity, liveCount, particleSize;
    uint32_t autoEmit, isChild;
    float lifeRate, lifePos, timer, baseInterval;
    int32_t toEmit, peakCount;
    uint8_t serial;
    float ageBase, ageAdj, bumpScale, gravityAccel, dragFactor, bounceKeep, depthOffset, timeCarry;
};

// Adds wind, rotor wash, collision handling, per-particle yaw and pitch,
// orbiting and emitter-relative motion.
class ExtendedEmitter : public Emitter {
public:
    ExtendedEmitter(ParticleManager* manager, ParticleDef* def);
    void Start(const SpawnInfo* spawn, EffectInstance* effect) override;
    int32_t ParticleSize() const override;
    void StepParticles(float dt) override;
    uint32_t EmitParticle(const float p[3], const float dir[3], float lateness, float spacing, int32_t parentIndex,
                          Emitter* parent, uint32_t distribute) override;
    void BuildGeometry(int32_t pass, const uint16_t* indices, int32_t count) override;
    int IsExtended() const override { return 1; }
    // Asks the collision query for this step's move of particle i and answers a hit; 1 when it hit.
    int Collide(int32_t i, Particle* q, ParticleExt* x, float dt);
    ParticleExt* ExtAt(int32_t i) const
    {
        return reinterpret_cast<ParticleExt*>(particles + size_t(i) * size_t(particleSize) + extOffset);
    }

    size_t extOffset;
    float windVel[3];
    float orbitFrame[16];
};

// Quads lined up with the direction of travel.
class TopAlignEmitter : public ExtendedEmitter {
public:
    using ExtendedEmitter::ExtendedEmitter;
    void BuildGeometry(int32_t pass, const uint16_t* indices, int32_t count) override;
};

// The three types' factories.
Emitter* part_NewBaseEmitter(ParticleManager* manager, ParticleDef* def, uint32_t param);
Emitter* part_NewExtendedEmitter(ParticleManager* manager, ParticleDef* def, uint32_t param);
Emitter* part_NewTopAlignEmitter(ParticleManager* manager, ParticleDef* def, uint32_t param);
// The particle's colour and size at its table position, its colour tinted by ambient.
uint32_t part_TableColour(const Particle* p, uint32_t ambient, float* size);
// Seeds the particle system's random stream (tests repeat a run with it).
void part_SeedRandom(uint32_t seed);
// A ten-bit draw 0..1023 of the particle system's own random stream.
int32_t part_Random1023();
