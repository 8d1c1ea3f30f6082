// Rigid model drawing: node matrices, section materials per pass, the per-node
// draw loop, shared shader constants, mirrors and projected lights.
#include "render/world/gsys_draw.h"

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "glib2/resources/texture.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/gsys_matrix.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/models/model_shader.h"
#include "render/models/model_tex.h"
#include "render/world/gsys_skinned.h"
#include "render/world/gsys_translucent.h"

#include <cmath>
#include <cstring>

// Values 2 and 3 make gsys_SelectPartMaterial ignore a pass entry's own fog preset and keep the
// one picked from the section flags.
int32_t gsys_VertexBlendMode = 0;

namespace {

constexpr float kTwoPi = 6.2831853f;

// One buffer shared by every model: gsys_ComputeNodeMatrices overwrites it, so a pointer into it
// holds good only until the next call that computes nodes.
D3DMATRIX g_nodes[GSYS_MAX_NODES];
int32_t g_modelsOn = 1;
// Nonzero only while the mirror callback runs. It makes gsys_DrawModel draw the reflected model
// directly, without its own mirrors and projectors.
int32_t g_inMirror = 0;
D3DMATRIX g_mirrorMatrix{}, g_mirrorTexMatrix{};

D3DMATRIX mul(const D3DMATRIX& a, const D3DMATRIX& b) { return gsys_MatrixProduct(a, b); }
D3DMATRIX transposed(const D3DMATRIX& a) { return gsys_MatrixTransposed(a); }

D3DMATRIX identity()
{
    D3DMATRIX m;
    math_MatrixIdentityF(&m);
    return m;
}

// Element [3][3] doubles as the visibility flag of a node: zero hides it, so code that builds node
// matrices must carry the value along.
bool visible(const D3DMATRIX& m) { return m.m[3][3] != 0.0f; }

// Points are row vectors here: the translation sits in row 3 and is added whole, and the fourth
// column is not used.
void pointThrough(const D3DMATRIX& m, const float p[3], float out[3])
{
    for (int j = 0; j < 3; j++)
        out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
}

// A zero high nibble in op means there is no controller, and the fallback is used. Controller
// values are 16.16 fixed point, so 98304 gives 1.5.
float controllerOr(const AnimValue& v, float otherwise)
{
    return (v.op >> 4) == 0 ? otherwise : gsys_EvalController(&v) / 65536.0f;
}

// The matrix of one animated node (flag bit 0), before its translation is raised.
D3DMATRIX animatedNode(const NodeAnim& a, const float pivot[3], const D3DMATRIX& callerOfNode,
                       const D3DMATRIX* pivotMatrix, const D3DMATRIX* pivotInverse, const D3DMATRIX& sourceRotation,
                       bool* raise)
{
    // Flag 0x10 scales all axes by the first controller, and 0x20 gives each axis its own. With
    // both set, 0x10 wins.
    float s[3] = {1, 1, 1};
    if (a.flags & 0x10) {
        s[0] = s[1] = s[2] = controllerOr(a.scale[0], 1.0f);
    } else if (a.flags & 0x20) {
        for (int k = 0; k < 3; k++)
            s[k] = controllerOr(a.scale[k], 1.0f);
    }
    *raise = true;
    // Nodes that turn to the camera: 0x100 follows it fully, 0x200 alone stays upright. This
    // branch ignores spin, pivot matrix and source rotation, and it sets the final translation
    // itself, so raise goes false to stop the caller from adding the parent's position again.
    if (a.flags & (0x100 | 0x200)) {
        *raise = false;
        bool upright = !(a.flags & 0x100);
        const D3DMATRIX& iv = gsys_InverseViewMatrix();
        float centre[3];
        pointThrough(callerOfNode, pivot, centre);
        D3DMATRIX r = identity();
        // The rows of the inverse view matrix are the camera's axes in world space, so copying
        // them makes the node face the camera. Scale is applied per row, and only in the fully
        // facing case.
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                r.m[i][j] = iv.m[i][j] * (upright ? 1.0f : s[i]);
        // Row 1 is forced to the world's y axis, and row 2 becomes the cross product of rows 0 and
        // 1. With row 0 = (1, 0, 0), row 2 comes out as (0, 0, 1).
        if (upright) {
            r.m[1][0] = 0;
            r.m[1][1] = 1;
            r.m[1][2] = 0;
            r.m[2][0] = r.m[0][1] * r.m[1][2] - r.m[0][2] * r.m[1][1];
            r.m[2][1] = r.m[0][2] * r.m[1][0] - r.m[0][0] * r.m[1][2];
            r.m[2][2] = r.m[0][0] * r.m[1][1] - r.m[0][1] * r.m[1][0];
        }
        float p[3] = {pivot[0], pivot[1], pivot[2]};
        float rotated[3];
        for (int j = 0; j < 3; j++)
            rotated[j] = p[0] * r.m[0][j] + p[1] * r.m[1][j] + p[2] * r.m[2][j];
        // The translation is chosen so that the pivot, once rotated, lands exactly on the centre
        // the caller's matrix gave it.
        for (int j = 0; j < 3; j++)
            r.m[3][j] = centre[j] - rotated[j];
        return r;
    }
    // Moves the pivot to the origin and scales around it in one matrix. With pivot 2 and scale 3,
    // a point at 5 goes to 5 * 3 - 2 * 3 = 9.
    D3DMATRIX local = identity();
    for (int k = 0; k < 3; k++) {
        local.m[k][k] = s[k];
        local.m[3][k] = -pivot[k] * s[k];
    }
    // The pivot matrix goes before the spins and its inverse after them, so the turns happen
    // around the pivot matrix's axes instead of the node's own.
    if (pivotMatrix)
        local = mul(local, *pivotMatrix);
    D3DMATRIX r;
    if (a.flags & 0x2) {
        // Rates in turns per second: z, x, y.
        const float* rate = a.spin;
        // The clock counts milliseconds. At 500 with a rate of 0.5 the angle is a quarter turn,
        // about 1.57 radians.
        float t = float(gsys_ModelClock) * kTwoPi / 1000.0f;
        if (rate[2] != 0.0f) {
            math_MatrixRotationZF(&r, t * rate[2]);
            local = mul(local, r);
        }
        if (rate[1] != 0.0f) {
            math_MatrixRotationXF(&r, t * rate[1]);
            local = mul(local, r);
        }
        if (rate[0] != 0.0f) {
            math_MatrixRotationYF(&r, t * rate[0]);
            local = mul(local, r);
        }
    } else if (a.flags & 0x4) {
        const int order[2][3] = {{0, 1, 2}, {2, 1, 0}}; // y, x, z or z, x, y
        // The order matters because the rotations do not commute. Index k names the axis (0 is y,
        // 1 is x, 2 is z) whichever order is used, and an axis without a controller adds no turn.
        for (int k : order[(a.flags & 0x8) ? 1 : 0]) {
            const AnimValue& v = a.rotation[k];
            if ((v.op >> 4) == 0)
                continue;
            // A full turn is 4194304 controller units, so 1048576 is a quarter turn.
            float angle = gsys_EvalController(&v) * kTwoPi / 4194304.0f;
            if (k == 0)
                math_MatrixRotationYF(&r, angle);
            else if (k == 1)
                math_MatrixRotationXF(&r, angle);
            else
                math_MatrixRotationZF(&r, angle);
            local = mul(local, r);
        }
    }
    if (pivotInverse)
        local = mul(local, *pivotInverse);
    // The result still has the pivot at the origin; the caller adds the place where the parent
    // puts the pivot.
    return mul(local, sourceRotation);
}

// ---- drawing ----

GpuDevice* device() { return ghw_GetDevice(); }

void setWorld(const D3DMATRIX& m) { gsys_SetWorldMatrix(&m); }

// Constants 0 to 3 take the node's world-view-projection matrix and 4 to 7 its world matrix. Both
// are transposed, so that each register holds one column of the row-vector matrix and a dot
// product yields one output coordinate.
void setShaderNode(const D3DMATRIX& node)
{
    GpuDevice* d = device();
    D3DMATRIX wvp = transposed(mul(node, gsys_ViewProjMatrix())), w = transposed(node);
    d->SetVertexShaderConstant(0, &wvp.m[0][0], 4);
    d->SetVertexShaderConstant(4, &w.m[0][0], 4);
    const float* sun = gsys_SunColour();
    Ghw.SetTextureFactor(gsys_PackColour(sun[0], sun[1], sun[2]));
}

// The software processing state follows the slot and stays set afterwards, which is why
// gsys_DrawParts and gsys_DrawTranslucentBatch write 0 to it at their end.
void setStream(const VbSlot& s, uint32_t shader)
{
    GpuDevice* d = device();
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, s.software);
    d->SetStreamSource(0, s.vb, s.stride);
    d->SetVertexShader(shader);
}

