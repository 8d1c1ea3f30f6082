/*
 * Carves blocks out of one malloc'd arena per heap, first fit in address order. A block is a
 * 16-byte header followed by its data, and the headers form a singly linked list of arena offsets
 * that starts at a zero-size sentinel at offset 0. Free space is not recorded: it is whatever lies
 * between the end of one block and the next header, so freeing only unlinks. The main, auxiliary
 * and caller-supplied heaps go through the same internal functions and share one name table. Until
 * a heap has been set up, its allocations return null.
 */
#include "foundation/memory/mem.h"

#include "foundation/platform/msgbox.h"
#include "foundation/platform/sysblock.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

MemHeap g_main, g_aux1, g_aux2;

// Block names live as indices in the header; the texts are constants, so a
// pointer-keyed table that only grows is enough.
constexpr uint32_t NAME_SLOTS = 16384;
const char* g_names[NAME_SLOTS]; // slot i holds name index i + 1

// Compares pointers, not text, so equal strings at two addresses take two slots. The pointer is
// kept and later handed back, so the string must outlive its use as a block name.
uint32_t name_Index(const char* name)
{
    if (!name)
        return 0;
    uintptr_t h = reinterpret_cast<uintptr_t>(name);
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ull;
    uint32_t slot = static_cast<uint32_t>(h >> 40) % NAME_SLOTS;
    for (uint32_t n = 0; n < NAME_SLOTS; ++n) {
        if (g_names[slot] == name)
            return slot + 1;
        // Entries are not removed, so an empty slot proves that the name is not further along the
        // probe.
        if (!g_names[slot]) {
            g_names[slot] = name;
            return slot + 1;
        }
        slot = (slot + 1) % NAME_SLOTS;
    }
    return 0; // table full: the block goes unnamed
}

const char* name_Text(uint32_t index) { return (index == 0 || index > NAME_SLOTS) ? nullptr : g_names[index - 1]; }

// Headers may sit at any byte (alignment 1), so they are copied, not cast.
MemBlockHeader hdr_Get(const MemHeap* h, uint32_t off)
{
    MemBlockHeader b;
    std::memcpy(&b, h->base + off, sizeof b);
    return b;
}

void hdr_Put(MemHeap* h, uint32_t off, const MemBlockHeader& b) { std::memcpy(h->base + off, &b, sizeof b); }

void hdr_SetNext(MemHeap* h, uint32_t off, uint32_t next)
{
    std::memcpy(h->base + off + offsetof(MemBlockHeader, next), &next, sizeof next);
}

// Header offset of a data pointer, or -1 when it cannot be one of this arena.
int64_t heap_HeaderOf(const MemHeap* h, const void* p)
{
    if (!h || !h->base || !p)
        return -1;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t b = reinterpret_cast<uintptr_t>(h->base);
    // A pointer equal to the end of the arena passes, because a zero-size block may sit right
    // there. This is only a range check; heap_PrevOf decides whether a block really starts at the
    // offset.
    if (a < b + 16 || a > b + h->size)
        return -1;
    return static_cast<int64_t>(a - b - 16);
}

// Filled by heap_Find and used by heap_Link; it holds only as long as the list does not change in
// between.
struct Placement {
    uint32_t prev; // block to link behind
    uint32_t hdr;  // header offset of the new block
};

