// The model cache, the drawing paths of the groups, and the buffers of all
// loaded models.
#include "render/models/model.h"

#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "render/models/model_internal.h"
#include "render/models/model_shader.h"
#include "render/models/model_tex.h"

#include <algorithm>
#include <cstring>
#include <new>

ModelCaps model_caps;

namespace {

constexpr uint32_t kModelMemId = 0xAAAA;

ModelRecord* g_list = nullptr;
int32_t g_count = 0;
int32_t g_variant = 0;
uint32_t g_tint = 0;
// These two apply to the next model that is really read; a cache hit in model_Load leaves them
// pending.
uint32_t g_addFlags = 0, g_flagMask = 0xFFFFFFFFu;
uint32_t g_textureFlags = 0;
int32_t g_clamp = 0;
// High-water marks: nothing lowers them, not even freeing the models, so the skinning buffers only
// grow from one model_CreateVBs to the next.
uint32_t g_skinMaxVertices = 0, g_skinMaxIndices = 0;

// These tables own the buffers. The slots in the records are plain pointers to them, so the slots
// must be cleared, or the models freed, whenever the tables are released.
GpuVertexBuffer* g_vbs[MODEL_MAX_BUFFERS];
GpuIndexBuffer* g_ibs[MODEL_MAX_BUFFERS];
int32_t g_vbCount = 0, g_ibCount = 0;
GDynamicVB g_skinVB;
GDynamicIB g_skinIB;

// Buffer kinds, in the order their lists are worked through.
enum BufferKind { KIND_SEGMENTED, KIND_TANGENT, KIND_SKINNED, KIND_SKINNED_OLD, KIND_COUNT };

// A segmented model's tangents go into its buffer only with hardware transform and lighting;
// otherwise the stream stays out and the plain layout is used. The answer depends on model_caps,
// so those must be read before buffers are made.
BufferKind bufferKind(const ModelRecord* r)
{
    if (r->kind == uint32_t(MODEL_KIND_SKIN))
        return KIND_SKINNED;
    if (r->kind == uint32_t(MODEL_KIND_SKIN_OLD))
        return KIND_SKINNED_OLD;
    return r->header.vertexStream && model_caps.hwTransformLight ? KIND_TANGENT : KIND_SEGMENTED;
}

uint32_t kindStride(BufferKind k)
{
    switch (k) {
    case KIND_TANGENT:
        // 44 bytes of vertex followed by 24 of tangents, 68 in all, as copyVertices lays them out.
        return MODEL_SEG_VERTEX_BYTES + MODEL_TANGENT_BYTES;
    case KIND_SKINNED:
        return MODEL_SKIN_VERTEX_BYTES;
    case KIND_SKINNED_OLD:
        return MODEL_SKINOLD_VERTEX_BYTES;
    default:
        return MODEL_SEG_VERTEX_BYTES;
    }
}

// Two sorts of value come back: a declaration handle for the tangent and skinned kinds, a vertex
// format code for the other two. buildList tells them apart by kind before it creates a buffer.
uint32_t kindFormat(BufferKind k)
{
    switch (k) {
    case KIND_TANGENT:
        return VS_DeclTangent;
    case KIND_SKINNED:
        return VS_DeclSkin;
    case KIND_SKINNED_OLD:
        return 0x256;
    default:
        return 0x252;
    }
}

void unlink(ModelRecord* r)
{
    // Walks the links themselves, so the head needs no special case. A record that is not in the
    // list changes neither the list nor the count.
    for (ModelRecord** p = &g_list; *p; p = &(*p)->next) {
        if (*p == r) {
            *p = r->next;
            r->next = nullptr;
            g_count--;
            return;
        }
    }
}

void freeAllModels()
{
    // The loop ends because model_Free unlinks the head. The destructor is called by hand since
    // model_Load constructs the record inside a block from the memory manager.
    while (g_list) {
        ModelRecord* r = g_list;
        model_Free(r);
        r->~ModelRecord();
        mem_FreeMem(r);
    }
    g_count = 0;
}

void forgetSlots()
{
    // Clearing buffersMade is what lets model_CreateVBs take a model again. The placements stay,
    // as they depend on the capabilities and not on the buffers.
    for (ModelRecord* r = g_list; r; r = r->next) {
        r->buffersMade = 0;
        r->slots.primary = VbSlot{};
        r->slots.secondary = VbSlot{};
        r->slots.vertexFormat = 0;
    }
}

// Copies one model's indices in the order they were numbered.
void copyIndices(const ModelRecord* r, uint8_t* dst)
{
    auto copy = [&](const RenderPart* part, const IndexBatch& b) {
        const uint8_t* src = part->blob + b.indexOffset;
        // firstIndex counts from the model's own start and dst already points there: firstIndex
        // 300 lands at byte 600. The values are copied unchanged, so they stay relative to the
        // model's vertices.
        uint8_t* d = dst + size_t(b.firstIndex) * 2;
        for (uint32_t i = 0; i < b.indexCount; i++) {
            uint16_t v = model_U16(src + 2 * i);
            std::memcpy(d + 2 * i, &v, 2);
        }
    };
    for (const RenderPart* part : r->header.parts) {
        if (!part)
            continue;
        for (int32_t i = 0; i < part->batchCount; i++)
            copy(part, part->batches[i]);
        // Mirror batches lie outside the part's batches array but are counted in indexTotal, so
        // they need their own pass.
        for (int32_t i = 0; i < part->mirrorCount; i++)
            copy(part, part->mirrors[i].batch);
    }
}

void copyVertices(const ModelRecord* r, BufferKind kind, uint8_t* dst)
{
    uint32_t n = uint32_t(r->header.vertexCount);
    // The other kinds are stored in the file layout and go over in one copy. The tangent kind
    // requires a vertexStream, which bufferKind has checked.
    if (kind != KIND_TANGENT) {
        std::memcpy(dst, r->header.vertices, size_t(n) * kindStride(kind));
        return;
    }
    const uint8_t* tangents = r->header.vertexStream->data;
    for (uint32_t i = 0; i < n; i++) {
        std::memcpy(dst, r->header.vertices + size_t(i) * MODEL_SEG_VERTEX_BYTES, MODEL_SEG_VERTEX_BYTES);
        std::memcpy(dst + MODEL_SEG_VERTEX_BYTES, tangents + size_t(i) * MODEL_TANGENT_BYTES, MODEL_TANGENT_BYTES);
        dst += MODEL_SEG_VERTEX_BYTES + MODEL_TANGENT_BYTES;
    }
}

// Builds the buffers of one waiting list; false when the list has to stop.
void buildList(ModelRecord** list, int32_t count, BufferKind kind, uint32_t placement)
{
    GpuDevice* dev = ghw_GetDevice();
    uint32_t stride = kindStride(kind);
    int32_t at = 0;
    while (at < count) {
        int32_t first = at;
        uint32_t vertices = 0, indices = 0;
        // Fills one buffer with whole models in list order until the next would pass 32766
        // vertices. With 20000, 10000 and 5000 vertices the first two share a buffer of 30000 and
        // the third starts another.
        while (at < count && vertices + uint32_t(list[at]->header.vertexCount) <= MODEL_MAX_VERTICES) {
            vertices += uint32_t(list[at]->header.vertexCount);
            indices += list[at]->indexTotal;
            // Marking here does not keep the model out of its second placement, since
            // model_CreateVBs chose the members of all lists beforehand.
            list[at]->buffersMade = 1;
            at++;
        }
        if (at == first) // cannot happen for a model that was read; never loop on it
            return;
        GpuVertexBuffer* vb = nullptr;
        GpuIndexBuffer* ib = nullptr;
        bool video = placement == MODEL_PLACE_VIDEO;
        uint32_t usage = GPU_USAGE_WRITEONLY | (video ? 0u : uint32_t(GPU_USAGE_SOFTWAREPROCESSING));
        uint32_t pool = video ? GPU_POOL_DEFAULT : GPU_POOL_SYSTEMMEM;
        if (!vertices || !indices)
            continue; // nothing to draw from: the models keep empty slots
        // The tables hold 64 of each; one more is refused like a failed creation.
        if (!dev || g_vbCount >= int32_t(MODEL_MAX_BUFFERS) || g_ibCount >= int32_t(MODEL_MAX_BUFFERS))
            return;
        // Only a real format code may be passed on; for the kinds read through a declaration the
        // format is 0.
        uint32_t fvf = (kind == KIND_SEGMENTED || kind == KIND_SKINNED_OLD) ? kindFormat(kind) : 0;
        if (dev->CreateVertexBuffer(vertices * stride, usage, fvf, pool, &vb) != GPU_OK)
            return;
        // Entered in the table before the index buffer is tried, so releaseBuffers still finds it
        // if that creation fails. The two counts can therefore differ.
        g_vbs[g_vbCount++] = vb;
        if (dev->CreateIndexBuffer(indices * 2, usage, GPU_FMT_INDEX16, pool, &ib) != GPU_OK)
            return;
        g_ibs[g_ibCount++] = ib;
        uint8_t *vdata = nullptr, *idata = nullptr;
        if (vb->Lock(0, 0, &vdata, 0) != GPU_OK) {
            continue;
        }
        if (ib->Lock(0, 0, &idata, 0) != GPU_OK) {
            vb->Unlock();
            continue;
        }
        uint32_t baseVertex = 0, baseIndex = 0;
        for (int32_t i = first; i < at; i++) {
            ModelRecord* r = list[i];
            copyVertices(r, kind, vdata + size_t(baseVertex) * stride);
            copyIndices(r, idata + size_t(baseIndex) * 2);
            // The bases are positions in the shared buffers. After a first model of 20000 vertices
            // and 6000 indices, the second gets baseVertex 20000 and baseIndex 6000, and a draw
            // has to add them.
            VbSlot slot{vb, ib, baseVertex, baseIndex, stride, video ? 0u : 1u};
            // Both tests can hold, and then the two slots name the same range. When the placements
            // differ, this list fills one slot and the list of the other placement fills the
            // other.
            if (r->primaryPlacement == placement)
                r->slots.primary = slot;
            if (r->secondaryPlacement == placement)
                r->slots.secondary = slot;
            r->slots.vertexFormat = kindFormat(kind);
            baseVertex += uint32_t(r->header.vertexCount);
            baseIndex += r->indexTotal;
        }
        vb->Unlock();
        ib->Unlock();
    }
}

void releaseBuffers()
{
    // The records' slots are not touched here: callers either free all models first or call
    // forgetSlots afterwards.
    for (int32_t i = 0; i < g_vbCount; i++)
        g_vbs[i]->Release();
    for (int32_t i = 0; i < g_ibCount; i++)
        g_ibs[i]->Release();
    g_vbCount = g_ibCount = 0;
    g_skinVB.Release();
    g_skinIB.Release();
}

void readCaps(uint32_t mask)
{
    // Zeroed first, so without a device every capability reads as absent and the models take the
    // software placements.
    GhwCaps caps{};
    if (ghw_GetDevice() && Ghw.GetCaps)
        Ghw.GetCaps(&caps);
    // A mask bit can only take a capability away: mask 5 turns off transform and lighting and
    // pixel shaders and leaves the other two as the device reports them.
    model_caps.hwTransformLight = caps.hwTransformLight && !(mask & 1);
    model_caps.hwVertexShaders = caps.hwVertexShaders && !(mask & 2);
    model_caps.pixelShaders = caps.hwPixelShaders && !(mask & 4);
    model_caps.indexedBlending = caps.paletteSkinning && !(mask & 8);
}

} // namespace

