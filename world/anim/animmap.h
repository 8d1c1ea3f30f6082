#pragma once
// Animation maps: for one kind of model, which bones files play each animation
// id (".adm" text files, lines of an animation name and its bones files), and
// the per-object animation states that play, blend, queue and cycle those
// clips. Objects of one map share its slots, so every start of an animation
// advances the shared ring of variants. Main thread only.
//
// Order of use: animmap_Init at mission start; per animated item and object
// animmap_Load, animmap_PrepareModel, animmap_AttachDcb; every update the
// behaviour writes the requested id and calls animmap_UpdateDcb;
// animmap_DetachDcb when the object is freed; animmap_FreeAll at the end.
#include "world/anim/bones.h"

#include <cstdint>

struct dcb;
struct ModelRecord;
struct DefTokens;

using AnimId = int32_t; // 0..255; -1 = no such animation
constexpr int32_t ANIM_SLOTS = 256;
constexpr int32_t ANIM_NAME_SIZE = 64;
constexpr int32_t ANIM_BLEND_UPDATES = 8;

struct AnimClip {
    char name[ANIM_NAME_SIZE]; // the bones file, extension ".bad"
    BonesFile* bones;          // shared between clips of the same name
    AnimClip* next;            // ring of the variants of one animation
};

struct AnimState {
    BoneChannel channel; // owner = the state
    dcb* object;         // none for a weapon model
    AnimId current;
    int32_t lastHeight; // body height of the previous update; 0 = none yet
    BonesFile* bones;
    AnimClip* clip;
    AnimClip** slots; // its map's
    AnimState* next;  // next state of the same map
};

struct AnimMap {
    char name[ANIM_NAME_SIZE];
    uint32_t clipCount;
    AnimClip* slots[ANIM_SLOTS];
    AnimState* states;
    AnimMap* next;
};

// One update's motion: forward, sideways, vertical change, body height, step allowance.
struct AnimMotion {
    int32_t forward, sideways, vertical, height, step;
};

// Event bits of the key the last animmap_UpdateDcb sampled (0 when the clip had finished).
extern uint32_t animmap_LastEvent;

// Name of the display table ("?unlisted?" when the id has none).
const char* animmap_IdToName(AnimId id);
// Case-insensitive; -1 for an unknown, missing or empty name.
AnimId animmap_NameToId(const char* name);

// Bone pools, the root and the failsafe bones "failsafe.bad"; at a later call
// every state restarts on its map's slot-0 clip.
void animmap_Init();
// Frees every map, clip, bones file and state, the failsafe bones and the pools.
void animmap_FreeAll();
// Loads the ".adm" map (the name's last extension is replaced), unscrambled
// with key, and makes its state current (also in out when given). Result: 0
// after a complete read; 1 when a map of that name is already known (its state
// becomes current); -1 when the file is missing (the map then holds the
// failsafe clip as animation 0), and without animmap_Init or a name; 2 when the
// reader had no buffer.
int32_t animmap_Load(const char* name, uint32_t key, AnimState** out);
// Marks the model's parts as posed by bones and resolves its pose callbacks.
void animmap_PrepareModel(ModelRecord* model);
// Binds the object to the current map: its own state, started on animation 0.
// Without a map, or a map without animation 0, the object gets no state.
void animmap_AttachDcb(dcb* object);
// Frees the object's state (its anim becomes none).
void animmap_DetachDcb(dcb* object);
// One update: switch, queue, advance and sample.
void animmap_UpdateDcb(AnimMotion* out, AnimState* state, dcb* object);
// Advances the channels without motion (weapon models).
void animmap_Advance(AnimState* state);
// Switches at once, no blend; id 0 does nothing.
void animmap_SetAnim(AnimState* state, AnimId id);
// The wrap callback: 1 when another variant was started.
int32_t animmap_NextVariant(BoneChannel* channel, float time);

// The loader's steps: line callback, clip lookup and slot insertion.
int32_t animmap_ParseLine(DefTokens* tokens, int32_t line);
AnimClip* animmap_FindClip(const char* token);
void animmap_AddClip(AnimClip* clip, AnimState* state, AnimId id);

// The maps loaded (newest first) and their count; none before animmap_Init.
AnimMap* animmap_FirstMap();
int32_t animmap_MapCount();
// The state of the last animmap_Load.
AnimState* animmap_Current();
BonesFile* animmap_Failsafe();