// First gap in address order that holds the aligned request.
bool heap_Find(const MemHeap* h, uint32_t size, uint32_t alignment, Placement* out)
{
    if (!h || !h->base)
        return false;
    if (alignment == 0)
        alignment = 1;
    const uintptr_t base = reinterpret_cast<uintptr_t>(h->base);
    const uint64_t arenaEnd = static_cast<uint64_t>(base) + h->size;
    uint32_t cur = h->first;
    for (;;) {
        MemBlockHeader b = hdr_Get(h, cur);
        // Sums are 64-bit so that a huge size cannot wrap round and appear to fit.
        uint64_t dataEnd = static_cast<uint64_t>(base) + cur + 16 + b.size;
        uint64_t cand = dataEnd + 16;
        // Aligns the data address itself, not the offset, and the division also handles alignments
        // that are not powers of two. With the arena at 0x1000 and alignment 32, the first data
        // goes to 0x1020. After 100 bytes there, 0x1084 + 16 = 0x1094 rounds up to 0x10A0, so the
        // next header sits at 0x1090 and 12 bytes are left as a gap.
        cand = (cand + alignment - 1) / alignment * alignment;
        uint64_t limit = b.next ? static_cast<uint64_t>(base) + b.next : arenaEnd;
        if (cand + size <= limit) {
            out->prev = cur;
            out->hdr = static_cast<uint32_t>(cand - 16 - base);
            return true;
        }
        if (!b.next)
            return false;
        cur = b.next;
    }
}

void heap_Link(MemHeap* h, const Placement& pl, uint32_t size, uint32_t id, uint32_t name)
{
    MemBlockHeader prev = hdr_Get(h, pl.prev);
    // The new header takes over the predecessor's successor, and only then is the predecessor
    // pointed at the new block, so the chain is complete throughout.
    MemBlockHeader nb{size, id, name, prev.next};
    hdr_Put(h, pl.hdr, nb);
    hdr_SetNext(h, pl.prev, pl.hdr);
}

void* heap_Alloc(MemHeap* h, uint32_t size, uint32_t alignment, const char* name)
{
    Placement pl;
    if (!heap_Find(h, size, alignment, &pl))
        return nullptr;
    // The id is drawn only after a gap has been found, so a failed request uses none up.
    heap_Link(h, pl, size, h->nextId++, name_Index(name));
    return h->base + pl.hdr + 16;
}

// Predecessor of the block at hdr, or -1 when hdr is not a live block (the sentinel included).
int64_t heap_PrevOf(const MemHeap* h, int64_t hdr)
{
    if (hdr <= 0)
        return -1;
    uint32_t cur = h->first;
    for (;;) {
        MemBlockHeader b = hdr_Get(h, cur);
        if (!b.next)
            return -1;
        if (b.next == hdr)
            return cur;
        if (b.next > hdr) // the list is sorted by address
            return -1;
        cur = b.next;
    }
}

// Only the link changes; header and data bytes stay until something is placed over them. Freeing
// the same pointer again returns -1 as long as no new block starts there.
int heap_Free(MemHeap* h, void* p)
{
    int64_t hdr = heap_HeaderOf(h, p);
    if (hdr < 0)
        return -1;
    int64_t prev = heap_PrevOf(h, hdr);
    if (prev < 0)
        return -1;
    hdr_SetNext(h, static_cast<uint32_t>(prev), hdr_Get(h, static_cast<uint32_t>(hdr)).next);
    return 0;
}

void* heap_Realloc(MemHeap* h, void* p, uint32_t newSize, uint32_t alignment)
{
    // A null pointer fails here and does not act as a plain allocation.
    int64_t hdr = heap_HeaderOf(h, p);
    if (hdr < 0)
        return nullptr;
    int64_t prev = heap_PrevOf(h, hdr);
    if (prev < 0)
        return nullptr;
    const uint32_t hoff = static_cast<uint32_t>(hdr);
    const uint32_t poff = static_cast<uint32_t>(prev);
    // A copy, since the move below may write over the old header.
    const MemBlockHeader old = hdr_Get(h, hoff);
    hdr_SetNext(h, poff, old.next); // out of the list, so the new block may reuse its room
    Placement pl;
    if (!heap_Find(h, newSize, alignment, &pl)) {
        hdr_SetNext(h, poff, hoff); // nothing was written: put the old block back
        return nullptr;
    }
    // The search starts from the front of the arena, so even a shrinking block may move to a lower
    // address. Old and new data can overlap, hence memmove.
    uint8_t* dst = h->base + pl.hdr + 16;
    if (dst != p)
        std::memmove(dst, p, old.size < newSize ? old.size : newSize);
    // The header goes in after the move: it may lie inside the old data.
    heap_Link(h, pl, newSize, old.id, old.name);
    // The block keeps its old id and name, so for mem_FreeFromMarkHeap it is still as old as its
    // first allocation.
    return dst;
}

