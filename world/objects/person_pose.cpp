/*
 * Poses a person's model nodes from its animation bones and its angles, and derives world
 * placements of attachment and weapon points from the result. buildBody first makes five body
 * matrices from the current angles, the earlier ones in prevPos and the side lean.
 * objclass_PoseSkeletonPart then multiplies each node's local turn by one of them and hangs the
 * node on its parent through objclass_PivotNode, which works only when parents are finished before
 * their children. The placement functions pose the nodes again on the stack and convert the one
 * they need to fixed point.
 */
#include "world/objects/person_pose.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "render/models/model.h"
#include "world/anim/animmap.h"
#include "world/classes/mount.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/player/person_input.h"
#include "world/player/player.h"
#include "world/weapons/acttab.h"
#include "world/weapons/weapon.h"

#include <algorithm>
#include <cstring>

namespace {

enum Body { HIPS, SPINE1, SPINE2, UPPER, HEAD, BODY_COUNT };

// Body matrix of each node of the person skeleton; nodes 17 and up are the hips'.
constexpr uint8_t kNodeBody[17] = {HIPS,  SPINE1, SPINE2, UPPER, UPPER, UPPER, UPPER, HIPS, HIPS,
                                   UPPER, UPPER,  HIPS,   HIPS,  UPPER, HEAD,  UPPER, UPPER};

int32_t nodeBody(int32_t n) { return n < 17 ? int32_t(kNodeBody[n]) : int32_t(HIPS); }

// Angle arithmetic as BinAngles: differences are signed, halvings arithmetic shifts.
int32_t diff(BinAngle a, BinAngle b) { return static_cast<int32_t>(a - b); }
// Angles are unsigned and wrap, so a negative d turns backwards. With diff, 0x10000000 against
// 0xF0000000 gives +0x20000000, the short way round through zero.
BinAngle add(BinAngle a, int32_t d) { return a + static_cast<BinAngle>(d); }

// The body matrices share the person's position and differ only in their angles, so the
// translation of a finished node is already in world space.
void bodyMatrix(D3DMATRIX* out, const dcb* p, BinAngle yaw, BinAngle pitch, BinAngle roll)
{
    Placement pl{p->pos.pos, {yaw, pitch, roll}};
    math_PlacementToD3DMatrix(out, &pl);
}

// Fills the five body matrices and, when asked, the view. Y and P are the prevPos yaw and pitch
// that the hips follow; y0 and p0 are the current ones that the head follows.
void buildBody(D3DMATRIX body[BODY_COUNT], D3DMATRIX* view, const dcb* p)
{
    const BinAngle y0 = p->pos.ang[0], p0 = p->pos.ang[1];
    const BinAngle Y = p->prevPos.ang[0], P = p->prevPos.ang[1];
    const BinAngle A = p->prevPos.ang[2];
    const BinAngle halfA = A >> 1; // the aim offset is halved unsigned
    const int32_t L = static_cast<int32_t>(person_SideLean(p));
    const int32_t state = p->anim ? p->anim->current : 0;
    const BinAngle R = (state == 155 || state == 156) ? 0 : p->pos.ang[2];
    const bool uses = p->used && p->hp > 0;
    const bool crouch = (person_StateWord(p) & 0x20) != 0;
    const bool climb = (p->flags & 0x400000) != 0;

    bodyMatrix(&body[HEAD], p, y0, p0, add(R, L >> 1));
    bodyMatrix(&body[HIPS], p, Y, P, R);
    if (uses) {
        bodyMatrix(&body[UPPER], p, add(Y, -(diff(y0, Y) >> 2)), add(halfA + P, -(diff(p0, P) >> 1)), add(R, L));
        bodyMatrix(&body[SPINE2], p, add(Y, -(diff(y0, Y) >> 3)), halfA + P, add(R, L >> 1));
        body[SPINE1] = body[HIPS];
    } else {
        // The upper body stands three quarters of the way from the hips' yaw to the current one:
        // with Y = 0 and y0 = 0x40000000 the difference -0x40000000 shifts to -0x10000000, giving
        // 0x30000000. SPINE1 below takes half, 0x20000000.
        bodyMatrix(&body[UPPER], p, add(y0, diff(Y, y0) >> 2), p0 + A, add(R, L));
        if (!crouch && !climb)
            bodyMatrix(&body[SPINE1], p, add(y0, diff(Y, y0) >> 1), add(halfA + P, diff(p0, P) >> 2), add(R, L >> 1));
        body[SPINE2] = body[UPPER];
    }
    // The view is copied before the climbing case replaces UPPER with the hips, so it keeps the
    // upper body's own angles.
    if (view)
        *view = body[UPPER];
    // This also gives SPINE1 its first value for a crouching or climbing person in the branch
    // above, which leaves it unset.
    if (crouch || climb)
        body[SPINE1] = body[SPINE2] = body[HIPS];
    if (climb)
        body[UPPER] = body[HIPS];
}

} // namespace