// ---------------------------------------------------------------- module state

int32_t model_PartVariant() { return g_variant; }
uint32_t model_AmbientTint() { return g_tint; }
uint32_t model_TextureFlags() { return g_textureFlags; }
int32_t model_TextureClamp() { return g_clamp; }

void model_NoteSkinBatch(uint32_t vertices, uint32_t indices)
{
    // The two maxima are kept apart and may come from different batches; each sizes its own
    // buffer.
    g_skinMaxVertices = std::max(g_skinMaxVertices, vertices);
    g_skinMaxIndices = std::max(g_skinMaxIndices, indices);
}

void* model_Alloc(uint32_t size, const char* name)
{
    // A size of 0 gives null without an allocation, which model_FreeBlock accepts.
    if (!size)
        return nullptr;
    return mem_GetMemId(size, 16, 0, name, kModelMemId);
}

void model_FreeBlock(void* p)
{
    if (p)
        mem_FreeMem(p);
}

void model_SetPartVariant(int32_t v)
{
    // The variant picks one of three table rows: anything else is the first.
    g_variant = v >= 0 && v <= 2 ? v : 0;
}
void model_SetAmbientTint(uint32_t colour) { g_tint = colour & 0xFFFFFF; }
void model_SetLoadFlags(uint32_t add, uint32_t remove)
{
    g_addFlags = add;
    g_flagMask = ~remove;
}
void model_SetTextureFlags(int32_t level) { g_textureFlags = level == 1 ? 0x10000 : level == 2 ? 0x20000 : 0; }
void model_SetTextureClamp(int32_t on) { g_clamp = on; }

