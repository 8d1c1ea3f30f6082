#pragma once
// The error-report tool's own tagged blocks: the library's design (session/qjmem) on a
// live list of their own; always zeroed, and overwritten with 0xDD when freed.
#include <cstdint>

struct QjMemFamily;

// The caller's bytes, zeroed, tagged with tag ("???" for none); none for a negative size
// or no memory.
[[nodiscard]] void* toolmem_Alloc(const char* tag, int32_t size);
// Overwrites the bytes with 0xDD, unlinks and releases the block (none: nothing).
void toolmem_Free(void* bytes);
// The tool family's live list and counters.
QjMemFamily* toolmem_Family();
