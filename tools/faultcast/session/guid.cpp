/*
 * Tests, compares and prints 16-byte ids, with a null pointer standing for the all-zero id
 * throughout.
 */
#include "tools/faultcast/session/guid.h"

#include <cstdio>
#include <cstring>

namespace {

const uint8_t kZero[16] = {};

} // namespace

int32_t guid_IsZero(const uint8_t* id) { return !id || std::memcmp(id, kZero, 16) == 0 ? 1 : 0; }

int32_t guid_Equal(const uint8_t* a, const uint8_t* b)
{
    return std::memcmp(a ? a : kZero, b ? b : kZero, 16) == 0 ? 1 : 0;
}

void guid_Format(const uint8_t* id, char* out, int32_t size)
{
    if (!out || size < 1)
        return;
    const uint8_t* g = id ? id : kZero;
    // Lowest byte first: 78 56 34 12 prints as 12345678. The top byte is widened before its shift,
    // since from 0x80 up the result would not fit an int.
    const unsigned long d1 = g[0] | (g[1] << 8) | (g[2] << 16) | (static_cast<unsigned long>(g[3]) << 24);
    const unsigned long d2 = g[4] | (g[5] << 8), d3 = g[6] | (g[7] << 8);
    std::snprintf(out, static_cast<size_t>(size), "%8.8lX-%4.4lX-%4.4lX-%2.2X%2.2X-%2.2X%2.2X%2.2X%2.2X%2.2X%2.2X", d1,
                  d2, d3, g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
}
