// The mission-file loader over arbitrary bytes, then the set-up and a few
// passes over whatever it made.
#include "foundation/math/fixmath.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "tools/datakit/bms_writer.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(fuzz_Folder("fuzz_bms"), dkitems_Sample(), FuzzPools::made);
    math_InitSinTable();
    items_BindClassFunctions();
    // The smallest linked mission: path 0 names marker 0, so the marker lookup has a valid target.
    // The second item keeps its default id.
    DkBmsMission small;
    small.items.resize(2);
    small.items[0].itemId = 2000;
    small.markers.resize(1);
    small.markers[0].itemId = 6013;
    small.paths.resize(1);
    small.paths[0].markers = {0};
    small.boxes.resize(1);
    small.events = 1;
    fuzz_SeedCorpus(*argc, *argv, {dkbms_Build(dkbms_Sample()), dkbms_Build(small), dkbms_Build(DkBmsMission{})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    if (!bms_LoadBytes(data, static_cast<uint32_t>(size), "fuzz.bms"))
        return 0;
    bms_SetupAllDcbs();
    group_CountMembers();
    for (int32_t g = 0; g < GROUP_COUNT; ++g)
        dcb_SetGroupPath(g, g);
    // The first record of pool 0 plays the player during the passes. It is set back to null at the
    // end so that no run leaves it to the next.
    obj_Player = dcb_Pools.pool[0];
    obj_RebuildNearLists();
    // bms_MakeDcb hands out think delays from 0 to 59, so 70 numbered passes go beyond the longest
    // one.
    for (uint32_t n = 0; n < 70; ++n)
        obj_UpdateAll(n);
    obj_TickAll();
    obj_Player = nullptr;
    return 0;
}
