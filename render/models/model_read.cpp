// Reading 3DI files: block after block into the model's memory, every count,
// offset and index checked against the file and the tables on the way.
#include "render/models/model_file.h"

#include "foundation/files/file.h"
#include "render/models/model_channel.h"
#include "render/models/model_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Where the reader's bytes come from: the current file of the file manager,
// through a small buffer so that the many short fields cost few reads while
// the large blocks go straight into their memory; or a file image in memory.
struct Source {
    bool fromFile = false;
    // Used when fromFile is false. The bytes are not copied, so the image must outlive the read.
    const uint8_t* mem = nullptr;
    // pos is the reader's logical place and never passes size, which keeps remaining() from
    // wrapping below zero.
    uint32_t size = 0, pos = 0;
    // It may differ from pos: a buffer fill puts it ahead, and a skip moves pos alone.
    uint32_t filePos = 0; // where the file manager's current file stands
    // buf holds the file bytes from bufStart up to, not including, bufStart + bufLen.
    uint32_t bufStart = 0, bufLen = 0;
    // Once set it stays set, and every later read or skip fails. The block readers return null
    // both for damage and for lack of memory, so their callers test this flag to tell the two
    // apart.
    bool damaged = false;
    uint8_t buf[8192];

    uint32_t remaining() const { return size - pos; }

    bool seekFile()
    {
        // A seek is made only when the file manager stands elsewhere, so reading straight on costs
        // none.
        if (filePos == pos)
            return true;
        if (file_Seek(int32_t(pos), 0) != int32_t(pos))
            return false;
        filePos = pos;
        return true;
    }

    // Serves what it can from the buffer, then reads the rest straight into dst when it is large,
    // or refills the buffer and copies from it. On failure dst may be partly written.
    bool read(void* dst, uint32_t n)
    {
        if (damaged || n > remaining()) {
            damaged = true;
            return false;
        }
        if (n == 0)
            return true;
        uint8_t* d = static_cast<uint8_t*>(dst);
        if (!fromFile) {
            std::memcpy(d, mem + pos, n);
            pos += n;
            return true;
        }
        // With the buffer covering 0 to 8191 and pos at 8000, a read of 500 takes 192 bytes here
        // and leaves 308 for the refill below.
        if (pos >= bufStart && pos < bufStart + bufLen) {
            uint32_t take = std::min(n, bufStart + bufLen - pos);
            std::memcpy(d, buf + (pos - bufStart), take);
            pos += take;
            d += take;
            n -= take;
        }
        if (n == 0)
            return true;
        if (!seekFile()) {
            damaged = true;
            return false;
        }
        // A request as large as the buffer gains nothing from it and goes directly to its
        // destination. The buffer is marked empty, so the next small read fills it afresh.
        if (n >= sizeof buf) {
            int32_t got = file_Read(d, n);
            bufLen = 0;
            if (got != int32_t(n)) {
                damaged = true;
                return false;
            }
            pos += n;
            filePos = pos;
            return true;
        }
        // Reads ahead as far as the buffer allows, but never past the end of the source.
        uint32_t want = std::min<uint32_t>(sizeof buf, remaining());
        int32_t got = file_Read(buf, want);
        // A short read is accepted as long as it covers the n bytes asked for; a negative result
        // fails the same test.
        if (got < int32_t(n)) {
            damaged = true;
            return false;
        }
        bufStart = pos;
        bufLen = uint32_t(got);
        // The file now stands after the whole buffer, while pos moves on only by the bytes handed
        // out.
        filePos = pos + bufLen;
        std::memcpy(d, buf, n);
        pos += n;
        return true;
    }

    // Moves pos only. The file manager catches up in seekFile at the next read that the buffer
    // can't serve.
    bool skip(uint32_t n)
    {
        if (damaged || n > remaining()) {
            damaged = true;
            return false;
        }
        pos += n;
        return true;
    }
};

// The block readers take only the model record, so the source reaches them through this pointer.
// readWith sets it for the length of one read; calling them outside that would go through null.
Source* g_src = nullptr; // the source of the model being read

// A block's size from a count and an entry size, refused when it passes what is left.
bool fits(int64_t count, uint32_t entry, uint32_t left, uint32_t* bytes)
{
    // The bytes result is left as it was when the count is refused.
    if (count < 0)
        return false;
    // Multiplied in 64 bits: 0x20000000 entries of 8 bytes are 4 GB, which would wrap to 0 in 32
    // bits and pass the test.
    uint64_t b = uint64_t(count) * entry;
    if (b > left)
        return false;
    *bytes = uint32_t(b);
    return true;
}