void drawIndexed(const VbSlot& s, const IndexBatch& b)
{
    GpuDevice* d = device();
    if (!s.vb || !s.ib || b.indexCount == 0)
        return;
    // Batches are stored relative to their slot, so the slot's base vertex is added here and its
    // base index in the draw call below.
    d->SetIndices(s.ib, s.baseVertex + uint32_t(b.baseVertex));
    bool strip = b.primitive != 0;
    // A strip of 10 indices gives 8 triangles, and a list of 10 gives 3 with one index left over.
    // Batches too short for one triangle return before the draw and before the counters.
    uint32_t prims = strip ? (b.indexCount >= 2 ? b.indexCount - 2u : 0u) : b.indexCount / 3u;
    if (!prims)
        return;
    uint32_t span = b.vertexSpan > 0 ? uint32_t(b.vertexSpan) : 0u;
    d->DrawIndexedPrimitive(strip ? GPU_PT_TRIANGLESTRIP : GPU_PT_TRIANGLELIST, 0, span, s.baseIndex + b.firstIndex,
                            prims);
    GsysStats* st = gsys_CurrentStats();
    st->triangles += prims;
    st->vertices += span;
    if (strip)
        st->stripCalls++;
    else
        st->listCalls++;
}

const PassEntry* entryOf(const PartSection* s, int32_t pass)
{
    // Null means that this pass has no entry. Callers treat that as a plain section on pass 0 and
    // as no pass at all later on. The pass number must not be negative.
    const PassTable* t = s ? s->passTable : nullptr;
    return t && pass < int32_t(t->count) && pass < 4 ? &t->entries[pass] : nullptr;
}

// The frame an animated section shows; the section itself when the frame
// would lie outside the part's material array.
const PartSection* frameOf(const RenderPart* part, const PartSection* s)
{
    const GsysState* top = gsys_Top();
    if (!top->animate || !(s->flags & 0x10) || !part || !part->sections)
        return s;
    int32_t slot = s->frameCounter, count = s->frameCount;
    if (slot < 0 || slot >= int32_t(GSYS_ANIM_SLOTS) || count < 1)
        return s;
    // The remainder of a negative counter is negative in C++, so it is moved back into range: -1
    // with 4 frames shows frame 3.
    int32_t k = gsys_AnimFrames[slot] % count;
    if (k < 0)
        k += count;
    // A section with an extension takes two array entries, so its frames lie two apart. From index
    // 6, frame 2 is at 10 with an extension and at 8 without.
    int64_t at = (s - part->sections) + int64_t(k) * (s->extension ? 2 : 1);
    if (s < part->sections || at < 0 || at >= part->materialCount)
        return s;
    return &part->sections[at];
}

void texAnimStage(uint32_t stage, const AnimValue& u, const AnimValue& v)
{
    // With neither controller set, the stage is reset instead of left alone; otherwise the
    // animation of the section drawn before would carry over.
    if ((u.op >> 4) == 0 && (v.op >> 4) == 0) {
        gsys_ResetTexTransform(stage);
        return;
    }
    GpuMatrix g;
    gsys_ToGpuMatrix(&g, gsys_GetTexAnimMatrix(&u, &v));
    Ghw.SetTexCoordGen(int32_t(stage), 8, &g);
}