ModelRecord* model_First() { return g_list; }
int32_t model_Count() { return g_count; }
int32_t model_VertexBufferCount() { return g_vbCount; }
int32_t model_IndexBufferCount() { return g_ibCount; }
GpuVertexBuffer* model_VertexBuffer(int32_t i) { return i >= 0 && i < g_vbCount ? g_vbs[i] : nullptr; }
GpuIndexBuffer* model_IndexBuffer(int32_t i) { return i >= 0 && i < g_ibCount ? g_ibs[i] : nullptr; }
GDynamicVB* model_SkinVB() { return &g_skinVB; }
GDynamicIB* model_SkinIB() { return &g_skinIB; }
uint32_t model_SkinMaxVertices() { return g_skinMaxVertices; }
uint32_t model_SkinMaxIndices() { return g_skinMaxIndices; }

// ---------------------------------------------------------------- life cycle

void model_Init(uint32_t mask)
{
    // Models go before the buffers because their slots point into them.
    freeAllModels();
    // The buffers it forgets are released, not left to the device.
    releaseBuffers();
    model_ClearPassTables();
    // model_DecidePaths and bufferKind work from these values, so they have to be set before any
    // model is loaded.
    readCaps(mask);
    model_ReleaseVertexShaders();
    model_ReleasePixelShaders();
    model_BuildVertexShaders();
    model_BuildPixelShaders();
}

