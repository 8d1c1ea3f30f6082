#pragma once
// What a moving round touches during one update: the nearest bone of a person,
// the nearest face of an object's model, the first face of any model near a
// segment, and the crossing of the water level. All integer, 64-bit products.
// The caller zeroes a RoundRay, fills the segment and the objects to skip
// (ray_InitRound does both), and the tests fill the hit. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct ModelRecord;
struct CollisionPart;

struct RoundRay {
    GameVector start, end;
    GameVector direction; // unit length
    Fixed16 length;
    GameVector boxMin, boxMax; // per axis the smaller and larger end
    dcb* skip[3];              // first, second and third object to skip; none = 0
    uint32_t faceFlags;        // of the hit face
    uint32_t surface;          // of the hit face, 0..255
    uint32_t unused[5];
    uint32_t hit;        // 1 when a hit was found
    Fixed16 hitDistance; // along the direction from the start; the length before a test
    uint32_t hitIndex;   // of the hit object in the array tested (pool 0 for persons)
    uint32_t hitNode;    // node (bone) of the hit
    uint32_t hitFace;    // face within its node
};

enum : uint32_t {
    FACE_TWOSIDED = 0x1,
    FACE_NOROUNDS = 0x2, // left out by round_RayHitsObjects
    FACE_FRONTONLY = 0x800,
    FACE_IGNORED = 0x100, // left out by every face test
};

// Zeroes the record and fills the segment from start to end with the unit
// direction and length given (the round's step); the box from the two ends.
void ray_InitRound(RoundRay* ray, const GameVector* start, const GameVector* end, const GameVector* direction,
                   Fixed16 length);

// 1 when no person of pool 0 was hit, 0 when one was (the nearest bone).
int32_t ray_HitPersons(RoundRay* ray, Fixed16 extraRadius);
// 1 when nothing was hit, 0 on a hit: the nearest face over count records.
// With loose non-zero, one-sided faces count from both sides unless they have 0x800.
int32_t ray_HitModels(dcb* objects, int32_t count, RoundRay* ray, int32_t loose);
// The same with a 128-unit x/y pre-box and the unscaled model radius; two-sided
// faces from both sides and the others from the front, or every face from both sides.
int32_t ray_HitModelsOneSided(dcb* objects, int32_t count, RoundRay* ray);
int32_t ray_HitModelsAnySide(dcb* objects, int32_t count, RoundRay* ray);
// 1 when nothing was hit; 0 at the first face found (not the nearest).
int32_t round_RayHitsObjects(dcb* objects, int32_t count, RoundRay* ray);
// 0 with the hit distance set when the segment crosses the water level
// strictly (an end on the level does not cross), else 1.
int32_t ray_HitWaterLevel(RoundRay* ray);

// ---- node geometry shared with the impacts

enum : int32_t { RAY_MAX_NODES = 64 };
enum : uint32_t { RAYNODE_LEFTOUT = 0x3 };

struct RayNode {
    GameMatrix matrix; // node space to world
    uint32_t flags;    // low two bits: the tests leave the node out
};

// The model the object shows: its husk model when the husk is shown and it has one.
const ModelRecord* ray_ShownModel(const dcb* object);
// One world matrix per collision node of the shown model: the part matrices of
// the model's pose class when it is bound to one (its hidden parts left out), else
// persons posed by their skeleton and other objects by their placement; the node
// count, 0 when the model gives none.
int32_t ray_NodeMatrices(dcb* object, const ModelRecord* model, RayNode* out);
// The node frames of one object for the model tests: a node past those given (or
// of a model that gives none) moves with the object's world matrix.
struct RayFrames {
    RayNode node[RAY_MAX_NODES];
    int32_t count;
    GameMatrix world;
    const GameMatrix& matrix(int32_t n) const { return n >= 0 && n < count ? node[n].matrix : world; }
    bool hidden(const dcb* object, int32_t n) const;
};
void ray_GetFrames(dcb* object, const ModelRecord* model, RayFrames* out);
// A segment brought into one node's space by the node's inverse matrix: its ends,
// its direction and the box of its ends.
struct LocalSegment {
    GameVector start, end, dir;
    int32_t lo[3], hi[3];
};
void ray_ToNodeSpace(const GameMatrix* inverse, const GameVector& start, const GameVector& end,
                     const GameVector& direction, LocalSegment* out);
// Centre (middle of the node's vertex box, node space) and radius (the
// approximate half diagonal); false for a node without vertices.
bool ray_NodeSphere(const CollisionPart* part, int32_t node, GameVector* centre, Fixed16* radius);
// A node that breaks like glass: one of its faces has the glass surface (15).
bool ray_NodeBreakable(const CollisionPart* part, int32_t node);
