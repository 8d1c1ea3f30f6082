#pragma once
// A growable array of 32-bit values (the server's change tracker keeps its lists in it).
#include <cstdint>

struct U32List {
    int32_t step; // growth step, at least 1 (64 by default)
    int32_t capacity;
    uint32_t* data;
    int32_t count;
};

// An empty list with the growth step (64 when below 1).
void u32list_Init(U32List* l, int32_t step);
// Reallocates to n entries (new entries 0); n = 0 frees; a count above n is cut to n.
// 0, or -1 for a negative n or a failed allocation (the list then stays as it was).
int32_t u32list_Resize(U32List* l, int32_t n);
// The entry holding the value, appended (growing by the step) when missing; none when growing fails.
uint32_t* u32list_FindOrAdd(U32List* l, uint32_t value);
// 0 and the value; -2 for an index outside the count.
int32_t u32list_Get(const U32List* l, int32_t index, uint32_t* out);
void u32list_Free(U32List* l);