// Maps the pivot to the point where the parent's matrix carries it: a model point x becomes (x -
// pivot) * turn + carried. The parent's matrix must be finished; a node that is its own parent
// stays where it was.
void objclass_PivotNode(D3DMATRIX* nodes, const RenderPart* mesh, int32_t n)
{
    const float* pv = pose_NodePivot(mesh, n);
    const int32_t q = pose_NodeParent(mesh, n);
    float carried[3];
    math_TransformPointF(&nodes[q], pv, carried);
    D3DMATRIX m = nodes[n];
    // The old translation is dropped because the carried pivot supplies the new one.
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    D3DMATRIX t;
    math_MatrixTranslationF(&t, -pv[0], -pv[1], -pv[2]);
    D3DMATRIX r = *math_MatrixMultiplyF(&t, &m);
    r.m[3][0] += carried[0];
    r.m[3][1] += carried[1];
    r.m[3][2] += carried[2];
    r.m[0][3] = m.m[0][3];
    r.m[1][3] = m.m[1][3];
    r.m[2][3] = m.m[2][3];
    r.m[3][3] = m.m[3][3];
    nodes[n] = r;
}

// Without a mesh no node is written, but the view is still filled. A null person leaves both
// outputs untouched. Otherwise out needs room for the mesh's node count, up to 64.
void objclass_PoseSkeletonPart(D3DMATRIX* out, dcb* p, const RenderPart* mesh, D3DMATRIX* view)
{
    if (!p)
        return;
    if (!mesh && p->model)
        mesh = p->model->header.parts[0];
    const int32_t nodes = mesh ? std::clamp(mesh->groupCount, 0, POSE_MAX_PARTS) : 0;
    bone_SetChannels(p);
    float bones[BONE_CAPACITY][16];
    int32_t boneCount = p->anim ? bone_GetPose(&p->anim->channel, bones) : 0;
    boneCount = std::clamp(boneCount, 0, nodes);
    for (int32_t b = 0; b < boneCount; ++b) {
        // O = F S^T F with F = diag(-1, 1, 1): the bone's axes into the model's.
        D3DMATRIX& o = out[b];
        // Transposes the bone and negates entries with exactly one index 0: o[0][1] is
        // -bones[b][4], while o[1][2] is +bones[b][9]. The bone's translation is not used, since
        // the pivots place the nodes.
        for (int32_t i = 0; i < 3; ++i) {
            for (int32_t j = 0; j < 3; ++j)
                o.m[i][j] = bones[b][j * 4 + i] * ((i == 0) != (j == 0) ? -1.0f : 1.0f);
            o.m[i][3] = 0.0f;
            o.m[3][i] = 0.0f;
        }
        o.m[3][3] = 1.0f;
    }
    D3DMATRIX body[BODY_COUNT];
    buildBody(body, view, p);
    for (int32_t n = boneCount; n < nodes; ++n)
        math_MatrixIdentityF(&out[n]);
    for (int32_t n = 0; n < nodes; ++n) {
        // Only the first node past the bones can take this path: with 17 bones it is node 17.
        // Being above 14, it finds node 14 finished; later nodes take the hips' matrix.
        if (n == boneCount && n > 14) {
            // A part carried by the head: node 14's finished matrix, on models that have that node.
            out[n] = out[14];
        } else {
            // A zero turn collapses the broken part to one point. After the pivot step this is the
            // parent's carried pivot, and children hung on the part gather there too.
            if (pose_PartBit(p->brokenParts, n)) {
                std::memset(&out[n], 0, sizeof out[n]);
                out[n].m[3][3] = 1.0f;
            }
            out[n] = *math_MatrixMultiplyF(&out[n], &body[nodeBody(n)]);
        }
        // Done inside the loop, since later nodes read this matrix as their parent's.
        objclass_PivotNode(out, mesh, n);
    }
}

void objclass_PoseSkeleton(D3DMATRIX* out, dcb* person, D3DMATRIX* view)
{
    objclass_PoseSkeletonPart(out, person, nullptr, view);
}

// The person's placement is written first, so the early returns leave it as the result. On success
// only the position changes; the angles stay the person's.
void objclass_AttachPointPlacement(Placement* out, dcb* p, uint8_t n)
{
    if (!out || !p)
        return;
    *out = p->pos;
    const ModelRecord* model = p->model;
    if (n == 0 || !model || !model->header.points || n > model->header.pointCount || !model->header.parts[0])
        return;
    const ModelPoint& point = model->header.points[n - 1];
    const RenderPart* mesh = model->header.parts[0];
    const int32_t node = point.group < 0 ? 0 : point.group;
    // Matrices past the mesh's node count are not filled, so a point on such a node must not be
    // looked up.
    if (node >= std::min(mesh->groupCount, static_cast<int32_t>(POSE_MAX_PARTS)))
        return;
    D3DMATRIX nodes[POSE_MAX_PARTS];
    objclass_PoseSkeletonPart(nodes, p, mesh, nullptr);
    GameMatrix g;
    math_D3DToGameMatrix(&g, &nodes[node]);
    const GameVector at{point.pos[0], point.pos[1], point.pos[2]};
    math_TransformVector(&g, &at, &out->pos);
}

