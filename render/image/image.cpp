// Image records. Files are read whole through the file manager and decoded
// from memory, so no decoder reads past what the file holds.
#include "render/image/image.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "render/image/imgdec.h"

#include <cstring>

namespace {

// Turns PCX, TGA, DDS and raw files into records that own one heap block of pixels. The picture
// loaders read the file into a temporary block, pass it to an imgdec decoder, free that block
// before looking at the decoder's result, and then copy the decoded data into a new block for the
// record. The raw loader reads straight into its final block. Power-of-two fields and the index-0
// flag are worked out from the record itself, so sizes, pixel count and pixels must be stored
// first. An earlier pixel block has to be freed before a new pointer replaces it.
const char* const kBlockName = "Image";

const char* baseName(const char* name)
{
    const char* b = name;
    for (const char* p = name; *p; p++)
        if (*p == '\\' || *p == '/')
            b = p + 1;
    return b;
}

void setPow2(ImageRecord* r)
{
    // Stops at 14 because 2^15 does not fit the record's int16_t sides. A side of 1 matches no
    // exponent.
    for (uint16_t e = 1; e <= 14; e++) {
        if (r->width == (1 << e))
            r->log2Width = e;
        if (r->height == (1 << e))
            r->log2Height = e;
    }
    // A side that is no power of two leaves its old exponent in place, so the exponent counts only
    // if it gives back the side. Width 256 gives exponent 8 and mask 255; width 300 with a
    // leftover 8 fails, as 256 is not 300, and gets mask 0.
    bool wOk = r->log2Width && (1 << r->log2Width) == r->width;
    bool hOk = r->log2Height && (1 << r->log2Height) == r->height;
    r->xMask = wOk ? (1u << r->log2Width) - 1 : 0;
    r->yMask = hOk ? (1u << r->log2Height) - 1 : 0;
    if (wOk && hOk)
        r->flags |= IMAGE_FLAG_POW2;
    else
        r->flags &= ~IMAGE_FLAG_POW2;
}

// The file into a main-heap block; 0, 1 or 2.
int32_t loadFile(const char* name, uint8_t** data, uint32_t* size)
{
    if (!name || file_FileSizeEx(name) < 0)
        return IMAGE_ERR_NOTFOUND;
    // The length comes from a separate call that names no file, so that call must follow this load
    // directly. The block belongs to the caller, who frees it with mem_FreeMem.
    void* block = file_LoadFileEx(name);
    if (!block)
        return IMAGE_ERR_NOMEM;
    *data = static_cast<uint8_t*>(block);
    *size = file_GetLastSize();
    return IMAGE_OK;
}

// Copies the decoded pixels into a heap block that the record then owns. It overwrites r->pixels
// without freeing it, so callers must have released or cleared it before. On failure the record is
// untouched.
int32_t takePixels(ImageRecord* r, const ImgPixels& img, uint32_t align)
{
    size_t bytes = img.pixels.size() * 4;
    // The sides are stored as int16_t, so 32767 is the largest that keeps its value.
    if (bytes > 0x7FFFFFFFu || img.width > 0x7FFF || img.height > 0x7FFF)
        return IMAGE_ERR_DAMAGED;
    void* block = mem_GetMemEx(uint32_t(bytes), align, 0, kBlockName);
    if (!block)
        return IMAGE_ERR_NOMEM;
    std::memcpy(block, img.pixels.data(), bytes);
    r->pixels = block;
    r->width = int16_t(img.width);
    r->height = int16_t(img.height);
    r->pixelCount = int32_t(img.width * img.height);
    return IMAGE_OK;
}

void freePixels(ImageRecord* r)
{
    if (r->pixels)
        mem_FreeMem(r->pixels);
    // Nulling the pointer makes a second call harmless and keeps a failed load from leaving a
    // dangling block.
    r->pixels = nullptr;
}

// The file whole, when it is a PCX of 8 bits per plane (or not recognisably a PCX:
// the decoder then reports the damage).
int32_t loadPcx(const char* name, uint8_t** data, uint32_t* size)
{
    if (int32_t e = loadFile(name, data, size))
        return e;
    int32_t bits = imgdec_PcxBits(*data, *size);
    // A negative depth means no PCX header was recognised; it passes here so that the caller's
    // decode fails and gives IMAGE_ERR_DAMAGED instead of IMAGE_ERR_PCXDEPTH.
    if (bits >= 0 && bits != 8) {
        mem_FreeMem(*data);
        *data = nullptr;
        return IMAGE_ERR_PCXDEPTH;
    }
    return IMAGE_OK;
}

} // namespace