void model_Shutdown()
{
    freeAllModels();
    releaseBuffers();
    model_ReleasePixelShaders();
    model_ReleaseVertexShaders();
}

ModelRecord* model_Load(const char* name, int32_t* loaded)
{
    if (loaded)
        *loaded = 0;
    if (!name)
        return nullptr;
    // The name is cut at its first dot, so "hut", "hut.3di" and "hut.old.3di" all give the key
    // "hut.3DI" and share one record.
    const char* dot = std::strchr(name, '.');
    size_t stem = dot ? size_t(dot - name) : std::strlen(name);
    // A name that would be cut could match another model's: refuse it.
    if (stem + 4 >= MODEL_NAME_SIZE)
        return nullptr;
    // The longest stem is 27 characters: with the four of ".3DI" that makes 31 and leaves one byte
    // for the terminator, which the five-byte copy below brings along.
    char key[MODEL_NAME_SIZE];
    std::memcpy(key, name, stem);
    std::memcpy(key + stem, ".3DI", 5);
    for (ModelRecord* r = g_list; r; r = r->next)
        if (model_SameName(r->name, key))
            return r;
    void* mem = mem_GetMemId(sizeof(ModelRecord), 16, 0, "GPM Record", kModelMemId);
    if (!mem)
        return nullptr;
    // The braces zero every field, which model_ReadFile requires and model_Free relies on when a
    // read stops halfway.
    ModelRecord* r = new (mem) ModelRecord{};
    std::memcpy(r->name, key, sizeof key);
    r->loadFlags = g_addFlags;
    r->flagMask = g_flagMask;
    // Linked before it is read, so that model_Free can undo a failed read the same way as a
    // finished one, list entry and count included.
    r->next = g_list;
    g_list = r;
    g_count++;
    // On failure model_Free gives back whatever blocks the reader had made, and the record itself
    // is released here.
    if (model_ReadFile(r, key) != 0) {
        model_Free(r);
        r->~ModelRecord();
        mem_FreeMem(r);
        return nullptr;
    }
    if (loaded)
        *loaded = 1;
    // A finished read ends the settings meant for one model: the clamp goes on, no flags are added
    // and none are removed. Set them again before each load that needs other values. Part variant,
    // tint and texture flags stay as they are.
    g_clamp = 1;
    g_addFlags = 0;
    g_flagMask = 0xFFFFFFFFu;
    return r;
}

