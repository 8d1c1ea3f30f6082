// Blended models: two-matrix and skinned vertex kinds, by vertex shader or on
// the processor.
#include "render/world/gsys_skinned.h"

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/gsys_matrix.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/models/model_tex.h"
#include "render/world/gsys_draw.h"
#include "terrain_fx/effects/gsys_skin.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Tested only in gsys_DrawModelSkinned, so code that calls gsys_DrawBlendedParts directly still
// draws while this is 0.
int32_t g_skinnedOn = 1;
// Differs from gsys_VertexBlendMode in processor mode, which the device sees as blending off. It
// must change only together with the render state, or a needed change would be skipped as
// redundant.
int32_t g_deviceBlendMode = 0; // what the device was last given

// Bones a skinned vertex can name (four bits of its bone bytes) and the
// constant registers they fill: 32 + 4 x 15 + 3 is the last of the 96.
constexpr int32_t kShaderBones = 16;

GpuDevice* device() { return ghw_GetDevice(); }

// The bottom-right element doubles as the hide flag: 0 there hides the node.
bool visible(const D3DMATRIX& m) { return m.m[3][3] != 0.0f; }

const PassEntry* entryOf(const PartSection* s, int32_t pass)
{
    if (!s || !s->passTable || pass < 0 || pass >= s->passTable->count)
        return nullptr;
    return &s->passTable->entries[pass];
}

bool holds(const ModelRecord* r, const RenderPart* part)
{
    // Matched by address, so a copy of a RenderPart would not be found.
    return std::find(std::begin(r->header.parts), std::end(r->header.parts), part) != std::end(r->header.parts);
}

// The model's own copy of the part's vertices: the device buffers are write-only.
const ModelFileHeader* ownerOf(const RenderPart* part)
{
    static const ModelRecord* last = nullptr; // checked against the list: models come and go
    // The first walk accepts only the cached record, and the second tries every record and
    // refreshes the cache. The cached pointer is compared but not followed until it turns up in
    // the list, so a record that has been unloaded is not read.
    for (ModelRecord* r = model_First(); r; r = r->next)
        if (r == last && holds(r, part))
            return &r->header;
    for (ModelRecord* r = model_First(); r; r = r->next)
        if (holds(r, part)) {
            last = r;
            return &r->header;
        }
    return nullptr;
}

// The node matrix a bone-list entry names, or null for a number outside the part.
const D3DMATRIX* boneMatrix(const IndexBatch& b, int32_t k, const D3DMATRIX* m, int32_t n)
{
    // k is the bone number a vertex carries and the palette turns it into a node of the part. Both
    // steps are range-checked, so callers must handle null.
    if (k < 0 || k >= b.paletteCount)
        return nullptr;
    const int32_t node = b.palette[k];
    return node >= 0 && node < n ? &m[node] : nullptr;
}

uint32_t primitivesOf(const IndexBatch& b)
{
    // A non-zero primitive is a strip, where each index after the second adds a triangle: 10
    // indices give 8. As a list they give 3 and the odd index is dropped. The test for 3 keeps the
    // unsigned subtraction from wrapping.
    if (b.primitive != 0)
        return b.indexCount >= 3 ? b.indexCount - 2u : 0u;
    return b.indexCount / 3u;
}

void drawBatch(GpuIndexBuffer* ib, uint32_t base, uint32_t firstIndex, const IndexBatch& b)
{
    const uint32_t prims = primitivesOf(b);
    if (!ib || !prims)
        return;
    GpuDevice* d = device();
    // The base is added to each index by the device, so the indices count from the start of the
    // batch's own vertices and the draw call can pass 0 as its lowest vertex.
    d->SetIndices(ib, base);
    const uint32_t span = b.vertexSpan > 0 ? uint32_t(b.vertexSpan) : 0u;
    d->DrawIndexedPrimitive(b.primitive ? GPU_PT_TRIANGLESTRIP : GPU_PT_TRIANGLELIST, 0, span, firstIndex, prims);
    GsysStats* st = gsys_CurrentStats();
    st->triangles += prims;
    st->vertices += span;
    if (b.primitive)
        st->stripCalls++;
    else
        st->listCalls++;
}

// World matrix 0 goes through gsys_SetWorldMatrix, and higher ones are converted and given to the
// device here.
void setWorldN(uint32_t which, const D3DMATRIX& m)
{
    if (which == 0) {
        gsys_SetWorldMatrix(&m);
        return;
    }
    GpuMatrix g;
    gsys_ToGpuMatrix(&g, &m);
    device()->SetTransform(GPU_TS_WORLD + which, &g);
}

