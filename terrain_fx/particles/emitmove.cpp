// Emission and motion of the emitter types: the own emission by rate and
// burst, one particle with all its starting values, the two direction
// generators, the plain and the extended motion step.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/math/fmath.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float unitDraw() { return float(part_Random1023()) / 1023.0f; }
float signedDraw() { return 2.0f * unitDraw() - 1.0f; }
float signDraw() { return (part_Random1023() & 1) ? 1.0f : -1.0f; }

void cross(const float a[3], const float b[3], float o[3])
{
    o[0] = a[1] * b[2] - a[2] * b[1];
    o[1] = a[2] * b[0] - a[0] * b[2];
    o[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector comes back as zero instead of being divided by nothing; directionFrom and
// lawOfMotion count on that.
void normalise(float v[3])
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k)
        v[k] = l > 0.0f ? v[k] / l : 0.0f;
}

// Row vector times the upper 3x3 of a row-major matrix.
void turn(const float v[3], const float m[16], float o[3])
{
    // Built aside and copied at the end, so o may be the same array as v, as in lawOfMotion; cross
    // writes directly and needs a separate o.
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j];
    std::memcpy(o, r, sizeof r);
}

void takeIn(float mn[3], float mx[3], const float p[3])
{
    for (int k = 0; k < 3; ++k) {
        if (p[k] < mn[k])
            mn[k] = p[k];
        if (p[k] > mx[k])
            mx[k] = p[k];
    }
}

// Leaves the box inside out, so that the first takeIn sets both corners. If no takeIn follows, it
// stays that way and BoundsSphere gives a huge radius.
void resetBounds(float mn[3], float mx[3])
{
    for (int k = 0; k < 3; ++k) {
        mn[k] = 1e15f;
        mx[k] = -1e15f;
    }
}

// The direction in the frame whose middle axis is dir (as the effect's direction frame).
void directionFrom(float v[3], float x, float y, float z, float tilt, float yaw)
{
    // In the local frame y is the pole: tilt 0 gives (0, 1, 0), which becomes dir itself, 90
    // degrees lies square to it, and yaw turns the result about it.
    float o[3] = {std::sin(tilt) * std::sin(yaw), std::cos(tilt), std::sin(tilt) * std::cos(yaw)};
    float n[3] = {x, y, z};
    normalise(n);
    // A zero direction normalises to zero and ends up here, so the emission goes straight up.
    if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] < 0.99f) {
        n[0] = n[2] = 0.0f;
        n[1] = 1.0f;
    }
    if (n[1] != 1.0f) {
        // The second axis is z, except when n is exactly +z: the cross product would be zero
        // there, so -y takes its place.
        const float up[3] = {0.0f, n[2] == 1.0f ? -1.0f : 0.0f, n[2] == 1.0f ? 0.0f : 1.0f};
        float side[3], third[3];
        cross(n, up, side);
        normalise(side);
        cross(side, n, third);
        normalise(third);
        float r[3];
        for (int k = 0; k < 3; ++k)
            r[k] = o[0] * side[k] + o[1] * n[k] + o[2] * third[k];
        std::memcpy(o, r, sizeof r);
    }
    std::memcpy(v, o, sizeof o);
}

// The rotation about a unit axis by a radians, row vectors.
void axisRotation(float m[16], const float axisIn[3], float a)
{
    float ax[3] = {axisIn[0], axisIn[1], axisIn[2]};
    normalise(ax);
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = ax[0], y = ax[1], z = ax[2];
    const float r[16] = {t * x * x + c,
                         t * x * y + s * z,
                         t * x * z - s * y,
                         0,
                         t * x * y - s * z,
                         t * y * y + c,
                         t * y * z + s * x,
                         0,
                         t * x * z + s * y,
                         t * y * z - s * x,
                         t * z * z + c,
                         0,
                         0,
                         0,
                         0,
                         1};
    std::memcpy(m, r, sizeof r);
}

} // namespace