void model_Free(ModelRecord* r)
{
    if (!r)
        return;
    // Every pointer is cleared after its block is freed, so a second call on the same record frees
    // nothing twice. The vertex and index buffers are left alone, as other models may share them.
    ModelFileHeader& h = r->header;
    if (h.collision) {
        model_FreeBlock(h.collision->blob);
        model_FreeBlock(h.collision->tables);
        h.collision = nullptr;
    }
    for (RenderPart*& part : h.parts) {
        if (part) {
            model_FreeBlock(part->blob);
            model_FreeBlock(part->tables);
            part = nullptr;
        }
    }
    model_FreeBlock(h.points);
    model_FreeBlock(r->partTextures);
    model_FreeBlock(h.vertices);
    model_FreeBlock(h.matrices);
    model_FreeBlock(h.ctrlRegs);
    model_FreeBlock(h.vertexStream);
    model_FreeBlock(h.lightInfo);
    model_FreeBlock(h.occluders);
    h.points = nullptr;
    r->partTextures = nullptr;
    r->partTextureCount = 0;
    h.vertices = nullptr;
    h.matrices = nullptr;
    h.ctrlRegs = nullptr;
    h.vertexStream = nullptr;
    h.lightInfo = nullptr;
    h.occluders = nullptr;
    // Last, and harmless for a record that has already left the list.
    unlink(r);
}

// ---------------------------------------------------------------- paths and placements

void model_DecidePaths(ModelRecord* r)
{
    const ModelCaps& c = model_caps;
    r->needsSecondary = 0;
    if (r->kind == uint32_t(MODEL_KIND_SEGMENTED)) {
        for (RenderPart* part : r->header.parts) {
            for (int32_t g = 0; part && g < part->groupCount; g++) {
                NodeGroup& grp = part->groups[g];
                // Without hardware vertex shaders a group starts on the fixed path; with them it
                // starts on neither, and its batches below decide. A group with no drawn-at-once
                // batch then stays on neither path.
                grp.fixedPath = c.hwVertexShaders ? 0 : 1;
                grp.shaderPath = 0;
                // Only the first batch list is looked at, and in it only the batches drawn at
                // once; the translucent ones have no say.
                const BatchList* list = grp.batchListCount ? grp.batchLists : nullptr;
                for (int32_t b = 0; list && b < list->firstCount; b++) {
                    // The shader path reads tangents: without them a normal map draws fixed-function.
                    if (c.hwTransformLight && (list->first[b].material->flags & MODEL_SECTION_NORMALMAP) &&
                        r->header.vertexStream) {
                        // Both flags can end up set: a group with one normal-mapped and one plain
                        // batch is drawn by both paths.
                        grp.shaderPath = 1;
                        r->needsSecondary = 1;
                    } else {
                        grp.fixedPath = 1;
                    }
                }
            }
        }
    } else if (r->kind == uint32_t(MODEL_KIND_SKIN)) {
        for (RenderPart* part : r->header.parts) {
            if (!part)
                continue;
            bool anyShaderMode = false;
            // A skinned part keeps its batches in the skin header and not in its groups, so one
            // answer is found for the part and given to each of its groups.
            const BatchList* list = part->skin && part->skin->batchListCount ? part->skin->batchLists : nullptr;
            for (int32_t b = 0; list && b < list->firstCount; b++)
                anyShaderMode = anyShaderMode || list->first[b].material->shaderMode != 0;
            for (int32_t g = 0; g < part->groupCount; g++) {
                NodeGroup& grp = part->groups[g];
                if (c.hwVertexShaders) {
                    grp.shaderPath = 1;
                    grp.fixedPath = 0;
                    r->needsSecondary = 1;
                } else {
                    // Without hardware vertex shaders the fixed path is always kept, and the
                    // shader path joins it when some batch of the part has a shader mode.
                    grp.fixedPath = 1;
                    grp.shaderPath = anyShaderMode ? 1 : 0;
                    if (anyShaderMode)
                        r->needsSecondary = 1;
                }
            }
        }
    }
    if (r->kind == uint32_t(MODEL_KIND_SKIN)) {
        // Indexed blending alone is enough to draw the primary copy from video memory. With it but
        // without hardware vertex shaders, the primary is in video and the secondary in system
        // memory, so the model is stored twice.
        r->primaryPlacement = c.hwVertexShaders || c.indexedBlending ? MODEL_PLACE_VIDEO : MODEL_PLACE_SYSTEM;
        r->secondaryPlacement = c.hwVertexShaders ? MODEL_PLACE_VIDEO : MODEL_PLACE_SYSTEM;
    } else if (!c.hwTransformLight) {
        // Models of the old skin kind also come through here and below. Neither loop above handles
        // them, so their needsSecondary is 0 and their groups' path flags are left unchanged.
        r->primaryPlacement = r->secondaryPlacement = MODEL_PLACE_SYSTEM;
    } else if (c.hwVertexShaders) {
        r->primaryPlacement = r->secondaryPlacement = MODEL_PLACE_VIDEO;
    } else {
        // Here vertex shaders run in software and need a system memory copy, made only if some
        // group takes that path.
        r->primaryPlacement = MODEL_PLACE_VIDEO;
        r->secondaryPlacement = r->needsSecondary ? MODEL_PLACE_SYSTEM : MODEL_PLACE_NONE;
    }
}

