/*
 * Sets up an emitter from its definition and runs it frame by frame. Start works out rates, counts
 * and the particle block, and starts a child emitter first when the definition has one, because
 * the child enlarges each particle's slot. Update then serves the child streams held in those
 * slots, removes dead particles, moves the rest, emits new ones and stores the position for the
 * next step; a dying particle can thus still feed its child. A child does not emit by itself: its
 * parent's Update calls its EmitParticle. The draws come from one generator shared by the
 * emitters.
 */
#include "terrain_fx/particles/emitter.h"

#include <cmath>
#include <cstring>

#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"

namespace {

uint32_t g_random = 0x2545F491u;

void identity(float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The s of the text: a draw turned into -1..1.
float signedDraw() { return 2.0f * float(part_Random1023()) / 1023.0f - 1.0f; }

} // namespace

// Three xor shifts step the shared state, and the low ten bits are the draw, 0 to 1023. A state of
// zero would stay zero, which is why part_SeedRandom replaces a zero seed.
int32_t part_Random1023()
{
    g_random ^= g_random << 13;
    g_random ^= g_random >> 17;
    g_random ^= g_random << 5;
    return int32_t(g_random & 1023);
}

void part_SeedRandom(uint32_t seed) { g_random = seed ? seed : 0x2545F491u; }

Emitter* part_NewBaseEmitter(ParticleManager* manager, ParticleDef* def, uint32_t) { return new Emitter(manager, def); }

Emitter::Emitter(ParticleManager* m, ParticleDef* d)
    : def(d)
    , manager(m)
    , child(nullptr)
    , effect(nullptr)
    , started(0)
    , pos{}
    , prevPos{}
    , emitDir{0, 1, 0}
    , ambient(0xFFFFFFFFu)
    , useGravityMask(0)
    , lastYaw(0)
    , boundsMin{}
    , boundsMax{}
    , particles(nullptr)
    , capacity(0)
    , liveCount(0)
    , particleSize(0)
    , autoEmit(1)
    , isChild(0)
    , lifeRate(0)
    , lifePos(0)
    , timer(0)
    , baseInterval(0)
    , toEmit(0)
    , peakCount(0)
    , serial(0)
    , ageBase(0)
    , ageAdj(0)
    , bumpScale(0)
    , gravityAccel(0)
    , dragFactor(0)
    , bounceKeep(1)
    , depthOffset(0)
    , timeCarry(0)
{
    identity(orient);
    identity(orientInv);
}

Emitter::~Emitter()
{
    // The child is not freed here; Start has put it into the effect's emitter list.
    if (particles)
        manager->FreeParticles(particles);
}

void Emitter::Start(const SpawnInfo* spawn, EffectInstance* fx)
{
    ParticleData& d = def->data;
    // Written into the definition itself, so the flag also holds for later emitters made from it.
    for (int i = 0; i < d.graphicCount && i < kPartGraphics; ++i)
        if (d.graphics[i].blend == 0)
            d.flags |= PF_AMBIENTCOLOR;
    effect = fx;
    started = 1;
    autoEmit = spawn->autoEmit;
    isChild = spawn->isChild;
    peakCount = 0;
    serial = 0;
    // Equal positions make the emitter's movement zero in the first step.
    for (int k = 0; k < 3; ++k)
        pos[k] = prevPos[k] = boundsMin[k] = boundsMax[k] = spawn->pos[k];
    for (int k = 0; k < 3; ++k)
        emitDir[k] = (d.flags & PF_EMITVECTOR) ? spawn->dir[k] : (k == 1 ? 1.0f : 0.0f);
    identity(orient);
    identity(orientInv);
    useGravityMask = !(d.gravityMask[0] == 1.0f && d.gravityMask[1] == 1.0f && d.gravityMask[2] == 1.0f);
    timeCarry = 0;
    ambient = 0xFFFFFFFFu;
    const float duration = d.emitDur + signedDraw() * d.emitDurAdj;
    const float rate = d.emitRate + signedDraw() * d.emitRateAdj;
    // Negative, so a positive gravity pulls down: 100 gives -9.8.
    gravityAccel = d.gravity * -0.098f;
    dragFactor = d.drag * 0.01f;
    bounceKeep = 1.0f - d.elastic * 0.01f;

    // A rate or duration of nothing or less emits nothing rather than dividing by it.
    const bool emits = rate > 0.0f && duration > 0.0f && std::isfinite(rate * duration);
    // Whole intervals are counted before the burst: rate 2.5 for 1.5 seconds is 3.75, so 3, and
    // with 4 a burst 12 particles.
    double count = emits ? std::trunc(double(rate) * double(duration)) * d.emitBurst : 0.0;
    toEmit = count > kEmitterNoLimit ? kEmitterNoLimit : int32_t(count);
    if ((d.flags & PF_FOREVEREMIT) || !autoEmit)
        toEmit = kEmitterNoLimit;
    timer = d.emitDelay;
    baseInterval = rate > 0.0f ? 1.0f / rate : 0.0f;
    // A first entry of 128 leaves the interval at 1 / rate, 64 doubles it.
    if (d.emitRateFunc.table && d.emitRateFunc.table[0] && rate > 0.0f)
        baseInterval = 128.0f / (float(d.emitRateFunc.table[0]) * rate);
    ageBase = d.age;
    ageAdj = d.ageAdj;
    depthOffset = -d.zOffset;
    bumpScale = d.bumpScale;
    const float span = duration + d.emitDelay;
    lifeRate = span > 0.0f ? 256.0f / span : 256.0f / 0.016f; // a span of nothing ends at the first update
    lifePos = -(d.emitDelay / lifeRate);

    double cap;
    if (d.maxOverride != 0) {
        cap = d.maxOverride;
    } else {
        // Room for the smaller of two bounds: what is emitted over the duration and what can be
        // alive at once. Rate 10, duration 5 and age 2 give 51 and 21, so 21 is taken, then
        // multiplied by countScale and burst. A table entry of 255 over 128 nearly doubles the
        // rate, hence the factor 2.
        double maxRate = double(d.emitRate) + d.emitRateAdj;
        if (d.emitRateFunc.table)
            maxRate *= 2;
        const double a = maxRate * (double(d.emitDur) + d.emitDurAdj) + 1;
        const double b = maxRate * (double(d.age) + d.ageAdj) + 1;
        cap = std::trunc(std::trunc(double(spawn->countScale)) * (a < b ? a : b)) * d.emitBurst;
    }
    // Negative or vast needs from a definition are clamped, never allocated.
    capacity = !(cap > 0) ? 0 : cap > kEmitterMaxParticles ? kEmitterMaxParticles : int32_t(cap);

    ParticleDef* cd = def->child;
    if (cd && cd->emitterType && cd->emitterType->factory) {
        child = cd->emitterType->factory(manager, cd, cd->emitterType->param);
        if (child) {
            fx->emitters.Append(child);
            SpawnInfo cs = *spawn;
            // Each particle of this emitter may feed a stream of its own, so the child's room
            // grows with this capacity.
            cs.countScale = float(capacity);
            cs.autoEmit = 0;
            cs.isChild = 1;
            child->Start(&cs, fx);
        }
    }
    particleSize = ParticleSize();
    particles = capacity > 0 ? manager->AllocParticles(uint32_t(capacity) * uint32_t(particleSize), d.name) : nullptr;
    if (!particles && capacity > 0) {
        manager->Message("SYSTEM: %s could not alloc mem for %d particles", d.name, capacity);
        // With no capacity EmitParticle refuses, so the null block is not written to.
        capacity = 0;
    } else {
        manager->Message("SYSTEM: %s Alloced mem for %d particles", d.name, capacity);
    }
    liveCount = 0;
    manager->Event(PEV_STARTED, this);
}

uint32_t Emitter::Update(float dt)
{
    const uint32_t flags = def->data.flags;
    if (flags & PF_NOVISNOUPDATE) {
        // An empty box may still be inside out from the last step; the emitter position gives the
        // cull test a real place.
        if (liveCount == 0)
            for (int k = 0; k < 3; ++k)
                boundsMin[k] = boundsMax[k] = pos[k];
        float c[3], r;
        BoundsSphere(c, &r);
        // While unseen, the particles neither age nor move, and nothing is emitted.
        if (!effect || !effect->visible || !part_CullSphereCB(c, r))
            return IsActive();
    }
    if (flags & PF_AMBIENTCOLOR)
        ambient = manager->lightColor;
    if (child && liveCount > 0) {
        const ParticleData& cd = child->def->data;
        const uint8_t* T = cd.emitRateFunc.table;
        for (int32_t i = 0; i < liveCount; ++i) {
            ChildEmitState* st = ChildAt(i);
            if (st->remaining < 1)
                continue;
            float t = dt;
            if (t - st->timer <= 0.0f) {
                st->timer -= t;
                continue;
            }
            int32_t emitted = 0;
            float spacing = 0.0f;
            int32_t rounds = 0;
            do {
                t -= st->timer;
                st->timer = st->interval;
                if (T) {
                    // The child's rate table is read at the parent particle's table position.
                    const int k = int(std::trunc(At(i)->tablePos)) & 255;
                    st->timer = 1.0f / ((1.0f / st->interval) * float(T[k]) / 128.0f);
                }
                for (int32_t b = 0; b < cd.emitBurst; ++b) {
                    Particle* pp = At(i);
                    const uint32_t d = (b > 0 && (cd.flags & PF_BURSTDISTRIBUTE)) ? 1 : 0;
                    child->EmitParticle(pp->pos, pp->vel, t, spacing, i, this, d);
                    ++emitted;
                }
                spacing += st->interval;
            } while (t - st->timer > 0.0f && ++rounds < kEmitterMaxRounds);
            if (emitted == 0)
                st->timer -= t;
            else
                st->remaining -= emitted;
        }
    }
    if (liveCount > peakCount)
        peakCount = liveCount;
    for (int32_t i = 0; i < liveCount;) {
        Particle* p = At(i);
        if (p->life < dt || ((flags & PF_INITIALYCLIP) && p->pos[1] < pos[1])) {
            // The last particle takes the free slot with its full stride, child state included. i
            // stays, as the moved one must be tested too.
            --liveCount;
            if (i != liveCount)
                std::memcpy(p, At(liveCount), size_t(particleSize));
            continue;
        }
        ++i;
    }
    StepParticles(dt);
    if (autoEmit == 1)
        EmitByRate(dt);
    for (int k = 0; k < 3; ++k)
        prevPos[k] = pos[k];
    lifePos += dt * lifeRate;
    const uint32_t active = IsActive();
    if (!active && child)
        child->StopEmitting();
    return active;
}

uint32_t Emitter::IsActive() const
{
    // An emitter fed by its parent is not bound by lifePos; it stays active while toEmit is
    // positive.
    if (toEmit > 0 && (lifePos < 256.0f || autoEmit == 0))
        return 1;
    return liveCount > 0 ? 1 : 0;
}

void Emitter::GetCounts(int32_t* live, int32_t* remaining, int32_t*, int32_t* peak) const
{
    if (live)
        *live = liveCount;
    if (remaining)
        *remaining = autoEmit == 1 ? toEmit : 0;
    if (peak)
        *peak = peakCount;
}
