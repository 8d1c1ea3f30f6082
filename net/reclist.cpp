/*
 * Keeps header and records in one block, so that a list can be filled, sorted in place by one
 * shared Shell sort and cleared for the next round without touching the allocator.
 */
#include "net/reclist.h"

#include "foundation/memory/mem.h"

namespace {

// The insertion pass with one gap stops a record at the first earlier one for which
// stop(earlier, record) holds.
template <class Stop> void shellSort(RecList* list, Stop stop)
{
    if (!list || list->count < 2)
        return;
    RecListEntry* r = list->records;
    const int32_t n = list->count;
    int32_t h = 1;
    // Overshoots n, then steps back once: 5 records give 1, 4, 13, so the passes use the gaps 4
    // and 1.
    while (h <= n)
        h = 3 * h + 1;
    for (h /= 3; h > 0; h /= 3)
        for (int32_t i = h; i < n; ++i) {
            const RecListEntry v = r[i];
            int32_t j = i;
            while (j >= h && !stop(r[j - h], v)) {
                r[j] = r[j - h];
                j -= h;
            }
            r[j] = v;
        }
}

} // namespace

RecList* reclist_Create(int32_t capacity)
{
    if (capacity < 0)
        capacity = 0;
    const uint32_t size = static_cast<uint32_t>(sizeof(RecList) + static_cast<size_t>(capacity) * sizeof(RecListEntry));
    auto* list = static_cast<RecList*>(mem_GetMemEx(size, 8, 0, "Record List"));
    if (!list)
        return nullptr;
    list->capacity = capacity;
    list->records = reinterpret_cast<RecListEntry*>(list + 1);
    list->count = 0;
    return list;
}

// The returned pointer names a place in the array, so after a sort it may show another record.
RecListEntry* reclist_Add(RecList* list, int32_t key, uint32_t a, uint32_t b, uint32_t c)
{
    if (!list || list->count >= list->capacity)
        return nullptr;
    RecListEntry* e = &list->records[list->count++];
    *e = {key, a, b, c};
    return e;
}

void reclist_Clear(RecList* list)
{
    if (list)
        list->count = 0;
}

void reclist_Free(RecList* list)
{
    if (list)
        mem_FreeMem(list);
}

void reclist_SortAscending(RecList* list)
{
    // An equal key does not stop the search: two records of key 5 swap places.
    shellSort(list, [](const RecListEntry& earlier, const RecListEntry& v) { return earlier.key < v.key; });
}

void reclist_SortDescending(RecList* list)
{
    // Stops at an equal key too, so two records of key 5 stay as they are.
    shellSort(list, [](const RecListEntry& earlier, const RecListEntry& v) { return !(earlier.key < v.key); });
}
