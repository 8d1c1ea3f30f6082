// The damage-zone tables of blasts.
#include "world/rounds/zone.h"

#include "net/netgame.h"
#include "world/objects/dcb.h"

#include <algorithm>

namespace {

// Records at or past a list's count hold nothing valid, because a reset zeroes the count and
// leaves the boxes in place. The timed table has no count: its free slots lie among the used ones.
DamageZone g_lists[2][ZONE_TABLE_SIZE];
int32_t g_counts[2];
DamageZone g_timed[ZONE_TABLE_SIZE];

DamageZone box(const GameVector& p, Fixed16 h, int32_t kind, uint32_t flags, uint32_t value)
{
    DamageZone z{};
    z.flags = flags;
    z.kind = static_cast<uint32_t>(kind);
    z.minX = p.x - h;
    z.maxX = p.x + h;
    z.minY = p.y - h;
    z.maxY = p.y + h;
    z.minZ = p.z - h;
    z.maxZ = p.z + h;
    z.value = value;
    return z;
}

void addTimed(const DamageZone& z, int32_t life)
{
    // Lifetime 0 marks a free slot, so a life of 0 would store nothing, and a negative one would
    // turn into a huge unsigned lifetime.
    if (life <= 0)
        return;
    for (DamageZone& t : g_timed)
        if (t.lifetime == 0) {
            t = z;
            t.lifetime = static_cast<uint32_t>(life);
            return;
        }
}

} // namespace

void dcb_AddDamageZone(Fixed16 x, Fixed16 y, Fixed16 z, Fixed16 h, int32_t kind, uint32_t flags, int32_t list,
                       uint32_t value)
{
    if (!net_OwnsSimulation)
        return;
    const DamageZone zone = box({x, y, z}, h, kind, flags, value);
    // The timed flag wins over list: flags 0x4 with list 1 fills a timed slot and leaves list B
    // alone.
    if (flags & ZONE_FLAG_TIMED) {
        addTimed(zone, 31);
        return;
    }
    const int32_t t = list ? ZONE_LIST_B : ZONE_LIST_A;
    if (g_counts[t] < ZONE_TABLE_SIZE)
        g_lists[t][g_counts[t]++] = zone;
}

void dcb_AddTimedDamageZone(const GameVector* centre, Fixed16 h, int32_t team, int32_t kind, dcb* cause, int32_t life)
{
    if (!net_OwnsSimulation || !centre)
        return;
    const int32_t index = cause ? dcb_Index(cause) : -1;
    addTimed(box(*centre, h, kind, static_cast<uint32_t>(team), static_cast<uint32_t>(index + 1)), life);
}

void dcb_ClearTimedZones()
{
    for (DamageZone& t : g_timed)
        t = DamageZone{};
}

void dcb_ResetBlastZones() { g_counts[ZONE_LIST_A] = 0; }
void dcb_ResetFlaggedZones() { g_counts[ZONE_LIST_B] = 0; }

void dcb_AgeTimedZones()
{
    // The test keeps the unsigned lifetime from wrapping below 0. A zone added with 31 is free
    // after the 31st call.
    for (DamageZone& t : g_timed)
        if (t.lifetime > 0)
            t.lifetime--;
}

int32_t dcb_ZoneCount(int32_t table)
{
    if (table == ZONE_LIST_A || table == ZONE_LIST_B)
        return g_counts[table];
    if (table == ZONE_TIMED)
        return static_cast<int32_t>(
            std::count_if(g_timed, g_timed + ZONE_TABLE_SIZE, [](const DamageZone& t) { return t.lifetime > 0; }));
    return 0;
}

const DamageZone* dcb_ZoneAt(int32_t table, int32_t i)
{
    if (i < 0 || i >= ZONE_TABLE_SIZE)
        return nullptr;
    if (table == ZONE_LIST_A || table == ZONE_LIST_B)
        return i < g_counts[table] ? &g_lists[table][i] : nullptr;
    // A timed slot is returned whether in use or not, so a caller has to walk all 255 and test
    // lifetime; dcb_ZoneCount is no upper bound for i here.
    return table == ZONE_TIMED ? &g_timed[i] : nullptr;
}