void bindStageSources(const PassEntry* e)
{
    if (!e)
        return;
    // Source 1 puts the sky cube on the stage and 6 the phong texture. Other values, or a texture
    // that is not there, keep what the material selected, so this has to run after the material is
    // set.
    for (int32_t k = 0; k < 4; k++) {
        if (e->stageSource[k] == 1) {
            if (GEnvCube* c = gsys_SkyCube())
                device()->SetTexture(uint32_t(k), c->texture);
        } else if (e->stageSource[k] == 6) {
            if (GTexture* t = gsys_PhongTexture())
                t->Bind(k);
        }
    }
}

// Draws one batch: per dynamic light when the pass asks for it, in one draw
// where the shader's light outputs are known.
void drawPass(const VbSlot& slot, const IndexBatch& b, const PassEntry* e, int32_t node, uint32_t vs)
{
    // Without hardware transform and lighting, only batches with no pass entry or with shader kind
    // 0 are drawn.
    bool canDraw = gsys_Caps().hwTransformLight || !e || e->shaderKind == 0;
    if (!e || !(e->passFlags & PASS_PER_LIGHT)) {
        if (canDraw)
            drawIndexed(slot, b);
        return;
    }
    // The filter has to name this node before the light loop begins, because
    // light_MatchesOwnerFilter is asked about each light both there and in the fallback below.
    light_SetNodeFilter(uint32_t(node));
    int32_t lights = gsys_BeginLightLoop(vs);
    // Zero or more means the loop was set up, or that no light applies, in which case the pass
    // draws nothing. A negative value means the shader's light outputs are unknown, and the batch
    // is drawn once per light instead.
    if (lights >= 0) {
        if (lights > 0 && canDraw)
            drawIndexed(slot, b);
        gsys_EndLightLoop();
        return;
    }
    const LightHandle* sel = light_Selected();
    for (int32_t i = 0; i < light_SelectedCount(); i++) {
        float p[4], c[4], a[4];
        if (!light_MatchesOwnerFilter(sel[i]) || light_GetShaderParams(sel[i], p, c, a) != 0)
            continue;
        GpuDevice* d = device();
        // These are the same three registers, 21 to 23, that gsys_BeginLightLoop steps through, so
        // a shader works unchanged either way.
        d->SetVertexShaderConstant(21, p, 1);
        d->SetVertexShaderConstant(22, c, 1);
        d->SetVertexShaderConstant(23, a, 1);
        if (canDraw)
            drawIndexed(slot, b);
    }
}

// One pass of one opaque batch, after its material was selected.
void opaquePass(const RenderPart*, const NodeGroup& g, const IndexBatch& b, int32_t pass, int32_t node)
{
    const GsysState* top = gsys_Top();
    // The entry comes from the batch's own section, even when gsys_SelectPartMaterial took the
    // material from an animated frame.
    const PassEntry* e = entryOf(b.material, pass);
    const VbSlotBlock* slots = g.slots;
    if (!slots)
        return;
    uint32_t kind = e && !top->common ? e->shaderKind : 0;
    // The shader path needs an entry with a vertex shader and a filled secondary slot, and it is
    // off in common mode. Otherwise the batch draws from the primary slot with its fixed vertex
    // format.
    bool shader = !top->common && e && e->vertexShader[0] && slots->secondary.vb;
    GpuDevice* d = device();
    if (shader) {
        const float* mid = gsys_MidColour();
        // Only pass 0 gets the mid colour; later passes get zero in this register.
        const float c5[4] = {pass == 0 ? mid[0] : 0.0f, pass == 0 ? mid[1] : 0.0f, pass == 0 ? mid[2] : 0.0f, 0.0f};
        d->SetPixelShaderConstant(5, c5, 1);
        setStream(slots->secondary, e->vertexShader[0]);
        // Material selection may just have set animated texture transforms, and on this path with
        // shader kind 0 both stages go back to plain coordinates.
        if (kind == 0 && top->texAnim) {
            gsys_ResetTexTransform(0);
            gsys_ResetTexTransform(1);
        }
    } else {
        setStream(slots->primary, slots->vertexFormat);
    }
    if (kind != 0 && gsys_EnvMapsUsable())
        gsys_SetupEnvMapping(b.material, kind, e ? e->material : nullptr);
    bindStageSources(top->common ? nullptr : e);
    drawPass(shader ? slots->secondary : slots->primary, b, top->common ? nullptr : e, node,
             shader ? e->vertexShader[0] : 0u);
}

bool passesMasks(const PartSection* s)
{
    const GsysState* top = gsys_Top();
    // One skip bit is enough to reject a section, while all require bits must be present. With
    // skip 4 and require 3, flags 3 pass, but 1 and 7 do not.
    return s && !(s->flags & top->skipMask) && (s->flags & top->requireMask) == top->requireMask;
}

// Only the camera-space z of the node's origin is computed, so all translucent batches of a node
// share nearly the same sort depth.
float viewDepth(const D3DMATRIX& node)
{
    const D3DMATRIX& v = gsys_ViewMatrix();
    return node.m[3][0] * v.m[0][2] + node.m[3][1] * v.m[1][2] + node.m[3][2] * v.m[2][2] + v.m[3][2];
}

// A translucent batch drawn at once with pass 0; the stream is set only when
// the vertex buffer changes.
void translucentNow(const RenderPart* part, const NodeGroup& g, const IndexBatch& b, GpuVertexBuffer** lastVB)
{
    if (!g.slots || gsys_SelectPartMaterial(part, b.material, 0) != 0)
        return;
    const GsysState* top = gsys_Top();
    const PassEntry* e = entryOf(b.material, 0);
    const VbSlotBlock* slots = g.slots;
    bool shader = !top->common && e && e->vertexShader[0] && slots->secondary.vb;
    const VbSlot& s = shader ? slots->secondary : slots->primary;
    // lastVB carries over from node to node within one sweep. The shader is set again even when
    // the buffer stays, since two batches in one buffer can use different shaders.
    if (s.vb != *lastVB) {
        setStream(s, shader ? e->vertexShader[0] : slots->vertexFormat);
        *lastVB = s.vb;
    } else {
        device()->SetVertexShader(shader ? e->vertexShader[0] : slots->vertexFormat);
    }
    drawIndexed(s, b);
}

} // namespace

