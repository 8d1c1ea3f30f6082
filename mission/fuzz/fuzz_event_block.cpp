// The mission event block over arbitrary bytes (it has no length field: the
// reader is bounded by its counts and the bytes left), then a few rotations,
// the start and end events and every action the block names.
#include "foundation/math/fixmath.h"
#include "mission/events/event.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "tools/datakit/bms_writer.h"
#include "world/objects/group.h"

#include <cstdint>
#include <span>

namespace {
TempDir& folder()
{
    static TempDir dir("fuzz_event_block", false);
    return dir;
}

DkBmsEvent seedEvent(int32_t kind, int32_t sub, int32_t type, uint8_t flags)
{
    DkBmsEvent e;
    e.flags = flags;
    DkBmsTrigger t;
    t.kind = kind;
    t.sub = sub;
    t.a = 5;
    t.b = 1;
    e.triggers = {t};
    DkBmsAction a;
    a.type = type;
    a.sub = 5;
    a.op[0] = 5;
    a.op[1] = 1;
    e.actions = {a};
    return e;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(folder(), dkitems_Sample(), FuzzPools::made);
    math_InitSinTable();
    DkBmsEvent delayed = seedEvent(4, 0, 5, 1);
    delayed.delay = 100;
    fuzz_SeedCorpus(*argc, *argv,
                    {dkbms_EventBlock({}), dkbms_EventBlock({seedEvent(1, 10, 12, 0), seedEvent(2, 4, 3, 2)}),
                     dkbms_EventBlock({delayed, seedEvent(7, 32, 28, 4), seedEvent(3, 0, 34, 1)})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (event_Load(std::span<const uint8_t>(data, size)) < 0)
        return 0;
    mission_RunStartEvents();
    for (int i = 0; i < 12; ++i)
        event_UpdateQuarter();
    mission_RunEndEvents();
    event_Free();
    return 0;
}
