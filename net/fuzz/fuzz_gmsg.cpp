// Every reader of the message catalogue over arbitrary payloads. The first byte picks
// the record, the rest is its payload. A payload that reads must write back within the
// largest room a message has and read back to the same record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/gmsg.h"
#include "testsupport/fuzz_seed.h"

namespace {

using Step = void (*)(const uint8_t*, int32_t);

template <class T> void roundTrip(const uint8_t* p, int32_t n)
{
    static T first, again;
    if (gmsg_Read(p, n, &first) != 0)
        return;
    static uint8_t buf[4096];
    const int32_t len = gmsg_Write(buf, sizeof buf, first);
    if (len < 0)
        __builtin_trap(); // what was read must be writable
    if (gmsg_Read(buf, len, &again) != 0 || !(again == first))
        __builtin_trap();
}

#define STEP(T) roundTrip<T>,
const Step kSteps[] = {GMSG_RECORDS(STEP)};
#undef STEP

struct Type {
    GmsgDir dir;
    uint8_t type;
};
#define TYPE(T) {T::kDir, T::kType},
const Type kTypes[] = {GMSG_RECORDS(TYPE)};
#undef TYPE

constexpr size_t kCount = sizeof kSteps / sizeof kSteps[0];

// A seed for each record: its zeros, written.
template <class T> std::vector<uint8_t> zeroSeed(uint8_t pick)
{
    static uint8_t buf[4096];
    const int32_t n = gmsg_Write(buf, sizeof buf, T{});
    std::vector<uint8_t> v{pick};
    if (n > 0)
        v.insert(v.end(), buf, buf + n);
    return v;
}

std::vector<std::vector<uint8_t>> seeds()
{
    std::vector<std::vector<uint8_t>> out;
    uint8_t pick = 0;
#define SEED(T) out.push_back(zeroSeed<T>(pick++));
    GMSG_RECORDS(SEED)
#undef SEED
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_SeedCorpus(*argc, *argv, seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4097)
        return 0;
    const size_t pick = data[0] % kCount;
    // An exact-size copy, so a read one byte too far is caught.
    std::vector<uint8_t> payload(data + 1, data + size);
    const int32_t n = static_cast<int32_t>(payload.size());
    kSteps[pick](payload.data(), n);
    gmsg_Check(kTypes[pick].dir, kTypes[pick].type, payload.data(), n);
    return 0;
}