// ---- dynamic lights in one draw ----

int32_t gsys_BeginLightLoop(uint32_t vs)
{
    GpuDevice* d = device();
    // Returns -1 when there is no device or the shader's light outputs are not known, else the
    // number of lights taken, which may be 0. After a result of 0 or more, call gsys_EndLightLoop
    // once drawing is done.
    uint32_t outputs = model_LightOutputs(vs);
    if (!d || !outputs)
        return -1;
    // Each light fills three rows: light n owns rows 3n to 3n + 2. The count rises only for an
    // accepted light, so the rows of a rejected one are reused by the next. Lights beyond
    // GPU_LOOP_MAX are dropped.
    float data[GPU_LOOP_MAX * 3][4];
    int32_t n = 0;
    const LightHandle* sel = light_Selected();
    for (int32_t i = 0; i < light_SelectedCount() && n < int32_t(GPU_LOOP_MAX); i++)
        if (light_MatchesOwnerFilter(sel[i]) &&
            light_GetShaderParams(sel[i], data[3 * n], data[3 * n + 1], data[3 * n + 2]) == 0)
            n++;
    if (n > 0)
        d->SetConstantLoop(21, 3, uint32_t(n), outputs, &data[0][0]);
    return n;
}

void gsys_EndLightLoop()
{
    // Clears the loop so that the draws that follow are not repeated for each light.
    if (GpuDevice* d = device())
        d->SetConstantLoop(0, 0, 0, 0, nullptr);
}

// ---- node matrices ----

const D3DMATRIX* gsys_ComputeNodeMatrices(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* object)
{
    if (!part || !nodes)
        return nodes;
    int32_t n = part->groupCount < GSYS_MAX_NODES ? part->groupCount : GSYS_MAX_NODES;
    if (!part->nodeAnims) {
        // With no animation and no object matrix, the caller's own array is returned and g_nodes
        // stays untouched.
        if (!object)
            return nodes;
        for (int32_t i = 0; i < n; i++) {
            if (!visible(nodes[i])) {
                // A hidden node gets only its flag; the rest of its matrix is left over from
                // earlier use and must not be read.
                g_nodes[i].m[3][3] = 0.0f;
                continue;
            }
            g_nodes[i] = mul(nodes[i], *object);
        }
        return g_nodes;
    }
    for (int32_t i = 0; i < n; i++) {
        const NodeAnim& a = part->nodeAnims[i];
        // A source or parent index at or beyond the node count stands for the node itself.
        int32_t s = a.source < n ? a.source : i;
        int32_t p = a.parent < n ? a.parent : i;
        const D3DMATRIX* pivotMatrix = nullptr;
        D3DMATRIX pivotInverse;
        D3DMATRIX pivotCopy;
        // Index 0 means that the node has no pivot matrix, so entry 0 of the array is never used
        // for this.
        if (a.pivotMatrix > 0 && part->matrices && a.pivotMatrix < part->matrixCount) {
            std::memcpy(pivotCopy.m, part->matrices[a.pivotMatrix], sizeof pivotCopy.m);
            pivotMatrix = &pivotCopy;
            pivotInverse = *math_MatrixInverseF(pivotMatrix);
        }
        const float* pivot = part->groups[s].pivot;
        // The source's rotation; its translation comes through the parent
        // (finished when it comes earlier, else still the caller's).
        D3DMATRIX sourceRotation = nodes[s];
        sourceRotation.m[3][0] = sourceRotation.m[3][1] = sourceRotation.m[3][2] = 0.0f;
        sourceRotation.m[3][3] = 1.0f;
        const D3DMATRIX& parent = p < i ? g_nodes[p] : nodes[p];
        D3DMATRIX r;
        bool raise = true;
        // A node without animation keeps its source's rotation, turned about the pivot. With pivot
        // (2, 0, 0) and no rotation the translation is (-2, 0, 0); if the parent carries the pivot
        // to (2, 5, 0), adding that gives (0, 5, 0).
        if (!(a.flags & 0x1)) {
            r = sourceRotation;
            float t[3];
            for (int j = 0; j < 3; j++)
                t[j] = -(pivot[0] * r.m[0][j] + pivot[1] * r.m[1][j] + pivot[2] * r.m[2][j]);
            for (int j = 0; j < 3; j++)
                r.m[3][j] = t[j];
        } else {
            r = animatedNode(a, pivot, nodes[i], pivotMatrix, pivotMatrix ? &pivotInverse : nullptr, sourceRotation,
                             &raise);
        }
        if (raise) {
            float lifted[3];
            pointThrough(parent, pivot, lifted);
            for (int j = 0; j < 3; j++)
                r.m[3][j] += lifted[j];
        }
        r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
        // Visibility comes from the source node. It is written last, after the product matrices
        // have put their own value into this element.
        r.m[3][3] = nodes[s].m[3][3];
        g_nodes[i] = r;
    }
    // The object matrix waits for a loop of its own. Applied in the loop above, it would reach a
    // child twice: once through its finished parent and once directly.
    if (object)
        for (int32_t i = 0; i < n; i++) {
            if (!visible(nodes[i]))
                g_nodes[i].m[3][3] = 0.0f;
            else
                g_nodes[i] = mul(g_nodes[i], *object);
        }
    return g_nodes;
}

// Holds the last computed set. A model drawn without node animation and without an object matrix
// does not refresh it.
D3DMATRIX* gsys_GetNodeMatrices() { return g_nodes; }

// ---- materials ----

