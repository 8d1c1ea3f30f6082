// Bones files, channels and poses.
#include "world/anim/bones.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace {

// Turns the bytes of a clip file into one checked memory block, plays it through channels, and
// evaluates their current time into a scratch pose that every channel shares. A channel holds its
// time as 0 to 1 over the clip and its speed per update. bone_Advance moves the times and the
// blend; bone_GetPose evaluates them and relates the result to the skeleton's rest orientations.
// bone_InitPools has to run before a channel is started, because the speed is computed from its
// rate at that moment and the scratch pose lives in its pools.
constexpr uint32_t BONE_ID = 45057;

struct Pools {
    float (*rot)[12]; // 3x3 in a 48-byte slot
    float (*pos)[3];
    uint32_t capacity;
    float rate;
    BoneWrapProc wrap;
};
Pools g_pools;

// Used when bone_InitPools gets no callback, so advancePlay can call wrap without testing it.
int32_t noWrap(BoneChannel*, float) { return 0; }

// Copies the bits with memcpy because reading the integer through a float pointer would break the
// aliasing rules.
float f32(const uint8_t* p)
{
    uint32_t u = bytes_GetU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

size_t align16(size_t n) { return (n + 15) & ~size_t(15); }

// An offset of the file: when the count of records of size each fits behind it.
bool fits(uint64_t offset, uint64_t count, uint64_t each, size_t size)
{
    // The first test keeps size - offset from wrapping below zero, and the 64-bit product cannot
    // overflow with the counts passed here. Two records of 12 bytes at offset 90 of a 100-byte
    // file need 24 bytes where 10 are left, so they are refused.
    return offset <= size && count * each <= size - offset;
}

// Works in two passes: the first checks the file's tables and adds up the memory needed, the
// second allocates once and fills the block. Returns null on success, otherwise the reason; out is
// written only on success.
const char* parseInto(std::span<const uint8_t> in, BonesFile** out)
{
    const uint8_t* d = in.data();
    size_t size = in.size();
    if (size < BONE_HEADER_BYTES)
        return "shorter than its header";
    uint32_t rate = bytes_GetU32(d + 8), frames = bytes_GetU32(d + 12), flags = bytes_GetU32(d + 16);
    uint32_t n = bytes_GetU32(d + 20), boneOff = bytes_GetU32(d + 24), trackOff = bytes_GetU32(d + 28);
    uint32_t cueOff = bytes_GetU32(d + 32), cues = bytes_GetU32(d + 36), perKey = bytes_GetU32(d + 56);
    uint32_t keyOff = bytes_GetU32(d + 64), perCue = bytes_GetU32(d + 68);
    // Every later step divides by these.
    if (!rate || !frames || !perKey)
        return "a frame rate, frame count or frames per key of 0";
    if (cues && !perCue)
        return "cue records with 0 frames per cue";
    if (!n || n > BONE_CAPACITY)
        return "a bone count outside 1..64";
    if (!fits(boneOff, n, BONE_RECORD_BYTES, size) || !fits(trackOff, n, BONE_TRACK_BYTES, size) ||
        !fits(cueOff, cues, BONE_CUE_BYTES, size))
        return "bone records, tracks or cues past the end";
    bool positions = flags & BONE_POSITIONS;
    uint64_t posOff = uint64_t(boneOff) + uint64_t(n) * BONE_RECORD_BYTES;
    if (positions && !fits(posOff, (uint64_t(frames) + 1) * n, 12, size))
        return "position frames past the end";
    // A key stands at frame 0 and at every perKey frames after it: 40 frames with 10 per key give
    // 40 / 10 + 1 = 5 keys.
    uint32_t keys = frames / perKey + 1;
    if (!fits(keyOff, keys, BONE_KEY_BYTES, size))
        return "motion keys past the end";
    // This sum has to mirror the layout written below, padding included. Anything added to the
    // block must be counted here too, or the fill runs past the end.
    size_t total = align16(sizeof(BonesFile)) + align16(n * sizeof(BoneRecord)) + align16(n * sizeof(BoneTrack));
    for (uint32_t i = 0; i < n; i++) {
        const uint8_t* t = d + trackOff + i * BONE_TRACK_BYTES;
        uint32_t k = bytes_GetU16(t);
        // Each duration is a segment between two rotations, so k durations need k + 1 rotations of
        // 16 bytes.
        if (!fits(bytes_GetU32(t + 4), k, 2, size) || !fits(bytes_GetU32(t + 8), uint64_t(k) + 1, 16, size))
            return "a rotation track past the end";
        total += align16(k * 2) + (k + 1) * sizeof(Quaternion);
    }
    size_t posFloats = positions ? (size_t(frames) + 1) * n * 3 : 0;
    total += align16(posFloats * sizeof(float)) + keys * sizeof(MotionKey);
    if (total > 0x7FFFFFFF)
        return "too large";
    auto* block = static_cast<uint8_t*>(mem_GetMemId(uint32_t(total), 16, 0, "bonefile line: 81", BONE_ID));
    if (!block)
        return "no memory";
    // Zeroed memory also terminates the bone names, as at most 31 of their 32 characters are
    // copied.
    std::memset(block, 0, total);
    uint8_t* at = block;
    auto take = [&](size_t bytes) {
        uint8_t* p = at;
        at += align16(bytes);
        return p;
    };
    // The record sits at the start of the block, so freeing the BonesFile pointer releases its
    // bones, tracks, positions and keys as well.
    auto* bf = reinterpret_cast<BonesFile*>(take(sizeof(BonesFile)));
    *bf = {rate, frames, flags, n, perKey, perCue, cues, keys, nullptr, nullptr, nullptr, nullptr};
    bf->bones = reinterpret_cast<BoneRecord*>(take(n * sizeof(BoneRecord)));
    bf->tracks = reinterpret_cast<BoneTrack*>(take(n * sizeof(BoneTrack)));
    const char* why = nullptr;
    for (uint32_t i = 0; i < n && !why; i++) {
        const uint8_t* r = d + boneOff + i * BONE_RECORD_BYTES;
        BoneRecord& b = bf->bones[i];
        for (int c = 0; c < 31 && r[c]; c++)
            b.name[c] = static_cast<char>(std::toupper(r[c]));
        b.part = r[35];
        if (b.part >= BONE_CAPACITY)
            why = "a part index of 64 or more";
        // The file stores the parent as a file offset of its record, 0 for none. With records
        // starting at 80, the value 280 becomes (280 - 80) / 100 = bone 2; an offset between two
        // records is refused.
        uint32_t parent = bytes_GetU32(r + 44);
        b.parent = -1;
        if (i > 0 && parent) {
            if (parent < boneOff || (parent - boneOff) % BONE_RECORD_BYTES ||
                (parent - boneOff) / BONE_RECORD_BYTES >= n)
                why = "a parent that is no bone record";
            else
                b.parent = int32_t((parent - boneOff) / BONE_RECORD_BYTES);
        }
        for (int k = 0; k < 9; k++)
            b.rest[k] = f32(r + 64 + 4 * k);
    }
    for (uint32_t i = 0; i < n && !why; i++) {
        const uint8_t* t = d + trackOff + i * BONE_TRACK_BYTES;
        BoneTrack& tr = bf->tracks[i];
        tr.keyCount = bytes_GetU16(t);
        auto* dur = reinterpret_cast<uint16_t*>(take(tr.keyCount * 2));
        for (uint32_t k = 0; k < tr.keyCount; k++)
            dur[k] = static_cast<uint16_t>(bytes_GetU16(d + bytes_GetU32(t + 4) + 2 * k));
        auto* q = reinterpret_cast<Quaternion*>(at);
        at += (tr.keyCount + 1) * sizeof(Quaternion);
        const uint8_t* src = d + bytes_GetU32(t + 8);
        for (uint32_t k = 0; k <= tr.keyCount; k++)
            q[k] = {f32(src + 16 * k), f32(src + 16 * k + 4), f32(src + 16 * k + 8), f32(src + 16 * k + 12)};
        tr.durations = dur;
        tr.keys = q;
    }
    if (!why) {
        at = block + (((at - block) + 15) & ~ptrdiff_t(15));
        if (positions) {
            auto* p = reinterpret_cast<float*>(take(posFloats * sizeof(float)));
            for (size_t k = 0; k < posFloats; k++)
                p[k] = f32(d + posOff + 4 * k);
            bf->positions = p;
        }
        auto* mk = reinterpret_cast<MotionKey*>(at);
        for (uint32_t k = 0; k < keys; k++) {
            const uint8_t* s = d + keyOff + BONE_KEY_BYTES * k;
            mk[k] = {f32(s), bytes_GetU32(s + 4), f32(s + 8), f32(s + 12), f32(s + 16)};
        }
        bf->keys = mk;
    }
    if (why) {
        mem_FreeMem(block);
        return why;
    }
    *out = bf;
    return nullptr;
}

// Segment of the track at the time: false when the durations end before it.
bool trackRotation(const BonesFile* f, uint32_t i, float t, Quaternion* q)
{
    const BoneTrack& tr = f->tracks[i];
    float F = float(f->frameCount);
    uint32_t frame = uint32_t(F * t);
    uint32_t sum = 0;
    // On entry to each round sum is at most frame, so a segment of 0 frames is never chosen and
    // the division below has no zero divisor. With 30 frames, durations 10 and 20 and t = 0.5,
    // frame 15 falls in the second segment and u = (0.5 - 10/30) / (20/30) = 0.25.
    for (uint32_t k = 0; k < tr.keyCount; k++) {
        if (sum + tr.durations[k] > frame) {
            float u = (t - float(sum) / F) / (float(tr.durations[k]) / F);
            math_QuatSlerpF(&tr.keys[k], &tr.keys[k + 1], u, q);
            return true;
        }
        sum += tr.durations[k];
    }
    return false;
}

bool framePosition(const BonesFile* f, uint32_t i, float t, float out[3])
{
    if (!f->positions)
        return false;
    float p = float(f->frameCount) * t;
    uint32_t fr = uint32_t(p);
    // Frame fr + 1 is read as well. Holding fr at the last but one of the frameCount + 1 stored
    // frames keeps that read inside the table, and t = 1 then gives r = 1, the final frame.
    if (fr >= f->frameCount)
        fr = f->frameCount - 1;
    float r = p - float(fr);
    const float* a = f->positions + (size_t(fr) * f->boneCount + i) * 3;
    const float* b = a + size_t(f->boneCount) * 3;
    for (int k = 0; k < 3; k++)
        out[k] = (1 - r) * a[k] + r * b[k];
    return true;
}

// Share of the clip that passes in one update. A 60-frame clip at 30 frames a second with 62
// updates a second gives 30 / 62 / 60, about 0.008, so it lasts 124 updates. The result is 0, a
// clip standing still, while no rate is set.
float clipSpeed(const BonesFile* f)
{
    return g_pools.rate > 0 ? float(f->frameRate) / g_pools.rate / float(f->frameCount) : 0.0f;
}

// Cue record for the play's time, held within the table: at time 0.5 of 40 frames with 10 frames
// per cue it is 20 / 10 = 2. The parser refuses 0 frames per cue when there are cues, so the
// division holds.
int32_t cueIndex(const BonePlay* p)
{
    const BonesFile* f = p->bones;
    if (!f || !f->cueCount)
        return -1;
    int64_t i = int64_t(p->time * float(f->frameCount) / float(f->framesPerCue));
    return int32_t(i < 0 ? 0 : i >= f->cueCount ? f->cueCount - 1 : i);
}

void advancePlay(BoneChannel* state, BonePlay* p, bool wraps)
{
    if (!p->bones || (p->flags & BONE_FINISHED))
        return;
    p->time += p->speed;
    if (p->time < 1.0f)
        return;
    if (p->flags & BONE_LOOP) {
        // Keeping the remainder instead of restarting at 0 stops the loop from drifting. The
        // callback may replace the clip in this play, so nothing here touches p after the call.
        p->time -= 1.0f;
        if (wraps)
            g_pools.wrap(state, p->time);
    } else {
        p->flags |= BONE_FINISHED;
        // Just below 1, so the frame lookups stay on the last frame: 30 x 0.99999 truncates to
        // frame 29.
        p->time = 0.99999f;
    }
}

} // namespace

