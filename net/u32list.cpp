/*
 * Keeps 32-bit values in one heap block, found by a linear scan and appended when missing.
 * u32list_FindOrAdd grows through u32list_Resize, which replaces the block, so entry pointers
 * returned earlier are invalid after a resize. u32list_Init must come first, as the other calls
 * rely on its fields.
 */
#include "net/u32list.h"

#include <cstring>

#include "foundation/memory/mem.h"

void u32list_Init(U32List* l, int32_t step)
{
    l->step = step < 1 ? 64 : step;
    l->capacity = 0;
    l->data = nullptr;
    l->count = 0;
}

int32_t u32list_Resize(U32List* l, int32_t n)
{
    if (!l || n < 0 || n > (int32_t)(0x7FFFFFFF / sizeof(uint32_t)))
        return -1;
    if (n == 0) {
        u32list_Free(l);
        return 0;
    }
    // The new block is obtained before the old one is touched, so a failure leaves the list
    // intact.
    auto* d = (uint32_t*)mem_GetMemEx((uint32_t)n * sizeof(uint32_t), 4, 0, "U32List");
    if (!d)
        return -1;
    const int32_t keep = l->capacity < n ? l->capacity : n;
    if (keep > 0)
        std::memcpy(d, l->data, (size_t)keep * sizeof(uint32_t));
    for (int32_t i = keep; i < n; ++i)
        d[i] = 0;
    if (l->data)
        mem_FreeMem(l->data);
    l->data = d;
    l->capacity = n;
    if (l->count > n)
        l->count = n;
    return 0;
}

uint32_t* u32list_FindOrAdd(U32List* l, uint32_t value)
{
    if (!l)
        return nullptr;
    for (int32_t i = 0; i < l->count; ++i)
        if (l->data[i] == value)
            return &l->data[i];
    if (l->count >= l->capacity) {
        const int32_t step = l->step < 1 ? 1 : l->step;
        // Comparing with the limit minus step avoids signed overflow in capacity + step;
        // 0x1FFFFFFF is also the limit in u32list_Resize, 0x7FFFFFFF / 4.
        if (l->capacity > 0x1FFFFFFF - step || u32list_Resize(l, l->capacity + step) != 0)
            return nullptr;
    }
    l->data[l->count] = value;
    return &l->data[l->count++];
}

int32_t u32list_Get(const U32List* l, int32_t index, uint32_t* out)
{
    if (!l || index < 0 || index >= l->count)
        return -2;
    if (out)
        *out = l->data[index];
    return 0;
}

void u32list_Free(U32List* l)
{
    if (!l)
        return;
    if (l->data)
        mem_FreeMem(l->data);
    l->data = nullptr;
    l->capacity = 0;
    l->count = 0;
}
