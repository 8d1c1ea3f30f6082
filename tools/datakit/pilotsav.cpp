/*
 * Builds the profile file in one zeroed buffer of fixed size: a head, five records placed by
 * index, and a closing tag. Offsets inside a record count from that record's start, and what a
 * pilot does not supply stays zero.
 */
#include "tools/datakit/pilotsav.h"

#include <cstring>

namespace {

constexpr size_t RECORD = 15828;

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies at most max bytes and adds no terminator; a shorter text ends at the zeros already in the
// buffer.
void putText(uint8_t* p, const std::string& s, size_t max)
{
    std::memcpy(p, s.data(), s.size() < max ? s.size() : max);
}

} // namespace

std::vector<uint8_t> dkpilot_File(const std::vector<DkPilot>& pilots, const std::string& format)
{
    std::vector<uint8_t> b(8 + 5 * RECORD + 8, 0);
    std::memcpy(b.data(), "FPBC", 4);
    putText(b.data() + 4, format, 4);
    for (size_t i = 0; i < pilots.size() && i < 5; ++i) {
        const DkPilot& p = pilots[i];
        uint8_t* r = b.data() + 8 + i * RECORD;
        putText(r, p.version, 4);
        putText(r + 4, p.name, 16);
        putText(r + 3284, p.macro0, 40);
        put32(r + 3684, p.faceIndex);
        put32(r + 3696, p.mpKills);
        put32(r + 3780, static_cast<uint32_t>(p.spDifficulty));
        // A slot takes 33 bytes, the flag and 32 of text, so slot 2 starts at 3928 + 66 = 3994.
        for (size_t w = 0; w < p.weapons.size() && w < 25; ++w) {
            r[3928 + 33 * w] = 1;
            putText(r + 3928 + 33 * w + 1, p.weapons[w], 32);
        }
        r[212] = p.statMission;
        r[213] = p.statDifficulty;
        r[214] = p.statPlayed;
        put32(r + 216, static_cast<uint32_t>(p.statBest));
    }
    std::memcpy(b.data() + b.size() - 8, "fsaSYaof", 8);
    return b;
}