BonesFile* bonefile_Parse(std::span<const uint8_t> bytes, const char** why)
{
    BonesFile* f = nullptr;
    const char* w = parseInto(bytes, &f);
    if (why)
        *why = w;
    return f;
}

BonesFile* bonefile_LoadBonesFile(const char* name)
{
    if (!name || !file_Exists(name)) {
        errlog_Printf("bonefile_LoadBonesFile: Couldn't find %s", name ? name : "");
        return nullptr;
    }
    MemBlock<void> raw(file_LoadFileEx(name));
    if (!raw)
        return nullptr;
    const char* why = nullptr;
    // The parser copies everything it keeps, so the record does not point into raw and outlives
    // it.
    BonesFile* f =
        bonefile_Parse(std::span<const uint8_t>(static_cast<const uint8_t*>(raw.get()), file_GetLastSize()), &why);
    if (!f)
        errlog_Warn("bonefile_LoadBonesFile: %s: %s", name, why);
    return f;
}

// Can be called again: the old pools are freed first. Channels already playing keep the speed
// computed from the earlier rate until they are restarted.
void bone_InitPools(uint32_t capacity, int32_t rate, BoneWrapProc wrap)
{
    bone_FreePools();
    g_pools = {};
    g_pools.rate = float(rate);
    g_pools.capacity = capacity > BONE_CAPACITY ? BONE_CAPACITY : capacity;
    // Sized for the full 64 bones whatever capacity was asked for, because the evaluation loops
    // are bounded by BONE_CAPACITY and the clip's bone count.
    g_pools.rot = static_cast<float(*)[12]>(mem_GetMemId(BONE_CAPACITY * 48, 16, 0, "bone ln: 177", BONE_ID));
    g_pools.pos = static_cast<float(*)[3]>(mem_GetMemId(BONE_CAPACITY * 12, 16, 0, "bone ln: 178", BONE_ID));
    if (g_pools.rot)
        std::memset(g_pools.rot, 0, BONE_CAPACITY * 48);
    if (g_pools.pos)
        std::memset(g_pools.pos, 0, BONE_CAPACITY * 12);
    g_pools.wrap = wrap ? wrap : noWrap;
}

