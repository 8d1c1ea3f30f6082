// Particle geometry: emitters queue themselves for a view, give one depth key
// per particle and write one textured quad per particle, facing the camera,
// turned by the particle's yaw and pitch, or lined up with its travel.
#include <cmath>
#include <cstring>

#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"

namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;

// a x b of two 3x3 rotations kept in 4x4 row-major arrays.
void mul3(const float a[16], const float b[16], float o[16])
{
    // Built in a local array so that o may be the same array as a or b.
    float r[16] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j];
    r[15] = 1.0f;
    std::memcpy(o, r, sizeof r);
}

void rotZ(float m[16], float degrees)
{
    const float c = std::cos(degrees * kRad), s = std::sin(degrees * kRad);
    const float r[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, r, sizeof r);
}

// Roll about z, then pitch about x, then yaw about y (row vectors).
void yawPitchRoll(float m[16], float yaw, float pitch, float roll)
{
    const float cy = std::cos(yaw * kRad), sy = std::sin(yaw * kRad);
    const float cp = std::cos(pitch * kRad), sp = std::sin(pitch * kRad);
    float rz[16];
    rotZ(rz, roll);
    const float rx[16] = {1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1};
    const float ry[16] = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    float t[16];
    // With row vectors the leftmost matrix acts first, so the order of these products matters.
    mul3(rz, rx, t);
    mul3(t, ry, m);
}

// The local copy lets v and o be the same array, which the travel case below relies on.
void turn(const float v[3], const float m[16], float o[3])
{
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j];
    std::memcpy(o, r, sizeof r);
}

// Camera space of a world point (the camera matrix is orthonormal).
void toCamera(const float cam[16], const float p[3], float o[3])
{
    const float d[3] = {p[0] - cam[12], p[1] - cam[13], p[2] - cam[14]};
    for (int k = 0; k < 3; ++k)
        o[k] = d[0] * cam[k * 4] + d[1] * cam[k * 4 + 1] + d[2] * cam[k * 4 + 2];
}

// Camera takes the camera's axes plus the particle's roll, YawPitch the particle's own angles
// regardless of the camera, and Travel derives the roll from the velocity.
enum class Orient { Camera, YawPitch, Travel };

// Picks the frame from how far the particle is through its tables. Fewer than two frames gives 0,
// which also keeps the modulo from dividing by zero. The graphic must not be null; buildQuads
// skips such particles first.
int frameOf(const Particle* q, const void* record, uint32_t flags)
{
    const GraphicEntry* g = q->graphic;
    if (!(q->tableBits & PT_FLIP) || g->flipFrames < 2)
        return 0;
    const int64_t frames = g->flipFrames;
    int64_t start = 0;
    if (flags & PF_GFXFLIPRAND) {
        // The record's address stands in for a random number, so the offset holds while the
        // particle keeps its place in memory.
        const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(record));
        start = int64_t((a + a / 8) % uint64_t(frames));
    }
    const float lifeAtBirth = q->tableRate > 0.0f ? 256.0f / q->tableRate : 0.0f;
    // With tableRate 128 the life is 2; flipRate 10 and tablePos 64 then give 2 * 10 * 64 / 64 =
    // 20, which is frame 4 of 8 when start is 0.
    const double step = double(lifeAtBirth) * g->flipRate * q->tablePos / 64.0;
    const int64_t f = std::isfinite(step) ? int64_t(std::trunc(step)) : 0;
    // The second modulo brings negative steps back into range: -3 with 8 frames becomes 5.
    return int(((start + f) % frames + frames) % frames);
}

