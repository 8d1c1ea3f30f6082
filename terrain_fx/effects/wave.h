#pragma once
// Waveform tables: cheap periodic and noisy signals for animated material,
// texture and light values, sampled by a waveform type and an 8.8 phase.
// One program-wide object, built before the game starts and never changed.
#include <cstdint>

enum : int32_t { WAVE_TABLES = 11, WAVE_ENTRIES = 256 };

// Types (taken modulo 16): 1 square, 2 sine, 3 triangle, 4 ramp up, 5 ramp
// down, 6 white noise, 7 smooth noise, 8 half-sine pulse, 9 short pulse,
// 10 modulated wave; 0 and 11-15 give 0.
class WaveTable {
public:
    WaveTable();
    // 0..65280 (a table byte x 256; type 6 0..65520). Bits 8-15 of the phase
    // index the table, bits 0-7 interpolate types 7 and 10; higher bits are
    // ignored. Type 6 takes the next value of the runtime's rand().
    int32_t wave_Sample(int32_t type, uint32_t phase) const;
    // Entry i (0-255) of the table of a type (0-10).
    uint8_t entry(int32_t type, int32_t i) const { return m_table[type][i & 255]; }

private:
    uint8_t m_table[WAVE_TABLES][WAVE_ENTRIES];
};

extern const WaveTable wave_Table;