// dst must have room for n + 1 bytes: the file's name fields may fill all n bytes without a
// terminator.
void copyName(char* dst, const uint8_t* src, size_t n)
{
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

AnimValue animValue(const uint8_t* p)
{
    // Eight bytes: two single-byte fields, one unsigned and two signed 16-bit values.
    return AnimValue{p[0], p[1], model_U16(p + 2), model_I16(p + 4), model_I16(p + 6)};
}

AnimColour animColour(const uint8_t* p)
{
    // Twelve bytes: the same opening four as an AnimValue, then two 32-bit colours.
    return AnimColour{p[0], p[1], model_U16(p + 2), model_U32(p + 4), model_U32(p + 8)};
}

// Lays records out one after another in one block, each aligned for pointers.
struct Carve {
    // Advances with or without a base, so the measuring run and the filling run arrive at the same
    // offsets.
    size_t used = 0;
    uint8_t* base = nullptr;
    template <class T> T* take(size_t n)
    {
        // Rounds up to the next multiple of 16: after 20 bytes used, the next record starts at 32.
        size_t at = (used + 15) & ~size_t(15);
        used = at + sizeof(T) * n;
        // The measuring run has no base and gets null each time, so a plan must test its first
        // record before it writes through it. An empty array is null in both runs.
        if (!base || n == 0)
            return nullptr;
        T* p = reinterpret_cast<T*>(base + at);
        // Every record starts value-initialized, so fields without initializers of their own begin
        // as zero.
        for (size_t i = 0; i < n; i++)
            new (p + i) T{};
        return p;
    }
};

// Runs a layout once to measure it and once more in a block made to its size:
// the first record laid out, or null when no block could be had.
template <class Plan> auto carve(Plan plan, const char* name, void** block)
{
    Carve measure;
    // The plan runs twice and must take the same records in the same order both times; the counts
    // it captures may not change between the runs.
    plan(measure);
    *block = model_Alloc(uint32_t(measure.used), name);
    Carve fill;
    fill.base = static_cast<uint8_t*>(*block);
    // The first record sits at offset 0, so its address is also the block's. Without a block the
    // result is a value-initialized one: a null pointer, or a struct of nulls.
    return *block ? plan(fill) : decltype(plan(fill)){};
}

// ---------------------------------------------------------------- render parts

// The offsets of the blob's pieces, from a first pass that checks them all.
struct PartLayout {
    // Byte offsets from the start of the blob, in the order the pieces lie in the file.
    uint32_t groups = 0, lists = 0, batches = 0, sections = 0, nodeAnims = 0, mirrors = 0, projectors = 0;
    int32_t listCount = 0, batchCount = 0;
};

// Walks the blob once, piece by piece, and refuses it as soon as a piece would pass the end.
// model_ReadRenderPart relies on this: it later steps through the same offsets without testing
// sizes again. Bytes left over after the projectors are accepted.
bool layoutPart(const uint8_t* blob, uint32_t size, int32_t entries, int32_t groups, int32_t materials, bool skin,
                bool nodeAnim, int32_t mirrors, int32_t projectors, PartLayout* L)
{
    uint32_t off = 0, bytes = 0;
    // Claims count entries at off and steps past them. An entry just claimed therefore lies at off
    // minus its size, which is how the code below reads counts out of headers it has just passed.
    auto need = [&](int64_t count, uint32_t entry) {
        if (!fits(count, entry, size - off, &bytes))
            return false;
        off += bytes;
        return true;
    };
    if (!need(entries, MODEL_ENTRY_BYTES))
        return false;
    L->groups = off;
    if (!need(groups, MODEL_GROUP_BYTES))
        return false;
    // Summed in 64 bits, since the groups' counts come from the file and their sum could pass 32
    // bits before need refuses it.
    int64_t lists = 0;
    if (skin) {
        if (!need(1, MODEL_SKINHEADER_BYTES))
            return false;
        // A skinned part keeps one list count for the whole part, in its skin header; otherwise
        // each group brings its own.
        lists = std::max(0, model_I32(blob + off - MODEL_SKINHEADER_BYTES + 4));
    } else {
        for (int32_t g = 0; g < groups; g++)
            lists += std::max(0, model_I32(blob + L->groups + g * MODEL_GROUP_BYTES + 4));
    }
    L->lists = off;
    if (!need(lists, MODEL_BATCHLIST_BYTES))
        return false;
    L->listCount = int32_t(lists);
    L->batches = off;
    uint32_t head = skin ? MODEL_SKINBATCH_BYTES : MODEL_BATCH_BYTES;
    int64_t batchCount = 0;
    for (int64_t l = 0; l < lists; l++) {
        const uint8_t* list = blob + L->lists + l * MODEL_BATCHLIST_BYTES;
        // A list holds two runs of batches, with their counts at bytes 4 and 12.
        for (int half = 0; half < 2; half++) {
            int32_t n = std::max(0, model_I32(list + 4 + 8 * half));
            // Each batch takes at least its header, so a count above this can't fit. For example,
            // 1000 bytes left and 40-byte headers allow at most 25.
            if (n > int32_t((size - off) / head))
                return false;
            for (int32_t b = 0; b < n; b++) {
                if (!need(1, head))
                    return false;
                // The 16-bit indices follow their header directly, so batches differ in length and
                // can only be found by walking from the first.
                if (!need(model_U16(blob + off - head + 8), 2))
                    return false;
            }
            batchCount += n;
        }
    }
    L->batchCount = int32_t(batchCount);
    L->sections = off;
    if (!need(materials, MODEL_SECTION_BYTES))
        return false;
    L->nodeAnims = off;
    if (nodeAnim && !need(groups, MODEL_NODEANIM_BYTES))
        return false;
    L->mirrors = off;
    for (int32_t m = 0; m < mirrors; m++) {
        if (!need(1, MODEL_MIRROR_BYTES))
            return false;
        // A mirror carries a batch header at byte 48, whose index count is 8 bytes in, hence 56.
        // Its indices follow the record, so mirrors vary in length as well.
        if (!need(model_U16(blob + off - MODEL_MIRROR_BYTES + 56), 2))
            return false;
    }
    L->projectors = off;
    return need(projectors, MODEL_PROJECTOR_BYTES);
}

// One batch header at its offset: decoded, fixed up and checked.
bool readBatch(ModelRecord* rec, RenderPart* part, uint32_t at, bool skin, IndexBatch* b)
{
    // The caller has already proved through layoutPart that the header and its indices lie inside
    // the blob; what is checked here is their content.
    const uint8_t* p = part->blob + at;
    int32_t section = model_I32(p);
    // The section table must be set up before this runs, as the batch keeps a pointer into it.
    if (section < 0 || section >= part->materialCount)
        return false;
    b->raw = p;
    b->material = &part->sections[section];
    b->indexCount = model_U16(p + 8);
    b->primitive = model_U32(p + 12);
    b->baseVertex = model_I32(p + 16);
    // Except in MODEL_KIND_SKIN batches this is the highest vertex index: 99 means a span of 100.
    // In those batches the same field is the span itself.
    int32_t last = model_I32(p + 20);
    uint32_t head = skin ? MODEL_SKINBATCH_BYTES : MODEL_BATCH_BYTES;
    b->indexOffset = at + head;
    if (skin && rec->kind != uint32_t(MODEL_KIND_SKIN)) {
        // The two bone groups of the old layouts become a palette of two.
        b->palette[0] = int8_t(p[24]);
        b->palette[1] = int8_t(p[28]);
        b->paletteCount = 2;
        b->vertexSpan = last + 1;
    } else if (skin) {
        std::memcpy(b->palette, p + 24, MODEL_PALETTE_SIZE);
        b->paletteCount = int8_t(p[47]);
        b->vertexSpan = last;
    } else {
        b->vertexSpan = last + 1;
    }
    // The sum is made in 64 bits so that a large base vertex can't wrap round and pass.
    if (last < 0 || b->baseVertex < 0 || int64_t(b->baseVertex) + b->vertexSpan > rec->header.vertexCount)
        return false;
    if (skin) {
        if (b->paletteCount < 0 || b->paletteCount > int8_t(MODEL_PALETTE_SIZE))
            return false;
        // Palette entries name groups of this part, so each must lie below its group count.
        for (int i = 0; i < b->paletteCount; i++)
            if (b->palette[i] < 0 || b->palette[i] >= part->groupCount)
                return false;
    }
    const uint8_t* idx = part->blob + b->indexOffset;
    // Indices count from baseVertex, so each is tested against the span and not against the
    // model's vertex count.
    for (uint32_t i = 0; i < b->indexCount; i++)
        if (model_U16(idx + 2 * i) >= uint32_t(b->vertexSpan))
            return false;
    // Index positions run on through all parts of the model. The order in which batches are read
    // therefore decides where each one's indices start: batches of 30 and 12 start at 0 and 30,
    // and the next at 42.
    b->firstIndex = rec->indexTotal;
    rec->indexTotal += b->indexCount;
    if (skin)
        model_NoteSkinBatch(uint32_t(b->vertexSpan), b->indexCount);
    return true;
}

bool channelArgOk(const ModelRecord* rec, uint8_t op, uint8_t arg)
{
    // The register count comes from the file header, so this works although the registers
    // themselves are read after the render parts. Ops up to MODEL_OP_CHANNEL name no register and
    // pass.
    return op <= MODEL_OP_CHANNEL || int32_t(arg) < rec->header.ctrlRegCount;
}

void readSection(ModelRecord* rec, RenderPart* part, int32_t i, PartSection* s)
{
    // raw must already point at the section's bytes in the blob.
    const uint8_t* p = s->raw;
    s->flags = model_U32(p + 16);
    s->frameCount = int8_t(p[22]);
    s->frameCounter = int8_t(p[23]);
    // Three variants, each with a three-byte colour from byte 31 and a texture id from byte 40.
    for (int v = 0; v < 3; v++) {
        for (int c = 0; c < 3; c++)
            s->variantColour[v][c] = p[31 + 3 * v + c];
        s->variantTexture[v] = int8_t(p[40 + v]);
    }
    s->secondTexture = int8_t(p[43]);
    s->envColour = model_U32(p + 44);
    s->envKind = p[48];
    s->envExtra = p[49];
    s->shaderMode = p[50];
    s->colourMode = p[56];
    s->alphaMode = p[57];
    s->alphaValue = p[58];
    s->alphaRef = p[59];
    s->blendMode = p[60];
    s->extension = p[61];
    s->animU = animValue(p + 80);
    s->animV = animValue(p + 88);
    s->animColour = animColour(p + 96);
    s->animAlpha = animValue(p + 108);
    // Picks the variant's colour and texture at read time; a later change of the setting does not
    // reach sections already read. The value indexes arrays of three, so it must be 0 to 2.
    int32_t v = model_PartVariant();
    const uint8_t* rgb = s->variantColour[v];
    // Bytes 0x10, 0x20, 0x30 become 0x102030.
    s->colour = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
    // Colour mode 2 takes the variant's texture and wins over alpha mode 2, which takes the second
    // one. In other modes the id is -1 and no texture is bound.
    int32_t id = s->colourMode == 2 ? s->variantTexture[v] : s->alphaMode == 2 ? s->secondTexture : -1;
    s->partTexture = nullptr;
    if (id != -1) {
        // The first entry with the id is taken. The pointer leads into the record's texture table,
        // which must therefore be read before the parts and stay where it is.
        for (int32_t t = 0; t < rec->partTextureCount && rec->partTextures; t++) {
            if (rec->partTextures[t].id == id) {
                s->partTexture = &rec->partTextures[t];
                break;
            }
        }
    }
    // Frames the drawer would look for past the table, or a frame count it
    // would divide by, make a section that is simply not animated.
    if (s->flags & MODEL_SECTION_ANIMATED) {
        // With the extension byte set, each frame takes two sections. Section 4 with 3 frames then
        // needs 4 + 3 * 2 = 10 sections in the table; with 9 it loses its animated flag.
        int64_t stride = s->extension ? 2 : 1;
        if (s->frameCount < 1 || s->frameCounter < 0 || i + int64_t(s->frameCount) * stride > part->materialCount)
            s->flags &= ~uint32_t(MODEL_SECTION_ANIMATED);
    }
}

} // namespace