void bone_FreePools()
{
    if (g_pools.rot)
        mem_FreeMem(g_pools.rot);
    if (g_pools.pos)
        mem_FreeMem(g_pools.pos);
    // Cleared so that a second call frees nothing and the pose functions see that there is no
    // pool.
    g_pools.rot = nullptr;
    g_pools.pos = nullptr;
}

float bone_PlayRate() { return g_pools.rate; }

void bone_ClearChannel(BoneChannel* c, void* owner)
{
    *c = {};
    // 0 would be a valid cue record, so the cleared channel needs -1.
    c->cue = -1;
    c->owner = owner;
}

// Masking the flags to 16 bits also drops BONE_FINISHED, which lets a finished play run again. A
// blend in progress is left alone: channel b still replaces a when it ends.
int32_t bone_StartChannel(BoneChannel* state, BonePlay* p, BonesFile* bones, uint32_t flags, float t)
{
    uint32_t f = (flags & BONE_FLAGS_FROM_FILE) ? (bones ? bones->flags : 0) : flags;
    p->flags = f & 0xFFFF;
    p->time = t;
    p->bones = bones;
    p->speed = bones ? clipSpeed(bones) : 0.0f;
    // Read from channel a whichever play was passed, so the result describes p only when p is that
    // channel.
    state->cue = cueIndex(&state->a);
    return state->cue;
}

