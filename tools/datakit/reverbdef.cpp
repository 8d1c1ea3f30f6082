/*
 * Turns reverb presets into text, each as a name remark and its data lines, in an order fixed by
 * one format string; the sample presets are plain input for that writer.
 */
#include "tools/datakit/reverbdef.h"

#include <cstdio>

std::string dkreverb_Write(const std::vector<DkReverbPreset>& presets, bool withEnd)
{
    std::string t = "Reverb presets\r\n; input gains, tap A delay, tap B gains, tap B delay, tap A gains\r\n";
    // Holds a name of up to 92 bytes with its ">", line end and terminator.
    char line[96];
    for (const DkReverbPreset& p : presets) {
        std::snprintf(line, sizeof line, ">%s\r\n", p.name ? p.name : "preset");
        t += line;
        // "hall" becomes "48, 44", "95", "44 40", "61" and "56, 52".
        std::snprintf(line, sizeof line, "%d, %d\r\n%d\r\n%d %d\r\n%d\r\n%d, %d\r\n", p.input[0], p.input[1],
                      p.delayAms, p.gainB[0], p.gainB[1], p.delayBms, p.gainA[0], p.gainA[1]);
        t += line;
    }
    if (withEnd)
        t += "<\r\n";
    return t;
}

std::vector<DkReverbPreset> dkreverb_SamplePresets()
{
    return {
        {"off", {0, 0}, 180, {16, 24}, 128, {32, 32}},     {"small room", {40, 40}, 23, {30, 26}, 17, {38, 34}},
        {"hall", {48, 44}, 95, {44, 40}, 61, {56, 52}},    {"canyon", {56, 56}, 180, {50, 46}, 130, {60, 58}},
        {"hangar", {50, 46}, 140, {48, 52}, 90, {58, 60}},
    };
}
