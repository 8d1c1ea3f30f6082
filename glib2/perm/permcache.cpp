// Permutation cache: linear search is fine for 1024 entries searched once per material.
#include "glib2/perm/permcache.h"

#include <cstring>

namespace {

// Gives each material a stage description by looking it up first and building it only on a miss.
// The attach functions search the filled front part of the array, apply a hit through the
// builder's device, and otherwise append a copy of what the builder returned. Entries are added at
// the end and stay in their slot, so a returned pointer keeps its meaning until the cache is
// cleared and the slots are refilled. A null cache behaves as an empty one that has no room.
void applyEntry(GPermBuilder* b, const GPermEntry* e)
{
    if (b && b->dev.apply)
        b->dev.apply(b->dev.ctx, &e->desc);
}

} // namespace

void ghw_PermCacheClear(GPermCache* c)
{
    if (c)
        c->count = 0;
}

GPermEntry* ghw_PermCacheFindS(GPermCache* c, uint32_t key)
{
    for (uint32_t i = 0; c && i < c->count; i++)
        if (c->entries[i].key == key && c->entries[i].desc.w[GPERM_W_COUNT] == 1)
            return &c->entries[i];
    return nullptr;
}

GPermEntry* ghw_PermCacheFindD(GPermCache* c, uint32_t key, uint32_t flags2)
{
    for (uint32_t i = 0; c && i < c->count; i++) {
        GPermEntry& e = c->entries[i];
        if (e.key == key && e.desc.w[GPERM_W_COUNT] >= 2 && e.flags2 == flags2)
            return &e;
    }
    return nullptr;
}

GPermEntry* ghw_PermCacheFindDesc(GPermCache* c, const GStageDesc* desc)
{
    for (uint32_t i = 0; c && desc && i < c->count; i++) {
        GPermEntry& e = c->entries[i];
        // The comparison is bytewise over the whole word array, so descriptions that differ in an
        // unused word count as different.
        if (e.key == GPERM_KEY_EXPLICIT && std::memcmp(e.desc.w, desc->w, sizeof desc->w) == 0)
            return &e;
    }
    return nullptr;
}

GPermEntry* ghw_PermCacheAdd(GPermCache* c, uint32_t key, uint32_t flags2, const GStageDesc* desc)
{
    if (!c || !desc || c->count >= GPERM_CACHE_SIZE)
        return nullptr;
    GPermEntry& e = c->entries[c->count++];
    e.key = key;
    e.flags2 = flags2;
    e.desc = *desc;
    return &e;
}

GPermEntry* ghw_PermAttachS(GPermCache* c, GPermBuilder* b, uint32_t key)
{
    if (GPermEntry* e = ghw_PermCacheFindS(c, key)) {
        applyEntry(b, e);
        return e;
    }
    // The room check comes before the build, because building applies candidates to the device and
    // the result could not be stored.
    if (!c || c->count >= GPERM_CACHE_SIZE)
        return nullptr;
    return ghw_PermCacheAdd(c, key, 0, ghw_BuildPermutationS(b, key));
}

GPermEntry* ghw_PermAttachD(GPermCache* c, GPermBuilder* b, uint32_t key, uint32_t flags2)
{
    if (GPermEntry* e = ghw_PermCacheFindD(c, key, flags2)) {
        applyEntry(b, e);
        return e;
    }
    if (!c || c->count >= GPERM_CACHE_SIZE)
        return nullptr;
    const GStageDesc* d = ghw_BuildPermutationD(b, key, flags2);
    // A null from the builder means nothing validated; no entry is stored, so the next attach of
    // this key builds again.
    return d ? ghw_PermCacheAdd(c, key, flags2, d) : nullptr;
}

GPermEntry* ghw_PermAttachDesc(GPermCache* c, GPermBuilder* b, const GStageDesc* desc)
{
    if (!desc)
        return nullptr;
    if (GPermEntry* e = ghw_PermCacheFindDesc(c, desc)) {
        applyEntry(b, e);
        return e;
    }
    return ghw_PermCacheAdd(c, GPERM_KEY_EXPLICIT, GPERM_KEY_EXPLICIT, desc);
}