// Reads the header and the blob, lets layoutPart check the sizes, then builds decoded tables that
// point back into the blob. Null with the source marked damaged means bad data; null without it
// means no memory, and the source then stands after this part so that reading can go on.
RenderPart* model_ReadRenderPart(ModelRecord* rec)
{
    Source& src = *g_src;
    uint8_t h[MODEL_PART_HEADER_BYTES];
    if (!src.read(h, sizeof h))
        return nullptr;
    uint32_t blobSize = model_U32(h);
    // Negative counts are treated as zero throughout the reader.
    int32_t materials = std::max(0, model_I32(h + 8));
    int32_t groups = std::max(0, model_I32(h + 16));
    int32_t entries = std::max(0, model_I32(h + 24));
    uint32_t flags = model_U32(h + 80);
    int32_t mirrors = std::max(0, model_I32(h + 96));
    int32_t projectors = std::max(0, model_I32(h + 104));
    bool skin = flags & MODEL_PART_SKIN;
    // Refuses a blob larger than the rest of the file, too many groups, mirrors on a skinned part,
    // and an unskinned part in a MODEL_KIND_SKIN model.
    if (blobSize > src.remaining() || groups > int32_t(MODEL_MAX_GROUPS) || (skin && mirrors) ||
        (rec->kind == uint32_t(MODEL_KIND_SKIN) && !skin)) {
        src.damaged = true;
        return nullptr;
    }
    uint8_t* blob = static_cast<uint8_t*>(model_Alloc(blobSize, "GPM RModel"));
    if (!blob) {
        // The blob is stepped over so that the next block is still read from its right place.
        src.skip(blobSize);
        return nullptr;
    }
    PartLayout L;
    // The tables are allocated only after this, because the list and batch counts that size them
    // come from layoutPart.
    if (!src.read(blob, blobSize) ||
        !layoutPart(blob, blobSize, entries, groups, materials, skin, flags & MODEL_PART_NODEANIM, mirrors, projectors,
                    &L)) {
        src.damaged = true;
        model_FreeBlock(blob);
        return nullptr;
    }
    auto plan = [&](Carve& c) {
        RenderPart* part = c.take<RenderPart>(1);
        PartSection* sections = c.take<PartSection>(size_t(materials));
        NodeGroup* groupRecs = c.take<NodeGroup>(size_t(groups));
        BatchList* lists = c.take<BatchList>(size_t(L.listCount));
        IndexBatch* batches = c.take<IndexBatch>(size_t(L.batchCount));
        SkinBatchHeader* skinRec = c.take<SkinBatchHeader>(skin ? 1 : 0);
        NodeAnim* anims = c.take<NodeAnim>((flags & MODEL_PART_NODEANIM) ? size_t(groups) : 0);
        MirrorRecord* mirrorRecs = c.take<MirrorRecord>(size_t(mirrors));
        ProjectorRecord* projRecs = c.take<ProjectorRecord>(size_t(projectors));
        // Null in the measuring run, when there is nothing to link yet.
        if (part) {
            part->sections = sections;
            part->groups = groupRecs;
            part->batchLists = lists;
            part->batches = batches;
            part->skin = skinRec;
            part->nodeAnims = anims;
            part->mirrors = mirrorRecs;
            part->projectors = projRecs;
        }
        return part;
    };
    void* tables = nullptr;
    RenderPart* part = carve(plan, "GPM RTables", &tables);
    if (!part) {
        // The blob was filled, so the source already stands after this part and nothing needs
        // skipping.
        model_FreeBlock(blob);
        return nullptr;
    }
    // The part record lies inside this block, so freeing the block ends the part too. The blob is
    // a second block, and both have to be released.
    part->tables = tables;
    std::memcpy(part->header, h, sizeof h);
    part->blobSize = blobSize;
    part->blob = blob;
    part->materialCount = materials;
    part->groupCount = groups;
    part->entryCount = entries;
    // The entries are the first piece of the blob and are used in place.
    part->entries = blob;
    part->flags = flags;
    part->texFrameCount = model_I16(h + 32);
    part->texFrameTime = model_I16(h + 34);
    part->mirrorCount = mirrors;
    part->projectorCount = projectors;
    part->batchListCount = L.listCount;
    part->batchCount = L.batchCount;
    if (!(flags & MODEL_PART_NODEANIM))
        part->nodeAnims = nullptr;
    if (!mirrors)
        part->mirrors = nullptr;
    if (!projectors)
        part->projectors = nullptr;
    bool ok = true;
    // Sections first: batches and projectors point at them.
    for (int32_t i = 0; i < materials; i++)
        part->sections[i].raw = blob + L.sections + i * MODEL_SECTION_BYTES;
    for (int32_t i = 0; i < materials; i++)
        readSection(rec, part, i, &part->sections[i]);
    // resolveChannels later uses these arguments as register indices without a test, so a bad one
    // has to be refused here.
    for (int32_t i = 0; i < materials && ok; i++) {
        const PartSection& s = part->sections[i];
        ok = channelArgOk(rec, s.animU.op, s.animU.arg) && channelArgOk(rec, s.animV.op, s.animV.arg) &&
            channelArgOk(rec, s.animColour.op, s.animColour.arg) && channelArgOk(rec, s.animAlpha.op, s.animAlpha.arg);
    }
    // Groups, their lists and the batches, in numbering order.
    uint32_t head = skin ? MODEL_SKINBATCH_BYTES : MODEL_BATCH_BYTES;
    // Follows the batches through the blob in the same order as layoutPart, since their varying
    // length rules out computing an offset from an index.
    uint32_t batchAt = L.batches;
    int32_t listIndex = 0, batchIndex = 0;
    // Fills one list and reads its batches, moving listIndex, batchIndex and batchAt on. Lists
    // must be taken in file order, or batches would be given to the wrong list.
    auto takeList = [&](BatchList* list) {
        const uint8_t* p = blob + L.lists + listIndex * MODEL_BATCHLIST_BYTES;
        list->raw = p;
        int32_t counts[2] = {std::max(0, model_I32(p + 4)), std::max(0, model_I32(p + 12))};
        for (int half = 0; half < 2 && ok; half++) {
            // An empty half gets null rather than a pointer to the batch of whichever list comes
            // next.
            IndexBatch* first = counts[half] ? &part->batches[batchIndex] : nullptr;
            for (int32_t b = 0; b < counts[half] && ok; b++) {
                ok = readBatch(rec, part, batchAt, skin, &part->batches[batchIndex++]);
                // Steps over the header and its indices: 30 indices add 60 bytes to the header
                // size.
                batchAt += head + 2u * model_U16(blob + batchAt + 8);
            }
            if (half == 0) {
                list->first = first;
                list->firstCount = counts[0];
            } else {
                list->second = first;
                list->secondCount = counts[1];
            }
        }
        listIndex++;
    };
    for (int32_t g = 0; g < groups; g++) {
        NodeGroup& grp = part->groups[g];
        const uint8_t* p = blob + L.groups + g * MODEL_GROUP_BYTES;
        grp.raw = p;
        grp.pivot[0] = model_F32(p + 28);
        grp.pivot[1] = model_F32(p + 32);
        grp.pivot[2] = model_F32(p + 36);
        // In a skinned part the skin header carries the slots and the lists, so its groups keep
        // only their raw bytes and pivot.
        grp.slots = skin ? nullptr : &rec->slots;
        if (!skin) {
            grp.batchListCount = std::max(0, model_I32(p + 4));
            // Lists of one group lie next to each other, so the first pointer and the count
            // describe them all.
            grp.batchLists = grp.batchListCount ? &part->batchLists[listIndex] : nullptr;
            for (int32_t l = 0; l < grp.batchListCount && ok; l++)
                takeList(&part->batchLists[listIndex]);
        }
    }
    if (skin && ok) {
        SkinBatchHeader& sk = *part->skin;
        // The skin header lies directly before the lists, as layoutPart found it.
        sk.raw = blob + L.lists - MODEL_SKINHEADER_BYTES;
        sk.batchListCount = L.listCount;
        sk.batchLists = L.listCount ? part->batchLists : nullptr;
        sk.slots = &rec->slots;
        for (int32_t l = 0; l < L.listCount && ok; l++)
            takeList(&part->batchLists[listIndex]);
    }
    // Node animation.
    for (int32_t g = 0; g < groups && ok && part->nodeAnims; g++) {
        NodeAnim& a = part->nodeAnims[g];
        const uint8_t* p = blob + L.nodeAnims + g * MODEL_NODEANIM_BYTES;
        a.raw = p;
        a.flags = model_U32(p);
        a.parent = p[4];
        a.source = p[5];
        a.pivotMatrix = model_I32(p + 8);
        // rotation and spin decode the same bytes in two ways, as an animated value and as a
        // float. Flag 0x4 marks the reading as an animated value, and only then is the channel
        // argument checked below.
        for (int k = 0; k < 3; k++) {
            a.rotation[k] = animValue(p + 12 + 8 * k);
            a.spin[k] = model_F32(p + 12 + 8 * k);
            a.scale[k] = animValue(p + 36 + 8 * k);
        }
        // Index 0 is accepted even in a model without matrices; any other must lie inside the
        // matrix table. The count comes from the file header, as the matrices are read later.
        ok = a.parent < groups && a.source < groups && a.pivotMatrix >= 0 &&
            (a.pivotMatrix == 0 || a.pivotMatrix < rec->header.matrixCount);
        if (ok && (a.flags & 0x1)) {
            // Flag 0x10 uses the first scale only and wins over 0x20, which uses all three.
            // Without either, no scale is checked. resolveChannels follows the same rule, and the
            // two have to stay in step.
            int scales = (a.flags & 0x10) ? 1 : (a.flags & 0x20) ? 3 : 0;
            for (int k = 0; k < scales && ok; k++)
                ok = channelArgOk(rec, a.scale[k].op, a.scale[k].arg);
            for (int k = 0; k < 3 && ok && (a.flags & 0x4); k++)
                ok = channelArgOk(rec, a.rotation[k].op, a.rotation[k].arg);
        }
    }
    // Mirrors, numbered after the batches.
    uint32_t at = L.mirrors;
    // Mirror batches go through readBatch too, so their indices are numbered on from those of the
    // ordinary batches.
    for (int32_t i = 0; i < mirrors && ok; i++) {
        MirrorRecord& m = part->mirrors[i];
        const uint8_t* p = blob + at;
        m.raw = p;
        m.kind = model_U32(p);
        for (int k = 0; k < 3; k++) {
            m.point[k] = model_F32(p + 4 + 4 * k);
            m.normal[k] = model_F32(p + 16 + 4 * k);
        }
        m.slots = &rec->slots;
        // Mirrors occur only in unskinned parts, so their batch always has the plain header.
        ok = readBatch(rec, part, at + 48, false, &m.batch);
        // The next mirror starts after this one's record and its indices.
        at += MODEL_MIRROR_BYTES + 2u * model_U16(p + 56);
    }
    for (int32_t i = 0; i < projectors && ok; i++) {
        ProjectorRecord& pr = part->projectors[i];
        const uint8_t* p = blob + L.projectors + i * MODEL_PROJECTOR_BYTES;
        pr.raw = p;
        for (int k = 0; k < 3; k++)
            pr.direction[k] = model_F32(p + 32 + 4 * k);
        for (int k = 0; k < 16; k++)
            pr.projection[k] = model_F32(p + 64 + 4 * k);
        // A projector must name an existing section, as a pointer to it is kept.
        int32_t section = model_I32(p + 128);
        ok = section >= 0 && section < materials;
        if (ok)
            pr.section = &part->sections[section];
    }
    // Every failed check above ends here: both blocks are released and the damage mark makes
    // readModel give up the whole file.
    if (!ok) {
        src.damaged = true;
        model_FreeBlock(tables);
        model_FreeBlock(blob);
        return nullptr;
    }
    return part;
}