void image_Clear(ImageRecord* rec)
{
    if (rec)
        std::memset(rec, 0, sizeof *rec);
}

void image_ClearIndexed(IndexedImageRecord* rec)
{
    if (rec)
        std::memset(rec, 0, sizeof *rec);
}

void image_Free(ImageRecord* rec)
{
    if (!rec)
        return;
    freePixels(rec);
    image_Clear(rec);
}

void image_FreeIndexed(IndexedImageRecord* rec)
{
    if (!rec)
        return;
    // The palette lies inside this same block, so it must not be freed on its own.
    freePixels(&rec->image);
    image_ClearIndexed(rec);
}

int32_t image_Alloc(ImageRecord* rec, int32_t width, int32_t height)
{
    if (!rec)
        return IMAGE_ERR_NOMEM;
    freePixels(rec);
    image_Clear(rec);
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return IMAGE_ERR_NOMEM;
    // Multiplied in 64 bits: 32767 x 32767 x 4 is over the limit and would wrap in 32 bits.
    uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes > 0x7FFFFFFFu)
        return IMAGE_ERR_NOMEM;
    void* block = mem_GetMemEx(uint32_t(bytes), 32, 0, kBlockName);
    if (!block)
        return IMAGE_ERR_NOMEM;
    std::memset(block, 0, size_t(bytes));
    rec->pixels = block;
    rec->width = int16_t(width);
    rec->height = int16_t(height);
    rec->pixelCount = width * height;
    return IMAGE_OK;
}

void image_SetInfo(ImageRecord* rec, const char* name)
{
    if (!rec)
        return;
    if (name) {
        std::memset(rec->name, 0, sizeof rec->name);
        std::strncpy(rec->name, baseName(name), sizeof rec->name - 1);
    }
    setPow2(rec);
    rec->flags &= ~IMAGE_FLAG_USES_INDEX0;
    const uint8_t* p = static_cast<const uint8_t*>(rec->pixels);
    // Looks at pixelCount bytes, not words, which for an indexed picture is one byte per pixel and
    // stops short of the palette behind them.
    if (p && rec->pixelCount > 0 && std::memchr(p, 0, size_t(rec->pixelCount)))
        rec->flags |= IMAGE_FLAG_USES_INDEX0;
}

void image_SetInfoShort(ImageRecord* rec, const char* name)
{
    if (!rec)
        return;
    if (name) {
        std::memset(rec->name, 0, sizeof rec->name);
        const char* b = baseName(name);
        // The array was zeroed first, so eight characters at most still end in a null:
        // "textures/longfilename.tga" gives "longfile".
        for (int i = 0; i < 8 && b[i] && b[i] != '.'; i++)
            rec->name[i] = b[i];
    }
    setPow2(rec);
}

int32_t image_LoadPCX(ImageRecord* rec, const char* name)
{
    if (!rec)
        return IMAGE_ERR_NOTFOUND;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!name || file_FileSizeEx(name) < 0)
        return IMAGE_ERR_NOTFOUND;
    // The old picture goes only once the new file is known to exist; a missing file leaves the
    // record as it was. Later failures leave it with null pixels.
    freePixels(rec);
    if (int32_t e = loadPcx(name, &data, &size))
        return e;
    ImgPixels img;
    int32_t e = imgdec_DecodePcx(data, size, &img);
    mem_FreeMem(data);
    if (e)
        return IMAGE_ERR_DAMAGED;
    if (int32_t t = takePixels(rec, img, 32))
        return t;
    image_SetInfoShort(rec, name);
    return IMAGE_OK;
}