int32_t gsys_SelectPartMaterial(const RenderPart* part, const PartSection* section, int32_t pass)
{
    if (!section)
        return -1;
    const GsysState* top = gsys_Top();
    const PassEntry* e = entryOf(section, pass);
    // A later pass needs an entry with a material or a shader kind; pass 0 goes on without one.
    // The result is 0 when the batch may be drawn and -1 when the pass is to be skipped.
    if (pass > 0 && (!e || (!e->material && !e->shaderKind)))
        return -1;
    const PartSection* s = frameOf(part, section);
    // An animated section draws as its frame: the frame's own pass entry gives the material.
    if (s != section)
        e = entryOf(s, pass);
    // The masks look at the flags of the frame that is shown. This comes before the first state
    // change, so a rejected section leaves the device as it was.
    if (!passesMasks(s))
        return -1;
    int32_t fog = (s->flags & 0x100000) ? 2 : 1;
    if (e && e->fogPreset && gsys_VertexBlendMode != 2 && gsys_VertexBlendMode != 3)
        fog = e->fogPreset;
    gsys_ApplyFogPreset(fog);
    if (!top->projected) {
        GMaterial* m = nullptr;
        // The order of these tests is the priority: pass material, then section material, then the
        // forced one. If none yields a material nothing is selected, and the one set earlier stays
        // in force, which gsys_BeginLitBase relies on.
        if (top->passMaterial)
            m = e ? e->material : s->material;
        else if (top->sectionMaterial)
            m = s->material;
        else if (top->forced)
            m = top->forced;
        if (m)
            Ghw.SelectMaterial(m, 0);
    } else {
        // For projected drawing only blend modes 1 and 2 have a clip material; sections with other
        // modes are skipped.
        GMaterial* clip = s->blendMode == 1 ? gsys_ClipMaterial((s->flags & 0x2) ? 2 : 1)
            : s->blendMode == 2             ? gsys_ClipMaterial(3)
                                            : nullptr;
        if (!clip)
            return -1;
        uint32_t extra = ((s->flags & 0x8) ? 0x1000000u : 0u) | ((s->flags & 0x1) ? 0x400000u : 0u);
        GTexture* t = s->partTexture ? s->partTexture->texture[0] : nullptr;
        // The section's texture must be in override slot 2 before the select, and the slot is
        // written back straight after it.
        ghw_SetMaterialOverrideTexture(2, t);
        Ghw.SelectMaterial(clip, extra);
        ghw_SetMaterialOverride(2, 0xFFFFFFFFu);
    }
    if (top->alphaTest) {
        // Flag 0x2 passes the reference as it is and 0x4 passes it negated, so 96 becomes -96.
        // With neither flag, no reference is set here.
        if (s->flags & 0x2)
            Ghw.SetAlphaRef(s->alphaRef);
        else if (s->flags & 0x4)
            Ghw.SetAlphaRef(-int32_t(s->alphaRef));
    }
    if (top->texAnim) {
        texAnimStage(0, s->animU, s->animV);
        // Stage 1 takes its animation from the extension entry that follows the section. The bound
        // check keeps the last section of the array from reading past its end; it then repeats
        // stage 0.
        const PartSection* second = s->extension && part && (s + 1) < part->sections + part->materialCount ? s + 1 : s;
        texAnimStage(1, second->animU, second->animV);
    }
    GpuDevice* d = device();
    if (top->colourRecord && d) {
        const ColourRecord* c = gsys_GetPartColour(s);
        d->SetMaterial(&c->material);
        d->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, GPU_MCS_MATERIAL);
        d->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, c->emissiveSource);
        d->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, c->ambientSource);
        d->SetRenderState(GPU_RS_AMBIENT, c->ambientColour);
    }
    // This has to stay last: it replaces the stage 1 transform and the alpha reference that the
    // blocks above may have set.
    if (top->projected) {
        GpuMatrix g;
        std::memcpy(g.m, top->projection, sizeof g.m);
        Ghw.SetTexCoordGen(1, 12, &g);
        Ghw.SetAlphaRef(0x80);
    }
    return 0;
}

// ---- shared shader constants ----

void gsys_SetModelShaderConstants()
{
    GpuDevice* d = device();
    if (!d)
        return;
    const float c10[4] = {0.0f, 0.5f, 1.0f, 0.25f};
    const float* lo = gsys_LowerColour();
    const float* up = gsys_UpperColour();
    const float* sun = gsys_SunColour();
    const float* mid = gsys_MidColour();
    const float c11[4] = {lo[0], lo[1], lo[2], 1.0f}, c12[4] = {up[0], up[1], up[2], 1.0f};
    const float c14[4] = {-1.0f, 1.0f, 1.0f, 1.0f};
    const float c15[4] = {sun[0], sun[1], sun[2], 1.0f};
    float dir[3];
    gsys_GetSunDirF(dir);
    float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // The sun direction is normalised and reversed, so it points from the surface toward the sun.
    const float c16[4] = {-dir[0] / len, -dir[1] / len, -dir[2] / len, 0.8f};
    const D3DMATRIX& iv = gsys_InverseViewMatrix();
    // The translation row of the inverse view matrix is the camera's position in the world.
    const float c17[4] = {iv.m[3][0], iv.m[3][1], iv.m[3][2], 1.0f};
    const D3DMATRIX& pr = gsys_ProjectionMatrix();
    // Fog distances are turned into projected z before the divide by w, so a shader can compare
    // them with its output z. With scale 1 and offset -1, distances 11 and 111 give 10 and 110,
    // and inv is 0.01. Equal ends give 0 instead of a division by zero.
    float zs = gsys_FogStart() * pr.m[2][2] + pr.m[3][2], ze = gsys_FogEnd() * pr.m[2][2] + pr.m[3][2];
    float inv = ze != zs ? 1.0f / (ze - zs) : 0.0f;
    const float c20[4] = {zs, inv, 1.0f, 1.1f * inv};
    d->SetVertexShaderConstant(10, c10, 1);
    d->SetVertexShaderConstant(11, c11, 1);
    d->SetVertexShaderConstant(12, c12, 1);
    d->SetVertexShaderConstant(14, c14, 1);
    d->SetVertexShaderConstant(15, c15, 1);
    d->SetVertexShaderConstant(16, c16, 1);
    d->SetVertexShaderConstant(17, c17, 1);
    d->SetVertexShaderConstant(20, c20, 1);
    // Pixel constant 5 is only a starting value here, since opaquePass rewrites it for each shader
    // pass.
    const float p5[4] = {mid[0], mid[1], mid[2], 0.0f};
    d->SetPixelShaderConstant(4, c15, 1);
    d->SetPixelShaderConstant(5, p5, 1);
}