// ---------------------------------------------------------------- collision

CollisionPart* model_ReadCollision(ModelRecord*)
{
    // Reads the header with seven counts, then one blob holding seven tables back to back, and
    // decodes six of them into records of their own. As with render parts, null without the damage
    // mark means only that memory was short.
    Source& src = *g_src;
    uint8_t h[MODEL_COLLISION_HEADER_BYTES];
    if (!src.read(h, sizeof h))
        return nullptr;
    uint32_t blobSize = model_U32(h + 4);
    if (blobSize > src.remaining()) {
        src.damaged = true;
        return nullptr;
    }
    // Bytes per entry of the tables, in file order: vertices, normals, polygons, nodes, entries,
    // planes, volumes.
    static const uint32_t kEntry[7] = {8, 8, 44, 128, 12, 16, 96};
    int32_t count[7];
    uint32_t offset[7];
    uint64_t total = 0;
    for (int i = 0; i < 7; i++) {
        count[i] = std::max(0, model_I32(h + 48 + 8 * i));
        // Offsets are running sums: 10 vertices and 4 normals put the normals at 80 and the
        // polygons at 112. A sum past 32 bits is capped here, and such a file is refused below
        // because its total passes the blob size.
        offset[i] = uint32_t(std::min<uint64_t>(total, UINT32_MAX));
        total += uint64_t(count[i]) * kEntry[i];
    }
    uint8_t* blob = static_cast<uint8_t*>(model_Alloc(blobSize, "GPM CModel"));
    if (!blob) {
        src.skip(blobSize);
        return nullptr;
    }
    // Until the total is known to fit, none of the offsets may be used.
    if (!src.read(blob, blobSize) || total > blobSize) {
        src.damaged = true;
        model_FreeBlock(blob);
        return nullptr;
    }
    // The entries at index 4 get no records; cp->entries points at them in the blob.
    auto plan = [&](Carve& c) {
        CollisionPart* cp = c.take<CollisionPart>(1);
        CollisionVector* verts = c.take<CollisionVector>(size_t(count[0]));
        CollisionVector* normals = c.take<CollisionVector>(size_t(count[1]));
        CollisionPolygon* polys = c.take<CollisionPolygon>(size_t(count[2]));
        CollisionNode* nodes = c.take<CollisionNode>(size_t(count[3]));
        CollisionPlane* planes = c.take<CollisionPlane>(size_t(count[5]));
        CollisionVolume* vols = c.take<CollisionVolume>(size_t(count[6]));
        if (cp) {
            cp->vertices = verts;
            cp->normals = normals;
            cp->polygons = polys;
            cp->nodes = nodes;
            cp->planes = planes;
            cp->volumes = vols;
        }
        return cp;
    };
    void* tables = nullptr;
    CollisionPart* cp = carve(plan, "GPM CTables", &tables);
    if (!cp) {
        model_FreeBlock(blob);
        return nullptr;
    }
    // The collision record lies in this block, while raw pointers and entries lead into the blob,
    // so both must live equally long.
    cp->tables = tables;
    std::memcpy(cp->header, h, sizeof h);
    cp->blobSize = blobSize;
    cp->blob = blob;
    for (int i = 0; i < 6; i++)
        cp->box[i] = model_I32(h + 24 + 4 * i);
    cp->vertexCount = count[0];
    cp->normalCount = count[1];
    cp->polygonCount = count[2];
    cp->nodeCount = count[3];
    cp->entryCount = count[4];
    cp->planeCount = count[5];
    cp->volumeCount = count[6];
    cp->entries = count[4] ? blob + offset[4] : nullptr;
    // Vertices and normals are stored alike: four signed 16-bit values, eight bytes each.
    for (int32_t i = 0; i < count[0]; i++)
        for (int k = 0; k < 4; k++)
            cp->vertices[i].v[k] = model_I16(blob + offset[0] + 8 * i + 2 * k);
    for (int32_t i = 0; i < count[1]; i++)
        for (int k = 0; k < 4; k++)
            cp->normals[i].v[k] = model_I16(blob + offset[1] + 8 * i + 2 * k);
    for (int32_t i = 0; i < count[2]; i++) {
        const uint8_t* p = blob + offset[2] + 44 * i;
        CollisionPolygon& q = cp->polygons[i];
        for (int k = 0; k < 3; k++)
            q.vertex[k] = model_I16(p + 2 * k);
        q.normal = model_I16(p + 6);
        q.planeOffset = model_I32(p + 8);
        for (int k = 0; k < 6; k++)
            q.box[k] = model_I32(p + 12 + 4 * k);
        q.flags = model_U32(p + 36);
        q.material = model_U32(p + 40);
    }
    for (int32_t i = 0; i < count[5]; i++) {
        const uint8_t* p = blob + offset[5] + 16 * i;
        CollisionPlane& q = cp->planes[i];
        for (int k = 0; k < 3; k++)
            q.n[k] = model_I32(p + 4 * k);
        q.d = model_I32(p + 12);
    }
    // Runs are handed out in entry order; each must fit what its array holds.
    bool ok = true;
    int64_t next[4] = {};
    // Where the count of each node run is found in count[]: vertices 0, polygons 2, normals 1,
    // volumes 6. The order follows the node's fields and not the file's tables.
    const int32_t runArray[4] = {0, 2, 1, 6};
    for (int32_t i = 0; i < count[6] && ok; i++) {
        const uint8_t* p = blob + offset[6] + 96 * i;
        CollisionVolume& v = cp->volumes[i];
        v.raw = p;
        v.kind = model_U32(p);
        v.value = model_U32(p + 4);
        for (int k = 0; k < 6; k++)
            v.box[k] = model_I32(p + 8 + 4 * k);
        int32_t n = std::max(0, model_I32(p + 72));
        // The first index is the sum of all counts before it: volumes with 6 and 4 planes get the
        // runs 0 to 5 and 6 to 9. Reordering the volumes would shift every run after them.
        v.planes = {int32_t(next[3]), n};
        next[3] += n;
        // A sum past the plane table stops the loop, and the part is refused below.
        ok = next[3] <= count[5];
    }
    int64_t run[4] = {};
    for (int32_t i = 0; i < count[3] && ok; i++) {
        const uint8_t* p = blob + offset[3] + 128 * i;
        CollisionNode& nd = cp->nodes[i];
        nd.raw = p;
        // The same order as runArray, so that k picks the run, its total and its limit together.
        CollisionRun* runs[4] = {&nd.vertices, &nd.polygons, &nd.normals, &nd.volumes};
        for (int k = 0; k < 4 && ok; k++) {
            int32_t n = std::max(0, model_I32(p + 4 + 8 * k));
            *runs[k] = {int32_t(run[k]), n};
            run[k] += n;
            ok = run[k] <= count[runArray[k]];
        }
        // The polygon test reads vertices and normals through these indices.
        for (int32_t q = 0; q < nd.polygons.count && ok; q++) {
            // Vertex and normal indices count from the start of the node's own runs, so they are
            // compared with the runs' lengths and not with the whole tables.
            const CollisionPolygon& poly = cp->polygons[nd.polygons.first + q];
            for (int k = 0; k < 3; k++)
                ok = ok && poly.vertex[k] >= 0 && poly.vertex[k] < nd.vertices.count;
            ok = ok && poly.normal >= 0 && poly.normal < nd.normals.count;
        }
    }
    // Tables and blob are released together, and the damage mark tells readModel to stop.
    if (!ok) {
        src.damaged = true;
        model_FreeBlock(tables);
        model_FreeBlock(blob);
        return nullptr;
    }
    return cp;
}

