#pragma once
// Tagged memory blocks: every block carries its size, a running serial number and a
// copy of a tag text naming its owner, and sits on the live list of its family, so
// that what is still held can be told at any time. Two families share this code: the
// session library's (qjmem_Alloc) and the error-report tool's (toolmem_Alloc).
// The live lists may be changed from any thread (a worker takes queue entries).
#include <cstdint>

#include "tools/faultcast/session/qjlist.h"

struct QjMemBlock;

// One family's live list and counters.
struct QjMemFamily {
    QjList<QjMemBlock> blocks; // the live blocks
    int64_t bytes = 0;         // bytes asked for by the live blocks
    uint32_t serial = 0;       // serial number of the next block
    int32_t freeFill = -1;     // byte written over a block's bytes when it is freed; -1 none
};

enum : uint32_t { QJMEM_ZERO = 1 }; // flag of qjmem_Alloc: fill the bytes with zeros

// The caller's bytes of a new block of the library family, tagged with tag ("???" for
// none); none for a negative size or when memory runs out.
[[nodiscard]] void* qjmem_Alloc(int32_t size, uint32_t flags, const char* tag);
// Unlinks and releases a block of the library family (none: nothing).
void qjmem_Free(void* bytes);
// Sets a text field that owns its block: the same length is copied in place, another
// takes a new block tagged tag (not zeroed) and frees the old one, none frees the old
// one and leaves the field empty (null). 0, or -1 for no field or no memory (the
// field is then unchanged).
int32_t qjmem_SetText(char** field, const char* tag, const char* text);

// The same for any family.
[[nodiscard]] void* qjmem_FamilyAlloc(QjMemFamily* family, int32_t size, uint32_t flags, const char* tag);
// Frees a block of that family; a block of another family is left alone.
void qjmem_FamilyFree(QjMemFamily* family, void* bytes);

// The library family's live list and counters.
QjMemFamily* qjmem_Library();
// What a block's header holds; the bytes must be a live block's.
const char* qjmem_Tag(const void* bytes);
int32_t qjmem_Size(const void* bytes);
uint32_t qjmem_Serial(const void* bytes);