// Reads the tables at tablePos without changing the particle, so a child can also ask for its
// parent's look. Table and light factors are bytes followed by a shift of 8, so even 255 darkens a
// little: 255 * 255 >> 8 = 254. The light leaves alpha alone, and size may be null.
uint32_t part_TableColour(const Particle* p, uint32_t ambient, float* size)
{
    uint32_t a = p->colour >> 24, r = (p->colour >> 16) & 255, g = (p->colour >> 8) & 255, b = p->colour & 255;
    float z = p->scale;
    const GraphicEntry* gr = p->graphic;
    if (gr && (p->tableBits & (PT_ALPHA | PT_RED | PT_GREEN | PT_BLUE | PT_SCALE))) {
        const float tp = p->tablePos;
        const float whole = std::isfinite(tp) ? std::trunc(tp) : 0.0f;
        // The whole part modulo 256 into 0..255; two's complement gives it at once below 2^62.
        const int k = std::fabs(whole) < 4.6e18f ? int(int64_t(whole) & 255)
                                                 : int(std::fmod(whole, 256.0f) + (whole < 0 ? 256.0f : 0.0f)) & 255;
        const float f = std::isfinite(tp) ? tp - whole : 0.0f;
        if ((p->tableBits & PT_ALPHA) && gr->alphaFunc.table)
            a = (a * gr->alphaFunc.table[k]) >> 8;
        if ((p->tableBits & PT_RED) && gr->redFunc.table)
            r = (r * gr->redFunc.table[k]) >> 8;
        if ((p->tableBits & PT_GREEN) && gr->greenFunc.table)
            g = (g * gr->greenFunc.table[k]) >> 8;
        if ((p->tableBits & PT_BLUE) && gr->blueFunc.table)
            b = (b * gr->blueFunc.table[k]) >> 8;
        if ((p->tableBits & PT_SCALE) && gr->scaleFunc.table) {
            // A table value of 128 means unchanged scale. Entry 255 serves as its own neighbour,
            // which keeps the read inside the table.
            const uint8_t* T = gr->scaleFunc.table;
            z = z * (float(T[k]) * f + float(T[k < 255 ? k + 1 : 255]) * (1.0f - f)) / 128.0f;
        }
    }
    r = (r * ((ambient >> 16) & 255)) >> 8;
    g = (g * ((ambient >> 8) & 255)) >> 8;
    b = (b * (ambient & 255)) >> 8;
    if (size)
        *size = z;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void Emitter::BoundsSphere(float centre[3], float* radius) const
{
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        centre[k] = (boundsMin[k] + boundsMax[k]) * 0.5f;
        const float d = boundsMax[k] - boundsMin[k];
        d2 += d * d;
    }
    *radius = std::sqrt(d2) * 0.5f;
    // A box shrunk to one point, such as a single particle, still gets a small sphere.
    if (*radius == 0.0f)
        *radius = 0.01f;
}

int32_t Emitter::ParticleSize() const
{
    // The stride of one slot, rounded up to a multiple of 8 (61 becomes 64). The child must be
    // settled before this is asked, as it adds its stream state.
    const size_t n = sizeof(Particle) + (child ? sizeof(ChildEmitState) : 0);
    return int32_t((n + 7) & ~size_t(7));
}

