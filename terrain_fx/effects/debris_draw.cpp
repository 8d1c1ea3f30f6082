/*
 * Picks the debris pieces near and inside a view, then draws them with a detail level chosen from
 * their projected size. debris_CollectVisible fills one shared list and debris_DrawVisible walks
 * it, so the two must run in that order for each view. A piece with its own draw function, such as
 * debris_DrawPart for loose parts, is handed to it; the others are drawn here from their placement
 * and hidden-node mask. Both ways end in the same node drawing.
 */
#include "terrain_fx/effects/debris_draw.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/text/config.h"
#include "render/models/model.h"
#include "render/world/gsys_draw.h"
#include "render/world/render.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/sky/sky.h"
#include "world/view/view.h"

#include <cstdlib>

namespace {

DebrisVisible g_visible[debris_MaxVisible];
int32_t g_visibleCount = 0;

// Every node of the level's mesh at the world matrix, the hidden ones with a zero last element.
void drawNodes(const RenderPart* mesh, const D3DMATRIX& world, uint64_t hidden)
{
    // One static buffer, refilled in full on each call whatever the mesh's node count.
    static D3DMATRIX nodes[GSYS_MAX_NODES];
    for (int32_t i = 0; i < GSYS_MAX_NODES; ++i) {
        nodes[i] = world;
        // The mask is 64 bits wide: nodes 32 and up hide as well as the first ones.
        if (hidden >> i & 1u)
            nodes[i].m[3][3] = 0.0f;
    }
    gsys_DrawModel(mesh, nodes);
}

const RenderPart* meshOf(const DebrisPiece* p, int lod)
{
    // Gives null for a missing model or a level out of range; the level's own entry may be null
    // too, so callers test the result.
    if (!p->model || lod < 0 || lod >= MODEL_MAX_LODS)
        return nullptr;
    return p->model->header.parts[lod];
}

// The world matrix that turns the placement about a node's pivot (none: about the origin).
D3DMATRIX pivotedMatrix(const D3DMATRIX& placed, const RenderPart* mesh, int32_t node)
{
    // A node that the mesh does not have leaves the placement unchanged.
    if (node < 0 || node >= mesh->groupCount || !mesh->groups)
        return placed;
    const float* pv = mesh->groups[node].pivot;
    D3DMATRIX t;
    // The pivot is moved to the origin before the placement is applied. Without this a lone part
    // would swing around the model's origin instead of tumbling about its own pivot.
    math_MatrixTranslationF(&t, -pv[0], -pv[1], -pv[2]);
    return *math_MatrixMultiplyF(&t, &placed);
}

} // namespace

void debris_CollectVisible(ViewRecord* view)
{
    g_visibleCount = 0;
    if (!view)
        return;
    const DebrisPiece* pieces = debris_Pieces();
    // 64-bit, because radius plus fog distance, or the gap between two positions, can exceed 32
    // bits.
    const int64_t fog = sky_FogDistance;
    for (int32_t i = 0; i < debris_PieceCount && g_visibleCount < debris_MaxVisible; ++i) {
        DebrisPiece* p = const_cast<DebrisPiece*>(&pieces[i]);
        if (!p->model)
            continue;
        const int64_t reach = int64_t(p->radius) + fog;
        // A cheap test on each axis by itself, a square around the camera, made before the
        // costlier transform and cull.
        if (std::llabs(int64_t(p->place.pos.x) - view->pos.x) > reach ||
            std::llabs(int64_t(p->place.pos.y) - view->pos.y) > reach)
            continue;
        GameVector v;
        math_TransformVector(&view->toView, &p->place.pos, &v);
        if (std::llabs(int64_t(v.x)) >= reach)
            continue;
        // The cull gets a copy, so v stays as transformed for the entry below.
        GameVector centre = v;
        const int32_t clip = view_CullSphere(view, &centre, p->radius);
        if (clip & VIEW_OUTSIDE)
            continue;
        DebrisVisible& e = g_visible[g_visibleCount++];
        e.piece = p;
        // Read straight after this piece's cull, before the next piece's cull can replace it.
        e.scale = view->projectedRadius;
        e.clip = clip;
        e.x = int16_t(v.x >> 16);
        e.y = int16_t(v.y >> 16);
        e.z = v.z;
    }
}

void debris_DrawVisible()
{
    // Object detail 0, 1 and 2 give 0.34, 0.67 and 1.
    const float detail = float(config_Block.object_detail) * 0.33f + 0.34f;
    for (int32_t i = 0; i < g_visibleCount; ++i) {
        const DebrisVisible& e = g_visible[i];
        const DebrisPiece* p = e.piece;
        if (!p || !p->model)
            continue;
        const int32_t s = int32_t(float(e.scale) * detail);
        // Pieces at 0.75 or less after scaling are skipped. At detail 0 that means a projected
        // size up to about 2.2.
        if (s <= 0xC000)
            continue;
        const int32_t lod = render_ChooseLod(p->model, s);
        if (lod < 0)
            continue;
        if (p->draw) {
            p->draw(&e, lod);
            continue;
        }
        const RenderPart* mesh = meshOf(p, lod);
        if (!mesh)
            continue;
        D3DMATRIX placed;
        math_PlacementToD3DMatrix(&placed, &p->place);
        if (!p->partMask) {
            drawNodes(mesh, placed, 0);
            continue;
        }
        int32_t own = 0;
        // Finds the lowest node that is not hidden, whose pivot the piece turns about: mask 0b1011
        // gives node 2. The bound of 64 keeps the shift within the mask's width.
        while (own < 64 && (p->partMask >> own & 1u))
            ++own;
        drawNodes(mesh, pivotedMatrix(placed, mesh, own), p->partMask);
    }
}

const DebrisVisible* debris_GetVisible(int32_t* count)
{
    // The count pointer may be null. The list stays as it is until the next debris_CollectVisible.
    if (count)
        *count = g_visibleCount;
    return g_visible;
}

void debris_DrawPart(const void* visibleEntry, int lod)
{
    const DebrisVisible* e = static_cast<const DebrisVisible*>(visibleEntry);
    const DebrisPiece* p = e ? e->piece : nullptr;
    const RenderPart* mesh = p ? meshOf(p, lod) : nullptr;
    if (!mesh)
        return;
    D3DMATRIX own;
    // Uses the piece's matrix rather than its placement angles, because the tumble is kept in the
    // matrix.
    math_GameToD3DMatrix(&own, &p->matrix);
    const int32_t part = p->part;
    const D3DMATRIX world = part > 0 ? pivotedMatrix(own, mesh, part) : own;
    // Part 3 hides each node but bit 3; part 0 hides nothing and is not shifted to a pivot.
    const uint64_t hidden = part > 0 ? ~(uint64_t(1) << part) : 0;
    drawNodes(mesh, world, hidden);
}