// ---------------------------------------------------------------- occluders

Occluder* model_ReadOccluders(ModelRecord* rec)
{
    // The file holds all occluder heads first, then the points, planes and faces of each in turn.
    // The heads are read first to size one block for everything.
    Source& src = *g_src;
    int32_t n = rec->header.occluderCount;
    uint32_t recBytes = 0;
    if (!fits(n, MODEL_OCCLUDER_BYTES, src.remaining(), &recBytes)) {
        src.damaged = true;
        return nullptr;
    }
    std::vector<uint8_t> heads(recBytes);
    // No occluders is not damage: null is returned with the source still good. A failed read has
    // already marked the source.
    if (n == 0 || !src.read(heads.data(), recBytes))
        return nullptr;
    uint64_t dataBytes = 0;
    int64_t points = 0, planes = 0, faces = 0;
    for (int32_t i = 0; i < n; i++) {
        const uint8_t* p = heads.data() + i * MODEL_OCCLUDER_BYTES;
        // The heads are clamped in the same way again in the decoding loop, so both passes agree
        // on the counts.
        int32_t pc = std::max(0, model_I32(p + 20)), plc = std::max(0, model_I32(p + 28));
        int32_t fc = std::max(0, model_I32(p + 36));
        if (plc > 256) { // a face names its plane in one byte
            src.damaged = true;
            return nullptr;
        }
        // Sizes in the file: 12 bytes for a point, 16 for a plane and 12 for a face. The sum is
        // checked against what is left before any memory of that size is taken.
        dataBytes += uint64_t(pc) * 12 + uint64_t(plc) * 16 + uint64_t(fc) * 12;
        points += pc;
        planes += plc;
        faces += fc;
    }
    if (dataBytes > src.remaining()) {
        src.damaged = true;
        return nullptr;
    }
    // The plan's result: the start of each array in the block. The occluders come first, so their
    // address is the block's.
    struct Stores {
        Occluder* occ;
        float *points, *planes;
        OccluderFace* faces;
    };
    auto plan = [&](Carve& c) {
        Stores st{c.take<Occluder>(size_t(n)), nullptr, nullptr, nullptr};
        st.points = c.take<float>(size_t(points * 3));
        st.planes = c.take<float>(size_t(planes * 4));
        st.faces = c.take<OccluderFace>(size_t(faces));
        return st;
    };
    void* block = nullptr;
    Stores st = carve(plan, "GPM OccData", &block);
    // Lack of memory costs only the occluders: their data is stepped over and the model is read
    // on.
    if (!block) {
        src.skip(uint32_t(dataBytes));
        return nullptr;
    }
    // The file bytes are only needed until they are decoded, so they live in a temporary buffer
    // and not in the model's memory.
    std::vector<uint8_t> data(static_cast<size_t>(dataBytes));
    if (!src.read(data.data(), uint32_t(dataBytes))) {
        model_FreeBlock(block);
        return nullptr;
    }
    Occluder* occ = st.occ;
    float* pointStore = st.points;
    float* planeStore = st.planes;
    OccluderFace* faceStore = st.faces;
    // Runs through the data once without being reset, so points, planes and faces must be decoded
    // in file order.
    const uint8_t* d = data.data();
    bool ok = true;
    for (int32_t i = 0; i < n && ok; i++) {
        Occluder& o = occ[i];
        std::memcpy(o.raw, heads.data() + i * MODEL_OCCLUDER_BYTES, MODEL_OCCLUDER_BYTES);
        o.kind = o.raw[0];
        o.cellA = o.raw[1];
        o.cellB = o.raw[2];
        o.pointCount = std::max(0, model_I32(o.raw + 20));
        o.planeCount = std::max(0, model_I32(o.raw + 28));
        o.faceCount = std::max(0, model_I32(o.raw + 36));
        // Each occluder takes its share from the front of the common arrays, which then move on by
        // the same amount.
        float* pts = pointStore;
        for (int32_t k = 0; k < o.pointCount * 3; k++, d += 4)
            pts[k] = model_F32(d);
        pointStore += o.pointCount * 3;
        float* pls = planeStore;
        for (int32_t k = 0; k < o.planeCount * 4; k++, d += 4)
            pls[k] = model_F32(d);
        planeStore += o.planeCount * 4;
        OccluderFace* fcs = faceStore;
        for (int32_t k = 0; k < o.faceCount && ok; k++, d += 12) {
            OccluderFace& f = fcs[k];
            f.point = d[0];
            f.plane = d[3];
            for (int e = 0; e < 3; e++)
                f.edge[e] = model_U16(d + 4 + 2 * e);
            // model_GetOccluderPlanes looks up points and planes by these numbers without testing
            // them, so a bad one is refused here.
            ok = f.point < o.pointCount && f.plane < o.planeCount;
            // An edge holds one point in its low byte and the other in bits 8 to 14. Bit 15 is its
            // direction and is masked out.
            for (int e = 0; e < 3 && ok; e++)
                ok = (f.edge[e] & 0xFF) < o.pointCount && ((f.edge[e] >> 8) & 0x7F) < o.pointCount;
        }
        faceStore += o.faceCount;
        // An empty array is stored as null, which is what model_GetOccluderPlanes tests before it
        // does anything.
        o.points = o.pointCount ? reinterpret_cast<const float(*)[3]>(pts) : nullptr;
        o.planes = o.planeCount ? reinterpret_cast<const float(*)[4]>(pls) : nullptr;
        o.faces = o.faceCount ? fcs : nullptr;
        // Centre, radius and flatness, which the culling weighs occluders by.
        double cx = 0, cy = 0, cz = 0;
        // The centre is the mean of the points, so it leans towards where they lie densest. Sums
        // are kept in double to hold their precision.
        for (int32_t k = 0; k < o.pointCount; k++) {
            cx += pts[3 * k];
            cy += pts[3 * k + 1];
            cz += pts[3 * k + 2];
        }
        if (o.pointCount) {
            cx /= o.pointCount;
            cy /= o.pointCount;
            cz /= o.pointCount;
        }
        double radius = 0, ax = 0, ay = 0, az = 0;
        for (int32_t k = 0; k < o.pointCount; k++) {
            double dx = pts[3 * k] - cx, dy = pts[3 * k + 1] - cy, dz = pts[3 * k + 2] - cz;
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
            // Farthest distance of a point from the line through the centre along x; ay and az do
            // the same for y and z.
            ax = std::max(ax, std::sqrt(dy * dy + dz * dz));
            ay = std::max(ay, std::sqrt(dx * dx + dz * dz));
            az = std::max(az, std::sqrt(dx * dx + dy * dy));
        }
        o.centre[0] = float(cx);
        o.centre[1] = float(cy);
        o.centre[2] = float(cz);
        o.radius = float(radius);
        double smallest = std::min(ax, std::min(ay, az));
        // Points at (±5,0,0) and (0,±1,0) give a radius of 5 and a smallest axis distance of 1, so
        // 0.2. Long thin shapes come near 0. A single point has radius 0 and gets 0 without a
        // division.
        o.flatness = radius > 0 ? float(smallest / radius) : 0.0f;
    }
    if (!ok) {
        src.damaged = true;
        model_FreeBlock(block);
        return nullptr;
    }
    return occ;
}

