// The waveform tables, filled by a static initializer.
#include "terrain_fx/effects/wave.h"

#include "platform/crt.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Goes through int32_t because converting a double outside the byte range straight to uint8_t is
// undefined.
uint8_t trunc8(double v) { return uint8_t(int32_t(v)); }

// The smooth-noise loop from the runtime generator's sequence of its own start
// (seed 1), so that the table does not depend on who called rand() before.
void smoothNoise(uint8_t* out)
{
    uint32_t state = 1;
    int32_t r[256], s[256];
    for (int32_t& v : r) {
        state = state * 214013u + 2531011u;
        v = int32_t((state >> 16) & 0x7FFF) & 4095;
    }
    // Only even entries are written and only odd ones read, so working in place is sound. The
    // index mask joins both ends, so the noise repeats without a jump.
    for (int i = 0; i < 256; i += 2)
        r[i] = (r[(i + 255) & 255] + r[(i + 1) & 255]) >> 1;
    for (int i = 0; i < 256; i++)
        s[i] = r[(i + 255) & 255] + 2 * r[i] + r[(i + 1) & 255];
    // Each pass has weights summing to 4, so two scale by 16: at most 4095 * 16 = 65520, and the
    // shift by 8 below fits a byte.
    for (int i = 0; i < 256; i++)
        r[i] = s[(i + 255) & 255] + 2 * s[i] + s[(i + 1) & 255];
    for (int i = 0; i < 256; i++)
        out[i] = uint8_t(r[i] >> 8);
}

} // namespace

const WaveTable wave_Table;

// Rows 0 and 6 stay zero: type 0 has no wave and type 6 is not read from a table.
WaveTable::WaveTable()
    : m_table{}
{
    for (int i = 0; i < 256; i++) {
        double x = i * kTwoPi / 256.0;
        m_table[1][i] = i < 128 ? 255 : 0;
        m_table[2][i] = trunc8((std::sin(x) + 1.0) * 127.5);
        // Entries 127 and 128 are both 254, and the wave is 0 at both ends.
        m_table[3][i] = uint8_t(i < 128 ? 2 * i : (255 - i) * 2);
        m_table[4][i] = uint8_t(i);
        m_table[5][i] = uint8_t(255 - i);
        m_table[8][i] = i < 128 ? trunc8(std::sin(x) * 255.0) : 0;
        m_table[9][i] = i < 64 ? trunc8(std::sin(i * kTwoPi / 128.0) * 255.0) : 0;
        // Seven sine cycles under a half-sine envelope that is zero at the start.
        m_table[10][i] =
            trunc8((std::sin(i * kTwoPi / 512.0) * std::sin(i * 14.0 * 3.141592653589793 / 256.0) + 1.0) * 127.5);
    }
    smoothNoise(m_table[7]);
}

int32_t WaveTable::wave_Sample(int32_t type, uint32_t phase) const
{
    int32_t t = type & 15;
    int32_t i = int32_t((phase >> 8) & 255), f = int32_t(phase & 255);
    switch (t) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
        return m_table[t][i] * 256;
    case 6:
        return (plat_Rand() & 0xFFF) * 16;
    case 7:
    case 10:
        // Blends towards the next entry, wrapping from 255 to 0: bytes 100 and 110 with f = 128
        // give 25600 + 1280 = 26880.
        return m_table[t][i] * 256 + (m_table[t][(i + 1) & 255] - m_table[t][i]) * f;
    default:
        return 0;
    }
}