D3DMATRIX identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// The lists of a blended part: opaque first, then translucent (drawn in place).
template <class Fn> void forEachBatch(const RenderPart* part, Fn fn)
{
    // Only the first batch list is used. Each of the two lists runs all its batches for pass 0,
    // then pass 1, then pass 2, so opaque batches A and B draw as A0 B0 A1 B1 A2 B2 before any
    // translucent one. fn is called straight after the material is applied and must draw at once,
    // since the next selection replaces it.
    const SkinBatchHeader* skin = part->skin;
    if (!skin || skin->batchListCount < 1 || !skin->batchLists)
        return;
    const BatchList& list = skin->batchLists[0];
    for (int32_t second = 0; second < 2; ++second) {
        const IndexBatch* batches = second ? list.second : list.first;
        const int32_t count = second ? list.secondCount : list.firstCount;
        for (int32_t pass = 0; pass < GSYS_PASSES; ++pass)
            for (int32_t k = 0; batches && k < count; ++k)
                if (gsys_SelectPartMaterial(part, batches[k].material, pass) == 0)
                    fn(batches[k], pass);
    }
}

// Each bone fills four registers from 32 up, so bone 3 lands in 44-47. Palette entries past the
// sixteenth are not loaded.
void loadBones(const IndexBatch& b, const D3DMATRIX* m, int32_t n)
{
    GpuDevice* d = device();
    const int32_t bones = std::min<int32_t>(b.paletteCount, kShaderBones);
    for (int32_t k = 0; k < bones; ++k) {
        const D3DMATRIX* bone = boneMatrix(b, k, m, n);
        // Transposing puts one matrix column in each register. An entry that names no node gets
        // the identity, so the shader does not read a matrix left by the previous batch.
        const D3DMATRIX t = gsys_MatrixTransposed(bone ? *bone : identity());
        d->SetVertexShaderConstant(uint32_t(32 + 4 * k), &t.m[0][0], 4);
    }
}

// Point-light parameters into registers 21-23 (and on for the light-count variants).
int32_t loadLight(int32_t slot, LightHandle h)
{
    float p[4], c[4], a[4];
    // On failure no register is touched, so the caller can offer the same slot to the next light.
    if (light_GetShaderParams(h, p, c, a) != 0)
        return -1;
    GpuDevice* d = device();
    // Slot 0 fills registers 21-23, slot 1 fills 24-26 and slot 2 fills 27-29. A fourth slot would
    // reach 32, where the bones begin, which is why callers stop at three.
    const uint32_t r = uint32_t(21 + 3 * slot);
    d->SetVertexShaderConstant(r, p, 1);
    d->SetVertexShaderConstant(r + 1, c, 1);
    d->SetVertexShaderConstant(r + 2, a, 1);
    return 0;
}

void drawShaderBatch(const RenderPart* part, const IndexBatch& b, int32_t pass, const D3DMATRIX* m, int32_t n)
{
    const VbSlotBlock* slots = part->skin->slots;
    const PassEntry* e = entryOf(b.material, pass);
    const VbSlot& s = slots->secondary;
    if (!e || !e->vertexShader[0] || !s.vb)
        return;
    GpuDevice* d = device();
    uint32_t shader = e->vertexShader[0];
    // Picks the shader by light count. Lights that fail to load leave no gap: with three selected
    // and the second refused, the others fill slots 0 and 1 and vertexShader[2] is used. If that
    // entry is 0 the base shader stays.
    if ((e->passFlags & PASS_LIGHT_VARIANTS) && !(e->passFlags & PASS_PER_LIGHT)) {
        const int32_t lights = std::min(light_SelectedCount(), 3);
        int32_t loaded = 0;
        for (int32_t i = 0; i < lights; ++i)
            if (loadLight(loaded, light_Selected()[i]) == 0)
                ++loaded;
        if (loaded && e->vertexShader[loaded])
            shader = e->vertexShader[loaded];
    }
    loadBones(b, m, n);
    gsys_SetModelShaderConstants();
    // Must follow gsys_SetModelShaderConstants, which loads pixel constant 5 itself and would
    // overwrite the zero that later passes need.
    if (pass > 0) {
        const float zero[4] = {0, 0, 0, 0};
        d->SetPixelShaderConstant(5, zero, 1);
    }
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, s.software);
    d->SetStreamSource(0, s.vb, MODEL_SKIN_VERTEX_BYTES);
    d->SetVertexShader(shader);
    // Two offsets add up: where the part starts in the shared buffer and where the batch starts in
    // the part. With 1000 and 200, index 0 reads vertex 1200. The first index is built the same
    // way.
    const uint32_t base = s.baseVertex + uint32_t(b.baseVertex);
    if (!(e->passFlags & PASS_PER_LIGHT)) {
        drawBatch(s.ib, base, s.baseIndex + b.firstIndex, b);
        return;
    }
    // Zero or more means the loop was opened and must be ended, even when no light passes the
    // filter and nothing is drawn. One draw call then covers all the lights.
    const int32_t lights = gsys_BeginLightLoop(shader);
    if (lights >= 0) {
        if (lights > 0)
            drawBatch(s.ib, base, s.baseIndex + b.firstIndex, b);
        gsys_EndLightLoop();
        return;
    }
    // Without a light loop the batch is drawn once per matching light, each time through slot 0,
    // because the shader takes a single light.
    for (int32_t i = 0; i < light_SelectedCount(); ++i) {
        const LightHandle h = light_Selected()[i];
        if (light_MatchesOwnerFilter(h) && loadLight(0, h) == 0)
            drawBatch(s.ib, base, s.baseIndex + b.firstIndex, b);
    }
}