// ---- the per-node loop ----

void gsys_DrawParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra, uint32_t flags)
{
    GpuDevice* d = device();
    if (!part || !nodes || !d || !part->groups)
        return;
    const D3DMATRIX* m = gsys_ComputeNodeMatrices(part, nodes, extra);
    int32_t n = part->groupCount < GSYS_MAX_NODES ? part->groupCount : GSYS_MAX_NODES;
    const GsysState* top = gsys_Top();
    bool any = false;
    // The shared constants are uploaded once per call, and only if a visible node uses the shader
    // path.
    for (int32_t i = 0; i < n; i++)
        any = any || (visible(m[i]) && part->groups[i].shaderPath);
    if (any)
        gsys_SetModelShaderConstants();

    for (int32_t i = 0; i < n; i++) {
        const NodeGroup& g = part->groups[i];
        if (!visible(m[i]) || g.batchListCount < 1 || !g.batchLists || !g.slots)
            continue;
        if (g.shaderPath) {
            d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, g.slots->secondary.software);
            setShaderNode(m[i]);
        }
        // A node may need both transforms: opaquePass chooses shader or fixed drawing for each
        // batch, and common mode sends every batch down the fixed path.
        if (g.fixedPath || top->common) {
            d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, g.slots->primary.software);
            d->SetRenderState(GPU_RS_VERTEXBLEND, GPU_VBF_DISABLE);
            setWorld(m[i]);
        }
        const BatchList& list = g.batchLists[0];
        if (g.shaderPath && !top->common) {
            // Batch by batch, its passes a group: the device may make them one draw.
            for (int32_t k = 0; k < list.firstCount; k++) {
                const IndexBatch& b = list.first[k];
                d->BeginPassGroup();
                for (int32_t pass = 0; pass < GSYS_PASSES; pass++)
                    if (gsys_SelectPartMaterial(part, b.material, pass) == 0)
                        opaquePass(part, g, b, pass, i);
                d->EndPassGroup();
            }
            continue;
        }
        // Here the order is reversed: all batches finish one pass before the next begins.
        for (int32_t pass = 0; pass < GSYS_PASSES; pass++)
            for (int32_t k = 0; k < list.firstCount; k++) {
                const IndexBatch& b = list.first[k];
                if (gsys_SelectPartMaterial(part, b.material, pass) == 0)
                    opaquePass(part, g, b, pass, i);
            }
    }

    // Translucent batches come in a second sweep, after the opaque batches of all nodes. The null
    // start forces the first one to set its stream, since the opaque sweep left another in place.
    GpuVertexBuffer* lastVB = nullptr;
    bool immediate = (flags & GSYS_DRAW_IMMEDIATE) || top->immediate;
    for (int32_t i = 0; i < n; i++) {
        const NodeGroup& g = part->groups[i];
        if (!visible(m[i]) || g.batchListCount < 1 || !g.batchLists || !g.slots)
            continue;
        const BatchList& list = g.batchLists[0];
        if (list.secondCount < 1)
            continue;
        if (!immediate) {
            // Each later batch gets a slightly smaller depth to keep the batches of a node apart:
            // at depth 10 the fourth gets 9.99997. The masks are checked now, against the state in
            // force at this moment.
            float depth = viewDepth(m[i]);
            for (int32_t k = 0; k < list.secondCount; k++)
                if (passesMasks(list.second[k].material))
                    gsys_QueueTranslucent(&m[i], g.slots, part, &list.second[k], depth - float(k) * 0.00001f,
                                          g.shaderPath);
            continue;
        }
        // Both transforms are set because translucentNow picks the shader or fixed path for each
        // batch.
        if (g.shaderPath)
            setShaderNode(m[i]);
        setWorld(m[i]);
        for (int32_t k = 0; k < list.secondCount; k++)
            translucentNow(part, g, list.second[k], &lastVB);
    }
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
}

// Draws a single batch outside the node loop. node must point to a matrix; part may be null, and
// the section is then drawn without frame animation.
void gsys_DrawTranslucentBatch(const D3DMATRIX* node, const VbSlotBlock* slots, const RenderPart* part,
                               const IndexBatch* batch, int32_t shaderNode)
{
    GpuDevice* d = device();
    if (!d || !slots || !batch)
        return;
    if (shaderNode)
        setShaderNode(*node);
    setWorld(*node);
    // translucentNow reads nothing but the slots of the group, so an otherwise empty one is
    // enough. The slots are not written to despite the cast.
    NodeGroup g{};
    g.slots = const_cast<VbSlotBlock*>(slots);
    GpuVertexBuffer* lastVB = nullptr;
    translucentNow(part, g, *batch, &lastVB);
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
}

// ---- shared by the rigid and the blended projected-light passes ----

void gsys_ClearOverrides(GsysState* s)
{
    // The masks and the common, immediate and projected settings are kept. Until the caller sets
    // forced again, gsys_SelectPartMaterial selects no material of its own unless the state is
    // projected.
    s->animate = s->passMaterial = s->sectionMaterial = 0;
    s->forced = nullptr;
    s->alphaTest = s->texAnim = s->colourRecord = 0;
}

void gsys_PlainMaterial(float ambient, float diffuseAlpha)
{
    // Everything not set here is zero, so diffuse and emissive are black. The three source states
    // make the device read the colours from this material and not from the vertices.
    GpuMaterial mat{};
    mat.ambient = GpuColorValue{ambient, ambient, ambient, 0.0f};
    mat.diffuse.a = diffuseAlpha;
    GpuDevice* d = device();
    d->SetMaterial(&mat);
    d->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, GPU_MCS_MATERIAL);
}