// Walks a list of particle indices, reserving quads in batches and writing four vertices and six
// indices for each. Particles are counted first because the count sizes the reservations. Indices
// at or past liveCount are skipped.
void buildQuads(Emitter& e, int32_t pass, const uint16_t* list, int32_t count, Orient how)
{
    if (pass != 0 || count < 1 || !e.particles)
        return;
    ParticleManager& m = *e.manager;
    const ParticleData& d = e.def->data;
    const float* cam = m.camera;
    const float ds = m.detailScale > 0.0f ? m.detailScale : 1.0f;
    // A scale of 0.25 keeps serials divisible by 4, while anything above 0.5 keeps them all.
    // Testing the serial, not the list position, keeps the same particles visible when the depth
    // order changes.
    const int32_t every = int32_t(1.0f / ds) > 0 ? int32_t(1.0f / ds) : 1;
    // Without thinning every listed particle is drawn: no record needs reading to count them.
    int32_t toDraw = 0;
    for (int32_t i = 0; i < count; ++i)
        if (list[i] < e.liveCount && (every == 1 || e.At(list[i])->serial % every == 0))
            ++toDraw;
    PartVertex* v = nullptr;
    uint16_t* ix = nullptr;
    int32_t base = 0, room = 0;
    // Locks room for what is left, at most quadCapacity at a time; a failed lock leaves room at 0
    // and ends the build.
    auto reserve = [&]() {
        const int32_t n = toDraw < m.quadCapacity ? toDraw : m.quadCapacity;
        room = n > 0 && m.LockQuads(n, &v, &ix, &base) ? n : 0;
        return room > 0;
    };
    if (toDraw == 0 || !reserve())
        return;
    const ExtendedEmitter* ext = e.IsExtended() ? static_cast<const ExtendedEmitter*>(&e) : nullptr;
    // Records come in depth order, scattered over the array: ask for them well ahead
    // (both cache lines a record may span), so that the waits overlap.
    constexpr int32_t kAhead = 24;
    for (int32_t i = 0; i < count; ++i) {
        if (i + kAhead < count && list[i + kAhead] < e.liveCount) {
            const char* ahead = reinterpret_cast<const char*>(e.At(list[i + kAhead]));
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(Particle) - 1);
        }
        if (list[i] >= e.liveCount)
            continue;
        Particle* q = e.At(list[i]);
        // Done before the thinning test, so a particle that is thinned out still has its life set
        // to zero.
        if (d.flags & PF_ONEFRAME) {
            q->life = 0.0f;
            if ((d.flags & PF_ONMYDEATH) && e.child)
                e.ChildAt(list[i])->timer = 0.0f;
        }
        if ((every != 1 && q->serial % every != 0) || !q->graphic)
            continue;
        const ParticleGraphic* gfx = q->graphic->frames[frameOf(q, q, d.flags)];
        float M[16];
        if (how == Orient::YawPitch && ext) {
            const ParticleExt* x = ext->ExtAt(list[i]);
            yawPitchRoll(M, x->yaw, x->pitch, q->rot);
        } else {
            float R[16];
            const bool yp = how == Orient::Travel && ext && (d.flags & PF_YAWANDPITCH);
            if (how == Orient::Travel) {
                float up[3] = {0.0f, 1.0f, 0.0f}, dv[3];
                if (yp) {
                    const ParticleExt* x = ext->ExtAt(list[i]);
                    yawPitchRoll(R, x->yaw, x->pitch, 0.0f);
                    turn(up, R, up);
                    for (int k = 0; k < 3; ++k)
                        dv[k] = q->vel[k];
                } else {
                    // Both ends of the motion go into camera space and depth is dropped, so only
                    // the direction seen on screen sets the roll.
                    const float head[3] = {q->pos[0] + q->vel[0], q->pos[1] + q->vel[1], q->pos[2] + q->vel[2]};
                    float h[3], t[3];
                    toCamera(cam, head, h);
                    toCamera(cam, q->pos, t);
                    dv[0] = h[0] - t[0];
                    dv[1] = h[1] - t[1];
                    dv[2] = 0.0f;
                }
                const float l = std::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]);
                if (l > 0.0f) {
                    const float c = (up[0] * dv[0] + up[1] * dv[1] + up[2] * dv[2]) / l;
                    // Rounding can push the cosine just past 1, where acos gives NaN, hence the
                    // clamp. Motion straight to the camera's right gives 90 degrees, stored as
                    // -90, and the rows built below then point the quad's up axis right, along the
                    // travel. A particle without motion keeps its old roll.
                    float r = std::acos(c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c) / kRad;
                    q->rot = dv[0] / l > 0.0f ? -r : r;
                }
            }
            if (yp) {
                float Z[16];
                rotZ(Z, q->rot);
                mul3(Z, R, M);
            } else {
                // The roll about the view axis turns the camera's right and up rows; only those
                // two rows place the corners. Most particles have no roll: no trigonometry then.
                float c = 1.0f, s = 0.0f;
                if (q->rot != 0.0f) {
                    c = std::cos(q->rot * kRad);
                    s = std::sin(q->rot * kRad);
                }
                for (int j = 0; j < 3; ++j) {
                    M[j] = c * cam[j] + s * cam[4 + j];
                    M[4 + j] = -s * cam[j] + c * cam[4 + j];
                    M[8 + j] = cam[8 + j];
                }
            }
        }
        // After a page change v, ix and base still describe the old reservation, so room is
        // reserved afresh before writing. A particle without a graphic frame stays on the current
        // page.
        if (gfx && gfx->page != m.curPage) {
            m.SetPage(gfx->page, room);
            if (!reserve())
                return;
        } else if (room == 0) {
            if (!reserve())
                return;
        }
        q->drawn = 1;
        float size;
        const uint32_t colour = part_TableColour(q, e.ambient, &size);
        const float half = size / 2.0f;
        float centre[3];
        for (int k = 0; k < 3; ++k)
            centre[k] = q->pos[k] + part_CameraForward[k] * e.depthOffset;
        float rect[4] = {0, 0, 1, 1}, mg = 0.0f;
        if (gfx) {
            std::memcpy(rect, gfx->rect, sizeof rect);
            mg = gfx->margin;
        }
        // The margin pulls each edge inward: a rect from 0 to 0.5 with margin 0.01 spans 0.01 to
        // 0.49.
        const float uv[4][2] = {{rect[0] + mg, rect[1] + mg},
                                {rect[2] - mg, rect[1] + mg},
                                {rect[2] - mg, rect[3] - mg},
                                {rect[0] + mg, rect[3] - mg}};
        uint32_t diffuse = colour, specular = 0;
        // The light is turned into the quad's own axes, the rows of M, and packed into diffuse, so
        // the particle's colour has to move to specular; diffuse keeps only its alpha.
        if (q->tableBits & PT_BUMP) {
            const float L0[3] = {-part_LightDir[0] * e.bumpScale, -part_LightDir[1] * e.bumpScale,
                                 part_LightDir[2] * e.bumpScale};
            float L[3];
            for (int j = 0; j < 3; ++j)
                L[j] = L0[0] * M[j * 4] + L0[1] * M[j * 4 + 1] + L0[2] * M[j * 4 + 2];
            auto chan = [](float c) {
                // Maps -1 to 0, 0 to 127 and 1 to 255; bumpScale can push a component outside that
                // range, hence the clamp.
                const float t = (c + 1.0f) * 127.5f;
                return uint32_t(t < 0.0f ? 0.0f : t > 255.0f ? 255.0f : t);
            };
            diffuse = (colour & 0xFF000000u) | (chan(L[0]) << 16) | (chan(L[1]) << 8) | chan(L[2]);
            specular = colour | 0xFF000000u;
        }
        // Corners at +/- half along the first two rows of M: (-,-), (+,-), (+,+), (-,+).
        const float ax[3] = {half * M[0], half * M[1], half * M[2]}, ay[3] = {half * M[4], half * M[5], half * M[6]};
        // Opposite corners mirror each other about the centre, so two offsets serve all four. With
        // half = 2 and plain x and y axes, s0 is (-2, -2, 0) and the third corner sits at (+2, +2,
        // 0).
        const float s0[3] = {-ax[0] - ay[0], -ax[1] - ay[1], -ax[2] - ay[2]};
        const float s1[3] = {ax[0] - ay[0], ax[1] - ay[1], ax[2] - ay[2]};
        v[0] =
            PartVertex{centre[0] + s0[0], centre[1] + s0[1], centre[2] + s0[2], diffuse, specular, uv[0][0], uv[0][1]};
        v[1] =
            PartVertex{centre[0] + s1[0], centre[1] + s1[1], centre[2] + s1[2], diffuse, specular, uv[1][0], uv[1][1]};
        v[2] =
            PartVertex{centre[0] - s0[0], centre[1] - s0[1], centre[2] - s0[2], diffuse, specular, uv[2][0], uv[2][1]};
        v[3] =
            PartVertex{centre[0] - s1[0], centre[1] - s1[1], centre[2] - s1[2], diffuse, specular, uv[3][0], uv[3][1]};
        // base counts quads: quad 3 starts at vertex 12 and gives 12, 13, 14, 14, 15, 12. With
        // 16-bit indices base must stay below 16384.
        const uint16_t b = uint16_t(4 * base);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
        std::memcpy(ix, quad, sizeof quad);
        v += 4;
        ix += 6;
        ++base;
        --room;
        --toDraw;
    }
}

} // namespace