// Skins the batch into the dynamic vertex buffer, then draws it with the part's ordinary index
// buffer. The batch's baseVertex was already used to pick the source vertices, so only the
// position in the dynamic buffer is passed as the base.
void drawSoftwareBatch(const RenderPart* part, const IndexBatch& b, const D3DMATRIX* m, int32_t n)
{
    const ModelFileHeader* h = ownerOf(part);
    const VbSlotBlock* slots = part->skin->slots;
    uint32_t first = 0;
    if (!h || gsys_SkinBatchSoftware(&b, m, n, h->vertices, h->vertexCount, slots, &first) != 0)
        return; // nothing skinned: nothing drawn
    drawBatch(slots->primary.ib, first, slots->primary.baseIndex + b.firstIndex, b);
}

} // namespace

void gsys_ToggleSkinned() { g_skinnedOn = !g_skinnedOn; }

void gsys_SetVertexBlendMode(int32_t mode)
{
    // Stored even when there is no device or nothing changes on it, because material selection
    // reads this value. Set the mode before selecting materials.
    gsys_VertexBlendMode = mode;
    // Vertices skinned on the processor arrive already blended, so the device must not blend them
    // again.
    const int32_t deviceMode = mode == GSYS_BLEND_CPU ? GSYS_BLEND_OFF : mode;
    GpuDevice* d = device();
    if (!d || deviceMode == g_deviceBlendMode)
        return;
    g_deviceBlendMode = deviceMode;
    // Shader mode also ends here with fixed-function blending disabled, as the vertex shader does
    // the weighting. The weight count is one less than the matrix count, since the last weight is
    // what remains to 1.
    uint32_t blend = GPU_VBF_DISABLE;
    if (deviceMode == GSYS_BLEND_INDEXED)
        blend = GPU_VBF_3WEIGHTS;
    else if (deviceMode == GSYS_BLEND_TWO)
        blend = GPU_VBF_1WEIGHTS;
    d->SetRenderState(GPU_RS_VERTEXBLEND, blend);
}

// Shaders win if the hardware has them or any group asks for them, then palette blending.
// gsys_DrawSkinnedParts turns the indexed answer into processor skinning, so a part ends up on
// either the shader or the processor path.
int32_t gsys_ChooseSkinMode(const GhwCaps& caps, int32_t anyShaderNode)
{
    if (caps.hwVertexShaders || anyShaderNode)
        return GSYS_BLEND_SHADER;
    if (caps.paletteSkinning)
        return GSYS_BLEND_INDEXED;
    return caps.hwTransformLight ? GSYS_BLEND_CPU : GSYS_BLEND_INDEXED;
}