// ---------------------------------------------------------------- the whole file

namespace {

void tintVertices(ModelRecord* rec, uint32_t tint)
{
    // Multiplies the tint into the vertex colours in place, so it must run once per load. Where
    // the colour lies in a vertex depends on the model's kind.
    uint32_t size = model_VertexBytes(int32_t(rec->kind));
    uint32_t colourAt = rec->kind == uint32_t(MODEL_KIND_SEGMENTED) ? 24
        : rec->kind == uint32_t(MODEL_KIND_SKIN_OLD)                ? 28
                                                                    : 40;
    uint32_t t[3] = {tint & 255, (tint >> 8) & 255, (tint >> 16) & 255}; // blue, green, red
    bool palette = rec->kind == uint32_t(MODEL_KIND_SKIN);
    for (int32_t i = 0; i < rec->header.vertexCount; i++) {
        uint8_t* c = rec->header.vertices + size_t(i) * size + colourAt;
        for (int k = 0; k < 3; k++) {
            // With a shift of 7 a tint byte of 128 changes nothing: 200 * 128 >> 7 is 200, and
            // larger tints brighten up to the cap of 255. With a shift of 8 the same tint halves
            // the value to 100, and no cap is needed, as 255 * 255 >> 8 is 254.
            uint32_t v = c[k] * t[k];
            c[k] = palette ? uint8_t(v >> 8) : uint8_t(std::min<uint32_t>(255, v >> 7));
        }
    }
}

// Binds every channel-driven value to the channel its register names.
void resolveChannels(ModelRecord* rec)
{
    // Replaces register numbers by channel numbers in the same field, so it must run exactly once:
    // a second run would take the channels for registers.
    const ModelFileHeader& h = rec->header;
    // Without registers there is nothing to bind, since channelArgOk has refused every op that
    // would need one.
    if (h.ctrlRegCount <= 0)
        return;
    auto bind = [&](uint8_t op, uint8_t* arg) {
        if (op > MODEL_OP_CHANNEL)
            *arg = h.ctrlRegs ? uint8_t(h.ctrlRegs[*arg].channel) : 0; // registers lost: channel 0
    };
    for (int lod = 0; lod < MODEL_MAX_LODS; lod++) {
        RenderPart* part = h.parts[lod];
        if (!part)
            continue;
        for (int32_t i = 0; i < part->materialCount; i++) {
            PartSection& s = part->sections[i];
            bind(s.animU.op, &s.animU.arg);
            bind(s.animV.op, &s.animV.arg);
            bind(s.animColour.op, &s.animColour.arg);
            bind(s.animAlpha.op, &s.animAlpha.arg);
        }
        for (int32_t g = 0; part->nodeAnims && g < part->groupCount; g++) {
            NodeAnim& a = part->nodeAnims[g];
            // Only values whose flags put them in use are bound; they are the ones the reader
            // checked against the register count.
            if (!(a.flags & 0x1))
                continue;
            if (a.flags & 0x10) {
                bind(a.scale[0].op, &a.scale[0].arg);
            } else if (a.flags & 0x20) {
                for (auto& s : a.scale)
                    bind(s.op, &s.arg);
            }
            if (a.flags & 0x4)
                for (auto& r : a.rotation)
                    bind(r.op, &r.arg);
        }
    }
}

int32_t readModel(ModelRecord* rec, Source& src)
{
    // Reads the blocks in file order, as each starts where the last one ended. Returns -1 for bad
    // data, while a block that gets no memory is mostly skipped and left null. Blocks already
    // attached to the record are not released here when a later one fails.
    ModelFileHeader& h = rec->header;
    if (!src.read(h.raw, MODEL_HEADER_BYTES))
        return -1;
    const uint8_t* r = h.raw;
    h.kindLetter = char(r[2]);
    h.version = r[3];
    h.revision = model_I32(r + 4);
    // The third byte selects the vertex layout and how batches are read; any other letter gives 0
    // and is refused.
    int32_t kind = h.kindLetter == 'M' ? MODEL_KIND_SEGMENTED
        : h.kindLetter == 'S'          ? MODEL_KIND_SKIN_OLD
        : h.kindLetter == 'P'          ? MODEL_KIND_SKIN
                                       : 0;
    // The first two bytes must be G and P, the version exactly 2, and the revision no higher than
    // the reader's limit.
    if (h.version != 2 || h.revision > int32_t(MODEL_MAX_REVISION) || r[0] != 'G' || r[1] != 'P' || !kind)
        return -1;
    copyName(h.name, r + 8, 16);
    h.blockFlags = r[24];
    h.lodCount = std::max(0, model_I32(r + 28));
    for (int i = 0; i < MODEL_MAX_LODS; i++) {
        h.lodThreshold[i] = model_I32(r + 32 + 4 * i);
        h.classCode[i] = model_U32(r + 64 + 4 * i);
    }
    h.radius = model_I32(r + 96);
    // These counts are taken from the header at once because blocks are checked against tables
    // that follow later, such as channel arguments against the register count.
    h.vertexCount = std::max(0, model_I32(r + 136));
    h.pointCount = std::max(0, model_I32(r + 176));
    h.ctrlRegCount = std::max(0, model_I32(r + 188));
    h.matrixCount = std::max(0, model_I32(r + 196));
    h.occluderCount = std::max(0, model_I32(r + 208));
    // Four LOD slots; one buffer batch of 16-bit indices holds a model.
    if (h.lodCount > int32_t(MODEL_MAX_LODS) || h.vertexCount > int32_t(MODEL_MAX_VERTICES))
        return -1;
    rec->kind = uint32_t(kind);
    rec->skinned = kind == MODEL_KIND_SEGMENTED ? 0 : 1;

    uint32_t bytes = 0;
    // Points.
    if (!fits(h.pointCount, MODEL_POINT_BYTES, src.remaining(), &bytes))
        return -1;
    // The names and decoded fields make a ModelPoint differ from its file record, so the points
    // are read one by one.
    h.points = static_cast<ModelPoint*>(model_Alloc(uint32_t(h.pointCount * sizeof(ModelPoint)), "GPM Points"));
    if (!h.points) {
        // The count is cleared with the table so that loops over the points find none; the skip
        // keeps the next block in place.
        h.pointCount = 0;
        src.skip(bytes);
    } else {
        for (int32_t i = 0; i < h.pointCount; i++) {
            ModelPoint& p = *new (&h.points[i]) ModelPoint{};
            if (!src.read(p.raw, MODEL_POINT_BYTES))
                return -1;
            for (int k = 0; k < 3; k++) {
                p.pos[k] = model_I32(p.raw + 4 * k);
                p.dir[k] = model_I32(p.raw + 12 + 4 * k);
            }
            p.group = model_I32(p.raw + 24);
            copyName(p.name, p.raw + 32, 16);
        }
    }
    // Part textures.
    uint8_t countBytes[4];
    if (!src.read(countBytes, 4))
        return -1;
    // This count lies directly before its block and not in the file header.
    uint32_t texCount = model_U32(countBytes);
    if (texCount > INT32_MAX || !fits(texCount, MODEL_PARTTEX_BYTES, src.remaining(), &bytes))
        return -1;
    rec->partTextureCount = int32_t(texCount);
    rec->partTextures = static_cast<PartTexture*>(model_Alloc(uint32_t(texCount * sizeof(PartTexture)), "GPM PartTex"));
    if (!rec->partTextures) {
        // Sections then find no texture and keep a null pointer.
        rec->partTextureCount = 0;
        src.skip(bytes);
    } else {
        for (uint32_t i = 0; i < texCount; i++) {
            PartTexture& t = *new (&rec->partTextures[i]) PartTexture{};
            if (!src.read(t.raw, MODEL_PARTTEX_BYTES))
                return -1;
            copyName(t.name, t.raw, 16);
            copyName(t.alphaName, t.raw + 16, 16);
            t.id = model_I16(t.raw + 36);
            t.flags = model_U16(t.raw + 38);
            t.substituteWidth = model_I16(t.raw + 40);
            t.substituteHeight = model_I16(t.raw + 42);
        }
    }
    // Collision data.
    h.collision = model_ReadCollision(rec);
    // A null collision part is fine when memory was short; only the damage mark ends the read.
    if (src.damaged)
        return -1;
    // Vertices.
    if (!fits(h.vertexCount, model_VertexBytes(kind), src.remaining(), &bytes))
        return -1;
    h.vertices =
        static_cast<uint8_t*>(model_Alloc(bytes, kind == MODEL_KIND_SEGMENTED ? "GPM RVerts" : "GPM RPSVerts"));
    if (!h.vertices) {
        // The model is read on without vertices: batches are checked against the header's count,
        // not against this memory.
        src.skip(bytes);
    } else {
        if (!src.read(h.vertices, bytes))
            return -1;
        // A tint of 0 means no tint, not black.
        if (model_AmbientTint())
            tintVertices(rec, model_AmbientTint());
        // Each vertex names four bones in bytes 24 to 27, and one number above the limit refuses
        // the model.
        if (kind == MODEL_KIND_SKIN) {
            for (int32_t i = 0; i < h.vertexCount; i++)
                for (int k = 0; k < 4; k++)
                    if (h.vertices[size_t(i) * MODEL_SKIN_VERTEX_BYTES + 24 + k] > MODEL_MAX_BONE)
                        return -1;
        }
    }
    // Render parts.
    rec->indexTotal = 0;
    // A part that got no memory leaves its slot null and the next one is still read, so later code
    // tests each slot.
    for (int32_t lod = 0; lod < h.lodCount; lod++) {
        h.parts[lod] = model_ReadRenderPart(rec);
        if (src.damaged)
            return -1;
    }
    // Control registers.
    if (!fits(h.ctrlRegCount, MODEL_CTRLREG_BYTES, src.remaining(), &bytes))
        return -1;
    h.ctrlRegs = static_cast<CtrlReg*>(model_Alloc(uint32_t(h.ctrlRegCount * sizeof(CtrlReg)), "GPM CtrlReg"));
    if (!h.ctrlRegs) {
        // The count stays as it is here; resolveChannels sees the null table and binds channel 0
        // instead.
        src.skip(bytes);
    } else {
        for (int32_t i = 0; i < h.ctrlRegCount; i++) {
            CtrlReg& c = *new (&h.ctrlRegs[i]) CtrlReg{};
            if (!src.read(c.raw, MODEL_CTRLREG_BYTES))
                return -1;
            copyName(c.name, c.raw, 16);
            // The register is tied to a channel by name once, at load time.
            c.channel = uint32_t(model_FindChannel(c.name));
        }
    }
    // Matrices.
    if (!fits(h.matrixCount, MODEL_MATRIX_BYTES, src.remaining(), &bytes))
        return -1;
    h.matrices = static_cast<float(*)[16]>(model_Alloc(bytes, "GPM RMatrix"));
    if (!h.matrices) {
        src.skip(bytes);
    } else {
        uint8_t m[MODEL_MATRIX_BYTES];
        for (int32_t i = 0; i < h.matrixCount; i++) {
            if (!src.read(m, sizeof m))
                return -1;
            // Converted one value at a time because the file is little-endian and its bytes
            // needn't be aligned.
            for (int k = 0; k < 16; k++)
                h.matrices[i][k] = model_F32(m + 4 * k);
        }
    }
    // Light points.
    if (h.blockFlags & MODEL_HAS_LIGHTINFO) {
        uint8_t w[8];
        if (!src.read(w, 8))
            return -1;
        // The block opens with its revision and the size of what follows, so a reader can step
        // over it without knowing its layout.
        int32_t revision = model_I32(w), size = model_I32(w + 4);
        if (size < 0 || uint32_t(size) > src.remaining())
            return -1;
        // Blocks of these revisions are passed over whole and the model has no light points.
        if (revision < 256) {
            src.skip(uint32_t(size));
        } else {
            if (uint32_t(size) < MODEL_LIGHTINFO_HEAD_BYTES)
                return -1;
            // Captured by reference: the plan sees the real count only because it runs after the
            // head has been read.
            uint32_t points = 0;
            auto plan = [&](Carve& c) {
                LightInfo* li = c.take<LightInfo>(1);
                LightPoint* lp = c.take<LightPoint>(points);
                uint8_t* raw = c.take<uint8_t>(uint32_t(size));
                if (li) {
                    li->points = points ? lp : nullptr;
                    li->block = raw;
                }
                return li;
            };
            // The point count comes from the head, which is read first.
            uint8_t head[MODEL_LIGHTINFO_HEAD_BYTES];
            if (!src.read(head, sizeof head))
                return -1;
            points = model_U32(head + 36);
            // The size is known to cover the head, so the subtraction can't wrap; the product is
            // made in 64 bits for the same reason.
            if (uint64_t(points) * MODEL_LIGHTPOINT_BYTES > uint32_t(size) - MODEL_LIGHTINFO_HEAD_BYTES)
                return -1;
            void* block = nullptr;
            LightInfo* li = carve(plan, "GPM Lightinfo", &block);
            if (!li) {
                src.skip(uint32_t(size) - MODEL_LIGHTINFO_HEAD_BYTES);
            } else {
                // The head was read on its own to learn the count and is put back, so the block
                // holds the file's bytes in one piece and the raw pointers can lead into it.
                std::memcpy(li->block, head, sizeof head);
                if (!src.read(li->block + sizeof head, uint32_t(size) - MODEL_LIGHTINFO_HEAD_BYTES)) {
                    // The record doesn't know this block yet, so it has to be released here.
                    model_FreeBlock(block);
                    return -1;
                }
                li->revision = revision;
                li->size = uint32_t(size);
                li->pointCount = points;
                for (uint32_t i = 0; i < points; i++) {
                    const uint8_t* p = li->block + MODEL_LIGHTINFO_HEAD_BYTES + i * MODEL_LIGHTPOINT_BYTES;
                    LightPoint& lp = li->points[i];
                    lp.raw = p;
                    lp.wave = animValue(p);
                    for (int k = 0; k < 3; k++)
                        lp.pos[k] = model_F32(p + 12 + 4 * k);
                    lp.radius = model_F32(p + 28);
                    lp.owner = p[32];
                }
                // Attached only when every point has been decoded.
                h.lightInfo = li;
            }
        }
    }
    // Tangent data.
    if (h.blockFlags & MODEL_HAS_VERTEXSTREAM) {
        uint8_t w[16];
        if (!src.read(w, 16))
            return -1;
        // The second of four words is the size of the data that follows them.
        uint32_t size = model_U32(w + 4);
        if (size > src.remaining())
            return -1;
        // The tangent buffers append 24 bytes of it to every vertex.
        if (kind == MODEL_KIND_SEGMENTED && uint64_t(size) < uint64_t(h.vertexCount) * MODEL_TANGENT_BYTES)
            return -1;
        // Record and data share one block, the data after the record.
        auto plan = [&](Carve& c) {
            VertexStream* vs = c.take<VertexStream>(1);
            uint8_t* data = c.take<uint8_t>(size);
            if (vs)
                vs->data = data;
            return vs;
        };
        void* block = nullptr;
        VertexStream* vs = carve(plan, "GPM VStream", &block);
        if (!vs) {
            src.skip(size);
        } else {
            for (int k = 0; k < 4; k++)
                vs->words[k] = model_U32(w + 4 * k);
            vs->dataSize = size;
            // Attached before its data is read, so on a failed read the block stays with the
            // record instead of being lost.
            h.vertexStream = vs;
            if (size && !src.read(vs->data, size))
                return -1;
        }
    }
    if (h.blockFlags & MODEL_HAS_OCCLUDERS) {
        h.occluders = model_ReadOccluders(rec);
        // Null occluders alone don't fail the model; damaged data does.
        if (src.damaged)
            return -1;
    }
    // Has to wait until both the parts and the registers are in memory, and the registers come
    // later in the file.
    resolveChannels(rec);
    for (RenderPart* part : h.parts) {
        if (!part)
            continue;
        // The matrices follow the parts in the file, so the parts can be linked to them only now.
        // If they were lost, the count becomes 0 to match the null pointer.
        part->matrices = h.matrices;
        part->matrixCount = h.matrices ? h.matrixCount : 0;
        part->kind = kind;
    }
    // Comes last because it works on the finished record.
    model_DecidePaths(rec);
    return 0;
}

int32_t readWith(ModelRecord* rec, Source& src)
{
    // The previous source is put back afterwards, so a read started within another leaves the
    // outer one intact.
    Source* previous = g_src;
    g_src = &src;
    int32_t r = readModel(rec, src);
    g_src = previous;
    return r;
}

} // namespace