void gsys_BeginLitBase()
{
    // The default material stays selected through the draws that follow, as the pushed state has
    // no material of its own; only the colour record changes by section. The caller must pop this
    // state.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
    GsysState* s = gsys_PushCopy();
    gsys_ClearOverrides(s);
    s->colourRecord = 1;
}

void gsys_BeginProjectedLight(const D3DMATRIX& toProjection, const PartSection* section, const float direction[3])
{
    // Texture coordinates start from camera-space positions, so the inverse view matrix first
    // brings them back to the world.
    D3DMATRIX tm = mul(gsys_InverseViewMatrix(), toProjection);
    if (section && ((section->animU.op >> 4) || (section->animV.op >> 4))) {
        // The 2D translation of the animation moves into the fourth row.
        D3DMATRIX anim = *gsys_GetTexAnimMatrix(&section->animU, &section->animV);
        anim.m[3][0] = anim.m[2][0];
        anim.m[3][1] = anim.m[2][1];
        // The third row is cleared so that the old translation does not also shift the coordinates
        // in proportion to z.
        anim.m[2][0] = anim.m[2][1] = 0.0f;
        tm = mul(tm, anim);
    }
    GpuMatrix g;
    gsys_ToGpuMatrix(&g, &tm);
    Ghw.SetTexCoordGen(0, 12, &g);
    Ghw.SetTexCoordGen(1, 12, &g);
    gsys_DisableSceneLights();
    GpuMaterial white{};
    white.diffuse = GpuColorValue{1, 1, 1, 1};
    device()->SetMaterial(&white);
    gsys_SetDirLight(0, direction, 0x7F7F7F);
}

// ---- the rigid model ----

namespace {

void clearOverrides(GsysState* s) { gsys_ClearOverrides(s); }

void plainMaterial(float ambient, float diffuseAlpha) { gsys_PlainMaterial(ambient, diffuseAlpha); }

// The texture matrix of the mirror plane: the first coordinate is 1 + scale x
// the distance of the camera-space point from the plane.
D3DMATRIX planeTexture(const float n[3], float d, float scale)
{
    // On the plane the coordinate is 1. With scale 0.5 it falls to 0 at a signed distance of -2,
    // and with 0.125 at -8.
    D3DMATRIX t{};
    t.m[0][0] = n[0] * scale;
    t.m[1][0] = n[1] * scale;
    t.m[2][0] = n[2] * scale;
    t.m[3][0] = d * scale + 1.0f;
    t.m[3][3] = 1.0f;
    return mul(gsys_InverseViewMatrix(), t);
}

void texGen(int32_t stage, int32_t mode, const D3DMATRIX& m)
{
    GpuMatrix g;
    gsys_ToGpuMatrix(&g, &m);
    Ghw.SetTexCoordGen(stage, mode, &g);
}

void drawMirrors(const RenderPart* part, const D3DMATRIX* saved)
{
    GpuDevice* d = device();
    for (int32_t mi = 0; mi < part->mirrorCount; mi++) {
        const MirrorRecord& mr = part->mirrors[mi];
        if (mr.kind != 1 || !mr.slots || !mr.slots->primary.vb || !mr.slots->primary.ib)
            continue;
        const VbSlot& slot = mr.slots->primary;
        // 1. The mirror polygon marks the stencil buffer where it shows.
        setWorld(saved[0]);
        ghw_SetMaterialOverride(1, 2);
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x100000);
        plainMaterial(0.0f, 0.0f);
        setStream(slot, 0x252);
        drawIndexed(slot, mr.batch);
        // 2-3. Reflected, only where the stencil is marked.
        int32_t cull = ghw_GetCullReverse();
        // A reflection reverses the winding of triangles, so culling is flipped until the mirror
        // surface itself is drawn.
        ghw_SetCullReverse(!cull);
        ghw_SetMaterialOverride(1, 5);
        float p[3], nrm[3];
        pointThrough(saved[0], mr.point, p);
        math_RotateVectorF(&saved[0], mr.normal, nrm);
        // The reflection and the plane distance need a unit normal, and the node matrix may have
        // scaled it. A zero normal stays zero instead of being divided by zero.
        float len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
        for (float& c : nrm)
            c = len > 0 ? c / len : 0.0f;
        D3DMATRIX reflect = *math_MatrixReflectF(p, nrm);
        // 4. The model reflected.
        gsys_PushCopy()->skipMask |= GSYS_SECTION_NOMIRROR;
        gsys_DrawParts(part, saved, &reflect, 0);
        // 5-6. The fade toward the mirror, twice with the ramp.
        float dist = -(nrm[0] * p[0] + nrm[1] * p[1] + nrm[2] * p[2]);
        D3DMATRIX t1 = planeTexture(nrm, dist, 0.5f), t2 = planeTexture(nrm, dist, 0.125f);
        texGen(0, 12, t1);
        d->SetRenderState(GPU_RS_AMBIENT, 0x7F7F7F);
        plainMaterial(1.0f, 1.0f);
        // The state pushed for the reflected model is changed in place, so the single pop after
        // the fade ends both steps.
        GsysState* s = gsys_Top();
        uint32_t oldSkip = s->skipMask, oldRequire = s->requireMask;
        clearOverrides(s);
        s->forced = gsys_ReflectRampMaterial();
        s->skipMask = oldSkip | GSYS_SECTION_FARFADE;
        gsys_DrawParts(part, saved, &reflect, 0);
        texGen(0, 12, t2);
        // The first ramp left out the far-fade sections and this one draws only them. The skip bit
        // must be cleared first, because a skip bit beats a require bit.
        s->skipMask = oldSkip & ~GSYS_SECTION_FARFADE;
        s->requireMask = oldRequire | GSYS_SECTION_FARFADE;
        gsys_DrawParts(part, saved, &reflect, 0);
        gsys_PopState();
        // 7. The world seen in the mirror.
        GsysMirrorProc proc;
        intptr_t a, b;
        gsys_GetMirrorCallback(&proc, &a, &b);
        if (proc && !g_inMirror) {
            // gsys_DrawModel reads the matrix and the flag while the callback runs, so both are
            // set before the call.
            g_mirrorMatrix = reflect;
            g_mirrorTexMatrix = t1;
            g_inMirror = 1;
            gsys_PushCopy()->skipMask |= GSYS_SECTION_NOMIRROR;
            proc(a, b);
            gsys_PopState();
            g_inMirror = 0;
        }
        // 8-9. The stencil cleared where the mirror surface is drawn over it.
        ghw_SetMaterialOverride(1, 1);
        ghw_SetCullReverse(cull);
        gsys_ResetMaterialState();
        // Lets the mirror surface draw even if its section carries the bit that is normally
        // skipped.
        gsys_PushCopy()->skipMask &= ~GSYS_SECTION_REQUIRED;
        setWorld(saved[0]);
        if (gsys_SelectPartMaterial(part, mr.batch.material, 0) == 0) {
            setStream(slot, 0x252);
            drawIndexed(slot, mr.batch);
        }
        gsys_PopState();
        ghw_SetMaterialOverride(1, 0xFFFFFFFFu);
    }
}