// Turns frame time into bursts. acc is the time not yet used; while it exceeds timer, one burst
// goes out and that interval is taken off. Without a rate table, dt 0.1, no carry, timer 0.03 and
// interval 0.04 give bursts with lateness 0.07 and 0.03 and spacing 0 and 0.04; 0.03 is carried to
// the next call.
void Emitter::EmitByRate(float dt)
{
    float acc = dt + timeCarry;
    // No rate, no emission (and no endless loop of intervals of nothing).
    if (toEmit <= 0 || !(baseInterval > 0.0f)) {
        timeCarry = acc;
        return;
    }
    const ParticleData& d = def->data;
    const uint8_t* T = d.emitRateFunc.table;
    float spacing = 0.0f;
    int32_t rounds = 0;
    // The cap on rounds bounds the work after a long frame; time not used up stays in acc and is
    // carried over.
    while (acc - timer > 0.0f && rounds++ < kEmitterMaxRounds) {
        for (int32_t k = 0; k < d.emitBurst; ++k) {
            const uint32_t dist = (k > 0 && (d.flags & PF_BURSTDISTRIBUTE)) ? 1 : 0;
            EmitParticle(pos, emitDir, acc - timer, spacing, -1, nullptr, dist);
            // Counts attempts, not births: a particle refused for lack of room is used up too. A
            // whole burst may take the count below zero.
            if (!(d.flags & PF_FOREVEREMIT))
                --toEmit;
        }
        acc -= timer;
        timer = baseInterval;
        if (T) {
            // lifePos can be negative or pass 256, so the index is wrapped: -3 gives 253, 258
            // gives 2.
            const int j = int(std::fmod(std::trunc(lifePos), 256.0f) + (lifePos < 0 ? 256.0f : 0.0f)) & 255;
            timer = 1.0f / ((1.0f / baseInterval) * float(T[j]) / 128.0f);
        }
        spacing += timer;
        if (toEmit <= 0)
            break;
    }
    timeCarry = acc;
}

