#pragma once
// A fixed-capacity list of 16-byte records {i32 key; three u32 values}, sorted
// by key in either direction with a Shell sort (gaps 1, 4, 13, 40, ...; equal
// keys may change their order). The server reuses one list for its orderings.
#include <cstdint>

struct RecListEntry {
    int32_t key;
    uint32_t a, b, c;
};
struct RecList {
    int32_t capacity;
    RecListEntry* records; // right behind the header, in the same block
    int32_t count;
};

// A list for capacity records (at least 0) in one block; none without memory.
RecList* reclist_Create(int32_t capacity);
// The new record, or none when the list is full (the list is then unchanged).
RecListEntry* reclist_Add(RecList* list, int32_t key, uint32_t a, uint32_t b, uint32_t c);
void reclist_Clear(RecList* list);
void reclist_Free(RecList* list);
void reclist_SortAscending(RecList* list);
void reclist_SortDescending(RecList* list);