// Missing arguments or a length of 0 or less leave the channel as it was. Starting during another
// blend replaces b and begins again from a. With n = 8 the share of b grows by 0.125 per update.
void bone_StartBlend(BoneChannel* state, BonesFile* bones, int32_t n, uint32_t flags)
{
    if (!state || !bones || n <= 0)
        return;
    uint32_t f = (flags & BONE_FLAGS_FROM_FILE) ? bones->flags : flags;
    state->b = {bones, 0.0f, clipSpeed(bones), f & 0xFFFF};
    state->blendLeft = n;
    state->blend = 0.0f;
    state->blendStep = 1.0f / float(n);
    state->cue = cueIndex(&state->b);
}

// Hands back the previous skeleton; neither file is freed here.
BonesFile* bone_SetSkeleton(BoneChannel* state, BonesFile* skeleton)
{
    BonesFile* old = state->skeleton;
    state->skeleton = skeleton;
    return old;
}

void bone_Advance(BoneChannel* state)
{
    advancePlay(state, &state->a, true);
    // Runs after channel a, so a blend that the wrap callback starts takes its first step in this
    // same update.
    advancePlay(state, &state->b, false);
    if (state->b.bones) {
        state->blend += state->blendStep;
        if (--state->blendLeft <= 0) {
            // Channel b moves over with its time and flags, so the new clip continues where the
            // blend left it. For a blend of 8 this happens in the eighth update, when the share
            // has reached 1.
            state->a = state->b;
            state->b = {};
            state->blend = 0.0f;
            state->blendLeft = 0;
        }
    }
}