// Reads the current base and size, so the heap passed in must be either zeroed or set up earlier.
// On failure, including a size too small for one header, it is left without an arena.
int heap_Setup(MemHeap* h, uint32_t firstId, uint32_t size, const char* name)
{
    // Setting up a heap again empties it; an arena of the same size is kept
    // rather than given back, so stale pointers still point at our memory.
    void* arena = nullptr;
    if (h->base && h->size == size) {
        arena = h->base;
    } else {
        mem_ReleaseHeap(h);
        arena = size >= sizeof(MemBlockHeader) ? std::malloc(size) : nullptr;
    }
    *h = MemHeap{};
    h->nextId = firstId;
    if (!arena)
        return -1;
    h->base = static_cast<uint8_t*>(arena);
    h->size = size;
    h->first = 0;
    // The sentinel takes the first id, so the first real block gets firstId + 1. A next of 0 can
    // mean end of list because the sentinel at offset 0 is never anyone's successor.
    MemBlockHeader s{0, h->nextId++, name_Index(name), 0};
    hdr_Put(h, 0, s);
    return 0;
}

// The count includes the sentinel. Gaps cover only the space between blocks, not the headers or
// the free room after the last block.
void heap_Stats(const MemHeap* h, uint32_t* count, uint32_t* used, uint32_t* gaps)
{
    uint32_t c = 0, u = 0, g = 0;
    if (h && h->base) {
        uint32_t cur = h->first;
        for (;;) {
            MemBlockHeader b = hdr_Get(h, cur);
            ++c;
            u += b.size;
            // Stops at a link that leaves the arena or does not move forward, so a damaged list
            // cannot loop for ever.
            if (!b.next || b.next > h->size - sizeof(MemBlockHeader) || b.next <= cur)
                break;
            uint64_t end = static_cast<uint64_t>(cur) + 16 + b.size;
            if (b.next > end)
                g += static_cast<uint32_t>(b.next - end);
            cur = b.next;
        }
    }
    if (count)
        *count = c;
    if (used)
        *used = u;
    if (gaps)
        *gaps = g;
}

} // namespace

MemHeap* mem_MainHeap() { return &g_main; }
MemHeap* mem_Aux1Heap() { return &g_aux1; }
MemHeap* mem_Aux2Heap() { return &g_aux2; }

int mem_Init()
{
    uint32_t size = sys_Block.mainHeapSize ? sys_Block.mainHeapSize : MEM_DEFAULT_MAIN_SIZE;
    return heap_Setup(&g_main, MEM_FIRST_ID, size, "MemMgr Base");
}

// A zero size (a record not filled by the command-line parse, as in tools and
// tests) takes the standard size rather than leaving the heap without an arena.
int mem_InitAux1()
{
    uint32_t size = sys_Block.aux1HeapSize ? sys_Block.aux1HeapSize : MEM_AUX1_HEAP_SIZE;
    return heap_Setup(&g_aux1, MEM_FIRST_ID, size, "MemMgr Base");
}

int mem_InitAux2()
{
    uint32_t size = sys_Block.aux2HeapSize ? sys_Block.aux2HeapSize : MEM_AUX2_HEAP_SIZE;
    return heap_Setup(&g_aux2, MEM_FIRST_ID, size, "MemMgr Base");
}

void* mem_GetMemEx(uint32_t size, uint32_t alignment, uint32_t, const char* name)
{
    return heap_Alloc(&g_main, size, alignment, name);
}

void* mem_GetMem(uint32_t size, uint32_t alignment, uint32_t) { return heap_Alloc(&g_main, size, alignment, nullptr); }

