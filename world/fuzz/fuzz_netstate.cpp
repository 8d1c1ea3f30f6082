// Every class network-state reader over arbitrary bytes, in each mode and
// section, on a client and on the host: a reader stays inside what it was
// given and leaves the object's links inside the pools.
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "testsupport/fuzz_folder.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/items_writer.h"
#include "world/classes/classfn.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
dcb* g_person = nullptr;
dcb* g_thing = nullptr;

bool inPools(const dcb* o) { return !o || dcb_Index(o) >= 0; }
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_Folder("fuzz_netstate");
    mem_Init();
    file_Init();
    math_InitSinTable();
    dcb_AllocPools();
    fuzz_Folder().write("items.def", dkitems_Text(dkitems_Sample()));
    items_Load((fuzz_Folder().path / "items.def").c_str(), 0);
    world_Reset();
    dcb t{};
    t.item = static_cast<uint32_t>(items_FindById(4200));
    t.itemDef = items_Get(static_cast<int32_t>(t.item));
    t.playerSlot = -1;
    g_person = dcb_Alloc(&t);
    if (g_person)
        g_person->aidata = bms_AllocAidata(g_person);
    t.item = static_cast<uint32_t>(items_FindById(2001));
    t.itemDef = items_Get(static_cast<int32_t>(t.item));
    g_thing = dcb_Alloc(&t);
    std::vector<uint8_t> seed(26, 0);
    seed[23] = 1;
    std::vector<uint8_t> far(26, 0xFF);
    fuzz_SeedCorpus(*argc, *argv, {seed, far, {0, 1, 2}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 600 || !g_person || !g_thing)
        return 0;
    // The first byte picks the reader, the mode, the section and the machine.
    const uint8_t pick = data[0];
    using Fn = int32_t (*)(ObjNetContext*);
    const Fn fns[6] = {objclass_NetStateObject, objclass_NetStatePlayer, objclass_NetStateSgul,
                       objclass_NetStatePrnh,   objclass_NetStateSlgt,   objclass_NetStatePeng};
    const Fn fn = fns[pick % 6];
    const uint32_t modes[2] = {OBJNET_CLIENT_READS, OBJNET_SERVER_READS};
    net_OwnsSimulation = (pick >> 5) & 1;
    server_StartDelay = 0;
    server_GameOver = 0;
    ClientSlot slot{};
    slot.state = SLOT_IN_GAME;
    // An exact-size copy: a reader that goes past its bytes is caught by the sanitizer.
    std::vector<uint8_t> copy(data + 1, data + size);
    ObjNetContext c{};
    c.start = copy.data();
    c.length = static_cast<int32_t>(copy.size());
    c.end = c.start + copy.size();
    c.cursor = c.start;
    c.object = (pick & 0x40) ? g_thing : g_person;
    c.mode = modes[(pick >> 3) & 1];
    c.flags = (pick >> 4) & 1;
    c.slot = &slot;
    fn(&c);
    if (c.cursor > c.end)
        __builtin_trap();
    for (dcb* o : {g_person, g_thing})
        if (!inPools(o->parent) || !inPools(o->used) || (o->aidata && !inPools(o->aidata->target)) ||
            o->words5[0] >= 25)
            __builtin_trap();
    return 0;
}