bool objclass_ReattachWeaponHand(D3DMATRIX* nodes, const RenderPart* mesh)
{
    // The hand and its chain exist only on models with the whole skeleton.
    if (!nodes || !mesh || std::min(mesh->groupCount, static_cast<int32_t>(POSE_MAX_PARTS)) <= 16)
        return false;
    // A node is put back relative to its parent, so the order runs up to the hand, 16, last.
    for (int32_t n : {1, 2, 3, 5, 9, 16})
        pose_ReattachNode(nodes, mesh, n);
    return true;
}

int32_t objclass_PoseMeshParts(D3DMATRIX* out, const D3DMATRIX* matrix, const RenderPart* mesh, AnimState* state)
{
    const int32_t n = mesh ? std::clamp(mesh->groupCount, 0, static_cast<int32_t>(POSE_MAX_PARTS)) : 0;
    uint32_t parents[POSE_MAX_PARTS];
    float pivots[POSE_MAX_PARTS][3];
    for (int32_t i = 0; i < n; ++i) {
        parents[i] = static_cast<uint32_t>(pose_NodeParent(mesh, i));
        std::memcpy(pivots[i], pose_NodePivot(mesh, i), sizeof pivots[i]);
    }
    const AnimPartTable table{n, parents, pivots};
    float parts[POSE_MAX_PARTS][16];
    // Without a state no part counts as posed, and each one takes the plain matrix.
    const int32_t posed = state && n ? std::clamp(animmap_PoseParts(state, parts, &table), 0, n) : 0;
    for (int32_t i = 0; i < n; ++i) {
        D3DMATRIX m;
        if (i < posed)
            std::memcpy(&m, parts[i], sizeof m);
        else
            math_MatrixIdentityF(&m);
        out[i] = *math_MatrixMultiplyF(&m, matrix);
    }
    return n;
}

int32_t objclass_PoseModelParts(D3DMATRIX* out, const D3DMATRIX* matrix, const ModelRecord* model, AnimState* state)
{
    return objclass_PoseMeshParts(out, matrix, model ? model->header.parts[0] : nullptr, state);
}

// A used object with ATTR_EWEAP decides the result before weaponModel is looked at. A person
// without a model goes the weapon-model way even when weaponModel is 0.
void objclass_WeaponPointPlacement(dcb* o, const Action* action, GameMatrix* matrix, Placement* out,
                                   int32_t weaponModel)
{
    if (!o || !out)
        return;
    *out = Placement{};
    const int32_t point = action ? action->userPoint1st : 0;
    if (o->used && o->used->itemDef && (o->used->itemDef->attrib & ATTR_EWEAP)) {
        ewep_GunPointPlacement(out, nullptr, matrix, o->used, nullptr, nullptr);
        return;
    }
    D3DMATRIX m;
    if (!weaponModel && o->model) {
        const RenderPart* mesh = o->model->header.parts[0];
        D3DMATRIX nodes[POSE_MAX_PARTS];
        objclass_PoseSkeletonPart(nodes, o, mesh, nullptr);
        // The direction comes from yaw and pitch alone, without roll or the hand's animated turn;
        // the hand supplies just the position written into row 3 below.
        const Placement aim{{0, 0, 0}, {o->pos.ang[0], o->pos.ang[1], 0}};
        math_PlacementToD3DMatrix(&m, &aim);
        const float grip[3] = {-0.025f, -0.05f, 0.0f};
        float at[3];
        if (objclass_ReattachWeaponHand(nodes, mesh))
            math_TransformPointF(&nodes[16], grip, at);
        else
            math_TransformPointF(&nodes[0], grip, at); // no hand: the body's own node
        m.m[3][0] = at[0];
        m.m[3][1] = at[1];
        m.m[3][2] = at[2];
    } else {
        const WeaponDef* def = o->weapon ? o->weapon->def : nullptr;
        // The player's first-person weapon sits where its view places it; others hold theirs at the body.
        if (o == obj_Player) {
            // Must run before weaponPlace is read. The body's position is then added to that
            // placement.
            player_PlaceWeaponModel();
            Placement at = player_State.weaponPlace;
            at.pos = {at.pos.x + o->pos.pos.x, at.pos.y + o->pos.pos.y, at.pos.z + o->pos.pos.z};
            math_PlacementToD3DMatrix(&m, &at);
        } else {
            math_PlacementToD3DMatrix(&m, &o->pos);
        }
        if (def && def->gfx1) {
            D3DMATRIX parts[POSE_MAX_PARTS];
            const int32_t n = objclass_PoseModelParts(parts, &m, def->gfx1, def->animObject);
            // User points count from 1: point 2 takes parts[1]. Zero or a number past the parts
            // keeps the whole weapon's matrix.
            if (point >= 1 && point <= n)
                m = parts[point - 1];
        }
    }
    GameMatrix g;
    math_D3DToGameMatrix(&g, &m);
    math_MatrixToAngles(out, &g);
    if (matrix)
        *matrix = g;
}