// Returns 0 with stream 0 and the vertex format set for the skinned copy, and firstVertex telling
// where it starts. On -1 firstVertex and the device state are unchanged and the caller must not
// draw.
int32_t gsys_SkinBatchSoftware(const IndexBatch* batch, const D3DMATRIX* nodes, int32_t nodeCount,
                               const uint8_t* vertices, int32_t vertexCount, const VbSlotBlock* slots,
                               uint32_t* firstVertex)
{
    GDynamicVB* vb = model_SkinVB();
    if (!batch || !nodes || !vertices || !slots || !vb->buffer() || batch->vertexSpan <= 0)
        return -1;
    // The batch's range must lie inside the model's own vertices.
    const int64_t from = batch->baseVertex, count = batch->vertexSpan;
    // The sum is made in 64 bits so that it cannot wrap. With 500 vertices, a batch from 480 may
    // span 20 but not 21.
    if (from < 0 || from + count > vertexCount)
        return -1;
    D3DMATRIX bones[MODEL_PALETTE_SIZE];
    const int32_t boneCount = std::clamp<int32_t>(batch->paletteCount, 0, MODEL_PALETTE_SIZE);
    for (int32_t k = 0; k < boneCount; ++k) {
        const D3DMATRIX* m = boneMatrix(*batch, k, nodes, nodeCount);
        // Every palette slot in use gets some matrix, so a bad entry leaves its vertices
        // untransformed instead of reading an unset one.
        bones[k] = m ? *m : identity();
    }
    void* out = nullptr;
    uint32_t start = 0;
    if (vb->Lock(uint32_t(count), &start, &out) != 0)
        return -1;
    gsys_SkinVertices(vertices + from * MODEL_SKIN_VERTEX_BYTES, static_cast<uint8_t*>(out), int32_t(count), bones,
                      boneCount);
    vb->Unlock();
    GpuDevice* d = device();
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
    d->SetStreamSource(0, vb->buffer(), MODEL_SEG_VERTEX_BYTES);
    d->SetVertexShader(0x252);
    *firstVertex = start;
    return 0;
}

void gsys_DrawTwoMatrixParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra)
{
    const VbSlotBlock* slots = part->skin ? part->skin->slots : nullptr;
    if (!slots || !slots->primary.vb)
        return;
    // The matrices may be the caller's own or the shared node buffer, so nothing that refills that
    // buffer may run before the last batch is drawn.
    const D3DMATRIX* m = gsys_ComputeNodeMatrices(part, nodes, extra);
    const int32_t n = std::min<int32_t>(part->groupCount, GSYS_MAX_NODES);
    gsys_SetVertexBlendMode(GSYS_BLEND_TWO);
    GpuDevice* d = device();
    forEachBatch(part, [&](const IndexBatch& b, int32_t) {
        const D3DMATRIX* m0 = boneMatrix(b, 0, m, n);
        const D3DMATRIX* m1 = boneMatrix(b, 1, m, n);
        // The first bone decides whether the batch is drawn. A missing second bone is replaced by
        // the first, and blending a matrix with itself gives that matrix whatever the weights.
        if (!m0 || !visible(*m0))
            return;
        setWorldN(0, *m0);
        setWorldN(1, m1 ? *m1 : *m0);
        d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, slots->primary.software);
        d->SetStreamSource(0, slots->primary.vb, MODEL_SKINOLD_VERTEX_BYTES);
        d->SetVertexShader(0x256);
        drawBatch(slots->primary.ib, slots->primary.baseVertex + uint32_t(b.baseVertex),
                  slots->primary.baseIndex + b.firstIndex, b);
    });
    // Blending and software processing are switched off again so that rigid models drawn next do
    // not inherit them.
    gsys_SetVertexBlendMode(GSYS_BLEND_OFF);
    gsys_ResetTexTransform(0);
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
}