// Fills the slot just past the live ones and raises liveCount near the end, so an early return
// leaves the slot free. The order matters: life sets tableRate before spacing is taken off, and
// the shape is built round the origin before p is added. After a return of 1 the new particle sits
// at liveCount - 1, which ExtendedEmitter relies on.
uint32_t Emitter::EmitParticle(const float p[3], const float dir[3], float lateness, float spacing, int32_t parentIndex,
                               Emitter* parent, uint32_t distribute)
{
    const ParticleData& d = def->data;
    // A definition without a graphic has nothing to show: nothing is made.
    if (liveCount >= capacity || d.graphicCount < 1)
        return 0;
    Particle* q = At(liveCount);
    std::memset(q, 0, size_t(particleSize));
    const int gcount = d.graphicCount < kPartGraphics ? d.graphicCount : kPartGraphics;
    const GraphicEntry* g = &d.graphics[part_Random1023() % gcount];
    q->graphic = g;
    uint32_t bits = 0;
    if (g->alphaFunc.table)
        bits |= PT_ALPHA;
    if (g->redFunc.table)
        bits |= PT_RED;
    if (g->greenFunc.table)
        bits |= PT_GREEN;
    if (g->blueFunc.table)
        bits |= PT_BLUE;
    if (g->scaleFunc.table)
        bits |= PT_SCALE;
    if (g->flipFrames > 1)
        bits |= PT_FLIP;
    if (g->blend == 3 || g->blend == 6)
        bits |= PT_BUMP;
    q->tableBits = bits;
    q->scale = g->scale + signedDraw() * g->scaleAdj;
    float alpha = g->alpha < 0.0f ? 0.0f : g->alpha > 1.0f ? 1.0f : g->alpha;
    q->colour = (g->color[part_Random1023() & 3] & 0xFFFFFFu) | (uint32_t(alpha * 255.0f) << 24);
    q->life = ageBase + signedDraw() * ageAdj;
    q->rot = d.orientation[2] + unitDraw() * d.orientationAdj[2];
    const bool signedRot = (d.flags & PF_SIGNEDROTATIONS) != 0;
    float sigma = signDraw();
    if (signedRot)
        sigma = 1.0f;
    q->rotSpeed = sigma * d.rollRot + signedDraw() * d.rollRotAdj;
    // The 256 entries are spread over the life: 2 seconds give 128 entries a second, so table and
    // life end together.
    q->tablePos = 0.0f;
    // A particle born without life ends at the next update; its table stands still.
    q->tableRate = q->life > 0.0f ? 256.0f / q->life : 0.0f;

    q->pos[0] = 0.0f;
    q->pos[1] = d.yOffset;
    q->pos[2] = 0.0f;
    const float* size = d.shapeSize;
    const float* skip = d.shapeSizeSkip;
    switch (d.emitShape) {
    // A hollow box. One axis is pushed out to between skip / 2 and size / 2, the other two range
    // over the full width. With size 10 and skip 4 on x, x lies 2 to 5 from the centre.
    case 1: {
        const int k = part_Random1023() % 3;
        const float sg = signedRot ? 1.0f : signDraw();
        q->pos[k] += sg * skip[k] / 2.0f;
        for (int j = 0; j < 3; ++j) {
            if (j == k) {
                const float h = unitDraw() * (size[j] - skip[j]) / 2.0f;
                q->pos[j] += q->pos[j] > 0.0f ? h : -h;
            } else {
                q->pos[j] += signedDraw() * size[j] / 2.0f;
            }
        }
        break;
    }
    case 2: {
        float v[3];
        RandomDirection(v, dir[0], dir[1], dir[2], 360.0f, 0.0f);
        for (int j = 0; j < 3; ++j)
            q->pos[j] += v[j] * (skip[j] + unitDraw() * (size[j] - skip[j]));
        break;
    }
    // Spread and skip of 90 pin the tilt to 90 degrees whatever the draw, a circle square to dir.
    // The height is drawn on its own, so dir straight up gives an upright cylinder.
    case 3: {
        float v[3];
        RandomDirection(v, dir[0], dir[1], dir[2], 90.0f, 90.0f);
        q->pos[0] += v[0] * (skip[0] + unitDraw() * (size[0] - skip[0]));
        q->pos[2] += v[2] * (skip[2] + unitDraw() * (size[2] - skip[2]));
        const float sg = signedRot ? 1.0f : signDraw();
        q->pos[1] += sg * (skip[1] + unitDraw() * (size[1] - skip[1]));
        break;
    }
    default:
        break;
    }
    float v[3];
    if (distribute)
        DistributedDirection(v, dir[0], dir[1], dir[2], d.spread, d.spreadSkip);
    else
        RandomDirection(v, dir[0], dir[1], dir[2], d.spread, d.spreadSkip);
    const float speed = d.speed + signedDraw() * d.speedAdj;
    for (int k = 0; k < 3; ++k)
        q->vel[k] = v[k] * speed;
    q->serial = serial++;
    for (int k = 0; k < 3; ++k)
        q->pos[k] += p[k];
    // Life and table shift by the same time and still end together: life 2 with spacing 0.5 leaves
    // 1.5 and starts the table at 64.
    q->life -= spacing;
    q->tablePos = spacing * q->tableRate;

    // Emission by rate passes -1 and null here. Rotation is inherited only when none of the scale,
    // colour and alpha flags is set.
    if (parentIndex != -1 && parent && parentIndex >= 0 && parentIndex < parent->liveCount) {
        const Particle* pp = parent->At(parentIndex);
        if (d.flags & (PF_USEPARENTSCALE | PF_USEPARENTCOLOR | PF_USEPARENTALPHA)) {
            float pz;
            // The parent's colour at its table position, tinted by this emitter's light.
            const uint32_t pc = part_TableColour(pp, ambient, &pz);
            if (d.flags & PF_USEPARENTSCALE)
                q->scale = pz;
            if (d.flags & PF_USEPARENTALPHA)
                q->colour = (q->colour & 0xFFFFFFu) | (pc & 0xFF000000u);
            if (d.flags & PF_USEPARENTCOLOR)
                q->colour = (q->colour & 0xFF000000u) | (pc & 0xFFFFFFu);
        } else if (d.flags & PF_USEPARENTROTATIONS) {
            q->rot = pp->rot;
        }
    }
    if (child) {
        const ParticleData& cd = child->def->data;
        const float rate = cd.emitRate + signedDraw() * cd.emitRateAdj;
        const float dur = cd.emitDur + signedDraw() * cd.emitDurAdj;
        ChildEmitState* st = ChildAt(liveCount);
        st->timer = cd.emitDelay;
        st->interval = rate > 0.0f ? 1.0f / rate : 0.0f;
        // A stream with no rate or no duration gives nothing (no negative counts or intervals).
        const double n = rate > 0.0f && dur > 0.0f ? std::trunc(double(dur) * double(rate)) : 0.0;
        st->remaining = n > kEmitterNoLimit ? kEmitterNoLimit : int32_t(n);
        if (d.flags & PF_ONMYDEATH) {
            // The timer now runs down by the same dt as the life. Update serves the child streams
            // before it removes the dead, so the burst leaves while the particle still exists.
            st->timer = q->life;
            st->remaining = cd.emitBurst;
        }
    }
    // The whole life would already have passed, as with life 0.05 at lateness 0.07. The next
    // emission overwrites the slot.
    if (q->life >= 0.0f && q->life <= lateness)
        return 0;
    ++liveCount;
    takeIn(boundsMin, boundsMax, q->pos);
    return 1;
}

