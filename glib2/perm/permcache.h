#pragma once
// The stage-permutation cache shared by all materials: 1024 entries filled
// from the front, never compacted, emptied only with all materials. Entries
// outlive device resets (they were validated on the device as it was).
#include <cstdint>

#include "glib2/perm/perm.h"

enum : uint32_t { GPERM_CACHE_SIZE = 1024, GPERM_KEY_EXPLICIT = 0xFFFFFFFFu };

struct GPermEntry {
    uint32_t key; // the permutation key; GPERM_KEY_EXPLICIT for explicit descriptions
    uint32_t flags2;
    GStageDesc desc;
};

struct GPermCache {
    GPermEntry entries[GPERM_CACHE_SIZE];
    uint32_t count;
};

void ghw_PermCacheClear(GPermCache* c);
// An entry with this key and a stage count of exactly 1.
GPermEntry* ghw_PermCacheFindS(GPermCache* c, uint32_t key);
// An entry with this key, a stage count of 2 or more and this flags2.
GPermEntry* ghw_PermCacheFindD(GPermCache* c, uint32_t key, uint32_t flags2);
// An explicit entry whose 41 words equal desc.
GPermEntry* ghw_PermCacheFindDesc(GPermCache* c, const GStageDesc* desc);
// Stores a copy in the next entry; null when all 1024 are used.
GPermEntry* ghw_PermCacheAdd(GPermCache* c, uint32_t key, uint32_t flags2, const GStageDesc* desc);

// The attach step of a material. A hit is applied (through the builder's
// device) and returned; a miss is built (the build applies its candidates) and
// stored; a full cache or a two-texture key with no description gives null.
// Explicit descriptions are stored as given, not validated.
GPermEntry* ghw_PermAttachS(GPermCache* c, GPermBuilder* b, uint32_t key);
GPermEntry* ghw_PermAttachD(GPermCache* c, GPermBuilder* b, uint32_t key, uint32_t flags2);
GPermEntry* ghw_PermAttachDesc(GPermCache* c, GPermBuilder* b, const GStageDesc* desc);
