#include "world/rounds/decoy.h"

#include "world/objects/dcb.h"

#include <cstring>

namespace {

DecoyEntry g_ring[DECOY_ENTRIES];
int32_t g_write;
int32_t g_fill;

int32_t slotOf(const DecoyEntry* e)
{
    const std::ptrdiff_t i = e - g_ring;
    return i >= 0 && i < DECOY_ENTRIES ? static_cast<int32_t>(i) : -1;
}

} // namespace

DecoyEntry* decoy_Record(dcb* owner, DecoyEntry* entry, int32_t value)
{
    if (entry && owner) {
        if (slotOf(entry) < 0 || entry->owner != owner)
            return nullptr;
        if (value == 0) {
            entry->owner = nullptr;
            return entry;
        }
        entry->remaining = value;
        entry->x = owner->pos.pos.x;
        entry->y = owner->pos.pos.y;
        entry->z = owner->pos.pos.z;
        entry->size = 0x20000;
        return entry;
    }
    // Releasing nothing must not take an entry: it would point at a freed round.
    if (value == 0 || !owner)
        return nullptr;
    g_write = g_write + 1 >= DECOY_ENTRIES ? 0 : g_write + 1;
    if (g_fill < DECOY_ENTRIES)
        ++g_fill;
    DecoyEntry* e = &g_ring[g_write];
    e->remaining = value;
    e->owner = owner;
    e->x = owner->pos.pos.x;
    e->y = owner->pos.pos.y;
    e->z = owner->pos.pos.z;
    e->size = owner->boundRadius;
    return e;
}

DecoyEntry* decoy_EntryOf(const dcb* round)
{
    const int32_t n = round ? round->classNumber : 0;
    return n >= 1 && n <= DECOY_ENTRIES ? &g_ring[n - 1] : nullptr;
}

void decoy_SetEntry(dcb* round, DecoyEntry* entry)
{
    if (round)
        round->classNumber = entry ? slotOf(entry) + 1 : 0;
}

void decoy_Release(dcb* round)
{
    if (DecoyEntry* e = decoy_EntryOf(round))
        (void)decoy_Record(round, e, 0);
    decoy_SetEntry(round, nullptr);
}

void decoy_Reset()
{
    std::memset(g_ring, 0, sizeof g_ring);
    g_write = 0;
    g_fill = 0;
}

void decoy_Age()
{
    // The write position moves before it writes, so the filled entries are not
    // 0..fill-1: every entry is visited, the free ones have no owner.
    for (DecoyEntry& e : g_ring) {
        // At or below 0 frees too: a renewal with a negative count must not keep a round forever.
        if (e.owner && --e.remaining <= 0)
            e.owner = nullptr;
    }
}

DecoyEntry* decoy_Entry(int32_t n) { return n >= 0 && n < DECOY_ENTRIES ? &g_ring[n] : nullptr; }
int32_t decoy_FillCount() { return g_fill; }
int32_t decoy_WritePos() { return g_write; }