void Emitter::RandomDirection(float out[3], float x, float y, float z, float spread, float skip)
{
    // The tilt is drawn between skip and spread: 10 and 30 degrees with w = 0.5 give 20.
    // DistributedDirection steps on from lastYaw.
    const float w = unitDraw();
    lastYaw = unitDraw() * 2.0f * kPi;
    directionFrom(out, x, y, z, (skip + w * (spread - skip)) * kPi / 180.0f, lastYaw);
}

void Emitter::DistributedDirection(float out[3], float x, float y, float z, float spread, float skip)
{
    // Two draws as in RandomDirection, the second thrown away, so both advance the random sequence
    // equally.
    const float w = unitDraw();
    (void)part_Random1023();
    const int32_t burst = def->data.emitBurst > 0 ? def->data.emitBurst : 1;
    // A burst of 4 turns the yaw by 90 degrees at each call.
    lastYaw += 2.0f * kPi / float(burst);
    directionFrom(out, x, y, z, (skip + w * (spread - skip)) * kPi / 180.0f, lastYaw);
}

namespace {

// Gravity, drag and ageing shared by both steps.
void lawOfMotion(const Emitter& e, Particle* q, float dt)
{
    const ParticleData& d = e.def->data;
    // PM_NORMAL pulls along the y axis, otherwise the pull follows the line from the emitter. As
    // gravityAccel has the opposite sign of the definition's gravity, a positive gravity means
    // down here and towards the emitter there.
    if (d.move & PM_NORMAL) {
        q->vel[1] += dt * e.gravityAccel;
    } else {
        float g[3] = {q->pos[0] - e.pos[0], q->pos[1] - e.pos[1], q->pos[2] - e.pos[2]};
        normalise(g);
        if (e.useGravityMask) {
            // The mask acts in the emitter's own axes, so the direction is turned into them,
            // scaled and turned back.
            turn(g, e.orientInv, g);
            for (int k = 0; k < 3; ++k)
                g[k] *= d.gravityMask[k];
            turn(g, e.orient, g);
        }
        for (int k = 0; k < 3; ++k)
            q->vel[k] += g[k] * dt * e.gravityAccel;
    }
    const float drag = dt * e.dragFactor;
    for (float& c : q->vel)
        c -= drag * c;
    q->drawn = 0;
    q->rot += dt * q->rotSpeed;
    if (!(d.flags & PF_NEVERAGE))
        q->life -= dt;
    q->tablePos += dt * q->tableRate;
}

} // namespace

// Rebuilds the bounds, then moves each particle by its old velocity before lawOfMotion changes it.
// Without a motion mode the particles neither move nor age.
void Emitter::StepParticles(float dt)
{
    resetBounds(boundsMin, boundsMax);
    if (!(def->data.move & (PM_NORMAL | PM_GRAVITATE)))
        return;
    for (int32_t i = 0; i < liveCount; ++i) {
        Particle* q = At(i);
        for (int k = 0; k < 3; ++k)
            q->pos[k] += dt * q->vel[k];
        lawOfMotion(*this, q, dt);
        takeIn(boundsMin, boundsMax, q->pos);
    }
}