// Writes no geometry; it queues the emitter with its bounding sphere if the cull callback accepts
// that sphere.
void Emitter::Draw(int32_t p)
{
    if (p != 0 || liveCount <= 0)
        return;
    float c[3], r;
    BoundsSphere(c, &r);
    if (part_CullSphereCB(c, r))
        manager->QueueEmitter(this, c, r);
}

// keys must point to a PartArray whose element size equals stride. Returns the number of keys
// written, key i belonging to particle i, or 0 when there are no particles, the stride differs or
// reserving fails.
uint16_t Emitter::WriteSortKeys(void* keys, int32_t stride, int32_t start)
{
    PartArray* a = static_cast<PartArray*>(keys);
    if (liveCount <= 0 || !a->Reserve(start + liveCount) || stride != a->elemSize)
        return 0;
    const float* cam = manager->camera;
    // Raised but never lowered, so writing at an earlier start does not cut off entries that
    // follow.
    if (a->count < start + liveCount)
        a->count = start + liveCount;
    uint8_t* out = a->data + size_t(start) * size_t(stride);
    for (int32_t i = 0; i < liveCount; ++i) {
        const Particle* q = At(i);
        const float d[3] = {q->pos[0] - cam[12], q->pos[1] - cam[13], q->pos[2] - cam[14]};
        const float key = d[0] * cam[2] + d[1] * cam[6] + d[2] * cam[10];
        std::memcpy(out + size_t(i) * size_t(stride), &key, sizeof key);
    }
    return uint16_t(liveCount);
}

void Emitter::BuildGeometry(int32_t pass, const uint16_t* indices, int32_t count)
{
    buildQuads(*this, pass, indices, count, Orient::Camera);
}

void ExtendedEmitter::BuildGeometry(int32_t pass, const uint16_t* indices, int32_t count)
{
    buildQuads(*this, pass, indices, count, (def->data.flags & PF_YAWANDPITCH) ? Orient::YawPitch : Orient::Camera);
}

// No flag test is needed here, since buildQuads itself checks for yaw and pitch in the travel
// case.
void TopAlignEmitter::BuildGeometry(int32_t pass, const uint16_t* indices, int32_t count)
{
    buildQuads(*this, pass, indices, count, Orient::Travel);
}
