#pragma once
// Image files into image records: PCX, TGA, DDS and raw files found through the
// file manager (archives or loose files). Pixel blocks come from the memory
// manager's main heap and are freed with image_Free / mem_FreeMem. Every
// decoder is bounded by the file's length and its own header: a short or
// damaged file gives IMAGE_ERR_DAMAGED, never an over-read. Main thread only.
#include <cstdint>

enum : int32_t {
    IMAGE_OK = 0,
    IMAGE_ERR_NOTFOUND = 1,
    IMAGE_ERR_NOMEM = 2,
    IMAGE_ERR_PCXDEPTH = 3, // PCX with other than 8 bits per pixel per plane
    IMAGE_ERR_DAMAGED = 4,  // short or damaged file, or a variant no loader takes
};

enum : uint32_t { IMAGE_FLAG_USES_INDEX0 = 0x1, IMAGE_FLAG_POW2 = 0x10 };

struct ImageRecord {
    char name[16];         // file name without folders (15 characters at most), or the short name
    int32_t pixelCount;    // width x height; a raw load: the file's size
    uint32_t flags;        // IMAGE_FLAG_*
    uint32_t xMask, yMask; // 2^log2 - 1, 0 when not a power of two
    int16_t width, height;
    uint16_t log2Width, log2Height; // 1-14 for powers of two from 2 to 16384, else left as they were
    void* pixels;                   // A8R8G8B8 words top row first, or 8-bit indices
};

// The indexed form: the palette (256 entries of blue, green, red, 0) lies in the
// pixel block right behind the width x height indices.
struct IndexedImageRecord {
    ImageRecord image;
    uint8_t* palette;
};

// 8-bit PCX with a 256-colour palette or 24-bit PCX in three planes, as 32-bit
// pixels; short name. 0, 1, 2, 3 or 4.
int32_t image_LoadPCX(ImageRecord* rec, const char* name);
// 8-bit PCX as indices plus palette; full name, flag 0x1 when index 0 is used.
int32_t image_LoadPCXIndexed(IndexedImageRecord* rec, const char* name);
// TGA (types 1 with a 24-bit map, 2 and 10 with 24 or 32 bits, 3 with 8 bits;
// other types give a picture of zeros) as 32-bit pixels, top row first; short name.
int32_t image_LoadTGA(ImageRecord* rec, const char* name);
// DDS as 32-bit pixels of its first mip level; expects a cleared record; name
// and power-of-two fields are not set.
int32_t image_LoadDDS(ImageRecord* rec, const char* name);
// The whole file as the pixel block; pixel count = file size; expects a cleared record.
int32_t image_LoadRaw(ImageRecord* rec, const char* name);
// Frees any pixel block, clears the record, takes width x height x 4 zeroed
// bytes (32-byte aligned) and sets width, height and pixel count. 0 or 2.
int32_t image_Alloc(ImageRecord* rec, int32_t width, int32_t height);
void image_Free(ImageRecord* rec);
void image_FreeIndexed(IndexedImageRecord* rec);
void image_Clear(ImageRecord* rec);
void image_ClearIndexed(IndexedImageRecord* rec);
// Name after the last folder separator, power-of-two fields, and flag 0x1 when
// any of the first pixel-count bytes of the block is 0.
void image_SetInfo(ImageRecord* rec, const char* name);
// First 8 characters of the name after the last separator, cut at the first
// '.', and the power-of-two fields.
void image_SetInfoShort(ImageRecord* rec, const char* name);