// ---- the extended types

Emitter* part_NewExtendedEmitter(ParticleManager* manager, ParticleDef* def, uint32_t)
{
    return new ExtendedEmitter(manager, def);
}

Emitter* part_NewTopAlignEmitter(ParticleManager* manager, ParticleDef* def, uint32_t)
{
    return new TopAlignEmitter(manager, def);
}

ExtendedEmitter::ExtendedEmitter(ParticleManager* m, ParticleDef* d)
    : Emitter(m, d)
    , extOffset(sizeof(Particle))
    , windVel{}
    , orbitFrame{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
{}

int32_t ExtendedEmitter::ParticleSize() const
{
    // The same slot order as Start uses for extOffset: particle, child state, extended part. Both
    // must change together.
    const size_t n = sizeof(Particle) + (child ? sizeof(ChildEmitState) : 0) + sizeof(ParticleExt);
    return int32_t((n + 7) & ~size_t(7));
}

void ExtendedEmitter::Start(const SpawnInfo* spawn, EffectInstance* fx)
{
    // Must come first: it creates the child, on which the offset below depends.
    Emitter::Start(spawn, fx);
    extOffset = sizeof(Particle) + (child ? sizeof(ChildEmitState) : 0);
    float a[3] = {def->data.orbitalAxis[0], def->data.orbitalAxis[1], def->data.orbitalAxis[2]};
    normalise(a);
    // z is the helper axis unless it lies within about 18 degrees of the orbital axis (cosine
    // above 0.95), where the cross product gets short; then y is used.
    float ref[3] = {0.0f, 0.0f, 1.0f};
    if (std::fabs(ref[0] * a[0] + ref[1] * a[1] + ref[2] * a[2]) > 0.95f) {
        ref[1] = 1.0f;
        ref[2] = 0.0f;
    }
    float side[3], third[3];
    cross(a, ref, side);
    normalise(side);
    cross(side, a, third);
    normalise(third);
    // With the axis as the middle row, turn sends the local y axis onto the orbital axis.
    const float m[16] = {side[0],  side[1],  side[2],  0, a[0], a[1], a[2], 0,
                         third[0], third[1], third[2], 0, 0,    0,    0,    1};
    // The y axis itself keeps the particles where they are.
    if (a[0] == 0.0f && a[1] == 1.0f && a[2] == 0.0f)
        return;
    std::memcpy(orbitFrame, m, sizeof m);
}

uint32_t ExtendedEmitter::EmitParticle(const float p[3], const float dir[3], float lateness, float spacing,
                                       int32_t parentIndex, Emitter* parent, uint32_t distribute)
{
    if (!Emitter::EmitParticle(p, dir, lateness, spacing, parentIndex, parent, distribute))
        return 0;
    const ParticleData& d = def->data;
    Particle* q = At(liveCount - 1);
    ParticleExt* x = ExtAt(liveCount - 1);
    const bool signedRot = (d.flags & PF_SIGNEDROTATIONS) != 0;
    auto sigma = [&] { return signedRot ? 1.0f : signDraw(); };
    x->yaw = d.orientation[0] + unitDraw() * d.orientationAdj[0];
    float sg = sigma();
    x->yawSpeed = sg * d.yawRot + signedDraw() * d.yawRotAdj;
    x->pitch = d.orientation[1] + unitDraw() * d.orientationAdj[1];
    sg = sigma();
    x->pitchSpeed = sg * d.pitchRot + signedDraw() * d.pitchRotAdj;
    sg = sigma();
    // Kept in radians a second for axisRotation, while yaw and pitch are in degrees.
    x->orbitSpeed = (sg * d.orbitalSpeed + signedDraw() * d.orbitalSpeedAdj) * kPi / 180.0f;
    GameVector a;
    math_D3DToGameVector(&a, q->pos);
    q->washHandle = wash_FindEmitterAt(&a);
    // IsExtended must hold before the cast. The angles replace the drawn ones once, at birth, and
    // are not followed later.
    if ((d.flags & PF_CONTROLEDALLIGNMENT) && parent && parent->IsExtended() && parentIndex >= 0 &&
        parentIndex < parent->liveCount) {
        const ExtendedEmitter* pe = static_cast<const ExtendedEmitter*>(parent);
        x->yaw = pe->ExtAt(parentIndex)->yaw;
        x->pitch = pe->ExtAt(parentIndex)->pitch;
        q->rot = pe->At(parentIndex)->rot;
    }
    if (d.move & PM_ORBIT) {
        float r[3];
        turn(q->pos, orbitFrame, r);
        std::memcpy(q->pos, r, sizeof r);
    }
    return 1;
}

// Returns 1 when it has placed the particle itself, so StepParticles leaves out the plain advance,
// and 0 on a miss. The reactions are tested one after another and can combine: kill, bounce,
// slide.
int ExtendedEmitter::Collide(int32_t i, Particle* q, ParticleExt* x, float dt)
{
    const float end[3] = {q->pos[0] + dt * q->vel[0], q->pos[1] + dt * q->vel[1], q->pos[2] + dt * q->vel[2]};
    float n[3] = {0, 1, 0}, hit[3] = {end[0], end[1], end[2]};
    int32_t surface = 0;
    if (!part_CollideQuery || !part_CollideQuery(q->pos, end, n, hit, effect ? effect->owner : nullptr, &surface))
        return 0;
    const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(nl > 0.0f) || !std::isfinite(nl))
        return 0; // a hit without a surface direction: the particle goes on as if missed
    for (float& c : n)
        c /= nl;
    ParticleData& d = def->data;
    std::memcpy(q->pos, hit, sizeof hit);
    if (d.flags & PF_COLLIDEKILL) {
        // The next Update removes the particle, but serves the child streams first, so a death
        // stream with its timer at zero still starts.
        q->life = 0.0f;
        if ((d.flags & PF_ONMYDEATH) && child)
            ChildAt(i)->timer = 0.0f;
        if (child) {
            // Laid flat on the surface: the quad's facing axis along the normal.
            x->yaw = std::atan2(n[0], n[2]) * 180.0f / kPi;
            // On a floor, n = (0, 1, 0), yaw is 0 and pitch -90. The clamp keeps a rounding error
            // from making asin give NaN.
            x->pitch = std::asin(std::clamp(-n[1], -1.0f, 1.0f)) * 180.0f / kPi;
            q->rot = 0.0f;
        }
    }
    if (d.flags & PF_COLLIDEBOUNCE) {
        const float speed = std::sqrt(q->vel[0] * q->vel[0] + q->vel[1] * q->vel[1] + q->vel[2] * q->vel[2]);
        if (speed > 0.0f) {
            float r[3];
            // Mirrors the unit direction at the surface. Velocity (3, -4, 0) on a floor has speed
            // 5 and along -0.8, so r = (0.6, 0.8, 0); bounceKeep 0.5 makes the velocity (1.5, 2,
            // 0).
            float along = 0.0f;
            for (int k = 0; k < 3; ++k)
                along += q->vel[k] / speed * n[k];
            for (int k = 0; k < 3; ++k)
                r[k] = q->vel[k] / speed - 2.0f * along * n[k];
            // The rest of the step goes on along the mirrored direction.
            const float rest[3] = {end[0] - hit[0], end[1] - hit[1], end[2] - hit[2]};
            const float left = std::sqrt(rest[0] * rest[0] + rest[1] * rest[1] + rest[2] * rest[2]);
            for (int k = 0; k < 3; ++k) {
                q->vel[k] = r[k] * speed * bounceKeep;
                q->pos[k] = hit[k] + r[k] * left * bounceKeep;
            }
        }
        const int32_t k = std::clamp(surface, 0, kPartSounds - 1);
        if (d.collideSet[k] || d.collideSound[k][0]) {
            GameVector at;
            math_D3DToGameVector(&at, hit);
            // The returned set is kept in the definition, so later hits from other emitters of
            // this definition reuse it.
            d.collideSet[k] = part_PlaySoundCB(d.collideSound[k], d.collideSet[k], &at);
        }
    }
    if (d.flags & PF_COLLIDESLIDE) {
        const float into = q->vel[0] * n[0] + q->vel[1] * n[1] + q->vel[2] * n[2];
        for (int k = 0; k < 3; ++k)
            q->vel[k] = (q->vel[k] - into * n[k]) * bounceKeep;
        // When the particle has bounced as well, this puts it back on the hit point.
        std::memcpy(q->pos, hit, sizeof hit);
    }
    return 1;
}