void* mem_GetMemId(uint32_t size, uint32_t alignment, uint32_t, const char* name, uint32_t id)
{
    void* p = heap_Alloc(&g_main, size, alignment, name);
    // Replaces the running id from the allocation. A null block is ignored, and an id of
    // MEM_FIRST_ID or more is refused, which leaves the running id in place.
    mem_SetBlockId(p, id);
    return p;
}

int mem_FreeMem(void* p) { return heap_Free(&g_main, p); }

void* mem_ReallocMem(void* p, uint32_t newSize, uint32_t alignment)
{
    return heap_Realloc(&g_main, p, newSize, alignment);
}

// The setters and getters trust the caller to pass a live block of some heap.
void mem_SetBlockId(void* p, uint32_t id)
{
    // Ids from MEM_FIRST_ID upwards are kept for the running numbers that the built-in heaps give
    // out.
    if (!p || id >= MEM_FIRST_ID)
        return;
    std::memcpy(static_cast<uint8_t*>(p) - 16 + offsetof(MemBlockHeader, id), &id, sizeof id);
}

void mem_SetBlockName(void* p, const char* name)
{
    if (!p)
        return;
    uint32_t n = name_Index(name);
    std::memcpy(static_cast<uint8_t*>(p) - 16 + offsetof(MemBlockHeader, name), &n, sizeof n);
}

uint32_t mem_GetBlockId(const void* p)
{
    if (!p)
        return 0;
    uint32_t id;
    std::memcpy(&id, static_cast<const uint8_t*>(p) - 16 + offsetof(MemBlockHeader, id), sizeof id);
    return id;
}

const char* mem_GetBlockName(const void* p)
{
    if (!p)
        return nullptr;
    uint32_t n;
    std::memcpy(&n, static_cast<const uint8_t*>(p) - 16 + offsetof(MemBlockHeader, name), sizeof n);
    return name_Text(n);
}

void mem_GetStats(uint32_t* count, uint32_t* used, uint32_t* gaps) { heap_Stats(&g_main, count, used, gaps); }

void* mem_GetMemAux1(uint32_t size) { return heap_Alloc(&g_aux1, size, 32, nullptr); }
// The result is dropped: a pointer that is not a live block of this heap changes nothing and goes
// unreported.
void mem_FreeMemAux1(void* p) { heap_Free(&g_aux1, p); }
void* mem_GetMemAux2(uint32_t size) { return heap_Alloc(&g_aux2, size, 32, nullptr); }
void* mem_GetMemAux2Named(uint32_t size, const char* name) { return heap_Alloc(&g_aux2, size, 32, name); }
void mem_FreeMemAux2(void* p) { heap_Free(&g_aux2, p); }

int mem_InitHeap(MemHeap* heap, uint32_t firstId, uint32_t size, const char* name)
{
    if (!heap)
        return -1;
    return heap_Setup(heap, firstId, size, name);
}

void mem_ReleaseHeap(MemHeap* heap)
{
    if (!heap)
        return;
    // Clearing the record afterwards makes later allocations return null and a second release do
    // nothing.
    std::free(heap->base);
    *heap = MemHeap{};
}

void* mem_GetMemHeap(MemHeap* heap, uint32_t size, uint32_t alignment, uint32_t, const char* name)
{
    return heap_Alloc(heap, size, alignment, name);
}

int mem_FreeMemHeap(MemHeap* heap, void* p) { return heap_Free(heap, p); }

void* mem_ReallocMemHeap(MemHeap* heap, void* p, uint32_t newSize, uint32_t alignment)
{
    return heap_Realloc(heap, p, newSize, alignment);
}