const MotionKey* bone_SampleKey(const BonePlay* p)
{
    const BonesFile* f = p->bones;
    if (!f || !f->keys)
        return nullptr;
    uint32_t frame = uint32_t(float(f->frameCount) * p->time);
    // With 40 frames and 10 per key, time 0.5 is frame 20 and gives key 2; later indexes are held
    // at the last key.
    uint32_t k = frame / f->framesPerKey;
    return &f->keys[k < f->keyCount ? k : f->keyCount - 1];
}

void bone_EvalClip(const BonesFile* f, float t)
{
    if (!f || !g_pools.rot || !g_pools.pos)
        return;
    for (uint32_t i = 0; i < f->boneCount && i < BONE_CAPACITY; i++) {
        Quaternion q;
        // A bone whose track has ended keeps the rotation and position of the previous evaluation.
        if (!trackRotation(f, i, t, &q))
            continue;
        math_QuatToMatrix3F(&q, g_pools.rot[i]);
        framePosition(f, i, t, g_pools.pos[i]);
    }
}

void bone_EvalBlend(BoneChannel* state, const BonePlay* b, float factor)
{
    const BonesFile* fa = state->a.bones;
    const BonesFile* fb = b->bones;
    if (!fa || !fb || !g_pools.rot || !g_pools.pos)
        return;
    // Only bones present in both clips are mixed; the scratch entries above that count stay as
    // they were.
    uint32_t n = fa->boneCount < fb->boneCount ? fa->boneCount : fb->boneCount;
    for (uint32_t i = 0; i < n; i++) {
        Quaternion qa, qb, q;
        if (!trackRotation(fa, i, state->a.time, &qa) || !trackRotation(fb, i, b->time, &qb))
            continue;
        math_QuatSlerpF(&qa, &qb, factor, &q);
        math_QuatToMatrix3F(&q, g_pools.rot[i]);
        float pa[3], pb[3];
        bool ha = framePosition(fa, i, state->a.time, pa), hb = framePosition(fb, i, b->time, pb);
        for (int k = 0; k < 3; k++) {
            // When one clip lacks positions, the other's are used in full rather than scaled by
            // the factor.
            if (ha && hb)
                g_pools.pos[i][k] = (1 - factor) * pa[k] + factor * pb[k];
            else if (ha)
                g_pools.pos[i][k] = pa[k];
            else if (hb)
                g_pools.pos[i][k] = pb[k];
        }
    }
}

// The index is not checked: it has to be within 0..63. Null means the pools do not exist.
const float* bone_ScratchRotation(int32_t i) { return g_pools.rot ? g_pools.rot[i] : nullptr; }
const float* bone_ScratchPosition(int32_t i) { return g_pools.pos ? g_pools.pos[i] : nullptr; }

int32_t bone_GetPose(BoneChannel* state, float out[BONE_CAPACITY][16])
{
    if (state->b.bones)
        bone_EvalBlend(state, &state->b, state->blend);
    else
        bone_EvalClip(state->a.bones, state->a.time);
    // The skeleton sets the number of bones written, so one with more bones than the clip also
    // outputs scratch entries that this evaluation did not fill.
    const BonesFile* sk = state->skeleton ? state->skeleton : state->a.bones;
    if (!sk || !g_pools.rot)
        return 0;
    for (uint32_t i = 0; i < sk->boneCount && i < BONE_CAPACITY; i++) {
        float rt[9], m[9], t[9];
        math_Matrix3TransposeF(sk->bones[i].rest, rt);
        // The transposed rest orientation is its inverse, so a bone posed exactly in its rest
        // orientation comes out as the identity.
        math_Matrix3MultiplyF(rt, g_pools.rot[i], m);
        math_Matrix3TransposeF(m, t);
        float* o = out[i];
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++)
                o[r * 4 + c] = t[r * 3 + c];
            o[r * 4 + 3] = 0.0f;
        }
        o[12] = o[13] = o[14] = 0.0f;
        o[15] = 1.0f;
        // The skeleton's flag decides this, not the flag of the clip being played.
        if (sk->flags & BONE_POSITIONS) {
            o[12] = g_pools.pos[i][0];
            o[13] = g_pools.pos[i][1];
            o[14] = g_pools.pos[i][2];
        }
    }
    return int32_t(sk->boneCount);
}
