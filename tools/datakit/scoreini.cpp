/*
 * Writes a score table as text, with a version line and then a block of sixteen key and value
 * lines per game type, and supplies the sample's rows. Values are matched to keys by position
 * alone.
 */
#include "tools/datakit/scoreini.h"

#include <cstdio>

namespace {

// The order is tied to DkScoreRow's value array: moving a key here shifts the meaning of every row
// below.
constexpr const char* kKeys[16] = {"CAPTUREDFLAG",    "SAVEDFLAG",         "DESTROYEDTARGET", "DIED",
                                   "SUICIDE",         "FRATRICIDE",        "ENEMYKILL",       "INTHEZONE",
                                   "TEAMINTHEZONE",   "SHOTFIRED",         "POINTSCORE",      "FLAGCARRIERKILLBONUS",
                                   "DOUBLEKILLBONUS", "HEADSHOTKILLBONUS", "KNIFEKILLBONUS",  "INZONEKILLBONUS"};

} // namespace

std::string dkscore_Write(const std::vector<DkScoreRow>& rows, int32_t version)
{
    std::string s = "//---------------------------------------------------\r\n"
                    "// Sample game score table\r\n"
                    "//---------------------------------------------------\r\n\r\n";
    s += "VERSION " + std::to_string(version) + "\r\n\r\n";
    // Without rows only the heading and version remain. Names go between the quotes unescaped, so
    // they must not contain a quote themselves.
    for (const DkScoreRow& r : rows) {
        s += "\r\n\r\nGAMETYPE \"";
        s += r.name;
        s += "\"\r\n\r\n";
        for (int i = 0; i < 16; ++i)
            s += std::string(kKeys[i]) + " " + std::to_string(r.value[i]) + "\r\n";
    }
    return s;
}

// Read a row against kKeys: in "DM" the seventh value, 1, is ENEMYKILL and the fifteenth, 3,
// KNIFEKILLBONUS.
std::vector<DkScoreRow> dkscore_SampleRows()
{
    // Kills count in the shooting games, the zone in the hill games, targets and
    // flags in theirs; the sample rewards a knife kill a little more than usual.
    return {
        {"DM", {0, 0, 0, -1, -1, -4, 1, 0, 0, 0, 0, 1, 4, 1, 3, 4}},
        {"TDM", {0, 0, 0, -1, -1, -4, 1, 0, 0, 0, 0, 1, 4, 1, 3, 4}},
        {"COOP", {0, 0, 0, -1, -1, -4, 1, 0, 0, 0, 0, 1, 4, 1, 3, 4}},
        {"TKOTH", {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"KOTH", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SD", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"AD", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"CTF", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"FB", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
}