int32_t image_LoadPCXIndexed(IndexedImageRecord* rec, const char* name)
{
    if (!rec)
        return IMAGE_ERR_NOTFOUND;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!name || file_FileSizeEx(name) < 0)
        return IMAGE_ERR_NOTFOUND;
    freePixels(&rec->image);
    // It pointed into the block just freed.
    rec->palette = nullptr;
    if (int32_t e = loadPcx(name, &data, &size))
        return e;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> idx;
    uint8_t pal[768];
    int32_t e = imgdec_DecodePcxIndexed(data, size, &w, &h, &idx, pal);
    mem_FreeMem(data);
    if (e)
        return IMAGE_ERR_DAMAGED;
    // Leaves room for the 1024 palette bytes added below, so the sum stays within 31 bits.
    if (w > 0x7FFF || h > 0x7FFF || idx.size() > 0x7FFFFFFFu - 1024)
        return IMAGE_ERR_DAMAGED;
    uint8_t* block = static_cast<uint8_t*>(mem_GetMemEx(uint32_t(idx.size() + 1024), 32, 0, kBlockName));
    if (!block)
        return IMAGE_ERR_NOMEM;
    std::memcpy(block, idx.data(), idx.size());
    uint8_t* p = block + idx.size();
    for (int i = 0; i < 256; i++) {
        // The file stores red, green, blue; the record wants blue, green, red, 0. The file's 10,
        // 20, 30 becomes 30, 20, 10, 0.
        p[i * 4 + 0] = pal[i * 3 + 2];
        p[i * 4 + 1] = pal[i * 3 + 1];
        p[i * 4 + 2] = pal[i * 3 + 0];
        p[i * 4 + 3] = 0;
    }
    ImageRecord& r = rec->image;
    r.flags = 0;
    r.pixels = block;
    r.width = int16_t(w);
    r.height = int16_t(h);
    r.pixelCount = int32_t(w * h);
    rec->palette = p;
    image_SetInfo(&r, name);
    return IMAGE_OK;
}

int32_t image_LoadTGA(ImageRecord* rec, const char* name)
{
    if (!rec)
        return IMAGE_ERR_NOTFOUND;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!name || file_FileSizeEx(name) < 0)
        return IMAGE_ERR_NOTFOUND;
    freePixels(rec);
    // Stores the name before reading, so it is in the record even if the load fails. The call
    // after takePixels is still needed, because only then are the new sizes known.
    image_SetInfoShort(rec, name);
    if (int32_t e = loadFile(name, &data, &size))
        return e;
    ImgPixels img;
    int32_t e = imgdec_DecodeTga(data, size, TGA_GAME, &img);
    mem_FreeMem(data);
    if (e)
        return IMAGE_ERR_DAMAGED;
    if (int32_t t = takePixels(rec, img, 32))
        return t;
    image_SetInfoShort(rec, name);
    return IMAGE_OK;
}

int32_t image_LoadDDS(ImageRecord* rec, const char* name)
{
    if (!rec)
        return IMAGE_ERR_NOTFOUND;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (int32_t e = loadFile(name, &data, &size))
        return e;
    ImgPixels img;
    int32_t e = imgdec_DecodeDds(data, size, &img);
    mem_FreeMem(data);
    if (e)
        return IMAGE_ERR_DAMAGED; // no sizes from a failed decode
    return takePixels(rec, img, 16);
}

int32_t image_LoadRaw(ImageRecord* rec, const char* name)
{
    if (!rec)
        return IMAGE_ERR_NOTFOUND;
    int32_t size = name ? file_FileSizeEx(name) : -1;
    if (size < 0)
        return IMAGE_ERR_NOTFOUND;
    void* block = mem_GetMemEx(uint32_t(size), 32, 0, kBlockName);
    if (!block)
        return IMAGE_ERR_NOMEM;
    // A count other than the expected size means the block is not fully filled, so it is given
    // back and the record stays unchanged.
    if (size > 0 && file_RawLoaderEx(name, block) != size) {
        mem_FreeMem(block);
        return IMAGE_ERR_DAMAGED;
    }
    rec->pixels = block;
    rec->pixelCount = size;
    return IMAGE_OK;
}
