#pragma once
// Memory manager: fixed arenas carved first fit in address order. Every block
// has a 16-byte header right in front of its data; the header keeps arena
// offsets and a name index rather than pointers so it stays 16 bytes on a
// 64-bit build. Main thread only, no locks.
#include <cstdint>
#include <cstdio>
#include <memory>

// Arena sizes of the program-wide heaps (the platform record's values).
constexpr uint32_t MEM_MAIN_HEAP_SIZE = 0x3000000;   // 48 MB
constexpr uint32_t MEM_AUX1_HEAP_SIZE = 0x200000;    // 2 MB
constexpr uint32_t MEM_AUX2_HEAP_SIZE = 0x100000;    // 1 MB
constexpr uint32_t MEM_DEFAULT_MAIN_SIZE = 0xF00000; // used when the main size is 0
constexpr uint32_t MEM_FIRST_ID = 0x1000000;         // ids below this are the callers'

// Stands in the arena 16 bytes below each block's data.
struct MemBlockHeader {
    uint32_t size; // data bytes asked for, header not included
    uint32_t id;
    uint32_t name; // index into the manager's name table, 0 = no name
    uint32_t next; // arena offset of the next header; 0 = last (offset 0 is the sentinel)
};
static_assert(sizeof(MemBlockHeader) == 16);

struct MemHeap {
    uint8_t* base;   // null while the heap has no arena
    uint32_t size;   // arena length in bytes
    uint32_t first;  // arena offset of the sentinel: always 0
    uint32_t nextId; // id of the next block made
};

// The three program-wide heaps.
MemHeap* mem_MainHeap();
MemHeap* mem_Aux1Heap();
MemHeap* mem_Aux2Heap();

// Set up a program-wide heap (sentinel "MemMgr Base", ids from 0x1000000) with
// the size in the platform record (sys_Block). A main size of 0 means 15 MB;
// an auxiliary size of 0 means its standard size (2 MB, 1 MB).
// 0, or -1 when the arena cannot be obtained (the heap then refuses all requests).
// Calling one again gives a fresh empty heap (the arena is reused when its size
// is unchanged).
int mem_Init();
int mem_InitAux1();
int mem_InitAux2();

// Main heap. Data is `alignment`-aligned (power of two, 0 or 1 = none), not cleared.
// Null when no gap holds the request. `flags` is ignored. `name` is not copied:
// it must outlive the block.
[[nodiscard]] void* mem_GetMemEx(uint32_t size, uint32_t alignment, uint32_t flags, const char* name);
[[nodiscard]] void* mem_GetMem(uint32_t size, uint32_t alignment, uint32_t flags);
// As mem_GetMemEx; an id below 0x1000000 then replaces the automatic one.
[[nodiscard]] void* mem_GetMemId(uint32_t size, uint32_t alignment, uint32_t flags, const char* name, uint32_t id);
// 0 when freed; -1, nothing changed, for null or a pointer that is not a live block.
int mem_FreeMem(void* p);
// Moves the block to one of the new size, keeping id and name; the content up to
// the smaller size is kept. Null when p is not a live block or no gap holds the
// new size; the old block then stays allocated and intact.
[[nodiscard]] void* mem_ReallocMem(void* p, uint32_t newSize, uint32_t alignment);
// Only for a non-null p and an id below 0x1000000.
void mem_SetBlockId(void* p, uint32_t id);
void mem_SetBlockName(void* p, const char* name);
// Block id and name of a data pointer (0 / null for null).
uint32_t mem_GetBlockId(const void* p);
const char* mem_GetBlockName(const void* p);
// Main heap: blocks (sentinel included), sum of their sizes, sum of the gaps
// between consecutive blocks (not the space after the last one).
void mem_GetStats(uint32_t* count, uint32_t* used, uint32_t* gaps);

// Owns a main-heap block while a loader may still give up on it: freed with
// mem_FreeMem unless released to the caller.
struct MemBlockFree {
    void operator()(void* p) const { mem_FreeMem(p); }
};
template <class T> using MemBlock = std::unique_ptr<T, MemBlockFree>;

// Auxiliary heaps: alignment 32; null when the heap has no arena or no room.
[[nodiscard]] void* mem_GetMemAux1(uint32_t size);
void mem_FreeMemAux1(void* p);
[[nodiscard]] void* mem_GetMemAux2(uint32_t size);
[[nodiscard]] void* mem_GetMemAux2Named(uint32_t size, const char* name);
void mem_FreeMemAux2(void* p);

// Caller-owned heaps. mem_InitHeap: sentinel of that name with id firstId, arena
// of exactly size bytes; 0 or -1. The record must be zeroed or set up before.
int mem_InitHeap(MemHeap* heap, uint32_t firstId, uint32_t size, const char* name);
// Gives the arena back to the system and clears the record.
void mem_ReleaseHeap(MemHeap* heap);
[[nodiscard]] void* mem_GetMemHeap(MemHeap* heap, uint32_t size, uint32_t alignment, uint32_t flags, const char* name);
int mem_FreeMemHeap(MemHeap* heap, void* p);
[[nodiscard]] void* mem_ReallocMemHeap(MemHeap* heap, void* p, uint32_t newSize, uint32_t alignment);
// Frees every block whose id is not below the mark block's id, the mark
// included; the number freed (0 for a null heap, an empty heap or a bad mark).
int mem_FreeFromMarkHeap(MemHeap* heap, void* mark);
// Statistics of any heap, as mem_GetStats.
void mem_GetStatsHeap(const MemHeap* heap, uint32_t* count, uint32_t* used, uint32_t* gaps);

// Main-heap listing and summary into the stream; a null stream writes nothing.
// Stops at a broken link (" **** Corrupt PTR %x ****"); overlapping blocks show
// the "Memory Overlap" box.
void module_CheckMem(FILE* out);
// Writes the listing to the file (truncated); when it cannot be opened, shows
// "Could not open file for writing" and writes nothing.
void mem_DumpStatsToFile(const char* path);