uint32_t model_VertexBytes(int32_t kind)
{
    switch (kind) {
    case MODEL_KIND_SEGMENTED:
        return MODEL_SEG_VERTEX_BYTES;
    case MODEL_KIND_SKIN_OLD:
        return MODEL_SKINOLD_VERTEX_BYTES;
    case MODEL_KIND_SKIN:
        return MODEL_SKIN_VERTEX_BYTES;
    default:
        // An unknown kind has no vertex layout and gives 0.
        return 0;
    }
}

float model_F32(const uint8_t* p)
{
    uint32_t u = model_U32(p);
    float f;
    // The bits are copied, not converted: 0x3F800000 becomes 1.0.
    std::memcpy(&f, &u, 4);
    return f;
}

int32_t model_ReadFile(ModelRecord* rec, const char* name)
{
    // Opening makes the file the manager's current one, which Source reads from; no other file may
    // become current until the read is done.
    if (!rec || !name || !file_Exists(name) || file_OpenEx(name) < 0)
        return -1;
    // Kept on the heap because of its 8 KB buffer.
    auto src = std::make_unique<Source>();
    src->fromFile = true;
    // Seeking to the end yields the size; going back to 0 makes the position agree with filePos,
    // which starts at 0.
    int32_t end = file_Seek(0, 2);
    if (end < 0 || file_Seek(0, 0) != 0) {
        file_Close();
        return -1;
    }
    src->size = uint32_t(end);
    int32_t r = readWith(rec, *src);
    // Closed whether or not the model was read well.
    file_Close();
    return r;
}

int32_t model_ReadMemory(ModelRecord* rec, const uint8_t* data, uint32_t size)
{
    // Null data with size 0 is let through and then fails at the header, with -1 as well.
    if (!rec || (!data && size))
        return -1;
    auto src = std::make_unique<Source>();
    src->mem = data;
    src->size = size;
    return readWith(rec, *src);
}