void drawProjectors(const RenderPart* part, const D3DMATRIX* nodes)
{
    GpuDevice* d = device();
    // Sections marked plain are kept out of all the steps below until this state is popped; they
    // are then drawn alone at the end, without projected light.
    gsys_PushCopy()->skipMask |= GSYS_SECTION_PLAIN;
    gsys_BeginLitBase();
    gsys_DrawParts(part, nodes, nullptr, 0);
    gsys_PopState();
    // Takes world points into the space of the first node, so the projection moves along with the
    // model.
    D3DMATRIX inverseNode = *math_MatrixInverseF(&nodes[0]);
    for (int32_t i = 0; i < part->projectorCount; i++) {
        const ProjectorRecord& rec = part->projectors[i];
        D3DMATRIX proj;
        std::memcpy(proj.m, rec.projection, sizeof proj.m);
        float dir[3];
        math_RotateVectorF(&inverseNode, rec.direction, dir);
        gsys_BeginProjectedLight(mul(inverseNode, proj), rec.section, dir);
        // Each projector draws the model twice with its material: first under the normal masks,
        // then only the sections with the required bit, under a dimmer plain material. Both draws
        // are immediate, so translucent batches are drawn while this projector's texture matrix
        // and light are still set.
        GsysState* s = gsys_PushCopy();
        clearOverrides(s);
        s->forced = rec.material[0];
        d->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, GPU_MCS_MATERIAL);
        gsys_DrawParts(part, nodes, nullptr, GSYS_DRAW_IMMEDIATE);
        gsys_PopState();
        plainMaterial(0.1f, 1.0f);
        s = gsys_PushCopy();
        clearOverrides(s);
        s->forced = rec.material[0];
        s->skipMask &= ~GSYS_SECTION_REQUIRED;
        s->requireMask |= GSYS_SECTION_REQUIRED;
        gsys_DrawParts(part, nodes, nullptr, GSYS_DRAW_IMMEDIATE);
        gsys_PopState();
    }
    gsys_ResetMaterialState();
    gsys_DisableSceneLights();
    plainMaterial(0.5f, 1.0f);
    {
        // The pass material is switched off because it would win over the section material, and
        // the colour record because it would replace the plain ambient just set.
        GsysState* s = gsys_PushCopy();
        s->passMaterial = 0;
        s->sectionMaterial = 1;
        s->colourRecord = 0;
        gsys_DrawParts(part, nodes, nullptr, 0);
        gsys_PopState();
    }
    gsys_ResetMaterialState();
    gsys_PopState();
    gsys_PushCopy()->requireMask |= GSYS_SECTION_PLAIN;
    gsys_DrawParts(part, nodes, nullptr, 0);
    gsys_PopState();
}

} // namespace

void gsys_DrawModel(const RenderPart* part, const D3DMATRIX* nodes)
{
    if (part && (part->kind == MODEL_KIND_SKIN || part->kind == MODEL_KIND_SKIN_OLD)) {
        gsys_DrawModelSkinned(part, nodes);
        return;
    }
    if (!g_modelsOn || !part || !nodes || !device())
        return;
    // Read before any node matrix is computed, since spinning nodes take their angle from this
    // clock.
    gsys_ReadModelClock();
    // Drawn immediately, so translucent batches come out while the mirror's stencil and culling
    // states still hold.
    if (g_inMirror) {
        gsys_DrawParts(part, nodes, &g_mirrorMatrix, GSYS_DRAW_IMMEDIATE);
        return;
    }
    D3DMATRIX saved[GSYS_MAX_NODES];
    // The node count is cut to the size of the local copy. Mirrors and projectors also need at
    // least one node, because both read the first matrix.
    int32_t n = part->groupCount < GSYS_MAX_NODES ? part->groupCount : GSYS_MAX_NODES;
    // The mirror callback reuses the caller's buffer: the rest draws from a copy.
    std::memcpy(saved, nodes, sizeof(D3DMATRIX) * size_t(n > 0 ? n : 0));
    if (part->mirrorCount > 0 && part->mirrors && n > 0)
        drawMirrors(part, saved);
    ghw_SetMaterialOverride(1, 0xFFFFFFFFu);
    if (part->projectorCount > 0 && part->projectors && n > 0)
        drawProjectors(part, saved);
    else
        gsys_DrawParts(part, saved, nullptr, 0);
    gsys_ResetMaterialState();
    gsys_ResetTexTransform(0);
}

void gsys_ToggleModels() { g_modelsOn = !g_modelsOn; }
int32_t gsys_ModelsOn() { return g_modelsOn; }
int32_t gsys_InMirror() { return g_inMirror; }
// Holds the reflection of the last mirror that ran a callback, and is all zero before the first.
const D3DMATRIX* gsys_MirrorMatrix() { return &g_mirrorMatrix; }