void ExtendedEmitter::StepParticles(float dt)
{
    const ParticleData& d = def->data;
    resetBounds(boundsMin, boundsMax);
    for (int k = 0; k < 3; ++k)
        windVel[k] = (d.flags & PF_GLOBALWIND) ? part_Wind[k] : 0.0f;
    if (!(d.move & (PM_NORMAL | PM_GRAVITATE)))
        return;
    // prevPos still holds the position of the last Update, which copies pos into it after the
    // step.
    const float move[3] = {pos[0] - prevPos[0], pos[1] - prevPos[1], pos[2] - prevPos[2]};
    float orbit[16];
    const bool orbits = (d.move & PM_ORBIT) != 0;
    const bool collides = (d.flags & (PF_COLLIDEKILL | PF_COLLIDEBOUNCE | PF_COLLIDESLIDE)) != 0;
    for (int32_t i = 0; i < liveCount; ++i) {
        Particle* q = At(i);
        ParticleExt* x = ExtAt(i);
        // Collide tests the path of this very advance, so it must run before the position changes.
        if (!(collides && Collide(i, q, x, dt)))
            for (int k = 0; k < 3; ++k)
                q->pos[k] += dt * q->vel[k];
        lawOfMotion(*this, q, dt);
        // Wind shifts the position and leaves the velocity alone, so it does not build up from
        // step to step.
        for (int k = 0; k < 3; ++k)
            q->pos[k] += dt * windVel[k];
        if (d.flags & PF_FOCALWIND) {
            GameVector a, b;
            math_D3DToGameVector(&a, q->pos);
            math_D3DToGameVector(&b, q->vel);
            // Spreads the wash lookups over time: a particle searches again only when its offset
            // plus table entry leaves 15 modulo 16, such as entry 15 or 31 for particle 0. In
            // between, the handle from the last search is used.
            const uint32_t stagger = uint32_t(size_t(i) * size_t(particleSize) / sizeof(Particle));
            const float tp = std::isfinite(q->tablePos) ? q->tablePos : 0.0f;
            if (((stagger + uint32_t(int64_t(std::trunc(tp)))) & 15u) == 15u)
                q->washHandle = wash_FindEmitterAt(&a);
            if (q->washHandle) {
                wash_PushParticle(q->washHandle, &a, &b);
                math_GameToD3DVector(q->vel, &b);
            }
        }
        x->pitch += dt * x->pitchSpeed;
        x->yaw += dt * x->yawSpeed;
        if (orbits) {
            // The axis runs through the emitter position: 90 degrees a second at dt 0.1 is 9
            // degrees. The velocity is turned along with the position.
            axisRotation(orbit, d.orbitalAxis, dt * x->orbitSpeed);
            float rel[3] = {q->pos[0] - pos[0], q->pos[1] - pos[1], q->pos[2] - pos[2]};
            turn(rel, orbit, rel);
            for (int k = 0; k < 3; ++k)
                q->pos[k] = rel[k] + pos[k];
            turn(q->vel, orbit, q->vel);
        }
        if (d.flags & PF_POSITIONRELATIVE)
            for (int k = 0; k < 3; ++k)
                q->pos[k] += move[k];
        takeIn(boundsMin, boundsMax, q->pos);
    }
}
