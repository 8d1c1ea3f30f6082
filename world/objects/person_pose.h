#pragma once
// A person's skeleton pose: the animation's bone rotations give each model
// node its local turn, and the person's own angles turn the body in pieces
// (hips, two spine nodes, upper body, head), each following the view at its
// own rate. Results are float node matrices for drawing, and world
// placements of attachment points. Everything is recomputed per call, on the
// stack. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct Action;
struct AnimState;
struct GameMatrix;
struct ModelRecord;
struct dcb;
struct RenderPart;

// Node matrices (one per node of the mesh, at most 64) of the person posed by
// its animation state; the view matrix when asked for. The mesh defaults to
// the model's first LOD.
void objclass_PoseSkeletonPart(D3DMATRIX* out, dcb* person, const RenderPart* mesh, D3DMATRIX* view);
void objclass_PoseSkeleton(D3DMATRIX* out, dcb* person, D3DMATRIX* view);
// Re-centres node n on its pivot, hung where its parent carries that pivot.
void objclass_PivotNode(D3DMATRIX* nodes, const RenderPart* mesh, int32_t n);
// World placement of the person's attachment point n (1-based) with the
// person's own angles; the person's own placement for 0, a model without
// points or a number past its points.
void objclass_AttachPointPlacement(Placement* out, dcb* person, uint8_t n);

// The weapon hand of posed node matrices: nodes 1, 2, 3, 5, 9 and 16 put
// back at their rest offsets from their parents, so that node 16 carries the
// hand's own space. False (nodes untouched) for a mesh without node 16.
bool objclass_ReattachWeaponHand(D3DMATRIX* nodes, const RenderPart* mesh);
// Part matrices of the model's first LOD posed by the animation state (none:
// nothing posed) and placed by the matrix; parts past the posed ones take the
// matrix alone. The part count (at most 64).
int32_t objclass_PoseModelParts(D3DMATRIX* out, const D3DMATRIX* matrix, const ModelRecord* model, AnimState* state);
// The same for one mesh (the fast skeleton's LOD).
int32_t objclass_PoseMeshParts(D3DMATRIX* out, const D3DMATRIX* matrix, const RenderPart* mesh, AnimState* state);
// Where the action's user point is in the world: the weapon hand of the posed
// body (weaponModel 0), else the point's part of the current weapon's
// first-person model. The world matrix and the placement (position and angles).
void objclass_WeaponPointPlacement(dcb* object, const Action* action, GameMatrix* matrix, Placement* out,
                                   int32_t weaponModel);