// Unlinks the marked block and every block whose id is at least as high, and returns how many
// went. With ids 101, 102 and 103, marking 102 frees two. The list is in address order, not id
// order, so all of it is walked: a newer block placed in a low gap is caught too, while one given
// a small id through mem_SetBlockId can stay.
int mem_FreeFromMarkHeap(MemHeap* heap, void* mark)
{
    if (!heap || !heap->base)
        return 0;
    int64_t mhdr = heap_HeaderOf(heap, mark);
    // A mark that is no longer a live block frees nothing.
    if (mhdr < 0 || heap_PrevOf(heap, mhdr) < 0)
        return 0;
    const uint32_t markId = hdr_Get(heap, static_cast<uint32_t>(mhdr)).id;
    int freed = 0;
    uint32_t prev = heap->first;
    uint32_t cur = hdr_Get(heap, prev).next;
    while (cur) {
        MemBlockHeader b = hdr_Get(heap, cur);
        if (b.id >= markId) {
            hdr_SetNext(heap, prev, b.next);
            ++freed;
        } else {
            // Moves on only past blocks that stay, so a run of freed blocks is unlinked from the
            // same predecessor.
            prev = cur;
        }
        cur = b.next;
    }
    return freed;
}

void mem_GetStatsHeap(const MemHeap* heap, uint32_t* count, uint32_t* used, uint32_t* gaps)
{
    heap_Stats(heap, count, used, gaps);
}

// Lists the main heap only, one line per block, starting with the sentinel.
void module_CheckMem(FILE* out)
{
    if (!out)
        return;
    const MemHeap* h = &g_main;
    bool corrupt = false;
    if (h->base) {
        const unsigned long long base = reinterpret_cast<uintptr_t>(h->base);
        uint32_t cur = h->first;
        for (;;) {
            MemBlockHeader b = hdr_Get(h, cur);
            // A link that leaves the arena, or runs backwards, is broken.
            bool bad = b.next != 0 && (b.next > h->size - sizeof(MemBlockHeader) || b.next <= cur);
            unsigned long long ptr = base + cur + 16;
            unsigned long long end = ptr + b.size;
            // Shows the next block's data address, 16 past its header; for the last block that
            // leaves just 16, printed as 10 in hex.
            unsigned long long next = (b.next ? base + b.next : 0) + 16;
            const char* name = name_Text(b.name);
            if (name && !bad)
                std::fprintf(out, "ptr %7llx, size = %7x, end = %7llx, next = %7llx, id = %7x, \"%s\"\n", ptr, b.size,
                             end, next, b.id, name);
            else
                std::fprintf(out, "ptr %7llx, size = %7x, end = %7llx, next = %7llx, id = %7x\n", ptr, b.size, end,
                             next, b.id);
            // The next header starting before this block's data ends means the two overlap. A link
            // that runs backwards also triggers this message, before the listing stops below.
            if (b.next && base + b.next < end)
                sys_MessageBoxCaption("module_CheckMem", "Memory Overlap");
            if (bad) {
                std::fprintf(out, " **** Corrupt PTR %llx ****", ptr);
                corrupt = true;
                break;
            }
            if (!b.next)
                break;
            cur = b.next;
        }
    }
    uint32_t count = 0, used = 0, gaps = 0;
    // After a broken link the totals are left at zero rather than counted over part of the list.
    if (!corrupt)
        heap_Stats(h, &count, &used, &gaps);
    std::fprintf(out, "\nMax Pointers used = %d. Total Memory used = %u bytes (%.2f megs)\n", static_cast<int>(count),
                 used, used / 1048576.0);
    std::fprintf(out, "Bytes Wasted = %d bytes (%.2fk)\n", static_cast<int>(gaps), gaps / 1024.0);
}

void mem_DumpStatsToFile(const char* path)
{
    // An existing file is emptied first. A null path takes the same message route as a failed
    // open.
    FILE* f = path ? std::fopen(path, "w+") : nullptr;
    if (!f) {
        sys_MessageBoxCaption("mem_DumpStatsToFile", "Could not open file for writing");
        return;
    }
    module_CheckMem(f);
    std::fclose(f);
}
