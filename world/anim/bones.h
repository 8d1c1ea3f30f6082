#pragma once
// Bones files (one skeletal clip each) and the channel record that plays one
// clip, or two with a cross-blend, on a skeleton. A file is read whole and
// turned into records of its own with every offset and count checked; the
// pose is evaluated into one shared scratch pose (64 bones), valid until the
// next evaluation. Main thread only.
#include "foundation/math/fmath.h"

#include <cstdint>
#include <span>

constexpr int32_t BONE_CAPACITY = 64;
constexpr uint32_t BONE_FLAGS_FROM_FILE = 0x1000;
constexpr uint32_t BONE_LOOP = 0x1;
constexpr uint32_t BONE_POSITIONS = 0x2;
constexpr uint32_t BONE_FINISHED = 0x10000;
constexpr uint32_t BONE_HEADER_BYTES = 80, BONE_RECORD_BYTES = 100, BONE_TRACK_BYTES = 12;
constexpr uint32_t BONE_KEY_BYTES = 20, BONE_CUE_BYTES = 8;

struct BoneRecord {
    char name[32];  // upper case
    uint8_t part;   // model part the bone drives (below 64)
    int32_t parent; // bone index, -1 = none (always for the first)
    float rest[9];  // rest orientation, row-major
};
struct BoneTrack {
    uint32_t keyCount;
    const uint16_t* durations; // keyCount, in frames
    const Quaternion* keys;    // keyCount + 1
};
struct MotionKey {
    float sideways;
    uint32_t events;
    float forward, height, step;
};
struct BonesFile {
    uint32_t frameRate, frameCount, flags, boneCount;
    uint32_t framesPerKey, framesPerCue, cueCount, keyCount;
    BoneRecord* bones;
    BoneTrack* tracks;
    const float* positions; // (frameCount + 1) x boneCount x 3 with BONE_POSITIONS, else none
    const MotionKey* keys;
};

struct BonePlay {
    BonesFile* bones;
    float time, speed; // 0..1 over the clip; time per update
    uint32_t flags;    // low 16 bits from the file or the caller; BONE_FINISHED
};
struct BoneChannel {
    BonePlay a, b; // b plays only during a blend
    int32_t blendLeft;
    float blend, blendStep; // share of b
    BonesFile* skeleton;    // rest orientations and bone count of the pose; none = a's
    int32_t cue;            // cue record of the newest channel's time; -1 = none
    void* owner;            // handed to the wrap callback
};
// Called when a looping channel a wraps: 1 when it started another clip.
using BoneWrapProc = int32_t (*)(BoneChannel* channel, float time);

// Reads a bones file: the record (one block, freed with mem_FreeMem), or none
// (a missing file is reported to the error log, a damaged one to the warnings).
BonesFile* bonefile_LoadBonesFile(const char* name);
// The same from bytes in memory; why (optional) names what is wrong.
BonesFile* bonefile_Parse(std::span<const uint8_t> bytes, const char** why);

void bone_InitPools(uint32_t capacity, int32_t updatesPerSecond, BoneWrapProc wrap);
void bone_FreePools();
float bone_PlayRate();
void bone_ClearChannel(BoneChannel* channel, void* owner);
// Restarts play (channel a of the state): flags with BONE_FLAGS_FROM_FILE take
// the file's. Result: the cue index set.
int32_t bone_StartChannel(BoneChannel* state, BonePlay* play, BonesFile* bones, uint32_t flags, float time);
// Channel b plays the file from 0 while the blend runs for n updates.
void bone_StartBlend(BoneChannel* state, BonesFile* bones, int32_t updates, uint32_t flags);
BonesFile* bone_SetSkeleton(BoneChannel* state, BonesFile* skeleton);
// One update of play: times, wraps (a only calls the wrap callback), the blend.
void bone_Advance(BoneChannel* state);
// The motion key of the play's time (none for a channel without a file).
const MotionKey* bone_SampleKey(const BonePlay* play);
void bone_EvalClip(const BonesFile* bones, float time);
void bone_EvalBlend(BoneChannel* state, const BonePlay* b, float factor);
// The scratch pose: rotation (row-major 3x3) and position of bone i.
const float* bone_ScratchRotation(int32_t i);
const float* bone_ScratchPosition(int32_t i);
// Bone matrices of the pose; the number of bones of the skeleton.
int32_t bone_GetPose(BoneChannel* state, float out[BONE_CAPACITY][16]);

// A model's part table for the pose: parents come before their children.
struct AnimPartTable {
    int32_t count;
    const uint32_t* parent;  // part index of each part's parent
    const float (*pivot)[3]; // Direct3D axes
};
// The same with the pivots as game vectors; a part turns about its parent's pivot.
struct AnimPartTableFixed {
    int32_t count;
    const uint32_t* parent;
    const GameVector* pivot;
};
struct AnimState;
// Part matrices of the state's pose: the number of bones mapped.
int32_t animmap_PoseParts(AnimState* state, float out[][16], const AnimPartTable* model);
int32_t animmap_PosePartsFixed(AnimState* state, float out[][16], const AnimPartTableFixed* model);
