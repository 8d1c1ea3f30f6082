// The projectile-state reader of guided rounds over arbitrary bytes, in every
// mode and kind, on a client and on the host: it reads only the bytes it was
// given and a target it takes is a record of pool 0.
#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "world/classes/classfn.h"
#include "world/classes/ordnance.h"
#include "world/rounds/round.h"

#include <cstdint>
#include <vector>

namespace {
TempDir& folder()
{
    static TempDir dir("fuzz_ordnance", false);
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(folder(), fuzz_NetItems(), FuzzPools::made);
    math_InitSinTable();
    round_ResetAll();
    std::vector<uint8_t> locked{0x16, 5, 0, 0, 0};
    std::vector<uint8_t> phase{0x17, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    std::vector<uint8_t> far{0x16, 0xFF, 0xFF, 0xFF, 0x7F};
    fuzz_SeedCorpus(*argc, *argv, {locked, phase, far, {0x39, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64)
        return 0;
    // The first byte: kind (low 4 bits), mode (bits 4-5), host (bit 6).
    const uint8_t pick = data[0];
    net_OwnsSimulation = (pick >> 6) & 1;
    dcb* r = round_GetSlots();
    *r = dcb{};
    // An exact-size copy: a read past its bytes is caught by the sanitizer.
    std::vector<uint8_t> copy(data + 1, data + size);
    ObjNetContext c{};
    c.start = copy.data();
    c.length = static_cast<int32_t>(copy.size());
    c.end = c.start + copy.size();
    c.cursor = c.start;
    c.object = r;
    c.mode = 1u + ((pick >> 4) & 3);
    c.flags = pick & 15;
    const int32_t result = ordnance_NetState(&c);
    if (result != 0 && result != -1)
        __builtin_trap();
    const dcb* t = ord_Target(r);
    if (t && (dcb_PoolOf(t) != 0))
        __builtin_trap();
    return 0;
}
