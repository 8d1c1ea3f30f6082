#pragma once
// Set-up that the fuzz targets of the world and the network share: the heap, the
// file manager, definition files read plain, an item table that datakit writes
// into the target's folder and the game reads back, and the object pools.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_folder.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <cstdint>
#include <vector>

enum class FuzzPools { none, made };

// "items.def" of the items written into the folder and loaded; with FuzzPools::made
// the object pools are made and cleared after it.
inline void fuzz_InitWorld(const TempDir& dir, const std::vector<DkItem>& items, FuzzPools pools)
{
    mem_Init();
    file_Init();
    def_SetSeed(0);
    dir.write("items.def", dkitems_Build(items, 0));
    items_Load((dir.path / "items.def").c_str(), 0);
    if (pools == FuzzPools::made) {
        dcb_AllocPools();
        world_Reset();
    }
}

// The network targets' items: a person (3001) and a building (3003).
inline std::vector<DkItem> fuzz_NetItems()
{
    return {{"DUMMY", {"id 101000"}},
            {"BODY", {"id 103001", "type person", "hp 100", "attrib: Aidata"}},
            {"HUT", {"id 103003", "type building", "hp 500"}}};
}

// A network player's body (item 3001) of the team, in pool 0; none when the pool is full.
inline dcb* fuzz_NetBody(int32_t team)
{
    dcb t{};
    t.item = static_cast<uint32_t>(items_FindById(3001));
    t.itemDef = items_Get(static_cast<int32_t>(t.item));
    t.playerSlot = -1;
    t.team = static_cast<uint8_t>(team);
    t.flags = DCB_NETPLAYER;
    return dcb_Alloc(&t);
}