// ---------------------------------------------------------------- buffers

void model_CreateVBs()
{
    // Waiting lists by kind, video then system; models in the order they were loaded.
    int32_t n = 0;
    for (ModelRecord* r = g_list; r; r = r->next)
        n++;
    ModelRecord** order = n ? new ModelRecord*[size_t(n)] : nullptr;
    // The list is newest first, so filling from the back gives load order.
    int32_t i = n;
    for (ModelRecord* r = g_list; r; r = r->next)
        order[--i] = r;
    static const uint32_t kPlaces[2] = {MODEL_PLACE_VIDEO, MODEL_PLACE_SYSTEM};
    ModelRecord** list = n ? new ModelRecord*[size_t(n)] : nullptr;
    // Lists take their models before any is marked, so a model of two placements is in both.
    bool* wanted = n ? new bool[size_t(n) * KIND_COUNT * 2]() : nullptr;
    // The flags are laid out by placement, then kind, then model. With 10 models, model 3 of the
    // skinned kind (2) wanted in system memory (1) is at (1 * 4 + 2) * 10 + 3 = 63. With no models
    // the arrays are null, and no loop reaches them.
    for (int32_t m = 0; m < n; m++) {
        ModelRecord* r = order[m];
        if (r->buffersMade)
            continue;
        if (!r->header.vertices) {
            r->buffersMade = 1; // nothing to place
            continue;
        }
        for (int p = 0; p < 2; p++)
            if (r->primaryPlacement == kPlaces[p] || r->secondaryPlacement == kPlaces[p])
                wanted[(size_t(p) * KIND_COUNT + bufferKind(r)) * size_t(n) + size_t(m)] = true;
    }
    for (int p = 0; p < 2; p++) {
        for (int k = 0; k < KIND_COUNT; k++) {
            int32_t count = 0;
            for (int32_t m = 0; m < n; m++)
                if (wanted[(size_t(p) * KIND_COUNT + size_t(k)) * size_t(n) + size_t(m)])
                    list[count++] = order[m];
            // An empty list makes nothing. The scratch array is filled anew for each pair, so
            // buildList must not keep it.
            buildList(list, count, BufferKind(k), kPlaces[p]);
        }
    }
    delete[] wanted;
    delete[] list;
    delete[] order;
    // Made again each time: models loaded since may have raised the sizes.
    g_skinVB.Release();
    g_skinIB.Release();
    // At least 200 vertices even with no skinned model loaded, whereas the index buffer is made
    // only once a batch size has been noted.
    g_skinVB.Create(0x252, MODEL_SEG_VERTEX_BYTES, std::max<uint32_t>(200, g_skinMaxVertices));
    if (g_skinMaxIndices)
        g_skinIB.Create(g_skinMaxIndices);
}

void model_ReleaseVBs()
{
    releaseBuffers();
    // Released buffers are no buffers: a later model_CreateVBs makes them again.
    forgetSlots();
}

void model_PreResetCB()
{
    // Only device objects go. The records keep their vertices and index bytes in memory, so
    // model_PostResetCB can fill new buffers without reading the model files again.
    model_ReleaseVBs();
    model_ReleasePixelShaders();
    model_ReleaseVertexShaders();
}

void model_PostResetCB()
{
    model_ReleasePixelShaders();
    model_ReleaseVertexShaders();
    model_BuildVertexShaders();
    model_BuildPixelShaders();
    // model_CreateVBs passes over records marked as made, so the marks must be cleared first.
    // Capabilities and placements are kept from before the reset.
    forgetSlots();
    model_CreateVBs();
    // The pass tables name the shaders just rebuilt.
    if (model_TexturesLoaded()) {
        // Done only if textures were loaded before, so a reset between loading models and loading
        // textures does not bring the textures in early.
        model_FreeAllTextures();
        model_LoadAllTextures();
    }
}