void gsys_DrawSkinnedParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra, uint32_t,
                           int32_t mode)
{
    const VbSlotBlock* slots = part->skin ? part->skin->slots : nullptr;
    if (!slots || !(slots->primary.vb || slots->secondary.vb))
        return;
    for (uint32_t s = 0; s < 4; ++s)
        gsys_ResetTexTransform(s);
    // Our device layer blends by weight but not by bone index: indexed
    // blending is done on the processor, which gives the same picture.
    if (mode == GSYS_BLEND_INDEXED)
        mode = GSYS_BLEND_CPU;
    gsys_SetVertexBlendMode(mode);
    const D3DMATRIX* m = gsys_ComputeNodeMatrices(part, nodes, extra);
    const int32_t n = std::min<int32_t>(part->groupCount, GSYS_MAX_NODES);
    GpuDevice* d = device();
    if (mode == GSYS_BLEND_SHADER) {
        // The bones take vertices to world space and registers 0-3 take them on to clip space, so
        // these must be loaded before any batch is drawn.
        const D3DMATRIX vp = gsys_MatrixTransposed(gsys_ViewProjMatrix());
        d->SetVertexShaderConstant(0, &vp.m[0][0], 4);
        const float c9[4] = {1023.0f, 1.0f, 255.0f, 0.0f};
        d->SetVertexShaderConstant(9, c9, 1);
        const float* sun = gsys_SunColour();
        // The mask clears the top byte, leaving only the sun's colour in the texture factor.
        Ghw.SetTextureFactor(gsys_PackColour(sun[0], sun[1], sun[2]) & 0xFFFFFF);
    } else {
        // Processor skinning has already applied the node matrices, so any other world matrix
        // would move the vertices twice.
        const D3DMATRIX id = identity();
        gsys_SetWorldMatrix(&id);
    }
    forEachBatch(part, [&](const IndexBatch& b, int32_t pass) {
        if (mode == GSYS_BLEND_SHADER && slots->secondary.vb)
            drawShaderBatch(part, b, pass, m, n);
        else
            drawSoftwareBatch(part, b, m, n);
    });
    gsys_SetVertexBlendMode(GSYS_BLEND_OFF);
    gsys_ResetTexTransform(0);
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
}

void gsys_DrawBlendedParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra, uint32_t flags)
{
    if (part->kind == MODEL_KIND_SKIN_OLD) {
        gsys_DrawTwoMatrixParts(part, nodes, extra);
        return;
    }
    // One group that wants the shader path moves the whole part there, because batches can mix
    // bones from several groups.
    int32_t anyShaderNode = 0;
    for (int32_t i = 0; i < part->groupCount && part->groups; ++i)
        anyShaderNode |= part->groups[i].shaderPath;
    gsys_DrawSkinnedParts(part, nodes, extra, flags, gsys_ChooseSkinMode(gsys_Caps(), anyShaderNode));
}

void gsys_DrawModelSkinned(const RenderPart* part, const D3DMATRIX* nodes)
{
    if (!g_skinnedOn || !part || !nodes || !device())
        return;
    if (part->kind != MODEL_KIND_SKIN && part->kind != MODEL_KIND_SKIN_OLD)
        return;
    gsys_ReadModelClock();
    // Reflections take a single draw with the mirror matrix added, and skip the projected lights.
    if (gsys_InMirror()) {
        gsys_DrawBlendedParts(part, nodes, gsys_MirrorMatrix(), 0);
        gsys_ResetMaterialState();
        return;
    }
    if (gsys_ProjectorCount() == 0) {
        gsys_DrawBlendedParts(part, nodes, nullptr, 0);
        gsys_ResetMaterialState();
        return;
    }
    // Inside a building: the lit base, each of the building's projected lights, then the sections' own materials.
    gsys_BeginLitBase();
    // This draw belongs to the state entry pushed by gsys_BeginLitBase, and the pop below must
    // match it. With two projected lights the whole model is drawn four times: base, light, light,
    // own materials.
    gsys_DrawBlendedParts(part, nodes, nullptr, 0);
    gsys_PopState();
    GsysState* s = nullptr;
    for (int32_t i = 0; i < gsys_ProjectorCount(); ++i) {
        const ProjectorEntry* e = gsys_Projector(i);
        float dir[3];
        // Turns the light's direction by the inverse view matrix before it is handed to the
        // projected-light setup.
        math_RotateVectorF(&gsys_InverseViewMatrix(), e->direction, dir);
        gsys_BeginProjectedLight(e->worldProjection, e->record.section, dir);
        // Each light gets its own copy of the state, popped before the next, so its forced
        // material does not carry over.
        s = gsys_PushCopy();
        gsys_ClearOverrides(s);
        s->forced = e->record.material[0];
        gsys_DrawBlendedParts(part, nodes, nullptr, 0);
        gsys_PopState();
    }
    // Clears what the last projected light left in the material state before the closing draw sets
    // plain grey light and the sections' materials.
    gsys_ResetMaterialState();
    gsys_DisableSceneLights();
    gsys_PlainMaterial(0.5f, 1.0f);
    s = gsys_PushCopy();
    s->passMaterial = 0;
    s->sectionMaterial = 1;
    s->colourRecord = 0;
    gsys_DrawBlendedParts(part, nodes, nullptr, 0);
    gsys_PopState();
    gsys_ResetMaterialState();
}
